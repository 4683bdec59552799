/*
 * Turns what is dropped or pasted on a record list into sources and imports each one into a table.
 * SourcesOfDrop and SourcesOfPaste make the sources, PostImportChores queues a chore for each, and
 * Perform later picks a route from the table, the name, the first bytes, Shift and the document's
 * setting. The route leads either to a window that asks for the layout or straight to an
 * ImportTwoStep run in the progress window. ImportFromWindow is the same last step for windows
 * that have already gathered their parameters, and ImportIntoTable imports with no window at all.
 */
#include "dialogs/import_chore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "foundation/app_flags.h"
#include "foundation/associative_list.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "import/api_import.h"
#include "import/import_source.h"
#include "platform/ui_port.h"
#include "storage/text_file_prompts.h"
#include "dialogs/file_list.h"
#include "dialogs/budget_import_window.h"
#include "dialogs/import_accounts_window.h"
#include "dialogs/import_configuration_window.h"
#include "dialogs/import_progress_window.h"
#include "dialogs/import_two_step.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/drag_drop.h"
#include "records/schema_tables.h"
#include "storage/schema.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

std::string ImportChoreSource::Name() const {
  if (path.empty()) return "the pasted text";
  return std::filesystem::path(path).filename().string();
}

std::int16_t ImportTableOfDrop(std::int16_t table, bool shift) {
  return table == kTransactionTable && shift ? std::int16_t(kPaymentsTable) : table;
}

bool ListTakesImports(std::int16_t table) {
  // Asked with no name, no content and both flags off, so the answer rests on the table alone.
  return DecideImportSource(table, "", "", false, false).route != ImportRoute::kNoImporter;
}

ImportChoreOutcome ImportIntoTable(std::int16_t table, const ImportChoreSource& source,
                                   const ImportParameters& more) {
  ImportChoreOutcome outcome;
  // Handled ahead of the table checks because an XML file names its own tables: the format is
  // given as "xml" and no filename parameter is added.
  if (table == kNoImportTable) {
    AssociativeList parameters;
    for (const auto& [name, value] : more) parameters.Add(name, value);
    outcome.error = APIImport(source.path.empty() ? source.text : std::string(), source.path, "xml", outcome.output, parameters);
    return outcome;
  }
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor || !descriptor->name || !ListTakesImports(table)) {
    outcome.error = kCannotImportHere;
    return outcome;
  }
  // Checked after the table, so a table that takes no imports answers kCannotImportHere even for
  // an empty source.
  if (source.IsEmpty()) {
    outcome.error = "nothing to import";
    return outcome;
  }
  // The table by its name, as `import filename=` names it: the source's content and name
  // decide what reads it.
  AssociativeList parameters;
  parameters.Add(std::string("filename"), PStrToString(descriptor->name));
  for (const auto& [name, value] : more) parameters.Add(name, value);
  outcome.error = APIImport(source.path.empty() ? source.text : std::string(), source.path, "", outcome.output, parameters);
  return outcome;
}

std::string ImportSourceHead(const ImportChoreSource& source) {
  if (source.path.empty()) return source.text.substr(0, kImportSourceHeadBytes);
  std::string head(kImportSourceHeadBytes, '\0');
  std::ifstream in(source.path, std::ios::binary);
  in.read(head.data(), std::streamsize(head.size()));
  // Cuts the buffer to the bytes really read: a 10-byte file gives a 10-byte head, and a file that
  // cannot be opened gives an empty one instead of a run of zero bytes.
  head.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

std::vector<ImportChoreSource> SourcesOfDrop(const std::vector<std::string>& files, const std::string& text) {
  std::vector<ImportChoreSource> sources;
  for (const std::string& file : files) sources.push_back({file, {}});
  if (sources.empty() && !text.empty()) sources.push_back({{}, text});
  return sources;
}

namespace {

// Whether every line of the text that is not blank or a comment is a "file:" URI.
bool OnlyFileLines(const std::string& text) {
  bool any = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Drops the CR of a CRLF ending first, so that a line holding only a CR counts as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("file:", 0) != 0) return false;
    any = true;
  }
  return any;
}

}  // namespace

std::vector<ImportChoreSource> SourcesOfPaste(const std::string& uriList, const std::string& text) {
  const std::vector<std::string> listed = FilesFromUriList(uriList);
  if (!listed.empty()) return SourcesOfDrop(listed, {});
  // Once the text counts as a list of files it is never imported as text: if FilesFromUriList
  // finds no file in it, the paste has no sources.
  if (OnlyFileLines(text)) return SourcesOfDrop(FilesFromUriList(text), {});
  return SourcesOfDrop({}, text);
}

bool ImportFromWindow(ImportWindowRun& run, std::int16_t table, const ImportParameters& parameters, bool offerGoBack) {
  if (run.source.IsEmpty())
    if (CTextFile* file = ChooseTextFile(1)) {
      // The chosen file is kept in the run, so a second call after Go Back finds a source and does
      // not ask again.
      run.source = {file->GetPath(), {}};
      file->Dispose();
    }
  if (run.source.IsEmpty()) return false;
  ImportTwoStep steps(table, run.source, parameters);
  const bool closed = RunImportProgress(steps, !offerGoBack);
  // Set anew on each call, so it tells only how the latest run ended.
  run.imported = steps.Imported();
  // The sense is reversed here: RunImportProgress answers true for closed, the caller wants true
  // for Go Back. A cancelled file dialog returns false above, as a closed window does.
  return !closed;
}

namespace {

// The open lists of either table show the new records.
void ReloadOpenLists(std::int16_t table, std::int16_t other) {
  for (const ListWindowKind& kind : ListWindowKinds())
    if (kind.table == table || kind.table == other)
      if (CTabbedFileList* list = OpenedListWindow(kind.command)) list->ReselectList();
}

}  // namespace

void CImportChore::Perform() {
  // table is where the records go and mTable is the list the source was brought to. They differ
  // for Shift on the transactions, where payments are written, so both are reloaded afterwards.
  const std::int16_t table = ImportTableOfDrop(mTable, mShift);
  // A chart of accounts and budgets go through their windows, which ask how the source is
  // laid out, where windows are shown.
  if (!HeadlessFlag && gWindowSystem) {
    // Gets the list's own table together with Shift, not the table already changed by
    // ImportTableOfDrop.
    const ImportRoute route =
        DecideImportSource(mTable, mSource.path, ImportSourceHead(mSource), mShift, ImportAsksEveryTime()).route;
    if (route == ImportRoute::kAccounts || route == ImportRoute::kBudgets) {
      if (route == ImportRoute::kAccounts ? RunImportAccountsWindow(mSource) : RunImportBudgetsWindow(mSource))
        ReloadOpenLists(table, table);
      return;
    }
    // Shift held, or the document's setting: the columns are lined up in the Import Field
    // Order window first.
    if (route == ImportRoute::kConfigure) {
      if (RunImportConfiguration(table, mSource)) ReloadOpenLists(table, mTable);
      return;
    }
  }
  // Go Back decides again and runs the import from the start.
  bool closed = false;
  while (!closed) {
    // A new ImportTwoStep on each pass, built from the unchanged mSource, so no result of the
    // earlier check is carried over.
    ImportTwoStep steps(table, mSource);
    closed = RunImportProgress(steps, false);
    if (steps.Imported()) ReloadOpenLists(table, mTable);
  }
}

// Both conditions must hold; without an application only the modal depth counts.
bool CImportChore::IsReady() { return (!gApplication || gApplication->eventDepth < 2) && ModalDepth() == 0; }

void PostImportChores(std::int16_t table, const std::vector<ImportChoreSource>& sources, bool shift) {
  if (!gApplication) return;
  // Each chore holds its own copy of the source, so the caller's vector may go away before the
  // chore runs.
  for (const ImportChoreSource& source : sources) gApplication->PostChore(new CImportChore(table, source, shift));
}

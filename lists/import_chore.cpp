/*
 * Turns dropped, pasted or chosen text into import sources and imports them into a table.
 * SourcesOfDrop and SourcesOfPaste make the sources, and PostImportChores queues a chore for each
 * of them. A chore either hands its source to the accounts or budgets window, or imports it
 * through ImportIntoTable, reloads the open lists and reports the result. ImportFromWindow imports
 * and reports in the same way but at once, without a chore. An empty error string in the outcome
 * means success.
 */
#include "lists/import_chore.h"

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
#include "lists/file_list.h"
#include "lists/budget_import_window.h"
#include "lists/import_accounts_window.h"
#include "lists/tabbed_file_list.h"
#include "platform/window/drag_drop.h"
#include "records/schema_tables.h"
#include "storage/schema.h"
#include "ui/framework/framework_layer.h"

// An empty path marks a source that carries its text itself; otherwise "/tmp/names.txt" is shown
// as "names.txt".
std::string ImportChoreSource::Name() const {
  if (path.empty()) return "the pasted text";
  return std::filesystem::path(path).filename().string();
}

std::int16_t ImportTableOfDrop(std::int16_t table, bool shift) {
  return table == kTransactionTable && shift ? std::int16_t(kPaymentsTable) : table;
}

// Asks for the route with no name and no content, so the answer depends on the table alone.
bool ListTakesImports(std::int16_t table) {
  return DecideImportSource(table, "", "", false, false).route != ImportRoute::kNoImporter;
}

ImportChoreOutcome ImportIntoTable(std::int16_t table, const ImportChoreSource& source,
                                   const ImportParameters& more) {
  ImportChoreOutcome outcome;
  const TableDescriptor* descriptor = SchemaTable(table);
  // Both refusals come before the source is read, so a table without an importer is reported as
  // such even when the source is empty too.
  if (!descriptor || !descriptor->name || !ListTakesImports(table)) {
    outcome.error = kCannotImportHere;
    return outcome;
  }
  if (source.IsEmpty()) {
    outcome.error = "nothing to import";
    return outcome;
  }
  // The table by its name, as `import filename=` names it: the source's content and name
  // decide what reads it.
  AssociativeList parameters;
  parameters.Add(std::string("filename"), PStrToString(descriptor->name));
  for (const auto& [name, value] : more) parameters.Add(name, value);
  // The text is passed only when there is no path, so the importer gets one or the other.
  outcome.error = APIImport(source.path.empty() ? source.text : std::string(), source.path, "", outcome.output, parameters);
  return outcome;
}

std::vector<ImportChoreSource> SourcesOfDrop(const std::vector<std::string>& files, const std::string& text) {
  std::vector<ImportChoreSource> sources;
  for (const std::string& file : files) sources.push_back({file, {}});
  // Files win over text: the text becomes a source only when no file came with it, and with
  // neither the result is empty.
  if (sources.empty() && !text.empty()) sources.push_back({{}, text});
  return sources;
}

namespace {

// Whether every line of the text that is not blank or a comment is a "file:" URI.
bool OnlyFileLines(const std::string& text) {
  // Stays false for text of only blank lines and comments, which is then treated as plain text and
  // not as a list of files.
  bool any = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Without a final line break this passes the end of the text and ends the loop.
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("file:", 0) != 0) return false;
    any = true;
  }
  return any;
}

}  // namespace

// The URI list is tried first, then text made up only of "file:" lines, and last the text as data.
// File lines that yield no file give no source at all, so the URIs themselves are not imported as
// records.
std::vector<ImportChoreSource> SourcesOfPaste(const std::string& uriList, const std::string& text) {
  const std::vector<std::string> listed = FilesFromUriList(uriList);
  if (!listed.empty()) return SourcesOfDrop(listed, {});
  if (OnlyFileLines(text)) return SourcesOfDrop(FilesFromUriList(text), {});
  return SourcesOfDrop({}, text);
}

void TellImportOutcome(const ImportChoreSource& source, const ImportChoreOutcome& outcome) {
  const std::string name = "\xE2\x80\x9C" + source.Name() + "\xE2\x80\x9D";
  if (outcome.error.empty()) {
    LogMessage("imported %s: %s", name.c_str(), outcome.output.c_str());
    DoAlert(("Imported " + name + ".").c_str(), outcome.output.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  std::string detail = outcome.error;
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  LogMessage("[ERROR] the import of %s was refused: %s", name.c_str(), detail.c_str());
  DoAlert(("The import of " + name + " was refused.").c_str(), detail.c_str(), 0, nullptr, kDefaultButtons, nullptr,
          nullptr, 0);
}

// A source already in the run is used again without asking. If the user cancels the file prompt,
// the source stays empty and run.imported is left as it was.
void ImportFromWindow(ImportWindowRun& run, std::int16_t table, const ImportParameters& parameters) {
  if (run.source.IsEmpty())
    if (CTextFile* file = ChooseTextFile(1)) {
      run.source = {file->GetPath(), {}};
      file->Dispose();
    }
  if (run.source.IsEmpty()) return;
  const ImportChoreOutcome outcome = ImportIntoTable(table, run.source, parameters);
  run.imported = outcome.error.empty();
  TellImportOutcome(run.source, outcome);
}

namespace {

// The first bytes of the source, which decide with its name what reads it.
std::string HeadOf(const ImportChoreSource& source) {
  if (source.path.empty()) return source.text.substr(0, kImportSourceHeadBytes);
  std::string head(kImportSourceHeadBytes, '\0');
  std::ifstream in(source.path, std::ios::binary);
  in.read(head.data(), std::streamsize(head.size()));
  // Cuts the buffer to what was read, so a short file is not judged with zero bytes after it; a
  // file that cannot be opened gives an empty head.
  head.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

// The open lists of either table show the new records.
void ReloadOpenLists(std::int16_t table, std::int16_t other) {
  for (const ListWindowKind& kind : ListWindowKinds())
    if (kind.table == table || kind.table == other)
      if (CTabbedFileList* list = OpenedListWindow(kind.command)) list->ReselectList();
}

}  // namespace

void CImportChore::Perform() {
  const std::int16_t table = ImportTableOfDrop(mTable, mShift);
  // A chart of accounts and budgets go through their windows, which ask how the source is
  // laid out, where windows are shown.
  if (!HeadlessFlag && gWindowSystem) {
    const ImportRoute route = DecideImportSource(table, mSource.path, HeadOf(mSource), false, false).route;
    if (route == ImportRoute::kAccounts || route == ImportRoute::kBudgets) {
      // Reloads the lists only when the window reports true. In both cases the chore ends here,
      // with no alert of its own and mOutcome untouched.
      if (route == ImportRoute::kAccounts ? RunImportAccountsWindow(mSource) : RunImportBudgetsWindow(mSource))
        ReloadOpenLists(table, table);
      return;
    }
  }
  mOutcome = ImportIntoTable(table, mSource);
  // With Shift, a drop on the transactions list goes into payments, so table and mTable differ and
  // the open lists of both are reloaded.
  if (mOutcome.error.empty()) ReloadOpenLists(table, mTable);
  TellImportOutcome(mSource, mOutcome);
}

// Holds the chore back while event handling is nested two or more deep; without an application
// there is nothing to wait for.
bool CImportChore::IsReady() { return !gApplication || gApplication->eventDepth < 2; }

void PostImportChores(std::int16_t table, const std::vector<ImportChoreSource>& sources, bool shift) {
  if (!gApplication) return;
  for (const ImportChoreSource& source : sources) gApplication->PostChore(new CImportChore(table, source, shift));
}

// The import chore: a file or text dropped on a record list window, or pasted there, is
// imported into the list's table on a later round of the event loop (CImportChore), by the
// same route as the shell's `import filename=` (import/api_import.h): what the source holds
// and its name decide between an XML import, a bank statement (on the transactions), a
// chart of accounts, budgets, asset categories for the assets plug-in, or the table's own
// records; a table nothing imports into is refused. Shift held, or the document's setting to
// ask every time, opens the Import Field Order window on the source first
// (import_configuration_window.h), and Shift on the transactions imports
// payments on invoices instead. The import progress window checks every line before any is
// written, so a refused file leaves the table as it was, names the lines refused, and writes
// a clean one when the user chooses Import. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/framework/application.h"

// What one import reads: a dropped file, or text.
struct ImportChoreSource {
  std::string path;  // the file; "" for text
  std::string text;  // the dropped or pasted text, when there is no file
  // The file's name, or "the pasted text".
  std::string Name() const;
  bool IsEmpty() const { return path.empty() && text.empty(); }
};

struct ImportChoreOutcome {
  std::string error;   // "" when the import succeeded
  std::string output;  // the counts ("created: 2; updated: 0") or the statement's summary
};

// The first bytes of the source, which decide with its name what reads it.
std::string ImportSourceHead(const ImportChoreSource& source);

// The table a source brought to a table's list goes into: payments on invoices (11) for
// Shift on the transactions (5), else the table itself.
std::int16_t ImportTableOfDrop(std::int16_t table, bool shift);

// Whether a list of the table takes dropped and pasted sources (something imports into it).
bool ListTakesImports(std::int16_t table);

// Parameters of the shared import operation beside the table (api_import.h).
using ImportParameters = std::vector<std::pair<std::string, std::string>>;

// The table of an XML file, which names its own tables.
constexpr std::int16_t kNoImportTable = -1;

// Imports the source into the table (after ImportTableOfDrop; kNoImportTable: an XML file),
// without any alert.
ImportChoreOutcome ImportIntoTable(std::int16_t table, const ImportChoreSource& source,
                                   const ImportParameters& parameters = {});
// What the opener of an import window passes: the source (none: asked for when the window is
// accepted), and what became of it.
struct ImportWindowRun {
  ImportChoreSource source;
  bool imported = false;  // a source was imported without errors
};
// The accepted window's import: the run's source, or a text or CSV file the user then
// chooses (the open dialog; nothing when cancelled), checked and imported into the table
// with the window's parameters in the import progress window. True when the user chose Go
// Back there (offered only with offerGoBack): the window stays open.
bool ImportFromWindow(ImportWindowRun& run, std::int16_t table, const ImportParameters& parameters,
                      bool offerGoBack);

// The sources of a drop: each dropped file is one; without files, the text; none when
// neither.
std::vector<ImportChoreSource> SourcesOfDrop(const std::vector<std::string>& files, const std::string& text);
// The sources of a paste: the files of an uri-list offered with it; else the text, whose
// local "file:" lines, when it holds nothing else, name the files instead; none when empty.
std::vector<ImportChoreSource> SourcesOfPaste(const std::string& uriList, const std::string& text);

class CImportChore : public CChore {
 public:
  CImportChore(std::int16_t table, ImportChoreSource source, bool shift)
      : mTable(table), mSource(std::move(source)), mShift(shift) {}
  // Imports in the import progress window (RunImportProgress), Go Back importing again; with
  // Shift the Import Field Order window comes first.
  void Perform() override;
  // Never inside a modal window.
  bool IsReady() override;

 private:
  std::int16_t mTable;
  ImportChoreSource mSource;
  bool mShift;
};

// Posts one chore per source to the application's chore queue (nothing without an
// application).
void PostImportChores(std::int16_t table, const std::vector<ImportChoreSource>& sources, bool shift);

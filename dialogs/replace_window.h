// CReplace: the "Replace Field Value" window, the Calculation window (FORM 3112) in its
// replace kind. A list window's "Replace a field in selected records..." command (3035)
// opens it on a copy of the list's highlighted rows; the user chooses a field under
// "Set Field:" and types the expression it is set "to" in every record; Replace runs
// ReplaceFieldInSelection (script/builtins/replace_field.h), which asks first, writes each
// record under its own lock and tells what stopped it. A run that did not finish keeps the
// window open; one that did remembers the text and field for the next time. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/calculation_dialog.h"

class CFileList;
class CSelection;

constexpr std::int32_t kReplaceFieldCommand = 3035;
constexpr std::int16_t kReplaceDialogKind = 6;  // the calculation window's replace kind

// A field the window offers: the name its popup shows and the field argument of
// ReplaceFieldInSelection (a companion field's index with kCompanionFieldFlag added).
struct ReplaceableField {
  std::string name;
  std::int32_t field = 0;
  bool operator==(const ReplaceableField&) const = default;
};

// The fields of a table that may be replaced from a window (every field after the record
// header in the support debug mode, otherwise those flagged replaceable and not only for
// scripts), then for Transaction and Product those of its companion (Detail, Build, whose
// names carry their table's prefix), sorted by name.
std::vector<ReplaceableField> ReplaceableFields(std::int16_t table);

// The companion table whose fields the window offers and its expressions may read:
// Detail for Transaction, Build for Product, else -1.
std::int16_t ReplaceCompanionTable(std::int16_t table);

// Whether an expression names one of the companion's fields (an identifier outside quotes,
// letter case ignored), so that it must be evaluated once per companion record.
bool ReadsCompanionField(const std::string& expression, std::int16_t companion);

// The name space of a replace expression: the names its check accepts and the field list
// beside it, both from the table's fields, its companion's and the document and
// form-printing values.
class MNameSpace {
 public:
  explicit MNameSpace(std::int16_t table) : mTable(table) {}
  // The fields listed beside the expression: the table's visible fields and the
  // companion's in their qualified form.
  std::vector<std::string> FieldList() const;
  // The names the expression may use.
  std::vector<std::string> NameList() const;
  std::int16_t NameSpaceTable() const { return mTable; }

 private:
  std::vector<std::string> TableNames(bool hidden) const;
  std::int16_t mTable;
};

// What the window keeps between runs: the last replacement text and, with its table, the
// popup item last chosen.
struct ReplaceMemory {
  std::string text;
  std::int16_t table = -1;
  std::int16_t item = 0;
};
ReplaceMemory& LastReplace();

// The window's parameter: the calculation window's request with the selection to change.
struct ReplaceRequest : FieldDialogSpec {
  CSelection* selection = nullptr;
};

class CReplace : public CFieldDialog, public MNameSpace {
 public:
  explicit CReplace(std::int16_t table) : MNameSpace(table) {}
  bool Before(void* parameter) override;
  void After() override;

  std::vector<ReplaceableField> fields;  // the popup's lines, in order
  std::int32_t result = 0;               // what the last Replace came to
  std::int32_t changed = 0;              // the records it wrote

 private:
  ReplaceRequest* mRequest = nullptr;
};

// Runs the window over selection (not consumed); true when a Replace finished. A table
// without replaceable fields says so and opens nothing.
bool RunReplaceWindow(CSelection& selection);

// The list window's command: the window over a copy of the list's selection reduced to its
// highlighted rows; the list redraws when a Replace finished. True then.
bool ReplaceHighlightedRows(CFileList& list);

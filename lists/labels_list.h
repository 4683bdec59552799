// CLabelsList: the editable two-column lists of the Fields tab of the Document Preferences
// window. Column 0 is a fixed caption, column 1 the name the user gives: the labels of the
// custom and category fields of six tables ("Transaction.User1" ...) or the sixteen contact
// roles (captions "1" to "16"). The rows are filled from and read back into a copy of the
// document's general data; nothing reaches the document until the window stores its copy.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/edit_cell_list.h"

class CGlobal;

enum class LabelsKind : std::int16_t { kFieldLabels = 0, kPaymentMethods = 1, kContactRoles = 2 };

constexpr int kContactRoleCount = 16;
constexpr std::size_t kContactRoleNameLimit = 15;
constexpr int kPaymentMethodCount = 9, kFixedPaymentMethods = 4;
constexpr std::size_t kPaymentMethodNameLimit = 11;

// One row of the field labels: the table and field the label names, the general-data text
// slot that holds it and the longest label in bytes.
struct FieldLabelRow {
  std::int16_t table = 0;
  std::string field;
  std::string slot;
  std::int32_t limit = 0;
};
// The 58 rows, in the order the list shows them.
const std::vector<FieldLabelRow>& FieldLabelRows();

// The sixteen role names of a stored role list ("Payables;Receivables;..."): name n is the
// n-th piece between semicolons; missing pieces are empty.
std::vector<std::string> SplitContactRoles(const std::string& stored);
// The stored role list of sixteen names: joined with ";", a semicolon inside a name becomes
// a space, each name at most kContactRoleNameLimit bytes, the whole at most 255 bytes; no
// UTF-8 sequence is split.
std::string JoinContactRoles(const std::vector<std::string>& names);

class CLabelsList : public CEditCList {
 public:
  LabelsKind kind = LabelsKind::kFieldLabels;

  // Fills the rows of the kind from the general data.
  void Fill(LabelsKind newKind, const CGlobal& global);
  // Writes the rows back into the general data (field labels into their slots, methods 5 to
  // 9 into theirs, the roles as the document's role list).
  void Store(CGlobal& global) const;
  // The name of a row (column 1), empty past the last row.
  std::string Name(std::int32_t row) const;

  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int32_t Length_(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
  // No line commands: the rows are fixed.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override {
    CEditList::DoCommand(command, a, b);
  }
  void UpdateMenus() override { CEditList::UpdateMenus(); }

 protected:
  // Return moves between cells only; no line is added.
  void Return() override { CEditList::Return(); }
};

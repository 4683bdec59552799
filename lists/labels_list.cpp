/*
 * Edits three kinds of names kept in the document's general data: field labels, payment methods
 * and contact roles. Fill copies them into one edit line each, and Store writes the lines back;
 * changes in between touch the lines alone. Fill also sets the kind, by which the other methods
 * choose captions, length limits and slots, so it has to run first. The row number is the link
 * between a line and its slot, so lines must keep the order Fill gave them.
 */
#include "lists/labels_list.h"

#include <cstdlib>

#include "documents/global.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "lists/data/labels_list_fields_table.h"
#include "platform/tsv_table.h"
#include "records/record_vocabularies.h"
#include "records/schema_tables.h"

using lists_data::kLabelsListFieldsTable;

namespace {

constexpr std::size_t kContactRolesLimit = 255;

// A schema name is a Pascal string: the first byte holds the length and the text follows it. Null
// gives an empty name.
std::string SchemaName(ConstStr255Param name) { return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : ""; }

// "Table.Field": the table's name in the schema and the field's.
std::string LabelCaption(const FieldLabelRow& row) {
  return SchemaName(CurrentSchema().tables[row.table].name) + "." + row.field;
}

// The general-data slot of payment method n (5 to 9).
std::string PaymentMethodSlot(int n) { return "payMeth" + std::to_string(n) + "Name"; }

}  // namespace

const std::vector<FieldLabelRow>& FieldLabelRows() {
  // Built on the first call and kept, so the returned reference stays valid. The table's row order
  // is also the order of the lines in Fill and Store.
  static const std::vector<FieldLabelRow> rows = [] {
    std::vector<FieldLabelRow> made;
    for (std::size_t r = 0; r < kLabelsListFieldsTable.rows; ++r)
      made.push_back({std::int16_t(std::atoi(kLabelsListFieldsTable.Cell(r, 0))), kLabelsListFieldsTable.Cell(r, 1),
                      kLabelsListFieldsTable.Cell(r, 2), std::atoi(kLabelsListFieldsTable.Cell(r, 3))});
    return made;
  }();
  return rows;
}

// The result has kContactRoleCount entries whatever is stored: missing names are empty and surplus
// ones are dropped. "Sales;;Owner" gives "Sales", an empty name and "Owner".
std::vector<std::string> SplitContactRoles(const std::string& stored) {
  std::vector<std::string> names(kContactRoleCount);
  std::size_t start = 0;
  // start may equal the size after a closing semicolon; substr then yields an empty name instead
  // of throwing.
  for (int n = 0; n < kContactRoleCount && start <= stored.size(); ++n) {
    const std::size_t end = stored.find(';', start);
    names[n] = stored.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

std::string JoinContactRoles(const std::vector<std::string>& names) {
  std::string joined;
  for (int n = 0; n < kContactRoleCount; ++n) {
    std::string name = n < int(names.size()) ? CutUTF8(names[n], kContactRoleNameLimit) : std::string();
    // A semicolon inside a name would shift the later roles by one on the next split, so "A;B" is
    // stored as "A B".
    for (char& c : name)
      if (c == ';') c = ' ';
    // Separators are written for empty names too, because a role is known by its position.
    if (n) joined += ';';
    joined += name;
  }
  // The cut falls on the end of the joined text, so the last roles lose characters first;
  // SplitContactRoles reads those cut away as empty.
  return CutUTF8(joined, kContactRolesLimit);
}

void CLabelsList::Fill(LabelsKind newKind, const CGlobal& global) {
  kind = newKind;
  std::vector<std::string> names;
  if (kind == LabelsKind::kFieldLabels) {
    for (const FieldLabelRow& row : FieldLabelRows()) names.push_back(global.Text(row.slot));
  } else if (kind == LabelsKind::kPaymentMethods) {
    // There must be kFixedPaymentMethods names here, since the loop goes on numbering from there.
    // Method n thus stands in row n - 1: method 5 in row 4.
    names = {"Cash", ChequeWord(true), "Electronic", "Credit Card"};
    for (int n = kFixedPaymentMethods + 1; n <= kPaymentMethodCount; ++n) names.push_back(global.Text(PaymentMethodSlot(n)));
  } else {
    names = SplitContactRoles(global.Text("contactRoles"));
  }
  std::vector<std::unique_ptr<CEditLine>> rows;
  for (const std::string& name : names) {
    auto line = std::make_unique<CEditLine>();
    line->SetText(1, name);
    rows.push_back(std::move(line));
  }
  SetLines(std::move(rows));
}

// A missing line reads as an empty name, so calling this before Fill would blank the slots.
void CLabelsList::Store(CGlobal& global) const {
  if (kind == LabelsKind::kPaymentMethods) {
    // Starts after the fixed methods, whose names are built in and have no slot to write.
    for (int n = kFixedPaymentMethods + 1; n <= kPaymentMethodCount; ++n)
      global.SetText(PaymentMethodSlot(n), CutUTF8(Name(n - 1), kPaymentMethodNameLimit));
    return;
  }
  if (kind == LabelsKind::kContactRoles) {
    std::vector<std::string> names;
    for (int n = 0; n < kContactRoleCount; ++n) names.push_back(Name(n));
    global.SetText("contactRoles", JoinContactRoles(names));
    return;
  }
  const auto& rows = FieldLabelRows();
  for (std::size_t r = 0; r < rows.size(); ++r)
    global.SetText(rows[r].slot, CutUTF8(Name(std::int32_t(r)), std::size_t(rows[r].limit)));
}

std::string CLabelsList::Name(std::int32_t row) const {
  return row >= 0 && row < std::int32_t(lines.size()) ? lines[row]->GetText(1) : std::string();
}

std::string CLabelsList::GetText(std::int32_t row, std::int32_t column) {
  // Column 1 is the editable name; other columns get the caption that tells which name the row
  // holds.
  if (column == 1) return Name(row);
  if (row < 0 || row >= std::int32_t(lines.size())) return {};
  if (kind == LabelsKind::kContactRoles) return std::to_string(row + 1);
  if (kind == LabelsKind::kPaymentMethods) return row < kPaymentMethodCount ? BuiltInPaymentMethodName(row + 1) : std::string();
  return row < std::int32_t(FieldLabelRows().size()) ? LabelCaption(FieldLabelRows()[row]) : std::string();
}

void CLabelsList::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  if (column != 1 || row < 0 || row >= std::int32_t(lines.size())) return;
  // Cutting here to the limit of the kind keeps the line equal to what Store will write.
  lines[row]->SetText(1, CutUTF8(text, std::size_t(Length_({1, row}))));
}

std::int32_t CLabelsList::Length_(CellRef cell) {
  if (kind == LabelsKind::kContactRoles) return std::int32_t(kContactRoleNameLimit);
  if (kind == LabelsKind::kPaymentMethods) return std::int32_t(kPaymentMethodNameLimit);
  const auto& rows = FieldLabelRows();
  // A row outside the table has limit 0, so it takes no text.
  return cell.row >= 0 && cell.row < std::int32_t(rows.size()) ? rows[cell.row].limit : 0;
}

bool CLabelsList::IsCellEditable(CellRef cell) {
  // The four fixed payment methods keep their names.
  const std::int32_t first = kind == LabelsKind::kPaymentMethods ? kFixedPaymentMethods : 0;
  // For payment methods rows 0 to 3 are refused and row 4, method 5, is the first that can be
  // typed in.
  return cell.column == 1 && cell.row >= first && cell.row < rowCount;
}

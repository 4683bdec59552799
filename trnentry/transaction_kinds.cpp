/*
 * Answers questions about a transaction type from small constant arrays and three built-in text
 * tables, and keeps the last journal kind in the document. The type code is the common key:
 * TypeLetters turns it back into the two letters that select a row in the looks and labels tables
 * and a column in the items table. An unknown type yields an empty optional, -1 or 0, so callers
 * can fall back on their own defaults.
 */
#include "trnentry/transaction_kinds.h"

#include <cstdlib>
#include <cstring>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "platform/tsv_table.h"
#include "trnentry/data/transaction_type_items_table.h"
#include "trnentry/data/transaction_type_labels_table.h"
#include "trnentry/data/transaction_type_looks_table.h"

using trnentry_data::kTransactionTypeLooksTable;
using trnentry_data::kTransactionTypeLabelsTable;
using trnentry_data::kTransactionTypeItemsTable;

namespace {

// The row of a type in a table keyed by its two letters in column 0; rows when none.
std::size_t RowOf(const TsvTable& table, std::uint16_t type) {
  const std::string letters = TypeLetters(type);
  for (std::size_t row = 0; row < table.rows; ++row)
    if (letters == table.Cell(row, 0)) return row;
  return table.rows;
}

// A cell holding "-" becomes the empty text, which tells the window to keep the FORM's own label.
std::string LabelText(const char* cell) { return std::strcmp(cell, "-") == 0 ? std::string() : std::string(cell); }

}  // namespace

std::uint16_t TypeCodeOfText(const std::string& type) {
  if (type.empty()) return 0;
  // The unsigned casts keep a byte above 0x7F from sign-extending into the other half of the code.
  // "DI" gives 0x4449, and "J" gives 0x4A20 through the added blank.
  const auto first = static_cast<unsigned char>(type[0]);
  const auto second = static_cast<unsigned char>(type.size() > 1 ? type[1] : ' ');
  return std::uint16_t((first << 8) | second);
}

std::string TypeLetters(std::uint16_t type) { return {char(type >> 8), char(type & 0xFF)}; }

bool IsCompleteType(const std::string& type) { return type.size() == 3 && type[2] == 'C'; }

std::int16_t OrderProcessMode(std::uint16_t type, std::int16_t item) {
  struct Mode {
    std::uint16_t type;
    std::int16_t item, mode;
  };
  static constexpr Mode kModes[] = {{kTransPO, 1, 0}, {kTransPO, 3, 4},  {kTransPO, 4, 3}, {kTransPO, 6, 1},
                                    {kTransPO, 7, 6}, {kTransPO, 8, 7},  {kTransPO, 10, 5}, {kTransSO, 1, 0},
                                    {kTransSO, 3, 4}, {kTransSO, 5, 1},  {kTransQU, 1, 0}, {kTransQU, 3, 8}};
  // The 0 for an unlisted item is also the mode of item 1, so the result alone does not tell the
  // two apart.
  for (const Mode& m : kModes)
    if (m.type == type && m.item == item) return m.mode;
  return 0;
}

std::int16_t TypeIndex(std::uint16_t type) {
  // The position in this array is the result, so reordering it changes the index of every type
  // moved.
  static constexpr std::uint16_t kOrder[] = {kTransCP, kTransCR, kTransCI, kTransDI,
                                             kTransJN, kTransSO, kTransPO, kTransQU};
  for (std::int16_t i = 0; i < 8; ++i)
    if (kOrder[i] == type) return i;
  return -1;
}

std::int16_t JournalKindOfTab(std::int16_t tab) {
  // Kind 3 has no tab, and the last two are crossed: tab 6 gives kind 7, tab 7 gives kind 6.
  static constexpr std::int16_t kKinds[] = {0, 1, 2, 4, 5, 7, 6};
  return tab >= 1 && tab <= 7 ? kKinds[tab - 1] : 0;
}

std::int16_t TabOfJournalKind(std::int16_t kind) {
  // Searching through JournalKindOfTab keeps both directions in step; kind 3 matches no tab and
  // falls back to tab 1.
  for (std::int16_t tab = 1; tab <= 7; ++tab)
    if (JournalKindOfTab(tab) == kind) return tab;
  return 1;
}

std::optional<TypeLook> LookOfType(std::uint16_t type) {
  const TsvTable& t = kTransactionTypeLooksTable;
  const std::size_t row = RowOf(t, type);
  if (row == t.rows) return std::nullopt;
  // Numeric cells go through atoi, so text that is not a number reads as 0.
  auto n = [&](std::size_t column) { return std::atoi(t.Cell(row, column)); };
  return TypeLook{std::uint8_t(n(1)), std::uint8_t(n(2)), std::uint8_t(n(3)), std::int16_t(n(4)), std::int16_t(n(5)),
                  std::int16_t(n(6)), t.Cell(row, 7)};
}

std::optional<TypeLabels> LabelsOfType(std::uint16_t type) {
  const TsvTable& t = kTransactionTypeLabelsTable;
  const std::size_t row = RowOf(t, type);
  if (row == t.rows) return std::nullopt;
  return TypeLabels{LabelText(t.Cell(row, 1)), LabelText(t.Cell(row, 2)), LabelText(t.Cell(row, 3)),
                    LabelText(t.Cell(row, 4)), LabelText(t.Cell(row, 5)), LabelText(t.Cell(row, 6))};
}

std::size_t TypedItemCount() { return kTransactionTypeItemsTable.rows; }

std::int16_t TypedItemAt(std::size_t row) { return std::int16_t(std::atoi(kTransactionTypeItemsTable.Cell(row, 0))); }

int ItemShownForType(std::int16_t item, std::uint16_t type, bool isNew, bool open) {
  const TsvTable& t = kTransactionTypeItemsTable;
  const std::size_t column = t.Column(TypeLetters(type));
  // A type without a column of its own leaves the item alone.
  if (column == t.columns) return -1;
  for (std::size_t row = 0; row < t.rows; ++row) {
    if (TypedItemAt(row) != item) continue;
    const std::string cell = t.Cell(row, column);
    if (cell == "S") return 1;
    if (cell == "H") return 0;
    // The two conditions differ when unmet: "new" leaves the item as it is for a stored
    // transaction, while "open" hides it for a complete one.
    if (cell == "new") return isNew ? 1 : -1;
    if (cell == "open") return open ? 1 : 0;
    return -1;
  }
  return -1;
}

std::int16_t LastJournalKind() {
  // Only the low three bits count, so a stored 11 reads as 3, which has no tab and becomes 0.
  const std::int16_t kind = gGlobal ? std::int16_t(gGlobal->Char(kCharLastJournalKind) & 7) : 0;
  return kind == 3 ? 0 : kind;
}

void RememberJournalKind(std::int16_t kind) {
  // The null test comes first because later terms read through gGlobal. An unchanged kind returns
  // early and spares a write to the document.
  if (!gGlobal || kind < 0 || kind > 7 || kind == 3 || gGlobal->Char(kCharLastJournalKind) == kind ||
      DocumentHooks().IsReadOnly())
    return;
  gGlobal->SetChar(kCharLastJournalKind, std::uint8_t(kind));
  gGlobal->WriteArea(kCharsArea);
}

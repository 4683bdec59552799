// What the transaction window knows of a transaction's type: the two-letter type code of the
// Type text, orders and complete orders, the order-process modes of the process popups, the
// journal kind of each journal tab, the type index of validation keys, the type's look (grid
// tint, toolbar icon) and its labels and shown items (data/transaction_type_*.tsv).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "accounting/detail_lines.h"
#include "import/transaction_fields.h"  // IsOrderType

// The type code of a Type text: its first two letters, first letter high; a one-letter type
// with a blank; 0 for an empty text.
std::uint16_t TypeCodeOfText(const std::string& type);
// The two letters of a type code ("DI").
std::string TypeLetters(std::uint16_t type);
// A three-letter type ending in "C" (an order or quote shipped or received in full).
bool IsCompleteType(const std::string& type);
// The process mode of an item of a type's order-process popup (0 for separators and other types).
std::int16_t OrderProcessMode(std::uint16_t type, std::int16_t popupItem);
// CP 0, CR 1, CI 2, DI 3, JN 4, SO 5, PO 6, QU 7; -1 for another type.
std::int16_t TypeIndex(std::uint16_t type);
// The journal kind of a journal tab (1 General ... 7 Transfer) and back; 0 / 1 outside.
std::int16_t JournalKindOfTab(std::int16_t tab);
std::int16_t TabOfJournalKind(std::int16_t kind);
// The journal kind in a transaction's Flags (bits 8-10).
inline std::int16_t JournalKindOfFlags(std::uint32_t flags) { return std::int16_t((flags >> 8) & 7); }
// The document's last journal kind, the one a new journal starts as (0 when none is kept);
// Remember keeps a saved journal's kind in the document (not in a read-only one).
std::int16_t LastJournalKind();
void RememberJournalKind(std::int16_t kind);

struct TypeLook {
  std::uint8_t red = 0, green = 0, blue = 0;
  std::int16_t icon = 0, index = 0;
  std::int16_t privilege = 0;  // entering transactions of the type
  std::string reversal;        // the title of a negative one ("" the type's name)
};
std::optional<TypeLook> LookOfType(std::uint16_t type);

// The labels of a type ("" where the FORM's text stays).
struct TypeLabels {
  std::string name, to, ref, nameBox, order, gross;
};
std::optional<TypeLabels> LabelsOfType(std::uint16_t type);

// Whether an item is shown for a type other than JN: 1 shown, 0 hidden, -1 left as it is.
int ItemShownForType(std::int16_t item, std::uint16_t type, bool isNew, bool open);
// Calls visit(item, shown) for every item of the table that the type shows or hides.
template <typename Visit>
void ForEachTypedItem(std::uint16_t type, bool isNew, bool open, Visit visit);
std::size_t TypedItemCount();
std::int16_t TypedItemAt(std::size_t row);

template <typename Visit>
void ForEachTypedItem(std::uint16_t type, bool isNew, bool open, Visit visit) {
  for (std::size_t row = 0; row < TypedItemCount(); ++row) {
    const std::int16_t item = TypedItemAt(row);
    const int shown = ItemShownForType(item, type, isNew, open);
    if (shown >= 0) visit(item, shown == 1);
  }
}

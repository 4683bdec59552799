/*
 * Tells heading rows apart by colour in the account and department choice lists. Each pane appends
 * Flags to its column expressions, and TextColour reads them back by position through
 * RowIsHeading, so expressions and positions must change together. Without a row cache the flag
 * comes from the loaded record.
 */
#include "dialogs/choice_list_panes.h"

#include <cstdlib>

#include "dialogs/choice_list.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "server/tab_fields.h"
#include "ui/framework/window_factory.h"

namespace {

// Where Flags comes in a cached row, counted after the row's colour: an account's after its
// Group and System, a department's at once.
constexpr int kCachedFlagsAfterColour = 3;

}  // namespace

// Black comes out as 170 in each channel, since 255 - 255 / 3 = 170; white stays white.
COLORREF PaleColour(COLORREF colour) {
  const auto pale = [colour](int shift) { return 255 - (255 - int((colour >> shift) & 0xFF)) / 3; };
  return RGBColour(pale(0), pale(8), pale(16));
}

bool CFocusRecordList::RowIsHeading(std::int32_t row, std::int16_t flagsField, int cachedElement) {
  if (CachedMode()) {
    std::string text;
    GetCachedRowText(row, text);
    // With 4 columns, an account's Flags are field 4 + 3 = 7 and a department's 4 + 1 = 5. A
    // negative number works too: -32768 still has bit 15 set after the cast.
    const long flags = std::strtol(GetTabField(text, int(columns.columns.size()) + cachedElement).c_str(), nullptr, 10);
    return (static_cast<std::uint32_t>(flags) & kHeadingFlag) != 0;
  }
  if (!Record() || !LoadRow(row)) return false;
  return (static_cast<std::uint16_t>(RawValue<std::int16_t>(*Record(), flagsField)) & kHeadingFlag) != 0;
}

std::string CAccEscPane::GetColumnExpressions() { return CRecordList::GetColumnExpressions() + "\tGroup\tSystem\tFlags"; }

COLORREF CAccEscPane::TextColour(std::int32_t row) {
  const COLORREF colour = CRecordList::TextColour(row);
  return RowIsHeading(row, AccountFields::Flags, kCachedFlagsAfterColour) ? PaleColour(colour) : colour;
}

std::string CDeptEscPane::GetColumnExpressions() { return CRecordList::GetColumnExpressions() + "\tFlags"; }

COLORREF CDeptEscPane::TextColour(std::int32_t row) {
  // The heading colour replaces the row's own here, while an account's pale colour is derived from
  // it.
  return RowIsHeading(row, DepartmentFields::Flags, 1) ? kHeadingOnlyColour : CRecordList::TextColour(row);
}

CRecordList* NewChoicePane(std::int16_t table) {
  const std::int16_t type = table == kAccountTable      ? kAccountChoicePaneType
                            : table == kDepartmentTable ? kDepartmentChoicePaneType
                                                        : kFocusRecordListType;
  return new_by_enum_as<CRecordList>(type);
}

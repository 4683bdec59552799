/*
 * Fills a script's pop-up from an item list or from one of two special texts, which
 * FillHistoryPeriodItems and FillColours handle.
 */
#include "dialogs/script_popups.h"

#include "controls/popup.h"
#include "dialogs/history_period_popup.h"
#include "foundation/pstring.h"
#include "records/colour_labels.h"
#include "records/table_lookup.h"

namespace {

constexpr std::int16_t kColourCount = 7;

void FillColours(CPopup& popup, const std::string& tableName) {
  popup.DeleteAllItems();
  popup.AppendItems(std::string(DefaultColourLabel(0)) + ";(-");
  Str255 name;
  StringToPStr(tableName, name);
  const std::int16_t table = FindTableByName(name);
  for (std::int16_t colour = 1; colour <= kColourCount; ++colour) {
    Str255 label;
    const bool own = table >= 0 && DocumentColourLabel(table, colour, label);
    // Labels go in literally, so a ";" or "(" in a document's label is not read as pop-up syntax.
    // An unknown table gives the default labels.
    popup.AppendLiteralItem(own ? PStrToString(label) : DefaultColourLabel(colour));
  }
}

}  // namespace

void AppendScriptPopupItems(CPopup& popup, const std::string& items) {
  if (items == "#PER") return FillHistoryPeriodItems(popup, kScriptPopupHistoryPeriods);
  // "#COLOUR" fills positions 0 to 6 and the separating byte position 7, so the table name starts
  // at 8.
  if (items.compare(0, 7, "#COLOUR") == 0) return FillColours(popup, items.size() > 8 ? items.substr(8) : std::string());
  popup.AppendItems(items);
}

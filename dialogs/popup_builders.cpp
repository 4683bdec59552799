/*
 * Turns document data into popup entries, menu entries and one-line texts. Two private collectors
 * read records into vectors of strings, and the public functions either join such a vector with
 * ";" or append its values one at a time, so both forms share the same contents and order. The
 * role popup works apart from them: it takes its names from the document's role list and ties
 * entry positions to the bits of a mask.
 */
#include "dialogs/popup_builders.h"

#include <algorithm>
#include <vector>

#include "controls/popup.h"
#include "documents/global.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_system.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr char kStockLocationsList[] = "Stock Locations";
constexpr char kNoRoles[] = "None Specified";
constexpr char kTick[] = "\u2714\uFE0E";
constexpr std::int16_t kFirstRoleEntry = 3;
constexpr std::size_t kContactLineLimit = 255;

// Loads each record into the caller's own object, so what that held before is overwritten. A
// record that fails to load is skipped, but an empty text is kept as an empty value.
std::vector<std::string> FieldValues(CRecord& record, std::int16_t field) {
  std::vector<std::string> values;
  CSelection* selection = record.Selection();
  if (!selection) return values;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!record.LoadAt(i)) continue;
    Str255 text;
    record.GetFieldText(field, text);
    values.push_back(PStrToString(text));
  }
  return values;
}

std::vector<std::string> StockLocations() {
  std::vector<std::string> codes;
  if (!gFileSys) return codes;
  OwnedRecord item = NewRecordOnSelection(kListsTable);
  item->Selection()->SelectAll();
  for (std::int32_t i = 0; i < item->Selection()->Count(); ++i) {
    // The table holds the items of all lists side by side, so the list name is checked on each
    // record.
    if (!item->LoadAt(i) || item->GetFieldString(ListsFields::ListID) != kStockLocationsList) continue;
    const std::string code = item->GetFieldString(ListsFields::Item);
    if (!code.empty()) codes.push_back(code);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The role names of the document, without a trailing ";".
std::string RoleNames() {
  std::string roles = NameServices().RoleList();
  while (!roles.empty() && roles.back() == ';') roles.pop_back();
  return roles;
}

}  // namespace

std::string JoinFieldValues(CRecord& record, std::int16_t field) {
  std::string text;
  for (const std::string& value : FieldValues(record, field)) text += (text.empty() ? "" : ";") + value;
  return text;
}

void FillPopupFromSelection(CRecord& record, std::int16_t field, CPopup& popup) {
  for (const std::string& value : FieldValues(record, field)) popup.AppendLiteralItem(value);
}

std::string StockLocationCodes() {
  std::string text;
  for (const std::string& code : StockLocations()) text += (text.empty() ? "" : ";") + code;
  return text;
}

void FillStockLocationPopup(CPopup& popup) {
  for (const std::string& code : StockLocations()) popup.AppendLiteralItem(code);
}

void AppendStockLocationsToMenu(Hmenu menu) {
  for (const std::string& code : StockLocations()) {
    // Counted again for each entry, so commands run on from what the menu already holds: with 3
    // items the first gets base + 3, the next base + 4. A negative count is taken as 0.
    const int count = std::max(gMenus->GetMenuItemCount(menu), 0);
    gMenus->AppendMenu(menu, MF_STRING, static_cast<std::uintptr_t>(kStockLocationCommandBase + count), code);
  }
}

std::string GetCompanyContactLine(const std::string& separator) {
  std::string line = gGlobal->Text("name");
  for (const char* address : {"addr1", "addr2"})
    if (const std::string text = gGlobal->Text(address); !text.empty()) line += separator + text;
  if (const std::string phone = gGlobal->Text("phone"); !phone.empty()) line += (line.empty() ? "" : ". Ph. ") + phone;
  // The limit counts bytes, so text with multi-byte characters is cut before 255 characters.
  if (line.size() > kContactLineLimit)
    line.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(line.data()), kContactLineLimit));
  return line;
}

void FillRolesPopup(CPopup& popup) { popup.AppendItems(RoleNames()); }

std::string TickedRole(const std::string& entry, bool ticked) {
  // The tick's UTF-8 bytes are all 0x80 or above, so the skip passes over a whole tick and ends at
  // an ASCII letter. Removing it first keeps repeated calls from piling up ticks.
  std::size_t start = 0;
  while (start < entry.size() && static_cast<unsigned char>(entry[start]) >= 0x80) ++start;
  return (ticked ? kTick : "") + entry.substr(start);
}

void SetRolesPopup(CPopup& popup, std::uint16_t mask) {
  // Later calls only rewrite texts. The two leading entries are what puts the first role at entry
  // 3.
  if (popup.LineCount() == 0) popup.AppendItems(std::string(kNoRoles) + ";(-;" + RoleNames());
  Str255 named = {0};
  RolesToText(mask, named);
  popup.SetItemText(1, mask == 0 ? kNoRoles : PStrToString(named));
  for (std::int16_t entry = kFirstRoleEntry; entry <= popup.LineCount(); ++entry) {
    // Entry 3 is bit 0, so mask 5 ticks entries 3 and 5. Entries from 19 on have no bit in the
    // mask and stay unticked; the test against 16 also keeps the shift in range.
    const int bit = entry - kFirstRoleEntry;
    popup.SetItemText(entry, TickedRole(popup.GetItemText(entry), bit < 16 && (mask & (1u << bit)) != 0));
  }
}

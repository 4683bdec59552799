/*
 * Trims codes, looks up records, stores numbers by field type and guards writes to the document's
 * settings for the item window. Each lookup selects through a record it creates itself, so no
 * selection has to be prepared by the caller. The three setting writers share one order: compare,
 * check that the document is writable, set the value, then write its area.
 */
#include "recwin/item_window_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "accounting/account_types.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace item_window_support {

namespace {

InventoryAdjustmentAsk sAskAdjustment = nullptr;
InventoryAdjustmentCommit sCommitAdjustment = nullptr;

// Passes the float's bit pattern, not its integer value, to the 32-bit setter: 1.0 goes in as
// 0x3F800000.
void SetFloatField(CRecord& record, std::int16_t field, double value) {
  const auto single = static_cast<float>(value);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  SetField32(record, field, bits);
}

// The document's item settings change only where the document may be changed.
bool SettingsWritable() { return !DocumentHooks().IsReadOnly(); }

}  // namespace

InventoryAdjustmentAsk AskAdjustment() { return sAskAdjustment; }
InventoryAdjustmentCommit CommitAdjustment() { return sCommitAdjustment; }

std::string Cut(const std::string& text, std::size_t n) {
  if (text.size() <= n) return text;
  // text[keep] is the first byte dropped; while it is a UTF-8 continuation byte, the cut moves
  // back. "aé" is three bytes, so n = 2 gives "a".
  std::size_t keep = n;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return text.substr(0, keep);
}

std::string BeforeAt(const std::string& text) { return text.substr(0, text.find('@')); }
// Without a "-", find returns npos and the minimum falls to 7; "4000-10" gives "4000".
std::string AccountPart(const std::string& text) { return text.substr(0, std::min(text.find('-'), std::size_t(7))); }

// Integer fields round halves away from zero, so 2.5 becomes 3. The signed cast before the
// unsigned one keeps negatives: -1 in a short field is stored as 0xFFFF.
void SetNumber(CRecord& record, std::int16_t field, double value) {
  switch (record.Field(field).type) {
    case kFloatField: SetFloatField(record, field, value); break;
    case kShortField:
    case kBooleanField: SetField16(record, field, std::uint16_t(std::int16_t(std::lround(value)))); break;
    case kLongField: SetField32(record, field, std::uint32_t(std::int32_t(std::lround(value)))); break;
    default: SetDoubleField(record, field, value); break;
  }
}

bool Exists(std::int16_t table, std::int16_t field, const std::string& text) {
  if (text.empty()) return false;
  OwnedRecord record = NewRecordOnSelection(table);
  return SelectText(*record, field, text) > 0;
}

// The caller's account is replaced even when the result is false; with several matches the first
// is read.
bool FindAccount(const std::string& code, OwnedRecord& account) {
  account = NewRecordOnSelection(kAccountTable);
  if (SelectText(*account, AccountFields::Code, AccountPart(code)) < 1) return false;
  account->Selection()->GoToFirst();
  return account->ReadCurrent() == noErr;
}

// "4000" is searched as "4000-", while "4000-10" is searched unchanged.
bool NamesLedger(const std::string& code) {
  return Exists(kLedgerTable, LedgerFields::Concat, code.find('-') == std::string::npos ? code + "-" : code);
}

std::string AccountName(const std::string& code) {
  if (code.empty()) return {};
  Str255 key = {0}, name = {0};
  StringToPStr(code, key);
  return PStrToString(LookupAccountDeptName(key, name, false));
}

std::string GlobalText(const char* slot) { return gGlobal->Text(slot); }

// On a read-only document the change is dropped without any sign to the caller.
void StoreGlobalText(const char* slot, const std::string& text) {
  if (gGlobal->Text(slot) == text || !SettingsWritable()) return;
  gGlobal->SetText(slot, text);
  gGlobal->WriteArea(kGeneralBlockArea);
}

void StoreBoolean(int index, bool on) {
  if (gGlobal->Boolean(index) == on || !SettingsWritable()) return;
  gGlobal->SetBoolean(index, on);
  gGlobal->WriteArea(kBooleansArea);
}

void StoreChar(int index, std::uint8_t value) {
  if (gGlobal->Char(index) == value || !SettingsWritable()) return;
  gGlobal->SetChar(index, value);
  gGlobal->WriteArea(kCharsArea);
}

std::string Number(std::int32_t format, double value) {
  Str255 out = {0};
  return PStrToString(StartNumFormatter().FormatNumber(format, value, out));
}

}  // namespace item_window_support

void SetInventoryAdjustmentRoutines(InventoryAdjustmentAsk ask, InventoryAdjustmentCommit commit) {
  item_window_support::sAskAdjustment = ask;
  item_window_support::sCommitAdjustment = commit;
}

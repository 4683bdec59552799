/*
 * Stores and looks up figures by turning a period into a slot and the slot into a field number,
 * then using the base record's generic field access. The period methods do the first step,
 * relative to the installed period table, and pass the slot to the stored accessors, which check
 * it again and do the second. Values and budgets are separate runs of consecutive fields with
 * windows of their own. Reading before a window yields 0, while writing outside one fails before
 * anything is stored.
 */
#include "records/off_ledger.h"

#include <cstring>
#include <memory>

#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// The two unnamed fields after Flags hold the linked accounts in their older, shorter form.
constexpr std::int16_t kOlderLinkedAccountU = OffLedgerFields::Flags + 1;
constexpr std::int16_t kOlderLinkedAccountR = OffLedgerFields::Flags + 2;
constexpr std::int16_t kFirstValueField = OffLedgerFields::Balance91;
constexpr std::int16_t kFirstBudgetField = OffLedgerFields::Budget29;
static_assert(kFirstValueField == kOlderLinkedAccountR + 1);
// Slots count upwards in time: slot 0 is Balance91 and slot 91 is Balance00. Moving a field in the
// schema without keeping this layout stops the build here.
static_assert(OffLedgerFields::Balance00 == kFirstValueField + kCurrentBalanceSlot);
static_assert(OffLedgerFields::Budget00 == kFirstBudgetField + kCurrentBudgetSlot);
static_assert(OffLedgerFields::BudgetNext18 == kFirstBudgetField + kBudgetSlots - 1);

}  // namespace

// ---- Record operations ----

void COffLedger::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  const Str255 empty = {0};  // SetField copies the field's whole width
  SetField(OffLedgerFields::Name, empty);
}

bool COffLedger::CanDelete() {
  Str255 kind;
  GetCode(kind);
  // Kinds compare caselessly, as the searches that find currencies do.
  if (PStrCompareC(kind, "CUR") != 0) return true;
  Str255 name;
  GetName(name);
  // A selection of our own: searching the document's Account selection would replace the
  // records its window shows.
  Owned<CSelection> accounts(NewSelection(kAccountTable));
  // The key travels as an integer holding the address of the Pascal string, so the name buffer
  // must stay alive during the search.
  if (accounts->Search(kSearchNew, AccountFields::Currency, kRelationEqual, std::intptr_t(name)) != noErr) {
    return false;  // the check could not be made: keep the currency
  }
  return accounts->Count() == 0;
}

// ---- Stored fields ----

StringPtr COffLedger::GetCode(StringPtr text) { return ShortFieldText(OffLedgerFields::Kind, text); }
StringPtr COffLedger::GetName(StringPtr text) { return ShortFieldText(OffLedgerFields::Name, text); }
StringPtr COffLedger::GetDescription(StringPtr text) { return ShortFieldText(OffLedgerFields::Description, text); }

StringPtr COffLedger::GetLinkedAccountU(StringPtr text) {
  // The newer field is copied first and its length byte tested; the older field then overwrites
  // the same buffer. If both are empty, the caller gets an empty string.
  if (ShortFieldText(OffLedgerFields::LinkedAccountU, text)[0] == 0) ShortFieldText(kOlderLinkedAccountU, text);
  return text;
}

StringPtr COffLedger::GetLinkedAccountR(StringPtr text) {
  if (ShortFieldText(OffLedgerFields::LinkedAccountR, text)[0] == 0) ShortFieldText(kOlderLinkedAccountR, text);
  return text;
}

std::int32_t COffLedger::GetFlags() {
  std::int32_t flags;
  // Copying the bytes avoids reading an integer through a pointer that may not be aligned for one.
  std::memcpy(&flags, FieldBytes(OffLedgerFields::Flags), sizeof flags);
  return flags;
}

double COffLedger::StoredValue(int slot) {
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("value slot out of range");
  return GetNumber(std::int16_t(kFirstValueField + slot));
}

void COffLedger::SetStoredValue(int slot, double value) {
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("value slot out of range");
  SetField(std::int16_t(kFirstValueField + slot), &value);
}

double COffLedger::StoredBudget(int slot) {
  if (slot < 0 || slot >= kBudgetSlots) BV_FAIL("budget slot out of range");
  return GetNumber(std::int16_t(kFirstBudgetField + slot));
}

void COffLedger::SetStoredBudget(int slot, double value) {
  if (slot < 0 || slot >= kBudgetSlots) BV_FAIL("budget slot out of range");
  SetField(std::int16_t(kFirstBudgetField + slot), &value);
}

// ---- Values and budgets ----

double COffLedger::RBalance(std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  // With current period 2512, 2601 lies past the last slot and fails, while 1804 lies before slot
  // 0 and reads as 0.
  if (slot >= kBalanceSlots) BV_FAIL("period out of range");
  if (slot < 0) return 0;
  return StoredValue(slot);
}

double COffLedger::RBudget(std::int16_t period) {
  const int slot = BudgetSlotOfPeriod(period);
  if (slot < 0 || slot >= kBudgetSlots) return 0;
  return StoredBudget(slot);
}

void COffLedger::WBalance(std::int16_t period, double value) {
  // The marker -1 is handled before the slot lookup because it is no period.
  if (period == -1) {
    for (int slot = 0; slot < kBalanceSlots; ++slot) SetStoredValue(slot, value);
    return;
  }
  const int slot = BalanceSlotOfPeriod(period);
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("");
  SetStoredValue(slot, value);
}

void COffLedger::WBudget(std::int16_t period, double value) {
  const int slot = BudgetSlotOfPeriod(period);
  if (slot < 0 || slot >= kBudgetSlots) BV_FAIL("");
  SetStoredBudget(slot, value);
}

void COffLedger::Accumulate(COffLedger& other) {
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    // The other side is read by period through the virtual RBalance, so a derived class can supply
    // its own values; budgets below come straight from the stored slots.
    SetStoredValue(slot, StoredValue(slot) + other.RBalance(PeriodOfBalanceSlot(slot)));
  }
  for (int slot = 0; slot < kBudgetSlots; ++slot) SetStoredBudget(slot, StoredBudget(slot) + other.StoredBudget(slot));
}

bool COffLedger::IsZero() {
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    // Each value is tested alone, so 5 in one period and -5 in another do not cancel out.
    if (!IsZeroAmount(StoredValue(slot))) return false;
  }
  return true;
}

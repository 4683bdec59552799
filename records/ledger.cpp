/*
 * Reads and changes the balances and two budgets that a ledger record keeps per period. Periods
 * are first mapped to slots, and consecutive slots are consecutive fields. Balance reads by period
 * prefer a temporary entry found by the ledger's Concat and otherwise use the stored fields, while
 * setters change only the record in memory, so the caller has to write it. Movements are
 * differences between neighbouring slots, with detail lines used where no earlier slot exists, and
 * year-end transfers are summed from other ledgers.
 */
#include "records/ledger.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <memory>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

namespace {

// Field numbers of the arrays: balance slot i, budget A slot t, budget B slot t.
constexpr std::int16_t kFirstBalanceField = LedgerFields::BalanceLast91;
constexpr std::int16_t kFirstBudgetAField = LedgerFields::BudgetALast29;
constexpr std::int16_t kFirstBudgetBField = LedgerFields::BudgetBLast29;
// Slot access adds the slot to the first field number, so each array must be numbered without
// gaps. These checks stop the build if a known slot no longer lands on its field.
static_assert(LedgerFields::Balance == kFirstBalanceField + kCurrentBalanceSlot);
static_assert(LedgerFields::BudgetA == kFirstBudgetAField + kCurrentBudgetSlot);
static_assert(LedgerFields::BudgetBNext18 == kFirstBudgetBField + kBudgetSlots - 1);

// The limit of a ledger balance: what twelve digits and cents can show.
constexpr double kBalanceLimit = 999999999999.99;

// Ledgers with this system code have the year-end transfer taken out of their first period's
// movement and their year to date.
constexpr std::uint16_t kProfitAndLossSystem = TwoCharCode('P', 'L');

// Null means that there is no temporary table, and balances then come from the stored fields.
TempLedgerFinder sTempLedgerFinder = nullptr;
const ProcessStateReset kResetTempLedgerFinder([] { sTempLedgerFinder = nullptr; });


// The first period of the period's year.
std::int16_t FirstPeriodOfYear(std::int16_t period) { return std::int16_t(period - period % 100 + 1); }

// 32-bit budget sums wrap as the stored integers do.
std::int32_t AddBudget(std::int32_t a, std::int32_t b) {
  // Added as unsigned because signed overflow is undefined in C++: 2147483647 + 1 gives
  // -2147483648.
  return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}


}  // namespace

void SetTempLedgerFinder(TempLedgerFinder finder) { sTempLedgerFinder = finder; }
bool TempLedgerTableExists() { return sTempLedgerFinder != nullptr; }

bool CLedger::LoadWithLock() { return CRecord::LoadWithLock(); }

// ---- Stored fields ----

std::uint16_t CLedger::Code2(std::int16_t field) {
  std::uint16_t code;
  // Copied bytewise, so the field need not be aligned for a 16-bit read.
  std::memcpy(&code, FieldBytes(field), sizeof code);
  return code;
}

StringPtr CLedger::GetAccountCode(StringPtr text) { return ShortFieldText(LedgerFields::AccountCode, text); }
StringPtr CLedger::GetDepartment(StringPtr text) { return ShortFieldText(LedgerFields::Department, text); }
StringPtr CLedger::GetCategory(StringPtr text) { return ShortFieldText(LedgerFields::Category, text); }
StringPtr CLedger::GetClassification(StringPtr text) { return ShortFieldText(LedgerFields::Classification, text); }
StringPtr CLedger::GetConcat(StringPtr text) { return ShortFieldText(LedgerFields::Concat, text); }
std::uint16_t CLedger::GetType() { return Code2(LedgerFields::Type); }
std::uint16_t CLedger::GetSystem() { return Code2(LedgerFields::System); }

StringPtr CLedger::GetConcatTrimmed(StringPtr text) {
  GetConcat(text);
  // The joined code has its dash even without a department, so "1500-" becomes "1500" while
  // "1500-NY" stays.
  if (text[0] > 0 && text[text[0]] == '-') --text[0];
  return text;
}

// Rebuilds Concat from the account and department in the record. It has to run after either
// changes, because lookups of temporary entries and of ledgers use Concat.
void CLedger::BuildAccountDeptCode() {
  Str255 code;
  GetAccountCode(code);
  Str255 department;
  GetDepartment(department);
  std::string joined = PStrToString(code) + "-" + PStrToString(department);
  Str255 concat;
  CToPStr(joined.c_str(), concat, 255);
  // Limited by the length of the stored field, so a long code can't run into the field after it.
  PStrCopyMax(concat, FieldBytes(LedgerFields::Concat), Field(LedgerFields::Concat).length);
}

// The balances of these four types are treated as counting from the start of the year: ActualFrom
// takes the first period's balance as its movement, and YearToDateFrom returns the balance
// unchanged.
bool CLedger::IsProfitAndLossType(std::uint16_t type) {
  return type == TwoCharCode('I', 'N') || type == TwoCharCode('E', 'X') || type == TwoCharCode('S', 'A') ||
         type == TwoCharCode('C', 'S');
}

double CLedger::StoredBalance(int slot) {
  // A slot outside the array would address some other field of the record, so it fails before the
  // field number is formed.
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("balance slot out of range");
  return MoneyToDouble(LoadMoneyValue(FieldBytes(std::int16_t(kFirstBalanceField + slot))));
}

void CLedger::SetStoredBalance(int slot, const Money48& money) {
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("balance slot out of range");
  StoreMoneyValue(FieldBytes(std::int16_t(kFirstBalanceField + slot)), money);
}

// b chooses the array, true for budget B and false for budget A.
std::int32_t CLedger::StoredBudget(int slot, bool b) {
  if (slot < 0 || slot >= kBudgetSlots) BV_FAIL("budget slot out of range");
  std::int32_t value;
  std::memcpy(&value, FieldBytes(std::int16_t((b ? kFirstBudgetBField : kFirstBudgetAField) + slot)), sizeof value);
  return value;
}

void CLedger::SetStoredBudget(int slot, std::int32_t value, bool b) {
  if (slot < 0 || slot >= kBudgetSlots) BV_FAIL("budget slot out of range");
  std::memcpy(FieldBytes(std::int16_t((b ? kFirstBudgetBField : kFirstBudgetAField) + slot)), &value, sizeof value);
}

// ---- Balances ----

const Money48* CLedger::TempEntry() {
  if (!sTempLedgerFinder) return nullptr;
  Str255 concat;
  return sTempLedgerFinder(GetConcat(concat));
}

double CLedger::SlotBalance(const Money48* entry, int slot) {
  return entry ? MoneyToDouble(entry[slot]) : StoredBalance(slot);
}

// A period before the window reads as 0. One after it fails, except that with HeadlessFlag set the
// stored path logs an error and uses the current balance.
double CLedger::RBalance(std::int16_t period) {
  int slot = BalanceSlotOfPeriod(period);
  if (const Money48* entry = TempEntry()) {
    // A temporary entry has no current balance to fall back on.
    if (slot >= kBalanceSlots) BV_FAIL("");
    return slot < 0 ? 0 : MoneyToDouble(entry[slot]);
  }
  if (slot >= kBalanceSlots) {
    if (!HeadlessFlag) BV_FAIL("period out of range");
    LogMessage("[ERROR] period out of range");
    slot = kCurrentBalanceSlot;
  }
  if (slot < 0) return 0;
  return StoredBalance(slot);
}

double CLedger::RActual(std::int16_t period) { return ActualFrom(TempEntry(), period); }

// The movement of one period: its balance less that of the slot before. A period outside the
// window gives 0.
double CLedger::ActualFrom(const Money48* entry, std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot < 0 || slot >= kBalanceSlots) return 0;
  const double balance = SlotBalance(entry, slot);
  const bool firstOfYear = period % 100 == 1;
  // Stands before the slot 0 case because no earlier balance is needed here, even in the oldest
  // slot.
  if (firstOfYear && IsProfitAndLossType(GetType())) return balance;
  if (slot == 0) {
    // No earlier balance in the arrays: the movement comes from the period's lines. Before
    // the document's history the balance was zero, so the movement is the whole balance.
    MPeriodTable& periods = PeriodTable();
    const std::int16_t beforeHistory =
        periods.AddPeriods(periods.CurrentPeriod(), std::int16_t(-periods.HistoryPeriods()));
    if (period <= beforeHistory) return balance;
    // Once temporary balances are in play every line counts; otherwise only lines of transactions
    // whose status begins with P do.
    return DetailMovement(period, entry != nullptr || TempLedgerTableExists());
  }
  const double transfer = firstOfYear && GetSystem() == kProfitAndLossSystem ? RYearEndTransfer(period) : 0;
  // With a balance of 500, 300 in the slot before and a transfer of 150, the movement is 50.
  return balance - SlotBalance(entry, slot - 1) - transfer;
}

double CLedger::DetailMovement(std::int16_t period, bool everyLine) {
  OwnedRecord detail = NewRecordOnSelection(kDetailTable);
  // Created only when parents have to be checked. It has its own selection, so finding a parent
  // doesn't move the loop over the lines.
  OwnedRecord transaction = everyLine ? nullptr : NewRecordOnSelection(kTransactionTable);
  Str255 concat;
  GetConcat(concat);
  CSelection* lines = detail->Selection();
  if (lines->Search(kSearchNew, DetailFields::Account, kRelationEqual, std::intptr_t(concat)) != noErr) return 0;
  double movement = 0;
  for (lines->GoToFirst(); !lines->EndSelection(); lines->NextRecord()) {
    if (detail->ReadCurrent() != noErr) continue;
    if (RawValue<std::int16_t>(*detail, DetailFields::Period) != period) continue;
    if (!everyLine) {
      const auto parent = RawValue<std::uint32_t>(*detail, DetailFields::ParentSeq);
      CSelection* parents = transaction->Selection();
      // A line whose transaction can't be found or read is left out of the sum.
      if (parents->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) != noErr ||
          transaction->ReadCurrent() != noErr)
        continue;
      Str255 status;
      transaction->GetShortFieldText(TransactionFields::Status, status, 255);
      if (status[0] == 0 || status[1] != 'P') continue;
    }
    // Debits count positive: a debit of 100 and a credit of 30 add 70.
    movement += detail->GetNumber(DetailFields::Debit) - detail->GetNumber(DetailFields::Credit);
  }
  return movement;
}

double CLedger::RYearToDate(std::int16_t period) { return YearToDateFrom(TempEntry(), period); }

double CLedger::YearToDateFrom(const Money48* entry, std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot < 0) return 0;
  // A period after the window takes the current balance as it stands, unlike RBalance, and skips
  // the subtractions below.
  if (slot >= kBalanceSlots) return SlotBalance(entry, kCurrentBalanceSlot);
  const double balance = SlotBalance(entry, slot);
  if (IsProfitAndLossType(GetType())) return balance;
  // Periods are numbered by year times 100 plus position, so 9107 gives 9107 - 7 + 1 = 9101.
  const std::int16_t first = FirstPeriodOfYear(period);
  const double transfer = GetSystem() == kProfitAndLossSystem ? RYearEndTransfer(first) : 0;
  const int lastOfPreviousYear = BalanceSlotOfPeriod(PeriodTable().AddPeriods(first, -1));
  // Without the closing balance of the previous year there is nothing to subtract from, so the
  // result is 0.
  if (lastOfPreviousYear < 0) return 0;
  return balance - SlotBalance(entry, lastOfPreviousYear) - transfer;
}

// Adds up the balances, at the period before the given one, of the profit and loss ledgers whose
// account names this ledger's account in PandL. Callers pass the first period of a year, so that
// is the end of the previous year. It searches on every call.
double CLedger::RYearEndTransfer(std::int16_t period) {
  // Below 100 the number has no year part, so there is no year end before it.
  if (period < 100) return 0;
  Str255 code;
  GetAccountCode(code);
  if (code[0] == 0) return 0;  // a ledger without an account closes nothing
  const std::int16_t previous = PeriodTable().AddPeriods(period, -1);
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  CSelection* accounts = account->Selection();
  CSelection* ledgers = ledger->Selection();
  double total = 0;
  if (accounts->Search(kSearchNew, AccountFields::PandL, kRelationEqual, std::intptr_t(code)) != noErr) return 0;
  for (accounts->GoToFirst(); !accounts->EndSelection(); accounts->NextRecord()) {
    if (account->ReadCurrent() != noErr) continue;
    if (!IsProfitAndLossType(RawValue<std::uint16_t>(*account, AccountFields::Type))) continue;
    // Every department ledger of the account: its code followed by "-@".
    Str255 accountCode;
    account->GetShortFieldText(AccountFields::Code, accountCode, 255);
    Str255 pattern;
    // In the search '@' matches any ending, so "4000-@" finds "4000-" as well as "4000-NY".
    CToPStr((PStrToString(accountCode) + "-@").c_str(), pattern, 255);
    if (ledgers->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(pattern)) != noErr) continue;
    for (ledgers->GoToFirst(); !ledgers->EndSelection(); ledgers->NextRecord()) {
      // The cast relies on the factory making a CLedger for the ledger table. RBalance lets each
      // of these ledgers use its own temporary entry.
      if (ledger->ReadCurrent() == noErr) total += static_cast<CLedger&>(*ledger).RBalance(previous);
    }
  }
  return total;
}

// Adds the other ledger's balances and budgets slot by slot. The other side is read through
// RBalance and so may come from its temporary entry, while this side uses and changes its stored
// fields.
void CLedger::Accumulate(CLedger& other) {
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    Money48 money;
    // A sum that can't be converted to money leaves the slot as it was.
    if (DoubleToMoney(StoredBalance(slot) + other.RBalance(PeriodOfBalanceSlot(slot)), money)) SetStoredBalance(slot, money);
  }
  for (int slot = 0; slot < kBudgetSlots; ++slot) {
    for (bool b : {false, true}) SetStoredBudget(slot, AddBudget(StoredBudget(slot, b), other.StoredBudget(slot, b)), b);
  }
}

bool CLedger::IsZero() { return IsZeroBetweenSlots(0, kBalanceSlots - 1); }

bool CLedger::IsZeroBetween(std::int16_t first, std::int16_t last) {
  return IsZeroBetweenSlots(BalanceSlotOfPeriod(first), BalanceSlotOfPeriod(last));
}

bool CLedger::IsZeroBetweenSlots(int first, int last) {
  // Slots outside the window hold nothing, so they count as zero.
  if (first < 0) first = 0;
  // After both limits are applied, a range wholly outside the window has first above last, so the
  // loop is skipped and the result is true.
  if (last >= kBalanceSlots) last = kBalanceSlots - 1;
  for (int slot = first; slot <= last; ++slot) {
    if (!IsZeroAmount(StoredBalance(slot))) return false;
  }
  return true;
}

// Replaces the balance, where Debit adds to it. The period must lie in the window, and an amount
// that doesn't convert leaves the old balance.
void CLedger::WBalance(std::int16_t period, double amount) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("");
  Money48 money;
  if (DoubleToMoney(amount, money)) SetStoredBalance(slot, money);
}

void CLedger::Debit(std::int16_t period, double amount) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("period out of range");
  // A negative amount acts as a credit. The limit is tested on the sum, so adding 0.01 to
  // 999999999999.99 fails and nothing is stored.
  const double balance = StoredBalance(slot) + amount;
  // Written so that a NaN result fails too instead of storing 0.
  if (!(balance <= kBalanceLimit && balance >= -kBalanceLimit)) BV_FAIL("numeric overflow");
  Money48 money;
  if (DoubleToMoney(balance, money)) SetStoredBalance(slot, money);
}

// ---- Budgets ----

std::int32_t CLedger::RBudget(std::int16_t period, bool b) {
  // As an unsigned number a slot of -1 becomes 65535, so the single test below catches both ends
  // of the window.
  const std::uint16_t slot = std::uint16_t(BudgetSlotOfPeriod(period));
  if (slot >= kBudgetSlots) return 0;
  return StoredBudget(slot, b);
}

std::int32_t CLedger::RBudgetYearToDate(std::int16_t period, bool b) {
  const int last = BudgetSlotOfPeriod(period);
  const int first = BudgetSlotOfPeriod(FirstPeriodOfYear(period));
  // If the year begins before the window the result is 0, not the sum of the part that is held.
  if (last < 0 || first < 0 || last >= kBudgetSlots || first > last) return 0;
  std::int32_t sum = 0;
  for (int slot = first; slot <= last; ++slot) sum = AddBudget(sum, StoredBudget(slot, b));
  return sum;
}

std::int32_t CLedger::RBudgetYear(std::int16_t period, bool b) {
  const int first = BudgetSlotOfPeriod(std::int16_t((period / 100) * 100 + 1));
  // With 12 periods a year and a first slot of 17, the last is 28.
  const int last = first + PeriodTable().PeriodsPerYear() - 1;
  if (first < 0 || last < 0) return 0;
  std::int32_t sum = 0;
  // A year running past the end of the window is summed as far as the slots go.
  for (int slot = first; slot <= last && slot < kBudgetSlots; ++slot) sum = AddBudget(sum, StoredBudget(slot, b));
  return sum;
}

void CLedger::WBudget(std::int16_t period, std::int32_t value, bool b) {
  const int slot = BudgetSlotOfPeriod(period);
  // Reading outside the window gives 0, but writing there fails, since the value would be lost.
  if (slot < 0 || slot >= kBudgetSlots) BV_FAIL("");
  SetStoredBudget(slot, value, b);
}

bool CLedger::IsEmptyBetween(std::int16_t first, std::int16_t last, bool checkBalances, bool checkA, bool checkB) {
  // With nothing chosen to check, the answer is false rather than true.
  if (!checkBalances && !checkA && !checkB) return false;
  if (checkBalances) {
    for (std::int16_t period = first; period <= last;) {
      // Balance and movement are both needed: a period that brought 50 down to 0 has a zero
      // balance but a movement of -50, so it isn't empty.
      if (!IsZeroAmount(RBalance(period)) || !IsZeroAmount(RActual(period))) return false;
      // Stepping through the period table rather than adding 1 carries the number over the end of
      // a year.
      const std::int16_t next = PeriodTable().AddPeriods(period, 1);
      if (next <= period) break;  // no later period (period 0, or the end of the numbers)
      period = next;
    }
  }
  // Budget slots outside the window hold nothing.
  const int firstSlot = std::max<int>(BudgetSlotOfPeriod(first), 0);
  const int lastSlot = std::min<int>(BudgetSlotOfPeriod(last), kBudgetSlots - 1);
  // Only the stored budgets are examined, each under its own switch; a range outside the window
  // runs no pass and counts as empty.
  for (int slot = firstSlot; slot <= lastSlot; ++slot) {
    if (checkA && StoredBudget(slot, false) != 0) return false;
    if (checkB && StoredBudget(slot, true) != 0) return false;
  }
  return true;
}

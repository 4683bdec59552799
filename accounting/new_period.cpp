// Opening a new period: the proposal and question, the balance moves of every ledger and
// off-ledger record, the period block's date arrays, the year names and the year-end
// close, all in one database transaction of kind 19 (each record's move journalled under
// its own lock). On a server document the server moves and closes the ledgers (requests
// 88 and 89) and this program keeps the period block and year names.
#include "accounting/new_period.h"

#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/server_op_codes.h"
#include "platform/startup_code.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/off_ledger.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::int16_t kOpeningProgressMessage = 11;      // "Opening new period…"
constexpr std::int16_t kProfitAndLossProgressMessage = 14;  // "Calculating Profit & Loss…"
constexpr std::int16_t kPeriodBlockArea = 2;
constexpr Date1904 kSecondsPerDay = 86400;
constexpr std::size_t kYearNameBytes = 9;
constexpr int kWindowCurrentIndex = kPeriodWindow - 1;

std::string YearName(const CPeriods& periods, int year) {
  Str255 name = {0};
  periods.GetYearName(year, name);
  return PStrToString(name);
}

void StoreYearName(CPeriods& periods, int year, const std::string& name) {
  Str255 text;
  StringToPStr(name, text);
  periods.SetYearName(year, text);
}

std::string Incremented(const std::string& name) {
  Str255 text;
  StringToPStr(name, text);
  CPeriods::IncrementYearName(text);
  return PStrToString(text);
}

bool BeginsWithYear(const std::string& name) {
  if (name.size() < 4) return false;
  std::string head = name.substr(0, 4);
  for (char& c : head) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return head == "year";
}

// The last day of the month after the one date lies in.
Date1904 EndOfNextMonth(Date1904 date) {
  int month = DateMonth(date) + 2;
  int year = DateYear(date);
  if (month > 12) {
    month -= 12;
    ++year;
  }
  return MakeDate(1, month, year) - kSecondsPerDay;
}

std::string PeriodName(const CPeriods& periods, std::int16_t period) {
  Str255 name = {0};
  return PStrToString(periods.GetPeriodName(period, name));
}

std::string DateText(Date1904 date) {
  Str255 text = {0};
  return PStrToString(FormatShortDate(date, text));
}

NewPeriodConfirmation sConfirm = nullptr;
const ProcessStateReset kResetConfirm([] { sConfirm = nullptr; });

void Beep3() {
  if (HeadlessFlag) return;
  for (int i = 0; i < 3; ++i) SysBeep();
}

// Every ledger moves its balances and budgets one place to older; the current balance
// stays as the new period's opening value and the newest budgets become 0.
void MoveLedger(CLedger& ledger) {
  for (int slot = 0; slot < kCurrentBalanceSlot; ++slot) {
    Money48 money{};
    DoubleToMoney(ledger.StoredBalance(slot + 1), money);
    ledger.SetStoredBalance(slot, money);
  }
  for (bool b : {false, true}) {
    for (int slot = 0; slot + 1 < kBudgetSlots; ++slot) ledger.SetStoredBudget(slot, ledger.StoredBudget(slot + 1, b), b);
    ledger.SetStoredBudget(kBudgetSlots - 1, 0, b);
  }
}

// An off-ledger record's values and budgets move the same way; its newest budget stays.
void MoveOffLedger(COffLedger& record) {
  for (int slot = 0; slot < kCurrentBalanceSlot; ++slot) record.SetStoredValue(slot, record.StoredValue(slot + 1));
  for (int slot = 0; slot + 1 < kBudgetSlots; ++slot) record.SetStoredBudget(slot, record.StoredBudget(slot + 1));
}

void MoveBalancesLocally() {
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  OwnedRecord offLedgers = NewRecordOnSelection(kOffLedgerTable);
  ledgers->Selection()->SelectAll();
  offLedgers->Selection()->SelectAll();
  const std::int32_t ledgerCount = ledgers->Selection()->Count();
  const std::int32_t offCount = offLedgers->Selection()->Count();
  StartProgress(kOpeningProgressMessage, ledgerCount + offCount, 0);
  for (std::int32_t i = 0; i < ledgerCount; ++i) {
    ledgers->Selection()->SetCursor(i);
    StLockedRecord lock(*ledgers);
    MoveLedger(static_cast<CLedger&>(*ledgers));
    ledgers->WriteUnlockAndEnd();
    StepProgress();
  }
  for (std::int32_t i = 0; i < offCount; ++i) {
    offLedgers->Selection()->SetCursor(i);
    offLedgers->ReadWithLock();
    MoveOffLedger(static_cast<COffLedger&>(*offLedgers));
    offLedgers->Write();
    offLedgers->Selection()->UnlockCurrentRecord();
    StepProgress();
  }
  EndProgress();
}

// A step of opening the period that the server does on its copy: the period block as it
// now stands goes to the server first (the general data), then the request, waited for
// under "Opening new period...".
void ServerStepOrLog(std::int32_t op, const ServerParams& params) {
  ReferenceServices().WriteGlobalArea(kPeriodBlockArea);
  if (!ReferenceServices().LongServerRequest(op, params, nullptr, kOpeningProgressMessage))
    LogMessage("[ERROR] server request %d failed", int(op));
}

void MoveDateArrays(PeriodBlock& block, Date1904 endDate) {
  for (auto* dates : {&block.OpenedDates, &block.ClosedDates, &block.PurgedDates, &block.EndDates}) {
    for (int i = 0; i < kWindowCurrentIndex; ++i) (*dates)[i] = (*dates)[i + 1];
  }
  block.OpenedDates[kWindowCurrentIndex] = DateToday();
  block.EndDates[kWindowCurrentIndex] = endDate;
  block.ClosedDates[kWindowCurrentIndex] = 0;
  block.PurgedDates[kWindowCurrentIndex] = 0;
}

using posting_records::ShortText;

// Selects the ledgers of the account; their count.
std::int32_t SelectLedgersOf(CRecord& ledgers, const std::string& account) {
  return posting_records::SelectText(ledgers, LedgerFields::AccountCode, account);
}

bool ClosesAtYearEnd(std::uint16_t type) { return CLedger::IsProfitAndLossType(type); }

// The balances of period of every ledger of the accounts closing into pandl: their sum,
// each balance then 0.
double TakeClosingBalances(const std::string& pandl, std::int16_t period) {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  posting_records::SelectText(*accounts, AccountFields::PandL, pandl);
  double sum = 0;
  for (std::int32_t a = 0; a < accounts->Selection()->Count(); ++a) {
    if (!accounts->LoadAt(a) || !ClosesAtYearEnd(RawValue<std::uint16_t>(*accounts, AccountFields::Type))) continue;
    const std::int32_t count = SelectLedgersOf(*ledgers, ShortText(*accounts, AccountFields::Code));
    for (std::int32_t l = 0; l < count; ++l) {
      ledgers->Selection()->SetCursor(l);
      StLockedRecord lock(*ledgers);
      CLedger& ledger = static_cast<CLedger&>(*ledgers);
      sum += ledger.RBalance(period);
      ledger.WBalance(period, 0);
      ledgers->Unlock();
    }
    StepProgress();
  }
  return sum;
}

std::int32_t CountClosingAccounts() {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  std::int32_t count = 0;
  accounts->Selection()->SelectAll();
  for (std::int32_t a = 0; a < accounts->Selection()->Count(); ++a) {
    if (accounts->LoadAt(a) && ClosesAtYearEnd(RawValue<std::uint16_t>(*accounts, AccountFields::Type))) ++count;
  }
  return count;
}

}  // namespace

void MovePeriodBalances() { MoveBalancesLocally(); }
std::string NewPeriodName(const CPeriods& periods, const NewPeriodChoice& choice) {
  return choice.period > 0 ? PeriodName(periods, choice.period) : "-";
}

std::string NewPeriodQuestion(const CPeriods& periods, const NewPeriodChoice& choice) {
  const std::string name = NewPeriodName(periods, choice);
  const std::string year = choice.period % 100 == 1
                               ? std::string("a new financial year.")
                               : "the financial year " + YearName(periods, periods.Current() / 100) + ".";
  return "You are about to open period " + name + " for " + year + " Please enter the date of the last day in " + name +
         ", then click OK to open the period.";
}

// The New Period question without the window: the proposal accepted or cancelled.
bool AskNewPeriodQuestion(const CPeriods& periods, const NewPeriodChoice& choice) {
  const std::string name = NewPeriodName(periods, choice);
  std::string text = NewPeriodQuestion(periods, choice) + "\nLast Day in Period " + name + ": " + DateText(choice.endDate);
  if (!choice.yearName.empty()) text += "\nName of new financial year: " + choice.yearName;
  return CurrentUIPort().Question(text, {"OK", "Cancel"}, 1) == 1;
}

BV_STARTUP_CODE void SetNewPeriodConfirmation(NewPeriodConfirmation confirm) { sConfirm = confirm; }

NewPeriodChoice ProposeNewPeriod(const CPeriods& periods) {
  NewPeriodChoice choice;
  const std::int16_t current = periods.Current();
  choice.period = periods.AddPeriods(current, 1);
  const int n = choice.period % 100;
  const int y = choice.period / 100;
  const Date1904 currentEnd = periods.EndDate(current);
  choice.endDate = n == 13 ? currentEnd : EndOfNextMonth(currentEnd);
  if (n == 1) {
    const std::string stored = y < periods.YearNameCount() ? YearName(periods, y) : std::string();
    choice.yearName = !stored.empty() && !BeginsWithYear(stored) ? stored : Incremented(YearName(periods, y - 1));
    if (choice.yearName.size() > kYearNameBytes) {
      choice.yearName.resize(
          UTF8CutLength(reinterpret_cast<const unsigned char*>(choice.yearName.data()), kYearNameBytes));
    }
  }
  return choice;
}

void ZeroProfitAndLossLedgers(std::int16_t period) {
  StartProgress(kProfitAndLossProgressMessage, CountClosingAccounts(), 0);
  OwnedRecord plAccounts = NewRecordOnSelection(kAccountTable);
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  const std::uint16_t pl = TwoCharCode('P', 'L');
  plAccounts->Selection()->Search(kSearchNew, AccountFields::System, kRelationEqual, std::intptr_t(pl));
  for (std::int32_t a = 0; a < plAccounts->Selection()->Count(); ++a) {
    if (!plAccounts->LoadAt(a)) continue;
    const std::string code = ShortText(*plAccounts, AccountFields::Code);
    // The first ledger of the P&L account takes the whole result; a further one finds the
    // balances already closed and takes 0.
    const std::int32_t count = SelectLedgersOf(*ledgers, code);
    for (std::int32_t l = 0; l < count; ++l) {
      const double sum = TakeClosingBalances(code, period);
      SelectLedgersOf(*ledgers, code);
      ledgers->Selection()->SetCursor(l);
      StLockedRecord lock(*ledgers);
      static_cast<CLedger&>(*ledgers).Debit(period, sum);
      ledgers->Unlock();
    }
  }
  EndProgress();
}

bool CPeriods::OpenNewPeriod(int mode) {
  LogMessage("Opening new period");
  PeriodBlock& block = Block();
  // The window holds the current period and 90 more open ones at most.
  if (block.OpenCount >= kMaxOpenPeriods) {
    LogMessage("[ERROR] Can't open any more periods");
    return false;
  }
  const std::int16_t current = Current();
  while (YearNameCount() <= current / 100) StoreYearName(*this, YearNameCount(), YearName(*this, YearNameCount()));

  NewPeriodChoice choice = ProposeNewPeriod(*this);
  const int n = choice.period % 100;
  const int y = choice.period / 100;
  if (n == 1 && mode != kNewPeriodSilent) Beep3();
  const bool ask = mode == kNewPeriodAsk || (mode == kNewPeriodAskAtYearEnd && n == 1);
  if (ask && !(sConfirm ? sConfirm(*this, choice) : AskNewPeriodQuestion(*this, choice))) return false;

  const bool server = ReferenceServices().IsServerClient();
  StSessionTransaction transaction(kTransPeriodChange);
  if (block.OpenCount < 255) ++block.OpenCount;
  block.CurrentPeriod = choice.period;
  if (block.KeepUnlockedCount != 0) ++block.LockedCount;
  if (server) {
    ServerStepOrLog(kServerOpOpenNewPeriod, {});
  } else {
    MoveBalancesLocally();
  }
  MoveDateArrays(block, choice.endDate);
  if (n == 1) {
    StoreYearName(*this, y, choice.yearName);
    StoreYearName(*this, y + 1, Incremented(choice.yearName));
    if (server) {
      ServerStepOrLog(kServerOpOpenNewYear, {{"period", std::to_string(choice.period)}});
    } else {
      ZeroProfitAndLossLedgers(choice.period);
    }
    SaveYearNames();
  }
  if (YearNamesChanged()) SaveYearNames();
  ReferenceServices().WriteGlobalArea(kPeriodBlockArea);
  return true;
}

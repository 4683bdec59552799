/*
 * Runs the upgrade steps of an older document and rebuilds ledger balances from the posted
 * transactions. The conversion, tax-stamp and repost routines are installed from outside; a
 * missing one means failure, a postponed repair and a built-in replay respectively. A changed
 * program version leads to a check for the profit-and-loss account, which makes a missing one and
 * reposts. Reposting trusts the balances of the first window period, restarts each later period
 * from the one before it and then posts the lines again. Its checks come before the balances are
 * touched, so a rebuild is not left half done.
 */
#include "documents/upgrade_on_open.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "accounting/account_codes.h"
#include "accounting/ledger_posting.h"
#include "documents/document_login.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/string_table.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Database transaction of the ledger repair.
// Codes tried for a control account before giving up.
constexpr int kControlCodeTries = 36;
constexpr FourCharCode kLogAppVersion = MakeFourCharCode("aver");
constexpr FourCharCode kLogCustom = MakeFourCharCode("cust");
constexpr int kFirstProfitAndLossCode = 3700;

ConvertToUTF8Routine sConvertToUTF8 = nullptr;
FixBrokenTaxStampsRoutine sFixBrokenTaxStamps = nullptr;
RePostTransactionsRoutine sRePostTransactions = nullptr;
// The tax-stamp step set of the open document could not run.
bool sTaxStampRepairPending = false;
// A process reset drops the installed routines together with the pending repair, so they have to
// be installed again before the next use.
const ProcessStateReset kResetUpgradeRoutines([] {
  sFixBrokenTaxStamps = nullptr;
  sRePostTransactions = nullptr;
  sConvertToUTF8 = nullptr;
  sTaxStampRepairPending = false;
});

constexpr std::uint16_t kSystemPL = TwoCharCode('P', 'L');
constexpr std::uint16_t kTypeSF = TwoCharCode('S', 'F');

// Goes by the length in byte 0, so the text needs no terminating zero.
std::string PString(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  return PString(record.ShortFieldText(field, text));
}

// The text passes through a C string, so it ends at the first zero byte, and at most 255 bytes are
// stored.
void SetFieldText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  CToPStr(text.c_str(), bytes, 255);
  record.SetField(field, bytes);
}

void SetFieldCode(CRecord& record, std::int16_t field, std::uint16_t code) { record.SetField(field, &code); }

// The cast is unchecked: pass it records made for the Ledger table and no others.
CLedger& AsLedger(CRecord& record) { return static_cast<CLedger&>(record); }

// Selects every record of the record's own selection; their count.
std::int32_t SelectEvery(CRecord& record) {
  record.Selection()->SelectAll();
  return record.Selection()->Count();
}

// Selects the records whose text field equals text; their count.
std::int32_t SelectEqual(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 value = {0};
  CToPStr(text.c_str(), value, 255);
  CSelection* selection = record.Selection();
  // A search that fails counts as no match, so callers see 0 in both cases.
  if (selection->Search(kSearchNew, field, kRelationEqual, std::intptr_t(value)) != noErr) return 0;
  return selection->Count();
}

std::string EditionName() {
  const std::string product = PString(ProductName);
  // Takes the last word of the product name: "A B" gives "B", and a name without a blank is
  // returned whole.
  const std::size_t blank = product.find_last_of(' ');
  return blank == std::string::npos ? product : product.substr(blank + 1);
}

void AddLogEntry(FourCharCode kind, const std::string& a, const std::string& b, const std::string& c) {
  // Does nothing without a log or with the activity log switched off, so callers need not test for
  // either.
  if (!gLog || !gGlobal->Boolean(kBooleanActivityLog)) return;
  Str255 first = {0};
  Str255 second = {0};
  Str255 third = {0};
  CToPStr(a.c_str(), first, 255);
  CToPStr(b.c_str(), second, 255);
  CToPStr(c.c_str(), third, 255);
  gLog->AddEntry(kind, first, second, third);
}

bool IsProfitAndLossAccountType(std::uint16_t type) { return CLedger::IsProfitAndLossType(type); }

// The period before period (the last of the previous year before a period 1).
std::int16_t PreviousPeriod(std::int16_t period) {
  // The last two digits are the period within the year and the rest is the year. 2405 gives 2404,
  // and with 12 periods a year 2401 gives 2312.
  if (period % 100 > 1) return std::int16_t(period - 1);
  return std::int16_t((period / 100 - 1) * 100 + PeriodTable().PeriodsPerYear());
}

// The first period of the ledger window: the current period stepped back by the open and
// closed periods, never more than 91 periods back.
std::int16_t FirstWindowPeriod() {
  const PeriodBlock& block = gGlobal->Periods();
  int back = int(block.OpenCount) + int(block.ClosedCount);
  // A ledger has a limited number of balance slots and the current period takes one of them, so
  // the window may reach back one less than that number.
  if (back > kBalanceSlots - 1) back = kBalanceSlots - 1;
  std::int16_t period = PeriodTable().CurrentPeriod();
  for (int i = 0; i < back; ++i) period = PreviousPeriod(period);
  return period;
}

// True when every ledger's balances add up to zero at period.
bool LedgersBalanceAt(std::int16_t period) {
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  const std::int32_t count = SelectEvery(*ledgers);
  double total = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!ledgers->LoadAt(i)) continue;
    total += AsLedger(*ledgers).RBalance(period);
  }
  // Debits and credits cancel out in sound books. The sum is compared with a tolerance because
  // adding doubles leaves small remainders.
  return std::fabs(total) < kMoneyTolerance;
}

// Every detail line takes the period of its transaction.
void AlignDetailPeriods() {
  OwnedRecord transactions = NewRecordOnSelection(kTransactionTable);
  OwnedRecord details = NewRecordOnSelection(kDetailTable);
  const std::int32_t count = SelectEvery(*transactions);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!transactions->LoadAt(i)) continue;
    const std::int16_t period = RawValue<std::int16_t>(*transactions, TransactionFields::Period);
    const std::int32_t parent = RawValue<std::int32_t>(*transactions, TransactionFields::SequenceNumber);
    CSelection* lines = details->Selection();
    if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(parent)) != noErr) continue;
    for (std::int32_t k = 0; k < lines->Count(); ++k) {
      // Lines that already agree are skipped without a lock or a write, so a second run changes
      // nothing.
      if (!details->LoadAt(k) || RawValue<std::int16_t>(*details, DetailFields::Period) == period) continue;
      lines->SetCursor(k);
      StLockedRecord lock(*details);
      details->SetField(DetailFields::Period, &period);
      details->WriteUnlockAndEnd();
    }
  }
}

// The carried key of a profit-and-loss ledger: its account's P&L account and "-".
std::string CarryKeyOf(CLedger& ledger) {
  Str255 account = {0};
  ledger.GetAccountCode(account);
  Str255 pandl = {0};
  LookupRecordByCode(kAccountTable, AccountFields::PandL, account, pandl, sizeof pandl);
  // Account "3700" gives the key "3700-". Ledgers that share a profit-and-loss account get the
  // same key, so their results add up in one entry. The key is cut to one byte less than the
  // column width, which leaves room for the length byte of the Pascal string.
  std::string key = PString(pandl) + "-";
  if (key.size() > std::size_t(kCarryKeyWidth - 1)) key.resize(kCarryKeyWidth - 1);
  return key;
}

// Period d of every ledger starts again from the balance before it; at a new year the
// profit-and-loss types start from 0 and their year's result goes to their P&L account.
void RestartPeriod(std::int16_t period) {
  CStringTable carry;
  carry.Init(kCarryKeyWidth, kCarryValueWidth);
  const bool newYear = period % 100 == 1;
  const std::int16_t before = PreviousPeriod(period);
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  const std::int32_t count = SelectEvery(*ledgers);
  for (std::int32_t i = 0; i < count; ++i) {
    ledgers->Selection()->SetCursor(i);
    StLockedRecord lock(*ledgers);
    CLedger& ledger = AsLedger(*ledgers);
    double start = ledger.RBalance(before);
    // At 2501, an expense ledger that ended 2412 with 300 starts at 0, and the 300 is accumulated
    // under its carry key.
    if (newYear && IsProfitAndLossAccountType(ledger.GetType())) {
      Str255 key = {0};
      CToPStr(CarryKeyOf(ledger).c_str(), key, 255);
      carry.Accumulate(key, start);
      start = 0;
    }
    ledger.WBalance(period, start);
    ledgers->Unlock();
  }
  if (carry.Count() == 0) return;
  std::string warning;
  // Comes after the loop: a carry made earlier would be overwritten when the loop reached the
  // profit-and-loss account's own ledger. It covers this one period, since the next restart takes
  // the balance on from here.
  CarryPandL(carry, period, period, &warning);
  if (!warning.empty()) DoAlert(warning.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// Calls visit(detail, ledgers) for every detail line of the posted transactions of
// fromPeriod up to the current period, with ledgers' selection holding the line's ledger
// (none when it has none). A posted transaction past the current period is reported and
// left out: it cannot be in the ledgers.
template <class Visit>
void ForEachPostedLine(std::int16_t fromPeriod, Visit visit) {
  OwnedRecord transactions = NewRecordOnSelection(kTransactionTable);
  OwnedRecord details = NewRecordOnSelection(kDetailTable);
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  const std::int16_t current = PeriodTable().CurrentPeriod();
  const std::int32_t count = SelectEvery(*transactions);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!transactions->LoadAt(i)) continue;
    if (FieldText(*transactions, TransactionFields::Status) != "P") continue;
    const std::int32_t parent = RawValue<std::int32_t>(*transactions, TransactionFields::SequenceNumber);
    const std::int16_t period = RawValue<std::int16_t>(*transactions, TransactionFields::Period);
    // Earlier periods are already contained in the balance the rebuild starts from; posting them
    // again would count them twice.
    if (period < fromPeriod) continue;
    if (period > current) {
      LogMessage("[ERROR] posted transaction %d is dated after the current period", parent);
      continue;
    }
    CSelection* lines = details->Selection();
    if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(parent)) != noErr) continue;
    for (std::int32_t k = 0; k < lines->Count(); ++k) {
      if (!details->LoadAt(k)) continue;
      // The count is not looked at here, as the visitor decides what a line without a ledger
      // means.
      SelectEqual(*ledgers, LedgerFields::Concat, FieldText(*details, DetailFields::Account));
      visit(*details, *ledgers);
    }
  }
}

// True when every posted line from fromPeriod on has a ledger to go to, so that the
// rebuild never stops half-way.
bool PostedLinesHaveLedgers(std::int16_t fromPeriod) {
  bool complete = true;
  ForEachPostedLine(fromPeriod, [&](CRecord& detail, CRecord& ledgers) {
    if (ledgers.Selection()->Count() > 0) return;
    LogMessage("[ERROR] no ledger for the posted line of account %s", FieldText(detail, DetailFields::Account).c_str());
    complete = false;
  });
  return complete;
}

// The posted transactions of fromPeriod and later, line by line through the posting rules.
void RePostPostedTransactions(std::int16_t fromPeriod) {
  const std::int16_t current = PeriodTable().CurrentPeriod();
  ForEachPostedLine(fromPeriod, [&](CRecord& detail, CRecord& ledgers) {
    // Relies on PostedLinesHaveLedgers having passed for the same period, since an empty selection
    // has no first ledger to post to.
    ledgers.Selection()->GoToFirst();
    CStringTable carry;
    carry.Init(kCarryKeyWidth, kCarryValueWidth);
    StLockedRecord lock(ledgers);
    const std::int16_t carryStart = PostLine(detail, AsLedger(ledgers), &carry, nullptr);
    // Unlocked before the carry, which posts to ledgers of its own and could meet this one again.
    ledgers.Unlock();
    // The line's table is filled when its amount crosses a year end on a profit-and-loss ledger;
    // the carry then runs from that new year up to the current period.
    if (carry.Count() > 0 && carryStart != kNoCarry) CarryPandL(carry, carryStart, current, nullptr);
  });
}

// The first numeric account code from 3700 up that no account has.
std::string FreeProfitAndLossCode() {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  // With 3700 and 3701 in use the result is "3702". The loop has no upper limit and ends at the
  // first code without a match.
  for (int number = kFirstProfitAndLossCode;; ++number) {
    const std::string code = std::to_string(number);
    if (SelectEqual(*accounts, AccountFields::Code, code) == 0) return code;
  }
}

bool HasProfitAndLossAccount() {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  const std::int32_t count = SelectEvery(*accounts);
  for (std::int32_t i = 0; i < count; ++i) {
    if (accounts->LoadAt(i) && RawValue<std::uint16_t>(*accounts, AccountFields::System) == kSystemPL) return true;
  }
  return false;
}

// Writes the account, then its ledger, and then enters the code in the profit-and-loss accounts.
// The repost reads that code when it builds its carry keys, so this has to be complete before it
// starts. A failed write throws and leaves the remaining steps undone.
void MakeProfitAndLossAccount(const std::string& code) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  SetFieldText(*account, AccountFields::Code, code);
  SetFieldCode(*account, AccountFields::Type, kTypeSF);
  SetFieldCode(*account, AccountFields::System, kSystemPL);
  SetFieldText(*account, AccountFields::Description, "Retained Earnings");
  SetFieldText(*account, AccountFields::TaxCode, "*");
  const Date1904 today = DateToday();
  account->SetField(AccountFields::Created, &today);
  OSErr error = account->Write();
  if (error != noErr) throw Exception(error, "The profit-and-loss account could not be written");

  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  ledger->Clear();
  SetFieldText(*ledger, LedgerFields::AccountCode, code);
  // Builds the combined key from the account code, so the code must be set first. Detail lines
  // find their ledger by that key.
  AsLedger(*ledger).BuildAccountDeptCode();
  SetFieldCode(*ledger, LedgerFields::Type, kTypeSF);
  SetFieldCode(*ledger, LedgerFields::System, kSystemPL);
  error = ledger->Write();
  if (error != noErr) throw Exception(error, "The profit-and-loss ledger could not be written");

  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  const std::int32_t count = SelectEvery(*accounts);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!accounts->LoadAt(i) || !IsProfitAndLossAccountType(RawValue<std::uint16_t>(*accounts, AccountFields::Type))) {
      continue;
    }
    accounts->Selection()->SetCursor(i);
    StLockedRecord lock(*accounts);
    SetFieldText(*accounts, AccountFields::PandL, code);
    accounts->WriteUnlockAndEnd();
  }
}

}  // namespace

std::string AppVersionText() { return EditionName() + "/" + kProgramVersion; }

// False means that the step was put off and the document must not be stamped as upgraded; a failed
// text conversion throws instead. Step sets other than the two handled here need no work and
// return true.
bool UpgradeDocumentOnOpen(std::int16_t stepSet) {
  if (stepSet == kUpgradeStepsUTF8) {
    if (!HeadlessFlag) CurrentUIPort().ProgressBegin("Converting...");
    // A routine that was not installed counts as a failed conversion, so the document is not
    // opened as if it had been converted.
    const bool converted = sConvertToUTF8 && sConvertToUTF8();
    if (!converted) {
      LogMessage("%s", "");
      LogMessage("The document cannot be converted to v7 until the problematic codes indicated above are corrected.");
      LogMessage(
          "Please open the document in v6 and shorten the codes by one or 2 characters or eliminate the "
          "non-ASCII/accented characters.");
      LogMessage("Done. Click Close to finish.");
    }
    // Ended before the exception is thrown, or the progress display would stay open.
    if (!HeadlessFlag) CurrentUIPort().ProgressEnd();
    if (!converted) throw Exception(0, "the document could not be converted");
  } else if (stepSet == kUpgradeStepsTaxStamps) {
    if (!sFixBrokenTaxStamps) {
      // Stamping the document as upgraded would lose the repair for good: it keeps its
      // version and the repair runs at an open that can do it.
      LogMessage("[WARN] the tax-stamp repair cannot run here; the document keeps version %d",
                 int(kTaxStampRepairVersion));
      sTaxStampRepairPending = true;
      return false;
    }
    sFixBrokenTaxStamps();
  }
  return true;
}

// While the repair is pending this answers the older version, so that a later open still finds the
// step to do.
std::int16_t StampableDocumentVersion() {
  return sTaxStampRepairPending ? kTaxStampRepairVersion : kCurrentDocumentVersion;
}

// The flag belongs to one document, so it has to be cleared before the next one is opened.
void ClearPendingUpgrades() { sTaxStampRepairPending = false; }

void NoteAppVersion() {
  const std::string version = AppVersionText();
  Str255 now = {0};
  Str255 stored = {0};
  CToPStr(version.c_str(), now, 255);
  CToPStr(gGlobal->Text("lastUsedAppVersion").c_str(), stored, 255);
  // Both texts are cut to 255 bytes in the same way before they are compared, so a long version
  // text does not look changed at each open.
  if (PStrCompare(now, stored) != 0) {
    AddLogEntry(kLogAppVersion, EditionName(), "Win", kProgramVersion);
    MissingPLRepair();
  }
  gGlobal->SetText("lastUsedAppVersion", version);
  gGlobal->WriteArea(kTextsArea);
}

// True when the account exists or was made. The balances are rebuilt as part of the repair,
// because the year results of earlier periods had no account to be carried to.
bool MissingPLRepair() {
  if (HasProfitAndLossAccount()) return true;
  // Checked before anything is written: a document whose ledgers cannot be rebuilt keeps
  // its data as it was.
  const std::int16_t first = FirstWindowPeriod();
  // The first window period is the fixed base and is not rebuilt, so the check of the lines starts
  // one period later.
  if (!LedgersBalanceAt(first) || !PostedLinesHaveLedgers(NextPeriod(first, PeriodTable().PeriodsPerYear()))) {
    LogMessage("[ERROR] Missing PL - please call technical support");
    return false;
  }
  StSessionTransaction transaction(kTransSpecialOperation);
  MakeProfitAndLossAccount(FreeProfitAndLossCode());
  // Runs after the account is made, since the carry at each year start needs an account to receive
  // the result.
  if (!TryRepostAll()) {
    LogMessage("[ERROR] Missing PL - please call technical support");
    return false;
  }
  return true;
}

bool CreateControlAccounts() {
  struct Control {
    const char* system;
    const char* code;
    const char* description;
  };
  std::string codes[2];
  const Control controls[2] = {{"AR", "ACCREC", "Accounts Receivable"}, {"AP", "ACCPAY", "Accounts Payable"}};
  for (int i = 0; i < 2; ++i) {
    // A code in use moves its last character on: ACCREC, ACCRED, ...
    std::string code = controls[i].code;
    // A refusal by MakeNewAccount is taken as a code in use, whatever its cause, and the limit on
    // tries keeps a lasting failure from looping for ever.
    for (int tries = 0; !MakeNewAccount(controls[i].system, code, controls[i].description, ""); ++tries) {
      if (tries == kControlCodeTries) {
        LogMessage("[ERROR] no free code for the control account %s", controls[i].code);
        return false;
      }
      ++code.back();
    }
    codes[i] = code;
  }
  OwnedRecord names = NewRecordOnSelection(kNameTable);
  const std::int32_t count = SelectEvery(*names);
  for (std::int32_t i = 0; i < count; ++i) {
    names->Selection()->SetCursor(i);
    StLockedRecord lock(*names);
    // Each name gets both codes, replacing what it held. The loop starts once both accounts exist,
    // so no name points to a code that was not made.
    SetFieldText(*names, NameFields::RecAccount, codes[0]);
    SetFieldText(*names, NameFields::PayAccount, codes[1]);
    names->WriteUnlockAndEnd();
  }
  return true;
}

bool TryRepostAll() {
  StSessionTransaction transaction(kTransSpecialOperation);
  // Comes first because the replay picks transactions by their own period but hands PostLine the
  // detail line, so the two periods have to agree.
  AlignDetailPeriods();
  const std::int16_t first = FirstWindowPeriod();
  const std::int16_t from = NextPeriod(first, PeriodTable().PeriodsPerYear());
  if (!LedgersBalanceAt(first) || !PostedLinesHaveLedgers(from)) return false;
  const std::int16_t current = PeriodTable().CurrentPeriod();
  // With 2410 as the first window period and 2501 as the current one, this restarts 2411, 2412 and
  // 2501. All restarts come before the replay, as a later restart would wipe out amounts already
  // posted. A next period of 0 ends the loop.
  for (std::int16_t period = from; period != 0 && period <= current;
       period = NextPeriod(period, PeriodTable().PeriodsPerYear())) {
    RestartPeriod(period);
  }
  if (sRePostTransactions) {
    sRePostTransactions(from);
  } else {
    RePostPostedTransactions(from);
  }
  AddLogEntry(kLogCustom, "Repost", "", "");
  return true;
}

// Adds the amount to the Ledger table's current record in period and the later ones up to the
// current period. The result is the first new year reached, or kNoCarry when none was. Locking and
// writing the record are left to the caller.
std::int16_t PostLineSpecial(double amount, std::int16_t period) {
  if (period == 0) BV_FAIL("zero period!");
  CLedger& ledger = AsLedger(*TableRecord(kLedgerTable));
  ledger.Debit(period, amount);
  std::int16_t yearStart = kNoCarry;
  const std::int16_t current = PeriodTable().CurrentPeriod();
  for (std::int16_t p = period; p < current;) {
    p = NextPeriod(p, PeriodTable().PeriodsPerYear());
    if (p % 100 == 1) {
      if (yearStart == kNoCarry) yearStart = p;
      // With 12 periods a year, an amount at 2410 with 2502 current goes to 2410, 2411 and 2412 on
      // a profit-and-loss ledger, which returns 2501 so that the caller can carry it. Another
      // ledger also gets it in 2501 and 2502 and returns 2501 too.
      if (CLedger::IsProfitAndLossType(ledger.GetType())) return yearStart;
    }
    ledger.Debit(p, amount);
  }
  return yearStart;
}

// The debit total less the credit total of the current ledger's lines in one period, taken from
// the lines themselves and so usable to check a stored balance. Lines whose transaction is not
// posted or cannot be loaded are left out.
double PostedDetailTotal(std::int16_t period) {
  CLedger& ledger = AsLedger(*TableRecord(kLedgerTable));
  Str255 concat = {0};
  ledger.GetConcat(concat);
  OwnedRecord details = NewRecordOnSelection(kDetailTable);
  OwnedRecord transactions = NewRecordOnSelection(kTransactionTable);
  const std::int32_t count = SelectEqual(*details, DetailFields::Account, PString(concat));
  std::int64_t cents = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!details->LoadAt(i) || RawValue<std::int16_t>(*details, DetailFields::Period) != period) continue;
    const std::int32_t parent = RawValue<std::int32_t>(*details, DetailFields::ParentSeq);
    CSelection* parents = transactions->Selection();
    if (parents->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) !=
            noErr ||
        parents->Count() < 1 || !transactions->LoadAt(0)) {
      continue;
    }
    if (FieldText(*transactions, TransactionFields::Status) != "P") continue;
    // Each amount is rounded to whole cents before it is added, so no binary fractions pile up: a
    // debit of 12.50 and a credit of 2.25 give 1250 - 225 = 1025 cents, returned as 10.25.
    cents += std::llround(details->GetNumber(DetailFields::Debit) * 100) -
             std::llround(details->GetNumber(DetailFields::Credit) * 100);
  }
  return double(cents) / 100;
}

BV_STARTUP_CODE void SetConvertToUTF8Routine(ConvertToUTF8Routine routine) { sConvertToUTF8 = routine; }
BV_STARTUP_CODE void SetFixBrokenTaxStampsRoutine(FixBrokenTaxStampsRoutine routine) { sFixBrokenTaxStamps = routine; }
// An installed routine replaces the built-in replay in TryRepostAll; passing null brings the
// built-in one back.
void SetRePostTransactionsRoutine(RePostTransactionsRoutine routine) { sRePostTransactions = routine; }

// The checks and effects of one transaction's posting in a slice (posting_slice.h): skip
// rules, the lines validated and re-costed, system lines, the name, account, job, balance and
// currency checks, then the effects on names, ledgers, items, jobs and the transaction.
#include "accounting/posting_slice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "accounting/allocation_posting.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/exchange_rate_fixup.h"
#include "accounting/gathered_ledgers.h"
#include "accounting/job_effects.h"
#include "accounting/ledger_posting.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/line_mirror.h"
#include "accounting/name_effects.h"
#include "accounting/periods.h"
#include "accounting/posting_fast_paths.h"
#include "accounting/posting_services.h"
#include "accounting/stock_check.h"
#include "accounting/stock_effects.h"
#include "accounting/system_lines.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "foundation/string_table.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/name.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/sub_file.h"
#include "records/transaction.h"

namespace posting_slice {

namespace {

using namespace posting_records;

constexpr double kQuantityEpsilon = 0.00005;
constexpr std::uint32_t kForeignExcluded = 0x10000;
constexpr std::uint32_t kSkipNameKindCheck = 0x1A;
constexpr std::uint16_t kBalancingLine = 0x4000;
constexpr std::uint16_t kNoRecosting = 0x8;
constexpr std::uint16_t kAccountNeedsJob = 0x4;
constexpr int kMakeJournal = 1;
constexpr int kBuildJournal = 2;
constexpr int kBadJournal = 3;
constexpr int kStockTransfer = 6;
constexpr int kRevaluation = 7;

std::uint16_t Code2(char a, char b) { return TwoCharCode(a, b); }

std::string Text(CRecord& record, std::int16_t field) { return record.ShortFieldString(field); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Whether the account part of an Account text (the text before its first "-" when that
// lies in positions 2 to 8, as CDetail::GetAccountCode has it) is code, a text of one
// byte or more.
bool AccountCodeIs(ConstStr255Param account, ConstStr255Param code) {
  const std::size_t n = code[0];
  if (n < 1 || n > 7 || account[0] <= n || account[n + 1] != '-') return false;
  return std::memcmp(account + 1, code + 1, n) == 0 && !std::memchr(code + 1, '-', n);
}

SPeriodView CurrentPeriods() {
  SPeriodView view;
  if (CPeriods* periods = CPeriods::Installed()) {
    view.current = periods->Current();
    view.firstOpen = periods->FirstOpenPeriod();
  } else {
    view.current = PeriodTable().CurrentPeriod();
    view.firstOpen = view.current;
  }
  return view;
}

// Why a transaction was not posted; an empty text means it may go on.
struct SRefusal {
  std::string text;
  explicit operator bool() const { return !text.empty(); }
};

// Carries P&L amounts from carryStart through the current period into the P&L ledgers as
// stored; the warning of a substituted P&L account goes to the messages.
void Carry(SSlice& slice, const CStringTable& carry, std::int16_t carryStart) {
  std::string warning;
  CarryPandL(carry, carryStart, slice.periods.current, &warning);
  if (!warning.empty()) slice.messages->push_back({warning, kPostingAlertWarning});
}

// Keeps a transaction's carry among the slice's, to be carried as the slice ends.
void KeepCarry(SSlice& slice, const CStringTable& carry, std::int16_t carryStart) {
  std::unique_ptr<CStringTable>& kept = slice.carried[carryStart];
  if (!kept) kept = std::make_unique<CStringTable>(kCarryKeyWidth, kCarryValueWidth);
  for (std::int32_t i = 0; i < carry.Count(); ++i) {
    Str255 key;
    carry.CopyKey(i, key);
    kept->Accumulate(key, carry.ValueAsDouble(i));
  }
}
}  // namespace

const char* const kLockConflict =
    "Sorry, You can not post the transactions at this time\nAnother user has exclusive write access to some of "
    "the transactions.";

// Begins a slice: the shared variables refreshed, then the periods, settings, aging cycle
// and user it posts under, read once for its transactions.
void BeginSlice(SSlice& slice) {
  NameServices().RefreshSharedVariables("aging,gst");
  slice.agingCycle = NameServices().AgingCycle();
  slice.periods = CurrentPeriods();
  slice.multiCurrency = PostingServices().MultiCurrency();
  slice.jobCosting = JobPostingServices().JobCosting();
  slice.postedBy = PostingServices().PostingUserInitials();
  slice.reach.ForgetCarryKeys();
}

// Carries what the slice kept, once; the gathered ledgers are written first, since the
// carry reads and writes the stored P&L ledgers.
void CarryKept(SSlice& slice) {
  if (slice.carried.empty()) return;
  if (slice.gathered) slice.gathered->WriteAll();
  // Taken out first: a carry that fails is not carried again by a later end.
  const auto carried = std::move(slice.carried);
  slice.carried.clear();
  for (const auto& [carryStart, carry] : carried) Carry(slice, *carry, carryStart);
}

namespace {

// What the checks of one transaction gather for its effects.
struct SChecked {
  // The OurRef, read when a message or a journal's check first needs it (posting changes it
  // nowhere).
  const std::string& OurRef() {
    if (!ourRefRead) ourRef = Text(*trans, TransactionFields::OurRef);
    ourRefRead = true;
    return ourRef;
  }
  CTransaction* trans = nullptr;
  std::uint16_t type = 0;
  std::string typeText;
  std::string name;  // the NameCode
  std::int16_t period = 0;  // the Period (posting changes it nowhere)
  std::uint32_t flags = 0;
  int journalKind = 0;
  bool stockJournal = false;
  bool detailsChanged = false;
  bool itemLines = false;   // a line names an item (the system lines add none)
  bool jobCosting = false;  // the document costs jobs
  bool accountsRead = false;  // the slice's accounts hold the lines' Account texts
  double debits = 0;
  double credits = 0;
  SControlTotals totals;
  Owned<CStringTable> stockTable;

 private:
  std::string ourRef;
  bool ourRefRead = false;
};

SRefusal FaultyLine(const std::string& ourRef) {
  return {"The transaction " + Quoted(ourRef) +
          " has a faulty detail line. Please correct the transaction and try posting it again."};
}

void SetLineAmount(CDetail& line, double amount) {
  SetMoneyField(line, DetailFields::Debit, amount > 0 ? amount : 0);
  SetMoneyField(line, DetailFields::Credit, amount > 0 ? 0 : -amount);
}

// Sets the line of a stock journal to the item's unit cost (kinds 1, 2, 4, 6) or to the
// revaluation of its stock on hand (kind 7).
void Recost(CDetail& line, CProduct& product, int kind) {
  const double unitCost = product.GetUnitCost();
  const double quantity = line.GetNumber(DetailFields::StockQty);
  if (kind == kRevaluation) {
    const double onHand = product.GetNumber(ProductFields::StockOnHand);
    SetDoubleField(line, DetailFields::UnitPrice, unitCost);
    if (std::fabs(onHand) > kQuantityEpsilon) {
      SetLineAmount(line, (line.GetNumber(DetailFields::CostPrice) - unitCost) * onHand);
    } else {
      SetLineAmount(line, 0);
    }
    return;
  }
  SetDoubleField(line, DetailFields::UnitPrice, unitCost);
  SetDoubleField(line, DetailFields::CostPrice, unitCost);
  const double amount = RoundMoney(unitCost * quantity);
  if (quantity > kQuantityEpsilon) {
    SetMoneyField(line, DetailFields::Debit, amount);
    SetMoneyField(line, DetailFields::Credit, 0);
  } else {
    SetMoneyField(line, DetailFields::Debit, 0);
    SetMoneyField(line, DetailFields::Credit, -amount);
  }
}

bool RecostsLine(int kind, std::uint16_t flags, std::uint16_t moreFlags) {
  switch (kind) {
    case kMakeJournal:
    case 4:
      return true;
    case kBuildJournal:
      return (flags & kBalancingLine) && !(moreFlags & kNoRecosting);
    case kStockTransfer:
      return !(moreFlags & kNoRecosting);
    default:
      return false;
  }
}

// The item checks of one line (and a stock journal's re-costing). itemLines counts the
// lines of each item of a revaluation.
SRefusal CheckItemLine(CDetail& line, SChecked& checked, std::vector<std::string>& revalued) {
  Str255 code = {0};
  line.GetShortFieldText(DetailFields::StockCode, code, 255);
  const std::string item = PStrToString(code);
  OwnedRecord record = NewRecordOnSelection(kProductTable);
  if (!FindItem(*record, code)) {
    return {"The product code " + Quoted(item) + " no longer exists. The transaction cannot be posted."};
  }
  CProduct& product = static_cast<CProduct&>(*record);
  checked.detailsChanged = true;
  const std::uint32_t itemFlags = RawField32(product, ProductFields::Flags);
  const std::uint16_t lineFlags = RawField16(line, DetailFields::Flags);
  const double quantity = line.GetNumber(DetailFields::StockQty);
  if ((itemFlags & kProductStocked) && !(lineFlags & kDetailNoStockMovement)) {
    if ((itemFlags & kProductTracked) && quantity != 0 && Text(line, DetailFields::SerialNumber).empty()) {
      return {"The product " + Quoted(item) + " requires a serial/batch number"};
    }
    if ((itemFlags & kProductSerialTracked) && quantity != 0 && quantity != 1 && quantity != -1) {
      return {"The product " + Quoted(item) + " is tracked by serial number. Quantity must be 1 or -1"};
    }
  }
  if (checked.stockJournal) {
    const int kind = checked.journalKind;
    const std::string journal = Quoted(checked.OurRef());
    if (kind == kBadJournal) return {"Bad journal type[Posting]"};
    if (kind == kMakeJournal && quantity > 0 && !(lineFlags & kBalancingLine)) {
      return {"The product " + Quoted(item) + " in journal " + journal +
              " cannot be created as a by-product of a Make"};
    }
    if (!(itemFlags & kProductStocked) &&
        (!(kind == kMakeJournal || kind == kBuildJournal || kind == kStockTransfer) ||
         Text(product, ProductFields::COGAcct).empty())) {
      return {"The product " + Quoted(item) + " in journal " + journal +
              " is not inventoried or purchased.\r\rAt least one of these options must be selected for the "
              "product so that a control account is available to account for the cost of this component."};
    }
    if (kind == kRevaluation) {
      if (std::find(revalued.begin(), revalued.end(), item) != revalued.end()) {
        return {"Item " + Quoted(item) + " appears more than once in the stock journal " + journal +
                ". The journal cannot be posted."};
      }
      revalued.push_back(item);
      Recost(line, product, kind);
    } else if (RecostsLine(kind, lineFlags, RawField16(line, DetailFields::MoreFlags))) {
      Recost(line, product, kind);
    }
    return {};
  }
  const double net = line.RNet(checked.type);
  if (std::fabs(quantity) >= kMoneyTolerance && std::fabs(net) >= kMoneyTolerance && (quantity > 0) != (net > 0)) {
    return {"The quantity and extension for an item in the transaction " + Quoted(checked.OurRef()) +
            " have different signs. The transaction can not be posted until this is corrected."};
  }
  return {};
}

// Steps 4 and 5: each line from the last to the first, then the contra amount.
SRefusal ValidateLines(SSlice& slice, SChecked& checked, bool& itemLines) {
  CTransaction& trans = slice.Trans();
  const std::int16_t period = checked.period;
  Str255 contra = {0};
  trans.GetShortFieldText(TransactionFields::Contra, contra, 255);
  const bool contraOnCredit = (checked.type == kTransCI || checked.type == kTransCP);
  bool contraFound = false;
  double contraAmount = 0;
  std::vector<std::string> revalued;
  checked.accountsRead = false;
  slice.accounts.resize(std::size_t(slice.lines.Count()));
  for (std::int32_t i = slice.lines.Count() - 1; i >= 0; --i) {
    CDetail& line = slice.lines.Line(i);
    const std::int16_t linePeriod = std::int16_t(RawField16(line, DetailFields::Period));
    if (linePeriod < slice.periods.firstOpen || linePeriod > slice.periods.current || linePeriod != period ||
        RawField16(line, DetailFields::TransactionType) != checked.type) {
      return FaultyLine(checked.OurRef());
    }
    const unsigned char* account = line.ShortFieldText(DetailFields::Account, slice.accounts[std::size_t(i)].data());
    if (contra[0] && AccountCodeIs(account, contra)) {
      contraFound = true;
      contraAmount = line.GetNumber(contraOnCredit ? DetailFields::Credit : DetailFields::Debit);
    }
    if (slice.plain) continue;
    Str255 item = {0};
    line.GetShortFieldText(DetailFields::StockCode, item, 255);
    if (item[0]) {
      itemLines = true;
      if (SRefusal refusal = CheckItemLine(line, checked, revalued)) return refusal;
    }
  }
  // Re-costing changes no Account; the system lines may.
  checked.accountsRead = true;
  const double gross = trans.GetNumber(TransactionFields::Gross);
  Str255 currency = {0};
  const std::uint16_t type = checked.type;
  const bool carriesTotal = type == kTransCR || type == kTransCI || type == kTransCP || type == kTransDI;
  if (contraFound && (slice.plain || trans.ShortFieldText(TransactionFields::Currency, currency)[0] == 0) &&
      std::fabs(contraAmount - gross) >= kMoneyTolerance && carriesTotal) {
    return FaultyLine(checked.OurRef());
  }
  return {};
}

// Step 6.1: the balancing line nearest the top takes what the others leave.
void Balance(SSlice& slice) {
  double rest = 0;
  CDetail* balancing = nullptr;
  for (std::int32_t i = 0; i < slice.lines.Count(); ++i) {
    CDetail& line = slice.lines.Line(i);
    if (RawField16(line, DetailFields::Flags) & kBalancingLine) {
      if (!balancing) balancing = &line;
      continue;
    }
    rest += line.GetNumber(DetailFields::Debit) - line.GetNumber(DetailFields::Credit);
  }
  if (!balancing) return;
  SetMoneyField(*balancing, DetailFields::Credit, rest > 0 ? rest : 0);
  SetMoneyField(*balancing, DetailFields::Debit, rest > 0 ? 0 : -rest);
}

// Step 6: the system lines. Data the system lines cannot complete refuses the transaction.
SRefusal AddSystemLines(SSlice& slice, SChecked& checked) {
  checked.accountsRead = false;
  Balance(slice);
  slice.lines.Store(slice.Details());
  checked.stockTable.reset(new CStringTable(kStockKeyWidth, kStockValueWidth));
  SRefusal refusal;
  slice.lines.OnDetailRecords(slice.Details(), [&](CSubFile& records) {
    const std::int32_t statement = RemoveSystemLines(slice.Trans(), records);
    try {
      TransAddSystemLines(slice.Trans(), records, checked.stockTable.get(), statement);
    } catch (const Exception& failure) {
      const std::string reason = failure.what();
      refusal = {"The transaction " + Quoted(checked.OurRef()) + " can not be posted: " +
                 (reason.empty() ? std::string("its system lines could not be made") : reason)};
    }
  });
  checked.detailsChanged = true;
  return refusal;
}

struct SNameKind {
  const char* type;
  std::int16_t field;
  bool debtorOrCreditor;  // the kind field must be 2, else not 0
  const char* kind;
  const char* word;
};
constexpr SNameKind kNameKinds[] = {
    {"DI", NameFields::CustomerType, true, "debtor", "invoice"},
    {"CI", NameFields::SupplierType, true, "creditor", "invoice"},
    {"CR", NameFields::CustomerType, false, "customer", "transaction"},
    {"CP", NameFields::SupplierType, false, "supplier", "transaction"},
};

// Step 8: the name exists once and is of the kind the type needs.
SRefusal CheckName(SSlice& slice, SChecked& checked) {
  const std::string& name = checked.name;
  if (name.empty()) return {};
  const auto known = slice.gathered ? slice.nameKinds.find(name) : slice.nameKinds.end();
  SNameKinds kinds;
  if (known != slice.nameKinds.end()) {
    kinds = known->second;
  } else {
    CRecord& record = slice.Name();
    CSelection* found = record.Selection();
    Str255 code = {0};
    StringToPStr(name, code);
    if (found->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(code)) != noErr ||
        found->Count() != 1) {
      return {"Transaction " + Quoted(checked.OurRef()) + " has an invalid customer or supplier code (" + name +
              "). It can not been posted."};
    }
    if (checked.flags & kSkipNameKindCheck) return {};
    found->GoToFirst();
    if (record.ReadCurrent() != noErr) return {};
    kinds.customer = std::int16_t(RawField16(record, NameFields::CustomerType));
    kinds.supplier = std::int16_t(RawField16(record, NameFields::SupplierType));
    if (slice.gathered) slice.nameKinds[name] = kinds;
  }
  if (checked.flags & kSkipNameKindCheck) return {};
  for (const SNameKind& rule : kNameKinds) {
    if (checked.type != Code2(rule.type[0], rule.type[1])) continue;
    const std::int16_t kind = rule.field == NameFields::CustomerType ? kinds.customer : kinds.supplier;
    if (rule.debtorOrCreditor ? kind == 2 : kind != 0) return {};
    return {Quoted(name) + " is not a " + rule.kind + ". The " + rule.word + " " + Quoted(checked.OurRef()) +
            " can not be posted until you make " + name + " a " + rule.kind + "."};
  }
  return {};
}

// Selects the ledgers of the account-department code; their count.
std::int32_t SelectLedgers(CRecord& ledger, ConstStr255Param code) {
  CSelection* found = ledger.Selection();
  if (found->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(code)) != noErr) return 0;
  return found->Count();
}

// The one ledger of the account-department code (the slice's ledger record, read, or its
// gathered copy); count gets how many ledgers carry the code.
CLedger* FindLedger(SSlice& slice, ConstStr255Param code, std::int32_t& count) {
  if (slice.gathered) return slice.gathered->Find(code, count);
  count = SelectLedgers(*slice.ledger, code);
  if (count != 1) return nullptr;
  slice.ledger->Selection()->GoToFirst();
  return static_cast<CLedger*>(slice.ledger.get());
}

bool JobExists(ConstStr255Param code) {
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  CSelection* found = job->Selection();
  return found->Search(kSearchNew, JobFields::Code, kRelationEqual, std::intptr_t(code)) == noErr && found->Count() > 0;
}

// Steps 9 and 10: every line's ledger exists once, required jobs exist, the control totals
// and the balance.
SRefusal CheckAccounts(SSlice& slice, SChecked& checked) {
  const bool jobCosting = slice.jobCosting;
  checked.jobCosting = jobCosting;
  if (slice.gathered) slice.lineLedgers.assign(std::size_t(slice.lines.Count()), {});
  for (std::int32_t i = slice.lines.Count() - 1; i >= 0; --i) {
    CDetail& line = slice.lines.Line(i);
    const double debit = line.GetNumber(DetailFields::Debit);
    const double credit = line.GetNumber(DetailFields::Credit);
    checked.debits += debit;
    checked.credits += credit;
    Str255 read = {0};
    const unsigned char* account = checked.accountsRead ? slice.accounts[std::size_t(i)].data()
                                                        : line.ShortFieldText(DetailFields::Account, read);
    std::int32_t count = 0;
    MPostingLedger* target = nullptr;
    CLedger* found = slice.gathered ? slice.gathered->Find(account, count, &target) : FindLedger(slice, account, count);
    if (count == 0) {
      return {"The transaction " + Quoted(checked.OurRef()) + " has an invalid account (" + PStrToString(account) +
              "). It was not posted."};
    }
    if (count > 1) {
      return {"There is a serious problem with account " + Quoted(PStrToString(account)) +
              " (Non-unique ledger). Please revert to latest backup and contact Vostrel support."};
    }
    if (!found || (!slice.gathered && slice.ledger->ReadCurrent() != noErr))
      return {"The transaction " + Quoted(checked.OurRef()) + " could not be read."};
    // A control ledger says so by its Type or, in a chart whose control accounts have a
    // balance-sheet Type (an imported one), by its System.
    // A gathered ledger's target answers its Type and System as loaded.
    const std::uint16_t type = target ? target->GetType() : found->GetType();
    const std::uint16_t system = target ? target->GetSystem() : found->GetSystem();
    if (slice.gathered) slice.lineLedgers[std::size_t(i)] = {found, target, debit - credit, type};
    const auto controlOf = [&](std::uint16_t code) { return type == code || system == code; };
    if (controlOf(Code2('A', 'P'))) checked.totals.payables += credit - debit;
    if (controlOf(Code2('A', 'R'))) checked.totals.receivables += debit - credit;
    if (!jobCosting) continue;
    Str255 job = {0};
    line.GetShortFieldText(DetailFields::JobCode, job, 255);
    if (job[0] && !JobExists(job)) {
      Str255 accountCode = {0};
      line.GetAccountCode(accountCode);
      OwnedRecord chart = NewRecordOnSelection(kAccountTable);
      if (FindFirst(*chart, AccountFields::Code, std::intptr_t(accountCode)) &&
          (RawField16(*chart, AccountFields::Flags) & kAccountNeedsJob)) {
        return {"The job " + Quoted(PStrToString(job)) + " cannot be found and is required to post transaction " +
                Quoted(checked.OurRef()) + "."};
      }
    }
  }
  if (std::fabs(checked.debits - checked.credits) >= kMoneyTolerance) {
    SRefusal refusal{"The transaction " + Quoted(checked.OurRef()) + " does not balance. It has not been posted."};
    LogMessage("[ERROR] %s", refusal.text.c_str());
    return refusal;
  }
  return {};
}

// A foreign-currency transaction needs a usable rate for its period before any effect.
SRefusal CheckCurrency(SSlice& slice, SChecked& checked) {
  if (!slice.multiCurrency) return {};
  Str255 currency = {0};
  slice.Trans().GetCurrency(currency);
  if (!currency[0]) return {};
  const std::int16_t period = std::int16_t(RawField16(slice.Trans(), TransactionFields::Period));
  if (GetCurrencyRateForPeriod(currency, period) != 0) return {};
  return {"The transaction " + Quoted(checked.OurRef()) + " can not be posted: the currency " +
          PStrToString(currency) + " has no usable rate for its period."};
}

void FillExchangeRate(CTransaction& trans, bool multiCurrency) {
  if (!multiCurrency) return;
  Str255 currency = {0};
  trans.GetCurrency(currency);
  if (!currency[0] || !RatesEqual(trans.GetNumber(TransactionFields::ExchangeRate), 0)) return;
  const std::int16_t period = std::int16_t(RawField16(trans, TransactionFields::Period));
  SetDoubleField(trans, TransactionFields::ExchangeRate, GetCurrencyRateForPeriod(currency, period));
}

// Step 11: the effects, once every check has passed.
void ApplyEffects(SSlice& slice, SChecked& checked, std::int32_t sequence) {
  CTransaction& trans = slice.Trans();
  if (checked.stockJournal) SetMoneyField(trans, TransactionFields::Gross, checked.debits);
  FillExchangeRate(trans, slice.multiCurrency);
  // Names first: a head-office transaction whose rows disagree was already refused.
  CStringTable& carry = slice.carry;
  if (carry.Count() > 0) carry.Init(kCarryKeyWidth, kCarryValueWidth);  // left by a transaction stopped on the way
  std::int16_t carryStart = kNoCarry;
  // Every line carries the transaction's period (checked, or set with the system lines): the
  // periods a kept line's amount reaches are worked out once for the period.
  const std::int16_t period = checked.period;
  for (std::int32_t i = slice.lines.Count() - 1; i >= 0; --i) {
    CDetail& line = slice.lines.Line(i);
    std::int32_t count = 1;
    MPostingLedger* target = nullptr;
    CLedger* ledger = nullptr;
    const SSlice::SLineLedger* kept = nullptr;
    if (slice.gathered && std::size_t(i) < slice.lineLedgers.size() && slice.lineLedgers[std::size_t(i)].ledger) {
      kept = &slice.lineLedgers[std::size_t(i)];
      ledger = kept->ledger;
      target = kept->target;
    } else {
      Str255 account = {0};
      line.GetShortFieldText(DetailFields::Account, account, 255);
      ledger = slice.gathered ? slice.gathered->Find(account, count, &target) : FindLedger(slice, account, count);
      if (count != 1) {
        const std::string message =
            "Serious error: Missing or non-unique ledger for account \"" + PStrToString(account) + "\"";
        BV_FAIL(message.c_str());
      }
    }
    if (kept && target) {
      carryStart = std::min(carryStart, slice.reach.Post(period, kept->amount, kept->type, *ledger, &carry, *target));
    } else if (slice.gathered) {
      carryStart = std::min(carryStart, PostLine(line, *ledger, &carry, target));
    } else {
      StLockedRecord guard(*ledger);  // reads it locked
      carryStart = std::min(carryStart, PostLine(line, *ledger, &carry, nullptr));
      ledger->Unlock();
    }
    // What the checks read of the lines: without an item or job costing a line moves neither.
    if (checked.itemLines) PostItemLine(trans, line);
    if (!checked.jobCosting) continue;
    std::string note;
    PostJobLine(trans, sequence, line, &note);
    if (!note.empty()) slice.messages->push_back({note, kPostingAlertNote});
  }
  slice.lineLedgers.clear();  // the carry below may write and forget the gathered copies
  if (checked.stockTable) ValueStock(trans, *checked.stockTable, slice.reorder);
  if (carry.Count() > 0) {
    if (gFastPaths.posting) {
      KeepCarry(slice, carry, carryStart);
    } else {
      // The carry reads and writes the P&L ledgers itself.
      if (slice.gathered) slice.gathered->WriteAll();
      Carry(slice, carry, carryStart);
    }
    carry.Init(kCarryKeyWidth, kCarryValueWidth);
  }
  // Type completion.
  std::string type = checked.typeText;
  if (checked.type == kTransCI || checked.type == kTransDI) {
    type = type.substr(0, 2) + (std::fabs(trans.GetNumber(TransactionFields::Gross)) < kMoneyTolerance ? "C" : "I");
  } else if (type.size() == 3 && (checked.type == kTransCP || checked.type == kTransCR)) {
    if (type[2] == 'X') type[2] = 'D';
    if (type[2] == 'x') type[2] = 'C';
  }
  SetTextField(trans, TransactionFields::Type, type);
  const unsigned char posted[2] = {1, 'P'};
  trans.SetField(TransactionFields::Status, posted);
  SetField32(trans, TransactionFields::TimePosted, DateTimeNow());
  SetTextField(trans, TransactionFields::PostedBy, slice.postedBy);
  FillExchangeRate(trans, slice.multiCurrency);
}

// Steps 4 to 6: the lines checked, and the system lines added where the transaction moves
// items or is in a foreign currency.
SRefusal CompleteLines(SSlice& slice, SChecked& checked) {
  bool itemLines = false;
  SRefusal refusal = ValidateLines(slice, checked, itemLines);
  if (refusal) return refusal;
  checked.itemLines = itemLines;
  if (slice.plain) return {};
  // Only an item line's checks change lines, and the system lines store them.
  Str255 currency = {0};
  slice.Trans().GetCurrency(currency);
  if (itemLines || (currency[0] && !(checked.flags & kForeignExcluded) && !IsDebtorCreditorPayment(checked.typeText))) {
    return AddSystemLines(slice, checked);
  }
  return {};
}

}  // namespace

// Posts the slice's transaction, whose SequenceNumber is sequence; whether it was posted. A
// refusal is appended to the messages and leaves the transaction untouched. A transaction
// read from the selection is written back as posted; an unwritten one is left for the
// caller to write once, with its rows.
bool PostOne(SSlice& slice, std::int32_t sequence, const SGiven& given) {
  CTransaction& trans = slice.Trans();
  SChecked checked;
  checked.type = given.type;
  checked.typeText = Text(trans, TransactionFields::Type);
  checked.trans = &trans;
  checked.name = Text(trans, TransactionFields::NameCode);
  checked.period = given.period;
  checked.flags = RawField32(trans, TransactionFields::Flags);
  checked.journalKind = int((checked.flags >> 8) & 7);
  checked.stockJournal = checked.type == Code2('J', 'N') && checked.journalKind >= 1;
  // A receipt or payment with pending allocations (stored, with no lines) is settled and
  // posted by the allocation; an unwritten transaction has lines and none.
  if (!slice.unwritten) {
    std::vector<std::string> allocationRefusals;
    bool allocated = false;
    const bool settled = PostPendingAllocations(trans, sequence, allocationRefusals, allocated);
    for (const std::string& text : allocationRefusals) slice.messages->push_back({text, kPostingAlertError});
    if (allocated) return settled;
  }
  if (!slice.rows && slice.details->ReadSubRecords(sequence) != noErr) {
    slice.messages->push_back({"The transaction " + Quoted(checked.OurRef()) + " could not be read.", kPostingAlertError});
    return false;
  }
  // Lines the posting cannot change (PostsBeforeWrite) are read as the caller holds them or,
  // without those, borrow their rows' bytes instead of copying them; the posting as written
  // gives them back. A job's effects read a line whole (its long texts too), so with job
  // costing the rows' lines are read as stored.
  if (slice.plain) {
    if (!slice.records || !gFastPaths.posting || slice.jobCosting ||
        !slice.lines.View(slice.Details(), *slice.records)) {
      slice.lines.Lend(slice.Details());
    }
  } else {
    slice.lines.Load(slice.Details());
  }
  SRefusal refusal = CompleteLines(slice, checked);
  // An item built automatically for this transaction changed the stock the lines were
  // costed against: the second pass costs them again.
  if (!refusal && checked.stockTable && IsTypeOneOf(checked.type, {"CR", "DI"})) {
    bool built = false;
    CheckStockRequirements(*checked.stockTable, built, RawField32(trans, TransactionFields::TransDate));
    if (built) refusal = CompleteLines(slice, checked);
  }
  if (!refusal) refusal = CheckName(slice, checked);
  if (!refusal) refusal = CheckAccounts(slice, checked);
  if (!refusal) refusal = CheckCurrency(slice, checked);
  if (!refusal &&
      !PostNameEffects(trans, {checked.name, checked.typeText, slice.agingCycle}, sequence, slice.cancelSequence, checked.totals, slice.gathered ? &slice.sales : nullptr,
                       slice.Allocations(), slice.unwritten != nullptr)) {
    refusal.text = "The transaction " + Quoted(checked.OurRef()) +
                   " can not be posted: its allocations do not agree with its total (HO Dr/Cr Inconsistent).";
  }
  if (refusal) {
    slice.messages->push_back({refusal.text, kPostingAlertError});
    return false;
  }
  ApplyEffects(slice, checked, sequence);
  if (checked.detailsChanged) slice.lines.Store(slice.Details());
  if (slice.unwritten) return true;
  if (trans.Write() != noErr) throw Exception("the posted transaction could not be written");
  if (checked.detailsChanged && slice.Details().WriteSubRecords(sequence) != noErr)
    throw Exception("the posted lines could not be written");
  if (checked.period < slice.periods.current) FixUpBackPostedTransaction(trans, slice.Details(), slice.periods.current);
  return true;
}

// Skip rules; true when the transaction at the cursor is to be passed over. given gets its
// Type and Period (posting changes neither) where the rules read them.
bool Skipped(SSlice& slice, std::uint32_t& held, std::uint32_t& locked, SGiven& given) {
  CTransaction& trans = slice.Trans();
  if (trans.IsPosted()) return true;
  const std::int16_t period = std::int16_t(RawField16(trans, TransactionFields::Period));
  given.period = period;
  const bool inLockedPeriod = slice.periods.IsLocked(period);
  if (trans.IsOnHold()) {
    ++held;
    if (inLockedPeriod) ++locked;
    return true;
  }
  if (inLockedPeriod) {
    ++locked;
    return true;
  }
  const std::uint16_t type = trans.TypeCode();
  given.type = type;
  return type == kTransPO || type == kTransQU || type == kTransSO;
}

// The transaction at the selection's cursor read with its lock, then passed over by the
// skip rules (skipped) or posted; whether it was posted.
bool PostAtCursor(SSlice& slice, CSelection& selection, std::uint32_t& held, std::uint32_t& locked, bool& skipped) {
  slice.transaction->ReadWithLock();
  SGiven given;
  skipped = Skipped(slice, held, locked, given);
  const bool done = !skipped && PostOne(slice, std::int32_t(selection.CurrentSequenceNumber()), given);
  selection.UnlockCurrentRecord();
  return done;
}

}  // namespace posting_slice

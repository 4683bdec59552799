// Account and ledger parts of a custom report (Account Code, Accounts of Type, Accounts of
// Category, Range of Account Codes, Find Accounts, Find Ledgers): the set of accounts or
// ledgers a part lists, narrowed by the pass's scope, the enclosing loops and the
// header-only accounts, then listed a line each in the chosen order with optional column
// headings and totals, or handed to the sub-summary listing.
#include <algorithm>
#include <strings.h>

#include "accounting/account_types.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_break_table.h"
#include "reports/interp/report_interpreter.h"
#include "reports/interp/report_record_search.h"
#include "reports/report_device.h"
#include "script/builtins/record_fields.h"
#include "script/name_table.h"
#include "selection/search_expression.h"

namespace {

// The top bit of the 16-bit Flags word, tested the same way on account and department records.
constexpr std::uint16_t kHeadingOnlyFlag = 0x8000;
constexpr std::int16_t kHeadingStyle = kTabUnderline | kTabOverline;

std::uint16_t Code2(const char* code) { return TwoCharCode(code[0], code[1]); }



// Type codes are packed into 16-bit numbers, so the search value is the number itself, not a
// pointer to text as in the code range searches.
OSErr SearchType(CSelection& selection, std::int16_t conjunction, std::int16_t field, std::uint16_t type) {
  return selection.Search(conjunction, field, kRelationEqual, std::intptr_t(type));
}

// Opposite account types: CA and CL, CS and SA, EX and IN, TA and TL; others their own.
std::uint16_t OppositeAccountType(std::uint16_t type) {
  // Each pair is tried in both directions, so EX gives IN and IN gives EX. A type outside the
  // table comes back unchanged, and SelectAccountsOfType relies on that to tell that there is no
  // opposite to add.
  static constexpr const char* kPairs[][2] = {{"CA", "CL"}, {"CS", "SA"}, {"EX", "IN"}, {"TA", "TL"}};
  for (const auto& pair : kPairs) {
    if (type == Code2(pair[0])) return Code2(pair[1]);
    if (type == Code2(pair[1])) return Code2(pair[0]);
  }
  return type;
}

// The selection's records as slots, in its order.
std::vector<std::int32_t> SlotsOf(CRecord& record) {
  // The list is a snapshot that stays usable after the selection is searched again, which
  // ListAccountPart depends on. Rows that fail to load are skipped, so it can be shorter than the
  // selection's count.
  std::vector<std::int32_t> slots;
  CSelection& selection = *record.Selection();
  for (std::int32_t i = 0; i < selection.Count(); ++i)
    if (record.LoadAt(i)) slots.push_back(std::int32_t(selection.CurrentSlot()));
  return slots;
}

}  // namespace

// Both records exist or neither does: if one can't be made, both are reset, so the first line's
// test holds and a later call starts afresh. The field names are added to mReportNames only on the
// call that creates the records.
bool CRGTerp::MakeAccountRecords() {
  if (mAccount && mLedger) return true;
  const auto make = [](std::int16_t table) -> CRecord* {
    CSelection* selection = NewSelection(table);
    if (!selection) return nullptr;
    CRecord* record = NewRecordForTable(table);
    record->AttachSelection(selection);
    record->ownsSelection = 1;
    return record;
  };
  mAccount.reset(make(kAccountTable));
  mLedger.reset(make(kLedgerTable));
  if (!mAccount || !mLedger) {
    mAccount.reset();
    mLedger.reset();
    return false;
  }
  // Cells of account parts name the fields of the account and ledger being listed.
  AddRecordFields(mReportNames, mAccount.get(), kPlainFieldNames, false, nullptr);
  AddRecordFields(mReportNames, mLedger.get(), kPlainFieldNames, false, nullptr);
  return true;
}

// The answer depends on mBelowAccountLevel, which SelectAccountsOfType sets, so it is meaningful
// only once the current part's set has been built.
bool CRGTerp::FloatingRuleApplies() const {
  return mCurrentPart && mCurrentPart->partKind == kPartAccountsOfType && (mCurrentPart->partFlags & kPartFloating) &&
         !mBelowAccountLevel;
}

// Precedence runs from the part's own levels, which apply even without kOptSubSummary, to the Sort
// choice and then the report's levels, both of which need that option. Null means a plain listing.
// The result points into the part, this object or the document and is not the caller's to free.
const SubSummarySpec* CRGTerp::SubSummaryInForce(const CRGPart& part) const {
  if (part.subSummary && part.subSummary->levelCount >= 1) return &*part.subSummary;
  if (!(options & kOptSubSummary)) return nullptr;
  if (mSortSubSummary) return &*mSortSubSummary;
  return mDocument.reportSubSummary.levelCount >= 1 ? &mDocument.reportSubSummary : nullptr;
}

// Columns are numbered from 1. A line with no columns counts as zero, and a single non-zero column
// is enough to make it non-zero.
bool CRGTerp::LineIsZero() const {
  for (std::int32_t c = 1; c <= mLine->ColumnCount(); ++c)
    if (mLine->ValueAt(c) != 0) return false;
  return true;
}

// True means carry on. A cancel noted by the report is copied into stopRequested, so code that
// looks only at that flag stops as well.
bool CRGTerp::LineAbortCheck() {
  if (stopRequested || mReport->errorCode == kReportCancelled) {
    stopRequested = true;
    return false;
  }
  return true;
}

// ---- Building the set ----

void CRGTerp::SelectAccountsOfType(const CRGPart& part) {
  // IN and EX each take in a companion type: IN also lists SA, and EX also lists CS. I_ and E_ ask
  // for the bare type, so with accounts 4000 (IN) and 4100 (SA), "IN" lists both and "I_" lists
  // 4000 alone.
  CSelection& accounts = *mAccount->Selection();
  const std::string text = part.SpecText();
  Str255 ptext = {0};
  StringToPStr(text, ptext);
  std::uint16_t type = TypeCodeOfPStr(ptext);
  const std::uint16_t in = Code2("IN"), ex = Code2("EX");
  if (type == in || type == ex) {
    SearchType(accounts, kSearchNew, AccountFields::Type, type);
    SearchType(accounts, kSearchAdd, AccountFields::Type, Code2(type == in ? "SA" : "CS"));
  } else {
    if (type == Code2("I_")) type = in;
    if (type == Code2("E_")) type = ex;
    // A type that has a control type is looked up in the System field; the rest are looked up in
    // Type.
    const bool system = ControlTypeForAccountType(type) != 0;
    SearchType(accounts, kSearchNew, system ? AccountFields::System : AccountFields::Type, type);
  }
  // By now I_ and E_ have become IN and EX, so readers of mPartAccountType see the plain code.
  mPartAccountType = type;
  mBelowAccountLevel = false;
  if (const SubSummarySpec* spec = SubSummaryInForce(part)) {
    // Only the deepest level matters. Unless it breaks on the account code at the full length of
    // 7, a group may mix several accounts and floating is turned off: levels ending in Category,
    // or in Code at length 3, both do that. The clamp keeps the index inside the levels array
    // whatever levelCount holds.
    const SubSummaryLevel& last = spec->levels[std::size_t(std::clamp<int>(spec->levelCount, 1, kMaxSubSummaryLevels) - 1)];
    mBelowAccountLevel = !(last.table == kBreakAccountTable && last.field == AccountFields::Code && last.length == 7);
  }
  // A floating part selects both sides here, because the type alone can't tell which side an
  // account's balance lies on. In a floating CA part, for example, CL accounts join the set as
  // candidates; a CL account with a debit balance of 50 is then listed there, while a CA account
  // overdrawn by 150 moves to the CL part.
  if (!(part.partFlags & kPartFloating) || mBelowAccountLevel) return;
  if (type == in || type == ex) {
    SearchType(accounts, kSearchAdd, AccountFields::Type, Code2(type == in ? "EX" : "IN"));
    SearchType(accounts, kSearchAdd, AccountFields::Type, Code2(type == in ? "CS" : "SA"));
  } else if (OppositeAccountType(type) != type) {
    SearchType(accounts, kSearchAdd, AccountFields::Type, OppositeAccountType(type));
  }
}

// Fills the account selection, or the ledger selection for Find Ledgers, and tells the caller
// which through ledgersMode. It returns false only when a search expression fails, with errorCode
// and errorText set. Each search starts a new set, so narrowing has to come afterwards.
bool CRGTerp::SelectAccountPartSet(CRGPart& part, bool& ledgersMode) {
  CSelection& accounts = *mAccount->Selection();
  const std::string text = part.SpecText();
  ledgersMode = false;
  switch (part.partKind) {
    case kPartAccountCode: {
      // "4000-NTH" splits into account 4000, searched here, and department NTH. Accounts carry no
      // department, so that half is kept in mAccountDeptFrom to restrict the ledgers later.
      const SAccountDeptParts code = SplitAccountDeptCode(text);
      mAccountDeptFrom = code.department;
      SearchFieldText(accounts, kSearchNew, AccountFields::Code, code.account);
      break;
    }
    case kPartAccountsOfType:
      SelectAccountsOfType(part);
      break;
    case kPartAccountsOfCategory:
      SearchFieldText(accounts, kSearchNew, AccountFields::Category, text);
      break;
    case kPartAccountRange: {
      // Both ends are included: 1100 to 2000 lists 1100, 1200 and 2000. The departments of the two
      // ends are kept for RestrictLedgersToPartDepartments.
      const SAccountDeptParts first = SplitAccountDeptCode(part.RangeFirst());
      const SAccountDeptParts last = SplitAccountDeptCode(part.RangeLast());
      mAccountDeptFrom = first.department;
      mAccountDeptTo = last.department;
      Str255 from = {0}, to = {0};
      StringToPStr(first.account, from);
      StringToPStr(last.account, to);
      accounts.Search(kSearchNew, AccountFields::Code, kRelationBetween, std::intptr_t(from), std::intptr_t(to));
      break;
    }
    case kPartFindAccounts:
    case kPartFindLedgers: {
      ledgersMode = part.partKind == kPartFindLedgers;
      // The expression runs on a separate selection that replaces the record's own only on
      // success. The release gives up ownership here, so found must not be used after it.
      Owned<CSelection> found(NewSelection(ledgersMode ? kLedgerTable : kAccountTable));
      if (!RunSearchExpression(text.c_str(), found.get(), false, true, InnermostNames(), false)) {
        errorCode = kTerpBadSearch;
        errorText = gRelationalFailure;
        return false;
      }
      (ledgersMode ? *mLedger->Selection() : accounts).UseSelection(found.release(), true);
      break;
    }
    default:
      break;
  }
  return true;
}

// Every open loop narrows what the previous ones left, so nested loops intersect. A general
// record's code carries its kind in the first letter: "CASSET" narrows Category to "ASSET", and a
// leading D narrows Classification. A code of one letter has no value after the prefix and is
// ignored.
void CRGTerp::NarrowLedgersByLoops(CSelection& ledgers) {
  for (CRecord* record : OpenLoopRecords()) {
    const std::int16_t table = record->TableNumber();
    if (table == kDepartmentTable) {
      SearchFieldText(ledgers, kSearchNarrow, LedgerFields::Department, RecordFieldText(*record, DepartmentFields::Code));
    } else if (table == kGeneralTable) {
      const std::string code = RecordFieldText(*record, GeneralFields::Code);
      if (code.size() > 1 && code[0] == 'C') SearchFieldText(ledgers, kSearchNarrow, LedgerFields::Category, code.substr(1));
      if (code.size() > 1 && code[0] == 'D')
        SearchFieldText(ledgers, kSearchNarrow, LedgerFields::Classification, code.substr(1));
    }
  }
}

void CRGTerp::NarrowAccountPartSet(bool ledgersMode) {
  const std::string scope = ScopeCode();
  if (!ledgersMode) {
    CSelection& accounts = *mAccount->Selection();
    // Accounts can be narrowed by category scope only. For a sub-summary, ListSubSummary applies
    // the department (1) and classification (4) scopes to the ledgers.
    if (breakdown == 2 && !scope.empty()) SearchFieldText(accounts, kSearchNarrow, AccountFields::Category, scope);
    // Category loops narrow the accounts; the other loops narrow ledgers, in the lines.
    for (CRecord* record : OpenLoopRecords()) {
      if (record->TableNumber() != kGeneralTable) continue;
      const std::string code = RecordFieldText(*record, GeneralFields::Code);
      if (code.size() > 1 && code[0] == 'C') SearchFieldText(accounts, kSearchNarrow, AccountFields::Category, code.substr(1));
    }
    return;
  }
  CSelection& ledgers = *mLedger->Selection();
  // The -1 stands for a breakdown with no matching ledger field. In that case, or with an empty
  // scope, only the open loops narrow the set.
  const std::int16_t field = breakdown == 1   ? LedgerFields::Department
                             : breakdown == 2 ? LedgerFields::Category
                             : breakdown == 4 ? LedgerFields::Classification
                                              : -1;
  if (field >= 0 && !scope.empty()) SearchFieldText(ledgers, kSearchNarrow, field, scope);
  NarrowLedgersByLoops(ledgers);
}

// Header-only accounts and departments (flag 0x8000) stay out of account parts; their
// ledgers must hold nothing, or the run stops.
void CRGTerp::CheckHeaderOnlyAccounts() {
  // The flag is set before the work, so later parts reuse the two stored selections and the alert
  // isn't raised again.
  if (mHeaderOnlyChecked) return;
  mHeaderOnlyChecked = true;
  // Separate records are used because mAccount and mLedger already hold the part's set, which a
  // new search would replace.
  Owned<CRecord> account(NewRecordForTable(kAccountTable));
  account->AttachSelection(NewSelection(kAccountTable));
  account->ownsSelection = 1;
  CSelection& accounts = *account->Selection();
  accounts.Search(kSearchNew, AccountFields::Flags, kRelationHasBits, kHeadingOnlyFlag);
  Owned<CRecord> ledger(NewRecordForTable(kLedgerTable));
  ledger->AttachSelection(NewSelection(kLedgerTable));
  ledger->ownsSelection = 1;
  CSelection& ledgers = *ledger->Selection();
  // The searches below only add, so the set has to start empty. It gathers the ledgers of
  // header-only accounts first, with a pattern such as "1900-@" covering the account's
  // departments, and then those of header-only departments.
  ledgers.Clear();
  for (std::int32_t i = 0; i < accounts.Count(); ++i)
    if (account->LoadAt(i)) SearchFieldText(ledgers, kSearchAdd, LedgerFields::Concat, RecordFieldText(*account, AccountFields::Code) + "-@");
  Owned<CRecord> department(NewRecordForTable(kDepartmentTable));
  department->AttachSelection(NewSelection(kDepartmentTable));
  department->ownsSelection = 1;
  department->Selection()->Search(kSearchNew, DepartmentFields::Flags, kRelationHasBits, kHeadingOnlyFlag);
  for (std::int32_t i = 0; i < department->Selection()->Count(); ++i)
    if (department->LoadAt(i))
      SearchFieldText(ledgers, kSearchAdd, LedgerFields::Department, RecordFieldText(*department, DepartmentFields::Code));
  if (accounts.Count() > 0) {
    mHeaderOnlyAccounts.reset(NewSelection(kAccountTable));
    mHeaderOnlyAccounts->UseSelection(&accounts, false);
  }
  // With nothing to exclude the stored selections stay null, which is why the listing methods test
  // the pointers before subtracting.
  if (ledgers.Count() == 0) return;
  bool allZero = true;
  for (std::int32_t i = 0; i < ledgers.Count(); ++i)
    if (ledger->LoadAt(i) && !static_cast<CLedger&>(*ledger).IsZero()) allZero = false;
  // The exclusion set is stored before the balances are judged, since header-only ledgers are left
  // out of listings even when they hold nothing.
  mHeaderOnlyLedgers.reset(NewSelection(kLedgerTable));
  mHeaderOnlyLedgers->UseSelection(&ledgers, false);
  if (allZero) return;
  RunAlertDialog("Problem with Header-only accounts",
                 "One or more header-only accounts or departments have non-zero balances.", 2, nullptr,
                 kDefaultButtons, nullptr, nullptr, 0);
  stopRequested = true;
}

// ---- The part ----

bool CRGTerp::DoAccountPart(CRGPart& part) {
  // The order matters: the set is built, header-only accounts are checked, and then scope and
  // loops narrow it. A stop request raised by the check ends the part before anything is printed.
  if (!MakeAccountRecords()) {
    errorCode = kTerpUnsupportedPart;
    errorText = "The account part needs an open document";
    return false;
  }
  bool ledgersMode = false;
  if (!SelectAccountPartSet(part, ledgersMode)) return false;
  CheckHeaderOnlyAccounts();
  if (stopRequested) return false;
  NarrowAccountPartSet(ledgersMode);
  CSelection& set = ledgersMode ? *mLedger->Selection() : *mAccount->Selection();
  // An empty set succeeds without printing even its totals line. Without kOptOmitZero, the same
  // part with totals at the bottom prints 0.00.
  if ((options & kOptOmitZero) && set.Count() == 0) return true;
  const SubSummarySpec* spec = SubSummaryInForce(part);
  // An invisible part takes the plain listing even when a sub-summary is in force.
  if (spec && !(part.partFlags & kPartInvisible)) return ListSubSummary(*spec, ledgersMode);
  return ListAccountPart(part, ledgersMode);
}

// The heading styles are written into mColumnRuler itself, so it is set up a second time after the
// headings to keep underlines off the account lines. Clearing mSys starts the part's totals from
// zero.
void CRGTerp::StartAccountColumns(const CRGPart& part) {
  SetupColumnRuler();
  mReport->SetRuler(&mColumnRuler);
  if (part.partFlags & (kPartHeadingsAtTop | kPartHeadingsAfterBreak)) {
    mColumnRuler.rulerFlags = kHeadingStyle;
    for (CRepTab& tab : mColumnRuler.tabs) tab.flags = std::int16_t(kHeadingStyle | (tab.flags & kTabWrap));
    PrintColumnHeadings((part.partFlags & kPartHeadingsAtTop) != 0, (part.partFlags & kPartHeadingsAfterBreak) != 0);
    SetupColumnRuler();
  }
  mReport->SetRuler(&mColumnRuler);
  mSys->Clear();
}

void CRGTerp::PrintPartTotals(std::int16_t word) {
  // The styles go on a local copy, leaving mColumnRuler as it was, and the report is set back to
  // mColumnRuler before the copy goes out of scope. Only tabs with a number format take the style;
  // the others keep just their wrap flag. A word of 0 prints the totals in the ordinary column
  // style.
  CRepRuler ruler = mColumnRuler;
  if (word != 0) {
    ruler.rulerFlags = word;
    for (CRepTab& tab : ruler.tabs)
      tab.flags = tab.numberFormat != -1 ? std::int16_t(word | (tab.flags & kTabWrap)) : std::int16_t(tab.flags & kTabWrap);
  }
  mReport->SetRuler(&ruler);
  PrintTotalsLine(*mSys, "", "");
  mReport->SetRuler(&mColumnRuler);
}

bool CRGTerp::ListAccountPart(CRGPart& part, bool ledgersMode) {
  StartAccountColumns(part);
  CSelection& accounts = *mAccount->Selection();
  CSelection& ledgers = *mLedger->Selection();
  bool ok = true;
  if (ledgersMode) {
    if (mHeaderOnlyLedgers) ledgers.Subtract(mHeaderOnlyLedgers.get());
    ledgers.SortByField(1, int(LedgerFields::Concat), kDirectionAscending);
    // Each pass replaces the ledger selection with a single ledger, so the sorted order must be
    // captured as slots before the loop begins.
    for (const std::int32_t slot : SlotsOf(*mLedger)) {
      ledgers.Search(kSearchNew, LedgerFields::Slot, kRelationEqual, std::intptr_t(slot));
      if (!mLedger->LoadAt(0)) continue;
      Str255 code = {0};
      StringToPStr(RecordFieldText(*mLedger, LedgerFields::AccountCode), code);
      accounts.Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(code));
      // A ledger whose account can't be found gets a blank account, so its line doesn't show
      // fields left over from the previous one.
      if (!mAccount->LoadAt(0)) mAccount->Clear();
      if (!PrintLedgerLine(true) || !LineAbortCheck()) {
        ok = false;
        break;
      }
    }
    accounts.Clear();
  } else {
    // Description wins if both sort options are set. Sorting by accountant's code, then account
    // code, puts accounts that share a code next to each other: 1000, 1100 and 1200 under code
    // 100, with -150, 900 and 300, come out as one line of 1,050.
    if (mHeaderOnlyAccounts) accounts.Subtract(mHeaderOnlyAccounts.get());
    if (options & kOptSortByDescription)
      accounts.SortByField(1, int(AccountFields::Description), kDirectionAscending);
    else if (options & kOptSortByAccountant)
      accounts.SortByField(2, int(AccountFields::AccountantCode), kDirectionAscending, int(AccountFields::Code),
                           kDirectionAscending);
    else
      accounts.SortByField(1, int(AccountFields::Code), kDirectionAscending);
    // The position is a member, so methods called from the loop can see or move it; the loop reads
    // it and the count afresh on each pass.
    for (mAccountIndex = 0; mAccountIndex < accounts.Count(); ++mAccountIndex) {
      if (!mAccount->LoadAt(mAccountIndex)) continue;
      if (!PrintLedgerLine(false) || !LineAbortCheck()) {
        ok = false;
        break;
      }
    }
  }
  // The rulers are released on the failure path too. Totals follow only after a complete listing,
  // and PrintPartTotals sets its own ruler.
  mReport->ReleaseRulers();
  if (!ok) return false;
  // A summary-only part prints its total in the plain style; if totals at the bottom are asked for
  // as well, the styled form is used.
  if (part.partFlags & (kPartTotalsAtBottom | kPartSummaryOnly))
    PrintPartTotals((part.partFlags & kPartTotalsAtBottom) ? std::int16_t(0x88) : std::int16_t(0));
  return true;
}

// Sub-summaries group ledgers, so a set of accounts is first turned into the ledgers of those
// accounts. Header-only accounts must be subtracted before that step, or their ledgers would be
// added too.
bool CRGTerp::ListSubSummary(const SubSummarySpec& spec, bool ledgersMode) {
  CSelection& ledgers = *mLedger->Selection();
  if (!ledgersMode) {
    CSelection& accounts = *mAccount->Selection();
    if (mHeaderOnlyAccounts) accounts.Subtract(mHeaderOnlyAccounts.get());
    ledgers.Clear();
    for (std::int32_t i = 0; i < accounts.Count(); ++i)
      if (mAccount->LoadAt(i)) SearchFieldText(ledgers, kSearchAdd, LedgerFields::Concat, RecordFieldText(*mAccount, AccountFields::Code) + "-@");
  }
  RestrictLedgersToPartDepartments(ledgers);
  if (mHeaderOnlyLedgers) ledgers.Subtract(mHeaderOnlyLedgers.get());
  // Find Ledgers parts had their scope applied in NarrowAccountPartSet. For account parts the
  // category scope has already cut down the accounts, which leaves department and classification
  // to apply here.
  if (!ledgersMode) {
    const std::string scope = ScopeCode();
    if (breakdown == 1 && !scope.empty()) SearchFieldText(ledgers, kSearchNarrow, LedgerFields::Department, scope);
    if (breakdown == 4 && !scope.empty()) SearchFieldText(ledgers, kSearchNarrow, LedgerFields::Classification, scope);
  }
  return RunSubSummary(spec);
}

void CRGTerp::RestrictLedgersToPartDepartments(CSelection& ledgers) {
  // An empty first department means no restriction, whatever the last one holds. With both set,
  // the range includes its ends; with the first alone, the ledgers are matched against that one
  // text.
  if (mAccountDeptFrom.empty()) return;
  if (!mAccountDeptTo.empty()) {
    Str255 from = {0}, to = {0};
    StringToPStr(mAccountDeptFrom, from);
    StringToPStr(mAccountDeptTo, to);
    ledgers.Search(kSearchNarrow, LedgerFields::Department, kRelationBetween, std::intptr_t(from), std::intptr_t(to));
  } else {
    SearchFieldText(ledgers, kSearchNarrow, LedgerFields::Department, mAccountDeptFrom);
  }
}

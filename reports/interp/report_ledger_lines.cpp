// Ledger lines of account parts: the line of one account (its ledgers summed) or a line
// per ledger, with each column's text and value, the part's cells, record links and the
// line's place in the part's totals; and the floating-accounts test that moves an account
// with a balance on the other side (an overdrawn bank) into the part of the opposite type.
#include <cmath>
#include <strings.h>

#include "accounting/account_types.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_interpreter.h"
#include "reports/interp/report_record_search.h"
#include "reports/report_device.h"

namespace {

// Builds the output of one account for a report part. PrintLedgerLine gathers the account's
// ledgers in mLedger's selection, adds their values into mLine and mAdj, turns the columns into
// text, sends the line and then feeds the totals. BelongsToFloatingPart can drop the line or zero
// some of its columns, so it runs before the zero test and before any column is formatted. The
// member columnNumber is the column being worked on, and ValueText relies on it. mLine keeps the
// computed values, while mAdj receives them with the sign that is shown.
constexpr std::int32_t kColumnCode = 0, kColumnDescription = 1, kColumnBlank = 2, kColumnAccountant = 39;
constexpr std::int32_t kColumnTwoOperands = 17, kColumnExpression = 18;
constexpr std::uint8_t kNumberCurrency = 0x1, kNumberPercent = 0x2, kNumberZeroIsBlank = 0x4;

bool IsTextColumn(std::int32_t type) {
  return type == kColumnCode || type == kColumnDescription || type == kColumnBlank || type == kColumnAccountant;
}



bool SameAccountantCode(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

// Adds to what the selection already holds, so a caller clears it first and may then call once per
// account to merge several. With breakdown 1 and a scope, one exact code is sought: account 1000
// and scope NTH give "1000-NTH". Otherwise the search text is "1000-@".
void CRGTerp::SelectLedgersOfAccount(CSelection& ledgers, const std::string& accountCode) {
  const std::string scope = ScopeCode();
  if (breakdown == 1 && !scope.empty()) {
    Str255 code = {0};
    StringToPStr(accountCode + "-" + scope, code);
    ledgers.Search(kSearchAdd, LedgerFields::Concat, kRelationEqual, std::intptr_t(code));
  } else {
    SearchFieldText(ledgers, kSearchAdd, LedgerFields::Concat, accountCode + "-@");
  }
}

bool CRGTerp::PrintLedgerLine(bool fromLedgerSearch) {
  CRecord& account = *mAccount;
  CSelection& accounts = *account.Selection();
  CSelection& ledgers = *mLedger->Selection();
  auto& ledger = static_cast<CLedger&>(*mLedger);
  const CRGPart& part = *mCurrentPart;
  const bool sortByAccountant = (options & kOptSortByAccountant) != 0;
  const std::string accountantCode = RecordFieldText(account, AccountFields::AccountantCode);

  if (!fromLedgerSearch) {
    ledgers.Clear();
    SelectLedgersOfAccount(ledgers, RecordFieldText(account, AccountFields::Code));
    // Accounts that follow with the same accountant's code print as this one line.
    if (sortByAccountant) {
      // Merging works on neighbours in the selection. With codes "A1", "a1" and "B2" at indexes 3,
      // 4 and 5, a start at 3 takes in 4, because case is ignored, and stops at 5. mAccountIndex
      // ends at 4, the last account merged.
      while (mAccountIndex + 1 < accounts.Count() && account.LoadAt(mAccountIndex + 1) &&
             SameAccountantCode(RecordFieldText(account, AccountFields::AccountantCode), accountantCode)) {
        ++mAccountIndex;
        SelectLedgersOfAccount(ledgers, RecordFieldText(account, AccountFields::Code));
      }
      // The failed comparison above may have left the record on the account after the run, so the
      // last merged account is loaded again; its code and description are the ones printed.
      account.LoadAt(mAccountIndex);
    }
    if (mHeaderOnlyLedgers) ledgers.Subtract(mHeaderOnlyLedgers.get());
  }
  NarrowLedgersByLoops(ledgers);
  RestrictLedgersToPartDepartments(ledgers);
  const std::string scope = ScopeCode();
  if (breakdown == 4 && !scope.empty()) SearchFieldText(ledgers, kSearchNarrow, LedgerFields::Classification, scope);

  mLine->Clear();
  mAdj->Clear();
  ledgers.SortByField(1, int(LedgerFields::Concat), kDirectionAscending);
  bool departmentalised = false;
  // Stops at the first ledger that has a department. This moves mLedger, which does no harm
  // because the main loop loads its own ledger at each step.
  for (std::int32_t i = 0; i < ledgers.Count() && !departmentalised; ++i)
    departmentalised = mLedger->LoadAt(i) && !RecordFieldText(*mLedger, LedgerFields::Department).empty();
  // A ledger search gives a line per ledger whatever the options say. For an account it also takes
  // a department and the option, and sorting by accountant's code rules it out, since that line
  // may cover several accounts.
  const bool perLedger = fromLedgerSearch || (departmentalised && (options & kOptShowDepartments) && !sortByAccountant);
  const bool visible = !(part.partFlags & (kPartInvisible | kPartSummaryOnly));
  const std::int32_t kind = mReport->outputKind;
  const bool links = visible && (kind == kReportPreview || kind == kReportPDF || kind == kReportXMLSpool);
  const std::uint16_t accountType = RawField16(account, AccountFields::Type);

  const std::int32_t count = ledgers.Count();
  for (std::int32_t i = 0; i < count && !stopRequested; ++i) {
    if (!mLedger->LoadAt(i)) continue;
    if (perLedger) {
      mLine->Clear();
      mAdj->Clear();
    }
    ComputeLineValues(ledger, false, false);
    // In a summed line, the ledgers before the last just add their values and move on. With three
    // ledgers, steps 0 and 1 end here and step 2 prints the sum. An empty selection prints
    // nothing.
    if (!perLedger && i + 1 < count) continue;
    // The floating test has to come first because it can set columns to 0, and the zero test must
    // see the result. A line skipped by either test also stays out of the totals, which are added
    // further down.
    if (FloatingRuleApplies() && !BelongsToFloatingPart()) continue;
    if ((options & kOptOmitZero) && LineIsZero()) continue;

    const std::string code = RecordFieldText(account, AccountFields::Code);
    Str255 concatText = {0};
    const std::string concat = PStrToString(ledger.GetConcatTrimmed(concatText));
    const bool ledgerLink = perLedger || breakdown == 1;
    mLineBuffer.clear();
    for (columnNumber = 1; columnNumber <= std::int16_t(mDocument.columns.size()); ++columnNumber) {
      const CRGColumn& column = mDocument.columns[std::size_t(columnNumber - 1)];
      const std::int32_t type = column.columnType;
      std::string text;
      std::int16_t linkTable = -1;
      switch (type) {
        case kColumnCode:
          text = sortByAccountant ? (accountantCode.empty() ? "<no code>" : accountantCode) : perLedger ? concat : code;
          linkTable = ledgerLink ? kLedgerTable : kAccountTable;
          break;
        case kColumnDescription: {
          if (perLedger) {
            Str255 pcode = {0}, name = {0};
            StringToPStr(concat, pcode);
            text = PStrToString(LookupAccountDeptName(pcode, name, false));
          } else {
            text = RecordFieldText(account, AccountFields::Description);
          }
          linkTable = ledgerLink ? kLedgerTable : kAccountTable;
          break;
        }
        case kColumnBlank:
          break;
        case kColumnAccountant:
          text = accountantCode;
          linkTable = kAccountTable;
          break;
        case kColumnTwoOperands:
        case kColumnExpression: {
          std::string calculated;
          mLine->AddToColumn(columnNumber, CalculateColumn(columnNumber, calculated));
          const double x = mLine->ValueAt(columnNumber);
          mAdj->StashColumn(columnNumber, x);
          // Format -1 shows the calculation's own text, dressed with the currency symbol and
          // percent sign here; other formats go through ValueText and the numeric value.
          if (column.format == -1) {
            text = (column.numberFlags & kNumberCurrency) ? PStrToString(StartNumFormatter().mCurrencySymbol) : "";
            text += calculated;
            if (column.numberFlags & kNumberPercent) text += "%";
          } else {
            text = ValueText(column, x);
          }
          break;
        }
        default: {
          if (IsTextColumn(type)) break;
          const double x = SignedValue(column, accountType, mLine->ValueAt(columnNumber));
          mAdj->AddToColumn(columnNumber, x);
          // With format -1 the cell starts out blank, yet its value has already gone into mAdj and
          // so still counts in the totals.
          if (column.format != -1) text = ValueText(column, x);
          break;
        }
      }
      if (links && linkTable >= 0) {
        CSelection& source = linkTable == kLedgerTable ? ledgers : accounts;
        mReport->SetCellLinkSet(linkTable, {std::int32_t(source.CurrentSlot())}, columnNumber - 1);
      }
      // When a cell evaluates to something, the number read back from its text replaces the
      // column's value in both sets, so the totals agree with what is shown.
      if (EvaluateCell(text, nullptr, -1, nullptr)) {
        const double x = ReadNumber(text);
        mLine->StashColumn(columnNumber, x);
        mAdj->StashColumn(columnNumber, x);
      }
      // Too narrow to show anything, but the empty field is still appended to keep the later
      // columns in place.
      if (column.width <= 4) text.clear();
      AppendField(text);
    }
    EndLine();
    if (visible) SendLine(&part);
    if (visible && (options & kOptPrintMovements)) {
      // A line that sums several departments lists movements by account code; otherwise they are
      // listed for the one ledger code in concat.
      const bool wholeAccount = !perLedger && departmentalised && breakdown != 1 && breakdown != 4;
      if (!PrintMovements(wholeAccount ? code : concat, wholeAccount)) break;
    }
    // Reached for invisible and summary-only parts too: their lines are not sent, but they still
    // count in the totals.
    mSys->Add(*mAdj);
    AccumulateLine();
    if (!LineAbortCheck()) break;
  }
  return !stopRequested;
}

// A value's text in its column: empty (and the tab's blank bit) for Zero is Blank.
std::string CRGTerp::ValueText(const CRGColumn& column, double x) {
  if (x == 0) x = 0;  // -0 shows as 0
  if ((column.numberFlags & kNumberZeroIsBlank) && std::fabs(x) <= kMoneyTolerance) {
    const std::size_t index = std::size_t(columnNumber - 1);
    if (index < mColumnRuler.tabs.size())
      mColumnRuler.tabs[index].flags = std::int16_t(mColumnRuler.tabs[index].flags | kTabPlainWhenEmpty);
    return {};
  }
  return FormatNumber(ColumnFormat(column), x);
}

// Decides from the signs in mLine whether the line goes in this part. Text, two-operand and
// expression columns are left out, as are amounts within kMoneyTolerance.
bool CRGTerp::BelongsToFloatingPart() {
  const std::uint16_t type = RawField16(*mLedger, LedgerFields::Type);
  const int natural = NaturalSign(mPartAccountType);
  bool matching = false, opposing = false, allZero = true;
  const auto considered = [&](std::int32_t c) {
    const std::int32_t t = ColumnTypeAt(c);
    return !(IsTextColumn(t) || t == kColumnTwoOperands || t == kColumnExpression) &&
           std::fabs(mLine->ValueAt(c)) > kMoneyTolerance;
  };
  const auto sign = [&](std::int32_t c) { return mLine->ValueAt(c) > 0 ? 1 : -1; };
  const std::int32_t columns = std::int32_t(mDocument.columns.size());
  for (std::int32_t c = 1; c <= columns; ++c) {
    if (!considered(c)) continue;
    allZero = false;
    (sign(c) == natural ? matching : opposing) = true;
  }
  // Mixed signs split the line between two parts. With natural sign 1 and columns 50 and -20, this
  // part keeps 50 and zeroes the other; a part with natural sign -1 keeps -20 and zeroes the 50.
  if (matching && opposing) {
    for (std::int32_t c = 1; c <= columns; ++c) {
      if (!considered(c) || sign(c) == natural) continue;
      mLine->StashColumn(c, 0);
      mAdj->StashColumn(c, 0);
    }
  }
  // A ledger from the opposite type needs a matching column to get in. One whose own type fits the
  // part is also kept when its columns are zero, so a zero account shows up in its home part and
  // not in both.
  if (NaturalSign(type) != natural) return matching;
  return allZero || matching;
}

/*
 * Prints each chosen ledger's balances period by period, followed by the posted lines behind them
 * and their totals. PrintAccountMovements lays out the rulers, opens the report, selects and sorts
 * the ledgers, and then loops over ledgers and periods. CPostedLines finds the posted lines once
 * and hands out a narrowed copy for each ledger and period, which PrintTransactionList prints and
 * the loop then adds up with SignedLineTax. The report holds pointers to rulers that live in that
 * function, so it must let go of them before they are destroyed. A cancel ends both loops and
 * reaches CloseReport as false.
 */
#include "reports/run/account_movements_report.h"

#include <cmath>
#include <memory>

#include "accounting/account_types.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting.h"
#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "reports/interp/report_record_search.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"

namespace {

constexpr std::int16_t kTransactionRuler = 167;
constexpr std::int16_t kPeriodRuler = 151;

// The high byte is the first character and zero bytes are left out: 0x4449 gives "DI", and 0 gives
// an empty string.
std::string TypeText(std::uint16_t code) {
  std::string text;
  if (code >> 8) text += char(code >> 8);
  if (code & 0xFF) text += char(code & 0xFF);
  return text;
}

// The posted transactions' lines, and per line its transaction's type (two characters).
class CPostedLines {
 public:
  CPostedLines() : mLine(NewRecordOnSelection(kDetailTable)), mTransaction(NewRecordOnSelection(kTransactionTable)) {
    // The transaction selection has two uses. Here it holds all posted transactions for the join;
    // later TypeOf replaces it with single lookups. The join therefore has to be done first.
    CSelection& posted = *mTransaction->Selection();
    SearchFieldText(posted, kSearchNew, TransactionFields::Status, "P@");
    mLine->Selection()->Join(&posted, true, -1, -1);
  }
  // A copy of the posted lines of the ledger code in period p.
  Owned<CSelection> LinesOf(const std::string& ledgerCode, std::int16_t p) {
    Owned<CSelection> lines(NewSelection(kDetailTable));
    // Works on a copy because the searches below narrow the selection they run on, and mLine must
    // keep all the posted lines for the next ledger and period.
    lines->UseSelection(mLine->Selection(), false);
    // Detail lines store an account without department with a trailing dash. "4000" is therefore
    // searched as "4000-", while "4000-ADM" already has its dash and stays.
    const std::string account = ledgerCode.find('-') == std::string::npos ? ledgerCode + "-" : ledgerCode;
    SearchFieldText(*lines, kSearchNarrow, DetailFields::Account, account);
    lines->Search(kSearchNarrow, DetailFields::Period, kRelationEqual, std::intptr_t(p));
    return lines;
  }
  // Gives an empty string when the transaction is not found, which SignedLineTax treats like any
  // type other than "CI" and "CP". It changes only the transaction selection, so copies from
  // LinesOf are not disturbed.
  std::string TypeOf(CRecord& line) {
    const std::uint32_t parent = RawField32(line, DetailFields::ParentSeq);
    if (mTransaction->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                          std::intptr_t(parent)) != noErr ||
        !mTransaction->LoadAt(0))
      return "";
    return TypeText(static_cast<CTransaction&>(*mTransaction).TypeCode());
  }

 private:
  OwnedRecord mLine;
  OwnedRecord mTransaction;
};

struct LedgerHeading {
  std::string code, description;
};

// The current ledger's heading: " code : description" (with the department's name), after
// a blank line or at the top of a new page when fewer than three lines are left; its
// "(continued)" form becomes the page heading (or sub-heading) of the pages that follow.
void PrintLedgerHeading(CReport& report, const LedgerHeading& heading) {
  if (report.LinesLeft() < 3) {
    report.ForcePageBreak();
  } else {
    report.NewLine();
  }
  report.Printf(" %s : %s\n", heading.code.c_str(), heading.description.c_str());
  report.NewLine();
  // The flag goes on a copy, since the current ruler is the caller's and goes on serving ordinary
  // headings. Ownership of the copy passes to the report.
  auto continued = std::make_unique<CRepRuler>(*report.CurrentRuler());
  continued->rulerFlags = std::int16_t(continued->rulerFlags | kRulerPageHeading);
  report.SetPageHeading(std::move(continued), " " + heading.code + " : " + heading.description + " (continued)\n");
}

// The code is not only for display: LinesOf searches the detail lines with it. An account that is
// not found leaves the description empty, and a department found adds its name, as in "Sales
// (North)".
LedgerHeading HeadingOf(CLedger& ledger) {
  LedgerHeading heading;
  Str255 concat = {0}, account = {0}, department = {0};
  heading.code = PStrToString(ledger.GetConcatTrimmed(concat));
  ledger.GetAccountCode(account);
  OwnedRecord accounts = FindRecordByText(kAccountTable, AccountFields::Code, PStrToString(account));
  if (accounts) heading.description = accounts->GetFieldString(AccountFields::Description);
  ledger.GetDepartment(department);
  if (department[0] != 0) {
    OwnedRecord departments = FindRecordByText(kDepartmentTable, DepartmentFields::Code, PStrToString(department));
    if (departments) heading.description += " (" + departments->GetFieldString(DepartmentFields::Description) + ")";
  }
  return heading;
}

}  // namespace

double SignedLineTax(double debit, double credit, double tax, const std::string& transactionType,
                     const std::string& accountType) {
  // Credit 100 with tax 15 on an "IN" account: net is -100, so s becomes -15 and the account type
  // turns it to +15.
  const double net = debit - credit;
  double s = 0;
  // Compared with a tolerance because amounts are doubles and a balanced line may not give exactly
  // zero. With a real net the tax's own sign is ignored: debit 115 with tax -15 counts as +15.
  if (std::fabs(net) >= kMoneyTolerance) {
    s = net < 0 ? -std::fabs(tax) : std::fabs(tax);
  } else {
    s = transactionType == "CI" || transactionType == "CP" ? tax : -tax;
  }
  for (const char* type : {"CL", "IN", "SA", "SF", "TL"}) {
    if (accountType == type) return -s;
  }
  return s;
}

void PrintAccountMovements(CReport& report, const AccountMovementsRequest& request, CSelection* given) {
  const CPeriods* periods = CPeriods::Installed();
  CRepRuler headingRuler;
  headingRuler.AddTab(CRepTab{});
  headingRuler.tabs[0].width = -1;
  headingRuler.tabs[0].flags = kTabUnderline | kTabOverline;
  report.LayoutColumns(headingRuler);
  std::unique_ptr<CRepRuler> transactions = NewDefaultRuler(kTransactionRuler, nullptr);
  std::unique_ptr<CRepRuler> periodRuler = NewDefaultRuler(kPeriodRuler, nullptr);
  if (!periods || !transactions || !periodRuler) return;
  transactions->tabs[0].alignment = 'L';
  report.LayoutColumns(*transactions);
  report.LayoutColumns(*periodRuler);
  report.CheckPageFit(periodRuler->TotalWidth());
  // Makes the report drop its ruler pointers on every return from here on, including a failed
  // OpenReport. It is declared after the three rulers, so it is destroyed before them, while the
  // pointers are still good.
  struct ForgetRulers {
    CReport& report;
    std::vector<const CRepRuler*> rulers;
    ~ForgetRulers() {
      for (const CRepRuler* ruler : rulers) report.ForgetRuler(ruler);
    }
  } forget{report, {&headingRuler, transactions.get(), periodRuler.get()}};

  report.printTitle = request.params.flags & 0x10;
  report.printDate = request.params.flags & 0x20;
  report.printPageNumbers = request.params.flags & 0x40;
  if (!report.OpenReport(request.params.destination, 1)) return;
  report.SetRuler(report.NewRuler());
  report.Printf("%s\n", TaxDocumentSettings().CompanyName().c_str());

  // Built once for the whole report, so the search for posted transactions and the join are not
  // repeated for each ledger.
  CPostedLines posted;
  Owned<CRecord> ledger(NewRecordForTable(kLedgerTable));
  ledger->AttachSelection(NewSelection(kLedgerTable));
  ledger->ownsSelection = 1;
  CSelection& ledgers = *ledger->Selection();
  // A given selection takes precedence over the codes in the request. It is read into the record's
  // own selection, which is the one sorted below.
  if (given) {
    ledgers.UseSelection(given, false);
  } else if (!request.fromCode.empty()) {
    // "4000" becomes "4000-@", which matches the account with any department or none; a code that
    // already names a department is searched as it is.
    auto withDepartments = [](const std::string& code) {
      return code.find('-') == std::string::npos ? code + "-@" : code;
    };
    SearchFieldText(ledgers, kSearchNew, LedgerFields::Concat, withDepartments(request.fromCode));
    if (request.toCode != request.fromCode)
      SearchFieldText(ledgers, kSearchAdd, LedgerFields::Concat, withDepartments(request.toCode));
  } else {
    ledgers.SelectAll();
  }
  ledgers.SortByField(1, int(LedgerFields::Concat), kDirectionAscending);
  const std::string taxName = TaxDocumentSettings().TaxName();
  auto& theLedger = static_cast<CLedger&>(*ledger);
  bool cancelled = false;
  for (std::int32_t i = 0; i < ledgers.Count() && !cancelled; ++i) {
    if (!ledger->LoadAt(i)) continue;
    const LedgerHeading heading = HeadingOf(theLedger);
    const std::string accountType = TypeText(theLedger.GetType());
    bool headed = false;
    // Periods carry the year in front, 201 being the first of its year, so moving on takes the
    // number of periods in a year rather than adding one.
    for (std::int16_t p = request.params.fromPeriod; p <= request.params.toPeriod;
         p = NextPeriod(p, periods->PeriodsPerYear())) {
      if (report.errorCode == kReportCancelled) {
        cancelled = true;
        break;
      }
      Owned<CSelection> lines = posted.LinesOf(heading.code, p);
      // Printed inside the loop and only once, so a ledger gets no heading when the period range
      // is empty or the report was cancelled before its first period.
      if (!headed) {
        report.SetRuler(&headingRuler);
        PrintLedgerHeading(report, heading);
        headed = true;
      }
      report.SetRuler(periodRuler.get());
      Str255 name = {0};
      periods->GetPeriodAndYearName(p, name);
      const double closing = theLedger.RBalance(p);
      const double movement = theLedger.RActual(p);
      // The opening balance is worked out rather than read: a closing balance of -330 and a
      // movement of -230 give -100.
      report.Printf("%#s\tOpen: %$\tThis Period: %$\tClose: %$\n", name, closing - movement, movement, closing);
      // A period without lines shows just its balances, with no column headings or totals.
      if (lines->Count() == 0) continue;
      report.SetRuler(transactions.get());
      report.Printf("\t\t\t\t\t\t%s\t\tDebit\tCredit\t\n", taxName.c_str());
      if (report.PrintTransactionList(*lines, CReport::TransactionListColumn::kStatus, true, false)) {
        cancelled = true;
        break;
      }
      // The lines are walked a second time because PrintTransactionList returns no sums. The
      // record borrows the selection, which lines goes on owning.
      double debit = 0, credit = 0, tax = 0;
      Owned<CRecord> line(NewRecordForTable(kDetailTable));
      line->AttachSelection(lines.get());
      for (std::int32_t n = 0; n < lines->Count(); ++n) {
        if (!line->LoadAt(n)) continue;
        const double d = line->GetNumber(DetailFields::Debit), c = line->GetNumber(DetailFields::Credit);
        debit += d;
        credit += c;
        tax += SignedLineTax(d, c, line->GetNumber(DetailFields::Tax), posted.TypeOf(*line), accountType);
      }
      // The overline goes on a copy so that the ordinary lines of later periods do not get it.
      // Columns with number format -1 hold text and stay without one.
      CRepRuler totals = *transactions;
      for (CRepTab& tab : totals.tabs) {
        if (tab.numberFormat != -1) tab.flags = std::int16_t(tab.flags | kTabOverline);
      }
      report.SetRuler(&totals);
      report.Printf("\t\t\t\t\t\t%$\t\t%$\t%$\t\n", tax, debit, credit);
      // totals is destroyed at the end of this pass, so the report has to be back on a ruler that
      // outlives it.
      report.SetRuler(transactions.get());
      // Leaves before the loop steps beyond the last period wanted.
      if (p == request.params.toPeriod) break;
    }
    report.SetRuler(&headingRuler);
    report.ReleaseRulers();
  }
  // The report must not keep one of this function's rulers as current while it closes and after
  // the return.
  report.SetRuler(nullptr);
  report.CloseReport(!cancelled && report.errorCode == 0);
}

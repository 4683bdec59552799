/*
 * Prints a plain statement for each debtor of a selection through one report. PrintPlainStatements
 * checks the privilege, opens the report and hands each customer to a CStatementWriter. The writer
 * adds up the aged balances, decides whether to pass the name over, finds the posted transactions
 * of the current aging cycle and works the opening balance back from the closing one. Only then
 * does it print heading, address, lines and foot, in that order. One CReceivables serves the whole
 * run, so what it learns about an account is kept from one statement to the next.
 */
#include "reports/builtin_statement.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "accounting/tax_table.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "reports/report_ruler.h"

namespace {

// "Signing and Using Unsigned Forms and Reports".
// Rulers of the report device's default table.
constexpr std::int16_t kAddressRuler = 133, kSummaryRuler = 148, kLinesRuler = 149, kAdviceRuler = 156;
// Counted in bytes, not characters.
constexpr std::size_t kAddressLineBytes = 59;
// Transaction flags: a payment applied to invoices; lines a statement leaves out.
constexpr std::uint32_t kPaymentApplied = 0x10;

// A field as the user sees it written (two-character codes included).
std::string Text(CRecord& record, std::int16_t field) {
  // Cleared first, so that a field that writes nothing reads as empty.
  Str255 text = {0};
  record.GetFieldText(field, text);
  return PStrToString(text);
}

std::string Company(const char* name) {
  Str255 text;
  TransactionServices().CompanyText(name, text);
  return PStrToString(text);
}

std::string ShortDate(Date1904 date) {
  Str255 text;
  return PStrToString(FormatShortDate(date, text));
}

// "ACME." is a head office, "ACME.N" and "ACME" are not. The empty test comes first because back()
// on an empty string is undefined.
bool IsHeadOffice(const std::string& code) { return !code.empty() && code.back() == '.'; }

// Searches the field for the code, or for every code beginning with a head office's.
void SearchCode(CSelection& selection, std::int16_t table, std::int16_t field, const std::string& code) {
  // "ACME." is searched as the pattern "ACME.@", "ACME" as an exact value. The search starts a new
  // set, so whatever the selection held before is gone.
  const bool group = IsHeadOffice(code);
  const auto value = StoredTextValue(table, field, group ? code + "@" : code);
  // The text goes in as an address cast to an integer, so value has to stay alive until Search
  // returns.
  selection.Search(std::int16_t(kSearchNew | (group ? kSearchPatternFlag : 0)), field, kRelationEqual,
                   std::intptr_t(value.data()));
}

// The receivables amount of transactions: debits less credits of their lines on accounts
// whose system code is "AR" (the account is the line's code before a "-" within its first
// eight characters; other lines do not count).
class CReceivables {
 public:
  // Positive when the debtor owes more: an invoice that debits receivables by 100 gives 100, a
  // receipt that credits them by 30 gives -30. A line that can't be loaded adds nothing.
  double Amount(std::uint32_t sequence) {
    mLines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    double amount = 0;
    for (std::int32_t i = 0; i < mLines->Selection()->Count(); ++i) {
      if (!mLines->LoadAt(i)) continue;
      const std::string account = Text(*mLines, DetailFields::Account);
      // In "1100-ACME" the dash is at index 4 and "1100" is looked up; a dash at index 8 or later
      // skips the line without a lookup.
      const std::size_t dash = account.find('-');
      if (dash == std::string::npos || dash >= 8 || !IsReceivables(account.substr(0, dash))) continue;
      amount += mLines->GetNumber(DetailFields::Debit) - mLines->GetNumber(DetailFields::Credit);
    }
    return amount;
  }

 private:
  // Looks each code up once and remembers the answer, a code that isn't found included (as false).
  // A change to an account during the run is therefore not seen.
  bool IsReceivables(const std::string& code) {
    const auto known = mAccounts.find(code);
    if (known != mAccounts.end()) return known->second;
    SearchCode(*mAccount->Selection(), kAccountTable, AccountFields::Code, code);
    const bool receivables = mAccount->Selection()->Count() > 0 && mAccount->LoadAt(0) &&
                             Text(*mAccount, AccountFields::System) == "AR";
    return mAccounts[code] = receivables;
  }

  // The searches run on the selections of these two records, so the transaction selection that
  // Write is walking when it calls Amount keeps its place.
  OwnedRecord mLines = NewRecordOnSelection(kDetailTable);
  OwnedRecord mAccount = NewRecordOnSelection(kAccountTable);
  std::map<std::string, bool> mAccounts;
};

// The aged amounts of one name, or the sum over a head office and its branches. The balance is
// added up from its own field, not worked out from the four periods.
struct Aging {
  double d90 = 0, d60 = 0, d30 = 0, current = 0, balance = 0;
  void Add(CRecord& name) {
    d90 += name.GetNumber(NameFields::D90Plus);
    d60 += name.GetNumber(NameFields::D60Plus);
    d30 += name.GetNumber(NameFields::D30Plus);
    current += name.GetNumber(NameFields::DCurrent);
    balance += name.GetNumber(NameFields::DBalance);
  }
};

// A branch ("X.Y") whose head office ("X.") is a debtor of its own.
bool HeadOfficeIsDebtor(const std::string& code) {
  // The first dot decides: "ACME.N" has it at index 4 and looks for "ACME.". A code without a dot,
  // or with its first dot at the very end, has no head office above it.
  const std::size_t dot = code.find('.');
  if (dot == std::string::npos || dot + 1 == code.size()) return false;
  OwnedRecord head = NewRecordOnSelection(kNameTable);
  // An exact search, not SearchCode, which would take the final dot as a request for the branches
  // as well.
  const auto value = StoredTextValue(kNameTable, NameFields::Code, code.substr(0, dot + 1));
  head->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(value.data()));
  return head->Selection()->Count() > 0 && head->LoadAt(0) &&
         RawValue<std::int16_t>(*head, NameFields::CustomerType) == 2;
}

// Writes statements one after another into an open report. It keeps references to the report and
// the run, so both must outlive it, and the report is given pointers to its rulers, which stay its
// own.
class CStatementWriter {
 public:
  CStatementWriter(CReport& report, const PlainStatementRun& run) : mReport(report), mRun(run) {
    mAddress = NewDefaultRuler(kAddressRuler, nullptr);
    mSummary = NewDefaultRuler(kSummaryRuler, nullptr);
    mLines = NewDefaultRuler(kLinesRuler, nullptr);
    mAdvice = NewDefaultRuler(kAdviceRuler, nullptr);
    for (CRepRuler* ruler : {mAddress.get(), mSummary.get(), mLines.get(), mAdvice.get()}) mReport.LayoutColumns(*ruler);
    // The lines' column heading, shaded, repeats at the top of a statement's later pages.
    std::string heading;
    // A second ruler made from the same default as mLines, because the report takes this one over
    // while mLines stays with the writer. The call also fills in the heading text.
    std::unique_ptr<CRepRuler> headingRuler = NewDefaultRuler(kLinesRuler, &heading);
    mReport.LayoutColumns(*headingRuler);
    headingRuler->SetFieldStyle(0x40);
    mReport.SetPageHeading(std::move(headingRuler), heading);
  }
  ~CStatementWriter() {
    // The report may still have one of these as its current ruler. The body of a destructor runs
    // before the members are freed, so the report lets go of them first.
    for (CRepRuler* ruler : {mAddress.get(), mSummary.get(), mLines.get(), mAdvice.get()}) mReport.ForgetRuler(ruler);
  }
  CStatementWriter(const CStatementWriter&) = delete;
  CStatementWriter& operator=(const CStatementWriter&) = delete;

  // Writes the name's statement; false when the name is passed over.
  bool Write(CRecord& name) {
    // Each test that passes a name over comes before the first output and before mWritten is
    // counted, so a skipped name leaves no page behind.
    const std::string code = Text(name, NameFields::Code);
    Aging aging;
    if (IsHeadOffice(code)) {
      // A record of its own for the members, so name stays loaded for the address and the foot.
      // The head office's own figures come in through the search, hence no separate Add(name).
      OwnedRecord member = NewRecordOnSelection(kNameTable);
      SearchCode(*member->Selection(), kNameTable, NameFields::Code, code);
      for (std::int32_t i = 0; i < member->Selection()->Count(); ++i)
        if (member->LoadAt(i)) aging.Add(*member);
    } else {
      // The head office's statement already includes this branch, so a second one would bill the
      // same amounts twice. Names the user highlighted are printed all the same.
      if (!mRun.highlightedNames && HeadOfficeIsDebtor(code)) return false;
      aging.Add(name);
    }
    // Each period is tested, not the sum: 50 current against -50 at 30 days still gets a
    // statement.
    if (mRun.omitZero && IsZeroAmount(aging.d90) && IsZeroAmount(aging.d60) &&
        IsZeroAmount(aging.d30) && IsZeroAmount(aging.current))
      return false;
    // The small margin keeps a rounding remainder from counting as credit: -0.0005 is still
    // printed, -0.01 is not.
    if (mRun.omitCredit && aging.balance < -0.001) return false;
    // The cycle's posted transactions of the name (of the head office and its branches).
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    CSelection& found = *transaction->Selection();
    // This search has to come first, as it starts the set; the next two narrow it and the last
    // takes the "CI" types out. The cycle is passed as a number, the text values by address.
    SearchCode(found, kTransactionTable, TransactionFields::NameCode, code);
    const std::int16_t cycle = TransactionServices().AgingCycle();
    found.Search(kSearchNarrow, TransactionFields::Aging, kRelationEqual, cycle);
    const auto posted = StoredTextValue(kTransactionTable, TransactionFields::Status, "P@");
    found.Search(std::int16_t(kSearchNarrow | kSearchPatternFlag), TransactionFields::Status, kRelationEqual,
                 std::intptr_t(posted.data()));
    const auto purchases = StoredTextValue(kTransactionTable, TransactionFields::Type, "CI@");
    found.Search(std::int16_t(kSearchRemove | kSearchPatternFlag), TransactionFields::Type, kRelationEqual,
                 std::intptr_t(purchases.data()));
    const std::int16_t order[2] = {TransactionFields::TransDate, TransactionFields::SequenceNumber};
    const std::uint32_t directions[2] = {kDirectionAscending, kDirectionAscending};
    // Entries of the same date follow their sequence numbers. The sort has to precede the loop
    // below, since amounts is matched to the selection by position.
    found.VSortByField(2, order, directions);
    std::vector<double> amounts;
    // Starts at the closing balance and takes the cycle's amounts off again: with 150 closing, an
    // invoice of 100 and a receipt of -30, it goes 150, 50, 80.
    double opening = aging.balance;
    for (std::int32_t i = 0; i < found.Count(); ++i) {
      double amount = 0;
      if (transaction->LoadAt(i)) {
        amount = mReceivables.Amount(found.CurrentSequenceNumber());
        const auto flags = RawValue<std::uint32_t>(*transaction, TransactionFields::Flags);
        // A "CP" transaction without the applied flag leaves the opening balance alone; the
        // printing loop below drops it too.
        if (!(Text(*transaction, TransactionFields::Type).rfind("CP", 0) == 0 && !(flags & kPaymentApplied)))
          opening -= amount;
      }
      // Added even when the record didn't load, as 0, so that amounts[i] keeps belonging to
      // position i.
      amounts.push_back(amount);
    }

    // Each statement starts a new page.
    if (mWritten++ > 0 && !mReport.WritesText() && !mReport.WritesHTML()) mReport.NewPage();
    // The recipient's marks go ahead of the first printed line, and "eject:" follows the foot. A
    // name without an e-mail address still gets its namecode mark.
    if (mRun.perRecipient) {
      const std::string address = Text(name, NameFields::eMail);
      if (!address.empty()) mReport.AddSpoolMeta("mailto:" + address);
      mReport.AddSpoolMeta("namecode:" + code);
    }
    Heading();
    Address(name, code);
    if (!mRun.message.empty()) {
      mReport.SetRuler(mReport.NewRuler());
      mReport.NewLine();
      mReport.Printf("%s\n", mRun.message.c_str());
      mReport.NewLine();
    }
    mReport.SetRuler(mSummary.get());
    mReport.NewLine();
    // %$ is not a standard printf conversion but one of the report's own; it takes a double.
    mReport.Printf("\tOpening Balance\t%$\n", opening);
    mReport.NewLine();
    mReport.SetRuler(mLines.get());
    // Needs the lines ruler set just before. The heading is printed by hand here because a
    // statement's first lines start partway down the page.
    mReport.PrintPageHeading();
    double tax = 0;
    // The second pass loads the records again but takes the amounts from the first, so the detail
    // lines aren't searched twice.
    for (std::int32_t i = 0; i < found.Count(); ++i) {
      if (!transaction->LoadAt(i)) continue;
      const auto flags = RawValue<std::uint32_t>(*transaction, TransactionFields::Flags);
      if (flags & kTransNotOnStatement) continue;
      const std::string type = Text(*transaction, TransactionFields::Type);
      const bool taxed = std::fabs(transaction->GetNumber(TransactionFields::TaxAmount)) > 0;
      std::string shown;
      if (type.rfind("CP", 0) == 0) {
        // The mask covers 0x80, 0x40 and 0x10, and only 0x10 may be set: flags of 0x10 print,
        // while 0x00 and 0x50 are left out.
        if ((flags & 0xD0) != kPaymentApplied) continue;
        shown = std::string("Adjustment") + (taxed ? "†" : "");
      } else if (type.rfind("CR", 0) == 0) {
        // Either of the two bits is enough to leave the receipt out.
        if (flags & 0xC0) continue;
        shown = "Receipt";
      } else if (type.rfind("DI", 0) == 0) {
        // The sign of the receivables amount picks the word: -25 shows as "Credit", while 0 or a
        // remainder within the tolerance shows as "Invoice".
        shown = std::string(amounts[i] < -kMoneyTolerance ? "Credit" : "Invoice") + (taxed ? "†" : "");
        tax += transaction->GetNumber(TransactionFields::TaxAmount);
      } else if (type.rfind("JN", 0) == 0) {
        shown = "Adjustment";
      } else {
        // Stored data, not a fault of the program: the line is left out.
        LogMessage("[ERROR] statement of %s: transaction %s of type %s left out", code.c_str(),
                   Text(*transaction, TransactionFields::OurRef).c_str(), type.c_str());
        continue;
      }
      // The c_str() pointers into temporary strings hold until the Printf call is over, so none of
      // them may be kept. The description is read with GetFieldString and so doesn't pass through
      // the Str255 in Text, which ends at 255 bytes.
      mReport.Printf("%s\t%s\t%s\t%s\t%s\t%$\n", ShortDate(RawValue<std::uint32_t>(*transaction, TransactionFields::TransDate)).c_str(),
                     shown.c_str(), Text(*transaction, TransactionFields::OurRef).c_str(),
                     Text(*transaction, TransactionFields::TheirRef).c_str(),
                     transaction->GetFieldString(TransactionFields::Description).c_str(), amounts[i]);
    }
    Foot(name, code, aging, tax);
    if (mRun.perRecipient) mReport.AddSpoolMeta("eject:");
    return true;
  }

 private:
  // Styles are set on the first tab of the current ruler, so each setting has to follow its
  // SetRuler and come before the text it is for. The second new ruler drops the font sizes set for
  // the logo and the contact line.
  void Heading() {
    mReport.SetRuler(mReport.NewRuler());
    mReport.CurrentRuler()->tabs.front().alignment = 'C';
    mReport.PrintLogo(mRun.logo, Company("Company_Name"));
    mReport.CurrentRuler()->tabs.front().fontSize = 12;
    mReport.NewLine();
    mReport.CurrentRuler()->tabs.front().fontSize = 9;
    if (!mRun.contactLine.empty()) mReport.Printf("%s\n", mRun.contactLine.c_str());
    mReport.SetRuler(mReport.NewRuler());
    mReport.CurrentRuler()->tabs.front().alignment = 'C';
    mReport.PrintRule(1, 0);
    mReport.Printf("Statement\n");
    mReport.PrintRule(1, 0);
    mReport.NewLine();
  }

  void Address(CRecord& name, const std::string& code) {
    Str255 address;
    // The cast is not checked: name must be a record of the name table, as the one
    // PrintPlainStatements loads is.
    static_cast<CName&>(name).GetMailingAddress(address);
    // Gives exactly six lines, so the fixed indexes 0 to 5 below need no check, and a short
    // address prints blank lines to the same depth.
    const std::vector<std::string> lines = StatementAddressLines(PStrToString(address));
    mReport.SetRuler(mAddress.get());
    mReport.Printf("To:\t%s\t%s\t%s\n", lines[0].c_str(), TaxNumberLabel().c_str(), Company("Company_GstNum").c_str());
    mReport.Printf("\t%s\tDebtor Code\t%s\n", lines[1].c_str(), code.c_str());
    mReport.Printf("\t%s\tDate\t%s\n", lines[2].c_str(), ShortDate(mRun.date).c_str());
    for (std::size_t i = 3; i < 6; ++i) mReport.Printf("\t%s\t\n", lines[i].c_str());
  }

  static std::string TaxNumberLabel() { return TaxDocumentSettings().TaxName() + " No."; }

  void Foot(CRecord& name, const std::string& code, const Aging& aging, double tax) {
    // The summary at the foot of a paged statement.
    if ((!mReport.WritesText() && !mReport.WritesHTML())) {
      // Blank lines push the foot down until just the room it needs is left: 19 lines with the
      // remittance advice, 11 without. When less than that is left already, the loop does nothing
      // and the foot follows the last line directly.
      const std::int32_t keep = mRun.includeAdvice ? 19 : 11;
      while (mReport.LinesLeft() > keep) mReport.NewLine();
    } else {
      mReport.NewLine();
    }
    mReport.SetRuler(mSummary.get());
    mReport.NewLine();
    mReport.Printf("\tCurrent\t%$\n", aging.current);
    mReport.NewLine();
    // The three older periods together; the current amount has its own line above.
    mReport.Printf("\tOverdue\t%$\n", aging.d30 + aging.d60 + aging.d90);
    mReport.NewLine();
    // For a head office the balance is the sum over its members, but the currency is that of the
    // head office's own record.
    mReport.Printf("\tClosing Balance\t%s %$\n", Text(name, NameFields::Currency).c_str(), aging.balance);
    mReport.NewLine();
    const std::string second = TaxDocumentSettings().SecondaryTaxName();
    char total[64];
    // Formatted beforehand with two decimals, so that it can stand as plain text inside the
    // sentence. A second tax name, when there is one, is joined to the first by a slash.
    std::snprintf(total, sizeof total, "%.2f", tax);
    mReport.Printf("\tItems marked † include total %s%s%s of %s\n", TaxDocumentSettings().TaxName().c_str(),
                   second.empty() ? "" : "/", second.c_str(), total);
    if (mRun.includeAdvice) {
      // The centred title gets a new ruler, so that mAdvice and the summary ruler keep their own
      // alignment.
      mReport.SetRuler(mReport.NewRuler());
      mReport.NewLine();
      mReport.PrintRule(0, 0);
      mReport.CurrentRuler()->tabs.front().alignment = 'C';
      mReport.Printf("REMITTANCE ADVICE\n");
      mReport.SetRuler(mAdvice.get());
      mReport.NewLine();
      mReport.Printf("\t%s\tDebtor Code\t%s\n", Company("Company_Name").c_str(), code.c_str());
      mReport.Printf("\t%s\tDate\t%s\n", Company("Company_Address1").c_str(), ShortDate(mRun.date).c_str());
      mReport.Printf("\t%s\t\t\n", Company("Company_Address2").c_str());
      // The same figure as the closing balance, so both parts of the page agree.
      mReport.Printf("\t%s\tBalance\t%$\n", Company("Company_Address3").c_str(), aging.balance);
    }
  }

  CReport& mReport;
  const PlainStatementRun& mRun;
  std::unique_ptr<CRepRuler> mAddress, mSummary, mLines, mAdvice;
  CReceivables mReceivables;
  // Statements begun so far; it tells the first from those that need a new page.
  std::int32_t mWritten = 0;
};

}  // namespace

// Splits at carriage returns and cuts longer pieces at 59 bytes, always giving six lines.
// "Ann\rMain St" gives those two and four empty ones; 200 bytes without a return give 59, 59, 59
// and 23 and two empty ones. Text left over after the sixth line is dropped.
std::vector<std::string> StatementAddressLines(const std::string& address) {
  std::vector<std::string> lines;
  std::string rest = address;
  while (lines.size() < 6) {
    const std::size_t cr = rest.find('\r');
    if (cr != std::string::npos && cr < kAddressLineBytes) {
      lines.push_back(rest.substr(0, cr));
      rest.erase(0, cr + 1);
    } else {
      lines.push_back(rest.substr(0, kAddressLineBytes));
      rest.erase(0, std::min(rest.size(), kAddressLineBytes));
    }
  }
  return lines;
}

// True means the run went through, not that something was printed: when every name is passed over
// it still answers true, with a count of 0. The count is set to 0 at the start and filled in only
// at the end, so a refused or cancelled run reports 0 even if statements had been written. The
// error text is touched only on failure.
bool PrintPlainStatements(CSelection& names, PlainStatementRun& run, std::string& error,
                          std::int32_t* count) {
  if (count) *count = 0;
  if (!RecordPrivilegeCheck(kSigningPrivilege, false)) {
    error = "user not authorised to run this form";
    return false;
  }
  CReport report;
  report.Setup("Statement", nullptr, nullptr);
  // The statement prints its own heading and date. These settings and the output file are in place
  // before OpenReport.
  report.printTitle = report.printDate = report.printPageNumbers = false;
  report.outputFile = run.outputFile;
  report.textResult = run.text;
  if (!report.OpenReport(run.destination, 0)) {
    error = "the statements could not be opened for output";
    return false;
  }
  // Begins the first page only if opening the report hasn't done so already.
  if (report.pageNumber == 0) report.BeginPage();
  std::int32_t printed = 0;
  {
    // The enclosing block ends the writer's life before either CloseReport, so its destructor
    // takes the rulers back while the report is still open.
    CStatementWriter writer(report, run);
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Selection()->UseSelection(&names, false);
    for (std::int32_t i = 0; i < name->Selection()->Count(); ++i) {
      if (!name->LoadAt(i)) continue;
      // 2 is the customer type HeadOfficeIsDebtor asks for as well.
      if (RawValue<std::int16_t>(*name, NameFields::CustomerType) != 2 || RawValue<std::int16_t>(*name, NameFields::Kind) == 0)
        continue;
      if (writer.Write(*name)) ++printed;
      // Looked at after each name, so a cancelled run stops before it loads the next one.
      if (report.errorCode == kReportCancelled) break;
    }
  }
  if (report.errorCode == kReportCancelled) {
    report.CloseReport(false);
    error = "the statements were cancelled";
    return false;
  }
  // With nothing printed the report is closed the same way as after a cancel.
  report.CloseReport(printed > 0);
  // Only a preview that printed something hands its spool path back; otherwise run.spoolPath keeps
  // what the caller put there.
  if (run.destination == kReportPreview && printed > 0) run.spoolPath = report.spoolPath;
  if (count) *count = printed;
  return true;
}

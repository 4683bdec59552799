/*
 * Reads names, posted transactions and payment allocations into memory once, then works out what
 * was owed at the as-at period by undoing later movements. WriteAgedBalances makes one
 * CAgedWriter, whose constructor loads the books and lays out the rulers before Write prints.
 * Write takes the names in code order; WriteName works out the open invoices of a name, places
 * them with AgedBucket and adds the sums to the name's currency, and Totals prints those sums
 * last. Headings, name lines and totals share one ruler, so a temporary style has to be undone
 * after use.
 */
#include "reports/aged_balances_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"

namespace {

constexpr std::int16_t kAmountRuler = 166;
constexpr std::int16_t kNameRuler = 162;
constexpr std::int16_t kUnderline = 0x4;
constexpr std::int16_t kTotalRules = 0x88;       // a rule above, numeric tabs only
constexpr std::int16_t kDoubleRuleAbove = 0x20;
constexpr std::uint32_t kLinkedPayment = 0x40;   // a payment that moved on to another invoice
constexpr std::uint32_t kAdjustedPayment = 0x80;  // a payment whose adjustment has a period of its own

struct SName {
  std::string code, name, currency;
  double balance = 0;  // AR: the four debtor buckets; AP: the creditor balance
};

struct STransaction {
  std::uint32_t sequence = 0;
  std::string type, nameCode, ourRef, theirRef, description, account;
  std::int16_t period = 0;
  Date1904 date = 0;
  double gross = 0, paid = 0, tax = 0;
  std::uint32_t flags = 0;
};

struct SAllocation {
  std::int32_t cashTrans = 0;  // the paying transaction, or negative for an adjustment
  Date1904 date = 0;
  double amount = 0;
};

// The six sums of a name or a currency: four buckets (index 0 "3 months+" .. 3 "Current"),
// tax and balance.
struct SSums {
  double buckets[4] = {0, 0, 0, 0};
  double tax = 0, balance = 0;
  void Add(const SSums& other) {
    for (int i = 0; i < 4; ++i) buckets[i] += other.buckets[i];
    tax += other.tax;
    balance += other.balance;
  }
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A field as the user sees it written (two-character codes included).
std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// Visits every record of the table.
template <class Visit>
void ForEachRecord(std::int16_t table, Visit visit) {
  Owned<CRecord> record(NewRecordForTable(table));
  record->AttachSelection(NewSelection(table));
  record->ownsSelection = 1;
  CSelection* all = record->Selection();
  all->SelectAll();
  // A record that fails to load is passed over, and the visitor is not told.
  for (std::int32_t i = 0; i < all->Count(); ++i)
    if (record->LoadAt(i)) visit(*record);
}

// The books the block reads, loaded once.
class CAgedBooks {
 public:
  explicit CAgedBooks(bool receivables) {
    ForEachRecord(kNameTable, [&](CRecord& r) {
      SName name;
      name.code = TextOf(r, NameFields::Code);
      name.name = r.GetFieldString(NameFields::Name);
      name.currency = TextOf(r, NameFields::Currency);
      name.balance = receivables ? r.GetNumber(NameFields::D90Plus) + r.GetNumber(NameFields::D60Plus) +
                                       r.GetNumber(NameFields::D30Plus) + r.GetNumber(NameFields::DCurrent)
                                 : r.GetNumber(NameFields::CCurrent);
      names.push_back(std::move(name));
    });
    std::sort(names.begin(), names.end(), [](const SName& a, const SName& b) { return Caseless(a.code) < Caseless(b.code); });
    ForEachRecord(kTransactionTable, [&](CRecord& r) {
      // Transactions with another status are dropped here, so they count neither as invoices nor
      // as payers.
      if (!StartsWith(FieldText(r, TransactionFields::Status), "P")) return;
      STransaction t;
      t.sequence = RawField32(r, TransactionFields::SequenceNumber);
      t.type = FieldText(r, TransactionFields::Type);
      // Stored in capitals because the sort, byName and the lookups by member code compare it
      // exactly.
      t.nameCode = Caseless(TextOf(r, TransactionFields::NameCode));
      t.ourRef = TextOf(r, TransactionFields::OurRef);
      t.theirRef = TextOf(r, TransactionFields::TheirRef);
      t.description = TextOf(r, TransactionFields::Description);
      t.account = TextOf(r, TransactionFields::Contra);
      t.period = std::int16_t(RawField16(r, TransactionFields::Period));
      t.date = RawField32(r, TransactionFields::TransDate);
      t.gross = r.GetNumber(TransactionFields::Gross);
      t.paid = r.GetNumber(TransactionFields::AmtPaid);
      t.tax = r.GetNumber(TransactionFields::TaxAmount);
      t.flags = RawField32(r, TransactionFields::Flags);
      bySequence[t.sequence] = transactions.size();
      transactions.push_back(std::move(t));
    });
    // Stable, so transactions of one name on one date keep the order in which they were read.
    std::stable_sort(transactions.begin(), transactions.end(), [](const STransaction& a, const STransaction& b) {
      return a.nameCode != b.nameCode ? a.nameCode < b.nameCode : a.date < b.date;
    });
    for (std::size_t i = 0; i < transactions.size(); ++i) {
      // Positions change in the sort, so the indexes have to be taken from the sorted vector.
      // Filled in this order, the lists in byName run by date.
      bySequence[transactions[i].sequence] = i;
      byName[transactions[i].nameCode].push_back(i);
    }
    ForEachRecord(kPaymentsTable, [&](CRecord& r) {
      SAllocation a;
      a.cashTrans = std::int32_t(RawField32(r, PaymentsFields::CashTrans));
      a.date = RawField32(r, PaymentsFields::Date);
      a.amount = r.GetNumber(PaymentsFields::Amount);
      allocations[RawField32(r, PaymentsFields::InvoiceID)].push_back(a);
    });
  }

  // Raises only the letters a to z; accented letters and other bytes stay as they are and match
  // only when written alike.
  static std::string Caseless(std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
  }

  // Null when no posted transaction has this sequence. The result points into transactions, which
  // must not grow or be sorted while it is held.
  const STransaction* BySequence(std::uint32_t sequence) const {
    const auto found = bySequence.find(sequence);
    return found == bySequence.end() ? nullptr : &transactions[found->second];
  }

  std::vector<SName> names;
  std::vector<STransaction> transactions;  // posted, by name code then date
  std::unordered_map<std::uint32_t, std::size_t> bySequence;
  std::map<std::string, std::vector<std::size_t>> byName;  // caseless name code
  std::unordered_map<std::uint32_t, std::vector<SAllocation>> allocations;  // by invoice
};

// Without installed periods the result is 0, which compares as earlier than an as-at period such
// as 212.
std::int16_t PeriodOfDate(Date1904 date) {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->DateToPeriod(date, false) : 0;
}

std::string PeriodDisplayName(std::int16_t period) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return std::to_string(period);
  Str255 name;
  return PStrToString(periods->GetPeriodAndYearName(period, name));
}

// Halves go upwards, also below zero: 1.125 gives 1.13 and -1.125 gives -1.12.
double RoundCents(double amount) { return std::floor(amount * 100 + 0.5) / 100; }

// Holds one run of the block. The report must outlive it, because the destructor still calls it.
class CAgedWriter {
 public:
  CAgedWriter(CReport& report, bool receivables, std::int16_t asAt, bool showInvoices)
      : mReport(report), mReceivables(receivables), mAsAt(asAt), mShowInvoices(showInvoices), mBooks(receivables) {
    mAmounts = NewDefaultRuler(kAmountRuler, nullptr);
    mNames = NewDefaultRuler(kNameRuler, nullptr);
    // The fit is checked on the rulers' own widths, before Layout stretches them; the wider ruler
    // decides.
    mReport.CheckPageFit(std::max(NeededWidth(*mAmounts), NeededWidth(*mNames)));
    Layout(*mAmounts);
    Layout(*mNames);
    mTaxName = TaxDocumentSettings().TaxName();
    const CPeriods* periods = CPeriods::Installed();
    mPeriodsPerYear = periods ? periods->PeriodsPerYear() : 12;
    CountControlAccounts();
  }
  ~CAgedWriter() {
    // The report was handed plain pointers to these rulers, and the rulers are freed right after
    // this body, so it has to drop them first.
    mReport.ForgetRuler(mAmounts.get());
    mReport.ForgetRuler(mNames.get());
  }
  CAgedWriter(const CAgedWriter&) = delete;
  CAgedWriter& operator=(const CAgedWriter&) = delete;

  // False means the report was cancelled; a run in which no name had anything to show still
  // returns true.
  bool Write() {
    if (mReport.pageNumber == 0) mReport.BeginPage();
    mReport.SetRuler(mReport.NewRuler());
    mReport.Printf("%s\n", TaxDocumentSettings().CompanyName().c_str());
    mReport.CurrentRuler()->tabs.front().alignment = 'C';
    mReport.Printf("Outstanding Balances for %s as at %s\n", mReceivables ? "Accounts Receivable" : "Accounts Payable",
                   PeriodDisplayName(mAsAt).c_str());
    mReport.NewLine();
    // Without invoice lines one heading serves the whole list; with them WriteName prints a
    // heading for each name it shows.
    if (!mShowInvoices) Heading(nullptr, "Balance");
    for (std::size_t i = 0; i < mBooks.names.size(); ++i) {
      const SName& name = mBooks.names[i];
      // The head's own line already includes this name, so printing it here would count it twice
      // in the totals.
      if (ReportedByHead(name.code)) continue;
      if (!WriteName(name)) return false;
      if (mReport.errorCode == kReportCancelled) return false;
    }
    Totals();
    return mReport.errorCode != kReportCancelled;
  }

 private:
  // Lays the ruler over the page; its stretching tab keeps at least its own width (the page
  // is already open, so a narrow one cannot be scaled for it).
  void Layout(CRepRuler& ruler) {
    std::vector<std::int16_t> least;
    // Taken before LayoutColumns changes the widths, and without the sign, so the later comparison
    // is against a positive minimum.
    for (const CRepTab& tab : ruler.tabs) least.push_back(std::int16_t(std::abs(tab.width)));
    mReport.LayoutColumns(ruler);
    for (std::size_t i = 0; i < ruler.tabs.size(); ++i)
      if (ruler.tabs[i].width < least[i]) ruler.SetTabWidth(i, least[i]);
  }

  // The width a ruler needs with its stretching tab at its own width.
  static std::int32_t NeededWidth(const CRepRuler& ruler) {
    std::int32_t width = 0;
    for (const CRepTab& tab : ruler.tabs) width += std::abs(tab.width);
    return width;
  }

  // Collects the control accounts of the side being reported. Their count decides whether invoice
  // lines show an account, and Totals prints their balances.
  void CountControlAccounts() {
    const char* kind = mReceivables ? "AR" : "AP";
    ForEachRecord(kAccountTable, [&](CRecord& r) {
      if (FieldText(r, AccountFields::System) != kind) return;
      ++mControlCount;
      mControls.push_back({TextOf(r, AccountFields::Code), TextOf(r, AccountFields::Description),
                           TextOf(r, AccountFields::Currency)});
    });
  }

  // A branch ("HEAD.X") is reported by its head ("HEAD.") when that name exists.
  bool ReportedByHead(const std::string& code) const {
    // Only the first dot counts: "ACME.NORTH" looks for the head "ACME.". A code whose first dot
    // is its last character is itself a head and returns false.
    const std::size_t dot = code.find('.');
    if (dot == std::string::npos || dot + 1 == code.size()) return false;
    const std::string head = CAgedBooks::Caseless(code.substr(0, dot + 1));
    return std::any_of(mBooks.names.begin(), mBooks.names.end(),
                       [&](const SName& n) { return CAgedBooks::Caseless(n.code) == head; });
  }

  // The codes a name reports for: a head ("X.") every name beginning with it.
  std::vector<const SName*> Members(const SName& name) const {
    std::vector<const SName*> members;
    const std::string code = CAgedBooks::Caseless(name.code);
    const bool head = !code.empty() && code.back() == '.';
    for (const SName& n : mBooks.names) {
      const std::string other = CAgedBooks::Caseless(n.code);
      // The prefix test also matches the head itself, so its own balance and invoices are counted
      // along with its branches'.
      if (head ? other.rfind(code, 0) == 0 : other == code) members.push_back(&n);
    }
    return members;
  }

  // Underlined bold headings on the name ruler; code and name null for the column titles.
  void Heading(const SName* name, const char* last) {
    CRepRuler& ruler = *mNames;
    ruler.SetFieldStyle(1);
    for (std::size_t i = 0; i < ruler.tabs.size(); ++i) {
      ruler.tabs[i].flags = kUnderline;
      // Titles are right-aligned over the amount columns. The loop after the printing sets these
      // tabs back to 'D' and clears the underline, because name and total lines use the same
      // ruler.
      if (i >= 3) ruler.tabs[i].alignment = 'R';
    }
    mReport.SetRuler(&ruler);
    if (name)
      mReport.Printf("%s\t\t%s\t3 months+\t2 months\t1 month\tCurrent\t%s\t%s\n", name->code.c_str(), name->name.c_str(),
                     mTaxName.c_str(), last);
    else
      mReport.Printf("Code\t\tName\t3 months+\t2 months\t1 month\tCurrent\t%s\t%s\n", mTaxName.c_str(), last);
    for (std::size_t i = 0; i < ruler.tabs.size(); ++i) {
      ruler.tabs[i].flags = 0;
      if (i >= 3) ruler.tabs[i].alignment = 'D';
    }
    ruler.SetFieldStyle(0);
  }

  // The balance of the name at the as-at period: today's rolled back over the later
  // transactions that moved it.
  double BalanceAtAsAt(const SName& name) const {
    double y = 0;
    for (const SName* member : Members(name)) {
      // Receivables example: a balance of 500 now, with a DI of 200 and a CRD of 50 in later
      // periods, gives 500 - 200 + 50 = 350.
      y += member->balance;
      const auto found = mBooks.byName.find(CAgedBooks::Caseless(member->code));
      if (found == mBooks.byName.end()) continue;
      for (std::size_t index : found->second) {
        const STransaction& t = mBooks.transactions[index];
        // Movements up to the as-at period belong in the balance and stay; the bare types CP and
        // CR are left out whatever their period.
        if (t.period <= mAsAt || t.type == "CP" || t.type == "CR") continue;
        // Types that belong to the other side do not move this balance: receivables pass over CI,
        // CPC and CRC, payables pass over DI, CRD and CPD.
        if (mReceivables ? (StartsWith(t.type, "CI") || t.type == "CPC" || t.type == "CRC")
                         : (StartsWith(t.type, "DI") || t.type == "CRD" || t.type == "CPD"))
          continue;
        if (StartsWith(t.type, "CI") || StartsWith(t.type, "DI"))
          y -= t.gross;
        else if (StartsWith(t.type, "CP"))
          y += mReceivables ? -t.gross : t.gross;
        else if (StartsWith(t.type, "CR"))
          y += mReceivables ? t.gross : -t.gross;
      }
    }
    return y;
  }

  // What the invoice still owed at the as-at period (s); false when it is left out: paid,
  // but without the allocations that say when.
  bool Outstanding(const STransaction& v, double& s) const {
    s = 0;
    // An invoice of a later period starts from zero, since it was not yet owed; only payments made
    // ahead of it can give it an amount.
    if (v.period <= mAsAt) {
      s = v.gross - v.paid;
      if (std::fabs(s) >= kMoneyTolerance && (v.type == "CIC" || v.type == "DIC")) s = 0;
    }
    const auto found = mBooks.allocations.find(v.sequence);
    if (found == mBooks.allocations.end()) return std::fabs(v.paid) < kMoneyTolerance;
    // Example as at 211: an invoice of 100 from period 211, now fully paid, starts at 0. A payment
    // of 60 in 211 changes nothing, one of 40 in 212 is added back, so 40 was still owed.
    for (const SAllocation& p : found->second) {
      // An adjustment has no paying transaction, so its own date gives its period. It is undone
      // only when it came after the as-at period and the invoice did not; the invoice's two lowest
      // flag bits turn its sign.
      if (p.cashTrans < 0) {
        if (PeriodOfDate(p.date) > mAsAt && v.period <= mAsAt) s += (v.flags & 0x3) ? -p.amount : p.amount;
        continue;
      }
      const STransaction* x = mBooks.BySequence(std::uint32_t(p.cashTrans));
      std::int16_t paidIn = 0;
      if (x) {
        paidIn = x->period;
      } else {
        LogMessage("[ERROR] Had to rely on date of adjustment - period not available");
        paidIn = PeriodOfDate(p.date);
      }
      // Invoice and payment both came after the as-at period, so neither had an effect to undo.
      if (paidIn > mAsAt && v.period > mAsAt) continue;
      if (!x) continue;
      if (v.period > mAsAt) {
        // Money paid ahead of its invoice: as at 211, a payment of 30 in 211 on an invoice of 212
        // gives -30. A payment with either flag is not counted this way.
        if (paidIn <= mAsAt && !(x->flags & (kLinkedPayment | kAdjustedPayment))) s -= p.amount;
      } else if (paidIn > mAsAt) {
        // A payment flagged kAdjustedPayment is added back only when the allocation's own date
        // also falls after the as-at period.
        if (!(x->flags & kAdjustedPayment) || PeriodOfDate(p.date) > mAsAt) s += p.amount;
      }
    }
    return true;
  }

  bool WriteName(const SName& name) {
    const double y = BalanceAtAsAt(name);
    // With a zero balance the heading waits for the first invoice line, so a name with nothing
    // outstanding leaves no empty heading.
    bool headingDue = mShowInvoices;
    if (mShowInvoices && std::fabs(y) >= kMoneyTolerance) {
      Heading(&name, "Total");
      headingDue = false;
    }
    SSums sums;
    double total = 0;
    for (const SName* member : Members(name)) {
      const auto found = mBooks.byName.find(CAgedBooks::Caseless(member->code));
      if (found == mBooks.byName.end()) continue;
      for (std::size_t index : found->second) {
        const STransaction& v = mBooks.transactions[index];
        if (!StartsWith(v.type, mReceivables ? "DI" : "CI")) continue;
        double s = 0;
        if (!Outstanding(v, s) || std::fabs(s) < kMoneyTolerance) continue;
        if (headingDue) {
          Heading(&name, "Total");
          headingDue = false;
        }
        total += s;
        // The tax part follows the share still owed: tax of 20 on a gross of 120 with 60 open
        // gives 10. A zero gross would divide by zero, so its tax part is 0.
        const double t = v.gross == 0 ? 0 : RoundCents(v.tax * s / v.gross);
        // AgedBucket returns -3 to 0; adding 3 turns that into the index 0 to 3, oldest first.
        const int bucket = AgedBucket(v.period, mAsAt, mPeriodsPerYear) + 3;
        sums.buckets[bucket] += s;
        sums.tax += t;
        if (mShowInvoices) {
          double shown[4] = {0, 0, 0, 0};
          shown[bucket] = s;
          Str255 date;
          mReport.SetRuler(mAmounts.get());
          mReport.Printf("%s\t%s\t%s\t%s\t%s\t%$\t%$\t%$\t%$\t%$\t%$\n", mControlCount >= 2 ? v.account.c_str() : "",
                         v.ourRef.c_str(), v.theirRef.c_str(), PStrToString(FormatShortDate(v.date, date)).c_str(),
                         v.description.c_str(), shown[0], shown[1], shown[2], shown[3], t, s);
          if (mReport.errorCode == kReportCancelled) return false;
        }
      }
    }
    // For receivables, what the open invoices do not explain is shown as a line of its own. A
    // balance of 350 against open invoices of 400 gives -50, which goes into Current so that the
    // four buckets add up to the balance.
    const double d = y - total;
    if (mReceivables && std::fabs(d) >= kMoneyTolerance) {
      if (mShowInvoices) {
        if (headingDue) Heading(&name, "Total");
        headingDue = false;
        mReport.SetRuler(mAmounts.get());
        mReport.Printf("\t\t\t\t%s\t\t\t\t%$\t\t%$\n", "* Overpayment *", d, d);
      }
      sums.buckets[3] += d;
      sums.balance = y;
    } else {
      // The balance here is the sum of the open invoices; for payables that holds whatever y was.
      // A name whose total and tax are both nil gets no line and adds nothing to its currency.
      sums.balance = total;
      if (std::fabs(total) < kMoneyTolerance && std::fabs(sums.tax) < kMoneyTolerance) return true;
    }
    mReport.SetRuler(mNames.get());
    if (mShowInvoices) {
      StTotalStyle style(*mNames, kTotalRules);
      mReport.Printf("\t\tTotal for %s\t%$\t%$\t%$\t%$\t%$\t%$\n", name.name.c_str(), sums.buckets[0], sums.buckets[1],
                     sums.buckets[2], sums.buckets[3], sums.tax, sums.balance);
      mReport.NewLine();
    } else {
      mReport.Printf("%s\t\t%s\t%$\t%$\t%$\t%$\t%$\t%$\n", name.code.c_str(), name.name.c_str(), sums.buckets[0],
                     sums.buckets[1], sums.buckets[2], sums.buckets[3], sums.tax, sums.balance);
    }
    // Branches are summed under the currency of the name that reports them, not under their own.
    mCurrencies[name.currency].Add(sums);
    return true;
  }

  // Rules on the numeric tabs for one line.
  class StTotalStyle {
   public:
    StTotalStyle(CRepRuler& ruler, std::int16_t flags) : mRuler(ruler) {
      for (CRepTab& tab : mRuler.tabs)
        if (tab.numberFormat != -1) tab.flags = flags;
    }
    // Runs at the end of the enclosing block, after the line is printed, so later lines on the
    // shared ruler carry no rules.
    ~StTotalStyle() {
      for (CRepTab& tab : mRuler.tabs) tab.flags = 0;
    }
    StTotalStyle(const StTotalStyle&) = delete;
    StTotalStyle& operator=(const StTotalStyle&) = delete;

   private:
    CRepRuler& mRuler;
  };

  void Totals() {
    CRepRuler& ruler = *mNames;
    if (ruler.tabs.size() >= 3) {
      // Makes room for the long labels at the cost of the second and third tabs. The widths are
      // not put back, so this must come after the last name line.
      ruler.SetTabWidth(0, 330);
      ruler.SetTabWidth(1, 0);
      ruler.SetTabWidth(2, std::int16_t(std::max(0, ruler.tabs[2].width - 100)));
    }
    // A lone currency is named only if it has a code. Names without a code alone give "Total";
    // together with "USD" names they give a total under the base currency's code and a "USD
    // Total".
    const bool multiCurrency = mCurrencies.size() > 1 || (mCurrencies.size() == 1 && !mCurrencies.begin()->first.empty());
    for (const auto& [currency, sums] : mCurrencies) {
      mReport.SetRuler(&ruler);
      mReport.NewLine();
      {
        StTotalStyle style(ruler, kDoubleRuleAbove);
        const std::string code = currency.empty() ? TaxDocumentSettings().BaseCurrency() : currency.substr(0, 4);
        const std::string label = multiCurrency && !code.empty() ? code + " Total" : std::string("Total");
        mReport.Printf("%s\t\t\t%$\t%$\t%$\t%$\t%$\t%$\n", label.c_str(), sums.buckets[0], sums.buckets[1], sums.buckets[2],
                       sums.buckets[3], sums.tax, sums.balance);
      }
      for (const SControl& control : mControls) {
        // A control account is printed only beneath the total of its own currency, so one whose
        // currency has no reported names does not appear.
        if (CAgedBooks::Caseless(control.currency) != CAgedBooks::Caseless(currency)) continue;
        // The key is the account code and a dash with nothing after it; an account without such a
        // ledger record is passed over.
        Owned<CRecord> ledger = FindRecordByText(kLedgerTable, LedgerFields::Concat, control.code + "-");
        if (!ledger || ledger->Selection()->Count() < 1) continue;
        double balance = static_cast<CLedger&>(*ledger).RBalance(mAsAt);
        // The sign is turned for payables so that the figure can be compared with the total above
        // it.
        if (!mReceivables) balance = -balance;
        mReport.Printf("%s as at %s\t\t\t\t\t\t\t\t%$\n", control.description.c_str(), PeriodDisplayName(mAsAt).c_str(),
                       balance);
      }
    }
  }

  struct SControl {
    std::string code, description, currency;
  };

  CReport& mReport;
  bool mReceivables;
  std::int16_t mAsAt;
  bool mShowInvoices;
  CAgedBooks mBooks;
  std::unique_ptr<CRepRuler> mAmounts, mNames;
  std::string mTaxName;
  std::int16_t mPeriodsPerYear = 12;
  int mControlCount = 0;
  std::vector<SControl> mControls;
  // Keyed by the currency as stored on the name. The map is sorted, so names without a currency
  // come first in the totals.
  std::map<std::string, SSums> mCurrencies;
};

}  // namespace

int AgedBucket(std::int16_t invoice, std::int16_t asAt, std::int16_t periodsPerYear) {
  // Period 112 seen from 201 with 12 periods a year: 12 * (1 - 2) + 12 - 1 = -1, one period back.
  int j = periodsPerYear * (invoice / 100 - asAt / 100) + invoice % 100 - asAt % 100;
  if (periodsPerYear == 13 && invoice / 100 < asAt / 100) {
    // A thirteenth period that ends with the twelfth ages nothing.
    const CPeriods* periods = CPeriods::Installed();
    const std::int16_t twelfth = std::int16_t(invoice / 100 * 100 + 12), thirteenth = std::int16_t(twelfth + 1);
    // With 13 periods, 112 seen from 201 gives 13 * (1 - 2) + 12 - 1 = -2; when periods 12 and 13
    // end on the same day this brings it back to -1. One step is enough, since an invoice two
    // years back is held to -3 anyway.
    if (periods && periods->EndDate(twelfth) == periods->EndDate(thirteenth)) ++j;
  }
  return std::clamp(j, -3, 0);
}

bool WriteAgedBalances(CReport& report, const char* kind, std::int16_t asAt, bool showInvoices) {
  // A kind other than exactly "AR" runs as payables. It must not be null, because a std::string is
  // built from it.
  CAgedWriter writer(report, std::string(kind) == "AR", asAt, showInvoices);
  return writer.Write();
}

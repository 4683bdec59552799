/*
 * Checks that a book's accounts, ledgers, names, invoices, payments and stock agree with one
 * another. CheckChartStructure makes sure a P&L account exists, then has CChartCheck read the
 * tables once into an SBook and compare its parts in memory. Findings go to the feedback as lines
 * and are counted for the closing verdict; when the feedback asks for forced balances, names that
 * disagree are rewritten on the way. The control totals gathered from the accounts are needed by
 * the later debtor and creditor comparisons. Currency drift has its own entry point, which also
 * runs without a feedback.
 */
#include "admin/ledger_integrity_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "accounting/currency.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/recurring_transactions.h"
#include "admin/record_walk.h"
#include "documents/upgrade_on_open.h"
#include "foundation/app_flags.h"
#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/log_record.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

// Sums of doubles seldom cancel exactly, so differences below a hundredth of a cent count as none.
constexpr double kTolerance = 1e-4;
// When set in a payment's InvoiceID, the other 31 bits hold a name's sequence number and not an
// invoice: 0x80000005 is an overpayment by name 5.
constexpr std::uint32_t kOverpaymentBit = 0x80000000u;
constexpr std::uint16_t kStockedFlag = 0x8;

// Both bounds are exclusive. A NaN fails both comparisons, so it counts as not zero and is
// reported.
bool IsZero(double x) { return x > -kTolerance && x < kTolerance; }

// The first letter sits in the high byte: 0x504C gives "PL".
std::string CodeText(std::uint16_t code) { return {char(code >> 8), char(code & 0xFF)}; }

// Filled by position in ReadBook. Five strings follow one another, so changing their order here
// without changing it there would still compile and would mix up the fields.
struct SAccount {
  std::string code, group, category, pandl, currency;
  std::uint16_t type = 0, system = 0;
};

// Also filled by position. The concat is the account code, a hyphen and the department, so a
// ledger without a department ends in the hyphen, as in "4000-".
struct SLedger {
  std::string concat, account, department, category;
  std::uint16_t type = 0, system = 0;
  // ReadBook enters every kept period for every ledger, and CheckGeneralLedger's at() relies on
  // that. The map is ordered, so its last entry is the latest period.
  std::map<std::int16_t, double> balances;  // by kept period
};

struct SName {
  std::string code;
  std::uint32_t sequence = 0;
  bool debtor = false, creditor = false;
  double dBalance = 0, cCurrent = 0;
};

// The book as the check reads it, gathered once.
struct SBook {
  std::vector<SAccount> accounts;
  std::vector<SLedger> ledgers;
  // The pointers lead into the ledgers vector above, which must not grow or be reordered once they
  // are taken. Moving the book keeps them good, but a copy would still point into the original.
  std::map<std::string, std::vector<const SLedger*>> ledgersOfAccount;  // by the Concat's account part
  std::vector<std::pair<std::string, std::string>> deptGroups;  // Dept, Group
  std::vector<std::string> departments;
  std::vector<SName> names;
  std::map<std::string, double> salesOutstanding, purchasesOutstanding;  // by name code
  std::map<std::string, int> purchaseCounts;
  std::map<std::string, std::pair<bool, bool>> hasSalesPurchases;  // DI..., CI... by name code
  double allSalesOutstanding = 0, allPurchasesOutstanding = 0;
  std::map<std::uint32_t, double> overpaymentsByName;  // by name SequenceNumber
  double allOverpayments = 0;
  // These counts serve only the progress display; the comparisons use the sums.
  std::size_t salesInvoices = 0, purchaseInvoices = 0, overpayments = 0;
  std::vector<std::pair<std::string, double>> stocked;  // Code, StockOnHand
};

// Makes one pass over each table and derives the sums by name as it goes, so the checks need no
// further searches for accounts, names or invoices. Everything in the result is as it was at this
// moment; balances forced later do not show in it.
SBook ReadBook(const std::vector<std::int16_t>& kept) {
  SBook book;
  ForEachRecord(kAccountTable, [&](CRecord& r) {
    book.accounts.push_back({ShortText(r, AccountFields::Code), ShortText(r, AccountFields::Group),
                             ShortText(r, AccountFields::Category), ShortText(r, AccountFields::PandL),
                             ShortText(r, AccountFields::Currency), RawField16(r, AccountFields::Type),
                             RawField16(r, AccountFields::System)});
  });
  ForEachRecord(kLedgerTable, [&](CRecord& r) {
    SLedger ledger{ShortText(r, LedgerFields::Concat), ShortText(r, LedgerFields::AccountCode),
                   ShortText(r, LedgerFields::Department), ShortText(r, LedgerFields::Category),
                   RawField16(r, LedgerFields::Type), RawField16(r, LedgerFields::System), {}};
    // Reading all balances here fixes the set of periods for the whole run. The cast relies on
    // records of the ledger table being CLedger objects.
    for (std::int16_t p : kept) ledger.balances[p] = static_cast<CLedger&>(r).RBalance(p);
    book.ledgers.push_back(std::move(ledger));
  });
  // Grouped once, so that each account's check looks up its ledgers instead of scanning all.
  for (const SLedger& ledger : book.ledgers) {
    // "1200-~~DEL" is filed under "1200". A ledger without a hyphen belongs to no account here but
    // still counts in the general ledger totals. The loop runs after all ledgers are in, as adding
    // more could move them and break the pointers.
    const std::size_t hyphen = ledger.concat.find('-');
    if (hyphen != std::string::npos) book.ledgersOfAccount[ledger.concat.substr(0, hyphen)].push_back(&ledger);
  }
  ForEachRecord(kLinkTable, [&](CRecord& r) {
    book.deptGroups.emplace_back(ShortText(r, LinkFields::Dept), ShortText(r, LinkFields::Group));
  });
  ForEachRecord(kDepartmentTable, [&](CRecord& r) { book.departments.push_back(ShortText(r, DepartmentFields::Code)); });
  ForEachRecord(kNameTable, [&](CRecord& r) {
    // The sequence number is kept because overpayments refer to a name by it, while invoices refer
    // to a name by code. Type 2 is what makes a name a debtor or a creditor.
    book.names.push_back({ShortText(r, NameFields::Code), r.Selection()->CurrentSequenceNumber(),
                          RawField16(r, NameFields::CustomerType) == 2, RawField16(r, NameFields::SupplierType) == 2,
                          r.GetNumber(NameFields::DBalance), r.GetNumber(NameFields::CCurrent)});
  });
  // Puts the names in code order, and with them the debtor and creditor findings.
  std::sort(book.names.begin(), book.names.end(), [](const SName& a, const SName& b) { return a.code < b.code; });
  ForEachRecord(kTransactionTable, [&](CRecord& r) {
    const std::string type = ShortText(r, TransactionFields::Type);
    const std::string name = ShortText(r, TransactionFields::NameCode);
    // Any type that begins with DI or CI counts here, whatever its status, so a completed DIC also
    // requires its name to be a debtor. The sums further down take only posted DII and CII.
    if (type.rfind("DI", 0) == 0) book.hasSalesPurchases[name].first = true;
    if (type.rfind("CI", 0) == 0) book.hasSalesPurchases[name].second = true;
    // Leaves only the function for this record; the walk goes on with the next transaction.
    if (ShortText(r, TransactionFields::Status) != "P") return;
    // A part payment leaves the rest open: 115 gross with 100 paid adds 15.
    const double outstanding = r.GetNumber(TransactionFields::Gross) - r.GetNumber(TransactionFields::AmtPaid);
    if (type == "DII") {
      book.salesOutstanding[name] += outstanding;
      book.allSalesOutstanding += outstanding;
      ++book.salesInvoices;
    } else if (type == "CII") {
      book.purchasesOutstanding[name] += outstanding;
      book.purchaseCounts[name] += 1;
      book.allPurchasesOutstanding += outstanding;
      ++book.purchaseInvoices;
    }
  });
  ForEachRecord(kPaymentsTable, [&](CRecord& r) {
    const std::uint32_t invoice = RawField32(r, PaymentsFields::InvoiceID);
    // Payments of actual invoices are passed over, since the invoice's AmtPaid already accounts
    // for them.
    if (!(invoice & kOverpaymentBit)) return;
    const double amount = r.GetNumber(PaymentsFields::Amount);
    book.overpaymentsByName[invoice & ~kOverpaymentBit] += amount;
    book.allOverpayments += amount;
    ++book.overpayments;
  });
  ForEachRecord(kProductTable, [&](CRecord& r) {
    if (RawField16(r, ProductFields::Flags) & kStockedFlag)
      book.stocked.emplace_back(ShortText(r, ProductFields::Code), r.GetNumber(ProductFields::StockOnHand));
  });
  return book;
}

// Runs change on the name with that code under its lock (the priority-update transaction)
// and writes the whole record back.
template <class F>
void RewriteName(const std::string& code, F change) {
  // The search comes before the lock, so an unknown code changes nothing and starts no
  // transaction. If several names share the code, only the first is changed. The change has to
  // return normally, because the write, the unlock and the end of the transaction come after it.
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  if (SelectText(*name, NameFields::Code, code) < 1) return;
  name->Selection()->GoToFirst();
  name->ReadLocked();
  change(static_cast<CName&>(*name));
  name->WriteUnlockAndEnd();
}

// An object serves one run: its counters start at zero and are never reset. Each check reports
// through the feedback and adds to the counters, and Run turns them into the verdict.
class CChartCheck {
 public:
  explicit CChartCheck(MDiagnosticFeedback& feedback) : mFeedback(feedback) {}

  // The order matters: the account loop fills the two control totals, which are compared only
  // after CheckDebtors and CheckCreditors have returned their sums.
  void Run(const CPeriods& periods) {
    const std::vector<std::int16_t> kept = KeptLedgerPeriods(periods);
    const SBook book = ReadBook(kept);
    // Each term answers to a loop that calls Step. Names count twice, for the debtor and the
    // creditor pass, but the creditor pass steps only for creditors, so the count can end below
    // this maximum. A new loop with steps needs its own term here.
    mFeedback.SetProgressMax(std::uint32_t(book.stocked.size() + book.ledgers.size() * kept.size() +
                                           book.overpayments + book.salesInvoices + book.names.size() * 2 +
                                           book.accounts.size() + book.purchaseInvoices));
    CheckDepartmentGroups(book);
    double receivablesControl = 0, payablesControl = 0;
    for (const SAccount& account : book.accounts) {
      CheckAccount(book, account, receivablesControl, payablesControl);
      Step();
    }
    CheckGeneralLedger(book, kept, periods);
    for (const SName& name : book.names) {
      const auto found = book.hasSalesPurchases.find(name.code);
      if (found == book.hasSalesPurchases.end()) continue;
      // These two findings go to the program's log and not to the feedback, and they are not
      // counted, so they alone do not prevent "Ledgers OK".
      if (found->second.first && !name.debtor)
        LogMessage("[ERROR] %s", FormatLine("Name %s has DIs but is not a Debtor", name.code.c_str()).c_str());
      if (found->second.second && !name.creditor)
        LogMessage("[ERROR] %s", FormatLine("Name %s has CIs but is not a Creditor", name.code.c_str()).c_str());
    }
    const double sumNames = CheckDebtors(book);
    for (const auto& [code, onHand] : book.stocked) {
      // A quantity of 1e-9 is reported; an exact zero and 5e-8 are not.
      if (onHand != 0 && onHand > -1e-8 && onHand < 1e-8) Error(FormatLine("Product %s has inexactly zero SOH", code.c_str()));
      Step();
    }
    const double sumCreditors = CheckCreditors(book);
    // Two equations must hold: names plus overpayments equal the open sales invoices, and names
    // equal the AR ledgers. With 115 open and 15 overpaid, both the names and the ledgers must
    // come to 100. Invoices under an unknown name code match no name in CheckDebtors but do enter
    // the total, so they come to light here.
    if (!IsZero(book.allOverpayments + sumNames - book.allSalesOutstanding) || !IsZero(sumNames - receivablesControl))
      Error(FormatLine("Debtors: Sum Names = %0.2f; OPs = %0.2f; Receivables = %0.2f; AccRec = %0.2f", sumNames,
                   book.allOverpayments, book.allSalesOutstanding, receivablesControl));
    // No overpayments enter on this side. The control total already has its sign turned, so all
    // three figures are positive when money is owed.
    if (!IsZero(sumCreditors - book.allPurchasesOutstanding) || !IsZero(sumCreditors - payablesControl))
      Error(FormatLine("Creditors: Sum Names = %0.2f; Payables = %0.2f; AccPay = %0.2f", sumCreditors,
                   book.allPurchasesOutstanding, payablesControl));
    Verbose("Checking currency deltas");
    mErrors += CheckCurrencyDrift(&mFeedback);
    // Support staff hold Shift to be offered the repair of log records dated ahead.
    if (!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyShift)) FixFutureLogDates(DateTimeNow());
    // Both counters decide the verdict. Faults forced right in this run still count, so a
    // repairing run ends with "Problems found"; only the next one can end clean.
    mFeedback.Log(mErrors + mProblems != 0 ? "Problems found in ledgers" : "Ledgers OK");
  }

 private:
  // Cancelling is noticed only here, so each long loop has to call it. The exception leaves Run
  // altogether and is caught in CheckChartStructure. Balances forced before that stay as written.
  void Step() {
    if (mFeedback.IsCancelled()) throw SDiagnosticCancelled{};
    mFeedback.SetProgress(++mDone);
  }
  void Verbose(const char* line) {
    if (mFeedback.verbose) mFeedback.Log(line);
  }
  // For findings that are one line and one error each. Checks that count under mProblems write to
  // the feedback themselves.
  void Error(const std::string& line) {
    mFeedback.Log(line);
    ++mErrors;
  }

  void CheckDepartmentGroups(const SBook& book) {
    Verbose("Checking chart of accounts structure");
    for (const auto& [dept, group] : book.deptGroups) {
      const auto found = std::count(book.departments.begin(), book.departments.end(), dept);
      // Zero means that the group names a department that does not exist, two or more that its
      // code is used repeatedly. Both are wrong, so the number goes into the line.
      if (found != 1)
        Error(FormatLine("Department anomaly: %s in group %s (%d found)", dept.c_str(), group.c_str(), int(found)));
    }
  }

  // Decides from group and currency which ledgers the account must have, compares those it has
  // with the account's own type, system and category, and last either checks its P&L account or
  // adds its balance to a control total. The two references are running sums over all accounts.
  void CheckAccount(const SBook& book, const SAccount& account, double& receivables, double& payables) {
    const std::string& c = account.code;
    // Gives the reference below something lasting to refer to when an account has no ledgers, so
    // that case takes the same path as the others.
    static const std::vector<const SLedger*> kNone;
    const auto byAccount = book.ledgersOfAccount.find(c);
    const std::vector<const SLedger*>& ledgers = byAccount == book.ledgersOfAccount.end() ? kNone : byAccount->second;
    const auto countConcat = [&](const std::string& concat) {
      return int(std::count_if(ledgers.begin(), ledgers.end(), [&](const SLedger* l) { return l->concat == concat; }));
    };
    // A group without departments gives its accounts the ledgers of an account without one.
    const bool departmental = !account.group.empty() && std::any_of(book.deptGroups.begin(), book.deptGroups.end(),
                                                                    [&](const auto& link) { return link.second == account.group; });
    if (departmental) {
      int groupRecords = 0;
      for (const auto& [dept, group] : book.deptGroups) {
        if (group != account.group) continue;
        ++groupRecords;
        const std::string concat = c + "-" + dept;
        const int found = countConcat(concat);
        if (found != 1) Error(FormatLine("Ledger mismatch: %s (%d found)", concat.c_str(), found));
      }
      // The loop above finds missing and repeated ledgers; this finds those that no department
      // accounts for. With departments A and B, a third ledger "4000-" gives 2 < 3. More
      // departments than ledgers needs no line here, as each missing one was already named.
      if (groupRecords < int(ledgers.size())) Error(FormatLine("Extra ledger: %s-@", c.c_str()));
    } else if (!account.currency.empty()) {
      // A currency account has exactly two ledgers: the main one in the currency and ~~DEL, which
      // holds the difference to the home value. A lone main ledger gives both of the lines below.
      if (ledgers.size() != 2) Error(FormatLine("Extra/Missing currency delta ledger: %s-@", c.c_str()));
      if (countConcat(c + "-~~DEL") != 1) Error(FormatLine("Extra/Missing currency delta ledger: %s-~~DEL", c.c_str()));
    } else {
      // Without departments or currency there is one ledger, and its department must be empty. The
      // second test looks at the size again because it reads the first element.
      if (ledgers.size() != 1) Error(FormatLine("Extra/Missing ledger: %s-@", c.c_str()));
      if (ledgers.size() == 1 && !ledgers[0]->department.empty())
        Error(FormatLine("Invalid Dept: %s", ledgers[0]->department.c_str()));
    }
    // Two spaces, one in each byte.
    constexpr std::uint16_t kBlankSystem = 0x2020;
    for (const SLedger* ledger : ledgers) {
      // Delta ledgers leave the loop before the comparisons below, because they do not take over
      // the account's system type. Theirs must be blank or zero.
      if (ledger->department == "~~DEL") {
        if (ledger->system != kBlankSystem && ledger->system != 0) {
          Error(FormatLine("Delta account system type for %s is not blank", ledger->concat.c_str()));
          // Records in the feedback that this particular fault was met, apart from the line of
          // text.
          mFeedback.deltaSystemTypeFound = true;
        }
        continue;
      }
      if (ledger->type != account.type) Error(FormatLine("Mismatched ledger type for %s", ledger->concat.c_str()));
      if (ledger->system != account.system)
        Error(FormatLine("Mismatched ledger system type for %s", ledger->concat.c_str()));
      if (ledger->category != account.category) Error(FormatLine("Mismatched Category for %s", ledger->concat.c_str()));
    }
    const std::string type = CodeText(account.type);
    if (type == "IN" || type == "EX" || type == "SA" || type == "CS") {
      // The account named in PandL must exist and have the system type PL itself. Naming 9999
      // where there is no such account gives "Bad PL" just as naming an ordinary account does.
      const auto pandl = std::find_if(book.accounts.begin(), book.accounts.end(),
                                      [&](const SAccount& a) { return a.code == account.pandl; });
      if (pandl == book.accounts.end() || CodeText(pandl->system) != "PL") {
        mFeedback.Log(FormatLine("Bad PL: %s", c.c_str()));
        ++mProblems;
      }
      // Accounts of these four types never reach the control totals below.
      return;
    }
    const std::string system = CodeText(account.system);
    if (system != "AR" && system != "AP") return;
    // Only the ledger without a department feeds the control total; department and delta ledgers
    // are left out. An account without it adds nothing, and its absence has been reported above
    // where it is required.
    const auto main = std::find_if(ledgers.begin(), ledgers.end(), [&](const SLedger* l) { return l->concat == c + "-"; });
    if (main == ledgers.end()) return;
    const auto current = (*main)->balances.rbegin();
    // Takes the latest kept period, or 0 when no period is kept. The AP balance is added with its
    // sign turned, so a ledger at -200 raises payables by 200. Several AR or AP accounts add up.
    const double balance = current == (*main)->balances.rend() ? 0 : current->second;
    (system == "AR" ? receivables : payables) += system == "AR" ? balance : -balance;
  }

  // In each kept period the balances of all ledgers together must come to zero. One ledger raised
  // by 7 in a balanced book gives an anomaly of 7.00 for that period.
  void CheckGeneralLedger(const SBook& book, const std::vector<std::int16_t>& kept, const CPeriods& periods) {
    Verbose("Checking GL balance");
    bool failed = false;
    for (std::int16_t p : kept) {
      double total = 0;
      for (const SLedger& ledger : book.ledgers) {
        total += ledger.balances.at(p);
        // One step for each ledger in each period, as the maximum set in Run expects.
        Step();
      }
      if (IsZero(total)) continue;
      Str255 name = {0};
      periods.GetPeriodAndYearName(p, name);
      mFeedback.Log(FormatLine("Period %s, balance anomaly of %0.2f", PStrToString(name).c_str(), total));
      failed = true;
    }
    // Each bad period has its own line, but together they count as one problem and one balance
    // error.
    if (!failed) return;
    ++mProblems;
    ++mFeedback.balanceErrors;
    mFeedback.Log("GL is out of balance (!)");
  }

  // The names' debtor balances against their open sales invoices less their overpayments;
  // the sum of the names' balances.
  double CheckDebtors(const SBook& book) {
    Verbose("Checking debtor balances");
    double sum = 0;
    bool forced = false;
    for (const SName& name : book.names) {
      // Every name's balance goes into the sum, debtor or not, so a balance left on a name that is
      // no longer a debtor still shows in the totals.
      sum += name.dBalance;
      const auto sales = book.salesOutstanding.find(name.code);
      // A name without open invoices is compared with 0 and not skipped; otherwise a stale balance
      // would go unnoticed.
      const double receivable = sales == book.salesOutstanding.end() ? 0 : sales->second;
      const auto ops = book.overpaymentsByName.find(name.sequence);
      const double overpaid = ops == book.overpaymentsByName.end() ? 0 : ops->second;
      // The amount missing from the stored balance: 115 open less 15 overpaid less a balance of 90
      // leaves 10 to add. It is negative when the balance is too high.
      const double difference = receivable - overpaid - name.dBalance;
      if (!IsZero(difference)) {
        Error(FormatLine("Debtor: %s bal = %0.2f; OPs = %0.2f; receivable = %0.2f; apparent bal = %0.2f",
                     name.code.c_str(), name.dBalance, overpaid, receivable, receivable - overpaid));
        if (mFeedback.forceBalances) {
          mFeedback.Log("forcing balance...");
          // Passes on the difference and not the new balance, together with the current aging
          // cycle.
          RewriteName(name.code, [&](CName& record) { record.AddToAgingBalance(difference, NameServices().AgingCycle()); });
          forced = true;
        }
      }
      Step();
    }
    // One log record for the pass, however many names were changed.
    if (forced) AddRepairLogRecord("Fix AR");
    // The invoices and overpayments were already added up in ReadBook. These steps only use up
    // their share of the progress, and give the user further chances to cancel.
    for (std::size_t i = 0; i < book.salesInvoices + book.overpayments; ++i) Step();
    // The sum holds the balances as read, before any forcing, so the comparison in Run still
    // reports the old difference.
    return sum;
  }

  // Works like CheckDebtors but leaves out names that are not creditors. Open purchases of such
  // names are still in the overall total, so they appear as a difference in Run's last comparison.
  double CheckCreditors(const SBook& book) {
    Verbose("Checking creditor balances");
    double sum = 0;
    bool forced = false;
    for (const SName& name : book.names) {
      if (!name.creditor) continue;
      sum += name.cCurrent;
      const auto purchases = book.purchasesOutstanding.find(name.code);
      const double payable = purchases == book.purchasesOutstanding.end() ? 0 : purchases->second;
      const auto counted = book.purchaseCounts.find(name.code);
      const int count = counted == book.purchaseCounts.end() ? 0 : counted->second;
      const double difference = payable - name.cCurrent;
      if (!IsZero(difference)) {
        Error(FormatLine("Creditor: %s bal = %0.2f; payable = %0.2f (%d trans)", name.code.c_str(), name.cCurrent, payable,
                     count));
        if (mFeedback.forceBalances) {
          mFeedback.Log("forcing balance...");
          RewriteName(name.code, [&](CName& record) {
            // Writes the balance outright, unlike the debtor side: cCurrent plus the difference is
            // the payable itself, so 150 with a payable of 200 becomes 200.
            SetMoneyField(record, NameFields::CCurrent, name.cCurrent + difference);
            SetField16(record, NameFields::SupplierType, 2);
          });
          forced = true;
        }
      }
      Step();
    }
    if (forced) AddRepairLogRecord("Fix AP");
    for (std::size_t i = 0; i < book.purchaseInvoices; ++i) Step();
    return sum;
  }

  // Held by reference and owned by the caller, so it has to outlive the run.
  MDiagnosticFeedback& mFeedback;
  std::uint32_t mDone = 0;
  // The first counts lines sent through Error and the currency findings; the second counts bad P&L
  // links and an unbalanced general ledger.
  std::int32_t mErrors = 0, mProblems = 0;
};

}  // namespace

// Finds log records modified later than the given time, asks once, and writes them again if the
// user agrees. Returns how many were found ahead, or 0 if there were none or the user declined.
std::int32_t FixFutureLogDates(std::uint32_t now) {
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  CSelection& all = *log->Selection();
  all.SelectAll();
  // Positions are gathered first, because the question comes before any change and the rewriting
  // loads other records into the same selection.
  std::vector<std::int32_t> ahead;
  for (std::int32_t i = 0; i < all.Count(); ++i) {
    all.SetCursor(i);
    // Reads just the one field, without loading the record. The bytes are stored lowest first,
    // hence ReadLittle32. Starting from zero, a buffer that was not filled counts as not ahead.
    unsigned char stored[4] = {0};
    all.GetFieldBytes(LogFields::LastModifiedTime, stored, 4);
    if (ReadLittle32(stored) > now) ahead.push_back(i);
  }
  // The question is asked only when there is something to fix, and any answer but 1 leaves the log
  // as it is.
  if (ahead.empty() || DoAlert("There are log records with incorrect dates. Fix?", "", 0, nullptr, "Yes", "No",
                               nullptr, 0) != 1)
    return 0;
  // Written again, each record takes the time now.
  for (std::int32_t i : ahead) {
    if (!log->LoadAt(i)) continue;
    ChangeRecordAt(*log, i, [](CRecord&) {});
  }
  if (LogDocument().WritesLogEntries()) {
    Str255 fixed, bad, dates;
    StringToPStr("Fixed ", fixed);
    StringToPStr("bad log", bad);
    StringToPStr(" dates", dates);
    CLog().AddEntry(MakeFourCharCode("cust"), fixed, bad, dates);
  }
  return std::int32_t(ahead.size());
}

// Does nothing when the log document takes no entries. The first byte of the string is its length:
// up to 15 characters are entered, as with "Fix AR", while a longer text gives an entry without
// it.
void AddRepairLogRecord(const char* text) {
  if (!LogDocument().WritesLogEntries()) return;
  Str255 info;
  StringToPStr(text, info);
  CLog log;
  log.AddEntry(MakeFourCharCode("cust"), info[0] < 16 ? info : nullptr);
}

// Counts back from the current period and returns the periods oldest first, ending with the
// current one. A window of 5 would run back = 3, 2, 1, 0 and give four. Periods at or below zero
// are left out, so a young book has fewer.
std::vector<std::int16_t> KeptLedgerPeriods(const CPeriods& periods) {
  std::vector<std::int16_t> out;
  for (int back = kPeriodWindow - 2; back >= 0; --back) {
    const std::int16_t p = periods.AddPeriods(periods.Current(), -back);
    if (p > 0) out.push_back(p);
  }
  return out;
}

void CheckChartStructure(MDiagnosticFeedback& feedback) {
  // Announced before anything is read, for the four tables whose records the check goes on to use.
  for (std::int16_t table : {kLedgerTable, kAccountTable, kNameTable, kProductTable})
    PostingServices().NotifyTablesChanged(table, 0);
  // The checks only ever add to this count, so it is cleared for it to speak for this run alone.
  feedback.balanceErrors = 0;
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Selection()->SelectAll();
  bool hasPL = false;
  // Stops at the first P&L account. The repair is tried only if none exists, and before the main
  // check, which would otherwise report every income and expense account for lack of one.
  for (std::int32_t i = 0; i < account->Selection()->Count() && !hasPL; ++i)
    hasPL = account->LoadAt(i) && CodeText(RawField16(*account, AccountFields::System)) == "PL";
  if (!hasPL && MissingPLRepair()) feedback.Log("Repaired missing P&L account");
  const CPeriods* periods = CPeriods::Installed();
  // Without periods no balance can be placed in time, so the check ends here with no verdict. The
  // P&L repair above has been done by then.
  if (!periods) return;
  try {
    CChartCheck(feedback).Run(*periods);
  } catch (const SDiagnosticCancelled&) {
    // Stands in place of the verdict, since a check that was cut short can tell neither that the
    // ledgers are right nor that they are wrong.
    feedback.Log("### Diagnostic cancelled ###");
  }
}

// For each currency account and kept period, compares the main balance plus its delta with the
// balance converted at the period's rate. Returns the number of serious differences; warnings are
// not counted. Without a feedback the findings go to the log.
std::int32_t CheckCurrencyDrift(MDiagnosticFeedback* feedback) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return 0;
  const std::vector<std::int16_t> kept = KeptLedgerPeriods(*periods);
  std::int32_t findings = 0;
  std::vector<std::string> currencies;
  OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
  // A Pascal string: the length 3 first, then the letters, with no closing zero.
  const unsigned char kind[] = {3, 'C', 'U', 'R'};
  if (currency->Selection()->Search(kSearchNew, OffLedgerFields::Kind, kRelationEqual, std::intptr_t(kind)) != noErr)
    return 0;
  for (std::int32_t i = 0; i < currency->Selection()->Count(); ++i)
    if (currency->LoadAt(i)) currencies.push_back(ShortText(*currency, OffLedgerFields::Name));
  for (const std::string& code : currencies) {
    Str255 codeText;
    StringToPStr(code, codeText);
    // Set once for each currency, so the first excessive period gives the only warning across all
    // its accounts. Serious differences are reported every time.
    bool warned = false;
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    if (SelectText(*account, AccountFields::Currency, code) < 1) continue;
    std::vector<std::string> accounts;
    for (std::int32_t i = 0; i < account->Selection()->Count(); ++i)
      if (account->LoadAt(i)) accounts.push_back(ShortText(*account, AccountFields::Code));
    for (const std::string& accountCode : accounts) {
      OwnedRecord delta = NewRecordOnSelection(kLedgerTable), main = NewRecordOnSelection(kLedgerTable);
      // Both ledgers are needed for a comparison. A missing one is passed over here, since
      // CheckAccount reports it.
      if (SelectText(*delta, LedgerFields::Concat, accountCode + "-~~DEL") < 1 ||
          SelectText(*main, LedgerFields::Concat, accountCode + "-") < 1)
        continue;
      delta->Selection()->GoToFirst();
      main->Selection()->GoToFirst();
      delta->ReadCurrent();
      main->ReadCurrent();
      for (std::int16_t p : kept) {
        const double forex = static_cast<CLedger&>(*main).RBalance(p);
        const double deltaBalance = static_cast<CLedger&>(*delta).RBalance(p);
        const double rate = GetCurrencyRateForPeriod(codeText, p);
        // Without a rate there is nothing to convert with, and the division below would have no
        // meaning.
        if (rate == 0) continue;
        const double size = std::fabs(forex);
        // The limits grow with the logarithm of the balance: 1000 gives 450 for a warning and 900
        // for a failure. Below 10 they are fixed, which also keeps log10 away from zero.
        const double warn = size >= 10 ? 150 * std::log10(size) : 7.5;
        const double fail = size >= 10 ? 300 * std::log10(size) : 15;
        // With a balance of 1000 at a rate of 2 the home value is 500, so a delta of -500 gives no
        // drift. A delta of 0 gives 500, which is a warning, and a delta of +500 gives 1000, which
        // is a failure.
        const double drift = std::fabs((forex + deltaBalance) - forex / rate);
        Str255 periodName = {0};
        periods->GetPeriodName(p, periodName);
        if (drift > fail) {
          LogMessage("[ERROR] bad delta: forex+delta = %0.4f, forex/rate = %0.4f", forex + deltaBalance, forex / rate);
          // When the delta is right, the ratio printed equals the rate: 1000 / 500 = 2. If balance
          // and delta cancel, 0 is printed to avoid dividing by zero.
          const std::string line = FormatLine(
              "Currency %s: Account %s %s, ratio is %f, rate is %f, bal = %1.2f, delta = %0.2f", code.c_str(),
              accountCode.c_str(), PStrToString(periodName).c_str(),
              forex + deltaBalance == 0 ? 0.0 : forex / (forex + deltaBalance), rate, forex, deltaBalance);
          if (feedback)
            feedback->Log(line);
          else
            LogMessage("[ERROR] %s", line.c_str());
          ++findings;
        } else if (drift > warn && !warned) {
          // Set before the search below, so a warning that is already on file also keeps later
          // periods of this currency quiet.
          warned = true;
          const std::string line =
              FormatLine("Warning: Currency %s has excessive rounding drift. Please update the exchange rate for this "
                     "currency from period %s ASAP.",
                     code.c_str(), PStrToString(periodName).c_str());
          OwnedRecord message = NewRecordOnSelection(kMessageTable);
          // The full text, with currency and period, is the key that stops the same warning from
          // being issued on every run. A change to the wording would make earlier messages no
          // longer match.
          if (SelectText(*message, MessageFields::Message, line) > 0) continue;
          if (feedback)
            feedback->Log(line);
          else
            LogMessage("[ERROR] Currency drift warning issued for %s: forex+delta = %0.4f, forex/rate = %0.4f",
                       code.c_str(), forex + deltaBalance, forex / rate);
          PostReminderMessage(line, false, 1);
          OwnedRecord flagged = NewRecordOnSelection(kOffLedgerTable);
          if (SelectText(*flagged, OffLedgerFields::Name, code) < 1) continue;
          flagged->Selection()->GoToFirst();
          flagged->ReadWithLock();
          // Adds the lowest bit and keeps the others as they are. The flags are read under the
          // lock, so that a change made meanwhile by another user is not written over.
          SetField32(*flagged, OffLedgerFields::Flags, RawField32(*flagged, OffLedgerFields::Flags) | 1);
          flagged->Write();
          flagged->Selection()->UnlockCurrentRecord();
        }
      }
    }
  }
  return findings;
}

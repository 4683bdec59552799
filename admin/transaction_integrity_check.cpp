/*
 * Loads ledgers, transactions and detail lines into memory once and makes its comparisons on that
 * copy. CrossCheckTransactions builds one CCrossCheck per call, whose Run picks the periods,
 * reads, compares ledger movements period by period, then looks at single transactions and last at
 * unclaimed detail lines. Details are joined to transactions through an index filled while
 * reading, so Read has to finish first. Problem both logs and counts, and that count decides the
 * closing line. A stop by the user travels as an exception from Step to the public function.
 */
#include "admin/transaction_integrity_check.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "admin/ledger_integrity_check.h"
#include "admin/record_walk.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using posting_records::ShortText;

constexpr double kTolerance = 1e-4;

// Read fills this by position, so the order of the fields must match its initializer; the same
// goes for SDetail.
struct STrans {
  std::uint32_t sequence = 0;
  std::uint16_t type = 0;
  std::int16_t period = 0;
  bool posted = false;
  double gross = 0;
  std::string contra;
  // Set when the transaction's Currency text is not empty; CheckStructure then leaves out the
  // comparison of contra and gross.
  bool foreign = false;
};

struct SDetail {
  std::uint32_t sequence = 0, parent = 0;
  std::string account;
  double debit = 0, credit = 0;
  std::int16_t period = 0;
  std::uint16_t type = 0;
};

// The two-character type of a Type text (a one-character Type padded with a space).
std::uint16_t TypeCode(const std::string& type) {
  // The first character goes in the high byte: "DI" gives 0x4449 (17481), "D" gives 0x4420 and an
  // empty text 0x2020. Details carry their type as a raw 16-bit number, so both sides must use
  // this layout.
  return std::uint16_t((type.empty() ? ' ' : type[0]) << 8 | (type.size() < 2 ? ' ' : type[1]));
}

// The casts to unsigned char matter because tolower is undefined for negative char values, which
// bytes above 127 can be.
bool SameIgnoringASCIICase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

class CCrossCheck {
 public:
  explicit CCrossCheck(MDiagnosticFeedback& feedback) : mFeedback(feedback) {}

  void Run(const CPeriods& periods) {
    std::vector<std::int16_t> checked = KeptLedgerPeriods(periods);
    // The first kept period is not checked. The guard is needed because erasing begin() of an
    // empty vector is undefined.
    if (!checked.empty()) checked.erase(checked.begin());
    // A purged period has lost the transactions behind its movements; only its balances stay.
    std::erase_if(checked, [&periods](std::int16_t p) { return periods.IsPurgedPeriod(p); });
    Read(checked);
    // CheckPeriod steps once per ledger and the transaction loop once per transaction: 40 ledgers
    // over 12 periods with 500 transactions make 980.
    mFeedback.SetProgressMax(std::uint32_t(mTransactions.size() + mLedgers.size() * checked.size()));
    if (mFeedback.verbose) mFeedback.Log("Cross-checking transactions vs GL");
    for (std::int16_t p : checked) CheckPeriod(p, periods);
    if (mFeedback.verbose) {
      mFeedback.Log("Checking transaction structure...");
      mFeedback.Log("  details by transaction...");
    }
    // Used as a set of detail sequences. Unposted transactions claim their lines too, so only a
    // line whose parent does not exist is reported below, though structure is checked for posted
    // ones alone.
    std::map<std::uint32_t, bool> claimed;
    for (const STrans& trans : mTransactions) {
      for (std::size_t d : mDetailsOf[trans.sequence]) claimed[mDetails[d].sequence] = true;
      if (trans.posted) CheckStructure(trans);
      Step();
    }
    for (const SDetail& detail : mDetails) {
      if (claimed.count(detail.sequence)) continue;
      Problem(FormatLine("Orphaned detail line seq = %u for trn seq = %u", unsigned(detail.sequence),
                         unsigned(detail.parent)));
      Step();
    }
    mFeedback.Log(mProblems != 0 ? "Problems found in transactions" : "Transactions OK");
  }

 private:
  // Asks for a stop before showing progress. Read takes no steps of its own, so the first chance
  // to stop here comes after loading.
  void Step() {
    if (mFeedback.IsCancelled()) throw SDiagnosticCancelled{};
    mFeedback.SetProgress(++mDone);
  }
  void Problem(const std::string& line) {
    mFeedback.Log(line);
    ++mProblems;
  }

  void Read(const std::vector<std::int16_t>& checked) {
    // Movements are fetched for the checked periods while the record is at hand; later steps use
    // only the map. The downcast relies on this walk giving ledger records.
    ForEachRecord(kLedgerTable, [&](CRecord& r) {
      SLedger& ledger = mLedgers[ShortText(r, LedgerFields::Concat)];
      for (std::int16_t p : checked) ledger.actual[p] = static_cast<CLedger&>(r).RActual(p);
    });
    ForEachRecord(kTransactionTable, [&](CRecord& r) {
      mTransactions.push_back({r.Selection()->CurrentSequenceNumber(), TypeCode(ShortText(r, TransactionFields::Type)),
                               std::int16_t(RawField16(r, TransactionFields::Period)),
                               ShortText(r, TransactionFields::Status) == "P", r.GetNumber(TransactionFields::Gross),
                               ShortText(r, TransactionFields::Contra),
                               !ShortText(r, TransactionFields::Currency).empty()});
    });
    ForEachRecord(kDetailTable, [&](CRecord& r) {
      mDetails.push_back({r.Selection()->CurrentSequenceNumber(), RawField32(r, DetailFields::ParentSeq),
                          ShortText(r, DetailFields::Account), r.GetNumber(DetailFields::Debit),
                          r.GetNumber(DetailFields::Credit), std::int16_t(RawField16(r, DetailFields::Period)),
                          RawField16(r, DetailFields::TransactionType)});
      // Stores an index, not a pointer, because mDetails may move its elements as it grows.
      mDetailsOf[mDetails.back().parent].push_back(mDetails.size() - 1);
    });
  }

  // The movements of period p from the posted transactions' details against each ledger's.
  void CheckPeriod(std::int16_t p, const CPeriods& periods) {
    // The totals are reused from one period to the next, so they must start again from zero.
    for (auto& [concat, ledger] : mLedgers) ledger.total = 0;
    for (const STrans& trans : mTransactions) {
      // The transaction's period decides where its lines count; a line with another period is
      // reported but still added here.
      if (!trans.posted || trans.period != p) continue;
      for (std::size_t d : mDetailsOf[trans.sequence]) {
        const SDetail& detail = mDetails[d];
        if (detail.period != trans.period)
          Problem(FormatLine("detail period does not match transaction: trans seq = %u", unsigned(trans.sequence)));
        // Looks up with find, since operator[] would create a ledger for an unknown account and
        // hide the error.
        const auto ledger = mLedgers.find(detail.account);
        if (ledger == mLedgers.end())
          Problem(FormatLine("Bad account in detail: %s", detail.account.c_str()));
        else
          ledger->second.total += detail.debit - detail.credit;
      }
    }
    for (auto& [concat, ledger] : mLedgers) {
      const double diff = ledger.total - ledger.actual[p];
      // Half a cent separates rounding noise from a real cent. Raising a credit by 0.01 lowers the
      // total by 0.01 and gives diff = -0.01.
      if (std::fabs(diff) > 0.005) {
        Str255 name = {0};
        periods.GetPeriodAndYearName(p, name);
        Problem(FormatLine("Bad balance for acct: %s, diff = %0.2f, period %d = %s", concat.c_str(), diff, int(p),
                           PStrToString(name).c_str()));
        ++mFeedback.balanceErrors;
      }
      Step();
    }
  }

  void CheckStructure(const STrans& trans) {
    double debit = 0, credit = 0, contra = 0;
    bool contraFound = false;
    for (std::size_t d : mDetailsOf[trans.sequence]) {
      const SDetail& detail = mDetails[d];
      debit += detail.debit;
      credit += detail.credit;
      if (detail.type != trans.type)
        Problem(FormatLine("Bad detail type seq = %u for trn seq = %u", unsigned(detail.sequence), unsigned(detail.parent)));
      // Logged without being counted; CheckPeriod counts the same mismatch when the transaction's
      // period is a checked one.
      if (detail.period != trans.period)
        mFeedback.Log(FormatLine("Detail period mismatch: transaction seq=%u detail seq = %u", unsigned(trans.sequence),
                                 unsigned(detail.sequence)));
      if (detail.type != trans.type)
        mFeedback.Log(FormatLine("Detail type mismatch: transaction type=%d detail type = %d", int(trans.type),
                                 int(detail.type)));
      // Takes the part before a dash among the first 8 characters: "4000-" gives "4000".
      const std::size_t dash = detail.account.find('-');
      const std::string account = dash != std::string::npos && dash < 8 ? detail.account.substr(0, dash) : "";
      if (SameIgnoringASCIICase(account, trans.contra)) {
        // For CI and CP the contra amount is read from the credit side, otherwise from the debit
        // side. If several lines match, the last one wins.
        contra = trans.type == TypeCode("CI") || trans.type == TypeCode("CP") ? detail.credit : detail.debit;
        contraFound = true;
      }
    }
    const bool cashOrInvoice = trans.type == TypeCode("CR") || trans.type == TypeCode("CI") ||
                               trans.type == TypeCode("CP") || trans.type == TypeCode("DI");
    // The gross is compared only once debits and credits agree, so an unbalanced transaction gives
    // one line here, not two.
    if (std::fabs(debit - credit) >= kTolerance)
      Problem(FormatLine("Transaction seq=%u, debit = %0.2f, credit = %0.2f", unsigned(trans.sequence), debit, credit));
    else if (contraFound && !trans.foreign && std::fabs(contra - trans.gross) >= kTolerance && cashOrInvoice)
      Problem(FormatLine("Transaction seq=%u, gross = %0.2f, details = %0.2f, contra = %0.2f", unsigned(trans.sequence),
                         trans.gross, debit, contra));
  }

  struct SLedger {
    std::map<std::int16_t, double> actual;
    double total = 0;
  };

  MDiagnosticFeedback& mFeedback;
  std::map<std::string, SLedger> mLedgers;  // by Concat, in key order
  std::vector<STrans> mTransactions;
  std::vector<SDetail> mDetails;
  // Also holds parents that match no transaction; those lines are what the orphan loop finds.
  std::map<std::uint32_t, std::vector<std::size_t>> mDetailsOf;  // detail indexes by ParentSeq
  std::uint32_t mDone = 0;
  int mProblems = 0;
};

}  // namespace

void CrossCheckTransactions(MDiagnosticFeedback& feedback) {
  for (std::int16_t table : {kLedgerTable, kTransactionTable, kDetailTable}) PostingServices().NotifyTablesChanged(table, 0);
  // Cleared before the early return, so a count from a former run does not survive even when no
  // periods are installed.
  feedback.balanceErrors = 0;
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  // Only the user's stop is caught; other exceptions pass on to the caller.
  try {
    CCrossCheck(feedback).Run(*periods);
  } catch (const SDiagnosticCancelled&) {
    feedback.Log("### Diagnostic cancelled ###");
  }
}

// The figures of the account enquiry: which ledgers an account code or a range of accounts
// stands for, their sum as one ledger, the balances grid's rows and the detail lines behind
// the movements of a period range, with unposted transactions included on request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object.h"

class CLedger;
class CSelection;
class CTypelessLedger;

// A range of accounts: conditions on the Ledger table (empty or blank: any).
struct AccountRange {
  std::string type = "  ";        // account type, two letters
  std::string systemType = "  ";  // system type, two letters
  std::string category;
  std::string classification;
  std::string department;
  std::string codePattern = "@";  // on the combined code; '?' one character, '@' any sequence
};

// "Range: " and the range's conditions, each followed by ", " (the system type, else the
// type; category; classification; department; the pattern in double quotes); the final
// separator removed when the text is longer than 7 characters.
std::string RangeDescription(const AccountRange& range);

// The ledgers of an account code: "1000-XYZ" one department, "1000" every department (the
// currency-difference ledger "~~DEL" left out unless inBaseCurrency with several currencies
// on). A code holding '@' is cut before it.
Owned<CSelection> LedgersOfAccountCode(const std::string& code, bool inBaseCurrency);
// The ledgers of a range; below the master security level only those of accounts the user's
// level may see.
Owned<CSelection> LedgersOfRange(const AccountRange& range);

// The sum of the ledgers as one ledger, bound to a Ledger selection of its own, which the
// caller disposes with it.
// With several currencies on, the currency-difference ledgers ("~~DEL") are not summed
// themselves: the amounts show in the accounts' own currency, named by currency; when the
// accounts are of more than one currency the difference ledgers of the foreign ones are
// added and the sum is in the base currency (currency empty).
struct LedgerSum {
  Owned<CSelection> bound;
  Owned<CTypelessLedger> total;
  std::int32_t ledgers = 0;
  std::int32_t unread = 0;  // ledgers of the set deleted meanwhile, left out of the sum
  std::string currency;  // empty: the base currency
  bool mixed = false;
};
// accountCode: the ledgers of one account code, summed as found (its difference ledger
// counts when the selection holds it: the base-currency view).
LedgerSum SumLedgers(CSelection& ledgers, bool accountCode = false);

// The chart's breakdown of a set of ledgers: kinds 4 account, 5 department, 6 category, 7
// classification (the ledger's fields) and -14, -15, -16 category 2 to 4, -19 currency (the
// account's fields; an empty currency is the base currency's code). Groups come in the order
// their keys were first met. More than 40 groups drop the breakdown (tooMany), unless
// mergeSmall: then the groups whose largest balance is smallest go, one at a time, into the
// group "*****" ("-all others-") until 7 are left besides it.
struct BreakdownGroup {
  std::string key;
  Owned<CTypelessLedger> ledger;
};
struct AccountBreakdown {
  Owned<CSelection> bound;
  std::vector<BreakdownGroup> groups;
  bool tooMany = false;
};
constexpr char kOtherGroupKey[] = "*****";
AccountBreakdown BreakdownLedgers(CSelection& ledgers, std::int16_t kind, bool mergeSmall);

// A chart point of the ledger in the period: the movement for profit-and-loss types (CS, EX,
// IN, SA), else the balance; negated for IN, SA, CL and TL (so that income and liabilities
// rise); the budget A likewise.
struct ChartPoint {
  double value = 0;
  std::int32_t budget = 0;
};
ChartPoint ChartPointOf(CLedger& ledger, std::uint16_t accountType, std::int16_t period);

// One row of the balances grid: the period, its opening balance, movement and closing
// balance, and budget A.
struct BalanceRow {
  std::int16_t period = 0;
  double opening = 0, movement = 0, closing = 0;
  std::int32_t budget = 0;
};
// From the current period back to the first period with data (at least the current one).
std::vector<BalanceRow> BalanceRows(CLedger& ledger);

// The detail lines of the ledgers whose Period lies from..to (inclusive).
Owned<CSelection> MovementLines(CSelection& ledgers, std::int16_t from, std::int16_t to);

// Reads the unposted balances a server report gives, one line per ledger and period
// ("%19s\t%d\t%lf": the combined code on a ledger's first line, "-" or nothing after it;
// the period; the balance), into a new temporary-ledger table, installed. Reading ends at a
// line that does not give the three values; a line for a period outside the window (or a
// first line without a code) discards the table and answers false, so the caller builds it
// locally instead.
bool ReadUnpostedBalancesText(const std::string& text);

// Builds the table of unposted ledgers for its scope, so that ledger balances include the
// unposted transactions; disposes it at the end. ok() is false when it could not be built.
class StUnpostedBalances {
 public:
  explicit StUnpostedBalances(bool include);
  ~StUnpostedBalances();
  StUnpostedBalances(const StUnpostedBalances&) = delete;
  StUnpostedBalances& operator=(const StUnpostedBalances&) = delete;
  bool ok() const { return mOk; }

 private:
  bool mBuilt = false;
  bool mOk = true;
};

// Unposted and cash-basis ledgers: the temporary ledgers a report or enquiry reads instead
// of the real ones. Each starts as a copy of its real ledger's 92 balances and receives the
// extra amounts with the posting rules (ledger_posting.h): "include unposted" adds the lines
// of unposted transactions; the cash basis takes sales and purchase invoices out and puts
// back the share of each that was paid, in the period of its payment. While the table
// exists (script/temp_ledger.h), CLedger::RBalance of a code with a temporary ledger
// answers from it; the report disposes the table when it is done. Nothing here writes to
// the document. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/object.h"
#include "foundation/string_table.h"

class CRecord;
class CSelection;
class CTempLedger;

// Report options that ask for temporary ledgers.
constexpr std::uint32_t kLedgersIncludeUnposted = 0x0002;
constexpr std::uint32_t kLedgersCashBasis = 0x1000;

// The entry point of reports and enquiries: builds the temporary-ledger table the options
// ask for (none: nothing is built), the cash basis from firstPeriod (the report's first
// period). False when the report should stop (the user chose "Cancel", or the books could
// not be put on the cash basis: a message has been shown); the table is then disposed.
bool BuildReportLedgers(std::uint32_t options, std::int16_t firstPeriod);
// Disposes the table the report used.
void DisposeReportLedgers();

// Makes a new temporary-ledger table of the unposted transactions (Status not "P"; orders
// and quotes, which never post, left out; sales and purchase invoices left out when asked)
// and posts their lines into it. include is cleared when the table could not be made and
// the user chose to go on without it; false for "Cancel". unposted receives the selection
// of those transactions when given (the caller disposes it). replace false adds to the
// table already installed (the cash basis) instead of making a new one.
bool BuildUnpostedLedgers(bool& include, CSelection** unposted, bool leaveOutInvoices, bool replace = true);

// Makes a new table on the cash basis from firstPeriod. False on "Cancel" or when the
// books cannot be put on the cash basis (the table is disposed and a message shown).
bool BuildCashBasisLedgers(std::int16_t firstPeriod);

// Posts lines into temporary ledgers with fractions: what the cash basis keeps between the
// lines it posts (the ledger record, the P&L carry table, the running total and the last
// AR or AP control ledger touched).
class CPseudoPoster {
 public:
  CPseudoPoster();
  ~CPseudoPoster();
  CPseudoPoster(const CPseudoPoster&) = delete;
  CPseudoPoster& operator=(const CPseudoPoster&) = delete;

  // The temporary ledger of code in the installed table, made from the real ledger when
  // absent; null when there is no such ledger.
  CTempLedger* GetTempLedger(const std::string& code);
  // Posts fraction of every line of lines into period (0: each line's own Period; periods
  // before the 92-period window move up to its oldest period); the cent differences of the
  // fractions go to the AR or AP control ledger the lines touched. False with error set when
  // a temporary ledger cannot be made, or the fractions leave a difference with no control
  // ledger to take it ("missing ARAPControl") or a whole transaction does not balance
  // ("bad transactions").
  bool Post(CSelection& lines, std::int16_t period, double fraction);
  const std::string& Error() const { return mError; }

  // Posts one line with the posting rules into its temporary ledger (and the P&L carry).
  bool PostWhole(CRecord& line);

 private:
  bool AddCarry(std::int16_t carryStart);
  void AddToPeriods(CTempLedger& ledger, std::int16_t from, double amount);

  Owned<CRecord> mLedger;
  CStringTable mCarry;
  std::map<std::string, std::pair<std::uint16_t, std::uint16_t>> mKinds;  // code -> Type, System
  std::string mError;
};

// Takes out of the temporary ledgers, in each invoice's own period, the share of each
// posted invoice of invoices that was still unpaid at the end of period a.
bool RemoveUnpaidInvoiceAmounts(CPseudoPoster& poster, CSelection& invoices, std::int16_t a);
// Puts back, in each receipt's or payment's period, the share of every invoice it paid.
bool AddPaidInvoiceAmounts(CPseudoPoster& poster, CSelection& receipts);

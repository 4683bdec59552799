// The GST/VAT return of one cycle, computed: which posted, not yet reported transactions
// count on the sales side (received) and the purchase side (paid), on the invoice basis or
// on the payments basis (in proportion to each allocation), each detail line's tax split
// into its GST and secondary parts, the per-code totals (CGSTTab) that finalisation stores
// and posts, the anomaly check of lines whose tax does not match their code's rate, and the
// journals that touch the tax control accounts. The report writer prints the result
// (reports/gst_return_report.h); this unit reads records and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;

// Sides of a return.
constexpr int kGSTReceived = 1;  // sales: receipts CR, invoices DI
constexpr int kGSTPaid = 2;      // purchases: payments CP, invoices CI

// The totals of one key: a tax code, or a currency code followed by the tax code.
struct CGSTEntry {
  std::string key;
  double receivedGST = 0, receivedNet = 0;
  std::int16_t receivedCount = 0;
  double receivedPST = 0;
  double paidGST = 0, paidNet = 0;
  std::int16_t paidCount = 0;
  double paidPST = 0;
  bool anomalous = false;  // some line of this key failed the anomaly check
};

// The per-key totals of a return, in the order keys were first met.
class CGSTTab {
 public:
  // Adds to the key's received (side 1) or paid (any other side) fields, appending a zero
  // entry first when the key (compared without ASCII case) is new. With a currency the key
  // is the currency (empty: baseCurrency) followed by the code. gst and net are rounded to
  // cents (halves to even on the magnitude), pst is not.
  CGSTEntry& Add(const std::string& code, double gst, double net, double pst, int side, std::int16_t count,
                 const std::string* currency = nullptr, const std::string& baseCurrency = "");
  // The entry of the key (without ASCII case, the later one wins); null when absent.
  CGSTEntry* Find(const std::string& key);
  // Sum over all keys of receivedGST less paidGST: the net tax payable.
  double NetTotal() const;
  std::vector<CGSTEntry> entries;
};

// One detail row ("and Details") as printed: the code with "•" when anomalous.
struct SGSTDetailRow {
  std::string code, account, description;
  double net = 0, gst = 0, secondary = 0, gross = 0;
  bool anomalous = false;
};

// One transaction row: type, date, reference, description and amounts after its factor.
struct SGSTTransactionRow {
  std::string type, reference, description, currency;
  Date1904 date = 0;
  double net = 0, gst = 0, secondary = 0, gross = 0;
  bool anomalous = false;
  std::uint32_t slot = 0;  // the transaction's record, for the row's link
  std::vector<SGSTDetailRow> details;
};

// One side of the return: its basis, its rows and its summary as it stood when printed.
struct SGSTSide {
  int side = kGSTReceived;
  bool invoiceBasis = true;
  // Invoice basis: cash receipts or payments without allocations, then invoices.
  // Payments basis: `invoices` stays empty; every row is in `cash`.
  std::vector<SGSTTransactionRow> cash, invoices;
  CGSTTab summary;  // the main table after this side, anomaly marks of the moment
};

// A journal line posted to a tax control account, and the per-account totals.
struct SGSTJournalLine {
  std::string reference, account;
  double debit = 0, credit = 0;
};

// What the document says about the cycle and its labels.
struct SGSTReturnSettings {
  std::int16_t cycle = 0;
  int months = 2;
  Date1904 endDate = 0;
  bool incomeInvoiceBasis = true;
  bool expensesInvoiceBasis = true;
  std::string companyName, taxName = "GST", gstLabel = "GST", secondaryLabel = "Secondary", baseCurrency;
  bool us = false;  // a US document has no grand total of both sides
  // Not 0: a reprint of that finalised cycle, counting what its finalisation stamped
  // (TaxCycle = cycle on cash, -cycle on invoices, GSTCycle = cycle on allocations) over
  // every posted transaction; the anomaly check then uses the full rate only.
  std::int16_t reprintCycle = 0;
};

// A computed return.
struct SGSTReturn {
  SGSTReturnSettings settings;
  bool combinedTax = false;  // CombinedTaxInUse while it ran: the secondary column shows
  SGSTSide sides[2];
  CGSTTab main;         // per tax code
  CGSTTab byCurrency;   // per currency and code, conversion lines left out
  std::vector<std::string> currencies;  // the base currency, then each one met
  int journalCount = 0;
  std::vector<SGSTJournalLine> journalLines;   // in the order met
  std::vector<SGSTJournalLine> journalTotals;  // one per account
  bool anomaly = false;
  double total = 0;  // main.NetTotal()
  bool cancelled = false;  // the user stopped the run (Escape): the figures are incomplete
};

// The settings of the open document (cycle, months, end date, bases, labels) as the tax
// table's document settings and the reference globals give them.
SGSTReturnSettings CurrentGSTReturnSettings();

// Computes the return over source: posted transactions dated on or before the cycle's end
// and not yet reported (the caller selects them). CombinedTaxInUse is forced on for the
// run when the table has a composite code and the cycle ends before 1 July 2011, and put
// back afterwards. The source's cursor moves; its members stay.
SGSTReturn ComputeGSTReturn(CSelection& source, const SGSTReturnSettings& settings);

// The anomaly tolerance of a line: 0.15 in a foreign currency, else 0.02.
double GSTAnomalyTolerance(const std::string& currency);

/*
 * Answers an enquiry, given as named parameters, with plain text whose cells are separated by
 * tabs. EnquiryText picks a branch by the kind parameter; the branch selects records through the
 * figures functions, lets them calculate, and lays out the result. The privilege for the kind is
 * tested before records are selected. A failure comes back as nothing with the reason in error,
 * while success leaves error as it was. No state is held here between calls, but an account answer
 * that includes unposted transactions relies on a temporary ledger table that lives while the
 * answer is built.
 */
#include "books/enquiries/enquiry_text.h"

#include <cstdio>

#include "accounting/periods.h"
#include "accounting/typeless_ledger.h"
#include "books/enquiries/account_figures.h"
#include "books/enquiries/payments_history.h"
#include "books/enquiries/sales_figures.h"
#include "books/enquiries/sales_matrix.h"
#include "books/enquiries/stock_figures.h"
#include "documents/privileges.h"
#include "foundation/associative_list.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"

namespace {

// Two decimals and no thousands separators, so 1234.5 gives "1234.50". Text beyond 63 characters
// would be cut, not written past the buffer.
std::string Amount(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A switch is on for the exact text "1"; "true" or "01" leave it off.
bool On(const AssociativeList& parameters, const char* name) { return parameters.Lookup(name) == "1"; }

std::string PeriodName(std::int16_t period) {
  Str255 name = {0};
  return PStrToString(CPeriods::Installed()->GetPeriodAndYearName(period, name));
}

// A field of the table by name; 0 for an empty name, -1 for one the table lacks.
std::int16_t FieldByName(std::int16_t table, const std::string& name) {
  if (name.empty()) return 0;
  Str255 text;
  StringToPStr(name, text);
  const std::int16_t field = FindFieldIndex(table, text);
  // Any lookup result that is not positive becomes -1, which keeps 0 free to mean that no field
  // was asked for.
  return field > 0 ? field : -1;
}

// A code takes precedence over the range conditions, which are then not read. With from or to
// given the answer is the detail lines; otherwise it is the balances grid, followed by the
// breakdown series when one is named.
std::optional<std::string> AccountText(const AssociativeList& p, std::string& error) {
  Owned<CSelection> ledgers;
  const std::string code = p.Lookup("code");
  if (!code.empty()) {
    ledgers = LedgersOfAccountCode(code, On(p, "base"));
  } else {
    AccountRange range;
    // The range wants exactly two characters: "" becomes two blanks, which means any type, "C"
    // becomes "C " and "CASH" is cut to "CA".
    auto two = [](std::string text) { return (text + "  ").substr(0, 2); };
    range.type = two(p.Lookup("type"));
    range.systemType = two(p.Lookup("system"));
    range.category = p.Lookup("category");
    range.classification = p.Lookup("classification");
    range.department = p.Lookup("department");
    const std::string pattern = p.Lookup("pattern");
    range.codePattern = pattern.empty() ? "@" : pattern;
    ledgers = LedgersOfRange(range);
  }
  // Must be built before the ledgers are summed or broken down and must live until the text is
  // complete, because balances include unposted transactions only while its table exists. Each
  // return below disposes the table through the destructor.
  StUnpostedBalances unposted(On(p, "unposted"));
  if (!unposted.ok()) {
    error = "unposted transactions could not be included";
    return std::nullopt;
  }
  // Also reached when the ledgers exist but the user's security level hides them, so both cases
  // get the same answer.
  if (ledgers->Count() == 0) {
    error = "no such account";
    return std::nullopt;
  }
  const std::string from = p.Lookup("from"), to = p.Lookup("to");
  std::string text;
  // One bound is enough to ask for lines; the other one defaults to the current period. With
  // current period 120, from "118" and no to, the lines of 118 to 120 are listed. Text that is not
  // a number reads as 0.
  if (!from.empty() || !to.empty()) {
    const std::int16_t current = CPeriods::Installed()->Current();
    const auto first = std::int16_t(from.empty() ? current : std::atoi(from.c_str()));
    const auto last = std::int16_t(to.empty() ? current : std::atoi(to.c_str()));
    Owned<CSelection> lines = MovementLines(*ledgers, first, last);
    Owned<CRecord> line(NewRecordForTable(kDetailTable));
    line->AttachSelection(lines.get());
    text = "Sequence\tPeriod\tAccount\tDebit\tCredit\tDescription\n";
    for (std::int32_t i = 0; i < lines->Count(); ++i) {
      // A line that cannot be loaded is left out of the list and does not fail the enquiry.
      if (!line->LoadAt(i)) continue;
      text += std::to_string(RawField32(*line, DetailFields::ParentSeq)) + "\t" +
              std::to_string(RawField16(*line, DetailFields::Period)) + "\t" +
              line->GetFieldString(DetailFields::Account) + "\t" + Amount(line->GetNumber(DetailFields::Debit)) + "\t" +
              Amount(line->GetNumber(DetailFields::Credit)) + "\t" + line->GetFieldString(DetailFields::Description) +
              "\n";
    }
    return text;
  }
  // For an account code the ledgers are summed as found, so the currency-difference ledger counts
  // if base put it in the selection. For a range the flag is false, and SumLedgers adds difference
  // ledgers only when the accounts are of more than one currency.
  LedgerSum sum = SumLedgers(*ledgers, !code.empty());
  text = "Period\tOpening\tMovement\tClosing\tBudget\n";
  for (const BalanceRow& row : BalanceRows(*sum.total))
    text += std::to_string(row.period) + "\t" + Amount(row.opening) + "\t" + Amount(row.movement) + "\t" +
            Amount(row.closing) + "\t" + std::to_string(row.budget) + "\n";
  const std::string breakdown = p.Lookup("breakdown");
  if (breakdown.empty()) return text;
  // The chart's breakdown kinds by the Breakdown popup's texts.
  const std::pair<const char*, std::int16_t> kinds[] = {{"Account", 4},     {"Department", 5},  {"Category", 6},
                                                        {"Classification", 7}, {"Category 2", -14}, {"Category 3", -15},
                                                        {"Category 4", -16},   {"Currency", -19}};
  std::int16_t kind = 0;
  // Names must match exactly, including case. No listed kind is 0, so 0 after the loop means that
  // the name was not found; the grid already built is then dropped and only the error is returned.
  for (const auto& [name, value] : kinds)
    if (breakdown == name) kind = value;
  if (kind == 0) {
    error = "unknown breakdown";
    return std::nullopt;
  }
  const AccountBreakdown groups = BreakdownLedgers(*ledgers, kind, On(p, "merge"));
  // Without merge, more than 40 groups come back as an empty list with tooMany set, so this notice
  // stands in place of the series and the grid above it remains.
  if (groups.tooMany) text += "Breakdown has too many series to display in a graph\n";
  const std::int16_t current = CPeriods::Installed()->Current();
  for (const BreakdownGroup& group : groups.groups)
    text += "Series\t" + (group.key == kOtherGroupKey ? std::string("-all others-") : group.key) + "\t" +
            Amount(group.ledger->RBalance(current)) + "\n";
  return text;
}

// The grid rows of a name or item calculation, then one line per breakdown series with its
// totals over the window.
std::string GridText(const EnquiryFigures& figures, const std::vector<int>& columns, const char* heading) {
  std::string text = heading;
  for (int row = 0; row < SalesMatrixRowCount(); ++row) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      text += (c ? "\t" : "") + SalesMatrixCell(figures.Totals(), true, row, columns[c]);
    text += "\n";
  }
  // Each series has one total per period; they are added up here so that a series takes a single
  // line.
  for (const EnquiryFigures::Series& series : figures.AllSeries()) {
    PeriodTotals sum;
    for (const PeriodTotals& t : series.totals) {
      sum.first += t.first;
      sum.value += t.value;
      sum.cost += t.cost;
    }
    text += "Series\t" + series.key + "\t" + Amount(sum.first) + "\t" + Amount(sum.value) + "\n";
  }
  if (figures.TooManySeries()) text += "Breakdown has too many series to display in a graph\n";
  return text;
}

// The count a name or item request asks for, after its privilege; nothing with error set.
std::optional<SalesCount> CountOf(const AssociativeList& p, bool purchases, std::int16_t privilege, std::int16_t table,
                                  std::string& error) {
  // Tested before the field name is looked up, so a request without the privilege gets the same
  // answer whether or not its breakdown field exists.
  if (!CheckPrivilege(privilege, true)) {
    error = "privilege violation";
    return std::nullopt;
  }
  SalesCount count{purchases, On(p, "unposted"), FieldByName(table, p.Lookup("breakdown"))};
  // Only -1, an unknown name, is refused; 0 goes on as a count without breakdown.
  if (count.breakdownField < 0) {
    error = "unknown field";
    return std::nullopt;
  }
  return count;
}

// A find text takes precedence over a code. The purchases flag chooses the privilege and how names
// are found, and also goes into the count.
std::optional<std::string> NameText(const AssociativeList& p, bool purchases, std::string& error) {
  const std::optional<SalesCount> count =
      CountOf(p, purchases, purchases ? kSupplierPurchasesPrivilege : kCustomerSalesPrivilege, kNameTable, error);
  if (!count) return std::nullopt;
  Owned<CSelection> transactions;
  const std::string find = p.Lookup("find");
  if (find.empty()) {
    transactions = TransactionsOfNameCode(p.Lookup("code"));
  } else {
    Owned<CSelection> names = NamesFound(find, purchases);
    // A null selection means that the find was cancelled. One that is merely empty passes on and
    // is counted like any other.
    if (!names) {
      error = "* cancelled *";
      return std::nullopt;
    }
    transactions = TransactionsOfNames(*names);
  }
  const EnquiryFigures figures = CountNameTransactions(*transactions, *count);
  return GridText(figures, {kMatrixPeriod, kMatrixFirst, kMatrixValue}, "Period\tCount\tValue\n");
}

// Works as NameText does, but on detail lines, and the side comes from a parameter of its own
// because the kind is "item" for sales and purchases alike.
std::optional<std::string> ItemText(const AssociativeList& p, std::string& error) {
  const bool purchases = On(p, "purchases");
  const std::optional<SalesCount> count =
      CountOf(p, purchases, purchases ? kItemPurchasesPrivilege : kItemSalesPrivilege, kProductTable, error);
  if (!count) return std::nullopt;
  Owned<CSelection> lines;
  const std::string find = p.Lookup("find");
  if (find.empty()) {
    lines = DetailsOfItemCode(p.Lookup("code"));
  } else {
    Owned<CSelection> items = ItemsFound(find);
    if (!items) {
      error = "* cancelled *";
      return std::nullopt;
    }
    lines = DetailsOfItems(*items);
  }
  const EnquiryFigures figures = CountItemLines(*lines, *count);
  // GridText matches headings to columns by position only, so the column list and the heading must
  // be changed together. The cost and margin columns are given for sales alone.
  if (purchases) return GridText(figures, {kMatrixPeriod, kMatrixFirst, kMatrixValue}, "Period\tQty\tCost $\n");
  return GridText(figures, {kMatrixPeriod, kMatrixFirst, kMatrixValue, kMatrixCost, kMatrixMargin, kMatrixMarginPercent},
                  "Period\tQty\tValue\tCost\tMargin\tMargin (%)\n");
}

std::optional<std::string> StockText(const AssociativeList& p, std::string& error) {
  if (!CheckPrivilege(kStockEnquiryPrivilege, true)) {
    error = "privilege violation";
    return std::nullopt;
  }
  const bool historic = On(p, "historic"), unposted = On(p, "unposted");
  std::optional<StockFigures> figures = StockOfItem(p.Lookup("code"), historic, unposted);
  if (!figures) {
    error = "no such item";
    return std::nullopt;
  }
  std::string text = figures->description + "\n";
  if (!figures->inventoried) text += "\xE2\x80\xA2 This is not an inventoried item \xE2\x80\xA2\n";
  // The present stock levels are left out of a historic enquiry, which shows just the description
  // and the three tab totals.
  if (!historic)
    text += "Stock on Hand:\t" + Amount(figures->onHand) + "\nCommitted:\t" + Amount(figures->committed) +
            "\nOn Order:\t" + Amount(figures->onOrder) + "\nOn Transfer:\t" + Amount(figures->inTransfer) +
            "\nEffective Stock:\t" + Amount(figures->Effective()) + "\n";
  // The first index is the historic flag used as 0 or 1, the second the tab number, so historic
  // with tab 1 reads "Incoming". The order of the names must follow that of StockTab's values.
  const char* names[2][3] = {{"Committed", "On Order", "On Transfer"}, {"Outgoing", "Incoming", "Transfers"}};
  for (int tab = 0; tab < 3; ++tab) {
    Owned<CSelection> lines = StockTabLines(*figures->lines, historic, unposted, StockTab(tab));
    Owned<CRecord> line(NewRecordForTable(kDetailTable));
    line->AttachSelection(lines.get());
    double quantity = 0;
    // Sums the lines that load, whereas the number of lines printed below is the size of the
    // selection.
    for (std::int32_t i = 0; i < lines->Count(); ++i)
      if (line->LoadAt(i)) quantity += line->GetNumber(DetailFields::StockQty);
    text += std::string(names[historic][tab]) + "\t" + std::to_string(lines->Count()) + " lines\t" +
            Amount(quantity) + "\n";
  }
  return text;
}

// Transactions of the name (a code ending in "." every code beginning with it) whose Type
// matches pattern and whose Status is posted.
Owned<CSelection> PostedOfName(const std::string& code, const std::string& typePattern) {
  Owned<CSelection> transactions = TransactionsOfNameCode(code);
  // The patterns are converted to stored form and kept in named variables because Search receives
  // only a pointer to their data, which must stay valid during the call.
  const auto type = StoredTextValue(kTransactionTable, TransactionFields::Type, typePattern);
  const auto status = StoredTextValue(kTransactionTable, TransactionFields::Status, "P@");
  // Both searches narrow the name's transactions in turn. If either fails, the selection is
  // emptied, so that transactions of another type or status are not shown as posted ones.
  if (transactions->Search(kSearchNarrow | kSearchPatternFlag, TransactionFields::Type, kRelationEqual,
                           std::intptr_t(type.data())) != noErr ||
      transactions->Search(kSearchNarrow | kSearchPatternFlag, TransactionFields::Status, kRelationEqual,
                           std::intptr_t(status.data())) != noErr)
    transactions->Clear();
  return transactions;
}

// Builds the major and minor rows first, from payments or from invoices, then prints the aging of
// the name and one line per row.
std::optional<std::string> HistoryText(const AssociativeList& p, std::string& error) {
  const bool creditor = On(p, "creditor");
  if (!CheckPrivilege(creditor ? kCreditorHistoryPrivilege : kDebtorHistoryPrivilege, true)) {
    error = "privilege violation";
    return std::nullopt;
  }
  const std::string code = p.Lookup("code");
  const bool incomplete = On(p, "incomplete");
  HistoryRows rows;
  Owned<CSelection> transactions;
  if (On(p, "payments")) {
    transactions = PostedOfName(code, creditor ? "CP@" : "CR@");
    PaymentMajorRows(*transactions, incomplete, rows);
  } else {
    // Incomplete invoices are picked by the type pattern itself: a creditor gives "CII" with
    // incomplete on and "CI@", any type starting with CI, without it. For payments the flag goes
    // to PaymentMajorRows instead.
    const std::string type = creditor ? "CI" : "DI";
    transactions = PostedOfName(code, incomplete ? type + "I" : type + "@");
    InvoiceMajorRows(*transactions, rows);
  }
  // One selection and one record serve all rows: the selection is emptied and given the row's slot
  // each time, so position 0 is that row's transaction.
  Owned<CSelection> shown(NewSelection(kTransactionTable));
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(shown.get());
  const NameAging aging = AgingOfNames(code);
  std::string text = "90+\t" + Amount(aging.d90) + "\n60\t" + Amount(aging.d60) + "\n30\t" + Amount(aging.d30) +
                     "\nCurrent\t" + Amount(aging.current) + "\nTHEY OWE\t" + Amount(aging.TheyOwe()) +
                     "\nWE OWE\t" + Amount(aging.creditor) + "\n";
  text += "Row\tType\tOurRef\tDate\tGross\n";
  Str255 date = {0};
  for (const HistoryRow& row : rows.Rows()) {
    text += row.Major() ? "major\t" : "minor\t";
    // A negative slot marks a row with no transaction behind it; its texts come from the row
    // itself, and the amount cell stays empty when it has none.
    if (row.transactionSlot < 0) {
      const HistoryRowTexts cells = TextsOfRowWithoutTransaction(row);
      StartNumFormatter().FormatDate(0, cells.date, date);
      text += cells.type + "\t" + cells.description + "\t" + PStrToString(date) + "\t" +
              (cells.hasAmount ? Amount(cells.amount) : std::string()) + "\n";
      continue;
    }
    shown->Clear();
    shown->AddRecordBySlot(row.transactionSlot);
    // The row keeps its line, holding just "major" or "minor", when its transaction cannot be
    // loaded.
    if (!record->LoadAt(0)) {
      text += "\n";
      continue;
    }
    double gross = record->GetNumber(TransactionFields::Gross);
    // A minor row shows the amount of its allocation, not the whole transaction: if 40.00 of a
    // 100.00 payment was allocated, it shows 40.00. The gross remains if the allocation cannot be
    // loaded.
    if (!row.Major()) {
      Owned<CSelection> allocations(NewSelection(kPaymentsTable));
      Owned<CRecord> allocation(NewRecordForTable(kPaymentsTable));
      allocation->AttachSelection(allocations.get());
      allocations->AddRecordBySlot(row.allocationSlot);
      if (allocation->LoadAt(0)) gross = allocation->GetNumber(PaymentsFields::Amount);
    }
    StartNumFormatter().FormatDate(0, RawField32(*record, TransactionFields::TransDate), date);
    // Cut to the two letters of the main type, so "CII" shows as "CI".
    text += record->GetFieldString(TransactionFields::Type).substr(0, 2) + "\t" +
            record->GetFieldString(TransactionFields::OurRef) + "\t" + PStrToString(date) + "\t" + Amount(gross) +
            "\n";
  }
  return text;
}

}  // namespace

std::optional<std::string> EnquiryText(const AssociativeList& parameters, std::string& error) {
  const std::string kind = parameters.Lookup("kind");
  if (kind == "account") {
    // The account privilege is tested here because AccountText does not do it; the functions for
    // the other kinds test their own.
    if (!CheckPrivilege(kAccountEnquiryPrivilege, true)) {
      error = "privilege violation";
      return std::nullopt;
    }
    return AccountText(parameters, error);
  }
  if (kind == "customer" || kind == "supplier") return NameText(parameters, kind == "supplier", error);
  if (kind == "item") return ItemText(parameters, error);
  if (kind == "stock") return StockText(parameters, error);
  if (kind == "history") return HistoryText(parameters, error);
  error = "unknown kind";
  return std::nullopt;
}

/*
 * Fits the general sales enquiry to names and their transactions. CSalesEnquiry is given the
 * control numbers and the table and field descriptions at construction, and the overrides here
 * supply the record lookups, counts, titles and totals, several of them switching on the purchases
 * flag. Two file-level variables link the window to the rest of the program: sOpen points to the
 * window set up last, and sRequest holds what RequestCustomerSales left for it, which the window
 * hands out through Request.
 */
#include "enquiry/windows/customer_sales_enquiry.h"

#include <algorithm>
#include <iterator>

#include "controls/popup.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/record_window_request.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"
#include "ui/framework/window_factory.h"

namespace {

enum : std::int16_t {
  E_CODE = 1, C_CALC = 2, B_ICON = 3, B_SEEREC = 4, T_GRAPHNAME = 5, M_WHAT = 6, L_LIST2 = 7, M_PERIOD = 8,
  M_PERIOD2 = 9, L_LIST = 10, L_LIST3 = 11, R_LINE = 13, R_BARS = 14, C_AVERAGE = 15, L_TABS = 16, T_DESC = 17,
  B_GO = 18, B_SPECIFY = 19, M_ACCOUNT = 20, M_SERIES = 21, L_TOOL = 22
};

// Matched to the members by position, so the order here must follow SalesEnquiryItems. The 0 fills
// a place for which this window has no control number.
const SalesEnquiryItems kItems{L_LIST2, E_CODE,   M_PERIOD, C_CALC, M_PERIOD2, L_LIST,    L_LIST3, R_LINE,
                               R_BARS,  B_ICON,   B_SEEREC, M_WHAT, 0,         C_AVERAGE, L_TABS,  T_DESC,
                               B_GO,    B_SPECIFY, M_ACCOUNT, M_SERIES, L_TOOL, T_GRAPHNAME};

const SalesEnquiryKind kKind{"name",
                             kNameTable,
                             NameFields::Code,
                             NameFields::Name,
                             kTransactionTable,
                             1006,
                             1017,
                             1016,
                             105,
                             106,
                             101,
                             "Customer Sales Enquiry",
                             "Supplier Purchases Enquiry",
                             "Names",
                             "Select names in the list then click the Sales/Enquiry icon in the toolbar",
                             true};

// The Breakdown popup's first entries: None, a separator, Code, Category1 to Category4,
// Colour; the later ones are named after their Name field.
constexpr std::int16_t kBreakdownFields[] = {0, 0, NameFields::Code, NameFields::Category1, NameFields::Category2,
                                             NameFields::Category3, NameFields::Category4, NameFields::Colour};

// A plain pointer that does not own the window; Setup sets it and Dispose clears it.
CEnquiryName* sOpen = nullptr;
SalesRequest sRequest;
const ProcessStateReset kReset([] {
  sOpen = nullptr;
  // Assigning a fresh request also releases any selection of names still held in the old one.
  sRequest = SalesRequest();
});

}  // namespace

CEnquiryName::CEnquiryName() : CSalesEnquiry(kItems, kKind) {}

void CEnquiryName::Setup(void* parameter) {
  // Set before the base Setup, so that whatever runs during it can already find this window
  // through OpenedCustomerSalesEnquiry.
  sOpen = this;
  CSalesEnquiry::Setup(parameter);
}

void CEnquiryName::Dispose() {
  // A window opened later may have taken over sOpen, and disposing of the earlier one must not
  // clear the later one's pointer.
  if (sOpen == this) sOpen = nullptr;
  CSalesEnquiry::Dispose();
}

// Returned by reference, so the caller works on the stored request itself and can move the
// selection out of it.
SalesRequest& CEnquiryName::Request() { return sRequest; }

// The transaction list pane comes from the window factory, which the program fills.
CRecordList* CEnquiryName::MakeList() { return new_by_enum_as<CRecordList>(kTransactionListPaneType); }

// The two kind arguments trade places with the mode: 0 and -1 for purchases, -1 and 0 for sales.
bool CEnquiryName::CheckCode(CXEditText& field) {
  // The dot rule (a negative kind) lets "AB." stand for every code beginning with it.
  return CheckNameCode(field, nullptr, purchases ? 0 : -1, purchases ? -1 : 0, false, false, 0);
}

Owned<CSelection> CEnquiryName::RowsOfCode(const std::string& code) { return TransactionsOfNameCode(code); }
Owned<CSelection> CEnquiryName::RowsOfSet(CSelection& names) { return TransactionsOfNames(names); }
Owned<CSelection> CEnquiryName::SetFound(const std::string& expression) { return NamesFound(expression, purchases); }

EnquiryFigures CEnquiryName::Count(CSelection& transactions, const SalesCount& count) {
  return CountNameTransactions(transactions, count);
}

// The from and to bounds and the C_CALC tick affect movements only; the orders tab ignores them.
// The second selection is not needed for names.
Owned<CSelection> CEnquiryName::TabRows(CSelection& all, CSelection&, bool orders, std::int16_t from,
                                        std::int16_t to) {
  if (orders) return NameOrderTransactions(all, purchases);
  return NameMovementTransactions(all, from, to, IsSet(C_CALC));
}

// Returns the Name field to break down by, or 0 for no breakdown. Entry 3 reads index 2 of
// kBreakdownFields and gives Code, while None and the separator give 0. Entries from 9 on lie past
// that table and are found by using their text as a field name.
std::int16_t CEnquiryName::BreakdownField() {
  const std::int16_t item = GetPopupItem(M_SERIES);
  if (item < 1) return 0;
  if (std::size_t(item) <= std::size(kBreakdownFields)) return kBreakdownFields[item - 1];
  auto* popup = dynamic_cast<CPopup*>(GetPane(M_SERIES));
  if (!popup) return 0;
  Str255 name;
  StringToPStr(popup->GetItemText(item), name);
  // A negative index, as for a text that is no field name, becomes 0 and so means no breakdown.
  return std::max<std::int16_t>(0, FindFieldIndex(kNameTable, name));
}

std::string CEnquiryName::BreakdownTitle(std::int16_t field) {
  if (field == NameFields::Code) return "Name";
  // Relies on the four category fields having consecutive numbers: Category3 is two past Category1
  // and becomes "Category 3".
  if (field >= NameFields::Category1 && field <= NameFields::Category4)
    return "Category " + std::to_string(field - NameFields::Category1 + 1);
  // Colour and the later fields take the popup's current text, so the title is right only while
  // the popup still shows the field passed in.
  auto* popup = dynamic_cast<CPopup*>(GetPane(M_SERIES));
  return popup ? popup->ValueText() : std::string();
}

std::string CEnquiryName::SeriesName() { return purchases ? "Net Purchases" : "Net Sales"; }

// The count is of transaction records, and the total is the net sum over the same selection.
SelectionSum CEnquiryName::SumOf(CSelection& transactions) {
  SelectionSum sum;
  sum.countLabel = "Number of selected lines:";
  sum.count = transactions.Count();
  sum.lines.push_back({"Total:", SumTransactionsNet(transactions)});
  return sum;
}

// The caption is the item GraphItems lists, and it has to be set again whenever the purchases flag
// changes.
void CEnquiryName::ModeChanged() {
  SetTextString(T_GRAPHNAME, purchases ? "Graph of Net Purchases" : "Graph of Net Sales");
}

std::vector<std::int16_t> CEnquiryName::GraphItems() const { return {T_GRAPHNAME}; }

// The highlighted rows are transactions already, so no lookup is needed. The result is built from
// a clone, leaving the list's own selection alone, and belongs to the caller.
Owned<CSelection> CEnquiryName::TransactionsOf(CSelection& highlighted) {
  Owned<CSelection> copy(NewSelection(kTransactionTable));
  copy->UseSelection(dynamic_cast<CSelection*>(highlighted.Clone()), true);
  return copy;
}

// Only stores the request, replacing an earlier one as a whole; it opens no window. The
// selection's ownership passes to sRequest, and the caller's pointer is given up.
void RequestCustomerSales(const std::string& code, Owned<CSelection> names, bool purchases) {
  sRequest.code = code;
  sRequest.set = std::move(names);
  sRequest.purchases = purchases;
}

// Null when no window is recorded as open, so callers must check it.
CEnquiryName* OpenedCustomerSalesEnquiry() { return sOpen; }

// The cast down holds because both sOpen and the window made by the lambda are CEnquiryName
// objects. sOpen is not assigned here: the new window's Setup does that.
CEnquiryName* OpenCustomerSalesEnquiry(bool forceNew) {
  return static_cast<CEnquiryName*>(OpenEnquiryWindow(
      sOpen, []() -> CEnquiryBase* { return new CEnquiryName; }, kCustomerSalesForm, forceNew));
}

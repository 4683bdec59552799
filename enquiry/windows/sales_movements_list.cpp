/*
 * Works out two kinds of cell itself, the quantity an open order line still has to bring and the
 * line's net with its currency. Other cells, and all cells in cached mode, go to the base list.
 * Both of its own cells need the line's parent transaction, so a row that does not load or has no
 * parent shows empty text.
 */
#include "enquiry/windows/sales_movements_list.h"

#include "books/enquiries/movement_cells.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/transaction.h"

namespace {

constexpr std::int16_t kQuantityFormat = 11;

bool AmountColumn(std::int16_t field) { return field == -1 || field == -126; }

}  // namespace

std::string CSalesMovementsList::GetText(std::int32_t row, std::int16_t column) {
  const std::int16_t field = ColumnField(column);
  // The quantity column is special in orders mode only; otherwise the base list shows the stored
  // StockQty.
  const bool quantity = ordersMode && field == DetailFields::StockQty;
  if (CachedMode() || (!quantity && !AmountColumn(field))) return CMovementsList::GetText(row, column);
  if (!LoadRow(row) || !Record()) return {};
  CRecord& line = *Record();
  CRecord* parent = Parent(line);
  if (!parent) return {};
  if (quantity) {
    const double left = OrdersModeQuantity(
        parent->GetFieldString(TransactionFields::Type), line.GetNumber(DetailFields::StockQty),
        line.GetNumber(DetailFields::BackorderQty), line.GetNumber(DetailFields::OrderQty),
        line.GetNumber(DetailFields::PrevShipQty));
    Str255 text = {0};
    StartNumFormatter().FormatNumber(kQuantityFormat, left, text);
    return PStrToString(text);
  }
  const double net = static_cast<CDetail&>(line).RNet(static_cast<CTransaction*>(parent)->TypeCode());
  return AmountWithCurrency(net, parent->GetFieldString(TransactionFields::Currency));
}

std::string CSalesMovementsList::GetColumnExpressions() {
  return CRecordList::GetColumnExpressions() + SalesMovementHiddenColumns();
}

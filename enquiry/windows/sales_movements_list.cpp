#include "enquiry/windows/sales_movements_list.h"

#include "enquiry/enquiries/movement_cells.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

namespace {

constexpr std::int16_t kQuantityFormat = 11;

bool AmountColumn(std::int16_t field) { return field == -1 || field == -126; }
// A column of the line's transaction's field (-n: Transaction field n).
bool TransactionFieldColumn(std::int16_t field) { return field < -1 && field > -126; }

}  // namespace

CSalesMovementsList::CSalesMovementsList() = default;
CSalesMovementsList::~CSalesMovementsList() = default;

CRecord* CSalesMovementsList::Parent(CRecord& line) {
  const std::uint32_t sequence = RawField32(line, DetailFields::ParentSeq);
  if (mParent && sequence == mLoaded) return mParent.get();
  if (!mParents) {
    mParents.reset(NewSelection(kTransactionTable));
    mParent.reset(NewRecordForTable(kTransactionTable));
    mParent->AttachSelection(mParents.get());
  }
  mLoaded = 0;
  if (mParents->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) !=
          noErr ||
      mParents->Count() != 1 || !mParent->LoadAt(0)) {
    LogMessage("[ERROR] missing trans seq %d", int(sequence));
    return nullptr;
  }
  mLoaded = sequence;
  return mParent.get();
}

std::string CSalesMovementsList::GetText(std::int32_t row, std::int16_t column) {
  if (column < 0 || std::size_t(column) >= columns.columns.size()) return CRecordList::GetText(row, column);
  const std::int16_t field = columns.columns[std::size_t(column)].field;
  if (field == DetailFields::Account) return AccountCellText(CRecordList::GetText(row, column));
  const bool quantity = ordersMode && field == DetailFields::StockQty;
  const bool transactionField = TransactionFieldColumn(field);
  if (!quantity && !transactionField && !AmountColumn(field)) return CRecordList::GetText(row, column);
  if (!LoadRow(row) || !Record()) return {};
  CRecord& line = *Record();
  CRecord* parent = Parent(line);
  if (!parent) return {};
  if (transactionField) {
    Str255 text = {0};
    parent->GetFieldText(std::int16_t(-field), text);
    return PStrToString(text);
  }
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

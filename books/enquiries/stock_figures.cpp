/*
 * Gathers an item's stock position and sorts the detail lines behind it into lists of stock going
 * out, coming in and being transferred. StockOfItem finds the item and has the product fill the
 * quantities and the line selection in one call. StockTabLines narrows such a selection to one tab
 * by looking at each line's parent transaction, and SumStockLines adds up the result. Pass the
 * same historic flag throughout, since both tab functions choose their rules by it.
 */
#include "books/enquiries/stock_figures.h"

#include "foundation/int_set.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"

namespace {

// Product.Flags: built from components.
constexpr std::uint32_t kProductBuilt = 0x400;

bool Starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whether a line (its own two-letter TransactionType, its transaction's Type and Status)
// belongs on the tab.
bool OnTab(std::uint16_t lineType, const std::string& type, const std::string& status, bool historic,
           bool includeUnposted, StockTab tab) {
  const bool sale = Starts(type, "DI") || type == "CR";
  const bool purchase = Starts(type, "CI") || type == "CP";
  if (tab == StockTab::kTransfer)
    return lineType == TwoCharCode('J', 'N') && (!historic || includeUnposted || status == "P");
  const bool out = tab == StockTab::kOut;
  if (historic) return (out ? sale : purchase) && (includeUnposted || status == "P");
  // Without unposted transactions the line's own type decides, and the status is not looked at.
  if (!includeUnposted) return lineType == (out ? TwoCharCode('S', 'O') : TwoCharCode('P', 'O'));
  // With them, an unposted "DI" or "CR" joins the out tab beside the "SOI" orders; a posted "DI"
  // does not.
  return ((out ? sale : purchase) && status == "U") || type == (out ? "SOI" : "POI");
}

}  // namespace

std::optional<StockFigures> StockOfItem(const std::string& code, bool historic, bool includeUnposted) {
  Owned<CSelection> items(NewSelection(kProductTable));
  // Kept in a variable because the search receives just the address of its bytes.
  const auto value = StoredTextValue(kProductTable, ProductFields::Code, code);
  // An empty code is refused before searching, and a code that matches several items counts as not
  // found.
  if (code.empty() || items->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(value.data())) !=
                          noErr ||
      items->Count() != 1)
    return std::nullopt;
  Owned<CRecord> record(NewRecordForTable(kProductTable));
  record->AttachSelection(items.get());
  if (!record->LoadAt(0)) return std::nullopt;
  auto& item = static_cast<CProduct&>(*record);
  StockFigures figures;
  figures.description = item.GetFieldString(ProductFields::Description);
  figures.sellPrice = item.GetSellPrice('A', 0, 1, nullptr, false);
  const std::uint32_t flags = RawField32(item, ProductFields::Flags);
  figures.inventoried = flags & kProductStocked;
  figures.built = flags & kProductBuilt;
  figures.lines.reset(NewSelection(kDetailTable));
  item.OrderAwareStock(&figures.committed, &figures.onOrder, &figures.inTransfer, figures.lines.get(), historic,
                       includeUnposted);
  figures.onHand = item.GetNumber(ProductFields::StockOnHand);
  return figures;
}

Owned<CSelection> StockTabLines(CSelection& source, bool historic, bool includeUnposted, StockTab tab) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->UseSelection(&source, false);
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  line->AttachSelection(lines.get());
  Owned<CSelection> parents(NewSelection(kTransactionTable));
  Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(parents.get());
  std::uint32_t loaded = 0;
  // Positions are marked first and cut after the loop, because removing lines on the way would
  // shift the index used for loading. Lines that are skipped stay unmarked and so drop out.
  CSet keep(lines->Count());
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const std::uint32_t parent = RawField32(*line, DetailFields::ParentSeq);
    // Neighbouring lines of one transaction reuse the loaded parent, which saves a search per
    // line.
    if (parent != loaded) {
      if (parents->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) !=
              noErr ||
          parents->Count() != 1 || !transaction->LoadAt(0))
        continue;
      loaded = parent;
    }
    if (OnTab(RawField16(*line, DetailFields::TransactionType), transaction->GetFieldString(TransactionFields::Type),
              transaction->GetFieldString(TransactionFields::Status), historic, includeUnposted, tab))
      keep.Select(i);
  }
  lines->KeepPositions(keep);
  return lines;
}

StockLinesSum SumStockLines(CSelection& lines, bool historic, StockTab tab) {
  StockLinesSum sum;
  Owned<CRecord> record(NewRecordForTable(kDetailTable));
  record->AttachSelection(&lines);
  auto& line = static_cast<CDetail&>(*record);
  const bool onOrder = !historic && tab == StockTab::kIn;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    ++sum.lines;
    if (onOrder) {
      // What is still to come: 10 ordered with 4 shipped earlier adds 6.
      sum.quantity += line.GetNumber(DetailFields::OrderQty) - line.GetNumber(DetailFields::PrevShipQty);
      sum.value += line.RNet(TwoCharCode('P', 'O'));
    } else {
      // Stock quantity 4 with 6 on backorder adds 10, but 4 in the historic view.
      sum.quantity += line.GetNumber(DetailFields::StockQty) + (historic ? 0 : line.GetNumber(DetailFields::BackorderQty));
      // Debit less credit, so a line credited with 50 adds -50.
      sum.value += line.GetNumber(DetailFields::Debit) - line.GetNumber(DetailFields::Credit);
    }
  }
  return sum;
}

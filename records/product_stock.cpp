// The stock figures of CProduct: stock and stocktake counts by location and serial or
// batch number (the Inventory table), the stock of a batch left after sales orders, the
// effective stock on hand with unposted lines counted, and the order-aware figures of the
// item window. On a server document recent enough the server works out the effective and
// order-aware figures on its copy (op 109); the other figures come from the same searches
// through the server's selections.
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "foundation/base64.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// The stock figures of the product code from the server (op 109 "prod" and the further
// parameters); false when the request could not be made.
bool ServerStockFigures(const std::string& code, ServerRequestParams more, ServerReplyValues& reply) {
  // The parameters arrive as a copy, so putting the item first leaves the caller's list as it was.
  // The code is sent as hex digits, whatever bytes it holds.
  more.insert(more.begin(), {"prod", HexEncodeBytes(code.data(), code.size())});
  return SendServerRequest(kServerOpStockFigures, more, &reply);
}
double ReplyQuantity(ServerReplyValues& reply, const char* name) { return std::strtod(reply[name].c_str(), nullptr); }

// Quantities within this of zero are nil in the order-aware figures.
constexpr double kNilQuantity = 0.0001;
// A pass of OrderAwareStock restarts when a line vanishes under it; it gives up after this
// many restarts and answers from the lines it could read.
constexpr int kOrderAwareRestarts = 8;

// A null pointer and a Pascal string of length 0 both give the empty string, so searches by
// location or identifier treat the two alike, as the unnamed one.
std::string Text(const unsigned char* text) { return text ? PStrToString(text) : std::string(); }

// Searches a text field of the selection's table: equal (or not equal) to text, '@' ending
// a pattern when pattern.
OSErr SearchText(CSelection* selection, std::int16_t conjunction, std::int16_t field, const std::string& text,
                 std::int16_t relation = kRelationEqual, bool pattern = false) {
  // Search takes the address of the stored bytes as an integer, so value has to stay alive as a
  // named local until the call returns.
  const auto value = StoredTextValue(selection->TableNumber(), field, text);
  const std::int16_t flags = pattern ? kSearchPatternFlag : 0;
  return selection->Search(std::int16_t(conjunction | flags), field, relation, std::intptr_t(value.data()));
}

// The Inventory records whose ProductSeq is productSeq.
Owned<CSelection> InventoryOf(std::uint32_t productSeq) {
  Owned<CSelection> inventory(NewSelection(kInventoryTable));
  // Here the number itself is passed, not an address as for text. A failed search leaves the
  // selection cleared, so narrowing and summing afterwards do not work on whatever was selected
  // before.
  if (inventory->Search(kSearchNew, InventoryFields::ProductSeq, kRelationEqual, std::intptr_t(productSeq)) != noErr)
    inventory->Clear();
  return inventory;
}

// The sum of a numeric field over the selection's records.
double SumOver(CSelection* selection, std::initializer_list<std::int16_t> fields) {
  Owned<CRecord> row(NewRecordForTable(selection->TableNumber()));
  row->AttachSelection(selection);
  double sum = 0;
  for (std::int32_t i = 0; i < selection->Count(); ++i)
    if (row->LoadAt(i))
      for (std::int16_t field : fields) sum += row->GetNumber(field);
  return sum;
}

// The journal kind of a stock journal: bits 8 to 10 of the transaction's Flags.
std::uint32_t StockJournalKind(CRecord& transaction) { return (RawField32(transaction, TransactionFields::Flags) >> 8) & 7; }

bool IsJournal(const std::string& type) { return type.size() >= 2 && type.compare(0, 2, "JN") == 0; }

// Buying units per selling unit as the item's lines count them; never 0.
double ConversionFactorOf(CProduct& product, std::uint32_t flags) {
  if ((flags & kProductSerialTracked) != 0) return 1;
  const double factor = product.GetNumber(ProductFields::ConversionFactor);
  // The result divides purchase quantities, so a factor of 0 is replaced by 1 to keep the figures
  // finite.
  return factor == 0 ? 1 : factor;
}

// The detail lines of unposted transactions (not sales or purchase order copies, SOC and
// POC), kept between calls of EffectiveStockOnHand while the Transaction and Detail tables
// stay as they were; dropped when either changes and when the document closes.
struct UnpostedLines {
  Owned<CSelection> details;
  std::uint32_t transactionChanges = 0;
  std::uint32_t detailChanges = 0;
};
UnpostedLines* sUnposted = nullptr;

void DropUnpostedLines() {
  delete sUnposted;
  sUnposted = nullptr;
}
const ProcessStateReset kResetUnpostedLines([] { DropUnpostedLines(); });

// The result is borrowed and lasts until the next drop or rebuild, so callers must neither free
// nor narrow it. Null means that a search or the join failed; nothing is kept then and the next
// call tries again.
CSelection* CurrentUnpostedLines() {
  // Both counts are read before the searches. If a table changes while the set is being built, the
  // stored counts are already out of date and the next call rebuilds.
  const std::uint32_t transactions = GetFileChangeCount(kTransactionTable);
  const std::uint32_t details = GetFileChangeCount(kDetailTable);
  if (sUnposted && sUnposted->transactionChanges == transactions && sUnposted->detailChanges == details)
    return sUnposted->details.get();
  DropUnpostedLines();
  // Takes the transactions whose Status is not P, then narrows twice to remove SOC and POC.
  // EffectiveStockOnHand would ignore lines of those types anyway; leaving them out here keeps the
  // set smaller.
  Owned<CSelection> open(NewSelection(kTransactionTable));
  if (SearchText(open.get(), kSearchNew, TransactionFields::Status, "P", kRelationNotEqual) != noErr ||
      SearchText(open.get(), kSearchNarrow, TransactionFields::Type, "SOC", kRelationNotEqual) != noErr ||
      SearchText(open.get(), kSearchNarrow, TransactionFields::Type, "POC", kRelationNotEqual) != noErr) {
    return nullptr;
  }
  auto* lines = new UnpostedLines;
  lines->details.reset(NewSelection(kDetailTable));
  if (lines->details->Join(open.get(), true, -1, -1) != noErr) {
    delete lines;
    return nullptr;
  }
  lines->transactionChanges = transactions;
  lines->detailChanges = details;
  sUnposted = lines;
  return sUnposted->details.get();
}

// A detail line and its transaction, read together by position.
class LineReader {
 public:
  // The detail selection is borrowed: it must outlive the reader and keep its positions while
  // lines are read by number. The transaction selection belongs to the reader's own record, as
  // ownsSelection marks, because Read searches it anew for each line.
  explicit LineReader(CSelection* details)
      : mDetail(NewRecordForTable(kDetailTable)), mTransaction(NewRecordForTable(kTransactionTable)) {
    mDetail->AttachSelection(details);
    mTransaction->AttachSelection(NewSelection(kTransactionTable));
    mTransaction->ownsSelection = 1;
  }
  // Reads line n: 0 read, 1 the line is gone, 2 its transaction is gone.
  int Read(std::int32_t n) {
    if (!mDetail->LoadAt(n)) return 1;
    // The line's ParentSeq is looked up as a SequenceNumber and has to find exactly one
    // transaction; none, several or a failed load all answer 2.
    const std::uint32_t parent = RawField32(*mDetail, DetailFields::ParentSeq);
    CSelection* transactions = mTransaction->Selection();
    if (transactions->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) !=
            noErr ||
        transactions->Count() != 1 || !mTransaction->LoadAt(0)) {
      return 2;
    }
    Str255 type = {0};
    mTransaction->ShortFieldText(TransactionFields::Type, type);
    // Set only on success, so after a nonzero result Type still holds the type of an earlier line.
    mType = PStrToString(type);
    return 0;
  }
  CRecord& Detail() { return *mDetail; }
  CRecord& Transaction() { return *mTransaction; }
  const std::string& Type() const { return mType; }
  double Number(std::int16_t field) { return mDetail->GetNumber(field); }

 private:
  Owned<CRecord> mDetail;
  Owned<CRecord> mTransaction;
  std::string mType;
};

}  // namespace

void ForgetUnpostedStockLines() { DropUnpostedLines(); }

// ---- By location ----

std::uint32_t CProduct::InventoryLink() { return selection ? selection->CurrentSequenceNumber() : 0; }

Owned<CSelection> CProduct::InventoryRecords() { return InventoryOf(InventoryLink()); }

// Serves stock and both stocktake counts: inventoryField is summed over the matching Inventory
// records, productField holds the item's total. A named location is answered from its records, the
// unnamed one as what remains of the total. A failed search gives 0.
double CProduct::LocationFigure(std::int16_t inventoryField, std::int16_t productField, const unsigned char* location,
                                const unsigned char* identifier) {
  const double total = GetNumber(productField);
  if (!ProductServices().StockLocationsInUse()) return total;
  Owned<CSelection> inventory = InventoryRecords();
  const std::string named = Text(location);
  if (named.empty()) {
    if (SearchText(inventory.get(), kSearchNarrow, InventoryFields::Location, "", kRelationNotEqual) != noErr) return 0;
    // With a total of 14 and named locations holding 7 and 2, the unnamed one gets 5. The
    // identifier plays no part here.
    return total - SumOver(inventory.get(), {inventoryField});
  }
  // A location ending in "@" names every location it begins.
  const bool pattern = named.back() == '@';
  if (SearchText(inventory.get(), kSearchNarrow, InventoryFields::Location, named, kRelationEqual, pattern) != noErr)
    return 0;
  // A null identifier, or one that starts with '@', takes all serial or batch numbers together.
  // The length is tested first because the byte after a zero length is not part of the string.
  if (!identifier || (identifier[0] > 0 && identifier[1] == '@')) return SumOver(inventory.get(), {inventoryField});
  if (SearchText(inventory.get(), kSearchNarrow, InventoryFields::Identifier, Text(identifier)) != noErr) return 0;
  // One record for the location and identifier; none counts as nothing counted.
  Owned<CRecord> row(NewRecordForTable(kInventoryTable));
  row->AttachSelection(inventory.get());
  return inventory->Count() > 0 && row->LoadAt(0) ? row->GetNumber(inventoryField) : 0;
}

double CProduct::StockForLocation(const unsigned char* location) {
  // Null asks for the whole item, an empty string for the unnamed location. The test has to come
  // first, as LocationFigure reads both as empty: with locations in use, 20 on hand and 9 of them
  // in named locations, null gives 20 and empty gives 11.
  if (!location) return GetNumber(ProductFields::StockOnHand);
  return LocationFigure(InventoryFields::Qty, ProductFields::StockOnHand, location, nullptr);
}

double CProduct::StocktakeNewQtyForLocation(const unsigned char* location, const unsigned char* identifier) {
  return LocationFigure(InventoryFields::StockTakeNewQty, ProductFields::StockTakeNewQty, location, identifier);
}

double CProduct::StocktakeStartQtyForLocation(const unsigned char* location, const unsigned char* identifier) {
  return LocationFigure(InventoryFields::StockTakeStartQty, ProductFields::StockTakeStartQty, location, identifier);
}

// Records a count and brings the item's StockTakeNewQty into line. The Inventory record is written
// here, but the item is changed in memory only, so the caller has to write it. On false the item's
// total has been left alone.
bool CProduct::SetStocktakeQuantity(double quantity, const unsigned char* location, const unsigned char* identifier) {
  const bool tracked = (Flags() & kProductTracked) != 0;
  const std::string id = Text(identifier);
  const std::string named = Text(location);
  if (!tracked && !id.empty()) {
    LogMessage("[ERROR] batch# supplied for non-batch-tracked product");
    return false;
  }
  if (tracked && id.empty()) {
    LogMessage("[ERROR] serial not supplied for stocktake quantity");
    return false;
  }
  double total = quantity;
  const std::uint32_t productSeq = InventoryLink();
  if (!named.empty() || tracked) {
    Owned<CSelection> inventory = InventoryOf(productSeq);
    if (SearchText(inventory.get(), kSearchNarrow, InventoryFields::Location, named) != noErr ||
        SearchText(inventory.get(), kSearchNarrow, InventoryFields::Identifier, id) != noErr) {
      return false;
    }
    Owned<CRecord> row(NewRecordForTable(kInventoryTable));
    row->AttachSelection(inventory.get());
    if (inventory->Count() > 0) {
      // An existing record is read with a lock before it is changed, since old below has to be the
      // value that this write replaces.
      inventory->GoToFirst();
      row->ReadWithLock();
    } else {
      // No record yet: the three fields searched for above are filled in, so the next count finds
      // this record and updates it instead of adding a second.
      row->Clear();
      SetField32(*row, InventoryFields::ProductSeq, productSeq);
      SetTextField(*row, InventoryFields::Location, named);
      SetTextField(*row, InventoryFields::Identifier, id);
    }
    const double old = row->GetNumber(InventoryFields::StockTakeNewQty);
    SetDoubleField(*row, InventoryFields::StockTakeNewQty, quantity);
    if (row->Write() != noErr) return false;
    // The total moves by the difference alone: with 10 in total and 3 counted at B, a new count of
    // 7 gives 7 - 3 + 10 = 14.
    total = quantity - old + GetNumber(ProductFields::StockTakeNewQty);
  } else if (ProductServices().StockLocationsInUse()) {
    // The unnamed location's count has no record here, so the total is rebuilt: a count of 4 with
    // 7 and 2 in the named locations gives 13. Records that carry an identifier are left out
    // because the item is not tracked.
    Owned<CSelection> inventory = InventoryOf(productSeq);
    if (SearchText(inventory.get(), kSearchNarrow, InventoryFields::Location, "", kRelationNotEqual) != noErr ||
        SearchText(inventory.get(), kSearchNarrow, InventoryFields::Identifier, "") != noErr) {
      return false;
    }
    total = quantity + SumOver(inventory.get(), {InventoryFields::StockTakeNewQty});
  }
  SetDoubleField(*this, ProductFields::StockTakeNewQty, total);
  return true;
}

// ---- Against orders and unposted lines ----

double CProduct::AvailableStockForBatch(std::uint32_t productSeq, const unsigned char* code,
                                        const unsigned char* batch, const unsigned char* location,
                                        std::uint32_t leaveOut) {
  // Exactly one Inventory record must match the item, location and batch. None or several give 0,
  // as does a search that fails further down, so in doubt nothing is available.
  Owned<CSelection> inventory = InventoryOf(productSeq);
  if (SearchText(inventory.get(), kSearchNarrow, InventoryFields::Location, Text(location)) != noErr ||
      SearchText(inventory.get(), kSearchNarrow, InventoryFields::Identifier, Text(batch)) != noErr ||
      inventory->Count() != 1) {
    return 0;
  }
  const double inStock = SumOver(inventory.get(), {InventoryFields::Qty});
  Owned<CSelection> orders(NewSelection(kTransactionTable));
  if (SearchText(orders.get(), kSearchNew, TransactionFields::Type, "SOI") != noErr) return 0;
  // A nonzero leaveOut takes one order out of the count, so its own lines do not reduce the
  // figure; 0 takes out none.
  if (leaveOut != 0 &&
      orders->Search(kSearchNarrow, TransactionFields::SequenceNumber, kRelationNotEqual, std::intptr_t(leaveOut)) !=
          noErr) {
    return 0;
  }
  Owned<CSelection> lines(NewSelection(kDetailTable));
  if (lines->Join(orders.get(), true, -1, -1) != noErr ||
      SearchText(lines.get(), kSearchNarrow, DetailFields::StockCode, Text(code)) != noErr ||
      SearchText(lines.get(), kSearchNarrow, DetailFields::StockLocation, Text(location)) != noErr ||
      SearchText(lines.get(), kSearchNarrow, DetailFields::SerialNumber, Text(batch)) != noErr) {
    return 0;
  }
  // Lines of 2 with 1 on backorder and of 3, against 10 in stock, leave 10 - 3 - 3 = 4. The result
  // is negative when orders hold more than is there.
  return inStock - SumOver(lines.get(), {DetailFields::StockQty, DetailFields::BackorderQty});
}

double CProduct::EffectiveStockOnHand(CProduct* product) {
  if (!product) {
    DropUnpostedLines();
    return 0;
  }
  // A request that fails falls through to the local calculation, so the caller gets a figure
  // either way.
  if (ServerAnswersRequest(kServerOpStockFigures)) {
    Str255 code = {0};
    product->ShortFieldText(ProductFields::Code, code);
    ServerReplyValues reply;
    if (ServerStockFigures(PStrToString(code), {}, reply)) return ReplyQuantity(reply, "effSOH");
  }
  const std::uint32_t flags = product->Flags();
  double stock = 0;
  if ((flags & kProductCountedStock) != 0)
    stock = product->GetNumber(ProductFields::Count);
  else if ((flags & kProductStocked) != 0)
    stock = product->GetNumber(ProductFields::StockOnHand);

  CSelection* unposted = CurrentUnpostedLines();
  if (!unposted) return stock;
  Str255 code = {0};
  product->ShortFieldText(ProductFields::Code, code);
  // The intersection is made on a fresh selection of the item's lines, because narrowing the kept
  // set would spoil it for other items.
  Owned<CSelection> lines(NewSelection(kDetailTable));
  if (SearchText(lines.get(), kSearchNew, DetailFields::StockCode, PStrToString(code)) != noErr) return stock;
  lines->IntersectWith(unposted);

  const double factor = ConversionFactorOf(*product, flags);
  double sold = 0, ordered = 0, journalled = 0;
  LineReader reader(lines.get());
  for (std::int32_t n = 0; n < lines->Count(); ++n) {
    // Lines that vanished or lost their transaction are passed over, where OrderAwareStock would
    // restart.
    if (reader.Read(n) != 0) continue;
    const std::string& type = reader.Type();
    if (type == "SOI") {
      sold += reader.Number(DetailFields::BackorderQty) + reader.Number(DetailFields::StockQty);
    } else if (type == "POI") {
      ordered += reader.Number(DetailFields::StockQty) / factor;
    } else if (IsJournal(type)) {
      const std::uint32_t kind = StockJournalKind(reader.Transaction());
      if (kind == 1 || kind == 2 || kind == 4 || kind == 5) journalled += reader.Number(DetailFields::StockQty);
    }
  }
  return stock - sold + ordered + journalled;
}

// Three paths lead to the figure: the server's reply, the historic search and the local count of
// unposted lines. The selection in lines is an output too: it is filled with the lines that go
// with the figure, not merely read. The three output pointers may be null.
double CProduct::OrderAwareStock(double* committedOut, double* onOrderOut, double* transfersOut,
                                 CSelection* lines, bool historic, bool includeUnposted) {
  const double onHand = GetNumber(ProductFields::StockOnHand);
  Str255 codeText = {0};
  ShortFieldText(ProductFields::Code, codeText);
  const std::string code = PStrToString(codeText);
  // The server leaves the lines that count in its own copy of the selection.
  if (lines && lines->IsServerSelection() && ServerAnswersRequest(kServerOpStockFigures, "history")) {
    ServerReplyValues reply;
    if (ServerStockFigures(code, {{"id", std::to_string(lines->ServerIdForRequest())},
                                  {"historic", historic ? "1" : "0"},
                                  {"incl_unposted", includeUnposted ? "1" : "0"}},
                           reply)) {
      lines->AdoptServerCount(std::int32_t(std::strtol(reply["num_selected"].c_str(), nullptr, 10)));
      if (committedOut) *committedOut = ReplyQuantity(reply, "effSOHcommitted");
      if (onOrderOut) *onOrderOut = ReplyQuantity(reply, "effSOHcommittedonorder");
      if (transfersOut) *transfersOut = ReplyQuantity(reply, "onxfer");
      return ReplyQuantity(reply, "effSOH");
    }
  }
  if (historic) {
    // The types are gathered first and narrowed to posted status afterwards; adding a type after
    // the narrowing would let its unposted transactions in. The figure is the plain stock on hand,
    // and the output pointers are not written on this path.
    Owned<CSelection> posted(NewSelection(kTransactionTable));
    if (SearchText(posted.get(), kSearchNew, TransactionFields::Type, "CR") == noErr &&
        SearchText(posted.get(), kSearchAdd, TransactionFields::Type, "CP") == noErr &&
        SearchText(posted.get(), kSearchAdd, TransactionFields::Type, "DI@", kRelationEqual, true) == noErr &&
        SearchText(posted.get(), kSearchAdd, TransactionFields::Type, "CI@", kRelationEqual, true) == noErr &&
        SearchText(posted.get(), kSearchAdd, TransactionFields::Type, "JN@", kRelationEqual, true) == noErr &&
        SearchText(posted.get(), kSearchNarrow, TransactionFields::Status, "P") == noErr &&
        lines->Join(posted.get(), true, -1, -1) == noErr) {
      SearchText(lines, kSearchNarrow, DetailFields::StockCode, code);
    }
    return onHand;
  }

  const double factor = ConversionFactorOf(*this, Flags());
  double committed = 0, onOrder = 0, transfers = 0;
  for (int pass = 0;; ++pass) {
    // The totals start from zero and the lines are searched afresh on each pass, so lines counted
    // before a restart are not counted twice.
    committed = onOrder = transfers = 0;
    if (SearchText(lines, kSearchNew, DetailFields::StockCode, code) != noErr) break;
    Owned<CSelection> open(NewSelection(kTransactionTable));
    Owned<CSelection> openLines(NewSelection(kDetailTable));
    if (SearchText(open.get(), kSearchNew, TransactionFields::Status, "P", kRelationNotEqual) != noErr ||
        openLines->Join(open.get(), true, -1, -1) != noErr) {
      break;
    }
    lines->IntersectWith(openLines.get());
    const std::int32_t count = lines->Count();
    // Collects the positions of the lines to keep. The selection is not reduced while it is being
    // read, since that would shift the positions n refers to.
    Owned<CSet> keep(new CSet(count));
    LineReader reader(lines);
    bool restart = false;
    for (std::int32_t n = 0; n < count && !restart; ++n) {
      const int read = reader.Read(n);
      if (read != 0) {
        LogMessage(read == 1 ? "[ERROR] Product form: Detail record deleted, Committed stock calculation restarting..."
                             : "[ERROR] Product form: Trans deleted, Committed stock calculation restarting...");
        restart = true;
        break;
      }
      const std::string& type = reader.Type();
      const bool order = type == "SOI" || type == "POI";
      const double stockQty = reader.Number(DetailFields::StockQty);
      // CR, DII, CP and CII lines count only when includeUnposted is set; SOI and POI lines count
      // either way. SOC and POC fit no branch and drop out.
      const bool outgoing = type == "SOI" || (includeUnposted && (type == "CR" || type == "DII"));
      const bool incoming = type == "POI" || (includeUnposted && (type == "CP" || type == "CII"));
      bool stays = false;
      if (outgoing) {
        committed += stockQty + (order ? reader.Number(DetailFields::BackorderQty) : 0);
        const double amount = order ? reader.Number(DetailFields::PrevShipQty) - reader.Number(DetailFields::OrderQty)
                                    : stockQty;
        // An SOI line stays in the list while its PrevShipQty and OrderQty differ. One with 4
        // ordered and 4 shipped leaves the list, yet its StockQty has already been added to
        // committed.
        stays = !(std::fabs(amount) < kNilQuantity);
      } else if (incoming) {
        // On a POI line, 10 in OrderQty and 4 in PrevShipQty at a factor of 2 give (10 - 4) / 2 =
        // 3 on order.
        onOrder += (order ? reader.Number(DetailFields::OrderQty) - reader.Number(DetailFields::PrevShipQty) : stockQty) /
                   factor;
        stays = true;
      } else if (IsJournal(type)) {
        const std::uint32_t kind = StockJournalKind(reader.Transaction());
        if (kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6) {
          transfers += stockQty;
          stays = true;
        }
      }
      if (stays) keep->Select(n);
    }
    if (!restart) {
      lines->KeepPositions(*keep);
      break;
    }
    // pass counts from 0, so the eighth interrupted pass is the last. The totals then cover the
    // lines read before that interruption, and lines is not cut down to the kept positions.
    if (pass + 1 >= kOrderAwareRestarts) {
      LogMessage("[ERROR] Product form: committed stock left after %d restarts", kOrderAwareRestarts);
      break;
    }
  }
  if (committedOut) *committedOut = committed;
  if (onOrderOut) *onOrderOut = onOrder;
  if (transfersOut) *transfersOut = transfers;
  return onHand - committed + onOrder + transfers;
}

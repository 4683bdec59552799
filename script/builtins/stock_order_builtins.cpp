/*
 * Reads product stock and ships quantities onto order lines for scripts, each function checking
 * for a document and its arguments before it touches a record. The stock functions leave the
 * figures to CProduct. UpdateOrderLines locks the order, and the invoice if one is linked, until
 * it returns; ApplyQuantities then shares the array out over the lines, the transactions are
 * rewritten and the lines are written last. Its refusals all come before ApplyQuantities, so a
 * refused call leaves array and lines as they were. The script's array is changed in place, which
 * is how it learns what was not shipped.
 */
#include "script/builtins/stock_order_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/builtins/builtin_args.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

// Codes, batches and locations: 31 bytes.
constexpr std::size_t kCodeBytes = 31;
// These are answers the script receives as a number, not raised errors. The two can share a value:
// 17 here means a locked order, while a second argument that is not an array raises script error
// 17.
constexpr std::int32_t kUpdated = 0;
constexpr std::int32_t kRefusedLocked = 17;
constexpr std::int32_t kRefusedNotFound = 21;
constexpr std::int32_t kRefusedKind = 24;
// Links of UpdateOrderLines: none, and "complete the order whatever is outstanding".
constexpr std::int32_t kNoLink = 0;
constexpr std::int32_t kCompleteAnyway = -2;
constexpr std::uint32_t kInvoiceFromOrderLines = 0x2000000;

// The cut is made here, so the stock functions compare and search with the shortened text. Product
// names inside UpdateOrderLines' array do not pass through it.
bool CodeArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::string& out) {
  if (!TextArgument(parser, args, index, out)) return false;
  out = CutUTF8(out, kCodeBytes);
  return true;
}

// Returns the caller's buffer so that the conversion can stand inside a call. Two texts in one
// call therefore need two buffers, and a buffer must live as long as the call that reads it.
Str255& Pascal(const std::string& text, Str255& out) {
  StringToPStr(text, out);
  return out;
}

// The one product of the code, selected and read in product's selection.
bool FindProduct(CRecord& product, const std::string& code) {
  Str255 key = {0};
  CSelection* selection = product.Selection();
  // Both no match and several matches count as not found, so a duplicated code never picks a
  // product by chance. After the search the selection must be moved to its first entry before
  // ReadCurrent.
  if (selection->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(Pascal(code, key))) != noErr ||
      selection->Count() != 1) {
    return false;
  }
  selection->GoToFirst();
  return product.ReadCurrent() == noErr;
}

// The quantity an array element holds: a number, a text read as a number, else 0.
double ElementQuantity(CVariable& element) {
  ScriptValue value;
  element.GetValue(value);
  double quantity = 0;
  // The conversion works on the value itself: only if its kind has become a number does the next
  // line take it, so unreadable text gives 0. Infinite and NaN values give 0 too, which keeps them
  // out of the line's quantities.
  if (value.kind == kValueText) ValueToNumber(value);
  if (value.kind == kValueNumber && std::isfinite(value.payload.number)) quantity = value.payload.number;
  value.Clear();
  return quantity;
}

// q limited to what is outstanding, towards zero: 0..outstanding, or outstanding..0 on a
// negative order line.
double Applied(double ordered, double outstanding, double q) {
  // With 3 ordered and 2 outstanding, q of 5 gives 2; with -4 ordered and -4 outstanding, q of -10
  // gives -4. A quantity of the opposite sign, or a line already shipped beyond its order, gives
  // 0.
  return ordered >= 0 ? std::max(0.0, std::min(outstanding, q)) : std::min(0.0, std::max(outstanding, q));
}

// Holds a transaction's selection write-locked for the call.
class StLockedTransaction {
 public:
  // A lock is tried only on a record that was found, so Locked is false in both failures. Callers
  // test Found first to tell them apart.
  explicit StLockedTransaction(std::int32_t sequence) : mRecord(FindBySequence(kTransactionTable, sequence)) {
    mLocked = mRecord && mRecord->Selection()->LockSelection();
  }
  // Releases the lock on every return path, and only if this object obtained it.
  ~StLockedTransaction() {
    if (mLocked) mRecord->Selection()->UnlockSelection();
  }
  // A copy would release the same lock a second time.
  StLockedTransaction(const StLockedTransaction&) = delete;
  StLockedTransaction& operator=(const StLockedTransaction&) = delete;

  bool Found() const { return mRecord != nullptr; }
  bool Locked() const { return mLocked; }
  // Valid only after Found has answered true, as it dereferences the record.
  CTransaction& Trans() { return static_cast<CTransaction&>(*mRecord); }
  // Reads the record with its lock, lets change alter it, writes it and ends the lock.
  template <class Change>
  void Rewrite(Change change) {
    // Reads the record again under its own lock, so change works on the stored values. That record
    // lock ends after the write, while the selection's lock stays until the destructor.
    mRecord->ReadWithLock();
    change(Trans());
    mRecord->Write();
    mRecord->Selection()->UnlockCurrentRecord();
  }

 private:
  OwnedRecord mRecord;
  bool mLocked = false;
};

// Ships the array's quantities on the order's lines; true when every line is shipped.
bool ApplyQuantities(COrderLines& lines, CAssociativeArray& quantities, bool linked) {
  // Starts true, so an order without lines counts as complete.
  bool complete = true;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    CDetail& line = lines.Line(i);
    Str255 code = {0};
    line.GetShortFieldText(DetailFields::StockCode, code, 255);
    // A line without a product code matches nothing. A line without an element keeps its
    // quantities but still counts towards completeness below.
    CIdentifier* found = code[0] ? CNameTable::Lookup(&quantities, code, 1) : nullptr;
    CVariable* element = found ? found->AsVariable() : nullptr;
    const double ordered = line.GetNumber(DetailFields::OrderQty);
    double shipped = line.GetNumber(DetailFields::PrevShipQty);
    if (element) {
      const double q = ElementQuantity(*element);
      const double outstanding = ordered - shipped;
      const double applied = Applied(ordered, outstanding, q);
      // With 3 ordered, 1 shipped and q of 5, 2 are applied. Linked, PrevShipQty becomes 3 and
      // StockQty 0; unlinked, StockQty becomes 2 and PrevShipQty stays 1. Backorder is 0 both
      // ways. StockQty is replaced, not added to, so a repeated unlinked call does not accumulate.
      if (linked) {
        shipped += applied;
        SetDoubleField(line, DetailFields::PrevShipQty, shipped);
        SetDoubleField(line, DetailFields::StockQty, 0);
        SetDoubleField(line, DetailFields::BackorderQty, ordered - shipped);
      } else {
        SetDoubleField(line, DetailFields::StockQty, applied);
        SetDoubleField(line, DetailFields::BackorderQty, outstanding - applied);
      }
      // The remainder is stored at once so that the next line of the product finds it: 6 over
      // lines of 4 and 5 ships 4, leaves 2, then ships 2. The element is taken out of the table
      // before it is disposed of. An element that reads as 0 is removed as well.
      const double left = q - applied;
      if (IsOrderZero(left)) {
        quantities.Remove(element);
        element->Dispose();
      } else {
        element->mValue.SetNumber(left);
      }
    }
    // Unlinked calls leave shipped unchanged, so quantities just put in StockQty do not make a
    // line complete.
    complete = complete && IsOrderZero(ordered - shipped);
  }
  return complete;
}

}  // namespace

void IntrinsicAvailableStockForBatch(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser)) return;
  if (!CheckExactCount(parser, args, 5)) return;
  double productSeq = 0, leaveOut = 0;
  std::string code, batch, location;
  if (!NumberArgument(parser, args, 0, productSeq) || !CodeArgument(parser, args, 1, code) ||
      !CodeArgument(parser, args, 2, batch) || !CodeArgument(parser, args, 3, location) ||
      !NumberArgument(parser, args, 4, leaveOut)) {
    return;
  }
  // One buffer for each text, since all three are read by the same call.
  Str255 codeText = {0}, batchText = {0}, locationText = {0};
  SetNumberResult(result, CProduct::AvailableStockForBatch(std::uint32_t(productSeq), Pascal(code, codeText),
                                                           Pascal(batch, batchText), Pascal(location, locationText),
                                                           std::uint32_t(leaveOut)));
}

void IntrinsicProductSOHForLocation(CParser* parser, ParameterArray* args, ScriptValue* result) {
  // Set first, so every early return below, including an unknown product, answers 0.
  SetNumberResult(result, 0);
  if (!RequireDocumentAccess(parser)) return;
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string code, location = "@";  // every location
  if (!CodeArgument(parser, args, 0, code)) return;
  if (args->Count() > 1 && !CodeArgument(parser, args, 1, location)) return;
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  if (!FindProduct(*product, code)) return;
  Str255 where = {0};
  SetNumberResult(result, static_cast<CProduct&>(*product).StockForLocation(Pascal(location, where)));
}

void IntrinsicUpdateOrderLines(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!RequireDocumentAccess(parser)) return;
  if (!CheckArgumentCount(parser, args, 2)) return;
  // The answer for success is set up front; each refusal overwrites it.
  SetNumberResult(result, kUpdated);
  const ScriptValue& array = *(*args)[1];
  if (array.kind != kValueArray || !array.payload.array) return ReportError(parser, kErrTypeConversion);
  std::int32_t orderSeq = 0, link = kNoLink;
  if (!TruncatedArgument(parser, args, 0, orderSeq)) return;
  if (args->Count() > 2 && !TruncatedArgument(parser, args, 2, link)) return;

  StLockedTransaction order(orderSeq);
  if (!order.Found()) {
    LogMessage("[ERROR] UpdateOrderLines: order not found");
    return SetNumberResult(result, kRefusedNotFound);
  }
  if (!order.Locked()) {
    LogMessage("[ERROR] UpdateOrderLines: could not obtain lock on order");
    return SetNumberResult(result, kRefusedLocked);
  }
  CTransaction& trans = order.Trans();
  const std::string type = TextOf(trans, TransactionFields::Type);
  // Tested before the order's type, so a completed order with a deposit and a link is logged as a
  // deposit refusal; the answer is 24 either way.
  if (link != kNoLink && !IsOrderZero(trans.GetNumber(TransactionFields::OrderDeposit))) {
    LogMessage("[ERROR] UpdateOrderLines: order has a deposit - not supported");
    return SetNumberResult(result, kRefusedKind);
  }
  if (!SameCaseless(type, "SOI") && !SameCaseless(type, "POI")) {
    LogMessage("[ERROR] UpdateOrderLines: not an incomplete order");
    return SetNumberResult(result, kRefusedKind);
  }
  // The invoice the quantities were shipped on: of the order's side and its name.
  StLockedTransaction invoice(link > 0 ? link : 0);
  if (link > 0) {
    // Only the first two letters of the invoice's type are compared: "DII" suits a sales order. An
    // invoice for another name, or one that is locked elsewhere, is answered like a missing one,
    // with 21 and not 17.
    const std::string invoiceType = invoice.Found() ? TextOf(invoice.Trans(), TransactionFields::Type) : "";
    const bool matches = invoice.Found() && invoiceType.size() >= 2 &&
                         SameCaseless(invoiceType.substr(0, 2), SameCaseless(type, "SOI") ? "DI" : "CI") &&
                         TextOf(invoice.Trans(), TransactionFields::NameCode) == TextOf(trans, TransactionFields::NameCode);
    if (!matches || !invoice.Locked()) {
      LogMessage("[ERROR] UpdateOrderLines: invoice not found or lock not obtained");
      return SetNumberResult(result, kRefusedNotFound);
    }
  }

  COrderLines lines(trans, orderSeq, false);
  const bool shipped = ApplyQuantities(lines, *array.payload.array, link != kNoLink);
  // Without a link the order never completes here. A negative link other than -2 ships as linked
  // without an invoice, and completes only when every line is shipped.
  if (link != kNoLink && (shipped || link == kCompleteAnyway)) {
    order.Rewrite([](CTransaction& completed) {
      std::string done = TextOf(completed, TransactionFields::Type);
      // Turns "SOI" into "SOC" or "POI" into "POC". The type check above guarantees three
      // characters, so index 2 exists.
      done[2] = 'C';
      SetTextField(completed, TransactionFields::Type, done);
    });
  }
  if (link > 0) {
    invoice.Rewrite([orderSeq](CTransaction& made) {
      // Adds one bit and keeps the invoice's other flags.
      SetField32(made, TransactionFields::Flags, RawField32(made, TransactionFields::Flags) | kInvoiceFromOrderLines);
      SetField32(made, TransactionFields::OriginatingOrderSeq, std::uint32_t(orderSeq));
    });
  }
  // Stores the quantities ApplyQuantities set, with the locks still held: they end as the two
  // objects go out of scope, the invoice's first.
  lines.Write(orderSeq);
}

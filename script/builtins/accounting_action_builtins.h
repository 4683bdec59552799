// The accounting actions of scripts: SetExchangeRate, SetStocktakeForLocation and
// TransferFunds (second general table), AddStatementTransaction (general table),
// SplitOrderLine and MergeOrderLines (window table). Each checks its arguments and the
// document's state, then hands the work to the operation the windows use. A period is
// usable when it is valid, in the window, open and not locked; a date when it lies after
// the last closed period and not after the current one. Registered from
// data/intrinsics/accounting_action.tsv.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"
#include "script/operand_node.h"

class CForm;
class CParser;
struct ScriptValue;

// SetExchangeRate(currency, date, period, newRate): error 24 without "Edit Currencies"
// (before anything else, after its alert), 6 for another count than 4, 14 for a date that
// is not a date value, then 28 for an unusable period, 22 for an unusable date, 27 for a
// currency that is not exactly one currency record, 23 for a rate outside 0.0001-10000.
// Posts the revaluation journal and stores the rate; no result.
void IntrinsicSetExchangeRate(CParser* parser, ParameterArray* args, ScriptValue* result);
// SetStocktakeForLocation(productCode, count, [location], [batchNum]): 1 when the count was
// recorded, else 0. Error 20 without a document; with stocktake mode off, or a product
// code that is not exactly one product, or a product not inventoried, an "[ERROR]
// SetStocktakeForLocation: ..." line is logged and 0 answered. The count is written under
// the product's record lock.
void IntrinsicSetStocktakeForLocation(CParser* parser, ParameterArray* args, ScriptValue* result);
// TransferFunds(fromBank, toBank, date, period, ref, analysis, description, amount,
// [recAmount]): the new transfer's sequence number. Error 20 without a document, 24
// without "Banking", 6 for a count outside 8-9 (and 8 between banks of different
// currencies), 14, 28, 22 as SetExchangeRate, 21 when either account is missing or not a
// bank account, 23 for an amount below 0.009.
void IntrinsicTransferFunds(CParser* parser, ParameterArray* args, ScriptValue* result);
// AddStatementTransaction(ref, date, tofrom, desc, amt, [first]): error 48 in the record
// evaluation state, 6 for fewer than five arguments. The line (ref cut to 32 bytes, today
// for a date that is not a date value, texts cut to 255 bytes, 0 for an amount that is not
// a number; first line with a non-zero sixth number) goes to the statement being imported;
// the result is 1 when a statement took it, else 0.
void IntrinsicAddStatementTransaction(CParser* parser, ParameterArray* args, ScriptValue* result);
// SplitOrderLine(winRef, lineNum0, qty) / MergeOrderLines(winRef, lineNum0): error 6 for
// another count, 42 when winRef is not an open transaction window; then the line number
// (truncated) and qty as numbers, and the result code of the window's operation: 0 done,
// 2 no such line (merge: no next line), 3 posted, 4 no product, 5 qty not below the line's,
// 6 the grid's open edit refused to end, 7 split: a script is setting a list cell, merge:
// the next line is of another product.
void IntrinsicSplitOrderLine(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicMergeOrderLines(CParser* parser, ParameterArray* args, ScriptValue* result);

// The transaction windows as SplitOrderLine and MergeOrderLines reach them. The transaction
// window installs its answers at start-up; without them no window is a transaction window.
class MOrderLineWindows {
 public:
  virtual ~MOrderLineWindows() = default;
  virtual bool IsTransactionWindow(CForm& /*window*/) { return false; }
  // The window's line operations with their result codes (above).
  virtual int SplitOrderLine(CForm& /*window*/, std::int32_t /*line*/, double /*quantity*/) { return 2; }
  virtual int MergeOrderLines(CForm& /*window*/, std::int32_t /*line*/) { return 2; }
};
// Installs the answers (not owned); null: none.
void SetOrderLineWindows(MOrderLineWindows* windows);

// Where AddStatementTransaction's lines go: the statement import installs its receiver at
// start-up, which answers whether a statement took the line. Without one no statement is
// ever being imported.
using StatementLineReceiver = bool (*)(const std::string& reference, Date1904 date, const std::string& toFrom,
                                       const std::string& description, double amount, bool atTop);
void SetStatementLineReceiver(StatementLineReceiver receiver);

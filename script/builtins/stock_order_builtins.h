// The stock and order functions of scripts: AvailableStockForBatch and
// ProductSOHForLocation (general table) read a product's stock, UpdateOrderLines (script
// table) ships product quantities on the lines of an open sales or purchase order. Codes,
// batches and locations are cut to 31 bytes. Registered from data/intrinsics/stock_order.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// AvailableStockForBatch(productSeq, prodCode, batchNum, location, excludingThisOrderSeqNum):
// the Qty of the one Inventory record of that product (by SequenceNumber), location and
// batch, less what the open sales orders other than the excluded one (0: none) hold of it;
// 0 unless exactly one record matches. Error 20 without a document, 6 for another count.
void IntrinsicAvailableStockForBatch(CParser* parser, ParameterArray* args, ScriptValue* result);
// ProductSOHForLocation(prodCode, [loc]): the stock of the one product of that code at the
// location (no location: every location; an empty one: the unnamed location), or its stock
// on hand where stock is not kept by location; 0 when the code is not exactly one product.
// Error 20 without a document, 6 without an argument.
void IntrinsicProductSOHForLocation(CParser* parser, ParameterArray* args, ScriptValue* result);
// UpdateOrderLines(orderSeq, prod_qty_array, [linktoThisInvSeq]): each line of the order
// whose product the array names ships what the element holds, at most what is outstanding;
// the element keeps the rest (removed when nothing is left), so an array feeds the lines of
// a product in line order. With a link the quantities count as shipped (PrevShipQty) and
// the order completes when every line is shipped (always with link -2); a link above 0
// names the invoice they were shipped on (its OriginatingOrderSeq becomes the order).
// Answers 0 when done; 21 for an order or invoice not found, 17 for an order locked by
// another user, 24 for an order that is not open or that has a deposit and a link (each
// logged). Error 20 without a document, 6 for fewer than 2 arguments, 17 when the second
// is not an array.
void IntrinsicUpdateOrderLines(CParser* parser, ParameterArray* args, ScriptValue* result);

// SyncTransactionImage: brings a transaction's "has a scan" flag (fTrans_HasScan) in line
// with whether its attachment file exists (documents/transaction_attachments.h), after a
// script or another program put or removed the file by hand.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// SyncTransactionImage(seqNum): 1 when the transaction has an attachment, 0 when not, the
// flag written to match under the record's shared lock. A transaction that is not found or
// cannot be locked gives an error value of 24 (not raised). Raises 48 during a per-record
// evaluation, 6 for a count other than one, 20 without a document the context may use.
void IntrinsicSyncTransactionImage(CParser* parser, ParameterArray* args, ScriptValue* result);

// Built-ins that act on transactions from scripts: CancelTransaction cancels a posted
// transaction by its SequenceNumber through the accounting engine's cancellation (without
// its confirmation window), PostTransactions posts a selection of transactions without
// asking, and DuplicateTransaction checks its arguments and finds the transaction to copy.
// Rows of the script table (data/intrinsics/transaction.tsv): scripts reach them, plain
// expressions do not.
//
// Results: CancelTransaction answers 1 when the cancellation was made and 0 when the
// transaction was not found, not posted or refused (the refusal's alert and log line say
// why), so a script can tell them apart. PostTransactions answers 1 when every transaction
// of the selection was posted by the call. DuplicateTransaction sets no result.
//
// DuplicateTransaction without windows: the copy it makes lives only in a transaction
// window opened from the transactions list; a run without windows has neither, so after
// its checks (error 20, error 24 inside a restricted event handler, error 6, the
// transaction found) it logs "[ERROR] DuplicateTransaction(): Cannot open transaction right
// now" and changes nothing. Errors: 6 (count), 17 (PostTransactions of anything but a
// selection of transactions), 20 (no document), 24 (restricted handler). Main thread.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// CancelTransaction(seqNum, [desc], [date]).
void IntrinsicCancelTransaction(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// DuplicateTransaction(seqNum, bSameRef).
void IntrinsicDuplicateTransaction(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// PostTransactions(sel).
void IntrinsicPostTransactions(CParser* parser, ParameterArray* parameters, ScriptValue* result);

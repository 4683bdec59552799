#include "script/builtins/transaction_builtins.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "accounting/allocation_records.h"
#include "accounting/cancel_transaction.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "foundation/dates.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

// Longest description of a cancellation.
constexpr std::size_t kDescriptionMax = 255;

// The first argument as a SequenceNumber: a number truncated toward zero; any other kind
// names no transaction (0), as no conversion is made.
std::int32_t SequenceArgument(const ParameterArray* parameters) {
  const ScriptValue& value = *(*parameters)[0];
  if (value.kind != kValueNumber || !std::isfinite(value.payload.number)) return 0;
  const double truncated = std::trunc(value.payload.number);
  if (truncated < INT32_MIN || truncated > INT32_MAX) return 0;
  return std::int32_t(truncated);
}

// The transaction with that SequenceNumber, read on a selection of its own; null after the
// built-in's "not found" line.
OwnedRecord FindTransaction(const char* builtin, std::int32_t sequence) {
  OwnedRecord found = FindBySequence(kTransactionTable, sequence);
  if (!found) LogMessage("[ERROR] %s(): Transaction %d not found", builtin, int(sequence));
  return found;
}

}  // namespace

void IntrinsicCancelTransaction(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!RequireDocumentAccess(parser)) return;
  if (!CheckArgumentCount(parser, parameters, 1, 3)) return;
  const std::int32_t sequence = SequenceArgument(parameters);
  SetNumberResult(result, 0);
  OwnedRecord found = FindTransaction("CancelTransaction", sequence);
  if (!found) return;
  if (!static_cast<CTransaction&>(*found).IsPosted()) {
    LogMessage("[ERROR] CancelTransaction(): Transaction %d not posted", int(sequence));
    return;
  }
  CancelDetails details;
  const CPeriods* periods = CPeriods::Installed();
  details.period = periods ? periods->Current() : 0;
  details.date = DateToday();
  if (parameters->Count() >= 2) {
    std::string description;
    if (!TextArgument(parser, parameters, 1, description)) return;
    details.description = CutUTF8(description, kDescriptionMax);
  }
  // A date moves the cancellation into its period; any other kind is ignored.
  if (parameters->Count() >= 3 && (*parameters)[2]->kind == kValueDate) {
    details.date = (*parameters)[2]->payload.date;
    if (periods) details.period = periods->DateToPeriod(details.date, true);
  }
  Owned<CSelection> one = TransactionSelectionOf(sequence);
  one->GoToFirst();
  const SCancelResult cancelled = CancelPostedTransaction(*one, &details);
  SetNumberResult(result, cancelled ? 1 : 0);
}

void IntrinsicDuplicateTransaction(CParser* parser, ParameterArray* parameters, ScriptValue* /*result*/) {
  if (!RequireDocumentAccess(parser)) return;
  if (gEventInProgress) {
    LogMessage("[ERROR] Cannot call DuplicateTransaction from %s", gEventInProgress);
    ReportError(parser, kErrPrivilege);
    return;
  }
  if (!CheckArgumentCount(parser, parameters, 1)) return;
  if (!FindTransaction("DuplicateTransaction", SequenceArgument(parameters))) return;
  if (parameters->Count() >= 2) {
    double sameReference = 0;
    if (!NumberArgument(parser, parameters, 1, sameReference)) return;
  }
  // The copy opens in a transaction window from the transactions list; without windows
  // the Transactions command is never enabled.
  LogMessage("[ERROR] DuplicateTransaction(): Cannot open transaction right now");
}

void IntrinsicPostTransactions(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!RequireDocumentAccess(parser)) return;
  if (!CheckExactCount(parser, parameters, 1)) return;
  const ScriptValue& argument = *(*parameters)[0];
  if (argument.kind != kValueSelection || !argument.payload.selection ||
      argument.payload.selection->TableNumber() != kTransactionTable) {
    ReportError(parser, kErrTypeConversion);
    return;
  }
  // Screened posting: no question, while the AllowPostTransactions handler and the
  // posting's own refusals still apply.
  const bool all = PostSelectedTransactions(*argument.payload.selection, kPostScreened, -1);
  SetNumberResult(result, all ? 1 : 0);
}

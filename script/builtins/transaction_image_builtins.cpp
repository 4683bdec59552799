/*
 * Looks for the transaction's attachment, writes the has-scan flag to match and answers with that
 * same state. The guards raise errors before anything is touched; later failures become an error
 * value.
 */
#include "script/builtins/transaction_image_builtins.h"

#include <cstdint>
#include <string>

#include "documents/transaction_attachments.h"
#include "script/builtins/builtin_args.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

void IntrinsicSyncTransactionImage(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) {
    ReportError(parser, kErrNotNow);
    return;
  }
  double number = 0;
  if (!CheckExactCount(parser, args, 1) || !RequireDocumentAccess(parser) || !NumberArgument(parser, args, 0, number)) {
    return;
  }
  const std::int32_t sequence = SaturatingInt32(number);
  std::string picture;
  const bool hasPicture = sequence > 0 && GetTransactionImage(sequence, picture);
  picture.clear();
  // Tested before the cast, which would turn -3 into 4294967293.
  if (sequence <= 0 || !SetTransactionHasScan(std::uint32_t(sequence), hasPicture)) {
    result->SetError(kErrPrivilege);
    return;
  }
  SetNumberResult(result, hasPicture ? 1 : 0);
}

// The handler conventions: counts, conversions, the document test, results.
#include "script/builtins/builtin_args.h"

#include <cmath>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/global_value_source.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"


bool ReportArgumentCount(CParser* parser) {
  parser->SetError(kErrWrongArgumentCount);
  return false;
}

void ReportError(CParser* parser, ScriptErrorCode code) { parser->SetError(code); }

bool ArgumentToText(CParser* parser, ScriptValue& value) {
  return value.IsText() || ValueToText(parser->Modes(), value, kFormatDefault, 0);
}

bool ConvertedNumberArgument(CParser* parser, ScriptValue& value, double& out) {
  if (value.kind != kValueNumber) ValueToNumber(value);
  if (value.IsError()) {
    parser->SetError(value.payload.code);
    return false;
  }
  out = value.payload.number;
  return true;
}

std::int32_t SaturatedRoundedWhole(double x) { return SaturatingInt32(std::floor(x + 0.5)); }

bool TruncatedArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int32_t& out) {
  double number = 0;
  if (!NumberArgument(parser, args, index, number)) return false;
  out = SaturatingInt32(number);
  return true;
}

bool ConvertedTextArgumentView(CParser* parser, ScriptValue& value, std::string_view& out) {
  if (!ArgumentToText(parser, value)) {
    // An error value keeps its code; a kind without a text became error 17.
    parser->SetError(value.IsError() ? value.payload.code : kErrTypeConversion);
    return false;
  }
  out = value.Text();
  return true;
}

bool TextArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::string& out) {
  std::string_view view;
  if (!TextArgumentView(parser, args, index, view)) return false;
  out.assign(view);
  return true;
}

bool RequireDocument(CParser* parser) {
  if (GlobalValueSource().IsDocumentOpen()) return true;
  parser->SetError(kErrNoContext);
  return false;
}

bool HaveDocumentContext(CParser* parser) {
  return GlobalValueSource().IsDocumentOpen() && parser->MayUseDocument();
}

bool RequireDocumentAccess(CParser* parser) {
  if (HaveDocumentContext(parser)) return true;
  parser->SetError(kErrNoContext);
  return false;
}

void SetTextResult(ScriptValue* result, std::string_view text) { result->SetText(text); }

void SetNumberResult(ScriptValue* result, double number) { result->SetNumber(number); }

std::string CutText(std::string text, std::size_t bytes) {
  if (text.size() > bytes) text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), bytes));
  return text;
}

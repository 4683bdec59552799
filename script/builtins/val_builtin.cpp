#include "script/builtins/val_builtin.h"

#include <algorithm>
#include <string>

#include "documents/document_open.h"
#include "foundation/base64.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/request_delay.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "script/builtins/builtin_args.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "server/server_client_state.h"
#include "server/server_job.h"
#include "server/server_operation.h"
#include "server/traffic_stats.h"

namespace {

// Evaluations of given text under way, innermost included, and those refused.
int sTextEvaluations = 0;
std::uint64_t sRefusals = 0;
const ProcessStateReset kResetTextEvaluations([] {
  sTextEvaluations = 0;
  sRefusals = 0;
});

// The progress message of an evaluation on the server: "The server is working on it...".
constexpr std::int16_t kServerWorkingMessage = 87;
// Dates of variables handed to the server: YYYYMMDD.
constexpr std::int32_t kServerDateStyle = -8;
constexpr std::size_t kVariableTextMax = 255;

// The link counts as slow when the whole part of the larger of the request delay and the
// average round trip is at least 2 milliseconds.
bool SlowNetwork() {
  return SlowNetworkFlag || std::int32_t(std::max(double(RequestDelay), gTrafficStats.AverageRoundTrip())) >= 2;
}

// Val's second argument asks for the server, and the document and its server allow it.
bool EvaluatesOnServer(ParameterArray* args) {
  if (args->Count() != 2) return false;
  const ScriptValue& where = *(*args)[1];
  if (where.kind != kValueNumber || where.payload.number < 1) return false;
  if (LocalDocumentIsOpen() || !IsServerClient() || !ServerAnswersRequest(kServerOpStartJob, "evaluate")) return false;
  return SlowNetwork() || where.payload.number >= 2;
}

// The caller's own variables as the evaluation hands them over: "#" and the name in lower
// case, the value's text (dates as YYYYMMDD) in hexadecimal.
void AddCallerVariables(ServerOperation& request, CNameTable* names) {
  if (!names) return;
  for (std::int32_t i = 1; i <= names->Count(); ++i) {
    CIdentifier* identifier = names->IdentifierAt(i);
    CVariable* variable = identifier ? identifier->AsVariable() : nullptr;
    if (!variable) continue;
    std::string value;
    if (identifier->mValue.kind == kValueDate) {
      Str255 date = {0};
      StartNumFormatter().FormatDate(kServerDateStyle, identifier->mValue.payload.date, date);
      value = PStrToString(date);
    } else {
      variable->GetStringValue(value);
    }
    std::string name(reinterpret_cast<const char*>(identifier->mName + 1), identifier->mName[0]);
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    request.AddParamHexText(("#" + name).c_str(), CutText(value, kVariableTextMax));
  }
}

// The server evaluates text on its copy of the document, polled with a Cancel button: the
// answer's text, the empty text when the server did not evaluate it, nothing when the user
// cancelled.
void EvaluateOnServer(CParser* parser, const std::string& text, ScriptValue* result) {
  ServerOperation request(kServerOpStartJob);
  request.AddParamInt("#evaluate", 1);
  AddServerDateParameters(request);
  request.AddParamHexText("expr", text);
  if (!parser->ScriptName()[0]) AddCallerVariables(request, parser->mNames);
  std::string answer;
  try {
    const ServerJobEnd end = AwaitServerJobReply(request, kServerWorkingMessage, true, [&](const ServerOperation& done) {
      if (done.GetResponseLong("ok") != 1) return false;
      answer = done.GetResponseHexString("result");
      return true;
    });
    if (end == ServerJobEnd::kCancelled) return;
  } catch (const Exception& failure) {
    LogMessage("[ERROR] Val on the server: %s", failure.Message().c_str());
  }
  SetTextResult(result, answer);
}

}  // namespace

StTextEvaluation::StTextEvaluation() : mEntered(sTextEvaluations < kMaxValNesting) {
  if (mEntered) {
    ++sTextEvaluations;
  } else {
    ++sRefusals;
  }
}

std::uint64_t StTextEvaluation::Refusals() { return sRefusals; }

StTextEvaluation::~StTextEvaluation() {
  if (mEntered) --sTextEvaluations;
}

// The optional second argument asks for evaluation on the server (RunOnServer: on a slow
// link; RunOnServerAlways: whenever the server can); on a local document it has no effect.
void IntrinsicVal(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  if (EvaluatesOnServer(args)) return EvaluateOnServer(parser, text, result);
  // A text that evaluates itself (a variable holding "Val(x)") would nest without end.
  const StTextEvaluation nesting;
  if (!nesting.Entered()) {
    result->SetError(kErrStackLimit);
    return;
  }
  // Inside a named script the text sees the global names; elsewhere the caller's own
  // (the fields of a report or list, for instance).
  CNameTable* names = parser->ScriptName()[0] ? gNameTable : parser->mNames;
  CParser evaluator;
  evaluator.mUseDefaultFormats = parser->mUseDefaultFormats;
  evaluator.mRawFormats = parser->mRawFormats;
  // The nested parse ends the object; the caller's goes on.
  const StObjectNumber sameObject(gCurrentObjectNumber);
  ScriptValue value;
  evaluator.ParseExpression(text.c_str(), value, names);
  value.MoveTo(*result);
}

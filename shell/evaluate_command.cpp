/*
 * Evaluates one expression and answers with its value or a failure text. CommandEvaluate finds the
 * expression and refuses a user without the privilege; EvaluateForReply does the work and checks
 * no privilege itself. Each evaluation makes its own name table under gNameTable and disposes of
 * it before returning.
 */
#include "shell/evaluate_command.h"

#include "documents/privileges.h"
#include "foundation/base64.h"
#include "foundation/num_formatter.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/output_builtins.h"
#include "script/builtins/record_builtins.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "shell/command_line_app.h"
#include "storage/block_file.h"

namespace {

// The longest parser message a failure carries.
constexpr std::size_t kMessageLimit = 1020;

}  // namespace

EvaluationReply EvaluateForReply(const std::string& expression) {
  if (!gNameTable) MakeParser();
  StUnlocalisedNumbers plainNumbers;
  CNameTable* names = new CNameTable(gNameTable, "evaluate");
  // The command's own name: "Replace" is ReplaceField, ahead of any global of that name.
  names->Insert(NewVariable(reinterpret_cast<ConstStr255Param>("\x07Replace"), &IntrinsicReplaceField));
  // And the scripts' report, form and mail functions: a command line runs and mails output.
  AddReportFormAndMailFunctions(names);
  CParser parser;
  ScriptValue value;
  EvaluationReply reply;
  // Damage in the document that the expression reads fails it with an error reply.
  bool parsed = false;
  std::string damage;
  if (!RunFailingOnDamage([&] { parsed = parser.ParseExpression(expression.c_str(), value, names); }, damage)) {
    reply.text = damage;
  } else if (parsed) {
    // A parsed expression can still fail here: an error value with code 12 gives "Error 12 in
    // expression", and any other value that will not convert gives code 0.
    if (ValueToText(parser.Modes(), value, kFormatDefault, 0)) {
      reply.success = true;
      reply.text = std::string(value.Text());
    } else {
      reply.text = "Error " + std::to_string(value.IsError() ? value.payload.code : 0) + " in expression";
    }
  } else if (value.IsText()) {
    // After a failed parse, value carries the parser's message instead of a result; a text is
    // taken whole, anything else goes through the bounded buffer below.
    reply.text = std::string(value.Text());
  } else {
    char message[kMessageLimit + 1];
    ValueToCString(parser.Modes(), value, message, sizeof message);
    reply.text = message;
  }
  // Every branch above falls through to this cleanup, so it also follows damage and failed parses.
  value.Clear();
  parser.ReleaseOperands();
  names->DisposeAll();
  return reply;
}

bool CShellApp::CommandEvaluate(const AssociativeList& parameters) {
  std::string expression = parameters.Lookup("expr");
  // The hexadecimal form is read only when expr comes back empty.
  if (expression.empty()) expression = HexToString(parameters.Lookup("expr_xx").c_str());
  if (!CheckPrivilege(kExpressionEvaluationPrivilege, true)) {
    Reply(false, "privilege violation", "");
    return true;
  }
  const EvaluationReply reply = EvaluateForReply(expression);
  Reply(reply.success, reply.text, reply.success ? reply.text : std::string());
  return true;
}

std::string PluginCallFailureText(const std::string& title, const std::string& call, const EvaluationReply& reply) {
  std::string detail = "\"" + title + "\" could not run: ";
  // Matches only at the start of the text. "DADerir:Revalue_Asset()" is cut to
  // "DADerir:Revalue_Asset"; a call without a parenthesis is kept whole.
  if (reply.text.rfind("Unknown identifier", 0) == 0)
    return detail + "it needs the plug-in script that provides " + call.substr(0, call.find('(')) +
           ", and no installed plug-in provides it.";
  return detail + reply.text;
}


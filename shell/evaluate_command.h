// The "evaluate" command (also a command line beginning "="): one expression evaluated
// with the language's own parser, with or without a document open, and its value turned
// into the reply text. The handler is CShellApp::CommandEvaluate; this is its core.
#pragma once

#include <string>

// The outcome of one evaluation: success with the value as text, or the failure text
// ("Error %d in expression" for an error value, the parser's message for a text that
// does not parse).
struct EvaluationReply {
  bool success = false;
  std::string text;
};

// Evaluates expression against the command's own name table ("Replace", the built-in
// ReplaceField, and the scripts' DoReport, DoForm and Mail) whose parent is the global one, with numbers written in their
// plain form (no grouping, no currency symbol).
EvaluationReply EvaluateForReply(const std::string& expression);

// What a command that calls a plug-in's handler (call, "DADerir:Revalue_Asset()") tells the
// user when the call failed: "<title>" could not run, and why; for a handler that no loaded
// script provides, which plug-in would bring it.
std::string PluginCallFailureText(const std::string& title, const std::string& call, const EvaluationReply& reply);


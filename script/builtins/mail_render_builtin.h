// TestMailRender(str): an e-mail template tried out: its "<<expression>>" placeholders
// expanded by the windowed program (script_windows.h), as HTML when the text holds "<p>",
// else as plain text, a failing expression shown in place. A row of the window table
// (data/intrinsics/window.tsv): error 56 in a run without windows. 6 unless one argument,
// 17 when the argument is no text.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

void IntrinsicTestMailRender(CParser* parser, ParameterArray* args, ScriptValue* result);

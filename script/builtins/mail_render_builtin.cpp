/*
 * Passes one text argument to the window layer's template renderer, as HTML only when it contains
 * a lowercase paragraph tag, and returns the rendered text.
 */
#include "script/builtins/mail_render_builtin.h"

#include <string>

#include "script/builtins/builtin_args.h"
#include "script/builtins/script_windows.h"
#include "script/script_value.h"

void IntrinsicTestMailRender(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  const bool html = text.find("<p>") != std::string::npos;
  SetTextResult(result, ScriptWindows().RenderMailTemplate(text, html));
}

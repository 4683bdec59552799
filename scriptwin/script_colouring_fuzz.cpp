// Fuzz target of the code view's colouring: any text (a document's stored script, a file,
// what a user pastes) is coloured; the ranges must lie inside the text, in order and apart,
// each handler must name a line of the text, and a foreign text (coloured by its lexer) has
// no handlers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "scriptwin/script_colouring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ResetProcessState();
  InstallBuiltinFunctions();
  HeadlessFlag = true;
  MakeParser();
  InitScriptNameTables();
  const ScriptColouring colouring = ColouriseScript(text);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  std::size_t end = 0;
  for (const StyleRange& range : colouring.ranges) {
    if (range.start < end || range.end <= range.start || range.end > text.size()) std::abort();
    if (range.style < 1 || range.style > 14) std::abort();
    end = range.end;
  }
  for (const HandlerLine& handler : colouring.handlers)
    if (handler.line < 1 || std::size_t(handler.line) > lines) std::abort();
  if (!colouring.lexer.empty() && !colouring.handlers.empty()) std::abort();
  DisposeScriptNameTables();
  DisposeParser();
  return 0;
}

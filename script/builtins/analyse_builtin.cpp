// Analyse: the analysis engine run from an expression. The built-in checks and reads its
// arguments as the engine's parameters; the engine itself comes with the analysis window,
// and until then every analysis fails as the engine's failure does: the result is the
// error value 21, set and not raised, so an expression can test it with TypeOf.
// Registered from data/intrinsics/analyse.tsv. Main thread.
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/table_lookup.h"
#include "storage/schema.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "script/script_value.h"

namespace {

// The breakdown items of text: up to three, a bracketed expression keeping its commas.
std::vector<std::string> BreakdownItems(std::string text) {
  std::vector<std::string> items;
  while (!text.empty() && items.size() < 3) {
    std::size_t comma = text.find(',');
    const std::size_t open = text.find('['), close = text.find(']');
    if (comma != std::string::npos && open < comma && close != std::string::npos && close > comma)
      comma = text.find(',', close);
    items.push_back(text.substr(0, comma));
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    text.erase(0, text.find_first_not_of(' '));
  }
  return items;
}

}  // namespace

void IntrinsicAnalyse(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 7)) return;
  if (!RequireDocumentAccess(parser)) return;
  std::string texts[5];
  for (std::int32_t i = 0; i < 5; ++i)
    if (!TextArgument(parser, args, i, texts[i])) return;
  std::string kind = "IEBU", filter;
  if (args->Count() > 7 && !TextArgument(parser, args, 7, kind)) return;
  if (args->Count() > 8 && !TextArgument(parser, args, 8, filter)) return;
  Str255 source;
  CToPStr(texts[1].c_str(), source, 255);
  if (FindTableByName(source) < 0) return ReportError(parser, kErrUnknownFile);
  for (const std::string& item : BreakdownItems(texts[3])) {
    if (!item.empty() && item[0] == '[') continue;
    const FileDotField breakdown = ParseFileDotField(item);
    if (breakdown.table < 0) return ReportError(parser, kErrUnknownFile);
    Str255 name;
    StringToPStr(breakdown.field, name);
    if (FindFieldIndex(breakdown.table == 0 ? FindTableByName(source) : breakdown.table, name) < 1) {
      LogMessage("[ERROR] bad field name: '%s'", item.c_str());
      return ReportError(parser, kErrUnknownFile);
    }
  }
  // The analysis engine is not part of the program yet: the analysis fails.
  result->Clear();
  result->kind = kValueError;
  result->payload.code = kErrBadSearch;
}

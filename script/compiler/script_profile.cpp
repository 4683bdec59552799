#include "script/compiler/script_profile.h"

#include <cstdio>
#include <map>

#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/compiler.h"
#include "script/identifier.h"
#include "script/name_table.h"

std::string ScriptProfileText(const CCompiler& compiler) {
  // Instructions are grouped by the line they were compiled from, whatever lies between
  // them (blank lines, several instructions on one "foreach" line).
  std::map<std::int32_t, double> microsByLine;
  const std::size_t timed = compiler.mCode.empty() ? 0 : compiler.mCode.size() - 1;
  for (std::size_t i = 0; i < timed; ++i) microsByLine[compiler.mCode[i].line] += compiler.mCode[i].time;
  std::string text;
  for (const auto& [line, micros] : microsByLine) {
    const double ms = micros / 1000.0;
    if (ms <= 1) continue;
    char row[64];
    std::snprintf(row, sizeof row, "%4d: %7.f ms\n", line, ms);
    text += row;
  }
  return text;
}

void IntrinsicGetProfile(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 0)) return;
  auto* compiler = dynamic_cast<CCompiler*>(parser);
  SetTextResult(result, compiler ? ScriptProfileText(*compiler) : std::string());
}

void RegisterRunTimeIntrinsics(CNameTable* table) {
  table->Insert(NewVariable(PStrConstant("GetProfile"), &IntrinsicGetProfile));
}

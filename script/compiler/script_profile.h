// Profiles of scripts: while a script's compiler profiles (its code calls GetProfile), the
// run time adds the microseconds of every step to the step's instruction; GetProfile
// reports the sums by source line. The run time's own built-ins are registered here too.
#pragma once

#include <string>

class CCompiler;
class CNameTable;
class CParser;
struct ParameterArray;
struct ScriptValue;

// One line "%4d: %7.f ms\n" for each source line whose instructions (the last instruction
// of the code left out) took more than 1 ms in all, in line order; "" when none did.
std::string ScriptProfileText(const CCompiler& compiler);

// GetProfile(): the profile of the calling script as text; "" when the caller is no script.
void IntrinsicGetProfile(CParser* parser, ParameterArray* args, ScriptValue* result);

// Inserts the built-ins that belong to the run time (GetProfile) into table.
void RegisterRunTimeIntrinsics(CNameTable* table);

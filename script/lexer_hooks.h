// Services of later subsystems that the lexer calls, installed by them at start-up: the
// making of record-method identifiers (record fields in expressions) and the routine that
// runs a compiled handler (script run time). Until they are installed the lexer treats a
// record method as an unknown name and gives handler calls no routine.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CIdentifier;
class CVariable;

// Makes the fixed identifier "loopVariable.Method" (name) of a record method of table for
// that loop variable, whose value is a callable (kind 5) {itself, the method's routine};
// null when the method has no routine. The caller inserts it into its name table.
using ObjectFunctionFactory = CVariable* (*)(ConstStr255Param name, std::int16_t table, const char* method,
                                             CIdentifier* loopVariable);
void SetObjectFunctionFactory(ObjectFunctionFactory factory);  // null: none
// The installed factory; null when none.
ObjectFunctionFactory InstalledObjectFunctionFactory();

// The routine that calls a compiled handler, the third word of a handler's callee
// descriptor (called as routine(parser, parameter array, result)). Null until installed;
// read-only: SetCompiledHandlerRoutine installs it.
extern void* const& gCompiledHandlerRoutine;
void SetCompiledHandlerRoutine(void* routine);

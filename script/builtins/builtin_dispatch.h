// CallIntrinsic: how the system's own code (mail, import chores, the script editor, signing)
// calls a general built-in or a public script handler ("Script:Handler") by name, outside
// any expression. Expressions and scripts reach built-ins through the evaluator instead.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/types.h"
#include "script/error_codes.h"

struct ScriptValue;

// The most arguments a call may pass; more is a programming error that ends the process.
constexpr std::int32_t kMaxIntrinsicArguments = 10;

// Looks name up in the global name table and its parents (ASCII letter case ignored) and
// calls it with copies of the count values, which are released afterwards: a built-in
// (kind 5) with the global parser as its context and the result as the caller set it; a
// script handler (kind 18) through the run time's handler routine, its result preset to 1.
// A missing name logs "[ERROR] Function not found: %#s" and calls nothing. More than 10
// arguments is the unrecoverable failure "too many args". A call that takes 4 minutes or
// more on a server document logs a warning. Returns the error the call recorded in the
// global parser (0: none); the parser's own error state is left as it was. Main thread.
ScriptErrorCode CallIntrinsic(ConstStr255Param name, ScriptValue* result, std::int32_t count,
                              const ScriptValue* const* values);
ScriptErrorCode CallIntrinsic(ConstStr255Param name, ScriptValue* result,
                              std::initializer_list<const ScriptValue*> values);

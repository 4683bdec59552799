// Built-ins that ask about the logged-in user's privileges by name (a pattern of the
// privilege table, records/privileges.h): Allowed and GetPrivilegeByName. Registered from
// data/intrinsics/privilege.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;

// Allowed(name): 1 when the user may do what the named privilege guards, tested quietly;
// a name no privilege matches is tested as -1, which only the cases that allow everything
// pass.
void IntrinsicAllowed(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// GetPrivilegeByName(name): the privilege's number, or -1.
void IntrinsicGetPrivilegeByName(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// Built-ins that ask about privileges by name (a pattern of the privilege table,
// records/privileges.h): Allowed and GetPrivilegeByName for the logged-in user, and
// Authenticate for another user's log-in record. Registered from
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
// Authenticate(username, password, [privilegeName]) (scripts, document required): 1 when
// the first log-in record whose Name (else Initials) is username has that password
// (upper-cased and hashed as the log-in does, compared in constant time; an empty password
// never matches) and, with a privilege name, holds that privilege (the master user holds
// all); otherwise 0. Never shows an alert; the password is wiped after use.
void IntrinsicAuthenticate(CParser* parser, ParameterArray* parameters, ScriptValue* result);

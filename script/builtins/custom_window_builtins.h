// Built-ins through which scripts open, find, front and close windows: custom windows made
// from the window definitions that come with the document's scripts and the plug-ins, run
// modally or left open, and any open window through a window reference. Every window is
// reached through script_windows.h; the rows belong to the window table, which a headless
// run binds to HeadlessWindowFunctionStub (error 56) instead (data/intrinsics/window.tsv).
//
// Window identifiers are cut to their first 32 bytes (never inside a UTF-8 sequence).
// Errors: 6 a wrong argument count, the conversion's own code for an identifier that is not
// text, 42 "Object not found" for a definition or window that is not there.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// ModalWindow(windIdent, [propertyArray]): runs the custom window modally; the name of the
// item that closed it (empty when none).
void IntrinsicModalWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// CreateWindow(windIdent, [fWindowMode], [propertyArray]): opens the custom window, a
// floating tool window when the mode truncates to 1, else a document window; its reference.
void IntrinsicCreateWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// CloseWindow(winRef): closes the window from the idle chores; 42 when it is not open or
// is closing already ("[ERROR] CloseWindow called on window that is already closing").
void IntrinsicCloseWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// SelectWindow(winRef): brings the window to the front; 42 without an argument too.
void IntrinsicSelectWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetWindowByID(windIdent): the document window of that identifier (ignoring ASCII case),
// a null handle when none.
void IntrinsicGetWindowByID(CParser* parser, ParameterArray* args, ScriptValue* result);

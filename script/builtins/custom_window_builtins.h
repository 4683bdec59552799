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
// item that closed it (empty when none). A property array argument becomes a copy of the
// window's properties (any other kind is ignored); so for CreateWindow.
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

// GetWindowProperty(winRef, propertyName): a copy of the window's property of that name
// (ASCII case ignored, cut to 32 bytes), a null handle when it has none.
void IntrinsicGetWindowProperty(CParser* parser, ParameterArray* args, ScriptValue* result);
// SetWindowProperty(winRef, propertyName, value): the window's property of that name takes
// the value (an array shared, not copied); setting a property to the array it holds
// already changes nothing.
void IntrinsicSetWindowProperty(CParser* parser, ParameterArray* args, ScriptValue* result);

// ModalTransactionWindow(seqOrSelOrType, [propertyArray]) and
// ModalJobsheetEntryWindow(slotOrSelOrType, [propertyArray]): the transaction (job sheet
// item) window run modally over the record of that sequence number (slot), the records of a
// selection of its table, or a new record, whose type a text's first two letters give (CI,
// CP, CR, DI, JN, PO, QU, SO; BU, PE; other codes are ignored). 1 when the user accepted
// the window, else 0. 20 without a document.
void IntrinsicModalTransactionWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicModalJobsheetEntryWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// ButtonHighlighting(winRef, prevButtonID, nextButtonID, okButtonID): the record window's
// previous, next and OK buttons by item name, which keep their enabling and the default
// highlight as it moves through its records. 24 when the window is not a record window;
// nothing at all when it is not open.
void IntrinsicButtonHighlighting(CParser* parser, ParameterArray* args, ScriptValue* result);

// Built-ins through which scripts drive the completion and the validation of an open
// window's edit fields: what the field offers as the user types (a validation list, a
// table's codes, or the script's own lines) and the interactive check of its text against
// a validation string. Windows and fields are reached through script_windows.h; both are
// rows of the window table, which a headless run binds to HeadlessWindowFunctionStub
// (error 56) instead (data/intrinsics/window.tsv). Main thread only.
//
// A first argument that names no open window is no error here: AutoFillField ends
// quietly, ValidateFieldWithValidationString answers 0.
#pragma once

#include <string>
#include <string_view>

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// AutoFillField(winRef, itemID, tablename): what the edit field offers while the user
// types, filtered by its text. tablename "List:<name>" (any case): the items of that
// validation list; a text beginning with a blank: lines " code\t description\n" (every
// complete line must match, else the log says so and nothing is offered); an array: one
// line for each element, its name as code and its trimmed text as description; any other
// text names a table (unknown names and tables without codes offer nothing); "" nothing.
// 20 without an open document, 6 unless three arguments, 17 for an item that is neither
// number nor text.
void IntrinsicAutoFillField(CParser* parser, ParameterArray* args, ScriptValue* result);

// ValidateFieldWithValidationString(winRef, itemID, validationstring): 1 when the field's
// text passes the validation string ("List:" a list's name, "Expr:" an expression of
// _value with an optional ";" and message; anything else passes), 0 when it fails or
// nothing was checked (no such window or edit field). A list item the text begins with is
// filled in, several or none are offered in the choice window; a failed expression shows
// its message at the field. 6 unless three arguments, 17 as above.
void IntrinsicValidateFieldWithValidationString(CParser* parser, ParameterArray* args, ScriptValue* result);

// AutoFillAcctDeptField(winRef, itemID, WantDept): the field completes from the account
// codes, or from the account-department codes once its text holds a "-". As AutoFillField:
// 20, 6, 17, nothing when the window is not open.
void IntrinsicAutoFillAcctDeptField(CParser* parser, ParameterArray* args, ScriptValue* result);

// CheckCodeField(winRef, itemID, tableName, [varies…]): the table's code check of the edit
// field (Account: flags "choose explicitly" and "offer departments", each true when absent
// or not 0; Department; Name: the least customer and supplier kinds; Product: whether a
// new one may be made; Job; AssetCat), which may correct the field or offer a choice; 1
// when it passed, 0 when it failed or nothing was checked (no such window, field or table
// with a check). 6 with fewer than three arguments, 17 as above.
void IntrinsicCheckCodeField(CParser* parser, ParameterArray* args, ScriptValue* result);

// Whether every complete line (one ending in a line feed) of literal completion data is
// " code\t description\n": a blank, a code of at least one byte, a TAB, a blank and a
// description, neither holding a TAB or a vertical tab. A last line without its line feed
// is not looked at.
bool IsCompletionData(std::string_view lines);

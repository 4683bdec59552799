// Built-ins through which scripts show pictures in the picture items of their windows and
// save them to files: LoadPicture(winRef, itemID, pictureSpec) shows the picture that
// pictureSpec names (script_windows.h says which), SavePicture(winRef, itemID) answers
// the path of a temporary file holding the item's picture ("" when it holds none of a
// kind that can be written). Rows of the window table (data/intrinsics/window.tsv): error
// 56 in a run without windows. Errors: 6 a wrong argument count, 42 a window that is not
// open, 17 an item that is neither number nor text, 516 an item that is no picture, the
// conversion's code for a picture name that is not text (cut to 255 bytes).
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

void IntrinsicLoadPicture(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicSavePicture(CParser* parser, ParameterArray* args, ScriptValue* result);

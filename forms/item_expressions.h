// Expressions that layout items evaluate as they print (hints, texts beginning with "=",
// picture sources): read and evaluated once against the form's name table. Layout
// files come from outside, so their expressions run with the record-evaluation flag set:
// built-ins with side effects (files, network, record writing) refuse to run.
#pragma once

#include <string>

class CNameTable;

// The text of the expression's value (a text as it is, other values by the value-to-text
// conversion). An expression that fails is logged ("[ERROR] Error in expression: %s") and
// gives the empty text.
std::string ExpressionValueText(const std::string& expression, CNameTable* names);
// The text as it is, or the value of the expression after a leading "=".
std::string TextOrExpressionValue(const std::string& text, CNameTable* names);

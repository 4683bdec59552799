// The shell's "doform" command: the form's variables (the statement options with their
// defaults, then every parameter of the command line) in a name table under the global
// one, a temporary output file when the format writes a file and none was named, and the
// shared form operation (script/builtins/form_operation.h) with the reply it gives.
#pragma once

#include "foundation/associative_list.h"

class CNameTable;

// Adds one variable per parameter to the table, replacing one of the same name: a value of
// digits, ',' and '.' (at least one digit) is a number, any other a text. Names are cut
// to 32 bytes and values to 255, neither inside a UTF-8 sequence.
void AddParameterVariables(CNameTable& names, const AssociativeList& parameters);

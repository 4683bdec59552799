// The shell's "doform" command: the form's variables (the statement options with their
// defaults, then every parameter of the command line) in a name table under the global
// one, a temporary output file when the format writes a file and none was named, and the
// report writer's APIDoForm with the reply it gives.
#pragma once

#include "foundation/associative_list.h"

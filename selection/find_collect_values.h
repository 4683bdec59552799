// The values of a field or expression for the first records of a selection, joined into
// one text (the script built-in Find). Expressions run with the record-evaluation flag set:
// built-ins with side effects refuse to run inside them.
#pragma once

#include <cstdint>
#include <string>

class CNameTable;
class CSelection;

// The expression (a field name is one too) evaluated for at most limit records of the
// selection in its order, against each record's fields under the outer names (null: the
// global names); each value as text in the default forms, joined with delimiter into out.
// Empty values are left out (no delimiter for them either). A record that cannot be read
// is logged and skipped. False when the expression does not
// read or an evaluation fails; out then holds the values collected so far.
bool FindCollectValues(CSelection* selection, const char* expression, std::int32_t limit, const std::string& delimiter,
                       CNameTable* outerNames, std::string& out);

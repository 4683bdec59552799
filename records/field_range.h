// Whether a whole-number field's range holds the number a text gives it. Storing a text into
// a long, short or byte field keeps only the number's low bits, so a number beyond the range
// (signed or unsigned by the schema) would come back as another: 32768 in a signed short as
// -32768. Writers of outside text (Replace, the import) refuse such a number instead.
#pragma once

#include "foundation/types.h"
#include "storage/schema.h"

// True for a text whose number the field's range holds, and for every field that is not a
// long, short or byte.
bool FieldRangeHolds(const FieldDescriptor& field, ConstStr255Param text);

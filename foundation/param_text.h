// The alert parameters ^0 to ^3: four process-wide strings that alert and message texts
// substitute for their placeholders (LocaliseSpelling reads them). Main thread only.
#pragma once

#include <string_view>

#include "foundation/types.h"

// For each non-null argument, replaces that parameter with a copy of it; a null argument
// leaves its parameter as it was.
void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3);

// Replaces parameter ^0 with the text (cut to 255 bytes without splitting a character).
void ParamText0(std::string_view text);

// The handle holding parameter index (0 to 3) as a Str255, null when never set or when
// index is out of range. The handle stays owned by the parameter.
Handle AlertParameter(int index);

// Disposes all four parameters (back to never set).
void ClearAlertParameters();

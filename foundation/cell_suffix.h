// The pending cell suffix: list and report cells point it at a text to show after the
// next cell they draw; DrawTextInRect clears it once that cell is drawn.
// Main-thread state.
#pragma once

#include "foundation/types.h"

// A length-prefixed text owned by the caller that set it, or null.
extern ConstStr255Param gPendingCellSuffix;

void SetPendingCellSuffix(ConstStr255Param suffix);
void ClearPendingCellSuffix();

// Rectangle arithmetic for drawing: scaling, scaling to fill a target, and moving a
// rectangle inside bounds. All coordinates are device pixels.
#pragma once

#include "foundation/rect.h"

// Each coordinate multiplied by factor and rounded to nearest, halves to even.
void ScaleRect(Rect& r, double factor);

// Scales r by the larger of the width and height ratios of t to r, then centres it on t.
// A side of r that is empty does not take part in the ratio; with both empty r is only
// centred.
void ScaleRectToFill(Rect& r, const Rect& t);

// Moves r to lie inside bounds (towards the bounds by the amount it sticks out) and then
// cuts it to them.
void ClipRectInto(const Rect& bounds, Rect& r);

// The rectangle of the window and drawing layers: four signed 32-bit values in the order
// left, top, right, bottom, and its intersection.
#pragma once

#include "platform/geometry.h"

// Empty when right is not greater than left or bottom is not greater than top.
bool EmptyRect(const Rect& r);

// out = the intersection of a and b. A dimension whose low edge passes its high edge is
// set to 0 and 0 (that pair only). True when both dimensions of out are non-empty.
bool SectRect(const Rect& a, const Rect& b, Rect& out);

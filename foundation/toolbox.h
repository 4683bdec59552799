// Toolbox-style helpers: byte search-and-replace on the contents of a handle, the mouse
// button state, reading a number from a Str255, and ending the process at once.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// Finds findLength bytes of find in the handle from offset on (or, with a null find,
// takes the findLength bytes at offset) and replaces them with the replacement bytes.
// Returns the offset just after the replacement, or -1 when find is empty or not found.
// With a null replacement nothing changes and offset + replacementLength is returned.
std::int32_t MungeHandle(Handle handle, std::int32_t offset, const void* find, std::int32_t findLength,
                         const void* replacement, std::int32_t replacementLength);

// True while the left or the right mouse button is down (asked of the UI port).
bool Button();

// Reads a decimal integer from the text into *result; an unreadable text (or one out of
// the 32-bit range) leaves *result unchanged.
void StringToNum(ConstStr255Param text, std::int32_t* result);

// Ends the process at once, without clean-up. An exit after an error passes a non-zero
// status (tests see FatalExit then); 0 is the normal end.
[[noreturn]] void ExitToShell(int status = 0);

// Array elements made in blocks: the storage of each new element (a plain CVariable) is a
// slot of a 64 KiB block instead of a heap allocation of its own. The element is released
// as any object (Dispose); its slot then goes back to its block, and a block whose slots
// are all free goes back to the heap unless it is the only one with room. Main thread
// only, as the name tables that hold the elements.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CObject;
class CVariable;

// An array element: a plain variable in a pool slot, named by its key text, without a
// value (kind 0), the key's value kind in mKeyKind.
CVariable* NewElement(ConstStr255Param keyText, std::int32_t keyKind);
// An element of a number key 0 to 2147483647: named by the key's text (14 digits), the
// key kind a number, holding the number 0.
CVariable* NewNumberElement(std::int32_t key);
// Disposes an element an array lets go of: a plain variable whose value owns nothing
// (a number, a date, empty) is released without its destructor's virtual calls, which
// would do nothing; anything else through Dispose.
void DisposeElement(CObject* element);

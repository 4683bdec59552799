// The window factory: record windows and record list panes made from a window type
// number (only its low 16 bits count, as a signed number). The table of types
// (data/window_types.tsv) says which class each number makes and under which number a
// list pane keeps its print options; the layers that own the classes register their
// makers at start-up. new_by_enum only creates: the caller initialises the window or
// installs the pane as for an object it made itself, and owns it.
//
// A number outside the table (below 0, above 52, and 1, 19 and 31) is a broken invariant:
// "[FAIL]" naming "new_by_enum", and the program ends. A type of the table whose class
// the program does not hold yet logs an error and gives null, as running out of memory
// does. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/bureaucrat.h"

using WindowMaker = CBureaucrat* (*)();

// The type the number stands for: its low 16 bits as a signed number.
std::int16_t WindowTypeOf(std::int32_t number);
// The class name of a type in the table; "" for a number that fails.
std::string WindowTypeClass(std::int16_t type);
// The print options number of a list pane type (199 for a plain record list); 0 for
// windows and numbers that fail.
std::int16_t WindowTypePrintOptionsID(std::int16_t type);
// Registers the maker of the type's class (replacing one registered before; null: none).
void RegisterWindowType(std::int16_t type, WindowMaker maker);
// Whether a maker of the type's class is registered.
bool WindowTypeIsHeld(std::int16_t type);
// A new object of the type's class, owned by the caller; null when its class is not held.
CBureaucrat* new_by_enum(std::int32_t number);
// The same as the class the caller needs (a record window or list pane of its kind): null,
// with nothing left over, when the type's class is not held or is not of that kind.
template <class Made>
Made* new_by_enum_as(std::int32_t number) {
  CBureaucrat* made = new_by_enum(number);
  if (auto* object = dynamic_cast<Made*>(made)) return object;
  if (made) made->Dispose();
  return nullptr;
}

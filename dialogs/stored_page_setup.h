// Page Setup of a window that prints through print options kept in the document (a list
// window's, the import windows'): the program's page set-up window runs on the printer record
// of the options stored under that id, and an accepted choice is stored back with them, so
// the next print of that kind takes its paper and orientation. Main thread.
#pragma once

#include <cstdint>

// True when the user accepted and the options were stored; false when cancelled, when no
// window can be shown or no document is open (nothing is stored then).
bool RunStoredPageSetup(std::int16_t optionsId);

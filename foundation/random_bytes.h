// Random bytes from the kernel's generator, for GUIDs and other names that must not repeat.
#pragma once

#include <cstddef>

// Fills count bytes at bytes; a generator that cannot be read is a fatal failure.
void FillRandomBytes(void* bytes, std::size_t count);

// The entries of a key read in one walk of its leaves (CKey::ForEach), for the searches,
// sorts and set-ups that visit every record of a table: one page fetch per leaf instead of
// a cursor step, a fetch and a read of the entry per record. The key's cursor is untouched.
#pragma once

#include <cstdint>
#include <vector>

class CKey;

// One entry: the record's address and the slot value it stores.
struct KeyEntry {
  std::uint32_t address = 0;
  std::uint32_t slot = 0;
};

// Every entry of the key in key order, up to the first without a record address (where a
// walk of the cursor ends too).
std::vector<KeyEntry> KeyEntries(CKey* key);

#include "accounting/system_lines.h"

// Placeholder until the system lines land: a transaction keeps the lines it was entered with.
CDetail* TransAddSystemLines(CTransaction&, CSubFile&, CStringTable*, std::int32_t) { return nullptr; }

std::int32_t RemoveSystemLines(CTransaction&, CSubFile&) { return 0; }

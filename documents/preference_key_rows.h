// The preference key table (data/preference_keys.tsv) compiled into rows by
// tools/gen_pref_keys.py: read where they lie, nothing built when the program starts.
#pragma once

#include <cstdint>
#include <span>

#include "documents/global_preferences.h"

// Every row, in the table's (the store's) order.
extern const std::span<const PrefKeyInfo> kPrefKeyRows;
// The rows' numbers ordered by key, the first row of a key first.
extern const std::span<const std::uint16_t> kPrefKeyRowsByKey;

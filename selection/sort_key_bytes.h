// Sort values turned into byte strings that order as CompareSortKeys orders the values
// (foundation/sort_keys.h): numbers big-endian with the sign bit flipped, money as 64-bit
// hundredths, doubles by their ordered bits, texts folded as PStrCompare folds them and
// padded, each level's bytes inverted when it descends. A multi-level sort then compares
// records with one memcmp of fixed-width keys instead of a typed comparison per level.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/sort_keys.h"

// The bytes one level's value takes in a key.
std::size_t SortKeyWidth(const SortKeyLevel& level);
// Writes the key bytes of record r's value of the level at out (SortKeyWidth bytes).
void EncodeSortKey(const SortKeyLevel& level, std::uint32_t record, unsigned char* out);
// The record numbers 0 .. recordCount - 1 in the order of the context's levels (records
// equal at every level in no defined order).
std::vector<std::uint32_t> SortByKeyBytes(const SortKeyContext& context);

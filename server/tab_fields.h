// Fields of tab-separated row texts: each field ends with a tab or, the last, a line feed.
// Field numbers count from 0; a field the row lacks (or that has no terminator) reads as
// empty, 0 or 0.0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/types.h"

std::string GetTabField(std::string_view text, int n);
// Cut to 255 bytes without splitting a UTF-8 sequence; answers out.
StringPtr GetTabFieldPString(std::string_view text, int n, StringPtr out);
// Leading blanks and a sign, then digits up to the first other character.
std::int32_t GetTabFieldLong(std::string_view text, int n);
// A decimal number with optional fraction and exponent.
double GetTabFieldDouble(std::string_view text, int n);

// The record of a table that a code names (its Code field), read through a selection of its
// own that the returned record owns; empty when no record has the code. Lists look up the
// names, accounts and items their rows refer to this way. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "records/owned_record.h"

// Whether two codes are the same, ASCII letters compared without case (lengths equal).
bool SameCode(const std::string& a, const std::string& b);
// A text as a quoted literal of a search expression.
std::string QuotedSearchText(const std::string& text);
OwnedRecord FindRecordByCode(std::int16_t table, const std::string& code);

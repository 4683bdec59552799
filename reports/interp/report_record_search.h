// Small record helpers of the account parts and break tables: a field's text and a search
// of a code field by text, where "?" and a trailing "@" in the text are wildcards.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

class CRecord;
class CSelection;

// The display text of the record's field (at most 255 bytes).
std::string RecordFieldText(CRecord& record, std::int16_t field);
// Search (conjunction: new, narrow, add) of the field equal to text; a text holding "?"
// or "@" is matched as a pattern.
OSErr SearchFieldText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text);

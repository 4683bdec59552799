// The two readers behind WindowDefinitionFromText: each adds the records it reads to a
// FORM list and stops silently at the first failure, keeping the records before it.
#pragma once

#include <string_view>

class CBlobList;

// The JSON form: items first as they come, the header record only after the whole walk.
void ReadJSONDefinition(std::string_view text, CBlobList& form);
// The text form: the header line, then one item per line.
void ReadLineDefinition(std::string_view text, CBlobList& form);

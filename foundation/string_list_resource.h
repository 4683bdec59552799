// String lists kept as 'STR#' resources of a resource list (the string-list text of
// resource.h): the font lists of reports and form layouts, report breakdown codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBlobList;

// The strings of 'STR#' id; empty when it is absent or its text is malformed.
std::vector<std::string> GetStringListResource(CBlobList& list, std::int16_t id);
// Stores the strings (each cut to 255 bytes) as 'STR#' id, replacing any other.
void PutStringListResource(CBlobList& list, std::int16_t id, const std::vector<std::string>& strings);

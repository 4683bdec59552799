// The named filters of list windows: records of the document's filter table (File, TabSet,
// Tab, Name, FilterFunction, Order) that apply to a table and, when not -1, to one tab set
// and tab; the filter popup's item text; and the choice of each table, tab set and tab kept
// in the document as a 'Filt' resource holding the chosen name as a length-prefixed string.
// A filter is found by comparing names, so that a name holding quotes, backquotes or
// backslashes is found as it is. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

constexpr FourCharCode kFilterResourceType = MakeFourCharCode("Filt");

// The 'Filt' resource id of a table, tab set and tab.
std::int16_t FilterResourceId(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
// The search of the Filter table for the filters of the table that apply to the tab set
// and tab.
std::string FilterViewSearch(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
// The names of the filters of the table, tab set and tab, in their Order.
std::vector<std::string> FilterNames(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
// The search expression of the named filter; "" (logged "[ERROR] filter %s not found for
// view") when no filter has the name.
std::string LookUpFilterExpression(std::int16_t table, std::int16_t tabSet, std::int16_t tab,
                                   const std::string& name);
// The filter popup's items (';'-separated) for the filter names; a user held to the filter
// gets only the stored one.
std::string BuildFilterMenuText(const std::vector<std::string>& names, bool enforced, const std::string& stored);
// Whether the current user is held to the stored filter (security on, without "Select
// Filters" and without all privileges).
bool FilterEnforced();
// The stored choice ("" none, or without a document resource map).
std::string LoadFilter(std::int16_t table, std::int16_t tabSet, std::int16_t tab);
void SaveFilter(std::int16_t table, std::int16_t tabSet, std::int16_t tab, const std::string& name);

// The codes the chart windows offer in their popups: categories, classifications and
// department groups (General records by their prefix letter), tax codes, the accounts of a
// system type, and the departments a group links. Sorted by code. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The codes (without their prefix letter) of the General records with that prefix.
std::vector<std::string> GeneralCodes(unsigned char prefix);
// The text of a field of every record of a table, sorted.
std::vector<std::string> TableCodes(std::int16_t table, std::int16_t field);
// The codes of the accounts of a System value, sorted.
std::vector<std::string> AccountCodesOfSystem(std::uint16_t system);
// The departments linked to a group.
std::vector<std::string> GroupDepartments(const std::string& group);
// The list texts joined by ";" as popups take them.
std::string PopupList(const std::vector<std::string>& codes);

// Report settings and parameters: the name and value pairs of an automated caller (the
// shell's "doreport", a link, a script) become fixed report variables; the values of a
// report's custom controls follow variables of the same names; and a report-kind file
// remembers the chosen item of a popup as a 'STR#' resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_document.h"
#include "script/builtins/report_variables.h"

class AssociativeList;
class CBlobList;
class CNameTable;

// The variable name of a custom control's label: the label up to its first ':' that is
// not its last character; letters, '_' and digits other than the first character stay,
// anything else becomes '_'.
std::string ControlVariableName(const std::string& label);
// Sets each control's value text from the variable of its variable name found in names
// or its parents: a text as it is (255 bytes at most), a number rounded ("%0.0f"), a date
// as YYYYMMDD. Controls whose name is not found keep their values.
void UpdateControlsFromNames(std::vector<CCustomControl>& controls, CNameTable* names);

// The 1-based number of the first of items whose text equals a string of 'STR#' id of
// the file's resources; 1 when none does or the resource is missing.
std::int16_t FindSavedPopupChoice(CBlobList& resources, const std::vector<std::string>& items, std::int16_t id);
// Stores the chosen item's text as the only string of 'STR#' id, replacing the resource.
void SavePopupChoice(CBlobList& resources, const std::string& chosenText, std::int16_t id);
// The same on the open document's resources, which keep a window's choice between runs
// of the program: 1 / nothing stored without a document.
std::int16_t FindDocumentPopupChoice(const std::vector<std::string>& items, std::int16_t id);
void SaveDocumentPopupChoice(const std::string& chosenText, std::int16_t id);

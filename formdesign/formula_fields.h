// The expression fields of the printed-forms windows: an expression typed in a field is
// checked before the window keeps it, and the "Editor..." buttons edit it in the
// Calculation window. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CForm;

// The Calculation window's kinds the printed-forms windows use.
constexpr std::int16_t kCopiesFormula = 3, kSearchFormula = 4, kSortFormula = 8;

// The form's edit field item checked against names: true when it may be kept (it compiles and
// uses only the names given and the built-in ones; else the user is told, with the token at
// fault selected).
bool CheckFormulaField(CForm& form, std::int16_t item, const std::vector<std::string>& names);
// The form's edit field item edited in the Calculation window; on OK the field takes the
// result with its whole text selected. True when it changed.
bool EditFormulaField(CForm& form, std::int16_t item, std::int16_t kind, const std::vector<std::string>& names);

// Small item helpers the record windows share: the length and typing rules of a text
// field, whether an item is enabled, and codes compared without letter case.
#pragma once

#include <cstdint>
#include <string>

class CForm;

// The field's most characters and its typing options (controls/edit_rules.h).
void LimitField(CForm& form, std::int16_t item, std::int32_t most, std::uint32_t options);
// The item is enabled (an item that is not there is not).
bool IsEnabled(CForm& form, std::int16_t item);
// Two codes alike but for the letter case of ASCII letters.
bool SameIgnoringCase(const std::string& a, const std::string& b);
// The item holds the keyboard focus.
bool FocusIsOn(CForm& form, std::int16_t item);
// The text field holding the focus is left as Tab would leave it (its check runs); false
// when the check keeps the focus there. True when no text field holds the focus.
bool LeaveFocusedField(CForm& form);

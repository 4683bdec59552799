// Where the message texts of the built-in string lists live: the numbered alerts spread
// over lists 139, 140, 141, 150 and 153, progress messages, import errors, errors of the
// expression language and automation errors.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

constexpr std::int16_t kProgressMessageList = 136;
constexpr std::int16_t kImportErrorList = 138;
constexpr std::int16_t kScriptErrorList = 144;
constexpr std::int16_t kAutomationErrorList = 152;

struct StringLocation {
  std::int16_t list;
  std::int16_t index;
};

// The list and index of numbered alert number (1 to 50 list 139, 51 to 100 list 140,
// 101 to 150 list 141, 151 to 200 list 150, above 200 list 153); {0, 0} below 1.
StringLocation AlertTextLocation(std::int32_t number);

// The text of numbered alert number; empty when there is none.
void GetAlertText(Str255 out, std::int32_t number);
// The whole text of numbered alert number, uncut; "" when there is none. Fits the
// UI port's error text source.
std::string ErrorAlertText(int number);
// The text of automation error 500 to 519; empty for any other number.
void GetAutomationErrorText(Str255 out, std::int32_t error);
// The error text of the shared API operations (import, export): automation error 500 to
// 516 except 511 from its list, any other code as OSErrorText gives it.
std::string APIErrorText(std::int32_t code);

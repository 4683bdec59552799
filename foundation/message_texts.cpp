/*
 * Turns alert and error numbers into texts from the built-in string lists. Both alert getters
 * share AlertTextLocation and differ in the kind of string they deliver. APIErrorText chooses
 * between the automation list and the system error texts.
 */
#include "foundation/message_texts.h"

#include "foundation/builtin_strings.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"

StringLocation AlertTextLocation(std::int32_t number) {
  struct Range {
    std::int32_t first;
    std::int16_t list;
  };
  // Starts run from high to low, so the first row that number reaches is the right one: 62 skips
  // 201, 151 and 101, then gives 62 - 51 + 1 = 12 in list 140.
  static constexpr Range kRanges[] = {{201, 153}, {151, 150}, {101, 141}, {51, 140}, {1, 139}};
  for (const Range& range : kRanges) {
    // The upper bound keeps the index within 16 bits; a larger number fits no row and ends as {0,
    // 0}.
    if (number >= range.first && number - range.first < 0x7FFF)
      return {range.list, std::int16_t(number - range.first + 1)};
  }
  return {0, 0};
}

void GetAlertText(Str255 out, std::int32_t number) {
  StringLocation at = AlertTextLocation(number);
  GetIndString(out, at.list, at.index);
}

std::string ErrorAlertText(int number) {
  StringLocation at = AlertTextLocation(number);
  return GetIndCString(at.list, at.index);
}

void GetAutomationErrorText(Str255 out, std::int32_t error) {
  std::int32_t index = error - 499;
  bool known = index >= 1 && index <= CountIndStrings(kAutomationErrorList);
  // Index 0 stands for "no text", so an unknown error still fills out.
  GetIndString(out, kAutomationErrorList, known ? std::int16_t(index) : 0);
}

std::string APIErrorText(std::int32_t code) {
  Str255 text;
  if (code >= 500 && code <= 516 && code != 511) {
    GetAutomationErrorText(text, code);
  } else {
    OSErrorText(OSErr(code), text);
  }
  return PStrToString(text);
}

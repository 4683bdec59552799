/*
 * Checks the error table through its two readers: the lookup by code, for which codes have a text
 * and for exact wordings, and the length-prefixed copy, which is built on that lookup.
 */
#include "script/error_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/pstring.h"

namespace {

TEST(ErrorCodes, EveryCodeOfBothListsHasItsTextAndNoOtherCodeHasOne) {
  for (int code = 1; code <= 67; ++code) EXPECT_FALSE(ScriptErrorText(code).empty()) << code;
  for (int code = 500; code <= 519; ++code) EXPECT_FALSE(ScriptErrorText(code).empty()) << code;
  // The neighbours of both ranges (0 and 68, 499 and 520) catch a row added past either end; 0
  // also catches a row whose code cell is not numeric, since atoi reads that as 0.
  for (int code : {0, -1, 68, 100, 499, 520, 600, 601, 32767}) EXPECT_EQ(ScriptErrorText(code), "") << code;
}

TEST(ErrorCodes, TextsStandAsWritten) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {1, "Syntax error"},
      {5, "Expression too complex. You may be calling a handler recursively."},
      {7, "Can\xE2\x80\x99t add two dates"},  // typographic apostrophe
      {18, "Expected a \xE2\x80\xA6"},
      {24, "Privilege violation"},
      {36, "Can't break here. Must be in a foreach or while loop"},  // plain apostrophe
      {39, "Identifier is not assignable by  'let'"},                // two blanks
      {45, "Statements consisting of comparisons are not allowed: You probably want assignment. "
           "Use a \"let\" statement"},
      {63, "kRuntimeErrorBadHandlerDispatch"},
      {67, "XML invalid"},
      {500, "cannot service AE requests at this time (modal dialog up)"},
      {510, "Privilege violation"},
      {519, "Could not open or connect"},
  };
  // Compared byte for byte, so a changed apostrophe, blank or encoding in the table fails here.
  for (const Case& c : cases) EXPECT_EQ(ScriptErrorText(c.code), c.text) << c.code;
}

TEST(ErrorCodes, GivesTheMessageAsALengthPrefixedString) {
  // Starts with an old string, so a call that leaves the buffer untouched fails.
  Str255 out = {3, 'o', 'l', 'd'};
  ScriptErrorMessage(kErrUnknownIdentifier, out);
  EXPECT_EQ(PStrToString(out), "Unknown identifier");
  // A code without a text must still overwrite the message left by the call before: the length
  // byte drops from 18 to 0.
  ScriptErrorMessage(520, out);
  EXPECT_EQ(out[0], 0);
}

}  // namespace

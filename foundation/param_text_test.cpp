/*
 * Checks that null arguments leave their parameters as they were and that indexes outside 0 to 3
 * give null.
 */
#include "foundation/param_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length byte s[0] bounds the copy, so "\x04zero" reads back as four letters.
std::string Parameter(int index) {
  Handle h = AlertParameter(index);
  if (!h) return "<unset>";
  const auto* s = reinterpret_cast<const unsigned char*>(*h);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST(ParamText, NullArgumentsKeepTheirParameter) {
  // The parameters are process-wide, so the test begins with none set and leaves none behind.
  ClearAlertParameters();
  EXPECT_EQ(Parameter(0), "<unset>");
  const unsigned char zero[] = "\x04zero";
  const unsigned char one[] = "\x01x";
  const unsigned char empty[] = "";
  ParamText(zero, nullptr, nullptr, empty);
  ParamText(nullptr, one, nullptr, nullptr);
  EXPECT_EQ(Parameter(0), "zero");
  EXPECT_EQ(Parameter(1), "x");
  EXPECT_EQ(Parameter(2), "<unset>");
  EXPECT_EQ(Parameter(3), "");
  EXPECT_EQ(AlertParameter(4), nullptr);
  EXPECT_EQ(AlertParameter(-1), nullptr);
  ClearAlertParameters();
}

}  // namespace

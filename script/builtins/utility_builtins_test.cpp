/*
 * Runs the utility built-ins as expression texts through the real parser and compares their values
 * or error codes. The Gestalt checks read facts of the machine they run on, so they ask only for
 * what a usual Linux system has.
 */
#include "script/builtins/utility_builtins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "documents/sidebar_colours.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;
using UtilityTest = BuiltinTest;

TEST_F(UtilityTest, BaseNameKeepsTheLastComponent) {
  ExpectCases({
      {"BaseName(\"/home/ann/Books.brantovale\")", "Books.brantovale"},
      {"BaseName(\"/home/ann/\")", ""},
      {"BaseName(\"plain\")", "plain"},
      {"BaseName(\"a\\\\b\")", "a\\b"},  // a backslash is part of a name here
  });
  // 6 is the error for a wrong argument count.
  ExpectErrors({{"BaseName()", 6}, {"BaseName(\"a\", \"b\")", 6}});
}

TEST_F(UtilityTest, GestaltAnswersByExactKey) {
  EXPECT_EQ(HandleValue("Gestalt(\"OS-VER\")"), 0);  // keys are case-sensitive: NULL
  EXPECT_EQ(HandleValue("Gestalt(\"no-such-key\")"), 0);
  EXPECT_EQ(Shown("Gestalt(\"window-width\")"), "0");
  EXPECT_EQ(Shown("Gestalt(\"screen-scaling\")"), "1");
  // The answer joins two values with a blank, so a lone blank means neither was found.
  EXPECT_NE(Text("Gestalt(\"os-ver\")"), " ");
  EXPECT_FALSE(Text("Gestalt(\"user-name\")").empty());
  // Needs a loopback interface that is up.
  EXPECT_NE(Text("Gestalt(\"net-env\")").find("lo up"), std::string::npos);
  ExpectErrors({{"Gestalt()", 6}});
}

TEST_F(UtilityTest, ParamsFromArraySpreadsTheElementsInKeyOrder) {
  // "b" is put in first, so "12" can only come from key order.
  Keep("arr", "CreateArray(\"b\", 2, \"a\", 1)");
  ExpectCases({
      {"Concat(ParamsFromArray(arr))", "12"},
      {"Max(ParamsFromArray(CreateArray(3, 9, 4)))", "9"},
      {"ParamsFromArray(7)", "7"},
  });
  ExpectErrors({{"ParamsFromArray()", 6}});
}

TEST_F(UtilityTest, SidebarColoursByNumberOrRGB) {
  Evaluate("SetSidebarColour(3)");
  const SidebarColours byNumber = CurrentSidebarColours();
  // 213 * 65536 is 0xD50000. Being above 7 it is taken as RGB, and it equals the third row colour.
  Evaluate("SetSidebarColour(213 * 65536)");
  EXPECT_EQ(CurrentSidebarColours().highlight, byNumber.highlight);
  EXPECT_EQ(CurrentSidebarColours().highlight, 0xD50000u);
  // Per channel, 255 - (255 - 213) / 3 = 241 (F1) and 255 - 255 / 3 = 170 (AA).
  EXPECT_EQ(CurrentSidebarColours().background, 0xF1AAAAu);  // a third of the way from white
  Evaluate("SetSidebarColour(1)");  // black is a colour of its own, not the document's choice
  EXPECT_EQ(CurrentSidebarColours().highlight, 0u);
  Evaluate("SetSidebarColour(0)");
  EXPECT_EQ(CurrentSidebarColours().highlight, kDefaultSidebarHighlight);
}

TEST_F(UtilityTest, WaitMillisecondsWaitsAtMostFifteenSeconds) {
  const auto start = std::chrono::steady_clock::now();
  Evaluate("WaitMilliseconds(0)");
  // One full slice of 200 ms and a rest of 50 ms.
  Evaluate("WaitMilliseconds(250)");
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GE(spent, std::chrono::milliseconds(250));
  // A loose bound, so that a busy machine does not fail the test.
  EXPECT_LT(spent, std::chrono::seconds(5));
  EXPECT_EQ(Shown("Clicks()"), "0");
}

}  // namespace

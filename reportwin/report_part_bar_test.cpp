// The part bar's words for each part: numbers with three digits below 1000, the descriptions
// by kind with their operands, and the loop words that are wrong outside a For Each.
#include "reportwin/report_part_bar.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ReportPartBarTest, DescribesEachKindOfPart) {
  // Builds a part of one kind. The extra step runs last, after the spec text is set, so it can add
  // operands, flags or a nesting level.
  auto part = [](std::int32_t kind, const char* text, std::function<void(CRGPart&)> more = nullptr) {
    CRGPart p;
    p.partKind = kind;
    p.SetSpecText(text);
    if (more) more(p);
    return p;
  };
  // Pairs of cases cover both sides of a choice: a line with and without the double flag, an Else
  // If with and without a condition, a Break outside a loop and at nesting level 1. The type codes
  // cover one that gains a second type, one that loses its underscore and one passed through.
  const struct {
    CRGPart part;
    const char* shown;
  } cases[] = {
      {part(kPartHeading, "Profit"), "Heading"},
      {part(kPartAccountCode, "1-1100"), "Account Code 1-1100"},
      {part(kPartAccountsOfType, "IN"), "Accounts of Type IN + SA"},
      {part(kPartAccountsOfType, "E_"), "Accounts of Type EX"},
      {part(kPartAccountsOfType, "BA"), "Accounts of Type BA"},
      {part(kPartAccountRange, "", [](CRGPart& p) { p.SetRange("4000", "4999"); }), "Accounts Between 4000 and 4999"},
      {part(kPartLine, "", [](CRGPart& p) { p.partFlags = 0x8; }), "Double Line"},
      {part(kPartLine, ""), "Line"},
      {part(kPartAccumulatorOp, "", [](CRGPart& p) { p.SetAccumulatorOp('+', "Sales", "Total"); }),
       "Add Accumulator Sales to Total"},
      {part(kPartAccumulatorOp, "", [](CRGPart& p) { p.SetAccumulatorOp('p', "Net", ""); }),
       "Show Accumulator Reversed Net"},
      {part(kPartElseIf, ""), "Else"},
      {part(kPartElseIf, "x > 1"), "Else If x > 1"},
      {part(kPartBreak, ""), "error - must be inside For loop"},
      {part(kPartBreak, "", [](CRGPart& p) { p.nestLevel = 1; }), "Break "},
      {part(kPartRemark, "a note"), "Remark"},
      {part(kPartFindLedgers, "Balance > 0"), "Ledgers whose Balance > 0"},
  };
  // EXPECT rather than ASSERT, so one wrong text does not hide the cases after it.
  for (const auto& c : cases) EXPECT_EQ(PartDescription(c.part), c.shown);
}

TEST(ReportPartBarTest, NumbersHaveThreeDigitsBelowAThousand) {
  EXPECT_EQ(PartNumberText(7), "007");
  // The last padded width and the first number beyond it: 999 fills its three digits and 1000 is
  // shown in full.
  EXPECT_EQ(PartNumberText(999), "999");
  EXPECT_EQ(PartNumberText(1000), "1000");
}

}  // namespace

// The body's placeholders say what each column shows on an account line, and a Show
// Reversed part's begin with a minus before the accumulator.
#include "reportwin/report_body_pane.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ReportBodyPaneTest, PlaceholdersNameWhatTheColumnShows) {
  CRGPart account;
  account.partKind = kPartAccountsOfType;
  // Lets each case below name only the type and, where the period uses it, the parameter.
  auto column = [](std::int32_t type, std::int16_t parameter = 0) {
    CRGColumn c;
    c.columnType = type;
    c.periodParameter = parameter;
    return c;
  };
  CRGColumn expression = column(18);
  // The formula needs its length byte as well as its text, since PlaceholderText reads exactly
  // that many characters and looks for no terminator.
  expression.formula[0] = 5;
  std::memcpy(&expression.formula[1], "A + B", 5);
  // Covers both sides of each choice: parameter 4 against 99, an offset of -2 against 0, and types
  // 2, 40 and 41, which have no ledger row and must come out empty.
  const struct {
    CRGColumn column;
    const char* shown;
  } cases[] = {
      {column(0), "Code"},          {column(1), "Description"},  {column(2), ""},
      {column(3), "Act/TP/TY"},     {column(8), "Act/YTD/LY"},   {column(38), "Bud/Ann/NY"},
      {column(22), "Bal/TP/LY"},    {column(29, 4), "Bud/P4/TY"}, {column(29, 99), "Bud/yrEnd/TY"},
      {column(32, -2), "Bud/TP-2/LY"}, {column(30, 0), "Bud/TP+0/TY"}, {column(41), ""},
      {column(17), "=[calc]"},      {expression, "=A + B"},     {column(40), ""},
  };
  // The type is printed on failure to tell which case broke.
  for (const auto& c : cases) EXPECT_EQ(PlaceholderText(account, c.column), c.shown) << c.column.columnType;

  CRGPart heading;
  EXPECT_EQ(PlaceholderText(heading, column(3)), "") << "headings have no placeholders";
  CRGPart show;
  show.partKind = kPartAccumulatorOp;
  show.SetAccumulatorOp('p', "Net", "");
  CRGColumn amounts = column(3);
  amounts.ident = "COL2";
  EXPECT_EQ(PlaceholderText(show, amounts), "-Net.COL2");
  // The same part switches operation, so only the minus may differ.
  show.SetAccumulatorOp('P', "Net", "");
  EXPECT_EQ(PlaceholderText(show, amounts), "Net.COL2");
  EXPECT_EQ(PlaceholderText(show, column(1)), "") << "the description column shows no accumulator";
}

}  // namespace

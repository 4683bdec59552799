// The number and date texts of fields: normal forms by kind, the numbers texts hold, and
// static texts' lines and redraws.
#include "controls/field_text.h"

#include <gtest/gtest.h>

#include "controls/edit_rules.h"
#include "controls/static_text.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"

namespace {

int gBeeps = 0;

}  // namespace

TEST(FieldTextTest, EachKindHasItsNormalForm) {
  const struct {
    std::int8_t kind;
    std::int32_t format;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kIntegerFieldKind, 0, "2.5", "3"},       {kIntegerFieldKind, 0, "-2.5", "-2"},
      {kIntegerFieldKind, 0, "abc", "0"},       {kNumberFieldKind, 1, "1234.5", "1,234.50"},
      {kNumberFieldKind, 8, "-0", "0.000"},     {kNumberFieldKind, 1, "123456789012.5", "123456789012.5"},
      {kTextFieldKind, 1, " as typed ", " as typed "}, {kDateFieldKind, 0, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalisedFieldText(c.kind, c.format, c.typed), c.shown) << c.typed;
  const Date1904 day = MakeDate(29, 2, 2024);
  EXPECT_EQ(FieldTextDate(FieldDateText(day)), day);
  EXPECT_EQ(NormalisedFieldText(kDateFieldKind, 0, FieldDateText(day)), FieldDateText(day));
  EXPECT_EQ(FieldDateText(0), "");
}

TEST(FieldTextTest, FormulasAndHugeNumbersReadAsZero) {
  HeadlessFlag = false;
  SetBeepHook([] { ++gBeeps; });
  gBeeps = 0;
  EXPECT_EQ(FieldTextNumber("=2*3", 1), 0);
  EXPECT_EQ(gBeeps, 0);
  EXPECT_EQ(FieldTextNumber("12345678901234", 0), 0);  // 14 digits
  EXPECT_EQ(gBeeps, 1);
  EXPECT_EQ(FieldTextNumber("9999999999999", 0), 9999999999999.0);
  SetBeepHook(nullptr);
  HeadlessFlag = true;
}

TEST(FieldTextTest, StaticTextsCountTheirLinesAndRedrawOnlyOnChange) {
  CXStaticText text;
  EXPECT_TRUE(text.SetText("Cash\r\nBank"));
  EXPECT_FALSE(text.SetText("Cash\r\nBank"));
  EXPECT_EQ(text.lineCount, 2);
  EXPECT_EQ(text.GetLine(1), "Cash");
  EXPECT_EQ(text.GetLine(2), "Bank");
  EXPECT_EQ(text.GetLine(3), "");
  text.type = kIntegerFieldKind;
  text.SetText("2.5");
  text.Reformat();
  EXPECT_EQ(text.text, "3");
}

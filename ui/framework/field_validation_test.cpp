// Field validation: rules split into expression and message, an "Expr:" rule false for
// the field's text shows its message (or the standard one) as a tip at the field and
// answers false, true closes any tip; list rules fill in the one item that begins with
// the text and offer the choices otherwise; number 0 checks nothing.
#include "ui/framework/field_validation.h"

#include <gtest/gtest.h>

#include "ui/framework/field_form_test_util.h"
#include "ui/framework/item_help.h"

namespace {

TEST(FieldValidationRulesTest, ExpressionAndMessage) {
  const struct {
    const char* rule;
    const char* expression;
    const char* message;
  } cases[] = {
      {"Expr:Len(_value) = 4;Give four characters", "Len(_value) = 4", "Give four characters"},
      {"Expr:_value > 10", "_value > 10", "Input does not conform to required format"},
      {"Expr:_value = \"a;b\";Not a;b", "_value = \"a;b\"", "Not a;b"},
  };
  for (const auto& c : cases) {
    const ExpressionRule split = SplitExpressionRule(c.rule);
    EXPECT_EQ(split.expression, c.expression) << c.rule;
    EXPECT_EQ(split.message, c.message) << c.rule;
  }
  EXPECT_TRUE(ExpressionHolds("_value = \"12\"", "12"));
  EXPECT_FALSE(ExpressionHolds("_value = \"12\"", "9"));
  EXPECT_TRUE(ExpressionHolds("_value", "3"));
  EXPECT_FALSE(ExpressionHolds("_value", "0"));
  EXPECT_FALSE(ExpressionHolds("this is not an expression (", "9"));
  EXPECT_FALSE(HasFieldValidation(0));
  EXPECT_EQ(FieldValidationString(kStockLocationValidation), "List:Stock Locations");
}

class FieldValidationTest : public OneFieldFormTest {
 protected:
  void TearDown() override {
    DisposeToolTip();
    DisposeCoachTip();
    OneFieldFormTest::TearDown();
  }
  void Type(const std::string& text) { Item().SetItemText(text); }
};

TEST_F(FieldValidationTest, AnExpressionMessageShowsAsATip) {
  Type("abc");
  EXPECT_FALSE(ValidateWithString(field, false, "Expr:_value = \"yes\";Answer yes"));
  EXPECT_NE(CurrentCoachTip(), nullptr);
  EXPECT_EQ(gTipBuffer, "Answer yes");
  EXPECT_FALSE(ValidateWithString(field, false, "Expr:_value = \"yes\""));
  EXPECT_EQ(gTipBuffer, "Input does not conform to required format");
  Type("yes");
  EXPECT_TRUE(ValidateWithString(field, false, "Expr:_value = \"yes\";Answer yes"));
  EXPECT_EQ(CurrentCoachTip(), nullptr);
  // Other texts check nothing; number 0 passes.
  EXPECT_TRUE(ValidateWithString(field, false, "anything"));
  EXPECT_TRUE(ValidateFieldValue(field, 0, true, false));
}

}  // namespace

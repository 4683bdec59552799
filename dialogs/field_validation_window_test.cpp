// The Field Validation window on the headless host over the sample: it opens on the rule it
// is given (the list highlighted, or the formula shown), OK is offered only when a rule is
// complete, and a new list typed line by line is stored (items cleaned, empty lines
// skipped) under a name no list has yet.
#include "dialogs/field_validation_window.h"

#include <gtest/gtest.h>

#include "dialogs/recwin_test_books.h"
#include "dialogs/validation_list_window.h"
#include "ui/framework/field_validation.h"

namespace {

using Item = CCustomValidate::Item;
using Mode = CCustomValidate::Mode;

class FieldValidationWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    MakeList("Colours", {"Red", "Green"});
  }
  CCustomValidate* Open(FieldValidationChoice& choice) {
    auto* window = new CCustomValidate;
    if (!window->InitForm(kFieldValidationForm, &choice, nullptr)) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  // A list made through the window's new-list mode; the rule it gives.
  std::string MakeList(const std::string& name, const std::vector<std::string>& items) {
    FieldValidationChoice choice;
    CCustomValidate* w = Open(choice);
    if (!w) return {};
    Hit(*w, Item::kMakeNew);
    std::string lines;
    for (const std::string& item : items) lines += item + "\r";
    Type(*w, Item::kName, name);
    Type(*w, Item::kValues, lines);
    w->HitDefaultButton();
    if (choice.rule.empty()) w->CancelAndClose();
    ws.RunUntilIdle();
    return choice.rule;
  }
};

TEST_F(FieldValidationWindowTest, OpensOnTheFieldsRuleAndAnswersTheChosenOne) {
  FieldValidationChoice choice{"list:colours", true, true};
  CCustomValidate* w = Open(choice);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->CurrentMode(), Mode::kList);
  EXPECT_EQ(w->HighlightedList(), "Colours");
  EXPECT_TRUE(w->IsSet(Item::kReapply));
  w->SetChecked(Item::kReapply, false);
  w->HitDefaultButton();
  EXPECT_EQ(choice.rule, "List:Colours");
  EXPECT_FALSE(choice.reapply);
  ws.RunUntilIdle();

  // A formula opens in formula mode with its text; an empty formula cannot be accepted.
  choice = {"Expr:Length(_value) > 2;too short", false, false};
  w = Open(choice);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->CurrentMode(), Mode::kFormula);
  EXPECT_EQ(w->GetTextString(Item::kExpr), "Length(_value) > 2;too short");
  EXPECT_FALSE(w->GetPane(Item::kReapply)->shown);
  EXPECT_FALSE(w->GetPane(Item::kList)->shown);
  Type(*w, Item::kExpr, "");
  EXPECT_FALSE(w->valid);
  Type(*w, Item::kExpr, "_value <> \"X\"");
  ASSERT_TRUE(w->valid);
  w->HitDefaultButton();
  EXPECT_EQ(choice.rule, "Expr:_value <> \"X\"");
  ws.RunUntilIdle();

  // Back in list mode nothing is chosen until a list is highlighted.
  choice = {};
  w = Open(choice);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->valid);
  ASSERT_TRUE(w->HighlightList("COLOURS"));
  Hit(*w, Item::kList);
  EXPECT_TRUE(w->valid);
  w->CancelAndClose();
  EXPECT_TRUE(choice.rule.empty());
}

TEST_F(FieldValidationWindowTest, ANewListIsStoredFromItsLinesUnderAFreeName) {
  EXPECT_EQ(MakeList("Sizes", {"S", "", "  gr@nde ", "an item longer than fifteen"}), "List:Sizes");
  EXPECT_EQ(ValidationListItems("Sizes"), (std::vector<std::string>{"S", "gr nde", "an item longer"}));
  EXPECT_TRUE(ValidationListNameTaken("Sizes"));
  // Names already used, "Lists" among them, are refused and nothing is written.
  for (const char* taken : {"sizes", "LISTS"}) {
    EXPECT_EQ(MakeList(taken, {"x"}), "") << taken;
    EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "List name already used");
  }
  EXPECT_EQ(ValidationListItems("sizes"), std::vector<std::string>{});
  EXPECT_EQ(ValidationListItems("Sizes").size(), 3u);
}

}  // namespace

// Field validation: rules split into expression and message, an "Expr:" rule false for
// the field's text shows its message (or the standard one) as a tip at the field and
// answers false, true closes any tip; number 0 checks nothing. Over the sample's books:
// list rules fill in the one item that begins with the text and otherwise offer the
// choices in the program's Choices window, marking the field checked; the department
// check of a detail line runs with its window as the target and gives the field typed in
// back its typing.
#include "ui/framework/field_validation.h"

#include <gtest/gtest.h>

#include <functional>

#include "accounting/detail_item_checks.h"
#include "app/toolkit_books_port.h"
#include "accounting/detail_lines.h"
#include "dialogs/choice_list.h"
#include "lists/code_field_test_fixture.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "ui/framework/field_form_test_util.h"
#include "ui/framework/item_help.h"

namespace {

TEST(FieldValidationRulesTest, ExpressionAndMessage) {
  InstallProgramToolkitBooks();  // the program works the expressions out in the script language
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
  void SetUp() override {
    OneFieldFormTest::SetUp();
    InstallProgramToolkitBooks();
  }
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

// A field of a real window over the sample, whose list "Colours" holds Red, Green and
// Blue; validation number 77 names the list.
class FieldValidationListTest : public list_test::CodeFieldTest {
 protected:
  static constexpr std::int16_t kColourRule = 77;
  void SetUp() override {
    list_test::CodeFieldTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* colour : {"Red", "Green", "Blue"}) {
      OwnedRecord item = NewRecordOnSelection(kListsTable);
      record_test::StashText(*item, ListsFields::ListID, "Colours");
      record_test::StashText(*item, ListsFields::Item, colour);
      ASSERT_EQ(item->Write(), noErr);
    }
    StoreFieldValidation(kColourRule, "List:Colours", false);
  }
  void TearDown() override {
    DisposeToolTip();
    DisposeCoachTip();
    list_test::CodeFieldTest::TearDown();
  }
  // The next Choices window gets act once it is open (rows: how many it offered).
  void WhenChoicesOpen(std::function<void(CEscapeList&)> act) {
    ws.SetTimer(frame, 7, 10, [this, act](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CEscapeList* list = nullptr;
      for (CBureaucrat* b = gGopher; b && !list; b = b->supervisor) list = dynamic_cast<CEscapeList*>(b);
      if (!list) return;
      w.KillTimer(frame, 7);
      ++choicesOpened;
      rows = list->RowCount();
      act(*list);
    });
  }
  static std::function<void(CEscapeList&)> Pick(const std::string& item) {
    return [item](CEscapeList& list) {
      for (std::int32_t r = 0; r < list.RowCount(); ++r)
        if (list.RowText(r, 1) == item) list.HighlightRow(kChoiceList, r);  // the list's name, then the item
      list.ClickItem(kChoiceUse, false);
    };
  }
  int choicesOpened = 0;
  std::int32_t rows = 0;
};

TEST_F(FieldValidationListTest, TheOneMatchingItemIsFilledInAndOthersOfferTheChoicesWindow) {
  field->SetText("gr");
  EXPECT_TRUE(ValidateFieldValue(field, kColourRule, false, false));
  EXPECT_EQ(field->GetText(), "Green");
  EXPECT_TRUE(field->ValueChecked());
  EXPECT_EQ(choicesOpened, 0);

  // Nothing matches: the program's Choices window offers the whole list.
  field->SetText("x");
  EXPECT_FALSE(field->ValueChecked()) << "a new value is not checked yet";
  WhenChoicesOpen(Pick("Blue"));
  EXPECT_TRUE(ValidateFieldValue(field, kColourRule, false, false));
  EXPECT_EQ(choicesOpened, 1);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(field->GetText(), "Blue");
  EXPECT_TRUE(field->ValueChecked());

  // Cancelled, the value is refused with the tip, the field still marked checked.
  field->SetText("x");
  WhenChoicesOpen([](CEscapeList& list) { list.ClickItem(kChoiceCancel, false); });
  EXPECT_FALSE(ValidateFieldValue(field, kColourRule, false, false));
  EXPECT_EQ(choicesOpened, 2);
  EXPECT_EQ(field->GetText(), "x");
  EXPECT_EQ(gTipBuffer, "A value is required for this field");
  EXPECT_TRUE(field->ValueChecked());
}

TEST_F(FieldValidationListTest, QuietChecksOpenNothing) {
  const struct {
    const char* typed;
    bool valid;
    bool checked;
  } cases[] = {{"gr", true, false}, {"x", false, true}, {"", true, false}};
  for (const auto& c : cases) {
    field->SetText(c.typed);
    EXPECT_EQ(ValidateWithString(field, true, "List:Colours"), c.valid) << c.typed;
    EXPECT_EQ(field->GetText(), c.typed) << "a quiet check fills nothing in";
    EXPECT_EQ(field->ValueChecked(), c.checked) << c.typed;
  }
  EXPECT_EQ(choicesOpened, 0);
}

TEST_F(FieldValidationListTest, TheDepartmentCheckRunsWithTheWindowAsTarget) {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Selection()->SelectAll();
  ASSERT_TRUE(item->LoadAt(0));
  auto& product = static_cast<CProduct&>(*item);
  const std::uint16_t sale = TwoCharCode('D', 'I');
  OwnedRecord expected = NewRecordOnSelection(kDetailTable), line = NewRecordOnSelection(kDetailTable);
  const bool answer = CheckItemDepartment(static_cast<CDetail&>(*expected), sale, true, nullptr, product);

  // A field being typed in gives way for the check and types again afterwards.
  ASSERT_TRUE(field->BeginTyping());
  const auto check = [&] { return CheckItemDepartment(static_cast<CDetail&>(*line), sale, false, nullptr, product); };
  EXPECT_EQ(CheckInWindow(*goToPage, check), answer);
  EXPECT_EQ(TextOf(*line, DetailFields::Account), TextOf(*expected, DetailFields::Account));
  EXPECT_TRUE(field->IsTypingField());
  EXPECT_EQ(gGopher, field);

  // Without one the window stays the target.
  field->StopTyping();
  gGopher = field;
  CheckInWindow(*goToPage, check);
  EXPECT_EQ(gGopher, goToPage);
}

}  // namespace

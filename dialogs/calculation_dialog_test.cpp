// The Calculation window over a caller's request on the headless host: the lists and operator
// buttons insert at the caret (functions with their first argument selected, Control-Right
// moving to the next), OK checks the result name and the expression and writes them back,
// a bad one keeps the window open with its message, Cancel leaves the request as it was.
#include "dialogs/calculation_dialog.h"

#include <gtest/gtest.h>

#include "app/sample_app_test_fixture.h"
#include "controls/edit_text.h"
#include "dialogs/list_view_options.h"
#include "platform/ui_port.h"
#include "script/name_table_scope.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/pane.h"

namespace {

using D = CFieldDialog;

// Exercises the text helpers alone, with no window or parser.
TEST(CalculationText, OperatorsAndArguments) {
  struct Case {
    const char* title;
    const char* inserted;
  } operators[] = {{" + ", " + "}, {"( )", "()"}, {"\"\"", "\"\""}, {"''", "''"}, {"and", " and "}};
  // " + " already starts with a space and is kept, while "and" gains one on each side; the pairs
  // gain none.
  for (const Case& c : operators) EXPECT_EQ(OperatorInsertion(c.title), c.inserted) << c.title;

  // Offsets used below: "(" is at 5, the commas at 12 and 20, "[" at 22 and "]" at 32.
  const std::string call = "Round(number, places, [RoundMode])";
  EXPECT_EQ(SelectFirstArgument(call, 6), (std::pair<std::size_t, std::size_t>{6, 12}));
  EXPECT_EQ(SelectNextArgument(call, 12), (std::pair<std::size_t, std::size_t>{14, 20})) << "places";
  EXPECT_EQ(SelectNextArgument(call, 20), (std::pair<std::size_t, std::size_t>{23, 32}))
      << "the optional argument's bracket is stepped over";
  // From the closing bracket only ")" remains, which does not start an argument, so the caret
  // comes back unchanged.
  EXPECT_EQ(SelectNextArgument(call, 32), (std::pair<std::size_t, std::size_t>{32, 32})) << "no argument after the last";
  EXPECT_EQ(SelectFirstArgument("a + b", 3), (std::pair<std::size_t, std::size_t>{3, 3})) << "no call";
}

TEST(CalculationText, FieldNamesHoldTheCallersFieldsAndTheDocumentValues) {
  const std::vector<std::string> names = CalculationFieldNames({"Zeta", "alpha", "Zeta"});
  // Guards the iterator arithmetic below, and needs more than the three leading entries, so some
  // document values must have followed.
  ASSERT_GT(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), (std::vector<std::string>{"alpha", "Zeta", "(-"}))
      << "the caller's names sorted, once each, then the separator";
  EXPECT_NE(std::find(names.begin(), names.end(), "Company_Name"), names.end());
  EXPECT_EQ(CalculationFieldNames({}).front(), "AccountCount") << "no separator without fields";
  const std::vector<std::string> grouped = CalculationFieldNames({"Zeta", "alpha", "(-", "Page"});
  // "Zeta" ahead of "alpha" shows that no sorting took place. The second separator is the one
  // added before the document values.
  EXPECT_EQ(std::vector<std::string>(grouped.begin(), grouped.begin() + 5),
            (std::vector<std::string>{"Zeta", "alpha", "(-", "Page", "(-"}))
      << "a name space's groups keep their order";
}

// Each test adjusts spec and passes a callback to Run, which operates the open form; the checks
// after Run look at what came back in spec.
class CalculationDialogTest : public SampleAppTest {
 protected:
  StTestParser parser;  // the program's parser, whose global names hold the built-in functions
  void SetUp() override {
    SampleAppTest::SetUp();
    TheHeadlessUIPort().Reset();
    spec.kind = kLayoutCalculation;
    spec.fields = {"Sales", "Costs"};
    // The names shown and the names allowed are the same here, and unknownAreErrors keeps its
    // default of true, so any other field name is refused on OK.
    spec.names = spec.fields;
    spec.text = "Sales";
    spec.resultName = "Net";
  }
  // Runs the dialog; act, then OK unless act cancelled.
  bool Run(const std::function<void(D&)>& act, bool ok = true) {
    // With ok set, the default button is pressed after act, so act must leave values that pass the
    // checks or the window stays open. Otherwise Escape ends the dialog.
    return RunAnswering<D>(
        [&](D& form) {
          act(form);
          if (ok) form.HitDefaultButton();
        },
        ok ? VK_SHIFT : VK_ESCAPE, [&] { return RunCalculationDialog(spec); });
  }
  static CXEditText& Calculation(D& form) { return *dynamic_cast<CXEditText*>(form.GetPane(D::E_CALCULATION)); }
  static void Caret(D& form, std::int32_t at) { Calculation(form).SetSelection(at, at); }
  static std::pair<std::int32_t, std::int32_t> Selection(D& form) {
    std::pair<std::int32_t, std::int32_t> s;
    Calculation(form).GetSelection(s.first, s.second);
    return s;
  }
  static void DoubleClick(D& form, std::int16_t list, const std::string& text) {
    auto* pane = dynamic_cast<CTextRowsPane*>(form.GetPane(list, -1));
    // A fatal assertion ends only this helper; the calling test carries on.
    ASSERT_NE(pane, nullptr);
    std::int32_t row = -1;
    // Matches by prefix and keeps the last hit, so pass enough text to single out a row, such as
    // "Round(" with its bracket.
    for (std::size_t n = 0; n < pane->rows.size(); ++n)
      if (pane->rows[n].rfind(text, 0) == 0) row = std::int32_t(n);
    ASSERT_GE(row, 0) << text;
    // The row has to be selected first, because the form's double-click handler takes the row from
    // the selection.
    pane->selection.SelectRow(row, false, true);
    pane->DoubleClick(row);
  }
  static bool AlertShown(const std::string& text) {
    // Message and detail are joined, so the text may stand in either part or run across both.
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      if ((alert.message + " " + alert.detail).find(text) != std::string::npos) return true;
    return false;
  }
  FieldDialogSpec spec;
};

TEST_F(CalculationDialogTest, ListsAndButtonsInsertAtTheCaretAndOkWritesTheLayoutItem) {
  spec.formatGroup = 1;
  spec.formatIndex = 1;
  spec.alwaysCalculate = true;
  ASSERT_TRUE(Run([&](D& form) {
    EXPECT_EQ(form.GetTextString(D::E_RESULT), "Net");
    // Group 1, index 1 is the second number format: 3 + 1 = 4.
    EXPECT_EQ(form.GetPopupItem(D::M_FORMAT), 4);
    EXPECT_TRUE(form.IsSet(D::C_ALWAYS));
    EXPECT_FALSE(form.GetPane(D::E_HEADING)->IsVisible());
    EXPECT_EQ(form.GetItemHelp(kCalculationForm, D::E_CALCULATION), "Type an algebraic expression here");
    // Lets pending window work finish before the picture is taken for the comparison.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "calculation_layout", "dialogs");
    // Offset 5 is the end of "Sales". The operator leaves the caret behind itself, at 8, which is
    // where "Costs" then lands.
    Caret(form, 5);
    form.ItemHit(D::B_PLUS + 1);  // " - "
    DoubleClick(form, D::L_FIELDS, "Costs");
    EXPECT_EQ(form.GetTextString(D::E_CALCULATION), "Sales - Costs");
    Caret(form, 0);
    form.ItemHit(D::B_PAREN);
    EXPECT_EQ(form.GetTextString(D::E_CALCULATION), "()Sales - Costs");
    EXPECT_EQ(Selection(form), (std::pair<std::int32_t, std::int32_t>{1, 1})) << "the caret goes inside";
    // Replaces the text left by the insertions with a complete expression, since OK checks it
    // before writing back.
    form.SetTextString(D::E_CALCULATION, "(Sales - Costs) * 2");
    form.SetTextString(D::E_RESULT, "Net_2");
    form.SetChecked(D::C_WRAP, true);
    form.SetPopupItem(D::M_FORMAT, 8);
  }));
  EXPECT_EQ(spec.text, "(Sales - Costs) * 2");
  EXPECT_EQ(spec.resultName, "Net_2");
  EXPECT_TRUE(spec.wordWrap);
  // Popup item 8 is a date format: 8 - 7 gives index 1.
  EXPECT_EQ(spec.formatGroup, 2);
  EXPECT_EQ(spec.formatIndex, 1);
}

TEST_F(CalculationDialogTest, AFunctionArrivesWithItsFirstArgumentSelected) {
  ASSERT_TRUE(Run([&](D& form) {
    form.SetTextString(D::E_CALCULATION, "");
    DoubleClick(form, D::L_FUNCTIONS, "Round(");
    const std::string text = form.GetTextString(D::E_CALCULATION);
    EXPECT_EQ(text, "Round(number, places, [RoundMode])");
    // "Round(" is six characters long, so "number" covers 6 to 12.
    EXPECT_EQ(Selection(form), (std::pair<std::int32_t, std::int32_t>{6, 12}));
    CMachineEvent key;
    key.message = WM_KEYDOWN;
    key.wParam = VK_RIGHT;
    // Marking the key as synthesised makes the form read Control from modifiers (8) and not from
    // the keyboard. The insertion above already made the expression the current item, which the
    // shortcut requires.
    key.synthesised = true;
    key.modifiers = 8;
    form.DoKeyDown(0, key);
    EXPECT_EQ(Selection(form), (std::pair<std::int32_t, std::int32_t>{14, 20})) << "Control-Right: places";
    DoubleClick(form, D::L_FIELDS, "(-");
    EXPECT_EQ(form.GetTextString(D::E_CALCULATION), text) << "a separator inserts nothing";
    // The template's placeholder names are not among spec.names, so real arguments have to replace
    // them before OK.
    form.SetTextString(D::E_CALCULATION, "Round(Sales, 2)");
  }));
  EXPECT_EQ(spec.text, "Round(Sales, 2)");
}

TEST_F(CalculationDialogTest, BadNamesAndExpressionsKeepTheWindowOpen) {
  struct Case {
    const char* result;
    const char* expression;
    const char* message;
  } cases[] = {
      {"2Net", "Sales", "can not begin with a digit"},
      {"Net profit", "Sales", "only include letters, digits and the underscore"},
      {"Net", "Sales +", ""},
      {"Net", "Salez * 2", "Salez"},
  };
  for (const Case& c : cases) {
    // Clears the alerts of the previous case, which would otherwise satisfy the checks below.
    TheHeadlessUIPort().Reset();
    const FieldDialogSpec before = spec;
    ASSERT_TRUE(Run([&](D& form) {
      form.SetTextString(D::E_RESULT, c.result);
      form.SetTextString(D::E_CALCULATION, c.expression);
      // This press is meant to fail. The good values are put back afterwards so that the press
      // made by Run can close the window.
      form.HitDefaultButton();
      EXPECT_FALSE(form.valid) << c.expression << ": the window stays open";
      EXPECT_FALSE(TheHeadlessUIPort().Alerts().empty()) << c.expression;
      EXPECT_TRUE(AlertShown(c.message)) << c.message;
      form.SetTextString(D::E_RESULT, before.resultName);
      form.SetTextString(D::E_CALCULATION, before.text);
    }));
    EXPECT_EQ(spec.text, before.text);
  }
}

TEST_F(CalculationDialogTest, AListColumnEditsItsHeadingAndHasNoAlwaysCalculate) {
  spec.kind = kListColumn;
  spec.heading = "Margin";
  ASSERT_TRUE(Run([&](D& form) {
    EXPECT_TRUE(form.GetPane(D::E_HEADING)->IsVisible());
    EXPECT_FALSE(form.GetPane(D::C_ALWAYS)->IsVisible());
    EXPECT_EQ(form.GetTextString(D::E_HEADING), "Margin");
    form.SetTextString(D::E_HEADING, "Net margin");
    // Item 3 is the first number format, the lower edge of its group, so index 0 is expected.
    form.SetPopupItem(D::M_FORMAT, 3);
  }));
  EXPECT_EQ(spec.heading, "Net margin");
  EXPECT_EQ(spec.resultName, "Net");
  EXPECT_EQ(spec.formatGroup, 1);
  EXPECT_EQ(spec.formatIndex, 0);
}

TEST_F(CalculationDialogTest, CancelLeavesTheSpecAndConditionsShowTheirTitle) {
  spec.kind = kConditionExpression;
  spec.text = "Sales > 0";
  EXPECT_FALSE(Run(
      [&](D& form) {
        EXPECT_EQ(form.GetTextString(D::T_VIS), "Condition");
        EXPECT_FALSE(form.GetPane(D::E_RESULT)->IsVisible());
        // Changes the expression in the window, so the final check shows that Cancel dropped a
        // real edit.
        form.ItemHit(D::B_OR);
      },
      false));
  EXPECT_EQ(spec.text, "Sales > 0");
}

}  // namespace

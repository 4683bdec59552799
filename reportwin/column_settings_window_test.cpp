// The column settings window over a report read from its file: it shows a column's kind
// through its popups and the items of that kind; the popups choose the kind (a budget has
// no balances, "Yr End" is period 99, Ctrl makes a two-operand calculation whose stored
// "÷" shows as divide); OK writes the column (the file read back holds it), Cancel leaves
// the report as it was; a formula with unknown names keeps the user in it, and a width
// below the insets grows to them. Its look is kept as a golden picture.
#include "reportwin/column_settings_window.h"

#include <gtest/gtest.h>

#include "controls/popup.h"
#include "reportwin/cell_settings_window_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

using Form = CRGColForm;
// The sample report's columns: account code, actual this period, COL2 % 100, COL2 * 2.
constexpr std::size_t kCode = 0, kActual = 1, kRatio = 2, kExpression = 3;

// Each test changes the fixture's report through the window and then checks the report itself, the
// report read back, or both. The prototype starts as a default column and belongs to the fixture,
// so it outlives every window that is given its address.
class ColumnSettingsWindowTest : public reportwin_test::ReportSettingsWindowTest {
 protected:
  // The act runs against the open window and the key then closes it: VK_RETURN stands for OK and
  // VK_ESCAPE for Cancel. The tests read the result as that of EditColumnSettings, so false after
  // VK_RETURN means that OK found nothing to change.
  bool Edit(std::size_t column, const std::function<void(Form&)>& act, int key) {
    return RunSettings<Form>(act, key, [&] { return EditColumnSettings(report, column, &prototype); });
  }
  // Reads the pane's own flag, and the pane is not tested for null, so the item must exist in the
  // form.
  static bool Shown(Form& form, std::int16_t item) { return form.GetPane(item)->shown; }
  CRGColumn prototype;
};

TEST_F(ColumnSettingsWindowTest, ShowsTheColumnAndOKWritesItsChanges) {
  ASSERT_TRUE(Edit(
      kActual,
      [&](Form& form) {
        EXPECT_EQ(form.GetPopupItem(Form::M_CONTENT), kContentActual);
        EXPECT_EQ(form.GetPopupItem(Form::M_PERIOD), 1);
        EXPECT_EQ(form.GetPopupItem(Form::M_YEAR), 1);
        EXPECT_EQ(form.GetPopupItem(Form::M_SIGN), 3);
        EXPECT_TRUE(form.IsSet(Form::C_CURRENCY));
        EXPECT_TRUE(form.IsSet(Form::C_BLANKZERO));
        EXPECT_EQ(form.GetLong(Form::E_LEFT), 2);
        EXPECT_EQ(form.GetLong(Form::E_RIGHT), 3);
        for (std::int16_t item : {Form::M_SIGN, Form::M_PERIOD, Form::M_YEAR}) EXPECT_TRUE(Shown(form, item)) << item;
        for (std::int16_t item : {Form::T_DESC, Form::M_BUDSEL, Form::E_EXPR, Form::E_COL1, Form::M_PERNUM, Form::E_PER})
          EXPECT_FALSE(Shown(form, item)) << item;
        // The pending work has to finish before the picture is taken, or the golden comparison
        // could see a window that is still being drawn.
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "column_settings", "reportwin");

        // Period X takes its period from the number popup, M_PERNUM; the E_PER box belongs to the
        // offset lines and has to stay hidden.
        Choose(form, Form::M_PERIOD, 6);  // Movement Period X
        EXPECT_TRUE(Shown(form, Form::M_PERNUM));
        EXPECT_FALSE(Shown(form, Form::E_PER));
        auto* periods = dynamic_cast<CPopup*>(form.GetPane(Form::M_PERNUM));
        ASSERT_NE(periods, nullptr);
        // Yr End is taken as the last line, whatever the number of periods above it. What is
        // stored is 99 and not the line number, as the check on periodParameter shows.
        Choose(form, Form::M_PERNUM, periods->LineCount());  // Yr End
        Choose(form, Form::M_YEAR, 2);
        form.SetTextString(Form::E_NAME, "LastYearEnd");
        form.SetTextString(Form::E_HEADING, "Year end");
        form.SetLong(Form::E_WIDTH, 120);
        Choose(form, Form::M_SIGN, 1);
        form.SetChecked(Form::C_PERCENT, true);
        // SetChecked only changes the box; the hit is what lets the form react, and here it has to
        // turn the currency box off.
        Hit(form, Form::C_PERCENT);
        EXPECT_FALSE(form.IsSet(Form::C_CURRENCY)) << "% turns $ off";
        form.SetChecked(Form::C_DEFAULT, true);
      },
      VK_RETURN));
  // The column is read back from the report's file form, so these checks cover writing and reading
  // as well as the window.
  const CRGColumn column = Reread().columns[kActual];
  EXPECT_EQ(column.columnType, 25) << "Actual, Movement Period X, Last Year";
  EXPECT_EQ(column.periodParameter, 99) << "Yr End";
  EXPECT_EQ(column.ident, "LastYearEnd");
  EXPECT_EQ(column.heading, "Year end");
  EXPECT_EQ(column.width, 120);
  EXPECT_EQ(column.signs, 1);
  EXPECT_EQ(column.numberFlags, 0x2 | 0x4);
  EXPECT_EQ(column.insetLeft, 2);
  EXPECT_EQ(column.reserved1, 0xDEADBEEFu) << "fields the window does not edit are kept";
  EXPECT_EQ(prototype, report.columns[kActual]) << "Make Default";

  // The column is opened again and closed with OK without an edit. The result has to be false,
  // because an OK that changes nothing is not reported as a change.
  ASSERT_FALSE(Edit(
      kActual,
      [&](Form& form) {
        EXPECT_TRUE(Shown(form, Form::M_PERNUM));
        auto* periods = dynamic_cast<CPopup*>(form.GetPane(Form::M_PERNUM));
        EXPECT_EQ(form.GetPopupItem(Form::M_PERNUM), periods->LineCount()) << "a stored 99 shows Yr End";
      },
      VK_RETURN));
}

TEST_F(ColumnSettingsWindowTest, ThePopupsChooseTheKind) {
  struct Case {
    std::int16_t content, value, year;
    std::int32_t kind;
    std::int16_t valueShown;
  };
  // A budget has no balances: Balance to Period X and Balance to this Period become Movement
  // Annual.
  const Case cases[] = {
      {kContentBudget, 8, 1, 15, 4},   {kContentBudget, 5, 3, 38, 4}, {kContentBudget, 6, 3, 33, 6},
      {kContentActual, 9, 2, 42, 9},   {kContentActual, 3, 1, 5, 3},  {kContentBlank, 1, 1, 2, 0},
      {kContentAccountantsCode, 1, 1, 39, 0}, {kContentCalculation, 1, 1, 18, 0},
  };
  // OK writes the column in every round, so a case starts from the column the one before it left.
  // The order matters: the blank case expects decimal alignment only because the Actual case
  // before it set that.
  for (const Case& c : cases) {
    Edit(
        kCode,
        [&](Form& form) {
          if (c.content == kContentActual || c.content == kContentBudget) {
            Choose(form, Form::M_CONTENT, kContentActual);
            Choose(form, Form::M_PERIOD, c.value);
            Choose(form, Form::M_YEAR, c.year);
          }
          Choose(form, Form::M_CONTENT, c.content);
          // The year is chosen again after the switch to Budget, so the expected kind does not
          // depend on what the switch did to the year line.
          if (c.content == kContentBudget) Choose(form, Form::M_YEAR, c.year);
          EXPECT_EQ(form.WorkingCopy().columnType, c.kind);
          // A 0 in the table marks a kind without a value line, for which the popup's line is not
          // checked.
          if (c.valueShown) {
            EXPECT_EQ(form.GetPopupItem(Form::M_PERIOD), c.valueShown);
          }
          EXPECT_EQ(Shown(form, Form::M_PERNUM), c.kind == 33);
          EXPECT_EQ(Shown(form, Form::E_PER), c.kind == 42);
          EXPECT_EQ(Shown(form, Form::T_DESC), c.kind == 2 || c.kind == 39);
          EXPECT_EQ(Shown(form, Form::E_EXPR), c.kind == 18);
          EXPECT_EQ(form.GetPopupItem(Form::M_ALIGN), c.kind == 39 ? 1 : 4) << "left for codes, decimal for figures, blank keeps it";
        },
        VK_RETURN);
    EXPECT_EQ(report.columns[kCode].columnType, c.kind) << "content " << c.content << " value " << c.value;
  }
}

TEST_F(ColumnSettingsWindowTest, TwoOperandCalculations) {
  report.columns[kRatio].SetCalculation("COL2", char(0xD6), "COL1");
  Edit(
      kRatio,
      [&](Form& form) {
        EXPECT_EQ(form.GetPopupItem(Form::M_OPER), 4) << "the old divide";
        EXPECT_EQ(form.GetTextString(Form::E_COL1), "COL2");
        for (std::int16_t item : {Form::E_COL1, Form::M_OPER, Form::E_COL2}) EXPECT_TRUE(Shown(form, item)) << item;
        EXPECT_FALSE(Shown(form, Form::E_EXPR));
        EXPECT_FALSE(Shown(form, Form::M_SIGN));
        Choose(form, Form::M_OPER, 5);
        form.SetTextString(Form::E_COL2, "COL4");
      },
      VK_RETURN);
  const CRGColumn column = Reread().columns[kRatio];
  EXPECT_EQ(column.columnType, 17);
  EXPECT_EQ(column.FormulaFirst(), "COL2");
  EXPECT_EQ(column.FormulaOperator(), '%');
  EXPECT_EQ(column.FormulaSecond(), "COL4");
  // The sign popup is hidden for this kind, so the value comes from the form's own rule and not
  // from a choice made in the window.
  EXPECT_EQ(column.signs, 2) << "calculations have normal signs";

  Edit(
      kExpression,
      [&](Form& form) {
        // The line is set first because ContentChanged works from the popup's current line.
        // Calling it directly with true takes the place of holding Ctrl.
        form.SetPopupItem(Form::M_CONTENT, kContentCalculation);
        form.ContentChanged(true);  // chosen with Ctrl held
        EXPECT_EQ(form.WorkingCopy().columnType, 17);
        EXPECT_TRUE(Shown(form, Form::E_COL1));
        EXPECT_FALSE(Shown(form, Form::E_EXPR));
        form.SetTextString(Form::E_COL1, "COL1");
        form.SetTextString(Form::E_COL2, "COL2");
      },
      VK_RETURN);
  EXPECT_EQ(report.columns[kExpression].columnType, 17);
  // The test chooses no operator, so this is the one a new two-operand calculation starts with;
  // the multiplication sign in the old expression is not carried over.
  EXPECT_EQ(report.columns[kExpression].FormulaOperator(), '+');
}

TEST_F(ColumnSettingsWindowTest, FormulasAndWidthsAreChecked) {
  Edit(
      kExpression,
      [&](Form& form) {
        EXPECT_EQ(form.GetTextString(Form::E_EXPR), "COL2 * 2");
        EXPECT_TRUE(form.ValidateField(Form::E_EXPR));
        form.SetTextString(Form::E_EXPR, "COL2 * Bogus + ColPer");
        EXPECT_FALSE(form.ValidateField(Form::E_EXPR));
        EXPECT_TRUE(AlertShown("The following identifiers were not recognised:"));
        form.SetTextString(Form::E_EXPR, "COL4 + 1");
        EXPECT_FALSE(form.ValidateField(Form::E_EXPR)) << "a column to the right is not known";
        // COL1 and COL3 stand to the left of this fourth column, so they are known to it. This is
        // also the text that OK stores, the refused formulas having been replaced before the
        // window closes.
        form.SetTextString(Form::E_EXPR, "COL1 + COL3 * Include_zero + Period");
        EXPECT_TRUE(form.ValidateField(Form::E_EXPR));

        // The insets add up to 6 + 6 = 12, more than the width of 10, so validating the right
        // inset raises the width to 12 instead of refusing the entry.
        form.SetLong(Form::E_WIDTH, 10);
        form.SetLong(Form::E_LEFT, 6);
        form.SetLong(Form::E_RIGHT, 6);
        EXPECT_TRUE(form.ValidateField(Form::E_RIGHT));
        EXPECT_EQ(form.GetLong(Form::E_WIDTH), 12) << "the width grows to the insets";
      },
      VK_RETURN);
  const CRGColumn column = Reread().columns[kExpression];
  EXPECT_EQ(column.FormulaFirst(), "COL1 + COL3 * Include_zero + Period");
  EXPECT_EQ(column.width, 12);
}

TEST_F(ColumnSettingsWindowTest, CancelLeavesTheReportAsItWas) {
  EXPECT_FALSE(Edit(
      kActual,
      [&](Form& form) {
        // A change of kind rebuilds much of the column, which makes it a good probe that only the
        // working copy is touched until OK.
        Choose(form, Form::M_CONTENT, kContentCalculation);
        form.SetTextString(Form::E_HEADING, "changed");
        form.SetLong(Form::E_WIDTH, 300);
      },
      VK_ESCAPE));
  // Comparing the whole report as bytes catches a change in any stored part of it, not just in the
  // three things edited above.
  EXPECT_EQ(Bytes(report), bytes);
}

}  // namespace

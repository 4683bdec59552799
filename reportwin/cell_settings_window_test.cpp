// The cell settings window over a report read from its file: it shows the cell, OK writes
// what was changed (the file read back holds it), Cancel leaves the report as it was; the
// format chooses the alignment, $ wins over %, display kinds that draw turn word wrap on,
// Hot Link off empties the link, the Font… refusal of a standard-font report changes
// nothing; the formulas of a cell compile against the names it may see. Its look is kept
// as a golden picture.
#include "reportwin/cell_settings_window.h"

#include <gtest/gtest.h>

#include "dialogs/font_style_window.h"
#include "dialogs/custom_ask.h"
#include "reportwin/cell_settings_window_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

using Form = CRGCellForm;

class CellSettingsWindowTest : public reportwin_test::ReportSettingsWindowTest {
 protected:
  // Runs the window on the first cell; act, then the key answers it.
  bool Edit(const std::function<void(Form&)>& act, int key, std::size_t cell = 0) {
    return RunSettings<Form>(act, key, [&] { return EditCellSettings(report, cell, &prototype); });
  }
  static void Check(Form& form, std::int16_t item, bool on) {
    form.SetChecked(item, on);
    Hit(form, item);
  }
  CRGCell prototype;
};

TEST_F(CellSettingsWindowTest, ShowsTheCellAndOKWritesItsChanges) {
  ASSERT_TRUE(Edit(
      [&](Form& form) {
        EXPECT_EQ(form.GetTextString(Form::E_NAME), "Title");
        EXPECT_EQ(form.GetTextString(Form::E_TEXT), "Résumé");
        EXPECT_EQ(form.GetPopupItem(Form::M_FORMAT), 1) << "no format";
        EXPECT_EQ(form.GetPopupItem(Form::M_DISPLAY), 5) << "Barcode";
        EXPECT_EQ(form.GetLong(Form::E_WIDTHDELTA), 12);
        for (std::int16_t item : {Form::C_CELLADORN, Form::C_USCORE, Form::C_WRAP, Form::C_BLANKZERO, Form::C_DRILL})
          EXPECT_TRUE(form.IsSet(item)) << item;
        EXPECT_FALSE(form.IsSet(Form::C_BOX));
        EXPECT_TRUE(form.GetPane(Form::E_DRILL)->active);
        EXPECT_TRUE(form.GetPane(Form::E_LINEC)->active) << "the cell has its own adornment";
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "cell_settings", "reportwin");

        form.SetTextString(Form::E_NAME, "Heading_Of_A_Cell_That_Is_Far_Too_Long");
        form.SetTextString(Form::E_TEXT, "=ColPer * 2");
        Choose(form, Form::M_FORMAT, 4);  // "0.00;-0.00"
        Check(form, Form::C_CURRENCY, true);
        Check(form, Form::C_PERCENT, true);
        Check(form, Form::C_BOLD, true);
        Check(form, Form::C_BOX, true);
        Check(form, Form::C_WRAP, false);
        Choose(form, Form::M_DISPLAY, 2);  // Image
        Check(form, Form::C_DRILL, false);
        EXPECT_FALSE(form.GetPane(Form::E_DRILL)->active);
        form.ChooseColour(Form::B_TEXTCPOP, 3);
        form.ChooseColour(Form::B_FILLCPOP, 2);
        Check(form, Form::C_ACCUM, true);
        Check(form, Form::C_DEFAULT, true);
      },
      VK_RETURN));
  const CRGCell cell = Reread().cells[0];
  EXPECT_EQ(cell.ident, "Heading_Of_A_Cell_That_Is_Far_") << "at most 30 characters";
  EXPECT_EQ(cell.text, "=ColPer * 2");
  EXPECT_EQ(cell.format, 1);
  EXPECT_EQ(cell.alignment, 'D') << "a decimal format aligns on the point";
  EXPECT_EQ(cell.numberFlags, 0x1 | 0x4) << "$ wins over %";
  EXPECT_EQ(cell.fontStyle & 0x1, 0x1);
  EXPECT_EQ(cell.display, 1);
  EXPECT_EQ(cell.adornment, 0x4 | 0x1 | 0x200) << "an image wraps even with Word Wrap off";
  EXPECT_EQ(cell.hotLink, "") << "Hot Link off empties the link";
  EXPECT_EQ(cell.textColour, "=if(self < 0, #FF0000, 0)");
  EXPECT_EQ(cell.fillColour, "=#FFFF80");
  EXPECT_EQ(cell.addToAccumulators, 1);
  EXPECT_EQ(prototype, report.cells[0]) << "Make Default";
  EXPECT_EQ(cell.partNumber, 1);
  EXPECT_EQ(cell.columnNumber, 2);
}

TEST_F(CellSettingsWindowTest, CancelAndAnUnchangedOKLeaveTheReportAsItWas) {
  EXPECT_FALSE(Edit(
      [&](Form& form) {
        form.SetTextString(Form::E_TEXT, "changed");
        Check(form, Form::C_BOX, true);
        Choose(form, Form::M_FORMAT, 6);
        form.ChooseColour(Form::B_LINECPOP, 1);
      },
      VK_ESCAPE));
  EXPECT_EQ(Bytes(report), bytes);
  EXPECT_FALSE(Edit([](Form&) {}, VK_RETURN)) << "OK without a change changes nothing";
  EXPECT_EQ(Bytes(report), bytes);
}

TEST_F(CellSettingsWindowTest, TheFormatChoosesTheAlignment) {
  struct Case {
    std::int16_t formatLine;
    char alignment;
  };
  // None aligns left, decimals on the point, the two integer formats keep what was chosen.
  const Case cases[] = {{1, 'L'}, {3, 'C'}, {4, 'D'}, {5, 'C'}, {6, 'D'}, {22, 'D'}};
  for (const Case& c : cases) {
    Edit(
        [&](Form& form) {
          Choose(form, Form::M_ALIGN, 2);
          Choose(form, Form::M_FORMAT, c.formatLine);
        },
        VK_RETURN);
    EXPECT_EQ(report.cells[0].alignment, c.alignment) << "format line " << c.formatLine;
    EXPECT_EQ(report.cells[0].format, c.formatLine == 1 ? -1 : c.formatLine - 3);
  }
}

TEST_F(CellSettingsWindowTest, BarcodeTurnsWordWrapOnAndHotLinksKeepTheirBrackets) {
  report.cells[0].display = 0;
  report.cells[0].adornment = 0;
  Edit(
      [&](Form& form) {
        Choose(form, Form::M_DISPLAY, 5);
        EXPECT_TRUE(form.IsSet(Form::C_WRAP));
        Check(form, Form::C_DRILL, true);
        EXPECT_TRUE(form.GetPane(Form::E_DRILL)->active);
      },
      VK_RETURN);
  EXPECT_EQ(report.cells[0].adornment, 0x200);
  EXPECT_EQ(report.cells[0].hotLink, "[Account:Code=`1000`][Ledger]");
}

TEST_F(CellSettingsWindowTest, TheCalculationEditorWritesFormulasThatCompile) {
  InstallAskDialog(&RunAskDialog);
  // The editor shows the field without its "=", and its answer goes back into the field.
  const auto edit = [&](Form& form, std::int16_t field, const std::string& shown, const std::string& typed) {
    return RunAnswering<CCustomAsk>(
        [&](CCustomAsk& ask) {
          EXPECT_EQ(ask.GetTextString(ask.ControlItem(0)), shown);
          ask.SetTextString(ask.ControlItem(0), typed);
          ask.HitDefaultButton();
        },
        VK_SHIFT, [&] { return form.EditFormulaField(field); });
  };
  Edit(
      [&](Form& form) {
        EXPECT_TRUE(edit(form, Form::E_DRILL, "[Account:Code=`1000`][Ledger]", "[Ledger]"));
        EXPECT_EQ(form.GetTextString(Form::E_DRILL), "[Ledger]") << "a link keeps its brackets, without \"=\"";
        form.SetTextString(Form::E_TEXT, "=ColPer");
        EXPECT_TRUE(edit(form, Form::E_TEXT, "ColPer", "ColPer * 2 + Include_zero"));
        EXPECT_EQ(form.GetTextString(Form::E_TEXT), "=ColPer * 2 + Include_zero");
        EXPECT_FALSE(edit(form, Form::E_TEXT, "ColPer * 2 + Include_zero", "Title + 1")) << "its own name in its value";
        EXPECT_TRUE(AlertShown("The following identifiers were not recognised:"));
        EXPECT_EQ(form.GetTextString(Form::E_TEXT), "=ColPer * 2 + Include_zero");
        EXPECT_TRUE(edit(form, Form::E_TEXTC, "#ff0000", "Title * 0"));
        EXPECT_EQ(form.GetTextString(Form::E_TEXTC), "=Title * 0");
      },
      VK_RETURN);
  EXPECT_EQ(report.cells[0].hotLink, "[Ledger]");
  EXPECT_EQ(report.cells[0].text, "=ColPer * 2 + Include_zero");
  EXPECT_EQ(report.cells[0].textColour, "=Title * 0");
}

TEST_F(CellSettingsWindowTest, KeepingTheStandardFontChangesNothing) {
  report.reportFlags |= kReportStandardFont;
  bytes = Bytes(report);
  TheHeadlessUIPort().QueueAnswer(2);  // "Keep std font"
  EXPECT_FALSE(Edit([](Form& form) { EXPECT_FALSE(form.ChooseFont()); }, VK_RETURN));
  EXPECT_TRUE(AlertShown("Override standard font"));
  EXPECT_EQ(Bytes(report), bytes);

  // Override: the font dialog runs on the working copy; the report's option goes off, and
  // the font reaches the cell, only with OK.
  const auto overrideFont = [&](Form& form) {
    TheHeadlessUIPort().QueueAnswer(1);  // "Override"
    RunAnswering<CMacFontForm>(
        [](CMacFontForm& font) {
          font.SetChecked(5, true);  // Italic
          Hit(font, 5);
          font.HitDefaultButton();
        },
        VK_SHIFT, [&] { return form.ChooseFont(); });
    EXPECT_TRUE(form.IsSet(Form::C_ITALIC));
  };
  EXPECT_FALSE(Edit(overrideFont, VK_ESCAPE));
  EXPECT_EQ(Bytes(report), bytes) << "Cancel keeps the standard font";
  EXPECT_TRUE(Edit(overrideFont, VK_RETURN));
  EXPECT_EQ(report.reportFlags & kReportStandardFont, 0);
  EXPECT_EQ(report.cells[0].fontStyle & 0x2, 0x2);
}

TEST_F(CellSettingsWindowTest, CellFormulasSeeTheNamesAboveThem) {
  // A remark inside the loop, after the accumulator operation, with a cell of its own.
  CRGPart remark;
  remark.partKind = kPartRemark;
  report.parts.insert(report.parts.begin() + 5, remark);
  CRGCell inside;
  inside.partNumber = 6;
  inside.columnNumber = 2;
  inside.ident = "Inner";
  ASSERT_TRUE(report.AddCell(inside));
  CRGCell later;
  later.partNumber = 7;
  later.columnNumber = 1;
  later.ident = "Later";
  report.cells.push_back(later);
  const std::size_t at = 1;
  ASSERT_EQ(report.cells[at].ident, "Inner");

  const ReportFormulaNames value = CellFormulaNameSpace(report, at, false, "Inner");
  for (const char* text : {"Net.COL2 + Title + self + ColPer + Include_zero", "Inv + 1"})
    EXPECT_FALSE(ExamineReportFormula(text, value).error) << text;
  for (const char* text : {"Later + 1", "Inner + 1", "Prepare", "1 +"})
    EXPECT_TRUE(ExamineReportFormula(text, value).error) << text;
  const ReportFormulaNames colour = CellFormulaNameSpace(report, at, true, "Inner");
  EXPECT_FALSE(ExamineReportFormula("Inner * 2 + self", colour).error) << "its own value in a colour";
}

}  // namespace

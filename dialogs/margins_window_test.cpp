// The Page Margins window: the margins kept on the printable paper and at least three
// inches apart, typed in any unit, dragged by a handle or as a box, reset by a triple
// click, the page re-read after Page Setup, and OK (not Cancel) writing the margins, the
// scale, Auto Scale and the leading back.
#include "dialogs/margins_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "output/printer_chooser.h"
#include "reports/report_preferences.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/view.h"

namespace {

using Item = CMarginForm::Item;
using Margins = std::array<std::int32_t, 4>;

// The key that answers the window with OK in the runs below; VK_ESCAPE answers it with Cancel.
constexpr int kEnter = 3;

// A4 on a printer with borders of 10 points left and right and 12 top and bottom.
PageMargins A4() {
  // The sheet is 595 by 842 points. The borders follow from the two rectangles: left 0 - (-10) =
  // 10, right 585 - 575 = 10, top 0 - (-12) = 12, bottom 830 - 818 = 12. The expected margins of
  // the tests below rest on these numbers.
  PageMargins p;
  p.paper = {-10, -12, 585, 830};
  p.page = {0, 0, 575, 818};
  p.margins = {54, 72, 54, 72};
  return p;
}

TEST(MarginLimitsTest, MarginsStayOnThePrintableAreaAndThreeInchesApart) {
  struct Case {
    const char* what;
    Margins typed, fallback, expected;
  } cases[] = {
      {"kept", {20, 30, 40, 50}, {54, 72, 54, 72}, {20, 30, 40, 50}},
      {"below the border", {2, -5, 0, 72}, {54, 72, 54, 72}, {10, 12, 10, 72}},
      // 595 wide: 216 need left + right <= 379.
      {"too narrow: the changed one goes back", {54, 72, 330, 72}, {54, 72, 54, 72}, {54, 72, 54, 72}},
      {"just wide enough", {54, 72, 325, 72}, {54, 72, 54, 72}, {54, 72, 325, 72}},
      {"too low: both changed go back", {54, 400, 54, 300}, {54, 72, 54, 72}, {54, 72, 54, 72}},
  };
  // The limit is tested at both sides of its edge: right 330 leaves 595 - 54 - 330 = 211 points,
  // under 216, and goes back to 54, while 325 leaves exactly 216 and stays. Top 400 with bottom
  // 300 leaves 142 of 842, so both return to the fall-back.
  for (const Case& c : cases) {
    PageMargins p = A4();
    p.margins = c.typed;
    LimitMargins(p, c.fallback);
    EXPECT_EQ(p.margins, c.expected) << c.what;
  }
  PageMargins p = A4();
  ResetMargins(p, false);
  EXPECT_EQ(p.margins, (Margins{54, 54, 54, 54}));
  ResetMargins(p, true);
  EXPECT_EQ(p.margins, (Margins{10, 12, 10, 12})) << "Ctrl: the printer's borders";
}

// Moving right or down adds to left and top and subtracts from right and bottom. An edge handle
// ignores the other axis, as dy 99 on the right edge shows. For the box past the printable area,
// left stops at 10 after moving 44 of the 100 points, and right grows by the same 44 to 98.
TEST(MarginLimitsTest, HandlesMoveTheirSidesAndTheBoxMovesWhole) {
  struct Case {
    const char* what;
    MarginGrip grip;
    std::int32_t dx, dy;
    Margins previous, expected;
  } cases[] = {
      {"top-left corner", MarginGrip::kTopLeft, 10, 20, {54, 72, 54, 72}, {64, 92, 54, 72}},
      {"bottom-right corner", MarginGrip::kBottomRight, -10, -20, {54, 72, 54, 72}, {54, 72, 64, 92}},
      {"right edge", MarginGrip::kRight, 40, 99, {54, 72, 54, 72}, {54, 72, 14, 72}},
      {"bottom edge to the border", MarginGrip::kBottom, 5, 200, {54, 72, 54, 72}, {54, 72, 54, 12}},
      // Left may grow to 325 with the right at 54; a movement past that keeps the last
      // accepted position.
      {"left edge past three inches", MarginGrip::kLeft, 300, 0, {320, 72, 54, 72}, {320, 72, 54, 72}},
      {"box", MarginGrip::kBox, 20, -30, {54, 72, 54, 72}, {74, 42, 34, 102}},
      {"box past the printable area", MarginGrip::kBox, -100, 500, {54, 72, 54, 72}, {10, 132, 98, 12}},
      {"nothing", MarginGrip::kNone, 20, 20, {54, 72, 54, 72}, {54, 72, 54, 72}},
  };
  // The movement is added to A4's own margins, not to previous, which serves as the fall-back. The
  // left edge case asks for 54 + 300 = 354, leaving 187 points, so it returns to 320.
  for (const Case& c : cases) EXPECT_EQ(DraggedMargins(A4(), c.grip, c.dx, c.dy, c.previous), c.expected) << c.what;
}

class MarginsWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  // OK writes to the global report preferences and one test replaces the Page Setup asker. Both
  // outlive a test, so they are put back before the next one.
  void TearDown() override {
    SetPageSetupAsker(nullptr);
    gReportPreferences = ReportPreferences();
    FrameworkTest::TearDown();
  }
  // Gives act the open window, then answers it with key. The result is that of EditPageMargins:
  // true for OK, false for Cancel.
  bool Run(PageMargins& page, const std::function<void(CMarginForm&)>& act, int key) {
    return RunAnswering<CMarginForm>(act, key, [&] { return EditPageMargins(page); });
  }
  // Setting the text alone does not check it, so the validation is called directly, after which
  // the tests read the corrected text or the margins.
  static void Type(CMarginForm& form, std::int16_t item, const std::string& text) {
    form.SetTextString(item, text);
    form.ValidateField(item);
  }
};

TEST_F(MarginsWindowTest, MarginsTypedInAnyUnitAndTheSettingsBesideThemAreKeptOnOK) {
  PageMargins page = A4();
  page.scale = 90;
  page.autoScale = false;
  EXPECT_TRUE(Run(
      page,
      [&](CMarginForm& form) {
        EXPECT_EQ(form.GetTextString(Item::E_LEFT), "54 pts");
        EXPECT_FALSE(form.GetPane(Item::T_ROUNDING)->IsVisible()) << "points need no rounding";
        EXPECT_FALSE(form.GetPane(Item::C_AUTOCENTRE)->IsVisible());
        EXPECT_EQ(form.GetTextString(Item::E_SCALE), "90");
        EXPECT_TRUE(form.GetPane(Item::E_SCALE)->active) << "without Auto Scale the scale is typed";
        // Item 3 of the popup is inches: 54 / 72 = 0.75. ItemHit is what makes the form rewrite
        // its fields in the new unit.
        form.SetPopupItem(Item::M_UNITS, 3);
        form.ItemHit(Item::M_UNITS);
        EXPECT_EQ(form.GetTextString(Item::E_LEFT), "0.75\"");
        EXPECT_TRUE(form.GetPane(Item::T_ROUNDING)->IsVisible());
        Type(form, Item::E_LEFT, "0.5");      // inches, the chosen unit
        Type(form, Item::E_TOP, "2.54 cm");   // a unit of its own
        // 0.01 inch is under one point, so the right margin rises to the 10 point border, shown as
        // 10 / 72 = 0.14 inches.
        Type(form, Item::E_RIGHT, "0.01");    // below the border
        EXPECT_EQ(form.GetTextString(Item::E_RIGHT), "0.14\"") << "the field shows the border kept";
        Type(form, Item::E_SCALE, "500");
        EXPECT_EQ(form.GetTextString(Item::E_SCALE), "200");
        form.SetChecked(Item::C_AUTOSCALE, true);
        form.ItemHit(Item::C_AUTOSCALE);
        EXPECT_FALSE(form.GetPane(Item::E_SCALE)->active);
        // The third spacing item stands for 2 points of leading, as the checks after OK show.
        form.SetPopupItem(Item::M_SPACING, 3);
        // Lets pending window work finish before the picture is compared with the stored image.
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "page_margins", "dialogs");
      },
      kEnter));
  // 0.5 inch is 36 points and 2.54 cm is one inch, 72 points. The rounded 0.14 inch still comes
  // back as 10 points, and bottom was never touched.
  EXPECT_EQ(page.margins, (Margins{36, 72, 10, 72}));
  EXPECT_EQ(page.scale, 200);
  EXPECT_TRUE(page.autoScale);
  EXPECT_EQ(page.leading, 2);
  EXPECT_EQ(gReportPreferences.leading, 2) << "later reports print with the leading chosen";

  const PageMargins kept = page;
  EXPECT_FALSE(Run(page, [&](CMarginForm& form) { Type(form, Item::E_TOP, "3"); }, VK_ESCAPE));
  EXPECT_EQ(page.margins, kept.margins) << "Cancel changes nothing";
}

// The picture: a handle and the box dragged, the fields following; a triple click resets.
TEST_F(MarginsWindowTest, DraggingThePictureMovesTheMarginsTheFieldsShow) {
  PageMargins page = A4();
  EXPECT_TRUE(Run(
      page,
      [&](CMarginForm& form) {
        // OK keeps the chosen unit beyond the window, so points are chosen explicitly before the
        // texts are compared.
        form.SetPopupItem(Item::M_UNITS, 1);
        form.ItemHit(Item::M_UNITS);
        CMarginPane& pane = *form.Picture();
        EXPECT_TRUE(pane.wantsClicks);
        EXPECT_LE(pane.Scale(), 1.0);
        // Taken before the drags and not refreshed; its middle still lies inside the box after the
        // right edge has moved.
        const Rect box = pane.MarginBox();
        const Point right{box.right, (box.top + box.bottom) / 2};
        EXPECT_EQ(pane.GripAt(right), MarginGrip::kRight);
        EXPECT_EQ(pane.GripAt({box.left, box.top}), MarginGrip::kTopLeft);
        EXPECT_EQ(pane.GripAt({pane.frame.left, pane.frame.top}), MarginGrip::kNone) << "off the paper";
        pane.Press(right, true);  // Ctrl: a point a pixel
        pane.Drag({right.x - 10, right.y});
        // Movement counts from the press, so the end at -20 gives 54 + 20 = 74 and the earlier -10
        // is not added. The 7 pixels down do not affect the right edge.
        pane.Release({right.x - 20, right.y + 7});
        EXPECT_EQ(form.Page().margins[2], 74);
        EXPECT_EQ(form.GetTextString(Item::E_RIGHT), "74 pts") << "the field follows the drag";
        const Point middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        EXPECT_EQ(pane.GripAt(middle), MarginGrip::kBox);
        pane.Press(middle, true);
        pane.Release({middle.x + 4, middle.y + 6});
        // The box moved by (4, 6) from margins 54, 72, 74, 72, so opposite margins change by equal
        // and opposite amounts.
        EXPECT_EQ(form.Page().margins, (Margins{58, 78, 70, 66}));
        EXPECT_EQ(form.GetTextString(Item::E_TOP), "78 pts");
        // The click count is a global, so it is set back to 1 right after the triple click.
        gClickCount = 3;
        pane.DoClick(middle, CMachineEvent{});
        gClickCount = 1;
        EXPECT_EQ(form.Page().margins, (Margins{54, 54, 54, 54})) << "a triple click resets";
        EXPECT_EQ(form.GetTextString(Item::E_BOTTOM), "54 pts");
      },
      kEnter));
  EXPECT_EQ(page.margins, (Margins{54, 54, 54, 54}));
}

// Page Setup turns the sheet: the picture and the limits follow the new paper, and OK
// returns the record with the choice.
TEST_F(MarginsWindowTest, PageSetupChangesThePaperTheMarginsAreKeptOn) {
  // Answers Page Setup without a dialog, turning the sheet and reporting acceptance.
  SetPageSetupAsker([](PrintRecord& record, const std::string&) {
    record.landscape = true;
    return true;
  });
  PageMargins page = PageMarginsOf(PrintRecord{}, {54, 72, 54, 72}, 100);
  ASSERT_LT(page.paper.Width(), page.paper.Height());
  EXPECT_TRUE(Run(
      page,
      [&](CMarginForm& form) {
        form.DoCommand(CMarginForm::kPageSetupCommand);
        EXPECT_GT(form.Page().paper.Width(), form.Page().paper.Height());
        // The text names its own unit, so the popup's choice does not matter. A left margin of 500
        // beside a right one of 54 needs a sheet at least 770 points wide.
        Type(form, Item::E_LEFT, "500p");
        EXPECT_EQ(form.Page().margins[0], 500) << "the wider sheet leaves room";
      },
      kEnter));
  EXPECT_TRUE(page.record.landscape);
  EXPECT_EQ(page.margins[0], 500);
}

}  // namespace

// The Form Layout window: the page of a layout within what the paper and printer allow,
// typed in any unit, the options that the number of forms a page allows, OK writing the
// page back into the layout file with its items kept (and "Edit this form in the Forms
// Designer" having the file opened), and the designer's own mode, in which the form's
// size is typed, dragged and reset.
#include "dialogs/layout_form_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "dialogs/start_label_window.h"
#include "forms/form_layout_file.h"
#include "forms/form_print_test_util.h"
#include "storage/file_test_util.h"
#include "storage/x_data_file.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using Item = CLayoutForm::Item;

// Enter, the default button: on a window with several fields Return moves to the next one.
constexpr int kEnter = 3;

// A4 on a printer with 10-point borders left and right and 12 top and bottom.
PageLayoutRecord A4(std::int32_t formWidth, std::int32_t formHeight) {
  PageLayoutRecord r;
  r.paper = {-10, -12, 585, 830};
  r.page = {0, 0, 575, 818};
  r.margins = {20, 21, 20, 21};
  r.formWidth = formWidth;
  r.formHeight = formHeight;
  return r;
}

TEST(PageLimitsTest, MarginsStayOnThePaperAndLeaveRoomForAForm) {
  struct Case {
    const char* what;
    std::array<std::int32_t, 4> typed, fallback, expected;
  } cases[] = {
      {"kept", {30, 40, 30, 40}, {20, 21, 20, 21}, {30, 40, 30, 40}},
      {"below the printer's border", {2, 0, 5, 40}, {20, 21, 20, 21}, {10, 12, 10, 40}},
      {"no room for the form: right to its border", {60, 21, 50, 21}, {20, 21, 20, 21}, {60, 21, 10, 21}},
      {"still none: left too", {90, 21, 50, 21}, {20, 21, 20, 21}, {10, 21, 10, 21}},
      {"bottom past the top", {20, 21, 20, 900}, {20, 21, 20, 21}, {20, 21, 20, 12}},
  };
  for (const Case& c : cases) {
    PageLayoutRecord r = A4(520, 700);
    r.margins = c.typed;
    ApplyPageLimits(r, c.fallback);
    EXPECT_EQ(r.margins, c.expected) << c.what;
  }
}

TEST(PageLimitsTest, FormsOnAPageAreWholeFormsBetweenTheMargins) {
  const struct {
    std::int32_t formWidth, hSpacing, across;
  } cases[] = {{100, 25, 4}, {100, 0, 5}, {500, 10, 1}, {501, 0, 1}, {40, 4, 11}};  // at least one
  for (const auto& c : cases) {
    PageLayoutRecord r;
    r.paper = r.page = {0, 0, 600, 800};
    r.margins = {50, 50, 50, 50};  // a margin box of 500 x 700
    r.formWidth = c.formWidth;
    r.formHeight = 700;
    r.hSpacing = c.hSpacing;
    EXPECT_EQ(FormsAcross(r), c.across) << c.formWidth << " + " << c.hSpacing;
    EXPECT_EQ(FormsDown(r), 1);
  }
}

TEST(PageLimitsTest, AResetFillsThePageOrItsPrintableArea) {
  PageLayoutRecord r = A4(180, 100);
  ResetPageLayout(r, false);
  EXPECT_EQ(r.margins, (std::array<std::int32_t, 4>{54, 54, 10, 12}));
  EXPECT_EQ(r.formWidth, 595 - 108);
  EXPECT_EQ(r.formHeight, 842 - 108);
  ResetPageLayout(r, true);
  EXPECT_EQ(r.margins, (std::array<std::int32_t, 4>{10, 12, 10, 12}));
  EXPECT_EQ(r.formWidth, 575);
  EXPECT_EQ(r.formHeight, 818);
}

TEST(PageLimitsTest, FormSizeChangesOnlyInDesignerModeAndSpacingIsNeverNegative) {
  PageLayoutRecord r = A4(180, 100);
  r.formWidth = 20;    // too narrow
  r.formHeight = 900;  // taller than the margins allow
  r.hSpacing = -4;
  r.vSpacing = 6;
  ClampFormSize(r, 180, 100, 8, 9);
  EXPECT_EQ(r.formWidth, 20) << "outside designer mode the layout fixes the size";
  EXPECT_EQ(r.hSpacing, 8);
  EXPECT_EQ(r.vSpacing, 6);
  r.designerMode = true;
  ClampFormSize(r, 180, 100, 8, 9);
  EXPECT_EQ(r.formWidth, 180);
  EXPECT_EQ(r.formHeight, 100);
  r.formWidth = 200;
  ClampFormSize(r, 180, 100, 8, 9);
  EXPECT_EQ(r.formWidth, 200);
}

TEST(PageLimitsTest, DragsMoveTheFormsTheFarMarginsOrTheSpacing) {
  struct Case {
    const char* what;
    PageDrag drag;
    std::int32_t dx, dy;
    std::array<std::int32_t, 4> margins;
    std::int32_t hSpacing, vSpacing;
  } cases[] = {
      {"position", PageDrag::kPosition, 30, 40, {50, 61, 20, 21}, 0, 8},
      {"position kept on the paper", PageDrag::kPosition, 100, -50, {55, 12, 20, 21}, 0, 8},
      {"far margins", PageDrag::kMargins, -30, 10, {20, 21, 50, 12}, 0, 8},
      {"spacing never below 0", PageDrag::kSpacing, -5, 12, {20, 21, 20, 21}, 0, 20},
      {"nothing", PageDrag::kNone, 40, 40, {20, 21, 20, 21}, 0, 8},
      {"size leaves the margins", PageDrag::kSize, -600, 30, {20, 21, 20, 21}, 0, 8},
  };
  for (const Case& c : cases) {
    PageLayoutRecord start = A4(520, 700);
    start.vSpacing = 8;
    const PageLayoutRecord r = DraggedPage(start, c.drag, c.dx, c.dy);
    EXPECT_EQ(r.margins, c.margins) << c.what;
    EXPECT_EQ(r.hSpacing, c.hSpacing) << c.what;
    EXPECT_EQ(r.vSpacing, c.vSpacing) << c.what;
  }
  // The size kept between 40 x 14 points and the margin box.
  PageLayoutRecord start = A4(520, 700);
  PageLayoutRecord r = DraggedPage(start, PageDrag::kSize, -600, 300);
  EXPECT_EQ(r.formWidth, 40);
  EXPECT_EQ(r.formHeight, 842 - 42);
  r = DraggedPage(start, PageDrag::kSize, 100, -695);
  EXPECT_EQ(r.formWidth, 555);
  EXPECT_EQ(r.formHeight, 14);
}

class LayoutFormWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  bool Run(PageLayoutRecord& record, const std::function<void(CLayoutForm&)>& act, int key) {
    return RunAnswering<CLayoutForm>(act, key, [&] { return RunLayoutForm(record); });
  }
  // Types the text into the field and leaves it.
  static void Type(CLayoutForm& form, std::int16_t item, const std::string& text) {
    form.SetTextString(item, text);
    form.ValidateField(item);
  }
};

TEST_F(LayoutFormWindowTest, LabelsTypedInAnyUnitAndAcceptedOrCancelled) {
  // Three labels of 180 x 100 across, eight down.
  PageLayoutRecord record = A4(180, 100);
  record.askStartLabel = true;
  EXPECT_TRUE(Run(
      record,
      [&](CLayoutForm& form) {
        EXPECT_EQ(form.GetTextString(Item::E_LEFT), "20 pts");
        EXPECT_FALSE(form.GetPane(Item::E_H)->IsVisible()) << "the layout fixes the form size";
        EXPECT_TRUE(form.GetPane(Item::B_EDIT)->active) << "a print window may go to the designer";
        EXPECT_FALSE(form.GetPane(Item::B_PAGESETUP)->IsVisible());
        EXPECT_TRUE(form.GetPane(Item::B_VBAND)->active) << "labels across and down: the order counts";
        EXPECT_FALSE(form.GetPane(Item::C_FITTOPAGE)->active) << "labels are not scaled to the paper";
        EXPECT_TRUE(form.IsSet(Item::C_ASKSTARTLABEL));
        ASSERT_NE(form.Sheet(), nullptr);
        EXPECT_EQ(LabelsAcross(form.Sheet()->record), 3);
        form.SetPopupItem(Item::M_UNITS, 2);  // cm
        form.ItemHit(Item::M_UNITS);
        EXPECT_EQ(form.GetTextString(Item::E_TOP), "0.74 cm");
        Type(form, Item::E_LEFT, "1");     // 1 cm
        Type(form, Item::E_DV, "0.5in");   // a unit of its own
        Type(form, Item::E_RIGHT, "-3");   // below the border
        form.SelectRadio(Item::B_VBAND);
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "form_layout_labels", "dialogs");
      },
      kEnter));
  EXPECT_EQ(record.margins, (std::array<std::int32_t, 4>{28, 21, 10, 21}));
  EXPECT_EQ(record.vSpacing, 36);
  EXPECT_TRUE(record.downFirst);
  EXPECT_TRUE(record.askStartLabel);

  const PageLayoutRecord kept = record;
  EXPECT_FALSE(Run(record, [&](CLayoutForm& form) { Type(form, Item::E_TOP, "100"); }, VK_ESCAPE));
  EXPECT_EQ(record.margins, kept.margins) << "Cancel changes nothing";
}

// The picture dragged: the far corner of the margins and the first form.
TEST_F(LayoutFormWindowTest, DraggingThePictureChangesTheMarginsItShows) {
  PageLayoutRecord record = A4(180, 100);
  EXPECT_TRUE(Run(
      record,
      [&](CLayoutForm& form) {
        CPageLayoutPane& sheet = *form.Sheet();
        EXPECT_TRUE(sheet.wantsClicks);
        // The first point of the pane, in reading order, where a press drags the kind.
        auto find = [&](PageDrag drag) {
          for (std::int32_t y = sheet.frame.top; y < sheet.frame.bottom; ++y)
            for (std::int32_t x = sheet.frame.left; x < sheet.frame.right; ++x)
              if (sheet.DragAt({x, y}) == drag) return Point{x, y};
          return Point{-1, -1};
        };
        EXPECT_EQ(sheet.DragAt({sheet.frame.left, sheet.frame.top}), PageDrag::kNone) << "off the paper";
        const Point corner = find(PageDrag::kMargins);
        ASSERT_GE(corner.x, 0);
        sheet.Press(corner);
        sheet.Release({corner.x - 20, corner.y});
        const Point first = find(PageDrag::kPosition);
        ASSERT_GE(first.x, 0);
        sheet.Press({first.x + 2, first.y + 2});
        sheet.Drag({first.x + 2, first.y + 12});
        sheet.Release({first.x + 2, first.y + 12});
        EXPECT_EQ(form.GetTextString(Item::E_RIGHT), std::to_string(form.Page().margins[2]) + " pts");
        // Ctrl: a point a pixel; Shift: along the axis moved farther only.
        const std::array<std::int32_t, 4> before = form.Page().margins;
        const Point moved = find(PageDrag::kPosition);
        sheet.Press({moved.x + 2, moved.y + 2}, true, true);
        sheet.Release({moved.x + 5, moved.y + 3});
        EXPECT_EQ(form.Page().margins[0], before[0] + 3);
        EXPECT_EQ(form.Page().margins[1], before[1]);
      },
      kEnter));
  EXPECT_GT(record.margins[2], 20) << "the right margin widened";
  EXPECT_EQ(record.margins[3], 21);
  EXPECT_GT(record.margins[1], 21) << "the forms moved down";
  EXPECT_EQ(record.margins[0], 23);
}

TEST_F(LayoutFormWindowTest, OneFormAPageMayBeScaledAndItsFileKeepsItsItems) {
  const std::string folder = MakeScratchFolder();
  const std::string path = folder + "/Mine.stmt";
  FormLayout layout = form_test::Layout("STMT", 400, 600);
  layout.sections[0].push_back(form_test::Text("Statement of <<Code>>", 10));
  layout.sections[0].push_back(form_test::Text("<<Message>>", 40));
  form_test::WriteLayoutFile(path, layout);
  std::string error;
  EXPECT_TRUE(RunAnswering<CLayoutForm>(
      [&](CLayoutForm& form) {
        EXPECT_FALSE(form.GetPane(Item::C_ASKSTARTLABEL)->active) << "one form a page: no start label";
        EXPECT_TRUE(form.GetPane(Item::C_FITTOPAGE)->active);
        form.SetChecked(Item::C_FITTOPAGE, true);
        Type(form, Item::E_TOP, "72");
      },
      kEnter, [&] { return EditLayoutFilePage(path, error); }))
      << error;
  FormLayout read;
  CXDataFile file(path.c_str());
  ASSERT_TRUE(ReadFormLayout(file, read, false, error)) << error;
  EXPECT_EQ(read.margins[1], 72);
  EXPECT_EQ(read.autoScale, 1);
  EXPECT_EQ(read.formWidth, 400);
  ASSERT_EQ(read.sections.size(), 1u);
  EXPECT_EQ(read.sections[0].size(), 2u);

  EXPECT_FALSE(EditLayoutFilePage(folder + "/Missing.stmt", error));
  EXPECT_FALSE(error.empty());

  // "Edit this form in the Forms Designer": OK with the page kept, and the file opened.
  static std::vector<std::string> opened;
  opened.clear();
  SetOpenFileQueue([](const FileToOpen& file) { opened.push_back(file.path); });
  EXPECT_TRUE(RunAnswering<CLayoutForm>(
      [&](CLayoutForm& form) {
        Type(form, Item::E_TOP, "80");
        form.ItemHit(Item::B_EDIT);
      },
      VK_ESCAPE, [&] { return EditLayoutFilePage(path, error); }))
      << error;
  SetOpenFileQueue(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{path});
  CXDataFile again(path.c_str());
  ASSERT_TRUE(ReadFormLayout(again, read, false, error)) << error;
  EXPECT_EQ(read.margins[1], 80);
}

// In the designer the form's size is typed, dragged from its handle and reset by a triple
// click; the window ends above the line and offers no way to the designer.
TEST_F(LayoutFormWindowTest, TheDesignerSetsTheFormSize) {
  FormLayout layout = form_test::Layout("INVC", 400, 600);
  layout.printerName = "";
  layout.margins = {36, 36, 36, 36};
  EXPECT_TRUE(RunAnswering<CLayoutForm>(
      [&](CLayoutForm& form) {
        EXPECT_TRUE(form.GetPane(Item::E_H)->IsVisible());
        EXPECT_FALSE(form.GetPane(Item::B_EDIT)->active);
        const std::int16_t line[] = {Item::X_LINE, 0};
        const std::int32_t lineTop = form.GetItemsBounds(line).top;
        EXPECT_GT(lineTop, 300);
        EXPECT_LE(ws.GetClientRect(form.window->hwnd).Height(), lineTop) << "the window ends above the line";
        Type(form, Item::E_H, "30");
        EXPECT_EQ(form.Page().formWidth, 400) << "narrower than 40 points: the previous width";
        Type(form, Item::E_H, "300");
        EXPECT_EQ(form.GetTextString(Item::E_H), "300 pts");
        CPageLayoutPane& sheet = *form.Sheet();
        const Rect handle = sheet.SizeHandle();
        const Point grip{handle.left + 2, handle.top + 2};
        EXPECT_EQ(sheet.DragAt(grip), PageDrag::kSize);
        sheet.Press(grip, false, true);  // Ctrl: a point a pixel
        sheet.Release({grip.x - 20, grip.y + 10});
        EXPECT_EQ(form.Page().formWidth, 280);
        EXPECT_EQ(form.Page().formHeight, 610);
        EXPECT_EQ(form.GetTextString(Item::E_V), "610 pts") << "the fields follow the drag";
        ws.RunUntilIdle();
        ExpectGolden(*ws.GetWindowImage(form.window->hwnd), "form_layout_designer", "dialogs");
        gClickCount = 3;
        sheet.DoClick(grip, CMachineEvent{});
        gClickCount = 1;
        EXPECT_EQ(form.Page().margins[0], 54) << "a triple click resets the layout";
        EXPECT_EQ(form.Page().formWidth, form.Page().paper.Width() - 108);
      },
      kEnter, [&] { return RunPageLayout(layout); }));
  EXPECT_EQ(layout.margins[0], 54);
  EXPECT_EQ(layout.margins[1], 54);
  PageLayoutRecord page = PageOfLayout(layout);
  EXPECT_EQ(layout.formWidth, page.paper.Width() - 108);
  EXPECT_EQ(layout.formHeight, page.paper.Height() - 108);
}

}  // namespace

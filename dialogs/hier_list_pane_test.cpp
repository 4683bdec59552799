// The sidebar pane on the headless host, in the Names window over the sample: the row
// heights of the font choices, the navigator's Arial rows, triangles that act on release
// inside them, and the three modes a window may switch on: the hover button, Delete
// Records for recent items, and rows dragged into another order; the scroll bar that shows
// only while the rows do not fit, and the plain-sidebar preference.
#include "dialogs/hier_list_pane.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/scroll_pane.h"
#include "documents/global_preferences.h"
#include "foundation/colour_table.h"
#include "dialogs/file_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/resources.h"
#include "platform/window/system_metrics.h"
#include "ui/framework/bartender.h"
#include "ui/framework/form.h"

namespace {

// A plain list pane, for its row heights.
class CPlainList : public CListPane {
 public:
  std::string GetText(std::int32_t, std::int16_t) override { return {}; }
};

// Stands in for the sidebar's window: the commands it is sent, and the row whose hover
// button sent 79999 as the command ran.
class CRecorder : public CBureaucrat {
 public:
  CHierNavListPane* pane = nullptr;
  std::vector<std::int32_t> commands;
  std::int32_t hoverRow = -2;
  void DoCommand(std::int32_t command, std::int32_t, std::int32_t) override {
    commands.push_back(command);
    if (command == kHoverButtonCommand) hoverRow = pane->HoverButtonRow();
  }
  void UpdateMenus() override {}
};

class SidebarPaneTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenListWindow(12514));
    ws.RunUntilIdle();
    names = OpenedListWindow(12514);
    ASSERT_NE(names, nullptr);
    navigator = names->navigator;
    ASSERT_NE(navigator, nullptr);
  }
  void TearDown() override {
    if (navigator) navigator->supervisor = names;
    SampleWindowTest::TearDown();
  }
  // The navigator's rows replaced by flat ones, its commands told to the recorder.
  void FlatRows(const std::vector<std::string>& texts) {
    navigator->nodes.Clear();
    for (const std::string& text : texts) navigator->nodes.NewNavNode(1, text, 0, 0, 0);
    navigator->NodesChanged();
    recorder.pane = navigator;
    navigator->supervisor = &recorder;
    ws.RunUntilIdle();
  }
  Point At(std::int32_t x, std::int32_t y) const { return navigator->LocalToScreen({x, y}); }
  Point Centre(const Rect& r) const { return At((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (std::int32_t n = 1; n <= navigator->nodes.Count(); ++n) texts.push_back(navigator->nodes.Node(n).text);
    return texts;
  }

  CTabbedFileList* names = nullptr;
  CHierNavListPane* navigator = nullptr;
  CRecorder recorder;
};

}  // namespace

TEST(ListFontTest, EachFontChoiceGivesItsRowHeight) {
  CPlainList plain;
  CHierNavListPane tree;
  struct Case {
    std::int32_t choice;
    double scale;
    std::int16_t list, hierarchical;
  };
  for (const Case& c : {Case{kListInterfaceFont, 1.0, 16, 13}, Case{kListArialFont, 1.0, 18, 16},
                        Case{kListArialFont, 1.5, 27, 24}, Case{kListInterfaceFont, 1.25, 20, 17},
                        Case{kListCustomFont, 1.0, 33, 33}, Case{kListCustomFont, 2.0, 33, 33}}) {
    SCOPED_TRACE(testing::Message() << c.choice << " at " << c.scale);
    EXPECT_EQ(plain.FontRowHeight(c.choice, c.scale), c.list);
    EXPECT_EQ(tree.FontRowHeight(c.choice, c.scale), c.hierarchical);
  }
}

TEST_F(SidebarPaneTest, TheNavigatorWritesInArialOnRowsOfTheTreesHeight) {
  EXPECT_EQ(navigator->FontChoice(), kListArialFont);
  EXPECT_EQ(navigator->ListFont().family, "Arial");
  EXPECT_DOUBLE_EQ(navigator->ListFont().points, 9.75);
  EXPECT_EQ(navigator->rowHeight, 20);
  // A request keeps its height whatever the font; without one the font decides.
  navigator->SetFont(kListInterfaceFont);
  EXPECT_EQ(navigator->rowHeight, 20);
  navigator->rowHeightRequest = 0;
  navigator->SetFont(kListInterfaceFont);
  EXPECT_EQ(navigator->rowHeight, 13);
  FontSpec custom{"DejaVu Serif", 14, 0};
  navigator->SetCustomFont(custom);
  EXPECT_EQ(navigator->rowHeight, 33);
  EXPECT_EQ(navigator->ListFont().family, "DejaVu Serif");
}

TEST_F(SidebarPaneTest, ATriangleTogglesItsParentOnlyWhenReleasedInsideIt) {
  std::int32_t parent = -1;
  for (std::int32_t row = 0; row < navigator->Rows() && parent < 0; ++row)
    if (navigator->nodes.Node(navigator->nodes.NodeOfRow(row)).hasChildren) parent = row;
  ASSERT_GE(parent, 0) << "the Names navigator has a parent row";
  const std::int32_t rows = navigator->Rows();
  const Rect triangle = navigator->TriangleRect(parent);
  host.MouseDown(Centre(triangle));
  host.MouseMove(At(triangle.right + 60, triangle.top));
  host.MouseUp(At(triangle.right + 60, triangle.top));
  ws.RunUntilIdle();
  EXPECT_EQ(navigator->Rows(), rows);
  host.Click(Centre(triangle));
  ws.RunUntilIdle();
  EXPECT_LT(navigator->Rows(), rows);
  host.Click(Centre(triangle));
  ws.RunUntilIdle();
  EXPECT_EQ(navigator->Rows(), rows);
}

TEST_F(SidebarPaneTest, TheHoverButtonOfTheRowUnderThePointerSendsItsCommand) {
  FlatRows({"First", "Second", "Third"});
  navigator->hoverButtonMode = true;
  navigator->hoverImage = LoadIconImage(3005);
  navigator->hoverPressedImage = LoadIconImage(3006);
  ASSERT_NE(navigator->hoverImage, nullptr);
  host.MouseMove(At(60, navigator->RowRect(1).top + 5));
  ws.RunUntilIdle();
  EXPECT_EQ(navigator->HoveredRow(), 1);
  // A click on the row beside the button chooses the row; one on the button sends 79999.
  host.Click(At(80, navigator->RowRect(1).top + 5));
  ws.RunUntilIdle();
  EXPECT_EQ(navigator->selection.First(), 1);
  EXPECT_TRUE(recorder.commands.empty());
  host.MouseMove(Centre(navigator->HoverButtonRect(1)));
  host.Click(Centre(navigator->HoverButtonRect(1)));
  ws.RunUntilIdle();
  EXPECT_EQ(recorder.commands, (std::vector<std::int32_t>{kHoverButtonCommand}));
  EXPECT_EQ(recorder.hoverRow, 1);
  EXPECT_EQ(navigator->HoverButtonRow(), -1);
  // Without the mode the button is not there.
  navigator->hoverButtonMode = false;
  host.MouseMove(Centre(navigator->HoverButtonRect(2)));
  host.Click(Centre(navigator->HoverButtonRect(2)));
  ws.RunUntilIdle();
  EXPECT_EQ(recorder.commands.size(), 1u);
}

TEST_F(SidebarPaneTest, RecentItemsOfferDeleteRecordsForTheHighlightedRows) {
  FlatRows({"First", "Second"});
  navigator->BecomeTarget();
  const auto deleteEnabled = [&] {
    gBartender->UpdateMenus();
    return IsMenuCommandEnabled(kDeleteRecordsCommand);
  };
  navigator->selection.SelectRow(0, false, true);
  EXPECT_FALSE(deleteEnabled()) << "not in recent-items mode";
  navigator->recentItemsMode = true;
  EXPECT_TRUE(deleteEnabled());
  names->readOnly = true;
  EXPECT_FALSE(deleteEnabled()) << "a read-only window";
  names->readOnly = false;
  navigator->selection.SelectRow(-1, false, true);
  EXPECT_FALSE(deleteEnabled()) << "no row highlighted";
}

TEST_F(SidebarPaneTest, ADraggedRowMovesWhereItIsReleased) {
  FlatRows({"A", "B", "C", "D"});
  navigator->dragReorderMode = true;
  std::vector<std::pair<std::int32_t, std::int32_t>> moves;
  navigator->onMove = [&](std::int32_t from, std::int32_t to) { moves.emplace_back(from, to); };
  const std::int32_t h = navigator->rowHeight;
  // A down the list, released between C and D.
  host.MouseDown(At(60, 5));
  host.MouseMove(At(60, 2 * h));
  host.MouseMove(At(60, 3 * h - 2));
  ws.RunUntilIdle();
  EXPECT_FALSE(navigator->InsertionMark().IsEmpty());
  host.MouseUp(At(60, 3 * h - 2));
  ws.RunUntilIdle();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "C", "A", "D"}));
  EXPECT_EQ(moves, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}}));
  EXPECT_EQ(navigator->selection.First(), 2);
  EXPECT_TRUE(navigator->InsertionMark().IsEmpty());
  // D to the top; then a press that hardly moves is a click, and Shift makes any press one.
  host.MouseDown(At(60, 3 * h + 5));
  host.MouseMove(At(60, 2));
  host.MouseUp(At(60, 2));
  host.MouseDown(At(60, h + 5));
  host.MouseMove(At(60, h + 7));
  host.MouseUp(At(60, h + 7));
  ws.RunUntilIdle();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"D", "B", "C", "A"}));
  EXPECT_EQ(moves.back(), std::make_pair(4, 1));
  EXPECT_EQ(moves.size(), 2u);
  EXPECT_EQ(navigator->selection.First(), 1);
}

// The navigator scrolls in a pane of its own whose bar shows exactly while the rows do not
// fit: after a change of the rows, and after a change of the sidebar's height.
TEST_F(SidebarPaneTest, TheScrollBarShowsOnlyWhileTheRowsDoNotFit) {
  auto* bars = dynamic_cast<CScrollPane*>(navigator->scrollFrame);
  ASSERT_NE(bars, nullptr);
  CScrollPane& scroller = *bars;
  FlatRows({"One", "Two"});
  EXPECT_FALSE(scroller.HasBar(true));
  const std::int32_t wide = navigator->width;
  EXPECT_EQ(wide, scroller.width);

  std::vector<std::string> many;
  while (std::int32_t(many.size()) * navigator->rowHeight <= navigator->height) many.push_back("Row " + std::to_string(many.size()));
  const std::vector<std::string> justTooMany = many;
  for (int extra = 0; extra < 5; ++extra) many.push_back("More");
  FlatRows(many);
  EXPECT_TRUE(scroller.HasBar(true));
  EXPECT_EQ(navigator->width, wide - CScrollPane::BarThickness() - 1) << "the bar takes its room from the rows";
  navigator->ScrollWheel(true, 3);
  ws.RunUntilIdle();
  EXPECT_EQ(navigator->topRow, 3);
  EXPECT_EQ(scroller.BarValue(true), 3) << "the bar follows the rows";

  // Taller by a row, the rows fit and the bar goes, the list back at its top.
  FlatRows(justTooMany);
  EXPECT_TRUE(scroller.HasBar(true));
  navigator->ScrollWheel(true, 3);
  names->Sidebar().ChangeSize({0, 0, 0, navigator->rowHeight}, false);
  ws.RunUntilIdle();
  EXPECT_FALSE(scroller.HasBar(true));
  EXPECT_EQ(navigator->width, wide);
  EXPECT_EQ(navigator->topRow, 0);
  names->Sidebar().ChangeSize({0, 0, 0, -navigator->rowHeight}, false);
  EXPECT_TRUE(scroller.HasBar(true));
  FlatRows({"One"});
  EXPECT_FALSE(scroller.HasBar(true));
}

// The plain-sidebar preference paints the rows in the lists' back colour, active or not.
TEST_F(SidebarPaneTest, ThePlainSidebarPreferencePaintsTheListsBackColour) {
  FlatRows({"One", "Two"});
  const auto below = [&] {
    navigator->Refresh();
    ws.RunUntilIdle();
    ImageSurface* image = ws.GetWindowImage(frame);
    const Rect outer = ws.GetWindowRect(frame);
    const Point p = navigator->LocalToScreen({navigator->frame.left + 5, navigator->frame.bottom - 5});
    return image->Pixel(p.x - outer.left, p.y - outer.top) & 0xFFFFFF;
  };
  EXPECT_EQ(below(), CurrentSidebarColours().background);
  gWhiteSidebars = true;
  const std::uint32_t plain = below();
  gWhiteSidebars = false;
  const COLORREF back = ws.GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(plain, RGBOfColourWord(back));
  EXPECT_NE(plain, CurrentSidebarColours().background);
}

/*
 * Drives a DesignerLayout without any window and compares the frames, selection, guides and texts
 * it ends with. Tests fill the layout through Load, Add, commands or the paste calls, then act on
 * it with clicks, bands and further commands. Load leaves nothing selected, so tests select by
 * ClickItem or by setting the state bit before a command that needs a selection. The layer filter
 * and the snap setting are shared by all layouts, so the fixture resets process state around each
 * test.
 */
#include "ui/designer/designer_layout.h"

#include <gtest/gtest.h>

#include "foundation/process_state.h"

namespace {

// Fields not set here keep the new button's values, such as the title "Title". With flags 0x30 an
// item keeps the size of its bounds; the autosizing tests put 0x32 or 0x31 there instead.
CTemplate Item(std::int16_t kind, const char* id, FormRect bounds, std::uint8_t layer = 0) {
  CTemplate item = DefaultItemTemplate();
  item.flags = 0x30;  // no autosizing: the bounds as given
  item.kind = kind;
  item.itemID = id;
  item.bounds = bounds;
  item.layer = layer;
  return item;
}

class DesignerLayoutTest : public testing::Test {
 protected:
  // Resetting before as well as after means a test neither inherits a filter or snap setting nor
  // passes one on.
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
  DesignerLayout layout;
};

// The first item takes the template's corner and its width of 86, but its height follows text size
// 13: 20 + 24 = 44. The next one steps 20 right and down.
TEST_F(DesignerLayoutTest, NewItemsCascadeAndABackgroundClickPlacesTheNextAtThePoint) {
  layout.DoCommand(kDesignNew);
  layout.DoCommand(kDesignNew);
  ASSERT_EQ(layout.items.size(), 2u);
  EXPECT_EQ(layout.items[0].frame, (Rect{20, 20, 106, 44})) << "a button of size 13 is 24 high";
  EXPECT_EQ(layout.items[1].frame, (Rect{40, 40, 126, 64}));
  EXPECT_EQ(layout.CountSelected(), 1) << "New deselects the others";
  layout.ClickBackground({300, 200}, false);
  EXPECT_EQ(layout.CountSelected(), 0);
  layout.DoCommand(kDesignNew);
  EXPECT_EQ(layout.items[2].frame.left, 300);
  EXPECT_EQ(layout.items[2].frame.top, 200);
  // Placement keeps a new item's centre inside the visible part.
  layout.ClickBackground({2000, 2000}, false);
  // With an item 86 wide and visible.right at 600, the centre test below means a left edge under
  // 557, far from the clicked 2000.
  layout.DoCommand(kDesignNew);
  EXPECT_LT((layout.items[3].frame.left + layout.items[3].frame.right) / 2, layout.visible.right);
}

TEST_F(DesignerLayoutTest, DuplicatingCountsTheIDsOnAndSelectsTheCopies) {
  layout.Load({Item(1, "B_OK", {10, 10, 100, 34}), Item(8, "E_NAME2", {10, 50, 200, 70}), Item(7, "", {0, 0, 5, 5})});
  layout.items[0].state |= kItemSelected;
  layout.items[1].state |= kItemSelected;
  layout.DoCommand(kDesignDuplicate);
  ASSERT_EQ(layout.items.size(), 5u);
  // An ID without a number gets 1, and one ending in a number has it raised. Copies are appended
  // in item order, 20 right and down; the unselected third item is not copied.
  EXPECT_EQ(layout.items[3].item.itemID, "B_OK1");
  EXPECT_EQ(layout.items[3].frame, (Rect{30, 30, 120, 54}));
  EXPECT_EQ(layout.items[4].item.itemID, "E_NAME3");
  EXPECT_EQ(layout.items[4].frame, (Rect{30, 70, 220, 90}));
  EXPECT_FALSE(layout.items[0].Selected());
  EXPECT_TRUE(layout.items[3].Selected());
  EXPECT_TRUE(layout.items[4].Selected());
  EXPECT_EQ(layout.CountSelected(), 2);
}

TEST_F(DesignerLayoutTest, ABandSelectsShownItemsItTouchesAndTheLayerFilterHidesOthers) {
  layout.Load({Item(3, "A", {0, 0, 50, 20}), Item(3, "B", {40, 10, 90, 30}, 3), Item(3, "C", {40, 15, 90, 35}, 5),
               Item(3, "D", {200, 200, 250, 220})});
  layout.DoCommand(kDesignAllLayers + 3);  // layer 0 and layer 3 only
  layout.SelectInBand({45, 12, 60, 25}, false);
  EXPECT_TRUE(layout.items[0].Selected()) << "touched in part";
  EXPECT_TRUE(layout.items[1].Selected());
  EXPECT_FALSE(layout.items[2].Selected()) << "layer 5 is hidden";
  EXPECT_FALSE(layout.items[3].Selected());
  // B and C both lie under (50, 20) and C is in front, so the answer is 1 while layer 5 is hidden
  // and 2 once all layers show.
  EXPECT_EQ(layout.ItemAt({50, 20}), 1) << "the front-most shown item";
  layout.DoCommand(kDesignAllLayers);
  EXPECT_EQ(layout.ItemAt({50, 20}), 2);
  layout.SelectInBand({45, 12, 60, 25}, true);  // Shift toggles
  EXPECT_FALSE(layout.items[0].Selected());
  EXPECT_TRUE(layout.items[2].Selected());
}

TEST_F(DesignerLayoutTest, SortOrdersTheFieldsByPositionAndLeavesOtherItemsInPlace) {
  // The fields here are kinds 6 and 8, ordered by top and then left: both E_MID items have top 50,
  // so left 10 precedes left 60. The four form one run from index 1, where the first field stood,
  // and B moves from index 2 to 5, behind them.
  layout.Load({Item(7, "label", {0, 0, 10, 10}), Item(8, "E_LOW", {10, 100, 50, 120}), Item(3, "B", {0, 0, 5, 5}),
               Item(6, "M_HIGH", {10, 10, 50, 30}), Item(8, "E_MID_RIGHT", {60, 50, 90, 70}),
               Item(8, "E_MID_LEFT", {10, 50, 50, 70})});
  layout.DoCommand(kDesignSort);
  std::vector<std::string> order;
  for (const DesignerItem& d : layout.items) order.push_back(d.item.itemID);
  EXPECT_EQ(order, (std::vector<std::string>{"label", "M_HIGH", "E_MID_LEFT", "E_MID_RIGHT", "E_LOW", "B"}));
}

TEST_F(DesignerLayoutTest, ZOrderAlignAndNudgeChangeTheSelection) {
  layout.Load({Item(3, "A", {10, 10, 50, 30}), Item(3, "B", {30, 50, 80, 70}), Item(3, "C", {5, 90, 60, 110})});
  layout.items[0].state |= kItemSelected;
  // A goes from index 0 to 2, back to 0, then one step to 1, leaving the order B, A, C for the
  // rest of the test.
  layout.DoCommand(kDesignToFront);
  EXPECT_EQ(layout.items[2].item.itemID, "A");
  layout.DoCommand(kDesignToBack);
  EXPECT_EQ(layout.items[0].item.itemID, "A");
  layout.DoCommand(kDesignForward);
  EXPECT_EQ(layout.items[1].item.itemID, "A");

  layout.DoCommand(kDesignSelectAll);
  // The left-most edge wins: 30, 10 and 5 all become 5. C had it already, so the nudges then turn
  // its {5, 90, 60, 110} into {4, 90, 60, 111}.
  layout.DoCommand(kDesignAlignLeft);
  for (const DesignerItem& d : layout.items) EXPECT_EQ(d.frame.left, 5) << d.item.itemID;
  layout.NudgeFarEdges(0, 1);
  layout.NudgeNearEdges(-1, 0);
  EXPECT_EQ(layout.items[2].frame, (Rect{4, 90, 60, 111}));
  layout.DeselectAllExcept(0);
  layout.SelectNext(true);
  EXPECT_EQ(layout.FirstSelected(), 2) << "Shift-Tab wraps to the last item";
}

TEST_F(DesignerLayoutTest, TemplatesComeBackUnscaledWhateverTheScale) {
  layout.scale = 1.5;
  // Every coordinate is odd, so at 1.5 each lands on a half: 11 gives 16.5, held as 17, and 17 /
  // 1.5 = 11.33 comes back as 11. Rounding shifts an edge by at most half a pixel, a third after
  // dividing, too little to change the result.
  const std::vector<CTemplate> templates = {Item(3, "A", {11, 13, 57, 35}), Item(6, "M", {3, 7, 101, 29})};
  layout.Load(templates);
  EXPECT_EQ(layout.items[0].frame, (Rect{17, 20, 86, 53}));
  EXPECT_EQ(layout.Templates(), templates);
  layout.DoCommand(kDesignClear);  // nothing selected after a load
  EXPECT_EQ(layout.items.size(), 2u);
  layout.ClickItem(1, false);
  layout.DoCommand(kDesignClear);
  EXPECT_EQ(layout.items.size(), 1u);
}

TEST_F(DesignerLayoutTest, CopiedItemsPasteAtTheirOwnBoundsWhateverTheScale) {
  layout.scale = 1.25;
  layout.Load({Item(3, "B_A", {10, 10, 90, 34}), Item(8, "E_B", {13, 51, 201, 73}), Item(7, "", {0, 0, 5, 5})});
  EXPECT_EQ(layout.CopySelection(), "") << "nothing selected";
  layout.ClickItem(0, false);
  layout.ClickItem(1, true);
  // The clip holds unscaled bounds: 13 is held as 16 at scale 1.25, and 16 / 1.25 = 12.8 goes out
  // as 13.
  const std::string clip = layout.CopySelection();
  DesignerLayout other;
  other.scale = 1.25;
  ASSERT_EQ(other.PasteClip(clip), 2);
  EXPECT_EQ(other.Templates()[0].bounds, (FormRect{10, 10, 90, 34}));
  EXPECT_EQ(other.Templates()[0].itemID, "B_A");
  EXPECT_EQ(other.Templates()[1].bounds, (FormRect{13, 51, 201, 73}));
  EXPECT_EQ(other.CountSelected(), 2) << "pasted items are selected";
  EXPECT_EQ(other.PasteClip("no clip"), 0);
}

TEST_F(DesignerLayoutTest, ItemLinesOfATextPasteUntilOneDoesNotRead) {
  const std::string good = "fitm_v1\tButton\tB_X\tGo\t\t\tENABLED|VISIBLE\tFIXEDLEFT\tFIXEDTOP\t\t12\t0\t[ 10, 20, 90, 42]\tL\t0\t0\t0\tTEXT\t0\t0";
  std::string bad;
  // The header line is passed over, and the carriage return after the first good line does not
  // spoil it. The Bogus line ends the paste, so the good line behind it is not added.
  ASSERT_EQ(layout.PasteText("header line\n" + good + "\r\nfitm_v1\tBogus\n" + good + "\n", bad), 1);
  EXPECT_EQ(bad, "fitm_v1\tBogus");
  ASSERT_EQ(layout.items.size(), 1u);
  EXPECT_EQ(layout.items[0].item.itemID, "B_X");
  EXPECT_EQ(layout.items[0].frame, (Rect{10, 20, 90, 42}));
}

TEST_F(DesignerLayoutTest, AutosizingItemsTakeTheHeightOfTheirKindAndTextSize) {
  const struct { std::int16_t kind, size, height; } cases[] = {
      {3, 13, 24}, {3, 11, 20}, {4, 12, 22}, {5, 10, 16}, {6, 9, 18}, {6, 12, 23}, {7, 12, 17}, {8, 11, 19},
      {9, 12, 50}};
  for (const auto& c : cases) {
    CTemplate item = Item(c.kind, "X", {10, 10, 100, 60});
    item.flags = 0x32;
    item.fontsize = c.size;
    // The returned reference is used at once, because another Add can move the items within their
    // vector.
    EXPECT_EQ(layout.Add(item, false).frame.Height(), c.height) << c.kind << " " << c.size;
  }
  // A new scale leaves existing frames alone until the next autosizing. Added items start
  // selected, so all but the first are deselected; its bottom becomes 10 + 20 * 1.5 = 40.
  layout.scale = 1.5;
  layout.DeselectAllExcept(0);
  layout.SetSelectionTextSize(11);
  EXPECT_EQ(layout.items[0].frame, (Rect{10, 10, 100, 40})) << "20 high, scaled by 1.5; the top stays";
}

TEST_F(DesignerLayoutTest, AutosizedWidthsFollowTheKindAndARightAlignedTextKeepsItsRightEdge) {
  // This must be set before Add, which does the sizing. At 7 a character "Total:" takes 42 + 7 =
  // 49, so it ends at 10 + 49 = 59, or starts at 200 - 49 = 151 when right-aligned.
  layout.measure = [](const std::string& text, std::int16_t) { return std::int32_t(text.size() * 7); };
  const struct { std::int16_t kind, just; const char *title, *text; Rect frame; } cases[] = {
      {3, 0, "Go", "", {10, 10, 100, 30}},           // push buttons 90
      {4, 0, "Paid", "", {10, 10, 62, 30}},          // title 28 + 24
      {5, 0, "", "Cash", {10, 10, 62, 30}},          // the text without a title
      {7, 0, "", "Total:", {10, 10, 59, 30}},        // text 42 + a space 7
      {7, -1, "", "Total:", {151, 10, 200, 30}},     // right-aligned: the right edge stays
      {13, 0, "", "", {10, 10, 42, 30}},             // icons 32
      {8, 0, "", "long text", {10, 10, 200, 30}},    // edit texts keep their width
  };
  for (const auto& c : cases) {
    CTemplate item = Item(c.kind, "X", {10, 10, 200, 30});
    item.flags = 0x31;
    item.just = c.just;
    item.title = c.title;
    item.text = c.text;
    EXPECT_EQ(layout.Add(item, false).frame, c.frame) << c.kind << " " << c.just;
  }
}

// An item at 100..170 across (alignment rectangle 100..168 for a button) and one dragged
// from 0..50: its edges snap within 3 pixels of the other's, not at 4; Ctrl or the setting
// off never snaps.
TEST_F(DesignerLayoutTest, DraggedAndGrownEdgesSnapToOtherItemsWithinThreePixels) {
  layout.Load({Item(3, "STILL", {100, 100, 170, 130}), Item(3, "MOVED", {0, 0, 50, 20})});
  layout.ClickItem(1, false);
  // The alignment rectangle's right edge is 48, not the frame's 50. Dragged from x 10 to 127 it
  // reaches 48 + 117 = 165, 3 short of 168, so the point moves by 3 to 130.
  const Rect dragged = layout.AlignRect(layout.items[1]);
  const Point start{10, 10};
  const struct { Point at; bool ctrl; Point snapped; DesignerGuides guides; } cases[] = {
      {{107, 60}, false, {110, 60}, {100, -1, -1, -1}},  // left 97 meets the other's left
      {{106, 60}, false, {106, 60}, {}},                 // left 96: 4 away
      {{107, 60}, true, {107, 60}, {}},                  // Ctrl held
      {{127, 60}, false, {130, 60}, {-1, -1, 168, -1}},  // right 165 meets the other's right
      {{30, 112}, false, {30, 110}, {-1, 100, -1, -1}},  // top 102 meets the other's top
      {{30, 90}, false, {30, 91}, {-1, -1, -1, 100}},    // bottom 99 meets the other's top
  };
  // Each call must clear the guides of the one before. v1 and h1 belong to the dragged left and
  // top, v2 and h2 to the right and bottom, whichever edge they meet: the last case sets h2 to the
  // other's top.
  for (const auto& c : cases) {
    EXPECT_EQ(layout.SnapToGuides(c.at, start, dragged, false, c.ctrl), c.snapped) << c.at.x << "," << c.at.y;
    EXPECT_EQ(layout.guides, c.guides) << c.at.x << "," << c.at.y;
  }
  // Growing: the corner snaps onto the other's right edge.
  EXPECT_EQ(layout.SnapToGuides({166, 40}, start, dragged, true, false), (Point{168, 40}));
  EXPECT_EQ(layout.guides, (DesignerGuides{-1, -1, 168, -1}));
  TheDesignerSettings().snapToGuides = false;
  EXPECT_EQ(layout.SnapToGuides({107, 60}, start, dragged, false, false), (Point{107, 60}));
  EXPECT_EQ(layout.guides, DesignerGuides{});
}

TEST_F(DesignerLayoutTest, DefinitionTextsListTheSelectionAndEachLayer) {
  layout.Load({Item(3, "B_A", {0, 0, 5, 5}, 2), Item(8, "E_B", {0, 0, 5, 5}), Item(8, "E_C", {0, 0, 5, 5}, 2),
               Item(7, "S_D", {0, 0, 5, 5}, 10)});
  EXPECT_EQ(layout.SelectionDefs(), "");
  layout.ClickItem(1, false);
  layout.ClickItem(3, true);
  // The array is named after the first selected item and lists the IDs in item order, whatever
  // their layers, with a closing 0.
  EXPECT_EQ(layout.SelectionDefs(), "static short sublayerE_B[] = { E_B, S_D, 0 };\n");
  EXPECT_EQ(layout.LayerDefs(),
            "static short layer2[] = { B_A, E_C, 0 };\nstatic short layer10[] = { S_D, 0 };\n");
  DesignerLayout none;
  none.Load({Item(3, "B_A", {0, 0, 5, 5})});
  EXPECT_EQ(none.LayerDefs(), "") << "no item on a layer";
}

TEST_F(DesignerLayoutTest, FindGoesOnFromTheSelectedItemAndMatchesItemNumbers) {
  std::vector<CTemplate> items;
  // Item numbers count from 1, so items 4 and 9 are found at indexes 3 and 8. Index 10 has no ID
  // and matches by its comment alone.
  for (int i = 1; i <= 13; ++i) items.push_back(Item(3, i == 4 || i == 9 ? "E_AMOUNT" : "", {0, 0, 5, 5}));
  items[10].comment = "The amount due";
  layout.Load(items);
  const struct { const char* text; int found; } steps[] = {
      {"amount", 3}, {"AMOUNT", 8}, {"amount", 10}, {"amount", 3},  // on from the selection, round again
      {"12", 11},                                                  // item number 12
      {"nowhere", -1},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(layout.FindItem(s.text), s.found) << s.text;
    EXPECT_EQ(layout.CountSelected(), s.found < 0 ? 0 : 1) << s.text;
  }
}

}  // namespace

#include "ui/designer/designer_layout.h"

#include <gtest/gtest.h>

#include "foundation/process_state.h"

namespace {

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
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
  DesignerLayout layout;
};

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
  layout.DoCommand(kDesignNew);
  EXPECT_LT((layout.items[3].frame.left + layout.items[3].frame.right) / 2, layout.visible.right);
}

TEST_F(DesignerLayoutTest, DuplicatingCountsTheIDsOnAndSelectsTheCopies) {
  layout.Load({Item(1, "B_OK", {10, 10, 100, 34}), Item(8, "E_NAME2", {10, 50, 200, 70}), Item(7, "", {0, 0, 5, 5})});
  layout.items[0].state |= kItemSelected;
  layout.items[1].state |= kItemSelected;
  layout.DoCommand(kDesignDuplicate);
  ASSERT_EQ(layout.items.size(), 5u);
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
  EXPECT_EQ(layout.ItemAt({50, 20}), 1) << "the front-most shown item";
  layout.DoCommand(kDesignAllLayers);
  EXPECT_EQ(layout.ItemAt({50, 20}), 2);
  layout.SelectInBand({45, 12, 60, 25}, true);  // Shift toggles
  EXPECT_FALSE(layout.items[0].Selected());
  EXPECT_TRUE(layout.items[2].Selected());
}

TEST_F(DesignerLayoutTest, SortOrdersTheFieldsByPositionAndLeavesOtherItemsInPlace) {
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
  layout.DoCommand(kDesignToFront);
  EXPECT_EQ(layout.items[2].item.itemID, "A");
  layout.DoCommand(kDesignToBack);
  EXPECT_EQ(layout.items[0].item.itemID, "A");
  layout.DoCommand(kDesignForward);
  EXPECT_EQ(layout.items[1].item.itemID, "A");

  layout.DoCommand(kDesignSelectAll);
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
    EXPECT_EQ(layout.Add(item, false).frame.Height(), c.height) << c.kind << " " << c.size;
  }
  layout.scale = 1.5;
  layout.DeselectAllExcept(0);
  layout.SetSelectionTextSize(11);
  EXPECT_EQ(layout.items[0].frame, (Rect{10, 10, 100, 40})) << "20 high, scaled by 1.5; the top stays";
}

}  // namespace

// The Item Properties window on the headless host: it lays itself out for the item's kind
// and writes the fields back into the template on OK.
#include "ui/designer/item_properties.h"

#include <gtest/gtest.h>

#include "foundation/num_formatter.h"

#include "controls/form_items.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/form_item.h"
#include "ui/framework/pane.h"

namespace {

// The tests edit a template through the real modal window: the lambda runs while the window is
// open, after Before has filled the fields, and the checks on the template follow once it has
// closed.
class ItemPropertiesTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  // Opens the window on item; act changes it; Return accepts it.
  bool Edit(CTemplate& item, const std::function<void(CEditTemplate&)>& act) {
    return RunAnswering<CEditTemplate>(
        [&](CEditTemplate& w) {
          act(w);
          w.HitDefaultButton();
        },
        VK_RETURN, [&] { return EditItemProperties(item, nullptr); });
  }
  // Setting the popup is followed by ItemHit, as for a user's choice, because ItemHit is what
  // names the item and lays the window out.
  static void ChooseKind(CEditTemplate& w, std::int16_t kind) {
    w.SetPopupItem(CEditTemplate::kKind, kind);
    w.ItemHit(CEditTemplate::kKind);
  }
  static bool Shown(CEditTemplate& w, std::int16_t item) { return w.GetPane(item)->IsVisible(); }
};

TEST_F(ItemPropertiesTest, ChoosingTheDefaultButtonNamesAnUnnamedItemOK) {
  CTemplate item;
  item.kind = 3;
  item.title = "Title";
  // The value is 0x3A: the boxes show 0x20, 0x10 and 0x02, but none shows 0x08, so 0x32 comes
  // back.
  item.flags = 0x32 | 0x08;  // DOUBLE is not among the boxes
  ASSERT_TRUE(Edit(item, [](CEditTemplate& w) { ChooseKind(w, 1); }));
  EXPECT_EQ(item.kind, 1);
  EXPECT_EQ(item.itemID, "B_OK");
  EXPECT_EQ(item.title, "OK");
  EXPECT_EQ(item.flags, 0x32) << "flags come from the five boxes alone";

  // An ID already there blocks the naming, title included, although the kind still changes.
  CTemplate named;
  named.kind = 3;
  named.itemID = "B_GO";
  named.title = "Go";
  ASSERT_TRUE(Edit(named, [](CEditTemplate& w) { ChooseKind(w, 2); }));
  EXPECT_EQ(named.kind, 2);
  EXPECT_EQ(named.itemID, "B_GO");
  EXPECT_EQ(named.title, "Go");
}

TEST_F(ItemPropertiesTest, TheWindowShowsTheFieldsOfTheKind) {
  const unsigned char separator = DecimalSeparator;
  // Set before the window opens, since Before builds the popup entries then; the old value is put
  // back after the edit because the variable is global.
  DecimalSeparator = ',';
  CTemplate item;
  item.kind = 7;
  item.text = "Name:";
  item.format = 3;
  ASSERT_TRUE(Edit(item, [](CEditTemplate& w) {
    EXPECT_EQ(w.GetPopupItem(CEditTemplate::kNumberFormat), 5) << "format 3 is the fifth entry";
    auto* formats = dynamic_cast<MFormItem*>(w.GetPane(CEditTemplate::kNumberFormat));
    // A failure here leaves only the lambda; Edit still presses the default button.
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->ChoiceText(6), "0,00;(0,00)") << "format 4 with the locale's decimal comma";
    EXPECT_EQ(w.GetTextString(CEditTemplate::kText), "Name:");
    EXPECT_TRUE(Shown(w, CEditTemplate::kText));
    EXPECT_TRUE(Shown(w, CEditTemplate::kNumberFormat));
    EXPECT_FALSE(Shown(w, CEditTemplate::kTitle));
    EXPECT_TRUE(Shown(w, CEditTemplate::kLayer));
    // Switching kinds in the open window checks that a layout hides what the one before it showed.
    ChooseKind(w, 12);
    EXPECT_EQ(w.GetTextString(CEditTemplate::kTextLabel), "Img name:");
    EXPECT_FALSE(Shown(w, CEditTemplate::kNumberFormat));
    ChooseKind(w, 9);
    EXPECT_TRUE(Shown(w, CEditTemplate::kTitle));
    EXPECT_TRUE(Shown(w, CEditTemplate::kFramePat));
    EXPECT_FALSE(Shown(w, CEditTemplate::kFrameChoice));
    ChooseKind(w, 7);
    w.SetPopupItem(CEditTemplate::kNumberFormat, 1);  // Non-Numeric
  }));
  DecimalSeparator = separator;
  // Entry 1 minus 2 is -1, read here as an unsigned byte.
  EXPECT_EQ(std::uint8_t(item.format), 255);
  EXPECT_EQ(item.text, "Name:");
  EXPECT_EQ(NumberFormatEntry(19), "0.0xxxxx unlocalised (printf)");
}

TEST_F(ItemPropertiesTest, ATabPanelLosesItsTitleAndSizingIsWrittenBack) {
  CTemplate item;
  item.kind = 16;
  item.title = "stray";
  item.text = "One;Two";
  ASSERT_TRUE(Edit(item, [](CEditTemplate& w) {
    EXPECT_EQ(w.GetTextString(CEditTemplate::kTextLabel), "Tabs:");
    w.SetPopupItem(CEditTemplate::kHSizing, 3);
    w.SetPopupItem(CEditTemplate::kVSizing, 2);
    // Kind 16 does not show kJust, but After stores it all the same: entry 3 is -1. Likewise entry
    // 3 of kHSizing is 5 and entry 2 of kVSizing is 3.
    w.SetPopupItem(CEditTemplate::kJust, 3);
    w.SetLong(CEditTemplate::kLayer, 4);
  }));
  EXPECT_EQ(item.title, "");
  EXPECT_EQ(item.text, "One;Two");
  EXPECT_EQ(item.hSizing, 5);
  EXPECT_EQ(item.vSizing, 3);
  EXPECT_EQ(item.just, -1);
  EXPECT_EQ(item.layer, 4);
}

TEST_F(ItemPropertiesTest, CancelLeavesTheTemplateAsItWas) {
  CTemplate item;
  item.kind = 8;
  item.itemID = "E_X";
  // The whole template is compared, since the kind chosen before cancelling may touch only the
  // controls and the copy.
  const CTemplate before = item;
  EXPECT_FALSE(RunAnswering<CEditTemplate>([](CEditTemplate& w) { ChooseKind(w, 1); w.CancelAndClose(); }, VK_ESCAPE,
                                           [&] { return EditItemProperties(item, nullptr); }));
  EXPECT_EQ(item, before);
}

}  // namespace

// The Object Visibility window and the value a selection shares: the value of mixed items,
// the window opened on it, and its answer given to the items.
#include "formdesign/visibility_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "forms/rect_item.h"
#include "ui/framework/pane.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using V = VisibilityValue;

// Covers both directions: items to one shared value, then a value back to the items. The later
// steps build on the state the earlier ones leave in the same items.
TEST(VisibilityValueTest, ASelectionSharesOneValueOrIsMixed) {
  CRectItem visible, invisible, conditional, other;
  invisible.invisible = 1;
  conditional.visibility = "Copy = 1";
  other.visibility = "Copy = 2";
  struct Case {
    std::vector<CFormItem*> items;
    V expected;
  } cases[] = {
      {{}, {V::kNone, {}}},
      {{&visible}, {V::kVisible, {}}},
      {{&invisible, &invisible}, {V::kInvisible, {}}},
      {{&conditional}, {V::kCondition, "Copy = 1"}},
      {{&visible, &invisible}, {V::kMixed, {}}},
      {{&conditional, &other}, {V::kMixed, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibilityOf(c.items), c.expected) << c.items.size();

  EXPECT_FALSE(ApplyVisibility({&visible, &invisible}, {V::kMixed, {}}));
  // One item was visible and the other invisible; a condition must clear the flag as well as set
  // the text, or the second would still read as invisible.
  EXPECT_TRUE(ApplyVisibility({&visible, &invisible}, {V::kCondition, "Page = 1"}));
  EXPECT_EQ(invisible.invisible, 0);
  EXPECT_EQ(invisible.visibility, "Page = 1");
  // The item still holds "Page = 1" from the step above, so this shows that the condition is
  // emptied when the flag is set.
  EXPECT_TRUE(ApplyVisibility({&visible}, {V::kInvisible, {}}));
  EXPECT_EQ(visible.invisible, 1);
  EXPECT_EQ(visible.visibility, "");
}

class VisibilityWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
};

// Runs the window twice on the same value: the condition answered by the first run is what the
// second one opens on.
TEST_F(VisibilityWindowTest, AConditionOrAlwaysVisibleIsAnswered) {
  V value{V::kMixed, {}};
  const bool accepted = RunAnswering<CVisibility>(
      [&](CVisibility& window) {
        window.SelectRadio(CVisibility::R_CONDITIONAL);
        // Selecting the radio is followed by its hit, as ItemHit is what enables OK; the window
        // opened on a mixed value with OK disabled.
        window.DoCommand(std::int32_t(kItemHitBit | CVisibility::R_CONDITIONAL));
        window.SetTextString(CVisibility::E_CONDITION, "Page = 1");
        window.HitDefaultButton();
      },
      VK_SHIFT, [&] { return RunVisibilityWindow(value); });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(value, (V{V::kCondition, "Page = 1"}));

  // Always Visible greys the condition; OK answers it.
  bool conditionEnabled = true;
  // conditionEnabled starts true, so the check after the run fails if this callback is never
  // reached. The state is read inside the callback, while the window is open.
  RunAnswering<CVisibility>(
      [&](CVisibility& window) {
        EXPECT_EQ(window.GetTextString(CVisibility::E_CONDITION), "Page = 1");
        window.SelectRadio(CVisibility::R_ALWAYS);
        window.DoCommand(std::int32_t(kItemHitBit | CVisibility::R_ALWAYS));
        conditionEnabled = window.GetPane(CVisibility::E_CONDITION)->active;
        window.HitDefaultButton();
      },
      VK_SHIFT, [&] { return RunVisibilityWindow(value); });
  EXPECT_FALSE(conditionEnabled);
  EXPECT_EQ(value, (V{V::kVisible, {}}));
}

}  // namespace

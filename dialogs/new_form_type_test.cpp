// The New Custom Form window: it opens on the type chosen last, and OK keeps the chosen
// type and the group choice; Cancel keeps the earlier ones.
#include "dialogs/new_form_type.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_test_fixture.h"

class NewFormTypeTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  // Runs the window; act gets it once it is open, then the key answers it.
  bool Run(const std::function<void(CForm&)>& act, int key) {
    return RunAnswering<CForm>(act, key, [&] { return AskNewFormType(); });
  }
};

TEST_F(NewFormTypeTest, OKKeepsTheChosenTypeAndGroupChoice) {
  EXPECT_EQ(LastNewFormType(), MakeFourCharCode("INVC"));
  bool assetShown = false;
  EXPECT_TRUE(Run(
      [&](CForm& form) {
        assetShown = form.GetPane(12)->shown;
        EXPECT_EQ(dynamic_cast<CControl*>(form.GetPane(4))->GetValue(), 1);
        dynamic_cast<CControl*>(form.GetPane(6))->Hit(true);  // Cheque/Remittance Advice
        dynamic_cast<CControl*>(form.GetPane(9))->Hit(true);  // Multi-Page Form Group
      },
      VK_RETURN));
  EXPECT_TRUE(assetShown);
  EXPECT_EQ(LastNewFormType(), MakeFourCharCode("REMT"));
  EXPECT_TRUE(LastNewFormGroupChosen());
  // It opens on that type; Cancel changes nothing.
  EXPECT_FALSE(Run(
      [&](CForm& form) {
        EXPECT_EQ(dynamic_cast<CControl*>(form.GetPane(6))->GetValue(), 1);
        dynamic_cast<CControl*>(form.GetPane(7))->Hit(true);
      },
      VK_ESCAPE));
  EXPECT_EQ(LastNewFormType(), MakeFourCharCode("REMT"));
}

// The "Clone Template" window edits the clone's name and balance date; the name comes back
// safe as a file name.
#include "dialogs/clone_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "foundation/dates.h"
#include "server/connect_to_server.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

enum : std::int16_t { E_BALANCEDATE = 6, E_NAME = 8 };

class CloneWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
};

TEST_F(CloneWindowTest, NamesAndDatesTheClone) {
  CloneRequest request{MakeDate(31, 3, 2025), "Duvi clone"};
  EXPECT_TRUE(RunAnswering<CCloneForm>(
      [](CCloneForm& form) {
        EXPECT_EQ(form.GetTextString(E_NAME), "Duvi clone");
        EXPECT_EQ(form.GetDate(E_BALANCEDATE), MakeDate(31, 3, 2025));
        form.SetTextString(E_NAME, "Duvi: 2024/25 ");
        form.SetDate(E_BALANCEDATE, MakeDate(30, 6, 2025));
        // Return moves between the fields here: Continue… is pressed.
        form.HitDefaultButton();
      },
      0, [&] { return RunCloneWindow(request); }));
  EXPECT_EQ(request.name, "Duvi- 2024-25");
  EXPECT_EQ(request.balanceDate, MakeDate(30, 6, 2025));

  CloneRequest cancelled{MakeDate(31, 3, 2025), "Keep"};
  EXPECT_FALSE(RunAnswering<CCloneForm>([](CCloneForm& form) { form.SetTextString(E_NAME, "Other"); }, VK_ESCAPE,
                                        [&] { return RunCloneWindow(cancelled); }));
  EXPECT_EQ(cancelled.name, "Keep");
}

}  // namespace

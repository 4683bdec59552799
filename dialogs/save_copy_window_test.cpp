// The Save a Copy window: it opens on the compacted copy with the balance date unusable,
// the clone's choice makes it usable, a server document can only be compacted, Continue
// reports the choice; the proposed balance date ends the previous financial year.
#include "dialogs/save_copy_window.h"

#include <gtest/gtest.h>

#include "accounting/periods.h"
#include "controls/form_items.h"
#include "documents/periods_and_tax.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { R_COMPACT = 3, R_COPY = 6, X_END = 11, C_SMALLER, R_CLONE = 13, T_BALDATE = 15, E_BALDATE = 16 };

}  // namespace

class SaveCopyWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  bool Run(SaveCopyChoice& choice, const std::function<void(CSaveACopy&)>& act, int key) {
    return RunAnswering<CSaveACopy>(act, key, [&] { return RunSaveACopyWindow(choice); });
  }
  static void Choose(CSaveACopy& form, std::int16_t radio) {
    form.SelectRadio(radio);
    form.DoCommand(std::int32_t(radio | kItemHitBit));
  }
};

TEST_F(SaveCopyWindowTest, TheBalanceDateServesOnlyTheCloneAndContinueReportsTheChoice) {
  SaveCopyChoice choice;
  choice.cloneAvailable = true;
  EXPECT_TRUE(Run(
      choice,
      [&](CSaveACopy& form) {
        EXPECT_TRUE(form.IsSet(R_COMPACT));
        EXPECT_FALSE(form.GetPane(T_BALDATE)->active);
        EXPECT_FALSE(form.GetPane(E_BALDATE)->active);
        Rect inside;
        form.window->GetInterior(inside);
        // The window ends at the separator: the options below it are out of sight.
        EXPECT_GE(inside.Height(), form.GetPane(X_END)->vEncl);
        EXPECT_LE(inside.Height(), form.GetPane(C_SMALLER)->vEncl);
        Choose(form, R_CLONE);
        EXPECT_TRUE(form.GetPane(E_BALDATE)->active);
        Choose(form, R_COPY);
        EXPECT_FALSE(form.GetPane(E_BALDATE)->active);
      },
      VK_RETURN));
  EXPECT_EQ(choice.kind, SaveCopyKind::kByteCopy);

  EXPECT_FALSE(Run(choice, [&](CSaveACopy& form) { Choose(form, R_COMPACT); }, VK_ESCAPE));
  EXPECT_EQ(choice.kind, SaveCopyKind::kByteCopy) << "Cancel leaves the choice";
}

TEST_F(SaveCopyWindowTest, AServerDocumentCanOnlyBeCompacted) {
  SaveCopyChoice choice;
  choice.serverDocument = true;
  choice.cloneAvailable = true;
  choice.kind = SaveCopyKind::kByteCopy;
  EXPECT_TRUE(Run(
      choice,
      [&](CSaveACopy& form) {
        EXPECT_FALSE(form.GetPane(R_COPY)->active);
        EXPECT_FALSE(form.GetPane(R_CLONE)->active);
      },
      VK_RETURN));
  EXPECT_EQ(choice.kind, SaveCopyKind::kCompacted);
}

TEST_F(SaveCopyWindowTest, TheProposedBalanceDateEndsThePreviousFinancialYear) {
  PeriodBlock block;
  block.CurrentPeriod = 2507;
  const int current = kPeriodWindow - 1;
  block.EndDates[std::size_t(current)] = 4000000000u;
  block.EndDates[std::size_t(current - 7)] = 3900000000u;  // period 2412
  CPeriods periods(block);
  CPeriods* const installed = gPeriods;
  gPeriods = &periods;
  EXPECT_EQ(ProposedCloneBalanceDate(), Date1904(3900000000u));
  gPeriods = nullptr;
  EXPECT_EQ(ProposedCloneBalanceDate(), Date1904(0));
  gPeriods = installed;
}

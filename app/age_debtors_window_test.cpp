// The Age Debtor Balances window over the sample: Age rolls the aging cycle on once; an
// opening after a recent aging warns of it, and Don't Age changes nothing; the cut-off
// date is offered only while its box is set.
#include "app/age_debtors_window.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "records/name.h"
#include "recwin/recwin_test_books.h"

namespace {

enum : std::int16_t { T_LASTAGE = 4, E_AGEDATE = 5, C_RESTRICT = 6 };

TEST(AgeDebtorsTexts, LastAgingAndTheRecentWarning) {
  EXPECT_EQ(LastAgedText(0), "Never");
  EXPECT_EQ(LastAgedText(3700000000u).rfind("Debtors were last aged on ", 0), 0u);
  const Date1904 now = 3700000000u;
  struct Case { Date1904 aged; bool recent; } cases[] = {
      {0, false}, {now, true}, {now - 2160000 + 1, true}, {now - 2160000, false}, {now - 40 * 86400, false}};
  for (const Case& c : cases) EXPECT_EQ(AgedRecently(c.aged, now), c.recent) << c.aged;
}

class AgeDebtorsWindowTest : public recwin_test::RecordWindowTest {
 protected:
  bool Run(const std::function<void(CAging&)>& act, int key) {
    return RunAnswering<CAging>(act, key, [] { return RunAgeDebtorBalances(); });
  }
  static std::int16_t Cycle() { return gGlobal->Short(kShortAgingCycle); }
};

TEST_F(AgeDebtorsWindowTest, AgeRollsTheCycleAndTheNextOpeningWarns) {
  const std::int16_t before = Cycle();
  ASSERT_TRUE(Run(
      [&](CAging& form) {
        // The cut-off date follows its box.
        EXPECT_FALSE(form.GetPane(E_AGEDATE)->active);
        form.SetChecked(C_RESTRICT, true);
        Hit(form, C_RESTRICT);
        EXPECT_TRUE(form.GetPane(E_AGEDATE)->active);
        form.SetChecked(C_RESTRICT, false);
        Hit(form, C_RESTRICT);
        EXPECT_FALSE(form.GetPane(E_AGEDATE)->active);
        form.HitDefaultButton();
      },
      VK_ESCAPE));
  EXPECT_EQ(Cycle(), before + 1);
  ExpectHealthy();
}

TEST_F(AgeDebtorsWindowTest, AnAgingWithin25DaysIsWarnedOfAndDontAgeChangesNothing) {
  ASSERT_TRUE(AgeDebtors(0));
  const std::int16_t before = Cycle();
  bool warned = false;
  std::string last;
  EXPECT_FALSE(Run(
      [&](CAging& form) {
        warned = form.Warned();
        last = form.GetTextString(T_LASTAGE);
      },
      VK_ESCAPE))
      << "Don't Age";
  EXPECT_TRUE(warned) << "aged a moment ago";
  EXPECT_EQ(last.rfind("Debtors were last aged on ", 0), 0u) << last;
  EXPECT_EQ(Cycle(), before);
}

}  // namespace

// The Age Debtor Balances window over the sample: Age rolls the aging cycle on once; an
// opening after a recent aging warns of it, and Don't Age changes nothing; the cut-off
// date is offered only while its box is set.
#include "app/age_debtors_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/aging_test_util.h"
#include "documents/global.h"
#include "records/name.h"
#include "dialogs/recwin_test_books.h"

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

// A roll with a cut-off date keeps every customer's balance equal to its open invoices,
// moves what was current one bucket on, and leaves current exactly the invoices of the
// cycle dated after the cut-off.
TEST_F(AgeDebtorsWindowTest, AgingToADateKeepsTheAgedTotalsEqualToTheOutstandingInvoices) {
  using namespace aging_test;
  // The cut-off: the day before the newest open invoice, so it and its like stay current.
  const Date1904 newest = NewestOpenInvoiceDate();
  ASSERT_GT(newest, 0u) << "the sample has open sales invoices";
  const Date1904 cutOff = newest - 86400;
  const std::int16_t cycle = Cycle();
  const std::map<std::string, Aged> before = Customers();
  const std::map<std::string, Outstanding> open = OpenInvoices(cutOff, cycle);
  double carried = 0;
  for (const auto& [code, aged] : before) {
    const Outstanding o = open.count(code) ? open.at(code) : Outstanding{};
    EXPECT_NEAR(aged.balance, o.all, 0.005) << code << ": balance against its open invoices";
    EXPECT_NEAR(aged.current + aged.d30 + aged.d60 + aged.d90, aged.balance, 0.005) << code;
    carried += o.carried;
  }
  ASSERT_GT(carried, 0.005) << "some invoice of the cycle lies after the cut-off";

  ASSERT_TRUE(Run(
      [&](CAging& form) {
        form.SetChecked(C_RESTRICT, true);
        Hit(form, C_RESTRICT);
        form.SetDate(E_AGEDATE, cutOff);
        form.HitDefaultButton();
      },
      VK_ESCAPE));

  EXPECT_EQ(Cycle(), cycle + 1);
  const std::map<std::string, Aged> after = Customers();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [code, was] : before) {
    SCOPED_TRACE(code);
    const Aged& now = after.at(code);
    const double kept = open.count(code) && std::fabs(open.at(code).carried) > 0.005 ? open.at(code).carried : 0;
    EXPECT_NEAR(now.balance, was.balance, 0.005);
    EXPECT_NEAR(now.current + now.d30 + now.d60 + now.d90, now.balance, 0.005);
    EXPECT_NEAR(now.current, kept, 0.005);
    EXPECT_NEAR(now.d30, was.current - kept, 0.005);
    EXPECT_NEAR(now.d60, was.d30, 0.005);
    EXPECT_NEAR(now.d90, was.d60 + was.d90, 0.005);
  }
  // The carried invoices moved into the new cycle; the older ones kept theirs.
  for (const auto& [code, o] : OpenInvoices(cutOff, std::int16_t(cycle + 1)))
    EXPECT_NEAR(o.carried, open.count(code) ? open.at(code).carried : 0, 0.005) << code;
  ExpectHealthy();
}

}  // namespace

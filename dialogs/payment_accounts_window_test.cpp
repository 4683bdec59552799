// "Confirm additional information" on the headless host over the sample: each group is shown
// only when asked for, the window closing up over the others; OK remembers the write-off account of receipts or of payments, and
// hands back the clearing account (the accounts of the asked currency) with the amount.
#include "dialogs/payment_accounts_window.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/global.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t {
  S_MESSAGE1 = 1, S_OK = 3, S_WRITEOFF = 5, S_DISCOUNT = 8, S_TO = 10, S_REC_AMOUNT = 11, S_DESTAMT = 12,
  S_MESSAGE2 = 14, S_MESSAGE3 = 15
};

class SimpleConfirmationTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
  }
  // Runs the window over request; act gets it once open (and closes it).
  bool Run(SimpleConfirmation& request, const std::function<void(CForm&)>& act) {
    WhenFormOpens(kSimpleConfirmationForm, 7, act);
    return RunSimpleConfirmation(request);
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
  static std::int32_t Top(CForm& form, std::int16_t item) {
    const CPane* pane = form.GetPane(item);
    return pane->frame.top - pane->originV;
  }
  static std::int32_t Height(CForm& form) {
    Rect client;
    form.window->GetFrame(client);
    return client.Height();
  }
};

// The layout is 312 high: write-offs 12-84, discounts 94-164, the clearing account 174-262,
// the OK button's pane at 274. A group closes with 10 above and below; neighbours close as
// one band.
TEST_F(SimpleConfirmationTest, TheWindowClosesUpOverTheGroupsNotAskedFor) {
  struct Case {
    std::uint32_t asks;
    std::int16_t first;  // the first group shown
    std::int32_t firstTop, okTop, height;
  };
  using C = SimpleConfirmation;
  const Case cases[] = {
      {C::kWriteOffs | C::kDiscounts | C::kClearing, S_MESSAGE1, 12, 274, 312},
      {C::kDiscounts, S_MESSAGE2, 2, 74, 112},  // 92 above, 108 below
      {C::kClearing, S_MESSAGE3, 2, 102, 140},  // one band of both groups above: 172
      {C::kWriteOffs | C::kClearing, S_MESSAGE1, 12, 184, 222},
  };
  for (const Case& c : cases) {
    SimpleConfirmation request;
    request.asks = c.asks;
    request.currency = "USD";
    Run(request, [&](CForm& form) {
      ASSERT_DOUBLE_EQ(form.scale, 1.0);
      EXPECT_EQ(Top(form, c.first), c.firstTop) << c.asks;
      EXPECT_EQ(Top(form, S_OK), c.okTop) << c.asks;
      EXPECT_EQ(Height(form), c.height) << c.asks;
      if (c.asks == (C::kWriteOffs | C::kClearing)) {
        EXPECT_EQ(Top(form, S_MESSAGE3), 84);
      }
      form.CancelAndClose();
    });
  }
}

TEST_F(SimpleConfirmationTest, APaymentsWriteOffAccountIsRememberedForPayments) {
  gGlobal->SetText("preferredDI_WO", "6300");
  SimpleConfirmation request;
  request.asks = SimpleConfirmation::kWriteOffs | SimpleConfirmation::kPayment;
  const bool ok = Run(request, [](CForm& form) {
    EXPECT_TRUE(form.GetPane(S_WRITEOFF)->shown);
    EXPECT_FALSE(form.GetPane(S_DISCOUNT)->shown);
    EXPECT_FALSE(form.GetPane(S_TO)->shown);
    form.SetTextString(S_WRITEOFF, "6400");
    ASSERT_TRUE(form.ValidateField(S_WRITEOFF));
    form.AdjustControls();
    Hit(form, S_OK);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(gGlobal->Text("preferredCI_WO"), "6400");
  EXPECT_EQ(gGlobal->Text("preferredDI_WO"), "6300") << "the receipts' account is left alone";
}

TEST_F(SimpleConfirmationTest, AClearingAccountOfTheCurrencyComesBackWithTheAmount) {
  struct Case {
    std::uint32_t payment;
    const char* label;
  };
  for (const Case& c : {Case{0, "Amount Received:"}, Case{SimpleConfirmation::kPayment, "Amount Paid:"}}) {
    SimpleConfirmation request;
    request.asks = SimpleConfirmation::kClearing | c.payment;
    request.currency = "USD";
    request.amount = 123.45;
    std::string label;
    bool single = true;
    const bool ok = Run(request, [&](CForm& form) {
      EXPECT_FALSE(form.GetPane(S_WRITEOFF)->shown);
      label = form.GetTextString(S_DESTAMT);
      single = !form.GetPane(S_TO)->active;
      EXPECT_NEAR(form.GetFloat(S_REC_AMOUNT), 123.45, 0.001);
      form.SetFloat(S_REC_AMOUNT, 120);
      Hit(form, S_OK);
    });
    EXPECT_TRUE(ok) << c.label;
    EXPECT_EQ(label, c.label);
    EXPECT_TRUE(single) << "one US dollar account: nothing to choose";
    EXPECT_EQ(request.clearingAccount, "1020") << c.label;
    EXPECT_NEAR(request.amount, 120, 0.001) << c.label;
  }
}

}  // namespace

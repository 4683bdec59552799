// "Confirm additional information" on the headless host over the sample: each group is shown
// only when asked for; OK remembers the write-off account of receipts or of payments, and
// hands back the clearing account (the accounts of the asked currency) with the amount.
#include "banking/receipt_confirmation.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/global.h"
#include "lists/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { S_OK = 3, S_WRITEOFF = 5, S_DISCOUNT = 8, S_TO = 10, S_REC_AMOUNT = 11, S_DESTAMT = 12 };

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
};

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

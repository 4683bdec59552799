// The overpayment windows on the headless host over the sample: Debtor Overpayment shows the
// excess, offers a pure overpayment only in the home currency, and asks a valid suspense
// account of a note pair, which it remembers; Go Back answers going back.
#include "banking/overpayment_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/global.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "trnentry/transaction_window_test_fixture.h"

namespace {

enum : std::int16_t { T_MESSAGE = 2, R_NOTE = 3, E_CODE = 6, B_OK = 10, R_OP = 12, T_BLURB1 = 13 };

class OverpaymentWindowsTest : public TransactionWindowTest {
 protected:
  // Runs the debtor's window with the excess in ^0; act gets it once it is open.
  ExcessRecording RunDebtorWindow(bool foreign, const std::function<void(CForm&)>& act) {
    Str255 excess = {0};
    StringToPStr("12.50", excess);
    ParamText(excess, nullptr, nullptr, nullptr);
    WhenFormOpens(kDebtorOverpaymentForm, 9, act);
    return RunOverpaymentWindow(true, foreign);
  }
  static bool Active(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
};

TEST_F(OverpaymentWindowsTest, AForeignReceiptsExcessIsANotePairOnAValidSuspenseAccount) {
  gGlobal->SetText("contraSuspense", "");
  const ExcessRecording answer = RunDebtorWindow(true, [](CForm& form) {
    EXPECT_EQ(form.GetTextString(T_MESSAGE).rfind("There is 12.50 of the receipt amount", 0), 0u);
    EXPECT_FALSE(Active(form, R_OP));
    EXPECT_EQ(form.GetTextString(T_BLURB1), "Pure overpayments are not available for foreign currency debtors");
    EXPECT_TRUE(form.IsSet(R_NOTE));
    EXPECT_EQ(form.GetTextString(B_OK), "Record Credit");
    for (const auto& [code, valid] : {std::pair{"ACCREC", false}, std::pair{"6400", true}}) {
      form.SetTextString(E_CODE, code);
      form.ItemHit(E_CODE);
      form.AdjustControls();
      EXPECT_EQ(Active(form, B_OK), valid) << code;
    }
    form.HitDefaultButton();
  });
  EXPECT_EQ(answer, ExcessRecording::kNotePair);
  EXPECT_EQ(gGlobal->Text("contraSuspense"), "6400") << "remembered";
}

TEST_F(OverpaymentWindowsTest, AHomeReceiptsExcessStaysOnItOrTheUserGoesBack) {
  gGlobal->SetText("contraSuspense", "");
  const ExcessRecording kept = RunDebtorWindow(false, [](CForm& form) {
    form.SelectRadio(R_OP);
    form.ItemHit(R_OP);
    form.AdjustControls();
    EXPECT_EQ(form.GetTextString(B_OK), "Record Overpayment");
    EXPECT_TRUE(Active(form, B_OK)) << "no suspense account needed";
    EXPECT_FALSE(Active(form, E_CODE));
    form.HitDefaultButton();
  });
  EXPECT_EQ(kept, ExcessRecording::kOnReceipt);
  EXPECT_EQ(RunDebtorWindow(false, [](CForm& form) { form.CancelAndClose(); }), ExcessRecording::kGoBack);
}

}  // namespace

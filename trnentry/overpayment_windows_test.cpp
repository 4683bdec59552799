// The overpayment windows on the headless host over the sample: Debtor Overpayment shows the
// excess, offers a pure overpayment only in the home currency, and asks a valid suspense
// account of a note pair, which it remembers and looks up in the account choice list; Go Back
// answers going back.
#include "trnentry/overpayment_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/edit_text.h"
#include "documents/global.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/choice_list.h"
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
  // The suspense code as the user types it.
  static void TypeCode(CForm& form, const std::string& text) {
    form.SetTextString(E_CODE, text);
    dynamic_cast<CXEditText&>(*form.GetPane(E_CODE)).changedSinceEntry = true;
  }
};

// The suspense code of a note pair: a typed pattern offers the account choice list (the
// highlighted account used, or, cancelled, the pattern cut back), and leaving an edited code
// that names no account asks in the list too, refusing the field when it is cancelled.
TEST_F(OverpaymentWindowsTest, TheSuspenseCodeIsLookedUpInTheAccountChoiceList) {
  struct Case {
    const char* typed;
    bool leave;      // left by the field check, else typed
    bool use;        // the choice list's first account used, else cancelled
    bool listed;     // the choice list opened
    bool accepted;   // the field may be left
    const char* shown;  // "" the code chosen: it begins "6" and holds no "@"
  };
  const Case cases[] = {
      {"6@", false, true, true, true, ""},
      {"6@", false, false, true, true, "6"},
      {"ZZ99", true, false, true, false, "ZZ99"},
      {"6400", true, false, false, true, "6400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.leave ? " left" : " typed") + (c.use ? ", used" : ""));
    bool listed = false, accepted = !c.accepted;
    std::string shown, name;
    RunDebtorWindow(false, [&](CForm& form) {
      form.SelectRadio(R_NOTE);
      form.ItemHit(R_NOTE);
      WhenFormOpens(kAccountChoicesForm, 10, [&](CForm& list) {
        listed = true;
        if (!c.use) return list.DoCommand(std::int32_t(kChoiceCancel | kItemHitBit));
        dynamic_cast<CEscapeList&>(list).HighlightRow(kChoiceList, 0);
        list.DoCommand(std::int32_t(kChoiceUse | kItemHitBit));
      });
      TypeCode(form, c.typed);
      if (c.leave) {
        accepted = form.ValidateField(E_CODE);
      } else {
        form.ItemHit(E_CODE);
        accepted = true;
      }
      shown = form.GetTextString(E_CODE);
      name = form.GetTextString(11);
      form.CancelAndClose();
    });
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(accepted, c.accepted);
    if (*c.shown) {
      EXPECT_EQ(shown, c.shown);
    } else {
      EXPECT_EQ(shown.rfind("6", 0), 0u) << shown;
      EXPECT_EQ(shown.find('@'), std::string::npos) << shown;
      EXPECT_FALSE(name.empty()) << "the account's name shows";
    }
  }
}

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

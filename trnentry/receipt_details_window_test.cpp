// The Receipt Details window on the headless host over the sample: opened from the ">"
// beside a receipt's payment method in the transaction window, it starts from the debtor's
// bank details, and what is typed becomes the receipt's own details and cheque number; a
// card shows its expiry, name and number (masked once accepted) without a cheque number;
// Cancel changes nothing.
#include "trnentry/receipt_details_window.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/detail_lines.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/window.h"

namespace {

using Item = CTrnForm::Item;
enum : std::int16_t {
  E_BANK = 1, E_BRANCH = 2, E_ACCT = 3, T_BANK = 4, T_ACCT = 5, T_BRANCH = 6, B_OK = 7, B_CANCEL = 8, E_CHEQUE = 9
};
constexpr std::int16_t kDetailsForm = kReceiptDetailsForm;

class ReceiptDetailsWindowTest : public TransactionWindowTest {
 protected:
  // Runs the window on the details; act gets it once open.
  bool RunOn(PaymentDetails& details, std::function<void(CForm&)> act) {
    WhenFormOpens(kDetailsForm, 9, [&](CForm& form) {
      shown = true;
      act(form);
    });
    return RunReceiptDetailsWindow(details);
  }
  bool shown = false;
};

TEST_F(ReceiptDetailsWindowTest, TheArrowBesideAReceiptsMethodEditsThePayersDetailsAndChequeNumber) {
  CTrnForm* w = OpenNewTransactionWindow(kTransCR);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "DELTA");
  WhenFormOpens(kDetailsForm, 9, [&](CForm& form) {
    shown = true;
    EXPECT_EQ(CWindow::GetTitle(form.window), "Receipt Details");
    EXPECT_EQ(form.GetTextString(T_BANK), "Bank:");
    EXPECT_TRUE(form.GetPane(E_CHEQUE)->shown);
    form.SetTextString(E_BANK, "Westpac Banking");  // longer than the 7 characters kept
    form.SetTextString(E_BRANCH, "Queen St");
    form.SetTextString(E_CHEQUE, "100234");
    Hit(form, B_OK);
  });
  Hit(*w, Item::kPayMethodButton);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(w->modified);
  EXPECT_EQ(w->GetTextString(Item::kOrderNum), "100234");
  EXPECT_EQ(::TextOf(w->Transaction(), TransactionFields::SpecialBank), "Westpac");
  EXPECT_EQ(::TextOf(w->Transaction(), TransactionFields::TheirRef), "100234");
  EXPECT_NE(w->GetTextString(Item::kBankDetails).find("Westpac, Queen St"), std::string::npos);
  Discard(*w);
}

TEST_F(ReceiptDetailsWindowTest, ACardShowsItsExpiryNameAndMaskedNumberWithoutAChequeNumber) {
  PaymentDetails card{4, "12/29", "J SMITH", "", "77"};
  EXPECT_TRUE(RunOn(card, [&](CForm& form) {
    EXPECT_EQ(form.GetTextString(T_BANK), "Expiry:");
    EXPECT_EQ(form.GetTextString(T_BRANCH), "Name:");
    EXPECT_EQ(form.GetTextString(T_ACCT), "Card No.:");
    EXPECT_FALSE(form.GetPane(E_CHEQUE)->shown);
    form.SetTextString(E_ACCT, "4111111111111111");
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "receipt_details_card", "trnentry");
    Hit(form, B_OK);
  }));
  EXPECT_EQ(card.accountName, "****1111") << "a card number is never kept whole";
  EXPECT_EQ(card.branch, "J SMITH");

  shown = false;
  PaymentDetails cheque{2, "ANZ", "", "", ""};
  EXPECT_FALSE(RunOn(cheque, [&](CForm& form) {
    form.SetTextString(E_BANK, "BNZ");
    Hit(form, B_CANCEL);
  }));
  ASSERT_TRUE(shown);
  EXPECT_EQ(cheque.bank, "ANZ") << "Cancel changes nothing";
}

}  // namespace

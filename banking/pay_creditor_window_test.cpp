// The Pay Creditor window on the headless host over the sample's two home-currency purchase
// invoices (KM012 of KIWIMET, CP012 of POWERCO): the amounts it accepts, Next storing the
// first invoice's amount and showing the second, Cancel leaving the second as it was. The
// books are unchanged by it (only PayAmount moves).
#include "banking/pay_creditor_window.h"

#include <gtest/gtest.h>

#include <string>

#include "banking/payment_run.h"
#include "dialogs/sample_books_test_util.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t { B_OK = 2, T_CREDITOR = 4, T_BALANCE = 18, E_PAYAMOUNT = 19, B_NEXT = 23 };

using Books = banking_test::SampleBooksTest;

TEST(PartialPayAmount, StaysBetweenNothingAndWhatIsOwed) {
  struct Case {
    double gross, paid, amount;
    bool accepted;
  };
  const Case cases[] = {
      {100, 30, 0, true},      {100, 30, 70, true},     {100, 30, 70.001, true}, {100, 30, 70.01, false},
      {100, 30, -0.01, false}, {-50, 0, -50, true},     {-50, 0, 0, true},       {-50, 0, 0.01, false},
      {-50, 0, -50.01, false}, {-50, -20, -30, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PartialPayAmountAcceptable(c.gross, c.paid, c.amount), c.accepted)
        << c.gross << " " << c.paid << " " << c.amount;
}

class PayCreditorWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
  }
  static double PayAmountOf(const std::string& ref) {
    return Books::Number(kTransactionTable, Books::TransactionByRef(ref), TransactionFields::PayAmount);
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
};

TEST_F(PayCreditorWindowTest, NextStoresTheAmountAndCancelLeavesTheShownInvoice) {
  PaymentRunSettings settings;
  CMarkForPayment marking(settings);
  marking.LoadInvoices(1, "");
  ASSERT_EQ(marking.Invoices().Count(), 2);
  const double km012 = PayAmountOf("KM012"), cp012 = PayAmountOf("CP012");
  std::string first, second;
  bool tooMuchRefused = false;
  RunAnswering<CPayCred>(
      [&](CPayCred& form) {
        first = form.GetTextString(T_CREDITOR);
        form.SetFloat(E_PAYAMOUNT, 100);
        form.ItemHit(E_PAYAMOUNT);
        EXPECT_TRUE(form.GetPane(B_NEXT)->active);
        Hit(form, B_NEXT);
        second = form.GetTextString(T_CREDITOR);
        form.SetFloat(E_PAYAMOUNT, 1e9);
        form.ItemHit(E_PAYAMOUNT);
        tooMuchRefused = !form.GetPane(B_OK)->active;
        form.SetFloat(E_PAYAMOUNT, 1);
        form.ItemHit(E_PAYAMOUNT);
        TheHeadlessUIPort().QueueAnswer(3);  // "Don't Save", should the close ask
      },
      VK_ESCAPE, [&] { return RunPayCreditorWindow(marking.Invoices(), {0, 1}); });
  EXPECT_NE(first, second) << "Next showed the other supplier's invoice";
  EXPECT_TRUE(tooMuchRefused) << "more than the invoice owes";
  // The first shown got 100; the second kept what it had.
  const bool kiwiFirst = first.rfind("KIWIMET", 0) == 0;
  EXPECT_NEAR(PayAmountOf("KM012"), kiwiFirst ? 100 : km012, 0.005) << first;
  EXPECT_NEAR(PayAmountOf("CP012"), kiwiFirst ? cp012 : 100, 0.005) << first;
  Books::ExpectDiagnosticsClean();
}

}  // namespace

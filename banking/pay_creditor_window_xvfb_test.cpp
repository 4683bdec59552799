// The built program on an X display: Command > Batch Creditor Payments... (Ctrl+Y) opens Pay
// Creditors; the first invoice highlighted and Partial... opens Pay Creditor, where 100.00 is
// typed as the amount to pay and OK stores it; Next, the Creditor Cheque Run (its first number
// typed) and its Next, the preview's Next and the question answered with Return post one
// payment of 100.00 from BANK1.
// The invoice then owes 100.00 less, and the books check clean with the shell's diagnose.
#include <chrono>
#include <string>

#include "banking/payment_run_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class PayCreditorOnDisplayTest : public PaymentRunOnDisplayTest {};

TEST_F(PayCreditorOnDisplayTest, APartPaymentOfOneInvoiceIsPostedFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"ctrl+y"});
  const Window marking = WaitForWindow("Pay Creditors");
  ASSERT_NE(marking, 0u) << "Pay Creditors did not show";
  ASSERT_TRUE(ClickInForm(marking, 200, 129));  // the first invoice
  ASSERT_TRUE(ClickInForm(marking, 261, 401));  // Partial...
  const Window partial = WaitForWindow("Pay Creditor");
  ASSERT_NE(partial, 0u) << "Pay Creditor did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "100"}));
  Keys({"Tab"});
  ASSERT_TRUE(ClickInForm(partial, 394, 273));  // OK
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Pay Creditor") == 0; }))
      << "Pay Creditor did not close";
  ASSERT_TRUE(ClickInForm(marking, 654, 471));  // Next

  ASSERT_NO_FATAL_FAILURE(PostThroughChequeRun("000201"));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Payment Run") == 0; }))
      << "the run did not end";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
  const std::string payments =
      Shell({"-e", "open file=\"" + path + "\"", "-e",
             "export table=\"Transaction\" format=\"[NameCode] [Contra] [Gross] [Status];\" search='Type = \"CPC\"'"});
  EXPECT_NE(payments.find(" BANK1 100 P;"), std::string::npos) << "one posted payment of 100.00: " << payments;
  const std::string invoices =
      Shell({"-e", "open file=\"" + path + "\"", "-e",
             "export table=\"Transaction\" format=\"[OurRef] [AmtPaid] [Type];\" search='AmtPaid = 100'"});
  EXPECT_NE(invoices.find(" 100 CII;"), std::string::npos) << "the invoice part paid, still open: " << invoices;
}

}  // namespace

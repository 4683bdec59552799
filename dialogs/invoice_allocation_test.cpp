// Allocation of receipts to the sample's open invoices: an earlier overpayment applied through
// the Apply Overpayment window, the checks of Apply, a statement line allocated with and without
// the window, and the auto-allocation rules (other lines, head offices, the remainder of a
// debtor and of a supplier).
#include "dialogs/invoice_allocation.h"

#include <gtest/gtest.h>

#include "dialogs/sample_books_test_util.h"
#include "platform/ui_port.h"
#include "records/selection.h"

namespace {

using banking_test::SampleBooksTest;

class InvoiceAllocationTest : public SampleBooksTest {
 protected:
  std::int32_t Receive(const CTempChqInfo& payment) { return ReceiveInto(payment, "BANK1", MakeDate(29, 1, 2025)); }
  static double Paid(const char* ref) { return Number(kTransactionTable, TransactionByRef(ref), TransactionFields::AmtPaid); }
};

TEST_F(InvoiceAllocationTest, AnEarlierOverpaymentIsAppliedToAnotherInvoice) {
  // EDGE pays 5,000.00 for INV1035 (4,180.25): 819.75 held for the customer.
  Owned<CTempChqInfo> receipt = AutoAllocateStatementLine("EDGE", "R9200", MakeDate(29, 1, 2025), 5000, "CR",
                                                          std::uint32_t(TransactionByRef("INV1035")), {});
  ASSERT_TRUE(receipt) << "a debtor's remainder becomes an overpayment";
  const std::int32_t cash = Receive(*receipt);
  const std::vector<EarlierOverpayment> held = NameOverpayments("EDGE");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_NEAR(held[0].amount, 819.75, 0.005);
  EXPECT_EQ(held[0].reference, "R9200");
  EXPECT_EQ(held[0].receipt, cash);

  AllocationRequest request;
  request.date = MakeDate(30, 1, 2025);
  request.amount = held[0].amount;
  request.reference = held[0].reference;
  request.nameCode = "EDGE";
  request.overpayment = held[0].sequence;
  request.type = "CR";
  request.rows = OutstandingInvoiceRows("EDGE", "CR");
  ASSERT_FALSE(request.rows.empty());
  EXPECT_EQ(request.rows[0].ourRef, "INV1015") << "oldest first";
  CReceiveMini window(request);
  EXPECT_EQ(window.Title(), "Apply Overpayment");
  EXPECT_EQ(window.NameLabel(), "Debtor:");
  EXPECT_EQ(window.OriginallyEntered().rfind("This receipt was originally entered on ", 0), 0u);
  EXPECT_FALSE(window.ApplyEnabled()) << "nothing allocated yet";
  window.Distribute(kDistributeTopDown);
  EXPECT_TRUE(window.ApplyEnabled());
  EXPECT_NEAR(window.RecomputeTotals().pay, 819.75, 0.005);
  const double before = Paid("INV1015");
  ASSERT_TRUE(window.After());
  EXPECT_NEAR(Paid("INV1015"), before + 819.75, 0.005);
  EXPECT_TRUE(NameOverpayments("EDGE").empty()) << "the overpayment is used up";
  ExpectBooksBalance();
}

TEST_F(InvoiceAllocationTest, ApplyRefusesMoreThanTheAmountAndAsksAboutLess) {
  AllocationRequest request;
  request.date = MakeDate(30, 1, 2025);
  request.amount = 100;
  request.nameCode = "ALPINE";
  request.type = "CR";
  request.allocateOnly = true;
  request.rows = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_GE(request.rows.size(), 2u);
  CReceiveMini window(request);
  window.SetPay(0, 150);
  EXPECT_FALSE(window.CheckApply()) << "more than the receipt";
  window.SetPay(0, 40);
  TheHeadlessUIPort().QueueAnswer(2);  // "Cancel" to the partial allocation
  EXPECT_FALSE(window.CheckApply());
  EXPECT_TRUE(window.CheckApply()) << "Continue";
  window.SetWriteOff(1, true);
  EXPECT_NEAR(window.RecomputeTotals().writeOff, request.rows[1].money.gross, 0.005);
  // A supplier payment that leaves money over needs a debit note.
  AllocationRequest payment = request;
  payment.type = "CP";
  payment.nameCode = "POWERCO";
  payment.rows = OutstandingInvoiceRows("POWERCO", "CP");
  CReceiveMini supplier(payment);
  EXPECT_EQ(supplier.Title(), "Allocate Payment to Invoices");
  EXPECT_EQ(supplier.ReferenceLabel(), "Cheque #:");
  supplier.SetPay(0, 40);
  EXPECT_FALSE(supplier.CheckApply());
}

TEST_F(InvoiceAllocationTest, AStatementLineIsAllocatedThroughTheWindowKeepingItsEarlierChoice) {
  Owned<CTempChqInfo> earlier = AutoAllocateStatementLine("ALPINE", "Q1", MakeDate(30, 1, 2025), 1000, "CR", 0, {});
  ASSERT_TRUE(earlier);
  AllocationRequest request =
      StatementLineRequest("ALPINE", "Q1", MakeDate(30, 1, 2025), 1000, "CR", earlier.get());
  EXPECT_TRUE(request.allocateOnly);
  EXPECT_TRUE(CReceiveMini(request).ApplyEnabled()) << "OK is always allowed for a statement line";
  ASSERT_FALSE(request.rows.empty());
  EXPECT_NEAR(request.rows[0].money.payAmount, 1000, 0.005) << "the earlier allocation";
  CReceiveMini window(request);
  window.SetPay(0, 600);
  window.SetPay(1, 400);
  ASSERT_TRUE(window.After());
  Owned<CTempChqInfo> line = StatementLineAllocation(request);
  EXPECT_EQ(line->sourceRecord, 0);
  EXPECT_EQ(line->InvoiceCount(), std::int16_t(request.rows.size()));
  EXPECT_EQ(line->InvoiceCountText(), "<2 invoices>");
  EXPECT_NEAR(line->Amount(), 1000, 0.005);
}

TEST_F(InvoiceAllocationTest, AutoAllocationFollowsTheOtherLinesAndTheRemainderRules) {
  const std::uint32_t inv1031 = std::uint32_t(TransactionByRef("INV1031"));
  // Another line that writes INV1031 off counts it as paid whole: this line goes to INV1036.
  CTempChqInfo other;
  other.Init();
  other.nameCode = "ALPINE";
  other.AddInvoice(inv1031, 100, true);
  Owned<CTempChqInfo> line = AutoAllocateStatementLine("ALPINE", "Q2", MakeDate(30, 1, 2025), 500, "CR", 0, {&other});
  ASSERT_TRUE(line);
  EXPECT_EQ(MoneyToDouble(line->invoices[0].amount), 0) << "INV1031 taken by the other line";
  EXPECT_NEAR(MoneyToDouble(line->invoices[1].amount), 500, 0.005);
  EXPECT_NEAR(StatementOtherAllocations(inv1031, {&other}), 3593.75, 0.005);
  // A supplier payment larger than its invoices is not placed; a debtor's receipt is.
  EXPECT_FALSE(AutoAllocateStatementLine("POWERCO", "Q3", MakeDate(30, 1, 2025), 1000, "CP", 0, {}));
  Owned<CTempChqInfo> debtor = AutoAllocateStatementLine("CORNER", "Q4", MakeDate(30, 1, 2025), 99999, "CR", 0, {});
  ASSERT_TRUE(debtor);
  double allocated = 0;
  for (const InvoiceAllocation& entry : debtor->invoices) allocated += MoneyToDouble(entry.amount);
  EXPECT_LT(allocated, 99999) << "the rest becomes an overpayment";
  EXPECT_GT(allocated, 0);
  // A name nobody has: nothing to place.
  EXPECT_FALSE(AutoAllocateStatementLine("NOBODY", "Q5", MakeDate(30, 1, 2025), 10, "CR", 0, {}));
}

// The Apply Overpayment window keeps to the write-off limit as the receipts grid does: beyond
// it a user without privilege 110 is told and the box stays off; within it the rest is written
// off, and a pay lowered under it goes back to the outstanding.
TEST_F(InvoiceAllocationTest, TheWindowsWriteOffsKeepToTheLimit) {
  banking_test::WriteOffLimitOf5WithoutPrivilege110 limited;
  AllocationRequest request;
  request.date = MakeDate(30, 1, 2025);
  request.amount = 100;
  request.nameCode = "ALPINE";
  request.type = "CR";
  request.rows = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_FALSE(request.rows.empty());
  CReceiveMini window(request);
  const double due = DistributionOutstanding(request.rows[0].money, request.date);
  ASSERT_GT(due, 20);
  EXPECT_FALSE(window.SetWriteOff(0, true)) << "the whole invoice is beyond 5.00";
  EXPECT_FALSE(request.rows[0].writeOff);
  EXPECT_FALSE(TheHeadlessUIPort().Alerts().empty()) << "the privilege alert";
  ASSERT_TRUE(window.SetPay(0, due - 4));
  EXPECT_TRUE(window.SetWriteOff(0, true));
  EXPECT_NEAR(window.RecomputeTotals().writeOff, 4, 0.005);
  EXPECT_FALSE(window.SetPay(0, due - 10)) << "10.00 would be written off";
  EXPECT_NEAR(request.rows[0].money.payAmount, due, 0.005);
}

}  // namespace

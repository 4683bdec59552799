// Transaction Info over the sample's transactions: the audit texts of a paid invoice and of a
// reconciled receipt, how bank lines stand in the reconciliation, the special-flag labels, and
// the "Don't Show on Statement" box written at once (or handed back to the transaction window).
#include "dialogs/transaction_info.h"

#include <gtest/gtest.h>

#include "dialogs/sample_books_test_util.h"

namespace {

using banking_test::SampleBooksTest;

class TransactionInfoTest : public SampleBooksTest {};

TEST_F(TransactionInfoTest, AnInvoiceShowsWhatIsPaidAndOwing) {
  const std::int32_t invoice = TransactionByRef("INV1001");
  CGetInfo info(std::uint32_t(invoice), false);
  ASSERT_TRUE(info.found);
  EXPECT_EQ(info.ourRef, "INV1001");
  EXPECT_EQ(info.sequence, std::to_string(invoice));
  EXPECT_TRUE(info.invoicePartShown);
  EXPECT_EQ(info.amountPaid, "2,875.00");
  EXPECT_EQ(info.amountOwing, "0.00");
  EXPECT_NE(info.timePosted, "<not posted>");
  EXPECT_EQ(info.changedAfterPosting, "No");
  EXPECT_EQ(info.flags, "<none>");
  EXPECT_TRUE(info.headerShown);
  EXPECT_FALSE(info.closeShown);
}

TEST_F(TransactionInfoTest, BankLinesSayHowTheyStandInTheReconciliation) {
  // Reconciled in November's statement (10); the statement import's mark is not a
  // reconciliation; the unposted bank line is not reconciled either.
  EXPECT_EQ(BankRecStatusText(std::uint32_t(TransactionByRef("RENT10"))), "BANK1 statement page 10\r");
  EXPECT_EQ(BankRecStatusText(std::uint32_t(TransactionByRef("RENT12"))), "BANK1 not reconciled\r");
  CGetInfo receipt(std::uint32_t(TransactionByRef("CASH11")), false);
  EXPECT_EQ(receipt.bankRec, "BANK1 not reconciled\r");
  EXPECT_FALSE(receipt.invoicePartShown);
  EXPECT_EQ(receipt.amountPaid, "<not an invoice>");
  CGetInfo unposted(std::uint32_t(TransactionByRef("INT0125")), true);
  EXPECT_EQ(unposted.timePosted, "<not posted>");
  EXPECT_EQ(unposted.changedAfterPosting, "<not posted>");
  EXPECT_FALSE(unposted.headerShown);
  EXPECT_TRUE(unposted.closeShown);
}

TEST_F(TransactionInfoTest, TheStatementBoxIsWrittenAtOnceOrHandedBack) {
  const std::uint32_t invoice = std::uint32_t(TransactionByRef("INV1031"));
  CGetInfo info(invoice, false);
  EXPECT_FALSE(info.noStatement);
  ASSERT_TRUE(info.NoStatementClicked(true));
  EXPECT_TRUE(CGetInfo(invoice, false).noStatement);
  ASSERT_TRUE(info.NoStatementClicked(false));
  EXPECT_FALSE(CGetInfo(invoice, false).noStatement) << "twice leaves it as it was";
  // Opened from the transaction window, which holds the transaction: only handed back.
  CGetInfo modal(invoice, true);
  ASSERT_TRUE(modal.NoStatementClicked(true));
  EXPECT_TRUE(modal.noStatement);
  EXPECT_FALSE(CGetInfo(invoice, false).noStatement);
  // A transaction deleted meanwhile.
  CGetInfo gone(999999, false);
  EXPECT_FALSE(gone.found);
  EXPECT_FALSE(gone.NoStatementClicked(true));
}

TEST(TransactionFlagLabelsTest, LabelsInOrderWithoutTheLastSeparator) {
  EXPECT_EQ(TransactionFlagLabels(0), "");
  EXPECT_EQ(TransactionFlagLabels(0x1 | 0x40), "Cancelled, Writeoff Dummy");
  EXPECT_EQ(TransactionFlagLabels(0x2000 | 0x800), "Job Invoice") << "0x800 has a box, not a label";
}

}  // namespace

// The payment summary of a batch of debtor receipts over the sample: a receipt's first line
// names its debtor and shows what the write-off of its first invoice leaves unpaid, a second
// invoice takes a line of its own, what the receipt does not allocate is printed against
// "Unallocated", and the total is the batch's.
#include "banking/receipts_summary.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/smart_distribute.h"
#include "banking/receipt_batch.h"
#include "dialogs/sample_books_test_util.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/text_utils.h"

namespace {

class ReceiptsSummaryTest : public banking_test::SampleBooksTest {};

std::string Money(double amount) {
  Str255 out = {0};
  return PStrToString(StartNumFormatter().FormatNumber(1, amount, out));
}

TEST_F(ReceiptsSummaryTest, WriteOffsFurtherInvoicesAndTheUnallocatedRest) {
  ReceiptBatch batch;
  std::string refusal;
  ASSERT_TRUE(batch.LoadDebtor("ALPINE", refusal)) << refusal;
  ASSERT_GE(batch.Rows().size(), 2u);
  const Date1904 date = batch.Rows().back().transDate;
  const double owed = DistributionOutstanding(batch.Rows()[0].money, date);
  ASSERT_GT(owed, 12);
  ASSERT_TRUE(batch.SetPay(0, 10, date));
  ASSERT_TRUE(batch.SetWriteOff(0, true, date));
  ASSERT_TRUE(batch.SetPay(1, 5, date));
  const std::string first = batch.Rows()[0].ourRef, second = batch.Rows()[1].ourRef;
  batch.AddReceipt("RX-SUM", 20, date, 4);

  std::string text;
  ASSERT_TRUE(PrintReceiptsSummary(batch, {kReportTextInMemory, "", &text}));
  std::vector<std::string> lines;
  for (const std::string& line : SplitString(text, "\n"))
    if (line.find("RX-SUM") != std::string::npos || line.find(second) != std::string::npos ||
        line.find("Unallocated") != std::string::npos)
      lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << text;
  for (const std::string& shown : {std::string("ALPINE"), first, std::string("20.00"), std::string("10.00"),
                                   Money(owed - 10)})
    EXPECT_NE(lines[0].find(shown), std::string::npos) << shown << " in " << lines[0];
  EXPECT_NE(lines[1].find("5.00"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("ALPINE"), std::string::npos) << "a further invoice repeats no debtor";
  EXPECT_NE(lines[2].find("5.00"), std::string::npos) << lines[2];
}

}  // namespace

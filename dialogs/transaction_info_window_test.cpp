// The Transaction Info window over the sample, opened by Get Info in the Transactions window
// for one highlighted invoice: it stands beside the list with the invoice's facts and its
// invoice part; "Don't Show on Statement" writes the invoice's flag at once and back again.
// Get Info is offered for exactly one highlighted transaction.
#include "dialogs/transaction_info_window.h"

#include <gtest/gtest.h>

#include "lists/sales_invoices_test_util.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

namespace {

enum : std::int16_t { T_SEQ = 6, T_OURREF = 16, T_AMTPAID = 26, C_NOSTMT = 33, B_OK = 34 };

class TransactionInfoWindowTest : public recwin_test::RecordWindowTest {
 protected:
  static CGetInfoForm* FrontInfo() {
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* form = dynamic_cast<CGetInfoForm*>(b)) return form;
    return nullptr;
  }
  static std::uint32_t FlagsOf(std::int32_t sequence) {
    return RawField32(*posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence),
                      TransactionFields::Flags);
  }
};

TEST_F(TransactionInfoWindowTest, GetInfoShowsTheHighlightedInvoiceAndSetsItsStatementFlag) {
  CTransList* window = sales_invoices_test::OpenOnSalesInvoices(ws);
  ASSERT_NE(window, nullptr);
  CRecordList& list = *window->frameOwner->list;
  sales_invoices_test::ExpectOfferedForOneRowOnly(*bartender, list, kGetInfoCommand);
  ASSERT_TRUE(list.LoadRow(0));
  const auto sequence = std::int32_t(list.Record()->Selection()->CurrentSequenceNumber());
  const std::string ref = list.Record()->GetFieldString(TransactionFields::OurRef);

  window->DoCommand(kGetInfoCommand);
  ws.RunUntilIdle();
  CGetInfoForm* info = FrontInfo();
  ASSERT_NE(info, nullptr) << "opened beside the list";
  EXPECT_EQ(info->GetTextString(T_SEQ, 255), std::to_string(sequence));
  EXPECT_EQ(info->GetTextString(T_OURREF, 255), ref);
  EXPECT_TRUE(info->GetPane(T_AMTPAID)->IsVisible()) << "an invoice shows what is paid";
  EXPECT_FALSE(info->GetPane(B_OK)->IsVisible()) << "Close only when opened from a modal window";
  ASSERT_TRUE(info->GetPane(C_NOSTMT)->IsVisible());

  const bool before = (FlagsOf(sequence) & kTransNotOnStatement) != 0;
  info->SetChecked(C_NOSTMT, !before);
  Hit(*info, C_NOSTMT);
  EXPECT_EQ((FlagsOf(sequence) & kTransNotOnStatement) != 0, !before);
  info->SetChecked(C_NOSTMT, before);
  Hit(*info, C_NOSTMT);
  EXPECT_EQ((FlagsOf(sequence) & kTransNotOnStatement) != 0, before);
  info->Close(false);
  ExpectHealthy();
}

}  // namespace

// The payments export on a document: a receipt paying three invoices lists their
// references (or TheirRef) and amounts joined by GS; journals, invoices and a plain "CR"
// receipt give no line.
#include "export/payments_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "export/export_test_util.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/text_file.h"

namespace {

using record_test::SetMoney;
using record_test::SetText;

// Builds transactions and payment rows through the record model, then runs the real export into a
// file and reads it back as text.
class PaymentsExportTest : public export_test::ExportTest {
 protected:
  // A transaction of the type; its sequence number.
  static std::uint32_t Add(const char* type, const char* ourRef, const char* theirRef, double gross) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Clear();
    record_test::SetText(*trans, TransactionFields::Type, type);
    record_test::SetText(*trans, TransactionFields::OurRef, ourRef);
    record_test::SetText(*trans, TransactionFields::TheirRef, theirRef);
    record_test::SetText(*trans, TransactionFields::NameCode, "ALPINE");
    record_test::SetText(*trans, TransactionFields::Contra, "BANK1");
    record_test::SetMoney(*trans, TransactionFields::Gross, gross);
    EXPECT_EQ(trans->Write(), noErr);
    // The sequence number is read after the write; Pay uses it to link a receipt to an invoice.
    return trans->Selection()->CurrentSequenceNumber();
  }
  // Adds one payment row: the receipt goes in CashTrans and the invoice in InvoiceID, the two
  // fields the export follows.
  static void Pay(std::uint32_t receipt, std::uint32_t invoice, double amount) {
    OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
    row->Clear();
    const auto cash = std::int32_t(receipt), paid = std::int32_t(invoice);
    row->SetField(PaymentsFields::CashTrans, &cash);
    row->SetField(PaymentsFields::InvoiceID, &paid);
    record_test::SetMoney(*row, PaymentsFields::Amount, amount);
    ASSERT_EQ(row->Write(), noErr);
  }
  std::string Export(bool theirRef) {
    // Selects every transaction, so the export itself has to leave out the types it doesn't want.
    Owned<CSelection> all = All(kTransactionTable);
    // A test may export more than once under this name, so the file of the earlier run is removed
    // first.
    std::remove(PathOf("payments.txt").c_str());
    Owned<CTextFile> file = FileNamed("payments.txt");
    EXPECT_EQ(file->Create(0, 0, false), noErr);
    EXPECT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    EXPECT_EQ(ExportPayments(*all, *file, theirRef), 0);
    file->Close();
    // Binary mode keeps the CR LF pairs as written, so the line ends can be checked.
    std::ifstream in(PathOf("payments.txt"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

TEST_F(PaymentsExportTest, ReceiptsListTheInvoicesTheyPay) {
  const std::uint32_t a = Add("DII", "INV1", "PO-A", 100), b = Add("DII", "INV2", "PO-B", 200),
                      c = Add("DII", "INV3", "PO-C", 300);
  const std::uint32_t receipt = Add("CRD", "RC1", "", 450);
  // The three amounts add up to the receipt's gross of 450. The third invoice is paid only in
  // part, 150 of 300, which shows that the amount comes from the payment row and not from the
  // invoice.
  Pay(receipt, a, 100);
  Pay(receipt, b, 200);
  Pay(receipt, c, 150);
  Add("CR", "RC2", "", 10);
  Add("JN", "J1", "", 5);
  Add("CPC", "PY1", "", 75);
  const std::string text = Export(false);
  const std::string header =
      "NameCode\tInvoiceID\tAmount\tTransDate\tAnalysis\tDescription\tGross\tType\tContra\tToFrom\tSalesperson\t"
      "OurRef\tFlag\tPaymentMethod\r\n";
  ASSERT_EQ(text.rfind(header, 0), 0u) << text;
  const std::string body = text.substr(header.size());
  // Start of the second line: the position of the first CR LF plus its two characters.
  const std::size_t second = body.find("\r\n") + 2;
  const std::string first = body.substr(0, second);
  // The literal is split after each \x1D before a digit, because a hex escape would otherwise take
  // in the digits that follow it.
  EXPECT_EQ(first.rfind("ALPINE\tINV1\x1DINV2\x1DINV3\t100.00\x1D" "200.00\x1D" "150.00\t", 0), 0u) << first;
  EXPECT_NE(first.find("\t450.00\tCR\tBANK1\t"), std::string::npos) << first;
  EXPECT_NE(first.find("\tRC1\t"), std::string::npos);
  const std::string last = body.substr(second);
  // No payment rows were added for PY1, so its reference and amount cells are empty but still
  // present.
  EXPECT_EQ(last.rfind("ALPINE\t\t\t", 0), 0u) << last;  // a payment paying nothing
  EXPECT_NE(last.find("\t75.00\tCP\t"), std::string::npos);
  // The first CR LF found is also the end of the text, so no third line follows.
  EXPECT_EQ(last.find("\r\n"), last.size() - 2);  // two lines: CR, JN and invoices give none
  // The references start 7 characters into the first line, after ALPINE and its tab.
  EXPECT_EQ(Export(true).find("PO-A\x1DPO-B\x1DPO-C\t"), header.size() + 7);
}

}  // namespace

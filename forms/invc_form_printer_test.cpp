// Transaction forms: each transaction printed is counted and flagged as printed, unposted
// invoices and receipts print only for a user who may print them, and the output is named by
// the transaction's type.
#include "forms/invc_form_printer.h"

#include <gtest/gtest.h>

#include "forms/form_fields.h"
#include "forms/kind_printer_test_util.h"
#include "records/name.h"
#include "records/privileges.h"

namespace {

using kind_test::T;

class InvoicePrinterTest : public kind_test::KindPrinterTest {
 protected:
  void SetUp() override {
    KindPrinterTest::SetUp();
    kind_test::Write(kTransactionTable, {T(TransactionFields::OurRef, "INV1"), T(TransactionFields::Type, "DII"),
                                         T(TransactionFields::Status, "P")});
    kind_test::Write(kTransactionTable, {T(TransactionFields::OurRef, "INV2"), T(TransactionFields::Type, "DII")});
    kind_test::Write(kTransactionTable, {T(TransactionFields::OurRef, "QUO1"), T(TransactionFields::Type, "QU")});
    layout.sections[0].push_back(form_test::Text("Form <<OurRef>>"));
  }
  void TearDown() override {
    SetCheckPrivilegeHook(nullptr);
    KindPrinterTest::TearDown();
  }
  // Printed and Flags of the transaction.
  std::pair<std::int16_t, std::uint32_t> Marks(const char* ref) {
    auto one = kind_test::Select(kTransactionTable, (std::string("OurRef = \"") + ref + "\"").c_str());
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    record->Selection()->UseSelection(one.get(), false);
    EXPECT_TRUE(record->LoadAt(0));
    return {RawValue<std::int16_t>(*record, TransactionFields::Printed),
            RawValue<std::uint32_t>(*record, TransactionFields::Flags)};
  }

  FormLayout layout = form_test::Layout("INVC");
};

TEST_F(InvoicePrinterTest, EveryTransactionPrintedIsCountedAndFlagged) {
  auto all = kind_test::Select(kTransactionTable, "OurRef <> \"\"");
  ASSERT_EQ(Spool(layout, all.get()).size(), 3u);
  EXPECT_EQ(titles, (std::vector<std::string>{"Invoice INV1", "Invoice INV2", "Quote QUO1"}));
  EXPECT_EQ(jobTitle, "Test") << "a job of several keeps its document's name";
  ASSERT_EQ(Spool(layout, all.get()).size(), 3u);
  for (const char* ref : {"INV1", "INV2", "QUO1"}) EXPECT_EQ(Marks(ref), std::make_pair(std::int16_t(2), 0x20u)) << ref;
}

TEST_F(InvoicePrinterTest, UnpostedInvoicesPrintOnlyForAUserWhoMayPrintThem) {
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != 120; });
  auto all = kind_test::Select(kTransactionTable, "OurRef <> \"\"");
  const std::vector<std::string> pages = Spool(layout, all.get());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("Form INV1"), std::string::npos);
  EXPECT_NE(pages[1].find("Form QUO1"), std::string::npos);  // a quote is never posted
  EXPECT_EQ(Marks("INV2").first, 0);
  // Nothing posted: nothing prints and nothing is marked.
  auto unposted = kind_test::Select(kTransactionTable, "OurRef = \"INV2\"");
  EXPECT_TRUE(Spool(layout, unposted.get()).empty());
  EXPECT_EQ(Marks("INV2").first, 0);
}

// A transaction's form reads its name's fields as "Name.<field>", its mailing address
// composed from the name when it stores none of its own, and each detail line's tax split;
// with a contact mask the spool marks each form with the name's address and the output name,
// every form links to its transaction, and a job of one transaction is named after it.
TEST_F(InvoicePrinterTest, NameAddressTaxSplitAndMarkers) {
  kind_test::Write(kNameTable, {T(NameFields::Code, "ALP"), T(NameFields::Name, "Alpine Ltd"),
                                T(NameFields::Address1, "1 Peak Road"), T(NameFields::eMail, "ann@example.com")});
  const std::uint32_t sequence = kind_test::Write(
      kTransactionTable, {T(TransactionFields::OurRef, "INV9"), T(TransactionFields::Type, "DII"),
                          T(TransactionFields::Status, "P"), T(TransactionFields::NameCode, "ALP")});
  kind_test::Write(kDetailTable, {kind_test::L(DetailFields::ParentSeq, std::int32_t(sequence)),
                                  T(DetailFields::Description, "Widgets"), kind_test::M(DetailFields::Gross, 115),
                                  kind_test::M(DetailFields::Tax, 15)});
  FormLayout form = form_test::Layout("INVC");
  form.sections[0].push_back(form_test::Text("To <<Name.Name>> at <<MailingAddress>>", 10));
  form.sections[0].push_back(kind_test::List({"Detail.Description", "Detail.Tax1Amt", "Detail.Tax2Amt"}));
  auto one = kind_test::Select(kTransactionTable, "OurRef = \"INV9\"");
  const std::vector<std::string> pages =
      Spool(form, one.get(), [](CFormPrinter& printer) { printer.contactRoles = std::int32_t(kFirstContactMask); });
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(jobTitle, "Invoice INV9") << "a job of one is named after it";
  EXPECT_TRUE(InOrder(pages[0], {"mailto:ann@example.com", "job:Invoice INV9", "trnseq:" + std::to_string(sequence),
                                 "To Alpine Ltd at ", "1 Peak Road", "Widgets", ">15.00</text>", ">0.00</text>"}))
      << pages[0];
  // Without a mask the forms are not addressed; a stored address is the transaction's own.
  kind_test::Write(kTransactionTable, {T(TransactionFields::OurRef, "INV8"), T(TransactionFields::Type, "DII"),
                                       T(TransactionFields::Status, "P"), T(TransactionFields::NameCode, "ALP"),
                                       T(TransactionFields::MailingAddress, "PO Box 5")});
  auto own = kind_test::Select(kTransactionTable, "OurRef = \"INV8\"");
  const std::vector<std::string> plain = Spool(form, own.get());
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NE(plain[0].find("To Alpine Ltd at PO Box 5"), std::string::npos) << plain[0];
  EXPECT_EQ(plain[0].find("mailto:"), std::string::npos) << plain[0];
}

TEST(InvoiceTitles, ByTheTransactionsType) {
  struct Case {
    const char* type;
    const char* title;
  } cases[] = {{"DII", "Invoice 7"},           {"DIC", "Invoice 7"}, {"CRD", "Receipt 7"},
               {"CPC", "Remittance Advice 7"}, {"QU", "Quote 7"},    {"PO", "Purchase Order 7"},
               {"SO", "Sales Order 7"},        {"JN", "Journal 7"},  {"CII", ""},
               {"D", ""}};
  for (const Case& c : cases) EXPECT_EQ(CINVCFormPrinter::TitleForType(c.type, "7"), c.title) << c.type;
}

// The first tax of a line is rounded to cents with ties to even.
TEST(InvoiceTaxSplit, FirstTaxRoundsToEvenCents) {
  const std::pair<double, double> cases[] = {{10.005, 10.00}, {10.015, 10.02}, {-2.345, -2.34}, {7.3, 7.3}};
  for (const auto& [gst, cents] : cases) EXPECT_DOUBLE_EQ(CDetailField::FirstTaxCents(gst), cents) << gst;
}

}  // namespace

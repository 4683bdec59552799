// The payment under construction's field texts over invoices of the sample (joined references,
// zero entries, the 255-byte cut, the override, the payee's name) and the importer's line
// record with its two ways of reading an amount.
#include "books/payment_under_construction.h"

#include <gtest/gtest.h>

#include "dialogs/sample_books_test_util.h"
#include "storage/field_codec.h"

namespace {

using banking_test::SampleBooksTest;

// The payment holds sequence numbers and amounts, so the reference texts come from transactions
// stored in the sample books.
class PaymentUnderConstructionTest : public SampleBooksTest {
 protected:
  // Gives the invoice a TheirRef; its SequenceNumber.
  static std::uint32_t WithTheirRef(const char* ourRef, const std::string& theirRef) {
    OwnedRecord invoice = FindBySequence(kTransactionTable, TransactionByRef(ourRef));
    // The record is read under its lock before the change and unlocked after the write. The unlock
    // goes through the record's selection, so it comes while the record is still held.
    invoice->ReadWithLock();
    SetTextField(*invoice, TransactionFields::TheirRef, theirRef);
    invoice->Write();
    invoice->Selection()->UnlockCurrentRecord();
    return invoice->Selection()->CurrentSequenceNumber();
  }
};

TEST_F(PaymentUnderConstructionTest, FieldTextsJoinTheReferencesOfInvoicesWithAnAmount) {
  CTempChqInfo payment;
  payment.Init();
  EXPECT_EQ(payment.InvoiceCount(), 0);
  EXPECT_EQ(payment.FieldText(2), "");
  EXPECT_EQ(payment.methodItem, 1);
  EXPECT_EQ(payment.currency, "");
  payment.AddInvoice(WithTheirRef("KM012", "A1"), 10);
  // The zero entry has a TheirRef of its own, so a join that failed to skip it would show Z9. It
  // still counts as an entry: InvoiceCount gives 4 below while InvoiceCountText says 3.
  payment.AddInvoice(WithTheirRef("CP012", "Z9"), 0);
  payment.AddInvoice(WithTheirRef("INV1031", "B2"), 20);
  payment.AddInvoice(WithTheirRef("INV1032", "C3"), 30);
  EXPECT_EQ(payment.FieldText(2), "A1, B2, C3") << "the zero entry leaves no gap";
  EXPECT_EQ(payment.FieldText(-2), "KM012, INV1031, INV1032");
  EXPECT_EQ(payment.InvoiceCountText(), "<3 invoices>");
  payment.nameCode = "KIWIMET";
  payment.reference = "000123";
  payment.SetAmount(1234.5);
  payment.date = MakeDate(31, 1, 2025);
  EXPECT_EQ(payment.FieldText(0), "000123");
  EXPECT_EQ(payment.FieldText(1), "Kiwi Metalworks Ltd");
  EXPECT_EQ(payment.FieldText(4), "Kiwi Metalworks Ltd");
  EXPECT_EQ(payment.FieldText(3), "1,234.50");
  EXPECT_EQ(payment.FieldText(5), "KIWIMET");
  payment.nameCode = "NOBODY";
  EXPECT_EQ(payment.FieldText(1), "") << "no name has the code";
  const std::string override = "Deposit on order 55";
  // The payment keeps just the address, so the string has to outlive the reads of the field.
  payment.descriptionOverride = &override;
  EXPECT_EQ(payment.FieldText(2), override);
  EXPECT_EQ(payment.FieldText(-2), override);
  // A copy owns its own entries.
  Owned<CTempChqInfo> copy(static_cast<CTempChqInfo*>(payment.Clone()));
  copy->invoices.clear();
  EXPECT_EQ(payment.InvoiceCount(), 4);
}

TEST_F(PaymentUnderConstructionTest, JoinedReferencesAreCutTo255Bytes) {
  CTempChqInfo payment;
  payment.Init();
  // Nine references of 31 bytes each (the field's most) do not fit in 255.
  for (const char* ref : {"KM012", "CP012", "INV1031", "INV1032", "INV1033", "INV1034", "INV1035", "INV1036",
                          "IS2005"}) {
    payment.AddInvoice(WithTheirRef(ref, std::string(31, ref[0])), 1);
  }
  // Nine references of 31 bytes make 279, and a two-byte separator after each makes 297. The cut
  // leaves 255, and dropping the place of a last separator leaves 253, although here those two
  // bytes belong to the eighth reference.
  const std::string joined = payment.FieldText(2);
  EXPECT_EQ(joined.size(), 253u) << "cut at 255, then the final two characters dropped";
}

TEST(TempPayInfoTest, AmountsReadInTheLocaleOrInvariantly) {
  CTempPayInfo line;
  Str255 text = {0};
  StringToPStr("\"$1,234.50\"", text);
  line.Stash(1, text);
  EXPECT_EQ(MoneyToCents(line.amount), 123450);
  {
    // The guard's scope limits invariant reading to this one Stash. The calls before and after it
    // follow the locale's form, which is why the last check expects a thousands comma.
    StInvariantNumbers invariant;
    StringToPStr("1234.5", text);
    line.Stash(1, text);
  }
  EXPECT_EQ(MoneyToCents(line.amount), 123450);
  StringToPStr(std::string(40, 'r'), text);
  line.Stash(0, text);
  EXPECT_EQ(line.reference.size(), 31u);
  line.GetFieldText(1, text);
  EXPECT_EQ(PStrToString(text), "1,234.50");
}

}  // namespace

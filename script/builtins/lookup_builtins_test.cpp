// Find and Lookup on a real document: counting and listing the records a search finds,
// sorted and limited, and reading one field of a record by its code in the field's own
// type, with the errors for bad arguments.
#include "script/builtins/lookup_builtins.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "foundation/pstring.h"
#include "records/name.h"
#include "script/builtins/book_document_test_util.h"

namespace {

// Three names (ABC with every kind of field set, BCD, CDE) and ledger 1000.
class LookupBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    book_test::AddName("ABC", "Acme Ltd", 30, true, 12.5, MakeDate(3, 2, 2024));
    book_test::AddName("BCD", "Bolt & Co", 0, false, 0, 0);
    book_test::AddName("CDE", "Cable Works", 45, false, 0, 0);
    book_test::AddLedger("1000", "", "BA", {{202, 10}});
  }
};

TEST_F(LookupBuiltinsTest, FindCountsAndListsWhatTheSearchFinds) {
  ExpectCases({
      {"Find(\"Name\", \"1\")", "3"},  // the table's count, no search
      {"Find(\"name\", \"DebtorTerms > 10\")", "2"},
      {"Find(\"Name.Code\", \"1\")", "ABC"},  // the limit is 1 by default
      {"Find(\"Name.Code\", \"1\", 3)", "ABC, BCD, CDE"},
      {"Find(\"Name.Code\", \"1\", 2)", "ABC, BCD"},
      {"Find(\"Name.Code\", \"1\", 9, \"|\", \"Code-\")", "CDE|BCD|ABC"},
      {"Find(\"Name.Code\", \"1\", 9, \"|\", \"DebtorTerms\")", "BCD|ABC|CDE"},
      {"Find(\"Name.Code\", \"1\", 9, \"|\", \"NoSuchField\")", "ABC|BCD|CDE"},
      {"Find(\"Name.Code\", \"DebtorTerms > 10\", 5, \" / \")", "ABC / CDE"},
      {"Find(\"Name.Code + \\\":\\\" + DebtorTerms\", \"Hold\", 5)", "ABC:30"},  // an expression
      {"Find(\"Name.Code\", \"Code = \\\"ZZZ\\\"\", 5)", ""},
      {"Find(\"Name.Code\", \"1\", 0)", ""},
      // Empty values are skipped with their delimiters: BCD, sorted first, has no terms.
      {"Find(\"Name.If(DebtorTerms > 0, Code, \\\"\\\")\", \"1\", 9, \"|\", \"DebtorTerms\")", "ABC|CDE"},
  });
}

TEST_F(LookupBuiltinsTest, LookupGivesTheFieldInItsOwnType) {
  ExpectCases({
      {"Lookup(\"abc\", \"Name.Name\")", "Acme Ltd"},  // the code is upper-cased
      {"Lookup(\"ABC\", \"name.debtorterms\")", "30"},
      {"Lookup(\"ABC\", \"Name.Hold\")", "1"},
      {"Lookup(\"BCD\", \"Name.Hold\")", "0"},
      {"Lookup(\"ABC\", \"Name.Discount\")", "12.5"},
      {"Lookup(\"ABC\", \"Name.Comment\")", "Comment on ABC"},  // a long text field
      {"Lookup(\"1000\", \"Ledger.Type\")", "BA"},             // a two-character code
      {"Lookup(\"X\", \"\")", "X"},
      {"Lookup(\"NOBODY\", \"Name.Name\")", ""},  // no record: the empty value of the type
      {"Lookup(\"NOBODY\", \"Name.DebtorTerms\")", "0"},
      {"Lookup(\"NOBODY\", \"Name.Hold\")", "0"},
  });
  EXPECT_EQ(DateOf("Lookup(\"abc\", \"Name.DateOfLastSale\")"), MakeDate(3, 2, 2024));
  EXPECT_EQ(Number("Lookup(\"ABC\", \"Name.DebtorTerms\") + 1"), 31);  // a number, not a text
  EXPECT_EQ(DateOf("Lookup(\"NOBODY\", \"Name.DateOfLastSale\")"), 0u);
}

TEST_F(LookupBuiltinsTest, FieldLabelsFromTheDocument) {
  gGlobal->SetText("nameUser1Name", "Region");
  gGlobal->SetText("priceBName", "Trade");
  gGlobal->SetText("payMeth6Name", "Voucher");
  Str255 roles = {0};
  RolesToText(5, roles);
  ExpectCases({
      {"FieldLabel(\"Name.Custom1\")", "Region"},
      {"FieldLabel(\"name.custom1\")", "Region"},
      {"FieldLabel(\"Name.Custom2\")", "Custom2"},  // no label set: the field name
      {"FieldLabel(\"Product.SellPriceB\")", "Trade"},
      {"FieldLabel(\"Name.Code\")", "Code"},
      {"FieldLabel(\"Ledger.Slot\")", "Slot"},  // field 0 of a table without colours
      {"FieldLabel(\"Nothing.Thing\")", "Thing"},
      {"FieldLabel(\"Transaction.PaymentMethod\", 2)", "Cheque"},
      {"FieldLabel(\"Name.ReceiptMethod\", 4)", "Credit Card"},
      {"FieldLabel(\"Name.PaymentMethod\", 6)", "Voucher"},
      {"FieldLabel(\"Name.PaymentMethod\", 7)", "Method 7"},
      {"FieldLabel(\"Name.PaymentMethod\", 12)", "PaymentMethod"},
      {"FieldLabel(\"Name.Colour\", 1)", "Orange"},
      {"FieldLabel(\"Name.Colour\", 0)", "None"},
      {"FieldLabel(\"Contacts.Role\", 5)", PStrToString(roles).empty() ? "Role" : PStrToString(roles)},
  });
  EXPECT_EQ(Error("FieldLabel()"), 6);
}

TEST_F(LookupBuiltinsTest, BadArgumentsRaiseTheirErrors) {
  ExpectErrors({
      {"Find(\"Name\")", 6},
      {"Find(\"Nothing.Code\", \"1\")", 29},
      {"Find(\"Nothing\", \"1\")", 29},
      {"Find(\"Name.Code\", \"Code >\")", 21},
      {"Find(\"Name.Code +\", \"1\", 3)", 30},
      {"Lookup(\"X\")", 6},
      {"Lookup(\"X\", \"Nothing.Code\")", 29},
      {"Lookup(\"X\", \"Name.Nothing\")", 9},
      {"Lookup(\"X\", \"Name\")", 9},  // no field named
  });
}

// A name whose comment is a search that runs Find over the comments again: each record
// search nests one more, and the nesting ends at the limit Val shares (error 55) instead
// of overflowing the stack.
TEST_F(LookupBuiltinsTest, FindNestedThroughItsOwnSearchEndsAtTheNestingLimit) {
  OwnedRecord record = NewRecordOnSelection(kNameTable);
  record->Clear();
  book_test::SetText(*record, NameFields::Code, "REC");
  book_test::StashText(*record, NameFields::Comment, "Code = \"REC\" and Find(\"Name.Code\", Comment) <> \"\"");
  ASSERT_EQ(record->Write(), noErr);
  ExpectErrors({
      {"Find(\"Name.Code\", \"Code = \\\"REC\\\" and Find(\\\"Name.Code\\\", Comment) <> \\\"\\\"\")", 55},
  });
}

}  // namespace

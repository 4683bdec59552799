// The account type vocabulary and account-department codes: type codes of texts, names with
// the document's tax name, control types, code splitting, names of ledger codes and the
// heading-only flags, over a real document.
#include "accounting/account_types.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/ledger_posting_test_util.h"
#include "accounting/tax_table.h"

namespace {

using namespace record_test;

// Packs two letters the way the table's codes are packed; it reads two characters, so it is not
// for empty texts.
std::uint16_t Code(const char* text) { return TwoCharCode(text[0], text[1]); }

// Starts from "kept", because AccountTypeName leaves out alone for an unknown code and the test
// needs to see that.
std::string Name(const char* type) {
  Str255 out;
  CToPStr("kept", out);
  return PStrToString(AccountTypeName(Code(type), out));
}

// Runs without a document, so the first names show the tax name used when no settings are
// installed.
TEST(AccountTypesTest, CodesNamesAndControlTypes) {
  Str255 text;
  CToPStr("B", text);
  // 0x42 is "B" and 0x20 the blank that fills the second place.
  EXPECT_EQ(TypeCodeOfPStr(text), 0x4220);
  CToPStr("", text);
  EXPECT_EQ(TypeCodeOfPStr(text), 0);
  CToPStr("Bank", text);
  EXPECT_EQ(TypeCodeOfPStr(text), Code("Ba"));

  struct Case {
    const char* type;
    const char* name;
    const char* control;
  };
  // "ZZ" is in no table row, so its name stays "kept" and its control type is 0, the same answer
  // as for a type without one.
  const Case cases[] = {{"AP", "Accounts Payable", "CL"}, {"AR", "Accounts Receivable", "CA"}, {"BK", "Bank", "CA"},
                        {"GP", "GST Paid", "CA"},         {"GR", "GST Received", "CL"},       {"PL", "Profit & Loss", "SF"},
                        {"SF", "Shareholders' Funds", ""}, {"EX", "Expense", ""},            {"ZZ", "kept", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Name(c.type), c.name);
    EXPECT_EQ(ControlTypeForAccountType(Code(c.type)), c.control[0] ? Code(c.control) : 0);
  }
  // Overrides the tax name alone, enough to show that names are put together at each call.
  struct VatSettings : MTaxDocumentSettings {
    std::string TaxName() override { return "VAT"; }
  } vat;
  SetTaxDocumentSettings(&vat);
  EXPECT_EQ(Name("GR"), "VAT Received");
  // The settings object is local to this test, so the pointer to it has to be withdrawn before the
  // test ends.
  SetTaxDocumentSettings(nullptr);
  // Back on the default name, which shows the change left nothing behind in the type table.
  EXPECT_EQ(Name("GP"), "GST Paid");
}

TEST(AccountTypesTest, SplitsAccountDepartmentCodes) {
  // Covers a cut department ("SALES9" to "SALES"), a dash at the last permitted place, and a code
  // with no dash that is split by position.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"1000-", "1000", ""}, {"1000-SALES9", "1000", "SALES"}, {"1234567-@", "1234567", "@"},
      {"ABCDEFGHXYZ", "ABCDEFG", "XYZ"}, {"1000-~~", "1000", "~~"}};
  for (const auto& [code, account, department] : cases) {
    SCOPED_TRACE(code);
    const SAccountDeptParts parts = SplitAccountDeptCode(code);
    EXPECT_EQ(parts.account, account);
    EXPECT_EQ(parts.department, department);
  }
}

// Borrows the posting fixture for its document and its record helpers.
class AccountNamesTest : public posting_test::LedgerFixture {};

// Needs stored records, unlike the tests above, because names and flags are read from the account
// and department tables.
TEST_F(AccountNamesTest, NamesLedgerCodesAndReadsHeadingFlags) {
  Owned<CRecord> account = NewRecord(kAccountTable);
  SetText(*account, AccountFields::Code, "1000");
  SetText(*account, AccountFields::Description, "Cheque Account");
  // The bit goes on the account alone; the department keeps its flags unset and serves as the
  // counterexample.
  const std::uint16_t heading = 0x8000;
  account->SetField(AccountFields::Flags, &heading);
  ASSERT_EQ(account->Write(), noErr);
  Owned<CRecord> department = NewRecord(kDepartmentTable);
  SetText(*department, DepartmentFields::Code, "WGTN");
  SetText(*department, DepartmentFields::Description, "Wellington");
  ASSERT_EQ(department->Write(), noErr);

  // "1000-NONE" names a department that is not stored, so the account's name stands alone. "@1000"
  // and "" give an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"1000-", "Cheque Account"},          {"1000-@", "Cheque Account (all depts)"},
      {"1000-~~", "Cheque Account (currency delta)"}, {"1000-WGTN", "Cheque Account (Wellington)"},
      {"1000-NONE", "Cheque Account"},      {"@1000", ""}, {"", ""}};
  for (const auto& [code, name] : cases) {
    SCOPED_TRACE(code);
    Str255 text, out;
    CToPStr(code, text);
    // The cache is left out so that the names are sure to come from the records just written.
    EXPECT_EQ(PStrToString(LookupAccountDeptName(text, out, false)), name);
  }

  Str255 code;
  CToPStr("1000", code);
  EXPECT_TRUE(IsHeadingOnlyAccount(code));
  CToPStr("WGTN", code);
  EXPECT_FALSE(IsHeadingOnlyDepartment(code));
  CToPStr("9999", code);
  // An unknown code and an empty one both answer false, the first after a search and the second
  // without one.
  EXPECT_FALSE(IsHeadingOnlyAccount(code));
  CToPStr("", code);
  EXPECT_FALSE(IsHeadingOnlyAccount(code));
}

}  // namespace

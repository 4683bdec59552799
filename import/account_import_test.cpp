// The accounts importer on a new document: system types and their ordinary types, the P&L
// rule, repeated and existing accounts, a text with errors writing nothing, headings,
// directives, the ledger of each new account; and the built-in chart of each tax family.
#include "import/account_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accounting/tax_table.h"
#include "admin/code_change.h"
#include "documents/document_test_util.h"
#include "documents/periods_and_tax.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "import/transaction_fields.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_test_util.h"
#include "records/selection.h"
#include "script/parser_test_util.h"

namespace {

using record_test::FieldText;

std::vector<std::string> gErrors;

void CollectError(bool isError, const char* text) {
  if (isError) gErrors.emplace_back(text);
}

class AccountImportTest : public document_test::DocumentTest {
 protected:
  // The importers make the parser when there is none; it goes with the test.
  StTestParser parser;
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    gErrors.clear();
    saved = MessageCallback;
    MessageCallback = CollectError;
  }
  void TearDown() override {
    MessageCallback = saved;
    DocumentTest::TearDown();
  }

  // The checks of tax codes apply once the document has tax rates (a new one's have not
  // been made when its built-in chart is imported).
  bool Import(const std::string& text, bool headings = false, bool update = false) {
    if (gTaxTab->EntryCount() == 0) CreateStandardTaxRates(*gTaxTab);
    result = ImportResult();
    return ImportAccountsText(text, headings, update, result);
  }

  // "Type/System/PandL/Description" of the account, or "" when there is none.
  static std::string Account(const std::string& code) {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    Str255 key = {0};
    StringToPStr(code, key);
    if (account->Selection()->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(key)) != noErr ||
        account->Selection()->Count() != 1 || !account->LoadAt(0))
      return "";
    return FieldText(*account, AccountFields::Type) + "/" + FieldText(*account, AccountFields::System) + "/" +
           FieldText(*account, AccountFields::PandL) + "/" + FieldText(*account, AccountFields::Description);
  }
  // The System of the account's ledger.
  static std::string LedgerSystem(const std::string& code) {
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    Str255 key = {0};
    StringToPStr(code, key);
    ledger->Selection()->Search(kSearchNew, LedgerFields::AccountCode, kRelationEqual, std::intptr_t(key));
    return ledger->Selection()->Count() == 1 && ledger->LoadAt(0) ? FieldText(*ledger, LedgerFields::System) : "?";
  }
  static std::int32_t Count(std::int16_t table) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    return all->Count();
  }
  static std::uint16_t Flags(const std::string& code) {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    Str255 key = {0};
    StringToPStr(code, key);
    account->Selection()->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(key));
    return account->LoadAt(0) ? RawField16(*account, AccountFields::Flags) : 0;
  }

  ImportResult result;
  MessageCallbackProc saved = nullptr;
};

TEST_F(AccountImportTest, WritesAccountsWithTheirTypesAndLedgers) {
  const std::string chart =
      "/a comment\r#Heading\r"
      "3900\tProfit and Loss\tPL\t\t*\t\t\n"
      "1000\tMain Bank\tBK\t\t*\t\t\r\n"
      "1010\tVisa Card\tBK\t\t*\t\t\n"
      "1020\tCar Loan\tbk\t\t*\t\t\n"
      "1100\tDebtors\tAR\t\t*\t\t\n"
      "4000\tSales\tIN\t\tG\tSALES\t3900\n"
      "1500\tdesks\tFA\t\tG\t\t3900\t\t\t\t\t\t\t\t1\n"
      ">U\t1000\n";
  const std::int32_t generals = Count(kGeneralTable);
  ASSERT_TRUE(Import(chart)) << (gErrors.empty() ? "" : gErrors[0]);
  EXPECT_EQ(result.created, 7);
  EXPECT_EQ(Account("3900"), "SF/PL//Profit and Loss");
  EXPECT_EQ(Account("1000"), "CA/BK//Main Bank");
  EXPECT_EQ(Account("1010"), "CL/BK//Visa Card");
  EXPECT_EQ(Account("1020"), "TL/BK//Car Loan");
  EXPECT_EQ(Account("1100"), "CA/AR//Debtors");
  EXPECT_EQ(Account("4000"), "IN//3900/Sales");
  EXPECT_EQ(Account("1500"), "FA///desks") << "no P&L account for a balance-sheet type";
  EXPECT_EQ(Flags("1500"), 0x8000) << "heading only";
  EXPECT_EQ(Flags("1000"), 0x0003) << "the receipts-for-banking account";
  EXPECT_EQ(Count(kLedgerTable), 7) << "one ledger per account";
  // Postings find the control ledgers by the system type the ledger carries.
  for (const auto& [code, system] : {std::pair{"1000", "BK"}, std::pair{"1100", "AR"}, std::pair{"3900", "PL"},
                                     std::pair{"4000", ""}})
    EXPECT_EQ(LedgerSystem(code), system) << code;
  EXPECT_EQ(Count(kGeneralTable), generals + 1) << "the category SALES";
}

TEST_F(AccountImportTest, ATextWithAnErrorWritesNothing) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const std::string pandl = "3900\tProfit and Loss\tPL\t\t*\t\t\n";
  const Case cases[] = {
      {"repeated code", pandl + "4000\tSales\tIN\t\tG\t\t3900\n4000\tMore\tIN\t\tG\t\t3900\n",
       "Line 3: The account \xE2\x80\x9C" "4000\xE2\x80\x9D has already appeared in the import file."},
      // A stored code ends at a zero byte: codes that differ only after one are the same.
      {"codes equal up to a zero byte",
       pandl + std::string("40\0\0" "00\tSales\tIN\t\tG\t\t3900\n40\0" "61\tMore\tIN\t\tG\t\t3900\n", 48),
       "Line 3: The account \xE2\x80\x9C" "40\xE2\x80\x9D has already appeared in the import file."},
      {"P&L account that is not one", "3900\tCapital\tSF\t\t*\t\t\n4000\tSales\tIN\t\tG\t\t3900\n",
       "Line 2: \xE2\x80\x9C" "3900\xE2\x80\x9D is not a P&L account."},
      {"no P&L account", pandl + "4000\tSales\tEX\t\tG\t\t\n",
       "Line 2: Accounts of type IN and EX must have a P&L account specified."},
      {"type", pandl + "4000\tSales\tXX\t\tG\t\t\n", "Line 2: Invalid account type code."},
      {"tax code", pandl + "4000\tSales\tIN\t\tQQ\t\t3900\n", "Line 2: The Tax Code \xE2\x80\x9CQQ\xE2\x80\x9D does not exist."},
      {"no code", pandl + "\tNothing\tIN\t\tG\t\t3900\n", "Line 2: Account Code not specified."},
      {"short line", pandl + "4000\tSales\tIN\n", "Line 2: Not enough fields."},
      {"currency delta department", pandl + "4000-~~N\tSales\tIN\tREGION\tG\t\t3900\n",
       "Line 2: Department \xE2\x80\x9C~~N\xE2\x80\x9D does not exist."},
      {"new group without a department", pandl + "4000\tSales\tIN\tREGION\tG\t\t3900\n",
       "Line 2: No department specified."},
      {"system account in a group", pandl + "1100-N\tDebtors\tAR\tREGION\t*\t\t\n",
       "Line 2: Cannot departmentalise system account."},
      {"department without group", pandl + "4000-N\tSales\tIN\t\tG\t\t3900\n",
       "Line 2: Account has department but no department group is specified."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gErrors.clear();
    EXPECT_FALSE(Import(c.text));
    ASSERT_FALSE(gErrors.empty());
    EXPECT_EQ(gErrors[0], c.error);
    EXPECT_EQ(Count(kAccountTable), 0);
    EXPECT_EQ(Count(kLedgerTable), 0);
    EXPECT_EQ(Count(kDepartmentTable), 0);
    EXPECT_EQ(Count(kLinkTable), 0);
  }
}

// Codes with a department part make the departments, their group and its memberships, and
// each account of the group keeps one ledger per department; a department added later
// gives every account of the group its ledger.
TEST_F(AccountImportTest, DepartmentsOfAGroupGiveEachAccountTheirLedgers) {
  InstallCodeChange();
  const std::string chart =
      "3900\tProfit and Loss\tPL\t\t*\t\t\n"
      "4000-WHOL\tSales, Wholesale trade\tIN\tSALES\tG\t\t3900\n"
      "4000-RETL\tSales,Retail\tIN\tSALES\tG\t\t3900\n"
      "4100\tFreight\tIN\tSALES\tG\t\t3900\n"
      "6000\tRent\tEX\t\tG\t\t3900\n";
  ASSERT_TRUE(Import(chart)) << (gErrors.empty() ? "" : gErrors[0]);
  EXPECT_EQ(Account("4000"), "IN//3900/Sales");
  const auto ledgers = [] {
    std::vector<std::string> codes;
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    CSelection* all = ledger->Selection();
    all->SelectAll();
    for (all->GoToFirst(); !all->EndSelection(); all->NextRecord())
      if (ledger->ReadCurrent() == noErr) codes.push_back(FieldText(*ledger, LedgerFields::Concat));
    std::sort(codes.begin(), codes.end());
    return codes;
  };
  EXPECT_EQ(ledgers(), (std::vector<std::string>{"3900-", "4000-RETL", "4000-WHOL", "4100-RETL", "4100-WHOL",
                                                 "6000-"}));
  const auto department = [](const std::string& code) {
    Owned<CRecord> found = FindOneByCode(kDepartmentTable, DepartmentFields::Code, code);
    return found ? FieldText(*found, DepartmentFields::Description) : std::string("?");
  };
  EXPECT_EQ(department("WHOL"), "Wholesale trade");
  EXPECT_EQ(department("RETL"), "Retail");
  EXPECT_EQ(Count(kLinkTable), 2);

  // A third department joins the group through an account already there.
  ASSERT_TRUE(Import("4000-SHOP\tSales, Shop\tIN\tSALES\tG\t\t3900\n")) << (gErrors.empty() ? "" : gErrors[0]);
  EXPECT_EQ(ledgers().size(), 8u);
  EXPECT_EQ(Count(kLinkTable), 3);
  // An existing account of a group with departments must name one; another group is refused.
  EXPECT_FALSE(Import("4100\tFreight\tIN\tSALES\tG\t\t3900\n"));
  EXPECT_FALSE(Import("6000-WHOL\tRent\tEX\tSALES\tG\t\t3900\n"));
  EXPECT_EQ(gErrors.back(), "Line 1: Attempt to change department group for an existing account.");
  EXPECT_EQ(ledgers().size(), 8u);
}

TEST_F(AccountImportTest, HeadingsAndExistingAccounts) {
  const std::string headed = "Code\tDescription\tType\tGroup\tTax\tCategory\tP&L\n3900\tProfit and Loss\tPL\t\t*\t\t\n";
  EXPECT_FALSE(Import(headed)) << "headings read as an account";
  EXPECT_TRUE(Import(headed, true));
  EXPECT_EQ(result.created, 1);
  // The headings line is not counted: line 1 is the first data line, as in the other
  // importers.
  gErrors.clear();
  EXPECT_FALSE(Import("Code\tDescription\tType\tGroup\tTax\tCategory\tP&L\n4000\tSales\tXX\t\tG\t\t\n", true));
  ASSERT_FALSE(gErrors.empty());
  EXPECT_EQ(gErrors[0], "Line 1: Invalid account type code.");

  // An account already there is passed over, or updated when asked (its type kept).
  EXPECT_TRUE(Import("3900\tRetained\tPL\t\t*\t\t\n"));
  EXPECT_EQ(result.created + result.updated, 0);
  EXPECT_EQ(Account("3900"), "SF/PL//Profit and Loss");
  EXPECT_TRUE(Import("3900\tRetained\tPL\t\t*\t\t\n", false, true));
  EXPECT_EQ(result.updated, 1);
  EXPECT_EQ(Account("3900"), "SF/PL//Retained");
  EXPECT_FALSE(Import("3900\tRetained\tCA\t\t*\t\t\n", false, true)) << "a system account made ordinary";
  EXPECT_EQ(Count(kLedgerTable), 1);
}

TEST_F(AccountImportTest, TheBuiltInChartFollowsTheCountrysTaxFamily) {
  struct Case {
    char country;
    std::vector<std::string> taxAccounts;
    std::string setupTaxCode;
  };
  const Case cases[] = {
      {'N', {"GSTPAID", "GSTREC", "GSTHOLD"}, "G"},
      {'G', {"VATPAID", "VATREC", "VATHOLD"}, "V"},
      {'U', {"TAXPAID", "TAXREC", "TAXHOLD"}, "*"},
      {'C', {"TAXPAID", "TAXREC", "GSTHOLD", "PSTREC"}, "*"},
      {'S', {"GSTPAID", "GSTREC", "GSTHOLD"}, "G"},  // no chart of its own: chart 128
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.country));
    gGlobal->SetChar(kCharCountryLetter, std::uint8_t(c.country));
    ImportBuiltinChartOfAccounts();
    EXPECT_TRUE(gErrors.empty()) << gErrors[0];
    for (const char* code : {"PL", "ACCPAY", "ACCREC", "BANK1", "BANK2", "BANK3", "UNBANK", "SETUP"})
      EXPECT_NE(Account(code), "") << code;
    for (const std::string& code : c.taxAccounts) EXPECT_NE(Account(code), "") << code;
    EXPECT_EQ(Count(kAccountTable), std::int32_t(8 + c.taxAccounts.size())) << "the chart replaces the last";
    EXPECT_EQ(Count(kLedgerTable), Count(kAccountTable));
    EXPECT_EQ(Account("ACCREC"), "CA/AR//Accounts Receivable");
    EXPECT_EQ(Flags("UNBANK"), 0x0003);
  }
}

}  // namespace

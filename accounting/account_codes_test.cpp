// Account codes over a real chart: display names of account-department codes in each mode,
// the next code of a system type, and new system accounts.
#include "accounting/account_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// Kept at namespace scope because the hook is a plain function pointer and can not carry a fixture
// object with it.
std::vector<std::string> gCodeChanges;
// Flattens a call into one string, so a new account 2150 is noted as "0:>2150", with nothing
// between the colon and the arrow for the empty old code.
void NoteCodeChange(std::int16_t selector, const std::string& oldCode, const std::string& newCode) {
  gCodeChanges.push_back(std::to_string(selector) + ":" + oldCode + ">" + newCode);
}

// Gives the tests a record database on the current schema and listens to code changes for the
// length of one test.
class AccountCodesTest : public RecordDatabaseTest {
 protected:
  AccountCodesTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // The list outlives a single test, so it is emptied before the recorder is installed.
    gCodeChanges.clear();
    SetCodeChangeHook(NoteCodeChange);
  }
  void TearDown() override {
    // Null brings back the default hook, so the recorder does not stay installed after the test.
    SetCodeChangeHook(nullptr);
    RecordDatabaseTest::TearDown();
  }
  Owned<CRecord> NewRecord(std::int16_t table) { return Attached(NewRecordForTable, table); }
  // An empty system leaves the System field unset, which makes an ordinary account that a search
  // by system type does not find.
  void StoreAccount(const std::string& code, const char system[3], const std::string& description = "") {
    Owned<CRecord> account = NewRecord(kAccountTable);
    SetText(*account, AccountFields::Code, code);
    if (system[0]) SetCode(*account, AccountFields::System, system);
    SetText(*account, AccountFields::Description, description);
    ASSERT_EQ(account->Write(), noErr);
  }
  // The default of -1 means the table's description is not set, as for the ledgers stored below.
  void StoreCoded(std::int16_t table, std::int16_t codeField, const std::string& code,
                  std::int16_t descriptionField = -1, const std::string& description = "") {
    Owned<CRecord> record = NewRecord(table);
    SetText(*record, codeField, code);
    if (descriptionField >= 0) SetText(*record, descriptionField, description);
    ASSERT_EQ(record->Write(), noErr);
  }
  // The stored account's Code, System, Type, TaxCode, Currency and Description.
  std::string Account(const std::string& code) {
    Owned<CRecord> account = NewRecord(kAccountTable);
    Str255 key;
    CToPStr(code.c_str(), key);
    // Answers "missing" for two accounts with the same code as well as for none, so an accidental
    // duplicate fails the comparison.
    if (account->Selection()->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(key)) != noErr ||
        account->Selection()->Count() != 1) {
      return "missing";
    }
    account->Selection()->GoToFirst();
    EXPECT_EQ(account->ReadCurrent(), noErr);
    std::string out;
    for (std::int16_t field : {AccountFields::Code, AccountFields::System, AccountFields::Type, AccountFields::TaxCode,
                               AccountFields::Currency, AccountFields::Description}) {
      Str255 text;
      account->GetFieldText(field, text);
      // The bar is left out while out is empty, which relies on Code coming first and not being
      // blank. An account made without a currency would show two bars in a row there.
      out += (out.empty() ? "" : "|") + PStrToString(text);
    }
    return out;
  }
};

// Runs one small chart through the modes, with both the answer and the text checked, since a false
// answer may still come with a name.
TEST_F(AccountCodesTest, DisplayNamesOfAccountDepartmentCodes) {
  StoreAccount("1000", "BK", "Bank");
  StoreAccount("4000", "", "Sales");
  StoreCoded(kDepartmentTable, DepartmentFields::Code, "NTH", DepartmentFields::Description, "North");
  // The account's own ledger is what lets "1000" pass in mode 1; account 4000 has no ledger at all
  // and so gives "unknown".
  StoreCoded(kLedgerTable, LedgerFields::Concat, "1000-");
  StoreCoded(kLedgerTable, LedgerFields::Concat, "1000-NTH");
  struct {
    const char* code;
    std::int16_t mode;
    bool answer;
    const char* text;
  } cases[] = {
      {"1000-", 0, false, "kept"},
      {"", 0, false, ""},
      {"@ALL", 0, false, "unknown a/c"},
      {"1000", 0, true, "Bank"},
      {"1000-NTH", 0, true, "Bank (North)"},
      {"1000-@ALL", 0, true, "Bank (all depts)"},
      {"1000-~~DEL", 0, true, "Bank (currency delta)"},
      {"1000-XX", 0, false, "Bank (unknown dept)"},
      {"9999-NTH", 0, false, "unknown a/c"},
      {"1000-NTH", 1, true, "Bank (North)"},
      {"1000", 1, true, "Bank"},
      {"4000-NTH", 1, false, "unknown"},
      {"1000-NTH", 2, false, ""},
      {"4000", 2, true, "Sales"},
      {"1000", 3, false, "kept"},
  };
  for (const auto& c : cases) {
    Str255 code, out;
    CToPStr(c.code, code);
    // The filler text tells an untouched out from one that was deliberately emptied.
    CToPStr("kept", out);
    EXPECT_EQ(AccountDeptDisplayName(code, c.mode, out), c.answer) << c.code << " mode " << c.mode;
    EXPECT_EQ(PStrToString(out), c.text) << c.code << " mode " << c.mode;
  }
}

// The steps build on one another: accounts stored earlier stay in the chart and shape the later
// answers.
TEST_F(AccountCodesTest, NextCodeOfASystemType) {
  StoreAccount("1000", "BK");
  StoreAccount("1099", "BK");
  StoreAccount("~999", "BK");  // left out
  EXPECT_EQ(NextAccountCodeOfSystemType("BK"), "1100");
  // These have no system type, so they do not count as the highest bank code, yet they block the
  // candidates 1100 and 1101.
  StoreAccount("1100", "");  // taken by an ordinary account: skipped
  StoreAccount("1101", "");
  EXPECT_EQ(NextAccountCodeOfSystemType("BK"), "1102");

  EXPECT_EQ(NextAccountCodeOfSystemType("AR"), "");  // none of the type
  StoreAccount("B1", "AP");
  EXPECT_EQ(NextAccountCodeOfSystemType("AP"), "B1");  // too short to number
  // Seven nines can not be incremented within seven characters, so the length limit turns the
  // result into "".
  StoreAccount("9999999", "AR");
  EXPECT_EQ(NextAccountCodeOfSystemType("AR"), "");  // the next would not fit in 7
  StoreAccount("2000", "PL");
  // Stores eleven codes, 2001 to 2011, which is exactly the number of candidates the search looks
  // up before giving up.
  for (int n = 2001; n <= 2011; ++n) StoreAccount(std::to_string(n), "");
  EXPECT_EQ(NextAccountCodeOfSystemType("PL"), "");  // ten further tries all taken
}

// Compares stored fields instead of trusting the return value, and checks that the session's
// transaction depth is back at zero after success, refusal and failure.
TEST_F(AccountCodesTest, MakesNewSystemAccounts) {
  EXPECT_TRUE(MakeNewAccount("AP", "2150", "Trade creditors (USD)", "USD"));
  // Both limits are exceeded on purpose: 70 letters are cut to 63 and "EURO" to "EUR".
  EXPECT_TRUE(MakeNewAccount("BK", "1010", std::string(70, 'd'), "EURO"));
  EXPECT_EQ(Account("2150"), "2150|AP|CL|*|USD|Trade creditors (USD)");
  EXPECT_EQ(Account("1010"), "1010|BK|CA|*|EUR|" + std::string(63, 'd'));
  EXPECT_FALSE(MakeNewAccount("AR", "2150", "again", ""));
  EXPECT_EQ(Account("2150"), "2150|AP|CL|*|USD|Trade creditors (USD)");
  // The refused third call must leave no entry, so just the two accounts made are announced.
  EXPECT_EQ(gCodeChanges, (std::vector<std::string>{"0:>2150", "0:>1010"}));
  EXPECT_EQ(session->depth, 0);

  EXPECT_THROW(MakeNewAccount("EX", "6000", "Expense", ""), FatalExit);
  EXPECT_EQ(Account("6000"), "missing");
  EXPECT_EQ(session->depth, 0);
}

}  // namespace

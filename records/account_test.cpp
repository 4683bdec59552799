/*
 * Runs account records against a test database: what a write keeps or refuses, the defaults of a
 * new account, search-and-replace, deletion, and the splitting of combined codes. The fixture
 * installs its own services object before a test body runs and takes it out afterwards, so a test
 * changes the document's settings by assigning to members of services. NewAccount hands back a
 * record that is filled but not stored; the Add helpers also write theirs and assert that the
 * write succeeded.
 */
#include "records/account.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// The document, tax table and user as a test sets them.
class FakeAccountServices : public MAccountServices {
 public:
  bool NoAccountTaxCodes() override { return noTaxCodes; }
  std::string DefaultWIPAccount() override { return wip; }
  bool MayDeleteAccounts() override { return mayDelete; }
  // Only these three types count as controlled, so an account with system type GP passes the
  // last-of-its-type check and reaches the later ones.
  bool IsControlledSystemType(std::uint16_t type) override {
    return type == TwoCharCode('A', 'P') || type == TwoCharCode('A', 'R') || type == TwoCharCode('B', 'K');
  }
  // While taxAccount is empty this matches no account that has a code, so the tax check passes
  // until a test names one.
  bool TaxRateUsesAccount(ConstStr255Param code) override { return PStrToString(code) == taxAccount; }

  bool noTaxCodes = false, mayDelete = true;
  // The default differs from 1000, the code the deletion cases try to delete, so the
  // work-in-progress check refuses only when a case sets wip to 1000.
  std::string wip = "1500", taxAccount;
};

class AccountTest : public RecordDatabaseTest {
 protected:
  AccountTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetAccountServices(&services);
  }
  // The installed services are not owned and point at a member of this fixture. They must be
  // uninstalled before the fixture dies, or later callers would reach a destroyed object.
  void TearDown() override {
    SetAccountServices(nullptr);
    RecordDatabaseTest::TearDown();
  }

  // Makes an account with a selection of its own and leaves the write to the caller, so a test can
  // still change fields or expect the write to fail.
  Owned<CAccount> NewAccount(const std::string& code, const std::string& type = "EX",
                             const std::string& system = "", const std::string& currency = "") {
    Owned<CAccount> account(static_cast<CAccount*>(NewRecordForTable(kAccountTable)));
    account->AttachSelection(NewSelection(kAccountTable));
    account->ownsSelection = 1;
    // Clear sets the new-account defaults, Type among them, so it has to run before the fields are
    // stashed or it would undo them.
    account->Clear();
    StashText(*account, AccountFields::Code, code);
    StashText(*account, AccountFields::Type, type);
    // Without a system type the field keeps the blanks that Clear put there.
    if (!system.empty()) StashText(*account, AccountFields::System, system);
    StashText(*account, AccountFields::Currency, currency);
    return account;
  }
  // The write empties pandl unless type is a profit-and-loss one, so a caller who needs it stored
  // passes a type such as IN. A failed assertion here ends only this helper; the calling test runs
  // on.
  void AddAccount(const std::string& code, const std::string& type = "EX", const std::string& system = "",
                  const std::string& currency = "", const std::string& pandl = "") {
    Owned<CAccount> account = NewAccount(code, type, system, currency);
    StashText(*account, AccountFields::PandL, pandl);
    ASSERT_EQ(account->Write(), noErr);
  }
  // A record of the table with text fields set.
  void AddRecord(std::int16_t table, const std::vector<std::pair<std::int16_t, std::string>>& texts) {
    Owned<CRecord> record = Attached(NewRecordForTable, table);
    for (const auto& [field, text] : texts) SetText(*record, field, text);
    ASSERT_EQ(record->Write(), noErr);
  }
  // Stores a ledger under a combined code such as "1000-WEST", with the balance converted to
  // Money48 and put in at index 0.
  void AddLedger(const std::string& concat, double balance) {
    Owned<CLedger> ledger(static_cast<CLedger*>(NewRecordForTable(kLedgerTable)));
    ledger->AttachSelection(NewSelection(kLedgerTable));
    ledger->ownsSelection = 1;
    SetText(*ledger, LedgerFields::Concat, concat);
    Money48 money{};
    ASSERT_TRUE(DoubleToMoney(balance, money));
    ledger->SetStoredBalance(0, money);
    ASSERT_EQ(ledger->Write(), noErr);
  }

  FakeAccountServices services;
};

// The codes become 1CA, 1IN and 1CS, so the three accounts never clash. The field is read back
// from the record that was written, which shows that Write empties it in the object too.
TEST_F(AccountTest, WriteKeepsAProfitAndLossAccountOnlyForProfitAndLossTypes) {
  for (const auto& [type, kept] : std::vector<std::pair<std::string, bool>>{{"CA", false}, {"IN", true}, {"CS", true}}) {
    Owned<CAccount> account = NewAccount("1" + type, type);
    StashText(*account, AccountFields::PandL, "3000");
    ASSERT_EQ(account->Write(), noErr);
    EXPECT_EQ(FieldText(*account, AccountFields::PandL), kept ? "3000" : "") << type;
  }
}

// The blank code surfaces as a FatalExit and not as an error code, and the record count shows that
// nothing had been stored by then.
TEST_F(AccountTest, ABlankCodeIsNeverWritten) {
  Owned<CAccount> account = NewAccount("");
  EXPECT_THROW(account->Write(), FatalExit);
  EXPECT_EQ(account->Selection()->TableRecordCount(), 0);
}

TEST_F(AccountTest, ANewAccountIsAnExpenseAccountWithTaxCodeGCreatedNow) {
  Owned<CAccount> account = NewAccount("6000");
  // NewAccount has already stashed a type of its own. Clearing once more makes sure that the EX
  // checked below comes from Clear.
  account->Clear();
  EXPECT_EQ(FieldText(*account, AccountFields::Type), "EX");
  EXPECT_EQ(FieldText(*account, AccountFields::TaxCode), "G");
  // The raw bytes are compared because a blank System is two space characters, not zeros.
  unsigned char bytes[256] = {0};
  account->GetRawField(AccountFields::System, bytes);
  EXPECT_EQ(ReadLittle16(bytes), TwoCharCode(' ', ' '));
  account->GetRawField(AccountFields::Created, bytes);
  // The tolerance of 2 lets the clock move on between Clear and this check.
  EXPECT_NEAR(double(ReadLittle32(bytes)), double(DateTimeNow()), 2);
  // Nothing is written or cleared between the two reads, so the "*" is made when the field is
  // read.
  services.noTaxCodes = true;
  EXPECT_EQ(FieldText(*account, AccountFields::TaxCode), "*");
}

// The text is checked after each call as well, because acceptance may rewrite it: "g" comes back
// as "G", while refused texts such as "DT" and "8" come back unchanged.
TEST_F(AccountTest, SearchAndReplaceAcceptsOnlyValidTaxCodesColoursAndEbitdaKinds) {
  Owned<CAccount> account = NewAccount("6000");
  struct Case {
    std::int16_t field;
    const char* text;
    bool accepted;
    const char* after;
  };
  for (const Case& c : std::vector<Case>{{AccountFields::TaxCode, "g", true, "G"},
                                         {AccountFields::EBITDA, "T", true, "T"},
                                         {AccountFields::EBITDA, "", true, ""},
                                         {AccountFields::EBITDA, "DT", false, "DT"},
                                         {AccountFields::EBITDA, "X", false, "X"},
                                         {AccountFields::Colour, "3", true, "3"},
                                         {AccountFields::Colour, "8", false, "8"},
                                         {AccountFields::Description, "Rent", false, "Rent"}}) {
    Str255 text = {0};
    CToPStr(c.text, text);
    EXPECT_EQ(account->AcceptsFieldText(c.field, text), c.accepted) << c.field << " " << c.text;
    EXPECT_EQ(PStrToString(text), c.after);
  }
  // The same field took a "g" above; with a system type set, the account refuses even the valid
  // code G.
  StashText(*account, AccountFields::System, "BK");
  Str255 code = {0};
  CToPStr("G", code);
  EXPECT_FALSE(account->AcceptsFieldText(AccountFields::TaxCode, code));
}

// One case per check of the deletion rule, in the order the checks run.
TEST_F(AccountTest, DeletionIsRefusedByEachCheckInTurn) {
  // arrange runs once account 1000 is stored and adds the one thing that should decide the
  // outcome; system and currency belong to account 1000 itself.
  struct Case {
    const char* what;
    std::string system, currency;
    std::function<void()> arrange;
    bool deletable;
  };
  // A ledger record alone does not block deletion: "1000-WEST" with 12.5 refuses, "1000-" with 0
  // does not.
  const std::vector<Case> cases = {
      {"nothing uses it", "", "", [] {}, true},
      {"privilege", "", "", [this] { services.mayDelete = false; }, false},
      {"work in progress account", "", "", [this] { services.wip = "1000"; }, false},
      {"detail line of a department", "", "",
       [this] { AddRecord(kDetailTable, {{DetailFields::Account, "1000-SALES"}}); }, false},
      {"closes another account", "", "", [this] { AddAccount("4000", "IN", "", "", "1000"); }, false},
      {"last payables account", "AP", "", [] {}, false},
      {"ledger not empty", "", "", [this] { AddLedger("1000-WEST", 12.5); }, false},
      {"ledger empty", "", "", [this] { AddLedger("1000-", 0); }, true},
      {"tax rate account", "GP", "", [this] { services.taxAccount = "1000"; }, false},
      {"payables of a name", "AP", "",
       [this] {
         // The second payables account keeps 1000 from being the last of its type; without it the
         // earlier check would refuse and the name check would go untested.
         AddAccount("2001", "CL", "AP");
         AddRecord(kNameTable, {{NameFields::Code, "N1"}, {NameFields::PayAccount, "1000"}});
       },
       false},
      {"last local bank account", "BK", "", [] {}, false},
      {"one of two local bank accounts", "BK", "", [this] { AddAccount("1010", "CA", "BK"); }, true},
      {"foreign bank account used by an item", "BK", "USD",
       [this] {
         // A second bank account gets 1000 past the last-of-its-type check.
         AddAccount("1010", "CA", "BK");
         AddRecord(kProductTable, {{ProductFields::Code, "W"}, {ProductFields::SalesAcct, "1000"}});
       },
       true},
      {"currency off-ledger", "", "",
       [this] {
         AddRecord(kOffLedgerTable, {{OffLedgerFields::Kind, "CUR"}, {OffLedgerFields::LinkedAccountR, "1000"}});
       },
       false},
      {"item account", "", "",
       [this] { AddRecord(kProductTable, {{ProductFields::Code, "W"}, {ProductFields::StockAcct, "1000"}}); }, false},
      {"job work in progress", "", "", [this] { AddRecord(kJobTable, {{JobFields::Code, "J"}, {JobFields::WIPAccount, "1000"}}); },
       false},
  };
  for (const Case& c : cases) {
    // The framework has already run SetUp, so each case first tears that down, then resets the
    // settings and sets up again. The account is local to the loop body and therefore gone before
    // the next teardown.
    TearDown();
    services = FakeAccountServices();
    SetUp();
    Owned<CAccount> account = NewAccount("1000", "CA", c.system, c.currency);
    ASSERT_EQ(account->Write(), noErr);
    c.arrange();
    EXPECT_EQ(account->CanDelete(), c.deletable) << c.what;
  }
}

// The last two codes have no "-" among their first seven characters. The eighth character is then
// skipped as the separator whatever it is, so "12345678ABC" gives ABC and not 8ABC, and "ABCDEFG"
// is cut to five characters.
TEST_F(AccountTest, CombinedCodesSplitIntoAccountAndDepartment) {
  struct Case {
    const char* code;
    const char* account;
    const char* department;
  };
  for (const Case& c : std::vector<Case>{{"1000-SALES", "1000", "SALES"},
                                         {"1000", "1000", ""},
                                         {"1000-", "1000", ""},
                                         {"1234567-ABCDEFG", "1234567", "ABCDE"},
                                         {"12345678ABC", "1234567", "ABC"}}) {
    Str255 code = {0}, out = {0};
    CToPStr(c.code, code);
    EXPECT_EQ(PStrToString(CopyAccountCodePart(code, out)), c.account) << c.code;
    EXPECT_EQ(PStrToString(GetDeptCodePart(code, out)), c.department) << c.code;
  }
}

TEST_F(AccountTest, TheDefaultTaxCodeComesFromTheAccountOfTheCode) {
  Owned<CAccount> account = NewAccount("4000", "SA");
  StashText(*account, AccountFields::TaxCode, "Z");
  // The lookup by code finds stored accounts, so the record must be written first;
  // GetDefaultTaxCode reads the object it is given.
  ASSERT_EQ(account->Write(), noErr);
  Str255 code = {0}, out = {0};
  CToPStr("4000-NORTH", code);
  EXPECT_EQ(PStrToString(DefaultTaxCodeForAccount(code, out)), "Z");
  EXPECT_EQ(PStrToString(GetDefaultTaxCode(*account, out)), "Z");
  CToPStr("9999", code);
  EXPECT_EQ(PStrToString(DefaultTaxCodeForAccount(code, out)), "");
  // The code is still 9999, which no account has: the setting wins over the empty answer for an
  // unknown code.
  services.noTaxCodes = true;
  EXPECT_EQ(PStrToString(DefaultTaxCodeForAccount(code, out)), "*");
}

}  // namespace

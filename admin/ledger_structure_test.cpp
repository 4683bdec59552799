// The ledger structure of accounts on settled books with departments SALES and SHOP: each
// operation builds the ledgers the account's group asks for, moves balances, detail lines,
// items' and jobs' accounts with them, keeps every period's trial balance (the ledger
// check stays "Ledgers OK"), and a refusal or a record another user holds changes nothing.
#include "admin/ledger_structure.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/record_rewrite.h"
#include "accounting/settlement_test_util.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"
#include "admin/record_walk.h"
#include "foundation/exceptions.h"
#include "storage/file_test_util.h"
#include "storage/shared_lock_file.h"

namespace {

using settlement_test::SettlementTest;

class LedgerStructureTest : public SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    documentPath = MakeScratchFolder() + "/Books.brantovale";
    ASSERT_EQ(ownLocks.Open(documentPath), noErr);
    SetDocumentLockFile(&ownLocks);
    Department("SALES", "RET");
    Department("SHOP", "WEB");
    Link("SALES", "BOTH");
    Link("SHOP", "BOTH");
    Invoice("DI", "INV1", 100);
    Invoice("DI", "INV2", 40, true, 2502);
    Write(kProductTable, {{ProductFields::Code, "W1"}, {ProductFields::SalesAcct, "4000"}, {ProductFields::COGAcct, "5000"}});
    OwnedRecord item = FindText(kProductTable, ProductFields::Code, "W1");
    item->ReadLocked();
    SetField32(*item, ProductFields::Flags, 0x60);
    item->WriteUnlockAndEnd();
    Write(kJobTable, {{JobFields::Code, "J1"}, {JobFields::WIPAccount, "4000"}});
  }
  void TearDown() override {
    SetDocumentLockFile(nullptr);
    SettlementTest::TearDown();
  }

  static void Write(std::int16_t table, std::initializer_list<std::pair<std::int16_t, const char*>> fields) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Clear();
    for (const auto& [field, text] : fields) SetTextField(*record, field, text);
    ASSERT_EQ(record->Write(), noErr);
  }
  static void Department(const char* code, const char* classification) {
    Write(kDepartmentTable, {{DepartmentFields::Code, code}, {DepartmentFields::Classification, classification}});
  }
  static void Link(const char* department, const char* group) {
    Write(kLinkTable, {{LinkFields::Dept, department}, {LinkFields::Group, group}});
  }
  static void Unlink(const char* department) {
    OwnedRecord link = FindText(kLinkTable, LinkFields::Dept, department);
    ASSERT_EQ(link->Selection()->DeleteSelection(), noErr);
  }
  // The record whose text field equals text (the selection holds every match).
  static OwnedRecord FindText(std::int16_t table, std::int16_t field, const std::string& text) {
    OwnedRecord record = NewRecordOnSelection(table);
    SearchText(*record->Selection(), kSearchNew, field, text);
    record->LoadAt(0);
    return record;
  }
  static std::string TextOf(std::int16_t table, std::int16_t keyField, const std::string& key, std::int16_t field) {
    OwnedRecord record = FindText(table, keyField, key);
    return posting_records::ShortText(*record, field);
  }
  static void SetGroup(const std::string& account, const std::string& group) {
    OwnedRecord record = FindText(kAccountTable, AccountFields::Code, account);
    record->ReadWithLock();
    SetTextField(*record, AccountFields::Group, group);
    ASSERT_EQ(record->Write(), noErr);
  }
  // A new account of the chart without ledgers (its group and currency as given).
  static void NewAccount(const std::string& code, const std::string& group, const std::string& currency = "") {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetTextField(*account, AccountFields::Code, code);
    SetField16(*account, AccountFields::Type, TwoCharCode('I', 'N'));
    SetTextField(*account, AccountFields::PandL, "3900");
    SetTextField(*account, AccountFields::Group, group);
    SetTextField(*account, AccountFields::Currency, currency);
    ASSERT_EQ(account->Write(), noErr);
  }

  // The account's ledgers: Concat -> balance at the end of the current period.
  static std::map<std::string, double> Ledgers(const std::string& account) {
    std::map<std::string, double> ledgers;
    ForEachRecord(kLedgerTable, [&](CRecord& r) {
      const std::string concat = posting_records::ShortText(r, LedgerFields::Concat);
      if (concat.rfind(account + "-", 0) == 0) ledgers[concat] = static_cast<CLedger&>(r).RBalance(2503);
    });
    return ledgers;
  }
  // The Detail.Account texts of the lines on the account.
  static std::map<std::string, int> LineAccounts(const std::string& account) {
    std::map<std::string, int> lines;
    ForEachRecord(kDetailTable, [&](CRecord& r) {
      const std::string text = posting_records::ShortText(r, DetailFields::Account);
      if (text.rfind(account + "-", 0) == 0) ++lines[text + "/" + posting_records::ShortText(r, DetailFields::Dept)];
    });
    return lines;
  }
  static std::vector<std::string> Check() { return diagnostic_test::CheckLines(&CheckChartStructure); }

  std::string documentPath;
  CSharedLockFile ownLocks;
};

const std::vector<std::string> kLedgersOK = {"Ledgers OK"};

TEST_F(LedgerStructureTest, NewAccountsGetTheLedgersOfTheirGroup) {
  Link("SALES", "ONE");
  const struct {
    const char* group;
    const char* currency;
    std::vector<std::string> ledgers;
  } cases[] = {
      {"BOTH", "", {"4500-SALES", "4500-SHOP"}},
      {"ONE", "", {"4500-SALES"}},
      {"", "", {"4500-"}},
      {"NONE", "", {"4500-"}},
      {"", "EUR", {"4500-", "4500-~~DEL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + "/" + c.currency);
    NewAccount("4500", c.group, c.currency);
    CreateAccountLedgers("", "4500");
    CreateAccountLedgers("", "4500");  // a second call makes nothing twice
    std::vector<std::string> made;
    for (const auto& [concat, balance] : Ledgers("4500")) made.push_back(concat);
    EXPECT_EQ(made, c.ledgers);
    OwnedRecord first = FindText(kLedgerTable, LedgerFields::Concat, c.ledgers[0]);
    EXPECT_EQ(RawField16(*first, LedgerFields::Type), TwoCharCode('I', 'N'));
    if (std::string(c.group) == "BOTH") {
      EXPECT_EQ(TextOf(kLedgerTable, LedgerFields::Concat, "4500-SHOP", LedgerFields::Classification), "WEB");
    }
    // A group without departments gives the plain ledger, and the ledger check agrees.
    if (!*c.currency) {
      EXPECT_EQ(Check(), kLedgersOK);
    }
    DeleteAccountLedgers("4500", "");
    EXPECT_TRUE(Ledgers("4500").empty());
    OwnedRecord account = FindText(kAccountTable, AccountFields::Code, "4500");
    ASSERT_EQ(account->Selection()->DeleteSelection(), noErr);
  }
}

TEST_F(LedgerStructureTest, GivingAndTakingAGroupMovesBalancesLinesAndReferences) {
  const std::map<std::string, double> before = Ledgers("4000");
  ASSERT_EQ(before.size(), 1u);
  const double balance = before.at("4000-");
  ASSERT_NE(balance, 0);

  SetGroup("4000", "BOTH");
  ChangeAcct("4000", "SALES");
  EXPECT_EQ(Ledgers("4000"), (std::map<std::string, double>{{"4000-SALES", balance}, {"4000-SHOP", 0}}));
  EXPECT_EQ(LineAccounts("4000"), (std::map<std::string, int>{{"4000-SALES/SALES", 2}}));
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "W1", ProductFields::SalesAcct), "4000-SALES");
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "W1", ProductFields::COGAcct), "5000");
  OwnedRecord item = FindText(kProductTable, ProductFields::Code, "W1");
  EXPECT_EQ(RawField32(*item, ProductFields::Flags), 0x20u);  // the sales account's flag cleared
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "J1", JobFields::WIPAccount), "4000-SALES");
  EXPECT_EQ(TextOf(kLedgerTable, LedgerFields::Concat, "4000-SALES", LedgerFields::Classification), "RET");
  EXPECT_EQ(Check(), kLedgersOK);

  SetGroup("4000", "");
  ChangeAcct("4000", "");
  EXPECT_EQ(Ledgers("4000"), (std::map<std::string, double>{{"4000-", balance}}));
  EXPECT_EQ(LineAccounts("4000"), (std::map<std::string, int>{{"4000-/", 2}}));
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "W1", ProductFields::SalesAcct), "4000");
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "J1", JobFields::WIPAccount), "4000");
  EXPECT_EQ(Check(), kLedgersOK);
}

TEST_F(LedgerStructureTest, AGroupLosingADepartmentMergesItsLedgersIntoTheOneTakingOver) {
  const double balance = Ledgers("4000").at("4000-");
  SetGroup("4000", "BOTH");
  ChangeAcct("4000", "SHOP");
  ASSERT_EQ(Ledgers("4000").at("4000-SHOP"), balance);

  Unlink("SHOP");
  ChangeSet("BOTH", "SALES");
  EXPECT_EQ(Ledgers("4000"), (std::map<std::string, double>{{"4000-SALES", balance}}));
  EXPECT_EQ(LineAccounts("4000"), (std::map<std::string, int>{{"4000-SALES/SALES", 2}}));
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "W1", ProductFields::SalesAcct), "4000-SALES");
  EXPECT_EQ(Check(), kLedgersOK);

  Link("SHOP", "BOTH");
  ChangeSet("BOTH", "SALES");
  EXPECT_EQ(Ledgers("4000"), (std::map<std::string, double>{{"4000-SALES", balance}, {"4000-SHOP", 0}}));
  EXPECT_EQ(Check(), kLedgersOK);

  Unlink("SALES");
  Unlink("SHOP");
  ChangeSet("BOTH", "");
  EXPECT_EQ(Ledgers("4000"), (std::map<std::string, double>{{"4000-", balance}}));
  EXPECT_EQ(LineAccounts("4000"), (std::map<std::string, int>{{"4000-/", 2}}));
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "4000", AccountFields::Group), "");
  EXPECT_EQ(Check(), kLedgersOK);
}

TEST_F(LedgerStructureTest, DepartmentsJoiningAGroupConvertThenAdd) {
  const double balance = Ledgers("4000").at("4000-");
  SetGroup("4000", "ONE");
  Link("SHOP", "ONE");
  AddDepartmentLedgers("", "SHOP");
  EXPECT_EQ(Ledgers("4000"), (std::map<std::string, double>{{"4000-SHOP", balance}}));
  EXPECT_EQ(LineAccounts("4000"), (std::map<std::string, int>{{"4000-SHOP/SHOP", 2}}));
  EXPECT_EQ(Check(), kLedgersOK);

  Link("SALES", "ONE");
  AddDepartmentLedgers("", "SALES");
  EXPECT_EQ(Ledgers("4000"), (std::map<std::string, double>{{"4000-SALES", 0}, {"4000-SHOP", balance}}));
  EXPECT_EQ(Check(), kLedgersOK);
}

TEST_F(LedgerStructureTest, RefusalsAreLoggedAndChangeNothing) {
  Link("GONE", "LOST");
  NewAccount("4600", "");
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"unknown account", [] { ChangeAcct("4999", "SALES"); }, "[ERROR] ChangeAcct: account 4999 not found"},
      {"patterned code", [] { CreateAccountLedgers("", "40@"); }, "[ERROR] CreateAccountLedgers: bad code \"40@\""},
      {"a link to a missing department",
       [] {
         SetGroup("4000", "LOST");
         ChangeAcct("4000", "GONE");
       },
       "[ERROR] ChangeAcct: department GONE not found"},
      {"the department taking over outside the group",
       [] {
         SetGroup("4000", "BOTH");
         ChangeAcct("4000", "ELSE");
       },
       "[ERROR] ChangeAcct: the department taking over is not in the group"},
      {"an account of the group without ledgers",
       [] {
         SetGroup("4600", "BOTH");
         ChangeSet("BOTH", "SALES");
       },
       "[ERROR] ChangeSet: account 4600 has no ledger"},
  };
  const std::map<std::string, double> ledgers = Ledgers("4000");
  const std::map<std::string, int> lines = LineAccounts("4000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRecorder log;
    c.run();
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), c.line);
    EXPECT_EQ(Ledgers("4000"), ledgers);
    EXPECT_EQ(LineAccounts("4000"), lines);
    SetGroup("4000", "");
    SetGroup("4600", "");
  }
}

TEST_F(LedgerStructureTest, ARecordAnotherUserHoldsStopsTheChangeWithNothingWritten) {
  const std::map<std::string, double> ledgers = Ledgers("4000");
  const std::map<std::string, int> lines = LineAccounts("4000");
  OwnedRecord job = FindText(kJobTable, JobFields::Code, "J1");
  CSharedLockFile otherUser;
  ASSERT_EQ(otherUser.Open(documentPath), noErr);
  ASSERT_TRUE(otherUser.TryLock(RecordLockKey(kJobTable, job->Selection()->CurrentSequenceNumber())));
  SetGroup("4000", "BOTH");
  EXPECT_THROW(ChangeAcct("4000", "SALES"), DieException);
  EXPECT_EQ(Ledgers("4000"), ledgers);
  EXPECT_EQ(LineAccounts("4000"), lines);
  EXPECT_EQ(TextOf(kProductTable, ProductFields::Code, "W1", ProductFields::SalesAcct), "4000");
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "J1", JobFields::WIPAccount), "4000");
  otherUser.Close();
  ChangeAcct("4000", "SALES");
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "J1", JobFields::WIPAccount), "4000-SALES");
}

}  // namespace

// Upgrade on open and the ledger repair on real documents: an older document opened by the
// command-line sequence, the program version noted once, a missing profit-and-loss account
// made and the ledgers rebuilt across a year end, an unbalanced document left as it was.
#include "documents/upgrade_on_open.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "documents/new_document.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"

namespace {

using document_test::DocumentTest;

// The first byte of a Pascal string is its length, so the characters start at text + 1 and no
// terminating zero is relied on.
std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

void SetText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  CToPStr(text.c_str(), bytes, 255);
  record.SetField(field, bytes);
}
// SetField takes the address of the raw value, so the two letters are first packed into one 16-bit
// number, the form in which the tests later compare Type and System.
void SetCode(CRecord& record, std::int16_t field, const char code[3]) {
  const std::uint16_t value = TwoCharCode(code[0], code[1]);
  record.SetField(field, &value);
}
// A failed ASSERT_TRUE returns from this helper only: the field stays unset and the calling test
// runs on with the failure recorded.
void SetMoney(CRecord& record, std::int16_t field, double amount) {
  unsigned char bytes[8] = {};
  Money48 money{};
  ASSERT_TRUE(DoubleToMoney(amount, money));
  StoreMoneyValue(bytes, money);
  record.SetField(field, bytes);
}

// Log entries of a kind in the open document.
std::int32_t LogEntries(FourCharCode kind) {
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  // A failed search counts as no entries, so a test that expects one fails at its own check.
  if (log->Selection()->Search(kSearchNew, LogFields::Description, kRelationEqual, std::intptr_t(kind)) != noErr) {
    return 0;
  }
  return log->Selection()->Count();
}

// A saved and closed document whose general data are as change leaves them (the document
// version kept: only the orderly close writes the current one).
void SaveDocumentAs(const std::function<void(CGlobal&)>& change) {
  // The change is made in memory and reaches the file through the save. The close comes last, so
  // that the caller's next Open() goes through the whole open sequence.
  change(*gGlobal);
  SaveAndReopenWorkingCopy();
  ASSERT_TRUE(CloseDocument(false));
}

// The repair is installed as a plain function pointer, and only a lambda without captures converts
// to one, so the count lives outside the tests. Each test that reads it sets it to 0 first.
int sTaxStampRepairs = 0;

TEST_F(DocumentTest, OlderDocumentIsUpgradedAndTheVersionNotedOnce) {
  SetFixBrokenTaxStampsRoutine([] { ++sTaxStampRepairs; });
  sTaxStampRepairs = 0;
  New();
  SaveDocumentAs([](CGlobal& globals) {
    // Version 26 is below 27 but not below 26, so the tax-stamp step set is due and the UTF-8 one
    // is not.
    globals.SetDocumentVersion(26);
    globals.SetText("lastUsedAppVersion", "Zint/9.1.0");
    globals.SetBoolean(kBooleanActivityLog, true);
  });
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(sTaxStampRepairs, 1);
  EXPECT_EQ(gGlobal->Text("lastUsedAppVersion"), AppVersionText());
  EXPECT_EQ(LogEntries(MakeFourCharCode("aver")), 1);

  // The close inside Reopen stamps the current version and the program version is already noted,
  // so the second open has nothing to do and both counts stay at 1.
  Reopen();
  EXPECT_EQ(sTaxStampRepairs, 1);
  EXPECT_EQ(gGlobal->DocumentVersion(), 29);
  EXPECT_EQ(LogEntries(MakeFourCharCode("aver")), 1);
  SetFixBrokenTaxStampsRoutine(nullptr);
}

TEST_F(DocumentTest, TaxStampRepairThatCannotRunLeavesTheDocumentBelowIt) {
  SetFixBrokenTaxStampsRoutine(nullptr);
  New();
  SaveDocumentAs([](CGlobal& globals) { globals.SetDocumentVersion(kTaxStampRepairVersion); });
  // The open succeeds even though the step set could not run; what is held back is the version
  // stamped at the close, which the reopen then shows.
  ASSERT_TRUE(Open().opened);
  Reopen();
  EXPECT_EQ(gGlobal->DocumentVersion(), kTaxStampRepairVersion);

  // Once the repair can run, the next open runs it and the document is stamped current.
  sTaxStampRepairs = 0;
  SetFixBrokenTaxStampsRoutine([] { ++sTaxStampRepairs; });
  // The close in this reopen still leaves 26, so the open after it runs the repair and ends the
  // hold. The close in the next reopen can then stamp the current version, and the repair does not
  // run again.
  Reopen();
  EXPECT_EQ(sTaxStampRepairs, 1);
  Reopen();
  EXPECT_EQ(sTaxStampRepairs, 1);
  EXPECT_EQ(gGlobal->DocumentVersion(), kCurrentDocumentVersion);
  SetFixBrokenTaxStampsRoutine(nullptr);
}

TEST_F(DocumentTest, DocumentNeedingUTF8ConversionIsRefusedWithoutAConverter) {
  New();
  SaveDocumentAs([](CGlobal& globals) { globals.SetDocumentVersion(25); });
  const std::string before = ReadTextFile(path);
  EXPECT_FALSE(Open().opened);
  // A refused document must be unchanged on disk, so that it can still be converted later.
  EXPECT_EQ(ReadTextFile(path), before);

  // This converter changes nothing and only reports success, which is enough for the open to go
  // on.
  SetConvertToUTF8Routine([] { return true; });
  EXPECT_TRUE(Open().opened);
  SetConvertToUTF8Routine(nullptr);
}

// A document in period 202 (year end 31 December 2023) with a bank account, an income
// account, accounts 3700 and 3701 taken, and no profit-and-loss account.
class LedgerRepairTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    // Period 112 is thus December 2023, the last of the old year, and 201 and 202 are January and
    // February 2024. The balances tested lie on both sides of that year end.
    SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(28, 2, 2024));
    ASSERT_EQ(PeriodTable().CurrentPeriod(), 202);
    gGlobal->SetBoolean(kBooleanActivityLog, true);
    AddAccount("1000", "BA");
    AddAccount("4000", "IN");
    AddAccount("3700", "BA");
    AddAccount("3701", "EQ");
  }

  static void AddAccount(const std::string& code, const char type[3], const char system[3] = "  ") {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetText(*account, AccountFields::Code, code);
    SetCode(*account, AccountFields::Type, type);
    SetCode(*account, AccountFields::System, system);
    ASSERT_EQ(account->Write(), noErr);
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    ledger->Clear();
    SetText(*ledger, LedgerFields::AccountCode, code);
    SetCode(*ledger, LedgerFields::Type, type);
    // The combined code is built from the record's own fields, so AccountCode must be set first.
    // Without a department it ends in a dash, as in "1000-", the key that Ledger() searches for.
    static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
    ASSERT_EQ(ledger->Write(), noErr);
  }
  // A posted (status "P") transaction of period with its lines (account, debit - credit,
  // the line's own stored period).
  struct Line {
    const char* account;
    double amount;
    std::int16_t period;
  };
  static void AddTransaction(std::int16_t period, const char* status, const std::vector<Line>& lines) {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Clear();
    transaction->SetField(TransactionFields::Period, &period);
    SetText(*transaction, TransactionFields::Status, status);
    ASSERT_EQ(transaction->Write(), noErr);
    // The transaction has to be written before its lines, because they are tied to it by the
    // sequence number it has once stored.
    const std::int32_t parent = std::int32_t(transaction->Selection()->CurrentSequenceNumber());
    for (const Line& line : lines) {
      OwnedRecord detail = NewRecordOnSelection(kDetailTable);
      detail->Clear();
      detail->SetField(DetailFields::ParentSeq, &parent);
      detail->SetField(DetailFields::Period, &line.period);
      SetText(*detail, DetailFields::Account, std::string(line.account) + "-");
      // The sign picks the column and the amount is stored positive: -2.30 becomes a credit of
      // 2.30.
      SetMoney(*detail, line.amount > 0 ? DetailFields::Debit : DetailFields::Credit, std::fabs(line.amount));
      ASSERT_EQ(detail->Write(), noErr);
    }
  }
  // The ledger of account code, loaded into the document's Ledger record.
  static CLedger& Ledger(const std::string& code) {
    // This uses the document's shared Ledger record, not one of its own, because PostLineSpecial
    // and PostedDetailTotal work on whatever ledger is current there. A reference returned earlier
    // therefore shows the new ledger after the next call.
    CSelection* ledgers = TableSelection(kLedgerTable);
    CRecord* ledger = TableRecord(kLedgerTable);
    Str255 concat = {0};
    CToPStr((code + "-").c_str(), concat, 255);
    EXPECT_EQ(ledgers->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(concat)), noErr);
    EXPECT_EQ(ledgers->Count(), 1) << code;
    ledgers->GoToFirst();
    EXPECT_EQ(ledger->ReadCurrent(), noErr);
    return static_cast<CLedger&>(*ledger);
  }
  static std::vector<double> Balances(const std::string& code) {
    CLedger& ledger = Ledger(code);
    return {ledger.RBalance(112), ledger.RBalance(201), ledger.RBalance(202)};
  }
  static std::int32_t AccountsCount() {
    // This replaces the shared Account selection, so a narrower one does not survive the call.
    TableSelection(kAccountTable)->SelectAll();
    return TableSelection(kAccountTable)->Count();
  }
};

TEST_F(LedgerRepairTest, MissingProfitAndLossAccountIsMadeAndLedgersRebuilt) {
  // The income line sits in the wrong period: it takes its transaction's. Unposted
  // transactions are not posted.
  AddTransaction(112, "P", {{"1000", 100, 112}, {"4000", -100, 201}});
  AddTransaction(201, "P", {{"1000", 30, 201}, {"4000", -30, 201}});
  AddTransaction(202, "U", {{"1000", 7, 202}, {"4000", -7, 202}});
  ASSERT_TRUE(MissingPLRepair());

  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  Str255 code = {0};
  CToPStr("3702", code, 255);
  // Codes 3700 and 3701 were taken in SetUp, so the new account gets the next free one, 3702.
  ASSERT_EQ(account->Selection()->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(code)), noErr);
  ASSERT_EQ(account->Selection()->Count(), 1);
  account->Selection()->GoToFirst();
  ASSERT_EQ(account->ReadCurrent(), noErr);
  Str255 text = {0};
  EXPECT_EQ(Text(account->ShortFieldText(AccountFields::Description, text)), "Retained Earnings");
  EXPECT_EQ(RawValue<std::uint16_t>(*account, AccountFields::System), TwoCharCode('P', 'L'));
  EXPECT_EQ(RawValue<std::uint16_t>(*account, AccountFields::Type), TwoCharCode('S', 'F'));
  EXPECT_EQ(Ledger("3702").GetSystem(), TwoCharCode('P', 'L'));

  // The bank balance runs on over the year end: 100, then 100 + 30 = 130, and 130 again because
  // the 7 in period 202 is unposted.
  EXPECT_EQ(Balances("1000"), (std::vector<double>{100, 130, 130}));
  // Income starts again from 0 in period 201, so only that period's -30 shows there and in 202.
  EXPECT_EQ(Balances("4000"), (std::vector<double>{-100, -30, -30}));
  // The old year's -100 of income moves here in 201, which keeps each period at zero in total: 130
  // - 30 - 100 = 0.
  EXPECT_EQ(Balances("3702"), (std::vector<double>{0, -100, -100}));
  EXPECT_EQ(LogEntries(MakeFourCharCode("cust")), 1);

  // The repair is done once: a document with a PL account is not changed.
  static_cast<CLedger&>(*TableRecord(kLedgerTable)).WBalance(202, 0);
  // True is also the answer when the account exists already. A second posting would have shown up
  // as larger balances in 1000.
  ASSERT_TRUE(MissingPLRepair());
  EXPECT_EQ(Balances("1000"), (std::vector<double>{100, 130, 130}));
}

TEST_F(LedgerRepairTest, UnbalancedLedgersAreLeftAsTheyWereAndTheProcessGoesOn) {
  // Loads the ledger that the WBalance below changes.
  Ledger("1000");
  {
    StLockedRecord lock(*TableRecord(kLedgerTable));
    // No other ledger carries -50, so period 111 is out of balance by 50 and the ledgers cannot be
    // rebuilt.
    static_cast<CLedger&>(*TableRecord(kLedgerTable)).WBalance(111, 50);
    TableRecord(kLedgerTable)->Unlock();
  }
  const std::int32_t accounts = AccountsCount();
  EXPECT_FALSE(MissingPLRepair());
  // An unchanged count shows that the account made during the attempt went away with the rollback.
  EXPECT_EQ(AccountsCount(), accounts);
  EXPECT_NE(GetLastMessage().find("Missing PL - please call technical support"), std::string::npos);
  EXPECT_DOUBLE_EQ(Ledger("1000").RBalance(111), 50);
}

TEST_F(LedgerRepairTest, PostedLineWithoutLedgerStopsTheRepairBeforeAnyChange) {
  // The transaction itself balances, but account 9999 has no ledger to take its -5. The 5 for
  // account 1000 must not be posted alone, so its balance is expected to stay 0.
  AddTransaction(201, "P", {{"1000", 5, 201}, {"9999", -5, 201}});
  const std::int32_t accounts = AccountsCount();
  EXPECT_FALSE(MissingPLRepair());
  EXPECT_EQ(AccountsCount(), accounts);
  EXPECT_DOUBLE_EQ(Ledger("1000").RBalance(201), 0);
}

TEST_F(LedgerRepairTest, PostLineSpecialStopsProfitAndLossTypesAtTheYearEnd) {
  struct Case {
    const char* account;
    std::vector<double> balances;
  };
  const Case cases[] = {{"4000", {25, 0, 0}}, {"1000", {25, 25, 25}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    Ledger(c.account);
    // Both types answer 201, the year start passed on the way from 112 to 202. They differ in what
    // is written: income stops before 201, the bank account carries the 25 on.
    EXPECT_EQ(PostLineSpecial(25, 112), 201);
    EXPECT_EQ(static_cast<CLedger&>(*TableRecord(kLedgerTable)).RBalance(112), 25);
    EXPECT_EQ(static_cast<CLedger&>(*TableRecord(kLedgerTable)).RBalance(201), c.balances[1]);
    EXPECT_EQ(static_cast<CLedger&>(*TableRecord(kLedgerTable)).RBalance(202), c.balances[2]);
  }
  // Starting in the current period, 202, the posting passes no year start, hence 9999. The bank
  // ledger from the last case is still loaded.
  EXPECT_EQ(PostLineSpecial(1, 202), 9999);
}

TEST_F(LedgerRepairTest, PostedDetailTotalCountsPostedLinesOnly) {
  AddTransaction(201, "P", {{"1000", 12.34, 201}, {"4000", -12.34, 201}});
  AddTransaction(201, "P", {{"1000", -2.30, 201}, {"4000", 2.30, 201}});
  AddTransaction(201, "U", {{"1000", 99, 201}, {"4000", -99, 201}});
  Ledger("1000");
  // 12.34 debit less 2.30 credit is 10.04; the 99 belongs to an unposted transaction and is left
  // out.
  EXPECT_DOUBLE_EQ(PostedDetailTotal(201), 10.04);
  EXPECT_DOUBLE_EQ(PostedDetailTotal(202), 0);
}

}  // namespace

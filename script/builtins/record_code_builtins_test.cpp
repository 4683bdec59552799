// The record code built-ins on a document the program made: a renamed name or item reaches
// every record that holds its code, an account rename goes on through the code change
// entry, each refusal logs its line and changes nothing (a record another user holds
// among them); then tax rates, currency names, pictures and privilege names.
#include "script/builtins/record_code_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/account_codes.h"
#include "accounting/tax_table.h"
#include "accounting/code_holder_test_util.h"
#include "records/raw_fields.h"
#include "records/tax_rate.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/file_test_util.h"
#include "storage/shared_lock_file.h"

namespace {

using builtin_test::Case;

// Names one column, a table and a field number together, so the holder lists, Write and Codes can
// all take the same value.
struct SField {
  std::int16_t table;
  std::int16_t field;
};

// Each name holder table starts with one record for ABC and one for CDE, and each item holder
// table with one for W1. A rename of ABC must therefore change exactly one record per table, and
// the CDE record beside it shows that other codes are left alone.
class RecordCodeBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    // The base class goes first because the names and holder records below are written into the
    // document it sets up.
    BookDocumentTest::SetUp();
    book_test::AddName("ABC", "Acme Ltd", 30, false, 0, 0);
    book_test::AddName("CDE", "Cable Works", 30, false, 0, 0);
    for (const SField& held : kNameHolders) {
      Write(held, "ABC");
      Write(held, "CDE");
    }
    // The supplier entry of kNameHolders has already put records in the product table, so W1 lands
    // behind them. That is why the rename test looks at back() of the product codes.
    Write({kProductTable, ProductFields::Code}, "W1");
    for (const SField& held : kItemHolders) Write(held, "W1");
  }

  static std::uint32_t Write(const SField& held, const std::string& code) {
    return WriteCodeHolder(held.table, held.field, code);
  }
  // The codes the field holds across its table, in slot order.
  static std::vector<std::string> Codes(const SField& held) {
    std::vector<std::string> codes;
    OwnedRecord record = NewRecordOnSelection(held.table);
    record->Selection()->SelectAll();
    // One record buffer serves every slot, so the text is copied into the vector before the next
    // LoadAt overwrites it.
    for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
      record->LoadAt(i);
      Str255 text;
      codes.push_back(PStrToString(record->ShortFieldText(held.field, text)));
    }
    return codes;
  }
  // Every code held by the name and item holders and the two master tables.
  static std::vector<std::string> AllCodes() {
    // The columns are always visited in the same order, so two snapshots can be compared with ==
    // to show that no code moved or changed. Account and tax codes are not part of the snapshot.
    std::vector<std::string> all;
    for (const SField& held : {SField{kNameTable, NameFields::Code}, SField{kProductTable, ProductFields::Code}}) {
      const auto codes = Codes(held);
      all.insert(all.end(), codes.begin(), codes.end());
    }
    for (const auto* holders : {&kNameHolders, &kItemHolders})
      for (const SField& held : *holders) {
        const auto codes = Codes(held);
        all.insert(all.end(), codes.begin(), codes.end());
      }
    return all;
  }

  // The position matters: the lock test takes entry 1 and pairs it with kJobTable in its lock key,
  // so the job entry has to stay second.
  static constexpr SField kNameHolders[] = {{kTransactionTable, TransactionFields::NameCode},
                                            {kJobTable, JobFields::Client},
                                            {kProductTable, ProductFields::Supplier}};
  static constexpr SField kItemHolders[] = {{kDetailTable, DetailFields::StockCode},
                                            {kJobSheetTable, JobSheetFields::Resource},
                                            {kBuildTable, BuildFields::PartCode}};
};

TEST_F(RecordCodeBuiltinsTest, ARenamedNameOrItemReachesEveryRecordHoldingIt) {
  // Table name and both codes are given in lower case on purpose: "abc" has to find ABC, and "zed"
  // has to be stored as ZED.
  EXPECT_EQ(Shown("ChangePrimaryKeyCode(\"name\", \"abc\", \"zed\")"), "1");
  // ZED stands where ABC stood, ahead of CDE, so the record was changed in its slot and not
  // deleted and added again.
  EXPECT_EQ(Codes({kNameTable, NameFields::Code}), (std::vector<std::string>{"ZED", "CDE"}));
  for (const SField& held : kNameHolders) {
    const auto codes = Codes(held);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "ZED"), 1) << held.table;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "ABC"), 0) << held.table;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "CDE"), 1) << held.table;
  }

  EXPECT_EQ(Shown("ChangePrimaryKeyCode(\"Product\", \"W1\", \"WIDGET-2\")"), "1");
  EXPECT_EQ(Codes({kProductTable, ProductFields::Code}).back(), "WIDGET-2");
  // SetUp wrote only W1 to these tables, so the whole column can be compared, with a single
  // WIDGET-2 expected in each.
  for (const SField& held : kItemHolders) EXPECT_EQ(Codes(held), std::vector<std::string>{"WIDGET-2"}) << held.table;
}

TEST_F(RecordCodeBuiltinsTest, AnAccountIsRenamedAndCarriedThroughTheCodeChangeEntry) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  SetTextField(*account, AccountFields::Code, "4000");
  ASSERT_EQ(account->Write(), noErr);
  // Static, so that the lambda can reach it without a capture. It outlives the test body, hence
  // the clear() before use.
  static std::vector<std::string> carried;
  carried.clear();
  SetCodeChangeHook([](std::int16_t selector, const std::string& oldCode, const std::string& newCode) {
    carried.push_back(std::to_string(selector) + " " + oldCode + " " + newCode);
  });
  EXPECT_EQ(Shown("ChangePrimaryKeyCode(\"Account\", \"4000\", \"4100\")"), "1");
  EXPECT_EQ(Codes({kAccountTable, AccountFields::Code}), std::vector<std::string>{"4100"});
  // One entry means the hook ran once for the rename. Its parts are the selector 2 for an account,
  // the old code and the new code.
  EXPECT_EQ(carried, std::vector<std::string>{"2 4000 4100"});
}

TEST_F(RecordCodeBuiltinsTest, RefusalsLogTheirLineAndChangeNothing) {
  const std::vector<std::string> before = AllCodes();
  // The row with "abc" shows that codes are upper-cased before they are compared. TWELVE-CHARS has
  // 12 characters and is too long for a name, while 9 digits are already too long for an account.
  // A single X is too short for a name, yet a single Z gets as far as the lookup of the old code
  // for a tax rate.
  const struct {
    const char* call;
    const char* line;
  } cases[] = {
      {"ChangePrimaryKeyCode(\"Name\", \"AB@\", \"XY\")", "[ERROR] bad code"},
      {"ChangePrimaryKeyCode(\"Name\", \"\", \"XY\")", "[ERROR] bad code"},
      {"ChangePrimaryKeyCode(\"Name\", \"ABC\", \"abc\")", "[ERROR] codes the same"},
      {"ChangePrimaryKeyCode(\"Job\", \"ABC\", \"XY\")", "[ERROR] unsupported table"},
      {"ChangePrimaryKeyCode(\"Names\", \"ABC\", \"XY\")", "[ERROR] unsupported table"},
      {"ChangePrimaryKeyCode(\"Name\", \"ABC\", \"CDE\")", "[ERROR] new code exists"},
      {"ChangePrimaryKeyCode(\"Name\", \"NOPE\", \"XY\")", "[ERROR] old code does not exist"},
      {"ChangePrimaryKeyCode(\"Name\", \"ABC\", \"TWELVE-CHARS\")", "[ERROR] code too long"},
      {"ChangePrimaryKeyCode(\"Name\", \"ABC\", \"X\")", "[ERROR] code too short"},
      {"ChangePrimaryKeyCode(\"Account\", \"1000\", \"123456789\")", "[ERROR] code too long"},
      {"ChangePrimaryKeyCode(\"TaxRate\", \"*\", \"Z\")", "[ERROR] * may not be changed"},
      {"ChangePrimaryKeyCode(\"TaxRate\", \"QQ\", \"Z\")", "[ERROR] old code does not exist"},
  };
  for (const auto& c : cases) {
    // A recorder per case keeps the lines of earlier calls out, so the last line belongs to this
    // call.
    LogRecorder log;
    EXPECT_EQ(Shown(c.call), "0") << c.call;
    // This has to be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(log.lines().empty()) << c.call;
    EXPECT_EQ(log.lines().back(), c.line) << c.call;
  }
  // A missing argument raises a script error and does not return 0 with a logged line.
  EXPECT_EQ(Error("ChangePrimaryKeyCode(\"Name\", \"ABC\")"), kErrWrongArgumentCount);
  EXPECT_EQ(AllCodes(), before);
}

TEST_F(RecordCodeBuiltinsTest, ARecordAnotherUserHoldsStopsTheRenameWithNothingChanged) {
  const std::vector<std::string> before = AllCodes();
  // Adds a second job holding ABC and keeps the number Write returns, which identifies the record
  // to lock.
  const std::uint32_t held = Write(kNameHolders[1], "ABC");
  // A second lock file object opened on the same document path plays the other user. The key has
  // to be built from the job table and the record number for the rename to run into it.
  CSharedLockFile otherUser;
  ASSERT_EQ(otherUser.Open(GlobalValueSource().DocumentPath()), noErr);
  ASSERT_TRUE(otherUser.TryLock(RecordLockKey(kJobTable, held)));
  LogRecorder log;
  EXPECT_EQ(Shown("ChangePrimaryKeyCode(\"Name\", \"ABC\", \"ZED\")"), "0");
  EXPECT_EQ(log.Count("[ERROR] ReadWithLock failed to get write lock"), 1);
  std::vector<std::string> after = AllCodes();
  // The name itself and the records nobody had locked must be free of ZED too, which shows that
  // the rename is all or nothing.
  EXPECT_EQ(std::count(after.begin(), after.end(), "ZED"), 0);
  // With the lock gone the same call succeeds, so the lock was the only thing in its way.
  otherUser.Close();
  EXPECT_EQ(Shown("ChangePrimaryKeyCode(\"Name\", \"ABC\", \"ZED\")"), "1");
  after = AllCodes();
  EXPECT_EQ(std::count(after.begin(), after.end(), "ABC"), 0);
}

TEST_F(RecordCodeBuiltinsTest, SetTaxRateUpdatesOrAppendsSimpleRates) {
  auto* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  ASSERT_NE(table, nullptr);
  // G is the one rate here with both control accounts, so a newly appended rate has to take its
  // accounts from it.
  CTaxRate* first = table->AppendNewEntry();
  SetTextField(*first, TaxRateFields::TaxCode, "G");
  SetTextField(*first, TaxRateFields::PaidAccount, "2210");
  SetTextField(*first, TaxRateFields::RecAccount, "2200");
  SetField16(*first, TaxRateFields::Type, 1);
  // GP has type 3, which is not a simple rate, and serves below as the existing rate that must be
  // refused.
  CTaxRate* composite = table->AppendNewEntry();
  SetTextField(*composite, TaxRateFields::TaxCode, "GP");
  SetField16(*composite, TaxRateFields::Type, 3);
  // In order: a date given as text, a type out of range, a code that starts with "*", and a
  // missing second rate.
  const std::vector<builtin_test::ErrorCase> errors = {
      {"SetTaxRate(\"Q\", 0.1, \"1/1/24\", 0.12)", kErrTypeConversion},
      {"SetTaxRate(\"Q\", 0.1, Date(1, 1, 2024), 0.12, 3)", kErrNumberRange},
      {"SetTaxRate(\"*Q\", 0.1, Date(1, 1, 2024), 0.12)", kErrCompilerBug},
      {"SetTaxRate(\"Q\", 0.1, Date(1, 1, 2024))", kErrWrongArgumentCount},
  };
  for (const auto& e : errors) EXPECT_EQ(Error(e.expression), e.error) << e.expression;
  // None of the failing calls may have appended Q before it stopped.
  ASSERT_EQ(table->FindRate(PStrConstant("pQ")), nullptr);

  EXPECT_EQ(Shown("SetTaxRate(\"Q\", 0.1, Date(1, 7, 2024), 0.12, 1, \"Quarter rate\")"), "1");
  CTaxRate* made = table->FindRate(PStrConstant("pQ"));
  ASSERT_NE(made, nullptr);
  Str255 text;
  EXPECT_EQ(PStrToString(made->ShortFieldText(TaxRateFields::PaidAccount, text)), "2210");
  EXPECT_EQ(PStrToString(made->ShortFieldText(TaxRateFields::RateName, text)), "Quarter rate");
  EXPECT_EQ(made->GetNumber(TaxRateFields::Rate2), 0.12);
  // Lower-case q finds the existing Q. No name is passed, so the stored one has to survive.
  EXPECT_EQ(Shown("SetTaxRate(\"q\", 0.2, Date(1, 7, 2024), 0.25)"), "1");
  // Reading through the pointer found earlier shows that the same entry was updated and no second
  // Q was added.
  EXPECT_EQ(made->GetNumber(TaxRateFields::Rate1), 0.2);
  EXPECT_EQ(PStrToString(made->ShortFieldText(TaxRateFields::RateName, text)), "Quarter rate");
  EXPECT_EQ(Shown("SetTaxRate(\"GP\", 0.2, Date(1, 7, 2024), 0.25)"), "0");
  // The refused call passed 0.2, so a rate still at 0 shows that nothing was written before the
  // type was checked.
  EXPECT_EQ(composite->GetNumber(TaxRateFields::Rate1), 0);
}

TEST_F(RecordCodeBuiltinsTest, CurrencyPrivilegeAndLookupAnswers) {
  // Needed for the call without a code, which answers from the base currency: NZD in the short
  // form gives "Dollars".
  gGlobal->SetText("baseCurrency", "NZD");
  const std::vector<Case> cases = {
      {"CurrencyName(\"EUR\", 1)", "Euro"},
      {"CurrencyName(\"GBP\")", "Pounds"},
      {"CurrencyName(\"USD\", 1)", "US Dollars"},
      {"CurrencyName(\"ZAR\")", "Rand"},
      {"CurrencyName(\"eur\")", ""},
      {"CurrencyName(\"EURO\", 1)", ""},
      {"CurrencyName()", "Dollars"},
      {"GetPrivilegeNameByIndex(0)", "Write Access"},
      {"GetPrivilegeNameByIndex(2.7)", "    Users & Security (Administrator)"},
      {"GetPrivilegeNameByIndex(115)", "?"},
      {"GetPrivilegeNameByIndex(-1)", "?"},
      {"CodeUsedInOpenRecord(\"Name\", \"ABC\")", "0"},
  };
  // Currency codes are matched exactly here, so "eur" and "EURO" both give an empty text. Row 115
  // is the first index past the last row, and the leading spaces of a privilege name are kept.
  for (const Case& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
  EXPECT_EQ(Error("CodeUsedInOpenRecord(\"Nothing\", \"ABC\")"), kErrUnknownFile);
  EXPECT_EQ(Error("GetPrivilegeNameByIndex()"), kErrWrongArgumentCount);
}

TEST_F(RecordCodeBuiltinsTest, HavePictureAsksForTheMnemonicsPicture) {
  static std::vector<std::string> asked;
  asked.clear();
  // The probe records each question as kind number and key, and only W1 exists, so both the lookup
  // and its answer can be checked.
  SetPictureProbe([](PictureKind kind, const std::string& key) {
    asked.push_back(std::to_string(int(kind)) + ":" + key);
    return key == "W1";
  });
  const std::vector<Case> cases = {
      {"HavePicture(\"Transaction:12.6\")", "0"}, {"HavePicture(\"KEY:banner\")", "0"},
      {"HavePicture(\"product:W1\")", "1"},       {"HavePicture(\"logo\")", "0"},
      {"HavePicture(\"portrait\")", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
  // Five calls lead to three questions, because "logo" and "portrait" never reach the probe. 12.6
  // is rounded to transaction 13, and the upper-case "KEY" prefix is accepted while the key after
  // it is passed on as written.
  EXPECT_EQ(asked, (std::vector<std::string>{"0:13", "1:banner", "2:W1"}));
  EXPECT_EQ(Error("HavePicture()"), kErrWrongArgumentCount);
}

}  // namespace

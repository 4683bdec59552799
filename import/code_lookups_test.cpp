// The import's code lookups: what a pass finds by code it keeps until the import itself
// changes that record, and an import through them writes what one searching every time
// writes.
#include "import/code_lookups.h"

#include <gtest/gtest.h>

#include "import/import_fast_paths.h"
#include "import/transaction_fields.h"
#include "import/transaction_import_test_util.h"

namespace {

using namespace trn_import_test;

class CodeLookupsTest : public TransactionImportTest {
 protected:
  // The stored transactions of the last import as text (references and sequence numbers
  // left out), every line included.
  std::vector<std::string> WrittenText() const {
    std::vector<std::string> out;
    for (std::uint32_t sequence : written) {
      OwnedRecord trans = Stored(sequence);
      std::string text = TextOf(*trans, TransactionFields::Type) + " " + TextOf(*trans, TransactionFields::NameCode) +
                         " " + TextOf(*trans, TransactionFields::Contra) + " " +
                         std::to_string(trans->GetNumber(TransactionFields::Gross));
      for (const std::string& line : Lines(sequence, true)) text += " | " + line;
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(CodeLookupsTest, AFoundCodeIsKeptUntilForgottenOrSearchedEveryTimeWithTheSwitchOff) {
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    CCodeLookups lookups;
    const std::string code = fast ? "LATER" : "LATER2";
    CRecord* customer = lookups.Find(kNameTable, NameFields::Code, "CUST");
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(TextOf(*customer, NameFields::Name), "CUST Limited");
    EXPECT_EQ(lookups.Find(kNameTable, NameFields::Code, "cust"), nullptr) << "a code is what it says";
    // A code given as a view of longer bytes (a field's, most often) is those bytes alone.
    CRecord* viewed = lookups.Find(kNameTable, NameFields::Code, std::string_view("CUSTOMER").substr(0, 4));
    ASSERT_NE(viewed, nullptr);
    EXPECT_EQ(TextOf(*viewed, NameFields::Code), "CUST");
    EXPECT_EQ(lookups.Find(kNameTable, NameFields::Code, std::string_view("CUST").substr(0, 3)), nullptr);
    EXPECT_EQ(lookups.Find(kNameTable, NameFields::Code, ""), nullptr);
    EXPECT_EQ(lookups.Find(kNameTable, NameFields::Code, code), nullptr);
    AddName(code, 2, 0);
    EXPECT_EQ(lookups.Find(kNameTable, NameFields::Code, code) != nullptr, !fast);
    lookups.Forget(kNameTable, code);
    EXPECT_NE(lookups.Find(kNameTable, NameFields::Code, code), nullptr);
    // A record found earlier in the transaction stays readable.
    EXPECT_EQ(TextOf(*customer, NameFields::Code), "CUST");
    EXPECT_EQ(lookups.ControlAccount("AR", ""), "1100");
    EXPECT_EQ(lookups.ControlAccount("AP", ""), "2000");
    EXPECT_EQ(lookups.ControlAccount("AP", "EUR"), "");
    EXPECT_EQ(lookups.AccountCurrency("4000-"), "");
    lookups.EndTransaction();
    lookups.Clear();
  }
}

TEST_F(CodeLookupsTest, AccountAndNameFactsAreTheRecordsFieldsAndANameForgottenIsReadAgain) {
  // A header account with a security level and a currency; blanks for a System code are none.
  {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetText(*account, AccountFields::Code, "4900");
    SetCode(*account, AccountFields::Type, "IN");
    SetCode(*account, AccountFields::System, "  ");
    const std::int16_t flags = std::int16_t(0x8020), level = 7;
    account->SetField(AccountFields::Flags, &flags);
    account->SetField(AccountFields::SecurityLevel, &level);
    SetText(*account, AccountFields::Currency, "EUR");
    ASSERT_EQ(account->Write(), noErr);
  }
  struct SAccountCase {
    std::string code;
    bool found;
    std::int16_t flags;
    std::uint16_t level;
    std::uint16_t system;
    std::string currency;
  };
  const std::vector<SAccountCase> accounts = {{"1000", true, 0, 0, TwoCharCode('B', 'K'), ""},
                                              {"1100", true, 0, 0, TwoCharCode('A', 'R'), ""},
                                              {"4900", true, std::int16_t(0x8020), 7, 0, "EUR"},
                                              {"490", false, 0, 0, 0, ""},
                                              {"", false, 0, 0, 0, ""}};
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    CCodeLookups lookups;
    // Twice: the second round is answered from what the first kept.
    for (int round = 0; round < 2; ++round) {
      for (const SAccountCase& c : accounts) {
        SCOPED_TRACE(c.code);
        const CCodeLookups::SAccountFacts* facts = lookups.FindAccount(c.code);
        ASSERT_EQ(facts != nullptr, c.found);
        if (!facts) continue;
        if (fast) EXPECT_EQ(facts->record, lookups.Find(kAccountTable, AccountFields::Code, c.code));
        EXPECT_EQ(TextOf(*facts->record, AccountFields::Code), c.code);
        EXPECT_EQ(facts->flags, c.flags);
        EXPECT_EQ(facts->securityLevel, c.level);
        EXPECT_EQ(facts->system, c.system);
        EXPECT_EQ(facts->currency, c.currency);
      }
    }
    const std::string code = fast ? "FACTSF" : "FACTSG";
    AddName(code, 2, 0);
    const CCodeLookups::SNameFacts* name = lookups.FindName(code);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->customerType, 2);
    EXPECT_EQ(name->supplierType, 0);
    EXPECT_EQ(name->currency, "");
    // The import changes the name and forgets it: the next lookup reads the change.
    {
      Owned<CRecord> stored = FindOneByCode(kNameTable, NameFields::Code, code);
      ASSERT_TRUE(stored && stored->LoadWithLock());
      const std::int16_t supplier = 1, kind = 3;
      stored->SetField(NameFields::SupplierType, &supplier);
      stored->SetField(NameFields::Kind, &kind);
      ASSERT_EQ(stored->Write(), noErr);
      stored->Selection()->UnlockCurrentRecord();
    }
    EXPECT_EQ(lookups.FindName(code)->supplierType, fast ? 0 : 1) << "kept until forgotten";
    lookups.Forget(kNameTable, code);
    name = lookups.FindName(code);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->supplierType, 1);
    EXPECT_EQ(name->kind, 3);
    EXPECT_EQ(lookups.FindName("NOSUCH"), nullptr);
  }
}

TEST_F(CodeLookupsTest, AnImportWritesAndPostsTheSameBothWays) {
  // Names made on the way (the second row finds the name the first made), contras worked
  // out from the names, and a refused row among good ones.
  map.options |= kMapCreateNames;
  for (CMapEntry& entry : map.entries)
    if (entry.table == kTransactionTable && entry.field == TransactionFields::Contra) entry.kind = kMapWorkItOut;
  const auto rows = [](const std::string& tag) {
    return std::vector<Cells>{Transaction("DI", tag + "1", "NEW" + tag, "", {"4000", "4100"}, {100, 50}),
                              Transaction("DI", tag + "2", "NEW" + tag, "", {"4000"}, {30}),
                              Transaction("CI", tag + "3", "SUPP", "", {"5000"}, {20}),
                              Transaction("DI", tag + "4", "CUST", "", {"4000"}, {12}),
                              Transaction("CI", tag + "5", "SUPP", "", {"5100"}, {8}),
                              Transaction("CI", tag + "6", "LATE" + tag, "", {"5100"}, {9})};
  };
  std::vector<std::string> stored[2];
  std::map<std::string, double> moved[2];
  std::string madeName[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    const std::map<std::string, double> before = Balances();
    ASSERT_TRUE(Import(Source(rows(fast ? "F" : "G")), true)) << AllMessages();
    EXPECT_EQ(result.created, 6);
    stored[fast] = WrittenText();
    for (std::string& text : stored[fast]) {
      for (const std::string made : {"NEW", "LATE"}) {
        const auto at = text.find(made + (fast ? "F" : "G"));
        if (at != std::string::npos) text.replace(at, made.size() + 1, made);
      }
    }
    for (const auto& [ledger, balance] : Balances()) moved[fast][ledger] = balance - (before.count(ledger) ? before.at(ledger) : 0);
    // The names made from the template (cleared for each transaction, the supplier after a
    // customer and other names) hold the same either way.
    for (const std::string code : {"NEW", "LATE"}) {
      OwnedRecord made = NewRecordOnSelection(kNameTable);
      Str255 key;
      StringToPStr(code + (fast ? "F" : "G"), key);
      ASSERT_EQ(made->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(key)), noErr);
      EXPECT_EQ(made->Selection()->Count(), 1);
      ASSERT_TRUE(made->LoadAt(0));
      for (std::int16_t field = kRecordHeaderFields; field < made->Table()->fieldCount; ++field)
        if (field != NameFields::Code) madeName[fast] += TextOf(*made, field) + "|";
      madeName[fast] += "\n";
    }
  }
  EXPECT_EQ(stored[true], stored[false]);
  EXPECT_EQ(madeName[true], madeName[false]);
  EXPECT_EQ(moved[true], moved[false]);
  EXPECT_NE(stored[true][0].find("DII NEW 1100"), std::string::npos) << stored[true][0];
  EXPECT_NE(stored[true][2].find("CII SUPP 2000"), std::string::npos) << stored[true][2];

  // A refused row refuses the run either way, and names the same line.
  std::vector<std::string> said[2];
  for (const bool fast : {true, false}) {
    StImportFastPaths fastPaths(fast);
    gMessages.clear();
    auto bad = rows(fast ? "H" : "J");
    bad[3]["Detail.Account"] = "9999";
    EXPECT_FALSE(Import(Source(bad)));
    said[fast] = gMessages;
  }
  EXPECT_EQ(said[true], said[false]);
  EXPECT_FALSE(said[true].empty());
}

}  // namespace

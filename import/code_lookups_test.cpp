// The import's code lookups: what a pass finds by code it keeps until the import itself
// changes that record, and an import through them writes what one searching every time
// writes.
#include "import/code_lookups.h"

#include <gtest/gtest.h>

#include "import/import_fast_paths.h"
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

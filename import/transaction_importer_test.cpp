// The transaction importer on a document the program made: every transaction type with
// several lines through the default map, the refusals with their line numbers (a refused
// transaction anywhere leaves the document as it was), worked-out fields, lines grouped by a
// key column, names made on the way, and posting as they import against posting afterwards.
#include "import/transaction_importer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "accounting/posting_fast_paths.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "import/import_fast_paths.h"
#include "import/transaction_fields.h"
#include "import/transaction_import_test_util.h"
#include "storage/file_spec.h"
#include "storage/record_file_journal.h"

namespace {

using namespace trn_import_test;

// Both ways, the switch on then off (tagged "F" and "G"): the messages of the refused import
// of the bad source, then those of the import of the good one and what describe says of each
// transaction it wrote.
struct SBothWays {
  std::vector<std::string> said[2], stored[2];
};

SBothWays ImportBothWays(const std::function<bool(const std::string&)>& import,
                         const std::function<std::string(const std::string& tag, bool bad)>& source,
                         const std::function<std::vector<std::string>(const std::string& tag)>& describe) {
  SBothWays run;
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    const std::string tag = fast ? "F" : "G";
    gMessages.clear();
    EXPECT_FALSE(import(source(tag + "B", true)));
    run.said[fast] = gMessages;
    gMessages.clear();
    EXPECT_TRUE(import(source(tag, false)));
    run.said[fast].insert(run.said[fast].end(), gMessages.begin(), gMessages.end());
    run.stored[fast] = describe(tag);
  }
  return run;
}

TEST_F(TransactionImportTest, EveryTypeImportsWithItsLinesUnposted) {
  struct Case {
    Cells row;
    const char* storedType;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {Invoice(), "DII", {"4000- D0.00 C100.00 T15.00 G115.00", "4100- D0.00 C50.00 T7.50 G57.50"}},
      {Transaction("CI", "B1", "SUPP", "2000", {"5000", "5100"}, {200, 10}),
       "CII",
       {"5000- D200.00 C0.00 T30.00 G230.00", "5100- D10.00 C0.00 T1.50 G11.50"}},
      {Transaction("CR", "R1", "", "1000", {"4000", "4100"}, {20, 30}),
       "CR",
       {"4000- D0.00 C20.00 T3.00 G23.00", "4100- D0.00 C30.00 T4.50 G34.50"}},
      {Transaction("CP", "P1", "SUPP", "1000", {"5000", "5100"}, {40, 60}),
       "CP",
       {"5000- D40.00 C0.00 T6.00 G46.00", "5100- D60.00 C0.00 T9.00 G69.00"}},
      {Transaction("JN", "", "", "", {"5000", "4000"}, {80, -80}),
       "JN",
       {"5000- D80.00 C0.00 T0.00 G80.00", "4000- D0.00 C80.00 T0.00 G80.00"}},
  };
  std::vector<Cells> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  ASSERT_TRUE(Import(Source(rows))) << AllMessages();
  EXPECT_EQ(result.created, 5);
  ASSERT_EQ(written.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].storedType);
    OwnedRecord trans = Stored(written[i]);
    EXPECT_EQ(TextOf(*trans, TransactionFields::Type), cases[i].storedType);
    EXPECT_FALSE(static_cast<CTransaction&>(*trans).IsPosted());
    EXPECT_EQ(RawField16(*trans, TransactionFields::Period), 202);
    EXPECT_EQ(Lines(written[i]), cases[i].lines);
    // The system lines (contra, tax) are there for posting; a journal needs none.
    if (std::string(cases[i].storedType) != "JN") {
      EXPECT_GT(Lines(written[i], true).size(), cases[i].lines.size());
    }
  }
  // A journal never keeps an imported reference: it gets the next journal number.
  EXPECT_FALSE(TextOf(*Stored(written[4]), TransactionFields::OurRef).empty());
}

TEST_F(TransactionImportTest, RefusalsNameTheirLineAndWriteNothing) {
  LockPeriodsBeforeCurrent();
  const std::int32_t before = Count(kTransactionTable), linesBefore = Count(kDetailTable);
  for (const SRefusal& c : RefusedRows()) {
    SCOPED_TRACE(c.what);
    gMessages.clear();
    EXPECT_FALSE(Import(Source({Invoice("GOOD"), c.row, Invoice("GOOD2")})));
    EXPECT_TRUE(SaidAt(2, c.message)) << AllMessages();
    EXPECT_EQ(result.created, 0);
    EXPECT_EQ(Count(kTransactionTable), before);
    EXPECT_EQ(Count(kDetailTable), linesBefore);
  }
}

// Checking invoice numbers, an invoice is refused whose number, as it will be stored, an
// invoice already has or an earlier line of the file took; a bill's number is no invoice's.
TEST_F(TransactionImportTest, AnInvoiceNumberInUseIsRefusedAsItWouldBeStored) {
  ASSERT_TRUE(Import(Source({Invoice("I7"), Transaction("CI", "B1", "SUPP", "2000", {"5000"}, {20})})))
      << AllMessages();
  map.options |= kMapCheckInvoiceNumbers;
  const struct {
    const char* what;
    std::vector<Cells> rows;
    std::uint32_t line;  // the refused line; 0: none
    const char* number;
  } cases[] = {
      {"an invoice's number", {Invoice("I8"), Invoice("I7")}, 2, "I7"},
      {"typed to be kept as it is", {Invoice("I7\\")}, 1, "I7"},
      {"twice in the file", {Invoice("I9"), Invoice("I9")}, 2, "I9"},
      {"a bill's number", {Invoice("B1")}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gMessages.clear();
    const std::int32_t before = Count(kTransactionTable);
    EXPECT_EQ(Import(Source(c.rows)), c.line == 0) << AllMessages();
    if (c.line == 0) {
      EXPECT_EQ(Count(kTransactionTable), before + 1);
      continue;
    }
    EXPECT_TRUE(SaidAt(c.line, std::string("The invoice number: ") + c.number + " is already used.")) << AllMessages();
    EXPECT_EQ(Count(kTransactionTable), before);
  }
}

TEST_F(TransactionImportTest, WorkedOutFieldsFollowTheirDependencies) {
  // Type, reference, due date, tax, gross and the transaction's gross are worked out.
  using namespace TransactionFields;
  for (CMapEntry& entry : map.entries) {
    const bool header = entry.table == kTransactionTable &&
                        (entry.field == Type || entry.field == OurRef || entry.field == DueDate || entry.field == Gross ||
                         entry.field == Contra || entry.field == ToFrom);
    const bool line = entry.table == kDetailTable && (entry.field == DetailFields::Tax || entry.field == DetailFields::Gross ||
                                                      entry.field == DetailFields::TaxCode);
    if (header || line) entry.kind = kMapWorkItOut;
  }
  map.roundingTolerance = 2;
  Cells row{{"NameCode", "CUST"}, {"TransDate", DateText(15, 2, 2024)}, {"Detail.Account", std::string("4000") + kGS + "4100"},
            {"Detail.Debit", std::string("100") + kGS + "33.33"}};
  ASSERT_TRUE(Import(Source({row}))) << AllMessages();
  ASSERT_EQ(written.size(), 1u);
  OwnedRecord trans = Stored(written[0]);
  EXPECT_EQ(TextOf(*trans, Type), "DII");
  EXPECT_EQ(TextOf(*trans, Contra), "1100");
  EXPECT_EQ(TextOf(*trans, ToFrom), "CUST Limited");
  EXPECT_FALSE(TextOf(*trans, OurRef).empty());
  EXPECT_GE(RawField32(*trans, DueDate), MakeDate(15, 2, 2024));
  EXPECT_DOUBLE_EQ(trans->GetNumber(Gross), 153.33);
  EXPECT_DOUBLE_EQ(trans->GetNumber(TaxAmount), 20.00);
  EXPECT_EQ(Lines(written[0]),
            (std::vector<std::string>{"4000- D0.00 C100.00 T15.00 G115.00", "4100- D0.00 C33.33 T5.00 G38.33"}));
}

TEST_F(TransactionImportTest, AKeyColumnGathersLinesIntoOneTransaction) {
  map.keyField = 1;  // OurRef
  Cells first = Transaction("DI", "K1", "CUST", "1100", {"4000"}, {100});
  Cells second = Transaction("DI", "k1", "CUST", "1100", {"4100"}, {10});
  second["Gross"] = first["Gross"] = "126.50";
  Cells other = Transaction("DI", "K2", "CUST", "1100", {"4000"}, {5});
  ASSERT_TRUE(Import(Source({first, second, other}))) << AllMessages();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(Lines(written[0]),
            (std::vector<std::string>{"4000- D0.00 C100.00 T15.00 G115.00", "4100- D0.00 C10.00 T1.50 G11.50"}));
  EXPECT_EQ(Lines(written[1]).size(), 1u);
  // A refused gathered transaction names its last line (lines count after the line of names).
  Cells wrong = first;
  wrong["Gross"] = "1.00";
  Cells wrongSecond = second;
  wrongSecond["Gross"] = "1.00";
  gMessages.clear();
  EXPECT_FALSE(Import(Source({other, wrong, wrongSecond})));
  EXPECT_TRUE(Said("Line 3: Details don")) << AllMessages();

  // A later line's empty cell is stashed over what the first line gave, either way; the
  // first line's empty cells leave the cleared transaction as it is.
  std::string theirRef[2];
  for (const bool fast : {true, false}) {
    StImportFastPaths fastPaths(fast);
    Cells given = first;
    given["TheirRef"] = "T1";
    Cells later = second;
    later["Analysis"] = "A2";
    ASSERT_TRUE(Import(Source({given, later}))) << AllMessages();
    OwnedRecord trans = Stored(written[0]);
    theirRef[fast] = TextOf(*trans, TransactionFields::TheirRef) + "|" + TextOf(*trans, TransactionFields::Analysis);
  }
  EXPECT_EQ(theirRef[true], theirRef[false]);
}

// Skip Bad Records imports in one pass: the good transactions are written, each bad one goes
// whole (every line the key gathered, the last one too) to the rejects file after the line of
// names, and the run reports its errors.
TEST_F(TransactionImportTest, SkipBadRecordsWritesTheGoodTransactionsAndRejectsTheBadOnesWhole) {
  std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Documents");
  map.keyField = 1;  // OurRef
  map.options |= kMapSkipBadRecords;
  auto pair = [](const std::string& ref, const std::string& gross) {
    Cells first = Transaction("DI", ref, "CUST", "1100", {"4000"}, {100});
    Cells second = Transaction("DI", ref, "CUST", "1100", {"4100"}, {10});
    first["Gross"] = second["Gross"] = gross;
    return std::vector<Cells>{first, second};
  };
  std::vector<Cells> rows = pair("K1", "126.50");
  for (const Cells& bad : pair("BAD1", "1.00")) rows.push_back(bad);
  rows.push_back(Transaction("DI", "K3", "CUST", "1100", {"4000"}, {5}));
  for (const Cells& bad : pair("BAD2", "2.00")) rows.push_back(bad);
  const std::string source = Source(rows);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = source.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(source.substr(at, end - at + 1));
  ASSERT_EQ(lines.size(), 8u);

  EXPECT_FALSE(Import(source)) << "the rejected lines are errors of the run";
  ASSERT_EQ(written.size(), 2u) << AllMessages();
  EXPECT_EQ(TextOf(*Stored(written[0]), TransactionFields::Description), "DI K1");
  EXPECT_EQ(TextOf(*Stored(written[1]), TransactionFields::Description), "DI K3");
  EXPECT_EQ(result.rejected, 2);
  EXPECT_TRUE(Said("Line 4: Details don")) << AllMessages();
  CFileSpec spec;
  ASSERT_TRUE(SpecifyRejectsFile(spec));
  std::ifstream in(spec.GetPathString(), std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, lines[0] + lines[3] + lines[4] + lines[6] + lines[7]);
}

TEST_F(TransactionImportTest, NegatedFilesAndAllTaxCodes) {
  // A file that signs receipts negative imports them positive.
  map.options |= kMapReceiptsNegative;
  Cells negative = Transaction("DI", "NEG", "CUST", "1100", {"4000"}, {-100});
  negative["Gross"] = "-115.00";
  // A line on a code of infinite rate whose amounts do not add up is all tax.
  Cells allTax = Transaction("DI", "ALL", "CUST", "1100", {"4000", "4100"}, {100, 0});
  allTax["Detail.TaxCode"] = std::string("S") + kGS + "A";
  allTax["Detail.Tax"] = std::string("-15") + kGS + "0";
  allTax["Detail.Gross"] = std::string("-115") + kGS + "-50";
  allTax["Detail.Debit"] = std::string("-100") + kGS + "0";
  allTax["Gross"] = "-165.00";
  ASSERT_TRUE(Import(Source({negative, allTax}))) << AllMessages();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_DOUBLE_EQ(Stored(written[0])->GetNumber(TransactionFields::Gross), 115);
  EXPECT_EQ(Lines(written[0]), std::vector<std::string>{"4000- D0.00 C100.00 T15.00 G115.00"});
  EXPECT_EQ(Lines(written[1]),
            (std::vector<std::string>{"4000- D0.00 C100.00 T15.00 G115.00", "4100- D0.00 C0.00 T50.00 G50.00"}));
  EXPECT_DOUBLE_EQ(Stored(written[1])->GetNumber(TransactionFields::TaxAmount), 65);
}

TEST_F(TransactionImportTest, CreateNamesMakesTheMissingName) {
  map.options |= kMapCreateNames;
  ASSERT_TRUE(Import(Source({Transaction("DI", "N1", "NEWCO", "1100", {"4000"}, {10})}))) << AllMessages();
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  Str255 key;
  StringToPStr("NEWCO", key);
  ASSERT_EQ(name->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(key)), noErr);
  ASSERT_EQ(name->Selection()->Count(), 1);
  ASSERT_TRUE(name->LoadAt(0));
  EXPECT_EQ(RawField16(*name, NameFields::CustomerType), 2);
  EXPECT_EQ(TextOf(*name, NameFields::RecAccount), "1100");
}

TEST_F(TransactionImportTest, FixedValuesStoreWhatStashingEachStores) {
  // Fixed values of texts and numbers into the transaction, every line of a cell of three
  // values and the name made on the way, and the lines' description, worked out once a pass:
  // the same transactions, lines and name as stashing each value for each transaction.
  map.options |= kMapCreateNames;
  map.entries.push_back({kTransactionTable, TransactionFields::User1, 0, kMapFixedValue, 0, "Fixed one"});
  map.entries.push_back({kTransactionTable, TransactionFields::UserNum, 0, kMapFixedValue, 0, "12.5"});
  map.entries.push_back({kDetailTable, DetailFields::UserText, 0, kMapFixedValue, 0, "Fixed line"});
  map.entries.push_back({kDetailTable, DetailFields::UserNum, 0, kMapFixedValue, 0, "7"});
  map.entries.push_back({kDetailTable, DetailFields::Description, 0, kMapFixedValue, 0, "Fixed description"});
  map.entries.push_back({kNameTable, NameFields::Category1, 0, kMapFixedValue, 0, "Fixed cat"});
  std::vector<std::string> stored[2];
  std::string made[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    const std::string tag = fast ? "F" : "G";
    ASSERT_TRUE(Import(Source({Transaction("DI", tag + "1", "NEW" + tag, "1100", {"4000", "4100", "4000"}, {10, 20, 30}),
                               Transaction("CI", tag + "2", "SUPP", "2000", {"5100"}, {20}),
                               Transaction("CR", tag + "3", "", "1000", {"4100", "4000"}, {1, 2}),
                               Transaction("JN", "", "", "", {"5100", "4000"}, {80, -80})})))
        << AllMessages();
    ASSERT_EQ(result.created, 4) << AllMessages();
    for (std::uint32_t sequence : written) {
      std::string fields = StoredFields(sequence);
      const std::size_t code = fields.find("=NEW" + tag + ";");
      if (code != std::string::npos) fields.replace(code, 6, "=NEW;");  // each run's own name
      stored[fast].push_back(fields);
    }
    made[fast] = StoredName("NEW" + tag);
  }
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
  EXPECT_EQ(made[true], made[false]);
  EXPECT_NE(made[true].find("=Fixed cat;"), std::string::npos) << made[true];
  EXPECT_EQ(Lines(written.front()).size(), 3u);
  for (const std::string& text : stored[true]) {
    EXPECT_NE(text.find("=Fixed one;"), std::string::npos) << text.substr(0, 80);
    EXPECT_NE(text.find("=Fixed line;"), std::string::npos) << text.substr(0, 80);
  }
}

TEST_F(TransactionImportTest, FixedValuesMadeWithTheRecordsStoreWhatStashingAfterTheReadingStores) {
  // The name's and the lines' fixed values that nothing else fills go into the name template
  // and each line as they are made; one a column fills too stays stashed after the reading,
  // and a second map line's lines take their own. The same transactions, lines and made name
  // as stashing every fixed value after the reading.
  map.options |= kMapCreateNames;
  const auto setFixed = [this](std::int16_t table, std::int16_t field, std::int16_t line, const char* text) {
    for (CMapEntry& entry : map.entries)
      if (entry.table == table && entry.field == field && entry.line == line && entry.kind == kMapFixedValue) {
        entry.text = text;
        return;
      }
    map.entries.push_back({table, field, line, kMapFixedValue, 0, std::string(text)});
  };
  setFixed(kNameTable, NameFields::DebtorTerms, 0, "30");
  setFixed(kNameTable, NameFields::Category2, 0, "Fixed cat");
  setFixed(kDetailTable, DetailFields::UserText, 1, "Fixed line");
  setFixed(kDetailTable, DetailFields::UserNum, 1, "7");
  const CMapList folded = map;
  struct SCase {
    const char* what;
    std::vector<CMapEntry> columns;  // added to the map, their cells "col" (an account on line 2)
    std::vector<const char*> stored;  // in every transaction's stored text
  };
  const SCase cases[] = {
      {"nothing else fills them", {}, {"=Fixed line;"}},
      {"a column fills them too",
       {{kDetailTable, DetailFields::UserText, 1, kMapFromColumn, 0, std::nullopt},
        {kNameTable, NameFields::Category2, 0, kMapFromColumn, 0, std::nullopt}},
       {"=Fixed line;"}},
      {"a second map line",
       {{kDetailTable, DetailFields::Account, 2, kMapFromColumn, 0, std::nullopt}},
       {"=Fixed line;", "=Second line;"}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    map = folded;
    const bool secondLine = std::string(test.what) == "a second map line";
    if (secondLine) {
      // The second line's account from its column, with a tax code of the books.
      std::erase_if(map.entries, [](const CMapEntry& entry) {
        return entry.line == 2 && entry.field == DetailFields::Account && entry.kind == kMapFixedValue;
      });
      setFixed(kDetailTable, DetailFields::TaxCode, 2, "S");
      setFixed(kDetailTable, DetailFields::UserText, 2, "Second line");
    }
    map.entries.insert(map.entries.end(), test.columns.begin(), test.columns.end());
    std::vector<std::string> stored[2];
    std::string made[2];
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(fast ? "fast" : "general");
      StImportFastPaths fastPaths(fast);
      const std::string tag = std::string(fast ? "F" : "G") + std::to_string(&test - cases);
      std::vector<Cells> rows = {Transaction("DI", tag + "1", "NEW" + tag, "1100", {"4000", "4100", "4000"}, {10, 20, 30}),
                                 Transaction("CI", tag + "2", "SUPP", "2000", {"5100"}, {20}),
                                 Transaction("CR", tag + "3", "", "1000", {"4100", "4000"}, {1, 2}),
                                 Transaction("JN", "", "", "", {"5100", "4000"}, {80, -80})};
      for (Cells& row : rows) row["Detail.UserText"] = row["Name.Category2"] = "col";
      ASSERT_TRUE(Import(Source(rows))) << AllMessages();
      ASSERT_EQ(result.created, 4) << AllMessages();
      stored[fast] = StoredMakingNew(tag);
      made[fast] = StoredName("NEW" + tag);
    }
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
    EXPECT_EQ(made[true], made[false]);
    EXPECT_NE(made[true].find("=Fixed cat;"), std::string::npos) << made[true];
    for (const std::string& text : stored[true]) {
      for (const char* part : test.stored) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
      EXPECT_EQ(text.find("=col;"), std::string::npos) << text;
    }
  }
}

TEST_F(TransactionImportTest, EachTransactionFindsTheNameTemplateCleared) {
  // The name template is given back its cleared bytes only where the last transaction
  // changed it: a refused transaction's currency, a name column's text, the worked-out
  // control accounts. Rows making names after each, with and without a name column, in one
  // pass (Skip Bad Records) and in two: the same transactions, names and refusals both ways.
  std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/Documents");
  map.options |= kMapCreateNames;
  const CMapList plain = map;
  for (const bool nameColumn : {false, true}) {
    for (const bool onePass : {true, false}) {
      SCOPED_TRACE(std::string(nameColumn ? "a name column" : "no name column") + (onePass ? ", one pass" : ", two"));
      map = plain;
      if (onePass) map.options |= kMapSkipBadRecords;
      if (nameColumn) {
        // The name's Category1 from its column alone, not the map's fixed value after it.
        std::erase_if(map.entries, [](const CMapEntry& entry) {
          return entry.table == kNameTable && entry.field == NameFields::Category1;
        });
        map.entries.push_back({kNameTable, NameFields::Category1, 0, kMapFromColumn, 0, std::nullopt});
      }
      std::vector<std::string> stored[2], made[2];
      std::int32_t rejected[2] = {};
      for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "general");
        StImportFastPaths fastPaths(fast);
        const std::string tag = std::string(fast ? "F" : "G") + (nameColumn ? "N" : "") + (onePass ? "1" : "2");
        std::vector<Cells> rows = {Transaction("DI", tag + "1", "NEW" + tag + "A", "1100", {"4000"}, {10}),
                                   Transaction("DI", tag + "2", "NEW" + tag + "B", "1100", {"4100"}, {20}),
                                   Transaction("DI", tag + "3", "CUST", "1100", {"4000"}, {40}),
                                   Transaction("CI", tag + "4", "NEW" + tag + "C", "2000", {"5100"}, {30}),
                                   Transaction("DI", tag + "5", "CUST", "1100", {"4000"}, {50})};
        rows[1]["Name.Category1"] = "First cat";
        if (onePass) rows[2]["Currency"] = "EUR";  // refused, after its currency reached the template
        ASSERT_EQ(Import(Source(rows)), !onePass) << AllMessages();
        rejected[fast] = result.rejected;
        for (std::uint32_t sequence : written) {
          std::string fields = StoredFields(sequence);
          for (std::size_t code; (code = fields.find(tag)) != std::string::npos;) fields.replace(code, tag.size(), "");
          stored[fast].push_back(fields);
        }
        for (const char* code : {"A", "B", "C"}) made[fast].push_back(StoredName("NEW" + tag + code));
      }
      EXPECT_EQ(stored[true], stored[false]);
      EXPECT_EQ(stored[true].size(), onePass ? 4u : 5u);
      EXPECT_EQ(made[true], made[false]);
      EXPECT_EQ(rejected[true], rejected[false]);
      EXPECT_EQ(made[true][1].find("=First cat;") != std::string::npos, nameColumn) << made[true][1];
      EXPECT_EQ(made[true][2].find("=First cat;"), std::string::npos) << made[true][2];
    }
  }
}

TEST_F(TransactionImportTest, PostingAsTheyImportEqualsPostingAfterwards) {
  const std::string source = Source({Invoice("P1"), Transaction("CI", "B1", "SUPP", "2000", {"5000"}, {200}),
                                     Transaction("CR", "R1", "", "1000", {"4000"}, {20}),
                                     Transaction("JN", "", "", "", {"5000", "4000"}, {80, -80})});
  const std::map<std::string, double> start = Balances();
  const std::string mapPath = folder + "/transactions.impo";
  ASSERT_EQ(WriteImportMap(map, mapPath), noErr);
  AssociativeList parameters;
  parameters.Add("post", "true");
  std::string output;
  ASSERT_EQ(APIImport(source, "", mapPath, output, parameters), "") << AllMessages();
  EXPECT_EQ(output, "created: 4; updated: 0");
  // Replacing an earlier transaction by a file whose receipts and journals cannot replace
  // one is refused whole: nothing is written.
  AssociativeList update;
  update.Add("update", "true");
  update.Add("seqnum", std::to_string(written.empty() ? 1 : written[0]));
  const std::int32_t count = Count(kTransactionTable);
  EXPECT_NE(APIImport(source, "", mapPath, output, update), "");
  EXPECT_EQ(Count(kTransactionTable), count);
  std::map<std::string, double> posted = Balances();
  EXPECT_NE(posted, start);

  // The same file imported unposted, then posted by the posting command, moves the ledgers
  // by the same amounts.
  ASSERT_EQ(APIImport(source, "", mapPath, output, AssociativeList()), "") << AllMessages();
  EXPECT_EQ(Balances(), posted) << "an unposted import changed the ledgers";
  Owned<CSelection> unposted(NewSelection(kTransactionTable));
  Str255 status;
  StringToPStr("U", status);
  ASSERT_EQ(unposted->Search(kSearchNew, TransactionFields::Status, kRelationEqual, std::intptr_t(status)), noErr);
  ASSERT_EQ(unposted->Count(), 4);
  ASSERT_TRUE(PostSelectedTransactions(*unposted, kPostSilently, -1));
  const std::map<std::string, double> twice = Balances();
  for (const auto& [ledger, balance] : twice)
    EXPECT_NEAR(balance - posted.at(ledger), posted.at(ledger) - start.at(ledger), 0.005) << ledger;
}

// Imported and posted with their references handed out from one copy of the sequences
// (written back once, as the import ends) and then one number at a time, the same file's
// journals, invoices and receipts of both periods move every ledger alike, and the second
// run's numbers follow on from the last the first took.
TEST_F(TransactionImportTest, ReferencesOfABatchFollowOnAsOneAtATimeAndPostAlike) {
  Cells earlier = Transaction("JN", "", "", "", {"5000", "4000"}, {30, -30});
  earlier["TransDate"] = DateText(20, 1, 2024);
  const std::string source =
      Source({Transaction("JN", "", "", "", {"5000", "4000"}, {80, -80}), Invoice(""), earlier,
              Transaction("CR", "", "", "1000", {"4000"}, {20}), Invoice(""),
              Transaction("JN", "", "", "", {"5000", "4000"}, {12.5, -12.5})});
  std::vector<std::string> references[2];
  std::map<std::string, double> moved[2];
  for (const bool batched : {true, false}) {
    SCOPED_TRACE(batched ? "batched" : "one at a time");
    StPostingFastPaths paths(batched);
    const std::map<std::string, double> before = Balances();
    ASSERT_TRUE(Import(source, true)) << AllMessages();
    ASSERT_EQ(written.size(), 6u);
    for (const std::uint32_t sequence : written) {
      OwnedRecord trans = Stored(sequence);
      EXPECT_TRUE(static_cast<CTransaction&>(*trans).IsPosted());
      references[batched].push_back(TextOf(*trans, TransactionFields::OurRef));
    }
    for (const auto& [ledger, balance] : Balances()) moved[batched][ledger] = balance - before.at(ledger);
  }
  EXPECT_EQ(moved[false], moved[true]);
  // Every type's numbers go on from where the batched run left its sequence: three
  // journals, two invoices and a receipt a run.
  ASSERT_EQ(references[true][0].substr(0, 2), "JN");
  const int ofItsType[6] = {3, 2, 3, 1, 2, 3};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(references[true][i]);
    std::string next = references[true][i];
    for (int taken = 0; taken < ofItsType[i]; ++taken) IncrementCodeSuffix(next, 0, false, 1);
    EXPECT_EQ(references[false][i], next);
  }
}

// Killed at a journalled write of its run (or ended without a close once the run is
// through), an import whose references come from one copy of the sequences, written back
// only as it ends, leaves none of the numbers its transactions took to be handed out
// again: reopened with the journal replayed, the same file imported and posted again takes
// new numbers, no two transactions share a reference, and the books balance. The same
// with each number read and written one at a time.
TEST_F(TransactionImportTest, AKilledImportLeavesNoReferenceToBeHandedOutAgain) {
  // Every reference worked out by the import.
  for (CMapEntry& entry : map.entries)
    if (entry.table == kTransactionTable && entry.field == TransactionFields::OurRef) entry.kind = kMapWorkItOut;
  std::vector<Cells> rows;
  for (int i = 0; i < 12; ++i) {
    if (i % 3 == 0) rows.push_back(Transaction("JN", "", "", "", {"5000", "4000"}, {10.0 + i, -10.0 - i}));
    if (i % 3 == 1) rows.push_back(Invoice(""));
    if (i % 3 == 2) rows.push_back(Transaction("CR", "", "", "1000", {"4000"}, {5.0 + i}));
  }
  const std::string source = Source(rows);
  ASSERT_TRUE(SetReferenceSequence(RefCode("DI"), "INV0100"));
  ASSERT_TRUE(SetReferenceSequence(RefCode("CR"), "RC0100"));
  ASSERT_TRUE(CloseDocument(true));
  const std::string pristine = folder + "/Pristine.brantovale";
  std::filesystem::copy_file(path, pristine);
  // Every stored reference; a reference stored twice fails the test.
  const auto references = [] {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Selection()->SelectAll();
    std::set<std::string> seen;
    for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i) {
      EXPECT_TRUE(trans->LoadAt(i));
      const std::string ref = TextOf(*trans, TransactionFields::OurRef);
      EXPECT_FALSE(ref.empty());
      EXPECT_TRUE(seen.insert(ref).second) << ref << " stored twice";
    }
    return seen;
  };
  for (const bool batched : {true, false}) {
    StPostingFastPaths paths(batched);
    // The run's journalled writes, counted on a copy thrown away.
    long writes = 0;
    {
      std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
      ASSERT_TRUE(Open().opened);
      MRecordJournal* session = gRecordJournal;
      posting_books::CJournalTap counter(session, [&writes] { ++writes; });
      gRecordJournal = &counter;
      ASSERT_TRUE(Import(source, true)) << AllMessages();
      gRecordJournal = session;
      ASSERT_TRUE(CloseDocument(false));
    }
    ASSERT_GT(writes, 3);
    // At the first write, a third and two thirds of the way, at the last, and never: the run
    // ends and the process with it, unclosed (0) or after the close (-1).
    for (const long killAt : {1L, writes / 3, 2 * writes / 3, writes, 0L, -1L}) {
      SCOPED_TRACE(testing::Message() << (batched ? "batched" : "one at a time") << ", killed at write " << killAt
                                      << " of " << writes);
      std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
      std::fflush(nullptr);
      const pid_t child = fork();
      if (child == 0) {
        if (!Open().opened) _exit(3);
        MRecordJournal* session = gRecordJournal;
        long left = killAt;
        posting_books::CJournalTap killer(session, [&left] {
          if (--left == 0) kill(getpid(), SIGKILL);
        });
        gRecordJournal = &killer;
        const bool ran = Import(source, true);
        gRecordJournal = session;
        _exit(ran && (killAt >= 0 || CloseDocument(true)) ? 0 : 4);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_EQ(WIFSIGNALED(status), killAt > 0) << status;
      if (WIFEXITED(status)) ASSERT_EQ(WEXITSTATUS(status), 0);
      const DocumentOpenOutcome outcome = Open();
      ASSERT_TRUE(outcome.opened) << outcome.message;
      const std::size_t kept = references().size();
      if (killAt <= 0) EXPECT_EQ(kept, rows.size());
      ASSERT_TRUE(Import(source, true)) << AllMessages();
      EXPECT_EQ(references().size(), kept + rows.size());
      double sum = 0;
      for (const auto& [ledger, balance] : Balances()) sum += balance;
      EXPECT_NEAR(sum, 0, 0.005);
      ASSERT_TRUE(CloseDocument(false));
    }
  }
}

TEST_F(TransactionImportTest, PostingAsTheyImportCountsWhatThePostingLeavesUnposted) {
  // A transaction on hold is imported but not posted: the run says so, the others post.
  Cells held = Invoice("H1");
  held["Hold"] = "1";
  const std::string mapPath = folder + "/transactions.impo";
  ASSERT_EQ(WriteImportMap(map, mapPath), noErr);
  AssociativeList parameters;
  parameters.Add("post", "true");
  std::string output;
  EXPECT_EQ(APIImport(Source({Invoice("P1"), held, Invoice("P2")}), "", mapPath, output, parameters),
            "1 imported transaction(s) could not be posted")
      << AllMessages();
  Owned<CSelection> unposted(NewSelection(kTransactionTable));
  Str255 status;
  StringToPStr("U", status);
  ASSERT_EQ(unposted->Search(kSearchNew, TransactionFields::Status, kRelationEqual, std::intptr_t(status)), noErr);
  EXPECT_EQ(unposted->Count(), 1);
  EXPECT_EQ(Count(kTransactionTable), 3);
}

// Counts the transactions the record file adds and rewrites, passing every change on.
class CTransactionWrites : public MRecordJournal {
 public:
  CTransactionWrites() : mInner(gRecordJournal) { gRecordJournal = this; }
  ~CTransactionWrites() override { gRecordJournal = mInner; }
  void JournalBeforeChange() override {
    if (mInner) mInner->JournalBeforeChange();
  }
  void JournalAddRecord(const void* record, std::uint32_t length, std::int16_t table, std::uint32_t address,
                        std::uint32_t sequence) override {
    if (table == kTransactionTable) ++added;
    if (mInner) mInner->JournalAddRecord(record, length, table, address, sequence);
  }
  void JournalModifyRecord(const void* record, std::uint32_t length, std::int16_t table, std::uint32_t address,
                           std::uint32_t sequence) override {
    if (table == kTransactionTable) ++rewritten;
    if (mInner) mInner->JournalModifyRecord(record, length, table, address, sequence);
  }
  void JournalDeleteRecord(std::int16_t table, std::uint32_t address, std::uint32_t sequence) override {
    if (mInner) mInner->JournalDeleteRecord(table, address, sequence);
  }
  int added = 0;
  int rewritten = 0;

 private:
  MRecordJournal* mInner;
};

TEST_F(TransactionImportTest, PostingAsWrittenPostsWhatPostingAfterTheImportPosts) {
  // Every kind the posting treats its own way: names' invoices, a receipt into the bank, a
  // journal, a line back-posted from January, one on hold (imported, not posted), a sale
  // to a name, and a sale of an item (posted after its write: an item's posting may cost
  // its lines again).
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Clear();
  SetText(*item, ProductFields::Code, "SVC");
  SetText(*item, ProductFields::COGAcct, "5000");
  SetField32(*item, ProductFields::Flags, 0x4);  // sold
  ASSERT_EQ(item->Write(), noErr);
  const auto rows = [](const std::string& tag) {
    Cells held = Invoice(tag + "H");
    held["Hold"] = "1";
    Cells january = Transaction("CI", tag + "J", "SUPP", "2000", {"5000", "5100"}, {40, 4});
    january["TransDate"] = DateText(20, 1, 2024);
    Cells itemSale = Transaction("DI", tag + "I", "CUST", "1100", {"4000"}, {25});
    itemSale["Detail.StockCode"] = "SVC";
    return std::vector<Cells>{Invoice(tag + "1"), held, january, Transaction("CR", tag + "R", "", "1000", {"4000"}, {20}),
                              Transaction("JN", "", "", "", {"5000", "4000"}, {80, -80}), Invoice(tag + "2"),
                              Transaction("CR", tag + "S", "CUST", "1000", {"4000"}, {30}), itemSale};
  };
  std::vector<std::string> stored[2];
  std::map<std::string, double> moved[2];
  std::vector<double> names[2];
  int rewritten[2] = {0, 0};
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "as written" : "afterwards");
    StImportFastPaths fastPaths(fast);
    CTransactionWrites writes;
    const std::map<std::string, double> before = Balances();
    std::vector<double> namesBefore;
    for (const char* code : {"CUST", "SUPP"}) {
      OwnedRecord name = FindOneByCode(kNameTable, NameFields::Code, code);
      ASSERT_TRUE(name);
      namesBefore.push_back(name->GetNumber(NameFields::DBalance));
      namesBefore.push_back(name->GetNumber(NameFields::CCurrent));
    }
    ASSERT_TRUE(Import(Source(rows(fast ? "F" : "G")), true)) << AllMessages();
    ASSERT_EQ(result.created, 8) << AllMessages();
    EXPECT_EQ(writes.added, 8);
    rewritten[fast] = writes.rewritten;
    for (std::uint32_t sequence : written) {
      OwnedRecord trans = Stored(sequence);
      std::string text = TextOf(*trans, TransactionFields::Type) + " " + TextOf(*trans, TransactionFields::Status) +
                         " " + TextOf(*trans, TransactionFields::PostedBy) + " " +
                         std::to_string(RawField16(*trans, TransactionFields::Period)) + " " +
                         std::to_string(trans->GetNumber(TransactionFields::Gross));
      for (const std::string& line : Lines(sequence, true)) text += " | " + line;
      stored[fast].push_back(text);
    }
    double total = 0;
    for (const auto& [ledger, balance] : Balances()) {
      moved[fast][ledger] = balance - (before.count(ledger) ? before.at(ledger) : 0);
      total += balance;
    }
    EXPECT_NEAR(total, 0, 0.005) << "the trial balance";
    std::size_t n = 0;
    for (const char* code : {"CUST", "SUPP"}) {
      OwnedRecord name = FindOneByCode(kNameTable, NameFields::Code, code);
      names[fast].push_back(name->GetNumber(NameFields::DBalance) - namesBefore[n++]);
      names[fast].push_back(name->GetNumber(NameFields::CCurrent) - namesBefore[n++]);
      names[fast].push_back(RawField32(*name, NameFields::DateOfLastSale));
    }
  }
  EXPECT_EQ(stored[true], stored[false]);
  EXPECT_EQ(moved[true], moved[false]);
  EXPECT_EQ(names[true], names[false]);
  // Posted as written, only the item's sale is rewritten as posted; posted afterwards,
  // every posted transaction is.
  EXPECT_EQ(rewritten[true], 1);
  EXPECT_EQ(rewritten[false], 7);
  ASSERT_EQ(stored[true].size(), 8u);
  EXPECT_EQ(stored[true][1].substr(0, 6), "DII U ") << stored[true][1];
  for (std::size_t i : {0u, 2u, 3u, 4u, 5u, 6u, 7u})
    EXPECT_NE(stored[true][i].find(" P "), std::string::npos) << stored[true][i];
  EXPECT_NE(stored[true][2].find(" 201 "), std::string::npos) << stored[true][2];
  EXPECT_GT(names[true][0], 0) << "the invoices reached the customer";
  EXPECT_GT(names[true][2], 0) << "the receipt noted its last sale";
}

TEST_F(TransactionImportTest, EmptyCellsStoreWhatReadingEachCellStores) {
  // Empty cells' steps are decided once a pass: a field mapped twice (the later cell empty
  // or filled), a cell of several values beside an empty one, a second map line's column,
  // with and without a name column. The same transactions, lines, names and messages as
  // reading each cell.
  map.options |= kMapCreateNames;
  const CMapEntry extras[] = {
      {kDetailTable, DetailFields::SaleUnit, 1, kMapFromColumn, 0, std::nullopt},
      {kDetailTable, DetailFields::SaleUnit, 1, kMapFromColumn, 0, std::nullopt},
      {kTransactionTable, TransactionFields::User1, 0, kMapFromColumn, 0, std::nullopt},
      {kTransactionTable, TransactionFields::User1, 0, kMapFromColumn, 0, std::nullopt},
      {kDetailTable, DetailFields::UserNum, 2, kMapFromColumn, 0, std::nullopt},
      {kNameTable, NameFields::Category1, 0, kMapFromColumn, 0, std::nullopt},
  };
  // The extra columns' cells of each row, in the extras' order.
  const std::vector<std::vector<std::string>> cells = {{std::string("a") + kGS + "b", "", "u1", "", "", "C1"},
                                                       {"", "late", "", "u2", "5", ""},
                                                       {"x", "y", "", "", "", "C3"},
                                                       {"", "", "", "", "", ""}};
  const auto rows = [](const std::string& tag) {
    return std::vector<Cells>{Transaction("DI", tag + "1", "NEW" + tag, "1100", {"4000", "4100", "4000"}, {10, 20, 30}),
                              Transaction("CI", tag + "2", "SUPP", "2000", {"5100"}, {20}),
                              Transaction("CR", tag + "3", "NEW" + tag, "1000", {"4100", "4000"}, {1, 2}),
                              Transaction("JN", "", "", "", {"5100", "4000"}, {80, -80})};
  };
  // The name's Category1 from its column alone, not the map's fixed value after it.
  std::erase_if(map.entries, [](const CMapEntry& entry) {
    return entry.table == kNameTable && entry.field == NameFields::Category1 && entry.kind == kMapFixedValue;
  });
  const CMapList plain = map;
  for (const bool nameColumn : {false, true}) {
    SCOPED_TRACE(nameColumn ? "with a name column" : "without");
    map = plain;
    const std::size_t count = nameColumn ? std::size(extras) : std::size(extras) - 1;
    map.entries.insert(map.entries.end(), extras, extras + count);
    // Source leaves the extra columns, last in the map, empty: their cells are put in.
    const auto source = [&](const std::vector<Cells>& made) {
      const std::string text = Source(made);
      std::size_t at = text.find('\n') + 1, row = 0;
      std::string out = text.substr(0, at);
      for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++row) {
        out += text.substr(at, end - at - count);
        for (std::size_t i = 0; i < count; ++i) out += "\t" + cells[row][i];
        out += "\n";
      }
      return out;
    };
    std::vector<std::string> stored[2], said[2];
    std::string made[2];
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(fast ? "fast" : "general");
      StImportFastPaths fastPaths(fast);
      const std::string tag = std::string(fast ? "F" : "G") + (nameColumn ? "N" : "");
      ASSERT_TRUE(Import(source(rows(tag)))) << AllMessages();
      ASSERT_EQ(result.created, 4) << AllMessages();
      stored[fast] = StoredMakingNew(tag);
      made[fast] = StoredName("NEW" + tag);
      // Bad rows: an empty type, and an empty account on a line with amounts.
      std::vector<Cells> bad = rows(tag + "B");
      bad[1]["Type"] = "";
      bad[2]["Detail.Account"] = std::string(kGS) + "4000";
      gMessages.clear();
      EXPECT_FALSE(Import(source(bad)));
      said[fast] = gMessages;
    }
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
    EXPECT_NE(stored[true][0].find("=b;"), std::string::npos) << "a cell's second value on the second line";
    EXPECT_NE(stored[true][1].find("=late;"), std::string::npos) << "the later column of a field mapped twice";
    EXPECT_NE(stored[true][1].find("=u2;"), std::string::npos);
    EXPECT_EQ(made[true], made[false]);
    // The name made by the first row, updated by the third's column.
    EXPECT_EQ(made[true].find("=C3;") != std::string::npos, nameColumn) << made[true];
    EXPECT_EQ(said[true], said[false]);
    EXPECT_GE(said[true].size(), 2u);
  }
}

// The line's tax and gross worked out, and read from the map's last columns too, which a
// short line does not reach: given as empty cells, they are not worked out, and the line
// that does not balance is refused at its line; lines that reach them read them. The same
// messages and stored fields both ways.
TEST_F(TransactionImportTest, DetailColumnsBeyondAShortLineAreGivenEmpty) {
  for (CMapEntry& entry : map.entries)
    if (entry.table == kDetailTable && (entry.field == DetailFields::Tax || entry.field == DetailFields::Gross))
      entry.kind = kMapWorkItOut;
  const CMapEntry extras[] = {{kDetailTable, DetailFields::Tax, 1, kMapFromColumn, 0, std::nullopt},
                              {kDetailTable, DetailFields::Gross, 1, kMapFromColumn, 0, std::nullopt}};
  map.entries.insert(map.entries.end(), std::begin(extras), std::end(extras));
  // The rows' lines, those named cut short of as many of the last columns.
  const auto source = [&](const std::string& tag, const std::map<std::size_t, int>& shortRows) {
    std::vector<Cells> rows;
    for (std::size_t i = 0; i < 3; ++i)
      rows.push_back(Transaction("DI", tag + std::to_string(i), "CUST", "1100", {"4000"}, {double(10 + i)}));
    const std::string text = Source(rows);
    std::string out;
    std::size_t row = 0;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++row) {
      std::string line = text.substr(at, end - at);
      const auto cut = shortRows.find(row);
      for (int k = 0; cut != shortRows.end() && k < cut->second; ++k) line.erase(line.rfind('\t'));
      out += line + "\n";
    }
    return out;
  };
  const SBothWays run = ImportBothWays(
      [this](const std::string& text) { return Import(text); },
      [&](const std::string& tag, bool bad) { return bad ? source(tag, {{1, 1}, {2, 2}}) : source(tag, {}); },
      [this](const std::string& tag) {
        std::vector<std::string> described;
        for (std::uint32_t sequence : written) {
          std::string fields = StoredFields(sequence);
          for (std::size_t at; (at = fields.find(tag + std::to_string(described.size()))) != std::string::npos;)
            fields.replace(at, tag.size() + 1, "#");  // each run's own reference
          described.push_back(fields);
        }
        return described;
      });
  EXPECT_EQ(run.said[true], run.said[false]);
  ASSERT_FALSE(run.said[true].empty());
  ASSERT_EQ(run.stored[true].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(run.stored[true][i], run.stored[false][i]) << i;
}

// The prompt payment's amount worked out from the gross, which is read from one of the map's
// last three columns: an empty gross cell gives the gross (the transaction is then refused,
// its lines not matching it) rather than letting it be worked out from the lines, whether the
// run of empty cells it lies in reaches the end of the map or a filled cell. The same messages
// and stored fields both ways.
TEST_F(TransactionImportTest, AnEmptyGrossCellGivesTheGrossThePromptPaymentNeeds) {
  using namespace TransactionFields;
  for (CMapEntry& entry : map.entries)
    if (entry.table == kTransactionTable && entry.field == PromptPaymentAmt) entry.kind = kMapWorkItOut;
  std::erase_if(map.entries, [](const CMapEntry& entry) {
    return entry.kind == kMapFromColumn && entry.table == kTransactionTable &&
           (entry.field == Gross || entry.field == TheirRef || entry.field == User1);
  });
  const CMapEntry extras[] = {{kTransactionTable, Gross, 0, kMapFromColumn, 0, std::nullopt},
                              {kTransactionTable, TheirRef, 0, kMapFromColumn, 0, std::nullopt},
                              {kTransactionTable, User1, 0, kMapFromColumn, 0, std::nullopt}};
  map.entries.insert(map.entries.end(), std::begin(extras), std::end(extras));
  // Each row's gross (or its own), reference and User1.
  using Row = std::array<std::string, 3>;
  const std::string own = "own";
  const std::vector<Row> good = {{own, "", ""}, {own, "r", ""}, {own, "", "u"}, {"", "r", "u"}};
  const std::vector<Row> bad = {{own, "", ""}, {"", "", ""}, {"", "", "u"}, {"", "r", ""}};
  const auto source = [&](const std::string& tag, const std::vector<Row>& cells, bool goodRows) {
    std::vector<Cells> rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      rows.push_back(Invoice(tag + std::to_string(i)));
      if (cells[i][0] != own) rows.back()["Gross"] = cells[i][0];
      // A good row's empty gross balances lines of nothing.
      if (goodRows && cells[i][0].empty()) rows.back() = Transaction("JN", tag + std::to_string(i), "", "", {}, {});
      rows.back()["TheirRef"] = cells[i][1];
      rows.back()["User1"] = cells[i][2];
    }
    return Source(rows);
  };
  const SBothWays run = ImportBothWays(
      [this](const std::string& text) { return Import(text); },
      [&](const std::string& tag, bool refused) { return refused ? source(tag, bad, false) : source(tag, good, true); },
      [this](const std::string&) {
        std::vector<std::string> described;
        for (std::uint32_t sequence : written) {
          OwnedRecord trans = Stored(sequence);
          described.push_back(TextOf(*trans, TheirRef) + " " + TextOf(*trans, User1) + " " +
                              std::to_string(trans->GetNumber(Gross)) + " " +
                              std::to_string(trans->GetNumber(PromptPaymentAmt)));
        }
        return described;
      });
  EXPECT_EQ(run.said[true], run.said[false]);
  ASSERT_EQ(run.stored[true].size(), good.size());
  EXPECT_EQ(run.stored[true], run.stored[false]);
}

}  // namespace

// A column's texts that come again (types, names, accounts, tax codes) are stashed from bytes
// worked out once, a few kept at a time, and the rows written take the lines' fields straight:
// with more texts than are kept, some given in lower case, a long line description, every
// stored field of the transactions and their lines is what each cell stashed alone stores.
TEST_F(TransactionImportTest, RepeatedColumnTextsStoreWhatEachCellStores) {
  const std::vector<std::string> accounts = {"4000", "4100", "5000", "5100", "4000", "5000", "4100", "5100"};
  const auto rows = [&](const std::string& tag) {
    std::vector<Cells> made;
    for (std::size_t i = 0; i < 24; ++i) {
      const bool sale = i % 3 != 2;
      Cells row = Transaction(sale ? "DI" : "CI", tag + std::to_string(i), sale ? (i % 2 ? "cust" : "CUST") : "SUPP",
                              sale ? "1100" : "2000", {accounts[i % 8], accounts[(i + 3) % 8]},
                              {double(10 + i), double(i % 4) + 0.5});
      if (i == 0) {
        // One line, its description read whole: a long text of multi-byte letters.
        row = Transaction("DI", tag + "0", "CUST", "1100", {"4000"}, {12});
        row["Detail.Description"].clear();
        for (int k = 0; k < 50; ++k) row["Detail.Description"] += "Zürich Straße ";
      }
      row["TransDate"] = DateText(int(1 + i % 5), 2, 2024);
      made.push_back(row);
    }
    return made;
  };
  std::vector<std::string> stored[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    ASSERT_TRUE(Import(Source(rows(fast ? "F" : "G")), true)) << AllMessages();
    ASSERT_EQ(result.created, 24) << AllMessages();
    for (std::uint32_t sequence : written) stored[fast].push_back(StoredFields(sequence));
  }
  ASSERT_EQ(stored[true].size(), 24u);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
  EXPECT_NE(stored[true][1].find("=CUST;"), std::string::npos) << "a name given in lower case is upper-cased";
}

// A filled cell whose text reading and fitting leave as it is goes straight into its field;
// every other text is read as before. On tab- and comma-separated files, cells at the edges:
// multi-byte text that fits its field and text cut inside a character, text longer than its
// field, codes in lower case, mended at signs, a line break and a sub-field separator in a
// cell, a line that is not UTF-8, numbers and dates with blanks, a field mapped twice, quoted
// separators, lines with fewer and more cells than the map, descriptions within and past the
// long-text limit. The same stored fields, made name and messages both ways.
TEST_F(TransactionImportTest, PlainCellsStoreWhatReadingEachCellStores) {
  map.options |= kMapCreateNames;
  const CMapEntry extras[] = {
      {kTransactionTable, TransactionFields::User1, 0, kMapFromColumn, 0, std::nullopt},
      {kTransactionTable, TransactionFields::User1, 0, kMapFromColumn, 0, std::nullopt},
      {kTransactionTable, TransactionFields::DueDate, 0, kMapFromColumn, 0, std::nullopt},
      {kDetailTable, DetailFields::SaleUnit, 1, kMapFromColumn, 0, std::nullopt},
      {kDetailTable, DetailFields::UserNum, 1, kMapFromColumn, 0, std::nullopt},
      {kTransactionTable, TransactionFields::TheirRef, 0, kMapFromColumn, 0, std::nullopt},
      {kTransactionTable, TransactionFields::Analysis, 0, kMapFromColumn, 0, std::nullopt},
      {kNameTable, NameFields::Category1, 0, kMapFromColumn, 0, std::nullopt},
  };
  std::erase_if(map.entries, [](const CMapEntry& entry) {
    return entry.kind == kMapFromColumn &&
           ((entry.table == kTransactionTable &&
             (entry.field == TransactionFields::TheirRef || entry.field == TransactionFields::Analysis ||
              entry.field == TransactionFields::User1 || entry.field == TransactionFields::DueDate)) ||
            (entry.table == kNameTable && entry.field == NameFields::Category1));
  });
  map.entries.insert(map.entries.end(), std::begin(extras), std::end(extras));
  const std::string u = "\xC3\xBC";  // a two-byte letter
  std::string fits = "a", cut = "ab";
  for (int k = 0; k < 15; ++k) fits += u;  // 31 bytes: TheirRef's most
  for (int k = 0; k < 15; ++k) cut += u;   // 32: cut inside the last letter
  const std::string due = DateText(20, 2, 2024);
  // The extras' cells of each row, in their order.
  const std::vector<std::vector<std::string>> cells = {
      {"first", "second", due, "box", "2.5", fits, "plain", "C1"},
      {"", "second", " " + due, "St" + u + "ck", "1 000.5", cut, "ABCDEFGHIJKLMNOP", "C2"},
      {"Ref@1", "", due + " ", "St" + u, " 7", "A@B", u + u + u, "lower"},
      {"one\x0Btwo", "a\x1D" "b", "", "b\x1D" "c", "x", "caf\xE9", "ok", ""},
      {"with, comma", "quote \"q\"", "", "", "", "tab\there", "a,b", ""},
      {"short"},
      {"long", "b", due, "c", "3", "d", "e", "f", "beyond", "the map"},
  };
  const auto rows = [&](const std::string& tag) {
    std::vector<Cells> made;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      Cells row = Transaction(i % 2 ? "CI" : "DI", tag + std::to_string(i), i % 2 ? "SUPP" : "CUST",
                              i % 2 ? "2000" : "1100", {"4000", "5100"}, {double(10 + i), 2.5});
      // Descriptions read whole: multi-byte text within the long-text limit, past it, with a
      // line break; a line's description of one value.
      std::string across;
      for (int k = 0; k < 60; ++k) across += "Z" + u + "rich Stra" + u + "e ";  // 960 bytes
      if (i == 0) row["Description"] = across;
      if (i == 1) row["Description"] = across + std::string(59, 'y') + u + "tail";  // the limit splits a letter
      if (i == 2) row["Description"] = across + across;
      if (i == 3) row["Description"] = "one\x0Btwo";
      if (i == 5) row["Detail.Description"] = across;
      if (i == 0) row["ToFrom"] = "To " + u + std::string(250, 'x');  // 255 bytes, never cut
      if (i == 3) row["ToFrom"] = "one\x0Btwo";
      if (i == 2) row["Type"] = "di";
      if (i == 3) row["Detail.TaxCode"] = std::string("s") + kGS + "S";
      if (i == 4) row["NameCode"] = "NEW" + tag;
      made.push_back(row);
    }
    return made;
  };
  // Tabs: each line's extras put in at its end. Commas: no line of names, every cell quoted,
  // quotes doubled.
  const auto source = [&](const std::vector<Cells>& made, bool commas) {
    const std::string text = Source(made);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    std::string out;
    for (std::size_t row = commas ? 1 : 0; row < lines.size(); ++row) {
      std::vector<std::string> fields;
      for (std::size_t at = 0;; ) {
        const std::size_t end = lines[row].find('\t', at);
        fields.push_back(lines[row].substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
      }
      if (row > 0) {
        fields.resize(fields.size() - std::size(extras));
        for (const std::string& cell : cells[row - 1]) fields.push_back(cell);
      }
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += commas ? "," : "\t";
        if (!commas) {
          out += fields[i];
          continue;
        }
        std::string quoted = fields[i];
        for (std::size_t q = 0; (q = quoted.find('"', q)) != std::string::npos; q += 2) quoted.insert(q, "\"");
        out += "\"" + quoted + "\"";
      }
      out += "\n";
    }
    return out;
  };
  const CMapList tabs = map;
  for (const bool commas : {false, true}) {
    SCOPED_TRACE(commas ? "commas" : "tabs");
    map = tabs;
    if (commas) map.format = kFormatCommas;
    std::vector<std::string> stored[2], said[2];
    std::string made[2];
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(fast ? "fast" : "general");
      StImportFastPaths fastPaths(fast);
      const std::string tag = std::string(fast ? "F" : "G") + (commas ? "C" : "T");
      gMessages.clear();
      ASSERT_TRUE(Import(source(rows(tag), commas))) << AllMessages();
      ASSERT_EQ(result.created, std::int32_t(cells.size())) << AllMessages();
      for (std::uint32_t sequence : written) {
        OwnedRecord trans = Stored(sequence);
        std::string description = trans->GetFieldString(TransactionFields::Description);
        if (const std::size_t at = description.find(tag); at != std::string::npos) description.erase(at, tag.size());
        std::string fields = TextOf(*trans, TransactionFields::OurRef).substr(tag.size()) + ";" + description + ";" +
                             StoredFields(sequence);
        for (std::size_t code; (code = fields.find("=NEW" + tag + ";")) != std::string::npos;)
          fields.replace(code, 5 + tag.size(), "=NEW;");
        stored[fast].push_back(fields);
      }
      made[fast] = StoredName("NEW" + tag);
      // A text not in UTF-8 is logged where a line is read: once when the check pass keeps its
      // reading, in both passes otherwise.
      std::erase_if(gMessages, [](const std::string& message) { return message.starts_with("text not utf8"); });
      for (std::string message : gMessages) {
        for (std::size_t at; (at = message.find(tag)) != std::string::npos;) message.erase(at, tag.size());
        said[fast].push_back(message);
      }
    }
    ASSERT_EQ(stored[true].size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
    EXPECT_EQ(made[true], made[false]);
    EXPECT_EQ(said[true], said[false]);
    EXPECT_NE(stored[true][0].find("=" + fits + ";"), std::string::npos) << "multi-byte text that fits";
    EXPECT_NE(stored[true][1].find("=ab" + fits.substr(3) + ";"), std::string::npos) << "cut on a whole letter";
    EXPECT_NE(stored[true][0].find("=second;"), std::string::npos) << "the later column of a field mapped twice";
    EXPECT_NE(stored[true][2].find("=A_B;"), std::string::npos) << "a reference's at sign mended";
    EXPECT_NE(stored[true][4].find("=quote \"q\";"), std::string::npos);
    // A tab splits the tab-separated line there, one cell more than the map's.
    EXPECT_EQ(stored[true][4].find("=a,b;") != std::string::npos, commas) << "a quoted separator";
  }
}

// A cell's parts, read in turn, store as when each part is sought by its number: parts empty
// at either end or in the middle, more parts in one column than another, line breaks inside
// a line's description, a multi-byte and an ANSI description, codes in lower case and a
// reference to mend.
TEST_F(TransactionImportTest, ACellsPartsStoreAsWhenEachIsSoughtByNumber) {
  std::vector<std::string> stored[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    std::vector<Cells> rows = {Transaction("DI", fast ? "FI1" : "GI1", "CUST", "1100", {"4000", "4100", "4000"},
                                           {100, 50, 25}),
                               Transaction("JN", "", "", "", {"5100", "4000"}, {80, -80})};
    rows[0]["Detail.Description"] = std::string("first\x0Bsecond") + kGS + "Z\xC3\xBCrich" + kGS + "caf\xE9";
    rows[0]["Detail.TaxCode"] = std::string("s") + kGS + "S" + kGS + "s";
    rows[1]["Detail.Description"] = std::string(kGS) + "second only" + kGS + kGS;
    rows[1]["Detail.TaxCode"] = kGS;
    rows[1]["TheirRef"] = "ref@1 x";  // mended: the '@' goes, the blank stays
    ASSERT_TRUE(Import(Source(rows))) << AllMessages();
    for (const std::uint32_t sequence : written) stored[fast].push_back(StoredFields(sequence));
  }
  ASSERT_EQ(stored[true].size(), 2u);
  EXPECT_EQ(stored[true], stored[false]);
  EXPECT_NE(stored[true][0].find("=first\rsecond;"), std::string::npos) << stored[true][0];
  EXPECT_NE(stored[true][0].find("=Z\xC3\xBCrich;"), std::string::npos);
  EXPECT_NE(stored[true][0].find("=caf\xC3\xA9;"), std::string::npos) << "the ANSI part read as such";
  EXPECT_NE(stored[true][1].find("=second only;"), std::string::npos);
  EXPECT_NE(stored[true][1].find("=ref_1 x;"), std::string::npos) << stored[true][1];
}

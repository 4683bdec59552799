// The reading of a line's cells by their columns' steps against reading each cell: dates and
// amounts of every setting's plain shapes (which the setting's own scan reads), the shapes
// only the general reading takes, empty cells of worked-out fields, and bad cells (a bad date,
// a bad amount, a code too long) give the same transactions and the same messages at the
// same lines either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/import_fast_paths.h"
#include "import/transaction_import_test_util.h"
#include "platform/locale_settings.h"
#include "storage/field_codec.h"
#include "storage/storage_fast_paths.h"

namespace {

using namespace trn_import_test;

// A number and date setting: the decimal point and thousands separator of amounts, the date
// order ('0' month first, '1' day first, '2' year first) and separator.
struct SSetting {
  const char* name;
  const char* decimal;
  const char* thousands;
  char order;
  unsigned char separator;
};

// Sets the setting for a scope (the date form after the locale, which sets its own), and
// English month first back after it.
class StSetting {
 public:
  explicit StSetting(const SSetting& setting) {
    LocaleSettings locale = LocaleSettings::EnglishMonthFirst();
    locale.decimalSeparator = setting.decimal;
    locale.monetaryThousandsSeparator = setting.thousands;
    SetCurrentLocale(locale);
    StartNumFormatter().INumFormatter();
    mForm.emplace(setting.order, setting.separator);
  }
  ~StSetting() {
    mForm.reset();
    SetCurrentLocale(LocaleSettings::EnglishMonthFirst());
    StartNumFormatter().INumFormatter();
  }
  StSetting(const StSetting&) = delete;
  StSetting& operator=(const StSetting&) = delete;

 private:
  std::optional<StDateForm> mForm;
};

class TransactionColumnStepsTest : public TransactionImportTest {
 protected:
  // A one-line receipt or payment of net and tax (each line's cells of one value, as the
  // year's file has them), the amounts as given.
  static Cells Receipt(const std::string& type, const std::string& ref, const std::string& date, const std::string& net,
                       const std::string& tax, const std::string& gross) {
    const bool receipt = type == "CR";
    return {{"Type", type},         {"OurRef", ref},
            {"NameCode", receipt ? "CUST" : "SUPP"}, {"Contra", "1000"},
            {"TransDate", date},    {"Description", type + " " + ref},
            {"Gross", gross},       {"Detail.Account", receipt ? "4000" : "5100"},
            {"Detail.Debit", net},  {"Detail.Tax", tax},
            {"Detail.Gross", gross}, {"Detail.TaxCode", "S"},
            {"Detail.Description", "line"}};
  }
  // The source's lines cut after their last filled cell.
  static std::string CutAfterLastCells(std::string text) {
    for (std::size_t at; (at = text.find("\t\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  }
  // The map's columns of the names first, in that order (a name's first column only: a
  // later one of the same name is another map line's), the others after them as they were.
  void ColumnsFirst(const std::vector<std::string>& order) {
    std::vector<CMapEntry> front, rest;
    for (const CMapEntry& entry : map.entries) {
      const bool taken = std::any_of(front.begin(), front.end(), [&entry](const CMapEntry& other) {
        return ColumnName(other) == ColumnName(entry);
      });
      const bool ordered = std::find(order.begin(), order.end(), ColumnName(entry)) != order.end();
      (ordered && !taken ? front : rest).push_back(entry);
    }
    ASSERT_EQ(front.size(), order.size());
    std::sort(front.begin(), front.end(), [&order](const CMapEntry& a, const CMapEntry& b) {
      return std::find(order.begin(), order.end(), ColumnName(a)) < std::find(order.begin(), order.end(), ColumnName(b));
    });
    map.entries = front;
    map.entries.insert(map.entries.end(), rest.begin(), rest.end());
  }
  // What an import said and stored, the tag its rows carry taken out so that the two ways'
  // runs compare; whether it imported.
  struct SOutcome {
    bool imported = false;
    std::vector<std::string> said, stored;
  };
  SOutcome ImportTagged(const std::string& content, const std::string& tag) {
    const auto untagged = [&tag](std::string text) {
      for (std::size_t at; (at = text.find(tag)) != std::string::npos;) text.erase(at, tag.size());
      return text;
    };
    SOutcome outcome;
    gMessages.clear();
    outcome.imported = Import(content);
    for (const std::string& message : gMessages) outcome.said.push_back(untagged(message));
    if (outcome.imported)
      for (std::uint32_t sequence : written) outcome.stored.push_back(untagged(StoredFields(sequence)));
    return outcome;
  }
  // The import of the source made for a tag, either way: the same messages and the same
  // transactions, imported (good) or not, with the stored count when imported; the messages.
  std::vector<std::string> BothWays(const std::function<std::string(const std::string& tag)>& source, bool good,
                                    std::size_t count) {
    std::vector<std::string> said[2], stored[2];
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(fast ? "fast" : "general");
      StImportFastPaths paths(fast);
      const std::string tag = fast ? "ZQF" : "ZQG";
      const SOutcome outcome = ImportTagged(source(tag), tag);
      EXPECT_EQ(outcome.imported, good) << AllMessages();
      said[fast] = outcome.said;
      stored[fast] = outcome.stored;
    }
    EXPECT_EQ(said[true], said[false]);
    EXPECT_EQ(stored[true], stored[false]);
    EXPECT_EQ(stored[true].size(), good ? count : 0u);
    return said[true];
  }
};

TEST_F(TransactionColumnStepsTest, DatesAndAmountsOfEverySettingReadAsEachCellReadsThem) {
  StStorageFastPaths storage(true);  // the display scans it asks first exist only on them
  const SSetting settings[] = {
      {"month first", ".", ",", '0', '/'}, {"day first", ".", ",", '1', '/'}, {"german", ",", ".", '1', '.'},
      {"year first", ".", ",", '2', '-'},  {"comma and blank", ",", " ", '0', '/'},
  };
  const FieldDescriptor& gross = SchemaTable(kTransactionTable)->fields[TransactionFields::Gross];
  const FieldDescriptor& date = SchemaTable(kTransactionTable)->fields[TransactionFields::TransDate];
  for (const SSetting& setting : settings) {
    SCOPED_TRACE(setting.name);
    StSetting form(setting);
    const std::string point = setting.decimal;
    // 15 February 2024 in the setting's order: the plain shape, and one without a leading
    // zero, which only the general reading takes.
    const auto inOrder = [&setting](const std::string& month) {
      const std::string sep(1, char(setting.separator));
      return setting.order == '2' ? "2024" + sep + month + sep + "15"
             : setting.order == '1' ? "15" + sep + month + sep + "2024"
                                    : month + sep + "15" + sep + "2024";
    };
    const std::string plain = inOrder("02"), shown = inOrder("2");
    // The plain shapes are the setting's own scan's: the fast reading takes them so.
    unsigned char value[8];
    ASSERT_TRUE(CDisplayScan::For(gross).Scan("115" + point + "00", value));
    ASSERT_TRUE(CDisplayScan::For(date).Scan(plain, value)) << plain;
    ASSERT_TRUE(CDisplayScan::For(date).Scan("2024-02-15", value));
    const auto rows = [&](const std::string& tag, bool bad) {
      std::vector<Cells> made = {
          Receipt("CR", tag + "0", plain, "100" + point + "00", "15" + point + "00", "115" + point + "00"),
          Receipt("CP", tag + "1", "2024-02-15", "20", "3", "23"),
          Receipt("CR", tag + "2", shown, "10" + point + "5", "1" + point + "58", "12" + point + "08"),
          // Shapes only the general reading takes: a thousands separator, blanks, a sign.
          Receipt("CP", tag + "3", " " + plain, "1" + std::string(setting.thousands) + "000", "150", "+1150"),
          Receipt("CR", tag + "4", shown, "-0" + point + "0", "0", "0"),
      };
      made[1]["DueDate"] = "2024-03-15";
      made[2]["DueDate"] = plain;
      if (!bad) return made;
      // A bad date, a bad amount (the line then does not balance), a date past the periods, a
      // code too long.
      made[0]["TransDate"] = "2024-02-3x";
      made[1]["Detail.Debit"] = "2x" + point + "00";
      made[2]["TransDate"] = "2025-13-45";
      made[3]["NameCode"] = std::string(40, 'C');
      made[4]["DueDate"] = "x";
      made[4]["TransDate"] = "no date";
      return made;
    };
    // Both ways: the refused import of the bad rows, then the good rows' import.
    std::vector<std::string> said[2], stored[2];
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(fast ? "fast" : "general");
      StImportFastPaths paths(fast);
      const std::string tag = fast ? "F" : "G";
      const SOutcome bad = ImportTagged(Source(rows(tag + "B", true)), tag + "B");
      EXPECT_FALSE(bad.imported);
      EXPECT_EQ(result.created, 0);
      said[fast] = bad.said;
      const SOutcome good = ImportTagged(Source(rows(tag, false)), tag);
      ASSERT_TRUE(good.imported) << AllMessages();
      stored[fast] = good.stored;
    }
    EXPECT_EQ(said[true], said[false]);
    EXPECT_GE(said[true].size(), 3u);
    ASSERT_EQ(stored[true].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
  }
}

// A map laid out so that the line's first mapped column holds the date and its last filled
// one the line's gross, two empty columns lie among the filled ones, and every other column
// lies beyond the line's end (the lines cut after their last filled cell): good rows store
// the same, and a bad date at the first column or a bad amount at the last says the same at
// the same line and column, either way.
TEST_F(TransactionColumnStepsTest, CellsAtTheLineEdgesAndBeyondItReadAsEachCellReadsThem) {
  const std::vector<std::string> order = {"TransDate", "Type",    "OurRef",           "TheirRef",   "NameCode",
                                          "Contra",    "Description", "Gross",        "Detail.Account",
                                          "Detail.JobCode", "Detail.Debit", "Detail.Tax", "Detail.TaxCode",
                                          "Detail.Description", "Detail.Gross"};
  ASSERT_NO_FATAL_FAILURE(ColumnsFirst(order));
  const auto rows = [](const std::string& tag, const std::string& date, const std::string& gross) {
    std::vector<Cells> made = {Receipt("CR", tag + "0", "02/15/2024", "100.00", "15.00", "115.00"),
                               Receipt("CP", tag + "1", "02/16/2024", "20", "3", "23"),
                               Receipt("CR", tag + "2", "02/17/2024", "10.5", "1.58", "12.08")};
    made[1]["TransDate"] = date;
    made[2]["Detail.Gross"] = gross;
    return made;
  };
  struct Case {
    const char* name;
    std::string date, gross;
    bool good;
  };
  const Case cases[] = {
      {"good", "02/16/2024", "12.08", true}, {"bad first", "xx/16/2024", "12.08", false},
      {"bad last", "02/16/2024", "1x.08", false}, {"both bad", "x", "x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = [&](const std::string& tag) { return CutAfterLastCells(Source(rows(tag, c.date, c.gross))); };
    const std::vector<std::string> said = BothWays(source, c.good, 3);
    if (!c.good) {
      EXPECT_FALSE(said.empty());
    }
  }
}

// Lines of every shape, over a map whose line takes its date from two columns, the later one
// past the lines' filled cells among other line columns: whole lines, lines cut after their
// last filled cell, among the line's cells or before them, empty cells among filled ones, the
// later date column filled or empty (which wins over the earlier one), a filled cell among
// the transaction's columns that an empty cell only marks (or among them, one of a column
// that leads nowhere), the line cut at it, after it or before them: the same transactions
// and the same messages either way.
TEST_F(TransactionColumnStepsTest, LinesOfEveryShapeReadAsEachCellReadsThem) {
  ASSERT_NO_FATAL_FAILURE(ColumnsFirst({"TransDate", "Type", "OurRef", "TheirRef", "NameCode", "Contra", "Description",
                                        "Gross", "Detail.Account", "Detail.Date", "Detail.Debit", "Detail.Tax",
                                        "Detail.TaxCode", "Detail.Description", "Detail.Gross"}));
  const auto at = [this](const std::string& name) {
    std::size_t n = 0;
    while (ColumnName(map.entries[n]) != name) ++n;
    return n;
  };
  // A column that leads nowhere (the transaction's slot) among those an empty cell marks.
  const std::size_t nowhere = at("User3");
  map.entries.insert(map.entries.begin() + std::ptrdiff_t(nowhere), CMapEntry{kTransactionTable, 0});
  map.entries.push_back(map.entries[9]);
  const std::size_t later = map.entries.size() - 1, filled = 15;
  struct Case {
    const char* name;
    std::size_t cells;  // of each line: its first cells, all (npos) with their empty ones
    std::map<std::size_t, std::string> texts;  // of the columns so, on every line
    bool good;
  };
  constexpr std::size_t kAll = std::string::npos;
  const Case cases[] = {
      {"whole lines, the later date empty", kAll, {{later, ""}}, true},
      {"whole lines, the later date filled", kAll, {{later, "02/20/2024"}}, true},
      {"cut after the last filled cell", filled, {}, true},
      {"cut among the line's cells", at("Detail.Tax"), {}, false},
      {"cut before the line's cells", at("Detail.Account"), {}, false},
      {"empty cells among filled ones", kAll,
       {{later, "02/21/2024"}, {at("Detail.Date"), ""}, {at("Description"), ""}, {at("Detail.Description"), ""}}, true},
      {"a cell filled among empty marked ones", kAll, {{at("User2"), "U2"}}, true},
      {"cut after a filled cell among marked ones", at("User2") + 1, {{at("User2"), "U2"}}, true},
      {"cut after an empty cell among marked ones", at("User3") + 1, {{at("User2"), "U2"}}, true},
      {"cut before a run of marked ones", at("User1"), {}, true},
      {"a filled column without a step among marked ones", kAll, {{nowhere, "X"}}, true},
  };
  const auto shaped = [](const std::string& source, const Case& c) {
    std::string text = source.substr(0, source.find('\n') + 1);
    for (std::size_t from = text.size(), to; (to = source.find('\n', from)) != std::string::npos; from = to + 1) {
      std::vector<std::string> cells(1);
      for (std::size_t n = from; n < to; ++n) {
        if (source[n] == '\t')
          cells.emplace_back();
        else
          cells.back().push_back(source[n]);
      }
      for (const auto& [column, cell] : c.texts) cells.at(column) = cell;
      cells.resize(std::min(c.cells, cells.size()));
      for (std::size_t n = 0; n < cells.size(); ++n) text += (n ? "\t" : "") + cells[n];
      text += "\n";
    }
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BothWays(
        [&](const std::string& tag) {
          std::vector<Cells> rows = {Receipt("CR", tag + "0", "02/15/2024", "100.00", "15.00", "115.00"),
                                     Receipt("CP", tag + "1", "02/16/2024", "20", "3", "23")};
          for (Cells& row : rows) row["Detail.Date"] = "02/17/2024";
          return shaped(Source(rows), c);
        },
        c.good, 2);
  }
}

}  // namespace

namespace {

// Lines of a few shapes in turn (which of their cells are empty, how many cells they have),
// more shapes than the reading keeps plans of, then the first shapes again; and the same
// lines gathered by a key column, so that later lines of a transaction come between first
// ones: the same transactions either way, over lines cut short enough to have shapes.
TEST_F(TransactionColumnStepsTest, LinesOfShapesInTurnReadAsEachCellReadsThem) {
  const std::vector<std::string> order = {"TransDate", "Type",    "OurRef",         "TheirRef",     "NameCode",
                                          "Contra",    "Description", "Gross",      "Analysis",     "DueDate",
                                          "Detail.Account", "Detail.Debit", "Detail.Tax", "Detail.TaxCode",
                                          "Detail.Gross", "Detail.Description"};
  ASSERT_NO_FATAL_FAILURE(ColumnsFirst(order));
  // Shape k leaves some of the optional cells empty, and the last shapes end the line early.
  const auto rows = [](const std::string& tag, bool gathered) {
    std::vector<Cells> made;
    const int shapes[] = {0, 1, 2, 3, 4, 5, 6, 0, 1, 6, 2, 2, 5, 3};
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
      const int shape = shapes[i];
      const std::string ref = tag + (gathered ? std::to_string(i / 2) : std::to_string(i));
      Cells row = Receipt(i % 3 ? "CR" : "CP", ref, "02/15/2024", "100.00", "15.00", "115.00");
      if (gathered) row["Gross"] = "230.00";
      if (shape & 1) row["TheirRef"] = "T" + std::to_string(i);
      if (shape & 2) row["Analysis"] = "A";
      if (shape & 4) row["DueDate"] = "03/15/2024";
      if (shape == 5) row.erase("Description");
      if (shape == 6) row.erase("Detail.Description");
      made.push_back(row);
    }
    return made;
  };
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "gathered by a key column" : "a transaction a line");
    map.keyField = gathered ? 3 : 0;  // OurRef
    ASSERT_EQ(ColumnName(map.entries[2]), "OurRef");
    const auto source = [&](const std::string& tag) { return CutAfterLastCells(Source(rows(tag, gathered))); };
    const std::string text = source("ZQF");
    for (std::size_t at = text.find('\n') + 1, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      ASSERT_LE(std::count(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(end), '\t'), 63);
    BothWays(source, true, gathered ? 7 : 14);
  }
}

}  // namespace

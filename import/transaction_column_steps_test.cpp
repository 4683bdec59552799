// The reading of a line's cells by their columns' steps against reading each cell: dates and
// amounts of every setting's plain shapes (which the setting's own scan reads), the shapes
// only the general reading takes, empty cells of worked-out fields, and bad cells (a bad date,
// a bad amount, a code too long) give the same transactions and the same messages at the
// same lines either way.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "import/import_fast_paths.h"
#include "import/transaction_import_test_util.h"
#include "platform/locale_settings.h"
#include "storage/field_codec.h"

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
};

TEST_F(TransactionColumnStepsTest, DatesAndAmountsOfEverySettingReadAsEachCellReadsThem) {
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
      gMessages.clear();
      EXPECT_FALSE(Import(Source(rows(tag + "B", true))));
      EXPECT_EQ(result.created, 0);
      for (std::string message : gMessages) {
        for (std::size_t at; (at = message.find(tag + "B")) != std::string::npos;) message.erase(at, 2);
        said[fast].push_back(message);
      }
      gMessages.clear();
      ASSERT_TRUE(Import(Source(rows(tag, false)))) << AllMessages();
      for (std::uint32_t sequence : written) {
        std::string fields = StoredFields(sequence);
        for (std::size_t at; (at = fields.find(tag)) != std::string::npos;) fields.erase(at, tag.size());
        stored[fast].push_back(fields);
      }
    }
    EXPECT_EQ(said[true], said[false]);
    EXPECT_GE(said[true].size(), 3u);
    ASSERT_EQ(stored[true].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
  }
}

}  // namespace

// Currency services: rounding to cents in both modes against the documented halves and a
// decimal reference table made by tools/make_rounding_reference.py (20,000 amounts kept in
// accounting/testdata; BV_LONG=1 regenerates a million into the build folder), rate
// comparison, and rates of "CUR" off-ledger records through the real storage engine.
#include "accounting/currency.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "accounting/periods.h"
#include "accounting/periods_test_util.h"
#include "foundation/document_settings.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/off_ledger.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

// Passed to posix_spawnp below so that the child inherits this process's environment; POSIX leaves
// the declaration to the program.
extern char** environ;

namespace {

using namespace record_test;
using testing::HasSubstr;

// Sets RoundingMode for the scope.
class ModeScope {
 public:
  // The old mode is saved by the initialiser before the body overwrites it.
  explicit ModeScope(int mode) : mSaved(RoundingMode) { RoundingMode = std::int16_t(mode); }
  // Restoring in the destructor also covers a test that leaves early, so a mode never leaks into
  // later tests.
  ~ModeScope() { RoundingMode = mSaved; }

 private:
  std::int16_t mSaved;
};

TEST(RoundMoneyTest, HalvesRoundByModeAfterTheFirstStage) {
  struct Case {
    double amount;
    int mode;
    // Whole cents, divided by 100 in the check just as RoundMoney does, so exact equality can be
    // expected.
    double cents;
  };
  // Pairs show what the mode changes: 0.125 is 12.5 cents, giving 12 in mode 0 and 13 in mode 1.
  // For -1.005 in mode 1, -100.5 goes up to -100. 0.0049999 first becomes 500 hundred-thousandths,
  // half a cent, and then 0 by the even rule. Mode 7 shows that an unknown mode rounds to even.
  for (const Case& c : {Case{2.675, 0, 268}, Case{2.675, 1, 268}, Case{0.125, 0, 12}, Case{0.135, 0, 14},
                        Case{0.125, 1, 13}, Case{-0.125, 1, -12}, Case{-0.125, 0, -12}, Case{1.005, 1, 101},
                        Case{-1.005, 1, -100}, Case{-1.005, 0, -100}, Case{-1.015, 0, -102}, Case{0.0049999, 0, 0},
                        Case{0.004995, 1, 1}, Case{0, 0, 0}, Case{12345678.904999, 1, 1234567891}, Case{1.005, 7, 100}}) {
    SCOPED_TRACE(std::to_string(c.amount) + " mode " + std::to_string(c.mode));
    ModeScope mode(c.mode);
    EXPECT_EQ(RoundMoney(c.amount), c.cents / 100);
  }
  // The signed form rounds the magnitude: halves go away from zero for credits too.
  for (const Case& c : {Case{-0.125, 1, -13}, Case{0.125, 1, 13}, Case{-2.675, 0, -268}, Case{-0.004, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.amount) + " signed, mode " + std::to_string(c.mode));
    ModeScope mode(c.mode);
    EXPECT_EQ(RoundMoneySigned(c.amount), c.cents / 100);
  }
  // Beyond 48 bits of cents the count wraps as stored money does.
  ModeScope mode(0);
  // The amount is 2^47 cents, one more than the largest signed 48-bit count, so its sign flips.
  // The first stage, about 1.4 * 10^17, still fits in 64 bits, so the clamp plays no part.
  EXPECT_EQ(RoundMoney(std::ldexp(1.0, 47) / 100), -std::ldexp(1.0, 47) / 100);
}

// Checks every row of a gzip reference table; the number of rows read.
long CheckReference(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  // Returning 0 rows makes the caller's row count check fail as well.
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return 0;
  }
  char line[256];
  long rows = 0;
  int failures = 0;
  while (gzgets(file, line, sizeof line)) {
    std::istringstream fields(line);
    std::string text;
    long long even = 0;
    long long up = 0;
    // A row holds the amount as decimal text, then the expected cents for mode 0 and for mode 1.
    fields >> text >> even >> up;
    // Reading the amount as text lets strtod give the double nearest to the decimal, and keeps the
    // original digits for the failure message.
    const double amount = std::strtod(text.c_str(), nullptr);
    ++rows;
    for (int mode : {0, 1}) {
      ModeScope scope(mode);
      const double expected = double(mode == 0 ? even : up) / 100;
      // The counter rises only on a mismatch, because && skips it otherwise. Every mismatch is
      // counted but just the first ten are printed; the check after the loop reports the total.
      if (RoundMoney(amount) != expected && ++failures <= 10) {
        ADD_FAILURE() << text << " mode " << mode << ": " << RoundMoney(amount) << " expected " << expected;
      }
    }
  }
  gzclose(file);
  EXPECT_EQ(failures, 0);
  return rows;
}

// The test data beside this file (__FILE__ is relative in a build through ccache).
std::filesystem::path SourceFolder() { return std::filesystem::path(BV_SOURCE_DIR) / "accounting"; }

TEST(RoundMoneyTest, AgreesWithTheDecimalReference) {
  // The row count matters as much as the comparison: a table cut short would otherwise pass with
  // no failures.
  EXPECT_EQ(CheckReference((SourceFolder() / "testdata/rounding_reference.txt.gz").string()), 20000);
}

TEST(RoundMoneyTest, AgreesWithAMillionDecimalAmounts) {
  const char* longRun = std::getenv("BV_LONG");
  if (!longRun || std::string(longRun) != "1") GTEST_SKIP() << "set BV_LONG=1";
  const std::string tool = (SourceFolder().parent_path() / "tools/make_rounding_reference.py").string();
  // On Linux /proc/self/exe links to the running test binary, so the table lands beside it in the
  // build folder.
  const std::string out = (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                           "rounding_reference_1m.txt.gz").string();
  // An existing table is used again as it is; delete it to have it regenerated.
  if (!std::filesystem::exists(out)) {
    // The argument list must end with a null pointer, which is how posix_spawnp finds its end.
    const char* argv[] = {"python3", tool.c_str(), "--rows", "1000000", "--seed", "61850", out.c_str(), nullptr};
    pid_t pid = 0;
    // Failing to start python3 skips the test, whereas a tool that starts and then exits with an
    // error fails it below.
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      GTEST_SKIP() << "python3 is missing";
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS has meaning only when WIFEXITED is true, so a child killed by a signal is caught
    // by the first test.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(CheckReference(out), 1000000);
}

TEST(RatesEqualTest, RelativeToleranceAndZero) {
  struct Case {
    double a, b;
    bool equal;
  };
  // log10(1.00002) is about 0.0000087, inside the tolerance, and log10(1.00003) about 0.000013,
  // outside it. 1000 against 1000.02 has the same ratio as the first pair, so it is equal despite
  // the larger difference. Zero against 0.00001 fails because the limit near zero is exclusive,
  // and 0.000009 against 0.000008 is compared by ratio, since neither is zero.
  for (const Case& c : {Case{1.0, 1.00002, true}, Case{1.0, 1.00003, false}, Case{1000, 1000.02, true},
                        Case{0, 0.000009, true}, Case{0.000009, 0, true}, Case{0, 0.00001, false}, Case{0, 0, true},
                        Case{0.5, 0.5, true}, Case{0.000009, 0.000008, false}}) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    EXPECT_EQ(RatesEqual(c.a, c.b), c.equal);
  }
}

// Currency records in a real document at current period 2512 of 12-period years.
class CurrencyRatesTest : public RecordDatabaseTest {
 protected:
  CurrencyRatesTest() : RecordDatabaseTest(&CurrentSchema()) {}

  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // The periods are set up before they are installed, as rate lookups read the current period
    // from the installed object.
    periods_test::OpenWindowThroughToday(block, 2512);
    InstallPeriods(&periods);
    // The context is shared by the whole process; resetting it also clears the home code, so that
    // is set afterwards.
    ResetCurrencyContext();
    Currencies().homeCode = "NZD";
  }
  void TearDown() override {
    ResetCurrencyContext();
    // Uninstalled before the fixture, and with it the periods member, is destroyed; otherwise a
    // dangling pointer would stay installed.
    InstallPeriods(nullptr);
    RecordDatabaseTest::TearDown();
  }

  static void SetText(CRecord& record, std::int16_t field, const std::string& text) {
    Str255 bytes = {};
    CToPStr(text.c_str(), bytes);
    record.SetField(field, bytes);
  }

  // A stored currency with rate `rate` in 2512 and rate * 2 in 2511.
  void StoreCurrency(const std::string& code, double rate, const std::string& linkedU = "") {
    Owned<CRecord> record = Attached(NewRecordForTable, kOffLedgerTable);
    SetText(*record, OffLedgerFields::Kind, "CUR");
    SetText(*record, OffLedgerFields::Name, code);
    if (!linkedU.empty()) SetText(*record, OffLedgerFields::LinkedAccountU, linkedU);
    auto& currency = dynamic_cast<COffLedger&>(*record);
    // The two periods get different rates, so a lookup in the wrong period shows up: 0.625 is
    // stored with 1.25 for the period before.
    currency.WBalance(2512, rate);
    currency.WBalance(2511, rate * 2);
    ASSERT_EQ(record->Write(), noErr);
  }

  static double Rate(const char* code, std::int16_t period) {
    Str255 text;
    CToPStr(code, text);
    return GetCurrencyRateForPeriod(text, period);
  }
  static bool Exists(const char* code) {
    Str255 text;
    CToPStr(code, text);
    return CurrencyExists(text);
  }

  // Declared before periods, because members are constructed in declaration order and periods is
  // built from it.
  PeriodBlock block;
  CPeriods periods{block};
};

TEST_F(CurrencyRatesTest, RatesComeFromTheOneRecordOfTheCode) {
  StoreCurrency("USD", 0.625, "4910-HO");
  StoreCurrency("AUD", 0.9);
  Owned<CRecord> other = Attached(NewRecordForTable, kOffLedgerTable);
  // Shares the off-ledger table but not the "CUR" kind, so GBP must be treated as having no
  // currency record: rate 1, not listed and not counted.
  SetText(*other, OffLedgerFields::Kind, "STAT");
  SetText(*other, OffLedgerFields::Name, "GBP");
  ASSERT_EQ(other->Write(), noErr);

  EXPECT_EQ(Rate("USD", 2512), 0.625);
  EXPECT_EQ(Rate("USD", 2511), 1.25);
  EXPECT_EQ(Rate("USD", 0), 0.625);  // the current period
  EXPECT_EQ(Rate("", 2512), 1);
  EXPECT_EQ(Rate("NZD", 2512), 1);  // home
  EXPECT_EQ(Rate("GBP", 2512), 1);  // not a currency record
  EXPECT_TRUE(Exists("USD"));
  EXPECT_FALSE(Exists("GBP"));
  EXPECT_FALSE(Exists(""));
  EXPECT_EQ(CountCurrencies(), 2);
  // USD was stored first, so this order comes from the sort and not from the order of writing.
  EXPECT_EQ(CurrencyCodeList(), "AUD;USD");

  // The currency popup: the home item and a separator first; items by code and back.
  const std::string items = CurrencyPopupItems(true);
  EXPECT_EQ(items, "NZD;(-;AUD;USD");
  EXPECT_EQ(CurrencyPopupItems(false), "AUD;USD");
  // Each code is turned into an item and back. GBP is not listed, so it falls to item 1, which
  // comes back as the empty code.
  struct { const char* code; int item; } selections[] = {{"USD", 4}, {"AUD", 3}, {"", 1}, {"NZD", 1}, {"GBP", 1}};
  for (const auto& s : selections) {
    EXPECT_EQ(CurrencyPopupItemForCode(items, s.code), s.item) << s.code;
    EXPECT_EQ(CurrencyPopupCodeOfItem(items, s.item), s.item == 1 ? "" : s.code) << s.code;
  }
  EXPECT_EQ(CurrencyPopupCodeOfItem(items, 9), "");
  Currencies().multiCurrency = false;
  EXPECT_EQ(CurrencyPopupItems(true), "");  // the popup is hidden
  Currencies().multiCurrency = true;

  Str255 code;
  CToPStr("USD", code);
  double result = 0;
  ASSERT_TRUE(ToHomeCurrency(100, code, result));
  // 100 / 0.625 is 160, and the other way 100 * 0.625 is 62.5; both are exact in binary, so plain
  // equality works.
  EXPECT_EQ(result, 160);
  ASSERT_TRUE(FromHomeCurrency(100, code, result));
  EXPECT_EQ(result, 62.5);
  Str255 account;
  CurrencyUnrealisedAccount(code, account);
  EXPECT_EQ(PStrToString(account), "4910-HO");

  Owned<CRecord> bank = Attached(NewRecordForTable, kAccountTable);
  SetText(*bank, AccountFields::Code, "1210");
  SetText(*bank, AccountFields::Currency, "USD");
  ASSERT_EQ(bank->Write(), noErr);
  Str255 accountCode;
  // The account is stored as "1210"; the lookup has to drop the department to find it.
  CToPStr("1210-HO", accountCode);
  AccountCurrency(accountCode, account);
  EXPECT_EQ(PStrToString(account), "USD");
  Currencies().multiCurrency = false;
  // account still holds "USD" from the call before, so an empty result proves that the output is
  // cleared.
  AccountCurrency(accountCode, account);
  EXPECT_EQ(account[0], 0);

  // Only the presence of the code is checked, which keeps the test independent of how the number
  // itself is formatted.
  EXPECT_EQ(FormatAmountInCurrency(12.5, code).substr(0, 4), "USD ");
  CToPStr("NZD", code);
  EXPECT_EQ(FormatAmountInCurrency(12.5, code).find("NZD"), std::string::npos);
}

TEST_F(CurrencyRatesTest, DuplicateCodesAndZeroRatesAreRefusedWithAMessage) {
  StoreCurrency("EUR", 0.55);
  StoreCurrency("EUR", 0.56);
  // Not zero as stored, but below the 10^-5 limit under which a rate counts as zero.
  StoreCurrency("ZAR", 0.000009);
  EXPECT_EQ(Rate("EUR", 2512), 0);
  EXPECT_THAT(GetLastMessage(), HasSubstr("currency EUR has 2 currency records"));
  EXPECT_FALSE(Exists("EUR"));
  EXPECT_EQ(Rate("ZAR", 2512), 0);
  EXPECT_THAT(GetLastMessage(), HasSubstr("zero rate! currency ZAR"));
  // EUR is refused for its duplicate records before its period is looked at; the single USD record
  // below is what reaches the period check.
  EXPECT_EQ(Rate("EUR", 2601), 0);  // after the current period: refused, not fatal
  StoreCurrency("USD", 0.625);
  EXPECT_EQ(Rate("USD", 2601), 0);
  EXPECT_THAT(GetLastMessage(), HasSubstr("no rate for period 2601"));
  Str255 code;
  CToPStr("ZAR", code);
  // A marker value: finding 7 afterwards shows that a refused conversion does not write to result.
  double result = 7;
  EXPECT_FALSE(ToHomeCurrency(100, code, result));
  EXPECT_EQ(result, 7);
  Str255 account;
  CToPStr("EUR", code);
  CurrencyRealisedAccount(code, account);
  EXPECT_EQ(account[0], 0);
}

TEST_F(CurrencyRatesTest, ServerDocumentsCacheTheLastRate) {
  StoreCurrency("USD", 0.625);
  // Switched on before the first lookup, so that lookup already fills the cache.
  Currencies().serverDocument = true;
  EXPECT_EQ(Rate("USD", 2512), 0.625);
  Owned<CRecord> record = Attached(NewRecordForTable, kOffLedgerTable);
  ASSERT_EQ(record->Selection()->Search(kSearchNew, OffLedgerFields::Kind, kRelationEqual,
                                        std::intptr_t("\3CUR")), noErr);
  // USD is the only currency stored in this test, so the first record found is the right one.
  ASSERT_TRUE(record->LoadAt(0));
  // Only the rate for 2512 changes, and it is written straight to the record, without touching the
  // cache.
  dynamic_cast<COffLedger&>(*record).WBalance(2512, 0.7);
  ASSERT_EQ(record->Write(), noErr);
  EXPECT_EQ(Rate("USD", 2512), 0.625);  // cached
  // Another period misses the single entry, is read from the record and takes the entry's place.
  EXPECT_EQ(Rate("USD", 2511), 1.25);
  Currencies().cachedPeriod = 0;  // what a rate change does
  EXPECT_EQ(Rate("USD", 2512), 0.7);
}

}  // namespace

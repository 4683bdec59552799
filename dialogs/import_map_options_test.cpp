// What the import options windows edit in a map: the key-field choices of a transactions map
// (fields it has, those not taking a column not choosable, then the source columns), the key
// field from and to a choice, the rounding tolerance in cents and the option bits.
#include "dialogs/import_map_options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "records/schema_tables.h"
#include "foundation/pstring.h"
#include "storage/schema.h"

namespace {

std::int16_t Field(const char* name) {
  Str255 p;
  CToPStr(name, p);
  return FindFieldIndex(kTransactionTable, p);
}

class ImportMapOptionsTest : public testing::Test {
 protected:
  void SetUp() override { InstallCurrentSchema(); }
};

TEST_F(ImportMapOptionsTest, KeyChoicesNameTheMapsFieldsThenTheColumns) {
  CMapList map = BuildDefaultImportMap(kTransactionTable);
  // TheirRef as a fixed value: listed, but not choosable.
  auto theirRef = std::find_if(map.entries.begin(), map.entries.end(), [](const CMapEntry& e) { return e.field == Field("TheirRef"); });
  ASSERT_NE(theirRef, map.entries.end());
  theirRef->kind = kMapFixedValue;
  const std::vector<ImportKeyChoice> choices = TransactionKeyChoices(map);
  auto named = [&](const std::string& name) {
    return std::find_if(choices.begin(), choices.end(), [&](const ImportKeyChoice& c) { return c.name == name; });
  };
  ASSERT_NE(named("OurRef"), choices.end());
  EXPECT_TRUE(named("OurRef")->enabled);
  ASSERT_NE(named("TheirRef"), choices.end());
  EXPECT_FALSE(named("TheirRef")->enabled);
  EXPECT_EQ(named("Gross"), choices.end()) << "money fields are no keys";
  EXPECT_EQ(choices.back().name, "_126");
  EXPECT_EQ(std::count_if(choices.begin(), choices.end(), [](const ImportKeyChoice& c) { return c.name[0] == '_'; }), 126);
}

TEST_F(ImportMapOptionsTest, TheKeyFieldGoesToAndFromItsChoice) {
  CMapList map = BuildDefaultImportMap(kTransactionTable);
  const auto position = [&](std::int16_t field) {
    for (std::size_t n = 0; n < map.entries.size(); ++n)
      if (map.entries[n].field == field) return std::int8_t(n + 1);
    return std::int8_t(0);
  };
  const std::int8_t theirRef = position(Field("TheirRef"));
  ASSERT_GT(theirRef, 0);
  const struct {
    const char* choice;
    std::int8_t key;
  } cases[] = {{"_7", -7}, {"_126", -126}, {"TheirRef", theirRef}, {"NoSuchField", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(KeyFieldOfChoice(map, c.choice), c.key) << c.choice;
    map.keyField = c.key;
    EXPECT_EQ(KeyFieldChoice(map), c.key == 0 ? "" : c.choice) << c.choice;
  }
}

TEST_F(ImportMapOptionsTest, ToleranceInCentsAndOptionBits) {
  const struct {
    double money;
    int cents;
  } tolerances[] = {{0.02, 2}, {0.5, 50}, {2.55, 255}, {9, 255}, {-1, 0}};
  for (const auto& t : tolerances) EXPECT_EQ(RoundingToleranceCents(t.money), t.cents) << t.money;
  CMapList map;
  map.options = kMapSkipBadRecords | kMapCreateNames | kMapUpdateIfExists;
  SetMapOptions(map, kMapUpdateIfExists | kMapPricesInclusive, kMapPricesInclusive | kMapCreateJobs);
  EXPECT_EQ(map.options, kMapSkipBadRecords | kMapCreateNames | kMapPricesInclusive);
}

}  // namespace

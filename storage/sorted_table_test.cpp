/*
 * Exercises a table of fixed-size keys, each with a fixed number of data bytes, kept sorted by the
 * comparison rule of a field type. Keys and data go in as raw addresses; Insert answers the new
 * entry's position, or -1 for a key already there, and the tests read entries back by position or
 * through FindKey. They cover order by field type, growth against a std::map, clearing, broken
 * invariants that throw FatalExit, and the variant that carries a pool handle beside its entries.
 * Each test builds its own tables and shares no state with the others.
 */
#include "storage/sorted_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/money.h"
#include "foundation/pstring_test_util.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

namespace {

// For tables built with a data size of 4, so that FetchData fills the whole integer.
std::int32_t Data(const CBTable& table, std::int32_t position) {
  std::int32_t data = 0;
  table.FetchData(position, &data);
  return data;
}

// Copying the bytes avoids reading the entry through an int32 pointer, which would need a suitably
// aligned address.
std::int32_t LongKeyAt(const CBTable& table, std::int32_t position) {
  std::int32_t key;
  std::memcpy(&key, table.KeyAt(position), 4);
  return key;
}

// A 40-byte text key.
struct TextKey {
  // The constructor copies size() + 1 bytes, so a text of 39 characters is the longest that fits;
  // the bytes after a shorter one stay zero.
  unsigned char bytes[40] = {};
  explicit TextKey(const std::string& text) { std::memcpy(bytes, P(text).s, text.size() + 1); }
};

TEST(SortedTable, InsertsInKeyOrder) {
  CBTable table(kLongField, 4, 4);
  const std::int32_t absent = 5;
  EXPECT_EQ(table.FindKey(&absent), -1);  // empty table
  const std::int32_t keys[] = {3, 1, 2};
  // 3 enters the empty table at 0, 1 goes before it at 0, and 2 goes between them at 1.
  const std::int32_t positions[] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    const std::int32_t data = keys[i] * 10;
    EXPECT_EQ(table.Insert(&keys[i], &data), positions[i]);
  }
  ASSERT_EQ(table.Count(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(LongKeyAt(table, p), p + 1);
    EXPECT_EQ(Data(table, p), (p + 1) * 10);
  }
  // A key already present is refused and changes nothing.
  const std::int32_t two = 2, other = 99;
  EXPECT_EQ(table.Insert(&two, &other), -1);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(Data(table, table.FindKey(&two)), 20);
  // The caller then changes the existing entry's data.
  table.ChangeData(table.FindKey(&two), &other);
  EXPECT_EQ(Data(table, 1), 99);
  const std::int32_t missing = 4;
  EXPECT_EQ(table.FindKey(&missing), -1);
}

TEST(SortedTable, KeysCompareAsStoredFieldValues) {
  // Texts: letter case ignored, a proper prefix first.
  CBTable texts(kTextField, 40, 0);
  EXPECT_EQ(texts.Insert(TextKey("abc").bytes, nullptr), 0);
  EXPECT_EQ(texts.Insert(TextKey("ABC").bytes, nullptr), -1);
  // The prefix goes in ahead of "abc" and moves it to position 1, where the next lookup finds it.
  EXPECT_EQ(texts.Insert(TextKey("ab").bytes, nullptr), 0);
  EXPECT_EQ(texts.FindKey(TextKey("AbC").bytes), 1);
  // '@' is an ordinary character in exact comparison: no wildcard lookups.
  EXPECT_EQ(texts.FindKey(TextKey("a@").bytes), -1);

  // Money by value: -0.01 before 0.00, and the high part counts.
  CBTable money(kMoneyField, 6, 0);
  // The low 32 bits of 2^32 are all zero, so a comparison of those alone would take it for the 0
  // already stored and refuse it.
  for (std::int64_t cents : {std::int64_t(0), std::int64_t(-1), std::int64_t(1) << 32, std::int64_t(5)}) {
    Money48 value;
    ASSERT_TRUE(CentsToMoney(cents, value));
    unsigned char key[6];
    StoreMoneyValue(key, value);
    money.Insert(key, nullptr);
  }
  const std::int64_t order[] = {-1, 0, 5, std::int64_t(1) << 32};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(MoneyToCents(LoadMoneyValue(money.KeyAt(p))), order[p]) << p;

  // Dates compare unsigned.
  CBTable dates(kDateField, 4, 0);
  // Read as signed, 0x80000000 would be negative and sort before 1; unsigned, 1 takes position 0.
  const std::uint32_t late = 0x80000000u, early = 1;
  dates.Insert(&late, nullptr);
  EXPECT_EQ(dates.Insert(&early, nullptr), 0);
}

// Many keys in random order (with repeats) against a std::map: the growth steps keep
// every entry, in order, with its data.
TEST(SortedTable, GrowsAndMatchesAMap) {
  CBTable table(kLongField, 4, 4);
  std::map<std::int32_t, std::int32_t> model;
  // The fixed seed gives the same keys on every run, each from -2000 to 1999.
  std::mt19937 random(7);
  for (int i = 0; i < 2500; ++i) {
    const std::int32_t key = std::int32_t(random() % 4000) - 2000;
    const bool fresh = model.emplace(key, i).second;
    // On a repeat both emplace and Insert keep the first data, so the loop index stored at the
    // first draw is what must match later.
    const std::int32_t at = table.Insert(&key, &i);
    EXPECT_EQ(at >= 0, fresh) << key;
  }
  ASSERT_EQ(table.Count(), std::int32_t(model.size()));
  EXPECT_EQ(table.Allocated() % CBTable::kGrowBy, 0);
  EXPECT_GE(table.Allocated(), table.Count());
  std::int32_t p = 0;
  for (const auto& [key, data] : model) {
    EXPECT_EQ(LongKeyAt(table, p), key);
    EXPECT_EQ(Data(table, p), data);
    EXPECT_EQ(table.FindKey(&key), p);
    ++p;
  }
}

TEST(SortedTable, ClearStartsAgainFromEmptyStorage) {
  CBTable table(kShortField, 2, 2);
  for (std::int16_t k = 0; k < 1200; ++k) table.Insert(&k, &k);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  // Clear gives up the storage too, so the Insert below has to allocate again.
  EXPECT_EQ(table.Allocated(), 0);
  const std::int16_t key = 9, data = 1;
  EXPECT_EQ(table.FindKey(&key), -1);
  EXPECT_EQ(table.Insert(&key, &data), 0);
  EXPECT_EQ(table.FindKey(&key), 0);
}

TEST(SortedTable, BrokenInvariantsEndTheOperation) {
  CBTable table(kLongField, 4, 4);
  const std::int32_t key = 1;
  std::int32_t data = 0;
  table.Insert(&key, &data);
  EXPECT_THROW(table.FetchData(-1, &data), FatalExit);
  EXPECT_THROW(table.FetchData(1, &data), FatalExit);  // past the last entry
  EXPECT_THROW(table.ChangeData(5, &data), FatalExit);
  CBTable unknown(42, 4, 0);
  unknown.Insert(&key, nullptr);  // an empty table compares nothing
  // With one entry stored, Insert has to compare keys, and only then does the unknown key type
  // matter.
  EXPECT_THROW(unknown.Insert(&key, nullptr), FatalExit);
  EXPECT_THROW(CBTable(kLongField, -1, 4), FatalExit);
}

TEST(SortedTable, CloneOwnsItsStorage) {
  auto* table = new CPTable;
  table->Insert(TextKey("one").bytes, "\1\0\0\0");
  std::memcpy(*table->Pool(), "pooled", 6);
  table->SetPoolUsed(6);
  auto* copy = static_cast<CPTable*>(table->Clone());
  // The original changes after the cloning and is disposed of before the copy is read, so a shared
  // entry block or pool would show in the checks below.
  table->Insert(TextKey("two").bytes, "\2\0\0\0");
  table->Dispose();
  EXPECT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->FindKey(TextKey("ONE").bytes), 0);
  EXPECT_EQ(std::memcmp(*copy->Pool(), "pooled", 6), 0);
  EXPECT_EQ(copy->PoolUsed(), 6);
  copy->Dispose();
}

TEST(SortedTable, TextPoolTableShape) {
  CPTable table;
  EXPECT_EQ(table.KeyType(), kTextField);
  EXPECT_EQ(table.KeySize(), 40);
  EXPECT_EQ(table.DataSize(), 4);
  EXPECT_EQ(GetHandleSize(table.Pool()), 1000u);
  EXPECT_EQ(table.PoolUsed(), 0);
  // Both the pool's size and its used count are moved off their starting values, so that a Clear
  // which left either alone would be noticed.
  SetHandleSize(table.Pool(), 5000);
  table.SetPoolUsed(4000);
  table.Insert(TextKey("x").bytes, "\0\0\0\0");
  CBTable& base = table;
  base.Clear();  // the pool is reset through the virtual Clear
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(GetHandleSize(table.Pool()), 1000u);
  EXPECT_EQ(table.PoolUsed(), 0);
}

}  // namespace

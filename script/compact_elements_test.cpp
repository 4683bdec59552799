#include "script/compact_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

TEST(CompactElementsTest, OnlyIntegersFromZeroBelowTheLargestKeyAreCompactKeys) {
  struct Case {
    double number;
    bool compact;
    std::int32_t key;
  };
  const Case cases[] = {{0, true, 0},
                        {-0.0, true, 0},
                        {7, true, 7},
                        {2147483646, true, 2147483646},
                        {2147483647, false, 0},
                        {-2147483648.0, false, 0},
                        {4294967297.0, false, 0},
                        {-4294967295.0, false, 0},
                        {1.5, false, 0},
                        {-1, false, 0},
                        {-0.5, false, 0},
                        {1e300, false, 0},
                        {std::numeric_limits<double>::quiet_NaN(), false, 0},
                        {std::numeric_limits<double>::infinity(), false, 0}};
  for (const Case& c : cases) {
    std::int32_t key = -1;
    EXPECT_EQ(CCompactElements::KeyOf(c.number, &key), c.compact) << c.number;
    if (c.compact) {
      EXPECT_EQ(key, c.key) << c.number;
    }
  }
}

TEST(CompactElementsTest, HoldsConsecutiveKeysFromTheFirstOneAppended) {
  CCompactElements compact;
  EXPECT_TRUE(compact.Empty());
  EXPECT_EQ(compact.At(0), nullptr);
  *compact.Append(5) = 50;
  for (std::int32_t key = 6; key < 100; ++key) *compact.Append(key) = key * 10;  // grows past its first storage
  EXPECT_EQ(compact.Low(), 5);
  EXPECT_EQ(compact.Count(), 95);
  EXPECT_EQ(compact.Next(), 100);
  for (std::int32_t key = 5; key < 100; ++key) ASSERT_EQ(*compact.At(key), key * 10);
  for (std::int32_t key : {0, 4, 100, -1, 2147483646}) EXPECT_EQ(compact.At(key), nullptr) << key;
  EXPECT_EQ(*compact.Append(100), 0);  // a new key holds 0
  compact.Clear();
  EXPECT_TRUE(compact.Empty());
  EXPECT_EQ(compact.At(5), nullptr);
}

TEST(CompactElementsTest, AppendsInPlaceOnlyTheNextKeyWhileItsStorageHasRoom) {
  CCompactElements compact;
  EXPECT_EQ(compact.AppendInPlace(0), nullptr);  // no storage yet
  constexpr std::int32_t kLow = 2147483630;       // its first storage ends at the last key
  *compact.Append(kLow) = 1;
  for (std::int32_t key : {0, 1, kLow - 1, kLow, kLow + 2, 2147483646})
    EXPECT_EQ(compact.AppendInPlace(key), nullptr) << key;
  for (std::int32_t key = kLow + 1; key < kLow + 16; ++key) {
    double* place = compact.AppendInPlace(key);
    ASSERT_NE(place, nullptr) << key;
    EXPECT_EQ(*place, 0);
    *place = key;
  }
  EXPECT_EQ(compact.AppendInPlace(kLow + 16), nullptr);  // full: Append grows it
  EXPECT_EQ(*compact.Append(kLow + 16), 0);
  EXPECT_EQ(compact.Next(), 2147483647);
  EXPECT_EQ(*compact.At(kLow), 1);
  EXPECT_EQ(*compact.At(kLow + 15), kLow + 15);
}

// An array filled through CompactNumber against one filled element by element (today's
// way): every reader by name sees the same elements.
class CompactArrayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (CVariable* holder : mHolders) holder->Dispose();  // releases its array
  }
  // A new empty array, held by a variable (as a script holds one).
  CAssociativeArray* NewArray() {
    mHolders.push_back(NewIdentifier(PStrConstant("a"), kValueArray, static_cast<void*>(new CAssociativeArray)));
    return mHolders.back()->mValue.payload.array;
  }
  CVariable* HolderOf(CAssociativeArray* array) {
    for (CVariable* holder : mHolders)
      if (holder->mValue.payload.array == array) return holder;
    return nullptr;
  }
  // keys low to high with the numbers key * 1.5, compactly or element by element.
  CAssociativeArray* Filled(std::int32_t low, std::int32_t high, bool compact) {
    CAssociativeArray* array = NewArray();
    for (std::int32_t key = low; key <= high; ++key) {
      if (compact) {
        double* place = array->CompactNumber(key);
        EXPECT_NE(place, nullptr) << key;
        if (place) *place = key * 1.5;
      } else {
        HolderOf(array)->NumberKeyElement(key)->mValue.payload.number = key * 1.5;
      }
    }
    return array;
  }
  // Each element as "name kind keykind number bound", in the table's order.
  static std::vector<std::string> Elements(CAssociativeArray* array) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= array->Count(); ++i) {
      CIdentifier* element = array->IdentifierAt(i);
      out.push_back(PStrToString(element->mName) + " " + std::to_string(element->mValue.kind) + " " +
                    std::to_string(element->mKeyKind) + " " + std::to_string(element->mValue.payload.number) + " " +
                    std::to_string(element->mBound) + std::to_string(element->mFixed));
    }
    return out;
  }
  std::vector<CVariable*> mHolders;
};

TEST_F(CompactArrayTest, EveryReaderByNameSeesTheElementsAFillByElementMakes) {
  for (const auto& [low, high] : {std::pair{1, 300}, std::pair{0, 0}, std::pair{70, 140}}) {
    CAssociativeArray* compact = Filled(low, high, true);
    CAssociativeArray* reference = Filled(low, high, false);
    EXPECT_TRUE(compact->Compact());
    EXPECT_EQ(Elements(compact), Elements(reference)) << low;
    EXPECT_FALSE(compact->Compact());
    // The elements then answer through the dense index as before.
    ScriptValue key;
    key.SetNumber(high);
    ASSERT_NE(compact->FindKey(key), nullptr);
    EXPECT_EQ(compact->FindKey(key)->mValue.payload.number, high * 1.5);
  }
}

TEST_F(CompactArrayTest, KeysOffTheRangeOrOtherUsesMakeTheElementsFirst) {
  // What each use answers, then the array's elements as a fill by element leaves them.
  struct Use {
    const char* name;
    bool (*use)(CAssociativeArray* array);
  };
  const Use uses[] = {
      {"count", [](CAssociativeArray* a) { return a->Count() == 3; }},
      {"search by key text", [](CAssociativeArray* a) {
         ScriptValue key;
         key.SetText("00000000000002");
         const bool found = a->FindKey(key) != nullptr;
         key.Clear();
         return found;
       }},
      {"element found by number", [](CAssociativeArray* a) { return a->NumberElement(2) != nullptr; }},
      {"clone", [](CAssociativeArray* a) {
         auto* copy = static_cast<CAssociativeArray*>(a->Clone());
         const bool same = copy->Count() == 3 && !copy->Compact();
         copy->Release();
         return same;
       }},
  };
  for (const Use& use : uses) {
    CAssociativeArray* array = Filled(1, 3, true);
    EXPECT_TRUE(use.use(array)) << use.name;
    EXPECT_FALSE(array->Compact()) << use.name;
    EXPECT_EQ(Elements(array), Elements(Filled(1, 3, false))) << use.name;
  }
  // Keys CompactNumber does not take: before the first, past the next, fractional, beyond
  // the 32-bit integers (none wraps round onto a key held), NaN.
  for (double key : {0.0, 5.0, 2.5, -1.0, 0.5, 1.0 - 1e-12, -2147483648.0, 2147483647.0, 4294967297.0, -4294967295.0,
                     1e300, std::numeric_limits<double>::quiet_NaN()}) {
    CAssociativeArray* array = Filled(1, 3, true);
    EXPECT_EQ(array->CompactNumber(key), nullptr) << key;
    EXPECT_TRUE(array->Compact()) << key;
  }
}

// CompactPair finds what CompactNumber finds for both keys when both are held, and
// otherwise neither makes nor marks anything.
TEST_F(CompactArrayTest, PairsOfHeldKeysAreFoundAsCompactNumberFindsThem) {
  struct Case {
    double number;
    std::int32_t first;
    std::int32_t second;
    bool found;
  };
  const Case cases[] = {{2, 1, 0, true},   {1, 0, 2, true},  {3, -2, -1, true}, {3, 1, 0, false},
                        {1, -1, 0, false}, {0, 1, 3, true},  {0, 0, 1, false}, {1.5, 0, 1, false},
                        {-1, 2, 3, false}, {2147483646, -2147483645, 0, false},
                        {std::numeric_limits<double>::quiet_NaN(), 0, 0, false}};
  for (const Case& c : cases) {
    CAssociativeArray* array = Filled(1, 3, true);
    array->mReferenced = false;
    double* a = nullptr;
    double* b = nullptr;
    EXPECT_EQ(array->CompactPair(c.number, c.first, c.second, &a, &b), c.found) << c.number << " " << c.first;
    EXPECT_EQ(array->mReferenced, c.found) << c.number;
    EXPECT_TRUE(array->Compact());
    if (c.found) {
      EXPECT_EQ(a, array->CompactNumber(c.number + c.first)) << c.number;
      EXPECT_EQ(b, array->CompactNumber(c.number + c.second)) << c.number;
    }
    EXPECT_EQ(Elements(array), Elements(Filled(1, 3, true))) << c.number;  // nothing made
  }
}

TEST_F(CompactArrayTest, AnArrayWithElementsOrAParentIsNotMadeCompact) {
  CAssociativeArray* withElement = NewArray();
  withElement->Insert(NewIdentifier(PStrConstant("x"), kValueNumber, 1.0));
  EXPECT_EQ(withElement->CompactNumber(1), nullptr);
  CAssociativeArray* parent = NewArray();
  CAssociativeArray* child = NewArray();
  child->mParent = parent;
  EXPECT_EQ(child->CompactNumber(1), nullptr);
  // A parent given to a compact array: its keys stay, missing ones are left to the chain.
  CAssociativeArray* compact = Filled(1, 2, true);
  compact->mParent = parent;
  EXPECT_NE(compact->CompactNumber(2), nullptr);
  EXPECT_EQ(compact->CompactNumber(3), nullptr);
  compact->mParent = nullptr;
  // Switched off, arrays keep variables from the start.
  gCompactArrayElements = false;
  EXPECT_EQ(NewArray()->CompactNumber(1), nullptr);
  gCompactArrayElements = true;
}

// Under AddressSanitizer: the last release frees the compact numbers, or the elements made
// from them, exactly once (a shared array only at its last holder's release).
TEST_F(CompactArrayTest, TheLastReleaseFreesACompactOrAMadeArrayOnce) {
  auto* compact = new CAssociativeArray;
  for (std::int32_t key = 1; key <= 1000; ++key) *compact->CompactNumber(key) = key;
  compact->Retain();
  compact->Release();
  EXPECT_EQ(*compact->CompactNumber(1000), 1000);
  compact->Release();
  auto* made = new CAssociativeArray;
  for (std::int32_t key = 1; key <= 1000; ++key) *made->CompactNumber(key) = key;
  EXPECT_EQ(made->Count(), 1000);
  made->Release();
}

}  // namespace

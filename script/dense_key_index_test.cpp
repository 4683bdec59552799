// The dense index of number keys against the sorted table alone: the same steps run on an
// array through CVariable::Element (which answers small number keys from the index) and
// on another through a plain search of the key text must leave the same elements, names,
// key kinds, values and order, and the index must agree with the table after every step.
#include "script/dense_key_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "foundation/pstring_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_dump.h"
#include "script/script_value_test_util.h"

namespace {

using value_test::Number;
using value_test::OfKind;
using value_test::Text;

TEST(CDenseKeyIndex, KeyOfNameReadsOnlyNumberKeyTexts) {
  struct Case {
    std::string name;
    std::int32_t key;
  };
  // The cases sit on both sides of each rule: the largest 32-bit value and one above it, 13 and 15
  // digits around the required 14, and a date that fails on its first character, which is not 0.
  const Case cases[] = {
      {"00000000000000", 0},        {"00000000000007", 7},  {"00002147483647", 2147483647},
      {"00002147483648", -1},       {"19991231000059", -1},  // a date's key text
      {"-0000000000005", -1},       {"0000000000007", -1},  {"000000000000007", -1},
      {"0000000000000x", -1},       {"", -1},               {"7", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CDenseKeyIndex::KeyOfName(P(c.name)), c.key) << c.name;
}

TEST(CDenseKeyIndex, KeyTextsAreSortKeysAndCompareAsNameTablesDo) {
  const std::int32_t keys[] = {0, 7, 8, 9, 10, 99, 100, 12345678, 99999999, 100000000, 2147483647};
  for (std::int32_t key : keys) {
    Str255 written;
    Str255 sortKey;
    CDenseKeyIndex::WriteKeyText(key, written);
    Number(key).SortKey(sortKey);
    EXPECT_EQ(PStrToString(written), PStrToString(sortKey)) << key;
  }
  // Names of 14 characters take the two-word comparison in SortsBeforeKeyText, the others the byte
  // comparison. The name equal to key 7's text checks that an equal name does not count as sorting
  // before, and "\xff" that bytes compare as unsigned.
  const std::string names[] = {"",           "0",  "00000000000007", "00000000000007a", "0000000000000a",
                               "0000000000000A", "-0000000000005", "abc", "ABC", "\xff", "19991231000059",
                               "00000000000008", "000000000000080", "00000000000006z", "0000000000007"};
  for (const std::string& name : names) {
    for (std::int32_t key : {0, 7, 8, 70}) {
      Str255 keyText;
      CDenseKeyIndex::WriteKeyText(key, keyText);
      EXPECT_EQ(CDenseKeyIndex::SortsBeforeKeyText(P(name), keyText), PStrCompare(P(name), keyText) < 0)
          << name << " against " << key;
    }
  }
}

// How a step reaches an element: through the array's holder and FindKey, or by searching
// the key text alone.
struct Access {
  // Plain function pointers suffice, since the lambdas in kThroughIndex capture nothing.
  CVariable* (*element)(CVariable* holder, const ScriptValue& key);
  CIdentifier* (*find)(CAssociativeArray* array, const ScriptValue& key);
};

CIdentifier* FindByKeyText(CAssociativeArray* array, const ScriptValue& key) {
  Str255 name;
  key.SortKey(name);
  return CNameTable::Lookup(array, name, 1);
}

// The element as the sorted table alone gives it: the key text searched, else made.
CVariable* ElementByKeyText(CVariable* holder, const ScriptValue& key) {
  CAssociativeArray* array = holder->mValue.payload.array;
  if (CIdentifier* found = FindByKeyText(array, key)) return found->AsVariable();
  Str255 name;
  key.SortKey(name);
  CVariable* element = NewIdentifier(name, kValueNumber, 0.0);
  // The kind is that of the key which first made the element. A later key of another kind with the
  // same text finds the element above and leaves its kind as it was.
  element->mKeyKind = key.kind;
  array->Insert(element);
  return element;
}

const Access kThroughIndex = {
    [](CVariable* holder, const ScriptValue& key) { return holder->Element(key); },
    [](CAssociativeArray* array, const ScriptValue& key) { return array->FindKey(key); },
};
const Access kByKeyText = {ElementByKeyText, FindByKeyText};

CVariable* NewArrayHolder() {
  return NewIdentifier(P("a"), kValueArray, static_cast<void*>(new CAssociativeArray));
}

CAssociativeArray* ArrayOf(CVariable* holder) { return holder->mValue.payload.array; }

// Each element's name, key kind and value in table order, and the dump.
std::string Snapshot(CAssociativeArray* array) {
  // Positions in the table start at 1. Comparing the result as text shows differences in order as
  // well as in content, and a NaN value does not count as unequal to itself.
  std::string out;
  for (std::int32_t i = 1; i <= array->Count(); ++i) {
    CIdentifier* element = array->IdentifierAt(i);
    Str255 key;
    element->AsVariable()->KeyText(key);
    out += PStrToString(key) + "=" + std::to_string(element->mKeyKind) + "\n";
  }
  DumpNameTable(*array, out);
  return out;
}

// Wherever the index answers, it gives what the search of the key text finds.
void ExpectIndexAgrees(CAssociativeArray* array, const std::string& step) {
  // The range starts below zero and runs past 1200, the last key of the long ascending fills, so
  // uncovered keys are asked for too.
  for (std::int32_t key = -2; key < 1300; ++key) {
    ScriptValue value = Number(key);
    Str255 name;
    value.SortKey(name);
    CIdentifier* searched = CNameTable::Lookup(array, name, 1);
    CIdentifier* found = nullptr;
    // False means the index gives no answer for this key, which is no failure. True with a null
    // found claims that the key is absent, and then the search must find nothing either.
    if (array->FindNumberKey(key, &found)) {
      ASSERT_EQ(found, searched) << step << ", key " << key;
    }
  }
}

// Clears the key it is given, so callers pass a fresh value each time.
void Set(const Access& access, CVariable* holder, ScriptValue key, double number) {
  access.element(holder, key)->SetNumber(number);
  key.Clear();
}

void Delete(const Access& access, CVariable* holder, ScriptValue key) {
  CAssociativeArray* array = ArrayOf(holder);
  if (CIdentifier* element = access.find(array, key)) {
    // The element leaves the table before it is disposed, so the table does not hold a pointer to
    // a dead identifier. A key that is absent is passed over.
    array->Remove(element);
    element->Dispose();
  }
  key.Clear();
}

struct Step {
  const char* name;
  std::function<void(const Access&, CVariable*)> run;
};

// The order matters: each step works on the elements the earlier ones left, and both arrays go
// through the whole list.
const Step kSteps[] = {
    {"ascending fill", [](const Access& access, CVariable* a) {
       // Each key sorts after those before it, so elements are added at the end of an empty array.
       for (int i = 1; i <= 300; ++i) Set(access, a, Number(i), i * 2);
     }},
    {"descending with holes", [](const Access& access, CVariable* a) {
       // The keys run 1000, 993, down to 6. Those above 300 are new and enter in front of the
       // previous one; 300, 293 and so on overwrite elements of the first fill.
       for (int i = 1000; i >= 0; i -= 7) Set(access, a, Number(i), -i);
     }},
    {"negative, zero, fractional, large and NaN keys", [](const Access& access, CVariable* a) {
       // 2147483647 is the largest key that KeyOfName accepts; 1e20 and NaN do not fit a 32-bit
       // integer at all.
       const double keys[] = {-5, -0.5, 0, 7.9, -7.9, 2147483647, 1e20, -1e20, std::nan("")};
       for (double key : keys) Set(access, a, Number(key), key / 2);
     }},
    {"texts that look like numbers", [](const Access& access, CVariable* a) {
       Set(access, a, Text("00000000000007"), 70);  // the element of number 7
       Set(access, a, Text("00000000000900"), 900);  // a new element of number 900's text
       Set(access, a, Text("7"), 7);
       Set(access, a, Text("0000000000007"), 7);
       Set(access, a, Text("000000000000100x"), 100);
       // Must reach the element made by the text key above, not make a second one under the same
       // name.
       Set(access, a, Number(900), 901);
     }},
    {"dates and handles", [](const Access& access, CVariable* a) {
       ScriptValue date;
       date.SetDate(Date1904(3000000000u));
       Set(access, a, date.Bits(), 1);
       Set(access, a, OfKind(kValueHandle, 12), 2);
     }},
    {"reads make elements", [](const Access& access, CVariable* a) {
       // 295 to 300 exist from the first fill; others, such as 301, are made by the mere access.
       for (int i = 295; i <= 310; ++i) {
         ScriptValue key = Number(i);
         access.element(a, key);
       }
     }},
    {"removal", [](const Access& access, CVariable* a) {
       // Some of these keys, such as 312, were never made, so absent keys are deleted as well.
       for (int i = 0; i <= 320; i += 2) Delete(access, a, Number(i));
       Delete(access, a, Text("00000000000009"));
       // 10 has just been removed with the even keys, so a new element has to be made in its
       // place.
       Set(access, a, Number(10), 10);
     }},
    {"replaced by insert", [](const Access& access, CVariable* a) {
       ArrayOf(a)->Insert(NewIdentifier(P("00000000000011"), kValueNumber, 1100.0));
       // Must write to the identifier just inserted. A slot still pointing at the earlier element
       // 11 would leave 1100 in the table.
       Set(access, a, Number(11), 11);
     }},
    {"far past the count", [](const Access& access, CVariable* a) {
       // An index sized by its largest key would need five million slots here for a few hundred
       // elements.
       Set(access, a, Number(5000000), 5);
       Set(access, a, Number(4000), 4);
     }},
    {"numbers placed before later names", [](const Access& access, CVariable* a) {
       Set(access, a, Text("zz"), 1);
       // It has the length and leading zeros of a key text and fails only on its last character,
       // so it takes a place in the table but no slot in the index.
       Set(access, a, Text("0000000000105a"), 2);  // between the key texts of 1059 and 1060
       for (int i = 1001; i <= 1070; ++i) Set(access, a, Number(i), i);
       Delete(access, a, Text("zz"));
       for (int i = 1071; i <= 1090; ++i) Set(access, a, Number(i), i);
     }},
    {"removal while filling", [](const Access& access, CVariable* a) {
       for (int i = 1091; i <= 1200; ++i) {
         Set(access, a, Number(i), i);
         // At 1092 this removes 1091, leaving a hole just below the newest key while the fill goes
         // on.
         if (i % 3 == 0) Delete(access, a, Number(i - 1));
       }
     }},
    {"emptied and filled again", [](const Access& access, CVariable* a) {
       ArrayOf(a)->DisposeItems();
       // After DisposeItems no slot may still lead to a disposed element. Filling downwards makes
       // each new key sort first.
       for (int i = 50; i >= 1; --i) Set(access, a, Number(i), i);
       for (int i = 51; i <= 120; ++i) Set(access, a, Number(i), i);  // each sorts last
     }},
};

TEST(CDenseKeyIndex, ElementsGiveTheSameArrayAsTheKeyTextSearch) {
  CVariable* dense = NewArrayHolder();
  CVariable* sparse = NewArrayHolder();
  for (const Step& step : kSteps) {
    step.run(kThroughIndex, dense);
    step.run(kByKeyText, sparse);
    // An assertion, not an expectation: later steps build on this state, so the first step that
    // differs is the one worth reporting.
    ASSERT_EQ(Snapshot(ArrayOf(dense)), Snapshot(ArrayOf(sparse))) << step.name;
    // The snapshots show only the table. This also catches a stale slot for a key that no step has
    // read since it went wrong.
    ExpectIndexAgrees(ArrayOf(dense), step.name);
  }
  dense->Dispose();
  sparse->Dispose();
}

TEST(CDenseKeyIndex, ElementPointersStayTheSameAndCopiesIndexTheirOwn) {
  CVariable* holder = NewArrayHolder();
  std::vector<CVariable*> made;
  for (int i = 0; i < 200; ++i) {
    ScriptValue key = Number(i);
    made.push_back(holder->Element(key));
    made.back()->SetNumber(i);
  }
  // Growing the index past its first size keeps the elements handed out.
  for (int i = 0; i < 200; ++i) {
    ScriptValue key = Number(i);
    EXPECT_EQ(holder->Element(key), made[std::size_t(i)]) << i;
  }
  auto* copy = static_cast<CAssociativeArray*>(ArrayOf(holder)->Clone());
  ExpectIndexAgrees(copy, "copy");
  CIdentifier* found = nullptr;
  ASSERT_TRUE(copy->FindNumberKey(5, &found));
  // The copy must answer with its own element of equal value; the same pointer would mean that its
  // index still led into the original.
  EXPECT_NE(found, made[5]);
  EXPECT_EQ(found->mValue.payload.number, 5);
  // Changing the copy leaves the original's index alone, and the other way round.
  copy->Remove(found);
  found->Dispose();
  ASSERT_TRUE(ArrayOf(holder)->FindNumberKey(5, &found));
  EXPECT_EQ(found, made[5]);
  // The index still answers for key 5, now with null, while the original above kept its element.
  ASSERT_TRUE(copy->FindNumberKey(5, &found));
  EXPECT_EQ(found, nullptr);
  copy->Release();
  holder->Dispose();
}

// Key 3 exists only in the outer table, so Element returns that one, 33, and adds nothing to the
// array. Key 4 is in neither and is made in the array, leaving outer's count at 1.
TEST(CDenseKeyIndex, ElementsOfAParentChainAreFoundAfterTheArrayMisses) {
  CVariable* holder = NewArrayHolder();
  auto* outer = new CNameTable(nullptr, "outer");
  outer->Insert(NewIdentifier(P("00000000000003"), kValueNumber, 33.0));
  ArrayOf(holder)->mParent = outer;
  ScriptValue key = Number(3);
  EXPECT_EQ(holder->Element(key)->mValue.payload.number, 33);
  EXPECT_EQ(ArrayOf(holder)->Count(), 0);
  key = Number(4);
  holder->Element(key)->SetNumber(4);
  EXPECT_EQ(ArrayOf(holder)->Count(), 1);
  EXPECT_EQ(outer->Count(), 1);
  // The holder goes first because its array still points at outer through mParent.
  holder->Dispose();
  outer->DisposeAll();
}

}  // namespace

/*
 * Runs name tables and associative arrays through their life: sorted inserts, searches along the
 * parent chain, definitions, removals, clones, and tables filled on first use. Tests make
 * identifiers with new and hand them to a table through Insert or Define, which may keep them or
 * dispose them before returning. What a table still holds at the end goes when its TableGuard
 * runs, while arrays are counted by reference and end with Release. A static count of destructions
 * tells a disposal that was missed or repeated from one that happened once.
 */
#include "script/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/pstring.h"
#include "foundation/pstring_test_util.h"
#include "script/fast_paths.h"
#include "script/identifier.h"
#include "script/script_value_test_util.h"

namespace {

// A variable that counts its destructions, so that every disposal is seen exactly once.
struct CCountedVariable : public CVariable {
  static int sDestroyed;
  ~CCountedVariable() override { ++sDestroyed; }
};
int CCountedVariable::sDestroyed = 0;

// The result belongs to the table once it is passed to Insert or Define. Either call may destroy
// it, so the pointer is used afterwards only where the variable is expected to survive.
CCountedVariable* Counted(const std::string& name, double number) {
  auto* variable = new CCountedVariable;
  variable->SetName(P(name));
  variable->SetNumber(number);
  return variable;
}

CVariable* Number(const std::string& name, double number) {
  return NewIdentifier(P(name), kValueNumber, number);
}

// Positions start at 1 and follow the table's order, so comparing the result checks the sorting as
// well as the contents.
std::vector<std::string> Names(const CNameTable& table) {
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= table.Count(); ++i) names.push_back(Text(table.IdentifierAt(i)->mName));
  return names;
}

// Reads the payload without looking at the kind, so the identifier must not be null and must hold
// a number.
double NumberOf(CIdentifier* identifier) { return identifier->mValue.payload.number; }

// Disposes a table together with its identifiers.
struct TableGuard {
  CNameTable* table;
  // Ends the table itself too, so a guarded table must come from new and must not be disposed by
  // the test as well. Guards declared from the outermost table inwards run in reverse, which
  // disposes a child before its parent.
  ~TableGuard() { table->DisposeAll(); }
};

class NameTableTest : public ::testing::Test {
 protected:
  // The count is static and the guards of an earlier test add to it, so each test has to start
  // from zero.
  void SetUp() override { CCountedVariable::sDestroyed = 0; }
};

TEST_F(NameTableTest, KeepsNamesSortedWithCaseFoldedAndPrefixOrder) {
  auto* table = new CNameTable(nullptr, "test");
  TableGuard guard{table};
  for (const char* name : {"b", "Zeta", "abc", "A", "ab", "a_", "B1"}) {
    // Insert answers whether the name was already held; seven names that differ even with case
    // folded all give false.
    EXPECT_FALSE(table->Insert(Number(name, 1)));
  }
  // '_' (0x5F) sorts after the folded letters, and a name before every longer one it begins.
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"A", "ab", "abc", "a_", "b", "B1", "Zeta"}));
}

TEST_F(NameTableTest, TablesOrderAndFindNamesAsPStrCompareDoes) {
  // Names of letters in both cases, '_', digits, bytes past 127 and zero bytes.
  auto* table = new CNameTable(nullptr, "test");
  TableGuard guard{table};
  // The length is given because the last of the ten bytes is zero; built from the plain C string,
  // the alphabet would end before it.
  const std::string alphabet("aAbB_z0\xC3\xA9\x00", 10);
  std::mt19937 random(11);
  std::vector<std::string> names;
  // Names are one to four bytes long. The fixed seed makes a failure repeat with the same names.
  for (int i = 0; i < 400; ++i) {
    std::string name(1 + random() % 4, ' ');
    for (char& c : name) c = alphabet[random() % alphabet.size()];
    names.push_back(name);
    table->Insert(Number(name, i));
  }
  // A repeated draw or a case variant replaces its namesake, so this list can be shorter than
  // names. The strict comparison below also shows that no two held names are equal under folding.
  std::vector<std::string> held = Names(*table);
  for (std::size_t i = 1; i < held.size(); ++i)
    EXPECT_LT(PStrCompare(P(held[i - 1]), P(held[i])), 0) << i;
  for (const std::string& name : names) {
    CIdentifier* found = CNameTable::Lookup(table, P(name), 1);
    ASSERT_NE(found, nullptr);
    // Compared by PStrCompare and not byte for byte, because a later namesake in another case,
    // such as "AB" for "ab", may have taken the place.
    EXPECT_EQ(PStrCompare(found->mName, P(name)), 0);
  }
}

TEST_F(NameTableTest, InsertReplacesANamesakeAndDisposesItOnce) {
  auto* table = new CNameTable(nullptr, nullptr);
  TableGuard guard{table};
  table->Insert(Counted("total", 1));
  CCountedVariable* newcomer = Counted("TOTAL", 2);
  // The names differ only in case, so the newcomer takes over the slot, the count stays at 1 and
  // the old variable is destroyed.
  EXPECT_TRUE(table->Insert(newcomer));
  EXPECT_EQ(table->Count(), 1);
  EXPECT_EQ(table->IdentifierAt(1), newcomer);
  EXPECT_EQ(CCountedVariable::sDestroyed, 1);

  // Inserting the identifier already held changes nothing and disposes nothing.
  EXPECT_TRUE(table->Insert(newcomer));
  EXPECT_EQ(table->Count(), 1);
  EXPECT_EQ(CCountedVariable::sDestroyed, 1);
}

TEST_F(NameTableTest, AFixedIdentifierIsKeptAndTheNewcomerDisposed) {
  auto* table = new CNameTable(nullptr, nullptr);
  TableGuard guard{table};
  CCountedVariable* builtin = Counted("Abs", 1);
  builtin->mFixed = true;
  table->Insert(builtin);
  // True says that the name was held, not that the newcomer got in: here the fixed holder wins and
  // the newcomer is the one disposed.
  EXPECT_TRUE(table->Insert(Counted("abs", 2)));
  EXPECT_EQ(table->IdentifierAt(1), builtin);
  EXPECT_EQ(NumberOf(builtin), 1);
  EXPECT_EQ(CCountedVariable::sDestroyed, 1);

  // Defining the name from a table below keeps the built-in as it was, too.
  auto* local = new CNameTable(table, nullptr);
  TableGuard localGuard{local};
  // Define finds "Abs" in the parent, so nothing is inserted in local. The refused definition is
  // disposed like the refused insert, which brings the count from 1 to 2.
  local->Define(Counted("ABS", 3));
  EXPECT_EQ(NumberOf(builtin), 1);
  EXPECT_EQ(local->Count(), 0);
  EXPECT_EQ(CCountedVariable::sDestroyed, 2);
}

TEST_F(NameTableTest, LookupSearchesAsManyTablesAsTheDepthAllows) {
  auto* grandparent = new CNameTable(nullptr, "global");
  auto* parent = new CNameTable(grandparent, "script");
  auto* local = new CNameTable(parent, "local");
  TableGuard g1{grandparent}, g2{parent}, g3{local};
  grandparent->Insert(Number("g", 1));
  parent->Insert(Number("p", 2));

  // Starts as a table, not null, so the failed lookup below is seen to write null into it.
  CNameTable* holder = local;
  EXPECT_EQ(CNameTable::Lookup(local, P("p"), 1, &holder), nullptr);
  EXPECT_EQ(holder, nullptr);
  // The depth counts tables from the starting one: 1 searches local alone, 2 adds parent, and
  // kWholeChain goes on to grandparent.
  EXPECT_NE(CNameTable::Lookup(local, P("P"), 2, &holder), nullptr);
  EXPECT_EQ(holder, parent);
  EXPECT_TRUE(parent->mReferenced);
  // Two tables are local and parent, so the search ends one short of the table that has "g" and
  // must leave that table unmarked.
  EXPECT_EQ(CNameTable::Lookup(local, P("g"), 2), nullptr);
  EXPECT_FALSE(grandparent->mReferenced);
  EXPECT_NE(CNameTable::Lookup(local, P("g"), kWholeChain, &holder), nullptr);
  EXPECT_EQ(holder, grandparent);
  EXPECT_TRUE(grandparent->mReferenced);
  EXPECT_EQ(CNameTable::Lookup(nullptr, P("g"), kWholeChain), nullptr);
}

TEST_F(NameTableTest, DefineGivesTheValueToTheInnermostHolder) {
  auto* grandparent = new CNameTable(nullptr, nullptr);
  auto* parent = new CNameTable(grandparent, nullptr);
  auto* local = new CNameTable(parent, nullptr);
  TableGuard g1{grandparent}, g2{parent}, g3{local};
  // Starts with the kind kValueConst, so the change to kValueNumber below shows that the kind
  // moves in together with the number.
  CConstant* held = static_cast<CConstant*>(NewIdentifier(P("Rate"), kValueConst));
  grandparent->Insert(held);

  CCountedVariable* definition = Counted("RATE", 15);
  // The nearest table that has the name is two levels up. Its identifier takes the value and the
  // definition is destroyed, so the definition pointer must not be used after this call.
  local->Define(definition);
  EXPECT_EQ(local->Count(), 0);
  EXPECT_EQ(parent->Count(), 0);
  EXPECT_EQ(grandparent->IdentifierAt(1), held);  // the holder keeps its class
  EXPECT_EQ(held->mValue.kind, kValueNumber);
  EXPECT_EQ(NumberOf(held), 15);
  EXPECT_EQ(CCountedVariable::sDestroyed, 1);

  // A name that no table holds is inserted where Define was called.
  CCountedVariable* fresh = Counted("fresh", 3);
  local->Define(fresh);
  EXPECT_EQ(local->IdentifierAt(1), fresh);
  // Defining the holder itself leaves it in place.
  local->Define(fresh);
  EXPECT_EQ(local->IdentifierAt(1), fresh);
  // Still only the RATE definition: defining an identifier that is its own holder must not dispose
  // it as a spent definition.
  EXPECT_EQ(CCountedVariable::sDestroyed, 1);
}

TEST_F(NameTableTest, DefineReplacesTheHoldersValueWithoutLeakingIt) {
  auto* table = new CNameTable(nullptr, nullptr);
  TableGuard guard{table};
  table->Insert(NewVariableWithText("s", "old text"));
  // The newcomer is given up once its value has moved, so the text must stay valid in the holder
  // after the newcomer is gone.
  table->Define(NewVariableWithText("S", "new text"));
  std::string text;
  table->GetStringValue("s", text);
  EXPECT_EQ(text, "new text");
}

TEST_F(NameTableTest, FindNamesakeSkipsTheGivenIdentifier) {
  auto* outer = new CNameTable(nullptr, nullptr);
  auto* inner = new CNameTable(outer, nullptr);
  TableGuard g1{outer}, g2{inner};
  CVariable* outerMain = NewIdentifier(P("Main"), kValueHandler);
  CVariable* innerMain = NewIdentifier(P("Main"), kValueHandler);
  outer->Insert(outerMain);
  // Namesakes in different tables do not replace each other; only a clash within one table does.
  inner->Insert(innerMain);
  // Skipping innerMain sends the search on to the parent. Skipping outerMain from the same start,
  // two lines down, changes nothing, since innerMain is met first.
  EXPECT_EQ(CNameTable::FindNamesake(inner, P("main"), innerMain), outerMain);
  EXPECT_EQ(CNameTable::FindNamesake(inner, P("main"), nullptr), innerMain);
  EXPECT_EQ(CNameTable::FindNamesake(inner, P("main"), outerMain), innerMain);
  // The only match is the one to skip and outer has no parent, so the chain ends with null.
  EXPECT_EQ(CNameTable::FindNamesake(outer, P("main"), outerMain), nullptr);
}

TEST_F(NameTableTest, ValueReadersSearchTheChainAndAnswerEmptyForUnknownNames) {
  auto* parent = new CNameTable(nullptr, nullptr);
  auto* table = new CNameTable(parent, nullptr);
  TableGuard g1{parent}, g2{table};
  parent->Insert(NewVariableWithText("Count", " 42 items"));
  table->Insert(Number("Ratio", -7.9));

  // A text value is read as a number from its start: the leading blank is passed over and reading
  // stops at the letters, so " 42 items" gives 42.
  EXPECT_EQ(table->GetLong("count"), 42);
  // The fraction is cut towards zero, so -7.9 gives -7 and not -8.
  EXPECT_EQ(table->GetLong(P("RATIO")), -7);
  std::string text = "stale";
  table->GetStringValue("COUNT", text);
  EXPECT_EQ(text, " 42 items");
  Str255 ptext;
  table->GetText("count", ptext);
  EXPECT_EQ(Text(ptext), " 42 items");

  // Both buffers still hold " 42 items" here, so an empty result shows that an unknown name clears
  // the output instead of leaving it alone.
  table->GetText("missing", ptext);
  EXPECT_EQ(Text(ptext), "");
  table->GetStringValue("missing", text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(table->GetLong("missing"), 0);
  // The cast picks the C string overload, since GetLong also takes Pascal strings; a null name
  // reads as an unknown one.
  EXPECT_EQ(table->GetLong(static_cast<const char*>(nullptr)), 0);
}

TEST_F(NameTableTest, NamesLongerThanSixtyThreeBytesFindTheirCutIdentifier) {
  auto* table = new CNameTable(nullptr, nullptr);
  TableGuard guard{table};
  std::string longName(62, 'x');
  longName += "\xC3\xA9tail";  // an "é" across byte 63
  table->Insert(Number(longName, 5));
  // The two bytes of the accented letter are bytes 63 and 64. A cut at 63 would keep half of the
  // character, so the name ends before it, at 62.
  EXPECT_EQ(table->IdentifierAt(1)->mName[0], 62);
  EXPECT_EQ(table->GetLong(P(longName)), 5);
  // The lookup cuts its key by the same rule, so keys that differ only in case and past the cut
  // reach the same identifier.
  EXPECT_EQ(table->GetLong(P(std::string(62, 'X') + "\xC3\xA9other")), 5);
}

TEST_F(NameTableTest, ManyInsertsAndRemovalsKeepTheTableSortedAndSearchable) {
  auto* table = new CNameTable(nullptr, nullptr);
  TableGuard guard{table};
  std::vector<std::string> names;
  // 10007 is prime and i stays below it, so the products leave 5000 different remainders. No
  // insert replaces another and the count is exact.
  for (int i = 0; i < 5000; ++i) names.push_back("n" + std::to_string(i * 7919 % 10007));
  std::shuffle(names.begin(), names.end(), std::mt19937(5));
  for (const std::string& name : names) table->Insert(Number(name, 1));
  ASSERT_EQ(table->Count(), 5000);
  std::vector<std::string> held = Names(*table);
  // Plain byte order will do here because each name is "n" and digits, where case folding changes
  // nothing.
  EXPECT_TRUE(std::is_sorted(held.begin(), held.end()));

  for (std::size_t i = 0; i < names.size(); i += 2) {
    CIdentifier* found = CNameTable::Lookup(table, P(names[i]), 1);
    ASSERT_NE(found, nullptr) << names[i];
    // Remove only takes the identifier out of the table; the test owns it again and has to dispose
    // it.
    table->Remove(found);
    found->Dispose();
  }
  EXPECT_EQ(table->Count(), 2500);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The loop above removed the even indexes of names, so exactly the odd ones must still be
    // found.
    EXPECT_EQ(CNameTable::Lookup(table, P(names[i]), 1) != nullptr, i % 2 == 1) << names[i];
  }
}

TEST_F(NameTableTest, SearchesInAnyOrderFindTheHoldersOfABigTable) {
  // More than a handful of names: each search first tries where the last one ended.
  for (const bool ascending : {true, false}) {
    auto* table = new CNameTable(nullptr, nullptr);
    TableGuard guard{table};
    // Adding 1000 keeps each number at four digits, so the order of the names is the order of the
    // numbers.
    auto key = [](int i) { return "k" + std::to_string(1000 + i); };
    for (int n = 0; n < 100; n += 2) {
      // Only even keys go in, from 0 up to 98 or from 98 down to 0, so each odd key is a miss
      // right beside a held name.
      const int i = ascending ? n : 98 - n;
      EXPECT_FALSE(table->Insert(Number(key(i), i)));
    }
    ASSERT_EQ(table->Count(), 50);
    const std::vector<std::string> held = Names(*table);
    EXPECT_TRUE(std::is_sorted(held.begin(), held.end()));
    // Rising, falling, in strides of 7 and hand-picked. The stride visits each of the 100 keys
    // once, because 7 and 100 share no factor; the last list mixes steps to a neighbour with long
    // jumps.
    const std::vector<int> orders[] = {
        [] { std::vector<int> v; for (int i = 0; i < 100; ++i) v.push_back(i); return v; }(),
        [] { std::vector<int> v; for (int i = 99; i >= 0; --i) v.push_back(i); return v; }(),
        [] { std::vector<int> v; for (int i = 0; i < 700; i += 7) v.push_back(i % 100); return v; }(),
        {0, 1, 0, 99, 98, 97, 50, 51, 52, 51, 49},
    };
    for (const std::vector<int>& order : orders) {
      for (const int i : order) {
        CIdentifier* found = CNameTable::Lookup(table, P(key(i)), 1);
        // The place where the previous search ended may be next to the missing name; being close
        // must not pass for a match.
        if (i % 2 == 1) {
          EXPECT_EQ(found, nullptr) << key(i);
        } else {
          ASSERT_NE(found, nullptr) << key(i);
          EXPECT_EQ(NumberOf(found), i);
        }
      }
    }
  }
}

TEST_F(NameTableTest, EveryChangeOfANameTableMovesTheGenerationAndArrayElementsDoNot) {
  auto* table = new CNameTable(nullptr, "t");
  TableGuard guard{table};
  CIdentifier* x = Number("x", 1);
  table->Insert(x);
  std::uint64_t seen = gNameTablesGeneration;
  // Answers whether the generation moved since the last call and then takes the new value as its
  // base, so each expectation covers only the statements since the one before.
  auto changed = [&] {
    const bool moved = gNameTablesGeneration != seen;
    seen = gNameTablesGeneration;
    return moved;
  };
  CNameTable::Lookup(table, P("x"), 1);
  table->Define(Number("x", 5));  // a value moves in: no name changes
  EXPECT_FALSE(changed());
  table->Insert(Number("y", 2));
  EXPECT_TRUE(changed());
  table->Insert(Number("X", 3));  // replaces x in its slot
  EXPECT_TRUE(changed());
  CIdentifier* held = CNameTable::Lookup(table, P("x"), 1);
  table->Remove(held);
  held->Dispose();
  EXPECT_TRUE(changed());
  table->DisposeItems();  // a script unloaded keeps its table empty
  EXPECT_TRUE(changed());
  table->Init(nullptr, "again");
  EXPECT_TRUE(changed());
  (new CNameTable(nullptr, "other"))->Dispose();
  // The counter is shared by all name tables, so making and disposing an unrelated one moves it as
  // well.
  EXPECT_TRUE(changed());

  auto* array = new CAssociativeArray;
  array->Insert(Number("1", 1));
  // Even a replacement by a namesake leaves the generation alone when the table is an array.
  array->Insert(Number("1", 2));
  EXPECT_FALSE(changed());
  array->Release();
}

TEST_F(NameTableTest, DisposingATableLeavesItsIdentifiersAlive) {
  auto* table = new CNameTable(nullptr, nullptr);
  CCountedVariable* variable = Counted("x", 1);
  table->Insert(variable);
  // Dispose ends the table alone, unlike DisposeAll, so this test has no guard and disposes the
  // variable by hand afterwards.
  table->Dispose();
  EXPECT_EQ(CCountedVariable::sDestroyed, 0);
  EXPECT_EQ(NumberOf(variable), 1);
  variable->Dispose();
}

TEST_F(NameTableTest, TheLastReleaseOfAnArrayDisposesItsElements) {
  auto* array = new CAssociativeArray;
  array->Insert(Counted("a", 1));
  array->Insert(Counted("b", 2));
  // A new array starts with one reference. This makes two, so the first Release must leave the
  // elements alone and the second must destroy both.
  array->Retain();
  array->Release();
  EXPECT_EQ(CCountedVariable::sDestroyed, 0);
  array->Release();
  EXPECT_EQ(CCountedVariable::sDestroyed, 2);
}

TEST_F(NameTableTest, ACloneHoldsItsOwnElementsAndOneReference) {
  auto* array = new CAssociativeArray;
  array->Insert(NewVariableWithText("k", "value"));
  // Raises the original to two references, so the clone's count of 1 shows that the count is not
  // copied.
  array->Retain();
  auto* copy = static_cast<CAssociativeArray*>(array->Clone());
  EXPECT_EQ(copy->mRefCount, 1);
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_NE(copy->IdentifierAt(1), array->IdentifierAt(1));
  // Both references go before the clone is read, so the text found below cannot depend on the
  // original's elements.
  array->Release();
  array->Release();
  std::string text;
  copy->GetStringValue("K", text);
  EXPECT_EQ(text, "value");
  copy->Release();
}

// An array finds the element of a text key as its sorted table does, through inserts,
// replacements by a namesake of another case, removals and a clone: a key read through the
// hashed index (from 16 elements on, fast paths on) finds the holder the search finds.
TEST_F(NameTableTest, AnArrayFindsTextKeysAsItsSortedTableDoesThroughEveryChange) {
  StScriptFastPaths on(true);
  auto* array = new CAssociativeArray;
  std::vector<std::string> keys;
  // Each third key has a character outside ASCII, so the index meets bytes past 127 as well as
  // plain letters.
  for (int i = 0; i < 60; ++i) keys.push_back((i % 3 ? "key" : "K\xC3\xA9y") + std::to_string(i));
  keys.push_back(std::string(80, 'x'));       // cut to 63 bytes as the element's name
  keys.push_back(std::string(62, 'y') + "\xC3\xA9");  // cut before the character
  // Compares the identifier FindKey answers with the one the sorted search answers, null included.
  // Each key is tried as written, with a "Z" in front, which no element has, and with its ASCII
  // letters in upper case.
  const auto check = [&](CAssociativeArray* table, const char* step) {
    for (const std::string& key : keys) {
      for (const std::string& spelling : {key, std::string("Z") + key, [&] {
             std::string upper = key;
             std::transform(upper.begin(), upper.end(), upper.begin(),
                            [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
             return upper;
           }()}) {
        ScriptValue value = value_test::Text(spelling);
        Str255 name;
        // Gives the name the key sorts under, already cut like an element's name, so both searches
        // ask for the same thing.
        value.SortKey(name);
        EXPECT_EQ(table->FindKey(value), CNameTable::Lookup(table, name, 1)) << step << " " << spelling;
        value.Clear();
      }
    }
  };
  // Names the element through SortKey, as check does, so long keys are cut alike when stored and
  // when looked up.
  const auto insert = [&](const std::string& key, double number) {
    ScriptValue value = value_test::Text(key);
    Str255 name;
    value.SortKey(name);
    value.Clear();
    array->Insert(NewIdentifier(name, kValueNumber, number));
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    insert(keys[i], double(i));
    // Checked after each insert, so the array is compared below 16 elements, at the change to the
    // index and beyond it.
    check(array, "insert");
  }
  insert("KEY1", 100);  // replaces "key1"
  check(array, "replace");
  ScriptValue key = value_test::Text("key2");
  // Elements are numbered by their place in keys, and "key2" is at index 2.
  EXPECT_EQ(NumberOf(array->FindKey(key)), 2);
  CIdentifier* removed = array->FindKey(key);
  array->Remove(removed);
  removed->Dispose();
  // The removed identifier is already disposed, so an index entry still leading to it would hand
  // out a dead pointer.
  check(array, "remove");
  EXPECT_EQ(array->FindKey(key), nullptr);
  key.Clear();
  insert("key2", 7);
  check(array, "insert again");
  auto* copy = static_cast<CAssociativeArray*>(array->Clone());
  check(copy, "clone");
  // The original and the clone change separately from here: each must go on finding its own
  // elements.
  insert("new", 1);
  check(array, "insert after the clone");
  check(copy, "the clone after the insert");
  array->Release();
  copy->Release();
}

// What an array variable's readers see while text keys are made out of order among number
// keys, finds of held and missing keys, a removal, a clone and walks in order: one line a
// reading.
std::vector<std::string> ReadingsOfAnArrayMadeOutOfOrder() {
  std::vector<std::string> log;
  auto* array = new CAssociativeArray;
  CVariable holder;
  // holder now has the array's only reference, so array is a borrowed pointer, and this function
  // has no Release for it.
  holder.mValue.SetArray(array);  // the variable's reference
  // Element makes the element if the key has none yet. The key is cleared before the pointer is
  // used, so the element must not depend on it.
  const auto element = [&](const std::string& text) {
    ScriptValue key = value_test::Text(text);
    CVariable* made = holder.Element(key);
    key.Clear();
    return made;
  };
  const auto find = [&](const std::string& text) {
    ScriptValue key = value_test::Text(text);
    CIdentifier* found = array->FindKey(key);
    key.Clear();
    // Logs the number and not the pointer, so that the logs of two runs with different objects can
    // be compared.
    log.push_back(text + "=" + (found ? std::to_string(NumberOf(found)) : "none"));
  };
  const auto walk = [&](const CNameTable& table) {
    std::string line;
    for (const std::string& name : Names(table)) line += name + " ";
    log.push_back(line);
  };
  constexpr int kKeys = 400;
  for (int i = 0; i < kKeys; ++i) {
    // 7919 and 400 share no factor, so each number from 0 to 399 comes up once: 0, 319, 238 and so
    // on.
    const int n = i * 7919 % kKeys;  // every number once, scrambled
    element((n % 2 ? "Key" : "key") + std::to_string(n))->SetNumber(n);
    // Finds between the inserts make the array answer while its newest keys are still arriving out
    // of order.
    if (i % 37 == 0) {
      find("key" + std::to_string(n));
      find("KEY" + std::to_string(n));
      find("missing" + std::to_string(i));
    }
    if (i == 100 || i == 300) {
      // A number key: the dense index reads the sorted table.
      ScriptValue number;
      number.SetNumber(i);
      holder.Element(number)->SetNumber(-i);
      // At 100 there are 101 texts and one number, which logs 102. At 300 there are 301 texts less
      // the removed one and two numbers, which logs 302.
      log.push_back(std::to_string(array->Count()));
    }
    if (i == 200) walk(*array);
    if (i == 250) {
      ScriptValue key = value_test::Text("key0");  // the first made
      CIdentifier* removed = array->FindKey(key);
      key.Clear();
      array->Remove(removed);
      removed->Dispose();
      // Cloned right after the removal, so the copy must have the remaining elements in order and
      // no trace of "key0".
      auto* copy = static_cast<CAssociativeArray*>(array->Clone());
      walk(*copy);
      copy->Release();
    }
  }
  // Starts with "key0", which was removed and not made again, so the first reading is "none".
  for (int n = 0; n < kKeys; n += 13) find("key" + std::to_string(n));
  // Must stay the last entry: the test below takes the final order of names from the back of the
  // log.
  walk(*array);
  return log;
}

// New text keys appended unordered reach every reader in their sorted places: the readings
// are the ones the general way's inserts one by one give, and the walk is in order.
TEST_F(NameTableTest, AnArraysNewTextKeysMadeOutOfOrderAreReadAsIfInsertedInPlace) {
  std::vector<std::string> general;
  {
    StScriptFastPaths off(false);
    general = ReadingsOfAnArrayMadeOutOfOrder();
  }
  StScriptFastPaths on(true);
  EXPECT_EQ(ReadingsOfAnArrayMadeOutOfOrder(), general);
  std::vector<std::string> names;
  // Each name in a walk is followed by a blank, so cutting at the blanks yields every name and
  // leaves no rest.
  for (std::size_t at = 0, space; (space = general.back().find(' ', at)) != std::string::npos; at = space + 1)
    names.push_back(general.back().substr(at, space - at));
  EXPECT_EQ(names.size(), 401u);  // 400 texts less one removed, two numbers
  // The names mix "Key" and "key", so they are in order only under the folding comparison; byte
  // order would put the capitals first.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return PStrCompare(P(a), P(b)) < 0;
  }));
}

// A table filled on first use: the fill counts its runs, puts in a fixed built-in "Max" and
// an ordinary variable "Total".
int sFills = 0;
void FillTwoNames(CNameTable* table) {
  ++sFills;
  CVariable* builtin = Number("Max", 1);
  builtin->mFixed = true;
  table->Insert(builtin);
  table->Insert(Number("Total", 2));
}

// Resets the fill count, so a test reads sFills for the latest table made here. Registering the
// fill does not run it.
CNameTable* PendingTable(CNameTable* parent = nullptr) {
  sFills = 0;
  auto* table = new CNameTable(parent, "built-ins");
  table->FillOnFirstUse(&FillTwoNames);
  return table;
}

TEST_F(NameTableTest, AFillOnFirstUseRunsOnceBeforeWhateverReadsOrChangesTheTable) {
  // Every reader and changer of the contents sees the filled table, and the fill runs once.
  const std::vector<std::pair<const char*, void (*)(CNameTable*)>> firstUses = {
      {"Lookup", [](CNameTable* t) { EXPECT_EQ(NumberOf(CNameTable::Lookup(t, P("total"), 1)), 2); }},
      {"Count", [](CNameTable* t) { EXPECT_EQ(t->Count(), 2); }},
      {"IdentifierAt", [](CNameTable* t) { EXPECT_EQ(Text(t->IdentifierAt(1)->mName), "Max"); }},
      {"ItemAt", [](CNameTable* t) { EXPECT_NE(t->ItemAt(2), nullptr); }},
      {"IndexOf", [](CNameTable* t) { EXPECT_EQ(t->IndexOf(P("Total")), 1); }},
      {"Insert", [](CNameTable* t) { EXPECT_FALSE(t->Insert(Number("Avg", 3))); }},
      {"Define", [](CNameTable* t) { t->Define(Number("Total", 5)); }},
      {"Remove", [](CNameTable* t) {
         // Max is at position 1 and Total at 2. After Remove the identifier is no longer the
         // table's, so it is disposed here.
         CIdentifier* total = t->IdentifierAt(2);
         t->Remove(total);
         total->Dispose();
       }},
      {"lookup through a child", [](CNameTable* t) {
         // The child is empty and was made on the stack; the search passes through it and has to
         // fill the pending parent on arrival.
         CNameTable child(t, "child");
         EXPECT_EQ(NumberOf(CNameTable::Lookup(&child, P("MAX"), kWholeChain)), 1);
       }},
  };
  for (const auto& [label, use] : firstUses) {
    // A new table for each entry makes every listed call a real first use. FillPending only
    // reports the state and must not run the fill itself.
    CNameTable* table = PendingTable();
    TableGuard guard{table};
    EXPECT_TRUE(table->FillPending()) << label;
    use(table);
    EXPECT_EQ(sFills, 1) << label;
    EXPECT_FALSE(table->FillPending()) << label;
    // Max is there after each kind of first use, and this further lookup must not start a second
    // fill.
    EXPECT_NE(CNameTable::Lookup(table, P("Max"), 1), nullptr) << label;
    EXPECT_EQ(sFills, 1) << label;
  }
}

TEST_F(NameTableTest, NamesPutInBeforeTheFirstUseMeetTheFilledTableAsIfItWereFilledAtOnce) {
  CNameTable* table = PendingTable();
  TableGuard guard{table};
  // A script registering names before anything searched the table: the fixed built-in
  // stays and the newcomer is disposed; the ordinary variable is replaced.
  CCountedVariable* namesake = Counted("max", 9);
  // Insert runs the fill before it looks for a namesake. If it came later, the newcomer would
  // already be in the table when the fixed "Max" arrived.
  EXPECT_TRUE(table->Insert(namesake));
  EXPECT_EQ(CCountedVariable::sDestroyed, 1);
  EXPECT_TRUE(table->Insert(Counted("TOTAL", 7)));
  EXPECT_EQ(NumberOf(CNameTable::Lookup(table, P("Total"), 1)), 7);
  EXPECT_EQ(NumberOf(CNameTable::Lookup(table, P("Max"), 1)), 1);
  // Unregistering removes what the script put in and leaves the built-in.
  CIdentifier* registered = CNameTable::Lookup(table, P("Total"), 1);
  table->Remove(registered);
  registered->Dispose();
  // Total is not brought back from the fill: once the fill has run, a removed name stays removed.
  EXPECT_EQ(Names(*table), (std::vector<std::string>{"Max"}));
  EXPECT_EQ(sFills, 1);
}

TEST_F(NameTableTest, APendingTableIsDisposedCopiedAndRemadeWithoutSurprises) {
  // Disposed before its first use: nothing is filled, nothing leaks.
  CNameTable* unused = PendingTable();
  unused->DisposeAll();
  EXPECT_EQ(sFills, 0);
  // A clone holds clones of the filled contents.
  CNameTable* table = PendingTable();
  TableGuard guard{table};
  // Cloning counts as a use of the source: its fill runs first, so the copy gets finished contents
  // and no pending fill of its own.
  auto* copy = static_cast<CNameTable*>(table->Clone());
  TableGuard copyGuard{copy};
  EXPECT_EQ(sFills, 1);
  EXPECT_FALSE(copy->FillPending());
  EXPECT_EQ(Names(*copy), (std::vector<std::string>{"Max", "Total"}));
  EXPECT_NE(copy->IdentifierAt(1), table->IdentifierAt(1));
  // Init empties the table and forgets a pending fill.
  CNameTable remade(nullptr, "remade");
  // Registered directly, because PendingTable would reset the count, which must still be 1 from
  // the clone when it is checked at the end.
  remade.FillOnFirstUse(&FillTwoNames);
  remade.Init(nullptr, "remade");
  EXPECT_EQ(remade.Count(), 0);
  EXPECT_EQ(sFills, 1);
}

TEST_F(NameTableTest, InitCutsTheLabelToThirtyOneBytes) {
  CNameTable table(nullptr, "MakeParser:gNameTable-and-a-long-tail");
  // "MakeParser:" is 11 bytes, "gNameTable" 10 and "-and-a-" 7, which leaves room for "lon" within
  // 31.
  EXPECT_EQ(Text(table.mName), "MakeParser:gNameTable-and-a-lon");
  // A null label gives an empty name, and the parent is linked all the same.
  CNameTable unnamed(&table, nullptr);
  EXPECT_EQ(unnamed.mName[0], 0);
  EXPECT_EQ(unnamed.mParent, &table);
}

}  // namespace

/*
 * Checks script values from the outside: copying, moving, clearing, debug descriptions, sort keys,
 * escaping, kind names and the text form of tables. The helpers each build one value and return it
 * by move; since a ScriptValue's destructor frees nothing, the tests clear or dispose of what they
 * build. One scenario table sends every kind through the same ownership steps, while the other
 * tests pin down reference counts and exact strings. Selections come from the fixture, which adds
 * records to the Children table and searches them.
 */
#include "script/script_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "records/sub_file_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_table.h"
#include "script/script_value_test_util.h"

namespace {

using namespace sub_test;
using namespace value_test;

std::string Describe(const ScriptValue& value) {
  Str255 out;
  value.Describe(out);
  return PStrToString(out);
}

std::string SortKey(const ScriptValue& value) {
  Str255 out;
  value.SortKey(out);
  return PStrToString(out);
}

// A value list that takes the given values over (byte moves: the list owns them).
ScriptValue List(std::initializer_list<ScriptValue> elements) {
  ScriptValue list = OfKind(kValueList);
  list.payload.handle = NewHandle(elements.size() * sizeof(ScriptValue));
  ScriptValue* slots = reinterpret_cast<ScriptValue*>(*list.payload.handle);
  std::size_t i = 0;
  // An initializer list gives const elements, which cannot be moved from, so their bytes are
  // copied instead. The temporaries then vanish without freeing anything, which leaves the list as
  // the one owner.
  for (const ScriptValue& element : elements) std::memcpy(static_cast<void*>(&slots[i++]), &element, sizeof element);
  return list;
}

// The reference points into the list's block and is good only until the list is cleared.
const ScriptValue& ListElement(const ScriptValue& list, std::size_t i) {
  return reinterpret_cast<const ScriptValue*>(*list.payload.handle)[i];
}

// An array value with elements [5] = 7 and ["b"] = "x".
ScriptValue Array() {
  CVariable* holder = NewIdentifier(PStrConstant("pholder"), kValueArray, static_cast<void*>(new CAssociativeArray));
  holder->ElementForNumber(5)->SetNumber(7);
  holder->ElementForText("b")->SetText("x");
  ScriptValue value;
  // The copy adds a second reference and Dispose then gives up the holder's, so the returned value
  // is left with the only one. Disposing first would destroy the array before it could be shared.
  holder->mValue.CopyTo(value);
  holder->Dispose();
  return value;
}

ScriptValue Table() {
  ScriptTable* table = NewScriptTable();
  table->keyColumn.emplace();
  table->keyColumn->keys = {"jan", "feb"};
  // The infinite cost is there for the table text test, which expects it to be written as inf.
  table->valueColumns = {{"sales", {1, 2}}, {"costs", {3, std::numeric_limits<double>::infinity()}}, {"n", {0, 0}}};
  ScriptValue value;
  // SetTable takes over the reference the new table was created with, so the count stays 1.
  value.SetTable(table);
  return value;
}

class ScriptValueTest : public SubRecordTest {
 protected:
  // A selection of the Children table holding three of its four records.
  ScriptValue Selection() {
    std::unique_ptr<CSelection, Disposer> children(NewSelection(kChildren));
    // The buffer holds a record without its header, hence the subtraction; it starts as zeros and
    // only the parent field is written.
    std::vector<unsigned char> data(std::size_t(children->RecordLength() - kRecordHeaderBytes), 0);
    for (std::uint32_t parent : {7u, 7u, 9u, 7u}) {
      WriteLittle32(&data[DataOffset(kChildren, kChildParentSeq)], parent);
      EXPECT_EQ(children->AddNewRecord(data.data()), noErr);
    }
    // Three of the four records have parent 7, so the search leaves three selected, the number the
    // description test expects.
    EXPECT_EQ(children->Search(kSearchNew, kChildParentSeq, kRelationEqual, 7), noErr);
    ScriptValue value;
    // Until this release the Disposer frees the selection on every way out; afterwards the value
    // owns it.
    value.SetSelection(children.release());
    return value;
  }
};

// Every kind of value goes through copy-then-clear-source, move and double clear. The
// sanitizer build checks that nothing leaks and nothing is freed twice; the checks here
// that the survivor still holds the same contents.
TEST_F(ScriptValueTest, EveryKindCopiesMovesAndClearsWithoutLeaksOrDoubleFrees) {
  struct Scenario {
    const char* name;
    std::function<ScriptValue()> make;
  };
  // Scenarios hold functions, not values, because a vector filled from a braced list copies its
  // elements and a ScriptValue cannot be copied. The list scenario nests a list, a table and an
  // array so that copying and clearing have to recurse, and the scenarios without storage cover
  // null payloads.
  std::vector<Scenario> scenarios = {
      {"empty", [] { return ScriptValue(); }},
      {"text", [] { return Text("héllo\tworld"); }},
      {"empty text", [] { return Text(""); }},
      {"text without storage", [] { return OfKind(kValueText); }},
      {"number", [] { return Number(2.5); }},
      {"date", [] { ScriptValue v; v.SetDate(MakeDate(1, 2, 2024)); return v; }},
      {"keyword", [] { return OfKind(kValueKeyword, 18); }},
      {"function", [] { ScriptValue v = OfKind(kValueFunction, 0x1000); v.auxiliary.routine = &v; return v; }},
      {"field", [] { return OfKind(kValueField, 12); }},
      {"uneval formula", [] { ScriptValue v = Text("1+2"); v.kind = kValueUneval; return v; }},
      {"expr formula", [] { ScriptValue v = Text("a*b"); v.kind = kValueExpr; return v; }},
      {"list", [] { return List({Text("in list"), Number(3), List({Text("inner")}), Table(), Array()}); }},
      {"empty list", [] { return List({}); }},
      {"handle", [] { ScriptValue v; v.SetHandle(0xABCDEF0123ULL); return v; }},
      {"table", [] { return Table(); }},
      {"selection", [this] { return Selection(); }},
      {"null selection", [] { return OfKind(kValueSelection); }},
      {"jump", [] { return OfKind(kValueJump, 40); }},
      {"loop control", [] { ScriptValue v = OfKind(kValueLoopControl, 0x2000); v.auxiliary.tableNumber = 5; return v; }},
      {"array", [] { return Array(); }},
      {"error", [] { ScriptValue v; v.SetError(9); return v; }},
  };
  // The payload 0x40 is no valid pointer. That does no harm, as Clear, CopyTo and Describe have no
  // case for these kinds and never follow it.
  for (std::int32_t kind : {10, 11, 13, 14, 18, 19, 20, 21, 24})
    scenarios.push_back({KindName(kind), [kind] { return OfKind(kind, 0x40); }});

  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    ScriptValue source = s.make();
    const std::string description = Describe(source);
    // Made a string at once, because Text returns a view into the source's handle, which is given
    // back by the Clear below.
    const std::string text(source.Text());

    ScriptValue copy;
    source.CopyTo(copy);
    // The source goes before the copy is looked at, so a copy that still leaned on the source's
    // storage would be caught.
    source.Clear();
    EXPECT_EQ(source.kind, kValueEmpty);
    source.Clear();  // a second clear sees an empty value
    EXPECT_EQ(Describe(copy), description);
    // Describe gives an empty string for both formula kinds, so this comparison is what checks
    // their contents.
    EXPECT_EQ(copy.Text(), text);
    // The empty list has no elements to look at. In the full one, element 2 is the nested list, so
    // reading its text shows that the copy went down a level.
    if (copy.kind == kValueList && GetHandleSize(copy.payload.handle) > 0) {
      EXPECT_EQ(ListElement(ListElement(copy, 2), 0).Text(), "inner");
    }

    // The target starts with a text of its own, so the move has to release something first.
    ScriptValue moved = Text("overwritten by the move");
    copy.MoveTo(moved);
    EXPECT_EQ(copy.kind, kValueEmpty);
    EXPECT_EQ(Describe(moved), description);
    // Without the identity check in MoveTo, Clear would release the contents before they were
    // handed over.
    moved.MoveTo(moved);  // moving onto itself keeps the value
    EXPECT_EQ(Describe(moved), description);

    // C++ moves hand over as MoveTo does; the assignment releases what its target held.
    ScriptValue assigned = Text("released by the assignment");
    assigned = std::move(moved);
    EXPECT_EQ(moved.kind, kValueEmpty);
    // Construction has nothing to release: the new object starts empty from its member
    // initialisers and takes the bytes.
    ScriptValue constructed(std::move(assigned));
    EXPECT_EQ(assigned.kind, kValueEmpty);
    EXPECT_EQ(Describe(constructed), description);
    constructed.Clear();
    constructed.Clear();
  }
}

// A value that owns a text or list must not be copied by accident: it would be freed twice.
static_assert(!std::is_copy_constructible_v<ScriptValue> && !std::is_copy_assignable_v<ScriptValue>);

TEST_F(ScriptValueTest, CopiesDuplicateTextsAndSelectionsAndShareTablesAndArrays) {
  ScriptValue text = Text("abc"), textCopy;
  text.CopyTo(textCopy);
  EXPECT_NE(text.payload.handle, textCopy.payload.handle);

  ScriptValue table = Table(), tableCopy;
  table.CopyTo(tableCopy);
  EXPECT_EQ(tableCopy.payload.table, table.payload.table);
  EXPECT_EQ(table.payload.table->refCount, 2);
  // Here the original goes first and for arrays below the copy does; either holder may leave while
  // the other keeps the object alive.
  table.Clear();
  EXPECT_EQ(tableCopy.payload.table->refCount, 1);

  ScriptValue array = Array(), arrayCopy;
  array.CopyTo(arrayCopy);
  EXPECT_EQ(arrayCopy.payload.array, array.payload.array);
  EXPECT_EQ(array.payload.array->mRefCount, 2);
  arrayCopy.Clear();
  EXPECT_EQ(array.payload.array->mRefCount, 1);

  ScriptValue selection = Selection(), selectionCopy;
  selection.CopyTo(selectionCopy);
  EXPECT_NE(selectionCopy.payload.selection, selection.payload.selection);
  // The clone must keep its three records after the selection it was made from is disposed of.
  selection.Clear();
  EXPECT_EQ(Describe(selectionCopy), "Children: numSel = 3");

  // The values left out, table, arrayCopy and selection, were cleared above; tableCopy and array
  // hold the last references.
  for (ScriptValue* v : {&text, &textCopy, &tableCopy, &array, &selectionCopy}) v->Clear();
}

TEST_F(ScriptValueTest, DescribesEachKind) {
  // This table has no key column, and its description is expected to report 0 rows although its
  // one column holds a number.
  ScriptTable* unlabelled = NewScriptTable();
  unlabelled->valueColumns = {{"a", {1}}};
  ScriptValue bare;
  bare.SetTable(unlabelled);
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    ScriptValue value;
    std::string description;
  };
  // A plain array, since its elements are built in place and need no copy. The date case adds 13
  // hours and 61 seconds to midnight, which gives 13:01:01.
  Case cases[] = {
      {Text(std::string(250, 'a')), "\"" + std::string(250, 'a') + "\""},
      {Text(std::string(251, 'a')), "\"" + std::string(250, 'a') + ellipsis},
      {Text(std::string(249, 'a') + "é"), "\"" + std::string(249, 'a') + ellipsis},  // no half character
      {Text(std::string(300, 'b')), "\"" + std::string(250, 'b') + ellipsis},
      {Text("a\tb\fc\x01"), "\"a\\tb\\vc#01\""},
      {Number(2.5), "2.5"},
      {Number(3), "3"},
      {Number(1.0 / 3), "0.33333333"},
      {Number(std::numeric_limits<double>::infinity()), "-"},
      {[] { ScriptValue v; v.SetDate(MakeDate(9, 3, 2021) + 3600 * 13 + 61); return v; }(), "'20210309130101'"},
      {OfKind(kValueHandle, 0), "NULL"},
      {OfKind(kValueHandle, 0x1234), "0000000000001234"},
      {Table(), "[rows:2 x cols:3]"},
      {std::move(bare), "[rows:0 x cols:1]"},
      {Array(), "[5] = 7; [\"b\"] = \"x\""},
      {[] { ScriptValue v; v.SetError(23); return v; }(), "ERROR 23"},
      {OfKind(kValueKeyword, 18), ""},
      {OfKind(kValueField, 3), ""},
  };
  for (Case& c : cases) {
    EXPECT_EQ(Describe(c.value), c.description) << c.description;
    c.value.Clear();
  }
}

TEST_F(ScriptValueTest, DescribesALongArrayOnlyUpToItsLimit) {
  // Past 249 bytes the next entry becomes "…"; entries are cut where 255 bytes end.
  CVariable* holder = NewIdentifier(PStrConstant("pholder"), kValueArray, static_cast<void*>(new CAssociativeArray));
  holder->ElementForNumber(0)->SetText(std::string(242, 'x'));
  holder->ElementForNumber(1)->SetText("not shown");
  // The first entry takes 6 bytes for the subscript and equals sign, 242 letters and 2 quotes, 250
  // in all. That is past 249, so the second position yields the ellipsis.
  EXPECT_EQ(Describe(holder->mValue), "[0] = \"" + std::string(242, 'x') + "\"\xE2\x80\xA6");
  for (int i = 2; i < 40; ++i) holder->ElementForNumber(i)->SetText("0123456789");
  holder->ElementForNumber(0)->SetText("0123456789");
  const std::string description = Describe(holder->mValue);
  // Entries 0 to 11 come to 239 bytes, still within the limit, so entry 12 is added and makes 260.
  // The ellipsis follows, and the cut to 255 falls inside entry 12.
  EXPECT_EQ(description.size(), 255u);
  EXPECT_EQ(description.substr(0, 39), "[0] = \"0123456789\"; [1] = \"not shown\"; ");
  holder->Dispose();
}

TEST(ScriptValue, SortKeysAddressArrayElements) {
  struct Case {
    ScriptValue value;
    std::string key;
  };
  // Fractions are dropped, and numbers beyond 32 bits stop at its limits, so all large ones share
  // a key. The text of 62 letters and an é has 64 bytes; a cut at 63 would split the é, so only
  // the letters remain.
  Case cases[] = {
      {Number(7), "00000000000007"},
      {Number(7.9), "00000000000007"},
      {Number(-5), "-0000000000005"},
      {Number(-10), "-0000000000010"},
      {Number(std::nan("")), "00000000000000"},  // not undefined behaviour
      {Number(1e20), "00002147483647"},
      {Number(-1e20), "-0002147483648"},
      {Text(std::string(70, 'k')), std::string(63, 'k')},
      {Text(std::string(62, 'k') + "é"), std::string(62, 'k')},
      {Text("short"), "short"},
      {[] { ScriptValue v; v.SetDate(MakeDate(31, 12, 1999) + 59); return v; }(), "19991231000059"},
      {OfKind(kValueHandle, 0x100000005ULL), "00000000000000000005"},
      {[] { ScriptValue v; v.SetError(5); return v; }(), "noname"},
      {ScriptValue(), "noname"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(SortKey(c.value), c.key);
    c.value.Clear();
  }
  // Negative keys sort before every non-negative one.
  EXPECT_LT(std::string("-0000000000005"), std::string("00000000000000"));
}

TEST(ScriptValue, EscapesControlCharacters) {
  // The leading 9 is the length byte for the nine bytes after it; no closing zero is needed.
  const unsigned char text[] = {9, '\f', '\t', '\n', '\r', 0x1F, 'a', 0xC3, 0xA9, ' '};
  // In the expected text, #1f is the escaped byte and the a after it is the letter from the input.
  EXPECT_EQ(EscapeControlCharacters(text), "\\v\\t\\n\\r#1fa\xC3\xA9 ");
}

TEST(ScriptValue, NamesKindsAndTheirTypeWords) {
  EXPECT_STREQ(KindName(0), "n/a");
  EXPECT_STREQ(KindName(4), "reserved_word");
  EXPECT_STREQ(KindName(22), "loopcontrol");
  EXPECT_STREQ(KindName(24), "record");
  EXPECT_STREQ(KindName(25), "");
  // The error kind has a type word below but no name, so its two lookups differ.
  EXPECT_STREQ(KindName(-1), "");
  EXPECT_STREQ(KindTypeWord(1), "string");
  EXPECT_STREQ(KindTypeWord(22), "loop-control");
  EXPECT_STREQ(KindTypeWord(-1), "error");
  EXPECT_STREQ(KindTypeWord(4), "-");
  EXPECT_STREQ(KindTypeWord(99), "-");
}

TEST(ScriptValue, WritesTablesAsTabSeparatedText) {
  ScriptValue table = Table();
  std::string text;
  ScriptTableToText(*table.payload.table, text);
  // The heading line starts with an empty cell above the key column, and finite numbers get four
  // decimals.
  EXPECT_EQ(text, "\tsales\tcosts\tn\njan\t1.0000\t3.0000\t0.0000\nfeb\t2.0000\tinf\t0.0000\n");
  table.Clear();
}

}  // namespace

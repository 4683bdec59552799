/*
 * Checks CSet and its bitmap cache in two ways: fixed examples that compare forms, counts,
 * capacities and texts with worked values, and long random runs compared step by step with a
 * std::set. Small helpers build a set through Select, list it through Count and NthSetBit, and
 * turn it into text, so many checks rest on those paths agreeing. Broken calls are expected to
 * surface as a thrown FatalExit. The bitmap cache is shared by the whole process, so the fixture
 * flushes it around a test; the checks on handles and cache counts need it empty at the start.
 */
#include "foundation/int_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/memory.h"

namespace {

// Sets live on the heap (Dispose deletes); the holder disposes them at scope end.
using OwnedSet = Owned<CSet>;

// Adds the members one by one, so the form follows from their number: none leaves the set empty,
// two to 20 distinct ones give a list, 21 a bitmap. A member at or above the capacity raises it.
OwnedSet MakeSet(std::int32_t capacity, std::initializer_list<std::int32_t> members = {}) {
  OwnedSet set(new CSet(capacity));
  for (std::int32_t n : members) set->Select(n);
  return set;
}

// Asks for the 1st to Count()-th member, so the result is ascending whatever the selection order.
// A Count() that is too high shows up as a trailing -1. A sparse set with members cannot be listed
// this way, because NthSetBit refuses it.
std::vector<std::int32_t> Members(const CSet& set) {
  std::vector<std::int32_t> members;
  for (std::int32_t k = 1; k <= set.Count(); ++k) members.push_back(set.NthSetBit(k));
  return members;
}

std::string Text(const CSet& set) {
  std::string text;
  set.ToText(text);
  return text;
}

class SetTest : public testing::Test {
 protected:
  // Without this a block left by an earlier test could be handed out here and change which handle
  // an allocation returns.
  void SetUp() override { FlushSetBitmapCache(); }
  // Sets local to the test body are already destroyed when this runs, so large bitmaps they gave
  // back to the cache are freed as well.
  void TearDown() override { FlushSetBitmapCache(); }
};

TEST_F(SetTest, FormsFollowTheMembers) {
  OwnedSet set = MakeSet(100, {5, 3, 9});
  EXPECT_EQ(set->Kind(), kSetList);
  EXPECT_EQ(Members(*set), (std::vector<std::int32_t>{3, 5, 9}));
  EXPECT_EQ(set->NthSetBit(2), 5);
  EXPECT_EQ(set->NthSetBit(4), -1);
  // Counting starts at 1, so 0 names no member and gives -1 like a number past the end.
  EXPECT_EQ(set->NthSetBit(0), -1);
  EXPECT_EQ(set->BitIndex(9), 2);
  // Eight hex digits per member, in ascending order for a list: 3, 5, 9.
  EXPECT_EQ(Text(*set), "sparse 000000030000000500000009");
  EXPECT_EQ(set->Bitmap(), nullptr);

  // 10 to 26 are 17 numbers; with 3, 5 and 9 that makes 20, exactly what the list can hold.
  for (std::int32_t n = 10; n < 27; ++n) set->Select(n);
  EXPECT_EQ(set->Kind(), kSetList);
  EXPECT_EQ(set->Count(), 20);
  set->Select(40);  // the 21st member
  EXPECT_EQ(set->Kind(), kSetBitmap);
  EXPECT_EQ(set->Count(), 21);
  EXPECT_TRUE(set->Test(40) && set->Test(3) && !set->Test(4));

  OwnedSet shrinking = MakeSet(100, {3, 5, 9});
  // Members 5 and 9 are not below 4 and drop out. The form shrinks with them, from a list to one
  // member, and the Clear below takes it on to empty.
  shrinking->SetCapacity(4);
  EXPECT_EQ(shrinking->Kind(), kSetOne);
  EXPECT_EQ(Members(*shrinking), (std::vector<std::int32_t>{3}));
  shrinking->Clear(3);
  EXPECT_EQ(shrinking->Kind(), kSetEmpty);
}

TEST_F(SetTest, SelectBeyondCapacityRaisesItInEveryForm) {
  // One maker per form, applied to a set of capacity 100, so that the same growth is checked from
  // five starting points.
  const std::vector<std::function<void(CSet&)>> makers = {
      [](CSet&) {},                                                      // empty
      [](CSet& s) { s.SelectAll(); },                                    // all
      [](CSet& s) { s.Select(7); },                                      // one
      [](CSet& s) { s.Select(7), s.Select(8); },                         // list
      [](CSet& s) { s.AllocMap(); },                                     // bitmap
  };
  for (std::size_t form = 0; form < makers.size(); ++form) {
    OwnedSet set = MakeSet(100);
    makers[form](*set);
    std::int32_t before = set->Count();
    set->Select(150);
    EXPECT_EQ(set->Capacity(), 151) << form;
    EXPECT_TRUE(set->Test(150)) << form;
    // 120 lies in the gap between the old capacity and the new member. This matters for the "all"
    // form: had it simply followed the new capacity, 100 to 149 would have become members too and
    // the count would be 151 instead of 101.
    EXPECT_FALSE(set->Test(120)) << form;
    EXPECT_EQ(set->Count(), before + 1) << form;
  }
}

TEST_F(SetTest, AllFormFollowsTheCapacity) {
  OwnedSet set = MakeSet(10);
  set->SelectAll();
  EXPECT_EQ(Text(*set), "all 10");
  EXPECT_EQ(set->Count(), 10);
  // Growing through SetCapacity, unlike growing through Select, keeps the set full: 10 to 19
  // become members.
  set->SetCapacity(20);
  EXPECT_EQ(set->Count(), 20);
  EXPECT_TRUE(set->Test(15));
  EXPECT_EQ(set->NthSetBit(20), 19);
  // An index far past the capacity is allowed and counts the whole set.
  EXPECT_EQ(set->BitIndex(500), 20);
  set->AllocMap();  // all bits below the capacity, none after it
  EXPECT_EQ(set->Count(), 20);
  EXPECT_EQ(Text(*set), "00f0ffff");  // bytes ff ff f0 00 as a little-endian word
}

// A cached block may be up to 4 bytes longer than the bitmap: its extra bits are no members.
TEST_F(SetTest, BitmapsFromTheCacheCarryNoStrayBits) {
  Handle cached = NewHandle(100004);
  // The pattern puts set bits throughout the block, so a bit that is not cleared would turn up as
  // an extra member in the counts below.
  std::memset(*cached, 0xA5, 100004);
  ReleaseSetBitmap(cached);
  // Capacity 799,995 needs (799,994 / 32) × 4 + 4 = 100,000 bytes, so the cached block of 100,004
  // is just within the permitted surplus of 4.
  OwnedSet set = MakeSet(800000 - 5);  // 100,000 bytes of bitmap
  set->SelectAll();
  set->AllocMap();
  // Proves that the filled block was really the one used; with a new handle the checks that follow
  // would say nothing about stray bits.
  EXPECT_EQ(set->Bitmap(), cached);
  EXPECT_EQ(set->Count(), 800000 - 5);
  // The new capacity needs 100,008 bytes. The five unused bits of the old last word and the 32
  // bits of the surplus word now lie within the range, so leftovers there would raise the count.
  set->SetCapacity(800000 + 64);
  EXPECT_EQ(set->Count(), 800000 - 5);
  EXPECT_FALSE(set->Test(800000 - 5));
  // With members 0 to 799,994, the 799,995th is 799,994.
  EXPECT_EQ(set->NthSetBit(800000 - 5), 800000 - 6);
  OwnedSet copy(static_cast<CSet*>(set->Clone()));
  EXPECT_EQ(copy->Count(), set->Count());
}

TEST_F(SetTest, TestOutsideTheRangeIsFalse) {
  OwnedSet set = MakeSet(16, {0, 15});
  // The bitmap form is the delicate one: TestBit indexes memory without a range check, so Test has
  // to reject n first. 16 is past the capacity yet still inside the 4 allocated bytes.
  set->AllocMap();
  const std::int32_t outside[] = {-1, 16, INT32_MIN, INT32_MAX};
  for (std::int32_t n : outside) EXPECT_FALSE(set->Test(n)) << n;
  EXPECT_FALSE(MakeSet(10)->Test(0));
}

TEST_F(SetTest, InvertTwiceRestoresTheMembersAsBitmap) {
  OwnedSet set = MakeSet(16, {2, 9});
  // Inverting a number in a list set moves it to a bitmap, and the second call does not turn it
  // back, although two members are left. The empty set further down takes the number as its sole
  // member instead.
  set->Invert(7);
  EXPECT_TRUE(set->Test(7));
  set->Invert(7);
  EXPECT_EQ(Members(*set), (std::vector<std::int32_t>{2, 9}));
  EXPECT_EQ(set->Kind(), kSetBitmap);
  OwnedSet empty = MakeSet(16);
  empty->Invert(4);
  EXPECT_EQ(empty->Kind(), kSetOne);
}

TEST_F(SetTest, RangesReplaceOrChangeTheMembers) {
  OwnedSet set = MakeSet(100, {50});
  // The ends may come in either order, and 50 is gone afterwards because SelectRange replaces the
  // contents where SetRangeState changes them.
  set->SelectRange(8, 3);
  EXPECT_EQ(Members(*set), (std::vector<std::int32_t>{3, 4, 5, 6, 7, 8}));
  set->SetRangeState(5, 60, true);
  set->SetRangeState(10, 6, false);
  EXPECT_EQ(set->Kind(), kSetBitmap);
  // 5 to 60 are 56 numbers, less the five from 6 to 10 makes 51; 3 and 4 remain from before.
  EXPECT_EQ(set->Count(), 2 + 51);
  EXPECT_EQ(set->BitIndex(12), 4);  // 3, 4, 5 and 11
}

// A run added at once ends in the same form, members, count and capacity as its numbers
// added one by one, whatever the set held before and wherever the run's ends fall.
TEST_F(SetTest, RunsSelectAsTheirMembersOneByOne) {
  std::vector<std::int32_t> everyThird;
  // 500 members, far more than a list holds, so the case that uses them starts from a bitmap.
  for (std::int32_t n = 0; n < 1500; n += 3) everyThird.push_back(n);
  const struct {
    const char* name;
    std::int32_t capacity;
    std::vector<std::int32_t> before;
    std::int32_t first, last;
  } cases[] = {
      {"empty run", 100, {4}, 9, 9},
      {"short run stays a list", 100, {4}, 10, 25},
      {"run into a list", 100, {4, 70}, 10, 40},
      {"byte-aligned run", 4096, {}, 8, 4000},
      {"ragged ends over members", 4096, {3, 13, 200, 4001}, 5, 2003},
      {"beyond the capacity", 64, {1}, 40, 300},
      {"into a bitmap", 2000, everyThird, 700, 1901},
  };
  // One set takes the run number by number and the other in one call. The cases cover staying a
  // list (1 + 15 members), outgrowing it (2 + 30), ends on and off byte edges, members already
  // inside the run, which must be counted once, and growth to capacity 300.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedSet one(new CSet(c.capacity)), run(new CSet(c.capacity));
    for (OwnedSet* set : {&one, &run})
      for (std::int32_t n : c.before) (*set)->Select(n);
    for (std::int32_t n = c.first; n < c.last; ++n) one->Select(n);
    run->SelectRun(c.first, c.last);
    EXPECT_EQ(run->Kind(), one->Kind());
    EXPECT_EQ(run->Count(), one->Count());
    EXPECT_EQ(run->Capacity(), one->Capacity());
    // The text spells out the members, so equal texts cover what the counts alone would miss.
    EXPECT_EQ(Text(*run), Text(*one));
  }
  OwnedSet all = MakeSet(50);
  all->SelectAll();
  // The run lies inside a full set, so nothing is added and nothing is counted twice.
  all->SelectRun(10, 20);
  EXPECT_EQ(all->Count(), 50);
  OwnedSet bad = MakeSet(10);
  EXPECT_THROW(bad->SelectRun(-3, 30), FatalExit);
}

// A set made a sole member in one step is the set emptied, sized and given that member, from
// every form and with the member at either end of the capacity.
TEST_F(SetTest, SelectOnlyIsTheEmptiedSetGivenOneMember) {
  auto bitmap = [] {
    OwnedSet set = MakeSet(1000);
    // 0 to 595 in steps of 7 are 86 members, enough to force a bitmap that emptying then keeps as
    // the spare.
    for (std::int32_t n = 0; n < 600; n += 7) set->Select(n);
    return set;
  };
  auto all = [] {
    OwnedSet set = MakeSet(50);
    set->SelectAll();
    return set;
  };
  auto sparse = [] {
    // 3 × 32 = 96 is below 100,000, so this set is sparse, and its member list must be gone after
    // either route.
    OwnedSet set(CSet::NewForCount(100000, 3));
    for (std::int32_t n : {9, 99, 999}) set->Select(n);
    return set;
  };
  struct Case {
    const char* name;
    std::function<OwnedSet()> make;
    std::int32_t member, sized;
  };
  const Case cases[] = {
      {"empty", [] { return MakeSet(100); }, 5, 100},
      {"one, shrunk", [] { return MakeSet(100, {40}); }, 0, 60},
      {"a list, grown", [] { return MakeSet(100, {4, 70, 90}); }, 199, 200},
      {"all", all, 49, 50},
      {"a bitmap", bitmap, 3, 1000},
      {"sparse", sparse, 12, 100000},
      {"past the capacity", [] { return MakeSet(10, {2}); }, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two separate sets from the same maker: one goes through the three general calls, the other
    // through the single step.
    OwnedSet general = c.make(), one = c.make();
    general->RemoveAll();
    general->SetCapacity(c.sized);
    general->Select(c.member);
    one->SelectOnly(c.member, c.sized);
    EXPECT_EQ(one->Kind(), general->Kind());
    EXPECT_EQ(one->Count(), general->Count());
    // In the last case the member equals the requested capacity, so both routes must end at 11
    // rather than 10.
    EXPECT_EQ(one->Capacity(), general->Capacity());
    EXPECT_EQ(one->IsSparse(), general->IsSparse());
    // The two sets own different handles, so what can be compared is whether a spare was kept, not
    // which one.
    EXPECT_EQ(one->SpareBitmap() != nullptr, general->SpareBitmap() != nullptr);
    EXPECT_EQ(Text(*one), Text(*general));
  }
  OwnedSet bad = MakeSet(10);
  EXPECT_THROW(bad->SelectOnly(-1, 10), FatalExit);
}

TEST_F(SetTest, XorWithAllComplements) {
  OwnedSet set = MakeSet(40, {1, 2, 39});
  OwnedSet all = MakeSet(40);
  all->SelectAll();
  set->Xor(*all);
  // 40 possible members less the three shared ones. Capacity 40 takes two words, so bits set in
  // the 24 unused places would push the count above 37.
  EXPECT_EQ(set->Count(), 37);
  EXPECT_FALSE(set->Test(1) || set->Test(2) || set->Test(39));
  EXPECT_TRUE(set->Test(0) && set->Test(38));
}

TEST_F(SetTest, TextForms) {
  // Member n is bit 0x80 >> (n & 7) of byte n >> 3, and four bytes are written as one
  // little-endian word. Member 8 gives the bytes 00 80 00 00 and so the text 00008000; member 31
  // gives 00 00 00 01 and so 01000000.
  struct Case {
    std::int32_t capacity;
    std::vector<std::int32_t> members;
    bool bitmap;
    const char* text;
  };
  const Case cases[] = {
      {32, {0}, true, "00000080"},
      {32, {8}, true, "00008000"},
      {32, {31}, true, "01000000"},
      {33, {32}, true, "0000000000000080"},
      {10, {}, false, "empty"},
      {10, {4}, false, "one 4"},
      {70, {1, 64}, false, "sparse 0000000100000040"},
  };
  for (const Case& c : cases) {
    OwnedSet set = MakeSet(c.capacity);
    for (std::int32_t n : c.members) set->Select(n);
    // Without the conversion a single member would be written as "one" rather than in hex words.
    if (c.bitmap) set->AllocMap();
    EXPECT_EQ(Text(*set), c.text);
    OwnedSet read = MakeSet(100);
    ASSERT_TRUE(read->FromText(c.text)) << c.text;
    EXPECT_EQ(Members(*read), c.members) << c.text;
  }
}

TEST_F(SetTest, FromTextCapacities) {
  // The capacity after reading depends on the form: "one 5" gives 5 + 1, a bitmap gives four per
  // hex digit, while "empty" and "sparse" keep the old 100 unless a member needs more. For
  // "00000080f" nine digits give 36; the lone f stands for 32 + 4 to 32 + 7, that is 36 to 39,
  // which are past it and dropped.
  struct Case {
    const char* text;
    std::int32_t capacity;
    std::vector<std::int32_t> members;
  };
  const Case cases[] = {
      {"one 5", 6, {5}},
      {"00000080", 32, {0}},
      {"empty", 100, {}},
      {"all 3", 3, {0, 1, 2}},
      {"sparse 00000002000000c8", 201, {2, 200}},
      {"sparse 0000000200000003abc", 100, {2, 3}},  // a short last group is ignored
      {"80", 8, {0}},                               // a short bitmap group is read as its digits
      {"00000080f", 36, {0}},                       // ...and its bits past the capacity dropped
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    // The old members 1, 2 and 3 must not survive a successful read.
    OwnedSet set = MakeSet(100, {1, 2, 3});
    ASSERT_TRUE(set->FromText(c.text)) << c.text;
    EXPECT_EQ(set->Capacity(), c.capacity) << c.text;
    EXPECT_EQ(Members(*set), c.members) << c.text;
  }
}

TEST_F(SetTest, FromTextRefusesWhatItCannotHold) {
  // 2147483647 fits a signed 32-bit number, but as a member it would need a capacity one higher
  // than kSetMaxCapacity; hence "one 2147483647" and "sparse 7fffffff" are refused.
  const char* refused[] = {
      "all -1",          "all 2147483648", "all 99999999999", "all",       "all x",  "all 5 ",
      "one 2147483647",  "one -3",         "one ",            "sparse 80000000", "sparse 7fffffff",
      "sparse ffffffff", "sparse 0000000g", "0000008x",       "empty ",    "hello",
  };
  for (const char* text : refused) {
    OwnedSet set = MakeSet(100, {1, 2, 3});
    // Text and capacity are both compared with their earlier values, so a reader that changes the
    // set before it has accepted the whole text fails here.
    std::string before = Text(*set);
    EXPECT_FALSE(set->FromText(text)) << text;
    EXPECT_EQ(Text(*set), before) << text;
    EXPECT_EQ(set->Capacity(), 100) << text;
  }
  OwnedSet set = MakeSet(100);
  EXPECT_THROW(set->FromText("sparse"), std::out_of_range);
  // A reader's member limit refuses the members the text names at or past it, only those.
  for (const char* text : {"sparse 0000000100000064", "one 100"}) {
    // Hex 64 is 100, the limit itself, and is refused; hex 63 is 99 and passes in the loop below.
    // "all 200" passes there too, since it names a size and not a member.
    EXPECT_FALSE(set->FromText(text, 100)) << text;
    EXPECT_EQ(set->Capacity(), 100) << text;
  }
  for (const char* text : {"sparse 0000000100000063", "one 99", "all 200"}) EXPECT_TRUE(set->FromText(text, 100)) << text;
}

TEST_F(SetTest, SparseFormKeepsSelectionOrder) {
  OwnedSet set(CSet::NewForCount(1000, 3));
  ASSERT_TRUE(set->IsSparse());
  // A sparse set does not look for duplicates: the second 7 is stored and counted again.
  for (std::int32_t n : {7, 3, 7}) set->Select(n);
  EXPECT_EQ(set->Count(), 3);
  EXPECT_EQ(Text(*set), "sparse 000000070000000300000007");
  // The member list was sized for about 3, so these 100 additions force it to grow; the three
  // earlier entries must stay in front, which puts 99 at index 102.
  for (std::int32_t n = 0; n < 100; ++n) set->Select(n);  // grows its member list
  EXPECT_EQ(set->Count(), 103);
  EXPECT_EQ(set->SparseMembers()[102], 99);
  OwnedSet copy(static_cast<CSet*>(set->Clone()));
  EXPECT_NE(copy->SparseMembers(), set->SparseMembers());
  EXPECT_EQ(Text(*copy), Text(*set));
  // 40 × 32 = 1280 is not below 1000, so the ordinary form is chosen.
  EXPECT_FALSE(OwnedSet(CSet::NewForCount(1000, 40))->IsSparse());

  // Everything but Select, the text form and the whole-set operations refuses a sparse set.
  const std::vector<std::function<void(CSet&)>> refused = {
      [](CSet& s) { s.Test(1); },         [](CSet& s) { s.Clear(1); },
      [](CSet& s) { s.Invert(1); },       [](CSet& s) { s.NthSetBit(1); },
      [](CSet& s) { s.BitIndex(1); },     [](CSet& s) { s.AllocMap(); },
      [](CSet& s) { s.SelectRange(1, 2); },
      [](CSet& s) { OwnedSet other = MakeSet(10); s.Union(*other); },
      [](CSet& s) { OwnedSet other = MakeSet(10); other->Intersect(s); },
  };
  // The calls share one set, and its text is read back below, so a refused call must also leave
  // the members as they were. The last entry passes the sparse set as the argument, which is
  // refused as well.
  for (std::size_t i = 0; i < refused.size(); ++i) EXPECT_THROW(refused[i](*set), FatalExit) << i;

  OwnedSet read = MakeSet(10);
  ASSERT_TRUE(read->FromText(Text(*set)));
  EXPECT_FALSE(read->IsSparse());
  // The text names 103 members, but 7 and 3 occur again among 0 to 99; an ordinary set counts a
  // member once, which leaves 100.
  EXPECT_EQ(read->Count(), 100);
  set->RemoveAll();  // the member list is gone: an ordinary empty set
  EXPECT_FALSE(set->IsSparse());
  EXPECT_EQ(set->Count(), 0);
}

TEST_F(SetTest, BadIndexesFail) {
  OwnedSet set = MakeSet(10, {1});
  EXPECT_THROW(set->Select(-1), FatalExit);
  // Holding INT32_MAX would need a capacity one above the largest 32-bit value.
  EXPECT_THROW(set->Select(INT32_MAX), FatalExit);
  // Unlike Select, Invert does not raise the capacity, so a number equal to it is already an
  // error. The calls cover a set of one member and, below, an empty one.
  EXPECT_THROW(set->Invert(10), FatalExit);
  EXPECT_THROW(set->Invert(-1), FatalExit);
  EXPECT_THROW(MakeSet(10)->Invert(10), FatalExit);
  set->AllocMap();
  EXPECT_THROW(set->Clear(-1), FatalExit);
  EXPECT_THROW(set->SetCapacity(-5), FatalExit);
}

TEST_F(SetTest, CloneCompactsThinBitmaps) {
  OwnedSet thin = MakeSet(10000);
  thin->SelectRange(0, 30);  // a bitmap
  // Clear leaves the bitmap form in place when few members remain, which is how a bitmap of only 0
  // to 4 comes about.
  for (std::int32_t n = 5; n <= 30; ++n) thin->Clear(n);
  ASSERT_EQ(thin->Kind(), kSetBitmap);
  OwnedSet compact(static_cast<CSet*>(thin->Clone()));
  // Five members are fewer than 20 and far below one per hundred of 10,000, so the copy is built
  // by selection and becomes a list.
  EXPECT_EQ(compact->Kind(), kSetList);
  EXPECT_EQ(compact->Capacity(), 10000);
  EXPECT_EQ(Members(*compact), Members(*thin));

  OwnedSet dense = MakeSet(64);
  // 31 members out of 64 are too many for the compact copy, so the clone keeps the bitmap form.
  dense->SelectRange(0, 30);
  OwnedSet copy(static_cast<CSet*>(dense->Clone()));
  EXPECT_EQ(copy->Kind(), kSetBitmap);
  EXPECT_NE(copy->Bitmap(), dense->Bitmap());
  EXPECT_EQ(copy->SpareBitmap(), nullptr);
  // Changing the copy must not show in the source, which proves the bits are not shared.
  copy->Clear(0);
  EXPECT_TRUE(dense->Test(0));
}

TEST_F(SetTest, EmptiedSetReusesItsBitmap) {
  OwnedSet set = MakeSet(1000);
  set->SelectRange(0, 40);
  Handle bitmap = set->Bitmap();
  set->RemoveAll();
  EXPECT_EQ(set->SpareBitmap(), bitmap);
  set->SelectRange(100, 140);
  // Capacity 1000 needs 128 bytes, far below the cache minimum, so the same handle can come back
  // only from the set's own spare.
  EXPECT_EQ(set->Bitmap(), bitmap);
  EXPECT_EQ(set->Count(), 41);
  EXPECT_FALSE(set->Test(0));  // the old bits were cleared
}

TEST_F(SetTest, BitmapCache) {
  Handle large = NewHandle(100004);
  ReleaseSetBitmap(large);
  EXPECT_EQ(SetBitmapCacheCount(), 1);
  Handle small = AllocSetBitmap(99999);  // never from the cache
  EXPECT_NE(small, large);
  ReleaseSetBitmap(small);  // freed, not cached
  EXPECT_EQ(SetBitmapCacheCount(), 1);
  Handle other = AllocSetBitmap(100005);  // the cached block is too small for that request
  EXPECT_NE(other, large);
  DisposeHandle(other);
  EXPECT_EQ(SetBitmapCacheCount(), 1);
  // A block may exceed the request by up to 4 bytes, so 100,004 serves 100,000. Taking it removes
  // it from the cache, and the caller owns it again.
  EXPECT_EQ(AllocSetBitmap(100000), large);
  EXPECT_EQ(SetBitmapCacheCount(), 0);
  ReleaseSetBitmap(large);
  EXPECT_EQ(AllocSetBitmap(100004), large);
  DisposeHandle(large);

  // The smallest fitting block wins; a full cache frees its oldest block for a new one.
  std::vector<Handle> blocks;
  // Sizes run from 200,004 down to 199,995, so blocks[4] has exactly 200,000 bytes. Larger blocks
  // were released before it, so picking the first that fits would return the wrong handle.
  for (std::uint64_t i = 0; i < 10; ++i) blocks.push_back(NewHandle(200004 - i));
  for (Handle block : blocks) ReleaseSetBitmap(block);
  Handle extra = NewHandle(100000);
  ReleaseSetBitmap(extra);  // the cache is full: freed
  EXPECT_EQ(SetBitmapCacheCount(), 10);
  EXPECT_EQ(AllocSetBitmap(200000), blocks[4]);
  Handle fresh = AllocSetBitmap(300000);  // room left in the cache: nothing freed
  EXPECT_EQ(SetBitmapCacheCount(), 9);
  // Brings the cache back to ten blocks, so that the next request, which none of them can serve,
  // has to free one.
  ReleaseSetBitmap(blocks[4]);
  Handle another = AllocSetBitmap(300000);  // full: the oldest block is freed
  EXPECT_EQ(SetBitmapCacheCount(), 9);
  DisposeHandle(fresh);
  DisposeHandle(another);
}

// Damaged texts (valid ones with a few characters changed, cut or repeated) are either
// refused, leaving the set as it was, or read into a consistent set; never read past.
TEST_F(SetTest, FromTextSurvivesDamagedTexts) {
  // The fixed seed gives the same texts in every run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string alphabet = "0123456789abcdefABCDEF78 -+xgspar";
  for (int round = 0; round < 3000; ++round) {
    OwnedSet source = MakeSet(1 + std::int32_t(random() % 200));
    std::int32_t members = std::int32_t(random() % 12);  // few enough that no huge bitmap is made
    for (std::int32_t i = 0; i < members; ++i) source->Select(std::int32_t(random() % 200));
    if (random() % 3 == 0) source->AllocMap();
    if (random() % 8 == 0) source->SelectAll();
    std::string text = Text(*source);
    // A cut at position 0 empties the text; the loop must then stop, because the next position
    // would be taken modulo zero.
    for (int change = 0, changes = 1 + int(random() % 3); change < changes && !text.empty(); ++change) {
      std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          text.resize(at);
          break;
        default:
          text += text.substr(at, 9);
      }
    }
    OwnedSet set = MakeSet(50, {1, 2, 3});
    try {
      if (!set->FromText(text)) {
        EXPECT_EQ(Text(*set), "sparse 000000010000000200000003") << text;
        continue;
      }
    } catch (const std::out_of_range&) {
      // The exception is accepted for this one text, the bare word without its blank; from any
      // other text it is a failure.
      EXPECT_EQ(text, "sparse");
      continue;
    }
    std::int32_t count = set->Count();
    // Count and NthSetBit must agree on where the members end: the last lies below the capacity
    // and there is none after it.
    ASSERT_TRUE(count == 0 || set->NthSetBit(count) < set->Capacity()) << text;
    ASSERT_EQ(set->NthSetBit(count + 1), -1) << text;
    // A damaged number can give a very large capacity, so testing number by number is kept to
    // small sets.
    if (set->Capacity() <= 4096) {
      std::int32_t tested = 0;
      for (std::int32_t n = 0; n < set->Capacity(); ++n) tested += set->Test(n);
      ASSERT_EQ(tested, count) << text;
    }
    OwnedSet again = MakeSet(0);
    ASSERT_TRUE(again->FromText(Text(*set))) << text;
    EXPECT_EQ(again->Count(), count) << text;
  }
}

// ---- The set algebra and form changes against a std::set model

struct Model {
  std::set<std::int32_t> members;
};

// What SetCapacity does to the members, given the form before it.
void ModelSetCapacity(const CSet& set, Model& model, std::int32_t n) {
  // Reads the form from the real set, so it has to run before the set itself is changed. A full
  // set becomes 0 to n - 1 in either direction; a bitmap set does not shrink, so its members stay.
  if (set.Kind() == kSetAll) {
    model.members.clear();
    for (std::int32_t i = 0; i < n; ++i) model.members.insert(i);
  } else if (set.Kind() != kSetBitmap) {
    model.members.erase(model.members.lower_bound(n), model.members.end());
  }
}

// Works out in the model what raising the smaller capacity does. The sets are only read, so at
// most one branch applies; the call must come before the operation that really changes them.
void ModelMatchCapacities(const CSet& a, Model& ma, const CSet& b, Model& mb) {
  if (a.Capacity() < b.Capacity()) ModelSetCapacity(a, ma, b.Capacity());
  if (b.Capacity() < a.Capacity()) ModelSetCapacity(b, mb, a.Capacity());
}

// Compares a set with its model through count, form, membership, order and text. A failed ASSERT
// ends just this function, so the caller has to ask for HasFatalFailure to stop as well.
void ExpectMatches(const CSet& set, const Model& model, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_EQ(set.Count(), std::int32_t(model.members.size()));
  switch (set.Kind()) {
    case kSetEmpty:
      EXPECT_EQ(set.Count(), 0);
      break;
    case kSetAll:
      EXPECT_EQ(set.Count(), set.Capacity());
      break;
    case kSetOne:
      EXPECT_EQ(set.Count(), 1);
      break;
    case kSetList:
      EXPECT_TRUE(set.Count() >= 2 && set.Count() <= kSetListMax);
      break;
    default:
      ASSERT_NE(set.Bitmap(), nullptr);
  }
  // The last element of an empty std::set must not be read.
  if (!model.members.empty()) {
    ASSERT_LT(*model.members.rbegin(), set.Capacity());
  }
  // Starts at -1 and ends at the capacity itself, so the nearest numbers outside the range are
  // tested too.
  for (std::int32_t n = -1; n <= set.Capacity(); ++n) {
    ASSERT_EQ(set.Test(n), model.members.count(n) == 1) << n;
  }
  std::int32_t k = 1;
  std::int32_t below = 0;
  for (std::int32_t member : model.members) {
    // NthSetBit counts from 1 and BitIndex from 0: for members 3, 5, 9 the second member is 5 and
    // one member lies below it.
    ASSERT_EQ(set.NthSetBit(k++), member);
    ASSERT_EQ(set.BitIndex(member), below++);
  }
  EXPECT_EQ(set.NthSetBit(k), -1);
  std::string text;
  set.ToText(text);
  OwnedSet read = MakeSet(0);
  ASSERT_TRUE(read->FromText(text)) << text;
  EXPECT_EQ(Members(*read), std::vector<std::int32_t>(model.members.begin(), model.members.end())) << text;
}

class SetModelTest : public SetTest, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(SetModelTest, AlgebraAndFormsMatchTheModel) {
  std::mt19937 random(GetParam());
  // Gives 0 to n - 1 and needs n above zero, because it divides by n; hence the added 1, 10 or 20
  // at calls where the bound could be zero.
  auto below = [&](std::int32_t n) { return std::int32_t(random() % std::uint32_t(n)); };
  OwnedSet set = MakeSet(1 + below(300));
  Model model;

  // Another set of a random form and capacity, and its model.
  auto makeOther = [&](Model& otherModel) {
    OwnedSet other = MakeSet(1 + below(300));
    switch (below(5)) {
      case 0:
        break;
      case 1:
        other->SelectAll();
        break;
      default: {
        // A third of these sets get at most three draws, so that the one-member and list forms
        // turn up often beside the bitmaps. Repeated draws can leave fewer members than count.
        std::int32_t count = below(3) == 0 ? below(4) : below(80);
        for (std::int32_t i = 0; i < count; ++i) other->Select(below(other->Capacity()));
      }
    }
    for (std::int32_t n = 0; n < other->Capacity(); ++n) {
      if (other->Test(n)) otherModel.members.insert(n);
    }
    return other;
  };

  for (int step = 0; step < 300; ++step) {
    std::int32_t capacity = set->Capacity();
    // Reaches up to 19 past the capacity, so Select and SetRangeState also have to grow the set.
    std::int32_t n = below(capacity + 20);
    std::string op;
    switch (below(14)) {
      case 0:
      case 1:
      case 2:
        op = "Select " + std::to_string(n);
        set->Select(n);
        model.members.insert(n);
        break;
      case 3:
        op = "Clear " + std::to_string(n);
        set->Clear(n);
        model.members.erase(n);
        break;
      case 4:
        // No number can be inverted in a set of capacity 0, so the step is skipped.
        if (capacity == 0) continue;
        n = below(capacity);
        op = "Invert " + std::to_string(n);
        set->Invert(n);
        // erase returns 0 when n was absent, and then n is inserted: a toggle.
        if (!model.members.erase(n)) model.members.insert(n);
        break;
      case 5: {
        std::int32_t m = below(capacity + 10);
        bool state = below(2) == 0;
        op = "SetRangeState " + std::to_string(n) + " " + std::to_string(m);
        set->SetRangeState(n, m, state);
        for (std::int32_t i = std::min(n, m); i <= std::max(n, m); ++i) {
          if (state) {
            model.members.insert(i);
          } else {
            model.members.erase(i);
          }
        }
        break;
      }
      case 6:
        op = "SetCapacity " + std::to_string(n);
        // Must precede the real call, since the outcome depends on the form the set has now.
        ModelSetCapacity(*set, model, n);
        set->SetCapacity(n);
        break;
      case 7:
        op = below(2) ? "SelectAll" : "RemoveAll";
        model.members.clear();
        if (op == "SelectAll") {
          set->SelectAll();
          for (std::int32_t i = 0; i < capacity; ++i) model.members.insert(i);
        } else {
          set->RemoveAll();
        }
        break;
      case 8: {
        op = "Clone";
        OwnedSet copy(static_cast<CSet*>(set->Clone()));
        ExpectMatches(*copy, model, "clone");
        break;
      }
      // Five of the 14 draws, 9 to 13, come here and combine the set with a fresh one.
      default: {
        Model otherModel;
        OwnedSet other = makeOther(otherModel);
        ModelMatchCapacities(*set, model, *other, otherModel);
        std::set<std::int32_t> result;
        const auto& a = model.members;
        const auto& b = otherModel.members;
        switch (below(4)) {
          case 0:
            op = "Intersect";
            set->Intersect(*other);
            std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
            break;
          case 1:
            op = "Union";
            set->Union(*other);
            std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
            break;
          case 2:
            op = "Difference";
            set->Difference(*other);
            std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
            break;
          default:
            op = "Xor";
            set->Xor(*other);
            std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(),
                                          std::inserter(result, result.end()));
        }
        // Assigned only now, because a refers to these members while the result is being built.
        model.members = result;
        // The operation may change the other set's form and capacity, but beyond the capacity
        // matching its members must stay the same.
        ExpectMatches(*other, otherModel, "other after " + op);
      }
    }
    ExpectMatches(*set, model, "step " + std::to_string(step) + ": " + op);
    // Later steps build on this state, so going on after a mismatch would only bury the first
    // failure.
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SetModelTest, testing::Values(1u, 2u, 3u, 17u, 99u, 2024u, 31337u, 4000000000u));

}  // namespace

// Each member found from every number below it, in every form, as the list of members
// gives it.
TEST_F(SetTest, NextMemberIsTheSmallestAtOrAbove) {
  OwnedSet all = MakeSet(70);
  all->SelectAll();
  std::vector<OwnedSet> sets;
  sets.push_back(MakeSet(100, {}));
  sets.push_back(MakeSet(100, {42}));
  sets.push_back(MakeSet(100, {3, 5, 9}));
  // A bitmap: members at byte and word edges, the last one below the capacity.
  sets.push_back(MakeSet(300, {0, 7, 8, 15, 63, 64, 65, 130, 199, 299}));
  // The ten members above still fit a list; 200 to 219 bring the set to 30 and force the bitmap.
  for (std::int32_t n = 200; n < 220; ++n) sets.back()->Select(n);
  ASSERT_EQ(sets.back()->Kind(), kSetBitmap);
  sets.push_back(std::move(all));
  for (const OwnedSet& set : sets) {
    const std::vector<std::int32_t> members = Members(*set);
    // Starts below zero and runs past the capacity, so the answers for numbers out of range are
    // checked as well.
    for (std::int32_t n = -2; n <= set->Capacity() + 1; ++n) {
      // The binary search needs ascending members, which Members gives, and finds the expected
      // answer without using NextMember.
      const auto at = std::lower_bound(members.begin(), members.end(), n);
      EXPECT_EQ(set->NextMember(n), at == members.end() ? -1 : *at) << "from " << n << ", " << Text(*set);
    }
  }
}

#include "foundation/array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/memory.h"

namespace {

// Elements of 6 bytes (odd size, so offsets are checked): an id and a filler.
struct Element {
  char id;
  char filler[5];
};

Element Make(char id) {
  Element e;
  e.id = id;
  std::memset(e.filler, id, sizeof e.filler);
  return e;
}

std::string Ids(const CArray& array) {
  std::string ids;
  for (std::int32_t position = 1; position <= array.Count(); ++position) {
    Element e;
    EXPECT_TRUE(array.GetItem(&e, position));
    EXPECT_EQ(std::string(e.filler, 5), std::string(5, e.id)) << "element torn at " << position;
    ids += e.id;
  }
  return ids;
}

CArray* Filled(const char* ids) {
  auto* array = new CArray(sizeof(Element));
  for (const char* id = ids; *id; ++id) {
    Element e = Make(*id);
    array->InsertAt(&e, array->Count() + 1);
  }
  return array;
}

TEST(ArrayTest, InitHoldsOnlyTheScratchSlot) {
  auto* array = new CArray(sizeof(Element));
  EXPECT_EQ(array->Count(), 0);
  EXPECT_EQ(array->Capacity(), 0);
  EXPECT_EQ(array->BlockSize(), 3);
  EXPECT_FALSE(array->Locked());
  EXPECT_EQ(GetHandleSize(array->Storage()), sizeof(Element));
  EXPECT_THROW(array->Init(0), FatalExit);
  array->Dispose();
}

TEST(ArrayTest, InsertAndDelete) {
  struct Case {
    const char* start;
    int op;  // 0 insert 'X' at position, 1 delete at position
    std::int32_t position;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", 0, 1, "Xabc"}, {"abc", 0, 2, "aXbc"},  {"abc", 0, 4, "abcX"}, {"abc", 0, 99, "abcX"},
      {"abc", 0, -5, "Xabc"}, {"", 0, 1, "X"},       {"abc", 1, 1, "bc"},   {"abc", 1, 3, "ab"},
      {"abc", 1, 0, "abc"},   {"abc", 1, 4, "abc"},
  };
  for (const Case& c : cases) {
    CArray* array = Filled(c.start);
    Element x = Make('X');
    if (c.op == 0) {
      array->InsertAt(&x, c.position);
    } else {
      array->DeleteAt(c.position);
    }
    EXPECT_EQ(Ids(*array), c.expected) << c.start << " " << c.op << " " << c.position;
    EXPECT_EQ(GetHandleSize(array->Storage()), std::uint64_t(array->Capacity() + 1) * sizeof(Element));
    array->Dispose();
  }
}

TEST(ArrayTest, GrowsByBlocksAndShrinksAfterDeletion) {
  CArray* array = Filled("abcd");
  EXPECT_EQ(array->Capacity(), 6);
  array->DeleteAt(1);  // 3 elements: 3 + 3 is not below 6
  EXPECT_EQ(array->Capacity(), 6);
  array->DeleteAt(1);  // 2 + 3 < 6
  EXPECT_EQ(array->Capacity(), 3);
  EXPECT_EQ(Ids(*array), "cd");
  array->Dispose();
}

TEST(ArrayTest, LockedArrayRefusesOnlyInsertAndDelete) {
  CArray* array = Filled("abc");
  EXPECT_FALSE(array->SetLocked(true));
  Element x = Make('X');
  array->InsertAt(&x, 1);
  array->DeleteAt(1);
  EXPECT_EQ(Ids(*array), "abc");
  array->MoveItem(1, 3);
  array->Swap(1, 2);
  EXPECT_TRUE(array->SetItem(&x, 3));
  EXPECT_EQ(Ids(*array), "cbX");
  EXPECT_TRUE(array->SetLocked(false));
  array->Dispose();
}

TEST(ArrayTest, MovesAndSwapsGoThroughTheScratchSlot) {
  struct Case {
    bool swap;
    std::int32_t a, b;
    const char* expected;
  };
  const Case cases[] = {
      {false, 1, 4, "bcdae"}, {false, 5, 2, "aebcd"}, {false, 3, 3, "abcde"}, {false, 0, 2, "abcde"},
      {false, 2, 6, "abcde"}, {true, 1, 5, "ebcda"},  {true, 4, 2, "adcbe"},  {true, 3, 3, "abcde"},
      {true, 1, 9, "abcde"},
  };
  for (const Case& c : cases) {
    CArray* array = Filled("abcde");  // capacity 6: the scratch slot lies inside the capacity
    if (c.swap) {
      array->Swap(c.a, c.b);
    } else {
      array->MoveItem(c.a, c.b);
    }
    EXPECT_EQ(Ids(*array), c.expected) << c.swap << c.a << c.b;
    EXPECT_FALSE(array->ScratchInUse());
    array->Dispose();
  }
  CArray* full = Filled("abcdef");  // count = capacity: the scratch slot is the extra one
  full->MoveItem(6, 1);
  full->Swap(2, 6);
  EXPECT_EQ(Ids(*full), "febcda");
  full->Dispose();
}

TEST(ArrayTest, SearchGetAndClone) {
  CArray* array = Filled("abcb");
  Element e = Make('b');
  auto byId = [](const void* key, const void* element) {
    return static_cast<const Element*>(key)->id - static_cast<const Element*>(element)->id;
  };
  EXPECT_EQ(array->Search(&e, byId), 2);
  e = Make('z');
  EXPECT_EQ(array->Search(&e, byId), -1);
  EXPECT_FALSE(array->GetItem(&e, 5));
  EXPECT_FALSE(array->SetItem(&e, 0));
  auto* copy = static_cast<CArray*>(array->Clone());
  EXPECT_NE(copy->Storage(), array->Storage());
  copy->DeleteAt(1);
  EXPECT_EQ(Ids(*array), "abcb");
  EXPECT_EQ(Ids(*copy), "bcb");
  copy->Dispose();
  array->Dispose();
}

TEST(ArrayTest, ResizeRefusesSizesBeyondThirtyTwoBits) {
  auto* array = new CArray(1 << 20);
  EXPECT_THROW(array->Resize(4096), FatalExit);  // 4 GiB of elements
  EXPECT_THROW(array->Resize(-1), FatalExit);
  EXPECT_EQ(array->Capacity(), 0);
  array->Dispose();
}

}  // namespace

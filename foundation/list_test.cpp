#include "foundation/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/memory.h"

namespace {

// An item that records its id when disposed, and whether the list still held it then.
std::vector<int> gDisposed;
const CList* gWatchedList = nullptr;
bool gDisposedWhileListed = false;

class CProbe : public CObject {
 public:
  explicit CProbe(int id) : mId(id) {}
  CObject* Clone() override { return new CProbe(*this); }
  void Dispose() override {
    gDisposed.push_back(mId);
    if (gWatchedList && gWatchedList->IndexOf(this) != 0) gDisposedWhileListed = true;
    CObject::Dispose();
  }
  int mId;
};

// Subclass data kept in a derived list: Clone must copy the dynamic type.
class CTaggedList : public CXList {
 public:
  int mTag = 7;
};

class ListTest : public testing::Test {
 protected:
  void SetUp() override {
    gDisposed.clear();
    gWatchedList = nullptr;
    gDisposedWhileListed = false;
    for (int id = 1; id <= 5; ++id) mProbes.push_back(new CProbe(id));
  }
  void TearDown() override {
    for (CProbe* probe : mProbes) probe->Dispose();
  }

  // The ids of the list's items in order.
  static std::string Order(const CCluster& list) {
    std::string ids;
    for (std::int32_t position = 1; position <= list.Count(); ++position) {
      ids += std::to_string(static_cast<CProbe*>(list.ItemAt(position))->mId);
    }
    return ids;
  }

  template <class L>
  L* Filled(int n) {
    auto* list = new L;
    for (int i = 0; i < n; ++i) list->Append(mProbes[i]);
    return list;
  }

  std::vector<CProbe*> mProbes;
};

TEST_F(ListTest, NewListIsEmptyWithBlockSizeThree) {
  auto* list = new CList;
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->BlockSize(), 3);
  EXPECT_EQ(list->Capacity(), 0);
  ASSERT_NE(list->ItemsHandle(), nullptr);
  EXPECT_EQ(GetHandleSize(list->ItemsHandle()), 0u);
  EXPECT_EQ(list->ItemAt(1), nullptr);
  list->Dispose();
}

TEST_F(ListTest, GrowsAndShrinksByBlocks) {
  auto* list = Filled<CList>(4);
  EXPECT_EQ(list->Capacity(), 6);
  EXPECT_EQ(GetHandleSize(list->ItemsHandle()), 6u * 8);
  list->Remove(mProbes[0]);
  EXPECT_EQ(list->Capacity(), 6);  // 3 + 3 is not below 6
  list->Remove(mProbes[1]);
  EXPECT_EQ(list->Capacity(), 3);
  EXPECT_EQ(GetHandleSize(list->ItemsHandle()), 3u * 8);
  EXPECT_EQ(Order(*list), "34");
  list->Dispose();
}

TEST_F(ListTest, ClusterRemoveFillsHoleWithLastListRemoveKeepsOrder) {
  // CCluster has no adding operations of its own: fill a CList and call the cluster's Remove.
  auto* list = Filled<CList>(3);
  list->CCluster::Remove(mProbes[0]);
  EXPECT_EQ(Order(*list), "32");
  list->Dispose();

  list = Filled<CList>(3);
  list->Remove(mProbes[0]);
  EXPECT_EQ(Order(*list), "23");
  list->Remove(mProbes[4]);  // absent: nothing
  EXPECT_EQ(Order(*list), "23");
  list->Dispose();
}

TEST_F(ListTest, InsertionsPlaceItems) {
  auto* list = new CXList;
  list->Append(mProbes[0]);
  list->InsertFirst(mProbes[1]);
  EXPECT_EQ(Order(*list), "21");
  list->InsertAfter(mProbes[2], mProbes[1]);
  EXPECT_EQ(Order(*list), "231");
  list->InsertAfter(mProbes[3], mProbes[4]);  // anchor absent: position 1
  EXPECT_EQ(Order(*list), "4231");
  list->InsertAt(mProbes[4], 5);
  EXPECT_EQ(Order(*list), "42315");
  list->Remove(mProbes[4]);
  list->InsertAt(mProbes[4], 3);
  EXPECT_EQ(Order(*list), "42531");
  list->Remove(mProbes[4]);
  list->InsertAt(mProbes[4], 99);  // clamped to the end
  list->Remove(mProbes[3]);
  list->InsertAt(mProbes[3], -2);  // clamped to the start
  EXPECT_EQ(Order(*list), "42315");
  list->Dispose();
}

TEST_F(ListTest, PositionsAndSearch) {
  auto* list = Filled<CList>(3);
  list->Append(mProbes[1]);
  EXPECT_EQ(list->IndexOf(mProbes[1]), 2);
  EXPECT_EQ(list->FindIndex(mProbes[1]), 1);
  EXPECT_EQ(list->IndexOf(mProbes[4]), 0);
  EXPECT_EQ(list->FindIndex(mProbes[4]), -1);
  int wanted = 3;
  auto hasId = [](CObject* item, void* data) { return static_cast<CProbe*>(item)->mId == *static_cast<int*>(data); };
  EXPECT_EQ(list->FindItem(hasId, &wanted), mProbes[2]);
  wanted = 9;
  EXPECT_EQ(list->FindItem(hasId, &wanted), nullptr);
  std::string seen;
  list->ForEachWith([](CObject* item, void* data) { *static_cast<std::string*>(data) += std::to_string(static_cast<CProbe*>(item)->mId); },
                    &seen);
  EXPECT_EQ(seen, "1232");
  list->Dispose();
}

TEST_F(ListTest, Moves) {
  struct Case {
    const char* name;
    void (*move)(CList*, CObject*);
    int item;  // index into the probes; 4 is not in the list
    const char* expected;
  };
  const Case cases[] = {
      {"front", [](CList* l, CObject* o) { l->MoveToFront(o); }, 2, "3124"},
      {"front of first", [](CList* l, CObject* o) { l->MoveToFront(o); }, 0, "1234"},
      {"end", [](CList* l, CObject* o) { l->MoveToEnd(o); }, 1, "1342"},
      {"backward", [](CList* l, CObject* o) { l->MoveBackward(o); }, 2, "1324"},
      {"backward of first", [](CList* l, CObject* o) { l->MoveBackward(o); }, 0, "1234"},
      {"forward", [](CList* l, CObject* o) { l->MoveForward(o); }, 1, "1324"},
      {"forward of last", [](CList* l, CObject* o) { l->MoveForward(o); }, 3, "1234"},
      {"to 3", [](CList* l, CObject* o) { l->MoveTo(o, 3); }, 0, "2314"},
      {"to 1", [](CList* l, CObject* o) { l->MoveTo(o, 1); }, 3, "4123"},
      {"to beyond", [](CList* l, CObject* o) { l->MoveTo(o, 40); }, 0, "2341"},
      {"absent front", [](CList* l, CObject* o) { l->MoveToFront(o); }, 4, "1234"},
      {"absent end", [](CList* l, CObject* o) { l->MoveToEnd(o); }, 4, "1234"},
      {"absent to", [](CList* l, CObject* o) { l->MoveTo(o, 2); }, 4, "1234"},
      {"absent forward", [](CList* l, CObject* o) { l->MoveForward(o); }, 4, "1234"},
  };
  for (const Case& c : cases) {
    auto* list = Filled<CList>(4);
    c.move(list, mProbes[c.item]);
    EXPECT_EQ(Order(*list), c.expected) << c.name;
    list->Dispose();
  }
}

TEST_F(ListTest, DisposeItemsClearsEachSlotFirstAndShrinks) {
  auto* list = new CList;
  for (int id = 10; id < 17; ++id) list->Append(new CProbe(id));
  list->Append(nullptr);  // a null item is skipped
  EXPECT_EQ(list->Capacity(), 9);
  gWatchedList = list;
  list->DisposeItems();
  gWatchedList = nullptr;
  EXPECT_EQ(gDisposed, (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
  EXPECT_FALSE(gDisposedWhileListed);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->Capacity(), 3);
  EXPECT_EQ(GetHandleSize(list->ItemsHandle()), 3u * 8);
  list->Dispose();
}

TEST_F(ListTest, DisposeAllDisposesItemsThenList) {
  auto* list = new CXList;
  for (int id = 20; id < 24; ++id) list->Append(new CProbe(id));
  list->DisposeAll();  // the sanitizer build reports anything left behind
  EXPECT_EQ(gDisposed, (std::vector<int>{20, 21, 22, 23}));
}

TEST_F(ListTest, PlainDisposeLeavesItems) {
  auto* list = Filled<CList>(2);
  list->Dispose();
  EXPECT_TRUE(gDisposed.empty());
}

TEST_F(ListTest, ClusterCloneSharesItemsXListCloneClonesThem) {
  auto* list = Filled<CList>(3);
  auto* copy = static_cast<CList*>(list->Clone());
  EXPECT_NE(copy->ItemsHandle(), list->ItemsHandle());
  EXPECT_EQ(copy->ItemAt(2), mProbes[1]);
  copy->Remove(mProbes[0]);  // its own storage
  EXPECT_EQ(Order(*list), "123");
  copy->Dispose();
  list->Dispose();

  auto* tagged = new CTaggedList;
  tagged->mTag = 42;
  tagged->Append(new CProbe(31));
  tagged->Append(new CProbe(32));
  CObject* cloned = tagged->Clone();
  auto* deep = dynamic_cast<CTaggedList*>(cloned);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->mTag, 42);
  ASSERT_EQ(deep->Count(), 2);
  for (std::int32_t position = 1; position <= 2; ++position) {
    EXPECT_NE(deep->ItemAt(position), tagged->ItemAt(position));
    EXPECT_EQ(static_cast<CProbe*>(deep->ItemAt(position))->mId, 30 + position);
  }
  deep->DisposeAll();
  tagged->DisposeAll();
}

TEST_F(ListTest, SizesBeyondThirtyTwoBitsFail) {
  Handle storage = NewCollectionStorage(2, 8);
  // 2^28 slots of 8 bytes would overflow a signed 32-bit byte count.
  EXPECT_THROW(ResizeCollectionStorage(storage, std::int64_t(1) << 28, 8), FatalExit);
  EXPECT_THROW(ResizeCollectionStorage(storage, -1, 8), FatalExit);
  EXPECT_EQ(GetHandleSize(storage), 16u);
  DisposeHandle(storage);
}

}  // namespace

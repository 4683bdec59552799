#include "foundation/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/failure.h"
#include "foundation/object_storage.h"

namespace {

// 40 bytes: the vtable pointer and four plain fields that the constructor leaves alone;
// plain values, so a byte copy is its clone.
class CPlain : public CObject {
 public:
  CObject* Clone() override { return CloneBytes(); }
  std::int64_t mA;
  std::int64_t mB;
  std::int64_t mC;
  std::int64_t mD;
};
static_assert(sizeof(CPlain) == 40);

// Counts its disposals so that a test sees the guard call Dispose exactly once.
class CCounted : public CObject {
 public:
  explicit CCounted(int* disposals) : mDisposals(disposals) {}
  void Dispose() override {
    ++*mDisposals;
    CObject::Dispose();
  }

 private:
  int* mDisposals;
};

// Owns a library string and says nothing of how it is copied.
class CNamed : public CObject {
 public:
  std::string mName = std::string(100, 'n');  // long enough to live on the heap
};

// A class with a big body, to see every byte zeroed before the constructor.
class CLarge : public CObject {
 public:
  unsigned char mBytes[1000];
};

TEST(CObjectAllocation, ZeroFilledWithNegatedSizeHeader) {
  auto* plain = new CPlain;
  EXPECT_EQ(CObject::HeaderOf(plain), -40);
  EXPECT_EQ(plain->mA | plain->mB | plain->mC | plain->mD, 0);
  plain->Dispose();

  auto* large = new CLarge;
  EXPECT_EQ(CObject::HeaderOf(large), -static_cast<std::int32_t>(sizeof(CLarge)));
  for (unsigned char b : large->mBytes) ASSERT_EQ(b, 0);
  large->Dispose();
}

TEST(CObjectAllocation, CloneIsAByteCopyWithItsOwnHeader) {
  auto* plain = new CPlain;
  plain->mA = 1;
  plain->mD = -7;
  auto* copy = static_cast<CPlain*>(plain->Clone());
  ASSERT_NE(copy, plain);
  EXPECT_EQ(CObject::HeaderOf(copy), -40);
  EXPECT_EQ(copy->mA, 1);
  EXPECT_EQ(copy->mD, -7);
  EXPECT_EQ(std::memcmp(static_cast<void*>(copy), static_cast<void*>(plain), sizeof(CPlain)), 0);
  plain->Dispose();
  copy->Dispose();  // a real object of its class: its vtable is the original's
}

// Storage handed back by a placed object's release.
void* gReleasedStorage = nullptr;

TEST(CObjectAllocation, APlacedObjectGoesBackToItsMakerAndItsCloneToTheHeap) {
  gReleasedStorage = nullptr;
  alignas(std::max_align_t) unsigned char storage[128];
  ASSERT_LE(ObjectStorageBytes(sizeof(CPlain)), sizeof storage);
  std::memset(storage, 0xAB, sizeof storage);
  auto* plain = ::new (PlaceObjectStorage(storage, sizeof(CPlain), [](void* s) { gReleasedStorage = s; })) CPlain;
  EXPECT_EQ(CObject::HeaderOf(plain), -40);
  EXPECT_EQ(plain->mA | plain->mB | plain->mC | plain->mD, 0);
  plain->mB = 5;
  auto* copy = static_cast<CPlain*>(plain->Clone());
  EXPECT_EQ(copy->mB, 5);
  copy->Dispose();  // the heap's: no release
  EXPECT_EQ(gReleasedStorage, nullptr);
  plain->Dispose();
  EXPECT_EQ(gReleasedStorage, static_cast<void*>(storage));
}

TEST(CObjectAllocation, CloneOfAClassWithoutItsOwnCloneIsRefused) {
  // A byte copy would share the string's heap buffer: disposing both would free it twice.
  Owned<CNamed> named(new CNamed);
  EXPECT_THROW(named->Clone(), FatalExit);
  EXPECT_EQ(named->mName, std::string(100, 'n'));
}

TEST(OwnedObject, DisposesOnceWhenTheHolderGoesOrIsReset) {
  int disposals = 0;
  { Owned<CCounted> held(new CCounted(&disposals)); }
  EXPECT_EQ(disposals, 1);

  Owned<CCounted> held(new CCounted(&disposals));
  Owned<CObject> moved(std::move(held));
  EXPECT_EQ(disposals, 1);
  moved.reset();
  EXPECT_EQ(disposals, 2);
  moved.reset();
  EXPECT_EQ(disposals, 2);
}

TEST(StObjectDisposer, DisposesOnScopeExitAndByException) {
  int disposals = 0;
  CCounted* object = new CCounted(&disposals);
  { StObjectDisposer guard(&object); }
  EXPECT_EQ(disposals, 1);
  EXPECT_EQ(object, nullptr);

  object = new CCounted(&disposals);
  try {
    StObjectDisposer guard(&object);
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(disposals, 2);
  EXPECT_EQ(object, nullptr);

  CObject* none = nullptr;
  { StObjectDisposer guard(&none); }
  EXPECT_EQ(none, nullptr);
}

TEST(CObjectAllocation, CloneOfAnObjectWithoutHeaderIsRefused) {
  // A released or stack object has no valid header: Clone refuses instead of copying.
  alignas(16) unsigned char storage[16 + sizeof(CPlain)] = {};
  std::int32_t released = -1;
  std::memcpy(storage + 12, &released, sizeof released);
  auto* onStack = ::new (storage + 16) CPlain;
  EXPECT_THROW(onStack->Clone(), FatalExit);
  onStack->~CPlain();
}

}  // namespace

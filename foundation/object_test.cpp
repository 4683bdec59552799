#include "foundation/object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "foundation/failure.h"

namespace {

// 40 bytes: the vtable pointer and four plain fields that the constructor leaves alone.
class CPlain : public CObject {
 public:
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

// Elements in pool slots: every live element keeps its own slot and value across releases
// and reuse of slots over many blocks, outlives its array when taken out of it, and its
// clone is an ordinary heap variable.
#include "script/element_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "foundation/pstring_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

TEST(ElementPool, LiveElementsKeepTheirSlotsWhileOthersComeAndGo) {
  std::vector<CVariable*> live;
  // More than a block's worth, released in an order that frees whole blocks and leaves
  // holes in others, then made again into the holes.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 2000; ++i) {
      CVariable* element = NewElement(P("k" + std::to_string(i)), kValueText);
      element->SetNumber(round * 10000 + i);
      live.push_back(element);
    }
    std::vector<CVariable*> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (i % 3 == 0 || (i > 500 && i < 1500)) {
        live[i]->Dispose();
      } else {
        kept.push_back(live[i]);
      }
    }
    live.swap(kept);
  }
  for (CVariable* element : live) {
    EXPECT_EQ(element->mKeyKind, kValueText);
    const double number = element->mValue.payload.number;
    EXPECT_EQ("k" + std::to_string(int(number) % 10000), Text(element->mName));
    element->Dispose();
  }
}

TEST(ElementPool, AnElementTakenOutOutlivesItsArrayAndItsCloneIsAHeapVariable) {
  auto* array = new CAssociativeArray;
  CVariable* element = NewElement(P("00000000000001"), kValueNumber);
  element->SetText("one");
  array->Insert(element);
  array->Remove(element);
  array->Release();
  std::string text;
  element->GetStringValue(text);
  EXPECT_EQ(text, "one");
  auto* copy = static_cast<CVariable*>(element->Clone());
  element->Dispose();
  copy->GetStringValue(text);
  EXPECT_EQ(text, "one");
  EXPECT_EQ(CObject::HeaderOf(copy), -static_cast<std::int32_t>(sizeof(CVariable)));
  copy->Dispose();
}

// The last release of an array hands plain elements straight back: whatever a value owns
// (a text, a shared array) must still be let go, for pool and heap elements alike.
TEST(ElementPool, AnArraysLastReleaseLetsGoOfWhatEachElementHolds) {
  auto* inner = new CAssociativeArray;
  auto* array = new CAssociativeArray;
  for (int key = 0; key < 3; ++key) array->Insert(NewNumberElement(key));
  CVariable* text = NewElement(P("text"), kValueText);
  text->SetText(std::string(100, 'x'));
  array->Insert(text);
  inner->Retain();  // the element below holds this reference
  array->Insert(NewIdentifier(P("inner"), kValueArray, static_cast<void*>(inner)));
  CVariable* date = NewElement(P("when"), kValueText);
  date->mValue.SetDate(Date1904(86400));
  array->Insert(date);
  EXPECT_EQ(inner->mRefCount, 2);
  array->Release();
  EXPECT_EQ(inner->mRefCount, 1);
  inner->Release();
}

}  // namespace

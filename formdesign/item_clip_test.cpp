// The item clip: the bytes of a copy (fonts in use only, one 'FOBJ' per item from 1), a
// round trip of every item kind, and clips that are refused.
#include "formdesign/item_clip.h"

#include <gtest/gtest.h>

#include "forms/form_layout_test_util.h"
#include "foundation/blob_list.h"
#include "foundation/string_list_resource.h"
#include "scriptide/windows/resource_list_bytes.h"

namespace {

// Three items use fonts 3, 1 and 3 of a layout with three names, so the clip must leave Courier
// New out.
TEST(ItemClipTest, AClipHoldsOnlyTheFontsItsItemsUseAndOneRecordPerItem) {
  FormLayout layout = form_test::SampleLayout();
  layout.fonts = {"Arial", "Courier New", "Times New Roman"};
  FormItemList& items = layout.sections[0];
  ASSERT_GE(items.size(), 3u);
  items[0]->font = 3;
  items[1]->font = 1;
  items[2]->font = 3;
  const std::string clip = MakeItemClip({items[0].get(), items[1].get(), items[2].get()}, layout.fonts);
  ASSERT_FALSE(clip.empty());
  EXPECT_EQ(clip.substr(0, 8), std::string("MooMBVfi"));
  OwnedBlobList read;
  ASSERT_EQ(ReadResourceListBytes(clip, read.list), noErr);
  // The order is that of first use, not the layout's: item 0 brings in Times New Roman before item
  // 1 brings in Arial.
  EXPECT_EQ(GetStringListResource(read.list, 128), (std::vector<std::string>{"Times New Roman", "Arial"}));
  for (std::int16_t id = 1; id <= 3; ++id) EXPECT_NE(read.list.FindResource(MakeFourCharCode("FOBJ"), id), nullptr);
  // ReadItemClip goes on until an id is missing, so a stray record 4 would be read as one more
  // item.
  EXPECT_EQ(read.list.FindResource(MakeFourCharCode("FOBJ"), 4), nullptr);
  EXPECT_EQ(items[0]->font, 3) << "the layout's items keep their numbers";
}

// Compares the round trip by its bytes: copying, pasting and copying again must give the same
// clip, which checks the stored fields without naming them.
TEST(ItemClipTest, EveryKindOfItemComesBackAsItWasCopied) {
  FormLayout layout = form_test::SampleLayout();
  std::vector<CFormItem*> copied;
  for (FormItemList& section : layout.sections)
    for (Owned<CFormItem>& item : section) copied.push_back(item.get());
  const std::string clip = MakeItemClip(copied, layout.fonts);
  ASSERT_FALSE(clip.empty());
  // This is a copy of the layout's names, because ReadItemClip may append to the list it is given.
  std::vector<std::string> fonts = layout.fonts;
  FormItemList pasted;
  std::string error;
  ASSERT_TRUE(ReadItemClip(clip, fonts, pasted, error)) << error;
  ASSERT_EQ(pasted.size(), copied.size());
  EXPECT_EQ(fonts, layout.fonts) << "names the layout has keep their numbers";
  // The same items write the same clip.
  std::vector<CFormItem*> again;
  for (Owned<CFormItem>& item : pasted) again.push_back(item.get());
  EXPECT_EQ(MakeItemClip(again, fonts), clip);
}

// otherType, badCode and noItems all come from one good clip whose list is edited step by step, so
// the order matters: each is turned into bytes before the next edit.
TEST(ItemClipTest, BytesThatAreNoItemClipAddNothing) {
  FormLayout layout = form_test::SampleLayout();
  const std::string clip = MakeItemClip({layout.sections[0][0].get()}, layout.fonts);
  OwnedBlobList list;
  ASSERT_EQ(ReadResourceListBytes(clip, list.list), noErr);
  // The records are still intact here and only the type word differs, so the clip is refused for
  // its type alone.
  const std::string otherType = ResourceListBytes(list.list, MakeFourCharCode("RGce"));
  list.list.FindResource(MakeFourCharCode("FOBJ"), 1)->data[0][0] = 'x';  // an unknown item code
  const std::string badCode = ResourceListBytes(list.list, MakeFourCharCode("BVfi"));
  // The font list stays behind, so this is a readable list of the right type that has no item 1.
  list.list.DisposeResource(MakeFourCharCode("FOBJ"), 1);
  const std::string noItems = ResourceListBytes(list.list, MakeFourCharCode("BVfi"));
  for (const std::string& bytes : {std::string(), std::string("MooM"), clip.substr(0, clip.size() / 2), otherType,
                                   badCode, noItems}) {
    // Each case gets fresh lists, so names or items added by one cannot be mistaken for another's.
    std::vector<std::string> fonts{"Arial"};
    FormItemList items;
    std::string error;
    EXPECT_FALSE(ReadItemClip(bytes, fonts, items, error));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(fonts.size(), 1u);
  }
}

}  // namespace

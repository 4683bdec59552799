// FORM definitions read back: the program's go-to-page window gives its header and four
// items, records in any order give the same items, and damaged definitions are refused.
#include "ui/framework/form_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "platform/window/resources.h"

namespace {

// The caller owns the handle and disposes it.
Handle HandleOf(const std::string& bytes) {
  Handle h = nullptr;
  EXPECT_EQ(PtrToHand(bytes.data(), &h, static_cast<std::int32_t>(bytes.size())), noErr);
  return h;
}

// The records of a serialised resource list, split out: (tag and number header, payload).
std::vector<std::string> Records(const std::string& list) {
  std::vector<std::string> out;
  // A 16-byte list header comes first. Each record then has a 12-byte header that starts with its
  // payload length, high byte first: a length of 20 makes a 32-byte record, so the next one after
  // offset 16 begins at 48.
  std::size_t at = 16;
  while (at + 12 <= list.size()) {
    // The casts to unsigned bytes keep a char of 0x80 or more from being sign-extended into the
    // higher bytes of the length.
    const std::uint32_t length = (std::uint8_t(list[at]) << 24) | (std::uint8_t(list[at + 1]) << 16) |
                                 (std::uint8_t(list[at + 2]) << 8) | std::uint8_t(list[at + 3]);
    out.push_back(list.substr(at, 12 + length));
    at += 12 + length;
  }
  return out;
}

// A list of these records under the header of list.
std::string ListOf(const std::string& list, const std::vector<std::string>& records) {
  std::string out = list.substr(0, 16);
  // Bytes 12 to 15 hold the record count, high byte first. Only the last is filled, which is
  // enough for the handful of records used here.
  out[12] = out[13] = out[14] = 0;
  out[15] = static_cast<char>(records.size());
  for (const std::string& r : records) out += r;
  return out;
}

// Disposes the handle on failure as well, so the refusal tests leak nothing.
OSErr Read(const std::string& bytes, FormHeader& header, std::vector<CTemplate>& items) {
  Handle h = HandleOf(bytes);
  const OSErr err = ReadFormDefinition(h, header, items);
  DisposeHandle(h);
  return err;
}

}  // namespace

class FormResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The resources have to be registered before WindowResource can find the form.
    RegisterWindowResources();
    bytes = std::string(WindowResource("FORM", 3002));
    ASSERT_FALSE(bytes.empty());
  }
  std::string bytes;
};

TEST_F(FormResourceTest, TheGoToPageWindowReadsBack) {
  FormHeader header;
  std::vector<CTemplate> items;
  ASSERT_EQ(LoadFormResource(3002, header, items), noErr);
  EXPECT_EQ(header.name, "F_GOTOPAGE");
  EXPECT_EQ(header.title, "Go");
  // Left, top, right, bottom: 639 - 240 is 399 wide and 362 - 272 is 90 high.
  EXPECT_EQ(header.bounds, (FormRect{240, 272, 639, 362}));
  EXPECT_EQ(header.kind, 5);
  EXPECT_EQ(header.positioning, 3);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, 1);
  EXPECT_EQ(items[0].itemID, "B_OK");
  EXPECT_EQ(items[0].title, "Go");
  EXPECT_EQ(items[0].hSizing, 4);
  EXPECT_EQ(items[3].kind, 8);
  EXPECT_EQ(items[3].flags, 0x32);
  EXPECT_EQ(items[3].type, 2);
  EXPECT_EQ(items[3].format, 1);
  EXPECT_EQ(items[3].text, "1");
  EXPECT_EQ(items[3].fontsize, 13);
  EXPECT_EQ(LoadFormResource(9999, header, items), kFormNotFound);
}

TEST_F(FormResourceTest, RecordsInAnyOrderGiveTheSameItems) {
  FormHeader expectedHeader;
  std::vector<CTemplate> expected;
  ASSERT_EQ(Read(bytes, expectedHeader, expected), noErr);
  std::vector<std::string> records = Records(bytes);
  // One header record and four items.
  ASSERT_EQ(records.size(), 5u);
  // A fixed seed, so a failing order comes up again on the next run with the same library.
  std::mt19937 random(69);
  for (int round = 0; round < 10; ++round) {
    std::shuffle(records.begin(), records.end(), random);
    // The list header is kept as it is, because shuffling does not change the record count.
    std::string shuffled = bytes.substr(0, 16);
    for (const std::string& r : records) shuffled += r;
    FormHeader header;
    std::vector<CTemplate> items;
    ASSERT_EQ(Read(shuffled, header, items), noErr);
    EXPECT_EQ(header, expectedHeader);
    EXPECT_EQ(items, expected);
  }
}

TEST_F(FormResourceTest, DamagedDefinitionsAreRefused) {
  // The cases below rely on the stored order: the header record first and an item last, so
  // dropping either end removes the one or the other.
  std::vector<std::string> records = Records(bytes);
  FormHeader header;
  std::vector<CTemplate> items;
  // Without its header.
  EXPECT_EQ(Read(ListOf(bytes, {records.begin() + 1, records.end()}), header, items), kFormNoHeader);
  // An item the header counts is missing.
  EXPECT_EQ(Read(ListOf(bytes, {records.begin(), records.end() - 1}), header, items), kFormMissingItem);
  // The three items read before the gap must not be left behind.
  EXPECT_TRUE(items.empty());
  // The list reader's own refusals.
  std::string newer = bytes;
  // Changes the header word just ahead of the record count; the list reader must refuse it before
  // any record is looked at.
  newer[11] = 1;
  EXPECT_EQ(Read(newer, header, items), kBlobBadHeader);
  // Three bytes short, the last record no longer holds its full length. Only some error is
  // required, not a particular code.
  std::string truncated = bytes.substr(0, bytes.size() - 3);
  EXPECT_NE(Read(truncated, header, items), noErr);
}

TEST_F(FormResourceTest, OneTemplateKeepsTheFieldsAKindDoesNotStore) {
  StBlobList held;
  CResource* text = NewResource(&held.list, MakeFourCharCode("fitm"), 1);
  CTemplate edit;
  edit.kind = 8;
  edit.itemID = "E_NAME";
  edit.text = "abc";
  edit.type = 1;
  WriteFormItem(edit, text);
  CResource* slider = NewResource(&held.list, MakeFourCharCode("fitm"), 2);
  // Its text is never set, so the "abc" expected at the end can come only from the earlier read
  // into the shared template.
  CTemplate bare;
  bare.kind = 15;
  bare.itemID = "S_LEVEL";
  WriteFormItem(bare, slider);
  // Both reads go into this one template, as ReadFormDefinition does for a whole form.
  CTemplate item;
  text->cursor = slider->cursor = 0;
  ReadFormItem(item, text);
  EXPECT_EQ(item.text, "abc");
  ReadFormItem(item, slider);
  EXPECT_EQ(item.kind, 15);
  EXPECT_EQ(item.itemID, "S_LEVEL");
  EXPECT_EQ(item.text, "abc");  // a slider stores no text
}

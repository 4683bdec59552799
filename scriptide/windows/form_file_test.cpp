/*
 * Checks that forms survive being written and read, that flat files convert to known numbers, and
 * that the ID and dump helpers give their exact text. Item builds designer items and LegacyBytes
 * builds flat files field by field, at the offsets the reader uses. Most expected values follow
 * from the 1.1 scaling and the height rules of TweakLegacyItem, so a change there shows up in the
 * conversion test. Each test builds its own data and none depends on another.
 */
#include "scriptide/windows/form_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scriptide/windows/window_definition.h"

namespace {

CTemplate Item(std::int16_t kind, std::string id, FormRect bounds, std::string group = {}) {
  CTemplate item;
  item.kind = kind;
  // The dump test expects this value in decimal, as Flags: 48.
  item.flags = 0x30;
  item.itemID = std::move(id);
  item.groupID = std::move(group);
  item.title = kind == 1 ? "OK" : "";
  // Kinds 1 to 6 and 8 get size 13, the others 0.
  item.fontsize = kind <= 8 && kind != 7 ? 13 : 0;
  item.bounds = bounds;
  return item;
}

// A flat file of the older version: little-endian fields at their fixed offsets.
class LegacyBytes {
 public:
  // The bytes start as zeros, so a field that a test does not set reads as 0 or as an empty
  // string.
  explicit LegacyBytes(std::int16_t count) : bytes(kLegacyHeaderSize + count * kLegacyItemSize, '\0') {
    Short(556, count);
  }
  void Short(std::size_t at, std::int16_t v) {
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char((v >> 8) & 0xFF);
  }
  // Writes the text uncut, so the caller must keep it to the field's size less one: 255 bytes just
  // fill a 256-byte field.
  void String(std::size_t at, const std::string& text) {
    bytes[at] = char(text.size());
    std::memcpy(&bytes[at + 1], text.data(), text.size());
  }
  // top, left, bottom, right
  void Bounds(std::size_t at, FormRect r) {
    Short(at, r.top);
    Short(at + 2, r.left);
    Short(at + 4, r.bottom);
    Short(at + 6, r.right);
  }
  // Counts from 0, unlike the item numbers of a FORM file.
  static std::size_t ItemAt(int n) { return kLegacyHeaderSize + n * kLegacyItemSize; }
  std::string bytes;
};

TEST(FormFileTest, AFormWrittenReadsBackEqualWithItsHeaderFlagAndRadioGroups) {
  DesignerHeader header;
  header.present = true;
  header.form.name = "F_GOTOPAGE";
  header.form.title = "Go to Page";
  header.form.bounds = {100, 80, 500, 300};
  header.form.kind = 5;
  header.form.flags = 0x80 | 0x01;  // a stale OK-button bit
  header.form.positioning = 1;
  // The places in this list are the expected group numbers: the first G_ONE button is item 3 and
  // the first G_TWO button is item 7.
  std::vector<CTemplate> items = {Item(3, "B_GO", {10, 10, 90, 34}),
                                  Item(7, "", {10, 40, 90, 56}),
                                  Item(5, "R_A", {10, 60, 90, 76}, "G_ONE"),
                                  Item(5, "R_B", {10, 80, 90, 96}, "g_one"),
                                  Item(8, "E_NAME2", {10, 100, 90, 120}),
                                  Item(4, "C_X", {10, 130, 90, 146}),
                                  Item(5, "R_C", {100, 60, 190, 76}, "G_TWO"),
                                  Item(5, "R_D", {100, 80, 190, 96}, "G_TWO")};
  std::string bytes = WriteFormFile(header, items);
  EXPECT_EQ(header.form.numitems, 8);
  EXPECT_EQ(header.form.flags, 0x01) << "no OK or Cancel button: bit 0x80 cleared";
  EXPECT_EQ(items[2].res_id, 3);
  EXPECT_EQ(items[3].res_id, 3) << "group IDs compare without case";
  EXPECT_EQ(items[6].res_id, 7);
  EXPECT_EQ(items[7].res_id, 7);

  FormFile read;
  std::string error;
  ASSERT_TRUE(ReadFormFile(bytes, read, error)) << error;
  EXPECT_FALSE(read.legacy);
  // These compare equal because WriteFormFile also stored numitems, the flags and each res_id in
  // the caller's own header and items.
  EXPECT_EQ(read.header, header);
  EXPECT_EQ(read.items, items);

  // An OK button sets the bit again, and what was read writes the same bytes.
  read.items.push_back(Item(1, "B_OK", {200, 200, 290, 224}));
  // Called for its effect on the header; the bytes are not needed.
  WriteFormFile(read.header, read.items);
  EXPECT_EQ(read.header.form.flags, 0x81);
  read.items.pop_back();
  // With the button gone, the count returns to 8 and the flag to 0x01, so nothing of the longer
  // form may remain in the bytes.
  EXPECT_EQ(WriteFormFile(read.header, read.items), bytes);
}

TEST(FormFileTest, AHeaderCountingMissingItemsKeepsThoseThereAndBytesOfNoKindAreRefused) {
  FormDefinition lying;
  lying.hasHeader = true;
  // WriteFormFile would replace this count with 2, so the bytes are made with FormDefinitionBytes
  // instead.
  lying.header.numitems = 5;
  lying.items = {Item(3, "B_A", {0, 0, 10, 10}), Item(3, "B_B", {0, 20, 10, 30})};
  const std::string bytes = FormDefinitionBytes(lying);
  FormFile read;
  std::string error;
  ASSERT_TRUE(ReadFormFile(bytes, read, error));
  EXPECT_EQ(read.items.size(), 2u);
  EXPECT_EQ(read.header.form.numitems, 2);

  // At 17 bytes this is also too short for the 558-byte header of a flat file.
  EXPECT_FALSE(ReadFormFile("not a form at all", read, error));
  EXPECT_FALSE(error.empty());
  // The same object held two items from the read above, so this also checks that a failed read
  // clears it.
  EXPECT_TRUE(read.items.empty());
}

TEST(FormFileTest, TheUntitledFormHoldsOnlyItsHeader) {
  FormFile read;
  std::string error;
  // The container here is 'form' rather than 'Form', and it must open all the same.
  ASSERT_TRUE(ReadFormFile(NewUntitledFormBlob("F_NEW"), read, error));
  EXPECT_EQ(read.header.form.name, "F_NEW");
  EXPECT_EQ(read.header.form.title, "Untitled");
  EXPECT_EQ(read.header.form.bounds, (FormRect{400, 200, 1000, 600}));
  EXPECT_EQ(read.header.form.flags, 15);
  EXPECT_EQ(read.header.form.positioning, 1);
  EXPECT_TRUE(read.items.empty());
}

TEST(FormFileTest, ALegacyFlatFileConvertsItsHeaderAndItems) {
  LegacyBytes legacy(3);
  legacy.String(2, "F_OLD");
  legacy.String(22, "Caf\x8E");  // Mac Roman e-acute
  // The rectangle is given left first; the helper stores it top first, as the file has it.
  legacy.Bounds(278, {100, 50, 300, 250});  // left 100, top 50, right 300, bottom 250
  legacy.Short(294, 5);
  legacy.Short(298, 1);
  legacy.String(300, "old comment");
  // A default button from 0 to 100 across.
  std::size_t at = LegacyBytes::ItemAt(0);
  legacy.Short(at, 1);
  legacy.String(at + 4, "B_OK");
  legacy.String(at + 44, "OK");
  legacy.Short(at + 580, 12);
  legacy.Bounds(at + 584, {0, 0, 100, 20});
  // A check box with a text and no title: the text becomes its title.
  at = LegacyBytes::ItemAt(1);
  legacy.Short(at, 4);
  // The title field is left at zeros, which reads as an empty title and lets the text move.
  legacy.String(at + 64, "Remember");
  legacy.Short(at + 580, 9);
  legacy.Bounds(at + 584, {10, 30, 110, 46});
  // An edit text of size 9 keeps its top and is 18 high.
  at = LegacyBytes::ItemAt(2);
  legacy.Short(at, 8);
  legacy.Short(at + 580, 9);
  legacy.Bounds(at + 584, {20, 60, 120, 76});
  legacy.bytes[at + 602] = 4;  // layer

  FormFile read;
  std::string error;
  ASSERT_TRUE(ReadFormFile(legacy.bytes, read, error)) << error;
  EXPECT_TRUE(read.legacy);
  EXPECT_TRUE(read.header.present);
  EXPECT_EQ(read.header.form.name, "F_OLD");
  EXPECT_EQ(read.header.form.title, "Caf\xC3\xA9");
  // Each side times 1.1: 100 to 110, 50 to 55, 300 to 330 and 250 to 275.
  EXPECT_EQ(read.header.form.bounds, (FormRect{110, 55, 330, 275}));
  EXPECT_EQ(read.header.form.kind, 5);
  EXPECT_EQ(read.header.form.comments, "old comment");
  EXPECT_EQ(read.header.form.numitems, 3);
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].bounds.left, 4);
  // The inset leaves 96, and 96 * 1.1 = 105.6 rounds to 106. Scaling before the inset would give
  // 110 - 4, the same here, but a left side of 4 comes out either way too.
  EXPECT_EQ(read.items[0].bounds.right, 106);
  // The inset and scaling leave 4 to 18, a height of 14, which is under 26 and so is set to 24.
  EXPECT_EQ(read.items[0].bounds.bottom - read.items[0].bounds.top, 24);
  EXPECT_EQ(read.items[0].fontnum, 0);
  EXPECT_EQ(read.items[1].title, "Remember");
  EXPECT_EQ(read.items[1].text, "");
  // The check box has font size 9, the one size that gives font number 3.
  EXPECT_EQ(read.items[1].fontnum, 3);
  EXPECT_EQ(read.items[2].bounds.top, 66);  // 60 scaled, kept before growing
  // 60 to 76 scales to 66 to 84 and grows to a height of 20, which is under 24 and so is set to
  // 18.
  EXPECT_EQ(read.items[2].bounds.bottom - read.items[2].bounds.top, 18);
  EXPECT_EQ(read.items[2].layer, 4);

  // Saving writes a FORM file in its place, which reads back as it was converted.
  const std::string converted = WriteFormFile(read.header, read.items);
  FormFile again;
  ASSERT_TRUE(ReadFormFile(converted, again, error));
  EXPECT_FALSE(again.legacy);
  EXPECT_EQ(again.header.form.name, "F_OLD");
  // The bounds must not be scaled a second time: only the flat file path scales.
  EXPECT_EQ(again.items[0].bounds, read.items[0].bounds);
}

// A full field of characters above 127 is longer in UTF-8 than the field: it is read cut
// to the field's bytes at a character's edge, so the FORM file written reads back equal.
TEST(FormFileTest, ALegacyTextLongerInUTF8IsCutToItsField) {
  LegacyBytes legacy(1);
  legacy.String(22, std::string(255, '\xE4'));  // Mac Roman per mille: three bytes each
  const std::size_t at = LegacyBytes::ItemAt(0);
  legacy.Short(at, 1);
  legacy.String(at + 4, std::string(19, '\x8E'));
  legacy.String(at + 64, std::string(255, '\xE4'));
  FormFile read;
  std::string error;
  ASSERT_TRUE(ReadFormFile(legacy.bytes, read, error)) << error;
  // Exactly 85 characters of three bytes fill the 255 bytes, so nothing is lost to the cut at a
  // character's edge.
  EXPECT_EQ(read.header.form.title.size(), 255u);
  // The limit is 19 bytes, and a tenth letter would need 20.
  EXPECT_EQ(read.items[0].itemID.size(), 18u);  // nine two-byte letters
  // The item has no title, so its text has moved there, cut to 21 characters in 63 bytes, and the
  // text itself is empty.
  EXPECT_LE(read.items[0].text.size(), 255u);
  const std::string written = WriteFormFile(read.header, read.items);
  FormFile again;
  ASSERT_TRUE(ReadFormFile(written, again, error)) << error;
  EXPECT_EQ(again.header, read.header);
  EXPECT_EQ(again.items[0].itemID, read.items[0].itemID);
}

TEST(FormFileTest, LegacyFilesThatCannotBeConvertedAreRefusedNotFatal) {
  FormFile read;
  std::string error;
  // One byte short of the header is the longest file refused for its size alone.
  EXPECT_FALSE(ReadFormFile(std::string(kLegacyHeaderSize - 1, '\0'), read, error)) << "shorter than its header";
  LegacyBytes legacy(1);
  legacy.Short(LegacyBytes::ItemAt(0), 12);  // a picture: no kind of the older files
  EXPECT_FALSE(ReadFormFile(legacy.bytes, read, error));
  EXPECT_NE(error.find("bad form"), std::string::npos);
  // A header counting more records than the file holds keeps the ones there.
  LegacyBytes shortFile(1);
  // The constructor made room for one record, and only the count is raised, so the second record
  // would start at the end of the file.
  shortFile.Short(556, 30000);
  shortFile.Short(LegacyBytes::ItemAt(0), 9);
  ASSERT_TRUE(ReadFormFile(shortFile.bytes, read, error));
  EXPECT_EQ(read.items.size(), 1u);
}

TEST(FormFileTest, ScaleRectRoundsHalvesToEven) {
  // 16.5 going to 16 is the telling case here, since rounding halves up would give 17.
  EXPECT_EQ(ScaleRect({5, 15, 25, -5}, 1.1), (FormRect{6, 16, 28, -6}));  // 5.5, 16.5, 27.5, -5.5
  EXPECT_EQ(ScaleRect({1, 3, 10, 20}, 0.5), (FormRect{0, 2, 5, 10}));       // 0.5, 1.5
}

TEST(FormFileTest, ADuplicatesIDCountsOn) {
  // The last two IDs are 19 characters long already, so a longer successor is refused and the ID
  // comes back unchanged. X099 shows that leading zeros keep their width.
  const struct { const char* id; const char* next; } cases[] = {
      {"B_OK", "B_OK1"}, {"E_NAME2", "E_NAME3"}, {"B_ITEM9", "B_ITEM10"}, {"B_ITEM19", "B_ITEM20"},
      {"X099", "X100"},  {"", ""},               {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
      {"ABCDEFGHIJKLMNOPQ99", "ABCDEFGHIJKLMNOPQ99"}};
  for (const auto& c : cases) EXPECT_EQ(NextItemID(c.id), c.next) << c.id;
}

TEST(FormFileTest, TheDumpNamesEachItemsKind) {
  // The present mark stays false here; WriteFormFile does not look at it.
  DesignerHeader header;
  header.form.name = "F_X";
  header.form.title = "X";
  header.form.bounds = {1, 2, 3, 4};
  std::vector<CTemplate> items = {Item(1, "B_OK", {0, 0, 1, 1}), Item(16, "T_TABS", {0, 0, 1, 1})};
  const auto lines = FormDumpLines(WriteFormFile(header, items));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "{ ID: F_X, title: X, bounds: 1 2 3 4 }");
  EXPECT_EQ(lines[1], "{ Form: F_X, Item: 1, Kind: OKBUTTON_KIND, Flags: 48, itemID: B_OK, groupID: , title: OK, "
                      "text: , comment:  }");
  EXPECT_NE(lines[2].find("Kind: TABPANEL_KIND"), std::string::npos);
  // 600 bytes are enough for a flat file's header, yet the dump stays empty because it takes
  // resource lists only.
  EXPECT_TRUE(FormDumpLines(std::string(600, 'x')).empty());
}

}  // namespace

/*
 * Checks the compiled window resources from both ends: the registered bytes are decoded and
 * compared with known values, and the resource compiler is run on bad definitions that it must
 * refuse. Tests that look up resources use the fixture, which registers them first; the reader
 * test works on bytes of its own.
 */
#include "platform/window/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "platform/drawing/graphics.h"
#include "platform/wave_sound.h"
#include "platform/testing/run_tool.h"

namespace {

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from turning into negative indexes into kDigits.
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// A missing record gives an empty string, so the comparison in the test fails instead of a null
// handle being followed.
std::string RecordBytes(CResource* resource) {
  if (!resource || !resource->data) return {};
  return std::string(*resource->data, GetHandleSize(resource->data));
}

class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override { RegisterWindowResources(); }
};

}  // namespace

// The compiled layout is a resource list the program's list reader takes, and the header
// of the go-to-page window is byte for byte the 31 bytes of its definition.
TEST_F(ResourcesTest, GoToPageFormCompilesToItsHeaderAndItems) {
  const std::string_view form = WindowResource("FORM", 3002);
  ASSERT_FALSE(form.empty());
  EXPECT_EQ(form.substr(0, 8), "MooMForm");
  // ReadFrom takes a handle, so the registered bytes are first copied into one, which this test
  // disposes of at the end.
  Handle blob = nullptr;
  ASSERT_EQ(PtrToHand(form.data(), &blob, static_cast<std::int32_t>(form.size())), noErr);
  auto* list = new CBlobList;  // Dispose deletes it
  list->Init();
  ASSERT_EQ(list->ReadFrom(blob), noErr);
  const std::string header = RecordBytes(list->FindResource(MakeFourCharCode("fhdr"), 0));
  // The adjacent literals join into one string; their 11 + 3 + 8 + 2 + 2 + 2 + 2 + 1 bytes make
  // the 31 checked below.
  EXPECT_EQ(Hex(header), "0A465F474F544F50414745" "02476F" "00F00110027F016A" "0005" "0008" "0003" "0004" "00");
  EXPECT_EQ(header.size(), 31u);
  const std::string first = RecordBytes(list->FindResource(MakeFourCharCode("fitm"), 1));
  EXPECT_EQ(Hex(first), "0001" "0030" "0121001101770027" "04425F4F4B" "00" "040400" "0C" "02476F");
  // The edit item: kind 8, flags 0x32, sizing 4 4 0, size 13, left, INT, format 1, "1", style 0.
  const std::string edit = RecordBytes(list->FindResource(MakeFourCharCode("fitm"), 4));
  // Guards the substr calls below, since size() - 7 would wrap round on a shorter record.
  ASSERT_GT(edit.size(), 30u);
  EXPECT_EQ(Hex(edit.substr(0, 4)), "00080032");
  EXPECT_EQ(Hex(edit.substr(edit.size() - 7)), "0D00020101" "3100");
  for (std::int16_t n = 1; n <= 4; ++n) EXPECT_NE(list->FindResource(MakeFourCharCode("fitm"), n), nullptr) << n;
  // The items go first, because Dispose deletes the list itself.
  list->DisposeItems();
  list->Dispose();
  DisposeHandle(blob);
}

TEST_F(ResourcesTest, StringListsIconsAndCursorsDecode) {
  const std::vector<std::string> help = LoadStringList(128);
  // Fatal on a mismatch, as the lines below index the list.
  ASSERT_EQ(help.size(), 4u);
  EXPECT_EQ(help[0], "Create a new document");
  EXPECT_EQ(help[3], "Leave the program");
  EXPECT_TRUE(LoadStringList(9999).empty());

  auto icon = LoadIconImage(128);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->Width(), 8);
  // Pixel values carry alpha in the top byte, so 0xFF000000 is opaque black and 0 is fully
  // transparent.
  EXPECT_EQ(icon->Pixel(0, 0), 0xFF000000u);  // outline
  EXPECT_EQ(icon->Pixel(1, 1), 0xFFFFFFFFu);  // page
  EXPECT_EQ(icon->Pixel(7, 0), 0u);           // transparent beyond the folded corner

  auto cursor = LoadCursorImage(131);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->hotSpot, (Point{3, 3}));
  EXPECT_EQ(cursor->image->Pixel(3, 3), 0xFFFFFFFFu);
  for (int id : {128, 136, 354}) EXPECT_TRUE(LoadCursorImage(id)) << id;  // the list column editor's
  EXPECT_FALSE(LoadCursorImage(9999));
}

// The program's sounds compile from their tunes to short WAVE files of 16-bit mono PCM that a
// player takes, each audible and without a click at either end.
TEST_F(ResourcesTest, TheProgramsSoundsArePlayableWaves) {
  for (int id : {128, 129, 130, 131, 134, 135}) {
    SCOPED_TRACE(id);
    const std::optional<WaveSound> sound = ReadWaveSound(WindowResource("WAVE", id));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->bitsPerSample, 16);
    EXPECT_EQ(sound->rate, 22050u);
    // At 22050 frames a second the length must lie between 441 and 11025 frames, that is from a
    // fiftieth to half of a second.
    EXPECT_GT(sound->FrameCount(), sound->rate / 50);
    EXPECT_LT(sound->FrameCount(), sound->rate / 2);
    const auto sample = [&](std::size_t n) {
      // Samples are little-endian, so bytes 34 12 give 0x1234. The unsigned casts stop a low byte
      // of 0x80 or more from spreading its sign over the high byte.
      return std::int16_t(std::uint8_t(sound->frames[2 * n]) | std::uint8_t(sound->frames[2 * n + 1]) << 8);
    };
    int peak = 0;
    // Widened to int before abs, so that -32768 has a positive counterpart.
    for (std::size_t n = 0; n < sound->FrameCount(); ++n) peak = std::max(peak, std::abs(int(sample(n))));
    EXPECT_GT(peak, 5000);
    // One limit on the sum keeps both the first and the last sample near zero, where a jump would
    // be heard as a click.
    EXPECT_LT(std::abs(int(sample(0))) + std::abs(int(sample(sound->FrameCount() - 1))), 200);
  }
  EXPECT_TRUE(WindowResource("WAVE", 132).empty());
}

TEST(ResourceReaderTest, ReadingPastTheEndClearsOk) {
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. The literal is split before "ab" because a and b are hex digits and would join the \x03
  // escape.
  CResourceReader reader(std::string_view("\x00\x05\x03" "ab", 5));
  EXPECT_EQ(reader.U16(), 5);
  EXPECT_EQ(reader.PString(), "");  // length 3, only 2 bytes left
  EXPECT_FALSE(reader.ok());
  // Two bytes are left and four are needed, so the read gives 0 and ok stays false.
  EXPECT_EQ(reader.U32(), 0u);
}

// The compiler refuses definitions the readers could not take back, naming the file.
TEST(ResourceCompilerTest, RefusesBadDefinitions) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "bad_resources";
  // The cases cover several kinds of definition, with faults such as an unknown item kind, a pixel
  // row shorter than the one above it and a form file whose name is not a number.
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"forms/1.json", R"({"ID":"F","items":[{"kind":"Dial"}]})"},
      {"forms/2.json", R"({"ID":"F","items":[{"kind":"Button","itemID":"B_TWENTY_CHARACTERS_"}]})"},
      {"forms/3.json", R"({"ID":"F","items":[{"kind":"Button","flags":"ENABLED|SHINY"}]})"},
      {"accelerators/4.tsv", "key\tmodifiers\tcommand\nN\tHyper\t1\n"},
      {"icons/5.txt", "k #000000\npixels\nkk\nk\n"},
      {"forms/x.json", "{}"},
      {"sounds/6.txt", "tone 440 100 1.5\n"},
      {"sounds/7.txt", "rate 22050\n"},
      {"sounds/8.txt", "hum 440 100\n"},
      {"sounds/9.txt", "tone 440 100 0.5\nrate 8000\n"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that a bad file left from the one before cannot cause the refusal.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories((folder / c.file).parent_path());
    // The stream closes with the statement, so the tool reads a complete file.
    std::ofstream(folder / c.file) << c.text;
    const std::string tool = std::string(BV_SOURCE_DIR) + "/tools/gen_resources.py";
    EXPECT_FALSE(RunOracle({"python3", tool, folder.string(), (folder / "out.cpp").string()})) << c.file;
  }
  std::filesystem::remove_all(folder);
}

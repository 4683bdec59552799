// Print options through a real resource file: every field survives Save and Load, short
// and missing resources read as the Part's defaults, and the overridden title rule.
#include "output/print_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/failure.h"
#include "output/printers.h"
#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

// Writes print options into a temporary resource file, reads them back into a new record and
// compares the two. A fixture test sets fields or raw bytes, stores them under the one id below,
// then opens the path again, so the values compared have been through the file. Every store
// follows the same order: ResetResourceMap, the put, then WriteResourceMap. The printer switch
// test also changes preferences shared through gGlobal and puts them back. The Dispose test uses
// no file.
constexpr std::int16_t kId = 204;

class PrintOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPath = PrivateTempFolder() + "print-options-" + RandomNameSuffix() + ".crep";
    // The unnamed stream creates the empty file and closes it at once, so each test starts from a
    // file without resources.
    std::ofstream(mPath, std::ios::binary);
  }
  void TearDown() override { std::remove(mPath.c_str()); }

  void SaveToFile(CPrintOptions& options) {
    Owned<CXDataFile> file(new CXDataFile(mPath.c_str()));
    file->ResetResourceMap();
    options.Save(file.get(), kId);
    // ASSERT_EQ needs a void function and leaves only this helper; the calling test still goes on
    // to its load and checks.
    ASSERT_EQ(file->WriteResourceMap(file->GetFileType()), noErr);
  }
  // The options are returned by value, so they can be checked after the file object is gone.
  CPrintOptions LoadFromFile() {
    Owned<CXDataFile> file(new CXDataFile(mPath.c_str()));
    CPrintOptions options;
    options.Load(file.get(), kId);
    return options;
  }
  // Goes round EncodeOptions, so a test can store cut or empty bytes under the same type and id
  // that Load reads.
  void StoreRawOptions(const std::string& bytes) {
    Owned<CXDataFile> file(new CXDataFile(mPath.c_str()));
    file->ResetResourceMap();
    file->PutStringResource(MakeFourCharCode("POpt"), kId, bytes);
    ASSERT_EQ(file->WriteResourceMap(file->GetFileType()), noErr);
  }

  std::string mPath;
};

TEST_F(PrintOptionsTest, SaveThenLoadGivesBackEveryField) {
  CPrintOptions saved;
  saved.destination = kDestinationPDFFile;
  // As 32 bits this is 0x8000FFFF: the top bit is set and the halves differ, so a lost sign or a
  // cut to 16 bits would show.
  saved.listFlags = -0x7FFF0001;
  saved.showTitle = false;
  saved.showDate = true;
  saved.showPageNumbers = false;
  // 255 is the greatest length that one byte can count.
  saved.title = std::string(255, 'T');
  saved.stripeMode = -3;
  saved.stripeColour = {0x1234, 0, 0xFFFF};
  saved.marginWindowMode = 2;
  saved.margins = {36, 72, -10, 100};
  // The program's PDF printer: a queue that is not there would give way to the default.
  saved.printRecord = PrintRecord{kPDFPrinterName, std::string("\x00\x01\x02", 3), true};
  saved.mailSubject = "Invoice <<Reference>>";
  saved.mailTemplate = "Statement mail";
  saved.printScale = 150;
  SaveToFile(saved);

  const CPrintOptions loaded = LoadFromFile();
  EXPECT_EQ(loaded.destination, kDestinationPDFFile);
  EXPECT_EQ(loaded.listFlags, -0x7FFF0001);
  EXPECT_FALSE(loaded.showTitle);
  EXPECT_TRUE(loaded.showDate);
  EXPECT_FALSE(loaded.showPageNumbers);
  EXPECT_EQ(loaded.title, saved.title);
  // Load puts the title in savedTitle too, the copy that an overridden title is saved from.
  EXPECT_EQ(loaded.savedTitle, saved.title);
  EXPECT_EQ(loaded.stripeMode, -3);
  EXPECT_EQ(loaded.stripeColour, saved.stripeColour);
  EXPECT_EQ(loaded.marginWindowMode, 2);
  EXPECT_EQ(loaded.margins, saved.margins);
  EXPECT_EQ(loaded.printRecord, saved.printRecord);
  EXPECT_EQ(loaded.mailSubject, saved.mailSubject);
  EXPECT_EQ(loaded.mailTemplate, saved.mailTemplate);
  EXPECT_EQ(loaded.printScale, 150);
  EXPECT_FALSE(loaded.noPrinter);
}

// The document's switch to ignore stored printers: the stored printer and its settings are
// left out as they load, the rest kept.
TEST_F(PrintOptionsTest, TheDefaultPrinterSwitchLeavesTheStoredPrinterOut) {
  CPrintOptions saved;
  saved.printRecord = PrintRecord{kPDFPrinterName, std::string("\x00\x01", 2), true};
  saved.margins = {10, 20, 30, 40};
  SaveToFile(saved);
  PreferencesBlock prefs = PreferencesOf(*gGlobal);
  // The earlier value is kept because the preferences outlive this test. The last check needs the
  // switch to have been off here, since the restore puts back this value.
  const bool before = prefs.Boolean(PreferenceOffset("dPtr"));
  prefs.SetBoolean(PreferenceOffset("dPtr"), true);
  const CPrintOptions loaded = LoadFromFile();
  prefs.SetBoolean(PreferenceOffset("dPtr"), before);
  EXPECT_EQ(loaded.printRecord.printerName, "");
  EXPECT_EQ(loaded.printRecord.settings, "");
  // Only the name and settings are emptied; the orientation stays with the record.
  EXPECT_TRUE(loaded.printRecord.landscape);
  EXPECT_EQ(loaded.margins, saved.margins);
  EXPECT_EQ(LoadFromFile().printRecord, saved.printRecord) << "with the switch off the stored printer loads";
}

TEST_F(PrintOptionsTest, ShortAndMissingResourcesReadAsDefaults) {
  CPrintOptions withTitle;
  withTitle.title = "Sales";
  // Nine bytes stand before the title's length byte. Keeping 9 + 1 + 5 bytes ends just after
  // "Sales"; keeping 12 leaves the length byte and two letters, so "Sa" is read.
  const std::string full = withTitle.EncodeOptions();
  struct Case {
    const char* name;
    std::string bytes;
    std::int16_t stripeMode;
    std::uint8_t marginWindowMode;
    std::string title;
  } cases[] = {
      {"ends after the title", full.substr(0, 9 + 1 + 5), 0, 0, "Sales"},
      {"title cut by the end", full.substr(0, 12), 0, 0, "Sa"},
      {"empty", "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    StoreRawOptions(c.bytes);
    const CPrintOptions loaded = LoadFromFile();
    EXPECT_EQ(loaded.stripeMode, c.stripeMode) << c.name;
    EXPECT_EQ(loaded.stripeColour, (std::array<std::uint16_t, 3>{0xFFFF, 0xEEEE, 0x8000})) << c.name;
    EXPECT_EQ(loaded.marginWindowMode, c.marginWindowMode) << c.name;
    EXPECT_EQ(loaded.title, c.title) << c.name;
    EXPECT_EQ(loaded.margins, (std::array<std::int32_t, 4>{54, 54, 54, 54})) << c.name;
  }

  // No resource at all: the destination and dressing defaults, stripes as they were.
  std::ofstream(mPath, std::ios::binary | std::ios::trunc);
  Owned<CXDataFile> file(new CXDataFile(mPath.c_str()));
  CPrintOptions options;
  // The three fields start away from their defaults, so the checks can tell a field that Load
  // resets from one it leaves alone.
  options.destination = kDestinationEmail;
  options.showDate = false;
  options.stripeMode = 4;
  options.Load(file.get(), kId);
  EXPECT_EQ(options.destination, kDestinationPreview);
  EXPECT_TRUE(options.showDate);
  EXPECT_EQ(options.stripeMode, 4);
}

TEST_F(PrintOptionsTest, OverriddenTitleSavesTheLoadedOne) {
  CPrintOptions options;
  // Three different states matter here: with titleOverridden set, Save must write savedTitle, and
  // the typed title must not reach the file.
  options.title = "Typed";
  options.savedTitle = "Loaded";
  options.titleOverridden = true;
  SaveToFile(options);
  EXPECT_EQ(LoadFromFile().title, "Loaded");
}

TEST_F(PrintOptionsTest, StoredScaleOutsideRangeLoadsAs100) {
  // Values below and above the range all come back as 100, not as the nearest limit.
  for (std::int16_t stored : {24, 401, -5}) {
    CPrintOptions options;
    options.printScale = stored;
    SaveToFile(options);
    EXPECT_EQ(LoadFromFile().printScale, 100) << stored;
  }
}

TEST(PrintOptionsRecordTest, DisposeIsRefused) {
  CPrintOptions options;
  EXPECT_THROW(options.Dispose(), FatalExit);
}

}  // namespace

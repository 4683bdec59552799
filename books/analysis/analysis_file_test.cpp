// The analysis document: settings survive saving and reading, flags above 16 bits come
// back from 'flag', old documents (zero output options, Mac Roman strings) read as the
// program expects, and damaged or foreign documents are refused.
#include "books/analysis/analysis_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "foundation/resource.h"
#include "records/schema_tables.h"
#include "storage/file_test_util.h"

namespace {

// Settings that use the header, two levels, the strings, the format and a custom control, so that
// a field lost or read out of order shows up as a difference in the round trips.
AnalysisSettings SampleSettings() {
  AnalysisSettings settings;
  settings.sourceTable = kNameTable;
  settings.arrangement = kArrangementReport;
  settings.levelCount = 2;
  settings.levels[0] = {kTransactionTable, 11, "Customer", ""};
  // This level has an expression and field number 0, the one before it a field number and no
  // expression.
  settings.levels[1] = {kTransactionTable, 0, "Area", "Left(NameCode, 2)"};
  settings.columnCount = 3;
  settings.columns[0] = {3, "Net"};
  settings.columns[1] = {1, "Count"};
  settings.columns[2] = {11, "% Margin"};
  settings.searchExpression = "Code = \"A@\"";
  settings.showTransactions = true;
  settings.fromPeriod = 2402;
  settings.toPeriod = 2501;
  settings.printTitle = settings.printPageNumbers = true;
  settings.destination = 11;
  settings.flags = kAnalysisIncludeIncome | kAnalysisShowFullNames;
  // Both dates are above 0x7FFFFFFF, so they pass through the signed PutLong and GetLong as
  // negative numbers and must come back with the same bits.
  settings.fromDate = 3786825600u;
  settings.toDate = 3818361600u;
  settings.promptText = "Customer code?";
  settings.filterExpression = "Detail.StockQty > 0";
  settings.chartKind = 'S';
  settings.outputOptions = {1, 2, 3, 4};
  // Begins like a resource list of its own, but has to come back as plain bytes.
  settings.transactionFormat = "MooMCREP a whole report";
  settings.reportSettings = 0x2000;
  CCustomControl control;
  control.controlKind = 10;
  control.items = "34";
  settings.customControls = {control};
  return settings;
}

// Whether the blob holds resource 'VERS' 0 (type, id, reserved word).
bool HasVersion(const std::string& bytes) { return bytes.find(std::string("VERS\0\0\0\0", 8)) != std::string::npos; }

TEST(AnalysisFileTest, SettingsSurviveSavingAndReading) {
  const AnalysisSettings settings = SampleSettings();
  AnalysisSettings read;
  ASSERT_EQ(ReadAnalysisBytes(WriteAnalysisBytes(settings), read), noErr);
  EXPECT_EQ(read, settings);
}

TEST(AnalysisFileTest, FlagsAboveSixteenBitsComeBackFromTheFlagResource) {
  // 0xFFFF is the last value without a version resource: the header alone would give 0xFFFFFFFF
  // back, and the 'flag' resource restores 0xFFFF. The other two cases need bits above the
  // sixteenth, which only the 'flag' resource holds.
  struct Case {
    std::uint32_t flags;
    bool version;
  };
  for (const Case& c : {Case{0xFFFF, false}, Case{kAnalysisBasisLedger | kAnalysisIncludeEmptyLedgers, true},
                        Case{kAnalysisNamesInColumnHeadings | kAnalysisIncludeIncome, true}}) {
    AnalysisSettings settings = SampleSettings();
    settings.flags = c.flags;
    const std::string bytes = WriteAnalysisBytes(settings);
    EXPECT_EQ(HasVersion(bytes), c.version) << std::hex << c.flags;
    AnalysisSettings read;
    ASSERT_EQ(ReadAnalysisBytes(bytes, read), noErr);
    EXPECT_EQ(read.flags, c.flags);
  }
}

// A list holding only what an old writer wrote: the header and its levels and columns.
std::string OldDocument(const std::string& search, std::array<std::int16_t, 4> options) {
  // Built field by field instead of with WriteAnalysisObjects, which would add the newer resources
  // whose absence is the point here.
  StBlobList guard;
  CResource& header = *NewResource(&guard.list, MakeFourCharCode("AHDR"), 0);
  header.PutShort(kTransactionTable);
  header.PutShort(kArrangementList);
  header.PutShort(1);  // levels
  header.PutShort(1);  // columns
  header.PutByte(0);
  Str255 text;
  // Str255 holds a length byte and at most 255 bytes, so search has to be no longer than that.
  text[0] = std::uint8_t(search.size());
  std::memcpy(text + 1, search.data(), search.size());
  header.PutPString(text);
  header.PutShort(std::int16_t(0x8003));  // a flag word with its top bit set
  header.PutByte(1), header.PutByte(1), header.PutByte(1);
  header.PutShort(1);
  for (std::int16_t option : options) header.PutShort(option);
  header.PutShort(2401), header.PutShort(2412);
  // the dates left out: they read as zero
  CResource& level = *NewResource(&guard.list, MakeFourCharCode("ALVL"), 0);
  // Stops after the field number, so title and expression are read past the end of the data and
  // must come out empty.
  level.PutShort(kTransactionTable), level.PutShort(11);
  CResource& column = *NewResource(&guard.list, MakeFourCharCode("ACOL"), 0);
  column.PutShort(3);
  Handle blob = guard.list.WriteTo(MakeFourCharCode("ADF_"));
  std::string bytes(*blob, GetHandleSize(blob));
  DisposeHandle(blob);
  return bytes;
}

// The first document has zeros in its second to fourth options and a byte 0x8E, so both the
// defaults and the conversion take effect; the second has neither and must come through untouched,
// which guards against converting UTF-8 twice.
TEST(AnalysisFileTest, OldDocumentsReadWithDefaultsAndUTF8) {
  AnalysisSettings read;
  // "Caf\x8E" is "Café" in Mac Roman.
  ASSERT_EQ(ReadAnalysisBytes(OldDocument("Name = \"Caf\x8E\"", {5, 0, 0, 0}), read), noErr);
  EXPECT_EQ(read.searchExpression, "Name = \"Caf\xC3\xA9\"");
  EXPECT_EQ(read.outputOptions, (std::array<std::uint16_t, 4>{5, 0xFFFF, 0xEEEE, 0x8000}));
  EXPECT_EQ(read.flags, 0xFFFF8003u);  // the 16-bit word sign-extended
  EXPECT_EQ(read.fromDate, 0u);
  EXPECT_EQ(read.levels[0].title, "");
  EXPECT_EQ(read.filterExpression, "");
  EXPECT_EQ(read.chartKind, 0);
  EXPECT_EQ(read.reportSettings, 0);
  EXPECT_TRUE(read.transactionFormat.empty());
  // UTF-8 already: unchanged; options not all zero: as stored.
  ASSERT_EQ(ReadAnalysisBytes(OldDocument("Name = \"Caf\xC3\xA9\"", {0, 7, 0, 0}), read), noErr);
  EXPECT_EQ(read.searchExpression, "Name = \"Caf\xC3\xA9\"");
  EXPECT_EQ(read.outputOptions, (std::array<std::uint16_t, 4>{0, 7, 0, 0}));
}

TEST(AnalysisFileTest, ForeignAndDamagedDocumentsAreRefused) {
  AnalysisSettings settings = SampleSettings();
  std::string report = WriteAnalysisBytes(settings);
  // The list itself stays intact; only its type in bytes 4 to 7 changes, so the refusal comes from
  // the type test.
  report.replace(4, 4, "CREP");
  AnalysisSettings read;
  EXPECT_EQ(ReadAnalysisBytes(report, read), kAnalysisNotADocument);
  EXPECT_EQ(ReadAnalysisBytes("short", read), kAnalysisNotADocument);
  struct Damage {
    const char* what;
    void (*apply)(AnalysisSettings&);
  };
  // Both values are written as they stand, since the writer limits only the counts; the reader's
  // range test is what refuses them. Bad counts cannot be made this way because
  // WriteAnalysisObjects clamps them.
  for (const Damage& d : {Damage{"unknown source", [](AnalysisSettings& s) { s.sourceTable = kDetailTable; }},
                          Damage{"unknown arrangement", [](AnalysisSettings& s) { s.arrangement = 9; }}}) {
    AnalysisSettings damaged = SampleSettings();
    d.apply(damaged);
    EXPECT_EQ(ReadAnalysisBytes(WriteAnalysisBytes(damaged), read), kAnalysisDamaged) << d.what;
    // A refusal must leave new settings, not the part that was read before the check.
    EXPECT_EQ(read, AnalysisSettings()) << d.what;
  }
  // A level the header counts but the document lacks.
  std::string bytes = OldDocument("", {0, 0, 0, 0});
  const std::size_t level = bytes.find("ALVL");
  ASSERT_NE(level, std::string::npos);
  // Renamed to a type of the same length, so the list still reads and only the search for level 0
  // fails.
  bytes.replace(level, 4, "XLVL");
  EXPECT_EQ(ReadAnalysisBytes(bytes, read), kAnalysisDamaged);
}

TEST(AnalysisFileTest, DocumentsSaveLoadAndSaveAgain) {
  const std::string folder = MakeScratchFolder();
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Sales.adf_";
  // Removed so that the first save creates the file; the second one below then finds it and goes
  // through the existing document's resource map.
  std::filesystem::remove(path);
  AnalysisSettings settings = SampleSettings();
  ASSERT_EQ(SaveAnalysisFile(settings, path), noErr);
  AnalysisSettings read;
  ASSERT_EQ(LoadAnalysisFile(path, read), noErr);
  EXPECT_EQ(read, settings);
  settings.fromPeriod = 2405;
  // Clearing the format checks that the old 'TFOR' resource is dropped and not read back from the
  // earlier save.
  settings.transactionFormat.clear();
  ASSERT_EQ(SaveAnalysisFile(settings, path), noErr);
  ASSERT_EQ(LoadAnalysisFile(path, read), noErr);
  EXPECT_EQ(read, settings);
  EXPECT_EQ(LoadAnalysisFile(folder + "/missing.adf_", read) == noErr, false);
}

// The window's page (printer, margins, scale, help and version texts) comes back with the
// document; saved again without a page it stays, and a document without one reads the
// defaults.
TEST(AnalysisFileTest, ThePageTravelsWithTheDocument) {
  const std::string folder = MakeScratchFolder();
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Paged.adf_";
  std::filesystem::remove(path);
  const AnalysisSettings settings = SampleSettings();
  AnalysisPage page;
  page.record.landscape = true;
  page.margins = {36, 40, 44, 48};
  page.scale = 80;
  page.helpText = "Sales by customer\rfor the board";
  page.version = "1.0.1";
  ASSERT_EQ(SaveAnalysisFile(settings, path, &page), noErr);
  AnalysisSettings read;
  AnalysisPage readPage;
  ASSERT_EQ(LoadAnalysisFile(path, read, &readPage), noErr);
  EXPECT_EQ(read, settings);
  EXPECT_EQ(readPage.record.landscape, true);
  EXPECT_EQ(readPage.margins, page.margins);
  EXPECT_EQ(readPage.scale, 80);
  EXPECT_EQ(readPage.helpText, page.helpText);
  EXPECT_EQ(readPage.version, "1.0.1");
  // No page is given this time, so what the first save wrote must still be in the file.
  ASSERT_EQ(SaveAnalysisFile(settings, path), noErr);
  ASSERT_EQ(LoadAnalysisFile(path, read, &readPage), noErr);
  EXPECT_EQ(readPage.helpText, page.helpText);

  const std::string bare = folder + "/Bare.adf_";
  std::filesystem::remove(bare);
  ASSERT_EQ(SaveAnalysisFile(settings, bare), noErr);
  // readPage still holds the other document's page, so the defaults below also show that loading
  // starts from a new one.
  ASSERT_EQ(LoadAnalysisFile(bare, read, &readPage), noErr);
  EXPECT_EQ(readPage.margins, (std::array<std::int32_t, 4>{54, 54, 54, 54}));
  EXPECT_EQ(readPage.scale, 100);
  EXPECT_FALSE(readPage.helpText.has_value());
  EXPECT_EQ(readPage.version, "");
}

}  // namespace

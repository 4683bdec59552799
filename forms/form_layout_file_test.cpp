/*
 * Checks the layout reader and writer against each other, on resource lists in memory and on files
 * in a scratch folder. The usual path is to build a layout, write it with WriteFormLayoutMap,
 * change a byte or a resource of the list, read it again and compare. Byte comparisons show
 * whether a second writing differs, and field checks show where each value went. The offsets used
 * are places in the stored records, so a change of a record's layout must be followed here.
 */
#include "forms/form_layout_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "forms/form_layout_test_util.h"
#include "forms/form_print_test_util.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/resource.h"
#include "storage/file_test_util.h"
#include "storage/x_data_file.h"

namespace {

using form_test::Add;
using form_test::BlobBytes;
using form_test::SampleLayout;

constexpr FourCharCode kInvoice = MakeFourCharCode("INVC");
constexpr FourCharCode kItemType = MakeFourCharCode("FOBJ");

// Stores value high byte first, as the records hold it: 5 becomes 0, 5 and -3 becomes 0xFF, 0xFD.
// The asserts leave only this function, so the test itself runs on after a failure.
void SetShortAt(CBlobList& map, FourCharCode type, std::int16_t id, std::size_t offset, std::int16_t value) {
  CResource* resource = map.FindResource(type, id);
  ASSERT_NE(resource, nullptr);
  ASSERT_GE(GetHandleSize(resource->data), offset + 2);
  (*resource->data)[offset] = char(value >> 8);
  (*resource->data)[offset + 1] = char(value);
}

// A section's nested list, changed and stored back.
void ChangeSection(CBlobList& map, std::int16_t id, const std::function<void(CBlobList&)>& change) {
  CResource* section = map.FindResource(MakeFourCharCode("FSEC"), id);
  ASSERT_NE(section, nullptr);
  StBlobList nested;
  ASSERT_EQ(nested.list.ReadFrom(section->data), noErr);
  change(nested.list);
  // Takes the place of the old list under the same id, so the reader meets only the changed one.
  AddResourceHandle(&map, nested.list.WriteTo(MakeFourCharCode("FSEC")), MakeFourCharCode("FSEC"), id);
}

bool Read(CBlobList& map, FormLayout& layout, std::string& error) {
  return ReadFormLayoutMap(map, kInvoice, layout, false, error);
}

// Writes the layout as the file at path.
void WriteFile(const std::string& path, FormLayout& layout) {
  CXDataFile file(path.c_str());
  // A fatal assert ends only this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
  // well.
  ASSERT_EQ(WriteFormLayout(file, layout), noErr) << path;
}

// The layout the file at path holds.
FormLayout ReadFile(const std::string& path) {
  FormLayout read;
  std::string error;
  CXDataFile file(path.c_str());
  // An expectation, because a fatal assert cannot be used in a function that returns a value.
  EXPECT_TRUE(ReadFormLayout(file, read, false, error)) << path << ": " << error;
  return read;
}

template <class Item>
const Item& ItemAt(const FormLayout& layout, std::size_t section, std::size_t index) {
  // Both indices count from 0, so section 1 of the file format is 0 here. at() throws on an index
  // that is not there, and the cast checks the item's class.
  const auto* item = dynamic_cast<const Item*>(layout.sections.at(section).at(index).get());
  EXPECT_NE(item, nullptr) << section << " " << index;
  return *item;
}

// The item's real value is stored in hundredths: large ones, which a float holds less
// finely than that, read back to the value they were written from.
TEST(FormLayoutFileTest, LargeRealValuesReadBackAsWritten) {
  // Near 240518 neighbouring floats lie 1/64 apart and near 10 million they lie 1 apart, both
  // coarser than a hundredth. 21474836 is 2147483600 hundredths, just under the largest signed
  // 32-bit number, and 0.01 is the smallest step.
  for (const float value : {240518.625f, -1.0e7f, 21474836.0f, 0.01f}) {
    FormLayout layout = SampleLayout();
    layout.sections[0][0]->reservedReal = value;
    StBlobList written;
    WriteFormLayoutMap(written.list, layout);
    FormLayout read;
    std::string error;
    ASSERT_TRUE(Read(written.list, read, error)) << error;
    StBlobList again;
    WriteFormLayoutMap(again.list, read);
    // Comparing bytes shows the stored hundredths unchanged, where a comparison of floats could
    // allow for a small drift.
    EXPECT_EQ(BlobBytes(again.list, kInvoice), BlobBytes(written.list, kInvoice)) << value;
  }
}

TEST(FormLayoutFileTest, EveryItemKindSurvivesWritingAndReading) {
  FormLayout layout = SampleLayout();
  StBlobList written;
  WriteFormLayoutMap(written.list, layout);
  const std::string first = BlobBytes(written.list, kInvoice);

  FormLayout read;
  std::string error;
  ASSERT_TRUE(Read(written.list, read, error)) << error;
  StBlobList again;
  WriteFormLayoutMap(again.list, read);
  // Equal bytes alone would not show a field that the writer leaves out, as both writings would
  // lack it; the checks below cover that.
  EXPECT_EQ(BlobBytes(again.list, kInvoice), first) << "write, read, write is byte-identical";

  EXPECT_EQ(read.version, 4);
  EXPECT_EQ(read.formWidth, 540);
  EXPECT_EQ(read.vSpacing, 18);
  EXPECT_EQ(read.printOrder, 1);
  EXPECT_EQ(read.copiesFunction, "Copies + 1");
  EXPECT_EQ(read.sectionCopies[1], "2");
  EXPECT_EQ(read.runOnServer, 1);
  EXPECT_EQ(read.hideFormulas, 1);
  EXPECT_EQ(read.printRecord, layout.printRecord);
  EXPECT_EQ(read.printerName, "Office PDF");
  EXPECT_EQ(read.margins, (std::array<std::int16_t, 4>{36, 40, 44, 48}));
  EXPECT_EQ(read.scale, 90);
  EXPECT_EQ(read.landscape, 1);
  EXPECT_EQ(read.formVersionText, "2.1");
  EXPECT_EQ(read.comment, "Invoice with remittance slip");
  EXPECT_EQ(read.attachmentName, "Invoice <<OurRef>>");
  // Writing has already compacted layout.fonts, so this compares with the list as stored.
  EXPECT_EQ(read.fonts, layout.fonts);
  ASSERT_EQ(read.sections.size(), 2u);
  ASSERT_EQ(read.sections[0].size(), 4u);
  ASSERT_EQ(read.sections[1].size(), 3u);

  const auto& box = ItemAt<CRectItem>(read, 0, 0);
  EXPECT_EQ(box.rect.right, 200);
  EXPECT_EQ(box.fillColour, RGBColour(255, 240, 200));
  EXPECT_EQ(box.fillOpacity, 40);
  EXPECT_EQ(box.borderOpacity, 80);
  // Exact, because the pen is kept in eighths of a point: 0.25 is 2 of them.
  EXPECT_EQ(box.penWidth, 0.25f);
  EXPECT_EQ(box.cornerRadius, 6);
  EXPECT_EQ(box.shadow, 1);
  EXPECT_EQ(box.lineJoin, 2);
  EXPECT_FLOAT_EQ(box.reservedReal, 1.5f);
  EXPECT_EQ(box.visibility, "Total > 0");
  ASSERT_TRUE(box.hints.has_value());
  EXPECT_EQ(*box.hints, *layout.sections[0][0]->hints);
  EXPECT_EQ(box.section, 1);

  const auto& line = ItemAt<CLineItem>(read, 0, 1);
  EXPECT_EQ(line.x1, 10);
  EXPECT_EQ(line.y1, 50);
  EXPECT_EQ(line.x2, 110);
  EXPECT_EQ(line.y2, 20);
  // The ends keep their direction while rect is the box round them: y runs from 50 to 20, so top
  // is 20 and bottom 50.
  EXPECT_EQ(line.rect.left, 10);
  EXPECT_EQ(line.rect.top, 20);
  EXPECT_EQ(line.rect.right, 110);
  EXPECT_EQ(line.rect.bottom, 50);
  EXPECT_EQ(line.arrow, 1);
  EXPECT_EQ(line.doubleArrow, 0);
  EXPECT_EQ(line.lineStyle, kDashedLine);

  const auto& text = ItemAt<CTextItem>(read, 0, 2);
  // The literal is split after \xAB because the A that follows would be read as another hex digit.
  EXPECT_EQ(text.text, "Total: \xC2\xAB" "Amount * 2\xC2\xBB");
  EXPECT_EQ(text.leading, -2);
  EXPECT_EQ(text.font, 2);
  EXPECT_EQ(text.fillOpacity, 0);
  EXPECT_EQ(text.lineStyle, kNoBorder);

  const auto& field = ItemAt<CFieldItem>(read, 0, 3);
  EXPECT_EQ(field.name, "GrandTotal");
  EXPECT_EQ(field.expression, "Amount * 1.1");
  EXPECT_EQ(field.alignment, kAlignRight);
  EXPECT_EQ(field.formatKind, kFieldFormatNumber);
  EXPECT_EQ(field.leading, 3);
  EXPECT_EQ(field.firstPageOnly, 1);
  EXPECT_EQ(field.notOnLastPage, 1);

  const auto& logo = ItemAt<CPictItem>(read, 1, 0);
  EXPECT_EQ(logo.imageType, MakeFourCharCode("GRAF"));
  EXPECT_EQ(logo.imageBytes, std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  EXPECT_EQ(logo.optimised, 1);
  EXPECT_EQ(ItemAt<CPictItem>(read, 1, 1).source, "logo");
  EXPECT_EQ(ItemAt<CPictItem>(read, 1, 1).option, kPictureBuiltIn);
  const auto& list = ItemAt<CListItem>(read, 1, 2);
  const auto& made = static_cast<const CListItem&>(*layout.sections[1][2]);
  EXPECT_EQ(list.listName, "Lines");
  EXPECT_EQ(list.headingHeight, 16);
  EXPECT_EQ(list.columnCounter, 3);
  EXPECT_EQ(list.styleFlags, kListFrame | kListColumnLines);
  EXPECT_EQ(list.tableRecords, 1);
  EXPECT_EQ(list.calculatedRows, 0);
  EXPECT_EQ(list.sourceTable, 8);
  EXPECT_EQ(list.sortField1, 5);
  EXPECT_EQ(list.sortDescending1, 1);
  EXPECT_EQ(list.leading, -1);
  EXPECT_EQ(list.sortCalculation, "Detail.Gross");
  EXPECT_EQ(list.topInset, 4);
  EXPECT_EQ(list.bottomInset, 6);
  ASSERT_EQ(list.columns.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(list.columns[i].heading, made.columns[i].heading);
    EXPECT_EQ(list.columns[i].name, made.columns[i].name);
    EXPECT_EQ(list.columns[i].expression, made.columns[i].expression);
    EXPECT_EQ(list.columns[i].width, made.columns[i].width);
    EXPECT_EQ(list.columns[i].alignment, made.columns[i].alignment);
    EXPECT_EQ(list.columns[i].flags, made.columns[i].flags);
    EXPECT_EQ(list.columns[i].elastic, made.columns[i].elastic);
  }
  EXPECT_EQ(list.section, 2);
}

TEST(FormLayoutFileTest, FileRoundTripAndFileLevelRefusals) {
  const std::string folder = MakeScratchFolder();
  const std::string path = folder + "/Invoice.invc";
  FormLayout layout = SampleLayout();
  ASSERT_NO_FATAL_FAILURE(WriteFile(path, layout));
  FormLayout read = ReadFile(path);
  std::string error;
  EXPECT_EQ(read.fileType, kInvoice);
  EXPECT_EQ(read.sections.size(), 2u);

  // The file's name must give the type its map holds; a short file holds no map.
  const std::string renamed = folder + "/Statement.stmt";
  // The copy still holds a map of type 'INVC', but its name now asks for another type.
  std::filesystem::copy_file(path, renamed);
  const std::string shortFile = folder + "/Short.invc";
  std::ofstream(shortFile, std::ios::binary) << "MooMINVC";
  // read still holds the layout from above, so its empty sections afterwards show that a refusal
  // clears it.
  for (const std::string& refused : {renamed, shortFile}) {
    CXDataFile file(refused.c_str());
    EXPECT_FALSE(ReadFormLayout(file, read, false, error)) << refused;
    EXPECT_NE(error.find("could not read the form layout"), std::string::npos) << error;
    EXPECT_TRUE(read.sections.empty());
    EXPECT_FALSE(FormLayoutFileIsSigned(file)) << refused;
  }

  // A signed layout written again is no longer signed.
  {
    CXDataFile before(path.c_str());
    EXPECT_FALSE(FormLayoutFileIsSigned(before));
    CXDataFile file(path.c_str());
    // What the bytes are does not matter to FormLayoutFileIsSigned, which looks for any data in
    // 'Priv' 0.
    Handle signature = NewHandle(5);
    std::memcpy(*signature, "\x04@\t@\t", 5);
    ASSERT_EQ(file.AddResource(MakeFourCharCode("Priv"), 0, signature), noErr);
  }
  {
    // A new object, so the signature comes from the file and not from a map still in memory.
    CXDataFile file(path.c_str());
    EXPECT_TRUE(FormLayoutFileIsSigned(file));
    // This object's map has been read with the signature in it, so the write must not carry the
    // old resources over.
    ASSERT_EQ(WriteFormLayout(file, layout), noErr);
  }
  CXDataFile written(path.c_str());
  EXPECT_FALSE(FormLayoutFileIsSigned(written));
}

// The page written alone: the new geometry reads back, every item and the other settings
// stay; margins are kept even by a layout without a print record.
TEST(FormLayoutFileTest, ThePageIsRewrittenAloneOverTheFile) {
  const std::string folder = MakeScratchFolder();
  for (const bool printRecord : {true, false}) {
    const std::string path = folder + (printRecord ? "/Printed.invc" : "/Plain.invc");
    FormLayout layout = SampleLayout();
    if (!printRecord) layout.printRecord.clear();
    ASSERT_NO_FATAL_FAILURE(WriteFile(path, layout));
    FormLayout read = ReadFile(path);
    // The whole layout written keeps its margins too, with or without a print record.
    EXPECT_EQ(read.margins, layout.margins) << path;
    {
      // Several of these go to 0, which shows that a zero is written over the old value: vSpacing
      // was 18 and printOrder 1.
      read.margins = {20, 22, 24, 26};
      read.hSpacing = 6;
      read.vSpacing = 0;
      read.printOrder = 0;
      read.askStartLabel = 0;
      read.autoScale = 1;
      CXDataFile file(path.c_str());
      ASSERT_EQ(WriteFormLayoutPage(file, read), noErr);
    }
    const FormLayout again = ReadFile(path);
    EXPECT_EQ(again.margins, (std::array<std::int16_t, 4>{20, 22, 24, 26})) << path;
    EXPECT_EQ(again.hSpacing, 6);
    EXPECT_EQ(again.vSpacing, 0);
    EXPECT_EQ(again.printOrder, 0);
    EXPECT_EQ(again.askStartLabel, 0);
    EXPECT_EQ(again.autoScale, 1);
    // The header is rewritten whole, so these two went through read and back, while the print
    // record and comment are resources that the page write leaves in place.
    EXPECT_EQ(again.formWidth, layout.formWidth);
    EXPECT_EQ(again.copiesFunction, layout.copiesFunction);
    EXPECT_EQ(again.printRecord, layout.printRecord);
    EXPECT_EQ(again.comment, layout.comment);
    // The item count is in the rewritten header as well; a wrong one would shorten the first
    // section.
    ASSERT_EQ(again.sections.size(), layout.sections.size());
    for (std::size_t j = 0; j < layout.sections.size(); ++j)
      EXPECT_EQ(again.sections[j].size(), layout.sections[j].size()) << "section " << j;
  }
  CXDataFile missing((folder + "/Missing.invc").c_str());
  // Unlike WriteFormLayout, the page write needs a map to change and returns the error of reading
  // it.
  EXPECT_NE(WriteFormLayoutPage(missing, SampleLayout()), noErr) << "nothing is made from nothing";
}

// The page set-up chosen in the designer is the layout's print settings: each part of it alone
// (a printer with its default paper, landscape on the default printer) is kept by the file,
// and a layout with none writes none.
TEST(FormLayoutFileTest, APageSetUpKeepsEachOfItsParts) {
  for (const PrintRecord& chosen : {PrintRecord{"Front_Desk", "", false}, PrintRecord{"", "", true},
                                    PrintRecord{"", "media=iso_a5_148x210mm", false}, PrintRecord{}}) {
    FormLayout layout = form_test::Layout("INVC");
    SetLayoutPrintRecord(layout, chosen);
    StBlobList written;
    WriteFormLayoutMap(written.list, layout);
    // 'PNAM' is written with any of the three parts, so landscape alone gives an empty one, and
    // the empty record gives none.
    EXPECT_EQ(written.list.FindResource(MakeFourCharCode("PNAM"), 0) != nullptr, !(chosen == PrintRecord{}))
        << chosen.printerName;
    FormLayout read;
    std::string error;
    ASSERT_TRUE(Read(written.list, read, error)) << error;
    EXPECT_EQ(LayoutPrintRecord(read), chosen) << chosen.printerName << " " << chosen.settings;
  }
}

TEST(FormLayoutFileTest, DamagedLayoutsAreRefusedWithAClearError) {
  struct Case {
    const char* what;
    // In the header, bytes 2 and 3 are the item count. In an item record, 0 to 3 are the code, 4
    // and 5 the version and 6 and 7 the kind, so a short at 2 replaces the second half of the
    // code.
    std::function<void(CBlobList&)> damage;
    const char* error;
  } cases[] = {
      {"version 5", [](CBlobList& map) { SetShortAt(map, MakeFourCharCode("VERS"), 0, 0, 5); },
       "[ERROR] Wrong file version number"},
      {"no header", [](CBlobList& map) { map.DisposeResource(MakeFourCharCode("FHDR"), 0); }, "has no header"},
      {"negative item count", [](CBlobList& map) { SetShortAt(map, MakeFourCharCode("FHDR"), 0, 2, -3); },
       "section 1 counts -3 items"},
      {"code of no kind", [](CBlobList& map) { SetShortAt(map, kItemType, 2, 2, std::int16_t(0x5250)); },
       "bad item id in item 2 of section 1"},
      {"group code", [](CBlobList& map) { SetShortAt(map, kItemType, 2, 2, std::int16_t(0x5250)); },
       "bad item id"},
      {"kind not the code's", [](CBlobList& map) { SetShortAt(map, kItemType, 1, 6, kFormFieldItem); },
       "item 1 of section 1 is damaged"},
      {"section not a resource list",
       [](CBlobList& map) {
         // One record of 16 bytes announced, none there.
         const char blob[] = "MooMFSEC\0\0\0\0\0\0\0\1\0\0\0\x10" "FOBJ\0\1\0\0";
         // The last byte of the literal is its closing zero, which is no part of the list. Id 1
         // replaces the good section 2.
         AddResourceBytes(&map, blob, sizeof blob - 1, MakeFourCharCode("FSEC"), 1);
       },
       "section 2 is damaged"},
  };
  // "fGRP": a code the kinds know without a class.
  cases[4].damage = [](CBlobList& map) {
    // cases[4] is found by its place in the table, so a case put in before it would take this
    // damage instead.
    CResource* record = map.FindResource(kItemType, 2);
    std::memcpy(*record->data, "fGRP", 4);
  };
  for (const Case& c : cases) {
    FormLayout layout = SampleLayout();
    StBlobList map;
    WriteFormLayoutMap(map.list, layout);
    c.damage(map.list);
    FormLayout read;
    std::string error;
    EXPECT_FALSE(Read(map.list, read, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // Refusals found after section 1 was read, such as a damaged section 2, must leave nothing
    // either.
    EXPECT_TRUE(read.sections.empty()) << c.what;
  }

  FormLayout tooMany;
  // Seven sections are the first one and 6 extra, one over the most allowed. The writer stores
  // them all; the reader is what refuses.
  for (std::size_t s = 0; s < 7; ++s) Add<CRectItem>(tooMany, s, {0, 0, 10, 10});
  StBlobList map;
  WriteFormLayoutMap(map.list, tooMany);
  FormLayout read;
  std::string error;
  EXPECT_FALSE(Read(map.list, read, error));
  EXPECT_EQ(error, "[ERROR] the form layout has 6 extra sections");
}

TEST(FormLayoutFileTest, LayoutsThatStillRead) {
  struct Case {
    const char* what;
    // A newer version at offset 4 of item 3 leaves items 1 and 2 of four, yet section 2 is still
    // read: 2 sections, 2 items.
    std::function<void(CBlobList&)> change;
    std::size_t sections, firstSectionItems;
    const char* logged = "";
  } cases[] = {
      {"version 4", [](CBlobList&) {}, 2, 4},
      {"no version", [](CBlobList& map) { map.DisposeResource(MakeFourCharCode("VERS"), 0); }, 2, 4},
      {"newer item record ends its section", [](CBlobList& map) { SetShortAt(map, kItemType, 3, 4, 2); }, 2, 2},
      {"missing section 2", [](CBlobList& map) { map.DisposeResource(MakeFourCharCode("FSEC"), 1); }, 1, 4,
       "layout section 2 is missing; the sections after it are not read"},
      {"header counts an item more than the file holds",
       [](CBlobList& map) { SetShortAt(map, MakeFourCharCode("FHDR"), 0, 2, 5); }, 2, 4,
       "layout item 5 of section 1 is missing; the items after it are not read"},
      {"a section counts more items",
       [](CBlobList& map) {
         // Section 2 has 3 items, so with a count of 4 the last is not found. Its nested list has
         // to be unpacked and stored again to change it.
         ChangeSection(map, 1, [](CBlobList& nested) { SetShortAt(nested, MakeFourCharCode("NSIT"), 0, 0, 4); });
       },
       2, 4, "layout item 4 of section 2 is missing; the items after it are not read"},
  };
  for (const Case& c : cases) {
    FormLayout layout = SampleLayout();
    StBlobList map;
    WriteFormLayoutMap(map.list, layout);
    c.change(map.list);
    FormLayout read;
    std::string error;
    // Replaces the message of the case before, so that an old one cannot pass for a new one.
    LogMessage("[ERROR] none yet");
    ASSERT_TRUE(Read(map.list, read, error)) << c.what << ": " << error;
    if (*c.logged) EXPECT_EQ(GetLastMessage(), c.logged) << c.what;
    EXPECT_EQ(read.sections.size(), c.sections) << c.what;
    EXPECT_EQ(read.sections[0].size(), c.firstSectionItems) << c.what;
  }
}

// The cheque flag has the header byte that writers used to leave 0: a layout stored before it
// reads as a plain remittance.
TEST(FormLayoutFileTest, TheChequeFlagKeepsTheFormerReservedByte) {
  FormLayout layout = SampleLayout();
  layout.chequeStationery = 1;
  StBlobList map;
  WriteFormLayoutMap(map.list, layout);
  FormLayout read;
  std::string error;
  ASSERT_TRUE(Read(map.list, read, error)) << error;
  EXPECT_EQ(read.chequeStationery, 1);

  CResource* header = map.list.FindResource(MakeFourCharCode("FHDR"), 0);
  ASSERT_NE(header, nullptr);
  // Seven shorts, the copies function (length byte and text), two flag bytes, then the flag.
  const std::size_t at = 14 + 1 + layout.copiesFunction.size() + 2;
  // The copies function is "Copies + 1", 10 bytes, which puts the flag at 14 + 1 + 10 + 2 = 27.
  ASSERT_GT(std::size_t(GetHandleSize(header->data)), at);
  // Confirms the offset before the byte is cleared below.
  EXPECT_EQ((*header->data)[at], 1);
  (*header->data)[at] = 0;
  ASSERT_TRUE(Read(map.list, read, error)) << error;
  EXPECT_EQ(read.chequeStationery, 0);
  EXPECT_EQ(read.askStartLabel, layout.askStartLabel) << "the bytes after it keep their places";
}

// The rectangle's base record without 'exat': the legacy fields decide.
TEST(FormLayoutFileTest, LegacyRecordFields) {
  constexpr std::size_t kNoFillAt = 25, kPenAt = 29, kOptionAt = 46;
  // Without 'exat' a pen of 98 reads as 0.25, 0 as 0.5, 3 as 3 points, and -1 and -7 as 0. A
  // noFill of -1 gives fill opacity 0, and 0 gives 100.
  struct Case {
    std::int16_t legacyPen;
    std::int16_t noFill;
    float penWidth;
    std::uint8_t fillOpacity;
  } cases[] = {{98, 0, 0.25f, 100}, {0, -1, 0.5f, 0}, {-1, 0, 0.0f, 100}, {3, -1, 3.0f, 0},
               // Wider than eighths of a point in 16 bits hold, or negative: kept within, so
               // that what is written reads back the same (the fuzzer's find).
               {21504, 0, 32767.0f / 8, 100}, {-7, 0, 0.0f, 100}};
  // 32767 eighths are 4095.875 points, the widest that a signed 16-bit value holds, so a pen of
  // 21504 is cut to that.
  for (const Case& c : cases) {
    FormLayout layout;
    Add<CRectItem>(layout, 0, {1, 2, 3, 4});
    StBlobList map;
    WriteFormLayoutMap(map.list, layout);
    // 'exat' carries the newer, finer values; with it gone the record's own fields have to serve.
    map.list.DisposeResource(MakeFourCharCode("exat"), 1);
    SetShortAt(map.list, kItemType, 1, kPenAt, c.legacyPen);
    SetShortAt(map.list, kItemType, 1, kNoFillAt, c.noFill);
    (*map.list.FindResource(kItemType, 1)->data)[kOptionAt] = 5;
    FormLayout read;
    std::string error;
    ASSERT_TRUE(Read(map.list, read, error)) << error;
    const CFormItem& item = *read.sections[0][0];
    EXPECT_EQ(item.penWidth, c.penWidth) << c.legacyPen;
    EXPECT_EQ(item.fillOpacity, c.fillOpacity) << c.noFill;
    EXPECT_EQ(item.borderOpacity, 100);
    EXPECT_EQ(item.option, 1) << "an option byte of 5 reads as 1";
  }

  // What a quarter-point pen and no fill write.
  FormLayout layout;
  CRectItem& box = Add<CRectItem>(layout, 0, {1, 2, 3, 4});
  box.penWidth = 0.25f;
  box.fillOpacity = 0;
  StBlobList map;
  WriteFormLayoutMap(map.list, layout);
  EXPECT_EQ(GetResourceShort(&map.list, MakeFourCharCode("exat"), 1), 2);
  CResource* record = map.list.FindResource(kItemType, 1);
  record->cursor = kNoFillAt;
  EXPECT_EQ(record->GetShort(), -1);
  record->cursor = kPenAt;
  // A pen of 0 alone would read as 0.5, so only 'exat' keeps the quarter point.
  EXPECT_EQ(record->GetShort(), 0);
}

TEST(FormLayoutFileTest, SavingKeepsOnlyTheFontsItemsUse) {
  FormLayout layout;
  layout.fonts = {"A", "B", "C", "D", "E"};
  Add<CRectItem>(layout, 0, {}).font = 5;
  Add<CRectItem>(layout, 1, {}).font = 2;
  Add<CRectItem>(layout, 1, {}).font = 9;  // past the list: the default font
  StBlobList map;
  WriteFormLayoutMap(map.list, layout);
  FormLayout read;
  std::string error;
  ASSERT_TRUE(Read(map.list, read, error)) << error;
  // A, C and D have no user. B and E keep their list order though E was used first, and the
  // default is added after them, so 5, 2 and 9 become 2, 1 and 3.
  EXPECT_EQ(read.fonts, (std::vector<std::string>{"B", "E", "Arial"}));
  EXPECT_EQ(read.sections[0][0]->font, 2);
  EXPECT_EQ(read.sections[1][0]->font, 1);
  EXPECT_EQ(read.sections[1][1]->font, 3);
}

TEST(FormLayoutFileTest, HintsAreWrittenWholeOrRemovedAndCutOnReading) {
  const FourCharCode hintTypes[] = {MakeFourCharCode("ttip"), MakeFourCharCode("etip"), MakeFourCharCode("coch"),
                                    MakeFourCharCode("disp"), MakeFourCharCode("qkey")};
  FormLayout layout;
  CRectItem& box = Add<CRectItem>(layout, 0, {});
  box.hints = FormItemHints{std::string(70, 't'), "", "", "", 0};
  StBlobList map;
  WriteFormLayoutMap(map.list, layout);
  for (FourCharCode type : hintTypes) EXPECT_NE(map.list.FindResource(type, 1), nullptr);
  FormLayout read;
  std::string error;
  ASSERT_TRUE(Read(map.list, read, error));
  EXPECT_EQ(read.sections[0][0]->hints->tooltip, std::string(63, 't'));

  // An item that lost its hints takes its old hint resources away when written again.
  CResource* record = map.list.FindResource(kItemType, 1);
  // The item is written straight into the old list, because WriteFormLayoutMap empties its list
  // first and would hide whether Write removes the resources. The record is emptied and its cursor
  // set back for that.
  read.sections[0][0]->hints.reset();
  SetHandleSize(record->data, 0);
  record->cursor = 0;
  read.sections[0][0]->Write(*record, map.list);
  for (FourCharCode type : hintTypes) EXPECT_EQ(map.list.FindResource(type, 1), nullptr);
}

// Old layouts: Mac Roman texts, and style runs that carry the text's font.
TEST(FormLayoutFileTest, OldTextRecords) {
  FormLayout layout;
  Add<CTextItem>(layout, 0, {}).text = "x";
  StBlobList map;
  WriteFormLayoutMap(map.list, layout);
  // Takes the place of the UTF-8 text just written. In Mac Roman 0xC7 and 0xC8 are the angle
  // quotes; the text ends at the zero byte, so junk is not read. The 19 bytes are 14 of text, the
  // zero and 4 more.
  AddResourceBytes(&map.list, "Total \xC7" "Amount\xC8\0junk", 19, MakeFourCharCode("TEXT"), 1);
  // The font, style, size and colour checked below come from this run, not from the item's record.
  const unsigned char style[22] = {0, 1, 0, 0, 0, 0, 0, 12, 0, 10, 0, 2, 1, 0, 0, 18, 0xFF, 0, 0x80, 0, 0x10, 0};
  AddResourceBytes(&map.list, style, 22, MakeFourCharCode("styl"), 1);
  FormLayout read;
  std::string error;
  ASSERT_TRUE(Read(map.list, read, error));
  const auto& text = ItemAt<CTextItem>(read, 0, 0);
  EXPECT_EQ(text.text, "Total \xC2\xAB" "Amount\xC2\xBB");
  EXPECT_EQ(text.font, 2);
  EXPECT_EQ(text.style, 1);
  EXPECT_EQ(text.size, 18);
  EXPECT_EQ(text.textColour, RGBColour(0xFF, 0x80, 0x10));

  // UTF-8 whose letters begin with the bytes 0xC7 and 0xC8 is not Mac Roman.
  const std::string letters = "\xC7\x85 and \xC8\x80";
  // 0xC7 0x85 and 0xC8 0x80 are whole UTF-8 sequences, whereas above 0xC7 stood before an A, which
  // cannot continue one.
  AddResourceBytes(&map.list, letters.data(), std::int32_t(letters.size()), MakeFourCharCode("TEXT"), 1);
  ASSERT_TRUE(Read(map.list, read, error));
  EXPECT_EQ(ItemAt<CTextItem>(read, 0, 0).text, letters);
}

}  // namespace

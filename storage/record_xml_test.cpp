// The record XML writer over the test schema's every-type table: which fields are left out,
// long texts whole, values as wire texts, and element names made well-formed.
#include "storage/record_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/pstring.h"
#include "storage/block_header.h"
#include "storage/file_test_util.h"
#include "storage/record_file.h"
#include "storage/test_schema.h"
#include "storage/text_file.h"
#include "storage/xml_writer.h"

using namespace test_schema;

namespace {

std::string WriteToText(const TableDescriptor& table, const std::vector<unsigned char>& image,
                        const std::int16_t* list, std::int16_t count, std::uint32_t flags) {
  const std::string path = MakeScratchFolder() + "/record.xml";
  CTextFile* file = new CTextFile();
  file->SetPath(path.c_str());
  EXPECT_EQ(file->CreateReplacing(0, 0, false), noErr);
  EXPECT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
  {
    XMLWriter xml(file, false);
    WriteRecordXML(xml, table, image.data(), list, count, flags);
  }
  file->Dispose();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RecordXML, WritesEveryFieldButSlotFreeAndFillersWithLongTextsWhole) {
  const TableDescriptor& table = TestSchema().tables[kAllTypes];
  std::vector<unsigned char> image(std::size_t(table.RecordLength()), 0);
  WriteRecordHeader(image.data(), RecordHeader{9, 77, 0, kRecordInUse});
  WriteLittle32(image.data() + table.fields[kAllTypesFirst].offset, std::uint32_t(-42));
  unsigned char* text = image.data() + table.fields[kAllTypesFirst + kTextField - 1].offset;
  text[0] = 5;
  std::memcpy(text + 1, "a<b&c", 5);
  unsigned char* filler = image.data() + table.fields[kAllTypesFiller].offset;
  filler[0] = 3;
  std::memcpy(filler + 1, "xyz", 3);
  unsigned char* longText = image.data() + table.fields[kAllTypesLongText].offset;
  longText[0] = 255;
  std::memset(longText + 1, 'p', 255);
  longText[256] = 2;
  std::memcpy(longText + 257, "qr", 2);

  const std::string all = WriteToText(table, image, nullptr, 0, 0);
  EXPECT_EQ(all.find("<Slot>"), std::string::npos);
  EXPECT_EQ(all.find("<FREE>"), std::string::npos);
  EXPECT_EQ(all.find("xyz"), std::string::npos);
  EXPECT_NE(all.find("<SequenceNumber>77</SequenceNumber>"), std::string::npos) << all;
  EXPECT_NE(all.find("<ALong>-42</ALong>"), std::string::npos) << all;
  EXPECT_NE(all.find("<AText>a&lt;b&amp;c</AText>"), std::string::npos) << all;
  EXPECT_NE(all.find("<ALongText>" + std::string(255, 'p') + "qr</ALongText>"), std::string::npos);

  // A field list chooses (and bounds) what is written; field 0 stays out even when listed.
  const std::int16_t list[] = {0, kAllTypesFirst, 999, -1};
  EXPECT_EQ(WriteToText(table, image, list, 4, kRecordXMLSkipHidden), "<ALong>-42</ALong>");
}

TEST(RecordXML, ElementNamesAreMadeWellFormed) {
  const struct {
    const char* name;
    const char* element;
  } cases[] = {{"pAmount", "Amount"}, {"pTax Code", "Tax_Code"}, {"p2nd", "_2nd"}, {"p", "_"}, {"pa<b>", "a_b_"}};
  for (const auto& c : cases) EXPECT_EQ(XMLElementName(PStrConstant(c.name)), c.element) << c.name;
}

}  // namespace

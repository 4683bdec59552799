// The XML export of a resource list: the exact layout of one resource, and a list with
// awkward types and empty data that xmllint accepts.
#include "storage/blob_list_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "platform/testing/run_tool.h"
#include "storage/text_file_memory.h"
#include "storage/xml_writer.h"

namespace {

// Exports resource lists through an XMLWriter into a text file held in memory and checks the
// resulting text. Each test fills mList, calls WriteXML and reads everything back through Output.
class BlobListXMLTest : public testing::Test {
 protected:
  void SetUp() override {
    mFile = new CMemTextFile;
    mFile->SetHandle(NewHandle(0));
    mList.Init();
  }
  void TearDown() override {
    mList.DisposeItems();
    mFile->Dispose();
  }
  std::string Output() {
    std::string text;
    EXPECT_EQ(mFile->ReadAllToString(text), noErr);
    return text;
  }

  CMemTextFile* mFile = nullptr;
  CBlobList mList;
};

TEST_F(BlobListXMLTest, OneResourceAtDepthOne) {
  AddResourceBytes(&mList, "AB", 2, MakeFourCharCode("TEXT"), 128);
  XMLWriter writer(mFile, true);
  // Indents as if one element were already open: one tab before "blob", two before its children.
  writer.depth = 1;
  WriteXML(mList, writer);
  EXPECT_EQ(Output(), "\t<blob>\n\t\t<type>TEXT</type>\n\t\t<id>128</id>\n\t\t<data>4142</data>\n\t</blob>\n");
}

TEST_F(BlobListXMLTest, EveryResourceInListOrderPassesXmllint) {
  // The leading zero byte shows that the data's length comes from the handle, not from a
  // terminator.
  const unsigned char bytes[] = {0x00, 0xFF, 0x10, 0xAB};
  AddResourceBytes(&mList, bytes, 4, MakeFourCharCode("PDF "), -3);
  AddResourceBytes(&mList, "", 0, MakeFourCharCode("<&>\""), 0);
  // XML 1.0 forbids the character 0x01 and a lone 0xE9 is not valid UTF-8; only xmllint judges how
  // this type is written.
  AddResourceBytes(&mList, "x", 1, MakeFourCharCode("\xE9\x01z\x7F"), 32767);
  XMLWriter writer(mFile, true);
  writer.StartElement("resources");
  WriteXML(mList, writer);
  writer.EndElement("resources");
  const std::string text = Output();
  EXPECT_NE(text.find("<type>PDF </type>\n\t\t<id>-3</id>\n\t\t<data>00ff10ab</data>"), std::string::npos);
  EXPECT_NE(text.find("<type>&lt;&amp;&gt;&quot;</type>\n\t\t<id>0</id>\n\t\t<data></data>"), std::string::npos);
  EXPECT_LT(text.find("PDF "), text.find("&lt;&amp;"));
  // Comes after the text checks, so those still count where the tool is absent.
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", WriteOracleInput("blobs.xml", text)}).has_value()) << text;
}

}  // namespace

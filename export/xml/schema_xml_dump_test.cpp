// The schema dump: 31 tables in number order, field names in lower case, the type names,
// and the mutable, size, unsigned and indexed attributes as the field flags give them;
// xmllint reads it.
#include "export/xml/schema_xml_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/run_tool.h"
#include "records/schema_tables.h"
#include "storage/file_test_util.h"
#include "storage/text_file.h"

namespace {

std::string Dump(const std::string& path) {
  CTextFile file;
  file.Init();
  EXPECT_EQ(file.SetPath(path.c_str()), noErr);
  EXPECT_EQ(file.Create(0, 0, false), noErr);
  EXPECT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  EXPECT_TRUE(DumpSchemaXML(file));
  file.Close();
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string XPath(const std::string& path, const std::string& expression) {
  std::string answer = RunOracle({"xmllint", "--xpath", expression, path}).value_or("(xmllint failed)");
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

TEST(SchemaXMLDump, TablesFieldsAndTheirProperties) {
  InstallCurrentSchema();
  const std::string path = MakeScratchFolder() + "/schema.xml";
  const std::string xml = Dump(path);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>", 0), 0u);
  EXPECT_EQ(XPath(path, "count(/tables/table)"), "31");
  EXPECT_EQ(XPath(path, "string(/tables/table[6]/name)"), "transaction");
  EXPECT_EQ(XPath(path, "string(/tables/table[6]/file_num)"), "5");
  // Field 0 (Slot), field 3 (FREE) and "#" fields are left out.
  EXPECT_EQ(XPath(path, "count(//field[@name='slot' or @name='free'])"), "0");
  for (const char* line : {
           // text, flags 0x8451: changed only when allowed, indexed
           "<field name=\"ourref\" type=\"string\" mutable=\"conditionally\" size=\"12\" indexed=\"true\" />",
           // text, flags 0x8250: script-only
           "<field name=\"analysis\" type=\"string\" mutable=\"freely, script-only\" size=\"10\" />",
           "<field name=\"gross\" type=\"decimal\" />",
           "<field name=\"transdate\" type=\"date\" mutable=\"conditionally\" unsigned=\"true\" indexed=\"true\" />",
           "<field name=\"detail.parentseq\" type=\"long\" indexed=\"true\" />",
           "<field name=\"lastmodifiedtime\" type=\"time\" unsigned=\"true\" />",
       })
    EXPECT_NE(xml.find(line), std::string::npos) << line;
}

}  // namespace

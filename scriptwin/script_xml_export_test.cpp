// The XML deployment form of a host's scripts: well formed (xmllint as the oracle), the
// entries in the order asked for, a script's "]]>" split across CDATA sections, active
// scripts enabled, a window definition in hexadecimal with its checksum, and entries from
// files passed over; the file replaces an older one whole.
#include "scriptwin/script_xml_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/checksum.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "platform/testing/run_tool.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "scriptwin/script_language_test_fixture.h"

namespace {

// Gives each test a host with four entries: an inactive script, an active one, a definition of
// three bytes and a script marked external.
class ScriptXMLExportTest : public ScriptLanguageTest {
 protected:
  void SetUp() override {
    ScriptLanguageTest::SetUp();
    // Holds both things the export must alter in a text: a CDATA end and a CR line end.
    Add("Tricky", "let t = \"a]]>b\"\r", false);
    Add("Greeter", "on Load\nend\n", true);
    Str255 name;
    StringToPStr("Layout", name);
    Handle definition = nullptr;
    // The last byte has its high bit set, so the hexadecimal is also checked for bytes above 0x7f.
    PtrToHand("\x01\x02\xfe", &definition, 3);
    host.AddScript(name, definition, false);
    Add("FromFile", "on Load\nend\n", false)->mExternal = true;
  }
  void TearDown() override {
    // The host's entries go first, while the script tables and the parser that the base class
    // disposes still exist.
    host.DisposeScripts();
    ScriptLanguageTest::TearDown();
  }
  CNativeScript* Add(const std::string& name, const std::string& text, bool active) {
    Str255 key;
    StringToPStr(name, key);
    host.LoadScript(key, text, active, false, 0, false, false);
    return host.FindScript(key);
  }
  NativeHelperScript host;
};

TEST_F(ScriptXMLExportTest, EntriesAreWrittenInTheOrderAskedWithTheirFlagsAndChecksums) {
  // This order differs from the one in SetUp, so the output can have it only from this list;
  // Missing has no entry and must be skipped.
  const std::string xml = ScriptsAsXML(host, {"Greeter", "Layout", "Tricky", "FromFile", "Missing"});
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"", 0), 0u) << xml;
  const std::size_t greeter = xml.find("name=\"Greeter\""), layout = xml.find("name=\"Layout\""),
                    tricky = xml.find("name=\"Tricky\"");
  ASSERT_NE(greeter, std::string::npos) << xml;
  EXPECT_LT(greeter, layout);
  // A Layout that was not found would be npos, the largest size_t, and fail here.
  EXPECT_LT(layout, tricky);
  EXPECT_EQ(xml.find("FromFile"), std::string::npos) << "entries from files are no one's to export";
  EXPECT_NE(xml.find("enable=\"true\""), std::string::npos);
  EXPECT_NE(xml.find("enable=\"false\""), std::string::npos);
  EXPECT_NE(xml.find("0102fe"), std::string::npos);
  // Computed with the function the exporter uses, so this checks the bytes covered, the start
  // value and the mask, not the algorithm.
  const std::uint32_t checksum = SignedAdler32(0, "\x01\x02\xfe", 3) & 0x7FFFFFFF;
  EXPECT_NE(xml.find("checksum=\"" + std::to_string(checksum) + "\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("a]]>b"), std::string::npos) << "a CDATA end inside the text is split";
  EXPECT_EQ(xml.find('\r'), std::string::npos) << "CR line ends become LF";
  EXPECT_NE(xml.find("<script name=\"Greeter\" enable=\"true\">"), std::string::npos) << xml;
}

TEST_F(ScriptXMLExportTest, TheFileIsWellFormedAndReplacesAnOlderOneWhole) {
  const std::string folder = testing::TempDir() + "/xml-export";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Scripts.bvxml";
  // The unnamed stream closes at the end of this statement, so the old contents are written before
  // the export starts.
  std::ofstream(path) << "an older file";
  ASSERT_EQ(ExportScriptsAsXML(host, {"Tricky", "Greeter", "Layout"}, path), 0);
  EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
  if (HaveTool("xmllint")) {
    // The XPath string() joins the split CDATA sections again; the first line end expected below
    // is the CR from SetUp, converted.
    const auto checked = RunOracle({"xmllint", "--xpath", "string(//script[@name='Tricky'])", path});
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked, "let t = \"a]]>b\"\n\n") << "the text reads back whole (xmllint adds a line end)";
  }
  // The folder does not exist, so the temporary file cannot be created and the error comes before
  // any rename.
  EXPECT_NE(ExportScriptsAsXML(host, {"Greeter"}, folder + "/no such folder/x.bvxml"), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace

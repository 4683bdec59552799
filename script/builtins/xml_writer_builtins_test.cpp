/*
 * Runs the XML built-ins as script calls and compares the finished text with exact expectations.
 * Every test starts with a new writer in the script variable xh; Document runs the calls and
 * finalises it, after which xh names no writer any more. Where xmllint is installed, a result can
 * also be checked by it.
 */
#include "script/builtins/xml_writer_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/dates.h"
#include "platform/testing/run_tool.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_handles.h"

namespace {

class XmlWriterBuiltinsTest : public builtin_test::BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Keep("xh", "CreateXMLDoc()");
  }
  // Runs each call in order (each must succeed), then finalises the writer.
  std::string Document(std::initializer_list<std::string> calls) {
    // A failing call is reported with its own text, and the remaining calls still run.
    for (const std::string& call : calls) EXPECT_EQ(Error(call), 0) << call;
    return Text("FinaliseXMLDoc(xh)");
  }
  static void ExpectXmllint(const std::string& xml) {
    // Without the tool the check passes silently, so the exact comparisons have to stand by
    // themselves.
    if (!HaveTool("xmllint")) return;
    EXPECT_TRUE(RunOracle({"xmllint", "--noout", WriteOracleInput("writer.xml", xml)}).has_value()) << xml;
  }
};

TEST_F(XmlWriterBuiltinsTest, WritesElementsValuesAndAttributesLineByLine) {
  const Date1904 midnight = MakeDate(31, 1, 2024);
  Local("midnight", kValueEmpty)->mValue.SetDate(midnight);
  // 9 * 3600 + 30 * 60 is 34200 seconds after midnight, which is written as 093000.
  Local("noon", kValueEmpty)->mValue.SetDate(midnight + 9 * 3600 + 30 * 60);
  const std::string xml = Document({
      "BeginXMLElement(xh, \"a\", CreateArray(\"id\", 7, \"name\", \"x&y\"))",
      "AddXMLElement(xh, \"b\", 1.5)",
      "AddXMLElement(xh, \"two\", 2)",
      "AddXMLElement(xh, \"third\", 1 / 3)",
      "AddXMLElement(xh, \"d\", midnight)",
      "AddXMLElement(xh, \"t\", noon)",
      "AddXMLElement(xh, \"e\", \"\")",
      "AddXMLElement(xh, \"s\", \"<tab>\\there  \")",
      "AddXMLElement(xh, \"c\", \"a]]>b\", 0, 1)",
      "EndXMLElement(xh, \"a\")",
  });
  // The name attribute comes out before id although the script lists id first. The two spaces at
  // the end of s are dropped, and the "]]>" in c is split over two CDATA sections, since it would
  // end a single one early.
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\"?>\n"
            "<a name=\"x&amp;y\" id=\"7\">\n"
            "\t<b>1.5</b>\n"
            "\t<two>2</two>\n"
            "\t<third>0.33333333</third>\n"
            "\t<d>20240131</d>\n"
            "\t<t>20240131093000</t>\n"
            "\t<e />\n"
            "\t<s>&lt;tab&gt;&#9;here</s>\n"
            "\t<c><![CDATA[a]]]]><![CDATA[>b]]></c>\n"
            "</a>\n");
  ExpectXmllint(xml);
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kXmlWriter), 0u);
}

TEST_F(XmlWriterBuiltinsTest, IndentsAtMostSixTabsAndEndsNamesUnchecked) {
  // Six open elements give six tabs for the element named six. The one named seven lies a level
  // deeper, inside l7, but gets six tabs as well.
  std::string xml = Document({"BeginXMLElement(xh, \"l1\")", "BeginXMLElement(xh, \"l2\")", "BeginXMLElement(xh, \"l3\")",
                              "BeginXMLElement(xh, \"l4\")", "BeginXMLElement(xh, \"l5\")", "BeginXMLElement(xh, \"l6\")",
                              "AddXMLElement(xh, \"six\", 6)", "BeginXMLElement(xh, \"l7\")",
                              "AddXMLElement(xh, \"seven\", 7)", "EndXMLElement(xh, \"other\")"});
  EXPECT_NE(xml.find("\n\t\t\t\t\t\t<six>6</six>\n"), std::string::npos) << xml;
  EXPECT_NE(xml.find("\n\t\t\t\t\t\t<seven>7</seven>\n"), std::string::npos) << xml;
  // The last 15 bytes are six tabs, the eight of "</other>" and the line end: the name given is
  // written although l7 is the element open, and l1 to l6 stay unclosed.
  EXPECT_EQ(xml.substr(xml.size() - 15), "\t\t\t\t\t\t</other>\n");
}

TEST_F(XmlWriterBuiltinsTest, RefusesBadCallsAndWritesNothingForThem) {
  // Error 6 is a wrong argument count, 42 a first argument that is no writer, 17 a bad name or
  // key.
  ExpectErrors({
      {"BeginXMLElement(xh)", 6},
      {"AddXMLElement(xh, \"a\")", 6},
      {"EndXMLElement(xh, \"a\", 1)", 6},
      {"FinaliseXMLDoc()", 6},
      {"BeginXMLElement(12, \"a\")", 42},
      // Names that would break the markup.
      {"BeginXMLElement(xh, \"a b\")", 17},
      {"AddXMLElement(xh, \"<x\", 1)", 17},
      {"BeginXMLElement(xh, \"1a\")", 17},
      {"BeginXMLElement(xh, \"a\", CreateArray(\"bad key\", 1, \"a\", 2))", 17},
  });
  // The same writer is used after the refusals: r without attributes shows that the refused array
  // left nothing queued.
  EXPECT_EQ(Document({"BeginXMLElement(xh, \"r\")", "AddXMLElement(xh, \"w\", \"x\", CreateArray(\"k\", 1))",
                      "EndXMLElement(xh, \"r\")"}),
            "<?xml version=\"1.0\"?>\n<r>\n\t<w k=\"1\">x</w>\n</r>\n");
  // Finalising has removed the handle, so using it again gives 42.
  EXPECT_EQ(Error("FinaliseXMLDoc(xh)"), 42);
  EXPECT_EQ(Error("AddXMLElement(xh, \"a\", 1)"), 42);
}

}  // namespace

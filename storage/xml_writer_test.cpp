// XMLWriter: the layout with and without indentation, escaping (entities, tabs, control
// bytes, repair of text that is not UTF-8), CDATA splitting, numbers, attribute order, and
// xmllint as the judge that any text gives well-formed XML whose values read back.
#include "storage/xml_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "platform/testing/run_tool.h"
#include "storage/file_test_util.h"
#include "storage/text_file_memory.h"
#include "storage/text_io_test_util.h"

namespace {

// A writer over a memory text file, and the text written so far.
class XMLWriterTest : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // The fixture holds the file through a raw pointer, so the last one made by Reset is disposed of
  // here.
  void TearDown() override { mFile->Dispose(); }

  // A new empty output file (for tables of cases).
  void Reset() {
    // Null on the first call, from SetUp. A later call disposes of the file that earlier writers
    // still point to, so a test makes a new writer after each Reset.
    if (mFile) mFile->Dispose();
    mFile = new CMemTextFile;
    mFile->SetHandle(NewHandle(0));
  }

  XMLWriter Writer(bool indent = true, bool checkUTF8 = true, bool tabsAsEntities = false) {
    return XMLWriter(mFile, indent, checkUTF8, tabsAsEntities);
  }
  std::string Output() {
    std::string text;
    // EXPECT rather than ASSERT, because an ASSERT can't return from a function that has a result.
    EXPECT_EQ(mFile->ReadAllToString(text), noErr);
    return text;
  }

  CMemTextFile* mFile = nullptr;
};

TEST_F(XMLWriterTest, LayoutWithAndWithoutIndentation) {
  for (bool indent : {true, false}) {
    Reset();
    XMLWriter writer = Writer(indent);
    writer.StartElement("doc");
    writer.WriteString("a", "x<y");
    writer.EndElement("doc");
    // Both layouts end in a line end, since EndElement writes one regardless of indentation.
    EXPECT_EQ(Output(), indent ? "<?xml version=\"1.0\"?>\n<doc>\n\t<a>x&lt;y</a>\n</doc>\n"
                               : "<?xml version=\"1.0\"?>\n<doc><a>x&lt;y</a></doc>\n");
  }
}

TEST_F(XMLWriterTest, IndentationStopsAtSixTabs) {
  XMLWriter writer = Writer();
  // Each start tag is written before depth goes up, so the i-th element (from 0) is indented for
  // depth i and, after the declaration, stands in lines[i + 1]. Hence lines[3] has two tabs,
  // lines[7] six, and lines[10], at depth 9, is held to six.
  for (int i = 0; i < 10; ++i) writer.StartElement("e");
  std::vector<std::string> lines;
  std::string text = Output();
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 11u);  // the declaration and ten start tags
  EXPECT_EQ(lines[3], "\t\t<e>");
  EXPECT_EQ(lines[7], "\t\t\t\t\t\t<e>");   // the seventh
  EXPECT_EQ(lines[10], "\t\t\t\t\t\t<e>");  // the tenth, like the seventh
}

TEST_F(XMLWriterTest, EmptyElementsAndEndsAtDeepAndNegativeDepths) {
  XMLWriter writer = Writer();
  // Setting depth directly, without StartElement, also keeps the XML declaration out of the
  // expected output.
  writer.depth = 9;
  writer.WriteEmptyElement("tenth");
  writer.depth = 6;
  writer.WriteEmptyElement("seventh");
  writer.depth = 0;
  // EndElement lowers depth before it indents, so Indentation sees -1 and gives six tabs.
  writer.EndElement("extra");  // depth -1
  EXPECT_EQ(Output(), "\t\t\t\t\t\t<tenth />\n\t\t\t\t\t\t<seventh />\n\t\t\t\t\t\t</extra>\n");
  EXPECT_EQ(writer.depth, -1);
}

struct EscapeCase {
  const char* name;
  // A std::string rather than a char pointer, so that a row can hold zero bytes.
  std::string text;
  bool checkUTF8;
  bool tabsAsEntities;
  std::string expected;
  bool logs;  // "[ERROR] invalid utf8 in source text"
};

TEST_F(XMLWriterTest, EscapingTable) {
  // The repair rows differ in how far MakeUTF8 goes. For "caf\xE9" dropping the last byte leaves
  // valid text, so the letter is lost. For "\xE9t\xE9" the rest is still invalid after the drop
  // and is converted, giving "\xC3\xA9t". With checkUTF8 off, conversion comes at once, with
  // nothing dropped or logged. In the overlong and surrogate rows SequenceLength refuses each byte
  // in turn, hence one '?' per byte.
  const std::vector<EscapeCase> cases = {
      {"markup", "<a href=\"x\">&'</a>", true, false, "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;", false},
      {"line ends", "a\r\nb", true, false, "a&#13;&#10;b", false},
      {"tab dropped", "a\tb", true, false, "ab", false},
      {"tab as entity", "a\tb", true, true, "a&#9;b", false},
      {"zero bytes", std::string("a\0b\0\0", 5), true, false, "ab", false},
      {"control bytes", "a\x01\x1F\x7F" "b", true, false, "a\x7F" "b", false},
      {"utf-8 kept", "caf\xC3\xA9 \xE2\x82\xAC", true, false, "caf\xC3\xA9 \xE2\x82\xAC", false},
      {"cut lead byte dropped", "caf\xE9", true, false, "caf", true},
      {"ansi converted", "\xE9t\xE9", true, false, "\xC3\xA9t", true},
      {"ansi without check", "caf\xE9", false, false, "caf\xC3\xA9", false},
      // Passes the lax UTF-8 test but is not XML: overlong, surrogate, non-character.
      {"overlong", "a\xC0\x80" "b", true, false, "a??b", false},
      {"surrogate", "\xED\xA0\x80", true, false, "???", false},
      {"non-character", "\xEF\xBF\xBF", true, false, "\xE2\x81\x82", false},
  };
  for (const EscapeCase& c : cases) {
    Reset();
    // Made anew for each row, so that the count below covers one case.
    LogRecorder log;
    XMLWriter writer = Writer(false, c.checkUTF8, c.tabsAsEntities);
    writer.WriteEscaped(c.text.data(), std::int32_t(c.text.size()));
    EXPECT_EQ(Output(), c.expected) << c.name;
    EXPECT_EQ(log.Count("[ERROR] invalid utf8 in source text"), c.logs ? 1 : 0) << c.name;
  }
}

TEST_F(XMLWriterTest, NegativeLengthsWriteNoTextBytes) {
  LogRecorder log;
  XMLWriter writer = Writer();
  // Only this call logs: WriteEscaped returns before it reaches Write, and WriteCDATA turns a
  // negative length into an empty section.
  writer.Write("abc", -1);
  writer.WriteEscaped("a<b", -5);
  writer.WriteCDATA("c", "x", -1);
  EXPECT_EQ(log.Count("[ERROR] bad length"), 1);
  EXPECT_EQ(Output(), "<c><![CDATA[]]></c>\n");
}

TEST_F(XMLWriterTest, CDATASplitsEveryEndMarker) {
  XMLWriter writer = Writer(false);
  writer.WriteCDATA("c", "a]]>b", 5);
  // The first marker is found at offset 1, after a lone ']', and the search resumes at 4, where
  // the second begins at once. The text after it is empty, so the last section holds just the '>'.
  writer.WriteCDATA("c", "]]]>]]>", 7);
  writer.WriteCDATA("c", "<&>\t\x01\n", 6);
  EXPECT_EQ(Output(),
            "<c><![CDATA[a]]]]><![CDATA[>b]]></c>"
            "<c><![CDATA[]]]]]><![CDATA[>]]]]><![CDATA[>]]></c>"
            "<c><![CDATA[<&>\t\n]]></c>");
}

TEST_F(XMLWriterTest, LeafValues) {
  XMLWriter writer = Writer(false);
  writer.WriteDouble("d", 0.5, false);
  writer.WriteDouble("d", 2, false);
  // Zero is kept out of the 16-digit form for magnitudes below 1 and gets six decimals.
  writer.WriteDouble("d", 0, false);
  writer.WriteDouble("d", 3.14159, true);
  writer.WriteDouble("d", -1.0 / 0.0, false);
  writer.WriteDouble("d", -0.25, false);
  writer.WriteInt("i", -7);
  // Above the largest signed 32-bit value, 2147483647, so a signed conversion would show up as a
  // different number.
  writer.WriteUnsigned("u", 4000000000u);
  // The length is given because of the zero byte inside. Trimming goes back from 7 to 2, through
  // blanks and low bytes in any mixture.
  writer.WriteText("t", "ab  \x03\x00 ", 7);
  // The leading 4 is the Pascal length. The accented letter takes two bytes in UTF-8, so the
  // length must be read again after the conversion.
  const unsigned char macOrAnsi[] = {4, 'c', 'a', 'f', 0xE9};
  writer.WritePString("p", macOrAnsi);
  EXPECT_EQ(Output(),
            "<d>0.5000000000000000</d><d>2.000000</d><d>0.000000</d><d>3.14</d><d>-inf</d>"
            "<d>-0.2500000000000000</d><i>-7</i><u>4000000000</u><t>ab</t><p>caf\xC3\xA9</p>");
}

TEST_F(XMLWriterTest, AttributeOrderAndEscaping) {
  XMLWriter writer = Writer(true);
  writer.AddIntAttribute("x", 1);
  // The literal is split after the length byte because 'a' would otherwise be read as another hex
  // digit of the escape.
  writer.AddPStrAttribute("y", reinterpret_cast<const unsigned char*>("\x04" "a\"<b"));
  writer.OpenTag("open");
  writer.CloseTag("open");
  EXPECT_EQ(writer.attributes.Count(), 0u);
  writer.AddIntAttribute("x", 1);
  writer.AddFloatAttribute("y", 0.25f);
  writer.WriteEmptyElement("empty");
  EXPECT_EQ(writer.attributes.Count(), 0u);
  // Shows that the attributes of the element before do not carry over.
  writer.WriteEmptyElement("bare");
  EXPECT_EQ(Output(), "<open y=\"a&quot;&lt;b\" x=\"1\"></open>\n<empty x=\"1\" y=\"0.25\" />\n<bare />\n");
  // While a value is escaped, capture points to a string local to ComposeTag. If it were not
  // restored, later output would go to a string that no longer exists.
  EXPECT_EQ(writer.capture, nullptr);
}

TEST_F(XMLWriterTest, OneDeclarationPerWriter) {
  XMLWriter writer = Writer();
  writer.StartElement("a");
  writer.EndElement("a");
  // Depth is 0 again here, so only mDeclared holds back a second declaration.
  writer.StartElement("b");
  writer.EndElement("b");
  EXPECT_EQ(Output(), "<?xml version=\"1.0\"?>\n<a>\n</a>\n<b>\n</b>\n");
}

// The text value of an XPath expression over a file, as xmllint reads it.
std::string XPathString(const std::string& path, const std::string& expression) {
  std::optional<std::string> value = RunOracle({"xmllint", "--xpath", "string(" + expression + ")", path});
  // A text that no test expects, so a failed run cannot pass for an empty value.
  if (!value) return "<xmllint failed>";
  // Just one line end is removed, so one that belongs to the value stays.
  if (!value->empty() && value->back() == '\n') value->pop_back();  // xmllint's own line end
  return *value;
}

// Every kind of awkward text, in content, attributes and CDATA, parses with xmllint and
// content values read back as written (less what XML cannot hold).
TEST_F(XMLWriterTest, XmllintAcceptsEveryTextAndReadsValuesBack) {
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  std::string every = "<>&'\" \r\n\t caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 ]]> end";
  std::string controls;
  for (int c = 1; c < 32; ++c) controls += char(c);
  // A fixed seed, so that a failing text comes up again on the next run.
  std::mt19937 random(1234);
  StQuietLog quiet;  // the random texts log their repairs
  for (int indent = 0; indent < 2; ++indent) {
    Reset();
    // Tabs are written as entities, since they would otherwise be dropped and the values read back
    // would differ.
    XMLWriter writer = Writer(indent != 0, true, true);
    // The length 7 covers the six characters and the literal's own terminating zero, which
    // MakeUTF8 drops as a trailing zero byte.
    writer.AddPStrAttribute("v", reinterpret_cast<const unsigned char*>("\x07<'\"\t\n>"));
    writer.StartElement("doc");
    writer.WriteString("every", every.c_str());
    writer.WriteText("controls", controls.data(), std::int32_t(controls.size()));
    writer.WriteCDATA("cdata", every.data(), std::int32_t(every.size()));
    writer.WriteCDATA("cdatacontrols", controls.data(), std::int32_t(controls.size()));
    for (int i = 0; i < 300; ++i) {
      // At most 39 bytes, which fits the single length byte put in front below.
      std::string bytes(random() % 40, '\0');
      for (char& b : bytes) b = char(random());
      writer.AddPStrAttribute("r", reinterpret_cast<const unsigned char*>((char(bytes.size()) + bytes).c_str()));
      writer.StartElement("item");
      writer.WriteText("t", bytes.data(), std::int32_t(bytes.size()));
      writer.WriteCDATA("c", bytes.data(), std::int32_t(bytes.size()));
      writer.EndElement("item");
    }
    writer.EndElement("doc");
    const std::string path = WriteOracleInput("writer.xml", Output());
    EXPECT_TRUE(RunOracle({"xmllint", "--noout", path}).has_value()) << "indent " << indent;
    // The CR survives because it is written as "&#13;"; a parser turns only a literal CR LF into
    // LF.
    EXPECT_EQ(XPathString(path, "/doc/every"), every);
    // Inside CDATA the parser reads CR LF as LF.
    EXPECT_EQ(XPathString(path, "/doc/cdata"), "<>&'\" \n\t caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 ]]> end");
    // Tab and line end read back unchanged because they are written as entities; literal ones
    // would be normalised to blanks in an attribute value.
    EXPECT_EQ(XPathString(path, "/doc/@v"), "<'\"\t\n>");  // the bell dropped
  }
}

}  // namespace

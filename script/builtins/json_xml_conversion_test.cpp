// Both directions against exact texts, and against the independent judges: every JSON text
// made must pass `jq .`, every XML text `xmllint --noout`.
#include "script/builtins/json_xml_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "platform/testing/run_tool.h"
#include "records/schema_tables.h"
#include "storage/schema.h"

namespace {

// The callback set in SetUp captures nothing and so can't reach a fixture member; the lines it
// collects live in this static, which the tests read through the same function.
std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

// Where jq or xmllint is not installed, the outside checks pass silently, so the exact comparisons
// have to carry the tests alone.
class JsonXmlConversionTest : public testing::Test {
 protected:
  void SetUp() override {
    Logged().clear();
    // The error flag becomes the "[ERROR] " prefix again, so expected lines read like the text in
    // the converter's LogMessage call.
    MessageCallback = [](bool isError, const char* text) {
      Logged().emplace_back(std::string(isError ? "[ERROR] " : "") + text);
    };
  }
  void TearDown() override { MessageCallback = nullptr; }

  static void ExpectJq(const std::string& json) {
    if (!HaveTool("jq")) return;
    const std::string path = WriteOracleInput("conversion.json", json);
    EXPECT_TRUE(RunOracle({"jq", ".", path}).has_value()) << json;
  }
  static void ExpectXmllint(const std::string& xml) {
    if (!HaveTool("xmllint")) return;
    const std::string path = WriteOracleInput("conversion.xml", xml);
    EXPECT_TRUE(RunOracle({"xmllint", "--noout", path}).has_value()) << xml;
  }
};

struct Case {
  const char* xml;
  const char* json;
};

// With a null table the form alone decides: "007" stays a string because IsJsonNumber stops after
// the leading zero with text left over. Text around children is joined, then trimmed, so " a " and
// " c " give "a  c", written last under the element's own name. An element with only attributes is
// left out as a child, but as the root gives one member per attribute, sorted by name.
TEST_F(JsonXmlConversionTest, XmlBecomesJsonGroupedByNameAndTypedByForm) {
  const Case cases[] = {
      {"<r><a>1</a><a>x</a><b>2</b></r>", "{ \"r\": {\n  \"a\": [\n    1,\n    \"x\"\n  ],\n  \"b\": 2\n} }"},
      {"<r y=\"2\" x=\"a&quot;\"/>", "{ \"r\": {\n  \"r#x\": \"a\\\"\",\n  \"r#y\": \"2\"\n } }"},
      {"<r><a/><b k=\"1\"/><c>3</c></r>", "{ \"r\": {\n  \"a\": \"\",\n  \"c\": 3\n} }"},
      // Only texts that are JSON numbers go unquoted.
      {"<r><a>-12.50</a><b>1.2.3</b><c>+5</c><d>007</d><e>.</e><f>0.5</f></r>",
       "{ \"r\": {\n  \"a\": -12.50,\n  \"b\": \"1.2.3\",\n  \"c\": \"+5\",\n  \"d\": \"007\",\n  \"e\": \".\",\n"
       "  \"f\": 0.5\n} }"},
      {"<r><a>x&#9;y\"z\\</a></r>", "{ \"r\": {\n  \"a\": \"x\\ty\\\"z\\\\\"\n} }"},
      {"<r> a <b>1</b> c </r>", "{ \"r\": {\n  \"b\": 1,\n  \"r\": \"a  c\"\n} }"},
      {"<r><a><b>1</b></a></r>", "{ \"r\": {\n  \"a\": \n    {\n      \"b\": 1\n    }\n} }"},
      {"<r><a><b>1</b></a><a>2</a></r>",
       "{ \"r\": {\n  \"a\": [\n    {\n      \"b\": 1\n    },\n    2\n  ]\n} }"},
      {"<r>  7 </r>", "{ \"r\": 7 }"},
      {"<r/>", "{ \"r\": \"\" }"},
  };
  for (const Case& c : cases) {
    const std::string json = ConvertXMLToJSON(c.xml, nullptr);
    EXPECT_EQ(json, c.json) << c.xml;
    ExpectJq(json);
  }
  EXPECT_TRUE(Logged().empty());
}

TEST_F(JsonXmlConversionTest, UnreadableXmlLogsAndGivesWhatWasWritten) {
  std::string deep;
  // One more than kXmlJsonMaxDepth: at the 65th start tag 64 elements are open, so StartElement
  // stops the parser. Output is set only when the root ends, so it is still empty then.
  for (int i = 0; i < 65; ++i) deep += "<a>";
  for (int i = 0; i < 65; ++i) deep += "</a>";
  // The empty string is an error too: Convert calls XML_Parse once even for no bytes, and expat
  // refuses a document without a root.
  for (const std::string& xml : {std::string("<r><a></r>"), std::string(), std::string("no xml"), deep}) {
    Logged().clear();
    EXPECT_EQ(ConvertXMLToJSON(xml, nullptr), "") << xml.substr(0, 40);
    EXPECT_EQ(Logged(), std::vector<std::string>{"[ERROR] xml parsing failed"});
  }
  // The deepest nesting allowed still converts.
  const std::string deepest = deep.substr(3, deep.size() - 7);
  // Taking off the first "<a>" (3 characters) and the last "</a>" (4) left 64 levels, just within
  // the limit.
  const std::string json = ConvertXMLToJSON(deepest, nullptr);
  EXPECT_EQ(json.rfind("{ \"a\": {\n  \"a\": \n    {\n      \"a\"", 0), 0u) << json.substr(0, 80);
  ExpectJq(json);
  // Junk after the root: the root was written before the error.
  EXPECT_EQ(ConvertXMLToJSON("<r>1</r><s/>", nullptr), "{ \"r\": 1 }");
}

TEST_F(JsonXmlConversionTest, ATableTypesItsFieldsAndDetailFields) {
  // Field names are Pascal strings, length byte first. The literals are split after that byte
  // because a hex escape takes in all hex digits that follow: "\x04Date" would swallow "Da".
  static const unsigned char kDate[] = "\x04" "Date";
  static const unsigned char kDue[] = "\x03" "Due";
  static const unsigned char kStamp[] = "\x05" "Stamp";
  static const unsigned char kFlag[] = "\x04" "Flag";
  static const unsigned char kOther[] = "\x05" "Other";
  static const unsigned char kAmount[] = "\x06" "Amount";
  static const unsigned char kCode[] = "\x04" "Code";
  static const unsigned char kQty[] = "\x03" "Qty";
  FieldDescriptor fields[] = {
      {.type = kDateField, .name = kDate},      {.type = kDateField, .name = kDue},
      {.type = kDateTimeField, .name = kStamp}, {.type = kBooleanField, .name = kFlag},
      {.type = kBooleanField, .name = kOther},  {.type = kMoneyField, .name = kAmount},
      {.type = kTextField, .name = kCode},
  };
  TableDescriptor table;
  table.fieldCount = 7;
  table.fields = fields;
  FieldDescriptor detailFields[] = {{.type = kLongField, .name = kQty}};
  TableDescriptor tables[kDetailTable + 1];
  tables[kDetailTable].fieldCount = 1;
  tables[kDetailTable].fields = detailFields;
  SchemaDescriptor schema;
  schema.tableCount = kDetailTable + 1;
  schema.tables = tables;
  // The schema lives on this test's stack, so the global must be put back before the function
  // returns.
  SchemaDescriptor* saved = gCurrentSchema;
  gCurrentSchema = &schema;
  // Names match in any case but keep the XML's spelling, as "date" does. The leading "1904" makes
  // Due null, the comma keeps the second Amount a string, and Code is a text field, so its digits
  // stay quoted. Plain Qty is no field of the table passed, so its form decides.
  const std::string json = ConvertXMLToJSON(
      "<Transaction><date>20240131</date><Due>19040101000000</Due><Stamp>2024-01-31 09:30:00</Stamp>"
      "<Flag>Y</Flag><Other>0</Other><Amount>12.50</Amount><Amount>1,234.00</Amount><Code>007</Code>"
      "<detail.Qty>3</detail.Qty><Qty>4x</Qty></Transaction>",
      &table);
  gCurrentSchema = saved;
  EXPECT_EQ(json,
            "{ \"Transaction\": {\n  \"date\": \"2024-01-31\",\n  \"Due\": null,\n"
            "  \"Stamp\": \"2024-01-31T09:30:00\",\n  \"Flag\": true,\n  \"Other\": false,\n"
            "  \"Amount\": [\n    12.50,\n    \"1,234.00\"\n  ],\n  \"Code\": \"007\",\n  \"detail.Qty\": 3,\n"
            "  \"Qty\": \"4x\"\n} }");
  ExpectJq(json);
}

TEST_F(JsonXmlConversionTest, JsonBecomesTaggedXmlInKeyOrder) {
  // The second "b" wins, members come out in byte order of their keys (empty, "1x", "a b", "b"),
  // and text after the closing brace is ignored. %.16g turns 1e21 into 1e+21.
  const std::string xml = ConvertJSONToXML(
      " \n{\"b\": 1, \"a b\": [0.1, 1e21, \"<&>\", null, true], \"1x\": {}, \"\": false, \"b\": 2} trailing");
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<JsonItem type=\"json:object\">\n"
            "\t<_ type=\"json:boolean\" name=\"\">false</_>\n"
            "\t<_1x type=\"json:object\" name=\"1x\">\n"
            "\t</_1x>\n"
            "\t<a_b type=\"json:array\" name=\"a b\">\n"
            "\t\t<JsonItem type=\"json:number\">0.1</JsonItem>\n"
            "\t\t<JsonItem type=\"json:number\">1e+21</JsonItem>\n"
            "\t\t<JsonItem type=\"json:string\">&lt;&amp;&gt;</JsonItem>\n"
            "\t\t<JsonItem type=\"json:null\" />\n"
            "\t\t<JsonItem type=\"json:boolean\">true</JsonItem>\n"
            "\t</a_b>\n"
            "\t<b type=\"json:number\" name=\"b\">2</b>\n"
            "</JsonItem>\n");
  ExpectXmllint(xml);
}

TEST_F(JsonXmlConversionTest, CharactersXmlForbidsAreEscapedOrDropped) {
  // The key is escaped for JSON first and for XML second, so its quote becomes \&quot; and U+0001
  // survives as visible text, while in content U+0001 and U+FFFF are dropped. The five characters
  // after "k" each become "_" in the tag.
  const std::string xml = ConvertJSONToXML(R"([{"k\u0001\"/<&": "a\u0001b\uffff\t<"}])");
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<JsonItem type=\"json:array\">\n"
            "\t<JsonItem type=\"json:object\">\n"
            "\t\t<k_____ type=\"json:string\" name=\"k\\u0001\\&quot;\\/&lt;&amp;\">ab\t&lt;</k_____>\n"
            "\t</JsonItem>\n"
            "</JsonItem>\n");
  ExpectXmllint(xml);
}

TEST_F(JsonXmlConversionTest, TextWithoutAnObjectOrArrayGivesTheDeclarationAlone) {
  // The first four hold no opening brace or bracket at the start; the last two do, but ReadJson
  // refuses them before WriteItem adds anything.
  for (const char* json : {"", "12", "\"text\"", "not json", "{\"a\": ", "[1,]"})
    EXPECT_EQ(ConvertJSONToXML(json), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") << json;
  EXPECT_TRUE(Logged().empty());
}

}  // namespace

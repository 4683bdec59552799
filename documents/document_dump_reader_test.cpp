// The dump reader against a recording sink: what each element of the layout becomes, how
// field elements name their fields, and which damage ends the read with an error.
#include "documents/document_dump_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every event as one line of text.
class RecordingSink : public MDumpSink {
 public:
  void Version(const std::string& text) override { Add("version " + text); }
  void GeneralItem(DumpGroup group, std::int32_t position, const std::string& text) override {
    Add("gen " + std::to_string(int(group)) + "." + std::to_string(position) + "=" + text);
  }
  void CompanyField(const std::string& element, const std::string& text) override { Add("co " + element + "=" + text); }
  void PeriodValue(const std::string& name, std::int32_t position, const std::string& text) override {
    Add("per " + name + "." + std::to_string(position) + "=" + text);
  }
  bool Blob(std::int32_t type, std::int16_t id, const std::vector<unsigned char>& data) override {
    Add("blob " + std::to_string(type) + "/" + std::to_string(id) + "=" + std::string(data.begin(), data.end()));
    return true;
  }
  bool BeginRecords(std::int16_t table) override {
    Add("table " + std::to_string(table));
    return true;
  }
  void BeginRecord() override { Add("record"); }
  void RecordField(const DumpFieldRef& field, const std::string& value) override {
    Add("field " + (field.number >= 0 ? "#" + std::to_string(field.number) : field.name) + "=" + value);
  }
  bool EndRecord() override {
    Add("end record");
    return true;
  }
  bool EndRecords() override {
    Add("end table");
    return true;
  }
  std::string log;

 private:
  void Add(const std::string& line) { log += line + "\n"; }
};

std::string Read(const std::string& xml, bool* ok = nullptr, std::size_t pieceSize = 7) {
  RecordingSink sink;
  CDocumentDumpReader reader(sink);
  bool read = true;
  // Small pieces: elements and texts cross piece boundaries.
  for (std::size_t at = 0; read && at < xml.size(); at += pieceSize) {
    const std::size_t n = std::min(pieceSize, xml.size() - at);
    read = reader.Feed(xml.data() + at, n, at + n >= xml.size());
  }
  if (ok) *ok = read;
  return sink.log;
}

TEST(DocumentDumpReader, EachPartOfTheLayoutBecomesItsEvents) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<document>\n\t<meta><xml_version>7</xml_version></meta>\n"
      "\t<gen_data>\n\t\t<longs>\n\t\t\t<int>5</int>\n\t\t\t<int>-6</int>\n\t\t</longs>\n"
      "\t\t<strings><string>a b</string><string></string><string>c</string></strings>\n\t</gen_data>\n"
      "\t<company_data><name>A &amp; B</name></company_data>\n"
      "\t<period_data><numPeriods>12</numPeriods><period_names><names_i>Jan</names_i><names_i>Feb</names_i>"
      "</period_names><period_opened><opened_i>9</opened_i></period_opened></period_data>\n"
      "\t<blob_data><numObjects>1</numObjects><blobs><blob><type>-1</type><size>2</size><id>3</id>"
      "<data>4142</data></blob></blobs></blob_data>\n"
      "\t<file_data><table><file_num>5</file_num><name>Transaction</name><num_records>1</num_records><records>\n"
      "\t\t<record>\n\t\t\t<_1>12</_1>\n\t\t\t<f n=\"_4\">R1</f>\n\t\t\t<field name=\"OurRef\">R2</field>\n"
      "\t\t\t<ourref>R3</ourref>\n\t\t\t<_14 hex=\"1\">0161</_14>\n\t\t\t<_15>tab&#9;cr&#13;</_15>\n"
      "\t\t</record>\n\t</records></table></file_data>\n</document>\n";
  bool ok = false;
  EXPECT_EQ(Read(xml, &ok),
            "version 7\ngen 0.0=5\ngen 0.1=-6\ngen 5.0=a b\ngen 5.1=\ngen 5.2=c\nco name=A & B\n"
            "per numPeriods.0=12\nper period_names.0=Jan\nper period_names.1=Feb\nper period_opened.0=9\n"
            "blob -1/3=AB\ntable 5\nrecord\nfield #1=12\nfield #4=R1\nfield OurRef=R2\nfield ourref=R3\n"
            "field #14=\x01" "a\nfield #15=tab\tcr\r\nend record\nend table\n");
  EXPECT_TRUE(ok);
}

TEST(DocumentDumpReader, UnknownElementsAndAttributesAreIgnored) {
  bool ok = false;
  EXPECT_EQ(Read("<document><extra><int>1</int></extra><company_data colour=\"red\"><web>w</web></company_data>"
                 "<blob_data><blob><type>1</type><id>1</id></blob></blob_data></document>",
                 &ok),
            "co web=w\n");
  EXPECT_TRUE(ok);
}

TEST(DocumentDumpReader, DamageEndsTheReadWithAnError) {
  struct Case {
    const char* name;
    std::string xml;
    std::int32_t code;  // 0: any XML error of the reader
  };
  const std::vector<Case> cases = {
      {"ends inside an element", "<document><file_data><table><file_num>1</file_num><records><record><_4>A", 0},
      {"not XML", "document", 0},
      {"entity declarations", "<!DOCTYPE d [<!ENTITY a \"x\">]><document/>", kDumpContentError},
      {"bad blob hexadecimal", "<document><blob_data><blob><data>0g</data></blob></blob_data></document>",
       kDumpContentError},
      {"odd blob hexadecimal", "<document><blob_data><blob><data>012</data></blob></blob_data></document>",
       kDumpContentError},
      {"bad field hexadecimal",
       "<document><file_data><table><file_num>1</file_num><records><record><_4 hex=\"1\">zz</_4></record>"
       "</records></table></file_data></document>",
       kDumpContentError},
      {"records before file_num", "<document><file_data><table><records/></table></file_data></document>",
       kDumpContentError},
      {"bad file_num", "<document><file_data><table><file_num>x</file_num></table></file_data></document>",
       kDumpContentError},
      // A second record set opened inside an open record (the fuzzer's find).
      {"records inside a record",
       "<document><file_data><table><file_num>1</file_num><records><record><file_data><table><file_num>2"
       "</file_num><records>",
       kDumpContentError},
      {"element inside a field",
       "<document><file_data><table><file_num>1</file_num><records><record><_4><b>A</b></_4></record>"
       "</records></table></file_data></document>",
       kDumpContentError},
      {"nested too deep", std::string(40, ' ') + [] {
         std::string open, close;
         for (int i = 0; i <= kDumpMaxDepth; ++i) {
           open += "<a>";
           close = "</a>" + close;
         }
         return open + close;
       }(),
       kDumpContentError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    CDocumentDumpReader reader(sink);
    EXPECT_FALSE(reader.Feed(c.xml.data(), c.xml.size(), true));
    if (c.code != 0) {
      EXPECT_EQ(reader.ErrorCode(), c.code);
    }
    EXPECT_NE(reader.ErrorCode(), 0);
    // A failed read refuses every later piece.
    EXPECT_FALSE(reader.Feed("<x/>", 4, true));
  }
}

TEST(DocumentDumpReader, ASinkThatRefusesStopsTheRead) {
  class Refusing : public MDumpSink {
   public:
    bool EndRecord() override { return false; }
  } sink;
  CDocumentDumpReader reader(sink);
  const std::string xml =
      "<document><file_data><table><file_num>1</file_num><records><record/><record/></records></table>"
      "</file_data></document>";
  EXPECT_FALSE(reader.Feed(xml.data(), xml.size(), true));
  EXPECT_EQ(reader.ErrorCode(), kDumpContentError);
}

}  // namespace

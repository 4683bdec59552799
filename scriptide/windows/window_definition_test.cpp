/*
 * Exercises window definitions in both text forms by sending them through FORM bytes and back, and
 * by comparing fixed texts with the expected fields. Two helpers build the inputs, and a third
 * passes a definition through the bytes once, so that comparisons cover just what each item kind
 * stores. Where a reading breaks off, some tests look at the raw resource list to see which
 * records exist. One test runs the external jq program, so it must be installed and reachable
 * through the shell.
 */
#include "scriptide/windows/window_definition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/exceptions.h"
#include "scriptide/windows/resource_list_bytes.h"

namespace {

// Sets nearly every field to a non-zero value, whatever the kind, so that a field lost on the way
// shows up. The FORM writer then decides which of them the kind keeps.
CTemplate Item(std::int16_t kind) {
  CTemplate item;
  item.kind = kind;
  item.flags = 0x30;
  item.itemID = "item" + std::to_string(kind);
  item.groupID = "grp";
  // Holds a backslash followed by t as well as a real tab, which the escaping must keep apart, and
  // quotes for the JSON writer.
  item.title = "Title \\t\"q\"\t";
  item.text = "line1\nline2\\n";
  item.comment = "note";
  item.hSizing = 5;
  item.vSizing = 3;
  item.fontsize = 12;
  item.fontstyle = 1;
  item.bounds = {10, 20, 110, 40};
  item.just = -1;
  item.res_id = 7;
  item.framePat = 2;
  item.fillPat = 3;
  item.format = 4;
  item.type = 2;
  item.layer = 9;
  item.titleWidth = 60;
  return item;
}

FormDefinition Definition(std::vector<CTemplate> items) {
  FormDefinition definition;
  definition.hasHeader = true;
  definition.header.name = "W1";
  definition.header.title = "Ask";
  definition.header.bounds = {10, 40, 330, 200};
  definition.header.kind = 8;
  definition.header.flags = 12;
  definition.header.positioning = 3;
  // The count has to be taken before the next line moves the vector away.
  definition.header.numitems = std::int16_t(items.size());
  definition.items = std::move(items);
  return definition;
}

// What a FORM keeps of a definition (the fields each kind stores).
FormDefinition Stored(const FormDefinition& definition) { return ReadFormDefinition(FormDefinitionBytes(definition)); }

TEST(WindowDefinitionTest, FormToJSONToFormKeepsEveryFieldItsKindStores) {
  std::vector<CTemplate> items;
  for (std::int16_t kind = 1; kind <= kItemKindCount; ++kind) items.push_back(Item(kind));
  // Going through the bytes once drops the fields a kind does not store. Compared with the raw
  // items instead, the round trip would fail on those fields.
  const FormDefinition stored = Stored(Definition(items));
  ASSERT_EQ(stored.items.size(), 16u);
  // Kinds keep different fields: a button keeps no text, a static text no title.
  EXPECT_EQ(stored.items[0].text, "");
  // Index 6 is kind 7, as the kinds start at 1.
  EXPECT_EQ(stored.items[6].title, "");
  EXPECT_EQ(stored.items[6].text, "line1\nline2\\n");
  // The full circle: bytes to JSON, JSON to bytes, and those read back into a definition.
  const std::string json = FormDefinitionToJSON(FormDefinitionBytes(stored));
  const FormDefinition back = ReadFormDefinition(WindowDefinitionFromText(json));
  ASSERT_TRUE(back.hasHeader);
  EXPECT_EQ(back.header, stored.header);
  ASSERT_EQ(back.items.size(), stored.items.size());
  for (std::size_t i = 0; i < back.items.size(); ++i) EXPECT_EQ(back.items[i], stored.items[i]) << "kind " << i + 1;
}

TEST(WindowDefinitionTest, JSONHasTheFixedLayoutAndParsesWithJq) {
  CTemplate ok;
  ok.kind = 1;
  ok.title = "OK";
  ok.bounds = {1, 2, 3, 4};
  const std::string json = FormDefinitionToJSON(FormDefinitionBytes(Definition({ok})));
  // The expected text also shows what is left out: no itemID, text or zero numbers, and no "just"
  // for kind 1. Flags and sizings appear although they are empty or 0.
  EXPECT_EQ(json,
            "{\"ID\":\"W1\",\"title\":\"Ask\",\"bounds\":{ \"left\": 10, \"top\": 40, \"right\": 330, \"bottom\": 200},"
            "\"kind\":8,\"flags\":12,\"positioning\":3,\"numitems\":1,\"items\":[\n"
            "{\"kind\":\"OKButton\",\"title\":\"OK\",\"flags\":\"\",\"hSizing\":\"FIXEDLEFT\",\"vSizing\":\"FIXEDLEFT\","
            "\"bounds\":{ \"left\": 1, \"top\": 2, \"right\": 3, \"bottom\": 4}}\n]}");

  // Quotes, backslashes and control bytes give JSON that an independent reader accepts
  // and decodes to the text.
  CTemplate tricky = Item(7);
  tricky.text = std::string("a\"b\\c\x01\x1f") + "\t";
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bv_window_definition.bvform";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before jq opens it.
  std::ofstream(file) << FormDefinitionToJSON(FormDefinitionBytes(Definition({tricky})));
  // With -j the string is printed raw and without a final line break, so the output can be
  // compared byte for byte.
  FILE* jq = popen(("jq -j '.items[0].text' " + file.string()).c_str(), "r");
  ASSERT_NE(jq, nullptr);
  std::string decoded;
  // An int is needed here to tell EOF from a byte of 0xFF.
  for (int c; (c = std::fgetc(jq)) != EOF;) decoded += char(c);
  // popen succeeds as long as the shell starts; a missing jq or JSON it rejects shows only in this
  // exit status.
  EXPECT_EQ(pclose(jq), 0);
  EXPECT_EQ(decoded, tricky.text);
  std::filesystem::remove(file);
}

TEST(WindowDefinitionTest, JSONMembersAreReadAsThePartsSay) {
  struct Case {
    const char* item;
    CTemplate expected;
  };
  // Builds the expected item: kind 8 with initial values, then the one change the case is about.
  auto with = [](auto change) {
    CTemplate item;
    item.kind = 8;
    change(item);
    return item;
  };
  // Kind and sizing names match in any case, flag words only in capitals but anywhere in the
  // string. Layer 300 keeps its low byte, 300 - 256 = 44. An unknown sizing leaves 0, and a value
  // of the wrong JSON type changes nothing.
  const Case cases[] = {
      {R"({"kind":"edittext","fontsize":12.9})", with([](CTemplate& t) { t.fontsize = 12; })},
      {R"({"kind":"EditText","fontsize":-0.5})", with([](CTemplate&) {})},
      {R"({"kind":"EditText","layer":300})", with([](CTemplate& t) { t.layer = 44; })},
      {R"({"kind":"EditText","flags":"xVISIBLEyENABLED"})", with([](CTemplate& t) { t.flags = 0x30; })},
      {R"({"kind":"EditText","flags":"visible|enabled"})", with([](CTemplate&) {})},
      {R"({"kind":"EditText","hSizing":"NOSUCH","vSizing":"elastic"})", with([](CTemplate& t) { t.vSizing = 5; })},
      {R"({"kind":"EditText","justification":"Right"})", with([](CTemplate& t) { t.just = -1; })},
      {R"({"kind":"EditText","type":"FLOAT","itemID":"abcdefghijklmnopqrstuvwxy"})", with([](CTemplate& t) {
         t.type = 3;
         // The 25 letters are cut after 19 bytes, which ends the ID at s.
         t.itemID = "abcdefghijklmnopqrs";
       })},
      {R"({"kind":"EditText","fontsize":"12","text":7})", with([](CTemplate&) {})},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"numitems":1,"items":[)") + c.item + "]}";
    const FormDefinition read = ReadFormDefinition(WindowDefinitionFromText(text));
    ASSERT_EQ(read.items.size(), 1u) << c.item;
    EXPECT_EQ(read.items[0], c.expected) << c.item;
  }
}

TEST(WindowDefinitionTest, HeaderIsTakenAsWrittenAndWrittenAfterTheItems) {
  // numitems comes from the text, not from the items; a long ID is cut to 32 bytes.
  const FormDefinition read = ReadFormDefinition(WindowDefinitionFromText(
      R"({"ID":"0123456789012345678901234567890123456789","vers":3,"items":[{"kind":"Button"},{"kind":"Box"}]})"));
  // Forty digits go in; three full runs of ten and two more digits remain.
  EXPECT_EQ(read.header.name, "01234567890123456789012345678901");
  // The text has no numitems, so it stays 0 beside two items. The unknown member "vers" is
  // skipped.
  EXPECT_EQ(read.header.numitems, 0);

  // A bad kind ends the reading: the items before it stay, the header is never written.
  OwnedBlobList form;
  // Reads the plain resource list, because the point is which records are there and not what they
  // decode to.
  ASSERT_EQ(ReadResourceListBytes(
                WindowDefinitionFromText(R"({"ID":"W","numitems":3,"items":[{"kind":"Button"},{"kind":"Gizmo"}]})"),
                form.list),
            noErr);
  EXPECT_EQ(form.list.FindResource(MakeFourCharCode("fhdr"), 0), nullptr);
  EXPECT_NE(form.list.FindResource(MakeFourCharCode("fitm"), 1), nullptr);
  EXPECT_EQ(form.list.FindResource(MakeFourCharCode("fitm"), 2), nullptr);
}

TEST(WindowDefinitionTest, TextFormReadsHeaderAndItemLines) {
  const std::string text =
      "fhdr_v1\tA very long window name that stays whole\tTi\\ttle\\\\n\t[ 1, 2, 300, 400]\t8\t12\t3\t2\tnotes\n"
      "fitm_v1\tstattext\tlabel\t\tHello\\nthere\tc\tVISIBLE\tELASTIC\tnope\t\t10\t1\t[ 5, 6, 7, 8]\tCentre\t0\t0\t2"
      "\tDATE\t3\t0\n"
      "fitm_v1\tButton\tgo\tGo\t\t\t\tFIXEDLEFT\tFIXEDLEFT\t\t12\t0\t[ 9, 9]\n";
  const FormDefinition read = ReadFormDefinition(WindowDefinitionFromText(text));
  ASSERT_TRUE(read.hasHeader);
  // The name has 40 characters and survives whole; the 32-byte cut belongs to the JSON reader.
  EXPECT_EQ(read.header.name, "A very long window name that stays whole");
  // In the text, \t is an escape and becomes a tab, while \\n is an escaped backslash before a
  // plain n.
  EXPECT_EQ(read.header.title, "Ti\ttle\\n");
  EXPECT_EQ(read.header.bounds, (FormRect{1, 2, 300, 400}));
  EXPECT_EQ(read.header.numitems, 2);
  // The second item fails at its bounds ("bad rect"): the first stays alone.
  ASSERT_EQ(read.items.size(), 1u);
  const CTemplate& label = read.items[0];
  EXPECT_EQ(label.kind, 7);
  EXPECT_EQ(label.text, "Hello\nthere");
  // VISIBLE alone is 0x20; the unknown sizing "nope" below gives 0, and "Centre" gives 1 by its
  // first letter.
  EXPECT_EQ(label.flags, 0x20);
  EXPECT_EQ(label.hSizing, 5);
  EXPECT_EQ(label.vSizing, 0);
  EXPECT_EQ(label.bounds, (FormRect{5, 6, 7, 8}));
  EXPECT_EQ(label.just, 1);
  EXPECT_EQ(label.type, 4);
  EXPECT_EQ(label.format, 2);
  // The line ends after field 12. Field 13, the bounds, therefore reads as empty and is refused,
  // while the numbers in fields 11 and 12 are still accepted.
  EXPECT_THROW(ParseItemLine("fitm_v1\tButton\tgo\tGo\t\t\t\tFIXEDLEFT\tFIXEDLEFT\t\t12\t0"), Exception);
  EXPECT_THROW(ParseHeaderLine("fhdr_v2\tx"), Exception);
}

TEST(WindowDefinitionTest, TextThatIsNeitherFormGivesAFormWithoutRecords) {
  for (const std::string& text : {std::string(" {\"ID\":\"W\"}"), std::string("\xEF\xBB\xBF{}"), std::string(" fhdr_v1"),
                                 std::string("{not json"), std::string()}) {
    OwnedBlobList form;
    // The result must still be a readable list, merely one with no records.
    ASSERT_EQ(ReadResourceListBytes(WindowDefinitionFromText(text), form.list), noErr);
    EXPECT_EQ(form.list.Count(), 0) << text;
  }
}

TEST(WindowDefinitionTest, EscapingRoundTripsInBothForms) {
  const std::string title = "a\\tb\\nc\\r\tq\r\n";
  // A backslash already in the text is doubled, and a real tab, carriage return or line feed
  // becomes a backslash and a letter.
  EXPECT_EQ(EscapeDefinitionText(title), "a\\\\tb\\\\nc\\\\r\\tq\\r\\n");
  EXPECT_EQ(UnescapeDefinitionText(EscapeDefinitionText(title)), title);
  // An unknown escape and a lone backslash at the end pass through unchanged.
  EXPECT_EQ(UnescapeDefinitionText("x\\qy\\"), "x\\qy\\");
  FormDefinition definition = Definition({});
  definition.header.title = title;
  const FormDefinition back =
      ReadFormDefinition(WindowDefinitionFromText(FormDefinitionToJSON(FormDefinitionBytes(definition))));
  EXPECT_EQ(back.header.title, title);
}

}  // namespace

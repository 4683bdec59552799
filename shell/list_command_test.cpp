/*
 * Each fixture test writes a real report file to a scratch folder, has WriteReportSettingsForm
 * render it into a string and searches that XML for exact fragments, tabs and line breaks
 * included. The fixture's path and controls tie the steps together: controls must be filled before
 * WriteReport, which stores them in the file, and Form then reads whatever stands at path.
 * Signature entries are added to the finished file, so a test can pair them with a matching or an
 * outdated checksum. The label-to-id test needs no file.
 */
#include "shell/list_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "documents/global.h"
#include "reports/report_document.h"
#include "reports/report_file.h"
#include "reports/run/report_signatures.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/x_data_file.h"
#include "storage/xml_writer.h"

namespace {

// A custom report file written by the report writer, with its setting flags and custom
// controls, and the signature entries a signing adds after it.
class SettingsFormTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    path = MakeScratchFolder() + "/Report.crep";
    controls.clear();
  }

  // Truncates the file, so no signature of an earlier call survives. Entries become "Priv" string
  // resources numbered from 0, each holding user, document guid and checksum separated by tabs.
  void WriteReport(std::uint16_t flags, const std::vector<std::string>& signatures = {}) {
    CReportDocument report;
    report.reportFlags = flags;
    report.customControls = controls;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << WriteReportBytes(report, kCustomReportType);
    if (signatures.empty()) return;
    CXDataFile file(path.c_str());
    // The map is read before entries are put and written back afterwards; the entries reach the
    // file only with that write.
    ASSERT_EQ(file.ReadResourceMap(kCustomReportType), noErr);
    for (std::size_t i = 0; i < signatures.size(); ++i) {
      Str255 entry;
      StringToPStr(signatures[i], entry);
      file.PutPStringResource(MakeFourCharCode("Priv"), std::int16_t(i), entry);
    }
    ASSERT_EQ(file.WriteResourceMap(kCustomReportType), noErr);
    file.Close();
  }
  // Takes the sum from the file as it stands at the call, so a test must call it after the
  // WriteReport whose content it wants to sign.
  std::uint32_t Checksum() {
    CXDataFile file(path.c_str());
    EXPECT_EQ(file.ReadResourceMap(MakeFourCharCode("CREP")), noErr);
    const std::uint32_t sum = file.ResourceChecksum();
    file.Close();
    return sum;
  }
  // Reads the file anew on each call, so a second call after another WriteReport shows the new
  // content.
  std::string Form() {
    std::string xml;
    XMLWriter writer(nullptr, true, true, true);
    writer.capture = &xml;
    writer.depth = 1;  // inside its "report" element
    WriteReportSettingsForm(writer, path);
    return xml;
  }

  std::vector<CCustomControl> controls;
  std::string path;
};

// Finds a fragment anywhere and says nothing about order; a test that cares about order has to
// search from a moving position.
bool Has(const std::string& xml, const std::string& part) { return xml.find(part) != std::string::npos; }

// "Rate:percent" is cut at its colon, while the colon of "Rate:" is the last byte and turns into
// '_'. The é of "Café" is two bytes in UTF-8, hence two underscores.
TEST(ControlIdTest, LabelsBecomeIds) {
  struct Case {
    const char* label;
    const char* id;
  } cases[] = {{"Omit Zero Balances", "Omit_Zero_Balances"}, {"Rate:percent", "Rate"}, {"Rate:", "Rate_"},
               {"2nd Rate", "_nd_Rate"},                        {"Line 2", "Line_2"},  {"Café", "Caf__"}};
  for (const Case& c : cases) EXPECT_EQ(ControlIdFromLabel(c.label), c.id) << c.label;
}

TEST_F(SettingsFormTest, StandardSettingsFollowTheHeaderFlags) {
  WriteReport(0x01);
  std::string xml = Form();
  EXPECT_TRUE(Has(xml, "\t\t<div class=\"brantovale-report-setting standard\">\n\t\t\t<input id=\"Omit_Zero_Balances\" "
                       "type=\"checkbox\" />\n\t\t\t<label for=\"Omit_Zero_Balances\">Omit Zero Balances</label>\n"))
      << xml;
  // The label "Type" belongs to two options, 19 and 34, so each check includes the value. The
  // disabled blank option after 19 is a separator line.
  EXPECT_TRUE(Has(xml, "<option value=\"19\">Type</option>\n\t\t\t\t<option disabled=\"disabled\"> </option>"));
  EXPECT_TRUE(Has(xml, "<option value=\"34\">Type</option>")) << xml;
  EXPECT_TRUE(Has(xml, "<select id=\"from\">") && Has(xml, "<select id=\"to\">")) << xml;
  // The last period (the current one, 202) is chosen.
  EXPECT_TRUE(Has(xml, "<option selected=\"selected\" value=\"202\">")) << xml;

  // The table has no custom controls, so "controls" disappears once the flags leave no standard
  // setting, as in the last two rows. With 0x04 | 0x100 a single period choice remains, labelled
  // "Year".
  struct Case {
    std::uint16_t flags;
    bool sortChoices, from, to, year, controls;
  } cases[] = {
      {0x02, true, true, false, false, true},   {0x04 | 0x100, false, true, false, true, true},
      {0x01 | 0x20, true, false, false, false, true}, {0x40 | 0x01, false, false, false, false, false},
      {0x40 | 0x20, false, false, false, false, false},
  };
  // A failure prints the flags in decimal: 0x04 | 0x100 appears as 260.
  for (const Case& c : cases) {
    WriteReport(c.flags);
    xml = Form();
    EXPECT_EQ(Has(xml, "Condense To"), c.sortChoices) << c.flags;
    EXPECT_EQ(Has(xml, "<select id=\"from\">"), c.from) << c.flags;
    EXPECT_EQ(Has(xml, "<select id=\"to\">"), c.to) << c.flags;
    EXPECT_EQ(Has(xml, "<label for=\"from\">Year</label>"), c.year) << c.flags;
    EXPECT_EQ(Has(xml, "<controls>"), c.controls) << c.flags;
  }
}

// Covers the choices made for each control. Radio buttons in a run share a name built from the
// zero-based index of the run's first one: North is at index 1, so North and South get "radgrp1",
// and East at index 5 gets "radgrp5". A value of "1" gives "checked", "0" does not. The ":percent"
// label gets the finer step 0.000001, Amount gets 0.01.
TEST_F(SettingsFormTest, CustomControlsInOrder) {
  controls = {
      {3, "Title:", "", "Sales"},        // 1
      {8, "North", "", "1"},             // 2
      {8, "South", "", "0"},             // 3
      {7, "Group box", "", ""},          // 4: not written
      {4, "Rate:percent", "", "1.5"},    // 5
      {8, "East", "", "0"},              // 6
      {4, "Amount", "", "12.25"},        // 7
      {2, "Answer", "Yes;(-;No;--", ""}, // 8
      {2, "Sum", "=\"A;\" + \"B\"", ""}, // 9
      {2, "Bad", "=1 +", ""},            // 10
      {10, "", "38.2", ""},              // 11
      {1, "Detail", "", "1"},            // 12
  };
  // These flags switch the standard settings off, so the fragments below can only come from the
  // custom controls.
  WriteReport(0x40 | 0x20);
  const std::string xml = Form();
  // In a menu "(-" becomes a disabled separator but "--" stays an ordinary choice. A text starting
  // with '=' is evaluated first: "A;" + "B" gives "A;B", thus two options, while the incomplete
  // "=1 +" is shown as its own text.
  const char* expected[] = {
      "\t\t\t<label for=\"Title_\">Title:</label>\n\t\t\t<input type=\"text\" id=\"Title_\">\n\t\t\t</input>\n",
      "<input checked=\"checked\" name=\"radgrp1\" type=\"radio\" id=\"North\">\n\t\t\t</input>\n\t\t\t<label "
      "for=\"North\">North</label>",
      "<input name=\"radgrp1\" type=\"radio\" id=\"South\">",
      "<input step=\"0.000001\" type=\"number\" id=\"Rate\">",
      "<input name=\"radgrp5\" type=\"radio\" id=\"East\">",
      "<input step=\"0.01\" type=\"number\" id=\"Amount\">",
      "<select type=\"\" id=\"Answer\">\n\t\t\t\t<option>Yes</option>\n\t\t\t\t<option disabled=\"disabled\"> "
      "</option>\n\t\t\t\t<option>No</option>\n\t\t\t\t<option>--</option>\n\t\t\t</select>",
      "<select type=\"\" id=\"Sum\">\n\t\t\t\t<option>A</option>\n\t\t\t\t<option>B</option>\n",
      "<select type=\"\" id=\"Bad\">\n\t\t\t\t<option>=1 +</option>\n",
      "\t\t<div class=\"brantovale-report-required-privilege\" privilege=\"    Signing and Using Unsigned Forms and "
      "Reports\"></div>\n",
      "<input checked=\"checked\" type=\"checkbox\" id=\"Detail\">",
  };
  // Each search starts where the previous part was found, so the parts must appear in the order of
  // the controls.
  std::size_t at = 0;
  for (const char* part : expected) {
    const std::size_t found = xml.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << "\nin\n" << xml;
    at = found;
  }
  EXPECT_FALSE(Has(xml, "Group box"));
}

TEST_F(SettingsFormTest, OnlySignaturesThatStillCoverTheReportInThisDocument) {
  // This first write serves only to obtain the checksum that the entries below carry.
  WriteReport(0x40 | 0x20);
  const std::string here = gGlobal->Text("guid");
  const std::string sum = std::to_string(Checksum());
  // The arguments are evaluated before the file is rewritten, so carl's sum is that of the
  // unsigned file plus one. Bert fails on the guid and carl on the sum; anna and dora match in
  // both.
  WriteReport(0x40 | 0x20, {"anna\t" + here + "\t" + sum, "bert\tanother document\t" + sum,
                            "carl\t" + here + "\t" + std::to_string(Checksum() + 1), "dora\t" + here + "\t" + sum});
  EXPECT_TRUE(Has(Form(), "<signatures>\n\t\t<user>anna</user>\n\t\t<user>dora</user>\n\t</signatures>\n"))
      << Form();

  // The same entries over changed content cover nothing.
  WriteReport(0x40 | 0x20 | 0x01, {"anna\t" + here + "\t" + sum});
  // The added 0x01 flag changes the report and so its sum. The "signatures" element is still
  // written, just without users.
  EXPECT_TRUE(Has(Form(), "<signatures>\n\t</signatures>\n")) << Form();

  // Signed with the document's key: the keyed entry lists, the older one no longer does.
  WriteReport(0x40 | 0x20, {"anna\t" + here + "\t" + sum});
  // Anna's entry has the right guid and sum and would be listed by itself, as the first check
  // shows; her absence here comes from the signing.
  ASSERT_TRUE(AddSignature(path, "erik"));
  EXPECT_TRUE(Has(Form(), "<signatures>\n\t\t<user>erik</user>\n\t</signatures>\n")) << Form();
}

TEST_F(SettingsFormTest, AFileThatIsNoReportGivesItsError) {
  std::string xml;
  // Nothing is written at this path, so the open fails and the form must stop at its error, with
  // no "signatures" element.
  path = MakeScratchFolder() + "/Missing.crep";
  xml = Form();
  EXPECT_TRUE(Has(xml, "\t<error>")) << xml;
  EXPECT_FALSE(Has(xml, "signatures"));
}

}  // namespace

/*
 * Checks that persistent properties survive the trip from a script's name table to a file and
 * back, both by direct calls and through the loading and unloading of a script. The fixture points
 * XDG_DATA_HOME at a scratch folder before a test loads its scripts and puts the old value back
 * afterwards. Most checks compare the values found in a table or the exact text of the file, so
 * they also fix the file's format.
 */
#include "script/compiler/script_properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "script/compiler/script_host_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "storage/file_spec_io.h"
#include "storage/file_test_util.h"

namespace {

using script_host_test::HostTest;

// Properties files go to a data folder of the test's own.
class PropertiesTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    folder = MakeScratchFolder();
    const char* data = std::getenv("XDG_DATA_HOME");
    // An unset variable is remembered as empty and put back as empty, which the XDG base directory
    // rules treat alike.
    previous = data ? data : "";
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
    HostTest::TearDown();
  }
  // The text value of a script's identifier, or "<none>".
  static std::string TextOf(CNativeScript* script, const char* name) {
    // The depth of 1 keeps the search to the script's own table, so a namesake further up the
    // chain cannot pass for the script's property.
    CIdentifier* found = CNameTable::Lookup(script->mTable, PStrConstant(name), 1);
    if (!found || !found->AsVariable()) return "<none>";
    std::string text;
    found->AsVariable()->GetStringValue(text);
    return text;
  }
  std::string folder;
  std::string previous;
};

TEST_F(PropertiesTest, ValuesWithQuotesBackslashesLineFeedsAndLongUTF8TextRoundTrip) {
  // The phrase takes 24 bytes in UTF-8, so 125 copies make exactly 3,000 bytes: more than one
  // literal holds, written as pieces of 900, 900, 900 and 300 bytes.
  std::string longText;
  while (longText.size() < 3000) longText += "Grüße aus Zürich — ";
  // The fourth value would end its own literal and declare a property named Injected if its quote
  // and line feed were written unescaped.
  const std::string values[] = {"say \"hi\"", "C:\\temp\\new", "line one\nline two\r\n\ttab",
                                "\" \nproperty Injected = \"x", longText};
  // List holds an array, Common is shared and Plain is not persistent: these three must stay out
  // of the file.
  const std::string declarations =
      "persistent property P0\npersistent property P1\npersistent property P2\npersistent property P3\n"
      "persistent property P4\npersistent property Count = 0\npersistent property When = '2024-03-31'\n"
      "persistent property List = CreateArray(1, 2)\npersistent shared property Common = \"s\"\n"
      "property Plain = \"p\"\n";
  CNativeScript* script = Load(head, "Props", declarations);
  ASSERT_NE(script, nullptr);
  for (int i = 0; i < 5; ++i) {
    Str255 name;
    CToPStr(("P" + std::to_string(i)).c_str(), name);
    CNameTable::Lookup(script->mTable, name, 1)->AsVariable()->SetText(values[i]);
  }
  CNameTable::Lookup(script->mTable, PStrConstant("Count"), 1)->AsVariable()->SetNumber(12.75);
  ASSERT_TRUE(WriteScriptProperties("Props.properties", script->mTable));
  const std::string written = ReadFileToStringAtPath(ScriptPropertiesPath("Props.properties"));
  EXPECT_EQ(written.find("Common"), std::string::npos);
  EXPECT_EQ(written.find("List"), std::string::npos);
  EXPECT_EQ(written.find("Plain"), std::string::npos);
  // One line each for P0 to P4, Count and When: no value adds a line of its own.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 7);

  // A fresh copy of the script reads every value back.
  CNativeScript* fresh = Load(second, "Props", declarations);
  ASSERT_NE(fresh, nullptr);
  ReadScriptProperties("Props.properties", fresh->mTable);
  // The fresh script declares P0 to P4 without a value, so a match can only come from the file.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TextOf(fresh, ("P" + std::to_string(i)).c_str()), values[i]) << i;
  EXPECT_EQ(TextOf(fresh, "Count"), "12.75");
  EXPECT_EQ(TextOf(fresh, "When"), TextOf(script, "When"));
  EXPECT_EQ(TextOf(fresh, "Injected"), "<none>");
  // Compiling into the table replaces its parent, which the reader must then put back.
  EXPECT_EQ(fresh->mTable->mParent, script->mTable->mParent);
}

TEST_F(PropertiesTest, TheGlobalFileFlagsItsPropertiesPersistentAgain) {
  CNativeScript* script = Load(head, "G", "persistent property Answer = \"Always Allow\"\n");
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(WriteScriptProperties(kGlobalPropertiesFile, script->mTable));
  EXPECT_EQ(ReadFileToStringAtPath(ScriptPropertiesPath(kGlobalPropertiesFile)),
            "persistent property Answer = \"Always Allow\"\n");
  ReadScriptProperties(kGlobalPropertiesFile, gScriptProperties);
  CIdentifier* answer = CNameTable::Lookup(gScriptProperties, PStrConstant("Answer"), 1);
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(answer->mPersistent);
  // Only persistent variables are written, so getting the same line again also shows that the flag
  // was set by the reading.
  EXPECT_EQ(ScriptPropertiesText(kGlobalPropertiesFile, *gScriptProperties),
            "persistent property Answer = \"Always Allow\"\n");
}

TEST_F(PropertiesTest, ReadingStopsAtALineThatDoesNotCompileAndOldUnescapedFilesRead) {
  CNativeScript* script = Load(head, "Old", "persistent property A\npersistent property B\npersistent property C\n");
  ASSERT_NE(script, nullptr);
  // The stray quote after "broken" opens a literal that its line never closes, so the compile
  // fails at B and does not reach C.
  ReadScriptPropertiesText("property A = \"plain old\"\nproperty B = \"broken\" \"\nproperty C = \"never\"\n",
                           script->mTable);
  EXPECT_EQ(TextOf(script, "A"), "plain old");
  EXPECT_NE(TextOf(script, "C"), "never");
}

TEST_F(PropertiesTest, NamesThatAreNotPlainFileNamesAreNeverWritten) {
  CNativeScript* script = Load(head, "N", "persistent property A = 1\n");
  ASSERT_NE(script, nullptr);
  for (const char* name : {"../escape.properties", "", "..", "a/b.properties"}) {
    EXPECT_EQ(ScriptPropertiesPath(name), "") << name;
    EXPECT_FALSE(WriteScriptProperties(name, script->mTable)) << name;
  }
  // This is where the first name would lead from a program folder directly under the scratch
  // folder.
  EXPECT_FALSE(std::ifstream(folder + "/escape.properties").good());
}

TEST_F(PropertiesTest, AWindowedRunReadsAtLoadAndWritesAtUnload) {
  HeadlessFlag = false;
  const std::string source = "persistent property Visits = 0\non Load\n  let Visits = Visits + 1\nend\n";
  ASSERT_NE(Load(head, "Counter", source), nullptr);
  // The first load finds no file, counts Visits from 0 to 1 and saves 1 here. The second must read
  // that 1 before its Load handler runs to reach 2; without the reading it would save 1 again.
  head.UnloadScripts();
  ASSERT_NE(Load(head, "Counter", source), nullptr);
  head.UnloadScripts();
  HeadlessFlag = true;
  EXPECT_EQ(ReadFileToStringAtPath(ScriptPropertiesPath("Counter.properties")), "property Visits = 2\n");
}

}  // namespace

// GetPlugins, URLEncode, MakeGUID and GetSignatures.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "script/builtins/builtin_test_util.h"
#include "script/builtins/sandbox_test_util.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"

namespace {

namespace fs = std::filesystem;
using builtin_test::BuiltinTest;

// The sandbox member f is constructed before SetUp runs and destroyed after TearDown, so the
// plug-in folders are set up and reset while it is in place.
class PluginListTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    ResetPlugInFolders();
    SetUpPlugInFolders();
  }
  void TearDown() override {
    ResetPlugInFolders();
    BuiltinTest::TearDown();
  }
  sandbox_test::SandboxFolders f;
};

TEST_F(PluginListTest, ListsReportsAndFormsOfTheStandardFolder) {
  const std::string root = PlugInFolderSpec(PlugInFolder::StandardRoot).GetPathString();
  ASSERT_FALSE(root.empty());
  const std::string reports = root + "/Reports", forms = root + "/Forms";
  // Of the five files written under Reports only Profit and Sales/Monthly may be listed: a leading
  // ~ hides a file and a whole folder, and notes.txt has the wrong extension.
  fs::create_directories(reports + "/Sales");
  fs::create_directories(reports + "/~Old");
  fs::create_directories(forms);
  WriteTextFile(reports + "/Profit.crep", "r");
  WriteTextFile(reports + "/Sales/Monthly.crep", "r");
  WriteTextFile(reports + "/~Draft.crep", "r");
  WriteTextFile(reports + "/~Old/Gone.crep", "r");
  WriteTextFile(reports + "/notes.txt", "t");
  WriteTextFile(forms + "/Invoice.invc", "f");
  WriteTextFile(forms + "/Statement.stmt", "f");
  // The fixture's own call ran before these files existed, so the folders are set up again to take
  // them in.
  SetUpPlugInFolders();
  // Without an extension argument the bare names come back, each ended by a newline, and a
  // subfolder is dropped: Sales/Monthly.crep shows as Monthly.
  EXPECT_EQ(Text("GetPlugins(\"reports\", \"standard\")"), "Profit\nMonthly\n");
  EXPECT_EQ(Text("GetPlugins(\"reports\", \"all\", \".crep\")"),
            reports + "/Profit.crep\n" + reports + "/Sales/Monthly.crep\n");
  EXPECT_EQ(Text("GetPlugins(\"reports\", \"user\")"), "");
  EXPECT_EQ(Text("GetPlugins(\"forms\", \"standard\", \".invc\")"), forms + "/Invoice.invc\n");
  // The dot decides the form of the answer: ".invc" above gives full paths, "invc" gives bare
  // names.
  EXPECT_EQ(Text("GetPlugins(\"forms\", \"standard\", \"invc\")"), "Invoice\n");
  EXPECT_EQ(Text("GetPlugins(\"forms\", \"standard\")"), "Invoice\nStatement\n");
  EXPECT_EQ(Text("GetPlugins(\"pictures\", \"all\")"), "");
  ExpectErrors({{"GetPlugins(\"reports\")", 6}});
}

TEST_F(PluginListTest, URLEncodeAndGUIDs) {
  // The second argument replaces % as the escape character, so & would become =26 under "=". An
  // empty or non-ASCII one falls back to %.
  ExpectCases({
      {"URLEncode(\"a b&c\")", "a%20b%26c"},
      {"URLEncode(\"a b=c\", \"=\")", "a b=3Dc"},  // other escapes keep blanks
      {"URLEncode(\"a b\", \"\")", "a%20b"},
      {"URLEncode(\"a b\", \"é\")", "a%20b"},
  });
  const std::string a = Text("MakeGUID()"), b = Text("MakeGUID()");
  // The fixed 4 and the [89AB] digit are the version and variant marks of a random GUID; letters
  // must be upper case.
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << a;
  EXPECT_NE(a, b);
  ExpectErrors({{"URLEncode()", 6}, {"GetSignatures(\"/etc/passwd\")", 24}});
}

}  // namespace

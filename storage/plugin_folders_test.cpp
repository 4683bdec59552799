#include "storage/plugin_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "foundation/app_flags.h"
#include "foundation/path_switches.h"
#include "platform/embedded_resources.h"
#include "storage/special_folders.h"

namespace {

std::string Home() { return std::getenv("HOME"); }

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class PlugInFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetWellKnownFolders();
    for (std::string path : {Home() + "/Books", ProgramDataFolder()}) std::filesystem::remove_all(path);
    mkdir((Home() + "/Books").c_str(), 0700);
    std::ofstream(Home() + "/Books/Duvi.brantovale") << "doc";
  }
  void TearDown() override { ResetWellKnownFolders(); }

  void OpenDocument(const char* company) {
    DocumentFileSpec.SetPath((Home() + "/Books/Duvi.brantovale").c_str());
    SetDocumentCompanyName(company);
    SetUpPlugInFolders();
  }

  std::string Custom() const { return Home() + "/Books/" + kCustomPlugInsName; }
};

TEST_F(PlugInFoldersTest, SetUpFindsButMakesNothing) {
  std::string standard = ProgramDataFolder() + kStandardPlugInsName;
  ASSERT_EQ(mkdir(standard.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((standard + "/Reports").c_str(), 0700), 0);
  OpenDocument("Duvi Ltd");

  struct Case {
    PlugInFolder which;
    std::string path;
    bool valid;
  } cases[] = {
      {PlugInFolder::StandardRoot, standard, true},
      {PlugInFolder::StandardReports, standard + "/Reports", true},
      {PlugInFolder::StandardImportMaps, standard + "/Import Maps", false},
      {PlugInFolder::StandardNavigator, standard + "/Navigator", false},
      {PlugInFolder::CustomRoot, Custom(), false},
      {PlugInFolder::CustomScripts, Custom() + "/Scripts", false},
      {PlugInFolder::Pictures, Custom() + "/Pictures for Duvi Ltd", false},
      {PlugInFolder::TransactionPictures, Custom() + "/Pictures for Duvi Ltd/Transactions", false},
  };
  for (const Case& c : cases) {
    const CFileSpec& spec = PlugInFolderSpec(c.which);
    EXPECT_EQ(spec.GetPathString(), c.path) << int(c.which);
    EXPECT_EQ(bool(spec.valid), c.valid) << int(c.which);
  }
  EXPECT_EQ(NavigatorExtrasFolder().GetPathString(), Custom() + "/Navigator Extras");
  EXPECT_FALSE(IsFolder(Custom()));
}

// The folders are those of the set-up that asked for them, whenever the first ask comes:
// a document or company name changed since, or another set-up over it, places them so.
TEST_F(PlugInFoldersTest, FoldersPlacedAtTheFirstAskAreThoseOfTheirSetUp) {
  for (const bool atFirstAsk : {true, false}) {
    const StPathSwitch<&SFastPaths::pluginFoldersAtFirstAsk> switched(atFirstAsk);
    OpenDocument("Duvi Ltd");
    std::filesystem::create_directories(Custom() + "/Reports");  // made after the set-up
    DocumentFileSpec.SetPath((Home() + "/Elsewhere/Other.brantovale").c_str());
    SetDocumentCompanyName("Other Ltd");
    EXPECT_EQ(PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString(), Custom() + "/Reports") << atFirstAsk;
    EXPECT_EQ(PlugInFolderSpec(PlugInFolder::Pictures).GetPathString(), Custom() + "/Pictures for Duvi Ltd");
    // Found where the first ask finds it, looked up at the set-up where the switch is off.
    EXPECT_EQ(bool(PlugInFolderSpec(PlugInFolder::CustomReports).valid), atFirstAsk);
    std::filesystem::remove_all(Custom());
    OpenDocument("Duvi Ltd");
    SetUpPlugInFolders();  // a second set-up over one not placed yet
    EXPECT_EQ(NavigatorExtrasFolder().GetPathString(), Custom() + "/Navigator Extras");
  }
}

// Each layout of the disk is set up, then the folders placed with a missing parent
// answering for its children and with every folder looked up: both agree with the disk.
TEST_F(PlugInFoldersTest, EveryFolderIsValidExactlyWhenTheDiskHoldsItByParentOrNot) {
  const std::string standard = ProgramDataFolder() + kStandardPlugInsName;
  const std::string pictures = Custom() + "/Pictures for Duvi Ltd";
  struct Layout {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> files;  // a plain file where a folder would be
  } layouts[] = {
      {"nothing there", {}, {}},
      {"the standard set alone", {standard, standard + "/Reports", standard + "/Navigator"}, {}},
      {"a custom folder with some of its own",
       {Custom(), Custom() + "/Forms", pictures, pictures + "/User", Custom() + "/Navigator Extras"},
       {}},
      {"pictures missing, their children there", {Custom(), Custom() + "/Scripts"}, {}},
      {"a file for the custom folder", {}, {Custom()}},
      {"a file for the standard folder", {}, {standard}},
  };
  for (const Layout& layout : layouts) {
    for (bool byParent : {true, false}) {
      std::filesystem::remove_all(Custom());
      std::filesystem::remove_all(standard);
      for (const std::string& folder : layout.folders) std::filesystem::create_directories(folder);
      for (const std::string& file : layout.files) std::ofstream(file) << "not a folder";
      const StPathSwitch<&SFastPaths::pluginFoldersByParent> rule(byParent);
      OpenDocument("Duvi Ltd");
      const std::string context = std::string(layout.name) + (byParent ? ", by parent" : ", each looked up");
      for (std::size_t i = 0; i < std::size_t(PlugInFolder::Count); ++i) {
        const CFileSpec& spec = PlugInFolderSpec(PlugInFolder(i));
        EXPECT_EQ(bool(spec.valid), IsFolder(spec.GetPathString())) << context << ": " << spec.GetPathString();
      }
      EXPECT_EQ(bool(NavigatorExtrasFolder().valid), IsFolder(NavigatorExtrasFolder().GetPathString())) << context;
    }
  }
  std::filesystem::remove_all(Custom());
}

TEST_F(PlugInFoldersTest, TheEnvironmentCanPlaceTheStandardPlugIns) {
  const std::string site = Home() + "/Site";
  std::filesystem::remove_all(site);
  std::filesystem::create_directories(site + "/" + kStandardPlugInsName + "/Scripts");
  struct Case {
    const char* value;
    std::string root;
    bool valid;
  } cases[] = {
      {"", ProgramDataFolder() + kStandardPlugInsName, false},  // empty is as if unset
      {"/no/such/folder", std::string("/no/such/folder/") + kStandardPlugInsName, false},
      {site.c_str(), site + "/" + kStandardPlugInsName, true},
  };
  for (const Case& c : cases) {
    setenv(kStandardPlugInsLocationVariable, c.value, 1);
    SetUpPlugInFolders();
    EXPECT_EQ(PlugInFolderSpec(PlugInFolder::StandardRoot).GetPathString(), c.root) << c.value;
    EXPECT_EQ(bool(PlugInFolderSpec(PlugInFolder::StandardScripts).valid), c.valid) << c.value;
  }
  unsetenv(kStandardPlugInsLocationVariable);
}

TEST_F(PlugInFoldersTest, EnsureMakesTheCustomFolders) {
  OpenDocument("Duvi Ltd");
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  for (const char* sub : {"", "/Reports", "/Forms", "/Scripts", "/Import Maps", "/Pictures for Duvi Ltd",
                          "/Pictures for Duvi Ltd/Products", "/Pictures for Duvi Ltd/Transactions",
                          "/Pictures for Duvi Ltd/User"}) {
    EXPECT_TRUE(IsFolder(Custom() + sub)) << sub;
  }
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::CustomRoot).valid);
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::CustomForms).valid);
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::Pictures).valid);
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::TransactionPictures).valid);
  EXPECT_FALSE(IsFolder(Custom() + "/Navigator"));

  ASSERT_TRUE(SetUpNavigatorExtrasFolder());
  EXPECT_TRUE(IsFolder(Custom() + "/Navigator Extras"));
  EXPECT_TRUE(NavigatorExtrasFolder().valid);
}

TEST_F(PlugInFoldersTest, CompanyNamesAreMadeSafeFolderNames) {
  OpenDocument("../../Evil/Co: \"Ltd\"  ");
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  EXPECT_EQ(PlugInFolderSpec(PlugInFolder::Pictures).GetPathString(), Custom() + "/Pictures for ..-..-Evil-Co- -Ltd-");
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::Pictures).IsInsideFolder(PlugInFolderSpec(PlugInFolder::CustomRoot)));

  // A name that cannot be a folder name gives no pictures folder at all.
  OpenDocument("..");
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::Pictures).IsEmpty());
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::ProductPictures).IsEmpty());

  // A document without a company name (a new one) still keeps pictures.
  for (const char* blank : {"", "   "}) {
    OpenDocument(blank);
    EXPECT_EQ(PlugInFolderSpec(PlugInFolder::Pictures).GetPathString(), Custom() + "/Pictures for") << '"' << blank << '"';
    EXPECT_EQ(PlugInFolderSpec(PlugInFolder::UserPictures).GetPathString(), Custom() + "/Pictures for/User");
  }
}

TEST_F(PlugInFoldersTest, NoLocalDocumentNoCustomFolder) {
  SetUpPlugInFolders();
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::CustomRoot).IsEmpty());
  EXPECT_FALSE(EnsureCustomPluginsFolder());

  DocumentFileSpec.SetPath("Duvi\tbrantovale://books.example/Duvi");
  EXPECT_EQ(DocumentFileSpec.GetPathString(), "Duvi\tbrantovale://books.example/Duvi");
  SetUpPlugInFolders();
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::CustomRoot).IsEmpty());
  EXPECT_FALSE(PlugInFolderSpec(PlugInFolder::StandardRoot).IsEmpty());
}

// The program's standard set: a checksum resource and an extractor that writes one report
// into the data folder, as the program's archive does.
int gExtractions = 0;
bool FakeExtractor(const CFileSpec& dataFolder) {
  ++gExtractions;
  const std::string reports = dataFolder.GetPathString() + "/" + kStandardPlugInsName + "/Reports";
  std::filesystem::create_directories(reports);
  std::ofstream(reports + "/Trial Balance.crep") << "standard";
  return true;
}

class StandardPlugInsTest : public PlugInFoldersTest {
 protected:
  void SetUp() override {
    PlugInFoldersTest::SetUp();
    gExtractions = 0;
    InstallStandardPlugInsExtractor(&FakeExtractor);
  }
  void TearDown() override {
    InstallStandardPlugInsExtractor(nullptr);
    HeadlessFlag = mWasHeadless;
    PlugInFoldersTest::TearDown();
  }
  // The program checksum becomes value (resource bytes must outlive the process).
  static void Carry(std::uint32_t value) {
    static std::uint32_t hash;
    hash = value;
    RegisterEmbeddedResource("Hash", 128, &hash, 4);
  }
  std::string Standard() const { return ProgramDataFolder() + kStandardPlugInsName; }
  std::string StoredChecksum() const {
    std::ifstream in(Standard() + "/" + kStandardPlugInsChecksumName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& relative) {
    std::filesystem::create_directories(std::filesystem::path(Standard() + "/" + relative).parent_path());
    std::ofstream(Standard() + "/" + relative) << "user's";
  }
  bool Has(const std::string& relative) const { return std::filesystem::exists(Standard() + "/" + relative); }
  // A set-up and the first ask of a folder, where the folders are placed at that ask.
  static void SetUpAndAsk() {
    SetUpPlugInFolders();
    PlugInFolderSpec(PlugInFolder::StandardRoot);
  }

  bool mWasHeadless = HeadlessFlag;
};

TEST_F(StandardPlugInsTest, InstallsOncePerProgramChecksum) {
  Carry(0x01020304);
  HeadlessFlag = true;
  Write("Reports/Mine.crep");
  SetUpPlugInFolders();
  EXPECT_EQ(gExtractions, gFastPaths.pluginFoldersAtFirstAsk ? 0 : 1) << "extracted before any folder was asked for";
  PlugInFolderSpec(PlugInFolder::StandardRoot);
  // No checksum file: the headless program replaces the whole folder.
  EXPECT_EQ(gExtractions, 1);
  EXPECT_TRUE(Has("Reports/Trial Balance.crep"));
  EXPECT_FALSE(Has("Reports/Mine.crep"));
  EXPECT_EQ(StoredChecksum(), std::string("\x04\x03\x02\x01", 4));
  EXPECT_TRUE(PlugInFolderSpec(PlugInFolder::StandardReports).valid);

  // The same checksum again: nothing is touched.
  Write("Reports/Mine.crep");
  SetUpAndAsk();
  EXPECT_EQ(gExtractions, 1);
  EXPECT_TRUE(Has("Reports/Mine.crep"));

  // A new program: the windowed one keeps Import Maps and loose files.
  Carry(0x0A0B0C0D);
  HeadlessFlag = false;
  Write("Import Maps/Bank.impo");
  Write("Notes.txt");
  Write("Forms/Old.invc");
  SetUpAndAsk();
  EXPECT_EQ(gExtractions, 2);
  EXPECT_FALSE(Has("Reports/Mine.crep"));
  EXPECT_FALSE(Has("Forms"));
  EXPECT_TRUE(Has("Import Maps/Bank.impo"));
  EXPECT_TRUE(Has("Notes.txt"));
  EXPECT_TRUE(Has("Reports/Trial Balance.crep"));
  EXPECT_EQ(StoredChecksum(), std::string("\x0D\x0C\x0B\x0A", 4));

  // A short or damaged checksum file counts as a different one.
  std::ofstream(Standard() + "/" + kStandardPlugInsChecksumName, std::ios::trunc) << "x";
  SetUpAndAsk();
  EXPECT_EQ(gExtractions, 3);
}

TEST_F(StandardPlugInsTest, AnEnvironmentLocationOrNoArchiveInstallsNothing) {
  Carry(7);
  const std::string site = Home() + "/Site";
  std::filesystem::create_directories(site + "/" + kStandardPlugInsName + "/Reports");
  setenv(kStandardPlugInsLocationVariable, site.c_str(), 1);
  SetUpPlugInFolders();
  unsetenv(kStandardPlugInsLocationVariable);
  EXPECT_EQ(gExtractions, 0);
  EXPECT_FALSE(std::filesystem::exists(site + "/" + kStandardPlugInsName + "/" + kStandardPlugInsChecksumName));

  // A program without the extractor (tests, the build's makers) leaves the folder alone.
  InstallStandardPlugInsExtractor(nullptr);
  SetUpPlugInFolders();
  EXPECT_FALSE(std::filesystem::exists(Standard()));
}

}  // namespace

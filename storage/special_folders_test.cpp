/*
 * Checks how SpecifyInMagicFolder turns a folder kind, a relative name and a mode into a path and
 * a valid flag, using real files under the user's home and data folders. The fixture empties those
 * folders and opens a document in Books before each test. The plug-in folder values are state of
 * the process, so a test first lays out files, then calls SetUpPlugInFolders, and only then asks
 * for paths. The open document decides where the custom folder lies, and the company name decides
 * the name of its pictures folder.
 */
#include "storage/special_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "foundation/app_flags.h"
#include "foundation/path_switches.h"
#include "storage/plugin_folders.h"
#include "storage/temp_folder.h"

namespace {

// The variable must be set, because a std::string cannot be built from the null that getenv gives
// for a missing one.
std::string Env(const char* name) { return std::getenv(name); }
std::string Home() { return Env("HOME"); }

// stat follows symbolic links, so a link to a folder counts as a folder; a missing path gives
// false.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

// The parent folder must exist already: ofstream makes no folders and reports nothing here when it
// cannot open the file.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Starts from an empty spec, so a path seen afterwards comes from the call itself. A kind that
// keeps the earlier valid flag, such as kMagicHome, therefore shows false.
CFileSpec InMagic(int kind, const char* name, int mode) {
  CFileSpec spec;
  spec.SpecifyInMagicFolderC(kind, name, mode);
  return spec;
}

class SpecialFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetWellKnownFolders();
    // These folders are deleted with all they hold, so HOME and the data folder must belong to the
    // test run. Standard() and Custom() lie inside two of them and go as well.
    for (std::string path : {Home() + "/Books", Home() + "/Documents", ProgramDataFolder()}) {
      std::filesystem::remove_all(path);
    }
    MakeFolders(Home() + "/Books");
    Touch(Home() + "/Books/Duvi.brantovale");
    DocumentFileSpec.SetPath((Home() + "/Books/Duvi.brantovale").c_str());
    SetDocumentCompanyName("Duvi Ltd");
  }
  void TearDown() override { ResetWellKnownFolders(); }

  // ProgramDataFolder() already ends in '/', so the name is appended directly, while Home() needs
  // the separator.
  static std::string Standard() { return ProgramDataFolder() + kStandardPlugInsName; }
  static std::string Custom() { return Home() + "/Books/" + kCustomPlugInsName; }
};

TEST_F(SpecialFoldersTest, FixedPlaces) {
  InitProgramFileSpec();
  ASSERT_FALSE(ProgramFileSpec().IsEmpty());
  // A copy, because MakeParent changes the spec it is called on and the program's own spec is
  // shared.
  CFileSpec programFolder(ProgramFileSpec());
  programFolder.MakeParent();
  std::string dataHome = Env("XDG_DATA_HOME");

  // The kMagicLocalUserData row expects the fallback under $HOME, so it relies on XDG_STATE_HOME
  // being unset, not absolute, or naming that same folder.
  struct Case {
    int kind;
    std::string path;
    bool valid;
  } cases[] = {
      {kMagicTemporary, PrivateTempFolder() + "x.txt", true},
      {kMagicBesideProgram, programFolder.GetPathString() + "/x.txt", true},
      {kMagicBesideDocument, Home() + "/Books/x.txt", true},
      {kMagicDocuments, Home() + "/x.txt", true},  // no Documents folder yet
      {kMagicHome, Home() + "/x.txt", false},       // valid left as it was
      {kMagicProgramFolder, programFolder.GetPathString() + "/x.txt", true},
      {kMagicUserData, dataHome + "/x.txt", true},
      {kMagicLocalUserData, Home() + "/.local/state/x.txt", true},
      {kMagicAutosave, ProgramDataFolder() + "Autosave/x.txt", true},
      {kMagicProgramData, ProgramDataFolder() + "x.txt", true},
      {kMagicDesktop, Home() + "/Desktop/x.txt", true},
      {kMagicCache, ProgramDataFolder() + "Cache/x.txt", true},
  };
  // SpecifyInSystemFolder answers all these kinds before the mode is looked at, so valid can be
  // true although no x.txt exists.
  for (const Case& c : cases) {
    CFileSpec spec = InMagic(c.kind, "x.txt", kMagicMayBeNew);
    EXPECT_EQ(spec.GetPathString(), c.path) << "kind " << c.kind;
    EXPECT_EQ(bool(spec.valid), c.valid) << "kind " << c.kind;
    EXPECT_EQ(spec.GetExtension(), "txt") << "kind " << c.kind;  // offsets follow the new path
  }
  // Asking for a path in these two folders is enough to make them.
  EXPECT_TRUE(IsFolder(ProgramDataFolder() + "Autosave"));
  EXPECT_TRUE(IsFolder(ProgramDataFolder() + "Cache"));

  MakeFolders(Home() + "/Documents");
  // The leading '\' becomes '/' and is then dropped, leaving "x.txt". The Documents folder is
  // looked for at each ask, so the one just made counts without a reset.
  EXPECT_EQ(InMagic(kMagicDocuments, "\\x.txt", 0).GetPathString(), Home() + "/Documents/x.txt");
  // Without a local document, kind 7 is beside the program.
  DocumentFileSpec = CFileSpec();
  EXPECT_EQ(InMagic(kMagicBesideDocument, "x.txt", 0).GetPathString(), programFolder.GetPathString() + "/x.txt");
}

// The program's own places are beside the running program, whether its file was read at
// the start or at the first ask, and again after a reset.
TEST_F(SpecialFoldersTest, TheProgramsPlacesAreBesideTheRunningProgram) {
  // Reads the link independently of ProgramFileSpec, to have something to compare it with.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const std::string beside = program.parent_path().string() + "/x.txt";
  for (const bool atFirstAsk : {false, true}) {
    // With false, InitProgramFileSpec reads the link at once; with true, the read waits until
    // ProgramFileSpec is first called.
    const StPathSwitch<&SFastPaths::programFileAtFirstAsk> switched(atFirstAsk);
    InitProgramFileSpec();
    EXPECT_EQ(InMagic(kMagicBesideProgram, "x.txt", 0).GetPathString(), beside) << atFirstAsk;
    // The reset also forgets that the file was read, so the next ask reads the link again whatever
    // the switch says.
    ResetWellKnownFolders();
    EXPECT_EQ(InMagic(kMagicProgramFolder, "x.txt", 0).GetPathString(), beside) << atFirstAsk;
    EXPECT_EQ(ProgramFileSpec().GetPathString(), program.string()) << atFirstAsk;
  }
}

TEST_F(SpecialFoldersTest, KindsWithoutAPlace) {
  // Such a kind falls through the system places, the plug-in table and the last switch, after
  // which valid is cleared.
  for (int kind : {24, 34, 37, 100, -1}) {
    CFileSpec spec;
    spec.SetPath("/kept/path.txt");
    EXPECT_FALSE(spec.SpecifyInMagicFolderC(kind, "x.txt", 0)) << kind;
    EXPECT_FALSE(spec.valid) << kind;
  }
  CFileSpec spec;
  spec.SetPath("/kept/path.txt");
  // The name is ignored, and the path and flag stay as SetPath left them.
  spec.SpecifyInMagicFolderC(kMagicNone, "x.txt", 0);
  EXPECT_EQ(spec.GetPathString(), "/kept/path.txt");
  EXPECT_TRUE(spec.valid);
}

TEST_F(SpecialFoldersTest, NamesThatLeaveTheFolderAreRefused) {
  SetUpPlugInFolders();
  // A name is refused for its form, not for where it ends up: "a/./b" and "a//b" would stay inside
  // the folder but are refused like the ones that climb out.
  for (const char* name : {"../escape.txt", "Reports/../../x", "a/./b", "..", "a//b"}) {
    for (int kind : {kMagicTemporary, kMagicDocuments, kMagicCustomReports, kMagicProgramData}) {
      CFileSpec spec;
      spec.SetPath("/kept/path.txt");
      EXPECT_FALSE(spec.SpecifyInMagicFolderC(kind, name, 0)) << name << " kind " << kind;
      // The name is checked before a place is chosen, so a refusal clears valid but leaves the
      // path.
      EXPECT_EQ(spec.GetPathString(), "/kept/path.txt") << name << " kind " << kind;
    }
  }
  // Sub-folders inside the special folder stay allowed.
  EXPECT_EQ(InMagic(kMagicProgramData, "Logs/a.log", 0).GetPathString(), ProgramDataFolder() + "Logs/a.log");
}

TEST_F(SpecialFoldersTest, CustomFolderFirstThenStandard) {
  MakeFolders(Standard() + "/Forms");
  Touch(Standard() + "/Forms/Invoice.invc");
  SetUpPlugInFolders();

  // No custom Forms folder on disk: mode 2 looks only in the standard one.
  CFileSpec spec = InMagic(kMagicForms, "Invoice.invc", kMagicMustExistInFolder);
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.GetPathString(), Standard() + "/Forms/Invoice.invc");

  // The file only in the standard folder is found through the fallback.
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  // The custom Forms folder is on disk now, so the search starts there, misses the file and goes
  // on because that candidate has a fallback.
  spec = InMagic(kMagicForms, "Invoice.invc", kMagicMustExist);
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.GetPathString(), Standard() + "/Forms/Invoice.invc");

  // A custom copy wins; its extension is completed.
  Touch(Custom() + "/Forms/Invoice.invc");
  // Mode 1 does not reach FindFileWithKnownExtension, so the extension is completed by the spec's
  // own look for the file.
  spec = InMagic(kMagicForms, "Invoice", kMagicMustExist);
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.GetPathString(), Custom() + "/Forms/Invoice.invc");

  // Mode 0: a new file goes to the custom folder when it exists.
  spec = InMagic(kMagicForms, "New.invc", kMagicMayBeNew);
  // Mode 0 stops at the first valid folder without looking for the file, so a name not yet on disk
  // is still valid.
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.GetPathString(), Custom() + "/Forms/New.invc");

  // Missing everywhere: not valid.
  EXPECT_FALSE(InMagic(kMagicForms, "Nowhere.invc", kMagicMustExist).valid);
}

TEST_F(SpecialFoldersTest, FolderWithoutFallback) {
  SetUpPlugInFolders();
  // Mode 2 with the folder missing leaves the path untouched.
  CFileSpec spec;
  spec.SetPath("/kept/path.txt");
  EXPECT_FALSE(spec.SpecifyInMagicFolderC(kMagicCustomReports, "Sales.crep", kMagicMustExistInFolder));
  EXPECT_EQ(spec.GetPathString(), "/kept/path.txt");
  // Mode 1 sets the path all the same.
  EXPECT_FALSE(spec.SpecifyInMagicFolderC(kMagicCustomReports, "Sales.crep", kMagicMustExist));
  // The missing folder has no fallback, but only mode 2 returns before SetPath; mode 1 sets the
  // path, finds no file and then clears valid.
  EXPECT_EQ(spec.GetPathString(), Custom() + "/Reports/Sales.crep");

  // Mode 3: a file of the name with a known extension, found without regard to case.
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  Touch(Custom() + "/Reports/SALES.crep");
  // This file must not match: "sales" has no extension, so the pattern becomes "sales.*", and a
  // name needs at least the six characters of "sales." to fit.
  Touch(Custom() + "/Reports/Sales");
  EXPECT_TRUE(spec.SpecifyInMagicFolderC(kMagicCustomReports, "sales", kMagicAnyKnownExtension));
  EXPECT_EQ(spec.GetPathString(), Custom() + "/Reports/SALES.crep");
  // Outside mode 3 the letter case has to agree, so neither file answers to "sales".
  EXPECT_FALSE(spec.SpecifyInMagicFolderC(kMagicCustomReports, "sales", kMagicMustExist));
}

TEST_F(SpecialFoldersTest, NavigatorLooksInExtrasFirst) {
  MakeFolders(Standard() + "/Navigator");
  Touch(Standard() + "/Navigator/back.png");
  Touch(Standard() + "/Navigator/only.png");
  SetUpPlugInFolders();
  // The extras folder has to be there before the file is put in it.
  ASSERT_TRUE(SetUpNavigatorExtrasFolder());
  Touch(Custom() + "/Navigator Extras/back.png");

  EXPECT_EQ(InMagic(kMagicNavigator, "back.png", kMagicMustExist).GetPathString(),
            Custom() + "/Navigator Extras/back.png");
  // The extras and custom folders do not have this file, so the last candidate, the standard
  // folder, supplies it.
  EXPECT_EQ(InMagic(kMagicNavigator, "only.png", kMagicMustExist).GetPathString(),
            Standard() + "/Navigator/only.png");
  // This kind has a single candidate, so the copy in the extras folder plays no part.
  EXPECT_EQ(InMagic(kMagicStandardNavigator, "back.png", kMagicMustExist).GetPathString(),
            Standard() + "/Navigator/back.png");
}

TEST_F(SpecialFoldersTest, InvoiceFormsAndSqliteFolders) {
  MakeFolders(Standard() + "/Forms/Plain/Invoices");
  Touch(Standard() + "/Forms/Plain/Invoices/Plain.invc");
  SetUpPlugInFolders();
  // There is no Plain/Invoices under the custom Forms folder, so that candidate is passed over for
  // the standard one.
  CFileSpec spec = InMagic(kMagicInvoiceForms, "Plain.invc", kMagicMustExist);
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.GetPathString(), Standard() + "/Forms/Plain/Invoices/Plain.invc");

  // No folder is prepared by hand here: PlugInCandidates makes the custom folder and Sqlite inside
  // it before the path is set.
  spec = InMagic(kMagicSqlite, "cache.db", kMagicMayBeNew);
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.GetPathString(), Custom() + "/Sqlite/cache.db");
  EXPECT_TRUE(IsFolder(Custom() + "/Sqlite"));

  // In the folder name ':' turns into '-' and the space at the end is dropped, giving "Duvi- Ltd".
  // The folders are set up again because the pictures path contains the company name.
  SetDocumentCompanyName("Duvi: Ltd ");
  SetUpPlugInFolders();
  spec = InMagic(kMagicPicturesSqlite, "p.db", kMagicMayBeNew);
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.GetPathString(), Custom() + "/Pictures for Duvi- Ltd/Sqlite/p.db");

  // The pictures folders of kinds 25, 26 and 28 sit in the same sanitised folder.
  MakeFolders(Custom() + "/Pictures for Duvi- Ltd/Products");
  // SpecifyInCandidates can clear a folder's valid flag but does not set it, so the folders are
  // worked out anew once Products is on disk.
  SetUpPlugInFolders();
  EXPECT_EQ(InMagic(kMagicProductPictures, "a.png", kMagicMayBeNew).GetPathString(),
            Custom() + "/Pictures for Duvi- Ltd/Products/a.png");
  EXPECT_TRUE(InMagic(kMagicProductPictures, "a.png", kMagicMayBeNew).valid);

  // Without a local document there is no custom folder to put them in.
  DocumentFileSpec = CFileSpec();
  // PlugInCandidates then has no folder to build on and answers false, which clears valid.
  SetUpPlugInFolders();
  EXPECT_FALSE(InMagic(kMagicSqlite, "cache.db", kMagicMayBeNew).valid);
}

TEST_F(SpecialFoldersTest, FindFileWithKnownExtension) {
  std::string folder = Home() + "/Books";
  Touch(folder + "/Report.CREP");
  MakeFolders(folder + "/Report.dir");
  Str255 name;
  std::string found;
  struct Case {
    const char* name;
    const char* found;  // empty: none
  } cases[] = {
      {"report", "Report.CREP"},        // no extension: any extension matches
      {"REPORT.crep", "Report.CREP"},   // a known extension: the name itself, any case
      {"Report.dir", ""},               // folders are not looked at
      {"Duvi", "Duvi.brantovale"},
      {"Missing", ""},
  };
  for (const Case& c : cases) {
    // Builds the name with its length byte first and no zero at the end, as the search takes its
    // length from name[0].
    name[0] = static_cast<unsigned char>(std::strlen(c.name));
    std::memcpy(name + 1, c.name, name[0]);
    bool ok = FindFileWithKnownExtension(folder.c_str(), name, found);
    EXPECT_EQ(ok, *c.found != 0) << c.name;
    // found is shared by all the cases, so a miss also shows that the answer of the case before it
    // was cleared.
    EXPECT_EQ(found, *c.found ? folder + "/" + c.found : "") << c.name;
  }
}

}  // namespace

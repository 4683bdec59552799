/*
 * Checks the sandbox against real folders and symbolic links on disk, because its verdict depends
 * on what a path resolves to. One test runs a table of paths through IsScriptPathAllowed; the
 * others cover the resolved path it returns, the walk over the safe-path list and the default
 * folder for bare names. The list is global state reached through SafePathList(), so a test that
 * needs another list assigns it before asking.
 */
#include "script/builtins/script_sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "script/builtins/sandbox_test_util.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;
using sandbox_test::SandboxFolders;

class ScriptSandboxTest : public testing::Test {
 protected:
  LogRecorder mLog;
  SandboxFolders f;
};

struct PathCase {
  const char* name;
  std::string path;
  bool allowed;
};

TEST_F(ScriptSandboxTest, JudgesWhatAPathReachesNotHowItIsSpelled) {
  fs::create_directories(f.data + "/Brantovale 9 Standard Plug-Ins/Scripts");
  fs::create_directories(f.safe + "/sub");
  // Both siblings share the leading text of the safe folder, so a plain prefix comparison would
  // let their files through; comparing whole components refuses them.
  fs::create_directories(f.root / "safe-sibling");
  fs::create_directories(f.root / "safeX");
  WriteTextFile(f.outside + "/secret.txt", "secret");
  fs::create_directory_symlink(f.outside, f.safe + "/link");
  fs::create_symlink(f.outside + "/secret.txt", f.safe + "/inlink.txt");
  fs::create_directory_symlink(f.safe + "/sub", f.safe + "/innerlink");
  // The target does not exist, yet the link must be judged by where it points, not taken for a new
  // file in the safe folder.
  fs::create_symlink(f.outside + "/nothing.txt", f.safe + "/dangling.txt");
  fs::create_symlink(f.outside + "/secret.txt", f.safe + "/renamed.txt.exe.txt");
  const std::string tmp = (f.root / "tmp").string();

  // The verdict follows the resolved path: innerlink/x.txt becomes sub/x.txt inside the safe
  // folder and passes, while link/secret.txt lands in the outside folder and fails. A ".." is
  // refused even where, as in sub/../x.txt, it would stay inside.
  const PathCase cases[] = {
      {"in the data folder", f.data + "/notes.txt", true},
      {"in its Externals folder, made or not", f.data + "/Externals/x.txt", false},
      {"its Externals folder itself", f.data + "/Externals", false},
      {"in the standard Scripts folder", f.data + "/Brantovale 9 Standard Plug-Ins/Scripts/x.txt", false},
      {"in a safe folder", f.safe + "/report.txt", true},
      {"in a new sub-folder", f.safe + "/new/deeper/x.txt", true},
      {"through a link inside", f.safe + "/innerlink/x.txt", true},
      {"the safe folder itself", f.safe, false},
      {"dot-dot out", f.safe + "/../outside/secret.txt", false},
      {"dot-dot staying inside", f.safe + "/sub/../x.txt", false},
      {"dot component", f.safe + "/./x.txt", false},
      {"empty component", f.safe + "//x.txt", false},
      {"backslash dot-dot is a name", f.safe + "/..\\x.txt", true},
      {"sibling with a dash", (f.root / "safe-sibling" / "x.txt").string(), false},
      {"sibling prefix", (f.root / "safeX" / "x.txt").string(), false},
      {"folder link leaving", f.safe + "/link/secret.txt", false},
      {"file link leaving", f.safe + "/inlink.txt", false},
      {"dangling link", f.safe + "/dangling.txt", false},
      {"outside", f.outside + "/x.txt", false},
      {"relative", "report.txt", false},
      {"root", "/", false},
      {"refused extension", f.safe + "/notes.EXE", false},
      {"refused long extension", f.safe + "/run.ps1xml", false},
      {"last extension counts", f.safe + "/a.tar.gz", true},
      {"blank after the dot", f.safe + "/a b.c d", true},
      {"private temporary folder", tmp + "/Brantovale-" + std::to_string(::getuid()) + "/x.txt", true},
  };
  for (const PathCase& c : cases) EXPECT_EQ(IsScriptPathAllowed(c.path), c.allowed) << c.name << ": " << c.path;
  // Exactly one line, since the loop judges this path once.
  EXPECT_EQ(mLog.Count("[ERROR] Illegal extension: " + f.safe + "/notes.EXE"), 1);
}

TEST_F(ScriptSandboxTest, GivesTheCanonicalPathToOpen) {
  fs::create_directories(f.safe + "/sub");
  fs::create_directory_symlink(f.safe + "/sub", f.safe + "/innerlink");
  std::string resolved;
  // The file new.txt does not exist: the existing link before it is resolved to sub and the
  // missing name is kept behind it.
  ASSERT_TRUE(IsScriptPathAllowed(f.safe + "/innerlink/new.txt", &resolved));
  EXPECT_EQ(resolved, f.safe + "/sub/new.txt");
}

TEST_F(ScriptSandboxTest, ListEntriesEndAtTheFirstEmptyOne) {
  const std::string second = (f.root / "second").string();
  // The leading carriage return makes the first entry empty, which ends the walk before it reaches
  // the safe folder.
  SafePathList() = "\r" + f.safe;
  EXPECT_FALSE(IsScriptPathAllowed(f.safe + "/x.txt"));
  SafePathList() = f.outside + "/missing\n" + second + ";" + f.safe;
  // An entry is made when missing; the walk reaches the last one.
  EXPECT_TRUE(IsScriptPathAllowed(second + "/x.txt"));
  // Nothing in the test made this folder; judging a path did.
  EXPECT_TRUE(fs::is_directory(second));
  EXPECT_TRUE(IsScriptPathAllowed(f.safe + "/x.txt"));
  EXPECT_EQ(LastSafePathItem(), f.safe);
  SafePathList() = f.safe + ";;" + second;
  EXPECT_EQ(LastSafePathItem(), "");
}

TEST_F(ScriptSandboxTest, BareNamesGoToTheFirstWritableSafeFolder) {
  // Unlike the walk that judges paths, the choice of default folder passes over a missing entry.
  SafePathList() = f.outside + "/not-there;" + f.safe;
  EXPECT_EQ(DefaultScriptFolder(), f.safe);
  EXPECT_EQ(QualifyScriptPath("report.txt"), f.safe + "/report.txt");
  EXPECT_EQ(QualifyScriptPath("TMP/x.txt"), f.safe + "/TMP/x.txt");
  EXPECT_EQ(QualifyScriptPath("/abs/x.txt"), "/abs/x.txt");
  // The probe for write access must leave no file behind.
  EXPECT_FALSE(fs::exists(f.safe + "/_brantovale_temp_writeability_test.testfile"));
  SafePathList().clear();
  EXPECT_EQ(DefaultScriptFolder(), AutomationFilesFolder());
  EXPECT_TRUE(fs::is_directory(AutomationFilesFolder()));
  // Holds only after DefaultScriptFolder() has run, which fills the empty list.
  EXPECT_EQ(SafePathList(), AutomationFilesFolder());
}

TEST_F(ScriptSandboxTest, NextItemCutsEntriesAtAnySeparator) {
  const std::string list = "a\rb\nc;d";
  std::size_t position = 0;
  std::string entry;
  std::string seen;
  while (NextSafePathItem(list, position, entry)) seen += entry + "|";
  EXPECT_EQ(seen, "a|b|c|d|");
  // With no separator after "d", position stops at 7, the length of the list.
  EXPECT_EQ(position, list.size());
}

}  // namespace

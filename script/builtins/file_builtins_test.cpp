/*
 * Runs small scripts against real folders and checks three things: the text main answers, the
 * files left on disk, and the number of file handles still registered. A script error comes back
 * as text such as "error 24", so refusals are compared like ordinary results. Tests that run
 * several sources call Fresh between them.
 */
#include "script/builtins/file_builtins.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "script/builtins/sandbox_test_util.h"
#include "script/builtins/script_handles.h"
#include "script/compiler/compiler_test_util.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;
using sandbox_test::SandboxFolders;
using sandbox_test::TextValue;

class FileBuiltinsTest : public script_test::ScriptTest {
 protected:
  // A compile error is returned as text with a prefix, so that it shows up in the failed
  // comparison and is not mistaken for a script error.
  std::string Run(const std::string& source, script_test::Arguments arguments = {}) {
    const std::string error = Compile(source);
    if (!error.empty()) return "compile: " + error;
    return Call("main", std::move(arguments));
  }
  void Fresh() {
    DisposeScript();
    NewScript();
  }
  // The whole line must match, including the count and the wording.
  bool Logged(const std::string& line) const {
    const auto& lines = script_test::LoggedErrors();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Relative script names land in f.safe; f.outside is the folder that scripts must not reach.
  SandboxFolders f;
};

TEST_F(FileBuiltinsTest, WritesReadsLinesMovesAndClosesInsideTheSandbox) {
  const std::string source =
      "on main\n"
      " let fd = File_Open(\"notes.txt\", \"w\")\n"
      " File_Write(fd, \"abc\\r\\ndef\\nlast\")\n"
      " File_Close(fd)\n"
      " let fd = File_Open(\"notes.txt\", \"r\")\n"
      " let t = \"\"\n"
      " foreach i in (1, 4)\n  let t += File_ReadLine(fd) + \"|\"\n endfor\n"
      " let t += File_GetLength(fd) + \"|\"\n let t += File_GetMark(fd)\n"
      " File_SetMark(fd, 5)\n"
      " let t += \"|\" + File_Read(fd, 3)\n let t += \"|\" + File_Path(fd)\n"
      " File_Close(fd)\n"
      " return t + \"|\" + File_Move(\"notes.txt\", \"moved/notes.txt\")\n"
      "end\n";
  // File_Move does not create folders, so the destination has to exist beforehand.
  fs::create_directories(f.safe + "/moved");
  // The first line keeps its "\r" while the "\n" after it is skipped, and the fourth read, at the
  // end, gives empty text. The length is 5 + 4 + 4 = 13, and mark 5 is where "def" begins.
  EXPECT_EQ(Run(source), "abc\r|def\n|last||13|13|def|" + f.safe + "/notes.txt|0");
  EXPECT_FALSE(fs::exists(f.safe + "/notes.txt"));
  EXPECT_EQ(ReadTextFile(f.safe + "/moved/notes.txt"), "abc\r\ndef\nlast");
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kFile), 0u);
}

TEST_F(FileBuiltinsTest, ReadLineDropsAByteOrderMarkAndJoinsLongLines) {
  // Longer than two read pieces of 2048, so the line has to be joined from three; the expected
  // 5001 includes its newline.
  const std::string longLine(5000, 'x');
  WriteTextFile(f.safe + "/bom.txt", "\xEF\xBB\xBF" "first\r\n" + longLine + "\n");
  EXPECT_EQ(Run("on main\n let fd = File_Open(\"bom.txt\", \"r\")\n let a = File_ReadLine(fd)\n"
                " let b = File_ReadLine(fd)\n File_Close(fd)\n return a + Length(b)\nend\n"),
            "first\r5001");
}

TEST_F(FileBuiltinsTest, EscapesAreRefusedWithPrivilegeViolation) {
  // The link lies inside the sandbox by name but leads outside, so judging the path's text alone
  // would let it pass.
  fs::create_directory_symlink(f.outside, f.safe + "/link");
  WriteTextFile(f.outside + "/secret.txt", "secret");
  // The "-sibling" path begins with the same characters as the sandbox folder, which catches a
  // comparison by bare text prefix. The last two try to climb out of the pseudo-folders.
  const std::string attempts[] = {
      "../outside/secret.txt", f.safe + "/../outside/secret.txt", f.outside + "/secret.txt",
      "link/secret.txt",       f.safe + "-sibling/x.txt",         "run.bat",
      "CACHE/../x.txt",        "TMP/../../x.txt",
  };
  for (const std::string& path : attempts) {
    // Mode "w" would replace the file, so the unchanged secret below also shows that the refusal
    // came before any change on disk.
    EXPECT_EQ(Run("on main(p)\n return File_Open(p, \"w\")\nend\n", {TextValue(path)}), "error 24") << path;
    Fresh();
  }
  EXPECT_EQ(ReadTextFile(f.outside + "/secret.txt"), "secret");
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kFile), 0u);
}

TEST_F(FileBuiltinsTest, ModesCreateAppendAndRefuseAsAsked) {
  const std::string source =
      "on main\n"
      " let t = \"\"\n"
      " let fd = File_Open(\"log.txt\", \"a\")\n File_Write(fd, \"one\")\n File_Close(fd)\n"
      " let fd = File_Open(\"log.txt\", \"a\")\n File_Write(fd, \"two\")\n File_Close(fd)\n"
      " let fd = File_Open(\"log.txt\", \"W\")\n let t += File_Write(fd, \"x\") <> 0\n File_Close(fd)\n"
      " let a = File_Open(\"TMP/scratch.txt\", \"w\")\n let b = File_Open(\"TMP/scratch.txt\", \"w\")\n"
      " let t += \" \" + (File_Path(a) <> File_Path(b))\n File_Close(a)\n File_Close(b)\n"
      " let c = File_Open(\"CACHE/page.txt\", \"w\")\n let t += \" \" + File_Path(c)\n File_Close(c)\n"
      " return t + \" \" + CreateFolder(\"" + f.safe + "\", \"made\") + CreateFolder(\"" + f.safe + "\", \"made\")\n"
      "end\n";
  // The first 1 says that writing through mode "W" failed, the second that two opens of one TMP
  // name gave different paths. The closing 11 is two CreateFolder answers: the folder made, then
  // found in place.
  EXPECT_EQ(Run(source), "1 1 " + ScriptCacheFolder() + "/page.txt 11");
  // Both appends are kept, and opening with "W" has neither emptied nor changed the file.
  EXPECT_EQ(ReadTextFile(f.safe + "/log.txt"), "onetwo");
  EXPECT_TRUE(fs::is_directory(f.safe + "/made"));
  // r+ needs the file: the null handle, which no built-in accepts.
  Fresh();
  EXPECT_EQ(Run("on main\n return File_Close(File_Open(\"missing.txt\", \"r+\"))\nend\n"), "error 42");
  EXPECT_FALSE(fs::exists(f.safe + "/missing.txt"));
}

TEST_F(FileBuiltinsTest, ForgedOrClosedHandlesAreNotFound) {
  // A number that no File_Open handed out gets the same error as a handle already closed.
  EXPECT_EQ(Run("on main\n return File_ReadLine(12345)\nend\n"), "error 42");
  Fresh();
  EXPECT_EQ(Run("on main\n let fd = File_Open(\"a.txt\", \"w\")\n File_Close(fd)\n return File_Write(fd, \"x\")\nend\n"),
            "error 42");
}

TEST_F(FileBuiltinsTest, UnloadClosesAndReportsWhatTheScriptLeftOpen) {
  const std::string source =
      "on main\n"
      " let a = File_Open(\"a.txt\", \"bw\")\n File_Write(a, \"buffered\")\n"
      " let b = File_Open(\"b.txt\", \"w\")\n"
      " let c = File_Open(\"c.txt\", \"w\")\n File_Close(c)\n"
      "end\n";
  // This main has no return statement, and its answer is then 1.
  EXPECT_EQ(Run(source), "1");
  // Three files were opened and c was closed, which leaves a and b.
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kFile), 2u);
  ReportLeakedHandles(mCompiler, "Test");
  EXPECT_TRUE(Logged("[ERROR] Script 'Test' leaked 2 File handles. Use File_Close on your File handles"));
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kFile), 0u);
  // The script never closed this buffered file, so its text shows that freeing the handle wrote
  // the waiting output.
  EXPECT_EQ(ReadTextFile(f.safe + "/a.txt"), "buffered");
}

TEST_F(FileBuiltinsTest, NoRemoteModeAndPlainExpressionsMayNotOpenFiles) {
  gNoRemoteMode = true;
  EXPECT_EQ(Run("on main\n return File_Open(\"a.txt\", \"w\")\nend\n"), "error 24");
  // The flag is global and must be off again, or the second half would be refused for the wrong
  // reason.
  gNoRemoteMode = false;
  Fresh();
  // Set after Fresh, so that it applies to the script about to run.
  mCompiler->mNoFileAccess = true;
  EXPECT_EQ(Run("on main\n return File_Open(\"a.txt\", \"w\")\nend\n"), "error 24");
  EXPECT_FALSE(fs::exists(f.safe + "/a.txt"));
}

}  // namespace

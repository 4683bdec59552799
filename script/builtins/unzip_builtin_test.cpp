/*
 * Checks the Unzip built-in from a script's call down to the files on disk. MakeZip writes
 * archives with Python, the fixture's Unzip compiles and calls a small script, and the tests
 * compare the answer and then look at the folders. "1" stands for success, "0" for a failed
 * extraction and "error 24" for a path the sandbox refuses. Two tests also go below the script
 * level, calling UnzipToFolder and ResolveScriptFolderPrefix directly.
 */
#include "script/builtins/unzip_builtin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"
#include "script/builtins/sandbox_test_util.h"
#include "script/compiler/compiler_test_util.h"
#include "storage/file_test_util.h"
#include "storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using sandbox_test::SandboxFolders;
using sandbox_test::TextValue;

// A zip archive at path made by Python's zipfile (an independent writer), with the entries
// (name, contents) in order; a name ending in "/" is a folder entry.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  // With -c, sys.argv[0] is "-c" itself, so the path is argv[1] and names and contents alternate
  // from argv[2]. On Linux writestr stores a name as given, with its "..", leading "/" or
  // backslashes, which the refusal test depends on.
  std::vector<std::string> argv = {"python3", "-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                   "    for i in range(2, len(sys.argv), 2): z.writestr(sys.argv[i], sys.argv[i + 1])\n",
                                   path};
  for (const auto& [name, contents] : entries) {
    argv.push_back(name);
    argv.push_back(contents);
  }
  // A failed assertion leaves only MakeZip; the calling test goes on without the archive.
  ASSERT_TRUE(RunOracle(argv).has_value()) << path;
}

class UnzipTest : public script_test::ScriptTest {
 protected:
  // Starts a fresh script on each call, so one test can unzip several times. The answer is the
  // script's result as text.
  std::string Unzip(const std::string& archive, const std::string& destination) {
    DisposeScript();
    NewScript();
    const std::string error = Compile("on main(a, d)\n return Unzip(a, d)\nend\n");
    // The prefix keeps a compile error from being taken for an answer of Unzip.
    if (!error.empty()) return "compile: " + error;
    return Call("main", {TextValue(archive), TextValue(destination)});
  }
  SandboxFolders f;
};

TEST_F(UnzipTest, ExtractsEveryEntryMakingTheFoldersAboveIt) {
  // Only "empty/" has a folder entry; dir and dir/sub must be made from the file's own path.
  MakeZip(f.safe + "/a.zip", {{"top.txt", "top"}, {"dir/sub/file.txt", "deep"}, {"empty/", ""}});
  EXPECT_EQ(Unzip(f.safe + "/a.zip", f.safe + "/out"), "1");
  EXPECT_EQ(ReadTextFile(f.safe + "/out/top.txt"), "top");
  EXPECT_EQ(ReadTextFile(f.safe + "/out/dir/sub/file.txt"), "deep");
  EXPECT_TRUE(fs::is_directory(f.safe + "/out/empty"));
  // An earlier destination is moved out of the way first: nothing of it stays.
  MakeZip(f.safe + "/b.zip", {{"only.txt", "b"}});
  EXPECT_EQ(Unzip(f.safe + "/b.zip", f.safe + "/out"), "1");
  EXPECT_FALSE(fs::exists(f.safe + "/out/top.txt"));
  EXPECT_EQ(ReadTextFile(f.safe + "/out/only.txt"), "b");
}

TEST_F(UnzipTest, EntriesThatLeaveTheDestinationAreRefused) {
  // The names need not really escape: "dir\..\escaped.txt" and "C:/escaped.txt" would stay below
  // the destination here, but are refused as well.
  for (const char* name : {"../escaped.txt", "dir/../../escaped.txt", "/tmp/escaped.txt", "dir\\..\\escaped.txt",
                           "C:/escaped.txt", "./x/../../escaped.txt"}) {
    MakeZip(f.safe + "/evil.zip", {{"first.txt", "kept"}, {name, "evil"}});
    // The destination lies two levels below f.safe, so that one step too far up lands in out and
    // two land in f.safe; the next two checks look in both places.
    EXPECT_EQ(Unzip(f.safe + "/evil.zip", f.safe + "/out/inner"), "0") << name;
    EXPECT_FALSE(fs::exists(f.safe + "/out/escaped.txt")) << name;
    EXPECT_FALSE(fs::exists(f.safe + "/escaped.txt")) << name;
    EXPECT_EQ(ReadTextFile(f.safe + "/out/inner/first.txt"), "kept") << name;  // what came before stays
  }
  EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
}

TEST_F(UnzipTest, FailuresAnswerZeroAndPathsOutsideTheSandboxAreRefused) {
  MakeZip(f.safe + "/empty.zip", {});
  // An archive without entries is a valid zip file, yet it answers 0 like a broken one.
  EXPECT_EQ(Unzip(f.safe + "/empty.zip", f.safe + "/out"), "0");
  WriteTextFile(f.safe + "/not.zip", "this is no archive");
  EXPECT_EQ(Unzip(f.safe + "/not.zip", f.safe + "/out"), "0");
  EXPECT_EQ(Unzip(f.safe + "/missing.zip", f.safe + "/out"), "0");
  MakeZip(f.safe + "/a.zip", {{"x.txt", "x"}});
  EXPECT_EQ(Unzip(f.safe + "/a.zip", f.safe + "/no/such/parent/out"), "1");  // folders are made
  EXPECT_EQ(Unzip(f.safe + "/a.zip", f.outside + "/out"), "error 24");
  // No archive was made there, and a missing one inside the sandbox answers 0, so the 24 shows
  // that the path itself was refused.
  EXPECT_EQ(Unzip(f.outside + "/a.zip", f.safe + "/out"), "error 24");
  EXPECT_FALSE(fs::exists(f.outside + "/out"));
  // An archive that inflates past the limit stops there.
  MakeZip(f.safe + "/big.zip", {{"big.txt", std::string(100000, 'z')}});
  // Called directly because the script's Unzip takes no limit. The 100000 equal bytes deflate to
  // far less than 50000, so only a count of the inflated bytes can stop this.
  EXPECT_FALSE(UnzipToFolder(f.safe + "/big.zip", f.safe + "/big", 50000));
}

// The prefix counts only in capitals and at the very start. A ".." component becomes "---"
// together with its separator, so "../../x" gives "------x", while dots inside a name such as
// "a..b" stay.
TEST_F(UnzipTest, TemporaryAndCacheNamesStayInTheirFolders) {
  struct Case {
    std::string given, expected;
  };
  const std::string temp = PrivateTempFolder();
  // The temporary folder's path already ends in "/"; this one needs it added.
  const std::string cache = ScriptCacheFolder() + "/";
  const std::vector<Case> cases = {
      {"TMP/a.zip", temp + "a.zip"},           {"TMP/..\\x.txt", temp + "---x.txt"},
      {"TMP/../../x", temp + "------x"},       {"CACHE/sub/../y", cache + "sub/---y"},
      {"TMP/..", temp + "---"},                {"tmp/a.zip", "tmp/a.zip"},
      {"/abs/TMP/a.zip", "/abs/TMP/a.zip"},    {"TMP/a..b", temp + "a..b"},
  };
  for (const Case& c : cases) {
    // The prefix is replaced in place, so the case keeps its own text for the failure message.
    std::string path = c.given;
    ResolveScriptFolderPrefix(path);
    EXPECT_EQ(path, c.expected) << c.given;
  }
  // Written under the real path and unzipped under the prefix, which shows that Unzip resolves
  // both of its arguments.
  MakeZip(temp + "t.zip", {{"in.txt", "temp"}});
  EXPECT_EQ(Unzip("TMP/t.zip", "TMP/out"), "1");
  EXPECT_EQ(ReadTextFile(temp + "out/in.txt"), "temp");
}

}  // namespace

// Temporary text files: names by kind, private creation (0600, never through a link or
// over an existing name), title-based names and their cleaning, and the failure path.
#include "storage/text_file_temp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>

#include "foundation/object.h"
#include "foundation/pstring.h"
#include "storage/file_test_util.h"
#include "storage/temp_folder.h"

namespace {

// A path with no '/' comes back whole: rfind gives npos, and npos + 1 wraps round to 0.
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Packs the first character into the top byte, so "HTML" gives 0x48544D4C. The casts to uint8_t
// keep a byte above 127 from being sign-extended over its neighbours. The text needs at least four
// characters, which is why shorter kinds such as "PDF " carry their blank.
FourCharCode CodeOf(const char* text) {
  return FourCharCode(std::uint8_t(text[0])) << 24 | FourCharCode(std::uint8_t(text[1])) << 16 |
         FourCharCode(std::uint8_t(text[2])) << 8 | FourCharCode(std::uint8_t(text[3]));
}

TEST(TextFileTemp, MakeTempFileNamesByKindInThePrivateFolder) {
  const struct {
    const char* kind;
    const char* pattern;
  } cases[] = {
      {"HTML", R"(Brantovale\.[A-Za-z0-9]{12}\.html)"}, {"JPEG", R"(Image [A-Za-z0-9]{12}\.jpeg)"},
      {"JSON", R"(Data [A-Za-z0-9]{12}\.json)"},        {"PDF ", R"(Document [A-Za-z0-9]{12}\.pdf)"},
      {"PNG ", R"(Image [A-Za-z0-9]{12}\.png)"},        {"QIF ", R"(Statement [A-Za-z0-9]{12}\.qif)"},
      {"SQL ", R"(Data [A-Za-z0-9]{12}\.sql)"},         {"XML ", R"(Data [A-Za-z0-9]{12}\.xml)"},
      {"XMLX", R"(Data [A-Za-z0-9]{12}\.xmlix)"},       {"plst", R"(Brantovale\.[A-Za-z0-9]{12}\.plist)"},
      {"TEXT", R"(TempText[A-Za-z0-9]{12}\.txt)"},      {"abcd", R"(TempText[A-Za-z0-9]{12}\.txt)"},
  };
  const std::string folder = PrivateTempFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Owned<CTextFile> made(MakeTempFile(CodeOf(c.kind)));
    ASSERT_NE(made, nullptr);
    std::string path = made->GetPath();
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    EXPECT_TRUE(std::regex_match(FileNameOf(path), std::regex(c.pattern))) << path;
    EXPECT_TRUE(made->IsOpen());
    EXPECT_TRUE(made->crlfLineEnds);
    struct stat info {};
    // lstat reports on the directory entry itself, so a link standing at this path would show its
    // own mode and not its target's. The 0777 mask then drops the file type bits before the
    // comparison.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST(TextFileTemp, TempFileIsWritableAndReadable) {
  Owned<CTextFile> made(MakeTempFile(MakeFourCharCode("TEXT")));
  ASSERT_NE(made, nullptr);
  Owned<CTextFile> other(MakeTempFile(MakeFourCharCode("TEXT")));
  ASSERT_NE(other, nullptr);
  // Compares the characters and not the pointers. Both files exist at this point, so two requests
  // for the same kind must have drawn different random parts.
  EXPECT_STRNE(made->GetPath(), other->GetPath());
  // The '\r' line end becomes CR LF because the file comes with crlfLineEnds set. The file is
  // closed before it is read back, so that no output can still be waiting in it.
  ASSERT_EQ(made->WriteLine("line", -1, '\r'), noErr);
  ASSERT_EQ(made->Close(), noErr);
  EXPECT_EQ(ReadTextFile(made->GetPath()), "line\r\n");
}

TEST(TextFileTemp, MakeTempFileGivesUpWithoutAPrivateFolder) {
  // The value is copied into a string because the setenv below may invalidate the pointer getenv
  // returned.
  std::string saved = std::getenv("TMPDIR");
  std::string blocker = saved + "/not-a-folder";
  WriteTextFile(blocker, "x");
  // With TMPDIR naming a regular file, no folder can be made or found beneath it, so each attempt
  // to create a file must fail.
  setenv("TMPDIR", blocker.c_str(), 1);
  LogRecorder log;
  CTextFile* file = MakeTempFile(MakeFourCharCode("TEXT"));
  // TMPDIR is restored before the checks, so a failed check cannot leave later tests with a broken
  // folder.
  setenv("TMPDIR", saved.c_str(), 1);
  EXPECT_EQ(file, nullptr);
  // One message for the whole call, however many attempts it made.
  EXPECT_EQ(log.Count("[ERROR] failed to create a temp file"), 1);
}

TEST(TextFileTemp, NamedTempFileNames) {
  // With ".html" this title makes 255 bytes, past the limit of 250. The name keeps 19 'h', a '-'
  // and the last 230 bytes, which are 75 'h', 150 't' and the 5 of ".html": 19 + 1 + 230 = 250.
  const std::string longTitle = std::string(100, 'h') + std::string(150, 't');  // 250 bytes
  const struct {
    std::string title;
    int n;
    std::string name;
  } cases[] = {
      {"a/b:c", 0, "a-b-c.html"},
      {"a/b:c", 1, "a-b-c-1.html"},
      {"<>:\"/\\|[]'*$", 0, "------------.html"},
      {"caf\xC3\xA9\x01 ", 2, "caf--- -2.html"},
      {longTitle, 0, std::string(19, 'h') + "-" + std::string(75, 'h') + std::string(150, 't') + ".html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Str255 title;
    StringToPStr(c.title, title);
    std::string name = NamedTempFileName(title, c.n);
    EXPECT_EQ(name, c.name);
    EXPECT_LE(name.size(), 250u);
  }
}

TEST(TextFileTemp, MakeNamedTempFileTakesTheNextFreeNameAndNeverFollowsALink) {
  const std::string folder = PrivateTempFolder();
  // The temporary folder is the process's: names an earlier run of this test took are freed.
  for (const char* taken : {"a-b-c.html", "a-b-c-1.html", "a-b-c-2.html", "a-b-c-3.html"})
    std::filesystem::remove(folder + taken);
  Str255 title;
  StringToPStr("a/b:c", title);
  Owned<CTextFile> first(MakeNamedTempFile(MakeFourCharCode("HTML"), title));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->GetPath()), folder + "a-b-c.html");
  // The first file is still on disk, so its name is taken and the search moves on to "-1".
  Owned<CTextFile> second(MakeNamedTempFile(MakeFourCharCode("HTML"), title));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second->GetPath()), folder + "a-b-c-1.html");

  // A link planted under the next name is passed over, and its target is left alone.
  std::string target = std::string(std::getenv("TMPDIR")) + "/target.txt";
  WriteTextFile(target, "keep");
  // The link points to an existing file, so a plain open for writing would reach the target and
  // could overwrite "keep".
  ASSERT_EQ(symlink(target.c_str(), (folder + "a-b-c-2.html").c_str()), 0);
  Owned<CTextFile> third(MakeNamedTempFile(MakeFourCharCode("HTML"), title));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(std::string(third->GetPath()), folder + "a-b-c-3.html");
  EXPECT_EQ(ReadTextFile(target), "keep");

  // Other kinds do not use the title.
  Owned<CTextFile> text(MakeNamedTempFile(MakeFourCharCode("TEXT"), title));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(std::regex_match(FileNameOf(text->GetPath()), std::regex(R"(TempText[A-Za-z0-9]{12}\.txt)")));
}

TEST(TextFileTemp, WriteStringToTempFileGivesTheFilesSpec) {
  // The length is given because the zero byte would end a C string after 18 bytes; all 24 must
  // arrive in the file.
  const std::string text = std::string("body\r\nwith a zero \0 byte", 24);
  CFileSpec* spec = WriteStringToTempFile(text);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(ReadTextFile(spec->GetPathString()), text);
  EXPECT_TRUE(std::regex_match(FileNameOf(spec->GetPathString()), std::regex(R"(TempText[A-Za-z0-9]{12}\.txt)")));
  spec->Dispose();
}

}  // namespace

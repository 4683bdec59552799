/*
 * Covers file names, paths, quoting, title case, temporary files and the host and session name.
 * Expected values are mostly tables of literals, while quoting is also read back by a real shell,
 * and the host test asks the system for its names. Tests that install a hook set it to null again,
 * since hooks are shared by the whole process.
 */
#include "foundation/name_utils.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "foundation/pstring.h"

namespace {

std::string Text(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Builds a string with a length byte. text may have at most 255 bytes: a longer one would wrap the
// length and be copied past a Str255.
void SetP(StringPtr p, const std::string& text) {
  p[0] = static_cast<unsigned char>(text.size());
  std::memcpy(p + 1, text.data(), text.size());
}

// The first line a shell command prints, or "" when it cannot run. The shell is the point
// here: the quoting under test is for texts that a shell reads.
std::string FirstLineOf(const std::string& command) {
  std::optional<std::string> output = RunOracle({"sh", "-c", command});
  if (!output) return {};
  // Without a line break find gives npos, and substr then returns the whole output.
  return output->substr(0, output->find('\n'));
}

TEST(SanitiseFileNameTest, ReplacesUnsafeBytesAndRefusesDotNames) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Sales: 2024/Q1  ", "Sales- 2024-Q1"},
      {"a<b>c\"d\\e|f[g]h'i*j$k", "a-b-c-d-e-f-g-h-i-j-k"},
      {"tab\there\x7F", "tab-here\x7F"},
      {"caf\xC3\xA9", "caf--"},  // bytes of 128 and more
      {"..", ""},
      {".", ""},
      {". ", ""},               // trailing blank goes first
      {"   ", ""},
      {"../etc", "..-etc"},     // no separator survives
      {"...", "..."},
  };
  for (const Case& c : cases) {
    Str255 name;
    SetP(name, c.in);
    // The returned length and the stored length byte are checked separately, so a disagreement
    // between them shows.
    EXPECT_EQ(SanitiseFileName(name), int(c.out.size())) << c.in;
    EXPECT_EQ(Text(name), c.out) << c.in;
  }
}

TEST(PathNameTest, FileNameAndDisplayName) {
  Str255 path;
  Str255 out;
  SetP(path, "/home/user/Books 2024.bvd");
  FileNameOfPath(path, out);
  EXPECT_EQ(Text(out), "Books 2024.bvd");
  SetP(path, "plain");
  FileNameOfPath(path, out);
  EXPECT_EQ(Text(out), "plain");
  // Nothing follows the last '/', so the name is empty; the folder name is not used instead.
  SetP(path, "folder/");
  FileNameOfPath(path, out);
  EXPECT_EQ(Text(out), "");

  // Stands in for the file-type table with two known extensions. A lambda without captures is
  // needed, as the hook is a plain function pointer.
  SetKnownExtensionTest([](const char* extension) { return std::strcmp(extension, "bvd") == 0 || std::strcmp(extension, "html") == 0; });
  struct Case {
    const char* path;
    const char* shown;
  };
  // In "Books.2024.bvd" the first dot is 9 bytes from the end, too far for an extension, so the
  // name stays whole. In ".bvd" the dot comes first and nothing is left.
  const Case cases[] = {
      {"/home/user/Books.bvd", "Books"},
      {"/home/user/Books.html", "Books"},        // dot among the last 5 bytes
      {"/home/user/Books.xyz", "Books.xyz"},     // unknown extension
      {"/home/user/Books.2024.bvd", "Books.2024.bvd"},  // the first dot decides
      {"/home/user/.bvd", ""},
      {"Books", "Books"},
  };
  for (const Case& c : cases) {
    DisplayNameOfPath(c.path, out);
    EXPECT_EQ(Text(out), c.shown) << c.path;
  }
  // Serves two ends: it tests the case without a hook and leaves none behind for other tests.
  SetKnownExtensionTest(nullptr);
  DisplayNameOfPath("/a/Books.bvd", out);
  EXPECT_EQ(Text(out), "Books.bvd");

  // 254 + 2 bytes are one too many. A cut at 255 would split the last letter, so 254 bytes remain.
  std::string longName = "/x/" + std::string(254, 'a') + "\xC3\xA9";  // 256 bytes: cut whole
  DisplayNameOfPath(longName.c_str(), out);
  EXPECT_EQ(Text(out), std::string(254, 'a'));
}

TEST(QuotingTest, FormatQuotedEnclosesTheText) {
  Str255 text;
  Str255 out;
  SetP(text, "Main Street");
  FormatQuoted("Open %#s now", out, text);
  EXPECT_EQ(Text(out), "Open \"Main Street\" now");
  // The longest possible input: 253 bytes are kept so that the closing quotation mark still fits.
  SetP(text, std::string(255, 'q'));
  FormatQuoted("%#s", out, text);
  EXPECT_EQ(Text(out), "\"" + std::string(253, 'q') + "\"");
}

TEST(QuotingTest, QuoteScriptArgumentStaysOneLiteralShellWord) {
  struct Case {
    std::string text;
    std::string quoted;
    std::string read;  // what a shell makes of the quoted word
  };
  // The fourth case would run commands if '$' or a backquote were left bare. The leading '-' and
  // the apostrophe are really changed, so there the shell reads something other than the original
  // text.
  const Case cases[] = {
      {"-5", "\"=5\"", "=5"},
      {"Bob's", "\"Bob\xE2\x80\x99s\"", "Bob\xE2\x80\x99s"},
      {"say \"hi\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
      {"$(touch x) `id` \\", "\"\\$(touch x) \\`id\\` \\\\\"", "$(touch x) `id` \\"},
      {"a-b", "\"a-b\"", "a-b"},
  };
  // Where no shell can be run, only the comparison with the literal quoting is made.
  bool haveShell = FirstLineOf("printf ok") == "ok";
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteScriptArgument(c.text), c.quoted) << c.text;
    if (haveShell) {
      // printf repeats '%s' for further arguments, so a text split into several words would come
      // back without its blanks.
      EXPECT_EQ(FirstLineOf("printf '%s' " + c.quoted), c.read) << c.text;
    }
  }
}

TEST(TitleCaseWideTest, UpperAfterBlankLowerElsewhere) {
  std::u16string text = u"jOHN o'BRIEN émile ÉCOLE";
  TitleCaseWide(text.data(), text.size());
  EXPECT_EQ(text, u"John O'brien Émile École");
  std::u16string partial = u"ab cd";
  // The count ends before the blank. Had the whole text been handled, the 'c' would be a capital
  // as well.
  TitleCaseWide(partial.data(), 2);  // only the count given
  EXPECT_EQ(partial, u"Ab cd");
}

// The maker is a function pointer and cannot carry data, so the fake records the type it was asked
// for in this global.
std::string sMadeType;
std::string MakeFake(FourCharCode type) {
  // Unpacks the code from the highest byte down and adds a terminator, which makes it comparable
  // with text such as "PDF ".
  char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
  sMadeType = code;
  return "/tmp/fake";
}

TEST(TempFileForTest, KindChoosesTheType) {
  struct Case {
    const char* kind;
    const char* type;
  };
  // "text" and "HTML" are in no row of the table; the second shows that upper case does not match.
  const Case cases[] = {{"html", "HTML"}, {"html-nocss", "HTML"}, {"pdf", "PDF "}, {"png", "PNG "},
                        {"xml", "XML "},  {"xml-noremote", "XML "}, {"text", "TEXT"}, {"HTML", "TEXT"}};
  SetTempFileMaker(MakeFake);
  for (const Case& c : cases) {
    EXPECT_EQ(TempFileFor(c.kind), "/tmp/fake");
    EXPECT_EQ(sMadeType, c.type) << c.kind;
  }
  SetTempFileMaker(nullptr);
  EXPECT_EQ(TempFileFor("pdf"), "");  // nothing to make it with: no path
}

TEST(HostAndSessionNameTest, HostThenLoginName) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // id -un names the effective user, the same one the function looks up.
  std::string user = FirstLineOf("id -un 2>/dev/null");
  char buffer[200];
  HostAndSessionName(buffer, sizeof buffer);
  // The host part is limited to 80 bytes before the login name is added, so a long host name
  // cannot push it out.
  std::string expected = std::string(host).substr(0, 80) + (user.empty() ? "" : "/" + user);
  EXPECT_EQ(std::string(buffer), expected);

  // Five bytes hold four characters and the terminator.
  char small[5];
  HostAndSessionName(small, sizeof small);
  EXPECT_EQ(std::string(small), expected.substr(0, 4));
}

}  // namespace

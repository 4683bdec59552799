// The archive codec: members written here read back byte for byte, and an independent
// reader (Python's zlib) agrees on every member; gzip files with a name read as members;
// member names keep to their destination; damaged archives are refused leaving nothing.
#include "documents/gzip_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>
#include <zlib.h>

#include "foundation/byte_order.h"
#include "storage/data_file.h"
#include "storage/file_spec.h"
#include "storage/file_test_util.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;

using Member = std::pair<std::string, std::string>;  // name, content

// The fixed seed gives the same bytes on each run. About one byte in seven is arbitrary and the
// rest are 'a' to 'd', so the data compresses but is not trivial.
std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = char(random() % 7 == 0 ? random() : 'a' + random() % 4);
  return bytes;
}

// Every file below folder, relative path -> content.
std::vector<Member> Tree(const std::string& folder) {
  // Only regular files are listed, so an empty folder left behind does not show; tests that care
  // about folders look at the directory itself. The result is sorted because the iteration order
  // is unspecified.
  std::vector<Member> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files.emplace_back(fs::relative(entry.path(), folder).string(), ReadTextFile(entry.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Each test gets a scratch folder with src for source files and dest for results. Archive writes
// members through AddFileToGzipArchive and returns the archive's bytes, which a test may damage
// before Extract writes them to a second file and reads them back. Extract leaves the
// destination's path in finalPath, where a rename shows.
class ArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch = MakeScratchFolder();
    fs::create_directory(scratch + "/src");
    fs::create_directory(scratch + "/dest");
    dest = scratch + "/dest";
  }
  void TearDown() override { fs::remove_all(scratch); }

  // An archive of the members, each written from a source file whose extension is the
  // member name's (so a picture is stored).
  std::string Archive(const std::vector<Member>& members) {
    // One path for all calls, so a later call replaces the archive of an earlier one. The returned
    // bytes stay valid, and the listing test reads the file itself.
    const std::string path = scratch + "/archive.bvgz";
    CDataFile archive(path.c_str());
    EXPECT_EQ(archive.CreateReplacing(0, 0, false), noErr);
    EXPECT_EQ(archive.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    std::uint64_t counter = 0;
    for (const Member& member : members) {
      // A name without a dot, such as "Old Books", gives a source file without an extension. The
      // member name is passed separately and does not depend on the source's name.
      const std::size_t dot = member.first.rfind('.');
      const std::string source =
          scratch + "/src/source" + (dot == std::string::npos ? std::string() : member.first.substr(dot));
      WriteTextFile(source, member.second);
      CDataFile file(source.c_str());
      EXPECT_EQ(file.Open(GENERIC_READ), noErr);
      EXPECT_EQ(AddFileToGzipArchive(&file, &archive, member.first.c_str(), &counter), noErr);
      file.Close();
    }
    archive.Close();
    return ReadTextFile(path);
  }

  // Extracts archive bytes into the destination folder (or a destination file).
  OSErr Extract(const std::string& bytes, const std::string& destination = "", bool renameFirst = false) {
    const std::string path = scratch + "/in.bvgz";
    WriteTextFile(path, bytes);
    CDataFile archive(path.c_str());
    EXPECT_EQ(archive.Open(GENERIC_READ), noErr);
    CXDataFile target((destination.empty() ? dest : destination).c_str());
    // A destination folder is handed over unopened. A destination file must exist and be open for
    // reading and writing before the extraction.
    if (!destination.empty()) {
      EXPECT_EQ(target.CreateReplacing(0, 0, false), noErr);
      EXPECT_EQ(target.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    }
    const OSErr error = ExtractGzipArchive(&archive, &target, 0, false, renameFirst);
    // Read after the extraction and not taken from the argument, since renameFirst may have given
    // the file another name.
    finalPath = target.GetPath();
    target.Close();
    archive.Close();
    return error;
  }

  std::string scratch, dest, finalPath;
};

// The independent reader of the layout (Python's zlib), from the repository's tools.
std::string ReaderPath() {
  // The environment variable wins over the path compiled in, so the test can run against a source
  // tree in another place.
  const char* source = std::getenv("BV_SOURCE_DIR");
  return std::string(source ? source : BV_SOURCE_DIR) + "/tools/read_archive.py";
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (pipe) {
    // A command that ends with a nonzero status fails the test here, so callers need to check only
    // the output.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return output;
}

std::string Sha256(const std::string& bytes) {
  // The process id keeps test processes that run at the same time from sharing this file.
  const std::string path = fs::temp_directory_path() / ("sha-" + std::to_string(getpid()));
  WriteTextFile(path, bytes);
  std::string sum = RunCommand("sha256sum '" + path + "'");
  fs::remove(path);
  // sha256sum prints 64 hex digits followed by the file name; only the digits are kept.
  return sum.substr(0, 64);
}

TEST_F(ArchiveTest, MembersReadBackWholeAndAgreeWithAnIndependentReader) {
  // The sizes probe the chunk and padding edges. 65,536 and 131,072 are whole chunks without
  // padding. 100 is padded to 128. 65,536 + 129 leaves 129 bytes, stored as two pieces of 128, so
  // 127 bytes are cut on reading, the most the reader allows; the 1-byte file is cut by 127 too.
  // The .jpg covers a stored member.
  const std::vector<Member> members = {
      {"Books.brantovale", RandomBytes(200000, 1)},      {":Custom:Reports:Sales.crep", RandomBytes(100, 2)},
      {":Custom:Pictures for X:a.jpg", RandomBytes(65536, 3)}, {":Custom:exact.txt", RandomBytes(131072, 4)},
      {":Custom:one.txt", std::string(1, 'x')},          {":Custom:Forms:f.cfrm", RandomBytes(65536 + 129, 5)},
  };
  const std::string archive = Archive(members);

  // The 100-byte file is a 128-byte stream whose length field says 100.
  const std::string listing = RunCommand("python3 '" + ReaderPath() + "' '" + scratch + "/archive.bvgz'");
  // One line per member: name, true length and SHA-256 of the content, in archive order. A reader
  // that kept the padding would differ in both numbers.
  std::string expected;
  for (const Member& member : members)
    expected += member.first + " " + std::to_string(member.second.size()) + " " + Sha256(member.second) + "\n";
  EXPECT_EQ(listing, expected);

  ASSERT_EQ(Extract(archive), noErr);
  std::vector<Member> want;
  want.emplace_back("Books.brantovale", members[0].second);
  for (std::size_t i = 1; i < members.size(); ++i) {
    // Dropping the leading colon and turning the others into '/' gives the path below dest.
    std::string path = members[i].first.substr(1);
    std::replace(path.begin(), path.end(), ':', '/');
    want.emplace_back(path, members[i].second);
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Tree(dest), want);
}

TEST_F(ArchiveTest, TheFirstMemberFillsTheDestinationFileAndMayTakeItsStoredName) {
  const std::string document = RandomBytes(70000, 9);
  const std::string archive = Archive({{"Books.brantovale", document}, {":Custom:r.crep", "report"}});
  // The file is created as "Backup of Books.restore" and takes the first member's name, while the
  // second member has a folder part and goes to Custom beside it.
  ASSERT_EQ(Extract(archive, dest + "/Backup of Books.restore", true), noErr);
  EXPECT_EQ(finalPath, dest + "/Books.brantovale");
  EXPECT_EQ(ReadTextFile(dest + "/Books.brantovale"), document);
  EXPECT_EQ(ReadTextFile(dest + "/Custom/r.crep"), "report");

  // A document of the stored name already there keeps the restored one under its name.
  ASSERT_EQ(Extract(archive, dest + "/Again.restore", true), noErr);
  // Books.brantovale from the first extraction still exists, so the rename fails and the file
  // keeps its given name. The extraction itself still succeeds.
  EXPECT_EQ(finalPath, dest + "/Again.restore");
  EXPECT_EQ(ReadTextFile(dest + "/Again.restore"), document);
}

TEST_F(ArchiveTest, GzipFilesWithANameReadAsMembers) {
  const std::string document = RandomBytes(100001, 11);
  WriteTextFile(scratch + "/src/Books.brantovale", document);
  // gzip stores the file's name by default, which sets the flags byte to the 8 the reader demands.
  // Its length field is exact, so nothing is cut.
  RunCommand("gzip -k '" + scratch + "/src/Books.brantovale'");
  EXPECT_EQ(Extract(ReadTextFile(scratch + "/src/Books.brantovale.gz")), noErr);
  EXPECT_EQ(ReadTextFile(dest + "/Books.brantovale"), document);

  // Without the name flag (gzip -n) the header is refused.
  RunCommand("gzip -n -c '" + scratch + "/src/Books.brantovale' > '" + scratch + "/src/plain.gz'");
  // Removed so that the empty tree below shows that the refused file wrote nothing.
  fs::remove(dest + "/Books.brantovale");
  EXPECT_EQ(Extract(ReadTextFile(scratch + "/src/plain.gz")), kArchiveFormatErr);
  EXPECT_TRUE(Tree(dest).empty());
}

TEST_F(ArchiveTest, MemberNamesAreMappedIntoTheirFolder) {
  struct Case {
    std::string name;
    std::string path;  // where it lands below dest
  };
  // Bytes are mapped one at a time: an accented letter of two UTF-8 bytes becomes two '-'. In the
  // second case the double colon counts as one, and in the fourth the leading blank becomes '_'.
  const Case cases[] = {
      {":folder.conf", "folder.conf"},
      {"::X:Forms:Plain.crep", "X/Forms/Plain.crep"},
      {":Caf\xC3\xA9:\xC3\xA9t\xC3\xA9.txt", "Caf--/--t--.txt"},
      {":A: lead.txt", "A/_lead.txt"},
      {":A:w<h>y|*?.txt", "A/w-h-y---.txt"},
      {":A:back\\slash.txt", "A/back-slash.txt"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that the tree must hold exactly the one expected file.
    fs::remove_all(dest);
    fs::create_directory(dest);
    ASSERT_EQ(Extract(Archive({{c.name, "content"}})), noErr) << c.name;
    EXPECT_EQ(Tree(dest), (std::vector<Member>{{c.path, "content"}})) << c.name;
  }
}

TEST_F(ArchiveTest, NamesThatWouldLeaveTheDestinationAreRefusedAndNothingIsWritten) {
  fs::create_directory(scratch + "/outside");
  // The link leads out of dest. The name ":link:escape.txt" has no ".." and would reach outside if
  // the link were followed.
  fs::create_directory_symlink(scratch + "/outside", dest + "/link");
  // The names cover ".." and "." as a folder, ".." and "." as the file name, an empty file name, a
  // folder that is a link, and a file name with the reader's own staging prefix.
  const char* names[] = {":..:..:escape.txt", "..", ":a:..:..:escape.txt", ":a:.:b.txt",
                         ":a:",               ":.", ":link:escape.txt",     ":a:.bvextract-x"};
  for (const char* name : names) {
    // The first member is good, so a staged file and the folder "ok" already exist when the second
    // name is refused. The test thereby covers the undoing as well as the refusal.
    const std::string archive = Archive({{":ok:first.txt", "fine"}, {name, "escape"}});
    EXPECT_EQ(Extract(archive), kArchiveFormatErr) << name;
    EXPECT_TRUE(Tree(scratch + "/outside").empty()) << name;
    std::vector<std::string> left;
    // Lists folders and hidden files too, so a leftover "ok", "a" or staged file would show beside
    // the link.
    for (const auto& entry : fs::directory_iterator(dest)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"link"}) << name;
  }
  EXPECT_TRUE(fs::is_empty(scratch + "/outside"));
}

TEST_F(ArchiveTest, NameLengthIsCountedWithRunsOfColonsAsOne) {
  // Names without a folder part go to the destination file, so only the length counts.
  const std::string file = dest + "/Books.restore";
  // 510 bytes is exactly the limit.
  EXPECT_EQ(Extract(Archive({{std::string(510, 'n'), "a"}}), file), noErr);
  // The four colons count as one, so the stored name has 1 + 509 = 510 bytes and passes.
  EXPECT_EQ(Extract(Archive({{"::::" + std::string(509, 'n'), "a"}}), file), noErr);
  EXPECT_EQ(Extract(Archive({{std::string(511, 'n'), "a"}}), file), kArchiveFormatErr);
  // The single leading colon counts: 1 + 510 = 511 bytes, one too many.
  EXPECT_EQ(Extract(Archive({{":" + std::string(510, 'n'), "a"}}), file), kArchiveFormatErr);
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedLeavingNothing) {
  const std::string good = Archive({{":A:one.txt", RandomBytes(5000, 21)}, {":B:two.txt", RandomBytes(300000, 22)}});
  // Finds the second member by its first four header bytes, starting behind the first member's
  // 10-byte header. The offsets below are relative to it.
  const std::size_t second = good.find(std::string("R8\x08\x08", 4), 10);
  ASSERT_NE(second, std::string::npos);
  struct Case {
    const char* what;
    std::string bytes;
    OSErr error;
  };
  std::string badCRC = good;
  // The CRC takes the 4 bytes before the length field, so the fifth byte from the end is its last
  // byte.
  badCRC[badCRC.size() - 5] ^= 1;
  std::string badMethod = good;
  badMethod[second + 2] = 7;
  std::string badLength = good;
  // The 300,000 bytes are padded to 300,032. A length field of 299,800 would cut 232 bytes, more
  // than padding can explain, while the CRC still matches.
  WriteLittle32(reinterpret_cast<unsigned char*>(badLength.data() + badLength.size() - 4), 300000 - 200);
  std::string badData = good;
  // The header and the name ":B:two.txt" with its 0 byte take 21 bytes, so these 30 bytes lie
  // inside the deflate stream.
  for (std::size_t i = second + 30; i < second + 60; ++i) badData[i] = char(0xFF);
  // The damage is in the second member throughout, so the first has been read and staged by the
  // time the error appears. The last four cases cut the archive in a later member's trailer, data,
  // name and header, and each must end in eofErr.
  const Case cases[] = {
      {"crc of the second member", badCRC, kArchiveCRCErr},
      {"method of the second member", badMethod, kArchiveFormatErr},
      {"length cutting more than the padding", badLength, kArchiveFormatErr},
      {"deflate data", badData, kArchiveFormatErr},
      {"cut inside the trailer", good.substr(0, good.size() - 3), eofErr},
      {"cut inside the data", good.substr(0, second + 500), eofErr},
      {"cut inside a name", good.substr(0, second + 12), eofErr},
      {"cut inside a header", good.substr(0, second + 4), eofErr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extract(c.bytes), c.error) << c.what;
    // Stricter than an empty tree: the folders A and B must be gone as well.
    EXPECT_TRUE(fs::is_empty(dest)) << c.what;
  }
  // The undamaged bytes extract, so the refusals above come from the damage.
  EXPECT_EQ(Extract(good), noErr);
  EXPECT_EQ(Tree(dest).size(), 2u);
}

TEST_F(ArchiveTest, EmptyMembersAreNotRestoredAndReplacedFilesAreReplaced) {
  // The folder exists beforehand and holds an old file, so the run covers replacing as well as
  // skipping the empty member.
  fs::create_directory(dest + "/A");
  WriteTextFile(dest + "/A/old.txt", "old");
  ASSERT_EQ(Extract(Archive({{":A:empty.txt", ""}, {":A:old.txt", "new"}})), noErr);
  EXPECT_EQ(Tree(dest), (std::vector<Member>{{"A/old.txt", "new"}}));
}

TEST_F(ArchiveTest, PeekReportsTheFirstMemberTypeAndWritesNothing) {
  struct Case {
    const char* name;
    OSErr result;
    FourCharCode type;
  };
  // The second name shows that ".bin" is taken off before the type is looked up. The third has no
  // extension, so the peek ends with 0 and not with kArchivePeekDone.
  const Case cases[] = {
      {"Books.brantovale", kArchivePeekDone, MakeFourCharCode("BVD8")},
      {"Sample.brantovale.bin", kArchivePeekDone, MakeFourCharCode("BVD8")},
      {"Old Books", noErr, 0},
  };
  for (const Case& c : cases) {
    WriteTextFile(scratch + "/peek.bvgz", Archive({{c.name, "x"}}));
    CDataFile archive((scratch + "/peek.bvgz").c_str());
    ASSERT_EQ(archive.Open(GENERIC_READ), noErr);
    // The null destination is allowed because a peek returns before any output is opened.
    EXPECT_EQ(ExtractGzipArchive(&archive, nullptr, 0, true, false), c.result) << c.name;
    EXPECT_EQ(gLastArchiveMember.type, c.type) << c.name;
  }
  EXPECT_TRUE(fs::is_empty(dest));
}

TEST_F(ArchiveTest, RelativePathsNameFilesBelowTheBase) {
  CFileSpec base, file, outside;
  base.SetPath("/data/Custom");
  file.SetPath("/data/Custom/Reports/Sales.crep");
  // Starts with the same characters as the base but goes on inside the name and not at a
  // separator, so it is not below it.
  outside.SetPath("/data/Customer/x");
  // With fromParent the base's own last component stays in the name, so "Custom" comes first;
  // without it the name starts below Custom.
  EXPECT_EQ(ArchiveRelativePath(base, file, true), ":Custom:Reports:Sales.crep");
  EXPECT_EQ(ArchiveRelativePath(base, file, false), ":Reports:Sales.crep");
  EXPECT_EQ(ArchiveRelativePath(base, outside, false), "");
  // A folder is not below itself: the base must be a proper prefix.
  EXPECT_EQ(ArchiveRelativePath(base, base, false), "");
}

}  // namespace

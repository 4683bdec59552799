/*
 * Exercises data files against real files in a scratch folder made for each test, comparing the
 * bytes on disk, the results and the log with expectations worked out by hand. Maps are built as
 * raw bytes rather than by the code under test, so a mistake shared by its reader and its writer
 * would still show. For copies, a subclass records the runs handed to the check and can fail one
 * or press Stop while the copy is under way. Debug mode, the progress window and the injected file
 * faults are global state, so a test that changes them has to leave them reset for the next. Copy
 * tests close the destination before reading it back.
 */
#include "storage/x_data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/checksum.h"
#include "foundation/memory.h"
#include "platform/progress.h"
#include "storage/file_test_util.h"
#include "storage/kernel_copy.h"

namespace {

namespace fs = std::filesystem;

// The tests expect these two as the file types of the extensions .crep and .srep. kVal is a
// resource type used inside the maps and never a file type.
constexpr FourCharCode kCREP = MakeFourCharCode("CREP");
constexpr FourCharCode kSREP = MakeFourCharCode("SREP");
constexpr FourCharCode kVal = MakeFourCharCode("VALS");

// Shifts start at the highest wanted byte, so 0x12345678 gives 12 34 56 78. With bytes = 2 the
// shifts are 8 and 0 and the upper half of value is dropped.
std::string BigEndian(std::uint32_t value, int bytes = 4) {
  std::string text;
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) text += char((value >> shift) & 0xFF);
  return text;
}

// data is raw bytes and its size becomes the record's length field, so zero bytes count when the
// string was built with an explicit length.
struct Record {
  FourCharCode type;
  std::int16_t id;
  std::string data;
};

// A serialised resource list written by hand: magic, version, reserved word, count, then
// each record's length, type, id, 0 and data.
std::string Blob(const char* magic, FourCharCode version, std::uint32_t reserved, const std::vector<Record>& records) {
  // The four header words take 16 bytes, so a blob without records is exactly the longest file
  // that counts as holding no map.
  std::string blob = std::string(magic, 4) + BigEndian(version) + BigEndian(reserved) + BigEndian(std::uint32_t(records.size()));
  for (const Record& record : records) {
    // A record is 12 bytes plus its data. One record holding "v" therefore makes a blob of 16 + 12
    // + 1 = 29 bytes.
    blob += BigEndian(std::uint32_t(record.data.size())) + BigEndian(record.type) +
            BigEndian(std::uint16_t(record.id), 2) + BigEndian(0, 2) + record.data;
  }
  return blob;
}

// Neighbouring bytes rise by 13 or 14 modulo 256, so the marker "BAD!" cannot turn up by chance.
// The i >> 9 term makes bytes 65,536 apart differ by 128, so two adjacent 64 KiB chunks written in
// the wrong order are noticed.
std::string Pattern(std::size_t length) {
  std::string text(length, 0);
  for (std::size_t i = 0; i < length; ++i) text[i] = char(i * 13 + (i >> 9));
  return text;
}

// Records what CopyTo hands to the check, and can fail a run or press Stop at one.
class CheckedFile : public CXDataFile {
 public:
  using CXDataFile::CXDataFile;
  // The run is recorded before it is judged, so a run that fails or during which Stop is pressed
  // still counts in runs. The window is looked at here because CopyTo has closed it by the time it
  // returns.
  bool CheckBlockCRC(std::uint32_t offset, const void* bytes, std::uint32_t count) override {
    runs.push_back({offset, count});
    windowSeen = gProgress != nullptr;
    if (gProgress) {
      maximumSeen = gProgress->mMaximum;
      stoppableSeen = gProgress->mStoppable;
    }
    // The size is at least 1 here, so pressStopAt counts runs from 1 and its default of 0 never
    // presses Stop.
    if (runs.size() == pressStopAt) PressProgressStop();
    // The count is passed to the string because the data may hold zero bytes. The marker is found
    // only when it lies whole within one run, so tests must not place it across a chunk boundary.
    if (std::string(static_cast<const char*>(bytes), count).find("BAD!") != std::string::npos) return false;
    return true;
  }
  // Offset and length of each checked run, in the order of the calls.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  std::size_t pressStopAt = 0;
  bool windowSeen = false;
  bool stoppableSeen = false;
  std::int32_t maximumSeen = 0;
};

// Owns the data files the tests create. Tests may close them but must not dispose them, since
// TearDown does that for the whole list.
class XDataFileTest : public testing::Test {
 protected:
  void SetUp() override { mFolder = MakeScratchFolder(); }
  // Runs after a failed ASSERT too, so a file left open by an aborted test is still closed, and
  // debug mode does not leak into the next test.
  void TearDown() override {
    for (CXDataFile* file : mFiles) file->Dispose();
    DebugMode = 0;
  }
  std::string At(const std::string& name) const { return mFolder + "/" + name; }
  // A data file on the path, disposed at the end of the test.
  template <class File = CXDataFile>
  File* FileAt(const std::string& name) {
    // This creates just the object; the file on disk is made separately with WriteTextFile.
    // Several objects may name the same path, which lets a test look at a file with no map loaded
    // yet.
    auto* file = new File(At(name).c_str());
    mFiles.push_back(file);
    return file;
  }
  std::string mFolder;
  std::vector<CXDataFile*> mFiles;
};

// ---- Resource maps ----

TEST_F(XDataFileTest, AWrittenMapReadsBackThroughTheTypedSettings) {
  // WriteResourceMap replaces an existing file and reports fnfErr for an absent one, so an empty
  // file has to be there first.
  WriteTextFile(At("r.crep"), "");
  CXDataFile* writer = FileAt("r.crep");
  // Without a map PutByteResource would do nothing, and the other setters would try to read one
  // from the empty file. The reset gives an empty map that counts as loaded.
  writer->ResetResourceMap();
  writer->PutByteResource(kVal, 1, 0xFE);
  writer->PutShortResource(kVal, 2, -2);
  writer->PutLongResource(kVal, 3, 0x12345678);
  const unsigned char pstring[] = "\x05hello";
  writer->PutPStringResource(kVal, 4, pstring);
  // The explicit length of 9 keeps the embedded zero; without it the string would end after
  // "with".
  writer->PutStringResource(kVal, 5, std::string("with\0zero", 9));
  ASSERT_EQ(writer->WriteResourceMap(writer->GetFileType()), noErr);

  std::string stored = ReadTextFile(At("r.crep"));
  EXPECT_EQ(stored.substr(0, 8), "MooM" + BigEndian(kCREP));
  // Looks for the record's type, id, zero field and data as one run of bytes, which pins down the
  // byte order of the stored number as well as the layout.
  EXPECT_NE(stored.find(BigEndian(kVal) + BigEndian(3, 2) + BigEndian(0, 2) + BigEndian(0x12345678)), std::string::npos);

  CXDataFile* reader = FileAt("r.crep");  // lazy: the getters read the map themselves
  EXPECT_EQ(reader->GetByteResource(kVal, 1), 0xFE);
  // The default of 7 differs from the stored value, so a resource that was not found cannot pass
  // for one that was read.
  EXPECT_EQ(reader->GetShortResource(kVal, 2, 7), -2);
  EXPECT_EQ(reader->GetLongResource(kVal, 3, 7), 0x12345678);
  Str255 text;
  reader->GetPStringResource(kVal, 4, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "hello");
  EXPECT_EQ(reader->GetStringResource(kVal, 5), std::string("with\0zero", 9));
}

TEST_F(XDataFileTest, TypedGettersOfShortOrMissingResources) {
  // The last literal is split after \x09 because a and b are hex digits and would otherwise be
  // taken into the escape. That resource claims nine characters but holds two.
  WriteTextFile(At("g.crep"), Blob("MooM", kCREP, 0, {{kVal, 1, "x"}, {kVal, 2, "abc"}, {kVal, 3, ""},
                                                      {kVal, 4, "\x09" "ab"}}));
  CXDataFile* file = FileAt("g.crep");
  EXPECT_EQ(file->GetShortResource(kVal, 1, 7), 0) << "one byte";
  EXPECT_EQ(file->GetShortResource(kVal, 9, 7), 7) << "absent";
  EXPECT_EQ(file->GetLongResource(kVal, 2, 7), 0) << "three bytes";
  EXPECT_EQ(file->GetLongResource(kVal, 9, -1), -1);
  EXPECT_EQ(file->GetByteResource(kVal, 3), 0) << "empty";
  EXPECT_EQ(file->GetByteResource(kVal, 9), 0);
  EXPECT_EQ(file->GetStringResource(kVal, 9), "");
  Str255 text;
  file->GetPStringResource(kVal, 4, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "ab") << "a length byte past the data is cut";
  file->GetPStringResource(kVal, 9, text);
  EXPECT_EQ(text[0], 0);
}

// The 16-byte case is a correct header with no records, refused for its size alone. The last case
// cuts a 29-byte blob to 28, so its record promises one data byte that is not there. A foreign
// magic is no error but yields no resources, and a map object must exist after the failures too.
TEST_F(XDataFileTest, ReadingTheMapJudgesSizeTypeAndMagic) {
  struct Case {
    const char* name;
    std::string content;
    OSErr expected;
    int resources;
  } cases[] = {
      {"of another type", Blob("MooM", kSREP, 0, {{kVal, 1, "v"}}), kWrongFileTypeErr, 0},
      {"of 16 bytes", Blob("MooM", kCREP, 0, {}), kWrongFileTypeErr, 0},
      {"empty", "", kWrongFileTypeErr, 0},
      {"of another magic", Blob("ZZZZ", kCREP, 0, {{kVal, 1, "v"}}), noErr, 0},
      {"of the old magic", Blob("InnI", kCREP, 0, {{kVal, 1, "v"}, {kVal, 2, "w"}}), noErr, 2},
      {"with a record past its end", Blob("MooM", kCREP, 0, {{kVal, 1, "v"}}).substr(0, 28), kBlobBadRecord, 0},
  };
  for (const Case& each : cases) {
    WriteTextFile(At("m.crep"), each.content);
    CXDataFile* file = FileAt("m.crep");
    file->PutByteResource(kVal, 5, 1);  // no map yet: nothing happens
    EXPECT_EQ(file->ReadResourceMap(kCREP), each.expected) << each.name;
    ASSERT_NE(file->resourceMap, nullptr);
    EXPECT_EQ(file->resourceMap->Count(), each.resources) << each.name;
  }
}

TEST_F(XDataFileTest, ANewerBlobIsReportedAsAWrongVersion) {
  // The 1 goes into the third header word while the type still matches, so the refusal comes from
  // the blob reader and not from the file type comparison.
  WriteTextFile(At("n.crep"), Blob("MooM", kCREP, 1, {{kVal, 1, "v"}}));
  CXDataFile* file = FileAt("n.crep");
  LogRecorder log;
  EXPECT_EQ(file->ReadResourceMap(kCREP), kBlobBadHeader);
  EXPECT_EQ(log.Count("[ERROR] Wrong file version number"), 1);
}

TEST_F(XDataFileTest, AFailedLazyReadAnswersNothingAndIsNotRetried) {
  // The path's extension makes the lazy read expect kCREP, but the blob says kSREP. The read fails
  // and leaves an empty map, so the getter answers its default of 9.
  WriteTextFile(At("w.crep"), Blob("MooM", kSREP, 0, {{kVal, 1, "\x01\x02"}}));
  CXDataFile* file = FileAt("w.crep");
  EXPECT_EQ(file->GetShortResource(kVal, 1, 9), 9);
  EXPECT_EQ(file->GetResource(kVal, 1), nullptr);
  WriteTextFile(At("w.crep"), Blob("MooM", kCREP, 0, {{kVal, 1, "\x01\x02"}}));
  EXPECT_EQ(file->GetShortResource(kVal, 1, 9), 9) << "the map counts as loaded";
  // An explicit read replaces the empty map left by the failure; the lazy getters would not do
  // that by themselves.
  ASSERT_EQ(file->ReadResourceMap(kCREP), noErr);
  EXPECT_EQ(file->GetShortResource(kVal, 1, 9), 0x0102);
}

TEST_F(XDataFileTest, IsOpenWithResourcesPeeksOnceAndKeepsTheMark) {
  WriteTextFile(At("plain.crep"), "plain text, not a map");
  CXDataFile* plain = FileAt("plain.crep");
  EXPECT_FALSE(plain->IsOpenWithResources());
  // This content starts with "MooM", so a fresh object would answer true. The false below comes
  // from the remembered first answer.
  WriteTextFile(At("plain.crep"), Blob("MooM", kCREP, 0, {}));
  EXPECT_FALSE(plain->IsOpenWithResources()) << "not read again";

  WriteTextFile(At("map.crep"), Blob("InnI", kCREP, 0, {{kVal, 1, "v"}}));
  CXDataFile* open = FileAt("map.crep");
  ASSERT_EQ(open->Open(GENERIC_READ), noErr);
  // Peeking reads the first four bytes, so without restoring the mark it would end at 4 instead of
  // 9.
  open->SetMark(9, kMarkFromStart);
  EXPECT_TRUE(open->IsOpenWithResources());
  std::uint32_t mark = 0;
  open->GetMark(&mark);
  EXPECT_EQ(mark, 9u);
  EXPECT_TRUE(open->IsOpen());

  CXDataFile* missing = FileAt("missing.crep");
  EXPECT_FALSE(missing->IsOpenWithResources());
  EXPECT_FALSE(missing->notResourceFile) << "a file that cannot be read now may be asked again";
}

TEST_F(XDataFileTest, OneShotUpdatesRewriteTheFileWithoutAMapObject) {
  WriteTextFile(At("u.crep"), Blob("InnI", kCREP, 0, {{kVal, 1, "v"}}));
  CXDataFile* file = FileAt("u.crep");
  // Nothing is removed, yet the write-back turns the magic "InnI" into "MooM", which is how the
  // comparison below can tell that the file was rewritten.
  EXPECT_FALSE(file->RemoveResource(kVal, 9));
  EXPECT_EQ(file->resourceMap, nullptr);
  EXPECT_EQ(ReadTextFile(At("u.crep")), Blob("MooM", kCREP, 0, {{kVal, 1, "v"}})) << "rewritten all the same";

  Handle data = nullptr;
  PtrToHand("new", &data, 3);
  // The file takes over the handle, so the test does not dispose it and can reuse the variable for
  // another one.
  EXPECT_EQ(file->AddResource(kVal, 2, data), noErr);
  EXPECT_TRUE(file->RemoveResource(kVal, 1));
  EXPECT_EQ(ReadTextFile(At("u.crep")), Blob("MooM", kCREP, 0, {{kVal, 2, "new"}}));

  // ReadResourceMap answers kWrongFileTypeErr for an empty file, yet a one-shot update must accept
  // it, because there are no resources to lose.
  WriteTextFile(At("new.crep"), "");  // a new file gets its first map
  PtrToHand("v", &data, 1);
  EXPECT_EQ(FileAt("new.crep")->AddResource(kVal, 1, data), noErr);
  EXPECT_EQ(ReadTextFile(At("new.crep")), Blob("MooM", kCREP, 0, {{kVal, 1, "v"}}));
}

// One file has the wrong type and the other a header the reader refuses. Writing back the empty
// map left by such a failed read would wipe out the "keep" resource, so the update has to stop and
// the bytes must stay identical.
TEST_F(XDataFileTest, AMapThatCannotBeReadIsNeverOverwrittenByAOneShotUpdate) {
  const std::string contents[] = {Blob("MooM", kSREP, 0, {{kVal, 1, "keep"}}),
                                  Blob("MooM", kCREP, 1, {{kVal, 1, "keep"}})};
  for (const std::string& content : contents) {
    WriteTextFile(At("k.crep"), content);
    Handle data = nullptr;
    PtrToHand("x", &data, 1);
    EXPECT_NE(FileAt("k.crep")->AddResource(kVal, 2, data), noErr);
    EXPECT_FALSE(FileAt("k.crep")->RemoveResource(kVal, 1));
    EXPECT_EQ(ReadTextFile(At("k.crep")), content);
  }
}

TEST_F(XDataFileTest, WithAMapObjectChangesStayInMemory) {
  WriteTextFile(At("h.crep"), Blob("MooM", kCREP, 0, {{kVal, 1, "v"}}));
  CXDataFile* file = FileAt("h.crep");
  ASSERT_EQ(file->ReadResourceMap(kCREP), noErr);
  // Cleared first so that the true found below can only come from the changes made after this
  // line.
  file->resourceMap->modified = false;
  Handle data = nullptr;
  PtrToHand("w", &data, 1);
  EXPECT_EQ(file->AddResource(kVal, 2, data), noErr);
  EXPECT_FALSE(file->RemoveResource(kVal, 9));
  EXPECT_TRUE(file->resourceMap->modified);
  EXPECT_EQ(ReadTextFile(At("h.crep")), Blob("MooM", kCREP, 0, {{kVal, 1, "v"}}));
  EXPECT_EQ(file->GetStringResource(kVal, 2), "w");

  // The map is owned by its file. Since the clone starts without one, disposing both objects in
  // TearDown disposes the map once.
  CXDataFile* copy = static_cast<CXDataFile*>(file->Clone());
  mFiles.push_back(copy);
  EXPECT_EQ(copy->resourceMap, nullptr);
  EXPECT_NE(file->resourceMap, nullptr);
}

TEST_F(XDataFileTest, WritingTheMapReplacesTheFileWholeAndKeepsItsMode) {
  // The old data is 5,000 bytes and the new map 16 + 12 + 5 = 33, so any old bytes left behind the
  // new ones would break the final comparison.
  WriteTextFile(At("s.crep"), Blob("MooM", kCREP, 0, {{kVal, 1, std::string(5000, 'o')}}));
  chmod(At("s.crep").c_str(), 0640);
  struct stat before {};
  stat(At("s.crep").c_str(), &before);
  CXDataFile* file = FileAt("s.crep");
  ASSERT_EQ(file->ReadResourceMap(kCREP), noErr);
  file->PutStringResource(kVal, 1, "short");
  ASSERT_EQ(file->WriteResourceMap(kCREP), noErr);
  EXPECT_FALSE(file->IsOpen());

  struct stat after {};
  stat(At("s.crep").c_str(), &after);
  // The old file still exists while its replacement is created beside it, so the two must have
  // different inode numbers. An equal number would mean the file was overwritten in place, where a
  // crash could leave half a map.
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one";
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadTextFile(At("s.crep")), Blob("MooM", kCREP, 0, {{kVal, 1, "short"}}));
  // Counting the regular files shows that the temporary file used for the replacement is gone.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(mFolder)) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(XDataFileTest, AMapThatCannotBeWrittenIsLoggedAndKeptInMemory) {
  CXDataFile* file = FileAt("absent.crep");
  file->ResetResourceMap();
  file->PutStringResource(kVal, 1, "kept");
  LogRecorder log;
  EXPECT_EQ(file->WriteResourceMap(kCREP), fnfErr);
  EXPECT_EQ(log.Count("[ERROR] failed to update report document. error code = -43"), 1);
  EXPECT_EQ(file->GetStringResource(kVal, 1), "kept");
  EXPECT_FALSE(fs::exists(At("absent.crep")));
}

TEST_F(XDataFileTest, ResourceChecksumIsTheLegacyContentChecksumOfTheMap) {
  WriteTextFile(At("c.crep"), Blob("MooM", kCREP, 0, {{kVal, 1, "abc"}, {MakeFourCharCode("VERS"), 1, "skip"}}));
  // The expected value covers the three bytes "abc" alone: headers, types, ids and the whole VERS
  // resource stay out of it.
  EXPECT_EQ(FileAt("c.crep")->ResourceChecksum(), SignedAdler32(0, "abc", 3));
  EXPECT_EQ(FileAt("missing.crep")->ResourceChecksum(), 0u);
}

// ---- File type and naming ----

TEST_F(XDataFileTest, GetFileTypeCompletesAPathWithoutExtensionFromDisk) {
  WriteTextFile(At("Sales.crep"), "");
  CXDataFile* file = FileAt("Sales");
  EXPECT_EQ(file->GetFileType(), kCREP);
  EXPECT_EQ(std::string(file->GetPath()), At("Sales.crep"));
  // Two ways to get 0: no file on disk supplies an extension for the first path, and the second
  // has an extension without a row in the table.
  EXPECT_EQ(FileAt("Nothing")->GetFileType(), 0u);
  EXPECT_EQ(FileAt("x.unknownext")->GetFileType(), 0u);
}

TEST_F(XDataFileTest, SetFileTypeRenamesAtomicallyOverAnExistingFile) {
  WriteTextFile(At("Report.crep"), "report");
  // The target name is already taken, so finding "report" there afterwards proves that the moved
  // file replaced it.
  WriteTextFile(At("Report.srep"), "old");
  CXDataFile* file = FileAt("Report.crep");
  file->SetFileType(kSREP, true);
  EXPECT_EQ(std::string(file->GetPath()), At("Report.srep"));
  EXPECT_EQ(ReadTextFile(At("Report.srep")), "report");
  EXPECT_FALSE(fs::exists(At("Report.crep")));

  // These calls are no-ops for three different reasons: change is not set, the type is 'TEXT', and
  // the type has no row in the table.
  file->SetFileType(kSREP, false);
  file->SetFileType(MakeFourCharCode("TEXT"), true);
  file->SetFileType(MakeFourCharCode("Zzzz"), true);
  EXPECT_EQ(std::string(file->GetPath()), At("Report.srep")) << "nothing to do for these";

  WriteTextFile(At("Upper.CREP"), "upper");
  CXDataFile* upper = FileAt("Upper.CREP");
  upper->SetFileType(kCREP, true);
  EXPECT_EQ(std::string(upper->GetPath()), At("Upper.crep"));
  EXPECT_EQ(ReadTextFile(At("Upper.crep")), "upper");
}

TEST_F(XDataFileTest, AFailedRenameKeepsTheOldPath) {
  WriteTextFile(At("Busy.crep"), "busy");
  fs::create_directories(At("Busy.srep/inside"));  // a folder cannot be replaced by a file
  CXDataFile* file = FileAt("Busy.crep");
  LogRecorder log;
  file->SetFileType(kSREP, true);
  EXPECT_EQ(std::string(file->GetPath()), At("Busy.crep"));
  EXPECT_EQ(ReadTextFile(At("Busy.crep")), "busy");
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the error number at the end of the line
  // open.
  EXPECT_EQ(log.lines()[0].rfind("[ERROR] MoveFile failed to change extension, err = ", 0), 0u);

  // Needs a file system that tells case apart, as both names must exist at once. Unlike a change
  // to another extension, a case-only change must refuse a name that is taken.
  WriteTextFile(At("Case.CREP"), "a");
  WriteTextFile(At("Case.crep"), "b");
  CXDataFile* other = FileAt("Case.CREP");
  other->SetFileType(kCREP, true);
  EXPECT_EQ(std::string(other->GetPath()), At("Case.CREP")) << "a case change never replaces another file";
  EXPECT_EQ(ReadTextFile(At("Case.crep")), "b");
}

TEST_F(XDataFileTest, FileLengthAndMatchingFile) {
  WriteTextFile(At("len.dat"), std::string(1234, 'x'));
  CFileSpec spec;
  spec.SetPath(At("len.dat").c_str());
  EXPECT_EQ(FileLengthOfSpec(spec), 1234u);
  EXPECT_TRUE(FindFirstMatchingFile(FileAt("len.dat")));
  fs::create_directories(At("folder.dat"));
  EXPECT_FALSE(FindFirstMatchingFile(FileAt("folder.dat")));
  EXPECT_FALSE(FindFirstMatchingFile(FileAt("none.dat")));
}

// ---- Whole-file operations ----

TEST_F(XDataFileTest, CopyChunksFollowTheLength) {
  struct Case {
    std::uint32_t length;
    std::uint32_t chunk;
    std::uint32_t fullChunks;
    std::uint32_t remainder;
  } cases[] = {{500000, 65536, 7, 41248}, {500001, 131072, 3, 106785}, {65536, 65536, 1, 0}, {10, 65536, 0, 10}};
  for (const Case& each : cases) {
    std::string content = Pattern(each.length);
    WriteTextFile(At("src.dat"), content);
    // The destination starts 100 bytes longer than the source, so the contents can match only if
    // the copy also cuts its length.
    WriteTextFile(At("dst.dat"), std::string(each.length + 100, 'z'));
    auto* source = FileAt<CheckedFile>("src.dat");
    CXDataFile* destination = FileAt("dst.dat");
    ASSERT_EQ(source->Open(GENERIC_READ), noErr);
    ASSERT_EQ(destination->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    EXPECT_EQ(source->CopyTo(destination, 30, true), noErr);
    destination->Close();
    source->Close();
    EXPECT_EQ(ReadTextFile(At("dst.dat")), content) << each.length;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
    for (std::uint32_t i = 0; i < each.fullChunks; ++i) expected.push_back({i * each.chunk, each.chunk});
    if (each.remainder) expected.push_back({each.fullChunks * each.chunk, each.remainder});
    EXPECT_EQ(source->runs, expected) << each.length;
    // The window's maximum is two steps for a full chunk plus one, whatever the remainder: 15, 7,
    // 3 and 1 for the four cases.
    EXPECT_EQ(source->maximumSeen, std::int32_t(2 * each.fullChunks + 1));
    EXPECT_EQ(gProgress, nullptr) << "the window is closed";
  }
}

TEST_F(XDataFileTest, CopyProgressWindowAndStop) {
  WriteTextFile(At("p.dat"), Pattern(300000));
  struct Case {
    std::int16_t message;
    std::size_t pressStopAt;
    OSErr expected;
    bool window;
    bool stoppable;
  } cases[] = {
      {30, 2, kCopyStopped, true, true},
      {kReopeningProgressMessage, 2, noErr, true, false},  // no Stop button to honour
      {0, 0, noErr, false, false},
  };
  for (const Case& each : cases) {
    auto* file = FileAt<CheckedFile>("p.dat");
    file->pressStopAt = each.pressStopAt;
    ASSERT_EQ(file->Open(GENERIC_READ), noErr);
    EXPECT_EQ(file->CopyTo(nullptr, each.message, true), each.expected) << each.message;
    EXPECT_EQ(file->windowSeen, each.window) << each.message;
    EXPECT_EQ(file->stoppableSeen, each.stoppable) << each.message;
    // 300,000 bytes make 4 full chunks and a remainder, five runs in all. Stop pressed during the
    // second run ends the copy before a third is read.
    EXPECT_EQ(file->runs.size(), each.expected == kCopyStopped ? 2u : 5u);
    EXPECT_EQ(gProgress, nullptr);
    file->Close();
  }
}

TEST_F(XDataFileTest, ARunFailingItsCheckStopsTheCopyUnlessDebugModeIsOn) {
  std::string content = Pattern(200000);
  // Offset 70,000 lies in the second chunk (65,536 to 131,071), so the copy ends after two runs.
  // In debug mode all four runs of the 200,000 bytes go through, marker included.
  content.replace(70000, 4, "BAD!");
  WriteTextFile(At("bad.dat"), content);
  for (bool debug : {false, true}) {
    DebugMode = debug ? kDebugModeOn : 0;
    WriteTextFile(At("out.dat"), "");
    auto* source = FileAt<CheckedFile>("bad.dat");
    CXDataFile* destination = FileAt("out.dat");
    ASSERT_EQ(source->Open(GENERIC_READ), noErr);
    ASSERT_EQ(destination->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    EXPECT_EQ(source->CopyTo(destination, 30, true), debug ? noErr : kCorruptBlockErr);
    EXPECT_EQ(source->runs.size(), debug ? 4u : 2u);
    // The run count is compared before this second pass over the same open source, which reads the
    // marker again but does not judge it.
    EXPECT_EQ(source->CopyTo(nullptr, 0, false), noErr) << "without the check";
    destination->Close();
    if (debug) {
      EXPECT_EQ(ReadTextFile(At("out.dat")), content);
    }
  }
}

// A failed write is the copy's error and nothing after it is written, whether made at once
// (a copy of one chunk) or while later chunks are read (the third of six): a later chunk
// failing its check, or Stop pressed later, does not change the error.
TEST_F(XDataFileTest, CopyReturnsTheErrorOfAFailedWrite) {
  struct Case {
    const char* what;
    std::uint32_t length;
    int writesBefore;
    std::size_t pressStopAt;
    bool badLater;
  } cases[] = {
      {"one chunk", 70000, 0, 0, false},
      {"the third of six", 400000, 2, 0, false},
      {"then Stop", 400000, 2, 5, false},
      {"then a chunk failing its check", 400000, 2, 0, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    std::string content = Pattern(each.length);
    if (each.badLater) content.replace(5 * 65536 + 10, 4, "BAD!");
    WriteTextFile(At("r.dat"), content);
    WriteTextFile(At("w.dat"), "");
    auto* source = FileAt<CheckedFile>("r.dat");
    source->pressStopAt = each.pressStopAt;
    CXDataFile* destination = FileAt("w.dat");
    ASSERT_EQ(source->Open(GENERIC_READ), noErr);
    ASSERT_EQ(destination->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    // Armed after the files are written and opened so that the setup does not use up the allowed
    // writes, and reset before the result is read back.
    gFileFaults.writeErrno = ENOSPC;
    gFileFaults.writeCallsBeforeError = each.writesBefore;
    EXPECT_EQ(source->CopyTo(destination, 30, true), dskFulErr);
    ResetFileFaults();
    EXPECT_EQ(gProgress, nullptr);
    destination->Close();
    const std::string written = ReadTextFile(At("w.dat"));
    const std::size_t kept = std::size_t(each.writesBefore) * 65536;
    EXPECT_EQ(written.substr(0, kept), content.substr(0, kept));
    // The destination gets its full length before the first write, so the part that was never
    // written reads as zeros. Any other byte past kept would mean that a chunk was written after
    // the failure.
    EXPECT_EQ(written.find_first_not_of('\0', kept), std::string::npos);
  }
}

// A copy without the check hands its runs to the kernel: the copy is the general way's
// whether the kernel copies, declines (another file system) or copies in short steps; a
// real failure of the kernel's copy is the copy's error.
TEST_F(XDataFileTest, AnUncheckedCopyByTheKernelEqualsTheGeneralWay) {
  const std::string content = Pattern(400001);
  WriteTextFile(At("k.dat"), content);
  const struct {
    const char* name;
    bool kernel;
    FileFaults faults;
    OSErr error;
  } cases[] = {
      {"the general way", false, {}, noErr},
      {"the kernel copy", true, {}, noErr},
      {"declined by the kernel", true, {.copyErrno = EXDEV}, noErr},
      {"not supported", true, {.copyErrno = EOPNOTSUPP}, noErr},
      {"in short steps", true, {.maxWriteChunk = 1000}, noErr},
      {"a full disk", true, {.copyErrno = ENOSPC}, dskFulErr},
      {"a failing write", true, {.writeErrno = EIO, .writeCallsBeforeError = 2}, ioErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(At("out.dat"), "");
    CXDataFile* source = FileAt("k.dat");
    CXDataFile* destination = FileAt("out.dat");
    ASSERT_EQ(source->Open(GENERIC_READ), noErr);
    ASSERT_EQ(destination->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    const StKernelCopy kernel(c.kernel);
    gFileFaults = c.faults;
    EXPECT_EQ(source->CopyTo(destination, 0, false), c.error);
    ResetFileFaults();
    destination->Close();
    source->Close();
    if (c.error == noErr) {
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 400,001 bytes.
      EXPECT_TRUE(ReadTextFile(At("out.dat")) == content);
    }
  }
}

// Bytes past the end of the source (a file cut short under the copy) are written as given.
TEST_F(XDataFileTest, ACopyOfBytesPastTheSourcesEndWritesThem) {
  WriteTextFile(At("short.dat"), "0123456789");
  WriteTextFile(At("out.dat"), "");
  CXDataFile* source = FileAt("short.dat");
  CXDataFile* destination = FileAt("out.dat");
  ASSERT_EQ(source->Open(GENERIC_READ), noErr);
  ASSERT_EQ(destination->Open(GENERIC_READ | GENERIC_WRITE), noErr);
  // From offset 4 the source holds just six bytes, "456789". The last four exist only in the
  // buffer passed in, so a copy made purely from file to file would lose "ABCD".
  EXPECT_EQ(destination->WriteCopyOf(*source, 4, "456789ABCD", 10), noErr);
  destination->Close();
  EXPECT_EQ(ReadTextFile(At("out.dat")), "456789ABCD");
}

TEST_F(XDataFileTest, MoveToRenamesAClosedFileAndCopiesAnOpenOne) {
  WriteTextFile(At("a.dat"), "alpha");
  CXDataFile* closed = FileAt("a.dat");
  CFileSpec target;
  target.SetPath(At("b.dat").c_str());
  EXPECT_EQ(closed->MoveTo(target), noErr);
  EXPECT_EQ(ReadTextFile(At("b.dat")), "alpha");
  EXPECT_FALSE(fs::exists(At("a.dat")));
  EXPECT_EQ(std::string(closed->GetPath()), At("a.dat")) << "the object keeps its old path";

  CXDataFile* open = FileAt("b.dat");
  ASSERT_EQ(open->Open(GENERIC_READ), noErr);
  CFileSpec same;
  same.SetPath(At("b.dat").c_str());
  // An open file is moved by copying and then deleting the source. Doing that when source and
  // target are the same file would destroy it, so this case must return before either step.
  EXPECT_EQ(open->MoveTo(same), noErr);
  EXPECT_TRUE(fs::exists(At("b.dat")));

  target.SetPath(At("c.dat").c_str());
  EXPECT_EQ(open->MoveTo(target), noErr);
  EXPECT_EQ(ReadTextFile(At("c.dat")), "alpha");
  EXPECT_FALSE(fs::exists(At("b.dat")));
}

TEST_F(XDataFileTest, AFailedMoveLeavesTheSourceAlone) {
  WriteTextFile(At("keep.dat"), "keep");
  CXDataFile* file = FileAt("keep.dat");
  // Opening the file rules out the rename, so the failure arises while the new file is being made,
  // and the source may not be deleted.
  ASSERT_EQ(file->Open(GENERIC_READ), noErr);
  CFileSpec target;
  target.SetPath(At("no-such-folder/keep.dat").c_str());
  EXPECT_EQ(file->MoveTo(target), fnfErr);
  EXPECT_EQ(ReadTextFile(At("keep.dat")), "keep");
}

TEST_F(XDataFileTest, ChecksumCoversOnlyLengthModulo65536Bytes) {
  // 65,537 modulo 65,536 is 1, so the sum covers just the first byte. The 300-byte file below is
  // covered whole.
  std::string content = Pattern(65537);
  WriteTextFile(At("sum.dat"), content);
  EXPECT_EQ(FileAt("sum.dat")->Checksum(), SignedAdler32(0, content.data(), 1));
  content = Pattern(300);
  WriteTextFile(At("small.dat"), content);
  EXPECT_EQ(FileAt("small.dat")->Checksum(), SignedAdler32(0, content.data(), 300));
  EXPECT_EQ(FileAt("none.dat")->Checksum(), 0u);
}

}  // namespace

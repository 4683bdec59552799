// Files of a server document fetched in chunks from the loopback server: the document's
// resource file read where a local document's is, downloads of any size, spooled output
// that travels compressed, and transfers the server breaks off.
#include "server/document_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/picture_test_util.h"
#include "documents/gzip_archive.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "platform/ui_port.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"
#include "server/server_op_code.h"
#include "storage/file.h"
#include "storage/file_spec.h"
#include "storage/plugin_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;
using server_test::ServerDocumentTest;

constexpr FourCharCode kSettingType = MakeFourCharCode("STR ");

// Fixture for downloads: a test puts bytes into the peer's files under the number of an op code,
// opens the peer's document, and then compares both the chunks asked for and the bytes that
// arrived.
class DocumentFilesTest : public ServerDocumentTest {
 public:
  // The bytes of a resource file holding the text as setting 5.
  std::string ResourceFileBytes(const std::string& text) { return ServerDocumentTest::ResourceFileBytes(kSettingType, 5, text); }
  // The chunks the document peer was asked for by op, as "offset:bytes".
  static std::vector<std::string> Chunks(wire_test::ServerDocumentPeer& peer, int op) {
    // Keeps the order in which Requests() lists them, so comparing the result with a vector checks
    // the number and order of the chunks as well as their ranges.
    std::vector<std::string> chunks;
    for (const auto& request : peer.documentPeer->Requests()) {
      if (request.Get("op_code") == std::to_string(op)) chunks.push_back(request.Get("offset") + ":" + request.Get("bytes"));
    }
    return chunks;
  }
  // A file that cannot be opened reads as "", just like an empty one; a test that must tell the
  // two apart asks fs::exists.
  static std::string Contents(const std::string& at) {
    std::ifstream in(at, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(DocumentFilesTest, TheResourceFileComesInOneChunkAndServesAsTheDocumentsFile) {
  auto peer = Peer();
  const std::string bytes = ResourceFileBytes("kept on the server");
  peer->files[65] = bytes;
  OpenServerDocument(Link(*peer));
  ASSERT_NE(CurrentDocumentFile, nullptr);
  // Both names must lead to the same object, so that code asking for a document's resources finds
  // the downloaded ones.
  EXPECT_EQ(GetDocumentResourceFile(), CurrentDocumentFile);
  EXPECT_EQ(CurrentDocumentFile->GetStringResource(kSettingType, 5), "kept on the server");
  EXPECT_EQ(Chunks(*peer, 65), std::vector<std::string>{"0:" + std::to_string(bytes.size())});
  // Read into memory: the download is not left on disk.
  EXPECT_FALSE(fs::exists(CurrentDocumentFile->GetPath()));
  CloseServerDocument();
  // Closing must clear both pointers to the file; one left set would still name the closed
  // document's resources.
  EXPECT_EQ(CurrentDocumentFile, nullptr);
  EXPECT_EQ(gServerClient.resourceFile, nullptr);
}

TEST_F(DocumentFilesTest, ADocumentWithoutResourcesOrAnUnreadableOneHasNoResourceFile) {
  // Both cases end without a resource file, but in different ways: an empty file is not asked for
  // at all, so no op 65 request is seen, while the 26 bytes of text are fetched in one chunk and
  // only then found unusable.
  for (const std::string& bytes : {std::string(), std::string("not a resource file at all")}) {
    auto peer = Peer();
    peer->files[65] = bytes;
    OpenServerDocument(Link(*peer));
    EXPECT_EQ(CurrentDocumentFile, nullptr);
    EXPECT_EQ(GetDocumentResourceFile(), nullptr);
    EXPECT_EQ(Chunks(*peer, 65).size(), bytes.empty() ? 0u : 1u);
    CloseServerDocument();
  }
}

TEST_F(DocumentFilesTest, DownloadsTravelInChunksOfAtLeastAMebibyte) {
  auto peer = Peer();
  std::string backup(10000000, '\0');
  // The i / 9973 term makes the chunks differ. With i * 7 alone the bytes repeat every 256, so
  // each chunk would start alike and a swapped pair would pass unseen. With it, byte 0 is 0 but
  // byte 1,048,576 is 105.
  for (std::size_t i = 0; i < backup.size(); ++i) backup[i] = char(i * 7 + i / 9973);
  peer->files[74] = backup;
  OpenServerDocument(Link(*peer));
  const std::string at = folder + "/backup.brantovale";
  bool complete = false;
  CFile* file = FetchFileFromServer("backups/Books.gz", std::int64_t(backup.size()), kServerOpDownloadFile,
                                    at.c_str(), true, kDownloadingBackupMessage, nullptr, &complete);
  ASSERT_NE(file, nullptr);
  // The file is disposed of before Contents() reads it back by its path.
  file->Dispose();
  EXPECT_TRUE(complete);
  std::vector<std::string> expected;
  // 10,000,000 is 9 * 1,048,576 + 562,816: nine full chunks, then a tenth that starts at 9,437,184
  // and asks only for what is left.
  for (int k = 0; k < 9; ++k) expected.push_back(std::to_string(k * 1048576) + ":1048576");
  expected.push_back("9437184:562816");
  EXPECT_EQ(Chunks(*peer, 74), expected);
  EXPECT_EQ(peer->documentPeer->Requests().back().Get("#path"), "backups/Books.gz");
  EXPECT_EQ(Contents(at), backup);
}

TEST_F(DocumentFilesTest, SpooledOutputArrivesCompressedAndIsAppended) {
  auto peer = Peer();
  peer->files[84] = std::string(3000, 'r') + "end of the report";
  OpenServerDocument(Link(*peer));
  const std::string at = folder + "/report.txt";
  CXDataFile existing(at.c_str());
  ASSERT_EQ(existing.Create(kCreatorCode, MakeFourCharCode("TEXT"), false), noErr);
  ASSERT_EQ(existing.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  // These 7 bytes are already in the file and must still stand before the report afterwards; a
  // download that rewound or truncated the file would lose them.
  ASSERT_EQ(existing.WriteAllFromString("header\n"), noErr);
  bool complete = false;
  // Asked as op 120 (an export), the request goes as op 84.
  EXPECT_EQ(FetchFileFromServer("spool/17", 3017, kServerOpExportSelection, nullptr, false, kFetchingOutputMessage,
                                &existing, &complete),
            &existing);
  // The call returned the caller's own file, so there is no second object to dispose of. It is
  // closed here, before its contents are read by path.
  existing.Close();
  EXPECT_TRUE(complete);
  // The offset counts from the start of the server's file, not of the local one, which already
  // held 7 bytes. The 3,017 (3,000 letters and 17 of closing text) is the size before compression.
  EXPECT_EQ(Chunks(*peer, 84), std::vector<std::string>{"0:3017"});
  EXPECT_EQ(Contents(at), "header\n" + peer->files[84]);
}

TEST_F(DocumentFilesTest, ATransferTheServerBreaksOffIsReportedIncomplete) {
  auto peer = Peer();
  peer->files[74] = std::string(100, 'b');
  OpenServerDocument(Link(*peer));
  const std::string at = folder + "/part.brantovale";
  // A nonzero error is the one the peer is set to answer with. With 0 the peer judges the request
  // itself, and refuses 200 bytes of a file that has 100.
  struct Case {
    int error;
    std::int64_t length;  // asked for
    const char* logged;
  } cases[] = {
      {7, 100, "server responded with error 7"},
      // More than the server has: it refuses the chunk.
      {0, 200, "server responded with error 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    peer->fileError = c.error;
    // Starts as true, so that the check below passes only if the call itself writes false. The
    // returned file is not null even on failure, so a caller has to look at this flag and not at
    // the pointer.
    bool complete = true;
    CFile* file = FetchFileFromServer(nullptr, c.length, kServerOpDownloadFile, at.c_str(), false,
                                      kDownloadingBackupMessage, nullptr, &complete);
    ASSERT_NE(file, nullptr);  // the file holds what came
    file->Dispose();
    EXPECT_FALSE(complete);
    EXPECT_NE(GetLastMessage().find(c.logged), std::string::npos) << GetLastMessage();
  }
}

// Checks the decoder alone, without a server: the text must yield exactly the count asked for, in
// either encoding, or the call fails.
TEST(DocumentFileChunks, OnlyTheCountAskedForIsTaken) {
  std::string bytes;
  EXPECT_TRUE(DecodeFileChunk("6869", kServerOpDownloadFile, 2, bytes));
  EXPECT_EQ(bytes, "hi");
  // Half a byte, three bytes and none, where two are asked for. The output still holds "hi" from
  // the call above when the loop starts, so the empty check shows that a failure clears it.
  for (const char* text : {"686", "68696a", ""}) {
    EXPECT_FALSE(DecodeFileChunk(text, kServerOpDownloadFile, 2, bytes)) << text;
    EXPECT_TRUE(bytes.empty());
  }
  // Spooled output: Base64 of a zlib stream; garbage and a stream of another size fail.
  EXPECT_TRUE(DecodeFileChunk("eNrLyAQAATsA0g==", kServerOpDownloadSpooledFile, 2, bytes));
  EXPECT_EQ(bytes, "hi");
  // The same stream that just passed for 2 fails for 3: the count is compared with the
  // decompressed bytes, not with the length of the text.
  EXPECT_FALSE(DecodeFileChunk("eNrLyAQAATsA0g==", kServerOpDownloadSpooledFile, 3, bytes));
  EXPECT_FALSE(DecodeFileChunk("not base64 at all", kServerOpDownloadSpooledFile, 2, bytes));
}

}  // namespace

// The program's data folder, where a server document's custom plug-ins live, in the
// test's folder.
class DataFolderTest : public DocumentFilesTest {
 public:
  // The variable belongs to the whole process, so its value is saved before it is changed and put
  // back in TearDown. The base SetUp runs first because folder is needed for the new value.
  void SetUp() override {
    DocumentFilesTest::SetUp();
    const char* old = std::getenv("XDG_DATA_HOME");
    savedData = old ? old : "";
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    installed = folder + "/data/Brantovale/Brantovale Custom Plug-Ins";
  }
  void TearDown() override {
    // savedData is "" when the variable was not set, and then it is removed again instead of being
    // set to an empty text.
    if (savedData.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    // The port is shared by all tests of the process; alerts left in it would be counted by the
    // next one.
    TheHeadlessUIPort().Reset();
    DocumentFilesTest::TearDown();
  }
  // Takes the op code as text, as the requests carry it, and returns copies in the order of
  // Requests(), so a test can address the first and second upload by index.
  static std::vector<wire_test::PeerRequest> RequestsOf(wire_test::ServerDocumentPeer& peer, const std::string& op) {
    std::vector<wire_test::PeerRequest> found;
    for (const auto& request : peer.documentPeer->Requests())
      if (request.Get("op_code") == op) found.push_back(request);
    return found;
  }
  std::string savedData, installed;
};

// Uploads to the server: the custom plug-ins folder or one file of it, and the logo.
class UploadTest : public DataFolderTest {
 public:
  // Two files in one subfolder, so that an upload of a single file can be told from one of the
  // whole folder by its size.
  void SetUp() override {
    DataFolderTest::SetUp();
    fs::create_directories(installed + "/Reports");
    std::ofstream(installed + "/Reports/Sales.txt") << "a custom report";
    std::ofstream(installed + "/Reports/Stock.txt") << "another";
  }
};

TEST_F(UploadTest, TheWholeFolderReplacesTheServersAndOneFileGoesAlone) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  ASSERT_TRUE(UploadPluginsToServer(nullptr));
  ASSERT_TRUE(UploadPluginsToServer(":Reports:Sales.txt"));
  const auto uploads = RequestsOf(*peer, "78");
  ASSERT_EQ(uploads.size(), 2u);
  // Each archive goes in a single request: offset 0, with bytes and total both equal to the
  // decoded length. The data is hexadecimal here, not Base64.
  for (const auto& upload : uploads) {
    const std::string archive = HexToString(upload.Get("file_data").c_str());
    EXPECT_EQ(upload.Get("offset"), "0");
    EXPECT_EQ(upload.Get("bytes"), std::to_string(archive.size()));
    EXPECT_EQ(upload.Get("total"), std::to_string(archive.size()));
    EXPECT_GT(archive.size(), 20u);
  }
  EXPECT_EQ(uploads[0].Get("#clobber"), "1");
  // "<missing>" is what Get gives for a parameter that was not sent: only the upload of the whole
  // folder asks for the server's files to be replaced.
  EXPECT_EQ(uploads[1].Get("#clobber"), "<missing>");
  EXPECT_LT(uploads[1].Get("file_data").size(), uploads[0].Get("file_data").size()) << "one file, not the folder";
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  CloseServerDocument();
}

TEST_F(UploadTest, RefusedUploadsAreToldAndFalse) {
  const struct {
    int error;
    const char* detail;
  } cases[] = {{1, "There is no plugins folder on the server. Please notify system administrator"},
               {7, "Unexpected error"}};
  for (const auto& c : cases) {
    auto peer = Peer();
    peer->pluginsError = c.error;
    OpenServerDocument(Link(*peer));
    // Cleared after the document is open, so that the single alert counted below can only come
    // from the upload.
    TheHeadlessUIPort().Reset();
    EXPECT_FALSE(UploadPluginsToServer(nullptr));
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
    EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Could not upload plugins");
    EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, c.detail);
    CloseServerDocument();
  }
}

TEST_F(UploadTest, NoFolderOrAnArchiveTooBigSendsNothing) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  // Bytes that do not compress: the archive is longer than the server takes.
  std::string noise(kPluginsUploadMaximum + 100000, '\0');
  // A fixed seed gives the same noise on each run. The top byte of the state is used because the
  // lowest one repeats every 256 steps, which would compress well and bring the archive below the
  // limit. The unsigned arithmetic wraps modulo 2^32.
  std::uint32_t state = 12345;
  for (char& c : noise) c = char((state = state * 1103515245u + 12345u) >> 24);
  std::ofstream(installed + "/Reports/Noise.bin", std::ios::binary) << noise;
  EXPECT_FALSE(UploadPluginsToServer(nullptr));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, "The plugins folder is too big to upload. Try uploading individually");
  // A path naming nothing in the folder (or not in its colon form) archives nothing.
  for (const char* path : {":Reports:Missing.txt", "Reports/Noise.bin"}) {
    // Each path starts with no alerts, so the one counted is its own. The second file does exist;
    // it is the slash form of its path that finds nothing.
    TheHeadlessUIPort().Reset();
    EXPECT_FALSE(UploadPluginsToServer(path)) << path;
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u) << path;
    EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "An error occurred while archiving the files");
  }
  fs::remove_all(installed);
  EXPECT_FALSE(UploadPluginsToServer(nullptr));
  // Covers all four attempts above: the folder too big, the two paths and the missing folder. Each
  // must fail before a request is made.
  EXPECT_TRUE(RequestsOf(*peer, "78").empty());
  CloseServerDocument();
}

// The logo the Company Logo window keeps (on a server document, the server's user picture
// "logo") goes up as "GRAF", none as an empty "GRAF".
TEST_F(UploadTest, TheLogoTravelsWithItsPictureType) {
  const std::string png = picture_test::Fixture("logo.png");
  const struct {
    std::string logo;
    const char* type;
  } cases[] = {{png, "GRAF"}, {"", "GRAF"}};
  for (const auto& c : cases) {
    auto peer = Peer();
    // Answers only op 80, the request for the picture, and returns false for others. The lambda
    // holds c by reference, which is sound because the peer is destroyed at the end of the same
    // loop pass.
    peer->work = [&](const wire_test::PeerRequest& r, std::string& reply) {
      if (r.Get("op_code") != "80") return false;
      reply = c.logo.empty() ? "" : wire_test::Line("#imagedata", HexEncodeBytes(c.logo.data(), c.logo.size()));
      return true;
    };
    OpenServerDocument(Link(*peer));
    UploadLogoToServer();
    const auto sent = RequestsOf(*peer, "73");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Get("type"), c.type);
    EXPECT_EQ(sent[0].Get("data"), HexEncodeBytes(c.logo.data(), c.logo.size()));
    CloseServerDocument();
  }
}

// The custom plug-ins of the server brought to this computer at log-in: only when their
// checksum changed, only the plug-ins folder of the archive, and never half.
class PluginsSyncTest : public DataFolderTest {
 public:
  // The flag is set before a test opens its document, since the plug-ins are fetched during
  // log-in. It is global, so TearDown clears it.
  void SetUp() override {
    DataFolderTest::SetUp();
    gServerClient.fetchPlugins = true;  // as -p asks of the command-line program
  }
  void TearDown() override {
    gServerClient.fetchPlugins = false;
    HeadlessFlag = savedHeadless;
    DataFolderTest::TearDown();
  }
  // An archive of the members (name, text).
  std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
    const std::string at = folder + "/plugins.bvgz", source = folder + "/member.txt";
    fs::remove(at);
    CXDataFile archive(at.c_str());
    EXPECT_EQ(archive.Create(kCreatorCode, MakeFourCharCode("BVgz"), false), noErr);
    EXPECT_EQ(archive.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    for (const auto& [name, text] : members) {
      std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
      CXDataFile member(source.c_str());
      EXPECT_EQ(member.Open(GENERIC_READ), noErr);
      std::uint64_t counter = 0;
      EXPECT_EQ(AddFileToGzipArchive(&member, &archive, name.c_str(), &counter), noErr);
      member.Close();
    }
    archive.Close();
    return Contents(at);
  }
  // The log-in of a server whose plug-ins archive is bytes with the checksum.
  std::unique_ptr<wire_test::ServerDocumentPeer> PluginsPeer(const std::string& bytes, std::uint32_t checksum) {
    auto peer = Peer();
    peer->files[74] = bytes;
    peer->loginExtra = wire_test::Line("custom_plugins_size", std::to_string(bytes.size())) +
                       wire_test::Line("custom_plugins_hash", std::to_string(checksum)) +
                       wire_test::Line("custom_plugins_relpath", "Plugins");
    return peer;
  }
  // Read when the fixture is constructed, before a test can change the flag, and restored in
  // TearDown.
  const bool savedHeadless = HeadlessFlag;
};

TEST_F(PluginsSyncTest, AChangedArchiveIsInstalledOnceAndOnlyItsPluginsFolder) {
  const std::string archive = Archive({{":Brantovale Custom Plug-Ins:Reports:Sales.txt", "a custom report"},
                                       {":Logs:planted.txt", "outside the plug-ins"}});
  for (int open = 0; open < 2; ++open) {
    auto peer = PluginsPeer(archive, 0xA1B2C3D4);
    OpenServerDocument(Link(*peer));
    // The second log-in finds the checksum stored and fetches nothing.
    EXPECT_EQ(Chunks(*peer, 74).size(), open == 0 ? 1u : 0u) << open;
    CloseServerDocument();
  }
  EXPECT_EQ(Contents(installed + "/Reports/Sales.txt"), "a custom report");
  EXPECT_FALSE(fs::exists(folder + "/data/Brantovale/Logs/planted.txt"));
  // The checksum is stored as four raw bytes, lowest first: 0xA1B2C3D4 becomes D4 C3 B2 A1.
  EXPECT_EQ(Contents(installed + "/" + kPluginsChecksumFileName), std::string("\xD4\xC3\xB2\xA1", 4));
}

TEST_F(PluginsSyncTest, ABrokenArchiveLeavesTheInstalledPluginsAndNoChecksum) {
  fs::create_directories(installed + "/Reports");
  std::ofstream(installed + "/Reports/Mine.txt") << "installed before";
  const std::string good = Archive({{":Brantovale Custom Plug-Ins:Reports:Sales.txt", "new"}});
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"damaged", good.substr(0, good.size() - 6) + "xxxxxx"},
      {"escaping", Archive({{":Brantovale Custom Plug-Ins:..:..:escaped.txt", "out"}})},
      {"no plug-ins folder", Archive({{":Other:file.txt", "other"}})},
  };
  // All three use checksum 77 and must leave none stored. The damaged archive keeps its length, so
  // only its content gives it away. From the installed folder, the two ".." of the escaping one
  // lead to data/escaped.txt, which is looked for below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto peer = PluginsPeer(c.bytes, 77);
    OpenServerDocument(Link(*peer));
    CloseServerDocument();
    EXPECT_EQ(Contents(installed + "/Reports/Mine.txt"), "installed before");
    EXPECT_FALSE(fs::exists(installed + "/Reports/Sales.txt"));
    EXPECT_FALSE(fs::exists(installed + "/" + kPluginsChecksumFileName));
    EXPECT_FALSE(fs::exists(folder + "/data/escaped.txt"));
  }
  // A whole archive: the windowed program lays the server's files over the installed
  // ones; the command-line program replaces the folder.
  for (const bool headless : {false, true}) {
    HeadlessFlag = headless;
    // 77 is fetched here only because the failures above did not store it. The second pass needs
    // another number, since a stored 77 would skip the download. The windowed pass comes first
    // because the other removes Mine.txt.
    auto peer = PluginsPeer(good, headless ? 78 : 77);
    OpenServerDocument(Link(*peer));
    CloseServerDocument();
    EXPECT_EQ(Contents(installed + "/Reports/Sales.txt"), "new") << headless;
    EXPECT_EQ(fs::exists(installed + "/Reports/Mine.txt"), !headless);
  }
}

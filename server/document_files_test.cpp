// Files of a server document fetched in chunks from the loopback server: the document's
// resource file read where a local document's is, downloads of any size, spooled output
// that travels compressed, and transfers the server breaks off.
#include "server/document_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"
#include "server/server_op_code.h"
#include "storage/file.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;
using server_test::ServerDocumentTest;

constexpr FourCharCode kSettingType = MakeFourCharCode("STR ");

class DocumentFilesTest : public ServerDocumentTest {
 public:
  // The bytes of a resource file holding the text as setting 5.
  std::string ResourceFileBytes(const std::string& text) { return ServerDocumentTest::ResourceFileBytes(kSettingType, 5, text); }
  // The chunks the document peer was asked for by op, as "offset:bytes".
  static std::vector<std::string> Chunks(wire_test::ServerDocumentPeer& peer, int op) {
    std::vector<std::string> chunks;
    for (const auto& request : peer.documentPeer->Requests()) {
      if (request.Get("op_code") == std::to_string(op)) chunks.push_back(request.Get("offset") + ":" + request.Get("bytes"));
    }
    return chunks;
  }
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
  EXPECT_EQ(GetDocumentResourceFile(), CurrentDocumentFile);
  EXPECT_EQ(CurrentDocumentFile->GetStringResource(kSettingType, 5), "kept on the server");
  EXPECT_EQ(Chunks(*peer, 65), std::vector<std::string>{"0:" + std::to_string(bytes.size())});
  // Read into memory: the download is not left on disk.
  EXPECT_FALSE(fs::exists(CurrentDocumentFile->GetPath()));
  CloseServerDocument();
  EXPECT_EQ(CurrentDocumentFile, nullptr);
  EXPECT_EQ(gServerClient.resourceFile, nullptr);
}

TEST_F(DocumentFilesTest, ADocumentWithoutResourcesOrAnUnreadableOneHasNoResourceFile) {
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
  for (std::size_t i = 0; i < backup.size(); ++i) backup[i] = char(i * 7 + i / 9973);
  peer->files[74] = backup;
  OpenServerDocument(Link(*peer));
  const std::string at = folder + "/backup.brantovale";
  bool complete = false;
  CFile* file = FetchFileFromServer("backups/Books.gz", std::int64_t(backup.size()), kServerOpDownloadFile,
                                    at.c_str(), true, kDownloadingBackupMessage, nullptr, &complete);
  ASSERT_NE(file, nullptr);
  file->Dispose();
  EXPECT_TRUE(complete);
  std::vector<std::string> expected;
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
  ASSERT_EQ(existing.WriteAllFromString("header\n"), noErr);
  bool complete = false;
  // Asked as op 120 (an export), the request goes as op 84.
  EXPECT_EQ(FetchFileFromServer("spool/17", 3017, kServerOpExportSelection, nullptr, false, kFetchingOutputMessage,
                                &existing, &complete),
            &existing);
  existing.Close();
  EXPECT_TRUE(complete);
  EXPECT_EQ(Chunks(*peer, 84), std::vector<std::string>{"0:3017"});
  EXPECT_EQ(Contents(at), "header\n" + peer->files[84]);
}

TEST_F(DocumentFilesTest, ATransferTheServerBreaksOffIsReportedIncomplete) {
  auto peer = Peer();
  peer->files[74] = std::string(100, 'b');
  OpenServerDocument(Link(*peer));
  const std::string at = folder + "/part.brantovale";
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
    bool complete = true;
    CFile* file = FetchFileFromServer(nullptr, c.length, kServerOpDownloadFile, at.c_str(), false,
                                      kDownloadingBackupMessage, nullptr, &complete);
    ASSERT_NE(file, nullptr);  // the file holds what came
    file->Dispose();
    EXPECT_FALSE(complete);
    EXPECT_NE(GetLastMessage().find(c.logged), std::string::npos) << GetLastMessage();
  }
}

TEST(DocumentFileChunks, OnlyTheCountAskedForIsTaken) {
  std::string bytes;
  EXPECT_TRUE(DecodeFileChunk("6869", kServerOpDownloadFile, 2, bytes));
  EXPECT_EQ(bytes, "hi");
  for (const char* text : {"686", "68696a", ""}) {
    EXPECT_FALSE(DecodeFileChunk(text, kServerOpDownloadFile, 2, bytes)) << text;
    EXPECT_TRUE(bytes.empty());
  }
  // Spooled output: Base64 of a zlib stream; garbage and a stream of another size fail.
  EXPECT_TRUE(DecodeFileChunk("eNrLyAQAATsA0g==", kServerOpDownloadSpooledFile, 2, bytes));
  EXPECT_EQ(bytes, "hi");
  EXPECT_FALSE(DecodeFileChunk("eNrLyAQAATsA0g==", kServerOpDownloadSpooledFile, 3, bytes));
  EXPECT_FALSE(DecodeFileChunk("not base64 at all", kServerOpDownloadSpooledFile, 2, bytes));
}

}  // namespace

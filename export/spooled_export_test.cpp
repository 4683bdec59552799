// The server hand-off of exports against a loopback server: the request and its parameters
// in order, the download into the export's file, and the cases that never ask (a local
// document, an older server, a selection of one record) or fall back (a refusal, a failed
// download).
#include "export/spooled_export.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "export/record_export_test_util.h"
#include "server/loopback_server_document_test_util.h"
#include "server/server_operation.h"

namespace {

using namespace record_export_test;
using wire_test::LoopbackServerDocument;
using wire_test::PeerRequest;

// Runs the hand-off against a loopback server whose answers each test chooses. SetUp stores two
// names, because a selection of one record never spools. Serve then installs a handler that logs
// each request and answers either the export request or its download, so a test can check the
// returned value, the log and the file's bytes.
class SpooledExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    AddName("ACME", "Acme", 1);
    AddName("BETA", "Beta", 2);
  }
  void TearDown() override {
    // The handler appends to requests, which is declared after server and so would be destroyed
    // before it; the reset ends the server while the log still exists.
    server.reset();
    ExportTest::TearDown();
  }
  // A server document held by a server of the version given.
  void Serve(const char* version, std::string reply, std::string data = "spooled\r\nlines\r\n") {
    // The reply and data are captured by copy, since requests arrive after Serve has returned and
    // its parameters are gone.
    server = std::make_unique<LoopbackServerDocument>(version, [this, reply, data](const PeerRequest& request) {
      requests.push_back(request);
      // Only download requests carry "#path", so its absence marks the export request itself.
      if (request.Get("#path") == "<missing>") return reply;
      std::string hex;
      static const char kDigits[] = "0123456789abcdef";
      // High digit first, so a CR (13) becomes "0d". The unsigned char keeps bytes from 0x80 up
      // from giving a negative index.
      for (unsigned char c : data) hex += {kDigits[c >> 4], kDigits[c & 15]};
      // The whole data goes out whatever "offset" and "bytes" ask for, which suits a file that
      // fits in one chunk.
      return "file_data\t" + hex + "\n";
    });
  }
  // The names of a request's parameters after "op_code", without those every exchange adds.
  static std::vector<std::string> Names(const PeerRequest& request) {
    std::vector<std::string> names;
    // Keeps the order of arrival, because the order of the parameters is part of what is tested.
    for (const auto& [name, value] : request.pairs)
      if (name != "op_code" && name != "op_cnt") names.push_back(name);
    return names;
  }
  // 16 is the length of Serve's default data (7 + 2 + 5 + 2). The space in the path must reach the
  // download request unchanged.
  static const char* ReadyReply() { return "ok\t1\nspooled_file\t/spool/export 1.txt\nspooled_size\t16\n"; }

  std::unique_ptr<LoopbackServerDocument> server;
  std::vector<PeerRequest> requests;
};

TEST_F(SpooledExportTest, TheServerWritesTheFileAndTheClientDownloadsIt) {
  Serve("9.2.3b2", ReadyReply());
  Owned<CSelection> names = All(kNameTable);
  Owned<CTextFile> file = NewFile("names.txt");
  ASSERT_TRUE(SpooledTableExport(*names, *file, 0));
  file->Close();
  EXPECT_EQ(ReadFile(lastPath), "spooled\r\nlines\r\n");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(Names(requests[0]), (std::vector<std::string>{"id", "flags", "crlf"}));
  EXPECT_EQ(requests[0].Get("op_code"), "120");
  EXPECT_EQ(requests[0].Get("flags"), "0");
  EXPECT_EQ(requests[1].Get("#path"), "/spool/export 1.txt");
  EXPECT_EQ(requests[1].Get("offset"), "0");
  // Only the 16 bytes of the spool file are asked for, not a full kSpoolChunkBytes.
  EXPECT_EQ(requests[1].Get("bytes"), "16");
}

TEST_F(SpooledExportTest, EachKindSendsItsParametersInOrder) {
  // The SQL case needs this later version; the other kinds would be content with 9.2.3b2.
  Serve("9.2.3b7", ReadyReply());
  Owned<CSelection> names = All(kNameTable);
  Owned<CTextFile> file = NewFile("out.txt");
  // Opened here because only the table export opens a closed file itself.
  file->Open(GENERIC_READ | GENERIC_WRITE);
  struct Case {
    std::function<bool()> run;
    std::vector<std::string> parameters;
    const char* flags;
  };
  const std::string format = "[Code]";
  // The flags are compared as decimal text: 0x320 is 512 + 256 + 32, hence "800".
  const Case cases[] = {
      {[&] { return SpooledTextExport(*names, *file, 1, 5); }, {"id", "flags", "crlf", "start", "limit"}, "16"},
      {[&] { return SpooledFormatExport(*names, *file, format, 0, 9); },
       {"id", "flags", "crlf", "start", "limit", "format"}, "8"},
      {[&] { return SpooledXMLExport(*names, *file, true, 0, 9, 3); },
       {"id", "flags", "terse", "start", "limit", "omitted", "crlf"}, "4"},
      {[&] { return SpooledSQLExport(*names, *file, 0, 9, 0x320); }, {"id", "flags", "crlf", "start", "limit"}, "800"},
  };
  for (const Case& c : cases) {
    // Drops the previous case's export and download requests, so that requests[0] is this case's
    // export request.
    requests.clear();
    EXPECT_TRUE(c.run());
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(Names(requests[0]), c.parameters);
    EXPECT_EQ(requests[0].Get("flags"), c.flags);
    if (c.flags == std::string("8")) {
      EXPECT_EQ(requests[0].Get("format"), "[Code]");
    }
  }
}

TEST_F(SpooledExportTest, NoRequestWhenTheHandOffDoesNotApply) {
  Owned<CTextFile> file = NewFile("out.txt");
  Owned<CSelection> names = All(kNameTable);
  EXPECT_FALSE(SpooledTableExport(*names, *file, 0)) << "a local document";
  Serve("9.2.3b1", ReadyReply());
  EXPECT_FALSE(SpooledTableExport(*names, *file, 0)) << "an older server";
  EXPECT_FALSE(SpooledTextExport(*names, *file, 0, 9));
  Owned<CSelection> one(NewSelection(kNameTable));
  one->Search(kSearchNew, NameFields::CreditLimit, kRelationEqual, std::intptr_t(1));
  ASSERT_EQ(one->Count(), 1);
  EXPECT_FALSE(SpooledTableExport(*one, *file, 0)) << "one record";
  EXPECT_TRUE(requests.empty());
}

TEST_F(SpooledExportTest, ARefusalFallsBackToTheLocalExport) {
  Owned<CSelection> names = All(kNameTable);
  Owned<CTextFile> file = NewFile("out.txt");
  Serve("9.2.3b2", "ok\t0\n");
  EXPECT_FALSE(SpooledTableExport(*names, *file, 0));
  // A second request would mean that a download was tried after "ok" came back as 0.
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(SpooledExportTest, AFailedDownloadLeavesNothingHalfWritten) {
  Owned<CSelection> names = All(kNameTable);
  Owned<CTextFile> file = NewFile("short.txt");
  // The reply promises 16 bytes but "file_data" comes back empty, so the download fails.
  Serve("9.2.3b2", ReadyReply(), "");
  EXPECT_FALSE(SpooledTableExport(*names, *file, 0));
  file->Close();
  // The file is still there and empty, ready for the caller's local export.
  EXPECT_EQ(ReadFile(lastPath), "");
}

}  // namespace

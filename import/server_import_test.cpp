// The hand-over of large imports to the server, against the loopback server: the request
// as it goes (data deflated and Base64, the map by name or by its bytes, the options only
// when on), polling until the server says done, the reply's result and error texts with
// their rejected lines moved to the rejected-records file, and when the shared import
// operation hands over at all.
#include "import/server_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "documents/document_test_util.h"
#include "documents/global.h"
#include "foundation/associative_list.h"
#include "foundation/base64.h"
#include "foundation/compression.h"
#include "import/api_import.h"
#include "platform/testing/scoped_variable.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser_test_util.h"
#include "server/loopback_server_document_test_util.h"

namespace {

using wire_test::LoopbackServerDocument;
using wire_test::PeerRequest;

std::string Line(const std::string& name, const std::string& value) { return name + "\t" + value + "\n"; }
std::string Hex(const std::string& text) { return HexEncodeBytes(text.data(), text.size()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServerImportTest : public document_test::DocumentTest {
 protected:
  // The importers make the parser when there is none; it goes with the test.
  StTestParser parser;
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    home.emplace("HOME", folder);
    gServerImportUpload = 1;
    source = folder + "/names.txt";
    std::ofstream(source) << "Code\tName\n" << std::string(2100, 'x') << "\n";
  }
  void TearDown() override {
    server.reset();
    gServerImportUpload = 0;
    home.reset();
    DocumentTest::TearDown();
  }
  // A server of that version whose import is done at the given poll with that reply.
  void Serve(const std::string& version = "9.2.0", int donePoll = 2, std::string finalReply = {}) {
    if (finalReply.empty()) finalReply = Line("ok", "1") + Line("result", Hex("created: 1; updated: 0"));
    server = std::make_unique<LoopbackServerDocument>(version, [this, donePoll, finalReply](const PeerRequest& r) {
      if (r.Get("op_code") != "103") return std::string();
      return ++polls >= donePoll ? Line("done", "1") + finalReply : Line("done", "0");
    });
  }
  std::vector<PeerRequest> Sent(const char* op) {
    std::vector<PeerRequest> sent;
    for (const PeerRequest& r : server->peer.Requests())
      if (r.Get("op_code") == op) sent.push_back(r);
    return sent;
  }

  std::unique_ptr<LoopbackServerDocument> server;
  std::optional<ScopedVariable> home;
  std::string source;
  int polls = 0;
};

TEST_F(ServerImportTest, RejectedLinesAreSplitOffTheTexts) {
  struct Case {
    const char* text;
    const char* kept;
    const char* rejected;  // the file's bytes when the lines are kept
  } cases[] = {
      {"[REJECTED]42\rLine 3: bad\r[REJECTED]43\r", "Line 3: bad\r\n", "42\r43\r"},
      {"a\n[REJECTED]xyz\nc", "a\r\nc", "xyz\r"},       // LF lines; a last line without an end
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n", nullptr},     // CR LF is one line end
      {"[REJECTED]\r[REJECTED\rtail", "[REJECTED\r\ntail", "\r"},  // the tag alone goes; nine bytes stay
      {"", "", nullptr},
  };
  const std::string file = folder + "/" + kRejectedRecordsFileName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::remove(file.c_str());
    std::string text = c.text;
    SplitRejectedLines(text, false);
    EXPECT_EQ(text, c.kept);
    EXPECT_FALSE(std::ifstream(file).good()) << "dropped lines are not kept";
    text = c.text;
    SplitRejectedLines(text, true);
    CloseRejectedRecords();
    EXPECT_EQ(text, c.kept);
    if (c.rejected) EXPECT_EQ(ReadAll(file), c.rejected);
  }
}

TEST_F(ServerImportTest, TheWholeFileGoesInOneRequestAndTheServerIsPolledUntilDone) {
  Serve("9.2.0", 3);
  std::string out;
  ServerImportOptions options;
  options.post = true;
  ASSERT_TRUE(ImportTextWithMap(source, ":/NAME", out, options));
  EXPECT_EQ(out, "created: 1; updated: 0");
  const std::vector<PeerRequest> imports = Sent("102");
  ASSERT_EQ(imports.size(), 1u);
  const PeerRequest& request = imports[0];
  const std::string data = request.Get("data");
  EXPECT_EQ(decompress_string(Base64DecodeString(data.data(), data.size())), ReadAll(source));
  EXPECT_EQ(request.Get("#mapname"), ":/NAME");
  EXPECT_EQ(request.Get("#mapfile"), "<missing>");
  EXPECT_EQ(request.Get("#post"), "1");
  for (const char* absent : {"#update", "#return_seq", "#discard", "#seqnum"})
    EXPECT_EQ(request.Get(absent), "<missing>") << absent;
  EXPECT_EQ(request.Get("#dateorder").size(), 1u);
  EXPECT_NE(request.Get("#datesep"), "<missing>");
  const std::vector<PeerRequest> waits = Sent("103");
  EXPECT_EQ(waits.size(), 3u) << "polled until done";
  for (const PeerRequest& wait : waits) EXPECT_EQ(wait.Get("wait"), "1");
}

TEST_F(ServerImportTest, AMapFileTravelsAsItsBytes) {
  Serve();
  const std::string map = folder + "/names.impo";
  std::ofstream(map) << "map bytes\n";
  std::string out;
  ServerImportOptions options;
  options.update = options.returnSequence = options.discard = true;
  options.sequenceNumber = 77;
  ASSERT_TRUE(ImportTextWithMap(source, map, out, options));
  const PeerRequest request = Sent("102").at(0);
  EXPECT_EQ(request.Get("#mapfile"), Hex("map bytes\n"));
  EXPECT_EQ(request.Get("#mapname"), "<missing>");
  EXPECT_EQ(request.Get("#update") + request.Get("#return_seq") + request.Get("#discard"), "111");
  EXPECT_EQ(request.Get("#seqnum"), "77");
  // A map that is neither a path nor in the Import Maps folder stops before anything is sent.
  const std::size_t before = server->peer.Requests().size();
  EXPECT_FALSE(ImportTextWithMap(source, "NoSuchMap", out, options));
  EXPECT_EQ(out, "Import map could not be loaded");
  EXPECT_EQ(server->peer.Requests().size(), before);
  // Nor does a source that cannot be read.
  out = "unchanged";
  EXPECT_FALSE(ImportTextWithMap(folder + "/missing.txt", ":/NAME", out, options));
  EXPECT_EQ(out, "unchanged");
  EXPECT_EQ(server->peer.Requests().size(), before);
}

TEST_F(ServerImportTest, AFailureAnswersTheErrorTextAndKeepsTheRejectedLines) {
  Serve("9.2.0", 2, Line("ok", "0") + Line("error", Hex("[REJECTED]BAD1\tx\rLine 2: bad code\r")));
  std::string out;
  // A rejected-records file of an earlier import goes.
  const std::string file = folder + "/" + kRejectedRecordsFileName;
  AppendRejectedRecord("old");
  CloseRejectedRecords();
  EXPECT_FALSE(ImportTextWithMap(source, ":/NAME", out, {}));
  EXPECT_EQ(out, "Line 2: bad code\r\n");
  EXPECT_EQ(ReadAll(file), "BAD1\tx\r");
}

TEST_F(ServerImportTest, TheSharedImportHandsOverOnlyLargeImportsOfAServerDocument) {
  auto handed = [this](const std::string& data, const std::string& path, AssociativeList parameters,
                       const std::string& map = ":/NAME") {
    const std::size_t before = Sent("102").size();
    std::string output;
    const std::string errors = APIImport(data, path, map, output, parameters);
    return Sent("102").size() > before ? "server " + errors + "|" + output : std::string("local");
  };
  const std::string large = ReadAll(source);
  Serve();
  EXPECT_EQ(handed(large, "", {}), "server |created: 1; updated: 0");
  polls = 0;
  EXPECT_EQ(handed("", source, {}), "server |created: 1; updated: 0");
  AssociativeList noRemote;
  noRemote.Add("noremote", "true");
  EXPECT_EQ(handed(large, "", noRemote), "local");
  AssociativeList byTable;
  byTable.Add("filename", "Name");
  EXPECT_EQ(handed(large, "", byTable), "local");
  // A check writes nothing, and the server's import cannot run one alone.
  AssociativeList check;
  check.Add("check", "true");
  EXPECT_EQ(handed(large, "", check), "local");
  EXPECT_EQ(handed("Code\tName\nA\tB\n", "", {}), "local") << "small imports stay local";
  // A large XML file goes too, unless it carries scripts or forms to install (found in any
  // letter case, anywhere in the file).
  const std::string xml = "<?xml version=\"1.0\"?>\n<brantovale><import><table name=\"Name\">" +
                          std::string(3000, ' ') + "</table></import>";
  polls = 0;
  EXPECT_EQ(handed(xml + "</brantovale>\n", "", {}, "xml"), "server |created: 1; updated: 0");
  const std::string installing = xml + std::string(70000, ' ') + "<INSTALL></INSTALL></brantovale>\n";
  EXPECT_EQ(handed(installing, "", {}, "xml"), "local");
  EXPECT_EQ(handed(installing, "", {}, ""), "local");
  EXPECT_EQ(handed(xml + "</brantovale>\n", "", check, "xml"), "local");
  // The upload setting, the server's version and the -d switch decide too.
  EXPECT_TRUE(ShouldImportOnServer());
  gServerImportUpload = 2;
  EXPECT_FALSE(ShouldImportOnServer());
  gServerImportUpload = 1;
  SetNoRemoteMode(true, false);
  EXPECT_FALSE(ShouldImportOnServer());
  SetNoRemoteMode(false, false);
  server.reset();
  EXPECT_FALSE(ShouldImportOnServer()) << "a local document";
  Serve("7.1.8b2");
  EXPECT_FALSE(ShouldImportOnServer());
}

}  // namespace

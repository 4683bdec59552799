// Test support for the roads that go to the server: the same work (a road: posting, a tax
// return, order processing, ...) run once on a local copy of a set of books and once by
// this process as a client of the loopback stand-in holding another copy, over TLS; each
// run answers the books it leaves behind, every record of every table as text, so that a
// test compares the two and reads the requests the stand-in heard.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "accounting/reference_numbers.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "documents/document_test_util.h"
#include "documents/sample_document.h"
#include "foundation/pstring.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "platform/testing/run_tool.h"
#include "sample/sample_resource.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/value_conversions.h"
#include "server/client_connection.h"
#include "server/loopback_peer_test_util.h"
#include "server/server_document.h"
#include "server/standin_server_test_util.h"
#include "storage/schema.h"
#include "storage/special_folders.h"

namespace server_test {

// The books of the open document as text: its counters (reference sequences, tax and aging
// cycles), then each record of each table in key order, every field but the times of the
// day that two runs cannot share (date-times) and the log, whose entries record the
// sessions; the tables named in skipped are left out too.
inline std::string BooksDigest(const std::set<std::int16_t>& skipped = {}) {
  // The document's counters: sequences, tax and aging cycles.
  const ReferenceGlobals& g = ReferenceServices().Globals();
  std::string text = "globals:" + std::to_string(g.bkCounter) + "|" + std::to_string(g.jnCounter) + "|" + g.ap + "|" +
                     g.ci + "|" + g.cr + "|" + g.rt + "|" + g.di + "|" + g.so + "|" + g.jb + "|" +
                     std::to_string(g.gstCycleNum) + "|" + std::to_string(g.gstCycleEndDate) + "|" +
                     std::to_string(g.agingCycle) + "\n";
  for (std::int16_t table = 0; table <= kUser2Table; ++table) {
    if (table == kLogTable || skipped.count(table)) continue;
    const TableDescriptor* descriptor = SchemaTable(table);
    if (!descriptor) continue;
    OwnedRecord record = NewRecordOnSelection(table);
    CSelection* selection = record->Selection();
    selection->SelectAll();
    for (std::int32_t i = 0; i < selection->Count(); ++i) {
      if (!record->LoadAt(i)) continue;
      text += std::to_string(table) + "#" + std::to_string(selection->CurrentSequenceNumber()) + ":";
      for (std::int16_t field = 0; field < descriptor->fieldCount; ++field) {
        if (descriptor->fields[field].type == kDateTimeField) continue;
        Str255 value = {0};
        record->GetFieldText(field, value);
        text += PStrToString(value) + "|";
      }
      text += "\n";
    }
  }
  return text;
}

// The first lines (at most five) where two digests of books differ, each as the local
// line and the server's; empty when they are the same.
inline std::string BooksDifference(const std::string& local, const std::string& remote) {
  std::istringstream a(local), b(remote);
  std::string left, right, differences;
  int shown = 0;
  for (int line = 1; shown < 5; ++line) {
    const bool more = bool(std::getline(a, left)), moreRemote = bool(std::getline(b, right));
    if (!more && !moreRemote) break;
    if (more && moreRemote && left == right) continue;
    differences += "line " + std::to_string(line) + "\n  local:  " + (more ? left : "<none>") + "\n  server: " +
                   (moreRemote ? right : "<none>") + "\n";
    ++shown;
  }
  return differences;
}
// The books the server's copy was left with are those of the local run.
#define EXPECT_SAME_BOOKS(remote, local) EXPECT_EQ(server_test::BooksDifference(local, remote), "")

class ServerRoadTest : public document_test::DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    // This run's own data folders (pictures, plug-ins, shared databases), apart from the
    // stand-in's and from other tests'.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(variable);
      savedFolders.emplace_back(variable, value ? value : "");
      setenv(variable, (folder + "/client-data").c_str(), 1);
    }
    std::filesystem::create_directories(folder + "/client-data");
    ResetWellKnownFolders();
    InstallProgramServices();
    RegisterSampleDocumentResource();
    MakeParser();
    InitScriptNameTables();
    ASSERT_TRUE(certificates.made);
    SetServerCAFile(certificates.Path("ca.pem"));
    base = folder + "/base.brantovale";
  }
  void TearDown() override {
    CloseServerDocument();
    server.reset();
    SetServerCAFile("");
    DisposeScriptNameTables();
    DisposeParser();
    DocumentTest::TearDown();
    for (const auto& [variable, value] : savedFolders) setenv(variable.c_str(), value.c_str(), 1);
    ResetWellKnownFolders();
  }

  // The books both runs start from: the sample, with what more adds to it, saved.
  void MakeBooks(const std::function<void()>& more = {}) {
    ASSERT_EQ(MakeSampleDocumentFile(base), noErr);
    if (!more) return;
    ASSERT_TRUE(OpenDocument(base.c_str(), options).opened);
    more();
    ASSERT_TRUE(CloseDocument(true));
  }
  // Runs road on a local copy of the books; the books it leaves.
  std::string RunLocally(const std::function<void()>& road) {
    const std::string copy = folder + "/local.brantovale";
    std::filesystem::copy_file(base, copy, std::filesystem::copy_options::overwrite_existing);
    const DocumentOpenOutcome opened = OpenDocument(copy.c_str(), options);
    EXPECT_TRUE(opened.opened) << opened.message;
    if (!opened.opened) return "";
    road();
    const std::string books = BooksDigest(skippedTables);
    EXPECT_TRUE(CloseDocument(true));
    return books;
  }
  // Runs road as a client of the stand-in (a server of version) holding another copy of
  // the books; the books the server's copy is left with. The stand-in's requests stay
  // readable in server.
  std::string RunOnServer(const std::function<void()>& road, const std::string& version = "9.2.3") {
    const std::string copy = folder + "/Books.brantovale";
    std::filesystem::copy_file(base, copy, std::filesystem::copy_options::overwrite_existing);
    server = std::make_unique<StandInServer>(copy, folder, certificates, version);
    EXPECT_TRUE(server->Started()) << server->StartLine() << " " << StandInServer::ProgramPath();
    if (!server->Started()) return "";
    try {
      OpenServerDocument(server->Link());
    } catch (const Exception& failure) {
      ADD_FAILURE() << "the server document did not open: " << failure.Message();
      return "";
    }
    road();
    CloseServerDocument();
    EXPECT_TRUE(server->Quit()) << "the stand-in saves its copy";
    const DocumentOpenOutcome opened = OpenDocument(copy.c_str(), options);
    EXPECT_TRUE(opened.opened) << opened.message;
    if (!opened.opened) return "";
    const std::string books = BooksDigest(skippedTables);
    EXPECT_TRUE(CloseDocument(false));
    return books;
  }

  // Runs the program (the command-line client) with arguments and the stand-in's link, as
  // a client of the stand-in holding another copy of the books; its output in the header
  // form of replies. server stays readable.
  std::string RunProgramOnServer(std::vector<std::string> arguments) {
    const std::string copy = folder + "/Books.brantovale";
    std::filesystem::copy_file(base, copy, std::filesystem::copy_options::overwrite_existing);
    server = std::make_unique<StandInServer>(copy, folder, certificates);
    EXPECT_TRUE(server->Started()) << server->StartLine();
    if (!server->Started()) return "";
    const std::string program =
        (std::filesystem::path(StandInServer::ProgramPath()).parent_path().parent_path() / "app" / "brantovale").string();
    arguments.insert(arguments.begin(), {program, "-h"});
    arguments.push_back(server->Link());
    setenv("BRANTOVALE_SERVER_CA_FILE", certificates.Path("ca.pem").c_str(), 1);
    const std::optional<std::string> out = RunOracle(arguments);
    unsetenv("BRANTOVALE_SERVER_CA_FILE");
    EXPECT_TRUE(out.has_value()) << "the program ran to its end";
    EXPECT_TRUE(server->Quit());
    return out.value_or("");
  }

  // The result of a script's handler main of body, as text ("error N", "compile: ..."),
  // compiled as a script of the program.
  static std::string RunScript(const std::string& body) {
    auto* compiler = new CCompiler;
    CToPStr("Roads", compiler->mScriptName, 31);
    auto* table = new CNameTable(gScriptIntrinsics, "property");
    std::string shown;
    compiler->Compile("on main\n" + body + "end\n", table, shown);
    if (!shown.empty()) {
      shown = "compile: " + shown;
    } else {
      Str255 name;
      CToPStr("main", name, 255);
      auto* handler = dynamic_cast<CHandler*>(CNameTable::Lookup(table, name, 1));
      ParameterArray none;
      ScriptValue result;
      if (handler) CallScriptHandler(handler, table, &none, &result);
      if (result.IsError()) {
        shown = "error " + std::to_string(result.payload.code);
      } else {
        ValueToText(gParser->Modes(), result, kFormatDefault, 0);
        shown.assign(result.Text());
      }
      result.Clear();
    }
    table->DisposeAll();
    compiler->Dispose();
    return shown;
  }

  wire_test::TestCertificates certificates;
  std::vector<std::pair<std::string, std::string>> savedFolders;
  std::string base;
  std::set<std::int16_t> skippedTables;
  std::unique_ptr<StandInServer> server;
};

// The road fixture as a member of a fixture of another kind (a window test), whose SetUp
// and TearDown call these.
struct ServerRoadBooks : ServerRoadTest {
  void TestBody() override {}
  using ServerRoadTest::SetUp;
  using ServerRoadTest::TearDown;
};

}  // namespace server_test

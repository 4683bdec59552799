// Test support for the roads that go to the server: the same work (a road: posting, a tax
// return, order processing, ...) run once on a local copy of a set of books and once by
// this process as a client of the loopback stand-in holding another copy, over TLS; each
// run answers the books it leaves behind, every record of every table as text, so that a
// test compares the two and reads the requests the stand-in heard.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/composition_root.h"
#include "documents/document_open.h"
#include "documents/document_test_util.h"
#include "documents/sample_document.h"
#include "foundation/pstring.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "sample/sample_resource.h"
#include "script/parser.h"
#include "server/client_connection.h"
#include "server/loopback_peer_test_util.h"
#include "server/server_document.h"
#include "server/standin_server_test_util.h"
#include "storage/schema.h"

namespace server_test {

// The books of the open document as text: each record of each table in key order, every
// field but the times of the day that two runs cannot share (date-times) and the log,
// whose entries record the sessions; the tables named in skipped are left out too.
inline std::string BooksDigest(const std::set<std::int16_t>& skipped = {}) {
  std::string text;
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

class ServerRoadTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallProgramServices();
    RegisterSampleDocumentResource();
    MakeParser();
    ASSERT_TRUE(certificates.made);
    SetServerCAFile(certificates.Path("ca.pem"));
    base = folder + "/base.brantovale";
  }
  void TearDown() override {
    CloseServerDocument();
    server.reset();
    SetServerCAFile("");
    DisposeParser();
    DocumentTest::TearDown();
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

  wire_test::TestCertificates certificates;
  std::string base;
  std::set<std::int16_t> skippedTables;
  std::unique_ptr<StandInServer> server;
};

}  // namespace server_test

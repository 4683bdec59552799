// Test support for record objects: a real document of record files over a schema in the
// test's temporary folder, installed for NewSelection, with a recording session journal
// so that the database transactions records open can be watched.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_services.h"
#include "records/selection.h"
#include "selection/local_selection.h"
#include "selection/selection_engine.h"
#include "storage/field_codec.h"
#include "storage/file_test_util.h"
#include "storage/record_file_test_util.h"
#include "storage/session.h"
#include "storage/special_folders.h"

namespace record_test {

using Disposer = ObjectDisposer;
using ::Owned;

// Sets a field from its stored form: a text, a two-character code, a money amount.
inline void SetText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {};
  CToPStr(text.c_str(), bytes);
  record.SetField(field, bytes);
}
// A field's display text / sets a field from text as a user types it (Stash).
inline std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  record.GetFieldText(field, text);
  return PStrToString(text);
}
inline void StashText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  CToPStr(text.c_str(), bytes);
  record.Stash(field, bytes);
}
inline void SetCode(CRecord& record, std::int16_t field, const char code[3]) {
  const std::uint16_t value = TwoCharCode(code[0], code[1]);
  record.SetField(field, &value);
}
inline void SetMoney(CRecord& record, std::int16_t field, double amount) {
  unsigned char bytes[8] = {};
  Money48 money{};
  ASSERT_TRUE(DoubleToMoney(amount, money));
  StoreMoneyValue(bytes, money);
  record.SetField(field, bytes);
}

// A document over `schema` (current while the fixture lives) with a recording session.
class RecordDatabaseTest : public testing::Test {
 protected:
  explicit RecordDatabaseTest(SchemaDescriptor* schema)
      : current(schema), db((std::filesystem::temp_directory_path() / "records.doc").string(), 256, true, schema) {}

  void SetUp() override {
    std::filesystem::remove(db.path);
    ASSERT_EQ(db.Create(), noErr);
    InstallSelectionEngine();
    files = std::make_unique<StLocalRecordFiles>(db.tables);
    DocumentFileSpec.SetPath((MakeScratchFolder() + "/Duvi.brantovale").c_str());
    session = new CSession();
    gSession = session;
    ASSERT_TRUE(session->StartSession());
    ResetFileChangeCounts();
  }

  void TearDown() override {
    gSession = nullptr;
    session->Dispose();
    files.reset();
    SetRecordServices(nullptr);
    SetSupportDebugMode(false);
  }

  // A new record object of the table's class attached to a selection of its own.
  template <class Make>
  Owned<CRecord> Attached(Make make, std::int16_t table) {
    Owned<CRecord> record(make(table));
    record->AttachSelection(NewSelection(table));
    record->ownsSelection = 1;
    return record;
  }

  // Selects the stored record of that Slot in the record's selection; whether it exists.
  static bool SelectSlot(CRecord& record, std::uint32_t slot) {
    record.Selection()->Search(kSearchNew, 0, kRelationEqual, std::intptr_t(slot));
    return record.Selection()->Count() == 1;
  }

  StCurrentSchema current;
  TestDatabase db;
  std::unique_ptr<StLocalRecordFiles> files;
  CSession* session = nullptr;
};

// A local selection that notes the database transactions open at each write it is asked
// to make: "3" for a write inside one transaction of kind 3, "" for one outside any.
class WatchingSelection : public CFilesystemSelection {
 public:
  explicit WatchingSelection(CLFile* file) : CFilesystemSelection(file) {}
  OSErr AddNewRecord(const void* recordData) override {
    Note();
    return CFilesystemSelection::AddNewRecord(recordData);
  }
  OSErr WriteRecord(const void* recordData) override {
    Note();
    return CFilesystemSelection::WriteRecord(recordData);
  }
  OSErr WriteRecordWithMask(const void* recordData, std::int16_t mode) override {
    Note();
    return CFilesystemSelection::WriteRecordWithMask(recordData, mode);
  }
  std::vector<std::string> open;

 private:
  void Note() {
    std::string kinds;
    for (int i = 0; gSession && i < gSession->depth; ++i) kinds += (i ? "," : "") + std::to_string(gSession->transactionKinds[i]);
    open.push_back(kinds);
  }
};

}  // namespace record_test

// Test support for sub-record lists and the string space: the test schema with a
// string-space table added, and a document of it whose tables the local selections use,
// closed and reopened through its working copy.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "records/selection.h"
#include "records/sub_file.h"
#include "selection/local_selection.h"
#include "selection/selection_engine.h"
#include "storage/block_header.h"
#include "storage/record_file_test_util.h"
#include "storage/test_schema.h"

namespace sub_test {

using namespace test_schema;

constexpr std::int16_t kSpaces = kTableCount;  // the string-space table
constexpr std::int16_t kSpaceOwner = 4;        // long, indexed parent link
constexpr std::int16_t kSpacePiece = 5;        // short
constexpr std::int16_t kSpaceBytes = 6;        // first of the 38 bytes of entries
// The packed encoding never writes binary fields, so the 38 bytes are held by 19 unsigned
// shorts, which it keeps byte for byte.
constexpr std::int16_t kSpaceFieldCount = kSpaceBytes + 19;

// The test schema's tables followed by the string-space table.
inline SchemaDescriptor& SpaceSchema() {
  static SchemaDescriptor* schema = [] {
    static FieldDescriptor spaceFields[kSpaceFieldCount];
    static TableDescriptor tables[kTableCount + 1];
    static SchemaDescriptor made;
    for (int t = 0; t < kTableCount; ++t) tables[t] = TestSchema().tables[t];
    AddHeaderFields(spaceFields);
    spaceFields[kSpaceOwner] = MakeField("Owner", kLongField, 4, kFieldIndexed | kFieldParentLink);
    spaceFields[kSpacePiece] = MakeField("Piece", kShortField, 2);
    for (std::int16_t f = kSpaceBytes; f < kSpaceFieldCount; ++f) {
      spaceFields[f] = MakeField(("Bytes" + std::to_string(f)).c_str(), kShortField, 2, kFieldUnsigned);
    }
    tables[kSpaces].name = InternName("StringSpace");
    tables[kSpaces].fields = spaceFields;
    tables[kSpaces].fieldCount = kSpaceFieldCount;
    tables[kSpaces].parentTable = kParents;
    made.tableCount = kTableCount + 1;
    made.tables = tables;
    InitSchema(made);
    return &made;
  }();
  return *schema;
}

// A document of SpaceSchema in the test's temporary folder, current while the fixture
// lives; its record files are the ones NewSelection opens.
class SubRecordTest : public testing::Test {
 protected:
  SubRecordTest()
      : schema(&SpaceSchema()),
        db((std::filesystem::temp_directory_path() / "subrecords.doc").string(), 256, true, &SpaceSchema()) {}

  void SetUp() override {
    std::filesystem::remove(db.path);
    ASSERT_EQ(db.Create(), noErr);
    InstallSelectionEngine();
    files = std::make_unique<StLocalRecordFiles>(db.tables);
  }
  void TearDown() override { files.reset(); }

  // Closes the document and opens it again through a working copy. Selections made
  // before are stale afterwards.
  void Reopen() {
    files.reset();
    db.Close();
    ASSERT_EQ(db.OpenThroughCopy(), noErr);
    files = std::make_unique<StLocalRecordFiles>(db.tables);
  }

  // A new Parents record with that code; its SequenceNumber.
  std::uint32_t AddParent(const std::string& code) {
    std::unique_ptr<CSelection, Disposer> parents(NewSelection(kParents));
    std::vector<unsigned char> data(std::size_t(parents->RecordLength() - kRecordHeaderBytes), 0);
    const FieldDescriptor& field = SpaceSchema().tables[kParents].fields[kParentCode];
    data[std::size_t(field.offset - kRecordHeaderBytes)] = static_cast<unsigned char>(code.size());
    std::memcpy(&data[std::size_t(field.offset - kRecordHeaderBytes + 1)], code.data(), code.size());
    EXPECT_EQ(parents->AddNewRecord(data.data()), noErr);
    return parents->CurrentSequenceNumber();
  }

  // The record data of the records of a table whose field 4 holds value, in Slot order.
  std::vector<std::vector<unsigned char>> Linked(std::int16_t table, std::uint32_t value) {
    std::unique_ptr<CSelection, Disposer> selection(NewSelection(table));
    std::vector<std::vector<unsigned char>> records;
    EXPECT_EQ(selection->Search(kSearchNew, 4, kRelationEqual, value), noErr);
    for (selection->GoToFirst(); !selection->EndSelection(); selection->NextRecord()) {
      records.emplace_back(std::size_t(selection->RecordLength() - kRecordHeaderBytes));
      EXPECT_EQ(selection->LoadRecord(records.back().data()), noErr);
    }
    return records;
  }

  std::uint32_t RecordCount(std::int16_t table) { return db.Table(table)->FileHdr()->recordCount; }

  using Disposer = ObjectDisposer;

  StCurrentSchema schema;
  TestDatabase db;
  std::unique_ptr<StLocalRecordFiles> files;
};

// A local selection that a test can make refuse its lock or act as a server's selection
// (asServer), which on a server of 8.1b12 or later takes a whole sub-record list in one
// request.
class ScriptedSelection : public CFilesystemSelection {
 public:
  explicit ScriptedSelection(CLFile* file) : CFilesystemSelection(file) {}
  bool LockSelection() override { return grantLock; }
  using CFilesystemSelection::Search;
  OSErr Search(std::int16_t conjunction, std::int32_t field, std::int16_t relation, std::intptr_t value,
               std::intptr_t value2) override {
    ++searches;
    return CFilesystemSelection::Search(conjunction, field, relation, value, value2);
  }
  void SendSubRecords(CSubFile* list, std::uint32_t parent) override {
    sentCount = list->Count();
    sentParent = parent;
  }
  bool IsServerSelection() const override { return asServer; }
  bool grantLock = true;
  bool asServer = false;
  std::int32_t searches = 0;  // field searches asked of it
  std::int32_t sentCount = -1;
  std::uint32_t sentParent = 0;
};

// A field's offset in record data.
inline std::size_t DataOffset(std::int16_t table, std::int16_t field) {
  return std::size_t(SpaceSchema().tables[table].fields[field].offset - kRecordHeaderBytes);
}

}  // namespace sub_test

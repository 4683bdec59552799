// Test support for the list views: a fresh copy of the sample document "Duvi Widgets" (as
// -W makes it) opened with the program's services, and a record object of a table bound
// to a selection of all its records.
#pragma once

#include <gtest/gtest.h>

#include "app/composition_root.h"
#include "documents/document_test_util.h"
#include "documents/sample_document.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "sample/sample_resource.h"

namespace list_test {

class SampleListTest : public document_test::DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallProgramServices();
    RegisterSampleDocumentResource();
    ASSERT_EQ(MakeSampleDocumentFile(path), noErr);
    DocumentOpenOutcome opened = Open();
    ASSERT_TRUE(opened.opened) << opened.code << " " << opened.message;
  }

  // A record of the table on a selection of all its records, owned by the record.
  static OwnedRecord AllOf(std::int16_t table) {
    OwnedRecord record(NewRecordForTable(table));
    CSelection* selection = NewSelection(table);
    selection->SelectAll();
    record->AttachSelection(selection);
    record->ownsSelection = 1;
    return record;
  }
};

// The sample as a member of a fixture of another kind (a window test): SetUp and TearDown
// called by that fixture.
struct SampleBooks : SampleListTest {
  void TestBody() override {}
  using SampleListTest::SetUp;
  using SampleListTest::TearDown;
};

}  // namespace list_test

// Test support for the shell's runs on books of their own: the document made as the
// automation's New makes one, before the built program opens it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "documents/document_test_util.h"
#include "documents/new_document.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "import/account_import.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_spec.h"

namespace shell_test {

// A fixture whose document (path) is made as the automation's New makes one: the year
// ending 31 December 2024, the periods of 2025 open (the current one December 2025, number
// 212), and the built-in chart; firstSequence is the number the first imported transaction
// will get.
class BooksDocumentTest : public document_test::DocumentTest {
 protected:
  void MakeDocument() {
    SetImportBuiltinChartRoutine(&ImportBuiltinChartOfAccounts);
    CFileSpec spec;
    spec.SetPath(path.c_str());
    ASSERT_EQ(CreateDocumentFile(spec, MakeDate(31, 12, 2024), MakeDate(31, 12, 2025)), noErr);
    ASSERT_TRUE(Open().opened);
    Owned<CSelection> transactions(NewSelection(kTransactionTable));
    firstSequence = std::int32_t(transactions->NextSequenceNumber());
    transactions.reset();
    ASSERT_TRUE(CloseDocument(true));
  }

  std::int32_t firstSequence = 0;
};

}  // namespace shell_test

// Rolling a document's session back through the lifecycle's close and reopen.
#include "documents/document_rollback.h"

#include <gtest/gtest.h>

#include "documents/document_test_util.h"
#include "platform/ui_port.h"
#include "storage/session.h"

namespace {

using document_test::DocumentTest;

// Two database transactions of the session, each naming the company.
void NameTheCompanyTwice() {
  for (const char* name : {"First Ltd", "Second Ltd"}) {
    gGlobal->SetText("name", name);
    gGlobal->WriteArea(kCompanyBlockArea);
  }
}

TEST_F(DocumentTest, RollBackKeepsTheChosenTransactionsAndTheDocumentStaysOpen) {
  New();
  ASSERT_TRUE(gSession && gSession->recording);
  NameTheCompanyTwice();
  // The answer is queued beforehand because the roll back asks for it while running. One past
  // kRollbackRevertAll keeps the first transaction, so only the second name is dropped.
  TheHeadlessUIPort().QueueAnswer(kRollbackRevertAll + 1);
  EXPECT_EQ(RollBackDocumentSession(), kRollbackDone);
  ASSERT_TRUE(LocalDocumentIsOpen());
  EXPECT_EQ(gGlobal->Text("name"), "First Ltd");
  // The kept name must also survive another close and open.
  Reopen();
  EXPECT_EQ(gGlobal->Text("name"), "First Ltd");
}

TEST_F(DocumentTest, RevertingEverythingReopensTheLastSave) {
  New();
  NameTheCompanyTwice();
  TheHeadlessUIPort().QueueAnswer(kRollbackRevertAll);
  EXPECT_EQ(RollBackDocumentSession(), kRollbackRevertSession);
  ASSERT_TRUE(LocalDocumentIsOpen());
  // Neither name had been saved, so the reopened document has none.
  EXPECT_EQ(gGlobal->Text("name"), "");

  // Cancelling leaves both new transactions in place, and the later name stands. This runs on the
  // document the revert reopened.
  TheHeadlessUIPort().QueueAnswer(kRollbackCancel);
  NameTheCompanyTwice();
  EXPECT_EQ(RollBackDocumentSession(), kRollbackNothing);
  EXPECT_EQ(gGlobal->Text("name"), "Second Ltd");
}

}  // namespace

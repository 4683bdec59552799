// The Rollback Changes window: every transaction shows highlighted, a click keeps the rows
// up to the one clicked, Rollback is possible only when some but not all are kept, Revert
// All keeps none after a question, Cancel leaves the request; without windows it cancels.
#include "dialogs/rollback_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "documents/document_rollback.h"
#include "documents/document_test_util.h"
#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "storage/session.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

enum : std::int16_t { L_LIST = 1, B_ROLLBACK = 3, B_REVERT = 5 };

}  // namespace

class RollbackWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    for (int i = 1; i <= 10; ++i) request.rows.push_back("#" + std::to_string(i) + " Transaction");
    request.count = 10;
  }
  bool Run(const std::function<void(CRollbackForm&)>& act, int key) {
    return RunAnswering<CRollbackForm>(act, key, [&] { return ChooseRollbackWindow(request); });
  }
  // Clicks row n (1-based; 0 below the rows).
  static void ClickRow(CRollbackForm& form, std::int32_t n) {
    CSessionList& list = *form.List();
    const std::int32_t v = n == 0 ? list.frame.bottom - 2 : list.frame.top + (n - 1) * list.RowHeight() + 3;
    list.DoClick({list.frame.left + 10, v}, CMachineEvent{});
  }
  static std::int32_t Highlighted(const CRollbackForm& form) {
    std::int32_t n = 0;
    for (bool on : form.List()->highlighted) n += on;
    return n;
  }

  RollbackRequest request;
};

TEST_F(RollbackWindowTest, AClickKeepsTheRowsUpToItAndRollbackNeedsSomeButNotAll) {
  bool checked = false;
  EXPECT_TRUE(Run(
      [&](CRollbackForm& form) {
        ASSERT_NE(form.List(), nullptr);
        EXPECT_EQ(Highlighted(form), 10) << "every row opens highlighted";
        EXPECT_FALSE(form.GetPane(B_ROLLBACK)->active);
        ClickRow(form, 10);
        EXPECT_EQ(Highlighted(form), 10);
        EXPECT_FALSE(form.GetPane(B_ROLLBACK)->active) << "keeping all is no roll back";
        ClickRow(form, 0);
        EXPECT_EQ(Highlighted(form), 10) << "a click on no row highlights all again";
        ClickRow(form, 4);
        EXPECT_EQ(Highlighted(form), 4);
        EXPECT_EQ(form.List()->LastHighlighted(), 4);
        EXPECT_TRUE(form.GetPane(B_ROLLBACK)->active);
        checked = true;
      },
      VK_RETURN));
  EXPECT_TRUE(checked);
  EXPECT_EQ(request.count, 4);
}

TEST_F(RollbackWindowTest, RevertAllKeepsNoneOnlyWhenConfirmedAndCancelKeepsTheRequest) {
  EXPECT_FALSE(Run(
      [&](CRollbackForm& form) {
        ClickRow(form, 3);
        TheHeadlessUIPort().QueueAnswer(2);  // "Don't Revert": the window stays
        form.DoCommand(std::int32_t(B_REVERT | kItemHitBit));
        EXPECT_EQ(request.count, 10);
      },
      VK_ESCAPE));
  EXPECT_EQ(request.count, 10) << "Cancel leaves the request";

  EXPECT_TRUE(Run(
      [&](CRollbackForm& form) {
        TheHeadlessUIPort().QueueAnswer(1);  // "Revert"
        form.DoCommand(std::int32_t(B_REVERT | kItemHitBit));
      },
      VK_ESCAPE));
  EXPECT_EQ(request.count, 0);

  const bool headless = HeadlessFlag;
  HeadlessFlag = true;
  request.count = 5;
  EXPECT_FALSE(ChooseRollbackWindow(request));
  EXPECT_EQ(request.count, 5);
  HeadlessFlag = headless;
}

// File > Revert of a session of four database transactions: the window lists all four (a
// question could offer at most one of them) and the document keeps the two chosen.
TEST_F(RollbackWindowTest, RevertKeepsTheTransactionsChosenInTheWindow) {
  const bool headless = HeadlessFlag;
  HeadlessFlag = true;
  InstallSelectionEngine();
  InstallCurrentSchema();
  gGlobal->SetDefaults();
  document_test::DocumentTest::SetSessionJournal(true);
  const std::string path = MakeScratchFolder() + "/Books.brantovale";
  ASSERT_TRUE(NewDocument(path.c_str(), OpenDocumentOptions()).opened);
  ASSERT_TRUE(gSession && gSession->recording);
  const char* names[] = {"First Ltd", "Second Ltd", "Third Ltd", "Fourth Ltd"};
  for (const char* name : names) {
    gGlobal->SetText("name", name);
    gGlobal->WriteArea(kCompanyBlockArea);
  }

  SetRollbackChooser(&ChooseRollbackWindow);
  HeadlessFlag = false;
  std::size_t rows = 0;
  int result = kRollbackNothing;
  RunAnswering<CRollbackForm>(
      [&](CRollbackForm& form) {
        rows = form.List()->rows.size();
        ClickRow(form, 2);
      },
      VK_RETURN, [&] {
        result = RollBackDocumentSession();
        return true;
      });
  HeadlessFlag = true;
  EXPECT_EQ(rows, 4u);
  EXPECT_EQ(result, kRollbackDone);
  ASSERT_TRUE(LocalDocumentIsOpen());
  EXPECT_EQ(gGlobal->Text("name"), "Second Ltd");
  CloseDocument(false);
  HeadlessFlag = headless;
}

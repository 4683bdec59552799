// The Department Group window on the headless host over the sample, made by the window
// factory as the Department Groups list makes it: a new group written by its first Add,
// members added and removed with the ledgers of the group's accounts following, the last
// member removed only after the question, a code in use refused, and a renamed group
// carried to its links and accounts; a group deleted from its list, by a user who may,
// takes its members' links.
#include "recwin/department_group_window.h"

#include <gtest/gtest.h>

#include "admin/code_change.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/raw_fields.h"
#include "dialogs/file_list.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "recwin/department_group_list.h"
#include "recwin/group_membership.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/pane.h"
#include "ui/framework/window_factory.h"

namespace {

class DepartmentGroupWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // The window opened on the selection (null: a new group), as the list opens it.
  CSetForm* Open(CSelection* selection) {
    auto* window = dynamic_cast<CSetForm*>(new_by_enum(kDepartmentGroupWindowKind));
    EXPECT_NE(window, nullptr);
    if (!window || !recwin_test::OpenOn(*window, 0, selection)) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  CSetForm* OpenGroup(const std::string& group) { return Open(ByText(kGeneralTable, GeneralFields::Code, "S" + group)); }
  // Adds the department offered at that place (from 1, departments sorted by code), chosen
  // in the Add to Group chooser.
  void Add(CSetForm& window, int offered) {
    const std::vector<std::string> candidates = NotYetLinked(Departments(), window.Members());
    ASSERT_GE(candidates.size(), std::size_t(offered));
    AnswerChoosers({{candidates[std::size_t(offered - 1)]}});
    Hit(window, CSetForm::kAdd);
  }
  static void HighlightMember(CSetForm& window, int row) {
    auto* members = dynamic_cast<CRecList*>(window.GetPane(CSetForm::kMembers));
    ASSERT_NE(members, nullptr);
    members->list->selection.SelectRow(row, false, true);
    Hit(window, CSetForm::kMembers);
  }
  // A group entered in the window with the first departments offered, and saved.
  void EnterGroup(const std::string& code, int members) {
    CSetForm* window = Open(nullptr);
    ASSERT_NE(window, nullptr);
    Type(*window, CSetForm::kCode, code);
    for (int i = 0; i < members; ++i) Add(*window, 1);
    Hit(*window, CSetForm::kOK);
  }
  static std::vector<std::string> Departments() { return Texts(kDepartmentTable, DepartmentFields::Code); }
};

TEST_F(DepartmentGroupWindowTest, ANewGroupIsWrittenByItsFirstAddAndItsLedgersFollowItsMembers) {
  const std::vector<std::string> departments = Departments();
  ASSERT_GE(departments.size(), 2u) << "the sample has departments";
  CSetForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, CSetForm::kCode, "EAST");
  Type(*window, CSetForm::kDesc, "Eastern branches");
  Add(*window, 1);
  EXPECT_TRUE(Exists(kGeneralTable, GeneralFields::Code, "SEAST")) << "written by its first Add";
  EXPECT_EQ(window->Members(), std::vector<std::string>{departments[0]});
  EXPECT_FALSE(window->GetPane(CSetForm::kCancel)->active) << "the membership is written: no Cancel";
  Hit(*window, CSetForm::kOK);
  EXPECT_EQ(TextOf(kGeneralTable, GeneralFields::Code, "SEAST", GeneralFields::Description), "Eastern branches");

  // An account of the group has a ledger for each member.
  const std::string account = Texts(kAccountTable, AccountFields::Code).back();
  {
    Owned<CRecord> record = posting_books::FindByText(kAccountTable, AccountFields::Code, account);
    record->ReadWithLock();
    record->SetTextFromString(AccountFields::Group, "EAST", 6);
    ASSERT_EQ(record->Write(), noErr);
    ChangeCode(kChangeAcct, account, departments[0]);
  }
  ASSERT_TRUE(Exists(kLedgerTable, LedgerFields::Concat, account + "-" + departments[0]));
  CSetForm* more = OpenGroup("EAST");
  ASSERT_NE(more, nullptr);
  Add(*more, 1);  // the first department not yet a member
  EXPECT_EQ(more->Members().size(), 2u);
  EXPECT_TRUE(Exists(kLedgerTable, LedgerFields::Concat, account + "-" + departments[1]));
  ExpectHealthy();

  // The second member leaves, its balances going to the first: its ledger goes.
  HighlightMember(*more, 1);
  AnswerChoosers({{departments[0]}});  // the one member remaining takes the balances
  Hit(*more, CSetForm::kRemove);
  ASSERT_EQ(choosersSeen.size(), 3u);
  EXPECT_EQ(choosersSeen.back().form, kRemoveFromGroupForm);
  EXPECT_EQ(choosersSeen.back().rows, std::vector<std::string>{departments[0]});
  EXPECT_EQ(more->Members(), std::vector<std::string>{departments[0]});
  EXPECT_FALSE(Exists(kLedgerTable, LedgerFields::Concat, account + "-" + departments[1]));
  Hit(*more, CSetForm::kOK);
  ExpectHealthy();
}

TEST_F(DepartmentGroupWindowTest, TheChooserAddsEveryDepartmentHighlightedAndCancelAddsNone) {
  const std::vector<std::string> departments = Departments();
  ASSERT_GE(departments.size(), 2u);
  CSetForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, CSetForm::kCode, "PAIR");
  AnswerChoosers({{}});  // Cancel
  Hit(*window, CSetForm::kAdd);
  EXPECT_TRUE(window->Members().empty());
  EXPECT_FALSE(Exists(kGeneralTable, GeneralFields::Code, "SPAIR")) << "nothing chosen, nothing written";
  AnswerChoosers({{departments.front(), departments.back()}});
  Hit(*window, CSetForm::kAdd);
  ASSERT_EQ(choosersSeen.size(), 2u);
  EXPECT_EQ(choosersSeen[1].form, kAddToGroupForm);
  EXPECT_EQ(choosersSeen[1].rows, departments) << "every department offered, by code";
  EXPECT_EQ(window->Members(), (std::vector<std::string>{departments.front(), departments.back()}));
  Hit(*window, CSetForm::kOK);
  ExpectHealthy();
}

TEST_F(DepartmentGroupWindowTest, TheLastMemberLeavesOnlyAfterTheQuestion) {
  CSetForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, CSetForm::kCode, "SOLO");
  Add(*window, 1);
  ASSERT_EQ(window->Members().size(), 1u);
  for (const int answer : {2, 1}) {  // Cancel keeps it, Remove takes it out
    HighlightMember(*window, 0);
    TheHeadlessUIPort().QueueAnswer(answer);
    Hit(*window, CSetForm::kRemove);
    EXPECT_EQ(window->Members().size(), answer == 2 ? 1u : 0u) << answer;
  }
  EXPECT_TRUE(AlertShown("Do you really want to remove all departments from the group SOLO?"));
  Hit(*window, CSetForm::kOK);
  ExpectHealthy();
}

TEST_F(DepartmentGroupWindowTest, ACodeInUseIsRefusedAndARenameIsCarriedToTheLinks) {
  ASSERT_NO_FATAL_FAILURE(EnterGroup("EAST", 1));
  const std::string member = Departments()[0];

  CSetForm* again = Open(nullptr);
  ASSERT_NE(again, nullptr);
  Type(*again, CSetForm::kCode, "EAST");
  EXPECT_FALSE(again->GetPane(CSetForm::kOK)->active) << "a group of that code exists";
  EXPECT_FALSE(again->GetPane(CSetForm::kAdd)->active);
  again->CancelAndClose();
  ws.RunUntilIdle();

  CSetForm* rename = OpenGroup("EAST");
  ASSERT_NE(rename, nullptr);
  Type(*rename, CSetForm::kCode, "WEST");
  EXPECT_FALSE(rename->GetPane(CSetForm::kAdd)->active) << "members change under the stored code";
  Hit(*rename, CSetForm::kOK);
  EXPECT_TRUE(Exists(kGeneralTable, GeneralFields::Code, "SWEST"));
  EXPECT_FALSE(Exists(kGeneralTable, GeneralFields::Code, "SEAST"));
  EXPECT_EQ(TextOf(kLinkTable, LinkFields::Group, "WEST", LinkFields::Dept), member);
  EXPECT_EQ(TextOf(kLinkTable, LinkFields::Group, "EAST", LinkFields::Dept), "<none>");
  ExpectHealthy();
}

TEST_F(DepartmentGroupWindowTest, AGroupDeletedFromItsListTakesItsMembersLinks) {
  ASSERT_NO_FATAL_FAILURE(EnterGroup("EAST", 2));
  ASSERT_EQ(posting_books::FindByText(kLinkTable, LinkFields::Group, "EAST")->Selection()->Count(), 2);

  ASSERT_TRUE(OpenListWindow(kShowDepartmentGroupsCommand));
  auto* list = dynamic_cast<CSetList*>(OpenedListWindow(kShowDepartmentGroupsCommand));
  ASSERT_NE(list, nullptr);
  CRecordList& rows = *list->frameOwner->list;
  for (std::int32_t row = 0; row < rows.Rows(); ++row)
    if (list->Record()->LoadAt(row) && posting_records::ShortText(*list->Record(), GeneralFields::Code) == "SEAST")
      rows.selection.SelectRow(row, false, true);
  ASSERT_EQ(rows.selection.Count(), 1);
  // Deleting needs Delete Accounts.
  HoldAllPrivilegesBut(77);
  list->DoCommand(kDeleteRecordsCommand, 0, 0);
  DropPrivileges();
  EXPECT_TRUE(AlertShown("Privileged operation"));
  EXPECT_TRUE(Exists(kGeneralTable, GeneralFields::Code, "SEAST"));
  TheHeadlessUIPort().QueueAnswer(1);  // Delete
  list->DoCommand(kDeleteRecordsCommand, 0, 0);
  ws.RunUntilIdle();
  EXPECT_FALSE(Exists(kGeneralTable, GeneralFields::Code, "SEAST"));
  EXPECT_EQ(posting_books::FindByText(kLinkTable, LinkFields::Group, "EAST")->Selection()->Count(), 0);
  ExpectHealthy();
}

TEST_F(DepartmentGroupWindowTest, AUserWithoutModifyAccountsSeesAGroupReadOnly) {
  ASSERT_NO_FATAL_FAILURE(EnterGroup("EAST", 1));

  HoldAllPrivilegesBut(76);
  CSetForm* locked = OpenGroup("EAST");
  ASSERT_NE(locked, nullptr);
  EXPECT_TRUE(locked->readOnly);
  for (const std::int16_t item : {std::int16_t(CSetForm::kCode), std::int16_t(CSetForm::kAdd)})
    EXPECT_FALSE(locked->GetPane(item)->active) << item;
  locked->CancelAndClose();
  ws.RunUntilIdle();
  DropPrivileges();
  EXPECT_EQ(posting_books::FindByText(kLinkTable, LinkFields::Group, "EAST")->Selection()->Count(), 1);
}

}  // namespace

// The category, classification and department windows on the headless host over the
// sample, made by the window factory as list windows make them: new records saved under
// their kind letter, codes in use refused, renames carried to the accounts, departments
// and ledgers that hold the code, and heading only refused for a department with lines;
// group membership chosen in the chooser windows, codes an open account window shows kept,
// and the chart's records read-only without Modify Accounts.
#include "dialogs/chart_code_window.h"

#include <gtest/gtest.h>

#include "admin/code_change.h"
#include "books/chart_codes.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "records/raw_fields.h"
#include "recwin/account_window.h"
#include "recwin/department_window.h"
#include "recwin/group_membership.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/pane.h"
#include "ui/framework/window_factory.h"

namespace {

class ChartCodeWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // The window of the factory's type opened on the selection (null: a new record).
  template <typename Window>
  Window* Open(std::int16_t type, CSelection* selection) {
    auto* window = dynamic_cast<Window*>(new_by_enum(type));
    EXPECT_NE(window, nullptr);
    if (!window || !recwin_test::OpenOn(*window, 0, selection)) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  // A General record of the kind letter, written directly.
  static void AddGeneral(const std::string& code, const std::string& description) {
    OwnedRecord general = NewRecordOnSelection(kGeneralTable);
    general->Clear();
    general->SetTextFromString(GeneralFields::Code, code, 8);
    general->SetTextFromString(GeneralFields::Description, description, 32);
    ASSERT_EQ(general->Write(), noErr);
  }
};

TEST_F(ChartCodeWindowTest, CategoriesAndClassificationsAreSavedUnderTheirKindLetter) {
  struct Case {
    std::int16_t type;
    const char* prefix;
  } cases[] = {{7, "C"}, {8, "D"}};
  for (const Case& c : cases) {
    CCodeForm* window = Open<CCodeForm>(c.type, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->mode, kNewRecord);
    EXPECT_TRUE(window->Referring().empty()) << "a new record has no accounts or departments";
    Type(*window, CCodeForm::kCode, "SHARE");
    Type(*window, CCodeForm::kDesc, std::string("Made as ") + c.prefix);
    Hit(*window, CCodeForm::kOK);
    EXPECT_EQ(TextOf(kGeneralTable, GeneralFields::Code, std::string(c.prefix) + "SHARE", GeneralFields::Description),
              std::string("Made as ") + c.prefix)
        << c.type;
  }
  // The same code again in one kind is refused, and nothing is written.
  CCodeForm* again = Open<CCodeForm>(7, nullptr);
  ASSERT_NE(again, nullptr);
  Type(*again, CCodeForm::kCode, "SHARE");
  Type(*again, CCodeForm::kDesc, "Twice");
  Hit(*again, CCodeForm::kOK);
  EXPECT_TRUE(AlertShown("is already used"));
  EXPECT_EQ(TextOf(kGeneralTable, GeneralFields::Code, "CSHARE", GeneralFields::Description), "Made as C");
  again->CancelAndClose();
  ExpectHealthy();
}

TEST_F(ChartCodeWindowTest, ARenamedCategoryFollowsIntoItsAccountsAndLedgers) {
  AddGeneral("COLD", "Old category");
  const std::string account = Texts(kAccountTable, AccountFields::Code).front();
  {
    Owned<CRecord> record = posting_books::FindByText(kAccountTable, AccountFields::Code, account);
    record->ReadWithLock();
    record->SetTextFromString(AccountFields::Category, "OLD", 8);
    record->Write();
    ChangeCode(kSetLedgerCategory, account, "OLD");
  }
  CCodeForm* window = Open<CCodeForm>(7, ByText(kGeneralTable, GeneralFields::Code, "COLD"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTextString(CCodeForm::kCode), "OLD");
  EXPECT_EQ(window->Referring(), std::vector<std::string>{account}) << "the accounts that have the category";
  Type(*window, CCodeForm::kCode, "NEW");
  Hit(*window, CCodeForm::kOK);
  EXPECT_FALSE(Exists(kGeneralTable, GeneralFields::Code, "COLD"));
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, account, AccountFields::Category), "NEW");
  EXPECT_EQ(TextOf(kLedgerTable, LedgerFields::Concat, account + "-", LedgerFields::Category), "NEW");
  ExpectHealthy();
}

TEST_F(ChartCodeWindowTest, DepartmentsAreSavedRenamedAndKeptPostableWhileUsed) {
  CDeptForm* window = Open<CDeptForm>(5, nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, CDeptForm::kCode, "~~X");
  EXPECT_FALSE(window->GetPane(CDeptForm::kOK)->active);  // "~~" codes cannot be saved
  Type(*window, CDeptForm::kCode, "NORTH");
  Type(*window, CDeptForm::kDesc, "North branch");
  Hit(*window, CDeptForm::kOK);
  EXPECT_EQ(TextOf(kDepartmentTable, DepartmentFields::Code, "NORTH", DepartmentFields::Description), "North branch");

  CDeptForm* rename = Open<CDeptForm>(5, ByText(kDepartmentTable, DepartmentFields::Code, "NORTH"));
  ASSERT_NE(rename, nullptr);
  Type(*rename, CDeptForm::kCode, "SOUTH");
  Hit(*rename, CDeptForm::kOK);
  EXPECT_FALSE(Exists(kDepartmentTable, DepartmentFields::Code, "NORTH"));
  EXPECT_TRUE(Exists(kDepartmentTable, DepartmentFields::Code, "SOUTH"));
  ExpectHealthy();

  // A department named on a detail line stays postable.
  const std::vector<std::string> used = [] {
    std::vector<std::string> codes;
    for (const std::string& code : Texts(kDepartmentTable, DepartmentFields::Code))
      if (!DepartmentMayBeHeadingOnly(code)) codes.push_back(code);
    return codes;
  }();
  if (used.empty()) return;  // the sample posts to no department
  CDeptForm* busy = Open<CDeptForm>(5, ByText(kDepartmentTable, DepartmentFields::Code, used.front()));
  ASSERT_NE(busy, nullptr);
  busy->SetChecked(CDeptForm::kHeadingOnly, true);
  Hit(*busy, CDeptForm::kHeadingOnly);
  EXPECT_FALSE(busy->IsSet(CDeptForm::kHeadingOnly));
  busy->CancelAndClose();
}

TEST_F(ChartCodeWindowTest, AddingAndRemovingGroupsCarriesTheLedgersAlong) {
  // A group and an account that uses it, with one department so far.
  AddGeneral("SNORTH", "Northern branches");
  CDeptForm* first = Open<CDeptForm>(5, nullptr);
  ASSERT_NE(first, nullptr);
  Type(*first, CDeptForm::kCode, "NA");
  Type(*first, CDeptForm::kDesc, "North A");
  AnswerChoosers({{"NORTH"}});
  Hit(*first, CDeptForm::kAdd);
  ASSERT_EQ(choosersSeen.size(), 1u);
  EXPECT_EQ(choosersSeen[0].form, kAddToGroupsForm);
  EXPECT_EQ(choosersSeen[0].rows, NotYetLinked(GeneralCodes('S'), {})) << "every group, by code";
  // Added at once: the new department is written with its link, and Cancel no longer
  // takes it back.
  EXPECT_TRUE(Exists(kDepartmentTable, DepartmentFields::Code, "NA"));
  EXPECT_EQ(first->Groups(), std::vector<std::string>{"NORTH"});
  EXPECT_FALSE(first->GetPane(CDeptForm::kCancel)->active);
  Hit(*first, CDeptForm::kOK);

  // An ordinary account departmentalised in its window: the Assign Group chooser offers the
  // group's one department, which receives the account's balances.
  std::string account;
  for (const std::string& code : Texts(kAccountTable, AccountFields::Code)) {
    Owned<CRecord> candidate = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
    if (RawField16(*candidate, AccountFields::Type) == ((std::uint16_t('E') << 8) | 'X') &&
        !(RawField16(*candidate, AccountFields::Flags) & 0x8000) &&
        posting_records::ShortText(*candidate, AccountFields::Group).empty())
      account = code;
  }
  ASSERT_FALSE(account.empty()) << "the sample has expense accounts";
  CAccountForm* accountWindow = Open<CAccountForm>(0, ByText(kAccountTable, AccountFields::Code, account));
  ASSERT_NE(accountWindow, nullptr);
  accountWindow->SetPopupText(CAccountForm::kGroup, "NORTH");
  Hit(*accountWindow, CAccountForm::kGroup);
  AnswerChoosers({{}});  // Cancel: the account stays as it was
  Hit(*accountWindow, CAccountForm::kOK);
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, account, AccountFields::Group), "");
  EXPECT_EQ(choosersSeen.back().form, kAssignGroupForm);
  EXPECT_EQ(choosersSeen.back().rows, std::vector<std::string>{"NA"});
  AnswerChoosers({{"NA"}});
  Hit(*accountWindow, CAccountForm::kOK);
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, account, AccountFields::Group), "NORTH");
  ASSERT_TRUE(Exists(kLedgerTable, LedgerFields::Concat, account + "-NA"));
  ExpectHealthy();

  // A second department joins: the account gets its ledger.
  CDeptForm* second = Open<CDeptForm>(5, nullptr);
  ASSERT_NE(second, nullptr);
  Type(*second, CDeptForm::kCode, "NB");
  AnswerChoosers({{"NORTH"}});
  Hit(*second, CDeptForm::kAdd);
  Hit(*second, CDeptForm::kOK);
  EXPECT_TRUE(Exists(kLedgerTable, LedgerFields::Concat, account + "-NB"));
  ExpectHealthy();

  // NB leaves, its balances going to NA: its ledger goes.
  CDeptForm* leaving = Open<CDeptForm>(5, ByText(kDepartmentTable, DepartmentFields::Code, "NB"));
  ASSERT_NE(leaving, nullptr);
  ASSERT_EQ(leaving->Groups(), std::vector<std::string>{"NORTH"});
  auto* groups = dynamic_cast<CRecList*>(leaving->GetPane(CDeptForm::kGroups));
  ASSERT_NE(groups, nullptr);
  groups->list->selection.SelectRow(0, false, true);  // a click on the group's row
  Hit(*leaving, CDeptForm::kGroups);
  AnswerChoosers({{"NA"}});  // NA takes the balances
  Hit(*leaving, CDeptForm::kRemove);
  EXPECT_EQ(choosersSeen.back().form, kRemoveDepartmentForm);
  EXPECT_EQ(choosersSeen.back().rows, std::vector<std::string>{"NA"});
  EXPECT_TRUE(leaving->Groups().empty());
  EXPECT_FALSE(Exists(kLedgerTable, LedgerFields::Concat, account + "-NB"));
  EXPECT_TRUE(Exists(kLedgerTable, LedgerFields::Concat, account + "-NA"));
  leaving->CancelAndClose();
  ExpectHealthy();
}

TEST_F(ChartCodeWindowTest, WhatAnOpenAccountWindowShowsKeepsItsCodeAndStays) {
  // An ordinary account open in its window, showing a category.
  AddGeneral("CSHOWN", "Shown category");
  const std::string account = Texts(kAccountTable, AccountFields::Code).back();
  CAccountForm* accountWindow = Open<CAccountForm>(0, ByText(kAccountTable, AccountFields::Code, account));
  ASSERT_NE(accountWindow, nullptr);
  accountWindow->SetPopupText(CAccountForm::kCategory, "SHOWN");
  ASSERT_EQ(accountWindow->GetPopupText(CAccountForm::kCategory), "SHOWN");
  Hit(*accountWindow, CAccountForm::kCategory);

  // The category's code cannot be changed meanwhile; its description can.
  CCodeForm* category = Open<CCodeForm>(7, ByText(kGeneralTable, GeneralFields::Code, "CSHOWN"));
  ASSERT_NE(category, nullptr);
  EXPECT_FALSE(category->GetPane(CCodeForm::kCode)->active);
  EXPECT_TRUE(category->GetPane(CCodeForm::kDesc)->active);
  category->CancelAndClose();

  // The Accounts list leaves the account that the window shows.
  ASSERT_TRUE(OpenListWindow(12503));
  ws.RunUntilIdle();
  CTabbedFileList* accounts = OpenedListWindow(12503);
  ASSERT_NE(accounts, nullptr);
  for (std::int32_t row = 0; row < accounts->frameOwner->list->Rows(); ++row)
    if (accounts->Record()->LoadAt(row) && accounts->Record()->GetFieldString(AccountFields::Code) == account)
      accounts->frameOwner->list->selection.SelectRow(row, false, true);
  ASSERT_EQ(accounts->frameOwner->list->selection.Count(), 1);
  TheHeadlessUIPort().QueueAnswer(1);  // Delete, were it asked
  accounts->DoCommand(kDeleteRecordsCommand);
  ws.RunUntilIdle();
  EXPECT_TRUE(Exists(kAccountTable, AccountFields::Code, account)) << "deleted under its open window";
  EXPECT_TRUE(AlertShown("Record cannot be deleted"));

  // Once the window has gone the category's code may change again.
  accountWindow->CancelAndClose();
  ws.RunUntilIdle();
  CCodeForm* again = Open<CCodeForm>(7, ByText(kGeneralTable, GeneralFields::Code, "CSHOWN"));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->GetPane(CCodeForm::kCode)->active);
  again->CancelAndClose();
  ExpectHealthy();
}

TEST_F(ChartCodeWindowTest, WithoutModifyAccountsTheChartsRecordsOpenReadOnly) {
  AddGeneral("CREAD", "Read only");
  struct Case {
    std::int16_t type;
    CSelection* (*records)();
    std::int16_t code;
  } cases[] = {
      {7, [] { return ByText(kGeneralTable, GeneralFields::Code, "CREAD"); }, CCodeForm::kCode},
      {5, [] { return Sorted(kDepartmentTable, DepartmentFields::Code); }, CDeptForm::kCode},
      {0, [] { return Sorted(kAccountTable, AccountFields::Code); }, CAccountForm::kCode},
  };
  for (const Case& c : cases) {
    HoldAllPrivilegesBut(76);
    auto* window = dynamic_cast<CRForm*>(new_by_enum(c.type));
    ASSERT_NE(window, nullptr) << c.type;
    ASSERT_TRUE(recwin_test::OpenOn(*window, 0, c.records())) << c.type;
    ws.RunUntilIdle();
    EXPECT_TRUE(window->readOnly) << c.type;
    EXPECT_FALSE(window->GetPane(c.code)->active) << c.type;
    window->CancelAndClose();
    ws.RunUntilIdle();
    DropPrivileges();
  }
  ExpectHealthy();
}

}  // namespace

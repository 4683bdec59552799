// The Delete & Merge window of accounts, run by the Accounts list's Delete on the sample
// and answered from a timer inside its modal loop: the eligible accounts and the texts,
// Merge unavailable with its reason until a valid target is named, a merge that moves the
// lines and lets the list delete the account with the books sound, and Stop.
#include "recwin/account_merge_window.h"

#include <gtest/gtest.h>

#include <functional>

#include "books/account_merge_check.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/framework_tables.h"

namespace {

class AccountMergeWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Deletes the account from the Accounts list; the window that opens gets the action.
  bool Delete(const std::string& code, std::function<void(CMergeAccDeptForm&)> action) {
    EXPECT_TRUE(OpenListWindow(12503));
    ws.RunUntilIdle();
    CTabbedFileList* accounts = OpenedListWindow(12503);
    if (!accounts) return false;
    bool found = false;
    for (std::int32_t row = 0; row < accounts->frameOwner->list->Rows(); ++row)
      if (accounts->Record()->LoadAt(row) && accounts->Record()->GetFieldString(AccountFields::Code) == code) {
        accounts->frameOwner->list->selection.SelectRow(row, false, true);
        found = true;
      }
    EXPECT_TRUE(found) << code;
    opened = false;
    ws.SetTimer(frame, 7, 10, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CMergeAccDeptForm* form = nullptr;
      for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) form = dynamic_cast<CMergeAccDeptForm*>(b);
      if (!form) return;
      w.KillTimer(frame, 7);
      opened = true;
      action(*form);
    });
    accounts->DoCommand(kDeleteRecordsCommand);
    ws.KillTimer(frame, 7);
    return !Exists(kAccountTable, AccountFields::Code, code);
  }
  static std::string Reason(CMergeAccDeptForm& form) { return form.GetTextString(CMergeAccDeptForm::kReason); }
  static bool MergeEnabled(CMergeAccDeptForm& form) {
    return CView::IsEnabledInChain(form.GetPane(CMergeAccDeptForm::kMerge));
  }
  // A bank account with detail lines.
  static std::string UsedBankAccount() {
    OwnedRecord detail = NewRecordOnSelection(kDetailTable);
    for (const std::string& code : Texts(kAccountTable, AccountFields::Code))
      if (RawField16(*posting_books::FindByText(kAccountTable, AccountFields::Code, code), AccountFields::System) ==
              ((std::uint16_t('B') << 8) | 'K') &&
          posting_records::SelectText(*detail, DetailFields::Account, code + "-") > 0 &&
          EligibleMergeAccounts(code).size() > 1)
        return code;
    return {};
  }
  static std::int32_t LinesOf(const std::string& code) {
    OwnedRecord detail = NewRecordOnSelection(kDetailTable);
    return posting_records::SelectText(*detail, DetailFields::Account, code + "-");
  }
  bool opened = false;
};

TEST_F(AccountMergeWindowTest, MergeWaitsForAValidTargetThenTheListDeletesTheAccount) {
  const std::string source = UsedBankAccount();
  ASSERT_FALSE(source.empty());
  const std::vector<std::string> eligible = EligibleMergeAccounts(source);
  ASSERT_FALSE(eligible.empty());
  const std::int32_t used = LinesOf(source);
  std::string target;
  std::int32_t targetLines = 0;
  const bool deleted = Delete(source, [&](CMergeAccDeptForm& form) {
    EXPECT_NE(form.GetTextString(CMergeAccDeptForm::kInUse, 255).find("The account “" + source + "” has had"),
              std::string::npos);
    EXPECT_EQ(form.GetTextString(CMergeAccDeptForm::kWith), "Account to merge with:");
    std::vector<std::string> listed;
    for (std::int32_t row = 0; row < form.Rows(CMergeAccDeptForm::kList); ++row)
      listed.push_back(form.RowCode(CMergeAccDeptForm::kList, row));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, eligible);
    EXPECT_FALSE(MergeEnabled(form)) << "nothing named yet";

    Type(form, CMergeAccDeptForm::kCode, "NOSUCH");
    EXPECT_EQ(Reason(form), "Account code does not exist.\n");
    EXPECT_FALSE(MergeEnabled(form));
    form.ClickItem(CMergeAccDeptForm::kMerge, false);  // unavailable: nothing happens
    EXPECT_EQ(LinesOf(source), used);

    // Picking an account without a department group names it and empties the departments.
    for (std::int32_t row = 0; row < form.Rows(CMergeAccDeptForm::kList) && target.empty(); ++row) {
      form.HighlightRow(CMergeAccDeptForm::kList, row);
      if (MergeEnabled(form)) target = form.RowCode(CMergeAccDeptForm::kList, row);
    }
    ASSERT_FALSE(target.empty());
    EXPECT_EQ(form.GetTextString(CMergeAccDeptForm::kCode), target);
    EXPECT_EQ(form.Rows(CMergeAccDeptForm::kDepts), 0);
    EXPECT_EQ(Reason(form), "");
    targetLines = LinesOf(target);
    form.ClickItem(CMergeAccDeptForm::kMerge, false);
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(LinesOf(source), 0);
  EXPECT_EQ(LinesOf(target), targetLines + used);
  ExpectHealthy();
}

TEST_F(AccountMergeWindowTest, StopLeavesTheAccountAndItsLines) {
  const std::string source = UsedBankAccount();
  ASSERT_FALSE(source.empty());
  const std::int32_t used = LinesOf(source);
  EXPECT_FALSE(Delete(source, [](CMergeAccDeptForm& form) { form.ClickItem(CMergeAccDeptForm::kStop, false); }));
  EXPECT_TRUE(opened);
  EXPECT_EQ(LinesOf(source), used);
  ExpectHealthy();
}

}  // namespace

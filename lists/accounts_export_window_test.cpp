// The Export Accounts window over the sample's accounts: the account code cannot be left out;
// the balance and budget runs are offered only while their boxes are set; a balance run that
// would pass the current period is cut back with message 3; Export... writes the same lines as
// the export operation given the same columns and run.
#include "lists/accounts_export_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "export/api_export.h"
#include "dialogs/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_test_util.h"
#include "storage/testing/save_prompt_answer.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/pane.h"

namespace {

enum : std::int16_t {
  C_ACC = 1, C_DESC = 2, C_CAT = 7, C_BALS = 8, C_BUDS = 9, E_BALPERS = 10, E_BUDPERS = 11, M_BALSTART = 12,
  M_BUDSTART = 13
};

std::string& sAnswer = save_prompt_test::Answer();

class ExportAccountsWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    save_prompt_test::AnswerSavePrompts();
    folder = MakeScratchFolder();
    sAnswer = folder + "/accounts.txt";
    TheHeadlessUIPort().Reset();
    accounts.reset(NewSelection(kAccountTable));
    accounts->SelectAll();
  }
  void TearDown() override {
    accounts.reset();
    SetTextFileDialogs(nullptr);
    SampleWindowTest::TearDown();
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
  // The file's lines, sorted (the two roads may walk the accounts in another order).
  static std::vector<std::string> SortedLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  Owned<CSelection> accounts;
  std::string folder;
};

TEST_F(ExportAccountsWindowTest, TheChosenColumnsAndBalanceRunAreWritten) {
  const CPeriods& periods = *CPeriods::Installed();
  std::int16_t first = 0, count = 0;
  OSErr result = 1;
  RunAnswering<CAccExpForm>(
      [&](CAccExpForm& form) {
        EXPECT_TRUE(form.IsSet(C_ACC));
        EXPECT_FALSE(form.GetPane(C_ACC)->active) << "the account code is always written";
        EXPECT_TRUE(form.IsSet(C_DESC));
        EXPECT_TRUE(form.IsSet(C_CAT));
        EXPECT_FALSE(form.IsSet(C_BALS));
        for (std::int16_t item : {E_BALPERS, E_BUDPERS, M_BALSTART, M_BUDSTART})
          EXPECT_FALSE(form.GetPane(item)->active) << item;
        form.SetChecked(C_BALS, true);
        Hit(form, C_BALS);
        EXPECT_TRUE(form.GetPane(E_BALPERS)->active);
        EXPECT_TRUE(form.GetPane(M_BALSTART)->active);
        EXPECT_FALSE(form.GetPane(M_BUDSTART)->active);
        // From the first period with data, 92 periods would pass the current one.
        form.SetPopupItem(M_BALSTART, 1);
        form.SetLong(E_BALPERS, 92);
        Hit(form, E_BALPERS);
        first = periods.FirstPeriodWithData();
        count = std::int16_t(periods.PeriodsBetween(first, periods.Current()) + 1);
        EXPECT_EQ(form.GetLong(E_BALPERS), count);
        ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
        EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message,
                  "That many periods would exceed the range of valid periods.");
        form.SetChecked(C_DESC, false);
        const AccountsExportSettings settings = form.Settings();
        EXPECT_EQ(settings.columns, 0x1u | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80) << std::hex << settings.columns;
        EXPECT_EQ(settings.firstBalancePeriod, first);
        EXPECT_EQ(settings.balancePeriodCount, count);
        form.HitDefaultButton();
      },
      VK_ESCAPE, [&] {
        result = RunExportAccountsWindow(*accounts);
        return true;
      });
  EXPECT_EQ(result, noErr);
  const std::vector<std::string> written = SortedLines(sAnswer);
  ASSERT_GT(written.size(), 1u);

  ExportRequest request;
  request.table = "Account";
  request.format = "accounts;columns=0xfd;balances=" + std::to_string(first) + "," + std::to_string(count);
  request.output = folder + "/oracle.txt";
  std::string error;
  APIExport(request, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(SortedLines(request.output), written);
}

}  // namespace

// List windows over a server document, against the loopback stand-in: the rows of a list
// of ten thousand names come from the server's row cache, a page of rows per request,
// however far the list is scrolled, and show what the same list shows on a local copy; the
// transaction list's Sum Selection has the server add the figures up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/form_items.h"
#include "foundation/base64.h"
#include "lists/stopping_progress_test_util.h"
#include "platform/progress.h"
#include "foundation/server_op_codes.h"
#include "dialogs/record_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/selection_sum_test_util.h"
#include "dialogs/selection_sum_window.h"
#include "dialogs/tabbed_file_list.h"
#include "lists/transaction_list.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/server_road_test_util.h"
#include "storage/session.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using wire_test::PeerRequest;

constexpr std::int32_t kNamesCommand = 12514, kSumSelectionCommand = 3023, kSelectAllCommand = 3006;
constexpr std::int32_t kNamesAdded = 10000;

class ServerListRowsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    books.SetUp();
    if (HasFatalFailure()) return;
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    books.TearDown();
  }

  // The Names list window, opened from its menu command.
  CRecordList* OpenNames() {
    EXPECT_TRUE(OpenListWindow(kNamesCommand));
    ws.RunUntilIdle();
    CTabbedFileList* window = OpenedListWindow(kNamesCommand);
    return window && window->frameOwner ? window->frameOwner->list : nullptr;
  }
  // The Sales Invoices view of the Transactions list with every row highlighted, and what
  // its Sum Selection window shows ("" when none opened).
  std::string SumAllSalesInvoices() {
    EXPECT_TRUE(OpenListWindow(kShowTransactionsCommand));
    ws.RunUntilIdle();
    auto* window = dynamic_cast<CTransList*>(OpenedListWindow(kShowTransactionsCommand));
    if (!window) return "";
    window->SwitchView(kSalesInvoicesView);
    window->frameOwner->list->DoCommand(kSelectAllCommand);
    EXPECT_GT(window->frameOwner->list->selection.Count(), 1);
    std::string shown;
    WhenFormOpens(kSelectionSumForm, 7, [&shown, this](CForm& form) {
      shown = SelectionSumText(form);
      host.Key(VK_RETURN, '\r', 0);
    });
    window->DoCommand(kSumSelectionCommand);
    ws.RunUntilIdle();
    Close(kShowTransactionsCommand);
    return shown;
  }
  static void Close(std::int32_t command) {
    if (CTabbedFileList* window = OpenedListWindow(command)) window->DoCommand(kCloseCommand);
  }

  server_test::ServerRoadBooks books;
};

// Ten thousand customers "C00000" to "C09999" besides the sample's names.
void AddNames() {
  StSessionTransaction transaction(3);
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  char code[16], title[48];
  for (std::int32_t i = 0; i < kNamesAdded; ++i) {
    name->Clear();
    std::snprintf(code, sizeof code, "C%05d", int(i));
    std::snprintf(title, sizeof title, "Customer number %d", int(i));
    SetTextField(*name, NameFields::Code, code);
    SetTextField(*name, NameFields::Name, title);
    ASSERT_EQ(name->Write(), noErr);
  }
}

// What the list shows, scrolled to each of the rows: the first two cells of the row at the
// top of the window, and of the row a page below it.
std::vector<std::string> Scrolled(CRecordList& list, CWindowSystem& ws, const std::vector<std::int32_t>& tops) {
  std::vector<std::string> shown;
  for (const std::int32_t top : tops) {
    list.ScrollTo(top);
    list.Refresh();
    ws.RunUntilIdle();
    for (const std::int32_t row : {top, top + list.VisibleRows() - 1})
      shown.push_back(list.GetText(row, 0) + "|" + list.GetText(row, 1));
  }
  return shown;
}

TEST_F(ServerListRowsTest, TenThousandServerNamesScrollThroughTheRowCache) {
  books.MakeBooks(AddNames);
  const std::vector<std::int32_t> tops = {0, 40, 2500, 5000, 9970, 9940, 7501, 100};
  std::vector<std::string> local, remote;
  bool cachedLocally = true, cachedRemotely = false;
  std::int32_t rows = 0;
  books.RunLocally([&] {
    CRecordList* list = OpenNames();
    ASSERT_NE(list, nullptr);
    cachedLocally = list->CachedMode();
    local = Scrolled(*list, ws, tops);
    Close(kNamesCommand);
  });
  std::size_t opened = 0;
  books.RunOnServer([&] {
    CRecordList* list = OpenNames();
    ASSERT_NE(list, nullptr);
    cachedRemotely = list->CachedMode();
    rows = list->Rows();
    opened = books.server->Requests().size();
    remote = Scrolled(*list, ws, tops);
    Close(kNamesCommand);
  });
  EXPECT_FALSE(cachedLocally);
  EXPECT_TRUE(cachedRemotely);
  EXPECT_GE(rows, kNamesAdded);
  EXPECT_EQ(remote, local);
  EXPECT_NE(local.front().find("|"), std::string::npos);
  // Scrolling read no record: the rows came in pages of the row cache (op 101), each page
  // up to 136 rows, so eight places a screen apart need at most two pages each.
  std::int32_t pages = 0, reads = 0;
  const std::vector<PeerRequest> requests = books.server->Requests();
  for (std::size_t i = opened; i < requests.size(); ++i) {
    const std::string op = requests[i].Get("op_code");
    pages += op == std::to_string(kServerOpSumExpression);
    reads += op == "33" || op == "52";
  }
  EXPECT_GT(pages, 0);
  EXPECT_LE(pages, 2 * std::int32_t(tops.size()));
  EXPECT_EQ(reads, 0);
  for (std::size_t i = opened; i < requests.size(); ++i) {
    if (requests[i].Get("op_code") != std::to_string(kServerOpSumExpression)) continue;
    EXPECT_NE(requests[i].Get("#mask"), "<missing>") << "only rows the list does not hold are asked for";
  }
}

// Sum Selection over a server document has the server add the gross and what was paid over
// the highlighted rows (op 101), in slices the user may stop, and shows what the same
// selection sums to on a local copy; a stopped sum shows no totals.
TEST_F(ServerListRowsTest, SumSelectionHasTheServerAddTheFiguresUp) {
  books.MakeBooks();
  std::string local, remote, stopped = "not run";
  books.RunLocally([&] { local = SumAllSalesInvoices(); });
  std::vector<PeerRequest> sums;
  books.RunOnServer([&] {
    remote = SumAllSalesInvoices();
    for (const PeerRequest& request : books.server->RequestsOf(kServerOpSumExpression))
      if (HexToString(request.Get("expr").c_str()) == "+Gross\tAmtPaid\n") sums.push_back(request);
    ProgressDisplay* outer = InstalledProgressDisplay();
    list_test::StoppingDisplay stopping;
    SetProgressDisplay(&stopping);
    stopped = SumAllSalesInvoices();
    SetProgressDisplay(outer);
  });
  EXPECT_NE(local.find("Total of Gross:"), std::string::npos) << local;
  EXPECT_EQ(remote, local);
  ASSERT_FALSE(sums.empty());
  EXPECT_EQ(sums[0].Get("startRec"), "0");
  EXPECT_EQ(sums[0].Get("timeout"), "100");
  EXPECT_EQ(sums[0].Get("#mask"), "<missing>");
  EXPECT_EQ(stopped, "");
}

}  // namespace

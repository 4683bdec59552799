// The Transactions window on the headless host over the sample: it opens on the remembered
// view, its views narrow by type, status, order type and period with their own column sets,
// Escape brings back the view before; the menu titles follow the view and the highlight; and
// its commands post, ship sales orders, cancel and delete through the accounting engine,
// leaving the trial balance zero and the diagnostics clean.
#include "lists/transaction_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "accounting/order_test_util.h"
#include "accounting/periods.h"
#include "admin/document_diagnostics.h"
#include "controls/form_items.h"
#include "controls/popup.h"
#include "forms/form_print_test_util.h"
#include "platform/testing/scoped_variable.h"
#include "storage/plugin_folders.h"
#include "controls/progress_window.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dates.h"
#include "foundation/int_set.h"
#include "foundation/pstring.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/list_layout.h"
#include "banking/cancel_confirmation_window.h"
#include "dialogs/list_test_books.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_window_request.h"
#include "lists/transaction_list_pane.h"
#include "dialogs/bank_payment_file.h"
#include "dialogs/export_to_file.h"
#include "dialogs/find_related.h"
#include "lists/invoice_settlement.h"
#include "dialogs/selection_sum_test_util.h"
#include "dialogs/selection_sum_window.h"
#include "lists/select_record_window.h"
#include "lists/selection_report_test_util.h"
#include "dialogs/selection_reports.h"
#include "reports/report_file.h"
#include "export/selection_text_export.h"
#include "storage/file_test_util.h"
#include "ui/framework/item_help.h"
#include "storage/testing/save_prompt_answer.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "lists/transaction_export_window.h"
#include "lists/transaction_list_report.h"
#include "dialogs/print_invoices_window.h"
#include "trnentry/transaction_window.h"
#include "trnentry/transaction_window_types.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "platform/drawing/graphics.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/window_factory.h"

namespace {

class TransactionListTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    TheHeadlessUIPort().Reset();
    SampleWindowTest::TearDown();
  }

  CTransList* Open() {
    EXPECT_TRUE(OpenListWindow(kShowTransactionsCommand));
    ws.RunUntilIdle();
    return dynamic_cast<CTransList*>(OpenedListWindow(kShowTransactionsCommand));
  }
  static CRecordList& List(CTransList& window) { return *window.frameOwner->list; }
  // The Type and Status texts of every row.
  static std::vector<std::pair<std::string, std::string>> Rows(CTransList& window) {
    std::vector<std::pair<std::string, std::string>> rows;
    CRecordList& list = List(window);
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      EXPECT_TRUE(list.LoadRow(row));
      rows.emplace_back(list.Record()->GetFieldString(TransactionFields::Type),
                        list.Record()->GetFieldString(TransactionFields::Status));
    }
    return rows;
  }
  static void HighlightAll(CTransList& window) {
    CRecordList& list = List(window);
    for (std::int32_t row = 0; row < list.Rows(); ++row) list.selection.Set().Select(row);
  }
  // Highlights the row of the transaction with this sequence number; false when not shown.
  static bool Highlight(CTransList& window, std::int32_t sequence) {
    CRecordList& list = List(window);
    list.selection.SelectNone();
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      if (list.LoadRow(row) && static_cast<std::int32_t>(list.Record()->Selection()->CurrentSequenceNumber()) == sequence) {
        list.selection.Set().Select(row);
        return true;
      }
    }
    return false;
  }
  // Highlights the shown rows of the transactions with these references; how many.
  static std::int32_t HighlightRefs(CTransList& window, const std::vector<std::string>& refs) {
    CRecordList& list = List(window);
    list.selection.SelectNone();
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      if (!list.LoadRow(row)) continue;
      const std::string ref = list.Record()->GetFieldString(TransactionFields::OurRef);
      if (std::find(refs.begin(), refs.end(), ref) != refs.end()) list.selection.Set().Select(row);
    }
    return list.selection.Count();
  }
  static std::int32_t TransactionCount() {
    Owned<CSelection> all(NewSelection(kTransactionTable));
    all->SelectAll();
    return all->Count();
  }
  static std::int32_t SequenceOfRow(CTransList& window, std::int32_t row) {
    EXPECT_TRUE(List(window).LoadRow(row));
    return static_cast<std::int32_t>(List(window).Record()->Selection()->CurrentSequenceNumber());
  }
  static double NumberOf(std::int32_t sequence, std::int16_t field) {
    return posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence)->GetNumber(field);
  }
  static std::string StatusOf(std::int32_t sequence) {
    return posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence)
        ->GetFieldString(TransactionFields::Status);
  }
  static void ExpectSoundBooks() {
    CPeriods* periods = CPeriods::Installed();
    ASSERT_NE(periods, nullptr);
    EXPECT_NEAR(posting_books::TrialBalance(periods->Current()), 0, 0.005);
    const std::string diagnosis = RunDocumentDiagnostics(true);
    std::istringstream lines(diagnosis);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_NE(line.find("OK"), std::string::npos) << diagnosis;
    }
  }

};

TEST(TransactionListTitlesTest, TitlesFollowTheViewAndTheHighlight) {
  struct Case {
    std::int32_t view, highlighted;
    bool writable;
    const char *post, *print, *newRecord, *duplicate, *remove, *modify;
  };
  const Case cases[] = {
      {kSalesInvoicesView, 3, true, "Post Transactions", "Pr&int Sales Invoices...", "&New Sales Invoice",
       "&Duplicate Sales Invoice", "Dele&te Sales Invoices", "&Modify Sales Invoices"},
      {kSalesInvoicesView, 1, false, "Post Transactions", "Pr&int Sales Invoice...", "&New Sales Invoice",
       "&Duplicate Sales Invoice", "Dele&te Sales Invoice", "&View Sales Invoice"},
      {kPurchaseOrdersView, 2, true, "Receive Ordered Goods", "Pr&int Purchase Orders...", "&New Purchase Order",
       "&Duplicate Purchase Order", "Dele&te Purchase Orders", "&Modify Purchase Orders"},
      {kSalesOrdersView, 1, true, "Ship Orders", "Pr&int Sales Order...", "&New Sales Order", "&Duplicate Sales Order",
       "Dele&te Sales Order", "&Modify Sales Order"},
      {kQuotesView, 0, true, "Accept Quotes as Jobs", "Pr&int Quotes...", "&New Quote", "&Duplicate Quote",
       "Dele&te Quotes", "&Modify Quotes"},
      // Journals print as transactions; the status views use the general noun.
      {5904, 2, true, "Post Transactions", "Pr&int Transactions...", "&New Journal", "&Duplicate Journal",
       "Dele&te Journals", "&Modify Journals"},
      {kPayableView, 1, true, "Post Transactions", "Pr&int Purchase Invoice...", "&New Purchase Invoice",
       "&Duplicate Purchase Invoice", "Dele&te Purchase Invoice", "&Modify Purchase Invoice"},
      {kAllView, 2, true, "Post Transactions", "Pr&int Transactions...", "&New Transaction",
       "&Duplicate Transaction", "Dele&te Transactions", "&Modify Transactions"},
      {kPeriodViewBase + 2, 1, true, "Post Transactions", "Pr&int Transaction...", "&New Transaction",
       "&Duplicate Transaction", "Dele&te Transaction", "&Modify Transaction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    const TransactionListTitles titles = TransactionListMenuTitles(c.view, c.highlighted, c.writable);
    EXPECT_EQ(titles.post, c.post);
    EXPECT_EQ(titles.print, c.print);
    EXPECT_EQ(titles.newRecord, c.newRecord);
    EXPECT_EQ(titles.duplicate, c.duplicate);
    EXPECT_EQ(titles.remove, c.remove);
    EXPECT_EQ(titles.modify, c.modify);
  }
}

TEST(TransactionListPaneTest, StatusTextsFollowTheColumnWidth) {
  EXPECT_EQ(StatusCellText("P", 50, 1.0), "P");
  EXPECT_EQ(StatusCellText("", 50, 1.0), "");
  EXPECT_EQ(StatusCellText("U", 50, 1.0), "U");
  EXPECT_EQ(StatusCellText("P", 80, 1.0), "Posted");
  EXPECT_EQ(StatusCellText("U", 80, 1.0), "Unposted");
  // 80 pixels at a scale of 1.5 are narrower than 60 scaled points.
  EXPECT_EQ(StatusCellText("P", 80, 1.5), "P");
}

TEST_F(TransactionListTest, ViewsNarrowByTypeStatusOrderAndPeriodWithTheirColumnSets) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CurrentTransactionList(), window);
  // A new document remembers no view: Payments.
  EXPECT_EQ(window->View(), kPaymentsView);
  EXPECT_EQ(ws.GetWindowText(window->window->hwnd).rfind("Transactions for ", 0), 0u);
  struct Case {
    std::int32_t view;
    std::int16_t columnSet;
    const char* type;    // every row's type begins so ("" any)
    const char* status;  // every row's status begins so ("" any)
    bool some;           // the sample has rows of the view
  };
  const Case cases[] = {
      {kPaymentsView, 999, "CP", "", true},     {kReceiptsView, 955, "CR", "", true},
      {5902, 1003, "CI", "", true},             {kSalesInvoicesView, 1004, "DI", "", true},
      {kPostedView, 1005, "", "P", true},       {kUnpostedView, 1494, "", "U", true},
      {kPayableView, 1001, "CII", "P", true},   {kReceivableView, 1000, "DII", "P", true},
      {kPurchaseOrdersView, 1016, "POI", "", false}, {kSalesOrdersView, 1017, "SOI", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    ASSERT_TRUE(window->SwitchView(c.view));
    EXPECT_EQ(window->frameOwner->declarationId, c.columnSet);
    EXPECT_EQ(window->navigator->SelectedNode() ? window->navigator->SelectedNode()->command : 0, c.view);
    const auto rows = Rows(*window);
    EXPECT_EQ(!rows.empty(), c.some);
    for (const auto& [type, status] : rows) {
      EXPECT_EQ(type.rfind(c.type, 0), 0u) << type;
      EXPECT_EQ(status.rfind(c.status, 0), 0u) << status;
    }
  }
  // All shows every transaction; a period view those of its period; a year view its year's.
  window->SwitchView(kAllView);
  const std::int32_t all = List(*window).Rows();
  EXPECT_EQ(all, window->Record()->Selection()->TableRecordCount());
  CPeriods* periods = CPeriods::Installed();
  std::int32_t inPeriods = 0;
  for (int k = 0; k <= 6; ++k) {
    ASSERT_TRUE(window->SwitchView(kPeriodViewBase + k));
    EXPECT_EQ(window->frameOwner->declarationId, 1002);
    const std::int16_t period = periods->AddPeriods(periods->Current(), -k);
    CRecordList& list = List(*window);
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      ASSERT_TRUE(list.LoadRow(row));
      EXPECT_EQ(static_cast<std::int16_t>(RawField16(*list.Record(), TransactionFields::Period)), period);
    }
    inPeriods += list.Rows();
  }
  EXPECT_GT(inPeriods, 0);
  ASSERT_TRUE(window->SwitchView(kYearViewBase));
  const int year = periods->Current() / 100;
  CRecordList& years = List(*window);
  EXPECT_GT(years.Rows(), 0);
  for (std::int32_t row = 0; row < years.Rows(); ++row) {
    ASSERT_TRUE(years.LoadRow(row));
    EXPECT_EQ(static_cast<std::int16_t>(RawField16(*years.Record(), TransactionFields::Period)) / 100, year);
  }
  EXPECT_FALSE(window->SwitchView(12345));
}

TEST_F(TransactionListTest, TheViewIsRememberedAndEscapeBringsBackTheViewBefore) {
  // A remembered period view opens on Receipts.
  SaveStoredSort(MakeFourCharCode("LVew"), kShowTransactionsCommand, static_cast<std::int16_t>(kPeriodViewBase + 1));
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->View(), kReceiptsView);
  EXPECT_EQ(window->frameOwner->declarationId, 955);
  // Sales Invoices with two rows highlighted, then Journals: Escape brings the invoices back
  // with their highlight.
  window->SwitchView(kSalesInvoicesView);
  CRecordList& list = List(*window);
  ASSERT_GT(list.Rows(), 3);
  list.selection.Set().Select(1);
  list.selection.Set().Select(3);
  window->SwitchView(5904);
  EXPECT_EQ(list.selection.Count(), 0);
  window->DoKeyDown(27, CMachineEvent{});
  EXPECT_EQ(window->View(), kSalesInvoicesView);
  EXPECT_EQ(list.selection.Count(), 2);
  EXPECT_TRUE(list.selection.IsSelected(1));
  EXPECT_TRUE(list.selection.IsSelected(3));
  // Tab goes to the view at the same place of the next group: from Payments to Unposted,
  // on to Purchase Orders and the current period.
  window->SwitchView(kPaymentsView);
  for (std::int32_t next : {kUnpostedView, kPurchaseOrdersView, kPeriodViewBase, kPaymentsView}) {
    window->DoKeyDown('\t', CMachineEvent{});
    EXPECT_EQ(window->View(), next);
  }
  // From Journals, the fifth view of the type group, to the fifth of the status group.
  window->SwitchView(5904);
  window->DoKeyDown('\t', CMachineEvent{});
  EXPECT_EQ(window->View(), kEnteredTodayView);
  window->SwitchView(kSalesInvoicesView);
  // Closed and opened again: the last view.
  window->Close(false);
  EXPECT_EQ(CurrentTransactionList(), nullptr);
  window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->View(), kSalesInvoicesView);
}

TEST_F(TransactionListTest, PostShipCancelAndDeleteGoThroughTheEngine) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  CPeriods* periods = CPeriods::Installed();
  const std::int16_t period = periods->Current();

  // Post: an unposted journal in the Unposted view, posted from the list.
  const std::int32_t journal = posting_books::AddJournal("JNL900", period, "6300", "2200", 75);
  window->SwitchView(kUnpostedView);
  const std::int32_t unposted = List(*window).Rows();
  ASSERT_TRUE(Highlight(*window, journal));
  TheHeadlessUIPort().QueueAnswer(1);  // Post
  window->DoCommand(kPostTransactionsCommand);
  EXPECT_EQ(StatusOf(journal).rfind("P", 0), 0u);
  EXPECT_EQ(List(*window).Rows(), unposted - 1) << "the posted journal left the Unposted view";
  ExpectSoundBooks();

  // Ship: a sales order of two fittings (a service: nothing to wait for), shipped from the
  // Sales Orders view.
  const std::int32_t order =
      order_books::AddOrder("SOI", "SO900", "ALPINE", period, DateToday(), {{"FITTING", 2, 2, 12.5}});
  window->SwitchView(kSalesOrdersView);
  ASSERT_TRUE(Highlight(*window, order));
  window->DoCommand(kPostTransactionsCommand);
  EXPECT_EQ(posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, order)
                ->GetFieldString(TransactionFields::Type),
            "SOC");
  EXPECT_EQ(List(*window).Rows(), 0);
  window->SwitchView(kSoldView);
  EXPECT_EQ(List(*window).Rows(), 1);
  ExpectSoundBooks();

  // Cancel: a posted receipt, by the correction command on its row; the reversal is made and
  // posted.
  window->SwitchView(kReceiptsView);
  const std::int32_t receipts = List(*window).Rows();
  CRecordList& list = List(*window);
  ASSERT_TRUE(list.LoadRow(0));
  const auto receipt = static_cast<std::int32_t>(list.Record()->Selection()->CurrentSequenceNumber());
  ASSERT_TRUE(Highlight(*window, receipt));
  TheHeadlessUIPort().QueueAnswer(1);
  TheHeadlessUIPort().QueueAnswer(1);
  AcceptWhenFormOpens(kCancelConfirmationForm, 6);  // the reversal as offered
  window->DoCommand(kCancelTransactionCommand);
  EXPECT_EQ(List(*window).Rows(), receipts + 1) << "the reversal is a receipt of its own";
  // The refresh after the command highlights what it added: the reversal alone.
  ASSERT_EQ(List(*window).selection.Count(), 1);
  ASSERT_TRUE(List(*window).LoadRow(List(*window).selection.First()));
  EXPECT_GT(static_cast<std::int32_t>(List(*window).Record()->Selection()->CurrentSequenceNumber()), receipt);
  ExpectSoundBooks();

  // Delete: the unposted journal goes, the posted one stays.
  const std::int32_t spare = posting_books::AddJournal("JNL901", period, "6300", "2200", 5);
  window->SwitchView(kAllView);
  ASSERT_TRUE(Highlight(*window, spare));
  TheHeadlessUIPort().QueueAnswer(1);
  window->DoCommand(kDeleteRecordsCommand);
  EXPECT_EQ(posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, spare)->Selection()->Count(), 0);
  ASSERT_TRUE(Highlight(*window, journal));
  TheHeadlessUIPort().QueueAnswer(1);
  window->DoCommand(kDeleteRecordsCommand);
  EXPECT_EQ(posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, journal)->Selection()->Count(), 1);
  ExpectSoundBooks();
}

// Posting from the window under the program's own progress window, on a clock that runs
// slow work: the window shows with its message and Stop enabled, and closes with the run.
TEST_F(TransactionListTest, PostingShowsTheProgressWindowUntilTheRunEnds) {
  struct SlowDisplay : ProgressWindowDisplay {
    std::uint32_t Ticks() override { return ProgressWindowDisplay::Ticks() + 31 * ++calls; }
    void Show() override {
      ProgressWindowDisplay::Show();
      shownMessage = window->GetTextString(3);
    }
    void DrawBar(std::int32_t value, std::int32_t maximum, bool stoppable) override {
      ProgressWindowDisplay::DrawBar(value, maximum, stoppable);
      stopEnabled = window->stopEnabled;
      frameBlocked = !gWindowSystem->IsWindowEnabled(gApplicationFrame);
    }
    std::uint32_t calls = 0;
    std::string shownMessage;
    bool stopEnabled = false, frameBlocked = false;
  };
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  const std::int16_t period = CPeriods::Installed()->Current();
  std::vector<std::int32_t> journals;
  for (int i = 0; i < 3; ++i)
    journals.push_back(posting_books::AddJournal("JNL91" + std::to_string(i), period, "6300", "2200", 10 + i));
  window->SwitchView(kUnpostedView);
  ASSERT_EQ(HighlightRefs(*window, {"JNL910", "JNL911", "JNL912"}), 3);

  ProgressDisplay* outer = InstalledProgressDisplay();
  SlowDisplay slow;
  SetProgressDisplay(&slow);
  TheHeadlessUIPort().QueueAnswer(1);  // Post
  window->DoCommand(kPostTransactionsCommand);
  SetProgressDisplay(outer);

  EXPECT_EQ(slow.shownMessage, "Posting Transactions…");
  EXPECT_TRUE(slow.stopEnabled) << "posting from a window honours Stop";
  EXPECT_TRUE(slow.frameBlocked) << "the other windows wait while it shows";
  EXPECT_EQ(slow.window, nullptr) << "the window closed with the run";
  EXPECT_EQ(gProgress, nullptr);
  EXPECT_TRUE(ws.IsWindowEnabled(gApplicationFrame));
  for (const std::int32_t journal : journals) EXPECT_EQ(StatusOf(journal).rfind("P", 0), 0u) << journal;
  ExpectSoundBooks();
}

TEST_F(TransactionListTest, TheReportEstimatesTheTaxOfReceiptsFromTheirInvoicesAndTotalsTheList) {
  // The sample's receipt R0001 pays the whole of invoice INV1001 (2,875.00 with 375.00 tax).
  Owned<CRecord> receipt = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "R0001");
  ASSERT_EQ(receipt->Selection()->Count(), 1);
  ASSERT_GT(receipt->GetFieldString(TransactionFields::Type).size(), 2u);
  EXPECT_NEAR(EstimatedAllocatedTax(*receipt), 375, 0.005);
  // A receipt that pays no invoice has no estimated tax.
  Owned<CRecord> capital = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "CAP001");
  EXPECT_NEAR(EstimatedAllocatedTax(*capital), 0, 0.005);

  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kReceiptsView);
  const auto row = Highlight(*window, static_cast<std::int32_t>(receipt->Selection()->CurrentSequenceNumber()));
  ASSERT_TRUE(row);
  ListPrintRequest request;
  request.title = "Receipts";
  request.highlightedOnly = true;
  request.outputFile = books.folder + "/receipts.pdf";
  auto& pane = static_cast<CTransListPane&>(List(*window));
  ASSERT_EQ(PrintTransactionList(pane, request), request.outputFile);
  const std::string text = RunOracle({"pdftotext", "-layout", request.outputFile, "-"}).value_or("");
  for (const char* wanted : {"Net", "GST", "2,500.00", "375.00", "2,875.00"}) EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  // The count is of every row of the list, the highlighted one alone printed.
  EXPECT_NE(text.find(std::to_string(List(*window).Rows()) + " Transactions"), std::string::npos) << text;
  EXPECT_EQ(text.find("CAP001"), std::string::npos);
}

// Cells that draw pictures: the printer beside a printed invoice, the flag beside its status,
// the warning of a payment to a name without a bank account number (gone once the name has
// one), and a line through a prompt-payment date that has passed, none through one that stands.
TEST_F(TransactionListTest, CellsDrawTheirIconsAndStrikeAnExpiredPromptDate) {
  const auto change = [](std::int16_t table, std::int16_t field, const char* text, auto edit) {
    Owned<CRecord> r = posting_books::FindByText(table, field, text);
    ASSERT_EQ(r->Selection()->Count(), 1) << text;
    r->ReadWithLock();
    edit(*r);
    ASSERT_EQ(r->Write(), noErr);
    r->Selection()->UnlockCurrentRecord();
  };
  const Date1904 today = DateToday();
  change(kTransactionTable, TransactionFields::OurRef, "INV1001", [&](CRecord& t) {
    SetField16(t, TransactionFields::Printed, 1);
    SetTextField(t, TransactionFields::Flag, "call");
    SetField32(t, TransactionFields::PromptPaymentDate, today - 1);
  });
  change(kTransactionTable, TransactionFields::OurRef, "INV1002", [&](CRecord& t) {
    SetField32(t, TransactionFields::PromptPaymentDate, today + 1);
  });
  Owned<CRecord> rent = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "RENT01");
  const std::string landlord = rent->GetFieldString(TransactionFields::NameCode);
  const auto setBankAccount = [&](const char* number) {
    change(kNameTable, NameFields::Code, landlord.c_str(),
           [&](CRecord& name) { SetTextField(name, NameFields::BankAccountNumber, number); });
  };
  setBankAccount("");

  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kAllView);
  auto& pane = static_cast<CTransListPane&>(List(*window));
  pane.columns.columns = {{60, TransactionFields::Type, 'L'},          {30, TransactionFields::Printed, 'C'},
                          {30, kNoBankAccountColumn, 'C'},             {80, TransactionFields::Status, 'L'},
                          {90, TransactionFields::PromptPaymentDate, 'D'}};
  const auto rowOf = [&](const char* ourRef) {
    for (std::int32_t row = 0; row < pane.Rows(); ++row)
      if (pane.LoadRow(row) && pane.Record()->GetFieldString(TransactionFields::OurRef) == ourRef) return row;
    return -1;
  };
  // The pixels of one cell of the row as drawn.
  const auto cellPixels = [&](const char* ourRef, std::int16_t column) {
    const std::int32_t row = rowOf(ourRef);
    EXPECT_GE(row, 0) << ourRef;
    pane.ScrollToRow(row);
    pane.Refresh();
    ws.RunUntilIdle();
    // The list window is a child of the frame: its pixels are in the frame's picture.
    ImageSurface* image = ws.GetWindowImage(frame);
    const Rect outer = ws.GetWindowRect(frame);
    const Rect local = pane.CellRect(column, row);
    const Point corner = pane.LocalToScreen({local.left, local.top});
    const Rect cell{corner.x - outer.left, corner.y - outer.top, corner.x - outer.left + local.Width(),
                    corner.y - outer.top + local.Height()};
    std::vector<std::vector<std::uint32_t>> pixels;
    for (std::int32_t y = cell.top; y < cell.bottom; ++y) {
      pixels.emplace_back();
      for (std::int32_t x = cell.left; x < cell.right; ++x)
        pixels.back().push_back(image->Pixel(x, y) & 0xFFFFFF);
    }
    return pixels;
  };
  const auto has = [](const std::vector<std::vector<std::uint32_t>>& pixels, std::uint32_t colour) {
    for (const auto& line : pixels)
      if (std::find(line.begin(), line.end(), colour) != line.end()) return true;
    return false;
  };
  constexpr std::uint32_t kWarningYellow = 0xF0C020, kFlagRed = 0xD02020, kPrinterGrey = 0xB0B0B0;
  EXPECT_TRUE(has(cellPixels("RENT01", 2), kWarningYellow)) << "no warning for a name without a bank account";
  EXPECT_TRUE(has(cellPixels("INV1001", 1), kPrinterGrey)) << "the printed invoice shows no printer";
  EXPECT_FALSE(has(cellPixels("INV1002", 1), kPrinterGrey)) << "an invoice not printed shows a printer";
  EXPECT_TRUE(has(cellPixels("INV1001", 3), kFlagRed)) << "the flagged invoice shows no flag";
  const auto dark = [](std::uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) < 0x90 && ((rgb >> 8) & 0xFF) < 0x90 && (rgb & 0xFF) < 0x90;
  };
  // The strike line, in the text's colour, runs from 3 pixels inside the cell's left edge:
  // a right-aligned date has no ink of its own at the left.
  const auto struck = [&](const char* ourRef) {
    const auto pixels = cellPixels(ourRef, 4);
    for (std::size_t y = 0; y < pixels.size(); ++y)
      if (pixels[y].size() > 12 && dark(pixels[y][8]) && dark(pixels[y][12])) return true;
    return false;
  };
  EXPECT_TRUE(struck("INV1001")) << "the expired offer is not struck through";
  EXPECT_FALSE(struck("INV1002")) << "a standing offer is struck through";
  setBankAccount("12-3456-7890123-00");
  EXPECT_FALSE(has(cellPixels("RENT01", 2), kWarningYellow)) << "the warning stays once the name has an account";
}

// The invoice form is a standard plug-in, which only the program carries: here no form is
// there to offer and the user is told so (the program prints it; see the display test).
TEST_F(TransactionListTest, PrintInvoicesTellsTheUserWhenTheFormCannotPrint) {
  // The standard plug-ins looked for in an empty folder: a test before this one in the same
  // process may have installed the program's extractor, which would put the forms there.
  const std::string none = testing::TempDir() + "/no_standard_plugins";
  std::filesystem::create_directories(none);
  ScopedVariable plugIns(kStandardPlugInsLocationVariable, none);
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kSalesInvoicesView);
  EXPECT_EQ(window->PrintInvoices(), "") << "nothing highlighted, nothing printed";
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  List(*window).selection.Set().Select(0);
  window->UpdateMenus();
  EXPECT_EQ(gBartender->GetCmdText(kPrintInvoicesCommand).rfind("Pr&int Sales Invoice...", 0), 0u);
  EXPECT_EQ(window->PrintInvoices(), "");
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "There are no transaction forms");
}

TEST_F(TransactionListTest, ElectronicPaymentsTakeOnlyPostedPaymentsToSuppliersFromOneBank) {
  auto sequenceOf = [](const char* ourRef) {
    Owned<CRecord> t = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ourRef);
    EXPECT_EQ(t->Selection()->Count(), 1) << ourRef;
    return static_cast<std::int32_t>(t->Selection()->CurrentSequenceNumber());
  };
  auto setContra = [&](const char* ourRef, const char* contra) {
    Owned<CRecord> t = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequenceOf(ourRef));
    t->ReadWithLock();
    SetTextField(*t, TransactionFields::Contra, contra);
    ASSERT_EQ(t->Write(), noErr);
    t->Selection()->UnlockCurrentRecord();
  };
  // RENT01..03 are posted payments to LANDLORD from BANK1; WAGE01 names no supplier.
  setContra("RENT02", "bank1");
  setContra("RENT03", "1020");
  struct Case {
    std::vector<const char*> refs;
    int alert;
  };
  const Case cases[] = {
      {{"RENT01", "RENT02"}, 0},    // the same bank, letters in another case
      {{"RENT01", "CAP001"}, 200},  // a receipt
      {{"RENT01", "WAGE01"}, 199},  // no supplier code
      {{"RENT01", "RENT03"}, 75},   // another bank account
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> sequences;
    for (const char* ref : c.refs) sequences.push_back(sequenceOf(ref));
    Owned<CSelection> payments = posting_books::TransactionsOf(sequences);
    const BankPaymentCheck check = CheckPaymentsForBankFile(*payments);
    EXPECT_EQ(check.alert, c.alert) << c.refs[1];
    if (c.alert == 0) {
      EXPECT_EQ(check.count, 2);
      EXPECT_NEAR(check.total, 2 * 2070, 0.005);
    }
  }
  // Refused payments write nothing.
  Owned<CSelection> refused = posting_books::TransactionsOf({sequenceOf("RENT01"), sequenceOf("CAP001")});
  EXPECT_EQ(WriteBankPaymentFile(*refused), "");
  // Payments that pass go to the Electronic Payments window with their bank; its answer is
  // the file written.
  // (A stand-in of the window, whose folder this one does not link, takes the request.)
  static BankTransferRequest sOpened;
  struct CWindowStandIn : CForm {
    bool Before(void* parameter) override {
      auto* request = static_cast<BankTransferRequest*>(parameter);
      sOpened = *request;
      request->writtenPath = "/written";
      return false;
    }
  };
  RegisterWindowType(kBankTransferWindowType, []() -> CBureaucrat* { return new CWindowStandIn; });
  Owned<CSelection> two = posting_books::TransactionsOf({sequenceOf("RENT01"), sequenceOf("RENT02")});
  EXPECT_EQ(WriteBankPaymentFile(*two), "/written");
  RegisterWindowType(kBankTransferWindowType, nullptr);
  EXPECT_EQ(sOpened.bankCode, "BANK1");
  EXPECT_EQ(sOpened.payments, two.get());
}

TEST_F(TransactionListTest, SumSelectionTotalsTheHighlightAndThePeriodRowsFollowTheCurrentPeriod) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  // Two paid sample invoices in Receivable: their gross and nothing outstanding.
  window->SwitchView(kSalesInvoicesView);
  double gross = 0;
  for (const char* ref : {"INV1001", "INV1002"}) {
    Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ref);
    gross += invoice->GetNumber(TransactionFields::Gross);
  }
  ASSERT_EQ(HighlightRefs(*window, {"INV1001", "INV1002"}), 2);
  std::string shown;
  WhenFormOpens(kSelectionSumForm, 7, [&shown, this](CForm& form) {
    shown = SelectionSumText(form);
    host.Key(VK_RETURN, '\r', 0);
  });
  window->DoCommand(kSumSelectionCommand);
  EXPECT_EQ(shown, "Number of selected transactions: 2|Total of Gross: " + SelectionSumValueText(gross) + "|");

  // The current period moves on: the next refresh names the period rows after it.
  CPeriods* periods = CPeriods::Installed();
  const std::int16_t was = periods->Block().CurrentPeriod;
  const std::int16_t next = periods->AddPeriods(was, 1);
  periods->Block().CurrentPeriod = next;
  window->DoCommand(kRefreshCommand);
  Str255 name;
  const std::string wanted = PStrToString(periods->GetPeriodAndYearName(next, name));
  bool found = false;
  for (std::int32_t n = 1; n <= window->navigator->nodes.Count(); ++n)
    if (window->navigator->nodes.Node(n).command == kPeriodViewBase) found = window->navigator->nodes.Node(n).text == wanted;
  EXPECT_TRUE(found) << wanted;
  EXPECT_EQ(window->periodOfNodes, next);
  periods->Block().CurrentPeriod = was;
}

// Receipt This Invoice and Pay This Invoice make the unposted receipt or payment of what the
// highlighted invoice owes and show it highlighted; posting it from the list pays the invoice.
TEST_F(TransactionListTest, ReceiptAndPayThisInvoiceMakeTheSettlementThatPostingApplies) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  struct Case {
    std::int32_t view, command;
    const char* type;
  };
  const Case cases[] = {{kReceivableView, kReceiptThisInvoiceCommand, "CRD"},
                        {kPayableView, kPayThisInvoiceCommand, "CPC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    window->SwitchView(c.view);
    CRecordList& list = List(*window);
    // The first invoice in the home currency.
    std::int32_t invoice = 0;
    for (std::int32_t row = 0; row < list.Rows() && invoice == 0; ++row)
      if (SequenceOfRow(*window, row) && list.Record()->GetFieldString(TransactionFields::Currency).empty())
        invoice = SequenceOfRow(*window, row);
    ASSERT_NE(invoice, 0);
    ASSERT_TRUE(Highlight(*window, invoice));
    const double paid = NumberOf(invoice, TransactionFields::AmtPaid);
    const double owed = NumberOf(invoice, TransactionFields::Gross) - paid;
    EXPECT_EQ(window->OfferedSettlement(), c.command);
    window->DoCommand(c.command);
    EXPECT_EQ(window->View(), kAllView) << "the unposted settlement is not in the invoices' view";
    CRecordList& shown = List(*window);
    ASSERT_EQ(shown.selection.Count(), 1);
    const std::int32_t made = SequenceOfRow(*window, shown.selection.First());
    EXPECT_GT(made, invoice);
    EXPECT_EQ(shown.Record()->GetFieldString(TransactionFields::Type), c.type);
    EXPECT_EQ(StatusOf(made), "U");
    EXPECT_NEAR(NumberOf(made, TransactionFields::Gross), owed, 0.005);
    EXPECT_EQ(window->OfferedSettlement(), 0) << "an unposted settlement settles nothing itself";
    ExpectSoundBooks();
    // Asked again before posting, nothing is left to settle.
    const std::int32_t count = TransactionCount();
    EXPECT_EQ(SettleInvoice(invoice, c.command).refusal,
              "Unposted receipts or payments already settle what the invoice owes");
    EXPECT_EQ(TransactionCount(), count);
    ASSERT_TRUE(Highlight(*window, made));

    TheHeadlessUIPort().QueueAnswer(1);  // Post
    window->DoCommand(kPostTransactionsCommand);
    EXPECT_EQ(StatusOf(made).rfind("P", 0), 0u);
    EXPECT_NEAR(NumberOf(invoice, TransactionFields::AmtPaid), paid + owed, 0.005);
    ExpectSoundBooks();
  }
}

// What the commands refuse: an invoice on hold (told, nothing made) and transactions that
// are not unpaid posted invoices (not offered). The context menu offers what is enabled.
TEST_F(TransactionListTest, SettlingRefusesHeldInvoicesAndTheContextMenuOffersOnlyWhatApplies) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kReceivableView);
  ASSERT_GT(List(*window).Rows(), 0);
  const std::int32_t invoice = SequenceOfRow(*window, 0);
  ASSERT_TRUE(Highlight(*window, invoice));
  auto* pane = dynamic_cast<CTransListPane*>(&List(*window));
  ASSERT_NE(pane, nullptr);
  auto menuText = [&] {
    gBartender->UpdateMenus();
    auto* menu = new CContextMenu;
    pane->AddContextCommands(*menu);
    const std::string text = menu->Describe();
    menu->Dispose();
    return text;
  };
  EXPECT_EQ(menuText(), "Get &Info;Receipt This Invoice") << "no posting in Receivable";

  {
    Owned<CRecord> held = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, invoice);
    held->ReadWithLock();
    SetField16(*held, TransactionFields::Hold, 1);
    held->Write();
    held->Selection()->UnlockCurrentRecord();
  }
  const std::int32_t before = TransactionCount();
  EXPECT_EQ(window->SettleHighlightedInvoice(kReceiptThisInvoiceCommand), 0);
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Invoice is on hold");
  EXPECT_EQ(TransactionCount(), before);
  // Asked for the other side, the invoice is refused too; so is an invoice in dollars, which
  // the default bank account cannot pay.
  EXPECT_EQ(SettleInvoice(invoice, kPayThisInvoiceCommand).sequence, 0);
  Owned<CRecord> dollars = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "WUS11");
  ASSERT_EQ(dollars->GetFieldString(TransactionFields::Currency), "USD");
  const InvoiceSettlement foreign =
      SettleInvoice(static_cast<std::int32_t>(dollars->Selection()->CurrentSequenceNumber()), kPayThisInvoiceCommand);
  EXPECT_EQ(foreign.refusal, "The invoice is in a foreign currency");
  EXPECT_EQ(TransactionCount(), before);

  // A paid invoice and a journal offer neither command; an unposted one is offered Post.
  window->SwitchView(kSalesInvoicesView);
  Owned<CRecord> paid = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1001");
  ASSERT_TRUE(Highlight(*window, static_cast<std::int32_t>(paid->Selection()->CurrentSequenceNumber())));
  EXPECT_EQ(window->OfferedSettlement(), 0);
  const std::int32_t journal =
      posting_books::AddJournal("JNL902", CPeriods::Installed()->Current(), "6300", "2200", 5);
  window->SwitchView(kUnpostedView);
  ASSERT_TRUE(Highlight(*window, journal));
  EXPECT_EQ(window->OfferedSettlement(), 0);
  EXPECT_EQ(menuText(), "Post Transactions;Get &Info");
}

// File > Export... asks for the shape in the Export Transactions window, then writes the
// highlighted transactions into the file the user names: one line each with their lines as
// repeating fields, or a line per detail line; Cancel in either window writes nothing.
TEST_F(TransactionListTest, ExportWritesTheHighlightedTransactionsInTheChosenShape) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  const std::string folder = MakeScratchFolder();
  save_prompt_test::AnswerSavePrompts();
  window->SwitchView(kSalesInvoicesView);
  ASSERT_EQ(HighlightRefs(*window, {"INV1001", "INV1002"}), 2);
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kExportListCommand));
  auto linesWritten = [&](const std::string& name, std::int16_t shape, int key) {
    save_prompt_test::Answer() = folder + "/" + name;
    bool omitOffered = true;
    RunAnswering<CTransExpOptForm>(
        [&](CTransExpOptForm& form) {
          omitOffered = form.GetPane(CTransExpOptForm::C_SKIPSYSTEM)->active;
          if (shape == CTransExpOptForm::R_REPEATING) {
            ws.RunUntilIdle();
            ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
            ASSERT_NE(picture, nullptr);
            ExpectGolden(*picture, "export_transactions", "lists");
          }
          form.ClickItem(shape, false);
        },
        key, [&] {
          window->DoCommand(kExportListCommand);
          return true;
        });
    EXPECT_FALSE(omitOffered) << "not with repeating fields, the first choice";
    std::stringstream written;
    written << std::ifstream(folder + "/" + name).rdbuf();
    const std::string text = written.str();
    std::istringstream read(text);
    int lines = 0;
    for (std::string line; std::getline(read, line);) lines += line.size() > 1;
    if (lines > 0) EXPECT_NE(text.find("INV1002"), std::string::npos) << text;
    return lines;
  };
  EXPECT_EQ(linesWritten("repeating.txt", CTransExpOptForm::R_REPEATING, VK_RETURN), 3)
      << "a header and two transactions";
  EXPECT_GT(linesWritten("lines.txt", CTransExpOptForm::R_SEP, VK_RETURN), 3) << "a line per detail line";
  EXPECT_EQ(linesWritten("cancelled.txt", CTransExpOptForm::R_SEP, VK_ESCAPE), 0) << "Cancel writes nothing";
  save_prompt_test::Answer().clear();
  RunAnswering<CTransExpOptForm>([](CTransExpOptForm&) {}, VK_RETURN, [&] {
    EXPECT_EQ(window->ExportHighlighted(), kExportStopped) << "the save prompt cancelled";
    return true;
  });
  SetTextFileDialogs(nullptr);
}

// Receipt This Invoice chosen with the pointer from a row's context menu reaches the window
// (the record commands lie beyond the 16 bits of a menu item's number).
TEST_F(TransactionListTest, ReceiptThisInvoiceIsChosenFromTheRowsContextMenu) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kReceivableView);
  ws.RunUntilIdle();
  CRecordList& list = List(*window);
  const Point p = list.LocalToScreen({list.frame.left + 40, list.frame.top + list.rowHeight / 2});
  const std::int32_t before = TransactionCount();
  host.Click(p);
  host.Click(p, 2);  // the menu opens after the click, where the pointer is
  ws.RunUntilIdle();
  host.MouseMove({p.x + 60, p.y + 30});
  host.Click({p.x + 60, p.y + 30});  // its second item, after Get Info
  application.RunChores();
  ws.RunUntilIdle();
  EXPECT_EQ(TransactionCount(), before + 1);
  EXPECT_EQ(window->View(), kAllView);
}

// Find Related from the Transactions window: a receipt in the Posted view is offered the
// paths of receipts (not those of payments); "Invoices for Receipt" shows the invoices the
// receipt paid, highlighted in Sales Invoices or as the found set; a path that finds nothing
// says so and leaves the lists as they were.
TEST_F(TransactionListTest, FindRelatedShowsTheInvoicesAReceiptPaid) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kPostedView);
  Owned<CRecord> receipt = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "R0025");
  const auto receiptSequence = static_cast<std::int32_t>(receipt->Selection()->CurrentSequenceNumber());
  ASSERT_TRUE(Highlight(*window, receiptSequence));
  // The invoices it paid, from its allocations.
  std::vector<std::string> paid;
  {
    OwnedRecord rows = NewRecordOnSelection(kPaymentsTable);
    ASSERT_EQ(rows->Selection()->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual,
                                        std::intptr_t(receiptSequence)), noErr);
    for (std::int32_t i = 0; i < rows->Selection()->Count(); ++i) {
      ASSERT_TRUE(rows->LoadAt(i));
      const auto invoice = static_cast<std::int32_t>(RawField32(*rows, PaymentsFields::InvoiceID));
      paid.push_back(posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, invoice)
                         ->GetFieldString(TransactionFields::OurRef));
    }
  }
  ASSERT_FALSE(paid.empty());
  std::sort(paid.begin(), paid.end());
  CRecordList& list = List(*window);
  list.BecomeTarget();  // as a click on the row makes it
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kFindRelatedCommand));

  // The window offers the receipt's paths.
  std::vector<std::string> offered;
  auto choose = [&](const std::string& title, bool foundSet) {
    return [&, title, foundSet](CJoin& join) {
      offered.clear();
      for (const RelatedFindPath* path : join.offered) offered.push_back(RelationPathTitle(*path));
      for (std::size_t i = 0; i < join.offered.size(); ++i)
        if (RelationPathTitle(*join.offered[i]) == title) {
          join.ClickItem(static_cast<std::int16_t>(i + 1), false);
          join.ClickItem(foundSet ? CJoin::kFoundSetItem : CJoin::kHighlightItem, false);
        }
    };
  };
  RunAnswering<CJoin>(choose("Invoices for Receipt", false), VK_RETURN, [&] {
    list.DoCommand(kFindRelatedCommand);
    return true;
  });
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Invoices for Receipt"), offered.end());
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Banking Journals"), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), "Invoices for Payment"), offered.end());
  auto highlightedRefs = [&] {
    std::vector<std::string> refs;
    CRecordList& shown = List(*window);
    for (std::int32_t k = 1, row; (row = shown.selection.Set().NthSetBit(k)) >= 0; ++k)
      if (shown.LoadRow(row)) refs.push_back(shown.Record()->GetFieldString(TransactionFields::OurRef));
    std::sort(refs.begin(), refs.end());
    return refs;
  };
  EXPECT_EQ(window->View(), kSalesInvoicesView);
  EXPECT_EQ(highlightedRefs(), paid);
  EXPECT_GT(List(*window).Rows(), static_cast<std::int32_t>(paid.size())) << "highlighted among the view's invoices";

  // As the found set, the invoices alone.
  window->SwitchView(kPostedView);
  ASSERT_TRUE(Highlight(*window, receiptSequence));
  RunAnswering<CJoin>(choose("Invoices for Receipt", true), VK_RETURN, [&] {
    List(*window).DoCommand(kFindRelatedCommand);
    return true;
  });
  EXPECT_EQ(List(*window).Rows(), static_cast<std::int32_t>(paid.size()));
  EXPECT_EQ(highlightedRefs(), paid);

  // An invoice made from no order: its originating order is nothing.
  window->SwitchView(kSalesInvoicesView);
  Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, paid.front());
  ASSERT_TRUE(Highlight(*window, static_cast<std::int32_t>(invoice->Selection()->CurrentSequenceNumber())));
  const std::int32_t rows = List(*window).Rows();
  TheHeadlessUIPort().Reset();
  RunAnswering<CJoin>(choose("Originating Order", false), VK_RETURN, [&] {
    List(*window).DoCommand(kFindRelatedCommand);
    return true;
  });
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "No related records found.");
  EXPECT_EQ(window->View(), kSalesInvoicesView);
  EXPECT_EQ(List(*window).Rows(), rows);
}
// Posting from the list needs the Elective Posting privilege: without it the user is told
// and nothing is posted.
TEST_F(TransactionListTest, PostWithoutThePostingPrivilegeIsRefusedAndPostsNothing) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  const std::int32_t journal = posting_books::AddJournal("JNL920", CPeriods::Installed()->Current(), "6300", "2200", 40);
  window->SwitchView(kUnpostedView);
  ASSERT_TRUE(Highlight(*window, journal));
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  GrantAllPrivileges();
  CurrentPrivileges->Clear(72 - 32);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);  // Post, were it asked
  window->DoCommand(kPostTransactionsCommand);
  const auto alerts = TheHeadlessUIPort().Alerts();
  ResetPrivilegeState();
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.front().message, "Privileged operation");
  EXPECT_NE(StatusOf(journal).rfind("P", 0), 0u) << "not posted";
  ExpectSoundBooks();
}

// Cancel with two transactions highlighted does not cancel both: the Select window opens
// with the first of them highlighted, and Continue reverses it alone.
TEST_F(TransactionListTest, CancelWithTwoHighlightedCancelsOnlyThePickedTransaction) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kReceiptsView);
  CRecordList& list = List(*window);
  ASSERT_GT(list.Rows(), 1);
  const std::int32_t first = SequenceOfRow(*window, 0), second = SequenceOfRow(*window, 1);
  const std::int32_t before = TransactionCount();
  list.selection.SelectNone();
  list.selection.Set().Select(0);
  list.selection.Set().Select(1);
  TheHeadlessUIPort().QueueAnswer(1);
  TheHeadlessUIPort().QueueAnswer(1);
  std::int32_t shown = 0;
  RunAnswering<CSelectRecord>(
      [&](CSelectRecord& select) {
        CRecordList& candidates = *select.List()->list;
        ASSERT_EQ(candidates.selection.Count(), 1);
        ASSERT_TRUE(candidates.LoadRow(candidates.selection.First()));
        shown = std::int32_t(candidates.Record()->Selection()->CurrentSequenceNumber());
        select.DoCommand(std::int32_t(CSelectRecord::B_OK | kItemHitBit));
      },
      VK_RETURN, [&] {
        // The reversal's details as offered.
        AcceptWhenFormOpens(kCancelConfirmationForm, 6);
        window->DoCommand(kCancelTransactionCommand);
        return true;
      });
  EXPECT_EQ(shown, first) << "the first highlighted transaction is highlighted in the Select window";
  const auto cancelled = [](std::int32_t sequence) {
    return (RawField32(*posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence),
                       TransactionFields::Flags) & 0x1) != 0;
  };
  EXPECT_TRUE(cancelled(first));
  EXPECT_FALSE(cancelled(second));
  EXPECT_EQ(TransactionCount(), before + 1) << "one reversal";
  ExpectSoundBooks();
}

// Delete of posted and unposted transactions together: the question names the unposted ones
// only, and only they go.
TEST_F(TransactionListTest, DeleteOfAMixedHighlightAsksAboutAndDeletesTheUnpostedOnly) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  const std::int16_t period = CPeriods::Installed()->Current();
  const std::int32_t a = posting_books::AddJournal("JNL930", period, "6300", "2200", 7);
  const std::int32_t b = posting_books::AddJournal("JNL931", period, "6300", "2200", 8);
  window->SwitchView(kAllView);
  ASSERT_EQ(HighlightRefs(*window, {"JNL930", "JNL931", "R0001"}), 3);
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);  // Delete
  window->DoCommand(kDeleteRecordsCommand);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  const std::string asked = TheHeadlessUIPort().Alerts().front().message;
  EXPECT_EQ(asked.rfind("1 of the selected", 0), 0u) << asked;
  EXPECT_NE(asked.find("delete the remaining 2?"), std::string::npos) << asked;
  for (const std::int32_t gone : {a, b})
    EXPECT_EQ(posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, gone)->Selection()->Count(), 0);
  EXPECT_EQ(posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "R0001")->Selection()->Count(), 1);
  ExpectSoundBooks();
}

// The report of a document that keeps no tax has no Net and tax columns; subtotalled by
// Name Code it sums each name's transactions on a line of its own.
TEST_F(TransactionListTest, TheReportLeavesOutTaxColumnsWithoutTaxAndSubtotalsByName) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kSalesInvoicesView);
  auto& pane = static_cast<CTransListPane&>(List(*window));
  pane.columns.columns = {{80, TransactionFields::OurRef, 'L'}, {80, TransactionFields::NameCode, 'L'},
                          {90, TransactionFields::Gross, 'D'}};
  // Two invoices of one name and one of another.
  std::map<std::string, std::vector<std::string>> byName;
  std::map<std::string, double> grossOf;
  for (std::int32_t row = 0; row < pane.Rows(); ++row) {
    ASSERT_TRUE(pane.LoadRow(row));
    const std::string ref = pane.Record()->GetFieldString(TransactionFields::OurRef);
    if (!pane.Record()->GetFieldString(TransactionFields::Currency).empty()) continue;
    byName[pane.Record()->GetFieldString(TransactionFields::NameCode)].push_back(ref);
    grossOf[ref] = pane.Record()->GetNumber(TransactionFields::Gross);
  }
  std::vector<std::string> refs;
  std::string pair, single;
  for (const auto& [name, invoices] : byName) {
    if (pair.empty() && invoices.size() >= 2) {
      pair = name;
      refs.insert(refs.end(), invoices.begin(), invoices.begin() + 2);
    } else if (single.empty()) {
      single = name;
      refs.push_back(invoices.front());
    }
  }
  ASSERT_FALSE(pair.empty());
  ASSERT_FALSE(single.empty());
  window->frameOwner->SortByColumn(1, false);
  ASSERT_EQ(HighlightRefs(*window, refs), 3);
  const auto money = [](double amount) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", amount);
    std::string text = digits;
    for (auto at = static_cast<std::ptrdiff_t>(text.find('.')) - 3; at > 0; at -= 3)
      text.insert(static_cast<std::size_t>(at), ",");
    return text;
  };
  const auto print = [&](bool subtotal, const char* name) {
    ListPrintRequest request;
    request.title = "Invoices";
    request.highlightedOnly = true;
    request.subtotal = subtotal;
    request.outputFile = books.folder + "/" + name;
    EXPECT_EQ(PrintTransactionList(pane, request), request.outputFile);
    return RunOracle({"pdftotext", "-layout", request.outputFile, "-"}).value_or("");
  };

  gGlobal->SetBoolean(kBooleanGSTProcessingSuppressed, true);
  const std::string plain = print(true, "no_tax.pdf");
  gGlobal->SetBoolean(kBooleanGSTProcessingSuppressed, false);
  EXPECT_EQ(plain.find("Net"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("GST"), std::string::npos) << plain;
  EXPECT_NE(plain.find(money(grossOf[refs[0]])), std::string::npos) << plain;

  EXPECT_NE(plain.find("Subtotalled by"), std::string::npos) << plain;
  const double pairSum = grossOf[refs[0]] + grossOf[refs[1]];
  EXPECT_NE(plain.find(money(pairSum)), std::string::npos) << "the pair's subtotal\n" << plain;
  EXPECT_NE(plain.find(money(pairSum + grossOf[refs[2]])), std::string::npos) << "the total\n" << plain;
  // The single invoice's name has a subtotal line too: its figure twice.
  const auto occurrences = [](const std::string& text, const std::string& figure) {
    int n = 0;
    for (auto at = text.find(figure); at != std::string::npos; at = text.find(figure, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences(plain, money(grossOf[refs[2]])), 2) << plain;
  // The taxed document prints the Net and tax columns beside Gross.
  const std::string taxed = print(false, "taxed.pdf");
  EXPECT_NE(taxed.find("Net"), std::string::npos) << taxed;
  EXPECT_EQ(taxed.find("Subtotalled by"), std::string::npos) << taxed;
}

// The outstanding amount of an invoice with a prompt-payment offer: the offer's amount up to
// and on its date, Gross after it, less what was paid.
// A transaction list sorts by no virtual column: a heading click on one says so and sorts
// by the first column; a virtual first column leaves the list unsorted.
// A report kept in the Reports folder "~Transaction" comes after the period and year rows
// of the navigator, under its heading, as a row that cannot be highlighted.
TEST_F(TransactionListTest, TheReportRowsFollowThePeriodRows) {
  SetUpPlugInFolders();
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  const std::string folder = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString() + "/~Transaction";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(SaveReportFile(list_test::NamesInViewReport(), folder + "/Day Book.crep"), noErr);
  struct Restore {
    ~Restore() { ResetPlugInFolders(); }
  } restore;
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  CHierList& nodes = window->navigator->nodes;
  ASSERT_GE(nodes.Count(), 3);
  EXPECT_EQ(nodes.Node(nodes.Count()).text, "Day Book");
  EXPECT_TRUE(nodes.Node(nodes.Count()).buttonRow);
  EXPECT_EQ(nodes.Node(nodes.Count() - 1).text, kSelectionReportsHeading);
  EXPECT_NE(nodes.Node(nodes.Count() - 2).command, kRunSelectionReportCommand);
  EXPECT_FALSE(nodes.IsRowSelectable(nodes.RowOfNode(nodes.Count())));
}

TEST_F(TransactionListTest, AVirtualColumnIsRefusedAndTheFirstColumnSortsInstead) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  auto& pane = static_cast<CTransListPane&>(List(*window));
  pane.columns.columns = {{80, TransactionFields::OurRef, 'L'}, {90, -2, 'D'}};
  CRecList& frame = *window->frameOwner;
  frame.sortDirection = 1000;
  EXPECT_EQ(frame.SortByColumn(1, false), TransactionFields::OurRef);
  EXPECT_EQ(frame.sortColumn, 0);
  const auto refs = [&] {
    std::vector<std::string> texts;
    for (std::int32_t row = 0; row < pane.Rows(); ++row) texts.push_back(pane.GetText(row, 0));
    return texts;
  };
  const std::vector<std::string> refused = refs();
  application.RunChores();
  ASSERT_NE(CurrentCoachTip(), nullptr);
  EXPECT_NE(gTipBuffer.find("sort by that column"), std::string::npos) << gTipBuffer;
  DisposeCoachTip();
  frame.SortByColumn(kNotSorted, false);
  frame.SortByColumn(0, false);
  EXPECT_EQ(refs(), refused);
  pane.columns.columns = {{90, -2, 'D'}, {80, TransactionFields::OurRef, 'L'}};
  frame.SortByColumn(0, false);
  EXPECT_EQ(frame.sortColumn, kNotSorted);
}

TEST_F(TransactionListTest, APromptPaymentOfferStandsUpToItsDate) {
  // A sample invoice changed in memory only.
  Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1002");
  ASSERT_EQ(invoice->Selection()->Count(), 1);
  SetMoneyField(*invoice, TransactionFields::Gross, 110);
  SetMoneyField(*invoice, TransactionFields::PromptPaymentAmt, 100);
  const Date1904 today = DateToday();
  const struct {
    Date1904 date;
    bool prompt;
    double paid, outstanding;
  } cases[] = {{today + 1, true, 0, 100}, {today, true, 0, 100},   {today - 1, true, 0, 110},
               {today + 1, false, 0, 110}, {today + 1, true, 30, 70}, {today - 1, true, 30, 80},
               {0, true, 0, 110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<std::int64_t>(c.date) - static_cast<std::int64_t>(today));
    SetField32(*invoice, TransactionFields::PromptPaymentDate, c.date);
    SetMoneyField(*invoice, TransactionFields::AmtPaid, c.paid);
    EXPECT_NEAR(TransactionOutstanding(*invoice, c.prompt), c.outstanding, 0.005);
  }
}

// Pay This Invoice is offered for a posted outstanding supplier invoice, not for a completed one.
TEST_F(TransactionListTest, PayThisInvoiceIsOfferedForAnOutstandingSupplierInvoiceOnly) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kPostedView);
  CRecordList& list = List(*window);
  std::int32_t outstanding = 0, completed = 0;
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    const std::int32_t sequence = SequenceOfRow(*window, row);
    const std::string type = list.Record()->GetFieldString(TransactionFields::Type);
    if (type == "CII" && list.Record()->GetFieldString(TransactionFields::Currency).empty() && !outstanding)
      outstanding = sequence;
    if (type == "CIC" && !completed) completed = sequence;
  }
  ASSERT_NE(outstanding, 0);
  ASSERT_NE(completed, 0);
  ASSERT_TRUE(Highlight(*window, outstanding));
  EXPECT_EQ(window->OfferedSettlement(), kPayThisInvoiceCommand);
  ASSERT_TRUE(Highlight(*window, completed));
  EXPECT_EQ(window->OfferedSettlement(), 0);
  gBartender->UpdateMenus();
  EXPECT_FALSE(IsMenuCommandEnabled(kPayThisInvoiceCommand));
}
// Printing invoices from the list marks them printed, and Duplicate Record saves a copy
// through the transaction window: the books stay sound after each.
TEST_F(TransactionListTest, PrintingAndDuplicatingFromTheListLeaveTheBooksSound) {
  CTransList* window = Open();
  ASSERT_NE(window, nullptr);
  window->SwitchView(kSalesInvoicesView);
  Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1002");
  const auto sequence = static_cast<std::int32_t>(invoice->Selection()->CurrentSequenceNumber());
  const auto printed = [&] { return RawField16(*posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence), TransactionFields::Printed); };
  const std::uint16_t before = printed();
  ASSERT_TRUE(Highlight(*window, sequence));
  // A transaction form of the user's; the PDF goes to the documents folder (the scratch
  // folder here).
  SetUpPlugInFolders();
  const std::string forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
  ASSERT_FALSE(forms.empty());
  std::filesystem::create_directories(forms);
  FormLayout layout = form_test::Layout("INVC");
  layout.sections[0].push_back(form_test::Text("Invoice <<OurRef>>", 10));
  const std::string form = forms + "/List Test.invc";
  form_test::WriteLayoutFile(form, layout);
  std::optional<ScopedVariable> home(std::in_place, "HOME", books.folder);
  std::string written;
  const bool ran = RunAnswering<CPrintInvoices>(
      [](CPrintInvoices& form) {
        dynamic_cast<CPopup*>(form.GetPane(CPrintInvoices::M_WHERE))->SetValue(kTransactionFormsToPDF);
      },
      VK_RETURN, [&] {
        written = window->PrintInvoices();
        return true;
      });
  home.reset();
  std::filesystem::remove(form);
  ASSERT_TRUE(ran);
  EXPECT_EQ(written.rfind(books.folder, 0), 0u) << written;
  EXPECT_EQ(printed(), before + 1) << written;
  ExpectSoundBooks();

  static CTrnForm* made = nullptr;
  made = nullptr;
  RegisterWindowType(3, [] { return static_cast<CBureaucrat*>(made = new CTrnForm); });
  const std::int32_t count = TransactionCount();
  ASSERT_TRUE(Highlight(*window, sequence));
  window->DoCommand(kDuplicateRecordCommand);
  ws.RunUntilIdle();
  ASSERT_NE(made, nullptr);
  made->ClickItem(CTrnForm::kOK, false);
  ws.RunUntilIdle();
  RegisterWindowType(3, nullptr);
  EXPECT_EQ(TransactionCount(), count + 1);
  ASSERT_EQ(List(*window).selection.Count(), 1) << "the copy is shown highlighted";
  const std::int32_t copy = SequenceOfRow(*window, List(*window).selection.First());
  EXPECT_GT(copy, sequence);
  EXPECT_NEAR(NumberOf(copy, TransactionFields::Gross), NumberOf(sequence, TransactionFields::Gross), 0.005);
  ExpectSoundBooks();
}
}  // namespace

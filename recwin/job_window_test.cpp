// The job windows on the headless host over the sample: a new job takes the next job
// number and Cancel gives it back; billing keeps the markup and the quote apart while the
// user flips between them; the status sets the finish date; a client and a WIP account are
// needed. A job sheet item for a stocked product draws the stock through one posted
// requisition journal (stock and stock account agree after it), budgets are made on the
// Budgets tab, and charges against the quantity's sign are refused. The WIP journal of a
// period is made, kept when accepted in review and removed with its reversal when not.
#include "recwin/job_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "accounting/periods.h"
#include "dialogs/record_fields.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "records/privileges.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "dialogs/field_validation_window.h"
#include "recwin/job_entry_window.h"
#include "recwin/job_lists.h"
#include "dialogs/recwin_test_books.h"
#include "recwin/wip_journal_window.h"
#include "dialogs/cell_text.h"
#include "dialogs/choice_list.h"
#include "dialogs/code_field_state.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/tabbed_file_list.h"
#include "storage/field_codec.h"
#include "ui/framework/window_factory.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/choice_list.h"
#include "foundation/dialog_utils.h"
#include "forms/form_print_test_util.h"
#include "forms/list_item.h"
#include "dialogs/print_invoices_window.h"
#include "dialogs/selection_sum_test_util.h"
#include "dialogs/selection_sum_window.h"
#include "platform/testing/run_tool.h"
#include "recwin/name_window.h"
#include "export/selection_text_export.h"
#include "script/compiler/document_scripts.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/modal_forms.h"
#include "storage/file_test_util.h"
#include "storage/testing/save_prompt_answer.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

using posting_records::ShortText;

// A two-character code field ("OP", "BU").
std::string Code(CRecord& record, std::int16_t field) {
  const std::uint16_t code = RawField16(record, field);
  return {char(code >> 8), char(code & 0xFF)};
}

constexpr std::int16_t kStockedItemQty = 2;

// The review of the WIP journal answered by the test; the journal reviewed last.
std::int32_t gReviewed = 0;
class ReviewedWIPForm : public CJobWIPForm {
 public:
  bool accept = true;
  bool Review(std::int32_t made) override {
    gReviewed = made;
    return accept;
  }
};

class JobWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    PendingJobCode().clear();
  }
  template <class Form>
  Form* Open(std::int16_t form, CSelection* selection, const std::string& newType = "") {
    auto* window = new Form;
    if (!recwin_test::OpenOn(*window, form, selection, newType)) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  CJobForm* NewJob() { return Open<CJobForm>(kJobForm, NewSelection(kJobTable)); }
  // A new item of the status the request asks for ("BU": a budget figure).
  CJobEntryForm* NewItem(const std::string& status = "") {
    return Open<CJobEntryForm>(kJobEntryForm, NewSelection(kJobSheetTable), status);
  }
  static void Leave(CForm& w, std::int16_t item) { w.DoCommand(std::int32_t(kLeaveFieldBits | std::uint32_t(item))); }
  static void Choose(CForm& w, std::int16_t popup, std::int16_t line) {
    w.SetPopupItem(popup, line);
    Hit(w, popup);
  }
  static std::int16_t Current() { return CPeriods::Installed()->Current(); }
  static Date1904 PeriodEnd() { return CPeriods::Installed()->EndDate(Current()); }
  // Stock value of the items against the stock account.
  static void ExpectStockAgrees() {
    EXPECT_NEAR(posting_books::ItemStockValues(), posting_books::LedgerBalance("1300-", Current()), 0.005);
  }
  // A pending item of the quantity of W100 taken from MAIN for the job, not yet accepted.
  CJobEntryForm* EnterStockedItem(const std::string& job, double quantity) {
    CJobEntryForm* w = NewItem();
    if (!w) return nullptr;
    Type(*w, CJobEntryForm::kJob, job);
    Leave(*w, CJobEntryForm::kJob);
    w->SetFloat(CJobEntryForm::kQty, quantity);
    Type(*w, CJobEntryForm::kResource, "W100");
    Leave(*w, CJobEntryForm::kResource);
    w->SetDate(CJobEntryForm::kDate, PeriodEnd());
    Type(*w, CJobEntryForm::kLocation, "MAIN");
    w->AdjustControls();
    return w;
  }
  // A quoted job of ALPINE's with no job sheet items yet.
  static void AddJob(const std::string& code) {
    OwnedRecord job = NewRecordOnSelection(kJobTable);
    job->Clear();
    SetTextField(*job, JobFields::Code, code);
    SetTextField(*job, JobFields::Client, "ALPINE");
    SetTextField(*job, JobFields::WIPAccount, "1350");
    ASSERT_EQ(job->Write(), noErr);
  }
  // The list window of a Show command, opened.
  template <class List>
  List* OpenList(std::int32_t show) {
    if (!OpenListWindow(show)) return nullptr;
    ws.RunUntilIdle();
    return dynamic_cast<List*>(OpenedListWindow(show));
  }
  // Highlights the rows of the list whose code field holds one of the codes; the count.
  static std::int32_t HighlightCodes(CTabbedFileList& list, std::int16_t field, const std::vector<std::string>& codes) {
    CRecordList& rows = *list.frameOwner->list;
    rows.selection.SelectNone();
    for (std::int32_t row = 0; row < rows.Rows(); ++row)
      if (rows.LoadRow(row) &&
          std::find(codes.begin(), codes.end(), ShortText(*list.Record(), field)) != codes.end())
        rows.selection.Set().Select(row);
    return rows.selection.Count();
  }
  static std::int32_t Count(std::int16_t table, std::int16_t field, std::intptr_t value) {
    Owned<CSelection> found(NewSelection(table));
    if (found->Search(kSearchNew, field, kRelationEqual, value) != noErr) return 0;
    return found->Count();
  }
};

TEST_F(JobWindowTest, TheFactoryMakesTheJobWindowsForKinds10And24) {
  for (const std::int16_t kind : {10, 24}) {
    CBureaucrat* made = new_by_enum(kind);
    EXPECT_TRUE(kind == 10 ? dynamic_cast<CJobForm*>(made) != nullptr : dynamic_cast<CJobEntryForm*>(made) != nullptr);
    if (made) made->Dispose();
  }
}

TEST_F(JobWindowTest, ANewJobTakesTheNextJobNumberAndCancelGivesItBack) {
  CJobForm* first = NewJob();
  ASSERT_NE(first, nullptr);
  const std::string number = first->GetTextString(CJobForm::kCode);
  EXPECT_FALSE(number.empty());
  Hit(*first, CJobForm::kCancel);
  ws.RunUntilIdle();
  CJobForm* second = NewJob();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTextString(CJobForm::kCode), number);
  // A code a job code field asked for comes before the number.
  Hit(*second, CJobForm::kCancel);
  ws.RunUntilIdle();
  PendingJobCode() = "ASKED";
  CJobForm* asked = NewJob();
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->GetTextString(CJobForm::kCode), "ASKED");
  Hit(*asked, CJobForm::kCancel);
}

TEST_F(JobWindowTest, BillingKeepsMarkupAndQuoteApartAndTheJobIsSaved) {
  CJobForm* w = NewJob();
  ASSERT_NE(w, nullptr);
  Type(*w, CJobForm::kCode, "WTJOB");
  Type(*w, CJobForm::kDesc, "Window test job");
  Type(*w, CJobForm::kClient, "ALPINE");
  ASSERT_TRUE(w->ValidateField(CJobForm::kClient));
  EXPECT_FALSE(w->GetTextString(CJobForm::kClientName).empty());
  Type(*w, CJobForm::kWIP, "1350");
  ASSERT_TRUE(w->ValidateField(CJobForm::kWIP));

  Choose(*w, CJobForm::kBilling, 1);  // Cost Plus
  Type(*w, CJobForm::kQuote, "20");
  Choose(*w, CJobForm::kBilling, 2);  // Quote
  EXPECT_NEAR(w->GetFloat(CJobForm::kQuote), 0, 1e-9);
  Type(*w, CJobForm::kQuote, "500");
  Choose(*w, CJobForm::kBilling, 1);
  EXPECT_NEAR(w->GetFloat(CJobForm::kQuote), 20, 1e-9);
  Choose(*w, CJobForm::kBilling, 2);
  EXPECT_NEAR(w->GetFloat(CJobForm::kQuote), 500, 1e-9);
  Choose(*w, CJobForm::kBilling, 1);

  // Any status chosen fills an empty finish date with today.
  w->SetDate(CJobForm::kEnd, 0);
  Choose(*w, CJobForm::kStatus, 2);
  EXPECT_EQ(w->GetDate(CJobForm::kEnd), DateToday());
  EXPECT_TRUE(w->statusChanged);

  w->AdjustControls();
  ASSERT_TRUE(w->valid);
  Hit(*w, CJobForm::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(PendingJobCode(), "WTJOB");
  Owned<CRecord> job = posting_books::FindByText(kJobTable, JobFields::Code, "WTJOB");
  ASSERT_EQ(job->Selection()->Count(), 1);
  EXPECT_NEAR(job->GetNumber(JobFields::Markup), 20, 1e-9);
  EXPECT_NEAR(job->GetNumber(JobFields::Quote), 0, 1e-9);
  EXPECT_EQ(Code(*job, JobFields::Status), "OP");
  EXPECT_EQ(ShortText(*job, JobFields::Client), "ALPINE");
  EXPECT_EQ(ShortText(*job, JobFields::WIPAccount), "1350");
  EXPECT_EQ(RawField16(*job, JobFields::Flags) & 3, 1);
  ExpectHealthy();
}

// Enter on a new job saves it and closes the window: OK is the default button and Next is
// off; browsing jobs, Next is. A code field's new job never browses on.
TEST_F(JobWindowTest, OKIsTheDefaultButtonOfANewJobAndNextOfBrowsedJobs) {
  struct Case {
    const char* what;
    bool browse, forField;
    std::int16_t defaultButton;
    bool nextOn;
  };
  for (const Case& c : {Case{"new", false, false, CJobForm::kOK, false},
                        Case{"browsed", true, false, CJobForm::kNext, true},
                        Case{"for a code field", false, true, CJobForm::kOK, false}}) {
    CodeFields().jobWindowForField = c.forField;
    CSelection* jobs = NewSelection(kJobTable);
    if (c.browse) jobs->SelectAll();
    CJobForm* w = Open<CJobForm>(kJobForm, jobs);
    ASSERT_NE(w, nullptr) << c.what;
    Type(*w, CJobForm::kClient, "ALPINE");
    Type(*w, CJobForm::kWIP, "1350");
    w->AdjustControls();
    ASSERT_TRUE(w->valid) << c.what;
    EXPECT_EQ(w->defaultItem, c.defaultButton) << c.what;
    EXPECT_EQ(w->GetPane(CJobForm::kNext)->active, c.nextOn) << c.what;
    Hit(*w, CJobForm::kCancel);
    ws.RunUntilIdle();
  }
  CodeFields().jobWindowForField = false;
}

TEST_F(JobWindowTest, AJobNeedsAClientAWIPAccountAndAFreeCode) {
  CJobForm* w = NewJob();
  ASSERT_NE(w, nullptr);
  Type(*w, CJobForm::kCode, "WTNEED");
  Type(*w, CJobForm::kClient, "");
  w->AdjustControls();
  EXPECT_FALSE(w->valid);
  Type(*w, CJobForm::kClient, "ALPINE");
  Type(*w, CJobForm::kWIP, "");
  w->AdjustControls();
  EXPECT_FALSE(w->valid);  // job costing is on in the sample
  Type(*w, CJobForm::kWIP, "5200");  // an expense account
  EXPECT_FALSE(w->ValidateField(CJobForm::kWIP));
  Type(*w, CJobForm::kWIP, "1350");
  EXPECT_TRUE(w->ValidateField(CJobForm::kWIP));
  Type(*w, CJobForm::kCode, "ALPFIT");
  EXPECT_FALSE(w->ValidateField(CJobForm::kCode));
  w->AdjustControls();
  EXPECT_FALSE(w->valid);
  Type(*w, CJobForm::kProject, "NOSUCHJOB");
  EXPECT_FALSE(w->ValidateField(CJobForm::kProject));
  Hit(*w, CJobForm::kCancel);
}

TEST_F(JobWindowTest, TheJobSheetTabsListOnlyTheJobsItemsOfTheirStatus) {
  // One item of each status on ALPFIT and a pending one on another job.
  for (const auto& [job, status] : std::vector<std::pair<std::string, std::string>>{
           {"ALPFIT", "PE"}, {"ALPFIT", "PR"}, {"ALPFIT", "BU"}, {"BAYRACK", "PE"}}) {
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Clear();
    SetTextField(*item, JobSheetFields::Job, job);
    SetField16(*item, JobSheetFields::Status, TwoCharCode(status[0], status[1]));
    ASSERT_EQ(item->Write(), noErr);
  }
  auto countOf = [](const std::string& job, std::uint16_t status) {
    Owned<CSelection> items(NewSelection(kJobSheetTable));
    Str255 key = {0};
    StringToPStr(job, key);
    items->Search(kSearchNew, JobSheetFields::Job, kRelationEqual, std::intptr_t(key));
    items->Search(kSearchNarrow, JobSheetFields::Status, kRelationEqual, std::intptr_t(status));
    return items->Count();
  };
  CJobForm* w = Open<CJobForm>(kJobForm, ByText(kJobTable, JobFields::Code, "ALPFIT"));
  ASSERT_NE(w, nullptr);
  const std::uint16_t statuses[] = {TwoCharCode('P', 'E'), TwoCharCode('P', 'R'), TwoCharCode('B', 'U')};
  for (std::int16_t tab = CJobForm::kPendingTab; tab <= CJobForm::kBudgetTab; ++tab) {
    w->ShowTab(tab);
    EXPECT_EQ(w->ListedItems(), countOf("ALPFIT", statuses[tab - CJobForm::kPendingTab])) << tab;
  }
  // The job's list shows its rows as the Job Sheet Items list does.
  auto* history = dynamic_cast<CRecList*>(w->GetPane(CJobForm::kHistory));
  ASSERT_NE(history, nullptr);
  EXPECT_NE(dynamic_cast<CJobEntryListPane*>(history->list), nullptr);
  Hit(*w, CJobForm::kCancel);
  ws.RunUntilIdle();
  CJobForm* fresh = NewJob();
  ASSERT_NE(fresh, nullptr);
  Type(*fresh, CJobForm::kCode, "");
  fresh->ShowTab(CJobForm::kPendingTab);
  EXPECT_EQ(fresh->ListedItems(), 0);
  Hit(*fresh, CJobForm::kCancel);
}

TEST_F(JobWindowTest, AStockedItemIsDrawnThroughOnePostedRequisition) {
  ExpectStockAgrees();
  Owned<CRecord> before = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
  ASSERT_TRUE(RawField32(*before, ProductFields::Flags) & kProductStocked);
  const double onHand = before->GetNumber(ProductFields::StockOnHand);
  AddJob("WTREQ");
  CJobEntryForm* w = EnterStockedItem("WTREQ", kStockedItemQty);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->GetPane(CJobEntryForm::kRequisition)->shown);
  EXPECT_NEAR(w->GetFloat(CJobEntryForm::kCost), kStockedItemQty * static_cast<CProduct&>(*before).GetCostPrice(), 0.01);
  EXPECT_GT(w->GetFloat(CJobEntryForm::kSell), 0);  // the sell price at the client's price code
  EXPECT_EQ(w->GetTextString(CJobEntryForm::kAccount), "5200");
  ASSERT_TRUE(w->valid);
  Hit(*w, CJobEntryForm::kOK);
  ws.RunUntilIdle();

  Owned<CRecord> item = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTREQ");
  ASSERT_EQ(item->Selection()->Count(), 1);
  const auto journal = std::int32_t(RawField32(*item, JobSheetFields::SourceTransSeq));
  ASSERT_NE(journal, 0);
  EXPECT_EQ(posting_books::TransactionText(journal, TransactionFields::Type), "JNS");
  EXPECT_TRUE(posting_books::IsPosted(journal));
  EXPECT_EQ(posting_books::TransactionText(journal, TransactionFields::Description), "Requisition 2 x W100 for job WTREQ");
  EXPECT_EQ(Count(kDetailTable, DetailFields::ParentSeq, journal), 2);
  Owned<CRecord> after = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
  EXPECT_NEAR(after->GetNumber(ProductFields::StockOnHand), onHand - kStockedItemQty, 1e-6);
  EXPECT_EQ(Code(*posting_books::FindByText(kJobTable, JobFields::Code, "WTREQ"), JobFields::Status), "OP");
  ExpectStockAgrees();
  ExpectHealthy();

  // Saved again with the same resource: no second journal.
  CJobEntryForm* again = Open<CJobEntryForm>(kJobEntryForm, ByText(kJobSheetTable, JobSheetFields::Job, "WTREQ"));
  ASSERT_NE(again, nullptr);
  Type(*again, CJobEntryForm::kComment, "checked");
  Hit(*again, CJobEntryForm::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> resaved = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTREQ");
  ASSERT_EQ(resaved->Selection()->Count(), 1);
  EXPECT_EQ(ShortText(*resaved, JobSheetFields::Comments), "checked");
  EXPECT_EQ(std::int32_t(RawField32(*resaved, JobSheetFields::SourceTransSeq)), journal);
  EXPECT_NEAR(posting_books::FindByText(kProductTable, ProductFields::Code, "W100")->GetNumber(ProductFields::StockOnHand),
              onHand - kStockedItemQty, 1e-6);
  ExpectStockAgrees();
}

// Next on a new item saves it, draws its stock once, and shows a fresh new item.
TEST_F(JobWindowTest, NextOnANewItemSavesItAndStartsAnother) {
  AddJob("WTNEXT");
  CJobEntryForm* w = EnterStockedItem("WTNEXT", 1);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->valid);
  EXPECT_EQ(w->defaultItem, CJobEntryForm::kNext);
  Hit(*w, CJobEntryForm::kNext);
  ws.RunUntilIdle();
  Owned<CRecord> item = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTNEXT");
  ASSERT_EQ(item->Selection()->Count(), 1);
  EXPECT_NE(RawField32(*item, JobSheetFields::SourceTransSeq), 0u);
  EXPECT_EQ(w->GetTextString(CJobEntryForm::kResource), "");
  EXPECT_TRUE(w->record->isNew);
  Hit(*w, CJobEntryForm::kCancel);
  ws.RunUntilIdle();
  EXPECT_EQ(posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTNEXT")->Selection()->Count(), 1);
  ExpectStockAgrees();
}

TEST_F(JobWindowTest, ChargesAndCostsAgainstTheQuantitysSignAreRefused) {
  struct Case {
    double quantity, cost, charge;
    bool acceptable;
  };
  const Case cases[] = {{1, 10, -50, false}, {1, -10, 50, false}, {1, 10, 0, true}, {-1, -10, -50, true}, {3, 0, 0, true}};
  CJobEntryForm* w = EnterStockedItem("ALPFIT", 1);
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    w->SetFloat(CJobEntryForm::kQty, c.quantity);
    w->SetFloat(CJobEntryForm::kCost, c.cost);
    w->SetFloat(CJobEntryForm::kSell, c.charge);
    w->AdjustControls();
    EXPECT_EQ(w->valid, c.acceptable) << c.quantity << " " << c.cost << " " << c.charge;
  }
  Hit(*w, CJobEntryForm::kCancel);
}

TEST_F(JobWindowTest, TheBudgetsTabMakesBudgetItemsThatNeedOnlyAJob) {
  AddJob("WTBUD");
  CJobEntryForm* w = NewItem("BU");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->GetPane(CJobEntryForm::kSell)->shown);
  EXPECT_EQ(w->GetTextString(CJobEntryForm::kCostLabel), "Budget:");
  w->AdjustControls();
  EXPECT_FALSE(w->valid);
  Type(*w, CJobEntryForm::kJob, "WTBUD");
  w->SetFloat(CJobEntryForm::kCost, -250);
  w->AdjustControls();
  ASSERT_TRUE(w->valid);
  Hit(*w, CJobEntryForm::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> budget = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTBUD");
  ASSERT_EQ(budget->Selection()->Count(), 1);
  EXPECT_EQ(Code(*budget, JobSheetFields::Status), "BU");
  EXPECT_EQ(Code(*budget, JobSheetFields::Type), "EX");
  EXPECT_EQ(RawField32(*budget, JobSheetFields::SourceTransSeq), 0u);
  ExpectHealthy();
}

TEST_F(JobWindowTest, TheWIPJournalIsKeptWhenAcceptedAndRemovedWithItsReversalWhenNot) {
  CJobEntryForm* w = EnterStockedItem("ALPFIT", 1);
  ASSERT_NE(w, nullptr);
  Hit(*w, CJobEntryForm::kOK);
  ws.RunUntilIdle();
  const std::int32_t messages = Count(kMessageTable, MessageFields::Once, 1);

  for (const bool accept : {false, true}) {
    auto* wip = new ReviewedWIPForm;
    wip->accept = accept;
    ASSERT_TRUE(wip->InitForm(kWIPJournalForm, nullptr, nullptr));
    ws.RunUntilIdle();
    EXPECT_NE(wip->GetTextString(CJobWIPForm::kFeedback).find("Journal will be dated"), std::string::npos);
    wip->SetPopupItem(CJobWIPForm::kPeriod, std::int16_t(CPeriods::Installed()->PeriodToOpenIndex(Current())));
    Hit(*wip, CJobWIPForm::kPeriod);
    ASSERT_EQ(wip->ChosenPeriod(), Current());
    gReviewed = 0;
    wip->After();
    const std::int32_t journal = gReviewed;
    ASSERT_NE(journal, 0);
    if (!accept) {
      // Nothing stays: the journal, its lines and its reversal schedule.
      EXPECT_EQ(wip->journal, 0);
      EXPECT_FALSE(wip->valid);  // the window stays open
      EXPECT_EQ(Count(kTransactionTable, TransactionFields::SequenceNumber, journal), 0);
      EXPECT_EQ(Count(kDetailTable, DetailFields::ParentSeq, journal), 0);
      EXPECT_EQ(Count(kMessageTable, MessageFields::Ref, journal), 0);
      EXPECT_EQ(Count(kMessageTable, MessageFields::Once, 1), messages);
      wip->CancelAndClose();
    } else {
      EXPECT_EQ(posting_books::TransactionText(journal, TransactionFields::Description), "Work in progress");
      EXPECT_GE(Count(kDetailTable, DetailFields::ParentSeq, journal), 2);
      EXPECT_EQ(Count(kMessageTable, MessageFields::Ref, journal), 1);
    }
    ws.RunUntilIdle();
  }
  ExpectHealthy();
}

TEST_F(JobWindowTest, TheJobSheetListMovesPendingItemsToProcessed) {
  AddJob("WTMOVE");
  for (int i = 0; i < 2; ++i) {
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Clear();
    SetTextField(*item, JobSheetFields::Job, "WTMOVE");
    ASSERT_EQ(item->Write(), noErr);
  }
  auto* list = OpenList<CJobEntryList>(12515);
  ASSERT_NE(list, nullptr);
  list->SelectTab(87697);
  EXPECT_TRUE(list->ShowsBudgets());
  list->SelectTab(87695);
  EXPECT_TRUE(list->ShowsPending());
  const std::int32_t pending = list->frameOwner->list->Rows();
  ASSERT_GE(pending, 2);
  list->frameOwner->list->selection.SelectAll();
  EXPECT_EQ(list->MoveToProcessed(), pending);
  EXPECT_EQ(list->frameOwner->list->Rows(), 0);  // they left the Pending tab
  Owned<CRecord> moved = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTMOVE");
  ASSERT_EQ(moved->Selection()->Count(), 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(moved->LoadAt(i));
    EXPECT_EQ(Code(*moved, JobSheetFields::Status), "PR");
    EXPECT_NE(RawField32(*moved, JobSheetFields::TimeProcessed), 0u);
  }
  list->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
  ExpectHealthy();
}

// Each list window starts on the tab it was left on, which the document keeps.
TEST_F(JobWindowTest, TheJobListsReopenOnTheTabTheyWereLeftOn) {
  for (const auto& [show, tab] : std::vector<std::pair<std::int32_t, std::int32_t>>{{12521, 314432}, {12515, 87697}}) {
    ASSERT_TRUE(OpenListWindow(show));
    ws.RunUntilIdle();
    CTabbedFileList* list = OpenedListWindow(show);
    ASSERT_NE(list, nullptr);
    list->SelectTab(tab);
    list->DoCommand(kCloseCommand);
    ws.RunUntilIdle();
    ASSERT_TRUE(OpenListWindow(show));
    ws.RunUntilIdle();
    list = OpenedListWindow(show);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentTabCommand, tab) << show;
    // The navigator highlights the remembered tab's row.
    ASSERT_NE(list->navigator->SelectedNode(), nullptr);
    EXPECT_EQ(list->navigator->SelectedNode()->command, tab) << show;
    list->DoCommand(kCloseCommand);
    ws.RunUntilIdle();
  }
  EXPECT_EQ(gGlobal->Char(kCharJobsTab), 1);      // Active
  EXPECT_EQ(gGlobal->Char(kCharJobSheetTab), 2);  // Budgets
}

// Deleting jobs: a completed job goes with all its job sheet items in one database
// transaction; an active job stays, and so do its items.
TEST_F(JobWindowTest, DeletingAJobDeletesItsItemsAndLeavesActiveJobs) {
  for (const auto& [code, status] : std::vector<std::pair<std::string, const char*>>{{"WTDONE", "CO"}, {"WTBUSY", "OP"}}) {
    AddJob(code);
    OwnedRecord job = NewRecordOnSelection(kJobTable);
    ASSERT_EQ(posting_records::SelectText(*job, JobFields::Code, code), 1);
    ASSERT_TRUE(job->LoadWithLock());
    SetField16(*job, JobFields::Status, TwoCharCode(status[0], status[1]));
    ASSERT_EQ(job->Write(), noErr);
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Clear();
    SetTextField(*item, JobSheetFields::Job, code);
    SetField16(*item, JobSheetFields::Status, TwoCharCode('P', 'R'));
    ASSERT_EQ(item->Write(), noErr);
  }
  auto* list = OpenList<CJobList>(12521);
  ASSERT_NE(list, nullptr);
  list->SelectTab(314434);
  CRecordList& rows = *list->frameOwner->list;
  for (std::int32_t row = 0; row < rows.Rows(); ++row) {
    ASSERT_TRUE(rows.LoadRow(row));
    const std::string code = ShortText(*list->Record(), JobFields::Code);
    if (code == "WTDONE" || code == "WTBUSY") rows.selection.Set().Select(row);
  }
  ASSERT_EQ(rows.selection.Count(), 2);
  TheHeadlessUIPort().QueueAnswer(1);  // Delete
  list->DoCommand(kDeleteRecordsCommand);
  ws.RunUntilIdle();
  EXPECT_EQ(posting_books::FindByText(kJobTable, JobFields::Code, "WTDONE")->Selection()->Count(), 0);
  EXPECT_EQ(posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTDONE")->Selection()->Count(), 0);
  EXPECT_EQ(posting_books::FindByText(kJobTable, JobFields::Code, "WTBUSY")->Selection()->Count(), 1);
  EXPECT_EQ(posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTBUSY")->Selection()->Count(), 1);
  list->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
  ExpectHealthy();
}

// Sum Selection adds the costs and charges of the highlighted items; a user without "See
// All Job Sheet items" sees only the items he or she entered.
TEST_F(JobWindowTest, TheJobSheetListSumsItsItemsAndHidesOtherUsersItems) {
  AddJob("WTSUM");
  for (const auto& [by, cost, charge] : std::vector<std::tuple<const char*, double, double>>{
           {"ABC", 10.25, 20.5}, {"XYZ", 5, 7.75}}) {
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Clear();
    SetTextField(*item, JobSheetFields::Job, "WTSUM");
    SetTextField(*item, JobSheetFields::EnteredBy, by);
    SetMoneyField(*item, JobSheetFields::CostPrice, cost);
    SetMoneyField(*item, JobSheetFields::SellPrice, charge);
    ASSERT_EQ(item->Write(), noErr);
  }
  auto* list = OpenList<CJobEntryList>(12515);
  ASSERT_NE(list, nullptr);
  list->SelectTab(87698);
  auto highlightOurs = [&] {
    CRecordList& rows = *list->frameOwner->list;
    rows.selection.SelectNone();
    for (std::int32_t row = 0; row < rows.Rows(); ++row)
      if (rows.LoadRow(row) && ShortText(*list->Record(), JobSheetFields::Job) == "WTSUM") rows.selection.Set().Select(row);
    return rows.selection.Count();
  };
  ASSERT_EQ(highlightOurs(), 2);
  const JobSheetSum sum = list->SumSelection();
  EXPECT_EQ(sum.count, 2);
  EXPECT_NEAR(sum.costs, 15.25, 0.001);
  EXPECT_NEAR(sum.charges, 28.25, 0.001);
  std::string shown;
  WhenFormOpens(kSelectionSumForm, 7, [&shown, this](CForm& form) {
    shown = SelectionSumText(form);
    host.Key(VK_RETURN, '\r', 0);
  });
  list->DoCommand(kSumJobSheetCommand);
  EXPECT_EQ(shown, "Number of selected records: 2|Total of Costs: " + SelectionSumValueText(15.25) +
                       "|Total Chargeable: " + SelectionSumValueText(28.25) + "|");

  // Privileges in force without privilege 121: ABC sees only the item ABC entered.
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  std::string held;
  for (std::int16_t privilege = 32; privilege <= 146; ++privilege)
    if (privilege != 121) held += char(privilege);
  SetCurrentPrivileges(PrivilegeTextFromCharacters(held));
  StringToPStr("ABC", gUserInitials);
  list->DoCommand(kRefreshCommand);
  EXPECT_EQ(highlightOurs(), 1);
  EXPECT_NEAR(list->SumSelection().costs, 10.25, 0.001);
  ResetPrivilegeState();
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  gUserInitials[0] = 0;
  list->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
}

// A user without "Modify Jobs" sees an existing job read-only: a changed description is not
// written. New jobs are not affected.
TEST_F(JobWindowTest, WithoutModifyJobsAnExistingJobIsReadOnly) {
  AddJob("WTRO");
  HoldAllPrivilegesBut(86);
  CJobForm* w = Open<CJobForm>(kJobForm, ByText(kJobTable, JobFields::Code, "WTRO"));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->readOnly);
  EXPECT_FALSE(IsEnabled(*w, CJobForm::kCode));
  Type(*w, CJobForm::kDesc, "changed");
  Hit(*w, CJobForm::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "WTRO", JobFields::Description), "");
  CJobForm* fresh = NewJob();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->readOnly);
  Hit(*fresh, CJobForm::kCancel);
  DropPrivileges();
}

// View Related Record from the client field runs the client's name window modally; a code
// that names no one beeps; without "View Names" nothing opens.
TEST_F(JobWindowTest, ViewRelatedRecordShowsTheClientsNameWindow) {
  static int beeps;
  beeps = 0;
  SetBeepHook([] { ++beeps; });
  CJobForm* w = NewJob();
  ASSERT_NE(w, nullptr);
  Type(*w, CJobForm::kClient, "ALPINE");
  w->SelectItem(CJobForm::kClient);
  std::string shown;
  RunAnswering<CNameForm>([&](CNameForm& name) { shown = name.GetTextString(CNameForm::kCode); }, VK_ESCAPE,
                          [&] { w->DoCommand(3052); return true; });
  EXPECT_EQ(shown, "ALPINE");
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(ModalDepth(), 0);
  // A code no one has (the focus on a field that may be left).
  w->SelectItem(CJobForm::kDesc);
  w->SetTextString(CJobForm::kClient, "NOBODY");
  EXPECT_FALSE(w->OpenClient());
  EXPECT_EQ(beeps, 1);
  HoldAllPrivilegesBut(101);
  w->SetTextString(CJobForm::kClient, "ALPINE");
  EXPECT_FALSE(w->OpenClient());
  EXPECT_EQ(beeps, 1);
  DropPrivileges();
  SetBeepHook(nullptr);
  Hit(*w, CJobForm::kCancel);
}

// Reverse negates the quantity, cost and charge; the item stays acceptable.
TEST_F(JobWindowTest, ReverseNegatesQuantityCostAndCharge) {
  AddJob("WTREV");
  CJobEntryForm* w = EnterStockedItem("WTREV", 2);
  ASSERT_NE(w, nullptr);
  const double cost = w->GetFloat(CJobEntryForm::kCost), charge = w->GetFloat(CJobEntryForm::kSell);
  ASSERT_GT(cost, 0);
  w->DoCommand(3014);
  EXPECT_NEAR(w->GetFloat(CJobEntryForm::kQty), -2, 1e-9);
  EXPECT_NEAR(w->GetFloat(CJobEntryForm::kCost), -cost, 1e-9);
  EXPECT_NEAR(w->GetFloat(CJobEntryForm::kSell), -charge, 1e-9);
  EXPECT_TRUE(w->valid);
  Hit(*w, CJobEntryForm::kCancel);
}

// A product with a sell discount mode is charged less the client's discount, as on a sales
// invoice; without one the client's discount does not apply.
TEST_F(JobWindowTest, TheChargeTakesTheClientsDiscountWhenTheProductHasADiscountMode) {
  AddJob("WTDISC");
  Owned<CRecord> client = posting_books::FindByText(kNameTable, NameFields::Code, "ALPINE");
  ASSERT_TRUE(client->LoadWithLock());
  SetMoneyField(*client, NameFields::Discount, 10);
  ASSERT_EQ(client->Write(), noErr);
  auto charge = [&](std::int16_t discountMode) {
    Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
    EXPECT_TRUE(product->LoadWithLock());
    SetField16(*product, ProductFields::SellDiscountMode, std::uint16_t(discountMode));
    EXPECT_EQ(product->Write(), noErr);
    CJobEntryForm* w = EnterStockedItem("WTDISC", 2);
    const double sell = w ? w->GetFloat(CJobEntryForm::kSell) : -1;
    if (w) Hit(*w, CJobEntryForm::kCancel);
    return sell;
  };
  const double full = charge(0), discounted = charge(2);
  ASSERT_GT(full, 0);
  EXPECT_NEAR(discounted, std::round(full * 90) / 100, 0.011);
}

// Export writes the highlighted jobs (and job sheet items) with the header line into the
// file the user names; cancelling the prompt writes nothing.
TEST_F(JobWindowTest, ExportWritesTheHighlightedRowsIntoTheNamedFile) {
  AddJob("WTEXA");
  AddJob("WTEXB");
  AddJob("WTEXC");
  const std::string folder = MakeScratchFolder();
  save_prompt_test::AnswerSavePrompts();
  auto* jobs = OpenList<CJobList>(12521);
  ASSERT_NE(jobs, nullptr);
  jobs->SelectTab(314434);
  ASSERT_EQ(HighlightCodes(*jobs, JobFields::Code, {"WTEXA", "WTEXC"}), 2);
  save_prompt_test::Answer() = folder + "/jobs.txt";
  ASSERT_EQ(jobs->ExportHighlighted(), noErr);
  std::stringstream written;
  written << std::ifstream(folder + "/jobs.txt").rdbuf();
  const std::string text = written.str();
  EXPECT_NE(text.find("WTEXA"), std::string::npos) << text;
  EXPECT_NE(text.find("WTEXC"), std::string::npos);
  EXPECT_EQ(text.find("WTEXB"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "a header and two jobs";
  save_prompt_test::Answer().clear();
  EXPECT_EQ(jobs->ExportHighlighted(), kExportStopped);
  jobs->DoCommand(kCloseCommand);
  ws.RunUntilIdle();

  OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
  item->Clear();
  SetTextField(*item, JobSheetFields::Job, "WTEXB");
  ASSERT_EQ(item->Write(), noErr);
  auto* items = OpenList<CJobEntryList>(12515);
  ASSERT_NE(items, nullptr);
  items->SelectTab(87698);
  ASSERT_EQ(HighlightCodes(*items, JobSheetFields::Job, {"WTEXB"}), 1);
  save_prompt_test::Answer() = folder + "/items.txt";
  ASSERT_EQ(items->ExportHighlighted(), noErr);
  std::stringstream lines;
  lines << std::ifstream(folder + "/items.txt").rdbuf();
  EXPECT_NE(lines.str().find("WTEXB"), std::string::npos) << lines.str();
  items->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
  SetTextFileDialogs(nullptr);
}

// The job sheet rows: the quantity in the list's number format, empty for 0; the CC
// column's icon marks processed items and pending items that came from a transaction.
TEST_F(JobWindowTest, TheJobSheetRowsShowQuantitiesAndTheirSourceIcons) {
  AddJob("WTROW");
  struct Row {
    double qty;
    char status;
    std::uint32_t source;
    const char* qtyText;
    int icon;
  };
  const std::vector<Row> rows = {{0, 'E', 0, "", 0},
                                 {2.5, 'E', 0, "2.5", 0},
                                 {1, 'E', 77, "1", kFromTransactionIcon},
                                 {-3, 'R', 0, "-3", kProcessedItemIcon},
                                 {4, 'R', 77, "4", kProcessedItemIcon}};
  for (std::size_t n = 0; n < rows.size(); ++n) {
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Clear();
    SetTextField(*item, JobSheetFields::Job, "WTROW");
    SetTextField(*item, JobSheetFields::Resource, "R" + std::to_string(n));
    SetDoubleField(*item, JobSheetFields::Qty, rows[n].qty);
    SetField16(*item, JobSheetFields::Status, TwoCharCode('P', rows[n].status));
    SetField32(*item, JobSheetFields::SourceTransSeq, rows[n].source);
    ASSERT_EQ(item->Write(), noErr);
  }
  auto* list = OpenList<CJobEntryList>(12515);
  ASSERT_NE(list, nullptr);
  list->SelectTab(87698);
  auto* pane = dynamic_cast<CJobEntryListPane*>(list->frameOwner->list);
  ASSERT_NE(pane, nullptr);
  std::int16_t qtyColumn = -1;
  for (std::size_t c = 0; c < pane->columns.columns.size(); ++c)
    if (pane->columns.columns[c].field == JobSheetFields::Qty) qtyColumn = std::int16_t(c);
  ASSERT_GE(qtyColumn, 0);
  int checked = 0;
  for (std::int32_t row = 0; row < pane->Rows(); ++row) {
    if (!pane->LoadRow(row) || ShortText(*list->Record(), JobSheetFields::Job) != "WTROW") continue;
    const std::string resource = ShortText(*list->Record(), JobSheetFields::Resource);
    const Row& want = rows[std::size_t(std::stoi(resource.substr(1)))];
    EXPECT_EQ(pane->GetText(row, qtyColumn), want.qtyText) << resource;
    EXPECT_EQ(pane->RowIcon(row), want.icon) << resource;
    ++checked;
  }
  EXPECT_EQ(checked, int(rows.size()));
  list->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
}

// Print Job Forms: the print forms window, titled for jobs, prints the highlighted jobs on
// the chosen job form with their own job sheet items; without a job form it says so.
TEST_F(JobWindowTest, PrintJobFormsPrintsTheHighlightedJobsWithTheirItems) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  AddJob("WTPRA");
  AddJob("WTPRB");
  for (const auto& [job, memo] : std::vector<std::pair<const char*, const char*>>{{"WTPRA", "laying pipes"},
                                                                                   {"WTPRB", "other work"}}) {
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Clear();
    SetTextField(*item, JobSheetFields::Job, job);
    item->SetTextFromString(JobSheetFields::Memo, memo, 1024);
    ASSERT_EQ(item->Write(), noErr);
  }
  const std::string folder = MakeScratchFolder();
  FormLayout layout = form_test::Layout("JOB_");
  layout.sections[0].push_back(form_test::Text("Job sheet of <<Code>>", 10));
  Owned<CFormItem> list(new CListItem);
  static_cast<CListItem&>(*list).rect = Rect{10, 100, 490, 500};
  CListColumn column;
  column.expression = "Memo";
  column.width = 300;
  static_cast<CListItem&>(*list).columns.push_back(column);
  layout.sections[0].push_back(std::move(list));
  form_test::WriteLayoutFile(folder + "/Sheet.job_", layout);

  auto* jobs = OpenList<CJobList>(12521);
  ASSERT_NE(jobs, nullptr);
  jobs->SelectTab(314434);
  ASSERT_EQ(HighlightCodes(*jobs, JobFields::Code, {"WTPRA"}), 1);
  TransactionFormOptions options;
  options.layouts = {folder + "/Sheet.job_"};
  options.output = folder + "/jobs.pdf";
  std::string title;
  const bool printed = RunAnswering<CPrintInvoices>(
      [&](CPrintInvoices& form) {
        title = form.window ? CWindow::GetTitle(form.window) : "";
        dynamic_cast<CPopup*>(form.GetPane(3))->SetValue(kTransactionFormsToPDF);
      },
      VK_RETURN, [&] { return jobs->PrintJobForms(options); });
  ASSERT_TRUE(printed);
  EXPECT_EQ(title, "Print Job Forms");
  const std::string text = RunOracle({"pdftotext", folder + "/jobs.pdf", "-"}).value_or("");
  EXPECT_NE(text.find("Job sheet of WTPRA"), std::string::npos) << text;
  EXPECT_NE(text.find("laying pipes"), std::string::npos) << text;
  EXPECT_EQ(text.find("WTPRB"), std::string::npos) << text;
  EXPECT_EQ(text.find("other work"), std::string::npos) << text;
  jobs->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
}

// With serial tracking, a serial-numbered stocked product names a serial the stock holds:
// leaving the field fills the location of that stock, an unknown serial is cleared, and
// OK with one is refused with nothing written.
TEST_F(JobWindowTest, ASerialNumberedItemNeedsASerialTheStockHolds) {
  AddJob("WTSER");
  gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, true);
  Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, "W100");
  ASSERT_TRUE(product->LoadWithLock());
  SetField32(*product, ProductFields::Flags, RawField32(*product, ProductFields::Flags) | kProductSerialTracked);
  ASSERT_EQ(product->Write(), noErr);
  OwnedRecord serial = NewRecordOnSelection(kInventoryTable);
  serial->Clear();
  SetField32(*serial, InventoryFields::ProductSeq, static_cast<CProduct&>(*product).InventoryLink());
  SetTextField(*serial, InventoryFields::Location, "MAIN");
  SetTextField(*serial, InventoryFields::Identifier, "SN1");
  SetDoubleField(*serial, InventoryFields::Qty, 1);
  ASSERT_EQ(serial->Write(), noErr);

  CJobEntryForm* w = EnterStockedItem("WTSER", 1);
  ASSERT_NE(w, nullptr);
  w->SetTextString(CJobEntryForm::kLocation, "");
  Type(*w, CJobEntryForm::kSerial, "SN1");
  Leave(*w, CJobEntryForm::kSerial);
  EXPECT_EQ(w->GetTextString(CJobEntryForm::kSerial), "SN1");
  EXPECT_EQ(w->GetTextString(CJobEntryForm::kLocation), "MAIN");
  Type(*w, CJobEntryForm::kSerial, "SN9");
  Leave(*w, CJobEntryForm::kSerial);
  EXPECT_EQ(w->GetTextString(CJobEntryForm::kSerial), "");
  // Two of a serial: more than the stock holds.
  const std::uint32_t flags = RawField32(*product, ProductFields::Flags);
  w->SetTextString(CJobEntryForm::kSerial, "SN1");
  w->SetFloat(CJobEntryForm::kQty, 2);
  EXPECT_FALSE(w->SerialResolves(product.get(), flags));
  w->SetFloat(CJobEntryForm::kQty, 1);
  EXPECT_TRUE(w->SerialResolves(product.get(), flags));
  w->SetTextString(CJobEntryForm::kSerial, "SN9");
  w->modified = w->valid = true;
  Hit(*w, CJobEntryForm::kOK);
  ws.RunUntilIdle();
  EXPECT_FALSE(Exists(kJobSheetTable, JobSheetFields::Job, "WTSER"));
  Hit(*w, CJobEntryForm::kCancel);
  ws.RunUntilIdle();
  gGlobal->SetBoolean(kBooleanSerialTrackingEnabled, false);
}

// The custom fields and categories are labelled by the document's names for them and kept
// with the job; the long custom fields hold more than the short ones.
TEST_F(JobWindowTest, CustomFieldsAreLabelledByTheDocumentAndKept) {
  gGlobal->SetText("jobUser1Name", "Site");
  gGlobal->SetText("jobCat2Name", "Region:");
  AddJob("WTCUST");
  CJobForm* w = Open<CJobForm>(kJobForm, ByText(kJobTable, JobFields::Code, "WTCUST"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetTextString(CJobForm::kUser1Label), "Site:");
  EXPECT_EQ(w->GetTextString(CJobForm::kCat2Label), "Region:");
  EXPECT_EQ(w->GetTextString(CJobForm::kUser2Label), "Custom 2:");  // no name: the layout's
  const std::string site(200, 'x');
  Type(*w, CJobForm::kUser1, site);
  Type(*w, CJobForm::kUser8, "gate code 42 and more");  // cut to 15 by the field
  Hit(*w, CJobForm::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> job = posting_books::FindByText(kJobTable, JobFields::Code, "WTCUST");
  EXPECT_EQ(job->GetFieldString(JobFields::Custom1), site);
  EXPECT_LE(job->GetFieldString(JobFields::Custom8).size(), 15u);
  EXPECT_EQ(job->GetFieldString(JobFields::Custom8).substr(0, 9), "gate code");
  // Shown again on the next opening.
  CJobForm* again = Open<CJobForm>(kJobForm, ByText(kJobTable, JobFields::Code, "WTCUST"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTextString(CJobForm::kUser1), site);
  Hit(*again, CJobForm::kCancel);
  gGlobal->SetText("jobUser1Name", "");
  gGlobal->SetText("jobCat2Name", "");
}

// A job or item saved in its window shows at once in its open list.
TEST_F(JobWindowTest, SavedJobsAndItemsShowInTheirOpenLists) {
  auto* jobs = OpenList<CJobList>(12521);
  ASSERT_NE(jobs, nullptr);
  jobs->SelectTab(314434);
  const std::int32_t jobRows = jobs->frameOwner->list->Rows();
  CJobForm* job = NewJob();
  ASSERT_NE(job, nullptr);
  Type(*job, CJobForm::kCode, "WTSHOW");
  Type(*job, CJobForm::kClient, "ALPINE");
  ASSERT_TRUE(job->ValidateField(CJobForm::kClient));
  Type(*job, CJobForm::kWIP, "1350");
  Hit(*job, CJobForm::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(jobs->frameOwner->list->Rows(), jobRows + 1);

  auto* items = OpenList<CJobEntryList>(12515);
  ASSERT_NE(items, nullptr);
  items->SelectTab(87698);
  const std::int32_t itemRows = items->frameOwner->list->Rows();
  CJobEntryForm* w = EnterStockedItem("WTSHOW", 1);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->valid);
  Hit(*w, CJobEntryForm::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(items->frameOwner->list->Rows(), itemRows + 1);
  items->DoCommand(kCloseCommand);
  jobs->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
  ExpectHealthy();
}

// The client button shows the client's colour and is enabled only for a code that names
// one name; a click opens that name's window. A code that names no one shows no colour.
TEST_F(JobWindowTest, TheClientButtonShowsTheClientsColourAndOpensItsNameWindow) {
  Owned<CRecord> client = posting_books::FindByText(kNameTable, NameFields::Code, "ALPINE");
  ASSERT_TRUE(client->LoadWithLock());
  const std::uint16_t red = 2;
  client->SetField(NameFields::Colour, &red);
  ASSERT_EQ(client->Write(), noErr);
  CJobForm* w = NewJob();
  ASSERT_NE(w, nullptr);
  Type(*w, CJobForm::kClient, "ALPINE");
  ASSERT_TRUE(w->ValidateField(CJobForm::kClient));
  EXPECT_EQ(w->ClientButtonIcon(), kClientButtonIcon + 200);
  EXPECT_TRUE(IsEnabled(*w, CJobForm::kClientButton));
  std::string shown;
  RunAnswering<CNameForm>([&](CNameForm& name) { shown = name.GetTextString(CNameForm::kCode); }, VK_ESCAPE,
                          [&] { Hit(*w, CJobForm::kClientButton); return true; });
  EXPECT_EQ(shown, "ALPINE");
  EXPECT_EQ(ModalDepth(), 0);
  Type(*w, CJobForm::kClient, "NOBODY");
  EXPECT_EQ(w->ClientButtonIcon(), kClientButtonIcon);
  EXPECT_FALSE(IsEnabled(*w, CJobForm::kClientButton));
  Hit(*w, CJobForm::kCancel);
}

// A job's client must be a customer: a supplier's code offers the customers to choose
// from, and leaving the choice without one keeps the focus in the field.
TEST_F(JobWindowTest, AJobsClientMustBeACustomer) {
  CJobForm* w = NewJob();
  ASSERT_NE(w, nullptr);
  Type(*w, CJobForm::kClient, "KIWIMET");
  bool offered = false;
  bool left = true;
  RunAnswering<CEscapeList>([&](CEscapeList&) { offered = true; }, VK_ESCAPE,
                            [&] { left = w->ValidateField(CJobForm::kClient); return true; });
  EXPECT_TRUE(offered);
  EXPECT_FALSE(left);
  EXPECT_EQ(w->GetTextString(CJobForm::kClientName), "");
  Type(*w, CJobForm::kClient, "ALPINE");
  EXPECT_TRUE(w->ValidateField(CJobForm::kClient));
  EXPECT_FALSE(w->GetTextString(CJobForm::kClientName).empty());
  Hit(*w, CJobForm::kCancel);
}

// An unknown job on a job sheet item offers the job list with New, as every job field does;
// leaving it without a choice keeps the focus in the field.
TEST_F(JobWindowTest, AnUnknownJobOnAnItemOffersTheJobListWithNew) {
  CJobEntryForm* w = NewItem();
  ASSERT_NE(w, nullptr);
  Type(*w, CJobEntryForm::kJob, "NOSUCHJOB");
  bool offeredNew = false;
  bool left = true;
  RunAnswering<CEscapeList>([&](CEscapeList& list) { offeredNew = list.GetPane(kChoiceNew) && list.GetPane(kChoiceNew)->shown; },
                            VK_ESCAPE, [&] { left = w->ValidateField(CJobEntryForm::kJob); return true; });
  EXPECT_TRUE(offeredNew);
  EXPECT_FALSE(left);
  Type(*w, CJobEntryForm::kJob, "ALPFIT");
  EXPECT_TRUE(w->ValidateField(CJobEntryForm::kJob));
  Hit(*w, CJobEntryForm::kCancel);
}

bool Skipped(CForm& w, std::int16_t item) {
  auto* field = dynamic_cast<CXEditText*>(w.GetPane(item));
  return field && field->SkippedByTab();
}

// A right click on a job sheet item field shows its entry options with the document's
// choices checked; choosing one keeps it in the document. Remember Value gives the next
// new item the last new item's value; Don't Tab Into makes Tab pass the field over.
TEST_F(JobWindowTest, JobSheetItemFieldsOfferTabAndRememberOptions) {
  CJobEntryForm* w = NewItem();
  ASSERT_NE(w, nullptr);
  struct Case {
    std::int16_t item;
    const char* menu;
  };
  for (const Case& c : {Case{CJobEntryForm::kJob, "Tab Into;Don't Tab Into;Remember Value;Clear Each Time"},
                        Case{CJobEntryForm::kDate, "Tab Into;Don't Tab Into;Remember Value;Always Today"},
                        Case{CJobEntryForm::kComment, "Tab Into;Don't Tab Into"}, Case{CJobEntryForm::kQty, ""},
                        Case{CJobEntryForm::kAnalysis,
                             "Tab Into;Don't Tab Into;Remember Value;Clear Each Time;Custom Validation...;No Validation"},
                        Case{CJobEntryForm::kCostCentre,
                             "Tab Into;Don't Tab Into;Remember Value;Clear Each Time;Custom Validation...;No Validation"},
                        Case{CJobEntryForm::kLocation, "Tab Into;Don't Tab Into;Remember Value;Clear Each Time"}})
    EXPECT_EQ(w->GetFieldEntryOptions(c.item).menu, c.menu) << c.item;
  EXPECT_EQ(w->GetFieldEntryOptions(CJobEntryForm::kJob).states, (std::vector<bool>{true, false}));

  // The right click, then the menu's third entry: Remember Value.
  auto* job = dynamic_cast<CXEditText*>(w->GetPane(CJobEntryForm::kJob));
  ASSERT_NE(job, nullptr);
  const Rect place = ws.GetWindowRect(job->NativeWindow());
  host.Click({place.left + 5, place.top + 5}, VK_RBUTTON);
  for (const int key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) host.Key(key);
  RunScriptedInput();
  EXPECT_TRUE(gGlobal->Boolean(85));
  EXPECT_EQ(w->GetFieldEntryOptions(CJobEntryForm::kJob).states, (std::vector<bool>{true, true}));
  w->SetFieldEntryOption(CJobEntryForm::kComment, 0, false);  // Don't Tab Into
  EXPECT_TRUE(gGlobal->Boolean(154));
  Hit(*w, CJobEntryForm::kCancel);
  ws.RunUntilIdle();

  AddJob("WTREM");
  CJobEntryForm* first = EnterStockedItem("WTREM", 1);
  ASSERT_NE(first, nullptr);
  const Date1904 date = first->GetDate(CJobEntryForm::kDate);
  Hit(*first, CJobEntryForm::kOK);
  ws.RunUntilIdle();
  CJobEntryForm* next = NewItem();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetTextString(CJobEntryForm::kJob), "WTREM");  // remembered
  EXPECT_EQ(next->GetTextString(CJobEntryForm::kResource), "");  // not remembered
  EXPECT_EQ(next->GetDate(CJobEntryForm::kDate), DateToday());
  EXPECT_TRUE(Skipped(*next, CJobEntryForm::kComment));
  // Remembering the resource and the date too: the product's description comes with it.
  next->SetFieldEntryOption(CJobEntryForm::kResource, 1, true);
  next->SetFieldEntryOption(CJobEntryForm::kDate, 1, true);
  next->SetFieldEntryOption(CJobEntryForm::kComment, 0, true);
  Hit(*next, CJobEntryForm::kCancel);
  ws.RunUntilIdle();
  CJobEntryForm* third = NewItem();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetTextString(CJobEntryForm::kResource), "W100");
  EXPECT_EQ(third->GetTextString(CJobEntryForm::kMemo), TextOf(kProductTable, ProductFields::Code, "W100",
                                                                ProductFields::Description));
  EXPECT_EQ(third->GetDate(CJobEntryForm::kDate), date);
  EXPECT_FALSE(Skipped(*third, CJobEntryForm::kComment));
  Hit(*third, CJobEntryForm::kCancel);
  ws.RunUntilIdle();
  ExpectHealthy();
}

// Quantities line their decimal points up: each is drawn as far left of the cell's right
// edge as the decimals ".00" would reach beyond its own.
TEST_F(JobWindowTest, QuantitiesLineUpTheirDecimalPoints) {
  auto* list = OpenList<CJobEntryList>(12515);
  ASSERT_NE(list, nullptr);
  auto* pane = dynamic_cast<CJobEntryListPane*>(list->frameOwner->list);
  ASSERT_NE(pane, nullptr);
  const auto width = [&](const std::string& text) {
    Str255 shown = {0};
    StringToPStr(text, shown);
    return std::int32_t(pane->StringWidth(shown));
  };
  const Rect cell{10, 0, 90, 16};
  std::set<std::int32_t> points;  // where each decimal point stands
  for (const std::string quantity : {"1", "2.5", "12.25", "-3"}) {
    const Rect place = pane->QtyTextRect(quantity, cell);
    const std::size_t point = quantity.find('.');
    points.insert(place.right - (point == std::string::npos ? 0 : width(quantity.substr(point))));
  }
  EXPECT_EQ(points, (std::set<std::int32_t>{cell.right - width(".00")}));
  list->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
}

// Whether a job sheet item belongs to a tab is told by its status alone, as the general
// reselection tells it, for every tab; an item outside the tab is not revealed.
TEST_F(JobWindowTest, TheTabTestOfJobSheetItemsAgreesWithTheReselection) {
  AddJob("WTTAB");
  for (const char* status : {"PE", "PR", "BU"}) {
    OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
    item->Clear();
    SetTextField(*item, JobSheetFields::Job, "WTTAB");
    SetField16(*item, JobSheetFields::Status, TwoCharCode(status[0], status[1]));
    ASSERT_EQ(item->Write(), noErr);
  }
  auto* list = OpenList<CJobEntryList>(12515);
  ASSERT_NE(list, nullptr);
  OwnedRecord all = NewRecordOnSelection(kJobSheetTable);
  all->Selection()->SelectAll();
  std::vector<std::int32_t> slots;
  for (std::int32_t i = 0; i < all->Selection()->Count(); ++i)
    if (all->LoadAt(i)) slots.push_back(std::int32_t(all->Selection()->CurrentSlot()));
  ASSERT_GE(slots.size(), 3u);
  for (const std::int32_t tab : {87695, 87696, 87697, 87698}) {
    list->SelectTab(tab);
    int inTab = 0;
    for (const std::int32_t slot : slots) {
      list->quickTabTest = true;
      const bool quick = list->MatchesFilter(slot);
      list->quickTabTest = false;
      EXPECT_EQ(quick, list->MatchesFilter(slot)) << tab << " " << slot;
      inTab += quick;
    }
    EXPECT_GT(inTab, 0) << tab;
  }
  list->quickTabTest = true;
  list->SelectTab(87695);  // Pending
  Owned<CRecord> budget = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "WTTAB");
  for (std::int32_t i = 0; i < budget->Selection()->Count(); ++i)
    if (budget->LoadAt(i) && Code(*budget, JobSheetFields::Status) == "BU") {
      list->RevealRecord(std::int32_t(budget->Selection()->CurrentSlot()));
      EXPECT_EQ(list->frameOwner->list->selection.Count(), 0);
    }
  list->DoCommand(kCloseCommand);
  ws.RunUntilIdle();
}

// A job field's right-click menu offers Custom Validation; the rule chosen in the Field
// Validation window is kept under the field's number, refuses a bad value when the field is
// left, and (to be checked again) when the job is saved; No Validation removes it. Changing
// a rule needs "Customise Validation Lists", storing a formula "Expression evaluation".
TEST_F(JobWindowTest, AJobFieldsCustomValidationRefusesBadValuesWhenLeftAndSaved) {
  constexpr std::int16_t kCategory1Rule = 1501;
  CJobForm* w = NewJob();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetFieldEntryOptions(CJobForm::kCat1).menu, "Custom Validation...;No Validation");
  EXPECT_EQ(w->GetFieldEntryOptions(CJobForm::kCat1).states, std::vector<bool>{false});
  EXPECT_EQ(w->GetFieldEntryOptions(CJobForm::kDesc).menu, "");
  const auto chooseFormula = [&](const std::string& formula) {
    return RunAnswering<CCustomValidate>(
        [&](CCustomValidate& v) {
          v.SetPopupItem(CCustomValidate::kMode, 2);
          Hit(v, CCustomValidate::kMode);
          Type(v, CCustomValidate::kExpr, formula);
          v.SetChecked(CCustomValidate::kReapply, true);
        },
        VK_RETURN, [&] {
          w->SetFieldEntryOption(CJobForm::kCat1, 0, true);
          return true;
        });
  };
  chooseFormula("Length(_value) <= 3;three letters at most");
  EXPECT_EQ(ModalDepth(), 0);
  // A rule is stored in the document by any user: the built-ins that reach outside refuse.
  EXPECT_TRUE(ExpressionHolds("Length(_value) >= 0", "9"));
  EXPECT_FALSE(ExpressionHolds("1 + 0 * Length(SysLog(\"from a rule\"))", "9"));
  EXPECT_EQ(FieldValidationString(kCategory1Rule), "Expr:Length(_value) <= 3;three letters at most");
  EXPECT_TRUE(FieldRequiresValue(kCategory1Rule));
  EXPECT_EQ(w->GetFieldEntryOptions(CJobForm::kCat1).states, std::vector<bool>{true});

  auto* category = dynamic_cast<CXEditText*>(w->GetPane(CJobForm::kCat1));
  ASSERT_NE(category, nullptr);
  const auto typeCategory = [&](const std::string& text) {
    Type(*w, CJobForm::kCat1, text);
    category->changedSinceEntry = true;
  };
  typeCategory("LONG");
  EXPECT_FALSE(w->ValidateField(CJobForm::kCat1));
  typeCategory("ABC");
  EXPECT_TRUE(w->ValidateField(CJobForm::kCat1));

  // The save checks the rule again: a bad value keeps the job unwritten.
  Type(*w, CJobForm::kCode, "WTVAL");
  Type(*w, CJobForm::kClient, "ALPINE");
  Type(*w, CJobForm::kWIP, "1350");
  Type(*w, CJobForm::kCat1, "LONG");
  Hit(*w, CJobForm::kOK);
  ws.RunUntilIdle();
  EXPECT_FALSE(w->recordWritten);
  Type(*w, CJobForm::kCat1, "ABC");
  Hit(*w, CJobForm::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(TextOf(kJobTable, JobFields::Code, "WTVAL", JobFields::Category1), "ABC");

  w = NewJob();
  ASSERT_NE(w, nullptr);
  // Without "Customise Validation Lists" the rule stays.
  HoldAllPrivilegesBut(127);
  w->SetFieldEntryOption(CJobForm::kCat1, 0, false);
  EXPECT_TRUE(HasFieldValidation(kCategory1Rule));
  DropPrivileges();
  w->SetFieldEntryOption(CJobForm::kCat1, 0, false);  // No Validation
  EXPECT_FALSE(HasFieldValidation(kCategory1Rule));
  // Without "Expression evaluation" a formula is not stored.
  HoldAllPrivilegesBut(kExpressionEvaluationPrivilege);
  chooseFormula("1");
  EXPECT_FALSE(HasFieldValidation(kCategory1Rule));
  DropPrivileges();
  Hit(*w, CJobForm::kCancel);
  ws.RunUntilIdle();
  ExpectHealthy();
}

// The expressions a server's row cache would be asked for: one per column (a calculated
// one with its constants folded, one that does not read marked), then the colour, the
// source transaction and the status. Evaluated for each row's record, every expression
// gives what the list itself shows in its column (figures compared as numbers). No record
// list reads a server's row cache yet: this is what it will ask for.
TEST_F(JobWindowTest, TheJobSheetRowExpressionsGiveWhatTheListShows) {
  auto* list = OpenList<CJobEntryList>(12515);
  ASSERT_NE(list, nullptr);
  list->SelectTab(87698);
  CRecordList& rows = *list->frameOwner->list;
  ASSERT_GT(rows.Rows(), 0);
  ColumnTable columns = rows.columns;
  const std::size_t fields = columns.columns.size();
  for (const char* expression : {"SellPrice - CostPrice", "2 * 3 + Qty", "Qty +"}) {
    RecordListColumn calculated;
    calculated.field = kCalculatedField;
    calculated.kind = 'R';
    calculated.expression = expression;
    columns.columns.push_back(calculated);
  }
  rows.SetColumns(columns);
  std::vector<std::string> elements;
  std::istringstream text(rows.GetColumnExpressions());
  for (std::string element; std::getline(text, element, '\t');) elements.push_back(element);
  ASSERT_EQ(elements.size(), fields + 3 + 3);
  EXPECT_EQ(elements[0], "Job");
  EXPECT_EQ(std::vector<std::string>(elements.end() - 3, elements.end()),
            (std::vector<std::string>{"Colour", "SourceTransSeq", "Status"}));
  EXPECT_EQ(elements[fields + 1].find("2 * 3"), std::string::npos) << elements[fields + 1];
  EXPECT_NE(elements[fields + 1].find('6'), std::string::npos) << elements[fields + 1];
  EXPECT_EQ(elements[fields + 2], "error in column expr");

  CColumnCalculator calculator(rows.Record());
  calculator.SetTimingOff(true);
  for (std::int32_t row = 0; row < std::min(rows.Rows(), 6); ++row) {
    ASSERT_TRUE(rows.LoadRow(row));
    for (std::size_t column = 0; column < fields + 2; ++column) {
      RecordListColumn probe;
      probe.field = kCalculatedField;
      probe.expression = elements[column];
      std::string cached;
      double number = 0;
      ASSERT_TRUE(calculator.Evaluate(int(100 + column), probe, cached, &number)) << elements[column];
      const std::string shown = rows.GetText(row, std::int16_t(column));
      std::string figure = shown;
      std::erase(figure, ',');
      char* end = nullptr;
      const double value = std::strtod(figure.c_str(), &end);
      if (shown.empty() && elements[column] == "Qty") EXPECT_EQ(number, 0) << row;  // the list leaves 0 out
      else if (!figure.empty() && end && *end == 0) EXPECT_NEAR(number, value, 0.005) << elements[column] << " row " << row;
      else EXPECT_EQ(cached, shown) << elements[column] << " row " << row;
    }
  }
}

}  // namespace

// A field whose rule names a validation list offers the list's items while the user types
// (the Analysis field, number 1521); leaving takes the highlighted item. Another rule
// offers nothing.
TEST_F(JobWindowTest, AFieldWithAValidationListOffersItsItemsWhileTyped) {
  for (const char* site : {"North", "Nelson", "South"}) {
    OwnedRecord item = NewRecordOnSelection(kListsTable);
    item->Clear();
    SetTextField(*item, ListsFields::ListID, "Sites");
    SetTextField(*item, ListsFields::Item, site);
    ASSERT_EQ(item->Write(), noErr);
  }
  StoreFieldValidation(1521, "List:Sites", false);
  CJobEntryForm* w = NewItem();
  ASSERT_NE(w, nullptr);
  auto* analysis = dynamic_cast<CXEditText*>(w->GetPane(CJobEntryForm::kAnalysis));
  ASSERT_NE(analysis, nullptr);
  analysis->BecomeTarget();
  Type(*w, CJobEntryForm::kAnalysis, "n");
  ASSERT_NE(gAutoComplete, nullptr);
  EXPECT_EQ(gAutoComplete->field, analysis);
  ASSERT_TRUE(gAutoComplete->PopupShown());
  EXPECT_EQ(gAutoComplete->listPane->rows, 2) << "North and Nelson, not South";
  Type(*w, CJobEntryForm::kAnalysis, "ne");
  EXPECT_EQ(gAutoComplete->listPane->rows, 1);
  host.Key(VK_TAB, 9);
  ws.RunUntilIdle();
  EXPECT_EQ(analysis->GetText(), "Nelson");
  EXPECT_EQ(gAutoComplete, nullptr);

  StoreFieldValidation(1521, "Expr:Length(_value) < 9", false);
  analysis->BecomeTarget();
  Type(*w, CJobEntryForm::kAnalysis, "n");
  EXPECT_EQ(gAutoComplete, nullptr) << "a formula rule offers nothing";
  w->CancelAndClose();
  ws.RunUntilIdle();
}

// A script's custom window named after a record window's form ("F_JOBSHTEENT_overlay")
// adds its items to that window: right of the window's own items, the window widened to
// hold them, its own items where they were, the added ones overlay items.
TEST_F(JobWindowTest, AScriptOverlayAddsItsItemsRightOfTheWindow) {
  CJobEntryForm* plain = NewItem();
  ASSERT_NE(plain, nullptr);
  const std::int16_t own = plain->ItemCount();
  Rect plainClient;
  plain->window->GetFrame(plainClient);
  const Point okPlace{plain->GetPane(CJobEntryForm::kOK)->hEncl, plain->GetPane(CJobEntryForm::kOK)->vEncl};
  plain->CancelAndClose();
  ws.RunUntilIdle();

  ASSERT_TRUE(StoreDocumentForm("F_JOBSHTEENT_overlay", WindowDefinitionFromText(
      R"({"ID":"F_JOBSHTEENT_overlay","title":"","bounds":{"left":0,"top":0,"right":200,"bottom":60},"kind":8,"flags":0,"positioning":0,"numitems":2,"items":[
{"kind":"StatText","itemID":"S_SITE","title":"Site","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":60,"bottom":26}},
{"kind":"EditText","itemID":"E_SITE","type":"TEXT","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":70,"top":8,"right":190,"bottom":28}}]})")));
  LoadDocumentScripts(nullptr);
  CJobEntryForm* w = NewItem();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->ItemCount(), own + 2);
  const double scale = w->scale;
  Rect client;
  w->window->GetFrame(client);
  EXPECT_EQ(w->widthBeforeOverlays, plainClient.Width());
  EXPECT_EQ(client.Width(), plainClient.Width() + ScaleRound(200, scale)) << "widened by the overlay's width";
  const CPane& ok = *w->GetPane(CJobEntryForm::kOK);
  EXPECT_EQ(ok.hEncl, okPlace.x) << "the window's own items stay where they were";
  EXPECT_EQ(ok.vEncl, okPlace.y);
  CPane* site = w->GetPane(std::int16_t(own + 2));
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(site->overlayItem);
  EXPECT_FALSE(w->GetPane(CJobEntryForm::kOK)->overlayItem);
  EXPECT_EQ(site->hEncl, plainClient.Width() + ScaleRound(70, scale));
  EXPECT_EQ(site->vEncl, ScaleRound(8, scale));
  EXPECT_EQ(w->GetItemName(std::int16_t(own + 2)), "E_SITE");
  w->SetTextString(std::int16_t(own + 2), "North");
  EXPECT_EQ(w->GetTextString(std::int16_t(own + 2)), "North");
  w->CancelAndClose();
  ws.RunUntilIdle();
}

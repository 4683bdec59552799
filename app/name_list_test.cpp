// The Names list window over the sample: its eight navigator nodes narrow the names by
// their types, the chosen node comes back with the document and presets a new name's
// types, and Sum Selection totals what creditors are owed or debtors owe.
#include "lists/name_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "banking/refund_forms.h"
#include "dialogs/sample_books_test_util.h"
#include "books/code_record.h"
#include "books/name_merge.h"
#include "controls/progress_window.h"
#include "documents/global.h"
#include "export/selection_text_export.h"
#include "foundation/int_set.h"
#include "foundation/pstring.h"
#include "dialogs/cell_text.h"
#include "dialogs/export_to_file.h"
#include "lists/name_list_pane.h"
#include "dialogs/rec_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/selection_sum_test_util.h"
#include "dialogs/selection_sum_window.h"
#include "lists/stopping_progress_test_util.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_test_util.h"
#include "storage/testing/save_prompt_answer.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"

namespace {

constexpr std::int32_t kNamesCommand = 12514, kSumSelectionCommand = 3023, kSelectAllCommand = 3006;

using Books = banking_test::SampleBooksTest;
constexpr unsigned char kNoCurrency[1] = {0};

class NameListTest : public list_test::SampleWindowTest {
 protected:
  // Runs the window system until idle before looking the window up. A failed opening is recorded
  // with EXPECT, since ASSERT can't be used in a function that returns a value; the caller must
  // check the pointer for null.
  CTabbedFileList* Open() {
    EXPECT_TRUE(OpenListWindow(kNamesCommand));
    ws.RunUntilIdle();
    return OpenedListWindow(kNamesCommand);
  }
  // Loads the row first, because Record() is read for the row loaded last. The cell text must
  // begin with a number, or std::stoi throws.
  static std::int32_t Field(CRecordList& list, std::int32_t row, std::int16_t field) {
    EXPECT_TRUE(list.LoadRow(row));
    return std::stoi(FieldCellText(*list.Record(), field));
  }
};

// Pairs a node's command number with the filter tab it must select and the rule its names must
// meet. In the cases below the tab is the key less 125201, so 125206 gives 5. The rule receives
// the customer type, the supplier type and the kind, in that order.
struct NodeCase {
  std::int32_t key;
  std::int16_t tab;  // the filter tab
  std::function<bool(std::int32_t customer, std::int32_t supplier, std::int32_t kind)> holds;
};

TEST_F(NameListTest, EachNodeShowsItsKindOfNamesAndTheChoiceComesBackWithTheDocument) {
  // The wide nodes take a type of at least 1 and the narrow ones exactly 1 or 2: a name with
  // supplier type 2 belongs to 125201 and 125203 but not to 125208. A kind above 0 is required by
  // all but 125206.
  const NodeCase cases[] = {
      {125206, 5, [](auto, auto, auto) { return true; }},
      {125201, 0, [](auto, auto s, auto k) { return s >= 1 && k > 0; }},
      {125208, 7, [](auto, auto s, auto k) { return s == 1 && k > 0; }},
      {125203, 2, [](auto, auto s, auto k) { return s == 2 && k > 0; }},
      {125202, 1, [](auto c, auto, auto k) { return c >= 1 && k > 0; }},
      {125207, 6, [](auto c, auto, auto k) { return c == 1 && k > 0; }},
      {125204, 3, [](auto c, auto, auto k) { return c == 2 && k > 0; }},
      {125205, 4, [](auto c, auto s, auto k) { return c == 0 && s == 0 && k > 0; }},
  };
  CTabbedFileList* names = Open();
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  std::int32_t total = 0;
  for (const NodeCase& node : cases) {
    names->SelectTab(node.key);
    EXPECT_EQ(names->currentTab, node.tab) << node.key;
    if (node.key == 125206) total = list.Rows();
    for (std::int32_t row = 0; row < list.Rows(); ++row)
      EXPECT_TRUE(node.holds(Field(list, row, NameFields::CustomerType), Field(list, row, NameFields::SupplierType),
                             Field(list, row, NameFields::Kind)))
          << node.key << " row " << row;
  }
  EXPECT_GT(total, 5);
  names->SelectTab(125203);  // Creditors
  names->Close(false);
  // The document is reopened, so the choice must have been stored with it and not just kept by the
  // window. The pointer and list reference from before belong to the closed window, so names is
  // fetched anew.
  books.Reopen();
  names = Open();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->currentTabCommand, 125203) << "the node chosen last";
  EXPECT_EQ(names->currentTab, 2);
  names->Close(false);
}

// A new name takes the types of the node it is made from (CustomerType in the preset's high
// byte, SupplierType in its low byte; "All" gives no type).
TEST_F(NameListTest, ANewNameTakesTheTypesOfTheCurrentNode) {
  CTabbedFileList* names = Open();
  ASSERT_NE(names, nullptr);
  // Debtors, 125204, presets customer 2 and supplier 0, which packs as 2 * 256 + 0 = 512. 125205
  // shows names with neither type, so it presets none, the same as 125206.
  const struct {
    std::int32_t key;
    std::int32_t customer, supplier;
  } cases[] = {{125203, 0, 2}, {125204, 2, 0}, {125207, 1, 0}, {125208, 0, 1}, {125206, 0, 0}, {125205, 0, 0}};
  for (const auto& node : cases) {
    names->SelectTab(node.key);
    OwnedRecord name(NewRecordForTable(kNameTable));
    // The selection is attached and marked as the record's own before Clear, and the types are
    // read after it, so they come from the node chosen just above.
    name->AttachSelection(NewSelection(kNameTable));
    name->ownsSelection = 1;
    name->Clear();
    EXPECT_EQ(FieldCellText(*name, NameFields::CustomerType), std::to_string(node.customer)) << node.key;
    EXPECT_EQ(FieldCellText(*name, NameFields::SupplierType), std::to_string(node.supplier)) << node.key;
  }
  names->Close(false);
}

// Sum Selection shows the Sum Selection window: the count, and what creditors are owed or
// debtors owe on those nodes.
TEST_F(NameListTest, SumSelectionShowsWhatCreditorsAreOwedAndDebtorsOwe) {
  CTabbedFileList* names = Open();
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  const struct {
    std::int32_t key;
    const char* line;  // the total's line, null: the count alone
    std::int16_t field;
  } cases[] = {{125203, "Total Owed to Creditors:", NameFields::CCurrent},
               {125204, "Total Owing from Debtors:", NameFields::DBalance},
               {125202, nullptr, 0}};
  for (const auto& node : cases) {
    names->SelectTab(node.key);
    ASSERT_GT(list.Rows(), 0) << node.key;
    double total = 0;
    // With a null line the loop is skipped and total stays 0, so field 0 isn't read for 125202.
    for (std::int32_t row = 0; node.line && row < list.Rows(); ++row) {
      ASSERT_TRUE(list.LoadRow(row));
      total += list.Record()->GetNumber(node.field);
    }
    list.DoCommand(kSelectAllCommand);
    std::string shown;
    // The hook is set before the command because shown is compared as soon as DoCommand returns.
    // It copies the text, then presses Return to dismiss the form.
    WhenFormOpens(kSelectionSumForm, 7, [&shown, this](CForm& form) {
      shown = SelectionSumText(form);
      host.Key(VK_RETURN, '\r', 0);
    });
    names->DoCommand(kSumSelectionCommand);
    // A bar ends each part: three names with no total give "Number of selected names: 3|".
    std::string expected = "Number of selected names: " + std::to_string(list.Rows()) + "|";
    if (node.line) expected += std::string(node.line) + " " + SelectionSumValueText(total) + "|";
    EXPECT_EQ(shown, expected) << node.key;
  }
  names->Close(false);
}


// The hook on the result form is the evidence here: it must stay unused, so shown remains false,
// while the stopping display records the message.
TEST_F(NameListTest, SumSelectionShowsItsProgressAndAStoppedSumShowsNothing) {
  CTabbedFileList* names = Open();
  ASSERT_NE(names, nullptr);
  names->SelectTab(125204);
  names->frameOwner->list->DoCommand(kSelectAllCommand);
  ASSERT_GT(names->frameOwner->list->selection.Count(), 1);
  ProgressDisplay* outer = InstalledProgressDisplay();
  list_test::StoppingDisplay stopping;
  SetProgressDisplay(&stopping);
  bool shown = false;
  WhenFormOpens(kSelectionSumForm, 7, [&shown, this](CForm&) {
    shown = true;
    host.Key(VK_RETURN, '\r', 0);
  });
  names->DoCommand(kSumSelectionCommand);
  ws.RunUntilIdle();
  // The earlier display goes back before the checks; stopping is a local object and must not stay
  // installed after the test ends.
  SetProgressDisplay(outer);
  // The unused hook still waits on timer 7 and holds a reference to shown, so it is cancelled
  // before that variable goes away.
  ws.KillTimer(frame, 7);
  EXPECT_EQ(stopping.message, "Summing…");
  EXPECT_FALSE(shown) << "a stopped sum shows no totals";
  EXPECT_EQ(gProgress, nullptr) << "the progress window closed";
  names->Close(false);
}

// The Debtors node's columns: Hold as "Yes" or nothing, the balance as money (the name's
// currency in front), "•" for a debtor holding an overpayment; sorting by that mark puts
// the overpaid debtors last, sorting by the balance orders by DBalance.
TEST_F(NameListTest, TheDebtorsColumnsShowAndSortHoldBalanceAndOverpayments) {
  // A fatal failure inside a helper returns from the helper alone; the macro ends this test as
  // well, since the EDGE overpayment is needed below.
  ASSERT_NO_FATAL_FAILURE(Books::EdgeOverpays());

  CTabbedFileList* names = Open();
  ASSERT_NE(names, nullptr);
  names->SelectTab(125204);
  CRecordList& list = *names->frameOwner->list;
  std::vector<std::string> titles;
  for (const RecordListColumn& c : list.columns.columns) titles.push_back(c.title.value_or(""));
  EXPECT_EQ(titles, (std::vector<std::string>{"Code", "Name", "Category", "Hold", "Phone", "OP", "Owing"}));
  ASSERT_GT(list.Rows(), 2);
  const std::int16_t hold = 3, op = 5, owing = 6;
  auto code = [&](std::int32_t row) { return list.GetText(row, 0); };
  int overpaid = 0;
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    ASSERT_TRUE(list.LoadRow(row));
    CRecord& name = *list.Record();
    Str255 money;
    FormatCurrencyAmount(name.GetNumber(NameFields::DBalance), kNoCurrency, money, 1);
    EXPECT_EQ(list.GetText(row, owing), PStrToString(money)) << code(row);
    EXPECT_EQ(list.GetText(row, hold), RawField16(name, NameFields::Hold) ? "Yes" : "") << code(row);
    // EDGE is the name overpaid by the setup, so it must carry the one mark. The expected bytes
    // are the UTF-8 form of the bullet.
    const bool mark = code(row) == "EDGE";
    EXPECT_EQ(list.GetText(row, op), mark ? "\xE2\x80\xA2" : "") << code(row);
    overpaid += mark;
  }
  EXPECT_EQ(overpaid, 1);

  // Passing false sorts upward: the marked row lands last, and the balances in the loop below must
  // not fall from one row to the next.
  names->frameOwner->SortByColumn(op, false);
  EXPECT_EQ(code(list.Rows() - 1), "EDGE") << "165 sorts after 32";
  names->frameOwner->SortByColumn(owing, false);
  for (std::int32_t row = 1; row < list.Rows(); ++row) {
    ASSERT_TRUE(list.LoadRow(row - 1));
    // The balance is copied out before the next LoadRow, which changes what Record() gives.
    const double before = list.Record()->GetNumber(NameFields::DBalance);
    ASSERT_TRUE(list.LoadRow(row));
    EXPECT_LE(before, list.Record()->GetNumber(NameFields::DBalance)) << row;
  }

  // A name of another currency shows its code before the balance; creditors are owed money.
  names->SelectTab(125203);
  // The columns change with the node, so the money column is found as the last one and not by the
  // index used for Debtors.
  EXPECT_EQ(list.columns.columns.back().title.value_or(""), "Owed");
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    if (code(row) != "WIDGETUS") continue;
    auto& pane = static_cast<CNameListPane&>(list);
    ASSERT_TRUE(list.LoadRow(row));
    EXPECT_EQ(pane.VirtualColumnText(kNameBalanceColumn).rfind("USD ", 0), 0u);
    Str255 money;
    FormatCurrencyAmount(list.Record()->GetNumber(NameFields::CCurrent), kNoCurrency, money, 1);
    EXPECT_EQ(list.GetText(row, std::int16_t(list.columns.columns.size() - 1)), PStrToString(money));
  }
  names->Close(false);
}

// Print Statements and Batch Debtor Receipts hand the highlighted names to their windows; Send
// Refund to Debtor pays the highlighted debtor's overpayment back at once.
std::vector<std::string> sReceiptsFor;
// The two hooks below are lambdas without captures, so what they receive goes into variables at
// namespace level.
std::int32_t sStatementsFor = 0;
TEST_F(NameListTest, ReceiptsAndRefundsStartFromTheHighlightedNames) {
  NameReceiptsWindow was = InstallNameReceiptsWindow([](const std::vector<std::string>& codes) { sReceiptsFor = codes; });
  ASSERT_NO_FATAL_FAILURE(Books::EdgeOverpays());
  auto* names = dynamic_cast<CNameList*>(Open());
  ASSERT_NE(names, nullptr);
  names->SelectTab(125204);
  CRecordList& list = *names->frameOwner->list;
  // Clears the old highlight, then selects the rows whose code matches. A code that isn't in the
  // list is passed over without an error.
  auto highlight = [&](const std::vector<std::string>& codes) {
    list.selection.SelectNone();
    for (std::int32_t row = 0; row < list.Rows(); ++row)
      for (const std::string& code : codes)
        if (list.GetText(row, 0) == code) list.selection.Set().Select(row);
  };
  highlight({"ALPINE", "EDGE"});
  // The context menu's Print Statements hands over the highlighted names.
  NameStatementsPrinter printerWas = InstallNameStatementsPrinter([](CSelection& highlighted, CSelection&) {
    sStatementsFor = highlighted.Count();
    return true;
  });
  gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  static_cast<CNameListPane&>(list).AddContextCommands(*menu);
  EXPECT_NE(menu->Describe().find("Statements"), std::string::npos) << menu->Describe();
  menu->Dispose();
  names->DoCommand(2017);
  EXPECT_EQ(sStatementsFor, 2);
  InstallNameStatementsPrinter(printerWas);
  // The placeholder shows that the hook ran: had 2010 done nothing, "none" would still be there.
  // Below, the two codes left from this call serve the same purpose for the empty result.
  sReceiptsFor = {"none"};
  names->DoCommand(2010);
  EXPECT_EQ(sReceiptsFor, (std::vector<std::string>{"ALPINE", "EDGE"}));
  list.selection.SelectNone();
  names->DoCommand(2010);
  EXPECT_TRUE(sReceiptsFor.empty()) << "none highlighted: the user names each debtor";
  InstallNameReceiptsWindow(was);

  // The refund pays out of the document's bank for payments.
  gGlobal->SetText("preferredBank", "BANK1");
  highlight({"EDGE"});
  // The overpayment must exist first, or finding it after the cancel would prove nothing.
  ASSERT_TRUE(NameHasOverpayment(RawField32(*FindRecordByCode(kNameTable, "EDGE"), NameFields::SequenceNumber)));
  // The refund is made in the Return Cheque window, which opens on EDGE's credits (its
  // journey pays one); cancelled, it leaves the overpayment.
  bool offered = false;
  WhenFormOpens(kReturnChequeForm, 6, [&](CForm& refund) {
    offered = true;
    refund.CancelAndClose();
  });
  names->DoCommand(13301);
  EXPECT_TRUE(offered) << "Send Refund to Debtor opened no Return Cheque window";
  EXPECT_TRUE(NameHasOverpayment(RawField32(*FindRecordByCode(kNameTable, "EDGE"), NameFields::SequenceNumber)));
  names->Close(false);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  Books::ExpectDiagnosticsClean();
}

// Find All after a search gives back the node's names.
TEST_F(NameListTest, FindAllReappliesTheNodeAfterASearch) {
  CTabbedFileList* names = Open();
  ASSERT_NE(names, nullptr);
  names->SelectTab(125202);  // Customers
  CRecordList& list = *names->frameOwner->list;
  const std::int32_t customers = list.Rows();
  ASSERT_GT(customers, 1);
  names->StartSearch("EDGE");
  // The search advances through Idle calls. The limit of 1000 keeps an endless search from hanging
  // the test; the check after it needs fewer rows than before.
  for (int slice = 0; slice < 1000 && names->Searching(); ++slice) names->Idle(1u << 30);
  ASSERT_LT(list.Rows(), customers);
  names->DoCommand(3099);
  EXPECT_EQ(list.Rows(), customers);
  EXPECT_EQ(names->currentTabCommand, 125202);
  names->Close(false);
}

// File > Export writes the highlighted names, a line each under the heading line.
TEST_F(NameListTest, ExportWritesTheHighlightedNames) {
  CTabbedFileList* list = Open();
  ASSERT_NE(list, nullptr);
  auto* names = dynamic_cast<CNameList*>(list);
  ASSERT_NE(names, nullptr);
  names->SelectTab(125204);  // Debtors
  CRecordList& rows = *names->frameOwner->list;
  ASSERT_GT(rows.Rows(), 1);
  rows.selection.SelectNone();
  // The menus are updated after each change of highlight, before the command's state is read: off
  // with nothing highlighted, on once rows are chosen.
  gBartender->UpdateMenus();
  EXPECT_FALSE(IsMenuCommandEnabled(kExportListCommand));
  std::vector<std::string> chosen;
  // Taking each second row leaves gaps in the highlight: five rows give rows 0, 2 and 4. This
  // shows that the export writes the chosen rows and not a block from first to last.
  for (std::int32_t row = 0; row < rows.Rows(); row += 2) {
    rows.selection.Set().Select(row);
    ASSERT_TRUE(rows.LoadRow(row));
    chosen.push_back(FieldCellText(*rows.Record(), NameFields::Code));
  }
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kExportListCommand));
  const std::string path = MakeScratchFolder() + "/names.txt";
  save_prompt_test::AnswerSavePrompts();
  save_prompt_test::Answer() = path;
  ASSERT_EQ(names->ExportHighlighted(), noErr);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), chosen.size() + 1) << "a heading and the highlighted names";
  for (std::size_t i = 0; i < chosen.size(); ++i) EXPECT_EQ(lines[i + 1].rfind(chosen[i], 0), 0u) << chosen[i];
  // Clearing the answer makes the prompt count as cancelled, which the export reports as
  // kExportStopped and not as noErr.
  save_prompt_test::Answer().clear();
  EXPECT_EQ(names->ExportHighlighted(), kExportStopped) << "the save prompt cancelled";
  SetTextFileDialogs(nullptr);
  names->Close(false);
}

// File > Export of a few names is interactive: the program's progress window shows with
// "Exporting data…" and Stop enabled, and Stop pressed in it ends the export, the
// unfinished file removed.
TEST_F(NameListTest, ExportFromTheWindowShowsProgressAndHonoursStop) {
  // A real progress window that presses its own Stop button. It keeps what the window showed,
  // because the window is gone by the time the test checks it.
  struct StoppingWindow : ProgressWindowDisplay {
    // Each call adds 31 more ticks than the one before, 31, 62, 93 and so on, so the clock runs
    // ahead without the test having to wait.
    std::uint32_t Ticks() override { return ProgressWindowDisplay::Ticks() + 31 * ++calls; }
    void DrawBar(std::int32_t value, std::int32_t maximum, bool stoppable) override {
      ProgressWindowDisplay::DrawBar(value, maximum, stoppable);
      if (!window || value < 1) return;
      shownMessage = window->GetTextString(3);
      stopEnabled = window->stopEnabled;
      // The pressed flag keeps Stop from being pressed again on later draws.
      if (stopEnabled && !pressed) window->ItemHit(1), pressed = true;
    }
    std::uint32_t calls = 0;
    std::string shownMessage;
    bool stopEnabled = false, pressed = false;
  };
  CTabbedFileList* list = Open();
  ASSERT_NE(list, nullptr);
  auto* names = dynamic_cast<CNameList*>(list);
  ASSERT_NE(names, nullptr);
  CRecordList& rows = *names->frameOwner->list;
  ASSERT_GT(rows.Rows(), 2);
  ASSERT_LT(rows.Rows(), kExportProgressThreshold) << "below the size that shows progress by itself";
  for (std::int32_t row = 0; row < rows.Rows(); ++row) rows.selection.Set().Select(row);
  const std::string path = MakeScratchFolder() + "/names.txt";
  save_prompt_test::AnswerSavePrompts();
  save_prompt_test::Answer() = path;

  ProgressDisplay* outer = InstalledProgressDisplay();
  StoppingWindow display;
  SetProgressDisplay(&display);
  gBartender->UpdateMenus();
  ASSERT_TRUE(IsMenuCommandEnabled(kExportListCommand));
  names->DoCommand(kExportListCommand);
  // Restored straight after the command because display is a local object; its fields can still be
  // read below.
  SetProgressDisplay(outer);
  SetTextFileDialogs(nullptr);

  EXPECT_EQ(display.shownMessage, "Exporting data…");
  EXPECT_TRUE(display.stopEnabled);
  // This ties the missing file to the stop: without a press, an export that never began would
  // leave no file either.
  EXPECT_TRUE(display.pressed);
  EXPECT_FALSE(std::filesystem::exists(path)) << "the stopped export's file is removed";
  EXPECT_EQ(display.window, nullptr) << "the window closed with the run";
  EXPECT_EQ(gProgress, nullptr);
  EXPECT_TRUE(ws.IsWindowEnabled(gApplicationFrame));
  names->Close(false);
}

}  // namespace

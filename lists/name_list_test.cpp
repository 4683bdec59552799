// The Names list window over the sample: its eight navigator nodes narrow the names by
// their types, the chosen node comes back with the document and presets a new name's
// types, and Sum Selection totals what creditors are owed or debtors owe.
#include "lists/name_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/int_set.h"
#include "lists/cell_text.h"
#include "export/selection_text_export.h"
#include "lists/export_to_file.h"
#include "lists/rec_list.h"
#include "lists/sample_window_test_fixture.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_test_util.h"
#include "storage/testing/save_prompt_answer.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/bartender.h"

namespace {

constexpr std::int32_t kNamesCommand = 12514, kSumSelectionCommand = 3023, kSelectAllCommand = 3006;

class NameListTest : public list_test::SampleWindowTest {
 protected:
  // A failed open is recorded here without ending the test, so each caller checks the pointer for
  // null before using it.
  CTabbedFileList* Open() {
    EXPECT_TRUE(OpenListWindow(kNamesCommand));
    ws.RunUntilIdle();
    return OpenedListWindow(kNamesCommand);
  }
  // Loads the row first, so calls may come in any order. The cell text must be a number, or stoi
  // throws.
  static std::int32_t Field(CRecordList& list, std::int32_t row, std::int16_t field) {
    EXPECT_TRUE(list.LoadRow(row));
    return std::stoi(FieldCellText(*list.Record(), field));
  }
};

struct NodeCase {
  std::int32_t key;
  // The tab number is separate from the node's place in the navigator: 125206 comes first there
  // but has tab 5.
  std::int16_t tab;  // the filter tab
  std::function<bool(std::int32_t customer, std::int32_t supplier, std::int32_t kind)> holds;
};

TEST_F(NameListTest, EachNodeShowsItsKindOfNamesAndTheChoiceComesBackWithTheDocument) {
  // Each rule takes CustomerType, SupplierType and Kind. Type 2 is a part of the wider node: a
  // name with SupplierType 2 fits both 125201 (at least 1) and 125203 (exactly 2), but not 125208
  // (exactly 1). Apart from 125206, the nodes also want a Kind above 0.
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
    // The count is taken at the node that accepts every name, and checked later so that the sample
    // is known to hold more than five.
    if (node.key == 125206) total = list.Rows();
    for (std::int32_t row = 0; row < list.Rows(); ++row)
      EXPECT_TRUE(node.holds(Field(list, row, NameFields::CustomerType), Field(list, row, NameFields::SupplierType),
                             Field(list, row, NameFields::Kind)))
          << node.key << " row " << row;
  }
  EXPECT_GT(total, 5);
  names->SelectTab(125203);  // Creditors
  // The window is closed and the books reopened, so the node found afterwards must come from the
  // document and not from the old window.
  names->Close(false);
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
  // The expected types follow the presets: 125204 has 512, which is 2 in the high byte and 0 in
  // the low, so customer 2 and supplier 0; 125203 has 2, so customer 0 and supplier 2.
  const struct {
    std::int32_t key;
    std::int32_t customer, supplier;
  } cases[] = {{125203, 0, 2}, {125204, 2, 0}, {125207, 1, 0}, {125208, 0, 1}, {125206, 0, 0}, {125205, 0, 0}};
  for (const auto& node : cases) {
    names->SelectTab(node.key);
    OwnedRecord name(NewRecordForTable(kNameTable));
    name->AttachSelection(NewSelection(kNameTable));
    // Marks the new selection as the record's own, since nothing else here keeps a pointer to
    // release it.
    name->ownsSelection = 1;
    // Clear is the step that must fill in the types, so the fields are read straight after it.
    name->Clear();
    EXPECT_EQ(FieldCellText(*name, NameFields::CustomerType), std::to_string(node.customer)) << node.key;
    EXPECT_EQ(FieldCellText(*name, NameFields::SupplierType), std::to_string(node.supplier)) << node.key;
  }
  names->Close(false);
}

TEST_F(NameListTest, SumSelectionTotalsWhatCreditorsAreOwedAndDebtorsOwe) {
  CTabbedFileList* names = Open();
  ASSERT_NE(names, nullptr);
  CRecordList& list = *names->frameOwner->list;
  // The third node has no total line, which checks that customers in general get the count alone.
  const struct {
    std::int32_t key;
    const char* line;  // the total's line, null: the count alone
    std::int16_t field;
  } cases[] = {{125203, "Total Owed to Creditors", NameFields::CCurrent},
               {125204, "Total Owing from Debtors", NameFields::DBalance},
               {125202, nullptr, 0}};
  for (const auto& node : cases) {
    names->SelectTab(node.key);
    ASSERT_GT(list.Rows(), 0) << node.key;
    double total = 0;
    // A null line ends the loop before the first row, so field 0 is not read for the case without
    // a total.
    for (std::int32_t row = 0; node.line && row < list.Rows(); ++row) {
      ASSERT_TRUE(list.LoadRow(row));
      total += list.Record()->GetNumber(node.field);
    }
    // With every row highlighted, the command's total must equal the sum just taken over the whole
    // list.
    list.DoCommand(kSelectAllCommand);
    // Alerts from earlier steps are cleared, so the count of one below belongs to this command.
    TheHeadlessUIPort().Reset();
    names->DoCommand(kSumSelectionCommand);
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u) << node.key;
    char expected[200];
    if (node.line)
      std::snprintf(expected, sizeof expected, "Number of selected names: %d\r%s: %.2f", list.Rows(), node.line, total);
    else
      std::snprintf(expected, sizeof expected, "Number of selected names: %d", list.Rows());
    const auto& alert = TheHeadlessUIPort().Alerts().back();
    // Message and detail are compared as one text with nothing between them: three names owed
    // 120.50 would read "Sum SelectionNumber of selected names: 3", a carriage return, then "Total
    // Owed to Creditors: 120.50".
    EXPECT_EQ(alert.message + alert.detail, std::string("Sum Selection") + expected) << node.key;
  }
  names->Close(false);
}

// File > Export writes the highlighted names, a line each under the heading line.
TEST_F(NameListTest, ExportWritesTheHighlightedNames) {
  CTabbedFileList* list = Open();
  ASSERT_NE(list, nullptr);
  // ExportHighlighted belongs to CNameList, so the general list window has to be cast to reach it.
  auto* names = dynamic_cast<CNameList*>(list);
  ASSERT_NE(names, nullptr);
  names->SelectTab(125204);  // Debtors
  CRecordList& rows = *names->frameOwner->list;
  // At least two rows are needed so that taking every second one leaves a row out of the export.
  ASSERT_GT(rows.Rows(), 1);
  rows.selection.SelectNone();
  // Whether a command is enabled is worked out when the menus are updated, so this is run again
  // after each change of the highlight.
  gBartender->UpdateMenus();
  EXPECT_FALSE(IsMenuCommandEnabled(kExportListCommand));
  std::vector<std::string> chosen;
  // Rows 0, 2, 4 and so on are taken, so five debtors give three codes, kept in list order to
  // match the lines of the file.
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
  // Searching backwards from position 0 finds the code only at the very start of the line. The
  // index is one ahead to pass the heading, so chosen[0] is looked for in lines[1].
  for (std::size_t i = 0; i < chosen.size(); ++i) EXPECT_EQ(lines[i + 1].rfind(chosen[i], 0), 0u) << chosen[i];
  // Names are still highlighted here, so kExportStopped has to come from the prompt and not from
  // the check for an empty highlight.
  save_prompt_test::Answer().clear();
  EXPECT_EQ(names->ExportHighlighted(), kExportStopped) << "the save prompt cancelled";
  SetTextFileDialogs(nullptr);
  names->Close(false);
}

}  // namespace

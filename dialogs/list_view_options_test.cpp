// The List View Options window over the sample's books: the fields it offers and the kinds
// of the columns they become, removing columns around the stretch column, the collections of
// a table (saved, replaced, loaded, deleted, kept in the document for every list of the
// table), their clip form pasted into a library of the same table only, and the window run
// from its items: OK gives the edited columns back, Reset gives the declaration's own.
#include "dialogs/list_view_options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "documents/privileges.h"
#include "foundation/blob_list.h"
#include "dialogs/blob_clipboard.h"
#include "dialogs/calculation_dialog.h"
#include "dialogs/column_declarations.h"
#include "dialogs/drag_string_list_pane.h"
#include "dialogs/list_layout.h"
#include "dialogs/sample_window_test_fixture.h"
#include "records/privileges.h"
#include "records/schema_tables.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/view.h"

namespace {

// The declaration whose columns each test starts from. The layout-clip test also uses it as the
// resource number of the clip.
constexpr std::int16_t kAccountList = 998;

// Tests name fields by their schema name and look the number up here. Fields without a name are
// skipped and an unknown name gives -1. As negative numbers also mean virtual columns, a caller
// has to rule -1 out before passing the result on as a field.
std::int16_t FieldNumber(std::int16_t table, const std::string& name) {
  const TableDescriptor& descriptor = gCurrentSchema->tables[table];
  for (std::int16_t f = 0; f < descriptor.fieldCount; ++f)
    if (descriptor.fields[f].name && PStrToString(descriptor.fields[f].name) == name) return f;
  return -1;
}

// Gives each test the parameters a frame of the account list would hand over, plus a clipboard
// object in place of the system's. The clipboard pointer and the privilege hook are process-wide,
// so TearDown has to put both back.
class ListViewOptionsTest : public list_test::SampleWindowTest {
 protected:
  StTestParser parser;  // the program's parser, made afresh for each test
  void SetUp() override {
    SampleWindowTest::SetUp();
    // An ASSERT in the base SetUp leaves only that function, so without this check the setup would
    // go on and load columns with no sample open.
    if (HasFatalFailure()) return;
    SetListClipboard(&clipboard);
    parameters.table = kAccountTable;
    parameters.declarationId = kAccountList;
    parameters.columns = LoadColumnWidths(kAccountList, 1.0);
    parameters.tableName = "Account";
  }
  void TearDown() override {
    SetListClipboard(nullptr);
    // Restored here and not in the test that replaces it, so that the real check is back even when
    // that test stops at a failed ASSERT.
    SetCheckPrivilegeHook(&CheckPrivilege);
    SampleWindowTest::TearDown();
  }
  ListViewParameters parameters;
};

TEST_F(ListViewOptionsTest, OfferedFieldsBecomeColumnsOfTheirKind) {
  const std::vector<OfferedField> offered = OfferedListFields(kTransactionTable, false, true);
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.back().field, kCalculatedField);
  EXPECT_EQ(offered.back().name, "Heading [\"your calculation here\"]");
  // The calculation entry stays last whatever its text, so the sorted range ends one entry before
  // it.
  EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end() - 1,
                             [](const OfferedField& a, const OfferedField& b) { return a.name < b.name; }));
  // This covers the calculation entry as well, so its number too must lie outside 0 to 3 and below
  // 128.
  EXPECT_TRUE(std::none_of(offered.begin(), offered.end(), [](const OfferedField& f) { return f.field >= 128 || (f.field >= 0 && f.field < 4); }));
  EXPECT_NE(OfferedListFields(kTransactionTable, false, false).back().field, kCalculatedField);

  struct Case {
    std::int16_t table;
    const char* field;
    char kind;
  } cases[] = {{kTransactionTable, "Gross", 'D'},  {kTransactionTable, "Hold", 'C'},
               {kTransactionTable, "OurRef", 'L'}, {kTransactionTable, "TransDate", 'L'},
               {kTransactionTable, "Period", 'R'}};
  // Only the table is set: Add works on an editor that was never filled, and the rows start empty.
  // The editor keeps a reference to the parameters, so they are declared first and outlive it.
  ListViewParameters transactions;
  transactions.table = kTransactionTable;
  ListViewOptionsEditor editor(transactions, 1.0);
  for (const Case& c : cases) {
    const std::int16_t field = FieldNumber(c.table, c.field);
    ASSERT_GE(field, 0) << c.field;
    const std::int32_t row = editor.Add({c.field, field});
    EXPECT_EQ(editor.items[static_cast<std::size_t>(row)].kind, c.kind) << c.field;
    // A new column starts 90 pixels wide at screen scale 1.0, whatever its kind.
    EXPECT_EQ(editor.items[static_cast<std::size_t>(row)].width, 90);
  }
}

TEST_F(ListViewOptionsTest, ADetailListOffersTheTransactionsFieldsAsNegativeNumbers) {
  const std::vector<OfferedField> offered = OfferedListFields(kDetailTable, false, false);
  // The number is looked up in the transaction table and then negated: were Gross field 20 there,
  // the detail list would offer it as -20.
  const std::int16_t amount = FieldNumber(kTransactionTable, "Gross");
  const auto found = std::find_if(offered.begin(), offered.end(), [&](const OfferedField& f) { return f.field == -amount; });
  ASSERT_NE(found, offered.end());
  ListViewParameters details;
  details.table = kDetailTable;
  ListViewOptionsEditor editor(details, 1.0);
  const std::int32_t row = editor.Add(*found);
  // The kind comes from the transaction's field behind the negative number, the same 'D' that
  // Gross gets in a transaction list.
  EXPECT_EQ(editor.items[0].kind, 'D');
  // A negative number usually marks a virtual column that has to stay; transaction fields are the
  // exception.
  EXPECT_TRUE(editor.CanRemove(row));
  EXPECT_EQ(ViewColumnRowText(kDetailTable, editor.items[0]), "Gross [Gross]");
  // -2 lies outside the transaction fields, which begin at -4, and the account table has none of
  // them, so neither a heading nor a field name is shown.
  EXPECT_EQ(ViewColumnRowText(kAccountTable, {"", 'L', -2, 50}), "<special>");
  // With an empty heading the space before the bracket goes too.
  EXPECT_EQ(ViewColumnRowText(kAccountTable, {"", 'L', 4, 50}), "[" + PStrToString(gCurrentSchema->tables[kAccountTable].fields[4].name) + "]");
}

TEST_F(ListViewOptionsTest, RemovingAColumnBeforeTheStretchColumnKeepsTheStretchOnItsColumn) {
  ListViewOptionsEditor editor(parameters, 1.0);
  editor.Fill();
  // The test needs at least one column in front of the stretch column, or there would be no index
  // to shift.
  ASSERT_GE(editor.stretch, 1);
  // The field identifies the column from here on, because its index changes when an earlier row
  // goes.
  const std::int16_t stretchField = editor.items[static_cast<std::size_t>(editor.stretch)].field;
  EXPECT_FALSE(editor.CanRemove(editor.stretch));
  // Remove reports nothing when it refuses. That the stretch column survived shows further down,
  // where its field is still found at the stretch index.
  editor.Remove(editor.stretch);
  // Looks for the first row before the stretch column that may go, passing over virtual columns
  // that must stay. Reaching the stretch index means there is none, which the ASSERT below turns
  // into a failure.
  std::int32_t removable = 0;
  while (removable < editor.stretch && !editor.CanRemove(removable)) ++removable;
  ASSERT_LT(removable, editor.stretch);
  const std::size_t count = editor.items.size();
  editor.Remove(removable);
  EXPECT_EQ(editor.items.size(), count - 1);
  // With the stretch column at 3, for example, removing row 0 moves it to row 2, and stretch has
  // to become 2 to name the same field.
  EXPECT_EQ(editor.items[static_cast<std::size_t>(editor.stretch)].field, stretchField);
  EXPECT_EQ(editor.Columns().stretch, editor.stretch);
  editor.SetAlignment(0, 4);
  EXPECT_EQ(editor.items[0].kind, 'D');
  EXPECT_EQ(ListViewOptionsEditor::AlignmentLine('D'), 4);
}

TEST_F(ListViewOptionsTest, CollectionsAreReplacedByNameDeletedIgnoringCaseAndSharedByTheTable) {
  {
    ListViewOptionsEditor editor(parameters, 1.0);
    editor.Fill();
    editor.Save("Short");
    editor.items.resize(2);
    // The stretch index must name one of the two rows that are left, so it is moved to the last of
    // them.
    editor.stretch = 1;
    editor.Save("Two");
    // The rows are now the short ones, so the collection saved first with the full set holds two
    // columns after this. The second editor's Load below relies on that.
    editor.Save("Short");  // the same name: replaced, its place kept
    EXPECT_EQ(editor.CollectionNames(), (std::vector<std::string>{"Short", "Two"}));
    EXPECT_TRUE(editor.Delete("two"));
    EXPECT_FALSE(editor.Load("Two"));
    // Until Commit the saved collections exist only in this editor's library; Commit writes them
    // to the document, where the next editor finds them.
    editor.Commit();
  }
  // Another list of the table (the alternative account view) finds the library.
  ListViewParameters other = parameters;
  other.declarationId = 129;
  other.columns = LoadColumnWidths(129, 1.0);
  ListViewOptionsEditor editor(other, 1.0);
  EXPECT_EQ(editor.CollectionNames(), std::vector<std::string>{"Short"});
  ASSERT_TRUE(editor.Load("Short"));
  EXPECT_EQ(editor.items.size(), 2u);
  // Checked without a Commit: Load puts the layout into the parameters as well as into the rows.
  EXPECT_EQ(other.columns.columns.size(), 2u);
}

TEST_F(ListViewOptionsTest, CopiedCollectionsPasteIntoTheSameTableOnlyAndDamagedClipsDoNotRead) {
  ListViewOptionsEditor source(parameters, 1.0);
  source.Fill();
  source.Save("Mine");
  // A second collection that is not named in the copy shows that CopyCollections takes only the
  // names it is given.
  source.Save("Not copied");
  OwnedBlobList clip;
  source.CopyCollections({"Mine"}, clip.list);
  // The clip goes through the clipboard's bytes and is read back into another list, so writing and
  // reading are both covered.
  ASSERT_TRUE(PutBlobListOnClipboard(&clipboard, clip.list));
  EXPECT_TRUE(BlobListOnClipboard(&clipboard));

  OwnedBlobList read;
  ASSERT_TRUE(GetBlobListFromClipboard(&clipboard, read.list));
  ListViewParameters names;
  names.table = kNameTable;
  ListViewOptionsEditor wrongTable(names, 1.0);
  // The clip carries the account table's collections. The refusal must come before anything is
  // stored, which the empty name list confirms.
  EXPECT_FALSE(wrongTable.PasteCollections(read.list));
  EXPECT_TRUE(wrongTable.CollectionNames().empty());

  ListViewParameters accounts = parameters;
  ListViewOptionsEditor target(accounts, 1.0);
  EXPECT_TRUE(target.PasteCollections(read.list));
  // The source editor never committed, so this library started empty and "Mine" can only have come
  // from the clip.
  EXPECT_EQ(target.CollectionNames(), std::vector<std::string>{"Mine"});
  ASSERT_TRUE(target.Load("Mine"));
  EXPECT_EQ(accounts.columns.columns.size(), parameters.columns.columns.size());

  // Cut short or not a blob: nothing is read.
  const std::string bytes = *clipboard.GetData(kBlobClipFormat);
  for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), std::string("MooM"), std::string(40, 'x')}) {
    clipboard.SetData(kBlobClipFormat, damaged);
    OwnedBlobList none;
    // Either outcome passes: the read may refuse the bytes, or accept them and deliver an empty
    // list. Only items taken from damaged bytes fail.
    EXPECT_FALSE(GetBlobListFromClipboard(&clipboard, none.list) && none.list.Count() > 0);
  }
}

TEST_F(ListViewOptionsTest, AListsLayoutClipPastesOnlyIntoAListOfTheSameTable) {
  OwnedBlobList clip;
  // The clip's item is numbered by the list's declaration, while ColumnLayoutOfClip is asked by
  // table.
  PutResourceBytes(clip.list, kColumnsResourceType, kAccountList, WriteColumnsResource(parameters.columns, 1.0));
  std::string layout;
  EXPECT_TRUE(ColumnLayoutOfClip(clip.list, kAccountTable, layout));
  EXPECT_EQ(layout, WriteColumnsResource(parameters.columns, 1.0));
  EXPECT_FALSE(ColumnLayoutOfClip(clip.list, kNameTable, layout));
  OwnedBlobList sets;
  // With no names given, the clip gets its marks but no collection.
  AddColumnSetsToClip(sets.list, {}, kAccountTable, sets.list);
  EXPECT_FALSE(ColumnLayoutOfClip(sets.list, kAccountTable, layout));  // first resource not 'COLS'
  EXPECT_FALSE(LayoutHasCalculatedColumn(layout, 0));
  ColumnTable calculated = parameters.columns;
  // A calculated column has kCalculatedField as its field and carries its formula in the
  // expression; the title is only the heading.
  calculated.columns.push_back({90, kCalculatedField, 'D', 0, std::string("Twice"), "Balance*2"});
  EXPECT_TRUE(LayoutHasCalculatedColumn(WriteColumnsResource(calculated, 1.0), 0));
}

TEST_F(ListViewOptionsTest, CalculatedCollectionsNeedExpressionEvaluationWherePrivilegesHold) {
  ListViewOptionsEditor editor(parameters, 1.0);
  editor.Fill();
  editor.Add({"Heading [\"your calculation here\"]", kCalculatedField});
  editor.Save("Calc");
  // Replaced only after "Calc" is saved, so that loading is what gets refused. Every other
  // privilege is still granted.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kExpressionEvaluationPrivilege; });
  const std::size_t before = editor.items.size();
  // Makes the rows differ from the saved set. With 6 rows saved and 5 left, a Load that went
  // through would bring back 6, so an unchanged 5 proves the refusal left the rows alone.
  editor.items.pop_back();
  EXPECT_FALSE(editor.Load("Calc"));
  EXPECT_EQ(editor.items.size(), before - 1);
  // The offer depends on the same privilege: the check's answer is passed as the calculations
  // flag, so the entry is missing from the list.
  EXPECT_NE(OfferedListFields(kAccountTable, false, RecordPrivilegeCheck(kExpressionEvaluationPrivilege, true)).back().field,
            kCalculatedField);
}

TEST_F(ListViewOptionsTest, TheWindowAddsAFieldAndOKGivesTheColumnsBack) {
  const std::size_t before = parameters.columns.columns.size();
  // The first function works on the open window, then the key closes it, and the last function is
  // the call that runs the window modally. Return stands for OK here, Escape for Cancel.
  const bool accepted = RunAnswering<CListViewOptions>(
      [&](CListViewOptions& form) {
        CTextRowsPane* fields = form.Pane(CListViewOptions::L_FIELDS);
        const auto& rows = fields->rows;
        const auto at = std::find(rows.begin(), rows.end(), "Comments");
        ASSERT_NE(at, rows.end());
        fields->selection.SelectRow(static_cast<std::int32_t>(at - rows.begin()), false, true);
        form.DoCommand(kItemHitBit | CListViewOptions::B_COPY);
        // The new row is the selected column: its heading shows, and the alignment works.
        EXPECT_EQ(form.GetTextString(CListViewOptions::E_NAME), "Comments");
        form.SetPopupItem(CListViewOptions::M_ALIGN, 3);
        // Setting the popup's line only changes what it shows; the item hit makes the window apply
        // it to the selected column.
        form.DoCommand(kItemHitBit | CListViewOptions::M_ALIGN);
        // No item hit follows the new heading, so OK itself has to take the text from the field
        // into the selected column.
        form.SetTextString(CListViewOptions::E_NAME, "Notes");
      },
      VK_RETURN, [&] { return RunListViewOptions(parameters); });
  ASSERT_TRUE(accepted);
  ASSERT_EQ(parameters.columns.columns.size(), before + 1);
  const RecordListColumn& added = parameters.columns.columns.back();
  EXPECT_EQ(added.field, FieldNumber(kAccountTable, "Comments"));
  EXPECT_EQ(added.kind, 'R');
  EXPECT_EQ(added.title, "Notes");
}

// The field list is a string list: typing the first letters selects the first row that
// begins with them (letter case ignored); Right steps to the next text in alphabetical
// order and Left back to it.
TEST_F(ListViewOptionsTest, TheFieldListSelectsByTypingAndStepsAlphabetically) {
  RunAnswering<CListViewOptions>(
      [&](CListViewOptions& form) {
        CTextRowsPane* fields = form.Pane(CListViewOptions::L_FIELDS);
        const CMachineEvent key{};
        for (char c : std::string("coM")) fields->DoKeyDown(c, key);
        ASSERT_GE(fields->selection.First(), 0);
        EXPECT_EQ(fields->rows[static_cast<std::size_t>(fields->selection.First())], "Comments");
        fields->DoKeyDown(kRightArrowChar, key);
        const std::int32_t next = fields->selection.First();
        ASSERT_GE(next, 0);
        EXPECT_NE(fields->rows[static_cast<std::size_t>(next)], "Comments");
        fields->DoKeyDown(kLeftArrowChar, key);
        EXPECT_EQ(fields->rows[static_cast<std::size_t>(fields->selection.First())], "Comments");
        // Typing and stepping replace the selection; they do not extend it.
        EXPECT_EQ(fields->selection.Count(), 1);
      },
      VK_ESCAPE, [&] { return RunListViewOptions(parameters); });
}

TEST_F(ListViewOptionsTest, EditOpensACalculatedColumnsHeadingAndValueInTheCalculationWindow) {
  bool edited = false;
  const bool accepted = RunAnswering<CListViewOptions>(
      [&](CListViewOptions& form) {
        CTextRowsPane* fields = form.Pane(CListViewOptions::L_FIELDS);
        // The calculation entry is the last one offered, so it is selected by position.
        fields->selection.SelectRow(static_cast<std::int32_t>(fields->rows.size() - 1), false, true);
        form.DoCommand(kItemHitBit | CListViewOptions::B_COPY);  // the calculation entry
        // Registered before the Edit hit, because the Calculation window is modal and the hit
        // returns only once that window has closed.
        WhenFormOpens(kCalculationForm, 9, [&](CForm& calculation) {
          edited = true;
          EXPECT_EQ(calculation.GetTextString(CFieldDialog::T_VIS), "Column Value");
          // The entry's text Heading ["your calculation here"] arrives split: the part before the
          // bracket as the heading, the part inside, quotes included, as the calculation.
          EXPECT_EQ(calculation.GetTextString(CFieldDialog::E_HEADING), "Heading");
          EXPECT_EQ(calculation.GetTextString(CFieldDialog::E_CALCULATION), "\"your calculation here\"");
          EXPECT_FALSE(calculation.GetPane(CFieldDialog::M_FILTER)->IsVisible());
          calculation.SetTextString(CFieldDialog::E_HEADING, "Twice");
          calculation.SetTextString(CFieldDialog::E_CALCULATION, "UserNum * 2");
          calculation.HitDefaultButton();
        });
        form.DoCommand(kItemHitBit | CListViewOptions::B_EDIT);
        // The window is accepted from inside the script, so the key given to RunAnswering is one
        // that neither accepts nor cancels.
        form.HitDefaultButton();
      },
      VK_SHIFT, [&] { return RunListViewOptions(parameters); });
  ASSERT_TRUE(accepted);
  // The expectations on the Calculation window sit in a callback; if it never ran they would be
  // skipped silently, and this flag catches that.
  EXPECT_TRUE(edited) << "Edit... opened no Calculation window";
  EXPECT_EQ(parameters.columns.columns.back().field, kCalculatedField);
  EXPECT_EQ(parameters.columns.columns.back().title, "Twice");
  EXPECT_EQ(parameters.columns.columns.back().expression, "UserNum * 2");
}

TEST_F(ListViewOptionsTest, ResetThenOKGivesTheDeclarationsLayoutAndCancelKeepsTheLibrary) {
  const ColumnTable declared = parameters.columns;
  // Cut to one column, with the stretch index kept valid, so that only Reset can bring the
  // declared layout back.
  parameters.columns.columns.resize(1);
  parameters.columns.stretch = 0;
  ASSERT_TRUE(RunAnswering<CListViewOptions>(
      [&](CListViewOptions& form) { form.DoCommand(kItemHitBit | CListViewOptions::B_RESET); }, VK_RETURN,
      [&] { return RunListViewOptions(parameters); }));
  EXPECT_EQ(parameters.columns, declared);

  // A collection saved in a cancelled window is not kept.
  EXPECT_FALSE(RunAnswering<CListViewOptions>(
      [&](CListViewOptions& form) {
        // Answers the name question in place of the dialog and checks the definitions the window
        // would have passed to it.
        form.ask = [](const std::vector<std::string>& definitions) {
          EXPECT_EQ(definitions, (std::vector<std::string>{"Name for this custom column set:", "text", "Name", "Unnamed"}));
          AskAnswers answers;
          answers.accepted = true;
          answers.values = {{"Name", "Lost"}};
          return std::optional<AskAnswers>(answers);
        };
        form.DoCommand(kItemHitBit | CListViewOptions::B_SAVE);
        // The collection is listed in the window at once, although nothing has reached the
        // document yet.
        EXPECT_EQ(form.Pane(CListViewOptions::L_LIBRARY)->rows, std::vector<std::string>{"Lost"});
      },
      VK_ESCAPE, [&] { return RunListViewOptions(parameters); }));
  OwnedBlobList library;
  // Read from the document into a fresh list after the window is gone, so the cancelled window's
  // own library cannot influence the result.
  LoadColumnLibrary(kAccountTable, library.list);
  EXPECT_TRUE(ColumnSetNames(library.list).empty());
}

}  // namespace

// The displayed columns are dragged into a new order: a move under 4 pixels only
// highlights; a drop below the rows moves the row to the end; the window hears each move,
// and OK gives the columns in their new order with the stretch column still on its column.
TEST_F(ListViewOptionsTest, DraggedRowsReorderTheColumnsAndTheStretchColumnFollows) {
  std::vector<std::int16_t> fields;
  for (const RecordListColumn& column : parameters.columns.columns) fields.push_back(column.field);
  ASSERT_GE(fields.size(), 3u);
  const std::int16_t stretchField = fields.at(static_cast<std::size_t>(parameters.columns.stretch));
  std::vector<std::pair<std::int32_t, std::int32_t>> heard;
  const bool accepted = RunAnswering<CListViewOptions>(
      [&](CListViewOptions& form) {
        auto* order = dynamic_cast<CDragStringListPane*>(form.Pane(CListViewOptions::L_ORDER));
        ASSERT_NE(order, nullptr);
        const auto reorder = order->onReorder;
        // Wraps the window's own handler: the move is recorded and then passed on. Without the
        // forwarding call the rows would move on screen but the editor's columns would keep their
        // order.
        order->onReorder = [&](std::int32_t from, std::int32_t to) {
          heard.emplace_back(from, to);
          reorder(from, to);
        };
        const auto middle = [&](std::int32_t row) {
          const Rect r = order->RowRect(row);
          return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        std::int32_t markHeight = -1;  // the drop feedback while the button was held
        // Plays one drag by hand: press, a single move, release. The global mouse state is set
        // here because no real mouse events set it, and the button must read as held until the
        // feedback has been measured.
        const auto drag = [&](Point from, Point to) {
          gClickCount = 1;
          gMouseButtonDown = true;
          gLastClickedView = order;
          order->DoClick(from, CMachineEvent{});
          // The move is given relative to the pane's origin, while the press uses the same
          // coordinates as RowRect, hence the subtraction.
          order->MouseMoved({to.x - order->originH, to.y - order->originV}, nullptr);
          markHeight = order->DropFeedback().Height();
          gMouseButtonDown = false;
          order->DoMouseUp(CMachineEvent{});
          gLastClickedView = nullptr;
          EXPECT_TRUE(order->DropFeedback().IsEmpty());
        };
        const std::vector<std::string> rows = order->rows;
        // 3 pixels: the row is highlighted, nothing moves.
        drag(middle(1), {middle(1).x, middle(1).y + 3});
        EXPECT_EQ(order->rows, rows);
        EXPECT_EQ(order->selection.First(), 1);
        EXPECT_EQ(markHeight, 0);
        // The first row onto the third (an insertion mark shows it on the way), then the
        // (new) first row below the rows.
        drag(middle(0), middle(2));
        EXPECT_EQ(markHeight, 2);
        // The highlight goes along with the moved row.
        EXPECT_EQ(order->selection.First(), 2);
        drag(middle(0), {middle(0).x, order->RowRect(order->Rows() - 1).bottom + 40});
        // With rows A B C D the first drag gives B C A D and the second C A D B, so the original
        // second row ends up last.
        EXPECT_EQ(order->rows.back(), rows[1]);
      },
      VK_RETURN, [&] { return RunListViewOptions(parameters); });
  ASSERT_TRUE(accepted);
  const std::int32_t last = static_cast<std::int32_t>(fields.size());
  // The handler hears rows counted from 1: row 0 dropped on row 2 arrives as 1 to 3, and the end
  // is the row count. The 3-pixel drag is absent because it moved nothing.
  EXPECT_EQ(heard, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}, {1, last}}));
  std::vector<std::int16_t> expected = fields;
  // Repeats both drags on the original field order: the first three turn left by one, then the
  // whole list does.
  std::rotate(expected.begin(), expected.begin() + 1, expected.begin() + 3);  // 0 to 2
  std::rotate(expected.begin(), expected.begin() + 1, expected.end());        // the new first to the end
  std::vector<std::int16_t> got;
  for (const RecordListColumn& column : parameters.columns.columns) got.push_back(column.field);
  EXPECT_EQ(got, expected);
  // The stretch index may have changed, but it must still lead to the field it named before the
  // drags.
  EXPECT_EQ(got.at(static_cast<std::size_t>(parameters.columns.stretch)), stretchField);
}

// The forms designer on the headless host: a new layout of each kind fitted to its page;
// items drawn with the tools, moved, resized, selected by marquee, undone and redone;
// formats and their undo; the clipboard between two designers; sections; Save, Save As
// and Open through the layout file (a failed write loses nothing); autosave; and the
// standard invoice layout drawn in the designer (golden picture).
#include "formdesign/fm_doc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "controls/form_items.h"
#include "controls/picture.h"
#include "controls/stretchy_text.h"
#include "dialogs/font_style_window.h"
#include "dialogs/form_test_window.h"
#include "documents/standard_plugins.h"
#include "formdesign/cm_ruler.h"
#include "formdesign/fm_pane.h"
#include "formdesign/form_options_window.h"
#include "formdesign/item_properties_window.h"
#include "formdesign/list_item_pane.h"
#include "formdesign/list_options_window.h"
#include "forms/field_item.h"
#include "forms/form_layout_file.h"
#include "forms/line_item.h"
#include "forms/list_item.h"
#include "forms/text_item.h"
#include "dialogs/calculation_dialog.h"
#include "dialogs/text_rows_pane.h"
#include "platform/testing/scoped_data_home.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "records/schema_tables.h"
#include "standard_plugins/standard_plugins_resource.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "storage/x_data_file.h"
#include "ui/framework/bartender.h"
#include "ui/framework/find_text.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_test_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr FourCharCode kInvoice = MakeFourCharCode("INVC");
constexpr std::int32_t kUndo = 16;

std::string sSavePath;
bool AnswerSave(CFileSpec& spec, ConstStr255Param, ConstStr255Param, const FourCharCode*, int) {
  return !sSavePath.empty() && spec.SetPath(sSavePath.c_str());
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FormsDesignerTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    home.emplace("forms_designer");
    folder = home->folder;
    dialogs.askSave = AnswerSave;
    SetTextFileDialogs(&dialogs);
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    while (!OpenFormDocuments().empty()) {
      CFMDoc* doc = OpenFormDocuments().back();
      doc->closeDecided = true;
      doc->Close(false);
    }
    SetTextFileDialogs(nullptr);
    sSavePath.clear();
    ResetPlugInFolders();
    FrameworkTest::TearDown();
    home.reset();
  }

  CFMDoc* NewInvoice() {
    CFMDoc* doc = NewFormDocument(kInvoice);
    EXPECT_NE(doc, nullptr);
    if (doc) EXPECT_NE(doc->pane, nullptr);
    return doc;
  }
  // Draws with the tool from one point to another.
  static void DrawWith(CFMDoc& doc, std::int16_t tool, Point from, Point to) {
    doc.DoCommand(128 + tool);
    doc.pane->Press(from, false, false);
    doc.pane->Drag({(from.x + to.x) / 2, (from.y + to.y) / 2});
    doc.pane->Release(to);
  }
  static void DragFrom(CFMDoc& doc, Point from, Point to, bool shift = false, bool ctrl = false) {
    doc.pane->Press(from, shift, ctrl);
    doc.pane->Drag(to);
    doc.pane->Release(to);
  }

  std::optional<ScopedDataHome> home;
  fs::path folder;
  TextFileDialogs dialogs;
};

TEST_F(FormsDesignerTest, ANewLayoutIsFittedToItsPageAndTitledWithItsKind) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(CWindow::GetTitle(doc->window), "Untitled [Invoice/Receipt]");
  EXPECT_FALSE(doc->modified);
  ASSERT_EQ(doc->layout.sections.size(), 1u);
  EXPECT_EQ(doc->layout.copiesFunction, "1");
  // A4 without margins: the form is the sheet less 36 points all round.
  EXPECT_EQ(doc->layout.formWidth, 595 - 72);
  EXPECT_EQ(doc->layout.formHeight, 842 - 72);
  // Letter with a quarter-inch band the printer cannot reach: margins stay 36.
  doc->paper = {-18, -18, 594, 774};
  doc->printable = {0, 0, 576, 756};
  doc->InitNewDocument();
  EXPECT_EQ(doc->layout.formWidth, 540);
  EXPECT_EQ(doc->layout.formHeight, 720);
  EXPECT_EQ(doc->layout.margins, (std::array<std::int16_t, 4>{36, 36, 36, 36}));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "a new layout is fitted silently";
  // A wide band raises the margin.
  doc->printable = {0, 0, 500, 756};
  EXPECT_TRUE(doc->FitFormToPage());
  EXPECT_EQ(doc->layout.margins[2], 94);
  EXPECT_FALSE(doc->FitFormToPage());

  CFMDoc* odd = NewFormDocument(MakeFourCharCode("XXXX"));
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(CWindow::GetTitle(odd->window), "Untitled []");
  EXPECT_EQ(FormKindName(MakeFourCharCode("REPT")), "Context-free/Report");
}

TEST_F(FormsDesignerTest, ToolsDrawItemsThatUndoAndRedo) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  FormItemList& items = doc->Items();
  DrawWith(*doc, kRectTool, {100, 60}, {40, 20});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->kind, kFormRectItem);
  EXPECT_EQ(items[0]->rect, (Rect{40, 20, 100, 60})) << "normalised";
  EXPECT_TRUE(items[0]->IsSelected());
  EXPECT_TRUE(doc->modified);
  EXPECT_EQ(doc->pane->tool, kArrowTool) << "a tool chosen once serves one item";

  doc->DoCommand(kUndo);
  EXPECT_TRUE(items.empty());
  doc->DoCommand(kUndo);
  ASSERT_EQ(items.size(), 1u);

  // A click without a drag makes no rectangle; a text tool click makes an 80 x 16 box.
  DrawWith(*doc, kRectTool, {200, 200}, {200, 200});
  EXPECT_EQ(items.size(), 1u);
  DrawWith(*doc, kTextTool, {200, 200}, {200, 200});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->kind, kFormTextItem);
  EXPECT_EQ(items[1]->rect, (Rect{200, 200, 280, 216}));
  EXPECT_EQ(items[1]->lineStyle, kNoBorder);
  EXPECT_EQ(items[1]->fillOpacity, 0);
  // The new text is typed in place; a text left empty goes.
  ASSERT_NE(doc->pane->Editor(), nullptr);
  doc->pane->Editor()->SetText("Tax Invoice");
  doc->pane->EndInPlaceEdit();
  EXPECT_EQ(static_cast<CTextItem&>(*items[1]).text, "Tax Invoice");
  doc->pane->DoCommand(kFMModify);
  ASSERT_NE(doc->pane->Editor(), nullptr);
  doc->pane->Editor()->SetText("");
  doc->pane->EndInPlaceEdit();
  EXPECT_EQ(items.size(), 1u);
  DrawWith(*doc, kTextTool, {200, 200}, {300, 240});
  doc->pane->Editor()->SetText("Tax Invoice");
  doc->pane->EndInPlaceEdit();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->rect, (Rect{200, 200, 300, 240}));

  DrawWith(*doc, kLineTool, {10, 300}, {110, 320});
  ASSERT_EQ(items.size(), 3u);
  const auto& line = static_cast<CLineItem&>(*items[2]);
  EXPECT_EQ((std::vector<int>{line.x1, line.y1, line.x2, line.y2}), (std::vector<int>{10, 300, 110, 320}));
  DrawWith(*doc, kRoundRectTool, {10, 400}, {60, 450});
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3]->cornerRadius, 8);
  // A list and a field need both sides.
  DrawWith(*doc, kFieldTool, {10, 500}, {100, 500});
  DrawWith(*doc, kListTool, {10, 520}, {300, 600});
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[4]->kind, kFormListItem);
}

// Typed into on the host: Return makes a second line and the item grows to hold it, a
// line taken away shrinks it again, and Enter ends the editing with the text kept.
TEST_F(FormsDesignerTest, AnInPlaceTextGrowsWithItsLinesAndEnterEndsIt) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  ws.RunUntilIdle();
  DrawWith(*doc, kTextTool, {200, 200}, {200, 200});
  ASSERT_EQ(doc->Items().size(), 1u);
  auto& item = static_cast<CTextItem&>(*doc->Items()[0]);
  CStretchyText* editor = doc->pane->Editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(CXEditText::ActiveText(), editor);
  const auto type = [&](int vk, std::uint32_t character) {
    host.Key(vk, character);
    ws.RunUntilIdle();
  };
  for (const char c : std::string("Tax")) type(c - 32, static_cast<unsigned char>(c));
  const std::int32_t oneLine = item.rect.bottom - item.rect.top;
  type(VK_RETURN, 13);
  for (const char c : std::string("invoice")) type(c - 32, static_cast<unsigned char>(c));
  ASSERT_EQ(doc->pane->Editor(), editor) << "Return types a line end";
  const std::int32_t twoLines = item.rect.bottom - item.rect.top;
  EXPECT_EQ(editor->LineCount(), 2);
  EXPECT_NEAR(twoLines - oneLine, editor->lineHeight / doc->pane->zoom, 1);
  EXPECT_EQ(item.rect.top, 200);
  for (int i = 0; i < 8; ++i) type(VK_BACK, 8);
  EXPECT_EQ(item.rect.bottom - item.rect.top, oneLine);
  type(VK_RETURN, 13);
  for (const char c : std::string("invoice")) type(c - 32, static_cast<unsigned char>(c));
  type(0, 3);  // Enter
  EXPECT_EQ(doc->pane->Editor(), nullptr);
  EXPECT_EQ(item.text, "Tax\rinvoice");
  EXPECT_EQ(item.rect.bottom - item.rect.top, twoLines);
  EXPECT_TRUE(doc->modified);
}

TEST_F(FormsDesignerTest, TheWindowsMouseClicksAToolAndDrawsARectangle) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  ws.RunUntilIdle();
  const auto screen = [&](const CPane& pane, Point own) {
    return ws.ClientToScreen(doc->window->hwnd, {own.x - pane.originH, own.y - pane.originV});
  };
  CPane* tool = doc->GetPane(4);
  ASSERT_NE(tool, nullptr);
  host.Click(screen(*tool, {(tool->frame.left + tool->frame.right) / 2, (tool->frame.top + tool->frame.bottom) / 2}));
  RunScriptedInput();
  EXPECT_EQ(doc->pane->tool, kRectTool);
  const float zoom = doc->pane->zoom;
  host.MouseDown(screen(*doc->pane, {std::int32_t(40 * zoom), std::int32_t(30 * zoom)}));
  host.MouseMove(screen(*doc->pane, {std::int32_t(100 * zoom), std::int32_t(60 * zoom)}));
  host.MouseUp(screen(*doc->pane, {std::int32_t(160 * zoom), std::int32_t(90 * zoom)}));
  RunScriptedInput();
  ASSERT_EQ(doc->Items().size(), 1u);
  EXPECT_EQ(doc->Items()[0]->rect, (Rect{40, 30, 160, 90}));
  EXPECT_EQ(doc->pane->tool, kArrowTool);
  // Tab, typed at the window, selects the next item.
  DrawWith(*doc, kRectTool, {200, 30}, {260, 90});
  host.Click(screen(*doc->pane, {std::int32_t(50 * zoom), std::int32_t(40 * zoom)}));
  RunScriptedInput();
  ASSERT_TRUE(doc->Items()[0]->selected);
  host.Key(VK_TAB, 9);
  RunScriptedInput();
  EXPECT_FALSE(doc->Items()[0]->selected);
  EXPECT_TRUE(doc->Items()[1]->selected);
}

TEST_F(FormsDesignerTest, TheArrowMovesResizesAndSelectsByMarquee) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  FormItemList& items = doc->Items();
  doc->showGuides = false;  // no snapping in this test
  DrawWith(*doc, kRectTool, {20, 20}, {60, 60});
  DrawWith(*doc, kRectTool, {100, 20}, {140, 60});
  ASSERT_EQ(items.size(), 2u);

  // A drag of the selected second rectangle moves it; undo moves it back.
  DragFrom(*doc, {120, 59}, {130, 89});
  EXPECT_EQ(items[1]->rect, (Rect{110, 50, 150, 90}));
  EXPECT_FALSE(items[0]->IsSelected());
  doc->DoCommand(kUndo);
  EXPECT_EQ(items[1]->rect, (Rect{100, 20, 140, 60}));
  doc->DoCommand(kUndo);
  EXPECT_EQ(items[1]->rect, (Rect{110, 50, 150, 90}));

  // Its bottom-right handle resizes it.
  DragFrom(*doc, {150, 90}, {170, 100});
  EXPECT_EQ(items[1]->rect, (Rect{110, 50, 170, 100}));
  doc->DoCommand(kUndo);
  EXPECT_EQ(items[1]->rect, (Rect{110, 50, 150, 90}));

  // A marquee around both selects both; one that only touches selects with Ctrl alone.
  DragFrom(*doc, {0, 0}, {200, 150});
  EXPECT_TRUE(items[0]->IsSelected() && items[1]->IsSelected());
  DragFrom(*doc, {0, 0}, {30, 30});
  EXPECT_FALSE(items[0]->IsSelected() || items[1]->IsSelected());
  DragFrom(*doc, {0, 0}, {30, 30}, false, true);
  EXPECT_TRUE(items[0]->IsSelected());
  EXPECT_FALSE(items[1]->IsSelected());
  // Shift flips what the band counts; a click on an empty spot without Shift deselects.
  DragFrom(*doc, {0, 0}, {200, 150}, true);
  EXPECT_FALSE(items[0]->IsSelected());
  EXPECT_TRUE(items[1]->IsSelected());

  // An invisible item is not hit and not counted while invisibles are hidden.
  items[0]->invisible = 1;
  doc->DoCommand(13008);
  DragFrom(*doc, {0, 0}, {200, 150});
  EXPECT_FALSE(items[0]->IsSelected());
  std::int16_t code = 0;
  EXPECT_EQ(doc->pane->HitTest({40, 40}, code), nullptr);
}

TEST_F(FormsDesignerTest, AMovedEdgeSnapsToAnotherItemsEdge) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  FormItemList& items = doc->Items();
  DrawWith(*doc, kRectTool, {20, 20}, {60, 60});
  DrawWith(*doc, kRectTool, {100, 100}, {140, 140});
  // Dropped 2 units right of the first's left edge: it snaps level with it.
  DragFrom(*doc, {120, 120}, {42, 200});
  EXPECT_EQ(items[1]->rect.left, 20);
  // Ctrl reverses the guides: no snapping.
  DragFrom(*doc, {40, 180}, {42, 180}, false, true);
  EXPECT_EQ(items[1]->rect.left, 22);
}

TEST_F(FormsDesignerTest, FormatsApplyToTheSelectionOrTheDefaultAndUndo) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  FormItemList& items = doc->Items();
  DrawWith(*doc, kRectTool, {20, 20}, {60, 60});
  doc->DoCommand(1403);  // 2 Points
  EXPECT_EQ(items[0]->penWidth, 2.0f);
  doc->DoCommand(10203);  // fill opacity 30%
  EXPECT_EQ(items[0]->fillOpacity, 30);
  doc->DoCommand(kUndo);
  EXPECT_EQ(items[0]->fillOpacity, 100);
  EXPECT_EQ(items[0]->penWidth, 2.0f) << "only the last change is undone";

  // First Page Only on an item that is Not on Last Page clears the not-on attribute;
  // choosing it again clears First Page Only.
  items[0]->notOnLastPage = 1;
  doc->DoCommand(2050);
  EXPECT_TRUE(items[0]->firstPageOnly);
  EXPECT_FALSE(items[0]->notOnLastPage);
  doc->DoCommand(2050);
  EXPECT_FALSE(items[0]->firstPageOnly);

  // With nothing selected the default format changes: the next item takes it.
  doc->pane->DeselectAllBut(nullptr);
  const float before = DefaultFormatItem().penWidth;
  doc->DoCommand(1405);  // 4 Points
  EXPECT_EQ(DefaultFormatItem().penWidth, 4.0f);
  EXPECT_EQ(items[0]->penWidth, 2.0f);
  DrawWith(*doc, kRectTool, {100, 100}, {120, 120});
  EXPECT_EQ(items.back()->penWidth, 4.0f);
  doc->DoCommand(1405);
  doc->pane->DeselectAllBut(nullptr);
  doc->DoCommand(1403);
  doc->DoCommand(kUndo);
  EXPECT_EQ(DefaultFormatItem().penWidth, 4.0f);
  DefaultFormatItem().penWidth = before;
}

TEST_F(FormsDesignerTest, TypeStyleMakesOneUndoableFormat) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kTextTool, {20, 20}, {120, 40});
  doc->pane->Editor()->SetText("Invoice");
  doc->pane->EndInPlaceEdit();
  FormItemList& items = doc->Items();
  ASSERT_EQ(items.size(), 1u);
  items[0]->selected = true;
  RunAnswering<CMacFontForm>(
      [](CMacFontForm& font) {
        font.SetChecked(4, true);  // Bold
        font.DoCommand(std::int32_t(kItemHitBit | 4));
        font.HitDefaultButton();
      },
      VK_SHIFT, [&] {
        doc->DoCommand(13099);
        return true;
      });
  EXPECT_EQ(items[0]->style & kStyleBold, kStyleBold);
  doc->DoCommand(kUndo);
  EXPECT_EQ(items[0]->style & kStyleBold, 0);
}

TEST_F(FormsDesignerTest, AListsDoubleClickAndFormOptionsOpenTheirWindows) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kListTool, {20, 100}, {400, 300});
  ASSERT_EQ(doc->Items().size(), 1u);
  // A double click opens the column editor, whose List Options opens the options.
  doc->pane->Press({200, 200}, false, false, 2);
  doc->pane->Release({200, 200});
  ASSERT_NE(doc->pane->ListEditor(), nullptr);
  bool listShown = false;
  RunAnswering<CListOptions>([&](CListOptions&) { listShown = true; }, VK_ESCAPE, [&] {
    doc->pane->ListEditor()->DoCommand(13003);
    return true;
  });
  EXPECT_TRUE(listShown);
  doc->pane->Press({600, 600}, false, false);
  doc->pane->Release({600, 600});
  EXPECT_EQ(doc->pane->ListEditor(), nullptr);
  bool optionsShown = false;
  RunAnswering<CFormOptions>([&](CFormOptions&) { optionsShown = true; }, VK_ESCAPE, [&] {
    doc->DoCommand(13002);
    return true;
  });
  EXPECT_TRUE(optionsShown);
}

TEST_F(FormsDesignerTest, AListIsResizedByItsElasticColumnAndDrawnWithItsColumns) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kListTool, {20, 40}, {420, 160});
  ASSERT_EQ(doc->Items().size(), 1u);
  auto& list = static_cast<CListItem&>(*doc->Items()[0]);
  ASSERT_EQ(list.columns.size(), 1u);
  EXPECT_EQ(list.columns[0].width, 400) << "a new list's one column is elastic and fills it";
  EXPECT_EQ(list.columns[0].name, "Column1");

  // Three more columns, the elastic one second; then a drag of the corner handle.
  list.columns[0].width = 120;
  list.columns[0].elastic = 0;
  list.columns[0].expression = "Detail.Description";
  for (const char* expression : {"Detail.Qty", "Detail.Price", "Detail.Amount"}) {
    CListColumn column;
    list.NameNewColumn(column);
    column.expression = expression;
    column.width = 80;
    column.alignment = -1;
    list.columns.push_back(column);
  }
  list.columns[1].elastic = 1;
  list.columns[1].width = 120;
  DragFrom(*doc, {420, 160}, {460, 180});
  EXPECT_EQ(list.rect, (Rect{20, 40, 460, 180}));
  EXPECT_EQ(list.columns[1].width, 160);
  doc->DoCommand(kUndo);
  EXPECT_EQ(list.rect, (Rect{20, 40, 420, 160}));
  EXPECT_EQ(list.columns[1].width, 120);
  // Dragged narrower than its other columns, it keeps room for them.
  DragFrom(*doc, {420, 160}, {200, 160});
  EXPECT_EQ(list.rect, (Rect{20, 40, 300, 160}));
  EXPECT_EQ(list.columns[1].width, 0);
  doc->DoCommand(kUndo);

  // Columns narrower than the list leave grey beyond them; names or formulas show.
  list.columns[3].width = 40;
  list.columns[1].width = 100;
  doc->pane->DeselectAllBut(nullptr);
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  ExpectGolden(*image, "list_with_formulas", "formdesign");
  doc->DoCommand(13006);
  ws.RunUntilIdle();
  image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  ExpectGolden(*image, "list_with_names", "formdesign");
}

TEST_F(FormsDesignerTest, TheColumnEditorAddsClearsAndResizesColumns) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kListTool, {20, 40}, {320, 160});
  auto& list = static_cast<CListItem&>(*doc->Items()[0]);
  doc->pane->Press({100, 100}, false, false, 2);
  doc->pane->Release({100, 100});
  CListItemPane* editor = doc->pane->ListEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(list.editing);
  EXPECT_FALSE(list.IsSelected());

  // New: the elastic column gives up room; the new column is selected.
  editor->DoCommand(kNewColumn);
  editor->DoCommand(kNewColumn);
  ASSERT_EQ(list.columns.size(), 3u);
  EXPECT_EQ(ColumnWidths(list), (std::vector<std::int16_t>{108, 96, 96}));
  EXPECT_EQ(list.selectedColumn, 3);
  EXPECT_EQ(list.columns[2].name, "Column3");
  // The first column's edge dragged left by 20 widens the second; with Ctrl it does not.
  editor->Press({108, 60}, false);
  editor->Release({88, 60});
  EXPECT_EQ(ColumnWidths(list), (std::vector<std::int16_t>{88, 116, 96}));
  editor->Press({88, 60}, true);
  editor->Release({78, 60});
  EXPECT_EQ(ColumnWidths(list), (std::vector<std::int16_t>{78, 116, 96}));
  // The heading line follows the pointer.
  editor->Press({30, 16}, false);
  editor->Release({30, 24});
  EXPECT_EQ(list.headingHeight, 24);
  // Ctrl+click makes a column the elastic one; a column dragged past its neighbours' edges
  // changes places with them, and an alignment command aligns it.
  editor->Press({150, 60}, true);
  EXPECT_EQ(list.columns[1].elastic, 1);
  EXPECT_EQ(list.columns[0].elastic, 0);
  const auto names = [&] {
    std::string all;
    for (const CListColumn& column : list.columns) all += column.name.back();
    return all;
  };
  editor->Press({40, 60}, false);
  editor->Release({250, 60});
  EXPECT_EQ(names(), "231");
  EXPECT_EQ(list.selectedColumn, 3);
  editor->DoCommand(kColumnRight);
  EXPECT_EQ(list.columns[2].alignment, -1);
  editor->Press({250, 60}, false);
  editor->Release({10, 60});
  EXPECT_EQ(names(), "123");
  EXPECT_EQ(list.selectedColumn, 1);

  // Clear takes the selected column out; Undo and Redo through the document.
  editor->Press({100, 60}, false);
  EXPECT_EQ(list.selectedColumn, 2);
  editor->DoCommand(21);
  EXPECT_EQ(ColumnWidths(list), (std::vector<std::int16_t>{78, 96}));
  EXPECT_EQ(list.selectedColumn, -1);
  doc->DoCommand(kUndo);
  EXPECT_EQ(ColumnWidths(list), (std::vector<std::int16_t>{78, 116, 96}));
  EXPECT_EQ(list.selectedColumn, 2);
  doc->DoCommand(kUndo);
  EXPECT_EQ(list.columns.size(), 2u);
  doc->DoCommand(kUndo);
  // A double click edits the column's calculation and name.
  RunAnswering<CFieldDialog>(
      [](CFieldDialog& window) {
        window.SetTextString(CFieldDialog::E_CALCULATION, "index * 2");
        window.SetTextString(CFieldDialog::E_RESULT, "Doubled");
        window.HitDefaultButton();
      },
      VK_SHIFT, [&] {
        editor->Press({250, 60}, false, 2);
        return true;
      });
  EXPECT_EQ(list.columns[2].expression, "index * 2");
  EXPECT_EQ(list.columns[2].name, "Doubled");
  editor->Press({250, 60}, false);
  editor->Release({250, 60});
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  ExpectGolden(*image, "list_column_editor", "formdesign");

  // Tab steps to the heading row after the last column.
  list.selectedColumn = 3;
  CMachineEvent tab{};
  editor->DoKeyDown(9, tab);
  EXPECT_EQ(list.selectedColumn, 0);

  // A command of the designer that takes the list away closes its editor.
  doc->pane->Press({600, 600}, false, false);
  doc->pane->Release({600, 600});
  DrawWith(*doc, kListTool, {20, 300}, {200, 400});
  doc->pane->Press({100, 350}, false, false, 2);
  doc->pane->Release({100, 350});
  ASSERT_NE(doc->pane->ListEditor(), nullptr);
  doc->pane->ListEditor()->DoCommand(kFMSelectAll);
  doc->pane->ListEditor()->DoCommand(kFMCut);
  EXPECT_EQ(doc->pane->ListEditor(), nullptr);
  EXPECT_TRUE(doc->Items().empty());
  doc->DoCommand(kUndo);
  ASSERT_EQ(doc->Items().size(), 2u);
  doc->pane->Press({100, 100}, false, false, 2);
  doc->pane->Release({100, 100});

  // Closing fits the list to its columns.
  doc->pane->Press({600, 600}, false, false);
  doc->pane->Release({600, 600});
  EXPECT_EQ(doc->pane->ListEditor(), nullptr);
  EXPECT_FALSE(list.editing);
  EXPECT_EQ(list.rect, (Rect{20, 40, 310, 160}));
}

TEST_F(FormsDesignerTest, AFieldsDoubleClickEditsItsCalculation) {
  StCurrentSchema schema(&CurrentSchema());  // the records' fields
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  doc->DoCommand(128 + kFieldTool);
  doc->pane->Press({20, 20}, false, true);  // Ctrl: the window does not open at once
  doc->pane->Release({200, 40});
  ASSERT_EQ(doc->Items().size(), 1u);
  auto& field = static_cast<CFieldItem&>(*doc->Items()[0]);
  RunAnswering<CFieldDialog>(
      [](CFieldDialog& window) {
        window.SetTextString(CFieldDialog::E_CALCULATION, "1 + 2");
        window.SetTextString(CFieldDialog::E_RESULT, "Three");
        window.HitDefaultButton();
      },
      VK_SHIFT, [&] {
        doc->pane->Press({100, 30}, false, false, 2);
        doc->pane->Release({100, 30});
        return true;
      });
  EXPECT_EQ(field.expression, "1 + 2");
  EXPECT_EQ(field.name, "Three");
  EXPECT_TRUE(doc->modified);
  // The window lists the insert-name list in its groups: the invoice's transaction fields
  // first, the printing names and the field's own name after them.
  std::vector<std::string> listed;
  RunAnswering<CFieldDialog>(
      [&](CFieldDialog& window) {
        if (auto* names = dynamic_cast<CTextRowsPane*>(window.GetPane(CFieldDialog::L_FIELDS))) listed = names->rows;
        window.HitDefaultButton();
      },
      VK_SHIFT, [&] {
        doc->DoCommand(kFMModify);
        return true;
      });
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front().rfind("Transaction.", 0), 0u) << listed.front();
  const auto at = [&](const std::string& name) { return std::find(listed.begin(), listed.end(), name) - listed.begin(); };
  EXPECT_LT(at("Name.Code"), at("Page"));
  EXPECT_LT(at("Page"), at("Three"));
  EXPECT_LT(at("Three"), std::ptrdiff_t(listed.size()));
}

// Insert Name, while a text is typed in place, pops up the layout's names and puts the
// chosen one into the text as an embedded expression; a layout without records offers the
// printing names first.
TEST_F(FormsDesignerTest, InsertNamePutsTheChosenNameIntoTheTextBeingTyped) {
  CFMDoc* doc = NewFormDocument(MakeFourCharCode("REPT"));
  ASSERT_NE(doc, nullptr);
  ws.RunUntilIdle();
  DrawWith(*doc, kTextTool, {20, 20}, {220, 40});
  ASSERT_NE(doc->pane->Editor(), nullptr);
  doc->pane->Editor()->SetText("Copy ");
  doc->pane->Editor()->SetSelection(5, 5);
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kFMInsertName));
  host.Key(VK_DOWN, 0, 10);
  host.Key(VK_RETURN, '\r', 10);
  doc->pane->Editor()->DoCommand(kFMInsertName);
  ASSERT_NE(doc->pane->Editor(), nullptr) << "the text is still being typed";
  EXPECT_EQ(doc->pane->Editor()->GetText(), "Copy \xC2\xAB" "Copy\xC2\xBB");
  host.Key(VK_ESCAPE, 27, 10);
  doc->pane->Editor()->DoCommand(kFMInsertName);
  EXPECT_EQ(doc->pane->Editor()->GetText(), "Copy \xC2\xAB" "Copy\xC2\xBB") << "no choice, no change";
  doc->pane->EndInPlaceEdit();
  EXPECT_EQ(static_cast<CTextItem&>(*doc->Items()[0]).text, "Copy \xC2\xAB" "Copy\xC2\xBB");
  gBartender->UpdateMenus();
  EXPECT_FALSE(IsMenuCommandEnabled(kFMInsertName)) << "only while a text is typed";
}

TEST_F(FormsDesignerTest, PrintTestPrintsTheLayoutAsItStands) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kRectTool, {20, 20}, {60, 60});
  bool shown = false;
  RunAnswering<CFormTest>([&](CFormTest&) { shown = true; }, VK_ESCAPE, [&] {
    doc->DoCommand(kFMPrint);
    return true;
  });
  EXPECT_TRUE(shown) << "the Test Form window opens on the layout";
  ASSERT_FALSE(doc->autosavePath.empty());
  FormLayout printed;
  std::string error;
  Owned<CXDataFile> data(new CXDataFile(doc->autosavePath.c_str()));
  ASSERT_TRUE(ReadFormLayout(*data, printed, false, error)) << error;
  ASSERT_EQ(printed.sections[0].size(), 1u) << "the unsaved rectangle is printed";
  EXPECT_TRUE(doc->modified);
}

TEST_F(FormsDesignerTest, CtrlDoubleClickEditsAnItemsTipsAndLink) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kRectTool, {20, 20}, {120, 60});
  CFormItem& item = *doc->Items()[0];
  const auto edit = [&](const std::string& tip, const std::string& link, const std::string& key) {
    RunAnswering<CFormItemMetaProps>(
        [&](CFormItemMetaProps& window) {
          window.SetTextString(CFormItemMetaProps::E_TTIP, tip);
          window.SetTextString(CFormItemMetaProps::E_LINK, link);
          window.SetTextString(CFormItemMetaProps::E_KEY, key);
          window.HitDefaultButton();
        },
        VK_SHIFT, [&] {
          doc->pane->Press({70, 40}, false, true, 2);
          doc->pane->Release({70, 40});
          return true;
        });
  };
  edit(std::string(80, 't'), "https://example.org/", "kx");
  ASSERT_TRUE(item.hints);
  EXPECT_EQ(item.hints->tooltip, std::string(63, 't'));
  EXPECT_EQ(item.hints->hotLink, "https://example.org/");
  EXPECT_EQ(item.hints->key, 'k');
  EXPECT_TRUE(doc->modified);
  // Four empty texts leave the item without hints.
  edit("", "", "");
  EXPECT_FALSE(item.hints);
}

TEST_F(FormsDesignerTest, ItemsCopiedInOneDesignerPasteIntoAnother) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kRectTool, {20, 20}, {60, 60});
  DrawWith(*doc, kTextTool, {20, 80}, {120, 96});
  doc->pane->Editor()->SetText("Invoice");
  doc->pane->EndInPlaceEdit();
  doc->DoCommand(3006);  // Select All
  doc->pane->DoCommand(kFMCopy);
  doc->pane->DoCommand(kFMCut);
  EXPECT_TRUE(doc->Items().empty());
  doc->DoCommand(kUndo);
  EXPECT_EQ(doc->Items().size(), 2u);

  CFMDoc* other = NewFormDocument(MakeFourCharCode("STMT"));
  ASSERT_NE(other, nullptr);
  other->pane->Press({300, 300}, false, false);
  other->pane->Release({300, 300});
  other->pane->DoCommand(kFMPaste);
  FormItemList& pasted = other->Items();
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(pasted[0]->rect, (Rect{250, 262, 290, 302})) << "centred on the last click";
  EXPECT_EQ(static_cast<CTextItem&>(*pasted[1]).text, "Invoice");
  EXPECT_TRUE(other->modified);
  other->DoCommand(kUndo);
  EXPECT_TRUE(pasted.empty());

  // Duplicate puts the copies 8 down and right, selected in place of the originals.
  doc->pane->DoCommand(kFMDuplicate);
  ASSERT_EQ(doc->Items().size(), 4u);
  EXPECT_EQ(doc->Items()[2]->rect, (Rect{28, 28, 68, 68}));
  EXPECT_FALSE(doc->Items()[0]->IsSelected());
}

TEST_F(FormsDesignerTest, FindSelectsTheNextItemHoldingTheTextOrOfThatNumber) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  std::int32_t y = 20;
  for (const char* text : {"Total", "Date", "Grand total"}) {
    DrawWith(*doc, kTextTool, {20, y}, {20, y});
    y += 40;
    doc->pane->Editor()->SetText(text);
    doc->pane->EndInPlaceEdit();
  }
  FormItemList& items = doc->Items();
  ASSERT_EQ(items.size(), 3u);
  SharedFindText() = "TOTAL";
  doc->FindItem(false);
  EXPECT_EQ(SelectedItems(items), (std::vector<CFormItem*>{items[0].get()}));
  doc->FindItem(false);
  EXPECT_EQ(SelectedItems(items), (std::vector<CFormItem*>{items[2].get()}));
  doc->FindItem(false);
  EXPECT_EQ(SelectedItems(items), (std::vector<CFormItem*>{items[0].get()})) << "round to the first";
  SharedFindText() = "2";
  doc->FindItem(false);
  EXPECT_EQ(SelectedItems(items), (std::vector<CFormItem*>{items[1].get()})) << "item number 2";
  SharedFindText() = "nowhere";
  doc->FindItem(false);
  EXPECT_TRUE(SelectedItems(items).empty());
  SharedFindText().clear();
}

TEST_F(FormsDesignerTest, ADroppedPictureFileBecomesAPictureItemAtThePoint) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  ImageSurface picture(40, 30);
  std::ofstream(folder / "logo.png", std::ios::binary) << picture.EncodePNG();
  std::ofstream(folder / "notes.png") << "not a picture";
  EXPECT_FALSE(doc->DropPictureFile((folder / "notes.png").string(), {100, 100}));
  ASSERT_TRUE(doc->DropPictureFile((folder / "logo.png").string(), {100, 100}));
  FormItemList& items = doc->Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->kind, kFormPictItem);
  EXPECT_EQ(items[0]->rect, (Rect{80, 85, 120, 115}));
  doc->DoCommand(kUndo);
  EXPECT_TRUE(items.empty());

  // A picture copied elsewhere is pasted at the paste point, undoably; other clipboard
  // bytes paste nothing.
  MClipboard& clipboard = gControls->Clipboard();
  clipboard.Clear();
  clipboard.SetData(kPictureClipFormat, "not a picture");
  doc->pane->lastClick = {200, 60};
  doc->DoCommand(kFMPaste);
  EXPECT_TRUE(items.empty());
  clipboard.Clear();
  clipboard.SetData(kPictureClipFormat, picture.EncodePNG());
  doc->DoCommand(kFMPaste);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->kind, kFormPictItem);
  EXPECT_EQ(items[0]->rect, (Rect{180, 45, 220, 75}));
  doc->DoCommand(kUndo);
  EXPECT_TRUE(items.empty());
  clipboard.Clear();
}

TEST_F(FormsDesignerTest, SectionsAreAddedChosenAndDeleted) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->SectionMenuText(), "1;(-;Add;(Delete");
  DrawWith(*doc, kRectTool, {20, 20}, {60, 60});
  doc->AddSection();
  EXPECT_EQ(doc->currentSection, 2u);
  EXPECT_TRUE(doc->Items().empty());
  for (int i = 0; i < 4; ++i) doc->AddSection();
  EXPECT_EQ(doc->SectionMenuText(), "1;2;3;4;5;6;(-;(Add;Delete");
  // The popup: line 1 is section 1.
  doc->SetPopupItem(CFMDoc::M_SECTION, 1);
  doc->ItemHit(CFMDoc::M_SECTION);
  EXPECT_EQ(doc->currentSection, 1u);
  EXPECT_EQ(doc->Items().size(), 1u);
  // A section holding items asks first; "Don't Delete" keeps it.
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_FALSE(doc->DeleteSection());
  EXPECT_EQ(doc->layout.sections.size(), 6u);
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_TRUE(doc->DeleteSection());
  EXPECT_EQ(doc->layout.sections.size(), 5u);
  // An empty one goes without a question.
  const std::size_t asked = TheHeadlessUIPort().Alerts().size();
  EXPECT_TRUE(doc->DeleteSection());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), asked);
}

TEST_F(FormsDesignerTest, SavedLayoutsReadBackAndAFailedWriteLosesNothing) {
  CFMDoc* doc = NewInvoice();
  ASSERT_NE(doc, nullptr);
  DrawWith(*doc, kRectTool, {20, 20}, {60, 60});
  doc->AddSection();
  DrawWith(*doc, kLineTool, {0, 10}, {200, 10});
  const std::string file = (folder / "Mine.invc").string();
  sSavePath = file;
  doc->DoCommand(kFMSave);
  EXPECT_FALSE(doc->modified);
  EXPECT_EQ(doc->path, file);
  EXPECT_EQ(CWindow::GetTitle(doc->window), "Mine.invc");

  FormLayout read;
  std::string error;
  Owned<CXDataFile> data(new CXDataFile(file.c_str()));
  ASSERT_TRUE(ReadFormLayout(*data, read, false, error)) << error;
  EXPECT_EQ(read.fileType, kInvoice);
  ASSERT_EQ(read.sections.size(), 2u);
  ASSERT_EQ(read.sections[0].size(), 1u);
  EXPECT_EQ(read.sections[0][0]->rect, (Rect{20, 20, 60, 60}));
  EXPECT_EQ(read.sections[1][0]->kind, kFormLineItem);
  EXPECT_EQ(read.formWidth, doc->layout.formWidth);

  // A write that cannot be made leaves the file, the path and the modified mark.
  const std::string saved = ReadBytes(file);
  DrawWith(*doc, kRectTool, {100, 100}, {140, 140});
  std::ofstream(folder / "plain") << "a file, not a folder";
  EXPECT_FALSE(doc->SaveToSpec((folder / "plain" / "Other.invc").string()));
  EXPECT_TRUE(doc->modified);
  EXPECT_EQ(doc->path, file);
  EXPECT_EQ(ReadBytes(file), saved);

  // An autosave after 30 seconds keeps the document modified.
  host.AdvanceClock(1800 * 17);
  std::uint32_t wanted = kIdleWantsNothing;
  doc->Dawdle(wanted);
  ASSERT_FALSE(doc->autosavePath.empty());
  EXPECT_TRUE(fs::exists(doc->autosavePath));
  EXPECT_TRUE(doc->modified);
  const std::string autosave = doc->autosavePath;

  // Opening the saved file shows what was saved, titled with its name.
  doc->closeDecided = true;
  doc->Close(false);
  EXPECT_FALSE(fs::exists(autosave)) << "the autosave goes with its window";
  CFMDoc* opened = OpenFormDocument(file, 1);  // as the form errors window points at an object
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->formType, kInvoice);
  ASSERT_EQ(opened->Items().size(), 1u);
  EXPECT_EQ(SelectedItems(opened->Items()), (std::vector<CFormItem*>{opened->Items()[0].get()}));
  EXPECT_EQ(opened->layout.sections.size(), 2u);
  EXPECT_EQ(CWindow::GetTitle(opened->window), "Mine.invc");
  EXPECT_FALSE(opened->modified);
  EXPECT_EQ(OpenFormDocument(file), opened) << "a second open brings it forward";
  // The open designer asked again for an object selects it, though its window is in front.
  opened->pane->DeselectAllBut(nullptr);
  EXPECT_EQ(OpenFormDocument(file, 1), opened);
  EXPECT_EQ(SelectedItems(opened->Items()), (std::vector<CFormItem*>{opened->Items()[0].get()}));

  // A file that is no layout does not open.
  std::ofstream(folder / "Broken.invc") << "not a layout";
  const std::size_t open = OpenFormDocuments().size();
  EXPECT_EQ(OpenFormDocument((folder / "Broken.invc").string()), nullptr);
  EXPECT_EQ(OpenFormDocuments().size(), open);
}

TEST_F(FormsDesignerTest, TheStandardInvoiceIsDrawnInTheDesigner) {
  RegisterStandardPluginsResource();
  InstallStandardPlugInsExtractor(&ExtractStandardPlugins);
  SetUpPlugInFolders();
  const fs::path invoice = fs::path(PlugInFolderSpec(PlugInFolder::StandardForms).GetPathString()) / "Invoice.invc";
  ASSERT_TRUE(fs::exists(invoice)) << invoice;
  CFMDoc* doc = OpenFormDocument(invoice.string());
  ASSERT_NE(doc, nullptr);
  EXPECT_GT(doc->Items().size(), 10u);
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  ExpectGolden(*image, "standard_invoice", "formdesign");
  InstallStandardPlugInsExtractor(nullptr);
}

}  // namespace

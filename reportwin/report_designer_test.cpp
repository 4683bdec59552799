// The report designer on the headless host over the sample: File > New > Report opens a new
// report; parts and columns appended and one deleted; the bar's rows level with the body's
// and the ruler's columns with its slots (golden picture); Save names a file in the custom
// Reports folder; File > Open shows the same report again (an open one comes forward) and
// the saved file runs; closing a changed report asks to save; a missing file does not open.
#include "reportwin/report_designer.h"
#include "reportwin/column_settings_window.h"
#include "reportwin/part_settings_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/command_dispatch.h"
#include "app/document_commands.h"
#include "controls/scroll_pane.h"
#include "platform/ui_port.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reportwin/report_body_pane.h"
#include "reportwin/report_column_ruler.h"
#include "reportwin/report_document_windows.h"
#include "reportwin/report_pane_divider.h"
#include "reportwin/report_part_bar.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/view.h"
#include "dialogs/report_folder_test_fixture.h"

namespace {

constexpr std::int32_t kNewReport = 12601;

std::string sSavePath, sOffered;
bool AnswerSave(CFileSpec& spec, ConstStr255Param, ConstStr255Param, const FourCharCode*, int) {
  sOffered = spec.GetPathString();
  return !sSavePath.empty() && spec.SetPath(sSavePath.c_str());
}

class ReportDesignerTest : public ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    if (HasFatalFailure()) return;
    dialogs.askSave = AnswerSave;
    SetTextFileDialogs(&dialogs);
  }
  void TearDown() override {
    SetTextFileDialogs(nullptr);
    sSavePath.clear();
    ReportFolderTest::TearDown();
  }
  CRGForm* NewReport() {
    const std::size_t before = OpenReportWindows().size();
    EXPECT_TRUE(DispatchAppCommand(kNewReport).ran);
    return OpenReportWindows().size() == before + 1 ? OpenReportWindows().back() : nullptr;
  }
  // A pane's rectangle in its window's client coordinates.
  static Rect InWindow(const CPane& pane, const Rect& r) { return r.Offset(-pane.originH, -pane.originV); }
  static Point InPane(const CPane& pane, Point p) { return {p.x + pane.originH, p.y + pane.originV}; }
  TextFileDialogs dialogs;
};

TEST_F(ReportDesignerTest, ANewReportIsDesignedSavedReopenedAndRun) {
  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->body && form->ruler && form->bar);
  EXPECT_EQ(CWindow::GetTitle(form->window), "Untitled Report");
  ASSERT_EQ(form->report.parts.size(), 1u);
  ASSERT_EQ(form->report.columns.size(), 1u);
  EXPECT_EQ(form->report.columns[0].ident, "COL1");
  EXPECT_EQ(form->report.reportFlags, kNewReportFlags);

  // Append Part three times and Append Column twice; each new one is selected.
  for (int i = 0; i < 3; ++i) form->DoCommand(kDesignerAppendPart);
  EXPECT_EQ(form->selection.firstPart, 4);
  for (int i = 0; i < 2; ++i) form->DoCommand(kDesignerAppendColumn);
  EXPECT_EQ(form->selection.firstColumn, 3);
  ASSERT_EQ(form->report.parts.size(), 4u);
  ASSERT_EQ(form->report.columns.size(), 3u);
  EXPECT_EQ(form->report.columns[2].ident, "COL3");
  EXPECT_TRUE(form->modified);

  // The parts: a heading, an account line, a part to delete, a line; column 1 the code.
  form->report.parts[0].SetSpecText("Designer Heading");
  form->report.parts[1].partKind = kPartAccountsOfType;
  form->report.parts[1].SetSpecText("IN");
  form->report.parts[2].SetSpecText("Deleted");
  form->report.parts[3].partKind = kPartLine;
  form->report.columns[0].columnType = 0;
  form->report.columns[0].heading = "Code";
  form->report.columns[1].heading = "Amount";
  form->SetSelection({});
  // A click comes in the pane's coordinates, a move of the mouse in the window's.
  const Rect third = form->bar->RowRect(3);
  form->bar->DoClick({third.left + 30, third.top + 5}, CMachineEvent());
  EXPECT_EQ(form->selection.firstPart, 3);
  // Dragging down with the button held moves the single selection along.
  const Rect fourth = InWindow(*form->bar, form->bar->RowRect(4));
  gMouseButtonDown = true;
  form->bar->MouseMoved({fourth.left + 30, fourth.top + 5}, nullptr);
  gMouseButtonDown = false;
  form->bar->DoMouseUp(CMachineEvent());
  EXPECT_EQ(form->selection.firstPart, 4);
  EXPECT_EQ(form->selection.lastPart, 4);
  form->bar->DoClick({third.left + 30, third.top + 5}, CMachineEvent());
  form->DoCommand(kDesignerDelete);
  ASSERT_EQ(form->report.parts.size(), 3u);
  EXPECT_EQ(form->report.parts[2].partKind, kPartLine);
  EXPECT_TRUE(form->selection.Empty());

  // A click in the body selects a cell position; Down moves it a part down.
  const Rect slot = form->body->CellRect(2, 2);
  form->body->DoClick({slot.left + 4, slot.top + 4}, CMachineEvent());
  EXPECT_EQ(form->selection.cellColumn, 2);
  EXPECT_EQ(form->selection.cellPart, 2);
  form->DoKeyDown(31, CMachineEvent());
  EXPECT_EQ(form->selection.cellPart, 3);
  form->SetSelection({});

  // Bar rows are level with body rows, ruler columns with body slots.
  for (std::int32_t p = 1; p <= 3; ++p) {
    const Rect row = InWindow(*form->bar, form->bar->RowRect(p));
    const Rect cell = InWindow(*form->body, form->body->CellRect(1, p));
    EXPECT_EQ(row.top, cell.top) << "part " << p;
  }
  for (std::int32_t c = 1; c <= 3; ++c) {
    const Rect cell = InWindow(*form->body, form->body->CellRect(c, 1));
    // The ruler's column under the slot's first and last pixel column.
    const std::int32_t left = cell.left + form->ruler->originH, right = cell.right - 1 + form->ruler->originH;
    EXPECT_EQ(form->ruler->ColumnAt(left), c);
    EXPECT_EQ(form->ruler->ColumnAt(right), c);
  }
  // In the ruler: a click selects column 1, Shift-click on 3 selects 1..3; dragging a
  // boundary sets the width in whole points, never below 1.
  const Rect first = InWindow(*form->body, form->body->CellRect(1, 1));
  const Rect last = InWindow(*form->body, form->body->CellRect(3, 1));
  Rect rulerFrame;
  form->ruler->GetFrame(rulerFrame);
  const std::int32_t strip = InWindow(*form->ruler, rulerFrame).bottom - 5;
  form->ruler->DoClick(InPane(*form->ruler, {first.left + 10, strip}), CMachineEvent());
  CMachineEvent shift;
  shift.kind = CMachineEvent::kMouse;
  shift.wParam = MK_SHIFT;
  form->ruler->DoClick(InPane(*form->ruler, {last.left + 10, strip}), shift);
  EXPECT_EQ(form->selection.firstColumn, 1);
  EXPECT_EQ(form->selection.lastColumn, 3);
  form->ruler->DoClick(InPane(*form->ruler, {first.right, strip}), CMachineEvent());
  gMouseButtonDown = true;
  form->ruler->MouseMoved({first.left - 40, strip}, nullptr);
  EXPECT_EQ(form->report.columns[0].width, 90) << "a width at or below 0 is ignored";
  form->ruler->MouseMoved({first.left + 60, strip}, nullptr);
  gMouseButtonDown = false;
  form->ruler->DoMouseUp(CMachineEvent{.where = {first.left + 60, strip}});
  EXPECT_EQ(form->report.columns[0].width, 60);
  form->report.columns[0].width = 90;
  form->SetSelection({});
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "report_designer", "reportwin");

  // Save asks for a name in the custom Reports folder and writes the file.
  const std::string path = reports + "/Designed Report.crep";
  sSavePath = path;
  form->DoCommand(kDesignerSave);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(sOffered, reports + "/Untitled Report.crep") << "the dialog opens in the custom Reports folder";
  EXPECT_FALSE(form->modified);
  EXPECT_EQ(CWindow::GetTitle(form->window), "Designed Report.crep");
  const CReportDocument saved = form->report;

  // File > Open of the file brings its open window forward; after closing, it opens anew
  // showing the same report.
  EXPECT_TRUE(OpenDocumentCommand(path));
  EXPECT_EQ(OpenReportWindows().size(), 1u);
  ASSERT_TRUE(form->Close(false));
  EXPECT_TRUE(OpenReportWindows().empty());
  EXPECT_TRUE(OpenDocumentCommand(path));
  ASSERT_EQ(OpenReportWindows().size(), 1u);
  CRGForm* again = OpenReportWindows().back();
  EXPECT_EQ(again->report.parts, saved.parts);
  EXPECT_EQ(again->report.columns, saved.columns);
  EXPECT_EQ(again->report.reportFlags, saved.reportFlags);
  EXPECT_FALSE(again->modified);

  // The saved report runs by name.
  std::string text;
  ReportRequest request;
  request.destination = 4;
  request.output = &text;
  request.from = request.to = 201;
  EXPECT_TRUE(RunReportFile("Designed Report", &request, nullptr));
  EXPECT_NE(text.find("Designer Heading"), std::string::npos) << text;
  ASSERT_TRUE(again->Close(false));
}

TEST_F(ReportDesignerTest, ClosingAChangedReportAsksToSave) {
  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  form->DoCommand(kDesignerAppendPart);
  ASSERT_TRUE(form->modified);
  TheHeadlessUIPort().QueueAnswer(2);  // Cancel
  EXPECT_FALSE(form->Close(false));
  ASSERT_EQ(OpenReportWindows().size(), 1u);
  // Save with the dialog cancelled keeps it open and changed.
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_FALSE(form->Close(false));
  EXPECT_TRUE(form->modified);
  // Save naming a file closes it, the file written.
  sSavePath = reports + "/Closed.crep";
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_TRUE(form->Close(false));
  EXPECT_TRUE(OpenReportWindows().empty());
  CReportDocument read;
  ASSERT_EQ(LoadReportFile(sSavePath, read), noErr);
  EXPECT_EQ(read.parts.size(), 2u);
}

TEST_F(ReportDesignerTest, SelectionCommandsActOnPartsColumnsAndCells) {
  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  form->DoCommand(kDesignerAppendPart);
  form->DoCommand(kDesignerSelectAll);
  EXPECT_EQ(form->selection.firstPart, 1);
  EXPECT_EQ(form->selection.lastPart, 2);
  // Duplicate needs exactly one; Tab with parts does nothing.
  form->DoCommand(kDesignerDuplicate);
  EXPECT_EQ(form->report.parts.size(), 2u);
  form->DoKeyDown(9, CMachineEvent());
  EXPECT_EQ(form->selection.lastPart, 2);
  // One column: Duplicate inserts COL2 right of it and selects it; Left moves back to COL1.
  form->SetSelection({});
  DesignerSelection column;
  column.SelectColumns(1, 1);
  form->SetSelection(column);
  form->DoCommand(kDesignerDuplicate);
  ASSERT_EQ(form->report.columns.size(), 2u);
  EXPECT_EQ(form->report.columns[1].ident, "COL2");
  EXPECT_EQ(form->selection.firstColumn, 2);
  form->DoKeyDown(28, CMachineEvent());
  EXPECT_EQ(form->selection.firstColumn, 1);
  // New with a column selected inserts before it.
  form->DoCommand(kDesignerNew);
  ASSERT_EQ(form->report.columns.size(), 3u);
  EXPECT_EQ(form->report.columns[0].ident, "COL3");
  // A cell position on a heading: Delete removes its cell and keeps the position.
  CRGCell cell;
  cell.partNumber = 1;
  cell.columnNumber = 2;
  ASSERT_TRUE(form->report.AddCell(cell));
  DesignerSelection position;
  position.SelectCell(2, 1);
  form->SetSelection(position);
  form->DoCommand(kDesignerDelete);
  EXPECT_TRUE(form->report.cells.empty());
  EXPECT_EQ(form->selection, position);
  // Enter with nothing selected does nothing.
  form->SetSelection({});
  form->DoKeyDown(3, CMachineEvent());
  EXPECT_TRUE(form->selection.Empty());
  form->closeDecided = true;
  ASSERT_TRUE(form->Close(false));
}

// Modify on a selected part or column opens its settings window; what OK writes is the
// designer's report, marked changed; Escape changes nothing.
TEST_F(ReportDesignerTest, ModifyOpensThePartAndColumnSettings) {
  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  form->DoCommand(kDesignerAppendPart);
  DesignerSelection part;
  part.SelectParts(2, 2);
  form->SetSelection(part);
  const auto heading = [](CRGPartForm& settings) {
    settings.SetTextString(CRGPartForm::E_HEADING, "Second heading");
    settings.ItemHit(CRGPartForm::E_HEADING);
    settings.HitDefaultButton();
  };
  RunAnswering<CRGPartForm>(heading, VK_SHIFT, [&] {
    form->DoCommand(kDesignerModify);
    return true;
  });
  EXPECT_EQ(form->report.parts[1].SpecText(), "Second heading");
  DesignerSelection column;
  column.SelectColumns(1, 1);
  form->SetSelection(column);
  const std::string before = form->report.columns[0].heading;
  RunAnswering<CRGColForm>([](CRGColForm& settings) { settings.SetTextString(CRGColForm::E_HEADING, "Changed"); },
                           VK_ESCAPE, [&] {
                             form->DoCommand(kDesignerModify);
                             return true;
                           });
  EXPECT_EQ(form->report.columns[0].heading, before);
  form->closeDecided = true;
  ASSERT_TRUE(form->Close(false));
}

TEST_F(ReportDesignerTest, AMissingOrRunOnlyFileDoesNotOpen) {
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_EQ(OpenReportDocumentWindow(reports + "/No Such Report.crep"), nullptr);
  CReportDocument runOnly;
  runOnly.parts.resize(1);
  runOnly.reportFlags |= kReportRunOnly;
  ASSERT_EQ(SaveReportFile(runOnly, reports + "/Run Only.crep"), noErr);
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_EQ(OpenReportDocumentWindow(reports + "/Run Only.crep"), nullptr);
  EXPECT_TRUE(OpenReportWindows().empty());
}

// A press on a cell's right edge drags its width: never narrower than its column, never over
// the next cell of the part; a click on the part it covers selects the wide cell.
TEST_F(ReportDesignerTest, ACellsEdgeDragsItsWidthUpToTheNextCell) {
  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  for (int i = 0; i < 3; ++i) form->DoCommand(kDesignerAppendColumn);
  CRGCell cell;
  cell.partNumber = 1;
  cell.text = "wide";
  for (std::int32_t column : {1, 4}) {
    cell.columnNumber = column;
    ASSERT_TRUE(form->report.AddCell(cell));
  }
  form->SetSelection({});
  const Rect first = form->body->CellRect(1, 1), second = form->body->CellRect(2, 1);
  const double s = form->Scale();
  EXPECT_FALSE(form->body->IsOnCellEdge({first.right - 10, first.top + 5}));
  EXPECT_FALSE(form->body->IsOnCellEdge({second.right - 1, second.top + 5})) << "no cell in column 2";
  const auto drag = [&](Point from, std::int32_t toX) {
    form->body->DoClick(from, CMachineEvent());
    gMouseButtonDown = true;
    form->body->MouseMoved({toX - form->body->originH, from.y - form->body->originV}, nullptr);
    gMouseButtonDown = false;
    form->body->DoMouseUp(CMachineEvent{.where = {toX - form->body->originH, from.y - form->body->originV}});
  };
  drag({first.right - 1, first.top + 5}, first.left + std::int32_t(150 * s));
  EXPECT_EQ(form->report.FindCell(1, 1)->extraWidth, 60);
  EXPECT_TRUE(form->modified);
  // The edge is now 60 points on; dragged far right it stops before the cell in column 4,
  // and dragged left of its column it keeps the column's width.
  const std::int32_t edge = first.right + ScaledUp(s, 60);
  EXPECT_TRUE(form->body->IsOnCellEdge({edge - 1, first.top + 5}));
  drag({edge - 1, first.top + 5}, first.left + std::int32_t(900 * s));
  EXPECT_EQ(form->report.FindCell(1, 1)->extraWidth, 180);
  drag({form->body->CellRect(3, 1).right - 1, first.top + 5}, first.left - 20);
  EXPECT_EQ(form->report.FindCell(1, 1)->extraWidth, 0);
  EXPECT_TRUE(form->selection.Empty()) << "a drag selects nothing";
  form->report.FindCell(1, 1)->extraWidth = 90;
  form->body->DoClick({second.left + 10, second.top + 5}, CMachineEvent());
  EXPECT_EQ(form->selection.cellColumn, 1) << "column 2 is under the wide cell";
}

// A modified report is autosaved once 1800 ticks have passed since the window opened (or
// the last autosave), not before, and its autosave file goes when the window closes.
TEST_F(ReportDesignerTest, AModifiedReportIsAutosavedAfterAWhile) {
  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  std::uint32_t wanted = kIdleWantsNothing;
  form->Dawdle(wanted);
  host.AdvanceClock(1800 * 17);
  form->Dawdle(wanted);
  EXPECT_TRUE(form->autosavePath.empty()) << "an unmodified report is not autosaved";
  EXPECT_EQ(wanted, kIdleWantsNothing) << "nor does it ask for idle time";
  form->DoCommand(kDesignerAppendPart);
  form->lastAutosave = ws.TickCount();
  host.AdvanceClock(1700 * 17);
  form->Dawdle(wanted);
  EXPECT_TRUE(form->autosavePath.empty()) << "too soon";
  EXPECT_EQ(wanted, 100u) << "it asks for idle time when the autosave is due";
  host.AdvanceClock(200 * 17);
  form->Dawdle(wanted);
  ASSERT_FALSE(form->autosavePath.empty());
  const std::string autosave = form->autosavePath;
  CReportDocument saved;
  ASSERT_EQ(LoadReportFile(autosave, saved), noErr);
  EXPECT_EQ(saved.parts.size(), 2u);
  EXPECT_TRUE(form->modified) << "an autosave is no save";
  form->closeDecided = true;
  ASSERT_TRUE(form->Close(false));
  EXPECT_FALSE(std::filesystem::exists(autosave));
}

// An autosave a crashed session left, renamed by the program's recovery, opens untitled
// and changed with the report it held; the file is gone, and saving asks for a name.
TEST_F(ReportDesignerTest, ARecoveredAutosaveOpensUntitledAndChanged) {
  CReportDocument left;
  left.parts.resize(3);
  left.columns.push_back(left.NewColumn());
  const std::string file = reports + "/Recovered Autosave Custom Report 1f 4194303.crep";
  ASSERT_EQ(SaveReportFile(left, file), noErr);
  CRGForm* form = OpenReportDocumentWindow(file);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(CWindow::GetTitle(form->window), "Recovered Autosaved Report \xE2\x80\xA2") << "changed";
  EXPECT_EQ(form->report.parts.size(), 3u);
  EXPECT_TRUE(form->modified) << "closing asks to save";
  EXPECT_FALSE(std::filesystem::exists(file));
  sSavePath = reports + "/Kept.crep";
  form->DoCommand(kDesignerSave);
  EXPECT_EQ(sOffered.substr(sOffered.rfind('/') + 1), "Untitled Report.crep") << "saving asks for a name";
  CReportDocument kept;
  ASSERT_EQ(LoadReportFile(sSavePath, kept), noErr);
  EXPECT_EQ(kept.parts.size(), 3u);
  form->closeDecided = true;
  ASSERT_TRUE(form->Close(false));
}

// The divider widens the bar by what it is dragged and narrows the body and the ruler by as
// much, their columns still level; it never leaves the bar narrower than its number box nor
// the body 100 pixels or narrower.
TEST_F(ReportDesignerTest, TheDividerTradesWidthBetweenTheBarAndTheBody) {
  const struct {
    std::int32_t dx, bar, body, moved;
  } steps[] = {{40, 150, 560, 40}, {-200, 150, 560, -129}, {-10, 21, 560, 0}, {470, 150, 560, 0}, {0, 150, 560, 0}};
  for (const auto& step : steps) EXPECT_EQ(DividerStep(step.dx, step.bar, step.body, 20), step.moved) << step.dx;

  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->divider, nullptr);
  const std::int32_t bar = form->bar->width, body = form->Scroller()->width, ruler = form->ruler->width;
  EXPECT_EQ(form->divider->MoveBy(300), 300);
  EXPECT_EQ(form->bar->width, bar + 300);
  EXPECT_EQ(form->Scroller()->width, body - 300);
  EXPECT_EQ(form->ruler->width, ruler - 300);
  const Rect slot = InWindow(*form->body, form->body->CellRect(1, 1));
  EXPECT_EQ(form->ruler->ColumnAt(slot.left + form->ruler->originH), 1) << "the ruler is level with the body";
  EXPECT_EQ(InWindow(*form->bar, form->bar->RowRect(1)).right, InWindow(*form->divider, form->divider->frame).left);
  EXPECT_EQ(form->divider->MoveBy(-1000), -(bar + 300 - ScaledUp(form->Scale(), 20) - 1));
  form->closeDecided = true;
  form->Close(false);
}

// Ctrl pressed on a boundary inside the selected columns gives them all that column's
// width, and they follow its drag; on a boundary outside the range only that column moves.
TEST_F(ReportDesignerTest, CtrlOnABoundaryWidensEverySelectedColumn) {
  CRGForm* form = NewReport();
  ASSERT_NE(form, nullptr);
  for (int i = 0; i < 4; ++i) form->DoCommand(kDesignerAppendColumn);
  form->report.columns[2].width = 50;
  DesignerSelection range;
  range.SelectColumns(2, 4);
  form->SetSelection(range);
  Rect rulerFrame;
  form->ruler->GetFrame(rulerFrame);
  const std::int32_t strip = InWindow(*form->ruler, rulerFrame).bottom - 5;
  CMachineEvent ctrl;
  ctrl.kind = CMachineEvent::kMouse;
  ctrl.wParam = MK_CONTROL;
  const auto press = [&](std::int32_t column, std::int32_t toWindowX) {
    const Rect slot = InWindow(*form->body, form->body->CellRect(column, 1));
    form->ruler->DoClick(InPane(*form->ruler, {slot.right, strip}), ctrl);
    if (toWindowX) {
      gMouseButtonDown = true;
      form->ruler->MouseMoved({toWindowX, strip}, nullptr);
      gMouseButtonDown = false;
    }
    // Released where the boundary now stands, or where it was dragged to.
    const std::int32_t at = toWindowX ? toWindowX : InWindow(*form->body, form->body->CellRect(column, 1)).right;
    form->ruler->DoMouseUp(CMachineEvent{.where = {at, strip}});
  };
  const auto widths = [&] {
    std::vector<std::int32_t> out;
    for (const CRGColumn& column : form->report.columns) out.push_back(column.width);
    return out;
  };
  press(3, 0);
  EXPECT_EQ(widths(), (std::vector<std::int32_t>{90, 50, 50, 50, 90}));
  const Rect third = InWindow(*form->body, form->body->CellRect(3, 1));
  press(3, third.left + ScaledUp(form->Scale(), 70));
  EXPECT_EQ(widths(), (std::vector<std::int32_t>{90, 70, 70, 70, 90}));
  const Rect fifth = InWindow(*form->body, form->body->CellRect(5, 1));
  press(5, fifth.left + ScaledUp(form->Scale(), 40));
  EXPECT_EQ(widths(), (std::vector<std::int32_t>{90, 70, 70, 70, 40}));
  form->closeDecided = true;
  form->Close(false);
}

}  // namespace

// The designer's clips: parts with their cells, columns and a cell copied as the report file
// stores them and pasted within one report and into another (placement, renumbering, the
// part limit, fonts, damaged clips); and in the designer window on the sample, Copy and
// Paste between two open reports, the second saved, read back and run, and Cut then Paste
// giving the report back.
#include "reportwin/report_designer_clipboard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/clipboard_window.h"
#include "app/document_commands.h"
#include "app/sample_app_test_fixture.h"
#include "dialogs/list_pane.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "reports/report_file.h"
#include "reports/report_test_fixture.h"
#include "reports/run/report_run.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_designer_test_util.h"
#include "reportwin/report_document_windows.h"
#include "storage/plugin_folders.h"
#include "ui/framework/bartender.h"

namespace {

CRGCell TextCell(std::int32_t part, std::int32_t column, const std::string& text) {
  CRGCell cell;
  cell.partNumber = part;
  cell.columnNumber = column;
  cell.text = text;
  return cell;
}

// Headings "H1".."Hn" over two columns, each with a cell on column 2 ("Cn").
CReportDocument Headings(int n) {
  CReportDocument report;
  for (int p = 1; p <= n; ++p) {
    CRGPart part;
    part.SetSpecText("H" + std::to_string(p));
    report.parts.push_back(part);
  }
  report.columns = {report.NewColumn()};
  report.columns.push_back(report.NewColumn());
  for (int p = 1; p <= n; ++p) report.AddCell(TextCell(p, 2, "C" + std::to_string(p)));
  return report;
}

DesignerPasteResult CopyPaste(const CReportDocument& from, const DesignerSelection& copied, CReportDocument& into,
                              DesignerSelection& at, std::int32_t maxParts = kMaxReportParts) {
  const DesignerClip clip = MakeDesignerClip(from, copied);
  EXPECT_FALSE(clip.format.empty());
  return PasteDesignerClip(clip.format, clip.bytes, into, at, maxParts);
}

TEST(DesignerClipTest, PartsGoBeforeTheSelectedPartWithTheirCells) {
  CReportDocument report = Headings(4);
  DesignerSelection at = Parts(1, 1);
  ASSERT_TRUE(CopyPaste(report, Parts(3, 4), report, at).pasted);
  ASSERT_EQ(report.parts.size(), 6u);
  const char* order[] = {"H3", "H4", "H1", "H2", "H3", "H4"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(report.parts[i].SpecText(), order[i]) << i;
  EXPECT_EQ(at, Parts(1, 2));
  // Every heading keeps its cell on column 2: the copies' and the moved ones'.
  ASSERT_EQ(report.cells.size(), 6u);
  const char* cells[] = {"C3", "C4", "C1", "C2", "C3", "C4"};
  for (std::int32_t p = 1; p <= 6; ++p) {
    const CRGCell* cell = report.FindCell(p, 2);
    ASSERT_NE(cell, nullptr) << p;
    EXPECT_EQ(cell->text, cells[p - 1]) << p;
  }
  // With nothing selected the parts go last.
  DesignerSelection none;
  CopyPaste(report, Parts(1, 1), report, none);
  EXPECT_EQ(report.parts.back().SpecText(), "H3");
  EXPECT_EQ(none, Parts(7, 7));
  EXPECT_EQ(report.FindCell(7, 2)->text, "C3");
  // A selection past the last part (left over from a longer report) pastes last too.
  DesignerSelection stale = Parts(20, 21);
  ASSERT_TRUE(CopyPaste(report, Parts(1, 1), report, stale).pasted);
  EXPECT_EQ(stale, Parts(8, 8));
  DesignerSelection staleColumns = Columns(9, 9);
  ASSERT_TRUE(CopyPaste(report, Columns(1, 1), report, staleColumns).pasted);
  EXPECT_EQ(staleColumns, Columns(3, 3));
}

// Everything a part, column and cell hold survives the clip: the sample report copied
// whole into an empty report is the same report.
TEST(DesignerClipTest, TheClipKeepsEveryFieldOfPartsCellsAndColumns) {
  const CReportDocument sample = SampleReport();
  CReportDocument copy;
  copy.fontList = sample.fontList;
  DesignerSelection at;
  ASSERT_TRUE(CopyPaste(sample, Columns(1, std::int32_t(sample.columns.size())), copy, at).pasted);
  at.Clear();
  ASSERT_TRUE(CopyPaste(sample, Parts(1, std::int32_t(sample.parts.size())), copy, at).pasted);
  EXPECT_EQ(copy.parts, sample.parts);
  EXPECT_EQ(copy.columns, sample.columns);
  EXPECT_EQ(copy.cells, sample.cells);
  ASSERT_TRUE(copy.parts[0].subSummary.has_value());
}

TEST(DesignerClipTest, CellsOfColumnsTheReportLacksAreDropped) {
  CReportDocument from = Headings(2);
  from.columns.push_back(from.NewColumn());
  from.AddCell(TextCell(1, 3, "third"));
  CReportDocument into = Headings(1);
  DesignerSelection at;
  ASSERT_TRUE(CopyPaste(from, Parts(1, 2), into, at).pasted);
  EXPECT_EQ(into.parts.size(), 3u);
  EXPECT_EQ(into.cells.size(), 3u);
  EXPECT_EQ(into.FindCell(2, 3), nullptr);
  EXPECT_EQ(into.FindCell(2, 2)->text, "C1");
}

TEST(DesignerClipTest, ThePartLimitStopsTakingPartsAndTheirCells) {
  CReportDocument from = Headings(3);
  CReportDocument into = Headings(2);
  DesignerSelection at = Parts(1, 1);
  const DesignerPasteResult result = CopyPaste(from, Parts(1, 3), into, at, 3);
  EXPECT_TRUE(result.pasted);
  EXPECT_TRUE(result.partsRefused);
  ASSERT_EQ(into.parts.size(), 3u);
  EXPECT_EQ(at, Parts(1, 1));
  // The part taken brings its cell; the cells of parts not taken land nowhere.
  EXPECT_EQ(into.cells.size(), 3u);
  EXPECT_EQ(into.FindCell(1, 2)->text, "C1");
  EXPECT_EQ(into.FindCell(2, 2)->text, "C1");
  EXPECT_EQ(into.FindCell(3, 2)->text, "C2");
  // At the limit nothing is taken and the report stays as it was.
  const CReportDocument full = into;
  at = Parts(1, 1);
  const DesignerPasteResult none = CopyPaste(from, Parts(1, 1), into, at, 3);
  EXPECT_FALSE(none.pasted);
  EXPECT_TRUE(none.partsRefused);
  EXPECT_EQ(into, full);
}

TEST(DesignerClipTest, ColumnsGoBeforeTheSelectedColumnWithFreeIdents) {
  CReportDocument from = Headings(1);
  from.columns[1].heading = "Second";
  CReportDocument into = Headings(2);
  into.columns[1].ident = "col2";
  DesignerSelection at = Columns(2, 2);
  ASSERT_TRUE(CopyPaste(from, Columns(1, 2), into, at).pasted);
  ASSERT_EQ(into.columns.size(), 4u);
  // COL1 and COL2 are taken (in any case): the pasted ones get the next free numbers.
  EXPECT_EQ(into.columns[1].ident, "COL3");
  EXPECT_EQ(into.columns[2].ident, "COL4");
  EXPECT_EQ(into.columns[2].heading, "Second");
  EXPECT_EQ(into.columns[3].ident, "col2");
  EXPECT_EQ(at, Columns(2, 3));
  // The cells of the old column 2 moved right with it; the pasted columns have none.
  EXPECT_EQ(into.FindCell(1, 4)->text, "C1");
  EXPECT_EQ(into.cells.size(), 2u);
  // One short of the designer's column limit only the first is taken.
  while (into.columns.size() < std::size_t(kMaxReportColumns - 1)) into.columns.push_back(into.NewColumn());
  at.Clear();
  const DesignerPasteResult full = CopyPaste(from, Columns(1, 2), into, at);
  EXPECT_TRUE(full.pasted);
  EXPECT_TRUE(full.columnsRefused);
  EXPECT_EQ(into.columns.size(), std::size_t(kMaxReportColumns));
  EXPECT_EQ(at, Columns(kMaxReportColumns, kMaxReportColumns));
}

TEST(DesignerClipTest, ACellReplacesTheCellOnTheSelectedPosition) {
  CReportDocument report = Headings(2);
  CRGCell* source = report.FindCell(1, 2);
  source->extraWidth = 40;
  source->ident = "Total";
  DesignerSelection at = Cell(2, 2);
  ASSERT_TRUE(CopyPaste(report, Cell(2, 1), report, at).pasted);
  EXPECT_EQ(at, Cell(2, 2));
  const CRGCell* pasted = report.FindCell(2, 2);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->text, "C1");
  EXPECT_EQ(pasted->ident, "Total");
  EXPECT_EQ(pasted->extraWidth, 0);
  EXPECT_EQ(report.cells.size(), 2u);
  // An empty position copies nothing; a cell clip needs a cell position to land on.
  EXPECT_TRUE(MakeDesignerClip(report, Cell(1, 1)).format.empty());
  const DesignerClip clip = MakeDesignerClip(report, Cell(2, 1));
  DesignerSelection part = Parts(1, 1);
  EXPECT_FALSE(PasteDesignerClip(clip.format, clip.bytes, report, part).pasted);
}

// A font the other report lists keeps that entry; one it lacks is appended; the report's
// own font (0) stays 0.
TEST(DesignerClipTest, FontsAreMappedByNameIntoTheOtherReport) {
  CReportDocument from = Headings(2);
  from.fontList = {"DejaVu Sans", "Verdana"};
  from.parts[0].fontNumber = 2;
  from.parts[1].fontNumber = 0;
  from.FindCell(1, 2)->fontNumber = 1;
  CReportDocument into = Headings(1);
  into.fontList = {"verdana"};
  DesignerSelection at;
  ASSERT_TRUE(CopyPaste(from, Parts(1, 2), into, at).pasted);
  EXPECT_EQ(into.parts[1].fontNumber, 1);
  EXPECT_EQ(into.parts[2].fontNumber, 0);
  ASSERT_EQ(into.fontList.size(), 2u);
  EXPECT_EQ(into.fontList[1], "DejaVu Sans");
  EXPECT_EQ(into.FindCell(2, 2)->fontNumber, 2);
  // A cell pasted alone is mapped the same way.
  at = Cell(1, 1);
  CopyPaste(from, Cell(2, 1), into, at);
  EXPECT_EQ(into.FindCell(1, 1)->fontNumber, 2);
}

TEST(DesignerClipTest, AClipThatDoesNotReadPastesNothing) {
  CReportDocument report = Headings(2);
  const CReportDocument before = report;
  std::string bytes = MakeDesignerClip(report, Parts(1, 2)).bytes;
  for (const std::string& damaged : {std::string(), std::string("MooM"), bytes.substr(0, bytes.size() / 2)}) {
    DesignerSelection at = Parts(1, 1);
    EXPECT_FALSE(PasteDesignerClip(kPartsClipFormat, damaged, report, at).pasted);
    EXPECT_EQ(report, before);
  }
}

// The designer window over the sample with an in-memory clipboard; reports in the custom
// Reports folder.
class DesignerClipboardWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (HasFatalFailure()) return;
    SetListClipboard(&clipboard);
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    reports = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString();
  }
  void TearDown() override {
    const std::vector<CRGForm*> open = OpenReportWindows();
    for (CRGForm* form : open) {
      form->closeDecided = true;
      form->Close(false);
    }
    SetListClipboard(nullptr);
    SampleAppTest::TearDown();
  }
  // The report saved under name and opened as File > Open does.
  CRGForm* Open(const std::string& name, const CReportDocument& report) {
    const std::string path = reports + "/" + name + ".crep";
    EXPECT_EQ(SaveReportFile(report, path), noErr);
    EXPECT_TRUE(OpenDocumentCommand(path));
    return OpenReportWindows().empty() ? nullptr : OpenReportWindows().back();
  }
  bool Enabled(CRGForm* form, std::int32_t command) { return EnabledFor(*bartender, form, command); }
  std::string RunToText(const std::string& name) {
    std::string text;
    ReportRequest request;
    request.destination = 4;
    request.output = &text;
    request.from = request.to = 201;
    EXPECT_TRUE(RunReportFile(name, &request, nullptr));
    return text;
  }

  CMemoryClipboard clipboard;
  std::string reports;
};

TEST_F(DesignerClipboardWindowTest, PartsCopiedIntoASecondReportAreSavedAndRun) {
  CReportDocument source = Headings(4);
  source.parts[2].SetSpecText("Copied heading one");
  source.parts[3].SetSpecText("Copied heading two");
  CRGForm* first = Open("Source", source);
  ASSERT_NE(first, nullptr);
  CRGForm* second = Open("Target", Headings(1));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);

  EXPECT_FALSE(Enabled(first, kDesignerCopy)) << "nothing selected";
  first->SetSelection(Parts(3, 4));
  EXPECT_TRUE(Enabled(first, kDesignerCopy));
  EXPECT_TRUE(Enabled(first, kDesignerCut));
  first->DoCommand(kDesignerCopy);
  EXPECT_FALSE(first->modified);
  EXPECT_TRUE(clipboard.GetData(kPartsClipFormat).has_value());
  EXPECT_EQ(DescribeClipboard(&clipboard).kind, "Not text: report parts") << "as Window > Show Clipboard names it";
  EXPECT_TRUE(Enabled(second, kDesignerPaste));
  second->DoCommand(kDesignerPaste);
  EXPECT_TRUE(second->modified);
  EXPECT_EQ(second->selection, Parts(2, 3));
  second->DoCommand(kDesignerSave);
  EXPECT_FALSE(second->modified);

  CReportDocument read;
  ASSERT_EQ(LoadReportFile(reports + "/Target.crep", read), noErr);
  EXPECT_EQ(read.parts, second->report.parts);
  EXPECT_EQ(read.cells, second->report.cells);
  EXPECT_EQ(read.columns, second->report.columns);
  ASSERT_EQ(read.parts.size(), 3u);
  EXPECT_EQ(read.parts[1], source.parts[2]);
  EXPECT_EQ(read.parts[2], source.parts[3]);
  ASSERT_NE(read.FindCell(3, 2), nullptr);
  EXPECT_EQ(read.FindCell(3, 2)->text, "C4");

  const std::string text = RunToText("Target");
  const std::size_t one = text.find("Copied heading one"), two = text.find("Copied heading two");
  EXPECT_NE(one, std::string::npos) << text;
  EXPECT_NE(two, std::string::npos) << text;
  EXPECT_LT(one, two) << text;
}

TEST_F(DesignerClipboardWindowTest, CutThenPasteGivesTheReportBack) {
  // A pasted cell starts without extra width: the sample's cells have none here.
  CReportDocument sample = SampleReport();
  for (CRGCell& cell : sample.cells) cell.extraWidth = 0;
  CRGForm* form = Open("Cut", sample);
  ASSERT_NE(form, nullptr);
  const CReportDocument original = form->report;
  const struct {
    DesignerSelection cut, pasteAt;
  } cases[] = {
      {Parts(4, 5), Parts(4, 4)},
      {Parts(6, 7), {}},
      {Columns(3, 4), {}},
      {Cell(2, 1), Cell(2, 1)},
  };
  for (const auto& c : cases) {
    form->SetSelection(c.cut);
    form->DoCommand(kDesignerCut);
    EXPECT_NE(form->report, original);
    EXPECT_TRUE(form->modified);
    form->SetSelection(c.pasteAt);
    form->DoCommand(kDesignerPaste);
    EXPECT_EQ(form->report, original) << c.cut.firstPart << " " << c.cut.firstColumn;
  }
  // Cut with nothing copyable removes nothing.
  form->SetSelection(Cell(1, 1));
  EXPECT_FALSE(Enabled(form, kDesignerCut));
  form->DoCommand(kDesignerCut);
  EXPECT_EQ(form->report, original);
}

TEST_F(DesignerClipboardWindowTest, PasteIsOfferedOnlyForAClipThatFitsTheSelection) {
  CRGForm* form = Open("Offer", Headings(2));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(Enabled(form, kDesignerPaste));
  form->SetSelection(Cell(2, 1));
  form->DoCommand(kDesignerCopy);
  EXPECT_TRUE(Enabled(form, kDesignerPaste));
  form->SetSelection(Parts(1, 1));
  EXPECT_FALSE(Enabled(form, kDesignerPaste)) << "a cell lands only on a cell position";
  form->DoCommand(kDesignerPaste);
  EXPECT_FALSE(form->modified);
  // Text copied elsewhere replaces the clip.
  clipboard.SetText("plain");
  form->SetSelection(Cell(1, 1));
  EXPECT_FALSE(Enabled(form, kDesignerPaste));
}

TEST_F(DesignerClipboardWindowTest, PartsPastedIntoAFullReportAreRefusedWithAnAlert) {
  CRGForm* form = Open("Full", Headings(2));
  ASSERT_NE(form, nullptr);
  form->SetSelection(Parts(1, 2));
  form->DoCommand(kDesignerCopy);
  form->report.parts.resize(std::size_t(kMaxReportParts));
  form->SetSelection(Parts(1, 1));
  const CReportDocument full = form->report;
  const std::size_t alerts = TheHeadlessUIPort().Alerts().size();
  form->DoCommand(kDesignerPaste);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), alerts + 1);
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "No more parts can be added");
  EXPECT_EQ(form->report, full);
  EXPECT_FALSE(form->modified);
}

}  // namespace

// The preview window on the headless host, over real spool files: a report opens on its
// first page fitted to the window (golden picture), the page buttons and Space move through
// the pages, zoom steps, the scroll bars each zoom shows, a second preview opens the sidebar and closing the last closes the
// window; a modal preview's Continue moves its output into the shared window; find highlights its hits (golden picture) and Return steps through them; a link
// highlighted under the mouse and followed by click or key letter reaches the application, a
// stale preview's links do not;
// PDF, print-to-file and page copies give the pages.
#include "previewwin/preview_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "controls/form_items.h"
#include "controls/goto_page.h"
#include "controls/scroll_pane.h"
#include "dialogs/preview_links.h"
#include "ui/framework/context_menu.h"
#include "output/spool_file.h"
#include "platform/testing/run_tool.h"
#include "previewwin/preview_sidebar.h"
#include "previewwin/preview_test_spool.h"
#include "storage/file_system.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr const char* kTitle = "Sales @ 1/2/26 10:00";

class CRecordingLinks : public ReportLinkActions {
 public:
  bool DocumentOpen() override { return true; }
  bool ModalLevelActive() override { return false; }
  void RunLinkCommand(const LinkCommandParts& command) override { ran.push_back(command.code); }
  void RunAppCommand(std::int32_t) override {}
  void OpenRecord(CSelection*) override {}
  CSelection* Select(const std::string&, std::string&) override { return nullptr; }
  CSelection* RecordSet(std::int16_t, const std::string&) override { return nullptr; }
  void Alert(const std::string&) override {}
  std::vector<std::string> ran;
};

class PreviewWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallReportLinkActions(&links);
  }
  void TearDown() override {
    InstallReportLinkActions(nullptr);
    FrameworkTest::TearDown();
  }
  CPreview* Open(int pages, const std::string& title = kTitle, const TestSpoolPage& shape = {}) {
    const std::string path = WriteTestSpool(pages, shape);
    EXPECT_TRUE(ShowSpoolFileInPreview(path, title, 1.0f));
    ws.RunUntilIdle();
    CPreview* preview = SharedPreviewWindow();
    EXPECT_NE(preview, nullptr);
    return preview;
  }
  // The frame's picture, the preview window in it.
  ImageSurface* Picture(CPreview&) {
    ws.RunUntilIdle();
    return ws.GetWindowImage(frame);
  }
  std::string PageText(CPreview& preview) { return preview.GetTextString(CPreview::kPageText); }
  static CMachineEvent Mouse(std::uint32_t message, CPreviewPane& pane, Point at) {
    CMachineEvent event;
    event.message = message;
    event.kind = CMachineEvent::kMouse;
    event.where = {at.x - pane.originH, at.y - pane.originV};
    return event;
  }

  CRecordingLinks links;
};

}  // namespace

TEST_F(PreviewWindowTest, AReportOpensOnItsFirstPageAndThePageControlsMoveThroughIt) {
  CPreview* preview = Open(12);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->PageCount(), 12);
  EXPECT_EQ(PageText(*preview), "Page 1 of 12");
  EXPECT_FALSE(preview->GetPane(CPreview::kPreviousPage)->active);
  EXPECT_TRUE(preview->GetPane(CPreview::kNextPage)->active);
  EXPECT_EQ(preview->Pane()->ZoomMode(), kZoomFitWidth);
  EXPECT_EQ(preview->SidebarWidth(), 0) << "one preview: the sidebar is closed";
  ImageSurface* picture = Picture(*preview);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "preview_first_page", "previewwin");

  preview->ItemHit(CPreview::kNextPage);
  EXPECT_EQ(PageText(*preview), "Page 2 of 12");
  EXPECT_EQ(preview->Pane()->CurrentPage(), 2) << "the pane scrolled to the page";
  preview->DoKeyDown(' ', CMachineEvent{});
  EXPECT_EQ(PageText(*preview), "Page 3 of 12");
  EXPECT_TRUE(preview->GetPane(CPreview::kPreviousPage)->active);
  // Scrolling the pane to the last sheet changes the page text.
  preview->Pane()->GoToPage(12, 0, true);
  EXPECT_EQ(PageText(*preview), "Page 12 of 12");
  EXPECT_FALSE(preview->GetPane(CPreview::kNextPage)->active);
  preview->ItemHit(CPreview::kNextPage);
  EXPECT_EQ(PageText(*preview), "Page 12 of 12") << "no page after the last";
}

TEST_F(PreviewWindowTest, ZoomStepsFromTheFittedZoomAndFitReturnsToIt) {
  CPreview* preview = Open(3);
  ASSERT_NE(preview, nullptr);
  const int fitted = int(preview->Pane()->Zoom());
  preview->Zoom(kPreviewZoomIn, false);
  EXPECT_EQ(int(preview->Pane()->Zoom()), fitted + 25);
  EXPECT_EQ(preview->Pane()->ZoomMode(), 0);
  preview->Zoom(kPreviewZoomOut, true);
  EXPECT_EQ(int(preview->Pane()->Zoom()), fitted + 21);
  preview->Zoom(kPreviewFit, false);
  EXPECT_EQ(int(preview->Pane()->Zoom()), fitted);
  EXPECT_EQ(preview->Pane()->ZoomMode(), kZoomFitWidth);
  // The pane's context menu offers what the window enables: no Fit while fitted, no Own
  // Window with one preview.
  preview->Pane()->BecomeTarget();
  CContextMenu* menu = preview->Pane()->BuildContextMenu();
  EXPECT_EQ(menu->Describe(), "&Copy;&Print...;Save as PDF...;-;Zoom In;Zoom Out");
  menu->Dispose();
}

TEST_F(PreviewWindowTest, TheSidebarOpensWithASecondPreviewAndClosingTheLastClosesTheWindow) {
  CPreview* preview = Open(2, "First @ 1");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(Open(5, "Second @ 2"), preview) << "the shared window takes the second preview";
  EXPECT_EQ(preview->PreviewCount(), 2u);
  EXPECT_EQ(preview->SidebarWidth(), 200);
  EXPECT_EQ(preview->CurrentPreview()->title, "Second @ 2");
  EXPECT_EQ(PageText(*preview), "Page 1 of 5");
  CMachineEvent key;
  preview->DoKeyDown('1', key);
  EXPECT_EQ(preview->CurrentPreview()->title, "First @ 1") << "a digit picks a sidebar row";
  preview->DoKeyDown(29, key);
  EXPECT_EQ(preview->CurrentPreview()->title, "Second @ 2") << "the right arrow the next";
  // Dragging the divider widens the sidebar, never leaving the pages 100 pixels or less.
  auto* divider = dynamic_cast<CPreviewSidebarStatus*>(preview->GetPane(CPreview::kSidebarStatus));
  ASSERT_NE(divider, nullptr);
  CMachineEvent press;
  press.where = {100, 500};
  divider->DoClick({100, 10}, press);
  gMouseButtonDown = true;
  divider->AdjustCursor({160, 500}, nullptr);
  EXPECT_EQ(preview->SidebarWidth(), 260);
  const std::int32_t pages = preview->PagesWidth();
  divider->AdjustCursor({160 + pages, 500}, nullptr);
  EXPECT_EQ(preview->SidebarWidth(), 260) << "the pages keep more than 100 pixels";
  gMouseButtonDown = false;
  divider->DoMouseUp(press);
  preview->ShowRow(0);
  EXPECT_EQ(preview->CurrentPreview()->title, "First @ 1");
  const std::string firstSpool = preview->CurrentPreview()->spool->GetPath();
  preview->CloseRow(0);
  EXPECT_FALSE(std::filesystem::exists(firstSpool)) << "the spool file goes with its preview";
  EXPECT_EQ(preview->CurrentPreview()->title, "Second @ 2");
  EXPECT_EQ(preview->SidebarWidth(), 0);
  preview->CloseRow(0);
  EXPECT_EQ(SharedPreviewWindow(), nullptr);
}

TEST_F(PreviewWindowTest, GoToPageAndOwnWindow) {
  CPreview* preview = Open(12, "First @ 1");
  ASSERT_NE(preview, nullptr);
  RunAnswering<CGotoPage>(
      [](CGotoPage& dialog) {
        dialog.SetTextString(4, "7");
        dialog.HitDefaultButton();
      },
      VK_SHIFT, [&] {
        preview->ItemHit(CPreview::kGoToPage);
        return true;
      });
  EXPECT_EQ(PageText(*preview), "Page 7 of 12");
  EXPECT_EQ(preview->Pane()->CurrentPage(), 7);
  // Own Window takes the current preview out of the shared window, spool file and all.
  Open(3, "Second @ 2");
  const std::string moved = preview->CurrentPreview()->spool->GetPath();
  preview->DoCommand(kPreviewOwnWindow);
  EXPECT_EQ(SharedPreviewWindow(), preview);
  EXPECT_EQ(preview->PreviewCount(), 1u);
  EXPECT_EQ(preview->CurrentPreview()->title, "First @ 1");
  EXPECT_EQ(preview->SidebarWidth(), 0);
  EXPECT_TRUE(std::filesystem::exists(moved)) << "the new window owns the spool file now";
}

TEST_F(PreviewWindowTest, AModalPreviewContinuesIntoTheSharedWindow) {
  SetModalPreviewFlag(true);
  const std::string path = WriteTestSpool(2);
  bool continued = false;
  RunAnswering<CPreview>(
      [&](CPreview& modal) {
        EXPECT_TRUE(modal.IsModal());
        EXPECT_TRUE(modal.GetPane(CPreview::kContinue)->shown);
        EXPECT_EQ(SharedPreviewWindow(), nullptr) << "a modal preview is never the shared window";
        EXPECT_FALSE(modal.Pane()->Links().empty());
        modal.Pane()->DoKeyDown('v', CMachineEvent{});
        EXPECT_TRUE(links.ran.empty()) << "no drill-down before Continue";
        modal.ItemHit(CPreview::kContinue);
        continued = true;
      },
      VK_SHIFT, [&] { return ShowSpoolFileInPreview(path, kTitle, 1.0f); });
  ASSERT_TRUE(continued);
  EXPECT_FALSE(ModalPreviewFlag());
  CPreview* shared = SharedPreviewWindow();
  ASSERT_NE(shared, nullptr);
  EXPECT_FALSE(shared->IsModal());
  EXPECT_FALSE(shared->GetPane(CPreview::kContinue)->shown);
  EXPECT_EQ(shared->CurrentPreview()->title, kTitle);
  EXPECT_EQ(shared->PageCount(), 2);
}

TEST_F(PreviewWindowTest, FindHighlightsItsHitsAndReturnStepsThroughThem) {
  CPreview* preview = Open(12);
  ASSERT_NE(preview, nullptr);
  preview->SearchFor("invoice 1");
  ASSERT_EQ(preview->Search().Hits().size(), 4u) << "pages 1, 10, 11 and 12";
  EXPECT_EQ(PageText(*preview), "Page 1 of 12");
  ImageSurface* picture = Picture(*preview);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "preview_find", "previewwin");
  CMachineEvent shift;
  preview->DoKeyDown('\r', CMachineEvent{});
  EXPECT_EQ(PageText(*preview), "Page 10 of 12");
  shift.synthesised = true;
  shift.modifiers = 4;
  preview->DoKeyDown('\r', shift);
  preview->DoKeyDown('\r', shift);
  EXPECT_EQ(PageText(*preview), "Page 12 of 12") << "before the first hit is the last";
  preview->DoKeyDown(27, CMachineEvent{});
  EXPECT_TRUE(preview->Search().Hits().empty());
  EXPECT_EQ(preview->ActiveSearch(), nullptr);
}

TEST_F(PreviewWindowTest, LinksFollowOnClickAndKeyButNotWhenStale) {
  CPreview* preview = Open(2);
  ASSERT_NE(preview, nullptr);
  Picture(*preview);
  CPreviewPane& pane = *preview->Pane();
  ASSERT_FALSE(pane.Links().empty());
  const Rect link = pane.Links().front().onScreen;
  const Point inside{(link.left + link.right) / 2, (link.top + link.bottom) / 2};
  // The mouse over the link highlights it; away from it the highlight goes.
  const std::string plain = Picture(*preview)->EncodePNG();
  pane.AdjustCursor({inside.x - pane.originH, inside.y - pane.originV}, nullptr);
  EXPECT_EQ(pane.Hover(), link);
  EXPECT_EQ(preview->GetItemHelp(kPreviewForm, 1), "Open the invoice (press 'V' key)!");
  EXPECT_EQ(preview->GetItemHelp(kPreviewForm, 99), "");
  EXPECT_NE(Picture(*preview)->EncodePNG(), plain) << "the highlight is drawn";
  pane.AdjustCursor({link.right + 40 - pane.originH, link.bottom + 40 - pane.originV}, nullptr);
  EXPECT_TRUE(pane.Hover().IsEmpty());
  EXPECT_EQ(Picture(*preview)->EncodePNG(), plain);
  pane.DoClick(inside, Mouse(WM_LBUTTONDOWN, pane, inside));
  EXPECT_EQ(pane.HoverKind(), 4) << "pressed";
  pane.DoMouseUp(Mouse(WM_LBUTTONUP, pane, inside));
  EXPECT_EQ(links.ran, (std::vector<std::string>{"vwtr"}));
  // Pressed inside and released outside follows nothing.
  pane.DoClick(inside, Mouse(WM_LBUTTONDOWN, pane, inside));
  pane.DoMouseUp(Mouse(WM_LBUTTONUP, pane, {link.right + 30, link.bottom + 30}));
  pane.DoKeyDown('V', CMachineEvent{});
  EXPECT_EQ(links.ran.size(), 2u) << "the key letter follows the link";
  // A document opened since the preview was made leaves its links inert.
  CFileSys* const saved = gFileSys;
  alignas(8) static char otherDocument[8];
  gFileSys = reinterpret_cast<CFileSys*>(otherDocument);
  EXPECT_EQ(pane.HitTest(inside), nullptr);
  pane.DoKeyDown('v', CMachineEvent{});
  std::uint32_t wanted = kIdleWantsNothing;
  preview->Dawdle(wanted);
  gFileSys = saved;
  EXPECT_EQ(links.ran.size(), 2u);
  EXPECT_TRUE(preview->Sidebar()->rows.front().stale);
  // "[]" is no link at all.
  TestSpoolPage inert;
  inert.link = "[]";
  CPreview* second = Open(1, "Inert @ 1", inert);
  Picture(*second);
  ASSERT_FALSE(second->Pane()->Links().empty());
  const Rect box = second->Pane()->Links().front().onScreen;
  EXPECT_EQ(second->Pane()->HitTest({box.left + 5, box.top + 5}), nullptr);
}

TEST_F(PreviewWindowTest, PDFPrintToFileAndCopyGiveThePages) {
  CPreview* preview = Open(12);
  ASSERT_NE(preview, nullptr);
  const std::string folder = MakeScratchFolder();
  ASSERT_TRUE(preview->SavePDF(folder + "/Sales.pdf"));
  if (HaveTool("pdfinfo") && HaveTool("pdftotext")) {
    const std::string info = RunOracle({"pdfinfo", folder + "/Sales.pdf"}).value_or("");
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 12) << info;
    const std::string text = RunOracle({"pdftotext", folder + "/Sales.pdf", "-"}).value_or("");
    EXPECT_NE(text.find("Invoice 7"), std::string::npos);
    EXPECT_NE(text.find("Total due 120.00"), std::string::npos);
  }
  ASSERT_TRUE(PrintSpoolToFile(*preview->CurrentPreview()->spool, kTitle, 1.0f, folder + "/server_preview"));
  EXPECT_GT(std::filesystem::file_size(folder + "/server_preview"), 1000u);
  const std::string png = preview->PagePicture(3);
  std::unique_ptr<ImageSurface> page = DecodeImage(png);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Width(), 612);
  EXPECT_EQ(page->Height(), 792);
  preview->DoCommand(19);
  EXPECT_EQ(clipboard.GetData("image/png").value_or(""), preview->PagePicture(preview->Pane()->CurrentPage()));
}

TEST_F(PreviewWindowTest, ADamagedSpoolIsRefusedAndAnEmptyOneSaysSo) {
  const std::string folder = MakeScratchFolder();
  WriteTextFile(folder + "/bad.xml", "<document><page><text>x</page>");
  EXPECT_FALSE(ShowSpoolFileInPreview(folder + "/bad.xml", kTitle, 1.0f));
  EXPECT_EQ(SharedPreviewWindow(), nullptr);
  CPreview* preview = Open(0);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(PageText(*preview), "Page 1 of 0");
  ImageSurface* picture = Picture(*preview);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "preview_no_output", "previewwin");
}

// Zoom In shows both bars, Fit the vertical one alone: the pages take the room of the hidden
// bar, stay where their scroll position puts them and are drawn to the pane's bottom.
TEST_F(PreviewWindowTest, TheZoomShowsTheBarsItNeedsAndThePagesStayInPlace) {
  CPreview* preview = Open(3);
  ASSERT_NE(preview, nullptr);
  auto* scroller = dynamic_cast<CScrollPane*>(preview->GetPane(CPreview::kPaneItem));
  ASSERT_NE(scroller, nullptr);
  CPreviewPane& pane = *preview->Pane();
  const struct {
    std::int32_t command;  // 0: as opened
    bool horizontalBar;
  } steps[] = {{0, false},           {kPreviewZoomIn, true},  {kPreviewFit, false},
               {kPreviewZoomIn, true}, {kPreviewZoomOut, true}, {kPreviewFit, false}};
  for (const auto& step : steps) {
    if (step.command) preview->DoCommand(step.command);
    ImageSurface* picture = Picture(*preview);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(scroller->horizontalBar->shown, step.horizontalBar) << step.command;
    EXPECT_TRUE(scroller->verticalBar->shown) << step.command;
    Rect interior;
    scroller->GetInteriorRect(interior);
    EXPECT_EQ(pane.height, interior.Height()) << step.command;
    EXPECT_EQ(pane.frame.top, pane.position.y * pane.vUnit) << step.command;
    EXPECT_EQ(pane.visibleRect, pane.frame) << step.command;
    // The first sheet's top edge: the row where the layout puts it, grey ground above.
    const Rect outer = ws.GetWindowRect(frame);
    const Point at =
        ws.ClientToScreen(preview->window->hwnd, {kSheetGap + 40 - pane.originH, kSheetGap - 1 - pane.originV});
    EXPECT_EQ(picture->Pixel(at.x - outer.left, at.y - outer.top) & 0xFFFFFF, 0x7F7F7Fu) << step.command;
    EXPECT_NE(picture->Pixel(at.x - outer.left, at.y - outer.top - 1) & 0xFFFFFF, 0x7F7F7Fu) << step.command;
    // The bottom row of the pane shows a sheet, not what lay there before.
    const Point bottom = ws.ClientToScreen(preview->window->hwnd, {pane.frame.left + pane.width / 2 - pane.originH,
                                                                   pane.frame.bottom - 1 - pane.originV});
    EXPECT_EQ(picture->Pixel(bottom.x - outer.left, bottom.y - outer.top) & 0xFFFFFF, 0xFFFFFFu) << step.command;
  }
}

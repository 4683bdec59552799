// CPreview: the preview window ("Preview Window", FORM 7390 "F_PREVHORZ"). It shows spooled
// reports and forms page by page in a preview pane and holds any number of them at once,
// one preview each, listed in a sidebar that opens when the second arrives. From its
// toolbar and menus it prints, writes a PDF, e-mails, copies a page, zooms, searches the
// text of the pages and closes previews; its page buttons and keys move through the pages.
//
// ShowPreview is the one entry: with the shared preview window open (and no modal level
// asking for a modal preview) the new preview becomes a row of it, otherwise a new window
// opens. The window owns each preview's spool file and deletes it when the preview closes.
// A preview made before a document was opened or closed is stale: its row turns dark red
// and its links do nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/preview_pane.h"
#include "dialogs/preview_search.h"
#include "foundation/object.h"
#include "ui/framework/form.h"

class CPreviewSidebar;
class CPreviewSidebarStatus;
class CScrollPane;
class CSpoolFile;
class CToolbar;

constexpr std::int16_t kPreviewForm = 7390;

// Commands of the window besides Print (9), Copy (19), Find (3007) and Find Selected (3028).
enum : std::int32_t {
  kPreviewZoomIn = 83060,
  kPreviewZoomOut = 83061,
  kPreviewFit = 83062,
  kPreviewRefresh = 83063,
  kPreviewOwnWindow = 83064,
  kPreviewPDF = 83065,
  kPreviewEmail = 83066,
  kPreviewEmailWithoutAsking = 83067,
  kPreviewNothing = 83068,
  kPreviewCloseRow = 79999,
  kPreviewShowSelected = 7777777,
};

// One spooled document of the window.
struct CPreviewRec {
  Owned<CSpoolFile> spool;
  Rect paper, page;
  float scale = 1.0f;
  std::int32_t pageCount = 0;
  std::int32_t currentPage = 1;
  std::string title;
  Point savedPosition;             // the pane's top left in document pixels when last left
  std::int16_t zoom = kZoomFitWidth;
  std::uint32_t generation = 0;    // DocumentGeneration() when it was made
  std::string reportDocument;      // the report file that made it: Refresh runs it again
};

class CPreview : public CForm, public MPreviewPageSource {
 public:
  enum Item : std::int16_t {
    kPaneItem = 1, kSizeMark, kSidebarItem, kSidebarStatus, kToolbarItem, kLine, kContinue, kPageText,
    kNextPage, kGoToPage, kPreviousPage,
  };
  enum SearchItem : std::int16_t { kSearchEdited = 4000, kSearchClear = 4001, kSearch = 4002, kSearchStep = 4004 };

  // Builds the window and shows its first preview; false when the FORM cannot be built.
  // With the modal-preview flag set the window is a modal preview with a Continue button.
  bool InitPreviewWindow(const std::string& title, Owned<CSpoolFile> spool, float scale);
  bool IsModal() const { return mModal; }
  void AddPreview(const std::string& title, Owned<CSpoolFile> spool, float scale);
  // The report file of the current preview (empty: none), which Refresh runs again.
  void SetReportDocument(const std::string& path);

  std::size_t PreviewCount() const { return mPreviews.size(); }
  CPreviewRec* CurrentPreview() const { return mCurrent; }
  CPreviewPane* Pane() const { return mPane; }
  CToolbar* Toolbar() const { return mToolbar; }
  CPreviewSidebar* Sidebar() const { return mSidebar; }
  const CSearchContext& Search() const { return mSearch; }
  std::int32_t SidebarWidth() const;
  // The width of the pages' area beside the sidebar.
  std::int32_t PagesWidth() const;
  void SetSidebarWidth(std::int32_t width);
  // Shows the preview of a sidebar row (0-based), as a click on it does.
  void ShowRow(std::size_t row);
  // Closes the preview of a row (0-based); the window closes with its last preview.
  void CloseRow(std::size_t row);
  // The zoom commands' arithmetic applied; Shift given by the caller.
  void Zoom(std::int32_t command, bool shift);
  // Starts a search for text, as typing it into the toolbar's field does.
  void SearchFor(const std::string& text);
  // Prints pages first..last of the current preview to the default printer (the program's
  // PDF printer asks for a file).
  bool PrintPages(std::int32_t first, std::int32_t last);
  // Writes the whole current preview into a PDF at path.
  bool SavePDF(const std::string& path);
  // The PNG of the current page as Copy puts it on the clipboard.
  std::string PagePicture(std::int32_t page);

  // ---- MPreviewPageSource ----
  void GetPageRects(Rect& paper, Rect& page) override;
  std::int32_t PageCount() override;
  bool IsCurrent() override;
  std::string GetPageXML(std::int32_t page) override;
  void SetCurrentPage(std::int32_t page) override;
  const CSearchContext* ActiveSearch() override;
  bool InModalPreview() override { return mModal; }

  // ---- CForm ----
  void Dispose() override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void UpdateMenus() override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  std::string GetItemHelp(std::int16_t formNumber, std::int16_t item) override;
  std::string GetHelpTopic() override { return "Preview window"; }

 private:
  void ShowSelected();
  void UpdatePageText();
  void AfterZoom();
  // Fit page shows neither bar, fit width the vertical one, a fixed zoom both.
  void ShowScrollBarsForZoom();
  void MovePage(std::int32_t delta);
  void AskForPage();
  void StepSearch(bool backwards);
  void ShowCurrentHit();
  void ClearSearch();
  void Email(bool ask);
  void CopyPage();
  void AskAndSavePDF();
  // The file a PDF of the current preview goes to, asked with its proposed name; "" when
  // the user cancelled.
  std::string AskPDFPath();
  void UpdateToolbar();
  void ContinueFromModal();

  std::vector<std::unique_ptr<CPreviewRec>> mPreviews;
  CPreviewRec* mCurrent = nullptr;
  CPreviewPane* mPane = nullptr;
  CScrollPane* mScroller = nullptr;
  CPreviewSidebar* mSidebar = nullptr;
  CPreviewSidebarStatus* mSidebarStatus = nullptr;
  CToolbar* mToolbar = nullptr;
  std::string mCachedPage;
  std::int32_t mCachedPageNumber = 0;
  bool mAdding = false;
  bool mModal = false;
  bool mShown = false;
  std::uint32_t mLastGeneration = 0;
  CSearchContext mSearch;
  std::string mPageText;
};

// The counter of documents opened and closed, as the preview sees it.
std::uint32_t DocumentGeneration();

// Output made while a modal window is up sets this flag: its preview then runs as a modal
// preview whose Continue button moves it into the shared preview window.
void SetModalPreviewFlag(bool on);
bool ModalPreviewFlag();

// The one entry of spooled output into the preview (see above); the window owns spool. A
// modal preview runs until it is closed or continued, and null is answered.
CPreview* ShowPreview(const std::string& title, Owned<CSpoolFile> spool, float scale,
                      const std::string& reportPath = {});
// Opens the spool file at path (a finished spool document) and shows it; false, with the
// error logged, when it cannot be read or has no pages. The preview owns the file.
bool ShowSpoolFileInPreview(const std::string& path, const std::string& title, float scale,
                            const std::string& reportPath = {});
// The shared preview window, or null.
CPreview* SharedPreviewWindow();

// Prints a spool into a file, as the server's preview does (no dialog): every page
// replayed into the PDF at outputFile. True when the file was written.
bool PrintSpoolToFile(CSpoolFile& spool, const std::string& title, float scale, const std::string& outputFile);

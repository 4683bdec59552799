#include "previewwin/preview_window.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "controls/edit_text.h"
#include "controls/goto_page.h"
#include "controls/scroll_pane.h"
#include "controls/toolbar.h"
#include "dialogs/preview_links.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "output/canvas.h"
#include "output/mail_values.h"
#include "output/pdf_device.h"
#include "output/preview_output.h"
#include "output/printers.h"
#include "output/spool_file.h"
#include "output/spool_mail.h"
#include "platform/drawing/graphics.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "previewwin/preview_sidebar.h"
#include "reports/run/report_run.h"
#include "storage/file_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/x_window.h"

namespace {

constexpr std::int32_t kPrintCommand = 9, kCopyCommand = 19, kFindCommand = 3007, kFindSelectedCommand = 3028;
constexpr std::int16_t kToolSet = 6000;
constexpr std::int32_t kSearchFieldWidth = 120, kOpenSidebarWidth = 200;

CPreview* sShared = nullptr;
bool sModalPreview = false;
// The zoom the last preview was left at, which the next one of the same document starts
// with, and that document's generation.
std::int16_t sLastZoom = kZoomFitWidth;
std::uint32_t sLastZoomGeneration = 0;
// The document counter: the open document's identity as last seen, and the count of changes.
const CFileSys* sSeenDocument = nullptr;
std::uint32_t sGeneration = 0;
const ProcessStateReset kReset([] {
  sShared = nullptr;
  sModalPreview = false;
  sLastZoom = kZoomFitWidth;
  sLastZoomGeneration = 0;
  sSeenDocument = nullptr;
  sGeneration = 0;
});

// The preview's spool file goes with it.
void ReleaseSpool(CPreviewRec& rec) {
  if (!rec.spool) return;
  rec.spool->Delete();
  rec.spool.reset();
}

// The time a preview was made, in the document's own date order with the time (as the log
// and the reports' footers print it).
std::string Now() {
  Str255 text = {0};
  StartNumFormatter().FormatDate(-3, DateTimeNow(), text);
  return PStrToString(text);
}

// Window > Zoom Window makes a preview fill the program's frame: its pages, scroll bars and
// page controls stay on the screen (a window without an ideal size would grow past it).
void FillTheFrame(CXWindow* window, Rect& wanted) {
  if (!gDesktop || !gWindowSystem) return;
  const Rect client = gWindowSystem->GetClientRect(gDesktop->mdiClient);
  Rect outer{0, 0, 0, 0};
  window->AdjustOuterRect(outer);
  wanted = {0, 0, std::max(client.Width() - outer.Width(), 200), std::max(client.Height() - outer.Height(), 200)};
}

bool ShiftHeld() {
  return !HeadlessFlag && gWindowSystem && (gWindowSystem->GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

}  // namespace

std::uint32_t DocumentGeneration() {
  if (gFileSys != sSeenDocument) {
    sSeenDocument = gFileSys;
    ++sGeneration;
  }
  return sGeneration;
}

CPreview* SharedPreviewWindow() { return sShared; }
void SetModalPreviewFlag(bool on) { sModalPreview = on; }
bool ModalPreviewFlag() { return sModalPreview; }

// ---- Opening ----

bool CPreview::InitPreviewWindow(const std::string& title, Owned<CSpoolFile> spool, float scale) {
  mModal = sModalPreview;
  if (!sShared && !mModal) sShared = this;
  if (!InitForm(kPreviewForm, nullptr, nullptr)) {
    if (sShared == this) sShared = nullptr;
    return false;
  }
  if (auto* frame = dynamic_cast<CXWindow*>(window)) frame->idealSize = &FillTheFrame;
  mLastGeneration = DocumentGeneration();
  AddPreview(title, std::move(spool), scale);
  if (mCurrent && mCurrent->zoom == kZoomFitWidth) DoCommand(kPreviewFit);
  if (mPane) mPane->BecomeTarget();
  return true;
}

void CPreview::Setup(void*) {
  HideItem(kContinue);
  HideItem(kSizeMark);
}

bool CPreview::Before(void* parameter) {
  if (mModal) {
    // Room for Continue: the toolbar narrows and the page controls move left.
    constexpr std::int32_t kShift = 120;
    if (mToolbar) mToolbar->ChangeSize({0, 0, -kShift, 0}, false);
    for (std::int16_t item : {kPageText, kNextPage, kGoToPage, kPreviousPage})
      if (CPane* pane = GetPane(item)) pane->PlaceInEnclosure(pane->hEncl - kShift, pane->vEncl, false);
    ShowItem(kContinue);
  }
  return CForm::Before(parameter);
}

void CPreview::ContinueFromModal() {
  if (!mModal || !mCurrent) return;
  CPreviewRec& rec = *mCurrent;
  const std::string title = rec.title, report = rec.reportDocument;
  Owned<CSpoolFile> spool = std::move(rec.spool);
  const float scale = rec.scale;
  CancelAndClose();
  // The output lands in the shared preview window and the operation goes on.
  sModalPreview = false;
  ShowPreview(title, std::move(spool), scale, report);
}

CPane* CPreview::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  const auto w = std::int16_t(spec.bounds.Width()), h = std::int16_t(spec.bounds.Height());
  switch (item) {
    case kPaneItem:
      mScroller = InstallPreviewPane(window, this, spec, this, mPane);
      return mScroller;
    case kSidebarItem:
      mSidebar = new CPreviewSidebar;
      mSidebar->InitPane(window, this, w, h, spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
      mSidebar->InitSidebar(this);
      return mSidebar;
    case kSidebarStatus:
      mSidebarStatus = new CPreviewSidebarStatus;
      mSidebarStatus->InitPane(window, this, w, h, spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
      mSidebarStatus->InitStatus(this);
      return mSidebarStatus;
    case kToolbarItem:
      mToolbar = new CToolbar;
      mToolbar->Init(window, this, w, h, spec.bounds.left, spec.bounds.top, std::max(UIScaleFactor(), 1.0));
      mToolbar->AddSearchField(kSearchFieldWidth);
      mToolbar->Rebuild(kToolSet, false, false);
      return mToolbar;
    default:
      return CForm::InstallListPane(spec, item);
  }
}

void CPreview::AddPreview(const std::string& title, Owned<CSpoolFile> spool, float scale) {
  auto rec = std::make_unique<CPreviewRec>();
  rec->title = PreviewTitle(title, Now());
  rec->scale = scale;
  if (spool) {
    rec->paper = spool->PaperRect();
    rec->page = spool->PageRect();
    rec->pageCount = spool->PageCount();
  }
  rec->spool = std::move(spool);
  rec->generation = DocumentGeneration();
  rec->zoom = rec->generation == sLastZoomGeneration ? sLastZoom : kZoomFitWidth;
  mPreviews.push_back(std::move(rec));
  if (mSidebar) {
    mSidebar->rows.push_back({mPreviews.back()->title, false});
    mSidebar->selected = mSidebar->rows.size() - 1;
    mSidebar->Refresh();
  }
  if (mPreviews.size() == 1) SetSidebarWidth(0);
  else if (mPreviews.size() == 2) SetSidebarWidth(std::int32_t(kOpenSidebarWidth * std::max(UIScaleFactor(), 1.0) + 0.5));
  mAdding = true;
  ShowSelected();
  mAdding = false;
  UpdatePageText();
  if (window && gDesktop) {
    gDesktop->SelectWindow(window);
    window->shown = true;
  }
  if (mShown) UpdateToolbar();
  mShown = true;
}

CPreview* ShowPreview(const std::string& title, Owned<CSpoolFile> spool, float scale, const std::string& reportPath) {
  if (sShared && !sModalPreview) {
    sShared->AddPreview(title, std::move(spool), scale);
    sShared->SetReportDocument(reportPath);
    return sShared;
  }
  auto* preview = new CPreview;
  if (sModalPreview) {
    EnterModalState(preview);
    if (!preview->InitPreviewWindow(title, std::move(spool), scale)) {
      ExitModalState();
      return nullptr;
    }
    preview->SetReportDocument(reportPath);
    RunModalForm(preview, 0, nullptr, nullptr);
    sModalPreview = false;
    return nullptr;
  }
  if (!preview->InitPreviewWindow(title, std::move(spool), scale)) return nullptr;
  preview->SetReportDocument(reportPath);
  return preview;
}

bool ShowSpoolFileInPreview(const std::string& path, const std::string& title, float scale,
                            const std::string& reportPath) {
  if (!gDesktop) return false;
  Owned<CSpoolFile> spool(new CSpoolFile);
  if (spool->SetPath(path.c_str()) != noErr || spool->Open(GENERIC_READ) != noErr) {
    LogMessage("[ERROR] the preview could not open the spool file %s", path.c_str());
    return false;
  }
  if (spool->IndexSpoolPages() != noErr) {
    LogMessage("[ERROR] the spool file %s is damaged; it is not shown", path.c_str());
    return false;
  }
  // A document laid out at a print scale says so; one read back from disk keeps it.
  if (spool->Scale() != 1.0f) scale = spool->Scale();
  // Output made while a modal window is up opens a modal preview.
  if (gModalRunning) sModalPreview = true;
  const bool modal = sModalPreview;
  return ShowPreview(title, std::move(spool), scale, reportPath) != nullptr || modal;
}

void CPreview::SetReportDocument(const std::string& path) {
  if (mCurrent) mCurrent->reportDocument = path;
  UpdateToolbar();
}

// ---- The previews ----

void CPreview::ShowRow(std::size_t row) {
  if (!mSidebar || row >= mSidebar->rows.size()) return;
  mSidebar->selected = row;
  mSidebar->Refresh();
  DoCommand(kPreviewShowSelected);
}

void CPreview::ShowSelected() {
  if (mPreviews.empty()) return;
  std::size_t row = mSidebar ? mSidebar->selected : mPreviews.size() - 1;
  if (row >= mPreviews.size()) row = 0;
  if (mCurrent && mPane) {
    mCurrent->savedPosition = {mPane->frame.left, mPane->frame.top};
    mCurrent->zoom = mPane->ZoomMode() != 0 ? mPane->ZoomMode() : std::int16_t(mPane->Zoom());
  }
  mCurrent = mPreviews[row].get();
  if (window) CWindow::SetTitle(window, mCurrent->title);
  mCachedPageNumber = 0;
  mCachedPage.clear();
  if (mPane) {
    mPane->SetZoom(mCurrent->zoom, false);
    ShowScrollBarsForZoom();
    if (mCurrent->savedPosition.y != 0) mPane->ScrollToDocument(mCurrent->savedPosition);
    else mPane->GoToPage(mCurrent->currentPage, 0, mAdding);
    mPane->Refresh();
  }
  UpdatePageText();
  UpdateToolbar();
  ClearSearch();
}

void CPreview::CloseRow(std::size_t row) {
  if (row >= mPreviews.size()) return;
  if (mPreviews[row].get() == mCurrent) mCurrent = nullptr;
  ReleaseSpool(*mPreviews[row]);
  mPreviews.erase(mPreviews.begin() + std::ptrdiff_t(row));
  if (mSidebar) mSidebar->rows.erase(mSidebar->rows.begin() + std::ptrdiff_t(row));
  if (mPreviews.empty()) {
    if (mModal) CancelAndClose();
    else Close(false);
    return;
  }
  if (mSidebar) {
    if (mSidebar->selected >= row && mSidebar->selected > 0) --mSidebar->selected;
    mSidebar->Refresh();
  }
  ShowSelected();
  if (mPreviews.size() == 1) SetSidebarWidth(0);
  UpdateToolbar();
}

std::int32_t CPreview::SidebarWidth() const { return mSidebar ? mSidebar->width : 0; }
std::int32_t CPreview::PagesWidth() const { return mScroller ? mScroller->width : 0; }

void CPreview::SetSidebarWidth(std::int32_t width) {
  if (!mSidebar || !mScroller) return;
  const std::int32_t change = width - mSidebar->width;
  if (change == 0) return;
  mScroller->PlaceInEnclosure(mScroller->hEncl + change, mScroller->vEncl, false);
  mScroller->ChangeSize({0, 0, -change, 0}, false);
  mSidebar->ChangeSize({0, 0, change, 0}, false);
  if (mSidebarStatus) mSidebarStatus->ChangeSize({0, 0, change, 0}, false);
  if (window && gWindowSystem) gWindowSystem->InvalidateRect(window->hwnd, nullptr, false);
}

// ---- Pages ----

void CPreview::GetPageRects(Rect& paper, Rect& page) {
  paper = mCurrent ? mCurrent->paper : Rect{};
  page = mCurrent ? mCurrent->page : Rect{};
}

std::int32_t CPreview::PageCount() { return mCurrent ? mCurrent->pageCount : 0; }

bool CPreview::IsCurrent() { return mCurrent && mCurrent->generation == DocumentGeneration(); }

std::string CPreview::GetPageXML(std::int32_t page) {
  if (!mCurrent || !mCurrent->spool) return {};
  if (page == mCachedPageNumber && mCachedPageNumber != 0) return mCachedPage;
  if (page < 1 || page > mCurrent->pageCount) return {};
  mCachedPage = mCurrent->spool->ReadPage(page);
  mCachedPageNumber = page;
  return mCachedPage;
}

void CPreview::SetCurrentPage(std::int32_t page) {
  if (!mCurrent) return;
  mCurrent->currentPage = std::clamp(page, 1, std::max(1, mCurrent->pageCount));
  UpdatePageText();
}

void CPreview::UpdatePageText() {
  const std::int32_t page = mCurrent ? mCurrent->currentPage : 0, count = PageCount();
  const std::string text = PageText(page, count);
  if (strcasecmp(text.c_str(), mPageText.c_str()) != 0) {
    mPageText = text;
    SetTextString(kPageText, text);
  }
  if (page >= 2) EnableItem(kPreviousPage);
  else DisableItem(kPreviousPage);
  if (page < count) EnableItem(kNextPage);
  else DisableItem(kNextPage);
}

void CPreview::MovePage(std::int32_t delta) {
  if (!mCurrent || !mPane) return;
  const std::int32_t page = mCurrent->currentPage + delta;
  if (page < 1 || page > mCurrent->pageCount) return;
  mCurrent->currentPage = page;
  UpdatePageText();
  mPane->GoToPage(page, 0, false);
}

void CPreview::AskForPage() {
  if (!mCurrent || !mPane) return;
  GotoPageRecord record;
  record.count = std::max(1, mCurrent->pageCount);
  record.page = mCurrent->currentPage;
  if (!AskGotoPage(record)) return;
  SetCurrentPage(record.page);
  mPane->GoToPage(record.page, 0, true);
}

// ---- Zoom ----

void CPreview::Zoom(std::int32_t command, bool shift) {
  if (!mCurrent || !mPane) return;
  std::int16_t zoom = std::int16_t(mPane->Zoom());
  if (command == kPreviewZoomIn) zoom = ZoomedIn(zoom, shift);
  else if (command == kPreviewZoomOut) zoom = ZoomedOut(zoom, shift);
  else zoom = kZoomFitWidth;
  mCurrent->zoom = zoom;
  mPane->SetZoom(zoom, true);
  AfterZoom();
  UpdateToolbar();
}

void CPreview::AfterZoom() {
  if (!mCurrent || !mPane) return;
  SetCurrentPage(mPane->CurrentPage());
  sLastZoom = mCurrent->zoom;
  sLastZoomGeneration = DocumentGeneration();
  ShowScrollBarsForZoom();
  mPane->Refresh();
}

void CPreview::ShowScrollBarsForZoom() {
  if (!mScroller || !mPane) return;
  const std::int16_t mode = mPane->ZoomMode();
  mScroller->ShowScrollBars(mode == 0, mode != kZoomFitPage);
}

// ---- Find ----

const CSearchContext* CPreview::ActiveSearch() { return mSearch.Pattern().empty() ? nullptr : &mSearch; }

void CPreview::SearchFor(const std::string& text) {
  if (text.empty()) return ClearSearch();
  mSearch.FindAll(text.substr(0, 255), PageCount(), [this](std::int32_t page) { return GetPageXML(page); });
  ShowCurrentHit();
  if (mPane) mPane->Refresh();
}

void CPreview::ShowCurrentHit() {
  if (mSearch.Hits().empty() || !mPane || !mCurrent) return;
  const SearchHit& hit = mSearch.Hits()[mSearch.Current()];
  const SheetLayout layout = mPane->Layout();
  const double top = (hit.top - mCurrent->paper.top) * mPane->Zoom() / 100;
  mPane->GoToPage(hit.page, top * 100 / std::max(1, layout.height + kSheetGap), true);
  mPane->Refresh();
  SetCurrentPage(mPane->CurrentPage());
}

void CPreview::StepSearch(bool backwards) {
  if (mSearch.Pattern().empty() || mSearch.Hits().empty()) return;
  mSearch.Step(backwards);
  ShowCurrentHit();
}

void CPreview::ClearSearch() {
  const bool had = !mSearch.Pattern().empty();
  mSearch.Clear();
  if (mToolbar && mToolbar->searchField && !mToolbar->searchField->GetText().empty()) mToolbar->searchField->SetText("");
  if (had && mPane) mPane->Refresh();
}

// ---- Output ----

bool CPreview::PrintPages(std::int32_t first, std::int32_t last) {
  if (!mCurrent || !mCurrent->spool || mCurrent->pageCount == 0) return false;
  const PageRange range = PrintedPages(first, last, mCurrent->pageCount);
  // The program's own PDF printer writes the pages into a file the user names.
  const std::string printer = DefaultPrinterName();
  const bool toFile = printer == kPDFPrinterName;
  const std::string pdf = toFile ? AskPDFPath() : MakePdfFileSpec(false, "Preview");
  if (pdf.empty()) return false;
  std::int32_t from = range.first;
  mCurrent->spool->ignoreEjects = true;
  bool ok = mCurrent->spool->Replay(mCurrent->paper, mCurrent->page, mCurrent->scale, pdf, from, range.last, nullptr) == noErr;
  if (toFile) return ok;
  if (ok) {
    std::string message, kept;
    bool noServer = false;
    const bool landscape = mCurrent->paper.Width() > mCurrent->paper.Height();
    ok = SubmitPrintJob(printer, pdf, mCurrent->title, 1, landscape, message, &noServer) != 0;
    // Without a print server the pages may still be kept, as a PDF the user names; any other
    // refusal is told whole.
    if (!ok && noServer) {
      ok = OfferPdfInstead(pdf, mCurrent->title, message, kept);
    } else if (!ok) {
      DoAlert("The document could not be printed.", message.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    }
  }
  std::remove(pdf.c_str());
  return ok;
}

bool CPreview::SavePDF(const std::string& path) {
  if (!mCurrent || !mCurrent->spool) return false;
  return SaveSpoolAsPDF(*mCurrent->spool, mCurrent->paper, mCurrent->page, mCurrent->scale, path) == noErr;
}

std::string CPreview::AskPDFPath() {
  if (!mCurrent) return {};
  std::string path;
  Str255 prompt = {0}, name = {0};
  StringToPStr("Please name the PDF file", prompt);
  StringToPStr(ProposedPDFName(mCurrent->title), name);
  const FourCharCode type = 'PDF ';
  return AskSavePath(path, prompt, name, &type, 1) ? path : std::string();
}

void CPreview::AskAndSavePDF() {
  const std::string path = AskPDFPath();
  if (!path.empty() && !SavePDF(path)) LogMessage("[ERROR] the PDF %s could not be written", path.c_str());
}

void CPreview::Email(bool ask) {
  if (!mCurrent || !mCurrent->spool) return;
  CSpoolFile& spool = *mCurrent->spool;
  if (ask && spool.HasMetaTags() &&
      !AskYesNo("Send to individual contact emails?",
                "This preview was generated with individual email addresses for each form. Use those addresses?",
                nullptr, "Yes", "No", 0, 0))
    return;
  spool.ignoreEjects = false;
  SpoolMail mail = CurrentMailValues();
  if (!spool.HasMetaTags()) {
    const MailPreparation prepared = PrepareMailFromScripts(mail);
    if (prepared == MailPreparation::kAbandoned) return;
    if (prepared == MailPreparation::kNoHandler && !RunMailAttachmentWindow(mail)) return;
  }
  EmailSpoolPages(spool, mCurrent->title, mCurrent->paper, mCurrent->page, mCurrent->scale, mail);
}

std::string CPreview::PagePicture(std::int32_t page) {
  if (!mCurrent || mCurrent->paper.IsEmpty()) return {};
  const std::string xml = GetPageXML(page);
  if (xml.empty()) return {};
  std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(mCurrent->paper.Width(), mCurrent->paper.Height(), true);
  canvas->SetBackColour(RGBColour(255, 255, 255));
  canvas->EraseRect({0, 0, mCurrent->paper.Width(), mCurrent->paper.Height()});
  canvas->GetGraphics()->Translate(-mCurrent->paper.left, -mCurrent->paper.top);
  SpoolPlayback playback;
  playback.canvas = canvas.get();
  std::string error;
  if (!PlaySpoolDocument(xml, playback, &error)) return {};
  canvas->GetGraphics()->ResetTransform();
  return SaveCanvasAsPNG(*canvas);
}

void CPreview::CopyPage() {
  if (!mCurrent || mCurrent->pageCount == 0 || !mPane) return;
  const std::string picture = PagePicture(mPane->CurrentPage());
  MClipboard* clipboard = gControls ? &gControls->Clipboard() : nullptr;
  if (picture.empty() || !clipboard) return;
  clipboard->Clear();
  if (!clipboard->SetData("image/png", picture)) LogMessage("[ERROR] the page could not be put on the clipboard");
}

bool PrintSpoolToFile(CSpoolFile& spool, const std::string&, float scale, const std::string& outputFile) {
  std::int32_t first = 1;
  spool.ignoreEjects = true;
  return spool.Replay(spool.PaperRect(), spool.PageRect(), scale, outputFile, first, spool.PageCount(), nullptr) == noErr;
}

// ---- Commands, items and keys ----

void CPreview::UpdateToolbar() {
  if (mToolbar) mToolbar->UpdateCommandStates();
}

void CPreview::UpdateMenus() {
  CForm::UpdateMenus();
  for (std::int32_t command : {kPrintCommand, kCopyCommand, kFindCommand, std::int32_t(kPreviewZoomIn),
                                std::int32_t(kPreviewZoomOut), std::int32_t(kPreviewPDF)})
    EnableMenuCommand(command);
  if (!mSearch.Hits().empty()) EnableMenuCommand(kFindSelectedCommand);
  if (!mPane || mPane->ZoomMode() != kZoomFitWidth) EnableMenuCommand(kPreviewFit);
  if (mPreviews.size() > 1) EnableMenuCommand(kPreviewOwnWindow);
  if (gFileSys) EnableMenuCommand(kPreviewEmail);
  if (gFileSys && mCurrent && !mCurrent->reportDocument.empty()) EnableMenuCommand(kPreviewRefresh);
}

void CPreview::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kPrintCommand:
      PrintPages(1, 65535);
      return;
    case kCopyCommand:
      CopyPage();
      return;
    case kFindCommand:
      if (mToolbar && mToolbar->searchField) {
        mToolbar->searchField->BecomeTarget();
        mToolbar->searchField->SelectAll();
      }
      return;
    case kFindSelectedCommand:
      StepSearch(ShiftHeld());
      return;
    case kPreviewCloseRow:
      CloseRow(mSidebar ? mSidebar->selected : 0);
      return;
    case kPreviewZoomIn:
    case kPreviewZoomOut:
    case kPreviewFit:
      Zoom(command, ShiftHeld());
      return;
    case kPreviewOwnWindow: {
      if (mPreviews.size() < 2 || !mCurrent) return;
      const std::size_t row = mSidebar ? mSidebar->selected : 0;
      CPreviewRec& rec = *mCurrent;
      const std::int32_t page = rec.currentPage;
      auto* own = new CPreview;
      CPreview* const shared = sShared;
      sShared = own;  // the new window is no row of this one
      const bool made = own->InitPreviewWindow(rec.title, std::move(rec.spool), rec.scale);
      sShared = shared;
      if (made && own->mCurrent) {
        own->mCurrent->currentPage = page;
        own->mPane->GoToPage(page, 0, true);
        own->UpdatePageText();
      }
      CloseRow(row);
      return;
    }
    case kPreviewPDF:
      AskAndSavePDF();
      return;
    case kPreviewEmail:
    case kPreviewEmailWithoutAsking:
      Email(command == kPreviewEmail);
      return;
    case kPreviewRefresh:
      // The new output arrives as a new preview.
      if (mCurrent && gFileSys && !mCurrent->reportDocument.empty())
        RunReportDocument(std::string(mCurrent->reportDocument), nullptr, nullptr);
      return;
    case kPreviewNothing:
      return;
    case kPreviewShowSelected:
      ShowSelected();
      return;
    default:
      CForm::DoCommand(command, a, b);
  }
}

void CPreview::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case kSidebarItem:
      DoCommand(kPreviewShowSelected);
      break;
    case kContinue:
      ContinueFromModal();
      break;
    case kNextPage:
      MovePage(1);
      break;
    case kPreviousPage:
      MovePage(-1);
      break;
    case kGoToPage:
      AskForPage();
      break;
    case kSearchEdited:
    case kSearch:
      SearchFor(mToolbar && mToolbar->searchField ? mToolbar->searchField->GetText() : std::string());
      break;
    case kSearchClear:
      ClearSearch();
      break;
    case kSearchStep:
      StepSearch(ShiftHeld());
      break;
    default:
      break;
  }
}

bool CPreview::ValidateField(std::int16_t item) { return item == kSearchEdited || CForm::ValidateField(item); }

void CPreview::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Replayed keys carry their own modifier bits.
  const bool shift = event.synthesised ? (event.modifiers & 4) != 0 : IsModifierDown(event, 1);
  switch (character) {
    case '\t':
      if (mPane) mPane->BecomeTarget();
      return;
    case '\r':
    case 3:
      return StepSearch(shift);
    case 27:
      ClearSearch();
      if (mPane) mPane->BecomeTarget();
      return;
    case ' ':
      return MovePage(shift ? -1 : 1);
    case 28:  // left and right arrows: the previous or next preview of the sidebar
    case 29:
      if (mSidebar && mPreviews.size() > 1) {
        const std::size_t row = mSidebar->selected;
        if (character == 28 && row > 0) ShowRow(row - 1);
        if (character == 29 && row + 1 < mPreviews.size()) ShowRow(row + 1);
      }
      return;
    default:
      // A digit picks the preview of that sidebar row.
      if (character >= '1' && character <= '9' && std::size_t(character - '1') < mPreviews.size() && mPreviews.size() > 1)
        return ShowRow(std::size_t(character - '1'));
      CForm::DoKeyDown(character, event);
  }
}

void CPreview::Dawdle(std::uint32_t& wantedTicks) {
  const std::uint32_t generation = DocumentGeneration();
  if (generation != mLastGeneration && mSidebar) {
    mLastGeneration = generation;
    for (std::size_t i = 0; i < mPreviews.size() && i < mSidebar->rows.size(); ++i)
      mSidebar->rows[i].stale = mPreviews[i]->generation != generation;
    mSidebar->Refresh();
  }
  CForm::Dawdle(wantedTicks);
}

std::string CPreview::GetItemHelp(std::int16_t formNumber, std::int16_t item) {
  if (formNumber != kPreviewForm || !mPane) return CForm::GetItemHelp(formNumber, item);
  const auto& links = mPane->Links();
  if (item < 1 || std::size_t(item) > links.size()) return {};
  const CHotRect& hot = links[std::size_t(item) - 1].hot;
  std::string key;
  if (hot.key) {
    char text[32];
    std::snprintf(text, sizeof text, " (press '%c' key)", std::toupper(static_cast<unsigned char>(hot.key)));
    key = text;
  }
  if (hot.tip.empty() && hot.extendedTip.empty() && key.empty()) return {};
  return hot.tip + key + "!" + hot.extendedTip;
}

void CPreview::Dispose() {
  if (sShared == this) sShared = nullptr;
  mCurrent = nullptr;
  for (auto& rec : mPreviews) ReleaseSpool(*rec);
  mPreviews.clear();
  mSearch.Clear();
  CForm::Dispose();
}

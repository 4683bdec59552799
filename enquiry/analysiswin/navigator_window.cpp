/*
 * Runs the Navigator window: it fills a list from the panel folders and shows the chosen panel
 * beside it. A chosen row or a remembered name leads to ShowNavigatorPanel, which finds the file
 * behind the row and branches on its kind. Reports and form layouts are rendered into a spool file
 * that ShowSpool hands to mPages, the source the page pane reads from; HTML panels get web views
 * kept by name. The list's nodes and mPanels.paths share one numbering and must be filled
 * together. The panes have to be installed before Setup, since it lays them out and fills the
 * list.
 */
#include "enquiry/analysiswin/navigator_window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "controls/scroll_pane.h"
#include "controls/web_view.h"
#include "dialogs/preview_pane.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "enquiry/analysiswin/document_drop.h"
#include "enquiry/analysiswin/navigator_background.h"
#include "enquiry/analysiswin/single_window.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/sidebar_status.h"
#include "output/output_device.h"
#include "output/spool_file.h"
#include "platform/drawing/graphics.h"
#include "platform/remote_session.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/data/tables/privilege_numbers.h"
#include "reports/run/report_run.h"
#include "reports/run/report_signatures.h"
#include "server/document_files.h"
#include "server/user_settings.h"
#include "storage/file_system.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/desktop.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

// Set in Setup and cleared in Dispose; OpenNavigatorWindow uses it to tell a fresh opening from
// bringing the existing window forward.
CNavigator6* sNavigator = nullptr;
const ProcessStateReset kReset([] { sNavigator = nullptr; });

constexpr char kRememberedPanelSlot[] = "prefNavigatorTab";
// A longer panel name is remembered only by its beginning. That shortened text is what gets looked
// up on the next opening, and if no row matches it the first panel is shown.
constexpr std::size_t kRememberedPanelMax = 31;
constexpr Rect kDefaultPaper{0, 0, 1024, 768};
// The report device's preview spool (its header and the page view's clash over their link type).
constexpr std::int32_t kPreviewSpool = 1;

// A document counts as open either through a local file system or through a server connection,
// where gFileSys may be null.
bool HasDocument() { return gFileSys != nullptr || DocumentHooks().IsServerClient(); }

// A panel of the standard plug-ins' Navigator folder.
bool IsStandardPanel(const std::string& path) {
  const std::string folder = PlugInFolderSpec(PlugInFolder::StandardNavigator).GetPathString();
  if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  // The prefix must end at a path separator: with the folder "/p/Nav", "/p/Nav/a.crep" belongs to
  // it and "/p/Navy/a.crep" does not. The length check above guarantees that the character at
  // folder.size() exists.
  return path[folder.size()] == '/' || folder.back() == '/';
}

// Empty when the slot is unknown or no global data is loaded; the title then falls back to plain
// "Navigator".
std::string CompanyName() {
  const GlobalTextSlot* slot = FindGlobalTextSlot("Company_Name");
  return slot && gGlobal ? gGlobal->Text(slot->name) : std::string();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t'))
    text.pop_back();
  return text;
}

}  // namespace

// The page of a report panel: its spool file, owned and deleted when the next is shown.
class CNavigatorPages : public MPreviewPageSource {
 public:
  ~CNavigatorPages() override { Drop(); }
  void Drop() {
    if (spool) {
      // The file is deleted through the object that knows its path, so this has to come before the
      // reset.
      spool->Delete();
      spool.reset();
    }
    paper = page = kDefaultPaper;
    count = 0;
  }
  void GetPageRects(Rect& paperRect, Rect& pageRect) override {
    // Without a spool both rectangles are empty and the page count is 0, whatever paper and page
    // still hold.
    paperRect = spool ? paper : Rect{};
    pageRect = spool ? page : Rect{};
  }
  std::int32_t PageCount() override { return spool ? count : 0; }
  bool IsCurrent() override { return true; }
  std::string GetPageXML(std::int32_t n) override {
    // Pages count from 1; a number outside 1 to count gives an empty text and never reaches the
    // spool.
    return spool && n >= 1 && n <= count ? spool->ReadPage(n) : std::string();
  }
  void SetCurrentPage(std::int32_t) override {}
  const CSearchContext* ActiveSearch() override { return nullptr; }

  Owned<CSpoolFile> spool;
  Rect paper = kDefaultPaper, page = kDefaultPaper;
  std::int32_t count = 0;
};

std::string NavigatorTitle(const std::string& company) {
  return company.empty() ? std::string("Navigator") : company + " Navigator";
}

CNavigator6* NavigatorWindow() { return sNavigator; }

CNavigator6::~CNavigator6() = default;

// ---- Building ----

void CNavigator6::Setup(void*) {
  sNavigator = this;
  RegisterDropTarget();
  if (mStatus && mList) mStatus->Layout(LeftColumn());
  FillPanels();
  if (window) CWindow::SetTitle(window, NavigatorTitle(CompanyName()));
}

// Builds the panel list from scratch. The custom folder is tried first and the standard one
// replaces it when it yields no nodes, while mFolder follows the folder used, because ShowHTML
// accepts file addresses inside it.
void CNavigator6::FillPanels() {
  const CFileSpec& custom = PlugInFolderSpec(PlugInFolder::CustomNavigator);
  const CFileSpec& standard = PlugInFolderSpec(PlugInFolder::StandardNavigator);
  mPanels = NavigatorPanelList();
  if (custom.valid) {
    mFolder = custom.GetPathString();
    AddNavigatorPanels(mFolder, 0, mPanels);
    if (mPanels.list.Count() == 0)
      LogMessage("[ERROR] no navigator found in user plugins Navigator folder; retrying with std plugins");
  }
  if (mPanels.list.Count() == 0) {
    mFolder = standard.GetPathString();
    if (standard.valid) AddNavigatorPanels(mFolder, 0, mPanels);
  }
  // Added only after the choice above, so panels in the extras folder alone do not keep the
  // standard ones from loading.
  if (NavigatorExtrasFolder().valid) AddNavigatorPanels(NavigatorExtrasFolder().GetPathString(), 0, mPanels);
  mCompanyBackground = NavigatorExtrasFolder().valid ? FindCompanyBackground(NavigatorExtrasFolder().GetPathString(),
                                                                            CompanyName(), NavigatorBackgroundType())
                                                   : std::string();
  // Only selectable rows get the command; headings have no file and must not ask for a panel.
  for (std::int32_t n = 1; n <= mPanels.list.Count(); ++n)
    if (mPanels.list.Node(n).selectable) mPanels.list.Node(n).command = kNavigatorShowPanelCommand;
  if (!mList) return;
  // The pane's nodes keep the numbering of mPanels, so node n of the pane still has its file at
  // mPanels.paths[n - 1]. Sorting or inserting nodes in the pane alone would open the wrong files.
  mList->nodes = mPanels.list;
  mList->NodesChanged();
  mList->Refresh();
}

CPane* CNavigator6::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  switch (item) {
    case L_PANE:
      // The pages must exist before the pane is installed, since the pane is given a plain pointer
      // to them. The window keeps ownership.
      if (!mPages) mPages = std::make_unique<CNavigatorPages>();
      mScroller = InstallPreviewPane(window, this, spec, mPages.get(), mPane);
      return mScroller;
    case L_NAVBAR:
      mList = new CHierNavListPane;
      mList->SetupNavigator(window, this, this, spec.bounds, item);
      return mList;
    case L_NAVBARSTAT: {
      const double scale = std::max(UIScaleFactor(), 1.0);
      mStatus = new CSidebarStatus;
      const std::int16_t h = CSidebarStatus::HeightFor(scale);
      // The strip takes the bottom h units of its item's bounds, h growing with the interface
      // scale, which is never taken below 1.
      mStatus->InitStatus(window, this, std::int16_t(spec.bounds.Width()), h, spec.bounds.left, spec.bounds.bottom - h,
                          item, scale);
      // The callback holds this window by plain pointer, so the strip must not call it after the
      // window is gone.
      mStatus->onDrag = [this](std::int32_t dx) { MoveDivider(dx); };
      return mStatus;
    }
    default:
      return CForm::InstallListPane(spec, item);
  }
}

void CNavigator6::Dispose() {
  // Destroying the pages also deletes the spool file of the panel shown last.
  mPages.reset();
  for (auto& [name, view] : mWebViews) view->Dispose();
  mWebViews.clear();
  mWebView = nullptr;
  // The check keeps the closing of one window from clearing the pointer to another.
  if (sNavigator == this) sNavigator = nullptr;
  CForm::Dispose();
}

// ---- Panels ----

void CNavigator6::HideWebViews() {
  // The views are hidden, not disposed: each stays in the map for the next time its panel is
  // chosen, and mWebView is null until ShowHTML picks one.
  for (auto& [name, view] : mWebViews) view->Hide();
  mWebView = nullptr;
}

void CNavigator6::ShowNavigatorPanel(const std::string& name) {
  if (!mList || !mPages) return;
  CHierList& nodes = mList->nodes;
  std::int32_t row = -1;
  if (!name.empty()) {
    row = nodes.FindRow(name, true);
  } else if (mList->SelectedNode()) {
    // The pointer difference counts from 0 and node numbers from 1: for the third node it is 2,
    // plus 1 gives 3. This relies on the nodes lying next to each other in memory.
    row = nodes.RowOfNode(std::int32_t(mList->SelectedNode() - &nodes.Node(1)) + 1);
  }
  // Both an unknown name and an empty selection end here, where the wildcard takes the first row.
  // A list without any matching row leaves the window as it was.
  if (row < 0) row = nodes.FindRow("@", true);
  if (row < 0) return;
  mList->selection.SelectRow(row, false, true);
  mList->Refresh();
  const std::int32_t node = nodes.NodeOfRow(row);
  // NodeOfRow may give no node, and paths is indexed by node - 1, so both ends are checked before
  // the lookup below.
  if (node <= 0 || std::size_t(node) > mPanels.paths.size()) return;
  mCurrentName = nodes.Node(node).text;
  if (gGlobal) gGlobal->SetText(kRememberedPanelSlot, CutUTF8(mCurrentName, kRememberedPanelMax));
  const std::string& path = mPanels.paths[std::size_t(node - 1)];
  // The old page goes before the new one is rendered, so a panel that cannot be shown leaves an
  // empty page and not the previous panel's.
  mPages->Drop();
  // The standard panels are the program's own pages; the custom ones anybody's.
  if (mPane) mPane->SetOwnPages(IsStandardPanel(path));
  // Only reports and form layouts are drawn on the page pane, so only they get a background; HTML
  // panels cover the area with a web view.
  switch (NavigatorPanelKindOf(path)) {
    case NavigatorPanelKind::kReport:
      ShowReport(path);
      ApplyBackground(path);
      break;
    case NavigatorPanelKind::kHTML:
      ShowHTML(path, mCurrentName);
      break;
    case NavigatorPanelKind::kFormLayout:
      ShowFormLayout(path);
      ApplyBackground(path);
      break;
    default:
      break;
  }
  // The pane is reset after the panel has put its spool in place, so page 1 and the 100 percent
  // zoom apply to the new pages.
  if (mPane) {
    mPane->SetZoom(100, false);
    mPane->GoToPage(1, 0, true);
    mPane->Refresh();
  }
}

void CNavigator6::ShowReport(const std::string& path) {
  HideWebViews();
  if (mScroller) mScroller->Show();
  if (!HasDocument()) return;
  // The signature check comes before the run: a report not signed for the user is logged and never
  // started, and the page stays empty.
  if (!IsPathSignedForUser(path, nullptr, true)) {
    LogMessage("[ERROR] navigator panel is not signed for user");
    return;
  }
  ReportRequest request;
  request.destination = kPreviewSpool;
  request.title = mCurrentName;
  request.from = request.to = ReportRangeValue("");  // today
  request.userRun = false;
  request.showsWaitWindow = false;  // the page is drawn in the Navigator itself
  RunCustomReport(path, &request, nullptr);
  // The run reports its result through the request. An empty spool path means no page was made,
  // and nothing is shown.
  if (!request.spoolPath.empty()) ShowSpool(request.spoolPath, path);
}

void CNavigator6::ApplyBackground(const std::string& panelPath) {
  if (!mPane) return;
  // Without global data the picture is drawn at the full value of 100.
  const std::int16_t opacity = gGlobal ? PreferencesOf(*gGlobal).Short(PreferenceOffset("alfa")) : 100;
  const std::string wanted = NavigatorBackgroundFor(panelPath, mCompanyBackground, NavigatorBackgroundPreference(), IsRemoteSession());
  if (wanted.empty()) {
    mCurrentBackground.clear();
    return mPane->SetNavigatorGround(nullptr, opacity);
  }
  // Moving between panels with the same background keeps the decoded picture and skips reading the
  // file again. The pane must really hold one, so the path alone is not enough.
  if (wanted == mCurrentBackground && mPane->GroundPicture()) return;
  std::ifstream in(wanted, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::unique_ptr<ImageSurface> picture = bytes.empty() ? nullptr : DecodeImage(bytes);
  // A picture that cannot be loaded is dropped: the plain ground.
  mCurrentBackground = picture ? wanted : std::string();
  mPane->SetNavigatorGround(std::move(picture), opacity);
}

void CNavigator6::ChooseNavigatorBackground() {
  static const FourCharCode kTypes[] = {MakeFourCharCode("JPEG"), MakeFourCharCode("PNG ")};
  const std::string chosen = AskOpenFilePath("Select a background image for the navigator", kTypes, 2);
  if (chosen.empty()) return;
  std::string error;
  // The extras folder is set up first, and only then is the picture copied. If the setup fails,
  // error stays empty, which is how the alert below knows to use the text about the missing
  // folder.
  const std::string copy = SetUpNavigatorExtrasFolder()
                               ? InstallCompanyBackground(chosen, NavigatorExtrasFolder().GetPathString(), CompanyName(), error)
                               : std::string();
  if (copy.empty()) {
    if (error.empty()) error = "There is no custom plug-ins folder to keep it in";
    DoAlert("The picture could not be installed", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  mCompanyBackground = copy;
  // The new copy can have the same path as the one it replaces, as both are named after the
  // company. Without clearing this, ApplyBackground would take the old picture for the current one
  // and keep it.
  mCurrentBackground.clear();
  SetNavigatorBackgroundType(NavigatorPictureType(copy));
  // A picture chosen is a picture wanted: the ground shows pictures from now on.
  if (NavigatorBackgroundPreference() <= 0) SetNavigatorBackgroundPreference(1);
  ShowNavigatorPanel(gGlobal ? gGlobal->Text(kRememberedPanelSlot) : std::string());
  if (!DocumentHooks().IsServerClient() || !CheckPrivilege(kAdministratorPrivilege, true)) return;
  if (DoAlert("Install image on server?",
              "Uploading the image to the server will install it for all users when they next log in", 1, nullptr,
              "Upload", "Don't Upload", nullptr, 0) != 1)
    return;
  const std::string root = PlugInFolderSpec(PlugInFolder::CustomRoot).GetPathString();
  // The picture by its path inside the custom plug-ins folder, in the archive's colon form.
  std::string relative = ":" + std::filesystem::path(copy).lexically_relative(root).string();
  // With the root "/p/Custom", the copy "/p/Custom/Navigator Extras/Acme.png" becomes ":Navigator
  // Extras/Acme.png" above and ":Navigator Extras:Acme.png" here.
  std::replace(relative.begin(), relative.end(), '/', ':');
  // The type is saved for all users only once the picture itself has been uploaded; a failed
  // upload leaves the server's general data alone.
  if (!UploadPluginsToServer(relative.c_str())) return;
  // Every user's Navigator looks for a picture of the document's type: the type goes to the
  // server's general data, the user's own settings kept around it.
  const FourCharCode type = NavigatorBackgroundType();
  // The type is captured by value, so the callback writes the one chosen above whatever settings
  // are in force when it runs.
  SaveGeneralDataForAllUsers([type] {
    SetNavigatorBackgroundType(type);
    if (NavigatorBackgroundPreference() <= 0) SetNavigatorBackgroundPreference(1);
  });
}

void CNavigator6::RemoveNavigatorBackground() {
  std::error_code failure;
  // With no company picture, or with its file already gone, nothing changes and no question is
  // asked. The error_code forms keep a file system failure from throwing.
  if (mCompanyBackground.empty() || !std::filesystem::exists(mCompanyBackground, failure)) return;
  std::filesystem::remove(mCompanyBackground, failure);
  mCompanyBackground.clear();
  // Forgetting the loaded path as well makes the next ApplyBackground decide and load afresh.
  mCurrentBackground.clear();
  SetNavigatorBackgroundType(0);
  ShowNavigatorPanel(gGlobal ? gGlobal->Text(kRememberedPanelSlot) : std::string());
  if (!DocumentHooks().IsServerClient() || !CheckPrivilege(kAdministratorPrivilege, false)) return;
  if (DoAlert("Remove image on server?", "Remove the custom background image for all users", 1, nullptr,
              "Remove for all", "Don't Remove for all", nullptr, 0) != 1)
    return;
  SaveGeneralDataForAllUsers([] { SetNavigatorBackgroundType(0); });
}

void CNavigator6::ShowFormLayout(const std::string& path) {
  HideWebViews();
  if (mScroller) mScroller->Show();
  if (!HasDocument()) return;
  if (!IsLayoutSignedForUser()) {
    LogMessage("[ERROR] navigator panel is not signed for user");
    return;
  }
  // Without records the plain form printer serves every kind of layout.
  Owned<CFormPrinter> printer(MakeFormPrinter(MakeFourCharCode("REPT")));
  if (!printer) return;
  printer->Init();
  CXMLSpooler device;
  std::string error;
  // The two null arguments stand where records would be, so the layout is printed once as it is,
  // into the spool device and not to paper.
  if (!PrintLayoutFile(*printer, path, nullptr, nullptr, kFormOutputSpool, false, &device, error)) {
    LogMessage("[ERROR] navigator panel %s could not be printed: %s", mCurrentName.c_str(), error.c_str());
    return;
  }
  Owned<CSpoolFile> spool = device.TakeSpoolFile();
  if (!spool) return;
  // The path is copied out before the object is released, because ShowSpool opens the file again
  // by path with an object of its own.
  const std::string spoolPath = spool->GetPath();
  spool.reset();
  ShowSpool(spoolPath, path);
}

void CNavigator6::ShowSpool(const std::string& spoolPath, const std::string& panelPath) {
  Owned<CSpoolFile> spool(new CSpoolFile);
  // The steps depend on each other and stop at the first failure: path, open, then the page index
  // that the rectangles and the count below are read after. On failure the file is deleted and
  // mPages stays empty.
  if (spool->SetPath(spoolPath.c_str()) != noErr || spool->Open(GENERIC_READ) != noErr ||
      spool->IndexSpoolPages() != noErr) {
    LogMessage("[ERROR] the navigator could not read the page of %s", panelPath.c_str());
    spool->Delete();
    return;
  }
  mPages->paper = spool->PaperRect();
  mPages->page = spool->PageRect();
  mPages->count = spool->PageCount();
  // Moved last, since the lines above still read from it. From here mPages owns the file and
  // deletes it in Drop.
  mPages->spool = std::move(spool);
}

void CNavigator6::ShowHTML(const std::string& path, const std::string& name) {
  if (mScroller) mScroller->Hide();
  HideWebViews();
  // The identifier, not the raw name, is the key under which the panel's view is kept.
  const std::string id = NavigatorPanelIdentifier(name);
  auto found = mWebViews.find(id);
  const bool made = found == mWebViews.end();
  if (made) {
    auto* view = new CWebView;
    FormItemSpec spec;
    spec.bounds = mScroller ? mScroller->frame : Rect{};
    // One unit is left free on each side: an area of 200, 0, 800, 600 gives a view of 201, 1, 799,
    // 599.
    spec.bounds = {spec.bounds.left + 1, spec.bounds.top + 1, spec.bounds.right - 1, spec.bounds.bottom - 1};
    spec.hSizing = spec.vSizing = ELASTIC;
    spec.flags = kItemVisible | kItemEnabled;
    view->InitFromItem(window, *this, spec);
    found = mWebViews.emplace(id, view).first;
  }
  mWebView = found->second;
  if (made || mReload) {
    const std::string text = FileText(path);
    std::vector<std::string> folders = {mFolder, NavigatorExtrasFolder().GetPathString()};
    // Both are emptied first, so a refused address or an expression leaves the view blank and not
    // on its earlier content.
    mWebView->html.clear();
    mWebView->address.clear();
    switch (ClassifyNavigatorHTML(text)) {
      case NavigatorHTMLKind::kPage:
        mWebView->address = "file://" + path;
        mWebView->html = text;
        break;
      case NavigatorHTMLKind::kAddress:
        // A file address has to lie within the panel folder in use or the extras folder; any other
        // is logged and not loaded.
        if (NavigatorAddressAllowed(text, folders)) mWebView->address = text;
        else LogMessage("[ERROR] navigator panel %s: address refused", name.c_str());
        break;
      case NavigatorHTMLKind::kExpression:
        // A panel's text is not run as a script: panels may come from anywhere.
        LogMessage("[ERROR] expression did not yield html or a url");
        break;
    }
  }
  mWebView->Show();
  mWebView->Refresh();
}

bool CNavigator6::AcceptDrag(CDropTarget& target, WParam, Point) {
  return target.Data() && !DroppedDocument(*target.Data()).empty();
}

void CNavigator6::DropData(CDropTarget& target) {
  // The dropped document is queued, so it is not opened from inside the drop handling itself.
  if (target.Data()) QueueFileToOpen(DroppedDocument(*target.Data()));
}

CPane* CNavigator6::PanelArea() const { return mScroller; }

CPane& CNavigator6::LeftColumn() const {
  // The list may sit in a scroll pane, and then that pane is what has to be measured and resized.
  // Callers must have checked mList, which is dereferenced here.
  if (auto* scroller = dynamic_cast<CPane*>(mList->scrollFrame)) return *scroller;
  return *mList;
}

bool CNavigator6::MoveDivider(std::int32_t dx) {
  if (!mList || !mScroller || dx == 0) return false;
  CPane& column = LeftColumn();
  // With a column of 200 and an area of 600, dx 50 gives 250 and 550. A dx of 500 would leave the
  // area 100 wide and one of -170 the column 30 wide, so both are refused before anything moves.
  if (column.width + dx <= 30 || mScroller->width - dx <= 100) return false;
  std::vector<CPane*> area = {mScroller};
  // Hidden views move too, because ShowHTML places a view only when it makes it and later just
  // shows it.
  for (auto& [name, view] : mWebViews) area.push_back(view);
  for (CPane* pane : area) {
    // Shifting by dx and then narrowing by dx keeps the right edge where it was.
    pane->PlaceInEnclosure(pane->hEncl + dx, pane->vEncl, false);
    pane->ChangeSize({0, 0, -dx, 0}, false);
  }
  column.ChangeSize({0, 0, dx, 0}, false);
  if (mStatus) mStatus->ChangeSize({0, 0, dx, 0}, false);
  // The panes were changed without redrawing one by one; the whole window is invalidated once at
  // the end.
  if (window && gWindowSystem) gWindowSystem->InvalidateRect(window->hwnd, nullptr, false);
  return true;
}

std::int32_t CNavigator6::PageCount() const { return mPages ? mPages->PageCount() : 0; }

std::string CNavigator6::PageXML(std::int32_t n) const { return mPages ? mPages->GetPageXML(n) : std::string(); }

// ---- Events ----

void CNavigator6::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kNavigatorShowPanelCommand) return ShowNavigatorPanel("");
  CForm::DoCommand(command, a, b);
}

void CNavigator6::ItemHit(std::int16_t item) {
  // A click in the list shows its row and then hands the keyboard to the page pane, so the arrow
  // keys and digits below have to be passed back to the list.
  if (item == L_NAVBAR) {
    ShowNavigatorPanel("");
    if (mPane) mPane->BecomeTarget();
    return;
  }
  CForm::ItemHit(item);
}

void CNavigator6::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  constexpr std::int16_t kTab = 9, kLeft = 28, kRight = 29;
  if (character == kTab) {
    if (mPane) mPane->BecomeTarget();
    return;
  }
  // Space is swallowed here and reaches neither the list nor the form.
  if (character == ' ') return;
  if ((character == kLeft || character == kRight || (character >= '0' && character <= '9')) && mList) {
    mList->DoKeyDown(character, event);
    return;
  }
  CForm::DoKeyDown(character, event);
}

void CNavigator6::Dawdle(std::uint32_t& wantedTicks) {
  if (mReload) {
    mReload = false;
    const std::string name = mCurrentName;
    ShowNavigatorPanel(name);
  }
  CForm::Dawdle(wantedTicks);
}

CNavigator6* OpenNavigatorWindow() {
  if (!HasDocument()) return nullptr;
  // Noted before the call, because opening the window runs Setup, which sets sNavigator.
  const bool opening = sNavigator == nullptr;
  CNavigator6* navigator = FrontOrOpenWindow(sNavigator, kNavigatorForm);
  // A Navigator that was already open keeps the panel it shows; only a new one goes to the
  // remembered panel.
  if (!navigator || !opening) return navigator;
  const std::string remembered = gGlobal ? gGlobal->Text(kRememberedPanelSlot) : std::string();
  navigator->ShowNavigatorPanel(remembered);
  return navigator;
}

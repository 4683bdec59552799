/*
 * Lays an embedded browser engine over a pane and keeps it in step with the pane's place and
 * visibility. The fields address and html hold what is wanted; Load hands them on when they differ
 * from what the engine was last given, and Engine makes that engine on first need, once there is a
 * native window. Draw, Show and ChangeSize place it again at once, while a change of activation
 * posts one chore for all live views. The link handler, the set of views and the posted flag are
 * shared state, cleared together on a process reset.
 */
#include "controls/web_view.h"

#include <set>
#include <utility>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/external_process.h"
#include "platform/window/device_context.h"
#include "platform/window/window_host.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/window.h"

namespace {

std::function<void(const std::string&)> sLinkHandler;
std::set<CWebView*> sLiveViews;  // every web view between its making and its disposal
bool sPlacingPosted = false;
const ProcessStateReset kReset([] {
  sLinkHandler = nullptr;
  sLiveViews.clear();
  sPlacingPosted = false;
});

// Places every web view once the event in hand is done: a window that comes to the front
// is stacked over the others only after its activation, which the views' windows hear first.
class CPlaceWebViewsChore : public CChore {
 public:
  void Perform() override {
    // Cleared before the work, so that a request made while views are being placed posts a new
    // chore instead of being lost.
    sPlacingPosted = false;
    // Walks a copy, since placing a view may run code that changes the set; the count test then
    // skips a view that has left it and whose pointer may dangle.
    for (CWebView* view : std::vector<CWebView*>(sLiveViews.begin(), sLiveViews.end()))
      if (sLiveViews.count(view)) view->PlaceEngine();
  }
};

void PlaceWebViewsLater() {
  // One pending chore serves several requests: a window losing activation and another gaining it
  // within one event post it once.
  if (sPlacingPosted || !gApplication) return;
  sPlacingPosted = true;
  gApplication->PostChore(new CPlaceWebViewsChore);
}

}  // namespace

void SetWebViewLinkHandler(std::function<void(const std::string&)> handler) { sLinkHandler = std::move(handler); }

// Covers a view destroyed without Dispose; after Dispose the pointer is already gone and erasing
// it again does nothing.
CWebView::~CWebView() { sLiveViews.erase(this); }

void CWebView::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  opaque = true;
  wantsClicks = true;
  sLiveViews.insert(this);
  // Only the first character decides: "<p>Hi</p>" becomes html, while the same text after a space,
  // or an empty text, becomes address. Nothing is loaded yet.
  if (!spec.text.empty() && spec.text[0] == '<') html = spec.text;
  else address = spec.text;
}

MEmbeddedBrowser* CWebView::Engine() {
  // Null is a normal result before the window exists, so callers test for it; a later call tries
  // again.
  if (mEngine || !gWindowSystem || !TopWindow() || !TopWindow()->hwnd) return mEngine.get();
  mEngine = gWindowSystem->Host().MakeBrowser(gWindowSystem->GetTopLevel(TopWindow()->hwnd));
  if (!mEngine) return nullptr;
  // The callbacks hold a plain this, which works because the view owns the engine they are stored
  // in.
  mEngine->decideNavigation = [this](const std::string& url, bool user) { return DecideNavigation(url, user); };
  mEngine->pageMessage = [this](const std::string& text) {
    if (onMessage) onMessage(text);
  };
  mEngine->changed = [this] {
    // reset() empties the pointer before it deletes the engine, so a change reported during that
    // deletion stops here.
    if (!mEngine) return;
    const std::string url = mEngine->URL();
    if (urlCallback && url != mLastURL && onURLChange) onURLChange(url);
    // Kept up to date even while urlCallback is off, so switching it on later does not report an
    // address that was already current.
    mLastURL = url;
    Refresh();
  };
  ApplySettings();
  return mEngine.get();
}

bool CWebView::DecideNavigation(const std::string& url, bool user) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // comes first, so these links are refused to the engine whatever user and openLinksExternally
  // say.
  if (url.rfind("brantovale:", 0) == 0) {
    if (sLinkHandler) sLinkHandler(url);
    return false;
  }
  // A navigation the user did not start stays in the engine, as does about:blank. When the desktop
  // fails to open the address the navigation is still refused, and the pane keeps its page.
  if (user && openLinksExternally && url.rfind("about:blank", 0) != 0) {
    if (!OpenWithDesktop(url)) LogMessage("[ERROR] the desktop could not open %s", url.c_str());
    return false;
  }
  return true;
}

void CWebView::ApplySettings() {
  if (!mEngine) return;
  mEngine->SetUserAgent(userAgent);
  mEngine->SetContextMenu(contextMenu);
  mEngine->SetDeveloperTools(developerTools);
}

void CWebView::Navigate(const std::string& url) {
  address = url;
  // Load prefers html to address, so a page left here would win over the new address.
  html.clear();
  Load();
}

void CWebView::LoadHTMLString(const std::string& text) {
  html = text;
  address.clear();
  Load();
}

// Gives the engine what the fields ask for when it has not had it yet (windows may set
// the fields themselves before the pane shows).
void CWebView::Load() {
  MEmbeddedBrowser* engine = Engine();
  // Compares with what was last given, not with the page now showing, so Draw can call this at
  // each paint without reloading. Two empty strings match the initial state and load nothing.
  if (!engine || (address == mLoadedAddress && html == mLoadedHTML)) return;
  // Recorded before the engine is called, so that a Load re-entered from that call finds nothing
  // new.
  mLoadedAddress = address;
  mLoadedHTML = html;
  if (!html.empty()) engine->LoadHTML(html, address);
  else if (!address.empty()) engine->Navigate(address);
  Refresh();
}

std::string CWebView::GetURL() const { return mEngine ? mEngine->URL() : address; }
std::string CWebView::Title() const { return mEngine ? mEngine->Title() : std::string(); }

void CWebView::ExecuteScript(const std::string& script, std::function<void(bool, const std::string&)> done) {
  Load();
  if (MEmbeddedBrowser* engine = Engine()) engine->RunScript(script, std::move(done));
  else if (done) done(false, {});
}

// The pane's rectangle in its top-level window's image.
void CWebView::Place() {
  if (!mEngine || !gWindowSystem || !TopWindow()) return;
  const Hwnd hwnd = TopWindow()->hwnd;
  const Hwnd top = gWindowSystem->GetTopLevel(hwnd);
  const Rect topRect = gWindowSystem->GetWindowRect(top);
  // From pane to client to screen, then relative to the top-level window, since hwnd may be its
  // child. With frame.left 30, originH 10, the client area at screen x 200 and the top window at
  // 150, corner.x is 220 and r.left is 70.
  Point corner = gWindowSystem->ClientToScreen(hwnd, {frame.left - originH, frame.top - originV});
  Rect r = {corner.x - topRect.left, corner.y - topRect.top, 0, 0};
  r.right = r.left + frame.Width();
  r.bottom = r.top + frame.Height();
  const Rect screen = {corner.x, corner.y, corner.x + frame.Width(), corner.y + frame.Height()};
  mEngine->Place(r, IsVisible() && gWindowSystem->IsWindowVisible(hwnd) && !Covered(screen));
}

bool CWebView::Covered(const Rect& screen) const {
  const Hwnd own = TopWindow()->hwnd;
  const Hwnd parent = gWindowSystem->GetParent(own);
  // A top-level window: the desktop stacks the others over it.
  if (!parent) return false;
  // Relies on the children being listed from front to back: those met before the own window lie
  // over it, and reaching it ends the search.
  for (Hwnd sibling : gWindowSystem->GetChildren(parent)) {
    if (sibling == own) return false;
    if (!gWindowSystem->IsWindowVisible(sibling)) continue;
    const Rect r = gWindowSystem->GetWindowRect(sibling);
    // Strict comparisons, so windows that only share an edge do not overlap: a sibling ending at
    // 100 leaves a pane starting at 100 uncovered.
    if (r.left < screen.right && screen.left < r.right && r.top < screen.bottom && screen.top < r.bottom) return true;
  }
  return false;
}

void CWebView::EnableAll() {
  CPane::EnableAll();
  PlaceWebViewsLater();
}

void CWebView::DisableAll() {
  CPane::DisableAll();
  PlaceWebViewsLater();
}

void CWebView::Draw(const Rect&) {
  // Fields set directly on the view take effect here; Load goes first because it may make the
  // engine that Place needs.
  Load();
  Place();
  CWindowDC* dc = Dc();
  if (!dc) return;
  dc->FillRect(frame, gWindowColour);
  SetForeColour(gFrameGrey, 1.0f);
  FrameRect(frame);
  UseDefaultColour();
  std::vector<std::string> lines = mEngine ? mEngine->DrawnLines() : std::vector<std::string>{address};
  // Where the engine gives way to a window in front, its page's title stands in for it.
  if (mEngine && lines.empty()) lines.push_back(mEngine->Title());
  dc->SelectFont(SmallStandardFont());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int top = frame.top + 4 + static_cast<int>(i) * kWebViewLineHeight;
    if (top + kWebViewLineHeight > frame.bottom) break;
    dc->SetTextColor(i == 0 ? 0 : 0x00A05020);  // links in blue (BGR)
    dc->TextOut({frame.left + 4, top}, lines[i]);
  }
}

bool CWebView::DoClick(Point point, const CMachineEvent&) {
  if (!mEngine) return false;
  // The inverse of the layout in Draw: a click 25 below the top gives (25 - 4) / 18 = 1, the first
  // line under the heading. A click on the heading is taken but follows nothing.
  const int line = (point.y - frame.top - 4) / kWebViewLineHeight;
  if (point.y < frame.top + 4 || line <= 0) return true;
  mEngine->FollowLine(static_cast<std::size_t>(line));
  return true;
}

void CWebView::Show() {
  CPane::Show();
  Place();
}

void CWebView::Hide() {
  CPane::Hide();
  // Told directly, because Place returns early without a window system or top window and would
  // leave the engine showing.
  if (mEngine) mEngine->Place({}, false);
}

void CWebView::ChangeSize(const Rect& delta, bool redraw) {
  CPane::ChangeSize(delta, redraw);
  Place();
}

void CWebView::Dispose() {
  // Leaves the set first, so a chore already posted passes this view over; the engine then goes
  // while the pane is still whole.
  sLiveViews.erase(this);
  mEngine.reset();
  CPane::Dispose();
}

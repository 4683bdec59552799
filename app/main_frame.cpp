#include "app/main_frame.h"

#include <string>

#include "controls/form_items.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "lists/list_pane.h"
#include "lists/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "printwin/form_test_window.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_layer_handle.h"
#include "ui/form_windows/new_form_type.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/device_context.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/framework_ui_port.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"

namespace {

constexpr const char* kFrameClass = "BrantovaleZintMain";

CX11Host* sBell = nullptr;  // the display whose bell rings
constexpr const char* kStatusClass = "BrantovaleStatus";

// Window menu commands.
constexpr std::int32_t kCascadeCommand = 1031;
constexpr std::int32_t kCloseAllCommand = 1033;

// The application object of the frame: the end of every command chain.
class CFrameApplication : public CApplication {
 public:
  void DoCommand(std::int32_t command, std::int32_t, std::int32_t) override {
    switch (command) {
      case kQuitCommand:
        if (CloseAllWindows(true)) gWindowSystem->DestroyWindow(frame);
        break;
      case kCascadeCommand:
        gWindowSystem->SendMessage(gDesktop->mdiClient, WM_MDICASCADE, 0, 0);
        break;
      case kCloseAllCommand:
        CloseAllWindows(false);
        break;
      case kNewCustomFormCommand:
        // The form designers that take the chosen type come with printed forms' windows.
        if (CheckPrivilege(38, false)) AskNewFormType();
        break;
      case kTestFormCommand:
        TestPrintLayout(FormLayoutFiles());
        break;
      case kClearRecentCommand:
        while (!RecentDocumentsList().empty()) RemoveRecentDocument(RecentDocumentsList().front());
        SaveGlobalPreferences();
        BuildRecentMenu();
        break;
      default:
        // The Show menu's list windows.
        OpenListWindow(command);
        break;
    }
  }
  void UpdateMenus() override {
    if (gModalRunning) return;  // a modal window takes no menu commands but its own
    EnableMenuCommand(kQuitCommand);
    EnableMenuCommand(kNewCustomFormCommand);
    EnableMenuCommand(kTestFormCommand);
    EnableMenuCommand(kCascadeCommand);
    EnableMenuCommand(kCloseAllCommand);
    BuildRecentMenu();
    EnableMenuCommand(kClearRecentCommand);
    if (!RecentDocumentsList().empty()) EnableMenuCommand(kFirstRecentCommand);
    if (LocalDocumentIsOpen())
      for (const ListWindowKind& kind : ListWindowKinds()) EnableMenuCommand(kind.command);
  }

 private:
  // Asks every window's director to close, front first; false when one refuses.
  bool CloseAllWindows(bool quitting) {
    while (CWindow* front = gDesktop->FirstShownWindow()) {
      CDirector* director = front->Director();
      if (!director || !director->ConfirmClose(quitting) || !director->Close(quitting)) return false;
    }
    return true;
  }
};

// The program's preferences (the presets, the document globals' defaults, then what the
// settings file holds) with the recent-documents list they keep.
void LoadPreferences() {
  PreferencesBlock preferences = PreferencesOf(*gGlobal);
  SetPreferenceDefaults(preferences);
  gGlobal->SetDefaults();
  InstallRecentDocumentsList();
  LoadGlobalPreferences(preferences);
}

// The status line: one line of text (the window's title) drawn through a canvas.
LResult StatusProc(CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  if (m != WM_PAINT) return ws.DefWindowProc(h, m, wp, lp);
  PaintStruct paint;
  CWindowDC* dc = ws.BeginPaint(h, paint);
  if (dc) {
    const Rect client = ws.GetClientRect(h);
    dc->FillRect(client, ws.GetSysColor(COLOR_BTNFACE));
    dc->SelectFont(StandardFont());
    CDeviceContext canvas(dc);
    canvas.InitState();
    canvas.SetForeColour(ws.GetSysColor(COLOR_WINDOWTEXT), 1.0f);
    const std::string text = ws.GetWindowText(h);
    canvas.DrawText(text.data(), static_cast<std::int16_t>(text.size()), {6, 0, client.right - 6, client.bottom}, 'L');
  }
  ws.EndPaint(h, paint);
  return 0;
}

void LayOutFrame(CWindowSystem& ws, Hwnd frame) {
  const Rect client = ws.GetClientRect(frame);
  if (gDesktop) ws.MoveWindow(gDesktop->mdiClient, 0, 0, client.Width(), client.Height() - kStatusLineHeight, true);
  if (gStatusWindow)
    ws.MoveWindow(gStatusWindow, 0, client.Height() - kStatusLineHeight, client.Width(), kStatusLineHeight, true);
}

LResult FrameProc(CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case WM_CREATE: {
      gApplicationFrame = h;
      gDesktop = new CDesktop;
      gDesktop->Init(h);
      CreateParams status;
      status.className = kStatusClass;
      status.style = WS_CHILD | WS_VISIBLE;
      status.parent = h;
      status.x = status.y = 0;
      status.cx = status.cy = 1;
      gStatusWindow = ws.CreateWindowEx(status);
      return 0;
    }
    case WM_SIZE:
      LayOutFrame(ws, h);
      return 0;
    case WM_INITMENU:
      if (gBartender && static_cast<Hmenu>(wp) == gBartender->bar) gBartender->UpdateMenus();
      return 0;
    case WM_MENUSELECT:
      ShowMenuHelp(LowWord(wp), static_cast<std::uint32_t>(HighWord(wp)));
      return 0;
    case WM_COMMAND: {
      CBureaucrat* target = gGopher ? gGopher : gApplication;
      if (target) target->DoCommand(LowWord(wp));
      return 0;
    }
    case WM_CLOSE:
      if (gApplication) gApplication->DoCommand(kQuitCommand);
      return 0;
    case WM_DESTROY:
      ws.PostQuitMessage(0);
      return 0;
    default:
      return ws.DefWindowProc(h, m, wp, lp);
  }
}

}  // namespace

struct CMainFrame::Parts {
  explicit Parts(CWindowLayer& l) : layer(l) {}
  CWindowLayer& layer;
  CFrameworkUIPort port;
  CFrameApplication application;
  CWaitCursor waitCursor;
  CDecorator decorator;
  std::unique_ptr<CBartender> bartender;
  Hwnd frame = 0;
};

CMainFrame::CMainFrame(CWindowLayer& layer) : mParts(std::make_unique<Parts>(layer)) {
  CWindowSystem& ws = layer.Windows();
  HeadlessFlag = false;
  InstallFrameworkLayer(&ws, &layer.Menus(), &layer.Controls());
  InstallFormItems();
  if (layer.X11()) {
    sBell = layer.X11();
    SetBeepHook([] { RingDisplayBell(*sBell); });
  }
  RegisterFrameworkWindowClasses();
  InstallFrameworkTables();
  SetUIPort(&mParts->port);
  // The lists copy their rows to the display's clipboard.
  SetListClipboard(&layer.Clipboard());
  LoadPreferences();
  gApplication = &mParts->application;
  gGopher = &mParts->application;
  gWaitCursor = &mParts->waitCursor;
  gDecorator = &mParts->decorator;

  WindowClass frameClass;
  frameClass.name = kFrameClass;
  frameClass.style = CS_OWNDC;
  frameClass.background = COLOR_APPWORKSPACE + 1;
  frameClass.proc = FrameProc;
  ws.RegisterClass(frameClass);
  WindowClass statusClass;
  statusClass.name = kStatusClass;
  statusClass.style = CS_OWNDC;
  statusClass.background = COLOR_BTNFACE + 1;
  statusClass.proc = StatusProc;
  ws.RegisterClass(statusClass);

  CreateParams params;
  params.className = kFrameClass;
  params.title = kFrameTitle;
  params.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  params.x = params.y = 0;
  params.cx = ws.GetSystemMetrics(SM_CXSCREEN);
  params.cy = ws.GetSystemMetrics(SM_CYSCREEN) - 30;
  const Hwnd frame = ws.CreateWindowEx(params);
  if (!frame) return;
  mParts->frame = frame;
  const Hmenu bar = layer.Menus().LoadMenu(kMenuBarId);
  layer.Menus().SetMenu(frame, bar);
  mParts->bartender = std::make_unique<CBartender>(frame, bar);
  mParts->bartender->BuildCommandTable();
  gBartender = mParts->bartender.get();
  BuildRecentMenu();
  mParts->application.frame = frame;
  mParts->application.accelerators = LoadAccelerators(kAcceleratorsId);
  LayOutFrame(ws, frame);
  ws.ShowWindow(frame, SW_SHOW);
  ws.RunUntilIdle();
}

CMainFrame::~CMainFrame() {
  CWindowSystem& ws = mParts->layer.Windows();
  if (mParts->frame && ws.IsWindow(mParts->frame)) ws.DestroyWindow(mParts->frame);
  gBartender = nullptr;
  if (gDesktop) {
    gDesktop->Dispose();
    gDesktop = nullptr;
  }
  gStatusWindow = 0;
  gWaitCursor = nullptr;
  gDecorator = nullptr;
  gGopher = nullptr;
  gApplication = nullptr;
  SetUIPort(nullptr);
  SetListClipboard(nullptr);
  SetBeepHook(nullptr);
  sBell = nullptr;
  SetFormItemBuilder(nullptr);
  InstallFrameworkLayer(nullptr, nullptr, nullptr);
}

Hwnd CMainFrame::Frame() const { return mParts->frame; }

int CMainFrame::Run() {
  if (!mParts->frame) return 1;
  while (mParts->application.GetNextEvent()) mParts->application.RunChores();
  return 0;
}

int RunMainFrame(CWindowLayer& layer) {
  CMainFrame main(layer);
  return main.Run();
}

/*
 * Builds the program's main window on a window layer and routes what happens there to the rest of
 * the program. The constructor installs the framework, the preferences and the hooks, then the
 * application object, and creates the frame last. Creating the frame also makes the status line,
 * which is handed over with the menu bar. Menu choices go from the frame's window procedure to the
 * current target, and file questions come back through tables of dialog functions. Those functions
 * carry no context, so the layer they use sits in a file-level pointer that the destructor clears.
 */
#include "app/main_frame.h"

#include "app/document_commands.h"
#include "app/quoms_app.h"
#include "dialogs/file_prompt_dialogs.h"
#include "platform/ui_port.h"
#include "platform/window/dialogs.h"
#include "storage/file_types.h"
#include "storage/text_file_prompts.h"

#include <filesystem>
#include <string>
#include <utility>

#include "app/new_document_assistant.h"
#include "controls/form_items.h"
#include "controls/picture.h"
#include "dialogs/new_form_type.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/list_pane.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_layer_handle.h"
#include "recwin/opening_balances_window.h"
#include "reports/report_preferences.h"
#include "ui/designer/program_layouts.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/colour_picker.h"
#include "ui/framework/desktop.h"
#include "ui/framework/program_parts.h"
#include "ui/framework/device_context.h"
#include "ui/framework/director.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/framework_ui_port.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"
#include "ui/framework/window_placement.h"

namespace {

constexpr const char* kFrameClass = "BrantovaleZintMain";

MWindowHost* sBell = nullptr;  // the display whose bell rings
Hwnd sStatusLine = 0;          // the frame's status line, made with the frame, until the menu bar is installed
constexpr const char* kStatusClass = "BrantovaleStatus";

CWindowLayer* sLayer = nullptr;  // the layer whose dialogs the document commands show

// When the dialog gives no path the result is an empty string, which is how callers recognise a
// cancelled question. It reads sLayer, so it works only while a CMainFrame is installed.
std::string AskPath(const std::string& prompt, const std::string& proposed, bool save) {
  FileDialogParams params;
  params.title = prompt.empty() ? std::string(save ? "Save" : "Open") : prompt;
  params.fileName = proposed;
  params.save = save;
  // Documents of the older versions are listed too: opening one converts it.
  params.filters = {{"Brantovale documents", "*.brantovale;*.bvd7;*.bvd6"}, {"All files", "*"}};
  const std::optional<std::string> chosen =
      RunFileDialog(sLayer->Windows(), sLayer->Controls(), gApplicationFrame, params);
  return chosen ? *chosen : std::string();
}

// The text-file prompts' dialogs (exports, imports, reports saved as text): filters from
// the file types' extensions.
bool AskTextFile(CFileSpec& spec, ConstStr255Param prompt, ConstStr255Param defaultName, const FourCharCode* types,
                 int count, bool save) {
  // A save whose first type is the folder kind asks for a folder instead; the default name and any
  // further types are then ignored.
  if (save && count > 0 && types[0] == kFolderKind) return AskFolderDialog(spec, prompt);
  FileDialogParams params;
  params.title = prompt ? PStrToString(prompt) : std::string();
  if (params.title.empty()) params.title = save ? "Save" : "Open";
  if (defaultName) params.fileName = PStrToString(defaultName);
  params.save = save;
  // A path given in advance names the folder the dialog opens in.
  if (!spec.IsEmpty()) params.folder = std::filesystem::path(spec.GetPathString()).parent_path().string();
  // Starts from an empty list, so that only the filters made here are offered.
  params.filters.clear();
  for (int i = 0; i < count; ++i) {
    // A type with the extension txt becomes "txt files" with the pattern *.txt. A type without an
    // extension adds nothing, so "All files" can end up as the only filter.
    const std::string extension = FileTypeExtension(types[i]);
    if (!extension.empty()) params.filters.push_back({extension + " files", "*." + extension});
  }
  params.filters.push_back({"All files", "*"});
  const std::optional<std::string> chosen =
      RunFileDialog(sLayer->Windows(), sLayer->Controls(), gApplicationFrame, params);
  // Without a chosen path the test stops before SetPath, so spec keeps what it held and the result
  // is false. A path that SetPath refuses gives false too.
  return chosen && spec.SetPath(chosen->c_str());
}

const TextFileDialogs kTextFileDialogs{
    [](CFileSpec& spec, ConstStr255Param prompt, ConstStr255Param name, const FourCharCode* types, int count) {
      return AskTextFile(spec, prompt, name, types, count, true);
    },
    [](CFileSpec& spec, ConstStr255Param prompt, const FourCharCode* types, int count) {
      return AskTextFile(spec, prompt, nullptr, types, count, false);
    },
};

const DocumentCommandPrompts kPrompts{
    [](const std::string& prompt, const std::string& proposed) { return AskPath(prompt, proposed, true); },
    [](const std::string& prompt) { return AskPath(prompt, {}, false); },
    [] {
      // The opening balances are asked for only after the assistant succeeds, and their outcome
      // does not change the result.
      if (!RunNewDocumentAssistant()) return false;
      RunOpeningBankBalances();
      return true;
    },
};

}  // namespace

void LoadProgramPreferences() {
  PreferencesBlock preferences = PreferencesOf(*gGlobal);
  // The presets go in before the stored values are loaded; in the other order they would overwrite
  // what the user had saved.
  SetPreferenceDefaults(preferences);
  gGlobal->SetDefaults();
  InstallRecentDocumentsList();
  LoadGlobalPreferences(preferences);
  // Comes after the load because it reads the report settings out of the preferences just filled.
  ReadStoredReportPreferences();
}

std::vector<std::string> StartupArguments(std::vector<std::string> arguments) {
  // A reference, not a copy: clearing it below empties the preference itself.
  std::string& last = PreferencesOf(*gGlobal).StringAt(kPrefLastURLOffset);
  if (last.empty()) return arguments;
  // The link is copied before it is cleared. With no arguments and "x" stored the result is {"x"};
  // with {"a"} it stays {"a"} and "x" is dropped.
  if (arguments.empty()) arguments.push_back(last);
  last.clear();
  // Saved at once, so the link does not open again at the next start, however this run ends.
  SaveGlobalPreferences();
  return arguments;
}

namespace {

// The status line: one line of text (the window's title) drawn through a canvas.
LResult StatusProc(CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  if (m != WM_PAINT) return ws.DefWindowProc(h, m, wp, lp);
  PaintStruct paint;
  CWindowDC* dc = ws.BeginPaint(h, paint);
  // Drawing is skipped without a canvas, but EndPaint below still runs, since every BeginPaint
  // needs its match.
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

// The document area takes all but the bottom strip: a client area of 800 by 600 gives it 800 by
// 580 and puts the status line at y 580, 20 high. Size messages can arrive before either window
// exists, hence the two tests.
void LayOutFrame(CWindowSystem& ws, Hwnd frame) {
  const Rect client = ws.GetClientRect(frame);
  if (gDesktop) ws.MoveWindow(gDesktop->mdiClient, 0, 0, client.Width(), client.Height() - kStatusLineHeight, true);
  if (gStatusWindow)
    ws.MoveWindow(gStatusWindow, 0, client.Height() - kStatusLineHeight, client.Width(), kStatusLineHeight, true);
}

LResult FrameProc(CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case WM_CREATE: {
      InstallFrame(h);
      CreateParams status;
      status.className = kStatusClass;
      status.style = WS_CHILD | WS_VISIBLE;
      status.parent = h;
      // Place and size are provisional; LayOutFrame sets the real ones once the status line is
      // installed.
      status.x = status.y = 0;
      status.cx = status.cy = 1;
      // Installed with the menu bar, whose help it shows.
      sStatusLine = ws.CreateWindowEx(status);
      return 0;
    }
    case WM_SIZE:
      LayOutFrame(ws, h);
      return 0;
    case WM_INITMENU:
      // Pop-up menus announce themselves with this message too, so the items are brought up to
      // date only when the menu is the frame's own bar.
      if (gBartender && static_cast<Hmenu>(wp) == gBartender->bar) gBartender->UpdateMenus();
      return 0;
    case WM_MENUSELECT:
      ShowMenuHelp(LowWord(wp), static_cast<std::uint32_t>(HighWord(wp)));
      return 0;
    case WM_COMMAND: {
      // With no current target the application takes the command directly; with neither, the
      // choice is dropped.
      CBureaucrat* target = gGopher ? gGopher : gApplication;
      // Menu commands beyond 16 bits arrive as their low word.
      const std::uint32_t command = gBartender ? gMenus->WideCommand(gBartender->bar, LowWord(wp)) : LowWord(wp);
      if (target) target->DoCommand(static_cast<std::int32_t>(command));
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // The frame itself holds the focus when the display activates it from another of the
      // program's windows (a palette, a pop-up that closed): its keys go on to the active
      // document window, whose target takes them, rather than being lost.
      if (const Hwnd document = gDesktop ? static_cast<Hwnd>(ws.SendMessage(gDesktop->mdiClient, WM_MDIGETACTIVE, 0, 0)) : 0)
        return ws.SendMessage(document, m, wp, lp);
      // No document window is active, so the key gets the default handling.
      return ws.DefWindowProc(h, m, wp, lp);
    case WM_CLOSE:
      // A close that arrives under an alert is discarded, not postponed: the user has to close
      // again once the alert is gone.
      if (AlertsOnScreen > 0) {
        LogMessage("[ERROR] WM_CLOSE received while alert is up!! ignoring.");
        return 0;
      }
      // Closing is only a request. Because the default procedure is not called, the frame stays
      // until the quit command brings it down.
      if (gApplication) gApplication->DoCommand(kQuitCommand);
      return 0;
    case WM_DESTROY:
      // Posts the quit message that ends the event loop.
      ws.PostQuitMessage(0);
      return 0;
    default:
      return ws.DefWindowProc(h, m, wp, lp);
  }
}

}  // namespace

// These objects are constructed before the body of CMainFrame's constructor runs, so their own
// constructors cannot count on an installed framework. They are destroyed after the destructor's
// body, when the global pointers to them have been cleared.
struct CMainFrame::Parts {
  explicit Parts(CWindowLayer& l) : layer(l) {}
  CWindowLayer& layer;
  CFrameworkUIPort port;
  CQuomsApp application;
  CWaitCursor waitCursor;
  CDecorator decorator;
  std::unique_ptr<CBartender> bartender;
  Hwnd frame = 0;
};

CMainFrame::CMainFrame(CWindowLayer& layer) : mParts(std::make_unique<Parts>(layer)) {
  CWindowSystem& ws = layer.Windows();
  SetHeadlessFlag(false);
  // Comes before the other installations and the window classes, which work on the layer set here.
  InstallFrameworkLayer(&ws, &layer.Menus(), &layer.Controls());
  InstallFormItems();
  InstallPictureItems();
  InstallDropTargets(&layer.Drops());
  InstallColourPicker();
  if (layer.OnDisplay()) {
    // The hook captures nothing and finds the display through sBell, so the pointer is set first.
    // A headless layer gets no hook.
    sBell = &layer.Host();
    SetBeepHook([] { RingDisplayBell(*sBell); });
  }
  RegisterFrameworkWindowClasses();
  InstallFrameworkTables();
  // Window layouts edited in the designer take the place of the built-in ones.
  InstallProgramLayouts();
  SetUIPort(&mParts->port);
  // The lists copy their rows to the display's clipboard.
  SetListClipboard(&layer.Clipboard());
  // Must come before the frame is made, because the recent-documents menu and the frame's
  // remembered place depend on the preferences.
  LoadProgramPreferences();
  sLayer = &layer;
  SetDocumentCommandPrompts(&kPrompts);
  SetTextFileDialogs(&kTextFileDialogs);
  SetDocumentChangedHook([] {
    // Does nothing while no application is installed, or when it is of another class.
    if (auto* app = dynamic_cast<CQuomsApp*>(gApplication)) app->UpdateMainWindowTitle();
  });
  // Installed before the frame exists, so that the window procedure finds an application for its
  // commands.
  InstallApplication(&mParts->application, &mParts->waitCursor, &mParts->decorator);

  WindowClass frameClass;
  frameClass.name = kFrameClass;
  frameClass.style = CS_OWNDC;
  // A class background is given as a system colour index plus one, which keeps index 0 distinct
  // from "no background".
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
  // The object stays valid without a window: Frame() gives 0, Run() gives 1, and the destructor
  // still undoes the installations above.
  if (!frame) return;
  mParts->frame = frame;
  const Hmenu bar = layer.Menus().LoadMenu(kMenuBarId);
  layer.Menus().SetMenu(frame, bar);
  mParts->bartender = std::make_unique<CBartender>(frame, bar);
  mParts->bartender->BuildCommandTable();
  // The exchange hands the status line over and leaves 0 behind, so sStatusLine does not keep a
  // second copy of the handle.
  InstallMenuBar(mParts->bartender.get(), std::exchange(sStatusLine, 0));
  BuildRecentMenu();
  mParts->application.frame = frame;
  mParts->application.accelerators = LoadAccelerators(kAcceleratorsId);
  // Size messages sent during creation came before the menu bar and status line were installed, so
  // the layout is done again here.
  LayOutFrame(ws, frame);
  mParts->application.UpdateMainWindowTitle();
  // The frame opens where the user left it at the last quit; the first run fills the screen.
  if (!RestoreWindowPlacement(nullptr, kMainWindowPlacementId, frame, PlacementStore::kProgram, false)) ws.ShowWindow(frame, SW_SHOW);
  // Handles the messages already waiting, so the frame is laid out and painted when the
  // constructor returns.
  ws.RunUntilIdle();
}

CMainFrame::~CMainFrame() {
  CWindowSystem& ws = mParts->layer.Windows();
  // The frame may already be gone if the user closed it, hence the IsWindow test. It is destroyed
  // first, while the framework and the application can still answer the messages this sends.
  if (mParts->frame && ws.IsWindow(mParts->frame)) ws.DestroyWindow(mParts->frame);
  InstallMenuBar(nullptr, 0);
  InstallFrame(0);
  InstallApplication(nullptr, nullptr, nullptr);
  sStatusLine = 0;
  SetDocumentChangedHook(nullptr);
  SetDocumentCommandPrompts(nullptr);
  SetTextFileDialogs(nullptr);
  sLayer = nullptr;
  SetUIPort(nullptr);
  SetListClipboard(nullptr);
  InstallDropTargets(nullptr);
  SetColourPickerRunner(nullptr);
  // The hook is removed before the pointer it reads is cleared.
  SetBeepHook(nullptr);
  sBell = nullptr;
  SetFormItemBuilder(nullptr);
  InstallFrameworkLayer(nullptr, nullptr, nullptr);
  // The run's report preferences end with it; the next start reads the stored ones.
  ForgetReportPreferences();
}

Hwnd CMainFrame::Frame() const { return mParts->frame; }

int CMainFrame::Run() { return mParts->frame ? mParts->application.Run() : 1; }

CQuomsApp& CMainFrame::Application() { return mParts->application; }

// The frame is a local object, so it is taken down before this returns; the layer has to outlive
// the call.
int RunMainFrame(CWindowLayer& layer) {
  CMainFrame main(layer);
  return main.Run();
}

#include "app/main_frame.h"

#include "platform/window/system_metrics.h"
#include "platform/window/window_layer.h"

namespace {

constexpr const char* kFrameClass = "BrantovaleFrame";

}  // namespace

int RunMainFrame(CWindowLayer& layer, const char* title) {
  CWindowSystem& ws = layer.Windows();
  WindowClass frame;
  frame.name = kFrameClass;
  frame.style = CS_OWNDC;
  frame.background = COLOR_APPWORKSPACE + 1;
  frame.proc = [](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == WM_COMMAND && LowWord(wp) == kExitCommand) {
      w.DestroyWindow(h);
      return 0;
    }
    if (m == WM_DESTROY) w.PostQuitMessage(0);
    return w.DefWindowProc(h, m, wp, lp);
  };
  ws.RegisterClass(frame);
  CreateParams params;
  params.className = kFrameClass;
  params.title = title;
  params.style = WS_OVERLAPPEDWINDOW;
  params.cx = 800;
  params.cy = 600;
  const Hwnd main = ws.CreateWindowEx(params);
  if (!main) return 1;
  layer.Menus().SetMenu(main, layer.Menus().LoadMenu(kMainMenuId));
  ws.ShowWindow(main, SW_SHOW);
  const std::vector<Accelerator> accelerators = LoadAccelerators(kMainAcceleratorsId);
  Msg msg;
  int got = 0;
  while ((got = ws.GetMessage(msg)) > 0) {
    if (layer.Menus().TranslateAccelerator(main, accelerators, msg)) continue;
    ws.TranslateMessage(msg);
    ws.DispatchMessage(msg);
  }
  if (ws.IsWindow(main)) ws.DestroyWindow(main);
  return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

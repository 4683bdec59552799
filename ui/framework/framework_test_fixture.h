// Test fixture of the window framework: a frame window with its desktop on the headless
// host, the application object, the bartender over the program's menu bar, the busy
// cursor and the stagger, all installed as the program installs them (with the layer's
// built-in controls); and golden PNGs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "platform/embedded_resources.h"
#include "scriptide/windows/window_definition.h"
#include "platform/drawing/golden_image_test_util.h"
#include "platform/drawing/graphics.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/headless_host.h"
#include "platform/window/menus.h"
#include "platform/window/resources.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/director.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"

// The definition bytes of a JSON text, registered as a FORM resource for the run.
inline void RegisterTestForm(std::int16_t id, const std::string& json) {
  static std::vector<std::string> kept;  // the registry keeps pointers
  kept.push_back(WindowDefinitionFromText(json));
  RegisterEmbeddedResource("FORM", id, kept.back().data(), kept.back().size());
}

class FrameworkTest : public testing::Test {
 protected:
  void SetUp() override {
    HeadlessFlag = false;
    RegisterWindowResources();
    InstallFrameworkLayer(&ws, &menus, &controls);
    RegisterFrameworkWindowClasses();
    InstallFrameworkTables();
    gApplication = &application;
    gGopher = &application;
    waitCursor = CWaitCursor();  // its frames, now that the resources are registered
    gWaitCursor = &waitCursor;
    gDecorator = &decorator;
    WindowClass frameClass;
    frameClass.name = "TestFrame";
    frameClass.proc = [](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m == WM_CREATE) {
        gApplicationFrame = h;
        gDesktop = new CDesktop;
        gDesktop->Init(h);
      }
      if (m == WM_INITMENU && gBartender) gBartender->UpdateMenus();
      return w.DefWindowProc(h, m, wp, lp);
    };
    ws.RegisterClass(frameClass);
    CreateParams params;
    params.className = "TestFrame";
    params.title = "Frame";
    params.style = WS_OVERLAPPEDWINDOW;
    params.x = params.y = 0;
    params.cx = 1024;
    params.cy = 728;
    frame = ws.CreateWindowEx(params);
    const Rect client = ws.GetClientRect(frame);
    ws.MoveWindow(gDesktop->mdiClient, 0, 0, client.Width(), client.Height(), true);
    bar = menus.LoadMenu(1);
    menus.SetMenu(frame, bar);
    bartender = std::make_unique<CBartender>(frame, bar);
    bartender->BuildCommandTable();
    gBartender = bartender.get();
    ws.ShowWindow(frame, SW_SHOW);
    ws.RunUntilIdle();
  }

  void TearDown() override {
    if (gDesktop) gDesktop->Dispose();
    gDesktop = nullptr;
    HeadlessFlag = true;
  }

  // Runs the window messages, waiting on the virtual clock, until the host has delivered
  // every scripted input event; then whatever is due.
  void RunScriptedInput() {
    Msg msg;
    while (!host.ScriptDone() && ws.GetMessage(msg) > 0) {
      ws.TranslateMessage(msg);
      ws.DispatchMessage(msg);
    }
    ws.RunUntilIdle();
  }

  // Runs a modal window through run (which opens it); once it is open, act gets the front
  // form of type Form (when there is one), then the key answers the window. run's answer.
  template <typename Form>
  bool RunAnswering(const std::function<void(Form&)>& act, int key, const std::function<bool()>& run) {
    ws.SetTimer(frame, 3, 20, [&, key](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(frame, 3);
      Form* form = nullptr;
      for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) form = dynamic_cast<Form*>(b);
      if (form) act(*form);
      host.Key(key, static_cast<std::uint32_t>(key), 0);
    });
    return run();
  }

  // Once a form of that FORM id is in the target's chain (a window opened by the code under
  // test), act gets it, once; timer is an id of the frame's timers not otherwise in use.
  void WhenFormOpens(std::int16_t formID, std::uintptr_t timer, std::function<void(CForm&)> act) {
    ws.SetTimer(frame, timer, 20, [this, formID, timer, act](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CForm* form = nullptr;
      for (CBureaucrat* b = gGopher; b && !form; b = b->supervisor) {
        auto* candidate = dynamic_cast<CForm*>(b);
        if (candidate && candidate->formID == formID) form = candidate;
      }
      if (!form) return;
      w.KillTimer(frame, timer);
      act(*form);
    });
  }

  // Once a form of that FORM id opens, its default button answers it (what it offers taken).
  void AcceptWhenFormOpens(std::int16_t formID, std::uintptr_t timer) {
    WhenFormOpens(formID, timer, [](CForm& form) { form.HitDefaultButton(); });
  }

  // Compares with <folder>/golden/<name>.png; BV_UPDATE_GOLDEN=1 rewrites it.
  void ExpectGolden(ImageSurface& image, const std::string& name, const std::string& folder = "ui/framework") {
    ExpectGoldenImage(image, name, folder);
  }

  CHeadlessHost host;
  CWindowSystem ws{host};
  CMenus menus{ws};
  CMemoryClipboard clipboard;
  CControls controls{ws, clipboard};
  CApplication application;
  CWaitCursor waitCursor;
  CDecorator decorator;
  std::unique_ptr<CBartender> bartender;
  Hwnd frame = 0;
  Hmenu bar = 0;
};

// A director with a plain document window, as forms make theirs.
class CTestDirector : public CDirector {
 public:
  static CTestDirector* Make(CBureaucrat* supervisor) {
    auto* director = new CTestDirector;
    director->Init(supervisor);
    auto* window = new CWindow;
    director->window = window;
    CWindow::InitPlain(window, director);
    return director;
  }
};

// Test fixture of the window layer: a window system on the headless host, a class whose
// procedure writes every message into a trace ("main WM_CREATE") and lets a test answer
// chosen messages itself, and golden PNG comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drawing/golden_image_test_util.h"
#include "platform/drawing/graphics.h"
#include "platform/window/headless_host.h"
#include "platform/window/window_system.h"

class WindowTest : public testing::Test {
 protected:
  using Handler = std::function<LResult(Hwnd, WParam, LParam)>;

  WindowTest() {
    WindowClass traced;
    traced.name = "Traced";
    traced.style = CS_OWNDC;
    traced.background = 15 + 1;  // COLOR_BTNFACE + 1
    traced.proc = [this](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam w, LParam l) -> LResult {
      if (mTraced.empty() || mTraced.count(m)) mTrace.push_back(NameOf(h) + " " + WindowMessageName(m));
      auto found = mHandlers.find({h, m});
      if (found == mHandlers.end()) found = mHandlers.find({0, m});  // handlers for any window
      if (found != mHandlers.end()) return found->second(h, w, l);
      return ws.DefWindowProc(h, m, w, l);
    };
    ws.RegisterClass(traced);
  }

  Hwnd Make(const std::string& name, std::uint32_t style, Rect r, Hwnd parent = 0, std::uint32_t exStyle = 0) {
    CreateParams p;
    p.className = "Traced";
    p.title = name;
    p.style = style;
    p.exStyle = exStyle;
    p.x = r.left;
    p.y = r.top;
    p.cx = r.Width();
    p.cy = r.Height();
    p.parent = parent;
    mPendingName = name;
    const Hwnd h = ws.CreateWindowEx(p);
    mNames[h] = name;
    return h;
  }

  std::string NameOf(Hwnd h) const {
    auto found = mNames.find(h);
    if (found != mNames.end()) return found->second;
    return mPendingName;  // messages sent while CreateWindowEx runs
  }

  void On(Hwnd h, std::uint32_t message, Handler handler) { mHandlers[{h, message}] = std::move(handler); }
  // Only these messages are traced (all when none is named).
  void TraceOnly(std::set<std::uint32_t> messages) { mTraced = std::move(messages); }
  std::vector<std::string> TakeTrace() { return std::exchange(mTrace, {}); }

  // Compares the image with platform/window/golden/<name>.png; BV_UPDATE_GOLDEN=1 rewrites it.
  void ExpectGolden(ImageSurface& image, const std::string& name) {
    ExpectGoldenImage(image, name, "platform/window");
  }

  CHeadlessHost host;
  CWindowSystem ws{host};

 private:
  std::map<Hwnd, std::string> mNames;
  std::string mPendingName;
  std::map<std::pair<Hwnd, std::uint32_t>, Handler> mHandlers;
  std::set<std::uint32_t> mTraced;
  std::vector<std::string> mTrace;
};

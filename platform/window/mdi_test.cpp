/*
 * Drives two MDI scenarios through the window system's calls: activating, maximising and closing
 * documents, and cascading them under the client's style rule. The fixture builds a frame with an
 * MDI client in it and registers a document class whose procedure notes WM_MDIACTIVATE before
 * handing it to DefMDIChildProc. Document creates a window and names its handle; Activations turns
 * the noted messages into text such as "a>b at a". Reading that trace empties it, so the order of
 * reads decides which messages an expectation sees.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "platform/window/window_system.h"
#include "platform/window/window_test_fixture.h"

using Trace = std::vector<std::string>;

class MdiTest : public WindowTest {
 protected:
  MdiTest() {
    WindowClass document;
    document.name = "Document";
    document.proc = [this](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m == WM_MDIACTIVATE) seen.push_back({static_cast<Hwnd>(wp), static_cast<Hwnd>(lp), h});
      return w.DefMDIChildProc(h, m, wp, lp);
    };
    ws.RegisterClass(document);
    frame = Make("frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, {0, 0, 600, 400});
    CreateParams p;
    p.className = "mdiclient";
    p.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES;
    p.exStyle = WS_EX_CLIENTEDGE;
    p.parent = frame;
    p.x = p.y = 0;
    p.cx = 584;
    p.cy = 361;
    client = ws.CreateWindowEx(p);
  }

  Hwnd Document(const std::string& name, std::uint32_t style = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU) {
    CreateParams p;
    p.className = "Document";
    p.title = name;
    p.style = style;
    p.parent = client;
    const Hwnd h = ws.CreateMDIWindow(p);
    // Messages sent during creation are noted before the handle has a name; that works because
    // Activations looks the names up later.
    names[h] = name;
    return h;
  }
  std::string Name(Hwnd h) { return h == 0 ? "-" : names[h]; }
  // The WM_MDIACTIVATE messages so far: "losing>gaining at receiver".
  Trace Activations() {
    Trace out;
    for (const auto& [from, to, at] : std::exchange(seen, {})) out.push_back(Name(from) + ">" + Name(to) + " at " + Name(at));
    return out;
  }
  Hwnd Active() { return static_cast<Hwnd>(ws.SendMessage(client, WM_MDIGETACTIVE, 0, 0)); }

  Hwnd frame = 0, client = 0;
  std::map<Hwnd, std::string> names;
  std::vector<std::tuple<Hwnd, Hwnd, Hwnd>> seen;
};

TEST_F(MdiTest, DocumentWindowsActivateCascadeAndCloseInTurn) {
  ASSERT_NE(client, 0u);
  const Hwnd a = Document("a");
  const Hwnd b = Document("b");
  // Made shown, staggered, active and focused; the first one told it lost its activation.
  EXPECT_EQ(Activations(), (Trace{"->a at a", "a>b at a", "a>b at b"}));
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(ws.GetFocus(), b);
  // The windows take neighbouring placements, so they differ by one step of caption height plus
  // frame width, 27 pixels here.
  EXPECT_EQ(ws.GetWindowRect(b).left - ws.GetWindowRect(a).left, 27);
  EXPECT_EQ(ws.GetChildren(client), (std::vector<Hwnd>{b, a}));

  // A press in the document behind activates it.
  ws.RunUntilIdle();
  // Drops the messages noted so far, so that the next check sees just those of the click.
  Activations();
  const Point inA = ws.ClientToScreen(a, {5, 5});
  host.Click(inA);
  ws.RunUntilIdle();
  EXPECT_EQ(Activations(), (Trace{"b>a at b", "b>a at a"}));
  EXPECT_EQ(ws.GetChildren(client).front(), a);

  // Maximised inside the client; restored to where it was.
  const Rect before = ws.GetWindowRect(a);
  ws.SendMessage(client, WM_MDIMAXIMIZE, a, 0);
  EXPECT_EQ(ws.GetClientRect(a), ws.GetClientRect(client));
  ws.SendMessage(client, WM_MDIRESTORE, a, 0);
  EXPECT_EQ(ws.GetWindowRect(a), before);

  // WM_MDINEXT moves on to the window behind; closing the active one activates the next.
  ws.SendMessage(client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), b);
  Activations();
  // DefMDIChildProc turns WM_CLOSE into WM_MDIDESTROY for the client. The trace below shows that b
  // is still told of its loss before it is gone.
  ws.SendMessage(b, WM_CLOSE, 0, 0);
  EXPECT_FALSE(ws.IsWindow(b));
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(Activations(), (Trace{"b>a at b", "b>a at a"}));
  ws.SendMessage(client, WM_MDIDESTROY, a, 0);
  EXPECT_EQ(Active(), 0u);
  EXPECT_TRUE(ws.GetChildren(client).empty());
}

TEST_F(MdiTest, CascadeAndTheClientsStyleRule) {
  const Hwnd plain = Document("plain", WS_CLIPCHILDREN);
  EXPECT_EQ(ws.GetStyle(plain) & WS_CAPTION, 0u) << "MDIS_ALLCHILDSTYLES keeps the style given";
  const Hwnd second = Document("second");
  EXPECT_EQ(ws.SendMessage(client, WM_MDICASCADE, 0, 0), 2);
  EXPECT_EQ(ws.GetWindowRect(second).left - ws.GetWindowRect(plain).left, 27) << "the front one lowest";
  EXPECT_EQ(ws.ClientToScreen(client, {0, 0}).x, ws.GetWindowRect(plain).left);
  // The frame is a live window but of another class, so CreateMDIWindow refuses it as parent.
  EXPECT_EQ(ws.CreateMDIWindow(CreateParams{"Document", "x", 0, 0, 0, 0, 10, 10, frame, 0, nullptr}), 0u)
      << "a document window needs an MDI client";
}

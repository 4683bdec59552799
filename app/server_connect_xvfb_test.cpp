// The built program on an X display connects to a server from its own menus: File >
// Connect… opens the "Log In" window, the address is typed in, the server's documents are
// listed in the second "Log In" window, the one chosen opens (the frame shows it), and
// File > Close Document ends its session politely. The loopback server runs in this test.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server/server_document_test_util.h"
#include "platform/window/window_types.h"
#include "platform/window/x11_test_display.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "platform/testing/program_on_display.h"

using namespace program_on_display;

namespace {

class ServerConnectOnDisplayTest : public server_test::ServerDocumentTest {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ServerDocumentTest::SetUp();
    display = XOpenDisplay(CTestDisplay::Name().c_str());
    ASSERT_NE(display, nullptr);
    home = FreshHome();
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
    ServerDocumentTest::TearDown();
  }
  Window WaitForWindow(const std::string& title) {
    Window found = 0;
    Within(std::chrono::seconds(30), [&] { return (found = FindByTitle(display, title)) != 0; });
    return found;
  }
  static void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", key})) << key;
  }
  // Clicks at a place of the window and types the text over what the field holds.
  static void TypeAt(Window window, int x, int y, const std::string& text) {
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    if (text.empty()) return;
    ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(XdoTool({"type", "--delay", "20", text}));
  }
  static int Count(const std::vector<std::string>& ops, const std::string& op) {
    int n = 0;
    for (const std::string& o : ops) n += o == op;
    return n;
  }

  // The program's log, shown when a step fails.
  std::string Log() const {
    std::string text;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(home + "/.local/share/Brantovale/Logs", ignored)) {
      std::ifstream in(entry.path());
      text += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
  }

  Display* display = nullptr;
  std::string home;
};

TEST_F(ServerConnectOnDisplayTest, ConnectChooseTheDocumentAndCloseItFromTheMenus) {
  auto peer = Peer();
  peer->otherDocuments = {"anna/Notes.brantovale"};
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home)};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));

  // File > Connect…: the manual method, the address, port, user and password.
  // The key is repeated until the frame's menus take it.
  Window login = 0;
  Within(std::chrono::seconds(30), [&] {
    Keys({"ctrl+shift+c"});
    return Within(std::chrono::seconds(2), [&] { return (login = FindByTitle(display, "Log In")) != 0; });
  });
  ASSERT_NE(login, 0u) << "the connect window did not show\n" << Log();
  TypeAt(login, 200, 22, "");
  Keys({"Down", "Return"});
  TypeAt(login, 220, 184, "127.0.0.1");
  TypeAt(login, 370, 184, std::to_string(peer->Port()));
  TypeAt(login, 270, 234, "anna");
  TypeAt(login, 270, 262, "pw");
  Keys({"Return"});

  // The server's documents: the first row is chosen, the password typed again.
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return Count(peer->Ops(), "L:0") == 1; }))
      << "the server was not logged in to";
  Window documents = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    documents = FindByTitle(display, "Log In");
    return documents != 0 && documents != login;
  })) << "the server's document window did not show";
  TypeAt(documents, 100, 53, "");
  TypeAt(documents, 270, 262, "pw");
  Keys({"Return"});
  EXPECT_NE(WaitForWindow("Books.brantovale @ 127.0.0.1 - Brantovale Zint"), 0u) << "the document did not open";
  const std::vector<std::string> ops = peer->Ops();
  EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 5),
            (std::vector<std::string>{"L:0", "L:2", "L:2", "D:0", "D:59"}));

  // File > Close Document ends the session: the frame shows no document.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"alt+f", "Down", "Down", "Down", "Down", "Return"});
  EXPECT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the document did not close";
  kill(program.pid, SIGTERM);
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
}

}  // namespace

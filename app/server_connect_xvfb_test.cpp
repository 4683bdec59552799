// The built program on an X display connects to a server from its own menus: File >
// Connect… opens the "Log In" window, the manual method and the address are chosen, the
// server's documents are listed in the second "Log In" window, the one chosen opens (the
// frame shows it), and File > Close Document ends its session, storing the user's
// settings on the server; File > Save commits on the server once the user agrees. The
// loopback server runs in this test.
#include <chrono>
#include <string>
#include <vector>

#include "dialogs/connect_window.h"
#include "documents/global.h"
#include "foundation/base64.h"
#include "platform/testing/private_bus.h"
#include "server/server_document_test_util.h"
#include "ui/framework/modal_forms.h"
// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// The loopback server holding a new document's general data, set up and put back as the
// server tests do.
struct LoopbackServer : server_test::ServerDocumentTest {
  void TestBody() override {}
};

class ServerConnectOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  void SetUp() override {
    ProgramOnDisplayTest::SetUp();
    if (IsSkipped()) return;
    server.SetUp();
  }
  void TearDown() override {
    if (!IsSkipped()) server.TearDown();
    ProgramOnDisplayTest::TearDown();
  }
  // The program started on the peer's Books.brantovale as anna: its frame, 0 when it did not open.
  Window StartOnBooks(CRunningProgram& program, int port) {
    program.pid = Start(ProgramPath(), CTestDisplay::Name(), home,
                        {"brantovale://anna:pw@127.0.0.1:" + std::to_string(port) + "?doc=Books.brantovale"});
    return program.pid > 0 ? WaitForWindow("Books.brantovale @ 127.0.0.1 - Brantovale Zint") : 0;
  }
  // Types the text over what the field at that form place holds.
  static void TypeInForm(Window window, int x, int y, const std::string& text) {
    ASSERT_TRUE(ClickInForm(window, x, y));
    ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(XdoTool({"type", "--delay", "20", text}));
  }
  static int Count(const std::vector<std::string>& ops, const std::string& op) {
    int n = 0;
    for (const std::string& o : ops) n += o == op;
    return n;
  }

  LoopbackServer server;
};

TEST_F(ServerConnectOnDisplayTest, ConnectChooseTheDocumentAndCloseItFromTheMenus) {
  auto peer = server.Peer();
  peer->otherDocuments = {"anna/Notes.brantovale"};
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home)};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));

  // File > Connect… (its key, repeated until the frame's menus take it).
  Window login = 0;
  Within(std::chrono::seconds(30), [&] {
    Keys({"ctrl+shift+c"});
    return Within(std::chrono::seconds(2), [&] { return (login = FindByTitle(display, "Log In")) != 0; });
  });
  ASSERT_NE(login, 0u) << "the connect window did not show";
  WaitUntilDrawn(login);  // a loaded server may take the first clicks before it has drawn
  // "Manual using IP Address", then the address, port, user and password.
  ASSERT_TRUE(ClickInForm(login, 200, 22));
  Keys({"Down", "Return"});
  TypeInForm(login, 220, 184, "127.0.0.1");
  TypeInForm(login, 370, 184, std::to_string(peer->Port()));
  TypeInForm(login, 270, 234, "anna");
  TypeInForm(login, 270, 262, "pw");
  Keys({"Return"});

  // The server's documents: the first row, and the document's password.
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return Count(peer->Ops(), "L:0") == 1; }))
      << "the server was not logged in to";
  Window documents = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    documents = FindByTitle(display, "Log In");
    return documents != 0 && documents != login;
  })) << "the server's document window did not show";
  TypeInForm(documents, 270, 262, "pw");
  ASSERT_TRUE(ClickInForm(documents, 100, 53));
  KeepScreenshot("BV_SERVER_CONNECT_SCREENSHOTS", documents, "server-documents");
  Keys({"Return"});
  EXPECT_NE(WaitForWindow("Books.brantovale @ 127.0.0.1 - Brantovale Zint"), 0u) << "the document did not open";
  const std::vector<std::string> ops = peer->Ops();
  ASSERT_GE(ops.size(), 5u);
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

// A server document named on the command line opens with the user's settings loaded and,
// closed from File > Close Document, stores them again under the user's initials.
TEST_F(ServerConnectOnDisplayTest, TheMenusCloseStoresTheUsersSettingsUnderTheInitials) {
  auto peer = server.Peer();
  for (auto& [name, value] : peer->generalData) {
    if (name == "gen_data.b") value.replace(2 * kBooleanMultiUserPasswords, 2, "01");  // named users
  }
  peer->files[65] = server.ResourceFileBytes(MakeFourCharCode("Sort"), 1, "by date");
  CRunningProgram program;
  const Window frame = StartOnBooks(program, peer->Port());
  ASSERT_NE(frame, 0u) << "the document did not open";
  EXPECT_EQ(Count(peer->Ops(), "D:75"), 1) << "the user's settings were not asked for";

  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"alt+f", "Down", "Down", "Down", "Down", "Return"});
  EXPECT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the document did not close";
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return Count(peer->Ops(), "D:76") == 1; }))
      << "the user's settings were not stored";
  for (const auto& request : peer->documentPeer->Requests()) {
    if (request.Get("op_code") != "75" && request.Get("op_code") != "76") continue;
    EXPECT_EQ(HexToString(request.Get("user").c_str()), "ann") << request.Get("op_code");
  }
  EXPECT_EQ(peer->userSettings.count("ann"), 1u);
  kill(program.pid, SIGTERM);
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
}

// File > Save on a server document asks the server to commit once the user agrees.
TEST_F(ServerConnectOnDisplayTest, SaveAsksAndCommitsOnTheServer) {
  auto peer = server.Peer();
  CRunningProgram program;
  const Window frame = StartOnBooks(program, peer->Port());
  ASSERT_NE(frame, 0u) << "the document did not open";
  const auto commits = [&] {
    int n = 0;
    for (const auto& request : peer->documentPeer->Requests())
      n += request.Get("op_code") == "64" && request.Get("what") == "try_save";
    return n;
  };
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  // File > Save (its key, repeated until the frame's menus take it) asks first.
  Within(std::chrono::seconds(30), [&] {
    Keys({"ctrl+s"});
    return Within(std::chrono::seconds(2), [&] { return FindByTitle(display, "Brantovale") != 0; });
  });
  EXPECT_EQ(commits(), 0) << "committed before the user agreed";
  AnswerAlert();  // Save Now
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return commits() == 1; })) << "the server was not asked to commit";
  kill(program.pid, SIGTERM);
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
}

// Before the machine sleeps (logind's signal on the system bus, here a bus of the test's
// own) the program closes its server document at once: the frame shows no document.
TEST_F(ServerConnectOnDisplayTest, BeforeTheMachineSleepsTheServerDocumentCloses) {
  if (!HaveTool("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
  CPrivateBus systemBus("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(systemBus.Start());
  auto peer = server.Peer();
  CRunningProgram program;
  ASSERT_NE(StartOnBooks(program, peer->Port()), 0u) << "the document did not open";
  CBusService logind("org.freedesktop.login1");
  ASSERT_TRUE(logind.ok);
  ASSERT_TRUE(logind.Emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "b", 1));
  EXPECT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the document did not close";
  kill(program.pid, SIGTERM);
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
}

TEST(ConnectWindowTwinTest, TheLogInWindowLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CConnectionForm>(both, [] {
    ConnectionMode mode = ConnectionMode::kConnect;
    EXPECT_FALSE(RunModalForm(new CConnectionForm, kConnectForm, &mode, nullptr));
  });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  // File > Close Document, then File > Connect... by its key on the display (it is offered
  // with no document open).
  EXPECT_EQ(DisplayWindowDiffers(both, {"alt+f", "Down", "Down", "Down", "Down", "Return", "ctrl+shift+c"}, "Log In",
                                 *twin, "connect"),
            0)
      << "the window differs from the headless picture (-1: it did not show or close)";
  ExitSampleAndTwin(both);
}

}  // namespace

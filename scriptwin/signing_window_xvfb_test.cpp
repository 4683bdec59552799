// The built program on an X display: File > Users and Security... switches the sample's
// password protection on (its master user logged in), then File > Signing... opens the
// Signing window, which looks as the headless twin draws it in the same state (the users
// list aside, whose log-in column follows the clock); Escape (Close) ends it. Opened again,
// the first report is signed there for the master user; after the program's exit a clerk of
// the master user's role, who holds no privilege, runs it from the command line.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/command_dispatch.h"
#include "documents/document_login.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "foundation/password_utils.h"
#include "dialogs/record_list.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "records/schema_tables.h"
#include "scriptwin/signing_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

std::vector<std::string> FileMenuItem(int downs) {
  std::vector<std::string> keys = {"alt+f"};
  keys.insert(keys.end(), static_cast<std::size_t>(downs), "Down");
  keys.push_back("Return");
  return keys;
}

// The File menu's item that opens the window of that title: the number of Down keys that
// reached it (the enabled items before it follow the document's state), 0 when none did. A
// window that another count opened is closed with Escape.
int FileMenuItemFound(SampleOnDisplayAndTwin& both, const std::vector<int>& candidates, const std::string& title) {
  for (int downs : candidates) {
    for (const std::string& key : FileMenuItem(downs))
      if (!XdoTool({"key", "--clearmodifiers", key})) return 0;
    if (Within(std::chrono::seconds(8), [&] { return FindByTitle(both.display, title) != 0; })) return downs;
    XdoTool({"key", "--clearmodifiers", "Escape"});
    Pause(std::chrono::milliseconds(1000));
  }
  return 0;
}

// Window coordinates on the Signing window of the first report's row, the first user's row
// and the Sign button; the report's name (its file name without extension).
struct SigningClicks {
  Point report, user, sign;
  std::string reportName;
};

SigningClicks ClicksToSign(SampleOnDisplayAndTwin& both, CReportSigning& signing) {
  CWindowSystem& ws = both.layer->Windows();
  const Rect outer = ws.GetWindowRect(signing.window->hwnd);
  auto inWindow = [&](const CPane& pane, const Rect& place) {
    const Point at = pane.LocalToScreen({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    return Point{at.x - outer.left, at.y - outer.top};
  };
  SigningClicks clicks;
  CSigningTreePane& tree = *signing.Tree();
  for (std::int32_t row = 0; row < tree.Rows() && clicks.reportName.empty(); ++row) {
    const std::string name = tree.nodes.Node(row + 1).text;
    const std::size_t dot = name.rfind(".crep");
    if (dot == std::string::npos) continue;
    clicks.reportName = name.substr(0, dot);
    const Rect place = tree.RowRect(row);
    clicks.report = inWindow(tree, {place.left, place.top, place.left + 40, place.bottom});
  }
  CRecordList& users = *signing.Users()->list;
  const Rect first = users.RowRect(0);
  clicks.user = inWindow(users, {first.left, first.top, first.left + 40, first.bottom});
  CPane* sign = signing.GetPane(CReportSigning::B_SIGN);
  clicks.sign = inWindow(*sign, sign->frame);
  return clicks;
}

TEST(SigningOnDisplayTest, TheWindowFromTheFileMenuLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // Users and Security...: protection on, Done.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
  ASSERT_NE(FileMenuItemFound(both, {7, 6, 8}, "Password Control"), 0) << "Users and Security did not open";
  const Window users = FindByTitle(both.display, "Password Control");
  WaitUntilDrawn(users);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(users), "37", "26", "click", "1"}));
  Pause(std::chrono::milliseconds(500));
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Password Control") == 0; }));

  // The twin in the same state: the master user made and logged in.
  {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    StSessionTransaction transaction(kTransAddRecord);
    MakeAdminUserRecord(*login, {});
  }
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  // Where the display's window is clicked to sign: the first report, the master user and
  // Sign, found in the twin (window coordinates).
  SigningClicks clicks;
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CReportSigning>(
      both, [] { EXPECT_TRUE(DispatchAppCommand(111).ran); },
      [&](CReportSigning& signing) {
        clicks = ClicksToSign(both, signing);
        signing.CancelAndClose();
      });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  // Signing... follows Switch User..., enabled once a user is logged in. The frame takes the
  // keys again first.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850", "click", "1"}));
  const int signing = FileMenuItemFound(both, {11, 10, 12}, "Signing");
  ASSERT_NE(signing, 0) << "Signing did not open";
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "Escape"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Signing") == 0; }));
  const std::vector<Rect> areas = {{0, 0, twin->Width(), 44}, {0, 44, 310, twin->Height()},
                                   {310, twin->Height() - 60, twin->Width(), twin->Height()}};
  EXPECT_EQ(DisplayWindowDiffers(both, FileMenuItem(signing), "Signing", *twin, "signing", areas), 0)
      << "the window differs from the headless picture (-1: it did not show or close)";

  // Sign: the first report for the master user; the program saves the document (and the
  // key the signature was made with) when it exits.
  ASSERT_FALSE(clicks.reportName.empty()) << "the sample has no custom report";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850", "click", "1"}));
  ASSERT_NE(FileMenuItemFound(both, {signing}, "Signing"), 0);
  const Window window = FindByTitle(both.display, "Signing");
  // Clicked once drawn as the twin (a loaded machine maps it before it takes clicks); each
  // click waits for the picture to answer it (a selected row, the signature's mark) before
  // the next, and stays apart from it: no double click.
  for (const Rect& area : areas) ASSERT_EQ(SettlesTo(window, *twin, area), 0) << "the window did not draw itself";
  for (const Point& at : {clicks.report, clicks.user, clicks.sign}) {
    std::unique_ptr<ImageSurface> before = Grab(window);
    ASSERT_TRUE(before);
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(window), std::to_string(at.x), std::to_string(at.y),
                         "click", "1"}));
    Within(std::chrono::seconds(10), [&] {
      std::unique_ptr<ImageSurface> now = Grab(window);
      return now && now->Width() == before->Width() && now->Height() == before->Height() &&
             Differing(*now, *before, {0, 0, now->Width(), now->Height()}) != 0;
    });
    Pause(std::chrono::milliseconds(1500));
  }
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "Escape"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Signing") == 0; }));
  ExitSampleAndTwin(both);

  // A clerk whose role is the master user's (by its initials) holds no privilege: the
  // report signed for the master user runs for the clerk, from the command line. The
  // master user, made without a password, gets one here so that diagnose may open the books.
  const std::string path = both.home + "/.local/share/Brantovale/Duvi Widgets Zint.brantovale";
  OpenDocumentOptions open;
  open.skipLogin = true;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    login->Selection()->SelectAll();
    ASSERT_EQ(login->Selection()->Count(), 1) << "the master user alone";
    ASSERT_TRUE(login->LoadAt(0));
    login->SetTextFromString(LoginFields::Password, HashPasswordMD5Hex("Keeper"), 32);
    StSessionTransaction transaction(kTransModifyRecord);
    ASSERT_EQ(login->Write(), noErr);
  }
  // The clerk, and bert: the same but of no role, for whom nothing is signed.
  for (const char* name : {"clerk", "bert"}) {
    OwnedRecord clerk = NewRecordOnSelection(kLoginTable);
    clerk->Clear();
    clerk->SetTextFromString(LoginFields::Name, name, 32);
    clerk->SetTextFromString(LoginFields::Initials, std::string(name, 3), 4);
    if (std::string(name) == "clerk") clerk->SetTextFromString(LoginFields::Role, "adm", 4);
    clerk->SetTextFromString(LoginFields::Password, HashPasswordMD5Hex("Pencil"), 32);
    clerk->SetTextFromString(LoginFields::Privileges, std::string(64, '0'), 64);
    StSessionTransaction transaction(kTransAddRecord);
    ASSERT_EQ(clerk->Write(), noErr);
  }
  ASSERT_TRUE(CloseDocument(true));
  const auto shell = [&](const std::string& user, const std::vector<std::string>& commands) {
    std::vector<std::string> argv = {"env", "HOME=" + both.home, "XDG_DATA_HOME=" + both.home + "/.local/share",
                                     "XDG_CONFIG_HOME=" + both.home + "/.config", ProgramPath(), "-h", "-u", user};
    for (const std::string& command : commands) argv.insert(argv.end(), {"-e", command});
    argv.push_back(path);
    return RunOracle(argv).value_or("(the program failed)");
  };
  const std::string run = "doreport report=\"" + clicks.reportName + "\"";
  const std::string asMaster = shell("Admin:Keeper", {run});
  const std::string asClerk = shell("clerk:Pencil", {run});
  EXPECT_NE(asMaster.find("Content-Length: "), std::string::npos) << asMaster;
  EXPECT_EQ(asMaster.find("Content-Length: 0\r"), std::string::npos) << "the report printed nothing: " << asMaster;
  EXPECT_EQ(asClerk, asMaster) << "the clerk's run: " << asClerk;
  const std::string asBert = shell("bert:Pencil", {run});
  EXPECT_NE(asBert, asMaster) << "not signed for bert: " << asBert;
  const std::string diagnosis = shell("Admin:Keeper", {"diagnose"});
  EXPECT_NE(diagnosis.find("Blocks OK, "), std::string::npos) << diagnosis;
  EXPECT_NE(diagnosis.find("Transactions OK"), std::string::npos) << diagnosis;
}

}  // namespace

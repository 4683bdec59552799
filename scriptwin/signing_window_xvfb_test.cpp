// The built program on an X display: File > Users and Security... switches the sample's
// password protection on (its master user logged in), then File > Signing... opens the
// Signing window, which looks as the headless twin draws it in the same state (the users
// list aside, whose log-in column follows the clock); Escape (Close) ends it.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/command_dispatch.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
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
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  return 0;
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
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(users), "40", "52", "click", "1"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Password Control") == 0; }));

  // The twin in the same state: the master user made and logged in.
  {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    StSessionTransaction transaction(kTransAddRecord);
    MakeAdminUserRecord(*login, {});
  }
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  std::unique_ptr<ImageSurface> twin =
      TwinModalPicture<CReportSigning>(both, [] { EXPECT_TRUE(DispatchAppCommand(111).ran); });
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
  ExitSampleAndTwin(both);
}

}  // namespace

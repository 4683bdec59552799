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

TEST(SigningOnDisplayTest, TheWindowFromTheFileMenuLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // Users and Security... (the ninth enabled item): protection on, Done.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
  Window users = 0;
  for (int attempt = 0; attempt < 3 && !users; ++attempt) {
    for (const std::string& key : FileMenuItem(9)) ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", key}));
    Within(std::chrono::seconds(10), [&] { return (users = FindByTitle(both.display, "Password Control")) != 0; });
  }
  ASSERT_NE(users, 0u) << "Users and Security did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(users), "30", "25", "click", "1"}));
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
  // Signing... is the eleventh enabled item once a user is logged in (Switch User... too).
  const std::vector<Rect> areas = {{0, 0, twin->Width(), 44}, {0, 44, 310, twin->Height()},
                                   {310, twin->Height() - 60, twin->Width(), twin->Height()}};
  EXPECT_EQ(DisplayWindowDiffers(both, FileMenuItem(11), "Signing", *twin, "signing", areas), 0)
      << "the window differs from the headless picture (-1: it did not show or close)";
  ExitSampleAndTwin(both);
}

}  // namespace

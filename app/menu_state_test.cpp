// The application's menu state for the states a user meets, each kept as a golden text
// (app/golden/menu_state_<name>.txt; BV_UPDATE_GOLDEN=1 rewrites them): the enabled
// commands, the checked ones and the titles; and the rules the golden texts show, spelled out.
#include "app/menu_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A writable, unmodified local document with its file held and nobody logged in. It is returned by
// value, so a test can change its copy freely.
AppMenuInputs LocalDocument() {
  AppMenuInputs in;
  in.documentOpen = in.localFileSystem = in.heldFile = true;
  in.documentName = "Books.brantovale";
  return in;
}

// No file is held and documentName stays empty, so the titles use the general server wording.
// Privileges are in force with none lacking, which grants 34, 39 and 112 until a test says
// otherwise.
AppMenuInputs ServerDocument() {
  AppMenuInputs in;
  in.documentOpen = in.serverDocument = true;
  in.loggedIn = true;
  in.privilegesInForce = true;
  return in;
}

void ExpectGolden(const AppMenuState& state, const std::string& name) {
  const std::string path = std::string(BV_SOURCE_DIR) + "/app/golden/menu_state_" + name + ".txt";
  const std::string text = DumpAppMenuState(state);
  // With the variable set, the text is written and nothing is compared, so a rewriting run doesn't
  // check these texts.
  if (std::getenv("BV_UPDATE_GOLDEN") != nullptr) {
    // Binary mode here and in the reading below keeps line ends as written, so the comparison is
    // byte for byte on Windows too.
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // ASSERT returns from this helper alone; the calling loop goes on to the remaining cases.
  ASSERT_TRUE(in) << "missing golden " << path;
  EXPECT_EQ(text, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) << name;
}

TEST(MenuStateTest, TheStatesAUserMeetsMatchTheirGoldenTexts) {
  AppMenuInputs noDocument;
  noDocument.hasRecent = true;
  AppMenuInputs modified = LocalDocument();
  modified.modified = true;
  modified.alwaysOnMainScreen = true;
  AppMenuInputs readOnly = LocalDocument();
  readOnly.readOnlyFile = readOnly.isReadOnly = true;
  AppMenuInputs server = ServerDocument();
  // Lacking 34 changes the title of 1005 to Change Password..., and lacking 39 disables 7. 112 is
  // still held, so 5 stays enabled.
  server.lacking = {34, 39};
  AppMenuInputs modal = LocalDocument();
  modal.modal = true;
  AppMenuInputs control = LocalDocument();
  control.controlHeld = true;
  AppMenuInputs debugger = LocalDocument();
  debugger.debuggerOpen = true;
  const struct {
    const char* name;
    AppMenuInputs in;
  } cases[] = {{"no_document", noDocument}, {"local_modified", modified}, {"read_only", readOnly},
               {"server", server},          {"modal", modal},             {"control_held", control},
               {"debugger", debugger}};
  for (const auto& c : cases) ExpectGolden(ComputeAppMenuState(c.in), c.name);
}

TEST(MenuStateTest, DocumentCommandsFollowTheDocument) {
  const AppMenuState none = ComputeAppMenuState(AppMenuInputs{});
  EXPECT_TRUE(none.enabled.count(10) && none.enabled.count(2));
  // 5, 7 and 1003 get titles even without a document, so being named doesn't mean being enabled.
  for (std::int32_t command : {5, 7, 1003, 6, 66, 2007, 12608}) EXPECT_FALSE(none.enabled.count(command)) << command;
  EXPECT_EQ(none.titles.at(1003), "Close Document");

  AppMenuInputs serverIn = ServerDocument();
  const AppMenuState server = ComputeAppMenuState(serverIn);
  EXPECT_EQ(server.titles.at(1003), "Disconnect");
  EXPECT_EQ(server.titles.at(7), "Rollback Document...");
  EXPECT_TRUE(server.enabled.count(5) && server.enabled.count(7));
  serverIn.lacking = {112, 39};
  const AppMenuState lacking = ComputeAppMenuState(serverIn);
  EXPECT_FALSE(lacking.enabled.count(5) || lacking.enabled.count(7)) << "Remote Save and Revert/Rollback";
  EXPECT_EQ(lacking.titles.at(1005), "Users and Security...");
  // The assignment replaces the earlier set, so 112 and 39 are held again and just 34 is lacking.
  // With the restriction on, neither way of enabling 1005 holds.
  serverIn.lacking = {34};
  serverIn.serverRestricted = true;
  const AppMenuState restricted = ComputeAppMenuState(serverIn);
  EXPECT_EQ(restricted.titles.at(1005), "Change Password...");
  EXPECT_FALSE(restricted.enabled.count(1005));
}

TEST(MenuStateTest, ControlEnablesSaveOnlyWithWindows) {
  AppMenuInputs in = LocalDocument();
  EXPECT_FALSE(ComputeAppMenuState(in).enabled.count(5));
  in.controlHeld = true;
  EXPECT_TRUE(ComputeAppMenuState(in).enabled.count(5));
  in.headless = true;
  EXPECT_FALSE(ComputeAppMenuState(in).enabled.count(5)) << "headless runs ignore the key";
  in.headless = false;
  // The rollback session changes the wording of 7 and not whether it is enabled; the file is
  // unmodified, so 7 stays disabled here.
  in.rollbackSession = true;
  EXPECT_EQ(ComputeAppMenuState(in).titles.at(7), "Rollback \"Books.brantovale\"");
}

TEST(MenuStateTest, AnAlertOrAModalWindowHoldsBackTheOnlineCommands) {
  AppMenuInputs in = LocalDocument();
  in.alertUp = true;
  const AppMenuState alert = ComputeAppMenuState(in);
  for (std::int32_t command : {1010, 1018, 997}) EXPECT_FALSE(alert.enabled.count(command)) << command;
  EXPECT_TRUE(alert.enabled.count(2007)) << "no modal window: the rest stays";
  in.alertUp = false;
  in.modal = true;
  const AppMenuState modal = ComputeAppMenuState(in);
  // 1033 and 256 are in the erase before the early return, while the steps that enable 2007 and 1
  // come after it and aren't reached.
  for (std::int32_t command : {1033, 13600, 256, 1031, 2007, 1}) EXPECT_FALSE(modal.enabled.count(command)) << command;
  EXPECT_TRUE(modal.enabled.count(1012));
}

TEST(MenuStateTest, TheDocumentOptionsChooseTheirCommands) {
  AppMenuInputs in = LocalDocument();
  AppMenuState plain = ComputeAppMenuState(in);
  for (std::int32_t command : {12515, 12513, 2067, 2032, 2066, 2031, 6408, 2042})
    EXPECT_FALSE(plain.enabled.count(command)) << command;
  EXPECT_TRUE(plain.enabled.count(2040));
  // option2044 stays false, so 2044 in the list below is enabled by stocktake, which also swaps
  // 2040 for 2042.
  in.jobCosting = in.multiCurrency = in.stocktake = true;
  in.hideTaxRates = true;
  const AppMenuState options = ComputeAppMenuState(in);
  for (std::int32_t command : {12515, 12513, 2067, 2032, 2066, 2031, 6408, 2042, 2044})
    EXPECT_TRUE(options.enabled.count(command)) << command;
  EXPECT_FALSE(options.enabled.count(2040));
  EXPECT_FALSE(options.enabled.count(12511));
}

}  // namespace

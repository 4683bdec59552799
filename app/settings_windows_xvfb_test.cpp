// The built program on an X display, its settings windows chosen from its own menus: Show >
// Company Details (Ctrl+Shift+6) renames the company, Edit > Document Preferences turns the
// overdue warnings on (after the Jobs tab gets the work-in-progress account job costing
// needs), and File > Log File (Ctrl+Shift+8) lists the log until Close; after the program quits, the
// command-line shell reads the new name from the document and its diagnose is clean. The
// Fields tab of Document Preferences renames a field label, a contact role and a payment
// method in its lists and the swatch's colour picker chooses the window sidebar colour; the
// document the program leaves holds all four.
#include <chrono>
#include <string>

#include "documents/global.h"
#include "documents/sidebar_colours.h"
#include "foundation/colour_table.h"
#include "lists/labels_list.h"
#include "ui/framework/colour_picker.h"

// Last: it brings Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using SettingsWindowsOnDisplayTest = ProgramOnDisplayTest;

void Click(Window window, int x, int y) {
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y)}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
}

TEST_F(SettingsWindowsOnDisplayTest, CompanyDetailsAndDocumentPreferencesFromTheMenusReachTheDocument) {
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));

  // Show > Company Details: the name field has the focus with its text selected.
  Keys({"ctrl+shift+6"});
  const Window company = WaitForWindow("Company Details");
  ASSERT_NE(company, 0u) << "the Company Details window did not show";
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "Duvi Widgets North"}));
  Click(company, 584, 418);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Company Details") == 0; }))
      << "the window did not close";

  // Edit > Document Preferences (the item above Brantovale Preferences, the last one enabled).
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"alt+e", "Up", "Up", "Return"});
  const Window prefs = WaitForWindow("Preferences for Document \"Duvi Widgets Zint\"");
  ASSERT_NE(prefs, 0u) << "the Document Preferences window did not show";
  Click(prefs, 418, 21);  // the Jobs tab
  Click(prefs, 330, 182);  // Default Work-in-Progress Account
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "1350"}));
  Click(prefs, 244, 22);  // the Terms tab
  Click(prefs, 26, 204);  // Overdue Warnings At Startup
  Click(prefs, 574, 450);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Preferences for Document \"Duvi Widgets Zint\"") == 0; }))
      << "the window did not close";

  // File > Log File by its key; Close closes it.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"ctrl+shift+8"});
  const Window log = WaitForWindow("Log");
  ASSERT_NE(log, 0u) << "the Log window did not show";
  Click(log, 444, 323);
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Log") == 0; }));

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  MenuKeys("alt+f", {"Up", "Return"});
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

  const std::string document = "open file=\"" + data + "/Duvi Widgets Zint.brantovale\"";
  EXPECT_NE(Shell({"-e", document, "-e", "evaluate expr=\"Company_Name\""}).find("Duvi Widgets North"), std::string::npos);
  const std::string report = Shell({"-e", document, "-e", "diagnose"});
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
  EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;
}

TEST_F(SettingsWindowsOnDisplayTest, TheFieldsTabRenamesALabelAndARoleOfTheDocument) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+e", "Up", "Up", "Return"});
  const Window prefs = WaitForWindow("Preferences for Document \"Duvi Widgets Zint\"");
  ASSERT_NE(prefs, 0u) << "the Document Preferences window did not show";
  Click(prefs, 418, 21);  // the Jobs tab: job costing needs its work-in-progress account
  Click(prefs, 330, 182);
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "1350"}));
  // The Fields tab, just left of Jobs, shows the two lists where the Jobs tab has none.
  const Rect lists{20, 330, 620, 450};
  EXPECT_TRUE(ChangesAfter(prefs, [&] { Click(prefs, 373, 21); return !HasFailure(); }, lists, 500))
      << "the Fields tab did not show its lists";
  Click(prefs, 539, 251);  // Transaction.User1, its name
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "Region"}));
  Click(prefs, 149, 361);  // role 3, its name
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "Owner"}));
  Click(prefs, 497, 150);  // payment method 5, its name
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "Barter"}));
  // The sidebar colour swatch opens the colour picker; a quick-pick colour and OK.
  ASSERT_TRUE(ClickInForm(prefs, 245, 277));
  const Window picker = WaitForWindow("Colour Picker");
  ASSERT_NE(picker, 0u) << "the swatch did not open the colour picker";
  ASSERT_TRUE(ClickInForm(picker, 390 + 5 * 14 + 7, 262 + 2 * 9 + 4));  // quick-pick colour 27
  ASSERT_TRUE(ClickInForm(picker, 500, 361));  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Colour Picker") == 0; }));
  Click(prefs, 574, 450);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Preferences for Document \"Duvi Widgets Zint\"") == 0; }))
      << "the window did not close";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  EXPECT_EQ(gGlobal->Text("user1Name"), "Region");
  EXPECT_EQ(SplitContactRoles(gGlobal->Text("contactRoles"))[2], "Owner");
  EXPECT_EQ(gGlobal->Text("payMeth5Name"), "Barter");
  const std::uint32_t rgb = RGBOfColourWord(QuickPickColour(27));
  EXPECT_EQ(std::uint32_t(gGlobal->Long(kLongSidebarColour)), rgb == 0 ? kDefaultSidebarHighlight : rgb);
  CloseDocument(false);
}

}  // namespace

// The application's command dispatch on the headless host over a fresh copy of the sample,
// the program's application object at the end of the command chain: every row of the command
// table tested for its privileges in their order (with the refusal's alert naming the
// privilege) and for what it opens or runs; remembered windows brought to the front without
// a second test; and the menu update's titles applied to the real menu bar.
#include "app/command_dispatch.h"
#include "recwin/chart_list_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/document_commands.h"
#include "app/menu_state.h"
#include "app/sample_app_test_fixture.h"
#include "admin/document_diagnostics.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/testing/stand_in_programs.h"

namespace {

// The privileges' names as the refusal alert shows them.
const std::map<std::int16_t, std::string> kPrivilegeNames = {
    {34, "Users & Security (Administrator)"}, {35, "Period Management"}, {37, "Document Preferences"},
    {38, "Signing and Using Unsigned Forms and Reports"}, {40, "Auto Allocations"}, {41, "Backup"},
    {42, "Reminders"}, {43, "Scripting"}, {44, "Importing"}, {45, "Exporting"}, {46, "Company Details"},
    {47, "Log File"}, {54, "Pay Invoices"}, {55, "Payments History for Creditors"}, {61, "Receipt Invoices"},
    {62, "Payments History for Debtors"}, {63, "Statements & Aging"}, {67, "Banking"},
    {68, "Bank Reconcilation"}, {74, "View Accounts"}, {78, "Budgets & Balances"},
    {79, "Enter Journal Adjustments"}, {81, "Account Enquiry"}, {82, "Change Tax Table"}, {84, "View Jobs"},
    {88, "Enter Job Sheet items"}, {89, "Bill Jobs"}, {91, "View Products"}, {95, "Build Products"},
    {97, "Stock Enquiry"}, {98, "Product Sales Enquiry"}, {99, "Product Purchases Enquiry"}, {101, "View Names"},
    {105, "Customer Sales Enquiry"}, {106, "Supplier Purchases Enquiry"}, {112, "Remote Save"},
    {115, "Edit Currencies"}, {116, "Edit Off-Ledger values"}, {117, "Detail Lines list"}, {125, "Diagnostics"},
    {127, "Customise Validation Lists"}, {129, "Stocktake"}, {138, "View Assets"},
    {144, "Manage Asset Categories"},
};

// Handlers that leave the test process, start programs, close the document or write the
// settings file; their paths have tests of their own or run in the program on a display.
const std::set<std::string> kNotRunHere = {
    "exit",   "exit-now",  "calculator", "show-log",        "show-logs-folder", "show-automation-folder",
    "revert", "backup",    "switch-user", "connect", "new-custom-form", "test-form",        "toggle-main-screen",
    "clear-recent", "close-document", "close-all", "company-details", "document-preferences", "about", "application-preferences", "log-list",
    "age-debtors", "period-management", "print-statements", "payment-run", "accountants-export", "import-accounts", "import-budgets",
    "users", "diagnostics", "period-names", "change-currency-rate", "tax-rates", "signing",
    "correction",  // the Select window (app/select_record_window_test.cpp)
};

class CommandDispatchTest : public SampleAppTest {
 protected:
  void TearDown() override {
    ResetPrivilegeState();
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
    SampleAppTest::TearDown();
  }
  // Log-ins in force, every privilege but those given.
  void Without(std::initializer_list<std::int16_t> missing) {
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
    GrantAllPrivileges();
    for (std::int16_t privilege : missing) CurrentPrivileges->Clear(privilege - 32);
  }
  const std::vector<AlertRequest>& Alerts() { return TheHeadlessUIPort().Alerts(); }
};

TEST_F(CommandDispatchTest, EveryGuardIsTestedInItsOrderAndARefusalNamesThePrivilege) {
  for (const AppCommandRow& row : AppCommandRows()) {
    if (row.privileges.empty()) continue;
    SCOPED_TRACE(std::to_string(row.command) + " " + row.title);
    const std::size_t refusals = row.anyPrivilege ? 1 : row.privileges.size();
    for (std::size_t refused = 0; refused < refusals; ++refused) {
      TheHeadlessUIPort().Reset();
      if (row.anyPrivilege) Without({row.privileges[0], row.privileges[1]});
      else Without({row.privileges[refused]});
      const AppCommandOutcome outcome = DispatchAppCommand(row.command);
      // Signing and Change Currency Rate check the document first.
      if (!Alerts().empty() && (Alerts()[0].message == "User access control required" ||
                                Alerts()[0].message == "There are no foreign currencies")) {
        continue;
      }
      std::vector<std::int16_t> expected(row.privileges.begin(), row.privileges.begin() + refused + 1);
      if (row.anyPrivilege) expected = {row.privileges[0], row.privileges[1], row.privileges[0]};
      EXPECT_TRUE(outcome.refused);
      EXPECT_FALSE(outcome.ran || outcome.missingWindow);
      EXPECT_EQ(outcome.tested, expected);
      ASSERT_EQ(Alerts().size(), 1u);
      EXPECT_EQ(Alerts()[0].message, "Privileged operation");
      const std::int16_t named = row.anyPrivilege ? row.privileges[0] : row.privileges[refused];
      EXPECT_EQ(Alerts()[0].detail, "You do not have privileges for \"" + kPrivilegeNames.at(named) + "\"");
    }
    if (row.anyPrivilege) {
      // Either one will do, tested quietly.
      TheHeadlessUIPort().Reset();
      Without({row.privileges[0]});
      const AppCommandOutcome outcome = DispatchAppCommand(row.command);
      EXPECT_FALSE(outcome.refused);
      EXPECT_EQ(outcome.tested, (std::vector<std::int16_t>{row.privileges[0], row.privileges[1]}));
    }
  }
}

TEST_F(CommandDispatchTest, EveryRowOpensItsWindowRunsItsOperationOrNamesTheMissingWindow) {
  Without({});
  // The manual's and the tutorial's rows hand a PDF to the desktop: a stand-in takes it.
  const CStandInPrograms desktop(
      (std::filesystem::temp_directory_path() / ("dispatch_" + std::to_string(getpid()))).string(), {"xdg-open"});
  for (const AppCommandRow& row : AppCommandRows()) {
    if (kNotRunHere.count(row.action)) continue;
    SCOPED_TRACE(std::to_string(row.command) + " " + row.title + " -> " + row.action);
    TheHeadlessUIPort().Reset();
    const AppCommandOutcome outcome = DispatchAppCommand(row.command);
    ASSERT_EQ(outcome.row, &row);
    EXPECT_FALSE(outcome.refused);
    if (row.action == "window-command") {
      EXPECT_FALSE(outcome.ran || outcome.missingWindow) << "the front window's command, never the application's";
      EXPECT_TRUE(Alerts().empty());
    } else if (row.how == "list" && !row.windowMissing) {
      const std::map<std::int32_t, std::int32_t> opens = {{2006, 2007}, {12524, 12514}, {12519, 12520}, {12518, 12517}};
      const std::int32_t list = opens.count(row.command) ? opens.at(row.command) : row.command;
      CTabbedFileList* open = row.action == "chart-list" ? OpenedChartListWindow(list) : OpenedListWindow(list);
      ASSERT_NE(open, nullptr);
      EXPECT_EQ(open->formID, row.form);
      EXPECT_TRUE(outcome.ran || outcome.broughtToFront);
    } else if (row.windowMissing) {
      const bool precondition =
          !Alerts().empty() && (Alerts()[0].message == "User access control required" ||
                                Alerts()[0].message == "There are no foreign currencies");
      if (!precondition) {
        EXPECT_TRUE(outcome.missingWindow);
        ASSERT_FALSE(Alerts().empty());
        EXPECT_EQ(Alerts().back().message, "Not available");
        EXPECT_EQ(Alerts().back().detail,
                  "This version of Brantovale has no \"" + PlainCommandTitle(row.title) + "\" window.");
      }
    } else {
      EXPECT_FALSE(outcome.missingWindow);
    }
    ws.RunUntilIdle();
  }
  // Nothing above changed the books: they check clean.
  const std::string report = RunDocumentDiagnostics(true);
  EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
}

TEST_F(CommandDispatchTest, AnOpenRememberedListComesToTheFrontWithoutItsPrivilege) {
  ASSERT_TRUE(DispatchAppCommand(12514).ran);
  Without({101});
  TheHeadlessUIPort().Reset();
  const AppCommandOutcome again = DispatchAppCommand(12514);
  EXPECT_TRUE(again.broughtToFront);
  EXPECT_TRUE(again.tested.empty());
  EXPECT_TRUE(Alerts().empty());
  // Another Names list (Ctrl+Alt+2) opens beside it, its privilege tested.
  CTabbedFileList* first = OpenedListWindow(12514);
  const AppCommandOutcome another = DispatchAppCommand(12524);
  EXPECT_TRUE(another.refused);
  Without({});
  ASSERT_TRUE(DispatchAppCommand(12524).ran);
  EXPECT_NE(OpenedListWindow(12514), first);
}

TEST_F(CommandDispatchTest, NewTransactionOpensTheListOnlyForTheCommand) {
  ASSERT_EQ(OpenedListWindow(2007), nullptr);
  EXPECT_TRUE(DispatchAppCommand(38).ran);
  ws.RunUntilIdle();
  EXPECT_EQ(OpenedListWindow(2007), nullptr) << "the list closes again";
  ASSERT_TRUE(DispatchAppCommand(2007).ran);
  CTabbedFileList* list = OpenedListWindow(2007);
  EXPECT_TRUE(DispatchAppCommand(38).ran);
  ws.RunUntilIdle();
  EXPECT_EQ(OpenedListWindow(2007), list) << "an open list stays open";
}

// A save retitles the Transactions list by the title it opened with, the one the Window menu
// shows, not by the company's name.
TEST_F(CommandDispatchTest, ASaveRetitlesTheTransactionsListByTheTitleItOpenedWith) {
  ASSERT_TRUE(DispatchAppCommand(2007).ran);
  CTabbedFileList* list = OpenedListWindow(2007);
  ASSERT_NE(list, nullptr);
  const std::string opened = ws.GetWindowText(list->window->hwnd);
  gGlobal->SetText("name", "Duvi Widgets Renamed");
  ASSERT_TRUE(DispatchAppCommand(5).ran);
  EXPECT_EQ(ws.GetWindowText(list->window->hwnd), opened);
}

TEST_F(CommandDispatchTest, UnknownNumbersAndTheFrontWindowsCommandsAreIgnored) {
  for (std::int32_t command : {0, 12, 10031, 4, 3008, 99999}) {
    TheHeadlessUIPort().Reset();
    const AppCommandOutcome outcome = DispatchAppCommand(command);
    EXPECT_FALSE(outcome.ran || outcome.refused || outcome.missingWindow) << command;
    EXPECT_TRUE(Alerts().empty()) << command;
  }
}

TEST_F(CommandDispatchTest, TheMenuUpdateNamesTheDocumentInTheMenuBar) {
  bartender->UpdateMenus();
  EXPECT_EQ(bartender->GetCmdText(1003), "Close \"Books.brantovale\"");
  EXPECT_EQ(bartender->GetCmdText(5).substr(0, 23), "Save \"Books.brantovale\"");
  EXPECT_TRUE(bartender->IsMenuCommandEnabled(2007));
  EXPECT_TRUE(bartender->IsMenuCommandEnabled(1006));
  EXPECT_FALSE(bartender->IsMenuCommandEnabled(2)) << "New Document waits for the document to close";
  EXPECT_FALSE(bartender->IsMenuCommandEnabled(5)) << "nothing to save yet";
}

}  // namespace

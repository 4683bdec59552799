// The menu bar keeper over the program's menu resource: titles keep their shortcuts,
// enabling goes through the command chain, commands outside the bar are remembered, and
// the status line shows the help of the highlighted item.
#include "ui/framework/bartender.h"

#include <gtest/gtest.h>

#include "app/toolkit_books_port.h"
#include "documents/recent_documents.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

class CEnabler : public CBureaucrat {
 public:
  void UpdateMenus() override {
    CBureaucrat::UpdateMenus();
    for (std::int32_t command : enabled) EnableMenuCommand(command);
  }
  std::vector<std::int32_t> enabled;
};

class CMenuLock : public CChore {
 public:
  bool AllowsMenuUpdate() override { return false; }
  bool IsReady() override { return false; }
};

}  // namespace

class BartenderTest : public FrameworkTest {};

TEST_F(BartenderTest, SetCmdTextKeepsTheShortcutAndTheState) {
  ASSERT_EQ(bartender->GetCmdText(9), "&Print...\tCtrl+P");
  bartender->MarkMenuCommand(9, true);
  bartender->SetCmdText(9, "Print Invoices...");
  EXPECT_EQ(bartender->GetCmdText(9), "Print Invoices...\tCtrl+P");
  EXPECT_TRUE(menus.GetMenuState(bar, 9, MF_BYCOMMAND) & MF_CHECKED);
  bartender->SetCmdText(1033, "Close Everything");  // no tab: the text is replaced whole
  EXPECT_EQ(bartender->GetCmdText(1033), "Close Everything");
  EXPECT_EQ(bartender->GetCmdText(99999), "");
  bartender->SetCmdText(99999, "Nothing");  // no such item: left alone
}

TEST_F(BartenderTest, TheUpdateDisablesAllAndTheChainEnablesWhatApplies) {
  CEnabler* target = new CEnabler;
  target->supervisor = &application;
  target->enabled = {9, 2015, 80001};  // 2015 lies in the Adjustments submenu; 80001 in no menu
  target->BecomeTarget();
  EXPECT_EQ(bartender->UpdateMenus(), 1);
  EXPECT_TRUE(bartender->IsMenuCommandEnabled(9));
  EXPECT_FALSE(bartender->IsMenuCommandEnabled(1));
  EXPECT_TRUE(bartender->IsMenuCommandEnabled(2015));
  // The Adjustments entry of the Command menu opens because one of its commands is on.
  Hmenu parent = 0;
  const int adjustments = bartender->TranslateIDToOffset(133, parent);
  EXPECT_EQ(adjustments, 1);
  EXPECT_EQ(menus.GetMenuState(parent, 1, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED), 0);
  // A command outside the bar is remembered once and counts as enabled until the next update.
  EnableMenuCommand(80001);
  EXPECT_EQ(std::count(bartender->pending.begin(), bartender->pending.end(), 80001), 1);
  EXPECT_TRUE(IsMenuCommandEnabled(80001));
  target->enabled.clear();
  bartender->UpdateMenus();
  EXPECT_FALSE(IsMenuCommandEnabled(80001));
  EXPECT_FALSE(IsMenuCommandEnabled(9));
  target->Dispose();
}

TEST_F(BartenderTest, AQueuedChoreThatForbidsUpdatesKeepsEveryCommandOff) {
  CEnabler* target = new CEnabler;
  target->supervisor = &application;
  target->enabled = {9};
  target->BecomeTarget();
  application.PostChore(new CMenuLock);
  EXPECT_EQ(bartender->UpdateMenus(), 0);
  EXPECT_FALSE(bartender->IsMenuCommandEnabled(9));
  application.CancelChores(0);
  EXPECT_EQ(bartender->UpdateMenus(), 1);
  EXPECT_TRUE(bartender->IsMenuCommandEnabled(9));
  target->Dispose();
}

TEST_F(BartenderTest, MenusAreFoundByNumberAndAProbeIsClearedByEnabling) {
  Hmenu parent = 0;
  EXPECT_EQ(bartender->TranslateIDToOffset(3, parent), 1);
  EXPECT_EQ(parent, bar);
  EXPECT_EQ(bartender->TranslateIDToOffset(64, parent), 19);  // Import, in File
  EXPECT_EQ(menus.GetMenuString(parent, 19, MF_BYPOSITION), "Import");
  EXPECT_EQ(bartender->TranslateIDToOffset(140, parent), 4);  // Alignment, in Forms Design
  EXPECT_EQ(bartender->FindMenuIndex(136), 7);
  bartender->remembered = 9;
  bartender->EnableMenuCommand(9);
  EXPECT_EQ(bartender->remembered, 0);
  bartender->InsertMenuCommand(136, 100, 13601, "Untitled");
  EXPECT_EQ(bartender->GetCmdText(13601), "Untitled");
  const int count = menus.GetMenuItemCount(bartender->MenuOf(136));
  bartender->TruncateMenuByNumber(136, count - 1);
  EXPECT_EQ(bartender->GetCmdText(13601), "");
}

TEST_F(BartenderTest, TheHelpLineOfAnItemDependsOnWhetherItIsDimmed) {
  EXPECT_EQ(bartender->MenuHelpText(1001, MF_GRAYED),
            "Export the records that you have highlighted in the frontmost list window. Dimmed because no records are highlighted.");
  EXPECT_EQ(bartender->MenuHelpText(1001, 0), "Export the records that you have highlighted in the frontmost window.");
  EXPECT_EQ(bartender->MenuHelpText(1031, MF_GRAYED), "Arrange windows in an orderly fashion so that all title bars are visible.");
  EXPECT_EQ(bartender->MenuHelpText(1001, MF_POPUP), "");
  EXPECT_EQ(bartender->MenuHelpText(424242, 0), "");
  const CWindowSystem& w = ws;
  gStatusWindow = frame;  // any window shows the line in its text
  ShowMenuHelp(4, 0);
  EXPECT_EQ(w.GetWindowText(frame), "Closes the frontmost window.");
  gStatusWindow = 0;
}

// Open Recent lists the recent documents as commands 71 onwards, and the status line of
// each shows the document's stored path.
TEST_F(BartenderTest, TheRecentDocumentsShowTheirPathsInTheStatusLine) {
  InstallProgramToolkitBooks();  // the program's list of recent documents
  InstallRecentDocumentsList();
  SaveRecentDocument("/home/u/Documents/Duvi Widgets.brantovale");
  SaveRecentServerDocument("Books server", "brantovale://books.example.com/Shop");
  BuildRecentMenu();
  const Hmenu recent = bartender->MenuOf(kRecentDocumentsMenu);
  ASSERT_EQ(menus.GetMenuItemCount(recent), 4);  // two documents, a separator, Clear Menu
  EXPECT_EQ(menus.GetMenuString(recent, 71, MF_BYCOMMAND), "Books server");
  EXPECT_EQ(menus.GetMenuString(recent, 72, MF_BYCOMMAND), "Duvi Widgets.brantovale");
  EXPECT_EQ(menus.GetMenuItemID(recent, 3), kClearRecentCommand);
  EXPECT_EQ(bartender->MenuHelpText(72, 0), "/home/u/Documents/Duvi Widgets.brantovale");
  EXPECT_EQ(bartender->MenuHelpText(71, MF_GRAYED), "Books server\tbrantovale://books.example.com/Shop");
  EXPECT_EQ(bartender->MenuHelpText(73, 0), "");  // no third entry: the line is cleared
}

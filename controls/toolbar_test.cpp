// The toolbar on the headless host: the tools of a set (Find and Find All left to the
// search field), "View" in a read-only window, menu tools and their lists, rebuilding,
// narrowing that hides the last tools behind the chevron with their overflow menu, and
// tools following their commands' menu states.
#include "controls/toolbar.h"

#include <gtest/gtest.h>

#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

// SetUp registers the form under this number and Make opens it by the same one.
constexpr std::int16_t kTestForm = 30377;

// A window that enables New and records the commands that reach it.
class CToolsForm : public CForm {
 public:
  void UpdateMenus() override {
    CForm::UpdateMenus();
    // This class enables no other command itself, which gives the tests one tool that is enabled
    // beside others that are not.
    EnableMenuCommand(3008);
  }
  void DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) override {
    // 3010 is recorded although this form does not enable it, so a command sent by a disabled tool
    // would show up in the list.
    if (command == 3008 || command == 3010) commands.push_back(command);
    else CForm::DoCommand(command, a, b);
  }
  std::vector<std::int32_t> commands;
};

class ToolbarTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kTestForm, R"({"ID":"F_TOOLS","title":"Tools","bounds":{ "left": 20, "top": 20, "right": 820, "bottom": 320},"kind":8,"flags":13,"positioning":0,"numitems":0,"items":[]})");
  }
  void TearDown() override {
    // The form goes before the framework that it runs on. It is null if a test never called Make.
    if (form) form->Dispose();
    FrameworkTest::TearDown();
  }
  CToolbar* Make(bool search, bool readOnly = false) {
    form = new CToolsForm;
    // Set before the tools exist, because AddTool reads it when it picks the label and icon.
    form->readOnly = readOnly;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
    // pointer.
    EXPECT_TRUE(form->InitForm(kTestForm, nullptr, nullptr));
    auto* toolbar = new CToolbar;
    toolbar->Init(form->window, form, 780, 68, 0, 0, 1.0);
    // The field has to be there before Rebuild, or Find and Find All would be added as tools.
    if (search) toolbar->AddSearchField(200);
    return toolbar;
  }
  static std::vector<std::string> Labels(const CToolbar& toolbar) {
    std::vector<std::string> labels;
    for (CToolIcon* tool : toolbar.tools) labels.push_back(tool->label);
    return labels;
  }

  CToolsForm* form = nullptr;
};

TEST_F(ToolbarTest, ASetShowsItsToolsAndLeavesFindToTheSearchField) {
  CToolbar* toolbar = Make(true);
  toolbar->Rebuild(1493, false, false);
  EXPECT_EQ(Labels(*toolbar), (std::vector<std::string>{"New", "Modify", "Duplicate", "Delete", "Print", "Columns"}));
  EXPECT_NE(toolbar->searchField, nullptr);
  EXPECT_EQ(toolbar->searchField->itemNumber, 4000);
  EXPECT_EQ(toolbar->tools[0]->hEncl, 5);
  // Tools stand edge to edge: the first starts at 5 and is 57 wide, so the second starts at 62.
  EXPECT_EQ(toolbar->tools[1]->hEncl, 5 + 57);
  EXPECT_EQ(toolbar->FindToolByItem(5002), toolbar->tools[3]);
  EXPECT_EQ(toolbar->FindToolByCommand(9), toolbar->tools[4]);

  // A second toolbar in the same form, without a search field, shows what the field leaves out:
  // six tools there, eight here.
  CToolbar* plain = new CToolbar;
  plain->Init(form->window, form, 780, 68, 0, 0, 1.0);
  plain->Rebuild(1493, false, false);
  EXPECT_EQ(plain->tools.size(), 8u) << "without a search field Find and Find All stay";
  plain->Rebuild(4242, false, false);
  EXPECT_TRUE(plain->tools.empty()) << "an unknown set shows no tools";
}

TEST_F(ToolbarTest, ReadOnlyWindowsViewInsteadOfModify) {
  CToolbar* toolbar = Make(true, true);
  toolbar->Rebuild(1493, false, false);
  EXPECT_EQ(toolbar->tools[1]->label, "View");
  EXPECT_EQ(toolbar->tools[1]->iconNumber, 5021);
  // Only the icon and label change in a read-only window; the command sent stays the same.
  EXPECT_EQ(toolbar->tools[1]->toolCommand, 3009);
}

TEST_F(ToolbarTest, MenuToolsTakeTheirListsAndRebuildingReplacesTheTools) {
  CToolbar* toolbar = Make(false);
  toolbar->Rebuild(126, false, false);
  auto* columns = dynamic_cast<CMenuToolIcon*>(toolbar->tools.back());
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->label, "Columns");
  EXPECT_EQ(columns->items, "Customise List View...;(-");
  EXPECT_EQ(columns->commands, (std::vector<std::int32_t>{3100, 0}));
  EXPECT_EQ(columns->ItemCommand(1), 3100);
  // The list has two commands, so position 3 lies past its end and gives 0.
  EXPECT_EQ(columns->ItemCommand(3), 0);
  toolbar->Rebuild(3000, false, false);
  auto* fields = dynamic_cast<CMenuToolIcon*>(toolbar->tools[3]);
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(fields->commands.size(), 4u);
  EXPECT_EQ(toolbar->tools[0]->width, 57 + 170 - 70) << "a title of 17 bytes widens its tool";
  EXPECT_EQ(toolbar->tools[1]->width, 57);

  CToolIcon* first = toolbar->tools[0];
  toolbar->Rebuild(3000, false, false);  // shown already: nothing changes
  // The same pointer shows that the tools were left alone and not replaced by equal ones.
  EXPECT_EQ(toolbar->tools[0], first);
  toolbar->Rebuild(80, true, false);
  EXPECT_EQ(toolbar->commonSet, 128);
  // The common set's eight tools come first, then the five of set 80.
  EXPECT_EQ(toolbar->tools.size(), 8u + 5u);

  // A script's button stays at the end whatever set comes next.
  toolbar->AddScriptTool(1024, 1036, "Tidy");
  // This drops the common tools and the script's button alike; the button is then made again from
  // scriptTools.
  toolbar->Rebuild(3000, false, false);
  std::string title;
  ASSERT_TRUE(toolbar->ToolTitle(1036, title));
  EXPECT_EQ(title, "Tidy");
  EXPECT_EQ(toolbar->tools.back()->toolCommand, 1036);
}

TEST_F(ToolbarTest, NarrowingHidesTheLastToolsBehindTheChevron) {
  CToolbar* toolbar = Make(false);
  toolbar->Rebuild(955, false, false);  // Details, Sum, Receipt, Cancel
  EXPECT_EQ(toolbar->hiddenTools, 0);
  // The limit is the width less 30: two tools end beyond it.
  const std::int32_t narrow = toolbar->tools[2]->hEncl + 30 + 10;
  toolbar->ChangeSize({0, 0, narrow - toolbar->width, 0}, true);
  EXPECT_EQ(toolbar->hiddenTools, 2);
  EXPECT_FALSE(toolbar->tools[2]->shown);
  EXPECT_TRUE(toolbar->tools[1]->shown);
  EXPECT_EQ(toolbar->overflow.left, toolbar->tools[2]->hEncl);
  // The states are set by hand so that the expected list does not depend on the menus.
  toolbar->tools[2]->SetEnabled(true);
  toolbar->tools[3]->SetEnabled(false);
  EXPECT_EQ(toolbar->OverflowItems(), "Receipt;(Cancel") << "a disabled tool's line is disabled";
  EXPECT_EQ(toolbar->OverflowCommand(2), 2015);
  EXPECT_EQ(toolbar->OverflowCommand(3), 0);

  toolbar->Rebuild(1000, false, false);  // Details, Sum, Adjust:1
  // With 31 in place of 40 the limit lies 1 past the third tool's left edge, so that tool alone is
  // hidden.
  toolbar->ChangeSize({0, 0, toolbar->tools[2]->hEncl + 31 - toolbar->width, 0}, true);
  toolbar->tools[2]->SetEnabled(true);
  EXPECT_EQ(toolbar->OverflowItems(), "Cancel") << "Adjust is listed as Cancel";
  // The delta widens the bar by 500 from its present width, enough for every tool to fit again.
  toolbar->ChangeSize({0, 0, 500, 0}, true);
  EXPECT_EQ(toolbar->hiddenTools, 0);
  EXPECT_TRUE(toolbar->overflow.IsEmpty());
}

TEST_F(ToolbarTest, ToolsFollowTheirMenuCommandsAndSendThemWhenClicked) {
  CToolbar* toolbar = Make(false);
  toolbar->Rebuild(1996, false, false);  // New, Modify, Duplicate, Delete
  // UpdateCommandStates does nothing unless the form is in the target's chain, so the form becomes
  // the target first.
  form->BecomeTarget();
  toolbar->UpdateCommandStates();
  EXPECT_TRUE(toolbar->tools[0]->Enabled());
  EXPECT_FALSE(toolbar->tools[3]->Enabled());
  auto click = [&](CToolIcon* tool) {
    host.Click(tool->LocalToScreen({tool->width / 2, tool->height / 2}));
    // Lets the window system work through what the click has queued before the test looks at the
    // result.
    ws.RunUntilIdle();
  };
  click(toolbar->tools[0]);
  click(toolbar->tools[3]);  // Delete is disabled: a beep, no command
  EXPECT_EQ(form->commands, std::vector<std::int32_t>{3008});
  toolbar->firstTool = 999;
  // With firstTool at 999 the search by icon returns null at once, whatever tools the bar holds.
  EXPECT_EQ(toolbar->FindToolByItem(5034), nullptr);
}

}  // namespace

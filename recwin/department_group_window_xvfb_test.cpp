// The built program on an X display: Show > Department Groups (Ctrl+Shift+3) opens the
// groups list, Edit > New Record (Ctrl+N) the Department Group window; a code and a
// description typed, the first department highlighted in the Add to Group chooser that
// Add... opens, and OK save the group with its member. After File > Exit the document
// holds both and the command-line shell's diagnose is clean.
#include <chrono>
#include <string>
#include <thread>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

const Rect desktop{20, 60, 980, 640};
// The Add... and OK buttons, in the window's form places.
constexpr int kAddX = 370, kAddY = 95, kOKX = 376, kOKY = 253;
// The chooser's first row and its Add button.
constexpr int kFirstRowX = 100, kFirstRowY = 93, kChooserAddX = 362, kChooserAddY = 315;

class DepartmentGroupWindowOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(DepartmentGroupWindowOnDisplayTest, AGroupIsEnteredWithAMemberFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(ChangesAfter(frame, [this] { Keys({"ctrl+shift+3"}); return !HasFailure(); }, desktop, 20000))
      << "the Department Groups list did not open";
  Keys({"ctrl+n"});
  const Window group = WaitForWindow("Department Group");
  ASSERT_NE(group, 0u) << "the Department Group window did not open";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "north"}));  // typed in upper case
  Keys({"Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Northern branches"}));
  // Add...: the Add to Group chooser lists the departments; a click highlights the first
  // and its Add button adds it.
  ASSERT_TRUE(ClickInForm(group, kAddX, kAddY));
  const Window chooser = WaitForWindow("Add to Group");
  ASSERT_NE(chooser, 0u) << "the Add to Group chooser did not open";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(ClickInForm(chooser, kFirstRowX, kFirstRowY));
  KeepScreenshot("BV_RECWIN_SHOTS", chooser, "add_to_group_chooser");
  ASSERT_TRUE(ClickInForm(chooser, kChooserAddX, kChooserAddY));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Add to Group") == 0; }))
      << "Add did not close the chooser";
  KeepScreenshot("BV_RECWIN_SHOTS", group, "department_group_with_member");
  ASSERT_TRUE(ClickInForm(group, kOKX, kOKY));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Department Group") == 0; }))
      << "OK did not close the Department Group window";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  Owned<CRecord> saved = posting_books::FindByText(kGeneralTable, GeneralFields::Code, "SNORTH");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  ASSERT_TRUE(saved->LoadAt(0));
  EXPECT_EQ(posting_records::ShortText(*saved, GeneralFields::Description), "Northern branches");
  EXPECT_EQ(posting_books::FindByText(kLinkTable, LinkFields::Group, "NORTH")->Selection()->Count(), 1);
  CloseDocument(false);
}

}  // namespace

// The built program on an X display: Show > Tables > User2 (the table kept for users' own
// data, the menu's last item) opens the plain list of the table; Edit > New Record opens the
// Record window, whose field grid starts editing the first value; a key typed and OK save the
// record. A double click on its row opens it again: a number typed into Int1 and OK save the
// change. The boundary between the grid's titles dragged moves it; with Ctrl held a right
// click in the grid offers Reset Column Settings, which keeps the grid's declared widths in
// the document. After File > Exit the document holds the
// record and the command-line shell's diagnose is clean.
#include <chrono>
#include <string>
#include <thread>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "storage/block_file.h"
#include "storage/file_system.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

const Rect desktop{20, 60, 980, 640};
// Places in the Record window's form: its OK button, and the Value cells of the grid's
// rows (the first row's middle, then a row every 18 pixels).
constexpr int kOKx = 312, kOKy = 435;
constexpr int kValueX = 200, kFirstRowY = 84, kRowHeight = 18;
// The grid's declaration, whose widths the document keeps.
constexpr std::int16_t kFieldGridDeclaration = 131;

class GenericRecordWindowOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // Waits for the Record window; 0 (a failure noted) when it did not open.
  Window RecordWindow() {
    const Window record = WaitForWindow("Record");
    EXPECT_NE(record, 0u) << "the Record window did not open";
    // Its grid opens the first value's editor once the window is up.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return record;
  }
  // OK closes the Record window.
  void PressOK(Window record) {
    ASSERT_TRUE(ClickInForm(record, kOKx, kOKy));
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Record") == 0; }))
        << "OK did not close the Record window";
  }
};

TEST_F(GenericRecordWindowOnDisplayTest, ARecordOfATableChosenByNameIsEnteredOpenedChangedAndSaved) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  // Show > Tables > User2: Up from the top of the submenu comes to its last item.
  EXPECT_TRUE(ChangesAfter(frame, [this] {
    Keys({"alt+h", "e", "Up", "Return"});
    return !HasFailure();
  }, desktop, 20000)) << "the User2 list did not open";
  KeepScreenshot("BV_RECWIN_SHOTS", frame, "user2_table_list");

  // Edit > New Record; a click on Key's value opens it for editing.
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+n"}));
  Window record = RecordWindow();
  ASSERT_NE(record, 0u);
  ASSERT_TRUE(ClickInForm(record, kValueX, kFirstRowY + kRowHeight));
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Display"}));
  KeepScreenshot("BV_RECWIN_SHOTS", record, "user2_new_record");
  ASSERT_NO_FATAL_FAILURE(PressOK(record));
  KeepScreenshot("BV_RECWIN_SHOTS", frame, "user2_list_after_new");

  // The list's one row opens the record again; Int1 is typed over.
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(frame), "242", "150", "click", "--repeat", "2",
                       "--delay", "80", "1"}));
  record = RecordWindow();
  ASSERT_NE(record, 0u);
  ASSERT_TRUE(ClickInForm(record, kValueX, kFirstRowY + 2 * kRowHeight));
  Keys({"ctrl+a"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "42"}));
  KeepScreenshot("BV_RECWIN_SHOTS", record, "user2_record_edited");
  // The boundary between the Field and Value titles dragged 40 pixels right.
  const int edgeY = kFirstRowY - kRowHeight - 1;
  EXPECT_TRUE(ChangesAfter(record, [&] {
    return XdoTool({"mousemove", "--sync", "--window", std::to_string(record), "133", std::to_string(edgeY),
                    "mousedown", "1"}) &&
           XdoTool({"mousemove", "--sync", "--window", std::to_string(record), "153", std::to_string(edgeY)}) &&
           XdoTool({"mousemove", "--sync", "--window", std::to_string(record), "173", std::to_string(edgeY),
                    "mouseup", "1"});
  }, {130, 80, 200, 120}, 20)) << "the column boundary did not move";
  KeepScreenshot("BV_RECWIN_SHOTS", record, "user2_boundary_dragged");
  // Ctrl and a right click on a name in the grid: its menu, whose one item Return takes.
  const Rect menuArea{0, 0, 1280, 1024};
  ASSERT_TRUE(XdoTool({"keydown", "ctrl"}));
  EXPECT_TRUE(ChangesAfter(DefaultRootWindow(display), [&] {
    return XdoTool({"mousemove", "--sync", "--window", std::to_string(record), "60",
                    std::to_string(kFirstRowY + 3 * kRowHeight), "click", "3"});
  }, menuArea, 200)) << "no context menu";
  ASSERT_TRUE(XdoTool({"keyup", "ctrl"}));
  KeepScreenshot("BV_RECWIN_SHOTS", DefaultRootWindow(display), "user2_grid_menu");
  Keys({"Down", "Return"});
  ASSERT_NO_FATAL_FAILURE(PressOK(record));

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  Owned<CRecord> saved = posting_books::FindByText(kUser2Table, User2Fields::Key, "Display");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  ASSERT_TRUE(saved->LoadAt(0));
  EXPECT_EQ(RawField32(*saved, User2Fields::Int1), 42u);
  ASSERT_TRUE(gFileSys && gFileSys->blockFile);
  EXPECT_NE(gFileSys->blockFile->GetResourceData(MakeFourCharCode("COL#"), kFieldGridDeclaration), nullptr)
      << "Reset Column Settings kept the declared widths";
  CloseDocument(false);
}

}  // namespace

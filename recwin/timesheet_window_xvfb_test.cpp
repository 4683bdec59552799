// The built program on an X display: Command > Job Timesheet... (the third item from the
// menu's end) opens the Timesheet window, which looks as the headless host draws it;
// Escape (Discard) closes it without a question, as it holds only its empty line; after
// File > Exit the command-line shell's diagnose finds the document sound. A line's date
// cell, entered from the keys, opens the calendar on the line's date; Down moves it a week
// on, into the cell, and the entry is saved with that date; the books stay sound.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/command_dispatch.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/timesheet_window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

const std::vector<std::string> kJobTimesheetKeys = {"alt+c", "Up", "Up", "Up", "Return"};

TEST(TimesheetOnDisplayTest, TheWindowFromTheCommandMenuLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(DispatchAppCommand(2066).ran);
  ws.RunUntilIdle();
  CTimesheetForm* twin = nullptr;
  for (CBureaucrat* b = gGopher; b && !twin; b = b->supervisor) twin = dynamic_cast<CTimesheetForm*>(b);
  ASSERT_NE(twin, nullptr);
  // The timesheet's place in the picture of the twin's frame.
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect area = ws.GetWindowRect(twin->window->hwnd).Offset(-outer.left, -outer.top);
  std::unique_ptr<ImageSurface> expected = TwinPicture(both);
  ASSERT_NE(expected, nullptr) << "the twin's frame was not drawn";
  twin->CancelAndClose();
  ws.RunUntilIdle();

  // The command waits for the sample to open (the menus enable it then): asked again while
  // most of the area differs (no timesheet showed; once one shows it is not opened again).
  const int mostOfTheArea = area.Width() * area.Height() / 2;
  int differing = mostOfTheArea + 1;
  for (int attempt = 0; attempt < 3 && differing > mostOfTheArea; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    for (const std::string& key : kJobTimesheetKeys) ASSERT_TRUE(XdoTool({"key", key}));
    differing = SettlesTo(both.frame, *expected, area);
  }
  EXPECT_EQ(differing, 0) << "the window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/timesheet-display.png", std::ios::binary) << shot->EncodePNG();
  ASSERT_TRUE(XdoTool({"key", "Escape"}));

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

class TimesheetDateOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The calendar's place below the first line's date cell, on the screen.
  static constexpr Rect kCalendar{300, 395, 475, 560};
  bool ScreenChangesAfter(const std::function<bool()>& action, int pixels) {
    return ChangesAfter(DefaultRootWindow(display), action, kCalendar, pixels, std::chrono::seconds(10));
  }
  static bool Type(const char* text) { return XdoTool({"type", "--delay", "50", text}); }
};

// Job Timesheet... with the job ALPFIT: FITTING and 3 typed into the first line, Tab
// enters its date cell and the calendar opens below it on the line's date; Down moves it a
// week on, into the cell. Save Entries as Actuals writes the entry with that date, and
// after File > Exit the books are sound and balance.
TEST_F(TimesheetDateOnDisplayTest, ADateCellOpensTheCalendarWhoseDownMovesTheDateAWeek) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // The command waits for the sample to open: asked again until the window shows.
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt)
    opened = ChangesAfter(frame, [this] { Keys(kJobTimesheetKeys); return !HasFailure(); }, {160, 200, 1110, 680},
                          100000, std::chrono::seconds(10));
  ASSERT_TRUE(opened) << "the Timesheet window did not open";
  ASSERT_TRUE(Type("ALPFIT"));
  Keys({"Tab"});
  ASSERT_TRUE(ClickAt(225, 382)());  // the first line's resource
  ASSERT_TRUE(Type("FITTING"));
  Keys({"Tab"});
  ASSERT_TRUE(Type("3"));
  EXPECT_TRUE(ScreenChangesAfter([this] { Keys({"Tab"}); return !HasFailure(); }, 5000)) << "no calendar opened";
  KeepScreenshot("BV_TIMESHEET_SHOTS", DefaultRootWindow(display), "calendar");
  EXPECT_TRUE(ScreenChangesAfter([this] { Keys({"Down"}); return !HasFailure(); }, 100))
      << "Down did not move the calendar";
  KeepScreenshot("BV_TIMESHEET_SHOTS", DefaultRootWindow(display), "week_on");
  Keys({"Tab"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(ChangesAfter(frame, ClickAt(1005, 646), {160, 200, 1110, 680}, 100000))  // Save Entries as Actuals
      << "the timesheet did not close";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  // The entry saved last: the newest of the job's items.
  Owned<CRecord> items = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "ALPFIT");
  std::int32_t newest = -1;
  std::uint32_t newestSequence = 0;
  for (std::int32_t n = 0; n < items->Selection()->Count(); ++n)
    if (items->LoadAt(n) && RawField32(*items, JobSheetFields::SequenceNumber) >= newestSequence) {
      newest = n;
      newestSequence = RawField32(*items, JobSheetFields::SequenceNumber);
    }
  ASSERT_GE(newest, 0) << "the job has no items";
  ASSERT_TRUE(items->LoadAt(newest));
  EXPECT_EQ(posting_records::ShortText(*items, JobSheetFields::Resource), "FITTING");
  EXPECT_NEAR(items->GetNumber(JobSheetFields::Qty), 3, 0.001);
  EXPECT_EQ(RawField32(*items, JobSheetFields::Date), RawField32(*items, JobSheetFields::DateEntered) + 7 * 86400)
      << "the entry is not dated a week after the day it was typed";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace

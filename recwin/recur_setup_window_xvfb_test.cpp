// The Reminder Messages editor of the built program on an X display, reached from its own
// menus: Show > Reminder Messages (Alt+H, the last item), New Record (Ctrl+N) opens the
// Recurring Setup window, the message is typed and OK writes it; after the program quits,
// the document holds the reminder (Ref 0, a month on, never finishing) and diagnose is clean.
#include <chrono>
#include <string>
#include <thread>

#include "accounting/recurrence_rules.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

// Last: it brings Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using RecurSetupOnDisplayTest = ProgramOnDisplayTest;

TEST_F(RecurSetupOnDisplayTest, ANewReminderFromTheMenusReachesTheDocument) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // The menus enable the item once the sample is open (the list, a child of the frame, has
  // no window of its own to wait for): asked again until New Record opens the editor.
  Window setup = 0;
  for (int attempt = 0; attempt < 6 && setup == 0; ++attempt) {
    Keys({"alt+h", "Up", "Return"});
    Pause(std::chrono::milliseconds(500));
    Keys({"ctrl+n"});
    Within(std::chrono::seconds(5), [&] { return (setup = FindByTitle(display, "Recurring Setup")) != 0; });
  }
  ASSERT_NE(setup, 0u) << "Show > Reminder Messages and New Record did not open the Recurring Setup window";
  WaitUntilDrawn(setup);
  // Places of the window's client area.
  ClickIn(setup, 247, 44);  // the message
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", "Order the calendars"}));
  ClickIn(setup, 415, 363);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Recurring Setup") == 0; }))
      << "the window did not close";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  message->Selection()->SelectAll();
  bool found = false;
  for (std::int32_t i = 0; i < message->Selection()->Count() && !found; ++i)
    found = message->LoadAt(i) && message->GetFieldString(MessageFields::Message) == "Order the calendars";
  ASSERT_TRUE(found) << "the reminder is not in the document";
  EXPECT_EQ(RawField32(*message, MessageFields::Ref), 0u);
  const RecurrenceRule rule = ReadRecurrenceRule(*message);
  EXPECT_EQ(rule.Forever, 1);
  EXPECT_GT(rule.StartDate, DateToday());
  message.reset();
  CloseDocument(false);
}

}  // namespace

// The built program on an X display driven from its menus: Show > Jobs (Ctrl+4) and Edit >
// New Record open the Job window, where a job is typed with its client, quote and WIP
// account and saved; Show > Job Sheet Items (Ctrl+5) and New Record take two of a stocked
// item for the job, which draws them from stock; Command > Work-In-Progress Journal... makes
// the period's journal and its reversal, accepted in the transaction window. A category
// checked against a validation list, typed so that several of its items match, opens the
// Choices window, whose choice the saved job keeps. File > Export...
// in the Job Sheet Items list writes its items into the file named in the Save dialog. After File >
// Exit the books check clean, the trial balance is zero, and the stock agrees with the
// stock account.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "documents/global.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/field_validation_window.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_name_tables.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/field_validation.h"

namespace jobs_on_display {
// The job's status (read here: Xlib's Status macro follows).
inline std::string JobStatus(CRecord& job) {
  const std::uint16_t code = RawField16(job, JobFields::Status);
  return {char(code >> 8), char(code & 0xFF)};
}
}  // namespace jobs_on_display

#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

class JobsOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  static constexpr int kInspectRow = 47;  // the Choices window's second row, a form place
  bool ChangesAfter(const std::function<bool()>& action, int pixels) {
    return ProgramOnDisplayTest::ChangesAfter(frame, action, Rect{20, 80, 780, 560}, pixels);
  }
  static std::function<bool()> Key(const char* name) {
    return [name] { return XdoTool({"key", "--clearmodifiers", name}); };
  }
  void Type(const std::string& text) { ASSERT_TRUE(XdoTool({"type", "--delay", "50", text})); }
  void Shot(const char* variable) {
    if (const char* keep = std::getenv(variable)) RunOracle({"import", "-window", "root", keep});
  }
  // Starts the program on the sample (or the document at path), then Show > Jobs and Edit >
  // New Record: the Job window with the next job number selected.
  void OpenNewJob(CRunningProgram& program, const std::string& path = "") {
    frame = path.empty() ? StartOnSample(program) : StartOn(program, path);
    ASSERT_NE(frame, 0u);
    EXPECT_TRUE(ChangesAfter(Key("ctrl+4"), 50000)) << "the Jobs list did not open";
    EXPECT_TRUE(ChangesAfter(Key("ctrl+n"), 20000)) << "the Job window did not open";
  }
  // Show > Job Sheet Items (Ctrl+5) and New Record: the Job Sheet Item window; 0 (a
  // failure noted) when it did not show.
  Window OpenNewJobSheetItem() {
    EXPECT_TRUE(ChangesAfter(Key("ctrl+5"), 20000)) << "the Job Sheet Items list did not open";
    EXPECT_TRUE(ChangesAfter(Key("ctrl+n"), 20000)) << "the Job Sheet Item window did not open";
    const Window item = WaitForWindow("Job Sheet Item");
    EXPECT_NE(item, 0u) << "the Job Sheet Item window did not show";
    return item;
  }
  // Into a new job sheet item: the job, a quantity of 2 and the stocked W100, whose leaving
  // prices the item.
  void TypeTwoWidgetsFor(const char* job) {
    Type(job);
    Keys({"Tab", "ctrl+a"});
    Type("2");
    Keys({"Tab"});
    Type("W100");
    Keys({"Tab"});
  }
  // The windows shown and the files of the program's HOME, for a failure to say what it met.
  std::string WhatShows() {
    std::string seen = "\nwindows:";
    std::vector<Window> shown;
    CollectShownWindows(display, DefaultRootWindow(display), 0, shown);
    for (Window w : shown)
      if (HasTitle(display, w)) seen += " \"" + TitleOf(display, w) + "\"";
    seen += "\nfiles:";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ignored))
      if (entry.is_regular_file(ignored)) seen += " " + entry.path().string().substr(home.size());
    std::ifstream log(data + "/Logs/Brantovale_Zint.log");
    const std::string logged{std::istreambuf_iterator<char>(log), {}};
    seen += "\nlog end:\n" + logged.substr(logged.size() > 3000 ? logged.size() - 3000 : 0);
    if (const char* keep = std::getenv("BV_FAILURE_SHOT")) RunOracle({"import", "-window", "root", keep});
    return seen;
  }
  Window frame = 0;
};

TEST_F(JobsOnDisplayTest, AJobItsStockAndItsWorkInProgressAreEnteredFromTheMenus) {
  CRunningProgram program;
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(program));
  Keys({"ctrl+a"});
  Type("XJOB");
  Keys({"Tab"});
  Type("Display test job");
  Keys({"Tab"});
  Type("ALPINE");
  // Past the status and billing popups (a new job of the sample is billed by quote) to the
  // quote: each popup is one stop of the tab order, and Tab from it goes on to the next field.
  Keys({"Tab", "Tab", "Tab", "ctrl+a"});
  Type("1500");
  Keys({"Tab", "ctrl+a"});
  Type("1350");
  Shot("BV_JOB_SHOT");
  // The keypad's Enter clicks OK, the default button of a new job.
  EXPECT_TRUE(ChangesAfter(Key("KP_Enter"), 20000)) << "the Job window did not close";

  // Show > Job Sheet Items, New Record: two of the stocked W100 from MAIN for the job.
  EXPECT_TRUE(ChangesAfter(Key("ctrl+5"), 20000)) << "the Job Sheet Items list did not open";
  EXPECT_TRUE(ChangesAfter(Key("ctrl+n"), 20000)) << "the Job Sheet Item window did not open";
  ASSERT_NO_FATAL_FAILURE(TypeTwoWidgetsFor("XJOB"));
  Shot("BV_JOBSHEET_SHOT");
  // The keypad's Enter clicks Next, the default button of a new item: the item is saved and
  // a fresh one shows, which Escape closes.
  Keys({"KP_Enter"});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(ChangesAfter(Key("Escape"), 20000)) << "the Job Sheet Item window did not close";

  // A click on the first row of the Job Sheet Items list and Edit > Select All, then File >
  // Export... (the fifth item from the bottom): the Save dialog names the file, which gets
  // the listed items, the new one among them, under a header line.
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "400", "205", "click", "1"}));
  Pause(std::chrono::milliseconds(500));
  Keys({"ctrl+a"});
  Shot("BV_EXPORT_SHOT");
  MenuKeys("alt+f", {"Up", "Up", "Up", "Up", "Up", "Return"});
  const Window save = WaitForWindow("Please name the text file");
  ASSERT_NE(save, 0u) << "the Save dialog did not show";
  ASSERT_TRUE(WaitForFocus(save)) << "the Save dialog never took the keys";
  const std::string exported = home + "/job sheet items.txt";
  Keys({"ctrl+a"});
  Type(exported);
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Please name the text file") == 0; }))
      << "the Save dialog stayed open";
  std::string bytes;
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    std::ifstream in(exported, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return bytes.rfind("Job\t", 0) == 0 && bytes.find("XJOB\t") != std::string::npos;
  })) << "the job sheet items were not exported: " << bytes << WhatShows();

  // Command > Work-In-Progress Journal... (the menu's last item): Do It, then accept the
  // journal in the transaction window.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  MenuKeys("alt+c", {"Up", "Return"});
  const Window wip = WaitForWindow("Job WIP Journal");
  ASSERT_NE(wip, 0u) << "the Job WIP Journal window did not show";
  Shot("BV_WIP_SHOT");
  Keys({"KP_Enter"});
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the journal opens for review
  Shot("BV_WIP_REVIEW_SHOT");
  Keys({"KP_Enter"});  // the transaction window's OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Job WIP Journal") == 0; }))
      << "the Job WIP Journal window stayed open";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> job = posting_books::FindByText(kJobTable, JobFields::Code, "XJOB");
  ASSERT_EQ(job->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*job, JobFields::Client), "ALPINE");
  EXPECT_EQ(posting_records::ShortText(*job, JobFields::WIPAccount), "1350");
  EXPECT_NEAR(job->GetNumber(JobFields::Quote), 1500, 0.001);
  EXPECT_EQ(jobs_on_display::JobStatus(*job), "OP");  // its pending item opened it
  Owned<CRecord> item = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "XJOB");
  ASSERT_EQ(item->Selection()->Count(), 1);
  const auto requisition = std::int32_t(RawField32(*item, JobSheetFields::SourceTransSeq));
  ASSERT_NE(requisition, 0);
  EXPECT_TRUE(posting_books::IsPosted(requisition));
  EXPECT_EQ(posting_books::TransactionText(requisition, TransactionFields::Type), "JNS");
  Owned<CRecord> wipJournal =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Work in progress");
  EXPECT_EQ(wipJournal->Selection()->Count(), 1);
  const std::int16_t current = CPeriods::Installed()->Current();
  EXPECT_NEAR(posting_books::TrialBalance(current), 0, 0.005);
  EXPECT_NEAR(posting_books::ItemStockValues(), posting_books::LedgerBalance("1300-", current), 0.005);
  CloseDocument(false);
}

// With the preference that shows the date picker on (as a fresh program has it), a click
// into a new job sheet item's Date field opens the calendar under the field; Down moves the
// date a week on, and the item is saved with that date, a week after the day it was entered.
TEST_F(JobsOnDisplayTest, TheDateFieldsCalendarMovesItsDateAWeek) {
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Window item = OpenNewJobSheetItem();
  ASSERT_NE(item, 0u);
  ASSERT_NO_FATAL_FAILURE(TypeTwoWidgetsFor("ALPFIT"));
  Pause(std::chrono::milliseconds(500));
  // The calendar is a window of its own over the item's: seen on the screen.
  const Window screen = DefaultRootWindow(display);
  const Rect all{0, 0, 1280, 1024};
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(screen, [&] { return ClickInForm(item, 460, 80); }, all, 5000))
      << "no calendar showed under the Date field";
  KeepScreenshot("BV_DATE_PICKER_SHOTS", screen, "calendar");
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(screen, Key("Down"), all, 20)) << "Down moved nothing";
  KeepScreenshot("BV_DATE_PICKER_SHOTS", screen, "a_week_on");
  // The keypad's Enter clicks Next: the item is saved and a fresh one shows.
  Keys({"KP_Enter"});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(ChangesAfter(Key("Escape"), 20000)) << "the Job Sheet Item window did not close";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "ALPFIT");
  // The newest of the job's W100 items is the one entered here.
  bool found = false;
  std::uint32_t date = 0, entered = 0;
  for (std::int32_t i = 0; i < saved->Selection()->Count(); ++i) {
    ASSERT_TRUE(saved->LoadAt(i));
    if (posting_records::ShortText(*saved, JobSheetFields::Resource) != "W100") continue;
    found = true;
    date = RawField32(*saved, JobSheetFields::Date);
    entered = RawField32(*saved, JobSheetFields::DateEntered);
  }
  EXPECT_EQ(date, entered + 7 * 86400u);
  EXPECT_TRUE(found) << "the item was not saved";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// A custom window "F_JOBSHTEENT_overlay" kept in the document adds its Site field to the
// Job Sheet Item window opened from the menus: the window is wider by the overlay's 200
// pixels and the field takes typing.
TEST_F(JobsOnDisplayTest, AScriptOverlayWidensTheJobSheetItemWindow) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_EQ(Shell({"-W", "-e", "=1"}), "1\n");  // the program's copy of the sample
  InstallProgramServices();
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  ASSERT_TRUE(StoreDocumentForm("F_JOBSHTEENT_overlay", WindowDefinitionFromText(
      R"({"ID":"F_JOBSHTEENT_overlay","title":"","bounds":{"left":0,"top":0,"right":200,"bottom":60},"kind":8,"flags":0,"positioning":0,"numitems":2,"items":[
{"kind":"StatText","itemID":"S_SITE","title":"Site","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":60,"bottom":26}},
{"kind":"EditText","itemID":"E_SITE","type":"TEXT","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":70,"top":8,"right":190,"bottom":28}}]})")));
  ASSERT_TRUE(CloseDocument(true));
  DisposeScriptNameTables();

  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Window item = OpenNewJobSheetItem();
  ASSERT_NE(item, 0u);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, item, &attributes));
  EXPECT_GE(attributes.width, 640 + 200) << "the window is not wider by the overlay";
  EXPECT_LT(attributes.width, 640 + 200 + 40);
  const Rect site{640 + 60, 0, 640 + 200, 40};
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(
      item, [&] { return ClickInForm(item, 640 + 100, 18) && XdoTool({"type", "--delay", "50", "North"}); }, site, 40))
      << "the overlay's field took no typing";
  KeepScreenshot("BV_OVERLAY_SHOTS", item, "overlay");
  EXPECT_TRUE(ChangesAfter(Key("Escape"), 20000)) << "the Job Sheet Item window did not close";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  CloseDocument(false);
}

// In a new job the client button beside the typed client opens the client's Name window;
// a right click on the Job field of a new job sheet item offers the field's entry options,
// and Remember Value chosen there is kept in the document.
TEST_F(JobsOnDisplayTest, TheClientButtonOpensTheClientAndAFieldMenuKeepsItsChoice) {
  CRunningProgram program;
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(program));
  const Window job = WaitForWindow("Job");
  ASSERT_NE(job, 0u) << "the Job window did not show";
  Keys({"Tab", "Tab"});  // past the code and the description
  Type("ALPINE");
  Keys({"Tab"});  // leaving the client finds the customer and enables its button
  Pause(std::chrono::milliseconds(500));
  ASSERT_TRUE(ClickInForm(job, 273, 125));
  const Window name = WaitForWindow("Name");
  ASSERT_NE(name, 0u) << "the client button did not open the Name window";
  KeepScreenshot("BV_JOB_CLIENT_SHOTS", name, "client_name");
  Keys({"Escape"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Name") == 0; }))
      << "the Name window stayed open";
  Keys({"Escape"});  // the job is not kept
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Job") == 0; }))
      << "the Job window stayed open";

  const Window item = OpenNewJobSheetItem();
  ASSERT_NE(item, 0u);
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(item), "180", std::to_string(27),
                       "click", "3"}));
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_JOB_CLIENT_SHOTS", item, "field_menu");
  Keys({"Down", "Down", "Down", "Return"});  // Remember Value
  Pause(std::chrono::milliseconds(500));
  Keys({"Escape"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Job Sheet Item") == 0; }))
      << "the Job Sheet Item window stayed open";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  EXPECT_TRUE(gGlobal->Boolean(85)) << "Remember Value of the job field was not kept";
  EXPECT_EQ(posting_books::FindByText(kJobTable, JobFields::Client, "ALPINE")->Selection()->Count(), 1)
      << "the cancelled job was kept";
  CloseDocument(false);
}

// A right click on a new job's first category offers Custom Validation...; a formula with
// "Reapply validation when record modified" is chosen in the Field Validation window. A
// category the formula refuses keeps the job from being saved (OK leaves the field, which
// refuses); one it accepts is saved, and the rule is kept in the document.
TEST_F(JobsOnDisplayTest, ACustomValidationChosenFromAFieldMenuRefusesABadValue) {
  CRunningProgram program;
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(program));
  const Window job = WaitForWindow("Job");
  ASSERT_NE(job, 0u) << "the Job window did not show";
  Keys({"ctrl+a"});
  Type("XVAL");
  Keys({"Tab"});
  Type("Validated job");
  Keys({"Tab"});
  Type("ALPINE");
  Keys({"Tab", "Tab", "Tab", "ctrl+a"});
  Type("900");
  Keys({"Tab", "ctrl+a"});
  Type("1350");
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(job), "220", std::to_string(321),
                       "click", "3"}));
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_JOB_VALIDATION_SHOTS", job, "field_menu");
  Keys({"Down", "Return"});  // Custom Validation...
  const Window rule = WaitForWindow("Field Validation");
  ASSERT_NE(rule, 0u) << "the Field Validation window did not show";
  ASSERT_TRUE(ClickInForm(rule, 190, 25));  // the mode popup: its second line, a formula
  Pause(std::chrono::milliseconds(500));
  Keys({"Down", "Return"});
  Pause(std::chrono::milliseconds(500));
  ASSERT_TRUE(ClickInForm(rule, 260, 161));
  Type("Length(_value) <= 3;three letters at most");
  ASSERT_TRUE(ClickInForm(rule, 30, 307));  // Reapply validation when record modified
  KeepScreenshot("BV_JOB_VALIDATION_SHOTS", rule, "field_validation");
  ASSERT_TRUE(ClickInForm(rule, 455, 339));  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Field Validation") == 0; }))
      << "the Field Validation window stayed open";

  ASSERT_TRUE(ClickInForm(job, 220, 321));
  Type("LONG");
  Keys({"KP_Enter"});  // refused: the category does not pass
  std::this_thread::sleep_for(std::chrono::seconds(1));
  KeepScreenshot("BV_JOB_VALIDATION_SHOTS", job, "refused");
  ASSERT_NE(FindByTitle(display, "Job"), 0u) << "the job was saved with a refused category";
  ASSERT_TRUE(ClickInForm(job, 220, 321));
  Keys({"ctrl+a"});
  Type("ABC");
  Keys({"KP_Enter"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Job") == 0; }))
      << "the Job window did not close";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  EXPECT_EQ(FieldValidationString(1501), "Expr:Length(_value) <= 3;three letters at most");
  EXPECT_TRUE(FieldRequiresValue(1501));
  Owned<CRecord> saved = posting_books::FindByText(kJobTable, JobFields::Code, "XVAL");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, JobFields::Category1), "ABC");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// The job's first category (validation number 1501) must be an item of the list "Job
// Categories", set up in the document beforehand. "In@" typed and left matches two of its
// items: the Choices window offers just those, the one clicked and Use fill the field, and
// the job is saved with it.
TEST_F(JobsOnDisplayTest, ACategoryMatchingSeveralListItemsIsChosenInTheChoicesWindow) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(MakeSampleChanged(path, [] {
    const std::pair<const char*, const char*> entries[] = {
        {"Lists", "Job Categories"}, {"Job Categories", "Install"}, {"Job Categories", "Inspect"},
        {"Job Categories", "Repair"}};
    for (const auto& [list, item] : entries) {
      OwnedRecord entry = NewRecordOnSelection(kListsTable);
      record_test::StashText(*entry, ListsFields::ListID, list);
      record_test::StashText(*entry, ListsFields::Item, item);
      ASSERT_EQ(entry->Write(), noErr);
    }
    StoreFieldValidation(1501, "List:Job Categories", false);
  }));
  CRunningProgram program;
  ASSERT_NO_FATAL_FAILURE(OpenNewJob(program, path));
  const Window job = WaitForWindow("Job");
  ASSERT_NE(job, 0u) << "the Job window did not show";
  Keys({"ctrl+a"});
  Type("XCAT");
  Keys({"Tab"});
  Type("Categorised job");
  Keys({"Tab"});
  Type("ALPINE");
  Keys({"Tab", "Tab", "Tab", "ctrl+a"});
  Type("900");
  Keys({"Tab", "ctrl+a"});
  Type("1350");
  ASSERT_TRUE(ClickInForm(job, 220, 321));
  // "@" closes the completion list the rule offers as the field is typed in, and asks for
  // the choices when the field is left.
  Type("In@");
  Keys({"Tab"});
  const Window choices = WaitForWindow("Choices");
  ASSERT_NE(choices, 0u) << "the Choices window did not show";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeepScreenshot("BV_JOB_CHOICES_SHOTS", choices, "choices");
  ASSERT_TRUE(ClickInForm(choices, 250, kInspectRow));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(ClickInForm(choices, 446, 325));  // Use
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Choices") == 0; }))
      << "the Choices window stayed open";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  KeepScreenshot("BV_JOB_CHOICES_SHOTS", job, "chosen");
  Keys({"KP_Enter"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Job") == 0; }))
      << "the Job window did not close";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CRecord> saved = posting_books::FindByText(kJobTable, JobFields::Code, "XCAT");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*saved, JobFields::Category1), "Inspect");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// The Field Validation window opened from a job field's right-click menu looks as the same
// window on the headless host.
TEST(JobsTwinTest, TheFieldValidationWindowLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CCustomValidate>(both, [] {
    FieldValidationChoice choice{"", true, false};  // as a record window's field offers it
    EXPECT_FALSE(ChooseFieldValidation(choice));
  });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  for (const char* key : {"ctrl+4", "ctrl+n"}) {
    ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", key}));
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  Window job = 0;
  Within(std::chrono::seconds(30), [&] { return (job = FindByTitle(both.display, "Job")) != 0; });
  ASSERT_NE(job, 0u) << "the Job window did not show";
  WaitUntilDrawn(job);
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(job), "217", "321", "click", "3"}));
  Pause(std::chrono::milliseconds(500));
  ASSERT_TRUE(XdoTool({"key", "Down"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  Window window = 0;
  Within(std::chrono::seconds(30), [&] { return (window = FindByTitle(both.display, "Field Validation")) != 0; });
  ASSERT_NE(window, 0u) << "the Field Validation window did not show";
  EXPECT_EQ(SettlesTo(window, *twin, Rect{0, 0, twin->Width(), twin->Height()}), 0)
      << "the window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/field-validation-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(window))
      std::ofstream(std::string(keep) + "/field-validation-display.png", std::ios::binary) << shot->EncodePNG();
  }
  for (const char* key : {"Escape", "Escape"}) {
    ASSERT_TRUE(XdoTool({"key", key}));
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  ExitSampleAndTwin(both);
}

}  // namespace

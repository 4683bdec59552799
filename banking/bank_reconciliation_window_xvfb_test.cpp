// The built program on an X display: Command > Bank Reconciliation... offers BANK1 with the
// sample's January statement; Include Unposted Transactions and Reconcile... open the
// reconciliation window with the imported statement's lines ticked and nothing to make up;
// Finish, "Finalise" and "Proceed" (the bank's own lines are posted first) finalise it. The
// document then holds statement 11 finalised and statement 12 pending, the bank's own lines
// posted, and its books check clean with the command-line shell's diagnose. Print shows the
// reconciliation summary in the preview; ticks changed after it ask to print it again.
#include <chrono>
#include <string>
#include <thread>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

class BankReconciliationOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  std::string Export(const std::string& path, const std::string& table, const std::string& format,
                     const std::string& search) {
    return Shell({"-e", "open file=\"" + path + "\"", "-e",
                  "export table=\"" + table + "\" format=\"" + format + "\" search=\"" + search + "\""});
  }
  // Command > Bank Reconciliation..., Include Unposted Transactions and Reconcile...: the
  // reconciliation window (0, a failure noted, when it did not show).
  Window OpenJanuary() {
    Keys({"alt+c", "k"});
    const Window setup = WaitForWindow("Bank Reconciliation");
    EXPECT_NE(setup, 0u) << "the set-up did not show";
    if (!setup) return 0;
    ClickIn(setup, 30, 221);   // Include Unposted Transactions
    ClickIn(setup, 414, 247);  // Reconcile...
    Window window = 0;
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
      window = FindByTitle(display, "Bank Reconciliation");
      return window != 0 && window != setup;
    })) << "the reconciliation window did not show";
    return window != setup ? window : 0;
  }
  // The program started on the sample (frame) with the January reconciliation open (window).
  void StartOnJanuary(CRunningProgram& program, Window& frame, Window& window) {
    frame = StartOnSample(program);
    ASSERT_NE(frame, 0u);
    window = OpenJanuary();
    ASSERT_NE(window, 0u);
  }
  // The mapped top-level window whose title begins so; 0 when there is none.
  Window TitledFrom(const std::string& start) {
    std::vector<Window> shown;
    CollectShownWindows(display, DefaultRootWindow(display), 0, shown);
    for (Window w : shown)
      if (TitleOf(display, w).rfind(start, 0) == 0) return w;
    return 0;
  }
  // Answers "Finalise" and "Proceed" (the bank's own lines posted first); the window closes.
  // Then File > Exit: the books check clean, statement 11 is finalised and 12 pending, and
  // the bank's own line is posted.
  void FinaliseAndExit(CRunningProgram& program, Window frame) {
    ASSERT_NO_FATAL_FAILURE(AnswerAlert());  // "Finalise"
    ASSERT_NO_FATAL_FAILURE(AnswerAlert());  // "Proceed"
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Bank Reconciliation") == 0; }))
        << "the window did not close";
    ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
    const std::string path = data + "/Duvi Widgets Zint.brantovale";
    ExpectCleanDiagnose(path);
    const std::string records = Export(path, "BankRecs", "[Statement]:[ReconciledTime];", "Account = `BANK1`");
    // A pending record has no ReconciledTime.
    EXPECT_NE(records.find(";12:;"), std::string::npos) << "the next statement pending: " << records;
    EXPECT_EQ(records.find(";11:;"), std::string::npos) << "statement 11 finalised: " << records;
    EXPECT_EQ(Export(path, "Transaction", "[Status]", "OurRef = `INT0125`").substr(0, 1), "P")
        << "the bank's own line posted";
  }
};

TEST_F(BankReconciliationOnDisplayTest, TheJanuaryReconciliationIsFinishedFromTheMenus) {
  CRunningProgram program;
  Window frame = 0, window = 0;
  ASSERT_NO_FATAL_FAILURE(StartOnJanuary(program, frame, window));
  ClickIn(window, 794, 567);  // Finish
  FinaliseAndExit(program, frame);
}

// Print shows the reconciliation summary in the preview, over the reconciliation window;
// Continue goes back to it. A line ticked and unticked again changes nothing in the totals,
// but Finish then asks whether to print the summary again: Escape ("Don't Print") goes on to
// "Finalise" and "Proceed", and the reconciliation is finished.
TEST_F(BankReconciliationOnDisplayTest, TicksChangedAfterPrintingAskToPrintAgainBeforeFinishing) {
  CRunningProgram program;
  Window frame = 0, window = 0;
  ASSERT_NO_FATAL_FAILURE(StartOnJanuary(program, frame, window));
  ClickIn(window, 66, 567);  // Print
  Window preview = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (preview = TitledFrom("Reconciliation Summary @ ")) != 0; }))
      << "the summary's preview did not show";
  ASSERT_TRUE(ClickInForm(preview, 685, 27));  // Continue
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    const Window now = TitledFrom("Reconciliation Summary @ ");
    return now == 0 || now != preview;
  })) << "Continue did not end the modal preview";
  // The first candidate line ticked or unticked, and back again.
  for (int click = 0; click < 2; ++click) {
    ClickIn(window, 400, 272 + 27);
    Pause(std::chrono::milliseconds(700));  // two clicks, not a double click
  }
  ClickIn(window, 794, 567);  // Finish
  const Window asked = WaitForWindow("Brantovale");
  ASSERT_NE(asked, 0u) << "Finish asked nothing";
  Keys({"Escape"});  // "Don't Print"
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Brantovale") != asked; }));
  // Had the question not been asked, Escape would have cancelled "Finalise" and the window would stay.
  FinaliseAndExit(program, frame);
}

// Sounds on a machine without a sound device: a click in the list makes it take the keys,
// Ctrl+1 turns the tick sound on, and ticks and unticks then sound through the desktop's
// sound system, which fails quietly; the program carries on and the reconciliation finishes.
TEST_F(BankReconciliationOnDisplayTest, TicksSoundWithoutASoundDeviceAndTheProgramCarriesOn) {
  CRunningProgram program;
  Window frame = 0, window = 0;
  ASSERT_NO_FATAL_FAILURE(StartOnJanuary(program, frame, window));
  ClickIn(window, 400, 272 + 27);  // the first candidate line (un)ticked: the list takes the keys
  Pause(std::chrono::milliseconds(700));
  Keys({"ctrl+1"});  // the tick sound on
  for (int click = 0; click < 2; ++click) {
    ClickIn(window, 400, 272 + 27);
    Pause(std::chrono::milliseconds(700));
  }
  // Back as it was: an odd number of clicks, so tick it once more the other way round.
  ClickIn(window, 400, 272 + 27);
  Pause(std::chrono::milliseconds(700));
  ClickIn(window, 794, 567);  // Finish
  FinaliseAndExit(program, frame);
}

}  // namespace

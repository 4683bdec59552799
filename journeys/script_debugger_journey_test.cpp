// Journeys of the script debugger reached while a script runs: a script run from the
// Command menu whose alert is answered with Ctrl and Shift held stops in the debugger before
// its next statement, where its variables are read; a step over, a step into the handler it
// calls and a step out back to the caller each stop where they say with the values of that
// moment, and Continue runs the script to its end; a table variable opens in the table
// viewer; Deactivate ends the script there and opens its file's script window on the line;
// a script busy for long shows the progress window "A script is running...", whose Stop
// stops a script that never ends in the debugger, or, for a package's script, which may
// not be debugged, ends it with error 51; a debugger left on screen by Continue closes
// when the script, gone on, shows its progress window.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "journeys/journey.h"
#include "journeys/signed_package.h"
#include "scriptide/packages/package_file.h"

namespace {

class ScriptDebuggerJourney : public CJourney {
 protected:
  // A script of the custom Scripts folder, which the Command menu lists from the start.
  void AddCommandScript(const std::string& name, const std::string& text) {
    const std::filesystem::path folder = std::filesystem::path(DataFolder()) / "Brantovale Custom Plug-Ins" / "Scripts";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (name + ".rororudu")) << text;
  }
  // The script of the Command menu run on the sample: its first alert shows.
  void RunCommandScript(const std::string& name, const std::string& text) {
    AddCommandScript(name, text);
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Command", name + ".rororudu"});
    ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  }
  // Answers the front alert with the button of that caption, Ctrl and Shift held.
  void AnswerHoldingCtrlShift(const std::string& button) {
    for (const DrawnText& drawn : DrawnTexts()) {
      if (drawn.text != button) continue;
      ClickAt({(drawn.rect.left + drawn.rect.right) / 2, (drawn.rect.top + drawn.rect.bottom) / 2}, 1, "ctrl+shift");
      return;
    }
    ADD_FAILURE() << "no " << button << " on " << Screen();
  }
  // Runs the script and answers its first alert with Ctrl and Shift held: the debugger
  // (its title in stopped) stops at line of Load, the statement after the alert.
  void StopAfterFirstAlert(const std::string& name, const std::string& text, int line, std::string& stopped) {
    ASSERT_NO_FATAL_FAILURE(RunCommandScript(name, text));
    AnswerHoldingCtrlShift("OK");
    stopped = StoppedAt("Load", line, name);
    ASSERT_TRUE(WaitForWindow(stopped)) << Screen();
  }
  // Lets the clock run on until the front window shows the text (with part, inside a text).
  bool WaitForText(const std::string& text, bool part = false, int rounds = 200) {
    for (int i = 0; i < rounds && !ShowsText(text, "", part); ++i) Wait(200);
    return ShowsText(text, "", part);
  }
  // Lets the clock run on until a window whose title begins with prefix shows: its title
  // ("" when none came).
  std::string WaitForTitle(const std::string& prefix, int rounds = 50) {
    for (int i = 0; i < rounds; ++i) {
      for (const std::string& title : Titles())
        if (title.rfind(prefix, 0) == 0) return title;
      Wait(200);
    }
    return {};
  }
  static std::string StoppedAt(const std::string& handler, int line, const std::string& script = "Tally") {
    return "RORorudu Debugger \xE2\x80\x94 Step in " + handler + " at " + script + ":" + std::to_string(line);
  }
};

constexpr char kTally[] =
    "on Double(n)\n"                 // 1
    "  let twice = n * 2\n"          // 2
    "  return twice\n"               // 3
    "end\n"                          // 4
    "on Load\n"                      // 5
    "  let seed = 21\n"              // 6
    "  Alert(\"Counting\")\n"        // 7
    "  let seed = seed + 1\n"        // 8
    "  let result = Double(seed)\n"  // 9
    "  Alert(\"Result \" + result)\n"  // 10
    "end\n";

TEST_F(ScriptDebuggerJourney, CtrlShiftAtAnAlertStopsTheScriptWhereStepsRunAndContinueEndsIt) {
  ASSERT_NO_FATAL_FAILURE(RunCommandScript("Tally", kTally));
  ASSERT_TRUE(ShowsText("Counting", "Brantovale")) << Screen();
  AnswerHoldingCtrlShift("OK");

  const std::string atNext = StoppedAt("Load", 8);
  ASSERT_TRUE(WaitForWindow(atNext)) << Screen();
  KeepScreenshot("stopped");
  EXPECT_TRUE(ShowsText("seed", atNext)) << Screen();
  EXPECT_TRUE(ShowsText("21", atNext)) << "the variable's value: " << Screen();
  EXPECT_TRUE(ShowsText("Step Over", atNext)) << "a stop asked for offers the steps";

  Keys("o");  // step over
  const std::string atCall = StoppedAt("Load", 9);
  ASSERT_TRUE(WaitForWindow(atCall)) << Screen();
  EXPECT_TRUE(ShowsText("22", atCall)) << "seed after the step: " << Screen();

  Keys("i");  // step into Double
  const std::string inDouble = StoppedAt("Double", 2);
  ASSERT_TRUE(WaitForWindow(inDouble)) << Screen();
  EXPECT_TRUE(ShowsText("Double:2", inDouble)) << "the call stack: " << Screen();
  EXPECT_TRUE(ShowsText("Load:9", inDouble)) << Screen();
  EXPECT_TRUE(ShowsText("22", inDouble)) << "the parameter: " << Screen();

  Keys("u");  // step out, back in Load after the call
  const std::string back = StoppedAt("Load", 10);
  ASSERT_TRUE(WaitForWindow(back)) << Screen();
  EXPECT_TRUE(ShowsText("result", back)) << Screen();
  EXPECT_TRUE(ShowsText("44", back)) << "what Double returned: " << Screen();

  Click("Continue", back);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Result 44", "Brantovale")) << "the script ran to its end: " << Screen();
  Answer("OK");
  EXPECT_TRUE(WaitUntilGone(back)) << "the finished debugger closes after the run";
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// The same alert answered without the keys: the script runs to its end, no debugger.
TEST_F(ScriptDebuggerJourney, AnAlertAnsweredPlainlyLetsTheScriptRunOn) {
  ASSERT_NO_FATAL_FAILURE(RunCommandScript("Tally", kTally));
  Answer("OK");
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Result 44", "Brantovale")) << Screen();
  Answer("OK");
  for (const std::string& title : Titles()) EXPECT_EQ(title.find("RORorudu Debugger"), std::string::npos) << title;
  ASSERT_NO_FATAL_FAILURE(Exit());
}

constexpr char kSums[] =
    "on Load\n"                                                    // 1
    "  let sums = TableAccumulate(CreateTable(2), \"north\", 7, 9)\n"  // 2
    "  Alert(\"Summed\")\n"                                         // 3
    "  let done = 1\n"                                              // 4
    "end\n";

// A double click on a table variable shows its rows under "Categories" and a "Series" a
// value column; OK puts the viewer away and Continue ends the run.
TEST_F(ScriptDebuggerJourney, ATableVariableOpensInTheTableViewer) {
  std::string stopped;
  ASSERT_NO_FATAL_FAILURE(StopAfterFirstAlert("Sums", kSums, 4, stopped));
  DoubleClick("table", stopped);  // the variable's Type cell
  ASSERT_TRUE(WaitForWindow("Table")) << Screen();
  for (const char* text : {"north", "7.0000", "9.0000"}) EXPECT_TRUE(ShowsText(text, "Table")) << text << ": " << Screen();
  Click("OK", "Table");
  EXPECT_TRUE(WaitUntilGone("Table")) << Screen();
  Click("Continue", stopped);
  EXPECT_TRUE(WaitUntilGone(stopped)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

constexpr char kDeactivated[] =
    "on Load\n"                    // 1
    "  let step = 1\n"             // 2
    "  Alert(\"First\")\n"          // 3
    "  let step = 2\n"             // 4
    "  Alert(\"Second\")\n"         // 5
    "end\n";

// Deactivate at a stop: the script runs no further (its second alert never shows), the
// debugger goes and the script window of the plug-in's file opens on the line it stood at.
TEST_F(ScriptDebuggerJourney, DeactivateEndsTheScriptAndOpensTheScriptsWindow) {
  std::string stopped;
  ASSERT_NO_FATAL_FAILURE(StopAfterFirstAlert("Halted", kDeactivated, 4, stopped));
  Click("Deactivate", stopped);
  ASSERT_TRUE(WaitForWindow("Halted.rororudu")) << Screen();
  KeepScreenshot("deactivated");
  EXPECT_TRUE(WaitUntilGone(stopped)) << Screen();
  EXPECT_FALSE(ShowsText("Second", "Brantovale")) << "the deactivated script ran on: " << Screen();
  EXPECT_TRUE(ShowsText("\"Second\"", "Halted.rororudu")) << "the file's text: " << Screen();
  EXPECT_TRUE(ShowsText("Step", "Halted.rororudu")) << "why it stopped, shown with its line: " << Screen();
  CloseWindow("Halted.rororudu");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Counts for three seconds by the clock, well over the progress threshold however fast the
// machine counts, before its alert, then ends.
constexpr char kLongCount[] =
    "on Load\n"
    "  let start = Time()\n"
    "  let n = 0\n"
    "  while TimeDiff(start, Time()) < 3\n"
    "    let n += 1\n"
    "  endwhile\n"
    "  Alert(\"Counted for \" + TimeDiff(start, Time()) + \" seconds\")\n"
    "end\n";

// A script busy past its threshold shows the progress window (titled as the program) while
// it counts; its alert then waits in front of it, and the window goes when the script ends.
TEST_F(ScriptDebuggerJourney, ABusyScriptShowsTheScriptProgressWindow) {
  auto programWindows = [&] {
    const std::vector<std::string> titles = Titles();
    return std::count(titles.begin(), titles.end(), std::string("Brantovale"));
  };
  ASSERT_NO_FATAL_FAILURE(RunCommandScript("Long", kLongCount));
  EXPECT_TRUE(ShowsText("A script is running...", "Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Stop", "Brantovale")) << Screen();
  ASSERT_TRUE(WaitForText("Counted for", true)) << Screen();
  EXPECT_EQ(programWindows(), 2) << "the alert and the progress window: " << Screen();
  Answer("OK");
  EXPECT_EQ(programWindows(), 0) << "the window goes with the script: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

constexpr char kEndless[] =
    "on Load\n"
    "  let n = 0\n"
    "  while 1\n"
    "    let n += 1\n"
    "  endwhile\n"
    "end\n";

// A script that never ends is stopped by the Stop of its progress window: the user of the
// sample may debug scripts, so the debugger opens inside its loop (the progress window
// gone), where the count it has reached shows; the debugger's Stop ends the script without
// an alert, and the debugger closes.
TEST_F(ScriptDebuggerJourney, TheProgressWindowsStopStopsAnEndlessScriptInTheDebugger) {
  ASSERT_NO_FATAL_FAILURE(RunCommandScript("Endless", kEndless));
  ASSERT_TRUE(ShowsText("A script is running...", "Brantovale")) << Screen();
  KeepScreenshot("running");
  Click("Stop", "Brantovale");
  const std::string stopped = WaitForTitle("RORorudu Debugger \xE2\x80\x94 Step in Load at Endless:");
  ASSERT_FALSE(stopped.empty()) << Screen();
  KeepScreenshot("stopped");
  EXPECT_FALSE(Shows("Brantovale")) << "the progress window closes when the debugger opens: " << Screen();
  EXPECT_TRUE(ShowsText("n", stopped)) << "the loop's variable: " << Screen();
  Click("Stop", stopped);
  EXPECT_TRUE(WaitUntilGone(stopped)) << Screen();
  for (const std::string& title : Titles()) {
    EXPECT_NE(title, "Brantovale") << "no alert and no progress window after the stop: " << Screen();
    EXPECT_EQ(title.find("RORorudu Debugger"), std::string::npos) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// A package's script may not be debugged (the debugger would show its text): the Stop of
// its progress window ends it with error 51, shown in the plain alert without "Debugger".
TEST_F(ScriptDebuggerJourney, StopEndsAnEndlessScriptOfAPackageWithError51) {
  PackageContents contents;
  contents.scripts.push_back(PackageScript{"Spinner", 1, kEndless});
  ASSERT_NO_FATAL_FAILURE(
      WriteSignedPackage(DataFolder() + "/Brantovale Custom Plug-Ins/Scripts/Spinner.bvblob", contents));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Spinner.bvblob"});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  ASSERT_TRUE(ShowsText("A script is running...", "Brantovale")) << Screen();
  Click("Stop", "Brantovale");
  ASSERT_TRUE(WaitForText("Run-time error in script Spinner at line", true)) << Screen();
  KeepScreenshot("error 51");
  EXPECT_TRUE(ShowsText("User Break", "", true)) << Screen();
  EXPECT_FALSE(ShowsText("Debugger")) << "no debugger for a package's script: " << Screen();
  Answer("OK");
  for (const std::string& title : Titles()) {
    EXPECT_NE(title, "Brantovale") << "the script ended with its progress window: " << Screen();
    EXPECT_EQ(title.find("RORorudu Debugger"), std::string::npos) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

constexpr char kCountOnAfterAlert[] =
    "on Load\n"
    "  let n = 0\n"
    "  Alert(\"Counting\")\n"
    "  let n = 1\n"
    "  while 1\n"
    "    let n += 1\n"
    "  endwhile\n"
    "end\n";

// Continue leaves the debugger on screen, finished, while the script runs on; once the
// script has kept the program busy long enough for its progress window, that window opens
// and the idle debugger closes. Stop there opens a debugger in the loop again, whose Stop
// ends the script.
TEST_F(ScriptDebuggerJourney, AnIdleDebuggerClosesWhenTheScriptShowsItsProgressWindow) {
  std::string stopped;
  ASSERT_NO_FATAL_FAILURE(StopAfterFirstAlert("Counter", kCountOnAfterAlert, 4, stopped));
  Click("Continue", stopped);
  ASSERT_TRUE(WaitForText("A script is running...")) << Screen();
  KeepScreenshot("running");
  for (const std::string& title : Titles())
    EXPECT_EQ(title.find("RORorudu Debugger"), std::string::npos) << "the idle debugger closed: " << Screen();
  Click("Stop", "Brantovale");
  const std::string again = WaitForTitle("RORorudu Debugger \xE2\x80\x94 Step in Load at Counter:");
  ASSERT_FALSE(again.empty()) << Screen();
  Click("Stop", again);
  EXPECT_TRUE(WaitUntilGone(again)) << Screen();
  for (const std::string& title : Titles()) EXPECT_NE(title, "Brantovale") << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Where the text is drawn in the window (its first drawing), or an empty rectangle.
Rect DrawnAt(const std::vector<DrawnText>& texts, const std::string& text) {
  for (const DrawnText& drawn : texts)
    if (drawn.text == text) return drawn.rect;
  return {};
}

// A click on a call of the stack shows it; the divider between the variables and the call
// stack is dragged left, the one under the code view up: the call stack's row follows both; the next debugger window opens with
// the dividers where this one left them.
TEST_F(ScriptDebuggerJourney, TheDividersAreDraggedAndTheNextDebuggerKeepsThem) {
  std::string stopped;
  ASSERT_NO_FATAL_FAILURE(StopAfterFirstAlert("Halted", kDeactivated, 4, stopped));
  // The call stack's row, from the window's corner: the divider beside the stack list
  // stands just left of the list's text.
  const auto row = [&] {
    const Rect window = WindowRect(stopped), text = DrawnAt(DrawnTexts(stopped), "Load:4");
    return Point{text.left - window.left, text.top - window.top};
  };
  const Point before = row();
  const Rect text = DrawnAt(DrawnTexts(stopped), "Load:4");
  ASSERT_NE(text.right, 0) << Screen();
  Click("Load:4", stopped);  // a call of the stack: its line and variables
  EXPECT_TRUE(ShowsText("step", stopped)) << Screen();
  DragAt({text.left - 8, text.top + 4}, {-60, 0});
  DragBy("\u22EF", {0, -40}, stopped);
  const Point after = row();
  EXPECT_EQ(after.x, before.x - 60) << "the stack list widened to the left";
  EXPECT_EQ(after.y, before.y - 40) << "the lists grew upwards";
  KeepScreenshot("dragged");
  Click("Continue", stopped);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  Answer("OK");  // the second alert
  EXPECT_TRUE(WaitUntilGone(stopped)) << Screen();

  Choose({"Command", "Halted.rororudu"});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  AnswerHoldingCtrlShift("OK");
  ASSERT_TRUE(WaitForWindow(stopped)) << Screen();
  const Point again = row();
  EXPECT_EQ(again.x, after.x) << "the dividers stood where they were left";
  EXPECT_EQ(again.y, after.y);
  Click("Stop", stopped);
  EXPECT_TRUE(WaitUntilGone(stopped)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace

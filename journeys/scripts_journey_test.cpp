// Journeys of the script debugger and the script editor's code view: a script run from the
// Command menu's Scripts entries stops at its run-time error in the debugger, which shows the
// line and a variable; a breakpoint set in a script window's margin stops its Load handler,
// a step runs, a watch is worked out and Continue ends the run; completion offers a built-in
// and its template while a word is typed; several scripts selected in the Scripts window
// hide its code view and are deleted together.
//
// journey: command 1021 "Scripts"
// journey: command 1046 "New Script"
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>

#include "journeys/journey.h"

namespace {

class ScriptsJourney : public CJourney {
 protected:
  // A script file the program finds: in the custom Scripts folder beside the sample, or
  // in the journey's HOME.
  std::string WriteScript(const std::string& folder, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name + ".rororudu";
    std::ofstream(path) << text;
    return path;
  }
  std::string CustomScriptsFolder() const { return DataFolder() + "/Brantovale Custom Plug-Ins/Scripts"; }
  // The script file opened in a window of its own (File > Open...).
  void OpenScriptFile(const std::string& path, const std::string& title) {
    Choose({"File", "Open..."});
    AnswerFileDialog("Open", path);
    ASSERT_TRUE(WaitForWindow(title)) << Screen();
  }
  // The place of a drawn text, for a click beside it.
  std::optional<DrawnText> Where(const std::string& text, const std::string& window) const {
    for (const DrawnText& drawn : DrawnTexts(window))
      if (drawn.text == text) return drawn;
    return std::nullopt;
  }
};

constexpr char kFaulty[] =
    "on Load\n"
    "  let total = 41\n"
    "  let part = total[1]\n"
    "  Alert(\"not reached\")\n"
    "end\n";

constexpr char kCounter[] =
    "property seen = 0\n"
    "on Load\n"
    "  let x = 1\n"
    "  let x = x + 1\n"
    "  let seen = x * 10\n"
    "  Alert(\"done \" + seen)\n"
    "end\n";

constexpr char kDebuggerAtError[] = "RORorudu Debugger \xE2\x80\x94 Expected an array in Load at Faulty:3";

// Command > Faulty.rororudu runs the script; its error's alert answered "Debugger" shows the stopped
// line and the variable it read; a step key does nothing after the error; Stop ends it.
TEST_F(ScriptsJourney, AScriptsErrorStopsInTheDebuggerAtTheLine) {
  WriteScript(CustomScriptsFolder(), "Faulty", kFaulty);
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Faulty.rororudu"});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Run-time error in script Faulty at line 3", "Brantovale")) << Screen();
  Answer("Debugger");
  ASSERT_TRUE(WaitForWindow(kDebuggerAtError)) << Screen();
  KeepScreenshot("debugger");
  EXPECT_TRUE(ShowsText("Error: Expected an array", kDebuggerAtError)) << Screen();
  EXPECT_TRUE(ShowsText("total", kDebuggerAtError)) << Screen();
  EXPECT_TRUE(ShowsText("41", kDebuggerAtError)) << "the variable's value";
  EXPECT_TRUE(ShowsText("Load:3", kDebuggerAtError)) << "the call stack";
  EXPECT_FALSE(ShowsText("Step Over", kDebuggerAtError)) << "after an error only Stop, Deactivate and Log File";
  Keys("o");
  EXPECT_TRUE(Shows(kDebuggerAtError)) << "the step key does nothing after the error";
  Click("Stop", kDebuggerAtError);
  EXPECT_FALSE(ShowsText("not reached")) << Screen();
  Wait(1000);
  EXPECT_TRUE(WaitUntilGone(kDebuggerAtError)) << "closed once the run has ended";
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// A breakpoint set by a click on a line's number in the script's window stops its Load
// handler at the line; the variable shows; o steps over to the next line, where the
// variable's new value shows and a watch typed under the variables is worked out; Continue
// runs the handler to its end.
TEST_F(ScriptsJourney, ABreakpointStopsAStepOverRunsAWatchShowsAndContinueEnds) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string path = WriteScript(Home(), "Counter", kCounter);
  ASSERT_NO_FATAL_FAILURE(OpenScriptFile(path, "Counter.rororudu"));
  Click("4", "Counter.rororudu");  // the margin beside line 4
  Click("Activate", "Counter.rororudu");
  const std::string atBreakpoint = "RORorudu Debugger \xE2\x80\x94 Breakpoint in Load at Counter:4";
  ASSERT_TRUE(WaitForWindow(atBreakpoint)) << Screen();
  EXPECT_TRUE(ShowsText("x", atBreakpoint)) << Screen();
  EXPECT_TRUE(ShowsText("number", atBreakpoint)) << Screen();
  EXPECT_TRUE(ShowsText("Load:4", atBreakpoint)) << Screen();

  Keys("o");  // step over
  const std::string atStep = "RORorudu Debugger \xE2\x80\x94 Step in Load at Counter:5";
  ASSERT_TRUE(WaitForWindow(atStep)) << Screen();
  EXPECT_TRUE(ShowsText("2", atStep)) << "x after the step: " << Screen();

  const std::optional<DrawnText> label = Where("Watch:", atStep);
  ASSERT_TRUE(label) << Screen();
  ClickAt({label->rect.right + 60, (label->rect.top + label->rect.bottom) / 2});
  Type("x + 100");
  Keys("Return");
  EXPECT_TRUE(ShowsText("x + 100", atStep)) << Screen();
  EXPECT_TRUE(ShowsText("102", atStep)) << "the watch worked out in the frame: " << Screen();

  Click("Continue", atStep);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("done 20", "Brantovale")) << "the handler ran to its end: " << Screen();
  Answer("OK");
  EXPECT_TRUE(WaitUntilGone(atStep)) << "the finished debugger closes after the run";
  CloseWindow("Counter.rororudu \xE2\x80\xA2");
  Answer("Don't Save");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Typing a built-in's first letters in a new script's code view offers it with its template;
// a double click on the template puts it in the text.
TEST_F(ScriptsJourney, CompletionOffersABuiltInAndItsTemplate) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+alt+n");
  ASSERT_TRUE(WaitForWindow("Untitled Script document")) << Screen();
  Click("end", "Untitled Script document");
  Keys("Home Return Up");
  Type("  Gotof");
  // The list under the caret, in front.
  const std::string offered = "GotoField(winRef, fieldNameOrNum, [selStart], [selEnd])";
  ASSERT_TRUE(ShowsText("GotoField")) << Screen();
  ASSERT_TRUE(ShowsText(offered)) << Screen();
  DoubleClick(offered);
  const std::string changed = "Untitled Script document \xE2\x80\xA2";
  EXPECT_TRUE(ShowsText("GotoField", changed)) << Screen();
  EXPECT_TRUE(ShowsText("winRef", changed)) << "its first parameter selected: " << Screen();
  EXPECT_TRUE(ShowsText(", fieldNameOrNum, [selStart], [selEnd])", changed)) << Screen();
  CloseWindow(changed);
  Answer("Don't Save");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The document's Scripts window: Ctrl and Shift clicks in its list select several scripts,
// which hides the code view (the script shown keeps what was typed into it); one click shows
// a script again; the list's menu then offers to delete the scripts selected, and does.
class ScriptsListJourney : public ScriptsJourney {
 protected:
  static constexpr const char* kWindow = "Scripts";
  // The status strip's buttons under the list: "+" at its left, the menu button after it.
  Point StripButton(int x) {
    const Rect frame = WindowRect(Window());
    return {frame.left + x, frame.bottom - 12};
  }
  void AddScript(const std::string& name) {
    ClickAt(StripButton(15));
    ASSERT_TRUE(WaitForWindow("Script")) << Screen();
    Keys("ctrl+a");
    Type(name);
    Click("OK", "Script");
    ASSERT_TRUE(WaitUntilGone("Script")) << Screen();
  }
  // Whether the code view draws the word (each word of the text is a drawing of its own).
  bool CodeViewShows(const std::string& word) const { return ShowsText(word, Window()); }
  std::string Window() const {
    for (const std::string& window : Titles())
      if (window.rfind(kWindow, 0) == 0) return window;
    return kWindow;
  }
};

TEST_F(ScriptsListJourney, SeveralScriptsSelectedHideTheCodeAndAreDeletedTogether) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Scripts"});
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(AddScript("Alpha"));
  ASSERT_NO_FATAL_FAILURE(AddScript("Beta"));
  ASSERT_NO_FATAL_FAILURE(AddScript("Gamma"));
  KeepScreenshot("three scripts");
  // Gamma is shown: a line typed into it.
  Click("end", Window());
  Keys("Home");
  Type("let kept = 1");
  Keys("Return");
  EXPECT_TRUE(CodeViewShows("kept")) << Screen();

  const std::optional<DrawnText> alpha = Where("Alpha", Window());
  ASSERT_TRUE(alpha) << Screen();
  ClickAt({(alpha->rect.left + alpha->rect.right) / 2, (alpha->rect.top + alpha->rect.bottom) / 2}, 1, "ctrl");
  EXPECT_FALSE(CodeViewShows("constant")) << "two rows selected hide the code view\n" << Screen();
  EXPECT_FALSE(CodeViewShows("kept")) << Screen();
  // One plain click shows a script again: Gamma, with its line.
  Click("Gamma", Window());
  EXPECT_TRUE(CodeViewShows("kept")) << "what was typed is kept\n" << Screen();

  // Alpha and Beta selected by a click and a Shift click, then deleted from the list's menu.
  Click("Alpha", Window());
  const std::optional<DrawnText> beta = Where("Beta", Window());
  ASSERT_TRUE(beta) << Screen();
  ClickAt({(beta->rect.left + beta->rect.right) / 2, (beta->rect.top + beta->rect.bottom) / 2}, 1, "shift");
  EXPECT_FALSE(CodeViewShows("constant")) << Screen();
  ClickAt(StripButton(45));
  ASSERT_TRUE(ShowsText("Delete Selected Scripts...", "", true)) << Screen();
  Click("Delete Selected Scripts...");
  ASSERT_TRUE(ShowsText("Are you sure you want to delete the selected scripts", "", true)) << Screen();
  Answer("Delete Selected");
  EXPECT_FALSE(Where("Alpha", Window())) << Screen();
  EXPECT_FALSE(Where("Beta", Window())) << Screen();
  ASSERT_TRUE(Where("Gamma", Window())) << Screen();
  EXPECT_TRUE(CodeViewShows("kept")) << "the script left is shown\n" << Screen();
  CloseWindow(Window());
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

}  // namespace

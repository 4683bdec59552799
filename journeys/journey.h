// CJourney: the fixture of a journey, the acceptance test of a window or a command. It runs
// the real program in this process (the windowed run of app/windowed_run.h: the
// application object, the composition root, the menus and windows) on the headless host,
// in a HOME and XDG folders of the journey's own, and drives it only as a user can: menu
// commands chosen by their titles where the menu bar and the menus draw them, or by their
// keys; clicks where an item is drawn; typed keys; alerts answered by their buttons;
// windows closed by their close boxes. It reads what the user sees (window titles front to
// back, the texts drawn in a window, the status line) and, after the program has left, the
// books through the command-line shell of the built program on the saved document.
//
// The program runs on a thread of its own (the same one for every journey of the process)
// and the journey on the test's; the two take turns and never run together. A step hands
// the program its input and lets the program's own loop (or whichever modal loop is
// running) go on until it waits with nothing left to do and the virtual clock has moved on
// kSettleMs; then the journey reads the screen. No real time passes in a wait: timers and
// double-clicks follow the host's virtual clock. A script that keeps the program busy moves
// that clock on with real time (the run time's busy clock), and while its progress window
// shows the journey takes its turn there as at a wait, so that its Stop can be pressed. A
// step whose window never shows fails with what is on the screen. A journey that fails half way leaves the program as a user would
// (Escape, close boxes, "Don't Save") for the next one.
//
// A journey names what it covers in comment lines of its file, which tools/journey_gaps.py
// reads (a command of app/data/app_commands.tsv by its number and title there; a window's
// button that saves, posts, prints, imports or exports by the window's title and caption):
//   // journey: command 5 "&Save Document"
//   // journey: button "Diagnostics" "Print"
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/testing/stand_in_programs.h"
#include "platform/window/drawn_texts.h"
#include "platform/window/window_types.h"

class CWindowSystem;
class CHeadlessHost;

class CJourney : public testing::Test {
 public:
  // Virtual time the program's loop runs on after the last input before a step is over.
  static constexpr std::uint32_t kSettleMs = 300;

 protected:
  CJourney();
  ~CJourney() override;
  void SetUp() override;
  void TearDown() override;

  // ---- Starting and leaving

  // Starts the program with these arguments (as after the program's name on a command
  // line) and runs it until it is idle; a fatal failure when its frame does not show. After
  // Exit it may start again, in the same HOME.
  void Start(const std::vector<std::string>& arguments = {});
  // Starts the program and presses its frame's close box as soon as the frame shows, in
  // its first round, before the rest of the start has run: a fatal failure unless the
  // program then ends by itself with exit status 0.
  void StartAndCloseAtOnce(const std::vector<std::string>& arguments = {});
  // Starts on the program's copy of the sample (-W): the frame's title names it.
  void StartOnSample();
  // The sample protected by Password Control (File > Users and Security..., its
  // Password-protect box and Done): its master user, logged in, holds every privilege.
  void ProtectSample();
  // In Password Control (open): New User… and the user's name, initials and password typed;
  // the "User Privileges" window stays open for its privileges and OK.
  void TypeNewUser(const std::string& name, const std::string& initials, const std::string& password);
  // Closes the sample's copy and opens it again from the Welcome window, logging in as the
  // user; a fatal failure unless its frame shows.
  void ReopenSampleAs(const std::string& name, const std::string& password);
  // Starts without a document and makes a new one, name.brantovale in the data folder,
  // through File > New > Brantovale Document...: the save dialog answered, the set-up
  // assistant answered as SetUpNewDocument does, the bank balances taken as they come.
  // The frame's title names it.
  void StartOnNewDocument(const std::string& name);
  // The path of the document StartOnNewDocument made with that name.
  std::string NewDocumentPath(const std::string& name) const;
  // The sample's copy the program made in the journey's data folder.
  std::string SamplePath() const;
  // Sets an environment variable the program reads for this journey only: TearDown puts
  // back what it was (unset when it was not set).
  void SetEnvironment(const char* name, const std::string& value);
  // No print server (CUPS_SERVER names a socket nothing listens on): the program's own PDF
  // printer is the printer.
  void WithoutPrintServer();
  // File > Exit; answers a question about saving with the button save names (nothing
  // when empty). The program's exit status must be 0.
  void Exit(const std::string& save = "");
  // Whether the program is still running.
  bool Running() const;
  // Show > Transactions, the list's tab of that name ("Sales Invoices"), then its New: the
  // new transaction's window of that title shows (a fatal failure when it does not).
  void NewTransaction(const std::string& tab, const std::string& window);
  // On the sample: the sales order of that reference opened from the Transactions list's
  // Sales Orders, saved by OK with "Enter Order" set to "Ship goods with invoice" (the
  // customer's credit limit answered "Don't Hold"): the Process Order window shows (a fatal
  // failure when it does not).
  void ShipSampleOrderWithInvoice(const std::string& ourRef);
  // File > New > Brantovale Document...: a new document at path, set up as the assistant
  // proposes (a minimal chart, the proposed year, no bank balances); it stays open.
  void NewDocument(const std::string& path);
  // From the Pay Creditors window of a creditor payment run at the front: the sample's two
  // home-currency invoices (KM012 and the next) paid in full, the cheque run numbered from
  // firstNumber: the Payment Run window of the run's two cheques shows (a fatal failure when
  // it does not).
  void PayTwoInvoicesUpToThePaymentRun(const std::string& firstNumber);
  // Its first steps: the two invoices paid in full, the Creditor Cheque Run window shows.
  void PayTwoInvoicesUpToTheChequeRun();
  // Answers the Set Up New Document window as it comes after File > New: Accounts... with
  // its proposed chart, Periods... with the proposed year, Accept; then the Bank Balances
  // window by the button of that caption.
  void SetUpNewDocument(const std::string& bankBalances);

  // ---- What the user does

  // Chooses a menu command by its titles as drawn, from the menu bar down ({"File", "Save
  // Document"}; a submenu's title in between): each is clicked where it is drawn. With
  // holding ("ctrl", "shift", "ctrl+shift"), those keys are held down through the click on
  // the last (a command that looks at the keys as it starts).
  void Choose(const std::vector<std::string>& titles, const std::string& holding = "");
  // Whether the menu item is drawn as choosable (not greyed): the menus are opened by their
  // titles as Choose opens them, looked at and closed again with Escape.
  bool MenuItemEnabled(const std::vector<std::string>& titles);
  // Keys as a keyboard types them: "ctrl+s", "alt+f", "Return", "Escape", "Tab",
  // "shift+Tab", "Down", "F4", "a"; several separated by spaces ("alt+f Down Return").
  void Keys(std::string_view keys);
  // Types text into whatever has the focus, one key per character.
  void Type(std::string_view text);
  // Clicks in the middle of where text is drawn in the window of that title (the front
  // window when empty): a list row by one of its cells, a button by its caption, a tab, a
  // label. The nth drawing of it in reading order (top to bottom, left to right).
  void Click(const std::string& text, const std::string& window = "", int nth = 0);
  void DoubleClick(const std::string& text, const std::string& window = "", int nth = 0);
  // Clicks in the middle of the nth text field (an edit control, empty or not) of the
  // window (the front one when empty), in reading order: a field that draws no text yet.
  // With dx, at its middle height dx pixels right of its right edge (dx > 0) or -dx left of
  // its left edge: what stands beside a field (the filter icon inside a search box).
  void ClickField(const std::string& window = "", int nth = 0, int dx = 0);
  // A click at a place of the screen; with holding ("ctrl", "shift", "ctrl+shift"), those
  // keys are held down through the clicks.
  void ClickAt(Point screen, int clicks = 1, const std::string& holding = "");
  // Presses the button on where text is drawn in the window (the front window when empty),
  // carries the pointer in steps to where onto is drawn there and releases it: a drag.
  void Drag(const std::string& text, const std::string& onto, const std::string& window = "");
  // Clicks dx pixels right of where the text ends (dx > 0) or -dx left of where it begins,
  // at its middle height: what has no text of its own beside a text (an empty field after
  // "Password:", an icon after a count, the check box before a list row).
  void ClickBeside(const std::string& text, int dx, const std::string& window = "", int nth = 0);
  // The same, the pointer carried from the text by the offset (a divider, a thumb).
  void DragBy(const std::string& text, Point by, const std::string& window = "");
  // Presses at a place of the screen and carries the pointer by the offset before it is
  // released: what is dragged where no text is drawn (a window's size box).
  void DragAt(Point screen, Point by);
  // Drops files (or, without files, text) from another program at a place of the screen,
  // as the desktop host hands a drop to the window layer: the drag enters there and is
  // dropped at once. The program goes on until it waits (a window the drop opened shows).
  void DropAt(Point screen, const std::vector<std::string>& files, const std::string& text = "");
  // Turns the wheel over the place of the text (delta as the host takes it: 120 a notch).
  void Wheel(const std::string& text, int delta, const std::string& window = "");
  // The pointer moved to a point of the screen, no button held, and left resting there.
  void PointAt(Point screen);
  // Answers the front window (an alert or a question) with the button of that caption.
  void Answer(const std::string& button);
  // Answers the open or save dialog of that title with the path, typed over its name.
  void AnswerFileDialog(const std::string& title, const std::string& path);
  // Closes the window of that title by its close box.
  void CloseWindow(const std::string& title);
  // Lets the program's clock run on by ms (timers fire) and the program settle.
  void Wait(std::uint32_t ms);
  // From now on in this run, while a report's Spooling window shows, the journey takes its
  // turn at every page the report finishes (the steps then end there), as a user watching
  // the window and its page count, who may press its Cancel.
  void WatchSpooling(bool on = true);

  // ---- What the user sees

  // The titles of the shown windows front to back: each top-level window after the
  // document windows inside it.
  std::vector<std::string> Titles() const;
  std::string FrontTitle() const;
  // Whether a window of that title shows; WaitForWindow lets the clock run on (up to
  // waitMs, in steps) until it does and fails with what is on screen when it does not.
  bool Shows(const std::string& title) const;
  bool WaitForWindow(const std::string& title, std::uint32_t waitMs = 5000);
  bool WaitUntilGone(const std::string& title, std::uint32_t waitMs = 5000);
  // The texts drawn in the window (the front one when empty) in reading order, and the
  // same with where they show, in screen coordinates.
  std::vector<std::string> Texts(const std::string& window = "") const;
  std::vector<DrawnText> DrawnTexts(const std::string& window = "") const;
  // Where the shown window of that title is on the screen (its frame); empty when none shows.
  Rect WindowRect(const std::string& title) const;
  // Whether text is drawn in the window (the front one when empty), whole or, with part,
  // inside one drawn text.
  bool ShowsText(const std::string& text, const std::string& window = "", bool part = false) const;
  // The texts of the window joined by " | " (for messages and a match of a phrase).
  std::string Joined(const std::string& window = "") const;
  // The status line at the foot of the frame.
  std::string StatusLine() const;
  // Everything on the screen: each window's title and texts, front to back.
  std::string Screen() const;
  // The colour shown at a point of the screen (0xAARRGGBB), as the headless host has it.
  std::uint32_t ScreenPixel(Point screen) const;
  // The screen as a PNG in $BV_JOURNEY_SCREENSHOTS/<test name>-<name>.png, when set.
  void KeepScreenshot(const std::string& name) const;

  // ---- The books, after the program has left

  // The command-line shell of the built program on the document (the sample's copy when
  // empty), with the journey's HOME: its output for the commands, one answer each (a
  // command's lines joined, without the line ends).
  // options go on the command line before the commands ("-D").
  std::vector<std::string> Shell(const std::vector<std::string>& commands, const std::string& document = "",
                                 const std::vector<std::string>& options = {}) const;
  // The shell's one answer to a command on the sample's copy ("" when it gave none).
  std::string Answer1(const std::string& command) const;
  // The same without a document opened first (the commands open one, or need none).
  std::vector<std::string> ShellCommands(const std::vector<std::string>& commands,
                                         const std::vector<std::string>& options = {}) const;
  // The shell's commands on the sample's copy before the program starts on it (-W: the copy
  // made as StartOnSample makes it), for books a journey needs that the sample lacks.
  std::vector<std::string> ShellOnSample(const std::vector<std::string>& commands) const;
  // A new item on the sample's copy through the shell's items import, its fields by name
  // (the others empty).
  void ImportItem(const std::map<std::string, std::string>& fields) const;
  // diagnose finds the document sound and repairs nothing, and the trial balance is zero;
  // options as Shell's ({"-u", "name:password"} on a protected document).
  void ExpectSoundBooks(const std::string& document = "", const std::vector<std::string>& options = {}) const;

  // The journey's HOME and data folder ($XDG_DATA_HOME/Brantovale).
  std::string Home() const;
  std::string DataFolder() const;
  // A file of the user's in HOME with the text (one to import, say): its path.
  std::string WriteHomeFile(const std::string& name, const std::string& text) const;
  // The program trusts the authority of that certificate file (a loopback server's), as a
  // site adds one to the settings folder.
  void TrustAuthority(const std::string& certificate) const;
  // Points the program's "Services" setting of that name (UpdateFeed, CloudGateway, ...) at
  // the address.
  void SetServiceAddress(const std::string& name, const std::string& address) const;

  // The program's window system and host, for a reading not offered above. Read them only
  // between steps (the program waits then); never drive the program through them.
  CWindowSystem& Windows() const;
  CHeadlessHost& Host() const;

 private:
  struct Run;
  // The shown windows front to back, each top-level window after the documents inside it.
  std::vector<Hwnd> ShownWindows() const;
  Hwnd Find(const std::string& title) const;  // 0 when it does not show
  Hwnd Front() const;
  Hwnd WindowOrFront(const std::string& title) const;
  std::optional<DrawnText> Located(const std::string& text, const std::string& window, int nth) const;
  void OpenMenus(const std::vector<std::string>& titles, bool chooseLast, const std::vector<int>& held = {});
  // The virtual keys of a holding text ("ctrl+shift"); a failure for a key not held so.
  std::vector<int> HeldKeys(const std::string& holding);
  void MoveAndClick(Point p, int clicks, const std::vector<int>& held = {});  // held: virtual keys
  void DragBetween(Point start, Point end);  // screen points
  std::vector<std::string> RunShell(const std::vector<std::string>& options, const std::vector<std::string>& commands) const;
  void ClickText(const std::string& text, const std::string& window, int nth, int clicks);
  void Step();  // the program runs its input until it is idle
  // Starts the program and waits for its first turn (or its end); with closeAtOnce the
  // frame's close box is pressed at the first wait after the frame shows.
  void Launch(const std::vector<std::string>& arguments, bool closeAtOnce);
  void LeaveProgram();

  std::unique_ptr<Run> mRun;
  std::string mHome;
  // The variables SetEnvironment changed, each with its earlier value (none: unset).
  std::vector<std::pair<std::string, std::optional<std::string>>> mEarlierEnvironment;
  std::uint32_t mLastClickMs = 0;     // when the last click ended (0: none yet)
  std::uint32_t mScriptEnd = 0;       // when the input scripted last happens
  std::optional<DrawnText> mMenuItem;  // the item MenuItemEnabled looks at
};

// A window as a user opens it: by a menu path, or by keys when the path is empty; the title
// it shows and a text of the document's it shows ("" for none, a part of a drawn text),
// after a click on view when one is named (a tab, a sidebar row).
struct WindowOpening {
  std::vector<std::string> menu;
  std::string keys;
  std::string title;
  std::string text;
  std::string view = {};
};

// The fixture of journeys that open many windows in turn.
class CWindowsJourney : public CJourney {
 protected:
  // Opens each window in turn: it must come to the front with its title and text; then it
  // is closed (Escape, else its close box).
  void OpenEach(const std::vector<WindowOpening>& openings);
};

// Writes a file for the shell's import of the table (import filename="Asset"): the columns of
// the table's default import map in the order the import reads them, one row for each map
// of column to value (the columns a map leaves out empty). Returns the path.
std::string WriteImportFile(const std::string& path, std::int16_t table,
                            const std::vector<std::vector<std::pair<std::string, std::string>>>& rows);
// The same for the transaction import (import filename="Transaction").
std::string WriteTransactionImport(const std::string& path,
                                   const std::vector<std::vector<std::pair<std::string, std::string>>>& rows);

// The size of a PDF's first page as pdfinfo gives it in points ("842 x 595"; "" when it
// cannot be read).
std::string PdfPageSize(const std::string& pdf);

// The fixture of journeys that print: a Documents folder in HOME, and no print server, so
// that the program's own PDF printer is the printer.
class CPrintingJourney : public CJourney {
 protected:
  void SetUp() override;
  std::string Documents() const;
  // The text of a PDF as pdftotext lays it out ("" when it cannot be read).
  static std::string PdfText(const std::string& pdf);
  // Command > Print Statements... sent to PDF File with what the window proposes; the window
  // closes and the statements are in Documents() + "/Statements.pdf" once the program ends.
  void PrintStatementsToPdf();
};


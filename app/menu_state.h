// The application's part of the menu update: which application commands are enabled, which
// is checked and what the document-dependent items are called, worked out from the state of
// the program (no document, a local document changed or read-only, a server document, a
// modal window or an alert up, the Control key held ...). The bartender disables every
// item first; the application, last in the command chain, enables what it handles.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct AppMenuInputs {
  bool modal = false;           // a modal window's loop runs
  bool alertUp = false;         // an alert is shown
  bool paneRedraw = false;      // a pane redraws with a loop of its own
  bool documentOpen = false;    // a local file system or a server connection
  bool localFileSystem = false;
  bool serverDocument = false;  // connected, the server document open
  bool serverRestricted = false;  // the connection's restriction flag
  bool heldFile = false;        // the user's document file is held
  std::string documentName;     // the held file's name (after the last '/'), or the server document's
  bool readOnlyFile = false;    // the file system's or the server's read-only grant
  bool isReadOnly = false;      // read-only file, read-only log-in or a user without write access
  bool modified = false;
  bool loggedIn = false;
  bool privilegesInForce = false;
  std::set<std::int16_t> lacking;  // privileges the user lacks (while in force)
  bool scriptOverride = false;
  bool debuggerOpen = false;
  bool rollbackSession = false;
  bool jobCosting = false;
  bool multiCurrency = false;
  bool stocktake = false;
  bool hideTaxRates = false;
  bool postShipReceive = false;  // option bit 8 retitles Post Transactions
  bool option2044 = false;
  bool alwaysOnMainScreen = false;
  bool headless = false;
  bool controlHeld = false;
  bool hasRecent = false;
  std::string lastReport;  // the name of the report the user last ran ("" none)
  std::string undoTitle = "Undo ";  // the third text of string list 128
};

// The items whose check mark the state decides (Always open windows on main screen).
constexpr std::int32_t kAppCheckedCommands[] = {1049};

struct AppMenuState {
  std::set<std::int32_t> enabled;
  std::set<std::int32_t> checked;  // of kAppCheckedCommands; the others are unchecked
  std::map<std::int32_t, std::string> titles;
  bool rebuildMenus = false;  // the Window menu and Open Recent are rebuilt
};

AppMenuState ComputeAppMenuState(const AppMenuInputs& in);
// The inputs of the running program.
AppMenuInputs CurrentAppMenuInputs();
// One line per enabled command, then the checked ones, then the titles: the text a golden
// file holds.
std::string DumpAppMenuState(const AppMenuState& state);

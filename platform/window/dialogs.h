// The layer's own modal dialogs: the message box kit (custom button titles with "&"
// mnemonics, a default button, a cancel answer, a help button that asks the owner with
// WM_COMMAND(1013) instead of closing, an icon, a time-out that presses the default
// button) and the file Open/Save dialog (a folder's sub-folders and the files that match
// the chosen type filter). Both disable their owner while they run, run a nested message
// loop and answer when the user has chosen; they work on every host, so tests drive them
// with scripted keys and clicks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window_types.h"

class CWindowSystem;
class CControls;

constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7, IDHELP = 9;
constexpr int kHelpCommand = 1013;  // what the help button sends to the owner
constexpr int MB_ICONSTOP = 0x10, MB_ICONNOTE = 0x40;

struct MessageBoxButton {
  std::string title;  // "&" marks the mnemonic
  int id = IDOK;
};

struct MessageBoxParams {
  std::string caption;
  std::string text;  // lines end at "\n"
  std::vector<MessageBoxButton> buttons{{"OK", IDOK}};
  int defaultButton = 0;  // index into buttons
  int cancelId = 0;       // the answer to Escape and the close box; 0: they do nothing
  int helpId = 0;         // the button with this id is the help button
  int icon = 0;           // MB_ICONSTOP, MB_ICONNOTE or 0
  std::uint32_t timeoutMs = 0;  // 0: none
};

// The id of the button pressed; 0 when the loop ended without an answer (WM_QUIT, or no
// input can ever come).
int RunMessageBox(CWindowSystem& ws, CControls& controls, Hwnd owner, const MessageBoxParams& params);

struct FileFilter {
  std::string label;     // "Text files"
  std::string patterns;  // "*.csv;*.txt"
};

struct FileDialogParams {
  std::string title;
  std::string folder;    // where it starts; the current folder when empty
  std::string fileName;  // proposed name
  std::vector<FileFilter> filters{{"All files", "*"}};
  int filterIndex = 0;   // chosen filter, updated when the dialog ends with a file
  bool save = false;     // Save: the file need not exist, the filter's extension is added
  bool chooseFolder = false;  // lists folders only; Choose answers the folder shown, or the
                              // folder the name field names
  bool multiple = false;  // Open: the name field may hold several "quoted" names of the folder
  std::vector<std::string> chosen;  // with multiple: every file chosen, the answer first
};

// The chosen file's path, or nothing when cancelled. Open answers only files that exist;
// a name that is a folder opens that folder in the dialog. Choosing a folder answers an
// existing folder only.
std::optional<std::string> RunFileDialog(CWindowSystem& ws, CControls& controls, Hwnd owner, FileDialogParams& params);

// Whether a file name matches one of the ";"-separated patterns ("*.csv"), ignoring case.
bool MatchesFilter(const std::string& name, const std::string& patterns);

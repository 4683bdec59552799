/*
 * Runs two modal dialogs, a message box and a file chooser, on the window system's own windows and
 * controls. Both keep a Dialog on their stack, which the shared window procedure finds through the
 * window's user data. MakeDialog creates the window hidden, the caller adds controls and
 * callbacks, and RunModal shows it and pumps messages until a callback or key handler sets done.
 * The answer is a local that those callbacks capture by reference, so they are valid only until
 * the function that made them returns.
 */
#include "platform/window/dialogs.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/mnemonics.h"
#include "platform/window/modal_loop.h"
#include "platform/window/system_metrics.h"
#include "platform/window/text_wrap.h"
#include "platform/window/window_system.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDialogClass = "#32770";
constexpr int kTimeoutTimer = 1;
constexpr int kButtonWidth = 86, kButtonHeight = 24, kGap = 10;
constexpr int kButtonPadding = 12;  // on each side of a button's title
constexpr int kMinTextWidth = 240;   // a message box's text is never broken narrower
constexpr int kCaptionAllowance = 40;  // the window's title bar and frame
const FontSpec kBoxFont{"DejaVu Sans", 9.0, 0};  // the font message boxes write their text in

// The part of the screen windows may take: the primary monitor's work area.
Rect ScreenWorkArea(CWindowSystem& ws) {
  const auto monitors = ws.Monitors();
  // With no monitor listed, a fixed 1024 x 768 area keeps the size and wrapping sums meaningful.
  return monitors.empty() ? Rect{0, 0, 1024, 768} : monitors.front().work;
}

// What a dialog procedure needs: its painter, its command handler and the answer.
struct Dialog {
  // A callback may stay empty: the window procedure tests it before the call and still treats the
  // message as handled.
  std::function<void(CWindowDC&, const Rect&)> paint;
  std::function<void(int id, int code, Hwnd control)> command;
  std::function<void()> timeout;
  std::function<void()> close;
  // RunModal reads this between messages, so a callback that ends the dialog still returns into a
  // living window.
  bool done = false;
};

void RegisterDialogClass(CWindowSystem& ws) {
  WindowClass c;
  c.name = kDialogClass;
  c.style = CS_OWNDC;
  // By the Win32 convention a class background is a system colour index plus one, since index 0 is
  // itself a colour.
  c.background = COLOR_BTNFACE + 1;
  c.proc = [](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    auto* d = reinterpret_cast<Dialog*>(w.GetUserData(h));
    // The user data is null while CreateWindowEx still runs and again once RunModal has cleared
    // it; messages sent in those spans get the default handling.
    if (d == nullptr) return w.DefWindowProc(h, m, wp, lp);
    switch (m) {
      case WM_PAINT: {
        PaintStruct ps;
        if (CWindowDC* dc = w.BeginPaint(h, ps); dc && d->paint) d->paint(*dc, w.GetClientRect(h));
        // Called even when BeginPaint gave no context, so that the two calls stay paired.
        w.EndPaint(h, ps);
        return 0;
      }
      case WM_COMMAND:
        if (d->command) d->command(LowWord(wp), HighWord(wp), static_cast<Hwnd>(lp));
        return 0;
      case WM_TIMER:
        if (d->timeout && wp == kTimeoutTimer) d->timeout();
        return 0;
      case WM_CLOSE:
        // The message stops here and destroys nothing: close may set done, and RunModal then takes
        // the window down, or it may leave the dialog open.
        if (d->close) d->close();
        return 0;
      default: return w.DefWindowProc(h, m, wp, lp);
    }
  };
  ws.RegisterClass(c);  // once per window system; later calls are refused harmlessly
}

// A modal dialog window centred on its owner (or the primary monitor).
Hwnd MakeDialog(CWindowSystem& ws, Hwnd owner, const std::string& caption, int width, int height, Dialog& d) {
  // width and height are the client size, in which the callers lay out their controls; the frame
  // is added around it. d is stored by address, so it must neither move nor die before RunModal
  // has ended.
  RegisterDialogClass(ws);
  Rect outer{0, 0, width, height};
  const std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  ws.AdjustWindowRectEx(outer, style, false, WS_EX_DLGMODALFRAME);
  Rect around = owner ? ws.GetWindowRect(owner) : Rect{0, 0, 1024, 768};
  const auto monitors = ws.Monitors();
  if (!owner && !monitors.empty()) around = monitors.front().work;
  CreateParams p;
  p.className = kDialogClass;
  p.title = caption;
  p.style = style;
  p.exStyle = WS_EX_DLGMODALFRAME;
  // AdjustWindowRectEx may move left and top below zero, so only the outer width and height count
  // here. An outer width of 450 on an area from 0 to 1024 gives x = (1024 - 450) / 2 = 287.
  p.x = around.left + (around.Width() - outer.Width()) / 2;
  p.y = around.top + (around.Height() - outer.Height()) / 2;
  p.cx = outer.Width();
  p.cy = outer.Height();
  p.parent = owner;
  const Hwnd h = ws.CreateWindowEx(p);
  ws.SetUserData(h, reinterpret_cast<std::intptr_t>(&d));
  return h;
}

// Runs the dialog's loop until done; keys go to onKey first (true: handled).
void RunModal(CWindowSystem& ws, Hwnd owner, Hwnd dialog, Dialog& d, const std::function<bool(const Msg&)>& onKey) {
  // Remembered so that an owner already disabled, for instance by another modal loop, is not
  // enabled by this one.
  const bool ownerWasEnabled = owner && ws.IsWindowEnabled(owner);
  if (owner) ws.EnableWindow(owner, false);
  ws.ShowWindow(dialog, SW_SHOW);
  Msg msg;
  while (!d.done && ws.IsWindow(dialog)) {
    // Leaving here keeps done false, and the callers then return their initial answer: 0 for a
    // message box, no value for a file dialog.
    if (!GetModalMessage(ws, msg)) break;
    const bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    // Only keys meant for the dialog or its children are offered. A handled key is neither
    // translated nor dispatched, so the focused control never sees it and no character follows
    // from it.
    if (key && (msg.hwnd == dialog || ws.IsChild(dialog, msg.hwnd)) && onKey(msg)) continue;
    ws.TranslateMessage(msg);
    ws.DispatchMessage(msg);
  }
  // The owner is enabled while the dialog still exists, so it can take the activation when the
  // dialog goes.
  if (owner && ownerWasEnabled) ws.EnableWindow(owner, true);
  if (ws.IsWindow(dialog)) {
    // Cleared first, so that messages sent during the destruction no longer reach the callbacks.
    ws.SetUserData(dialog, 0);
    ws.DestroyWindow(dialog);
  }
  // The owner is tested again because handlers run by the loop may have destroyed it.
  if (owner && ws.IsWindow(owner)) ws.SetActiveWindow(owner);
}

}  // namespace

// Answers the id of the pressed button, or 0 when there are no buttons or the loop ended without a
// press. The early return also protects the clamps below, which need at least one button.
int RunMessageBox(CWindowSystem& ws, CControls& controls, Hwnd owner, const MessageBoxParams& params) {
  if (params.buttons.empty()) return 0;
  // Measured in the font the box draws in, whatever its owner's context holds now.
  CWindowDC* measure = ws.GetDC(owner ? owner : ws.GetActiveWindow());
  // A window's context keeps its state for life, so the font selected for measuring has to be put
  // back afterwards.
  const FontSpec ownerFont = measure ? measure->Font() : FontSpec{};
  if (measure) measure->SelectFont(kBoxFont);
  const auto widthOf = [&](std::string_view text) {
    // Without a context a width is estimated at 7 pixels for each byte of the text.
    return measure ? measure->GetTextExtent(text).x : static_cast<int>(text.size()) * 7;
  };
  const int iconWidth = params.icon ? 32 + kGap : 0;
  // The text breaks at blanks to fit the box, which grows to it within the screen.
  const Rect screen = ScreenWorkArea(ws);
  // Five eighths of the screen less icon and margins: on 1024 pixels without an icon, 640 - 40 =
  // 600.
  const int widest = std::max(kMinTextWidth, screen.Width() * 5 / 8 - iconWidth - 4 * kGap);
  std::vector<std::string> lines = WrapText(params.text, widest, widthOf);
  int textWidth = 0, lineHeight = 16;
  for (const std::string& line : lines) {
    textWidth = std::max(textWidth, widthOf(line));
    // An empty line is measured by a sample text, so blank lines do not lose their height.
    if (measure) lineHeight = std::max(lineHeight, measure->GetTextExtent(line.empty() ? "Ag" : line).y);
  }
  if (measure) measure->SelectFont(ownerFont);
  // The subtracted gaps and button height are the same that height adds to the text below, so a
  // change to one sum needs the other. A 768 pixel screen with 16 pixel lines has room for (768 -
  // 50 - 24 - 40) / 16 = 40 lines.
  const int roomForLines = (screen.Height() - kGap * 5 - kButtonHeight - kCaptionAllowance) / lineHeight;
  if (static_cast<int>(lines.size()) > roomForLines && roomForLines > 0) {
    lines.resize(static_cast<std::size_t>(roomForLines));
    lines.back() += "\u2026";
  }
  // Each button is as wide as its title needs, and no narrower than the standard width.
  std::vector<int> buttonWidths;
  // Starts one gap below zero because the loop adds a gap after every button, including the last:
  // two standard buttons give -10 + 96 + 96 = 182.
  int buttonsWidth = -kGap;
  for (const MessageBoxButton& button : params.buttons) {
    const std::string shown = StripMnemonic(button.title);
    const int titleWidth = measure ? measure->GetTextExtent(shown).x : static_cast<int>(shown.size()) * 7;
    buttonWidths.push_back(std::max(kButtonWidth, titleWidth + 2 * kButtonPadding));
    buttonsWidth += buttonWidths.back() + kGap;
  }
  const int width = std::max(iconWidth + textWidth, buttonsWidth) + 2 * kGap * 2;
  const int textHeight = std::max(params.icon ? 32 : 0, static_cast<int>(lines.size()) * lineHeight);
  const int height = kGap * 2 + textHeight + kGap * 2 + kButtonHeight + kGap;

  Dialog d;
  int answer = 0;
  const auto finish = [&](int id) {
    answer = id;
    d.done = true;
  };
  const Hwnd dialog = MakeDialog(ws, owner, params.caption, width, height, d);
  std::vector<Hwnd> buttons;
  // The row of buttons is right-aligned, ending two gaps before the client edge.
  int x = width - kGap * 2 - buttonsWidth;
  for (std::size_t i = 0; i < params.buttons.size(); ++i) {
    const bool isDefault = static_cast<int>(i) == params.defaultButton;
    buttons.push_back(controls.Create("BUTTON", params.buttons[i].title, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                                      {x, height - kGap - kButtonHeight, x + buttonWidths[i], height - kGap}, dialog,
                                      params.buttons[i].id));
    x += buttonWidths[i] + kGap;
  }
  const auto press = [&](int id) {
    // The help button sends a command to the owner and leaves the box open.
    if (params.helpId && id == params.helpId) {
      if (owner) ws.SendMessage(owner, WM_COMMAND, MakeWParam(kHelpCommand, 0), 0);
      return;
    }
    finish(id);
  };
  d.command = [&](int id, int code, Hwnd) {
    if (code == BN_CLICKED) press(id);
  };
  const int defaultId = params.buttons[std::clamp(params.defaultButton, 0, static_cast<int>(params.buttons.size()) - 1)].id;
  d.timeout = [&] { press(defaultId); };
  // Without a cancel id the close request is ignored and the box waits for a button; Escape below
  // behaves the same.
  d.close = [&] {
    if (params.cancelId) finish(params.cancelId);
  };
  d.paint = [&](CWindowDC& dc, const Rect& r) {
    dc.FillRect(r, ws.GetSysColor(COLOR_BTNFACE));
    if (params.icon) {
      const Rect icon{kGap * 2, kGap * 2, kGap * 2 + 32, kGap * 2 + 32};
      PenSpec pen;
      pen.colour = params.icon == MB_ICONSTOP ? RGB(200, 0, 0) : RGB(0, 90, 200);
      pen.width = 2;
      dc.SelectPen(pen);
      dc.SelectBrush({false, pen.colour});
      dc.RoundRect(icon, 32, 32);
      dc.SetTextColor(RGB(255, 255, 255));
      const char* mark = params.icon == MB_ICONSTOP ? "X" : "i";
      const Point extent = dc.GetTextExtent(mark);
      dc.TextOut({icon.left + (32 - extent.x) / 2, icon.top + (32 - extent.y) / 2}, mark);
    }
    dc.SetTextColor(ws.GetSysColor(COLOR_BTNTEXT));
    dc.SelectFont(kBoxFont);
    for (std::size_t i = 0; i < lines.size(); ++i)
      dc.TextOut({kGap * 2 + iconWidth, kGap * 2 + static_cast<int>(i) * lineHeight}, lines[i]);
  };
  if (params.timeoutMs) ws.SetTimer(dialog, kTimeoutTimer, params.timeoutMs);
  // defaultButton is clamped here, so an index out of range still puts the focus on a button,
  // though none then has the default style.
  ws.SetFocus(buttons[static_cast<std::size_t>(std::clamp(params.defaultButton, 0, static_cast<int>(buttons.size()) - 1))]);
  RunModal(ws, owner, dialog, d, [&](const Msg& msg) {
    const int key = static_cast<int>(msg.wParam);
    if (key == VK_RETURN) {
      const Hwnd focus = ws.GetFocus();
      const auto found = std::find(buttons.begin(), buttons.end(), focus);
      // Return presses the focused button, and the default one only when no button has the focus.
      press(found != buttons.end() ? static_cast<int>(ws.GetDlgCtrlID(focus)) : defaultId);
      return true;
    }
    if (key == VK_ESCAPE) {
      if (params.cancelId) finish(params.cancelId);
      return true;
    }
    if (key == VK_TAB || key == VK_LEFT || key == VK_RIGHT) {
      auto at = std::find(buttons.begin(), buttons.end(), ws.GetFocus());
      const int i = at == buttons.end() ? 0 : static_cast<int>(at - buttons.begin());
      const int step = (key == VK_LEFT || (key == VK_TAB && ws.GetKeyState(VK_SHIFT) < 0)) ? -1 : 1;
      const int n = static_cast<int>(buttons.size());
      // Adding n keeps the index from going negative: with three buttons, one step back from 0
      // gives (0 - 1 + 3) % 3 = 2.
      ws.SetFocus(buttons[static_cast<std::size_t>((i + step + n) % n)]);
      return true;
    }
    // RunModal passes on both plain and system key presses, so a title's mnemonic works with or
    // without Alt.
    for (const MessageBoxButton& b : params.buttons)
      if (key < 128 && MnemonicKey(b.title) == key) {
        press(b.id);
        return true;
      }
    return false;
  });
  return answer;
}

// Tries each pattern between semicolons, ignoring case: "*.txt;*.md" accepts NOTES.TXT. Empty
// patterns are skipped, so an empty list matches nothing, and a leading dot in the name must be
// matched by a literal dot.
bool MatchesFilter(const std::string& name, const std::string& patterns) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = patterns.find(';', start);
    const std::string pattern = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

namespace {

constexpr int kNameEdit = 100, kFileList = 101, kTypeCombo = 102, kFolderText = 103;

// The extension a Save adds for a filter: that of its first "*.ext" pattern.
std::string DefaultExtension(const std::string& patterns) {
  const std::string first = patterns.substr(0, patterns.find(';'));
  // "*.txt;*.text" gives ".txt", while "*" and "*.*" give nothing, because an extension with
  // wildcards cannot be added to a name.
  if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && first.find_first_of("*?[", 2) == std::string::npos)
    return first.substr(1);
  return {};
}

}  // namespace

// Answers the chosen path, or no value on cancel. params also carries results: filterIndex is
// written when a file is accepted, chosen only for a quoted list of names, and an empty filter
// list is replaced by one for all files.
std::optional<std::string> RunFileDialog(CWindowSystem& ws, CControls& controls, Hwnd owner, FileDialogParams& params) {
  std::error_code error;
  fs::path folder = params.folder.empty() ? fs::current_path(error) : fs::path(params.folder);
  if (params.filters.empty()) params.filters = {{"All files", "*"}};
  int filter = std::clamp(params.filterIndex, 0, static_cast<int>(params.filters.size()) - 1);
  constexpr int kWidth = 440, kHeight = 320;
  Dialog d;
  std::optional<std::string> answer;
  const char* const standardTitle = params.chooseFolder ? "Choose Folder" : params.save ? "Save" : "Open";
  const Hwnd dialog = MakeDialog(ws, owner, params.title.empty() ? standardTitle : params.title, kWidth, kHeight, d);
  const Hwnd folderText = controls.Create("STATIC", "", SS_LEFT, {kGap, kGap, kWidth - kGap, kGap + 18}, dialog, kFolderText);
  const Hwnd list = controls.Create("LISTBOX", "", LBS_NOTIFY, {kGap, 34, kWidth - kGap, 214}, dialog, kFileList);
  const Hwnd name = controls.Create("EDIT", params.fileName, 0, {kGap, 224, kWidth - 2 * kGap - kButtonWidth, 246}, dialog, kNameEdit);
  const Hwnd types = controls.Create("COMBOBOX", "", CBS_DROPDOWNLIST, {kGap, 256, kWidth - 2 * kGap - kButtonWidth, 278}, dialog, kTypeCombo);
  controls.Create("BUTTON", params.chooseFolder ? "&Choose" : params.save ? "&Save" : "&Open", BS_DEFPUSHBUTTON,
                  {kWidth - kGap - kButtonWidth, 224, kWidth - kGap, 224 + kButtonHeight}, dialog, IDOK);
  controls.Create("BUTTON", "Cancel", BS_PUSHBUTTON, {kWidth - kGap - kButtonWidth, 256, kWidth - kGap, 256 + kButtonHeight},
                  dialog, IDCANCEL);
  for (const FileFilter& f : params.filters)
    ws.SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LParam>((f.label + " (" + f.patterns + ")").c_str()));
  ws.SendMessage(types, CB_SETCURSEL, static_cast<WParam>(filter), 0);

  std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
  // Reads the folder again and rebuilds entries and the list box together. Row i of the list must
  // stay entries[i], since the handlers index entries by the selected row; the brackets round
  // folders exist only in the list.
  const auto fill = [&] {
    entries.clear();
    std::vector<std::string> folders, files;
    // With the error code given, a folder that cannot be opened yields no entries here instead of
    // an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) {
      const std::string n = e.path().filename().string();
      if (n.empty() || n[0] == '.') continue;
      std::error_code kind;
      if (e.is_directory(kind)) folders.push_back(n);
      else if (!params.chooseFolder && MatchesFilter(n, params.filters[static_cast<std::size_t>(filter)].patterns))
        files.push_back(n);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // A root such as "/" counts as its own parent path, hence the second test, which keeps ".."
    // out of its list.
    if (folder.has_parent_path() && folder != folder.root_path()) entries.emplace_back("..", true);
    for (const std::string& f : folders) entries.emplace_back(f, true);
    for (const std::string& f : files) entries.emplace_back(f, false);
    ws.SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const auto& [n, isFolder] : entries)
      ws.SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>((isFolder ? "[" + n + "]" : n).c_str()));
    ws.SetWindowText(folderText, folder.string());
    ws.InvalidateRect(folderText, nullptr, false);
  };
  // Acts on a typed or picked name. Each return that leaves done false keeps the dialog open
  // without a message. typed may refer to a string inside entries, which fill clears, so it must
  // not be read after that call.
  const auto open = [&](const std::string& typed) {
    if (params.chooseFolder) {
      const fs::path target = typed.empty() ? folder : fs::path(typed).is_absolute() ? fs::path(typed) : folder / typed;
      if (!fs::is_directory(target, error)) return;  // only a folder that is there
      answer = fs::weakly_canonical(target, error).string();
      d.done = true;
      return;
    }
    if (typed.empty()) return;
    if (params.multiple && typed.front() == '"') {
      std::vector<std::string> files;
      // Takes the text between each pair of quotes and skips what lies between pairs: "a.txt"
      // "b.txt" gives two files. An unpaired quote or one missing file refuses the whole list.
      for (std::size_t at = typed.find('"'); at != std::string::npos; at = typed.find('"', at)) {
        const std::size_t end = typed.find('"', at + 1);
        if (end == std::string::npos) return;
        const fs::path file = folder / typed.substr(at + 1, end - at - 1);
        if (!fs::is_regular_file(file, error)) return;  // every one must be there
        files.push_back(file.string());
        at = end + 1;
      }
      if (files.empty()) return;
      answer = files.front();
      params.chosen = std::move(files);
      params.filterIndex = filter;
      d.done = true;
      return;
    }
    const fs::path target = fs::path(typed).is_absolute() ? fs::path(typed) : folder / typed;
    // Tested before any extension is added, so naming an existing folder enters it, also in a
    // Save. weakly_canonical resolves "..", which keeps the folder path from growing with each
    // step up.
    if (fs::is_directory(target, error)) {
      folder = fs::weakly_canonical(target, error);
      ws.SetWindowText(name, "");
      ws.InvalidateRect(name, nullptr, false);
      fill();
      return;
    }
    fs::path chosen = target;
    if (params.save) {
      // With a "*.txt" filter "report" becomes "report.txt", but "v1.2" stays as it is, because
      // ".2" already counts as an extension.
      if (!chosen.has_extension()) chosen += DefaultExtension(params.filters[static_cast<std::size_t>(filter)].patterns);
      if (!fs::is_directory(chosen.parent_path(), error)) return;
    } else if (!fs::is_regular_file(chosen, error)) {
      return;  // Open takes only files that are there
    }
    answer = chosen.string();
    params.filterIndex = filter;
    d.done = true;
  };
  d.command = [&](int id, int code, Hwnd) {
    if (id == IDOK && code == BN_CLICKED) open(ws.GetWindowText(name));
    if (id == IDCANCEL && code == BN_CLICKED) d.done = true;
    if (id == kTypeCombo && code == CBN_SELCHANGE) {
      filter = static_cast<int>(ws.SendMessage(types, CB_GETCURSEL, 0, 0));
      fill();
    }
    const int line = static_cast<int>(ws.SendMessage(list, LB_GETCURSEL, 0, 0));
    // Past this point only list notifications with a valid row go on, which also covers an empty
    // list or no selection.
    if (id != kFileList || line < 0 || line >= static_cast<int>(entries.size())) return;
    const auto& [entry, isFolder] = entries[static_cast<std::size_t>(line)];
    // Selecting a folder leaves the name field alone, so a name typed for a Save survives
    // browsing.
    if (code == LBN_SELCHANGE && !isFolder) {
      ws.SetWindowText(name, entry);
      ws.InvalidateRect(name, nullptr, false);
    }
    if (code == LBN_DBLCLK) open(entry);
  };
  d.close = [&] { d.done = true; };
  // Runs after the controls exist, since it writes to the list and the folder text.
  fill();
  ws.SetFocus(name);
  RunModal(ws, owner, dialog, d, [&](const Msg& msg) {
    const int key = static_cast<int>(msg.wParam);
    // While the type list is dropped down, Escape is left to the combo box and does not cancel the
    // dialog.
    if (key == VK_ESCAPE && !ws.SendMessage(types, CB_GETDROPPEDSTATE, 0, 0)) {
      d.done = true;
      return true;
    }
    if (key == VK_RETURN) {
      // In the list Return opens the selected row, elsewhere the text of the name field.
      if (ws.GetFocus() == list) {
        const int line = static_cast<int>(ws.SendMessage(list, LB_GETCURSEL, 0, 0));
        if (line >= 0 && line < static_cast<int>(entries.size())) open(entries[static_cast<std::size_t>(line)].first);
      } else {
        open(ws.GetWindowText(name));
      }
      return true;
    }
    if (key == VK_TAB) {
      const Hwnd order[] = {name, list, types};
      const auto at = std::find(std::begin(order), std::end(order), ws.GetFocus());
      // A focus outside these three counts as the name field, so Tab then goes to the list; after
      // the last comes the first, (2 + 1) % 3 = 0.
      const std::size_t i = at == std::end(order) ? 0 : static_cast<std::size_t>(at - std::begin(order));
      ws.SetFocus(order[(i + 1) % 3]);
      return true;
    }
    return false;
  });
  return answer;
}

#include "ui/framework/alert_box.h"

#include <algorithm>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/window/window_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"

namespace {

constexpr int kFirstButton = 23;  // the kit's answers for the custom buttons: 23, 24, 25
constexpr std::size_t kMaxBoxText = 2520;
constexpr const char kAlertCaption[] = "Brantovale";

std::string sHelpTopic;
bool sTimedOut = false;

const ProcessStateReset kReset([] {
  sHelpTopic.clear();
  sTimedOut = false;
});

// A title at most 32 bytes, in the document's spelling.
std::string LocalisedTitle(const std::string& title) {
  Str255 p;
  CToPStr(title.c_str(), p, 32);
  LocaliseSpelling(p);
  return PStrToString(p);
}

// "&" before a title unless its second character is "H" or equals other's second.
std::string WithMnemonic(const std::string& title, const std::string* other) {
  if (title.size() >= 2 && (title[1] == 'H' || (other && other->size() >= 2 && (*other)[1] == title[1]))) return title;
  return "&" + title;
}

// The text with its line breaks as the box draws them: the carriage returns of the
// program's texts (alone or before a line feed) become line feeds.
std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') lines += text[i];
    else if (i + 1 == text.size() || text[i + 1] != '\n') lines += '\n';
  }
  return lines;
}

}  // namespace

int AlertButtonSet(const AlertRequest& request) {
  const std::size_t n = request.buttons.size();
  if (n >= 3) return 3;
  if (n == 2) return 1;
  return 0;
}

MessageBoxParams AlertBoxParams(const AlertRequest& request) {
  MessageBoxParams box;
  box.caption = kAlertCaption;
  box.text = CutUTF8(
      WithLineFeeds(request.detail.empty() ? request.message : request.message + "\n\n" + request.detail), kMaxBoxText);
  box.icon = request.kind == 0 || request.kind == 2 ? MB_ICONSTOP : request.kind == 1 ? MB_ICONNOTE : 0;
  box.cancelId = IDCANCEL;
  box.timeoutMs = static_cast<std::uint32_t>(std::max(request.timeoutSeconds, 0)) * 1000u;
  const int set = AlertButtonSet(request);
  if (request.buttons.empty()) {
    box.buttons = {{"OK", IDOK}};
  } else {
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < request.buttons.size() && i < 3; ++i)
      titles.push_back(i < 2 ? LocalisedTitle(request.buttons[i]) : CutUTF8(request.buttons[i], 255));
    const std::string first = titles[0].empty() ? "Yes" : titles[0];
    const std::string second = titles.size() > 1 ? titles[1] : "No";
    box.buttons = {{WithMnemonic(first, nullptr), kFirstButton}};
    if (set != 0) box.buttons.push_back({WithMnemonic(second, &first), kFirstButton + 1});
    if (set == 3) box.buttons.push_back({titles[2], kFirstButton + 2});
  }
  if (!request.helpTopic.empty()) {
    box.buttons.push_back({"Help", IDHELP});
    box.helpId = IDHELP;
  }
  return box;
}

int ShowAlertBox(const AlertRequest& request) {
  StopBusyCursor();
  sHelpTopic = request.helpTopic;
  if (!gWindowSystem || !gControls) return 0;
  const MessageBoxParams box = AlertBoxParams(request);
  const int set = AlertButtonSet(request);
  sTimedOut = false;
  int kit = 0;
  {
    const StAlertOnScreen onScreen;
    const std::uint32_t start = gWindowSystem->Milliseconds();
    kit = RunMessageBox(*gWindowSystem, *gControls, GetDialogParentWindow(), box);
    // Answered with Ctrl and Shift held (as the answer was handled): a running script stops
    // in the debugger.
    ToolkitBooks().AnsweredWithCtrlShift(gWindowSystem->GetKeyState(VK_CONTROL) < 0 && gWindowSystem->GetKeyState(VK_SHIFT) < 0);
    if (box.timeoutMs && gWindowSystem->Milliseconds() - start >= box.timeoutMs) sTimedOut = true;
  }
  // What the windows behind it were asked to paint meanwhile is painted now.
  if (AlertsOnScreen == 0) FlushInvalidRegions();
  sHelpTopic.clear();
  switch (kit) {
    case IDOK:
    case IDYES: return 1;
    case IDCANCEL: return set == 1 || set == 3 ? 3 : 2;
    case IDNO: return 2;
    case kFirstButton: return 1;
    case kFirstButton + 1: return 2;
    case kFirstButton + 2: return 3;
    default: return 0;
  }
}

const std::string& CurrentAlertHelpTopic() { return sHelpTopic; }

bool AlertTimedOut() { return sTimedOut; }

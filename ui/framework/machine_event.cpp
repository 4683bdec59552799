/*
 * Makes an event record from a window message, then reads navigation keys and modifiers out of
 * such records. From sets the kind, and IsModifierDown picks its source by it: the keyboard state
 * for key events, the flags in wParam for mouse events, and a plain false for the rest. Without a
 * window system each key reads as up.
 */
#include "ui/framework/machine_event.h"

#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"

namespace {

// The state's top bit means down, so a held key reads as a negative number.
bool HeldNow(int virtualKey) { return gWindowSystem && gWindowSystem->GetAsyncKeyState(virtualKey) < 0; }
// Held as of the key message being handled (a key handled late keeps its modifiers).
bool HeldThen(int virtualKey) { return gWindowSystem && gWindowSystem->GetKeyState(virtualKey) < 0; }

}  // namespace

CMachineEvent CMachineEvent::From(const Msg& msg) {
  CMachineEvent event;
  event.hwnd = msg.hwnd;
  event.message = msg.message;
  event.wParam = msg.wParam;
  event.lParam = msg.lParam;
  event.time = msg.time;
  event.where = msg.pt;
  // WM_KEYUP is not listed and stays kOther, so IsModifierDown answers false for it.
  if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
    event.kind = kKey;
  } else if (msg.message >= WM_MOUSEMOVE && msg.message <= 521) {
    event.kind = kMouse;
    event.where = {XFromLParam(msg.lParam), YFromLParam(msg.lParam)};
  }
  return event;
}

NavigationCode MapKeyEvent(const CMachineEvent& event) {
  if (event.message == WM_CHAR && event.wParam == 3) return kEnterKey;
  if (event.message == WM_KEYDOWN) {
    switch (event.wParam) {
      case 3: return kEnterKey;
      case VK_TAB: return kTabKey;
      case VK_CLEAR: return kClearKey;
      case VK_RETURN: return kReturnKey;
      case VK_ESCAPE: return kEscapeKey;
      case VK_PRIOR: return kPageUpKey;
      case VK_NEXT: return kPageDownKey;
      case VK_END: return kEndKey;
      case VK_HOME: return kHomeKey;
      case VK_HELP: return kHelpKey;
      // A key-down of any other key ends here and never reaches the held keys below: A pressed
      // while Escape is held gives kNoNavigation.
      default: return kNoNavigation;
    }
  }
  const struct {
    int key;
    NavigationCode code;
  } held[] = {{VK_HELP, kHelpKey},         {VK_HOME, kHomeKey},     {VK_END, kEndKey},
              {VK_PRIOR, kPageUpKey},      {VK_NEXT, kPageDownKey}, {VK_RETURN, kReturnKey},
              {VK_ESCAPE, kEscapeKey},     {VK_CLEAR, kClearKey}};
  // The first held key in the table wins, so Home and Escape held together give kHomeKey.
  for (const auto& h : held)
    if (HeldNow(h.key)) return h.code;
  return kNoNavigation;
}

bool HeldAsOfInput(int virtualKey) { return HeldThen(virtualKey); }

bool IsModifierDown(const CMachineEvent& event, std::uint16_t modifier) {
  if (event.kind == CMachineEvent::kKey) {
    // The first matching bit decides alone: modifier 3 tests Shift and never looks at Ctrl.
    if (modifier & 1) return HeldThen(VK_SHIFT);
    if (modifier & 6) return HeldThen(VK_CONTROL);
    if (modifier & 16) return HeldThen(VK_MENU);
    return false;
  }
  if (event.kind == CMachineEvent::kMouse) {
    if (modifier & 1) return (event.wParam & MK_SHIFT) != 0;
    if (modifier & 6) return (event.wParam & MK_CONTROL) != 0;
    if (modifier & 8) return (event.wParam & MK_RBUTTON) != 0;
  }
  return false;
}

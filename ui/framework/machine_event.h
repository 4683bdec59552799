// CMachineEvent: the event record the framework hands to views and bureaucrats, made from
// one window message: the message and its parameters, its time in ticks, the pointer
// position and what kind of event it is.
#pragma once

#include <cstdint>

#include "platform/window/window_types.h"

struct CMachineEvent {
  enum Kind : std::int16_t { kKey = 0, kMouse = 1, kOther = 2 };

  Hwnd hwnd = 0;
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::uint32_t time = 0;  // ticks
  Point where;             // the pointer, client coordinates of hwnd for mouse messages
  Kind kind = kOther;
  // Made by the program rather than by the window layer; such an event carries its own
  // modifier bits (4 Shift, 8 Ctrl, 16 Alt) instead of the keyboard's.
  bool synthesised = false;
  std::uint16_t modifiers = 0;

  // The record of a message; mouse messages take their point from lParam.
  static CMachineEvent From(const Msg& msg);
};

// Navigation codes of key events: 0 none, 1 Help, 3 Home, 4 End, 5 Page Up, 6 Page Down,
// 7 Return, 8 Enter, 9 Escape, 10 Clear, 11 Tab.
enum NavigationCode : std::int16_t {
  kNoNavigation = 0, kHelpKey = 1, kHomeKey = 3, kEndKey = 4, kPageUpKey = 5, kPageDownKey = 6,
  kReturnKey = 7, kEnterKey = 8, kEscapeKey = 9, kClearKey = 10, kTabKey = 11
};
// A character event of character 3 is Enter; a key-down event by its virtual key; any
// other event by the keys held down now (Help, Home, End, Page Up, Page Down, Return,
// Escape, Clear, in that order).
NavigationCode MapKeyEvent(const CMachineEvent& event);
// Whether the key was down as of the input being handled: a click made with Shift held is
// a Shift click even when Shift was let go before the program got to it. (The keyboard as
// it is now is the UI port's KeyIsDown.)
bool HeldAsOfInput(int virtualKey);
// Modifier bits: 1 Shift, 2 and 4 Ctrl, 16 Alt, 8 (mouse events) the right button. Key
// events test the keyboard now, mouse events the flags of their message.
bool IsModifierDown(const CMachineEvent& event, std::uint16_t modifier);

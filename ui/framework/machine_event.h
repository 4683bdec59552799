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

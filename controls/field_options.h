// Field entry options: a right click on a text field shows the options its window keeps
// for the field (whether Tab stops there, whether a new record takes the last value, and
// so on) as a menu of pairs; the choice goes back to the window. A window that keeps such
// options implements MFieldOptions. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window_types.h"

// The entries of a field's menu, ";"-separated and taken in pairs: the first entry of a
// pair is checked when the pair's state is set, else the second. An empty menu offers none.
struct FieldEntryOptions {
  std::string menu;
  std::vector<bool> states;
};

class MFieldOptions {
 public:
  virtual ~MFieldOptions() = default;
  virtual FieldEntryOptions GetFieldEntryOptions(std::int16_t item) = 0;
  // Entry k of the menu was chosen: pair k / 2, choice true for the first entry of a pair.
  virtual void SetFieldEntryOption(std::int16_t item, std::int16_t pair, bool choice) = 0;
};

// Shows the item's options at the screen point (owned by owner) and applies the choice;
// false when the window offers none for the item.
bool ShowFieldOptions(MFieldOptions& window, std::int16_t item, Point screen, Hwnd owner);

// The structures of owner drawing: what WM_MEASUREITEM asks of and WM_DRAWITEM tells the
// owner of a menu item, list line, combo line or button that the owner draws itself.
#pragma once

#include <cstdint>

#include "platform/window/window_types.h"

class CWindowDC;

// Owner-drawn control types, actions and states.
constexpr std::uint32_t ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4;
constexpr std::uint32_t ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
constexpr std::uint32_t ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8,
                        ODS_FOCUS = 0x10;

struct MeasureItemStruct {
  std::uint32_t ctlType = 0;
  std::uint32_t ctlId = 0;
  std::uint32_t itemId = 0;  // the command of a menu item, the index of a line
  std::uint32_t itemWidth = 0;
  std::uint32_t itemHeight = 0;
  std::uintptr_t itemData = 0;
};

struct DrawItemStruct {
  std::uint32_t ctlType = 0;
  std::uint32_t ctlId = 0;
  std::uint32_t itemId = 0;
  std::uint32_t itemAction = ODA_DRAWENTIRE;
  std::uint32_t itemState = 0;
  Hwnd hwndItem = 0;  // the control, or the pop-up window of a menu
  CWindowDC* dc = nullptr;
  Rect rcItem;  // in the client coordinates of hwndItem
  std::uintptr_t itemData = 0;
};

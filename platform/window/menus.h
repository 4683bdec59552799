// Menus and accelerators: menu bars and pop-up menus as handles, items found by command
// (searching submenus) or by position, with the enable, grey, check and radio-check
// states, column breaks, separators, owner-drawn items and item data; the menu bar of a
// top-level window (drawn in the window's menu band, opened by a click, Alt+mnemonic or
// F10); pop-up menus tracked in a nested message loop; accelerator tables.
//
// Messages. Opening the bar or a pop-up sends WM_INITMENU(menu) to the owner first (not
// with TPM_NONOTIFY), so it can set states; moving over items sends WM_MENUSELECT(
// MakeWParam(command, or position of a submenu, and the item's MF_ flags), menu) and
// closing sends WM_MENUSELECT(MakeWParam(0, 0xFFFF), 0). A chosen command is posted as
// WM_COMMAND(command) to the owner, where the caller may take it back from the queue
// (PeekMessage); with TPM_RETURNCMD it is answered instead. Owner-drawn items are sized by
// WM_MEASUREITEM and drawn by WM_DRAWITEM to the owner (ODT_MENU).
//
// Menus opened from the keyboard (Alt and a letter, F10) underline the letter that chooses
// each item, on the bar and in its menus; menus opened by the pointer show no underlines.
//
// Keys while a menu is open: Up and Down move (skipping separators and greyed items),
// Right opens a submenu (on the bar: the next menu), Left closes it, Return chooses,
// Escape closes, a letter chooses the item whose "&" mnemonic it is. A greyed or
// disabled item is never chosen. WM_CANCELMODE (the program's windows lost the focus, or
// the owner moved) closes every menu open.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window_types.h"

class CWindowSystem;
class CWindowDC;

using Hmenu = std::uint32_t;  // 0 = none

// Item flags (and the states GetMenuState answers).
constexpr std::uint32_t MF_BYCOMMAND = 0, MF_BYPOSITION = 0x400, MF_STRING = 0, MF_ENABLED = 0,
                        MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_UNCHECKED = 0, MF_CHECKED = 0x8,
                        MF_POPUP = 0x10, MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40,
                        MF_OWNERDRAW = 0x100, MFT_RADIOCHECK = 0x200, MF_SEPARATOR = 0x800;
// TrackPopupMenu flags.
constexpr std::uint32_t TPM_LEFTBUTTON = 0, TPM_RIGHTBUTTON = 0x2, TPM_NONOTIFY = 0x80,
                        TPM_RETURNCMD = 0x100;
// Accelerator flags.
constexpr std::uint8_t FVIRTKEY = 0x1, FSHIFT = 0x4, FCONTROL = 0x8, FALT = 0x10;

struct Accelerator {
  std::uint8_t flags = FVIRTKEY;
  std::uint16_t key = 0;
  std::uint16_t command = 0;
};

// The accelerators of an 'ACCL' resource; none when missing or damaged.
std::vector<Accelerator> LoadAccelerators(int id);

// The menus of one window system. Menus live until DestroyMenu, or until this object
// goes; a menu set on a window is destroyed with the window.
class CMenus {
 public:
  explicit CMenus(CWindowSystem& ws);
  ~CMenus();
  CMenus(const CMenus&) = delete;
  CMenus& operator=(const CMenus&) = delete;

  Hmenu CreateMenu();       // a bar
  Hmenu CreatePopupMenu();  // a pop-up
  Hmenu LoadMenu(int id);   // from a 'MENU' resource; 0 when missing or damaged
  bool DestroyMenu(Hmenu menu);  // with its submenus
  bool IsMenu(Hmenu menu) const;

  // idOrPopup is the command, or the submenu with MF_POPUP. Position ~0u appends.
  bool AppendMenu(Hmenu menu, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text);
  bool InsertMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text);
  bool ModifyMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text);
  bool DeleteMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags);  // destroys a submenu
  bool RemoveMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags);  // keeps a submenu

  int GetMenuItemCount(Hmenu menu) const;               // -1 when not a menu
  int GetMenuItemID(Hmenu menu, int position) const;    // -1 for a submenu or nothing
  // An item's id may be wider than the 16 bits a WM_COMMAND carries: such an item is found
  // by its whole id and answers it as its id. This answers the whole id of the item of the
  // menu (or its submenus) whose id's low word is id; id itself when there is none.
  std::uint32_t WideCommand(Hmenu menu, std::uint32_t id) const;
  Hmenu GetSubMenu(Hmenu menu, int position) const;
  // The previous state (MF_GRAYED | MF_DISABLED, or MF_CHECKED), -1 when there is no item.
  int EnableMenuItem(Hmenu menu, std::uint32_t item, std::uint32_t flags);
  int CheckMenuItem(Hmenu menu, std::uint32_t item, std::uint32_t flags);
  // Checks item check with a radio mark and clears first..last else (one menu level).
  bool CheckMenuRadioItem(Hmenu menu, std::uint32_t first, std::uint32_t last, std::uint32_t check,
                          std::uint32_t flags);
  int GetMenuState(Hmenu menu, std::uint32_t item, std::uint32_t flags) const;  // -1: none
  std::string GetMenuString(Hmenu menu, std::uint32_t item, std::uint32_t flags) const;
  bool SetMenuItemData(Hmenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t data);
  std::uintptr_t GetMenuItemData(Hmenu menu, std::uint32_t item, std::uint32_t flags) const;

  // The bar of a top-level window (0 removes it; the old one is not destroyed).
  bool SetMenu(Hwnd hwnd, Hmenu menu);
  Hmenu GetMenu(Hwnd hwnd) const;
  bool DrawMenuBar(Hwnd hwnd);
  // Where an item of the window's bar lies on the screen; empty when there is none.
  Rect GetMenuItemRect(Hwnd hwnd, int position);

  // Shows a pop-up at a screen point and tracks it until a choice or a cancel. Answers the
  // command with TPM_RETURNCMD (0 when cancelled), else whether a command was posted.
  int TrackPopupMenu(Hmenu menu, std::uint32_t flags, Point screen, Hwnd owner);
  // Opens the bar's menu at position (keyboard or click), as Alt+mnemonic does.
  void TrackMenuBar(Hwnd hwnd, int position);

  // Runs an accelerator for a key message: sends WM_INITMENU to the window with a bar,
  // then WM_COMMAND(MakeWParam(command, 1)) unless the command is a greyed or disabled
  // item of the bar. True when msg was an accelerator (then it is not to be dispatched).
  bool TranslateAccelerator(Hwnd hwnd, const std::vector<Accelerator>& table, const Msg& msg);

  // Layout constants: item heights and the bar's item padding, in pixels.
  static constexpr int kItemHeight = 20, kSeparatorHeight = 8, kBarPadding = 7, kCheckWidth = 22;

 private:
  struct Item;
  struct Menu;
  struct Tracking;

  Menu* Find(Hmenu menu);
  const Menu* Find(Hmenu menu) const;
  // The menu holding the item and its position there (searching submenus by command).
  std::pair<Menu*, int> Locate(Hmenu menu, std::uint32_t item, std::uint32_t flags);
  std::pair<const Menu*, int> Locate(Hmenu menu, std::uint32_t item, std::uint32_t flags) const;
  Hmenu NewMenu(bool bar);
  bool MakeItem(Item& item, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text);
  bool ReadItems(Hmenu menu, class CResourceReader& reader, int depth);

  void PaintBar(Hwnd hwnd, CWindowDC& dc, const Rect& band);
  std::vector<Rect> BarItemRects(Hwnd hwnd, Hmenu bar);
  void LayOut(Tracking& t);
  void PaintPopup(Hwnd popup, CWindowDC& dc);
  int Track(Hmenu menu, std::uint32_t flags, Point screen, Hwnd owner, Hwnd barWindow, int& barMove);
  int ItemAt(const Tracking& t, Point client) const;
  void Hover(Tracking& t, int index);
  bool Choosable(const Item& item) const;
  void InstallBarHandler(Hwnd hwnd);

  CWindowSystem& mWs;
  std::map<Hmenu, std::unique_ptr<Menu>> mMenus;
  std::map<Hwnd, Hmenu> mBars;
  std::map<Hwnd, Tracking*> mPopups;  // pop-up windows being tracked
  Hmenu mNextMenu = 0x1000;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);  // bar windows may outlive this
  bool mCancelled = false;  // the menu being tracked ended on WM_CANCELMODE
  bool mCues = false;       // the menus open were opened from the keyboard: mnemonics underlined
  Hwnd mOpenBar = 0;  // the window whose bar menu is open
  int mOpenBarItem = -1;
};

#include "platform/window/menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/window/owner_draw.h"
#include "platform/window/resources.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_test_fixture.h"

using Trace = std::vector<std::string>;

namespace {

std::uint32_t Argb(ColourRef c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

class MenusTest : public WindowTest {
 protected:
  MenusTest() { RegisterWindowResources(); }

  Hwnd MakeMain() { return Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400}); }

  // Runs the queue as a program's loop does, accelerators first, until input is spent.
  void RunLoop(Hwnd main, const std::vector<Accelerator>& table = {}) {
    Msg m;
    while (ws.GetMessage(m) > 0) {
      if (menus.TranslateAccelerator(main, table, m)) continue;
      ws.TranslateMessage(m);
      ws.DispatchMessage(m);
    }
  }

  // The WM_COMMAND messages the owner received, as "command/source".
  Trace RecordCommands(Hwnd h) {
    On(h, WM_COMMAND, [this](Hwnd, WParam w, LParam) {
      commands.push_back(std::to_string(LowWord(w)) + "/" + std::to_string(HighWord(w)));
      return 0;
    });
    return {};
  }

  CMenus menus{ws};
  Trace commands;
};

// Items are found by command through every submenu, or by position in one menu; each
// state call answers the state it replaced, and -1 for an item that is not there.
TEST_F(MenusTest, StatesByCommandAndPosition) {
  const Hmenu bar = menus.LoadMenu(128);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(menus.GetMenuItemCount(bar), 3);
  const Hmenu file = menus.GetSubMenu(bar, 0);
  EXPECT_EQ(menus.GetMenuItemID(file, 0), 101);
  EXPECT_EQ(menus.GetMenuItemID(file, 4), -1);  // the "Recent" submenu
  EXPECT_EQ(menus.GetMenuString(bar, 101, MF_BYCOMMAND), "&New\tCtrl+N");

  EXPECT_EQ(menus.EnableMenuItem(bar, 103, MF_GRAYED), 0);
  EXPECT_EQ(menus.EnableMenuItem(bar, 103, MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(menus.GetMenuState(bar, 110, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);  // two levels down
  EXPECT_EQ(menus.EnableMenuItem(file, 2, MF_BYPOSITION | MF_DISABLED), 0);
  EXPECT_EQ(menus.GetMenuState(bar, 103, MF_BYCOMMAND) & MF_DISABLED, MF_DISABLED);
  EXPECT_EQ(menus.CheckMenuItem(bar, 301, MF_UNCHECKED), static_cast<int>(MF_CHECKED));
  EXPECT_EQ(menus.CheckMenuItem(bar, 999, MF_CHECKED), -1);
  EXPECT_EQ(menus.EnableMenuItem(file, 40, MF_BYPOSITION), -1);

  ASSERT_TRUE(menus.CheckMenuRadioItem(bar, 311, 312, 312, MF_BYCOMMAND));
  EXPECT_EQ(menus.GetMenuState(bar, 311, MF_BYCOMMAND) & MF_CHECKED, 0);
  EXPECT_EQ(menus.GetMenuState(bar, 312, MF_BYCOMMAND) & (MF_CHECKED | MFT_RADIOCHECK), MF_CHECKED | MFT_RADIOCHECK);
  EXPECT_FALSE(menus.CheckMenuRadioItem(bar, 311, 312, 101, MF_BYCOMMAND));  // not in the range's menu

  // Renaming keeps the item's data; inserting by command goes before that item.
  ASSERT_TRUE(menus.SetMenuItemData(bar, 102, MF_BYCOMMAND, 12600 + 7));
  ASSERT_TRUE(menus.ModifyMenu(bar, 102, MF_BYCOMMAND, 102, "&Open Document...\tCtrl+O"));
  EXPECT_EQ(menus.GetMenuItemData(bar, 102, MF_BYCOMMAND), 12607u);
  ASSERT_TRUE(menus.InsertMenu(bar, 102, MF_BYCOMMAND, 150, "Import"));
  EXPECT_EQ(menus.GetMenuItemID(file, 1), 150);
  ASSERT_TRUE(menus.DeleteMenu(file, 5, MF_BYPOSITION));  // "Recent" and its submenu go
  EXPECT_EQ(menus.GetMenuState(bar, 110, MF_BYCOMMAND), -1);
  EXPECT_TRUE(menus.DestroyMenu(bar));
  EXPECT_FALSE(menus.IsMenu(file));
}

// A pop-up tracked by keys: INITMENU before it shows, MENUSELECT as the selection moves
// (skipping the separator and the greyed item), and the chosen command posted to the
// owner, where it is taken back from the queue.
TEST_F(MenusTest, PopupCommandIsTakenBackFromTheQueue) {
  const Hwnd main = MakeMain();
  ws.RunUntilIdle();
  const Hmenu popup = menus.CreatePopupMenu();
  menus.AppendMenu(popup, MF_STRING, 11, "Cash");
  menus.AppendMenu(popup, MF_SEPARATOR, 0, "");
  menus.AppendMenu(popup, MF_GRAYED, 12, "Cheque");
  menus.AppendMenu(popup, MF_STRING, 13, "&Card");
  TraceOnly({WM_INITMENU, WM_MENUSELECT, WM_COMMAND});
  TakeTrace();
  host.Key(VK_DOWN);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  EXPECT_EQ(menus.TrackPopupMenu(popup, TPM_RIGHTBUTTON, {200, 200}, main), 1);
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_INITMENU", "main WM_MENUSELECT", "main WM_MENUSELECT", "main WM_MENUSELECT"}));
  Msg taken;
  ASSERT_TRUE(ws.PeekMessage(taken, main, WM_COMMAND, WM_COMMAND, true));
  EXPECT_EQ(LowWord(taken.wParam), 13);
  EXPECT_FALSE(ws.PeekMessage(taken, main, WM_COMMAND, WM_COMMAND, true));
  EXPECT_EQ(ws.FindWindow("#32768", ""), 0u);  // the pop-up is gone

  // The mnemonic chooses at once; Escape and a click outside choose nothing.
  host.Key('C');
  EXPECT_EQ(menus.TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, {200, 200}, main), 13);
  host.Key(VK_ESCAPE);
  EXPECT_EQ(menus.TrackPopupMenu(popup, TPM_RETURNCMD, {200, 200}, main), 0);
  host.Click({10, 10});
  EXPECT_EQ(menus.TrackPopupMenu(popup, 0, {200, 200}, main), 0);
  EXPECT_FALSE(ws.PeekMessage(taken, main, WM_COMMAND, WM_COMMAND, true));
}

// The program's windows lose the focus to another program's, or the owner moves: the menu
// open closes, and the menus it opened from with it; nothing is chosen.
TEST_F(MenusTest, LosingTheFocusOrMovingTheOwnerClosesEveryMenuOpen) {
  const Hwnd main = MakeMain();
  ws.RunUntilIdle();
  const Hmenu popup = menus.CreatePopupMenu();
  const Hmenu sub = menus.CreatePopupMenu();
  menus.AppendMenu(sub, MF_STRING, 31, "Inner");
  menus.AppendMenu(popup, MF_POPUP, sub, "&More");
  menus.AppendMenu(popup, MF_STRING, 32, "Outer");
  HostEvent deactivate;
  deactivate.kind = HostEvent::Kind::kDeactivate;
  HostEvent moved;
  moved.kind = HostEvent::Kind::kPlaced;
  moved.window = main;
  moved.rect = ws.GetWindowRect(main).Offset(30, 0);
  for (const HostEvent& event : {deactivate, moved}) {
    host.Key('M');        // the submenu opens
    host.DisplayEvent(event, 10);
    host.Key(VK_DOWN, 0, 10);  // would choose Outer, were the menus still open
    host.Key(VK_RETURN);
    EXPECT_EQ(menus.TrackPopupMenu(popup, TPM_RETURNCMD, {200, 200}, main), 0);
    EXPECT_EQ(ws.FindWindow("#32768", ""), 0u);
    ws.RunUntilIdle();
  }
}

// Clicks: a greyed item cannot be chosen, an enabled one can; items lie one below the
// other from the pop-up's top, inside its one-pixel border.
TEST_F(MenusTest, ClickChoosesOnlyEnabledItems) {
  const Hwnd main = MakeMain();
  ws.RunUntilIdle();
  const Hmenu popup = menus.CreatePopupMenu();
  menus.AppendMenu(popup, MF_GRAYED, 21, "Greyed");
  menus.AppendMenu(popup, MF_STRING, 22, "Enabled");
  host.Click({205, 211});  // greyed: nothing happens
  host.Click({205, 231});
  EXPECT_EQ(menus.TrackPopupMenu(popup, TPM_RETURNCMD, {200, 200}, main), 22);
}

// An id wider than a WM_COMMAND's 16 bits is the item's id for enabling, marking and
// choosing; the posted command carries its low word, which WideCommand widens again.
TEST_F(MenusTest, AWideCommandIsChosenEnabledAndWidenedWhole) {
  const Hwnd main = MakeMain();
  ws.RunUntilIdle();
  const Hmenu popup = menus.CreatePopupMenu();
  const Hmenu layout = menus.CreatePopupMenu();
  menus.AppendMenu(layout, MF_GRAYED, 316874, "&Simple");
  menus.AppendMenu(layout, MF_GRAYED, 316875, "Show &Analysis Fields");
  menus.AppendMenu(popup, MF_STRING, 7, "Select &All");
  menus.AppendMenu(popup, MF_POPUP, layout, "La&yout");
  EXPECT_EQ(menus.GetMenuItemID(layout, 1), 316875);
  EXPECT_EQ(menus.EnableMenuItem(popup, 316875, MF_BYCOMMAND | MF_ENABLED), int(MF_GRAYED));
  EXPECT_EQ(menus.GetMenuState(popup, 316875, MF_BYCOMMAND) & MF_GRAYED, 0);
  EXPECT_EQ(menus.GetMenuState(popup, 316875 & 0xFFFF, MF_BYCOMMAND), -1) << "the low word is not its id";
  EXPECT_EQ(menus.WideCommand(popup, 316875 & 0xFFFF), 316875u);
  EXPECT_EQ(menus.WideCommand(popup, 7), 7u);
  host.Key('Y');
  host.Key('A');
  EXPECT_EQ(menus.TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, {200, 200}, main), 316875);
  host.Key('Y');
  host.Key('A');
  EXPECT_EQ(menus.TrackPopupMenu(popup, 0, {200, 200}, main), 1);
  Msg taken;
  ASSERT_TRUE(ws.PeekMessage(taken, main, WM_COMMAND, WM_COMMAND, true));
  EXPECT_EQ(menus.WideCommand(popup, LowWord(taken.wParam)), 316875u);
}

// A wide id that is negative as a 32-bit command (the items of a menu numbered into the
// negative range) is chosen from a submenu like any other, not taken for "still tracking".
TEST_F(MenusTest, ANegativeWideCommandIsChosenFromASubmenu) {
  const Hmenu bar = menus.CreateMenu();
  const Hmenu show = menus.CreatePopupMenu();
  const Hmenu tables = menus.CreatePopupMenu();
  const std::int32_t ledger = -(99 * 65536 + 1), link = -(99 * 65536 + 2);
  menus.AppendMenu(tables, MF_STRING, static_cast<std::uint32_t>(ledger), "Ledger");
  menus.AppendMenu(tables, MF_STRING, static_cast<std::uint32_t>(link), "Link");
  menus.AppendMenu(show, MF_POPUP, tables, "Tabl&es");
  menus.AppendMenu(bar, MF_POPUP, show, "S&how");
  const Hwnd main = MakeMain();
  menus.SetMenu(main, bar);
  ws.RunUntilIdle();
  EXPECT_EQ(menus.GetMenuItemID(tables, 1), link);
  EXPECT_EQ(menus.GetMenuString(bar, static_cast<std::uint32_t>(link), MF_BYCOMMAND), "Link");
  host.Key('E');
  host.Key(VK_DOWN);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  EXPECT_EQ(menus.TrackPopupMenu(show, TPM_RETURNCMD | TPM_NONOTIFY, {200, 200}, main), link);
  // From the bar the chosen item is posted; its low word widens back to the whole id.
  RecordCommands(main);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  menus.TrackMenuBar(main, 0);
  RunLoop(main);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(static_cast<std::int32_t>(menus.WideCommand(bar, static_cast<std::uint32_t>(std::stoi(commands[0])))), ledger);
}

// Owner-drawn icon items are measured and drawn by the owner; an item with a column
// break starts a new column at the top.
TEST_F(MenusTest, OwnerDrawnItemsAndColumnBreaks) {
  const Hwnd main = MakeMain();
  ws.RunUntilIdle();
  const Hmenu popup = menus.CreatePopupMenu();
  for (int i = 1; i <= 25; ++i) {
    menus.AppendMenu(popup, MF_OWNERDRAW | (i == 21 ? MF_MENUBREAK : 0), static_cast<std::uintptr_t>(i), "");
    menus.SetMenuItemData(popup, static_cast<std::uint32_t>(i), MF_BYCOMMAND, 12600 + 128);
  }
  On(main, WM_MEASUREITEM, [](Hwnd, WParam, LParam l) {
    auto* m = reinterpret_cast<MeasureItemStruct*>(l);
    m->itemWidth = 40;
    m->itemHeight = 18;
    return 1;
  });
  std::map<std::uint32_t, DrawItemStruct> drawn;
  auto icon = LoadIconImage(128);
  ASSERT_TRUE(icon);
  On(main, WM_DRAWITEM, [&](Hwnd, WParam, LParam l) {
    auto* d = reinterpret_cast<DrawItemStruct*>(l);
    drawn[d->itemId] = *d;
    d->dc->DrawImage(*icon, {d->rcItem.left, d->rcItem.top});
    return 1;
  });
  Hwnd shown = 0;
  Rect shownClient;
  On(main, WM_MENUSELECT, [&](Hwnd, WParam w, LParam) {
    if (HighWord(w) != 0xFFFF && !shown) {
      shown = ws.FindWindow("#32768", "");
      ws.UpdateWindow(shown);
      shownClient = ws.GetClientRect(shown);
    }
    return 0;
  });
  host.Key(VK_DOWN);
  host.Key(VK_ESCAPE);
  menus.TrackPopupMenu(popup, 0, {100, 100}, main);
  ASSERT_EQ(drawn.size(), 25u);
  EXPECT_EQ(drawn[1].ctlType, ODT_MENU);
  EXPECT_EQ(drawn[1].itemData, 12600u + 128);
  EXPECT_EQ(drawn[1].rcItem, (Rect{CMenus::kCheckWidth, 0, 62, 18}));
  EXPECT_EQ(drawn[20].rcItem.top, 19 * 18);
  EXPECT_EQ(drawn[21].rcItem, (Rect{62 + CMenus::kCheckWidth, 0, 124, 18}));  // the second column
  EXPECT_EQ(drawn[25].rcItem.top, 4 * 18);
  ASSERT_NE(shown, 0u);
  EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, ODS_SELECTED);  // Down selected the first
  EXPECT_EQ(shownClient, (Rect{0, 0, 124, 360}));
}

// The bar takes its band above the client area; Alt+F sends INITMENU and opens File;
// Right moves to the next menu; a click on the bar opens the menu under it; a greyed
// item of the bar refuses its accelerator.
// A menu opened from the keyboard underlines the letters that choose its items (and the
// bar's); the same menu opened by a click shows none: the two pictures differ only in
// lines of the text's colour.
TEST_F(MenusTest, MenusOpenedFromTheKeyboardUnderlineTheirLetters) {
  const Hwnd main = MakeMain();
  ASSERT_TRUE(menus.SetMenu(main, menus.LoadMenu(128)));
  ws.RunUntilIdle();
  const Rect band = ws.GetMenuBandRect(main);
  std::vector<std::unique_ptr<ImageSurface>> pictures;
  const auto openAndGrab = [&](const std::function<void()>& open) {
    // While the menu is tracked a timer copies its picture, then Escape closes it.
    ws.SetTimer(main, 9, 50, [&](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      w.KillTimer(main, 9);
      const Hwnd popup = w.FindWindow("#32768", "");
      if (ImageSurface* image = popup ? w.GetWindowImage(popup) : nullptr) pictures.push_back(DecodeImage(image->EncodePNG()));
      host.Key(VK_ESCAPE);
    });
    open();
    RunLoop(main);
  };
  openAndGrab([&] {
    host.KeyDown(VK_MENU);
    host.Key('F');
    host.KeyUp(VK_MENU);
  });
  openAndGrab([&] { host.Click({band.left + 5, band.top + 5}); });
  ASSERT_EQ(pictures.size(), 2u);
  ImageSurface& keyed = *pictures[0];
  ImageSurface& clicked = *pictures[1];
  ASSERT_EQ(keyed.Width(), clicked.Width());
  int underlined = 0, other = 0;
  const std::uint32_t text = Argb(ws.GetSysColor(COLOR_MENUTEXT));
  for (int y = 0; y < keyed.Height(); ++y)
    for (int x = 0; x < keyed.Width(); ++x)
      if (keyed.Pixel(x, y) != clicked.Pixel(x, y)) (keyed.Pixel(x, y) == text ? underlined : other) += 1;
  EXPECT_GT(underlined, 10);
  EXPECT_EQ(other, 0);
}

TEST_F(MenusTest, MenuBarKeysClicksAndAccelerators) {
  const Hwnd main = MakeMain();
  const Rect before = ws.GetClientRect(main);
  const Hmenu bar = menus.LoadMenu(128);
  ASSERT_TRUE(menus.SetMenu(main, bar));
  EXPECT_EQ(ws.GetClientRect(main).Height(), before.Height() - GetSysMetricValue(SM_CYMENU));
  ws.RunUntilIdle();
  const Rect band = ws.GetMenuBandRect(main);
  ASSERT_FALSE(band.IsEmpty());
  const Point clientOnScreen = ws.ClientToScreen(main, {0, 0});
  EXPECT_EQ(band.bottom, clientOnScreen.y);
  const Rect window = ws.GetWindowRect(main);
  ImageSurface& image = *ws.GetWindowImage(main);
  EXPECT_EQ(image.Pixel(band.right - window.left - 2, band.top - window.top + 2), Argb(ws.GetSysColor(COLOR_MENUBAR)));

  RecordCommands(main);
  TraceOnly({WM_INITMENU});
  TakeTrace();
  host.KeyDown(VK_MENU);
  host.Key('F');
  host.KeyUp(VK_MENU);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  RunLoop(main);
  EXPECT_EQ(TakeTrace(), (Trace{"main WM_INITMENU"}));
  EXPECT_EQ(commands, (Trace{"101/0"}));

  // A child with the focus leaves the access keys to its window's bar.
  const Hwnd child = Make("child", WS_CHILD | WS_VISIBLE, {10, 10, 60, 40}, main);
  ws.SetFocus(child);
  commands.clear();
  host.KeyDown(VK_MENU);
  host.Key('F');
  host.KeyUp(VK_MENU);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  RunLoop(main);
  EXPECT_EQ(commands, (Trace{"101/0"}));
  ws.DestroyWindow(child);

  commands.clear();
  host.Key(VK_F10);
  host.Key(VK_RIGHT);
  host.Key(VK_DOWN);
  host.Key(VK_RETURN);
  RunLoop(main);
  EXPECT_EQ(commands, (Trace{"201/0"}));

  commands.clear();
  host.Click({band.left + 5, band.top + 5});
  host.Click({band.left + 10, band.bottom + 11});
  RunLoop(main);
  EXPECT_EQ(commands, (Trace{"101/0"}));
  // The second item of the bar where GetMenuItemRect has it: its first command.
  const Rect second = menus.GetMenuItemRect(main, 1);
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_EQ(second.top, band.top);
  EXPECT_EQ(menus.GetMenuItemRect(main, menus.GetMenuItemCount(bar)), Rect{});
  commands.clear();
  host.Click({(second.left + second.right) / 2, band.top + 5});
  host.Click({second.left + 10, band.bottom + 11});
  RunLoop(main);
  EXPECT_EQ(commands, (Trace{"201/0"}));

  const std::vector<Accelerator> table = LoadAccelerators(128);
  ASSERT_EQ(table.size(), 6u);
  menus.EnableMenuItem(bar, 103, MF_GRAYED);
  commands.clear();
  for (int key : {'N', 'S'}) {
    host.KeyDown(VK_CONTROL);
    host.Key(key);
    host.KeyUp(VK_CONTROL);
  }
  host.KeyDown(VK_SHIFT);
  host.Key(VK_F10);
  host.KeyUp(VK_SHIFT);
  host.Key(VK_DELETE);
  RunLoop(main, table);
  EXPECT_EQ(commands, (Trace{"101/1", "301/1", "202/1"}));
  ws.DestroyWindow(main);
  EXPECT_FALSE(menus.IsMenu(bar));  // the bar went with its window
}

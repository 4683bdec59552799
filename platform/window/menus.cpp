/*
 * Keeps menus as handles to item lists, builds them from resources or by calls, and shows them as
 * a window's menu bar or as pop-ups. Most item calls go through Locate, which turns a command or
 * position into a menu and an index. A window with a bar gets a replaced procedure that turns
 * clicks and mnemonic keys into TrackMenuBar, which opens submenus with Track. Track runs its own
 * message loop, calls itself for nested menus and returns the command chosen. Owners are sent
 * messages on the way and may change menus in them, so Track looks its menu up again on each
 * round.
 */
#include "platform/window/menus.h"

#include <algorithm>
#include <cctype>

#include "platform/window/device_context.h"
#include "platform/window/mnemonics.h"
#include "platform/window/modal_loop.h"
#include "platform/window/owner_draw.h"
#include "platform/window/resources.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"

namespace {

// MakeItem stores just these two groups of bits, so flags that steer a call, such as
// MF_BYPOSITION, do not end up in an item.
constexpr std::uint32_t kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;
constexpr std::uint32_t kTypeBits = MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MFT_RADIOCHECK | MF_SEPARATOR;
constexpr const char* kPopupClass = "#32768";
// LoadMenu starts at depth 0, so a resource may hold eight levels of pop-ups below the root; one
// level more makes the whole load fail.
constexpr int kMaxMenuDepth = 8;

// Cuts an item's text into label and shortcut: "&Open\tCtrl+O" gives "Open" and "Ctrl+O". Marks
// are taken out of the label alone, and without a tab the shortcut is empty.
std::pair<std::string, std::string> SplitAtTab(std::string_view text) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return {StripMnemonic(text), {}};
  return {StripMnemonic(text.substr(0, tab)), std::string(text.substr(tab + 1))};
}

// An item's label (its "&" marks taken out) at the top left given; with the keyboard's cues
// the marked letter is underlined, one pixel below the font's baseline.
void DrawLabel(CWindowDC& dc, Point at, std::string_view marked, bool cues) {
  const std::string shown = StripMnemonic(marked.substr(0, marked.find('\t')));
  dc.TextOut(at, shown);
  // The offset counts in the text without marks, as it is used to cut shown. For "E&xit" the
  // letter starts at 1, so the line begins after the width of "E" and is as wide as "x".
  const MnemonicSpan letter = MarkedLetter(marked.substr(0, marked.find('\t')));
  if (!cues || letter.length == 0) return;
  const int height = dc.GetTextExtent(shown).y;
  const int left = at.x + dc.GetTextExtent(shown.substr(0, letter.offset)).x;
  const int width = dc.GetTextExtent(shown.substr(letter.offset, letter.length)).x;
  const int baseline = at.y + height * 4 / 5;  // DejaVu Sans: ascent 0.93 of a line box of 1.16 em
  dc.FillRect({left, baseline + 1, left + width, baseline + 2}, dc.GetTextColor());
}

}  // namespace

// An item is a command, a submenu or a separator. A submenu is held by handle, with 0 for none,
// and destroying the menu that holds it destroys it too.
struct CMenus::Item {
  std::uint32_t flags = 0;
  std::uint32_t command = 0;
  std::uint32_t wide = 0;  // the id as given when it does not fit the 16 bits of command
  Hmenu submenu = 0;
  std::string text;
  std::uintptr_t data = 0;
};

struct CMenus::Menu {
  bool bar = false;
  std::vector<Item> items;
};

// The state of one open pop-up. It lives on the stack of the Track call that shows it, and mPopups
// points to it for painting, so the entry must be gone before that call returns.
struct CMenus::Tracking {
  Hmenu menu = 0;
  Hwnd popup = 0;
  Hwnd owner = 0;
  std::uint32_t flags = 0;
  std::vector<Rect> rects;  // client coordinates of the pop-up, one per item
  Point size;
  // An index into the menu's items, or -1 while nothing is highlighted.
  int hover = -1;
};

// The data is a 16-bit count followed by flags (8 bits), key and command (16 bits each). Data that
// ends early gives an empty table, not the part read so far.
std::vector<Accelerator> LoadAccelerators(int id) {
  CResourceReader reader(WindowResource("ACCL", id));
  std::vector<Accelerator> table(reader.U16());
  for (Accelerator& a : table) {
    a.flags = reader.U8();
    a.key = reader.U16();
    a.command = reader.U16();
  }
  if (!reader.ok()) return {};
  return table;
}

CMenus::CMenus(CWindowSystem& ws) : mWs(ws) {
  WindowClass popup;
  popup.name = kPopupClass;
  popup.proc = [this](CWindowSystem& w, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    // Claims the background as erased, because PaintPopup fills the whole client area itself and a
    // separate erase would only flicker.
    if (m == WM_ERASEBKGND) return 1;
    if (m == WM_GETMINMAXINFO) {
      AllowAnySize(lp);
      return 0;
    }
    if (m != WM_PAINT) return w.DefWindowProc(h, m, wp, lp);
    PaintStruct ps;
    if (CWindowDC* dc = w.BeginPaint(h, ps)) PaintPopup(h, *dc);
    w.EndPaint(h, ps);
    return 0;
  };
  mWs.RegisterClass(popup);
  mWs.SetBandPainter([this](Hwnd h, CWindowDC& dc, const Rect& band) { PaintBar(h, dc, band); });
}

// Window procedures installed for menu bars can outlive this object. They share the flag cleared
// here and pass messages straight on once it is false. The band painter holds a pointer to this
// object, so it is taken out as well.
CMenus::~CMenus() {
  *mAlive = false;
  mWs.SetBandPainter({});
}

CMenus::Menu* CMenus::Find(Hmenu menu) {
  auto found = mMenus.find(menu);
  return found == mMenus.end() ? nullptr : found->second.get();
}

const CMenus::Menu* CMenus::Find(Hmenu menu) const {
  auto found = mMenus.find(menu);
  return found == mMenus.end() ? nullptr : found->second.get();
}

// Handles count upwards and are not put back into use on destruction, so an old handle finds no
// menu instead of somebody else's.
Hmenu CMenus::NewMenu(bool bar) {
  const Hmenu h = mNextMenu++;
  mMenus[h] = std::make_unique<Menu>();
  mMenus[h]->bar = bar;
  return h;
}

Hmenu CMenus::CreateMenu() { return NewMenu(true); }
Hmenu CMenus::CreatePopupMenu() { return NewMenu(false); }
bool CMenus::IsMenu(Hmenu menu) const { return Find(menu) != nullptr; }

// The submenu handles are copied first, because erasing the menu frees its items. Erasing before
// the recursion also ends it for a menu that contains itself: the second visit finds nothing and
// returns.
bool CMenus::DestroyMenu(Hmenu menu) {
  Menu* m = Find(menu);
  if (m == nullptr) return false;
  std::vector<Hmenu> submenus;
  for (const Item& item : m->items)
    if (item.submenu) submenus.push_back(item.submenu);
  mMenus.erase(menu);
  for (Hmenu sub : submenus) DestroyMenu(sub);
  return true;
}

// Reads a 16-bit item count and then the items. A pop-up's own list follows directly after its
// record, so the nested call must consume it before the next item is read. After a failure the
// items already added stay in place, and LoadMenu destroys the whole menu.
bool CMenus::ReadItems(Hmenu menu, CResourceReader& reader, int depth) {
  const int count = reader.U16();
  for (int i = 0; i < count && reader.ok(); ++i) {
    const std::uint32_t flags = reader.U16();
    const std::uint32_t command = reader.U32();
    const std::uintptr_t data = reader.U32();
    const std::string text = reader.PString();
    Hmenu sub = 0;
    if (flags & MF_POPUP) {
      if (depth >= kMaxMenuDepth) return false;
      sub = CreatePopupMenu();
      // The submenu is not attached to its parent yet, so destroying the parent would not reach
      // it; it has to be destroyed here.
      if (!ReadItems(sub, reader, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
    }
    AppendMenu(menu, flags, sub ? sub : command, text);
    // AppendMenu takes no item data, so the data is set afterwards on the last position, which is
    // the item just added.
    if (data) SetMenuItemData(menu, static_cast<std::uint32_t>(GetMenuItemCount(menu) - 1), MF_BYPOSITION, data);
  }
  return reader.ok();
}

Hmenu CMenus::LoadMenu(int id) {
  const std::string_view bytes = WindowResource("MENU", id);
  if (bytes.empty()) return 0;
  CResourceReader reader(bytes);
  // The resource opens with a 16-bit word, where 1 means a menu bar; the item list comes next.
  // Loading gives the complete menu or 0.
  const Hmenu menu = NewMenu(reader.U16() == 1);
  if (!ReadItems(menu, reader, 0)) {
    DestroyMenu(menu);
    return 0;
  }
  return menu;
}

// Fills an item from the arguments that adding and modifying share. With MF_POPUP the value must
// be the handle of an existing menu, or the call fails; a separator ignores it. Callers build into
// a local item, so a failure leaves the menu as it was.
bool CMenus::MakeItem(Item& item, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text) {
  item.flags = flags & (kStateBits | kTypeBits);
  item.text = std::string(text);
  item.command = 0;
  item.wide = 0;
  item.submenu = 0;
  if (flags & MF_POPUP) {
    if (!IsMenu(static_cast<Hmenu>(idOrPopup))) return false;
    item.submenu = static_cast<Hmenu>(idOrPopup);
  } else if (!(flags & MF_SEPARATOR)) {
    item.command = static_cast<std::uint32_t>(idOrPopup & 0xFFFF);
    // WM_COMMAND has room for 16 bits, so a larger id is kept twice: 70000 gives command 4464 and
    // wide 70000. WideCommand leads back from the first to the second.
    if (idOrPopup > 0xFFFF && idOrPopup <= 0xFFFFFFFF) item.wide = static_cast<std::uint32_t>(idOrPopup);
  }
  return true;
}

bool CMenus::AppendMenu(Hmenu menu, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text) {
  // InsertMenu clamps the position to the number of items, so the largest unsigned value means the
  // end.
  return InsertMenu(menu, ~0u, flags | MF_BYPOSITION, idOrPopup, text);
}

bool CMenus::InsertMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t idOrPopup,
                        std::string_view text) {
  Menu* target = Find(menu);
  int position = 0;
  if (target == nullptr) return false;
  if (flags & MF_BYPOSITION) {
    // Compared as 64-bit values so that ~0u stays large: with three items, min(4294967295, 3) is
    // 3.
    position = std::min<std::int64_t>(item, static_cast<std::int64_t>(target->items.size()));
  } else {
    auto [holder, at] = Locate(menu, item, MF_BYCOMMAND);
    if (holder == nullptr) {
      position = static_cast<int>(target->items.size());  // an unknown command appends
    } else {
      // Locate searches submenus too, so the new item may go into a nested menu, in front of the
      // command named.
      target = holder;
      position = at;
    }
  }
  Item made;
  if (!MakeItem(made, flags, idOrPopup, text)) return false;
  target->items.insert(target->items.begin() + position, made);
  return true;
}

// Replaces the item with a newly built one and carries over just its data. State is not kept: a
// checked item loses its mark unless flags has MF_CHECKED.
bool CMenus::ModifyMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t idOrPopup,
                        std::string_view text) {
  auto [holder, at] = Locate(menu, item, flags);
  if (holder == nullptr) return false;
  Item changed;
  if (!MakeItem(changed, flags, idOrPopup, text)) return false;
  changed.data = holder->items[at].data;
  holder->items[at] = changed;
  return true;
}

// Takes the item out but leaves its submenu alive, so the caller can attach it elsewhere or
// destroy it. DeleteMenu is the call that destroys the submenu as well.
bool CMenus::RemoveMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags) {
  auto [holder, at] = Locate(menu, item, flags);
  if (holder == nullptr) return false;
  holder->items.erase(holder->items.begin() + at);
  return true;
}

bool CMenus::DeleteMenu(Hmenu menu, std::uint32_t item, std::uint32_t flags) {
  auto [holder, at] = Locate(menu, item, flags);
  if (holder == nullptr) return false;
  // Must be read before the erase, after which the same index means the following item or none.
  const Hmenu sub = holder->items[at].submenu;
  holder->items.erase(holder->items.begin() + at);
  if (sub) DestroyMenu(sub);
  return true;
}

std::pair<CMenus::Menu*, int> CMenus::Locate(Hmenu menu, std::uint32_t item, std::uint32_t flags) {
  auto [found, at] = static_cast<const CMenus*>(this)->Locate(menu, item, flags);
  return {const_cast<Menu*>(found), at};
}

// Finds an item and the menu that holds it; the index belongs to the returned menu, which need not
// be the one passed. A position is looked up in the given menu alone. A command is searched depth
// first, in item order, and the first match wins. Separators and items that open submenus do not
// match by command. Failure gives a null menu and -1.
std::pair<const CMenus::Menu*, int> CMenus::Locate(Hmenu menu, std::uint32_t item, std::uint32_t flags) const {
  const Menu* m = Find(menu);
  if (m == nullptr) return {nullptr, -1};
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return {nullptr, -1};
    return {m, static_cast<int>(item)};
  }
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!it.submenu && !(it.flags & MF_SEPARATOR) && (it.wide ? it.wide : it.command) == item)
      return {m, static_cast<int>(i)};
    if (it.submenu) {
      auto inner = Locate(it.submenu, item, flags);
      if (inner.first) return inner;
    }
  }
  return {nullptr, -1};
}

// Gives -1 for an unknown menu, which keeps it apart from an empty one with 0.
int CMenus::GetMenuItemCount(Hmenu menu) const {
  const Menu* m = Find(menu);
  return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

// A negative position becomes a huge unsigned number and fails the range check in Locate. Items
// that open a submenu have no id and also give -1.
int CMenus::GetMenuItemID(Hmenu menu, int position) const {
  auto [m, at] = Locate(menu, static_cast<std::uint32_t>(position), MF_BYPOSITION);
  if (m == nullptr || m->items[at].submenu) return -1;
  const Item& item = m->items[at];
  return static_cast<int>(item.wide ? item.wide : item.command);
}

// Turns the 16 bits carried by WM_COMMAND back into the full id, so 4464 becomes 70000 if the menu
// has that item. Without a match the id comes back unchanged, which is how the recursion tells
// that a submenu had nothing.
std::uint32_t CMenus::WideCommand(Hmenu menu, std::uint32_t id) const {
  const Menu* m = Find(menu);
  for (std::size_t i = 0; m && i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (it.wide && it.command == id) return it.wide;
    if (it.submenu)
      if (const std::uint32_t inner = WideCommand(it.submenu, id); inner != id) return inner;
  }
  return id;
}

Hmenu CMenus::GetSubMenu(Hmenu menu, int position) const {
  auto [m, at] = Locate(menu, static_cast<std::uint32_t>(position), MF_BYPOSITION);
  return m == nullptr ? 0 : m->items[at].submenu;
}

// Both bits are replaced together, so flags with neither of them enables the item. The result is
// the previous pair of bits, 0 for an enabled item and -1 for one not found.
int CMenus::EnableMenuItem(Hmenu menu, std::uint32_t item, std::uint32_t flags) {
  auto [m, at] = Locate(menu, item, flags);
  if (m == nullptr) return -1;
  Item& it = m->items[at];
  const int previous = static_cast<int>(it.flags & (MF_GRAYED | MF_DISABLED));
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

// Clears the mark unless flags has MF_CHECKED; returns the old mark, or -1 when there is no such
// item.
int CMenus::CheckMenuItem(Hmenu menu, std::uint32_t item, std::uint32_t flags) {
  auto [m, at] = Locate(menu, item, flags);
  if (m == nullptr) return -1;
  Item& it = m->items[at];
  const int previous = static_cast<int>(it.flags & MF_CHECKED);
  it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

bool CMenus::CheckMenuRadioItem(Hmenu menu, std::uint32_t first, std::uint32_t last, std::uint32_t check,
                                std::uint32_t flags) {
  auto [m, from] = Locate(menu, first, flags);
  auto [m2, to] = Locate(menu, last, flags);
  auto [m3, chosen] = Locate(menu, check, flags);
  // The three items must lie in the same menu, with the chosen one inside the range; otherwise
  // nothing is changed. By command, Locate could have found them in different submenus.
  if (m == nullptr || m != m2 || m != m3 || from > to || chosen < from || chosen > to) return false;
  for (int i = from; i <= to; ++i) {
    Item& it = m->items[static_cast<std::size_t>(i)];
    if (it.flags & MF_SEPARATOR) continue;
    // For the range 10 to 12 with 11 chosen, 10 and 12 lose their mark and 11 gets it, drawn as a
    // bullet. Separators in between are left alone.
    it.flags &= ~MF_CHECKED;
    if (i == chosen) it.flags |= MF_CHECKED | MFT_RADIOCHECK;
  }
  return true;
}

// Returns -1 for a missing item, so callers must test for that before looking at bits. A submenu
// with three items adds 0x300 to its flags.
int CMenus::GetMenuState(Hmenu menu, std::uint32_t item, std::uint32_t flags) const {
  auto [m, at] = Locate(menu, item, flags);
  if (m == nullptr) return -1;
  const Item& it = m->items[at];
  int state = static_cast<int>(it.flags & (kStateBits | kTypeBits));
  // A submenu's state carries its item count in the high byte.
  if (it.submenu) state |= GetMenuItemCount(it.submenu) << 8;
  return state;
}

std::string CMenus::GetMenuString(Hmenu menu, std::uint32_t item, std::uint32_t flags) const {
  auto [m, at] = Locate(menu, item, flags);
  return m == nullptr ? std::string() : m->items[at].text;
}

bool CMenus::SetMenuItemData(Hmenu menu, std::uint32_t item, std::uint32_t flags, std::uintptr_t data) {
  auto [m, at] = Locate(menu, item, flags);
  if (m == nullptr) return false;
  m->items[at].data = data;
  return true;
}

std::uintptr_t CMenus::GetMenuItemData(Hmenu menu, std::uint32_t item, std::uint32_t flags) const {
  auto [m, at] = Locate(menu, item, flags);
  return m == nullptr ? 0 : m->items[at].data;
}

// The menu bar.

bool CMenus::SetMenu(Hwnd hwnd, Hmenu menu) {
  // Child windows cannot carry a bar, and the handle must be 0 or a live menu. Passing 0 takes the
  // bar away. A menu that is replaced or taken away is not destroyed and stays with the caller.
  if (!mWs.IsWindow(hwnd) || (mWs.GetStyle(hwnd) & WS_CHILD) || (menu && !IsMenu(menu))) return false;
  const bool had = mBars.count(hwnd) != 0;
  if (menu) mBars[hwnd] = menu;
  else mBars.erase(hwnd);
  if (menu && !had) InstallBarHandler(hwnd);
  mWs.SetMenuBand(hwnd, menu ? GetSysMetricValue(SM_CYMENU) : 0);
  return DrawMenuBar(hwnd);
}

Hmenu CMenus::GetMenu(Hwnd hwnd) const {
  auto found = mBars.find(hwnd);
  return found == mBars.end() ? 0 : found->second;
}

bool CMenus::DrawMenuBar(Hwnd hwnd) {
  // An empty rectangle with RDW_FRAME asks for the frame, where the bar lies, without repainting
  // the client area.
  const Rect none;
  return mWs.RedrawWindow(hwnd, &none, nullptr, RDW_FRAME);
}

void CMenus::InstallBarHandler(Hwnd hwnd) {
  // The old procedure is known only after SetWindowProc returns, when the new one already exists.
  // The shared holder lets the new procedure reach a value that is filled in afterwards.
  auto previous = std::make_shared<WndProc>();
  *previous = mWs.SetWindowProc(hwnd, [this, previous, alive = mAlive](CWindowSystem& ws, Hwnd h, std::uint32_t m,
                                                                      WParam wp, LParam lp) -> LResult {
    // This test has to come before any use of members, since the menu object may be gone while the
    // window lives on.
    if (!*alive) return ws.CallWindowProc(*previous, h, m, wp, lp);
    const Hmenu bar = GetMenu(h);
    if (bar && m == WM_NCLBUTTONDOWN && wp == static_cast<WParam>(HTMENU)) {
      const Rect band = ws.GetMenuBandRect(h);
      // The press arrives in screen coordinates, while the item rectangles count from the band's
      // corner. Returning 0 even between items keeps presses on the bar from the previous
      // procedure.
      const Point at{XFromLParam(lp) - band.left, YFromLParam(lp) - band.top};
      const std::vector<Rect> rects = BarItemRects(h, bar);
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(at)) TrackMenuBar(h, static_cast<int>(i));
      return 0;
    }
    // F10 opens the first item; with Alt held, a letter or digit opens the first item marked with
    // it. The limit of 128 comes before isalnum, which accepts only a small range of values. Keys
    // that match nothing go on to the previous procedure.
    if (bar && m == WM_SYSKEYDOWN && (wp == static_cast<WParam>(VK_F10) || (wp < 128 && std::isalnum(static_cast<int>(wp))))) {
      const Menu* menu = Find(bar);
      for (std::size_t i = 0; menu && i < menu->items.size(); ++i) {
        if (wp == static_cast<WParam>(VK_F10) || MnemonicKey(menu->items[i].text) == static_cast<int>(wp)) {
          mCues = true;  // opened from the keyboard: the letters that choose are underlined
          TrackMenuBar(h, static_cast<int>(i));
          mCues = false;
          return 0;
        }
      }
    }
    // The attached menu dies with its window, submenus included. The message is still passed on
    // afterwards, so the previous procedure can do its own cleaning up.
    if (m == WM_NCDESTROY && bar) {
      mBars.erase(h);
      DestroyMenu(bar);
    }
    return ws.CallWindowProc(*previous, h, m, wp, lp);
  });
}

// Lays the items side by side from x 0, each as wide as its label plus padding on both sides. The
// rectangles count from the band's corner: GetMenuItemRect and TrackMenuBar add the band's
// position to get screen coordinates.
std::vector<Rect> CMenus::BarItemRects(Hwnd hwnd, Hmenu bar) {
  std::vector<Rect> rects;
  const Menu* menu = Find(bar);
  if (menu == nullptr) return rects;
  CWindowDC* dc = mWs.GetDC(hwnd);
  const Rect band = mWs.GetMenuBandRect(hwnd);
  int x = 0;
  for (const Item& item : menu->items) {
    const int width = dc->GetTextExtent(StripMnemonic(item.text)).x + 2 * kBarPadding;
    rects.push_back({x, 0, x + width, band.Height()});
    x += width;
  }
  return rects;
}

Rect CMenus::GetMenuItemRect(Hwnd hwnd, int position) {
  const std::vector<Rect> rects = BarItemRects(hwnd, GetMenu(hwnd));
  if (position < 0 || position >= static_cast<int>(rects.size())) return {};
  const Rect band = mWs.GetMenuBandRect(hwnd);
  return rects[static_cast<std::size_t>(position)].Offset(band.left, band.top);
}

void CMenus::PaintBar(Hwnd hwnd, CWindowDC& dc, const Rect& band) {
  const Hmenu bar = GetMenu(hwnd);
  dc.FillRect(band, mWs.GetSysColor(COLOR_MENUBAR));
  const Menu* menu = Find(bar);
  if (menu == nullptr) return;
  const std::vector<Rect> rects = BarItemRects(hwnd, bar);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Item& item = menu->items[i];
    // The window is compared as well as the index, because one menu object serves the bars of
    // several windows.
    const bool open = mOpenBar == hwnd && mOpenBarItem == static_cast<int>(i);
    if (open) dc.FillRect(rects[i], mWs.GetSysColor(COLOR_HIGHLIGHT));
    dc.SetTextColor(mWs.GetSysColor(open ? COLOR_HIGHLIGHTTEXT : (item.flags & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    const Point extent = dc.GetTextExtent(StripMnemonic(item.text));
    DrawLabel(dc, {rects[i].left + kBarPadding, (band.Height() - extent.y) / 2}, item.text, mCues);
  }
}

// Opens the submenu at a bar position and moves along the bar while Left or Right is pressed in
// it. mOpenBar blocks a second start, since messages handled inside Track could lead back here.
// The menu is fetched again on each round, because a handler may have replaced or removed it.
void CMenus::TrackMenuBar(Hwnd hwnd, int position) {
  const Hmenu bar = GetMenu(hwnd);
  if (!bar || mOpenBar) return;
  mWs.SendMessage(hwnd, WM_INITMENU, static_cast<WParam>(bar), 0);
  mOpenBar = hwnd;
  for (;;) {
    const int count = GetMenuItemCount(GetMenu(hwnd));
    if (count <= 0 || position < 0 || position >= count) break;
    const Hmenu current = GetMenu(hwnd);
    mOpenBarItem = position;
    DrawMenuBar(hwnd);
    const Hmenu sub = GetSubMenu(current, position);
    if (!sub) {
      // A command on the bar itself.
      if (Choosable(Find(current)->items[static_cast<std::size_t>(position)]))
        mWs.PostMessage(hwnd, WM_COMMAND, MakeWParam(GetMenuItemID(current, position), 0), 0);
      break;
    }
    const Rect band = mWs.GetMenuBandRect(hwnd);
    const Rect item = BarItemRects(hwnd, current)[static_cast<std::size_t>(position)];
    int barMove = 0;
    // TPM_RETURNCMD brings the command back here instead of posting it in Track's caller. Passing
    // the window as the bar lets Left and Right close the pop-up and set barMove.
    const int command = Track(sub, TPM_RETURNCMD | TPM_NONOTIFY, {band.left + item.left, band.bottom}, hwnd, hwnd, barMove);
    if (command != 0) {
      // Posted, not sent, so the command runs after the pop-up is closed and the bar is drawn
      // normally again.
      mWs.PostMessage(hwnd, WM_COMMAND, MakeWParam(command, 0), 0);
      break;
    }
    if (barMove == 0 || !mWs.IsWindow(hwnd)) break;
    // Adding count keeps the sum from going negative: with four items, Left from position 0 gives
    // (0 - 1 + 4) % 4 = 3, the last one.
    position = (position + barMove + count) % count;
  }
  // Cleared before the redraw, or PaintBar would still show the item as open.
  mOpenBar = 0;
  mOpenBarItem = -1;
  if (mWs.IsWindow(hwnd)) DrawMenuBar(hwnd);
}

// Pop-ups.

bool CMenus::Choosable(const Item& item) const {
  return !(item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// Places the items in columns and works out the client size of the pop-up. While a column is being
// filled just the vertical extents are known; closeColumn then gives its items the widest width.
// Items 60 and 80 wide, then a break and one of 50, give columns from 0 to 80 and 80 to 130, so
// the width is 130.
void CMenus::LayOut(Tracking& t) {
  const Menu* menu = Find(t.menu);
  t.rects.clear();
  CWindowDC* dc = mWs.GetDC(t.popup);
  int x = 0, y = 0, columnStart = 0, columnWidth = 0, height = 0;
  const auto closeColumn = [&] {
    for (std::size_t i = static_cast<std::size_t>(columnStart); i < t.rects.size(); ++i) {
      t.rects[i].left = x;
      t.rects[i].right = x + columnWidth;
    }
    x += columnWidth;
  };
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const Item& item = menu->items[i];
    // A break on the very first item is ignored, as it would close an empty column.
    if (i > 0 && (item.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
      closeColumn();
      columnStart = static_cast<int>(i);
      columnWidth = 0;
      y = 0;
    }
    int width = 0, itemHeight = kItemHeight;
    if (item.flags & MF_SEPARATOR) {
      itemHeight = kSeparatorHeight;
    } else if (item.flags & MF_OWNERDRAW) {
      MeasureItemStruct measure;
      measure.ctlType = ODT_MENU;
      measure.itemId = item.command;
      measure.itemData = item.data;
      // The default height is filled in first, so it stands if the owner leaves it alone. The room
      // for the check mark is added to the width the owner reports.
      measure.itemHeight = kItemHeight;
      mWs.SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&measure));
      width = static_cast<int>(measure.itemWidth) + kCheckWidth;
      itemHeight = static_cast<int>(measure.itemHeight);
    } else {
      const auto [label, shortcut] = SplitAtTab(item.text);
      width = kCheckWidth + dc->GetTextExtent(label).x + 2 * kBarPadding;
      if (!shortcut.empty()) width += dc->GetTextExtent(shortcut).x + 3 * kBarPadding;
      if (item.submenu) width += kBarPadding * 2;
    }
    t.rects.push_back({0, y, 0, y + itemHeight});
    columnWidth = std::max(columnWidth, width);
    y += itemHeight;
    height = std::max(height, y);
  }
  closeColumn();
  // At least one pixel each way, so an empty menu still gets a window with a valid size.
  t.size = {std::max(x, 1), std::max(height, 1)};
}

void CMenus::PaintPopup(Hwnd popup, CWindowDC& dc) {
  auto found = mPopups.find(popup);
  if (found == mPopups.end()) return;
  Tracking& t = *found->second;
  const Menu* menu = Find(t.menu);
  dc.FillRect(mWs.GetClientRect(popup), mWs.GetSysColor(COLOR_MENU));
  if (menu == nullptr) return;
  // Bounded by both lists, because items may have been added or removed since LayOut made the
  // rectangles.
  for (std::size_t i = 0; i < t.rects.size() && i < menu->items.size(); ++i) {
    const Item& item = menu->items[i];
    const Rect r = t.rects[i];
    const bool hot = t.hover == static_cast<int>(i) && !(item.flags & MF_SEPARATOR);
    // MF_MENUBARBREAK draws a line at the left of its column and MF_MENUBREAK does not; the first
    // column gets none.
    if ((item.flags & MF_MENUBARBREAK) && r.left > 0) dc.FillRect({r.left, 0, r.left + 1, t.size.y}, mWs.GetSysColor(COLOR_BTNSHADOW));
    if (item.flags & MF_SEPARATOR) {
      dc.FillRect({r.left + 2, r.top + r.Height() / 2, r.right - 2, r.top + r.Height() / 2 + 1}, mWs.GetSysColor(COLOR_BTNSHADOW));
      continue;
    }
    if (hot) dc.FillRect(r, mWs.GetSysColor(COLOR_HIGHLIGHT));
    const ColourRef text = (item.flags & MF_GRAYED) ? mWs.GetSysColor(COLOR_GRAYTEXT) : mWs.GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (item.flags & MF_CHECKED) {
      const Point c{r.left + kCheckWidth / 2, r.top + r.Height() / 2};
      if (item.flags & MFT_RADIOCHECK) {
        dc.FillRect({c.x - 3, c.y - 3, c.x + 3, c.y + 3}, text);
      } else {
        PenSpec pen;
        pen.width = 2;
        pen.colour = text;
        const PenSpec old = dc.SelectPen(pen);
        dc.Polyline({{c.x - 4, c.y}, {c.x - 1, c.y + 3}, {c.x + 5, c.y - 4}});
        dc.SelectPen(old);
      }
    }
    if (item.flags & MF_OWNERDRAW) {
      DrawItemStruct draw;
      draw.ctlType = ODT_MENU;
      draw.itemId = item.command;
      draw.itemState = (hot ? ODS_SELECTED : 0) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                       ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0);
      draw.hwndItem = popup;
      draw.dc = &dc;
      // The owner gets the area to the right of the check mark, which has already been drawn
      // above.
      draw.rcItem = {r.left + kCheckWidth, r.top, r.right, r.bottom};
      draw.itemData = item.data;
      mWs.SendMessage(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LParam>(&draw));
      continue;
    }
    const auto [label, shortcut] = SplitAtTab(item.text);
    dc.SetTextColor(text);
    const int textTop = r.top + (r.Height() - dc.GetTextExtent(label).y) / 2;
    DrawLabel(dc, {r.left + kCheckWidth, textTop}, item.text, mCues);
    if (!shortcut.empty()) dc.TextOut({r.right - kBarPadding * 2 - dc.GetTextExtent(shortcut).x, textTop}, shortcut);
    if (item.submenu) {
      const Point tip{r.right - 6, r.top + r.Height() / 2};
      // Draws the submenu arrow as four columns one pixel wide, 7, 5, 3 and 1 pixels high,
      // narrowing to the right.
      for (int d = 0; d < 4; ++d) dc.FillRect({tip.x - 4 + d, tip.y - 3 + d, tip.x - 3 + d, tip.y + 4 - d}, text);
    }
  }
}

// Separators and greyed items are found too, so they can be hovered over; whether they can be
// chosen is tested in Track.
int CMenus::ItemAt(const Tracking& t, Point client) const {
  for (std::size_t i = 0; i < t.rects.size(); ++i)
    if (t.rects[i].Contains(client)) return static_cast<int>(i);
  return -1;
}

// Moves the highlight and tells the owner, doing nothing if the index is unchanged, so small mouse
// moves cause no repaint. WM_MENUSELECT carries the position for an item with a submenu and the
// command for others. Moving to no item repaints but sends nothing.
void CMenus::Hover(Tracking& t, int index) {
  if (index == t.hover) return;
  t.hover = index;
  mWs.InvalidateRect(t.popup, nullptr, false);
  const Menu* menu = Find(t.menu);
  if (menu == nullptr || index < 0) return;
  const Item& item = menu->items[static_cast<std::size_t>(index)];
  const int id = item.submenu ? index : static_cast<int>(item.command);
  mWs.SendMessage(t.owner, WM_MENUSELECT, MakeWParam(id, static_cast<int>(item.flags & 0xFFFF)),
                  static_cast<LParam>(t.menu));
}

int CMenus::TrackPopupMenu(Hmenu menu, std::uint32_t flags, Point screen, Hwnd owner) {
  if (!IsMenu(menu) || !mWs.IsWindow(owner)) return 0;
  if (!(flags & TPM_NONOTIFY)) {
    mWs.SendMessage(owner, WM_INITMENU, static_cast<WParam>(menu), 0);
    // The WM_INITMENU handler may have destroyed the menu or the owner, so both are checked again
    // before tracking.
    if (!IsMenu(menu) || !mWs.IsWindow(owner)) return 0;
  }
  int barMove = 0;
  const int command = Track(menu, flags, screen, owner, 0, barMove);
  // With TPM_RETURNCMD the result is the command, 0 for none. Without it the command is posted to
  // the owner, and the result just says whether that worked.
  if (flags & TPM_RETURNCMD) return command;
  if (command == 0) return 0;
  return mWs.PostMessage(owner, WM_COMMAND, MakeWParam(command, 0), 0) ? 1 : 0;
}

int CMenus::Track(Hmenu menu, std::uint32_t flags, Point screen, Hwnd owner, Hwnd barWindow, int& barMove) {
  mCancelled = false;
  Tracking t;
  t.menu = menu;
  t.owner = owner;
  t.flags = flags;
  // Created one pixel in size, because LayOut needs the window's device context to measure text
  // before the real size is known.
  t.popup = CreateTrackedPopup(mWs, kPopupClass, {screen.x, screen.y, screen.x + 1, screen.y + 1}, owner);
  if (!t.popup) return 0;
  mPopups[t.popup] = &t;
  LayOut(t);
  Rect outer{0, 0, t.size.x, t.size.y};
  mWs.AdjustWindowRectEx(outer, mWs.GetStyle(t.popup), false, mWs.GetExStyle(t.popup));
  const std::vector<MonitorInfo> monitors = mWs.Monitors();
  Point at = screen;
  if (!monitors.empty()) {
    const Rect work = monitors.front().work;
    // Pulls the menu back into the work area: 200 wide at x 700 with a right edge of 800 moves to
    // 600. The left and top limits are applied last, so a menu too large for the area keeps its
    // top left corner visible.
    at.x = std::max(work.left, std::min(at.x, work.right - outer.Width()));
    at.y = std::max(work.top, std::min(at.y, work.bottom - outer.Height()));
  }
  mWs.SetWindowPos(t.popup, HWND_TOPMOST, at.x, at.y, outer.Width(), outer.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // With the capture, presses outside the pop-up arrive in this loop too, which is how such a
  // press can close it.
  mWs.SetCapture(t.popup);

  const Menu* m = Find(menu);
  // Finds the next choosable item round the list. With three items and nothing highlighted, Down
  // tries (-1 + 1 + 6) % 3 = 0 and Up tries (0 - 1 + 6) % 3 = 2, the last one. If none can be
  // chosen the start is returned; an empty menu skips the loop and so the division.
  const auto step = [&](int from, int direction) {
    const int n = static_cast<int>(m->items.size());
    for (int k = 1; k <= n; ++k) {
      const int i = ((from < 0 ? (direction > 0 ? -1 : 0) : from) + direction * k + n * 2) % n;
      if (Choosable(m->items[static_cast<std::size_t>(i)])) return i;
    }
    return from;
  };
  // 0 cancelled, else the command (a wide one may be negative as an int)
  int result = 0;
  bool tracking = true;
  const auto finish = [&](int command) {
    result = command;
    tracking = false;
  };
  const auto choose = [&](int index) {
    if (index < 0) return;
    // Copied, because the nested Track handles messages that may change or destroy the menu
    // holding it.
    const Item item = m->items[static_cast<std::size_t>(index)];
    if (!Choosable(item)) return;
    if (!item.submenu) {
      finish(static_cast<int>(item.wide ? item.wide : item.command));
      return;
    }
    const Rect r = t.rects[static_cast<std::size_t>(index)];
    const Point corner = mWs.ClientToScreen(t.popup, {r.right, r.top});
    int ignored = 0;
    const int chosen = Track(item.submenu, flags, corner, owner, 0, ignored);
    // The nested menu took the capture and released it at its end, so this pop-up has to take it
    // back to go on hearing the mouse.
    if (mWs.IsWindow(t.popup)) mWs.SetCapture(t.popup);
    // A nested 0 without mCancelled means just the submenu was closed, for example with Escape,
    // and this menu stays open. A command or a cancel closes this level as well, and so on
    // outwards.
    if (chosen != 0 || mCancelled) finish(chosen);
  };
  const std::uint32_t release = (flags & TPM_RIGHTBUTTON) ? WM_RBUTTONUP : WM_LBUTTONUP;
  Msg msg;
  while (tracking) {
    // Looked up again on each round, since messages handled in the previous one may have destroyed
    // the menu. The step and choose helpers refer to m itself and so follow the new value.
    m = Find(menu);
    if (m == nullptr || !mWs.IsWindow(t.popup) || !mWs.IsWindow(owner)) {
      finish(0);
      break;
    }
    if (!GetModalMessage(mWs, msg)) {
      finish(0);
      break;
    }
    const Point client{XFromLParam(msg.lParam), YFromLParam(msg.lParam)};
    const bool inside = msg.hwnd == t.popup && mWs.GetClientRect(t.popup).Contains(client);
    switch (msg.message) {
      case WM_MOUSEMOVE:
        if (inside) Hover(t, ItemAt(t, client));
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        // A press inside does nothing yet, as items are chosen on release. A release outside is
        // ignored, so the click that opened the menu does not close it when the button comes up.
        if (!inside) finish(0);
        break;
      case WM_CANCELMODE:
        mCancelled = true;  // the menus this one opened from close too
        finish(0);
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        // The left button always chooses; the right one does so only with TPM_RIGHTBUTTON.
        if (inside && (msg.message == release || msg.message == WM_LBUTTONUP)) choose(ItemAt(t, client));
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        // The order of the tests matters: Right on an item with a submenu opens it, and only
        // otherwise moves along the bar. In a nested menu barWindow is 0, so Left closes that
        // level alone.
        const int key = static_cast<int>(msg.wParam);
        if (key == VK_ESCAPE) finish(0);
        else if (key == VK_UP || key == VK_DOWN) Hover(t, step(t.hover, key == VK_DOWN ? 1 : -1));
        else if (key == VK_RETURN) choose(t.hover);
        else if (key == VK_RIGHT && t.hover >= 0 && m->items[static_cast<std::size_t>(t.hover)].submenu) choose(t.hover);
        else if ((key == VK_LEFT || key == VK_RIGHT) && barWindow) {
          barMove = key == VK_LEFT ? -1 : 1;
          finish(0);
        } else if (key == VK_LEFT) {
          finish(0);
        } else if (key == VK_MENU || key == VK_F10) {
          finish(0);
        } else {
          // The first item marked with the key is highlighted and then chosen; if it is greyed,
          // choose refuses it and the menu stays open.
          for (std::size_t i = 0; i < m->items.size(); ++i)
            if (MnemonicKey(m->items[i].text) == key) {
              Hover(t, static_cast<int>(i));
              choose(static_cast<int>(i));
              break;
            }
        }
        break;
      }
      // Swallowed, so key releases and characters typed while the menu is open do not reach the
      // focused window.
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
        break;
      default: mWs.DispatchMessage(msg);
    }
  }
  // Taken out before the window is destroyed and before t leaves scope, so a late paint finds no
  // entry instead of a dangling pointer.
  mPopups.erase(t.popup);
  if (mWs.GetCapture() == t.popup) mWs.ReleaseCapture();
  mWs.DestroyWindow(t.popup);
  // Flags of 0xFFFF with no menu handle tell the owner that a menu has closed, so it can clear a
  // help text, for instance. Nested menus send this too.
  if (mWs.IsWindow(owner)) mWs.SendMessage(owner, WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
  return result;
}

// Looks for the first table entry that fits a key press and sends its command. The result says
// whether the key was used up; on true the caller should not process the message further.
bool CMenus::TranslateAccelerator(Hwnd hwnd, const std::vector<Accelerator>& table, const Msg& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  std::uint8_t modifiers = 0;
  if (mWs.GetKeyState(VK_SHIFT) < 0) modifiers |= FSHIFT;
  if (mWs.GetKeyState(VK_CONTROL) < 0) modifiers |= FCONTROL;
  if (mWs.GetKeyState(VK_MENU) < 0) modifiers |= FALT;
  for (const Accelerator& a : table) {
    // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
    if (a.key != msg.wParam || (a.flags & (FSHIFT | FCONTROL | FALT)) != modifiers) continue;
    if (const Hmenu bar = GetMenu(hwnd)) {
      // Gives the window the chance to grey or enable items just as when the menu is opened, so
      // the state read next is current.
      mWs.SendMessage(hwnd, WM_INITMENU, static_cast<WParam>(bar), 0);
      const int state = GetMenuState(GetMenu(hwnd), a.command, MF_BYCOMMAND);
      // A greyed command sends nothing but still uses up the key, so it is not typed as text. A
      // command missing from the menu gives -1 and is sent as usual.
      if (state >= 0 && (state & (MF_GRAYED | MF_DISABLED))) return true;
    }
    // The 1 in the high word marks the command as coming from an accelerator; commands from menus
    // carry 0.
    mWs.SendMessage(hwnd, WM_COMMAND, MakeWParam(a.command, 1), 0);
    return true;
  }
  return false;
}

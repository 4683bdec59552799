/*
 * Keeps a run of menu commands and a vector of windows in step: a command minus 13601 is the index
 * of its window. A rebuild deletes the old run, then walks the desktop's normal windows and fills
 * both together. Choosing a command goes back through the vector, which may be older than the
 * desktop's lists, so the window is looked up there again before it is used.
 */
#include "ui/framework/window_menu.h"

#include <vector>

#include "foundation/process_state.h"
#include "platform/window/menus.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/director.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kNavigatorForm = 22365, kWelcomeForm = 22366;

std::vector<CWindow*> sListed;  // the windows of commands 13601, ... as last built

const ProcessStateReset kReset([] { sListed.clear(); });

// Only compares the pointer with the desktop's lists and does not follow it, so it can be asked
// about a window disposed since the last rebuild. Positions count from 1.
bool StillOpen(CWindow* window) {
  if (!gDesktop || !window) return false;
  return gDesktop->normalWindows.IndexOf(window) > 0 || gDesktop->floatingWindows.IndexOf(window) > 0;
}

bool Listed(CWindow* window) {
  if (!window->shown || window->disposing) return false;
  if (CWindow::GetTitle(window) == "Clipboard") return false;
  const CDirector* director = window->Director();
  // A window without a director gets id 0, which matches neither excluded form, so it is still
  // listed.
  const std::int16_t id = director ? director->GetFormID() : 0;
  return id != kNavigatorForm && id != kWelcomeForm;
}

}  // namespace

std::int32_t WindowMenuIcon(std::int16_t formID) {
  switch (formID) {
    case 3113:
    case 3115:
    case 3201:
      return 12671;
    case 7390:
      return 12676;
    case 19252:
      return 12665;
    case 25799:
      return 12664;
    case 32266:
      return 12667;
    case 3006:
      return 12675;
    default:
      return 12672;
  }
}

void BuildWindowMenu() {
  if (!gBartender || !gMenus) return;
  const Hmenu menu = gBartender->MenuOf(kWindowMenu);
  if (!menu) return;
  // Runs from the last item down, because deleting by position shifts the items after it.
  for (int i = gMenus->GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const int id = gMenus->GetMenuItemID(menu, i);
    if (id >= kFirstWindowCommand && id <= kLastWindowCommand)
      gMenus->DeleteMenu(menu, static_cast<std::uint32_t>(i), MF_BYPOSITION);
  }
  // Cleared even when there is no desktop, so the deleted commands no longer lead to a window.
  sListed.clear();
  if (!gDesktop) return;
  for (std::int32_t i = gDesktop->normalWindows.Count(); i >= 1; --i) {
    auto* window = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
    if (!Listed(window)) continue;
    // Taken from the vector's size, not from i, so skipped windows leave no gap: with two listed,
    // the next gets 13603.
    const std::int32_t command = kFirstWindowCommand + static_cast<std::int32_t>(sListed.size());
    if (command > kLastWindowCommand) break;
    sListed.push_back(window);
    const CDirector* director = window->Director();
    gMenus->AppendMenu(menu, MF_STRING, static_cast<std::uintptr_t>(command), CWindow::GetTitle(window));
    gMenus->SetMenuItemData(menu, static_cast<std::uint32_t>(command), MF_BYCOMMAND,
                            static_cast<std::uintptr_t>(WindowMenuIcon(director ? director->GetFormID() : 0)));
  }
  // Under a modal window the items are still listed, but the enabling below is skipped.
  if (gModalRunning) return;
  for (std::size_t i = 0; i < sListed.size(); ++i) EnableMenuCommand(kFirstWindowCommand + static_cast<std::int32_t>(i));
  EnableMenuCommand(kNavigatorCommand);
}

CWindow* WindowOfMenuCommand(std::int32_t command) {
  if (command < kFirstWindowCommand || command > kLastWindowCommand) return nullptr;
  const auto index = static_cast<std::size_t>(command - kFirstWindowCommand);
  if (index >= sListed.size() || !StillOpen(sListed[index])) return nullptr;
  return sListed[index];
}

bool DoWindowMenuCommand(std::int32_t command) {
  if (command < kFirstWindowCommand || command > kLastWindowCommand) return false;
  CWindow* window = WindowOfMenuCommand(command);
  // The command still counts as handled when its window has gone.
  if (!window) return true;
  // A document window becomes the MDI client's active child, as a click on it would make it.
  if (window->mdiChild && gDesktop)
    gWindowSystem->SendMessage(gDesktop->mdiClient, WM_MDIACTIVATE, static_cast<WParam>(window->hwnd), 0);
  CWindow::Select(window);
  return true;
}

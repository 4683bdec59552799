/*
 * Shows a field's options as a popup menu built from the window's answer, and hands the choice
 * back to the window as a pair number and a true or false.
 */
#include "controls/field_options.h"

#include "foundation/text_utils.h"
#include "platform/window/menus.h"
#include "ui/framework/framework_layer.h"

bool ShowFieldOptions(MFieldOptions& window, std::int16_t item, Point screen, Hwnd owner) {
  const FieldEntryOptions options = window.GetFieldEntryOptions(item);
  if (options.menu.empty() || !gMenus) return false;
  const Hmenu menu = gMenus->CreatePopupMenu();
  const std::vector<std::string> entries = SplitString(options.menu, ";");
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k > 0 && k % 2 == 0) gMenus->AppendMenu(menu, MF_SEPARATOR, 0, "");
    // A pair without a state counts as false, so its second entry is checked.
    const bool state = k / 2 < options.states.size() && options.states[k / 2];
    const bool checked = (k % 2 == 0) == state;
    gMenus->AppendMenu(menu, MF_STRING | MFT_RADIOCHECK | (checked ? MF_CHECKED : MF_UNCHECKED), k + 1, entries[k]);
  }
  const int chosen = gMenus->TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen, owner);
  gMenus->DestroyMenu(menu);
  // Ids are k + 1, leaving 0 for a menu closed without a choice: id 4 gives pair 1, false.
  if (chosen > 0) window.SetFieldEntryOption(item, std::int16_t((chosen - 1) / 2), (chosen - 1) % 2 == 0);
  return true;
}

// CForm's keys and focus: Return, Enter, Escape and Ctrl+"." press the default and cancel
// buttons (Escape closes a modal window that has no cancel button), Tab and Shift+Tab (and Return between several fields) move the focus through
// three levels (text fields and popups, lists, buttons and other controls), letters press
// buttons by their mnemonic, F5, F6 and Alt+arrows turn the pages of the tab control; and
// clicking items from code.
#include "ui/framework/form_focus.h"

#include <cctype>

#include "foundation/app_flags.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/pane.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

bool sSelectingFirst = false;  // SelectFirstItem runs (program-wide)
int sFieldReturns = 0;          // the StFieldReturning alive

MFormItem* AsItem(CPane* pane) { return dynamic_cast<MFormItem*>(pane); }

bool Usable(const CPane* pane) { return pane && pane->active && pane->IsVisible(); }

// Whether a modifier is held for this event: a synthesised event carries its own bits, a
// real one reads the keyboard now.
bool Held(const CMachineEvent& event, int virtualKey, std::uint16_t bit) {
  if (event.synthesised) return (event.modifiers & bit) != 0;
  return gWindowSystem && gWindowSystem->GetKeyState(virtualKey) < 0;
}

bool ControlHeldNow() { return !HeadlessFlag && gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0; }

// Pass 1 of the tab order: an enabled edit field not skipped, or an enabled, visible
// popup that takes the focus and is not skipped (Ctrl lets skipped ones in).
bool TakesTyping(const CForm& form, std::int16_t n) {
  CPane* pane = form.GetPane(n);
  MFormItem* item = AsItem(pane);
  const bool skipped = item && item->SkippedByTab() && !ControlHeldNow();
  switch (form.ItemKind(n)) {
    case 8:
      return pane->active && pane->shown && !skipped;
    case 6:
      return Usable(pane) && !skipped && pane->focusLevel;
    default:
      return false;
  }
}

// Passes 2 and 3: an enabled, visible pane of the level; a radio button only as its
// group's selected button.
bool TakesLevel(const CForm& form, std::int16_t n, std::uint8_t level) {
  CPane* pane = form.GetPane(n);
  if (!Usable(pane) || pane->focusLevel != level) return false;
  if (form.ItemKind(n) == 5) return AsItem(pane) && AsItem(pane)->IsSelectedInGroup();
  return true;
}

// The item number of the pane that holds the program's target; 0 when none.
std::int16_t TargetItem(const CForm& form) { return form.ItemOf(dynamic_cast<CPane*>(gGopher)); }

// The item whose field has the typing focus; 0 when none.
std::int16_t TypingItem(const CForm& form) {
  for (std::int16_t n = 1; n <= form.ItemCount(); ++n)
    if (MFormItem* item = form.ItemKind(n) == 8 ? AsItem(form.GetPane(n)) : nullptr; item && item->IsTypingField())
      return n;
  return 0;
}

class StTabbing {
 public:
  explicit StTabbing(bool& flag) : mFlag(flag) { mFlag = true; }
  ~StTabbing() { mFlag = false; }

 private:
  bool& mFlag;
};

}  // namespace

bool CHitButtonChore::IsReady() { return !(gApplication && gApplication->flushChoresBeforeModal); }

void CHitButtonChore::Perform() {
  if (FindWindowForObject(mForm) != mForm) return;
  if (mItem >= 1 && mItem <= mForm->ItemCount()) mForm->ClickItem(mItem, false);
}

void CForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool keyDown = event.message == WM_KEYDOWN;
  CPane* tabs = nullptr;
  for (std::int16_t n = 1; n <= ItemCount() && !tabs; ++n)
    if (ItemKind(n) == 16) tabs = GetPane(n);
  if (keyDown && tabs && (event.wParam == VK_F5 || event.wParam == VK_F6)) {
    tabs->DoKeyDown(event.wParam == VK_F5 ? 28 : 29, event);
    return;
  }
  if (keyDown && event.wParam == VK_CLEAR) return;  // Clear is not Escape
  const bool shift = Held(event, VK_SHIFT, 4), control = Held(event, VK_CONTROL, 8);
  if (character == 9) character = shift ? 30 : 31;
  if (character == 13 && !keyDown) {
    std::int16_t fields = 0;
    for (std::int16_t n = 1; n <= ItemCount(); ++n)
      if (ItemKind(n) == 8 && Usable(GetPane(n))) ++fields;
    if (fields >= 2) character = shift ? 30 : 31;
  }
  const bool real = !event.synthesised;
  switch (character) {
    case 27:
      // A modal window without a Cancel button closes as its close box closes it.
      if (cancelItem) ClickItem(cancelItem, real);
      else if (RunsModally()) DoCommand(kCloseCommand);
      return;
    case 3:
    case 13:
      if (defaultItem) ClickItem(defaultItem, real);
      return;
    case 30:
      TabToPreviousItem();
      return;
    case 31:
      TabToNextItem();
      return;
    case '.':
      if (control && cancelItem) ClickItem(cancelItem, real);
      return;
    case 28:
    case 29:
      if (real && tabs && Held(event, VK_MENU, 16)) {
        tabs->DoKeyDown(character, event);
        return;
      }
      break;
    default:
      break;
  }
  const bool altLetter = real && Held(event, VK_MENU, 16) && std::isalpha(static_cast<unsigned char>(character));
  if (TypingItem(*this) && !altLetter) {
    CDirector::DoKeyDown(character, event);
    return;
  }
  // A synthesised event has no key character to match: the key is ignored.
  if (event.synthesised || character <= 0 || character > 255) return;
  const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  for (std::int16_t n = 1; n <= ItemCount(); ++n) {
    CPane* pane = GetPane(n);
    MFormItem* item = AsItem(pane);
    const std::int16_t kind = ItemKind(n);
    if (!item || !Usable(pane)) continue;
    bool matches = false;
    if (kind >= 1 && kind <= 5) {
      const bool parentShown = !pane->enclosure || pane->enclosure->shown;
      matches = parentShown && item->ItemMnemonic() && std::toupper(static_cast<unsigned char>(item->ItemMnemonic())) == key;
    } else if (kind == 16) {
      for (std::int16_t t = 1; t <= item->ChoiceCount() && !matches; ++t)
        for (char c : item->ChoiceText(t)) matches |= std::toupper(static_cast<unsigned char>(c)) == key;
    }
    if (matches) {
      item->FlashItem(static_cast<char>(character));
      return;
    }
  }
}

void CForm::PassKeyToSupervisor(std::int16_t character, const CMachineEvent& event) {
  CBureaucrat* receiver = savedTarget && savedTarget != this ? savedTarget : this;
  if (receiver == this) DoKeyDown(character, event);
  else receiver->DoKeyDown(character, event);
}

void CForm::ClickItem(std::int16_t n, bool flash) {
  CPane* pane = GetPane(n, 0);
  if (!Usable(pane)) return;
  MFormItem* item = AsItem(pane);
  if (ItemKind(n) == 13) {
    if (item) {
      const std::int16_t state = item->ItemState();
      item->SetItemState(1);
      item->SetItemState(state);
    }
    ItemHit(n);
    return;
  }
  (void)flash;  // the press shows for the same moment either way
  if (item) item->FlashItem(0);
}

CBureaucrat* CForm::SelectItem(std::int16_t n) {
  if (n > ItemCount()) return gGopher;
  if (const std::int16_t typing = TypingItem(*this); typing && typing != n)
    if (!AsItem(GetPane(typing))->FinishTyping()) return gGopher;
  if (n <= 0) {
    gGopher = this;
    savedTarget = this;
    return gGopher;
  }
  CPane* pane = GetPane(n);
  const std::int16_t kind = ItemKind(n);
  if (!pane) return gGopher;
  if (kind != 8 && pane->focusLevel == 0) {
    TabToNextItem();
    return gGopher;
  }
  if (!pane->active) {
    SelectFirstItem();
    return gGopher;
  }
  if (kind == 8) {
    MFormItem* item = AsItem(pane);
    if (item && item->BeginTyping()) savedTarget = gGopher = pane;
    return gGopher;
  }
  pane->BecomeTarget();
  if (gGopher == pane) savedTarget = pane;
  return gGopher;
}

std::int16_t CForm::CurrentItemIndex() const {
  const std::int16_t n = TargetItem(*this);
  return n ? n : static_cast<std::int16_t>(ItemCount() + 1);
}

bool CForm::TabPastLast(std::int16_t level) {
  if (level != 3) return false;
  SelectFirstItem();
  return true;
}

bool CForm::TabPastFirst(std::int16_t level) {
  if (level != 1) return false;
  SelectLastItem();
  return true;
}

void CForm::TabToNextItem() {
  if (tabbing) return;
  const std::int16_t current = TargetItem(*this);
  if (!current) {
    if (gGopher && gGopher != this && gGopher != gApplication) SelectFirstItem();
    else if (TypingItem(*this)) SelectFirstItem();
    return;
  }
  const std::int16_t count = ItemCount();
  const std::uint8_t level = GetPane(current)->focusLevel;
  std::int16_t start = static_cast<std::int16_t>(current + 1);
  {
    StTabbing guard(tabbing);
    if (level <= 1) {
      for (std::int16_t n = start; n <= count; ++n)
        if (TakesTyping(*this, n)) {
          tabbing = false;
          SelectItem(n);
          return;
        }
      if (TabPastLast(1)) return;
      start = 1;
    }
    if (level <= 2) {
      for (std::int16_t n = start; n <= count; ++n)
        if (n != current && TakesLevel(*this, n, 2)) {
          tabbing = false;
          SelectItem(n);
          return;
        }
      if (TabPastLast(2)) return;
      start = 1;
    }
    for (std::int16_t n = start; n <= count; ++n)
      if (n != current && TakesLevel(*this, n, 3)) {
        tabbing = false;
        SelectItem(n);
        return;
      }
  }
  TabPastLast(3);
}

void CForm::TabToPreviousItem() {
  if (tabbing) return;
  const std::int16_t current = TargetItem(*this);
  if (!current) return;
  const std::int16_t count = ItemCount();
  const std::uint8_t level = GetPane(current)->focusLevel;
  StTabbing guard(tabbing);
  const auto select = [&](std::int16_t n) {
    tabbing = false;
    SelectItem(n);
  };
  if (level <= 1) {
    for (std::int16_t n = static_cast<std::int16_t>(current == 1 ? count : current - 1); n >= 1; --n)
      if (n != current && TakesTyping(*this, n)) return select(n);
    tabbing = false;
    TabPastFirst(1);
    return;
  }
  bool fromEnd = level == 3;
  if (level == 2) {
    tabbing = false;
    if (TabPastFirst(1)) return;
    tabbing = true;
    for (std::int16_t n = static_cast<std::int16_t>(current - 1); n >= 1; --n)
      if (TakesLevel(*this, n, 2)) return select(n);
    tabbing = false;
    if (TabPastFirst(2)) return;
    tabbing = true;
    fromEnd = true;
  }
  if (fromEnd) {
    const std::int16_t from = level == 3 ? static_cast<std::int16_t>(current - 1) : count;
    for (std::int16_t n = from; n >= 1; --n)
      if (n != current && TakesLevel(*this, n, 3)) return select(n);
    tabbing = false;
    TabPastFirst(3);
  }
}

void CForm::SelectFirstItem() {
  if (sSelectingFirst) return;
  sSelectingFirst = true;
  const std::int16_t count = ItemCount();
  std::int16_t chosen = 0;
  for (std::int16_t n = 1; n <= count && !chosen; ++n)
    if (TakesTyping(*this, n)) chosen = n;
  for (std::int16_t n = 1; n <= count && !chosen; ++n)
    if (ItemKind(n) == 11 && GetPane(n)->active && GetPane(n)->focusLevel == 2) chosen = n;
  for (std::int16_t n = 1; n <= count && !chosen; ++n)
    if (CPane* pane = GetPane(n); pane && pane->active && pane->shown && pane->focusLevel) chosen = n;
  if (chosen) {
    CPane* pane = GetPane(chosen);
    if (ItemKind(chosen) == 8) {
      if (AsItem(pane) && AsItem(pane)->BeginTyping()) savedTarget = gGopher = pane;
    } else {
      pane->BecomeTarget();
      if (gGopher == pane) savedTarget = pane;
    }
  }
  sSelectingFirst = false;
}

void CForm::SelectLastItem() {
  for (std::int16_t n = ItemCount(); n >= 1; --n)
    if (TakesTyping(*this, n)) {
      SelectItem(n);
      return;
    }
}

StFieldReturning::StFieldReturning() { ++sFieldReturns; }
StFieldReturning::~StFieldReturning() { --sFieldReturns; }
bool StFieldReturning::Active() { return sFieldReturns > 0; }

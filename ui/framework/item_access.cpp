// CForm's items by number: the typed accessors that windows call (a wrong number or kind
// is a broken invariant), enabling, showing and choosing, values as text, and the
// operations scripts and the automation server call, which answer 0 (done), 515 (not
// allowed now) or 516 (refused) instead of failing.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>

#include "foundation/failure.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/control.h"
#include "ui/framework/form.h"
#include "ui/framework/form_focus.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kDone = 0, kNotNow = 515, kRefused = 516;

// Check boxes (4) and radio buttons (5) count as buttons here, because their titles are read and
// set like those of push buttons.
bool IsButtonKind(std::int16_t kind) { return kind >= 1 && kind <= 5; }
bool IsTextKind(std::int16_t kind) { return kind == 7 || kind == 8; }

// Answers null for a pane that does not implement the item interface, so callers test the result
// before using it.
MFormItem* AsItem(CPane* pane) { return dynamic_cast<MFormItem*>(pane); }

// The outermost pane of an item: the frame of a framed list, else the pane.
CView* Outermost(CForm& form, CPane* pane) {
  CView* view = pane;
  // The climb stops below the window, below an enclosure that is itself an item, and below a view
  // that is not a pane. Showing or hiding one item thus never takes in another item that contains
  // it.
  while (view && view->enclosure && view->enclosure != form.window && !form.ItemOf(dynamic_cast<CPane*>(view->enclosure)) &&
         dynamic_cast<CPane*>(view->enclosure))
    view = view->enclosure;
  return view;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first, since std::equal reads as many characters of b as a has. The
  // casts matter because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The 1-based line whose text matches (ASCII case ignored), 0 when none.
std::int16_t FindChoice(const MFormItem& item, const std::string& text) {
  // The first match wins when two lines carry the same text.
  for (std::int16_t i = 1; i <= item.ChoiceCount(); ++i)
    if (SameIgnoringCase(item.ChoiceText(i), text)) return i;
  return 0;
}

// "%d" of a number read from text, as the number field reads it ("1.0" is 1).
bool ReadsAsNonZero(const std::string& text) { return std::strtod(text.c_str(), nullptr) != 0.0; }

// Restores what a script operation changed about the program's target.
class StTargetKept {
 public:
  // Must be constructed before the operation touches the target: ScriptSetItem later points
  // gGopher at the field it validates.
  explicit StTargetKept(CForm& form) : mForm(form), mGopher(gGopher), mSaved(form.savedTarget) {}
  ~StTargetKept() {
    const bool alive = mGopher == mForm.savedTarget || mGopher == &mForm || mForm.ItemOf(dynamic_cast<CPane*>(mGopher)) ||
                       mGopher == gApplication || mGopher == nullptr;
    gGopher = alive ? mGopher : &mForm;
    mForm.savedTarget = mSaved;
  }

 private:
  CForm& mForm;
  CBureaucrat* mGopher;
  CBureaucrat* mSaved;
};

// The default look of a push button's native window.
void SetDefaultStyle(CPane& button, bool on) {
  // Panes without a native window of their own are skipped. Only the style bit changes here; the
  // caller refreshes the button.
  if (!button.ownsWindow || !button.hwnd) return;
  const std::uint32_t style = gWindowSystem->GetStyle(button.hwnd);
  gWindowSystem->SetStyle(button.hwnd, on ? style | BS_DEFPUSHBUTTON : style & ~BS_DEFPUSHBUTTON);
}

}  // namespace

// The kind argument also sets how strict the lookup is. With -1 a bad number answers null, with 0
// the number must be valid but any kind will do, and with a positive kind both must be right. In a
// form of 12 items, 13 with -1 is null, while 13 with 0 fails.
CPane* CForm::GetPane(std::int16_t item, std::int16_t kind) const {
  if (item < 1 || item > ItemCount()) {
    if (kind == -1) return nullptr;
    BV_FAIL("bad item #");
  }
  if (kind > 0 && ItemKind(item) != kind) BV_FAIL("bad kind");
  return GetPane(item);
}

std::int32_t CForm::TextLength(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  if (!IsTextKind(ItemKind(item))) BV_FAIL("");
  // The length is in bytes, not characters, so "row-7" is 5 but an accented letter in UTF-8 counts
  // more than once.
  return static_cast<std::int32_t>(AsItem(pane) ? AsItem(pane)->ItemText().size() : 0);
}

void CForm::SetTextCString(std::int16_t item, const char* text) {
  GetPane(item, 0);
  const std::int16_t kind = ItemKind(item);
  if (!IsButtonKind(kind) && !IsTextKind(kind) && kind != 9) {
    LogMessage("[ERROR] type of object %d = %d", item, kind);
    BV_FAIL("");
  }
  // Null is taken as empty text. The limit of 255 belongs to this entry alone; SetTextString
  // passes its text on uncut.
  SetTextString(item, CutUTF8(text ? text : "", 255));
}

void CForm::SetTextString(std::int16_t item, const std::string& text) {
  CPane* pane = GetPane(item, 0);
  const std::int16_t kind = ItemKind(item);
  if (!IsButtonKind(kind) && !IsTextKind(kind) && kind != 9) {
    // The number and kind are logged before the failure, because the failure itself carries no
    // text.
    LogMessage("[ERROR] type of object %d = %d", item, kind);
    BV_FAIL("");
  }
  if (kind == 9) {
    boxTexts[item] = text;  // a box keeps its own copy of the text
    return;
  }
  if (MFormItem* formItem = AsItem(pane)) formItem->SetItemText(text);
}

void CForm::SetTextF(std::int16_t item, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = my_vformat(format, args);
  va_end(args);
  // Going through SetTextCString means that the formatted text is cut to 255 as well.
  SetTextCString(item, text.c_str());
}

void CForm::ForceButtonName(std::int16_t item, const std::string& title) {
  CPane* pane = GetPane(item, 0);
  if (!IsButtonKind(ItemKind(item))) BV_FAIL("");
  // An unchanged title is not set again, so callers may repeat this call freely without touching
  // the control.
  if (MFormItem* formItem = AsItem(pane); formItem && formItem->ItemText() != title) formItem->SetItemText(title);
}

std::string CForm::GetTextString(std::int16_t item, std::size_t size) {
  CPane* pane = GetPane(item, 0);
  const std::int16_t kind = ItemKind(item);
  if (!IsButtonKind(kind) && !IsTextKind(kind)) BV_FAIL("");
  const std::string text = AsItem(pane) ? AsItem(pane)->ItemText() : std::string();
  // The size limits texts only; a button's title comes back whole whatever the caller asked for.
  return IsTextKind(kind) ? CutUTF8(text, size) : text;
}

void CForm::SetDate(std::int16_t item, Date1904 date) {
  CPane* pane = GetPane(item, 0);
  if (!IsTextKind(ItemKind(item))) BV_FAIL("");
  if (MFormItem* formItem = AsItem(pane)) formItem->SetItemDate(date);
}

Date1904 CForm::GetDate(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  if (!IsTextKind(ItemKind(item))) BV_FAIL("");
  MFormItem* formItem = AsItem(pane);
  // An empty field answers 0 without its date being asked for.
  if (!formItem || CutUTF8(formItem->ItemText(), 31).empty()) return 0;
  return formItem->ItemDate();
}

void CForm::SetFloat(std::int16_t item, double value) {
  CPane* pane = GetPane(item, 0);
  if (!IsTextKind(ItemKind(item))) BV_FAIL("");
  if (MFormItem* formItem = AsItem(pane)) formItem->SetItemNumber(value);
}

double CForm::GetFloat(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  if (!IsTextKind(ItemKind(item))) BV_FAIL("");
  MFormItem* formItem = AsItem(pane);
  if (!formItem) return 0.0;
  // An edit text reads its own number. A static text is read by strtod, which takes the leading
  // number and gives 0 when there is none, as for "Amount:".
  if (ItemKind(item) == 8) return formItem->ItemNumber();
  return std::strtod(formItem->ItemText().c_str(), nullptr);
}

// This accepts whatever SetTextString does, buttons and boxes included, whereas GetLong fails on
// anything but a text.
void CForm::SetLong(std::int16_t item, std::int32_t value) { SetTextString(item, std::to_string(value)); }

// Halves round upwards, not away from zero: 2.5 becomes floor(3.0) = 3 and -2.5 becomes
// floor(-2.0) = -2.
std::int32_t CForm::GetLong(std::int16_t item) { return static_cast<std::int32_t>(std::floor(GetFloat(item) + 0.5)); }

bool CForm::IsSet(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  switch (ItemKind(item)) {
    case 4:
    case 5:
      return static_cast<CControl*>(pane)->GetValue() != 0;
    case 13:
      // Any state but 0 counts as set, so both 1 and 2 answer true.
      return AsItem(pane) && AsItem(pane)->ItemState() != 0;
    default:
      BV_FAIL("");
  }
}

// ---- Enabling and visibility ----

void CForm::EnableItem(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  switch (ItemKind(item)) {
    case 8:
      if (!pane->active) {
        // The field is enabled before SelectFirstItem runs, so that the selection is made with
        // this field already active.
        pane->EnableAll();
        if (CurrentItemIndex() >= ItemCount()) SelectFirstItem();
      }
      return;
    case 11:
      // A framed list is enabled from the outside in; DisableItem goes the other way, the pane
      // first and then its frame.
      if (CView* outer = Outermost(*this, pane); outer != pane) outer->EnableAll();
      pane->EnableAll();
      return;
    default:
      pane->EnableAll();
  }
}

void CForm::DisableItem(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  const std::int16_t kind = ItemKind(item);
  MFormItem* formItem = AsItem(pane);
  // The focus leaves the item before it is disabled. If tabbing on leaves the field still typing,
  // its typing is finished and stopped here, and the form itself becomes the target.
  if (kind == 8 && formItem && formItem->IsTypingField()) {
    TabToNextItem();
    if (formItem->IsTypingField()) {
      formItem->FinishTyping();
      formItem->StopTyping();
      savedTarget = this;
      gGopher = this;
    }
  } else if (gGopher == pane) {
    TabToNextItem();
    // Tabbing may find nowhere else to go; the pane then has to give up the target itself.
    if (gGopher == pane) pane->ResignTarget();
  }
  if (kind == 6 && !pane->active) return;
  pane->DisableAll();
  if (kind == 11)
    if (CView* outer = Outermost(*this, pane); outer != pane) outer->DisableAll();
}

void CForm::ShowItem(std::int16_t item) {
  CView* outer = Outermost(*this, GetPane(item, 0));
  // The outermost pane is tested and shown, so the frame of a framed list appears together with
  // the list.
  if (!outer->shown) outer->Show();
}

void CForm::HideItem(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  MFormItem* formItem = AsItem(pane);
  // As in DisableItem, the focus is moved on while the item is still shown, and typing that could
  // not move elsewhere is ended before the item goes.
  if (ItemKind(item) == 8 && formItem && formItem->IsTypingField()) {
    TabToNextItem();
    if (formItem->IsTypingField()) {
      formItem->FinishTyping();
      formItem->StopTyping();
    }
  } else if (gGopher == pane) {
    TabToNextItem();
  }
  CView* outer = Outermost(*this, pane);
  if (outer->shown) outer->Hide();
}

void CForm::EnableItems(const std::int16_t* list, bool enable) {
  // The list ends with a 0, which can't be an item since numbers start at 1. A null list does
  // nothing.
  for (; list && *list; ++list) enable ? EnableItem(*list) : DisableItem(*list);
}

// ---- Choices ----

std::int16_t CForm::GetStation(std::int16_t group) {
  // Answers the item number of the chosen radio button, not its place in the group. A group with
  // no button on gives 0, but a group number that no radio button carries is a failure, which is
  // why found is tracked apart from the result.
  bool found = false;
  for (std::int16_t n = 1; n <= ItemCount(); ++n) {
    MFormItem* formItem = ItemKind(n) == 5 ? AsItem(GetPane(n)) : nullptr;
    if (!formItem || formItem->RadioGroupNumber() != group) continue;
    found = true;
    if (formItem->IsSelectedInGroup() && static_cast<CControl*>(GetPane(n))->GetValue()) return n;
  }
  if (!found) BV_FAIL("");
  return 0;
}

void CForm::SelectRadio(std::int16_t item) {
  CPane* pane = GetPane(item, 0);
  // Kinds other than radio buttons and 13 are left alone without a failure.
  if (ItemKind(item) == 5) static_cast<CControl*>(pane)->SetValue(1);
  else if (ItemKind(item) == 13 && AsItem(pane)) AsItem(pane)->SetItemState(2);
}

void CForm::SetChecked(std::int16_t item, bool on) {
  CPane* pane = GetPane(item, 0);
  switch (ItemKind(item)) {
    case 4:
      static_cast<CControl*>(pane)->SetValue(on ? 1 : 0);
      break;
    case 5:
      // Off is ignored for a radio button: a group changes only when another of its buttons is
      // chosen.
      if (on) SelectRadio(item);
      break;
    case 13:
      if (AsItem(pane)) AsItem(pane)->SetItemState(on ? 2 : 0);
      break;
    default:
      break;
  }
}

// The kind check in GetPane is what makes the static_cast valid; a number of another kind fails
// before it.
std::int16_t CForm::GetPopupItem(std::int16_t item) { return static_cast<CControl*>(GetPane(item, 6))->GetValue(); }

void CForm::SetPopupItem(std::int16_t item, std::int16_t line) {
  // Lines count from 1, and zero or less selects the first. There is no upper check here.
  static_cast<CControl*>(GetPane(item, 6))->SetValue(line <= 0 ? 1 : line);
}

std::string CForm::GetPopupText(std::int16_t item) {
  CPane* pane = GetPane(item, 6);
  const std::int16_t line = static_cast<CControl*>(pane)->GetValue();
  return line > 0 && AsItem(pane) ? AsItem(pane)->ChoiceText(line) : std::string();
}

void CForm::SetPopupText(std::int16_t item, const std::string& text) {
  CPane* pane = GetPane(item, 6);
  const std::int16_t line = text.empty() || !AsItem(pane) ? 0 : FindChoice(*AsItem(pane), text);
  static_cast<CControl*>(pane)->SetValue(line > 0 ? line : 1);
}

std::int16_t CForm::GetControlValue(std::int16_t item) {
  // An item that is a control answers its control value; others answer their item state. The
  // second lookup needs no checks because the first has already verified the number.
  auto* control = dynamic_cast<CControl*>(GetPane(item, 0));
  if (control) return control->GetValue();
  MFormItem* formItem = AsItem(GetPane(item));
  return formItem ? formItem->ItemState() : 0;
}

void CForm::SetControlValue(std::int16_t item, std::int16_t value) {
  if (auto* control = dynamic_cast<CControl*>(GetPane(item, 0))) control->SetValue(value);
  else if (MFormItem* formItem = AsItem(GetPane(item))) formItem->SetItemState(value);
}

void CForm::SetDefaultButton(std::int16_t item) {
  if (item == defaultItem) return;
  // The lookups use -1, so a number outside the form simply means no button: passing 0 takes the
  // look off the old default and gives it to none. The old button is cleared before the new one is
  // marked, so the two never both carry the style.
  if (CPane* old = GetPane(defaultItem, -1)) {
    SetDefaultStyle(*old, false);
    old->Refresh();
  }
  defaultItem = item;
  if (CPane* button = GetPane(item, -1)) {
    SetDefaultStyle(*button, true);
    button->Refresh();
  }
}

// ---- Values as text ----

std::string CForm::GetItemValueString(std::int16_t item) {
  // A bad number gives an empty string here rather than a failure, since scripts reach this
  // through ScriptGetItem.
  CPane* pane = GetPane(item, -1);
  if (!pane) return {};
  switch (ItemKind(item)) {
    case 9:
    case 10:
    case 11:
      return {};
    default:
      return pane->ValueText();
  }
}

void CForm::SetItemValueString(std::int16_t item, const std::string& value) {
  CPane* pane = GetPane(item, -1);
  if (!pane) return;
  MFormItem* formItem = AsItem(pane);
  // Kinds without a case are ignored silently. Check values are read as numbers, so "0.0" clears a
  // check box, and nothing here calls ItemHit.
  switch (ItemKind(item)) {
    case 4:
    case 15:
      static_cast<CControl*>(pane)->SetValue(ReadsAsNonZero(value) ? 1 : 0);
      break;
    case 13:
      if (formItem) formItem->SetItemState(ReadsAsNonZero(value) ? 1 : 0);
      break;
    case 6:
      SetPopupText(item, value);
      break;
    case 7:
      if (formItem) formItem->SetItemText(value);
      break;
    case 8:
      // An edit text is cut to its own maximum, while the static text above takes the value whole.
      if (formItem) formItem->SetItemText(CutUTF8(value, static_cast<std::size_t>(formItem->MaxTextLength())));
      break;
    default:
      break;
  }
}

Rect CForm::GetItemsBounds(const std::int16_t* list) {
  Rect bounds;
  bool any = false;
  for (; list && *list; ++list) {
    CPane* pane = GetPane(*list, 0);
    Rect frame;
    pane->GetFrame(frame);
    std::int32_t h = 0, v = 0;
    pane->GetOrigin(h, v);
    // Subtracting each pane's origin brings the frames into common coordinates before they are
    // joined. Frames (20, 10, 160, 28) and (20, 34, 160, 52) then give (20, 10, 160, 52).
    frame = frame.Offset(-h, -v);
    // The first frame replaces the initial rectangle, which would otherwise take part in the
    // minimum and maximum. An empty or null list returns that initial rectangle.
    if (!any) bounds = frame;
    else
      bounds = {std::min(bounds.left, frame.left), std::min(bounds.top, frame.top), std::max(bounds.right, frame.right),
                std::max(bounds.bottom, frame.bottom)};
    any = true;
  }
  return bounds;
}

// ---- Scripts and automation ----

std::string CForm::GetItemName(std::int16_t item) {
  // These four numbers have fixed names in every form and are answered without a pane lookup.
  // FindItemIndex does not map the names back; it searches the names of the form's own panes.
  switch (item) {
    case 4000:
      return "SearchItem";
    case 4001:
      return "CancelSearchItem";
    case 4002:
      return "StartSearchItem";
    case 4003:
      return "SearchModePopupItem";
    default:
      break;
  }
  CPane* pane = GetPane(item, -1);
  return pane ? pane->name : std::string();
}

std::string CForm::ScriptGetItem(std::int16_t item) {
  // -1 stands for the window, whose title is the value.
  if (item == -1) return window ? CWindow::GetTitle(window) : std::string();
  return GetItemValueString(item);
}

std::int16_t CForm::FindItemIndex(const std::string& name) const {
  for (std::int16_t n = 1; n <= ItemCount(); ++n)
    if (CPane* pane = GetPane(n); pane && SameIgnoringCase(pane->name, name)) return n;
  // A miss answers -1, which ScriptGetItem takes as the window title, so callers must test it
  // before passing it on.
  return -1;
}

std::int16_t CForm::ScriptEnableItem(std::int16_t item, bool enable) {
  // A script's bad number is refused like its other requests, not a broken invariant.
  CPane* pane = GetPane(item, -1);
  if (!pane) return kRefused;
  // In a form whose ID is not negative, scripts may change only items marked as overlay items; the
  // refusal is logged.
  if (formID >= 0 && !pane->overlayItem) {
    LogMessage("[ERROR] cannot set enabling for system controls");
    return kRefused;
  }
  enable ? EnableItem(item) : DisableItem(item);
  return kDone;
}

std::int16_t CForm::ScriptShowItem(std::int16_t item, bool show) {
  CPane* pane = GetPane(item, -1);
  if (!pane) return kRefused;
  // The same rule as for enabling: the form's own items are refused, overlay items pass.
  if (formID >= 0 && !pane->overlayItem) {
    LogMessage("[ERROR] cannot set enabling for system controls");
    return kRefused;
  }
  show ? ShowItem(item) : HideItem(item);
  return kDone;
}

std::int16_t CForm::ScriptSetItem(std::int16_t item, const std::string& text, bool insert) {
  CPane* pane = GetPane(item, -1);
  // A window already being disposed refuses everything, before any item is touched.
  if (!pane || !window || window->disposing) return kRefused;
  const std::int16_t kind = ItemKind(item);
  MFormItem* formItem = AsItem(pane);
  const bool scriptDefined = formID < 1;
  // Static texts are handled before the read-only test, so a script can still change a label in a
  // read-only form.
  if (kind == 7) {
    SetItemValueString(item, text);
    return kDone;
  }
  if (readOnly && !pane->overlayItem) return kNotNow;
  const bool mayChange = pane->active && CView::IsEnabledInChain(pane);
  // An inactive item is normally answered with 515, but items of script-defined forms and overlay
  // items may be set even so.
  const bool allowed = mayChange || scriptDefined || pane->overlayItem;
  // Runs the item's hit with script hooks suspended and answers whether the form outlived it.
  // ItemHit may close the form, so after false the callers return done at once and read nothing
  // more from the item. The previous hook state is put back rather than cleared, because calls may
  // nest.
  const auto hit = [&] {
    const bool saved = gScriptHooksSuspended;
    gScriptHooksSuspended = true;
    AddLiveForm(this);
    ItemHit(item);
    const bool gone = ReleaseLiveForm(this);
    gScriptHooksSuspended = saved;
    return !gone;
  };
  if (kind == 4 || kind == 5) {
    // Only the exact texts "1" and "0" set the button; any other text becomes its title.
    if (text == "1" || text == "0") {
      if (!allowed) return kNotNow;
      SetChecked(item, text == "1");
      if (!hit()) return kDone;
      // The state is read back because the hit may have changed it. "0" on a radio button that is
      // on leaves it on, so the answer is 516.
      return IsSet(item) == (text == "1") ? kDone : kRefused;
    }
    if (formItem) formItem->SetItemText(CutUTF8(text, 255));
    return kDone;
  }
  const bool toggles = kind == 13 && formItem && formItem->HasToggleState();
  if ((kind >= 1 && kind <= 3) || (kind == 13 && !toggles)) {
    if (text == "1" || text == "0") {
      // An inactive push button is refused even in a script-defined form, since a click on it
      // would do nothing for a user either.
      if (!pane->active) return kNotNow;
      if (text == "1" && gApplication) gApplication->PostChore(new CHitButtonChore(this, item));
      return kDone;
    }
    if (formItem) formItem->SetItemText(CutUTF8(text, 255));
    return kDone;
  }
  if (toggles) {
    // The button is set and hit: done (the item is not refused afterwards).
    std::int16_t state = static_cast<std::int16_t>(std::atoi(text.c_str()));
    if (state < 0 || state > 2) return kRefused;
    if (state == 2 && !formItem->HasThreeStates()) state = 1;
    formItem->SetItemState(state);
    // The cast to 16 unsigned bits keeps sign extension from disturbing the hit bit.
    DoCommand(static_cast<std::int32_t>(kItemHitBit | static_cast<std::uint16_t>(item)));
    return kDone;
  }
  if (kind == 16) {
    if (!allowed || !formItem) return kNotNow;
    const std::size_t semicolon = text.find(';');
    // A semicolon with text after it marks a new list of tabs: "Open;Closed;" is stored as
    // "Open;Closed". "Open;" alone is not a list and is looked up as a tab name.
    if (semicolon != std::string::npos && semicolon + 1 < text.size()) {
      formItem->SetChoices(text.back() == ';' ? text.substr(0, text.size() - 1) : text);
      return kDone;
    }
    const std::int16_t tab = FindChoice(*formItem, text);
    // An unknown tab is refused before anything changes, unlike a popup, which falls back to its
    // first line.
    if (tab == 0) return kRefused;
    static_cast<CControl*>(pane)->SetValue(tab);
    hit();
    return kDone;
  }
  if (kind != 8 && kind != 6) return kNotNow;
  if (!allowed) return kNotNow;
  if (kind == 8) {
    if (!formItem || (formID > 0 && !pane->overlayItem && formItem->IsReadOnlyField())) return kNotNow;
    // Text that is too long is refused rather than cut, and the field keeps its old text.
    if (static_cast<std::int32_t>(text.size()) > formItem->MaxTextLength()) return kRefused;
    StTargetKept kept(*this);
    const std::string old = formItem->ItemText();
    const bool saved = gScriptHooksSuspended;
    gScriptHooksSuspended = true;
    insert ? formItem->InsertItemText(text) : formItem->SetItemText(text);
    gScriptHooksSuspended = saved;
    if (!hit()) return kDone;
    // The field is made the target for validation; kept puts the earlier target back on leaving.
    gGopher = pane;
    const bool accepted = ValidateField(item);
    if (!accepted) {
      // The refused text has already been set and hit by now. The old text is put back and
      // validated again, so that whatever validation derives from the field matches it; that
      // second answer is not used.
      formItem->SetItemText(old);
      ValidateField(item);
      return kRefused;
    }
    return kDone;
  }
  // A popup.
  const std::int16_t line = formItem && !text.empty() ? FindChoice(*formItem, text) : 0;
  static_cast<CControl*>(pane)->SetValue(line > 0 ? line : 1);
  if (!hit()) return kDone;
  const std::int16_t now = static_cast<CControl*>(pane)->GetValue();
  return formItem && SameIgnoringCase(formItem->ChoiceText(now), text) ? kDone : kRefused;
}

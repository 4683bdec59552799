#include "controls/edit_text.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "controls/field_options.h"
#include "controls/field_text.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/bartender.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/date_picker.h"
#include "ui/framework/edit_commands.h"
#include "ui/framework/form.h"
#include "ui/framework/form_focus.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/toolkit_books.h"

bool gSelectAllOnEntry = true;

namespace {

constexpr int VK_OEM_3 = 0xC0;  // the grave-accent key
constexpr std::uintptr_t kDawdleTimer = 0xED17;
constexpr std::uint32_t kChangePauseTicks = 28;
constexpr int kReadOnlyMessage = 216, kRangeMessage = 9;
constexpr int kReadOnlyAlertFrom = 4;
// The edit keys of the native control, as the menu commands they stand for.
constexpr std::int32_t kUndoCommand = 16, kRedoCommand = 17, kCutCommand = 18, kCopyCommand = 19, kPasteCommand = 20,
                       kClearCommand = 21;

CXEditText* sActiveText = nullptr;
bool sDeleted = false;
int sReadOnlyRefusals = 0;
Msg sCurrent;  // the native message being handled

const ProcessStateReset kReset([] {
  sActiveText = nullptr;
  sDeleted = false;
  sReadOnlyRefusals = 0;
  sCurrent = {};
  gSelectAllOnEntry = true;
});

void Beep() {
  if (!QuietFlag) SysBeep();
}

bool ControlHeld() { return gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0; }

std::uint32_t UpperCase(std::uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1 letters
  return c;
}

// The completer (auto-completion or the date picker) serving the field, or null.
CAutoComplete* CompleterOf(const CPane* field) {
  return gAutoComplete && gAutoComplete->field == field ? gAutoComplete : nullptr;
}

}  // namespace

std::string ControlLineEnds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
  }
  return out;
}

std::string ProgramLineEnds(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\n') c = '\r';
  return out;
}

CXEditText* CXEditText::ActiveText() { return sActiveText; }
bool CXEditText::SomethingWasDeleted() { return sDeleted; }
int CXEditText::ReadOnlyRefusals() { return sReadOnlyRefusals; }

void CXEditText::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  active = activeLook = (spec.flags & kItemEnabled) != 0;
  itemNumber = item;
  type = spec.type;
  format = spec.format;
  focusLevel = 1;
  const EditOptions options = ParseEditOptions(spec.text, false);
  codeEditor = options.codeEditor;
  keepSelection = options.keepSelection;
  validationList = options.validationList;
  maxLength = EditLengthLimit(options, type);
  std::uint32_t style = WS_TABSTOP;
  if (spec.just == 1) style |= ES_CENTER;
  if (spec.just == -1) style |= ES_RIGHT;
  if (!options.singleLine) style |= ES_MULTILINE | ES_WANTRETURN;
  if (options.password) style |= ES_PASSWORD;
  MakeControlWindow("EDIT", "", style, item);
  SubclassNative();
  sReadOnlyRefusals = 0;
  std::uint32_t flags = options.flags;
  if (options.password) flags |= kEditNoFormulas;
  SetFlags(flags);
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, EM_LIMITTEXT, static_cast<WParam>(maxLength), 0);
  SetText(options.text);
  if ((type == kIntegerFieldKind || type == kNumberFieldKind) && options.text.empty()) SetNumber(0);
}

void CXEditText::Dispose() {
  if (sActiveText == this) sActiveText = nullptr;
  if (CompleterOf(this)) DisposeAutoComplete();  // it must not outlive the field it writes to
  if (NativeWindow()) gWindowSystem->KillTimer(hwnd, kDawdleTimer);
  CControl::Dispose();
}

void CXEditText::SetFlags(std::uint32_t flags) {
  editFlags = (flags & ~(kEditChangePending | kEditModified | kEditGrows)) |
              (editFlags & (kEditChangePending | kEditModified | kEditGrows));
  if (editFlags & kEditLineEnds) editFlags |= kEditReturnTypes;
  if (auto* form = dynamic_cast<CForm*>(supervisor); form && form->readOnly) editFlags |= kEditReadOnly;
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, EM_SETREADONLY, (editFlags & kEditReadOnly) ? 1 : 0, 0);
}

// ---- The native control ----

void CXEditText::SubclassNative() {
  if (!NativeWindow()) return;
  auto previous = std::make_shared<WndProc>();
  *previous = gWindowSystem->SetWindowProc(
      hwnd, [this](CWindowSystem&, Hwnd, std::uint32_t m, WParam wp, LParam lp) -> LResult { return NativeProc(m, wp, lp); });
  mPrevious = previous;
}

std::intptr_t CXEditText::CallNative(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  auto* previous = static_cast<WndProc*>(mPrevious.get());
  if (!previous || !NativeWindow()) return 0;
  return gWindowSystem->CallWindowProc(*previous, hwnd, message, wParam, lParam);
}

std::intptr_t CXEditText::NativeProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR: {
      const Msg saved = sCurrent;
      sCurrent.hwnd = hwnd;
      sCurrent.message = message;
      sCurrent.wParam = wParam;
      sCurrent.lParam = lParam;
      sCurrent.time = gWindowSystem->GetMessageTime();
      sCurrent.pt = gWindowSystem->GetCursorPos();
      // The key may close the window and dispose this field: nothing of it is read after.
      if (message == WM_KEYDOWN) KeyDown(0, static_cast<int>(wParam));
      else KeyDown(static_cast<std::uint32_t>(wParam), 0);
      sCurrent = saved;
      return 0;
    }
    case WM_KEYUP:
      if (wParam == static_cast<WParam>(VK_RETURN) || wParam == static_cast<WParam>(VK_ESCAPE)) return 0;
      break;
    case WM_SYSCHAR:
      if (enclosure && enclosure->hwnd) return gWindowSystem->SendMessage(enclosure->hwnd, message, wParam, lParam);
      return 0;
    case WM_PASTE:
      Paste();
      return 0;
    case WM_CUT:
    case WM_CLEAR: {
      const std::string before = NativeText();
      const std::intptr_t result = CallNative(message, wParam, lParam);
      sDeleted = true;
      if (NativeText() != before) TextChanged();
      return result;
    }
    case WM_UNDO: {
      const std::intptr_t result = CallNative(message, wParam, lParam);
      TextChanged();
      return result;
    }
    case WM_MOUSEMOVE:
      Notify(kItemHelpBit);
      break;
    case WM_RBUTTONUP:
      if (contextMenu && contextMenu(gWindowSystem->GetCursorPos())) return 0;
      // The field's entry options, when its window keeps any for it.
      if (auto* window = dynamic_cast<MFieldOptions*>(supervisor);
          window && ShowFieldOptions(*window, itemNumber, gWindowSystem->GetCursorPos(), hwnd))
        return 0;
      break;
    case WM_LBUTTONDOWN:
      if (!active || (editFlags & kEditLocked)) return 0;
      if (sActiveText == this) {
        BecomeTarget();
      } else {
        if (!ActivateField()) return 0;
        if (DatePickerMode() == kPickerOnClick) OpenDatePicker();
        if (sActiveText != this || gSelectAllOnEntry) return 0;  // the selection made on entry stays
      }
      if (onControlClick && ControlHeld()) {
        const std::intptr_t result = CallNative(message, wParam, lParam);
        onControlClick();
        return result;
      }
      break;
    default:
      break;
  }
  return CallNative(message, wParam, lParam);
}

void CXEditText::ControlCommand(int code) {
  // Focus given to the control by the layer (a click, the window coming forward): the
  // field is entered unless it already is.
  if (code == EN_SETFOCUS && sActiveText != this && gGopher != this) BecomeTarget();
}

// ---- Text ----

std::string CXEditText::NativeText() const {
  return ownsWindow && hwnd ? gWindowSystem->GetWindowText(hwnd) : std::string();
}

std::string CXEditText::GetText() const {
  std::string text = NativeText();
  if (editFlags & kEditLineEnds) text = ProgramLineEnds(text);
  return codeEditor ? text : CutUTF8(text, static_cast<std::size_t>(std::max(0, maxLength)));
}

void CXEditText::SetText(const std::string& text) {
  if (!NativeWindow()) return;
  std::int32_t start = 0, end = 0;
  GetSelection(start, end);
  const auto oldLength = static_cast<std::int32_t>(NativeText().size());
  std::string kept = CutUTF8(text, static_cast<std::size_t>(std::max(0, maxLength)));
  if (editFlags & kEditLineEnds) kept = ControlLineEnds(kept);
  gWindowSystem->SetWindowText(hwnd, kept);
  if (mActive && Editable() && !codeEditor) {
    if (start == 0 && end == oldLength && oldLength > 0) SelectAll();
    else SetSelection(start, end);
  }
  editFlags &= ~kEditModified;
  changedSinceEntry = false;
  mValueChecked = false;
}

void CXEditText::InsertText(const std::string& text) {
  if (!NativeWindow()) return;
  std::int32_t start = 0, end = 0;
  GetSelection(start, end);
  if (static_cast<std::int64_t>(NativeText().size()) - (end - start) + static_cast<std::int64_t>(text.size()) > maxLength) {
    Beep();
    return;
  }
  gWindowSystem->SendMessage(hwnd, EM_REPLACESEL, 1, reinterpret_cast<LParam>(text.c_str()));
}

void CXEditText::SetSelection(std::int32_t start, std::int32_t end) {
  if (!NativeWindow()) return;
  const auto length = static_cast<std::int32_t>(NativeText().size());
  if (start > length) start = end = length;
  gWindowSystem->SendMessage(hwnd, EM_SETSEL, static_cast<WParam>(std::max(0, start)), end);
}

void CXEditText::GetSelection(std::int32_t& start, std::int32_t& end) const {
  start = end = 0;
  if (!ownsWindow || !hwnd) return;
  // Whole offsets: the packed answer keeps 16 bits of each, too few for a long script.
  std::uint32_t from = 0, to = 0;
  gWindowSystem->SendMessage(hwnd, EM_GETSEL, reinterpret_cast<WParam>(&from), reinterpret_cast<LParam>(&to));
  start = static_cast<std::int32_t>(from);
  end = static_cast<std::int32_t>(to);
}

// ---- Numbers and dates ----

void CXEditText::SetNumber(double value) {
  if (value == 0) value = 0;  // -0 shows as 0
  SetText(type == kIntegerFieldKind ? std::to_string(static_cast<long long>(value)) : FieldNumberText(format, value));
}

void CXEditText::SetInteger(std::int32_t value) { SetText(std::to_string(value)); }

void CXEditText::SetDate(Date1904 date) { SetText(FieldDateText(date)); }

Date1904 CXEditText::GetDate() const { return FieldTextDate(GetText()); }

double CXEditText::GetNumber() const { return FieldTextNumber(GetText(), format); }

// ---- Editing ----

bool CXEditText::IsAvailable() const { return active && shown && !(editFlags & kEditLocked); }

bool CXEditText::Editable() const { return IsAvailable() && !(editFlags & (kEditReadOnly | kEditLocked)); }

void CXEditText::Notify(std::uint32_t bits) {
  if (supervisor) supervisor->DoCommand(static_cast<std::int32_t>(bits | static_cast<std::uint16_t>(itemNumber)));
}

bool CXEditText::ActivateField() {
  if (sActiveText && sActiveText != this) {
    if (sActiveText->TopWindow() == TopWindow()) {
      if (!sActiveText->FinishEditing()) return false;
    }
  } else if (!sActiveText && gGopher && gGopher != this) {
    CBureaucrat* old = gGopher;
    old->ResignTarget();
    if (gGopher == old) return false;
  }
  if (!IsAvailable()) {
    SetTarget(supervisor);
    return false;
  }
  EnterEditing();
  // A field its window gives the keys back to keeps what was selected in it.
  if (gSelectAllOnEntry && !keepSelection && !codeEditor && !StFieldReturning::Active()) SelectAll();
  Notify(kEnterFieldBits);
  Notify(kItemHelpBit);
  if (DatePickerMode() == kPickerOnEntry) OpenDatePicker();
  return true;
}

void CXEditText::OpenDatePicker() {
  if (type != kDateFieldKind || !Editable() || sActiveText != this) return;
  const Date1904 date = GetDate();
  StartDatePicker(this, date ? date : DateToday());
}

bool CXEditText::CompleterKey(std::int16_t key) {
  CAutoComplete* completer = CompleterOf(this);
  if (!completer) return false;
  if (AutoCompleteKey(key)) return true;
  // An open calendar takes Up and Down: a week back or on, into the field.
  if (completer->datePicker) {
    completer->datePicker->DoKeyDown(key, CMachineEvent::From(sCurrent));
    return true;
  }
  return false;
}

bool CXEditText::TakeAccountByHyphen() {
  CAutoComplete* completer = CompleterOf(this);
  if (!completer || !completer->accountFlag) return false;
  std::string entry = completer->listPane && completer->PopupShown() ? completer->listPane->GetSelectedEntry() : std::string();
  DisposeAutoComplete();
  if (entry.empty()) return false;  // the hyphen is typed as usual
  entry += "-";
  SetText(entry);
  const auto end = static_cast<std::int32_t>(NativeText().size());
  SetSelection(end, end);
  TextChanged();
  return true;
}

void CXEditText::TakeCompletion() {
  CAutoComplete* completer = CompleterOf(this);
  if (!completer) return;
  const std::string text = GetText();
  std::string entry;
  if (type != kDateFieldKind && !text.empty() && text.back() != '@' && completer->listPane && completer->PopupShown())
    entry = completer->listPane->GetSelectedEntry();
  DisposeAutoComplete();
  if (entry.empty() || entry == text) return;
  SetText(entry);
  // Taken as if typed: the window hears of the change before the field is left.
  editFlags |= kEditModified | kEditChangePending;
  changedSinceEntry = true;
}

bool CXEditText::BeginTyping() {
  if (ActiveText() != this && !ActivateField()) return false;
  SelectAll();
  return ActiveText() == this;
}

void CXEditText::EnterEditing() {
  wasEmptyOnEntry = NativeText().empty();
  changedSinceEntry = false;
  mActive = true;
  sActiveText = this;
  SetTarget(this);
  if (NativeWindow() && gWindowSystem->GetFocus() != hwnd) gWindowSystem->SetFocus(hwnd);
}

void CXEditText::LeaveEditing() {
  if (!mActive) return;
  mActive = false;
  if (CompleterOf(this)) DisposeAutoComplete();
  if (sActiveText == this) {
    sActiveText = nullptr;
    if (gGopher == this) SetTarget(supervisor);
  }
  Refresh();
}

void CXEditText::BecomeTarget() {
  if (!IsAvailable()) return;
  if (sActiveText != this) {
    ActivateField();
    return;
  }
  if (NativeWindow() && gWindowSystem->GetFocus() != hwnd) gWindowSystem->SetFocus(hwnd);
  CBureaucrat::BecomeTarget();
}

void CXEditText::ResignTarget() {
  if (sActiveText != this || FinishEditing()) CBureaucrat::ResignTarget();
}

bool CXEditText::FinishEditing() {
  if (mFinishing) return true;
  mFinishing = true;
  const auto stay = [this] {
    if (NativeWindow()) gWindowSystem->SetFocus(hwnd);
    SelectAll();
    mFinishing = false;
    return false;
  };
  TakeCompletion();
  const std::string text = GetText();
  if (!text.empty() && text[0] == '=' && !(editFlags & kEditNoFormulas)) {
    if (ToolkitBooks().FormulasAllowed()) {
      std::string result;
      if (!ToolkitBooks().EvaluateFormula(CutUTF8(text.substr(1), 255), result)) {
        Beep();
        return stay();
      }
      SetText(result);
      editFlags |= kEditModified | kEditChangePending;
      changedSinceEntry = true;
    }
  } else if (static_cast<std::int64_t>(NativeText().size()) > maxLength) {
    SetText(text);
  }
  if (editFlags & kEditChangePending) {
    editFlags &= ~kEditChangePending;
    Notify(kItemHitBit);
  }
  Reformat();
  if (!RangeCheck()) return stay();
  bool left = true;
  {
    const StFieldLeave leave;
    Notify(kLeaveFieldBits);
    left = leave.Passed();
  }
  if (!left) return stay();
  editFlags &= ~kEditModified;
  LeaveEditing();
  mFinishing = false;
  return true;
}

bool CXEditText::RangeCheck() {
  if (type != kIntegerFieldKind && type != kNumberFieldKind) return true;
  const double value = GetNumber();
  if (WithinFieldRange(value, minimum, maximum)) return true;
  const auto bound = [this](double v, const char* infinite) {
    return std::isinf(v) ? std::string(infinite) : FieldNumberText(format, v);
  };
  Str255 low, high;
  StringToPStr(bound(minimum, "-999,999,999"), low);
  StringToPStr(bound(maximum, "999,999,999"), high);
  ParamText(low, high, nullptr, nullptr);
  ErrorAlert(2, kRangeMessage);
  SetNumber(minimum <= 0 && 0 <= maximum ? 0 : minimum);
  return false;
}

void CXEditText::Reformat() {
  const std::uint32_t modified = editFlags & kEditModified;
  const bool changed = changedSinceEntry;
  const std::string shown = GetText();
  // A formula not worked out (no privilege) stays as typed.
  if (!shown.empty() && shown[0] == '=' && !(editFlags & kEditNoFormulas)) return;
  const std::string text = NormalisedFieldText(type, format, shown);
  if (!EqualIgnoringAsciiCase(text, shown)) SetText(text);
  editFlags = (editFlags & ~kEditModified) | modified;
  changedSinceEntry = changed;
}

void CXEditText::MoveDateByDays(int days) {
  const Date1904 date = GetDate();
  if (date == 0) return;
  SetDate(MakeDate(DateDay(date) + days, DateMonth(date), DateYear(date)));
}

void CXEditText::TextChanged() {
  if (CAutoComplete* completer = CompleterOf(this); completer && completer->datePicker && type == kDateFieldKind) {
    if (const Date1904 typed = GetDate()) completer->datePicker->SetDate(typed);  // the calendar follows the typing
  }
  if (NativeText().size() <= 1) wasEmptyOnEntry = true;
  editFlags |= kEditModified;
  changedSinceEntry = true;
  mValueChecked = false;
  const std::string text = NativeText();
  if (!(text.size() > 0 && text[0] == '=' && !(editFlags & kEditNoFormulas))) {
    if (editFlags & kEditDeferChanges) {
      editFlags |= kEditChangePending;
      ArmDawdleTimer();
    } else {
      Notify(kItemHitBit);
    }
  }
  lastChangeTick = gWindowSystem ? gWindowSystem->TickCount() : Ticks();
}

void CXEditText::CommitPendingChange() {
  if (!(editFlags & kEditChangePending)) return;
  editFlags &= ~kEditChangePending;
  Notify(kItemHitBit);
}

void CXEditText::Dawdle(std::uint32_t& wantedTicks) {
  if (!(editFlags & kEditChangePending)) return;
  const std::uint32_t now = gWindowSystem ? gWindowSystem->TickCount() : Ticks();
  if (now - lastChangeTick < kChangePauseTicks) return WantIdleAfter(wantedTicks, now, lastChangeTick, kChangePauseTicks);
  if (NativeWindow()) gWindowSystem->KillTimer(hwnd, kDawdleTimer);
  CommitPendingChange();
}

// The program's idle time comes to fields through their window; until then a timer of
// the control gives a deferred notice its pause.
void CXEditText::ArmDawdleTimer() {
  if (!NativeWindow()) return;
  gWindowSystem->SetTimer(hwnd, kDawdleTimer, 100, [this](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) {
    std::uint32_t wanted = kIdleWantsNothing;
    Dawdle(wanted);
  });
}

// ---- Keys ----

void CXEditText::ToWindow(std::uint32_t character) {
  const CMachineEvent event = CMachineEvent::From(sCurrent);
  CBureaucrat::DoKeyDown(static_cast<std::int16_t>(character), event);
}

void CXEditText::KeyDown(std::uint32_t character, int virtualKey) {
  sDeleted = false;
  if (!NativeWindow()) return;
  if (keyFilter && keyFilter(character, virtualKey)) return;
  const bool control = ControlHeld();
  if (character == 0) {
    switch (virtualKey) {
      case VK_LEFT:
      case VK_RIGHT:
        if (type == kDateFieldKind && control) {
          MoveDateByDays(virtualKey == VK_LEFT ? -1 : 1);
          TextChanged();
        } else if (control && passThroughKeys && passThroughKeys->empty()) {
          ToWindow(virtualKey == VK_LEFT ? 28 : 29);
        } else {
          CallNative(WM_KEYDOWN, static_cast<WParam>(virtualKey), sCurrent.lParam);
        }
        return;
      case VK_UP:
      case VK_DOWN:
        if (CompleterKey(virtualKey == VK_UP ? 30 : 31)) return;
        if (editFlags & kEditArrowsStay) CallNative(WM_KEYDOWN, static_cast<WParam>(virtualKey), sCurrent.lParam);
        else ToWindow(virtualKey == VK_UP ? 30 : 31);
        return;
      case VK_DELETE:
        Pass(0, VK_DELETE);
        return;
      case VK_F5:
      case VK_F6:
        ToWindow(0);
        return;
      case VK_ESCAPE:
      case VK_RETURN:
      case VK_TAB:
        return;  // their characters follow
      case VK_OEM_3:
        if (control) {
          ToWindow(9);
          return;
        }
        break;
      default:
        break;
    }
    CallNative(WM_KEYDOWN, static_cast<WParam>(virtualKey), sCurrent.lParam);
    return;
  }
  if (passThroughKeys && character < 128 && passThroughKeys->find(static_cast<char>(character)) != std::string::npos) {
    ToWindow(character);
    return;
  }
  // The native control's own edit keys, as the Edit menu commands.
  if (control) {
    const std::int32_t command = character == 1 ? kSelectAllCommand : character == 3 ? kCopyCommand
                                 : character == 24 ? kCutCommand : character == 22 ? kPasteCommand
                                 : character == 26 ? kUndoCommand : 0;
    if (command) {
      DoCommand(command);
      return;
    }
  }
  if (character == 13 && ((editFlags & kEditReturnTypes) || ((editFlags & kEditLineEnds) && control))) {
    Pass(13, 0);
    return;
  }
  if (character == 3 || character == 13 || (character == 9 && !codeEditor)) {
    CommitPendingChange();
    if (control) return;
    if (character == 9) {
      ToWindow(9);  // the window moves the focus
      return;
    }
    // Return and Enter go to the window: between several fields it moves on, else it
    // presses the default button, which finishes the field first.
    ToWindow(character);
    return;
  }
  if (character == 10) {
    if (editFlags & kEditLineEnds) Pass(13, 0);
    else Beep();
    return;
  }
  if (character == 30 || character == 31) {
    if (!CompleterKey(static_cast<std::int16_t>(character))) ToWindow(character);
    return;
  }
  if (character == 27) {
    // Escape closes the field's completions or calendar first; the window's Cancel after.
    if (CompleterOf(this)) DisposeAutoComplete();
    else ToWindow(character);
    return;
  }
  if (character == '-' && TakeAccountByHyphen()) return;
  if (character == '@' && (editFlags & kEditAtLeaves)) {
    if (CompleterOf(this)) DisposeAutoComplete();
    std::string text = CutUTF8(GetText(), 29) + "@";
    SetText(text);
    SetSelection(static_cast<std::int32_t>(text.size()), static_cast<std::int32_t>(text.size()));
    TextChanged();
    ToWindow(9);
    return;
  }
  if (character >= 32 && character != 127) {
    std::int32_t start = 0, end = 0;
    GetSelection(start, end);
    if (static_cast<std::int64_t>(NativeText().size()) - (end - start) >= maxLength && !(editFlags & kEditReadOnly)) {
      Beep();
      return;
    }
  }
  if (!IsEditCharAllowed(editFlags, codeEditor, character, false)) {
    Beep();
    return;
  }
  Pass(character, 0);
}

void CXEditText::Pass(std::uint32_t character, int virtualKey) {
  if (character == ' ' && (editFlags & kEditNoLeadingSpace)) {
    std::int32_t start = 0, end = 0;
    GetSelection(start, end);
    if (start == 0) {
      Beep();
      return;
    }
  }
  if (character == ' ' && (editFlags & kEditSpaceToUnderscore)) character = '_';
  if (editFlags & kEditUpperCase) character = UpperCase(character);
  const bool caretOnly = (character >= 28 && character <= 31) ||
                         (character == 0 && virtualKey >= VK_LEFT && virtualKey <= VK_DOWN);
  if ((editFlags & kEditReadOnly) && !caretOnly) {
    Beep();
    if (++sReadOnlyRefusals >= kReadOnlyAlertFrom) ErrorAlert(2, kReadOnlyMessage);
    return;
  }
  if (character >= 28 && character <= 31) {
    static constexpr int kArrows[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    virtualKey = kArrows[character - 28];
    character = 0;
  }
  const std::string before = NativeText();
  if (character) CallNative(WM_CHAR, character, sCurrent.lParam);
  else CallNative(WM_KEYDOWN, static_cast<WParam>(virtualKey), sCurrent.lParam);
  if (character == 8 || character == 127 || virtualKey == VK_DELETE) sDeleted = true;
  if (Editable() && (character != 0 || virtualKey == VK_DELETE) && NativeText() != before) TextChanged();
}

void CXEditText::Paste() {
  MClipboard* clipboard = gControls ? &gControls->Clipboard() : nullptr;
  const std::optional<std::string> text = clipboard ? clipboard->GetText() : std::nullopt;
  if (text && !codeEditor) {
    const PasteVerdict verdict = CheckPastedText(editFlags, codeEditor, *text);
    if (verdict == PasteVerdict::kUnixLineEnds) LogMessage("[ERROR] Clipboard text has unix line endings");
    if (verdict != PasteVerdict::kAccepted) {
      DoAlert("Cannot paste", "Clipboard text contains invalid characters for this field", 0, nullptr, kDefaultButtons,
              nullptr, nullptr, 0);
      return;
    }
  }
  const std::string before = NativeText();
  if (text && (editFlags & kEditLineEnds)) {
    const std::string lines = ControlLineEnds(*text);
    gWindowSystem->SendMessage(hwnd, EM_REPLACESEL, 1, reinterpret_cast<LParam>(lines.c_str()));
  } else {
    CallNative(WM_PASTE, 0, 0);
  }
  if (NativeText() != before) TextChanged();
}

// ---- Commands ----

void CXEditText::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (!NativeWindow() || command < 0) {
    CControl::DoCommand(command, a, b);
    return;
  }
  switch (command) {
    case kUndoCommand:
      gWindowSystem->SendMessage(hwnd, WM_UNDO, 0, 0);
      mUndone = NativeText();
      return;
    case kRedoCommand:
      if (mUndone && *mUndone == NativeText()) gWindowSystem->SendMessage(hwnd, WM_UNDO, 0, 0);
      mUndone.reset();
      return;
    case kCutCommand: gWindowSystem->SendMessage(hwnd, WM_CUT, 0, 0); return;
    case kCopyCommand: gWindowSystem->SendMessage(hwnd, WM_COPY, 0, 0); return;
    case kPasteCommand: gWindowSystem->SendMessage(hwnd, WM_PASTE, 0, 0); return;
    case kClearCommand: gWindowSystem->SendMessage(hwnd, WM_CLEAR, 0, 0); return;
    case kSelectAllCommand: SelectAll(); return;
    default: CControl::DoCommand(command, a, b);
  }
}

void CXEditText::UpdateMenus() {
  CControl::UpdateMenus();
  if (!NativeWindow()) return;
  EnableMenuCommand(kSelectAllCommand);
  std::int32_t start = 0, end = 0;
  GetSelection(start, end);
  if (start != end) {
    EnableMenuCommand(kCopyCommand);
    if (Editable()) {
      EnableMenuCommand(kCutCommand);
      EnableMenuCommand(kClearCommand);
    }
  }
  if (gWindowSystem->SendMessage(hwnd, EM_CANUNDO, 0, 0)) {
    EnableMenuCommand(kUndoCommand);
    if (mUndone && *mUndone == NativeText()) EnableMenuCommand(kRedoCommand);
  }
  MClipboard* clipboard = gControls ? &gControls->Clipboard() : nullptr;
  if (Editable() && clipboard && clipboard->GetText()) EnableMenuCommand(kPasteCommand);
}

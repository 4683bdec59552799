#include "dialogs/custom_ask.h"

#include <algorithm>
#include <cmath>

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/custom_choose_list.h"
#include "dialogs/list_pane.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "script/script_value.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kRowFontSize = 13;
constexpr std::int32_t kRowStep = 32;
constexpr int kHistoryPeriods = 92;
// The right edge of static lines, in points.
constexpr std::int16_t kStaticRight = 500;

FormRect ToFormRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return FormRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
                  static_cast<std::int16_t>(bottom)};
}

bool IsField(std::int16_t kind) { return kind == kAskText || kind == kAskNumber || kind == kAskDate; }

}  // namespace

// ---- CCustomAsk ----

std::int16_t CCustomAsk::AppendItem(const CTemplate& item) {
  const std::int16_t first = ItemCount();
  AppendItems({item}, first, {0, 0});
  return static_cast<std::int16_t>(first + 1);
}

std::int32_t CCustomAsk::TextWidth(const std::string& text) {
  CPane* prompt = GetPane(kPrompt);
  if (!prompt) return static_cast<std::int32_t>(text.size()) * 7;
  Str255 p;
  CToPStr(text.c_str(), p, 255);
  return static_cast<std::int32_t>(std::ceil(prompt->StringWidth(p) / (scale > 0 ? scale : 1.0)));
}

void CCustomAsk::FillPopup(const AskControl& control, std::int16_t item) {
  auto* popup = dynamic_cast<CPopup*>(GetPane(item));
  if (!popup) return;
  if (control.definition == "#PER") {
    popup->DeleteAllItems();
    if (CPeriods* periods = CPeriods::Installed()) {
      PeriodPopupItems items;
      periods->FillHistoryPeriodPopup(items, kHistoryPeriods, false);
      for (const PeriodPopupItem& entry : items) popup->AppendLiteralItem(entry.text);
    }
    return;
  }
  if (!control.definition.empty() && control.definition.front() == '=') {
    popup->DeleteAllItems();
    ScriptValue value;
    std::string text;
    // A value that is no text gives the popup no items.
    if (EvaluateAskExpression(control.definition.substr(1), value, text) && value.IsText())
      popup->AppendItemsFromString(text);
    value.Clear();
  }
}

void CCustomAsk::SetInitialValue(const AskControl& control, std::int16_t item) {
  switch (control.kind) {
    case kAskCheckBox: SetChecked(item, control.value == "1"); break;
    case kAskRadio:
      // A group's first button comes selected: only a value of "1" keeps one on.
      if (control.value == "1") SelectRadio(item);
      else if (auto* radio = dynamic_cast<CControl*>(GetPane(item))) radio->SetValue(0);
      break;
    case kAskPopup: {
      auto* popup = dynamic_cast<CPopup*>(GetPane(item));
      if (!popup) break;
      std::int16_t line = 1;
      if (control.definition == "#PER") {
        if (CPeriods* periods = CPeriods::Installed()) {
          const std::int16_t period =
              control.value.empty() ? periods->Current() : static_cast<std::int16_t>(std::atoi(control.value.c_str()));
          line = static_cast<std::int16_t>(std::max(1, periods->HistoryItemForPeriod(period, false)));
        }
      } else {
        for (std::int16_t n = 1; n <= popup->LineCount(); ++n)
          if (popup->GetItemText(n) == control.value) {
            line = n;
            break;
          }
      }
      popup->SetValue(line);
      break;
    }
    case kAskDate:
      if (control.value.empty()) SetDate(item, DateToday());
      else SetTextString(item, control.value);
      break;
    case kAskText:
    case kAskNumber: SetTextString(item, control.value); break;
    default: break;
  }
}

void CCustomAsk::AddControlRow(AskControl& control, const Rect& r) {
  if (control.kind != kAskRadio) mRadioGroup = 0;
  CTemplate item;
  item.flags = kItemEnabled | kItemVisible;
  item.fontsize = kRowFontSize;
  item.hSizing = ELASTIC;
  std::int16_t made = 0, label = 0;
  switch (control.kind) {
    case kAskCheckBox:
    case kAskRadio:
      item.kind = control.kind == kAskCheckBox ? 4 : 5;
      if (control.kind == kAskRadio) {
        if (!mRadioGroup) mRadioGroup = mNextGroup++;
        item.res_id = mRadioGroup;
      }
      item.title = CutUTF8(control.prompt, 19);
      item.bounds = ToFormRect(r.left, r.top, r.right, r.top + 20);
      made = AppendItem(item);
      break;
    case kAskPopup:
      item.kind = 6;
      item.title = control.prompt + ": ";
      item.titleWidth = static_cast<std::int16_t>(std::lround(1.2 * TextWidth(item.title)));
      if (control.definition != "#PER" && (control.definition.empty() || control.definition.front() != '='))
        item.text = control.definition;
      item.bounds = ToFormRect(r.left, r.top, r.right, r.top + 22);
      made = AppendItem(item);
      FillPopup(control, made);
      break;
    case kAskStatic:
      item.kind = 7;
      item.text = control.prompt;
      item.bounds = ToFormRect(r.left, r.top, kStaticRight, r.top + 20);
      made = AppendItem(item);
      break;
    case kAskText:
    case kAskNumber:
    case kAskDate: {
      const std::int32_t width = mLabelWidth;
      item.kind = 7;
      item.just = -1;
      item.text = LabelText(control);
      item.bounds = ToFormRect(r.left, r.top, r.left + width, r.top + 20);
      label = AppendItem(item);
      CTemplate field;
      field.kind = 8;
      field.flags = kItemEnabled | kItemVisible;
      field.fontsize = kRowFontSize;
      field.hSizing = ELASTIC;
      field.type = control.kind == kAskText ? 1 : control.kind == kAskNumber ? 3 : 4;
      if (control.definition == "password") field.text = "<PASS>";
      field.bounds = ToFormRect(r.left + width + 8, r.top - 2, r.right, r.top + 20);
      made = AppendItem(field);
      break;
    }
    case kAskInvisible:
      if (!control.definition.empty() && control.definition.front() == '=') {
        auto value = std::shared_ptr<ScriptValue>(new ScriptValue, [](ScriptValue* v) {
          v->Clear();
          delete v;
        });
        std::string text;
        if (EvaluateAskExpression(control.definition.substr(1), *value, text)) {
          control.value = CutUTF8(text, 255);
          control.computed = value;
        }
      }
      if (control.prompt == "__meta") SetTextString(kMeta, control.definition);
      break;
  }
  mItems.push_back(made);
  mLabels.push_back(label);
  if (made) SetInitialValue(control, made);
}

std::string CCustomAsk::LabelText(const AskControl& control) {
  std::string shown = CutUTF8(control.prompt, 62);
  if (control.kind == kAskText) shown = shown.substr(0, shown.find(':'));
  return shown + ": ";
}

bool CCustomAsk::Before(void* parameter) {
  CPane* prompt = GetPane(kPrompt);
  const double s = scale > 0 ? scale : 1.0;
  Rect interior;
  window->GetFrame(interior);
  Rect row{0, 0, 0, 0};
  if (prompt)
    row = Rect{static_cast<std::int32_t>(prompt->hEncl / s), static_cast<std::int32_t>(prompt->vEncl / s),
               static_cast<std::int32_t>((prompt->hEncl + prompt->width) / s),
               static_cast<std::int32_t>((prompt->vEncl + prompt->height) / s)};
  HideItem(kPrompt);
  HideItem(kPlaceholder);
  if (!mRequest.title.empty() && window) CWindow::SetTitle(window, mRequest.title);
  // Every field begins at one x: the labels all take the widest label's width.
  mLabelWidth = 0;
  for (const AskControl& control : mRequest.controls)
    if (IsField(control.kind)) mLabelWidth = std::max(mLabelWidth, TextWidth(LabelText(control)) + 8);
  for (AskControl& control : mRequest.controls) {
    AddControlRow(control, row);
    if (control.kind != kAskInvisible) row = row.Offset(0, kRowStep);
  }
  const std::int32_t width =
      mRequest.width > 0 ? static_cast<std::int32_t>(std::ceil(mRequest.width * s)) : interior.Width();
  SizeClientArea(*this, width, static_cast<std::int32_t>(std::ceil((row.bottom + 40) * s)));
  return CForm::Before(parameter);
}

const AskControl* CCustomAsk::ControlOf(std::int16_t item, std::size_t* index) const {
  if (item <= 0) return nullptr;
  for (std::size_t n = 0; n < mItems.size(); ++n)
    if (mItems[n] == item) {
      if (index) *index = n;
      return &mRequest.controls[n];
    }
  return nullptr;
}

void CCustomAsk::After() {
  CForm::After();
  for (std::size_t n = 0; n < mRequest.controls.size(); ++n) {
    AskControl& control = mRequest.controls[n];
    const std::int16_t item = mItems[n];
    if (!item) continue;
    switch (control.kind) {
      case kAskCheckBox:
      case kAskRadio: control.value = IsSet(item) ? "1" : "0"; break;
      case kAskPopup:
        if (control.definition == "#PER") {
          CPeriods* periods = CPeriods::Installed();
          control.value = std::to_string(periods ? periods->PeriodForHistoryItem(GetPopupItem(item), false) : 0);
        } else {
          control.value = GetPopupText(item);
        }
        break;
      case kAskText:
      case kAskNumber:
      case kAskDate: control.value = GetTextString(item, 255); break;
      default: break;
    }
  }
}

bool CCustomAsk::ValidateField(std::int16_t item) {
  std::size_t index = 0;
  const AskControl* control = ControlOf(item, &index);
  if (!control) return CForm::ValidateField(item);
  auto* field = dynamic_cast<CXEditText*>(GetPane(item));
  const std::string code = AskCodeFieldKind(*control);
  if (field && !code.empty()) return CheckCodeForTable(*field, code);
  return control->kind != kAskDate || FieldHoldsDate(GetTextString(item));
}

void CCustomAsk::ItemHit(std::int16_t item) { CForm::ItemHit(item); }

std::string CCustomAsk::GetItemName(std::int16_t item) {
  if (const AskControl* control = ControlOf(item)) return AskElementName(control->prompt);
  return CForm::GetItemName(item);
}

std::int16_t CCustomAsk::FindItemIndex(const std::string& name) const {
  std::string wanted = name;
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::size_t n = 0; n < mItems.size(); ++n) {
    if (!mItems[n]) continue;
    std::string element = AskElementName(mRequest.controls[n].prompt);
    std::transform(element.begin(), element.end(), element.begin(), [](unsigned char c) { return std::tolower(c); });
    if (element == wanted) return mItems[n];
  }
  return CForm::FindItemIndex(name);
}

std::int16_t CCustomAsk::ScriptEnableItem(std::int16_t item, bool enable) {
  if (!ControlOf(item)) return 0;
  enable ? EnableItem(item) : DisableItem(item);
  return 0;
}

std::int16_t CCustomAsk::ScriptShowItem(std::int16_t item, bool show) {
  if (!ControlOf(item)) return 0;
  show ? ShowItem(item) : HideItem(item);
  return 0;
}

std::string CCustomAsk::GetFormNameString() const {
  for (const AskControl& control : mRequest.controls)
    if (control.kind == kAskInvisible && control.prompt == "ident") return control.value;
  return CForm::GetFormNameString();
}

void SizeClientArea(CForm& form, std::int32_t width, std::int32_t height) {
  if (!form.window || !form.window->hwnd || !gWindowSystem) return;
  const Rect outer = gWindowSystem->GetWindowRect(form.window->hwnd);
  const Rect client = gWindowSystem->GetClientRect(form.window->hwnd);
  gWindowSystem->SetWindowPos(form.window->hwnd, 0, 0, 0, width + outer.Width() - client.Width(),
                              height + outer.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool RunAskDialog(AskRequest& request) { return RunModalForm(new CCustomAsk(request), kAskForm, nullptr, nullptr); }

void InstallScriptDialogs() {
  InstallAskDialog(&RunAskDialog);
  InstallChooseListDialog(&RunChooseListDialog);
}

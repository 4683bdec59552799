/*
 * Turns a report's custom controls into rows of items in a form and carries their values both ways
 * as text. Build has to run first: it adds the items, shows the values and records in mItems the
 * item number for each control, or 0 for one without a row. The other methods find their control
 * through that list, and WriteBack reads the items into valueText. The panel keeps pointers to the
 * form and the controls, so both must outlive its use and the list of controls must keep its size
 * and order.
 */
#include "reportwin/custom_control_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/history_period_popup.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "reports/run/report_settings.h"
#include "script/builtins/ask_builtins.h"
#include "script/script_value.h"
#include "scriptide/windows/form_template.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

namespace {

// Row measures are in unscaled form units; text widths are divided by the form's scale to match
// them.
constexpr std::int32_t kRowStep = 32;
constexpr std::int16_t kRowFontSize = 12;
constexpr std::int32_t kLabelGap = 8;
constexpr std::int32_t kMinNumberLabel = 60;
constexpr std::int16_t kRadioGroup = 1000;  // every radio button of the dialog: one group
// A popup with exactly this text as its items lists the report periods, and its value is then a
// period number and not the text of a line.
constexpr char kPeriodItems[] = "#PER";

FormRect ToFormRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return FormRect{std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom)};
}

// These kinds make two items, a label and an edit field, and only the field is recorded for the
// control.
bool IsField(std::int16_t kind) { return kind == kCustomText || kind == kCustomNumber || kind == kCustomDate; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool IsExpression(const std::string& items) { return !items.empty() && items.front() == '='; }

// The text of an "=" expression's value; false when it fails, or (textOnly) gives no text.
bool ExpressionText(const std::string& items, std::string& text, bool textOnly) {
  ScriptValue value;
  // The leading equals sign is dropped before evaluation. The type is tested before the value is
  // cleared, and the text is for use only when the result is true.
  const bool ok = EvaluateAskExpression(items.substr(1), value, text) && (!textOnly || value.IsText());
  value.Clear();
  return ok;
}

}  // namespace

std::string CustomRowLabel(const std::string& label) {
  // The cut to 31 bytes comes before the colon is looked for. A label "__Code:account" shows as
  // "Code": the part from the colon on names a table, and leading blanks and underscores are
  // dropped while those inside stay.
  std::string shown = CutUTF8(label, 31);
  shown = shown.substr(0, shown.find(':'));
  const std::size_t start = shown.find_first_not_of(" _");
  return start == std::string::npos ? std::string() : shown.substr(start);
}

std::string CustomRowTable(const CCustomControl& control) {
  if (control.controlKind != kCustomText) return "";
  const std::size_t colon = control.label.find(':');
  if (colon == std::string::npos) return "";
  // The rest of the label has to match a table name exactly apart from case: "Code:Product" gives
  // "product", but "Code: product", with a space, gives nothing.
  const std::string word = Lower(control.label.substr(colon + 1));
  for (const char* table : {"account", "product", "job", "name"})
    if (word == table) return word;
  return "";
}

std::int16_t CCustomControlPanel::Append(const CTemplate& item) {
  const std::int16_t count = mForm->ItemCount();
  mForm->AppendItems({item}, count, {0, 0});
  // Item numbers start at 1, so after 12 items the new one is 13. Adding at the end leaves the
  // numbers already in mItems unchanged.
  return std::int16_t(count + 1);
}

int CCustomControlPanel::Build(CForm& form, std::vector<CCustomControl>& controls, Rect row) {
  mForm = &form;
  mControls = &controls;
  // Starting from zeros also drops the items recorded by an earlier Build.
  mItems.assign(controls.size(), 0);
  // Labels are measured in the font of the form's static texts.
  CPane* measure = nullptr;
  for (std::int16_t i = 1; i <= form.ItemCount() && !measure; ++i)
    if (form.ItemKind(i) == 7) measure = form.GetPane(i);
  const double scale = form.scale > 0 ? form.scale : 1.0;
  auto width = [&](const std::string& text) -> std::int32_t {
    // Without a static text to measure with, a label is taken as 7 units for each byte.
    if (!measure) return std::int32_t(text.size()) * 7;
    Str255 p;
    CToPStr(text.c_str(), p, 255);
    return std::int32_t(std::ceil(measure->StringWidth(p) / scale));
  };
  int rows = 0;
  std::int16_t previousStatic = 0;
  for (std::size_t n = 0; n < controls.size(); ++n) {
    CCustomControl& control = controls[n];
    if (control.controlKind == kCustomInvisible) {
      std::string text;
      // An invisible control gets its value here, once, and has no row. When its expression fails,
      // the value it had stays. Numbers are accepted too, unlike for the items of a popup.
      if (IsExpression(control.items) && ExpressionText(control.items, text, false)) control.valueText = CutUTF8(text, 255);
      continue;
    }
    // These kinds keep 0 in mItems, so WriteBack leaves their values alone.
    if (control.controlKind == kCustomScript || control.controlKind == kCustomCheckPrivilege) continue;
    CTemplate item;
    item.flags = kItemEnabled | kItemVisible;
    item.fontsize = kRowFontSize;
    std::int16_t made = 0;
    switch (control.controlKind) {
      case kCustomCheckBox:
      case kCustomRadio:
      case kCustomButton:
        item.kind = control.controlKind == kCustomCheckBox ? 4 : control.controlKind == kCustomRadio ? 5 : 3;
        if (control.controlKind == kCustomRadio) item.res_id = kRadioGroup;
        item.title = control.label;
        // A button is made as wide as its label plus 24, while a check box or radio button takes
        // the rest of the row.
        item.bounds = ToFormRect(row.left + 3, row.top, control.controlKind == kCustomButton
                                                            ? row.left + 3 + width(control.label) + 24
                                                            : row.right,
                                 row.top + 20);
        // A check box or radio button under a static label draws the label 10 points left.
        if (previousStatic && control.controlKind != kCustomButton)
          if (CPane* label = form.GetPane(previousStatic)) label->PlaceInEnclosure(label->hEncl - std::int32_t(10 * scale), label->vEncl, true);
        made = Append(item);
        break;
      case kCustomPopup:
        item.kind = 6;
        item.title = control.label + ": ";
        item.titleWidth = std::int16_t(width(item.title) + 6);
        // Plain items go in with the template. Periods and the result of an expression need the
        // popup to exist, so they are added after Append.
        if (control.items != kPeriodItems && !IsExpression(control.items)) item.text = control.items;
        item.bounds = ToFormRect(row.left, row.top, row.right, row.top + 22);
        made = Append(item);
        if (auto* popup = dynamic_cast<CPopup*>(form.GetPane(made))) {
          std::string text;
          if (control.items == kPeriodItems) {
            FillReportPeriodPopup(*popup);
          } else if (IsExpression(control.items) && ExpressionText(control.items, text, true)) {
            popup->AppendItemsFromString(text);
          }
        }
        break;
      case kCustomStatic:
        item.kind = 7;
        item.text = CustomRowLabel(control.label);
        item.bounds = ToFormRect(row.left, row.top, row.right, row.top + 20);
        made = Append(item);
        break;
      default: {
        // A kind not handled here leaves made at 0, and the loop goes on without using up a row.
        if (!IsField(control.controlKind)) break;
        const std::string label = CustomRowLabel(control.label) + ": ";
        std::int32_t labelWidth = width(label) + 4;
        // Short number and date labels are widened so that their fields line up. A text 30 wide
        // gives 34, raised to 60, and the field starts at 68; for a text control it would start at
        // 42.
        if (control.controlKind != kCustomText) labelWidth = std::max(labelWidth, kMinNumberLabel);
        item.kind = 7;
        item.text = label;
        item.bounds = ToFormRect(row.left, row.top + 2, row.left + labelWidth, row.top + 22);
        // The label's number is not kept, so ControlOf finds no control for it.
        Append(item);
        CTemplate field;
        field.kind = 8;
        field.flags = kItemEnabled | kItemVisible;
        field.fontsize = kRowFontSize;
        field.type = control.controlKind == kCustomText ? 1 : control.controlKind == kCustomNumber ? 3 : 4;
        field.bounds = ToFormRect(row.left + labelWidth + kLabelGap, row.top, row.right, row.top + 22);
        made = Append(field);
        break;
      }
    }
    if (!made) continue;
    mItems[n] = made;
    // Remembered for the next row only: of several radio buttons under a static label, just the
    // first moves the label, so it is not shifted again for each.
    previousStatic = control.controlKind == kCustomStatic ? made : 0;
    // The value is shown only now because it needs the finished item, and for a popup also its
    // lines.
    ShowValue(control, made);
    // The row was passed by value, so the caller's rectangle does not move. Controls without an
    // item were skipped above and leave no gap.
    row = row.Offset(0, kRowStep);
    ++rows;
  }
  return rows;
}

void CCustomControlPanel::ShowValue(const CCustomControl& control, std::int16_t item) {
  switch (control.controlKind) {
    // Only the exact text "1" ticks the box; an empty or any other value leaves it clear.
    case kCustomCheckBox: mForm->SetChecked(item, control.valueText == "1"); break;
    case kCustomRadio:
      if (control.valueText == "1") mForm->SelectRadio(item);
      else mForm->SetChecked(item, false);
      break;
    case kCustomPopup: {
      auto* popup = dynamic_cast<CPopup*>(mForm->GetPane(item));
      if (!popup) break;
      std::int16_t line = 1;
      if (control.items == kPeriodItems) {
        if (const CPeriods* periods = CPeriods::Installed()) {
          const std::int16_t named = std::int16_t(std::atoi(control.valueText.c_str()));
          int found = named != 0 ? periods->HistoryItemForPeriod(named, true) : 0;
          if (found <= 0) found = periods->HistoryItemForPeriod(periods->Current(), true);
          line = std::int16_t(std::max(1, found));
        }
      } else {
        for (std::int16_t l = 1; l <= popup->LineCount(); ++l)
          if (popup->GetItemText(l) == control.valueText) {
            line = l;
            break;
          }
      }
      // A popup without lines, as when its expression failed, is left without a choice.
      if (popup->LineCount() > 0) popup->SetValue(line);
      break;
    }
    case kCustomText:
    case kCustomNumber: mForm->SetTextString(item, control.valueText); break;
    case kCustomDate: {
      Str255 text;
      CToPStr(control.valueText.c_str(), text, 255);
      const Date1904 date = control.valueText.empty() ? 0 : StartNumFormatter().ParseDate(text);
      // An empty date, or one that cannot be read, shows as today, so WriteBack then stores
      // today's date even if the user leaves the field alone.
      mForm->SetDate(item, date != 0 ? date : DateToday());
      break;
    }
    default: break;
  }
}

// The counterpart of ShowValue: what it returns for a kind is the form ShowValue reads, so values
// survive from one showing of the dialog to the next.
std::string CCustomControlPanel::ValueOf(const CCustomControl& control, std::int16_t item) {
  switch (control.controlKind) {
    case kCustomCheckBox:
    case kCustomRadio: return mForm->IsSet(item) ? "1" : "0";
    case kCustomPopup:
      if (control.items == kPeriodItems) {
        const CPeriods* periods = CPeriods::Installed();
        // The period's number is stored and not its line, so the choice holds when the list of
        // periods moves on. Without installed periods the value is "0".
        return std::to_string(periods ? periods->PeriodForHistoryItem(mForm->GetPopupItem(item), true) : 0);
      }
      return mForm->GetPopupText(item);
    case kCustomText:
    case kCustomNumber: return CutUTF8(mForm->GetTextString(item, 255), 255);
    case kCustomDate: {
      Str255 formatted;
      StartNumFormatter().FormatDate(-8, mForm->GetDate(item), formatted);
      return PStrToString(formatted);
    }
    // Static labels and buttons have nothing to read, so their value is handed back as it was.
    default: return control.valueText;
  }
}

void CCustomControlPanel::WriteBack() {
  if (!mControls) return;
  // The index runs over the controls but is also used on mItems, so the controls must not have
  // grown since Build.
  for (std::size_t n = 0; n < mControls->size(); ++n)
    if (mItems[n]) (*mControls)[n].valueText = ValueOf((*mControls)[n], mItems[n]);
}

const CCustomControl* CCustomControlPanel::ControlOf(std::int16_t item) const {
  // Item 0 has to be turned away here: 0 in mItems means no item, and the search would otherwise
  // return the first control without a row.
  if (item <= 0 || !mControls) return nullptr;
  for (std::size_t n = 0; n < mItems.size(); ++n)
    if (mItems[n] == item) return &(*mControls)[n];
  return nullptr;
}

std::string CCustomControlPanel::NameOf(std::int16_t item) const {
  const CCustomControl* control = ControlOf(item);
  return control ? ControlVariableName(control->label) : std::string();
}

std::int16_t CCustomControlPanel::FindByName(const std::string& name) const {
  // Names are compared as report variable names and without regard to case. When two controls
  // share a name the first one with a row is found; 0 means none.
  const std::string wanted = Lower(name);
  for (std::size_t n = 0; n < mItems.size(); ++n)
    if (mItems[n] && Lower(ControlVariableName((*mControls)[n].label)) == wanted) return mItems[n];
  return 0;
}

bool CCustomControlPanel::MayLeave(std::int16_t item) {
  const CCustomControl* control = ControlOf(item);
  // Items that are not the panel's own may be left freely, so the caller can pass any item of the
  // form.
  if (!control) return true;
  auto* field = dynamic_cast<CXEditText*>(mForm->GetPane(item));
  const std::string table = CustomRowTable(*control);
  // Only text controls can name a table, so this never takes a date field away from the check
  // below.
  if (field && !table.empty()) return CheckCodeForTable(*field, table);
  return control->controlKind != kCustomDate || FieldHoldsDate(mForm->GetTextString(item));
}

void CCustomControlPanel::Hit(std::int16_t item) {
  const CCustomControl* changed = ControlOf(item);
  if (!changed || changed->controlKind != kCustomPopup || changed->items != kPeriodItems) return;
  std::vector<std::int16_t> periodItems;
  for (std::size_t n = 0; n < mItems.size(); ++n)
    if (mItems[n] && (*mControls)[n].controlKind == kCustomPopup && (*mControls)[n].items == kPeriodItems)
      periodItems.push_back(mItems[n]);
  // The order is kept only when the dialog has exactly two period popups, which are then taken as
  // the start and end of a range.
  if (periodItems.size() != 2) return;
  const std::int16_t first = periodItems[0], second = periodItems[1];
  if (mForm->GetPopupItem(second) >= mForm->GetPopupItem(first)) return;
  const std::int16_t other = item == first ? second : first;
  mForm->SetPopupItem(other, mForm->GetPopupItem(item));
}

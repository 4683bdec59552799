/*
 * Edits one custom control in a modal window and checks it before it is accepted. Before fills the
 * items from the caller's control, and LayOut shows those the chosen kind needs. Edited builds a
 * control from the items; both the check in AdjustControls and the write in After use it, so what
 * is checked is built the same way as what is stored. The caller's control is reached through
 * mControl, which Before has to set first, and it is not written until After.
 */
#include "reportwin/custom_control_form.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/privileges.h"
#include "reportwin/custom_control_panel.h"
#include "reportwin/data/custom_control_form_layouts_table.h"
#include "script/compiler/native_script.h"
#include "ui/framework/modal_forms.h"

using reportwin_data::kCustomControlFormLayoutsTable;

// Before shows this text whenever the script is empty, whatever the kind. Edited stores the
// editor's text for a Script control, so a stub left untouched is stored as the script.
const char kCustomScriptStub[] = "\non Before:F_REPSETUP(winRef)\n\t\nend\n\n\n";
// Read once, in Before, so it has to be set before the window is opened; setting it later does not
// hide the popup of an open window.
bool gCustomControlKindFixed = false;

namespace {

const ProcessStateReset kResetKindFixed([] { gCustomControlKindFixed = false; });

constexpr std::int32_t kLabelLength = 31, kItemsLength = 4096, kScriptLength = 1048576;
// These limit what is stored, while those above limit what can be typed. Cut goes through a
// Str255, so none of them may exceed 255.
constexpr std::size_t kStoredLabel = 63, kStoredItems = 255, kPrivilegeLabel = 62;

// Finds the word in any mix of cases and anywhere in the text, so a longer name such as
// NotElevated or a remark in the script counts too.
bool ContainsElevated(const std::string& script) {
  std::string lower(script);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find("elevated") != std::string::npos;
}

std::string Cut(const std::string& text, std::size_t limit) {
  Str255 cut;
  StringToPStr(text, cut, limit);
  return PStrToString(cut);
}

// Only spaces are dropped, not tabs, and a name made of spaces alone gives an empty string.
std::string LeadingBlanksDropped(const std::string& name) {
  const std::size_t first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first);
}

// The row of the privilege table holding number, -1 when none does.
int PrivilegeRow(std::int16_t number) {
  for (std::size_t row = 0; row < PrivilegeCount(); ++row)
    if (PrivilegeNumberAt(row) == number) return int(row);
  return -1;
}

}  // namespace

// The limit covers the prefix as well: with a limit of 62 the 6 bytes of "Priv: " leave 56 for the
// name.
std::string PrivilegeControlLabel(std::int16_t privilege, std::size_t limit) {
  return Cut("Priv: " + LeadingBlanksDropped(PrivilegeName(privilege)), limit);
}

std::string CustomControlFault(const CCustomControl& control) {
  if (control.controlKind < kCustomCheckBox || control.controlKind > kCustomButton) return "Choose a kind of control.";
  // This kind is settled before the label is looked at, because Edited makes its label from the
  // privilege. With no privilege chosen Edited stores "-1", which is refused here as negative.
  if (control.controlKind == kCustomCheckPrivilege) {
    const long number = std::strtol(control.items.c_str(), nullptr, 10);
    if (number < 0 || PrivilegeName(std::int16_t(number)).empty()) return "Choose the privilege the report requires.";
    return "";
  }
  // Spaces and underscores alone do not make a label, so "_ _" is refused like an empty one.
  const bool blank = control.label.find_first_not_of(" _") == std::string::npos;
  if (blank) return "Type the label for the control.";
  if (control.controlKind == kCustomScript && ContainsElevated(control.script))
    return "script must not contain 'elevated' keyword";
  return "";
}

void CCustomControlForm::Setup(void* parameter) {
  CForm::Setup(parameter);
  if (auto* name = dynamic_cast<CXEditText*>(GetPane(E_NAME))) name->maxLength = kLabelLength;
  if (auto* items = dynamic_cast<CXEditText*>(GetPane(E_ITEMS))) items->maxLength = kItemsLength;
  if (auto* editor = dynamic_cast<CXEditText*>(GetPane(E_EDITOR))) {
    editor->maxLength = kScriptLength;
    // The flags are added to those the field already has. AutoIndent depends on Return putting a
    // line end into the script.
    editor->SetFlags(editor->editFlags | kEditReturnTypes | kEditNoFormulas);
  }
}

bool CCustomControlForm::Before(void* parameter) {
  mControl = static_cast<CCustomControl*>(parameter);
  const bool shown = CForm::Before(parameter);
  if (!mControl) return false;
  // A control without a kind yet, with 0 or less, opens as a check box.
  SetPopupItem(M_WHAT, mControl->controlKind > 0 ? mControl->controlKind : std::int16_t(kCustomCheckBox));
  // The popup keeps its value while hidden, so ChosenKind still returns the control's own kind.
  if (gCustomControlKindFixed) HideItem(M_WHAT);
  SetTextString(E_NAME, mControl->label);
  SetTextString(E_ITEMS, mControl->items);
  if (auto* privileges = dynamic_cast<CPopup*>(GetPane(M_PRIV))) {
    privileges->DeleteAllItems();
    for (std::size_t row = 0; row < PrivilegeCount(); ++row)
      privileges->AppendLiteralItem(LeadingBlanksDropped(PrivilegeNameAt(row)));
    std::int16_t number = kDefaultControlPrivilege;
    if (mControl->controlKind == kCustomCheckPrivilege) {
      // The items text of this kind holds the privilege's number. It is read as a decimal and
      // rounded, so "12.0" gives 12; empty or non-numeric text gives 0 and so the default
      // privilege.
      number = std::int16_t(std::lround(std::strtod(mControl->items.c_str(), nullptr)));
      if (number == 0) number = kDefaultControlPrivilege;
    }
    privileges->SetValue(std::int16_t(PrivilegeRow(number) + 1));  // row 1 when not found
  }
  SetTextString(E_EDITOR, mControl->script.empty() ? std::string(kCustomScriptStub) : mControl->script);
  // The length is taken from the editor after its text is set, so that the first call of
  // AutoIndent does not count the loaded script as typed.
  if (auto* editor = dynamic_cast<CXEditText*>(GetPane(E_EDITOR))) mEditorLength = editor->GetText().size();
  // This has to come after the kind popup is set, since the layout follows the chosen line.
  LayOut();
  return shown;
}

std::int16_t CCustomControlForm::ChosenKind() {
  const std::int16_t kind = GetPopupItem(M_WHAT);
  return kind >= kCustomCheckBox && kind <= kCustomButton ? kind : std::int16_t(kCustomCheckBox);
}

std::int16_t CCustomControlForm::ChosenPrivilege() {
  const std::int16_t row = GetPopupItem(M_PRIV);
  // With no valid line the result is -1, which Edited passes on as "-1" and CustomControlFault
  // refuses.
  if (row < 1 || std::size_t(row) > PrivilegeCount()) return -1;
  return PrivilegeNumberAt(std::size_t(row - 1));
}

// Shows the items the chosen kind uses, names item 3 after them and sizes the window.
void CCustomControlForm::LayOut() {
  const TsvTable& t = kCustomControlFormLayoutsTable;
  // Kind 1 uses row 0. ChosenKind never returns less than 1, so the subtraction cannot wrap.
  const std::size_t row = std::size_t(ChosenKind() - 1);
  if (row >= t.rows) return;
  // Everything that depends on the kind is hidden first, so nothing is left over from the kind
  // shown before. The texts stay in the hidden items, and going back to a kind brings back what
  // was typed.
  for (std::int16_t item : {E_NAME, T_ITEMS, T_NAME, E_EDITOR, E_ITEMS, M_PRIV}) HideItem(item);
  // The cell lists item numbers separated by blanks: "2 4" would show E_NAME and T_NAME.
  std::istringstream shown(t.Cell(row, t.Column("shown")));
  for (int item = 0; shown >> item;) ShowItem(std::int16_t(item));
  SetTextString(T_ITEMS, t.Cell(row, t.Column("caption")));
  if (window) {
    // A scale below 1 counts as 1, so the window is never made smaller than the table says.
    const double points = std::max(scale, 1.0);
    window->SetBounds(ScaleRound(std::atoi(t.Cell(row, t.Column("width"))), points),
                      ScaleRound(std::atoi(t.Cell(row, t.Column("height"))), points));
  }
}

void CCustomControlForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == M_WHAT) LayOut();
  if (item == E_EDITOR) AutoIndent();
}

// A line end just typed (the script grew by it alone) on a line of at most two characters:
// the blanks and tabs that lead the line before are inserted at the caret.
void CCustomControlForm::AutoIndent() {
  auto* editor = dynamic_cast<CXEditText*>(GetPane(E_EDITOR));
  if (!editor) return;
  const std::string text = editor->GetText();
  // The stored length is renewed before any of the early returns, so the next call measures growth
  // from this text even when nothing is indented now.
  const std::size_t before = std::exchange(mEditorLength, text.size());
  std::int32_t start = 0, end = 0;
  editor->GetSelection(start, end);
  const auto caret = std::size_t(start);
  if (start != end || caret == 0 || caret > text.size()) return;
  const auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
  std::size_t lineEnd = caret - 1;  // where the typed line end begins
  if (!isEnd(text[lineEnd])) return;
  // A carriage return followed by a line feed is one line end, so the step back covers both.
  if (text[lineEnd] == '\n' && lineEnd > 0 && text[lineEnd - 1] == '\r') --lineEnd;
  // Only growth by exactly the line end counts as typing it. From 10 to 12 characters with a
  // two-character line end passes; pasting "abc" and a line end grows the text by more and is left
  // alone.
  if (text.size() != before + (caret - lineEnd)) return;
  const std::size_t next = text.find_first_of("\r\n", caret);
  if ((next == std::string::npos ? text.size() : next) - caret > 2) return;
  std::size_t lineStart = lineEnd;
  while (lineStart > 0 && !isEnd(text[lineStart - 1])) --lineStart;
  if (lineEnd - lineStart >= 2000) return;
  // On a line holding only blanks the search stops at its line end, or beyond lineEnd at the
  // latest, and the minimum below keeps the lead within the line.
  const std::size_t indent = text.find_first_not_of(" \t", lineStart);
  const std::string lead = text.substr(lineStart, std::min(indent, lineEnd) - lineStart);
  if (lead.empty()) return;
  // The length is raised before the insertion, so the inserted blanks are not taken for typing if
  // the insertion leads back here.
  mEditorLength += lead.size();
  editor->InsertText(lead);
}

CCustomControl CCustomControlForm::Edited() {
  // Starting from a copy keeps the fields that have no item in this window. Script and items are
  // cleared below, so a change of kind leaves nothing of the old one behind.
  CCustomControl edited = mControl ? *mControl : CCustomControl();
  edited.controlKind = ChosenKind();
  edited.label = Cut(GetTextString(E_NAME, kStoredLabel), kStoredLabel);
  edited.script.clear();
  edited.items.clear();
  switch (edited.controlKind) {
    case kCustomCheckPrivilege: {
      const std::int16_t privilege = ChosenPrivilege();
      edited.items = std::to_string(privilege);
      // Replaces the label read above, so a typed one does not survive for this kind.
      edited.label = PrivilegeControlLabel(privilege, kPrivilegeLabel);
      break;
    }
    case kCustomScript: edited.script = ConvertLineEnds(GetTextString(E_EDITOR, kScriptLength)); break;
    default: edited.items = Cut(GetTextString(E_ITEMS, kItemsLength), kStoredItems); break;
  }
  return edited;
}

// OK refuses a definition the settings dialog could not use, saying why.
void CCustomControlForm::AdjustControls() {
  CForm::AdjustControls();
  // The check runs only when the default item is the current one, so a half-finished definition
  // raises no alert while it is being filled in.
  if (currentItem != defaultItem || !mControl) return;
  const std::string fault = CustomControlFault(Edited());
  if (fault.empty()) return;
  if (fault.find("elevated") != std::string::npos) LogMessage("[ERROR] %s", fault.c_str());
  DoAlert(fault.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  valid = false;
}

void CCustomControlForm::After() {
  if (mControl) *mControl = Edited();
  CForm::After();
}

bool EditCustomControl(CCustomControl& control) {
  // The form keeps the address of the control until After has written to it, so the control has to
  // stay in place while the window runs.
  return RunModalForm(new CCustomControlForm, kCustomControlForm, &control, nullptr);
}

// The Scripts window's layout pane: a window definition of the list is shown as its layout
// in the designer pane (ui/designer/forms_pane.h) in place of the code view, with the
// controls that arrange the selected items (Z order, text alignment, size and style,
// sizing rules), add an item, sort the edit items for tab order, show the Z order or the
// identifiers, snap to guides, and set the window's title and whether it grows. Every
// change marks the window modified and is undoable once (Edit > Undo); the layout goes
// back into the definition's FORM bytes when another entry is shown or the scripts are
// stored.
#include <cstring>

#include "controls/code_gutter.h"
#include "controls/edit_text.h"
#include "controls/toolbar.h"
#include "foundation/memory.h"
#include "platform/window/menus.h"
#include "script/compiler/native_script.h"
#include "scriptide/windows/window_definition.h"
#include "scriptwin/script_editor.h"
#include "ui/designer/designer_layout.h"
#include "ui/designer/forms_pane.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/popup_menu.h"

namespace {

constexpr std::int16_t kGrowableFlag = 4, kBaseWindowFlags = 9;
constexpr std::int16_t kSmallText = 11, kRegularText = 12;
// The layout controls: the pane's items 8 to 33.
constexpr std::int16_t kFirstLayoutItem = CScriptEditor::B_BACK, kLastLayoutItem = CScriptEditor::T_V;

}  // namespace

void CScriptEditor::SetEditMode(bool layout) {
  mLayoutShown = layout;
  for (std::int16_t item = kFirstLayoutItem; item <= kLastLayoutItem && item <= ItemCount(); ++item) {
    if (layout) ShowItem(item);
    else HideItem(item);
  }
  CPane* views[] = {Editor(), Gutter(), mToolbar, GetPane(T_MESSAGE, -1)};
  for (CPane* pane : views) {
    if (!pane) continue;
    if (layout) pane->Hide();
    else pane->Show();
  }
  if (mFormsPane) {
    if (layout) {
      mFormsPane->Show();
      mFormsPane->Refresh();
    } else {
      mFormsPane->Hide();
    }
  }
  if (layout) LayoutChanged();
}

void CScriptEditor::HideEditingViews() {
  mLayoutShown = false;
  for (std::int16_t item = kFirstLayoutItem; item <= kLastLayoutItem && item <= ItemCount(); ++item) HideItem(item);
  CPane* views[] = {Editor(), Gutter(), mToolbar, mFormsPane};
  for (CPane* pane : views)
    if (pane) pane->Hide();
}

void CScriptEditor::LoadLayout(const CNativeScript& script) {
  if (!mFormsPane) return;
  const std::string bytes =
      script.mDefinition ? std::string(*script.mDefinition, std::size_t(GetHandleSize(script.mDefinition))) : "";
  const FormDefinition definition = ReadFormDefinition(bytes);
  // A definition without a header starts from an empty one (none of the last shown).
  mEditedHeader = definition.hasHeader ? definition.header : FormHeader();
  mFormsPane->layout.Load(definition.items);
  mFormsPane->layout.DeselectAllExcept(-1);
  mFormsPane->ResetUndoBase();
  mLayoutUndo.Clear();
  SetTextString(E_TITLE, mEditedHeader.title);
  SetChecked(C_GROW, (mEditedHeader.flags & kGrowableFlag) != 0);
  SetChecked(C_ORDER, TheDesignerSettings().showZOrder);
  SetChecked(C_IDENT, TheDesignerSettings().showIdent);
  SetChecked(C_GUIDES, TheDesignerSettings().snapToGuides);
  mLayoutModified = false;
}

bool CScriptEditor::CommitLayout(CNativeScript& script) {
  if (!mFormsPane || !mLayoutModified || script.IsCode()) return false;
  FormDefinition definition;
  definition.hasHeader = true;
  definition.header = mEditedHeader;
  definition.items = mFormsPane->layout.Templates();
  definition.header.numitems = static_cast<std::int16_t>(definition.items.size());
  const std::string bytes = FormDefinitionBytes(definition);
  Handle replaced = NewHandle(bytes.size());
  if (!replaced) return false;
  std::memcpy(*replaced, bytes.data(), bytes.size());
  if (script.mDefinition) DisposeHandle(script.mDefinition);
  script.mDefinition = replaced;
  script.mModified = true;
  mLayoutModified = false;
  return true;
}

void CScriptEditor::NotifyTask(CTask* task, std::int32_t a, std::int32_t) {
  if (task) mLayoutUndo.SetLastTask(task);
  if (a == kDesignerChanged) {
    mLayoutModified = true;
    MarkModified();
  }
  LayoutChanged();
}

void CScriptEditor::LayoutChanged() {
  if (!mFormsPane || !mLayoutShown) return;
  const DesignerLayout::Summary summary = mFormsPane->layout.SelectionSummary();
  const bool selected = mFormsPane->layout.CountSelected() > 0;
  bool staticText = false;
  for (const DesignerItem& item : mFormsPane->layout.items) staticText = staticText || (item.Selected() && item.item.kind == 7);
  for (std::int16_t item : {C_BOLD, C_ITALIC}) {
    if (staticText) EnableItem(item);
    else DisableItem(item);
  }
  for (std::int16_t item : {B_LTEXT, B_CTEXT, B_RTEXT, R_SM, R_LG, B_VSIZING, B_HSIZING, B_BACK, B_FORWARD, B_TOBACK,
                            B_TOFRONT}) {
    if (selected) EnableItem(item);
    else DisableItem(item);
  }
  SetChecked(C_BOLD, summary.bold == 1);
  SetChecked(C_ITALIC, summary.italic == 1);
  SelectRadio(summary.textSize > kSmallText ? R_LG : R_SM);
}

void CScriptEditor::LayoutItemHit(std::int16_t item) {
  if (!mFormsPane) return;
  DesignerSettings& settings = TheDesignerSettings();
  auto designer = [this](std::int32_t command) { mFormsPane->DoCommand(command); };
  switch (item) {
    case B_BACK: return designer(kDesignBackward);
    case B_FORWARD: return designer(kDesignForward);
    case B_TOBACK: return designer(kDesignToBack);
    case B_TOFRONT: return designer(kDesignToFront);
    case B_LTEXT: return designer(kDesignLeft);
    case B_CTEXT: return designer(kDesignCentre);
    case B_RTEXT: return designer(kDesignRight);
    case B_ADD: return designer(kDesignNew);
    case B_SORT: return designer(kDesignSort);
    case C_ORDER:
    case C_IDENT:
      (item == C_ORDER ? settings.showZOrder : settings.showIdent) = IsSet(item);
      mFormsPane->Refresh();
      return;
    case C_GUIDES: settings.snapToGuides = IsSet(item); return;
    case E_TITLE:
      mEditedHeader.title = GetTextString(E_TITLE, 255);
      mLayoutModified = true;
      MarkModified();
      return;
    case C_GROW:
      mEditedHeader.flags = static_cast<std::int16_t>(kBaseWindowFlags | (IsSet(C_GROW) ? kGrowableFlag : 0));
      mLayoutModified = true;
      MarkModified();
      return;
    case R_SM:
    case R_LG:
      mFormsPane->layout.SetSelectionTextSize(item == R_SM ? kSmallText : kRegularText);
      mFormsPane->PostChange();
      return;
    case C_BOLD:
    case C_ITALIC:
      mFormsPane->layout.SetSelectionTextStyle(IsSet(item), item == C_BOLD ? 1 : 2);
      mFormsPane->PostChange();
      return;
    case B_VSIZING: return SizingPopup(true);
    case B_HSIZING: return SizingPopup(false);
    default: return;
  }
}

void CScriptEditor::SizingPopup(bool vertical) {
  const DesignerLayout::Summary summary = mFormsPane->layout.SelectionSummary();
  const int rule = vertical ? summary.vSizing : summary.hSizing;
  // The rules of the three items in order: fixed top or left, fixed bottom or right, elastic.
  const int rules[3] = {vertical ? FIXEDTOP : FIXEDLEFT, vertical ? FIXEDBOTTOM : FIXEDRIGHT, ELASTIC};
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, vertical ? "Fixed Top;Fixed Bottom;Elastic" : "Fixed Left;Fixed Right;Elastic", false);
  for (int n = 0; n < 3; ++n)
    if (rule == rules[n] && gMenus) gMenus->CheckMenuItem(menu, static_cast<std::uint32_t>(n), MF_BYPOSITION | MF_CHECKED);
  CPane* button = GetPane(vertical ? B_VSIZING : B_HSIZING, -1);
  const std::int16_t chosen = PopUpMenuSelect(menu, button ? GetPanePopupPoint(button) : Point{0, 0}, 0);
  DisposeMenu(menu);
  if (chosen >= 1 && chosen <= 3) mFormsPane->DoCommand((vertical ? 2030 : 2020) + chosen);
}

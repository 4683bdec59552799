/*
 * Turns hits on the palette's controls into designer commands, setting changes or edits of the
 * document's header, and shows the header and the state of the selection in return. The link runs
 * through doc, which has to be set before the form opens if it is to be placed beside the designer
 * window. ItemHit passes layout work to the document's pane, while header edits are written into
 * the document and announced to it directly. Dispose cuts the link on both sides.
 */
#include "ui/designer/palette.h"

#include <algorithm>
#include <vector>

#include "scriptide/windows/form_file.h"
#include "ui/designer/forms_doc.h"
#include "ui/designer/forms_pane.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

namespace {

// Palette items that send a designer command.
struct CommandItem {
  std::int16_t item;
  std::int32_t command;
};
// Items 47 to 50 do not follow the order of the alignment commands: 47 sends kDesignAlignLeft + 2
// and 50 kDesignAlignLeft itself, so the command cannot be computed from the item.
constexpr CommandItem kCommandItems[] = {
    {1, kDesignBackward}, {2, kDesignForward}, {3, kDesignToBack}, {4, kDesignToFront}, {5, kDesignLeft},
    {6, kDesignCentre},   {7, kDesignRight},   {24, kDesignNew},   {44, kDesignSort},  {45, kDesignSelectionDefs}, {46, kDesignLayerDefs}, {47, kDesignAlignLeft + 2},
    {48, kDesignAlignLeft + 3}, {49, kDesignAlignLeft + 1}, {50, kDesignAlignLeft}};

// The window flags of the check boxes.
struct FlagItem {
  std::int16_t item, flag;
};
constexpr FlagItem kFlagItems[] = {{CEditWindow::kGrowable, 0x04}, {CEditWindow::kVisible, 0x08},
                                   {CEditWindow::kCloseBox, 0x01}, {CEditWindow::kFloating, 0x20},
                                   {CEditWindow::kGrowOnly, 0x40}};

bool IsHeaderItem(std::int16_t item) {
  return item == CEditWindow::kName || item == CEditWindow::kTitle ||
         (item >= CEditWindow::kGrowable && item <= CEditWindow::kDecorate);
}

}  // namespace

void CEditWindow::Dispose() {
  // Cleared only if it still points here, so closing an old palette does not detach a newer one.
  if (doc && doc->palette == this) doc->palette = nullptr;
  doc = nullptr;
  CForm::Dispose();
}

void CEditWindow::AdjustHeader(FormHeader& header) {
  CForm::AdjustHeader(header);
  if (!doc || !doc->window) return;
  Rect beside;
  doc->window->GetFrame(beside);
  doc->window->ClientToDesktop(beside);
  // With the window's left edge at 300, a palette 200 wide goes to 80; with the edge at 150 that
  // would be -70, so it starts 20 beyond the right edge instead.
  const int width = header.bounds.right - header.bounds.left, height = header.bounds.bottom - header.bounds.top;
  // Left of the window; without room there, right of it, so that it never covers the items.
  const int left = beside.left - 20 - width >= 0 ? beside.left - 20 - width : beside.right + 20;
  header.bounds = {std::int16_t(left), std::int16_t(beside.top), std::int16_t(left + width),
                   std::int16_t(beside.top + height)};
}

bool CEditWindow::Before(void* parameter) {
  ShowHeader(*static_cast<DesignerHeader*>(parameter));
  const DesignerSettings& settings = TheDesignerSettings();
  SetChecked(kGuides, settings.snapToGuides);
  SetChecked(kShowZOrder, settings.showZOrder);
  SetChecked(kShowIdent, settings.showIdent);
  SelectRadio(kAllLayers);
  ReflectSelection();
  return CForm::Before(parameter);
}

void CEditWindow::ShowHeader(const DesignerHeader& header) {
  const FormHeader& h = header.form;
  SetTextString(kName, h.name);
  SetTextString(kTitle, h.title);
  SetPopupItem(kWindowType, h.kind == 5 || h.kind == 2053 ? 2 : 1);
  for (const FlagItem& box : kFlagItems) SetChecked(box.item, (h.flags & box.flag) != 0);
  if (h.positioning >= 1 && h.positioning <= 3) SelectRadio(std::int16_t(kCentre + h.positioning - 1));
}

void CEditWindow::WriteHeader(DesignerHeader& header) {
  FormHeader& h = header.form;
  h.name = CutUTF8(GetTextString(kName), 19);
  h.title = CutUTF8(GetTextString(kTitle), 255);
  h.flags = 0;  // rebuilt from the boxes: the bits they do not show are dropped
  for (const FlagItem& box : kFlagItems)
    if (IsSet(box.item)) h.flags = std::int16_t(h.flags | box.flag);
  // Entry 2 is stored as 5 and any other as 8, so kind 2053, which ShowHeader also shows as entry
  // 2, is written back as 5.
  h.kind = GetPopupItem(kWindowType) == 2 ? 5 : 8;
  // The three radio buttons are numbered in a row from kCentre: the second gives positioning 2.
  // With none set the old value stays.
  for (std::int16_t p = 0; p < 3; ++p)
    if (IsSet(std::int16_t(kCentre + p))) h.positioning = std::int16_t(p + 1);
}

void CEditWindow::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!doc || !doc->pane) return;
  CFormsPane& pane = *doc->pane;
  for (const CommandItem& c : kCommandItems)
    if (c.item == item) pane.DoCommand(c.command);
  DesignerSettings& settings = TheDesignerSettings();
  switch (item) {
    // The display settings alter no item, so the pane is only redrawn and no change is posted.
    case kShowZOrder: settings.showZOrder = IsSet(item); pane.Refresh(); return;
    case kShowIdent: settings.showIdent = IsSet(item); pane.Refresh(); return;
    case kGuides: settings.snapToGuides = IsSet(item); return;
    case kSmall: case kRegular:
      pane.layout.SetSelectionTextSize(item == kSmall ? 11 : 12);
      pane.PostChange();
      return;
    case kBold: case kItalic:
      pane.layout.SetSelectionTextStyle(IsSet(item), item == kBold ? 1 : 2);
      pane.PostChange();
      return;
    case kSetLayer: case kSetVSizing: case kSetHSizing: ShowSettingMenu(item); return;
    default: break;
  }
  if (item >= kAllLayers && item <= kAllLayers + 10) pane.DoCommand(kDesignAllLayers + (item - kAllLayers));
  if (IsHeaderItem(item)) {
    WriteHeader(doc->file.header);
    doc->NotifyTask(nullptr, kDesignerChanged, 0);
  }
}

void CEditWindow::ShowSettingMenu(std::int16_t item) {
  // Each menu button's entries, the command of entry n (base + n) and the values the
  // entries stand for, the entry of the selection's own value being checked.
  struct SettingMenu {
    std::int16_t item;
    const char* entries;
    std::int32_t base;
    std::vector<int> values;
    int DesignerLayout::Summary::*value;
  };
  // The entries and values of a row have to run in the same order, and the commands follow on from
  // base, counting from 1: "Elastic" in the second row is value 5, entry 3, command 2033.
  static const SettingMenu kMenus[] = {
      {kSetLayer, "0;1;2;3;4;5;6;7;8;9", 2059, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, &DesignerLayout::Summary::layer},
      {kSetVSizing, "Fixed Top;Fixed Bottom;Elastic", 2030, {2, 3, 5}, &DesignerLayout::Summary::vSizing},
      {kSetHSizing, "Fixed Left;Fixed Right;Elastic", 2020, {0, 1, 5}, &DesignerLayout::Summary::hSizing},
  };
  if (!doc || !doc->pane) return;
  CFormsPane& pane = *doc->pane;
  for (const SettingMenu& m : kMenus) {
    if (m.item != item) continue;
    const int value = pane.layout.SelectionSummary().*m.value;
    const auto at = std::find(m.values.begin(), m.values.end(), value);
    // A summary value that the list lacks gives 0, which stands for no entry.
    const std::int16_t current = at == m.values.end() ? 0 : std::int16_t(at - m.values.begin() + 1);
    const Hmenu menu = NewPopupMenu(0);
    AppendMenuItems(menu, m.entries, true);
    const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(item)), current);
    DisposeMenu(menu);
    if (chosen > 0) pane.DoCommand(m.base + chosen);
  }
}

void CEditWindow::ReflectSelection() {
  if (!doc || !doc->pane) return;
  const DesignerLayout::Summary s = doc->pane->layout.SelectionSummary();
  SetChecked(kBold, s.bold == 1);
  SetChecked(kItalic, s.italic == 1);
  // Sizes below 12 show as small, matching the 11 and 12 that ItemHit sets.
  SelectRadio(s.textSize >= 12 ? kRegular : kSmall);
  const bool several = doc->pane->layout.CountSelected() > 1;
  // Aligning is offered only for two or more selected items. The loop relies on the alignment
  // items being numbered in a row from kAlignTop to kAlignLeft.
  for (std::int16_t item = kAlignTop; item <= kAlignLeft; ++item) several ? EnableItem(item) : DisableItem(item);
}

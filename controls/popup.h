// CPopup: the choice control of FORM windows (item kind 6): a label drawn by the framework
// and, right of it, the layer's combo box in drop-down-list style with owner-drawn lines of
// a fixed height, of which exactly one is current. Lines are numbered from 1 and held only
// in the combo box, with the menu conventions of item lists: "(-" is a separator, a line
// beginning "(" is disabled (chosen, it moves on to the nearest enabled line away from the
// previous value). The combo box's procedure is replaced to pass Tab, Return, Escape and
// Backspace to the form, to tell the form about hover (item help) and, with the preference
// 'comb', to choose lines by typing their beginning. The open list shows at most 15 lines.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "controls/x_button.h"
#include "ui/framework/form_item.h"

struct DrawItemStruct;

class CPopup : public CXButton {
 public:
  std::string label;              // at most 32 bytes, leading blanks removed
  std::int16_t currentItem = 1;   // also the previous value while a choice is made
  std::int16_t labelOffset = 0;   // where the combo box begins, from the pane's left
  std::int16_t fontSize = 12;
  std::int16_t labelAdjust = 0;
  bool deferSizing = false;
  std::string currentText;        // drawn in the closed box of a self-drawn popup
  std::int16_t contentKind = 0;   // 6: history periods with year badges
  bool colourSwatches = false;    // the colour popups (kinds 225-230)
  bool icons = false;             // destination popups ("Preview;Printer;...")
  std::int32_t narrowWidth = 0;   // a narrow combo box widened while its list is open

  // Initialises a popup of the form builder from its item: place, flags, label and its
  // width (written back into the item's title width), the combo box and its lines (the
  // item's list, or with USE_RSRC the fixed list of kind res_id).
  void InitFromItem(CView* enclosure, CForm& form, FormItemSpec& item, std::int16_t n);

  // Selects line n (1 for a number outside 1..count) and redraws; the form is not told.
  void SetValue(std::int16_t n) override;
  // The selected line (also stored as the current item), 0 when none is selected.
  std::int16_t GetValue() override;
  std::int16_t LineCount() const;
  // Line n's text without a leading "(" (a separator reads "-"); "" for 0.
  std::string GetItemText(std::int16_t n) const;
  // Replaces line n; selects it again when it is the current one.
  void SetItemText(std::int16_t n, const std::string& text);
  // The first line matching the pattern (PStrMatch: case ignored, "@" wild); 0 when none.
  std::int16_t FindItem(const std::string& pattern) const;
  // Appends the pieces of a ";" list as they stand ("(-" and "(" kept).
  void AppendItems(const std::string& list);
  // Appends every piece of a ";" text; pieces not beginning "(" exactly as they are.
  void AppendItemsFromString(const std::string& text);
  // Appends text as one line, a ";" in it kept.
  void AppendLiteralItem(const std::string& text);
  void DeleteItem(std::int16_t n);
  void DeleteAllItems();
  void EnableItem(std::int16_t n);
  void DisableItem(std::int16_t n);
  // Fits the combo box to the pane: the list opens with at most 15 lines.
  void SizeDropDown();
  // The label's width in pixels from the built-in character widths.
  std::int16_t MeasureLabel(const std::string& text) const;

  std::string ValueText() override { return GetItemText(GetValue()); }
  bool skippedByTab = false;  // passed over by Tab unless Ctrl is held
  bool SkippedByTab() const override { return skippedByTab; }
  std::int16_t ChoiceCount() const override { return LineCount(); }
  std::string ChoiceText(std::int16_t n) const override { return GetItemText(n); }
  void SetChoices(const std::string& list) override {
    DeleteAllItems();
    AppendItems(list);
  }
  void AppendChoice(const std::string& text) override { AppendLiteralItem(text); }
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void PassKeyToSupervisor(std::int16_t character, const CMachineEvent& event) override { DoKeyDown(character, event); }
  void BecomeTarget() override;
  void ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) override;
  void ChangeSize(const Rect& delta, bool redraw) override;
  void Draw(const Rect& r) override;
  void DrawAll(const Rect& r) override;
  // CBN_DROPDOWN and CBN_CLOSEUP widen a narrow box; CBN_SELENDOK takes the chosen line
  // (skipping disabled ones) and hits the control; CBN_SELENDCANCEL keeps the value.
  void ControlCommand(int code) override;
  void DrawOwnerItem(const DrawItemStruct& draw) override;

 private:
  void MakeComboBox();
  void TypeAhead(char character);
};

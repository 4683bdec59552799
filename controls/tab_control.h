// Tab panels of FORM windows (item kind 16) on the layer's tab control: the pages named by
// the item's text (";"-separated), its value the selected page (1-based; a number outside
// the pages selects the first). A change of page remembers the page before it and hits the
// control, so the form hears it. Left and Right wrap round: Right on the last page selects
// the first. Titles show as written, an "&" included. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/x_button.h"

class CTabControl : public CXButton {
 public:
  std::int16_t valueBefore = 0;  // the page before the last change
  std::vector<std::string> titles;

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item);
  // Replaces the pages by the pieces of the ";" list; the form hears nothing.
  void SetTabs(const std::string& text);
  void AppendTab(const std::string& title);
  // The title of page n; "" outside 1 to the count.
  std::string GetTabText(std::int16_t n) const;
  void SetTabText(std::int16_t n, const std::string& title);
  void SetValue(std::int16_t value) override;
  std::int16_t GetValue() override;
  // Left (28) the previous page, wrapping to the last; Right (29) the next, wrapping to the
  // first; any other key the first. With hit the form hears the change. Nothing while
  // disabled.
  void SelectByKey(std::int16_t key, bool hit);
  std::string ValueText() override { return GetTabText(GetValue()); }
  std::int16_t ChoiceCount() const override { return static_cast<std::int16_t>(titles.size()); }
  std::string ChoiceText(std::int16_t n) const override { return GetTabText(n); }
  void SetChoices(const std::string& list) override { SetTabs(list); }
  // TCN_SELCHANGING remembers the page; TCN_SELCHANGE puts the window back on the pane
  // and hits the control.
  void ControlNotify(int code) override;

 private:
  // Takes Left and Right before the layer's procedure, which would stop at the ends.
  void Subclass();
};

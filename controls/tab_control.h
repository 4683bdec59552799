// Tab panels of FORM windows (item kind 16) on the layer's tab control: the pages named by
// the item's text (";"-separated), its value the selected page (1-based). A change of page
// remembers the page before it and hits the control, so the form hears it. What FORM
// windows need now; the keys of tab pages and their themed drawing come with the
// controls' own work.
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
  void SetTabs(const std::string& text);
  // The title of page n without "&".
  std::string GetTabText(std::int16_t n) const;
  void SetValue(std::int16_t value) override;
  std::int16_t GetValue() override;
  std::string ValueText() override { return GetTabText(GetValue()); }
  std::int16_t ChoiceCount() const override { return static_cast<std::int16_t>(titles.size()); }
  std::string ChoiceText(std::int16_t n) const override { return GetTabText(n); }
  void SetChoices(const std::string& list) override { SetTabs(list); }
  // TCN_SELCHANGING remembers the page; TCN_SELCHANGE puts the window back on the pane
  // and hits the control.
  void ControlNotify(int code) override;
};

// Test support: what the Sum Selection window shows, "label value|" for the count and for
// each total line shown.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"
#include "ui/framework/pane.h"

inline std::string SelectionSumText(CForm& form) {
  std::string text = form.GetTextString(1) + " " + form.GetTextString(6) + "|";
  for (std::int16_t line = 0; line < 4; ++line)
    if (form.GetPane(std::int16_t(7 + line))->shown)
      text += form.GetTextString(std::int16_t(2 + line)) + " " + form.GetTextString(std::int16_t(7 + line)) + "|";
  return text;
}

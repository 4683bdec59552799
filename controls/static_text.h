// Static texts of FORM windows (item kind 7), drawn by the framework in the window: the
// item's text (a trailing "~" dropped and noted), aligned left, centred or right, in the
// small font for sizes below 12, grey while disabled. CURLText is a text ending in "@": it
// shows the part before the first ";" and keeps the rest as its link. A text "Ω" marks
// the window's minimum size and shows nothing. These carry what FORM windows need now; the
// number and date setters and the links' clicks come with the controls' own work.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/pane.h"

class CForm;
struct FormItemSpec;

class CXStaticText : public CPane {
 public:
  std::string text;
  std::int16_t just = 0;  // 0 left, 1 centred, -1 right
  std::int16_t fontSize = 12;
  std::int8_t type = 0, format = 0;
  bool tilde = false;    // the text ended in "~"
  bool sizeTag = false;  // the minimum-size mark

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item);
  void SetText(const std::string& value);
  void Draw(const Rect& r) override;
  std::string ValueText() override { return text; }
};

class CURLText : public CXStaticText {
 public:
  std::string link;
  // The shown part and the link from the item's text.
  void SplitLink();
  void Draw(const Rect& r) override;
};

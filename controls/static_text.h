// Static texts of FORM windows (item kind 7), drawn by the framework in the window: the
// item's text (a trailing "~" dropped and noted), line by line and wrapped between words to
// the item's width, aligned left, centred or right, in the
// small font for sizes below 12, grey while disabled. CURLText is a text ending in "@": it
// shows the part before the first ";" and keeps the rest as its link. A text "Ω" marks
// the window's minimum size and shows nothing. These carry what FORM windows need now; the
// number and date setters and the links' clicks come with the controls' own work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "platform/window/window_types.h"
#include "ui/framework/form_item.h"
#include "ui/framework/pane.h"

class CForm;
struct FormItemSpec;

// The lines of a static text as it is drawn in a width (measure gives a text's width): cut
// at its line ends (CR, LF or CR LF) and wrapped between words; a word wider than the width
// keeps a line of its own. Blank lines at the end are dropped.
std::vector<std::string> WrapStaticText(const std::string& text, std::int32_t width,
                                        const std::function<std::int32_t(std::string_view)>& measure);

class CXStaticText : public CPane, public MFormItem {
 public:
  std::string text;
  std::int16_t just = 0;  // 0 left, 1 centred, -1 right
  std::int16_t fontSize = 12;
  std::int8_t type = 0, format = 0;
  bool tilde = false;    // the text ended in "~"
  bool sizeTag = false;  // the minimum-size mark
  std::int16_t itemNumber = 0;
  std::int32_t lineCount = 0;
  ColourRef colour = 0;  // the text's colour while enabled (0x00BBGGRR)

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item);
  // False, and nothing redrawn, when the text is the same.
  bool SetText(const std::string& value);
  // Whether the text shows on one line of the item's width, in its font.
  bool FitsOnOneLine(const std::string& value) const;
  // Line n (from 1) without its line end; "" past the last.
  std::string GetLine(std::int32_t n) const;
  void SetInteger(std::int32_t value);
  void SetNumber(double value);
  void SetDate(Date1904 date);
  Date1904 GetDate() const;
  // The text in the normal form of the text's kind.
  void Reformat();
  void Draw(const Rect& r) override;
  std::string ValueText() override { return text; }
  std::string ItemText() const override { return text; }
  void SetItemText(const std::string& value) override { SetText(value); }
  void SetItemNumber(double value) override { SetNumber(value); }
  void SetItemDate(Date1904 date) override { SetDate(date); }
  Date1904 ItemDate() const override { return GetDate(); }
};

class CURLText : public CXStaticText {
 public:
  std::string link;
  // The shown part and the link from the item's text.
  void SplitLink();
  void Draw(const Rect& r) override;
};

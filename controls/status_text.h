// The status line of a window (the FORM static text "T_STATUS"; a list window's counts and
// search progress): a static text that can lay a progress bar under its text.
#pragma once

#include "controls/static_text.h"

// Owns its progress; the window that shows the progress of a long operation sets it on
// the main thread and sets 0 when the operation ends.
class CStatusText : public CXStaticText {
 public:
  // The share done, 0 to 100; 0 shows the plain text. The pane redraws.
  void SetProgress(float percent);
  float Progress() const { return mPercent; }
  void Draw(const Rect& r) override;

 private:
  float mPercent = 0;
};

// The FORM item id that makes a static text a status line.
inline constexpr const char* kStatusTextItemId = "T_STATUS";

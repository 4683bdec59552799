// CDescriptionWindow: the "Detail Description" window (FORM 18955 "F_TEXT"), a modal window
// in which a description too long for its one-line field is read and changed whole. The
// transaction window opens it on its description (Ctrl+Down or View Related Record in
// E_DESC), and the detail grid on an open Description cell (View Related Record). It works
// on its caller's text and changes it only when accepted. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kDescriptionForm = 18955;

class CDescriptionWindow : public CForm {
 public:
  enum Item : std::int16_t { kText = 1, kOK = 2, kCancel = 3 };
  // What the window edits: the text, and the most bytes it may hold.
  struct Request {
    std::string text;
    std::size_t limit = 255;
  };
  bool Before(void* parameter) override;
  void After() override;

 private:
  Request* mRequest = nullptr;  // the caller's
};

// Runs the window on the text, cut to limit bytes; true when accepted, text then holding
// what was typed (at most limit bytes, never splitting a character).
bool EditDescription(std::string& text, std::size_t limit);

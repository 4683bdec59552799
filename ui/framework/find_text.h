// CFindText: the Find window (FORM 12345, "Search for:"), run modally on a text: Before puts
// the text into its field, After reads it back (at most 255 bytes). Windows that search by a
// typed text share one remembered find text, which Find Again uses unchanged. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kFindTextForm = 12345;

class CFindText : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;

 private:
  std::string* mText = nullptr;
};

// The program's remembered find text ("" at start).
std::string& SharedFindText();

// Runs the Find window on the remembered find text; false when it was cancelled (the text is
// then unchanged).
bool AskFindText(CBureaucrat* owner);

// The Company Logo window (FORM 6350 F_LOGO): the document's logo picture in a draggable
// picture pane. The user drops a picture file on it, imports, pastes, cuts or clears it;
// OK stores the picture as the document's "logo" picture (the user pictures of the
// pictures folder), Cancel leaves the stored one alone. Main thread; a document open.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

constexpr std::int16_t kLogoForm = 6350;
// The Show menu's Company Details command opens it.
constexpr std::int32_t kCompanyLogoCommand = 12510;
constexpr std::int16_t kLogoPictureItem = 3, kLogoStatusItem = 4;

class CLogoWindow : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  bool mChanged = false;
};

// Runs the window modally; true when the user chose OK.
bool EditCompanyLogo();

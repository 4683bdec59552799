// The Company Logo window (FORM 6350 F_LOGO): the document's logo picture in a draggable
// picture pane, with Cut, Copy, Paste, Clear and Import... beside it and the two settings
// of the printed statements and invoices: Print This Logo and Print Address & Phone Nºs.
// A picture taken in (imported, pasted or dropped) is kept 144 pixels high, its shape
// kept; an enhanced metafile (an .emf file chosen or dropped) is kept as it is, drawn
// afresh at each size. OK stores it as the document's "logo" picture (the user pictures of the pictures
// folder) unless it is still larger than 799,900 bytes, when the user is told and the
// window stays; Cancel leaves the stored one and the settings alone. Main thread; a
// document open.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kLogoForm = 6350;
// The Show menu's Company Details command opens it.
constexpr std::int32_t kCompanyLogoCommand = 12510;
constexpr std::int16_t kLogoStatusItem = 1, kLogoPictureItem = 3;
constexpr std::size_t kMostLogoBytes = 799900;
constexpr int kLogoHeight = 144;

// The picture data drawn again 144 pixels high (its width in proportion), in its compact
// encoding; the data as it was when it is no image (a metafile among them) or is that high
// already.
std::string LogoAtPrintedHeight(const std::string& data);

class CLogoWindow : public CForm {
 public:
  enum Item : std::int16_t {
    kCancel = 4, kOK, kCut, kPaste, kCopy, kClear, kPrintLogo, kPrintAddress, kImport = 13
  };
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // OK refuses a picture still larger than the limit (the user is told).
  void HitDefaultButton() override;
  void After() override;

 private:
  // The buttons and Print This Logo follow whether the pane holds a picture.
  void PictureChanged();
  bool mChanged = false;
  bool mScaling = false;
};

// Runs the window modally; true when the user chose OK.
bool EditCompanyLogo();

/*
 * Edits the company logo and the two print switches in a modal form. The buttons pass their
 * commands to the picture pane, and a hit on the pane itself marks the logo changed, brings it to
 * the printed height and updates the buttons. HitDefaultButton stops a changed logo that is still
 * too large. The document is written only in After: the picture if it changed, the switches in
 * either case.
 */
#include "dialogs/picture_logo_window.h"

#include <cmath>
#include <string>

#include "controls/picture.h"
#include "documents/global.h"
#include "documents/record_pictures.h"
#include "foundation/log.h"
#include "foundation/gdiplus_image.h"
#include "platform/ui_port.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int32_t kCutCommand = 18, kCopyCommand = 19, kPasteCommand = 20, kClearCommand = 21, kImportImage = 80005;

CDraggablePicture* LogoPane(const CForm& form) {
  return dynamic_cast<CDraggablePicture*>(form.GetPane(kLogoPictureItem, -1));
}

}  // namespace

std::string LogoAtPrintedHeight(const std::string& data) {
  CGDIPlusImage image(data);
  // Data that cannot be decoded or already has the printed height comes back as it is, so callers
  // can compare the result with what they passed and can pass a scaled logo again.
  if (!image.IsValid() || image.Height() <= 0 || image.Height() == kLogoHeight) return data;
  // The width follows the height's ratio, worked out in double to avoid integer division: were
  // kLogoHeight 100, a 400 by 200 picture would become 200 wide. At least 1 is kept, since a very
  // narrow picture could round to 0.
  const int width = std::max(1, int(std::lround(double(image.Width()) * kLogoHeight / image.Height())));
  const std::string scaled = EncodeScaled(image, {0, 0, width, kLogoHeight}, image.GetImageType());
  if (scaled.empty()) return data;
  CGDIPlusImage drawn(scaled);
  std::string compact;
  // The compact encoding is used only when every step of it succeeds; otherwise the plain scaled
  // data is returned.
  return drawn.IsValid() && drawn.EncodeCompact(&compact) != 0 && !compact.empty() ? compact : scaled;
}

bool CLogoWindow::Before(void* parameter) {
  if (CDraggablePicture* pane = LogoPane(*this)) {
    pane->deleteFlag = true;
    pane->item = kLogoPictureItem;
    std::string data;
    if (GetLogoPicture(data)) pane->SetPictureHandle(data);
  }
  SetChecked(kPrintLogo, gGlobal && gGlobal->Boolean(kBooleanPrintLogo));
  SetChecked(kPrintAddress, gGlobal && gGlobal->Boolean(kBooleanPrintAddress));
  // Has to follow the check boxes, because without a picture it clears the print-logo box again.
  PictureChanged();
  return CForm::Before(parameter);
}

void CLogoWindow::PictureChanged() {
  const CDraggablePicture* pane = LogoPane(*this);
  const bool has = pane && pane->HasPicture();
  for (std::int16_t item : {kCut, kCopy, kClear, kPrintLogo}) has ? EnableItem(item) : DisableItem(item);
  if (!has) SetChecked(kPrintLogo, false);
}

void CLogoWindow::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  CDraggablePicture* pane = LogoPane(*this);
  switch (item) {
    case kCut: if (pane) pane->DoCommand(kCutCommand); return;
    case kCopy: if (pane) pane->DoCommand(kCopyCommand); return;
    case kPaste: if (pane) pane->DoCommand(kPasteCommand); return;
    case kClear: if (pane) pane->DoCommand(kClearCommand); return;
    case kImport: if (pane) pane->DoCommand(kImportImage); return;
    case kPrintLogo:
    case kPrintAddress: modified = true; return;
    case kLogoPictureItem: break;
    default: return;
  }
  // mScaling is set around SetPictureHandle below, so a hit reported while the pane takes the
  // scaled picture is ignored here and does not start another scaling.
  if (!pane || mScaling) return;
  mChanged = modified = true;
  const bool has = pane->HasPicture();
  if (has) {
    // A picture taken in is kept at the height the printed forms give it.
    mScaling = true;
    const std::string data = pane->GetPictureData();
    const std::string scaled = LogoAtPrintedHeight(data);
    if (scaled != data) pane->SetPictureHandle(scaled);
    mScaling = false;
    SetChecked(kPrintLogo, true);
  }
  PictureChanged();
  SetTextString(kLogoStatusItem, has ? "The new logo is kept when you click OK." : "The logo is removed when you click OK.");
}

void CLogoWindow::HitDefaultButton() {
  if (CDraggablePicture* pane = LogoPane(*this); mChanged && pane && pane->HasPicture()) {
    std::string data = pane->GetPictureData();
    // The scaled data is only measured here and not put back in the pane; After scales for itself
    // when it stores. A logo the user did not change is not measured at all.
    if (data.size() > kMostLogoBytes) data = LogoAtPrintedHeight(data);
    if (data.size() > kMostLogoBytes) {
      DoAlert("Logo graphic is too big", "Please use a smaller file", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      return;
    }
  }
  CForm::HitDefaultButton();
}

void CLogoWindow::After() {
  if (mChanged)
    if (CDraggablePicture* pane = LogoPane(*this)) {
      // No picture (data of 5 bytes or fewer) deletes the stored one.
      const std::string data = pane->HasPicture() ? LogoAtPrintedHeight(pane->GetPictureData()) : std::string();
      // A failed store is logged and does not stop the rest: the print switches are still saved
      // and the form finishes.
      if (!StorePictureData(kLogoPictureKey, data, kUserPictureKind))
        LogMessage("[ERROR] the company logo could not be stored");
    }
  if (gGlobal) {
    gGlobal->SetBoolean(kBooleanPrintLogo, IsSet(kPrintLogo));
    gGlobal->SetBoolean(kBooleanPrintAddress, IsSet(kPrintAddress));
  }
  CForm::After();
}

bool EditCompanyLogo() { return RunModalForm(new CLogoWindow, kLogoForm, nullptr, nullptr); }

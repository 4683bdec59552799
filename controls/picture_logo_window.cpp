/*
 * Shows the stored logo in the form's picture pane, notes hits of that pane, and in After writes
 * the picture back only if a hit came, so an untouched logo is never stored again.
 */
#include "controls/picture_logo_window.h"

#include <string>

#include "controls/picture.h"
#include "documents/record_pictures.h"
#include "foundation/log.h"
#include "ui/framework/modal_forms.h"

namespace {

// Null when the item is missing or is not a draggable picture, so each caller tests the result.
CDraggablePicture* LogoPane(const CForm& form) {
  return dynamic_cast<CDraggablePicture*>(form.GetPane(kLogoPictureItem, -1));
}

}  // namespace

bool CLogoWindow::Before(void* parameter) {
  if (CDraggablePicture* pane = LogoPane(*this)) {
    pane->deleteFlag = true;
    std::string data;
    if (GetUserImage(kLogoPictureKey, data)) pane->SetPictureHandle(data);
  }
  return CForm::Before(parameter);
}

void CLogoWindow::ItemHit(std::int16_t item) {
  if (item != kLogoPictureItem) return CForm::ItemHit(item);
  CDraggablePicture* pane = LogoPane(*this);
  mChanged = true;
  modified = true;
  // Removing the picture is a hit too, so the pane is asked which text applies.
  const bool has = pane && pane->HasPicture();
  SetTextString(kLogoStatusItem, has ? "The new logo is kept when you click OK." : "The logo is removed when you click OK.");
}

void CLogoWindow::After() {
  if (mChanged)
    if (CDraggablePicture* pane = LogoPane(*this)) {
      // No picture (data of 5 bytes or fewer) deletes the stored one.
      const std::string data = pane->HasPicture() ? pane->GetPictureData() : std::string();
      // A failed store is only logged; CForm::After still runs.
      if (!StorePictureData(kLogoPictureKey, data, kUserPictureKind))
        LogMessage("[ERROR] the company logo could not be stored");
    }
  CForm::After();
}

bool EditCompanyLogo() { return RunModalForm(new CLogoWindow, kLogoForm, nullptr, nullptr); }

/*
 * Draws one of two icons in the pane and answers what the base picture class holds behind it.
 * displayFlag ties the parts together: ShowHasAttachment sets it, Draw picks the icon by it, and
 * ClearPicture carries it across the base class's clearing. Install builds the pane from the
 * form's item and starts it in the state without an attachment.
 */
#include "trnentry/attachment_picture.h"

#include <fstream>

#include "foundation/gdiplus_image.h"
#include "platform/drawing/graphics.h"
#include "platform/window/resources.h"
#include "ui/framework/form.h"

namespace {

// The icons of the two states, by the names the window gives them.
constexpr std::int16_t kAttachmentIcon = 3040, kHasAttachmentIcon = 3041;
constexpr const char* kAttachmentName = "attachment";
constexpr const char* kHasAttachmentName = "hasattachment";
constexpr std::int16_t kInset = 2;

}  // namespace

CAttachmentPicture* CAttachmentPicture::Install(CForm& form, const FormItemSpec& spec, std::int16_t item) {
  auto* pane = new CAttachmentPicture;
  const Rect& r = spec.bounds;
  // The inset comes off both sides: an item 100 by 60 gives a pane of 96 by 56, placed 2 right and
  // 2 down.
  pane->InitDraggable(form.GetItemParent(form.window, form.currentTab, spec), &form,
                      static_cast<std::int16_t>(r.Width() - 2 * kInset), static_cast<std::int16_t>(r.Height() - 2 * kInset),
                      r.left + kInset, r.top + kInset, spec.hSizing, spec.vSizing);
  pane->item = item;
  pane->name = spec.itemID;
  pane->helpText = spec.comment;
  // The icon stands for the attachment: it is always drawn, never the picture behind it.
  pane->suppressed = true;
  pane->ShowHasAttachment(false);
  if (!(spec.flags & kItemVisible)) pane->shown = false;
  return pane;
}

void CAttachmentPicture::ShowHasAttachment(bool on) {
  resourceFlag = true;
  resourceName = on ? kHasAttachmentName : kAttachmentName;
  displayFlag = on;
  Refresh();
}

bool CAttachmentPicture::HasPicture() const {
  return hasFile || !pictureData.empty() || (Image() && Image()->IsValid());
}

// The test is opening the file for reading, so a file that exists but can't be read also counts as
// missing.
bool CAttachmentPicture::FileMissing() const { return hasFile && !std::ifstream(filePath, std::ios::binary); }

void CAttachmentPicture::ClearPicture() {
  // Read before the base call, so the icon stays the same whatever that call does to displayFlag.
  const bool on = displayFlag;
  CDraggablePicture::ClearPicture();
  ShowHasAttachment(on);
}

void CAttachmentPicture::Draw(const Rect&) {
  const std::unique_ptr<ImageSurface> icon = LoadIconImage(displayFlag ? kHasAttachmentIcon : kAttachmentIcon);
  if (!icon) return;
  // Centred at the icon's own size; an icon larger than the frame overhangs it on both sides.
  const std::int32_t left = frame.left + (frame.Width() - icon->Width()) / 2;
  const std::int32_t top = frame.top + (frame.Height() - icon->Height()) / 2;
  DrawScaled(*icon, {left, top, left + icon->Width(), top + icon->Height()});
}

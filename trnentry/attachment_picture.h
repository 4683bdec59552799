// CAttachmentPicture: the attachment pane of the transaction window (item L_PICTURE). It shows
// an icon, never the attachment itself: "attachment" (a paper clip) while the transaction has
// none, "hasattachment" (a clipped page) once it has one. Behind the icon it holds what the
// user gave it since the transaction was loaded (a dropped or imported file, or pasted
// picture data), which the window stores with the transaction when it is saved; a stored
// attachment stays in the document's pictures folder and is not loaded into the pane.
//
// Clicking the icon opens the picture commands (import, display, delete, cut, copy, paste);
// Display and Delete go to the window (View Related Record, Delete Image...), which owns the
// questions and the has-attachment state. Drops are the window's: the pane takes none of
// its own. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "controls/picture.h"

struct FormItemSpec;

class CAttachmentPicture : public CDraggablePicture {
 public:
  // The pane for the picture item of the form: the item's frame inset by 2 on every side,
  // showing the "attachment" icon.
  static CAttachmentPicture* Install(CForm& form, const FormItemSpec& spec, std::int16_t item);

  // The icon shown: "hasattachment" when on, else "attachment". With an attachment the
  // pane offers Display and Delete; without one, Import.
  void ShowHasAttachment(bool on);
  bool ShowsHasAttachment() const { return displayFlag; }
  // Whether the pane holds a file, picture data or an image the user gave it (the icon does
  // not count).
  bool HasPicture() const override;
  // Whether it refers to a file that is no longer there.
  bool FileMissing() const;
  // Forgets what the pane holds; the icon stays.
  void ClearPicture() override;
  void Draw(const Rect& r) override;
  bool AcceptDrag(CDropTarget&, WParam, Point) override { return false; }
};

/*
 * Makes the form's picture pane display-only when it is a draggable one and hands it the layout's
 * preview image to own; an item that is no picture pane is left alone.
 */
#include "dialogs/layout_preview_item.h"

#include <memory>

#include "controls/picture.h"
#include "forms/layout_preview.h"
#include "foundation/gdiplus_image.h"
#include "ui/framework/form.h"

void ShowLayoutPreview(CForm& form, std::int16_t item, const std::string& path) {
  auto* page = dynamic_cast<CPicture*>(form.GetPane(item));
  if (!page) return;
  if (auto* draggable = dynamic_cast<CDraggablePicture*>(page)) {
    draggable->noDrop = true;
    draggable->contextMenuFlag = false;
  }
  const std::string preview = LayoutPreviewPicture(path);
  if (preview.empty()) return page->ClearPicture();
  page->SetImage(std::make_unique<CGDIPlusImage>(preview));
}

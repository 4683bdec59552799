/*
 * Shows pictures in panes and lets the user replace them by commands, a context menu or dropped
 * files. A picture comes from a decoded image, a resource, raw bytes or a file path; the setters
 * clear the old source before they store the new one, and the Draw methods choose among them in a
 * fixed order. In the draggable pane, user actions end in a setter or ClearPicture followed by
 * Changed, which counts the change, redraws and tells the form. The last part builds such panes
 * for the picture items of forms.
 */
#include "controls/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/gdiplus_image.h"
#include "platform/drawing/graphics.h"
#include "platform/drawing/metafile.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/resources.h"
#include "platform/ui_port.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/window.h"

namespace {

// The blue byte stands highest and the red one lowest, so 0xE2D7D1 has red 0xD1 = 209 and blue
// 0xE2 = 226.
constexpr ColourRef kFrameColour = 0xC0C0C0;           // RGB(192,192,192)
constexpr ColourRef kSidebarShown = 0xE2D7D1;          // RGB(209,215,226)
constexpr ColourRef kSidebarHidden = 0xE8E8E8;         // RGB(232,232,232)
constexpr ColourRef kWindowBackground = 0xFFFFFF;
constexpr std::int32_t kCut = 18, kCopy = 19, kPaste = 20, kClear = 21;
constexpr std::int32_t kImportImage = 80005, kDisplayImage = 80006, kDeleteImage = 80007, kOpenInPreview = 80008;
constexpr std::int32_t kViewRelatedRecord = 3052;
constexpr std::int16_t kLegendResource = 139;

// A file that cannot be opened reads the same as an empty one. Binary mode keeps the bytes of
// images as they are on platforms that translate line ends.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tests by opening, so a file that is there but may not be read counts as missing.
bool FileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

FourCharCode TypeOfPath(const std::string& path) { return ToolkitBooks().FileTypeOfPath(path); }

bool StartsWith(const std::string& bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::string_view(bytes).substr(0, prefix.size()) == prefix;
}

// The clipboard of the layer's controls (none without them).
MClipboard* Clipboard() { return gControls ? &gControls->Clipboard() : nullptr; }

}  // namespace

// The result is never null: a name without a usable icon gives an image made from no bytes. Draw
// relies on this when it dereferences the result, and tests IsValid afterwards.
std::unique_ptr<CGDIPlusImage> LoadPNGImage(const std::string& name) {
  // Named PNG resources are the program's icons, "ICON" and a number.
  if (name.rfind("ICON", 0) == 0) {
    const int id = std::atoi(name.c_str() + 4);
    if (std::unique_ptr<ImageSurface> image = LoadIconImage(id)) return std::make_unique<CGDIPlusImage>(std::move(image));
  }
  return std::make_unique<CGDIPlusImage>(std::string_view());
}

std::unique_ptr<CGDIPlusImage> LoadImageFromFile(const std::string& path) {
  return std::make_unique<CGDIPlusImage>(ReadWholeFile(path));
}

// ---- CPicture ----

void CPicture::Dispose() {
  ClearPicture();
  mLoadedResource.reset();
  CPanorama::Dispose();
}

void CPicture::ClearPicture() {
  mImage.reset();
  mLoadedResource.reset();
  resourceFlag = false;
  resourceName.clear();
}

// A decoded image counts only when it is valid, whereas a resource counts by being set, without a
// look at whether it can be drawn.
bool CPicture::HasPicture() const { return (mImage && mImage->IsValid()) || mLoadedResource || resourceFlag; }

void CPicture::SetImage(std::unique_ptr<CGDIPlusImage> image) {
  // Must come before the new image is stored, since ClearPicture resets mImage.
  ClearPicture();
  mImage = std::move(image);
  Refresh();
}

void CPicture::SetPictureResource(std::int16_t id) {
  ClearPicture();
  // The legend goes to mLoadedResource, which Draw fits with margin, stretch and sidebar colours.
  // Other icons go to mImage, which Draw places by zoom and centred. An id of 0 just empties the
  // pane.
  if (id == kLegendResource) mLoadedResource = LoadPNGImage("legend");
  else if (id != 0) {
    if (std::unique_ptr<ImageSurface> image = LoadIconImage(id)) mImage = std::make_unique<CGDIPlusImage>(std::move(image));
  }
  Refresh();
}

// Takes the smaller of the two ratios so the whole picture fits with its shape kept, and centres
// it in the spare room. A 200 by 100 picture in a 100 by 100 area at the origin gets ratio 0.5 and
// the rectangle 0, 25, 100, 75. Small pictures are enlarged too. A size of zero or less would
// divide by zero, so it returns an empty rectangle, which DrawScaled skips.
Rect CPicture::FitRect(std::int32_t w, std::int32_t h, const Rect& area) {
  if (w <= 0 || h <= 0) return {area.left, area.top, area.left, area.top};
  const double ratio = std::min(static_cast<double>(area.Height()) / h, static_cast<double>(area.Width()) / w);
  const auto sw = static_cast<std::int32_t>(std::lround(w * ratio));
  const auto sh = static_cast<std::int32_t>(std::lround(h * ratio));
  const std::int32_t left = area.left + (area.Width() - sw) / 2;
  const std::int32_t top = area.top + (area.Height() - sh) / 2;
  return {left, top, left + sw, top + sh};
}

Rect CPicture::ImageRect(std::int32_t w, std::int32_t h) const {
  // A negative zoom means fit to the frame; otherwise zoom is a percentage and fractions are cut
  // off, so 33 pixels at 50 become 16. A centred picture larger than the frame starts outside it
  // and shows its middle.
  if (zoom < 0) return FitRect(w, h, frame);
  const std::int32_t sw = w * zoom / 100, sh = h * zoom / 100;
  if (!centred) return {frame.left, frame.top, frame.left + sw, frame.top + sh};
  const std::int32_t left = frame.left + (frame.Width() - sw) / 2;
  const std::int32_t top = frame.top + (frame.Height() - sh) / 2;
  return {left, top, left + sw, top + sh};
}

void CPicture::DrawScaled(ImageSurface& image, const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc || r.Width() <= 0 || r.Height() <= 0) return;
  // At its own size the image goes straight to the device context, with no scaled copy and no
  // resampling.
  if (r.Width() == image.Width() && r.Height() == image.Height()) {
    dc->DrawImage(image, {r.left, r.top});
    return;
  }
  ImageSurface scaled(r.Width(), r.Height());
  {
    Graphics g(scaled);
    g.DrawImage(image, 0, 0, r.Width(), r.Height());
  }
  dc->DrawImage(scaled, {r.left, r.top});
}

void CPicture::DrawFrame() {
  SetForeColour(kFrameColour, 1.0f);
  FrameRect({frame.left, frame.top, frame.right - 1, frame.bottom});
  UseDefaultColour();
}

void CPicture::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  if (erase) dc->FillRect(frame, kWindowBackground);
  // The sidebar colour is painted before the image is tested, so a resource that cannot be drawn
  // still leaves a coloured pane. With stretch the picture fills the frame and the margin is
  // ignored.
  const auto drawResource = [&](CGDIPlusImage& image) {
    if (sidebar) dc->FillRect(frame, IsVisible() ? kSidebarShown : kSidebarHidden);
    if (!image.IsValid()) return;
    Rect area = frame;
    area = {area.left + margin, area.top + margin, area.right - margin, area.bottom - margin};
    DrawScaled(*image.Image(), stretch ? frame : FitRect(image.Width(), image.Height(), area));
  };
  if (resourceFlag) {
    // A named resource goes before the other sources and is loaded again at each drawing; nothing
    // keeps the decoded image.
    std::unique_ptr<CGDIPlusImage> named = LoadPNGImage(resourceName);
    drawResource(*named);
  } else if (mImage && mImage->IsValid()) {
    DrawScaled(*mImage->Image(), ImageRect(mImage->Width(), mImage->Height()));
  } else if (mLoadedResource) {
    drawResource(*mLoadedResource);
  }
  // Drawn last, so the picture cannot cover its border.
  if (framed) DrawFrame();
}

// ---- CQTPicture ----

void CQTPicture::InitPicture(CView* enclosure, CBureaucrat* supervisor, std::int16_t w, std::int16_t h,
                             std::int32_t hEncl, std::int32_t vEncl, std::uint8_t hSize, std::uint8_t vSize) {
  InitPanorama(enclosure, supervisor, w, h, hEncl, vEncl, hSize, vSize);
  // Natural size from the top left corner. These are set after the panorama's own setup, and a
  // caller that wants other values has to set them after this call, as MakeDraggablePicture does.
  centred = false;
  zoom = 100;
}

// Bytes and path must go together with the base sources. Bytes left over would win over a newly
// set file in Draw and GetPictureData.
void CQTPicture::ClearPicture() {
  CPicture::ClearPicture();
  pictureData.clear();
  filePath.clear();
  hasFile = false;
}

bool CQTPicture::HasPicture() const {
  // A set path decides alone and is tested at each call, so the pane stops having a picture once
  // the file is gone.
  if (hasFile) return FileExists(filePath);
  return !pictureData.empty() || CPicture::HasPicture();
}

bool CQTPicture::ShowsPDF() const {
  // Bytes are judged by how they begin, a file only by the type of its path; the file is not read.
  if (!pictureData.empty()) return StartsWith(pictureData, "%PDF");
  return hasFile && TypeOfPath(filePath) == 'PDF ';
}

void CQTPicture::Draw(const Rect& r) {
  // A path whose file is missing is treated like no path, and the drawing falls back to the base
  // class with its own background and frame.
  const bool fromFile = hasFile && FileExists(filePath);
  if (suppressed || (pictureData.empty() && !fromFile)) {
    CPicture::Draw(r);
    return;
  }
  CWindowDC* dc = Dc();
  if (!dc) return;
  if (fillBackground) dc->FillRect(frame, kWindowBackground);
  if (ShowsPDF()) {
    // The pages are not rendered; the word "PDF" stands centred in the frame instead.
    dc->SetTextColor(0);
    const Point extent = dc->GetTextExtent("PDF");
    dc->TextOut({frame.left + (frame.Width() - extent.x) / 2, frame.top + (frame.Height() - extent.y) / 2}, "PDF");
  } else {
    // The file is read again at each drawing, so a change on disk shows the next time the pane is
    // painted.
    const std::string bytes = pictureData.empty() ? ReadWholeFile(filePath) : pictureData;
    if (MetafileFrame size; ReadMetafile(bytes, &size)) {
      // A metafile is drawn afresh at the size it is shown at, its frame's shape kept.
      const Rect fit = FitRect(std::max(1, int(std::lround(size.WidthInPoints()))),
                               std::max(1, int(std::lround(size.HeightInPoints()))), frame);
      // The rounded size may be zero in one direction for a very flat picture, and a surface needs
      // at least one pixel. When nothing is rendered, only the background and frame appear.
      if (auto image = RenderMetafile(bytes, std::max(1, fit.Width()), std::max(1, fit.Height()))) DrawScaled(*image, fit);
    } else {
      CGDIPlusImage image(bytes);
      if (image.IsValid()) DrawScaled(*image.Image(), FitRect(image.Width(), image.Height(), frame));
    }
  }
  if (framed) DrawFrame();
}

// Bytes and files come back in their own format; only a decoded image is written anew, as PNG. A
// pane that holds just a resource gives an empty string.
std::string CQTPicture::GetPictureData() {
  if (!pictureData.empty()) return pictureData;
  if (hasFile) return ReadWholeFile(filePath);
  if (mImage && mImage->IsValid()) return mImage->SaveAsPNG();
  return {};
}

std::string ExportPictureToTempFile(CQTPicture& pane) {
  const std::string data = pane.GetPictureData();
  FourCharCode type = 0;
  // The type is taken from the leading bytes. The casts matter where char is signed: 0x89 would be
  // a negative number there and never match. Data of another kind leaves type at 0, and no file is
  // written.
  if (StartsWith(data, "%PDF")) type = 'PDF ';
  else if (data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0x89 && data.compare(1, 3, "PNG") == 0) type = 'PNG ';
  else if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xD8)
    type = 'JPEG';
  if (!type) return {};
  return ToolkitBooks().WriteTemporaryFile("ExportPicture", type, data);
}

// ---- CDraggablePicture ----

const std::int32_t CDraggablePicture::kContextCommands[7] = {kImportImage, kDisplayImage, kDeleteImage, 0,
                                                             kCut,         kCopy,         kPaste};

// Goes by the type of the path, without opening the file.
bool IsDroppablePictureFile(const std::string& path) {
  switch (TypeOfPath(path)) {
    case 'BMP ': case 'GIF ': case 'JPEG': case 'PDF ': case 'PICT': case 'PNG ': case 'TIFF': return true;
    default: return false;
  }
}

bool CDraggablePicture::InitDraggable(CView* enclosure, CForm* form, std::int16_t w, std::int16_t h,
                                      std::int32_t hEncl, std::int32_t vEncl, std::uint8_t hSize, std::uint8_t vSize) {
  InitPicture(enclosure, form, w, h, hEncl, vEncl, hSize, vSize);
  // Set before the early returns, so a pane that takes no drops still gets clicks. False is
  // returned only when the form has no drop target to give; the pane itself is set up by then.
  wantsClicks = true;
  if (noDrop || !form) return true;
  CDropTarget* target = form->RegisterDropTarget();
  if (!target) return false;
  target->AddPane(this);
  return true;
}

void CDraggablePicture::Dispose() {
  // Runs at most once; the loop only gives top its scope and null test. The pane leaves the form's
  // drop target before the base class disposes of it, so the target does not keep a pointer to it.
  for (CView* top = TopView(); top;) {
    auto* form = dynamic_cast<CForm*>(top->supervisor);
    if (form && form->dropTarget) form->dropTarget->RemovePane(this);
    break;
  }
  mCached.clear();
  CQTPicture::Dispose();
}

void CDraggablePicture::Changed(bool tellForm) {
  // Counts even when the form is not told, so changeCount also covers silent changes.
  ++changeCount;
  Refresh();
  if (!tellForm) return;
  if (auto* form = dynamic_cast<CForm*>(supervisor)) form->ItemHit(item);
}

void CDraggablePicture::SetImageFile(const std::string& path) {
  ClearPicture();
  // Only the path is kept. A missing or unreadable file is not noticed here but at drawing, and
  // calling Changed is left to the caller.
  filePath = path;
  hasFile = true;
  Refresh();
}

void CDraggablePicture::SetPictureHandle(const std::string& data) {
  // Empties pictureData before data is copied, so data must not refer to the pane's own
  // pictureData.
  ClearPicture();
  pictureData = data;
  Refresh();
}

std::string CDraggablePicture::GetPictureData() {
  mCached = CQTPicture::GetPictureData();
  return mCached;
}

std::vector<FourCharCode> CDraggablePicture::ImportTypes() const {
  static const FourCharCode kTypes[] = {'PDF ', 'PNG ', 'JPEG', 'GIF ', 'TIFF', 'PICT', 'BMP '};
  // Drops that many types from the front of the list: 1 leaves out PDF, 7 leaves none. The clamp
  // keeps the start inside the array.
  const std::size_t skip = static_cast<std::size_t>(std::clamp(importTypeSkip, 0, 7));
  return {std::begin(kTypes) + skip, std::end(kTypes)};
}

void CDraggablePicture::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kCut:
    case kCopy: {
      MClipboard* clipboard = Clipboard();
      if (!clipboard) return;
      // Despite its name this may hold bytes of another format at first. They are decoded below
      // and written to the clipboard as PNG.
      std::string png = mImage && mImage->IsValid() ? mImage->SaveAsPNG() : CQTPicture::GetPictureData();
      // The clipboard takes pictures: a metafile goes there drawn at its frame's size.
      if (MetafileFrame size; ReadMetafile(png, &size))
        if (auto drawn = RenderMetafile(png, std::max(1, int(std::lround(size.WidthInPoints()))),
                                        std::max(1, int(std::lround(size.HeightInPoints())))))
          png = drawn->EncodePNG();
      CGDIPlusImage decoded(png);
      if (!decoded.IsValid()) {
        if (command == kCopy) return;
      } else {
        clipboard->Clear();
        // A failed write returns before the cut removes the picture, so the pane keeps it.
        if (!clipboard->SetData(kPictureClipFormat, decoded.SaveAsPNG())) return;
      }
      if (command == kCut) {
        ClearPicture();
        Changed(true);
      }
      return;
    }
    case kPaste: {
      std::optional<std::string> png = Clipboard() ? Clipboard()->GetData(kPictureClipFormat) : std::nullopt;
      if (png) {
        auto image = std::make_unique<CGDIPlusImage>(*png);
        // Clipboard data that does not decode leaves the present picture and the form alone.
        if (image->IsValid()) {
          SetImage(std::move(image));
          Changed(true);
        }
      }
      Refresh();
      return;
    }
    case kClear:
      ClearPicture();
      Changed(true);
      return;
    case kImportImage: {
      const std::vector<FourCharCode> types = ImportTypes();
      std::string path;
      Str255 prompt;
      CToPStr("Choose an image file", prompt, 255);
      if (!AskOpenPath(path, prompt, types.data(), static_cast<int>(types.size()))) return;
      // A metafile is read and checked at once and kept as bytes; the other types are kept as a
      // path.
      if (TypeOfPath(path) == 'PICT') {
        TakeMetafileFile(path);
        return;
      }
      SetImageFile(path);
      Changed(true);
      return;
    }
    case kDisplayImage:
      if (!displayInPreview) {
        if (supervisor) supervisor->DoCommand(kViewRelatedRecord);
        return;
      }
      // The image preview shows the exported picture file.
      if (const std::string path = ExportPictureToTempFile(*this); !path.empty())
        LogMessage("Picture exported for display to %s", path.c_str());
      return;
    case kDeleteImage:
      // Without deleteFlag the command is not handled here: break passes it on to the base class,
      // while the handled cases return.
      if (!deleteFlag) break;
      ClearPicture();
      Changed(true);
      return;
    case kOpenInPreview: return;
    default: break;
  }
  CQTPicture::DoCommand(command, a, b);
}

void CDraggablePicture::UpdateMenus() {
  // The supervisor sets its commands even when this pane is not active; the pane adds its own only
  // when it is.
  if (supervisor) supervisor->UpdateMenus();
  if (!IsActive()) return;
  if (HasPicture() || (resourceFlag && displayFlag)) {
    // A picture that is just a named resource can be cleared or deleted but not cut or copied,
    // because none of these sources holds its data.
    if ((mImage && mImage->IsValid()) || mLoadedResource || !pictureData.empty() || hasFile) {
      EnableMenuCommand(kCut);
      EnableMenuCommand(kCopy);
    }
    EnableMenuCommand(kClear);
    EnableMenuCommand(kDeleteImage);
    if (displayFlag) EnableMenuCommand(kDisplayImage);
  } else {
    EnableMenuCommand(kImportImage);
  }
  if (Clipboard() && Clipboard()->GetData(kPictureClipFormat)) EnableMenuCommand(kPaste);
}

bool CDraggablePicture::DoClick(Point point, const CMachineEvent& event) {
  // A right press only makes the pane the target; no menu is opened from here.
  if (event.message == WM_RBUTTONDOWN) {
    BecomeTarget();
    return true;
  }
  if (!resourceFlag) return false;
  BecomeTarget();
  // Asked again because the pane may not have become the target; the menu's commands act on the
  // pane that has.
  if (gGopher == this) ShowContextMenu(point, event);
  return true;
}

void CDraggablePicture::ShowContextMenu(Point point, const CMachineEvent&) {
  if (!contextMenuFlag || !IsActive()) return;
  BecomeTarget();
  // Brings the enabled commands up to date before the menu is filled from them.
  if (gBartender) gBartender->UpdateMenus();
  else UpdateMenus();
  auto* menu = new CContextMenu;
  for (std::int32_t command : kContextCommands) {
    // A zero in the command table stands for a separator, and the limit kFirstRecordCommand
    // decides which of the two ways a command is added.
    if (command == 0) menu->RequestSeparator();
    else if (command >= kFirstRecordCommand) menu->AddRecordCommand(command);
    else menu->AddMenuCommand(command);
  }
  const std::int32_t chosen = menu->Show(LocalToScreen(point));
  menu->Dispose();
  // Zero means nothing was chosen. The command runs after the menu is disposed of, since it may
  // open a dialog.
  if (chosen) DoCommand(chosen);
}

bool CDraggablePicture::TakeMetafileFile(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  std::string error;
  // Checked before the pane is touched, so a refused file leaves the old picture in place and the
  // user sees the reason.
  if (!ReadMetafile(bytes, nullptr, &error)) {
    LogMessage("[ERROR] the metafile %s is not taken: %s", path.c_str(), error.c_str());
    DoAlert("The picture cannot be used", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  SetPictureHandle(bytes);
  Changed(true);
  return true;
}

bool CDraggablePicture::AcceptDrag(CDropTarget& target, WParam, Point) {
  // The leading colons name the global struct; inside this class plain DropData is the method.
  const ::DropData* data = target.Data();
  if (!data || !IsActive()) return false;
  const auto offers = [&](const char* format) {
    return std::find(data->formats.begin(), data->formats.end(), format) != data->formats.end();
  };
  // This format refuses the drag before the others are looked at, even when a picture is offered
  // with it. Without either format, exactly one file of a droppable type is needed.
  if (offers(kHandshakeClipFormat)) return false;
  if (offers(kPictureClipFormat)) return true;
  return data->files.size() == 1 && IsDroppablePictureFile(data->files.front());
}

void CDraggablePicture::DropData(CDropTarget& target) {
  const ::DropData* data = target.Data();
  if (!data) return;
  // Several files at once change nothing.
  if (data->files.size() != 1) return;
  const std::string path = data->files.front();
  switch (TypeOfPath(path)) {
    case 'BMP ': case 'GIF ': case 'JPEG': case 'PDF ': case 'PNG ': case 'TIFF':
      SetImageFile(path);
      Changed(true);
      return;
    case 'PICT':
      TakeMetafileFile(path);
      return;
    default: return;
  }
}

// ---- FORM picture items ----

namespace {

CPane* MakeDraggablePicture(CForm& form, const FormItemSpec& spec, std::int16_t item) {
  auto* pane = new CDraggablePicture;
  CView* parent = form.GetItemParent(form.window, form.currentTab, spec);
  pane->InitDraggable(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()),
                      static_cast<std::int16_t>(spec.bounds.Height()), spec.bounds.left, spec.bounds.top, spec.hSizing,
                      spec.vSizing);
  // Has to follow InitDraggable, which sets zoom to 100 and centred to false; -1 makes a decoded
  // image fit the frame.
  pane->zoom = -1;
  pane->centred = true;
  pane->framed = true;
  pane->item = item;
  pane->name = spec.itemID;
  pane->helpText = spec.comment;
  // The flags only switch things off here; an item that is enabled and visible keeps the state the
  // pane was set up with.
  if (!(spec.flags & kItemEnabled)) pane->active = pane->activeLook = false;
  if (!(spec.flags & kItemVisible)) pane->shown = false;
  return pane;
}

}  // namespace

// Needed before a form with picture items is built, since the form gets its panes from the
// registered maker.
void InstallPictureItems() { SetPicturePaneMaker(MakeDraggablePicture); }

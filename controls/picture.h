// Picture panes. CPicture shows one picture held in one of its forms (a decoded image, or
// a named PNG resource drawn fitted), fitted, centred or zoomed, on its background and in
// an optional frame. CQTPicture adds pictures given as encoded data (JPEG, PNG, PDF) or as
// an image file on disk, hands its picture back as data, and shows PDF documents as the
// word "PDF". CDraggablePicture is the picture item of FORM windows: the user fills it by
// choosing an image file, dropping one file or a picture on it, or pasting, and can cut,
// copy, clear, display and delete it; every change counts and reaches the form as a hit
// of the pane's item.
//
// Pictures go to and come from the clipboard of the layer's controls as PNG data
// (kPictureClipFormat). Drops come
// from the window's drop target (ui/framework/drop_target.h): one file of a picture type,
// or PNG data; a drag that started inside the program (the format 'QDRX') is refused.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/types.h"

#include "ui/framework/panorama.h"

class CForm;
class CGDIPlusImage;
class ImageSurface;
struct FormItemSpec;

// The clipboard format of pictures, and the handshake format of drags inside the program.
constexpr const char* kPictureClipFormat = "PNG ";
constexpr const char* kHandshakeClipFormat = "QDRX";

// The image loaders: a decoded picture from a named PNG resource ("ICON10083") or from an
// image file; an image that is not valid (IsValid false) when there is none.
std::unique_ptr<CGDIPlusImage> LoadPNGImage(const std::string& name);
std::unique_ptr<CGDIPlusImage> LoadImageFromFile(const std::string& path);

class CPicture : public CPanorama {
 public:
  bool centred = false;
  bool framed = false;
  bool resourceFlag = false;   // draw the named resource image (loaded for each drawing)
  std::string resourceName;
  std::int16_t zoom = 100;     // percent; -1 fits the picture to the frame
  bool sidebar = false, stretch = false, erase = false;
  std::int16_t margin = 0;

  void Dispose() override;
  void Draw(const Rect& r) override;

  // Each setter empties the pane first and takes the new picture (owned).
  void SetImage(std::unique_ptr<CGDIPlusImage> image);
  // 139 shows the "legend" PNG fitted; another id the icon of that number; 0 nothing.
  void SetPictureResource(std::int16_t id);
  // Empties the pane (every form).
  virtual void ClearPicture();
  virtual bool HasPicture() const;
  CGDIPlusImage* Image() const { return mImage.get(); }
  CGDIPlusImage* LoadedResource() const { return mLoadedResource.get(); }

  // The rectangle (pane coordinates) an image of w x h takes: at the zoom (fitted at -1),
  // centred in the frame when centred or fitted, else at the frame's top left.
  Rect ImageRect(std::int32_t w, std::int32_t h) const;
  // w x h scaled by the smaller of the two ratios that fit it into the area, centred there.
  static Rect FitRect(std::int32_t w, std::int32_t h, const Rect& area);

 protected:
  void DrawScaled(ImageSurface& image, const Rect& r);
  // The one-pixel grey frame, its right edge one pixel in.
  void DrawFrame();

  std::unique_ptr<CGDIPlusImage> mImage;
  std::unique_ptr<CGDIPlusImage> mLoadedResource;
};

class CQTPicture : public CPicture {
 public:
  std::string pictureData;  // encoded JPEG, PNG or PDF bytes
  std::string filePath;
  bool hasFile = false;
  bool suppressed = false, fillBackground = false;

  // The panorama's initialisation; not centred, zoom 100.
  virtual void InitPicture(CView* enclosure, CBureaucrat* supervisor, std::int16_t w, std::int16_t h, std::int32_t hEncl,
                           std::int32_t vEncl, std::uint8_t hSize, std::uint8_t vSize);
  void Draw(const Rect& r) override;
  void ClearPicture() override;
  // With a file: whether it still exists; otherwise whether any form is set.
  bool HasPicture() const override;
  // The picture as encoded data: the data, the file's bytes, the image as PNG; empty when
  // there is none.
  virtual std::string GetPictureData();
  // Whether a picture would show as the word "PDF".
  bool ShowsPDF() const;
};

// The temporary file holding the pane's picture ("ExportPicture" with the type its bytes
// give: PDF, PNG or JPEG); empty when the pane has no picture of those kinds.
std::string ExportPictureToTempFile(CQTPicture& pane);

class CDraggablePicture : public CQTPicture {
 public:
  std::int16_t item = 0;
  std::uint16_t changeCount = 0;
  bool noDrop = false;
  bool displayFlag = false, deleteFlag = false, displayInPreview = false, contextMenuFlag = true;
  std::int32_t importTypeSkip = 0;  // leading import types left out of the Choose dialog

  // As CQTPicture's; then, unless noDrop, the pane joins its window's drop target. False
  // when it could not.
  bool InitDraggable(CView* enclosure, CForm* form, std::int16_t w, std::int16_t h, std::int32_t hEncl,
                     std::int32_t vEncl, std::uint8_t hSize, std::uint8_t vSize);
  void Dispose() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  bool HasContextMenu() const override { return contextMenuFlag; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void DropData(CDropTarget& target) override;
  std::string GetPictureData() override;

  // An enhanced metafile file (type 'PICT', chosen or dropped) becomes the picture as its
  // bytes, told to the form; a file the metafile player refuses is not taken and the user
  // is told why. True when taken.
  bool TakeMetafileFile(const std::string& path);
  // The file becomes the picture; data (a copy) becomes the picture.
  void SetImageFile(const std::string& path);
  void SetPictureHandle(const std::string& data);
  // The commands of the context menu, in order (0 a separator).
  static const std::int32_t kContextCommands[7];
  // The import types of the Choose dialog after the skip.
  std::vector<FourCharCode> ImportTypes() const;

 private:
  // A change the user made: counted, drawn, told to the form as a hit of the item.
  void Changed(bool tellForm);
  std::string mCached;
};

// Whether a dropped file's type may become a picture (by its extension).
bool IsDroppablePictureFile(const std::string& path);

// Installs the draggable picture as the pane of every FORM picture item.
void InstallPictureItems();

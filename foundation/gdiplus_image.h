// CGDIPlusImage: the one wrapper of a decoded picture. It keeps the encoded bytes it was
// made from beside the decoded image, tells the picture's type and whether it carries
// alpha, encodes it as JPEG or PNG, chooses the more compact of the two, and makes scaled
// copies. PictureFromDataScaled is the policy that keeps stored pictures small: before a
// picture is stored (a layout's imported picture, a record's picture) it is re-encoded and
// down-sampled to the resolution its size on the page needs.
//
// Encoding works in memory: no temporary files are left behind. A picture that cannot be
// decoded gives an image that is not valid (Width and Height 0); encoders then give empty
// data and the compaction leaves the bytes alone. One thread at a time per image.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/object.h"
#include "foundation/types.h"
#include "platform/geometry.h"

class ImageSurface;

// The resolution limits of compaction, pixels per inch at the picture's size on the page.
constexpr double kPNGResolutionLimit = 600;
constexpr double kJPEGResolutionLimit = 275;
// Pictures smaller than this are stored as they are.
constexpr std::size_t kCompactionThreshold = 10000;

class CGDIPlusImage : public CObject {
 public:
  // Decodes the encoded picture bytes (PNG or JPEG), keeping them.
  explicit CGDIPlusImage(std::string_view bytes);
  // Takes a decoded image (a scaled copy, a drawing); no encoded bytes.
  explicit CGDIPlusImage(std::unique_ptr<ImageSurface> image);
  ~CGDIPlusImage() override;
  CObject* Clone() override;

  bool IsValid() const { return mImage != nullptr; }
  int Width() const;
  int Height() const;
  ImageSurface* Image() { return mImage.get(); }
  const std::string& SourceBytes() const { return mSource; }

  // The type code of the source bytes ('JPEG', 'PNG ', 'GIF ', 'TIFF', '????'); with
  // hasAlpha, whether the source declares transparency.
  FourCharCode GetImageType(bool* hasAlpha = nullptr) const;
  // The picture encoded; empty when the image is not valid or encoding fails.
  std::string SaveAsJPEG();
  std::string SaveAsPNG();
  // The more compact encoding: 'PNG ' for a PNG with alpha (no data handed out); 'JPEG'
  // when the source is a JPEG and its JPEG is smaller than its PNG, or when the PNG is
  // more than 2.5 times the JPEG; else 'PNG '. With data, that encoding (empty when none
  // is handed out).
  FourCharCode EncodeCompact(std::string* data = nullptr);

 private:
  CGDIPlusImage(const CGDIPlusImage& other);

  std::unique_ptr<ImageSurface> mImage;
  std::string mSource;
};

// A copy of the image drawn into a new picture of the rectangle's width and height,
// encoded as JPEG for 'JPEG' and as PNG otherwise; empty when it cannot be made.
std::string EncodeScaled(CGDIPlusImage& image, const Rect& size, FourCharCode type);

// Compacts picture data in place for a picture shown in target (points; null: 1024 by
// 1024). False when it left the data alone: empty data, fewer than 10,000 bytes, a picture
// that does not decode, or one already in its compact type within that type's resolution
// limit. Otherwise true: the data is the compact encoding, down-sampled to the limit when
// its resolution passes it, or re-encoded only when that is smaller.
bool PictureFromDataScaled(std::string& data, const Rect* target = nullptr);

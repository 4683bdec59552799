/*
 * Decodes a stored picture, weighs its JPEG encoding against its PNG one and shrinks data that is
 * denser than its place on the page needs. PictureFromDataScaled drives this: EncodeCompact picks
 * the type, that type's limit sets the scale, and EncodeScaled redraws and encodes the pixels.
 * Type and alpha are read from the kept source bytes, not from the pixels.
 */
#include "foundation/gdiplus_image.h"

#include <algorithm>
#include <cmath>

#include "foundation/log.h"
#include "platform/drawing/graphics.h"
#include "platform/drawing/picture_codec.h"

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kJPEGPreference = 2.5;
constexpr Rect kDefaultTarget{0, 0, 1024, 1024};

double ResolutionLimit(FourCharCode type) {
  return type == FourCharCode(kPicturePNG) ? kPNGResolutionLimit : kJPEGResolutionLimit;
}

}  // namespace

CGDIPlusImage::CGDIPlusImage(std::string_view bytes) : mImage(DecodeImage(bytes)), mSource(bytes) {}

CGDIPlusImage::CGDIPlusImage(std::unique_ptr<ImageSurface> image) : mImage(std::move(image)) {}

// Copies the pixels but not the source bytes, so GetImageType on a copy reads an empty source.
CGDIPlusImage::CGDIPlusImage(const CGDIPlusImage& other) : CObject(other) {
  if (other.mImage) {
    mImage = std::make_unique<ImageSurface>(other.mImage->Width(), other.mImage->Height());
    mImage->SetPixels(other.mImage->Pixels());
  }
}

CGDIPlusImage::~CGDIPlusImage() = default;

CObject* CGDIPlusImage::Clone() { return new CGDIPlusImage(*this); }

int CGDIPlusImage::Width() const { return mImage ? mImage->Width() : 0; }

int CGDIPlusImage::Height() const { return mImage ? mImage->Height() : 0; }

FourCharCode CGDIPlusImage::GetImageType(bool* hasAlpha) const {
  if (hasAlpha) *hasAlpha = PNGHasAlpha(mSource);
  return FourCharCode(PictureTypeOf(mSource));
}

std::string CGDIPlusImage::SaveAsJPEG() { return mImage ? EncodeJPEG(*mImage) : std::string(); }

std::string CGDIPlusImage::SaveAsPNG() { return mImage ? EncodePicturePNG(*mImage) : std::string(); }

FourCharCode CGDIPlusImage::EncodeCompact(std::string* data) {
  constexpr auto kPNG = FourCharCode(kPicturePNG), kJPEG = FourCharCode(kPictureJPEG);
  if (data) data->clear();
  std::string jpeg = SaveAsJPEG();
  if (jpeg.empty()) return kPNG;
  std::string png = SaveAsPNG();
  bool alpha = false;
  const FourCharCode source = GetImageType(&alpha);
  // JPEG cannot carry transparency, so the sizes don't count here. Otherwise, against a 100 KB
  // JPEG, a 240 KB PNG wins for a PNG source but loses for a JPEG source.
  if (source == kPNG && alpha) return kPNG;
  // A failed PNG encoding leaves the JPEG as the only choice.
  const bool jpegWins = png.empty() || (source == kJPEG && jpeg.size() < png.size()) ||
                        double(png.size()) > kJPEGPreference * double(jpeg.size());
  if (data) *data = std::move(jpegWins ? jpeg : png);
  return jpegWins ? kJPEG : kPNG;
}

std::string EncodeScaled(CGDIPlusImage& image, const Rect& size, FourCharCode type) {
  ImageSurface* source = image.Image();
  const int width = size.Width(), height = size.Height();
  if (!source || width < 1 || height < 1 || width > ImageSurface::kMaxImageSide || height > ImageSurface::kMaxImageSide)
    return {};
  ImageSurface scaled(width, height);
  Graphics graphics(scaled);
  graphics.DrawImage(*source, 0, 0, width, height);
  return type == FourCharCode(kPictureJPEG) ? EncodeJPEG(scaled) : EncodePicturePNG(scaled);
}

bool PictureFromDataScaled(std::string& data, const Rect* target) {
  if (data.size() < kCompactionThreshold) return false;
  // An empty target also takes the default, because the box's sides become divisors below.
  const Rect box = target && !target->IsEmpty() ? *target : kDefaultTarget;
  CGDIPlusImage image(data);
  if (!image.IsValid()) {
    LogMessage("[ERROR] a stored picture of %ld bytes cannot be read; it is kept as it is", long(data.size()));
    return false;
  }
  const double horizontal = image.Width() / (box.Width() / kPointsPerInch);
  const double vertical = image.Height() / (box.Height() / kPointsPerInch);
  // The less dense axis decides, so scaling to the limit takes neither axis below it, save for
  // rounding.
  const double resolution = std::min(horizontal, vertical);
  const FourCharCode type = image.GetImageType();
  std::string compact;
  const FourCharCode chosen = image.EncodeCompact(&compact);
  if (type == chosen && resolution <= ResolutionLimit(type)) return false;
  // The limit is that of the chosen type: a JPEG 5500 pixels wide on 720 points (10 inches) has
  // 550 per inch, so the factor is 275 / 550 = 0.5 and 2750 pixels remain.
  const double factor = ResolutionLimit(chosen) / resolution;
  if (factor < 1) {
    // The sides are truncated; one that comes to 0 makes EncodeScaled return nothing.
    const Rect size{0, 0, std::int32_t(image.Width() * factor), std::int32_t(image.Height() * factor)};
    std::string scaled = EncodeScaled(image, size, chosen);
    if (!scaled.empty()) data = std::move(scaled);  // nothing made: the data stays
  } else if (!compact.empty() && compact.size() < data.size()) {
    data = std::move(compact);
  }
  return true;
}

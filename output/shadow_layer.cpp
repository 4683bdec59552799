// Drop shadows: replay of a layer in grey, the five-tap blur, and the grey-and-alpha PNG.
#include "output/shadow_layer.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "foundation/log.h"
#include "output/canvas.h"
#include "output/spool_reader.h"

namespace {

constexpr int kWeights[5] = {1, 4, 7, 4, 1};
// A shadow larger than a full page at four times the screen resolution is left out.
constexpr std::int64_t kMaxShadowPixels = 4LL * 1024 * 1024;

std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

}  // namespace

std::vector<std::uint32_t> BlurShadowBitmap(const std::vector<std::uint32_t>& source, int width, int height) {
  std::vector<std::uint32_t> out(source.size(), 0);
  if (width <= 0 || height <= 0 || source.size() != std::size_t(width) * std::size_t(height)) return out;
  auto at = [width](int x, int y) { return std::size_t(y) * std::size_t(width) + std::size_t(x); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t sums[4] = {0, 0, 0, 0};
      for (int k = -2; k <= 2; ++k) {
        if (x + k < 0 || x + k >= width) continue;
        const std::uint32_t p = source[at(x + k, y)];
        for (int c = 0; c < 4; ++c) sums[c] += std::uint32_t(kWeights[k + 2]) * Channel(p, 24 - 8 * c);
      }
      out[at(x, y)] = ((sums[0] / 17) << 24) | ((sums[1] / 17) << 16) | ((sums[2] / 17) << 8) | (sums[3] / 17);
    }
  }
  // In place, top to bottom: rows above contribute their finished grey values.
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      std::uint32_t alpha = 0, colour = 0;
      for (int k = -2; k <= 2; ++k) {
        if (y + k < 0 || y + k >= height) continue;
        const std::uint32_t p = out[at(x, y + k)];
        alpha += std::uint32_t(kWeights[k + 2]) * Channel(p, 24);
        colour += std::uint32_t(kWeights[k + 2]) * (Channel(p, 16) + Channel(p, 8) + Channel(p, 0));
      }
      const std::uint32_t grey = colour / 51;
      out[at(x, y)] = ((alpha / 17) << 24) | (grey << 16) | (grey << 8) | grey;
    }
  }
  for (std::uint32_t& p : out) p = ((p >> 25) << 24) | (p & 0xFFFFFF);
  return out;
}

bool WriteGreyAlphaPNG(int width, int height, const std::vector<std::uint32_t>& pixels, const std::string& path) {
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  std::vector<png_byte> row(std::size_t(width) * 2);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      row[std::size_t(x) * 2] = png_byte(Channel(p, 0) >> 4);
      row[std::size_t(x) * 2 + 1] = png_byte((Channel(p, 8) + Channel(p, 16) + Channel(p, 24)) / 3);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

void RenderSpoolToPNG(std::string_view text, MCanvas& target, const ShadowRecord* record) {
  if (!record) {
    PlaySpoolDocument(text, SpoolPlayback{&target}, nullptr);
    return;
  }
  Graphics* graphics = target.GetGraphics();
  const Rect& b = record->bounds;
  const int width = b.right - b.left, height = b.bottom - b.top;
  if (!graphics || width <= 0 || height <= 0) return;
  if (std::int64_t(width) * height > kMaxShadowPixels || width > ImageSurface::kMaxImageSide ||
      height > ImageSurface::kMaxImageSide) {
    LogMessage("[ERROR] shadow of %d x %d left out: too large", width, height);
    return;
  }
  ImageSurface picture(width, height);
  {
    Graphics painter(picture);
    painter.Translate(-b.left, -b.top);
    MCanvas shadow;
    shadow.SetGraphics(&painter);
    shadow.mHoldsShadowSpool = true;
    shadow.mFontScale = record->fontScale;
    shadow.mLeading = target.mLeading;
    shadow.mShadow = true;
    PlaySpoolDocument(text, SpoolPlayback{&shadow}, nullptr);
    shadow.SetGraphics(nullptr);
  }
  ImageSurface blurred(width, height);
  blurred.SetPixels(BlurShadowBitmap(picture.Pixels(), width, height));
  ImageDrawOptions options;
  options.smooth = false;
  // A positive h offset moves the shadow right, a positive v offset up.
  graphics->DrawImage(blurred, record->hOffset + b.left - target.mOriginH, b.top - record->vOffset - target.mOriginV,
                      width, height, options);
}

#include "output/barcodes.h"

#include <qrcodegen/qrcodegen.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "output/data/code128_patterns_table.h"
#include "platform/tsv_table.h"
#include "output/canvas.h"

using output_data::kCode128PatternsTable;

namespace {

constexpr int kModulePixels = 8;  // Code 128
constexpr int kCode128Height = 288;
constexpr int kEANModule = 4;
constexpr int kEANWidth = 111, kEANBarHeight = 61, kEANGuardExtension = 5;
constexpr std::size_t kMaxSymbols = 255;

constexpr unsigned char kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;
constexpr unsigned char kCodeC = 99, kCodeB = 100, kCodeA = 101;

const char* const kEANParity[10] = {"LLLLL", "LGLGG", "LGGLG", "LGGGL", "GLLGG",
                                    "GGLLG", "GGGLL", "GLGLG", "GLGGL", "GGLGL"};
const int kEANWidths[10][4] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
                               {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The widths of a symbol value, bar first.
std::string_view Widths(unsigned value) {
  if (value >= kCode128PatternsTable.rows) return {};
  return kCode128PatternsTable.Cell(value, 1);
}

void Erase(COffscreenCanvas& canvas, int width, int height) {
  canvas.SetForeColour(RGBColour(255, 255, 255), 1.0f);
  canvas.FillRect(Rect{-1, 0, width, height + 1});
  canvas.SetForeColour(RGBColour(0, 0, 0), 1.0f);
}

void DrawMessage(COffscreenCanvas& canvas, const char* text, const Rect& r) {
  canvas.DrawWrappedText(text, std::int16_t(std::char_traits<char>::length(text)), r, kAlignCentre);
}

BarcodePicture Finish(COffscreenCanvas& canvas, const Rect& bounds) {
  BarcodePicture picture;
  picture.png = SaveCanvasAsPNG(canvas);
  picture.bounds = bounds;
  return picture;
}

// The EAN-13 painter: x in pixels, module 4.
struct EANPainter {
  COffscreenCanvas& canvas;
  int x = 0;

  void Bar(int widthModules, int heightModules) {
    canvas.FillRect(Rect{x, 0, x + widthModules * kEANModule, heightModules * kEANModule});
  }
  void Guard() {
    Bar(1, kEANBarHeight + kEANGuardExtension);
    x += 2 * kEANModule;
    Bar(1, kEANBarHeight + kEANGuardExtension);
    x += kEANModule;
  }
  void Digit(char parity, int digit) {
    const int m = kEANModule;
    const char text[2] = {char('0' + digit), 0};
    canvas.DrawText(text, 1, Rect{x, 63 * m, x + 12 * m, 72 * m}, kAlignLeft);
    const int* p = kEANWidths[digit];
    // L: space, bar, space, bar; G: the same widths reversed; R: bar first.
    const int order[4] = {parity == 'G' ? p[3] : p[0], parity == 'G' ? p[2] : p[1], parity == 'G' ? p[1] : p[2],
                          parity == 'G' ? p[0] : p[3]};
    const bool barFirst = parity == 'R';
    for (int i = 0; i < 4; ++i) {
      const bool bar = (i % 2 == 0) == barFirst;
      if (bar) Bar(order[i], kEANBarHeight);
      x += order[i] * m;
    }
  }
};

}  // namespace

int Code128StartSet(std::string_view text) {
  if (text.size() >= 2 && IsDigit(text[0]) && IsDigit(text[1])) return 2;
  for (unsigned char c : text) {
    if (c >= 32 && c <= 95) continue;
    if (c > 95 && c < 128) return 1;
    return 0;
  }
  return 1;
}

std::string Code128Symbols(std::string_view text, char codeSet) {
  int set = codeSet == 'A' ? 0 : codeSet == 'B' ? 1 : codeSet == 'C' ? 2 : Code128StartSet(text);
  const bool automatic = codeSet != 'A' && codeSet != 'B' && codeSet != 'C';
  std::string symbols;
  symbols.push_back(char(kStartA + set));
  const auto add = [&](unsigned value) {
    if (symbols.size() < kMaxSymbols - 2) symbols.push_back(char(value));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]) & 0x7F;
    const bool pair = i + 1 < text.size() && IsDigit(char(c)) && IsDigit(text[i + 1]) &&
                      static_cast<unsigned char>(text[i + 1]) != 0xFF;
    if ((automatic || set == 2) && pair) {
      if (set != 2) {
        add(kCodeC);
        set = 2;
      }
      add(unsigned((c - '0') * 10 + (text[i + 1] - '0')));
      ++i;
      continue;
    }
    if (set == 2 && automatic) {
      set = Code128StartSet(text.substr(i)) == 1 ? 1 : 0;
      add(set == 1 ? kCodeB : kCodeA);
    }
    if (c < 32 && set == 1) {
      add(kCodeA);
      set = 0;
    } else if (c > 95 && set == 0) {
      add(kCodeB);
      set = 1;
    }
    add(c < 32 ? unsigned(c + 64) : unsigned(c - 32));
  }
  unsigned check = static_cast<unsigned char>(symbols[0]);
  for (std::size_t i = 1; i < symbols.size(); ++i) check += unsigned(i) * static_cast<unsigned char>(symbols[i]);
  symbols.push_back(char(check % 103));
  symbols.push_back(char(kStop));
  return symbols;
}

Rect Code128PictureBounds(std::string_view symbols) {
  const std::int32_t n = std::int32_t(symbols.size());
  const std::int32_t height = std::max<std::int32_t>(36, std::int32_t(std::ceil((11 * n + 2) * 0.15)));
  return Rect{0, 0, 11 * n + 22, height};
}

std::optional<BarcodePicture> MakeCode128Picture(std::string_view symbols) {
  if (symbols.size() < 4) return std::nullopt;
  const int width = int(11 * symbols.size() + 22) * kModulePixels;
  auto canvas = MakeOffscreenCanvas(width, kCode128Height, false);
  Erase(*canvas, width, kCode128Height);
  const Rect bounds{0, 0, std::int32_t(std::lround(width * 0.125)), std::int32_t(std::lround(kCode128Height * 0.125))};
  const unsigned first = static_cast<unsigned char>(symbols[0]) % 128;
  if (first < kStartA || first > kStartC) {
    canvas->CreateFont("Arial", 96, 0);
    DrawMessage(*canvas, "invalid encoding. Use Code128() function", Rect{0, 0, width, kCode128Height});
    return Finish(*canvas, bounds);
  }
  int x = 10 * kModulePixels;
  for (unsigned char byte : symbols) {
    const std::string_view widths = Widths(byte % 128);
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const int w = widths[i] - '0';
      if (i % 2 == 0 && w > 0) canvas->FillRect(Rect{x, 0, x + kModulePixels * w, kCode128Height});
      x += kModulePixels * w;
    }
  }
  return Finish(*canvas, bounds);
}

std::int16_t DrawCode128(MCanvas* canvas, const BarcodePicture& picture, const Rect& cell, char alignment) {
  const double boundsWidth = picture.bounds.right - picture.bounds.left;
  if (boundsWidth <= 0) return 0;
  double f = (cell.right - cell.left) / boundsWidth;
  double h = picture.bounds.right * 0.15;
  if (f > 2) {
    h = std::max(96.0, h);
    f = 2;
  } else {
    h = std::max(36.0, h);
    if (f > 1 && f < 2) f = 1;
  }
  Rect r{0, 0, std::int32_t(std::lround(boundsWidth * f)), std::int32_t(std::lround(std::int32_t(h) * f))};
  std::int32_t left = cell.left;
  if (alignment == 'C')
    left = cell.left + ((cell.right - cell.left) - r.right) / 2;
  else if (alignment == 'D' || alignment == 'R' || alignment == -1)
    left = cell.right - r.right;
  r = Rect{left, cell.top, left + r.right, cell.top + r.bottom};
  if (canvas) canvas->DrawImage(picture.png, r, 1);
  return std::int16_t(r.bottom - r.top);
}

BarcodePicture MakeEAN13Picture(std::string_view text) {
  const int m = kEANModule;
  const int width = kEANWidth * m, height = 72 * m;
  auto canvas = MakeOffscreenCanvas(width, height, false);
  Erase(*canvas, width, height);
  canvas->CreateFont("Arial", 24, 0);
  const Rect bounds{0, 0, std::int32_t(width * 0.25), std::int32_t(height * 0.25)};
  if (text.empty()) return Finish(*canvas, bounds);
  const Rect messageBox{0, 0, kEANWidth * m, kEANBarHeight * m};
  if (text.size() != 13 || !std::all_of(text.begin(), text.end(), IsDigit)) {
    DrawMessage(*canvas, "EAN13/GTIN codes should be 13 digits", messageBox);
    return Finish(*canvas, bounds);
  }
  int odd = 0, even = 0;
  for (int i = 0; i < 12; ++i) (i % 2 == 0 ? odd : even) += text[std::size_t(i)] - '0';
  if ((10 - (3 * even + odd) % 10) % 10 != text[12] - '0') {
    DrawMessage(*canvas, "EAN13 checksum is incorrect", messageBox);
    return Finish(*canvas, bounds);
  }
  EANPainter painter{*canvas, 9 * m};
  const int first = text[0] - '0';
  const char firstText[2] = {text[0], 0};
  canvas->DrawText(firstText, 1, Rect{painter.x - 8 * m, 63 * m, painter.x + 12 * m, 72 * m}, kAlignLeft);
  painter.Guard();
  painter.Digit('L', text[1] - '0');
  for (int i = 2; i <= 6; ++i) painter.Digit(kEANParity[first][i - 2], text[std::size_t(i)] - '0');
  painter.x += m;
  painter.Guard();
  painter.x += m;
  for (int i = 7; i <= 12; ++i) painter.Digit('R', text[std::size_t(i)] - '0');
  painter.Guard();
  return Finish(*canvas, bounds);
}

std::optional<BarcodePicture> MakeQRCodePicture(std::string_view text) {
  std::vector<std::uint8_t> qr(qrcodegen_BUFFER_LEN_MAX), work(qrcodegen_BUFFER_LEN_MAX);
  // The library's text encoder takes a zero-ended text: bytes after a zero byte are not
  // encoded (a QR code of raw bytes would need the binary segment instead).
  const std::string copy(text.substr(0, text.find('\0')));
  if (!qrcodegen_encodeText(copy.c_str(), work.data(), qr.data(), qrcodegen_Ecc_MEDIUM, qrcodegen_VERSION_MIN,
                            qrcodegen_VERSION_MAX, qrcodegen_Mask_AUTO, true))
    return std::nullopt;
  const int size = qrcodegen_getSize(qr.data());
  const int pixels = 4 * size;
  auto canvas = MakeOffscreenCanvas(pixels, pixels, false);
  Erase(*canvas, pixels, pixels);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (qrcodegen_getModule(qr.data(), x, y)) canvas->FillRect(Rect{4 * x, 4 * y, 4 * x + 4, 4 * y + 4});
  return Finish(*canvas, Rect{0, 0, size, size});
}

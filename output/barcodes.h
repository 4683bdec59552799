// Barcodes and QR codes as pictures: Code 128 (from a string of symbol values that the
// script function Code128 makes), EAN-13 (13 digits) and QR codes (qrcodegen). Each kind is
// painted once, large and without anti-aliasing, on an offscreen canvas and kept as PNG
// bytes with its bounds in cell units; callers draw the picture into a cell with
// MCanvas::DrawImage, so it reaches the screen, the spool, PDF and pictures alike.
//
// Sizes (modules m; the picture's bounds are the painted size divided by the kind's scale):
//   Code 128  n symbols: (11n + 22) x 8 by 288 pixels, bounds (11n + 22) by 36
//             (10 modules of quiet zone at each side; no human-readable text)
//   EAN-13    444 x 288 pixels (4 a module), bounds 111 by 72, digits under the bars
//   QR        s modules a side: 4s x 4s pixels, bounds s by s, no quiet zone
// Errors paint their message instead of the bars ("invalid encoding. Use Code128()
// function", "EAN13/GTIN codes should be 13 digits", "EAN13 checksum is incorrect").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/rect.h"

class MCanvas;

// A painted symbol: PNG bytes and its bounds (at 0, 0, in cell units).
struct BarcodePicture {
  std::string png;
  Rect bounds{0, 0, 0, 0};
};

// The Code 128 start set of a text: 0 for A, 1 for B, 2 for C.
int Code128StartSet(std::string_view text);
// Encodes text as Code 128 symbol values (start, data with code changes, check, stop);
// codeSet 0 chooses by itself, 'A', 'B' or 'C' forces the start set. At most 255 symbols
// (the stored string's room); the check and stop symbols always fit.
std::string Code128Symbols(std::string_view text, char codeSet);
// The bounds of a symbol string's picture in modules: 11n + 22 wide, max(36, (11n + 2) x
// 0.15) high.
Rect Code128PictureBounds(std::string_view symbols);
// The picture of a symbol string (every byte taken modulo 128); none for fewer than 4
// symbols.
std::optional<BarcodePicture> MakeCode128Picture(std::string_view symbols);
// Draws the picture into the cell (canvas null: only measures): scaled to the cell's width
// (at most twice, or its own size between one and two times), aligned left, centred ('C')
// or right ('D', 'R', -1). The height drawn.
std::int16_t DrawCode128(MCanvas* canvas, const BarcodePicture& picture, const Rect& cell, char alignment);

// EAN-13 of a text of 13 digits (or its error message).
BarcodePicture MakeEAN13Picture(std::string_view text);
// The QR code of the text's bytes; none when it is too long for a version-40 symbol.
std::optional<BarcodePicture> MakeQRCodePicture(std::string_view text);

// Picture data judged by its bytes: the kind its first bytes announce, its size in pixels
// from its header, and whether it is whole. Record pictures and transaction attachments
// store only data that passes, and the command stream exchanges JPEG, PNG and PDF.
//
// What "whole" means per kind (the checks walk the structure; nothing is decoded):
//   png  the signature, then chunks (length, type, data, CRC-32) each inside the data and
//        with a correct CRC, IHDR first with a non-zero size, up to IEND
//   jpg  SOI, marker segments inside the data, a frame header (SOFn) with a non-zero
//        width before the first scan (SOS), and EOI somewhere after it
//   pdf  "%PDF-" and "%%EOF" within the last 1,024 bytes
//   gif  "GIF87a" or "GIF89a" and a non-zero screen size
//   tif  "II*\0" or "MM\0*" and at least a header (8 bytes)
//   bmp  "BM", a header of 26 bytes and a file size field no larger than the data
//   emf  an enhanced metafile whose header and records the metafile player accepts
//        (platform/drawing/metafile.h)
//   psd  never (found, but not stored)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/types.h"

// The extension the first bytes give: "%PDF" pdf, FF D8 jpg, 89 "PNG" png, "GIF" gif,
// "II" or "MM" tif, "BM" bmp, "8BPS" psd, a metafile header emf; empty for anything else.
std::string PictureDataExtension(std::string_view data);

// The file type of data exchanged through the command stream: 'JPEG' (FF D8), 'PNG '
// (89 "PNG") or 'PDF ' ("%PDF"); 0 for anything else.
FourCharCode ExchangedPictureType(std::string_view data);

// A picture's width and height in pixels; both 0 when the header gives none (a PDF, a
// TIFF, damaged data).
struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool IsEmpty() const { return width == 0 || height == 0; }
};
PictureSize GetPictureSize(std::string_view data);

// True when data is a whole picture of the kind its first bytes give (see above).
bool IsWholePicture(std::string_view data);

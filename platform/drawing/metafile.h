// Enhanced metafiles (EMF): pictures held as recorded drawing commands, as logos, layout
// pictures and spooled pages carry them. The one player of the program: the bytes are
// checked here, turned into SVG by libemf2svg and drawn by librsvg onto a new picture.
//
// Metafile bytes are outside input. Before any of them reach the libraries the structure is
// walked: a header record (type 1, signature " EMF") of at least 88 bytes whose byte count
// lies inside the data, records of at least 8 bytes, multiples of 4 and inside that count,
// no more than kMaxMetafileRecords of them, ending in an end record (type 14); a frame
// that is not empty and no side larger than kMaxMetafileFrame; and a drawing no larger than
// the image limits of ImageSurface. What fails is refused with a reason, never drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/drawing/graphics.h"

constexpr std::size_t kMaxMetafileBytes = 16 * 1024 * 1024;
constexpr std::uint32_t kMaxMetafileRecords = 200000;
// A frame side of at most 2 metres, in hundredths of a millimetre.
constexpr std::int32_t kMaxMetafileFrame = 200000;
// Points per hundredth of a millimetre.
constexpr double kPointsPerFrameUnit = 0.02834643883688892;

// The picture's frame (rclFrame), in hundredths of a millimetre.
struct MetafileFrame {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  double WidthInPoints() const { return (double(right) - left) * kPointsPerFrameUnit; }
  double HeightInPoints() const { return (double(bottom) - top) * kPointsPerFrameUnit; }
};

// Whether the bytes begin as a metafile does (a header record with the signature); says
// nothing of the rest.
bool LooksLikeMetafile(std::string_view bits);

// Checks the whole structure (see above); the frame goes to *frame. False, with the reason
// in *error, for anything damaged or past the limits.
bool ReadMetafile(std::string_view bits, MetafileFrame* frame, std::string* error = nullptr);

// The metafile drawn stretched to fill a new transparent picture of width x height pixels; null, with
// the reason in *error, when the metafile is refused, the size passes the image limits or
// the libraries cannot draw it.
std::unique_ptr<ImageSurface> RenderMetafile(std::string_view bits, int width, int height,
                                             std::string* error = nullptr);

// Small enhanced metafiles built byte by byte for tests: a header, solid rectangles and the
// end record, little-endian as the format stores them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace metafile_test {

struct FilledBox {
  std::int32_t left, top, right, bottom;  // device units of the metafile
  std::uint32_t colour;                   // COLORREF: red in the lowest byte
};

inline void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void Put16(std::string& out, std::uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}
inline void PutRect(std::string& out, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  for (std::int32_t v : {l, t, r, b}) Put32(out, std::uint32_t(v));
}

// A metafile of width x height device units at 10 units a millimetre (its frame is
// width x 10 by height x 10 hundredths of a millimetre) holding the boxes, filled without
// an outline.
inline std::string BoxesMetafile(std::int32_t width, std::int32_t height, std::initializer_list<FilledBox> boxes) {
  std::string body;
  std::uint32_t records = 0;
  // A null pen (object 1), so that boxes have no outline.
  Put32(body, 38), Put32(body, 28), Put32(body, 1), Put32(body, 5), Put32(body, 0), Put32(body, 0), Put32(body, 0);
  Put32(body, 37), Put32(body, 12), Put32(body, 1);
  records += 2;
  for (const FilledBox& box : boxes) {
    Put32(body, 39), Put32(body, 24), Put32(body, 2), Put32(body, 0), Put32(body, box.colour), Put32(body, 0);
    Put32(body, 37), Put32(body, 12), Put32(body, 2);
    Put32(body, 43), Put32(body, 24), PutRect(body, box.left, box.top, box.right, box.bottom);
    Put32(body, 40), Put32(body, 12), Put32(body, 2);  // the brush deleted again
    records += 4;
  }
  Put32(body, 14), Put32(body, 20), Put32(body, 0), Put32(body, 16), Put32(body, 20);
  records += 2;  // the end and the header
  std::string out;
  const std::uint32_t size = 88 + std::uint32_t(body.size());
  Put32(out, 1), Put32(out, 88);
  PutRect(out, 0, 0, width - 1, height - 1);
  PutRect(out, 0, 0, width * 10 - 1, height * 10 - 1);
  Put32(out, 0x464D4520), Put32(out, 0x10000), Put32(out, size), Put32(out, records);
  Put16(out, 3), Put16(out, 0);
  Put32(out, 0), Put32(out, 0), Put32(out, 0);
  Put32(out, 1000), Put32(out, 1000), Put32(out, 100), Put32(out, 100);
  return out + body;
}

}  // namespace metafile_test

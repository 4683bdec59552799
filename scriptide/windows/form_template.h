// The records of a window definition (a FORM resource list of type 'form'): the header
// 'fhdr' 0 and one item 'fitm' 1..n per control, all numbers big-endian. Strings read
// pass through the UTF-8 repair (EnsureUTF8); a field missing at the end reads as 0 or "".
//
// 'fhdr': name, title (length-prefixed), left, top, right, bottom, kind, flags,
//         positioning, numitems (signed 16-bit), comments (length-prefixed).
// 'fitm': kind, flags (16-bit), left, top, right, bottom (16-bit), itemID, comment
//         (length-prefixed), hSizing, vSizing, layer (bytes), then by kind:
//         1-4 fontsize (byte), title | 5 fontsize, title, groupID, res_id (16-bit) |
//         11 res_id | 6 fontsize, title, text, titleWidth (16-bit), res_id |
//         7, 8 fontsize, just, type, format (bytes), text, fontstyle (byte) |
//         9, 10 title, framePat, fillPat (bytes) | 12, 14 text, framePat (byte) |
//         16 fontsize, text | 13, 15 nothing more.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/pstring.h"

constexpr std::int16_t kItemKindCount = 16;

struct FormRect {
  std::int16_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const FormRect&) const = default;
};

// The window's header.
struct FormHeader {
  std::string name;   // at most 32 bytes
  std::string title;  // at most 255
  FormRect bounds;
  std::int16_t kind = 0, flags = 0, positioning = 0, numitems = 0;
  std::string comments;
  bool operator==(const FormHeader&) const = default;
};

// One item of a window (CTemplate): the fields the definition texts carry.
struct CTemplate {
  std::int16_t kind = 0;
  std::int16_t flags = 0;
  std::string itemID;   // at most 19 bytes
  std::string groupID;  // at most 19 bytes
  std::string title, text, comment;  // at most 255 bytes each
  std::uint8_t hSizing = 0, vSizing = 0;
  std::int16_t fontnum = 0, fontsize = 0, fontstyle = 0;
  FormRect bounds;
  std::int16_t just = 0;  // 0 left, 1 centre, -1 right
  std::int16_t res_id = 0;
  std::int16_t framePat = 0, fillPat = 0;
  std::int8_t format = 0, type = 0;
  std::uint8_t layer = 0;
  std::int16_t titleWidth = 0;
  bool operator==(const CTemplate&) const = default;
};

FormHeader ReadFormHeader(const std::string& record);
std::string WriteFormHeader(const FormHeader& header);
// Reads the fields the item's kind keeps; the others stay 0.
CTemplate ReadFormItem(const std::string& record);
// Writes the fields the item's kind keeps.
std::string WriteFormItem(const CTemplate& item);


// The spool reader: plays the XML spool document (written by MCanvas in spool mode) back
// onto any canvas - the preview, a printer page, a PDF page, an offscreen picture - and
// collects on the way the clickable areas of a page and the job directives.
//
// A spool document is outside input (spool files, server replies): the text is checked
// to be well-formed XML with a `document` root before anything is drawn, so a damaged
// spool is refused with an error and draws nothing. Inside a well-formed document,
// unknown elements and attributes are skipped and malformed numbers read as 0. Pictures
// decode within the drawing layer's size limits; `builtin` pictures come only from the
// program's own picture resources, never from a path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/rect.h"
#include "output/hot_rect.h"

class MCanvas;

// A coordinate read from a spool document as a whole number within 2^24 either way (beyond
// that it reaches no page): larger ones are held at the bound, NaN reads as 0.
std::int32_t SpoolCoordinate(double value);

// What one playback collects besides the drawing (each optional).
struct SpoolPlayback {
  MCanvas* canvas = nullptr;               // none: only hot rectangles are collected
  std::int32_t page = 0;                   // the page to draw; 0 draws every page
  std::vector<CHotRect>* hotRects = nullptr;
  std::string* jobText = nullptr;          // x_meta texts, each followed by a line feed
  // While a search is shown: asked for each text element drawn, by its number among the
  // text elements of the document (0 first); 1 marks a hit, 2 the current hit, which are
  // painted behind the text in the search colours.
  std::function<int(std::int32_t element)> searchHit;
};

// The colours behind a search hit and behind the current hit.
constexpr std::uint32_t kSearchHitColour = 0xFFDD14, kCurrentSearchHitColour = 0xFF8C00;

// Plays text. False, with a message in error, when it is not a well-formed spool
// document; then nothing was drawn. The canvas's decimal separator follows each page's
// `decimal_sep` while the text is read and is restored when reading ends, however it ends.
bool PlaySpoolDocument(std::string_view text, const SpoolPlayback& playback, std::string* error);

// The value of a "#" colour attribute: every character after the first adds four bits
// (hexadecimal digits of either case; any other character adds all ones).
std::uint32_t ParseHexColour(const char* text);

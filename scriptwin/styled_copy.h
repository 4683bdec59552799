// Styled copies of a code view's text: the text of a range (the selection, or the whole
// script) with the colours of its colouring, as HTML (for web pages and mail) or as Rich
// Text Format (for word processors), which Copy as HTML, Copy as RTF and Copy Script as
// Styled HTML put on the clipboard. The colouring's runs are written in order; the text
// between runs, and after the last one, is written uncoloured; a run that starts before
// the range or ends after it is written uncoloured as well, so every byte of the range is
// written once. Line ends are line feeds.
//
// HTML: <pre spellcheck="false" style="white-space: pre-wrap;"> ... </pre>, or in the div
// form <div style="white-space: pre-wrap; font-family: monospace;" spellcheck="false"> ...
// </div> with each line end as "<br>" and a line feed and the blanks before a run's text
// as "&nbsp;"; a run of a colour other than black is <span style="color: #rrggbb;">; "&",
// "<" and ">" are escaped. RTF: a header naming Consolas and the 14 palette colours (entry
// k + 1 is the colour of style k), then pieces "{\cfN text}" with "\", "{" and "}"
// escaped, line ends as "\par " and characters beyond ASCII as "\uN?" (N the code point
// as a signed 16-bit number). Tabs are four blanks in both forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scriptwin/script_colouring.h"

// HTML or RTF of text[start, end) under the colouring's runs (end past the text: to its end).
std::string StyledHTML(const std::string& text, const std::vector<StyleRange>& runs, std::size_t start,
                       std::size_t end, bool divForm);
std::string StyledRTF(const std::string& text, const std::vector<StyleRange>& runs, std::size_t start,
                      std::size_t end);

// ---- The pieces ----
// A piece split into its leading control bytes (tabs as four blanks), the rest (tabs as
// four blanks) and the control bytes at the rest's end, moved out of it.
struct SplitText {
  std::string leading, middle, trailing;
};
SplitText SplitRunText(std::string_view piece);
// The middle with "&", "<" and ">" escaped; in the div form the leading blanks become
// "&nbsp;" too.
void EscapeHTMLRun(SplitText& split, bool divForm);
// "{\cfN ...}" of a piece (one byte: its escape alone; empty: nothing).
std::string EncodeRTFPiece(std::string_view piece, int colourIndex);
std::string EscapeRTFChar(std::uint32_t codePoint);
// The code point at position (advanced past it); false, position unchanged, where no
// sequence starts (a continuation byte, or too few bytes left).
bool NextUTF8CodePoint(std::string_view text, std::size_t& position, std::uint32_t& codePoint);

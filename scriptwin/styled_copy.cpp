/*
 * Turns a range of coloured text into HTML or RTF through one shared walk. WalkRuns cuts the range
 * into pieces in text order and hands each to a callback with its style, or -1 for uncoloured
 * text. The callback splits the piece with SplitRunText, escapes it for its format and appends it
 * to the output. Splitting comes before escaping, because it looks at raw control bytes. No state
 * outlives a call.
 */
#include "scriptwin/styled_copy.h"

#include <algorithm>
#include <cstdio>

namespace {

// StyledRTF names entry style + 1, so a style of 14 or more would point past the colour table.
constexpr std::size_t kPaletteEntries = 14;

void AppendByte(std::string& out, char c) {
  if (c == '\t') out += "    ";
  else out += c;
}

// The search resumes behind the inserted text, so a replacement may contain what it replaces ("&"
// in "&amp;"). An empty `what` would never end.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The red, green and blue bytes of a palette colour (0x00BBGGRR).
struct Rgb {
  unsigned r, g, b;
};
// The lowest byte is red: 0x00A30009 gives r 9, g 0, b 163.
Rgb Components(ColourRef colour) { return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF}; }

// Writes the text of a range piece by piece: gaps and runs that do not lie wholly inside
// the range uncoloured (style -1), the runs inside with their styles.
template <class Write>
void WalkRuns(const std::string& text, const std::vector<StyleRange>& runs, std::size_t start, std::size_t end,
              const Write& write) {
  end = std::min(end, text.size());
  std::size_t at = start;
  for (const StyleRange& run : runs) {
    // A skipped run leaves `at` where it was, so its text joins the next gap: "let x" from 1 with
    // runs 0-3 and 4-5 gives "et " plain, then "x" styled.
    if (run.start >= run.end || run.start < start || run.end > end) continue;
    if (at < run.start) write(std::string_view(text).substr(at, run.start - at), -1);
    // A run that begins inside text already written is dropped; whatever part of it lies beyond
    // `at` goes out later as plain text.
    if (run.start < at) continue;
    write(std::string_view(text).substr(run.start, run.end - run.start), run.style);
    at = run.end;
  }
  if (at < end) write(std::string_view(text).substr(at, end - at), -1);
}

}  // namespace

SplitText SplitRunText(std::string_view piece) {
  SplitText split;
  std::size_t i = 0;
  // The cast matters: where char is signed, bytes from 0x80 up would be negative and count as
  // control bytes.
  for (; i < piece.size() && static_cast<unsigned char>(piece[i]) < 32; ++i) AppendByte(split.leading, piece[i]);
  for (; i < piece.size(); ++i) AppendByte(split.middle, piece[i]);
  // Tabs are blanks by now, so a tab at the end stays in the middle.
  while (!split.middle.empty() && static_cast<unsigned char>(split.middle.back()) < 32) {
    split.trailing.insert(split.trailing.begin(), split.middle.back());
    split.middle.pop_back();
  }
  return split;
}

void EscapeHTMLRun(SplitText& split, bool divForm) {
  // "&" goes first; later it would turn "&lt;" into "&amp;lt;".
  split.middle = ReplaceAll(ReplaceAll(ReplaceAll(split.middle, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
  if (divForm) split.leading = ReplaceAll(split.leading, " ", "&nbsp;");
}

bool NextUTF8CodePoint(std::string_view text, std::size_t& position, std::uint32_t& codePoint) {
  if (position >= text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t more = 0;
  if (lead < 0x80) {
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    more = 1, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, codePoint = lead & 0x07;
  } else {
    return false;
  }
  if (position + more >= text.size()) return false;  // too few bytes left
  // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
  for (std::size_t k = 1; k <= more; ++k) codePoint = codePoint << 6 | (static_cast<unsigned char>(text[position + k]) & 0x3F);
  position += more + 1;
  return true;
}

std::string EscapeRTFChar(std::uint32_t c) {
  if (c == '\n' || c == '\r') return "\\par ";
  if (c == '\\' || c == '{' || c == '}') return std::string("\\") + static_cast<char>(c);
  if (c >= 32 && c <= 126) return std::string(1, static_cast<char>(c));
  // Units from 0x8000 up come out negative: 0xFF01 is written as -255. The "?" is what a reader
  // without Unicode support shows.
  return "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(c))) + "?";
}

std::string EncodeRTFPiece(std::string_view piece, int colourIndex) {
  if (piece.empty()) return {};
  // Without a group there is no \cf, so a single character carries no colour of its own.
  if (piece.size() == 1) return EscapeRTFChar(static_cast<unsigned char>(piece[0]));
  std::string out = "{\\cf" + std::to_string(colourIndex) + " ";
  for (std::size_t at = 0; at < piece.size();) {
    std::uint32_t c = 0;
    if (!NextUTF8CodePoint(piece, at, c)) {
      ++at;  // no sequence starts here
      continue;
    }
    out += EscapeRTFChar(c);
  }
  return out + "}";
}

std::string StyledHTML(const std::string& text, const std::vector<StyleRange>& runs, std::size_t start,
                       std::size_t end, bool divForm) {
  std::string out = divForm ? "<div style=\"white-space: pre-wrap; font-family: monospace;\" spellcheck=\"false\">"
                            : "<pre spellcheck=\"false\" style=\"white-space: pre-wrap;\">";
  WalkRuns(text, runs, start, end, [&](std::string_view piece, int style) {
    SplitText split = SplitRunText(piece);
    EscapeHTMLRun(split, divForm);
    const ColourRef colour = style < 0 ? 0 : ScriptPaletteColour(static_cast<std::int16_t>(style));
    if (colour != 0 && !split.middle.empty()) {
      const Rgb c = Components(colour);
      char span[64];
      std::snprintf(span, sizeof span, "<span style=\"color: #%02x%02x%02x;\">", c.r, c.g, c.b);
      out += split.leading + span + split.middle + "</span>" + split.trailing;
    } else {
      out += split.leading + split.middle + split.trailing;
    }
  });
  if (!divForm) return out + "</pre>";
  // Runs over the finished string, which is harmless to the tags because none of them contains a
  // line feed.
  return ReplaceAll(out + "</div>", "\n", "<br>\n");
}

std::string StyledRTF(const std::string& text, const std::vector<StyleRange>& runs, std::size_t start,
                      std::size_t end) {
  // The lone ";" is the empty entry 0, which shifts style k to entry k + 1.
  std::string out = "{\\rtf1\\ansi\\deff0\n{\\fonttbl{\\f0\\fnil\\fcharset0 Consolas;}}\n{\\colortbl ;";
  for (std::size_t k = 0; k < kPaletteEntries; ++k) {
    const Rgb c = Components(ScriptPaletteColour(static_cast<std::int16_t>(k)));
    out += "\\red" + std::to_string(c.r) + "\\green" + std::to_string(c.g) + "\\blue" + std::to_string(c.b) + ";";
  }
  out += "}\n\\f0\\fs24\n";
  WalkRuns(text, runs, start, end, [&](std::string_view piece, int style) {
    const SplitText split = SplitRunText(piece);
    const ColourRef colour = style < 0 ? 0 : ScriptPaletteColour(static_cast<std::int16_t>(style));
    if (style < 0) {
      // Uncoloured text between runs: its three parts each a piece of its own.
      out += EncodeRTFPiece(split.leading, 1) + EncodeRTFPiece(split.middle, 1) + EncodeRTFPiece(split.trailing, 1);
    } else if (colour != 0 && !split.middle.empty()) {
      out += EncodeRTFPiece(split.leading, 1) + EncodeRTFPiece(split.middle, style + 1) + EncodeRTFPiece(split.trailing, 1);
    } else {
      out += EncodeRTFPiece(split.leading + split.middle + split.trailing, 1);
    }
  });
  return out + "}";
}

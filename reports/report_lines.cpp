// CReport lines: formatting (Printf), the common start of every line, and lines and cells
// drawn on printed, spooled and PDF pages, with shading, frames, rules and wrapped cells.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "reports/report_device.h"

namespace {

// Byte limit, not a character limit, for one physical line put together by FitCellText.
constexpr std::size_t kMaxPhysicalLine = 255;

COLORREF ToColorRef(RepColour c) { return RGBColour(c.red, c.green, c.blue); }

// Maps a tab's alignment to the canvas's. char(255) counts as right, 'D' (decimal) passes through,
// and other values, 0 included, fall back to left.
char CanvasAlignment(char a) {
  switch (a) {
    case 'C':
      return kAlignCentre;
    case 'R':
    case char(255):
      return kAlignRight;
    case 'D':
      return 'D';
    default:
      return kAlignLeft;
  }
}

// Byte length of a UTF-8 character from its lead byte: 0xE2 gives 3, 0x41 gives 1. A continuation
// byte also gives 1, so a scan moves on over bad text.
std::size_t CharLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

// Formatting -------------------------------------------------------------------------------

std::int16_t CReport::Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::int16_t top = VPrintf(format, arguments);
  va_end(arguments);
  return top;
}

// Expands the format into one line and hands it to PutLine, whose line top it returns. The
// conversions are this function's own, so the argument types must match the va_arg calls below,
// not those of the standard printf.
std::int16_t CReport::VPrintf(const char* format, va_list arguments) {
  std::string line;
  // Column of the ruler being filled, counted from 1 by the tabs in the format itself. Tabs inside
  // a string argument do not move it, so a later amount would take its number format from an
  // earlier column.
  std::size_t column = 1;
  auto formatMoney = [&](double value, bool blankWhenZero, const unsigned char* prefix) {
    // An amount such as 0.000004 counts as zero here; its prefix is left out as well.
    if (blankWhenZero && std::fabs(value) < 0.00001) return;
    std::int32_t numberFormat = -1;
    // In column 2 this reads tabs[1]. With no ruler, no such tab or a negative format, number
    // format 1 is used.
    if (mRuler && column - 1 < mRuler->tabs.size()) numberFormat = mRuler->tabs[column - 1].numberFormat;
    Str255 text;
    StartNumFormatter().FormatNumber(numberFormat < 0 ? 1 : numberFormat, value, text);
    if (prefix && prefix[0] > 0) {
      // Prefix and formatted number are Pascal strings: byte 0 holds the length and the text
      // starts at byte 1.
      line.append(reinterpret_cast<const char*>(prefix + 1), prefix[0]);
      line += ' ';
    }
    line.append(reinterpret_cast<const char*>(text + 1), text[0]);
  };
  for (const char* p = format; *p && line.size() < kReportMaxLine; ++p) {
    if (*p != '%') {
      if (*p == '\t') ++column;
      line += *p;
      continue;
    }
    const char c = *++p;
    if (c == 0) break;
    // "%#s" takes a Pascal string; "%#$" and "%#&" take the amount first, then its prefix as a
    // Pascal string.
    if (c == '#' && (p[1] == 's' || p[1] == '$' || p[1] == '&')) {
      const char kind = *++p;
      if (kind == 's') {
        const unsigned char* s = va_arg(arguments, const unsigned char*);
        if (s) line.append(reinterpret_cast<const char*>(s + 1), s[0]);
      } else {
        const double value = va_arg(arguments, double);
        const unsigned char* prefix = va_arg(arguments, const unsigned char*);
        formatMoney(value, kind == '&', prefix);
      }
    } else if (c == 's') {
      const char* s = va_arg(arguments, const char*);
      if (s) line += s;
    } else if (c == 'd') {
      line += std::to_string(va_arg(arguments, std::int32_t));
    } else if (c == 'l') {
      // "%ld" reads a 32-bit integer, as "%d" does, so callers have to pass one of that size.
      line += std::to_string(va_arg(arguments, std::int32_t));
      if (p[1]) ++p;  // the character after 'l' is consumed
    } else if (c == 'c') {
      line += char(va_arg(arguments, int));
    } else if (c == '%') {
      line += '%';
    } else if (c == '$' || c == '&') {
      formatMoney(va_arg(arguments, double), c == '&', nullptr);
    } else if (c == '0' || c == '1') {
      const char* end = std::strchr(p, 'f');
      // Without an 'f' within ten characters nothing is printed and no argument is taken; the
      // characters after this digit then come out as plain text.
      if (!end || end - p > 10) continue;
      // For "%0.2f" p stands on the '0' and end - p is 3, so four characters are copied and spec
      // is "%0.2f" again.
      const std::string spec = "%" + std::string(p, std::size_t(end - p + 1));
      char out[64];
      std::snprintf(out, sizeof out, spec.c_str(), va_arg(arguments, double));
      line += out;
      p = end;
    }
    // any other conversion prints nothing and takes no argument
  }
  // The loop tests the length between conversions, so one long string argument can run past the
  // limit before this cut.
  if (line.size() > kReportMaxLine) line.resize(kReportMaxLine);
  return PutLine(line);
}

// Lines ------------------------------------------------------------------------------------

std::int16_t CReport::PutLine(std::string_view text, const std::vector<CCellObject>* cellObjects) {
  if (pageNumber == -1) {
    // A caller's breach of the calling order ends the operation, not the process.
    LogMessage("[FAIL]  RepNotOpen (CReport::PutLine, %d)", __LINE__);
    errorCode = kReportCancelled;
    return lineTop;
  }
  // The user's Escape, or the Cancel of the spool wait window, stops the output.
  if (errorCode == 0 && !HeadlessFlag && CurrentUIPort().StopRequested()) errorCode = kReportCancelled;
  // Once errorCode is set, later lines do nothing and return the current top, so a report loop may
  // run on to its end without checking each call.
  if (errorCode != 0) return lineTop;
  if (!mRuler) NewRuler();
  if (!mPageBegun) {
    BeginPage();
    if (errorCode != 0) return lineTop;
  }
  // The page break has to come before top is read: the caller gets the top of the line on the page
  // where it is really drawn.
  if (LinesLeft() < 1) NewPage();
  const std::int16_t top = lineTop;
  mHeadingPrinted = false;
  // PutWrappedLine sends its physical lines back through PutLine; mInWrappedLine keeps them from
  // being wrapped again.
  if (!mInWrappedLine && mRuler->HasWrappingTab() && DrawnOutput()) return PutWrappedLine(text);
  if (TextOutput()) {
    PutTextLine(text);
  } else if (HTMLOutput()) {
    PutHTMLRow(text, cellObjects);
  } else {
    PutDrawnLine(text);
  }
  return top;
}

// Draws one cell per ruler tab, splitting the text at its tabs. With three ruler tabs, "A\tB\n"
// draws A, B and then an empty third cell, so shading, frames and rules still reach the end of the
// ruler.
void CReport::PutDrawnLine(std::string_view text) {
  bool done = false;
  std::size_t position = 0;
  Rect last{};
  for (std::size_t i = 0; i < mRuler->tabs.size(); ++i) {
    std::string_view cell;
    std::size_t end = position;
    if (!done) {
      end = text.find_first_of("\t\n", position);
      if (end == std::string_view::npos) end = text.size();
      cell = text.substr(position, end - position);
    }
    const Rect r = CellRect(std::int32_t(i));
    if (r.bottom > pageRect.bottom) {
      LogMessage("[ERROR] output is outside page rect");
    }
    // A cell five units wide or less is not drawn, but its text is still used up, so later cells
    // stay in their columns.
    if (r.right - r.left > 5) DrawCell(r, i, cell);
    last = r;
    if (!done) {
      // The line is complete at its LF, or when its text runs out at or before this tab.
      done = end >= text.size() || text[end] == '\n' || end + 1 >= text.size();
      position = end + 1;
    }
  }
  if (mRuler->rulerFlags & kTabBoxed) {
    const auto m = ScaledMargins();
    SetForeColour(RGBColour(0, 0, 0), 1.0f);
    SetPenWidth(0.5f);
    FrameRect(Rect{m[0] + paperRect.left - 1, last.top - 1, last.right + 1, last.bottom + 1});
    SetPenWidth(1.0f);
  }
  // Text with more cells than the ruler has tabs leaves done false, and lineTop stays where it is.
  // PutWrappedLine checks for that and moves on itself.
  if (done) NewLine();
}

bool CReport::LineShaded() const {
  bool s = mRuler && (mRuler->rulerFlags & kTabShaded);
  const std::int16_t m = shadingMode;
  if (m > 0) {
    s = s || lineCount % m == 0;
  } else if (m == -5) {
    s = rulerChanges % 2 != 0;
  } else if (m < 0) {
    s = s || (lineCount / -m) % 2 == 0;
  }
  return s;
}

// Paints in layers: fill, frame, rules, then text, so that the fill does not cover the others. It
// ends by recording the cell's rectangle, which the link functions use afterwards.
void CReport::DrawCell(const Rect& r, std::size_t column, std::string_view text) {
  const CRepTab& t = mRuler->tabs[column];
  char a = t.alignment;
  // A decimal column in a page heading is set flush right.
  if (a == 'D' && (mRuler->rulerFlags & kRulerPageHeading)) a = 'R';
  if (a == 'D' && t.numberFormat >= 0) {
    if (mDecimalSampleFormat != t.numberFormat) {
      Str255 sample;
      StartNumFormatter().FormatNumber(t.numberFormat, -8.0034, sample);
      const std::string s = PStrToString(sample);
      const std::size_t at = s.find(char(DecimalSeparator));
      // The sample is what follows the digits before the decimal separator. If -8.0034 is
      // formatted as "(8.00)" it is ".00)"; as "(8)" it is ")"; as "-8" it is empty. It is kept
      // until a tab with another format comes.
      mDecimalSample = at != std::string::npos ? s.substr(at) : (!s.empty() && s.back() == ')') ? ")" : "";
      mDecimalSampleFormat = t.numberFormat;
    }
    mDecimalAlignSample = mDecimalSample;
  } else {
    // No format of 0 or more equals -2, so the next decimal cell builds its sample anew.
    mDecimalSampleFormat = -2;
    mDecimalSample.clear();
    mDecimalAlignSample.clear();
  }
  CanvasCreateFont(t.fontId, t.fontSize, t.style);
  // An empty cell of such a tab gets no frame and no rules, and its tab's own shading applies only
  // while a shading mode is on.
  const bool plain = text.empty() && (t.flags & kTabPlainWhenEmpty);
  const bool shaded = LineShaded();
  const bool tabShaded = t.flags & kTabShaded;
  if ((tabShaded && !plain) || shaded || (tabShaded && plain && shadingMode != 0)) {
    SetForeColour(shadingMode != 0 ? stripeColour : ToColorRef(t.backColour), 1.0f);
    FillRect(r);
    SetForeColour(RGBColour(0, 0, 0), 1.0f);
  }
  SetForeColour(ToColorRef(t.ruleColour), 1.0f);
  Rect cell = r;
  if ((t.flags & kTabBoxed) && !plain) {
    SetPenWidth(0.5f);
    FrameRect(cell);
    SetPenWidth(1.0f);
  }
  const std::int32_t width = cell.right - cell.left;
  if (t.flags & kTabDoubleOverline) {
    if (!plain) DrawHRule(cell.left, cell.top, width, 0.5f);
    // The first line of a double rule is drawn here and the second by the single-rule code below,
    // after this shift: with the top at 100 they lie at 100 and 102. The underlines work the same
    // way upwards from the bottom.
    cell.top += 2;
  }
  if (t.flags & kTabDoubleUnderline) {
    if (!plain) DrawHRule(cell.left, cell.bottom - 1, width, 0.5f);
    cell.bottom -= 2;
  }
  if (t.flags & (kTabOverline | kTabDoubleOverline)) {
    if (!plain) DrawHRule(cell.left, cell.top, width, 0.5f);
    cell.top += 1;
  }
  if (t.flags & (kTabUnderline | kTabDoubleUnderline)) {
    if (!plain) DrawHRule(cell.left, cell.bottom - 1, width, 0.5f);
    cell.bottom -= 1;
  }
  SetForeColour(ToColorRef(t.textColour), 1.0f);
  // Starts again from r, not from the shrunken cell, so rules do not shift the text.
  Rect textRect = r;
  if ((t.flags & kTabBoxed) && !plain) {
    textRect.left += 2;
    textRect.right -= 2;
  }
  if (a == 'R' || a == 'D' || a == char(255)) textRect.right -= 1;
  textRect.top += mRuler->textTopOffset;
  textRect.bottom += mRuler->textBottomOffset;
  textRect.left += t.leftInset;
  textRect.right -= t.rightInset;
  if (!text.empty()) {
    // The canvas takes a 16-bit length, hence the cap.
    DrawText(text.data(), std::int16_t(std::min<std::size_t>(text.size(), 32767)), textRect, CanvasAlignment(a));
  }
  if (column < std::size_t(kReportLinkColumns)) {
    Rect stored = r;
    // On the later physical lines of a wrapped cell the first line's top is kept, so the recorded
    // rectangle, and a link on it, spans the whole cell.
    if (mInWrappedLine && (t.flags & kTabWrap) && subLine > 0) stored.top = cellRects[column].top;
    if (a == 'R' || a == 'D' || a == char(255)) {
      stored.left += 4;
    } else if (a == 'L' || a == 0) {
      stored.left -= 4;
      stored.right -= 4;
    }
    cellRects[column] = stored;
  }
  SetForeColour(RGBColour(0, 0, 0), 1.0f);
}

// The pen width stays as set here, so code that draws next must set its own, as DrawCell does
// before framing.
void CReport::DrawHRule(std::int32_t x, std::int32_t y, std::int32_t length, float penWidth) {
  SetPenWidth(penWidth);
  MoveTo(x, y);
  LineTo(x + length, y);
}

// Prints one centred line on a ruler of its own, then puts the caller's ruler back.
void CReport::PrintLine(const char* format, ...) {
  if (pageNumber == -1) return;
  CRepRuler* putAside = mRuler;
  const std::size_t deviceRulers = mDeviceRulers.size();
  NewRuler()->tabs[0].alignment = 'C';
  va_list arguments;
  va_start(arguments, format);
  VPrintf(format, arguments);
  va_end(arguments);
  PutLine("\n");
  // Drops the rulers added since the start. mRuler may still point to one of them, so it is
  // cleared before SetRuler runs.
  mDeviceRulers.resize(deviceRulers);
  mRuler = nullptr;
  if (putAside) SetRuler(putAside);
}

void CReport::PrintRule(float penWidth, COLORREF colour) {
  if (errorCode != 0 || pageNumber == -1) return;
  if (!mRuler) NewRuler();
  if (!mPageBegun) BeginPage();
  if (LinesLeft() < 1) NewPage();
  if (HTMLOutput()) {
    WriteHTMLTableSwitch();
    WriteLineOut(penWidth <= 1 ? "<HR SIZE=1 NOSHADE>" : "<HR SIZE=2 NOSHADE>");
    WriteHTMLTableSwitch();
    return;
  }
  if (TextOutput()) return;
  SetForeColour(colour, 1.0f);
  const Rect r = CellRect(0);
  // The rule crosses the middle of the current line's height (top 100 and bottom 112 give 106) and
  // does not move to the next line.
  DrawHRule(r.left, (r.top + r.bottom) / 2, mRuler->TotalWidth(), penWidth);
  SetForeColour(RGBColour(0, 0, 0), 1.0f);
}

// Wrapped lines ------------------------------------------------------------------------------

void CReport::FitCellText(std::size_t column, std::string_view& source, std::string& line, std::int32_t width) {
  // Moves as much of the cell as fits from source to line, ending it with a tab if it stops at a
  // break or at the width. What is left stays in source, so the caller can call again for the next
  // physical line.
  const CRepTab& t = mRuler->tabs[column];
  CanvasCreateFont(t.fontId, t.fontSize, t.style);
  const std::int32_t em = std::int32_t(std::ceil(TextWidth("M", 1)));
  // One M is held back as a margin: a width of 100 with an M of 9 leaves 91.
  const std::int32_t limit = width - em;
  auto consumeCell = [&] {
    const std::size_t end = source.find_first_of("\t\n");
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
  };
  // An empty cell, or a column too narrow for an M, gives just a tab. The cell's text is dropped
  // with its delimiter, so the caller can go on to the next column.
  if (source.empty() || source[0] == '\t' || em > limit) {
    line += '\t';
    consumeCell();
    return;
  }
  std::size_t position = 0;           // bytes of source taken so far
  std::size_t lineStart = line.size();
  std::size_t breakSource = 0;        // after the last blank or hyphen past the first character
  std::size_t breakLine = 0;
  while (position < source.size()) {
    const unsigned char c = static_cast<unsigned char>(source[position]);
    // CR and VT break the line inside a cell. The caller sees that the last byte taken was neither
    // tab nor LF and continues the same column on the next line.
    if (c == '\r' || c == '\v' || c == '\n') {
      line += '\t';
      source.remove_prefix(position + 1);
      return;
    }
    if (c == '\t') {
      line += '\t';
      source.remove_prefix(position + 1);
      return;
    }
    std::size_t n = CharLength(c);
    if (c >= 0x80 && c <= 0xBF) {
      LogMessage("[ERROR] bad utf-8 sequence");
      n = 1;
    }
    // A sequence cut off at the end of the text must not reach past source.
    n = std::min(n, source.size() - position);
    if (TextWidth(source.data(), std::int32_t(position + n)) > limit) {
      // Line and source go back to the same break, so the word after it starts the next line
      // whole. Without a break the word is cut before the character that did not fit.
      if (breakSource > 0) {
        line.resize(breakLine);
        source.remove_prefix(breakSource);
      } else {
        source.remove_prefix(position);
      }
      // A blank at the break turns into the tab; a hyphen is kept and the tab follows it.
      if (line.size() > lineStart && line.back() == ' ') {
        line.back() = '\t';
      } else {
        line += '\t';
      }
      return;
    }
    if (line.size() + n <= kMaxPhysicalLine) line.append(source.substr(position, n));
    position += n;
    // position already includes this character, so the test rules out a break after the first one,
    // which would leave a line holding a lone blank or hyphen.
    if ((c == ' ' || c == '-') && position > n) {
      breakSource = position;
      breakLine = line.size();
    }
    if (line.size() >= kMaxPhysicalLine) {
      line.back() = '\n';
      source.remove_prefix(position);
      return;
    }
  }
  source.remove_prefix(position);
}

// Lays the cells out over several physical lines, then prints each through PutLine. If "long
// text\t5.00\n" wraps after "long" in the first of two columns, the lines become "long\n" and
// "text\t5.00\n".
std::int16_t CReport::PutWrappedLine(std::string_view text) {
  mInWrappedLine = true;
  std::vector<std::string> lines(1);
  std::size_t working = 0;
  std::string_view source = text;
  // Brings a line up to the given number of tabs, so that the text added next falls into its own
  // column.
  auto padTabs = [](std::string& line, std::size_t tabs) {
    while (std::size_t(std::count(line.begin(), line.end(), '\t')) < tabs) line += '\t';
  };
  for (std::size_t i = 0; i < mRuler->tabs.size() && !source.empty(); ++i) {
    const CRepTab& tab = mRuler->tabs[i];
    if (tab.flags & kTabWrap) {
      for (std::size_t j = 0;; ++j) {
        if (j >= lines.size()) lines.emplace_back();
        padTabs(lines[j], i);
        const std::size_t left = source.size();
        FitCellText(i, source, lines[j], tab.width - tab.leftInset - tab.rightInset);
        const char lastTaken = source.data() > text.data() ? source.data()[-1] : 0;
        // The column is done at its delimiter or the end of the text. The size test stops the loop
        // when a call took nothing, which would otherwise repeat forever.
        if (source.empty() || lastTaken == '\t' || lastTaken == '\n' || source.size() == left) break;
      }
      // Columns after a wrapped one that do not wrap themselves go on the last physical line so
      // far, so an amount stands beside the end of its description.
      working = lines.size() - 1;
    } else {
      padTabs(lines[working], i);
      FitCellText(i, source, lines[working], 9999);
    }
    if (source.data() > text.data() && source.data()[-1] == '\n') break;
  }
  subLine = 0;
  // Keeps the physical lines together by starting a new page if they do not fit on this one.
  if (LinesLeft() < std::int32_t(lines.size())) ForcePageBreak();
  std::int16_t result = 0x7FFF;
  for (std::string& line : lines) {
    // The tab that closed the last cell becomes the LF, so no extra empty cell is begun.
    if (!line.empty() && line.back() == '\t') line.back() = '\n';
    if (line.empty() || line.back() != '\n') line += '\n';
    const std::int16_t before = lineTop;
    const std::int16_t top = PutLine(line);
    // If PutLine left lineTop where it was, the next physical line would be drawn over this one.
    if (lineTop == before && !TextOutput()) NewLine();
    result = std::min(result, top);
    ++subLine;
  }
  mInWrappedLine = false;
  return result;
}

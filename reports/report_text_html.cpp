// CReport lines as tab-separated text and as HTML table rows, with the HTML document head.
#include <algorithm>

#include "foundation/base64.h"
#include "foundation/pstring.h"
#include "reports/report_device.h"
#include "reports/report_preferences.h"

namespace {

// Counts bytes of escaped output, not characters of the cell: an ampersand alone uses five. The
// bold tags added at the end come on top of it.
constexpr std::size_t kMaxEscapedCell = 990;

// Only the leading signature bytes are compared, so a picture cut short after them still counts as
// one. PutHTMLRow uses this both to accept a picture and to name its media type.
bool IsPNG(const std::string& data) { return data.size() >= 4 && data.compare(0, 4, "\x89PNG") == 0; }
bool IsJPEG(const std::string& data) { return data.size() >= 2 && data.compare(0, 2, "\xFF\xD8") == 0; }

}  // namespace

// The buffer holds exactly the hash sign, six digits and the terminator, so each component has to
// fit two hex digits. Red 255, green 128, blue 0 gives "#ff8000".
std::string CReport::ColourToHTML(RepColour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// Leaves at most one newline, the last character, which PutTextLine then reads as the end of the
// line. "a\rb\nc\n" becomes "a\vb c\n": the inner return turns into a vertical tab and the inner
// newline into a space, so one report line cannot break into several.
std::string CReport::ConvertLineBreaksForText(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r') out[i] = '\v';
    if (out[i] == '\n' && i + 1 < out.size()) out[i] = ' ';
  }
  return out;
}

// Builds the markup for the text of one cell. A return becomes a line break inside the cell;
// newlines need no case because PutHTMLRow has already cut the text at them. Bit 1 of style means
// bold.
std::string CReport::HTMLEscapeCellText(std::string_view text, std::int16_t style) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\r':
        out += "<br>";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += char(c);
    }
    // Tested after each append, so the text can overshoot by part of an entity before it is cut:
    // 988 bytes plus an escaped ampersand make 993, which is above 990. UTF8CutLength then decides
    // the length kept, and the rest of the cell is dropped.
    if (out.size() > kMaxEscapedCell) {
      out.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
      break;
    }
  }
  // An empty cell gets a non-breaking space so that it still has content to show. Returning here
  // also keeps the bold tags from being wrapped around it.
  if (out.empty()) return "&nbsp;";
  if (style & 1) out = "<B>" + out + "</B>";
  return out;
}

// Ends the current table and starts another of the same width, so later rows can have other
// columns than the earlier ones. A table is open before and after the call, which is why
// mHTMLTableOpen stays as it is.
void CReport::WriteHTMLTableSwitch() {
  if (!mHTMLTableOpen) return;  // the head is still being written: no table to switch
  const Rect printable = GetPrintableRect();
  WriteOut("</TABLE>\r\n<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=" +
           std::to_string(printable.right - printable.left) + ">\r");
}

// Writes everything up to the first row. It leaves the body, two nested DIVs and a table open:
// rows go straight into that table, and whatever ends the document has to close them in reverse
// order.
void CReport::WriteHTMLHead() {
  const Rect printable = GetPrintableRect();
  const std::string width = std::to_string(printable.right - printable.left);
  // The order follows from the padding rule below, which CSS reads as top, right, bottom, left:
  // m[0] is left, m[1] top, m[2] right and m[3] bottom.
  const auto m = ScaledMargins();
  for (const char* line : {"<HTML>", "<HEAD>", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />",
                           "<META NAME=GENERATOR CONTENT=\"Brantovale\">"}) {
    WriteLineOut(line);
  }
  const std::string& font = gReportPreferences.fontName;
  if (htmlStyles) {
    // The larger of the bottom margin and the strip between page and paper wins. With a margin of
    // 20 and a strip of 36, the padding is 36.
    const std::int32_t bottom = std::max(m[3], paperRect.bottom - pageRect.bottom);
    // The last entry opens the table rule without closing it. The lines written after the loop add
    // the font settings and the closing brace, so a new rule must go before that entry. The td
    // class names have to match those PutHTMLRow puts on its cells.
    const std::string lines[] = {
        "<style type=\"text/css\">",
        "\t   div.paper {",
        "\t\t\twidth: " + width + "px;",
        "\t\t\tmargin: auto;",
        "\t\t\tpadding: " + std::to_string(m[1]) + "px " + std::to_string(m[2]) + "px " + std::to_string(bottom) +
            "px " + std::to_string(m[0]) + "px;",
        "\t\t\tborder: 1px solid #000;",
        "\t\t\tbox-shadow: 0px 0px 9px #ccc;",
        "\t\t\tbackground-color: #fff;",
        "\t\t\t}",
        "\t\tdiv.content\t{",
        "\t\t\t}",
        "\t\ttd.oscore\t{",
        "\t\t\tborder-top: solid 1px #000;",
        "\t\t\t}",
        // Cells are classed "boxed" and "uscore": both have their rule, beside the older
        // "bboxed".
        "\t\ttd.boxed, td.bboxed\t{",
        "\t\t\tborder: solid 1px #000;",
        "\t\t\t}",
        "\t\ttd.uscore\t{",
        "\t\t\tborder-bottom: solid 1px #000;",
        "\t\t\t}",
        "\t\ttd.doscore\t{",
        "\t\t\tborder-top: solid 3px #000;",
        "\t\t\tborder-top-style: double;",
        "\t\t\t}",
        "\t\ttd.duscore\t{",
        "\t\t\tborder-bottom: solid 3px #000;",
        "\t\t\tborder-bottom-style: double;",
        "\t\t\t}",
        "\t\ttable\t{",
    };
    for (const std::string& line : lines) WriteLineOut(line);
    NewRuler();
    // Line height is the leading added to the font size: leading 2 with size 10 gives 12px.
    WriteLineOut("\t\t\tline-height: " + std::to_string(mLeading + gReportPreferences.fontSize) + "px;");
    WriteLineOut("\t\t\tfont-family: \"" + font + "\", sans-serif;");
    WriteLineOut("\t\t\tfont-size: " + std::to_string(gReportPreferences.fontSize) + "px;");
    WriteLineOut("\t\t\t}");
    WriteLineOut("\t </style>");
  } else {
    // Without a style sheet the typeface is set here once, and PutHTMLRow gives the size and
    // colour in each cell.
    WriteLineOut("<BASEFONT FACE=\"" + font + "\" SIZE=\"1\" />");
  }
  for (const char* line : {"</HEAD>", "<BODY style=\"background-color: #f7f6f2;\">", "<div class=\"paper\">",
                           "<div class=\"content\" id=\"brantovalereport\">"}) {
    WriteLineOut(line);
  }
  WriteLineOut("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=" + width + ">");
  // Set only once the table tag is out. Until then WriteHTMLTableSwitch does nothing, so it cannot
  // close a table that was never opened.
  mHTMLTableOpen = true;
}

// Writes one line as tab-separated text, leaving out the columns too narrow to show unless
// keepNarrowColumns is set. Raw text skips the line break conversion and goes out with its own
// line end. The result is lineTop, which this method does not change.
std::int16_t CReport::PutTextLine(std::string_view text) {
  std::string line = rawText ? std::string(text) : ConvertLineBreaksForText(text);
  if (!keepNarrowColumns && !line.empty()) {
    std::string kept;
    std::size_t start = 0;
    for (std::size_t k = 0; start < line.size(); ++k) {
      std::size_t end = line.find_first_of("\t\n\r", start);
      // end is the index of the separator itself, or of the last character when none follows, so
      // the length below takes the separator along. In "A\tB\n" the first field is "A\t" and the
      // second "B\n".
      end = end == std::string::npos ? line.size() - 1 : end;
      // Fields beyond the ruler's last column are dropped.
      if (k >= mRuler->tabs.size()) break;
      const Rect r = CellRect(std::int32_t(k));
      // A column of 5 units or less loses its separator as well as its text, so the columns after
      // it close up instead of leaving an empty field.
      if (r.right - r.left > 5) kept.append(line, start, end - start + 1);
      start = end + 1;
    }
    // The line end may have gone with a dropped field and is put back, or the next line would run
    // on from this one. If B is narrow in "A\tB\n", kept is "A\t" and gets its newline again. The
    // test for empty comes first because back() needs a character.
    const char last = line.back();
    if ((last == '\n' || last == '\r') && (kept.empty() || kept.back() != last)) kept += last;
    line = std::move(kept);
  }
  // WriteLineOut adds the line end itself, so the newline is taken off first. Text without one
  // stays open for the next write.
  if (!line.empty() && line.back() == '\n' && !rawText) {
    line.pop_back();
    WriteLineOut(line);
  } else {
    WriteOut(line);
  }
  return lineTop;
}

// Walks the ruler's columns rather than the cells: missing cells come out empty and surplus ones
// are lost. One call writes one row, so text after the first newline is not used. cellObjects may
// be null; otherwise its pictures take the place of text in their columns.
void CReport::PutHTMLRow(std::string_view text, const std::vector<CCellObject>* cellObjects) {
  // The row is as tall as its tallest object, but never lower than the ruler's line height.
  std::int32_t objectHeight = 0;
  if (cellObjects) {
    for (const CCellObject& object : *cellObjects) objectHeight = std::max<std::int32_t>(objectHeight, object.height);
    WriteLineOut("<TR height=" + std::to_string(std::max<std::int32_t>(mRuler->LineHeight(*this), objectHeight)) + ">");
  } else {
    WriteLineOut("<TR>");
  }
  bool bottom = false;
  std::size_t position = 0;
  for (std::size_t i = 0; i < mRuler->tabs.size(); ++i) {
    const CRepTab& t = mRuler->tabs[i];
    std::size_t end = text.find_first_of("\t\n", position);
    // Without a further separator the cell runs to the end, and position then lies past the text,
    // so the remaining columns get empty cells. "A\tB" under three columns gives "A", "B" and an
    // empty cell.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view cell = position < text.size() ? text.substr(position, end - position) : std::string_view();
    const bool endsRow = end < text.size() && text[end] == '\n';
    position = end + 1;
    const Rect r = CellRect(std::int32_t(i));
    const std::int32_t width = r.right - r.left;
    // A column is skipped only when both its laid-out and its designed width are 5 or less. Its
    // text has been consumed by then, so the next column still gets its own cell.
    if (!(width <= 5 && t.designWidth <= 5)) {
      // A plain cell gets no box or lines: either the ruler asks for plain text and the column has
      // no number format, or the cell is empty and its column has the flag for that.
      const bool plain = ((mRuler->rulerFlags & kRulerHTMLPlainText) && t.numberFormat < 0) ||
                         (cell.empty() && (t.flags & kTabPlainWhenEmpty));
      const bool left = t.alignment == 'L';
      const char* align = t.alignment == 'C' ? "CENTER" : "RIGHT";
      std::string content;
      const CCellObject* object = nullptr;
      if (cellObjects) {
        for (const CCellObject& o : *cellObjects) {
          if (std::size_t(o.column) == i) {
            object = &o;
            break;
          }
        }
      }
      // A picture in another format leaves content empty, and the cell falls back to its text
      // below.
      if (object && (IsPNG(object->picture) || IsJPEG(object->picture))) {
        content = "<img width=" + std::to_string(object->width) + " height=" + std::to_string(object->height) +
                  " src=\"data:image/" + (IsPNG(object->picture) ? "png" : "jpeg") + ";base64," +
                  Base64EncodeString(object->picture) + "\">\r\n";
      }
      if (content.empty()) content = HTMLEscapeCellText(cell, t.style);
      if (htmlStyles) {
        std::string style = " style=\"color: " + ColourToHTML(t.textColour) + ";";
        const RepColour b = t.backColour;
        const bool whiteLike = (b.red & 1) && b.green == 255 && (b.blue & 1);
        if ((t.flags & kTabShaded) && !whiteLike) style += "background: " + ColourToHTML(b) + ";";
        // Written only where it differs from the size the style sheet in WriteHTMLHead gives to
        // the whole table.
        if (t.fontSize != gReportPreferences.fontSize) style += "font-size: " + std::to_string(t.fontSize) + "px;";
        if (t.style & 1) style += "font-weight: 700;";
        if (t.style & 2) style += "font-style: italic;";
        style += "\"";
        std::string classes;
        // A box replaces any separate lines, and a double line wins over a single one on the same
        // side. Overline with double underline gives the class "oscore duscore".
        if ((t.flags & (kTabBoxed | kTabUnderline | kTabOverline | kTabDoubleUnderline | kTabDoubleOverline)) &&
            !plain) {
          std::string over = (t.flags & kTabDoubleOverline) ? "doscore" : (t.flags & kTabOverline) ? "oscore" : "";
          std::string under =
              (t.flags & kTabDoubleUnderline) ? "duscore" : (t.flags & kTabUnderline) ? "uscore" : "";
          std::string names = (t.flags & kTabBoxed) ? "boxed" : over + (!over.empty() && !under.empty() ? " " : "") + under;
          classes = " class=\"" + names + "\"";
        }
        WriteOut("<td" + classes + " width=" + std::to_string(width) + " valign=" + (bottom ? "BOTTOM" : "TOP") + style +
                 ">");
        if (!left) WriteOut(std::string("\r\n<DIV align=") + align + ">");
        WriteOut(content);
        if (!left) WriteLineOut("</DIV>");
        WriteLineOut("</td>");
      } else {
        const int points = t.fontSize;
        // Maps points to the FONT tag's size steps: 12 points give 3, 16 give 4, 18 give 5 and 36
        // give 7.
        const int size = points <= 10 ? 2 : points <= 14 ? 3 : points < 18 ? 4 : points < 24 ? 5 : points < 36 ? 6 : 7;
        const std::string back = (t.flags & kTabShaded) ? "BGCOLOR=" + ColourToHTML(t.backColour) : "";
        std::string start = "<TD WIDTH=" + std::to_string(width) + " VALIGN=" + (bottom ? "BOTTOM" : "TOP") + " " + back +
                            ">\r\n";
        if (!left) start += std::string("<DIV ALIGN=") + align + ">";
        start += "<FONT size=" + std::to_string(size) + " color=" + ColourToHTML(t.textColour) + ">";
        WriteLineOut(start);
        // Here the lines come from the ruler, not from the column's own flags. Bits 0x8 and 0x20
        // draw above the content, 0x4 and 0x10 below it; in each pair the first is the thinner
        // line and wins.
        const std::int16_t rules = mRuler->rulerFlags;
        if ((rules & 0x28) && !plain) WriteLineOut((rules & 0x8) ? "<HR SIZE=1 NOSHADE>" : "<HR SIZE=2 NOSHADE>");
        WriteOut(content);
        if ((rules & 0x14) && !plain) WriteLineOut((rules & 0x4) ? "<HR SIZE=1 NOSHADE>" : "<HR SIZE=2 NOSHADE>");
        if (!left) WriteLineOut("</DIV>");
        WriteLineOut("</FONT></TD>");
      }
    }
    // Takes effect from the next column on: the wrapping cell stays at the top, and the cells to
    // its right line up with its last line.
    if (t.flags & kTabWrap) bottom = true;
    if (endsRow) {
      WriteLineOut("</TR>");
      return;
    }
  }
  // Reached when the text has no newline within the ruler's columns; the row is closed all the
  // same.
  WriteLineOut("</TR>");
}

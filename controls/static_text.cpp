/*
 * Lays out, draws and converts the static texts of a form. The number, date and reformatting calls
 * go through SetText, which stores the string, recounts its lines and asks for a redraw. Drawing
 * wraps the stored text afresh each time with the widths of the selected font, so no wrapped lines
 * are kept. A link text adds a split at its first semicolon and a fixed colour.
 */
#include "controls/static_text.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "controls/field_text.h"
#include "foundation/draw_utils.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/gdi_drawing.h"

namespace {

constexpr ColourRef kLinkColour = 0xCC0000;  // blue

void DrawStatic(CXStaticText& pane, const std::string& text, ColourRef colour) {
  CWindowDC* dc = pane.TopWindow() ? pane.TopWindow()->GetDC() : nullptr;
  if (!dc || pane.sizeTag) return;
  // The font goes in before anything is measured, since the line height and the wrapping both come
  // from the DC's current font.
  dc->SelectFont(pane.fontSize < 12 ? SmallStandardFont() : StandardFont());
  dc->SetTextColor(pane.IsActive() ? colour : gWindowSystem->GetSysColor(COLOR_GRAYTEXT));
  CDcDrawContext context(*dc);
  const char alignment = pane.just == 1 ? 'C' : pane.just == -1 ? 'R' : 'L';
  const std::int32_t height = dc->GetTextExtent("Xg").y;
  const std::vector<std::string> lines =
      WrapStaticText(text, pane.frame.Width(), [&](std::string_view s) { return dc->GetTextExtent(s).x; });
  // Lines that would spill past the item's bottom are left out; the first always shows.
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::int32_t top = pane.frame.top + static_cast<std::int32_t>(n) * height;
    if (n > 0 && top + height > pane.frame.bottom) break;
    const Rect line{pane.frame.left, top, pane.frame.right, top + height};
    DrawTextInRect(context, lines[n].c_str(), static_cast<int>(lines[n].size()), line, alignment);
  }
  dc->SetTextColor(0);
}

}  // namespace

bool CXStaticText::FitsOnOneLine(const std::string& value) const {
  CWindowDC* dc = TopWindow() ? TopWindow()->GetDC() : nullptr;
  if (!dc) return true;
  dc->SelectFont(fontSize < 12 ? SmallStandardFont() : StandardFont());
  return WrapStaticText(value, frame.Width(), [&](std::string_view s) { return dc->GetTextExtent(s).x; }).size() <= 1;
}

void CXStaticText::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  active = activeLook = (spec.flags & kItemEnabled) != 0;
  just = spec.just;
  fontSize = spec.fontSize;
  type = spec.type;
  format = spec.format;
  itemNumber = item;
  // This local hides the pane's own shown flag from here on; the flag was set above.
  std::string shown = spec.text;
  if (!shown.empty() && shown.back() == '~') {
    shown.pop_back();
    tilde = true;
  }
  SetText(shown);
}

std::vector<std::string> WrapStaticText(const std::string& text, std::int32_t width,
                                        const std::function<std::int32_t(std::string_view)>& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The test includes the text's size, so "a\r" takes a second turn with an empty paragraph; blank
  // lines at the end are dropped after the loop.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string paragraph = text.substr(start, end - start);
    // Words are taken while the line still fits; a word wider than the width stands alone.
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      const std::size_t space = paragraph.find(' ', at);
      const std::size_t stop = space == std::string::npos ? paragraph.size() : space;
      const std::string word = paragraph.substr(at, stop - at);
      const std::string joined = line.empty() ? word : line + " " + word;
      // With 10 per letter and width 90, "the quick" measures 90 and stays together; adding
      // "brown" starts a new line. The check for an empty line keeps a word wider than the width
      // from pushing a blank line before it.
      if (!line.empty() && measure(joined) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = joined;
      }
      at = stop + 1;
    }
    lines.push_back(line);
    if (end == text.size()) break;
    // CR LF is stepped over as one end, or it would leave a blank line between the two.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool CXStaticText::SetText(const std::string& value) {
  if (value == text) return false;
  text = value;
  // Counts CR only, the line end GetLine looks for, so "a\rb" has 2 lines; wrapping doesn't change
  // the count.
  lineCount = text.empty() ? 0 : static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\r')) + 1;
  Refresh();
  return true;
}

std::string CXStaticText::GetLine(std::int32_t n) const {
  std::size_t start = 0;
  for (std::int32_t line = 1; line < n; ++line) {
    const std::size_t cr = text.find('\r', start);
    if (cr == std::string::npos) return {};
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  // A text ending in CR has an empty last line: start then equals the size, which substr accepts.
  if (n < 1 || start > text.size()) return {};
  const std::size_t end = text.find('\r', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CXStaticText::SetInteger(std::int32_t value) { SetText(std::to_string(value)); }

void CXStaticText::SetNumber(double value) { SetText(FieldNumberText(format, value)); }

void CXStaticText::SetDate(Date1904 date) { SetText(FieldDateText(date)); }

Date1904 CXStaticText::GetDate() const { return FieldTextDate(text); }

void CXStaticText::Reformat() {
  const std::string normal = NormalisedFieldText(type, format, text);
  // Compared without regard to ASCII case, so a text that differs only in case is left as it
  // stands.
  if (!EqualIgnoringAsciiCase(normal, text)) SetText(normal);
}

void CXStaticText::Draw(const Rect&) { DrawStatic(*this, text, colour); }

void CURLText::SplitLink() {
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) return;
  // Taken before the text is cut, which would lose it. "Help;page" shows "Help" and keeps "page";
  // a second ";" would stay in the link.
  link = text.substr(semicolon + 1);
  text.resize(semicolon);
}

void CURLText::Draw(const Rect&) { DrawStatic(*this, text, kLinkColour); }

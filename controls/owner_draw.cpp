/*
 * Paints the lines of popup combo boxes and the buttons whose titles carry a drawing mark, into
 * the device context that comes with each DrawItemStruct. DrawPopupLine asks the control for the
 * line's text, fills the background, writes the text after an indent and then puts the swatch,
 * badge or icon into the room that indent left. DrawOwnerButton picks its layout from the last
 * character of the title. The functions share one device context, so each selects the pen, brush
 * and font it needs, and text colours are set back to black after use.
 */
#include "controls/owner_draw.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "controls/data/swatch_colours_table.h"
#include "controls/popup.h"
#include "foundation/builtin_strings.h"
#include "foundation/pstring.h"
#include "platform/drawing/graphics.h"
#include "platform/tsv_table.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/owner_draw.h"
#include "platform/window/resources.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/window.h"

using controls_data::kSwatchColoursTable;

namespace {

std::int32_t Up(double pixels) { return ScaledUp(pixels); }

// The line's text from its list or combo box.
std::string LineText(Hwnd control, std::uint32_t type, std::uint32_t index) {
  std::string text;
  const std::uint32_t message = type == ODT_LISTBOX ? LB_GETTEXT : CB_GETLBTEXT;
  // The message carries the address of a std::string rather than of a character buffer, so the
  // receiver has to fill it as a string. A negative result gives an empty line.
  if (gWindowSystem->SendMessage(control, message, index, reinterpret_cast<LParam>(&text)) < 0) return {};
  return text;
}

// Works on each of the three colour bytes by itself. A byte of 70 becomes 70 * 10 / 7 + 20 = 120;
// one of 200 would become 305 and is held at 255, since a larger value would spill into the next
// channel.
ColourRef Lightened(ColourRef colour) {
  ColourRef out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = static_cast<int>((colour >> shift) & 0xFF) * 10 / 7 + 20;
    out |= static_cast<ColourRef>(std::min(c, 255)) << shift;
  }
  return out;
}

void DrawCaption(CWindowDC& dc, const std::string& text, const Rect& r, char alignment) {
  CDcDrawContext context(dc);
  DrawTextInRect(context, text.c_str(), static_cast<std::int16_t>(text.size()), r, alignment);
}

}  // namespace

void DrawColourSwatch(CWindowDC& dc, std::int32_t x, std::int32_t y, std::int16_t index) {
  // The sign is tested before the cast, which would turn a negative index into a huge row number.
  if (index < 0 || static_cast<std::size_t>(index) >= kSwatchColoursTable.rows) return;
  const auto colour = static_cast<ColourRef>(
      std::strtoul(kSwatchColoursTable.Cell(static_cast<std::size_t>(index), kSwatchColoursTable.Column("colour")), nullptr, 16));
  // The box reaches 5 above y and 7 below it, 26 by 12 before scaling. DrawPopupLine passes a y 7
  // below the line's top, so at scale 1 the swatch covers rows 2 to 13 of the line.
  const Rect swatch{x - Up(13), y - Up(5), x + Up(13), y + Up(7)};
  dc.FillRect(swatch, Lightened(colour));
  PenSpec pen;
  dc.SelectPen(pen);
  // Rectangle would also paint its inside, so the brush must be an empty one for the lightened
  // fill to stay visible.
  dc.SelectBrush({true, 0});
  dc.Rectangle(swatch);
}

// A period is its year times 100 plus its number in the year. With a current period of 2605 and 12
// periods a year, 2512 splits into year 25 and number 12, which is last year's end: "EOLY".
std::string PeriodBadgeName(std::int16_t period, std::int16_t current, int periodsPerYear) {
  const int year = period / 100, thisYear = current / 100;
  const bool yearEnd = period % 100 == periodsPerYear;
  if (year == thisYear) return yearEnd ? "EOTY" : "TY";
  if (year == thisYear - 1) return yearEnd ? "EOLY" : "LY";
  return yearEnd ? "EOY" : "";
}

void DrawPeriodBadge(CPopup& popup, CWindowDC& dc, std::int32_t x, std::int32_t y, int n) {
  (void)popup;
  // Here n counts from 1, while the popup's lines count from 0; DrawPopupLine adds the one.
  const std::string badge = ToolkitBooks().HistoryPeriodBadge(n);
  if (badge.empty()) return;
  // The badge: its name in the small font on a light panel, framed in the frame grey.
  const Rect panel{x + 6, y + 2, x + 6 + Up(24), y + 2 + Up(12)};
  dc.FillRect(panel, 0xF0E8E0);
  PenSpec pen;
  pen.colour = gFrameGrey;
  dc.SelectPen(pen);
  dc.SelectBrush({true, 0});
  dc.Rectangle(panel);
  dc.SelectFont(SmallStandardFont());
  dc.SetTextColor(kMarkerColour);
  DrawCaption(dc, badge, panel, 'C');
  dc.SetTextColor(0);
}

bool DrawDestinationIcon(CWindowDC& dc, std::int32_t x, std::int32_t y, int index, bool disabled) {
  static constexpr const char* kNames[] = {"out_screen", "out_print", "out_mail", "out_html", "out_text",
                                           "out_excel",  "out_word",  "out_clip", "out_pdf"};
  if (index < 0 || index >= static_cast<int>(std::size(kNames))) return false;
  Str255 name;
  // The names stand in the order of the destination indexes, so a new one must take the place of
  // its index. Index 1 asks for "out_print", or "out_print2" at a scale of 2.
  StringToPStr(std::string(kNames[index]) + (UIScaleFactor() >= 2 ? "2" : ""), name);
  const std::string resource = IconNameFor(name);
  // Only a numbered icon of the program's own resources is drawn.
  if (resource.rfind("ICON", 0) != 0 || resource.size() == 4 ||
      resource.find_first_not_of("0123456789", 4) != std::string::npos)
    return false;
  // The test above leaves only digits after the first four characters, so "ICON145" loads icon
  // 145.
  const std::unique_ptr<ImageSurface> icon = LoadIconImage(std::atoi(resource.c_str() + 4));
  if (!icon) return false;
  const std::int32_t side = Up(16);
  // The icon is first fitted on a surface of its own, where Graphics can smooth it and apply the
  // opacity; only the finished square goes to the device context.
  ImageSurface fitted(side, side);
  {
    Graphics g(fitted);
    if (disabled) g.FillRectangle(Brush{0xFFFFFFFF}, 0, 0, side, side);
    ImageDrawOptions options;
    options.opacity = disabled ? 0.5 : 1.0;
    options.smooth = true;
    g.DrawImage(*icon, 0, 0, side, side, options);
  }
  dc.DrawImage(fitted, {x + 6, y});
  return true;
}

void DrawPopupLine(CPopup& popup, const DrawItemStruct& draw) {
  if (!draw.dc) return;
  CWindowDC& dc = *draw.dc;
  const Hwnd combo = popup.NativeWindow();
  const bool field = draw.hwndItem == combo;  // the closed box's own field
  const bool disabledControl = combo && !gWindowSystem->IsWindowEnabled(combo);
  // An item number with all bits set, which Windows sends for a box with no selection, turns into
  // -1 here. The line then has no text and gets no swatch or badge.
  const auto index = static_cast<std::int32_t>(draw.itemId);
  const std::string text = index < 0 ? std::string() : LineText(combo, draw.ctlType, draw.itemId);
  const Rect& r = draw.rcItem;
  dc.SelectFont(popup.fontSize < 12 ? SmallStandardFont() : StandardFont());
  std::int32_t indent = Up(field ? 2 : 5);
  std::int32_t lower = 0;
  // Makes room for what is drawn at the left. At scale 1 a swatch ends 29 pixels in and a badge
  // 30, and the text of a list line starts at 5 + 32 = 37. The first two lines of a colour popup
  // have no swatch and keep the plain indent.
  if ((popup.colourSwatches && index > 1) || popup.contentKind == 6) indent += Up(32);
  if (popup.icons) {
    indent += Up(22);
    lower = 1;
  }
  const ColourRef window = gWindowSystem->GetSysColor(disabledControl ? COLOR_BTNFACE : COLOR_WINDOW);
  // Measured on a fixed sample with a tall letter and a descender, so every line sits at the same
  // height whatever its own letters are.
  const std::int32_t textTop = r.top + (r.Height() - dc.GetTextExtent("Xg").y) / 2 + lower;
  if (!text.empty() && text[0] == '(') {
    // Only the exact text "(-" is a separator; "(-x" is drawn as a grey "-x".
    if (text == "(-") {
      const std::int32_t middle = (r.top + r.bottom) / 2;
      dc.FillRect({r.left, middle, r.right, middle + 1}, gWindowSystem->GetSysColor(COLOR_BTNFACE));
      return;
    }
    // In the open list a grey line is written on what is already there, and this branch never
    // looks at the selected state, so such a line gets no highlight.
    if (field) dc.FillRect(r, window);
    dc.SetTextColor(kDisabledTextColour);
    dc.TextOut({r.left + indent, textTop}, text.substr(1));
    dc.SetTextColor(0);
    if (popup.icons) DrawDestinationIcon(dc, r.left, r.top, index, true);
    return;
  }
  const bool selected = (draw.itemState & ODS_SELECTED) != 0;
  dc.FillRect(r, selected ? gWindowSystem->GetSysColor(COLOR_HIGHLIGHT) : window);
  dc.SetTextColor((draw.itemState & ODS_DISABLED) ? kDisabledTextColour
                  : selected                       ? gWindowSystem->GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                   : gWindowSystem->GetSysColor(COLOR_WINDOWTEXT));
  dc.TextOut({r.left + indent, textTop}, text);
  dc.SetTextColor(0);
  if (popup.colourSwatches && index > 1)
    DrawColourSwatch(dc, r.left + Up(16), r.top + Up(7), static_cast<std::int16_t>(index - 2));
  if (popup.contentKind == 6 && index >= 0 && index < popup.LineCount()) DrawPeriodBadge(popup, dc, r.left, r.top, index + 1);
  if (popup.icons && index >= 0 && index < popup.LineCount()) DrawDestinationIcon(dc, r.left, r.top + 1, index, false);
}

void DrawOwnerButton(CXButton& button, const DrawItemStruct& draw) {
  if (!draw.dc || !button.IsVisible()) return;
  CWindowDC& dc = *draw.dc;
  std::string title = button.GetTitle();
  // Taking the last character below needs a title that is not empty.
  if (title.empty()) return;
  const char last = title.back();
  title.pop_back();
  const Rect& r = draw.rcItem;
  const ColourRef window = gWindowSystem->GetSysColor(COLOR_WINDOW);
  dc.SelectFont(StandardFont());
  if (last == '*') {
    if (!title.empty() && title[0] == '&') title.erase(0, 1);
    char marker = 0;
    // A first character that sorts after 'Z', such as a lower-case letter, is a marker drawn apart
    // from the caption: "&aCash*" gives the marker "a" and the caption "Cash".
    if (!title.empty() && title[0] > 'Z') {
      marker = title[0];
      title.erase(0, 1);
    }
    // Measured once the marks are gone, so the filled panel fits the visible words. A caption 40
    // wide gets a panel from 26 to 70 at scale 1.
    const std::int32_t width = dc.GetTextExtent(title).x;
    const Rect caption = Rect{r.left + Up(18), r.top + 1, r.left + width + Up(22), r.top + Up(12)}.Offset(8, 0);
    dc.FillRect(r, window);
    if (draw.itemState & ODS_DISABLED) {
      dc.SetTextColor(kDisabledTextColour);
    } else if (draw.itemState & ODS_SELECTED) {
      dc.FillRect(caption, 0);
      dc.SetTextColor(window);
    } else {
      dc.FillRect(caption, button.IsActive() ? window : gWindowSystem->GetSysColor(COLOR_BTNFACE));
      dc.SetTextColor(0);
    }
    DrawCaption(dc, title, caption, 'L');
    // The indicator: the icon of the state centred in its square, when the program has it.
    const Rect indicator = Rect{r.left + Up(2), r.top + 1, r.left + Up(15), r.top + Up(12)}.Offset(Up(8), 0);
    // Disabled is tested before selected, as for the caption, so a button that is both shows the
    // disabled look in both parts.
    const int icon = (draw.itemState & ODS_DISABLED) ? 19900 : (draw.itemState & ODS_SELECTED) ? 199 : 198;
    CDcDrawContext context(dc);
    int w = 0, h = 0;
    if (context.IconSize(icon, w, h))
      context.DrawIcon(icon, {indicator.left + (indicator.Width() - w) / 2, indicator.top + (indicator.Height() - h) / 2,
                              indicator.left + (indicator.Width() + w) / 2, indicator.top + (indicator.Height() + h) / 2},
                       false);
    if (marker) {
      const std::string mark(1, marker);
      // Ends a narrow marker 6 pixels in: one 4 wide moves right by 2, one of 6 or more stays at
      // the edge.
      const std::int32_t shift = std::max(0, 6 - dc.GetTextExtent(mark).x);
      dc.SetTextColor(kMarkerColour);
      DrawCaption(dc, mark, {r.left + shift, r.top, r.right, r.bottom}, 'L');
    }
    dc.SetTextColor(0);
    return;
  }
  if (last == '-') {
    dc.FillRect(r, window);
    const bool off = (draw.itemState & ODS_DISABLED) || button.GetValue() == 0;
    dc.SetTextColor(off ? kDisabledTextColour : 0);
    DrawCaption(dc, title, r, 'C');
    const std::int32_t centre = (r.left + r.right) / 2, half = dc.GetTextExtent(title).x / 2;
    // A value of 0 rules a solid black line through the caption, over the width of its text. While
    // the button is pressed only the pixels with an even x + middle are set, which makes the line
    // dotted. With another value and no press there is no line.
    if (button.GetValue() == 0 || (draw.itemState & ODS_SELECTED)) {
      const std::int32_t middle = (r.top + r.bottom) / 2;
      for (std::int32_t x = centre - half; x < centre + half; ++x)
        if (!(draw.itemState & ODS_SELECTED) || ((x + middle) & 1) == 0) dc.FillRect({x, middle, x + 1, middle + 1}, 0);
    }
    dc.SetTextColor(0);
  }
}

/*
 * Draws the report's parts as rows and turns clicks and drags on them into the form's selection.
 * The bar keeps no copy of the parts or the selection: Draw reads both from the form, and changes
 * go back through SetSelection or, after an edit, MarkModified and ReportChanged. RowRect and
 * RowAt are two directions of one layout and must change together, or clicks land on other rows
 * than those drawn. A press sets the anchor, moves work from it, and the release clears it.
 */
#include "reportwin/report_part_bar.h"

#include <algorithm>
#include <cstdio>

#include "foundation/pstring.h"
#include "platform/window/device_context.h"
#include "records/loop_sources.h"
#include "reportwin/report_body_pane.h"
#include "reportwin/report_column_ruler.h"
#include "reportwin/report_designer.h"
#include "storage/schema.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/view.h"

namespace {

constexpr COLORREF kNumberBox = RGBColour(209, 215, 226), kNavy = RGBColour(0, 0, 128),
                   kSilver = RGBColour(192, 192, 192), kGrey = RGBColour(127, 127, 127),
                   kWhite = RGBColour(255, 255, 255), kBadgeFill = RGBColour(232, 232, 232);
// Bits of a part's partFlags. The running ones may be set together, so Draw tests them in a fixed
// order.
constexpr std::uint32_t kRunningPageHeader = 0x0800, kRunningSubHeader = 0x1000, kRunningFooter = 0x2000,
                        kDoubleLine = 0x0008;

// The accumulator operations by their character: the description and whether it names a
// second operand.
struct AccumulatorText {
  char operation;
  const char* format;
};
// Searched by exact character, so case matters: 'P' shows an accumulator and 'p' shows it
// reversed.
constexpr AccumulatorText kAccumulatorTexts[] = {
    {' ', "Accumulate Cells into %s"}, {'!', "Reverse Accumulator %s"},
    {'+', "Add Accumulator %s to %s"}, {'-', "Subtract Accumulator %s from %s"},
    {'=', "Accumulator %s = %s"},      {'A', "Activate Accumulator %s"},
    {'C', "Activate and Clear Accumulator %s"}, {'D', "Deactivate Accumulator %s"},
    {'P', "Show Accumulator %s"},      {'Z', "Clear Accumulator %s"},
    {'p', "Show Accumulator Reversed %s"},
};

// Fills "%s" markers of format in order with the arguments.
std::string Fill(const char* format, std::initializer_list<std::string> arguments) {
  // Arguments beyond the markers are ignored, so a one-operand text can be given both names; a
  // marker with no argument left vanishes. "Add Accumulator %s to %s" with Sales and Total gives
  // "Add Accumulator Sales to Total".
  std::string out;
  auto next = arguments.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (next != arguments.end()) out += *next++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// "IN" and "EX" each take in a second type, and the underscore forms stand for the one type alone:
// "IN" shows as "IN + SA" but "I_" as "IN". Other codes pass through unchanged.
std::string AccountsOfType(const std::string& code) {
  if (code == "IN") return "IN + SA";
  if (code == "EX") return "EX + CS";
  if (code == "I_") return "IN";
  if (code == "E_") return "EX";
  return code;
}

// A part at nesting level 0 is in no loop, so the row shows the error in place of the word.
// Otherwise the word keeps a trailing space, which the test expects.
std::string LoopOrError(const CRGPart& part, const char* word) {
  return part.nestLevel > 0 ? std::string(word) + " " : "error - must be inside For loop";
}

}  // namespace

std::string PartTimingText(const CRGPart& part) {
  // Draw takes the empty text as the sign to leave the badge out. A part that ran but took almost
  // no time still gets one, "0.0ms".
  if (part.runCount == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%0.1fms", part.runMicroseconds / 1000);
  return text;
}

std::string PartNumberText(std::int32_t part) {
  char text[16];
  std::snprintf(text, sizeof text, part < 1000 ? "%03d" : "%d", int(part));
  return text;
}

std::string PartDescription(const CRGPart& part) {
  // Ranges and accumulator operations take their operands from accessors of their own below, so
  // their spec text is not read.
  const std::string text = part.partKind == kPartAccountRange || part.partKind == kPartAccumulatorOp ? std::string()
                                                                                                      : part.SpecText();
  switch (part.partKind) {
    case kPartHeading: return "Heading";
    case kPartAccountCode: return "Account Code " + text;
    case kPartAccountsOfType: return "Accounts of Type " + AccountsOfType(text);
    case kPartAccountsOfCategory: return "Accounts of Category " + text;
    case kPartAccountRange: return "Accounts Between " + part.RangeFirst() + " and " + part.RangeLast();
    case kPartBlank: return "Blank Line";
    case kPartPageBreak: return "Page Break";
    case kPartLogo: return "Company Logo";
    case kPartLine: return part.partFlags & kDoubleLine ? "Double Line" : "Line";
    case kPartAccumulatorOp:
      for (const AccumulatorText& op : kAccumulatorTexts)
        if (op.operation == part.AccumulatorOperation())
          return Fill(op.format, {part.AccumulatorName(), part.AccumulatorOperand()});
      // Reached when the operation's character is not in the table.
      return "Accumulator";
    case kPartColumnHeadings: return "Show Column Headings";
    case kPartFindAccounts: return "Accounts whose " + text;
    case kPartIf: return "If " + text;
    // An Else is stored as an Else If without a condition.
    case kPartElseIf: return text.empty() ? "Else" : "Else If " + text;
    case kPartEndIf: return "End If";
    case kPartForEach: {
      // A negative result means the loop does not run over a table: the spec text is then the
      // source itself. For a table the spec text is the condition, and an empty one shows as
      // "<highlighted>".
      const std::int16_t table = ForEachToFile(part.loopSource);
      if (table < 0) return "For Each " + part.loopName + " in " + text;
      return "For Each " + part.loopName + " in " + SchemaTableName(table) + " where " +
             (text.empty() ? "<highlighted>" : text);
    }
    case kPartEndFor: return "End For";
    case kPartBreak: return LoopOrError(part, "Break");
    case kPartContinue: return LoopOrError(part, "Continue");
    case kPartRemark: return "Remark";
    case kPartFindLedgers: return "Ledgers whose " + text;
    case kPartChart: return "Chart";
    default: return "";
  }
}

void CRGBar::InitBar(CView* enclosure, CRGForm* form, const Rect& frame) {
  InitPanorama(enclosure, form, std::int16_t(frame.Width()), std::int16_t(frame.Height()), frame.left, frame.top,
               FIXEDLEFT, ELASTIC);
  wantsClicks = true;  // InitPane leaves a pane deaf to the mouse
  mForm = form;
  SetBounds({0, 0, 1, 1});
  SetPosition({0, 0});
}

// Rows count from 1 and position.y counts steps of vUnit. With frame.top 0, rowHeight and vUnit 20
// and position.y 3, row 5 has its top at 0 - 60 + 80 = 20.
Rect CRGBar::RowRect(std::int32_t n) const {
  const std::int32_t top = frame.top - position.y * vUnit + (n - 1) * mForm->rowHeight;
  return {frame.left, top, frame.right, top + mForm->rowHeight};
}

std::int32_t CRGBar::RowAt(Point point) const {
  const std::int32_t y = point.y - (frame.top - position.y * vUnit);
  // Needed because division truncates toward zero: with rows 20 high, y = -5 would otherwise give
  // row 1.
  if (y < 0) return 0;
  const std::int32_t row = y / mForm->rowHeight + 1;
  return row <= std::int32_t(mForm->report.parts.size()) ? row : 0;
}

void CRGBar::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc || !mForm) return;
  const double s = mForm->Scale();
  SetForeColour(kWhite, 1.0f);
  FillRect(r);
  const std::vector<CRGPart>& parts = mForm->report.parts;
  const DesignerSelection& selection = mForm->selection;
  const std::int32_t numberWidth = ScaledUp(s, 20), indent = ScaledUp(s, 16);
  for (std::int32_t n = 1; n <= std::int32_t(parts.size()); ++n) {
    const Rect row = RowRect(n);
    // Rows wholly outside the area to redraw are skipped.
    if (row.bottom <= r.top || row.top >= r.bottom) continue;
    const CRGPart& part = parts[std::size_t(n - 1)];
    // The wash goes down first and stops a pixel short, so the number box covers it and the
    // separator keeps its line.
    if (selection.HasParts() && n >= selection.firstPart && n <= selection.lastPart) {
      SetForeColour(SelectionWash(kWhite), 1.0f);
      FillRect({row.left, row.top, row.right, row.bottom - 1});
    }
    // The number box and the row's separator.
    SetForeColour(kNumberBox, 1.0f);
    FillRect({row.left, row.top, row.left + numberWidth, row.bottom});
    dc->SelectFont(SmallStandardFont());
    SetForeColour(kNavy, 1.0f);
    const std::string number = PartNumberText(n);
    DrawText(number.data(), std::int16_t(number.size()), {row.left, row.top + 3, row.left + numberWidth, row.bottom},
             'C');
    SetForeColour(kSilver, 1.0f);
    FillRect({row.left, row.bottom - 1, row.right, row.bottom});
    // Nesting guides, then the description when the bar is wider than its number box.
    const std::int32_t level = std::max<std::int32_t>(part.nestLevel, 0);
    // The guides step back from the text by one indent each. At scale 1 a part at level 2 has its
    // text 57 pixels from the row's left edge and its guides at 49 and 33.
    const std::int32_t left = row.left + ScaledUp(s, 25) + level * indent;
    SetForeColour(kGrey, 1.0f);
    for (std::int32_t j = 0; j < level; ++j) {
      const std::int32_t x = left - j * indent - ScaledUp(s, 8);
      FillRect({x, row.top, x + 1, row.bottom - 1});
    }
    if (frame.Width() < ScaledUp(s, 25)) continue;
    Rect text{left, row.top + 3, row.right - 2, row.bottom - 1};
    const std::uint32_t flags = part.partFlags;
    if (flags & (kRunningPageHeader | kRunningSubHeader | kRunningFooter)) {
      SetForeColour(flags & kRunningSubHeader ? kSilver : kGrey, 1.0f);
      // The stripe of a part that is only a footer is one pixel shorter at either end.
      const std::int32_t inset = flags & kRunningFooter && !(flags & (kRunningPageHeader | kRunningSubHeader)) ? 1 : 0;
      FillRect({row.right - ScaledUp(s, 4), row.top + inset, row.right, row.bottom - 1 - inset});
      text.right -= ScaledUp(s, 5);
    }
    SetForeColour(part.partKind == kPartRemark ? kNavy : RGBColour(0, 0, 0), 1.0f);
    const std::string description = PartDescription(part);
    // Held to 255 characters, the most a Str255 can count; the suffix below is placed by measuring
    // the description in one.
    DrawText(description.data(), std::int16_t(std::min<std::size_t>(description.size(), 255)), text, 'L');
    if (flags & (kRunningPageHeader | kRunningSubHeader | kRunningFooter)) {
      // With several flags set, page header wins over subheader, and subheader over footer.
      const char* suffix = flags & kRunningPageHeader   ? "(Page Header)"
                           : flags & kRunningSubHeader ? "(Page Subheader)"
                                                       : "(Page Footer)";
      Str255 measured;
      StringToPStr(description, measured);
      SetForeColour(kGrey, 1.0f);
      const std::int32_t x = text.left + ScaledUp(s, 10) + StringWidth(measured);
      DrawText(suffix, std::int16_t(std::char_traits<char>::length(suffix)), {x, text.top, text.right, text.bottom},
               'L');
    }
    // The time the part took in the last trial run, on a bar wide enough to hold it.
    const std::string badge = PartTimingText(part);
    // At scale 1 the bar must be more than 408 pixels wide.
    if (!badge.empty() && ScaledUp(s, 400) < row.right - frame.left - ScaledUp(s, 8)) {
      Str255 measured;
      StringToPStr(badge, measured);
      // Set against the right edge and as wide as its text plus padding: at scale 1 a 30 pixel
      // text gets a 38 pixel box that ends 8 pixels from the edge.
      const Rect box{row.right - ScaledUp(s, 16) - StringWidth(measured), row.top + ScaledUp(s, 2),
                     row.right - ScaledUp(s, 8), row.bottom - ScaledUp(s, 3)};
      // Parts that took half a millisecond or longer stand out with a grey badge.
      SetForeColour(part.runMicroseconds >= 500 ? kBadgeFill : kWhite, 1.0f);
      FillRoundRect(box, 6);
      SetForeColour(kSilver, 1.0f);
      FrameRoundRect(box, 6);
      SetForeColour(RGBColour(0, 0, 0), 1.0f);
      DrawText(badge.data(), std::int16_t(badge.size()), {box.left, box.top + 1, box.right, box.bottom}, 'C');
    }
  }
  UseDefaultColour();
}

bool CRGBar::DoClick(Point point, const CMachineEvent& event) {
  // The point comes in the pane's own coordinates (CView::DispatchClick adds the origin).
  BecomeTarget();
  if (!mForm) return true;
  const std::int32_t row = RowAt(point);
  if (row == 0) {
    mForm->SetSelection({});
    return true;
  }
  const DesignerSelection& old = mForm->selection;
  // The first click of the pair has already selected the part, so a double click opens the
  // settings only when that part alone is selected.
  if (gClickCount >= 2 && old.HasParts() && row == old.firstPart && old.lastPart == old.firstPart) {
    EditPart(row);
    return true;
  }
  DesignerSelection next;
  // Kept for the whole drag: Shift counts as it was at the press, even if the key is let go
  // midway.
  mShift = IsModifierDown(event, 1);
  if (mShift && old.HasParts()) {
    // The anchor is the old first part, or its last when the click is above the range.
    mAnchor = row < old.firstPart ? old.lastPart : old.firstPart;
    next.SelectParts(std::min(mAnchor, row), std::max(mAnchor, row));
  } else {
    mAnchor = row;
    next.SelectParts(row, row);
  }
  mForm->SetSelection(next);
  return true;
}

void CRGBar::MouseMoved(Point point, const CRegion* region) {
  // Parts count from 1, so an anchor of 0 means that no drag is under way.
  if (!mAnchor || !gMouseButtonDown) return CPanorama::MouseMoved(point, region);
  // Mouse moves come in window coordinates; adding the origin gives the pane's, which RowAt
  // expects.
  const std::int32_t row = RowAt({point.x + originH, point.y + originV});
  // Off the rows the selection stays as it last was.
  if (row == 0) return;
  DesignerSelection next;
  if (mShift) next.SelectParts(std::min(mAnchor, row), std::max(mAnchor, row));
  else next.SelectParts(row, row);
  // Moves within one row give the same selection again and are not passed on.
  if (!(next == mForm->selection)) mForm->SetSelection(next);
}

void CRGBar::DoMouseUp(const CMachineEvent&) { mAnchor = 0; }

// The body does the scrolling, so that both panes stay level; a horizontal turn is swallowed here.
bool CRGBar::ScrollWheel(bool vertical, std::int32_t amount) {
  if (!vertical || !mForm->body) return true;
  return mForm->body->ScrollWheel(true, amount);
}

void CRGBar::EditPart(std::int32_t n) {
  if (n < 1 || n > std::int32_t(mForm->report.parts.size())) return;
  // When the settings call returns false the report is not marked as modified.
  if (!mForm->OpenPartSettings(n)) return;
  mForm->MarkModified();
  mForm->ReportChanged();
}

void CRGBar::ShowContextMenu(Point point, const CMachineEvent&) {
  ShowDesignerContextMenu(*this, point, {19, 20, 0, 3008, 3009, 3011, 3010});
}

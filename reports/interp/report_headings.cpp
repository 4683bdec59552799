// Part rulers and headings: the column ruler (a tab per report column) and the full-width
// ruler, set up afresh from each part; the Heading part as one line across the page, a
// tab-separated text over the columns, or a row of cells; built-in blocks.
#include <cstring>
#include <strings.h>

#include "foundation/log.h"
#include "reports/aged_balances_report.h"
#include "reports/interp/report_interpreter.h"
#include "reports/interp/report_queued_object.h"
#include "reports/report_device.h"
#include "reports/report_preferences.h"
#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/value_conversions.h"

namespace {

constexpr std::int16_t kPartNumericTabsOnly = 0x80;
constexpr std::uint16_t kCellOwnAdornmentNumericOnly = 0x80;
// The boxed bit stays in the ruler's own flags but is masked out of the word given to each tab.
constexpr std::uint16_t kBoxed = 0x01;
constexpr std::int16_t kDisplayBlank = 3;
constexpr RepColour kWindowColour{255, 255, 255, 0};

// A numberFormat of -1 marks a tab that does not hold numbers. The "numeric tabs only" adornment
// rules test for that value.
CRepTab NewTab(std::int16_t width, char alignment, std::int32_t format) {
  CRepTab tab;
  tab.width = width;
  tab.designWidth = width;
  tab.fontSize = gReportPreferences.fontSize;
  tab.alignment = alignment;
  tab.numberFormat = format;
  return tab;
}

}  // namespace

void CRGTerp::MakeRulers() {
  // The device keeps a pointer to the ruler in use. It is detached before either of these two is
  // emptied and rebuilt, while a ruler from elsewhere is left in place.
  if (mReport && (mReport->CurrentRuler() == &mColumnRuler || mReport->CurrentRuler() == &mFullWidthRuler))
    mReport->SetRuler(nullptr);
  mColumnRuler = CRepRuler();
  for (const CRGColumn& column : mDocument.columns)
    mColumnRuler.AddTab(NewTab(column.width, column.alignment, ColumnFormat(column)));
  mFullWidthRuler = CRepRuler();
  // 468 is the width used without a device or when its printable rectangle is empty. A rectangle
  // from 36 to 576 would give 540.
  std::int16_t width = 468;
  if (mReport) {
    const Rect printable = mReport->GetPrintableRect();
    if (printable.right > printable.left) width = std::int16_t(printable.right - printable.left);
  }
  mFullWidthRuler.AddTab(NewTab(width, 'L', -1));
}

bool CRGTerp::SetColumnWidth(const std::string& pattern, std::int16_t width) {
  Str255 wanted;
  CToPStr(pattern.c_str(), wanted, 255);
  // The search goes from the last column to the first and stops at the first match, so a pattern
  // that fits columns 2 and 5 resizes column 5 alone. The result is false when no name matches.
  for (std::size_t i = mDocument.columns.size(); i-- > 0;) {
    Str255 name;
    CToPStr(mDocument.columns[i].ident.c_str(), name, 255);
    if (PStrMatchWild(name, wanted) != 0) continue;
    mDocument.columns[i].width = width;
    // The tab is changed along with the document's column: the tab serves the line in progress,
    // while SetupColumnRuler copies the document's width again for later parts. The heading ruler
    // cache is dropped because it could hold the old width.
    if (i < mColumnRuler.tabs.size()) mColumnRuler.SetTabWidth(i, width);
    mHeadingRulerCache.reset();
    return true;
  }
  return false;
}

// The part's font, style and adornment on every tab of the ruler.
void CRGTerp::ApplyPartLook(CRepRuler& ruler, const CRGPart& part) {
  // With the standard font flag set, the tabs keep the font and size they already have. Otherwise
  // the part's font applies, and just the low byte of fontSize is used as the size.
  if (!(headerFlags & kReportStandardFont)) {
    ruler.SetFont(std::int16_t(part.fontNumber));
    ruler.SetFontSize(std::int16_t(part.fontSize & 0xFF));
  }
  ruler.SetFieldStyle(part.fontStyle);
  ruler.rulerFlags = std::int16_t(part.adornment);
  for (CRepTab& tab : ruler.tabs) {
    // The wrap bit belongs to the tab and is carried over; every other flag is replaced by the
    // part's adornment. With the "numeric tabs only" bit set, a tab without a number format gets
    // no adornment at all.
    const std::int16_t wrap = std::int16_t(tab.flags & kTabWrap);
    std::int16_t word = std::int16_t(part.adornment & ~kBoxed);
    if ((part.adornment & kPartNumericTabsOnly) && tab.numberFormat == -1) word = 0;
    tab.flags = std::int16_t((word & ~kTabWrap) | wrap);
  }
  ruler.SetFontSize(ruler.tabs.empty() ? gReportPreferences.fontSize : ruler.tabs.front().fontSize);
}

void CRGTerp::SetupFullWidthRuler() {
  if (!mCurrentPart) return;
  ApplyPartLook(mFullWidthRuler, *mCurrentPart);
  if (!mFullWidthRuler.tabs.empty()) mFullWidthRuler.tabs.front().alignment = mCurrentPart->alignment;
}

void CRGTerp::SetupColumnRuler() {
  if (mCurrentPart) {
    const CRGPart& part = *mCurrentPart;
    ApplyPartLook(mColumnRuler, part);
    // ApplyPartLook keeps each tab's wrap bit, so it is cleared here; otherwise wrapping set for
    // an earlier line would carry on into this part.
    mColumnRuler.rulerFlags = std::int16_t(mColumnRuler.rulerFlags & ~kTabWrap);
    for (CRepTab& tab : mColumnRuler.tabs) {
      tab.flags = std::int16_t(tab.flags & ~kTabWrap);
      tab.textColour = kRepBlack;
      tab.ruleColour = kRepBlack;
      tab.backColour = (part.adornment & kTabShaded) ? kRepTabGrey : kWindowColour;
    }
  }
  std::int16_t start = 0;
  for (std::size_t c = 0; c < mDocument.columns.size() && c < mColumnRuler.tabs.size(); ++c) {
    const CRGColumn& column = mDocument.columns[c];
    CRepTab& tab = mColumnRuler.tabs[c];
    tab.alignment = column.alignment;
    tab.numberFormat = ColumnFormat(column);
    const std::int16_t wrap = std::int16_t(tab.flags & kTabWrap);
    if (mCurrentPart && (mCurrentPart->adornment & kPartNumericTabsOnly) &&
        (!ColumnIsNumeric(column) || column.format == -1))
      tab.flags = wrap;
    if (mCurrentPart) {
      // A cell's own adornment replaces the part's instead of adding to it, and it has its own
      // "numeric tabs only" bit. Cells count columns from 1, hence c + 1.
      const CRGCell* cell = mDocument.FindCell(partNumber, std::int32_t(c + 1));
      if (cell && cell->ownAdornment) {
        std::int16_t word = cell->adornment;
        if ((std::uint16_t(word) & kCellOwnAdornmentNumericOnly) && tab.numberFormat == -1) word = 0;
        tab.flags = std::int16_t((word & ~kTabWrap) | wrap);
      }
    }
    // Starts and widths are laid out again from the document, which undoes what EvaluateCell did
    // to the tabs for an earlier line. Widths of 60, 100 and 20 give starts of 0, 60 and 160.
    tab.start = start;
    tab.width = column.width;
    tab.designWidth = column.width;
    tab.leftInset = column.insetLeft;
    tab.rightInset = column.insetRight;
    start = std::int16_t(start + column.width);
  }
}

double CRGTerp::ReportVariableNumber(const char* name, double fallback) {
  Str255 key;
  CToPStr(name, key);
  // The fallback is returned when there is no name table, when the name is unknown or not a
  // variable, and when its value cannot be turned into a number.
  CIdentifier* found = mReportNames ? CNameTable::Lookup(mReportNames, key, kWholeChain) : nullptr;
  CVariable* variable = found ? found->AsVariable() : nullptr;
  if (!variable) return fallback;
  ScriptValue value;
  variable->GetValue(value);
  ValueToNumber(value);
  const double number = value.kind == kValueNumber ? value.payload.number : fallback;
  value.Clear();
  return number;
}

// The heading text is evaluated first, and its result decides the form: a built-in block, a row
// over the columns when the part has cells, tab-separated text over the same columns, or a single
// line across the page. The return value is true on every path; a failure in a built-in block is
// passed on through stopRequested.
bool CRGTerp::DoHeading() {
  CRGPart& part = *mCurrentPart;
  const std::string spec = part.SpecText();
  std::string text;
  ScriptValue value;
  EvaluateText(spec, text, &value);
  // The prefix is 10 characters long and matches in either case. A block name that is not one of
  // the two known ones is printed as text, so "#!Builtin-Totals" prints "Totals".
  if (text.size() >= 10 && strncasecmp(text.c_str(), "#!Builtin-", 10) == 0) {
    const std::string block = text.substr(10);
    const bool receivables = strcasecmp(block.c_str(), "AgedReceivables") == 0;
    if (receivables || strcasecmp(block.c_str(), "AgedPayables") == 0) {
      value.Clear();
      const double asAt = ReportVariableNumber("As_At", period);
      const bool showInvoices = ReportVariableNumber("Show_Invoices", 0) != 0;
      if (!WriteAgedBalances(*mReport, receivables ? "AR" : "AP", std::int16_t(asAt), showInvoices))
        stopRequested = true;
      return true;
    }
    text = block;
    value.SetText(block);
  }
  if (!spec.empty()) {
    if (spec[0] == '=')
      Trace("Part %d Heading: %s -> %s", partNumber, spec.c_str(), text.c_str());
    else
      Trace("Part %d Heading: %s", partNumber, spec.c_str());
  }
  // A value that cannot be shown as text prints nothing, but the part still counts as done and the
  // run goes on.
  if (!value.IsText() && !ValueToText(mParser->Modes(), value, kFormatDefault, 0)) {
    value.Clear();
    return true;
  }

  std::int32_t firstCellColumn = 0;
  // LoadDocument sorts the cells by key, so the first match is the part's first cell and the
  // search can stop there.
  for (const CRGCell& cell : mDocument.cells)
    if (cell.partNumber == partNumber) {
      firstCellColumn = cell.columnNumber;
      break;
    }
  if (firstCellColumn > 0) {
    mLine->Clear();
    SetupColumnRuler();
    if (!mColumnRuler.tabs.empty()) mColumnRuler.tabs.front().alignment = part.alignment;
    mReport->SetRuler(&mColumnRuler);
    // The spread is the total width of the columns before the first cell. With columns 60 wide and
    // the first cell in column 3 it is 120; with the first cell in column 1 it stays 0, which is
    // passed to EvaluateCell as -1.
    std::int32_t spread = 0;
    for (std::int32_t c = 1; c < firstCellColumn && c <= std::int32_t(mDocument.columns.size()); ++c)
      spread += mDocument.columns[std::size_t(c - 1)].width;
    std::string rest(value.Text());
    mLineBuffer.clear();
    for (columnNumber = 1; columnNumber <= std::int16_t(mDocument.columns.size()); ++columnNumber) {
      // The heading text is dealt out to the columns at its tabs: "A\tB" over three columns gives
      // "A", "B" and an empty field. EvaluateCell then receives the field as the column's starting
      // text.
      const std::size_t tabAt = rest.find('\t');
      ScriptValue field;
      field.SetText(rest.substr(0, tabAt));
      rest = tabAt == std::string::npos ? std::string() : rest.substr(tabAt + 1);
      std::string shown = std::string(field.Text());
      std::int16_t display = 0;
      const bool accumulate = EvaluateCell(shown, &field, spread != 0 ? spread : -1, &display);
      spread = 0;
      if (display == kDisplayBlank)
        AppendField("");
      else if (field.IsText())
        AppendField(std::string(field.Text()));
      else
        AppendField(shown);
      // The conversion to a number comes after the text has been appended, because it changes the
      // field in place. A field that is not a number adds 0.
      if (accumulate) {
        ValueToNumber(field);
        mLine->AddToColumn(columnNumber, field.kind == kValueNumber ? field.payload.number : 0);
      }
      field.Clear();
    }
    if (mReport->rawText && !mLineBuffer.empty() && mLineBuffer.back() == '\t')
      mLineBuffer.pop_back();
    else
      EndLine();
    if (mReport->WritesHTML() && !mQueue.empty() && !(part.partFlags & kPartInvisible)) {
      // HTML has no canvas: the pictures and charts go with the line.
      const std::vector<CCellObject> pictures = QueueAsPictures();
      mReport->PutLine(mLineBuffer, &pictures);
      mReport->FlushCellLinks();
      mQueue.clear();
    } else {
      // The position is taken before the line is sent, because sending it may start a new page. In
      // that case the old top no longer applies and the pictures are placed from 0.
      const std::int16_t top = mReport->lineTop;
      const std::int16_t page = mReport->pageNumber;
      SendLine(&part);
      mReport->SetRuler(&mColumnRuler);
      RenderQueuedImageAndCharts(page == mReport->pageNumber ? top : 0);
    }
    AccumulateLine();
    value.Clear();
    return true;
  }
  // The text is copied into a string of its own before the value is cleared.
  const std::string line(value.Text());
  value.Clear();
  if (line.find('\t') != std::string::npos) {
    SetupColumnRuler();
    mReport->SetRuler(&mColumnRuler);
  } else {
    SetupFullWidthRuler();
    mReport->SetRuler(&mFullWidthRuler);
  }
  // An invisible heading has still been evaluated by now, so the effects of its expression remain;
  // it just prints nothing, and its pending links are flushed.
  if (part.partFlags & kPartInvisible) {
    mReport->FlushCellLinks();
    return true;
  }
  // An empty heading is an empty line on every destination.
  if (line.empty())
    mReport->NewLine();
  else
    mReport->PutLine(line + "\n");
  mReport->FlushCellLinks();
  return true;
}

/*
 * Turns one chart text into list rows, and draws and prints from those same rows. SetText alone
 * fills the text, the template flag and the line offsets. The row methods then cut their line out
 * of the text afresh on each call through Line, and RowKind decides how that line is read.
 * DrawCell and PrintList both go through RowKind, RowCode and RowDescription, so screen and paper
 * agree on what a row says. Page Setup and Print share one set of print options kept in the
 * document, when there is one.
 */
#include "recwin/accounts_setup_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "foundation/log.h"
#include "import/chart_template.h"
#include "output/preview_shower.h"
#include "platform/drawing/graphics.h"
#include "platform/window/device_context.h"
#include "output/print_options.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "server/document_files.h"
#include "ui/framework/bartender.h"
#include "ui/framework/form.h"
#include "ui/framework/wait_cursor.h"

namespace {

constexpr std::int32_t kColumnWidth = 400, kIndent = 8, kDescriptionOffset = 90, kAccountOffset = 12;
// Fields of an account line: the heading flag of a template and of a plain chart.
constexpr std::size_t kTemplateHeadingField = 7, kPlainHeadingField = 14, kFirstTaxField = 8;
constexpr std::size_t kRowTextLimit = 255;

constexpr COLORREF kHeadingColour = RGBColour(0, 0, 128);
constexpr COLORREF kCommentColour = RGBColour(102, 102, 102);
constexpr COLORREF kHeadingOnlyColour = RGBColour(140, 70, 0);

constexpr std::int16_t kBoldStyle = 0x1, kItalicStyle = 0x2;
constexpr std::int16_t kPrintedCodeWidth = 90;

// The field of a tab-separated line; empty past its last.
std::string_view Field(std::string_view line, std::size_t index) {
  // Each pass steps over one tab, so an index past the last field ends in an empty view and not in
  // an error. In "FIXED\tFixed Assets\tFA", index 1 starts at offset 6.
  std::size_t start = 0;
  for (std::size_t n = 0; n < index; ++n) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return {};
    start = tab + 1;
  }
  // For the last field find returns npos. The subtraction then leaves a very large count, which
  // substr cuts down to the end of the line.
  return line.substr(start, line.find('\t', start) - start);
}

// Rounds to the nearest pixel: 90 at a scale of 1.5 gives 135.
std::int32_t Scaled(std::int32_t pixels, double scale) { return static_cast<std::int32_t>(std::lround(pixels * scale)); }

RepColour Rep(COLORREF colour) {
  // A COLORREF holds red in its lowest byte, then green, then blue, so RGBColour(140, 70, 0)
  // becomes {140, 70, 0, 0}.
  return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
          static_cast<std::uint8_t>((colour >> 16) & 0xFF), 0};
}

// A ruler of one tab across the page in a text style and colour.
CRepRuler TextRuler(std::int16_t style, COLORREF colour) {
  CRepRuler ruler;
  CRepTab tab;
  tab.width = -1;
  tab.style = style;
  tab.textColour = Rep(colour);
  ruler.AddTab(tab);
  return ruler;
}

}  // namespace

void CAccSetupPreviewList::Install(CView* enclosure, CForm* form, const Rect& place, double scale,
                                   std::uint8_t hSizing, std::uint8_t vSizing, std::int16_t item) {
  // Kept for DrawCell, whose offsets must grow by the same factor as the column width set here.
  mScale = scale;
  ColumnTable table;
  RecordListColumn column;
  column.width = static_cast<std::int16_t>(Scaled(kColumnWidth, scale));
  table.columns.push_back(column);
  table.stretch = 0;
  Setup(enclosure, form, form, place, std::move(table), 0, item, hSizing, vSizing);
  selection.flags |= kListSingle;
}

// Replaces the whole chart. The rows are kept as offsets into mText, so text and offsets must
// change together. The template flag has to be known before the loop, because it selects both the
// line ends and the test on the country's column.
void CAccSetupPreviewList::SetText(std::string text, char effectiveLetter) {
  mText = std::move(text);
  mLineStarts.clear();
  mTemplate = IsChartTemplate(mText);
  // The country columns follow the heading flag. For the line "FBT ... 0\tF\t-", field 8 is "F"
  // and field 9 is "-", so the letter N, which reads field 9, drops the account.
  const std::size_t column = kFirstTaxField + std::size_t(ChartTemplateColumn(effectiveLetter));
  for (std::size_t start = 0; start < mText.size();) {
    std::size_t end = mText.find_first_of(mTemplate ? "\n" : "\r\n", start);
    if (end == std::string::npos) end = mText.size();
    const std::string_view line(mText.data() + start, end - start);
    // Empty lines and directives get no offset, so row numbers count shown lines and not lines of
    // the text. The start > 0 test below spares the template's first line, which holds column
    // titles and stays as row 0.
    bool shown = !line.empty() && line[0] != '>';
    // A template's account that the country's column leaves out.
    if (shown && mTemplate && start > 0 && line[0] != '/' && line[0] != '#') shown = Field(line, column) != "-";
    if (shown) mLineStarts.push_back(start);
    start = end + 1;
    // Takes a carriage return and line feed as one line end. The size test comes first because
    // after an unterminated last line both start and end lie outside the characters of the text.
    if (start < mText.size() && mText[end] == '\r' && mText[start] == '\n') ++start;
  }
  topRow = 0;
  // The base list learns the new count once the offsets are complete, since a row may be asked for
  // from then on.
  RowCountChanged(static_cast<std::int32_t>(mLineStarts.size()));
  Refresh();
}

// A row out of range gives an empty line, which RowKind reports as a plain account with an empty
// code and description.
std::string CAccSetupPreviewList::Line(std::int32_t row) const {
  if (row < 0 || std::size_t(row) >= mLineStarts.size()) return {};
  const std::size_t start = mLineStarts[std::size_t(row)];
  const std::size_t end = mText.find_first_of("\r\n", start);
  return mText.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The order of the tests matters: the header and marked lines are settled by their first
// character, and what is left is read as an account. A missing or empty flag field makes atoi
// return 0, so a short line such as "SETUP\tSetup\tCA\t\tG" is an ordinary account.
ChartRowKind CAccSetupPreviewList::RowKind(std::int32_t row) const {
  const std::string line = Line(row);
  if (mTemplate && row == 0 && IsChartTemplate(line)) return ChartRowKind::kHeader;
  if (!line.empty() && line[0] == '#') return ChartRowKind::kHeading;
  if (!line.empty() && line[0] == '/') return ChartRowKind::kComment;
  const std::string flag(Field(line, mTemplate ? kTemplateHeadingField : kPlainHeadingField));
  return std::atoi(flag.c_str()) != 0 ? ChartRowKind::kHeadingOnlyAccount : ChartRowKind::kAccount;
}

std::string CAccSetupPreviewList::GetText(std::int32_t row, std::int16_t) {
  const std::string line = Line(row);
  const std::size_t tab = line.find('\t');
  // With a single tab the inner find gives npos and the whole line is taken. "#Assets\t\t" is cut
  // before its second tab to "#Assets\t", and the trailing tab is removed below.
  std::string text = line.substr(0, tab == std::string::npos ? tab : line.find('\t', tab + 1));
  if (text.size() > kRowTextLimit) text.resize(kRowTextLimit);
  if (!text.empty() && text.back() == '\t') text.pop_back();
  return text;
}

std::string CAccSetupPreviewList::RowCode(std::int32_t row) const {
  const std::string line = Line(row);
  switch (RowKind(row)) {
    case ChartRowKind::kHeader:
      return {};
    case ChartRowKind::kHeading:
    case ChartRowKind::kComment:
      // RowKind gives these kinds only to a line with a first character, so substr(1) stays in
      // range. "/A small chart.\t\t" gives "A small chart.", and a bare "#" gives an empty text.
      return std::string(Field(std::string_view(line).substr(1), 0));
    default:
      return std::string(Field(line, 0));
  }
}

std::string CAccSetupPreviewList::RowDescription(std::int32_t row) const {
  const ChartRowKind kind = RowKind(row);
  if (kind != ChartRowKind::kAccount && kind != ChartRowKind::kHeadingOnlyAccount) return {};
  // Field returns a view into the temporary line, so the text is copied into a string before that
  // line is destroyed.
  return std::string(Field(Line(row), 1));
}

void CAccSetupPreviewList::DrawCell(std::int32_t row, std::int16_t, const Rect& cell) {
  const ChartRowKind kind = RowKind(row);
  if (kind == ChartRowKind::kHeader) return;
  CWindowDC* dc = Dc();
  const FontSpec before = dc ? dc->Font() : FontSpec{};
  // Each text starts from the font found on entry with only its style replaced, so one row's bold
  // or italic doesn't carry into the next. In an inactive window one grey replaces the row's
  // colour but the style stays.
  const auto draw = [&](const std::string& text, std::int32_t left, COLORREF colour, std::uint16_t style) {
    if (text.empty()) return;
    if (dc) {
      FontSpec font = before;
      font.style = style;
      dc->SelectFont(font);
    }
    SetForeColour(IsActive() ? colour : kListInactiveText, 1.0f);
    const Rect place{left, cell.top, cell.right - 4, cell.bottom};
    DrawText(text.data(), static_cast<std::int16_t>(std::min(text.size(), kRowTextLimit)), place, 'L');
  };
  const std::int32_t left = cell.left + Scaled(kIndent, mScale);
  switch (kind) {
    case ChartRowKind::kHeading:
      draw(RowCode(row), left, kHeadingColour, kFontBold);
      break;
    case ChartRowKind::kComment:
      draw(RowCode(row), left, kCommentColour, kFontItalic);
      break;
    default: {
      const bool headingOnly = kind == ChartRowKind::kHeadingOnlyAccount;
      const COLORREF colour = headingOnly ? kHeadingOnlyColour : RowTextColour(0);
      const std::uint16_t style = headingOnly ? kFontBold : 0;
      draw(RowCode(row), left, colour, style);
      // Ordinary accounts have their description 12 pixels further in than heading-only ones: 102
      // against 90 before scaling. The code starts at the same place in both.
      const std::int32_t offset = kDescriptionOffset + (headingOnly ? 0 : kAccountOffset);
      draw(RowDescription(row), left + Scaled(offset, mScale), colour, style);
    }
  }
  if (dc) dc->SelectFont(before);
}

void CAccSetupPreviewList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command != kPageSetupCommand) {
    CListPane::DoCommand(command, a, b);
    return;
  }
  // Without a document the dialog still runs on default options, but the outcome is not kept. A
  // cancelled dialog returns before anything is saved.
  CXDataFile* file = GetDocumentResourceFile();
  CPrintOptions options;
  if (file) options.Load(file, kChartPreviewPrintOptions);
  CReport report;
  report.Setup(ReportTitle().c_str(), &options.printRecord, &options.margins);
  if (!report.PageSetup()) return;
  options.printRecord = report.printRecord;
  if (file) options.Save(file, kChartPreviewPrintOptions);
}

void CAccSetupPreviewList::UpdateMenus() {
  CListPane::UpdateMenus();
  EnableMenuCommand(kPageSetupCommand);
}

void CAccSetupPreviewList::Print(bool, bool) {
  // The options the document keeps for the preview; without a document the defaults.
  CXDataFile* file = GetDocumentResourceFile();
  CPrintOptions options;
  if (file) options.Load(file, kChartPreviewPrintOptions);
  ChartPrintRequest request;
  request.destination = options.destination;
  // The options are written back only after a completed print, so one that was stopped or couldn't
  // open its output leaves the stored ones alone.
  if (PrintList(request) && file) options.Save(file, kChartPreviewPrintOptions);
}

// Sends the rows to one report, choosing a ruler for each by its kind. The rulers are laid out
// before the report opens, and the first error or a user's abort ends the loop.
bool CAccSetupPreviewList::PrintList(const ChartPrintRequest& request) {
  CReport report;
  report.Setup(ReportTitle().c_str(), nullptr, nullptr);
  report.outputFile = request.outputFile;
  report.textResult = request.textResult;
  CRepRuler accounts;
  CRepTab code;
  code.width = kPrintedCodeWidth;
  accounts.AddTab(code);
  CRepTab description;
  description.width = -1;
  accounts.AddTab(description);
  CRepRuler headings = TextRuler(kBoldStyle, kHeadingColour);
  CRepRuler comments = TextRuler(kItalicStyle, kCommentColour);
  for (CRepRuler* ruler : {&accounts, &headings, &comments}) report.LayoutColumns(*ruler);
  if (!report.OpenReport(request.destination, 1)) return false;
  bool stopped = false;
  for (std::int32_t row = 0; row < Rows() && !stopped; ++row) {
    const ChartRowKind kind = RowKind(row);
    if (kind == ChartRowKind::kHeader) continue;
    const bool account = kind == ChartRowKind::kAccount || kind == ChartRowKind::kHeadingOnlyAccount;
    report.SetRuler(account ? &accounts : kind == ChartRowKind::kHeading ? &headings : &comments);
    // The tab moves an account's description to the second column, as in "EQUIP\tOffice
    // Equipment\n". The heading and comment rulers have a single tab, so those rows send only
    // their text.
    report.PutLine(account ? RowCode(row) + "\t" + RowDescription(row) + "\n" : RowCode(row) + "\n");
    if (report.errorCode == 0) {
      SpinBusyCursor();
      // An abort is recorded as a report error, so the line below ends the loop for both causes.
      // It is not asked for once an error is set, which keeps the first error.
      if (UserWantsAbort()) report.errorCode = kReportCancelled;
    }
    stopped = report.errorCode != 0;
  }
  // The report holds pointers to rulers local to this method, so they are detached before it
  // closes. CloseReport is told whether the rows were completed.
  report.SetRuler(nullptr);
  report.CloseReport(!stopped);
  if (stopped) return false;
  // The spool document is already finished here, so failing to show it is only logged and the
  // print still counts as done.
  if (request.destination == kReportPreview && !ShowSpoolPreview(report.spoolPath, report.title))
    LogMessage("[INFO] the chart's preview spool document is %s", report.spoolPath.c_str());
  return true;
}

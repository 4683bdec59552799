// CAccSetupPreviewList: the chart preview of the Accounts QuickSetup window. It keeps one
// chart text and the offsets of the lines it shows. A template (its text begins with "!")
// is shown in the tax-code column of one country: directives and the accounts that column
// leaves out ("-") are not shown; a minimal chart shows every line but its directives.
// Headings are drawn in the heading style, comments in the comment style (both without
// their first character), accounts as code and description, heading-only accounts in a
// colour of their own; the template's header row is not drawn. It prints as a report with
// the same styles. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/list_pane.h"

// What a row of the preview is.
enum class ChartRowKind { kHeader, kHeading, kComment, kAccount, kHeadingOnlyAccount };

// Where the preview prints: a report destination (reports/report_device.h), with the file
// or the text in memory the destination writes to.
struct ChartPrintRequest {
  std::int32_t destination = 0;
  std::string outputFile;
  std::string* textResult = nullptr;
};

class CAccSetupPreviewList : public CListPane {
 public:
  // Binds the pane in place of the window's preview item: one text column 400 pixels
  // wide (scaled), left aligned.
  void Install(CView* enclosure, CForm* form, const Rect& place, double scale, std::uint8_t hSizing,
               std::uint8_t vSizing, std::int16_t item);

  // Shows a chart text from its first row: a template in the column of the effective
  // country letter (the tax already named as the country names it), any other text as a
  // minimal chart with carriage-return line ends.
  void SetText(std::string text, char effectiveLetter);
  const std::string& Text() const { return mText; }

  // The row's line up to its second tab (code and description), at most 255 bytes,
  // without a trailing tab.
  std::string GetText(std::int32_t row, std::int16_t column) override;
  ChartRowKind RowKind(std::int32_t row) const;
  // The texts a row shows: the heading's or comment's text, or an account's code and
  // description.
  std::string RowCode(std::int32_t row) const;
  std::string RowDescription(std::int32_t row) const;

  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  // Print prints every row (PrintList with the options of the document); Page Setup runs
  // the report's page set-up on them.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Print(bool highlightedOnly, bool subtotal) override;
  bool PrintsOwnReport() const override { return true; }
  // Prints the rows as a report of two tab stops (the second 90 points in), headings and
  // comments in their styles; false when the output could not be opened or was stopped.
  bool PrintList(const ChartPrintRequest& request);

 private:
  // The row's line without its line end.
  std::string Line(std::int32_t row) const;
  std::string mText;
  std::vector<std::size_t> mLineStarts;  // the offset of each row's line in mText
  bool mTemplate = false;
  double mScale = 1.0;
};

// The print options the preview keeps in the document.
constexpr std::int16_t kChartPreviewPrintOptions = 199;

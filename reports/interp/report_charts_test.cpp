// Pictures, barcodes, QR codes and charts in report lines: the PDF a report writes is
// rendered by an independent reader (pdftoppm) and scanned (zbarimg), and text output keeps
// the room the objects take.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "reports/interp/report_run_test_util.h"

namespace interp_test {
namespace {

constexpr std::int16_t kDisplayBarcode = 4;
constexpr std::int16_t kDisplayChart = 2;
constexpr char kChartTable[] = "Month\tSales\tCosts|L\nJan\t120\t80\nFeb\t340\t150\nMar\t280\t190";

class ReportObjectsTest : public ReportRunTest {
 protected:
  // The first page of the PDF in output as a picture at that resolution.
  std::unique_ptr<ImageSurface> RenderFirstPage(int dpi) {
    const std::string folder = MakeScratchFolder();
    std::ofstream(folder + "/report.pdf", std::ios::binary) << output;
    RunOracle({"pdftoppm", "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-singlefile", "-png",
               folder + "/report.pdf", folder + "/page"});
    std::ifstream in(folder + "/page.png", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return DecodeImage(bytes.str());
  }

  // What zbarimg reads in the first page, sorted.
  std::vector<std::string> ScanFirstPage() {
    const std::string folder = MakeScratchFolder();
    std::ofstream(folder + "/report.pdf", std::ios::binary) << output;
    RunOracle({"pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-singlefile", "-png", folder + "/report.pdf",
               folder + "/page"});
    std::vector<std::string> found;
    std::istringstream lines(RunOracle({"zbarimg", "--quiet", folder + "/page.png"}).value_or(""));
    for (std::string line; std::getline(lines, line);) found.push_back(line);
    std::sort(found.begin(), found.end());
    return found;
  }
};

CRGCell DisplayCell(std::int32_t part, std::int32_t column, const std::string& text, std::int16_t display) {
  CRGCell cell = MakeCell(part, column, text);
  cell.display = display;
  cell.alignment = 'L';
  return cell;
}

TEST_F(ReportObjectsTest, BarcodeCellsPrintCodesAScannerReads) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "QR", "", 150), MakeColumn(0, "Bars", "", 250), MakeColumn(0, "Note", "", 100)};
  doc.parts = {MakePart(kPartHeading, "Codes"), MakePart(kPartHeading), MakePart(kPartHeading, "After the codes")};
  ASSERT_TRUE(doc.AddCell(DisplayCell(2, 1, "qrcode:INV-42 pay 10.50", kDisplayBarcode)));
  ASSERT_TRUE(doc.AddCell(DisplayCell(2, 2, "ABC-12345", kDisplayBarcode)));
  ASSERT_TRUE(doc.AddCell(MakeCell(2, 3, "beside")));
  ASSERT_TRUE(RunReport(doc, 202, 202, ReportParams(), kReportPDF)) << terp->alertDetail;
  EXPECT_EQ(ScanFirstPage(), (std::vector<std::string>{"CODE-128:ABC-12345", "QR-Code:INV-42 pay 10.50"}));

  // Text output prints the rest of the line, not the codes' texts.
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_NE(output.find("beside"), std::string::npos);
  EXPECT_EQ(output.find("qrcode:"), std::string::npos);
}

TEST_F(ReportObjectsTest, ChartPartAndChartCellDrawInThePage) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Left", "", 300), MakeColumn(0, "Right", "", 200)};
  doc.parts = {MakePart(kPartHeading, "Sales chart"), MakePart(kPartChart, kChartTable),
               MakePart(kPartHeading, "Below the chart")};
  ASSERT_TRUE(RunReport(doc, 202, 202, ReportParams(), kReportPDF)) << terp->alertDetail;
  std::unique_ptr<ImageSurface> page = RenderFirstPage(72);
  ASSERT_TRUE(page);
  // The chart's columns are drawn in colour; the text alone is black on white.
  int coloured = 0;
  for (int y = 0; y < page->Height(); ++y)
    for (int x = 0; x < page->Width(); ++x) {
      const std::uint32_t p = page->Pixel(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++coloured;
    }
  EXPECT_GT(coloured, 2000);
  const std::string folder = MakeScratchFolder();
  std::ofstream(folder + "/chart.pdf", std::ios::binary) << output;
  const std::string text = RunOracle({"pdftotext", "-layout", folder + "/chart.pdf", "-"}).value_or("");
  // The chart's labels and legend come out as text, and the next line comes after them.
  for (const char* word : {"Jan", "Mar", "Sales", "Costs"}) EXPECT_NE(text.find(word), std::string::npos) << word;
  EXPECT_GT(text.find("Below the chart"), text.find("Jan"));

  // As Chart in a cell: the cell's value is the table; in text the chart takes lines.
  doc.parts = {MakePart(kPartHeading), MakePart(kPartHeading, "Below")};
  ASSERT_TRUE(doc.AddCell(DisplayCell(1, 1, kChartTable, kDisplayChart)));
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_GT(output.find("Below"), 10u) << output;
  ASSERT_TRUE(RunReport(doc, 202, 202, ReportParams(), kReportPDF)) << terp->alertDetail;
  std::ofstream(folder + "/cell.pdf", std::ios::binary) << output;
  const std::string cellText = RunOracle({"pdftotext", "-layout", folder + "/cell.pdf", "-"}).value_or("");
  EXPECT_NE(cellText.find("Feb"), std::string::npos) << cellText;
}

TEST_F(ReportObjectsTest, ChartWithoutNumbersDrawsNothingAndRuns) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Left", "", 300)};
  doc.parts = {MakePart(kPartChart, "just a title"), MakePart(kPartHeading, "still runs")};
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_EQ(output, "still runs\r\n");
}

}  // namespace
}  // namespace interp_test

/*
 * Drives CReport through its text, HTML, PDF, XML spool, printer and e-mail outputs and checks
 * what comes out, together with the rulers that lay out its columns. The usual path is Setup, then
 * destination fields such as outputFile, textResult or pdfData, then OpenReport, a ruler, the
 * lines, and CloseReport, whose argument says whether the output is to be delivered. Results are
 * mostly read back after the close, from golden files, by string searches or through external
 * tools. Reports work through plain pointers to rulers and result strings that the tests own, so
 * these must live as long as the report uses them. Device tests write into a folder made for each
 * test, while the mail tests send through the server of their base fixture.
 */
#include "reports/report_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <memory>
#include <string>
#include <vector>

#include "accounting/tax_table.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "documents/picture_test_util.h"
#include "output/mail_test_util.h"
#include "output/mail_values.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "reports/golden_file_test_util.h"
#include "reports/report_preferences.h"
#include "storage/file_test_util.h"
#include "storage/temp_folder.h"

namespace {

using golden_file::Golden;
using golden_file::ReadFile;

// The demo every destination gets: a heading registered on default ruler 162, aged
// balances that overflow the page, a centred title, a wrapping description on ruler 202
// and a boxed line. Callers set the destination fields first.
void WriteDemoReport(CReport& report, std::int32_t kind) {
  // NewDefaultRuler returns the ruler and fills this string with the matching column titles, tab
  // separated and ending in a line break. The titles are then handed to SetPageHeading below with
  // a second copy of ruler 162, so the heading does not share the ruler that the rows use.
  std::string heading;
  std::unique_ptr<CRepRuler> aged = NewDefaultRuler(162, &heading);
  // Comes before OpenReport, while the page shape can still follow the width. The footer test
  // makes no such call and gets a portrait page.
  report.CheckPageFit(aged->TotalWidth());
  report.shadingMode = -3;
  // ASSERT_TRUE leaves just this helper when it fails, not the test that called it, which is why
  // the function returns void and why callers check errorCode or the output themselves afterwards.
  ASSERT_TRUE(report.OpenReport(kind, 0));
  report.SetPageHeading(NewDefaultRuler(162, nullptr), heading);
  report.PrintLine("Aged %s", "Receivables");
  report.SetRuler(aged.get());
  // 150 rows are enough for a second page, which the PDF test counts on. Row 2, for example,
  // passes 21.0, -2.5, 0.0, 200.0, 0.3 and 223.8, so the golden files cover a negative amount and
  // a zero going through %& as well as plain amounts. A change to the count or the factors changes
  // both golden files.
  for (int i = 1; i <= 150; ++i) {
    report.Printf("C%d\tCustomer %d\t\t%$\t%$\t%&\t%$\t%$\t%$\n", i, i, i * 10.5, -i * 1.25, 0.0, i * 100.0,
                  i * 0.15, i * 111.9);
  }
  std::unique_ptr<CRepRuler> invoice = NewDefaultRuler(202, nullptr);
  // Replaces the aged ruler as the current one. Both rulers are held by local owners up to the end
  // of the function, past CloseReport, because the report was given plain pointers to them.
  report.SetRuler(invoice.get());
  report.Printf("%d\t%s\t%s\t%$\t%$\t%$\n", 3, "WIDGET",
                "A long description of the widget that needs more than one line of the description "
                "column to be shown whole on the page",
                12.5, 0.0, 37.5);
  // The report already points to this ruler, so the flag is set on it in place and applies from
  // the next line, with no second SetRuler. The line before it stays unboxed.
  invoice->rulerFlags |= kTabBoxed;
  // The tabs put "Total" in column 2, the description, and 37.5 in column 5, the extension,
  // counting from 0. The amount matches 3 widgets at 12.50.
  report.Printf("\t\tTotal\t\t\t%$\n", 37.5);
  report.PrintRule(1.0f, 0);
  report.CloseReport(true);
}

// Gives each device test its own folder under the private temporary one. The random suffix keeps
// tests running at the same time from meeting in the same folder, so fixed names such as
// "logo.pdf" can be used again in several tests.
class ReportDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process-wide flag, set before a test opens its first report.
    HeadlessFlag = true;
    mFolder = PrivateTempFolder() + "report-" + RandomNameSuffix();
    std::filesystem::create_directories(mFolder);
  }
  // Removes the folder with its contents, so tests need not delete what they wrote through Path().
  // Output placed elsewhere, such as a temporary text report, has to be removed by the test
  // itself.
  void TearDown() override { std::filesystem::remove_all(mFolder); }
  std::string Path(const char* name) const { return mFolder + "/" + name; }

  std::string mFolder;
};

// The in-memory text is compared with the golden file, and the text file is then compared with the
// in-memory text. One golden file thus covers both destinations and also proves them equal byte
// for byte.
TEST_F(ReportDeviceTest, TextDestinationsMatchTheGoldenFile) {
  // Declared outside the block because the report is given its address and fills it. The block
  // ends the report's life before the text is compared.
  std::string text;
  {
    CReport report;
    report.Setup("Aged Receivables", nullptr, nullptr);
    report.textResult = &text;
    WriteDemoReport(report, kReportTextInMemory);
    EXPECT_EQ(report.errorCode, 0);
  }
  EXPECT_EQ(text, Golden("demo_report.txt", text));

  CReport file;
  file.Setup("Aged Receivables", nullptr, nullptr);
  file.outputFile = Path("aged.txt");
  WriteDemoReport(file, kReportTextFile);
  EXPECT_EQ(ReadFile(Path("aged.txt")), text);
}

// Plain text is characters: its destinations measure in character cells and make no
// drawing surface; HTML measures its fonts only for rows holding pictures, so it makes one
// only then; PDF and the spool measure the fonts they show.
TEST_F(ReportDeviceTest, TextDestinationsMeasureInCharacterCells) {
  // One row for each destination: the kind asked for, the file name (empty for kinds that need
  // none), whether widths count as character cells, and whether a drawing surface exists after a
  // plain row. The row with kReportTextFile and "a.html" behaves as HTML, because the name's
  // ending decides.
  struct Case {
    std::int32_t kind;
    const char* file;
    bool cells;
    bool surface;
  } cases[] = {{kReportTextFile, "a.txt", true, false},    {kReportTextInMemory, "", true, false},
               {kReportTemporaryText, "", true, false},    {kReportTextFile, "a.html", false, false},
               {kReportHTMLFile, "b.html", false, false},  {kReportPDF, "c.pdf", false, true},
               {kReportXMLSpool, "d.xml", false, true}};
  for (const Case& c : cases) {
    std::string text;
    CReport report;
    report.Setup("Cells", nullptr, nullptr);
    report.textResult = &text;
    if (*c.file) report.outputFile = Path(c.file);
    ASSERT_TRUE(report.OpenReport(c.kind, 0)) << c.kind << c.file;
    EXPECT_EQ(report.MeasuresInCharacterCells(), c.cells) << c.kind << c.file;
    // The surface is checked after a row has been printed, since HTML makes its surface on demand.
    // A plain row must not bring one into being.
    report.Printf("a\tb\n");
    EXPECT_EQ(report.GetGraphics() != nullptr, c.surface) << c.kind << c.file;
    report.CloseReport(true);
    // Measuring in cells belongs to the open report: closing ends it even for the text kinds that
    // had it a moment before.
    EXPECT_FALSE(report.MeasuresInCharacterCells()) << c.kind << c.file;
    // A temporary text report picks its own file name and puts it in outputFile, outside this
    // test's folder, so TearDown would not remove it.
    if (c.kind == kReportTemporaryText) std::remove(report.outputFile.c_str());
  }
}

// The golden files cover text and PDF, so the HTML is checked in two other ways: xmllint must
// accept the whole page, and two pieces of the style sheet must be present. The second half checks
// that OpenReport changes outputKind itself when the file name ends in ".htm".
TEST_F(ReportDeviceTest, HTMLIsValidAndCarriesTheCellStyles) {
  CReport report;
  report.Setup("Aged Receivables", nullptr, nullptr);
  report.outputFile = Path("aged.html");
  WriteDemoReport(report, kReportHTMLFile);
  ASSERT_EQ(report.errorCode, 0);
  const std::optional<std::string> lint = RunOracle({"xmllint", "--html", "--noout", Path("aged.html")});
  ASSERT_TRUE(lint) << "xmllint refused the HTML";
  const std::string html = ReadFile(Path("aged.html"));
  EXPECT_NE(html.find("font-family: \"Verdana\", sans-serif;"), std::string::npos);
  EXPECT_NE(html.find("td.boxed, td.bboxed"), std::string::npos);

  // A ".htm" name given to a text export makes it HTML.
  CReport named;
  named.Setup("Aged", nullptr, nullptr);
  named.outputFile = Path("named.htm");
  ASSERT_TRUE(named.OpenReport(kReportTextFile, 0));
  EXPECT_EQ(named.outputKind, kReportHTMLFile);
  named.CloseReport(true);
}

// The document's company names the footer beside the page number.
struct StCompany : MTaxDocumentSettings {
  StCompany() { SetTaxDocumentSettings(this); }
  ~StCompany() override { SetTaxDocumentSettings(nullptr); }
  std::string CompanyName() override { return "Duvi Orchards"; }
};

TEST_F(ReportDeviceTest, PdfPagesCarryHeadingsFootersAndTheSameLines) {
  StCompany company;
  CReport report;
  report.Setup("Aged Receivables", nullptr, nullptr);
  // The printed date would differ from run to run, and the extracted text is compared with a
  // golden file.
  report.printDate = false;
  report.outputFile = Path("aged.pdf");
  WriteDemoReport(report, kReportPDF);
  ASSERT_EQ(report.errorCode, 0);
  EXPECT_EQ(PdfPages(Path("aged.pdf")), 2);
  // If pdftotext gives no result, the text becomes empty and the page searches below report it,
  // instead of an exception from reading an empty optional.
  const std::string text = RunOracle({"pdftotext", "-layout", Path("aged.pdf"), "-"}).value_or("");
  EXPECT_EQ(text, Golden("demo_report_pdf.txt", text));
  // Every page has the title, the column headings and its number after the company's name.
  for (const char* page : {"Duvi Orchards - Page 1", "Duvi Orchards - Page 2"})
    EXPECT_NE(text.find(page), std::string::npos) << page;
  EXPECT_EQ(text.find("Brantovale"), std::string::npos) << "the program's name is no company's";

  // Into memory: the bytes come back and no file stays.
  std::string bytes;
  CReport memory;
  memory.Setup("Aged Receivables", nullptr, nullptr);
  // With pdfData set and no outputFile, the PDF is returned in this string when the report closes.
  // This report leaves printDate alone, so just the leading "%PDF-" is compared and not the whole
  // content.
  memory.pdfData = &bytes;
  WriteDemoReport(memory, kReportPDF);
  EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
}

// The footer's printed date and time and its page number are measured to fit, never cut
// short with an ellipsis, on a full page and on a narrow one.
TEST_F(ReportDeviceTest, TheFooterPrintsTheWholeDateAndPageNumber) {
  // A portrait page (no wide ruler widens it), with and without the unposted notice.
  for (const bool unposted : {false, true}) {
    CReport report;
    report.Setup("Trial Balance", nullptr, nullptr);
    report.includesUnposted = unposted;
    report.outputFile = Path("footer.pdf");
    ASSERT_TRUE(report.OpenReport(kReportPDF, 0));
    // 80 lines are enough to reach a second page, so the footer is checked on a page that filled
    // up and on the last one, which did not.
    for (int i = 1; i <= 80; ++i) report.PrintLine("Line %d", i);
    report.CloseReport(true);
    ASSERT_EQ(report.errorCode, 0);
    const std::string text = RunOracle({"pdftotext", "-layout", Path("footer.pdf"), "-"}).value_or("");
    SCOPED_TRACE(unposted);
    EXPECT_EQ(text.find("\u2026"), std::string::npos) << text;
    // The date with its time to the second, the whole notice and the page number, on every
    // page; "Printed: " leads the date where there is room for it.
    if (!unposted) EXPECT_NE(text.find("Printed: "), std::string::npos) << text;
    for (const char* page : {"1", "2"}) {
      // The pattern ties the parts of one footer line together, in order: the end of the time, the
      // unposted notice if there is one, then the page number at the end of the line. "[^\\n]*"
      // lets other text stand before "Page" but keeps the match from running into the next line,
      // where a different page's number could satisfy it.
      const std::regex footer(std::string("\\d:\\d\\d:\\d\\d [AP]M") +
                              (unposted ? " +\\* may include unposted items - subject to change or omissions \\*" : "") +
                              " +[^\\n]*Page " + page + " *\\n");
      EXPECT_TRUE(std::regex_search(text, footer)) << page << "\n" << text;
    }
  }
}

// A report's 10-point text is 10 points in its PDF (a word's box is the font's ascent and
// descent, about 1.2 times its size), and decimal cells of one number format line up on
// their separators: the second cell of a line as the first.
TEST_F(ReportDeviceTest, PdfTextIsItsPointSizeAndDecimalsLineUp) {
  CReport report;
  report.Setup("Sizes", nullptr, nullptr);
  report.printDate = false;
  report.outputFile = Path("sizes.pdf");
  ASSERT_TRUE(report.OpenReport(kReportPDF, 0));
  CRepRuler ruler;
  // Two equal columns of 120 points, aligned on the decimal separator. The first row is positive
  // in both and the second has a parenthesis in the first column, so one pair of rows shows both
  // the distance between columns and the room kept at the right.
  for (int i = 0; i < 2; ++i) {
    CRepTab tab;
    tab.width = 120;
    tab.alignment = 'D';
    tab.numberFormat = 3;  // negatives in parentheses: the sample is ".00)"
    ruler.AddTab(tab);
  }
  report.SetRuler(&ruler);
  report.PutLine("2.00\t3.00\n");
  report.PutLine("(4.00)\t5.00\n");
  report.CloseReport(true);
  ASSERT_EQ(report.errorCode, 0);

  std::map<std::string, PdfWord> byText;
  // Keyed by text, so a word that occurs twice keeps its last box. The four numbers are all
  // different for that reason, which lets each lookup below find one known cell.
  for (const PdfWord& word : PdfWords(Path("sizes.pdf"))) byText[word.text] = word;
  for (const char* number : {"2.00", "3.00", "(4.00)", "5.00"}) ASSERT_TRUE(byText.count(number)) << number;
  const double height = byText["2.00"].yMax - byText["2.00"].yMin;
  EXPECT_GT(height, 10.0);
  EXPECT_LT(height, 12.5) << "a 10-point font";
  // Each column's numbers end at the same place relative to their column.
  EXPECT_NEAR(byText["3.00"].xMax - byText["2.00"].xMax, 120, 0.5);
  // Both are positive numbers in the second column, on rows whose first cells differ in form. The
  // parenthesis in the first cell of the second row must not move the column after it.
  EXPECT_NEAR(byText["5.00"].xMax - byText["3.00"].xMax, 0, 0.5);
  EXPECT_LT(byText["2.00"].xMax, byText["(4.00)"].xMax) << "room is kept for the parenthesis";
}

// A logo heading: the picture, with the next line below it; without a picture (or on text)
// the company name in 18-point type, the cell's size kept for what follows.
TEST_F(ReportDeviceTest, PrintLogoDrawsThePictureOrTheCompanyNameLarge) {
  if (!HaveTool("pdftotext") || !HaveTool("pdfimages")) GTEST_SKIP() << "poppler's tools are not installed";
  const std::string logo = picture_test::Fixture("logo.png");  // 40 x 30
  ASSERT_FALSE(logo.empty());
  double belowName = 0;
  // The order matters: the pass without a picture records where "Next" starts under the name, and
  // the pass with the picture compares against that. Turned round, the comparison would be made
  // with the initial 0 and prove nothing.
  for (const bool withPicture : {false, true}) {
    CReport report;
    report.Setup("Logo", nullptr, nullptr);
    // Without title, date and page number the page holds just the logo or name and the next line,
    // so a word found in the PDF cannot come from a heading or footer.
    report.printTitle = report.printDate = report.printPageNumbers = false;
    report.outputFile = Path("logo.pdf");
    ASSERT_TRUE(report.OpenReport(kReportPDF, 0));
    report.NewRuler();
    report.PrintLogo(withPicture ? logo : std::string(), "Duvi Widgets");
    report.PutLine("Next\n");
    report.CloseReport(true);
    ASSERT_EQ(report.errorCode, 0);
    std::map<std::string, PdfWord> byText;
    for (const PdfWord& word : PdfWords(Path("logo.pdf"))) byText[word.text] = word;
    const std::string images = RunOracle({"pdfimages", "-list", Path("logo.pdf")}).value_or("");
    ASSERT_TRUE(byText.count("Next"));
    const double nextHeight = byText["Next"].yMax - byText["Next"].yMin;
    // A 10-point word is about 12 points high and an 18-point one over 18, so the limit of 12.5
    // tells whether the large type was left on for the line after the name.
    EXPECT_LT(nextHeight, 12.5) << "the report's size after the heading";
    if (withPicture) {
      EXPECT_NE(images.find("image"), std::string::npos) << images;
      EXPECT_FALSE(byText.count("Duvi"));
      EXPECT_GT(byText["Next"].yMin, belowName) << "below the 30-point picture, lower than below the name";
    } else {
      EXPECT_EQ(images.find("image"), std::string::npos) << images;
      ASSERT_TRUE(byText.count("Duvi"));
      EXPECT_GT(byText["Duvi"].yMax - byText["Duvi"].yMin, 18.0) << "18-point type";
      EXPECT_GT(byText["Next"].yMin, byText["Duvi"].yMax - 1);
      belowName = byText["Next"].yMin;
    }
  }
}

// The box of a page's pixels near the colour (within 40 a channel), empty when none are.
Rect ColouredBox(ImageSurface& page, std::uint32_t rgb) {
  // Starts inside out, with left and top at the page's size and right and bottom at 0, so the
  // first matching pixel sets all four sides. If nothing matches it stays that way, and its width
  // and height come out negative.
  Rect box{page.Width(), page.Height(), 0, 0};
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) {
      const std::uint32_t p = page.Pixel(x, y);
      bool near = true;
      // Compares the three low bytes one at a time and ignores the top byte. The tolerance takes
      // in edge pixels that the renderer has blended slightly: against 0xD0, which is 208, values
      // from 168 to 248 pass.
      for (int shift : {0, 8, 16}) near = near && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= 40;
      if (!near) continue;
      // Right and bottom are one past the last matching pixel, so right - left is the width
      // itself. A single pixel at x = 5 gives left 5, right 6 and width 1.
      box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
  return box;
}

// A metafile logo is drawn at its frame's size (50 x 25 mm: 142 x 71 points) where the first
// tab's alignment puts it, with the next line below it and no company name; a spool carries
// it as an emf element; an e-mail attachment (PDF once open) prints the name instead.
TEST_F(ReportDeviceTest, AMetafileLogoIsDrawnAtItsFrameSize) {
  if (!HaveTool("pdftotext") || !HaveTool("pdftoppm")) GTEST_SKIP() << "poppler's tools are not installed";
  const std::string logo = picture_test::Fixture("logo.emf");
  ASSERT_FALSE(logo.empty());
  for (const char alignment : {'L', 'C', 'R'}) {
    CReport report;
    report.Setup("Logo", nullptr, nullptr);
    report.printTitle = report.printDate = report.printPageNumbers = false;
    report.outputFile = Path("logo.pdf");
    ASSERT_TRUE(report.OpenReport(kReportPDF, 0));
    // NewRuler returns the ruler it has made current, and the alignment of its first tab is what
    // PrintLogo follows. It has to be set before the logo is printed.
    report.NewRuler()->tabs.front().alignment = alignment;
    report.PrintLogo(logo, "Duvi Widgets");
    report.PutLine("Next\n");
    const Rect paper = report.paperRect;
    const auto margins = report.margins;
    report.CloseReport(true);
    ASSERT_EQ(report.errorCode, 0);
    std::map<std::string, PdfWord> byText;
    for (const PdfWord& word : PdfWords(Path("logo.pdf"))) byText[word.text] = word;
    EXPECT_FALSE(byText.count("Duvi")) << alignment;
    // At 72 dots an inch one pixel is one point, so the boxes measured in the image can be
    // compared directly with page coordinates. With -singlefile the tool adds ".png" to the name
    // given and no page number, which is the file read next.
    ASSERT_TRUE(RunOracle({"pdftoppm", "-r", "72", "-png", "-singlefile", Path("logo.pdf"), Path("logo")}));
    std::unique_ptr<ImageSurface> page = DecodeImage(picture_test::FileBytes(Path("logo.png")));
    ASSERT_TRUE(page);
    // The logo has a large red area and a blue bar across it. The red box gives the picture's size
    // and place, while the blue one shows that the inside of the picture was drawn and scaled with
    // it.
    const Rect red = ColouredBox(*page, 0xD02020), blue = ColouredBox(*page, 0x2040D0);
    // 50 mm is 50 / 25.4 x 72 = 141.7 points and 25 mm is 70.9, which round to 142 and 71. Two
    // pixels are allowed for the renderer's edges.
    EXPECT_NEAR(red.right - red.left, 142, 2) << alignment;
    EXPECT_NEAR(red.bottom - red.top, 71, 2) << alignment;
    EXPECT_NEAR((blue.top + blue.bottom) / 2.0, (red.top + red.bottom) / 2.0, 2) << "the bar across its middle";
    const double printLeft = margins[0], printRight = (paper.right - paper.left) - margins[2];
    // Left alignment starts at the left margin, right alignment ends at the right one, and
    // centring splits what the 142 points leave of the printable width. With a printable span from
    // 54 to 558, say, the three would be 54, 235 and 416.
    const double expectedLeft = alignment == 'L' ? printLeft
                                : alignment == 'C' ? (printLeft + printRight - 142) / 2
                                                   : printRight - 142;
    EXPECT_NEAR(red.left, expectedLeft, 3) << alignment;
    ASSERT_TRUE(byText.count("Next"));
    EXPECT_GT(byText["Next"].yMin, red.bottom - 1) << alignment;
  }
  {
    CReport report;
    report.Setup("Logo", nullptr, nullptr);
    report.outputFile = Path("logo.xml");
    ASSERT_TRUE(report.OpenReport(kReportXMLSpool, 0));
    report.NewRuler();
    report.PrintLogo(logo, "Duvi Widgets");
    report.CloseReport(true);
    const std::string spool = picture_test::FileBytes(Path("logo.xml"));
    // The match holds iterators into the spool text, so that text must be a named variable that
    // outlives it and not a temporary. The lambda lets the result be const although regex_search
    // fills it in.
    const std::smatch found = [&] {
      std::smatch m;
      std::regex_search(spool, m, std::regex("<emf b=\"(-?\\d+)\" r=\"(-?\\d+)\" t=\"(-?\\d+)\" l=\"(-?\\d+)\">([0-9a-f]+)</emf>"));
      return m;
    }();
    ASSERT_FALSE(found.empty()) << spool;
    // The groups follow the attribute order in the pattern: 1 is b, 2 is r, 3 is t and 4 is l. The
    // width is therefore group 2 less group 4, and the height group 1 less group 3.
    EXPECT_EQ(std::stoi(found[2]) - std::stoi(found[4]), 142);
    EXPECT_EQ(std::stoi(found[1]) - std::stoi(found[3]), 71);
    // Two hexadecimal digits stand for each byte, so a text twice the file's length means the
    // metafile was carried whole.
    EXPECT_EQ(found[5].str().size(), 2 * logo.size());
    EXPECT_EQ(spool.find("Duvi"), std::string::npos);
  }
  {
    CReport report;
    report.Setup("Logo", nullptr, nullptr);
    report.printTitle = report.printDate = report.printPageNumbers = false;
    ASSERT_TRUE(report.OpenReport(kReportEmail, 0));
    report.NewRuler();
    report.PrintLogo(logo, "Duvi Widgets");
    EXPECT_LT(report.lineTop, 40) << "one line of text, not the 71 points of the picture";
    // Closing without delivery ends the report with no mail sent, as the test is about the heading
    // and not the sending.
    report.CloseReport(false);
  }
}

// Covers the three ways a report can end without output: an error code set while lines are being
// printed, a write that fails at the end, and a close asked to deliver nothing. In each case the
// destination must look as if the report had not been run.
TEST_F(ReportDeviceTest, FailedOrCancelledOutputDeliversNothing) {
  for (std::int32_t kind : {kReportPDF, kReportTextFile, kReportHTMLFile, kReportXMLSpool}) {
    // The name has no extension, so the text kind stays text and is not turned into HTML by its
    // file name.
    const std::string path = Path(("out" + std::to_string(kind)).c_str());
    CReport report;
    report.Setup("Cancelled", nullptr, nullptr);
    report.outputFile = path;
    ASSERT_TRUE(report.OpenReport(kind, 0)) << kind;
    report.Printf("a\tb\n");
    // Set directly by the caller, as a cancel would do. Later printing must be harmless, and even
    // CloseReport(true) may not deliver, because the error code outweighs its argument.
    report.errorCode = kReportCancelled;
    report.Printf("after the cancel\n");
    report.CloseReport(true);
    EXPECT_FALSE(std::filesystem::exists(path)) << kind;
  }
  // A text file the disk cannot take whole: the report fails (an error, not a success with
  // its file gone) and leaves no part of the file.
  {
    const std::string path = Path("full.txt");
    CReport report;
    report.Setup("Full", nullptr, nullptr);
    report.outputFile = path;
    ASSERT_TRUE(report.OpenReport(kReportTextFile, 0));
    report.Printf("%s\n", std::string(200, 'x').c_str());
    {
      // The line is 200 characters, well over the limit of 64 bytes, so the write cannot finish.
      // The limit lasts just for the close: held any longer it would also bear on files that the
      // test program writes afterwards.
      const StFileSizeLimit limit(64);
      report.CloseReport(true);
    }
    EXPECT_NE(report.errorCode, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  std::string text = "untouched";
  CReport memory;
  memory.Setup("Cancelled", nullptr, nullptr);
  memory.textResult = &text;
  ASSERT_TRUE(memory.OpenReport(kReportTextInMemory, 0));
  memory.Printf("partial\n");
  // The error code is still clear here. The false argument alone must keep the partial text out of
  // the caller's string.
  memory.CloseReport(false);
  EXPECT_EQ(text, "untouched");
}

TEST_F(ReportDeviceTest, RefusedKindsAndBrokenCallingOrder) {
  // A new report for each kind, because a refused OpenReport leaves its error code set and a later
  // call on the same report would be refused for that alone. The last check on the unnamed report
  // below shows this: a text file is opened and still fails.
  for (std::int32_t kind : {7, 12, 13, 99}) {
    CReport report;
    report.Setup("x", nullptr, nullptr);
    EXPECT_FALSE(report.OpenReport(kind, 0)) << kind;
  }
  CReport unnamed;
  unnamed.Setup("x", nullptr, nullptr);
  EXPECT_FALSE(unnamed.OpenReport(kReportXMLSpool, 0));  // needs the caller's file
  EXPECT_FALSE(unnamed.OpenReport(kReportTextFile, 0));   // errorCode is pending now

  // Writing to a closed report is logged and ends the operation, not the process.
  CReport closed;
  closed.Setup("x", nullptr, nullptr);
  closed.Printf("never\n");
  EXPECT_EQ(closed.errorCode, kReportCancelled);
}

// Fixes the arithmetic between paper, margins, body height and the lines left, on a page of known
// size.
TEST_F(ReportDeviceTest, PageGeometryFigures) {
  CReport report;
  report.Setup("Geometry", nullptr, nullptr);
  report.printTitle = false;
  report.margins = {54, 72, 54, 72};
  // Set before the report is opened, so the figures do not depend on a printer's or the platform's
  // default paper.
  report.fixedPaperRect = report.fixedPageRect = Rect{0, 0, 576, 800};
  ASSERT_TRUE(report.OpenReport(kReportPDF, 0) == false);  // no file named: refused
  // The refusal above left an error pending. It must be cleared before the same report can be
  // opened again.
  report.errorCode = 0;
  report.outputFile = Path("geometry.pdf");
  ASSERT_TRUE(report.OpenReport(kReportPDF, 0));
  report.BeginPage();
  // The paper is 800 high and the margins above and below take 72 each, leaving 656. The body is
  // 20 less than that.
  EXPECT_EQ(report.bodyHeight, 636);
  CRepRuler ruler;
  CRepTab tab;
  tab.width = 50;
  ruler.AddTab(tab);
  report.SetRuler(&ruler);
  // Taken from the report once the ruler is set, and not written as a number, so the checks hold
  // for whatever height the fonts give.
  const std::int16_t h = report.DeviceLineHeight();
  // Integer division drops the part line at the bottom. If h were 12, 616 / 12 would give 51 and
  // so 50 lines; with two reserved lines, as checked next, 48.
  EXPECT_EQ(report.LinesLeft(), (636 - 20) / h - 1);
  report.reservedLines = 2;
  EXPECT_EQ(report.LinesLeft(), (636 - 20) / h - 3);
  report.ForcePageBreak();
  EXPECT_LE(report.LinesLeft(), 0);  // no line is left on the page
  report.CloseReport(true);

  CReport tight;
  tight.Setup("Geometry", nullptr, nullptr);
  tight.margins = {54, 400, 54, 300};
  tight.outputFile = Path("tight.pdf");
  ASSERT_TRUE(tight.OpenReport(kReportPDF, 0));
  tight.BeginPage();
  // The margins take 700 of the page's height, and the body must still come out at 216 and not at
  // the little that would be left.
  EXPECT_EQ(tight.bodyHeight, 216);
  tight.CloseReport(true);
}

// A tab with a negative width is the stretch column. SetRuler gives it what the other columns
// leave of the printable width and moves the tabs after it, whether the report is open or not. The
// minimum of 200 holds just for a closed report, so the two states differ on a narrow page.
TEST_F(ReportDeviceTest, StretchColumnTakesTheWidthLeft) {
  struct Case {
    std::int32_t leftRightMargin;  // printable width 576 - 2 x margin
    bool open;
    std::int16_t expected;
  };
  // 468 wide: 328 open or closed; 300 wide: 160 open, 200 closed (never below 200).
  for (Case c : {Case{54, true, 328}, Case{54, false, 328}, Case{138, true, 160}, Case{138, false, 200}}) {
    CReport report;
    std::array<std::int32_t, 4> margins{c.leftRightMargin, 72, c.leftRightMargin, 72};
    // Setup takes the margins by pointer, in the order left, top, right, bottom, the second and
    // fourth being the 72s here.
    report.Setup("Stretch", nullptr, &margins);
    std::string text;
    report.textResult = &text;
    if (c.open) {
      ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
    }
    CRepRuler ruler;
    for (std::int16_t width : {60, -99, 80}) {
      CRepTab tab;
      tab.width = width;
      ruler.AddTab(tab);
    }
    // Before SetRuler a negative width counts by its size: 60 + 99 = 159. The other columns take
    // 60 + 80 = 140, so SetRuler turns the -99 into 468 - 140 = 328 on the wide page and 300 - 140
    // = 160 on the narrow one when open, and the last tab then starts at 60 plus that width.
    EXPECT_EQ(ruler.tabs[2].start, 159);
    report.SetRuler(&ruler);
    EXPECT_EQ(ruler.tabs[1].width, c.expected);
    EXPECT_EQ(ruler.tabs[2].start, 60 + c.expected);
    EXPECT_EQ(report.stretchColumn, 1);
    if (c.open) report.CloseReport(true);
  }
}

// A caller whose rulers go away sets none: the device keeps no pointer into them, and a
// page break after that makes a ruler of its own (a kept pointer was read after the free).
TEST_F(ReportDeviceTest, ANullRulerLeavesNoneCurrent) {
  CReport report;
  report.Setup("Gone", nullptr, nullptr);
  std::string text;
  report.textResult = &text;
  ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
  {
    auto ruler = std::make_unique<CRepRuler>();
    CRepTab tab;
    tab.width = 100;
    ruler->AddTab(tab);
    report.SetRuler(ruler.get());
    EXPECT_EQ(report.CurrentRuler(), ruler.get());
    // Must come before the block ends, because the ruler is freed there and the report holds a
    // plain pointer to it.
    report.SetRuler(nullptr);
    EXPECT_EQ(report.CurrentRuler(), nullptr);
  }
  // With no ruler current, the break and the line after it have to manage alone. The text lacks a
  // line break at its end and must still arrive when the report closes.
  report.ForcePageBreak();
  report.PutLine("after");
  report.CloseReport(true);
  EXPECT_NE(text.find("after"), std::string::npos);
}

// LineHeight is the text height plus room for the lines drawn. A box asked for by the ruler adds 4
// and one asked for by a tab adds 6, so the same flag counts differently by where it is set. A
// ruler without tabs has no font to measure and gives 16.
TEST_F(ReportDeviceTest, RulerLineHeightGrowsWithItsRules) {
  CReport report;
  report.Setup("Rules", nullptr, nullptr);
  std::string text;
  report.textResult = &text;
  ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
  // Builds a fresh ruler for every measurement, so flags from one case cannot carry over to the
  // next, and varies nothing but the two flag fields.
  auto measure = [&](std::int16_t rulerFlags, std::int16_t tabFlags) {
    CRepRuler ruler;
    CRepTab tab;
    tab.width = 100;
    tab.flags = tabFlags;
    ruler.AddTab(tab);
    ruler.rulerFlags = rulerFlags;
    return ruler.LineHeight(report);
  };
  const std::int16_t plain = measure(0, 0);
  EXPECT_GT(plain, 0);
  EXPECT_EQ(measure(kTabBoxed, 0), plain + 4);
  EXPECT_EQ(measure(0, kTabUnderline), plain + 1);
  EXPECT_EQ(measure(0, kTabDoubleUnderline), plain + 3);
  EXPECT_EQ(measure(0, kTabBoxed), plain + 6);
  CRepRuler empty;
  EXPECT_EQ(empty.LineHeight(report), 16);
  report.CloseReport(true);
}

// The middle column is 4 wide and is dropped together with its tab unless keepNarrowColumns is
// set. A carriage return inside a cell becomes a vertical tab, and the line end becomes a carriage
// return and line feed, unless rawText asks for the text as given. A line without an end gets none
// added.
TEST_F(ReportDeviceTest, TextLinesDropNarrowColumnsUnlessKept) {
  struct Case {
    bool keepNarrow;
    bool raw;
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {false, false, "A\tB\tC\n", "A\tC\r\n"},
      {true, false, "A\tB\tC\n", "A\tB\tC\r\n"},
      {true, false, "one\rtwo\tx\n", "one\vtwo\tx\r\n"},
      {true, true, "one\rtwo\tx\n", "one\rtwo\tx\n"},
      {true, false, "open", "open"},
  };
  for (const Case& c : cases) {
    CReport report;
    report.Setup("Text", nullptr, nullptr);
    report.keepNarrowColumns = c.keepNarrow;
    report.rawText = c.raw;
    std::string text;
    report.textResult = &text;
    ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
    CRepRuler ruler;
    for (std::int16_t width : {100, 4, 100}) {
      CRepTab tab;
      tab.width = width;
      ruler.AddTab(tab);
    }
    report.SetRuler(&ruler);
    report.PutLine(c.line);
    report.CloseReport(true);
    EXPECT_EQ(text, c.expected) << c.line;
  }
}

// Checks the conversions that Printf adds or treats in its own way, along with some ordinary ones,
// by the text that comes out.
TEST_F(ReportDeviceTest, PrintfConversions) {
  struct Case {
    std::string expected;
    std::function<void(CReport&)> write;
  };
  // Pascal strings, for the "#" forms: %#s prints one as text, and %#$ puts one before an amount.
  Str255 prefix;
  StringToPStr("NZ$", prefix);
  Str255 word;
  StringToPStr("pascal", word);
  // The unknown %q prints nothing. %#$ takes two arguments, the amount first and then its prefix,
  // so the 3.0 after them goes to the next conversion; a wrong order would shift each later
  // argument. With %&, 0.000001 counts as nothing and leaves the cell blank, while -0.00001 is
  // printed as 0.00 without a sign.
  const Case cases[] = {
      {"7 x 42 %\tpascal\r\n", [&](CReport& r) { r.Printf("%d %c %ld %%\t%#s\n", 7, 'x', 42, word); }},
      {"2.50|\r\n", [&](CReport& r) { r.Printf("%0.2f|%q\n", 2.5); }},
      {"\t\t12.50\r\n", [&](CReport& r) { r.Printf("\t\t%$\n", 12.5); }},
      {"\t\tNZ$ 12.50\t3.00\r\n", [&](CReport& r) { r.Printf("\t\t%#$\t%$\n", 12.5, prefix, 3.0); }},
      {"\t\t\t0.00\r\n", [&](CReport& r) { r.Printf("\t\t%&\t%&\n", 0.000001, -0.00001); }},
  };
  for (const Case& c : cases) {
    CReport report;
    report.Setup("Printf", nullptr, nullptr);
    report.keepNarrowColumns = true;
    std::string text;
    report.textResult = &text;
    ASSERT_TRUE(report.OpenReport(kReportTextInMemory, 0));
    CRepRuler ruler;
    // The amounts in the cases stand after two tabs, so they land in the last two columns, which
    // share number format 3.
    for (std::int32_t format : {-1, 0, 3, 3}) {
      CRepTab tab;
      tab.width = 100;
      tab.numberFormat = format;
      ruler.AddTab(tab);
    }
    report.SetRuler(&ruler);
    c.write(report);
    report.CloseReport(true);
    EXPECT_EQ(text, c.expected);
  }
}

// Each case sets one tab and looks for the cell it must produce. A box replaces the separate
// overline and underline classes. A background appears just with kTabShaded and not when the
// colour is white, and a font size is written for 12 but not for the usual 10. Style 1 gives bold,
// both in the style and as a tag, and style 2 gives italic.
TEST_F(ReportDeviceTest, HTMLCellsByFlagsAndStyle) {
  struct Case {
    std::int16_t flags;
    std::int16_t size;
    std::int16_t style;
    RepColour back;
    const char* expected;
  };
  const Case cases[] = {
      {kTabOverline | kTabUnderline, 10, 0, kRepTabGrey, "<td class=\"oscore uscore\" width=100 valign=TOP style=\"color: #000000;\">x</td>"},
      {kTabBoxed | kTabUnderline, 10, 0, kRepTabGrey, "<td class=\"boxed\" width=100"},
      {kTabShaded, 12, 1, RepColour{255, 255, 255, 0}, "style=\"color: #000000;font-size: 12px;font-weight: 700;\"><B>x</B>"},
      {kTabShaded, 10, 2, kRepTabGrey, "style=\"color: #000000;background: #e8e8e8;font-style: italic;\">"},
  };
  for (const Case& c : cases) {
    CReport report;
    report.Setup("Cells", nullptr, nullptr);
    report.outputFile = Path("cells.html");
    ASSERT_TRUE(report.OpenReport(kReportHTMLFile, 0));
    CRepRuler ruler;
    CRepTab tab;
    tab.width = 100;
    tab.flags = c.flags;
    tab.fontSize = c.size;
    tab.style = c.style;
    tab.backColour = c.back;
    ruler.AddTab(tab);
    report.SetRuler(&ruler);
    report.PutLine("x\n");
    report.CloseReport(true);
    const std::string html = ReadFile(Path("cells.html"));
    EXPECT_NE(html.find(c.expected), std::string::npos) << c.expected << "\n" << html;
  }
  EXPECT_EQ(CReport::HTMLEscapeCellText("", 0), "&nbsp;");
  EXPECT_EQ(CReport::HTMLEscapeCellText("a<b>&\rc", 0), "a&lt;b&gt;&amp;<br>c");
  // A two-byte character begins at byte 990, just where long text is cut. Keeping its first byte
  // alone would leave invalid UTF-8 in the page.
  const std::string cut = CReport::HTMLEscapeCellText(std::string(990, 'a') + "\xC3\xA9z", 0);
  EXPECT_EQ(cut, std::string(990, 'a'));  // cut, and the split character removed
}

TEST_F(ReportDeviceTest, SpoolDocumentCarriesPagesAndLinks) {
  CReport report;
  report.Setup("Linked", nullptr, nullptr);
  report.outputFile = Path("linked.xml");
  ASSERT_TRUE(report.OpenReport(kReportXMLSpool, 0));
  std::unique_ptr<CRepRuler> ruler = NewDefaultRuler(137, nullptr);
  report.SetRuler(ruler.get());
  // Links are set by column before the row is printed and flushed after it. A second link for the
  // same column takes the place of the first, so "example.com" must not appear in the spool.
  report.SetCellLink("https://example.com/first", 2);
  report.SetCellLink("brantovale://ledger/1000", 2);  // replaces the first
  // One cell can lead to several records. The numbers are written to the spool as one list joined
  // by commas.
  report.SetCellLinkSet(3, {4, 9, 12}, 5);
  report.Printf("1\tDI\t101\t\tA\tSales\t%$\t%$\n", 10.0, 0.0);
  report.FlushCellLinks();
  report.CloseReport(true);
  ASSERT_TRUE(RunOracle({"xmllint", "--noout", Path("linked.xml")}));
  const std::string xml = ReadFile(Path("linked.xml"));
  EXPECT_EQ(xml.find("example.com"), std::string::npos);
  EXPECT_NE(xml.find(">brantovale://ledger/1000</link>"), std::string::npos);
  EXPECT_NE(xml.find(">4,9,12</linkset>"), std::string::npos);
  EXPECT_NE(xml.find("<page"), std::string::npos);
}

// A link becomes a PDF annotation when its scheme is one of those accepted, here https and mailto.
// The scheme is matched without regard to case, and a bare file name gives no link although its
// text is still printed.
TEST_F(ReportDeviceTest, PdfLinksOnlyForSchemesThePreviewKnows) {
  CReport report;
  report.Setup("Linked", nullptr, nullptr);
  report.outputFile = Path("linked.pdf");
  ASSERT_TRUE(report.OpenReport(kReportPDF, 0));
  std::unique_ptr<CRepRuler> ruler = NewDefaultRuler(173, nullptr);
  report.SetRuler(ruler.get());
  report.SetCellLink("HTTPS://example.com/statement", 1);
  report.SetCellLink("notes.txt", 2);
  report.Printf("1000\tStatement\tnotes\n");
  report.FlushCellLinks();
  report.PutLink("mailto:accounts@example.com", 0, 2);
  report.CloseReport(true);
  ASSERT_EQ(report.errorCode, 0);
  const std::string pdf = ReadFile(Path("linked.pdf"));
  // Slashes are written in the PDF string as the octal escape \057, so the search has to use that
  // form. The capitals of the scheme are kept as the caller gave them.
  EXPECT_NE(pdf.find("/URI (HTTPS:\\057\\057example.com\\057statement)"), std::string::npos);
  EXPECT_NE(pdf.find("mailto:accounts@example.com"), std::string::npos);
  EXPECT_EQ(pdf.find("notes.txt"), std::string::npos);
  EXPECT_NE(pdf.find("/Border [ 0 0 0 ]"), std::string::npos);
}

TEST_F(ReportDeviceTest, PrinterJobsGoToTheQueueAndLeaveNoFile) {
  // Counts the entries of the private temporary folder before and after, since a job for the
  // printer may need a file on the way there. The count must be the same even though the queue
  // refuses the job.
  const std::size_t before = std::distance(std::filesystem::directory_iterator(PrivateTempFolder()),
                                           std::filesystem::directory_iterator());
  CReport report;
  report.Setup("Printed", nullptr, nullptr);
  report.printRecord.printerName = "no-such-queue";
  ASSERT_TRUE(report.OpenReport(kReportPrinterNoDialog, 1));
  // The kind without a dialog is a way of asking. Once open, the report counts as an ordinary
  // printer report.
  EXPECT_EQ(report.outputKind, kReportPrinter);
  report.Printf("a line\n");
  report.CloseReport(true);
  EXPECT_NE(report.errorCode, 0);  // no queue of that name: the failure is reported
  const std::size_t after = std::distance(std::filesystem::directory_iterator(PrivateTempFolder()),
                                          std::filesystem::directory_iterator());
  EXPECT_EQ(after, before);
  CReport refused;
  refused.Setup("Printed", nullptr, nullptr);
  EXPECT_FALSE(refused.OpenReport(kReportPrinter, 2));  // no such dialog choice
}

// A picture is scaled to its cell's width when it is wider and keeps its proportions: 200 x 50 in
// a cell of 100 is halved to 100 x 25. One of 40 x 20 fits already and stays as it is. Bytes that
// are no picture return false and must not spoil the report, which still closes without an error.
TEST_F(ReportDeviceTest, PicturesShrinkToTheirCellNeverGrow) {
  // Makes a plain filled picture of the given size and returns its PNG bytes, so the sizes under
  // test stand in the calls themselves.
  auto png = [](int width, int height) {
    auto canvas = MakeOffscreenCanvas(width, height, false);
    canvas->SetForeColour(RGBColour(200, 0, 0), 1.0f);
    canvas->FillRect(Rect{0, 0, width, height});
    return SaveCanvasAsPNG(*canvas);
  };
  CReport report;
  report.Setup("Pictures", nullptr, nullptr);
  report.outputFile = Path("pictures.pdf");
  ASSERT_TRUE(report.OpenReport(kReportPDF, 0));
  CRepRuler ruler;
  CRepTab tab;
  tab.width = 100;
  ruler.AddTab(tab);
  report.SetRuler(&ruler);
  CReport::PictureSize size;
  ASSERT_TRUE(report.DrawPictureCell(png(200, 50), 0, &size));
  EXPECT_EQ(size.width, 100);
  EXPECT_EQ(size.height, 25);
  ASSERT_TRUE(report.DrawPictureCell(png(40, 20), 0, &size));
  EXPECT_EQ(size.width, 40);
  EXPECT_EQ(size.height, 20);
  EXPECT_FALSE(report.DrawPictureCell("not a picture", 0, &size));
  report.CloseReport(true);
  EXPECT_EQ(report.errorCode, 0);
  EXPECT_EQ(PdfPages(Path("pictures.pdf")), 1);
}

// Each call gives the caller a ruler of its own with a new identity, copied from the cached table
// entry. Changing one cannot affect a later one, and an entry that has left the cache is rebuilt
// with the same tabs. An unknown number gives null.
TEST(DefaultRulers, CopiesOfTheTableWithNewIdentities) {
  std::string heading;
  std::unique_ptr<CRepRuler> first = NewDefaultRuler(202, &heading);
  ASSERT_TRUE(first);
  EXPECT_EQ(heading, "Qty\tItem\tDescription\tUnit Price\tDiscount\tExtension\n");
  ASSERT_EQ(first->tabs.size(), 6u);
  EXPECT_EQ(first->tabs[2].width, -300);
  EXPECT_EQ(first->tabs[2].flags, kTabWrap);
  EXPECT_EQ(first->tabs[3].alignment, 'D');
  EXPECT_EQ(first->tabs[3].numberFormat, 1);
  // Starts add up the widths before them, a stretch column counting by its size: the description
  // starts at 110, and 110 + 300 = 410.
  EXPECT_EQ(first->tabs[3].start, 410);
  first->tabs[0].width = 1;  // a caller's change never reaches the cache
  std::unique_ptr<CRepRuler> again = NewDefaultRuler(202, nullptr);
  EXPECT_EQ(again->tabs[0].width, 40);
  EXPECT_NE(again->identity, first->identity);
  // Seven kinds push the oldest out of the six cached; the result is the same.
  for (std::int16_t kind : {128, 129, 130, 131, 132, 133, 134}) EXPECT_TRUE(NewDefaultRuler(kind, nullptr));
  EXPECT_EQ(NewDefaultRuler(202, nullptr)->tabs, again->tabs);
  EXPECT_FALSE(NewDefaultRuler(999, nullptr));
}

// AddTab and SetTabWidth keep every start equal to the sum of the sizes before it: 62 + 99 = 161,
// and with the last tab 161 + 50 = 211. SetTabWidth moves the tabs that follow, so widths changed
// through it need no further step.
TEST(RepRuler, TabsFollowOneAnother) {
  CRepRuler ruler;
  CRepTab tab;
  tab.width = 62;
  ruler.AddTab(tab);
  tab.width = -99;
  ruler.AddTab(tab);
  tab.width = 50;
  ruler.AddTab(tab);
  EXPECT_EQ(ruler.tabs[2].start, 161);
  EXPECT_EQ(ruler.TotalWidth(), 211);
  ruler.tabs.pop_back();
  EXPECT_EQ(ruler.TotalWidth(), 62 - 99);  // start + width, the width still negative
  ruler.SetTabWidth(0, 70);
  EXPECT_EQ(ruler.tabs[1].start, 70);
}

}  // namespace

namespace {

// A report for e-mail, as from its settings' Email output: the recipient the run names, or
// whom the Mail Attachment window addresses, gets its PDF through SMTP; a window closed
// without sending sends nothing and leaves no PDF behind.
class ReportMailTest : public mail_test::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    StartServer("");
  }
  void TearDown() override {
    // The window is installed for the whole program, so it is taken out before the fixture goes
    // and cannot answer for a later test.
    InstallMailAttachmentWindow(nullptr);
    MailServerTest::TearDown();
  }
  // Runs a one-line report for e-mail; recipient "null": none named by the run.
  void MailReport(const std::string& recipient) {
    CReport report;
    report.Setup("Sales Summary", nullptr, nullptr);
    report.recipient = recipient;
    ASSERT_TRUE(report.OpenReport(kReportEmail, 0));
    report.PutLine("Sales\t12.00\n");
    report.CloseReport(true);
    // Expected in every case here, including the window closed without sending: declining to send
    // is no error of the report.
    EXPECT_EQ(report.errorCode, 0);
  }
  static int Attachments() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PrivateTempFolder()))
      count += entry.path().filename().string().rfind("Sales Summary ", 0) == 0;
    return count;
  }
};

// Decides what the window installed below answers. It stands at namespace scope so that the lambda
// can read it without a capture, and the test changes it between runs.
bool sSendFromWindow = true;

TEST_F(ReportMailTest, AReportForEmailGoesThroughTheMailWindowAndSmtp) {
  InstallMailAttachmentWindow([](SpoolMail& mail) {
    mail.recipients = "ann@c.example";
    mail.subject = "Monthly figures";
    return sSendFromWindow;
  });
  sSendFromWindow = true;
  MailReport("null");
  ASSERT_EQ(server->Messages().size(), 1u) << testing::PrintToString(log.lines());
  std::string description = smtp_test::DescribeMessage(server->MessagePath(1));
  EXPECT_NE(description.find("Subject: Monthly figures\n"), std::string::npos) << description;
  EXPECT_NE(description.find("Attachment: Sales Summary.pdf application/pdf"), std::string::npos) << description;
  // A recipient the run names needs no window; the subject is the report's title.
  MailReport("bob@d.example");
  ASSERT_EQ(server->Messages().size(), 2u) << testing::PrintToString(log.lines());
  description = smtp_test::DescribeMessage(server->MessagePath(2));
  EXPECT_NE(description.find("Subject: Sales Summary\n"), std::string::npos) << description;
  // Cancelled in the window: nothing goes and no PDF stays.
  sSendFromWindow = false;
  // Mailed PDFs stay in the folder, so the cancelled run is judged by the count not growing, not
  // by an empty folder.
  const int before = Attachments();
  EXPECT_GE(before, 2) << "the PDFs mailed stay until the program ends";
  MailReport("null");
  EXPECT_EQ(server->Messages().size(), 2u);
  EXPECT_EQ(Attachments(), before);
}

}  // namespace

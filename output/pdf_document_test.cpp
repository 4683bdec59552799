// The canvas's PDF mode read back with poppler: texts in order (pdftotext), page size and
// count (pdfinfo), embedded fonts (pdffonts), and pages rendered by pdftoppm against the
// same scenes drawn on an image. Spool files replayed into PDF jobs.
#include "output/pdf_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "output/canvas.h"
#include "output/canvas_test_scene.h"
#include "output/spool_file.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "storage/temp_folder.h"
#include "storage/xml_writer.h"

namespace {

using namespace canvas_test;

constexpr Rect kLetter{0, 0, 612, 792};

// Each test writes to its own randomly named file, so tests running side by side do not share
// output. TearDown also removes the ".png" that Render leaves beside the PDF; either file may be
// missing, as the result of remove is ignored.
class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override { mPath = PrivateTempFolder() + "pdf-test-" + RandomNameSuffix() + ".pdf"; }
  void TearDown() override {
    std::remove(mPath.c_str());
    std::remove((mPath + ".png").c_str());
  }
  std::string Tool(const std::vector<std::string>& argv) {
    std::optional<std::string> out = RunOracle(argv);
    // EXPECT, not ASSERT, because an ASSERT can only return from a void function. A tool that
    // fails is recorded here and gives "", so the caller goes on and its searches fail as well.
    EXPECT_TRUE(out) << argv[0] << " failed";
    return out.value_or("");
  }
  // Page 1 rendered at one pixel per point.
  std::unique_ptr<ImageSurface> Render() {
    // PDF units are 1/72 inch, so 72 dpi gives one pixel per point and tests can use canvas
    // coordinates as pixel coordinates. With -singlefile no page number is added to the output
    // name, which makes it exactly mPath + ".png".
    Tool({"pdftoppm", "-r", "72", "-png", "-singlefile", "-f", "1", mPath, mPath});
    return DecodeImage(ReadFile(mPath + ".png"));
  }
  std::string mPath;
};

void DrawText(MCanvas& canvas, const std::string& text, std::int32_t top, char alignment = kAlignLeft) {
  // The length is in bytes, not characters: "Zoë Ångström paid €12.50" is 24 characters but 29
  // bytes in UTF-8. The cast limits text to 32767 bytes.
  canvas.DrawText(text.c_str(), std::int16_t(text.size()), Rect{72, top, 540, top + 20}, alignment);
}

TEST_F(PdfTest, TextsReadBackInOrderWithEmbeddedFontsAndPageSize) {
  MCanvas canvas;
  ASSERT_TRUE(canvas.BeginPDFDocument(kLetter, kLetter, 1.0f, mPath));
  canvas.BeginCanvasPage();
  canvas.CreateFont("Arial", 12, 0);
  DrawText(canvas, "Invoice 1001", 72);
  canvas.CreateFont("Times New Roman", 10, kFontBold);
  DrawText(canvas, "Zoë Ångström paid €12.50", 100, kAlignRight);
  canvas.CreateFont("No Such Family", 10, kFontItalic);
  DrawText(canvas, "Fallback face", 130, kAlignCentre);
  canvas.BeginCanvasPage();
  canvas.CreateFont("Courier New", 9, 0);
  const std::string wrapped = "Payment is due within thirty days of the invoice date, by transfer to the account below.";
  canvas.DrawWrappedText(wrapped.c_str(), std::int16_t(wrapped.size()), Rect{72, 72, 240, 200}, kAlignLeft);
  ASSERT_TRUE(canvas.EndCanvasOutput());
  // The document is gone once the output has ended, so anything asked of it, such as
  // ElementsLeftOut, has to be read before EndCanvasOutput.
  EXPECT_EQ(canvas.PdfDocument(), nullptr);

  const std::string text = Tool({"pdftotext", "-layout", mPath, "-"});
  std::size_t at = 0;
  // Each search starts where the last match began, so the texts must come in this order. pdftotext
  // ends a page with a form feed, so "\f" in the list also proves that the wrapped paragraph is on
  // the second page. The paragraph is looked for in pieces, because its 168-point box breaks it
  // into lines.
  for (const char* expected : {"Invoice 1001", "Zoë Ångström paid €12.50", "Fallback face", "\f",
                               "Payment is due within thirty", "days of the invoice date", "transfer to the account below."}) {
    const std::size_t found = text.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << " in\n" << text;
    at = found;
  }
  const std::string info = Tool({"pdfinfo", mPath});
  EXPECT_EQ(PdfPages(mPath), 2);
  EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Brantovale"), std::string::npos) << info;
  // Every font line of pdffonts (after its two header lines) says "yes" to embedded.
  const std::string fonts = Tool({"pdffonts", mPath});
  int fontLines = 0;
  // Steps past two newlines to the first font row. With empty output both searches give npos, and
  // npos + 1 wraps to 0; the loop then does not run and the count check below fails the test.
  std::size_t line = fonts.find('\n', fonts.find('\n') + 1) + 1;
  while (line < fonts.size()) {
    const std::size_t end = fonts.find('\n', line);
    const std::string row = fonts.substr(line, end - line);
    if (!row.empty()) {
      ++fontLines;
      EXPECT_NE(row.find(" yes "), std::string::npos) << row;
    }
    line = end + 1;
  }
  // Four faces are asked for, but three rows are enough, so two requests may resolve to the same
  // font.
  EXPECT_GE(fontLines, 3) << fonts;
}

// The largest difference of one colour channel's mean over any 16 x 16 block: glyph
// rasterisers, anti-aliasing and picture smoothing differ at edges, drawing does not.
int LargestBlockDifference(ImageSurface& a, ImageSurface& b) {
  // Differences are summed with their signs, so an edge that moves slightly within a block cancels
  // out, while missing or misplaced ink does not. Example for the caller's limit of 40: 41 black
  // pixels against white give 41 * 255 / 256 = 40 and pass, 42 give 41 and fail.
  int largest = 0;
  // Only whole blocks are compared; a strip under 16 pixels at the right or bottom edge is not
  // looked at. Both images are read at the first one's coordinates, so the second must be at least
  // as large.
  for (int by = 0; by + 16 <= a.Height(); by += 16) {
    for (int bx = 0; bx + 16 <= a.Width(); bx += 16) {
      // Shifts 0, 8 and 16 pick blue, green and red; alpha is not compared.
      for (int shift = 0; shift < 24; shift += 8) {
        int sum = 0;
        for (int y = by; y < by + 16; ++y) {
          for (int x = bx; x < bx + 16; ++x) sum += int((a.Pixel(x, y) >> shift) & 0xFF) - int((b.Pixel(x, y) >> shift) & 0xFF);
        }
        largest = std::max(largest, std::abs(sum) / 256);
      }
    }
  }
  return largest;
}

// Scenes drawn on a PDF page of the image's size and rendered by poppler match the image
// rendering within a small tolerance.
TEST_F(PdfTest, RenderedPagesMatchTheImageRendering) {
  for (const Scene& scene : kScenes) {
    if (std::string(scene.name) == "shadows") continue;  // shadows are left out of PDFs
    MCanvas canvas;
    const Rect paper{0, 0, kWidth, kHeight};
    ASSERT_TRUE(canvas.BeginPDFDocument(paper, paper, 1.0f, mPath));
    canvas.BeginCanvasPage();
    scene.draw(canvas);
    ASSERT_TRUE(canvas.EndCanvasOutput()) << scene.name;
    std::unique_ptr<ImageSurface> pdf = Render();
    ASSERT_TRUE(pdf) << scene.name;
    auto image = WhiteCanvas();
    scene.draw(*image);
    // The sizes must be equal before the block comparison, which takes its bounds from the PDF
    // rendering alone.
    ASSERT_EQ(pdf->Width(), kWidth);
    ASSERT_EQ(pdf->Height(), kHeight);
    EXPECT_LE(LargestBlockDifference(*pdf, image->Image()), 40) << scene.name;
    // Setting this variable to any value, even an empty one, keeps both renderings of each scene
    // for comparison by eye.
    if (std::getenv("BV_KEEP_PDF_RENDERINGS")) {
      std::ofstream(std::string("/tmp/pdf_") + scene.name + ".png", std::ios::binary) << pdf->EncodePNG();
      std::ofstream(std::string("/tmp/img_") + scene.name + ".png", std::ios::binary) << image->Image().EncodePNG();
    }
  }
}

TEST_F(PdfTest, RectangleAtTheOriginLiesAtThePageTop) {
  MCanvas canvas;
  ASSERT_TRUE(canvas.BeginPDFDocument(kLetter, kLetter, 1.0f, mPath));
  canvas.BeginCanvasPage();
  canvas.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  canvas.FillRect(Rect{0, 0, 10, 10});
  ASSERT_TRUE(canvas.EndCanvasOutput());
  std::unique_ptr<ImageSurface> page = Render();
  ASSERT_TRUE(page);
  // The three pixels pin down the mapping: (5, 5) lies in the square, (15, 15) shows it is not
  // scaled up, and (5, 785) would be black if y were not flipped, since the square would then
  // cover rows 782 to 791.
  EXPECT_EQ(page->Pixel(5, 5), 0xFF000000u);
  EXPECT_EQ(page->Pixel(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(page->Pixel(5, 785), 0xFFFFFFFFu);
}

// Drawings the library would refuse (a full-circle pie, dash entries of 0 or above 100)
// still give a whole document.
TEST_F(PdfTest, AwkwardShapesKeepTheDocument) {
  MCanvas canvas;
  ASSERT_TRUE(canvas.BeginPDFDocument(kLetter, kLetter, 1.0f, mPath));
  canvas.BeginCanvasPage();
  canvas.SetForeColour(RGBColour(200, 0, 0), 1.0f);
  canvas.DrawArc(Rect{100, 100, 200, 200}, 0, 2 * 3.14159265358979);
  canvas.DrawArc(Rect{300, 100, 400, 200}, 1, 1);
  canvas.SetPenWidth(0.5f);
  canvas.SetPenStyle(false, true, 0, 0);
  canvas.MoveTo(72, 300);
  canvas.LineTo(500, 300);
  canvas.LineTo(500, 400);
  canvas.SetPenWidth(40.0f);
  canvas.SetPenStyle(true, false, 1, 0);
  canvas.MoveTo(72, 500);
  canvas.LineTo(500, 500);
  canvas.CreateFont("Arial", 12, 0);
  DrawText(canvas, "After the shapes", 600);
  CPdfDocument* pdf = canvas.PdfDocument();
  ASSERT_NE(pdf, nullptr);
  // A save succeeds even when elements were refused, so only this count shows that every shape was
  // really accepted.
  EXPECT_EQ(pdf->ElementsLeftOut(), 0);
  ASSERT_TRUE(canvas.EndCanvasOutput());
  EXPECT_NE(Tool({"pdftotext", mPath, "-"}).find("After the shapes"), std::string::npos);
  std::unique_ptr<ImageSurface> page = Render();
  ASSERT_TRUE(page);
  // The pixel is 20 left of and 10 below the circle's centre (150, 150), about 22 from it and well
  // inside the radius of 50. The mask drops alpha; 0xC8 is the 200 of the fore colour.
  EXPECT_EQ(page->Pixel(130, 160) & 0xFFFFFF, 0xC80000u) << "the full circle is filled";
  int inked = 0;
  // A line drawn from (72, 300) instead of the pen's (500, 300) would reach column 500 only near
  // row 400, outside these rows. The 80 rows need just over 20 inked because the line is dashed.
  for (int y = 310; y < 390; ++y) inked += page->Pixel(500, y) != 0xFFFFFFFFu;
  EXPECT_GT(inked, 20) << "the second LineTo starts from the pen";
}

TEST_F(PdfTest, UnwritablePathFailsWithoutAFile) {
  MCanvas canvas;
  const std::string path = PrivateTempFolder() + "no-such-folder/out.pdf";
  // Beginning succeeds although the folder does not exist, because the path is first written to
  // when the output ends; the failure shows there.
  ASSERT_TRUE(canvas.BeginPDFDocument(kLetter, kLetter, 1.0f, path));
  canvas.BeginCanvasPage();
  EXPECT_FALSE(canvas.EndCanvasOutput());
  EXPECT_FALSE(std::ifstream(path).good());
}

// A spool of five pages with "eject:" on page 3 and a recipient: one replay call gives pages
// 1-3 and the job's tags, the next pages 4-5; with ejects ignored one call gives all five.
TEST_F(PdfTest, SpoolReplaysIntoPdfJobs) {
  Owned<CSpoolFile> spool = MakeSpoolFileSpec(nullptr);
  ASSERT_TRUE(spool);
  {
    MCanvas canvas;
    canvas.BeginSpoolDocument(kLetter, kLetter, std::make_unique<XMLWriter>(spool.get()));
    for (int k = 1; k <= 5; ++k) {
      if (k == 1) spool->RecordFirstPageStart();
      canvas.BeginCanvasPage();
      canvas.CreateFont("Arial", 12, 0);
      DrawText(canvas, "Statement page " + std::to_string(k), 72);
      if (k == 3) {
        // One tag a line, written while page 3 is still open so that the tags belong to that page.
        const std::string meta = "mailto:ap@example.com\njob:Statement ACME\ntrnseq:77\nnamecode:ACME\neject:";
        canvas.SpoolWriter()->WriteText("x_meta", meta.data(), std::int32_t(meta.size()));
      }
      canvas.EndCanvasPage();
      spool->RecordPageEnd();
    }
    canvas.EndCanvasOutput();
    ASSERT_EQ(spool->Flush(), noErr);
  }
  std::int32_t first = 1;
  std::string jobName;
  // first is both input and output: it goes in as the page to start from and comes back as the
  // next page to replay, here 4 because the eject ends the job after page 3.
  ASSERT_EQ(spool->Replay(kLetter, kLetter, 1.0f, mPath, first, 5, &jobName), noErr);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(jobName, "Statement ACME.pdf");
  EXPECT_EQ(spool->transactionSequence, 77u);
  EXPECT_EQ(spool->nameCode, "ACME");
  EXPECT_EQ(spool->recipient, "ap@example.com");
  std::string text = Tool({"pdftotext", mPath, "-"});
  EXPECT_NE(text.find("Statement page 3"), std::string::npos);
  EXPECT_EQ(text.find("Statement page 4"), std::string::npos);

  ASSERT_EQ(spool->Replay(kLetter, kLetter, 1.0f, mPath, first, 5, nullptr), noErr);
  EXPECT_EQ(first, 6);
  // Pages 4 and 5 carry no tags, so the 77 of the previous job must not survive into this one.
  EXPECT_EQ(spool->transactionSequence, 0u);
  EXPECT_EQ(PdfPages(mPath), 2);

  spool->ignoreEjects = true;
  // The last replay left first at 6, one past the final page, so it has to be set back by hand.
  first = 1;
  ASSERT_EQ(spool->Replay(kLetter, kLetter, 1.0f, mPath, first, 5, nullptr), noErr);
  EXPECT_EQ(first, 6);
  text = Tool({"pdftotext", mPath, "-"});
  std::size_t at = 0;
  for (int k = 1; k <= 5; ++k) {
    at = text.find("Statement page " + std::to_string(k), at);
    EXPECT_NE(at, std::string::npos) << k;
  }
  spool->Delete();
}

}  // namespace

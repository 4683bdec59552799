// The canvas drawn on an image and recorded as a spool document: scenes compared with
// reference pictures made from the same fonts, the pen and text rules, and the elements
// spool mode writes.
#include "output/canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/base64.h"
#include "foundation/num_formatter.h"
#include "output/canvas_test_scene.h"
#include "platform/testing/run_tool.h"
#include "storage/file_test_util.h"
#include "storage/xml_writer.h"

namespace {

using namespace canvas_test;

class CanvasSceneTest : public ::testing::TestWithParam<Scene> {};

TEST_P(CanvasSceneTest, MatchesReferencePicture) {
  const Scene& scene = GetParam();
  auto canvas = WhiteCanvas();
  scene.draw(*canvas);
  const std::string png = SaveCanvasAsPNG(*canvas);
  const std::string path = ReferencePath(scene.name);
  if (std::getenv("BV_REGENERATE_REFERENCES")) {
    std::ofstream(path, std::ios::binary) << png;
  }
  std::unique_ptr<ImageSurface> reference = DecodeImage(ReadFile(path));
  ASSERT_TRUE(reference) << "no reference picture " << path;
  EXPECT_TRUE(SamePixels(canvas->Image(), *reference, 24)) << scene.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, CanvasSceneTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// The drawing canvas alone (what the panes and controls draw with), on a graphics of its
// own, paints every scene it can draw as its reference picture shows it, and exactly as the
// output canvas in graphics mode does.
TEST(DrawingCanvasTest, PaintsEverySceneItDrawsAsTheOutputCanvas) {
  for (const Scene& scene : kScenes) {
    if (!scene.drawingOnly) continue;
    auto output = WhiteCanvas();
    scene.draw(*output);
    ImageSurface image(kWidth, kHeight);
    Graphics graphics(image);
    MDrawingCanvas canvas;
    canvas.SetGraphics(&graphics);
    canvas.mFontScale = output->mFontScale;
    canvas.EraseRect(Rect{0, 0, kWidth, kHeight});
    scene.drawingOnly(canvas);
    EXPECT_TRUE(SamePixels(image, output->Image(), 0)) << scene.name;
    std::unique_ptr<ImageSurface> reference = DecodeImage(ReadFile(ReferencePath(scene.name)));
    ASSERT_TRUE(reference) << scene.name;
    EXPECT_TRUE(SamePixels(image, *reference, 24)) << scene.name;
  }
}

TEST(CanvasTest, EmptyTextDrawsNothingAndMeasuresZero) {
  auto canvas = WhiteCanvas();
  canvas->CreateFont("Arial", 12, 0);
  EXPECT_EQ(canvas->TextWidth("", 0), 0.0f);
  canvas->DrawText("x", 0, Rect{0, 0, kWidth, kHeight}, kAlignLeft);
  canvas->DrawWrappedText("x", 0, Rect{0, 0, kWidth, kHeight}, kAlignLeft);
  auto white = WhiteCanvas();
  EXPECT_TRUE(SamePixels(canvas->Image(), white->Image(), 0));
}

TEST(CanvasTest, NothingAttachedDrawsNothing) {
  MCanvas canvas;
  canvas.CreateFont("Arial", 12, 0);
  canvas.FillRect(Rect{0, 0, 10, 10});
  EXPECT_EQ(canvas.StringWidth(reinterpret_cast<const unsigned char*>("\x03" "abc")), 0);
  canvas.SetOrigin(5, 5);
  EXPECT_EQ(canvas.mOriginH, 0);
}

TEST(CanvasTest, HairlinePenIsOnePixelAndPaler) {
  auto canvas = WhiteCanvas();
  canvas->mPixelOffset = 0.5f;
  canvas->SetPenWidth(0.5f);
  canvas->MoveTo(0, 10);
  canvas->LineTo(100, 10);
  const std::uint32_t onLine = canvas->Image().Pixel(50, 10);
  EXPECT_NEAR(int(onLine & 0xFF), 127, 2);
  EXPECT_EQ(canvas->Image().Pixel(50, 11), 0xFFFFFFFFu);
  EXPECT_EQ(canvas->Image().Pixel(50, 9), 0xFFFFFFFFu);
}

TEST(CanvasTest, OriginMovesDrawing) {
  auto canvas = WhiteCanvas();
  canvas->SetOrigin(10, 20);
  canvas->SetForeColour(RGBColour(255, 0, 0), 1.0f);
  canvas->FillRect(Rect{10, 20, 12, 22});
  EXPECT_EQ(canvas->Image().Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas->Image().Pixel(10, 20), 0xFFFFFFFFu);
}

TEST(CanvasTest, WrappedTextBreaksAtReturnsWordsAndCharacters) {
  auto canvas = WhiteCanvas();
  canvas->CreateFont("Arial", 10, 0);
  const int line = canvas->mLineHeight;
  ASSERT_GT(line, 0);
  struct Case {
    const char* text;
    int width;
    int lines;
  } cases[] = {
      {"A\r\rB", 200, 3},                  // a carriage return alone is an empty line
      {"A\nB", 200, 1},                    // a line feed does not start a line
      {"one two three four five", 60, 3},  // whole words
      {"Supercalifragilistic", 40, 3},     // a word wider than the line
      {"W", 3, 0},                         // not even one character fits
  };
  for (const Case& c : cases) {
    Rect r{0, 0, c.width, 0};
    canvas->MeasureWrappedText(c.text, std::int16_t(std::strlen(c.text)), r, kAlignLeft);
    EXPECT_EQ(r.bottom, c.lines * line - canvas->mLeading) << c.text;
  }
}

TEST(CanvasTest, WrappedTextDrawsOneLineEvenInAShortRectangle) {
  auto canvas = WhiteCanvas();
  canvas->CreateFont("Arial", 10, 0);
  canvas->DrawWrappedText("Hello there, a second line", 26, Rect{0, 0, 80, 0}, kAlignLeft);
  int inkedRows = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (canvas->Image().Pixel(x, y) != 0xFFFFFFFFu) {
        ++inkedRows;
        break;
      }
    }
  }
  EXPECT_GT(inkedRows, 3);
  EXPECT_LT(inkedRows, canvas->mLineHeight + 2);  // the first line only
}

TEST(CanvasTest, UnknownFontFallsBackToArial) {
  auto a = WhiteCanvas();
  auto b = WhiteCanvas();
  a->CreateFont("No Such Font Family", 12, 0);
  b->CreateFont("Arial", 12, 0);
  EXPECT_EQ(a->TextWidth("Hello", 5), b->TextWidth("Hello", 5));
  EXPECT_EQ(a->mLineHeight, b->mLineHeight);
}

// Text destinations: a text is as wide as its characters in any font, a line one cell high,
// wrapping counts characters, nothing is drawn, and an attached graphics measures again.
TEST(CanvasTest, CharacterCellsMeasureCharactersInAnyFont) {
  MCanvas canvas;
  canvas.MeasureInCharacterCells();
  EXPECT_TRUE(canvas.MeasuresInCharacterCells());
  for (const float size : {8.0f, 24.0f}) {
    canvas.CreateFont("Times", size, kFontBold);
    EXPECT_EQ(canvas.TextWidth("Total", 5), 5.0f);
    EXPECT_EQ(canvas.TextWidth("Gr\xC3\xBC\xC3\x9F" "e", 7), 5.0f) << "characters, not bytes";
    EXPECT_EQ(canvas.StringWidth(reinterpret_cast<const unsigned char*>("\x03" "abc")), 3);
    EXPECT_EQ(canvas.mLineHeight, 1);
  }
  Rect r{0, 0, 14, 0};  // ten cells inside the insets
  canvas.MeasureWrappedText("one two three four", 18, r, kAlignLeft);
  EXPECT_EQ(r.bottom, 3);  // "one two", "three", "four"
  canvas.FillRect(Rect{0, 0, 10, 10});
  canvas.DrawText("x", 1, Rect{0, 0, 10, 10}, kAlignLeft);

  ImageSurface image(100, 40);
  Graphics graphics(image);
  canvas.SetGraphics(&graphics);
  EXPECT_FALSE(canvas.MeasuresInCharacterCells());
  canvas.CreateFont("Arial", 24, 0);
  EXPECT_GT(canvas.TextWidth("Total", 5), 20.0f);
  EXPECT_GT(canvas.mLineHeight, 20);
  canvas.SetGraphics(nullptr);
}

// HTML's canvas: nothing is made until something is measured; then it measures as a canvas
// on an image does, and keeps the origin and colours it had.
TEST(CanvasTest, TheReferenceWhenAskedIsMadeAtTheFirstMeasure) {
  MCanvas canvas;
  canvas.MeasureOnReferenceWhenAsked();
  canvas.SetOrigin(3, 4);
  canvas.SetForeColour(RGBColour(10, 20, 30), 1.0f);
  canvas.FillRect(Rect{0, 0, 10, 10});
  EXPECT_EQ(canvas.GetGraphics(), nullptr);
  canvas.CreateFont("Arial", 12, 0);
  ASSERT_NE(canvas.GetGraphics(), nullptr);
  EXPECT_EQ(canvas.mOriginH, 3);
  EXPECT_EQ(canvas.mOriginV, 4);
  EXPECT_EQ(canvas.GetForeColour(nullptr), RGBColour(10, 20, 30));
  auto drawn = WhiteCanvas();
  drawn->CreateFont("Arial", 12, 0);
  EXPECT_EQ(canvas.TextWidth("Hello", 5), drawn->TextWidth("Hello", 5));
  EXPECT_EQ(canvas.mLineHeight, drawn->mLineHeight);

  MCanvas measuredFirst;
  measuredFirst.MeasureOnReferenceWhenAsked();
  EXPECT_EQ(measuredFirst.TextWidth("Hello", 5), WhiteCanvas()->TextWidth("Hello", 5)) << "in the default font";
}

// Spool mode ---------------------------------------------------------------------------------

class SpoolRecording {
 public:
  SpoolRecording() {
    auto writer = std::make_unique<XMLWriter>(nullptr, true, true, true);
    writer->capture = &text;
    canvas.BeginSpoolDocument(Rect{-18, -18, 594, 774}, Rect{0, 0, 576, 756}, std::move(writer));
    canvas.BeginCanvasPage();
  }
  const std::string& Finish() {
    canvas.EndCanvasPage();
    canvas.EndCanvasOutput();
    return text;
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  MCanvas canvas;
  std::string text;
};

TEST(CanvasSpoolTest, RecordsStateOnlyWhenItChanges) {
  SpoolRecording spool;
  spool.canvas.SetForeColour(0, 1.0f);
  spool.canvas.SetForeColour(0, 1.0f);
  spool.canvas.SetPenWidth(1.0f);
  spool.canvas.SetPenStyle(false, true, 1, 0);
  spool.canvas.SetPenStyle(false, true, 1, 0);
  spool.canvas.CreateFont("Arial", 12, 0);
  spool.canvas.CreateFont("Times New Roman", 14, kFontBold);
  spool.canvas.DrawText("Total   ", 8, Rect{0, 0, 100, 20}, kAlignRight);
  spool.canvas.DrawText("", 0, Rect{0, 0, 100, 20}, kAlignLeft);
  const std::string& xml = spool.Finish();
  EXPECT_EQ(SpoolRecording::Count(xml, "<state fg=\"#ff000000\" />"), 1) << xml;
  EXPECT_EQ(SpoolRecording::Count(xml, "penWidth"), 0);
  EXPECT_EQ(SpoolRecording::Count(xml, "<state penstyle=\"dashed\" cap=\"1\" />"), 1) << xml;
  EXPECT_EQ(SpoolRecording::Count(xml, "font="), 1);
  EXPECT_NE(xml.find("<state font=\"Times New Roman\" size=\"14\" style=\"1\" leading=\"2\" />"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<text leading=\"2\" align=\"R\" b=\"20\" r=\"100\" t=\"0\" l=\"0\">Total</text>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(SpoolRecording::Count(xml, "<text"), 1);
}

TEST(CanvasSpoolTest, RecordsDocumentFramingArrowsAndPictures) {
  DecimalSeparator = ',';
  SpoolRecording spool;
  DecimalSeparator = '.';
  spool.canvas.SetOrigin(5, 5);
  spool.canvas.DrawLine(5, 5, 15, 25, true, true);
  spool.canvas.DrawLine(5, 5, 15, 25, true, false);
  spool.canvas.DrawLine(5, 5, 15, 25, false, true);
  spool.canvas.DrawLine(5, 5, 15, 25, false, false);
  spool.canvas.DrawImage(std::string("\x01\xab\xff", 3), Rect{5, 5, 10, 10}, 1);
  // A metafile, even one given as picture bytes, is spooled as what it is.
  const std::string metafile = metafile_test::BoxesMetafile(20, 10, {});
  spool.canvas.DrawImage(metafile, Rect{5, 5, 25, 15}, 1);
  const std::string& xml = spool.Finish();
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<document>\n", 0), 0u) << xml;
  EXPECT_NE(xml.find("<paperrect left=\"-18\" top=\"-18\" right=\"594\" bottom=\"774\" />"), std::string::npos);
  EXPECT_NE(xml.find("<page decimal_sep=\"44\" pageNum=\"1\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<line l=\"0\" t=\"0\" r=\"10\" b=\"20\" arrow=\"both\" />"), std::string::npos) << xml;
  EXPECT_NE(xml.find("arrow=\"end\""), std::string::npos);
  EXPECT_NE(xml.find("arrow=\"start\""), std::string::npos);
  EXPECT_NE(xml.find("<line l=\"0\" t=\"0\" r=\"10\" b=\"20\" />"), std::string::npos);
  EXPECT_NE(xml.find(">01abff</image>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<emf b=\"10\" r=\"20\" t=\"0\" l=\"0\">" + HexEncodeBytes(metafile.data(), metafile.size()) +
                     "</emf>"),
            std::string::npos)
      << xml;
}

TEST(CanvasSpoolTest, WholeScenesAreWellFormedXML) {
  SpoolRecording spool;
  for (const Scene& scene : kScenes) scene.draw(spool.canvas);
  const std::string path = MakeScratchFolder() + "/canvas_scene_spool.xml";
  std::ofstream(path, std::ios::binary) << spool.Finish();
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", path}).has_value());
  std::remove(path.c_str());
}

}  // namespace

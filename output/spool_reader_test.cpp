// The spool reader: recorded scenes play back to the pixels drawn directly, damaged
// documents are refused before anything is drawn, and the reading rules (attribute
// persistence, complete rectangles, pages, separators, links) hold.
#include "output/spool_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/num_formatter.h"
#include "output/canvas.h"
#include "output/canvas_test_scene.h"
#include "storage/xml_writer.h"

namespace {

using namespace canvas_test;

std::string Record(const Scene& scene) {
  std::string text;
  MCanvas canvas;
  auto writer = std::make_unique<XMLWriter>(nullptr, true, true, true);
  writer->capture = &text;
  canvas.BeginSpoolDocument(Rect{0, 0, kWidth, kHeight}, Rect{0, 0, kWidth, kHeight}, std::move(writer));
  canvas.BeginCanvasPage();
  scene.draw(canvas);
  canvas.EndCanvasPage();
  canvas.EndCanvasOutput();
  return text;
}

class SpoolPlaybackTest : public ::testing::TestWithParam<Scene> {};

TEST_P(SpoolPlaybackTest, PlaysBackToTheSamePixels) {
  const Scene& scene = GetParam();
  auto direct = WhiteCanvas();
  scene.draw(*direct);
  auto played = WhiteCanvas();
  std::string error;
  ASSERT_TRUE(PlaySpoolDocument(Record(scene), SpoolPlayback{played.get()}, &error)) << error;
  EXPECT_TRUE(SamePixels(direct->Image(), played->Image(), 2)) << scene.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpoolPlaybackTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpoolReaderTest, DamagedDocumentsAreRefusedAndDrawNothing) {
  const std::string whole = Record(Scene{"rectangles", Rectangles});
  const std::string cases[] = {
      "",
      "garbage",
      whole.substr(0, whole.size() / 2),
      "<page pageNum=\"1\"><rect l=\"0\" t=\"0\" r=\"50\" b=\"50\" fill=\"yes\" /></page>",
      "<document><page><rect l=\"0\" t=\"0\" r=\"50\" b=\"50\" fill=\"yes\" /></page></document><x/>",
      "<document><page><rect l=\"0\" t=\"0\" r=\"50\" b=\"50\" fill=\"yes\" /></page>",
      "<document><page><rect l=\"0\" l=\"1\" /></page></document>",
      "<!DOCTYPE d [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><document>&b;&c;</document>",
  };
  for (const std::string& text : cases) {
    auto canvas = WhiteCanvas();
    std::string error;
    EXPECT_FALSE(PlaySpoolDocument(text, SpoolPlayback{canvas.get()}, &error)) << text;
    EXPECT_FALSE(error.empty());
    auto white = WhiteCanvas();
    EXPECT_TRUE(SamePixels(canvas->Image(), white->Image(), 0)) << text;
  }
}

TEST(SpoolReaderTest, BadValuesInsideAWellFormedDocumentDrawSafely) {
  const std::string text =
      "<document><page pageNum=\"1\">"
      "<rect l=\"nan\" t=\"-1e300\" r=\"1e300\" b=\"x\" fill=\"yes\" />"
      "<roundrect l=\"0\" t=\"0\" r=\"10\" b=\"10\" radius=\"1e9\" fill=\"yes\" />"
      "<image l=\"0\" t=\"0\" r=\"10\" b=\"10\">89504e470d0a1a0a0000000d49484452ffffffffffffffff</image>"
      "<image l=\"0\" t=\"0\" r=\"10\" b=\"10\">abc</image>"
      "<builtin l=\"0\" t=\"0\" r=\"10\" b=\"10\">/etc/passwd</builtin>"
      "<unknown><rect l=\"0\" t=\"0\" r=\"50\" b=\"50\" fill=\"yes\" /></unknown>"
      "</page></document>";
  auto canvas = WhiteCanvas();
  std::string error;
  EXPECT_TRUE(PlaySpoolDocument(text, SpoolPlayback{canvas.get()}, &error)) << error;
  EXPECT_EQ(canvas->Image().Pixel(40, 40), 0xFFFFFFFFu);  // the unknown element's content is skipped
}

// A canvas that writes down the calls the reader makes.
class CallLog : public MCanvas {
 public:
  void FillRect(const Rect& r) override { Add("fill", r); }
  void FrameRect(const Rect& r) override { Add("frame", r); }
  void FillRoundRect(const Rect& r, std::int16_t) override { Add("fillround", r); }
  void FrameRoundRect(const Rect& r, std::int16_t) override { Add("frameround", r); }
  void DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) override {
    Add("text " + std::string(text, std::size_t(length)) + " " + std::string(1, alignment ? alignment : '0') +
            (mDecimalAlignSample.empty() ? "" : " " + mDecimalAlignSample),
        r);
  }
  void DrawLine(std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool headAtTo, bool headAtFrom) override {
    calls.push_back(std::string("line") + (headAtTo ? " to" : "") + (headAtFrom ? " from" : ""));
  }
  void Add(const std::string& what, const Rect& r) {
    calls.push_back(what + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                    "," + std::to_string(r.bottom));
  }
  std::vector<std::string> calls;
};

std::vector<std::string> Play(const std::string& body, std::int32_t page = 0) {
  CallLog log;
  const std::string text = "<document>" + body + "</document>";
  std::string error;
  EXPECT_TRUE(PlaySpoolDocument(text, SpoolPlayback{&log, page}, &error)) << error;
  return log.calls;
}

TEST(SpoolReaderTest, AttributesPersistWithinAPageExceptTheRectangle) {
  const auto calls = Play(
      "<page pageNum=\"1\">"
      "<text l=\"1\" t=\"2\" r=\"30\" b=\"40\" align=\"R\" format=\"0.000\">A\tB</text>"
      "<text l=\"5\">C</text>"
      "<rect l=\"1\" t=\"2\" r=\"3\" fill=\"yes\" />"
      "<roundrect l=\"1\" t=\"2\" r=\"3\" b=\"4\" fill=\"yes\" stroke=\"yes\" />"
      "<line l=\"0\" t=\"0\" r=\"9\" b=\"9\" arrow=\"end\" /><line l=\"0\" t=\"0\" r=\"9\" b=\"9\" arrow=\"start\" />"
      "<line l=\"0\" t=\"0\" r=\"9\" b=\"9\" arrow=\"both\" /><line l=\"0\" t=\"0\" r=\"9\" b=\"9\" />"
      "</page>");
  const std::vector<std::string> expected = {"text A\rB R 0.000 1,2,30,40",  "text C R 0.000 5,0,0,0",
                                             "fillround 1,2,3,4",          "frameround 1,2,3,4",
                                             "line to",                    "line from",
                                             "line to from",               "line"};
  EXPECT_EQ(calls, expected);
}

TEST(SpoolReaderTest, DrawsTheAskedPageAndRestoresTheSeparator) {
  DecimalSeparator = '.';
  const std::string pages =
      "<page pageNum=\"1\" decimal_sep=\"44\"><rect l=\"1\" t=\"1\" r=\"2\" b=\"2\" fill=\"yes\" /></page>"
      "<page pageNum=\"2\" decimal_sep=\"59\"><rect l=\"2\" t=\"2\" r=\"3\" b=\"3\" fill=\"yes\" /></page>"
      "<page pageNum=\"3\" decimal_sep=\"44\"><rect l=\"3\" t=\"3\" r=\"4\" b=\"4\" fill=\"yes\" /></page>";
  EXPECT_EQ(Play(pages, 2), std::vector<std::string>{"fill 2,2,3,3"});
  EXPECT_EQ(Play(pages, 0).size(), 3u);

  // A comma page aligns decimal text on commas while it is read; the canvas's own
  // separator, and the number formatter's, are as they were after it.
  struct SeparatorSpy : CallLog {
    void DrawText(const char*, std::int16_t, const Rect&, char) override { seen = DecimalSeparatorOfText(); }
    unsigned char seen = 0;
  } spy;
  std::string error;
  ASSERT_TRUE(PlaySpoolDocument(
      "<document><page pageNum=\"1\" decimal_sep=\"44\"><text align=\"D\">1,5</text></page></document>",
      SpoolPlayback{&spy}, &error));
  EXPECT_EQ(spy.seen, ',');
  EXPECT_EQ(spy.mDecimalSeparator, 0);
  EXPECT_EQ(spy.DecimalSeparatorOfText(), '.');
  EXPECT_EQ(DecimalSeparator, '.');
}

TEST(SpoolReaderTest, StateElementsSetColourPenAndFont) {
  auto canvas = WhiteCanvas();
  std::string error;
  ASSERT_TRUE(PlaySpoolDocument(
      "<document><page pageNum=\"1\"><state fg=\"#80ff0000\" /><state penWidth=\"3\" />"
      "<state penstyle=\"dashed\" cap=\"1\" /><state font=\"Arial\" size=\"14\" style=\"1\" leading=\"3\" />"
      "</page></document>",
      SpoolPlayback{canvas.get()}, &error));
  COLORREF colour = 0;
  canvas->GetForeColour(&colour);
  EXPECT_EQ(colour, RGBColour(255, 0, 0));
  EXPECT_EQ(canvas->mPenWidth, 3.0);
  EXPECT_TRUE(canvas->mDashed);
  EXPECT_EQ(canvas->mCap, 1);
  EXPECT_EQ(canvas->mLeading, 3);
}

// A font size past any page, or not a number, is held to what a page can show: the text
// after it measures, and a centred line is placed, in finite numbers.
TEST(SpoolReaderTest, AFontSizePastAnyPageIsHeldToTheLargestLetter) {
  for (const char* size : {"10555555555555555555555555555555555555555555555555555555555555", "inf", "nan", "-7"}) {
    auto canvas = WhiteCanvas();
    std::string error;
    ASSERT_TRUE(PlaySpoolDocument(std::string("<document><page pageNum=\"1\"><state font=\"DejaVu Sans\" size=\"") +
                                      size + "\" style=\"0\" /><text l=\"0\" t=\"0\" r=\"60\" b=\"60\" "
                                      "align=\"C\">Pay</text></page></document>",
                                  SpoolPlayback{canvas.get()}, &error))
        << error;
    EXPECT_GE(canvas->CurrentFontSize(), 0.0f) << size;
    EXPECT_LE(canvas->CurrentFontSize(), 1000.0f) << size;
    EXPECT_LT(canvas->TextWidth("Pay", 3), 1e6f) << size;
  }
}

TEST(SpoolReaderTest, ParsesColoursDigitByDigit) {
  EXPECT_EQ(ParseHexColour("#ff102030"), 0xFF102030u);
  EXPECT_EQ(ParseHexColour("#102030"), 0x00102030u);  // six digits: opacity 0
  EXPECT_EQ(ParseHexColour("#1g"), 0x1Fu);
  EXPECT_EQ(ParseHexColour(""), 0u);
}

TEST(SpoolReaderTest, CollectsLinksAndJobDirectives) {
  std::vector<CHotRect> hot;
  std::string job;
  std::string error;
  const std::string text =
      "<document><page pageNum=\"4\">"
      "<link tip=\"Open\" key=\"k\" l=\"1\" t=\"2\" r=\"3\" b=\"4\">oURL https://example.org</link>"
      "<link l=\"1\" t=\"2\" r=\"3\" b=\"4\"></link>"
      "<linkset l=\"5\" t=\"6\" r=\"7\" b=\"8\" fileNum=\"12\">1,2,3</linkset>"
      "<x_meta>mailto:a@example.org</x_meta><x_meta>eject:</x_meta>"
      "</page></document>";
  ASSERT_TRUE(PlaySpoolDocument(text, SpoolPlayback{nullptr, 0, &hot, &job}, &error));
  ASSERT_EQ(hot.size(), 2u);
  EXPECT_EQ(hot[0].target, "oURL https://example.org");
  EXPECT_EQ(hot[0].tip, "Open");
  EXPECT_EQ(hot[0].key, 'k');
  EXPECT_EQ(hot[0].page, 4);
  EXPECT_EQ(hot[0].table, -1);
  EXPECT_EQ(hot[1].table, 12);
  EXPECT_EQ(hot[1].records, "1,2,3");
  EXPECT_EQ(hot[1].rect.right, 7);
  EXPECT_EQ(job, "mailto:a@example.org\neject:\n");
}

}  // namespace

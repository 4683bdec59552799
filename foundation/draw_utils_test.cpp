/*
 * Draws into a context that writes each call down as text, then compares the list with the
 * expected calls. That checks the rectangles, the alignment and the order of calls without a
 * window. The scale factors and the pending suffix are globals that the helpers read or clear, so
 * the fixture restores them after each test.
 */
#include "foundation/draw_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cell_suffix.h"

namespace {

// Records each call as text; icons exist as the test declares them.
class RecordingContext : public CDrawContext {
 public:
  // A fixed 7 pixels a byte makes widths predictable: "abc" measures 21.
  int MeasureText(std::string_view text) override { return int(text.size()) * 7; }
  void DrawTextLine(std::string_view text, const Rect& r, Align align) override {
    // Indexed by the enum's value, so the names must stay in the order of CDrawContext::Align.
    static const char* const kAlign[] = {"left", "centre", "right"};
    calls.push_back("text '" + std::string(text) + "' " + kAlign[int(align)] + Describe(r));
  }
  void SetExtraCharSpacing(int spacing) override { calls.push_back("spacing " + std::to_string(spacing)); }
  bool IconSize(int resource, int& width, int& height) override {
    auto found = icons.find(resource);
    // An undeclared icon counts as missing, and width and height are left as they were.
    if (found == icons.end()) return false;
    width = found->second.first;
    height = found->second.second;
    return true;
  }
  void DrawIcon(int resource, const Rect& r, bool darkened) override {
    calls.push_back("icon " + std::to_string(resource) + Describe(r) + (darkened ? " dark" : ""));
  }
  void DrawSystemIcon(int icon, const Rect& r) override { calls.push_back("system " + std::to_string(icon) + Describe(r)); }

  static std::string Describe(const Rect& r) {
    return " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  // MeasureText and IconSize add nothing here, so the list holds just the calls that change or
  // draw something.
  std::vector<std::string> calls;
  std::map<int, std::pair<int, int>> icons;
};

class DrawUtilsTest : public testing::Test {
 protected:
  void TearDown() override {
    gDisplayScale = 1.0f;
    gUserScale = 1.0f;
    ClearPendingCellSuffix();
  }
  RecordingContext context;
};

TEST_F(DrawUtilsTest, TextAlignmentEndsAtCarriageReturnAndClearsState) {
  const Rect r{0, 0, 100, 20};
  struct Case {
    const char* text;
    int alignment;
    const char* drawn;  // null: nothing drawn
  };
  // The upper-case 'L' and the unknown 'x' both take the default, left. "\rnothing" counts as
  // empty because the text ends before its first character.
  const Case cases[] = {
      {"Total\rhidden", 'L', "text 'Total' left 0,0,100,20"},
      {"Total", 'R', "text 'Total' right 0,0,100,20"},
      {"Total", 'D', "text 'Total' right 0,0,100,20"},
      {"Total", 255, "text 'Total' right 0,0,100,20"},
      {"Total", -1, "text 'Total' right 0,0,100,20"},
      {"Total", 1, "text 'Total' centre 0,0,100,20"},
      {"Total", 'c', "text 'Total' centre 0,0,100,20"},
      {"Total", 'x', "text 'Total' left 0,0,100,20"},
      {"", 'C', nullptr},                     // empty left or centred text: not drawn
      {"\rnothing", 'L', nullptr},
      {"", 'R', "text '' right 0,0,100,20"},  // right-aligned: drawn all the same
  };
  static const unsigned char kSuffix[] = "\x02 %";
  for (const Case& c : cases) {
    context.calls.clear();
    // The suffix is set anew in each round; otherwise the null check at the end would prove
    // nothing after the first case.
    SetPendingCellSuffix(kSuffix);
    DrawTextInRect(context, c.text, int(std::string(c.text).size()), r, c.alignment);
    std::vector<std::string> expected;
    if (c.drawn) expected.push_back(c.drawn);
    // The spacing is reset in every case, after the text if one is drawn.
    expected.push_back("spacing 0");
    EXPECT_EQ(context.calls, expected) << c.text << " / " << c.alignment;
    EXPECT_EQ(gPendingCellSuffix, nullptr);
  }
}

TEST_F(DrawUtilsTest, TextWidthOfEmptyTextIsZero) {
  EXPECT_EQ(TextWidth(context, "abc", 3), 21);
  EXPECT_EQ(TextWidth(context, "abc", 0), 0);
  // A null text gives 0 even with a length of 4, so the pointer is tested as well as the length.
  EXPECT_EQ(TextWidth(context, nullptr, 4), 0);
}

TEST_F(DrawUtilsTest, IconsAreSizedCentredAndScaledAboveTheThreshold) {
  // The sides differ so that the own size (24 x 20) can be told from a height used for both.
  context.icons[500] = {24, 20};
  DrawIconScaled(context, 50, 50, 2, 10, true);    // system icon: 32 square, never scaled
  DrawIconScaled(context, 50, 50, 500, 0, false);  // own size
  DrawIconScaled(context, 50, 50, 500, 16, true);  // the height for both sides
  DrawIconScaled(context, 50, 50, 999, 16, false); // missing: nothing
  DrawResourceIcon(context, 7, 10, 20);
  // Centred on 50, the 24 x 20 icon spans 38 to 62 and 40 to 60, and with height 16 it spans 42 to
  // 58 both ways. The resource icon has (10, 20) as its corner instead and ends at (26, 36).
  EXPECT_EQ(context.calls, (std::vector<std::string>{"system 2 34,34,66,66", "icon 500 38,40,62,60",
                                                       "icon 500 42,42,58,58 dark", "icon 10007 10,20,26,36"}));

  context.calls.clear();
  gDisplayScale = 1.25f;  // 1.25 is below the threshold
  DrawIconScaled(context, 50, 50, 500, 16, false);
  // The two factors multiply to about 1.5, over the 1.26 threshold, though neither reaches it
  // alone.
  gUserScale = 1.2f;      // 1.5
  DrawIconScaled(context, 50, 50, 500, 16, false);
  DrawIconScaled(context, 50, 50, 3, 0, false);
  DrawResourceIcon(context, 7, 10, 20);
  // The same icon is 16 pixels wide at 1.25 and 24 at 1.5, now from 38 to 62. The system icon
  // keeps its 32 pixels, and the resource icon grows to the right and down from its fixed corner,
  // to (34, 44).
  EXPECT_EQ(context.calls, (std::vector<std::string>{"icon 500 42,42,58,58", "icon 500 38,38,62,62",
                                                       "system 3 34,34,66,66", "icon 10007 10,20,34,44"}));
}

}  // namespace

// Static texts: a message of several lines and a paragraph too wide for its item draw as
// a window shows them, line under line and wrapped between words, without running past
// the item's bottom.
#include "controls/static_text.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "platform/embedded_resources.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace {

// Each letter is 10 wide, a space too.
std::int32_t Fixed(std::string_view text) { return static_cast<std::int32_t>(text.size()) * 10; }

// The text and width go in; lines is the exact result wanted, blank lines included.
struct WrapCase {
  const char* text;
  std::int32_t width;
  std::vector<std::string> lines;
};

constexpr std::int16_t kMessageForm = 30240;

}  // namespace

// Widths come from Fixed, so the results don't depend on a font. "the quick" is 9 characters, 90
// wide: it just fits in 90, and at 89 each word falls on its own line.
TEST(WrapStaticTextTest, CutsAtLineEndsAndWrapsBetweenWords) {
  const WrapCase cases[] = {
      {"", 100, {}},
      {"one line", 100, {"one line"}},
      {"first\rsecond\nthird\r\nfourth", 100, {"first", "second", "third", "fourth"}},
      {"above\r\rbelow", 100, {"above", "", "below"}},  // a blank line keeps its place
      {"ends here\r", 100, {"ends here"}},
      {"the quick brown fox", 90, {"the quick", "brown fox"}},
      {"the quick brown fox", 89, {"the", "quick", "brown", "fox"}},
      {"unbreakable-word and more", 60, {"unbreakable-word", "and", "more"}},
  };
  // The text is printed with a failure to tell which case it was.
  for (const WrapCase& c : cases) EXPECT_EQ(WrapStaticText(c.text, c.width, Fixed), c.lines) << c.text;
}

class StaticTextTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    // Static, so the text is built once and its bytes, passed on below by pointer and size,
    // outlast this call. The raw string leaves \r and \n as escapes for the definition's reader.
    // T_BELOW starts at 104, where T_WRAPPED ends, so a spilled line would run into it and change
    // the picture.
    static const std::string kDefinition = WindowDefinitionFromText(
        R"({"ID":"F_MESSAGE","title":"Message","bounds":{ "left": 100, "top": 100, "right": 420, "bottom": 260},"kind":5,"flags":9,"positioning":2,"numitems":4,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 220, "top": 124, "right": 300, "bottom": 146}},
{"kind":"StatText","itemID":"T_LINES","text":"First line\rSecond line\r\nThird line","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 16, "top": 8, "right": 300, "bottom": 60}},
{"kind":"StatText","itemID":"T_WRAPPED","text":"A paragraph far too long for one line of this item wraps between its words and is cut at the bottom of the item where the lines run out, so that nothing spills over the text below it","just":"C","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 16, "top": 64, "right": 300, "bottom": 104}},
{"kind":"StatText","itemID":"T_BELOW","text":"Below","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 16, "top": 104, "right": 200, "bottom": 120}}]})");
    RegisterEmbeddedResource("FORM", kMessageForm, kDefinition.data(), kDefinition.size());
  }
};

TEST_F(StaticTextTest, EveryLineShowsAndWrappedLinesStopAtTheItemsBottom) {
  // Set as the callback's last step, so the check at the end also fails when the form never opened
  // and the callback never ran.
  bool shown = false;
  RunAnswering<CForm>(
      [&](CForm& form) {
        // Lets pending painting finish before the picture is taken.
        ws.RunUntilIdle();
        ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
        ASSERT_NE(picture, nullptr);
        ExpectGolden(*picture, "static_text_lines", "controls");
        shown = true;
      },
      VK_ESCAPE, [] { return RunModalForm(new CForm, kMessageForm, nullptr, nullptr); });
  EXPECT_TRUE(shown);
}

// The status line ("T_STATUS") of a FORM window lays a progress bar under its text: the
// bar fills the share done from the left, 0 takes it away, and the text stays on top.
#include "controls/status_text.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kStatusForm = 30241;
constexpr std::uint32_t kFill = 0xFFD1D7E2;  // the bar's pale blue-grey as a pixel

}  // namespace

class StatusTextTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kStatusForm, R"({"ID":"F_STATUS","title":"Names","bounds":{ "left": 100, "top": 100, "right": 420, "bottom": 200},"kind":5,"flags":9,"positioning":2,"numitems":3,"items":[
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{ "left": 220, "top": 64, "right": 300, "bottom": 86}},
{"kind":"StatText","itemID":"T_STATUS","text":"12 Names","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 16, "top": 8, "right": 216, "bottom": 28}},
{"kind":"StatText","itemID":"T_OTHER","text":"Plain","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 16, "top": 32, "right": 216, "bottom": 52}}]})");
  }

  // The columns of a row of the status item below its text that show the bar's fill.
  static std::vector<int> FilledColumns(ImageSurface& image, CWindow& window, const CPane& pane) {
    const Point client = gWindowSystem->ClientToScreen(window.hwnd, {0, 0});
    const Rect outer = gWindowSystem->GetWindowRect(window.hwnd);
    const Rect at = pane.frame.Offset(-pane.originH, -pane.originV);
    std::vector<int> columns;
    for (int x = at.left; x < at.right; ++x)
      if (image.Pixel(client.x - outer.left + x, client.y - outer.top + at.bottom - 4) == kFill) columns.push_back(x - at.left);
    return columns;
  }
};

TEST_F(StatusTextTest, ProgressFillsTheStatusLineFromTheLeftUnderItsText) {
  bool shown = false;
  RunAnswering<CForm>(
      [&](CForm& form) {
        CStatusText* status = nullptr;
        int plain = 0;
        for (const auto& item : form.items) {
          if (auto* s = dynamic_cast<CStatusText*>(item.pane)) status = s;
          else if (dynamic_cast<CXStaticText*>(item.pane)) ++plain;
        }
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(plain, 1);  // other texts stay plain
        ImageSurface& image = *ws.GetWindowImage(form.window->hwnd);
        ws.RunUntilIdle();
        EXPECT_TRUE(FilledColumns(image, *form.window, *status).empty());
        const struct {
          float percent;
          int filled;  // columns of the 200-wide item
        } cases[] = {{50, 100}, {25, 50}, {250, 199}, {0, 0}};
        for (const auto& c : cases) {
          status->SetProgress(c.percent);
          ws.RunUntilIdle();
          const std::vector<int> columns = FilledColumns(image, *form.window, *status);
          ASSERT_NEAR(static_cast<double>(columns.size()), c.filled, 4) << c.percent;
          if (!columns.empty()) EXPECT_LT(columns.front(), 3) << c.percent;
        }
        status->SetProgress(40);
        ws.RunUntilIdle();
        ExpectGolden(image, "status_text_progress", "controls");
        shown = true;
      },
      VK_ESCAPE, [] { return RunModalForm(new CForm, kStatusForm, nullptr, nullptr); });
  EXPECT_TRUE(shown);
}

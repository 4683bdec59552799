// The built program on an X display: the Transactions list's toolbar shows its tools' icons
// from the desktop's icon theme (GTK's, Adwaita on the test display), as the headless twin
// draws them from the theme's files; without a theme the twin shows the tools' words alone,
// so the icons on the display are the theme's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/command_dispatch.h"
#include "platform/window/headless_host.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/form.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr std::int32_t kNavigatorCommand = 13600, kTransactionsListCommand = 2007;
// The toolbar's band at the top of a list window's client area: the tools are 32 pixels of
// icon and 14 of title high.
constexpr int kToolbarBand = 48;

CForm* FrontForm() {
  for (CBureaucrat* b = gGopher; b; b = b->supervisor)
    if (CForm* form = dynamic_cast<CForm*>(b)) return form;
  return nullptr;
}

TEST(ToolbarIconsOnDisplayTest, TheListsToolbarShowsTheThemesIconsAsTheTwinDrawsThem) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  ASSERT_TRUE(ParkPointer(both));

  // The display's program opens the Navigator at start; the twin too, so that the list
  // cascades to the same place over it.
  ASSERT_TRUE(DispatchAppCommand(kNavigatorCommand).ran);
  ASSERT_TRUE(DispatchAppCommand(kTransactionsListCommand).ran);
  CForm* list = FrontForm();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->formToolbar, nullptr) << "the Transactions list has no toolbar";
  Rect client;
  const std::unique_ptr<ImageSurface> themed = SettledTwinPicture(both, list->window->hwnd, client);
  ASSERT_TRUE(themed);
  const Rect band{client.left, client.top, client.right, client.top + kToolbarBand};

  // The twin without a theme: the same toolbar with words and no pictures.
  both.layer->Headless()->SetIconTheme("");
  both.layer->Windows().RedrawWindow(list->window->hwnd, nullptr, nullptr,
                                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const std::unique_ptr<ImageSurface> unthemed = SettledTwinPicture(both, list->window->hwnd, client);
  ASSERT_TRUE(unthemed);
  EXPECT_GT(Differing(*themed, *unthemed, band), 24 * 24 * 3) << "the twin drew no icons from the theme";

  int differing = -1;
  for (int attempt = 0; attempt < 3 && differing != 0; ++attempt) {
    if (attempt == 0) ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+t"}));
    differing = SettlesTo(both.frame, *themed, band);
  }
  EXPECT_EQ(differing, 0) << "the display's toolbar differs from the twin's with the theme's icons";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/toolbar-twin.png", std::ios::binary) << themed->EncodePNG();
    std::ofstream(std::string(keep) + "/toolbar-twin-unthemed.png", std::ios::binary) << unthemed->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/toolbar-display.png", std::ios::binary) << shot->EncodePNG();
  }
  ExitSampleAndTwin(both);
}

}  // namespace

// The chain window of the built program on an X display, from its own menus: File > New >
// Report Chain opens an untitled chain, a click highlights the first report and "> Copy >"
// adds it; the window looks as the headless twin draws it after the same steps; File >
// Save Report Chain asks for a name and writes the chain, which reads back with that link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/command_dispatch.h"
#include "reportwin/chain_window.h"
#include "ui/framework/pane.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

CChainForm* FrontChain() {
  for (CBureaucrat* b = gGopher; b; b = b->supervisor)
    if (auto* chain = dynamic_cast<CChainForm*>(b)) return chain;
  return nullptr;
}

// A click on the display at a point of the twin's chain window (window coordinates).
bool ClickAt(const SampleOnDisplayAndTwin& both, const Rect& client, Point point) {
  return XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(client.left + point.x),
                  std::to_string(client.top + point.y), "click", "1"});
}

// The window point of a pane's middle, or of the middle of a rectangle inside the pane.
Point Middle(const CPane& pane, const Rect& inside) {
  return {pane.hEncl + (inside.left + inside.right) / 2 - pane.frame.left,
          pane.vEncl + (inside.top + inside.bottom) / 2 - pane.frame.top};
}

}  // namespace

TEST(ChainWindowOnDisplayTest, ANewChainFromTheFileMenuLooksAsOnTheHeadlessHostAndSaves) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const WithoutStandardPlugIns customReportsOnly;
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The twin: a new chain with the first report copied into it.
  ASSERT_TRUE(DispatchAppCommand(12603).ran);
  CChainForm* chain = FrontChain();
  ASSERT_NE(chain, nullptr);
  ASSERT_GT(chain->Reports()->Rows(), 0) << "the sample's reports are offered";
  const Point firstReport = Middle(*chain->Reports(), chain->Reports()->RowRect(0));
  const CPane& copy = *chain->GetPane(CChainForm::B_COPY);
  const Point copyButton = Middle(copy, copy.frame);
  chain->HighlightRow(CChainForm::L_REPS, 0);
  chain->DoCommand(std::int32_t(kItemHitBit | CChainForm::B_COPY));
  chain->GetPane(CChainForm::B_COPY)->BecomeTarget();  // as the click on the display leaves it
  ASSERT_EQ(chain->Chain().links.size(), 1u);
  const std::string linkName = chain->Chain().links[0].name;
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, chain->window->hwnd, client);
  ASSERT_TRUE(twin);

  // The display: File > New > Report Chain, the first report, > Copy >.
  for (const char* key : {"alt+f", "n", "c"}) ASSERT_TRUE(XdoTool({"key", key}));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the window opens inside the frame
  ASSERT_TRUE(ClickAt(both, client, firstReport));
  ASSERT_TRUE(ClickAt(both, client, copyButton));
  ASSERT_TRUE(ParkPointer(both));
  const int differing = SettlesTo(both.frame, *twin, client);
  EXPECT_EQ(differing, 0) << "the chain window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/chain-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/chain-display.png", std::ios::binary) << shot->EncodePNG();
  }

  // File > Save Report Chain (Ctrl+S): the name typed into the Save dialog.
  const std::string path = both.home + "/Display Chain.rchn";
  ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+s"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Save Report Chain As:") != 0; }))
      << "the Save dialog did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", path}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  CReportChain saved;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return saved.Read(path) == noErr; })) << path << " not written";
  ASSERT_EQ(saved.links.size(), 1u);
  EXPECT_EQ(saved.links[0].name, linkName);

  chain->DoCommand(4);  // the twin's window closes unsaved
  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
}

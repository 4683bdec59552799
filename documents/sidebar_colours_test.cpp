// The sidebar colours: a document's choice (default, a colour label, an RGB value) resolved
// to highlight and background, and a script's colour overriding the choice until cleared.
#include "documents/sidebar_colours.h"

#include <gtest/gtest.h>

#include "documents/global.h"

namespace {

TEST(SidebarColoursTest, TheDocumentsChoiceGivesHighlightAndBackground) {
  struct Case { std::int32_t choice; std::uint32_t highlight, background; } cases[] = {
      {0, 0x3D80DF, 0xD6DDE5},         // the default keeps its own background
      {0x3D80DF, 0x3D80DF, 0xD6DDE5},  // so does the default stored as RGB
      {2, 0xD50000, 0xF1AAAA},         // red: a third of the way from white
      {7, 0x663300, 0xCCBBAA},
      {0x00FF00, 0x00FF00, 0xAAFFAA},
  };
  for (const Case& c : cases) {
    const SidebarColours colours = SidebarColoursOf(SidebarChoiceColour(c.choice));
    EXPECT_EQ(colours.highlight, c.highlight) << c.choice;
    EXPECT_EQ(colours.background, c.background) << c.choice;
  }
}

TEST(SidebarColoursTest, AScriptsColourHoldsUntilClearedThenTheDocumentsChoice) {
  SetListHighlightColours(std::nullopt);
  const std::int32_t stored = gGlobal->Long(kLongSidebarColour);
  gGlobal->SetLong(kLongSidebarColour, 5);
  EXPECT_EQ(CurrentSidebarColours().highlight, 0x0000CFu);
  SetListHighlightColours(0x000000);  // black is a colour like any other
  EXPECT_EQ(CurrentSidebarColours().highlight, 0u);
  SetListHighlightColours(std::nullopt);
  EXPECT_EQ(CurrentSidebarColours().highlight, 0x0000CFu);
  gGlobal->SetLong(kLongSidebarColour, stored);
}

}  // namespace

// The colours the navigator sidebars of list windows draw with: the highlight of the chosen
// row and the rows' background. They come from the open document's sidebar colour choice
// (general data long kLongSidebarColour: 0 the default, 1-7 a colour label's colour, any
// other value 0xRRGGBB) unless a script has set a colour of its own for the process.
// Colours here are 0xRRGGBB. Main thread.
#pragma once

#include <cstdint>
#include <optional>

constexpr std::uint32_t kDefaultSidebarHighlight = 0x3D80DF;   // (61, 128, 223)
constexpr std::uint32_t kDefaultSidebarBackground = 0xD6DDE5;  // (214, 221, 229)

struct SidebarColours {
  std::uint32_t highlight = kDefaultSidebarHighlight;
  std::uint32_t background = kDefaultSidebarBackground;
};

// A stored sidebar choice as a colour: 0 the default, 1-7 the colour labels' colours.
std::uint32_t SidebarChoiceColour(std::int32_t choice);
// One third of the way from white to the colour, channel by channel.
std::uint32_t SidebarTint(std::uint32_t colour);
// The colours of a highlight: the default highlight keeps the default background, any
// other highlight its tint.
SidebarColours SidebarColoursOf(std::uint32_t highlight);

// With a colour, the sidebars draw with it from now on whatever the document chooses;
// without one, they follow the open document's choice again.
void SetListHighlightColours(std::optional<std::uint32_t> colour);
// The colours to draw with now (the defaults without a document).
SidebarColours CurrentSidebarColours();

/*
 * Resolves the sidebars' highlight and background afresh on each call. A script's colour, held
 * here for the process, wins over the document's stored choice, and both end in the same
 * highlight-to-background step.
 */
#include "documents/sidebar_colours.h"

#include "documents/global.h"
#include "foundation/colour_table.h"
#include "foundation/process_state.h"

namespace {

std::optional<std::uint32_t> gScriptHighlight;  // set by SetListHighlightColours(colour)

const ProcessStateReset kResetSidebarColours([] { gScriptHighlight.reset(); });

}  // namespace

std::uint32_t SidebarChoiceColour(std::int32_t choice) {
  if (choice == 0) return kDefaultSidebarHighlight;
  if (choice >= 1 && choice <= 7) return kRowColourTable[choice];
  // The mask drops the top byte, so -1 gives 0xFFFFFF.
  return std::uint32_t(choice) & 0xFFFFFF;
}

std::uint32_t SidebarTint(std::uint32_t colour) {
  std::uint32_t tint = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const std::uint32_t channel = (colour >> shift) & 0xFF;
    // Integer division per channel: 0xD5 (213) gives 255 - 42 / 3 = 241, and 0 gives 170, so
    // 0xD50000 becomes 0xF1AAAA.
    tint |= (255 - (255 - channel) / 3) << shift;
  }
  return tint;
}

SidebarColours SidebarColoursOf(std::uint32_t highlight) {
  if (highlight == kDefaultSidebarHighlight) return {};
  return {highlight, SidebarTint(highlight)};
}

void SetListHighlightColours(std::optional<std::uint32_t> colour) {
  gScriptHighlight = colour ? std::optional<std::uint32_t>(*colour & 0xFFFFFF) : std::nullopt;
}

SidebarColours CurrentSidebarColours() {
  if (gScriptHighlight) return SidebarColoursOf(*gScriptHighlight);
  if (!gGlobal) return {};
  return SidebarColoursOf(SidebarChoiceColour(gGlobal->Long(kLongSidebarColour)));
}

// The colours of a code view's text: the "EDIT" control (controls.h) draws its text in
// runs of colour that its owner sets with EM_SETSTYLERUNS, whose lParam points at a
// const std::vector<EditStyleRun> (null clears them). Runs are byte ranges of the text;
// text outside every run is drawn in the field's own colour, and a run that ends inside a
// character colours the whole character. A text set from outside drops the runs; a change
// typed into the field keeps them until they are set again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/window_types.h"

struct EditStyleRun {
  std::size_t start = 0, end = 0;
  ColourRef colour = 0;
};

constexpr std::uint32_t EM_SETSTYLERUNS = 0x4F0;

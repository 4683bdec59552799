// The colours of a code view's text: the "EDIT" control (controls.h) draws its text in
// runs of colour that its owner sets with EM_SETSTYLERUNS, whose lParam points at a
// const std::vector<EditStyleRun> (null clears them). Runs are byte ranges of the text;
// text outside every run is drawn in the field's own colour, and a run that ends inside a
// character colours the whole character; a run with a background is drawn on it (marked
// search matches). A text set from outside drops the runs; a change typed into the field
// keeps them until they are set again.
//
// What a code view's margin and its owner read and set of a multi-line field's lines:
//   EM_GETFIRSTVISIBLELINE  answers the first line shown (0-based)
//   EM_SETFIRSTVISIBLELINE  wParam: the line to show first, until the caret moves (which
//                           brings the caret's line into view again)
//   EM_GETLINEHEIGHT        answers the height of a line in pixels; lines start
//                           kEditTextMargin pixels below the field's top
//   EM_LINEFROMCHAR         wParam: a byte offset; answers its line
//   EM_LINEINDEX            wParam: a line; answers the offset of its start (-1 past the end)
//   EM_POSFROMCHAR          wParam: a byte offset; answers where its character is drawn in
//                           the field (x in the low word, y of its line's top in the high)
//   EM_SETLINEBACK          wParam: a line (-1: none), lParam: a colour: that line is drawn
//                           on the colour across the field (the current line of a run)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/window_types.h"

constexpr ColourRef kNoRunBackground = 0xFFFFFFFFu;

struct EditStyleRun {
  std::size_t start = 0, end = 0;
  ColourRef colour = 0;
  ColourRef back = kNoRunBackground;
};

constexpr std::uint32_t EM_SETSTYLERUNS = 0x4F0, EM_SETFIRSTVISIBLELINE = 0x4F1, EM_GETLINEHEIGHT = 0x4F2,
                        EM_SETLINEBACK = 0x4F3;
constexpr std::uint32_t EM_LINEINDEX = 0xBB, EM_LINEFROMCHAR = 0xC9, EM_GETFIRSTVISIBLELINE = 0xCE,
                        EM_POSFROMCHAR = 0xD6;
constexpr int kEditTextMargin = 2;

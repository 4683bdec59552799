// The start label of a label sheet: before a layout of several labels a page prints (to a
// printer, the preview, PDF or e-mail; never for a thumbnail or a spool job), the user may
// choose the label at which printing starts, so that a part-used sheet is used up. The
// labels before the chosen one stay empty.
//
// The question needs a window: the windowed program installs one (dialogs/); a run
// without windows starts at the first label. Labels are numbered from 1 in the order they
// print: across each row first, or down each column first when the layout says so.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/rect.h"

struct FormLayout;

// What the question shows and answers.
struct StartLabelRecord {
  Rect paper{0, 0, 0, 0};   // the sheet, points
  Rect page{0, 0, 0, 0};    // its printable part
  std::array<std::int32_t, 4> margins{0, 0, 0, 0};  // the layout's: left, top, right, bottom
  std::int32_t labelWidth = 0, labelHeight = 0;     // one label
  std::int32_t horizontalGap = 0, verticalGap = 0;  // between labels
  bool downFirst = false;   // labels are numbered column by column
  std::int32_t chosen = 1;  // in: the label shown chosen; out: the one printing starts at
};

// The labels of the sheet: how many across and down, and the rectangle of label n
// (1-based; empty outside the sheet).
std::int32_t LabelsAcross(const StartLabelRecord& record);
std::int32_t LabelsDown(const StartLabelRecord& record);
Rect LabelRect(const StartLabelRecord& record, std::int32_t n);
// The label under the point (sheet points), 0 for none.
std::int32_t LabelAt(const StartLabelRecord& record, Point point);

// Asks for the start label; false when the user cancelled the print run.
using StartLabelAsker = bool (*)(StartLabelRecord& record);
// The windowed program's question; null (the default) starts at the first label.
void SetStartLabelAsker(StartLabelAsker asker);
StartLabelAsker GetStartLabelAsker();

/*
 * Works out the label grid of a sheet from its paper, margins, label size and gaps, and maps
 * between label numbers and rectangles on it. Every geometry function recounts the grid from the
 * record passed in, so nothing is cached and a changed record takes effect at the next call. The
 * only shared state is the asker pointer, which stays null until one is set.
 */
#include "forms/start_label.h"

#include "foundation/process_state.h"
#include "output/output_device.h"

namespace {

StartLabelAsker sAsker = nullptr;
const ProcessStateReset kReset([] { sAsker = nullptr; });

CellCounts Counts(const StartLabelRecord& r) {
  return CountCells(r.paper, r.margins, r.labelWidth, r.labelHeight, r.horizontalGap, r.verticalGap);
}

}  // namespace

std::int32_t LabelsAcross(const StartLabelRecord& record) { return Counts(record).across; }

std::int32_t LabelsDown(const StartLabelRecord& record) { return Counts(record).down; }

Rect LabelRect(const StartLabelRecord& record, std::int32_t n) {
  const CellCounts counts = Counts(record);
  // Also guards the divisions below: a grid with no columns or no rows has a product of 0, so
  // every n is refused here.
  if (n < 1 || n > counts.across * counts.down) return {};
  const std::int32_t index = n - 1;
  // With 3 across and 8 down, label 5 has index 4: column 1, row 1 across first, but column 0, row
  // 4 down first.
  const std::int32_t column = record.downFirst ? index / counts.down : index % counts.across;
  const std::int32_t row = record.downFirst ? index % counts.down : index / counts.across;
  const std::int32_t left = record.paper.left + record.margins[0] + column * (record.labelWidth + record.horizontalGap);
  const std::int32_t top = record.paper.top + record.margins[1] + row * (record.labelHeight + record.verticalGap);
  return {left, top, left + record.labelWidth, top + record.labelHeight};
}

std::int32_t LabelAt(const StartLabelRecord& record, Point point) {
  const CellCounts counts = Counts(record);
  // Testing the rectangles themselves keeps the numbering in step with LabelRect; a point in a
  // margin or gap matches none and gives 0.
  for (std::int32_t n = 1; n <= counts.across * counts.down; ++n)
    if (LabelRect(record, n).Contains(point)) return n;
  return 0;
}

void SetStartLabelAsker(StartLabelAsker asker) { sAsker = asker; }

StartLabelAsker GetStartLabelAsker() { return sAsker; }

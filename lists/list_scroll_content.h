// ListScrollContent: a list pane as the content of a scroll pane, a unit being a row. The
// bar is brought along whenever the pane draws after its first row or its row count
// changed (by keys, the wheel, a reveal, a search or a reload), so a list that scrolls
// itself keeps its bar in step. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/scroll_content.h"

template <class ListPane>
class ListScrollContent : public ListPane, public MScrollContent {
 public:
  MScrollFrame* scrollFrame = nullptr;  // the scroll pane around the list, if any

  Rect ScrollBounds() const override { return {0, 0, 1, this->Rows()}; }
  Point ScrollUnits() const override { return {1, this->rowHeight}; }
  Point ScrollPosition() const override { return {0, this->topRow}; }
  Point FrameSize() const override { return {this->width, this->height}; }
  void ScrollByUnits(std::int32_t, std::int32_t dv, bool) override { this->ScrollTo(this->topRow + dv); }
  void ScrollToPosition(std::int32_t, std::int32_t v, bool) override { this->ScrollTo(v); }
  void ResizeFrame(std::int32_t dw, std::int32_t dh) override { this->ChangeSize({0, 0, dw, dh}, true); }
  void RevealSelection() override { this->ScrollToRow(this->selection.First()); }

 protected:
  // Before drawing: the bar's range follows the row count, its thumb the row now shown first.
  void BringBarAlong() {
    if (!scrollFrame) return;
    const bool recount = mBarRows != this->Rows();
    if (!recount && mBarRow == this->topRow) return;
    mBarRow = this->topRow;
    mBarRows = this->Rows();
    if (recount) scrollFrame->ResetScrolling();
    scrollFrame->AdjustScrollBars();
  }

 private:
  std::int32_t mBarRow = 0;   // the first row when the bar was last brought along
  std::int32_t mBarRows = 0;  // and the row count
};

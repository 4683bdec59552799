// ListScrollContent: a list pane as the content of a scroll pane, a vertical unit being a
// row and a horizontal one a pixel of its columns. The bars are brought along whenever the
// pane draws after its first row, its sideways offset, its row count or its columns'
// width changed (by keys, the wheel, a reveal, a search, a reload or a column resized), so
// a list that scrolls itself keeps its bars in step. A scroll pane with a horizontal bar
// shows it only while the columns are wider than the list (FitSidewaysBar), and the wheel
// with Shift held scrolls sideways by the bar's arrow step. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/list_pane.h"
#include "ui/framework/scroll_content.h"

// Shows the frame's horizontal bar exactly while the list's columns are wider than the list
// (a frame without one is left as it is), keeps the list's offset within its columns and
// brings the bars along.
void FitSidewaysBar(CListPane& list, MScrollFrame& frame);
// The wheel with Shift held: one horizontal arrow step for each line of the amount, towards
// later columns where the same amount shows later rows; false when the frame has no
// horizontal bar showing.
bool WheelSideways(MScrollFrame& frame, std::int32_t amount);

template <class ListPane>
class ListScrollContent : public ListPane, public MScrollContent {
 public:
  MScrollFrame* scrollFrame = nullptr;  // the scroll pane around the list, if any

  Rect ScrollBounds() const override { return {0, 0, this->TotalWidth(), this->Rows()}; }
  Point ScrollUnits() const override { return {1, this->rowHeight}; }
  Point ScrollPosition() const override { return {this->leftOffset, this->topRow}; }
  Point FrameSize() const override { return {this->width, this->height}; }
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool) override {
    if (dh) this->ScrollSideways(this->leftOffset + dh);
    if (dv) this->ScrollTo(this->topRow + dv);
  }
  void ScrollToPosition(std::int32_t h, std::int32_t v, bool) override {
    this->ScrollSideways(h);
    this->ScrollTo(v);
  }
  void ResizeFrame(std::int32_t dw, std::int32_t dh) override { this->ChangeSize({0, 0, dw, dh}, true); }
  void RevealSelection() override { this->ScrollToRow(this->selection.First()); }
  void ColumnsLaidOut() override {
    if (scrollFrame) FitSidewaysBar(*this, *scrollFrame);
    else ListPane::ColumnsLaidOut();
  }
  bool ScrollWheel(bool byLines, std::int32_t amount) override {
    if (this->ShiftDown() && scrollFrame && WheelSideways(*scrollFrame, amount)) return true;
    return ListPane::ScrollWheel(byLines, amount);
  }

 protected:
  // Before drawing: the bars' ranges follow the row count and the columns' width, their
  // thumbs the row now shown first and the offset.
  void BringBarAlong() {
    if (!scrollFrame) return;
    const bool recount = mBarRows != this->Rows() || mBarWidth != this->TotalWidth() || mBarFrame != this->width;
    if (!recount && mBarRow == this->topRow && mBarLeft == this->leftOffset) return;
    mBarRow = this->topRow;
    mBarRows = this->Rows();
    mBarLeft = this->leftOffset;
    mBarWidth = this->TotalWidth();
    mBarFrame = this->width;
    if (recount) scrollFrame->ResetScrolling();
    scrollFrame->AdjustScrollBars();
  }

 private:
  std::int32_t mBarRow = 0;    // the first row when the bars were last brought along
  std::int32_t mBarRows = 0;   // the row count
  std::int32_t mBarLeft = 0;   // the sideways offset
  std::int32_t mBarWidth = 0;  // the columns' width
  std::int32_t mBarFrame = 0;  // and the list's
};

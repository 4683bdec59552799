#include "dialogs/list_scroll_content.h"

#include "controls/scroll_pane.h"
#include "platform/window/controls.h"

void FitSidewaysBar(CListPane& list, MScrollFrame& frame) {
  if (auto* scroller = dynamic_cast<CScrollPane*>(&frame); scroller && scroller->horizontalBar) {
    // Showing or hiding the bar resizes the list, which comes back here with the bar as it
    // is wanted: nothing more is shown then.
    const bool wanted = list.TotalWidth() > list.width;
    if (scroller->HasBar(false) != wanted) {
      scroller->ShowScrollBars(wanted, scroller->HasBar(true));
      // Without a grip there, the vertical bar runs into the corner while the horizontal
      // one is hidden and leaves it to it while both show.
      if (!scroller->sizeBox && scroller->verticalBar) {
        const std::int32_t corner = CScrollPane::BarThickness() - 1;
        scroller->verticalBar->ChangeSize({0, 0, 0, wanted ? -corner : corner}, true);
      }
    }
  }
  list.ScrollSideways(list.leftOffset);
  frame.ResetScrolling();
  frame.AdjustScrollBars();
}

bool WheelSideways(MScrollFrame& frame, std::int32_t amount) {
  if (!frame.HasBar(false)) return false;
  for (std::int32_t left = amount; left != 0; left += left > 0 ? -1 : 1)
    frame.HandleScroll(left > 0 ? SB_LINEDOWN : SB_LINEUP, 0, false);
  return true;
}

// CPreviewSidebar: the list of the preview window's previews, one row each with its title
// and a close box; the selected row is highlighted and rows of stale previews are drawn in
// dark red. A click on a row shows its preview, a click on its close box closes it.
// CPreviewSidebarStatus, the strip below it, is the divider: dragging it sideways widens or
// narrows the sidebar, keeping the pages more than 100 and the list more than 30 pixels
// wide. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/pane.h"

class CPreview;

class CPreviewSidebar : public CPane {
 public:
  struct Row {
    std::string title;
    bool stale = false;
  };
  static constexpr std::int32_t kRowHeight = 22;

  void InitSidebar(CPreview* owner);
  std::vector<Row> rows;
  std::size_t selected = 0;

  // The row at a point of the pane, or rows.size() for none; closeBox tells whether the
  // point lies on the row's close box.
  std::size_t RowAt(Point point, bool& closeBox) const;

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;

 private:
  CPreview* mOwner = nullptr;
};

class CPreviewSidebarStatus : public CPane {
 public:
  void InitStatus(CPreview* owner);
  bool DoClick(Point point, const CMachineEvent& event) override;
  void AdjustCursor(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void Draw(const Rect& r) override;

 private:
  CPreview* mOwner = nullptr;
  bool mDragging = false;
  std::int32_t mLastX = 0;  // window coordinates
};

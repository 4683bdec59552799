// CPreviewSidebar: the list of the preview window's previews, one row each with its title
// and a close box; the selected row is highlighted and rows of stale previews are drawn in
// dark red. A click on a row shows its preview, a click on its close box closes it. Main
// thread only.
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

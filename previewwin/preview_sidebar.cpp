/*
 * Paints a list of titled rows with close boxes and turns clicks on them into calls on the owning
 * CPreview, while a second pane acts as a drag handle for the list's width. Draw and RowAt share
 * the row height, the close-box width and the frame, so what is painted and what is hit must
 * change together.
 */
#include "previewwin/preview_sidebar.h"

#include "platform/drawing/graphics.h"
#include "ui/framework/window.h"
#include "platform/window/device_context.h"
#include "previewwin/preview_window.h"

namespace {

constexpr ColourRef kSidebarGround = RGB(232, 236, 242), kSelectedRow = RGB(196, 212, 236);
constexpr ColourRef kStaleText = RGB(208, 0, 0), kCloseBox = RGB(110, 110, 110);
constexpr std::int32_t kCloseBoxWidth = 18;

}  // namespace

void CPreviewSidebar::InitSidebar(CPreview* owner) {
  mOwner = owner;
  wantsClicks = true;
  opaque = true;
}

// Returns rows.size() for a point on no row. The test against the top comes first because a point
// just above it would divide to 0 and hit the first row. With a right edge of 200 the close box
// covers x 182 to 199.
std::size_t CPreviewSidebar::RowAt(Point point, bool& closeBox) const {
  closeBox = false;
  if (point.y < frame.top || point.x < frame.left || point.x >= frame.right) return rows.size();
  const std::size_t row = std::size_t((point.y - frame.top) / kRowHeight);
  if (row >= rows.size()) return rows.size();
  closeBox = point.x >= frame.right - kCloseBoxWidth;
  return row;
}

void CPreviewSidebar::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  dc->FillRect(r, kSidebarGround);
  // A sidebar no wider than the close box shows only its ground, as no room is left for titles.
  if (width <= kCloseBoxWidth) return;
  dc->SelectFont(FontSpec{"DejaVu Sans", 9.0, 0});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::int32_t top = frame.top + std::int32_t(i) * kRowHeight;
    const Rect row{frame.left, top, frame.right, top + kRowHeight};
    if (row.Intersect(r).IsEmpty()) continue;
    if (i == selected) dc->FillRect(row, kSelectedRow);
    // Cuts a long title off before the close box. The clip takes coordinates shifted by the
    // origin, unlike the drawing calls.
    dc->SelectClipRect(Rect{row.left, row.top, row.right - kCloseBoxWidth, row.bottom}.Offset(-originH, -originV));
    dc->SetTextColor(rows[i].stale ? kStaleText : RGB(0, 0, 0));
    dc->TextOut({row.left + 6, row.top + 4}, rows[i].title);
    // The wider clip must be back before the "x" is drawn, which lies outside the title's clip,
    // and before the next row is filled.
    dc->SelectClipRect(visibleRect.Offset(-originH, -originV));
    dc->SetTextColor(kCloseBox);
    dc->TextOut({row.right - kCloseBoxWidth + 4, row.top + 4}, "x");
  }
}

bool CPreviewSidebar::DoClick(Point point, const CMachineEvent&) {
  bool closeBox = false;
  const std::size_t row = RowAt(point, closeBox);
  if (row >= rows.size() || !mOwner) return true;
  if (closeBox) mOwner->CloseRow(row);
  else mOwner->ShowRow(row);
  return true;
}

void CPreviewSidebarStatus::InitStatus(CPreview* owner) {
  mOwner = owner;
  wantsClicks = true;
}

bool CPreviewSidebarStatus::DoClick(Point, const CMachineEvent& event) {
  mDragging = true;
  mLastX = event.where.x;
  return true;
}

// Does the dragging: a move right widens the list and narrows the pages by the same amount. The
// pages must stay over 100 and the list over 30, so a list of 150 refuses a move of -120.
void CPreviewSidebarStatus::AdjustCursor(Point point, const CRegion* region) {
  if (mDragging && gMouseButtonDown && mOwner) {
    const std::int32_t d = point.x - mLastX;
    const std::int32_t pages = mOwner->PagesWidth(), list = mOwner->SidebarWidth();
    if (d != 0 && pages - d > 100 && list + d > 30) {
      mOwner->SetSidebarWidth(list + d);
      // Moves on only when a width was applied, so after a refused move the distance still counts
      // from the last accepted position.
      mLastX = point.x;
    }
    return;
  }
  CPane::AdjustCursor(point, region);
}

void CPreviewSidebarStatus::DoMouseUp(const CMachineEvent&) { mDragging = false; }

void CPreviewSidebarStatus::Draw(const Rect& r) {
  if (CWindowDC* dc = Dc()) dc->FillRect(r, RGB(214, 220, 230));
}

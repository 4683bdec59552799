// CPreviewPane: the pages of the current preview, laid out one below the other on a grey
// ground at a zoom (a percentage, fit width or fit page), drawn page by page through the
// spool reader onto an offscreen canvas and copied to the window. It keeps the link
// rectangles of the pages in view, follows a link clicked (pressed and released inside
// it) or typed by its key letter, pans the pages when dragged elsewhere and tells its
// owner the page under its vertical middle whenever it scrolls. It never reads the spool
// itself: the owner answers its questions (MPreviewPageSource). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/preview_layout.h"
#include "output/spool_reader.h"
#include "ui/framework/panorama.h"

class CSearchContext;
class Graphics;
class ImageSurface;

class MPreviewPageSource {
 public:
  virtual ~MPreviewPageSource() = default;
  // The paper and printable rectangles of the current preview (both empty without one).
  virtual void GetPageRects(Rect& paper, Rect& page) = 0;
  virtual std::int32_t PageCount() = 0;
  // False for a preview made before the document was last opened or closed: its links
  // are inert.
  virtual bool IsCurrent() = 0;
  // Page n as a complete spool document; "" for none.
  virtual std::string GetPageXML(std::int32_t page) = 0;
  // The page now under the pane's vertical middle.
  virtual void SetCurrentPage(std::int32_t page) = 0;
  // The active search while one is shown, else null.
  virtual const CSearchContext* ActiveSearch() = 0;
  // A modal preview: its links open nothing until its output has moved on (Continue).
  virtual bool InModalPreview() { return false; }
};

class CPreviewPane : public CPanorama {
 public:
  // A link rectangle of a page in view, with its place in the pane.
  struct Link {
    CHotRect hot;
    Rect onScreen;
  };

  void InitPreviewPane(MPreviewPageSource* owner);
  // Applies a zoom request (a percentage, kZoomFitWidth, kZoomKeep, kZoomFitPage); with
  // scroll the pane scrolls to keep its place.
  void SetZoom(std::int16_t request, bool scroll);
  // Brings page into view (per-cent > 0: that fraction of the page to the middle).
  void GoToPage(std::int32_t page, double percent, bool resetHorizontal);
  std::int32_t CurrentPage() const;
  // Moves the view so that the document pixel column and row lie at the top left.
  void ScrollToDocument(Point pixels, bool redraw = true);
  float Zoom() const { return mZoom; }
  std::int16_t ZoomMode() const { return mZoomMode; }
  std::int16_t ZoomRequest() const { return mZoomRequest; }
  const std::vector<Link>& Links() const { return mLinks; }
  // The link highlighted under the mouse (empty for none) and how: 2 hovered, 4 pressed.
  const Rect& Hover() const { return mHover; }
  std::int16_t HoverKind() const { return mHoverKind; }
  void ShowHover(const Rect& r);
  void HideHover();
  // The link under a point of the pane (null for none, for "[]" and for a stale preview).
  const Link* HitTest(Point point) const;
  SheetLayout Layout() const { return mLayout; }
  // The text shown without pages.
  static constexpr const char* kNoOutputText = "report had no output";

  // The Navigator's ground, drawn behind its page in place of the grey ground, the sheet's
  // frame and its paper: the picture scaled by the larger of the pane-to-picture width and
  // height ratios and centred on the pane, at opacity per cent over white; without a
  // picture the colour; without either the Navigator's gradient, (217, 225, 240) at the
  // top to (255, 235, 201) at the foot. Off until set; the pane owns the picture.
  void SetNavigatorGround(std::unique_ptr<ImageSurface> picture, std::int16_t opacityPercent,
                          std::optional<COLORREF> colour = std::nullopt);
  void ClearNavigatorGround();
  bool HasNavigatorGround() const { return mGround; }
  const ImageSurface* GroundPicture() const { return mGroundPicture.get(); }
  // The pages shown are the program's own (the Navigator's standard panels): their links'
  // commands may do more than navigate (StOwnPageLink).
  void SetOwnPages(bool own) { mOwnPages = own; }

  // The pane's context menu: Copy, Print, PDF; Zoom In, Zoom Out, Fit; Own Window (each
  // when the window enables it). The caller disposes it.
  class CContextMenu* BuildContextMenu();

  // ---- CPane and CPanorama ----
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void AdjustCursor(Point point, const CRegion* region) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  bool ScrollWheel(bool vertical, std::int32_t amount) override;
  void ChangeSize(const Rect& delta, bool redraw) override;
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) override;
  using CPanorama::ScrollByUnits;

 private:
  void Relayout();
  void DrawSheet(std::int32_t page, const Rect& sheet, bool draw, const Rect& paper);
  void Follow(const Link& link);
  // The ground over the whole pane into graphics, whose origin is the pane point origin.
  void PaintGround(Graphics& graphics, Point origin);

  MPreviewPageSource* mOwner = nullptr;
  std::int16_t mZoomRequest = kZoomFitWidth;
  std::int16_t mZoomMode = kZoomFitWidth;
  float mZoom = 100;
  bool mFitted = false;
  SheetLayout mLayout;
  std::vector<Link> mLinks;
  bool mFollowing = false;
  bool mOwnPages = false;
  // A press on a link (its index) or the start of a drag of the pages.
  std::int32_t mPressedLink = -1;
  bool mPanning = false;
  Rect mHover;
  std::int16_t mHoverKind = 2;
  Point mPanStart, mPanPosition;
  bool mGround = false;
  std::unique_ptr<ImageSurface> mGroundPicture;
  std::int16_t mGroundOpacity = 100;
  std::optional<COLORREF> mGroundColour;
};

class CScrollPane;
class CView;
class CBureaucrat;
struct FormItemSpec;
// A page view for a FORM list item: a scroll pane with both bars over the item's place,
// the view inside it answering to source. Answers the scroll pane (the item's pane) and
// puts the view in pane.
CScrollPane* InstallPreviewPane(CView* window, CBureaucrat* supervisor, const FormItemSpec& spec,
                                MPreviewPageSource* source, CPreviewPane*& pane);

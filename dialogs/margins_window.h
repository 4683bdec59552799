// CMarginForm: the "Page Margins" window (FORM 15711 "F_MARGINS") over the margins of a
// report or an analysis print: the four margins typed in points, centimetres or inches or
// dragged on a picture of the page (CMarginPane), the print scale, Auto Scale and the space
// between lines. The headless PageMargins value below holds what it edits and keeps the
// margins within the paper; the report designer and the analysis window
// open the window on their page (EditPageMargins) and store the result with their file.
// Modal, main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "foundation/rect.h"
#include "output/print_options.h"
#include "ui/framework/bit_map_pane.h"
#include "ui/framework/form.h"

constexpr std::int16_t kMarginsForm = 15711;

// The margins of a print and the settings beside them, in points. The printer's sheet
// (paper, relative to the printable corner) and its printable part come from the record.
struct PageMargins {
  PrintRecord record;  // Page Setup changes it
  Rect paper{0, 0, 0, 0};
  Rect page{0, 0, 0, 0};
  std::array<std::int32_t, 4> margins{54, 72, 54, 72};  // left, top, right, bottom
  std::int16_t scale = 100;                             // percent, 25 to 200 in the window
  bool autoScale = true;                                // fit a report too wide for the page
  std::int16_t leading = 0;                             // points between lines, 0 to 6
};

// The smallest width and height the margins leave between them (3 inches).
constexpr std::int32_t kMinMarginBox = 216;

// The page of a print record: its paper and printable rectangles, the margins and scale
// given, Auto Scale and the leading the report preferences hold now.
PageMargins PageMarginsOf(const PrintRecord& record, const std::array<std::int32_t, 4>& margins, std::int16_t scale);
// The printer's unprintable border on each side (left, top, right, bottom), never negative.
std::array<std::int32_t, 4> MarginBorders(const PageMargins& page);
// Keeps the limits: every margin at least the border on its side; a box narrower (lower)
// than kMinMarginBox puts the left and right (top and bottom) margins that differ from the
// fall-back values back to them.
void LimitMargins(PageMargins& page, const std::array<std::int32_t, 4>& fallback);
// A triple click: 54 points on every side, or (toBorders, Ctrl) the printer's borders.
void ResetMargins(PageMargins& page, bool toBorders);

// What a press on the page picture takes: a handle (corners first, then the midpoints of
// the top, left, right and bottom edges) or the whole margin box.
enum class MarginGrip { kNone, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kTop, kLeft, kRight, kBottom, kBox };
// The margins after the grip moved (dx, dy) points since the drag began at start: a handle
// moves the margins of its sides (right and down widen left and top, narrow right and
// bottom) and keeps the limits with previous (the margins before the latest movement) as
// the fall-back; the box moves all four and stays inside the printable area, its size kept.
std::array<std::int32_t, 4> DraggedMargins(const PageMargins& start, MarginGrip grip, std::int32_t dx, std::int32_t dy,
                                           const std::array<std::int32_t, 4>& previous);

// The page picture: the paper, its printable area in grey and the margin box with eight
// handles, dragged directly; a triple click resets the margins. Drawn through its
// offscreen bitmap, so dragging a margin redraws without flicker.
class CMarginPane : public CBitMapPane {
 public:
  void DrawContent() override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

  // Pane pixels per point (at most 1) and the pane rectangle that shows a page rectangle.
  double Scale() const;
  Rect OnPane(const Rect& sheet) const;
  // The margin box on the pane and the grip under a point of the pane.
  Rect MarginBox() const;
  MarginGrip GripAt(Point point) const;
  // A drag: fine (Ctrl) moves a point a pixel, else pixels at the picture's scale.
  void Press(Point point, bool fine = false);
  void Drag(Point point);
  void Release(Point point);

  PageMargins* page = nullptr;   // the window's page
  std::function<void()> changed;  // after each change of the margins

 private:
  MarginGrip mGrip = MarginGrip::kNone;
  Point mStart{0, 0};
  bool mFine = false;
  std::array<std::int32_t, 4> mAtStart{0, 0, 0, 0};
};

class CMarginForm : public CForm {
 public:
  enum Item : std::int16_t {
    B_OK = 1, B_CANCEL, E_TOP, E_BOTTOM, E_LEFT, E_RIGHT, M_UNITS, L_PAGE = 12, T_ROUNDING, B_PAGESETUP, E_SCALE,
    T_SCALE1, T_SCALE2, C_AUTOCENTRE, C_AUTOSCALE, M_SPACING, T_SPACING
  };
  // The pane's margins changed: the fields that differ are rewritten.
  static constexpr std::int32_t kMarginsChangedCommand = 5679589;
  static constexpr std::int32_t kPageSetupCommand = 8;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;  // parameter: a PageMargins
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void After() override;

  const PageMargins& Page() const { return mPage; }
  CMarginPane* Picture() const { return mPane; }

 private:
  // The margin a field holds (E_TOP ... E_RIGHT), in points, in the chosen unit unless the
  // text names its own.
  std::int32_t FieldPoints(std::int16_t item);
  void ShowField(std::int16_t item);
  // The four margins read from the fields, within the limits.
  void ReadFields();
  void Redraw();

  PageMargins* mRecord = nullptr;
  PageMargins mPage;
  CMarginPane* mPane = nullptr;
};

// Runs the window on the page; true (the page changed) for OK, which also keeps the unit,
// Auto Scale and the leading for the program's later prints.
bool EditPageMargins(PageMargins& page);

// Frames of FORM windows. CBorder encloses list panes, grids and scrolling panes: a frame of
// its style's width (0 none, 2 the list style) around the interior its content may use,
// kept free of erasing. CBevelBorder is the group box of FORM windows (a Box item of frame
// pattern 99): a sunken box, or an etched line when the item is thinner than 4 pixels.
// CXBorder is a Box or Line item of any other pattern: a grey frame with its title, or a
// line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/window/window_types.h"
#include "ui/framework/pane.h"

class CForm;
struct FormItemSpec;

class CBorder : public CPane {
 public:
  std::int16_t style = 1;
  std::int16_t extraInset = 0;  // kept free at the right and bottom

  void InitBorder(CView* parent, CBureaucrat* supervisor, const Rect& place, std::uint8_t hSizing, std::uint8_t vSizing,
                  std::int16_t borderStyle);
  // The interior: in by the style on the left and top, by style + extra inset on the
  // right and bottom.
  void GetFrame(Rect& r) const override;
  void GetInterior(Rect& r) const override { GetFrame(r); }
  void Draw(const Rect& r) override;
  void AdjustEraseRegion(CRegion& region) override;
  std::int16_t GetBorderWidth() const override { return style; }
  // The frame looks the same either way: only the flag changes.
  void Activate() override { activeLook = true; }
  void Deactivate() override { activeLook = false; }
};

class CBevelBorder : public CPane {
 public:
  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec);
  void Draw(const Rect& r) override;
  std::int16_t GetBorderWidth() const override { return 2; }
};

// A Box (kind 9, style other than 99) or Line (kind 10) item: group frames with a title cut
// into the top edge, separator lines, tinted panels and the rounded frame of a toolbar's
// search field, by the item's two style values (frame and fill pattern).
class CXBorder : public CPane {
 public:
  std::int32_t lineStyle = 0;   // 0 none; "a" and "X" read as 4
  std::int32_t fillStyle = 0;   // 24 reads as 20
  std::int16_t kind = 9;        // 9, 10, or -1 for a double line (kind 10 with flag 0x08)
  std::int16_t tint = 0;        // 1 red, 2 blue, 3 grey panel ("b", "c", "_")
  std::string title;
  std::int16_t frameWidth = 1;
  bool smooth = false;          // rounded shapes anti-aliased
  bool clickable = false;
  std::int16_t clickItem = 0;
  const ColourRef* tintColour = nullptr;  // a caller's panel colour

  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec);
  void GetInterior(Rect& r) const override;
  std::int16_t GetBorderWidth() const override { return frameWidth; }
  bool DoClick(Point point, const CMachineEvent& event) override;
  void Activate() override;
  void Deactivate() override;
  void Draw(const Rect& r) override;
  // Where the top edge is left open: under the title, or under a shown sibling pane that
  // straddles the edge (a check box as the group's title); empty when closed.
  std::pair<std::int32_t, std::int32_t> TopGap(const Rect& r) const;

 private:
  std::int32_t S(double length) const;
  std::int32_t TitleWidth() const;
};

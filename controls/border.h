// Frames of FORM windows. CBorder encloses list panes, grids and scrolling panes: a frame of
// its style's width (0 none, 2 the list style) around the interior its content may use,
// kept free of erasing. CBevelBorder is the group box of FORM windows (a Box item of frame
// pattern 99): a sunken box, or an etched line when the item is thinner than 4 pixels.
// CXBorder is a Box or Line item of any other pattern: a grey frame with its title, or a
// line.
#pragma once

#include <cstdint>
#include <string>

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

class CXBorder : public CPane {
 public:
  bool line = false;
  std::string title;
  void InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec);
  void Draw(const Rect& r) override;
};

// The Colour Picker window (FORM 16591 F_COLOUR): the user picks one RGB colour in a
// two-dimensional field beside a slider strip (the strip sets one chosen dimension of RGB
// or HSV, the field the other two), by typing the six components, or from a quick-pick
// palette of 88 colours. ChooseColour runs it (the runner installed by
// InstallColourPicker); OK hands the colour back, Cancel leaves the caller's alone, and
// the chosen dimension is kept for the next opening. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/framework/form.h"
#include "ui/framework/pane.h"

class ImageSurface;

constexpr std::int16_t kColourPickerForm = 16591;
// Items of F_COLOUR.
enum : std::int16_t {
  kPickField = 3, kPickRed = 4, kPickGreen = 5, kPickBlue = 6, kPickHue = 7, kPickSaturation = 8,
  kPickValue = 9, kRedDimension = 10, kGreenDimension = 11, kBlueDimension = 12, kHueDimension = 13,
  kSaturationDimension = 14, kValueDimension = 15, kHexField = 16, kHexLabel = 17, kColourStrip = 18,
  kColourSample = 19, kDegreeLabel = 20, kQuickPick = 25,
};

// Red, green, blue (0-255), hue (0-359), saturation and value (0-100); conversions
// truncate as the picker always has.
struct PickerColour {
  std::uint16_t red = 0, green = 0, blue = 0, hue = 0, saturation = 0, value = 0;
  void UpdateRGB();  // from hue, saturation and value
  void UpdateHSV();  // from red, green and blue
  std::uint32_t Word() const;  // red | green << 8 | blue << 16
  static PickerColour FromWord(std::uint32_t word);
};

// Quick-pick colour n (0-87, row x 11 + column) as a colour word.
std::uint32_t QuickPickColour(int index);

class CColourPicker;

class CColourPane : public CPane {
 public:
  CColourPicker* picker = nullptr;
  bool field = false, strip = false, palette = false;

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
};

class CColourPicker : public CForm {
 public:
  PickerColour colour;
  std::uint32_t* callerColour = nullptr;  // the caller's word, written on OK
  std::unique_ptr<ImageSurface> fieldBitmap, stripBitmap;
  Point fieldIndicator{0, 0};
  std::int32_t stripIndicator = 0;
  CColourPane* panes[4] = {};  // field, strip, sample, palette

  void Dispose() override;
  void Setup(void* parameter) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The chosen dimension (an item 10-15).
  std::int16_t Dimension();
  // Fills the strip or the field bitmap for the dimension and places the indicators.
  void SetPixels(bool fieldBitmapToo, bool stripToo);
  // Writes all six components into their fields.
  void ShowComponents();
  // The user pressed in the field, the strip or the palette at the pane point.
  void ClickField(Point p);
  void ClickStrip(std::int32_t x);
  bool ClickPalette(Point p, const Rect& paletteFrame);
  void RedrawPanes();
};

// The dimension remembered between openings (0 before the first).
extern std::int16_t gLastColourDimension;

// Installs the window as ChooseColour's picker.
void InstallColourPicker();

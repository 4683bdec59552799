// Drawing of one-line texts and icons in a device context. The window framework supplies
// the context as a CDrawContext; these helpers own the geometry (alignment, icon sizes,
// interface scale) and leave the painting to it.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/rect.h"

// The few calls the helpers need of a device context.
class CDrawContext {
 public:
  enum class Align { kLeft, kCentre, kRight };

  virtual ~CDrawContext() = default;
  // Width in pixels of UTF-8 text in the context's current font.
  virtual int MeasureText(std::string_view text) = 0;
  // Draws UTF-8 text as a single line, vertically centred in r, without prefix
  // processing, with an ellipsis at the end when it does not fit.
  virtual void DrawTextLine(std::string_view text, const Rect& r, Align align) = 0;
  virtual void SetExtraCharSpacing(int spacing) = 0;
  // The size of icon resource number; false when the program has no such icon.
  virtual bool IconSize(int resource, int& width, int& height) = 0;
  // Draws icon resource number stretched to r; darkened multiplies red, green and blue by
  // 0.67 and keeps alpha.
  virtual void DrawIcon(int resource, const Rect& r, bool darkened) = 0;
  // Draws the system's error (1), information (2) or warning (3) icon in r.
  virtual void DrawSystemIcon(int icon, const Rect& r) = 0;
};

// The window framework's two interface scale factors (1.0 until set).
extern float gDisplayScale;
extern float gUserScale;
// Their product: icons and metrics are enlarged by it when it is at least 1.26.
double InterfaceScale();

// Width of the first length bytes of text; 0 for an empty text.
int TextWidth(CDrawContext& context, const char* text, int length);

// Draws text (up to its first carriage return) in r: right-aligned for 'R', 'D' and 255
// (or -1), centred for 1, 'C' and 'c', else left-aligned; an empty left or centred text
// is not drawn. Then resets the extra character spacing and clears the pending cell
// suffix.
void DrawTextInRect(CDrawContext& context, const char* text, int length, const Rect& r, int alignment);

// Draws icon resource 10000 + icon with its top left at (x, y), 16 pixels square, or
// the interface scale times 16 (rounded) when the scale is at least 1.26.
void DrawResourceIcon(CDrawContext& context, int icon, int x, int y);

// Draws an icon centred on (x, y): 1, 2 and 3 are the system's error, information and
// warning icons at 32 x 32; any other value is an icon resource, at its own size when
// height is 0 and height x height otherwise, enlarged by the interface scale when that is
// at least 1.26. A missing resource draws nothing.
void DrawIconScaled(CDrawContext& context, int x, int y, int icon, int height, bool darkened);

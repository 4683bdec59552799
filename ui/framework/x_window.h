// CXWindow: the window a form makes from the header of its FORM resource. The header's
// kind and flags choose the layer's window class, styles and parent (an MDI document
// window, a modal dialog, a floating tool window or a borderless pop-up); heights may snap
// to a grid of rows (lists), and zooming asks for the window's ideal size.
#pragma once

#include <cstdint>

#include "scriptide/windows/form_template.h"
#include "ui/framework/window.h"

class CXWindow;
using IdealSizeFunction = void (*)(CXWindow* window, Rect& wanted);

class CXWindow : public CWindow {
 public:
  IdealSizeFunction idealSize = nullptr;
  std::int16_t rowHeight = 1;
  std::int16_t rowOffset = 0;
  bool resizable = false;
  bool minIsDesignSize = false;
  bool zoomByCommand = false;  // zooming sends command 70 to the director
  std::int16_t kind = 0;       // the header's kind (2053 stored as 5)

  void SetSizeRect(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) override;
  void Resize() override;
  void Zoom() override;
  // Heights snap to the row offset plus whole rows.
  void SetBounds(std::int32_t width, std::int32_t height) override;

  static void SetRowHeight(CXWindow* window, std::int16_t n);
  static void SetMinSizeFromFrame(CXWindow* window, Point delta, bool keepLarger);

 private:
  void SnapLimitsToRows();
};

// The zoom command a window with zoomByCommand sends its director.
constexpr std::int32_t kZoomByCommand = 70;

// Makes the layer window of a form from its header (kind 2053 is changed to 5 in it).
void CreateXWindow(CXWindow* window, bool floating, CDirector* director, FormHeader& header);

// Composited windows (the 'comp' preference, on by default).
extern bool gCompositedWindows;

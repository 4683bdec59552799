// CEditWindow: the layout designer's floating palette (FORM 3003, "Custom Window"), beside
// the designer window. It edits the layout's own window settings (symbolic ID, title, the
// window flags, its type and placement) and sends the designer's commands: Z order, text
// alignment, size and style, layers, sizing, sorting, alignment of edges, new items and
// the designer-wide Show Z Order, Show Ident and Snap to guides. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

class CFormsDoc;
struct DesignerHeader;

constexpr std::int16_t kPaletteForm = 3003;

class CEditWindow : public CForm {
 public:
  enum Item : std::int16_t {
    kShowZOrder = 10, kName = 12, kTitle = 14, kGrowable = 15, kVisible = 16, kCloseBox = 17, kFloating = 18,
    kGrowOnly = 19, kWindowType = 20, kCentre = 21, kFixed = 22, kDecorate = 23, kGuides = 25, kAllLayers = 26,
    kShowIdent = 37, kSmall = 38, kRegular = 39, kBold = 41, kItalic = 42, kAlignTop = 47, kAlignLeft = 50,
    kSetLayer = 53, kSetVSizing = 54, kSetHSizing = 55,
  };

  CFormsDoc* doc = nullptr;

  // A palette disposed before its document (the desktop's windows at the program's end go in
  // their own order) leaves the document without it.
  void Dispose() override;
  void AdjustHeader(FormHeader& header) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;

  // Shows the layout's window settings.
  void ShowHeader(const DesignerHeader& header);
  // Writes the window settings shown into the layout's header.
  void WriteHeader(DesignerHeader& header);
  // The menu of a menu button (layer, vertical or horizontal sizing) below it, the
  // selection's own value checked; the entry chosen is set on the selection.
  void ShowSettingMenu(std::int16_t item);
  // Shows what the selected items share (bold, italic, text size) and enables the
  // alignment buttons for more than one selected item.
  void ReflectSelection();
};

// The editing logic of the window layout designer, apart from any window: the items of the
// layout being designed in Z order (first = back-most; an item's place is its number when
// saved), each with its template and its frame in the designer's (scaled) coordinates, the
// selection, where new items go, and the designer commands that change them (new,
// duplicate, clear, move, grow, nudge, Z order, align, sort, text style and size, sizing,
// layer). The designer pane (forms_pane.h) draws it and feeds it clicks, keys and commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "scriptide/windows/form_template.h"

// Item state bits.
enum : std::uint8_t {
  kItemSelected = 0x01,
  kItemFresh = 0x02,     // made since the last placement
  kItemMoved = 0x04,     // moved by a drag
  kItemMarked = 0x08,    // marked for duplication
  kItemToSelect = 0x10,  // to be selected after duplication
};

struct DesignerItem {
  CTemplate item;
  Rect frame;
  std::uint8_t state = kItemSelected | kItemFresh;
  bool Selected() const { return state & kItemSelected; }
};

// The settings every designer shares for the whole run.
struct DesignerSettings {
  std::uint16_t layerFilter = 0xFFFF;  // all layers, or bit n shows layer n (0 always shown)
  bool showZOrder = false, showIdent = false, snapToGuides = true;
};
DesignerSettings& TheDesignerSettings();

// The template of a new item: a plain button titled "Title", 86 by 22 at (20, 20).
CTemplate DefaultItemTemplate();

// Designer commands the layout answers.
constexpr const char* kItemsClipFormat = "itms";

enum : std::int32_t {
  kDesignCut = 18, kDesignCopy = 19, kDesignPaste = 20, kDesignClear = 21, kDesignPlain = 30, kDesignBold = 31, kDesignItalic = 32, kDesignRight = 40, kDesignLeft = 41,
  kDesignCentre = 42, kDesignSelectAll = 3006, kDesignNew = 3008, kDesignDuplicate = 3011, kDesignSort = 3012,
  kDesignToFront = 992000, kDesignForward = 992001, kDesignBackward = 992002, kDesignToBack = 992003,
  kDesignAlignLeft = 992004, kDesignAlignVCentres = 992009, kDesignSnapToFrame = 992010, kDesignAllLayers = 10060,
  kDesignSelectionDefs = 28, kDesignLayerDefs = 29,
};

// The snap guides of a drag or grow: x of vertical lines and y of horizontal lines drawn
// across the pane, each -1 when off.
struct DesignerGuides {
  std::int32_t v1 = -1, h1 = -1, v2 = -1, h2 = -1;
  bool operator==(const DesignerGuides&) const = default;
};

class DesignerLayout {
 public:
  double scale = 1.0;  // the UI scale factor
  std::vector<DesignerItem> items;
  Rect visible{0, 0, 600, 400};  // the pane's visible rectangle, for placing new items
  Rect bounds{0, 0, 600, 400};   // the pane's frame
  // The width of a text at a text size, for AUTOSIZEW; without it widths stay as they are.
  std::function<std::int32_t(const std::string& text, std::int16_t size)> measure;
  DesignerGuides guides;

  DesignerLayout();

  // The items of a layout at their own bounds, scaled, none selected.
  void Load(const std::vector<CTemplate>& templates);
  // The templates with their frames stored back, unscaled, in item order.
  std::vector<CTemplate> Templates() const;

  // Adds an item: placed (at the new-item position, cascading) or at its own bounds. Its
  // bounds are scaled unless already; its height follows AutoSizeHeight. New items start
  // selected and fresh.
  DesignerItem& Add(const CTemplate& item, bool place, bool alreadyScaled = false);

  int CountSelected() const;
  int FirstSelected() const;  // -1 when none
  // Deselects every item but the one at index (-1: all).
  void DeselectAllExcept(int index);
  bool Shown(const DesignerItem& item) const;
  // The front-most shown item under the point; -1 when none.
  int ItemAt(Point p) const;
  // Whether the point is in the grow handle of the item (6 scaled pixels and 2 more from
  // its bottom-right corner).
  bool InGrowHandle(int index, Point p) const;

  // A click on an item: Shift toggles a selected item off; otherwise the item is selected
  // (and the others deselected unless Shift).
  void ClickItem(int index, bool shift);
  // A click on the background: without Shift deselects all and puts the next new item at
  // the point.
  void ClickBackground(Point p, bool shift);
  // Selects (or with Shift toggles) every shown item meeting the band.
  void SelectInBand(const Rect& band, bool shift);

  void MoveSelection(std::int32_t dh, std::int32_t dv);
  // Moves the bottom-right corner of the item (never past its top-left).
  void Grow(int index, std::int32_t dh, std::int32_t dv);
  void NudgeNearEdges(std::int32_t dh, std::int32_t dv);
  void NudgeFarEdges(std::int32_t dh, std::int32_t dv);
  // The next (or previous) item after the single selected one, wrapping.
  void SelectNext(bool backwards);

  void Clear();
  void Duplicate();
  void SortByPosition();
  // The edges and centres of the selection lined up (992004..992009).
  void AlignSelection(std::int32_t command);
  // The item's rectangle for alignment (the visible part of its kind).
  Rect AlignRect(const DesignerItem& item) const;

  // The text size and style bits (1 bold, 2 italic) of the selected items.
  void SetSelectionTextSize(std::int16_t size);
  void SetSelectionTextStyle(bool on, std::int16_t bits);
  // What the selected items share: each value, -1 with no selection, -2 when they differ.
  struct Summary {
    int textSize = -1, bold = -1, italic = -1, layer = -1, hSizing = -1, vSizing = -1;
  };
  Summary SelectionSummary() const;

  // The clip of the selected items (clip type "itms"): a resource list of kind 'BLOB' of
  // 'fitm' records 0, 1, ... in item order, unscaled; "" without a selection.
  std::string CopySelection() const;
  // Pastes a clip at the items' own bounds, deselecting the others; the number pasted.
  int PasteClip(const std::string& clip);
  // Pastes the "fitm_v1" lines of a text; a line that does not read ends the paste, its
  // text in badLine. The number pasted.
  int PasteText(const std::string& text, std::string& badLine);

  // An item whose flags ask for it (AUTOSIZEH) takes the height of its kind and text size;
  // its top stays.
  void AutoSizeHeight(DesignerItem& item) const;
  // An item whose flags ask for it (AUTOSIZEW) takes the width of its kind and text; a
  // right-aligned static text keeps its right edge.
  void AutoSizeWidth(DesignerItem& item) const;
  // Both, as the item's flags ask.
  void AutoSize(DesignerItem& item) const;

  // The point of a drag snapped onto the edges of the unselected shown items within 3
  // pixels, setting the guides: dragging, the rectangle (the dragged item's alignment
  // rectangle at the start) is compared as moved by point - start; growing, the point is the
  // moving corner. The guides are off and the point unchanged with snapping off (Snap to
  // guides, or Ctrl held).
  Point SnapToGuides(Point point, Point start, const Rect& dragged, bool growing, bool ctrlHeld);

  // The C declarations of the selected items' IDs ("static short sublayerID[] = { ... 0 };")
  // and of each layer's IDs ("static short layerN[] = ..."); "" without a selection or
  // without any item on a layer.
  std::string SelectionDefs() const;
  std::string LayerDefs() const;

  // Selects the next item whose ID, title, text, tip or group holds the text (ignoring
  // case), or whose number a text of digits names, starting after the single selected item
  // and going round once; -1 (nothing selected) when none does.
  int FindItem(const std::string& text);

  // Runs a designer command; false for commands the layout does not answer.
  bool DoCommand(std::int32_t command);

 private:
  void Deselect(DesignerItem& item);
  Rect ScaledBounds(const FormRect& r) const;
  FormRect Unscaled(const Rect& r) const;
  std::int32_t Scaled(double v) const;

  CTemplate mNewTemplate;
  Rect mNewPlace;
  Point mStep{20, 20};
};

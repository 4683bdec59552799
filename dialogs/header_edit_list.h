// CEdList: the frame of an editable grid inside a window: the grid (CEditCList), a row of
// column titles above it (CEListHdr) that sorts by a clicked title (again: the other way)
// and resizes columns by their boundaries, and a footer below it (CEListFtr) that shows
// each column's footer text, one ";"-separated part per line (at most three lines). The
// frame loads the columns of a grid declaration and applies the widths the user dragged
// last, kept in the document as resource 'COL#' under the declaration's id (big-endian: a
// count, then a width per column in unscaled pixels). Saved widths that no longer fit the
// declaration are ignored: another count, or more than 70% of the columns (wider than 3
// pixels, the stretch column aside) off by more than 30%; a zero where the declaration has
// a width (or the other way round) stops their taking. The columns the window's scripts
// append (for a frame given its rows' table) follow the declared ones and count with them.
// Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/edit_cell_list.h"
#include "foundation/types.h"
#include "output/canvas.h"

constexpr FourCharCode kColumnWidthsResourceType = MakeFourCharCode("COL#");
constexpr std::int32_t kResetColumnSettingsCommand = 83083;
// A footer total that answers clicks was clicked (the frame's clickedCell says which).
constexpr std::int32_t kFooterCellClicked = 8247056;
// The lookup button drawn at the left of a footer total that answers a click.
constexpr int kFooterMarkerIcon = 1139;

// A cell of the footer: a column (from 0) and a footer line (from 1).
struct FooterCellRef {
  std::int32_t column = -1, line = 0;
  bool operator==(const FooterCellRef&) const = default;
};

// The saved widths' bytes for the columns (widths divided by the scale); and read back.
std::string WriteColumnWidths(const std::vector<GridColumn>& columns, double screenScale);
std::optional<std::vector<std::int16_t>> ReadColumnWidths(const std::string& bytes);
// Whether saved widths fit the declared columns (the rule above).
bool SavedWidthsFit(const std::vector<std::int16_t>& saved, const std::vector<GridColumn>& declared,
                    std::int16_t stretch);
// Takes saved widths (times the scale) in column order until a zero pattern differs.
void ApplySavedWidths(const std::vector<std::int16_t>& saved, std::vector<GridColumn>& columns, double screenScale);

class CContextMenu;
class CEListHdr;
class CEListFtr;

class CEdList : public CPane {
 public:
  CEditCList* list = nullptr;
  CEListHdr* header = nullptr;
  CEListFtr* footer = nullptr;
  std::int16_t columnSet = 0;
  // The table of the rows' records, for the columns scripts append (-1: none). Set before
  // Install.
  std::int16_t table = -1;
  std::int32_t sortColumn = -1;
  std::uint32_t sortDirection = kSortAscending;
  bool widthsChanged = false;
  // The user may reset the columns to the declaration's (Reset Column Settings, offered
  // with Ctrl held): the frames of the built-in declarations.
  bool customisable = false;
  double screenScale = 1.0;
  // The header's colour and its lighter shade (the sort title's fill); none: button face.
  std::optional<COLORREF> headerColour;
  COLORREF headerShade = 0;
  // The footer cells that answer a click (framed), and the last one clicked.
  std::vector<FooterCellRef> hotCells;
  FooterCellRef clickedCell;

  // Builds the frame in place over list (made by the caller, owned by the frame) with the
  // columns of the declaration and the stored widths.
  void Install(CForm* form, CView* enclosure, CEditCList* newList, std::int16_t declaration, const Rect& place,
               std::int16_t item);
  // The declaration's columns with the saved widths applied when they fit.
  std::vector<GridColumn> LoadColumns(std::int16_t declaration, std::int16_t* stretch = nullptr,
                                      bool declaredWidths = false);
  void SetColumnSet(std::int16_t declaration);
  void SaveColumnWidths();
  // The saved width of a column of the column set (scaled), beyond the declared ones too.
  std::optional<std::int16_t> SavedColumnWidth(std::size_t column);
  // Sorts by a column's title: the sort column again turns the direction.
  void ClickTitle(std::int32_t column);
  // Drags the boundary after column by dx: the next column (or the stretch column when
  // it lies further right) gives or takes the same; false when refused.
  bool DragBoundary(std::int32_t column, std::int32_t dx);
  // One ";"-part of a column's footer text (at most three parts shown).
  void SetFooterText(std::int32_t column, std::int32_t part, const std::string& text);
  // Replaces a column's title (none: untitled) and redraws the header.
  void SetColumnTitle(std::int32_t column, const std::optional<std::string>& title);
  // Keeps the colour and its lighter shade (each channel 255 - (255 - c) / 3).
  void SetHeaderColour(COLORREF colour);
  std::int32_t FooterLines() const;
  // Replaces the hot cells (the footer redrawn when they change).
  void SetHotCells(std::vector<FooterCellRef> cells);
  // A click on a footer cell: a hot one becomes clickedCell and kFooterCellClicked goes to
  // the supervisor; false for any other cell.
  bool ClickFooter(FooterCellRef cell);

  // Reset Column Settings (83083) in the grid's context menu while Ctrl is held, enabled
  // for users who may customise list views.
  void AddContextCommands(CContextMenu& menu);
  void UpdateMenus() override;
  // 83083: the declaration's widths again, kept for the next opening; then the owner hears.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dispose() override;
};

class CEListHdr : public CPane {
 public:
  CEdList* frameOwner = nullptr;
  void Draw(const Rect& r) override;
  // A press on a column boundary drags it while the button is down (the frame's
  // DragBoundary at each move); elsewhere a title sorts.
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  // The column whose title holds x, -1 none; the boundary within 2 pixels of x, -1 none.
  std::int32_t TitleAt(std::int32_t x) const;
  std::int32_t BoundaryAt(std::int32_t x) const;

 private:
  std::int32_t mDragBoundary = -1, mDragX = 0;  // the boundary being dragged, the pointer's x
};

class CEListFtr : public CPane {
 public:
  CEdList* frameOwner = nullptr;
  std::int16_t lineHeight = 18;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  // The cell under a point of the footer (column -1 outside the columns).
  FooterCellRef CellAt(Point point) const;
};

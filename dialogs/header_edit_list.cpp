/*
 * Builds a grid pane from a column declaration: a header of titles, the list of rows and, where
 * needed, a footer of totals, all reading the one columns vector the list holds. The header and
 * footer turn a click or drag into a column, boundary or cell and hand it to CEdList, which
 * changes the list and refreshes. Widths are stored as a resource under the declaration's number,
 * without the screen's scale, and laid over the declared ones when they still resemble them.
 * Install must run first, as it puts the list in place that the other methods work on.
 */
#include "dialogs/header_edit_list.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/app_flags.h"
#include "foundation/memory.h"
#include "foundation/resource.h"
#include "dialogs/list_view_options.h"
#include "records/privileges.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "platform/window/device_context.h"
#include "platform/window/resources.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "storage/block_file.h"
#include "storage/file_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/view.h"

namespace {

constexpr std::int32_t kMaxFooterLines = 3;
constexpr double kWidthTolerance = 0.3;
constexpr double kMostOff = 0.7;

CBlockFile* Resources() {
  if (!gFileSys || !gFileSys->blockFile || !gFileSys->blockFile->IsOpenWithResources()) return nullptr;
  return gFileSys->blockFile;
}

// High byte first on every machine: 300 goes out as 0x01, 0x2C.
void PutShort(std::string& out, std::int16_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

// A part's place is its footer line, so empty parts are kept: "a;;b" gives three parts, "a;" two,
// and an empty text one empty part.
std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semicolon = text.find(';', start);
    parts.push_back(text.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  return parts;
}

}  // namespace

// Stores a count and then each width with the screen's scale divided out, so the bytes mean the
// same on a screen of another scale. Widths of 150 and 75 at scale 1.5 are stored as 2, 100, 50 in
// six bytes.
std::string WriteColumnWidths(const std::vector<GridColumn>& columns, double screenScale) {
  std::string out;
  PutShort(out, static_cast<std::int16_t>(columns.size()));
  for (const GridColumn& column : columns)
    PutShort(out, static_cast<std::int16_t>(std::lround(column.width / screenScale)));
  return out;
}

// Refuses bytes shorter than their count promises: a count of 2 needs six. Bytes after the last
// width are ignored, and a count of 0 gives an empty list, not nullopt.
std::optional<std::vector<std::int16_t>> ReadColumnWidths(const std::string& bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto at = [&](std::size_t i) {
    return static_cast<std::int16_t>((static_cast<std::uint8_t>(bytes[i]) << 8) | static_cast<std::uint8_t>(bytes[i + 1]));
  };
  const std::int16_t count = at(0);
  // The negative test has to come first: cast to an unsigned size, a count of -1 would wrap round
  // to a needed length of 0 and pass.
  if (count < 0 || bytes.size() < 2 + 2 * static_cast<std::size_t>(count)) return std::nullopt;
  std::vector<std::int16_t> widths;
  for (std::int16_t i = 0; i < count; ++i) widths.push_back(at(2 + 2 * static_cast<std::size_t>(i)));
  return widths;
}

bool SavedWidthsFit(const std::vector<std::int16_t>& saved, const std::vector<GridColumn>& declared,
                    std::int16_t stretch) {
  // Widths past the declared columns are those of columns a window appends after them.
  if (saved.size() < declared.size()) return false;
  // Of ten counted columns seven may be off and the widths still fit; eight refuse them all. With
  // none counted, 0 <= 0 holds and they fit.
  std::size_t counted = 0, off = 0;
  for (std::size_t i = 0; i < declared.size(); ++i) {
    // The stretch column is fitted to the list's width, so its own says little; widths of 3 or
    // less are left out as well, which also keeps zero out of the division below.
    if (static_cast<std::int16_t>(i) == stretch || saved[i] <= 3 || declared[i].width <= 3) continue;
    ++counted;
    const double ratio = static_cast<double>(saved[i]) / declared[i].width;
    if (ratio < 1.0 - kWidthTolerance || ratio > 1.0 + kWidthTolerance) ++off;
  }
  return static_cast<double>(off) <= kMostOff * static_cast<double>(counted);
}

void ApplySavedWidths(const std::vector<std::int16_t>& saved, std::vector<GridColumn>& columns, double screenScale) {
  for (std::size_t i = 0; i < columns.size() && i < saved.size(); ++i) {
    // Stops for good at the first column that is zero on one side only. Saved {100, 0, 50} over
    // {80, 60, 40} at scale 1 gives {100, 60, 40}: what was already set stays, the rest keep their
    // widths.
    if ((saved[i] == 0) != (columns[i].width == 0)) break;
    columns[i].width = static_cast<std::int16_t>(std::lround(saved[i] * screenScale));
  }
}

// Builds the columns in three steps: the declared ones, those appended through the list, then the
// saved widths over both. Saved widths that are unreadable or no longer fit, or declaredWidths,
// leave the first two steps as they stand. stretch may be null.
std::vector<GridColumn> CEdList::LoadColumns(std::int16_t declaration, std::int16_t* stretch, bool declaredWidths) {
  GridDeclaration loaded = LoadColList(declaration, screenScale);
  if (stretch) *stretch = loaded.stretch;
  const std::size_t declared = loaded.columns.size();
  if (list) list->AddColumnAppendages(loaded.columns, table, screenScale);
  CBlockFile* file = Resources();
  Handle data = file ? file->GetResourceData(kColumnWidthsResourceType, declaration) : nullptr;
  // Ctrl held as the grid opens shows the declared widths (the saved ones stay stored).
  const bool controlHeld = !HeadlessFlag && gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0;
  if (data && !controlHeld && !declaredWidths) {
    const std::string bytes(*data, static_cast<std::size_t>(GetHandleSize(data)));
    const auto saved = ReadColumnWidths(bytes);
    // Saved widths are unscaled, so they are compared with the declaration at scale 1. Against
    // scaled ones at 1.5 an untouched 100 would meet 150, a ratio of 0.67, and count as off.
    std::vector<GridColumn> unscaled = LoadColList(declaration, 1.0).columns;
    for (std::size_t c = declared; c < loaded.columns.size(); ++c) {
      unscaled.push_back(loaded.columns[c]);
      unscaled.back().width = static_cast<std::int16_t>(std::lround(loaded.columns[c].width / screenScale));
    }
    if (saved && SavedWidthsFit(*saved, unscaled, loaded.stretch)) ApplySavedWidths(*saved, loaded.columns, screenScale);
  }
  return loaded.columns;
}

// Gives the saved width in screen units, a stored 100 at scale 1.5 as 150. Unlike LoadColumns it
// does not compare the widths with the declaration, so a caller gets whatever is stored if it is
// above 3.
std::optional<std::int16_t> CEdList::SavedColumnWidth(std::size_t column) {
  CBlockFile* file = Resources();
  Handle data = file && columnSet >= 0 ? file->GetResourceData(kColumnWidthsResourceType, columnSet) : nullptr;
  if (!data) return std::nullopt;
  const auto saved = ReadColumnWidths(std::string(*data, static_cast<std::size_t>(GetHandleSize(data))));
  if (!saved || column >= saved->size() || (*saved)[column] <= 3) return std::nullopt;
  return static_cast<std::int16_t>(std::lround((*saved)[column] * screenScale));
}

void CEdList::Install(CForm* form, CView* enclosure, CEditCList* newList, std::int16_t declaration, const Rect& place,
                      std::int16_t item) {
  columnSet = declaration;
  customisable = declaration > 0 && declaration < kFirstFixedDeclaration;
  InitPane(enclosure, form, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(place.Height()),
           place.left, place.top, ELASTIC, ELASTIC);
  shown = active = activeLook = wantsClicks = true;
  const GridDeclaration declared = LoadColList(declaration, screenScale);
  // The list must be in place before LoadColumns, which asks it for appended columns and skips
  // them when it is null.
  list = newList;
  list->form = form;  // the scripts that append columns are the window's
  std::int16_t stretch = -1;
  std::vector<GridColumn> columns = LoadColumns(declaration, &stretch);
  const std::int32_t headerHeight = std::max<std::int32_t>(declared.headingHeight, 18);
  header = new CEListHdr;
  header->frameOwner = this;
  header->InitPane(this, this, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(headerHeight), 0, 0,
                   ELASTIC, FIXEDTOP);
  header->shown = header->active = header->activeLook = header->wantsClicks = true;
  bool anyFooter = declared.footerHeight > 0;
  // Counts the lines of the fullest column starting from 1, so the division below never meets
  // zero. A declared height of 60 with three lines gives 20 each; 40 would give 13 and is raised
  // to 18.
  std::size_t lines = 1;
  for (const GridColumn& c : columns) {
    anyFooter = anyFooter || !c.footer.empty();
    if (!c.footer.empty()) lines = std::max(lines, SplitParts(c.footer).size());
  }
  // The declared footer height holds all its lines.
  const std::int32_t lineHeight = std::max<std::int32_t>(
      declared.footerHeight / static_cast<std::int32_t>(std::min<std::size_t>(lines, kMaxFooterLines)), 18);
  std::int32_t footerHeight = 0;
  if (anyFooter) {
    footer = new CEListFtr;
    footer->frameOwner = this;
    footer->lineHeight = static_cast<std::int16_t>(lineHeight);
  }
  list->SetupEditList(this, this, form, form, {0, headerHeight, place.Width(), place.Height()},
                      std::move(columns), stretch, 0, item);
  list->headerPane = header;
  if (footer) {
    // FooterLines reads list->columns, so it is asked only after SetupEditList has been given
    // them. In a place 300 high, two lines of 18 make the footer 36 high and start it at 264,
    // where the rows now end.
    footerHeight = FooterLines() * lineHeight;
    list->footerPane = footer;
    list->ChangeSize({0, 0, 0, -footerHeight}, false);
    footer->InitPane(this, this, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(footerHeight),
                     0, place.Height() - footerHeight, ELASTIC, FIXEDBOTTOM);
    footer->shown = footer->active = footer->activeLook = footer->wantsClicks = true;
  }
}

std::int32_t CEdList::FooterLines() const {
  std::size_t lines = 1;
  if (list)
    for (const GridColumn& c : list->columns)
      if (!c.footer.empty()) lines = std::max(lines, SplitParts(c.footer).size());
  return static_cast<std::int32_t>(std::min<std::size_t>(lines, kMaxFooterLines));
}

void CEdList::SetColumnSet(std::int16_t declaration) {
  if (declaration == columnSet || !list) return;
  // Saved before columnSet changes; afterwards the old set's widths would be stored under the new
  // set's number.
  SaveColumnWidths();
  columnSet = declaration;
  std::int16_t stretch = -1;
  list->columns = LoadColumns(declaration, &stretch);
  list->stretchColumn = stretch;
  list->FitStretchColumn(list->frame.Width());
  // The footer grows or shrinks to the new set's lines, the rows giving or taking the room.
  if (footer) {
    // Going from two lines of 18 to three, was - now is -18: the rows' bottom and the footer's top
    // both move up by 18.
    const std::int32_t was = footer->frame.Height(), now = FooterLines() * footer->lineHeight;
    if (was != now) {
      list->ChangeSize({0, 0, 0, was - now}, false);
      footer->ChangeSize({0, was - now, 0, 0}, false);
    }
  }
  Refresh();
}

void CEdList::SaveColumnWidths() {
  if (!widthsChanged || columnSet < 0 || !list) return;
  if (CBlockFile* file = Resources()) {
    const std::string bytes = WriteColumnWidths(list->columns, screenScale);
    Handle data = nullptr;
    if (PtrToHand(bytes.data(), &data, static_cast<std::int32_t>(bytes.size())) == 0)
      file->AddResource(kColumnWidthsResourceType, columnSet, data);
  }
  widthsChanged = false;
}

// Another column starts ascending; clicks on the same one alternate. The new state is kept only
// when SortByColumn agrees, so a refused sort leaves the header's mark where it was.
void CEdList::ClickTitle(std::int32_t column) {
  if (!list || column < 0 || column >= static_cast<std::int32_t>(list->columns.size())) return;
  std::uint32_t direction = kSortAscending;
  if (column == sortColumn) direction = sortDirection == kSortAscending ? kSortAscending + 1 : kSortAscending;
  if (list->SortByColumn(column, direction)) {
    sortColumn = column;
    sortDirection = direction;
  }
  if (header) header->Refresh();
}

// Takes dx from one other column, so the total width stays the same. With four columns and stretch
// 3, moving boundary 0 by 10 widens column 0 and narrows column 3, sliding those between; with no
// stretch column, or one at or left of the boundary, the right-hand neighbour gives.
bool CEdList::DragBoundary(std::int32_t column, std::int32_t dx) {
  if (!list || column < 0 || column + 1 >= static_cast<std::int32_t>(list->columns.size())) return false;
  if (!list->CommitCell()) return false;  // the cell being edited must give up the focus
  const std::int32_t stretch = list->stretchColumn;
  const std::int32_t giver = stretch < 0 || stretch <= column ? column + 1 : stretch;
  GridColumn& left = list->columns[static_cast<std::size_t>(column)];
  GridColumn& other = list->columns[static_cast<std::size_t>(giver)];
  // A move is refused whole, not cut to fit: width 5 with dx -8 changes nothing.
  if (left.width + dx < 0 || other.width - dx < 0) return false;
  left.width = static_cast<std::int16_t>(left.width + dx);
  other.width = static_cast<std::int16_t>(other.width - dx);
  widthsChanged = true;
  Refresh();
  return true;
}

// part counts from 0 and matters only with more than one footer line; with one line the text
// replaces everything. With three lines, "a;b" given "c" as part 2 becomes "a;b;c", and each part
// is cut to 32 characters.
void CEdList::SetFooterText(std::int32_t column, std::int32_t part, const std::string& text) {
  if (!list || !footer || column < 0 || column >= static_cast<std::int32_t>(list->columns.size())) return;
  std::string& stored = list->columns[static_cast<std::size_t>(column)].footer;
  std::string result = text;
  const std::int32_t lines = FooterLines();
  if (lines > 1) {
    std::vector<std::string> parts = SplitParts(stored);
    parts.resize(static_cast<std::size_t>(lines));
    for (std::string& p : parts) p = p.substr(0, 32);
    if (part >= 0 && part < lines) parts[static_cast<std::size_t>(part)] = text.substr(0, 32);
    result.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) result += (i ? ";" : "") + parts[i];
  }
  if (result != stored) {
    stored = result;
    footer->Refresh();
  }
}

void CEdList::SetHotCells(std::vector<FooterCellRef> cells) {
  if (cells == hotCells) return;
  hotCells = std::move(cells);
  if (footer) footer->Refresh();
}

bool CEdList::ClickFooter(FooterCellRef cell) {
  if (std::find(hotCells.begin(), hotCells.end(), cell) == hotCells.end()) return false;
  // Stored before the command goes out, since DoCommand is given the command alone and the cell
  // has to be read from here.
  clickedCell = cell;
  if (supervisor) supervisor->DoCommand(kFooterCellClicked);
  return true;
}

void CEdList::SetColumnTitle(std::int32_t column, const std::optional<std::string>& title) {
  if (!list || column < 0 || column >= static_cast<std::int32_t>(list->columns.size())) return;
  list->columns[static_cast<std::size_t>(column)].title = title.value_or(std::string());
  if (header) header->Refresh();
}

void CEdList::SetHeaderColour(COLORREF colour) {
  // Moves a channel two thirds of the way to white: 0 becomes 170 and 128 becomes 213, so navy (0,
  // 0, 128) shades to (170, 170, 213).
  const auto lighter = [](int c) { return 255 - (255 - c) / 3; };
  const COLORREF shade =
      RGBColour(lighter(colour & 0xFF), lighter((colour >> 8) & 0xFF), lighter((colour >> 16) & 0xFF));
  if (headerColour == colour && headerShade == shade) return;
  headerColour = colour;
  headerShade = shade;
  if (header) header->Refresh();
}

namespace {

bool MayCustomiseListViews() { return RecordPrivilegeCheck(kCustomiseListViewsPrivilege, true); }

}  // namespace

void CEdList::AddContextCommands(CContextMenu& menu) {
  const bool controlHeld = !HeadlessFlag && gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0;
  if (customisable && controlHeld) menu.AddItems({kResetColumnSettingsCommand});
}

void CEdList::UpdateMenus() {
  if (customisable && MayCustomiseListViews()) EnableMenuCommand(kResetColumnSettingsCommand);
  CPane::UpdateMenus();
}

void CEdList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // CommitCell comes last, so a cell being edited is left alone unless the reset is otherwise
  // allowed. The command goes on to the supervisor whether or not the reset ran.
  if (command == kResetColumnSettingsCommand && customisable && list && MayCustomiseListViews() && list->CommitCell()) {
    // The declared widths, stored over the dragged ones; the columns stay (the window's
    // own, after the declared and the scripts' ones, keep theirs).
    const std::vector<GridColumn> declared = LoadColumns(columnSet, nullptr, true);
    for (std::size_t c = 0; c < declared.size() && c < list->columns.size(); ++c)
      list->columns[c].width = declared[c].width;
    list->FitStretchColumn(list->frame.Width());
    // Must be set first: SaveColumnWidths returns at once without it.
    widthsChanged = true;
    SaveColumnWidths();
    Refresh();
  }
  if (supervisor) supervisor->DoCommand(command, a, b);
}

void CEdList::Dispose() {
  SaveColumnWidths();
  CPane::Dispose();
}

// Leaves three pixels free at a title's left and one at its right. Columns of 100 and 50 starting
// at 0 answer at 3 to 98 and 103 to 148; a column of 4 or less cannot be hit.
std::int32_t CEListHdr::TitleAt(std::int32_t x) const {
  if (!frameOwner || !frameOwner->list) return -1;
  std::int32_t left = frame.left;
  const auto& columns = frameOwner->list->columns;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (x >= left + 3 && x < left + columns[c].width - 1) return static_cast<std::int32_t>(c);
    left += columns[c].width;
  }
  return -1;
}

std::int32_t CEListHdr::BoundaryAt(std::int32_t x) const {
  if (!frameOwner || !frameOwner->list) return -1;
  std::int32_t right = frame.left;
  const auto& columns = frameOwner->list->columns;
  // The last column's right edge is no boundary, as no column follows to give or take width.
  // Writing c + 1 < size also keeps an empty list out of the loop, where size() - 1 would wrap.
  for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
    right += columns[c].width;
    if (std::abs(x - right) <= 2) return static_cast<std::int32_t>(c);
  }
  return -1;
}

FooterCellRef CEListFtr::CellAt(Point point) const {
  FooterCellRef at;
  if (!frameOwner || !frameOwner->list || lineHeight <= 0) return at;
  std::int32_t left = frame.left;
  const auto& columns = frameOwner->list->columns;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (point.x >= left && point.x < left + columns[c].width) {
      at.column = static_cast<std::int32_t>(c);
      break;
    }
    left += columns[c].width;
  }
  at.line = (point.y - frame.top) / lineHeight + 1;
  if (at.line < 1 || at.line > frameOwner->FooterLines()) at.column = -1;
  return at;
}

bool CEListFtr::DoClick(Point point, const CMachineEvent&) {
  if (frameOwner) frameOwner->ClickFooter(CellAt(point));
  return true;
}

bool CEListHdr::DoClick(Point point, const CMachineEvent&) {
  if (!frameOwner) return false;
  // Asked before the title, because the zones overlap: with a first column of 100 starting at 0, x
  // = 98 is both title and boundary, and starts a drag rather than a sort.
  mDragBoundary = BoundaryAt(point.x);
  mDragX = point.x;
  if (mDragBoundary >= 0) return true;  // the moves drag it
  const std::int32_t column = TitleAt(point.x);
  if (column >= 0) frameOwner->ClickTitle(column);
  return true;
}

// Drags only while the button is down and this header was the last view clicked. A press at 100
// followed by moves to 110 and 115 passes 10 and then 5, each counted from the last accepted
// position.
void CEListHdr::MouseMoved(Point point, const CRegion* region) {
  if (mDragBoundary < 0 || !gMouseButtonDown || gLastClickedView != this || !frameOwner) {
    CPane::MouseMoved(point, region);
    return;
  }
  // A move that would make a width negative is left out; the next one counts from here.
  if (point.x != mDragX && frameOwner->DragBoundary(mDragBoundary, point.x - mDragX)) mDragX = point.x;
}

void CEListHdr::DoMouseUp(const CMachineEvent& event) {
  mDragBoundary = -1;
  CPane::DoMouseUp(event);
}

namespace {

// Text over the colour reads best in white: its perceived brightness is below half.
constexpr bool IsDarkColour(COLORREF colour) {
  // The weights add up to 1000, so white gives 255000. Navy (0, 0, 128) gives 14592 and is dark;
  // yellow (255, 255, 0) gives 225930 and is not.
  return 299 * int(colour & 0xFF) + 587 * int((colour >> 8) & 0xFF) + 114 * int((colour >> 16) & 0xFF) < 128000;
}

}  // namespace

void CEListHdr::Draw(const Rect& r) {
  const bool coloured = frameOwner && frameOwner->headerColour && frameOwner->active;
  SetBackColour(coloured ? *frameOwner->headerColour : gWindowSystem->GetSysColor(COLOR_BTNFACE));
  EraseRect(frame);
  if (!frameOwner || !frameOwner->list) return;
  const auto& columns = frameOwner->list->columns;
  std::int32_t left = frame.left;
  for (std::size_t c = 0; c < columns.size() && left < r.right; ++c) {
    const Rect cell{left, frame.top, left + columns[c].width, frame.bottom};
    const bool sorted = static_cast<std::int32_t>(c) == frameOwner->sortColumn;
    if (sorted) {
      SetForeColour(frameOwner->headerColour ? frameOwner->headerShade : RGBColour(224, 232, 246), 1.0f);
      FillRect({cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1});
    }
    // Titles over a dark type colour (a debtor's invoice is navy) are drawn in white.
    const bool light = coloured && !sorted && IsDarkColour(*frameOwner->headerColour);
    // The sorted column keeps the normal text colour even under a dark header colour, since the
    // shade SetHeaderColour makes has no channel below 170.
    SetForeColour(light ? RGBColour(255, 255, 255) : gWindowSystem->GetSysColor(COLOR_BTNTEXT), 1.0f);
    const std::string& title = columns[c].title;
    if (!title.empty() && columns[c].width > 0)  // a hidden column shows no title
      DrawText(title.data(), static_cast<std::int16_t>(std::min<std::size_t>(title.size(), 255)),
               {cell.left + 3, cell.top + 2, cell.right - 3, cell.bottom}, columns[c].letters[0] == 'D' ? 'R' : columns[c].letters[0]);
    SetForeColour(RGBColour(160, 160, 160), 1.0f);
    FillRect({cell.right - 1, cell.top, cell.right, cell.bottom});
    left = cell.right;
  }
  FillRect({frame.left, frame.bottom - 1, frame.right, frame.bottom});
}

void CEListFtr::Draw(const Rect& r) {
  SetBackColour(gWindowSystem->GetSysColor(COLOR_BTNFACE));
  EraseRect(frame);
  if (!frameOwner || !frameOwner->list) return;
  const auto& columns = frameOwner->list->columns;
  const std::int32_t lines = frameOwner->FooterLines();
  const std::unique_ptr<ImageSurface> marker =
      frameOwner->hotCells.empty() ? nullptr : LoadIconImage(kFooterMarkerIcon);
  std::int32_t left = frame.left;
  for (std::size_t c = 0; c < columns.size() && left < r.right; ++c) {
    const Rect cell{left, frame.top, left + columns[c].width, frame.bottom};
    left = cell.right;
    if (columns[c].flag & kBoxedFooterColumn) {
      SetForeColour(RGBColour(160, 160, 160), 1.0f);
      for (std::int32_t line = 0; line < lines; ++line)
        FrameRect({cell.left + 1, cell.top + line * lineHeight + 1, cell.right - 1, cell.top + (line + 1) * lineHeight - 1});
    }
    // A total that answers a click shows the lookup button at its left, centred in its line;
    // its text starts after the button.
    std::vector<std::int32_t> textInset(static_cast<std::size_t>(std::max(lines, 0)), 0);
    for (const FooterCellRef& hot : frameOwner->hotCells)
      if (hot.column == static_cast<std::int32_t>(c) && hot.line >= 1 && hot.line <= lines)
        if (CWindowDC* dc = Dc(); dc && marker) {
          // A marker of 12 by 12 in a line of 20 sits 4 below the line's top, and its inset of 14
          // added to the usual 3 starts the text 17 from the cell's left.
          dc->DrawImage(*marker, {cell.left + 3, cell.top + (hot.line - 1) * lineHeight + (lineHeight - marker->Height()) / 2});
          textInset[static_cast<std::size_t>(hot.line - 1)] = marker->Width() + 2;
        }
    // Tested only after the markers are drawn, so a cell without text still shows its button.
    if (columns[c].footer.empty()) continue;
    const std::vector<std::string> parts = SplitParts(columns[c].footer);
    SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNTEXT), 1.0f);
    for (std::int32_t line = 0; line < lines && line < static_cast<std::int32_t>(parts.size()); ++line) {
      const std::string& part = parts[static_cast<std::size_t>(line)];
      char alignment = columns[c].letters[2];
      if (alignment == 'D') alignment = !part.empty() && part[0] > '9' ? 'R' : 'L';
      const Rect at{cell.left + 3 + textInset[static_cast<std::size_t>(line)], cell.top + line * lineHeight + 2,
                    cell.right - (alignment == 'R' ? 10 : 3), cell.top + (line + 1) * lineHeight};
      DrawText(part.data(), static_cast<std::int16_t>(std::min<std::size_t>(part.size(), 255)), at, alignment);
    }
  }
}

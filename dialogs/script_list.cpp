/*
 * Builds and refills the plain text lists in script windows. The column definition goes through
 * the parser shared with the editable grids and becomes a ColumnTable of scaled widths; rows are
 * kept as whole lines. InsertScriptList puts a scroll pane in the placeholder's place, with a
 * heading above the list, and registers the list itself as the item's pane, so a later insert
 * finds it and only changes rows through SetScriptListRows.
 */
#include "dialogs/script_list.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "controls/scroll_pane.h"
#include "dialogs/list_heading.h"
#include "dialogs/list_selection.h"
#include "dialogs/script_edit_list.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

namespace {

constexpr std::int16_t kListItemKind = 11;

bool IsPlaceholder(const CPane* pane) { return pane && typeid(*pane) == typeid(CPane); }

// The text of a row, or nothing outside the rows.
std::optional<std::string> RowText(const CCListPane& list, std::int32_t row) {
  const auto* text = dynamic_cast<const CListRow*>(list.Object(row));
  return text ? std::optional<std::string>(text->text) : std::nullopt;
}

}  // namespace

ColumnTable ParseListColumnDefinition(std::string_view text, double scale) {
  GridDeclaration declaration = ParseScriptColumnSpecs(text, ScriptColumnSyntax::kList);
  ColumnTable table;
  // With the list syntax only an empty text yields no column, since even a bare title counts as a
  // spec. The table therefore has at least one column, and stretch 0 is a valid index.
  if (declaration.columns.empty()) {
    GridColumn untitled;
    untitled.width = kDefaultScriptColumnWidth;
    declaration.columns.push_back(untitled);
  }
  for (std::size_t c = 0; c < declaration.columns.size(); ++c) {
    const GridColumn& spec = declaration.columns[c];
    // At scale 1.0 a width of 80 becomes 88; the cap is applied before the cast, as a larger value
    // would not fit 16 bits.
    RecordListColumn column;
    // A script's width may be as large as 32767: the scaled width stays a 16-bit one.
    column.width = static_cast<std::int16_t>(std::min(spec.width * scale * 1.1, 32767.0));
    column.field = static_cast<std::int16_t>(c);
    column.kind = spec.letters[0];
    // Only the column made for an empty definition skips this; a column whose title was left blank
    // in a written definition is still given its empty title.
    if (!spec.title.empty() || !text.empty()) column.title = spec.title;
    table.columns.push_back(std::move(column));
  }
  table.stretch = declaration.stretch;
  return table;
}

ListRowObjects ListRowsOfText(std::string_view text) {
  ListRowObjects rows;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    rows.push_back(std::make_unique<CListRow>(std::string(text.substr(at, end - at))));
    // Stepping past the line feed ends the loop after "a\n" with one row, while "a\n\nb" gives
    // three, the middle one empty. TABs stay in the row's text.
    at = end + 1;
  }
  return rows;
}

std::string CScriptListPane::ColumnsText(double screenScale) {
  // ColumnLayoutText takes no table as argument, so the declared columns stand in for the shown
  // ones during the call and the shown ones are moved back afterwards.
  ColumnTable shown = std::exchange(columns, declaredColumns);
  std::string text = ColumnLayoutText(screenScale);
  columns = std::move(shown);
  return text;
}

bool CanTakeScriptList(CForm& window, std::int16_t item) {
  if (item < 1 || item > window.ItemCount() || window.ItemKind(item) != kListItemKind || window.GetFormID() >= 1)
    return false;
  CPane* pane = window.GetPane(item);
  return IsPlaceholder(pane) || dynamic_cast<CScriptListPane*>(pane);
}

bool InsertScriptList(CForm& window, std::int16_t item, ColumnTable columns, const std::optional<std::string>& rows,
                      const ScriptListMode& mode) {
  if (!CanTakeScriptList(window, item)) return false;
  auto* list = dynamic_cast<CScriptListPane*>(window.GetPane(item));
  if (!list) {
    list = dynamic_cast<CScriptListPane*>(window.NewListPane(kScriptListBit));
    if (!list) return false;
    // Name and help text are copied now because InstallScrollPane takes the placeholder's place;
    // they are given to the list further down.
    const std::string name = window.GetPane(item)->name, help = window.GetPane(item)->helpText;
    // The list scrolls in a scroll pane with a vertical bar that takes the placeholder's place.
    auto* scroller = dynamic_cast<CScrollPane*>(window.InstallScrollPane(item));
    // The list was created first but nothing holds it yet, so it must be disposed of here.
    if (!scroller) {
      list->Dispose();
      return false;
    }
    Rect place;
    scroller->GetInteriorRect(place);
    // The column titles head the list; clicking them sorts nothing.
    auto* heading = new CListHeading;
    heading->list = list;
    const std::int32_t headingHeight = ListHeadingHeight(window.scale);
    heading->InitPane(scroller, &window, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(headingHeight),
                      place.left, place.top, ELASTIC, FIXEDTOP);
    heading->shown = heading->active = heading->activeLook = true;
    heading->opaque = heading->drawsOwnBackground = true;
    // The heading takes the top strip of the interior and the list gets what remains below it.
    place.top += headingHeight;
    // This copy must come before Install, which is given columns by move.
    list->declaredColumns = columns;
    list->Install(scroller, &window, place, std::move(columns), {}, item, false);
    list->name = name;
    list->helpText = help;
    list->selection.flags = mode.flags;
    list->rowsDraggable = mode.drag;
    list->scrollFrame = scroller;
    // Items count from 1 but the vector from 0. The item points at the list, not at the scroll
    // pane around it, which is what the cast at the top of this function relies on.
    window.items[std::size_t(item) - 1].pane = list;
    scroller->InstallContent(list);
  }
  if (rows) SetScriptListRows(*list, *rows);
  return true;
}

void SetScriptListRows(CCListPane& list, std::string_view rows) {
  // Place and text are read before SetObjects replaces the rows they come from.
  const std::int32_t first = list.selection.First();
  const std::optional<std::string> firstText = RowText(list, first);
  list.SetObjects(ListRowsOfText(rows));
  // When 50 rows shrink to 5, a top row of 30 would show nothing, so the list scrolls to the focus
  // row, or to row 0 if that is negative.
  if (list.topRow >= list.Rows()) list.ScrollToRow(std::max(list.selection.focusRow, 0));
  // The match is by place and text together: if "Smith" moves from row 3 to row 4, it is not
  // highlighted again.
  if (firstText && RowText(list, first) == firstText) {
    list.selection.SelectRow(first, false, true);
    list.Refresh();
  }
}

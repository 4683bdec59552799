/*
 * Turns the constant tables of list and grid declarations into the column tables that windows draw
 * from. List declarations are parsed once, at the first request, and kept; a grid declaration is
 * read from its tables at each load and scaled on the way. For a list, a stored layout that reads
 * takes the place of the declared columns, while the flags still come from the declaration. One
 * more grid declaration, made by a script, lives in a process-wide slot that has to be filled
 * before its id is loaded.
 */
#include "dialogs/column_declarations.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/data/grid_declaration_columns_table.h"
#include "dialogs/data/grid_declarations_table.h"
#include "dialogs/data/list_declaration_columns_table.h"
#include "dialogs/data/list_declarations_table.h"
#include "platform/tsv_table.h"
#include "dialogs/list_layout.h"

using dialogs_data::kListDeclarationsTable;
using dialogs_data::kListDeclarationColumnsTable;
using dialogs_data::kGridDeclarationsTable;
using dialogs_data::kGridDeclarationColumnsTable;

namespace {

// A cell of the data, "-" standing for an empty text.
std::string Text(const TsvTable& table, std::size_t row, const char* column) {
  std::string text = table.Cell(row, table.Column(column));
  return text == "-" ? std::string() : text;
}

// Base 0 lets a cell hold decimal or 0x notation: "0xC1" gives 193. A cell that is not a number,
// "-" included, gives 0.
std::int32_t Number(const TsvTable& table, std::size_t row, const char* column) {
  return static_cast<std::int32_t>(std::strtol(table.Cell(row, table.Column(column)), nullptr, 0));
}

std::vector<ListDeclaration> ReadListDeclarations() {
  std::vector<ListDeclaration> declarations;
  const TsvTable& d = kListDeclarationsTable;
  for (std::size_t row = 0; row < d.rows; ++row) {
    ListDeclaration declaration;
    declaration.id = static_cast<std::int16_t>(Number(d, row, "id"));
    declaration.flags = static_cast<std::uint8_t>(Number(d, row, "flags"));
    declaration.stretch = static_cast<std::int16_t>(Number(d, row, "stretch"));
    declaration.table = static_cast<std::int16_t>(Number(d, row, "table"));
    declaration.name = Text(d, row, "name");
    declarations.push_back(std::move(declaration));
  }
  const TsvTable& c = kListDeclarationColumnsTable;
  for (std::size_t row = 0; row < c.rows; ++row) {
    const auto id = static_cast<std::int16_t>(Number(c, row, "id"));
    // Columns join their declaration by id and keep the order of their rows. The first declaration
    // with the id takes the column; a column row whose id is not declared is dropped.
    for (ListDeclaration& declaration : declarations) {
      if (declaration.id != id) continue;
      ListDeclarationColumn column;
      column.width = static_cast<std::int16_t>(Number(c, row, "width"));
      column.field = static_cast<std::int16_t>(Number(c, row, "field"));
      column.kind = c.Cell(row, c.Column("kind"))[0];
      column.title = Text(c, row, "title");
      column.expression = Text(c, row, "expression");
      declaration.columns.push_back(std::move(column));
      break;
    }
  }
  return declarations;
}

// A title or expression as a record list holds it: at most 255 bytes, never a partial
// UTF-8 sequence at the end.
std::string Cut255(const std::string& text) { return CutUTF8(text, 255); }

// Logs before throwing, so the reason is on record even if a caller swallows the exception. Since
// it does not return, LoadColList can use its found row without another test.
[[noreturn]] void FailLoad(const char* message) {
  LogMessage("[FAIL]  %s (LoadColList, 0)", message);
  throw std::runtime_error(message);
}

}  // namespace

// The vector is built once and not changed afterwards, so the references FindListDeclaration gives
// out stay valid.
const std::vector<ListDeclaration>& BuiltInListDeclarations() {
  static const std::vector<ListDeclaration> declarations = ReadListDeclarations();
  return declarations;
}

const ListDeclaration& FindListDeclaration(std::int16_t id) {
  // Default members make the terminator: id 0, table -1, no columns. Id 0 gives it too, whatever
  // the table holds.
  static const ListDeclaration terminator;
  for (const ListDeclaration& declaration : BuiltInListDeclarations())
    if (declaration.id == id && id != 0) return declaration;
  return terminator;
}

ColumnTable LoadColumnWidths(std::int16_t id, double screenScale, const std::string* storedLayout,
                             std::uint8_t* declFlags) {
  const ListDeclaration& declaration = FindListDeclaration(id);
  if (declFlags) *declFlags = declaration.flags;
  // A layout that fails to read falls through to the declared columns, and whatever was read of it
  // is dropped with the local table.
  if (storedLayout) {
    ColumnTable stored;
    std::size_t position = 0;
    if (ReadColumnsResource(*storedLayout, position, screenScale, stored)) return stored;
  }
  ColumnTable table;
  table.stretch = declaration.stretch;
  for (const ListDeclarationColumn& declared : declaration.columns) {
    RecordListColumn column;
    column.field = declared.field;
    column.kind = declared.kind;
    // The cast drops the fraction: a declared 75 at scale 1.0 is 82.5 and becomes 82.
    column.width = static_cast<std::int16_t>(declared.width * screenScale * 1.1);
    // An untitled column keeps a title without a value, which callers can tell from an empty text.
    if (!declared.title.empty()) column.title = Cut255(declared.title);
    if (column.IsCalculated()) column.expression = Cut255(declared.expression);
    table.columns.push_back(std::move(column));
  }
  return table;
}

std::vector<std::int16_t> BuiltInGridDeclarationIds() {
  std::vector<std::int16_t> ids;
  const TsvTable& d = kGridDeclarationsTable;
  for (std::size_t row = 0; row < d.rows; ++row) ids.push_back(static_cast<std::int16_t>(Number(d, row, "id")));
  return ids;
}

namespace {

// Held unscaled. Each load scales a copy, so loading it twice does not scale it twice.
GridDeclaration sScriptDeclaration;

const ProcessStateReset kScriptDeclarationReset([] { sScriptDeclaration = {}; });

GridDeclaration Scaled(GridDeclaration grid, double screenScale) {
  for (GridColumn& column : grid.columns) column.width = static_cast<std::int16_t>(column.width * screenScale);
  grid.headingHeight = static_cast<std::int16_t>(grid.headingHeight * screenScale);
  grid.secondHeight = static_cast<std::int16_t>(grid.secondHeight * screenScale);
  grid.footerHeight = static_cast<std::int16_t>(grid.footerHeight * screenScale);
  return grid;
}

}  // namespace

void SetScriptGridDeclaration(GridDeclaration declaration) { sScriptDeclaration = std::move(declaration); }

GridDeclaration LoadColList(std::int16_t id, double screenScale) {
  if (id == kScriptGridDeclaration) return Scaled(sScriptDeclaration, screenScale);
  const TsvTable& d = kGridDeclarationsTable;
  // The row count stands for "not found", as no row has that index; the loop ends at the first
  // match.
  std::size_t found = d.rows;
  for (std::size_t row = 0; row < d.rows && found == d.rows; ++row)
    if (Number(d, row, "id") == id) found = row;
  if (found == d.rows) FailLoad("col decl not found");
  GridDeclaration grid;
  grid.stretch = static_cast<std::int16_t>(Number(d, found, "stretch"));
  grid.flags = static_cast<std::int16_t>(Number(d, found, "flags"));
  const TsvTable& c = kGridDeclarationColumnsTable;
  for (std::size_t row = 0; row < c.rows; ++row) {
    if (Number(c, row, "id") != id) continue;
    GridColumn column;
    column.width = static_cast<std::int16_t>(Number(c, row, "width") * screenScale);
    const char* letters = c.Cell(row, c.Column("letters"));
    // A cell shorter than three letters leaves the remaining ones at their default 'L': "R" gives
    // R, L, L.
    for (int i = 0; i < 3 && letters[i]; ++i) column.letters[i] = letters[i];
    column.flag = static_cast<std::uint8_t>(Number(c, row, "flag"));
    column.title = Cut255(Text(c, row, "title"));
    column.footer = Text(c, row, "footer");
    grid.columns.push_back(std::move(column));
  }
  // The stretch column counts from 0: with 4 columns 3 is the last accepted and 4 fails. -1, no
  // stretch column, passes, and a grid without columns is not tested. The cast keeps the
  // comparison signed.
  if (!grid.columns.empty() && grid.stretch >= static_cast<std::int16_t>(grid.columns.size()))
    FailLoad("bad dynamic column index");
  grid.headingHeight = static_cast<std::int16_t>(Number(d, found, "heading") * screenScale);
  grid.secondHeight = static_cast<std::int16_t>(Number(d, found, "second") * screenScale);
  grid.footerHeight = static_cast<std::int16_t>(Number(d, found, "footer") * screenScale);
  return grid;
}

// Widths are taken as given, with no scaling, so the caller applies the screen scale if it needs
// one.
std::vector<GridColumn> MakeGridColumns(std::initializer_list<std::pair<const char*, int>> columns) {
  std::vector<GridColumn> made;
  for (const auto& [title, width] : columns) {
    GridColumn column;
    column.title = title;
    column.width = std::int16_t(width);
    made.push_back(column);
  }
  return made;
}

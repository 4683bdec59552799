// The built-in column declarations of record lists and editable grids, compiled from
// lists/data/*.tsv: a constant description, keyed by a 16-bit id, of the columns a list or
// grid shows. LoadColumnWidths turns a list declaration (or a stored layout that replaces
// it) into the run-time column table; LoadColList does the same for grids. Ids from 30000
// up are not customisable; the same id keys the document's stored layout and sort of a list.
// The tables are constant; loading runs on the main thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/record_columns.h"

constexpr std::int16_t kFirstFixedDeclaration = 30000;

struct ListDeclarationColumn {
  std::int16_t width = 0;  // unscaled pixels
  std::int16_t field = 0;
  char kind = 'L';
  std::string title;       // empty: none
  std::string expression;  // calculated columns
};

struct ListDeclaration {
  std::int16_t id = 0;
  std::uint8_t flags = 0;     // 0x80 the alternative border; 0x40 set in all but one
  std::int16_t stretch = -1;
  std::int16_t table = -1;    // -1 for the terminating declaration (no columns)
  std::string name;           // empty: none
  std::vector<ListDeclarationColumn> columns;
};

// Every built-in list declaration, in table order.
const std::vector<ListDeclaration>& BuiltInListDeclarations();
// The declaration of that id, or the terminating one (no columns, table -1) when none has it.
const ListDeclaration& FindListDeclaration(std::int16_t id);

// The run-time columns of a declaration: widths truncated from width × scale × 1.1, titles
// cut to 255 bytes at a UTF-8 boundary, expressions for calculated columns only. When a
// stored layout (a 'COLS' resource's bytes) is given and reads, its columns and stretch
// column are used instead (its widths scaled by the screen scale alone); declFlags is the
// declaration's flags either way.
ColumnTable LoadColumnWidths(std::int16_t id, double screenScale, const std::string* storedLayout = nullptr,
                             std::uint8_t* declFlags = nullptr);

// A loaded grid declaration (sizes scaled).
struct GridColumn {
  std::int16_t width = 0;
  char letters[3] = {'L', 'L', 'L'};
  std::uint8_t flag = 0;
  std::string title, footer;  // empty: none
  // A column a script appended (flag 0x10): the field of the row's record it shows, and
  // the tag ("_colour") when it shows one entry of the record's tagged text.
  std::int16_t field = 0;
  std::string tag;
};
// Grid columns made in code: a title and an unscaled width each, the other members as above.
std::vector<GridColumn> MakeGridColumns(std::initializer_list<std::pair<const char*, int>> columns);
struct GridDeclaration {
  std::int16_t stretch = -1, headingHeight = 0, secondHeight = 0, footerHeight = 0, flags = 0;
  std::vector<GridColumn> columns;
};

// The grid declaration of that id; "col decl not found" when none has it and "bad dynamic
// column index" when its stretch column is not one of its columns (failures that end the
// operation). kScriptGridDeclaration is the declaration a script made last.
GridDeclaration LoadColList(std::int16_t id, double screenScale);
// The id of the one process-wide declaration a script makes for the next grid, and making
// it (sizes unscaled).
constexpr std::int16_t kScriptGridDeclaration = -2;
void SetScriptGridDeclaration(GridDeclaration declaration);
// The ids of the built-in grid declarations, in their table order.
std::vector<std::int16_t> BuiltInGridDeclarationIds();

// The editable grids that scripts put into the list items of their windows
// (InsertEditListObject): the column definition text they give, parsed into a grid
// declaration; the grid itself (CScriptEditCList), installed with its header in the item's
// placeholder and filled with rows of tabular text.
//
// Column definition: specs one after another, each ended by a TAB or a line feed, at most
// 16: title, then optionally "|" width (decimal when the field begins with a digit, else
// 80; a final "*" makes the stretch column), "|" alignment (first letter L, C, R or D, else
// L) and "|" access (running to the next TAB or line feed: a first letter "r" makes the
// column read-only). A title with nothing after it is not a spec. Rows: lines of cells
// separated by TABs; a final line feed makes no extra row. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/column_declarations.h"
#include "dialogs/edit_cell_list.h"

class CForm;

constexpr std::size_t kMostScriptColumns = 16;
constexpr std::int16_t kDefaultScriptColumnWidth = 80;
// The flag of a script's grid declaration.
constexpr std::int16_t kScriptDeclarationFlag = 0x200;

// The two syntaxes of scripts' column definitions: an editable list's specs have the access
// field and need a separator after the last title; a plain list's (InsertListObject,
// CreateListWindow) end after the alignment field, so a further "|" begins the next spec,
// and a last title with nothing after it is a spec.
enum class ScriptColumnSyntax { kEditList, kList };
GridDeclaration ParseScriptColumnSpecs(std::string_view text, ScriptColumnSyntax syntax);
// The declaration of a definition text, widths unscaled; no columns for a text without a
// spec.
GridDeclaration ParseEditColumnDefinition(std::string_view text);
// The rows of tabular text, each split into cells at TAB, line feed or NUL.
std::vector<std::unique_ptr<CEditLine>> EditLinesOfText(std::string_view text);

// The grid of a script's window: every row edit and sorting allowed until its script
// forbids them (SetOptionsForEditList).
class CScriptEditCList : public CEditCList {
 public:
  bool allowSorting = true, allowAdditions = true, allowDeletions = true;
  std::int32_t AllowedRowEdits() const override { return (allowAdditions ? 1 : 0) | (allowDeletions ? 2 : 0); }
  bool SortByColumn(std::int32_t column, std::uint32_t direction) override {
    return allowSorting && CEditCList::SortByColumn(column, direction);
  }
};

// Whether item may take a script's editable grid: a list item (kind 11) of a script's
// window (form id below 1) still holding its empty placeholder, or holding such a grid.
bool CanTakeScriptEditList(CForm& window, std::int16_t item);
// Installs the grid of the declaration in the item's placeholder (rows grow with Return in
// the last row when autoAdd), or takes the grid the item holds, then gives it the rows
// (none given: the grid keeps its rows). False when the item cannot take one.
bool InsertScriptEditList(CForm& window, std::int16_t item, const GridDeclaration& declaration,
                          const std::optional<std::string>& rows, bool autoAdd);

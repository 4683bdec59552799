/*
 * Turns the text a script supplies into an editable grid inside an item of its window.
 * ParseScriptColumnSpecs cuts the column definition into a GridDeclaration and EditLinesOfText
 * cuts the rows into lines of cells; both walk a single position through the text with TakeField
 * and touch no window. InsertScriptEditList checks the item, builds the grid and its frame if the
 * item still holds a placeholder, and then hands over the rows. Malformed widths and alignments
 * fall back to defaults instead of failing.
 */
#include "dialogs/script_edit_list.h"

#include <algorithm>
#include <typeinfo>

#include "dialogs/header_edit_list.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

namespace {

constexpr std::int16_t kListItemKind = 11;

bool EndsSpec(char c) { return c == '\t' || c == '\n'; }

// The field from at up to (not including) the first of stops or the end; at moves past it.
std::string_view TakeField(std::string_view text, std::size_t& at, std::string_view stops) {
  // Without a further stop find_first_of gives npos, which min turns into the end of the text.
  // Otherwise at is left on the stop itself, and the caller has to step over it.
  const std::size_t end = std::min(text.find_first_of(stops, at), text.size());
  const std::string_view field = text.substr(at, end - at);
  at = end;
  return field;
}

std::int16_t WidthOf(std::string_view field) {
  if (field.empty() || field.front() < '0' || field.front() > '9') return kDefaultScriptColumnWidth;
  std::int32_t width = 0;
  // Stopping once width reaches 0x7FFF keeps the product within 32 bits: "999999" leaves the loop
  // at 99999 and is cut to 32767. "60*" stops at the star with 60.
  for (std::size_t i = 0; i < field.size() && field[i] >= '0' && field[i] <= '9' && width < 0x7FFF; ++i)
    width = width * 10 + (field[i] - '0');
  return static_cast<std::int16_t>(std::min(width, 0x7FFF));
}

char AlignmentOf(std::string_view field) {
  const char letter = field.empty() ? 'L' : field.front();
  return letter == 'L' || letter == 'C' || letter == 'R' || letter == 'D' ? letter : 'L';
}

// The pane a list item holds before anything fills it: a plain pane.
bool IsPlaceholder(const CPane* pane) { return pane && typeid(*pane) == typeid(CPane); }

CScriptEditCList* ScriptGridOf(CPane* pane) {
  auto* frame = dynamic_cast<CEdList*>(pane);
  return frame ? dynamic_cast<CScriptEditCList*>(frame->list) : nullptr;
}

}  // namespace

GridDeclaration ParseScriptColumnSpecs(std::string_view text, ScriptColumnSyntax syntax) {
  const bool edit = syntax == ScriptColumnSyntax::kEditList;
  GridDeclaration declaration;
  declaration.flags = kScriptDeclarationFlag;
  declaration.stretch = 0;
  std::size_t at = 0;
  // Each pass takes at least one character or breaks, so the loop ends on any text; specs after
  // the sixteenth stay unread.
  while (at < text.size() && declaration.columns.size() < kMostScriptColumns) {
    GridColumn column;
    column.title = std::string(TakeField(text, at, "|\t\n"));
    column.width = kDefaultScriptColumnWidth;
    column.flag = kEditableColumn;
    if (at >= text.size()) {  // a title with nothing after it: a list's definition only
      // Only a bare title is dropped: a final "A|60" in an edit definition has text after its
      // title and is kept without a separator.
      if (!edit) declaration.columns.push_back(std::move(column));
      break;
    }
    if (text[at] == '|') {
      const std::string_view width = TakeField(text, ++at, "|\t\n");
      column.width = WidthOf(width);
      // The column is pushed last, so the present size is the index it will get. With several
      // stars the last one wins.
      if (!width.empty() && width.back() == '*')
        declaration.stretch = static_cast<std::int16_t>(declaration.columns.size());
    }
    if (at < text.size() && text[at] == '|') {
      const char letter = AlignmentOf(TakeField(text, ++at, "|\t\n"));
      column.letters[0] = column.letters[1] = column.letters[2] = letter;
    }
    // In "A|10|L|r" an editable list reads "r" as the access field, while a plain list takes it as
    // the title of a second column.
    if (edit && at < text.size() && text[at] == '|') {
      const std::string_view access = TakeField(text, ++at, "\t\n");
      if (!access.empty() && access.front() == 'r') column.flag = 0;
    }
    // One separator ends the column's definition; in a list's a "|" there begins the next
    // column.
    if (at < text.size() && (EndsSpec(text[at]) || (!edit && text[at] == '|'))) ++at;
    declaration.columns.push_back(std::move(column));
  }
  return declaration;
}

GridDeclaration ParseEditColumnDefinition(std::string_view text) {
  return ParseScriptColumnSpecs(text, ScriptColumnSyntax::kEditList);
}

std::vector<std::unique_ptr<CEditLine>> EditLinesOfText(std::string_view text) {
  std::vector<std::unique_ptr<CEditLine>> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::string_view row = TakeField(text, at, "\n");
    if (at < text.size()) ++at;  // the line feed
    auto line = std::make_unique<CEditLine>();
    std::size_t cellAt = 0;
    for (std::int32_t column = 0; cellAt <= row.size(); ++column) {
      // The explicit length 2 keeps the NUL among the stops; built from the literal alone, the
      // view would end before it.
      line->SetText(column, std::string(TakeField(row, cellAt, std::string_view("\t\0", 2))));
      // A separator at the end of a row leads to one more pass and an empty last cell: "a\t" gives
      // "a" and "". An empty row still gets one empty cell.
      if (cellAt >= row.size()) break;
      ++cellAt;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool CanTakeScriptEditList(CForm& window, std::int16_t item) {
  if (item < 1 || item > window.ItemCount() || window.ItemKind(item) != kListItemKind || window.GetFormID() >= 1)
    return false;
  CPane* pane = window.GetPane(item);
  // The placeholder test compares the exact type, so an item already filled with some other class
  // of pane is refused.
  return IsPlaceholder(pane) || ScriptGridOf(pane);
}

bool InsertScriptEditList(CForm& window, std::int16_t item, const GridDeclaration& declaration,
                          const std::optional<std::string>& rows, bool autoAdd) {
  if (!CanTakeScriptEditList(window, item)) return false;
  // An item that already holds a grid keeps it: declaration and autoAdd then have no effect, and
  // only the rows can change.
  CScriptEditCList* grid = ScriptGridOf(window.GetPane(item));
  if (!grid) {
    CPane* placeholder = window.GetPane(item);
    grid = dynamic_cast<CScriptEditCList*>(window.NewListPane(kScriptListBit | kScriptEditListBit));
    if (!grid) return false;
    // Install names the declaration only by kScriptGridDeclaration, so this script's columns must
    // be set before it runs.
    SetScriptGridDeclaration(declaration);
    const Rect place{placeholder->hEncl, placeholder->vEncl, placeholder->hEncl + placeholder->width,
                     placeholder->vEncl + placeholder->height};
    auto* frame = new CEdList;
    frame->Install(&window, placeholder->enclosure, grid, kScriptGridDeclaration, place, item);
    frame->name = placeholder->name;
    frame->helpText = placeholder->helpText;
    grid->canAddLines = autoAdd;
    window.ReplacePane(item, frame);
  }
  // No rows and empty rows differ: an empty text replaces the grid's lines with an empty vector.
  if (rows) grid->SetLines(EditLinesOfText(*rows));
  return true;
}

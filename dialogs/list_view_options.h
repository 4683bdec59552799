// The List View Options window (FORM 3200 "F_VIEWOPT"), which a record list frame opens by
// "Customise List View..." on a copy of its columns: which fields the list shows, in which
// order, under which headings and alignment, calculated columns, and the table's named
// collections of column sets (the document's 'CLIB' of the table number, shared by every
// list of the table), which are loaded, saved, deleted, copied to the clipboard and pasted
// from it (also from another running copy of the program). OK gives the edited columns back
// and stores the collections; Cancel changes nothing.
//
// ListViewOptionsEditor is the window's logic without a window; CListViewOptions is the
// thin controller over it. Main thread, modal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/drag_string_list_pane.h"
#include "dialogs/list_pane.h"
#include "dialogs/text_rows_pane.h"
#include "dialogs/record_columns.h"
#include "records/data/tables/privilege_numbers.h"
#include "script/builtins/ask_builtins.h"
#include "ui/framework/form.h"

class CBlobList;

constexpr std::int16_t kListViewOptionsForm = 3200;
constexpr std::int32_t kCustomiseListViewCommand = 3100;
constexpr std::int32_t kCopyListViewSettingsCommand = 80103;
constexpr std::int32_t kPasteListViewSettingsCommand = 80104;
// "Customise List Views" and "Expression evaluation".

// What the frame hands over and gets back.
struct ListViewParameters {
  std::int16_t table = 0;
  ColumnTable columns;  // columns.stretch is the stretch column
  std::int16_t declarationId = 0;
  std::string tableName;  // the window's texts name the table
};

// One row of the displayed columns: the heading ("heading [expression]" for a calculated
// column), the alignment kind, the field and the width in screen pixels.
struct ViewColumnItem {
  std::string text;
  char kind = 'L';
  std::int16_t field = 0;
  std::int16_t width = 0;
  bool operator==(const ViewColumnItem&) const = default;
};

// One field offered to add: its name and number (a transaction field of a detail list is
// -field; kCalculatedField the calculation entry).
struct OfferedField {
  std::string name;
  std::int16_t field = 0;
};

// The fields a list of table offers, sorted by name: the table's fields below 128 after the
// record header (hidden ones only in debug mode); for detail lines also the transaction's
// fields numbered -4, -5, ...; last the calculation entry when calculations are allowed.
std::vector<OfferedField> OfferedListFields(std::int16_t table, bool debug, bool calculations);
// The alignment kind of a new column of that field: 'R' whole numbers, 'C' codes, flags,
// characters and bytes, 'D' money and decimals, 'L' the rest.
char ColumnKindOfField(std::int16_t table, std::int16_t field);
// The text a row of the displayed columns shows: a calculated column's text; a field
// column's "heading [field name]" or "[field name]"; "<special>" for other virtual columns.
std::string ViewColumnRowText(std::int16_t table, const ViewColumnItem& item);

class ListViewOptionsEditor {
 public:
  ListViewOptionsEditor(ListViewParameters& parameters, double screenScale);
  ~ListViewOptionsEditor();
  ListViewOptionsEditor(const ListViewOptionsEditor&) = delete;
  ListViewOptionsEditor& operator=(const ListViewOptionsEditor&) = delete;

  std::vector<ViewColumnItem> items;
  std::int16_t stretch = -1;

  // The rows from the parameters' columns (the window's Before).
  void Fill();
  // Appends a column of the field; the new row's index.
  std::int32_t Add(const OfferedField& field);
  // The stretch column and virtual columns other than transaction fields stay.
  bool CanRemove(std::int32_t row) const;
  void Remove(std::int32_t row);
  // Moves the column of row from to row to, the rows between shifting by one toward from;
  // the stretch column stays the same column.
  void Move(std::int32_t from, std::int32_t to);
  // The alignment popup's line (1 Left, 2 Centre, 3 Right, 4 Decimal) and back.
  static std::int16_t AlignmentLine(char kind);
  void SetAlignment(std::int32_t row, std::int16_t line);
  // The declaration's own columns and stretch column.
  void ResetToDefaults();
  // The displayed rows as a column table.
  ColumnTable Columns() const;

  // Collections of the table's library. Loading or pasting a layout with calculated columns
  // needs the privilege of expression evaluation where privileges are in force.
  std::vector<std::string> CollectionNames() const;
  bool Load(const std::string& name);
  void Save(const std::string& name);
  bool Delete(const std::string& name);
  // The named collections with the clip's marks added to clip.
  void CopyCollections(const std::vector<std::string>& names, CBlobList& clip);
  // Stores the clip's collections under their own names; false (nothing stored) when the
  // clip holds no collections of this table.
  bool PasteCollections(CBlobList& clip);

  // OK: the rows become the parameters' columns and the library is stored in the document.
  void Commit();

 private:
  ListViewParameters& mParameters;
  double mScale;
  CBlobList* mLibrary;
};

// The displayed columns: the stretch column's row grey, "(-" rows a separator line; the
// user drags a row to move its column.
class CViewFieldList : public CDragStringListPane {
 public:
  std::int16_t stretch = -1;
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
};

class CListViewOptions : public CForm {
 public:
  enum Item : std::int16_t {
    B_OK = 1, B_CANCEL = 2, B_RESET = 3, L_FIELDS = 4, T_AVAILABLE = 5, T_DISPLAYED = 6, B_FONT = 7, B_LOAD = 9, B_SAVE = 10, B_DELETE = 11,
    B_COPY = 12, B_CLEAR = 13, L_ORDER = 14, E_NAME = 16, B_EDIT = 18, M_ALIGN = 19, L_LIBRARY = 20,
    T_COLLECTIONS = 21, B_EDITSAVED = 22,
  };
  // The question of the window, asked through AskValuesDialog unless a test answers:
  // saving a collection asks its name (CollectionNameQuestion below). "Edit..." opens a
  // calculated column's heading and value in the Calculation window.
  std::function<std::optional<AskAnswers>(const std::vector<std::string>& definitions)> ask = AskValuesDialog;

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void AdjustControls() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;

  ListViewOptionsEditor* Editor() const { return mEditor; }
  CTextRowsPane* Pane(std::int16_t item) const;

 private:
  CTextRowsPane* MakeList(std::int16_t item, CTextRowsPane* pane, bool multiple);
  void ShowColumns();
  void ShowLibrary();
  void ShowSelectedColumn();
  void TakeHeading();
  std::int32_t SelectedColumn() const;
  std::vector<std::string> HighlightedCollections() const;
  void CopyCollections();
  void PasteCollections();

  ListViewParameters* mParameters = nullptr;
  ListViewOptionsEditor* mEditor = nullptr;
  std::vector<OfferedField> mOffered;
  CViewFieldList* mOrder = nullptr;
};

// "Font..." opens the application preferences on their list-font page (installed by the
// composition root of the windowed program; null: the button does nothing).
using ListFontPreferencesOpener = void (*)();
void SetListFontPreferencesOpener(ListFontPreferencesOpener opener);

// The question "Save" asks: the collection's name, "Unnamed" unless the user types one.
const std::vector<std::string>& CollectionNameQuestion();

// Runs the window on the parameters: true when the user clicked OK (the parameters' columns
// are then the edited ones).
bool RunListViewOptions(ListViewParameters& parameters);

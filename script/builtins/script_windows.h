// What the window built-ins of scripts ask of the open windows and their lists: resolving
// the references scripts hold, reading and driving a window's fields, and the cells, rows
// and selection of the lists inside windows. The window framework installs its one object
// at start-up; a run without windows installs CWindowlessScriptWindows, in which no
// reference resolves and no window is open, so every built-in gives its answer for a
// window that is not there. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/types.h"
#include "script/script_value.h"

class CForm;
class CListPane;
class CPane;
class CRecord;
class CSelection;

// Codes the window answers (their messages come from the automation error list).
constexpr std::int16_t kWindowInvalidIndex = 514;      // "Invalid index"
constexpr std::int16_t kWindowFieldMayNotChange = 515;  // "Field may not be changed"
constexpr std::int16_t kWindowValueNotValid = 516;      // "Value out of range or not valid"
constexpr std::int16_t kWindowNoDefinition = 42;        // "Object not found": no such window definition

// The selection mode a script gives its plain list (InsertListObject): the list pane's
// flags and whether rows may be dragged into another order.
struct ScriptListMode {
  std::uint16_t flags = 0xc000;  // one selectable row
  bool drag = false;
};

// The record windows scripts run modally over records they name, and what they name: a
// record by number (a transaction's sequence number, a job sheet item's slot), the records
// of a selection (of another table: none), or none with the type code of the new record
// the window then makes ("" leaves the window's own).
enum class ScriptRecordWindow { kTransaction, kJobSheetItem };
struct ScriptRecordChoice {
  enum class Kind { kNone, kNumber, kSelection } kind = Kind::kNone;
  std::int32_t number = 0;
  CSelection* selection = nullptr;  // not owned; its records are copied
  std::string newType;
};

// A list window over the records of a table that a script opens: its window definition
// (item 1 a list), the definition of the record windows it opens ("" none), the base
// search that defines its records, the column definition (InsertListObject's syntax) and
// the columns' expressions (TAB or line feed separated), and its mode bits (the low 16 the
// list pane's flags; 0x10000 no search field, 0x20000 read-only, both with 0x40000 no
// toolbar).
struct ScriptListWindow {
  std::string name;
  std::string recordWindow;
  std::int16_t table = 0;
  std::string search;
  std::string columns;
  std::string expressions;
  std::uint32_t modes = 0x8000;
  const ScriptValue* properties = nullptr;  // copied as for CreateCustomWindow
};
constexpr std::uint32_t kListNoSearchField = 0x10000, kListReadOnly = 0x20000, kListNoTools = 0x40000;

// A code check of an edit field (CheckCodeField): the table whose codes the field holds
// and the check's flags: an account's "choose explicitly" and "offer departments", or the
// account types it must be of (byType: one two-character type, or "**" and a text of
// types); a name's least customer and supplier kinds; whether a product may be new.
struct ScriptCodeCheck {
  std::int16_t table = -1;
  bool chooseExplicitly = true, offerDepartments = true;
  bool byType = false;
  std::string accountType, accountTypes;
  std::int32_t customerKind = 0, supplierKind = 0;
  bool allowNewProduct = false;
};

// Permissions of a script's editable list (SetOptionsForEditList); an absent one stays.
struct ScriptEditListOptions {
  std::optional<bool> sorting, additions, deletions;
};

// Script list kinds: the lists InsertEditListObject and InsertListObject make.
constexpr std::int16_t kScriptEditList = 1, kScriptPlainList = 2;

// Bits of a list's allowed row edits.
constexpr std::int32_t kRowsMayBeAdded = 1;
constexpr std::int32_t kRowsMayBeDeleted = 2;

// The windows and lists of the program as scripts reach them. The answers below are those
// of a program with no window open; the window framework overrides them all.
class MScriptWindows {
 public:
  virtual ~MScriptWindows() = default;

  // ---- References ----
  // The open window a reference names; null once it has closed, or for a stranger.
  virtual CForm* FindWindowForHandle(ScriptHandle /*handle*/) { return nullptr; }
  // The reference of an open window.
  virtual ScriptHandle HandleForWindow(CForm& /*window*/) { return 0; }
  // The first open window of the form number; the open window whose identifier is the
  // name (the first one, or a later one that is active).
  virtual CForm* FindWindowByFormID(std::int32_t /*formID*/) { return nullptr; }
  virtual CForm* FindWindowByName(const std::string& /*identifier*/) { return nullptr; }
  // A list a reference names while some open window (not the window designer) holds it.
  virtual CListPane* FindListForHandle(ScriptHandle /*handle*/) { return nullptr; }
  virtual ScriptHandle HandleForList(CListPane& /*list*/) { return 0; }
  // The window that holds the list.
  virtual CForm* ListWindow(CListPane& /*list*/) { return nullptr; }

  // ---- Custom windows (made from the window definitions of the scripts' hosts) ----
  // Opens the custom window of the definition named name (ignoring ASCII case): a floating
  // tool window when floating, else a document window; reference names it afterwards.
  // properties, when it is an array, is copied (deeply) into the window's property value
  // before the window is built. kWindowNoDefinition when no definition has the name.
  virtual std::int16_t CreateCustomWindow(const std::string& /*name*/, bool /*floating*/,
                                          const ScriptValue* /*properties*/, ScriptHandle& /*reference*/) {
    return kWindowNoDefinition;
  }
  // Runs the custom window of that definition modally (properties as for
  // CreateCustomWindow); result is the name of the item that ended it (empty when none, or
  // when the window could not open).
  virtual std::int16_t RunModalCustomWindow(const std::string& /*name*/, const ScriptValue* /*properties*/,
                                            std::string& /*result*/) {
    return kWindowNoDefinition;
  }
  // The window's property value: empty until a property array is given or set, then an
  // array of named values; kept while the window lives. Null in a program without windows.
  virtual ScriptValue* WindowProperties(CForm& /*window*/) { return nullptr; }
  // The open document window (not a floating one) whose identifier is name ignoring ASCII
  // case: the first in the desktop's order, or a later one that is the active window.
  virtual CForm* FindDocumentWindow(const std::string& /*name*/) { return nullptr; }
  // Runs the record window modally over the records chosen (properties as for
  // CreateCustomWindow); true when the user accepted it, false when it was cancelled or
  // could not open.
  virtual bool RunModalRecordWindow(ScriptRecordWindow /*which*/, const ScriptRecordChoice& /*choice*/,
                                    const ScriptValue* /*properties*/) {
    return false;
  }
  // A record window's previous, next and OK buttons named by their items' names (a name
  // that is no push button, or for next and OK no push or default button, leaves 0); false
  // for a window that is not a record window.
  virtual bool SetRecordNavigationButtons(CForm& /*window*/, const std::string& /*previous*/,
                                          const std::string& /*next*/, const std::string& /*ok*/) {
    return false;
  }
  // Whether the window is closing already.
  virtual bool IsClosing(CForm& /*window*/) { return true; }
  // Closes the window from the idle chores, never inside the running handler.
  virtual void CloseLater(CForm& /*window*/) {}
  // Brings the window to the front and activates it, showing it when hidden.
  virtual void BringToFront(CForm& /*window*/) {}
  // The busy cursor gives way to the arrow (the user stopped a script's progress window).
  virtual void StopBusyCursor() {}

  // ---- List windows over records ----
  // Opens the list window (reference names it afterwards); kWindowNoDefinition when no
  // definition has the name.
  virtual std::int16_t CreateListWindow(const ScriptListWindow& /*list*/, ScriptHandle& /*reference*/) {
    return kWindowNoDefinition;
  }
  // Runs the list window modally (it opens no record windows); result as for
  // RunModalCustomWindow. kWindowNoDefinition also when the definition's item 1 is no list.
  virtual std::int16_t RunModalListWindow(const ScriptListWindow& /*list*/, std::string& /*result*/) {
    return kWindowNoDefinition;
  }
  // Selects a list window's records afresh (its search field cleared), then keeps those
  // the search expression matches; the rows it shows afterwards (a bad expression leaves
  // them as they were). -1 for a window that is no list window.
  virtual std::int32_t FindRecordsInListWindow(CForm& /*window*/, const std::string& /*search*/) { return -1; }

  // ---- Picture items (kind 12) ----
  // Shows the picture its name gives in the item: "no_pic" none, "file:" a path,
  // "product:" a product code's picture, "key:" the picture kept under a key,
  // "transaction:" a transaction's picture by sequence number (0 changes nothing),
  // "builtin:" a built-in picture by name, anything else the built-in picture of that
  // name. False when the item is no picture.
  virtual bool LoadPicture(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*spec*/) { return false; }
  // The path of a new temporary file holding the item's picture (a PDF, PNG or JPEG; ""
  // for none or another kind). False when the item is no picture.
  virtual bool SavePicture(CForm& /*window*/, std::int16_t /*item*/, std::string& /*path*/) { return false; }

  // ---- Links and selections shown ----
  // Follows a navigator link (a link text as reports carry them), showing the coach tip
  // when one is given.
  virtual void FollowNavigatorLink(const std::string& /*link*/, const std::string* /*coach*/) {}
  // Opens (or brings forward) the list window of the records' table and names a view of
  // it when view is not empty; then the list shows those records (replace), or keeps of
  // its records only those among them. Nothing for a table without a list window.
  virtual void DisplaySelection(CSelection& /*records*/, const std::string& /*view*/, bool /*replace*/) {}

  // Shows the sticky notes stored on the record of the table with that sequence number,
  // over the window; how many there were.
  virtual std::int32_t ShowStickyNotes(CForm& /*window*/, std::int16_t /*table*/, std::uint32_t /*sequence*/) {
    return 0;
  }

  // ---- Records behind windows and list rows ----
  // The record a record window shows (null for any other window), and whether it is a new
  // one (the window's mode is new, or its selection does not hold it).
  virtual CRecord* WindowRecord(CForm& /*window*/, bool& isNew) {
    isNew = false;
    return nullptr;
  }
  // A script wrote the record window's record: the window shows it and counts as changed,
  // so that its own accept stores it. False for a window whose record may not be written so.
  virtual bool ShowWrittenRecord(CForm& /*window*/) { return false; }
  // The record of a row (from 0) of a list whose rows are records, loaded; null for a list
  // of anything else or a row it does not show.
  virtual CRecord* ListRowRecord(CListPane& /*list*/, std::int32_t /*row*/) { return nullptr; }

  // ---- Fields of a window (items 1 .. ItemCount; -1 the title and, for record windows,
  // -2 .. -4; 4000 .. 4002 the search items of list windows) ----
  virtual std::string Identifier(CForm& /*window*/) { return {}; }
  virtual std::int16_t ItemCount(CForm& /*window*/) { return 0; }
  // The item of that name, or -1.
  virtual std::int16_t FindItemIndex(CForm& /*window*/, const std::string& /*name*/) { return -1; }
  virtual std::string ItemName(CForm& /*window*/, std::int16_t /*item*/) { return {}; }
  // The item's value as text; non-zero when the window has none to give.
  virtual OSErr GetItemText(CForm& /*window*/, std::int16_t /*item*/, std::string& /*text*/) {
    return kWindowValueNotValid;
  }
  // Sets an item from text (typing: as if typed); 515 a read-only window's field, 516 a
  // bad item or a text too long.
  virtual OSErr SetItemFromText(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*text*/,
                                bool /*typing*/) {
    return kWindowValueNotValid;
  }
  virtual bool Changed(CForm& /*window*/) { return false; }
  virtual void SetChanged(CForm& /*window*/, bool /*changed*/) {}
  virtual void SetItemEnabled(CForm& /*window*/, std::int16_t /*item*/, bool /*enabled*/) {}
  virtual void SetItemVisible(CForm& /*window*/, std::int16_t /*item*/, bool /*visible*/) {}
  // Gives the item the focus; true when the focus moved there. Edit texts take a selection.
  virtual bool SelectItem(CForm& /*window*/, std::int16_t /*item*/) { return false; }
  virtual bool IsEditText(CForm& /*window*/, std::int16_t /*item*/) { return false; }
  virtual void SetItemSelection(CForm& /*window*/, std::int16_t /*item*/, std::int32_t /*start*/,
                                std::int32_t /*end*/) {}
  virtual void TabToNextItem(CForm& /*window*/) {}
  // A script button on the window's toolbar running "<script>:<handler>": 0 for a window
  // without a toolbar, else 1 (nothing added once it holds eight).
  virtual std::int16_t AddToolbarButton(CForm& /*window*/, std::int16_t /*icon*/, const std::string& /*script*/,
                                        const std::string& /*handler*/) {
    return 0;
  }
  // ---- Completion and checks of a window's edit fields ----
  // The edit field an item is (an edit text item); null for any other item.
  virtual CPane* EditField(CForm& /*window*/, std::int16_t /*item*/) { return nullptr; }
  // Completion while the user types, filtered by the field's text (an empty text, or a
  // field that takes no typing, closes the field's popup): from the items of the named
  // validation list; from the codes a table offers (its number; a table without codes
  // offers nothing); from the caller's lines, each " code\t description\n".
  virtual void CompleteFromValidationList(CPane& /*field*/, const std::string& /*list*/) {}
  virtual void CompleteFromTable(CPane& /*field*/, std::int16_t /*table*/) {}
  virtual void CompleteFromLines(CPane& /*field*/, const std::string& /*lines*/) {}
  // Completion from the account codes; with offerDepartments a hyphen typed takes the
  // highlighted account and the field goes on to the account's departments.
  virtual void CompleteFromAccounts(CPane& /*field*/, bool /*offerDepartments*/) {}
  // The interactive check of the field's text against a validation string ("List:" a
  // list's name, "Expr:" an expression of _value; anything else accepts): a list item the
  // text begins with is filled in or chosen, a failed expression shows its message at the
  // field. True when the field passed.
  virtual bool ValidateFieldText(CPane& /*field*/, const std::string& /*rule*/) { return false; }
  // The table's code check of the field (it may correct the text, offer a choice list or a
  // new record); its verdict. Tables without a check answer false.
  virtual bool CheckCodeField(CPane& /*field*/, const ScriptCodeCheck& /*check*/) { return false; }
  // Sets the permissions of a script's editable list; false for any other list.
  virtual bool SetEditListOptions(CListPane& /*list*/, const ScriptEditListOptions& /*options*/) { return false; }
  // An e-mail template's "<<expression>>" placeholders expanded against the global names,
  // as HTML or as plain text, a failing expression shown in place.
  virtual std::string RenderMailTemplate(const std::string& text, bool /*html*/) { return text; }

  // The list pane of the item of that name, or null.
  virtual CListPane* FindItemPane(CForm& /*window*/, const std::string& /*name*/) { return nullptr; }
  // A period pop-up item: its pop-up type (1-6; 0 for any other item), its selected item
  // number (from 1) and, for type 4, the period it stores.
  virtual std::int16_t PeriodPopupType(CForm& /*window*/, std::int16_t /*item*/) { return 0; }
  virtual std::int32_t PopupValue(CForm& /*window*/, std::int16_t /*item*/) { return 0; }
  virtual std::int16_t PopupStoredPeriod(CForm& /*window*/, std::int16_t /*item*/) { return 0; }
  // The sort state of the window's list (column -1: none).
  virtual void SetSortState(CForm& /*window*/, std::int32_t /*column*/, std::int16_t /*order*/) {}

  // ---- Lists that scripts put into their windows ----
  // Whether the item may take a script's editable list: a list item still empty, or one
  // holding such a list already (in a built-in window only when it is open to scripts).
  virtual bool CanTakeEditList(CForm& /*window*/, std::int16_t /*item*/) { return false; }
  // Installs the editable list of the column definition in the item unless it holds one,
  // then gives it the rows of the tabular text when given; with autoAdd Return in the last
  // row adds one. 516 for a definition without columns or an item that cannot take it.
  virtual OSErr InsertEditList(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*definition*/,
                               const std::string* /*rows*/, bool /*autoAdd*/) {
    return kWindowValueNotValid;
  }

  // Whether the item may take a script's plain list (as CanTakeEditList).
  virtual bool CanTakeList(CForm& /*window*/, std::int16_t /*item*/) { return false; }
  // Installs a plain list of the column definition (mode applies then) unless the item
  // holds one, whose columns and mode stay; then gives it the rows of the tabular text when
  // given, keeping the first highlighted row highlighted when its text is unchanged.
  virtual OSErr InsertList(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*definition*/,
                           const std::string* /*rows*/, const ScriptListMode& /*mode*/) {
    return kWindowValueNotValid;
  }
  // The script list kind of a list (0 for lists scripts did not make).
  virtual std::int16_t ScriptListKind(CListPane& /*list*/) { return 0; }
  // Replaces a script list's rows by those of the tabular text (an open cell editor of an
  // editable list closes first).
  virtual void SetListRows(CListPane& /*list*/, const std::string& /*rows*/) {}
  // The rows as tabular text (cells joined by TABs, a line feed after each row), all or
  // only the highlighted ones; the column definition text of the list.
  virtual std::string ListRowsText(CListPane& /*list*/, bool /*highlightedOnly*/) { return {}; }
  virtual std::string ListColumnsText(CListPane& /*list*/) { return {}; }
  // A new selection of the highlighted records of a list of records; null for a list
  // that shows no records.
  virtual CSelection* HighlightedRecords(CListPane& /*list*/) { return nullptr; }

  // ---- Pop-up items (kind 6) ----
  // Appends the items of a ";" list (or applies "#PER" and "#COLOUR <table>"); removes
  // every item. False, changing nothing, when the item is not a pop-up.
  virtual bool AppendPopupItems(CForm& /*window*/, std::int16_t /*item*/, const std::string& /*items*/) {
    return false;
  }
  virtual bool DeletePopupItems(CForm& /*window*/, std::int16_t /*item*/) { return false; }

  // ---- Lists (rows and columns from 0) ----
  // The name of the list item that holds the list in its window.
  virtual std::string ListItemName(CForm& /*window*/, CListPane& /*list*/) { return {}; }
  // An editable column list, whose cells scripts may read and set.
  virtual bool IsEditable(CListPane& /*list*/) { return false; }
  virtual std::int32_t RowCount(CListPane& /*list*/) { return 0; }
  virtual std::int32_t ColumnCount(CListPane& /*list*/) { return 0; }
  // The column of that name (letter case ignored), or -1.
  virtual std::int32_t FindColumn(CListPane& /*list*/, const std::string& /*name*/) { return -1; }
  // An editable list's focus cell; a plain list's first highlighted row (-1: none).
  virtual void FocusCell(CListPane& /*list*/, std::int32_t& row, std::int32_t& column) { row = column = -1; }
  virtual std::int32_t FirstHighlightedRow(CListPane& /*list*/) { return -1; }
  // The text being edited in the focus cell, else the stored text; 514 a bad column.
  virtual OSErr GetCellText(CListPane& /*list*/, std::int32_t /*row*/, std::int32_t /*column*/,
                            std::string& /*text*/) {
    return kWindowInvalidIndex;
  }
  // Sets a cell as a script does, asking no questions; 515 a cell that may not be edited,
  // 516 a text longer than the column allows.
  virtual OSErr SetCellText(CListPane& /*list*/, std::int32_t /*row*/, std::int32_t /*column*/,
                            const std::string& /*text*/) {
    return kWindowFieldMayNotChange;
  }
  // Appends a script's column (a field name and its column definition) to an editable list
  // of one of the program's own windows whose rows are records; false for any other list.
  virtual bool AppendUserColumn(CListPane& /*list*/, const std::string& /*field*/, const std::string& /*spec*/) {
    return false;
  }
  // kRowsMayBeAdded | kRowsMayBeDeleted as the list allows.
  virtual std::int32_t AllowedRowEdits(CListPane& /*list*/) { return 0; }
  // Appends a row (the list may refuse: it is full, or its script suppressed adding);
  // deletes a row (its script may veto).
  virtual void AddLine(CListPane& /*list*/) {}
  virtual void DeleteLine(CListPane& /*list*/, std::int32_t /*row*/) {}
  virtual bool IsCellEditable(CListPane& /*list*/, std::int32_t /*row*/, std::int32_t /*column*/) { return false; }
  // Activates a cell; true when it became the focus cell with an edit text.
  virtual bool ActivateCell(CListPane& /*list*/, std::int32_t /*row*/, std::int32_t /*column*/) { return false; }
  virtual void SetCellSelection(CListPane& /*list*/, std::int32_t /*start*/, std::int32_t /*end*/) {}
  // Swaps two rows (from 0) and redraws.
  virtual void ExchangeRows(CListPane& /*list*/, std::int32_t /*rowA*/, std::int32_t /*rowB*/) {}
  // Sorts by the column in order 999 (ascending) or 1000 (descending); false when the list
  // does not sort.
  virtual bool SortByColumn(CListPane& /*list*/, std::int32_t /*column*/, std::int16_t /*order*/) { return false; }
  // Highlights the row, replacing the highlighted rows when clearOld, with notification.
  virtual void SelectRow(CListPane& /*list*/, std::int32_t /*row*/, bool /*clearOld*/) {}
};

// A program without windows: nothing is open, no reference resolves.
class CWindowlessScriptWindows final : public MScriptWindows {};

// The installed windows (never null; CWindowlessScriptWindows until one is installed).
MScriptWindows& ScriptWindows();
// Installs windows (not owned); null restores the windowless answers.
void SetScriptWindows(MScriptWindows* windows);
// What a run without windows installs at start-up.
void InstallWindowlessScriptWindows();

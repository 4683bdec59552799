// The window and list built-ins: in a headless run every window-table row raises 56 and
// GetUIField answers the empty text; with the program's windowless answers installed a
// windowed run finds no window; and against a small window with an editable list and a
// plain one, the edge cases of references, fields, cells, row edits, sorting, toolbar icons
// and the editable lists scripts put into list items.
#include "script/builtins/window_access_builtins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_windows.h"

namespace {

using builtin_test::Case;
using builtin_test::ErrorCase;

// 42 is the answer for more than a reference that does not resolve: the tests expect it as well
// for a field outside 1 .. count, a list of the wrong kind and a handler name that is too long.
constexpr int kErrObjectNotFound = 42;

// ---- A run without windows ----

class HeadlessWindowAccessTest : public builtin_test::BuiltinTest {};

// The argument 1 is a plain number, not a reference, yet 56 is expected and not 42: the headless
// binding answers before a reference could be looked up.
TEST_F(HeadlessWindowAccessTest, EveryWindowFunctionRaises56AndGetUIFieldFindsNoWindow) {
  for (const char* call : {"GetWindowName(1)", "GetWindowID(1)", "GetFieldCount(1)", "GetFieldNumber(1, \"a\")",
                           "GetFieldName(1, 1)", "GetFieldValue(1, 1)", "SetFieldValue(1, 1, \"x\")",
                           "SetFieldEnabling(1, 1, 1)", "SetFieldVisibility(1, 1, 1)", "GotoField(1, 1)",
                           "GotoNextField(1)", "GetListHandle(1, \"a\")", "GetListLineCount(1)", "GetListName(1)",
                           "GetDialogHandle(1)", "GetActiveListRow(1)", "GetActiveListColumn(1)",
                           "GetListField(1, 0, 0)", "SetListField(1, 0, 0, \"x\")", "AddListLine(1)",
                           "DeleteListLine(1, 0)", "GotoListField(1, 0, 0)", "ExchangeListRows(1, 1, 2)",
                           "SortListByColumn(1, 0)", "SetListSelect(1, 0, 1)", "InsertListObject(1, 1, \"a\")",
                           "GetListContents(1)", "SetListContents(1, \"a\")", "AppendPopupItems(1, 1, \"a\")",
                           "DeletePopupItems(1, 1)", "AutoFillField(1, 1, \"Account\")",
                           "ValidateFieldWithValidationString(1, 1, \"List:x\")"}) {
    // The call is streamed into the message because the loop shares one assertion; without it a
    // failure would not say which built-in answered differently.
    EXPECT_EQ(Error(call), kErrNotInCommandLine) << call;
  }
  // Both ways of naming a window, by identifier and by form number, end in the empty text and not
  // in an error.
  ExpectCases({{"GetUIField(\"F_TRANS\", \"Amount\")", ""}, {"GetUIField(3001, \"Amount\")", ""}});
  // The argument count is still checked without windows: one argument and three both raise, so
  // exactly two are accepted.
  ExpectErrors({{"GetUIField(\"F_TRANS\")", kErrWrongArgumentCount},
                {"GetUIField(\"F_TRANS\", \"a\", 3)", kErrWrongArgumentCount}});
}

// ---- A window with fields and lists ----

struct FakeList {
  // The position in this vector is the 0-based column number that FindColumn answers, so the order
  // of the names matters.
  std::vector<std::string> columns;
  // Indexed [row][column]. Each row needs as many cells as there are columns, because GetCellText
  // checks the column against columns and not against the row's own length.
  std::vector<std::vector<std::string>> rows;
  bool editable = true;
  // A combination of kRowsMayBeAdded and kRowsMayBeDeleted. At 0 the row edits raise 24, so a test
  // has to set it before it can add, delete or exchange rows.
  std::int32_t allowedEdits = 0;
  // One entry per column. SetCellText and IsCellEditable index it by column, so a list must have
  // it filled before either is called for it; the constructor fills it for lines.
  std::vector<bool> readOnlyColumns;
  // -2 is neither a column nor the -1 of a name not found, so a test that still reads -2 knows
  // that no sort reached the list.
  std::int32_t sortedBy = -2;
  // Row and clearOld of each SelectRow call, in call order.
  std::vector<std::pair<std::int32_t, bool>> selected;
};

// An item number is the vector position plus one: item 2 is names[1] "Amount", values[1] "12.50"
// and enabled[1]. The three vectors must keep the same length, since ItemCount looks at names
// alone.
struct FakeWindow {
  std::string title = "Sales Invoice";
  std::string identifier = "F_TRANS";
  std::vector<std::string> names = {"Customer", "Amount", "Period"};
  std::vector<std::string> values = {"ABC", "12.50", "March"};
  // Makes SetItemFromText refuse every item, which is how a test reaches the path of a window that
  // does not take the text.
  bool readOnly = false;
  bool changed = false;
  std::vector<bool> enabled = {true, true, true};
  // Starts at -2 for the same reason as sortedBy: no column and no failed lookup gives that
  // number.
  std::int32_t sortColumn = -2;
};

// The CForm pointer is only a disguise for the FakeWindow address. It may be passed around and
// turned back with Of, but no CForm member may be used through it, as no CForm exists there.
CForm* AsForm(FakeWindow* window) { return reinterpret_cast<CForm*>(window); }
FakeWindow& Of(CForm& window) { return *reinterpret_cast<FakeWindow*>(&window); }
// The same disguise for lists; Of(CListPane&) must be given only pointers that came from here.
CListPane* AsList(FakeList* list) { return reinterpret_cast<CListPane*>(list); }
FakeList& Of(CListPane& list) { return *reinterpret_cast<FakeList*>(&list); }

// Window 7 holds the editable list 8 ("Lines") and the plain list 9 ("Picks").
class CFakeWindows : public MScriptWindows {
 public:
  FakeWindow window;
  FakeList lines;
  FakeList picks;
  bool open = true;

  CFakeWindows() {
    lines.columns = {"Item", "Qty", "Price"};
    lines.rows = {{"A", "1", "2.00"}, {"B", "3", "4.00"}};
    // Price, column 2, is the read-only one. It gives the tests a column that can be read but
    // neither set nor focused.
    lines.readOnlyColumns = {false, false, true};
    picks.columns = {"Name"};
    picks.rows = {{"x"}, {"y"}};
    picks.editable = false;
  }

  // Handle 7 is the only one that resolves to a window, so 70 stands for a window that has closed.
  CForm* FindWindowForHandle(ScriptHandle handle) override { return open && handle == 7 ? AsForm(&window) : nullptr; }
  ScriptHandle HandleForWindow(CForm&) override { return 7; }
  // Compares with the identifier "F_TRANS", not with the title "Sales Invoice".
  CForm* FindWindowByName(const std::string& name) override {
    return open && name == window.identifier ? AsForm(&window) : nullptr;
  }
  CListPane* FindListForHandle(ScriptHandle handle) override {
    if (!open) return nullptr;
    return handle == 8 ? AsList(&lines) : handle == 9 ? AsList(&picks) : nullptr;
  }
  // Lists are told apart by address, so this works only for the two lists held in this object;
  // anything other than lines counts as picks.
  ScriptHandle HandleForList(CListPane& list) override { return &Of(list) == &lines ? 8 : 9; }
  CForm* ListWindow(CListPane&) override { return AsForm(&window); }
  std::string Identifier(CForm& w) override { return Of(w).identifier; }
  std::int16_t ItemCount(CForm& w) override { return std::int16_t(Of(w).names.size()); }
  // Answers a 1-based item number, with an exact match of case. The -1 for an unknown name is also
  // the number GetItemText takes for the title, which is why GetFieldValue(w, "Nothing") gives
  // "Sales Invoice".
  std::int16_t FindItemIndex(CForm& w, const std::string& name) override {
    for (std::size_t i = 0; i < Of(w).names.size(); ++i)
      if (Of(w).names[i] == name) return std::int16_t(i + 1);
    return -1;
  }
  std::string ItemName(CForm& w, std::int16_t item) override {
    // The range test comes first so that names is never indexed outside its bounds; item 0 or 4
    // gives the empty text.
    return item >= 1 && item <= ItemCount(w) ? Of(w).names[item - 1] : std::string();
  }
  OSErr GetItemText(CForm& w, std::int16_t item, std::string& text) override {
    if (item == -1) {
      text = Of(w).title;
      return noErr;
    }
    // Item -1 has been dealt with above, so this refuses 0, other negative numbers and anything
    // past the last item before values is indexed.
    if (item < 1 || item > ItemCount(w)) return kWindowValueNotValid;
    text = Of(w).values[item - 1];
    return noErr;
  }
  // A refusal returns before anything is written, so neither the value nor the changed state
  // moves. An accepted text always sets changed, which lets a test see whether the built-in put
  // the old state back.
  OSErr SetItemFromText(CForm& w, std::int16_t item, const std::string& text, bool) override {
    if (Of(w).readOnly) return kWindowFieldMayNotChange;
    if (item < 1 || item > ItemCount(w)) return kWindowValueNotValid;
    Of(w).values[item - 1] = text;
    Of(w).changed = true;
    return noErr;
  }
  bool Changed(CForm& w) override { return Of(w).changed; }
  void SetChanged(CForm& w, bool changed) override { Of(w).changed = changed; }
  // Indexes without a check and relies on the caller to pass 1 .. count; SetFieldEnabling raises
  // 42 for 0 and 4 before it gets here.
  void SetItemEnabled(CForm& w, std::int16_t item, bool on) override { Of(w).enabled[item - 1] = on; }
  CListPane* FindItemPane(CForm&, const std::string& name) override {
    return name == "Lines" ? AsList(&lines) : name == "Picks" ? AsList(&picks) : nullptr;
  }
  // Only item 3, "Period", has a non-zero type. With DecodePeriod the other items fall back to
  // their text, so "Amount" still gives 12.50.
  std::int16_t PeriodPopupType(CForm&, std::int16_t item) override { return item == 3 ? 4 : 0; }
  // Differs from the item's text "March", so the answer 202 shows that the period was read and not
  // the text.
  std::int16_t PopupStoredPeriod(CForm&, std::int16_t) override { return 202; }
  void SetSortState(CForm& w, std::int32_t column, std::int16_t) override { Of(w).sortColumn = column; }
  std::string ListItemName(CForm&, CListPane& list) override { return &Of(list) == &lines ? "Lines" : "Picks"; }
  bool IsEditable(CListPane& list) override { return Of(list).editable; }
  std::int32_t RowCount(CListPane& list) override { return std::int32_t(Of(list).rows.size()); }
  std::int32_t ColumnCount(CListPane& list) override { return std::int32_t(Of(list).columns.size()); }
  std::int32_t FindColumn(CListPane& list, const std::string& name) override {
    for (std::size_t i = 0; i < Of(list).columns.size(); ++i)
      if (Of(list).columns[i] == name) return std::int32_t(i);
    return -1;
  }
  // A fixed focus at row 1, column 2, for whichever list is asked.
  void FocusCell(CListPane&, std::int32_t& row, std::int32_t& column) override { row = 1, column = 2; }
  // Differs from the row 1 of FocusCell, so GetActiveListRow shows which source it used: 1 for the
  // editable list, 0 for the plain one.
  std::int32_t FirstHighlightedRow(CListPane&) override { return 0; }
  OSErr GetCellText(CListPane& list, std::int32_t row, std::int32_t column, std::string& text) override {
    // Only the column is checked here. The row must already be within the list, and the built-in
    // raises 23 for -1 or for the row count before calling.
    if (column < 0 || column >= ColumnCount(list)) return kWindowInvalidIndex;
    text = Of(list).rows[row][column];
    return noErr;
  }
  OSErr SetCellText(CListPane& list, std::int32_t row, std::int32_t column, const std::string& text) override {
    // Read before any refusal, so the count is recorded even when the column turns out to be
    // invalid or read-only.
    settingsDuring = ListCellSettingsInProgress();
    if (column < 0 || column >= ColumnCount(list)) return kWindowInvalidIndex;
    // Must follow the column check, which keeps this index inside readOnlyColumns.
    if (Of(list).readOnlyColumns[column]) return kWindowFieldMayNotChange;
    Of(list).rows[row][column] = text;
    return noErr;
  }
  std::int32_t AllowedRowEdits(CListPane& list) override { return Of(list).allowedEdits; }
  // Three empty cells match the three columns of lines; a list with another number of columns
  // would get a row of the wrong width.
  void AddLine(CListPane& list) override { Of(list).rows.push_back({"", "", ""}); }
  // The row must be 0 .. count - 1, since erasing at the end position is undefined; DeleteListLine
  // raises 23 for the row count first.
  void DeleteLine(CListPane& list, std::int32_t row) override { Of(list).rows.erase(Of(list).rows.begin() + row); }
  bool IsCellEditable(CListPane& list, std::int32_t, std::int32_t column) override {
    return !Of(list).readOnlyColumns[column];
  }
  // Rows are 0-based here although scripts count them from 1: ExchangeListRows(lines, 1, 2) has to
  // arrive as 0 and 1.
  void ExchangeRows(CListPane& list, std::int32_t a, std::int32_t b) override {
    std::swap(Of(list).rows[a], Of(list).rows[b]);
  }
  // Notes the column and leaves the rows in place, so tests check which column was asked for and
  // not the resulting order.
  bool SortByColumn(CListPane& list, std::int32_t column, std::int16_t) override {
    Of(list).sortedBy = column;
    return true;
  }
  void SelectRow(CListPane& list, std::int32_t row, bool clearOld) override {
    Of(list).selected.emplace_back(row, clearOld);
  }
  std::int16_t AddToolbarButton(CForm&, std::int16_t icon, const std::string& script,
                                const std::string& handler) override {
    // Flattened to one text such as "1024 <script>:Tidy", so that icon, script and handler are
    // compared together.
    buttons.push_back(std::to_string(icon) + " " + script + ":" + handler);
    return 1;
  }
  std::vector<std::string> buttons;  // "icon script:handler"

  // Item 1 takes a script's editable list; every insert is recorded.
  bool CanTakeEditList(CForm&, std::int16_t item) override { return item == 1; }
  OSErr InsertEditList(CForm&, std::int16_t item, const std::string& definition, const std::string* rows,
                       bool autoAdd) override {
    // A null rows means that no tabularData was given and is written "(none)", while an empty text
    // leaves nothing between the two spaces: "1 Code|60  autoadd".
    inserts.push_back(std::to_string(item) + " " + definition + " " + (rows ? *rows : "(none)") +
                      (autoAdd ? " autoadd" : ""));
    return noErr;
  }
  // Item 1 takes a plain list too; lines was made by a script, picks was not.
  bool CanTakeList(CForm&, std::int16_t item) override { return item == 1; }
  OSErr InsertList(CForm&, std::int16_t item, const std::string& definition, const std::string* rows,
                   const ScriptListMode& mode) override {
    char flags[16];
    // At least four hexadecimal digits, so 0x200 appears as "0200"; the drag setting is written
    // apart from the flags.
    std::snprintf(flags, sizeof flags, "%04x", mode.flags);
    inserts.push_back(std::to_string(item) + " " + definition + " " + (rows ? *rows : "(none)") + " " + flags +
                      (mode.drag ? " drag" : ""));
    return noErr;
  }
  // Zero marks picks as a list no script made, which is what SetListContents answers with 24.
  std::int16_t ScriptListKind(CListPane& list) override { return &Of(list) == &lines ? kScriptEditList : 0; }
  // Records the present rows and the new text side by side and does not replace the rows, so later
  // reads still see the old ones.
  void SetListRows(CListPane& list, const std::string& rows) override { inserts.push_back("rows " + ListRowsText(list, false) + "<- " + rows); }
  std::string ListRowsText(CListPane& list, bool highlightedOnly) override {
    std::string text;
    // Row 0 counts as the highlighted one, in step with FirstHighlightedRow, so highlightedOnly
    // ends the loop after one row. Just the first cell of a row is written.
    for (std::size_t row = 0; row < Of(list).rows.size() && !(highlightedOnly && row > 0); ++row)
      text += Of(list).rows[row][0] + "\n";
    return text;
  }
  std::string ListColumnsText(CListPane&) override { return "Item|80.000000|L"; }
  // Item 2 is a pop-up.
  bool AppendPopupItems(CForm&, std::int16_t item, const std::string& items) override {
    if (item != 2) return false;
    inserts.push_back("popup " + items);
    return true;
  }
  bool DeletePopupItems(CForm&, std::int16_t item) override {
    if (item != 2) return false;
    inserts.push_back("popup cleared");
    return true;
  }
  std::vector<std::string> inserts;
  // -1 means that no cell was ever set, as opposed to 0, a setting made while none was counted as
  // in progress.
  std::int32_t settingsDuring = -1;   // the cell settings in progress seen by the last SetCellText
};

// A windowed run: the window table bound to its own handlers; w the window, lines and picks
// its lists, gone a reference to a window that has closed.
class WindowAccessTest : public builtin_test::WindowedBuiltinTest {
 protected:
  // The base class is built before the member mWindows, so its constructor may keep a reference to
  // it but must not call it yet.
  WindowAccessTest() : WindowedBuiltinTest(mWindows) {}
  void SetUp() override {
    WindowedBuiltinTest::SetUp();
    Local("w", kValueEmpty)->mValue.SetHandle(7);
    Local("lines", kValueEmpty)->mValue.SetHandle(8);
    Local("picks", kValueEmpty)->mValue.SetHandle(9);
    // Neither FindWindowForHandle nor FindListForHandle knows 70, so this one local serves as a
    // lost window and as a lost list.
    Local("gone", kValueEmpty)->mValue.SetHandle(70);
  }
  FakeList& Lines() { return mWindows.lines; }

  CFakeWindows mWindows;
};

TEST_F(WindowAccessTest, FieldsOfAWindowByNumberAndName) {
  ExpectCases({
      {"GetWindowName(w)", "Sales Invoice"},
      {"GetWindowID(w)", "F_TRANS"},
      {"GetWindowName(gone)", ""},  // a closed window: no error
      {"GetWindowName(7)", ""},     // a number is no reference
      {"GetFieldCount(w)", "3"},
      {"GetFieldNumber(w, \"Amount\")", "2"},
      {"GetFieldNumber(w, \"Nothing\")", "-1"},
      {"GetFieldName(w, 2.9)", "Amount"},
      {"GetFieldValue(w, 1)", "ABC"},
      {"GetFieldValue(w, \"Amount\")", "12.50"},
      {"GetFieldValue(w, -1)", "Sales Invoice"},
      {"GetFieldValue(w, \"Nothing\")", "Sales Invoice"},  // resolves to -1, the title
      {"GetFieldValue(w, \"Period\", DecodePeriod)", "202"},
      {"GetFieldValue(w, \"Amount\", DecodePeriod)", "12.50"},  // not a period pop-up
      {"GetUIField(\"F_TRANS\", \"Customer\")", "ABC"},
      {"GetUIField(\"F_OTHER\", \"Customer\")", ""},
  });
  // Fields 0 and 4 lie just outside the three items, and "Nothing" becomes -1, which is outside as
  // well: the title can be read as a field but not enabled.
  ExpectErrors({
      {"GetFieldCount(gone)", kErrObjectNotFound},
      {"GetFieldNumber(gone, \"Amount\")", kErrObjectNotFound},
      {"GetFieldCount(w, 1)", kErrWrongArgumentCount},
      {"GetFieldValue(w)", kErrWrongArgumentCount},
      {"SetFieldEnabling(w, 0, 1)", kErrObjectNotFound},
      {"SetFieldEnabling(w, 4, 1)", kErrObjectNotFound},
      {"SetFieldEnabling(w, \"Nothing\", 1)", kErrObjectNotFound},
      {"GotoField(w, 0)", kErrObjectNotFound},
  });
  // A second argument without a number gives nothing and raises nothing.
  Local("nothing", kValueEmpty);
  EXPECT_NE(Evaluate("GetFieldName(w, nothing)").kind, kValueText);
  EXPECT_EQ(Error("SetFieldEnabling(w, \"Amount\", 0)"), 0);
  // enabled[1] is item 2, "Amount": the name was resolved to its 1-based number and the fake took
  // one off.
  EXPECT_FALSE(mWindows.window.enabled[1]);
}

TEST_F(WindowAccessTest, SetFieldValueAnswersTheTextAndCanKeepTheChangedState) {
  EXPECT_EQ(Text("SetFieldValue(w, \"Amount\", 99)"), "99");
  EXPECT_TRUE(mWindows.window.changed);
  // Cleared so that there is an unchanged state for flag 2 to keep; the earlier setting had left
  // it true.
  mWindows.window.changed = false;
  EXPECT_EQ(Text("SetFieldValue(w, 1, \"XYZ\", 2)"), "XYZ");
  EXPECT_EQ(mWindows.window.values[0], "XYZ");
  EXPECT_FALSE(mWindows.window.changed);  // flag 2 restored it
  EXPECT_NE(Evaluate("SetFieldValue(w, 1, \"T\", 1)").kind, kValueText);  // typing: no result
  EXPECT_EQ(mWindows.window.values[0], "T");
  mWindows.window.readOnly = true;
  EXPECT_NE(Evaluate("SetFieldValue(w, 1, \"R\")").kind, kValueText);  // refused, not raised
  EXPECT_EQ(mWindows.window.values[0], "T");
  EXPECT_EQ(Error("SetFieldValue(w, 1)"), kErrWrongArgumentCount);
}

TEST_F(WindowAccessTest, CellsOfAnEditableList) {
  ExpectCases({
      {"GetListLineCount(GetListHandle(w, \"Lines\"))", "2"},
      {"GetListName(lines)", "Lines"},
      {"GetWindowName(GetDialogHandle(lines))", "Sales Invoice"},
      {"GetActiveListRow(lines)", "1"},
      {"GetActiveListRow(picks)", "0"},
      {"GetActiveListColumn(lines)", "2"},
      {"GetListField(lines, 1, \"Qty\")", "3"},
      {"GetListField(lines, 0, 2)", "2.00"},
      {"SetListField(lines, 0, \"Qty\", 5)", "5"},
      {"GetListField(lines, 0, 1)", "5"},
  });
  // An unknown list name is no error at this point; the empty handle only fails once it is used as
  // a reference.
  EXPECT_EQ(HandleValue("GetListHandle(w, \"Nothing\")"), 0);
  // The source of the code differs: a bad row is 23 from the built-in, whereas "Colour" becomes
  // column -1 and the list's own kWindowInvalidIndex is raised.
  ExpectErrors({
      {"GetListLineCount(gone)", kErrObjectNotFound},
      {"GetListField(picks, 0, 0)", kErrObjectNotFound},  // not editable
      {"GetListField(lines, 2, 0)", kErrNumberRange},     // row = row count
      {"GetListField(lines, -1, 0)", kErrNumberRange},
      {"GetListField(lines, 0, \"Colour\")", kWindowInvalidIndex},
      {"SetListField(lines, 0, \"Price\", 1)", kWindowFieldMayNotChange},
      {"SetListField(lines, 0, 1)", kErrWrongArgumentCount},
      {"GotoListField(lines, 0, 3)", kErrNumberRange},
      {"GotoListField(lines, 0, \"Price\")", kErrPrivilege},
      {"SetListSelect(lines, 0, 1)", kErrObjectNotFound},  // editable
      // A list that takes no script columns (none of a built-in window's grids), or none.
      {"AppendColumnToStdEditList(lines, \"Detail.UserNum\", \"Weight|60\")", kErrObjectNotFound},
      {"AppendColumnToStdEditList(gone, \"Detail.UserNum\")", kErrObjectNotFound},
      {"AppendColumnToStdEditList(lines)", kErrWrongArgumentCount},
  });
  // A cell setting counts as in progress while the list takes it, refused or not.
  EXPECT_EQ(mWindows.settingsDuring, 1);
  // The last setting to reach the list was the refused one on "Price", so the count has to come
  // down after a refusal too.
  EXPECT_EQ(ListCellSettingsInProgress(), 0);
}

TEST_F(WindowAccessTest, RowEditsOnlyWhereTheListAllowsThem) {
  ExpectErrors({
      {"AddListLine(lines)", kErrPrivilege},
      {"DeleteListLine(lines, 0)", kErrPrivilege},
      {"ExchangeListRows(lines, 1, 2)", kErrPrivilege},
  });
  // From here the edits are allowed, so the errors that follow come from the row numbers alone.
  Lines().allowedEdits = kRowsMayBeAdded | kRowsMayBeDeleted;
  // With two rows, 0 and 3 are the nearest bad numbers for rows counted from 1, and 2 is the
  // nearest for the 0-based DeleteListLine.
  ExpectErrors({
      {"ExchangeListRows(lines, 0, 1)", kErrPrivilege},  // rows count from 1
      {"ExchangeListRows(lines, 1, 3)", kErrPrivilege},
      {"DeleteListLine(lines, 2)", kErrNumberRange},
  });
  // The steps build on each other: A, B becomes B, A; adding gives B, A and an empty row; deleting
  // row 0 removes B and leaves A first.
  EXPECT_EQ(Shown("ExchangeListRows(lines, 1, 2)"), "2");
  EXPECT_EQ(Lines().rows[0][0], "B");
  EXPECT_EQ(Shown("AddListLine(lines)"), "3");
  EXPECT_EQ(Shown("DeleteListLine(lines, 0)"), "2");
  EXPECT_EQ(Lines().rows[0][0], "A");
}

TEST_F(WindowAccessTest, SortingAndSelecting) {
  EXPECT_EQ(Error("SortListByColumn(lines, 99)"), 0);  // outside the list: nothing
  EXPECT_EQ(Lines().sortedBy, -2);
  EXPECT_EQ(mWindows.window.sortColumn, -2);
  EXPECT_EQ(Error("SortListByColumn(lines, \"Qty\", SortDescending)"), 0);
  EXPECT_EQ(Lines().sortedBy, 1);
  // The sort is noted twice, in the list and in the window's sort state; the column outside the
  // list above touched neither.
  EXPECT_EQ(mWindows.window.sortColumn, 1);
  EXPECT_EQ(Error("SetListSelect(picks, 1, 0)"), 0);
  EXPECT_EQ(Error("SetListSelect(picks, 0, ListClearOldSel)"), 0);
  EXPECT_EQ(mWindows.picks.selected, (std::vector<std::pair<std::int32_t, bool>>{{1, false}, {0, true}}));
}

TEST_F(WindowAccessTest, ToolbarIconsNameTheRunningScriptsHandler) {
  // Without an icon 1024 is used, and 2001.7 is cut to 2001, not rounded.
  ExpectCases({{"InstallToolbarIcon(w, \"Tidy\")", "1"}, {"InstallToolbarIcon(w, \"Sort\", 2001.7)", "1"}});
  const std::string script = PStrToString(mParser.ScriptName());
  EXPECT_EQ(mWindows.buttons, (std::vector<std::string>{"1024 " + script + ":Tidy", "2001 " + script + ":Sort"}));
  // The refused name has 20 characters, one more than the 19 allowed.
  ExpectErrors({{"InstallToolbarIcon(w)", kErrWrongArgumentCount},
                {"InstallToolbarIcon(w, \"TwentyCharactersName\")", kErrObjectNotFound},
                {"InstallToolbarIcon(gone, \"Tidy\")", kErrObjectNotFound}});
  // Still the two buttons from the start: a call that raises must not leave a button behind.
  EXPECT_EQ(mWindows.buttons.size(), 2u);
}

TEST_F(WindowAccessTest, AnEditableListGoesOnlyIntoAListItemThatTakesIt) {
  EXPECT_EQ(Error("InsertEditListObject(w, \"Customer\", \"Code|60\", \"a\")"), 0);
  // The word is found in any case and among other words. The empty tabularData is passed on as an
  // empty text, not as missing.
  EXPECT_EQ(Error("InsertEditListObject(w, 1, \"Code|60\", \"\", \"Rows AutoAdd\")"), 0);
  EXPECT_EQ(mWindows.inserts, (std::vector<std::string>{"1 Code|60 a", "1 Code|60  autoadd"}));
  // "Amount" is item 2, which CanTakeEditList turns down; in the last call the item is fine and
  // the number 12 is refused for not being text.
  ExpectErrors({{"InsertEditListObject(w, 1)", kErrWrongArgumentCount},
                {"InsertEditListObject(gone, 1, \"Code|60\")", kErrObjectNotFound},
                {"InsertEditListObject(w, \"Amount\", \"Code|60\")", kWindowValueNotValid},
                {"InsertEditListObject(w, 1, \"Code|60\", 12)", kWindowValueNotValid}});
  EXPECT_EQ(Error("InsertEditListObject(w, 1, \"Code|60\")"), 0);
  EXPECT_EQ(mWindows.inserts.back(), "1 Code|60 (none)") << "without rows the list keeps its own";
}

TEST_F(WindowAccessTest, APlainListTakesItsModeAsWordsOrAsFlags) {
  // The words start from c000: "multiple" gives 8000, and "drag" alone leaves the flags as they
  // are. Of a number only some bits arrive: 8192 + 32768 is a000 and gives 8000, and 65536 + 1024
  // is 10400 and gives 8400. A date is neither text nor number, so it gives c000 like a missing
  // mode.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"InsertListObject(w, 1, \"Code\")", "1 Code (none) c000"},
      {"InsertListObject(w, 1, \"Code\", \"a\", \"MULTIPLE\")", "1 Code a 8000"},
      {"InsertListObject(w, 1, \"Code\", \"a\", \"drag,multiple\")", "1 Code a 8000 drag"},
      {"InsertListObject(w, 1, \"Code\", \"a\", \"drag\")", "1 Code a c000 drag"},
      {"InsertListObject(w, 1, \"Code\", \"a\", 1024)", "1 Code a 8400"},
      {"InsertListObject(w, 1, \"Code\", \"a\", 512)", "1 Code a 0200 drag"},
      {"InsertListObject(w, 1, \"Code\", \"a\", 8192 + 32768)", "1 Code a 8000"},
      {"InsertListObject(w, 1, \"Code\", \"a\", 65536 + 1024)", "1 Code a 8400"},
      {"InsertListObject(w, 1, \"Code\", \"a\", Today())", "1 Code a c000"}};
  for (const auto& [call, insert] : cases) {
    EXPECT_EQ(Error(call), 0) << call;
    // The inserts pile up over the loop, so the last one belongs to this call only if the call did
    // insert; the error check before it covers that.
    EXPECT_EQ(mWindows.inserts.back(), insert) << call;
  }
  ExpectErrors({{"InsertListObject(w, 1)", kErrWrongArgumentCount},
                {"InsertListObject(gone, 1, \"Code\")", kErrObjectNotFound},
                {"InsertListObject(w, \"Amount\", \"Code\")", kWindowValueNotValid},
                {"InsertListObject(w, 1, \"Code\", 12)", kWindowValueNotValid}});
}

TEST_F(WindowAccessTest, ListContentsInAndOut) {
  ExpectCases({{"GetListContents(lines)", "A\nB\n"},
               {"GetListContents(lines, 1)", "A\n"},
               {"GetListContents(lines, 2)", "Item|80.000000|L"}});
  // The doubled backslashes reach the script as \t and \n, and the script's own text syntax turns
  // them into a tab and a line end.
  EXPECT_EQ(Error("SetListContents(lines, \"C\\tx\\n\")"), 0);
  EXPECT_EQ(mWindows.inserts.back(), "rows A\nB\n<- C\tx\n");
  // 17 comes from asking for a selection of a list without records, 24 from picks, which no script
  // made.
  ExpectErrors({{"GetListContents()", kErrWrongArgumentCount},
                {"GetListContents(gone)", kErrObjectNotFound},
                {"GetListContents(lines, 1, 1)", 17},
                {"SetListContents(lines)", kErrWrongArgumentCount},
                {"SetListContents(gone, \"a\")", kErrObjectNotFound},
                {"SetListContents(picks, \"a\")", 24}});
}

TEST_F(WindowAccessTest, PopupItemsOnlyInAPopup) {
  // The name leads to item 2, the only pop-up, and the items text must arrive unaltered,
  // separators and brackets included.
  EXPECT_EQ(Error("AppendPopupItems(w, \"Amount\", \"One;(-;(Two\")"), 0);
  EXPECT_EQ(Error("DeletePopupItems(w, 2)"), 0);
  EXPECT_EQ(mWindows.inserts, (std::vector<std::string>{"popup One;(-;(Two", "popup cleared"}));
  ExpectErrors({{"AppendPopupItems(w, 2)", kErrWrongArgumentCount},
                {"AppendPopupItems(gone, 2, \"a\")", kErrObjectNotFound},
                {"AppendPopupItems(w, 1, \"a\")", kWindowValueNotValid},
                {"DeletePopupItems(w, 2, 3)", kErrWrongArgumentCount},
                {"DeletePopupItems(w, \"Customer\")", kWindowValueNotValid}});
}

TEST_F(WindowAccessTest, TheProgramsWindowlessAnswers) {
  // Replaces the fake after SetUp, so w and lines still hold 7 and 8 but nothing resolves them any
  // more: the name built-ins give the empty text and the others raise 42.
  InstallWindowlessScriptWindows();
  ExpectCases({{"GetWindowName(w)", ""}, {"GetWindowID(w)", ""}, {"GetUIField(\"F_TRANS\", \"Customer\")", ""}});
  ExpectErrors({{"GetFieldCount(w)", kErrObjectNotFound}, {"GetListLineCount(lines)", kErrObjectNotFound}});
}

}  // namespace

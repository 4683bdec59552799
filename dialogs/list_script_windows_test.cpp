// Scripts of the document drive a custom window of their own on the headless host through
// the program's answers: CreateWindow opens it from the document's window definition, the
// field built-ins set, enable, hide and focus its items, InsertEditListObject puts an
// editable list into its list item (the list pane the form asks for) and the list built-ins
// reach that list by its reference; GetWindowByID (and GetUIField's look-up) find the window,
// CloseWindow closes it only once the idle chores run, and ModalWindow answers the item
// that ended it. The window as drawn is a golden picture.
#include "dialogs/list_script_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit_books_port.h"
#include "controls/edit_text.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/record_pictures.h"
#include "foundation/log.h"
#include "dialogs/choice_list.h"
#include "dialogs/edit_cell_list.h"
#include "dialogs/file_list.h"
#include "dialogs/list_drag_test_util.h"
#include "dialogs/printing_window_hooks.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/script_list.h"
#include "lists/stock_check_window_test_util.h"
#include "platform/window/controls.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_host_services.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/custom_form.h"
#include "ui/framework/item_help.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {


const char kCounts[] =
    "on Open\n"
    "  let w = CreateWindow(\"stockcheck\")\n"
    "  SetFieldValue(w, \"E_NOTE\", \"Shelf B\")\n"
    "  SetFieldValue(w, \"C_DONE\", \"1\")\n"
    "  InsertEditListObject(w, \"L_ITEMS\", \"Code|80\\tCount|60|R\\tNote|100*|L|r\\n\", \"W100\\t3\\tok\\nW200\\t5\\n\")\n"
    "  let l = GetListHandle(w, \"L_ITEMS\")\n"
    "  SetListField(l, 1, \"Count\", \"7\")\n"
    "  AddListLine(l)\n"
    "  SetListField(l, 2, 0, \"W300\")\n"
    "  SetFieldEnabling(w, \"C_DONE\", 0)\n"
    "  SetFieldVisibility(w, \"S_NOTE\", 0)\n"
    "  GotoField(w, \"E_NOTE\")\n"
    "  return w\n"
    "end\n"
    "on Note(w)\n"
    "  return GetFieldValue(w, \"E_NOTE\")\n"
    "end\n"
    "on Cell(w)\n"
    "  return GetListField(GetListHandle(w, \"L_ITEMS\"), 1, \"Count\")\n"
    "end\n"
    "on Owner(w)\n"
    "  return GetWindowName(GetDialogHandle(GetListHandle(w, \"L_ITEMS\")))\n"
    "end\n"
    "on ByName\n"
    "  return GetWindowName(GetWindowByID(\"STOCKCHECK\"))\n"
    "end\n"
    "on Shut(w)\n"
    "  CloseWindow(w)\n"
    "end\n"
    "on RunModal\n"
    "  return ModalWindow(\"StockCheck\")\n"
    "end\n"
    "on OpenPlain\n"
    "  let w = CreateWindow(\"stockcheck\", 0, CreateArray(\"Shelf\", \"B\"))\n"
    "  InsertListObject(w, \"L_ITEMS\", \"Code|60*\\tName|200|R\", \"W100\\tWidget\\nW200\\tGadget\\n\", \"Multiple, drag\")\n"
    "  return w\n"
    "end\n"
    "on Contents(w)\n"
    "  return GetListContents(GetListHandle(w, \"L_ITEMS\"))\n"
    "end\n"
    "on Highlighted(w)\n"
    "  return GetListContents(GetListHandle(w, \"L_ITEMS\"), 1)\n"
    "end\n"
    "on Columns(w)\n"
    "  return GetListContents(GetListHandle(w, \"L_ITEMS\"), 2)\n"
    "end\n"
    "on Refill(w)\n"
    "  SetListContents(GetListHandle(w, \"L_ITEMS\"), \"W100\\tWidget\\nW300\\tSprocket\\n\")\n"
    "end\n"
    "on Shelf(w)\n"
    "  return GetWindowProperty(w, \"shelf\")\n"
    "end\n"
    "on Pick(what)\n"
    "  let w = CreateWindow(\"Picker\")\n"
    "  AppendPopupItems(w, \"P_KIND\", what)\n"
    "  return w\n"
    "end\n"
    "on Unpick(w)\n"
    "  DeletePopupItems(w, 1)\n"
    "end\n"
    "on ClickCount\n"
    "  return Clicks()\n"
    "end\n"
    "on FillColours(w)\n"
    "  AutoFillField(w, \"E_NOTE\", \"list:Colours\")\n"
    "end\n"
    "on FillLines(w)\n"
    "  AutoFillField(w, \"E_NOTE\", \" GR1\\t Grass\\n GR2\\t Gravel\\n\")\n"
    "end\n"
    "on FillBadLines(w)\n"
    "  AutoFillField(w, \"E_NOTE\", \" GR1\\tGrass\\n\")\n"
    "end\n"
    "on FillArray(w)\n"
    "  AutoFillField(w, 2, CreateArray(\"GR7\", \" Green\\tgage \", \"XY\", \"Other\"))\n"
    "end\n"
    "on FillDepartments(w)\n"
    "  AutoFillField(w, \"E_NOTE\", \"department\")\n"
    "end\n"
    "on FillUnknownTable(w)\n"
    "  AutoFillField(w, \"E_NOTE\", \"NoSuchTable\")\n"
    "end\n"
    "on FillNotAField(w)\n"
    "  AutoFillField(w, \"C_DONE\", \"list:Colours\")\n"
    "end\n"
    "on CheckColour(w)\n"
    "  return ValidateFieldWithValidationString(w, \"E_NOTE\", \"List:Colours\")\n"
    "end\n"
    "on CheckShort(w)\n"
    "  return ValidateFieldWithValidationString(w, \"E_NOTE\", \"Expr:Length(_value) < 4;Four letters at most\")\n"
    "end\n"
    "on CheckClosed(w)\n"
    "  return ValidateFieldWithValidationString(0, \"E_NOTE\", \"List:Colours\")\n"
    "end\n"
    "on FillAccounts(w)\n"
    "  AutoFillAcctDeptField(w, \"E_NOTE\", 1)\n"
    "end\n"
    "on FillAccountsOnly(w)\n"
    "  AutoFillAcctDeptField(w, \"E_NOTE\", 0)\n"
    "end\n"
    "on CheckCurrentAsset(w)\n"
    "  return CheckCodeField(w, \"E_NOTE\", \"Account\", 0, 1, \"CA\")\n"
    "end\n"
    "on CheckSales(w)\n"
    "  return CheckCodeField(w, \"E_NOTE\", \"Account\", 0, 1, \"SA, IN\")\n"
    "end\n"
    "on Greeting\n"
    "  return TestMailRender(\"Dear <<Name.Name>>\")\n"
    "end\n"
    "on OpenNames\n"
    "  return CreateListWindow(\"NameList\", \"\", \"Name\", \"\", \"Code|90\\tName|260*\", \"Code\\tName\")\n"
    "end\n"
    "on PrintedNames(w)\n"
    "  return FindRecordsInListWindow(w, \"*select_names\")\n"
    "end\n"
    "on CheckJob(w)\n"
    "  return CheckCodeField(w, \"E_NOTE\", \"job\")\n"
    "end\n"
    "on CheckUnknown(w)\n"
    "  return CheckCodeField(w, \"E_NOTE\", \"NoSuchTable\")\n"
    "end\n"
    "on Forbid(w)\n"
    "  SetOptionsForEditList(GetListHandle(w, \"L_ITEMS\"), CreateArray(\"ALLOWADDITIONS\", 0))\n"
    "  AddListLine(GetListHandle(w, \"L_ITEMS\"))\n"
    "end\n"
    "on Render\n"
    "  return TestMailRender(\"Dear <<Upper(\\\"ann\\\")>>\") + \"|\" + TestMailRender(\"<p><<NoSuchName>></p>\")\n"
    "end\n"
    "on Gallery(spec)\n"
    "  let w = CreateWindow(\"Gallery\")\n"
    "  LoadPicture(w, \"P_PIC\", spec)\n"
    "  return w\n"
    "end\n"
    "on SavedPicture(w)\n"
    "  return SavePicture(w, 1)\n"
    "end\n"
    "on Bin(w)\n"
    "  SetWindowProperty(w, \"Bin\", \"7\")\n"
    "  return GetWindowProperty(w, \"BIN\")\n"
    "end\n";

// A list window's definition: the list (item 1) and a button.
const char kNameListDefinition[] =
    R"({"ID":"NameList","title":"Listed Names","bounds":{"left":0,"top":0,"right":520,"bottom":320},"kind":8,"flags":5,"positioning":3,"numitems":2,"items":[
{"kind":"List","itemID":"L_NAMES","flags":"ENABLED|VISIBLE","bounds":{"left":0,"top":0,"right":520,"bottom":280}},
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{"left":420,"top":290,"right":510,"bottom":312}}
]})";

// A window of one pop-up.
const char kPickerDefinition[] =
    R"({"ID":"Picker","title":"Picker","bounds":{"left":0,"top":0,"right":240,"bottom":80},"kind":8,"flags":1,"positioning":3,"numitems":1,"items":[
{"kind":"Popup","itemID":"P_KIND","title":"Kind:","text":"One;Two","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":220,"bottom":30}}
]})";

// A window of one picture item and one edit field.
const char kGalleryDefinition[] =
    R"({"ID":"Gallery","title":"Gallery","bounds":{"left":0,"top":0,"right":240,"bottom":200},"kind":8,"flags":1,"positioning":3,"numitems":2,"items":[
{"kind":"Pic","itemID":"P_PIC","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":170,"bottom":170}},
{"kind":"EditText","itemID":"E_CAPTION","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":175,"right":230,"bottom":195}}
]})";

class ListScriptWindowsTest : public list_test::SampleWindowTest {
 protected:
  StTestParser parser;  // made afresh again below, once the general built-ins are installed
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    InstallBuiltinFunctions();  // the general built-ins (Clicks) for the scripts' names
    MakeParser();
    InstallScriptHosts();
    InstallListEventQueries();
    InstallListScriptWindows();
    ASSERT_TRUE(StoreDocumentForm("StockCheck", WindowDefinitionFromText(kStockCheckDefinition)));
    ASSERT_TRUE(StoreDocumentForm("Picker", WindowDefinitionFromText(kPickerDefinition)));
    ASSERT_TRUE(StoreDocumentForm("Gallery", WindowDefinitionFromText(kGalleryDefinition)));
    ASSERT_TRUE(StoreDocumentForm("NameList", WindowDefinitionFromText(kNameListDefinition)));
    ASSERT_TRUE(StoreDocumentScript("Counts", kCounts, true));
    LoadDocumentScripts(nullptr);
    ASSERT_NE(HeadHost(), nullptr);
  }
  void TearDown() override {
    SetScriptWindows(nullptr);
    SampleWindowTest::TearDown();
  }

  // The handler's answer, given the value (when not empty).
  ScriptValue Call(const char* handler, const ScriptValue* argument = nullptr) {
    Str255 name;
    StringToPStr("Counts", name);
    CNativeScript* script = FindScriptInChain(HeadHost(), name);
    ScriptValue result;
    if (!script) return result;
    std::vector<ScriptValue> arguments;
    if (argument) arguments.push_back(argument->Bits());  // a handle: nothing to own
    StringToPStr(handler, name);
    script->CallHandlerForResult(result, name, arguments);
    return result;
  }
  std::string Text(const char* handler, const ScriptValue* argument = nullptr) {
    ScriptValue value = Call(handler, argument);
    const std::string text = value.IsText() ? std::string(value.Text()) : "(not text)";
    value.Clear();
    return text;
  }
  // The script-made window and its list.
  CForm* Opened(ScriptValue& reference) {
    reference = Call("Open");
    FlushInvalidRegions();  // as the event loop does after every event
    ws.RunUntilIdle();
    return reference.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(reference.payload.scriptHandle)
                                          : nullptr;
  }
  static CEditCList* GridOf(CForm& window) { return dynamic_cast<CEditCList*>(ScriptListOfPane(window.GetPane(L_ITEMS))); }
  // The script-made window with a plain list.
  CForm* OpenedPlain(ScriptValue& reference) {
    reference = Call("OpenPlain");
    ws.RunUntilIdle();
    return reference.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(reference.payload.scriptHandle)
                                          : nullptr;
  }
};

TEST_F(ListScriptWindowsTest, AScriptFillsItsWindowAndItsListAndReadsThemBack) {
  ScriptValue w;
  CForm* window = Opened(w);
  ASSERT_NE(window, nullptr) << "CreateWindow answered no open window";
  EXPECT_NE(dynamic_cast<CCustomForm*>(window), nullptr);
  EXPECT_EQ(window->formID, kDocumentCustomWindow);
  EXPECT_EQ(window->GetTextString(E_NOTE), "Shelf B");
  EXPECT_TRUE(window->IsSet(C_DONE));
  EXPECT_FALSE(window->GetPane(C_DONE)->active) << "disabled by SetFieldEnabling";
  EXPECT_FALSE(window->GetPane(S_NOTE)->shown) << "hidden by SetFieldVisibility";
  EXPECT_EQ(gGopher, window->GetPane(E_NOTE)) << "GotoField gave it the focus";

  CEditCList* grid = GridOf(*window);
  ASSERT_NE(grid, nullptr) << "the list item holds no editable list";
  ASSERT_EQ(grid->rowCount, 3) << "two rows given, one added";
  EXPECT_EQ(grid->GetText(0, 2), "ok");
  EXPECT_EQ(grid->GetText(1, 1), "7");
  EXPECT_EQ(grid->GetText(2, 0), "W300");
  EXPECT_FALSE(grid->IsCellEditable({2, 0})) << "the Note column is read-only";

  EXPECT_EQ(Text("Note", &w), "Shelf B");
  EXPECT_EQ(Text("Cell", &w), "7");
  const std::string columns = Text("Columns", &w);
  EXPECT_EQ(columns.rfind("Code|80.000000|L\tCount|60.000000|R\tNote|", 0), 0u) << columns;
  EXPECT_EQ(columns.substr(columns.size() - 3), "*|L") << "the stretch column, as wide as it is drawn";
  EXPECT_EQ(Text("Owner", &w), "Stock Check") << "a list's window is the window that holds it";
  EXPECT_EQ(Text("ByName"), "Stock Check") << "GetWindowByID ignores letter case";
  EXPECT_EQ(ScriptWindows().FindWindowByName("StockCheck"), window) << "as GetUIField finds it";
  EXPECT_EQ(ScriptWindows().FindWindowByFormID(kDocumentCustomWindow), window);

  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "script_stock_check_window", "dialogs");
}

// The list as the program's answers give it: codes for cells that may not change, the row
// edits of a script's list, and no list once its window has gone.
TEST_F(ListScriptWindowsTest, AListReferenceAnswersWhileItsWindowIsOpen) {
  ScriptValue w;
  CForm* window = Opened(w);
  ASSERT_NE(window, nullptr);
  MScriptWindows& windows = ScriptWindows();
  CListPane* list = windows.FindItemPane(*window, "l_items");
  ASSERT_NE(list, nullptr) << "item names ignore letter case";
  const ScriptHandle reference = windows.HandleForList(*list);
  EXPECT_EQ(windows.FindListForHandle(reference), list);
  EXPECT_EQ(windows.ListWindow(*list), window);
  EXPECT_EQ(windows.ListItemName(*window, *list), "L_ITEMS");
  EXPECT_TRUE(windows.IsEditable(*list));
  EXPECT_EQ(windows.ColumnCount(*list), 3);
  EXPECT_EQ(windows.FindColumn(*list, "count"), 1);
  EXPECT_EQ(windows.AllowedRowEdits(*list), kRowsMayBeAdded | kRowsMayBeDeleted);
  EXPECT_EQ(windows.SetCellText(*list, 0, 2, "x"), kWindowFieldMayNotChange);
  std::string text;
  EXPECT_EQ(windows.GetCellText(*list, 0, 9, text), kWindowInvalidIndex);
  EXPECT_EQ(windows.FindItemPane(*window, "E_NOTE"), nullptr) << "a text field is no list";
  // Script events name the same list: by its item, its columns by their titles.
  MWindowEventQueries& events = WindowEventQueries();
  EXPECT_EQ(events.ItemList(*window, L_ITEMS), list);
  EXPECT_EQ(events.ItemList(*window, E_NOTE), nullptr);
  EXPECT_EQ(events.ListName(*window, *list, false), "L_ITEMS");
  EXPECT_EQ(events.ColumnName(*list, 1), "Count");
  EXPECT_TRUE(events.IsEditableList(*list));
  EXPECT_EQ(windows.FindListForHandle(reference + 1), nullptr);
  EXPECT_FALSE(windows.CanTakeEditList(*window, E_NOTE));
  EXPECT_TRUE(windows.CanTakeEditList(*window, L_ITEMS)) << "the same kind of list again";
  EXPECT_EQ(windows.InsertEditList(*window, L_ITEMS, "", nullptr, false), kWindowValueNotValid) << "no columns";

  Call("Shut", &w);
  EXPECT_EQ(windows.FindWindowForHandle(w.payload.scriptHandle), window) << "never inside the handler";
  application.RunChores();
  ws.RunUntilIdle();
  EXPECT_EQ(windows.FindWindowForHandle(w.payload.scriptHandle), nullptr);
  EXPECT_EQ(windows.FindListForHandle(reference), nullptr) << "the window holding it has gone";
}

TEST_F(ListScriptWindowsTest, AModalWindowAnswersTheItemThatEndedIt) {
  WhenFormOpens(kModalCustomWindow, 5, [](CForm& form) {
    form.SetTextString(E_NOTE, "typed");
    form.DoCommand(static_cast<std::int32_t>(kItemHitBit | B_OK));
  });
  EXPECT_EQ(Text("RunModal"), "B_OK");
  EXPECT_TRUE(CustomWindowResult() == "B_OK");
  WhenFormOpens(kModalCustomWindow, 6, [](CForm& form) { form.DoCommand(static_cast<std::int32_t>(kItemHitBit | B_CANCEL)); });
  EXPECT_EQ(Text("RunModal"), "B_CANCEL");
}

// InsertListObject puts a plain list of text rows into the item; the list built-ins read it
// back as tabular text and as its column definition, SetListContents refills it keeping
// the first highlighted row when its text stays, and the user may drag its rows.
TEST_F(ListScriptWindowsTest, AScriptFillsAPlainListAndReadsItBack) {
  ScriptValue w;
  CForm* window = OpenedPlain(w);
  ASSERT_NE(window, nullptr);
  auto* list = dynamic_cast<CScriptListPane*>(window->GetPane(L_ITEMS));
  ASSERT_NE(list, nullptr) << "the list item holds no plain script list";
  EXPECT_EQ(list->selection.flags, kListSelectable) << "multiple rows";
  EXPECT_TRUE(list->rowsDraggable);
  EXPECT_EQ(ScriptWindows().ScriptListKind(*list), kScriptPlainList);
  EXPECT_EQ(Text("Contents", &w), "W100\tWidget\nW200\tGadget\n");
  EXPECT_EQ(Text("Columns", &w), "Code|60.000000*|L\tName|200.000000|R") << "as declared, not as stretched";
  FlushInvalidRegions();
  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "script_plain_list_window", "dialogs");

  list->selection.SelectRow(0, false, true);
  Call("Refill", &w);
  EXPECT_EQ(Text("Contents", &w), "W100\tWidget\nW300\tSprocket\n");
  EXPECT_EQ(Text("Highlighted", &w), "W100\tWidget\n") << "the first row kept its text and its highlight";
  list->selection.SelectRow(1, false, true);
  list->SetObjects(ListRowsOfText("W100\tWidget\nW200\tGadget\n"));
  list->selection.SelectRow(1, false, true);
  Call("Refill", &w);
  EXPECT_EQ(Text("Highlighted", &w), "") << "the row at its place changed";

  DragListRow(*list, 0, 1);
  EXPECT_EQ(Text("Contents", &w), "W300\tSprocket\nW100\tWidget\n") << "the first row dragged below the second";
  EXPECT_EQ(Text("Highlighted", &w), "W100\tWidget\n");

  EXPECT_FALSE(ScriptWindows().CanTakeEditList(*window, L_ITEMS)) << "a plain list is no editable list";
  EXPECT_TRUE(ScriptWindows().CanTakeList(*window, L_ITEMS));
  EXPECT_FALSE(ScriptWindows().CanTakeList(*window, E_NOTE));
}

// A row carried less than 4 pixels only highlights; let go above the rows it stays, below
// them it goes last; Delete Records on a list that allows it removes the first highlighted
// row only.
TEST_F(ListScriptWindowsTest, APlainListsRowsAreDraggedAndDeletedOneAtATime) {
  ScriptValue w;
  CForm* window = OpenedPlain(w);
  ASSERT_NE(window, nullptr);
  auto* list = dynamic_cast<CScriptListPane*>(window->GetPane(L_ITEMS));
  ASSERT_NE(list, nullptr);
  struct Case {
    const char* name;
    std::int32_t row;  // pressed
    std::int32_t dy;   // from the pressed row's middle to the release
    const char* rows;  // the first cells afterwards
  };
  for (const Case& c : {Case{"3 pixels", 0, 3, "ABC"}, Case{"above the rows", 1, -60, "ABC"},
                        Case{"below the rows", 0, 200, "BCA"}, Case{"one row down", 0, 17, "BAC"}}) {
    list->SetObjects(ListRowsOfText("A\nB\nC\n"));
    const Rect r = list->RowRect(c.row);
    const Point press{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    gClickCount = 1;
    gMouseButtonDown = true;
    gLastClickedView = list;
    list->DoClick(press, CMachineEvent{});
    list->MouseMoved({press.x - list->originH, press.y + c.dy - list->originV}, nullptr);
    gMouseButtonDown = false;
    list->DoMouseUp(CMachineEvent{});
    gLastClickedView = nullptr;
    std::string firsts;
    for (std::int32_t row = 0; row < list->Rows(); ++row) firsts += list->GetText(row, 0);
    EXPECT_EQ(firsts, c.rows) << c.name;
    EXPECT_EQ(list->selection.Count(), 1) << c.name;
  }
  list->SetObjects(ListRowsOfText("A\nB\nC\n"));
  list->rowsDeletable = true;
  list->selection.SelectRow(1, false, true);
  list->selection.SelectRow(2, true, false);
  list->DoCommand(kDeleteListRowCommand);
  EXPECT_EQ(Text("Contents", &w), "A\t\nC\t\n") << "two columns, the second empty";
}

// AppendPopupItems appends a ";" list to a pop-up, or replaces its items by the history
// periods or a table's colours; DeletePopupItems empties it.
TEST_F(ListScriptWindowsTest, APopupTakesTheItemsAScriptAppends) {
  const auto items = [&](const char* what) {
    ScriptValue text;
    text.SetText(what);
    ScriptValue w = Call("Pick", &text);
    text.Clear();
    CForm* window = w.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(w.payload.scriptHandle) : nullptr;
    auto* popup = window ? dynamic_cast<CPopup*>(window->GetPane(1)) : nullptr;
    std::vector<std::string> lines;
    for (std::int16_t n = 1; popup && n <= popup->LineCount(); ++n) lines.push_back(popup->GetItemText(n));
    if (popup) {
      Call("Unpick", &w);
      EXPECT_EQ(popup->LineCount(), 0) << "DeletePopupItems";
    }
    if (window) window->CancelAndClose();
    return lines;
  };
  EXPECT_EQ(items("Three;(-;(Four"), (std::vector<std::string>{"One", "Two", "Three", "-", "Four"}));
  EXPECT_EQ(items("#PERX"), (std::vector<std::string>{"One", "Two", "#PERX"})) << "only #PER itself is special";
  const std::vector<std::string> colours = items("#COLOUR Job");
  ASSERT_EQ(colours.size(), 9u);
  EXPECT_EQ(colours[0], "None");
  EXPECT_EQ(colours[1], "-");
  const std::vector<std::string> periods = items("#PER");
  EXPECT_GT(periods.size(), 12u);
  EXPECT_NE(std::find(periods.begin(), periods.end(), "-"), periods.end()) << "a separator before a year";
  EXPECT_EQ(std::find(periods.begin(), periods.end(), "One"), periods.end()) << "the periods replace the items";
}

// The plain list stands in a scroll pane in its item's place: the bar follows the list
// however it scrolls, and the list follows the bar.
TEST_F(ListScriptWindowsTest, APlainListScrollsWithTheBarOfItsScrollPane) {
  ScriptValue w;
  CForm* window = OpenedPlain(w);
  ASSERT_NE(window, nullptr);
  auto* list = dynamic_cast<CScriptListPane*>(window->GetPane(L_ITEMS));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->scrollFrame, nullptr);
  MScrollFrame& bar = *list->scrollFrame;
  EXPECT_TRUE(bar.HasBar(true));
  EXPECT_FALSE(bar.HasBar(false));
  std::string rows;
  for (int row = 0; row < 40; ++row) rows += "R" + std::to_string(row) + "\tx\n";
  ScriptWindows().SetListRows(*list, rows);
  EXPECT_GT(bar.BarMaximum(true), 0) << "40 rows do not fit";
  list->ScrollTo(10);
  FlushInvalidRegions();
  ws.RunUntilIdle();
  EXPECT_EQ(bar.BarValue(true), 10) << "the bar follows the list";
  bar.HandleScroll(SB_LINEDOWN, 0, true);
  EXPECT_EQ(list->topRow, 11) << "the list follows the bar";
}

// Clicks() answers the presses of the user's last click: 2 for a double click.
TEST_F(ListScriptWindowsTest, ClicksCountsThePressesOfTheLastClick) {
  ScriptValue w;
  CForm* window = OpenedPlain(w);
  ASSERT_NE(window, nullptr);
  CPane& list = *window->GetPane(L_ITEMS);
  const Point at = list.LocalToScreen({list.frame.left + 20, list.frame.top + 8});
  const auto clicks = [&] {
    host.Click(at);
    ws.RunUntilIdle();
    ScriptValue count = Call("ClickCount");
    return count.kind == kValueNumber ? count.payload.number : -1.0;
  };
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(clicks(), 2);
  host.AdvanceClock(1000);
  EXPECT_EQ(clicks(), 1) << "a press long after the last starts again";
}

// Properties given to CreateWindow are the window's own copy; set ones are read back; the
// window's properties go with it.
TEST_F(ListScriptWindowsTest, AWindowKeepsItsPropertiesWhileItIsOpen) {
  ScriptValue w;
  CForm* window = OpenedPlain(w);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text("Shelf", &w), "B");
  EXPECT_EQ(Text("Bin", &w), "7");
  ScriptValue* properties = ScriptWindows().WindowProperties(*window);
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(properties->kind, kValueArray);
  EXPECT_EQ(properties->payload.array->Count(), 2);
  window->CancelAndClose();
  ws.RunUntilIdle();
  EXPECT_EQ(ScriptWindows().FindWindowForHandle(w.payload.scriptHandle), nullptr);
  ScriptValue gone = Call("Shelf", &w);
  EXPECT_FALSE(gone.IsText()) << "a closed window has no properties to give";
  gone.Clear();
}

// AutoFillField and ValidateFieldWithValidationString on the script's own window: the field
// completes from a validation list, from the script's lines or array (bad lines logged and
// ignored), or from nothing for an unknown table or an item that is no edit field; the
// check fills in the one list item the text begins with, offers the choice window when
// several or none do, and shows an expression's message at the field.
TEST_F(ListScriptWindowsTest, AScriptCompletesAndChecksAFieldOfItsWindow) {
  constexpr std::int16_t kListName = 4, kListItem = 5;  // of the Lists table
  for (const char* colour : {"Red", "Green", "Grey", "Blue"}) {
    OwnedRecord item = NewRecordOnSelection(kListsTable);
    item->Clear();
    SetTextField(*item, kListName, "Colours");
    SetTextField(*item, kListItem, colour);
    ASSERT_EQ(item->Write(), noErr);
  }
  ScriptValue w;
  CForm* window = Opened(w);
  ASSERT_NE(window, nullptr);
  auto* note = dynamic_cast<CXEditText*>(window->GetPane(E_NOTE));
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(CXEditText::ActiveText(), note) << "the script's GotoField";
  const auto offered = [&](const char* handler, const char* typed) -> std::int16_t {
    note->SetText(typed);
    Call(handler, &w);
    ws.RunUntilIdle();
    if (!gAutoComplete || gAutoComplete->field != note || !gAutoComplete->PopupShown()) return 0;
    return gAutoComplete->listPane->rows;
  };
  EXPECT_EQ(offered("FillColours", "Gr"), 2) << "Green and Grey";
  EXPECT_EQ(offered("FillColours", "Gre"), 2) << "the same list: filtered again";
  EXPECT_EQ(offered("FillColours", ""), 0) << "an empty field closes the popup";
  EXPECT_EQ(gAutoComplete, nullptr);
  EXPECT_EQ(offered("FillLines", "GR"), 2);
  EXPECT_EQ(gAutoComplete->listPane->GetSelectedEntry(), "GR1");
  EXPECT_EQ(offered("FillColours", "B"), 1) << "the lines give way to the list";
  DisposeAutoComplete();
  EXPECT_EQ(offered("FillBadLines", "GR"), 0);
  EXPECT_NE(GetLastMessage().find("autocomplete data does not conform to format \" code\\t description\\n\""),
            std::string::npos)
      << GetLastMessage();
  EXPECT_EQ(offered("FillArray", "G"), 1);
  EXPECT_EQ(gAutoComplete->listPane->entries, " GR7\t Green_gage") << "trimmed, its tab made _";
  DisposeAutoComplete();
  // A table's codes, while the auto-completion preference is on.
  std::uint8_t& completion = gGlobal->Preferences()[FindPrefKey(MakeFourCharCode("auCo"))->offset];
  const std::uint8_t was = completion;
  for (const std::uint8_t on : {0, 1}) {
    completion = on;
    DisposeAutoComplete();
    note->SetText("S");
    Call("FillDepartments", &w);
    EXPECT_EQ(gAutoComplete != nullptr && gAutoComplete->kind == kDepartmentTable && gAutoComplete->field == note,
              on == 1);
  }
  completion = was;
  DisposeAutoComplete();
  EXPECT_EQ(offered("FillUnknownTable", "G"), 0);
  EXPECT_EQ(offered("FillNotAField", "G"), 0);

  const auto checked = [&](const char* handler, const char* typed) {
    note->SetText(typed);
    ScriptValue verdict = Call(handler, &w);
    return verdict.kind == kValueNumber ? verdict.payload.number : -1.0;
  };
  EXPECT_EQ(checked("CheckColour", "bl"), 1.0);
  EXPECT_EQ(note->GetText(), "Blue") << "the one item the text begins with";
  EXPECT_EQ(checked("CheckShort", "Shelf"), 0.0);
  EXPECT_EQ(gTipBuffer, "Four letters at most");
  EXPECT_EQ(checked("CheckShort", "Bin"), 1.0);
  EXPECT_EQ(checked("CheckClosed", "Red"), 0.0) << "no window: nothing checked";
  // Two items begin with "Gr": the user picks the first of the choices offered.
  const bool picked = RunAnswering<CEscapeList>([](CEscapeList& list) { list.HighlightRow(kChoiceList, 0); }, VK_RETURN,
                                                [&] { return checked("CheckColour", "gr") == 1.0; });
  EXPECT_TRUE(picked);
  EXPECT_TRUE(note->GetText() == "Green" || note->GetText() == "Grey") << note->GetText();
  // Nothing begins with "x": all four are offered, and cancelling fails the check.
  std::int32_t rows = -1;
  EXPECT_FALSE(RunAnswering<CEscapeList>([&](CEscapeList& list) { rows = list.RowCount(); }, VK_ESCAPE,
                                         [&] { return checked("CheckColour", "x") == 1.0; }));
  EXPECT_EQ(rows, 4);
  DisposeToolTip();
  DisposeCoachTip();
}

// The account completion, the code checks, the permissions of a script's editable list and
// the test rendering of a mail template, on the sample's records.
TEST_F(ListScriptWindowsTest, CodeFieldsEditListOptionsAndMailTemplates) {
  ScriptValue w;
  CForm* window = Opened(w);
  ASSERT_NE(window, nullptr);
  auto* note = dynamic_cast<CXEditText*>(window->GetPane(E_NOTE));
  ASSERT_NE(note, nullptr);
  std::uint8_t& completion = gGlobal->Preferences()[FindPrefKey(MakeFourCharCode("auCo"))->offset];
  const std::uint8_t was = completion;
  completion = 1;
  for (const auto& [typed, table] : {std::pair{"1", kAccountTable}, std::pair{"1350-", kLedgerTable}}) {
    DisposeAutoComplete();
    note->SetText(typed);
    Call("FillAccounts", &w);
    EXPECT_TRUE(gAutoComplete && gAutoComplete->kind == table && gAutoComplete->field == note) << typed;
  }
  // Asked to offer departments, a hyphen takes the account highlighted and the field goes
  // on to that account's departments; not asked, the hyphen is typed as any other key.
  for (const bool departments : {false, true}) {
    DisposeAutoComplete();
    note->SetText("42");
    Call(departments ? "FillAccounts" : "FillAccountsOnly", &w);
    ASSERT_TRUE(gAutoComplete && gAutoComplete->kind == kAccountTable) << departments;
    host.Key(0, '-');
    ws.RunUntilIdle();
    EXPECT_EQ(note->GetText() == "4200-", departments) << note->GetText();
  }
  Call("FillAccounts", &w);
  EXPECT_TRUE(gAutoComplete && gAutoComplete->kind == kLedgerTable) << "the account's departments";
  completion = was;
  DisposeAutoComplete();

  // An account of the type named: taken at once; of another type, the list offers the
  // accounts of the type (the user cancels).
  note->SetText("1300");
  ScriptValue typed = Call("CheckCurrentAsset", &w);
  EXPECT_EQ(typed.kind == kValueNumber ? typed.payload.number : -1, 1);
  note->SetText("4100");
  typed = Call("CheckSales", &w);
  EXPECT_EQ(typed.kind == kValueNumber ? typed.payload.number : -1, 1) << "income is among the types listed";
  std::vector<std::string> offered;
  EXPECT_FALSE(RunAnswering<CEscapeList>(
      [&](CEscapeList& list) {
        for (std::int32_t r = 0; r < list.RowCount(); ++r) offered.push_back(list.RowText(r, 0));
      },
      VK_ESCAPE,
      [&] {
        note->SetText("4000");
        ScriptValue verdict = Call("CheckCurrentAsset", &w);
        return verdict.kind == kValueNumber && verdict.payload.number == 1;
      }));
  EXPECT_NE(std::find(offered.begin(), offered.end(), "1300"), offered.end());
  EXPECT_NE(std::find(offered.begin(), offered.end(), "1350"), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), "4000"), offered.end()) << "a sales account is no current asset";
  EXPECT_EQ(std::find(offered.begin(), offered.end(), "1020"), offered.end()) << "nor is a bank account";

  note->SetText("ALPF@");
  ScriptValue verdict = Call("CheckJob", &w);
  EXPECT_EQ(verdict.kind == kValueNumber ? verdict.payload.number : -1, 1);
  EXPECT_EQ(note->GetText(), "ALPFIT") << "the one job the text begins with";
  verdict = Call("CheckUnknown", &w);
  EXPECT_EQ(verdict.kind == kValueNumber ? verdict.payload.number : -1, 0);

  Call("Forbid", &w);
  EXPECT_EQ(GridOf(*window)->rowCount, 3) << "a row added after additions were forbidden";

  EXPECT_EQ(Text("Render").rfind("Dear ANN|<p><span class=\"error\">", 0), 0u) << Text("Render");
  // While a printing window runs, a template is expanded against the name its e-mail
  // would go to first.
  {
    PrintingWindowHooks hooks;
    hooks.mailRecords = [](std::uint32_t&, std::string& name) { name = "BAYSIDE"; };
    const StPrintingWindowHooks lent(std::move(hooks));
    EXPECT_EQ(Text("Greeting"), "Dear Bayside Builders Supplies");
  }
  EXPECT_NE(Text("Greeting"), "Dear Bayside Builders Supplies") << "the window has gone";
}

// A script's list window over the names: its columns stay where the script put them, a
// name's colour colours its row, and "*Select_Names" shows the names of the printing
// window that runs (all names while none does).
TEST_F(ListScriptWindowsTest, AScriptsListWindowKeepsItsColumnsColoursItsRowsAndTakesThePrintedNames) {
  {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    Str255 code;
    StringToPStr("ALPINE", code);
    name->Selection()->SearchField(kSearchNew, NameFields::Code, kRelationEqual, code, nullptr);
    ASSERT_TRUE(name->LoadAt(0));
    name->ReadLocked();
    SetField16(*name, NameFields::Colour, 2);
    name->WriteUnlockAndEnd();
  }
  ScriptValue w = Call("OpenNames");
  ws.RunUntilIdle();
  auto* list = dynamic_cast<CFileList*>(
      w.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(w.payload.scriptHandle) : nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->frameOwner && list->frameOwner->heading && list->frameOwner->list);
  CRecordHeading& heading = *list->frameOwner->heading;
  CRecordList& rows = *list->frameOwner->list;
  // The Name column pressed and dragged left of the Code column.
  const auto drag = [&] {
    const std::int32_t x = heading.frame.left + rows.columns.columns[0].width + 20, y = heading.frame.top + 3;
    gMouseButtonDown = true;
    gLastClickedView = &heading;
    CMachineEvent press;
    press.where = {x, y};
    heading.DoClick({x, y}, press);
    for (std::int32_t at = x - 10; at >= heading.frame.left + 2; at -= 10) heading.MouseMoved({at, y}, nullptr);
    gMouseButtonDown = false;
    heading.DoMouseUp(CMachineEvent{});
    gLastClickedView = nullptr;
    return rows.columns.columns[0].expression;
  };
  EXPECT_TRUE(heading.columnsFixed);
  EXPECT_EQ(drag(), "Code") << "a fixed column stays";
  heading.columnsFixed = false;
  EXPECT_EQ(drag(), "Name") << "the same drag moves a column that is not fixed";

  std::int32_t alpine = -1;
  for (std::int32_t r = 0; r < rows.Rows(); ++r)
    if (rows.GetText(r, 1) == "ALPINE") alpine = r;
  ASSERT_GE(alpine, 0);
  EXPECT_EQ(rows.RowColour(alpine), 2);

  const std::int32_t all = rows.Rows();
  EXPECT_EQ(Call("PrintedNames", &w).payload.number, all) << "no printing window: every name";
  {
    PrintingWindowHooks hooks;
    hooks.selectNames = [](CSelection& names) {
      Str255 code;
      for (const char* one : {"BAYSIDE", "CORNER"}) {
        StringToPStr(one, code);
        names.SearchField(one[0] == 'B' ? kSearchNew : kSearchAdd, NameFields::Code, kRelationEqual, code, nullptr);
      }
    };
    const StPrintingWindowHooks lent(std::move(hooks));
    EXPECT_EQ(Call("PrintedNames", &w).payload.number, 2);
    EXPECT_EQ(rows.Rows(), 2);
  }
  list->CancelAndClose();
  ws.RunUntilIdle();
}

// A PNG file shown in a picture item saves as a new PNG file; "no_pic" empties the item,
// which then saves nothing; an edit field is no picture.
TEST_F(ListScriptWindowsTest, PictureItemsShowAndSavePictures) {
  InstallPictureItems();         // as the composition root does
  InstallProgramToolkitBooks();  // and the program's port, which writes the temporary files
  const std::string png = MakeScratchFolder() + "/dot.png";
  const std::string dot("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x04\x00\x00\x00\xb5\x1c\x0c\x02\x00\x00\x00\x0b\x49\x44\x41\x54\x78\xda\x63\x64\x60\x00\x00\x00\x06\x00\x02\x30\x81\xd0\x2f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 68);
  std::ofstream(png, std::ios::binary) << dot;
  ScriptValue spec;
  spec.SetText("FILE:" + png);
  ScriptValue w = Call("Gallery", &spec);
  spec.Clear();
  CForm* window = w.kind == kValueHandle ? ScriptWindows().FindWindowForHandle(w.payload.scriptHandle) : nullptr;
  ASSERT_NE(window, nullptr);
  auto* pane = dynamic_cast<CQTPicture*>(window->GetPane(1));
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->hasFile);
  EXPECT_EQ(pane->filePath, png);
  const std::string saved = Text("SavedPicture", &w);
  ASSERT_GT(saved.size(), 4u) << saved;
  EXPECT_EQ(saved.substr(saved.size() - 4), ".png");
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_NE(saved, png) << "a copy in a new temporary file";

  MScriptWindows& windows = ScriptWindows();
  ASSERT_TRUE(windows.LoadPicture(*window, 1, "no_pic"));
  EXPECT_FALSE(pane->HasPicture());
  EXPECT_EQ(Text("SavedPicture", &w), "");
  std::string path;
  // The document's logo, kept among its user pictures; "logo:" with more after it names a
  // built-in picture.
  ASSERT_TRUE(StorePictureData(kLogoPictureKey, dot, kUserPictureKind));
  ASSERT_TRUE(windows.LoadPicture(*window, 1, "Logo:"));
  EXPECT_EQ(pane->pictureData, dot);
  ASSERT_TRUE(windows.LoadPicture(*window, 1, "logo:s"));
  EXPECT_TRUE(pane->pictureData.empty());
  EXPECT_FALSE(windows.LoadPicture(*window, 2, "no_pic")) << "an edit field";
  EXPECT_FALSE(windows.SavePicture(*window, 2, path));
  std::filesystem::remove(saved);
  SetPicturePaneMaker(nullptr);
}

// Column definitions of plain lists: the table of cases of the syntax.
TEST(ListColumnDefinitionTest, SpecsEndAtTabsLineFeedsOrAfterTheirAlignment) {
  struct Case {
    const char* text;
    std::vector<std::string> titles;
    std::vector<int> widths;
    std::string kinds;
    int stretch;
  };
  for (const Case& c : std::vector<Case>{
           {"", {"(none)"}, {88}, "L", 0},
           {"Code", {"Code"}, {88}, "L", 0},
           {"Code|60*\tName|200|R", {"Code", "Name"}, {66, 220}, "LR", 0},
           {"A|10|C|B|20*|D\n", {"A", "B"}, {11, 22}, "CD", 1},
           {"A|x|Q\tB", {"A", "B"}, {88, 88}, "LL", 0},
           {"Wide|99999", {"Wide"}, {32767}, "L", 0},
       }) {
    const ColumnTable table = ParseListColumnDefinition(c.text, 1.0);  // widths × 1.1
    std::vector<std::string> titles;
    std::vector<int> widths;
    std::string kinds;
    for (const RecordListColumn& column : table.columns) {
      titles.push_back(column.title.value_or("(none)"));
      widths.push_back(column.width);
      kinds += column.kind;
    }
    EXPECT_EQ(titles, c.titles) << c.text;
    EXPECT_EQ(widths, c.widths) << c.text;
    EXPECT_EQ(kinds, c.kinds) << c.text;
    EXPECT_EQ(table.stretch, c.stretch) << c.text;
  }
  EXPECT_EQ(ListRowsOfText("a\n\nb").size(), 3u) << "an empty line is an empty row";
  EXPECT_EQ(ListRowsOfText("a\n").size(), 1u);
  EXPECT_TRUE(ListRowsOfText("").empty());
}

}  // namespace

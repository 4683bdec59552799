// Scripts of the document drive a custom window of their own on the headless host through
// the program's answers: CreateWindow opens it from the document's window definition, the
// field built-ins set, enable, hide and focus its items, InsertEditListObject puts an
// editable list into its list item (the list pane the form asks for) and the list built-ins
// reach that list by its reference; GetWindowByID (and GetUIField's look-up) find the window,
// CloseWindow closes it only once the idle chores run, and ModalWindow answers the item
// that ended it. The window as drawn is a golden picture.
#include "lists/list_script_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/edit_text.h"
#include "lists/edit_cell_list.h"
#include "lists/sample_window_test_fixture.h"
#include "lists/stock_check_window_test_util.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_host_services.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/custom_form.h"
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
    "end\n";

class ListScriptWindowsTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    InstallScriptHosts();
    InstallListEventQueries();
    InstallListScriptWindows();
    ASSERT_TRUE(StoreDocumentForm("StockCheck", WindowDefinitionFromText(kStockCheckDefinition)));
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
  EXPECT_EQ(Text("Owner", &w), "Stock Check") << "a list's window is the window that holds it";
  EXPECT_EQ(Text("ByName"), "Stock Check") << "GetWindowByID ignores letter case";
  EXPECT_EQ(ScriptWindows().FindWindowByName("StockCheck"), window) << "as GetUIField finds it";
  EXPECT_EQ(ScriptWindows().FindWindowByFormID(kDocumentCustomWindow), window);

  const auto shot = host.Screenshot();
  ASSERT_TRUE(shot);
  ExpectGolden(*shot, "script_stock_check_window", "lists");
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

}  // namespace

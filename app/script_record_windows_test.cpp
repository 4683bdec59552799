// Scripts run the transaction window modally through ModalTransactionWindow on the headless
// host over the sample: over the transaction of a sequence number, or new with the type
// that the text's first two letters name (a one-letter text names none), with the property
// array given; the built-in answers whether the user accepted the window; a script's list
// window opens its records in its own record window.
#include "recwin/script_record_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "records/raw_fields.h"
#include "records/owned_record.h"
#include "recwin/job_entry_window.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_host_services.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/custom_form.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"

namespace {

const char kRun[] =
    "on Run(what)\n"
    "  return ModalTransactionWindow(what, CreateArray(\"Caller\", \"Run\"))\n"
    "end\n"
    "on RunJob(what)\n"
    "  return ModalJobsheetEntryWindow(what)\n"
    "end\n"
    "on Names\n"
    "  return CreateListWindow(\"NameList\", \"NameCard\", \"Name\", \"Code = \\\"EDGE\\\"\", \"Code\", \"Code\")\n"
    "end\n"
    "on Nav(w, p, n, o)\n"
    "  ButtonHighlighting(w, p, n, o)\n"
    "  return 1\n"
    "end\n";

// A list window of item 1, and a record window of a name's code.
const char kNameListDefinition[] =
    R"({"ID":"NameList","title":"Names Found","bounds":{"left":0,"top":0,"right":400,"bottom":300},"kind":8,"flags":1,"positioning":3,"numitems":1,"items":[
{"kind":"List","itemID":"L_NAMES","flags":"ENABLED|VISIBLE","bounds":{"left":0,"top":0,"right":400,"bottom":300}}]})";
const char kNameCardDefinition[] =
    R"({"ID":"NameCard","title":"Name Card","bounds":{"left":0,"top":0,"right":300,"bottom":100},"kind":8,"flags":1,"positioning":3,"numitems":3,"items":[
{"kind":"EditText","itemID":"code","text":"","flags":"ENABLED|VISIBLE","bounds":{"left":10,"top":10,"right":120,"bottom":30}},
{"kind":"CancelButton","itemID":"B_CANCEL","title":"Cancel","flags":"ENABLED|VISIBLE","bounds":{"left":110,"top":60,"right":190,"bottom":82}},
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{"left":200,"top":60,"right":290,"bottom":82}}]})";

class ScriptRecordWindowsTest : public TransactionWindowTest {
 protected:
  void SetUp() override {
    TransactionWindowTest::SetUp();
    if (HasFatalFailure()) return;
    InstallScriptHosts();
    InstallRecordScriptWindows();
    ASSERT_TRUE(StoreDocumentScript("Records", kRun, true));
    ASSERT_TRUE(StoreDocumentForm("NameList", WindowDefinitionFromText(kNameListDefinition)));
    ASSERT_TRUE(StoreDocumentForm("NameCard", WindowDefinitionFromText(kNameCardDefinition)));
    LoadDocumentScripts(nullptr);
    ASSERT_NE(HeadHost(), nullptr);
  }
  void TearDown() override {
    SetScriptWindows(nullptr);
    TransactionWindowTest::TearDown();
  }

  // Run(what) with what the transaction window showed; the built-in's answer.
  double Run(ScriptValue what, std::string& shown, std::uint16_t& type, std::string& caller) {
    WhenFormOpens(kTransactionForm, 31, [&](CForm& form) {
      auto& window = static_cast<CTrnForm&>(form);
      shown = window.GetTextString(CTrnForm::kUserRef);
      type = window.typeCode;
      const ScriptValue* properties = ScriptWindows().WindowProperties(form);
      Str255 name;
      StringToPStr("caller", name);
      CIdentifier* found = properties && properties->kind == kValueArray
                               ? CNameTable::Lookup(properties->payload.array, name, kWholeChain)
                               : nullptr;
      if (CVariable* variable = found ? found->AsVariable() : nullptr) variable->GetStringValue(caller);
      Discard(window);
    });
    std::vector<ScriptValue> arguments;
    arguments.push_back(std::move(what));
    return Call("Run", arguments);
  }
  // The handler's number, -1 for any other answer; the arguments are used up.
  double Call(const char* handler, std::vector<ScriptValue>& arguments) {
    Str255 name;
    StringToPStr("Records", name);
    CNativeScript* script = FindScriptInChain(HeadHost(), name);
    ScriptValue result;
    if (script) {
      StringToPStr(handler, name);
      script->CallHandlerForResult(result, name, arguments);
    }
    for (ScriptValue& argument : arguments) argument.Clear();
    const double answer = result.kind == kValueNumber ? result.payload.number : -1;
    result.Clear();
    return answer;
  }
  static ScriptValue Text(const char* text) {
    ScriptValue value;
    value.SetText(text);
    return value;
  }
};

TEST_F(ScriptRecordWindowsTest, TheWindowOpensOverTheNumberedTransactionOrANewOneOfTheNamedType) {
  CSelection* found = ByText(kTransactionTable, TransactionFields::OurRef, "INV1002");
  ASSERT_EQ(found->Count(), 1);
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(found);
  record->ownsSelection = 1;
  ASSERT_TRUE(record->LoadAt(0));
  ScriptValue number;
  number.SetNumber(RawField32(*record, TransactionFields::SequenceNumber) + 0.7);

  std::string shown, caller;
  std::uint16_t type = 0;
  EXPECT_EQ(Run(std::move(number), shown, type, caller), 0) << "cancelled";
  EXPECT_EQ(shown, "INV1002");
  EXPECT_EQ(caller, "Run") << "the window's properties";

  struct Case {
    const char* text;
    std::uint16_t type;
  };
  // A type no window knows gives the window's own new transaction, a receipt, whatever
  // type was asked for before.
  for (const Case& c : {Case{"SOX", kTransSO}, Case{"S", kTransCR}, Case{"PO", kTransPO}, Case{"ZZ", kTransCR}}) {
    shown = "(none)";
    EXPECT_EQ(Run(Text(c.text), shown, type, caller), 0) << c.text;
    EXPECT_EQ(shown, "") << c.text << ": a new transaction";
    EXPECT_EQ(type, c.type) << c.text;
  }
  ExpectHealthy();
}

// ModalJobsheetEntryWindow opens the job sheet item of a slot, or a new one of a type.
TEST_F(ScriptRecordWindowsTest, TheJobSheetItemWindowOpensOverTheSlotOrANewItem) {
  OwnedRecord item(NewRecordForTable(kJobSheetTable));
  CSelection* all = NewSelection(kJobSheetTable);
  item->AttachSelection(all);
  item->ownsSelection = 1;
  all->SelectAll();
  ASSERT_GT(all->Count(), 1) << "the sample keeps job sheet items";
  ASSERT_TRUE(item->LoadAt(1));
  const auto slot = static_cast<std::int32_t>(all->CurrentSlot());
  std::int32_t shownSlot = -1;
  std::uint32_t mode = 99;
  std::string costLabel;
  const auto run = [&](ScriptValue what) {
    WhenFormOpens(kJobEntryForm, 32, [&](CForm& form) {
      auto& window = static_cast<CRForm&>(form);
      mode = window.mode;
      shownSlot = window.selection->Count() == 1 ? static_cast<std::int32_t>(window.selection->CurrentSlot()) : -1;
      costLabel = window.GetTextString(CJobEntryForm::kCostLabel);
      window.modified = false;
      window.CancelAndClose();
    });
    std::vector<ScriptValue> arguments;
    arguments.push_back(std::move(what));
    return Call("RunJob", arguments);
  };
  ScriptValue number;
  number.SetNumber(slot);
  EXPECT_EQ(run(std::move(number)), 0);
  EXPECT_EQ(shownSlot, slot);
  EXPECT_EQ(mode, kBrowse);
  EXPECT_EQ(run(Text("BUDGET")), 0);
  EXPECT_EQ(mode, kNewRecord);
  EXPECT_EQ(costLabel, "Budget:") << "the new item is a budget figure";
  // The next new item without a type is pending again: the budget stayed with its window.
  EXPECT_EQ(run(Text("")), 0);
  EXPECT_EQ(mode, kNewRecord);
  EXPECT_NE(costLabel, "Budget:");
  ExpectHealthy();
}

// ButtonHighlighting gives a record window its previous, next and OK buttons by name; a
// name that is no push button leaves 0 and keeps the others.
TEST_F(ScriptRecordWindowsTest, ButtonHighlightingKeepsOnlyButtonsOfTheRightKinds) {
  CTrnForm* w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  std::int16_t checkbox = 0;
  for (std::int16_t item = 1; item <= w->ItemCount() && !checkbox; ++item)
    if (w->ItemKind(item) == 4 && !w->GetItemName(item).empty()) checkbox = item;
  ASSERT_NE(checkbox, 0);
  const auto nav = [&](std::int16_t previous, std::int16_t next, std::int16_t ok) {
    std::vector<ScriptValue> arguments(4);
    arguments[0].SetHandle(ScriptWindows().HandleForWindow(*w));
    arguments[1].SetText(w->GetItemName(previous));
    arguments[2].SetText(w->GetItemName(next));
    arguments[3].SetText(w->GetItemName(ok));
    return Call("Nav", arguments);
  };
  EXPECT_EQ(nav(CTrnForm::kPrev, checkbox, CTrnForm::kOK), 1);
  EXPECT_EQ(w->prevItem, CTrnForm::kPrev);
  EXPECT_EQ(w->nextItem, 0) << "a checkbox is no button";
  EXPECT_EQ(w->okItem, CTrnForm::kOK) << "the default button may be OK";
  EXPECT_EQ(nav(CTrnForm::kOK, CTrnForm::kNext, CTrnForm::kOK), 1);
  EXPECT_EQ(w->prevItem, 0) << "the previous button must be a push button";
  EXPECT_EQ(w->nextItem, CTrnForm::kNext);
  Discard(*w);
}

// A script's list window opens its record in the record window its definition names, whose
// field named after the code shows it and whose "__parent_list" names the list.
TEST_F(ScriptRecordWindowsTest, AScriptListOpensItsRecordInItsOwnRecordWindow) {
  std::vector<ScriptValue> none;
  Str255 name;
  StringToPStr("Records", name);
  ScriptValue reference;
  FindScriptInChain(HeadHost(), name)->CallHandlerForResult(reference, PStrConstant("Names"), none);
  ws.RunUntilIdle();
  auto* list = reference.kind == kValueHandle
                   ? dynamic_cast<CFileList*>(ScriptWindows().FindWindowForHandle(reference.payload.scriptHandle))
                   : nullptr;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Selection()->Count(), 1) << "the base search";
  std::string code;
  ScriptHandle parent = 0;
  WhenFormOpens(kModalCustomWindow, 32, [&](CForm& form) {
    code = form.GetTextString(1);
    const ScriptValue* properties = ScriptWindows().WindowProperties(form);
    CIdentifier* found = properties && properties->kind == kValueArray
                             ? CNameTable::Lookup(properties->payload.array, PStrConstant("__parent_list"), 1)
                             : nullptr;
    if (CVariable* variable = found ? found->AsVariable() : nullptr) parent = variable->mValue.payload.scriptHandle;
    form.CancelAndClose();
  });
  list->frameOwner->list->selection.SelectAll();
  list->DoCommand(kModifyRecordsCommand);
  EXPECT_EQ(code, "EDGE");
  EXPECT_EQ(parent, ScriptWindows().HandleForWindow(*list));
  list->CancelAndClose();
  ExpectHealthy();
}

}  // namespace

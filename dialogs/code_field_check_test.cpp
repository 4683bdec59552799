// The code checks over the sample on the headless host: the choice list answered from a
// timer inside its modal loop. Empty fields by mouse and by Tab, prefix searches, ledger
// spelling and the bare "-", headings never accepted (Use disabled with its tip), the
// name kinds' Change It alert with and without the right to create names, items by bar
// code, completed jobs, tax codes in other case, New… and Find All.
#include "dialogs/code_field_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "app/list_pane_types.h"
#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "controls/goto_page.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "dialogs/choice_list.h"
#include "dialogs/choice_list_panes.h"
#include "dialogs/code_field_state.h"
#include "lists/code_field_test_fixture.h"
#include "dialogs/find_window.h"
#include "dialogs/list_test_books.h"
#include "dialogs/rec_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/budget_grid.h"
#include "recwin/budget_window.h"
#include "storage/field_codec.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/item_help.h"

namespace {

// A check that opens a list returns only when the list closes, so a test calls Answer first and
// reads the results after the check. The recorded lists and the counter run on through a whole
// test, whereas the action queue is replaced by the next Answer.
class CodeCheckTest : public list_test::CodeFieldTest {
 protected:
  void SetUp() override {
    list_test::CodeFieldTest::SetUp();
    if (HasFatalFailure()) return;
    field->maxLength = 255;
  }
  void TearDown() override {
    // Runs before the base fixture's teardown because a test here switches passwords on and sets
    // the current privileges; left in place, those privileges could decide what the next test's
    // checks offer.
    ResetPrivilegeState();
    list_test::CodeFieldTest::TearDown();
  }

  // Each choice list that opens gets the next action (none left: Cancel); the lists seen.
  using Action = std::function<void(CEscapeList&)>;
  void Answer(std::deque<Action> actions) {
    actions_ = std::move(actions);
    Arm();
  }
  // Uses the same window and timer number at each call. An action has to close its list: the timer
  // is armed again before the action runs, so a list still open at a later tick would be counted a
  // second time and given the next action, or Cancel.
  void Arm() {
    ws.SetTimer(frame, 7, 10, [this](CWindowSystem& w, Hwnd, std::uintptr_t, std::uint32_t) {
      CEscapeList* list = nullptr;
      // The open list is found by climbing the supervisor chain from the current key handler, so
      // it is seen only while it or something beneath it holds the keys. With another form in
      // front the tick finds nothing and the timer goes on trying.
      for (CBureaucrat* b = gGopher; b && !list; b = b->supervisor) list = dynamic_cast<CEscapeList*>(b);
      if (!list) return;  // not open yet
      w.KillTimer(frame, 7);
      ++listsOpened;
      // Row count and highlight are taken before the action touches the list, so they show what
      // the check offered. A list with no highlighted row records an empty string, which keeps
      // both vectors in step with listsOpened.
      rows.push_back(list->RowCount());
      highlighted.push_back(list->HighlightedRow() >= 0 ? list->RowText(list->HighlightedRow(), 0) : std::string());
      Action act = actions_.empty() ? Action([](CEscapeList& l) { l.ClickItem(kChoiceCancel, false); })
                                    : actions_.front();
      if (!actions_.empty()) actions_.pop_front();
      // Armed before the action rather than after it, since the action may close the list and let
      // the check go on to open another one, which then needs its own answer.
      Arm();
      act(*list);
    });
  }
  // Picks the row whose first column is code, then Use.
  static Action Pick(const std::string& code, bool* useEnabled = nullptr) {
    // The code is captured by value because the action runs after Pick has returned, but
    // useEnabled is kept as a pointer and has to outlive the check. If no row carries the code,
    // the highlight stays where it was and Use acts on that row.
    return [code, useEnabled](CEscapeList& list) {
      for (std::int32_t r = 0; r < list.RowCount(); ++r)
        if (list.RowText(r, 0) == code) list.HighlightRow(kChoiceList, r);
      // Read before the click, since a successful Use closes the list. When Use turns out
      // disabled, the click leaves the list open and Cancel ends it; without the pointer that
      // second step is skipped and a later tick has to cancel.
      if (useEnabled) *useEnabled = CView::IsEnabledInChain(list.GetPane(kChoiceUse));
      list.ClickItem(kChoiceUse, false);
      if (useEnabled && !*useEnabled) list.ClickItem(kChoiceCancel, false);
    };
  }
  void Type(const std::string& text) { field->SetText(text); }

  // Sets a field of the record of the table with that code.
  static void Change(std::int16_t table, std::int16_t codeField, const std::string& code, std::int16_t field,
                     const std::string& value, char how = 't') {
    // Writes through a separate record, so the check under test finds the change in the books and
    // not in a shared buffer. A failed ASSERT leaves only this helper; the calling test carries on
    // with the record unchanged.
    OwnedRecord record = NewRecordOnSelection(table);
    Str255 key;
    // The search takes a length-prefixed string: for "1200" key[0] is 4 and the four characters
    // follow from key[1]. The length has to fit one byte, so a code may have at most 255
    // characters.
    key[0] = static_cast<unsigned char>(code.size());
    std::copy(code.begin(), code.end(), key + 1);
    record->Selection()->SearchField(kSearchNew, codeField, kRelationEqual, key, nullptr);
    ASSERT_EQ(record->Selection()->Count(), 1) << code;
    ASSERT_TRUE(record->LoadAt(0));
    // The record is read again under a lock before the field is set, and WriteUnlockAndEnd both
    // stores it and releases the lock. Without that last call the change would not be written and
    // the check could meet a locked record.
    record->ReadLocked();
    if (how == 's') {  // a 16-bit number
      const auto number = static_cast<std::int16_t>(std::stoi(value));
      record->SetField(field, &number);
    } else if (how == 'c') {  // a two-character code
      // This code is the new field value and hides the parameter of the same name, which was the
      // search key. The value needs at least two characters, as in "CO".
      const std::uint16_t code = TwoCharCode(value[0], value[1]);
      record->SetField(field, &code);
    } else {
      record->SetTextFromString(field, value, 255);
    }
    record->WriteUnlockAndEnd();
    ASSERT_TRUE(record->LoadAt(0));
    // Only text is compared with the value passed in; for the number and two-character forms the
    // reload just proves that the record can still be read.
    if (how == 't') ASSERT_EQ(record->GetFieldString(field), value);
  }
  static std::int32_t CountOf(std::int16_t table) {
    OwnedRecord record = NewRecordOnSelection(table);
    // The comma operator orders the two calls: everything is selected first, then counted. Count
    // alone would give the size of whatever the new selection started with.
    return record->Selection()->SelectAll(), record->Selection()->Count();
  }

  std::deque<Action> actions_;
  int listsOpened = 0;
  std::vector<std::int32_t> rows;
  std::vector<std::string> highlighted;
};

}  // namespace

TEST_F(CodeCheckTest, AnEmptyFieldIsAcceptedByMouseAndListsEverythingByTab) {
  Type("");
  EXPECT_TRUE(CheckAccountCode(*field, false, false, 0));
  EXPECT_EQ(listsOpened, 0);

  // The flag stands for leaving the field by Tab. The check clears it as it reads it, so it has to
  // be set again before another empty-field check that should list everything.
  CodeFields().emptyFieldFlag = true;
  Answer({});
  EXPECT_FALSE(CheckAccountCode(*field, false, false, 0));
  EXPECT_FALSE(CodeFields().emptyFieldFlag) << "read once";
  ASSERT_EQ(listsOpened, 1);
  EXPECT_EQ(rows[0], CountOf(kAccountTable));
  EXPECT_EQ(field->GetText(), "") << "the wildcard never reaches the field";
}

TEST_F(CodeCheckTest, APrefixWithOneMatchIsAcceptedAndSeveralOfferTheMatches) {
  Type("ALP@");
  EXPECT_TRUE(CheckNameCode(*field, nullptr, 0, 0, false, false, 0));
  EXPECT_EQ(field->GetText(), "ALPINE");
  EXPECT_EQ(listsOpened, 0);

  Type("4@");
  Answer({Pick("4100")});
  EXPECT_TRUE(CheckAccountCode(*field, false, false, 0));
  ASSERT_EQ(listsOpened, 1);
  EXPECT_EQ(highlighted[0].substr(0, 1), "4") << "the first match is highlighted";
  EXPECT_EQ(field->GetText(), "4100");
  EXPECT_TRUE(field->editFlags & kEditModified);

  Type("ZZZ");
  Answer({});  // cancelled
  EXPECT_FALSE(CheckProductCode(*field, false, false, 0));
  // Index 1 because the list opened for "4@" above already took index 0; a cancelled product check
  // adds to the same vectors as an account check.
  EXPECT_EQ(rows[1], CountOf(kProductTable)) << "nothing matched: every item is offered";
  EXPECT_EQ(field->GetText(), "ZZZ");
}

TEST_F(CodeCheckTest, AccountsKeepTheLedgerSpellingDropABareHyphenAndNeverTakeHeadings) {
  Type("4000-");
  EXPECT_TRUE(CheckAccountCode(*field, false, false, 0));
  EXPECT_EQ(field->GetText(), "4000");
  EXPECT_EQ(listsOpened, 0);

  Type("4200-whol");
  EXPECT_TRUE(CheckAccountCode(*field, false, false, 0));
  EXPECT_EQ(field->GetText(), "4200-WHOL") << "shown as the ledger spells it";

  // As a 16-bit number -32768 has only the top bit set, and this is what makes 1200 a heading for
  // the checks. The 's' form is needed because the field holds a number, not text.
  Change(kAccountTable, AccountFields::Code, "1200", AccountFields::Flags, "-32768", 's');
  Type("1200");
  // Starts as true so that the later expectation of false also proves that the action ran and
  // looked at the button.
  bool useEnabled = true;
  Answer({Pick("1200", &useEnabled)});
  EXPECT_FALSE(CheckAccountCode(*field, false, false, 0));
  ASSERT_EQ(listsOpened, 1) << "a heading typed exactly opens the list";
  EXPECT_FALSE(useEnabled) << "Use stays disabled on a heading";
  EXPECT_EQ(field->GetText(), "1200");
}

// Accounts of a type: one typed of that type is taken at once with its description (and
// its department's) and its type; one of another type opens the list of that type's
// accounts; "*B" takes bank accounts besides the ordinary ones, "**" does not.
// The account form's lists are the window factory's choice panes: a heading account shows
// pale beside an ordinary one, a heading-only department in the heading-only colour.
TEST_F(CodeCheckTest, TheAccountChoiceListShowsHeadingsApart) {
  // Has to come before the list opens: the casts in the action expect the account and department
  // pane classes, and a list built from other panes would fail the accountPane and departmentPane
  // assertions.
  InstallListPaneTypes();
  Change(kAccountTable, AccountFields::Code, "1200", AccountFields::Flags, "-32768", 's');
  Change(kDepartmentTable, DepartmentFields::Code, "WHOL", DepartmentFields::Flags, "-32768", 's');
  const auto rowOf = [](CRecordList& list, const std::string& code) {
    for (std::int32_t r = 0; r < list.Rows(); ++r)
      if (list.GetText(r, 0) == code) return r;
    return std::int32_t(-1);
  };
  // The panes exist only while the list is open, so the action copies the colours out and the
  // expectations run after the check. The two flags tell a missing pane apart from a wrong colour.
  bool accountPane = false, departmentPane = false;
  COLORREF heading = 0, ordinary = 0, headingDepartment = 0, ordinaryDepartment = 0, ordinaryIndex = 0,
           headingIndex = 0;
  CodeFields().emptyFieldFlag = true;
  Answer({[&](CEscapeList& list) {
    auto* accounts = dynamic_cast<CAccEscPane*>(list.frameOwner->list);
    accountPane = accounts != nullptr;
    if (accounts) {
      const std::int32_t cash = rowOf(*accounts, "1200");
      heading = accounts->TextColour(cash);
      headingIndex = RowTextColour(accounts->RowColour(cash));
      const std::int32_t sales = rowOf(*accounts, "4200");
      ordinary = accounts->TextColour(sales);
      ordinaryIndex = RowTextColour(accounts->RowColour(sales));
      // Account 4200 is kept by department, so highlighting it fills the department list that the
      // next step reads; under an account without departments there would be no WHOL row to
      // compare.
      list.HighlightRow(kChoiceList, sales);
    }
    auto* departments = list.departments ? dynamic_cast<CDeptEscPane*>(list.departments->list) : nullptr;
    departmentPane = departments != nullptr;
    if (departments && departments->Rows() >= 2) {
      const std::int32_t wholesale = rowOf(*departments, "WHOL");
      headingDepartment = departments->TextColour(wholesale);
      // Takes any row other than WHOL for comparison: row 1 when WHOL is row 0, otherwise row 0.
      // That is why at least two departments are required above.
      ordinaryDepartment = departments->TextColour(wholesale == 0 ? 1 : 0);
    }
    list.ClickItem(kChoiceCancel, false);
  }});
  EXPECT_FALSE(CheckAccountCode(*field, false, true, 0));
  ASSERT_EQ(listsOpened, 1);
  ASSERT_TRUE(accountPane);
  ASSERT_TRUE(departmentPane);
  EXPECT_EQ(ordinary, ordinaryIndex);
  EXPECT_EQ(heading, PaleColour(headingIndex));
  // Worked through for each channel: 30 + (255 - 30) * 2/3 = 180, 60 + 195 * 2/3 = 190 and 90 +
  // 165 * 2/3 = 200.
  EXPECT_EQ(PaleColour(RGBColour(30, 60, 90)), RGBColour(180, 190, 200)) << "two thirds of the way to white";
  EXPECT_NE(heading, ordinary);
  EXPECT_EQ(headingDepartment, kHeadingOnlyColour);
  EXPECT_NE(ordinaryDepartment, kHeadingOnlyColour);
}

TEST_F(CodeCheckTest, AnAccountOfATypeIsTakenWithItsDescriptionAndAnotherTypeListsTheTypes) {
  std::string description, type;
  AccountTypeCheck currentAssets;
  currentAssets.type = "CA";
  Type("1300");
  EXPECT_TRUE(CheckAccountCodeForCurrency(*field, currentAssets, &description, 0, &type));
  EXPECT_EQ(description, "Widget Stock on Hand");
  EXPECT_EQ(type, "CA");
  EXPECT_EQ(listsOpened, 0);

  AccountTypeCheck sales;
  // The type stays at its default "**", so the list of types alone does the narrowing here.
  sales.types = "SA,IN";
  Type("4200-whol");
  EXPECT_TRUE(CheckAccountCodeForCurrency(*field, sales, &description, 0));
  EXPECT_EQ(field->GetText(), "4200-WHOL");
  EXPECT_EQ(description, "Item Sales (Wholesale)") << "the account's and its department's";

  Type("4000");
  Answer({});  // cancelled
  EXPECT_FALSE(CheckAccountCodeForCurrency(*field, currentAssets, &description, 0));
  ASSERT_EQ(listsOpened, 1);
  EXPECT_GE(rows[0], 2) << "1300 and 1350 among the current assets";
  // The string still held "Item Sales (Wholesale)" from the check before, so this shows that a
  // refused check empties it; a caller can't count on its old text surviving.
  EXPECT_EQ(description, "");

  AccountTypeCheck banks;
  banks.type = "*B";
  Type("1020");
  EXPECT_TRUE(CheckAccountCodeForCurrency(*field, banks, nullptr, 0));
  // Still 1, the list cancelled above: the bank account was accepted without a second one.
  EXPECT_EQ(listsOpened, 1);
  AccountTypeCheck ordinary;
  Type("1020");
  Answer({});
  EXPECT_FALSE(CheckAccountCodeForCurrency(*field, ordinary, nullptr, 0)) << "a bank account is no ordinary account";
  EXPECT_EQ(listsOpened, 2);
}

TEST_F(CodeCheckTest, AnAccountWithTheStartOfADepartmentPreselectsBoth) {
  // 4200 is kept by department (group CHAN): its departments are listed and the one
  // beginning "WH" is chosen.
  Type("4200-wh");
  std::string chosenDepartment;
  Answer({[&](CEscapeList& list) {
    // The preselected department is shared state of the code fields, not part of the list's rows,
    // so it is read while the list is open. Use then joins it to the highlighted account, turning
    // "4200-wh" into "4200-WHOL".
    chosenDepartment = CodeFields().departmentChoice;
    list.ClickItem(kChoiceUse, false);
  }});
  EXPECT_TRUE(CheckAccountCode(*field, false, true, 0));
  ASSERT_EQ(listsOpened, 1);
  EXPECT_EQ(highlighted[0], "4200");
  EXPECT_EQ(chosenDepartment, "WHOL");
  EXPECT_EQ(field->GetText(), "4200-WHOL");
}

TEST_F(CodeCheckTest, ACustomerInADebtorFieldIsOfferedTheChangeOnlyWithTheRightToCreateNames) {
  Change(kNameTable, NameFields::Code, "ALPINE", NameFields::CustomerType, "1", 's');
  Type("ALPINE");
  // Queued beforehand because the alert is answered inside the check. The name has kind 1 and the
  // field wants at least 2, which is the mismatch that raises the alert.
  TheHeadlessUIPort().QueueAnswer(1);  // Change It
  NameCheckResult result;
  EXPECT_TRUE(CheckNameCode(*field, &result, 2, 0, false, false, 0));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "ALPINE is a customer and I was expecting a debtor.");
  EXPECT_EQ(result.name, "Alpine Hardware Ltd");
  EXPECT_EQ(listsOpened, 0);

  // Without the right the list of debtors opens instead.
  Change(kNameTable, NameFields::Code, "ALPINE", NameFields::CustomerType, "1", 's');
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  SetCurrentPrivileges("");
  Type("ALPINE");
  Answer({});
  EXPECT_FALSE(CheckNameCode(*field, &result, 2, 0, true, false, 0));
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u) << "no second alert";
  ASSERT_EQ(listsOpened, 1);
  // Rebuilds the expected candidates independently of the check: all names, narrowed to debtors,
  // then to those with Kind at least 1. SelectAll has to come first, since the narrowing searches
  // only cut down what is already selected.
  OwnedRecord debtors = NewRecordOnSelection(kNameTable);
  debtors->Selection()->SelectAll();
  debtors->Selection()->Search(kSearchNarrow, NameFields::CustomerType, kRelationAtLeast, 2);
  debtors->Selection()->Search(kSearchNarrow, NameFields::Kind, kRelationAtLeast, 1);
  EXPECT_EQ(rows[0], debtors->Selection()->Count());
}

TEST_F(CodeCheckTest, ItemsByBarCodeTaxCodesInOtherCaseAndCompletedJobs) {
  Change(kProductTable, ProductFields::Code, "W150", ProductFields::BarCode, "9400000000150");
  Type("9400000000150");
  EXPECT_TRUE(CheckProductCode(*field, false, false, 0));
  EXPECT_EQ(field->GetText(), "W150");

  Type("g");
  EXPECT_TRUE(CheckTaxCode(*field, false));
  EXPECT_EQ(field->GetText(), "G");

  Change(kJobTable, JobFields::Code, "BAYRACK", JobFields::Status, "CO", 'c');
  Type("BAYRACK");
  TheHeadlessUIPort().QueueAnswer(1);  // Use Job
  EXPECT_TRUE(CheckJobCode(*field, 0));
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Job is marked as Completed. Do you really want to use it?");
  EXPECT_EQ(listsOpened, 0);

  // The field still holds BAYRACK from the accepted check, so the same alert comes up again. This
  // time two answers are needed, one for the alert and one for the list that follows the refusal.
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Use Job: the list, without completed jobs
  bool offered = false;
  Answer({[&](CEscapeList& list) {
    for (std::int32_t r = 0; r < list.RowCount(); ++r) offered = offered || list.RowText(r, 0) == "BAYRACK";
    list.ClickItem(kChoiceCancel, false);
  }});
  EXPECT_FALSE(CheckJobCode(*field, 0));
  EXPECT_EQ(listsOpened, 1);
  EXPECT_FALSE(offered);
}

// The program quitting ends the list's modal loop unanswered: the list, which holds the
// caller's request, goes with the call (it stayed open and read the request after it had
// gone, as the menus were updated).
TEST_F(CodeCheckTest, AListLeftUnansweredWhenTheProgramQuitsGoesWithItsCall) {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  accounts->Selection()->SelectAll();
  ChoiceRequest request;
  // The request only points at the selection and record owned by accounts, so accounts has to
  // outlive the call.
  request.candidates = accounts->Selection();
  request.record = accounts.get();
  request.columnSet = 990;
  const std::int32_t windows = gDesktop->normalWindows.Count() + gDesktop->floatingWindows.Count();
  // Posted before the list opens, so its modal loop meets the quit message and ends without any
  // action; Answer is deliberately not used here.
  ws.PostQuitMessage(0);
  EXPECT_FALSE(RunChoiceList(request, kChoicesForm));
  for (CBureaucrat* b = gGopher; b; b = b->supervisor) EXPECT_EQ(dynamic_cast<CEscapeList*>(b), nullptr);
  EXPECT_EQ(gDesktop->normalWindows.Count() + gDesktop->floatingWindows.Count(), windows);
}

TEST_F(CodeCheckTest, NewClosesTheListAndFindAllRestoresTheOfferedCandidates) {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  accounts->Selection()->SelectAll();
  // An octal escape takes at most three digits, so this is the length byte 2 followed by "4@". In
  // the same way "\0044000" below is the length 4 followed by "4000".
  accounts->Selection()->SearchField(kSearchNarrow, AccountFields::Code, kRelationEqual, "\0024@", nullptr);
  const std::int32_t offered = accounts->Selection()->Count();
  ASSERT_GT(offered, 1);
  ChoiceRequest request;
  request.candidates = accounts->Selection();
  request.record = accounts.get();
  request.columnSet = 990;
  request.mayCreate = true;
  std::int32_t afterFindAll = -1;
  Answer({[&](CEscapeList& list) {
    list.HighlightRow(kChoiceList, 0);
    // Cuts the shared selection down behind the list's back, standing in for a Find, so that Find
    // All has something to restore. The count is taken before New, which closes the list.
    request.candidates->Search(kSearchNarrow, AccountFields::Code, kRelationEqual, std::intptr_t("\0044000"));
    list.DoCommand(kFindAllCommand);
    afterFindAll = list.RowCount();
    list.ClickItem(kChoiceNew, false);
  }});
  EXPECT_FALSE(RunChoiceList(request, kChoicesForm));
  EXPECT_EQ(afterFindAll, offered) << "the offered candidates, not the whole table";
  // RunChoiceList answers false for New as well as for Cancel; newChosen is what tells a caller
  // the two apart, and the candidates are left empty.
  EXPECT_TRUE(request.newChosen);
  EXPECT_EQ(request.candidates->Count(), 0);
}

TEST_F(CodeCheckTest, TheBudgetsAccountFieldGoesToTheRowOfTheCheckedCode) {
  ASSERT_TRUE(OpenBudgetWindow());
  ws.RunUntilIdle();
  CBudgetWindow* budgets = OpenedBudgetWindow();
  ASSERT_NE(budgets, nullptr);
  auto* account = dynamic_cast<CXEditText*>(budgets->GetPane(kBudgetAccountField));
  ASSERT_NE(account, nullptr);

  account->SetText("4400");
  EXPECT_TRUE(budgets->ValidateField(kBudgetAccountField));
  EXPECT_EQ(budgets->grid->RowName(budgets->grid->current.row), "4400");

  account->SetText("4@");
  Answer({Pick("4100")});
  EXPECT_TRUE(budgets->ValidateField(kBudgetAccountField));
  EXPECT_EQ(listsOpened, 1);
  EXPECT_EQ(account->GetText(), "4100");
  EXPECT_EQ(budgets->grid->RowName(budgets->grid->current.row), "4100");

  account->SetText("nosuch");
  Answer({});
  EXPECT_FALSE(budgets->ValidateField(kBudgetAccountField)) << "cancelled: the user stays in the field";
  // The row of the last accepted code: a refused check must not move the grid, or the field and
  // the current row would drift apart.
  EXPECT_EQ(budgets->grid->RowName(budgets->grid->current.row), "4100");
  EXPECT_FALSE(budgets->modified) << "going to a row changes no budget";

  // Typed (the auto-fill dropdown on) and left by Tab as a user does.
  gGlobal->Preferences()[FindPrefKey(MakeFourCharCode("auCo"))->offset] = 1;
  budgets->SelectItem(kBudgetAccountField);
  ws.RunUntilIdle();
  // Real key events, unlike the SetText calls above, so the dropdown and the field's own key
  // handling take part before Tab starts the check.
  for (const char c : std::string("4@")) host.Key(0, static_cast<unsigned char>(c));
  // While the list is open the field may be left again (the window lost the focus).
  Answer({[&](CEscapeList& list) {
    budgets->DoCommand(static_cast<std::int32_t>(kBudgetAccountField | 0x50000000));
    Pick("4400")(list);
  }});
  host.Key(9, 9, 0);
  ws.RunUntilIdle();
  EXPECT_EQ(account->GetText(), "4400");
  // The three are the lists for "4@", for "nosuch" and for the typed "4@". A check started again
  // from under its own list would have made it four.
  EXPECT_EQ(listsOpened, 3) << "the field left again under its list opens no second list";
  EXPECT_EQ(budgets->grid->RowName(budgets->grid->current.row), "4400");
  EXPECT_FALSE(budgets->modified);
  const std::size_t alerts = TheHeadlessUIPort().Alerts().size();
  budgets->Close(true);
  ws.RunUntilIdle();
  // Closing must not ask about saving, since going to a row left the budgets unmodified. The
  // message is read only when the counts differ, so an empty alert list does no harm.
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), alerts) << TheHeadlessUIPort().Alerts().back().message;
  return;
  budgets->CancelAndClose();
}

// Find... in a choice list searches only the candidates offered, never the whole table.
TEST_F(CodeCheckTest, FindInAChoiceListSearchesOnlyTheCandidates) {
  Type("4@");
  std::vector<std::string> offered, found;
  const auto codes = [](CEscapeList& list) {
    std::vector<std::string> shown;
    for (std::int32_t r = 0; r < list.RowCount(); ++r) shown.push_back(list.RowText(r, 0));
    return shown;
  };
  Answer({[&](CEscapeList& list) {
    offered = codes(list);
    // Arranged before the Find command is sent, because the command returns only after the search
    // is done; the rows are read directly after it.
    WhenFormOpens(kFindForm, 8, [](CForm& form) {
      auto& find = dynamic_cast<CFindForm&>(form);
      find.SetPopupItem(find_items::M_RELOPTEXT, find_items::kContains);
      find.SetTextString(find_items::E_TEXT, "1");
      find.HitDefaultButton();
    });
    list.DoCommand(kFindCommand);
    found = codes(list);
    list.ClickItem(kChoiceCancel, false);
  }});
  EXPECT_FALSE(CheckAccountCode(*field, false, false, 0));
  std::vector<std::string> expected;
  // The expected result is worked out from the offered codes alone: 4100 contains "1" and stays,
  // 4000 does not and drops out. A match elsewhere in the accounts table would show up as an extra
  // row.
  for (const std::string& code : offered)
    if (code.find('1') != std::string::npos) expected.push_back(code);
  ASSERT_FALSE(expected.empty());
  // Without this a Find that changed nothing could pass, because expected and offered would be the
  // same codes.
  ASSERT_LT(expected.size(), offered.size());
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

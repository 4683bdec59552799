// The Auto Allocate Rule window on the headless host over the sample (statement bank BANK1,
// default income 4400 and expense 6400): Show > Auto Allocations... opens the rules list,
// whose New opens the window; a rule made there (tests, split, priority) is saved and codes
// the matching line of a statement loaded afterwards, as do rules that pay a customer's
// invoices and that discard a line (golden picture of the filled window). Refused: accounts
// the books lack, percentages over 100, an expression that cannot be read, an amount that is
// no number. Make Auto Allocation Rule in the Statement Coding window proposes a rule from
// the current line. The books balance and diagnose clean after accepting.
#include "banking/auto_allocation_rule_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/command_dispatch.h"
#include "banking/auto_allocation_rules_list.h"
#include "dialogs/sample_books_test_util.h"
#include "banking/statement_coding_window.h"
#include "banking/statement_window_test_fixture.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"

namespace {

using F = CSplitForm5;
using Books = banking_test::SampleBooksTest;

constexpr const char* kQIF = banking_test::kJanuaryStatement;

// Adds to the statement fixture the steps for opening the rules list, filling a rule window
// through its items and reading back stored rules. The helpers act as a user would, setting an
// item and then reporting the hit, so ItemHit and its updates run.
class AutoAllocationRuleWindowTest : public banking_test::StatementWindowTest {
 protected:
  void SetUp() override {
    StatementWindowTest::SetUp();
    // A failed ASSERT in the inherited SetUp only returns from that function, so this stops before
    // the books are counted when they may not be open.
    if (HasFatalFailure()) return;
    // Tests compare with this count plus what they added, so they do not depend on how many rules
    // the sample holds.
    sampleRules = Rules();
  }
  void TearDown() override {
    // Tests leave the rules list open, so it is handled here while the inherited fixture is still
    // up.
    if (CTabbedFileList* list = OpenedListWindow(kAutoAllocationsCommand)) list->DoCommand(4);
    StatementWindowTest::TearDown();
  }

  // Show > Auto Allocations...: the rules list.
  CTabbedFileList* RulesList() {
    const AppCommandOutcome outcome = DispatchAppCommand(kAutoAllocationsCommand);
    // The first call in a test opens the list, later ones may only bring it forward; both are
    // fine.
    EXPECT_TRUE(outcome.ran || outcome.broughtToFront);
    ws.RunUntilIdle();
    return OpenedListWindow(kAutoAllocationsCommand);
  }
  // New in the rules list: the window, filled by act, which ends it (OK or Cancel).
  void NewRule(const std::function<void(F&)>& act) {
    CTabbedFileList* list = RulesList();
    // ASSERT leaves only this helper, not the test that called it, so the test goes on after a
    // failure here.
    ASSERT_NE(list, nullptr);
    bool opened = false;
    // The callback has to be in place before the command is sent, because the window opens and
    // ends while the command is being carried out.
    WhenFormOpens(kAutoAllocationRuleForm, 7, [&](CForm& form) {
      opened = true;
      act(dynamic_cast<F&>(form));
    });
    list->DoCommand(kNewRecordCommand);
    ws.RunUntilIdle();
    // Without this check a window that never opened would pass unnoticed, since none of the
    // expectations inside act would have run.
    EXPECT_TRUE(opened) << "New did not open the rule window";
  }
  static void Check(F& form, std::int16_t item, bool on = true) {
    // The state is set before the hit is reported: ItemHit reads the box with IsSet, and the
    // reverse order would make it work from the old value. Radio and Choose below follow the same
    // order.
    form.SetChecked(item, on);
    Hit(form, item);
  }
  static void Radio(F& form, std::int16_t item) {
    form.SelectRadio(item);
    Hit(form, item);
  }
  static void Choose(F& form, std::int16_t popup, std::int16_t line) {
    form.SetPopupItem(popup, line);
    Hit(form, popup);
  }
  // A code typed into a code field and the field left.
  static bool Code(F& form, std::int16_t item, const std::string& code) {
    Type(form, item, code);
    // Account and name codes are checked on leaving a field, not while typing, so the result of
    // that check is what the caller gets.
    return form.ValidateField(item);
  }
  // The window said the rule cannot be saved, for that reason.
  static bool Refused(const std::string& reason) {
    // Looks through all alerts recorded so far, so a test with several cases must reset the port
    // between them or an earlier refusal would count.
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      if (alert.message == "The rule cannot be saved" && alert.detail.find(reason) != std::string::npos) return true;
    return false;
  }
  static std::int32_t Rules() { return banking_test::CountAll(kAutoSplitTable); }
  // The rule of that match text.
  static SAutoAllocationRule RuleOf(const std::string& match) {
    // Reads through a selection of its own, so the selection of an open rules list is not
    // disturbed.
    OwnedRecord rule = NewRecordOnSelection(kAutoSplitTable);
    rule->Selection()->SelectAll();
    for (std::int32_t i = 0; i < rule->Selection()->Count(); ++i)
      if (rule->LoadAt(i) && ReadAutoAllocationRule(*rule).matchFunction == match) return ReadAutoAllocationRule(*rule);
    // A fatal ASSERT cannot be used in a function that returns a value; this records the failure
    // and returns a default rule.
    ADD_FAILURE() << "no rule " << match;
    return {};
  }
  // The rule stored last.
  static SAutoAllocationRule NewestRule() {
    // The highest sequence number marks the rule added last, whatever order the selection gives.
    // With no rules at all the result is a default rule.
    OwnedRecord rule = NewRecordOnSelection(kAutoSplitTable);
    rule->Selection()->SelectAll();
    std::uint32_t newest = 0;
    SAutoAllocationRule found;
    for (std::int32_t i = 0; i < rule->Selection()->Count(); ++i) {
      if (!rule->LoadAt(i) || RawField32(*rule, AutoSplitFields::SequenceNumber) < newest) continue;
      newest = RawField32(*rule, AutoSplitFields::SequenceNumber);
      found = ReadAutoAllocationRule(*rule);
    }
    return found;
  }
  void ExpectAcceptedAndHealthy(CQIFForm& form) {
    ASSERT_TRUE(form.AcceptStatement());
    ExpectHealthy();
    Books::ExpectDiagnosticsClean();
  }

  std::int32_t sampleRules = 0;  // the sample's own rules
};

// Takes a rule from the window through the record to its effect on a statement: two tests, a 60/40
// split and a priority.
TEST_F(AutoAllocationRuleWindowTest, ARuleMadeInTheWindowCodesTheStatementLoadedAfterwards) {
  NewRule([&](F& form) {
    EXPECT_EQ(form.GetTextString(F::E_PERCENT), "100") << "a new rule allocates everything";
    EXPECT_TRUE(form.IsSet(F::C_ANY)) << "a new rule is a plain text rule";
    EXPECT_FALSE(form.GetPane(F::B_OK)->active) << "no text to test yet";
    // The ticked Any row has no text yet, and an empty text in a ticked row keeps OK unavailable.
    Check(form, F::C_ANY, false);
    Radio(form, F::R_PAYMENT);
    Check(form, F::C_PAYEE);
    Choose(form, F::M_RELOPTEXT_PAYEE, kTextStartsWith);
    Type(form, F::E_PAYEE, "Power");
    Check(form, F::C_AMOUNT);
    Choose(form, F::M_RELOPNUM_AMT, 5);  // is greater than
    Type(form, F::E_AMT, "100");
    Type(form, F::E_PERCENT, "60");
    EXPECT_TRUE(form.IsSet(F::C_AND1)) << "60% leaves a remainder for line 2";
    EXPECT_TRUE(form.GetPane(F::E_ACCT2)->active);
    EXPECT_TRUE(Code(form, F::E_ACCT1, "6200"));
    EXPECT_TRUE(Code(form, F::E_ACCT2, "6000"));
    EXPECT_FALSE(form.GetTextString(F::T_ACCT1).empty()) << "the account's name";
    form.SetControlValue(F::S_PRIORITY, 8);  // priority 7
    Hit(form, F::S_PRIORITY);
    EXPECT_TRUE(form.GetPane(F::B_OK)->active);
    // Pending work is finished first, so that the picture shows the window with all the changes
    // made above.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "auto_allocation_rule", "banking");
    Hit(form, F::B_OK);
  });
  const SAutoAllocationRule rule = NewestRule();
  // The payee row is written as Name, and "starts with" becomes a trailing @ in the quoted text.
  // The tests are joined by "and", the popup's choice for a new rule.
  EXPECT_EQ(rule.matchFunction, "Name = \"Power@\" and Amount > 100");
  EXPECT_EQ(rule.mode, kSplitExpression | kSplitPaymentsOnly | kSplitUsesLine2);
  EXPECT_EQ(rule.priority, 7);
  EXPECT_EQ(rule.accounts[0], "6200");
  EXPECT_EQ(rule.accounts[1], "6000");
  EXPECT_DOUBLE_EQ(rule.amounts[0], 60);
  CTabbedFileList* list = OpenedListWindow(kAutoAllocationsCommand);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Selection()->Count(), sampleRules + 1) << "the list shows the new rule";

  // The statement is loaded after the rule is saved, since the rule is to take effect during
  // loading.
  CQIFForm& form = OpenAndLoad(Write("statement.qif", kQIF));
  CQIFList& lines = *form.Lines();
  ASSERT_EQ(lines.Rows().size(), 4u) << "the power bill split over two lines";
  EXPECT_EQ(lines.ModeText(0), "Default");
  EXPECT_EQ(lines.ModeText(1), "Auto");
  EXPECT_EQ(lines.GetText(1, kColAccount), "6200");
  EXPECT_EQ(lines.GetText(1, kColLineAmount), "138.00");
  EXPECT_EQ(lines.GetText(2, kColAccount), "6000");
  EXPECT_EQ(lines.GetText(2, kColLineAmount), "92.00");
  EXPECT_EQ(lines.ModeText(3), "Default") << "100.00 is not greater than 100";
  ExpectAcceptedAndHealthy(form);
}

TEST_F(AutoAllocationRuleWindowTest, RulesThatPayACustomersInvoicesAndThatDiscardCodeTheirLines) {
  NewRule([&](F& form) {
    Radio(form, F::R_RECEIPT);
    // The Any row is already ticked in a new rule, so typing its text is enough to make a test.
    Type(form, F::E_ANY, "Edgewater");
    Radio(form, F::R_PAY);
    EXPECT_FALSE(form.GetPane(F::E_ACCT1)->active) << "no allocation lines while paying a name";
    // The rule was set to receipts above, so the field is checked for a customer code and not a
    // supplier code.
    EXPECT_TRUE(Code(form, F::E_NAME, "EDGE"));
    EXPECT_EQ(form.GetTextString(F::T_NAME), "Edgewater Marine");
    Hit(form, F::B_OK);
  });
  NewRule([&](F& form) {
    Check(form, F::C_ANY, false);
    Check(form, F::C_MEMO);
    // The whole memo must be "Supplies", which only the second transaction below has; the first
    // says "Part payment".
    Choose(form, F::M_RELOPTEXT_MEMO, kTextIs);
    Type(form, F::E_MEMO, "Supplies");
    Radio(form, F::R_DISCARD);
    Hit(form, F::B_OK);
  });
  ASSERT_EQ(Rules(), sampleRules + 2);
  CQIFForm& form = OpenAndLoad(Write("statement.qif",
      "!Type:Bank\nD2025-01-27\nT1,000.00\nNDD-77\nPEdgewater Marine\nMPart payment\n^\n"
      "D2025-01-24\nT-100.00\nNST-103\nPOffice World\nMSupplies\n^\n"));
  CQIFList& lines = *form.Lines();
  ASSERT_EQ(lines.Rows().size(), 2u);
  // Fatal because the line's coding as a payment is what the name code and invoice below depend
  // on.
  ASSERT_TRUE(lines.Rows()[0].payment) << "pays EDGE's invoices";
  EXPECT_EQ(lines.Rows()[0].nameCode, "EDGE");
  EXPECT_EQ(lines.GetText(0, kColAccount), "INV1015");
  EXPECT_EQ(lines.ModeText(1), "Skip");
  ExpectAcceptedAndHealthy(form);
}

// Opening and saving a stored rule with one change must keep everything else, including its simple
// contains form.
TEST_F(AutoAllocationRuleWindowTest, ModifyOpensAStoredRuleAsItWasSaved) {
  CTabbedFileList* list = RulesList();
  ASSERT_NE(list, nullptr);
  // The sample's "Telecom" rule: contains, 80% to 6300 and the rest to 6600.
  std::int32_t row = -1;
  for (std::int32_t i = 0; i < list->Selection()->Count(); ++i)
    if (list->Record()->LoadAt(i) && ReadAutoAllocationRule(*list->Record()).matchFunction == "Telecom") row = i;
  ASSERT_GE(row, 0);
  // Modify works on the highlighted rows, so the rule's row is selected in the list first.
  list->frameOwner->list->selection.Set().Select(row);
  WhenFormOpens(kAutoAllocationRuleForm, 7, [&](CForm& window) {
    F& form = dynamic_cast<F&>(window);
    EXPECT_TRUE(form.IsSet(F::C_ANY));
    EXPECT_EQ(form.GetTextString(F::E_ANY), "Telecom");
    EXPECT_EQ(form.GetTextString(F::E_PERCENT), "80");
    EXPECT_TRUE(form.IsSet(F::C_AND1));
    EXPECT_EQ(form.GetTextString(F::E_ACCT2), "6600");
    EXPECT_TRUE(form.IsSet(F::R_EITHER));
    // Slider position 10 is stored as priority 9.
    form.SetControlValue(F::S_PRIORITY, 10);  // highest
    Hit(form, F::S_PRIORITY);
    Hit(form, F::B_OK);
  });
  list->DoCommand(kModifyRecordsCommand);
  ws.RunUntilIdle();
  // The count is unchanged: the record was modified, not added a second time.
  EXPECT_EQ(Rules(), sampleRules);
  const SAutoAllocationRule rule = RuleOf("Telecom");
  EXPECT_EQ(rule.mode, kSplitContains | kSplitUsesLine2) << "still a plain contains rule";
  EXPECT_EQ(rule.priority, 9);
  EXPECT_EQ(rule.accounts[1], "6600");
}

// Each case starts from the same sound test on the memo and spoils one thing, so the alert can be
// put down to that one thing.
TEST_F(AutoAllocationRuleWindowTest, RulesThatCannotWorkAreRefused) {
  const struct {
    const char* what;
    std::function<void(F&)> fill;
    const char* alert;
  } cases[] = {
      {"an account the books lack",
       [](F& form) {
         // Typed without the Code helper, so the account check on leaving the field is not called
         // by the test and the refusal looked for is the one given on saving.
         Type(form, F::E_ACCT1, "9999Z");
       },
       "is not an account of these books"},
      {"percentages over 100",
       [](F& form) {
         Type(form, F::E_PERCENT, "70");
         Check(form, F::C_AND2);
         EXPECT_TRUE(form.IsSet(F::C_AND1)) << "line 3 takes line 2 along";
         Type(form, F::E_PERCENT2, "50");
         Type(form, F::E_ACCT1, "6200");
         Type(form, F::E_ACCT2, "6000");
         Type(form, F::E_ACCT3, "6400");
       },
       "add up to more than 100%"},
      {"an expression that cannot be read",
       [](F& form) {
         // The memo test filled in before stays ticked, but it no longer counts once the
         // expression is chosen.
         Choose(form, F::M_CONJ, kRuleExpression);
         EXPECT_FALSE(form.GetPane(F::E_ANY)->IsVisible()) << "the tests are hidden";
         Type(form, F::E_EXPR, "Memo = (");
         Type(form, F::E_ACCT1, "6200");
       },
       "The expression cannot be read"},
      {"an amount that is no number",
       [](F& form) {
         Check(form, F::C_AMOUNT);
         // Text that is no number does not make OK unavailable, so the refusal comes from
         // SaveProblem.
         Type(form, F::E_AMT, "lots");
         Type(form, F::E_ACCT1, "6200");
       },
       "not a number"},
  };
  for (const auto& c : cases) {
    // Clears the alerts of the previous case, which Refused would otherwise find again.
    TheHeadlessUIPort().Reset();
    NewRule([&](F& form) {
      Check(form, F::C_ANY, false);
      Check(form, F::C_MEMO);
      Type(form, F::E_MEMO, "Rent");
      c.fill(form);
      Hit(form, F::B_OK);
      EXPECT_TRUE(Refused(c.alert)) << c.what;
      // The refused rule still has unsaved changes, so closing asks about them; the answer must be
      // queued before CancelAndClose.
      TheHeadlessUIPort().QueueAnswer(2);  // do not save
      form.CancelAndClose();
    });
    // Neither the refused save nor the closing may leave a record behind.
    EXPECT_EQ(Rules(), sampleRules) << c.what;
  }
}

TEST_F(AutoAllocationRuleWindowTest, MakeAutoAllocationRuleProposesTheCurrentLinesCoding) {
  CQIFForm& form = OpenAndLoad(Write("statement.qif", kQIF));
  CQIFList& lines = *form.Lines();
  // The supplies bill split 60 / 40 between 6200 and 6000.
  ASSERT_TRUE(lines.ValidateCell({kColAccount, 2}, "6200"));
  lines.SetText(2, kColAccount, "6200");
  // Lowering the line from 100.00 to 60.00 adds a line for the other 40.00, which makes the three
  // rows four.
  lines.SetText(2, kColLineAmount, "60.00");
  ASSERT_EQ(lines.Rows().size(), 4u);
  lines.SetText(3, kColAccount, "6000");
  // The cursor is on the second line of the split, so the proposal has to go back to the
  // transaction's first line for its text and percentage.
  lines.currentCell = {kColDescription, 3};
  bool opened = false;
  WhenFormOpens(kAutoAllocationRuleForm, 7, [&](CForm& window) {
    opened = true;
    F& rule = dynamic_cast<F&>(window);
    EXPECT_TRUE(rule.IsSet(F::C_ANY));
    EXPECT_EQ(rule.GetPopupItem(F::M_RELOPTEXT_ANY), kTextContains);
    EXPECT_EQ(rule.GetTextString(F::E_ANY), "Office World") << "the text of more letters";
    EXPECT_EQ(rule.GetTextString(F::E_PERCENT), "60");
    EXPECT_EQ(rule.GetTextString(F::E_ACCT1), "6200");
    EXPECT_EQ(rule.GetTextString(F::E_ACCT2), "6000");
    EXPECT_TRUE(rule.IsSet(F::C_AND1));
    Hit(rule, F::B_OK);
  });
  form.DoCommand(kMakeAllocationRuleCommand);
  ws.RunUntilIdle();
  EXPECT_TRUE(opened);
  const SAutoAllocationRule rule = NewestRule();
  EXPECT_EQ(rule.matchFunction, "Office World");
  EXPECT_EQ(rule.mode, kSplitContains | kSplitUsesLine2);
}

// A selection in the cell's editor takes the place of the text that would otherwise be proposed
// from the line.
TEST_F(AutoAllocationRuleWindowTest, TextSelectedInTheCellBeingEditedIsTheTextToMatch) {
  CQIFForm& form = OpenAndLoad(Write("statement.qif", kQIF));
  CQIFList& lines = *form.Lines();
  ASSERT_TRUE(lines.ActivateCell({kColDescription, 1}));
  ASSERT_NE(lines.editor, nullptr);
  // The selection is made by a message to the native control, so that control must exist.
  ASSERT_NE(lines.editor->NativeWindow(), 0u);
  gWindowSystem->SendMessage(lines.editor->NativeWindow(), EM_SETSEL, 0, 4);  // "Elec" of Electricity
  std::string shown;
  WhenFormOpens(kAutoAllocationRuleForm, 7, [&](CForm& window) {
    // Read while the window is still open; it is then closed without saving, as only the proposed
    // text matters here.
    shown = window.GetTextString(F::E_ANY);
    window.CancelAndClose();
  });
  form.DoCommand(kMakeAllocationRuleCommand);
  ws.RunUntilIdle();
  EXPECT_EQ(shown, "Elec");
}

// Tests RuleFromStatementLine directly, without a window or a loaded statement. Each of the three
// lines stands for a transaction of its own.
TEST_F(AutoAllocationRuleWindowTest, TheProposedRuleFollowsTheLine) {
  StatementLines lines(3);
  lines[0].toFrom = "PAYPAL *1234 5678";
  lines[0].description = "Web hosting";
  // The transaction amount is signed and the line amount is not; the share uses the absolute
  // amount, so 50 of 50 gives 100 and not -100.
  lines[0].amount = -50;
  lines[0].lineAmount = 50;
  lines[0].account = "6200";
  lines[1] = lines[0];
  lines[1].splitIndex = 0;
  lines[1].toFrom = "Ann";
  lines[1].description = "Bob";
  // The line amount copied from the first line is still 50, so only the guard against a zero total
  // gives 100 here.
  lines[1].amount = 0;
  lines[2] = lines[1];
  lines[2].toFrom = "";
  lines[2].description = "";
  lines[2].amount = 25;
  lines[2].nameCode = "EDGE";
  // The presence of a payment, not the name code alone, makes the proposal pay a name instead of
  // allocating.
  lines[2].payment.emplace();
  SAutoAllocationRule rule = RuleFromStatementLine(lines, 0);
  EXPECT_EQ(rule.matchFunction, "Web hosting") << "more letters than the card text";
  EXPECT_DOUBLE_EQ(rule.amounts[0], 100);
  EXPECT_EQ(rule.accounts[0], "6200");
  EXPECT_EQ(rule.mode, kSplitContains);
  rule = RuleFromStatementLine(lines, 1);
  EXPECT_EQ(rule.matchFunction, "Ann") << "to/from when the shares are equal";
  EXPECT_DOUBLE_EQ(rule.amounts[0], 100) << "a zero amount allocates everything";
  rule = RuleFromStatementLine(lines, 2);
  EXPECT_EQ(rule.mode, kSplitContains | kSplitPayName);
  EXPECT_EQ(rule.matchName, "EDGE");
}

TEST_F(AutoAllocationRuleWindowTest, TheRulesListIsOneWindowWhoseCommandsNameAllocations) {
  CTabbedFileList* list = RulesList();
  ASSERT_NE(list, nullptr);
  EXPECT_NE(dynamic_cast<CEditSplits*>(list), nullptr);
  // The same pointer shows that the second command did not open another list.
  EXPECT_EQ(RulesList(), list) << "the command brings the open list to the front";
  // The menu texts checked below are set by this call, so it has to come first.
  list->UpdateMenus();
  // No row highlighted: the plural, but for New.
  EXPECT_EQ(gBartender->GetCmdText(3008).rfind("New Allocation\t", 0), 0u);
  // Finding the text at position 0 means the command begins with it; what follows the tab is left
  // out of the comparison.
  EXPECT_EQ(gBartender->GetCmdText(3009).rfind("Modify Allocations...\t", 0), 0u);
  EXPECT_EQ(gBartender->GetCmdText(3010).rfind("Delete Allocations\t", 0), 0u);
}

}  // namespace

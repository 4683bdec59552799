/*
 * Fills the rule window from an AutoSplit record, keeps its items consistent while the user works,
 * and writes the rule back. Before reads the record, or a template laid over it, into the items.
 * ItemHit then passes changes through ShowMode and ShowLines, which decide what is shown and
 * enabled, and AdjustControls, which decides whether OK is available. After asks SaveProblem first
 * and only then stores what RuleFromItems collects. The check boxes and radio buttons are the
 * working state between these steps, so their values must be set before ShowMode runs. The
 * remaining functions propose a rule from a statement line, run the window modally and register
 * it.
 */
#include "banking/auto_allocation_rule_window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "banking/auto_allocation_rules_list.h"
#include "banking/simple_auto_allocation_rule_window.h"
#include "controls/edit_text.h"
#include "controls/x_button.h"
#include "dialogs/banking_support.h"
#include "dialogs/record_fields.h"
#include "documents/privileges.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/chart_code_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

namespace R = AutoSplitFields;
using F = CSplitForm5;

// Both limits count bytes, not characters, so a code with accented UTF-8 letters holds fewer of
// them.
constexpr std::size_t kAccountBytes = 13, kNameBytes = 11;
constexpr std::int16_t kPriorityLevels = 10;  // 0 to 9, the slider's 1 to 10

// The test rows: check box, popup, edit text (Any field, Memo, Payee, Reference, Amount).
struct STestRowItems {
  std::int16_t check, popup, edit;
};
// The order is that of SRuleTests::rows: ShowTests and Tests use one index for both, and
// kRuleRowAny and kRuleRowAmount pick out rows here. Reordering one without the other would attach
// a test to the wrong text.
constexpr STestRowItems kRows[kRuleRowCount] = {
    {F::C_ANY, F::M_RELOPTEXT_ANY, F::E_ANY},
    {F::C_MEMO, F::M_RELOPTEXT_MEMO, F::E_MEMO},
    {F::C_PAYEE, F::M_RELOPTEXT_PAYEE, F::E_PAYEE},
    {F::C_REF, F::M_RELOPTEXT_REF, F::E_REF},
    {F::C_AMOUNT, F::M_RELOPNUM_AMT, F::E_AMT}};
constexpr STestRowItems kContraRow = {F::C_CONTRA, F::M_RELOP_CONTRA, F::E_CONTRA};

// These lists hold CSplitForm5::Item values as plain numbers and end with 0, which is no item. 59
// and 60, for instance, are C_CONTRA and T_AND, so an enumerator inserted in the middle of Item
// would shift every later number here.
constexpr std::int16_t kTestItems[] = {4, 5, 6, 7, 8, 9, 12, 14, 16, 18, 10, 11, 13, 15, 17, 19, 20, 59, 60, 0};
constexpr std::int16_t kExpressionItems[] = {1, 3, 0};
constexpr std::int16_t kActionItems[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                                         39, 46, 47, 48, 49, 50, 51, 52, 57, 40, 41, 53, 0};
constexpr std::int16_t kFirstLineItems[] = {21, 23, 24, 25, 30, 46, 0};
constexpr std::int16_t kLine2Items[] = {27, 31, 49, 26, 29, 28, 47, 0};
constexpr std::int16_t kLine3Items[] = {33, 36, 50, 32, 34, 35, 48, 0};
constexpr std::int16_t kLine4Items[] = {51, 37, 38, 39, 0};
constexpr std::int16_t kPayNameItems[] = {41, 53, 0};
// The account fields and the names beside them.
constexpr std::int16_t kAccountFields[4] = {F::E_ACCT1, F::E_ACCT2, F::E_ACCT3, F::E_ACCT4};
constexpr std::int16_t kAccountNames[4] = {F::T_ACCT1, F::T_ACCT2, F::T_ACCT3, F::T_ACCT4};

std::string NumberText(double value) {
  char text[64];
  // Ten significant digits without trailing zeros: 100 gives "100" and 100/3 gives "33.33333333".
  // RuleFromItems reads this text back, so saving keeps the shown digits, not the full stored
  // double.
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The list must end with 0, the only thing that stops the loop.
void ShowItems(CForm& form, const std::int16_t* items, bool show) {
  for (; *items; ++items) show ? form.ShowItem(*items) : form.HideItem(*items);
}

// The name of a customer or supplier code ("" when the books hold none).
std::string NameOfCode(const std::string& code) {
  if (code.empty()) return {};
  OwnedRecord name = FindRecordByText(kNameTable, NameFields::Code, code);
  return name ? posting_records::ShortText(*name, NameFields::Name) : std::string();
}

}  // namespace

// Texts are cut on the way in, and each field size passed is one more than the longest text
// allowed: 255 and 256, 13 and 14, 11 and 12. There are three amounts for four accounts because a
// fourth line can only take the remainder. Nothing is written to the books until the caller calls
// Write.
void StoreAutoAllocationRule(CRecord& record, const SAutoAllocationRule& rule) {
  record.SetTextFromString(R::MatchFunction, CutUTF8(rule.matchFunction, 255), 256);
  SetField32(record, R::SplitMode, rule.mode);
  const std::int16_t accounts[4] = {R::SplitAcct1, R::SplitAcct2, R::SplitAcct3, R::SplitAcct4};
  for (int i = 0; i < 4; ++i) record.SetTextFromString(accounts[i], CutUTF8(rule.accounts[i], kAccountBytes), 14);
  SetDoubleField(record, R::SplitAmount1, rule.amounts[0]);
  SetDoubleField(record, R::SplitAmount2, rule.amounts[1]);
  SetDoubleField(record, R::SplitAmount3, rule.amounts[2]);
  record.SetTextFromString(R::MatchName, CutUTF8(rule.matchName, kNameBytes), 12);
  SetField16(record, R::Priority, std::uint16_t(rule.priority));
}

CRecord* CSplitForm5::MakeRecord() { return NewRecordForTable(kAutoSplitTable); }

std::int16_t CSplitForm5::Table() const { return kAutoSplitTable; }

void CSplitForm5::Setup(void*) {
  // AdjustControls does nothing until this is set, so calls that come before the items are set up
  // have no effect.
  mBuilt = true;
  prevItem = B_PREV;
  nextItem = B_NEXT;
  okItem = B_OK;
  for (std::int16_t field : kAccountFields) LimitField(*this, field, kAccountBytes, 0);
  LimitField(*this, E_NAME, kNameBytes, 0);
  LimitField(*this, E_EXPR, 255, 0);
  // The cast gives null when the pane is missing or of another kind, and the slider is then left
  // alone.
  if (auto* slider = dynamic_cast<CXButton*>(GetPane(S_PRIORITY))) slider->SetMaximum(kPriorityLevels);
}

// The template goes in after the inherited read, which would otherwise replace its fields. It is
// dropped once used, so a later read in the same window shows the record's own contents.
void CSplitForm5::ReadRecord() {
  CRForm::ReadRecord();
  if (!templateRule) return;
  StoreAutoAllocationRule(*record, *templateRule);
  templateRule.reset();
}

bool CSplitForm5::Before(void* parameter) {
  ReadRecord();
  const SAutoAllocationRule rule = ReadAutoAllocationRule(*record);
  const SRuleTests tests = RuleTestsOf(rule);
  // An auto-match rule shows no expression. For the other kinds the stored text goes in here even
  // while the field is hidden.
  SetTextString(E_EXPR, rule.mode & kSplitAutoMatch ? std::string() : rule.matchFunction);
  SetChecked(C_DISABLE, rule.mode & kSplitDisabled);
  // The stored priority runs from 0 to 9 and the slider from 1 to 10: priority 7 shows as 8, and a
  // stored 12 is clamped to 9 and shows as 10. RuleFromItems takes the 1 off again.
  SetControlValue(S_PRIORITY, std::int16_t(std::clamp<int>(rule.priority, 0, kPriorityLevels - 1) + 1));
  SetPopupItem(M_CONJ, std::int16_t(tests.mode));
  ShowTests(tests);
  // The radio buttons hold one choice, so if a record carried both bits, payments would win.
  // Discard likewise comes before paying a name further down.
  SelectRadio(rule.mode & kSplitPaymentsOnly ? R_PAYMENT : rule.mode & kSplitReceiptsOnly ? R_RECEIPT : R_EITHER);
  const std::int16_t percents[3] = {E_PERCENT, E_PERCENT2, E_PERCENT3};
  for (int i = 0; i < 3; ++i) SetTextString(percents[i], NumberText(rule.amounts[i]));
  for (int i = 0; i < 4; ++i) {
    SetTextString(kAccountFields[i], rule.accounts[i]);
    ShowAccountName(kAccountFields[i]);
  }
  SetTextString(E_NAME, rule.matchName);
  SetTextString(T_NAME, NameOfCode(rule.matchName));
  SelectRadio(rule.mode & kSplitDiscard ? R_DISCARD : rule.mode & kSplitPayName ? R_PAY : R_ALLOCATE);
  SetChecked(C_AND1, (rule.mode & kSplitFixedAmount1) || std::fabs(rule.amounts[0] - 100) > 0.0001 ||
                         (rule.mode & kSplitUsesLine2));
  SetChecked(C_AND2, rule.mode & kSplitUsesLine3);
  SetChecked(C_AND3, rule.mode & kSplitUsesLine4);
  // The record flags fixed amounts but the boxes say "percent", so the bits are inverted here and
  // in RuleFromItems.
  SetChecked(C_PC1, !(rule.mode & kSplitFixedAmount1));
  SetChecked(C_PC2, !(rule.mode & kSplitFixedAmount2));
  SetChecked(C_PC3, !(rule.mode & kSplitFixedAmount3));
  // ShowMode reads the popup, check boxes and radio buttons, so it has to follow all the settings
  // above; AdjustControls reads the texts as well.
  ShowMode();
  AdjustControls();
  return CRForm::Before(parameter);
}

void CSplitForm5::ShowTests(const SRuleTests& tests) {
  for (int row = 0; row < kRuleRowCount; ++row) {
    const SRuleTest& test = tests.rows[row];
    SetChecked(kRows[row].check, test.on);
    // The Any row knows only "contains". A row not in use falls back to the first popup line, so
    // ticking it later starts from a definite relation.
    SetPopupItem(kRows[row].popup, std::int16_t(row == kRuleRowAny ? kTextContains : test.on ? test.relation : 1));
    SetTextString(kRows[row].edit, test.on ? test.text : std::string());
  }
  SetChecked(kContraRow.check, tests.contra.on);
  SetPopupItem(kContraRow.popup, std::int16_t(tests.contra.on ? tests.contra.relation : 1));
  SetTextString(kContraRow.edit, tests.contra.text);
}

// Shows the group of items for the chosen mode, then greys the parts not in use. It works from the
// items alone, so it can be called after any change and gives the same result when repeated.
void CSplitForm5::ShowMode() {
  const std::int16_t mode = GetPopupItem(M_CONJ);
  const bool tests = mode == kRuleAllTests || mode == kRuleAnyTest;
  ShowItems(*this, kTestItems, tests);
  ShowItems(*this, kExpressionItems, mode == kRuleExpression);
  ShowItems(*this, kActionItems, mode != kRuleAutoMatch);
  SetTextString(T_IS_ARE, mode == kRuleExpression ? "is true" : "are true");
  for (int row = 0; row < kRuleRowCount; ++row) {
    const bool on = IsSet(kRows[row].check);
    // EnableItems takes a list ending in 0. The temporary array lives until the end of the full
    // expression, so the pointer stays valid during the call.
    EnableItems(std::array<std::int16_t, 3>{kRows[row].popup, kRows[row].edit, 0}.data(), on);
  }
  EnableItems(std::array<std::int16_t, 3>{kContraRow.popup, kContraRow.edit, 0}.data(), IsSet(kContraRow.check));
  ShowLines();
}

void CSplitForm5::ShowLines() {
  // ShowMode has hidden the action items for auto-matching; going on would bring some of them back
  // through the ShowItem calls below.
  if (GetPopupItem(M_CONJ) == kRuleAutoMatch) return;
  // A later line in use takes the lines before it along.
  if (IsSet(C_AND3) && !IsSet(C_AND2)) SetChecked(C_AND2, true);
  if (IsSet(C_AND2) && !IsSet(C_AND1)) SetChecked(C_AND1, true);
  const bool allocate = IsSet(R_ALLOCATE);
  EnableItems(kFirstLineItems, allocate);
  DisableItem(C_AND1);  // it follows the first line's amount
  EnableItems(kLine2Items, allocate && IsSet(C_AND1));
  EnableItems(kLine3Items, allocate && IsSet(C_AND2));
  EnableItems(kLine4Items, allocate && IsSet(C_AND3));
  if (allocate && IsSet(C_AND1)) EnableItem(C_AND2);
  if (allocate && IsSet(C_AND2)) EnableItem(C_AND3);
  // The last line in use shows "remainder" instead of its amount.
  const bool line3 = IsSet(C_AND2), line4 = IsSet(C_AND3);
  line3 ? ShowItem(E_PERCENT2) : HideItem(E_PERCENT2);
  line3 ? ShowItem(C_PC2) : HideItem(C_PC2);
  line3 ? HideItem(T_REM2) : ShowItem(T_REM2);
  line4 ? ShowItem(E_PERCENT3) : HideItem(E_PERCENT3);
  line4 ? ShowItem(C_PC3) : HideItem(C_PC3);
  line4 ? HideItem(T_REM3) : ShowItem(T_REM3);
  EnableItems(kPayNameItems, IsSet(R_PAY));
}

void CSplitForm5::ShowAccountName(std::int16_t field) {
  for (int i = 0; i < 4; ++i)
    if (kAccountFields[i] == field) SetTextString(kAccountNames[i], AccountFieldName(GetTextString(field, kAccountBytes)));
}

// An unchanged or empty field passes, so the user can leave it and come back; SaveProblem is what
// insists on an account for each line in use.
bool CheckRuleAccountField(CForm& form, std::int16_t item, std::int16_t label) {
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(item));
  if (!field || !field->changedSinceEntry || field->GetText().empty()) return true;
  const bool accepted = CheckAccountCode(*field, false, true, 0);
  form.SetTextString(label, accepted ? AccountFieldName(form.GetTextString(item, kAccountBytes)) : std::string());
  form.AdjustControls();
  return accepted;
}

bool CSplitForm5::ValidateField(std::int16_t item) {
  for (int i = 0; i < 4; ++i)
    if (item == kAccountFields[i] && !CheckRuleAccountField(*this, item, kAccountNames[i])) return false;
  auto* field = dynamic_cast<CXEditText*>(GetPane(item));
  if (item == E_NAME && field && field->changedSinceEntry && !field->GetText().empty()) {
    NameCheckResult name;
    // Only the kinds of name the rule can meet are asked for: payments only leaves out customers,
    // receipts only leaves out suppliers, and either asks for both.
    const int customers = IsSet(R_PAYMENT) ? 0 : 1, suppliers = IsSet(R_RECEIPT) ? 0 : 1;
    const bool accepted = CheckNameCode(*field, &name, customers, suppliers, false, false, 0);
    SetTextString(T_NAME, accepted ? name.name : std::string());
    AdjustControls();
    if (!accepted) return false;
  }
  // The inherited validation runs only when the account and name checks have let the field go.
  return CRForm::ValidateField(item);
}

void CSplitForm5::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // A hit that navigation handles ends here, before the rule is marked as modified.
  if (HandleNavigation(*this, item, B_OK, B_PREV, B_NEXT)) return;
  modified = true;
  switch (item) {
    case B_EDIT: SelectItem(E_EXPR); break;
    case M_CONJ: ShowMode(); break;
    case E_PERCENT:
    case C_PC1: {
      const std::optional<double> percent = TypedRuleNumber(GetTextString(E_PERCENT));
      SetChecked(C_AND1, !(IsSet(C_PC1) && percent && std::fabs(*percent - 100) < 0.0001) || IsSet(C_AND2));
      ShowLines();
      break;
    }
    case E_ACCT1:
    case E_ACCT2:
    case E_ACCT3:
    case E_ACCT4: ShowAccountName(item); break;
    case E_NAME: SetTextString(T_NAME, NameOfCode(GetTextString(E_NAME, kNameBytes))); break;
    // The other items, among them the check boxes and radio buttons, can change which items are
    // enabled, so everything is worked out afresh.
    default: ShowMode(); break;
  }
  AdjustControls();
}

// Decides from the items whether OK may be used. This is a quick test on empty texts only;
// SaveProblem does the full checks when the window is accepted.
void CSplitForm5::AdjustControls() {
  if (!mBuilt) return;
  const std::int16_t mode = GetPopupItem(M_CONJ);
  valid = true;
  if (mode == kRuleAllTests || mode == kRuleAnyTest) {
    bool any = false;
    for (int row = 0; row < kRuleRowCount; ++row) {
      const bool on = IsSet(kRows[row].check);
      any = any || on;
      // The amount row may be empty or unreadable here; SaveProblem reports it with a message of
      // its own.
      if (on && row != kRuleRowAmount && GetTextString(kRows[row].edit).empty()) valid = false;
    }
    if (IsSet(C_CONTRA) && GetTextString(E_CONTRA).empty()) valid = false;
    // At least one of the five rows must be ticked. The contra test must have a text when used,
    // but does not count towards this.
    valid = valid && any;
  } else if (mode == kRuleExpression) {
    valid = !GetTextString(E_EXPR).empty();
  }
  // A disabled rule may be saved incomplete, so this overrides the results above.
  if (IsSet(C_DISABLE)) valid = true;
  UpdateNavButtons(B_PREV, B_NEXT, B_OK);
}

// Rows that are off are copied too, with their flag false, and the expression is copied in every
// mode; tests.mode tells the reader which part counts.
SRuleTests CSplitForm5::Tests() {
  SRuleTests tests;
  tests.mode = GetPopupItem(M_CONJ);
  for (int row = 0; row < kRuleRowCount; ++row)
    tests.rows[row] = {IsSet(kRows[row].check), GetPopupItem(kRows[row].popup), GetTextString(kRows[row].edit, 249)};
  tests.contra = {IsSet(C_CONTRA), GetPopupItem(M_RELOP_CONTRA), GetTextString(E_CONTRA, 249)};
  tests.expression = GetTextString(E_EXPR, 255);
  return tests;
}

SAutoAllocationRule CSplitForm5::RuleFromItems() {
  // Starting from the stored rule keeps its match text and match kind for the case where
  // StoreRuleTests cannot write new ones.
  SAutoAllocationRule rule = ReadAutoAllocationRule(*record);
  std::uint32_t mode = 0;
  if (IsSet(C_DISABLE)) mode |= kSplitDisabled;
  if (IsSet(R_RECEIPT)) mode |= kSplitReceiptsOnly;
  if (IsSet(R_PAYMENT)) mode |= kSplitPaymentsOnly;
  if (IsSet(R_PAY)) mode |= kSplitPayName;
  if (IsSet(R_DISCARD)) mode |= kSplitDiscard;
  if (!IsSet(C_PC1)) mode |= kSplitFixedAmount1;
  if (!IsSet(C_PC2)) mode |= kSplitFixedAmount2;
  if (!IsSet(C_PC3)) mode |= kSplitFixedAmount3;
  if (IsSet(C_AND1)) mode |= kSplitUsesLine2;
  if (IsSet(C_AND2)) mode |= kSplitUsesLine3;
  if (IsSet(C_AND3)) mode |= kSplitUsesLine4;
  // The tests keep the stored text when they cannot be written (a disabled rule).
  rule.mode = mode | (rule.mode & (kSplitContains | kSplitExpression | kSplitAutoMatch));
  // The result is not looked at: After has already let SaveProblem refuse an enabled rule whose
  // tests cannot be stored.
  StoreRuleTests(Tests(), rule);
  const std::int16_t percents[3] = {E_PERCENT, E_PERCENT2, E_PERCENT3};
  // Text that is no number becomes 0. The amount of a line not in use is stored as well, so its
  // field must not be taken as proof that the line counts; the mode bits say that.
  for (int i = 0; i < 3; ++i) rule.amounts[i] = TypedRuleNumber(GetTextString(percents[i])).value_or(0);
  for (int i = 0; i < 4; ++i) rule.accounts[i] = GetTextString(kAccountFields[i], kAccountBytes);
  rule.matchName = GetTextString(E_NAME, kNameBytes);
  rule.priority = std::int16_t(std::clamp<int>(GetControlValue(S_PRIORITY) - 1, 0, kPriorityLevels - 1));
  return rule;
}

// Returns the first problem found, tests before action. Disabling a rule skips the checks on its
// tests only; its accounts, name and percentages must still be right.
std::string CSplitForm5::SaveProblem() {
  const SRuleTests tests = Tests();
  if (!IsSet(C_DISABLE)) {
    // A scratch rule: StoreRuleTests is tried on it to learn whether the tests can be written,
    // without touching the record.
    SAutoAllocationRule probe;
    if (tests.mode == kRuleExpression && !RuleExpressionProblem(tests.expression).empty())
      return RuleExpressionProblem(tests.expression);
    if ((tests.mode == kRuleAllTests || tests.mode == kRuleAnyTest) && tests.rows[kRuleRowAmount].on &&
        !TypedRuleNumber(tests.rows[kRuleRowAmount].text))
      return "The amount to test is not a number.";
    if (!StoreRuleTests(tests, probe)) return "Choose the tests of the rule and fill in their texts.";
  }
  if (tests.mode == kRuleAutoMatch) return {};
  if (IsSet(R_PAY)) {
    const std::string code = GetTextString(E_NAME, kNameBytes);
    return NameOfCode(code).empty() ? "\"" + code + "\" is not a customer or supplier of these books." : std::string();
  }
  if (!IsSet(R_ALLOCATE)) return {};
  // Each ticked box adds 1. This count is right only because ShowLines never leaves a gap: C_AND3
  // ticked alone would give 2 lines instead of 4.
  const int lines = 1 + IsSet(C_AND1) + IsSet(C_AND2) + IsSet(C_AND3);
  for (int i = 0; i < lines; ++i) {
    const std::string code = GetTextString(kAccountFields[i], kAccountBytes);
    if (code.empty()) return "Enter the account of line " + std::to_string(i + 1) + ".";
    if (AccountFieldName(code).empty()) return "\"" + code + "\" is not an account of these books.";
  }
  // Every line before the last takes its percentage or amount; the last the remainder.
  const std::int16_t percents[3] = {E_PERCENT, E_PERCENT2, E_PERCENT3};
  const std::int16_t percentBoxes[3] = {C_PC1, C_PC2, C_PC3};
  double percentTotal = 0;
  for (int i = 0; i < std::min(lines, 3); ++i) {
    if (i > 0 && i == lines - 1) break;
    const std::optional<double> amount = TypedRuleNumber(GetTextString(percents[i]));
    if (!amount || *amount < 0) return "The amount of line " + std::to_string(i + 1) + " is not a positive number.";
    if (IsSet(percentBoxes[i])) percentTotal += *amount;
  }
  // Fixed amounts are not part of the sum. The small margin keeps percentages that add up to 100
  // from being refused for rounding.
  if (percentTotal > 100.0001) return "The percentages of the lines add up to more than 100%.";
  return {};
}

void CSplitForm5::After() {
  if (readOnly) {
    DoAlert("Read only mode: no changes made", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  } else {
    const std::string problem = SaveProblem();
    if (!problem.empty()) {
      TellAlert("The rule cannot be saved", problem);
      valid = false;
      // Returning before CForm::After and SendDoneCommand leaves the window and its entries in
      // place, so the user can correct them.
      return;
    }
    CRecord& rule = *record;
    // The kind of transaction depends on isNew, so it is chosen before the record is written. The
    // transaction object lasts until the end of this block and is gone when the window finishes
    // below.
    StSessionTransaction transaction(rule.isNew ? kTransAddRecord : kTransModifyRecord);
    StoreAutoAllocationRule(rule, RuleFromItems());
    rule.Write();
    recordWritten = true;
  }
  // Read-only windows reach this point too: after the alert they finish like a saved one, but
  // recordWritten is not set.
  modified = false;
  CForm::After();
  SendDoneCommand();
}

namespace {

// The share of letters among the text's characters that are not blanks.
double LetterShare(const std::string& text) {
  int letters = 0, shown = 0;
  // The unsigned type matters: std::isalpha must not be given a negative value, which a plain char
  // can be for bytes from 0x80 up.
  for (unsigned char c : text) {
    if (c == ' ' || c == '\t') continue;
    ++shown;
    // Bytes from 0x80 up belong to UTF-8 characters outside ASCII and count as letters, one per
    // byte. "PAYPAL *1234 5678" has 6 letters in 15 characters, a share of 0.4; "Web hosting" has
    // 1.
    if (std::isalpha(c) || c >= 0x80) ++letters;
  }
  return shown ? double(letters) / shown : 0;
}

}  // namespace

SAutoAllocationRule RuleFromStatementLine(const StatementLines& lines, std::size_t row) {
  SAutoAllocationRule rule;
  // A row outside the statement gives a default rule instead of reading past the end.
  if (row >= lines.size()) return rule;
  // The row may be a later line of a split, while the texts and the total are taken from the
  // transaction's first line.
  std::size_t first = row;
  while (first > 0 && !lines[first].IsFirst()) --first;
  const CQIFLine& line = lines[first];
  if (line.payment) {
    rule.mode |= kSplitPayName;
    rule.matchName = CutUTF8(line.nameCode, kNameBytes);
  } else {
    const double amount = line.AbsoluteAmount();
    rule.amounts[0] = amount < 0.005 ? 100 : line.lineAmount / amount * 100;
    rule.accounts[0] = CutUTF8(line.account, kAccountBytes);
    if (first + 1 < lines.size() && !lines[first + 1].IsFirst())
      rule.accounts[1] = CutUTF8(lines[first + 1].account, kAccountBytes);
  }
  // With equal shares the to/from text is taken.
  rule.matchFunction = CutUTF8(LetterShare(line.toFrom) >= LetterShare(line.description) ? line.toFrom : line.description, 255);
  rule.mode |= kSplitContains;
  return rule;
}

bool RunAutoAllocationRuleWindow(const SAutoAllocationRule& templateRule) {
  if (!CheckPrivilege(kAutoAllocationsPrivilege, false)) return false;
  auto* window = new CSplitForm5;
  // Must be set before the form runs, because ReadRecord uses the template while the window is
  // opening.
  window->templateRule = templateRule;
  RecordWindowRequest request;
  request.selection = NewSelection(kAutoSplitTable);
  request.newRecord = true;
  const bool saved = RunModalForm(window, kAutoAllocationRuleForm, &request, nullptr);
  // The selection made above is disposed of once the form has ended, if the request still holds
  // one.
  if (request.selection) request.selection->Dispose();
  return saved;
}

// Call this before a window of either kind is asked for by number, as the factory can only make
// kinds that are registered.
void InstallAutoAllocationRuleWindows() {
  RegisterWindowType(kAutoAllocationRuleWindowKind, []() -> CBureaucrat* { return new CSplitForm5; });
  RegisterWindowType(kSimpleAutoAllocationRuleWindowKind, []() -> CBureaucrat* { return new CSplitForm; });
  InstallAutoAllocationRulesList();
}

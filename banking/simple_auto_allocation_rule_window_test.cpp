// The simple Auto Allocate Rule window (kind 29) on the headless host over the sample's
// "Telecom" rule (contains, 80% to 6300, the rest to 6600): the window shows it, refuses an
// account the books lack, and saves a changed pattern, comparison and skip box.
#include "banking/simple_auto_allocation_rule_window.h"

#include <gtest/gtest.h>

#include <string>

#include "banking/auto_allocation_rule_window.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/window_factory.h"

namespace {

using F = CSplitForm;

class SimpleRuleWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Reads from the records and not from the window, so a test sees only what was saved; without a
  // match a default rule comes back.
  static SAutoAllocationRule Stored(const std::string& match) {
    OwnedRecord rule = NewRecordOnSelection(kAutoSplitTable);
    rule->Selection()->SelectAll();
    for (std::int32_t i = 0; i < rule->Selection()->Count(); ++i)
      if (rule->LoadAt(i) && ReadAutoAllocationRule(*rule).matchFunction == match) return ReadAutoAllocationRule(*rule);
    return {};
  }
};

// Follows one window through three states: as loaded, after a refused save and after an accepted
// one.
TEST_F(SimpleRuleWindowTest, TheWindowShowsARuleAndSavesItsChanges) {
  auto* form = dynamic_cast<F*>(new_by_enum(kSimpleAutoAllocationRuleWindowKind));
  ASSERT_NE(form, nullptr) << "kind 29 makes the simple rule window";
  ASSERT_TRUE(recwin_test::OpenOn(*form, 0, ByText(kAutoSplitTable, AutoSplitFields::MatchFunction, "Telecom")));
  ws.RunUntilIdle();
  EXPECT_EQ(form->GetTextString(F::E_PATTERN), "Telecom");
  EXPECT_EQ(form->GetPopupItem(F::M_SPLITCOMP), 2) << "contains";
  EXPECT_EQ(form->GetTextString(F::E_SPLITPER), "80");
  EXPECT_EQ(form->GetTextString(F::E_SPLITACC2), "6600");
  EXPECT_TRUE(form->GetPane(F::E_SPLITACC2)->active) << "80% leaves a remainder";
  Type(*form, F::E_SPLITPER, "100");
  EXPECT_FALSE(form->GetPane(F::E_SPLITACC2)->active) << "100% leaves none";
  // Back at 50% the second account counts again, so the next OK checks it.
  Type(*form, F::E_SPLITPER, "50");

  Type(*form, F::E_SPLITACC2, "NOSUCH");
  Hit(*form, F::B_OK);
  EXPECT_TRUE(AlertShown("The rule cannot be saved"));
  // The rule is still found under its old pattern and holds 6600, not the account typed before the
  // refusal.
  EXPECT_EQ(Stored("Telecom").accounts[1], "6600") << "nothing saved";

  Type(*form, F::E_SPLITACC2, "6000");
  Type(*form, F::E_PATTERN, "Telco");
  form->SetPopupItem(F::M_SPLITCOMP, 1);
  Hit(*form, F::M_SPLITCOMP);
  Hit(*form, F::B_OK);
  ws.RunUntilIdle();
  const SAutoAllocationRule rule = Stored("Telco");
  // Contains was cleared by popup item 1 and skip was not ticked; what remains is a mode bit the
  // window does not rewrite.
  EXPECT_EQ(rule.mode, kSplitUsesLine2) << "begins with";
  EXPECT_DOUBLE_EQ(rule.amounts[0], 50);
  // This account was not retyped: it went from the record into its field and back.
  EXPECT_EQ(rule.accounts[0], "6300");
  EXPECT_EQ(rule.accounts[1], "6000");
}

}  // namespace

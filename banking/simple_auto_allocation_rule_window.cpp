/*
 * Moves one AutoSplit record between its stored rule and the window's fields and refuses a save
 * that names unknown accounts. Before fills the fields; a hit that is not navigation then runs
 * through ShowSplit and AdjustControls, which grey the split items and recompute valid. After
 * reads the rule from the record again and overlays only what this window shows, so the other
 * parts of the rule are carried along.
 */
#include "banking/simple_auto_allocation_rule_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "banking/auto_allocation_rule_window.h"
#include "dialogs/banking_support.h"
#include "dialogs/record_fields.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "dialogs/chart_code_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::size_t kAccountBytes = 13;
constexpr std::int16_t kSplitItems[] = {CSplitForm::T_SPLITPER2, CSplitForm::E_SPLITACC1, 0};
constexpr std::int16_t kRemainderItems[] = {CSplitForm::T_SPLITPER3, CSplitForm::E_SPLITACC2, 0};
constexpr std::int16_t kAllocationItems[] = {CSplitForm::T_SPLITPER, CSplitForm::T_SPLITPER1, CSplitForm::E_SPLITPER, 0};

// atof gives 0 for empty or unreadable text, so a blank percentage counts as 0.
double Percentage(const std::string& typed) { return std::atof(typed.c_str()); }

}  // namespace

CRecord* CSplitForm::MakeRecord() { return NewRecordForTable(kAutoSplitTable); }

std::int16_t CSplitForm::Table() const { return kAutoSplitTable; }

std::int16_t CSplitForm::DefaultFormID() const { return kSimpleAutoAllocationRuleForm; }

void CSplitForm::Setup(void*) {
  // Until this is set, AdjustControls returns without reading the fields.
  mBuilt = true;
  prevItem = B_PREV;
  nextItem = B_NEXT;
  okItem = B_OK;
  LimitField(*this, E_SPLITACC1, kAccountBytes, 0);
  LimitField(*this, E_SPLITACC2, kAccountBytes, 0);
  LimitField(*this, E_PATTERN, 255, 0);
}

bool CSplitForm::Before(void* parameter) {
  ReadRecord();
  const SAutoAllocationRule rule = ReadAutoAllocationRule(*record);
  char percent[64];
  // %.10g drops trailing zeros: 80 shows as "80" and 33.5 as "33.5".
  std::snprintf(percent, sizeof percent, "%.10g", rule.amounts[0]);
  SetTextString(E_SPLITPER, percent);
  SetTextString(E_PATTERN, rule.matchFunction);
  SetTextString(E_SPLITACC1, rule.accounts[0]);
  SetTextString(T_ACCT1, AccountFieldName(rule.accounts[0]));
  SetTextString(E_SPLITACC2, rule.accounts[1]);
  SetTextString(T_ACCT2, AccountFieldName(rule.accounts[1]));
  SetChecked(C_OMIT, rule.mode & kSplitDiscard);
  SetPopupItem(M_SPLITCOMP, rule.mode & kSplitContains ? 2 : 1);
  ShowSplit();
  AdjustControls();
  return CRForm::Before(parameter);
}

// With 0 typed only the percentage items are active, with 80 both accounts, with 100 the first
// account alone; the skip box greys them all.
void CSplitForm::ShowSplit() {
  const bool skip = IsSet(C_OMIT);
  const double percent = Percentage(GetTextString(E_SPLITPER));
  EnableItems(kAllocationItems, !skip);
  EnableItems(kSplitItems, !skip && percent != 0);
  EnableItems(kRemainderItems, !skip && percent != 0 && std::fabs(percent - 100) > 0.0001);
}

bool CSplitForm::ValidateField(std::int16_t item) {
  if (item == E_SPLITACC1 && !CheckRuleAccountField(*this, item, T_ACCT1)) return false;
  if (item == E_SPLITACC2 && !CheckRuleAccountField(*this, item, T_ACCT2)) return false;
  return CRForm::ValidateField(item);
}

void CSplitForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, B_OK, B_PREV, B_NEXT)) return;
  modified = true;
  ShowSplit();
  AdjustControls();
}

void CSplitForm::AdjustControls() {
  if (!mBuilt) return;
  valid = !GetTextString(E_PATTERN).empty() && !GetTextString(E_SPLITACC1).empty() &&
          (std::fabs(Percentage(GetTextString(E_SPLITPER)) - 100) < 0.0001 || !GetTextString(E_SPLITACC2).empty());
  UpdateNavButtons(B_PREV, B_NEXT, B_OK);
}

void CSplitForm::After() {
  if (readOnly) {
    DoAlert("Read only mode: no changes made", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  } else {
    SAutoAllocationRule rule = ReadAutoAllocationRule(*record);
    rule.amounts[0] = Percentage(GetTextString(E_SPLITPER));
    rule.matchFunction = GetTextString(E_PATTERN, 255);
    rule.accounts[0] = GetTextString(E_SPLITACC1, kAccountBytes);
    rule.accounts[1] = GetTextString(E_SPLITACC2, kAccountBytes);
    // Both bits are cleared first, so an unticked box removes its bit while the other mode bits
    // stay.
    rule.mode &= ~(kSplitDiscard | kSplitContains);
    if (IsSet(C_OMIT)) rule.mode |= kSplitDiscard;
    if (GetPopupItem(M_SPLITCOMP) == 2) rule.mode |= kSplitContains;
    const bool twoLines = std::fabs(rule.amounts[0] - 100) > 0.0001;
    // At 100% the second account is not looked up, since its field is greyed; with the skip box
    // ticked neither is.
    for (int i = 0; i < (twoLines ? 2 : 1); ++i) {
      if (IsSet(C_OMIT) || !AccountFieldName(rule.accounts[i]).empty()) continue;
      TellAlert("The rule cannot be saved", "\"" + rule.accounts[i] + "\" is not an account of these books.");
      // A refusal returns before the transaction starts, so the record keeps its stored rule and
      // the done command is not sent.
      valid = false;
      return;
    }
    if (rule.amounts[0] < 0 || rule.amounts[0] > 100) {
      TellAlert("The rule cannot be saved", "The percentage must lie between 0 and 100.");
      valid = false;
      return;
    }
    // The transaction has to be open before the rule is stored and written, and its kind tells a
    // new rule from a changed one.
    StSessionTransaction transaction(record->isNew ? kTransAddRecord : kTransModifyRecord);
    StoreAutoAllocationRule(*record, rule);
    record->Write();
    recordWritten = true;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}

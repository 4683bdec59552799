// Apply Named Allocation (Edit menu, Ctrl+U) in the transaction window: the first
// auto-allocation rule that matches the transaction's texts, bank, amount and currency cuts
// the amount typed in the window over its accounts, one detail line per account; the grid's
// other lines are zeroed. A rule that discards its transaction is never applied here.
#include <cmath>
#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "controls/popup.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "import/auto_allocation_rules.h"
#include "dialogs/header_edit_list.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/item_help.h"

namespace {

constexpr std::size_t kLongestToFrom = 255, kLongestDescription = 255, kLongestReference = 32;

std::string Cut(const std::string& text, std::size_t bytes) { return CutUTF8(text, bytes); }

}  // namespace

bool CTrnForm::CanApplyAutoAllocation() const { return !isOrder && !itemLines && !posted && !readOnly; }

void CTrnForm::ApplyAutoAllocation() {
  if (!CanApplyAutoAllocation() || !grid->CommitCell()) return;
  const double amount = ItemNumber(kGross);
  if (std::fabs(amount) < 0.0001) {
    ShowCoachTip("Auto-Allocation\r\rEnter a transaction amount first.", 0);
    return;
  }
  SRuleQuery query;
  query.type = TypeLetters(typeCode);
  query.description = Cut(GetTextString(kDesc), kLongestDescription);
  query.toFrom = Cut(GetTextString(kTo), kLongestToFrom);
  query.reference = Cut(GetTextString(kUserRef), kLongestReference);
  query.contra = ChosenBank();
  query.amount = std::fabs(amount);
  query.currency = TextOf(Transaction(), TransactionFields::Currency);
  const std::optional<SAutoAllocationRule> rule = FindMatchingRule(query);
  if (!rule) {
    ShowCoachTip("No matching auto-allocation rule was found.", 0);
    return;
  }
  if (rule->mode & kSplitDiscard) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  ApplyAllocationRule(*rule);
}

void CTrnForm::ApplyAllocationRule(const SAutoAllocationRule& rule) {
  const double amount = ItemNumber(kGross);
  const std::vector<CSplitLine> split = BuildSplitLines(rule, amount);
  while (grid->rowCount < std::int32_t(split.size()) && grid->rowCount < kMaxDetailLines)
    if (!grid->AddLine(false)) break;
  for (std::int32_t row = 0; row < grid->rowCount; ++row) {
    CDetail& line = *grid->Line(row);
    const bool ruled = std::size_t(row) < split.size();
    if (ruled) {
      Str255 code = {0};
      StringToPStr(split[std::size_t(row)].account, code);
      line.SetAccountCode(code);
      // The account's tax code, discount flag and security level, as typing it gives them.
      grid->LeaveAccountCell(row, DetailFields::Account, split[std::size_t(row)].account);
    }
    const double share = ruled ? split[std::size_t(row)].amount : 0;
    if (typeCode == kTransJN) {
      // A journal's amount is its debit or credit.
      SetMoneyField(line, DetailFields::Debit, share > 0 ? share : 0);
      SetMoneyField(line, DetailFields::Credit, share < 0 ? -share : 0);
    } else {
      SetMoneyField(line, DetailFields::Gross, share);
      grid->RecalcLineTax(line, true);
    }
  }
  grid->Refresh();
  modified = true;
  AdjustControls();
}

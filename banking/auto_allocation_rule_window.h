// CSplitForm5: the Auto Allocate Rule window (FORM 29380 "F_SPLIT5", window kind 38) over the
// AutoSplit records, the auto-allocation rules that code bank statement lines. A rule
// recognises a transaction by tests on its texts, amount and bank account joined by "and"
// or "or", by an expression of its own, or by auto-matching an outstanding invoice; it
// applies to receipts, payments or either; it splits the amount over up to four accounts
// (percentages or fixed amounts, the last line taking the remainder), pays the invoices of
// a customer or supplier, or discards the transaction; it has a priority of 0 to 9 and may
// be disabled. The tests are stored as an expression (auto_allocation_rule_expression.h).
//
// The rules list (Show > Auto Allocations...) opens it on new and existing rules; the
// Statement Coding window's Make Auto Allocation Rule opens it modally on a new rule made
// from a statement line (RunAutoAllocationRuleWindow). Saving refuses accounts the books do
// not hold, a name that is not a customer or supplier, percentages over 100 and an
// expression that cannot be read. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "banking/auto_allocation_rule_expression.h"
#include "import/auto_allocation_rules.h"
#include "import/statement_line.h"
#include "records/data/tables/privilege_numbers.h"
#include "dialogs/record_window.h"

class CRecord;

constexpr std::int16_t kAutoAllocationRuleForm = 29380, kSimpleAutoAllocationRuleForm = 7003;
constexpr std::int16_t kAutoAllocationRuleWindowKind = 38, kSimpleAutoAllocationRuleWindowKind = 29;
constexpr std::int32_t kAutoAllocationsCommand = 12577;

class CSplitForm5 : public CRForm {
 public:
  enum Item : std::int16_t {
    B_EDIT = 1, M_CONJ, E_EXPR, C_ANY, C_MEMO, C_PAYEE, C_AMOUNT, C_REF, M_RELOPTEXT_ANY, E_ANY, E_MEMO,
    M_RELOPTEXT_MEMO, E_PAYEE, M_RELOPTEXT_PAYEE, E_REF, M_RELOPTEXT_REF, E_AMT, M_RELOPNUM_AMT, E_CONTRA,
    M_RELOP_CONTRA, E_PERCENT, R_ALLOCATE, T_ACCT1, E_ACCT1, T_TO1, T_TO2, E_PERCENT2, E_ACCT2, T_ACCT2, C_PC1,
    C_PC2, T_TO3, E_PERCENT3, E_ACCT3, T_ACCT3, C_PC3, T_TO4, E_ACCT4, T_ACCT4, R_PAY, E_NAME, B_OK, B_CANCEL,
    B_PREV, B_NEXT, C_AND1, C_AND2, C_AND3, T_REM2, T_REM3, T_REM4, R_DISCARD, T_NAME, R_RECEIPT, R_PAYMENT,
    T_TYPE, T_IS_ARE, R_EITHER, C_CONTRA, T_AND, C_DISABLE, S_PRIORITY, T_PRIORITY, T_LOWEST, T_HIGHEST
  };

  // A rule whose fields a new record takes (Make Auto Allocation Rule).
  std::optional<SAutoAllocationRule> templateRule;

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kAutoAllocationRuleForm; }
  void Setup(void* parameter) override;
  void ReadRecord() override;
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  // The window's tests and rule as they would be stored.
  SRuleTests Tests();
  SAutoAllocationRule RuleFromItems();
  // Why the window's rule may not be saved ("" when it may).
  std::string SaveProblem();

 private:
  void ShowMode();
  void ShowTests(const SRuleTests& tests);
  void ShowLines();
  void ShowAction();
  void ShowAccountName(std::int16_t field);
  bool mBuilt = false;
};

// Leaving an account field of a rule window after a change: the account check of code fields,
// the account's name (or nothing, when refused) shown in label; false when refused.
bool CheckRuleAccountField(CForm& form, std::int16_t item, std::int16_t label);
// The rule's fields written into an AutoSplit record (everything but its header).
void StoreAutoAllocationRule(CRecord& record, const SAutoAllocationRule& rule);
// The rule Make Auto Allocation Rule proposes for the transaction of a statement line: paying
// the invoices of the name it pays, else its split over the accounts of its first two lines;
// matched by whichever of its to/from and description texts is more letters ("contains").
SAutoAllocationRule RuleFromStatementLine(const StatementLines& lines, std::size_t row);
// Opens the window modally on a new rule filled from the template; true when it was saved.
bool RunAutoAllocationRuleWindow(const SAutoAllocationRule& templateRule);
// Registers the rule windows (kinds 29 and 38) and the rules list with the window factory.
void InstallAutoAllocationRuleWindows();

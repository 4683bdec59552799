// CAccountForm: the Account window (FORM 3114 "F_ACCT"), the entry window of one account of
// the chart: code, name, type and system role, category, department group, tax code,
// profit-and-loss account, classification of its own ledger, security level, flags, the
// free categories, colour, EBITDA class, currency, bank account number, cash-flow fields
// and comments. It
// decides the type from the type popup, keeps system accounts without a group and with
// tax code "*", refuses a department group without departments, and saves through
// SaveAccount (books/account_save.h), which carries the changes to the ledgers. Window kind 0.
#pragma once

#include <cstdint>
#include <string>

#include "books/account_save.h"
#include "dialogs/record_window.h"

constexpr std::int16_t kAccountForm = 3114;

// The Type and System a position of the type popup stands for (bank: by the bank type
// popup's position); false for a position outside the table.
bool AccountTypeOfPosition(std::int16_t position, std::int16_t bankPosition, std::uint16_t& type,
                           std::uint16_t& system);
// The type popup's position of a Type and System (0 for an ordinary account of an unknown
// type).
std::int16_t PositionOfAccountType(std::uint16_t type, std::uint16_t system);

class CAccountForm : public CRForm {
 public:
  enum Item : std::int16_t {
    kOK = 1, kCancel, kPrev, kNext, kCodeLabel, kCode, kDescLabel, kDesc, kType, kBankType, kCategory, kGroup, kTax,
    kPandL, kClass, kSecurity, kHeadingOnly, kDiscountable, kJobRequired, kAccountantLabel, kAccountant, kWarn,
    kCat2Label, kCat2, kCat3Label, kCat3, kCat4Label, kCat4, kColour, kEbitda, kCurrency, kAccNumLabel, kAccNum,
    kCashflowLabel, kCashflow, kForecastLabel, kForecast, kCommentsLabel, kComments
  };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kAccountForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  bool RefersToCode(std::int16_t table, const std::string& code) override;

  // The type rules after the type popup changed: Type and System into the record, the
  // items a system account may not use disabled.
  void ApplyType();
  // The group rules after the Dept Group popup changed.
  void ApplyGroup();
  // Rebuilds the Dept Group popup for the group (none: every group, or only "None" for a
  // system account) and enables the items a group excludes.
  void RefreshGroups(const std::string& group);
  // The document keeps foreign currencies.
  static bool MultiCurrency();
  // Fills the record from the items (the save's step before its checks).
  void StoreItems();

  LoadedAccount loaded;
  std::int16_t groupPosition = 1;  // the Dept Group popup's remembered position
};

// Opens the account window on a selection (owned by the window; null: a new account).
CAccountForm* OpenAccountWindow(CSelection* selection);

// Saving an account as the account window accepts it: the last checks on the account as a
// whole, the write in one database transaction, and the carrying over of code, category,
// department group, type, security and classification changes to its ledgers and the rest
// of the document through the code change entry. A refusal shows its alert, writes nothing
// and answers false. The window fills the record buffer from its items first. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CRecord;

// The account as the window loaded it (for a new account: isNew, the rest empty).
struct LoadedAccount {
  bool isNew = true;
  std::string code, group, category, classification;
  std::uint16_t type = 0, system = 0;
  std::int16_t securityLevel = 0;
};

// What the window asks of its surroundings while saving.
struct AccountSaveChoices {
  // The classification the window shows for the account's own ledger.
  std::string classification;
  // The department of a newly given group that receives the balances ("" = cancelled).
  std::string (*chooseReceivingDepartment)(const std::string& group, const std::string& account) = nullptr;
  // Another open record window refers to the account.
  bool usedInOpenWindow = false;
};

// The presets of the next new account: the last saved account's System, Type, TaxCode and
// Category.
struct AccountPresets {
  std::uint16_t type = 0, system = 0;
  std::string taxCode, category;
};
const AccountPresets& LastSavedAccount();

// The class of a type: true for the profit-and-loss types IN, SA, EX and CS.
bool IsProfitAndLossClass(std::uint16_t type);

// Checks and writes the account the record holds (bound to a selection of Account) and
// carries its changes over. False when refused (alert shown; the code of a refusal at the
// department or type check is put back into the record).
bool SaveAccount(CRecord& account, const LoadedAccount& loaded, const AccountSaveChoices& choices);

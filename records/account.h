// CAccount: the record object of table 0 Account, the chart of accounts. It keeps the
// chart consistent: no account without a code, a profit-and-loss account of its own only
// for profit-and-loss types, new accounts start as expense accounts, and an account is
// deleted only when nothing refers to it and its ledgers are empty. Beside it the helpers
// that split a combined account-department code and give an account's default tax code.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "records/record.h"

// What accounts ask of the document, its tax table and its user. The defaults are neutral:
// accounts keep tax codes, no work-in-progress account, deletion allowed, no system type
// is controlled and no tax rate uses an account. The document layer installs its own at
// open. Main thread.
class MAccountServices {
 public:
  virtual ~MAccountServices() = default;
  // The document setting under which accounts have no tax code of their own.
  virtual bool NoAccountTaxCodes() { return false; }
  // The document's default work-in-progress account.
  virtual std::string DefaultWIPAccount() { return {}; }
  // Privilege 77 "Delete Accounts" (tested quietly) where privileges are in force.
  virtual bool MayDeleteAccounts() { return true; }
  // The system role maps to an ordinary controlled account type (AP, AR, BK ...).
  virtual bool IsControlledSystemType(std::uint16_t) { return false; }
  // A tax rate names the account as its paid or received account.
  virtual bool TaxRateUsesAccount(ConstStr255Param) { return false; }
};

// The installed services (never null; null restores the defaults). Not owned.
MAccountServices& AccountServices();
void SetAccountServices(MAccountServices* services);

// A record of Account; owns what CRecord owns.
class CAccount : public CRecordOf<CAccount> {
 public:
  // TaxCode answers "*" while accounts have no tax codes; every other field as the base.
  void GetFieldText(std::int16_t field, StringPtr text) override;
  std::uint16_t GetColour() override;
  // An empty Code is a broken invariant (nothing stored); PandL is emptied unless the type
  // is a profit-and-loss one.
  OSErr Write() override;
  // A new account: Type EX, TaxCode G, System blank, Group empty, Created now.
  void Clear() override;
  void PrepareDuplicate() override;
  // TaxCode (upper-cased in place; refused for a system account), Colour and EBITDA.
  bool AcceptsFieldText(std::int16_t field, ConstStr255Param text) override;
  // The ten checks in order (privilege, WIP account, detail lines, P&L users, last of a
  // controlled system type, ledgers, tax / name / bank uses, currencies, items, jobs).
  bool CanDelete() override;
  bool IsOpenInWindow() override;

  StringPtr GetDescription(StringPtr text);
  // The whole Comments text.
  std::string GetComments();
};

// The account part of a combined code: up to the first "-", at most 7 characters.
StringPtr CopyAccountCodePart(ConstStr255Param code, StringPtr out);
// At most 5 characters after the first "-" among the first 7 characters (after the 7th
// character when there is none); empty for a code of at most 7 characters without "-".
StringPtr GetDeptCodePart(ConstStr255Param code, StringPtr out);
// The default tax code of the account (or combined code): "*" while accounts have no tax
// codes; empty for a code that no account has.
StringPtr DefaultTaxCodeForAccount(ConstStr255Param code, StringPtr out);
// The TaxCode of the account that the record object holds ("*" as above).
StringPtr GetDefaultTaxCode(CAccount& account, StringPtr out);

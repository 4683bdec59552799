#include "documents/document_account_services.h"

#include "accounting/account_types.h"
#include "accounting/tax_table.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"

namespace {

// Privilege "Delete Accounts".

}  // namespace

std::string CDocumentAccountServices::DefaultWIPAccount() { return gGlobal->Text("defaultJobWIPAcct"); }

bool CDocumentAccountServices::MayDeleteAccounts() {
  return !gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(kDeleteAccountsPrivilege, true);
}

bool CDocumentAccountServices::IsControlledSystemType(std::uint16_t system) {
  return ControlTypeForAccountType(system) != 0;
}

bool CDocumentAccountServices::TaxRateUsesAccount(ConstStr255Param code) {
  return gTaxTab != nullptr && gTaxTab->IsTaxAccount(code);
}

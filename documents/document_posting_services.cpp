/*
 * Answers posting's questions by forwarding each call to the document hooks, globals, privileges
 * or transaction services, keeping no copy, so a changed option shows at the next call. The option
 * queries need gGlobal to be set.
 */
#include "documents/document_posting_services.h"

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/global_stamps.h"
#include "documents/privileges.h"
#include "foundation/pstring.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/transaction_services.h"

namespace {

}  // namespace

void CDocumentPostingServices::PostAlertChore(const std::string& message, const std::string& detail) {
  DocumentHooks().PostAlertChore(message, detail);
}

bool CDocumentPostingServices::MayTransferStock() {
  // Without multi-user passwords the privilege is not consulted and transfers are allowed.
  return !gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(kStockTransferPrivilege, false);
}

bool CDocumentPostingServices::IsReadOnly() { return DocumentHooks().IsReadOnly(); }

std::string CDocumentPostingServices::PostingUserInitials() {
  if (!TransactionServices().HasUserLogIns()) return {};
  // A zero length byte makes this a valid empty Pascal string even if nothing is filled in.
  Str255 initials = {0};
  TransactionServices().CurrentUserInitials(initials);
  return PStrToString(initials);
}

bool CDocumentPostingServices::StockLocationsInUse() { return gGlobal->Boolean(kBooleanStockLocationTracking); }

bool CDocumentPostingServices::MultiCurrency() { return gGlobal->Boolean(kBooleanMultiCurrencyEnabled); }

std::string CDocumentPostingServices::NewStockIdentifier() {
  Str255 stamp = {0};
  MakeUniqueStamp(stamp);
  return PStrToString(stamp);
}

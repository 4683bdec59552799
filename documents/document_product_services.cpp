/*
 * Answers each question from state held elsewhere: flags in the document globals, the privilege
 * check, the currency set-up and the period table. The class has no fields and keeps nothing
 * between calls, so a changed setting counts from the next call.
 */
#include "documents/document_product_services.h"

#include <algorithm>

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/periods_and_tax.h"
#include "foundation/dates.h"
#include "records/data/tables/privilege_numbers.h"

namespace {

}  // namespace

bool CDocumentProductServices::MayDeleteProducts() {
  // With multi-user passwords off the test stops at its first half: CheckPrivilege is not called.
  return !gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(kDeleteProductsPrivilege, true);
}

bool CDocumentProductServices::StockLocationsInUse() { return gGlobal->Boolean(kBooleanStockLocationTracking); }

std::string CDocumentProductServices::LocalCurrency() { return Currencies().homeCode; }

double CDocumentProductServices::CurrencyRateToday(ConstStr255Param currency) {
  std::int16_t period = 0;  // the current period when no period table is loaded
  if (gPeriods) period = gPeriods->DateToPeriod(DateToday(), false);
  return GetCurrencyRateForPeriod(currency, period);
}

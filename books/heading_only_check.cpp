/*
 * Decides whether an account can become heading only by searching the tables that may refer to it,
 * and answers with a refusal text or an empty string. The control-account, system-type and
 * tax-rate checks come first and return at once. The later checks, for lines or balances and for
 * use as a default account, write to one variable, so a later refusal replaces an earlier one.
 * Searches that fail count as a use or a balance, so an error refuses the change.
 */
#include "books/heading_only_check.h"

#include <initializer_list>

#include "books/chart_codes.h"
#include "foundation/pstring.h"
#include "records/account.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"

namespace {

constexpr const char* kInUseControl = "In-use controls accounts can't be header-only accounts";
constexpr const char* kFewOfType =
    "You can only make a system account a header-only account if you have a number of accounts of this type.";
constexpr const char* kBalance = "Account balance must be zero to set this option.";
constexpr const char* kDefault =
    "Can't set an account as a header account when it is in use as a control or default account.";

// The records of the table whose field equals text ('@' a wild card when pattern); -1
// when the search is refused, which counts as in use.
std::int32_t Count(std::int16_t table, std::int16_t field, const std::string& text, bool pattern = false) {
  OwnedRecord record = NewRecordOnSelection(table);
  // Search receives the address of this stored form as an integer, so the value must stay alive
  // until the call returns.
  const auto value = StoredTextValue(table, field, text);
  const std::int16_t flags = pattern ? kSearchPatternFlag : 0;
  if (record->Selection()->Search(std::int16_t(kSearchNew | flags), field, kRelationEqual,
                                  std::intptr_t(value.data())) != noErr)
    return -1;
  return record->Selection()->Count();
}

bool Used(std::int16_t table, std::initializer_list<std::int16_t> fields, const std::string& text) {
  for (std::int16_t field : fields)
    if (Count(table, field, text) != 0) return true;
  return false;
}

// Ledger keys join the account code, "-" and a department, so "4000" searches for "4000-@" and
// covers each department without also matching "40001-".
bool LedgersHaveBalance(const std::string& code) {
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  const auto value = StoredTextValue(kLedgerTable, LedgerFields::Concat, code + "-@");
  CSelection* selection = ledger->Selection();
  if (selection->Search(std::int16_t(kSearchNew | kSearchPatternFlag), LedgerFields::Concat, kRelationEqual,
                        std::intptr_t(value.data())) != noErr)
    return true;
  // A ledger that cannot be loaded counts as having a balance. The cast holds because the record
  // was created for the ledger table.
  for (std::int32_t i = 0; i < selection->Count(); ++i)
    if (!ledger->LoadAt(i) || !static_cast<CLedger&>(*ledger).IsZero()) return true;
  return false;
}

}  // namespace

std::string HeadingOnlyRefusal(const std::string& code, std::uint16_t system) {
  const std::uint16_t ar = TwoCharCode('A', 'R'), ap = TwoCharCode('A', 'P'), pl = TwoCharCode('P', 'L');
  // Each system type is checked only against the field that can name it as a control account: a
  // name's receivable or payable account, or another account's P and L account.
  if ((system == ar && Used(kNameTable, {NameFields::RecAccount}, code)) ||
      (system == ap && Used(kNameTable, {NameFields::PayAccount}, code)) ||
      (system == pl && Used(kAccountTable, {AccountFields::PandL}, code)))
    return kInUseControl;
  // Only 0 skips this count. At least two accounts of the type must exist, so that one is left
  // once this one becomes a heading.
  if (system != 0 && AccountCodesOfSystem(system).size() < 2) return kFewOfType;
  Str255 key;
  CToPStr(code.c_str(), key);
  if (AccountServices().TaxRateUsesAccount(key)) return kInUseControl;
  // From here nothing returns early: an account with posted lines that an item also sells through
  // ends with kDefault, not kBalance.
  std::string refusal;
  if (Count(kDetailTable, DetailFields::Account, code + "-@", true) != 0 || LedgersHaveBalance(code)) refusal = kBalance;
  if (Used(kProductTable, {ProductFields::SalesAcct, ProductFields::COGAcct, ProductFields::StockAcct}, code) ||
      Used(kJobTable, {JobFields::WIPAccount}, code) || Used(kJobSheetTable, {JobSheetFields::Account}, code) ||
      AccountServices().DefaultWIPAccount() == code)
    refusal = kDefault;
  return refusal;
}

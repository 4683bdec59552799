/*
 * Gives a tax code a new name in the tax table and in the records that carry it. ChangeTaxCode
 * makes all its checks before it touches anything, then opens one session transaction, renames the
 * entry, repoints the aliases and saves the table. The records follow, rewritten by the server if
 * it accepts the request and otherwise by RewriteTaxCodeLocally, which searches one field at a
 * time. The change notice goes out last, when table and records agree.
 */
#include "accounting/tax_code_rename.h"

#include <string>

#include "accounting/posting_services.h"
#include "accounting/record_rewrite.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/server_op_codes.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::int16_t kTaxRateTableChanged = 8;

// The text cut to the field's 5 characters without splitting a UTF-8 sequence.
std::string CodeText(ConstStr255Param code) {
  const std::string text = PStrToString(code);
  return text.substr(0, UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), TaxRateTextMax::TaxCode));
}

int RewriteField(std::int16_t table, std::int16_t field, ConstStr255Param oldCode, const std::string& newCode) {
  OwnedRecord record = NewRecordOnSelection(table);
  CSelection& selection = *record->Selection();
  if (selection.Search(kSearchNew, field, kRelationEqual, std::intptr_t(oldCode)) != noErr) return 0;
  // The slots are collected before any record is rewritten, because a rewritten record no longer
  // matches the search.
  const std::vector<std::int32_t> slots = SelectedSlots(selection);
  RewriteSlots(*record, slots, [&](CRecord& rewritten) { SetTextField(rewritten, field, newCode); });
  return int(slots.size());
}

}  // namespace

int RewriteTaxCodeLocally(ConstStr255Param oldCode, ConstStr255Param newCode) {
  const std::string code = CodeText(newCode);
  int count = 0;
  count += RewriteField(kAccountTable, AccountFields::TaxCode, oldCode, code);
  count += RewriteField(kDetailTable, DetailFields::TaxCode, oldCode, code);
  count += RewriteField(kNameTable, NameFields::TaxCode, oldCode, code);
  // The two overrides are separate passes, so an item carrying the old code in both is rewritten
  // twice and adds 2 to the count.
  count += RewriteField(kProductTable, ProductFields::SellTaxCodeOverride, oldCode, code);
  count += RewriteField(kProductTable, ProductFields::BuyTaxCodeOverride, oldCode, code);
  return count;
}

bool ChangeTaxCode(CTaxTab& table, ConstStr255Param oldCode, ConstStr255Param newCode) {
  CTaxRate* entry = table.FindRate(oldCode);
  if (!entry) {
    LogMessage("[ERROR] old code does not exist");
    return false;
  }
  // Byte 0 holds the length and byte 1 the first character. An empty new code is refused here too,
  // under the same message.
  if (oldCode[1] == '*' || newCode[0] == 0 || newCode[1] == '*') {
    LogMessage("[ERROR] * may not be changed");
    return false;
  }
  // Combinations hold codes as text and are not rewritten below, so renaming a component would
  // leave the composite naming an unknown code.
  if (table.IsUsedInCombination(oldCode)) {
    LogMessage("[ERROR] code used in combined tax");
    return false;
  }
  // Renaming a code to itself also ends here, since the lookup finds it.
  if (table.FindRate(newCode) || newCode[0] > TaxRateTextMax::TaxCode) {
    LogMessage("[ERROR] new tax code %s exists or is too long", PStrToString(newCode).c_str());
    return false;
  }
  StSessionTransaction transaction(kTransSpecialOperation);
  const std::string code = CodeText(newCode);
  SetTextField(*entry, TaxRateFields::TaxCode, code);
  for (std::int32_t i = 1; i <= table.EntryCount(); ++i) {
    CTaxRate& other = *table.EntryAt(i);
    Str255 alias;
    other.GetFieldText(TaxRateFields::AliasCode, alias);
    if (alias[0] == oldCode[0] && PStrCompare(alias, oldCode) == 0) SetTextField(other, TaxRateFields::AliasCode, code);
  }
  table.SetChanged();
  table.Save();
  // A server that rewrites the records itself answers the request; any other document
  // (or a server too old for it) gets the rewrite through its record requests.
  ServerParams reply;
  // The && keeps the request from being sent unless this document is a server's client.
  const bool onServer = ReferenceServices().IsServerClient() &&
                        ReferenceServices().ServerRequest(kServerOpChangeTaxCode,
                                                          {{"old", PStrToString(oldCode)}, {"new", code}}, &reply);
  if (!onServer) RewriteTaxCodeLocally(oldCode, newCode);
  PostingServices().NotifyTablesChanged(kTaxRateTableChanged, 0);
  return true;
}

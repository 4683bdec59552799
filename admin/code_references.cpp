/*
 * Picks out records that hold an account or department code and queues text rewrites for them. The
 * comparisons ignore letter case and are shared as filters, so a search and the rewrite that
 * follows agree on what counts as a match. QueueEachField only adds work to the caller's
 * CRecordRewrite. Nothing is written until that caller commits, which lets one code change gather
 * edits from many tables first.
 */
#include "admin/code_references.h"

#include "accounting/detail_lines.h"
#include "accounting/tax_table.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

const std::vector<std::int16_t> kAssetCategoryFields = {
    AssetCatFields::AssetAccount,      AssetCatFields::DepExpense,     AssetCatFields::AccumDep,
    AssetCatFields::GainLoss,          AssetCatFields::RevalSurplus,   AssetCatFields::Impairment,
    AssetCatFields::DepExpensePrivate, AssetCatFields::GainLossPrivate};

// The hyphen must sit right after the account's length, so for account "4500" the text
// "4500-SALES" matches, "45001-SHOP" fails on its '1', and a bare "4500" is too short. "4500-"
// with no department still matches.
bool OfAccount(const std::string& text, const std::string& account) {
  return text.size() > account.size() && text[account.size()] == '-' &&
         SameCaseless(text.substr(0, account.size()), account);
}

bool OfAccountOrBare(const std::string& text, const std::string& account) {
  return SameCaseless(text, account) || OfAccount(text, account);
}

RecordFilter FieldEquals(std::int16_t field, const std::string& code) {
  return [field, code](CRecord& record) { return SameCaseless(FieldString(record, field), code); };
}

RecordFilter FieldOfAccount(std::int16_t field, const std::string& account) {
  return [field, account](CRecord& record) { return OfAccount(FieldString(record, field), account); };
}

bool IsCurrency(CRecord& offLedger) { return FieldString(offLedger, OffLedgerFields::Kind) == "CUR"; }

bool SAccountFacts::Is(const char system2[3]) const { return system == TwoCharCode(system2[0], system2[1]); }

// A failed search, no hit or a failed load all return the defaults, with found false and system 0.
SAccountFacts ReadAccountFacts(const std::string& code) {
  SAccountFacts facts;
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  Str255 key;
  StringToPStr(code, key);
  if (account->Selection()->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(key)) != noErr ||
      account->Selection()->Count() < 1 || !account->LoadAt(0)) {
    return facts;
  }
  facts.found = true;
  facts.system = RawField16(*account, AccountFields::System);
  facts.flags = RawField16(*account, AccountFields::Flags);
  facts.grouped = !FieldString(*account, AccountFields::Group).empty();
  const std::string currency = FieldString(*account, AccountFields::Currency);
  // An account without a currency counts as being in the base currency, so only its group can make
  // it split.
  facts.split = facts.grouped || (!currency.empty() && !SameCaseless(currency, TaxDocumentSettings().BaseCurrency()));
  return facts;
}

std::int32_t CountAccounts(const std::string& code) {
  return std::int32_t(
      FindSlots(kAccountTable, AccountFields::Code, code, FieldEquals(AccountFields::Code, code)).size());
}

void QueueEachField(CRecordRewrite& rewrite, std::int16_t table, const std::vector<std::int16_t>& fields,
                    const TextRewrite& rewriteText, const RecordFilter& keep) {
  // This test runs only while the slots are being filtered, so capturing by reference is enough.
  const auto changes = [&fields, &rewriteText](CRecord& record) {
    for (std::int16_t field : fields) {
      const std::string text = FieldString(record, field);
      if (rewriteText(text) != text) return true;
    }
    return false;
  };
  for (std::int32_t slot :
       FilterSlots(table, [&](CRecord& record) { return (!keep || keep(record)) && changes(record); })) {
    // Runs at commit, after this function has returned, so the field list and rewrite are captured
    // by value. The text is read afresh from the record and only fields that differ are stored.
    rewrite.Add(table, slot, [fields, rewriteText](CRecord& record) {
      for (std::int16_t field : fields) {
        const std::string text = FieldString(record, field);
        const std::string rewritten = rewriteText(text);
        if (rewritten != text) PutCode(record, field, rewritten);
      }
    });
  }
}

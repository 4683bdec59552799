/*
 * Carries a changed account, department, group, category or classification code through the
 * records that refer to it. Each operation refuses an unusable old code, queues its record edits
 * and a log entry in one CRecordRewrite, then commits once, so an error on the way leaves no
 * half-renamed book. Account renames depend on the account record already holding its new code,
 * because the account's type and grouping are read through it and decide which tables are visited
 * and how codes are written. The tax table is saved outside the record edits and therefore comes
 * last.
 */
#include "admin/code_renames.h"

#include <cstdint>

#include "accounting/account_types.h"
#include "accounting/detail_lines.h"
#include "accounting/record_rewrite.h"
#include "accounting/tax_table.h"
#include "admin/code_references.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/ledger.h"
#include "records/log_record.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"

namespace {

const std::vector<std::int16_t> kItemAccountFields = {ProductFields::SalesAcct, ProductFields::StockAcct,
                                                      ProductFields::COGAcct};
const std::vector<std::int16_t> kCurrencyAccountFields = {OffLedgerFields::LinkedAccountU,
                                                          OffLedgerFields::LinkedAccountR};

// Queues every record of the table whose field equals old: the field becomes new.
void QueueField(CRecordRewrite& rewrite, std::int16_t table, std::int16_t field, const std::string& oldCode,
                const std::string& newCode) {
  for (std::int32_t slot : FindSlots(table, field, oldCode, FieldEquals(field, oldCode)))
    rewrite.Add(table, slot, [field, newCode](CRecord& record) { PutCode(record, field, newCode); });
}

// The ledgers at slots get code in field (their AccountCode or Department) and their
// Concat rebuilt.
void QueueLedgerParts(CRecordRewrite& rewrite, const std::vector<std::int32_t>& slots, std::int16_t field,
                      const std::string& code) {
  // The part is stored before Concat is rebuilt, since the combined code has to reflect the new
  // part. Changing AccountCode to 4600 on ledger 4500-SALES gives 4600-SALES.
  for (std::int32_t slot : slots) {
    rewrite.Add(kLedgerTable, slot, [field, code](CRecord& ledger) {
      PutCode(ledger, field, code);
      static_cast<CLedger&>(ledger).BuildAccountDeptCode();
    });
  }
}

// The account code followed by a hyphen and the department when there is one.
std::string WithDepartment(const std::string& account, const std::string& department) {
  // No hyphen is added without a department: "4600" and "" give "4600", "4600" and "SALES" give
  // "4600-SALES". Callers that need a trailing hyphen add it themselves.
  return department.empty() ? account : account + "-" + department;
}

// A job's work-in-progress account, or the document's default one when the job has none.
std::string JobWIP(CRecord& job) {
  const std::string wip = FieldString(job, JobFields::WIPAccount);
  return wip.empty() ? JobServices().DefaultWIPAccount() : wip;
}

// Commits, so every edit must be queued before this call. ChangeAccountCode does these two steps
// itself because it has one more final step to add after the log entry.
void Finish(CRecordRewrite& rewrite, FourCharCode kind, const std::string& info1, const std::string& info2) {
  QueueLogEntry(rewrite, kind, info1, info2);
  rewrite.Commit();
}

}  // namespace

// An empty code would match records that hold no code at all, and '@' is the character that ends
// the search patterns built from the code ("4500-@"). A refusal is logged and the caller returns
// without changing a record.
bool UsableOldCode(const std::string& code) {
  if (!code.empty() && code.find('@') == std::string::npos) return true;
  LogMessage("[ERROR] code change refused for the code \"%s\"", code.c_str());
  return false;
}

void QueueLogEntry(CRecordRewrite& rewrite, FourCharCode kind, const std::string& info1, const std::string& info2) {
  rewrite.AddFinal([kind, info1, info2] {
    Str255 one, two;
    StringToPStr(info1, one);
    StringToPStr(info2, two);
    CLog log;
    // Byte 0 of a Pascal string is its length, so a code of up to 15 bytes is logged and a longer
    // one is passed as null instead of being cut.
    const OSErr error = log.AddEntry(kind, one[0] < 16 ? one : nullptr, two[0] < 16 ? two : nullptr);
    // Throwing makes a failed log entry fail the whole change, so no rename goes through without
    // its entry.
    if (error != noErr) throw Exception(error, "the log entry of a code change could not be written");
  });
}

void RenameTaxAccount(const std::string& oldCode, const std::string& newCode) {
  auto* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  if (!table) return;
  // Entries are numbered from 1, so the last index equals EntryCount. Both accounts of a rate are
  // checked, as one rate may use the old code for each.
  for (std::int32_t i = 1; i <= table->EntryCount(); ++i) {
    CTaxRate& rate = *table->EntryAt(i);
    for (std::int16_t field : {TaxRateFields::PaidAccount, TaxRateFields::RecAccount}) {
      if (!SameCaseless(FieldString(rate, field), oldCode)) continue;
      PutCode(rate, field, newCode);
      table->SetChanged();
    }
  }
  table->Save();
}

void RewriteSplitAccounts(CRecordRewrite& rewrite, const std::string& oldCode, const std::string& newCode,
                          bool departmental) {
  // A grouped account is written with a trailing hyphen and no department: "4500" becomes "4600-",
  // while a plain "4100" becomes "4150". Only a text equal to the bare old code is replaced.
  const std::string code = departmental ? newCode + "-" : newCode;
  QueueEachField(rewrite, kAutoSplitTable,
                 {AutoSplitFields::SplitAcct1, AutoSplitFields::SplitAcct2, AutoSplitFields::SplitAcct3,
                  AutoSplitFields::SplitAcct4},
                 [oldCode, code](const std::string& text) { return SameCaseless(text, oldCode) ? code : text; });
}

void ChangeAccountCode(const std::string& oldCode, const std::string& newText) {
  if (!UsableOldCode(oldCode)) return;
  // Combined codes must name the account as its ledgers do.
  const std::string newCode = CutUTF8(newText, kAccountCodeBytes);
  // Looks up the new code, so the account record must be renamed before this call. If no account
  // has the new code, the facts stay at their defaults: the steps tied to an account type are
  // skipped and codes are written as for an ungrouped account.
  const SAccountFacts account = ReadAccountFacts(newCode);
  const bool departmental = account.grouped;
  const std::string pattern = oldCode + "-@";
  CRecordRewrite rewrite;

  QueueLedgerParts(
      rewrite, FindSlots(kLedgerTable, LedgerFields::Concat, pattern, FieldOfAccount(LedgerFields::Concat, oldCode)),
      LedgerFields::AccountCode, newCode);
  // Bank reconciliations are visited only for a "BK" account. The other type tests below work the
  // same way, sparing a search of tables that the account's type rules out.
  if (account.Is("BK")) QueueField(rewrite, kBankRecsTable, BankRecsFields::Account, oldCode, newCode);
  for (std::int32_t slot :
       FindSlots(kDetailTable, DetailFields::Account, pattern, FieldOfAccount(DetailFields::Account, oldCode))) {
    rewrite.Add(kDetailTable, slot, [newCode](CRecord& record) {
      CDetail& line = static_cast<CDetail&>(record);
      Str255 department, code;
      // The department comes from the line itself when the edit runs, so one edit serves all
      // lines: a line of SALES is given "4600-SALES", one of SHOP "4600-SHOP".
      StringToPStr(WithDepartment(newCode, PStrToString(line.GetDepartment(department))), code);
      line.SetAccountCode(code);
    });
  }
  QueueField(rewrite, kTransactionTable, TransactionFields::Contra, oldCode, newCode);
  if (account.Is("AP")) QueueField(rewrite, kNameTable, NameFields::PayAccount, oldCode, newCode);
  if (account.Is("AR")) QueueField(rewrite, kNameTable, NameFields::RecAccount, oldCode, newCode);
  QueueField(rewrite, kJobSheetTable, JobSheetFields::Account, oldCode, newCode);
  // Asset categories keep the form they had, whether or not the account is grouped: "4500" becomes
  // "4600" and "4500-SALES" becomes "4600-SALES".
  QueueEachField(rewrite, kAssetCatTable, kAssetCategoryFields, [oldCode, newCode](const std::string& text) {
    return OfAccountOrBare(text, oldCode) ? WithDepartment(newCode, SplitAccountDeptCode(text).department) : text;
  });
  if (account.Is("PL")) QueueField(rewrite, kAccountTable, AccountFields::PandL, oldCode, newCode);
  // Items keep their department only under a grouped account: "4500-SALES" becomes "4600-SALES".
  // For an ungrouped account the department is dropped and the bare new code stored. Empty fields
  // stay empty.
  QueueEachField(rewrite, kProductTable, kItemAccountFields, [oldCode, newCode, departmental](const std::string& text) {
    const SAccountDeptParts parts = SplitAccountDeptCode(text);
    if (text.empty() || !SameCaseless(parts.account, oldCode)) return text;
    return departmental ? WithDepartment(newCode, parts.department) : newCode;
  });
  // A job's work-in-progress account keeps no department part.
  for (std::int32_t slot : FilterSlots(kJobTable, [oldCode, departmental](CRecord& job) {
         const std::string wip = FieldString(job, JobFields::WIPAccount);
         return departmental ? OfAccountOrBare(wip, oldCode) : SameCaseless(wip, oldCode);
       })) {
    rewrite.Add(kJobTable, slot, [newCode](CRecord& job) { PutCode(job, JobFields::WIPAccount, newCode); });
  }
  // Under a grouped account the hyphen is always written, so "4500" becomes "4600-" and
  // "4500-SALES" becomes "4600-SALES". Otherwise only an exact bare code is replaced. The
  // IsCurrency filter leaves other off-ledger records alone.
  QueueEachField(
      rewrite, kOffLedgerTable, kCurrencyAccountFields,
      [oldCode, newCode, departmental](const std::string& text) {
        if (departmental)
          return OfAccountOrBare(text, oldCode) ? newCode + "-" + SplitAccountDeptCode(text).department : text;
        return SameCaseless(text, oldCode) ? newCode : text;
      },
      IsCurrency);
  for (std::int16_t field : {NameFields::SplitAcct1, NameFields::SplitAcct2}) {
    const std::string code = departmental ? newCode + "-" : newCode;
    QueueField(rewrite, kNameTable, field, oldCode, code);
  }
  RewriteSplitAccounts(rewrite, oldCode, newCode, departmental);
  QueueLogEntry(rewrite, MakeFourCharCode("CACC"), oldCode, newCode);
  // Last: the tax table is saved whole and cannot be put back.
  if (account.Is("GP") || account.Is("GR"))
    rewrite.AddFinal([oldCode, newCode] { RenameTaxAccount(oldCode, newCode); });
  rewrite.Commit();
  // Sent after the commit, so an exception from a failed change skips the notice.
  NotifyTablesChanged({kAccountTable, kLedgerTable, kDetailTable});
}

void ChangeDepartmentCode(const std::string& oldCode, const std::string& newText) {
  if (!UsableOldCode(oldCode)) return;
  // Cut to the five bytes a department code may have before it is put into any combined code, so
  // that ledgers, lines and items all carry the same text.
  const std::string newCode = CutUTF8(newText, kDepartmentCodeBytes);
  CRecordRewrite rewrite;
  QueueLedgerParts(
      rewrite,
      FindSlots(kLedgerTable, LedgerFields::Department, oldCode, FieldEquals(LedgerFields::Department, oldCode)),
      LedgerFields::Department, newCode);
  QueueField(rewrite, kLinkTable, LinkFields::Dept, oldCode, newCode);
  for (std::int32_t slot :
       FindSlots(kDetailTable, DetailFields::Dept, oldCode, FieldEquals(DetailFields::Dept, oldCode))) {
    rewrite.Add(kDetailTable, slot, [newCode](CRecord& line) {
      Str255 department;
      StringToPStr(newCode, department);
      static_cast<CDetail&>(line).SetDepartment(department);
    });
  }
  // Replaces only the part after the hyphen: renaming SALES to STORE turns "4500-SALES" into
  // "4500-STORE". A text without a department is returned unchanged, because the old code is known
  // not to be empty.
  const auto renamed = [oldCode, newCode](const std::string& text) {
    const SAccountDeptParts parts = SplitAccountDeptCode(text);
    return SameCaseless(parts.department, oldCode) ? parts.account + "-" + newCode : text;
  };
  QueueEachField(rewrite, kProductTable, kItemAccountFields, renamed);
  // A job without its own account is judged by the default one. If that default is "4500-SALES",
  // the job matches and gets "4500-STORE" stored as its own account.
  for (std::int32_t slot : FilterSlots(kJobTable, [oldCode](CRecord& job) {
         return SameCaseless(SplitAccountDeptCode(JobWIP(job)).department, oldCode);
       })) {
    rewrite.Add(kJobTable, slot,
                [renamed](CRecord& job) { PutCode(job, JobFields::WIPAccount, renamed(JobWIP(job))); });
  }
  QueueEachField(rewrite, kOffLedgerTable, kCurrencyAccountFields, renamed, IsCurrency);
  QueueField(rewrite, kJobSheetTable, JobSheetFields::CostCentre, oldCode, newCode);
  QueueEachField(rewrite, kAssetCatTable, kAssetCategoryFields, renamed);
  Finish(rewrite, MakeFourCharCode("CDEP"), oldCode, newCode);
}

namespace {

// The simple renames: one field of two tables.
void RenameInTwoTables(FourCharCode kind, std::int16_t firstTable, std::int16_t firstField, std::int16_t secondTable,
                       std::int16_t secondField, const std::string& oldCode, const std::string& newCode) {
  // Tested before anything is queued, so a refused code leaves no log entry either.
  if (!UsableOldCode(oldCode)) return;
  CRecordRewrite rewrite;
  QueueField(rewrite, firstTable, firstField, oldCode, newCode);
  QueueField(rewrite, secondTable, secondField, oldCode, newCode);
  Finish(rewrite, kind, oldCode, newCode);
}

}  // namespace

void ChangeGroupCode(const std::string& oldCode, const std::string& newCode) {
  RenameInTwoTables(MakeFourCharCode("CSET"), kAccountTable, AccountFields::Group, kLinkTable, LinkFields::Group,
                    oldCode, newCode);
}

void ChangeCategoryCode(const std::string& oldCode, const std::string& newCode) {
  RenameInTwoTables(MakeFourCharCode("CCAT"), kAccountTable, AccountFields::Category, kLedgerTable,
                    LedgerFields::Category, oldCode, newCode);
  NotifyTablesChanged({kAccountTable});
}

void ChangeClassificationCode(const std::string& oldCode, const std::string& newCode) {
  RenameInTwoTables(MakeFourCharCode("CCLS"), kDepartmentTable, DepartmentFields::Classification, kLedgerTable,
                    LedgerFields::Classification, oldCode, newCode);
}

// Here the account code only selects the ledgers and is itself unchanged. The new category is not
// tested, so an empty one is accepted and written to each ledger found.
void SetLedgerCategory(const std::string& accountCode, const std::string& category) {
  if (!UsableOldCode(accountCode)) return;
  CRecordRewrite rewrite;
  for (std::int32_t slot : FindSlots(kLedgerTable, LedgerFields::Concat, accountCode + "-@",
                                     FieldOfAccount(LedgerFields::Concat, accountCode))) {
    rewrite.Add(kLedgerTable, slot, [category](CRecord& ledger) { PutCode(ledger, LedgerFields::Category, category); });
  }
  Finish(rewrite, MakeFourCharCode("CACT"), accountCode, category);
}

void SetDepartmentClassification(const std::string& departmentCode, const std::string& classification) {
  if (!UsableOldCode(departmentCode)) return;
  CRecordRewrite rewrite;
  // Selects by the Department field alone, so the department's ledgers are updated under every
  // account that has one.
  for (std::int32_t slot : FindSlots(kLedgerTable, LedgerFields::Department, departmentCode,
                                     FieldEquals(LedgerFields::Department, departmentCode))) {
    rewrite.Add(kLedgerTable, slot,
                [classification](CRecord& ledger) { PutCode(ledger, LedgerFields::Classification, classification); });
  }
  Finish(rewrite, MakeFourCharCode("CDCL"), departmentCode, classification);
}

// The accounts export.
//
// File layout (tab-separated, CR LF after every line, values cleaned as in every
// tab-separated export: CR becomes VT, LF and TAB inside a value are dropped/made blanks):
//   Account [TAB header ...]                       bit 0x1: the header line
//   1000-A [TAB value ...]                         one line per ledger, by Concat
//   >U TAB code                                    bit 0x4000: the control lines, then
//   >P TAB code TAB description                    departments,
//   >C|S|D TAB code TAB description                categories, department groups, classes,
//   >letter TAB code                               and the document's control accounts
// The columns after the code are data/accounts_export_columns.tsv in its order, then the
// balance columns (bit 0x80) and the budget columns (bit 0x100).
#include "export/accounts_export.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "accounting/periods.h"
#include "documents/global.h"
#include "export/data/accounts_export_columns_table.h"
#include "export/data/control_account_letters_table.h"
#include "export/export_access.h"
#include "export/export_text.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/account.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/destination_text_file.h"
#include "storage/text_file_prompts.h"

using export_data::kAccountsExportColumnsTable;
using export_data::kControlAccountLettersTable;

namespace {

constexpr OSErr kUserStoppedErr = -128;
constexpr OSErr kNoSelectionErr = -50;
// Tested by the "headerflag" kind of column, in the field that its table row names.
constexpr std::uint16_t kHeadingAccountFlag = 0x8000;
constexpr std::uint16_t kMarkedBankFlag = 0x2;
// Ledgers of deleted departments carry this department code.
constexpr char kDeletedDepartment[] = "~~DEL";
constexpr char kCRLF[] = "\r\n";

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// ColumnValue takes a negative result to mean that the table has no field of this name.
std::int16_t FieldNumber(std::int16_t table, const char* name) {
  Str255 text;
  StringToPStr(name, text);
  return FindFieldIndex(table, text);
}

// Decides whether a "systemtype" column shows the ledger's System code or, for any other code, its
// Type.
bool IsSystemType(std::uint16_t code) {
  static constexpr std::uint16_t kSystemTypes[] = {TwoCharCode('A', 'P'), TwoCharCode('A', 'R'),
                                                   TwoCharCode('B', 'K'), TwoCharCode('G', 'P'),
                                                   TwoCharCode('G', 'R'), TwoCharCode('P', 'L')};
  for (std::uint16_t type : kSystemTypes) {
    if (type == code) return true;
  }
  return false;
}

// Takes the first two stored bytes, low byte first: 0x02 0x80 gives 0x8002. The buffer starts
// zeroed, so bytes the call does not fill count as 0.
std::uint16_t RawField16(CRecord& record, std::int16_t field) {
  unsigned char raw[256] = {0};
  record.GetRawField(field, raw);
  return std::uint16_t(raw[0] | (raw[1] << 8));
}

// Selects the records of the table whose text field equals the text.
void SelectByText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text) {
  Str255 value = {0};
  StringToPStr(text, value);
  // The conjunction decides what becomes of the records already selected: this code uses it to add
  // matches, to remove them or to start a new selection.
  selection.Search(conjunction, field, kRelationEqual, reinterpret_cast<std::intptr_t>(value));
}

// The value of one column of data/accounts_export_columns.tsv.
std::string ColumnValue(const TsvTable& columns, std::size_t row, CLedger& ledger, CAccount& account) {
  const std::string kind = columns.Cell(row, columns.Column("kind"));
  const bool fromLedger = std::string_view(columns.Cell(row, columns.Column("source"))) == "ledger";
  CRecord& record = fromLedger ? static_cast<CRecord&>(ledger) : static_cast<CRecord&>(account);
  // The name is looked up in the table of the record picked by the source column, so source and
  // field must agree in each row.
  const std::int16_t field = FieldNumber(record.TableNumber(), columns.Cell(row, columns.Column("field")));
  // The special kinds come first and ignore the source column: this one reads the ledger, the next
  // three the account.
  if (kind == "systemtype") {
    const std::uint16_t system = RawField16(ledger, LedgerFields::System);
    return IsSystemType(system) ? FieldText(ledger, LedgerFields::System) : FieldText(ledger, LedgerFields::Type);
  }
  if (kind == "taxcode") {
    Str255 code;
    return PStrToString(GetDefaultTaxCode(account, code));
  }
  if (kind == "comments") return account.GetComments();
  if (kind == "headerflag") return (RawField16(account, field) & kHeadingAccountFlag) ? "1" : "0";
  // A field name the table does not know gives an empty value, so the column stays in place and
  // later ones do not shift.
  return field < 0 ? std::string() : FieldText(record, field);
}

// Calls visit (returning an OSErr) with every record of the table that can be read, until
// one answers an error; that error, or 0.
template <class Visit>
OSErr ForEachRecordOf(std::int16_t table, Visit visit) {
  // Works on a selection of its own, covering the whole table and not just the accounts chosen for
  // the export.
  Owned<CSelection> selection(NewSelection(table));
  Owned<CRecord> record(NewRecordForTable(table));
  record->AttachSelection(selection.get());
  selection->SelectAll();
  for (selection->GoToFirst(); !selection->EndSelection(); selection->NextRecord()) {
    // A record that cannot be read is passed over and does not fail the run.
    if (record->ReadCurrent() != noErr) continue;
    if (const OSErr error = visit(*record)) return error;
  }
  return noErr;
}

// The periods of a run: count periods from first, each the period table's next.
template <class Visit>
void ForEachPeriod(const CPeriods& periods, std::int16_t first, std::int16_t count, Visit visit) {
  // The step goes through the period table because adding 1 would not carry a period number over
  // the end of a year. A count of 0 or less visits nothing.
  std::int16_t period = first;
  for (std::int16_t i = 0; i < count; ++i) {
    visit(period);
    period = periods.AddPeriods(period, 1);
  }
}

// One export run: the file, what it has written and the first error.
class CAccountsExport {
 public:
  // Settings and file are kept as references and must outlive the run. Without an installed period
  // table mPeriods is null, and the balance and budget columns are left out.
  CAccountsExport(const AccountsExportSettings& settings, CTextFile& file)
      : mSettings(settings), mFile(file), mPeriods(CPeriods::Installed()) {}

  OSErr Run();

 private:
  bool Has(std::uint32_t bit) const { return (mSettings.columns & bit) != 0; }
  bool AnyAccountColumn() const;
  // Lines arrive with their CR LF already on them, so the file is told to add no line end.
  OSErr WriteLine(const std::string& line) { return mFile.WriteLine(line.data(), std::int32_t(line.size()), kLineEndNone); }
  std::string HeaderLine() const;
  std::string LedgerLine(CLedger& ledger, CAccount& account);
  // The ledgers of the selected accounts, without deleted departments, by Concat.
  Owned<CSelection> CollectLedgers();
  OSErr WriteControlLines();
  // The balance run cut to end at the current period (later balances do not exist yet).
  std::int16_t BalanceCount() const;

  const AccountsExportSettings& mSettings;
  CTextFile& mFile;
  CPeriods* mPeriods;
};

// Tells Run whether the account record has to be looked up for each ledger. Balances and budgets
// do not count here, as they come from the ledger itself.
bool CAccountsExport::AnyAccountColumn() const {
  const TsvTable& columns = kAccountsExportColumnsTable;
  for (std::size_t row = 0; row < columns.rows; ++row) {
    // The table holds the bit as hexadecimal text. Text that is no number gives 0, which matches
    // no setting.
    if (Has(std::uint32_t(std::strtoul(columns.Cell(row, columns.Column("bit")), nullptr, 16)))) return true;
  }
  return false;
}

std::int16_t CAccountsExport::BalanceCount() const {
  if (!mPeriods || !Has(kAccountsBalances) || mSettings.balancePeriodCount <= 0) return 0;
  // The 1 counts the current period itself. When PeriodsBetween gives 4, five periods are left and
  // a run of 12 is cut to 5.
  const int left = mPeriods->PeriodsBetween(mSettings.firstBalancePeriod, mPeriods->Current()) + 1;
  if (left < mSettings.balancePeriodCount) {
    LogMessage("[ERROR] balance periods after the current period left out");
    // A run that starts after the current period can give a negative number, which becomes no
    // columns at all.
    return std::int16_t(left < 0 ? 0 : left);
  }
  return mSettings.balancePeriodCount;
}

// Walks the columns, balances and budgets in the same order and under the same conditions as
// LedgerLine. A change to one must be made in the other, or headings and values no longer line up.
std::string CAccountsExport::HeaderLine() const {
  std::string line = "Account";
  const TsvTable& columns = kAccountsExportColumnsTable;
  for (std::size_t row = 0; row < columns.rows; ++row) {
    if (!Has(std::uint32_t(std::strtoul(columns.Cell(row, columns.Column("bit")), nullptr, 16)))) continue;
    line += std::string("\t") + columns.Cell(row, columns.Column("header"));
  }
  Str255 name;
  if (mPeriods) {
    ForEachPeriod(*mPeriods, mSettings.firstBalancePeriod, BalanceCount(), [&](std::int16_t period) {
      line += "\t" + CleanTabValue(PStrToString(mPeriods->GetPeriodAndYearName(period, name)));
    });
    // Unlike the balances, the budget run is not cut at the current period.
    if (Has(kAccountsBudgets)) {
      ForEachPeriod(*mPeriods, mSettings.firstBudgetPeriod, mSettings.budgetPeriodCount, [&](std::int16_t period) {
        // The brackets tell a budget column from the balance column of the same period.
        line += "\t(" + CleanTabValue(PStrToString(mPeriods->GetPeriodAndYearName(period, name))) + ")";
      });
    }
  }
  return line + kCRLF;
}

std::string CAccountsExport::LedgerLine(CLedger& ledger, CAccount& account) {
  Str255 concat;
  std::string line = CleanTabValue(PStrToString(ledger.GetConcatTrimmed(concat)));
  const TsvTable& columns = kAccountsExportColumnsTable;
  for (std::size_t row = 0; row < columns.rows; ++row) {
    if (!Has(std::uint32_t(std::strtoul(columns.Cell(row, columns.Column("bit")), nullptr, 16)))) continue;
    // Cleaning each value keeps a tab or CR inside it from starting a new column or line.
    line += "\t" + CleanTabValue(ColumnValue(columns, row, ledger, account));
  }
  char number[64];
  if (mPeriods) {
    ForEachPeriod(*mPeriods, mSettings.firstBalancePeriod, BalanceCount(), [&](std::int16_t period) {
      // Balances carry two decimals, so 1234.5 is written as 1234.50, while budgets below are
      // whole numbers.
      std::snprintf(number, sizeof number, "\t%1.2f", ledger.RBalance(period));
      line += number;
    });
    if (Has(kAccountsBudgets)) {
      ForEachPeriod(*mPeriods, mSettings.firstBudgetPeriod, mSettings.budgetPeriodCount, [&](std::int16_t period) {
        std::snprintf(number, sizeof number, "\t%d", int(ledger.RBudget(period, false)));
        line += number;
      });
    }
  }
  return line + kCRLF;
}

Owned<CSelection> CAccountsExport::CollectLedgers() {
  Owned<CSelection> ledgers(NewSelection(kLedgerTable));
  // The searches below add to what is selected, so the selection has to start empty.
  ledgers->Clear();
  CSelection& accounts = *mSettings.selection;
  Owned<CRecord> account(NewRecordForTable(kAccountTable));
  // The loop runs on the caller's own selection and moves its current record.
  account->AttachSelection(&accounts);
  for (accounts.GoToFirst(); !accounts.EndSelection(); accounts.NextRecord()) {
    if (account->ReadCurrent() != noErr) continue;
    SelectByText(*ledgers, kSearchAdd, LedgerFields::AccountCode, FieldText(*account, AccountFields::Code));
  }
  // Must follow the last addition, since a later search for an account would bring its deleted
  // departments' ledgers back in.
  SelectByText(*ledgers, kSearchRemove, LedgerFields::Department, kDeletedDepartment);
  const std::int16_t concat = LedgerFields::Concat;
  const std::uint32_t ascending = kDirectionAscending;
  ledgers->VSortByField(1, &concat, &ascending);
  return ledgers;
}

// Writes the groups in a fixed order and stops at the first error. The lines cover whole tables,
// whatever accounts were selected.
OSErr CAccountsExport::WriteControlLines() {
  OSErr error = ForEachRecordOf(kAccountTable, [&](CRecord& account) {
    // An account needs both the BK system code and the marked flag to get a >U line.
    if (RawField16(account, AccountFields::System) != TwoCharCode('B', 'K')) return noErr;
    if (!(RawField16(account, AccountFields::Flags) & kMarkedBankFlag)) return noErr;
    return WriteLine(">U\t" + CleanTabValue(FieldText(account, AccountFields::Code)) + kCRLF);
  });
  if (error == noErr) {
    error = ForEachRecordOf(kDepartmentTable, [&](CRecord& department) {
      return WriteLine(">P\t" + CleanTabValue(FieldText(department, DepartmentFields::Code)) + "\t" +
                       CleanTabValue(FieldText(department, DepartmentFields::Description)) + kCRLF);
    });
  }
  // Categories, department groups and classifications: General records "C...", "S...", "D...".
  for (char letter : {'C', 'S', 'D'}) {
    // Catches an error from the departments or from the letter before. The test after the loop
    // does the same for the last letter.
    if (error != noErr) return error;
    error = ForEachRecordOf(kGeneralTable, [&](CRecord& general) {
      Str255 stored;  // the code with its list prefix, which the field text leaves out
      const std::string code = PStrToString(general.ShortFieldText(GeneralFields::Code, stored));
      // One table holds the three lists, told apart by the first letter. "CNORTH" is written under
      // >C as NORTH, and a prefix with no code behind it is skipped.
      if (code.size() < 2 || code[0] != letter) return noErr;
      return WriteLine(std::string(">") + letter + "\t" + CleanTabValue(code.substr(1)) + "\t" +
                       CleanTabValue(FieldText(general, GeneralFields::Description)) + kCRLF);
    });
  }
  if (error != noErr) return error;
  // Without the document's settings there are no control accounts to name, and the export still
  // succeeds.
  if (!gGlobal) return noErr;
  const TsvTable& letters = kControlAccountLettersTable;
  for (std::size_t row = 0; row < letters.rows; ++row) {
    const std::string code = gGlobal->Text(letters.Cell(row, letters.Column("setting")));
    if (OSErr error = WriteControlAccountLine(mFile, letters.Cell(row, letters.Column("letter"))[0], code)) return error;
  }
  return noErr;
}

OSErr CAccountsExport::Run() {
  if (Has(kAccountsHeader)) {
    if (OSErr error = WriteLine(HeaderLine())) return error;
  }
  Owned<CSelection> ledgers = CollectLedgers();
  Owned<CRecord> ledgerRecord(NewRecordForTable(kLedgerTable));
  ledgerRecord->AttachSelection(ledgers.get());
  // Relies on NewRecordForTable making a CLedger for the ledger table, as the cast is not checked.
  // The same holds for the account below.
  auto& ledger = static_cast<CLedger&>(*ledgerRecord);
  Owned<CSelection> accounts(NewSelection(kAccountTable));
  Owned<CRecord> accountRecord(NewRecordForTable(kAccountTable));
  accountRecord->AttachSelection(accounts.get());
  auto& account = static_cast<CAccount&>(*accountRecord);
  // With no table column chosen, LedgerLine never reads the account, so the search per ledger can
  // be skipped.
  const bool readAccount = AnyAccountColumn();
  for (ledgers->GoToFirst(); !ledgers->EndSelection(); ledgers->NextRecord()) {
    if (ledger.ReadCurrent() != noErr) continue;
    if (readAccount) {
      // Empties the record first, so that a ledger whose account is not found does not show the
      // values of the ledger before it.
      account.Clear();
      Str255 code;
      // A new search replaces the account found for the previous ledger, leaving only this
      // ledger's account to read.
      SelectByText(*accounts, kSearchNew, AccountFields::Code, PStrToString(ledger.GetAccountCode(code)));
      accounts->GoToFirst();
      if (!accounts->EndSelection()) account.ReadCurrent();
    }
    if (OSErr error = WriteLine(LedgerLine(ledger, account))) return error;
  }
  if (Has(kAccountsControlLines)) return WriteControlLines();
  return noErr;
}

}  // namespace

// Writes the line only for a code that names an existing account. An empty or unknown code writes
// nothing and still answers noErr, so one unset setting does not stop the export.
OSErr WriteControlAccountLine(CTextFile& file, char letter, const std::string& code) {
  if (code.empty()) return noErr;
  Owned<CSelection> accounts(NewSelection(kAccountTable));
  Str255 value = {0};
  StringToPStr(code, value);
  // Counting matches on the code's key shows whether the account exists without reading a record.
  const std::uint8_t key = accounts->Table()->fields[AccountFields::Code].keyNumber;
  if (accounts->CountKeyMatches(key, value) <= 0) return noErr;
  const std::string line = std::string(">") + letter + "\t" + CleanTabValue(code) + kCRLF;
  return file.WriteLine(line.data(), std::int32_t(line.size()), kLineEndNone);
}

OSErr ExportAccounts(const AccountsExportSettings& settings) {
  if (!settings.selection) return kNoSelectionErr;
  // Tested before the save dialog, so a user who may not export is not asked for a file first.
  if (!MayExport()) return kExportRefusedErr;
  CTextFile* file = settings.file;
  CDestinationTextFile* chosen = nullptr;
  // Decides ownership: a file chosen here is also disposed here, while a caller's file is closed
  // but stays the caller's to dispose.
  const bool madeHere = file == nullptr;
  if (madeHere) {
    file = chosen = AskSaveTextFile(PStrConstant("Accounts Export"));
    if (!file) return kUserStoppedErr;
  }
  // A file that is already open is used as it is. Its length is then set to 0, so that no old text
  // remains behind a shorter export.
  OSErr error = file->IsOpen() ? noErr : file->Open(GENERIC_READ | GENERIC_WRITE);
  if (error == noErr) error = file->SetLength(0);
  if (error == noErr) {
    CAccountsExport run(settings, *file);
    error = run.Run();
  }
  // The chosen file takes the path's place only when written whole.
  const OSErr closed = chosen && error == noErr ? chosen->Commit() : file->Close();
  // The first error wins: a failure to close or commit is reported only when the writing itself
  // went well.
  if (error == noErr) error = closed;
  if (error != noErr) {
    LogMessage("[ERROR] error writing to file %d", int(error));
    // An export the user started from a dialog shows the error; a caller's file is told.
    if (madeHere) ReportOSError(error);
  }
  if (madeHere) file->Dispose();
  return error;
}

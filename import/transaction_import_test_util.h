// Test support for the transaction importer and the transactions export: a document the
// program made (current period 202, February 2024) with a small chart whose income and
// expense accounts take a 15% tax code ("S"; "A" makes every amount tax), a customer and a
// supplier; rows of the default transaction map built by column name; runs of the importer;
// the stored transactions, lines and ledger balances read back.
#pragma once

#include "import/transaction_importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/tax_table.h"
#include "documents/document_test_util.h"
#include "documents/new_document.h"
#include "documents/periods_and_tax.h"
#include "foundation/associative_list.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "import/api_import.h"
#include "import/import_map.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/parser_test_util.h"
#include "storage/schema.h"
#include "storage/text_file_memory.h"
#include "storage/text_io_test_util.h"

namespace trn_import_test {

using namespace record_test;

// Builds a small document for each test, turns rows of named cells into a tab-separated source,
// runs the importer over it in memory and reads the stored records back as text that tests can
// compare. One map drives both ends: the source takes its columns from it and the run is given it,
// so a test changes the map before building the source. Each run replaces the result and the list
// of written transactions, but error messages pile up until a test clears them.
inline constexpr char kGS[] = "\x1D";

// Kept outside the fixture because the message callback is a plain function with no access to a
// test object. It outlives a single test, so SetUp empties it.
inline std::vector<std::string> gMessages;

// Messages that are not errors are dropped, so what the list holds are errors only.
inline void CollectMessage(bool isError, const char* text) {
  if (isError) gMessages.emplace_back(text);
}

// The name of a map entry's column as the rows below name it: the field's name, "Name."
// before a field of the name.
inline std::string ColumnName(const CMapEntry& entry) {
  const TableDescriptor* table = SchemaTable(entry.table);
  const std::string name = PStrToString(table->fields[entry.field].name);
  // Source uses this name both for the heading and to look up a row's cell, so the two cannot
  // drift apart.
  return entry.table == kNameTable ? "Name." + name : name;
}

// The date goes through the program's own formatter, so no test has to fix a date layout by hand.
inline std::string DateText(int day, int month, int year) {
  Str255 text = {0};
  StartNumFormatter().FormatDate(0, MakeDate(day, month, year), text);
  return PStrToString(text);
}

using Cells = std::map<std::string, std::string>;

// The parser is declared before the other members, so it is made first and destroyed last among
// them, and it is still there while TearDown runs.
class TransactionImportTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(29, 2, 2024));
    // Balances and LockPeriodsBeforeCurrent use the numbers 201 and 202 directly, so a different
    // current period has to stop the set-up here.
    ASSERT_EQ(CPeriods::Installed()->Current(), 202);
    AddAccount("1000", "BK", "BK");
    AddAccount("1100", "AR", "AR");
    AddAccount("2000", "AP", "AP");
    AddAccount("2200", "GR", "GR");
    AddAccount("2210", "GP", "GP");
    AddAccount("3900", "SF", "");
    // Passing a profit and loss account is what makes AddAccount give the account tax code S. The
    // calls above without one leave the tax code unset.
    AddAccount("4000", "IN", "", "3900");
    AddAccount("4100", "IN", "", "3900");
    AddAccount("5000", "EX", "", "3900");
    AddAccount("5100", "EX", "", "3900");
    AddRate("S", 15, "2210", "2200");
    AddRate("A", std::numeric_limits<double>::infinity(), "2210", "2200");  // every amount is tax
    // The tax table is loaded only after both rates are written, so that it can pick them up.
    ASSERT_TRUE(gTaxTab->Load());
    // CUST has only a customer type and SUPP only a supplier type, which lets RefusedRows use SUPP
    // on a DI row as a name of the wrong side.
    AddName("CUST", 2, 0);
    AddName("SUPP", 0, 2);
    map = BuildDefaultImportMap(kTransactionTable);
    gMessages.clear();
    // Installed last, so errors reported while the document is being set up do not count as the
    // test's own.
    MessageCallback = CollectMessage;
  }
  void TearDown() override {
    // Removed before the document is torn down, so closing it adds nothing to the list.
    MessageCallback = nullptr;
    DocumentTest::TearDown();
  }

  static void AddAccount(const std::string& code, const char type[3], const char system[3],
                         const std::string& pandl = "") {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetText(*account, AccountFields::Code, code);
    SetCode(*account, AccountFields::Type, type);
    // An empty system code leaves the field as Clear left it.
    if (system[0]) SetCode(*account, AccountFields::System, system);
    SetText(*account, AccountFields::PandL, pandl);
    // Income and expense lines take the 15% code by default.
    if (!pandl.empty()) SetText(*account, AccountFields::TaxCode, "S");
    // A failed ASSERT leaves this helper only: the failure is recorded, but the caller goes on
    // with its next step.
    ASSERT_EQ(account->Write(), noErr);
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    ledger->Clear();
    SetText(*ledger, LedgerFields::AccountCode, code);
    SetText(*ledger, LedgerFields::Department, "");
    SetCode(*ledger, LedgerFields::Type, type);
    // The combined key is built from the account code and the department, so this comes after both
    // are set and before the write. The cast relies on the ledger table's records being CLedger
    // objects.
    static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
    ASSERT_EQ(ledger->Write(), noErr);
  }
  static void AddRate(const std::string& code, double percent, const std::string& paid, const std::string& received) {
    OwnedRecord record = NewRecordOnSelection(kTaxRateTable);
    record->Clear();
    SetText(*record, TaxRateFields::TaxCode, code);
    SetText(*record, TaxRateFields::PaidAccount, paid);
    SetText(*record, TaxRateFields::RecAccount, received);
    // Both rates get the same percentage, so a test's amounts do not depend on which of the two is
    // applied.
    record->SetField(TaxRateFields::Rate1, &percent);
    record->SetField(TaxRateFields::Rate2, &percent);
    const std::int16_t type = 1;
    record->SetField(TaxRateFields::Type, &type);
    ASSERT_EQ(record->Write(), noErr);
  }
  static void AddName(const std::string& code, std::int16_t customer, std::int16_t supplier) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    SetText(*name, NameFields::Code, code);
    SetText(*name, NameFields::Name, code + " Limited");
    name->SetField(NameFields::CustomerType, &customer);
    name->SetField(NameFields::SupplierType, &supplier);
    SetText(*name, NameFields::RecAccount, "1100");
    SetText(*name, NameFields::PayAccount, "2000");
    ASSERT_EQ(name->Write(), noErr);
  }

  // The source: the line of column names, then one line per row, columns in map order.
  std::string Source(const std::vector<Cells>& rows) const {
    std::string text;
    for (std::size_t i = 0; i < map.entries.size(); ++i) text += (i ? "\t" : "") + ColumnName(map.entries[i]);
    text += "\n";
    for (const Cells& row : rows) {
      for (std::size_t i = 0; i < map.entries.size(); ++i) {
        // The tab is written even when the row has no such cell, which keeps the later columns
        // under their headings.
        if (i) text += "\t";
        // A key that matches no column is ignored without an error, so a misspelt name in a test
        // just imports as an empty cell.
        const auto cell = row.find(ColumnName(map.entries[i]));
        // An entry switched to another kind, such as a calculated value, keeps its heading but its
        // cells stay empty even if the row gives one.
        if (cell != row.end() && map.entries[i].kind == kMapFromColumn) text += cell->second;
      }
      text += "\n";
    }
    return text;
  }

  // A transaction of the type dated 15 February 2024 on two lines of the accounts, with net
  // amounts and tax at 15% (journals: no tax).
  static Cells Transaction(const std::string& type, const std::string& ref, const std::string& name,
                           const std::string& contra, const std::vector<std::string>& accounts,
                           const std::vector<double>& nets) {
    // The nets must be at least as many as the accounts, as both are read by the same index.
    const bool journal = type == "JN";
    Cells row{{"Type", type}, {"OurRef", ref}, {"NameCode", name}, {"Contra", contra},
              {"TransDate", DateText(15, 2, 2024)}, {"Description", type + " " + ref}};
    double gross = 0;
    std::string account, net, tax, lineGross, code, description;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
      // Tax is rounded to the cent: a net of 7 gives round(105) / 100 = 1.05, and a net of 50
      // gives 7.50.
      const double lineTax = journal ? 0 : std::round(nets[i] * 15) / 100;
      const double total = journal ? std::fabs(nets[i]) : nets[i] + lineTax;
      // A journal's gross adds its positive lines only, so nets of 30 and -30 give 30. With 80 and
      // -70 it is 80, which the other side does not match, and RefusedRows uses that as its
      // unbalanced journal.
      if (!journal || nets[i] > 0) gross += total;
      // All detail lines share one cell per column, their values parted by the kGS character.
      // Every detail column gets the same number of parts, so the nth part of each belongs to line
      // n.
      const std::string separator = i ? kGS : "";
      account += separator + accounts[i];
      net += separator + std::to_string(nets[i]);
      tax += separator + std::to_string(lineTax);
      lineGross += separator + std::to_string(total);
      code += separator + (journal ? "" : "S");
      description += separator + "line " + std::to_string(i + 1);
    }
    row["Detail.Account"] = account;
    // The net goes into the debit column with its sign for every type, sales included.
    row["Detail.Debit"] = net;
    row["Detail.Tax"] = tax;
    row["Detail.Gross"] = lineGross;
    row["Detail.TaxCode"] = code;
    row["Detail.Description"] = description;
    row["Gross"] = std::to_string(gross);
    return row;
  }
  // Two lines of 100 + 15.00 and 50 + 7.50 make a gross of 172.50. RefusedRows starts from this
  // row and spoils one cell at a time.
  static Cells Invoice(const std::string& ref = "INV1") {
    return Transaction("DI", ref, "CUST", "1100", {"4000", "4100"}, {100, 50});
  }

  bool Import(const std::string& content, bool post = false) {
    HandOverImportMap(map);
    result = ImportResult();
    CMemTextFile* source = MemTextFileWith(content);
    Owned<CImportTrn> importer(new CImportTrn);
    importer->SetPostAfterImport(post);
    importer->OpenSource(source);
    const bool ok = importer->Run(result);
    // Copied out before the importer is released, as tests read the list after the run.
    written = importer->Written();
    // The importer goes before the source it was opened on, and the source is disposed of here
    // because the caller made it.
    importer.reset();
    source->Dispose();
    return ok;
  }

  static std::int32_t Count(std::int16_t table) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    return all->Count();
  }
  // A sequence number that finds nothing is recorded as a failure and the record is still
  // returned, since ASSERT cannot be used in a function that returns a value.
  static OwnedRecord Stored(std::uint32_t sequence) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    EXPECT_EQ(trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                         std::intptr_t(sequence)),
              noErr);
    EXPECT_TRUE(trans->LoadAt(0));
    return trans;
  }
  // The stored lines of a transaction as "account net tax gross" (user lines only unless all).
  static std::vector<std::string> Lines(std::uint32_t sequence, bool all = false) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    std::vector<std::string> out;
    if (line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) != noErr)
      return out;
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      EXPECT_TRUE(line->LoadAt(i));
      if (!all && (RawField16(*line, DetailFields::Flags) & 0x8000)) continue;
      char text[160];
      // Debit and credit are printed separately, and two decimals hide floating-point noise when
      // the texts are compared.
      std::snprintf(text, sizeof text, "%s D%.2f C%.2f T%.2f G%.2f", TextOf(*line, DetailFields::Account).c_str(),
                    line->GetNumber(DetailFields::Debit), line->GetNumber(DetailFields::Credit),
                    line->GetNumber(DetailFields::Tax), line->GetNumber(DetailFields::Gross));
      out.push_back(text);
    }
    return out;
  }
  static std::string TextOf(CRecord& record, std::int16_t field) {
    Str255 text = {0};
    record.ShortFieldText(field, text);
    return PStrToString(text);
  }
  // Every field's text of the stored transaction and, after " | ", of each of its lines, but
  // those a run makes its own (its numbers, references and stamps).
  static std::string StoredFields(std::uint32_t sequence) {
    const auto fields = [](CRecord& record, std::initializer_list<std::int16_t> own) {
      std::string text;
      // Starting after the header fields leaves out what belongs to the record's storage. Each
      // text carries its field number, so a mismatch shows which field differs.
      for (std::int16_t field = kRecordHeaderFields; field < record.Table()->fieldCount; ++field)
        if (std::find(own.begin(), own.end(), field) == own.end())
          text += std::to_string(field) + "=" + TextOf(record, field) + ";";
      return text;
    };
    OwnedRecord trans = Stored(sequence);
    // The description is left out because Transaction builds it from the type and the reference,
    // which differ from run to run.
    std::string text = fields(*trans, {TransactionFields::SequenceNumber, TransactionFields::OurRef,
                                       TransactionFields::Description, TransactionFields::TimePosted});
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    EXPECT_EQ(line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)),
              noErr);
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      EXPECT_TRUE(line->LoadAt(i));
      text += " | " + fields(*line, {DetailFields::ParentSeq});
    }
    return text;
  }
  // StoredFields of each transaction the run wrote, the code of the name it made ("NEW" and
  // tag) as "NEW", so that runs making names of their own compare.
  std::vector<std::string> StoredMakingNew(const std::string& tag) const {
    std::vector<std::string> stored;
    for (std::uint32_t sequence : written) {
      std::string fields = StoredFields(sequence);
      // The equals sign and semicolon make the match cover a whole field value. With tag F, the
      // six characters "=NEWF;" become "=NEW;". The tag must not be empty, as the loop ends once
      // the replaced text no longer matches.
      for (std::size_t code; (code = fields.find("=NEW" + tag + ";")) != std::string::npos;)
        fields.replace(code, 5 + tag.size(), "=NEW;");
      stored.push_back(fields);
    }
    return stored;
  }
  // Every field's text of the stored name of the code but the code.
  static std::string StoredName(const std::string& code) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    Str255 key;
    // The search takes a text key as the address of a Pascal string, so the code is converted
    // first and the buffer has to last through the call.
    StringToPStr(code, key);
    EXPECT_EQ(name->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(key)), noErr);
    EXPECT_EQ(name->Selection()->Count(), 1);
    std::string text;
    if (!name->LoadAt(0)) return text;
    for (std::int16_t field = kRecordHeaderFields; field < name->Table()->fieldCount; ++field)
      if (field != NameFields::Code) text += std::to_string(field) + "=" + TextOf(*name, field) + ";";
    return text;
  }
  // Every ledger's balance in the current period.
  static std::map<std::string, double> Balances() {
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    ledger->Selection()->SelectAll();
    std::map<std::string, double> out;
    for (std::int32_t i = 0; i < ledger->Selection()->Count(); ++i) {
      EXPECT_TRUE(ledger->LoadAt(i));
      Str255 concat = {0};
      // Rounding to the cent lets tests compare balances exactly.
      out[PStrToString(static_cast<CLedger&>(*ledger).GetConcat(concat))] =
          std::round(static_cast<CLedger&>(*ledger).RBalance(202) * 100) / 100;
    }
    return out;
  }
  // A row refused by one check, and what its refusal says after its "Line n: ".
  struct SRefusal {
    const char* what;
    Cells row;
    std::string message;
  };
  // A row for each check that refuses a transaction; the periods' refusals need
  // LockPeriodsBeforeCurrent.
  static std::vector<SRefusal> RefusedRows() {
    Cells unbalanced = Invoice("BAD");
    unbalanced["Gross"] = "999.00";
    Cells badLine = Invoice("BAD");
    // The second line is really 50 + 7.50 = 57.50, so 60.00 puts only that line out and the
    // refusal names detail record 2.
    badLine["Detail.Gross"] = std::string("115.00") + kGS + "60.00";
    Cells locked = Invoice("BAD");
    // January is period 201, which is refused only once LockPeriodsBeforeCurrent has run.
    locked["TransDate"] = DateText(15, 1, 2024);
    Cells late = Invoice("BAD");
    late["TransDate"] = DateText(15, 6, 2024);
    Cells noDate = Invoice("BAD");
    noDate["TransDate"] = "";
    Cells badType = Invoice("BAD");
    badType["Type"] = "XY";
    Cells badJob = Invoice("BAD");
    badJob["Detail.JobCode"] = "NOJOB";
    Cells badTax = Invoice("BAD");
    badTax["Detail.TaxCode"] = std::string("Q") + kGS + "S";
    Cells currency = Invoice("BAD");
    currency["Currency"] = "EUR";
    // The order matters: a test takes the row at index 2 for the missing account. Where CAF
    // follows an escape the literal is split, as C, A and F would otherwise be read as further hex
    // digits.
    return {
        {"gross", unbalanced, "Details don"},
        {"line balance", badLine, "Detail line does not balance. (detail record #2)"},
        {"missing account", Transaction("DI", "BAD", "CUST", "1100", {"4000", "4999"}, {1, 2}),
         "4999\xE2\x80\x9D does not exist. (detail record #2)"},
        {"missing department", Transaction("DI", "BAD", "CUST", "1100", {"4000-ZZ"}, {1}),
         "4000-ZZ\xE2\x80\x9D does not exist."},
        // Too long for a code before the hyphen.
        {"long account", Transaction("CP", "BAD", "", "1000", {"ABCDEFGHIJKLM"}, {1}), "does not exist."},
        {"locked period", locked, "Specified period not open."},
        {"after the period", late, "Transaction is dated after current period."},
        {"no date", noDate, "Invalid transaction date."},
        {"type", badType, "\xE2\x80\x9CXY\xE2\x80\x9D is not a valid transaction type."},
        {"missing name", Transaction("DI", "BAD", "CAF\xC3\x89", "1100", {"4000"}, {1}),
         "The Name \xE2\x80\x9C" "CAF\xC3\x89"},
        {"name type", Transaction("DI", "BAD", "SUPP", "1100", {"4000"}, {1}), "The Name \xE2\x80\x9CSUPP"},
        {"contra of invoice", Transaction("DI", "BAD", "CUST", "1000", {"4000"}, {1}), "is not an accounts receivable"},
        {"contra of receipt", Transaction("CR", "BAD", "", "1100", {"4000"}, {1}), "is not a bank account"},
        {"missing contra", Transaction("CP", "BAD", "", "1999", {"5000"}, {1}), "1999\xE2\x80\x9D does not exist"},
        {"system account", Transaction("DI", "BAD", "CUST", "1100", {"1000"}, {1}), "System account not allowed"},
        {"job", badJob, "The job code \xE2\x80\x9CNOJOB"},
        {"tax code", badTax, "The Tax Code \xE2\x80\x9CQ\xE2\x80\x9D does not exist."},
        {"currency", currency, ""},
        {"journal", Transaction("JN", "", "", "", {"5000", "4000"}, {80, -70}), "Details don"},
    };
  }
  // Every period before the current one locked.
  static void LockPeriodsBeforeCurrent() {
    CPeriods& periods = *CPeriods::Installed();
    // The lock is a count of periods from the first open one, written straight into the period
    // block. The two checks below pin its edge: 201 is locked and 202 still open.
    periods.Block().LockedCount = std::uint8_t(periods.PeriodsBetween(periods.FirstOpenPeriod(), periods.Current()));
    ASSERT_TRUE(periods.IsLockedPeriod(201));
    ASSERT_FALSE(periods.IsLockedPeriod(202));
  }
  // Whether a message of the line ("Line n: ...") holds the text.
  bool SaidAt(std::uint32_t line, const std::string& text) const {
    const std::string start = "Line " + std::to_string(line) + ": ";
    for (const std::string& message : gMessages)
      if (message.rfind(start, 0) == 0 && message.find(text) != std::string::npos) return true;
    return false;
  }
  bool Said(const std::string& text) const {
    for (const std::string& message : gMessages)
      if (message.find(text) != std::string::npos) return true;
    return false;
  }
  std::string AllMessages() const {
    std::string all;
    for (const std::string& message : gMessages) all += message + "\n";
    return all;
  }

  // The importers make the parser when there is none; it goes with the test.
  StTestParser parser;
  CMapList map;
  ImportResult result;
  // Sequence numbers of the transactions the latest Import wrote, which Stored and Lines take to
  // find them.
  std::vector<std::uint32_t> written;
};

}  // namespace trn_import_test

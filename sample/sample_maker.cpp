// Makes the sample document "Duvi Widgets" at build time from the data files of this folder,
// through the program's own services: a new document whose year runs from February 2024 to
// January 2025 (January 2025 the current period) with the company's settings and currencies
// (its home currency NZD);
// the command stream make_sample.txt run on it by the command-line shell (imports, postings);
// then the funds transfers between its bank accounts (transfers.txt) and the receipts and
// payments allocated to invoices (allocations.txt), posted; then the bank reconciled month
// by month and its last statement imported, ready to reconcile (reconciliations.txt), and
// the auto-allocation rules that code the next statements (allocation_rules.txt); then the
// debtors aged at each month end, the year's earlier GST cycles finalised and each type's
// reference sequence set to continue the sample's own numbers (reference_sequences.txt). The
// result
// is checked (the trial balance is zero, every integrity check of the diagnostics passes,
// the items' stock by location, their stock value and the jobs' billings agree with the
// data), marked as the sample (its today is 31 January 2025) and written as a gzip file for the
// program's sample-document resource; the reports of reports.txt are written beside it.
//
//   sample_maker <folder of the data files> <document path> <gzip path>
//
// Any failure is written to standard error and ends the maker with status 1, so the build
// stops rather than ship a sample that does not match the program.
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/bank_reconciliation.h"
#include "accounting/funds_transfer.h"
#include "accounting/gst_cycle.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "admin/document_diagnostics.h"
#include "app/composition_root.h"
#include "books/analysis/analysis_file.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "import/auto_allocation_rules.h"
#include "import/import_map.h"
#include "import/qif_statement.h"
#include "import/statement_accept.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/name.h"
#include "records/off_ledger.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "recwin/job_lists.h"
#include "reports/report_file.h"
#include "shell/command_line_app.h"
#include "storage/file_spec.h"

namespace {

constexpr char kCommandStream[] = "make_sample.txt";
constexpr char kCurrencies[] = "currencies.txt";
constexpr char kAssetCategories[] = "asset_categories.txt";
constexpr char kAllocations[] = "allocations.txt";
constexpr char kDeltaLedgers[] = "delta_ledgers.txt";
constexpr char kTransfers[] = "transfers.txt";
constexpr char kReconciliations[] = "reconciliations.txt";
constexpr char kAllocationRules[] = "allocation_rules.txt";
constexpr char kReferenceSequences[] = "reference_sequences.txt";
// The statement import's settings: its bank account and the accounts of uncoded lines.
constexpr char kStatementBank[] = "BANK1";
constexpr char kStatementIncome[] = "4400";
constexpr char kStatementExpense[] = "6400";
constexpr char kReports[] = "reports.txt";
constexpr char kAnalyses[] = "analyses.txt";
constexpr char kTransactions[] = "transactions.txt";
constexpr char kStockAccount[] = "1300";
// The lines every passing diagnostics run consists of.
const std::vector<std::string> kPassingChecks = {"Blocks OK, ", "Indexes OK, ", "Ledgers OK", "Transactions OK"};

bool Fail(const std::string& what) {
  std::fprintf(stderr, "sample_maker: %s\n", what.c_str());
  return false;
}

// The tab-separated cells of each line of a data file after its line of headings.
std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The foreign currencies of currencies.txt, which no import makes: the currency record
// (its rate in every period, its unrealised and realised gains accounts); and the delta
// ledger "-~~DEL" of each account kept in a foreign currency (delta_ledgers.txt), which
// holds its exchange differences.
bool SetUpCurrencies() {
  for (const std::vector<std::string>& row : ReadTable(kCurrencies)) {
    if (row.size() < 4) return Fail(std::string("a short line in ") + kCurrencies);
    OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
    currency->Clear();
    SetTextField(*currency, OffLedgerFields::Kind, "CUR");
    SetTextField(*currency, OffLedgerFields::Name, row[0]);
    SetTextField(*currency, OffLedgerFields::LinkedAccountU, row[2]);
    SetTextField(*currency, OffLedgerFields::LinkedAccountR, row[3]);
    static_cast<COffLedger&>(*currency).WBalance(-1, std::stod(row[1]));
    if (currency->Write() != noErr) return Fail("could not write the currency " + row[0]);
  }
  for (const std::vector<std::string>& row : ReadTable(kDeltaLedgers)) {
    if (row.size() < 2 || row[1].size() != 2) return Fail(std::string("a short line in ") + kDeltaLedgers);
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    ledger->Clear();
    SetTextField(*ledger, LedgerFields::AccountCode, row[0]);
    SetTextField(*ledger, LedgerFields::Department, "~~DEL");
    SetField16(*ledger, LedgerFields::Type, std::uint16_t((std::uint8_t(row[1][0]) << 8) | std::uint8_t(row[1][1])));
    static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
    if (ledger->Write() != noErr) return Fail("could not write the delta ledger of " + row[0]);
  }
  return true;
}

// The fixed asset categories of asset_categories.txt (the assets plug-in makes them; no
// import does), so that assets can be imported into the sample.
bool SetUpAssetCategories() {
  for (const std::vector<std::string>& row : ReadTable(kAssetCategories)) {
    if (row.size() < 5) return Fail(std::string("a short line in ") + kAssetCategories);
    OwnedRecord category = NewRecordOnSelection(kAssetCatTable);
    category->Clear();
    SetTextField(*category, AssetCatFields::Code, row[0]);
    SetTextField(*category, AssetCatFields::Description, row[1]);
    SetTextField(*category, AssetCatFields::Type, row[2]);
    SetDoubleField(*category, AssetCatFields::Rate, std::stod(row[3]));
    SetTextField(*category, AssetCatFields::AssetAccount, row[4]);
    if (category->Write() != noErr) return Fail("could not write the asset category " + row[0]);
  }
  return true;
}

// A date of the data files, "yyyy-mm-dd".
bool ReadDate(const std::string& text, Date1904& date) {
  if (text.size() != 10) return false;
  date = MakeDate(std::stoi(text.substr(8, 2)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(0, 4)));
  return true;
}

// The funds transfers of transfers.txt between bank accounts, made and posted as the
// Transfer Funds command makes them (a foreign destination takes its own amount).
bool MakeTransfers() {
  for (const std::vector<std::string>& row : ReadTable(kTransfers)) {
    FundsTransfer transfer;
    if (row.size() < 7 || !ReadDate(row[1], transfer.date)) return Fail(std::string("a short line in ") + kTransfers);
    transfer.reference = row[0];
    transfer.from = row[2];
    transfer.to = row[3];
    transfer.amount = std::stod(row[4]);
    transfer.received = std::stod(row[5]);
    transfer.description = row[6];
    transfer.period = CPeriods::Installed()->DateToPeriod(transfer.date, false);
    if (FundsTransferPayment(transfer) == 0) return Fail("could not post the transfer " + row[0]);
  }
  return true;
}

// The company's settings: the document globals' company fields and switches.
void SetUpCompany() {
  const std::pair<const char*, const char*> fields[] = {
      {"name", "Duvi Widgets Ltd"},   {"addr1", "14 Foundry Road"},    {"addr2", "Petone"},
      {"addr3", "Lower Hutt 5012"},   {"daddr1", "Unit 3, 14 Foundry Road"}, {"daddr2", "Petone"},
      {"daddr3", "Lower Hutt 5012"},  {"phone", "04 568 1234"},         {"email", "accounts@duviwidgets.example"},
      {"gstnum", "123-456-789"},      {"web", "duviwidgets.example"},  {"baseCurrency", "NZD"},
      {"remit_msg", "Thank you for your business. Please pay by the 20th of the month following invoice."},
  };
  for (const auto& [name, text] : fields) gGlobal->SetText(name, text);
  gGlobal->SetText("qifBank", kStatementBank);
  gGlobal->SetText("qifIncomeDefault", kStatementIncome);
  gGlobal->SetText("qifExpenseDefault", kStatementExpense);
  gGlobal->SetBoolean(kBooleanStatementAutoReconcile, true);
  gGlobal->SetBoolean(kBooleanMultiCurrencyEnabled, true);
  // Files dropped or pasted on the sample's lists import at once; Shift, or Ask Every Time in
  // the Import Field Order window, opens that window first.
  gGlobal->SetShort(kShortImportSettings, 0);
}

// Stock kept by location and jobs costed: set before the postings that move stock and
// bill jobs. The Jobs window was last left on its Active tab, where the sample's jobs are
// (a new document's Quoted tab would open on none of them).
void SetUpStockAndJobs() {
  gGlobal->SetBoolean(kBooleanStockLocationTracking, true);
  gGlobal->SetBoolean(kBooleanExtendedJobCosting, true);
  gGlobal->SetChar(kCharJobsTab, kActiveJobsTabValue);
}

bool OpenHere(const std::string& path) {
  OpenDocumentOptions options;
  options.frontEnd = DocumentFrontEnd::kCommandLine;
  return OpenDocument(path.c_str(), options).opened || Fail("could not open " + path);
}

// The commands of the stream: its lines less blank ones and "#" comments.
std::vector<std::string> ReadCommands(const std::string& path) {
  std::vector<std::string> commands;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    commands.push_back(line);
  }
  return commands;
}

// Runs the commands on the document through the command-line shell in the header reply
// form; false (each failure written out) unless every command and the open succeeded.
bool RunCommandStream(const std::string& document, const std::vector<std::string>& commands) {
  std::FILE* out = std::tmpfile();
  if (!out) return Fail("no temporary file for the replies");
  LaunchOptions options;
  options.windowless = options.HeaderReplyFlag = options.QuietFlag = true;
  options.FileArguments.push_back(document);
  options.CommandQueue.assign(commands.begin(), commands.end());
  int status = 0;
  {
    CShellApp app(options, stdin, out, stderr);
    app.IApplication();
    app.Startup();
    app.Run();
    app.Shutdown();
    status = app.ExitStatus();
  }
  std::string replies;
  std::rewind(out);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) replies.append(buffer, n);
  std::fclose(out);
  // Header replies: "Status: ..." blocks, one per command after the open's.
  bool ok = status == 0;
  std::size_t index = 0;
  for (std::size_t at = replies.find("Status: "); at != std::string::npos;
       at = replies.find("Status: ", at + 1), ++index) {
    if (replies.compare(at, 10, "Status: OK") == 0) continue;
    const std::size_t end = replies.find("\r\n\r\n", at);
    const std::string command = index == 0 ? "open " + document : commands[std::min(index - 1, commands.size() - 1)];
    ok = Fail("\"" + command + "\" failed:\n" + replies.substr(at, end - at));
  }
  if (index != commands.size() + 1) ok = Fail("expected " + std::to_string(commands.size() + 1) + " replies, got " +
                                              std::to_string(index));
  return ok;
}

// The sum of the balances at the current period of the account's ledgers (every ledger's
// for an empty account).
double LedgerBalances(const std::string& account = {}) {
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  CSelection* all = ledger->Selection();
  all->SelectAll();
  const std::int16_t period = CPeriods::Installed()->Current();
  double sum = 0;
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
    if (ledger->ReadCurrent() != noErr) continue;
    Str255 code = {0};
    if (!account.empty() && PStrToString(ledger->ShortFieldText(LedgerFields::AccountCode, code)) != account) continue;
    sum += static_cast<CLedger&>(*ledger).RBalance(period);
  }
  return sum;
}

// The transaction whose OurRef is ref; 0 when none.
std::int32_t TransactionOfReference(const std::string& ref) {
  Owned<CSelection> all(NewSelection(kTransactionTable));
  Str255 text = {0};
  CToPStr(ref.c_str(), text);
  if (all->Search(kSearchNew, TransactionFields::OurRef, kRelationEqual, std::intptr_t(text)) != noErr ||
      all->Count() != 1)
    return 0;
  all->GoToFirst();
  return std::int32_t(all->CurrentSequenceNumber());
}

// The receipts and payments of allocations.txt, which the import has no columns for: each
// reference becomes an unposted receipt ("CRX") or payment ("CPC") without lines whose
// allocations to invoices wait as Payments records, then posted through the posting
// command, which settles the invoices and writes the receipt's lines. A payment with a
// currency and rate is made in that currency at that rate from a bank account kept in it;
// the posting realises the exchange difference against the invoices' rates.
bool PostAllocations() {
  std::vector<std::vector<std::string>> rows = ReadTable(kAllocations);
  std::size_t at = 0;
  while (at < rows.size()) {
    const std::vector<std::string>& head = rows[at];
    Date1904 date = 0;
    if (head.size() < 8 || !ReadDate(head[1], date)) return Fail(std::string("a short line in ") + kAllocations);
    double gross = 0;
    std::size_t end = at;
    for (; end < rows.size() && rows[end].size() >= 8 && rows[end][0] == head[0]; ++end)
      gross += std::stod(rows[end][6]);
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Clear();
    SetTextField(*trans, TransactionFields::Type, head[2]);
    SetTextField(*trans, TransactionFields::OurRef, head[0]);
    SetTextField(*trans, TransactionFields::NameCode, head[3]);
    SetTextField(*trans, TransactionFields::Contra, head[4]);
    SetTextField(*trans, TransactionFields::Description, head[7]);
    SetField32(*trans, TransactionFields::TransDate, date);
    SetField16(*trans, TransactionFields::Period, std::uint16_t(CPeriods::Installed()->DateToPeriod(date, false)));
    SetMoneyField(*trans, TransactionFields::Gross, gross);
    if (head.size() >= 10 && !head[8].empty()) {
      SetTextField(*trans, TransactionFields::Currency, head[8]);
      SetDoubleField(*trans, TransactionFields::ExchangeRate, std::stod(head[9]));
    }
    if (trans->Write() != noErr) return Fail("could not write " + head[0]);
    const std::int32_t sequence = std::int32_t(trans->Selection()->CurrentSequenceNumber());
    for (; at < end; ++at) {
      const std::int32_t invoice = TransactionOfReference(rows[at][5]);
      if (invoice == 0) return Fail(head[0] + ": no invoice " + rows[at][5]);
      OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
      row->Clear();
      SetField32(*row, PaymentsFields::InvoiceID, std::uint32_t(invoice));
      SetField32(*row, PaymentsFields::CashTrans, std::uint32_t(sequence));
      SetMoneyField(*row, PaymentsFields::Amount, std::stod(rows[at][6]));
      if (row->Write() != noErr) return Fail("could not write an allocation of " + head[0]);
    }
    Owned<CSelection> one(NewSelection(kTransactionTable));
    one->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    if (!PostSelectedTransactions(*one, kPostInteractively, -1)) return Fail("could not post " + head[0]);
  }
  return true;
}

// Imports the statement file into the statement bank account as the statement window
// accepts the built-in sample statement (dates day first) with auto-reconcile on; its
// lines' sum is the statement's movement.
bool ImportStatement(const std::string& file, double& movement) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  StatementReadOptions read;
  read.bankAccount = gGlobal->Text("qifBank");
  read.defaults.incomeAccount = gGlobal->Text("qifIncomeDefault");
  read.defaults.expenseAccount = gGlobal->Text("qifExpenseDefault");
  read.dayFirst = true;
  read.findRepeats = true;
  read.autoReconcile = true;
  StatementLines lines;
  CImportQIF reader(read, lines);
  if (!reader.OpenSource(std::move(text)) || !reader.Run() || !reader.Messages().empty() || lines.empty())
    return Fail("could not read the statement " + file);
  StatementAcceptOptions options;
  options.bankAccount = read.bankAccount;
  options.defaults = read.defaults;
  const StatementAcceptResult result = CreateTransactions(lines, options);
  if (result.failedLine != 0) return Fail(file + ": line " + std::to_string(result.failedLine) + ": " + result.message);
  movement = 0;
  for (const CQIFLine& line : lines)
    if (line.IsFirst()) movement += line.amount;
  return true;
}

// The bank reconciliations of reconciliations.txt, in order. A statement date alone is a
// statement that showed every line up to that date: reconciled and finalised. A statement
// file is imported (its lines marked for the next reconciliation, the bank's own lines
// written as transactions for the user to code) and the next reconciliation set up for its
// date and closing balance, left for the user to finish.
bool Reconcile() {
  for (const std::vector<std::string>& row : ReadTable(kReconciliations)) {
    ReconciliationParams params;
    Date1904 date = 0;
    if (row.size() < 2 || !ReadDate(row[1], date)) return Fail(std::string("a short line in ") + kReconciliations);
    params.account = row[0];
    LoadPendingReconciliation(params);
    params.date = date;
    if (row.size() > 2 && !row[2].empty()) {
      double movement = 0;
      if (!ImportStatement(row[2], movement)) return false;
      params.closing = params.opening + movement;
      SaveReconciliationRecord(params, false);
      continue;
    }
    const std::vector<ReconciliationLine> lines = ReconciliationCandidates(params.account, date);
    params.closing = params.opening;
    for (const ReconciliationLine& line : lines) params.closing += line.amount;
    if (FinaliseReconciliation(params, lines, std::vector<bool>(lines.size(), true)) == 0)
      return Fail("could not reconcile " + params.account + " to " + row[1]);
  }
  return true;
}

// The auto-allocation rules of allocation_rules.txt, which code later statements: a text
// the bank's description, payee or reference begins with or contains, the accounts and the
// first one's share, or "skip" for transactions the statement import leaves out.
bool AddAllocationRules() {
  for (const std::vector<std::string>& row : ReadTable(kAllocationRules)) {
    if (row.size() < 6) return Fail(std::string("a short line in ") + kAllocationRules);
    std::uint32_t mode = row[1] == "contains" ? kSplitContains : row[1] == "skip" ? kSplitContains | kSplitDiscard : 0;
    if (!row[4].empty()) mode |= kSplitUsesLine2;
    OwnedRecord rule = NewRecordOnSelection(kAutoSplitTable);
    rule->Clear();
    SetTextField(*rule, AutoSplitFields::MatchFunction, row[0]);
    SetField32(*rule, AutoSplitFields::SplitMode, mode);
    SetTextField(*rule, AutoSplitFields::SplitAcct1, row[2]);
    SetDoubleField(*rule, AutoSplitFields::SplitAmount1, std::stod(row[3]));
    SetTextField(*rule, AutoSplitFields::SplitAcct2, row[4]);
    SetField16(*rule, AutoSplitFields::Priority, std::uint16_t(std::stoi(row[5])));
    if (rule->Write() != noErr) return Fail("could not write the rule " + row[0]);
  }
  return true;
}

// A report of the ledgers a search finds: code and balance at the report's period, and
// their total; the balance of income and expense ledgers is the year's to date.
CReportDocument LedgerReport(const std::string& title, const std::string& search) {
  CReportDocument report;
  CRGColumn code;
  code.columnType = 0;
  code.ident = "Code";
  code.alignment = 'L';
  code.width = 80;
  CRGColumn balance;
  balance.ident = "Balance";
  balance.width = 100;
  report.columns = {code, balance};
  const auto part = [](std::int32_t kind, const std::string& spec) {
    CRGPart made;
    made.partKind = kind;
    made.SetSpecText(spec);
    return made;
  };
  CRGPart loop = part(kPartForEach, search);
  loop.loopSource = 2;  // ledgers
  loop.loopName = "L";
  CRGPart clear = part(kPartAccumulatorOp, "");
  clear.SetAccumulatorOp('C', "Total", "");
  CRGPart total = part(kPartAccumulatorOp, "");
  total.SetAccumulatorOp('P', "Total", "");
  report.parts = {part(kPartHeading, title), clear, loop, part(kPartHeading, ""), part(kPartEndFor, ""), total};
  CRGCell account;
  account.partNumber = 4;
  account.columnNumber = 1;
  account.text = "=L.AccountCode";
  CRGCell amount = account;
  amount.columnNumber = 2;
  amount.text = "=L.GetBalance(PeriodNum)";
  amount.addToAccumulators = 1;
  report.AddCell(account);
  report.AddCell(amount);
  return report;
}

// The reports of reports.txt beside the gzip: each lists the ledgers its search finds.
bool WriteReports(const std::string& folder) {
  for (const std::vector<std::string>& row : ReadTable(kReports)) {
    if (row.size() < 3) return Fail(std::string("a short line in ") + kReports);
    if (SaveReportFile(LedgerReport(row[1], row[2]), folder + "/" + row[0] + ".crep") != noErr)
      return Fail("could not write the report " + row[0]);
  }
  return true;
}

// The analysis documents of analyses.txt beside the gzip: source table, search, levels
// ("Table.Field" separated by commas), value kinds, arrangement, flags and interval.
bool WriteAnalyses(const std::string& folder) {
  for (const std::vector<std::string>& row : ReadTable(kAnalyses)) {
    if (row.size() < 9) return Fail(std::string("a short line in ") + kAnalyses);
    AnalysisSettings settings;
    Str255 name;
    StringToPStr(row[1], name);
    settings.sourceTable = FindTableByName(name);
    settings.searchExpression = row[2];
    std::istringstream levels(row[3]);
    for (std::string level; std::getline(levels, level, ',') && settings.levelCount < kAnalysisMaxLevels;) {
      const std::size_t dot = level.find('.');
      StringToPStr(level.substr(0, dot), name);
      const std::int16_t table = FindTableByName(name);
      StringToPStr(table == kDetailTable ? level : level.substr(dot + 1), name);
      const std::int16_t field = table < 0 ? -1 : FindFieldIndex(table, name);
      if (field < 1) return Fail("an unknown level field " + level + " in " + kAnalyses);
      SetAnalysisLevelField(settings, ++settings.levelCount, table, std::uint16_t(field));
    }
    std::istringstream kinds(row[4]);
    for (std::string kind; std::getline(kinds, kind, ',') && settings.columnCount < kAnalysisMaxColumns;)
      SetAnalysisColumnKind(settings, ++settings.columnCount, std::stoi(kind));
    settings.arrangement = std::int16_t(std::stoi(row[5]));
    settings.flags = std::uint32_t(std::stoul(row[6], nullptr, 16));
    settings.fromPeriod = std::int16_t(std::stoi(row[7]));
    settings.toPeriod = std::int16_t(std::stoi(row[8]));
    settings.printTitle = settings.printDate = settings.printPageNumbers = true;
    if (!IsAnalysisSourceTable(settings.sourceTable) || SaveAnalysisFile(settings, folder + "/" + row[0] + ".adf_") != noErr)
      return Fail("could not write the analysis " + row[0]);
  }
  return true;
}

// The column of a Detail field in a transaction file read through the Transaction map.
std::size_t DetailColumn(std::int16_t field) {
  const std::vector<DefaultMapRow>& rows = DefaultImportMap(kTransactionTable);
  for (std::size_t n = 0; n < rows.size(); ++n)
    if (rows[n].table == kDetailTable && rows[n].field == field) return n;
  return rows.size();
}

// The sub-fields of a cell of several detail lines.
std::vector<std::string> LineCells(const std::vector<std::string>& row, std::size_t column) {
  std::vector<std::string> cells;
  if (column >= row.size()) return cells;
  std::istringstream split(row[column]);
  for (std::string cell; std::getline(split, cell, '\x1d');) cells.push_back(cell);
  return cells;
}

// The stock and the jobs as the data files give them: the items' stock at each location
// (purchases in, sales out) equals what posting left in the Inventory records and in the
// items' stock on hand; the items' stock value is the stock account's balance; each job's
// billed to date is the net of its sales lines.
bool CheckStockAndJobs() {
  std::map<std::pair<std::string, std::string>, double> stock;  // (item, location) -> quantity
  std::map<std::string, double> billed;
  const std::size_t code = DetailColumn(DetailFields::StockCode), quantity = DetailColumn(DetailFields::StockQty),
                    location = DetailColumn(DetailFields::StockLocation), job = DetailColumn(DetailFields::JobCode),
                    net = DetailColumn(DetailFields::Debit);
  for (const std::vector<std::string>& row : ReadTable(kTransactions)) {
    const bool sale = row[3] == "DI" || row[3] == "CR";
    const std::vector<std::string> codes = LineCells(row, code), quantities = LineCells(row, quantity),
                                   locations = LineCells(row, location), jobs = LineCells(row, job),
                                   nets = LineCells(row, net);
    for (std::size_t i = 0; i < codes.size() && i < quantities.size(); ++i)
      if (!codes[i].empty() && i < locations.size() && !locations[i].empty())
        stock[{codes[i], locations[i]}] += (sale ? -1 : 1) * std::stod(quantities[i]);
    for (std::size_t i = 0; i < jobs.size() && i < nets.size(); ++i)
      if (!jobs[i].empty() && sale) billed[jobs[i]] += std::stod(nets[i]);
  }
  std::map<std::string, double> onHand;
  for (const auto& [key, expected] : stock) {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    Str255 text = {0}, place = {0};
    StringToPStr(key.first, text);
    StringToPStr(key.second, place);
    if (item->Selection()->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(text)) != noErr ||
        !item->LoadAt(0))
      return Fail("no item " + key.first);
    const double atLocation = static_cast<CProduct&>(*item).StockForLocation(place);
    if (std::fabs(atLocation - expected) >= 0.0001)
      return Fail(key.first + " at " + key.second + ": " + std::to_string(atLocation) + " in stock, the data give " +
                  std::to_string(expected));
    onHand[key.first] += expected;
  }
  double values = 0;
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  CSelection* items = item->Selection();
  items->SelectAll();
  for (items->GoToFirst(); !items->EndSelection(); items->NextRecord()) {
    if (item->ReadCurrent() != noErr) continue;
    values += item->GetNumber(ProductFields::StockValue);
    Str255 text = {0};
    const std::string itemCode = PStrToString(item->ShortFieldText(ProductFields::Code, text));
    if (onHand.count(itemCode) && std::fabs(item->GetNumber(ProductFields::StockOnHand) - onHand[itemCode]) >= 0.0001)
      return Fail(itemCode + ": stock on hand is not the sum of its locations");
  }
  const double account = LedgerBalances(kStockAccount);
  if (std::fabs(values - account) >= 0.005)
    return Fail("the items' stock value " + std::to_string(values) + " is not the stock account's " +
                std::to_string(account));
  for (const auto& [jobCode, expected] : billed) {
    OwnedRecord record = NewRecordOnSelection(kJobTable);
    Str255 text = {0};
    StringToPStr(jobCode, text);
    if (record->Selection()->Search(kSearchNew, JobFields::Code, kRelationEqual, std::intptr_t(text)) != noErr ||
        !record->LoadAt(0))
      return Fail("no job " + jobCode);
    const double toDate = record->GetNumber(JobFields::Billed);
    if (std::fabs(toDate - expected) >= 0.005)
      return Fail("job " + jobCode + " billed " + std::to_string(toDate) + ", the data give " + std::to_string(expected));
  }
  return true;
}

// The aging a user's year makes: the debtors aged at the end of each month before the
// current one, the open invoices dated after each month end carried into the new cycle,
// so that the names' aged balances agree with the aged receivables of the reports.
bool AgeAtMonthEnds() {
  const CPeriods& periods = *CPeriods::Installed();
  const std::int16_t current = periods.Current();
  for (std::int16_t p = periods.FirstPeriodWithData(); p > 0 && p < current; p = periods.AddPeriods(p, 1))
    if (!AgeDebtors(periods.EndDate(p))) return Fail("could not age the debtors at the end of period " + std::to_string(p));
  return true;
}

// The GST cycles of the year, as a user files them: the first cycle ends with the year's
// first cycle of months, and each cycle that ends before the current period's end is
// reported and finalised (without a journal), so that the current return is the last
// cycle's.
bool FinaliseEarlierGSTCycles() {
  const CPeriods& periods = *CPeriods::Installed();
  const int months = TaxDocumentSettings().GSTCycleMonths();
  if (months < 1) return Fail("the document has no GST cycle");
  ReferenceGlobals& globals = ReferenceServices().Globals();
  globals.gstCycleNum = 1;
  const std::int16_t firstOfYear = std::int16_t(periods.Current() / 100 * 100 + 1);
  globals.gstCycleEndDate = std::int32_t(periods.EndDate(periods.AddPeriods(firstOfYear, months - 1)));
  const Date1904 yearEnd = periods.EndDate(periods.Current());
  while (Date1904(std::uint32_t(ReferenceServices().Globals().gstCycleEndDate)) < yearEnd) {
    SGSTRunRequest run;
    run.choice.finalise = true;
    if (RunGSTReport(run) != EGSTOutcome::kFinalised) return Fail("could not finalise a GST cycle");
  }
  return true;
}

// The reference sequences of reference_sequences.txt: each continues after the highest of
// the sample's own references of its series (the series text followed by digits) among
// the transactions of the type named (those of the bank account, for a bank's cheques).
bool SetUpReferenceSequences() {
  for (const std::vector<std::string>& row : ReadTable(kReferenceSequences)) {
    if (row.size() < 4 || row[0].size() != 2 || row[3].size() != 2)
      return Fail(std::string("a short line in ") + kReferenceSequences);
    const std::string& bank = row[1];
    const std::string& series = row[2];
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    CSelection* all = trans->Selection();
    all->SelectAll();
    std::string highest;
    long long value = -1;
    for (std::int32_t i = 0; i < all->Count(); ++i) {
      if (!trans->LoadAt(i)) continue;
      Str255 text = {0};
      if (PStrToString(trans->ShortFieldText(TransactionFields::Type, text)).compare(0, 2, row[3]) != 0) continue;
      if (!bank.empty() && PStrToString(trans->ShortFieldText(TransactionFields::Contra, text)) != bank) continue;
      const std::string ref = PStrToString(trans->ShortFieldText(TransactionFields::OurRef, text));
      if (ref.size() <= series.size() || ref.compare(0, series.size(), series) != 0 ||
          ref.find_first_not_of("0123456789", series.size()) != std::string::npos)
        continue;
      const long long number = std::stoll(ref.substr(series.size()));
      if (number > value) value = number, highest = ref;
    }
    if (highest.empty()) return Fail("no reference of the series " + series + " for " + row[0]);
    const std::uint16_t code = RefCode({row[0][0], row[0][1], 0});
    if (!SetReferenceSequence(code, highest, bank)) return Fail("could not set the sequence " + row[0]);
    AdvanceReferenceSequence(code, bank);
  }
  return true;
}

// The books were entered as they happened: each transaction's EnterDate is its TransDate,
// not the day the sample was built, so that the sample is the same whenever it is made and
// its Entered Today view lists only what the user enters.
bool EnterOnTheirDates() {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& all = *trans->Selection();
  all.SelectAll();
  for (std::int32_t i = 0; i < all.Count(); ++i) {
    all.SetCursor(i);
    trans->ReadWithLock();
    SetField32(*trans, TransactionFields::EnterDate, RawField32(*trans, TransactionFields::TransDate));
    if (trans->Write() != noErr) return Fail("could not date a transaction");
  }
  return true;
}

// Checks the open document and marks it as the sample.
bool CheckAndMark() {
  const double balance = LedgerBalances();
  if (std::fabs(balance) >= 0.005) return Fail("the trial balance is " + std::to_string(balance) + ", not zero");
  const std::string diagnosis = RunDocumentDiagnostics(true);
  std::istringstream lines(diagnosis);
  std::size_t passed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (passed < kPassingChecks.size() && line.rfind(kPassingChecks[passed], 0) == 0) {
      ++passed;
    } else {
      return Fail("the diagnostics found a fault:\n" + diagnosis);
    }
  }
  if (passed != kPassingChecks.size()) return Fail("the diagnostics did not run every check:\n" + diagnosis);
  gGlobal->SetLong(kLongFixedDateMarker, -1);
  return true;
}

// Writes the file as one gzip member that carries its file name (real gzip: gunzip -N
// restores it, the program's archive reader reads it as one member).
bool Gzip(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) return Fail("nothing to compress in " + source);
  z_stream stream = {};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return Fail("zlib would not start");
  std::string name = std::filesystem::path(source).filename().string();
  gz_header header = {};
  header.name = reinterpret_cast<Bytef*>(name.data());
  header.os = 3;  // Unix
  deflateSetHeader(&stream, &header);
  std::string packed(deflateBound(&stream, uLong(bytes.size())) + name.size() + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = uInt(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return Fail("zlib could not compress " + source);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(packed.data(), std::streamsize(packed.size()));
  return out.good() || Fail("could not write " + target);
}

bool MakeSample(const std::string& folder, const std::string& document, const std::string& gzip) {
  // The command stream names its data files relative to their folder.
  if (chdir(folder.c_str()) != 0) return Fail("no folder " + folder);
  const std::vector<std::string> commands = ReadCommands(kCommandStream);
  if (commands.empty()) return Fail(std::string("no commands in ") + kCommandStream);
  std::error_code ignored;
  std::filesystem::remove(document, ignored);
  CFileSpec spec;
  spec.SetPath(document.c_str());
  if (CreateDocumentFile(spec, MakeDate(31, 1, 2024), MakeDate(31, 1, 2025)) != noErr)
    return Fail("could not create " + document);
  if (!OpenHere(document)) return false;
  SetUpCompany();
  SetUpStockAndJobs();
  const bool currencies = SetUpCurrencies() && SetUpAssetCategories();
  if (!CloseDocument(currencies) || !currencies) return Fail("could not save the company's settings");
  if (!RunCommandStream(document, commands)) return false;
  if (!OpenHere(document)) return false;
  const bool marked = MakeTransfers() && PostAllocations() && CheckStockAndJobs() && Reconcile() && AddAllocationRules() &&
                      AgeAtMonthEnds() && FinaliseEarlierGSTCycles() && SetUpReferenceSequences() &&
                      EnterOnTheirDates() && CheckAndMark();
  if (!CloseDocument(marked)) return Fail("could not save the sample's mark");
  return marked && Gzip(document, gzip) && WriteReports(std::filesystem::path(gzip).parent_path().string()) &&
         WriteAnalyses(std::filesystem::path(gzip).parent_path().string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sample_maker <data folder> <document path> <gzip path>\n");
    return 2;
  }
  InstallProgramServices();
  HeadlessFlag = true;
  QuietFlag = true;
  OpenLogFile();
  const bool made = MakeSample(argv[1], argv[2], argv[3]);
  return made ? 0 : 1;
}

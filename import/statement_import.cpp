/*
 * Turns the text of a bank statement into transactions of the open document. ImportStatement
 * settles the options, has the lines read by a built-in reader or an importer script, drops those
 * outside the date range, refuses dates after the current period and hands the rest to
 * CreateTransactions. A script returns no list: while it runs, gRunning points to the import in
 * progress, and its calls reach AddStatementTransactionLine, which appends to that import's lines.
 * The bank account's memory of the import is updated last, once the lines have been accepted.
 */
#include "import/statement_import.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/record_rewrite.h"
#include "documents/global.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "import/auto_allocation_rules.h"
#include "import/importer.h"
#include "import/ofx_statement.h"
#include "import/qif_statement.h"
#include "import/statement_accept.h"
#include "import/statement_invoice_matcher.h"
#include "import/statement_repeats.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/accounting_action_builtins.h"
#include "script/builtins/file_builtins.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/parser.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_temp.h"

namespace {

constexpr std::size_t kImportFormatBytes = 9;
constexpr char kScriptExtension[] = ".rororudu";
constexpr std::int16_t kMsgDatedAfterPeriod = 82;
// Dates count in seconds, so a day is 86,400.
constexpr Date1904 kOneDay = 24 * 60 * 60;

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for negative values, which bytes above 127 are
  // where char is signed.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The folder part is cut off first, so a dot in a folder name is not mistaken for the start of an
// extension: "/a.b/file" gives an empty text, "/a.b/x.QFX" gives "qfx".
std::string Extension(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : Lower(name.substr(dot + 1));
}

// The extension decides first and the content is searched when it says nothing, so an OFX
// statement with another extension, or data without a path, is still recognised. The marks may
// stand anywhere in the head.
bool IsOFX(std::string_view path, std::string_view head) {
  const std::string extension = Extension(path);
  if (extension == "ofx" || extension == "qfx" || extension == "qbo") return true;
  const std::string lower = Lower(head);
  return lower.find("ofxheader:") != std::string::npos || lower.find("data:ofxsgml") != std::string::npos ||
         lower.find("<?ofx") != std::string::npos || lower.find("<ofx>") != std::string::npos;
}

bool StartsQIF(std::string_view head) {
  // A UTF-8 byte order mark and leading blanks or line ends may precede the header. The position
  // never passes the end of the head, so the substr below cannot throw, even on empty input.
  std::size_t at = head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (at < head.size() && (head[at] == '\r' || head[at] == '\n' || head[at] == ' ')) ++at;
  return Lower(head.substr(at, 6)) == "!type:";
}

// An absent or empty parameter leaves the document's setting in force. Once a value is given,
// anything but "true" means false, so "yes" turns the option off.
bool ParameterIs(const AssociativeList& parameters, const char* name, bool otherwise) {
  const std::string value = parameters.Lookup(name);
  if (value.empty()) return otherwise;
  return StrCaseEqual(value, "true");
}

// A date parameter as the document reads dates; 0 for none, -1 for one that is no date.
std::int64_t DateParameter(const AssociativeList& parameters, const char* name) {
  const std::string value = parameters.Lookup(name);
  if (value.empty()) return 0;
  Str255 text;
  StringToPStr(value, text);
  const Date1904 date = StartNumFormatter().ParseDate(text);
  // A date that cannot be read must not become 0, or the caller would take it for no limit and
  // import the whole statement.
  return date == 0 ? -1 : std::int64_t(date);
}

// The bank account record of the code (System "BK"), loaded; null otherwise.
OwnedRecord FindBankAccount(const std::string& code) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  // The count must be exactly 1, so a code that finds several accounts is refused like one that
  // finds none.
  if (!IsExactCode(code) || SearchText(*account->Selection(), kSearchNew, AccountFields::Code, code) != 1 ||
      !account->LoadAt(0) || RawField16(*account, AccountFields::System) != TwoCharCode('B', 'K')) {
    return nullptr;
  }
  return account;
}

// Names a line in error messages: date, reference if there is one, then the other party, or the
// description when that is empty.
std::string DescribeLine(const CQIFLine& line) {
  Str255 date;
  FormatDateDefault(line.date, date);
  std::string text = PStrToString(date);
  if (!line.reference.empty()) text += " " + line.reference;
  return text + " " + (line.toFrom.empty() ? line.description : line.toFrom);
}

// After accepting: the bank account remembers the day after the latest line (today when
// that is not before today) and the source it was read from.
void RememberImport(const std::string& bank, const StatementLines& lines, const std::string& source) {
  Date1904 latest = 0;
  // Skipped and repeated lines count too, because the statement has covered their days.
  for (const CQIFLine& line : lines) latest = std::max(latest, line.date);
  OwnedRecord account = FindBankAccount(bank);
  if (!account) return;
  // Both are maintained fields: written by the lock transaction's own write.
  account->ReadLocked();
  const Date1904 today = DateToday();
  // With a latest line of 10 February and today the 20th, the account remembers the 11th. A latest
  // line of today or later, or no dated line at all, gives today.
  SetField32(*account, AccountFields::LastStatementImport, latest != 0 && latest < today ? latest + kOneDay : today);
  SetTextField(*account, AccountFields::ImportFormat, CutUTF8(source, kImportFormatBytes));
  account->Unlock();
}

// ---- The statement an importer script is filling ----

struct SRunningImport {
  // Not owned: it points to the list of whoever started the script, which outlives the run.
  StatementLines* pending = nullptr;
  StatementDefaults defaults;
  std::string bank;
  std::string path;
  // Made once for a run, so the lines the script adds are checked against the same state.
  std::unique_ptr<CStatementRepeats> repeats;
};
// Null unless an importer script is running. It points to a local of RunStatementImporterScript,
// which must put the former value back before it returns.
SRunningImport* gRunning = nullptr;

// The script's statement file for File_Open("STDIN"); empty while none runs.
std::string RunningStatementFile() { return gRunning ? gRunning->path : std::string(); }

bool BuiltInReaders(const std::string& source) { return source.empty() || StrCaseEqual(source, kBuiltInStatementSource); }

// Reads the statement with the built-in readers; false with error set when it cannot.
bool ReadStatement(const std::string& text, const std::string& path, const StatementReadOptions& options,
                   StatementLines& pending, StatementImportOutcome& outcome) {
  // The OFX reader is used through the QIF reader's type, so opening, running and collecting
  // messages are the same for both.
  std::unique_ptr<CImportQIF> reader;
  if (IsOFX(path, std::string_view(text).substr(0, 1000))) {
    reader = std::make_unique<CImportQBO>(options, pending);
  } else {
    reader = std::make_unique<CImportQIF>(options, pending);
  }
  const bool opened = reader->OpenSource(text);
  if (opened && !reader->Run()) {
    outcome.error = "Stopped";
    return false;
  }
  // Messages count as failure even if lines were read, so a statement that was partly understood
  // is not imported in part.
  for (const std::string& message : reader->Messages()) outcome.error += message + "\n";
  return opened && outcome.error.empty();
}

}  // namespace

// Says whether a file should be taken as a statement at all. A .qif extension is enough; otherwise
// the OFX signs or a QIF header must be there.
bool IsStatementSource(std::string_view path, std::string_view head) {
  const std::string extension = Extension(path);
  if (extension == "qif") return true;
  return IsOFX(path, head) || StartsQIF(head);
}

StatementImportOutcome ImportStatement(const std::string& text, const std::string& path,
                                       const AssociativeList& parameters) {
  StatementImportOutcome outcome;
  if (text.size() > kLargestStatementFile) {
    outcome.error = "Statement is too large";
    return outcome;
  }
  StatementReadOptions options;
  // Parameters go before the document's settings, here and for the two default accounts.
  options.bankAccount = parameters.Lookup("bank");
  if (options.bankAccount.empty()) options.bankAccount = gGlobal->Text(kStatementBankSetting);
  options.defaults.incomeAccount = parameters.Lookup("income");
  if (options.defaults.incomeAccount.empty()) options.defaults.incomeAccount = gGlobal->Text(kStatementIncomeSetting);
  options.defaults.expenseAccount = parameters.Lookup("expense");
  if (options.defaults.expenseAccount.empty())
    options.defaults.expenseAccount = gGlobal->Text(kStatementExpenseSetting);
  // Checked before reading, because matching rules and finding repeats need the bank account.
  if (!FindBankAccount(options.bankAccount)) {
    outcome.error = options.bankAccount.empty()
                        ? "No bank account for the statement: give bank= or set the document's statement bank account"
                        : "\"" + options.bankAccount + "\" is not a bank account";
    return outcome;
  }
  if (options.defaults.incomeAccount.empty() || options.defaults.expenseAccount.empty()) {
    outcome.error = "Please specify a default income account and a default expense account for statements";
    return outcome;
  }
  options.autoReconcile =
      ParameterIs(parameters, "autoreconcile", gGlobal->Boolean(kBooleanStatementAutoReconcile));
  options.swapPayeeAndMemo = ParameterIs(parameters, "swap", gGlobal->Boolean(kBooleanStatementSwapPayeeMemo));
  // Repeats are looked for in every import, so giving the same statement twice does not depend on
  // an option to be recognised.
  options.findRepeats = true;
  const std::int64_t first = DateParameter(parameters, "from");
  const std::int64_t last = DateParameter(parameters, "to");
  if (first < 0 || last < 0) {
    outcome.error = "Invalid transaction date.";
    return outcome;
  }
  options.firstDate = Date1904(first);
  options.lastDate = Date1904(last);
  const std::string source = parameters.Lookup("source");
  // A prefix test: "Bank Feed 2" turns fuzzy matching on, "My bank feed" does not. It is set in
  // both directions, so that one import does not pass its choice on to the next, and before
  // reading, because the lines are matched to invoices while they are read.
  SetFuzzyInvoiceMatching(Lower(source).rfind("bank feed", 0) == 0);

  StatementLines pending;
  if (BuiltInReaders(source)) {
    if (!ReadStatement(text, path, options, pending, outcome)) return outcome;
  } else {
    std::string message;
    if (!RunStatementImporterScript(source, text, path, options, pending, message)) {
      outcome.error = message;
      return outcome;
    }
  }

  // The lines outside the date range go, each transaction whole.
  StatementLines kept;
  // Steps from transaction to transaction, not line to line: the date of the first line decides
  // for its continuations too, and ignored counts transactions.
  for (std::size_t at = 0; at < pending.size(); at = TransactionEnd(pending, at)) {
    const CQIFLine& head = pending[at];
    // Both limits are inclusive, and 0 means no limit. A line without a date stays in, so that it
    // can be refused with a message instead of vanishing as ignored.
    const bool outside = head.date != 0 && ((options.firstDate != 0 && head.date < options.firstDate) ||
                                            (options.lastDate != 0 && head.date > options.lastDate));
    if (outside) {
      ++outcome.ignored;
      continue;
    }
    for (std::size_t i = at; i < TransactionEnd(pending, at); ++i) kept.push_back(std::move(pending[i]));
  }
  // Counted after the date range is applied, so a statement that is too long can be imported in
  // pieces with from and to.
  if (kept.size() > kStatementLineLimit) {
    outcome.error = "Statement is too large: Maximum statement size is 10000 lines";
    return outcome;
  }
  // Periods are opened by a user: a line after the current period refuses the statement.
  const CPeriods* periods = CPeriods::Installed();
  // An end date of 0, as when no periods are installed, switches the check off.
  const Date1904 periodEnd = periods ? periods->EndDate(periods->Current()) : 0;
  // The loop does not stop at the first late line, so the user sees them together. The numbers
  // count the lines kept, not those dropped by the date range.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].IsFirst() && periodEnd != 0 && kept[i].date > periodEnd) {
      outcome.error += "Statement line " + std::to_string(i + 1) + " (" + DescribeLine(kept[i]) + "): " +
                       ImportMessageText(0, kMsgDatedAfterPeriod) + "\n";
    }
    if (kept[i].IsFirst() && kept[i].repeat) ++outcome.matched;
    // A repeat may also be flagged as skipped; it counts as matched alone, so the two figures do
    // not overlap.
    if (kept[i].IsFirst() && kept[i].skip && !kept[i].repeat) ++outcome.skipped;
  }
  if (!outcome.error.empty()) return outcome;

  StatementAcceptOptions accept;
  accept.bankAccount = options.bankAccount;
  accept.defaults = options.defaults;
  const StatementAcceptResult result = CreateTransactions(kept, accept);
  if (result.failedLine != 0) {
    outcome.error = result.failedLine < 0 ? result.message
                                          : "Statement line " + std::to_string(result.failedLine) + " (" +
                                                DescribeLine(kept[std::size_t(result.failedLine - 1)]) +
                                                "): " + result.message;
    return outcome;
  }
  // Comes after the error return, so a refused statement leaves the account's date and source as
  // they were.
  RememberImport(options.bankAccount, kept, BuiltInReaders(source) ? kBuiltInStatementSource : source);
  outcome.created = result.created;
  outcome.marked = result.marked;
  outcome.held = result.held;
  outcome.lastSequence = result.lastSequence;
  return outcome;
}

// Updated is fixed at 0, as an import creates or marks but does not rewrite transactions. Held
// transactions are already contained in created and appear only when there are some.
std::string StatementImportSummary(const StatementImportOutcome& outcome) {
  std::string text = "created: " + std::to_string(outcome.created) + "; updated: 0; matched: " +
                     std::to_string(outcome.matched) + "; skipped: " + std::to_string(outcome.skipped) +
                     "; ignored: " + std::to_string(outcome.ignored) + "; marked: " + std::to_string(outcome.marked);
  if (outcome.held > 0) text += "; held: " + std::to_string(outcome.held);
  return text;
}

bool RunStatementImporterScript(const std::string& source, const std::string& text, const std::string& path,
                                const StatementReadOptions& options, StatementLines& pending, std::string& message) {
  // The name comes from outside: a plain file name, nothing that leaves the folder.
  if (source.empty() || source.find('/') != std::string::npos || source.find('\\') != std::string::npos ||
      source[0] == '.') {
    message = "\"" + source + "\" is not the name of a statement importer";
    return false;
  }
  const std::string name = source + kScriptExtension;
  std::string script;
  // The standard folder is searched first and the first script with content wins, so a custom
  // script of the same name does not replace a standard one. An empty text counts as not found.
  for (PlugInFolder root : {PlugInFolder::StandardRoot, PlugInFolder::CustomRoot}) {
    const std::string folder = PlugInFolderSpec(root).GetPathString();
    CFileSpec spec;
    if (folder.empty() || !spec.SetPath((folder + "/" + kStatementImportersFolder + "/" + name).c_str())) continue;
    script = ReadFileToString(spec);
    if (!script.empty()) break;
  }
  if (script.empty()) {
    message = "The statement importer \"" + source + "\" was not found in the \"" + kStatementImportersFolder +
              "\" plug-in folders";
    return false;
  }
  // The script reads the statement as "STDIN": data given as text goes to a file first.
  Owned<CFileSpec> temporary;
  // When a path is given the script reads that file itself, and the text passed in is not used.
  std::string file = path;
  if (file.empty() && !text.empty()) {
    temporary.reset(WriteStringToTempFile(text));
    if (!temporary) {
      message = "The statement could not be written to a temporary file";
      return false;
    }
    file = temporary->GetPathString();
  }
  SRunningImport running;
  running.pending = &pending;
  running.defaults = options.defaults;
  running.bank = options.bankAccount;
  running.path = file;
  running.repeats = std::make_unique<CStatementRepeats>(options.bankAccount, options.autoReconcile);
  // Kept so that an inner import gives the outer one its own list back; without it the outer
  // script's further lines would be refused.
  SRunningImport* const outer = gRunning;  // an importer script that imports a statement itself
  gRunning = &running;
  bool ran = false;
  if (!gNameTable) MakeParser();  // the scripts' tables hang below the global one
  {
    NativeHelperScript host;
    host.mName = kStatementImportersFolder;
    Str255 scriptName;
    StringToPStr(source, scriptName);
    // No separate run step follows: the script's lines arrive while the host has it loaded. That
    // is why gRunning is set beforehand.
    CNativeScript* loaded = host.LoadExternalScript(scriptName, script, 0, true, 0);
    ran = loaded && loaded->mLoaded;
    host.UnloadScripts();
  }
  // The local it pointed to ends with this function, so leaving it set would make a later call
  // write through a dangling pointer.
  gRunning = outer;
  if (temporary) temporary->Delete();
  // Lines added before a failure stay in the list; ImportStatement returns on false and does not
  // use them.
  if (!ran) message = "The statement importer \"" + source + "\" could not be compiled";
  return ran;
}

bool AddStatementTransactionLine(const std::string& reference, Date1904 date, const std::string& toFrom,
                                 const std::string& description, double amount, bool atTop) {
  // Without a running import there is no list to add to, and the caller learns this from the
  // false.
  if (!gRunning) return false;
  StatementLines& pending = *gRunning->pending;
  CQIFLine line = MakeStatementLine(reference, date, toFrom, description, amount, gRunning->defaults);
  SRuleQuery query;
  query.type = line.type;
  query.description = line.description;
  query.toFrom = line.toFrom;
  query.reference = line.reference;
  query.contra = gRunning->bank;
  query.amount = line.AbsoluteAmount();
  const std::optional<SAutoAllocationRule> rule = FindMatchingRule(query);
  StatementLines added;
  bool split = rule.has_value();
  // A rule can pay a name or an invoice instead of splitting the amount over accounts. A payment
  // that can be allocated replaces the split.
  if (rule && (rule->mode & (kSplitPayName | kSplitAutoMatch))) {
    const bool byName = (rule->mode & kSplitPayName) != 0;
    line.nameCode = byName ? CutUTF8(rule->matchName, kStatementNameBytes) : InvoiceNameCode(rule->matchedInvoice);
    line.payment = AllocateAmountToInvoices(line.nameCode, line.lineAmount, line.date, line.type,
                                            byName ? 0 : rule->matchedInvoice, pending);
    // Without a payment the two kinds part. An invoice rule leaves the line on its default
    // account, unsplit; a name rule goes on to the split below. Either way the name is cleared,
    // since it has no payment to go with.
    if (line.payment || !byName) {
      if (!line.payment) line.nameCode.clear();
      split = false;
    } else {
      line.nameCode.clear();
    }
  }
  if (split) {
    const std::vector<CSplitLine> splits = BuildSplitLines(*rule, line.AbsoluteAmount());
    line.account = splits[0].account;
    line.lineAmount = splits[0].amount;
    line.coded = true;
    line.skip = splits[0].discard;
    // Starts at 1 because the first share went onto the line itself. A discarded line gets no
    // continuations.
    for (std::size_t k = 1; !line.skip && k < splits.size(); ++k) {
      CQIFLine continuation = line;
      continuation.splitIndex = std::int16_t(k);
      continuation.account = splits[k].account;
      continuation.lineAmount = splits[k].amount;
      // The bank line belongs to the transaction as a whole, so its first line alone carries the
      // reconcile flag.
      continuation.reconcile = false;
      added.push_back(continuation);
    }
  }
  // Runs after the rule has set skip and the share, so the check sees the line as it will be
  // stored.
  gRunning->repeats->Check(line, true);
  if (line.repeat) added.clear();  // a repeat keeps no split lines
  added.insert(added.begin(), std::move(line));
  // The transaction goes in as one block, at the top or at the end, so its continuations stay
  // behind their first line. With atTop, a later call lands before the earlier ones, which turns
  // the order round.
  pending.insert(atTop ? pending.begin() : pending.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  return true;
}

// Connects the script builtins to this import. Both functions can stay installed for good, since
// they do nothing useful until gRunning is set: one returns false, the other an empty path.
BV_STARTUP_CODE void InstallStatementLineReceiver() {
  SetStatementLineReceiver(&AddStatementTransactionLine);
  SetStatementFileSource(&RunningStatementFile);
}

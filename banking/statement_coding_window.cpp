/*
 * Reads a bank statement file into a grid of editable lines and turns the accepted lines into
 * transactions. The load button, a dropped file and the path given at opening all run through
 * LoadStatement, which reads into a pending list and lets TakePending filter it by date into
 * mList. The settings in gGlobal link the steps: RememberSettings stores the window's choices
 * there before ReadStatementFile builds its options from them. AcceptStatement locks the invoices
 * to be paid, creates the transactions, notes on the bank account where the next statement starts,
 * and closes. The flags mChanged and closeDecided settle whether closing may ask about discarding.
 */
#include "banking/statement_coding_window.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "accounting/new_period.h"
#include "accounting/periods.h"
#include "banking/auto_allocation_rule_window.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "documents/document_services.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "import/ofx_statement.h"
#include "import/qif_statement.h"
#include "import/statement_accept.h"
#include "import/statement_import.h"
#include "dialogs/code_field_check.h"
#include "dialogs/header_edit_list.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "storage/working_copy.h"
#include "accounting/detail_lines.h"
#include "storage/file_spec.h"
#include "storage/plugin_folders.h"
#include "storage/text_file.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/drop_target.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  L_LIST = 1, M_BANK = 2, E_FROM = 3, T_FROM = 4, B_LOAD = 5, L_TOOL = 6, C_RECON = 7, C_SWAP = 8, E_TO = 10,
  E_INACCT = 11, T_INDESC = 12, E_EXACCT = 14, T_EXDESC = 15, B_ACCEPT = 16, T_TO = 18, T_IGNORE = 19,
  B_CANCEL = 20, M_FORMAT = 22, C_FUZZY = 23, T_STATUS = 24, B_EDITFEED = 25
};
constexpr std::size_t kAccountFieldBytes = 13, kBankSettingBytes = 7, kImportFormatBytes = 9;
// Date1904 counts seconds, so a day is 86400.
constexpr Date1904 kOneDay = 24 * 60 * 60;
constexpr char kScriptExtension[] = ".rororudu";

// Not owned: Dispose clears it when the window it points to goes.
CQIFForm* sLastOpened = nullptr;

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ExtensionOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // The last dot counts: "May.2.QFX" gives "qfx", and a name without a dot gives "".
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
}

// The statement importer scripts: their names (without extension) in the standard, then
// the custom plug-ins folder, each folder's in name order.
std::vector<std::string> ImporterScripts() {
  std::vector<std::string> names;
  for (PlugInFolder root : {PlugInFolder::StandardRoot, PlugInFolder::CustomRoot}) {
    const std::string folder = PlugInFolderSpec(root).GetPathString();
    if (folder.empty()) continue;
    // Given an error code, the iterator does not throw for a missing importers folder; the loop
    // then finds nothing.
    std::error_code error;
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder + "/" + kStatementImportersFolder, error)) {
      const std::string name = entry.path().filename().string();
      // sizeof counts the closing zero, hence the minus one. The name must be longer than the
      // extension, so that something is left once it is cut off.
      if (name.size() > sizeof kScriptExtension - 1 && name.front() != '.' &&
          name.compare(name.size() - (sizeof kScriptExtension - 1), std::string::npos, kScriptExtension) == 0)
        found.push_back(name.substr(0, name.size() - (sizeof kScriptExtension - 1)));
    }
    // Directory order is unspecified. Sorting each folder by itself keeps the standard scripts
    // ahead of the custom ones.
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
  }
  return names;
}

// The file's bytes; false (after the system's alert) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::error_code error;
  // The size is checked before reading, so an oversized file is refused without being loaded into
  // memory.
  const auto size = std::filesystem::file_size(path, error);
  if (error) {
    ReportOSError(fnfErr);
    return false;
  }
  if (size > kLargestStatementFile) {
    TellAlert("Statement is too large", "The file is larger than any bank statement this window reads.");
    return false;
  }
  // Binary mode keeps the line ends as they are in the file; the readers get the bytes unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReportOSError(fnfErr);
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

// The months from the end of one date's month to another's (at least 1).
int MonthsBetween(Date1904 from, Date1904 to) {
  // Days are ignored: 30 November 2023 to 2 February 2024 gives 12 + (2 - 11) = 3. Two dates in
  // one month give 0, which is raised to 1.
  const DateFields a = DateToFields(from), b = DateToFields(to);
  return std::max(1, (b.year - a.year) * 12 + (b.month - a.month));
}

}  // namespace

// Only the extension is looked at, not the content. DroppedStatement additionally lets .txt and
// .xml through.
bool IsStatementFilePath(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  return extension == "qif" || extension == "ofx" || extension == "qfx" || extension == "qbo";
}

// ---- Set-up ----

CPane* CQIFForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  // The grid under its row of column titles.
  auto* titled = new CEdList;
  // The form gets the titled pane; mList points to the grid inside it, for the other methods to
  // use until Dispose clears it.
  mList = new CQIFList;
  mList->canAddLines = false;
  mList->changed = [this] { LinesChanged(); };
  titled->Install(this, window, mList, kStatementLinesColumns, spec.bounds, item);
  return titled;
}

bool CQIFForm::Before(void* parameter) {
  const std::string* file = static_cast<const std::string*>(parameter);
  mBanks = BankAccountList(BankFilter::kAll);
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    return CForm::Before(parameter);
  }
  auto* banks = dynamic_cast<CPopup*>(GetPane(M_BANK));
  // Falls back to the first account when the remembered one is no longer in the list.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < mBanks.size(); ++i) {
    if (banks) banks->AppendLiteralItem(mBanks[i].popupText);
    if (mBanks[i].code == gGlobal->Text(kStatementBankSetting)) chosen = i;
  }
  // Popup items count from 1 and mBanks from 0, hence the shift here and the reverse in
  // BankChosen.
  SetPopupItem(M_BANK, std::int16_t(chosen + 1));
  SetTextString(E_INACCT, gGlobal->Text(kStatementIncomeSetting));
  SetTextString(E_EXACCT, gGlobal->Text(kStatementExpenseSetting));
  if (!GetTextString(E_INACCT).empty() && !GetTextString(E_EXACCT).empty()) {
    ShowAccountName(E_INACCT, T_INDESC);
    ShowAccountName(E_EXACCT, T_EXDESC);
  }
  SetChecked(C_SWAP, gGlobal->Boolean(kBooleanStatementSwapPayeeMemo));
  SetChecked(C_RECON, gGlobal->Boolean(kBooleanStatementAutoReconcile));
  // There is nothing to accept yet; TakePending enables the button, or Activate does once the
  // periods reach far enough.
  DisableItem(B_ACCEPT);
  SetDate(E_TO, DateToday());
  auto* sources = dynamic_cast<CPopup*>(GetPane(M_FORMAT));
  if (sources) sources->AppendLiteralItem(kBuiltInStatementSource);
  const std::vector<std::string> scripts = ImporterScripts();
  if (scripts.empty()) {
    HideItem(M_FORMAT);
  } else if (sources) {
    // The built-in source is item 1, this divider item 2, and the scripts start at item 3.
    // SourceText relies on the built-in source being first.
    sources->AppendLiteralItem("-");
    for (const std::string& script : scripts) sources->AppendLiteralItem(script);
  }
  HideItem(C_FUZZY);
  HideItem(B_EDITFEED);
  RegisterDropTarget();
  // Has to follow the filling of the source popup, because it selects the account's remembered
  // source among those items.
  BankChosen();
  AdjustControls();
  const bool opened = CForm::Before(parameter);
  // The file is loaded only when an income account is already stored in the settings; otherwise
  // the window opens without lines and the path is not kept.
  if (file && !file->empty() && !gGlobal->Text(kStatementIncomeSetting).empty()) LoadFile(*file);
  return opened;
}

void CQIFForm::ShowAccountName(std::int16_t field, std::int16_t label) {
  SetTextString(label, AccountFieldName(GetTextString(field, kAccountFieldBytes)));
}

// The bank account chosen: its date of the last statement, currency and source.
void CQIFForm::BankChosen() {
  const std::int16_t at = GetPopupItem(M_BANK);
  if (at < 1 || std::size_t(at) > mBanks.size()) return;
  const BankAccountEntry& bank = mBanks[std::size_t(at - 1)];
  // Stored at once, since ReadStatementFile takes the bank account from this setting and not from
  // the popup.
  gGlobal->SetText(kStatementBankSetting, CutUTF8(bank.code, kBankSettingBytes));
  OwnedRecord account = FindRecordByText(kAccountTable, AccountFields::Code, bank.code);
  Date1904 from = account ? RawField32(*account, AccountFields::LastStatementImport) : 0;
  // The field holds the start AcceptStatement left for the next statement. An account without one
  // starts from the end of the first unlocked period.
  if (from == 0) {
    const CPeriods* periods = CPeriods::Installed();
    if (periods) from = periods->EndDate(periods->FirstUnlockedPeriod());
  }
  SetDate(E_FROM, from);
  if (mList) {
    mList->bankAccount = bank.code;
    mList->currency = bank.currency;
  }
  const std::string format = account ? account->GetFieldString(AccountFields::ImportFormat) : std::string();
  auto* sources = dynamic_cast<CPopup*>(GetPane(M_FORMAT));
  // The stored format was cut to kImportFormatBytes, so it is compared as a prefix: "My Import"
  // finds the script "My Importer". When nothing is stored or nothing fits, the popup keeps its
  // present choice.
  if (!format.empty() && sources) {
    for (std::int16_t n = 1; n <= sources->LineCount(); ++n)
      if (sources->GetItemText(n).rfind(format, 0) == 0) {
        SetPopupItem(M_FORMAT, n);
        break;
      }
  }
}

bool CQIFForm::ValidateField(std::int16_t item) {
  if (item == E_INACCT || item == E_EXACCT) {
    auto* field = dynamic_cast<CXEditText*>(GetPane(item));
    // A code is checked only when it was changed and is not empty, so passing through an untouched
    // field raises no alert.
    if (field && field->changedSinceEntry && !field->GetText().empty() && !CheckAccountCode(*field, false, true, 0)) {
      SetTextString(item == E_INACCT ? T_INDESC : T_EXDESC, "");
      return false;
    }
    ShowAccountName(item, item == E_INACCT ? T_INDESC : T_EXDESC);
    AdjustControls();
  }
  return CForm::ValidateField(item);
}

void CQIFForm::AdjustControls() {
  // The two accounts are the defaults handed to the reader with each statement, so loading waits
  // until both are filled in.
  const bool defaults = !GetTextString(E_INACCT).empty() && !GetTextString(E_EXACCT).empty();
  if (defaults) EnableItem(B_LOAD);
  else DisableItem(B_LOAD);
  CForm::AdjustControls();
}

void CQIFForm::ItemHit(std::int16_t item) {
  switch (item) {
    case M_BANK: BankChosen(); break;
    case B_LOAD: LoadStatement(); break;
    case C_RECON:
      gGlobal->SetBoolean(kBooleanStatementAutoReconcile, IsSet(C_RECON));
      if (mList) {
        // The grid keeps its own copy of this flag, so it is set along with the setting and the
        // grid is drawn again.
        mList->autoReconcile = IsSet(C_RECON);
        mList->InvalidateRect(mList->frame);
      }
      break;
    case C_SWAP:
      gGlobal->SetBoolean(kBooleanStatementSwapPayeeMemo, IsSet(C_SWAP));
      // Lines already in the grid were read under the former setting, so their texts are
      // exchanged; later files are read with the new one.
      if (mList) mList->SwapTexts();
      break;
    case E_INACCT:
    case E_EXACCT: AdjustControls(); break;
    default: CForm::ItemHit(item);
  }
}

void CQIFForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kApplyNamedAllocationCommand) return ApplyRuleToCurrentLine();
  if (command == kMakeAllocationRuleCommand) return MakeRuleFromCurrentLine();
  // A notice from the grid arrives as its item number combined with the notice bit, and counts as
  // a change to the lines.
  if (mList && command == std::int32_t(L_LIST | kCellNoticeBit)) return LinesChanged();
  CForm::DoCommand(command, a, b);
}

void CQIFForm::LinesChanged() { mChanged = true; }

void CQIFForm::Activate() {
  CForm::Activate();
  // Periods may have been opened meanwhile.
  const CPane* accept = GetPane(B_ACCEPT);
  // Only a loaded statement whose accept button is still off needs the test that follows.
  if (!mList || mList->Rows().empty() || !accept || accept->active) return;
  const CPeriods* periods = CPeriods::Installed();
  // Without periods the end is 0, so a dated line keeps the button off.
  const Date1904 end = periods ? periods->EndDate(periods->Current()) : 0;
  for (const CQIFLine& line : mList->Rows())
    if (line.date > end) return;
  EnableItem(B_ACCEPT);
}

void CQIFForm::ApplyRuleToCurrentLine() {
  if (!mList) return;
  // With no current cell the first line is used; a row past the end gives no line and ends in the
  // status message below.
  const std::int32_t row = mList->currentCell.row >= 0 ? mList->currentCell.row : 0;
  const CQIFLine* line = row < std::int32_t(mList->Rows().size()) ? &mList->Rows()[std::size_t(row)] : nullptr;
  SRuleQuery query;
  query.type = line ? line->type : "??";
  if (line) {
    query.description = line->description;
    query.toFrom = line->toFrom;
    query.reference = line->reference;
    query.amount = line->AbsoluteAmount();
  }
  query.contra = mList->bankAccount;
  query.currency = mList->currency;
  const std::optional<SAutoAllocationRule> rule = line ? FindMatchingRule(query) : std::nullopt;
  if (!rule) {
    SetTextString(T_STATUS, "No matching auto-allocation rule was found.");
    return;
  }
  // The row has passed the range check by now, since a rule is only found for an existing line.
  mList->ApplyRule(row, *rule);
  SetTextString(T_STATUS, "Applied rule for " + rule->matchFunction);
}

void CQIFForm::MakeRuleFromCurrentLine() {
  if (!mList || mList->Rows().empty()) return;
  const std::int32_t row = mList->currentCell.row >= 0 ? mList->currentCell.row : 0;
  SAutoAllocationRule rule = RuleFromStatementLine(mList->Rows(), std::size_t(row));
  // Text selected in a cell being edited (reference to description) is the text to match.
  const Hwnd editor = mList->editor ? mList->editor->NativeWindow() : 0;
  if (editor && mList->currentCell.column >= kColMode && mList->currentCell.column <= kColDescription) {
    // EM_GETSEL packs the start into the low word and the end into the high word: 0x00090004
    // selects positions 4 up to but not including 9. A mere caret has start equal to end and
    // leaves the rule's text alone.
    const LResult range = gWindowSystem->SendMessage(editor, EM_GETSEL, 0, 0);
    const std::size_t start = std::size_t(range & 0xFFFF), end = std::size_t((range >> 16) & 0xFFFF);
    const std::string text = mList->editor->GetText();
    if (start < end && end <= text.size()) rule.matchFunction = CutUTF8(text.substr(start, end - start), 255);
  }
  RunAutoAllocationRuleWindow(rule);
}

// ---- Loading ----

namespace {

// The one file dragged, when it may be a statement; "" otherwise.
std::string DroppedStatement(const CDropTarget& target) {
  const ::DropData* data = target.Data();
  // Several files at once are refused, because a load replaces the whole grid with one statement.
  if (!data || data->files.size() != 1) return {};
  const std::string& path = data->files[0];
  const std::string extension = ExtensionOf(path);
  return IsStatementFilePath(path) || extension == "txt" || extension == "xml" ? path : std::string();
}

}  // namespace

// Uses the same test as DropData, so a file shown as acceptable is also loaded when dropped.
bool CQIFForm::AcceptDrag(CDropTarget& target, WParam, Point) { return !DroppedStatement(target).empty(); }

void CQIFForm::DropData(CDropTarget& target) {
  const std::string path = DroppedStatement(target);
  if (!path.empty()) LoadFile(path);
}

std::string CQIFForm::SourceText() {
  return GetPopupItem(M_FORMAT) > 1 ? GetPopupText(M_FORMAT) : std::string(kBuiltInStatementSource);
}

void CQIFForm::RememberSettings() {
  gGlobal->SetText(kStatementIncomeSetting, CutUTF8(GetTextString(E_INACCT), kAccountFieldBytes));
  gGlobal->SetText(kStatementExpenseSetting, CutUTF8(GetTextString(E_EXACCT), kAccountFieldBytes));
  gGlobal->SetBoolean(kBooleanStatementSwapPayeeMemo, IsSet(C_SWAP));
  gGlobal->SetBoolean(kBooleanStatementAutoReconcile, IsSet(C_RECON));
  const std::int16_t at = GetPopupItem(M_BANK);
  if (at >= 1 && std::size_t(at) <= mBanks.size())
    gGlobal->SetText(kStatementBankSetting, CutUTF8(mBanks[std::size_t(at - 1)].code, kBankSettingBytes));
  // A source whose name starts with "bank feed", in upper or lower case, turns fuzzy invoice
  // matching on; choosing another one turns it off again.
  SetFuzzyInvoiceMatching(Lower(SourceText()).rfind("bank feed", 0) == 0);
}

bool CQIFForm::LoadFile(const std::string& path) {
  // The path travels through mFile, so that a given file and the load button share one way in.
  mFile = path;
  return LoadStatement();
}

bool CQIFForm::LoadStatement() {
  // Taken out and cleared before the question below: if the user declines, the next press of the
  // load button asks for a file and does not reuse this path.
  const std::string held = std::move(mFile);
  mFile.clear();
  if (mList && !mList->Rows().empty() &&
      AskAlert("Discard unsaved entries?",
               "There are unsaved entries in the list. Discard them and load a new QIF file?", "Discard",
               "Cancel") != 1) {
    return false;
  }
  // Must come before the reading, which takes the bank and default accounts from the settings
  // stored here.
  RememberSettings();
  std::string path = held;
  if (path.empty()) {
    CTextFile* chosen = ChooseBankStatementFile();
    if (!chosen) return false;
    // The spec is owned here, while the chosen file is given back through Dispose, which runs
    // before the empty path is tested so that the early return does not skip it.
    std::unique_ptr<CFileSpec> spec(chosen->NewSpec());
    path = spec ? spec->GetPathString() : std::string();
    chosen->Dispose();
    if (path.empty()) return false;
  }
  // Read into a list of its own: when reading fails, the grid keeps the lines it had.
  StatementLines pending;
  if (!ReadStatementFile(path, pending)) return false;
  TakePending(std::move(pending));
  return true;
}

// Reads the file with the reader of its kind (or the chosen importer script); false, after
// saying why, when it cannot be read whole.
bool CQIFForm::ReadStatementFile(const std::string& path, StatementLines& pending) {
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  StatementReadOptions options;
  options.bankAccount = gGlobal->Text(kStatementBankSetting);
  options.defaults.incomeAccount = gGlobal->Text(kStatementIncomeSetting);
  options.defaults.expenseAccount = gGlobal->Text(kStatementExpenseSetting);
  options.swapPayeeAndMemo = IsSet(C_SWAP);
  options.autoReconcile = IsSet(C_RECON);
  options.findRepeats = true;
  // The window leaves out (and counts) the lines outside its date range itself.
  const std::string extension = ExtensionOf(path);
  const bool ofxType = extension == "ofx" || extension == "qfx" || extension == "qbo" || extension == "xml";
  // An empty source stands for the built-in readers from here on.
  std::string source = SourceText() == kBuiltInStatementSource ? std::string() : SourceText();
  if (ofxType && source.empty() && text.rfind("<?xml", 0) == 0) {
    // XML OFX goes to an "OFX-X..." importer script when there is one.
    auto* sources = dynamic_cast<CPopup*>(GetPane(M_FORMAT));
    for (std::int16_t n = 2; sources && n <= sources->LineCount(); ++n)
      if (sources->GetItemText(n).rfind("OFX-X", 0) == 0) {
        // The popup follows the automatic choice, so that AcceptStatement stores this script as
        // the account's import format.
        SetPopupItem(M_FORMAT, n);
        source = sources->GetItemText(n);
        break;
      }
  } else if (ofxType && source.empty() && text.substr(0, 19).find("OFXHEADER:100") == std::string::npos) {
    // The 13 characters of the header are sought in the first 19 bytes, so at most 6 may precede
    // them. This is a warning only and the reading goes on.
    TellAlert("Not an OFX file",
              "The file does not seem to conform to OFX-SGML or OFX-XML format. Importing will likely fail");
  }
  if (!source.empty()) {
    std::string message;
    if (RunStatementImporterScript(source, text, path, options, pending, message)) return true;
    TellAlert("The statement could not be loaded", message);
    return false;
  }
  // Content counts as well as the extension: a .txt file containing "<OFX>" gets the OFX reader,
  // other text the QIF reader. The search must precede OpenSource, which is handed the text by
  // move.
  std::unique_ptr<CImportQIF> reader = ofxType || text.find("<OFX>") != std::string::npos
                                           ? std::make_unique<CImportQBO>(options, pending)
                                           : std::make_unique<CImportQIF>(options, pending);
  const bool opened = reader->OpenSource(std::move(text));
  if (opened && !reader->Run()) return false;  // stopped by the user
  std::string messages;
  // A single message is enough to reject the statement, even if the run itself reached the end.
  for (const std::string& message : reader->Messages()) messages += message + "\n";
  if (opened && messages.empty()) return true;
  // A statement read in part would be accepted in part: nothing is taken.
  TellAlert("The statement could not be read: nothing was loaded", messages);
  pending.clear();
  return false;
}

void CQIFForm::TakePending(StatementLines pending) {
  const Date1904 first = GetDate(E_FROM), last = GetDate(E_TO);
  const CPeriods* periods = CPeriods::Installed();
  const Date1904 periodEnd = periods ? periods->EndDate(periods->Current()) : 0;
  const std::int16_t oldest = periods ? periods->FirstOpenPeriod() : 0;
  // The day up to which periods are closed: with period 5 the oldest open one, the end of period
  // 4. Left at 0 when there is no earlier period, which turns the count of closed transactions
  // off.
  const Date1904 closedEnd = periods && oldest > 1 ? periods->EndDate(std::int16_t(oldest - 1)) : 0;
  // Holds the latest date among the kept transactions; AcceptStatement derives the next start date
  // from it.
  mLatest = 0;
  Date1904 latestAfter = 0;
  int ignored = 0, closed = 0;
  StatementLines kept;
  // Steps over whole transactions; the date of the first line decides for all of its lines.
  for (std::size_t at = 0; at < pending.size(); at = TransactionEnd(pending, at)) {
    const CQIFLine& head = pending[at];
    // Without a last date every line lies outside the range.
    if (last == 0 || head.date < first || head.date > last) {
      ++ignored;
      continue;
    }
    mLatest = std::max(mLatest, head.date);
    if (periodEnd != 0 && head.date > periodEnd) latestAfter = std::max(latestAfter, head.date);
    if (closedEnd != 0 && head.date <= closedEnd) ++closed;
    for (std::size_t i = at; i < TransactionEnd(pending, at); ++i) kept.push_back(std::move(pending[i]));
  }
  // The last transactions go whole, so that no transaction is cut in two.
  bool dropped = false;
  // Each pass removes the last transaction's further lines and then its first line. With the limit
  // of 10000 named in the alert, 10003 lines ending in a transaction of 4 come down to 9999.
  while (kept.size() > kStatementLineLimit) {
    while (!kept.back().IsFirst()) kept.pop_back();
    kept.pop_back();
    dropped = true;
  }
  if (dropped)
    TellAlert("Statement is too large", "Maximum statement size is 10000 lines; some transactions were dropped");
  if (mList) {
    // Defaults and reconcile flag are set before TakeLines, so the new lines are taken over under
    // the current settings.
    mList->defaults.incomeAccount = gGlobal->Text(kStatementIncomeSetting);
    mList->defaults.expenseAccount = gGlobal->Text(kStatementExpenseSetting);
    mList->autoReconcile = IsSet(C_RECON);
    mList->TakeLines(std::move(kept));
  }
  SetTextString(T_IGNORE, ignored > 0 ? "Ignored " + std::to_string(ignored) +
                                            " transactions outside of requested date range"
                                      : std::string());
  // Opening enough periods clears the date, and the accept button below is then enabled.
  if (latestAfter != 0 && OfferToOpenPeriods(latestAfter)) latestAfter = 0;
  if (closed > 0)
    TellAlert("Warning: Transactions dated in periods that are closed or locked",
              "Transactions dated prior to currently open periods will be entered into the oldest open period");
  if (latestAfter == 0) EnableItem(B_ACCEPT);
  else DisableItem(B_ACCEPT);
  SetTextString(T_STATUS, latestAfter == 0 ? std::string()
                                           : "Some lines lie after the current period: open periods to accept them");
  mChanged = true;
}

bool CQIFForm::OfferToOpenPeriods(Date1904 latest) {
  CPeriods* periods = CPeriods::Installed();
  if (!periods) return false;
  const std::int16_t before = periods->Current();
  // Counts from the end of the current period, so it is the number of monthly periods needed at
  // most.
  const int months = MonthsBetween(periods->EndDate(before), latest);
  if (months > 12) {
    TellAlert("The import contains transactions that fall in periods that are not yet open",
              "The transactions appear to be at least 12 periods in the future. Please open periods first if you "
              "wish to import these transactions");
    return false;
  }
  // The privilege is checked only after the user has agreed, so declining does not lead to that
  // check.
  if (AskAlert("Open new periods to allow these transactions to be imported?",
               "The import contains transactions that fall in periods that are not yet open.", "Open Periods",
               "Don't Open") != 1 ||
      !CheckPrivilege(kAutoOpenPeriodPrivilege, false)) {
    return false;
  }
  // Stops as soon as a period reaches the latest line. From a current period ending 31 March to a
  // line on 2 June, at most 3 are opened.
  for (int opened = 0; opened < months && periods->EndDate(periods->Current()) < latest; ++opened) {
    if (!CanOpenAnotherPeriod()) {
      TellAlert("Can’t open any more periods. Please use the Open/Close Period command to close a period.", "");
      break;
    }
    // The recurring transactions and reminders the new period makes due follow it.
    if (!OpenNextPeriodOfDocument(*periods, kNewPeriodSilent)) break;
  }
  // The lists show the transactions and balances the opening made.
  if (periods->Current() != before) NotifyTablesChanged({kTransactionTable, kAccountTable, kLedgerTable});
  // Judged by the periods themselves: if the loop broke off halfway the answer is false, although
  // some periods were opened and stay open.
  return periods->EndDate(periods->Current()) >= latest;
}

// ---- Accepting ----

bool CQIFForm::LockInvoicesToPay() {
  for (const CQIFLine& line : mList->Rows()) {
    if (!line.payment) continue;
    for (const SAllocationEntry& entry : line.payment->entries) {
      // An entry that pays, discounts and writes off nothing leaves its invoice alone and needs no
      // lock.
      if (entry.amount == 0 && !entry.discount && !entry.writeOff) continue;
      if (!LockTransaction(std::uint32_t(entry.invoice))) {
        TellAlert("An invoice you are attempting to pay is already locked/in-use", "");
        // All or nothing: one invoice in use gives back the locks already taken, so none stay
        // behind after the refusal.
        ReleaseAll();
        return false;
      }
    }
  }
  return true;
}

void CQIFForm::HitDefaultButton() {
  // The default key must not get round a greyed button, which marks an empty grid or lines after
  // the current period.
  const CPane* accept = GetPane(B_ACCEPT);
  if (accept && accept->active) AcceptStatement();
}

bool CQIFForm::AcceptStatement() {
  if (!mList || mList->Rows().empty()) return false;
  // The cell still being edited goes into its line first; otherwise the last typing would be
  // missing from the transactions.
  if (!mList->CommitCell()) return false;
  if (!LockInvoicesToPay()) return false;
  StatementAcceptOptions options;
  options.bankAccount = mList->bankAccount;
  options.defaults = mList->defaults;
  const StatementAcceptResult result = CreateTransactions(mList->Rows(), options);
  // Runs before the result is looked at, so the invoice locks go on failure as well as on success.
  ReleaseAll();
  // A negative failedLine means the bank account is gone, a positive one is the failing line
  // counted from 1, and 0 is success.
  if (result.failedLine < 0) {
    TellAlert("Bank account no longer exists!", "");
    return false;
  }
  if (result.failedLine > 0) {
    const std::int32_t row = result.failedLine - 1;
    SetTextString(T_STATUS, "Line " + std::to_string(result.failedLine) + ": " + result.message);
    TellAlert(result.message, "Line " + std::to_string(result.failedLine) + " of the statement");
    mList->InvalidateRect(mList->frame);
    // Puts the user on the failing line, in the account column where it can be edited and in the
    // name column otherwise.
    mList->ActivateCell({mList->IsCellEditable({kColAccount, row}) ? kColAccount : kColName, row});
    return false;
  }
  // The bank account remembers where the next statement starts and how it was read.
  const Date1904 today = DateToday();
  OwnedRecord account = FindRecordByText(kAccountTable, AccountFields::Code, mList->bankAccount);
  if (account) {
    // Both are maintained fields: written by the lock transaction's own write.
    account->ReadLocked();
    // A statement whose latest line is 14 May, accepted later, starts the next one on 15 May. If
    // its latest line is dated today or later, the window's end date is stored.
    SetField32(*account, AccountFields::LastStatementImport,
               mLatest != 0 && mLatest < today ? mLatest + kOneDay : GetDate(E_TO));
    SetTextField(*account, AccountFields::ImportFormat, CutUTF8(SourceText(), kImportFormatBytes));
    account->Unlock();
  }
  LogMessage("statement accepted: %d transactions created, %d marked", int(result.created), int(result.marked));
  // Set before Close, which would otherwise ask whether to discard the lines just accepted.
  closeDecided = true;
  Close(false);
  return true;
}

// ---- Closing ----

bool CQIFForm::AskDiscard() {
  // Lines without any coding by the user can be loaded again from the file, so they go without a
  // question.
  if (!mList || !mList->HasUserCoding()) return true;
  return AskAlert("Are you sure you want to discard this statement?", "", "Discard", "Don't Discard") == 1;
}

void CQIFForm::CancelAndClose() {
  if (!AskDiscard()) return;
  closeDecided = true;
  CForm::CancelAndClose();
}

bool CQIFForm::Close(bool quitting) {
  // Taking lines alone sets mChanged, but AskDiscard still asks only when there is user coding. A
  // refusal returns false and the window stays open.
  if (!closeDecided && mChanged && !AskDiscard()) return false;
  closeDecided = true;
  return CForm::Close(quitting);
}

void CQIFForm::Dispose() {
  if (sLastOpened == this) sLastOpened = nullptr;
  // Gives back whatever locks the window still holds, however it came to be closed.
  ReleaseAll();
  mList = nullptr;
  CForm::Dispose();
}

CQIFForm* OpenStatementCodingWindow(const std::string& file) {
  if (!CurrentDocumentFile) return nullptr;
  if (!CheckPrivilege(kImportingPrivilege, false)) return nullptr;
  if (BankAccountList(BankFilter::kAll).empty()) {
    TellAlert("No bank accounts available", "");
    return nullptr;
  }
  auto* form = new CQIFForm;
  // Before reads this string through the pointer handed to InitForm, so it has to live until that
  // call returns.
  std::string path = file;
  // Set before InitForm, so that a Dispose during the set-up can clear it; the return below then
  // yields null and not a pointer to a disposed window.
  sLastOpened = form;
  if (!form->InitForm(kStatementCodingForm, &path, nullptr)) return nullptr;
  return sLastOpened;
}

// Null once the window opened last is disposed, even if an earlier one is still open.
CQIFForm* LastStatementCodingWindow() { return sLastOpened; }

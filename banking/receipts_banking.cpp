/*
 * Turns highlighted rows of a receipt list into one posted journal and prints them as a deposit
 * slip. Setup fills the account lists and loads the receipts; highlighting recomputes the totals,
 * on which the cash and fee options depend. PrepareJournal then hands amounts and a description to
 * CBankingConf, which adds date, period and analysis to the same params, and Deposit writes from
 * those params. Rows in mHighlighted are positions in mReceipts, so they hold only until the list
 * is loaded or sorted again. The slip reads the same rows and amounts and can be printed before
 * Deposit, which reloads the list.
 */
#include "banking/receipts_banking.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "accounting/account_types.h"
#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/record_rewrite.h"
#include "accounting/reference_numbers.h"
#include "books/payment_methods.h"
#include "documents/global.h"
#include "documents/window_choices.h"
#include "export/custom_export_report.h"
#include "foundation/default_date.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "reports/report_ruler.h"
#include "reports/run/report_run.h"
#include "reports/run/report_signatures.h"
#include "storage/plugin_folders.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::int16_t kSlipRuler = 128;
// Flags of the journal's detail lines, not of the transaction: kTransBankingJournal has the same
// value as kLineHolding but goes into the Flags field of the transaction.
constexpr std::uint16_t kLineHolding = 0x1000;
constexpr std::uint16_t kLineDeposit = 0x2000;
constexpr std::size_t kDescriptionMax = 255;
constexpr std::size_t kSlipBankMax = 8;
constexpr std::size_t kSlipBranchMax = 22;
constexpr std::size_t kSlipAccountMax = 32;
// Applies to a bank name split out of the drawer text, counted in characters; the receipt's own
// bank field is cut by kSlipBankMax instead.
constexpr std::size_t kSplitBankMax = 7;
constexpr int kNoHoldingAccountMessage = 152;

// The remembered choices of the window (document globals).
constexpr char kHoldingSlot[] = "bankFrom";
constexpr char kDepositSlot[] = "bankTo";
constexpr char kCashSlot[] = "bankingXferTo";
constexpr char kFeeSlot[] = "posChequeFees";
// The transfer options: bit 0 cash, bit 1 fees.
constexpr char kOptionsChoice[] = "bankingOptions";
// The two bits are stored in one number: cash alone gives 1, fees alone 2, both 3.
constexpr std::int16_t kCashOption = 1, kFeeOption = 2;
constexpr char kCustomSlip[] = "~Banking.crep";

// Finds a remembered account code, ignoring case. A code no longer in the list gives 0, the first
// entry, so the result is a valid index only for a list that is not empty; Setup checks both lists
// before calling it.
std::size_t IndexOf(const std::vector<BankAccountEntry>& list, const std::string& code) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].code.size() == code.size() && SameCaseless(list[i].code, code)) return i;
  }
  return 0;
}

std::string CurrencySymbol() {
  const CNumFormatter& formatter = StartNumFormatter();
  return PStrToString(formatter.mCurrencySymbol);
}

// One line of the journal.
void AddLine(CSubFile& details, CTransaction& journal, const std::string& account, double debit, double credit,
             const char* description, std::uint16_t flags) {
  // Each caller passes an amount on one side and 0 on the other, so Gross below takes whichever
  // side is filled.
  CDetail& line = AppendDetailLine(details, journal, account, flags);
  SetMoneyField(line, DetailFields::Debit, debit);
  SetMoneyField(line, DetailFields::Credit, credit);
  SetMoneyField(line, DetailFields::Gross, debit != 0 ? debit : credit);
  SetTextField(line, DetailFields::TaxCode, "*");
  line.SetTextFromString(DetailFields::Description, description, 255);
}

}  // namespace

// ---- The confirmation ----

CBankingConf::CBankingConf(BankingJournalParams& params) : mParams(params), mDate(DefaultDate()) {
  // With no periods installed the period stays 0 until one is chosen.
  if (const CPeriods* periods = CPeriods::Installed()) mPeriod = periods->DateToPeriod(mDate, false);
}

bool CBankingConf::DateLeft(Date1904 typed) { return AcceptEntryDate(typed, mDate, mPeriod); }

// Writes through the reference to the caller's params, so the same object can go straight to
// Deposit. The three amounts are left as PrepareJournal set them.
void CBankingConf::After(const std::string& analysis, const std::string& description) {
  mParams.period = mPeriod;
  mParams.date = mDate;
  mParams.analysis = CutUTF8(analysis, TransactionTextMax::Analysis);
  mParams.description = CutUTF8(description, kDescriptionMax);
}

// ---- The window ----

CBanking::CBanking() : mReceipts(NewSelection(kTransactionTable)) {}

// Defined here because the header only forward-declares CSelection, and destroying mReceipts needs
// the full type.
CBanking::~CBanking() = default;

bool CBanking::Setup() {
  const std::string home;
  mHolding = BankAccountList(BankFilter::kHolding, &home);
  mBanks = BankAccountList(BankFilter::kRealBank, &home);
  if (mHolding.empty()) {
    ErrorAlert(2, kNoHoldingAccountMessage);
    return false;
  }
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    return false;
  }
  mDepositIndex = IndexOf(mBanks, gGlobal->Text(kDepositSlot));
  mCashIndex = IndexOf(mBanks, gGlobal->Text(kCashSlot));
  mFeeAccount = gGlobal->Text(kFeeSlot);
  // The options are restored before HoldingChosen runs, as its recomputing of the totals may have
  // to switch them off again: a remembered cash transfer does not survive a list without cash
  // receipts.
  const std::int16_t options = RememberedChoice(kOptionsChoice);
  mCashOn = (options & kCashOption) != 0;
  mFeeOn = (options & kFeeOption) != 0;
  HoldingChosen(IndexOf(mHolding, gGlobal->Text(kHoldingSlot)));
  return true;
}

// Reloads the list by three searches, each narrowing the one before. The chain stops at the first
// that finds nothing, and Clear then makes the list empty whichever step that was. An index
// outside the popup changes nothing.
void CBanking::HoldingChosen(std::size_t index) {
  if (index >= mHolding.size()) return;
  mHoldingIndex = index;
  CSelection& receipts = *mReceipts;
  if (SearchText(receipts, kSearchNew, TransactionFields::Type, "CR@") == 0 ||
      SearchText(receipts, kSearchNarrow, TransactionFields::Status, "P@") == 0 ||
      SearchText(receipts, kSearchNarrow, TransactionFields::Contra, HoldingCode()) == 0) {
    receipts.Clear();
  }
  const std::int16_t field = TransactionFields::TransDate;
  const std::uint32_t direction = kDirectionAscending;
  // Sorted before highlighting, since highlights are row positions and would point at other
  // receipts after a sort.
  receipts.VSortByField(1, &field, &direction);
  HighlightAll();
}

void CBanking::HighlightAll() {
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 0; i < mReceipts->Count(); ++i) rows.push_back(i);
  Highlight(rows);
}

// Replaces the whole highlight, dropping rows outside the list, and brings the totals in line. An
// empty vector clears the highlight and so switches both transfers off.
void CBanking::Highlight(const std::vector<std::int32_t>& rows) {
  mHighlighted.clear();
  for (std::int32_t row : rows) {
    if (row >= 0 && row < mReceipts->Count()) mHighlighted.push_back(row);
  }
  RecomputeTotals();
}

// Adds up the highlighted rows, skipping any that can't be loaded. Cash counts in both totals: a
// cheque of 3593.75 and cash of 5732.75 give mTotal 9326.50 and mCashTotal 5732.75. Without the
// cash row mCashTotal is 0, so the cash transfer goes off and its amount to 0; highlighting the
// row again does not switch it back on.
void CBanking::RecomputeTotals() {
  OwnedRecord receipt(NewRecordForTable(kTransactionTable));
  receipt->AttachSelection(mReceipts.get());
  mTotal = mCashTotal = 0;
  for (std::int32_t row : mHighlighted) {
    if (!receipt->LoadAt(row)) continue;
    const double gross = receipt->GetNumber(TransactionFields::Gross);
    mTotal += gross;
    if (RawField16(*receipt, TransactionFields::PaymentMethod) == kPayMethCash) mCashTotal += gross;
  }
  if (!CashTransferAllowed()) CashTransferSwitched(false);
  if (!FeeTransferAllowed()) FeeTransferSwitched(false);
}

// Switching off also zeroes the amount, and CashTyped ignores amounts while the option is off.
// Net() and the slip can therefore subtract mCash without looking at the option; the fee pair
// works the same way.
void CBanking::CashTransferSwitched(bool on) {
  mCashOn = on;
  if (!on) mCash = 0;
}

void CBanking::FeeTransferSwitched(bool on) {
  mFeeOn = on;
  if (!on) mFee = 0;
}

void CBanking::FeeAccountTyped(const std::string& code) { mFeeAccount = CutUTF8(code, DetailTextMax::Account); }

std::string CBanking::FeeAccountName() const {
  if (!mFeeOn) return {};
  Str255 code = {0}, name = {0};
  StringToPStr(mFeeAccount, code);
  LookupAccountDeptName(code, name, false);
  return PStrToString(name);
}

std::string CBanking::CashText() const {
  // Less than half a cent counts as no cash, so no "(0.00 in cash)" appears.
  if (mCashTotal <= 0.005) return {};
  char text[96];
  std::snprintf(text, sizeof text, "(%s%0.2f in cash)", CurrencySymbol().c_str(), mCashTotal);
  return text;
}

bool CBanking::DepositEnabled() const {
  if (mFeeOn && !LedgerExists(mFeeAccount)) return false;
  // The tolerance keeps rounding in the sum of doubles from refusing a transfer of exactly the
  // cash received. With the transfer off mCash is 0 and this part passes.
  if (mHighlighted.empty() || mCashTotal < mCash - kMoneyTolerance) return false;
  return !PostingServices().IsReadOnly();
}

// Call it before the confirmation; date and period in the result are still 0 until
// CBankingConf::After fills them.
BankingJournalParams CBanking::PrepareJournal() {
  gGlobal->SetText(kHoldingSlot, HoldingCode());
  gGlobal->SetText(kDepositSlot, DepositCode());
  if (!mBanks.empty()) gGlobal->SetText(kCashSlot, mBanks[mCashIndex].code);
  gGlobal->SetText(kFeeSlot, mFeeAccount);
  // Remembered before the next two lines switch off options whose amount is zero, so an option
  // ticked without an amount is still ticked next time.
  RememberChoice(kOptionsChoice, std::int16_t((mCashOn ? kCashOption : 0) | (mFeeOn ? kFeeOption : 0)));
  if (IsZeroAmount(mCash)) CashTransferSwitched(false);
  if (IsZeroAmount(mFee)) FeeTransferSwitched(false);
  BankingJournalParams params;
  params.gross = mTotal;
  params.cashTransfer = mCash;
  params.fees = mFee;
  // Only options with a non-zero amount are still on here. For 9326.50 less 200 cash and 12.50
  // fees the text ends in 9114.00.
  if (mCashOn || mFeeOn) {
    char text[128];
    std::snprintf(text, sizeof text, "Banking: Net amount banked = %s%1.2f", CurrencySymbol().c_str(), Net());
    params.description = text;
  } else {
    params.description = "Banking";
  }
  Str255 fee = {0}, feeName = {0};
  StringToPStr(mFeeAccount, fee);
  LookupAccountDeptName(fee, feeName, false);
  SetAlertParams({std::to_string(mHighlighted.size()), mBanks.empty() ? "" : mBanks[mCashIndex].description,
                  PStrToString(feeName), mBanks.empty() ? "" : mBanks[mDepositIndex].description});
  return params;
}

// Works on a separate selection of the highlighted receipts, in this order: lock, check, write and
// post the journal, re-point the receipts, reload the list. Returning 0 happens only before the
// first write.
std::int32_t CBanking::Deposit(const BankingJournalParams& confirmed) {
  if (!DepositEnabled()) return 0;
  // The highlighted receipts, locked while they are banked.
  Owned<CSelection> banked = HighlightedReceipts();
  // Repeats until all the receipts are locked or the user gives up; any answer other than the
  // first button ends without banking.
  while (!banked->LockSelection()) {
    if (AskAlert("Exclusive write access required",
                 "Another user has exclusive write access to one or more of the receipts. Try again?", "Try again",
                 "Cancel") != 1)
      return 0;
  }
  StSelectionLock unlock(*banked);
  const std::string holding = HoldingCode(), deposit = DepositCode();
  OwnedRecord receipt(NewRecordForTable(kTransactionTable));
  receipt->AttachSelection(banked.get());
  // Checked only after locking, because another user may have banked a receipt since the list was
  // loaded. A Contra that differs from the holding account, or a receipt that can't be loaded,
  // stops the whole deposit rather than leaving one receipt out.
  for (std::int32_t i = 0; i < banked->Count(); ++i) {
    if (receipt->LoadAt(i) && SameCaseless(TextOf(*receipt, TransactionFields::Contra), holding)) continue;
    TellAlert("Receipt already banked",
              "One or more of the receipts has already been banked by another user. This Banking can not proceed.");
    return 0;
  }
  // Taken from the confirmed amounts so that the lines balance: the credit of 9326.50 equals the
  // debits 9114.00 + 200 + 12.50.
  const double net = confirmed.gross - confirmed.cashTransfer - confirmed.fees;
  std::int32_t sequence = 0;
  {
    // Journal, detail lines, posting and receipt changes all fall within this block, so they
    // belong to one database transaction. The block ends before the table change is announced and
    // the list reloaded.
    StSessionTransaction transaction(kTransBanking);
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    CTransaction& journal = static_cast<CTransaction&>(*record);
    journal.Clear();
    SetTextField(journal, TransactionFields::Type, "JN");
    std::string reference;
    AllocateReferenceNumber(RefCode("BK"), reference, holding);
    SetTextField(journal, TransactionFields::OurRef, CutUTF8(reference, kReferenceMax));
    SetField32(journal, TransactionFields::TransDate, confirmed.date);
    SetField32(journal, TransactionFields::DueDate, confirmed.date);
    SetField32(journal, TransactionFields::EnterDate, DateToday(true));
    SetField16(journal, TransactionFields::Period, std::uint16_t(confirmed.period));
    journal.WGross(confirmed.gross);
    journal.SetTextFromString(TransactionFields::Description, confirmed.description, kDescriptionMax);
    SetTextField(journal, TransactionFields::Analysis, CutUTF8(confirmed.analysis, TransactionTextMax::Analysis));
    SetField32(journal, TransactionFields::Flags, kTransBankingJournal);
    // A Pascal string: length byte 1, then the letter. The journal is written unposted and gets
    // its posted status from PostSelectedTransactions below.
    const Str255 unposted = {1, 'U'};
    journal.SetField(TransactionFields::Status, unposted);
    if (journal.Write() != noErr) BV_FAIL("the banking journal could not be written");
    // Known only once the journal is written; the detail lines, the posting and the BankJNSeq of
    // the receipts all need it.
    sequence = std::int32_t(journal.Selection()->CurrentSequenceNumber());
    SDetailList details;
    // The holding account is credited with the full gross, while the bank is debited with the net
    // only. Cash and fees get debit lines of their own, left out when zero.
    AddLine(details.list, journal, holding, 0, confirmed.gross, "Receipts", kLineHolding);
    AddLine(details.list, journal, deposit, net, 0, "Deposit", kLineDeposit);
    if (!IsZeroAmount(confirmed.cashTransfer)) {
      AddLine(details.list, journal, mBanks[mCashIndex].code, confirmed.cashTransfer, 0, "Transfer Cash", 0);
    }
    if (!IsZeroAmount(confirmed.fees)) AddLine(details.list, journal, mFeeAccount, confirmed.fees, 0, "Fees", 0);
    if (!WriteDetailLines(details.list, sequence)) BV_FAIL("a line of the banking journal could not be written");
    Owned<CSelection> one = TransactionSelectionOf(sequence);
    if (!PostSelectedTransactions(*one, kPostSilently, -1)) BV_FAIL("the banking journal did not post");
    for (std::int32_t i = 0; i < banked->Count(); ++i) {
      banked->SetCursor(i);
      // Reads the record again under lock before changing it, so that the write starts from its
      // stored state.
      receipt->ReadWithLock();
      // This change takes the receipt off the list, as HoldingChosen searches by Contra.
      SetTextField(*receipt, TransactionFields::Contra, CutUTF8(deposit, 7));
      SetField32(*receipt, TransactionFields::BankJNSeq, std::uint32_t(sequence));
      if (receipt->Write() != noErr) BV_FAIL("a banked receipt could not be written");
      banked->UnlockCurrentRecord();
    }
  }
  AnnounceTableChanged(kTransactionTable);
  // Loads the list afresh; receipts that were not banked remain and are all highlighted.
  HoldingChosen(mHoldingIndex);
  return sequence;
}

// Collects record slots first, then adds them to a new selection, which the caller owns. Rows that
// can't be loaded are left out. Loading moves the cursor of mReceipts, and CurrentSlot refers to
// the row just loaded.
Owned<CSelection> CBanking::HighlightedReceipts() {
  std::vector<std::int32_t> slots;
  for (std::int32_t row : mHighlighted) {
    if (mReceipts->LoadRecordAt(row, nullptr)) slots.push_back(std::int32_t(mReceipts->CurrentSlot()));
  }
  Owned<CSelection> receipts(NewSelection(kTransactionTable));
  for (std::int32_t slot : slots) receipts->AddRecordBySlot(slot);
  return receipts;
}

// The result tells whether a custom slip exists, printed whether it ran. A slip that is found but
// not signed, or that fails, returns true with printed false, so the built-in slip does not step
// in for it.
bool CBanking::RunCustomDepositSlip(const ReportDestination& destination, bool& printed) {
  std::string path;
  // The custom folder comes first, so a slip there takes precedence over one in the standard
  // folder.
  for (PlugInFolder folder : {PlugInFolder::CustomReports, PlugInFolder::StandardReports}) {
    const std::string candidate = PlugInFolderSpec(folder).GetPathString() + "/" + kCustomSlip;
    if (std::error_code error; std::filesystem::is_regular_file(candidate, error)) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) return false;
  printed = false;
  if (!IsPathSignedForUser(path, nullptr)) return true;
  Owned<CSelection> receipts = HighlightedReceipts();
  CustomExportVariable account;
  account.name = "Banking_Account";
  account.text = DepositCode();
  ReportRequest request;
  request.title = "Deposit Slip";
  request.destination = destination.kind;
  request.outputFile = destination.outputFile;
  request.output = destination.text;
  request.from = request.to = DefaultDate();  // the period of today
  std::string error;
  printed = RunCustomReportOver(path, *receipts, {account}, request, error);
  if (!printed) LogMessage("[ERROR] the deposit slip %s did not run: %s", kCustomSlip, error.c_str());
  // A preview leaves a spool file: a caller that passed spoolPath receives its path, otherwise the
  // preview is shown here.
  if (printed && destination.kind == kReportPreview && !request.spoolPath.empty()) {
    if (destination.spoolPath) {
      *destination.spoolPath = request.spoolPath;
    } else {
      ShowSpoolPreview(request.spoolPath, "Deposit Slip", 1.0f);
    }
  }
  mSlipPrinted = mSlipPrinted || printed;
  return true;
}

void CBanking::DepositSlipSplitDrawer(std::string& text, std::string& bank, std::string& branch,
                                      std::string& accountName) {
  // Once a slash is missing, npos is carried through the later searches, so testing the third is
  // enough. "Ann/B/C/D/E" has its slashes at 3, 5 and 7, giving B, C and "D/E": slashes after the
  // third stay in the account name.
  const std::size_t first = text.find('/');
  const std::size_t second = first == std::string::npos ? first : text.find('/', first + 1);
  const std::size_t third = second == std::string::npos ? second : text.find('/', second + 1);
  if (third == std::string::npos) return;
  bank = CutCharacters(text.substr(first + 1, second - first - 1), kSplitBankMax);
  branch = text.substr(second + 1, third - second - 1);
  accountName = text.substr(third + 1);
  // Shortened last, because the parts above are cut from the full text.
  text = text.substr(0, first);
}

bool CBanking::PrintDepositSlip(const ReportDestination& destination) {
  if (bool printed = false; RunCustomDepositSlip(destination, printed)) return printed;
  std::string heading;
  std::unique_ptr<CRepRuler> ruler = NewDefaultRuler(kSlipRuler, &heading);
  if (!ruler) return false;
  CReport report;
  if (!OpenReportAt(report, "Deposit Slip", destination, ruler->TotalWidth())) return false;
  // A copy, so that centring the first column for the title leaves the ruler of the receipt rows
  // unchanged.
  CRepRuler centred = *ruler;
  centred.tabs[0].alignment = 'C';
  report.SetRuler(&centred);
  report.Printf("%s\n", gGlobal->Text("name").c_str());
  report.NewLine();
  const BankAccountEntry* bank = mBanks.empty() ? nullptr : &mBanks[mDepositIndex];
  report.Printf("Deposit to account %s %s\n", bank ? bank->description.c_str() : "",
                bank ? bank->bankAccountNumber.c_str() : "");
  report.NewLine();
  report.NewLine();
  auto headingRuler = std::make_unique<CRepRuler>(*ruler);
  headingRuler->SetFieldStyle(kTabUnderline | kTabOverline);
  report.SetPageHeading(std::move(headingRuler), heading);
  report.PrintPageHeading();
  report.SetRuler(ruler.get());
  OwnedRecord receipt(NewRecordForTable(kTransactionTable));
  receipt->AttachSelection(mReceipts.get());
  double total = 0, cash = 0;
  int cheques = 0;
  for (std::int32_t row : mHighlighted) {
    if (!receipt->LoadAt(row)) continue;
    const double gross = receipt->GetNumber(TransactionFields::Gross);
    total += gross;
    const std::int16_t method = std::int16_t(RawField16(*receipt, TransactionFields::PaymentMethod));
    // Cash is only totalled. Every other method, cards included, gets a row and counts in cheques.
    if (method == kPayMethCash) {
      cash += gross;
      continue;
    }
    ++cheques;
    std::string drawer = TextOf(*receipt, TransactionFields::ToFrom);
    std::string bankName = CutUTF8(TextOf(*receipt, TransactionFields::SpecialBank), kSlipBankMax);
    std::string branch = CutUTF8(TextOf(*receipt, TransactionFields::SpecialBranch), kSlipBranchMax);
    std::string account = CutUTF8(TextOf(*receipt, TransactionFields::SpecialAccount), kSlipAccountMax);
    if (method == kPayMethCreditCard) account = MaskedCardNumber(account);
    // Runs only when the receipt has no bank details of its own. The defaults of the name record
    // come first; a drawer text with three slashes then overwrites them, and one with fewer leaves
    // them. Afterwards only the first line of the drawer is kept.
    if (bankName.empty() && branch.empty() && account.empty()) {
      const std::string code = TextOf(*receipt, TransactionFields::NameCode);
      if (!code.empty()) {
        if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code)) {
          const PaymentDetails own = NameDefaultDetails(*name, method);
          bankName = own.bank;
          branch = own.branch;
          account = CutUTF8(own.accountName, NameTextMax::AccountName);
        }
      }
      DepositSlipSplitDrawer(drawer, bankName, branch, account);
      const std::size_t line = drawer.find('\r');
      if (line != std::string::npos) drawer.erase(line);
    }
    report.Printf("%s\t%s\t%s\t%s\t%s\t%$\n", drawer.c_str(), bankName.c_str(), branch.c_str(), account.c_str(),
                  TextOf(*receipt, TransactionFields::TheirRef).c_str(), gross);
  }
  report.NewLine();
  const std::string word = ChequeWord(false);
  report.Printf("Number of %ss\t\t\t\t\t%d\n", word.c_str(), cheques);
  report.NewLine();
  report.Printf("Total of %ss\t\t\t\t\t%$\n", word.c_str(), total - cash);
  report.NewLine();
  report.Printf("Total cash\t\t\t\t\t%$\n", cash - mCash);
  report.NewLine();
  CRepRuler ruled = *ruler;
  ruled.tabs[0].flags |= kTabUnderline | kTabOverline;
  ruled.tabs.back().flags |= kTabUnderline | kTabOverline;
  report.SetRuler(&ruled);
  // The cash held back is deducted but the fees are not; they follow on their own line. With the
  // amounts above, TOTAL is 9126.50 and Fees 12.50, while the journal banks 9114.00.
  report.Printf("TOTAL\t\t\t\t\t%$\n", total - mCash);
  report.SetRuler(ruler.get());
  if (!IsZeroAmount(mFee)) {
    report.NewLine();
    report.Printf("Fees\t\t\t\t\t%$\n", mFee);
  }
  // centred and ruled are declared after report and so are destroyed before it; the rulers are
  // released while they still exist.
  report.ReleaseRulers();
  const bool printed = CloseReportAt(report, destination);
  mSlipPrinted = mSlipPrinted || printed;
  return printed;
}

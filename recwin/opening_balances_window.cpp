/*
 * Offers the chart's local bank accounts in up to five fixed rows of items and turns what was
 * typed into chart changes and one journal. RunOpeningBankBalances first checks that there are
 * accounts to offer and a setup account, then runs the form. Setup fills the rows and keeps their
 * number in mFilled, which Rows uses to read the same ones back. After applies names and
 * deletions, then passes the rows through OpeningBalanceLines to a journal writer. Reconciliations
 * come last, because they need the number of the posted journal and find its lines by position.
 */
#include "recwin/opening_balances_window.h"

#include <algorithm>
#include <cmath>

#include "accounting/bank_reconciliation.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/stock_journal.h"
#include "controls/edit_text.h"
#include "dialogs/record_fields.h"
#include "foundation/exceptions.h"
#include "foundation/money.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "foundation/text_utils.h"
#include "platform/window/window_system.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

// First item of each row; code, name, balance and overdrawn follow at 1 to 4 beyond it. The step
// from 5 to 13 is wider than the later steps of 5, so the starts are listed. The second row, for
// example, has code 14, name 15, balance 16 and overdrawn 17.
constexpr std::int16_t kUse[] = {5, 13, 18, 23, 28};
constexpr std::uint16_t kHoldingAccountFlag = 0x0002;
constexpr std::int16_t kPost = 1, kPre1 = 4, kPre2 = 33;

std::int16_t UseItem(int row) { return kUse[row]; }
std::int16_t CodeItem(int row) { return std::int16_t(kUse[row] + 1); }
std::int16_t NameItem(int row) { return std::int16_t(kUse[row] + 2); }
std::int16_t BalanceItem(int row) { return std::int16_t(kUse[row] + 3); }
std::int16_t OverdrawnItem(int row) { return std::int16_t(kUse[row] + 4); }

std::int16_t FirstOpenPeriod() { return CPeriods::Installed()->FirstOpenPeriod(); }

// Line sort of the journal (1-based) gets Statement = the reconciliation that records it.
void MarkReconciled(std::int32_t journal, std::int32_t sort, std::int32_t statement) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  CSelection* lines = line->Selection();
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(journal)) != noErr) return;
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    if (!line->LoadAt(i) || RawField16(*line, DetailFields::Sort) != sort) continue;
    // The lock is taken before the field changes and released after the write. A failed write
    // throws, so the caller does not go on to the next account.
    line->ReadWithLock();
    SetField32(*line, DetailFields::Statement, std::uint32_t(statement));
    if (line->Write() != noErr) throw Exception("a reconciled bank line could not be written");
    lines->UnlockCurrentRecord();
    return;
  }
}

// The UTF-8 text cut to at most so many bytes without splitting a character.
std::string CutUtf8(const std::string& text, std::size_t most) {
  if (text.size() <= most) return text;
  // Bytes 0x80 to 0xBF continue a character, so the cut moves back while the first byte left out
  // is one of them. With a limit of 63 and a two-byte character at offsets 62 and 63, 62 bytes
  // remain.
  std::size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

// Each amount also goes into total with its sign turned, so the journal sums to zero: 1000 and an
// overdrawn 250 give 1000, -250 and a balancing -750. The balancing line must stay last, because
// After takes the gross from it and leaves it out of the reconciliations.
std::vector<OpeningBalanceLine> OpeningBalanceLines(const std::vector<OpeningBalanceRow>& rows,
                                                    const std::string& setupAccount) {
  std::vector<OpeningBalanceLine> lines;
  double total = 0;
  for (const OpeningBalanceRow& row : rows) {
    if (!row.use || IsZeroAmount(row.balance)) continue;
    lines.push_back({row.code, "Opening Balance", row.overdrawn ? -row.balance : row.balance});
    total += row.overdrawn ? row.balance : -row.balance;
  }
  if (lines.empty()) return lines;
  lines.push_back({setupAccount, "To opening bank bals", total});
  return lines;
}

std::vector<std::string> OpeningBankAccounts() {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  std::vector<std::string> codes;
  CSelection* all = account->Selection();
  all->SelectAll();
  all->SortByField(1, AccountFields::Code, kDirectionAscending);
  // The limit counts accounts accepted, not records visited, so a skipped account uses up no row.
  // As the selection is sorted, the lowest codes win.
  for (std::int32_t i = 0; i < all->Count() && codes.size() < std::size_t(kOpeningBalanceRows); ++i) {
    if (!account->LoadAt(i)) continue;
    if (RawField16(*account, AccountFields::System) != TwoCharCode('B', 'K')) continue;
    if (RawField16(*account, AccountFields::Flags) & kHoldingAccountFlag) continue;
    if (!ShortText(*account, AccountFields::Currency).empty()) continue;
    codes.push_back(ShortText(*account, AccountFields::Code));
  }
  return codes;
}

std::string SetupAccountCode() {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  if (SelectText(*account, AccountFields::Code, "SETUP@") == 0) return {};
  CSelection* found = account->Selection();
  // The search text ends in a wildcard and may find several accounts; sorting makes position 0 the
  // lowest code.
  found->SortByField(1, AccountFields::Code, kDirectionAscending);
  return account->LoadAt(0) ? ShortText(*account, AccountFields::Code) : std::string();
}

void COpeningBalForm::Setup(void*) {
  const std::vector<std::string> codes = OpeningBankAccounts();
  mFilled = int(codes.size());
  for (int row = 0; row < kOpeningBalanceRows; ++row) {
    if (row < mFilled) {
      OwnedRecord account = NewRecordOnSelection(kAccountTable);
      SelectText(*account, AccountFields::Code, codes[std::size_t(row)]);
      SetTextString(CodeItem(row), codes[std::size_t(row)]);
      SetTextString(NameItem(row), account->LoadAt(0) ? ShortText(*account, AccountFields::Description) : "");
      SetChecked(UseItem(row), true);
      LimitField(*this, NameItem(row), 63, 0);
      if (auto* balance = dynamic_cast<CXEditText*>(GetPane(BalanceItem(row)))) {
        // The pane takes no negative amounts, since the overdrawn tick carries the sign.
        balance->minimum = 0;
        balance->maximum = 99999999999.99;
      }
      continue;
    }
    for (std::int16_t item : {NameItem(row), BalanceItem(row)}) {
      DisableItem(item);
      HideItem(item);
    }
    for (std::int16_t item : {UseItem(row), OverdrawnItem(row), CodeItem(row)}) HideItem(item);
  }
  HideItem(kPost);
  ShowItem(kPre1);
  ShowItem(kPre2);
  if (window && window->hwnd && gWindowSystem) {
    // The height follows the rows in use: three accounts need 157 + 27 * 3 = 238 units before
    // scaling. SetWindowPos takes outer sizes, so the difference between window and client
    // rectangle is added for the frame.
    const int height = int(std::ceil((157 + 27 * mFilled) * scale)), width = int(std::ceil(592 * scale));
    const Rect now = gWindowSystem->GetWindowRect(window->hwnd);
    const Rect client = gWindowSystem->GetClientRect(window->hwnd);
    gWindowSystem->SetWindowPos(window->hwnd, 0, 0, 0, width + now.Width() - client.Width(),
                                height + now.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The tick box itself is left out, so that a row switched off can be ticked again.
void COpeningBalForm::EnableRow(int row) {
  const bool on = IsSet(UseItem(row));
  for (std::int16_t item : {CodeItem(row), NameItem(row), BalanceItem(row), OverdrawnItem(row)})
    on ? EnableItem(item) : DisableItem(item);
}

void COpeningBalForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  for (int row = 0; row < kOpeningBalanceRows; ++row)
    if (item == UseItem(row)) EnableRow(row);
}

// Unticked rows are returned too, because After needs their codes to delete the accounts.
std::vector<OpeningBalanceRow> COpeningBalForm::Rows() {
  std::vector<OpeningBalanceRow> rows;
  for (int row = 0; row < mFilled; ++row) {
    OpeningBalanceRow r;
    r.code = GetTextString(CodeItem(row)).substr(0, 7);
    r.name = CutUtf8(GetTextString(NameItem(row)), 63);
    r.use = IsSet(UseItem(row));
    r.overdrawn = IsSet(OverdrawnItem(row));
    r.balance = GetFloat(BalanceItem(row));
    rows.push_back(r);
  }
  return rows;
}

void COpeningBalForm::After() {
  const std::vector<OpeningBalanceRow> rows = Rows();
  const std::int16_t period = FirstOpenPeriod();
  const Date1904 date = CPeriods::Installed()->EndDate(period);
  for (const OpeningBalanceRow& row : rows) {
    if (row.code.empty()) continue;
    if (!row.use) {
      // The account and its ledgers leave the chart.
      OwnedRecord account = NewRecordOnSelection(kAccountTable);
      if (SelectText(*account, AccountFields::Code, row.code) > 0) account->Selection()->DeleteSelection();
      OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
      // The dash closes the account code, so dropping BANK1 does not also take the ledgers of a
      // BANK10.
      if (SelectText(*ledger, LedgerFields::Concat, row.code + "-@") > 0) ledger->Selection()->DeleteSelection();
      continue;
    }
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    if (SelectText(*account, AccountFields::Code, row.code) > 0 && account->LoadAt(0)) {
      account->SetTextFromString(AccountFields::Description, row.name, 64);
      account->Write();
    }
  }
  const std::string setup = SetupAccountCode();
  const std::vector<OpeningBalanceLine> lines = OpeningBalanceLines(rows, setup);
  // Without a balance or a setup account no journal is written, but the renames and deletions
  // above still stand.
  if (!lines.empty() && !setup.empty()) {
    SJournalHeader header;
    header.description = "Opening Bank Balances";
    header.date = date;
    header.period = period;
    CJournalWriter writer(header);
    for (const OpeningBalanceLine& line : lines)
      SetTextField(writer.AddLine(line.account, line.amount, 0), DetailFields::Description, line.description);
    CTransaction& journal = writer.Journal();
    // The gross is the net of the balances without its sign: 1000 less an overdrawn 250 gives 750.
    SetMoneyField(journal, TransactionFields::Gross, std::fabs(lines.back().amount));
    SetField32(journal, TransactionFields::DueDate, date);
    const std::int32_t written = writer.Write();
    // A balance starts its account's reconciliations only once the journal that sets it is
    // posted: a journal that does not post leaves neither itself nor a finished statement.
    if (writer.PostOrDelete()) {
      this->journal = written;
      StSessionTransaction transaction(kTransFinaliseReconciliation);
      // Journal lines count from 1 and the vector from 0. Stopping short of LineCount leaves out
      // the setup line: two balances make three lines, and i takes 1 and 2.
      for (std::int32_t i = 1; i < writer.LineCount(); ++i) {
        const OpeningBalanceLine& line = lines[std::size_t(i - 1)];
        ReconciliationParams params;
        params.account = line.account;
        params.date = date;
        // The closing balance keeps the line's sign, so an overdrawn account closes below zero.
        params.closing = line.amount;
        MarkReconciled(written, i, SaveReconciliationRecord(params, true));
      }
    }
  }
  CForm::After();
}

bool RunOpeningBankBalances() {
  if (SetupAccountCode().empty() || OpeningBankAccounts().empty()) return false;
  Str255 date = {0};
  FormatDateDefault(CPeriods::Installed()->EndDate(FirstOpenPeriod()), date);
  ParamText(date, nullptr, nullptr, nullptr);
  return RunModalForm(new COpeningBalForm, kOpeningBalancesForm, nullptr, nullptr);
}

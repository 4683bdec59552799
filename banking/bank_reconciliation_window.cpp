/*
 * Runs a bank reconciliation as two modal windows in turn: a set-up dialog that fills in the
 * ReconciliationParams, then a window where candidate lines are ticked against the bank's
 * statement. RunBankReconciliation keeps the params and the outcome on its stack and hands
 * pointers to the windows. In the second window the marks live in one CReconciliationMarking, and
 * the candidate list, the statement facsimile and the totals are rebuilt from it through
 * ShowMarks. The panes report clicks through callbacks set in InstallListPane. Both saving for
 * later and finishing go through After, told apart by a flag.
 */
#include "banking/bank_reconciliation_window.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "accounting/allocation_records.h"
#include "accounting/cancel_transaction.h"
#include "controls/popup.h"
#include "controls/toolbar.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/sounds.h"
#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "dialogs/choice_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/selection_sum_window.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction_type_names.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

// The item numbers of three forms follow, and they overlap: 8 is E_OPEN in the set-up dialog and
// T_PROCESS in the reconciliation window. A number has a meaning only together with its own
// window.
enum : std::int16_t {
  M_BANK = 1, E_DATE = 2, B_OK_SETUP = 6, E_PAGE = 7, E_OPEN = 8, E_CLOSE = 10, C_UNPOSTED = 13, B_CHANGE = 14,
  B_OLD = 15, B_ACTION = 16
};
enum : std::int16_t { E_NEW_OPENING = 1 };
enum : std::int16_t {
  T_OPEN = 7, T_PROCESS = 8, T_CALC = 9, T_CLOSE = 10, T_DIFF = 11, T_BANK = 12, T_DATE = 13, L_RECON = 14,
  B_DIVIDER = 15, L_LIST = 16, B_OK = 18, B_SUMMARY = 20, B_SAVE = 21, B_STARTOVER = 22, B_RECON = 23, B_ARROW = 24, T_ARROW = 25,
  T_RECON = 26
};

// The record toolbar's tools and the commands the window carries out.
constexpr std::int16_t kRecordTools = 96;
// The document's default bank accounts of new payments and of new receipts.
constexpr char kPaymentsBankSlot[] = "preferredBank";
constexpr char kReceiptsBankSlot[] = "preferredBankForReceipts";
constexpr std::int32_t kClearCommand = 21, kCancelTransactionCommand = 2015, kSumSelectionCommand = 3023;
// The toolbar's least height: the rows above this many pixels.
constexpr std::int32_t kToolbarLeast = 55;

// The width of the Type column in both lists, passed to TransactionTypeName with the code; keep it
// equal to the columns in InstallListPane.
constexpr std::int16_t kTypeColumnWidth = 48;
// The upper end is the largest 16-bit signed number, so the page number survives the cast to
// std::int16_t when the set-up dialog is accepted.
constexpr std::int32_t kLeastStatement = 1, kMostStatement = 32767;
constexpr double kMostAmount = 99999999999.99;
constexpr std::int16_t kSpaceChar = ' ', kReturnChar = 13, kEnterChar = 3;
// The FORM's kind of list items: the divider button is made a pane of the window's own.
constexpr std::int16_t kListItemKind = 11;
// Neither list gets shorter than this when the divider moves.
constexpr std::int32_t kLeastListHeight = 101;
// The column set of BankRecs lists: Account, Statement, Date, Closing.
constexpr std::int16_t kOldReconciliationColumns = 523;

std::string TypeText(std::uint16_t code) {
  Str255 name = {0};
  TransactionTypeName(code, name, kTypeColumnWidth);
  return PStrToString(name);
}

// The rows a list shows whole.
std::int32_t VisibleRows(const CEditList& list) {
  // A list 101 pixels high with 16-pixel rows gives 6. The inner max avoids a division by zero
  // while no row height is set, the outer one keeps a page at one row or more.
  return std::max<std::int32_t>(1, list.frame.Height() / std::max<std::int32_t>(list.rowHeight, 1));
}

// The list's first shown row moved by amount (down when positive), within its rows.
bool ScrollRows(CEditList& list, std::int32_t amount) {
  const std::int32_t last = std::max<std::int32_t>(0, list.rowCount - VisibleRows(list));
  // With 20 rows and 6 in view, last is 14, so moving 6 down from row 12 stops at 14. An amount of
  // 0 only brings the first row back into range, which MoveDivider relies on after a resize.
  const std::int32_t first = std::clamp(list.firstVisibleRow + amount, 0, last);
  if (first != list.firstVisibleRow) {
    list.firstVisibleRow = first;
    list.Refresh();
  }
  return true;
}

// A negative key state has its top bit set, which means the key is down. This asks for the state
// at the moment of the call, not at the time of an event.
bool ControlHeld() { return gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0; }

// Ctrl with a click or key: a replayed event carries its own modifier bits.
bool ControlWith(const CMachineEvent& event) {
  return event.synthesised ? (event.modifiers & 8) != 0 : IsModifierDown(event, 2);
}

// Anything under half a cent counts as zero and shows blank. StatementCells relies on this to
// leave one of its two amount columns empty.
std::string AmountOrEmpty(double amount) { return std::fabs(amount) < 0.005 ? std::string() : MoneyText(amount); }

// Builds one CEditLine per row; the position of a text in the vector returned by cells is its
// column number.
template <typename Cells>
std::vector<std::unique_ptr<CEditLine>> LinesOf(std::size_t count, const Cells& cells) {
  std::vector<std::unique_ptr<CEditLine>> lines;
  for (std::size_t row = 0; row < count; ++row) {
    auto line = std::make_unique<CEditLine>();
    const std::vector<std::string> texts = cells(row);
    for (std::size_t c = 0; c < texts.size(); ++c) line->SetText(std::int32_t(c), texts[c]);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

// The order and number of these eight texts must match the columns given to the candidate list in
// InstallListPane, since they are placed by position.
std::vector<std::string> CandidateCells(const CReconciliationMarking& marking, std::size_t candidate) {
  const ReconciliationRowText& text = marking.Text(candidate);
  return {marking.IsMarked(candidate) ? "\u2022" : "", TypeText(text.type), text.date, text.description,
          text.analysis, text.status, text.reference, MoneyText(marking.Line(candidate).amount)};
}

// Row counts positions in Statement(), whose entries are candidate numbers: texts and amount are
// looked up by candidate, the running balance by row. An amount of -25 leaves Deposit blank and
// shows 25 under Withdrawal. The nine texts match the facsimile's columns by position.
std::vector<std::string> StatementCells(const CReconciliationMarking& marking, std::size_t row) {
  const std::size_t candidate = marking.Statement()[row];
  const ReconciliationRowText& text = marking.Text(candidate);
  const double amount = marking.Line(candidate).amount;
  return {TypeText(text.type), text.date,          text.description,       text.analysis,
          text.status,         text.reference,     AmountOrEmpty(std::max(amount, 0.0)),
          AmountOrEmpty(std::max(-amount, 0.0)), MoneyText(marking.StatementBalance(row))};
}

// ---- The set-up dialog ----

bool CBankPreRecWindow::Before(void* parameter) {
  mSetup = static_cast<CBankPreRec*>(parameter);
  if (auto* banks = dynamic_cast<CPopup*>(GetPane(M_BANK)); banks && mSetup) {
    banks->DeleteAllItems();
    // The popup is filled in the order of Banks(), so item n stands for bank n - 1; ShowDefaults
    // and ItemHit both convert on that basis. It has to be filled before ShowDefaults selects an
    // item.
    for (const BankAccountEntry& bank : mSetup->Banks()) banks->AppendLiteralItem(bank.popupText);
  }
  EnableItem(B_CHANGE);
  EnableItem(B_OLD);
  LimitFieldRange(*this, E_PAGE, kLeastStatement, kMostStatement);
  LimitFieldRange(*this, E_CLOSE, -kMostAmount, kMostAmount);
  ShowDefaults();
  const bool opened = CForm::Before(parameter);
  SelectItem(E_DATE);
  return opened;
}

// Writes the whole dialog again from mSetup, whose state decides what is enabled. A date or
// closing amount typed but not yet handed over by After is overwritten.
void CBankPreRecWindow::ShowDefaults() {
  if (!mSetup) return;
  SetPopupItem(M_BANK, std::int16_t(mSetup->BankIndex() + 1));
  const ReconciliationParams& params = mSetup->Params();
  SetDate(E_DATE, params.date);
  SetLong(E_PAGE, params.statement);
  SetFloat(E_OPEN, params.opening);
  SetFloat(E_CLOSE, params.closing);
  SetTextString(B_OK_SETUP, mSetup->OKTitle());
  SetTextString(B_OLD, mSetup->OldTitle());
  SetChecked(C_UNPOSTED, mSetup->IncludeUnposted());
  // An old reconciliation is viewed as it was finalised; only an undated one's date can be put right.
  const bool old = mSetup->ShowingOld();
  for (std::int16_t item : {E_PAGE, E_CLOSE, C_UNPOSTED, B_CHANGE}) old ? DisableItem(item) : EnableItem(item);
  // An infinite opening balance is how an undated old reconciliation is recognised here; its date
  // field stays enabled while the others are locked.
  old && !std::isinf(params.opening) ? DisableItem(E_DATE) : EnableItem(E_DATE);
  if (old) {
    ShowItem(B_ACTION);
    EnableItem(B_ACTION);
  } else {
    HideItem(B_ACTION);
  }
}

// One button does two jobs: while an old reconciliation is shown it returns to a new one,
// otherwise it offers the old ones to choose from.
void CBankPreRecWindow::LoadOld() {
  if (mSetup->ShowingOld()) {  // New: back to a new reconciliation of the account
    mSetup->BankChosen(mSetup->BankIndex());
    return ShowDefaults();
  }
  const std::vector<FinalisedReconciliation> old = mSetup->OldReconciliations(ControlHeld());
  if (old.empty()) return;
  const int chosen = ChooseOldReconciliation(old);
  // Covers the -1 of a cancelled choice as well as an index past the end; the dialog then stays as
  // it was.
  if (chosen < 0 || std::size_t(chosen) >= old.size()) return;
  mSetup->LoadOld(old[std::size_t(chosen)]);
  ShowDefaults();
}

void CBankPreRecWindow::ChangeOpening() {
  if (!CheckPrivilege(kChangeOpeningPrivilege, false)) return;
  // The small dialog edits this local copy through the pointer. The field on screen changes only
  // when that dialog is accepted and mSetup takes the figure, and it then shows what mSetup holds.
  double opening = mSetup->Params().opening;
  if (RunModalForm(new CBankRecChangeOWindow, kChangeOpeningForm, &opening, nullptr) && mSetup->ChangeOpening(opening))
    SetFloat(E_OPEN, mSetup->Params().opening);
}

void CBankPreRecWindow::OfferClear() {
  CPane* button = GetPane(B_ACTION);
  if (!button) return;
  auto* menu = new CContextMenu;
  constexpr std::int32_t kClearFromHere = 1;
  menu->AppendItem("Clear all reconciliations from this one...", kClearFromHere, 0);
  // The menu opens at the lower left corner of the button. It is disposed of before the choice is
  // acted on, so only the returned number is used afterwards.
  const std::int32_t chosen = menu->Show(button->LocalToScreen({button->frame.left, button->frame.bottom}));
  menu->Dispose();
  if (chosen != kClearFromHere || !mSetup->ClearFromThisOne()) return;
  // Choosing the same bank again sets up the account afresh after the clearing, and ShowDefaults
  // then shows the result. If nothing was cleared, the dialog is left alone.
  mSetup->BankChosen(mSetup->BankIndex());
  ShowDefaults();
}

// Offers the records in a choice list and returns the index in old of the one chosen, or -1 when
// the list is cancelled, when not exactly one record remains chosen or when it cannot be loaded.
// The caller must pass at least one entry, because the first search is what starts the selection.
int ChooseOldReconciliation(const std::vector<FinalisedReconciliation>& old) {
  OwnedRecord record = NewRecordOnSelection(kBankRecsTable);
  CSelection* offered = record->Selection();
  for (std::size_t i = 0; i < old.size(); ++i)
    offered->Search(i == 0 ? kSearchNew : kSearchAdd, BankRecsFields::SequenceNumber, kRelationEqual,
                    std::intptr_t(old[i].sequence));
  ChoiceRequest request;
  request.candidates = offered;
  request.record = record.get();
  request.columnSet = kOldReconciliationColumns;
  if (!RunChoiceList(request, kChoicesForm) || offered->Count() != 1 || !record->LoadAt(0)) return -1;
  // The choice is matched back by sequence number, not by position, so the list may show the
  // records in another order than old.
  const auto sequence = std::int32_t(offered->CurrentSequenceNumber());
  for (std::size_t i = 0; i < old.size(); ++i)
    if (old[i].sequence == sequence) return int(i);
  return -1;
}

bool CBankRecChangeOWindow::Before(void* parameter) {
  mOpening = static_cast<double*>(parameter);
  LimitFieldRange(*this, E_NEW_OPENING, -kMostAmount, kMostAmount);
  if (mOpening) SetFloat(E_NEW_OPENING, *mOpening);
  return CForm::Before(parameter);
}

// Writes straight into the caller's double, which must therefore stay alive until the dialog has
// closed.
void CBankRecChangeOWindow::After() {
  if (mOpening) *mOpening = GetFloat(E_NEW_OPENING);
  CForm::After();
}

void CBankPreRecWindow::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == M_BANK && mSetup) {
    // Popup items count from 1 and banks from 0: item 3 is Banks()[2].
    mSetup->BankChosen(std::size_t(GetPopupItem(M_BANK) - 1));
    ShowDefaults();
  }
  if (item == C_UNPOSTED && mSetup) mSetup->IncludeUnpostedSwitched(IsSet(C_UNPOSTED), false);
  // The handlers below use mSetup without testing it, so this return has to stay ahead of them.
  if (!mSetup) return;
  if (item == B_OLD) LoadOld();
  if (item == B_CHANGE) ChangeOpening();
  if (item == B_ACTION) OfferClear();
}

void CBankPreRecWindow::After() {
  // Nothing typed reaches mSetup before this call. When it refuses, the base class's After is
  // skipped and the dialog stays open with its fields as they are.
  if (!mSetup || !mSetup->After(GetDate(E_DATE), GetFloat(E_CLOSE), std::int16_t(GetLong(E_PAGE)))) {
    valid = false;  // another user reconciles the account: choose another or cancel
    return;
  }
  CForm::After();
}

// ---- The lists ----

bool CReconListPane5::DoClick(Point point, const CMachineEvent& event) {
  // Rows are candidate numbers. A click on a row either highlights it (Select tool) or ticks it
  // (reconcileMode); a click below the last row goes to the base class.
  const CellRef cell = CellAt(point);
  if (cell.row < 0 || cell.row >= rowCount) return CEditCList::DoClick(point, event);
  // With rows 2 and 5 highlighted, a plain click on 5 leaves only 5, while Ctrl with the click
  // takes 5 out and leaves 2. Rows are kept in the order they were clicked, and the commands that
  // work on one transaction take the first.
  if (!reconcileMode) {
    const auto at = std::find(highlighted.begin(), highlighted.end(), cell.row);
    if (!ControlWith(event)) highlighted.clear();
    if (at != highlighted.end() && ControlWith(event)) {
      highlighted.erase(at);
    } else {
      highlighted.push_back(cell.row);
    }
    focusRow = cell.row;
    currentCell = {0, cell.row};
    InvalidateRect(frame);
    return true;
  }
  // The list takes the keys from here on (the space bar, Ctrl+1, Ctrl+0).
  if (gGopher != this) BecomeTarget();
  // Set before ToggleMark, because ticking refills the list and ShowCandidates puts back whatever
  // focusRow holds at that time.
  focusRow = cell.row;
  ToggleMark(cell.row, ControlWith(event));
  return true;
}

// Claims Ctrl+1 and Ctrl+0 for the list, where DoKeyDown switches the sounds; without Ctrl the
// digits are not claimed.
bool CReconListPane5::TakesKeyFirst(std::uint32_t virtualKey) {
  return (virtualKey == '1' || virtualKey == '0') && gWindowSystem && gWindowSystem->GetKeyState(VK_CONTROL) < 0;
}

void CReconListPane5::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Ctrl+1 turns the tick sound on or off, Ctrl+0 the untick sound.
  if ((character == '1' || character == '0') && (ControlWith(event) || ControlHeld())) {
    SwitchReconciliationSound(character == '1');
    return;
  }
  if (character == kSpaceChar && reconcileMode && focusRow >= 0 && focusRow < rowCount) {
    // The focused row is toggled first and the focus then moves down, so pressing the space bar
    // repeatedly ticks successive lines. On the last row the focus stays, and a further press
    // toggles that row back.
    ToggleMark(focusRow, ControlWith(event));
    if (focusRow + 1 < rowCount) ++focusRow;
    return;
  }
  if ((character == kDownArrowChar || character == kUpArrowChar) && rowCount > 0) {
    // The clamp also handles a list without a focus: from -1, Down gives 0, and Up gives -2, which
    // becomes 0.
    focusRow = std::clamp(focusRow + (character == kDownArrowChar ? 1 : -1), 0, rowCount - 1);
    currentCell = {0, focusRow};
    RevealCurrentCell();
    InvalidateRect(frame);
    return;
  }
  // Nothing here is edited: Return and Enter press the window's default button (Finish).
  if ((character == kReturnChar || character == kEnterChar) && form) {
    form->HitDefaultButton();
    return;
  }
  CEditCList::DoKeyDown(character, event);
}

bool CReconListPane5::ScrollWheel(bool, std::int32_t amount) { return ScrollRows(*this, amount); }
// A page is the number of whole rows in view: with 6 showing from row 0, PageDown starts at row 6,
// and ScrollRows stops it at the end of the list.
void CReconListPane5::PageUp() { ScrollRows(*this, -VisibleRows(*this)); }
void CReconListPane5::PageDown() { ScrollRows(*this, VisibleRows(*this)); }
bool CStatementFacsimile::ScrollWheel(bool, std::int32_t amount) { return ScrollRows(*this, amount); }

void CListDivider::Draw(const Rect&) {
  static const std::string kGrip = "\u22EF";
  DrawText(kGrip.data(), std::int16_t(kGrip.size()), frame, 'C');
}

// Nothing moves during the drag: the press is only remembered, and DoMouseUp passes on the whole
// distance at once.
bool CListDivider::DoClick(Point, const CMachineEvent&) {
  mPressed = true;
  // The start comes from gLatestMouse and is later subtracted from event.where, so the two must be
  // in the same coordinates.
  mPressedAt = gLatestMouse.y;
  return true;
}

void CListDivider::DoMouseUp(const CMachineEvent& event) {
  // A release without a press on the divider is ignored, and a press and release at the same
  // height moves nothing.
  if (!mPressed) return;
  mPressed = false;
  if (moved && event.where.y != mPressedAt) moved(event.where.y - mPressedAt);
}

// One row at a time can be highlighted here, unlike in the candidate list; ClearStatementRow acts
// on it.
bool CStatementFacsimile::DoClick(Point point, const CMachineEvent& event) {
  const CellRef cell = CellAt(point);
  if (cell.row < 0 || cell.row >= rowCount) return CEditCList::DoClick(point, event);
  highlightedRow = cell.row;
  currentCell = {0, cell.row};
  InvalidateRect(frame);
  return true;
}

void CStatementFacsimile::ShowContextMenu(Point point, const CMachineEvent& event) {
  // The click is carried out first so that the menu's Clear applies to the row under the pointer
  // and not to one highlighted earlier.
  DoClick(point, event);
  if (highlightedRow < 0 || !clear) return;
  auto* menu = new CContextMenu;
  menu->AppendItem("Clear", kClearCommand, 0);
  const std::int32_t chosen = menu->Show(LocalToScreen(point));
  menu->Dispose();
  if (chosen == kClearCommand) clear();
}

void CReconListPane5::ToggleMark(std::int32_t row, bool group) {
  // A group makes Marked ask a question, so in a headless run Ctrl is dropped and just the one row
  // is toggled.
  if (toggled) toggled(row, group && !HeadlessFlag);
}

// ---- The reconciliation window ----

CPane* CBankRec5::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_LIST) {
    mCandidates = new CReconListPane5;
    mCandidates->SetupEditList(window, this, this, this, spec.bounds,
                               MakeGridColumns({{"OK", 23}, {"Type", 48}, {"Date", 80}, {"Description", 114}, {"Analysis", 51},
                                        {"Stat", 27}, {"Reference", 77}, {"Amount", 80}}),
                               3, 0, item);
    // Rows come only from the marking: a line added by hand would have no candidate behind it.
    mCandidates->canAddLines = false;
    mCandidates->toggled = [this](std::int32_t row, bool group) { Marked(row, group); };
    return mCandidates;
  }
  if (item == L_RECON) {
    mFacsimile = new CStatementFacsimile;
    mFacsimile->SetupEditList(window, this, this, this, spec.bounds,
                              MakeGridColumns({{"Type", 48}, {"Date", 80}, {"Description", 114}, {"Analysis", 51}, {"Stat", 27},
                                       {"Reference", 77}, {"Deposit", 80}, {"Withdrawal", 80}, {"Balance", 80}}),
                              2, 0, item);
    mFacsimile->canAddLines = false;
    mFacsimile->clear = [this] { ClearStatementRow(); };
    return mFacsimile;
  }
  if (item == B_DIVIDER) {
    mDivider = new CListDivider;
    mDivider->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()),
                       spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
    mDivider->wantsClicks = true;
    mDivider->moved = [this](std::int32_t distance) { MoveDivider(distance); };
    return mDivider;
  }
  return CForm::InstallListPane(spec, item);
}

void CBankRec5::ItemHook(FormItemSpec& spec) {
  // The changed kind is what brings the divider to InstallListPane, where its pane is made.
  if (spec.itemID == "B_DIVIDER") spec.kind = kListItemKind;
}

// Shifts the border between the two lists; a positive distance moves it down. The facsimile gains
// at its bottom edge what the candidate list loses at its top, so the total height stays the same.
void CBankRec5::MoveDivider(std::int32_t distance) {
  if (!mFacsimile || !mCandidates || !mDivider) return;
  // A move that would make either list too short is refused whole, not shortened: a facsimile 150
  // high accepts -49 (leaving 101) but ignores -60.
  if (mFacsimile->frame.Height() + distance < kLeastListHeight || mCandidates->frame.Height() - distance < kLeastListHeight)
    return;
  mFacsimile->ChangeSize({0, 0, 0, distance}, true);
  mDivider->ChangeSize({0, distance, 0, distance}, true);
  mCandidates->ChangeSize({0, distance, 0, 0}, true);
  // Both lists need new first rows for their new heights: ShowStatement goes to the newest tick
  // again, and the zero scroll corrects a first row that is now out of range.
  ShowStatement();
  ScrollRows(*mCandidates, 0);
}

void CBankRec5::Setup(void* parameter) {
  auto* run = static_cast<ReconciliationRun*>(parameter);
  const ReconciliationParams* params = run->params;
  mOutcome = run->outcome;
  // The Show methods return without doing anything until this exists, so Setup has to run before
  // Before.
  mMarking = std::make_unique<CReconciliationMarking>(*params);
  mOld = params->oldReconciliation != 0;
  // Kept so that Dispose can put them back, since a new transaction made from this window
  // overwrites both defaults.
  mPaymentsBank = gGlobal->Text(kPaymentsBankSlot);
  mReceiptsBank = gGlobal->Text(kReceiptsBankSlot);
  if (mOld)
    for (std::int16_t item : {B_OK, B_SAVE, B_STARTOVER, B_ARROW, T_ARROW}) DisableItem(item);
  const bool readOnlyDocument = readOnly || DocumentHooks().IsReadOnly();
  if (readOnlyDocument) {
    DisableItem(B_OK);
    DisableItem(B_SAVE);
    DisableItem(B_RECON);
    // With reconcileMode off, a click highlights a line instead of ticking it.
    if (mCandidates) mCandidates->reconcileMode = false;
  }
  BankAccountEntry bank;
  std::string heading = params->account;
  if (FindBankAccount(params->account, bank)) heading += ": " + bank.description;
  SetTextString(T_BANK, heading);
  SetTextString(T_DATE, "Page " + std::to_string(params->statement) + ", transactions entered before: " +
                            ShortDateText(params->date));
}

bool CBankRec5::Before(void* parameter) {
  // The lists and totals are filled before the base class's Before, and the focus goes to the
  // candidate list last, so that the space bar works at once.
  ShowCandidates();
  ShowStatement();
  ShowTotals();
  const bool opened = CForm::Before(parameter);
  // Nothing can be ticked in a read-only document or window: it starts with the Select tool,
  // whose record commands still look at the lines.
  if (!mOld && (readOnly || DocumentHooks().IsReadOnly())) ChooseSelectTool(true);
  if (mCandidates) {
    SelectItem(L_LIST);
    mCandidates->BecomeTarget();
  }
  return opened;
}

void CBankRec5::ShowTotals() {
  if (!mMarking) return;
  SetTextString(T_OPEN, MoneyText(mMarking->Params().opening));
  SetTextString(T_PROCESS, MoneyText(mMarking->Processed()));
  SetTextString(T_CALC, MoneyText(mMarking->CalculatedClosing()));
  SetTextString(T_CLOSE, MoneyText(mMarking->Params().closing));
  SetTextString(T_DIFF, MoneyText(mMarking->Difference()));
}

void CBankRec5::ShowCandidates() {
  if (!mCandidates || !mMarking) return;
  // SetLines replaces the lines, so the focused row is carried across; otherwise the keyboard user
  // would lose the place after each tick.
  const std::int32_t focus = mCandidates->focusRow;
  mCandidates->SetLines(LinesOf(mMarking->Count(), [this](std::size_t i) { return CandidateCells(*mMarking, i); }));
  mCandidates->focusRow = focus;
}

void CBankRec5::ShowStatement() {
  if (!mFacsimile || !mMarking) return;
  mFacsimile->SetLines(
      LinesOf(mMarking->Statement().size(), [this](std::size_t row) { return StatementCells(*mMarking, row); }));
  // The newest tick shows at the bottom.
  const std::int32_t visible = mFacsimile->rowHeight > 0 ? mFacsimile->frame.Height() / mFacsimile->rowHeight - 1 : 0;
  // The count in view is taken one row short: at 101 pixels and 16-pixel rows it is 5, so 12 lines
  // start at row 7 and the last one is well inside the pane.
  mFacsimile->firstVisibleRow = std::max<std::int32_t>(0, mFacsimile->rowCount - std::max<std::int32_t>(visible, 1));
  mFacsimile->InvalidateRect(mFacsimile->frame);
}

// One tick can change the statement's rows and balances as well as the totals, so all of it is
// rebuilt, not just the row concerned.
void CBankRec5::ShowMarks() {
  ShowCandidates();
  ShowStatement();
  ShowTotals();
  if (mCandidates) mCandidates->InvalidateRect(mCandidates->frame);
}

// True means the tick may go ahead, not that the hold is gone; only a user who declines the
// question gets false.
bool CBankRec5::CheckHold(std::size_t candidate) {
  if (!mMarking->IsHeld(candidate)) return true;
  if (AskAlert("Take transaction off hold?",
               "This transaction is on hold. In order to reconcile it, it must be taken off hold (so that it can be "
               "posted).",
               "Take off hold", "Cancel") != 1)
    return false;
  // Another user holding the transaction leaves it held; the line is ticked all the same.
  if (!mMarking->TakeOffHold(candidate))
    AlertLockedRecord("Can't change hold", "Another user has exclusive write access to the transaction", 2);
  return true;
}

void CBankRec5::Marked(std::int32_t row, bool group) {
  if (!mMarking || mOld || row < 0 || std::size_t(row) >= mMarking->Count()) return;
  const auto candidate = std::size_t(row);
  // A toggle always goes to the opposite of the present mark. Only ticking is checked for a hold;
  // unticking needs no question.
  const bool on = !mMarking->IsMarked(candidate);
  if (on && !CheckHold(candidate)) {
    ShowMarks();
    return PlayReconciliationSound(false);  // a refused tick sounds as an untick
  }
  // The clicked line is marked before the group question, so "Just this one" needs nothing
  // further.
  mMarking->SetMark(candidate, on);
  bool refused = false;
  if (group && AskAlert(on ? "Reconcile group?" : "Unreconcile group?",
                        std::string("Do you want to ") + (on ? "" : "un") +
                            "mark all transactions with the same analysis value as this one?",
                        "Mark Group", "Just this one") == 1) {
    // Stops at the first held line the user declines, without undoing earlier ones. For a group of
    // 3, 5 and 8 with 5 declined, 3 stays ticked, 8 is not reached and the untick sound plays.
    for (std::size_t other : mMarking->Group(candidate, on)) {
      if (on && !CheckHold(other)) {
        refused = true;
        break;
      }
      mMarking->SetMark(other, on);
    }
  }
  ShowMarks();
  PlayReconciliationSound(on && !refused);
}

bool CBankRec5::PrintSummary() {
  // Ctrl held: the ticked lines in list order instead of the order they were ticked.
  if (!PrintReconciliationSummary(mMarking->Marks(), ControlHeld(), summaryDestination, nullptr)) {
    TellAlert("The reconciliation summary could not be printed.", "");
    return false;
  }
  // Reported to the marking only after a successful print. After passes this method to
  // ConfirmFinalise, which gets the false of a failed one.
  mMarking->SummaryPrinted();
  return true;
}

void CBankRec5::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mMarking) return;
  switch (item) {
    case B_SAVE:
      // The window closes unless saving fails (After then keeps it open).
      mFinishingLater = true;
      // Leads to After, which knows a save for later from a finish only by the flag, so the flag
      // must be set first.
      AcceptAndClose();
      return;
    case B_SUMMARY:
      PrintSummary();
      break;
    case B_ARROW:
    case T_ARROW:
      ChooseSelectTool(true);
      break;
    case B_RECON:
    case T_RECON:
      ChooseSelectTool(false);
      break;
    case B_STARTOVER:
      if (AskAlert("Start from scratch?",
                   "Do you really want to discard what you have done on this reconciliation so far and start over?",
                   "Start Over", "Don't Start Over") == 1) {
        mMarking->StartOver();
        ShowMarks();
      }
      break;
    default:
      break;
  }
}

// Switches between highlighting lines for record commands (on) and ticking them (off). Highlights
// are dropped either way, and an old reconciliation ignores the switch.
void CBankRec5::ChooseSelectTool(bool on) {
  if (!mCandidates || mOld) return;
  SetChecked(B_ARROW, on);
  SetChecked(B_RECON, !on);
  mCandidates->reconcileMode = !on;
  mCandidates->highlighted.clear();
  for (std::int16_t item : {T_PROCESS, T_CALC, T_DIFF}) on ? HideItem(item) : ShowItem(item);
  // Finishing needs the reconcile tool and a writable document and window. Testing it again here
  // keeps B_OK disabled in a read-only window when the tool changes.
  const bool finishable = !on && !readOnly && !DocumentHooks().IsReadOnly();
  finishable ? EnableItem(B_OK) : DisableItem(B_OK);
  ShowRecordToolbar(on);
  ShowMarks();
}

// The record toolbar above the candidate list, as tall as the fewest rows above 55 pixels;
// the list gives it the room.
void CBankRec5::ShowRecordToolbar(bool on) {
  // Does nothing when the toolbar is already in the wanted state; otherwise the list would be
  // shrunk or grown twice.
  if (!window || !mCandidates || on == (mToolbar != nullptr)) return;
  const std::int32_t row = std::max<std::int32_t>(mCandidates->rowHeight, 1);
  // With 16-pixel rows this is 55 / 16 + 1 = 4 rows, or 64 pixels; with 55-pixel rows it is 2
  // rows, or 110. Hiding works the height out again, so the row height must not change while the
  // toolbar shows.
  const std::int32_t height = (kToolbarLeast / row + 1) * row;
  if (on) {
    mToolbar = new CToolbar;
    mToolbar->Init(window, this, std::int16_t(mCandidates->frame.Width()), std::int16_t(height), mCandidates->hEncl,
                   mCandidates->vEncl, std::max(UIScaleFactor(), 1.0));
    mToolbar->Rebuild(kRecordTools, false, false);
    mCandidates->ChangeSize({0, height, 0, 0}, true);
    mToolbar->UpdateCommandStates();
  } else {
    mToolbar->Dispose();
    mToolbar = nullptr;
    mCandidates->ChangeSize({0, -height, 0, 0}, true);
  }
}

// Empty unless the Select tool is chosen, which is what keeps the record commands from acting
// while lines are being ticked.
std::vector<std::size_t> CBankRec5::HighlightedCandidates() const {
  std::vector<std::size_t> rows;
  if (!SelectToolChosen()) return rows;
  for (std::int32_t row : mCandidates->highlighted)
    if (row >= 0 && std::size_t(row) < mMarking->Count()) rows.push_back(std::size_t(row));
  return rows;
}

void CBankRec5::SumSelection() {
  const std::vector<std::size_t> rows = HighlightedCandidates();
  if (rows.empty()) return;
  const CReconciliationMarking::LineSums sums = mMarking->Sum(rows);
  SelectionSum shown;
  shown.countLabel = "Number of selected lines:";
  shown.count = std::int32_t(sums.lines);
  // Net is debits less credits: 100 and 30 show 70.
  shown.lines = {{"Sum of Debits:", sums.debits}, {"Sum of Credits:", sums.credits},
                 {"Net:", sums.debits - sums.credits}};
  ShowSelectionSum(shown);
}

// Cancel Transaction on the first highlighted line's transaction; the lines are read again
// (the reversal brings a line of its own), the ticks kept.
void CBankRec5::CancelHighlightedTransaction() {
  const std::vector<std::size_t> rows = HighlightedCandidates();
  if (rows.empty()) return;
  Owned<CSelection> one = TransactionSelectionOf(mMarking->Text(rows.front()).transaction);
  if (!one) return;
  if (!CancelPostedTransactionAsking(*one)) return;
  // Reading the lines again can shift their positions, so the highlighted row numbers are cleared
  // rather than left pointing at other lines.
  mMarking->Refresh();
  mCandidates->highlighted.clear();
  AnnounceTableChanged(kTransactionTable);
  ShowMarks();
}

// Opens the transaction window for New, Modify or Duplicate and waits for it. All but New need a
// highlighted line and use the first one's transaction.
void CBankRec5::RunTransactionWindow(std::int32_t command) {
  const std::vector<std::size_t> rows = HighlightedCandidates();
  const bool fresh = command == kNewRecordCommand;
  if (!fresh && rows.empty()) return;
  // Only Modify is refused for a ticked line; Duplicate leaves the original as it is.
  if (command == kModifyRecordsCommand && mMarking->IsMarked(rows.front())) {
    ShowCoachTip("Transaction is marked as reconciled", 0);
    return;
  }
  auto* form = dynamic_cast<CForm*>(new_by_enum(kTransactionWindowKind));
  if (!form) return;
  RecordWindowRequest request;
  if (fresh) {
    // A new payment or receipt in the transaction window goes through the account being
    // reconciled (a receipts holding account is left out: it is no account to pay from).
    const std::string& account = mMarking->Params().account;
    // The defaults change only if the account is in the list of real banks; Dispose restores them
    // when this window goes.
    for (const BankAccountEntry& bank : BankAccountList(BankFilter::kRealBank)) {
      if (bank.code != account) continue;
      gGlobal->SetText(kPaymentsBankSlot, account);
      gGlobal->SetText(kReceiptsBankSlot, account);
    }
    request.selection = NewSelection(kTransactionTable);
    request.newRecord = true;
    request.newType = "CP";
  } else {
    // release() hands the selection over to the request, and it is disposed of below once the
    // window has closed.
    request.selection = TransactionSelectionOf(mMarking->Text(rows.front()).transaction).release();
    if (request.selection) request.selection->GoToFirst();
    request.duplicate = command == kDuplicateRecordCommand;
  }
  // Stays -1 when no transaction was stored, and then no line is highlighted afterwards.
  std::int32_t stored = -1;
  request.newRecordSlot = &stored;
  RunModalForm(form, kTransactionForm, &request, this);
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  mMarking->Refresh();
  AnnounceTableChanged(kTransactionTable);
  // The transaction just saved: its lines highlighted.
  mCandidates->highlighted.clear();
  // The loop does not stop at the first match, because several lines can belong to the one
  // transaction.
  for (std::size_t i = 0; stored != -1 && i < mMarking->Count(); ++i)
    if (mMarking->Text(i).transaction == stored) mCandidates->highlighted.push_back(std::int32_t(i));
  ShowMarks();
}

void CBankRec5::Dispose() {
  // Puts the two default banks back as Setup found them, writing a slot only where its text
  // differs.
  for (const auto& [slot, saved] : {std::pair{kPaymentsBankSlot, &mPaymentsBank}, {kReceiptsBankSlot, &mReceiptsBank}})
    if (gGlobal && gGlobal->Text(slot) != *saved) gGlobal->SetText(slot, *saved);
  CForm::Dispose();
}

void CBankRec5::ClearStatementRow() {
  if (!mFacsimile || mOld || !mMarking) return;
  const std::int32_t row = mFacsimile->highlightedRow;
  if (row < 0 || std::size_t(row) >= mMarking->Statement().size()) return;
  // The candidate is looked up before the mark is removed, since unticking changes the statement's
  // rows and the row number would then mean another line.
  const std::size_t candidate = mMarking->Statement()[std::size_t(row)];
  mMarking->SetMark(candidate, false);
  mFacsimile->highlightedRow = -1;
  // The focus moves to the line just cleared, so the space bar can tick it again.
  if (mCandidates) mCandidates->focusRow = std::int32_t(candidate);
  ShowMarks();
}

void CBankRec5::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kClearCommand:
      ClearStatementRow();
      break;
    case kSumSelectionCommand:
      SumSelection();
      break;
    case kCancelTransactionCommand:
      CancelHighlightedTransaction();
      break;
    case kNewRecordCommand:
    case kModifyRecordsCommand:
    case kDuplicateRecordCommand:
      RunTransactionWindow(command);
      break;
    default:
      // Commands left to the base class return here and skip the toolbar update below.
      return CForm::DoCommand(command, a, b);
  }
  if (mToolbar) mToolbar->UpdateCommandStates();
}

void CBankRec5::UpdateMenus() {
  CForm::UpdateMenus();
  // Sum needs one highlighted line or more; Modify, Duplicate and Cancel Transaction need exactly
  // one. Modify is offered in a read-only document too, while New needs no line but a writable
  // one.
  const std::size_t highlighted = HighlightedCandidates().size();
  if (highlighted > 0) EnableMenuCommand(kSumSelectionCommand);
  const bool writable = !readOnly && !DocumentHooks().IsReadOnly();
  if (SelectToolChosen() && writable) EnableMenuCommand(kNewRecordCommand);
  if (highlighted == 1) EnableMenuCommand(kModifyRecordsCommand);
  if (highlighted == 1 && writable) {
    EnableMenuCommand(kDuplicateRecordCommand);
    EnableMenuCommand(kCancelTransactionCommand);
  }
  if (mFacsimile && mFacsimile->highlightedRow >= 0 && !mOld) EnableMenuCommand(kClearCommand);
}

void CBankRec5::After() {
  if (!mMarking || mOld) return CForm::After();
  // The flag is cleared as it is read; if saving fails and the window stays open, a later Finish
  // is then not taken for another save.
  const bool later = std::exchange(mFinishingLater, false);
  try {
    if (later) {
      mMarking->FinishLater();
      if (mOutcome) mOutcome->savedForLater = true;
    } else {
      // The confirmation comes first, and ticked unposted transactions are posted only after it
      // and only if they were included. If either step returns false, nothing is finalised, and
      // the window stays open with its lists drawn again.
      if (!mMarking->ConfirmFinalise([this] { return PrintSummary(); }) || (mMarking->Params().includeUnposted && !mMarking->PostTickedUnposted())) {
        ShowCandidates();
        ShowStatement();
        ShowTotals();
        valid = false;
        return;
      }
      const std::int32_t finalised = mMarking->Finalise();
      if (mOutcome) mOutcome->finalised = finalised;
    }
  } catch (const Exception& failure) {
    TellAlert("The reconciliation could not be saved.", failure.what());
    valid = false;
    return;
  }
  // Reached only when saving or finalising went through; both failure paths return earlier with
  // valid false.
  AnnounceTableChanged(kDetailTable);
  CForm::After();
}

void CBankRec5::CancelAndClose() {
  // Asks only when there are unsaved changes that could be saved; a read-only window closes
  // without a question.
  if (mMarking && mMarking->Changes() != 0 && !readOnly) {
    const int answer = AskAlert("Do you want to save the changes to Bank Reconciliation before closing?",
                                "Your changes will be discarded if you don't save them.", "Save", "Cancel", "Don't Save");
    // Answers are numbered in button order: 1 saves by way of B_SAVE and After, 3 discards, and
    // any other answer keeps the window open.
    if (answer == 1) {
      ItemHit(B_SAVE);
      return;
    }
    if (answer != 3) return;
  }
  CForm::CancelAndClose();
}

ReconciliationOutcome RunBankReconciliation() {
  ReconciliationOutcome outcome;
  // Without a display the outcome is returned as constructed, the same as when the set-up is
  // refused or cancelled.
  if (HeadlessFlag || !gWindowSystem) return outcome;
  ReconciliationParams params;
  CBankPreRec setup(params);
  if (!setup.Setup()) return outcome;
  if (!RunModalForm(new CBankPreRecWindow, kReconciliationSetupForm, &setup, nullptr)) return outcome;
  ReconciliationRun run{&params, &outcome};
  RunModalForm(new CBankRec5, kReconciliationForm, &run, nullptr);
  // The set-up's lock is held for as long as the reconciliation window is open, since RunModalForm
  // returns only once it has closed.
  setup.ReleaseLock();
  return outcome;
}

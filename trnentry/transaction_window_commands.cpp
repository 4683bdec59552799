// The transaction window's commands: its menu commands and their enabling, the hits of its
// items, and the commands on its lines (split, merge, reprice, recur, reverse, change type).
#include "trnentry/transaction_window.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/line_mirror.h"
#include "accounting/reference_numbers.h"
#include "accounting/smart_distribute.h"
#include "accounting/system_lines.h"
#include "books/line_operations.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "dialogs/record_fields.h"
#include "dialogs/sticky_note_editor.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/builtin_strings.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/record_window_request.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "records/transaction_type_names.h"
#include "dialogs/chart_code_window.h"
#include "script/builtins/window_access_builtins.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "trnentry/attachment_picture.h"
#include "trnentry/data/transaction_field_limits_table.h"
#include "trnentry/entry_tables.h"
#include "trnentry/ship_quantities.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_types.h"
#include "trnentry/typing_history.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

using trnentry_data::kTransactionFieldLimitsTable;

namespace {

constexpr std::int32_t kPostCommand = 2009, kPrintCommand = 2016, kReverseCommand = 3014;
constexpr std::int32_t kAdjustTaxRoundingCommand = 3079, kViewRelatedRecordCommand = 3052;
// Delete Image... of the attachment pane.
constexpr std::int32_t kDeleteImageCommand = 80007;
constexpr std::int32_t kGetInfoCommand = 3053, kApplyNamedAllocationCommand = 3077;
// Edit > Budgets > Distribute: spreads a receipt or payment over its invoices.
constexpr std::int32_t kDistributeCommand = 30603;
// Flags of transactions the system makes (they do not recur).
constexpr std::uint32_t kSystemMadeFlags = 0x81201a;

}  // namespace

void CTrnForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Quote chosen on a sales order, or Sales Order on a quote, is a click on its radio.
  if (const std::uint16_t type = TypeOfTypeCommand(command);
      (type == kTransQU && typeCode == kTransSO) || (type == kTransSO && typeCode == kTransQU)) {
    const std::int16_t radio = type == kTransQU ? kQuote : kSale;
    SetChecked(radio, true);
    ItemHit(radio);
    return;
  }
  // A type command on a new transaction makes it a new transaction of that type.
  if (const std::uint16_t type = TypeOfTypeCommand(command); type != 0 && mode == kNewRecord && record->isNew) {
    const auto look = LookOfType(type);
    if (type != typeCode && grid->CommitCell() && look && CheckPrivilege(look->privilege, false) && ChangeType()) {
      typeCode = type;
      Before(selection);
    }
    // Refused, the type tool shows the type there is.
    ShowTypeTool(typeCode);
    return;
  }
  if ((std::uint32_t(command) & kCellNoticeBit) && (command & 0xFFFF) == kEntry) {
    // The invoice grid opened or stored a cell, or paid a row in full.
    if (invoiceGrid) invoiceGrid->ShowTotals(*this, kInvoiceWriteOffLabel, kInvoiceWriteOffAmount);
    modified = true;
    return;
  }
  if ((std::uint32_t(command) & kCellNoticeBit) && (command & 0xFFFF) == kList) {
    // A serial number entered asks for its line to be split once the cell is closed.
    if (const std::int32_t row = grid->pendingSplitRow; row >= 0) {
      grid->pendingSplitRow = -1;
      if (SplitLine(row, grid->pendingSplitQuantity) != kLineDone) SysBeep();
    }
    if (!grid->currentCell.None()) enteredRow = grid->currentCell.row;
    currentItem = kList;
    AdjustControls();
    OfferBalanceTip();
    if (grid->rowCount != mRowsSeen || std::fabs(totals.gross - mGrossSeen) > 0.00001) modified = true;
    mRowsSeen = grid->rowCount;
    mGrossSeen = totals.gross;
    return;
  }
  if (command == kLinesUnsortedCommand) {
    // The next sort asks again.
    if (detailList && detailList->sortColumn >= 0) {
      detailList->sortColumn = -1;
      if (detailList->header) detailList->header->Refresh();
    }
    return;
  }
  if (command == kFooterCellClicked) {
    FooterCellClicked();
    return;
  }
  if (command == kViewRelatedRecordCommand && ViewRelatedRecord()) return;
  if (command == kDeleteImageCommand) {
    DeleteAttachment();
    return;
  }
  if (command == kReverseCommand) {
    if (CanReverse()) Reverse();
    return;
  }
  if (command == kApplyNamedAllocationCommand) {
    ApplyAutoAllocation();
    return;
  }
  if (command == kDistributeCommand) {
    DistributeInvoicePayment(kDistributeSmart);
    return;
  }
  if (command == kGetInfoCommand) {
    ShowTransactionInfo();
    return;
  }
  if (command >= kWindowLayoutMenuBase && command < kWindowLayoutMenuBase + 4) {
    const int choice = command - kWindowLayoutMenuBase;
    SetLayout(std::int16_t(std::max(0, choice - 1)), choice > 0);
    return;
  }
  if (command == kPostCommand && isOrder) {
    ProcessFromCommand();
    return;
  }
  if (command == kPostCommand || command == kPrintCommand) {
    // The Post and Print toggles of the window, when it offers them.
    const std::int16_t item = command == kPostCommand ? kPost : kPrint;
    CPane* toggle = GetPane(item);
    if (!toggle || !toggle->shown || !toggle->active) return;
    if (command == kPostCommand && !CheckPrivilege(72, false)) return;
    SetChecked(item, !IsSet(item));
    ItemHit(item);
    return;
  }
  if (command == kAdjustTaxRoundingCommand && typeCode != kTransJN && !posted && !readOnly) {
    if (!grid->CommitCell()) return;
    RecalcTotals();
    bool manyPasses = false;
    const bool adjusted = AdjustTaxRounding(
        Details(), typeCode, totals.gross, GridEnteredGross(),
        [this](CDetail& line) { return LineTaxRate(TextOf(line, DetailFields::TaxCode), GridDate()); }, &manyPasses);
    if (!adjusted || manyPasses) SysBeep();
    if (adjusted) {
      grid->Refresh();
      modified = true;
      AdjustControls();
    }
    return;
  }
  CRForm::DoCommand(command, a, b);
}

void CTrnForm::RefreshStep(std::int16_t step) {
  switch (step) {
    case kApplyHold:
      // A transaction on hold is not posted and takes no deposit.
      if (IsSet(kHold)) {
        SetChecked(kPost, false);
        DisableItem(kPost);
        SetChecked(kDepositBox, false);
        DisableItem(kDepositBox);
      } else {
        EnableItem(kDepositBox);
        if (!posted && !readOnly && !DocumentReadOnly()) EnableItem(kPost);
      }
      return;
    case kRefreshLineButtons: {
      // Lines are added, deleted and split only on an unposted transaction, up to the grid's
      // limit; Delete needs a line to delete.
      const bool editable = !posted && !readOnly && grid;
      const std::int32_t lines = grid ? grid->rowCount : 0;
      editable && lines < kMaxDetailLines ? EnableItem(kAdd) : DisableItem(kAdd);
      editable && lines > 0 ? EnableItem(kDelete) : DisableItem(kDelete);
      editable && lines < kMaxDetailLines ? EnableItem(kSplit) : DisableItem(kSplit);
      return;
    }
    case kLayoutUserRows:
      SetLayout(userRowsShown, analysisRowShown);
      return;
    case kPlaceAddressArea:
      ShowAddressArea(addressExpanded);
      return;
    case kApplyJournalKind:
      ApplyJournalKind();
      return;
    case kRefreshAcceptButtons: {
      // OK saves, even unchanged, while it is to post (an order: to process) or print.
      const bool post = isOrder ? GetPopupItem(processItem) > 1 : IsSet(kPost) && !posted;
      mustSave = post || IsSet(kPrint);
      return;
    }
    default:
      return;
  }
}

void CTrnForm::ApplyJournalKind() {
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs));
  const std::int16_t kind = tabs ? JournalKindOfTab(tabs->GetValue()) : 0;
  if (tabs && !ChangeJournalType(journalKind, kind)) {
    tabs->SetValue(TabOfJournalKind(journalKind));
    return;
  }
  AdjustLinesForJournalKind(Details(), journalKind, kind);
  ApplyTab();
  std::uint32_t flags = RawField32(Transaction(), TransactionFields::Flags) & ~kJournalKindMask;
  SetField32(Transaction(), TransactionFields::Flags, flags | (std::uint32_t(journalKind) << 8));
  SetLabelsForType(typeCode);
  SetTitle();
  // Posting follows the window, the document and the hold box.
  posted || readOnly || DocumentReadOnly() || IsSet(kHold) ? DisableItem(kPost) : EnableItem(kPost);
}

// The buttons and popups that act on the detail lines; false for other items.
bool CTrnForm::HitLineItem(std::int16_t item) {
  switch (item) {
    case kExTax: {
      // The line being (or last) entered.
      const std::int32_t row = grid && !grid->currentCell.None() ? grid->currentCell.row : enteredRow;
      if (posted || readOnly || payingInvoices || !grid || !grid->MakeLineTaxExclusive(row)) SysBeep();
      return true;
    }
    case kAdd:
      if (!posted && !readOnly) grid->AddLine(true);
      ItemHit(kRefreshLineButtons);
      return true;
    case kDelete:
      if (!posted && !readOnly && grid->rowCount > 0) {
        const std::int32_t row = grid->currentCell.None() ? grid->rowCount - 1 : grid->currentCell.row;
        // An order line already shipped or received stays.
        if (isOrder && std::fabs(grid->Line(row)->GetNumber(DetailFields::PrevShipQty)) > 0) {
          ShowCoachTip("Can't delete a processed or partially processed line item", 0);
          return true;
        }
        grid->DeleteLine(row);
      }
      ItemHit(kRefreshLineButtons);
      return true;
    case kPriceCode: {
      // The lines are priced again at the level chosen (A-F).
      const std::int16_t level = GetPopupItem(kPriceCode);
      SetTextField(Transaction(), TransactionFields::ProdPriceCode,
                   std::string(1, level >= 1 && level <= 6 ? char('A' + level - 1) : 'A'));
      if (!posted && !readOnly) RepriceLines(false);
      modified = true;
      return true;
    }
    case kSplit:
      ApplyAutoAllocation();
      return true;
    case kTabs:
      if (TabChosenForInvoices()) return true;
      if (grid->CommitCell()) {
        typeCode == kTransJN ? ItemHit(kApplyJournalKind) : ApplyTab();
        RecalcTotals();
      }
      return true;
    default:
      return false;
  }
}

// The header's address, bank, payment and record buttons; false for other items.
bool CTrnForm::HitHeaderItem(std::int16_t item) {
  switch (item) {
    case kBank:
      if (const std::string bank = ChosenBank(); !bank.empty() && !posted)
        SetTextField(Transaction(), TransactionFields::Contra, bank);
      // Without a name the money is in the bank account's currency.
      DetermineCurrency();
      modified = true;
      return true;
    case kDisclosure:
      ShowAddressArea(!addressExpanded);
      return true;
    case kMailBox:
    case kDelivBox: {
      // A checked box lets the user write the address; unchecked, it follows the name again.
      const std::int16_t field = item == kMailBox ? kMail : kDeliv;
      if (IsSet(item)) {
        EnableItem(field);
        SelectItem(field);
      } else {
        FillAddressesFromName(item == kMailBox, item == kDelivBox);
      }
      modified = true;
      return true;
    }
    case kPayMethod:
      if (!posted) {
        for (std::int16_t field : {TransactionFields::SpecialBank, TransactionFields::SpecialBranch,
                                   TransactionFields::SpecialAccount})
          SetTextField(Transaction(), field, "");
      }
      ShowPayerBankDetails();
      modified = true;
      return true;
    case kPayMethodButton:
      EditPayerDetails();
      return true;
    case kNameInfo:
      OpenRecordOfField(kName);
      return true;
    case kProductButton:
      OpenRecordOfField(kProdCode);
      return true;
    case kWriteOffButton:
      OpenRecordOfField(kWriteOffAccount);
      return true;
    default:
      return false;
  }
}

void CTrnForm::ItemHit(std::int16_t item) {
  // Post, print, the process popups, the hold and the deposit box change what OK must do.
  struct AcceptButtonsAfter {
    CTrnForm& window;
    bool due;
    ~AcceptButtonsAfter() {
      if (due) window.RefreshStep(kRefreshAcceptButtons);
    }
  } refresh{*this, item == kPost || item == kPrint || item == kProcessPO || item == kProcessSO ||
                       item == kProcessQU || item == kDepositBox || item == kApplyHold};
  if (item >= kApplyHold) {
    RefreshStep(item);
    return;
  }
  if (item == kMarginLabel || item == kLineMarginLabel) {
    RefreshMargins();
    return;
  }
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  if (HitLineItem(item) || HitHeaderItem(item)) return;
  switch (item) {
    case kPicture:
      // The pane was given a picture or file, or lost it (cut, cleared).
      attachmentChanged = true;
      modified = true;
      SetHasAttachment(picturePane && picturePane->HasPicture());
      return;
    case kTo:
    case kDesc:
      // What was typed before for transactions of the kind drops down as the user types.
      if (auto* field = dynamic_cast<CXEditText*>(GetPane(item)))
        OfferTypingHistory(*field, item == kDesc ? TypingHistory::kDescription : TypingHistory::kToFrom, typeCode);
      modified = true;
      return;
    case kRecurring:
      if (IsSet(kRecurring) && !posted && !readOnly) EditRecurrence(false);
      modified = true;
      return;
    case kRecurSet:
      if (!posted && !readOnly) EditRecurrence(true);
      modified = true;
      return;
    case kHold:
      ItemHit(kApplyHold);
      modified = true;
      return;
    case kDepositBox:
      // A deposit needs the invoice posted: Post is set and kept on, and holding it is not
      // offered while the box is checked.
      if (IsSet(kDepositBox)) {
        SetChecked(kHold, false);
        DisableItem(kHold);
        if (!isOrder) SetChecked(kPost, true);
        DisableItem(kPost);
      } else {
        EnableItem(kHold);
        if (!posted && !readOnly && !DocumentReadOnly()) EnableItem(kPost);
      }
      return;
    case kProcessPO:
    case kProcessSO:
    case kProcessQU:
      ProcessChosen(item);
      modified = true;
      return;
    case kQuote:
    case kSale:
      SwitchOrderKind(item == kQuote ? kTransQU : kTransSO);
      return;
    case kTerms:
      EditDiscountTerms();
      return;
    case kCurrencyRate:
      EditExchangeRate();
      return;
    default:
      modified = true;
  }
}

void CTrnForm::UpdateMenus() {
  CRForm::UpdateMenus();
  for (const auto& [command, item] : {std::pair{kPostCommand, kPost}, std::pair{kPrintCommand, kPrint}})
    if (CPane* toggle = GetPane(item); toggle && toggle->shown && toggle->active) EnableMenuCommand(command);
  // An order or quote is processed through its process popup.
  if (CPane* popup = GetPane(processItem); isOrder && popup && popup->shown && popup->active)
    EnableMenuCommand(kPostCommand);
  if ((typeCode == kTransCI || typeCode == kTransCP || typeCode == kTransPO) && !posted && !readOnly)
    EnableMenuCommand(kAdjustTaxRoundingCommand);
  if (CanApplyAutoAllocation()) EnableMenuCommand(kApplyNamedAllocationCommand);
  if (CanDistribute()) EnableMenuCommand(kDistributeCommand);
  if (mode == kBrowse) EnableMenuCommand(kGetInfoCommand);
  if (CanReverse()) EnableMenuCommand(kReverseCommand);
  if (DrillButtonOf(CurrentItemIndex()) || CurrentItemIndex() == kDesc) EnableMenuCommand(kViewRelatedRecordCommand);
  // A sticky note may be added to any transaction (the record window saves a new one first).
  EnableMenuCommand(kNewStickyNoteCommand);
  const int ticked = userRowsShown + (analysisRowShown ? 1 : 0);
  for (int i = 0; i < 4; ++i) {
    EnableMenuCommand(kWindowLayoutMenuBase + i);
    MarkMenuCommand(kWindowLayoutMenuBase + i, i == ticked);
  }
}

int CTrnForm::SplitLine(std::int32_t index, double quantity) {
  if (index < 0 || index >= grid->rowCount) return kLineBadIndex;
  if (posted) return kLinePosted;
  // A cell's handler may split lines while a script sets that cell: the grid is mid-change.
  if (ListCellSettingsInProgress() > 0) return kLineBusyOrMismatch;
  if (const int refusal = ::SplitRefusal(Details(), std::size_t(index), quantity, typeCode, posted);
      refusal != kLineDone)
    return refusal;
  if (!grid->CommitCell()) return kLineEditorRefused;
  std::vector<CDetail*> lines = grid->ReleaseLines();
  const int result = ::SplitLine(lines, std::size_t(index), quantity, typeCode, GridDate(), posted);
  grid->SetDetails(std::move(lines));
  if (result == kLineDone) {
    grid->LineCopied(index + 1, index);
    modified = true;
    AdjustControls();
  }
  return result;
}

int CTrnForm::MergeLines(std::int32_t index) {
  if (index < 0) return kLineBadIndex;
  if (const int refusal = ::MergeRefusal(Details(), std::size_t(index), posted); refusal != kLineDone) return refusal;
  if (!grid->CommitCell()) return kLineEditorRefused;
  std::vector<CDetail*> lines = grid->ReleaseLines();
  const int result = ::MergeLines(lines, std::size_t(index), typeCode, GridDate(), posted);
  grid->SetDetails(std::move(lines));
  if (result == kLineDone) {
    // The next line went into this one: its long description goes with it.
    grid->LineRemoved(index + 1);
    modified = true;
    AdjustControls();
  }
  return result;
}

void CTrnForm::RepriceLines(bool keepPrices) {
  if (!grid) return;
  CTransaction& trans = Transaction();
  RepriceTerms terms;
  terms.type = typeCode;
  terms.date = GridDate();
  terms.transaction = &trans;
  terms.nameDiscount = nameDiscount;
  terms.promptPercent = float(trans.GetNumber(TransactionFields::PromptPaymentDisc));
  terms.taxMode = gGlobal ? std::int8_t(gGlobal->Char(kCharPromptPaymentMode)) : 0;
  if (!::RepriceLines(Details(), terms, keepPrices)) return;
  grid->Refresh();
  modified = true;
  AdjustControls();
}

void CTrnForm::DeleteSchedule(std::uint32_t sequence) {
  CSelection* schedules = NewSelection(kMessageTable);
  schedules->Search(kSearchNew, MessageFields::Ref, kRelationEqual, std::intptr_t(sequence));
  if (schedules->Count() > 0) schedules->DeleteSelection();
  schedules->Dispose();
}

void CTrnForm::EditRecurrence(bool fromButton) {
  CTransaction& trans = Transaction();
  if (RawField32(trans, TransactionFields::Flags) & kSystemMadeFlags) {
    ShowCoachTip("This system-generated transaction cannot be recurring", 0);
    SetChecked(kRecurring, false);
    return;
  }
  const bool wasOn = fromButton && IsSet(kRecurring);
  SetChecked(kRecurring, true);
  auto* setup = new_by_enum_as<CForm>(kRecurSetupWindowKind);
  if (!setup) return;
  // The schedule's Ref is the transaction's number (a new one's is the number it will get).
  RecordWindowRequest request;
  request.scheduledTransaction =
      std::int32_t(record->isNew ? selection->NextSequenceNumber() : selection->CurrentSequenceNumber());
  request.scheduleFrom = GridDate();
  request.selection = NewSelection(kMessageTable);
  request.selection->Search(kSearchNew, MessageFields::Ref, kRelationEqual,
                            std::intptr_t(request.scheduledTransaction));
  request.selection->GoToFirst();
  const bool accepted = RunModalForm(setup, kRecurSetupForm, &request, this);
  if (request.record) request.record->Dispose();
  if (request.selection) request.selection->Dispose();
  const bool recurs = accepted || wasOn;
  SetField16(trans, TransactionFields::Recurring, recurs ? 1 : 0);
  SetChecked(kRecurring, recurs);
}

void CTrnForm::GridLineCommand(std::int32_t command, std::int32_t row) {
  CDetail* line = grid->Line(row);
  if (!line) return;
  const double quantity = line->GetNumber(isOrder ? DetailFields::OrderQty : DetailFields::StockQty);
  // A split takes one unit off onto a line of its own (a serial number each).
  const int result = command == kSplitLineCommand   ? SplitLine(row, quantity - 1)
                     : command == kMergeLinesCommand ? MergeLines(row)
                                                     : kLineDone;
  if (result != kLineDone) SysBeep();
}

bool CTrnForm::CanReverse() {
  return !posted && !readOnly && !isOrder && !(typeCode == kTransJN && journalKind != 0);
}

void CTrnForm::Reverse() {
  if (!grid->CommitCell()) return;
  SelectItem(kUserRef);
  if (typeCode != kTransJN) SetTextString(kGross, AmountText(-ItemNumber(kGross)));
  for (CDetail* line : Details()) line->NegateAmounts(typeCode);
  grid->Refresh();
  modified = true;
  SetTitle();
  // An invoice turned into a credit note gives up its prompt-payment discount; a credit note
  // turned into an invoice takes the name's.
  const double gross = ItemNumber(kGross);
  const bool none = std::fabs(promptDiscountPercent) < 0.0001;
  UpdatePromptPayment(false, (none && gross > 0.005) || (!none && gross < 0.005));
  AdjustControls();
}

bool CTrnForm::ChangeType() {
  if (std::fabs(ItemNumber(kGross)) >= 0.005 || !GetTextString(kDesc).empty())
    if (DoAlert("Are you sure you want to change the transaction type?",
                "Currently entered data for this transaction will be discarded", 1, nullptr, "Yes", "No", nullptr,
                0) != 1)
      return false;
  return true;
}

bool CTrnForm::ChangeJournalType(std::int16_t oldKind, std::int16_t newKind) {
  if (grid->rowCount <= 1 || oldKind == newKind) return true;
  const auto stockKind = [](std::int16_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6; };
  if (stockKind(oldKind) && stockKind(newKind)) return true;
  return DoAlert("Are you sure you want to change the journal type?",
                 "Some information you have entered onto this journal may be changed/lost", 1, nullptr, "Change",
                 "Don't Change", nullptr, 0) == 1;
}


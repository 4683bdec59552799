// The name window's item hits: the type boxes and the pages they show, the currency, template,
// terms, split and tax override items, the memo buttons, the field checks and commands.
#include "recwin/name_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "accounting/convert_trans_names.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/tax_table.h"
#include "books/chart_codes.h"
#include "books/name_window_rules.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "dialogs/record_fields.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/card_number.h"
#include "foundation/encodings.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "dialogs/code_field_state.h"
#include "dialogs/edit_list_print.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/list_pane.h"
#include "dialogs/mail_attachment_window.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/change_notices.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/sub_record.h"
#include "dialogs/chart_code_window.h"
#include "recwin/contact_memo_grid.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/machine_event.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;
namespace N = NameFields;

// OpenURL's mode that puts "mailto:" in front of a text without a scheme.
constexpr int kOpenURLMailto = 1;

// Opens the link typed in an item (a text without ':' gets the mode's scheme).
void OpenTypedLink(CForm& form, std::int16_t item, int mode) {
  // The item's text becomes a Pascal string, whose first byte is its length, so an empty field
  // opens nothing.
  Str255 text;
  StringToPStr(form.GetTextString(item), text);
  if (text[0]) OpenURL(text, mode);
}

}  // namespace

// Locks the type boxes whose unticking would strand invoices or a balance. A new record has
// neither, so all five boxes are open and NameSideIsClear is not asked.
void CNameForm::EnableTypeBoxes() {
  if (mode == kNewRecord) {
    for (std::int16_t item : {kDebtor, kCustomer, kSupplier, kCreditor, kOther}) EnableItem(item);
    return;
  }
  const bool editable = !readOnly && !ThePendingName().viewOnly;
  // The side is checked only when its box is ticked: a name that is not a debtor may become one
  // freely, but a debtor must have a clear side before it can stop being one.
  const bool debtorMay = editable && (!IsSet(kDebtor) || NameSideIsClear('D'));
  const bool creditorMay = editable && (!IsSet(kCreditor) || NameSideIsClear('C'));
  // Customer is locked along with Debtor because TypeBoxHit unticks Debtor when Customer is
  // unticked; Supplier and Creditor are tied in the same way.
  for (std::int16_t item : {kDebtor, kCustomer}) IsSet(item) && !debtorMay ? DisableItem(item) : EnableItem(item);
  for (std::int16_t item : {kSupplier, kCreditor}) IsSet(item) && !creditorMay ? DisableItem(item) : EnableItem(item);
  // Other clears all four types at once, so both sides must be free to change.
  debtorMay && creditorMay ? EnableItem(kOther) : DisableItem(kOther);
}

// Keeps the type boxes consistent: Debtor implies Customer and Creditor implies Supplier, so
// ticking the first ticks the second, and unticking the second unticks the first. The page is then
// redrawn for the new types.
void CNameForm::TypeBoxHit(std::int16_t item) {
  if (item == kDebtor || item == kCreditor) {
    const bool debtor = item == kDebtor;
    // Ticking a box needs a control account in the name's currency. With no currency chosen the
    // test is skipped, and unticking never needs it. On failure the tick is taken back and
    // typeChanged stays as it was.
    if (IsSet(item) && !ChosenCurrency().empty() && !FillControlAccountPopups(ChosenCurrency())) {
      DoAlert(debtor ? "Can't make  foreign currency Debtor" : "Can't make  foreign currency Creditor",
              debtor ? "There is no Accounts Receivable control account for the currency. Please set one up first."
                     : "There is no Accounts Payable control account for the currency. Please set one up first.",
              0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      SetChecked(item, false);
      return;
    }
    if (IsSet(item)) {
      if (!ChosenCurrency().empty()) SetPopupItem(debtor ? kReceivables : kPayables, 1);
      SetChecked(debtor ? kCustomer : kSupplier, true);
    }
  } else if (item == kCustomer && !IsSet(kCustomer)) {
    SetChecked(kDebtor, false);
  } else if (item == kSupplier && !IsSet(kSupplier)) {
    SetChecked(kCreditor, false);
  } else if (item == kOther) {
    // Clears the four real types only; ShowNamePage then sets Other itself, so clicking Other when
    // it is already ticked leaves it ticked.
    for (std::int16_t box : {kCreditor, kDebtor, kSupplier, kCustomer}) SetChecked(box, false);
  }
  ThePendingName().typeChanged = true;
  ShowNamePage(item);
}

// Works in layers: first which items are visible for the tab, then which are enabled by type, then
// what privileges take away. The later steps override the earlier ones, so their order matters.
void CNameForm::ShowNamePage(std::int16_t trigger) {
  // Other is derived, not chosen: it is ticked exactly when none of the four types is. This runs
  // for every trigger, even those that return just below.
  SetChecked(kOther, !IsSet(kCustomer) && !IsSet(kSupplier) && !IsSet(kDebtor) && !IsSet(kCreditor));
  if (trigger != kTabs && trigger != kDebtor && trigger != kCreditor && trigger != kCustomer &&
      trigger != kSupplier && trigger != kOther)
    return;
  // Only a tab hit changes mTab, and only to 1 to 6; a type box hit redraws the tab already
  // showing.
  if (trigger == kTabs) {
    const std::int16_t tab = GetControlValue(kTabs);
    if (tab >= 1 && tab <= 6) mTab = tab;
  }
  // Hiding comes before showing, so an item listed by both the old page and the current one still
  // ends up visible.
  for (std::int16_t tab = 1; tab <= 6; ++tab)
    if (tab != mTab)
      for (std::int16_t item : NamePageItems(tab)) HideItem(item);
  for (std::int16_t item : NamePageItems(mTab)) ShowItem(item);
  // The tax number and its label belong to the Details tab.
  for (std::int16_t item : {kTaxNumber, kTaxNumberLabel}) mTab == 1 ? ShowItem(item) : HideItem(item);
  if (mTab == 4) {
    // The name's unapplied overpayments.
    OwnedRecord payments = NewRecordOnSelection(kPaymentsTable);
    // An overpayment carries the name's sequence number with the top bit set in its InvoiceID,
    // which keeps it apart from a payment of a real invoice. Name 25 is looked for as 0x80000019.
    const std::uint32_t key = (selection && mode == kBrowse ? selection->CurrentSequenceNumber() : 0) | 0x80000000u;
    std::int32_t count = 0;
    double sum = 0;
    if (mode == kBrowse) {
      CSelection* all = payments->Selection();
      all->SelectAll();
      // Goes through the whole Payments table each time tab 4 is shown; a record that fails to
      // load is skipped.
      for (std::int32_t i = 0; i < all->Count(); ++i)
        if (payments->LoadAt(i) && RawField32(*payments, PaymentsFields::InvoiceID) == key) {
          ++count;
          sum += payments->GetNumber(PaymentsFields::Amount);
        }
    }
    char line[96] = "";
    // Two payments of 100 and 50 give "2 overpayments = 150.00". With none, the empty line clears
    // what an earlier name left in the item.
    if (count) std::snprintf(line, sizeof line, "%d overpayments = %.2f", int(count), sum);
    SetTextString(kOverpayments, line);
  }
  if (!IsSet(kDebtor)) {
    DisableItem(kPromptMenu);
    DisableItem(kPromptHead);
  } else {
    EnableItem(kPromptMenu);
    EnableItem(kPromptHead);
  }
  IsSet(kCreditor) ? EnableItem(kCredPromptMenu) : DisableItem(kCredPromptMenu);
  IsSet(kCreditor) ? EnableItem(kCredPromptHead) : DisableItem(kCredPromptHead);
  if (mTab == 2) {
    const bool may = CheckPrivilege(kOverrideTermsPrivilege, true);
    const bool other = IsSet(kOther);
    // The privilege outranks the types: without it, each group passed to this lambda is disabled
    // whatever the name is.
    const auto enable = [&](NameTermsGroup group, bool on) {
      for (std::int16_t item : NameTermsGroupItems(group)) on && may ? EnableItem(item) : DisableItem(item);
    };
    enable(NameTermsGroup::kDebtor, IsSet(kDebtor));
    enable(NameTermsGroup::kCustomer, IsSet(kCustomer));
    enable(NameTermsGroup::kCreditor, IsSet(kCreditor));
    enable(NameTermsGroup::kGeneral, !other);
    // Run as though their popups had just been hit, so that the tax rate and the prompt labels
    // match what the popups hold when the tab is shown.
    TaxOverrideHit();
    TermsHit(kPromptMenu);
    TermsHit(kCredPromptMenu);
  }
  if (mTab == 3) {
    for (std::int16_t item : NamePageItems(3)) IsSet(kOther) ? DisableItem(item) : EnableItem(item);
    // Must follow the loop above, which would otherwise enable the account number again.
    if (!CheckPrivilege(kChangeBankAccountPrivilege, true)) DisableItem(kAccountNumber);
  }
  if (mTab == 4) {
    // A name that is both creditor and debtor needs both privileges; lacking either one hides the
    // page's items. A name that is neither is not restricted.
    const bool hidden = (IsSet(kCreditor) && !CheckPrivilege(55, true)) || (IsSet(kDebtor) && !CheckPrivilege(62, true));
    if (hidden)
      for (std::int16_t item : NamePageItems(4)) HideItem(item);
  }
  if (mTab == 5) MemoButtonsState();
}

// Accepts the chosen currency when the name may change it and control accounts exist for it;
// otherwise explains which of the two failed and puts the record's currency back.
void CNameForm::CurrencyHit() {
  CRecord& name = *record;
  const std::string old = ShortText(name, N::Currency), chosen = ChosenCurrency();
  // Taken before FillControlAccountPopups refills the popups, so that a refused change can restore
  // the chosen accounts.
  const std::string receivable = GetPopupText(kReceivables), payable = GetPopupText(kPayables);
  // A new name, or the same code in another letter case, passes without the balance check; only a
  // real change on an existing name reaches NameHasNoBalances.
  const bool allowed = name.isNew || SameIgnoringCase(old, chosen) || NameHasNoBalances();
  if (allowed && FillControlAccountPopups(chosen)) {
    SetPopupItem(kReceivables, 1);
    SetPopupItem(kPayables, 1);
    return;
  }
  if (allowed)
    DoAlert("Control accounts missing",
            "To use a currency here you must have at least one Accounts Receivable and one Accounts Payable control "
            "account for the currency",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  else
    DoAlert("Can't change currency: There are already transactions lodged",
            "Create a new Name record to set a different currency", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // The popups must be filled for the old currency before the accounts can be picked again by
  // their text. The first entry stands where there was no earlier text.
  SetCurrencyPopup(old);
  FillControlAccountPopups(old);
  SetPopupItem(kReceivables, 1);
  SetPopupItem(kPayables, 1);
  if (!receivable.empty()) SetPopupText(kReceivables, receivable);
  if (!payable.empty()) SetPopupText(kPayables, payable);
}

void CNameForm::TemplateHit() {
  // On an existing name the hit only selects the code field; the code is neither rewritten nor
  // locked.
  if (mode == kBrowse) {
    SelectItem(kCode);
    AdjustControls();
    return;
  }
  if (IsSet(kTemplate)) {
    const std::optional<std::string> code = TemplateCode(GetTextString(kCode));
    if (!code) {
      SetChecked(kTemplate, false);
      DoAlert("Bad template code", "The code for a template record must be short and must not contain digits.", 0,
              nullptr, kDefaultButtons, nullptr, nullptr, 0);
    } else {
      SetTextString(kCode, *code);
      // With a preferred length of 6, a code of 4 characters passes (5 < 6) and one of 5 is
      // refused (6 >= 6). A length of 0 turns the check off.
      if (preferredCodeLength > 0 && std::int32_t(code->size()) + 1 >= preferredCodeLength) {
        ErrorAlert(4, 210);
        SetChecked(kTemplate, false);
      }
    }
  }
  // The box is read again here because both refusals above untick it: the code is locked only for
  // an accepted template.
  IsSet(kTemplate) ? DisableItem(kCode) : EnableItem(kCode);
  AdjustControls();
}

// Keeps the terms labels and the prompt payment fields in step with their menus, for the debtor
// and creditor sides alike.
void CNameForm::TermsHit(std::int16_t item) {
  switch (item) {
    case kTermsMenu:
    case kTerms:
      SetTextString(kTermsLabel, TermsLabel(GetPopupItem(kTermsMenu) == 2));
      // While the prompt menu is on its first entry the prompt terms follow the ordinary ones:
      // typing 20 in the terms puts 20 here too.
      if (GetPopupItem(kPromptMenu) == 1) SetLong(kPromptTerms, GetLong(kTerms));
      break;
    case kCredTermsMenu:
    case kCredTerms:
      SetTextString(kCredTermsLabel, TermsLabel(GetPopupItem(kCredTermsMenu) == 2));
      if (GetPopupItem(kCredPromptMenu) == 1) SetLong(kCredPromptTerms, GetLong(kCredTerms));
      break;
    case kPromptMenu:
    case kCredPromptMenu: {
      const bool debtor = item == kPromptMenu;
      const std::int16_t chosen = GetPopupItem(item);
      // The prompt menu has an extra first entry, so its entries 2 and 3 take the labels that the
      // ordinary terms menu gives to its entries 1 and 2. The first entry has no label.
      SetTextString(debtor ? kPromptLabel : kCredPromptLabel, chosen == 3 ? TermsLabel(true) : chosen == 2 ? TermsLabel(false) : "");
      const std::int16_t group[] = {std::int16_t(debtor ? kPromptDiscLabel : kCredPromptDiscLabel),
                                    std::int16_t(debtor ? kPromptTerms : kCredPromptTerms),
                                    std::int16_t(debtor ? kPromptDiscount : kCredPromptDiscount),
                                    std::int16_t(debtor ? kPromptPercent : kCredPromptPercent)};
      // On the first entry the prompt fields are not the user's to edit, so they are disabled.
      for (std::int16_t member : group) chosen == 1 ? DisableItem(member) : EnableItem(member);
      break;
    }
    default: break;
  }
}

void CNameForm::SplitHit() {
  // Both account rows depend on the one percentage, and SplitRowsFor decides which of them are in
  // use.
  const SplitRows rows = SplitRowsFor(GetFloat(kSplitPercent));
  for (std::int16_t item : {kSplitPer2, kSplitAccLabel1, kSplitAcct1}) rows.first ? EnableItem(item) : DisableItem(item);
  for (std::int16_t item : {kSplitPer3, kSplitAccLabel2, kSplitAcct2}) rows.second ? EnableItem(item) : DisableItem(item);
}

void CNameForm::TaxOverrideHit() {
  // The first entry, or no choice at all, means no override, so there is no rate to show.
  if (GetPopupItem(kTaxOverride) <= 1) {
    HideItem(kTaxPercent);
    return;
  }
  const std::string entry = GetPopupText(kTaxOverride);
  // The entry starts with the tax code, which ends at the first space; an entry without a space is
  // taken whole.
  const std::string code = entry.substr(0, entry.find(' '));
  OwnedRecord tax = NewRecordOnSelection(kTaxRateTable);
  double rate = 0;
  if (SelectText(*tax, TaxRateFields::TaxCode, code) > 0 && tax->LoadAt(0)) rate = tax->GetNumber(TaxRateFields::Rate1);
  char text[32];
  // The rate is stored as a fraction: 0.125 shows as "12.5%" and 0.15 as "15%". A code not found
  // in the table shows "0%".
  std::snprintf(text, sizeof text, "%g%%", rate * 100);
  SetTextString(kTaxPercent, text);
  mTab == 2 ? ShowItem(kTaxPercent) : HideItem(kTaxPercent);
}

void CNameForm::MemoButtonsState() {
  const std::int32_t memos = mMemoGrid ? std::int32_t(mMemoGrid->lines.size()) : 0;
  // Adding stops once the grid holds 10000 memos: at 9999 one more is still allowed.
  memos > 9999 || readOnly ? DisableItem(kAddMemo) : EnableItem(kAddMemo);
  mMemoGrid && !mMemoGrid->currentCell.None() ? EnableItem(kDeleteMemo) : DisableItem(kDeleteMemo);
  memos == 0 ? DisableItem(kPrintMemos) : EnableItem(kPrintMemos);
}

// The base class acts first, then navigation, and only then the window's own items. A hit that
// HandleNavigation takes goes no further, so it neither sets modified here nor reaches the switch.
void CNameForm::ItemHit(std::int16_t item) {
  const bool wasModified = modified;
  if (item == kOK) CodeFields().newNameCode = GetTextString(kCode);
  if (item == kNext) CodeFields().newNameCode.clear();
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  // Looking at another tab is not an edit, so a tab hit does not set the flag unless it was
  // already set; any other item that gets this far does.
  if (item != kTabs || wasModified) modified = true;
  switch (item) {
    case kDebtor:
    case kCustomer:
    case kSupplier:
    case kCreditor:
    case kOther: TypeBoxHit(item); break;
    case kTabs: ShowNamePage(kTabs); break;
    case kCode: AdjustControls(); break;
    case kAuto:
      if (!IsSet(kAuto)) ErrorAlert(4, 209);
      break;
    case kTemplate: TemplateHit(); break;
    case kCurrency: CurrencyHit(); break;
    case kTermsMenu:
    case kTerms:
    case kCredTermsMenu:
    case kCredTerms:
    case kPromptMenu:
    case kCredPromptMenu: TermsHit(item); break;
    case kSplitPercent: SplitHit(); break;
    case kTaxOverride: TaxOverrideHit(); break;
    case kCopyAddress:
      if (DoAlert("Really copy mailing address to delivery address?", "", 0, nullptr, "Copy address", "Don't copy",
                  nullptr, 0) == 1) {
        // The pairs are spelled out because the delivery items are not numbered in sequence. Blank
        // mailing lines are copied too, overwriting the delivery line.
        const std::pair<std::int16_t, std::int16_t> copies[] = {{kAddr1, kDeliv1}, {kAddr2, kDeliv2}, {kAddr3, kDeliv3},
                                                                {kAddr4, kDeliv4}, {kAddr5, kDeliv5}, {kState, kStateD},
                                                                {kPostCode, kPostCodeD}};
        for (const auto& [from, to] : copies) SetTextString(to, GetTextString(from));
      }
      break;
    case kPeople: {
      const std::int32_t row = mPeople ? mPeople->selection.First() : -1;
      // The list counts rows from 0 while LoadContactPerson counts persons from 1, with 0 for
      // none: row 2 loads person 3.
      LoadContactPerson(row >= 0 ? row + 1 : 0);
      row >= 0 ? EnableItem(kDeletePerson) : DisableItem(kDeletePerson);
      break;
    }
    case kAddPerson:
      mPersons.emplace_back();
      ShowPersons(std::int32_t(mPersons.size()) - 1);
      SelectItem(kContact);
      break;
    case kDeletePerson: {
      const std::int32_t row = mPeople ? mPeople->selection.First() : -1;
      if (row < 0 || row >= std::int32_t(mPersons.size())) break;
      // A person whose contact name is blank is deleted without asking.
      if (!GetTextString(kContact).empty() &&
          DoAlert("Really Delete contact person?", "", 0, nullptr, "Yes", "No", nullptr, 0) != 1)
        break;
      mPersons.erase(mPersons.begin() + row);
      personsChanged = true;
      ShowPersons(-1);
      break;
    }
    case kContact:
    case kSalutation:
    case kPosition:
    case kDDI:
    case kMobile:
    case kAfterHours:
    case kPersonMemo: StoreContactPerson(); break;
    case kEmail:
      // Completion runs before StoreContactPerson, so the completed address is what the person
      // keeps.
      if (auto* email = dynamic_cast<CXEditText*>(GetPane(kEmail))) CompleteAddressAtCaret(*email);
      GetTextString(kEmail).empty() ? DisableItem(kMail) : EnableItem(kMail);
      StoreContactPerson();
      break;
    // The web address and the person's e-mail open in the desktop's handler (web and mail
    // links only).
    case kGoWeb: OpenTypedLink(*this, kWebURL, kOpenURLHttp); break;
    case kMail: OpenTypedLink(*this, kEmail, kOpenURLMailto); break;
    case kRole: {
      const std::int16_t chosen = GetPopupItem(kRole);
      // The popup works as a set of switches: entry 3 toggles bit 0, entry 5 toggles bit 2 (value
      // 4), and choosing an entry again clears its bit. Entries 1 and 2 change nothing. The person
      // is stored before it is loaded again, or the new bit would not be in what is loaded.
      if (chosen >= 3) {
        mRoleBits ^= std::uint16_t(1u << (chosen - 3));
        StoreContactPerson();
        LoadContactPerson(mPerson);
      }
      break;
    }
    case kMemos: memosChanged = true; break;
    case kAddMemo:
      if (mMemoGrid) mMemoGrid->DoCommand(kAddLineCommand);
      memosChanged = true;
      break;
    case kDeleteMemo:
      if (mMemoGrid) mMemoGrid->DoCommand(kDeleteLineCommand);
      memosChanged = true;
      break;
    case kPrintMemos:
      PrintMemos();
      break;
    case kClearRecall:
      if (mMemoGrid) {
        if (mMemoGrid->currentCell.column == 2) mMemoGrid->PreviousCell();
        mMemoGrid->ClearDueRecallDates(DateToday());
      }
      memosChanged = true;
      break;
    case kIncomplete: ShowHistory(); break;
    case kNote: DoCommand(6950); break;
    default: break;
  }
  // Any hit on this tab may have changed the number of memos or the current cell, which the
  // buttons depend on.
  if (mTab == 5) MemoButtonsState();
}

bool CNameForm::ValidateField(std::int16_t item) {
  if (item == kCode) {
    const std::string code = GetTextString(kCode, 31);
    // An unchanged code, even with different letter case, is not looked up, since the search would
    // find this very name.
    if (!code.empty() && !SameIgnoringCase(code, openingCode)) {
      OwnedRecord others = NewRecordOnSelection(kNameTable);
      if (SelectText(*others, N::Code, code) > 0) {
        RefuseCodeInUse(kNameTable, N::Code, code);
        return false;
      }
    }
    if (code.find('.') != std::string::npos) {
      const std::string head = HeadOfficeCode(code);
      OwnedRecord names = NewRecordOnSelection(kNameTable);
      // A code that ends in the dot has no branch part yet, so the head office is not looked up.
      // The tip only informs: the code is accepted either way.
      lastTip = BranchCodeTip(code, code.back() != '.' && SelectText(*names, N::Code, head) > 0);
      ShowToolTip(GetPane(kCode), lastTip);
      return true;
    }
  }
  // Bank account numbers are checked only while the currency popup is on its first entry or has no
  // choice; with another currency the number is taken as typed. An empty number passes.
  if (item == kAccountNumber && GetPopupItem(kCurrency) <= 1) {
    const std::string text = GetTextString(kAccountNumber);
    if (!text.empty()) {
      const std::optional<std::string> formatted =
          FormatBankAccountNumber(CountryTypeFromLetter(gGlobal->CountryLetter()), text);
      if (!formatted) {
        lastTip = "The bank account number needs to be in the format shown (the hyphens are required)";
        ShowCoachTip(lastTip, 0);
        return false;
      }
      // The field takes the formatter's version of the number, not the text as typed.
      SetTextString(kAccountNumber, *formatted);
    }
  }
  return CRForm::ValidateField(item);
}

// Applies the same duplicate test as ValidateField but silently, so that the navigation buttons
// follow the code without an alert.
void CNameForm::AdjustControls() {
  // Does nothing until the window is built, when its items can be read.
  if (!mBuilt) return;
  const std::string code = GetTextString(kCode, 31);
  valid = !code.empty();
  if (valid && !SameIgnoringCase(code, openingCode)) {
    OwnedRecord others = NewRecordOnSelection(kNameTable);
    if (SelectText(*others, N::Code, code) > 0) valid = false;
  }
  UpdateNavButtons(kPrev, kNext, kOK);
}

void CNameForm::PrintMemos() {
  if (mMemoGrid) PrintEditListAsPdf(*mMemoGrid, "Contact memos");
}

void CNameForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The grid reports a cell change as a command with the notice bit set and its item number in the
  // low 16 bits. It only marks the memos and the window as changed and is not passed on.
  if ((std::uint32_t(command) & kCellNoticeBit) && (command & 0xFFFF) == kMemos) {
    memosChanged = modified = true;
    return;
  }
  // On the Contacts tab Print prints the memos; the grid hands Print and Page Setup back to
  // the window, so only its own line commands go to it.
  if (mTab == 5 && mMemoGrid && command == 9) return PrintMemos();
  if (mTab == 5 && mMemoGrid && (command == kAddLineCommand || command == kDeleteLineCommand)) {
    mMemoGrid->DoCommand(command, a, b);
    // These commands reach the grid without going through ItemHit, so the change flags are set
    // here as well.
    memosChanged = modified = true;
    return;
  }
  CRForm::DoCommand(command, a, b);
}


/*
 * Runs the entry of a currency from choice to stored record. Setup fills the popup, and Before
 * loads the fields for either a new or an existing currency. ItemHit then updates the dependent
 * items after a change and ends in AdjustControls, which gathers the fields into a CurrencyEntry
 * and lets CurrencyEntryAcceptable decide whether OK is enabled. After writes the record and, for
 * a new currency, makes its control accounts. Several loops step through item numbers, so they
 * depend on the order of the Item enum.
 */
#include "recwin/currency_window.h"

#include <cstdio>
#include <cstdlib>

#include "accounting/account_codes.h"
#include "accounting/account_types.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/tax_table.h"
#include "controls/edit_rules.h"
#include "controls/popup.h"
#include "dialogs/record_fields.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "dialogs/chart_code_window.h"
#include "recwin/data/currency_choices_table.h"
#include "storage/session.h"

using recwin_data::kCurrencyChoicesTable;

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr int kPseudoCurrencies = 50;
constexpr std::int16_t kWindowPeriods = 92;

// Queries through a temporary record that is released on return, so the form's own record is not
// used for the search.
bool Exists(std::int16_t table, std::int16_t field, const std::string& text) {
  OwnedRecord record = NewRecordOnSelection(table);
  return SelectText(*record, field, text) > 0;
}

// The name starts as an empty Pascal string, so a lookup that writes nothing gives "".
std::string AccountName(const std::string& code) {
  Str255 key, name = {0};
  CToPStr(code.c_str(), key);
  return PStrToString(LookupAccountDeptName(key, name, false));
}

}  // namespace

// The comparisons of plain text come first and the database lookups last, and the lookups run only
// for a new currency. An existing one makes no accounts, so its bank, receivable and payable codes
// are ignored.
bool CurrencyEntryAcceptable(const CurrencyEntry& e) {
  if (e.unrealised.empty() || e.realised.empty() || (e.isNew && e.bank.empty())) return false;
  if (e.code.empty() || SameIgnoringCase(e.code, e.base)) return false;
  if (e.isNew) {
    // The codes must differ from one another because After makes an account for each. Case is
    // ignored: "JPYBK" and "jpybk" clash. The code of an unticked account is not compared.
    if ((e.makeReceivable && SameIgnoringCase(e.bank, e.receivable)) ||
        (e.makePayable && SameIgnoringCase(e.bank, e.payable)) ||
        (e.makeReceivable && e.makePayable && SameIgnoringCase(e.receivable, e.payable)))
      return false;
    if (Exists(kOffLedgerTable, OffLedgerFields::Name, e.code) || Exists(kAccountTable, AccountFields::Code, e.bank) ||
        (e.makeReceivable && Exists(kAccountTable, AccountFields::Code, e.receivable)) ||
        (e.makePayable && Exists(kAccountTable, AccountFields::Code, e.payable)))
      return false;
  }
  // Text that is not a number arrives from atof as 0 and fails here, as does 5e-8, while 0.6
  // passes.
  return e.rate >= 1e-7;
}

CRecord* CCurrencyForm::MakeRecord() { return NewRecordForTable(kOffLedgerTable); }

std::int16_t CCurrencyForm::Table() const { return kOffLedgerTable; }

void CCurrencyForm::Setup(void*) {
  okItem = kOK;
  auto* popup = dynamic_cast<CPopup*>(GetPane(kCurrency));
  if (popup) {
    popup->DisableItem(2);
    const std::string base = TaxDocumentSettings().BaseCurrency();
    for (std::size_t row = 0; row < kCurrencyChoicesTable.rows; ++row) {
      const std::string entry = kCurrencyChoicesTable.Cell(row, 0);
      popup->AppendItems(entry == "(-" ? "-" : entry);
      // LineCount() is the number of the line just appended, so disabling has to follow directly
      // on the append. With base NZD, the entry whose first three letters are NZD is greyed out.
      if (entry == "(-" || SameIgnoringCase(entry.substr(0, 3), base)) popup->DisableItem(popup->LineCount());
    }
    popup->AppendItems("-");
    popup->DisableItem(popup->LineCount());
    for (int n = 1; n <= kPseudoCurrencies; ++n) {
      char text[32];
      // Three digits keep the code in the first three characters, where ChosenCode looks for it: n
      // = 5 gives "005 - pseudo currency" and the code "005".
      std::snprintf(text, sizeof text, "%03d - pseudo currency", n);
      popup->AppendItems(text);
    }
  }
  for (std::int16_t item : {kBankCode, kReceivableCode, kPayableCode})
    LimitField(*this, item, 7, kEditUpperCase | kEditSpaceToUnderscore | kEditNoAt | kEditNoHyphen);
}

// Fills the window in one of two ways: an existing currency has its choice and rate locked and its
// account items hidden, a new one gets proposed account codes. The steps after the branches read
// the fields that either branch has set.
bool CCurrencyForm::Before(void* parameter) {
  ReadRecord();
  CRecord& currency = *record;
  if (mode == kBrowse) {
    DisableItem(kCurrency);
    DisableItem(kRate);
    SetPopupItem(kCurrency, 1);
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(kCurrency))) {
      const std::int16_t found = popup->FindItem(ShortText(currency, OffLedgerFields::Name) + " @");
      // When no entry matches, the popup falls back to item 1. ChosenCode is then empty, which
      // keeps OK disabled.
      SetPopupItem(kCurrency, found > 0 ? found : 1);
    }
    // Covers the run of items from 15 to 23 in the enum, which holds the control account items and
    // nothing else.
    for (std::int16_t item = kBankPrompt; item <= kBankCode; ++item) HideItem(item);
    SetTextString(kDesc, ShortText(currency, OffLedgerFields::Description));
    SetTextString(kUnrealised, ShortText(currency, OffLedgerFields::LinkedAccountU));
    SetTextString(kRealised, ShortText(currency, OffLedgerFields::LinkedAccountR));
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.4f", currency.GetNumber(OffLedgerFields::Balance00));
    SetTextString(kRate, rate);
  } else {
    currency.SetTextFromString(OffLedgerFields::Name, "", 16);
    currency.SetTextFromString(OffLedgerFields::Description, "", 40);
    currency.SetTextFromString(OffLedgerFields::Kind, "CUR", 4);
    SetDoubleField(currency, OffLedgerFields::Balance00, 1.0);
    for (std::int16_t item : {kBankPrompt, kReceivable, kPayable, kBankLabel, kBankCode}) EnableItem(item);
    SetTextString(kBankCode, NextAccountCodeOfSystemType("BK"));
    SetTextString(kReceivableCode, NextAccountCodeOfSystemType("AR"));
    SetTextString(kPayableCode, NextAccountCodeOfSystemType("AP"));
    // Proposes the gain and loss accounts of the first currency found. When there is none, both
    // fields are left as they are.
    OwnedRecord first = NewRecordOnSelection(kOffLedgerTable);
    if (SelectText(*first, OffLedgerFields::Kind, "CUR") > 0 && first->LoadAt(0)) {
      SetTextString(kUnrealised, ShortText(*first, OffLedgerFields::LinkedAccountU));
      SetTextString(kRealised, ShortText(*first, OffLedgerFields::LinkedAccountR));
    }
    // ItemHit enables these later: the labels and names once a currency is chosen, the code fields
    // once their box is ticked.
    for (std::int16_t item : {kUnrealisedLabel, kUnrealisedName, kRealisedName, kNameLabel, kReceivableLabel,
                              kReceivableCode, kPayableLabel, kPayableCode})
      DisableItem(item);
  }
  SetTextString(kUnrealisedName, AccountName(GetTextString(kUnrealised)));
  SetTextString(kRealisedName, AccountName(GetTextString(kRealised)));
  // Acts as if the rate had been edited, which builds the rate sentence and sets the state of OK
  // before the user touches anything. It has to come after the fields are filled.
  ItemHit(kRate);
  return CRForm::Before(parameter);
}

std::string CCurrencyForm::ChosenCode() {
  return GetPopupItem(kCurrency) >= 2 ? GetPopupText(kCurrency).substr(0, 3) : std::string();
}

void CCurrencyForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // A hit that HandleNavigation takes ends here, before the form is marked as modified.
  if (HandleNavigation(*this, item, kOK, -1, -1)) return;
  modified = true;
  switch (item) {
    case kCurrency: {
      const std::string text = GetPopupText(kCurrency);
      // The description starts after the code and " - ", at position 6: "JPY - Japan, Yen" gives
      // "Japan, Yen".
      SetTextString(kDesc, text.size() > 6 ? text.substr(6) : std::string());
      for (std::int16_t label = kUnrealisedLabel; label <= kNameLabel; ++label)
        GetPopupItem(kCurrency) >= 2 ? EnableItem(label) : DisableItem(label);
      [[fallthrough]];
    }
    // Also reached from a new currency choice, because the sentence names the currency: "1 NZD =
    // 0.6 JPY".
    case kRate:
      if (!ChosenCode().empty())
        SetTextString(kRateSentence,
                      "1 " + TaxDocumentSettings().BaseCurrency() + " = " + GetTextString(kRate) + " " + ChosenCode());
      break;
    case kUnrealised:
    case kRealised:
      SetTextString(item == kUnrealised ? kUnrealisedName : kRealisedName, AccountName(GetTextString(item)));
      break;
    case kReceivable:
    case kPayable: {
      const bool on = IsSet(item);
      // The label and the code field follow their check box in the enum: 16 leads to 17 and 18, 19
      // to 20 and 21.
      for (std::int16_t dependent : {std::int16_t(item + 1), std::int16_t(item + 2)})
        on ? EnableItem(dependent) : DisableItem(dependent);
      break;
    }
    default:
      break;
  }
  AdjustControls();
}

void CCurrencyForm::AdjustControls() {
  CurrencyEntry entry;
  entry.isNew = mode != kBrowse;
  entry.code = ChosenCode();
  entry.base = TaxDocumentSettings().BaseCurrency();
  entry.unrealised = GetTextString(kUnrealised);
  entry.realised = GetTextString(kRealised);
  entry.bank = GetTextString(kBankCode);
  entry.receivable = GetTextString(kReceivableCode);
  entry.payable = GetTextString(kPayableCode);
  entry.makeReceivable = IsSet(kReceivable);
  entry.makePayable = IsSet(kPayable);
  entry.rate = std::atof(GetTextString(kRate).c_str());
  valid = CurrencyEntryAcceptable(entry);
  valid ? EnableItem(kOK) : DisableItem(kOK);
}

void CCurrencyForm::After() {
  if (!readOnly) {
    CRecord& currency = *record;
    // Read before Write, so the steps after it still go by the state the record had on entry.
    const bool added = currency.isNew;
    const std::string code = ChosenCode();
    {
      // The inner block ends this transaction before the accounts below are made in their own.
      StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
      currency.SetTextFromString(OffLedgerFields::Description, GetTextString(kDesc), 40);
      currency.SetTextFromString(OffLedgerFields::LinkedAccountU, GetTextString(kUnrealised), 14);
      currency.SetTextFromString(OffLedgerFields::LinkedAccountR, GetTextString(kRealised), 14);
      if (added) {
        const double rate = std::atof(GetTextString(kRate).c_str());
        // Fills 92 consecutive fields starting at Balance91, so each period begins with the typed
        // rate. This replaces the 1.0 that Before put in Balance00.
        for (std::int16_t k = 0; k < kWindowPeriods; ++k)
          SetDoubleField(currency, std::int16_t(OffLedgerFields::Balance91 + k), rate);
        currency.SetTextFromString(OffLedgerFields::Name, code, 16);
      }
      currency.Write();
    }
    if (added) {
      // Each control account in a transaction of its own, only when its code is free.
      MakeNewAccount("BK", GetTextString(kBankCode), code + " Bank Account", code);
      if (IsSet(kReceivable)) MakeNewAccount("AR", GetTextString(kReceivableCode), code + " Accounts Receivable", code);
      if (IsSet(kPayable)) MakeNewAccount("AP", GetTextString(kPayableCode), code + " Accounts Payable", code);
      NotifyTablesChanged({kAccountTable});
    }
    recordWritten = true;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}

// The transaction window's checks as the focus leaves a header field: the name is resolved
// and its defaults taken, a new date chooses its period (offering to open periods up to it)
// and re-taxes lines whose rate differs on it, and a reference is padded to the document's
// digits; and what happens as the focus enters a field.
#include <cmath>
#include <string>

#include "accounting/detail_lines.h"
#include "accounting/new_period.h"
#include "accounting/reference_numbers.h"
#include "accounting/periods.h"
#include "accounting/shared_locks.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "lists/code_field_check.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/item_help.h"

namespace {

constexpr int kMostPeriodsOffered = 6;
constexpr std::int16_t kAutoOpenPeriod = 36;

std::string Text(CRecord& record, std::int16_t field) { return TextOf(record, field); }

int MonthIndex(Date1904 date) { return DateYear(date) * 12 + DateMonth(date); }

// The digits the document keeps in the references of receipts, sales invoices and quotes
// (0: any), as its preferences store them (1-7 for 3-9 digits).
int ReferenceDigits(std::uint16_t type) {
  const int index = type == kTransCR ? 4 : type == kTransDI ? 2 : type == kTransQU ? 5 : -1;
  if (index < 0 || !gGlobal) return 0;
  const auto stored = std::int8_t(gGlobal->Char(index));
  return stored >= 1 && stored <= 7 ? stored + 2 : 0;
}

bool SalesType(std::uint16_t type) {
  return type == kTransCR || type == kTransDI || type == kTransQU || type == kTransSO;
}

}  // namespace

std::int16_t CTrnForm::CheckPeriodOpen(Date1904 date) {
  CPeriods* periods = CPeriods::Installed();
  if (!periods) return 0;
  if (!BeginSingleUserOperation(false, false)) {
    DoAlert("The date is in a new period, but the new period can't be opened right now",
            "Opening a new period requires exclusive access to the database. There are currently other users logged "
            "on.",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return periods->Current();
  }
  int months = MonthIndex(date) - MonthIndex(periods->EndDate(periods->Current()));
  if (months == 0) months = 1;
  if (months <= kMostPeriodsOffered &&
      DoAlert("Open period(s) now?",
              "The period/month for which this transaction is dated is not open yet.Click Open Periods to open the "
              "period(s) now",
              1, nullptr, "Open Periods", "Don't Open Periods", nullptr, 0) == 1 &&
      CheckPrivilege(kAutoOpenPeriod, false)) {
    for (int opened = 0; opened < months && periods->EndDate(periods->Current()) < date; ++opened) {
      if (!CanOpenAnotherPeriod()) {
        ErrorAlert(2, 102);
        break;
      }
      if (!periods->OpenNewPeriod(kNewPeriodSilent)) break;
    }
  }
  EndSingleUserOperation();
  return periods->Current();
}

bool CTrnForm::ValidateField(std::int16_t item) {
  auto* field = dynamic_cast<CXEditText*>(GetPane(item));
  const bool typed = field && field->changedSinceEntry;
  CTransaction& trans = Transaction();
  switch (item) {
    case kDate: {
      if (!typed) return CRForm::ValidateField(item);
      const Date1904 date = field->GetDate();
      if (date == 0) {
        SysBeep();
        return false;
      }
      // Lines whose tax rate differs on the new date are taxed again at it.
      if (typeCode != kTransJN && grid) {
        bool changed = false;
        for (CDetail* line : Details()) {
          const std::string code = Text(*line, DetailFields::TaxCode);
          if (code.empty() || LineTaxRate(code, date) == LineTaxRate(code, transactionDate)) continue;
          grid->RecalcLineTax(*line, false);
          changed = true;
        }
        if (changed) {
          grid->Refresh();
          RecalcTotals();
        }
      }
      CPeriods* periods = CPeriods::Installed();
      if (!trans.IsPosted() && !isOrder && periods) {
        // A date past the current period first offers to open the periods up to it.
        if (date > periods->EndDate(periods->Current())) CheckPeriodOpen(date);
        const std::int16_t period = periods->DateToPeriod(date, true);
        if (!periods->CheckDateInOpenPeriods(date, period, false)) {
          transactionDate = date;
          return false;
        }
        SetField16(trans, TransactionFields::Period, std::uint16_t(period));
        if (auto* popup = dynamic_cast<CPopup*>(GetPane(kPeriod))) {
          Str255 name = {0};
          TransactionServices().GetPeriodName(period, name);
          popup->SetChoices(PStrToString(name));
          popup->SetValue(1);
        }
      }
      transactionDate = acceptedDate = date;
      if (isOrder) {
        const Date1904 due = GetDate(kDueDate);
        if (due != 0 && due < date) SetDate(kDueDate, date);
      }
      return true;
    }
    case kName: {
      if (typeCode == kTransJN || !typed || !field) return CRForm::ValidateField(item);
      const bool sales = SalesType(typeCode);
      const int customer = !sales ? 0 : typeCode == kTransDI ? 2 : 1;
      const int supplier = sales ? 0 : typeCode == kTransCI || typeCode == kTransPO ? 2 : 1;
      NameCheckResult found;
      const bool known = CheckNameCode(*field, &found, customer, supplier, true, false, sales ? 30 : 31);
      SetTextString(kTo, known ? found.name : std::string());
      const std::string code = GetTextString(kName);
      if (!known) return code.empty();
      if (code.find('@') != std::string::npos || trans.IsPosted()) return true;
      Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code);
      if (!name) return true;
      orderNumberRequired = RawField16(*name, NameFields::CustomerType) != 0 && (RawField16(*name, NameFields::Flags) & 0x1);
      nameDiscount = name->GetNumber(NameFields::Discount);
      const bool hold = RawField16(*name, NameFields::Hold) != 0;
      SetChecked(kHold, hold);
      if (hold) ShowCoachTip(sales ? "Customer is on hold" : "Supplier is on hold", 0);
      const std::string pricing = Text(*name, NameFields::ProductPricing);
      const char level = pricing.empty() || pricing[0] < 'A' || pricing[0] > 'F' ? 'A' : pricing[0];
      std::string before = Text(trans, TransactionFields::ProdPriceCode);
      if (before.empty()) before = "A";
      SetTextField(trans, TransactionFields::ProdPriceCode, std::string(1, level));
      SetPopupItem(kPriceCode, std::int16_t(level - 'A' + 1));
      // Item lines are priced again at the name's level.
      if (itemLines && before[0] != level) RepriceLines(false);
      // The lines take the name's tax codes.
      if (grid && grid->ReassignTaxCodes(name.get(), false) > 0) RecalcTotals();
      const std::string salesperson = Text(*name, NameFields::Salesperson);
      if (!salesperson.empty() && salesperson != GetTextString(kDept)) SetTextString(kDept, salesperson);
      if (typeCode == kTransDI || typeCode == kTransCI) {
        const std::string contra = Text(*name, typeCode == kTransDI ? NameFields::RecAccount : NameFields::PayAccount);
        if (!contra.empty()) SetTextField(trans, TransactionFields::Contra, contra.substr(0, 7));
      }
      return true;
    }
    case kUserRef: {
      if (!typed) return CRForm::ValidateField(item);
      // Receipts, invoices and quotes keep the document's count of digits.
      if (const int digits = ReferenceDigits(typeCode)) {
        std::string padded = GetTextString(item);
        SetReferenceNumberDigits(padded, digits);
        if (padded != GetTextString(item)) SetTextString(item, padded);
      }
      return CRForm::ValidateField(item);
    }
    default:
      return CRForm::ValidateField(item);
  }
}

void CTrnForm::NotifyEnterField(std::int16_t item) {
  CRForm::NotifyEnterField(item);
  const bool locked = Transaction().IsPosted() || readOnly;
  (grid && grid->rowCount >= 10000) || locked ? DisableItem(kAdd) : EnableItem(kAdd);
  (grid && grid->rowCount >= 10000) || locked ? DisableItem(kSplit) : EnableItem(kSplit);
  (grid && grid->rowCount == 0) || locked ? DisableItem(kDelete) : EnableItem(kDelete);
  // A code field left always checks its code.
  if (item == kName || item == kWriteOffAccount || item == kProdCode)
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item))) field->changedSinceEntry = true;
}

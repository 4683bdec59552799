// The tax a supplier states: a click on the Tax total of a purchase (in a country whose
// suppliers state their tax) opens the Tax override window on the lines' tax per code;
// what it applies stands in override lines (Flags 0x10), which the grid does not edit. On a
// purchase by item those lines name the "~TAX" item, which keeps no stock.
#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/stated_tax_item.h"
#include "accounting/tax_table.h"
#include "documents/periods_and_tax.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/transaction.h"
#include "trnentry/tax_override_window.h"
#include "trnentry/transaction_window.h"

namespace {

constexpr std::uint16_t kOverrideLineFlag = 0x10;
constexpr std::int32_t kJobCodeBytes = 9;
constexpr double kSmallestTotal = 0.0001;

bool IsOverrideLine(CDetail& line) { return (RawField16(line, DetailFields::Flags) & kOverrideLineFlag) != 0; }

// The first bytes of text, not splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

}  // namespace

bool CTrnForm::TaxOverrideOffered() const {
  if (payingInvoices || (typeCode != kTransCI && typeCode != kTransCP && typeCode != kTransPO))
    return false;
  const int country = TaxDocumentSettings().CountryType();
  return country == 3 || country == 9 || country == 17;
}

void CTrnForm::OverrideTax() {
  if (posted || readOnly || !gTaxTab || !grid->CommitCell()) return;
  const std::vector<CDetail*> lines = Details();
  if (lines.empty()) return;
  gTaxTab->ClearCodeTotals();
  for (CDetail* line : lines) {
    Str255 code = {0};
    StringToPStr(TextOf(*line, DetailFields::TaxCode), code);
    gTaxTab->AddToCodeTotal(code, line->GetNumber(DetailFields::Tax));
  }
  TaxOverrideRequest request;
  request.taxTable = gTaxTab;
  request.posted = posted;
  const bool applied = RunTaxOverride(request);
  if (!applied && !request.defaults) return;
  const std::string account = TextOf(*lines.front(), DetailFields::Account);
  const std::string job = CutUtf8(TextOf(*lines.front(), DetailFields::JobCode), kJobCodeBytes);
  // The item is readied before any line changes, so that a refusal leaves them as they were.
  if (applied && itemLines) PrepareStatedTaxItem(account);
  for (std::int32_t row = grid->rowCount - 1; row >= 0; --row)
    if (CDetail* line = grid->Line(row); line && IsOverrideLine(*line)) grid->DeleteLine(row);
  if (applied) {
    // The lines bear no tax of their own; the stated tax comes on lines of its own.
    for (CDetail* line : Details()) {
      SetTextField(*line, DetailFields::TaxCode, "*");
      grid->RecalcLineTax(*line, false);
    }
    for (std::int32_t position = 1; position <= gTaxTab->EntryCount(); ++position) {
      CTaxRate* entry = gTaxTab->EntryAt(position);
      const std::string code = entry->GetFieldString(TaxRateFields::TaxCode);
      Str255 key = {0};
      StringToPStr(code, key);
      const double amount = gTaxTab->CodeTotal(key);
      if (std::fabs(amount) < kSmallestTotal || !grid->AddLine(false)) continue;
      CDetail* line = grid->Line(grid->rowCount - 1);
      Str255 accountCode = {0};
      StringToPStr(account, accountCode);
      line->SetAccountCode(accountCode);
      SetTextField(*line, DetailFields::JobCode, job);
      SetTextField(*line, DetailFields::TaxCode, code.substr(0, 5));
      for (std::int16_t field : {DetailFields::Debit, DetailFields::Credit}) SetMoneyField(*line, field, 0);
      SetMoneyField(*line, DetailFields::Tax, amount);
      SetMoneyField(*line, DetailFields::Gross, amount);
      SetField16(*line, DetailFields::Flags, RawField16(*line, DetailFields::Flags) | kOverrideLineFlag);
      if (itemLines) {
        SetTextField(*line, DetailFields::StockCode, kStatedTaxItemCode);
        SetDoubleField(*line, DetailFields::StockQty, amount < 0 ? -1 : 1);
        SetDoubleField(*line, DetailFields::Discount, 100);
        SetDoubleField(*line, DetailFields::CostPrice, amount);
      }
    }
  } else {
    // Defaults: the lines' own codes and tax again.
    Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, GetTextString(kName));
    for (CDetail* line : Details()) SetTextField(*line, DetailFields::TaxCode, "");
    grid->ReassignTaxCodes(name.get(), false);
  }
  gTaxTab->ClearCodeTotals();
  grid->Refresh();
  modified = true;
  currentItem = kList;
  AdjustControls();
}

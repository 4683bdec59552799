/*
 * Supplies the cell texts and sorts that the plain record list lacks for names. GetText handles
 * stored fields that need their own form and leaves the rest to CRecordList; the two calculated
 * columns are made by VirtualColumnText from the loaded record and ordered by SortByVirtualColumn.
 */
#include "lists/name_list_pane.h"

#include "accounting/currency.h"
#include "books/name_merge.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "storage/schema.h"
#include "ui/framework/context_menu.h"
#include "export/record_exports.h"

namespace {

constexpr std::int32_t kAmountFormat = 1;
constexpr std::int32_t kPrintStatementsCommand = 2017;
// The overpayment sort's one-byte keys; a server computes the same under the sort's name.
constexpr std::uint8_t kOverpaidKey = 165, kNotOverpaidKey = 32;
constexpr const char* kOverpaymentSortName = "OP_fn_serverside";

// Without the currency the code stays a Pascal string of length 0, so the amount is formatted with
// no code.
std::string Amount(CRecord& name, std::int16_t field, bool withCurrency) {
  Str255 code = {0}, out;
  if (withCurrency) name.GetFieldText(NameFields::Currency, code);
  FormatCurrencyAmount(name.GetNumber(field), code, out, kAmountFormat);
  return PStrToString(out);
}

void OverpaymentKey(CRecord& name, void* value) {
  *static_cast<std::uint8_t*>(value) =
      NameHasOverpayment(RawField32(name, NameFields::SequenceNumber)) ? kOverpaidKey : kNotOverpaidKey;
}

}  // namespace

std::string CNameListPane::GetText(std::int32_t row, std::int16_t column) {
  if (std::string cached; CachedCell(row, column, cached)) return cached;
  // LoadRow must succeed before Record() is read below; a bad column or a row that fails to load
  // is left to the base class.
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size()) || !LoadRow(row))
    return CRecordList::GetText(row, column);
  const RecordListColumn& c = columns.columns[static_cast<std::size_t>(column)];
  if (c.IsCalculated()) return CRecordList::GetText(row, column);
  if (c.field == NameFields::CCurrent) return Amount(*Record(), NameFields::CCurrent, false);
  if (c.field == NameFields::Hold) return RawField16(*Record(), NameFields::Hold) ? "Yes" : "";
  return CRecordList::GetText(row, column);
}

// No row is passed, so the caller must have loaded the wanted one.
std::string CNameListPane::VirtualColumnText(std::int16_t field) {
  CRecord* name = Record();
  if (!name) return {};
  if (field == kNameBalanceColumn) return Amount(*name, NameFields::DBalance, true);
  if (field == kNameOverpaymentColumn)
    return NameHasOverpayment(RawField32(*name, NameFields::SequenceNumber)) ? "\xE2\x80\xA2" : "";
  return {};
}

bool CNameListPane::SortByVirtualColumn(CSelection& selection, std::int16_t field, std::uint32_t direction) {
  if (field == kNameBalanceColumn) {
    // Sorting uses the stored number, as the shown text starts with a currency code and would
    // group by currency.
    const std::int16_t balance = NameFields::DBalance;
    selection.VSortByField(1, &balance, &direction);
    return true;
  }
  if (field != kNameOverpaymentColumn) return false;
  Owned<CRecord> name(NewRecordForTable(selection.TableNumber()));
  if (!name) return false;
  name->AttachSelection(&selection);
  FieldDescriptor key;
  key.type = kByteField;
  key.length = 1;
  // Unsigned matters: as a signed byte 165 would be -91 and sort before 32, turning the order
  // round.
  key.flags = kFieldUnsigned;
  selection.CalculatedSort(name.get(), &OverpaymentKey, &key, direction, kOverpaymentSortName);
  return true;
}

void CNameListPane::AddContextCommands(CContextMenu& menu) {
  if (selection.Count() > 0) menu.AddMenuCommand(kPrintStatementsCommand);
}

OSErr CNameListPane::WriteTextExport(CSelection& records, CTextFile& file) { return ExportNames(records, &file); }

/*
 * Runs the form that records a serial or batch found during a count, and adds its count to the
 * item's running total. The opener sets itemCode, itemLink and the tracking flags before the form
 * opens, because Before enables the fields by them. Edits pass through ItemHit to AdjustControls,
 * which decides whether OK is available. After then looks for a duplicate, fills the record and
 * writes, reporting through valid and added.
 */
#include "recwin/item_stock_add_window.h"

#include "accounting/ledger_posting_records.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/popup_builders.h"
#include "documents/global.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/chart_code_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

bool ItemHasIdentifier(std::uint32_t itemLink, const std::string& identifier) {
  OwnedRecord serial = NewRecordOnSelection(kInventoryTable);
  CSelection* found = serial->Selection();
  // A failed search counts as "not there".
  if (found->Search(kSearchNew, InventoryFields::ProductSeq, kRelationEqual, std::intptr_t(itemLink)) != noErr)
    return false;
  // The comparison is exact, so numbers that differ in letter case are different identifiers.
  for (std::int32_t i = 0, n = found->Count(); i < n; ++i)
    if (serial->LoadAt(i) && posting_records::ShortText(*serial, InventoryFields::Identifier) == identifier) return true;
  return false;
}

CRecord* CAddSerial::MakeRecord() { return NewRecordForTable(kInventoryTable); }

std::int16_t CAddSerial::Table() const { return kInventoryTable; }

void CAddSerial::Setup(void*) {
  okItem = kOK;
  if (auto* popup = dynamic_cast<CPopup*>(GetPane(kLocation))) {
    FillStockLocationPopup(*popup);
  }
}

bool CAddSerial::Before(void* parameter) {
  ReadRecord();
  gGlobal->Boolean(kBooleanStockLocationTracking) ? EnableItem(kLocation) : DisableItem(kLocation);
  serialTracked || batchTracked ? EnableItem(kSerial) : DisableItem(kSerial);
  expires ? EnableItem(kExpiry) : DisableItem(kExpiry);
  // Starts at 1, so for a single unit just the number has to be typed.
  SetFloat(kCount, 1);
  if (serialTracked)
    if (auto* count = dynamic_cast<CXEditText*>(GetPane(kCount))) count->type = 2;  // whole units, 0 or 1
  const bool verdict = CRForm::Before(parameter);
  // Disabled after the inherited Before, so OK starts off whatever that call set; AdjustControls
  // enables it once a number is typed.
  DisableItem(kOK);
  SelectItem(kSerial);
  return verdict;
}

void CAddSerial::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // This window has no previous or next button, hence the two -1.
  if (HandleNavigation(*this, item, kOK, -1, -1)) return;
  modified = true;
  AdjustControls();
}

void CAddSerial::AdjustControls() {
  double count = GetFloat(kCount);
  // Brings a serial's count back into range: 5 becomes 1 and -2 becomes 0, while a value between
  // them stays.
  if (serialTracked && (count < 0 || count > 1)) SetFloat(kCount, count = count > 1 ? 1 : 0);
  valid = !GetTextString(kSerial).empty();
  valid ? EnableItem(kOK) : DisableItem(kOK);
}

void CAddSerial::After() {
  // Cut to 31 characters here, so the duplicate check compares the same text that is stored below.
  const std::string identifier = GetTextString(kSerial, 31);
  if (ItemHasIdentifier(itemLink, identifier)) {
    DoAlert("Duplicate serial/batch number",
            "You cannot add a count for a serial or batch that alreeady exists. Please just change the count for "
            "the existing inventory record.",
            2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    // Leaving valid false marks the entry as refused; nothing has been set in the record or
    // written yet.
    valid = false;
    return;
  }
  const double count = GetFloat(kCount);
  CRecord& serial = *record;
  // The first two popup entries are not taken as locations: choosing either stores an empty
  // location.
  serial.SetTextFromString(InventoryFields::Location, GetPopupItem(kLocation) > 2 ? GetPopupText(kLocation) : "", 16);
  serial.SetTextFromString(InventoryFields::Identifier, identifier, 32);
  SetDoubleField(serial, InventoryFields::StockTakeNewQty, count);
  SetField32(serial, InventoryFields::Expiry, expires ? GetDate(kExpiry) : 0);
  SetField32(serial, InventoryFields::ProductSeq, itemLink);
  {
    // The inner block bounds the transaction, which covers the item's total and the new record and
    // ends before the window is told it is done.
    StSessionTransaction transaction(kTransModifyRecord);
    if (serial.isNew) {
      OwnedRecord item = NewRecordOnSelection(kProductTable);
      // The item's total changes just when the code finds exactly one record. A total of 3 and a
      // count of 1 give 4.
      if (posting_records::SelectText(*item, ProductFields::Code, itemCode) == 1) {
        item->Selection()->GoToFirst();
        StLockedRecord priority(*item);
        SetDoubleField(*item, ProductFields::StockTakeNewQty, item->GetNumber(ProductFields::StockTakeNewQty) + count);
        item->Unlock();
      }
    }
    if (serial.Write() != noErr) {
      valid = false;
      return;
    }
  }
  added = recordWritten = true;
  modified = false;
  // Calls CForm's After and not CRForm's, since the record has already been written above.
  CForm::After();
  SendDoneCommand();
}

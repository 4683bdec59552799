/*
 * Finds one Inventory record of an item, first by an exact match and otherwise through a modal
 * list. The caller's function, the form and the list all work on one record object and its
 * selection: the function searches and narrows it, ApplyLocation rebuilds it for each location
 * picked, and what is left after the form closes is read as the choice. The in-use list is only
 * read, to leave out rows and to reduce quantities.
 */
#include "dialogs/serial_chooser.h"

#include "accounting/ledger_posting_records.h"
#include "books/item_stock.h"
#include "controls/popup.h"
#include "dialogs/popup_builders.h"
#include "foundation/dialog_utils.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/type_ahead.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

using posting_records::ShortText;

constexpr std::int16_t kSerialColumns = 3420, kIdentifierColumn = 1;

// Keeps the records of the selection the test accepts (the record reads each in turn).
template <class Test>
void KeepWhere(CRecord& record, Test test) {
  // The accepted positions are gathered first and applied in one go, so positions do not shift
  // while the loop still reads by them. A record that fails to load is dropped like one the test
  // refuses.
  CSelection& selection = *record.Selection();
  CSet keep;
  for (std::int32_t i = 0, n = selection.Count(); i < n; ++i)
    if (record.LoadAt(i) && test(record)) keep.Select(i);
  selection.KeepPositions(keep);
}

// Selects the item's Inventory records.
void SelectItemRecords(CRecord& record, std::uint32_t itemLink) {
  record.Selection()->Search(kSearchNew, InventoryFields::ProductSeq, kRelationEqual, std::intptr_t(itemLink));
}

// A serial or batch with stock: records without an identifier hold a location's untracked
// stock and are never offered.
bool HasStock(CRecord& record) {
  // The test is for non-zero, so a record with a negative Qty also counts as having stock.
  return record.GetNumber(InventoryFields::Qty) != 0 && !ShortText(record, InventoryFields::Identifier).empty();
}

// The record at position 0 of its selection as the choice.
void TakeChoice(CRecord& record, const CSerialLocationList* inUse, SerialChoice& choice) {
  choice.identifier = ShortText(record, InventoryFields::Identifier);
  choice.location = ShortText(record, InventoryFields::Location);
  choice.available = record.GetNumber(InventoryFields::Qty) -
                     CSerialLocationList::QuantityOf(inUse, choice.identifier, choice.location);
}

// The chooser's list: a number column of a batch the in-use list takes some of reads
// "[-taken] = left" (number format 9).
class CBatchStockList : public CRecordList {
 public:
  explicit CBatchStockList(const CSerialLocationList* inUse) : mInUse(inUse) {}

  std::string GetText(std::int32_t row, std::int16_t column) override {
    std::string text = CRecordList::GetText(row, column);
    // The text of the base class stands when there is nothing to subtract from or the row cannot
    // be loaded. LoadRow also makes the row's record current, which the field reads below depend
    // on.
    if (!mInUse || column < 0 || std::size_t(column) >= columns.columns.size() || !LoadRow(row)) return text;
    const std::int16_t field = columns.columns[std::size_t(column)].field;
    CRecord& record = *Record();
    if (field < 0 || !record.Table() || field >= record.Table()->fieldCount || record.Field(field).type != kDoubleField)
      return text;
    const double taken = CSerialLocationList::QuantityOf(mInUse, ShortText(record, InventoryFields::Identifier),
                                                         ShortText(record, InventoryFields::Location));
    if (taken == 0) return text;
    // With 10 in the field and 3 taken, the text shows 3 in the brackets and 7 after the equals
    // sign. This goes for each column on a double field, not for Qty alone.
    return "[-" + Format9(taken) + "] = " + Format9(record.GetNumber(field) - taken);
  }

 private:
  static std::string Format9(double value) {
    Str255 out = {0};
    return PStrToString(StartNumFormatter().FormatNumber(9, value, out));
  }
  const CSerialLocationList* mInUse;
};

}  // namespace

CRecordList* CSerialChooser::MakeList() { return new CBatchStockList(mInUse); }

// The request is kept as a reference and the in-use list as a pointer, so both must outlive the
// form; the texts are copied.
CSerialChooser::CSerialChooser(ChoiceRequest& request, std::uint32_t itemLink, const std::string& itemCode,
                               const std::string& location, const CSerialLocationList* inUse,
                               const std::string& typed)
    : CEscapeList(request, false),
      mChoice(request),
      mItemLink(itemLink),
      mItemCode(itemCode),
      mLocation(location),
      mTyped(typed),
      mInUse(inUse) {}

void CSerialChooser::Setup(void* parameter) {
  CEscapeList::Setup(parameter);
  CWindow::SetTitle(window, "Choose Serial/Batch for " + mItemCode);
  if (auto* popup = dynamic_cast<CPopup*>(GetPane(kLocation)))
    FillStockLocationPopup(*popup);
}

bool CSerialChooser::Before(void* parameter) {
  const bool verdict = CEscapeList::Before(parameter);
  std::int16_t entry = kDefaultLocation;
  // An empty location opens on the default entry. A location that no popup line names falls back
  // to all locations, so the list is not narrowed to a place the popup cannot show.
  if (!mLocation.empty()) {
    entry = kAllLocations;
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(kLocation)))
      for (std::int16_t line = kFirstNamedLocation; line <= popup->LineCount(); ++line) {
        // A line's text is read by making it the current one, so the loop disturbs the popup's
        // setting; the SetPopupItem after it settles the final entry. Lines count from 1.
        SetPopupItem(kLocation, line);
        if (GetPopupText(kLocation) == mLocation) {
          entry = line;
          break;
        }
      }
  }
  SetPopupItem(kLocation, entry);
  ApplyLocation();
  // Comes after ApplyLocation because the search runs over the rows now listed.
  if (!mTyped.empty())
    HighlightRow(kChoiceList, FindTypeAheadRow(
                                  RowCount(), [this](std::int32_t row) { return RowText(row, kIdentifierColumn); },
                                  mTyped + "@"));
  return verdict;
}

void CSerialChooser::ItemHit(std::int16_t item) {
  CEscapeList::ItemHit(item);
  if (item == kLocation) ApplyLocation();
}

void CSerialChooser::ApplyLocation() {
  if (!mChoice.record || !frameOwner) return;
  CRecord& record = *mChoice.record;
  // Starts again from all the item's records, since KeepWhere only narrows: going from one
  // location to another would otherwise find the second one's records already gone.
  SelectItemRecords(record, mItemLink);
  const std::int16_t entry = GetPopupItem(kLocation);
  // For entries before the named ones this stays empty, so the default entry matches records with
  // a blank Location.
  const std::string named = entry >= kFirstNamedLocation ? GetPopupText(kLocation) : std::string();
  const bool serials = !(mInUse && mInUse->batches);
  KeepWhere(record, [&](CRecord& r) {
    if (entry != kAllLocations && ShortText(r, InventoryFields::Location) != named) return false;
    if (serials && mInUse) {
      const std::string identifier = ShortText(r, InventoryFields::Identifier);
      // A key holds the identifier up to its first tab: "SN1\tA" is compared as "SN1", and a key
      // without a tab is compared whole. The rest of the key is ignored, so a serial in use at one
      // location is left out at all of them.
      for (const CLocationRow& row : mInUse->rows)
        if (row.key.substr(0, row.key.find('\t')) == identifier) return false;
    }
    return HasStock(r);
  });
  frameOwner->list->ReloadRows();
  frameOwner->list->Refresh();
  AdjustControls();
}

bool ChooseSerialBatch(const std::string& identifier, std::uint32_t itemLink, const std::string& itemCode,
                       const std::string& location, const CSerialLocationList* inUse, SerialChoice& choice) {
  OwnedRecord record = NewRecordOnSelection(kInventoryTable);
  SelectItemRecords(*record, itemLink);
  KeepWhere(*record, [&](CRecord& r) {
    return ShortText(r, InventoryFields::Identifier) == identifier && ShortText(r, InventoryFields::Location) == location &&
           HasStock(r);
  });
  // Neither zero matches nor several settle the choice; both go on to the window.
  if (record->Selection()->Count() == 1 && record->LoadAt(0)) {
    TakeChoice(*record, inUse, choice);
    return true;
  }
  if (ModalDepth() >= kMaxModalLevels) {
    LogMessage("[ERROR] maximum modal windows reached. cancelling");
    SysBeep();
    return false;
  }
  ChoiceRequest request;
  // The form works on this same selection, so the exact match made above is replaced as soon as
  // ApplyLocation searches again.
  request.candidates = record->Selection();
  request.record = record.get();
  request.columnSet = kSerialColumns;
  const bool used = RunChoiceForm(new CSerialChooser(request, itemLink, itemCode, location, inUse, identifier),
                                  kSerialChooserForm, request);
  // Anything but exactly one remaining record counts as no choice, and the caller's SerialChoice
  // is then left as it was.
  if (!used || record->Selection()->Count() != 1 || !record->LoadAt(0)) return false;
  TakeChoice(*record, inUse, choice);
  return true;
}

/*
 * Runs the entry window for one job sheet item, either an actual charge or a budget line. Before
 * fills the record with defaults and ShowItems copies it into the controls; from then on the
 * controls hold the working values until After writes them back. Leaving a field runs
 * ValidateField, which may look up the job or product, fill dependent fields and reprice the line,
 * and then AdjustControls decides whether the item may be saved. Saving can also post a stock
 * journal, open the job and update the product's tax flag, so the order of steps in After matters.
 * The record's status and source transaction number, with the flags copied to mFlags, steer most
 * of the choices between these paths.
 */
#include "recwin/job_entry_window.h"

#include <cmath>

#include "accounting/job_effects.h"
#include "accounting/job_stock_journal.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "books/item_stock.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "dialogs/record_fields.h"
#include "dialogs/related_record.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"
#include "dialogs/chart_code_window.h"
#include "recwin/job_line_pricing.h"
#include "recwin/job_sheet_memory.h"
#include "dialogs/sticky_note_window.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

// Two-letter codes kept as 16-bit values in the records. kPending, kProcessed and kBudgetStatus
// are item statuses, kExpense is the item's type, and kComplete is compared with the job's status.
constexpr std::uint16_t kPending = TwoCharCode('P', 'E'), kProcessed = TwoCharCode('P', 'R'),
                        kBudgetStatus = TwoCharCode('B', 'U'), kExpense = TwoCharCode('E', 'X'),
                        kComplete = TwoCharCode('C', 'O');
// Bits of the product's flags, not of the item's; the item's own bits are the next two constants,
// and the two sets must not be mixed.
constexpr std::uint32_t kProductSold = 0x4, kProductDepartmentAccounts = 0x20, kProductBatch = 0x2000000;
// Bits of mFlags that TakeProduct copies from the product, so that AdjustControls can demand a
// serial or batch number without loading the product again.
constexpr std::uint16_t kItemSerial = 0x10, kItemBatch = 0x20;
// DoCommand acts on these two numbers and UpdateMenus enables them under matching conditions, so a
// change to one method needs the same change in the other.
constexpr std::int32_t kReverseCommand = 3014, kViewRelatedRecord = 3052;

// The one record of the table with that code, loaded; null when not exactly one.
OwnedRecord FindOne(std::int16_t table, std::int16_t field, const std::string& code) {
  // An empty code gives null before any search, and so does a code matched by two records. Callers
  // therefore treat blank, unknown and ambiguous codes alike.
  OwnedRecord record = NewRecordOnSelection(table);
  if (code.empty() || SelectText(*record, field, code) != 1 || !record->LoadAt(0)) return {};
  return record;
}


// With no document globals this is false, which also turns off the stock requisition and the
// serial check.
bool JobCosting() { return gGlobal && gGlobal->Boolean(kBooleanExtendedJobCosting); }

// Rounds to two decimals with halves going away from zero: 0.125 becomes 0.13 and -0.125 becomes
// -0.13, so a reversed amount stays the exact opposite.
double Cents(double amount) { return std::round(amount * 100) / 100; }

// Zero counts as not negative. A quantity of 0 therefore agrees with a positive price but not with
// a negative one.
bool Sign(double value) { return value < 0; }

// A figure as the fields show it: up to four decimals, trailing zeros dropped ("2", "12.6").
std::string Figure(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  // The point stops the trimming of zeros, so 100 goes from "100.0000" to "100." and then "100",
  // keeping its own zeros.
  std::string shown = text;
  while (!shown.empty() && shown.back() == '0') shown.pop_back();
  if (!shown.empty() && shown.back() == '.') shown.pop_back();
  // A negated zero, or a tiny negative such as -0.00001, trims down to "-0" and is shown as plain
  // "0".
  return shown == "-0" ? "0" : shown;
}

// The fields' entry options: the document flags of Don't Tab Into and Remember Value.
constexpr FieldOptionFlags kEntryOptions[] = {
    {CJobEntryForm::kJob, 90, 85},          {CJobEntryForm::kResource, 92, 87},
    {CJobEntryForm::kLocation, 175, 176},   {CJobEntryForm::kDate, 93, 88, true},
    {CJobEntryForm::kAnalysis, 96, 95},     {CJobEntryForm::kActivity, 153, 155},
    {CJobEntryForm::kCostCentre, 94, 89},   {CJobEntryForm::kComment, 154, 0}};

// What the last new item held, for fields set to Remember Value (the stock location is
// remembered in the document); the timesheet's new lines start from it too.
LastJobSheetValues& gRemembered = gLastJobSheetValues;
// TakeRememberedValues reads this key and RememberValues writes it; both must use the same one or
// the location is no longer carried over.
constexpr char kRememberedLocation[] = "preferredStockLocation";

}  // namespace

// The budget choice is noted before the base class starts the form, so it is in place when Before
// picks the new item's status. A null request means an ordinary item.
bool CJobEntryForm::InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) {
  const auto* asked = static_cast<const RecordWindowRequest*>(request);
  mNewBudget = asked && asked->newType == "BU";
  return CRForm::InitForm(id, request, formOwner);
}

CRecord* CJobEntryForm::MakeRecord() { return NewRecordForTable(kJobSheetTable); }

std::int16_t CJobEntryForm::Table() const { return kJobSheetTable; }

// Gives the base class its item numbers and field options, then limits what can be typed. After
// cuts many of the texts to these same lengths when saving, so the two sets of limits belong
// together.
void CJobEntryForm::Setup(void*) {
  fieldOptions = kEntryOptions;
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  constexpr std::uint32_t kCodeOptions = kEditUpperCase | kEditNoLeadingSpace | kEditSpaceToUnderscore;
  LimitField(*this, kJob, 9, kCodeOptions);
  LimitField(*this, kResource, 31, kCodeOptions);
  LimitField(*this, kCostCentre, 5, kCodeOptions);
  LimitField(*this, kAccount, 7, kCodeOptions);
  LimitField(*this, kAnalysis, 9, 0);
  // The activity takes the same entry rules as the other codes except for the capitals, so its
  // letters stay as typed.
  LimitField(*this, kActivity, 31, kCodeOptions & ~kEditUpperCase);
  LimitField(*this, kLocation, 15, 0);
  LimitField(*this, kSerial, 31, 0);
  LimitField(*this, kUnit, 5, 0);
  LimitField(*this, kMemo, 1020, 0);
  LimitField(*this, kComment, 255, 0);
  // The serial field goes when the document does not track serials; SerialResolves tests the same
  // setting before it checks a number.
  if (!gGlobal || !gGlobal->Boolean(kBooleanSerialTrackingEnabled)) {
    HideItem(kSerial);
    HideItem(kSerialLabel);
  }
  if (!ProductServices().StockLocationsInUse()) {
    HideItem(kLocation);
    HideItem(kLocationLabel);
  }
  // AdjustControls does nothing until this is set, so calls that arrive during building do not
  // read controls that are not ready.
  mBuilt = true;
}

// Reads the status from the record, not from mNewBudget, so an existing budget line is recognised
// as well. Without a record it is false.
bool CJobEntryForm::Budget() { return record && RawField16(*record, JobSheetFields::Status) == kBudgetStatus; }

// A processed item is closed to changes; pending and budget items are open. Without a record the
// answer is false, which keeps Reverse disabled.
bool CJobEntryForm::Modifiable() { return record && RawField16(*record, JobSheetFields::Status) != kProcessed; }

// Everything a new item starts with is put into the record first, because ShowItems fills the
// controls from the record and not from the remembered values.
bool CJobEntryForm::Before(void* parameter) {
  ReadRecord();
  CRecord& item = *record;
  if (mode == kNewRecord) {
    SetField16(item, JobSheetFields::Status, mNewBudget ? kBudgetStatus : kPending);
    SetField16(item, JobSheetFields::Type, kExpense);
  }
  if (mode == kNewRecord) TakeRememberedValues();
  // Outside browse mode the item starts without a source journal. If a number stayed here,
  // ShowItems would disable the cost, product, serial and quantity, and After would take the stock
  // as already requisitioned.
  if (mode != kBrowse) SetField32(item, JobSheetFields::SourceTransSeq, 0);
  ShowItems();
  return CRForm::Before(parameter);
}

bool CJobEntryForm::ShowRecordBuffer() {
  ShowItems();
  return true;
}

// Copies the record into the controls and sets which of them show. The job and product codes must
// be set before ShowJob and ShowProduct run, since those look up the code that stands in the
// control, not the one in the record.
void CJobEntryForm::ShowItems() {
  CRecord& item = *record;
  mFlags = RawField16(item, JobSheetFields::Flags);
  const bool hasSource = RawField32(item, JobSheetFields::SourceTransSeq) != 0;
  SetTextString(kJob, ShortText(item, JobSheetFields::Job));
  jobAsRead = mode == kBrowse ? ShortText(item, JobSheetFields::Job) : std::string();
  ShowJob();
  SetTextString(kQty, Figure(item.GetNumber(JobSheetFields::Qty)));
  SetTextString(kResource, ShortText(item, JobSheetFields::Resource));
  // The product code as loaded, or empty outside browse mode. ValidateField and After compare with
  // it to tell whether the product was changed.
  resourceAsRead = mode == kBrowse ? ShortText(item, JobSheetFields::Resource) : std::string();
  ShowProduct();
  SetDate(kDate, RawField32(item, JobSheetFields::Date));
  SetTextString(kCostCentre, ShortText(item, JobSheetFields::CostCentre));
  OwnedRecord department = FindOne(kDepartmentTable, DepartmentFields::Code, ShortText(item, JobSheetFields::CostCentre));
  SetTextString(kCostCentreName, department ? ShortText(*department, DepartmentFields::Description) : std::string());
  SetTextString(kMemo, item.GetFieldString(JobSheetFields::Memo));
  SetTextString(kComment, ShortText(item, JobSheetFields::Comments));
  SetTextString(kActivity, ShortText(item, JobSheetFields::ActivityCode));
  SetTextString(kUnit, ShortText(item, JobSheetFields::Units));
  SetTextString(kAccount, ShortText(item, JobSheetFields::Account));
  SetTextString(kAnalysis, ShortText(item, JobSheetFields::Analysis));
  SetTextString(kLocation, ShortText(item, JobSheetFields::StockLocation));
  SetTextString(kSerial, ShortText(item, JobSheetFields::SerialNumber));
  SetTextString(kCost, Figure(item.GetNumber(JobSheetFields::CostPrice)));
  SetTextString(kSell, Figure(item.GetNumber(JobSheetFields::SellPrice)));
  HideItem(kRequisition);
  Modifiable() ? HideItem(kLocked) : ShowItem(kLocked);
  if (mode != kBrowse) {
    OwnedRecord product = FindOne(kProductTable, ProductFields::Code, ShortText(item, JobSheetFields::Resource));
    const std::uint32_t flags = product ? RawField32(*product, ProductFields::Flags) : 0;
    // The requisition mark announces what After will do: stocked product, job costing on, not a
    // budget and no journal yet. TakeProduct repeats the test when the product changes.
    if (!Budget() && (flags & kProductStocked) && JobCosting() && !hasSource) ShowItem(kRequisition);
    // The tick starts from the product's own flag, and After writes the user's choice back to that
    // flag when a new item is saved.
    SetChecked(kTaxIncluded, (flags & 0x10) != 0);
    ShowItem(kTaxIncluded);
  } else {
    HideItem(kTaxIncluded);
  }
  const std::uint16_t colour = RawField16(item, JobSheetFields::Colour);
  // Colour 0 is popup entry 1, and other colours sit two entries further on, so colour 3 shows as
  // entry 5. After reverses this and must keep the same offset.
  SetPopupItem(kColour, colour == 0 ? 1 : std::int16_t(colour + 2));
  if (Budget()) {
    if (window) CWindow::SetTitle(window, "Job Sheet Budget");
    ShowItem(kBudget);
    HideItem(kSell);
    HideItem(kSellLabel);
    SetTextString(kCostLabel, "Budget:");
  } else {
    HideItem(kBudget);
    ShowItem(kSell);
    ShowItem(kSellLabel);
    SetTextString(kCostLabel, "Cost:");
    // Once a journal has been made from the item, these four must stay as they are, because the
    // journal was posted with that product, quantity and serial. The loop also enables them again
    // when a record without a source is shown.
    for (const Item fixed : {kCost, kResource, kSerial, kQty}) hasSource ? DisableItem(fixed) : EnableItem(fixed);
  }
  if (mode == kBrowse && Modifiable() && hasSource && !CanChangeCode(kJob)) DisableItem(kJob);
  SelectItem(kJob);
}

// Fills the new record with the last item's values, field by field, and only where the field is
// set to Remember Value.
void CJobEntryForm::TakeRememberedValues() {
  CRecord& item = *record;
  const auto take = [&](std::int16_t field, std::int16_t shownIn, const std::string& value) {
    if (RemembersValue(shownIn)) SetTextField(item, field, value);
  };
  take(JobSheetFields::Job, kJob, gRemembered.job);
  take(JobSheetFields::CostCentre, kCostCentre, gRemembered.costCentre);
  take(JobSheetFields::ActivityCode, kActivity, gRemembered.activity);
  take(JobSheetFields::Analysis, kAnalysis, gRemembered.analysis);
  if (gGlobal) take(JobSheetFields::StockLocation, kLocation, gGlobal->Text(kRememberedLocation));
  // Date 0 means nothing has been remembered yet, so the record keeps the date it has.
  if (RemembersValue(kDate) && gRemembered.date != 0) SetField32(item, JobSheetFields::Date, gRemembered.date);
  if (RemembersValue(kResource)) {
    SetTextField(item, JobSheetFields::Resource, gRemembered.resource);
    // The remembered product's description is the new item's.
    if (OwnedRecord product = FindOne(kProductTable, ProductFields::Code, gRemembered.resource))
      item.SetTextFromString(JobSheetFields::Memo, ShortText(*product, ProductFields::Description), 1024);
  }
}

// Reads the controls, so it must run while they still hold the item just saved. The values are
// given by position and have to follow the order of the members of the remembered type.
void CJobEntryForm::RememberValues() {
  gRemembered = {GetTextString(kJob),      GetTextString(kResource), GetTextString(kCostCentre),
                 GetTextString(kAnalysis), GetTextString(kActivity), GetDate(kDate)};
  // The location is kept in the document rather than in memory with the others.
  if (gGlobal) gGlobal->SetText(kRememberedLocation, CutUTF8(GetTextString(kLocation), 15));
}

// Works from the typed code, so it serves both loading and typing. An unknown job clears the job
// name and client and hides the completed mark, leaving nothing from the job before.
void CJobEntryForm::ShowJob() {
  OwnedRecord job = FindOne(kJobTable, JobFields::Code, GetTextString(kJob));
  SetTextString(kJobName, job ? ShortText(*job, JobFields::Description) : std::string());
  job && RawField16(*job, JobFields::Status) == kComplete ? ShowItem(kCompleted) : HideItem(kCompleted);
  std::string client;
  if (job) {
    OwnedRecord name = FindOne(kNameTable, NameFields::Code, ShortText(*job, JobFields::Client));
    if (name) client = ShortText(*name, NameFields::Name);
  }
  SetTextString(kClientName, client);
}

// Shows the description, or blanks it, and tells whether the code names exactly one product. It
// changes no other field; TakeProduct does that.
bool CJobEntryForm::ShowProduct() {
  OwnedRecord product = FindOne(kProductTable, ProductFields::Code, GetTextString(kResource));
  SetTextString(kProductName, product ? ShortText(*product, ProductFields::Description) : std::string());
  return bool(product);
}

// Fills the line from the product: description, unit, account, cost centre and tracking flags, and
// then the prices. False means the product is unknown or may not be used here, and ValidateField
// then fails the field.
bool CJobEntryForm::TakeProduct() {
  OwnedRecord product = FindOne(kProductTable, ProductFields::Code, GetTextString(kResource));
  if (!product) return false;
  const std::uint32_t flags = RawField32(*product, ProductFields::Flags);
  // Only a product marked as sold may be charged to a job, while a budget line accepts any
  // product.
  if (!Budget() && !(flags & kProductSold)) {
    ErrorAlert(2, 124);
    SetTextString(kProductName, "");
    SetTextString(kUnit, "");
    return false;
  }
  if (mode != kBrowse) SetChecked(kTaxIncluded, (flags & 0x10) != 0);
  const std::string description = ShortText(*product, ProductFields::Description);
  SetTextString(kProductName, description);
  // The description replaces the memo unless Control is held, which lets the user change the
  // product and keep their own text.
  if (GetTextString(kMemo, 1020) != description && !CurrentUIPort().KeyIsDown(kKeyControl)) SetTextString(kMemo, description);
  SetTextString(kUnit, ShortText(*product, ProductFields::SellUnit));
  // Both bits are cleared first; otherwise changing from a serial-tracked product to an ordinary
  // one would still demand a serial number.
  mFlags = std::uint16_t(mFlags & ~(kItemSerial | kItemBatch));
  if (flags & kProductSerialTracked) mFlags |= kItemSerial;
  if (flags & kProductBatch) mFlags |= kItemBatch;
  const bool requisition = (flags & kProductStocked) && JobCosting() && !Budget() &&
                           RawField32(*record, JobSheetFields::SourceTransSeq) == 0;
  requisition ? ShowItem(kRequisition) : HideItem(kRequisition);
  const std::string cogs = ShortText(*product, ProductFields::COGAcct);
  const std::size_t dash = cogs.find('-');
  // The cost account may carry a cost centre after a dash: "4000-ADM" gives account 4000 and cost
  // centre ADM. With "4000" or "4000-" the cost centre already in the field stays.
  SetTextString(kAccount, CutUTF8(cogs.substr(0, dash), 7));
  if (dash != std::string::npos && dash + 1 < cogs.size()) SetTextString(kCostCentre, cogs.substr(dash + 1));
  Price();
  return true;
}

// Sets cost and charge from the product, the job and the quantity together, which is why a change
// to any of the three calls it, and figures typed by hand are then replaced. An unknown product
// leaves them alone, and an unknown job is passed on as null.
void CJobEntryForm::Price() {
  OwnedRecord product = FindOne(kProductTable, ProductFields::Code, GetTextString(kResource));
  if (!product) return;
  OwnedRecord job = FindOne(kJobTable, JobFields::Code, GetTextString(kJob));
  const JobLinePrice price =
      PriceJobLine(static_cast<CProduct&>(*product), static_cast<CJob*>(job.get()), GetFloat(kQty));
  SetTextString(kCost, Figure(price.cost));
  SetTextString(kSell, Figure(price.charge));
}

void CJobEntryForm::ItemHit(std::int16_t item) {
  // OK, Previous and Next only move on, so they do not count as an edit; a hit on anything else
  // marks the form as modified.
  if (item != kOK && item != kPrev && item != kNext) modified = true;
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  AdjustControls();
}

// Runs when a field is left. False keeps the user in the field, and the base class check runs only
// if the one here passed.
bool CJobEntryForm::ValidateField(std::int16_t item) {
  bool passes = true;
  switch (item) {
    case kJob: {
      // The job check: an unknown code offers the job list, where a new job can be made;
      // completed and fully billed jobs are warned of.
      auto* field = dynamic_cast<CXEditText*>(GetPane(kJob));
      // Taken before the job check runs, so that the notes appear when the code was typed and not
      // each time the field is passed through.
      const bool typed = field && field->changedSinceEntry;
      passes = !field || CheckJobCode(*field, 0);
      ShowJob();
      if (passes) Price();
      // The notes of the job just entered show beside the item (foreign here: Drill opens it).
      if (passes && typed)
        if (OwnedRecord job = FindOne(kJobTable, JobFields::Code, GetTextString(kJob)))
          ShowStickyNotes(*this, kJobTable, job->selection->CurrentSequenceNumber());
      break;
    }
    case kQty: Price(); break;
    case kResource: {
      const std::string code = GetTextString(kResource);
      if (code.empty()) break;
      if (!ShowProduct()) {
        DoAlert(("There is no item with the code “" + code + "”.").c_str(), "", 1, nullptr, kDefaultButtons, nullptr,
                nullptr, 0);
        // An empty code gets past this check, but AdjustControls still keeps a line without a
        // product from being saved unless it is a budget.
        passes = false;
      } else if (!SameIgnoringCase(code, resourceAsRead) || mode != kBrowse) {
        // In browse mode an unchanged code is not taken again, so the saved memo, account and
        // prices survive a Tab through the field. On a new item the product is taken on each exit.
        passes = TakeProduct();
      }
      break;
    }
    case kSerial: {
      // A serial or batch number drawn from stock names its location too; one that cannot
      // be found is cleared. The field is always left.
      if (GetFloat(kQty) <= 0 || GetTextString(kSerial).empty()) break;
      OwnedRecord product = FindOne(kProductTable, ProductFields::Code, GetTextString(kResource));
      std::string location = GetTextString(kLocation);
      if (product && ResolveSerialStock(static_cast<CProduct&>(*product), GetTextString(kSerial), location, GetFloat(kQty)))
        SetTextString(kLocation, location);
      else
        SetTextString(kSerial, "");
      break;
    }
    case kCostCentre: {
      const std::string code = GetTextString(kCostCentre);
      OwnedRecord department = FindOne(kDepartmentTable, DepartmentFields::Code, code);
      if (!code.empty() && !department) SetTextString(kCostCentre, "");
      SetTextString(kCostCentreName, department ? ShortText(*department, DepartmentFields::Description) : std::string());
      break;
    }
    default: break;
  }
  // The cases above may have rewritten other fields, so whether the item can be saved is worked
  // out again even when the check failed.
  AdjustControls();
  return passes && CRForm::ValidateField(item);
}

// Works out valid from the controls and passes it on to the buttons. A budget needs just a job;
// other items also need a product, any required serial number, and amounts whose signs agree with
// the quantity.
void CJobEntryForm::AdjustControls() {
  if (!mBuilt || !record) return;
  if (Budget()) {
    valid = !GetTextString(kJob).empty();
  } else {
    const double quantity = GetFloat(kQty), charge = GetFloat(kSell), cost = GetFloat(kCost);
    valid = !GetTextString(kJob).empty() && !GetTextString(kResource).empty();
    if ((mFlags & (kItemSerial | kItemBatch)) && GetTextString(kSerial).empty()) valid = false;
    // One serial number stands for one unit, so the quantity must be 1 or -1. A batch number may
    // cover any quantity.
    if ((mFlags & kItemSerial) && std::fabs(quantity) != 1) valid = false;
    // A quantity of -2 with a charge of 40 is refused, while -2 with -40 passes, as does a charge
    // of 0 either way.
    if (charge != 0 && Sign(charge) != Sign(quantity)) valid = false;
    if (cost != 0 && Sign(cost) != Sign(quantity)) valid = false;
  }
  UpdateNavButtons(kPrev, kNext, kOK);
}

// Saves the item. Read-only mode and processed items end the edit with nothing written, whereas a
// bad serial number or a failed journal clears valid and returns with the form still open. The
// rest copies the controls to the record, posts any stock journal, updates the job and product for
// a new item, and writes the item near the end so that it carries the journal's number.
void CJobEntryForm::After() {
  if (readOnly) {
    DoAlert("Read only mode: no changes made", "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    modified = false;
    CForm::After();
    return;
  }
  CRecord& item = *record;
  const bool added = item.isNew;
  if (!added && !Modifiable()) {
    DoAlert("Can't change processed job sheet item", "Try putting through a correcting item to appear on the next bill", 1,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
    modified = false;
    CForm::After();
    return;
  }
  const std::string job = CutUTF8(GetTextString(kJob), 9), resource = GetTextString(kResource);
  OwnedRecord product = FindOne(kProductTable, ProductFields::Code, resource);
  const std::uint32_t productFlags = product ? RawField32(*product, ProductFields::Flags) : 0;
  // Must come before the fields are copied, because it may fill in the location that is stored
  // further down.
  if (!SerialResolves(product.get(), productFlags)) {
    ShowCoachTip("Serial number is not valid", 0);
    valid = false;
    return;
  }
  const Date1904 date = GetDate(kDate);
  SetTextField(item, JobSheetFields::Job, job);
  SetDoubleField(item, JobSheetFields::Qty, double(float(GetFloat(kQty))));
  SetTextField(item, JobSheetFields::Resource, CutUTF8(resource, 31));
  // The two lowest bits are rebuilt from the product's type. With mFlags 0x12 and type "T" they
  // become 0x11, so the serial bit is kept.
  std::uint16_t flags = std::uint16_t(mFlags & ~0x3);
  if (product) {
    const std::string type = ShortText(*product, ProductFields::Type);
    flags |= type == "T" ? 1 : type == "P" ? 2 : 0;
  }
  SetField16(item, JobSheetFields::Flags, flags);
  SetField32(item, JobSheetFields::Date, date);
  SetTextField(item, JobSheetFields::CostCentre, CutUTF8(GetTextString(kCostCentre), 5));
  SetTextField(item, JobSheetFields::Analysis, CutUTF8(GetTextString(kAnalysis), 9));
  SetTextField(item, JobSheetFields::ActivityCode, CutUTF8(GetTextString(kActivity), 31));
  SetTextField(item, JobSheetFields::StockLocation, CutUTF8(GetTextString(kLocation), 15));
  SetTextField(item, JobSheetFields::SerialNumber, CutUTF8(GetTextString(kSerial), 31));
  item.SetTextFromString(JobSheetFields::Memo, GetTextString(kMemo, 1020), 1024);
  SetTextField(item, JobSheetFields::Comments, GetTextString(kComment));
  SetTextField(item, JobSheetFields::Units, CutUTF8(GetTextString(kUnit), 5));
  CPeriods* periods = CPeriods::Installed();
  // The period follows from the item's date. If no periods are installed, the record keeps the
  // period it had.
  if (periods) SetField16(item, JobSheetFields::Period, std::uint16_t(periods->DateToPeriod(date, false)));
  SetTextField(item, JobSheetFields::Account, CutUTF8(GetTextString(kAccount), 7));
  const std::int16_t colourEntry = GetPopupItem(kColour);
  SetField16(item, JobSheetFields::Colour, std::uint16_t(colourEntry <= 2 ? 0 : colourEntry - 2));
  double cost = GetFloat(kCost);
  SetMoneyField(item, JobSheetFields::SellPrice, Cents(GetFloat(kSell)));

  // The object lives until the method returns, so the journal, job, product and item are all
  // written while it is open.
  StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
  if (added && IsSet(kTaxIncluded) && product) {
    // A cost typed with tax: the tax of the cost account's default code comes off.
    const std::string cogs = ShortText(*product, ProductFields::COGAcct);
    const std::string account = CutUTF8(cogs.substr(0, cogs.find('-')), 7);
    Str255 code = {0}, taxCode = {0};
    StringToPStr(account, code);
    DefaultTaxCodeForAccount(code, taxCode);
    // The rate is a fraction: a typed cost of 110 at 0.10 is stored as 100. This applies only to a
    // new item, so saving it again does not take the tax off twice.
    cost = Cents(cost / (1 + DocumentTaxTable().RateForCode(taxCode, date)));
  }
  SetMoneyField(item, JobSheetFields::CostPrice, Cents(cost));
  const bool pending = RawField16(item, JobSheetFields::Status) == kPending;
  const bool hasSource = RawField32(item, JobSheetFields::SourceTransSeq) != 0;
  // The stock the item takes leaves through a posted requisition, made once.
  if (JobCosting() && pending && !hasSource && (productFlags & kProductStocked) &&
      (added || !SameIgnoringCase(resource, resourceAsRead))) {
    JobRequisition requisition;
    // Read back from the record, where it was stored at float precision, so the journal and the
    // item carry the same quantity.
    requisition.quantity = item.GetNumber(JobSheetFields::Qty);
    requisition.job = job;
    requisition.date = date;
    requisition.costCentre = GetTextString(kCostCentre);
    requisition.serial = GetTextString(kSerial);
    requisition.location = GetTextString(kLocation);
    const std::int32_t journal = CreateJobStockJournal(*product, requisition);
    // Zero means that no journal was made. Returning before the item is written avoids a job sheet
    // line whose stock never left.
    if (journal == 0) {
      DoAlert("The stock requisition journal could not be posted", "The job sheet item was not saved", 1, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
      valid = false;
      return;
    }
    // This number marks the stock as taken: later saves see a source and post no second
    // requisition.
    SetField32(item, JobSheetFields::SourceTransSeq, std::uint32_t(journal));
  }
  if (added) {
    SetField32(item, JobSheetFields::DateEntered, DateToday());
    RememberValues();
    // Only a pending item touches the job's status; a budget line leaves it as it is.
    if (pending) {
      SetJobStatus(job, "OP", false);
      NotifyTablesChanged({kJobTable});
    }
    if (product && product->LoadWithLock()) {
      const std::uint32_t taxFlag = IsSet(kTaxIncluded) ? 0x10 : 0;
      // The product is written only when the tick differs from its flag, and its other bits are
      // kept. The next item for this product then starts with the same tick.
      if ((productFlags & 0x10) != taxFlag) {
        SetField32(*product, ProductFields::Flags, (productFlags & ~0x10u) | taxFlag);
        product->Write();
      }
    }
  }
  item.Write();
  NotifyTablesChanged({kJobSheetTable});  // the lists show the item
  recordWritten = true;
  jobAsRead = job;
  // The saved code becomes the one to compare with, so leaving the field later does not take the
  // product again as if it had changed.
  resourceAsRead = resource;
  modified = false;
  CForm::After();
  SendDoneCommand();
}

// True means the item may be saved, including when no check applies: returns to stock, untracked
// products, or job costing or serial tracking switched off. On success it also sets the location
// field to where the stock was found.
bool CJobEntryForm::SerialResolves(CRecord* product, std::uint32_t productFlags) {
  // A stocked serial- or batch-numbered product taken from stock must name stock that holds it.
  const double quantity = GetFloat(kQty);
  if (!JobCosting() || !gGlobal || !gGlobal->Boolean(kBooleanSerialTrackingEnabled) || !product ||
      !(productFlags & kProductStocked) || !(productFlags & (kProductSerialTracked | kProductBatch)) || quantity <= 0)
    return true;
  std::string location = GetTextString(kLocation);
  if (!ResolveSerialStock(static_cast<CProduct&>(*product), GetTextString(kSerial), location, quantity)) return false;
  SetTextString(kLocation, location);
  return true;
}

// Handles the two commands of this form and passes the others to the base class. Reverse tests its
// conditions again here and does not rely on the menu being disabled.
void CJobEntryForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kReverseCommand) {
    if (Modifiable() && !readOnly) Reverse();
    return;
  }
  if (command == kViewRelatedRecord) {
    if (FocusIsOn(*this, kJob)) OpenRelated(kJob);
    else if (FocusIsOn(*this, kResource)) OpenRelated(kResource);
    return;
  }
  CRForm::DoCommand(command, a, b);
}

void CJobEntryForm::UpdateMenus() {
  CRForm::UpdateMenus();
  if (FocusIsOn(*this, kJob) || FocusIsOn(*this, kResource)) EnableMenuCommand(kViewRelatedRecord);
  if (Modifiable() && !readOnly) EnableMenuCommand(kReverseCommand);
}

// Turns a charge into its correction by negating all three figures at once: 2, 25 and 40 become
// -2, -25 and -40. Changing just one would break the sign rule in AdjustControls.
void CJobEntryForm::Reverse() {
  for (const Item figure : {kQty, kCost, kSell}) SetTextString(figure, Figure(-GetFloat(figure)));
  modified = true;
  AdjustControls();
}

// The focused field is left first, so its check has run on the typed code before the other window
// uses it. If the field cannot be left, nothing opens.
bool CJobEntryForm::OpenRelated(std::int16_t field) {
  if (!LeaveFocusedField(*this)) return false;
  const bool job = field == kJob;
  const bool opened = job ? RunRelatedRecordWindow(kJobTable, JobFields::Code, GetTextString(kJob))
                          : RunRelatedRecordWindow(kProductTable, ProductFields::Code, GetTextString(kResource));
  // What the other window changed shows here.
  job ? ShowJob() : static_cast<void>(ShowProduct());
  SelectItem(field);
  return opened;
}

// Compares with what stands in the controls, so a code that is typed but not yet saved counts as
// in use. In read-only mode nothing is reported.
bool CJobEntryForm::RefersToCode(std::int16_t table, const std::string& code) {
  if (readOnly) return false;
  if (table == kJobTable) return code == GetTextString(kJob);
  if (table == kDepartmentTable) return code == GetTextString(kCostCentre);
  if (table == kProductTable) return code == GetTextString(kResource);
  return false;
}

/*
 * Runs the timesheet window, keeping the header value, the grid's lines and the footer in step,
 * and saves the lines as actuals or as budgets. New lines ask Header for the current value, while
 * ValidateField checks a changed code and pushes it into the lines already there. On accepting,
 * ItemHit holds saveAsBudget while Accept runs, and After saves through SaveEntries. The flags
 * modified and valid carry the outcome back: a failed save sets modified, which keeps the window
 * open. entryMode decides how the header text is read, so it must be set before lines are made or
 * totals shown.
 */
#include "recwin/timesheet_window.h"

#include <algorithm>
#include <cstdio>

#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "controls/edit_text.h"
#include "controls/toolbar.h"
#include "documents/document_hooks.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "dialogs/code_field_check.h"
#include "dialogs/header_edit_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "recwin/timesheet_grid.h"
#include "storage/working_copy.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window.h"

namespace {

using posting_records::ShortText;

constexpr std::int32_t kQtyFormat = 11, kMoneyFormat = 1;
constexpr std::int16_t kJobCheckKind = 16, kDepartmentCheckKind = 17, kProductCheckKind = 18;
constexpr std::int16_t kCoachTipKind = 0;
constexpr std::uint32_t kProductBatchTracked = 0x2000000;
constexpr std::int16_t kQtyField = 5, kTsDateField = 7, kCostField = 12, kChargeField = 13, kMemoField = 14;

// Every command of the timesheet's tools goes to the window itself.
class CTimesheetToolbar : public CToolbar {
 public:
  void DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) override {
    if (form) form->DoCommand(command, a, b);
  }
};

OwnedRecord FindOne(std::int16_t table, std::int16_t field, const std::string& code) {
  // An empty code gives an empty record without a search, so callers can pass a blank field and
  // treat the result as not found.
  return code.empty() ? OwnedRecord() : FindRecordByText(table, field, code);
}

// The text with the document's spelling.
std::string Spelled(const std::string& text) {
  // The spelling is changed in place in a Pascal string, which holds at most 255 bytes of text.
  Str255 pascal = {0};
  StringToPStr(text, pascal);
  LocaliseSpelling(pascal);
  return PStrToString(pascal);
}

}  // namespace

CPane* CTimesheetForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  gridWrapper = new CEdList;
  timesheetGrid = new CTimesheetList;
  // The function is called anew for every line made, so a line takes the header as it stands then,
  // not as it was when the grid was built.
  timesheetGrid->header = [this] { return Header(); };
  gridWrapper->Install(this, window, timesheetGrid, kTimesheetColumnSetBase + kByResource, spec.bounds, item);
  gridWrapper->SetColumnSet(kTimesheetColumnSetBase + kByJob);
  // Follows SetColumnSet, because the optional columns are appended to the set just chosen.
  timesheetGrid->AddOptionalColumns(kTimesheetColumnSetBase + kByJob);
  return gridWrapper;
}

void CTimesheetForm::Setup(void*) {
  if (CPane* place = GetPane(L_TOOL); place && window) {
    toolbar = new CTimesheetToolbar;
    toolbar->Init(window, this, std::int16_t(place->width), std::int16_t(place->height), place->hEncl, place->vEncl,
                  std::max(UIScaleFactor(), 1.0));
    toolbar->Rebuild(kTimesheetTools, false, false);
  }
  // Both buttons start disabled because no code has been entered yet; AdjustControls enables them
  // once there is one.
  DisableItem(B_ACCEPT);
  DisableItem(B_ACCEPTBUD);
  // Set before AddLine, since making the first line reads the mode through Header.
  entryMode = kByJob;
  SetPopupItem(M_BY, kByJob);
  if (timesheetGrid) timesheetGrid->AddLine(false);
  ShowTotals();
}

TimesheetHeader CTimesheetForm::Header() {
  TimesheetHeader header;
  header.mode = entryMode;
  if (entryMode == kByDate) {
    Str255 typed = {0};
    StringToPStr(GetTextString(E_CODE), typed);
    // By date the same field holds a date instead of a code, so it is parsed and the code stays
    // empty. In general mode both stay empty.
    header.date = StartNumFormatter().ParseDate(typed);
  } else if (entryMode != kGeneral) {
    header.code = GetTextString(E_CODE);
  }
  return header;
}

bool CTimesheetForm::HasUnsavedLines() const {
  // The window opens with one line of its own, so a single row in which nothing was typed does not
  // count as unsaved work.
  return timesheetGrid && (timesheetGrid->rowCount > 1 || timesheetGrid->typed);
}

void CTimesheetForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (toolbar) toolbar->UpdateCommandStates();
  switch (item) {
    case L_LIST:
      ShowTotals();
      // Before any row was entered shownRow is -1, Line returns null and the job and client texts
      // are blanked.
      if (timesheetGrid) ShowJobAndClient(timesheetGrid->Line(timesheetGrid->shownRow));
      break;
    case M_BY: ChangeMode(); break;
    case E_CODE:
      // In these modes the two texts describe the job of a row, not the header, so they are
      // cleared while the header is being changed.
      if (entryMode != kByJob) {
        SetTextString(T_DESC2, "");
        SetTextString(T_DESC3, "");
      }
      AdjustControls();
      break;
    case B_ACCEPTBUD:
    case B_ACCEPT:
      // Held through the save: the grid's last cell, committed by it, hits the window again.
      saveAsBudget = item == B_ACCEPTBUD;
      Accept();
      saveAsBudget = false;
      // After sets modified when the save failed, so the window stays open with its lines;
      // otherwise it closes.
      if (!modified) Close(false);
      break;
    default: break;
  }
}

void CTimesheetForm::ChangeMode() {
  const auto mode = static_cast<TimesheetMode>(std::clamp<std::int16_t>(GetPopupItem(M_BY), kByJob, kGeneral));
  if (!timesheetGrid || timesheetGrid->rowCount >= 2) {
    DoAlert("Can't change timesheet type once data has been entered",
            "Please accept (or discard) this timesheet and enter a new one", 1, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    // The popup already shows the refused choice, so it is put back to the mode still in force.
    SetPopupItem(M_BY, entryMode > 0 ? entryMode : kByJob);
    return;
  }
  const std::int16_t set = std::int16_t(kTimesheetColumnSetBase + mode);
  // The order counts: the column set is replaced, the optional columns are added to it, and then
  // the stretch column is fitted to the width that remains.
  gridWrapper->SetColumnSet(set);
  timesheetGrid->AddOptionalColumns(set);
  timesheetGrid->FitStretchColumn(timesheetGrid->frame.Width());
  SetTextString(E_CODE, "");
  SetTextString(T_DESC, "");
  // Forgotten together with the code, so that the same text entered in the new mode is checked
  // again instead of passing as already applied.
  mAppliedCode.clear();
  // Must precede ShowTotals and AdjustControls, which both read the mode.
  entryMode = mode;
  mode == kGeneral ? DisableItem(E_CODE) : EnableItem(E_CODE);
  SetTextString(T_DESC2, "");
  SetTextString(T_DESC3, "");
  // Tells TakeResource to leave the cost centre alone, since in this mode it comes from the
  // header.
  timesheetGrid->byCostCentre = mode == kByCostCentre;
  timesheetGrid->Refresh();
  gridWrapper->Refresh();
  ShowTotals();
  AdjustControls();
}

void CTimesheetForm::AdjustControls() {
  // General mode has no header code to wait for. A read-only document disables the buttons below
  // without making the form invalid.
  valid = entryMode == kGeneral || !GetTextString(E_CODE).empty();
  const bool unwritable = DocumentHooks().IsReadOnly();
  for (const Item button : {B_ACCEPT, B_ACCEPTBUD}) valid && !unwritable ? EnableItem(button) : DisableItem(button);
}

bool CTimesheetForm::ValidateField(std::int16_t item) {
  SetTextString(T_DESC2, "");
  if (item != E_CODE) return CForm::ValidateField(item);
  const std::string typed = GetTextString(E_CODE);
  // Text already applied needs no second check and no repricing, and an empty code is not pushed
  // into the lines. The controls are still adjusted, so that emptying the field disables the
  // buttons.
  if (typed == mAppliedCode || typed.empty()) {
    modified = true;
    AdjustControls();
    return true;
  }
  bool passes = true;
  auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE));
  switch (entryMode) {
    case kByJob: {
      passes = !field || CheckJobCode(*field, kJobCheckKind);
      // Reads the field again rather than using the text typed, so that a code the check put into
      // the field is the one described.
      OwnedRecord job = passes ? FindOne(kJobTable, JobFields::Code, GetTextString(E_CODE)) : OwnedRecord();
      SetTextString(T_DESC, job ? ShortText(*job, JobFields::Description) : std::string());
      break;
    }
    case kByResource: {
      passes = !field || CheckProductCode(*field, false, false, kProductCheckKind);
      OwnedRecord product = passes ? FindOne(kProductTable, ProductFields::Code, GetTextString(E_CODE)) : OwnedRecord();
      SetTextString(T_DESC, product ? ShortText(*product, ProductFields::Description) : std::string());
      // Either flag is enough. By resource the grid has no Serial/Batch column, so such a product
      // could not be given its numbers.
      if (product && (RawField32(*product, ProductFields::Flags) & (kProductSerialTracked | kProductBatchTracked))) {
        DoAlert("Serial/Batch-tracked Item",
                "Please choose another entry mode that provides for serial batch number entry (anything but By "
                "Resource).",
                0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
        passes = false;
      }
      break;
    }
    case kByCostCentre: {
      std::string code = typed;
      passes = CheckDepartmentCode("", code, kDepartmentCheckKind);
      // The check takes the code by reference, so what it left there is written back to the field
      // before the lookup and before the lines read it.
      if (passes) SetTextString(E_CODE, code);
      OwnedRecord department = passes ? FindOne(kDepartmentTable, DepartmentFields::Code, code) : OwnedRecord();
      SetTextString(T_DESC, department ? ShortText(*department, DepartmentFields::Description) : std::string());
      break;
    }
    case kByDate:
    case kGeneral: break;
  }
  // A refused resource never reaches the lines: they could not take its serial numbers.
  if (passes || entryMode != kByResource) ApplyHeaderToLines();
  modified = true;
  AdjustControls();
  return passes;
}

void CTimesheetForm::ApplyHeaderToLines() {
  const TimesheetHeader header = Header();
  // Remembered so that ValidateField lets the same text pass without repeating the work.
  mAppliedCode = GetTextString(E_CODE);
  if (!timesheetGrid) return;
  for (std::int32_t row = 0; row < timesheetGrid->rowCount; ++row)
    if (TimesheetLine* line = timesheetGrid->Line(row)) {
      ApplyHeader(*line, header);
      // Priced after the header is applied, because a new job or resource changes the price.
      PriceLine(*line);
    }
  timesheetGrid->Refresh();
  ShowTotals();
}

void CTimesheetForm::ShowTotals() {
  if (!timesheetGrid || !gridWrapper) return;
  const TimesheetTotals totals = SumTimesheet(timesheetGrid->Lines(), entryMode);
  const auto show = [this](std::int16_t field, const std::string& text) {
    gridWrapper->SetFooterText(timesheetGrid->FieldToColumn(field), 0, text);
  };
  show(kCostField, FigureText(kMoneyFormat, totals.cost));
  show(kChargeField, FigureText(kMoneyFormat, totals.charge));
  show(kQtyField, totals.showsQty ? FigureText(kQtyFormat, totals.qty) : std::string());
  // By date the date column is hidden, so the unit goes under the memo instead. The other of the
  // two is cleared, which removes a unit left there by an earlier mode.
  show(entryMode == kByDate ? kMemoField : kTsDateField, totals.unit);
  show(entryMode == kByDate ? kTsDateField : kMemoField, "");
}

void CTimesheetForm::ShowJobAndClient(const TimesheetLine* line) {
  const std::string code = line ? line->job : std::string();
  OwnedRecord job = FindOne(kJobTable, JobFields::Code, code);
  OwnedRecord client = job ? FindOne(kNameTable, NameFields::Code, ShortText(*job, JobFields::Client)) : OwnedRecord();
  const std::string clientLine = client ? "Client: " + ShortText(*client, NameFields::Name) : std::string();
  // By job the header already shows the job's description, so the first text is free for the
  // client. In the other modes it names the job and the client moves to the second.
  if (entryMode == kByJob) {
    SetTextString(T_DESC2, clientLine);
    SetTextString(T_DESC3, "");
    return;
  }
  SetTextString(T_DESC2, job ? "Job: " + ShortText(*job, JobFields::Description) : std::string());
  SetTextString(T_DESC3, job ? clientLine : std::string());
}

void CTimesheetForm::After() {
  // On failure the base class is not called, and modified stays set for ItemHit to see.
  if (SaveEntries() != 0) {
    modified = true;
    valid = false;
    return;
  }
  CForm::After();
}

std::int16_t CTimesheetForm::SaveEntries() {
  lastSave = {};
  // The open cell is committed first, so that its text is in the line when the pointers are taken.
  // If it cannot be committed nothing is saved.
  if (!timesheetGrid || !timesheetGrid->CommitCell()) return 1;
  const std::vector<const TimesheetLine*> lines = timesheetGrid->Lines();
  lastSave = SaveTimesheet(lines, saveAsBudget);
  // A refusal means that no line was written, so the grid is left as it is and can be corrected
  // and saved again.
  if (lastSave.refusal) {
    DisposeCoachTip();
    ShowCoachTip(Spelled(lastSave.refusal->message), kCoachTipKind);
    return 1;
  }
  if (!lastSave.stopped) return 0;
  // The lines written are gone from the grid; the one whose stock could not be taken
  // and those after it stay, to be saved again.
  const std::string resource = lines[lastSave.written]->resource;
  // Row 0 is deleted each time because the rest move up: with two written out of four, the old
  // rows 0 and 1 go. Left in place, they would be written twice by the next save. The pointers in
  // lines are not to be used after this, which is why the resource was copied.
  for (std::size_t n = 0; n < lastSave.written; ++n) timesheetGrid->DeleteLine(0);
  ShowTotals();
  SysBeep();
  const std::string message = "The entry of “" + resource + "” could not be saved (its stock could not be taken)";
  DoAlert(message.c_str(), "The lines before it were saved; it and the lines after it are still in the timesheet.", 0,
          nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return 1;
}

void CTimesheetForm::CancelAndClose() {
  // An untouched timesheet closes without the question; any answer other than Discard keeps it
  // open.
  if (HasUnsavedLines() &&
      DoAlert("Are you sure you want to discard this timesheet?", "", 1, nullptr, "Discard", "Don't Discard", nullptr,
              0) != 1)
    return;
  CForm::CancelAndClose();
}

bool CTimesheetForm::ConfirmClose(bool quitting) {
  if (!HasUnsavedLines()) {
    // Both flags are reset because filling in the header code alone sets modified, and that is not
    // work to ask about.
    valid = true;
    modified = false;
    return true;
  }
  modified = true;
  return CForm::ConfirmClose(quitting);
}

void CTimesheetForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if ((command == kAddLineCommand || command == kDeleteLineCommand) && timesheetGrid) {
    timesheetGrid->DoCommand(command, a, b);
    // Adding or deleting a line changes the sums, so the footer is worked out again here.
    ShowTotals();
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CTimesheetForm::UpdateMenus() {
  CForm::UpdateMenus();
  if (timesheetGrid && timesheetGrid->canAddLines) EnableMenuCommand(kAddLineCommand);
  if (timesheetGrid && timesheetGrid->rowCount > 0 && !timesheetGrid->currentCell.None())
    EnableMenuCommand(kDeleteLineCommand);
}

CTimesheetForm* OpenTimesheetWindow() {
  // Gives null when no document is open or the form cannot be set up, so callers must be ready for
  // it.
  if (!CurrentDocumentFile) return nullptr;
  auto* form = new CTimesheetForm;
  if (!form->InitForm(kTimesheetForm, nullptr, nullptr)) return nullptr;
  return form;
}

/*
 * Shows a financial year's layout and the names of its periods and years, in one of two modes. For
 * a new document, a choice of start month, period count or radio button goes through ItemHit,
 * which rebuilds the period names, and After then creates the periods. In names mode the layout
 * items are hidden, a single-user operation is held from Setup to Dispose, and After stores
 * nothing but names. In both modes the grids edit the form's own name vectors, so an open cell has
 * to be committed before those vectors are read.
 */
#include "recwin/financial_year_window.h"

#include <algorithm>
#include <cstdio>

#include "accounting/periods.h"
#include "accounting/shared_locks.h"
#include "documents/document_hooks.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "controls/popup.h"
#include "documents/new_document.h"
#include "documents/periods_and_tax.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "records/change_notices.h"
#include "records/schema_tables.h"
#include "storage/session.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// Date1904 counts seconds, so adding or subtracting this moves a date by one day.
constexpr Date1904 kSecondsPerDay = 86400;
constexpr std::int16_t kYearGridColumns = 134, kPeriodGridColumns = 135;
// Limits in bytes, not letters: an accented letter in UTF-8 takes two or more of them.
constexpr std::size_t kPeriodNameBytes = 4, kYearNameBytes = 9;
constexpr std::int32_t kNamesWidth = 600, kNamesHeight = 338;

// Everything but the two grids and OK and Cancel.
constexpr std::int16_t kStructureItems[] = {
    CPeriodsForm::kPeriodCount, CPeriodsForm::kFirst,  CPeriodsForm::kFirstText1, CPeriodsForm::kEndDateLabel,
    CPeriodsForm::kEndDate,     CPeriodsForm::kFirstBox, CPeriodsForm::kTwelve,   CPeriodsForm::kThirteen,
    CPeriodsForm::kOther,       CPeriodsForm::kPeriodsLabel, CPeriodsForm::kYearBox, CPeriodsForm::kFirstText2,
    CPeriodsForm::kStartMonth,  CPeriodsForm::kFewer};

}  // namespace

// With start month 4, 15 June 2024 gives 31 March 2024, while 10 February 2024 gives 31 March
// 2023, as the first try lies after today. Going back a day from the first of a month needs no
// table of month lengths and gets the end of February right in leap years. A year that ends today
// is kept.
Date1904 PreviousYearEnd(int startMonth, Date1904 today) {
  // The first day of the start month this calendar year, less a day; a year back when that
  // lies after today.
  int year = DateYear(today);
  Date1904 end = MakeDate(1, startMonth, year) - kSecondsPerDay;
  if (end > today) end = MakeDate(1, startMonth, year - 1) - kSecondsPerDay;
  return end;
}

std::string StoredPeriodName(const std::string& typed) {
  // The cut can fall inside a character: "abcé" is five bytes, and its first four end in half of
  // the é. RepairUTF8 therefore runs on the shortened text, not on the typed one.
  std::string name = typed.substr(0, kPeriodNameBytes);
  RepairUTF8(name.data(), name.size());
  return name;
}

std::string YearRowLabel(std::int32_t year, std::int16_t currentPeriod) {
  // A period number is the year times 100 plus the period, so 305 is period 5 of year 3; rows 2, 3
  // and 4 are then marked previous, current and next.
  const std::int32_t current = currentPeriod / 100;
  const char* suffix = year == current - 1 ? "(previous)" : year == current ? "(current)" : year == current + 1 ? "(next)" : "";
  char label[48];
  std::snprintf(label, sizeof label, "Year %d %s", int(year), suffix);
  return label;
}

std::string CPeriodsList::GetText(std::int32_t row, std::int32_t column) {
  if (column == 0) {
    // Year rows start at year 0 and use the row as it is, while period rows start at 1, so row 0
    // reads "Period 1".
    if (kind == kYearNames) return YearRowLabel(row, CPeriods::Installed() ? CPeriods::Installed()->Current() : 0);
    return "Period " + std::to_string(row + 1);
  }
  // A row that has no entry in the vector yet shows as empty; SetText adds the entry once
  // something is typed there.
  if (column != 1 || !names || row < 0 || std::size_t(row) >= names->size()) return {};
  return (*names)[std::size_t(row)];
}

void CPeriodsList::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  // Checked against the row count and not the vector's size, because the vector may be shorter
  // than the grid and is then extended.
  if (column != 1 || !names || row < 0 || row >= rowCount) return;
  if (std::size_t(row) >= names->size()) names->resize(std::size_t(row) + 1);
  (*names)[std::size_t(row)] = text;
  if (form) form->modified = true;
}

std::int32_t CPeriodsList::Length_(CellRef cell) {
  if (cell.column != 1) return 255;
  return kind == kYearNames ? std::int32_t(kYearNameBytes) : std::int32_t(kPeriodNameBytes);
}

// Each grid gets a pointer to one of the form's name vectors, not a copy, so the form has to
// outlive its grids. Lines cannot be added by hand, since the number of rows follows the period
// count or the stored names.
CPane* CPeriodsForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kYears && item != kPeriods) return CForm::InstallListPane(spec, item);
  auto* grid = new CPeriodsList;
  grid->canAddLines = false;
  if (item == kYears) {
    grid->SetKind(CPeriodsList::kYearNames);
    grid->names = &yearNames;
    yearGrid = grid;
  } else {
    grid->SetKind(CPeriodsList::kPeriodNames);
    grid->names = &periodNames;
    periodGrid = grid;
  }
  auto* frame = new CEdList;
  frame->Install(this, window, grid, item == kYears ? kYearGridColumns : kPeriodGridColumns, spec.bounds, item);
  // The grids keep their place and size when names mode shrinks the window around them.
  frame->hSizing = FIXEDLEFT;
  frame->vSizing = FIXEDTOP;
  return frame;
}

void CPeriodsForm::Setup(void* parameter) {
  if (mNamesOnly) return SetUpNamesMode();
  mSwitch = static_cast<YearWindowSwitch*>(parameter);
  for (std::int16_t item : {kFirstBox, kFirstText2, kFirst, kFirstText1, kYears}) HideItem(item);
  // Fewer Options turns back to the assistant's simple year window.
  if (!mSwitch) HideItem(kFewer);
  const std::int16_t perYear = gPeriods->PeriodsPerYear();
  Str255 name;
  periodNames.clear();
  // The names are asked for under the period numbers of year 1, which start at 101.
  for (std::int16_t period = 1; period <= perYear; ++period)
    periodNames.push_back(PStrToString(gPeriods->GetPeriodName(std::int16_t(100 + period), name)));
  if (periodGrid) periodGrid->rowCount = perYear;
  SetPopupItem(kPeriodCount, std::int16_t(std::max<int>(perYear - 1, 1)));
  SetChecked(perYear == 12 ? kTwelve : perYear == 13 ? kThirteen : kOther, true);
  // The new year starts on the day after the current period ends: an end on 31 March gives 1 April
  // and so month 4.
  SetPopupItem(kStartMonth, std::int16_t(DateMonth(gPeriods->EndDate(gPeriods->Current()) + kSecondsPerDay)));
}

void CPeriodsForm::SetPeriodCount(std::int16_t count, bool monthNames) {
  count = std::int16_t(std::clamp<int>(count, 2, kMaxPeriodsPerYear));
  if (periodGrid) {
    // An edit still open is finished first, before the rows and names it belongs to are changed.
    periodGrid->CommitCell();
    periodGrid->rowCount = count;
  }
  SetPopupItem(kPeriodCount, std::int16_t(count - 1));
  // The loop below names at most twelve periods. Later ones keep the name they had, or get this
  // filler when they are new, except that the thirteenth of a 13-period year becomes "End".
  periodNames.resize(std::size_t(count), "????");
  int month = GetPopupItem(kStartMonth);
  auto* months = dynamic_cast<CPopup*>(GetPane(kStartMonth));
  for (int i = 0; i < std::min<int>(count, 12); ++i) {
    if (monthNames) {
      periodNames[std::size_t(i)] = StoredPeriodName(months ? months->GetItemText(std::int16_t(month)) : std::string());
      // Wraps from December to January: 12 % 12 + 1 is 1, so a year starting in month 4 ends with
      // month 3.
      month = month % 12 + 1;
    } else {
      periodNames[std::size_t(i)] = "P" + std::to_string(i + 1);
    }
  }
  if (monthNames && count == 13) periodNames[12] = "End";
  if (periodGrid) periodGrid->Refresh();
}

// Replays the chosen radio button so that its branch of ItemHit rebuilds the names; with none set,
// twelve periods are taken. Those branches do not call this method themselves, so the calls
// between the two end there.
void CPeriodsForm::RunChosenRadio() {
  if (IsSet(kThirteen)) ItemHit(kThirteen);
  else if (IsSet(kOther)) ItemHit(kOther);
  else ItemHit(kTwelve);
}

void CPeriodsForm::SetUpNamesMode() {
  // On a server document the names may only change while no other client works in it.
  mSingleUser = BeginSingleUserOperation(false, true);
  // The window still opens to show the names when they may not be changed; only OK is withheld.
  if (!mSingleUser || DocumentHooks().IsReadOnly()) DisableItem(kOK);
  yearNames.clear();
  periodNames.clear();
  Str255 name;
  for (int year = 0; year < gPeriods->YearNameCount(); ++year)
    yearNames.push_back(PStrToString(gPeriods->GetYearName(year, name)));
  for (std::int16_t period = 1; period <= gPeriods->PeriodsPerYear(); ++period)
    periodNames.push_back(PStrToString(gPeriods->GetPeriodName(std::int16_t(100 + period), name)));
  if (yearGrid) yearGrid->rowCount = std::int32_t(yearNames.size());
  if (periodGrid) periodGrid->rowCount = std::int32_t(periodNames.size());
  SetPopupItem(kPeriodCount, std::int16_t(std::max<int>(gPeriods->PeriodsPerYear() - 1, 1)));
  const std::int16_t perYear = gPeriods->PeriodsPerYear();
  SetChecked(perYear == 12 ? kTwelve : perYear == 13 ? kThirteen : kOther, true);
  for (std::int16_t item : kStructureItems) {
    DisableItem(item);
    HideItem(item);
  }
  if (window) {
    window->SetSizeRect(0, 0, 0x7FFF, 0x7FFF);
    window->SetBounds(kNamesWidth, kNamesHeight);
  }
}

bool CPeriodsForm::Before(void* parameter) {
  if (mNamesOnly) {
    const bool verdict = CForm::Before(parameter);
    if (periodGrid && periodGrid->rowCount > 0) {
      SelectItem(kPeriods);
      periodGrid->ActivateCell({1, 0});
    }
    return verdict;
  }
  // Handled as if the user had picked the month, so the end date, the enabled items and the names
  // agree before the form is first shown. This replaces the names that Setup read.
  ItemHit(kStartMonth);
  const bool verdict = CForm::Before(parameter);
  SelectItem(kOK);
  return verdict;
}

void CPeriodsForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (mNamesOnly) return;
  switch (item) {
    case kStartMonth:
      // The end date depends on the month alone, but month names depend on it too, so the radio's
      // branch runs next.
      SetDate(kEndDate, PreviousYearEnd(GetPopupItem(kStartMonth), DateToday()));
      RunChosenRadio();
      break;
    case kPeriodCount:
      RunChosenRadio();
      break;
    case kTwelve:
    case kThirteen:
      // Twelve and thirteen fix the count themselves, so the popup is locked and merely shows it.
      DisableItem(kPeriodCount);
      EnableItem(kStartMonth);
      SetPeriodCount(item == kTwelve ? 12 : 13, true);
      break;
    case kOther:
      EnableItem(kPeriodCount);
      SetPeriodCount(std::int16_t(GetPopupItem(kPeriodCount) + 1), false);
      break;
    case kFewer:
      if (mSwitch) {
        // The switch belongs to the caller, and the flag has to be set before the default button
        // is hit, as that may end the form.
        mSwitch->asked = true;
        HitDefaultButton();
      }
      break;
    default:
      break;
  }
}

// Writes the edited names into the period data and saves them. A name missing from a vector is
// stored as empty, so every year and period slot is rewritten. Open cells must already be
// committed, which After does.
void CPeriodsForm::StoreNames() {
  const bool server = DocumentHooks().IsServerClient();
  // The changes go over the server's current copy.
  if (server) LoadGeneralData(*gGlobal, nullptr);
  for (int year = 0; year < gPeriods->YearNameCount(); ++year) {
    const std::string text = std::size_t(year) < yearNames.size() ? yearNames[std::size_t(year)] : std::string();
    Str255 name;
    StringToPStr(text, name);
    gPeriods->SetYearName(year, name);
  }
  PeriodBlock& block = gPeriods->Block();
  for (std::int16_t period = 1; period <= gPeriods->PeriodsPerYear(); ++period) {
    // Periods count from 1 and the name slots from 0.
    const std::size_t slot = std::size_t(period - 1);
    const std::string name = StoredPeriodName(slot < periodNames.size() ? periodNames[slot] : std::string());
    CToPStr(name.c_str(), block.PeriodNames[slot].data(), int(kPeriodNameBytes));
  }
  // A server client sends the general data it has just reloaded; otherwise only the period block
  // is written.
  if (server) SaveGeneralData(nullptr);
  else WriteGlobalArea(kPeriodBlockArea);
  // Year names are saved by a call of their own, and here only when one of them changed.
  if (gPeriods->YearNamesChanged()) gPeriods->SaveYearNames();
}

void CPeriodsForm::After() {
  if (mNamesOnly) {
    // Puts a name still being typed into its vector; StoreNames would otherwise save the former
    // text.
    if (periodGrid) periodGrid->CommitCell();
    if (yearGrid) yearGrid->CommitCell();
    if (!readOnly && !DocumentHooks().IsReadOnly()) StoreNames();
  } else if (!readOnly) {
    if (periodGrid) periodGrid->CommitCell();
    const std::int16_t perYear = std::int16_t(GetPopupItem(kPeriodCount) + 1);
    // The count has to be in the block before the periods are set up from the end date, and the
    // grid's names go in after that, or the month names would replace them.
    gPeriods->Block().PeriodsPerYear = perYear;
    SetUpNewDocumentPeriods(GetDate(kEndDate), DateToday());
    // The names of the grid over the month names the new periods got.
    PeriodBlock& block = gPeriods->Block();
    for (std::int16_t period = 1; period <= perYear; ++period) {
      const std::size_t slot = std::size_t(period - 1);
      if (slot < periodNames.size())
        CToPStr(StoredPeriodName(periodNames[slot]).c_str(), block.PeriodNames[slot].data(), int(kPeriodNameBytes));
    }
    gPeriods->SaveYearNames();
    WriteGlobalArea(kPeriodBlockArea);
  }
  modified = false;
  CForm::After();
}

void CPeriodsForm::Dispose() {
  // Ended only if this form obtained it. Clearing the flag keeps a second Dispose from ending an
  // operation that is no longer its own.
  if (mSingleUser) EndSingleUserOperation();
  mSingleUser = false;
  periodGrid = yearGrid = nullptr;
  CForm::Dispose();
}

bool RunPeriodNames() {
  if (!gPeriods) return false;
  if (!RunModalForm(new CPeriodsForm(true), kFinancialYearForm, nullptr, nullptr)) return false;
  // Sent only after the form was accepted, so a cancelled window causes no reload.
  NotifyTablesChanged({kLedgerTable});
  return true;
}

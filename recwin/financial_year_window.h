// CPeriodsForm: the Financial Year window (FORM 29812 "F_PERIODS") in two modes.
//
// As a step of the new-document assistant: the month the financial year starts, the end
// date of the year before the first one of operation (the period that takes the opening
// balances) and the periods of a year: twelve calendar months, twelve and an end-of-year
// period ("End"), or 2 to 15 periods named P1, P2 ...; their names can be changed in the
// period grid. OK sets the document's periods up as a new document file gets them: that
// year end as the current period and periods opened up to today.
//
// From Show > Period Names... (names mode): only the names of the periods of a year and of
// the financial years can be changed, in two grids; every structural control is hidden and
// the window shrinks to the grids. OK stores the names (a period name at most 4 bytes, a
// year name at most 9) in the document. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "dialogs/edit_cell_list.h"
#include "recwin/year_setup_window.h"
#include "ui/framework/form.h"

constexpr std::int16_t kFinancialYearForm = 29812;
constexpr std::int32_t kPeriodNamesCommand = 12508;

// The end of the year before the current one for a financial year starting in month
// (1-12): the last day of the month before it, on or before today.
Date1904 PreviousYearEnd(int startMonth, Date1904 today);

// A period name as stored: its first 4 bytes, a UTF-8 character broken by the cut repaired.
std::string StoredPeriodName(const std::string& typed);

// The label of a row of the year grid: "Year n" and, for the years around the current one,
// "(previous)", "(current)" or "(next)".
std::string YearRowLabel(std::int32_t year, std::int16_t currentPeriod);

// One name grid of the window: column 0 labels the row, column 1 is the name, kept in the
// window's list of names.
class CPeriodsList : public CEditCList {
 public:
  enum Kind : std::int32_t { kPeriodNames = 1, kYearNames = 2 };
  Kind kind = kPeriodNames;
  std::vector<std::string>* names = nullptr;

  void SetKind(Kind newKind) { kind = newKind; }
  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int32_t Length_(CellRef cell) override;
};

class CPeriodsForm : public CForm {
 public:
  enum Item : std::int16_t {
    kFirstBox = 1, kFirstText2, kYearBox, kYears = 6, kCancel, kOK, kPeriods, kPeriodCount, kFirst, kEndDate,
    kEndDateLabel, kStartMonth, kTwelve, kThirteen, kOther, kPeriodsLabel, kFewer, kFirstText1
  };

  // namesOnly: the window of Show > Period Names...
  explicit CPeriodsForm(bool namesOnly = false) : mNamesOnly(namesOnly) {}

  CPeriodsList* periodGrid = nullptr;  // owned by the window
  CPeriodsList* yearGrid = nullptr;
  std::vector<std::string> periodNames, yearNames;

  bool NamesOnly() const { return mNamesOnly; }
  // Setup mode: the period grid gets count rows named from the start month (monthNames; a
  // thirteenth "End") or P1, P2 ...; rows past twelve keep their names ("????" when new).
  void SetPeriodCount(std::int16_t count, bool monthNames);
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  void Dispose() override;

 private:
  void SetUpNamesMode();
  // The radio that is on, run as a click on it.
  void RunChosenRadio();
  void StoreNames();
  bool mNamesOnly = false;
  bool mSingleUser = false;
  YearWindowSwitch* mSwitch = nullptr;  // from the assistant: Fewer Options is offered
};

// Show > Period Names...: the window in names mode, modal; true when it was accepted (the
// ledgers are then announced changed).
bool RunPeriodNames();

// CNewPeriodForm: the modal window "New Period" (FORM 11184 "F_NEWPER") in which opening a
// period asks for the new period's last day and, when it begins a financial year, the year's
// name, offered the proposal. OK stays disabled while the date is empty; a date other than
// the proposed one is asked about ("Really use different period end date?") before it is
// taken. Cancel opens nothing. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

class CPeriods;
struct NewPeriodChoice;

constexpr std::int16_t kNewPeriodForm = 11184;

class CNewPeriodForm : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  NewPeriodChoice* mChoice = nullptr;
  std::string mPeriodName;
};

// The window's parameter: the periods and the choice it may change.
struct NewPeriodRequest {
  const CPeriods* periods = nullptr;
  NewPeriodChoice* choice = nullptr;
};

// Opens the window over the choice; true when OK took it. Without windows the question of
// the user interface port asks instead.
bool RunNewPeriodWindow(const CPeriods& periods, NewPeriodChoice& choice);

// Makes the window the question of opening a period (start-up).
void InstallNewPeriodWindow();

// CNewAnalTypeForm: the modal dialog "New Analysis" (FORM 21276 "F_NEWANAL") that asks for
// the basis (transaction details, job sheet items or ledgers) and the source table of a
// new analysis. It opens with the choice made last in this run of the program and keeps
// the new choice (RememberedNewAnalysisChoice). Under the Ledgers basis only the account,
// department and ledger sources may be chosen. Main thread.
#pragma once

#include <cstdint>

#include "enquiry/analysiswin/analysis_design.h"
#include "ui/framework/form.h"

constexpr std::int16_t kNewAnalysisForm = 21276;

class CNewAnalTypeForm : public CForm {
 public:
  enum Item : std::int16_t {
    R_ACCOUNT = 2, B_1, R_NAME, B_2, B_3, R_PROD, B_4, R_JOB, R_DEPT, R_TRANS, B_5, B_BASIS_ICON, B_OK, B_CANCEL,
    R_DETAILS, R_JOBSHEET, B_BASIS_ICON2 = 21, B_BASIS_ICON1 = 22, R_LEDGER = 24, B_BASIS_ICON3 = 26
  };

  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
};

// The source table of the dialog's radios: the source radio on and the basis.
std::int16_t NewAnalysisSourceTable(std::int16_t sourceRadio, bool ledgerBasis, bool jobSheetBasis);

// Runs the dialog; true when New was pressed (the choice is then remembered). A run
// without windows answers false.
bool RunNewAnalysisDialog();

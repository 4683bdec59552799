// CSetupForm: the Set Up New Document window (FORM 29814 "F_SETUP"), run modally when File >
// New has made a document. Each step is a button that opens its window and, once that was
// confirmed, shows a tick: Company... (the company's name, addresses and tax number),
// Periods... (the financial year: the simple year window or the full one, as the user
// switches between them), Accounts... (a chart of accounts) and the tax setup, with the
// check box that says whether the document accounts for tax. Accept is offered once the
// financial year has been set. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/form.h"

constexpr std::int16_t kNewDocumentSetupForm = 29814;
// The ticks' pictures: a step to do and a step done.
constexpr std::int32_t kStepToDoIcon = 998, kStepDoneIcon = 999;

class CSetupForm : public CForm {
 public:
  enum Item : std::int16_t {
    kAccept = 1, kCancel, kPeriods, kAccounts, kCompany, kCompanyTick = 12, kPeriodsTick, kAccountsTick,
    kDoTax = 17, kTaxSetup = 20, kTaxTick
  };

  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  bool CompanyDone() const { return mCompanyDone; }
  bool PeriodsDone() const { return mPeriodsDone; }
  bool AccountsDone() const { return mAccountsDone; }

 private:
  void SetTaxTexts();
  void ShowTick(std::int16_t item, bool done);
  void RunYearWindows();
  void TaxSwitched();
  bool mSimpleYear = true;
  bool mCompanyDone = false, mAccountsDone = false, mPeriodsDone = false;
};

// The assistant on the open new document; true when it was accepted.
bool RunNewDocumentAssistant();

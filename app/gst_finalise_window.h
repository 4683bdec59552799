// CFinaliseGSTForm: the Finalise GST window (FORM 6346 "F_GSTFINAL"), shown after the GST
// return of the current cycle has printed from the Reports menu. It asks whether to finalise
// the cycle, whether a journal moves the GST control accounts into the holding account (and a
// second one in Quebec or with Australia's WET) and whether the guide form prints. The rules
// are accounting/gst_finalise.h's; the window draws them and keeps the holding accounts.
// Modal, main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "accounting/gst_finalise.h"
#include "ui/framework/form.h"

constexpr std::int16_t kFinaliseGSTForm = 6346;

class CFinaliseGSTForm : public CForm {
 public:
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

  const CGSTFinaliseState& State() const { return *mState; }

 private:
  // Shows the state: which items show and may be used, OK's title and the account names.
  void ShowState();

  SGSTFinaliseChoice* mChoice = nullptr;
  std::unique_ptr<CGSTFinaliseState> mState;
};

// Runs the window (the asker of the GST report run); without windows the choice stays
// Don't Finalise.
void AskFinaliseGST(SGSTFinaliseChoice& choice);

/*
 * Runs a modal form over the caller's SaveCopyChoice, keeps the balance date usable in step with
 * the radio buttons, and writes the answer back. Before stores the pointer and After writes
 * through it, so the choice must outlive the modal run. The incoming kind is not read: the form
 * opens on the compacted copy whatever it says.
 */
#include "dialogs/save_copy_window.h"

#include "accounting/periods.h"
#include "documents/periods_and_tax.h"
#include "foundation/app_flags.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/x_window.h"

namespace {

enum : std::int16_t { B_CONTINUE = 1, R_COMPACT = 3, R_COPY = 6, X_END = 11, R_CLONE = 13, T_BALDATE = 15,
                      E_BALDATE = 16 };

}  // namespace

Date1904 ProposedCloneBalanceDate() {
  if (!gPeriods) return 0;
  const std::int16_t year = std::int16_t(gPeriods->Current() / 100);
  // Periods are numbered year times 100 plus period: from 2507, with twelve periods a year, the
  // year is 25 and the date is the end of 2412.
  return gPeriods->EndDate(std::int16_t((year - 1) * 100 + gPeriods->PeriodsPerYear()));
}

bool CSaveACopy::Before(void* parameter) {
  mChoice = static_cast<SaveCopyChoice*>(parameter);
  if (window) {
    Rect inside;
    window->GetInterior(inside);
    window->SetBounds(inside.Width(), GetPane(X_END)->vEncl);
  }
  SelectRadio(R_COMPACT);
  SetDate(E_BALDATE, ProposedCloneBalanceDate());
  EnableBalanceDate();
  if (mChoice && mChoice->serverDocument) DisableItem(R_COPY);
  if (!mChoice || mChoice->serverDocument || !mChoice->cloneAvailable) DisableItem(R_CLONE);
  return CForm::Before(parameter);
}

void CSaveACopy::EnableBalanceDate() {
  const bool clone = IsSet(R_CLONE);
  for (std::int16_t item : {T_BALDATE, E_BALDATE}) {
    if (clone)
      EnableItem(item);
    else
      DisableItem(item);
  }
}

void CSaveACopy::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  EnableBalanceDate();
}

void CSaveACopy::After() {
  if (mChoice) {
    mChoice->kind = IsSet(R_CLONE) ? SaveCopyKind::kEmptyClone
                    : IsSet(R_COPY) ? SaveCopyKind::kByteCopy
                                    : SaveCopyKind::kCompacted;
    // The date is written for every kind of copy, so a reader must look at kind first.
    mChoice->balanceDate = GetDate(E_BALDATE);
  }
  CForm::After();
}

bool RunSaveACopyWindow(SaveCopyChoice& choice) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CSaveACopy, kSaveACopyForm, &choice, nullptr);
}

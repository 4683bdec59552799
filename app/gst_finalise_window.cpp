/*
 * Puts the finalise question to the user and writes the answer into the caller's choice. Before
 * builds the state object from the current setup, clicks and typed accounts go into that state,
 * and ShowState redraws the items from it. After applies the state and stores the result. The
 * state decides what shows and what is enabled; the form only carries values between it and the
 * items.
 */
#include "app/gst_finalise_window.h"

#include "accounting/account_types.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "platform/window/window_system.h"
#include "scriptide/plugins/plugin_menus.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

std::string AccountName(const std::string& code) {
  // An empty code gives an empty name without a lookup.
  if (code.empty()) return {};
  Str255 key = {0}, name = {0};
  CToPStr(code.c_str(), key);
  return PStrToString(LookupAccountDeptName(key, name, false));
}

// A guide form is a report of its name in the Reports folders.
bool GuideReportExists(const std::string& name) { return !OpenDataFileAtPath(name, true, true).empty(); }

}  // namespace

bool CFinaliseGSTForm::Before(void* parameter) {
  mChoice = static_cast<SGSTFinaliseChoice*>(parameter);
  // Without a choice to fill there is no window; mState then stays null, which the other overrides
  // check for.
  if (!mChoice) return false;
  mState = std::make_unique<CGSTFinaliseState>(CurrentGSTFinaliseSetup(&GuideReportExists));
  // The account fields must be filled before ShowState runs, because it ends in AdjustControls,
  // which reads them back into the state. Left empty, they would wipe the accounts just loaded.
  SetTextString(kGSTHoldingAccount, mState->Account(kGSTHoldingAccount));
  SetTextString(kGSTSecondAccount, mState->Account(kGSTSecondAccount));
  SetTextString(kGSTSecondLabel, mState->SecondLabel());
  SetChecked(kGSTDontFinaliseRadio, true);
  ShowState();
  return CForm::Before(parameter);
}

void CFinaliseGSTForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mState) return;
  switch (item) {
    case kGSTFinaliseRadio:
    // Both radios share one call: a hit on Finalise passes true, a hit on the other passes false.
    case kGSTDontFinaliseRadio: mState->ChooseFinalise(item == kGSTFinaliseRadio); break;
    case kGSTJournalBox: mState->SetJournal(IsSet(kGSTJournalBox)); break;
    case kGSTGuideBox: mState->SetGuide(IsSet(kGSTGuideBox)); break;
    case kGSTHoldingAccount:
    case kGSTSecondAccount: mState->SetAccount(item, GetTextString(item)); break;
    // Items the state does not depend on need no redraw.
    default: return;
  }
  ShowState();
}

void CFinaliseGSTForm::ShowState() {
  const CGSTFinaliseState& state = *mState;
  SetChecked(kGSTFinaliseRadio, state.Finalise());
  SetChecked(kGSTDontFinaliseRadio, !state.Finalise());
  SetChecked(kGSTJournalBox, state.Journal());
  if (!state.Finalise()) SetChecked(kGSTGuideBox, false);
  // These items depend on the choices made so far, so visibility and enabling are set again for
  // each of them on every change.
  for (std::int16_t item : {kGSTJournalBox, kGSTJournalHelp, kGSTHoldingName, kGSTHoldingAccount, kGSTGuideBox,
                            kGSTGuideHelp, kGSTSecondLabel, kGSTSecondName, kGSTSecondAccount}) {
    state.Shown(item) ? ShowItem(item) : HideItem(item);
    state.Enabled(item) ? EnableItem(item) : DisableItem(item);
  }
  SetTextString(kGSTHoldingName, AccountName(state.Account(kGSTHoldingAccount)));
  SetTextString(kGSTSecondName, AccountName(state.Account(kGSTSecondAccount)));
  SetTextString(kGSTFinaliseOK, state.OKTitle());
  // Runs last, so that OK is judged after the rest of the window matches the state.
  AdjustControls();
}

void CFinaliseGSTForm::AdjustControls() {
  CForm::AdjustControls();
  if (!mState) return;
  // The accounts as typed so far decide whether OK may be clicked.
  mState->SetAccount(kGSTHoldingAccount, GetTextString(kGSTHoldingAccount));
  mState->SetAccount(kGSTSecondAccount, GetTextString(kGSTSecondAccount));
  mState->OKEnabled() ? EnableItem(kGSTFinaliseOK) : DisableItem(kGSTFinaliseOK);
}

void CFinaliseGSTForm::After() {
  // The fields are read once more so that what is applied is the text as it stands at closing.
  if (mState && mChoice) {
    mState->SetAccount(kGSTHoldingAccount, GetTextString(kGSTHoldingAccount));
    mState->SetAccount(kGSTSecondAccount, GetTextString(kGSTSecondAccount));
    *mChoice = ApplyGSTFinalise(*mState);
  }
  CForm::After();
}

void AskFinaliseGST(SGSTFinaliseChoice& choice) {
  // Cleared before the test for windows, so a run without them returns the default choice and not
  // a leftover from the caller.
  choice = {};
  if (HeadlessFlag || !gWindowSystem) return;
  RunModalForm(new CFinaliseGSTForm, kFinaliseGSTForm, &choice, nullptr);
}

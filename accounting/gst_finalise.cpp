/*
 * Decides which controls a finalisation window shows and enables, and turns the user's answers
 * into the choice a GST run acts on. A setup snapshot is taken from the document's settings, a
 * state object built on it applies each change the user makes, and the apply step writes the
 * answers back to the document and returns the choice. The journal and guide ticks depend on the
 * decision to finalise, so that decision has to be made before either can be set.
 */
#include "accounting/gst_finalise.h"

#include "accounting/record_rewrite.h"
#include "accounting/tax_table.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"

namespace {

constexpr std::size_t kHoldingAccountBytes = 13;

// Stands in until real settings are installed, so the pointer below is never null.
MGSTFinaliseSettings sNoSettings;
MGSTFinaliseSettings* gFinaliseSettings = &sNoSettings;

}  // namespace

MGSTFinaliseSettings& GSTFinaliseSettings() { return *gFinaliseSettings; }

// Keeps the pointer without taking ownership: the object must outlive its use here, or null be
// passed first to go back to the default.
void SetGSTFinaliseSettings(MGSTFinaliseSettings* settings) {
  gFinaliseSettings = settings ? settings : &sNoSettings;
}

// The guide is offered only if the country has one and guideExists confirms it; an empty
// guideExists counts as no guide.
SGSTFinaliseSetup CurrentGSTFinaliseSetup(const std::function<bool(const std::string&)>& guideExists) {
  MTaxDocumentSettings& document = TaxDocumentSettings();
  SGSTFinaliseSetup setup;
  setup.gstAccount = document.GstSuspenseAccount();
  setup.qstAccount = document.QstSuspenseAccount();
  setup.quebec = document.Sublocale() == "QC";
  Str255 wet = {0};
  CToPStr("WET", wet);
  setup.wet = document.CountryLetter() == 'A' && DocumentTaxTable().FindRate(wet) != nullptr;
  setup.combinedTax = CombinedTaxInUse;
  std::string guide;
  setup.guide = GetTaxGuideName(document.CountryType(), guide) && guideExists && guideExists(guide);
  setup.rememberedJournal = GSTFinaliseSettings().JournalRemembered();
  return setup;
}

// Counts ledgers by their concatenated code. A code without a hyphen gets one at the end, so
// "2150" is looked up as "2150-", while "2150-10" is searched as typed.
int LedgersNamed(const std::string& code) {
  if (code.empty()) return 0;
  const std::string concat = code.find('-') == std::string::npos ? code + "-" : code;
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  return SearchText(*ledger->Selection(), kSearchNew, LedgerFields::Concat, concat);
}

CGSTFinaliseState::CGSTFinaliseState(const SGSTFinaliseSetup& setup)
    : mSetup(setup), mAccount(setup.gstAccount), mSecondAccount(setup.qstAccount) {}

void CGSTFinaliseState::ChooseFinalise(bool finalise) {
  mFinalise = finalise;
  // Finalise offers the journal as it was last left; Don't Finalise clears it.
  mJournal = finalise && mSetup.rememberedJournal;
  // Unlike the journal, the guide tick does not come back when the user returns to Finalise.
  if (!finalise) mGuide = false;
}

void CGSTFinaliseState::SetJournal(bool on) {
  if (mFinalise) mJournal = on;
}

void CGSTFinaliseState::SetGuide(bool on) {
  if (mFinalise && mSetup.guide) mGuide = on;
}

void CGSTFinaliseState::SetAccount(std::int16_t item, const std::string& code) {
  if (item == kGSTHoldingAccount) mAccount = code;
  if (item == kGSTSecondAccount) mSecondAccount = code;
}

const std::string& CGSTFinaliseState::Account(std::int16_t item) const {
  return item == kGSTSecondAccount ? mSecondAccount : mAccount;
}

bool CGSTFinaliseState::Shown(std::int16_t item) const {
  switch (item) {
    case kGSTJournalHelp: return !mSetup.quebec;
    case kGSTSecondLabel:
    case kGSTSecondName:
    case kGSTSecondAccount: return SecondShown();
    case kGSTGuideBox:
    case kGSTGuideHelp: return mSetup.guide;
    default: return true;
  }
}

bool CGSTFinaliseState::Enabled(std::int16_t item) const {
  if (!Shown(item)) return false;
  switch (item) {
    case kGSTJournalBox:
    case kGSTHoldingName:
    case kGSTGuideBox:
    case kGSTGuideHelp: return mFinalise;
    case kGSTJournalHelp:
    case kGSTHoldingAccount: return mJournal;
    // With Quebec's QST but neither WET nor combined tax the label stays dimmed.
    case kGSTSecondLabel:
    case kGSTSecondName:
    case kGSTSecondAccount: return mJournal && SecondEditable();
    default: return true;
  }
}

std::string CGSTFinaliseState::OKTitle() const { return mFinalise ? "Finalise" : "Don\u2019t Finalise"; }

std::string CGSTFinaliseState::SecondLabel() const {
  if (mSetup.wet) return "and WET holding account:";
  if (mSetup.quebec) return "and QST holding account:";
  return {};
}

// With a journal, each account that can be edited must match exactly one ledger: 0 means unknown
// or empty, 2 or more ambiguous.
bool CGSTFinaliseState::OKEnabled(const std::function<int(const std::string&)>& ledgersNamed) const {
  if (!mJournal) return true;
  if (ledgersNamed(mAccount) != 1) return false;
  // A second account the user cannot edit never holds OK back.
  return !Enabled(kGSTSecondAccount) || ledgersNamed(mSecondAccount) == 1;
}

SGSTFinaliseChoice CGSTFinaliseState::Choice() const {
  SGSTFinaliseChoice choice;
  choice.finalise = mFinalise;
  choice.makeJournal = mFinalise && mJournal;
  choice.printGuide = mFinalise && mGuide;
  return choice;
}

SGSTFinaliseChoice ApplyGSTFinalise(const CGSTFinaliseState& state) {
  MGSTFinaliseSettings& document = GSTFinaliseSettings();
  // Don't Finalise has cleared the journal tick, so saving it then would overwrite the remembered
  // preference. The accounts below are stored either way.
  if (state.Finalise()) document.SetJournalRemembered(state.Journal());
  document.SetGstSuspenseAccount(CutUTF8(state.Account(kGSTHoldingAccount), kHoldingAccountBytes));
  if (state.Shown(kGSTSecondAccount)) document.SetQstSuspenseAccount(state.Account(kGSTSecondAccount));
  return state.Choice();
}

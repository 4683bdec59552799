/*
 * Lets the user set up a GST report run before it starts. AskGSTReportSettings wraps the caller's
 * run and reprint parameters in one struct, Before loads the items from it, and After writes
 * output and options back. Picking old reports changes the reprint parameters at once, while the
 * window is still open. Those parameters have three forms: cycle 0 with no entries for no reprint,
 * a loaded log entry for one old report, and cycle 0 with a list of entries for several.
 */
#include "app/gst_report_settings_window.h"

#include "accounting/tax_table.h"
#include "app/document_preferences_window.h"
#include "foundation/app_flags.h"
#include "foundation/object.h"
#include "dialogs/choice_list.h"
#include "lists/log_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/gst_return_report.h"
#include "reports/report_device.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  M_OUTPUT = 8, C_SHOWTRANS = 12, T_PARAMS = 13, B_PREFS = 14, C_DETAILS = 15, B_OLD = 16, C_USEREPRINT = 17
};
constexpr std::int16_t kGSTPreferencesTab = 5;
// In the order of the output popup: entry n is element n - 1, so popup and table must change
// together.
constexpr std::int32_t kDestinations[] = {kReportPreview, kReportPDF, kReportTextFile, kReportHTMLFile};

// One sentence a line: the text item does not wrap.
std::string SentencePerLine(std::string text) {
  // Replaces the space after each full stop, so the length stays the same and the search can go on
  // two characters later. "A. B. C" becomes three lines; a full stop at the very end has no space
  // after it and is left alone.
  for (std::size_t at = text.find(". "); at != std::string::npos; at = text.find(". ", at + 2)) text[at + 1] = '\r';
  return text;
}

}  // namespace

std::int32_t GSTOutputDestination(std::int16_t entry) {
  // Entry 2 gives element 1, the PDF file; an entry outside 1 to 4, such as 0, falls back to the
  // preview.
  return entry >= 1 && entry <= 4 ? kDestinations[entry - 1] : kReportPreview;
}

std::int16_t GSTOutputEntry(std::int32_t destination) {
  for (std::int16_t i = 0; i < 4; ++i)
    if (kDestinations[i] == destination) return std::int16_t(i + 1);
  // A stored destination the popup does not offer shows as entry 1, the preview.
  return 1;
}

bool CGSTRepSetup::Before(void* parameter) {
  mSettings = static_cast<GSTReportSettings*>(parameter);
  // The other methods use run and reprint on the strength of this check.
  if (!mSettings || !mSettings->run || !mSettings->reprint) return false;
  CWindow::SetTitle(Window(), "Settings for \u201c" + mSettings->reportName + "\u201d");
  SetTextString(3, mSettings->reportName);
  SetPopupItem(M_OUTPUT, GSTOutputEntry(mSettings->run->destination));
  const std::uint32_t flags = mSettings->run->flags;
  SetChecked(C_SHOWTRANS, (flags & kGSTShowTransactions) != 0);
  SetChecked(C_DETAILS, (flags & kGSTShowDetails) != 0);
  // Details depend on transactions, so the box starts out usable only when the stored flags show
  // them.
  if (flags & kGSTShowTransactions) EnableItem(C_DETAILS);
  else DisableItem(C_DETAILS);
  // Storing the figures has to be asked for anew at each opening.
  mSettings->reprint->useReprintFigures = false;
  // The box matters only for a reprint, that is with a cycle or entries already picked.
  if (mSettings->reprint->cycle != 0 || !mSettings->reprint->entries.empty()) ShowItem(C_USEREPRINT);
  else HideItem(C_USEREPRINT);
  UpdateGSTParamsText();
  return CForm::Before(parameter);
}

void CGSTRepSetup::UpdateGSTParamsText() {
  if (mSettings && mSettings->reprint) SetTextString(T_PARAMS, SentencePerLine(GSTParamsText(*mSettings->reprint)));
}

void CGSTRepSetup::ChooseOldReports(bool withOldEntries) {
  SGSTReprintParams& reprint = *mSettings->reprint;
  const std::vector<std::int32_t> entries = FinalisationLogEntries(withOldEntries);
  if (entries.empty()) {
    DoAlert("Could not find any old gst reports. Try holding down the Ctrl key to find gst reports finalised prior to "
            "Brantovale 3.0.",
            "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  CSelection* candidates = log->Selection();
  // The first entry starts a new selection and the later ones add to it: for entries 12 and 15, 12
  // replaces the selection and 15 joins it.
  for (std::size_t i = 0; i < entries.size(); ++i)
    candidates->Search(i == 0 ? kSearchNew : kSearchAdd, LogFields::SequenceNumber, kRelationEqual,
                       std::intptr_t(entries[i]));
  ChoiceRequest request;
  request.candidates = candidates;
  request.record = log.get();
  request.columnSet = kLogColumns;
  request.singleSelection = false;
  // Cancelling, or choosing nothing, also drops an earlier pick.
  if (!RunChoiceList(request, kChoicesForm) || candidates->Count() == 0) {
    reprint.cycle = 0;
    reprint.entries.clear();
  } else if (candidates->Count() == 1) {
    log->LoadAt(0);
    // The reset below clears whatever an earlier pick left in the parameters, so this flag is
    // carried across it.
    const bool keepFigures = reprint.useReprintFigures;
    reprint = SGSTReprintParams();
    LoadGSTLogEntry(std::int32_t(candidates->CurrentSequenceNumber()), reprint);
    reprint.useReprintFigures = keepFigures;
    ShowItem(C_USEREPRINT);
  } else {
    // Several reports are kept as log sequence numbers. Rows that fail to load are left out.
    reprint.entries.clear();
    for (std::int32_t i = 0; i < candidates->Count(); ++i)
      if (log->LoadAt(i)) reprint.entries.push_back(std::int32_t(candidates->CurrentSequenceNumber()));
    reprint.cycle = 0;
    ShowItem(C_USEREPRINT);
  }
  UpdateGSTParamsText();
}

void CGSTRepSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case C_SHOWTRANS:
      if (IsSet(C_SHOWTRANS)) {
        EnableItem(C_DETAILS);
      } else {
        SetChecked(C_DETAILS, false);
        DisableItem(C_DETAILS);
      }
      return;
    case B_PREFS:
      RunDocumentPreferences(kGSTPreferencesTab);
      // The preferences may have changed what the text describes, so it is built again.
      UpdateGSTParamsText();
      return;
    case B_OLD:
      ChooseOldReports(!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl));
      return;
    default:
      return;
  }
}

void CGSTRepSetup::After() {
  SGSTRunRequest& run = *mSettings->run;
  run.destination = GSTOutputDestination(GetPopupItem(M_OUTPUT));
  // Both bits are cleared first so that options unticked in the window do not survive from the
  // stored flags; other flags are kept.
  run.flags &= ~(kGSTShowTransactions | kGSTShowDetails);
  if (IsSet(C_SHOWTRANS)) run.flags |= kGSTShowTransactions;
  if (IsSet(C_SHOWTRANS) && IsSet(C_DETAILS)) run.flags |= kGSTShowDetails;
  mSettings->reprint->useReprintFigures = IsSet(C_USEREPRINT);
  CForm::After();
}

bool AskGSTReportSettings(const std::string& reportName, SGSTRunRequest& run, SGSTReprintParams& reprint) {
  // True lets the report go ahead where nobody can be asked.
  if (HeadlessFlag || !gWindowSystem) return true;  // runs as stored
  GSTReportSettings settings{reportName, &run, &reprint};
  return RunModalForm(new CGSTRepSetup, kGSTReportSettingsForm, &settings, nullptr);
}

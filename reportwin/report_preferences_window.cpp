/*
 * Runs the preferences form of a report, a chain or an analysis as one cycle. Before loads the
 * caller's ReportPrefsRequest into the items, ItemHit keeps dependent items in step while the form
 * is open, and After writes the items back when OK closes it. Custom controls are edited in
 * mWorking, and the list is refilled from it after each change, so a row number doubles as an
 * index into mWorking. On the chain form mList stays null, which makes the code for controls skip
 * itself. The free functions build the request, start the form and copy back what After could not
 * write directly.
 */
#include "reportwin/report_preferences_window.h"

#include <algorithm>
#include <utility>

#include <filesystem>
#include <string>

#include "controls/goto_page.h"
#include "dialogs/list_selection.h"
#include "reports/report_file.h"
#include "reportwin/chain_link_settings.h"
#include "reportwin/chain_window.h"
#include "reportwin/custom_control_form.h"
#include "reportwin/custom_control_panel.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

// The check boxes that stand for a flag being clear.
constexpr std::pair<std::int16_t, std::uint32_t> kClearedBy[] = {
    {CRepExpertPrefs::C_STDSETTINGS, 0x0040}, {CRepExpertPrefs::C_TIMEINTERVAL, 0x0020},
    {CRepExpertPrefs::C_ALLOWBRK, 0x0080}, {CRepExpertPrefs::C_ALLOWSUB, 0x0100}};
// And those that stand for it being set.
constexpr std::pair<std::int16_t, std::uint32_t> kSetBy[] = {{CRepExpertPrefs::C_STDFONT, 0x0010},
                                                              {CRepExpertPrefs::C_CUSTOM, 0x0200},
                                                              {CRepExpertPrefs::C_NODIALOG, 0x1000},
                                                              {CRepExpertPrefs::C_RUNONSERVER, 0x2000}};

// Two controls added without being defined both carry this label; nothing here makes labels
// unique.
constexpr const char* kNewControlLabel = "My Control";

}  // namespace

CPane* CRepExpertPrefs::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  // The chain form keeps its list outside the window, as a plain pane.
  if (item != L_LIST || formID == kChainPreferencesForm) return CForm::InstallListPane(spec, item);
  // The controls' labels, dragged into order.
  mList = static_cast<CChainListPane*>(InstallTextRows(*this, spec, item, new CChainListPane, false));
  // Both callbacks capture this, so the pane must not call them once the form is gone.
  mList->onDoubleClick = [this] { EditSelected(); };
  // The pane reports rows counted from 1 while MoveControl counts from 0: a drag from row 3 to row
  // 1 arrives as (3, 1) and moves index 2 to index 0.
  mList->onReorder = [this](std::int32_t from, std::int32_t to) { MoveControl(from - 1, to - 1); };
  return mList;
}

// The order matters: the check boxes are filled first, then ItemHit is called to enable or disable
// what depends on them, and values that ItemHit overwrites are put back afterwards.
bool CRepExpertPrefs::Before(void* parameter) {
  mPrefs = static_cast<ReportPrefsRequest*>(parameter);
  const bool shown = CForm::Before(parameter);
  if (!mPrefs) return shown;
  if (mPrefs->controls) mWorking = *mPrefs->controls;
  DisableItem(B_EDITCT);
  const std::uint32_t flags = mPrefs->flags;
  // The bits are tested by priority, so 0x0004 wins if 0x0002 is set too. 0x0001 is not looked at:
  // flags of 0 open as R_PER2 and come back from After as 0x0001.
  SelectRadio(flags & 0x0004 ? R_YEAR : flags & 0x0002 ? R_PER1 : R_PER2);
  SelectRadio(flags & 0x0008 ? R_BUD : flags & 0x0400 ? R_BUDB : R_ZERO);
  for (const auto& [item, bit] : kClearedBy) SetChecked(item, !(flags & bit));
  for (const auto& [item, bit] : kSetBy) SetChecked(item, flags & bit);
  SetChecked(C_PAGEBRK, mPrefs->separate);
  SetChecked(C_MENU, mPrefs->inMenu);
  // ItemHit also runs EnableNoDialog, which reads C_TIMEINTERVAL and C_STDSETTINGS. Both already
  // hold their loaded values here, so C_NODIALOG is not cleared on a half-loaded form.
  ItemHit(C_TIMEINTERVAL);
  ItemHit(C_STDSETTINGS);
  // ItemHit(C_STDSETTINGS) has just set both boxes to the state of C_STDSETTINGS. With flags
  // 0x0180 it ticks them, and without these two lines OK would lose 0x0080 and 0x0100.
  SetChecked(C_ALLOWBRK, !(flags & 0x0080));
  SetChecked(C_ALLOWSUB, !(flags & 0x0100));
  if (mPrefs->controls && mList) {
    ShowControls(-1);
    // Runs after the rows are filled, because it ends in ListHit, which reads the selection.
    ItemHit(C_CUSTOM);
  }
  if (mPrefs->transactionFormat) {
    SetChecked(C_CUSTTRANS, mPrefs->transactionFormat->has_value());
    if (mPrefs->transactionFormat->has_value()) EnableItem(B_EDITCT);
  }
  EnableNoDialog();
  return shown;
}

// "No dialog" is offered only when neither the standard settings nor the time interval are.
void CRepExpertPrefs::EnableNoDialog() {
  if (!IsSet(C_STDSETTINGS) && !IsSet(C_TIMEINTERVAL)) {
    EnableItem(C_NODIALOG);
  } else {
    // Cleared as well as disabled, since After reads the box whether or not it is enabled and
    // would otherwise store 0x1000.
    SetChecked(C_NODIALOG, false);
    DisableItem(C_NODIALOG);
  }
}

// Refills the whole list from mWorking, then selects the 0-based row; -1 or a row past the end
// selects nothing.
void CRepExpertPrefs::ShowControls(std::int32_t select) {
  if (!mList) return;
  std::vector<std::string> labels;
  for (const CCustomControl& control : mWorking) labels.push_back(control.label);
  mList->SetRows(std::move(labels));
  if (select >= 0 && select < mList->Rows()) mList->selection.SelectRow(select, false, true);
}

std::int32_t CRepExpertPrefs::SelectedRow() const {
  if (!mList) return -1;
  // A row that mWorking does not have is reported as -1, so callers may index with any result that
  // is not negative.
  const std::int32_t row = mList->selection.First();
  return row >= 0 && std::size_t(row) < mWorking.size() ? row : -1;
}

void CRepExpertPrefs::ListHit() {
  const bool selected = SelectedRow() >= 0;
  if (selected && IsSet(C_CUSTOM)) {
    EnableItem(B_DEL1);
    EnableItem(B_EDIT);
  } else {
    DisableItem(B_DEL1);
    // With a row selected but C_CUSTOM clear, B_EDIT is left in the state it had.
    if (!selected) DisableItem(B_EDIT);
  }
}

void CRepExpertPrefs::EditSelected() {
  const std::int32_t row = SelectedRow();
  if (row < 0) return;
  // The form edits the element in place through a reference, so mWorking must not grow or shrink
  // until the call returns.
  if (!EditCustomControl(mWorking[std::size_t(row)])) return;
  modified = true;
  ShowControls(row);
}

void CRepExpertPrefs::RemoveSelected() {
  if (SelectedRow() < 0) return;
  mWorking.erase(mWorking.begin() + SelectedRow());
  modified = true;
  ShowControls(-1);
}

void CRepExpertPrefs::MoveControl(std::int32_t from, std::int32_t to) {
  const auto count = std::int32_t(mWorking.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  // Neighbour swaps keep the other controls in their order. Moving 2 to 0 in A, B, C gives A, C, B
  // and then C, A, B.
  for (std::int32_t at = from; at != to; at += to > from ? 1 : -1)
    std::swap(mWorking[std::size_t(at)], mWorking[std::size_t(at + (to > from ? 1 : -1))]);
  modified = true;
  ShowControls(to);
}

void CRepExpertPrefs::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  // False until Before has stored a request with controls, and on a form without the list; the
  // cases below that touch mWorking depend on it.
  const bool controls = mPrefs && mPrefs->controls && mList;
  switch (item) {
    case L_LIST:
      if (controls) ListHit();
      break;
    case C_STDSETTINGS: {
      const bool on = IsSet(C_STDSETTINGS);
      for (std::int16_t box : {C_ALLOWBRK, C_ALLOWSUB, C_CUSTTRANS}) on ? EnableItem(box) : DisableItem(box);
      // A hit on C_STDSETTINGS sets both boxes to its own state, discarding what was chosen in
      // them before.
      SetChecked(C_ALLOWBRK, on);
      SetChecked(C_ALLOWSUB, on);
      break;
    }
    case C_TIMEINTERVAL:
      for (std::int16_t radio : {R_PER2, R_PER1, R_YEAR}) IsSet(C_TIMEINTERVAL) ? EnableItem(radio) : DisableItem(radio);
      break;
    case B_INS1:
      if (!controls) break;
      mWorking.push_back(CCustomControl{kCustomCheckBox, kNewControlLabel, "", "", ""});
      modified = true;
      ShowControls(std::int32_t(mWorking.size()) - 1);
      // ListHit reads the selection that ShowControls has just made, so the buttons match the new
      // row.
      ListHit();
      break;
    case B_DEL1:
      if (!controls) break;
      RemoveSelected();
      ListHit();
      break;
    case C_CUSTOM:
      if (!controls) break;
      IsSet(C_CUSTOM) ? EnableItem(B_INS1) : DisableItem(B_INS1);
      IsSet(C_CUSTOM) ? EnableItem(L_LIST) : DisableItem(L_LIST);
      ListHit();
      break;
    case B_EDIT:
      if (controls) EditSelected();
      break;
    case C_CUSTTRANS:
      // The transaction format itself is edited in a designer of its own; here it is only
      // kept or, with the box cleared, dropped on OK.
      IsSet(C_CUSTTRANS) && mPrefs && mPrefs->transactionFormat && mPrefs->transactionFormat->has_value()
          ? EnableItem(B_EDITCT)
          : DisableItem(B_EDITCT);
      break;
    default: break;
  }
  // Runs after the switch for whichever item was hit, so C_NODIALOG follows both boxes it depends
  // on.
  EnableNoDialog();
}

void CRepExpertPrefs::After() {
  if (mPrefs) {
    // The flags are rebuilt from the items, so a bit that no item stands for is lost. R_PER1,
    // R_BUD, C_STDFONT and C_RUNONSERVER, with the four kClearedBy boxes ticked, give 0x0002 +
    // 0x0008 + 0x0010 + 0x2000 = 0x201A.
    std::uint32_t flags = IsSet(R_YEAR) ? 0x0004 : IsSet(R_PER1) ? 0x0002 : 0x0001;
    if (IsSet(R_BUD)) flags |= 0x0008;
    else if (IsSet(R_BUDB)) flags |= 0x0400;
    for (const auto& [box, bit] : kClearedBy)
      if (!IsSet(box)) flags |= bit;
    for (const auto& [box, bit] : kSetBy)
      if (IsSet(box)) flags |= bit;
    mPrefs->flags = flags;
    mPrefs->separate = IsSet(C_PAGEBRK);
    mPrefs->inMenu = IsSet(C_MENU);
    // Moves the vector out, so mWorking must not be relied on after this point.
    if (mPrefs->controls && mList) *mPrefs->controls = std::move(mWorking);
    if (mPrefs->transactionFormat && !IsSet(C_CUSTTRANS)) mPrefs->transactionFormat->reset();
  }
  CForm::After();
}

// Goes straight to CForm::Before, as the flag items that CRepExpertPrefs::Before fills play no
// part here apart from C_RUNONSERVER.
bool CRepExpertPrefsA::Before(void* parameter) {
  mPrefs = static_cast<ReportPrefsRequest*>(parameter);
  const bool shown = CForm::Before(parameter);
  if (!mPrefs) return shown;
  const bool format = mPrefs->transactionFormat && mPrefs->transactionFormat->has_value();
  SetChecked(C_CUSTTRANS, format);
  format ? EnableItem(B_EDITCT) : DisableItem(B_EDITCT);
  SetChecked(C_RUNONSERVER, mPrefs->flags & 0x2000);
  if (mPrefs->controls && mList) {
    mWorking = *mPrefs->controls;
    ShowControls(-1);
    EnableItem(B_INS1);
    EnableItem(L_LIST);
    // The call is virtual and reaches the override below, which turns B_DEL1 and B_EDIT off while
    // no row is selected.
    ItemHit(L_LIST);
  }
  return shown;
}

// Skips CRepExpertPrefs::ItemHit, so the list buttons depend on the selection alone and not on
// C_CUSTOM.
void CRepExpertPrefsA::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mPrefs) return;
  const bool controls = mPrefs->controls && mList;
  switch (item) {
    case L_LIST: {
      const bool selected = controls && SelectedRow() >= 0;
      for (std::int16_t button : {B_DEL1, B_EDIT}) selected ? EnableItem(button) : DisableItem(button);
      break;
    }
    case B_INS1:
      if (!controls) break;
      // The label is limited to 31 characters, and the items field holds the privilege number as
      // decimal text.
      mWorking.push_back(CCustomControl{kCustomCheckPrivilege, PrivilegeControlLabel(kAccountEnquiryPrivilege, 31),
                                        std::to_string(kAccountEnquiryPrivilege), "", ""});
      modified = true;
      ShowControls(std::int32_t(mWorking.size()) - 1);
      ItemHit(L_LIST);
      break;
    case B_DEL1:
      if (!controls) break;
      RemoveSelected();
      ItemHit(L_LIST);
      break;
    case B_EDIT: {
      if (!controls) break;
      // A privilege control keeps its kind.
      const bool fixed = std::exchange(gCustomControlKindFixed, true);
      EditSelected();
      // The switch is global, so its previous value is put back; left on, it would also fix the
      // kind in a definition window opened from the report form.
      gCustomControlKindFixed = fixed;
      break;
    }
    case C_CUSTTRANS:
      IsSet(C_CUSTTRANS) && mPrefs->transactionFormat && mPrefs->transactionFormat->has_value()
          ? EnableItem(B_EDITCT)
          : DisableItem(B_EDITCT);
      break;
    default: break;
  }
}

void CRepExpertPrefsA::After() {
  if (mPrefs) {
    if (mPrefs->transactionFormat && !IsSet(C_CUSTTRANS)) mPrefs->transactionFormat->reset();
    if (mPrefs->controls && mList) *mPrefs->controls = mWorking;
    mPrefs->flags = IsSet(C_RUNONSERVER) ? 0x2000 : 0;
  }
  CForm::After();
}

bool EditChainPreferences(ReportPrefsRequest& prefs) {
  return RunModalForm(new CRepExpertPrefs, kChainPreferencesForm, &prefs, nullptr);
}

bool EditReportPreferences(ReportPrefsRequest& prefs) {
  return RunModalForm(new CRepExpertPrefs, kReportPreferencesForm, &prefs, nullptr);
}

bool EditReportPreferences(CReportDocument& report, bool& inMenu) {
  // The request points at the report's own controls and template, which After therefore changes
  // directly. The flags and inMenu are copies and are stored below, after OK only.
  ReportPrefsRequest prefs{report.reportFlags, false, inMenu, &report.customControls, &report.templateFile};
  if (!EditReportPreferences(prefs)) return false;
  // The run-only mark is the designer's own, never the window's.
  report.reportFlags = std::uint16_t((prefs.flags & ~std::uint32_t(kReportRunOnly)) | (report.reportFlags & kReportRunOnly));
  inMenu = prefs.inMenu;
  return true;
}

void InstallAnalysisPreferencesWindowType() {
  RegisterWindowType(kAnalysisPreferencesWindowType, []() -> CBureaucrat* { return new CRepExpertPrefsA; });
}

bool EditReportHelpText(std::optional<std::string>& description, std::string& version) {
  HelpTextRecord record;
  record.text = description.value_or("");
  // Start and end are equal, which puts the caret behind the last character with nothing selected.
  record.selectionStart = record.selectionEnd = std::int32_t(record.text.size());
  record.version = version;
  if (!EditHelpText(record)) return false;
  // After OK the description holds a value even when the text is empty, so an absent one becomes
  // an empty one.
  description = record.text;
  version = record.version;
  return true;
}

std::string ReportPathForListing(const std::string& path, bool listed) {
  const FourCharCode type = ReportFileTypeOf(path);
  if (type != kCustomReportType && type != kNonMenuReportType) return path;
  // A file that already matches its listing keeps its path. "Listed.crep" with listed false goes
  // on and becomes "Listed.srep"; with listed true it returns here.
  if ((type == kCustomReportType) == listed) return path;
  return std::filesystem::path(path).replace_extension(listed ? ".crep" : ".srep").string();
}

/*
 * Shows one job record in a window and writes it back when it is accepted. Setup limits and labels
 * the fields, Before copies the record into them, ValidateField and AdjustControls decide whether
 * the job can be saved, and After copies the fields back inside a session transaction. The shown
 * tab, the two billing figures and the code as read stay in members between these calls. A code
 * field that wants a new job passes its code in through a shared string, and OK puts the accepted
 * code there. An allocated job number is held until After uses it or Cancel gives it back.
 */
#include "recwin/job_window.h"

#include <cmath>

#include "accounting/ledger_posting_records.h"
#include "accounting/reference_numbers.h"
#include "dialogs/record_fields.h"
#include "dialogs/related_record.h"
#include "dialogs/sticky_note_editor.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "controls/edit_rules.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/record_services.h"
#include "storage/transaction_kinds.h"
#include "controls/edit_text.h"
#include "controls/icon_pane.h"
#include "dialogs/code_field_check.h"
#include "dialogs/code_field_state.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/chart_code_window.h"
#include "recwin/job_lists.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "ui/framework/bartender.h"
#include "ui/framework/key_characters.h"

// One string serves both directions: Before takes the requested code from it, and ItemHit stores
// the accepted code on OK and empties it on Next. Empty means that no code was asked for.
std::string& PendingJobCode() { return CodeFields().newJobCode; }

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr std::int16_t kJobEntryColumns = 1971;
constexpr std::int32_t kViewRelatedRecord = 3052;
constexpr int kBooleanNewJobsCostPlus = 83;
// After leaves exactly one of these two bits set, so a saved job is either cost plus or quoted.
constexpr std::uint16_t kCostPlusBit = 0x1, kQuoteBit = 0x2;
// In the order of the status popup, whose entries count from 1: index 0 (QU) is entry 1, index 2
// (CO) is entry 3.
constexpr std::uint16_t kStatusCodes[] = {TwoCharCode('Q', 'U'), TwoCharCode('O', 'P'), TwoCharCode('C', 'O')};
// Indexed by the Tab value itself, so the first three places are fillers: kPendingTab is 3 and
// finds PE, kBudgetTab is 5 and finds BU. Reordering the tabs means reordering this table.
constexpr std::uint16_t kTabStatus[] = {0, 0, 0, TwoCharCode('P', 'E'), TwoCharCode('P', 'R'), TwoCharCode('B', 'U')};

// The items of the Job Details tab, and those the reduced layout of job costing off hides.
constexpr CJobForm::Item kDetailItems[] = {
    CJobForm::kCodeLabel, CJobForm::kCode, CJobForm::kDescLabel, CJobForm::kDesc, CJobForm::kClientLabel,
    CJobForm::kClient, CJobForm::kClientButton, CJobForm::kClientName, CJobForm::kStatus, CJobForm::kBilling, CJobForm::kQuote,
    CJobForm::kBilledLabel, CJobForm::kBilled, CJobForm::kWIPLabel, CJobForm::kWIP, CJobForm::kStartLabel,
    CJobForm::kStart, CJobForm::kTargetLabel, CJobForm::kTarget, CJobForm::kEndLabel, CJobForm::kEnd,
    CJobForm::kColour, CJobForm::kManagerLabel, CJobForm::kManager, CJobForm::kProjectLabel, CJobForm::kProject,
    CJobForm::kContactLabel, CJobForm::kContact, CJobForm::kPhoneLabel, CJobForm::kPhone, CJobForm::kOrderLabel,
    CJobForm::kOrder, CJobForm::kPercentLabel, CJobForm::kPercent, CJobForm::kCat1Label, CJobForm::kCat1,
    CJobForm::kCat2Label, CJobForm::kCat2, CJobForm::kCat3Label, CJobForm::kCat3, CJobForm::kCat4Label,
    CJobForm::kCat4};
// The categories are left out because they stay visible without job costing. The custom fields are
// hidden too, but by their own loop in Setup.
constexpr CJobForm::Item kCostingItems[] = {
    CJobForm::kTabs, CJobForm::kStatus, CJobForm::kBilling, CJobForm::kQuote, CJobForm::kMarkupPercent,
    CJobForm::kBilledLabel, CJobForm::kBilled, CJobForm::kWIPLabel, CJobForm::kWIP, CJobForm::kStartLabel,
    CJobForm::kStart, CJobForm::kTargetLabel, CJobForm::kTarget, CJobForm::kEndLabel, CJobForm::kEnd,
    CJobForm::kManagerLabel, CJobForm::kManager, CJobForm::kProjectLabel, CJobForm::kProject,
    CJobForm::kContactLabel, CJobForm::kContact, CJobForm::kPhoneLabel, CJobForm::kPhone, CJobForm::kOrderLabel,
    CJobForm::kOrder, CJobForm::kPercentLabel, CJobForm::kPercent, CJobForm::kCommentLabel, CJobForm::kComment,
    CJobForm::kHistory};
// Entry n belongs to field JobFields::Category1 + n, so the order here must follow the field
// numbers.
constexpr CJobForm::Item kCategoryItems[] = {CJobForm::kCat1, CJobForm::kCat2, CJobForm::kCat3, CJobForm::kCat4};
// The eight custom fields: their labels, fields, items and lengths.
struct CustomField {
  CJobForm::Item label, item;
  std::int16_t field;
  // The longest text the field accepts. After passes one more than this as the size, for example
  // 16 for a limit of 15.
  std::int32_t most;
};
constexpr CustomField kCustomFields[] = {
    {CJobForm::kUser1Label, CJobForm::kUser1, JobFields::Custom1, 255},
    {CJobForm::kUser2Label, CJobForm::kUser2, JobFields::Custom2, 255},
    {CJobForm::kUser3Label, CJobForm::kUser3, JobFields::Custom3, 15},
    {CJobForm::kUser4Label, CJobForm::kUser4, JobFields::Custom4, 15},
    {CJobForm::kUser5Label, CJobForm::kUser5, JobFields::Custom5, 15},
    {CJobForm::kUser6Label, CJobForm::kUser6, JobFields::Custom6, 15},
    {CJobForm::kUser7Label, CJobForm::kUser7, JobFields::Custom7, 15},
    {CJobForm::kUser8Label, CJobForm::kUser8, JobFields::Custom8, 15}};
constexpr CJobForm::Item kCategoryLabels[] = {CJobForm::kCat1Label, CJobForm::kCat2Label, CJobForm::kCat3Label,
                                              CJobForm::kCat4Label};

// Searches through a record of its own, so the window's record is left alone. An empty code never
// counts as an existing job.
bool JobExists(const std::string& code) {
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  return !code.empty() && SelectText(*job, JobFields::Code, code) > 0;
}

// The type of the account of a code ("" when there is no such account).
std::string AccountType(const std::string& code) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  // Only the part before the first hyphen names the account: "1200-A" is looked up as "1200", and
  // a code without a hyphen is used whole.
  const std::string bare = code.substr(0, code.find('-'));
  if (SelectText(*account, AccountFields::Code, bare) == 0 || !account->LoadAt(0)) return {};
  const std::uint16_t type = RawField16(*account, AccountFields::Type);
  // The type is two characters packed into 16 bits, the first in the high byte, which gives text
  // such as "CA" for ValidateField to compare.
  return {char(type >> 8), char(type & 0xFF)};
}


std::string MoneyText(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

}  // namespace

CRecord* CJobForm::MakeRecord() { return NewRecordForTable(kJobTable); }

std::int16_t CJobForm::Table() const { return kJobTable; }

// Without an open document the answer is no, which gives the reduced layout.
bool CJobForm::JobCosting() const { return gGlobal && gGlobal->Boolean(kBooleanExtendedJobCosting); }

void CJobForm::Setup(void*) {
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  constexpr std::uint32_t kCodeOptions = kEditUpperCase | kEditSpaceToUnderscore | kEditNoAt;
  // The limit of 9 matches the cut to 9 that Before and After make on the code.
  LimitField(*this, kCode, 9, kCodeOptions);
  LimitField(*this, kProject, 9, kCodeOptions);
  // '@' in the account and client fields opens their choice lists.
  LimitField(*this, kWIP, 14, kEditUpperCase | kEditSpaceToUnderscore | kEditAtLeaves);
  LimitField(*this, kClient, 11, kEditUpperCase | kEditNoLeadingSpace | kEditSpaceToUnderscore | kEditAtLeaves);
  LimitField(*this, kManager, 3, kEditUpperCase);
  LimitField(*this, kDesc, 255, 0);
  LimitField(*this, kComment, 1020, 0);
  LimitField(*this, kOrder, 31, 0);
  LimitField(*this, kContact, 63, 0);
  LimitField(*this, kPhone, 19, 0);
  for (const Item cat : kCategoryItems) LimitField(*this, cat, 15, 0);
  // The document's names of the categories and the custom fields label them.
  for (int n = 0; n < 4; ++n)
    SetFieldLabel(kCategoryLabels[n], std::int16_t(JobFields::Category1 + n),
                  gGlobal ? gGlobal->Text(("jobCat" + std::to_string(n + 1) + "Name").c_str()) : std::string());
  for (int n = 0; n < 8; ++n) {
    // The table counts from 0 but the document's names count from 1, so entry 0 is labelled by
    // "jobUser1Name".
    const CustomField& custom = kCustomFields[n];
    LimitField(*this, custom.item, custom.most, 0);
    SetFieldLabel(custom.label, custom.field,
                  gGlobal ? gGlobal->Text(("jobUser" + std::to_string(n + 1) + "Name").c_str()) : std::string());
  }
  // With job costing off, ShowTab returns before it shows or hides anything, and ShowFigure keeps
  // the percent sign hidden, so what is hidden here stays hidden.
  if (!JobCosting()) {
    for (const Item item : kCostingItems) {
      DisableItem(item);
      HideItem(item);
    }
    for (const CustomField& custom : kCustomFields)
      for (const Item item : {custom.label, custom.item}) {
        DisableItem(item);
        HideItem(item);
      }
  }
  // From here on AdjustControls does its work; until then it returns at once, so fields that are
  // still being set up are not judged.
  mBuilt = true;
}

// Without job costing the list is left to the base class and mHistory is not installed here, which
// is why its users test its frame or records first.
CPane* CJobForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kHistory || !JobCosting()) return CRForm::InstallListPane(spec, item);
  return mHistory.Install(this, window, kJobSheetTable, kJobEntryColumns, spec.bounds, item,
                         [] { return static_cast<CRecordList*>(new CJobEntryListPane); });  // the job sheet rows
}

void CJobForm::Dispose() {
  // The released record is owned by this local until the function returns, that is, until after
  // the base class has taken the panes down.
  OwnedRecord entries = mHistory.Release();  // outlives the list that shows it
  CRForm::Dispose();
}

// New-job defaults are first written into the record, then all the fields are filled from the
// record, so new and existing jobs share one path below.
bool CJobForm::Before(void* parameter) {
  ReadRecord();
  CRecord& job = *record;
  const bool browsing = mode == kBrowse;
  // A user without "Modify Jobs" may look at an existing job but not change it.
  if (!job.isNew && !readOnly && !CheckPrivilege(kModifyJobsPrivilege, true)) readOnly = true;
  mQuoteEdited = false;
  allocatedNumber.clear();
  if (!browsing) {
    // A new job's code: the one a code field asked for, else the next job number.
    std::string code = CutUTF8(PendingJobCode(), 9);
    if (code.empty()) {
      // The number is kept apart from the code so that Cancel knows what to give back. It stays
      // empty when a code field supplied the code.
      AllocateReferenceNumber(RefCode("JB"), allocatedNumber);  // a number given back comes first
      code = CutUTF8(allocatedNumber, 9);
    }
    SetTextField(job, JobFields::Code, code);
    SetField32(job, JobFields::StartDate, DateToday());
    SetField32(job, JobFields::TargetDate, 0);
    SetField32(job, JobFields::EndDate, 0);
    // A mode that is neither browsing nor kNewRecord gets a fresh code and dates above, but keeps
    // the billing bits its record already holds.
    if (mode == kNewRecord) {
      std::uint16_t flags = RawField16(job, JobFields::Flags) & ~(kCostPlusBit | kQuoteBit);
      // New jobs start with the billing method of the last job added, which After remembers in the
      // document. Without a document they start as cost plus.
      flags |= gGlobal && !gGlobal->Boolean(kBooleanNewJobsCostPlus) ? kQuoteBit : kCostPlusBit;
      SetField16(job, JobFields::Flags, flags);
    }
  }
  Str255 shownCode = {0};
  StringToPStr(ShortText(job, JobFields::Code), shownCode);
  // A new job's code can be typed unless the window is read-only. An existing job's code is also
  // locked while another window shows that job, since that window would go on using the old code.
  const bool locked = readOnly || (browsing && (!CanChangeCode(kCode) || AnyRecordWindowOpen(kJobTable, shownCode, this)));
  locked ? DisableItem(kCode) : EnableItem(kCode);

  const std::uint16_t colour = RawField16(job, JobFields::Colour);
  // Colour 0 is popup entry 1 and colour c is entry c + 2, so colour 3 selects entry 5. After
  // reverses this and must change together with it.
  SetPopupItem(kColour, colour == 0 ? 1 : std::int16_t(colour + 2));
  SetTextString(kCode, ShortText(job, JobFields::Code));
  SetTextString(kProject, ShortText(job, JobFields::Project));
  std::string wip = ShortText(job, JobFields::WIPAccount);
  // The default account is only put in the field here; the job gets it as its own when After
  // stores the field.
  if (wip.empty()) wip = JobServices().DefaultWIPAccount();
  SetTextString(kWIP, wip);
  SetTextString(kDesc, ShortText(job, JobFields::Description));
  SetTextString(kComment, static_cast<CJob&>(job).GetComment());
  SetDate(kStart, RawField32(job, JobFields::StartDate));
  SetDate(kTarget, RawField32(job, JobFields::TargetDate));
  SetDate(kEnd, RawField32(job, JobFields::EndDate));
  SetTextString(kManager, ShortText(job, JobFields::Manager));
  SetTextString(kContact, ShortText(job, JobFields::Contact));
  SetTextString(kPhone, ShortText(job, JobFields::Phone));
  SetTextString(kOrder, ShortText(job, JobFields::OrderNum));
  for (int n = 0; n < 4; ++n) SetTextString(kCategoryItems[n], ShortText(job, std::int16_t(JobFields::Category1 + n)));
  for (const CustomField& custom : kCustomFields) SetTextString(custom.item, job.GetFieldString(custom.field));
  SetFloat(kPercent, job.GetNumber(JobFields::PercentComplete));

  // Both figures are loaded whichever method applies, so that ShowFigure can switch between them
  // without reading the record again.
  mMarkup = job.GetNumber(JobFields::Markup);
  mQuoteAmount = job.GetNumber(JobFields::Quote);
  const bool costPlus = (RawField16(job, JobFields::Flags) & kCostPlusBit) != 0;
  // Must be set before ShowTab below, because that asks CostPlus, which reads this popup.
  SetPopupItem(kBilling, costPlus ? 1 : 2);
  ShowFigure(costPlus);

  const std::uint16_t status = RawField16(job, JobFields::Status);
  for (std::int16_t i = 0; i < 3; ++i)
    if (status == kStatusCodes[i]) SetPopupItem(kStatus, std::int16_t(i + 1));
  SetTextString(kClient, ShortText(job, JobFields::Client));
  ShowClient();
  SetTextString(kBilled, MoneyText(job.GetNumber(JobFields::Billed)));

  // Empty for a new job, so ValidateField checks whatever code is typed; for an existing job it
  // lets the unchanged code pass.
  codeAsRead = browsing ? ShortText(job, JobFields::Code) : std::string();
  // Comes after the code field is filled, because the job sheet tabs list the items of the code
  // shown there. Passing mTab keeps the user's tab when moving between jobs.
  ShowTab(mTab);
  SelectItem(kCode);
  return CRForm::Before(parameter);
}

bool CJobForm::CostPlus() { return GetPopupItem(kBilling) == 1; }

// Puts the markup or the quote in the one field they share. The costPlus argument is the method to
// show, while the record's stored flag tells what the job was before the user changed the popup.
void CJobForm::ShowFigure(bool costPlus) {
  if (costPlus) {
    const bool quoted = record && (RawField16(*record, JobFields::Flags) & kQuoteBit);
    // A job stored as quoted has no markup of its own, so switching it to cost plus offers the
    // default. A cost plus job with a markup of 0 shows 0.00, as that 0 was meant. The default is
    // not put in mMarkup here.
    SetTextString(kQuote, MoneyText(quoted && mMarkup == 0 ? JobServices().DefaultMarkup() : mMarkup));
  } else {
    SetTextString(kQuote, MoneyText(mQuoteAmount));
  }
  if (JobCosting() && mTab == kDetailsTab && costPlus) ShowItem(kMarkupPercent);
  else HideItem(kMarkupPercent);
  // The text was set by code, not typed, so it must not be taken for the user's figure at the next
  // switch.
  mQuoteEdited = false;
}

// The argument names the method the figure was typed under, which during a switch is not the one
// the popup shows.
void CJobForm::KeepTypedFigure(bool costPlus) {
  if (!mQuoteEdited) return;
  // A markup is kept as typed, while a quote is rounded to two decimals: 1234.567 becomes 1234.57.
  if (costPlus) mMarkup = GetFloat(kQuote);
  else mQuoteAmount = std::round(GetFloat(kQuote) * 100) / 100;
}

void CJobForm::ShowClient() {
  // The client's name, and its colour on the client button, which opens only one name.
  const std::string code = GetTextString(kClient);
  std::string name;
  std::uint16_t colour = 0;
  OwnedRecord client = NewRecordOnSelection(kNameTable);
  // Exactly one name must match. With none or several the name is blank, the colour is 0 and the
  // button is disabled.
  const bool one = !code.empty() && SelectText(*client, NameFields::Code, code) == 1 && client->LoadAt(0);
  if (one) {
    name = ShortText(*client, NameFields::Name);
    colour = static_cast<CName&>(*client).GetColour();
  }
  SetTextString(kClientName, name);
  if (auto* button = dynamic_cast<CXIconPane*>(GetPane(kClientButton)))
    button->SetIcon(kClientButtonIcon + 100 * std::int32_t(colour & 7));
  EnableClientButton(one);
}

void CJobForm::EnableClientButton(bool enable) {
  enable ? EnableItem(kClientButton) : DisableItem(kClientButton);
  if (auto* button = dynamic_cast<CXIconPane*>(GetPane(kClientButton))) button->SetEnabled(enable);  // its look
}

std::int32_t CJobForm::ClientButtonIcon() {
  auto* button = dynamic_cast<CXIconPane*>(GetPane(kClientButton));
  // Gives 0 when the button is not an icon pane.
  return button ? button->icon : 0;
}

void CJobForm::ShowTab(std::int16_t tab) {
  // Remembered even without job costing, since ShowFigure tests it.
  mTab = tab;
  if (!JobCosting()) return;
  SetControlValue(kTabs, tab);
  for (const Item item : kDetailItems) tab == kDetailsTab ? ShowItem(item) : HideItem(item);
  for (const CustomField& custom : kCustomFields)
    for (const Item item : {custom.label, custom.item}) tab == kDetailsTab ? ShowItem(item) : HideItem(item);
  // The percent sign is not among kDetailItems because it depends on the billing method as well as
  // on the tab.
  if (tab == kDetailsTab && CostPlus()) ShowItem(kMarkupPercent);
  else HideItem(kMarkupPercent);
  tab == kCommentsTab ? ShowItem(kCommentLabel) : HideItem(kCommentLabel);
  tab == kCommentsTab ? ShowItem(kComment) : HideItem(kComment);
  if (!mHistory.frame) return;
  // Relies on the three job sheet tabs being the last values of Tab.
  if (tab < kPendingTab) {
    HideItem(kHistory);
    return;
  }
  // This job's items of the tab's status; a job without a code lists none.
  const std::string code = GetTextString(kCode);
  CSelection* entries = mHistory.records->Selection();
  // The job's items are selected first and then narrowed to the tab's status. If there are none,
  // or the narrowing fails, the selection is emptied, so that items of another job or status are
  // not left in the list.
  if (code.empty() || SelectText(*mHistory.records, JobSheetFields::Job, code) == 0 ||
      entries->Search(kSearchNarrow, JobSheetFields::Status, kRelationEqual, std::intptr_t(kTabStatus[tab])) != noErr)
    entries->Clear();
  if (mHistory.frame->list) {
    mHistory.frame->list->ReloadRows();
    mHistory.frame->list->ScrollTo(0);
  }
  ShowItem(kHistory);
}

std::int32_t CJobForm::ListedItems() const {
  // The record keeps its last selection while the first two tabs are shown, so those must answer 0
  // here.
  return mHistory.records && mTab >= kPendingTab ? mHistory.records->Selection()->Count() : 0;
}

void CJobForm::ItemHit(std::int16_t item) {
  // Changing tabs, navigating and opening a note do not alter the job, so they leave the modified
  // mark as it was.
  if (item != kTabs && item != kOK && item != kPrev && item != kNext && item != kNote) modified = true;
  CRForm::ItemHit(item);
  // Stored before HandleNavigation, which handles OK and makes this function return, so the code
  // field finds the code afterwards.
  if (item == kOK) PendingJobCode() = GetTextString(kCode);
  if (item == kNext) PendingJobCode().clear();
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  switch (item) {
    case kTabs: ShowTab(GetControlValue(kTabs)); break;
    case kQuote: mQuoteEdited = true; break;
    case kBilling: {
      // Each method keeps its own figure while the user flips between them.
      const bool costPlus = CostPlus();
      // The popup already shows the new method, so the typed figure belongs to the opposite one.
      // Typing 500 as a quote and choosing cost plus keeps 500 in mQuoteAmount and shows the
      // markup; switching back shows 500.00.
      KeepTypedFigure(!costPlus);
      ShowFigure(costPlus);
      break;
    }
    case kStatus:
      statusChanged = true;
      if (GetDate(kEnd) == 0) SetDate(kEnd, DateToday());
      break;
    case kClient: ShowClient(); break;
    case kClientButton: OpenClient(); return;
    case kNote: DoCommand(kNewStickyNoteCommand); return;
    default: break;
  }
  AdjustControls();
}

bool CJobForm::ValidateField(std::int16_t item) {
  switch (item) {
    case kCode: {
      const std::string code = GetTextString(kCode);
      // The code as read is compared without regard to case, so a job does not collide with
      // itself.
      if (!code.empty() && !SameIgnoringCase(code, codeAsRead) && RefuseCodeInUse(kJobTable, JobFields::Code, code)) return false;
      break;
    }
    case kClient: {
      // A job's client is a customer: another code offers the customers to choose from.
      auto* field = dynamic_cast<CXEditText*>(GetPane(kClient));
      // An empty field that was not touched passes without a check, so the user can move through
      // it; AdjustControls still keeps OK disabled while there is no client.
      const bool known = !field || (field->GetText().empty() && !field->changedSinceEntry) ||
                         CheckNameCode(*field, nullptr, 1, 0, true, false, 0);
      // Runs after the check, because choosing from the list can put another code in the field.
      ShowClient();
      // A refused code may still belong to a name that is not a customer, and ShowClient would
      // have shown it, so the name and the button are reset.
      if (!known) {
        SetTextString(kClientName, "");
        EnableClientButton(false);
      }
      AdjustControls();
      if (!known) return false;
      break;
    }
    case kProject: {
      const std::string code = GetTextString(kProject);
      // A project is itself a job, so its code must exist; an empty project is allowed.
      if (!code.empty() && !JobExists(code)) {
        DoAlert(("There is no job with the code “" + code + "”.").c_str(), "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
        return false;
      }
      break;
    }
    case kWIP: {
      // A typed code is looked up first ('@' offers the accounts), then must be a current asset.
      auto* field = dynamic_cast<CXEditText*>(GetPane(kWIP));
      // The lookup runs only for a code that was changed, but the type test below applies to an
      // unchanged code too.
      if (field && field->changedSinceEntry && !field->GetText().empty() && !CheckAccountCode(*field, false, true, 0))
        return false;
      const std::string code = GetTextString(kWIP);
      // A code with no account gives an empty type, so it is refused here as well.
      if (!code.empty() && AccountType(code) != "CA") {
        DoAlert("The work-in-progress account must be a current asset account.", "", 1, nullptr, kDefaultButtons, nullptr,
                nullptr, 0);
        return false;
      }
      break;
    }
    default: break;
  }
  AdjustControls();
  return CRForm::ValidateField(item);
}

void CJobForm::AdjustControls() {
  if (!mBuilt) return;
  const std::string code = GetTextString(kCode);
  // A job needs a code and a client, and a work-in-progress account only with job costing, as that
  // field is otherwise hidden.
  valid = !code.empty() && !GetTextString(kClient).empty() && (!JobCosting() || !GetTextString(kWIP).empty());
  // The existence test is for new jobs only, since an existing job would find itself. It comes
  // last, so no search is made while a required field is empty.
  if (valid && record && record->isNew && mode != kBrowse) valid = !JobExists(code);
  UpdateNavButtons(kPrev, kNext, kOK);
}

void CJobForm::After() {
  // Nothing is written for a read-only window; the base class still gets its call to finish.
  if (readOnly) {
    modified = false;
    CForm::After();
    return;
  }
  CJob& job = static_cast<CJob&>(*record);
  const std::string code = CutUTF8(GetTextString(kCode), 9);
  const bool added = job.isNew;
  // Checked again at the moment of saving, as the code may have been taken since the fields were
  // last checked. Returning here leaves the record unwritten and the allocated number still held
  // for Cancel.
  if (added && JobExists(code)) {
    ErrorAlert(2, 71);
    valid = false;
    return;
  }
  const std::int16_t colourEntry = GetPopupItem(kColour);
  const bool costPlus = CostPlus();
  if (added && gGlobal) gGlobal->SetBoolean(kBooleanNewJobsCostPlus, costPlus);
  SetTextField(job, JobFields::Code, code);
  // Popup entries 1 and 2 both store no colour; entry 5 stores colour 3.
  SetField16(job, JobFields::Colour, std::uint16_t(colourEntry <= 2 ? 0 : colourEntry - 2));
  SetTextField(job, JobFields::Project, GetTextString(kProject));
  job.SetTextFromString(JobFields::Description, GetTextString(kDesc), 256);
  job.SetTextFromString(JobFields::Comment, GetTextString(kComment, 1020), 1024);
  SetTextField(job, JobFields::WIPAccount, CutUTF8(GetTextString(kWIP), 13));
  SetField32(job, JobFields::StartDate, GetDate(kStart));
  SetField32(job, JobFields::TargetDate, GetDate(kTarget));
  SetField32(job, JobFields::EndDate, GetDate(kEnd));
  SetTextField(job, JobFields::Manager, GetTextString(kManager));
  SetTextField(job, JobFields::Contact, GetTextString(kContact));
  SetTextField(job, JobFields::Phone, GetTextString(kPhone));
  SetTextField(job, JobFields::OrderNum, GetTextString(kOrder));
  for (int n = 0; n < 4; ++n) SetTextField(job, std::int16_t(JobFields::Category1 + n), GetTextString(kCategoryItems[n]));
  for (const CustomField& custom : kCustomFields)
    job.SetTextFromString(custom.field, CutUTF8(GetTextString(custom.item, custom.most), std::size_t(custom.most)),
                          std::int16_t(custom.most + 1));
  SetDoubleField(job, JobFields::PercentComplete, GetFloat(kPercent));
  // Clears both billing bits but keeps the other flags of the record.
  std::uint16_t flags = RawField16(job, JobFields::Flags) & ~(kCostPlusBit | kQuoteBit);
  SetField16(job, JobFields::Flags, flags | (costPlus ? kCostPlusBit : kQuoteBit));
  const std::int16_t status = GetPopupItem(kStatus);
  // A popup value outside 1 to 3 is stored as the first status, which also keeps the index within
  // the table.
  SetField16(job, JobFields::Status, kStatusCodes[status >= 1 && status <= 3 ? status - 1 : 0]);
  // Forces the field to be read even if nothing was typed, so that a default markup that was only
  // shown is stored too.
  mQuoteEdited = true;
  KeepTypedFigure(costPlus);
  // Only the figure of the chosen method is stored; the other is set to 0, so a figure kept for
  // switching does not outlive the save.
  SetMoneyField(job, JobFields::Quote, costPlus ? 0 : mQuoteAmount);
  SetDoubleField(job, JobFields::Markup, costPlus ? mMarkup : 0);
  SetTextField(job, JobFields::Client, CutUTF8(GetTextString(kClient), 11));
  {
    // The block ends the transaction before the lists are told to read the job. The kind comes
    // from the flag taken at the start, before the write.
    StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
    job.Write();
  }
  NotifyTablesChanged({kJobTable});  // the lists show the job
  recordWritten = true;
  StoreNewStickyNotes();
  // Emptying it also keeps a later Cancel from giving back a number that is in use.
  allocatedNumber.clear();  // the job took it
  // The saved code becomes the one ValidateField and RefersToCode take as this job's own.
  codeAsRead = code;
  modified = false;
  CForm::After();
  SendDoneCommand();
}

void CJobForm::Cancel() {
  // A job number no job took goes back to the sequence for the next new job.
  if (mode != kBrowse && !allocatedNumber.empty()) ReleaseReferenceNumber(RefCode("JB"), allocatedNumber);
  allocatedNumber.clear();
  CRForm::Cancel();
}

void CJobForm::UpdateNavButtons(std::int16_t prev, std::int16_t next, std::int16_t ok) {
  // A window opened for a code field counts as not browsing, so OK is its default button and there
  // is no stepping to other jobs.
  const bool browsing = mode == kBrowse && !CodeFields().jobWindowForField;
  SetDefaultButton(browsing && hasNext ? next : ok);
  valid ? EnableItem(ok) : DisableItem(ok);
  // Next and Previous need a valid job just as OK does, so the user cannot step away from an
  // incomplete one.
  valid && browsing && hasNext ? EnableItem(next) : DisableItem(next);
  valid && browsing && !AtFirstRecord() ? EnableItem(prev) : DisableItem(prev);
}

bool CJobForm::OpenClient() {
  if (!CheckPrivilege(kViewNamesPrivilege, false)) return false;
  // The client field is left first, so that a code just typed is checked before it is used to find
  // the name. If the check refuses it, no window opens.
  if (!LeaveFocusedField(*this)) return false;
  const bool opened = RunRelatedRecordWindow(kNameTable, NameFields::Code, GetTextString(kClient));
  if (opened) {
    // The name or colour may have been changed in that window, so both are read again.
    ShowClient();
    modified = true;
  }
  // The focus was taken off the field above and goes back to it whether or not the name was
  // accepted.
  SelectItem(kClient);
  return opened;
}

void CJobForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kViewRelatedRecord) {
    if (FocusIsOn(*this, kClient)) OpenClient();
    // The command ends here even when the focus is elsewhere, so the base class does not get it.
    return;
  }
  CRForm::DoCommand(command, a, b);
}

void CJobForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Ctrl+down arrow in the client field shows the client.
  if (character == kDownArrowChar && CurrentUIPort().KeyIsDown(kKeyControl) && FocusIsOn(*this, kClient)) {
    OpenClient();
    // The key is used up even if the name window did not open, so the field does not also act on
    // it.
    return;
  }
  CRForm::DoKeyDown(character, event);
}

void CJobForm::UpdateMenus() {
  CRForm::UpdateMenus();
  // The same focus test as in DoCommand, so the command is offered only where it does something.
  if (FocusIsOn(*this, kClient)) EnableMenuCommand(kViewRelatedRecord);
  EnableMenuCommand(kNewStickyNoteCommand);
}

bool CJobForm::RefersToCode(std::int16_t table, const std::string& code) {
  if (readOnly) return false;
  // The project is compared as shown, so an unsaved choice counts. The job's own code is compared
  // as read, because a code being typed is not yet stored.
  if (table == kJobTable) return code == GetTextString(kProject) || code == codeAsRead;
  if (table == kNameTable) return code == GetTextString(kClient);
  return false;
}

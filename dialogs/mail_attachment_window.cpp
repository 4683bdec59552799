/*
 * Runs the modal form that addresses an e-mail, either to a typed list of recipients or as a
 * separate message to each selected name. The caller's SpoolMail goes in through Setup, which
 * fills the panes, and comes back out in After, which reads them into the same object. The names
 * list exists only while a document is open, and a null mNames switches off what depends on it.
 * Sending by SMTP or not is settled once in Setup and decides whether the message is shown and
 * when Send is enabled. The chosen contact or role is a shared preference, read again each time
 * addresses are inserted.
 */
#include "dialogs/mail_attachment_window.h"

#include <algorithm>

#include "controls/edit_text.h"
#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "documents/global.h"
#include "documents/document_hooks.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "dialogs/rec_list.h"
#include "dialogs/saved_messages_list.h"
#include "output/mail_sending.h"
#include "output/mail_values.h"
#include "output/name_email_addresses.h"
#include "output/saved_texts.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/name.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/global_value_source.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

namespace {

constexpr std::size_t kMostRecipients = 1999, kMostMessage = 20000;
// Entries of the contact popups before the roles: "Contact 1", "Contact 2", a separator.
constexpr std::int16_t kFirstRoleEntry = 4;
// The space left between the message and the names list moved below it.
constexpr std::int32_t kListGap = 16;

// The preference that completes addresses as they are typed.
bool CompletingAddresses() {
  // With no such preference, or no global record loaded, completion is off.
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("auCe"));
  return info && gGlobal && gGlobal->Preferences()[info->offset] != 0;
}

// A stored 0 means no choice has been made yet and counts as the first contact.
std::uint32_t AddressChoice() {
  const std::int32_t stored = gGlobal ? gGlobal->Long(kLongPreferredContactRole) : 0;
  return stored ? static_cast<std::uint32_t>(stored) : kFirstContactMask;
}

// The names list: a double click on a name inserts its address.
class CMailNamesList : public CRecordList {
 public:
  explicit CMailNamesList(CMailForm& form) : mForm(form) {}
  void DoubleClick(std::int32_t row) override {
    // The row must be highlighted because the insertion works on the highlighted rows, not on the
    // row clicked.
    if (row < 0 || row >= Rows() || !selection.IsSelected(row)) return;
    mForm.InsertHighlightedAddresses();
  }

 private:
  CMailForm& mForm;
};

}  // namespace

// Turns the stored mask into a popup entry. The contact masks are tested before the role bits, and
// among roles the lowest bit wins: with neither contact mask set, bit 2 gives entry 6. A mask with
// nothing known in it falls back to entry 1.
std::int16_t ContactEntryForChoice(std::uint32_t choice) {
  if (choice & kFirstContactMask) return 1;
  if (choice & kSecondContactMask) return 2;
  for (std::int16_t bit = 0; bit < 16; ++bit)
    if (choice & (1u << bit)) return static_cast<std::int16_t>(bit + kFirstRoleEntry);
  return 1;
}

// The inverse of ContactEntryForChoice: entry 6 gives 1 << 2. The separator (3) and entries past
// the sixteenth role (20 and up) give the first contact.
std::uint32_t ChoiceForContactEntry(std::int16_t entry) {
  if (entry == 2) return kSecondContactMask;
  if (entry >= kFirstRoleEntry && entry < kFirstRoleEntry + 16) return 1u << (entry - kFirstRoleEntry);
  return kFirstContactMask;
}

// Replaces the word around the caret with the completed address. For a word starting at 10 with
// the caret at 13 and a completion of 20 characters, typed is 3 and the text from 13 to 30 ends up
// selected. It runs after each hit on the recipients field, so it returns without touching the
// text when nothing matches.
void CompleteAddressAtCaret(CXEditText& field) {
  if (!CompletingAddresses() || !field.IsTypingField()) return;
  const std::string text = field.GetText();
  if (text.empty()) return;
  std::int32_t selStart = 0, selEnd = 0;
  field.GetSelection(selStart, selEnd);
  const WordCompletion completion = CompleteWord(text, static_cast<std::size_t>(selStart), NameEmailAddresses());
  if (!completion.found) return;
  const std::size_t typed = static_cast<std::size_t>(selStart) - completion.start;
  // The part not typed stays selected, so that typing on overwrites it.
  field.SetSelection(static_cast<std::int32_t>(completion.start), static_cast<std::int32_t>(completion.end));
  field.InsertText(completion.completion);
  field.editFlags |= kEditModified;
  field.SetSelection(static_cast<std::int32_t>(completion.start + typed),
                     static_cast<std::int32_t>(completion.start + completion.completion.size()));
}

// The list and the form share one name record: loading a row puts that name into mName, where its
// addresses are read. Without an open document the base class installs the pane and mNames stays
// null.
CPane* CMailForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kNames || !GlobalValueSource().IsDocumentOpen()) return CForm::InstallListPane(spec, item);
  mName = OwnedRecord(NewRecordForTable(kNameTable));
  CSelection* names = NewSelection(kNameTable);
  mName->AttachSelection(names);
  // The form keeps no pointer to the selection; ShowTab reaches it through mName.
  mName->ownsSelection = 1;
  names->SelectAll();
  mNames = new CRecList;
  mNames->screenScale = std::max(UIScaleFactor(), 1.0);
  // Set before Install, so that the pane has it when it makes its list and double clicks reach
  // this form.
  mNames->makeList = [this] { return new CMailNamesList(*this); };
  mNames->Install(this, window, kMailNamesDeclaration, mName.get(), spec.bounds, item);
  return mNames;
}

void CMailForm::Setup(void* parameter) {
  mMail = static_cast<SpoolMail*>(parameter);
  mSmtp = MailGoesBySmtp();
  // A message per name needs the names, and a caller that can address each one.
  mSeparatePossible = mMail && mMail->separatePossible && mNames;
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs));
  if (tabs && !mSeparatePossible) tabs->SetTabs("Address Email...");
  // No external address book here; the sizing mark is the window's own corner.
  for (Item item : {kExternal, kSizeMark}) HideItem(item);
  if (mMail) {
    SetTextString(kSubject, mMail->subject);
    // The text "null" stands for no recipients in SpoolMail; After writes it back the same way.
    SetTextString(kRecipients, mMail->recipients == "null" ? std::string() : mMail->recipients);
    SetTextString(kMessage, mMail->text);
  }
  // Commas and semicolons reach the window, which accepts a suggestion before them.
  if (auto* recipients = dynamic_cast<CXEditText*>(GetPane(kRecipients))) recipients->passThroughKeys = ",;";
  if (!mNames) {
    for (Item item : {kInsert, kNames, kContact1}) HideItem(item);
  } else {
    // Trailing semicolons are cut, "Sales;Billing;;" becoming "Sales;Billing". If nothing is left,
    // the popups get no role entries.
    std::string roles = gGlobal ? gGlobal->Text("contactRoles") : std::string();
    while (!roles.empty() && roles.back() == ';') roles.pop_back();
    for (Item popup : {kContact, kContact1})
      if (auto* contact = dynamic_cast<CPopup*>(GetPane(popup)); contact && !roles.empty()) contact->AppendItems(roles);
    const std::int16_t entry = ContactEntryForChoice(AddressChoice());
    SetPopupItem(kContact, entry);
    SetPopupItem(kContact1, entry);
  }
  if (mSmtp) {
    // The names list goes below the message, which takes its place beside the addresses.
    Rect message, list;
    GetPane(kMessage)->GetFrame(message);
    if (mNames) {
      mNames->GetFrame(list);
      // With the message ending at 300 and the list starting at 200, down is 116: the panes move
      // by 116 and the list loses 116 in height, which keeps its bottom edge in place. A shift as
      // large as the list's height is refused, as no rows would remain visible.
      const std::int32_t down = message.bottom + kListGap - list.top;
      if (down > 0 && down < list.Height()) {
        for (Item item : {kNames, kInsert, kContact1, kContact, kBlurb2, kExternal})
          if (CPane* pane = GetPane(item)) pane->PlaceInEnclosure(pane->hEncl, pane->vEncl + down, false);
        mNames->ChangeSize({0, 0, 0, -down}, false);
      }
    }
  } else {
    HideItem(kMessage);
    HideItem(kMessageLabel);
  }
  SetTextString(kRoute, MailRouteDescription());
  if (auto* pin = dynamic_cast<CXIconPane*>(GetPane(kPin))) {
    // In while the last subject is remembered; usable once the subject is edited.
    pin->toggleKind = 1;
    pin->SetValue(RememberMailSubject() ? 1 : 0);
    pin->SetEnabled(false);
  }
  // The tab must be set before ShowTab, which reads it to decide what is visible.
  if (tabs && mSeparatePossible && gMailFormSeparateAddresses) tabs->SetValue(2);
  ShowTab();
  AdjustControls();
}

bool CMailForm::SeparateChosen() {
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs));
  return mSeparatePossible && tabs && tabs->GetValue() == 2;
}

void CMailForm::ShowTab() {
  const bool separate = SeparateChosen();
  for (Item item : {kContact, kBlurb, kBlurb2}) {
    if (separate && mNames) ShowItem(item);
    else HideItem(item);
  }
  if (separate) HideItem(kRecipients);
  else ShowItem(kRecipients);
  for (Item item : {kInsert, kContact1}) {
    if (!separate && mNames) ShowItem(item);
    else HideItem(item);
  }
  if (!mNames) return;
  CSelection* names = mName->Selection();
  // Starting again from all names undoes the narrowing of an earlier visit to the separate tab.
  names->SelectAll();
  // Separate e-mails go to the names being sent to, each at its own address.
  if (separate && mMail && mMail->narrowNames) mMail->narrowNames(*names);
  if (mNames->list) {
    mNames->list->ReloadRows();
    mNames->UpdateStatus();
  }
}

void CMailForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case kTabs:
      ShowTab();
      break;
    case kSubject:
      // An edited subject is not remembered until the pin is pushed in again.
      if (auto* pin = dynamic_cast<CXIconPane*>(GetPane(kPin))) {
        // Setup leaves the pin disabled; this is the step that makes it usable.
        pin->SetValue(0);
        pin->SetEnabled(true);
      }
      break;
    case kRecipients:
      if (auto* recipients = dynamic_cast<CXEditText*>(GetPane(kRecipients))) CompleteAddressAtCaret(*recipients);
      break;
    case kInsert:
      InsertHighlightedAddresses();
      break;
    case kContact:
    case kContact1:
      ChooseContact(item);
      break;
    case kPinMenu:
      ChooseSavedSubject();
      break;
    default:
      break;
  }
  AdjustControls();
}

// Adds the address of each highlighted name at the caret, for the contact or role now preferred.
// LoadRow must succeed first, since ContactEmails reads the shared record.
void CMailForm::InsertHighlightedAddresses() {
  if (!mNames || !mNames->list) return;
  auto* recipients = dynamic_cast<CXEditText*>(GetPane(kRecipients));
  auto* name = dynamic_cast<CName*>(mName.get());
  if (!recipients || !name) return;
  const std::uint32_t choice = AddressChoice();
  CRecordList& list = *mNames->list;
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    if (!list.selection.IsSelected(row) || !list.LoadRow(row)) continue;
    const std::string address = name->ContactEmails(choice);
    // A name with no usable address for this choice is passed over.
    if (address.find('@') == std::string::npos) continue;
    std::int32_t start = 0, end = 0;
    recipients->GetSelection(start, end);
    const std::string now = recipients->GetText();
    std::string text = address;
    if (!now.empty() && start >= static_cast<std::int32_t>(now.size())) text = ", " + text;
    // The first address that would pass the limit ends the loop, so later, shorter ones are not
    // tried.
    if (now.size() + text.size() > kMostRecipients) break;
    recipients->InsertText(text);
    recipients->editFlags |= kEditModified;
  }
  // The loop has left the shared record on another row, so the list must not rely on the row it
  // last loaded. The break above reaches this too.
  list.ForgetLoadedRow();
  AdjustControls();
}

void CMailForm::ChooseContact(std::int16_t popup) {
  const std::int16_t entry = GetPopupItem(popup);
  // The two popups show the same choice on different tabs, so the other one follows.
  SetPopupItem(popup == kContact ? kContact1 : kContact, entry);
  const std::uint32_t choice = ChoiceForContactEntry(entry);
  // Compared with the raw stored value, so choosing the first contact replaces a stored 0 with its
  // mask.
  if (gGlobal && static_cast<std::uint32_t>(gGlobal->Long(kLongPreferredContactRole)) != choice) {
    gGlobal->SetLong(kLongPreferredContactRole, static_cast<std::int32_t>(choice));
    // In a read-only document the choice still holds in memory but is not written.
    if (GlobalValueSource().IsDocumentOpen() && !DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kLongsArea);
  }
  if (mNames && mNames->list) mNames->list->Refresh();
}

// Entry 1 saves the current subject, entry 2 opens the list of saved ones, and entries from 4 are
// the saved texts, so 6 picks texts[2]. The conditions are tested again after the menu closes, not
// left to its disabled entries.
void CMailForm::ChooseSavedSubject() {
  const std::vector<std::string> texts = SavedTexts(kSavedMailSubject);
  const bool mayChange = !readOnly && GlobalValueSource().IsDocumentOpen() && CheckPrivilege(kWriteAccessPrivilege, true);
  const std::string subject = GetTextString(kSubject);
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItemsFromString(menu, SavedTextsMenuItems(kSavedMailSubject, subject.empty(), mayChange, mayChange, texts));
  const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(kPinMenu)), 0);
  DisposeMenu(menu);
  if (chosen == 1 && mayChange && !subject.empty()) {
    SaveText(kSavedMailSubject, subject);
  } else if (chosen == 2 && mayChange) {
    RunSavedMessagesList(kSavedMailSubject);
  } else if (chosen >= 4 && static_cast<std::size_t>(chosen - 4) < texts.size()) {
    SetTextString(kSubject, texts[static_cast<std::size_t>(chosen - 4)]);
    // Handled as if the subject had been typed, so the pin is released and Send is brought up to
    // date.
    ItemHit(kSubject);
  }
}

void CMailForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  auto* recipients = dynamic_cast<CXEditText*>(GetPane(kRecipients));
  if (!recipients || (character != ',' && character != ';') || !recipients->IsTypingField())
    return CForm::DoKeyDown(character, event);
  std::int32_t start = 0, end = 0;
  recipients->GetSelection(start, end);
  std::string typed(1, static_cast<char>(character));
  if (start < end) {
    // A suggestion is selected: it is taken, and the separator follows it with a blank.
    recipients->SetSelection(end, end);
    typed += ' ';
  }
  recipients->InsertText(typed);
  recipients->editFlags |= kEditModified;
  AdjustControls();
}

void CMailForm::AdjustControls() {
  CForm::AdjustControls();
  // Without SMTP, Send is available at once. With it, a subject is required, and an "@" among the
  // recipients unless each name gets its own message.
  const bool ready = !mSmtp || (!GetTextString(kSubject).empty() &&
                                (SeparateChosen() ||
                                 GetTextString(kRecipients, kMostRecipients).find('@') != std::string::npos));
  if (ready) EnableItem(kSend);
  else DisableItem(kSend);
  const bool highlighted = mNames && mNames->list && mNames->list->selection.Count() > 0;
  if (highlighted && !SeparateChosen()) EnableItem(kInsert);
  else DisableItem(kInsert);
}

void CMailForm::After() {
  if (mMail) {
    mMail->subject = GetTextString(kSubject);
    const std::string recipients = GetTextString(kRecipients, kMostRecipients);
    // Separate e-mails: each name's own address replaces the recipients.
    mMail->separate = SeparateChosen();
    // Setup turns this "null" back into an empty field.
    mMail->recipients = recipients.empty() || mMail->separate ? "null" : recipients;
    // The message pane is hidden without SMTP, so its text is not passed on.
    mMail->text = mSmtp ? GetTextString(kMessage, kMostMessage) : std::string();
    mMail->html.clear();
    // The preference follows the tab only where there was a choice.
    if (mSeparatePossible) SetFlagPreference("mlAd", mMail->separate);
  }
  if (auto* pin = dynamic_cast<CXIconPane*>(GetPane(kPin))) SetRememberMailSubject(pin->state != 0);
  CForm::After();
}

// The mail is passed by address and reaches Setup as its parameter, so it must outlive the modal
// run.
bool RunMailForm(SpoolMail& mail) { return RunModalForm(new CMailForm, kMailAttachmentForm, &mail, nullptr); }

// The name window on the headless host over the sample: a new name with its contact
// persons and memos, persons moving between the name's own fields and the Contacts table,
// a code change carried to the transactions, the refusals (a code in use, a foreign
// currency without control accounts) and the type boxes' rules. After every change the
// books stay sound.
#include "recwin/name_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "controls/edit_text.h"
#include "controls/popup.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/window_choices.h"
#include "foundation/int_set.h"
#include "dialogs/choice_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "records/raw_fields.h"
#include "records/sub_file.h"
#include "recwin/contact_memo_grid.h"
#include "recwin/job_window.h"
#include "dialogs/recwin_test_books.h"
#include "storage/session.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

using Item = CNameForm::Item;
namespace N = NameFields;

class NameWindowTest : public recwin_test::RecordWindowTest {
 protected:
  CNameForm* Open(CSelection* selection) {
    CNameForm* window = OpenNameWindow(selection);
    ws.RunUntilIdle();
    return window;
  }
  static bool Enabled(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
  // The stored Contacts records of a name, by their order.
  static std::vector<std::string> StoredPersons(const std::string& code) {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, N::Code, code);
    CSelection* selection = NewSelection(kContactsTable);
    Owned<CSubFile> list(new CSubFile);
    list->Init(selection, kContactsTable);
    std::vector<std::string> persons;
    if (name->Selection()->Count() > 0 && list->ReadSubRecords(std::int32_t(name->Selection()->CurrentSequenceNumber())) == noErr)
      persons.resize(std::size_t(list->Count()));
    list.reset();
    selection->Dispose();
    return persons;
  }
  static std::int32_t StoredCount(std::int16_t table, const std::string& code) {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, N::Code, code);
    if (name->Selection()->Count() == 0) return -1;
    CSelection* selection = NewSelection(table);
    Owned<CSubFile> list(new CSubFile);
    list->Init(selection, table);
    const std::int32_t count =
        list->ReadSubRecords(std::int32_t(name->Selection()->CurrentSequenceNumber())) == noErr ? list->Count() : -1;
    list.reset();
    selection->Dispose();
    return count;
  }
  // Adds a person on the Contacts tab with a name typed in.
  static void AddPerson(CNameForm& window, const std::string& contact) {
    Hit(window, Item::kAddPerson);
    Type(window, Item::kContact, contact);
  }
  // The code of a name that transactions name.
  static std::string NameWithTransactions() {
    for (const std::string& code : Texts(kNameTable, N::Code)) {
      OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
      if (posting_records::SelectText(*trans, TransactionFields::NameCode, code) > 0) return code;
    }
    return {};
  }
  // A new name with three persons and a memo, saved from the window.
  void MakeNameWithThreePersons(const std::string& code) {
    CNameForm* window = Open(nullptr);
    ASSERT_NE(window, nullptr);
    Type(*window, Item::kCode, code);
    Type(*window, Item::kName, "Window Test Limited");
    window->SetControlValue(Item::kTabs, 5);
    Hit(*window, Item::kTabs);
    AddPerson(*window, "Ann First");
    AddPerson(*window, "Bob Second");
    AddPerson(*window, "Cy Third");
    Hit(*window, Item::kAddMemo);
    ASSERT_EQ(window->MemoGrid()->lines.size(), 1u);
    ASSERT_EQ(window->MemoGrid()->SetCellText(0, 1, "Called about the order"), noErr);
    Hit(*window, Item::kOK);
  }
};

TEST_F(NameWindowTest, TheFactoryMakesTheNameWindowForKindFour) {
  CBureaucrat* made = new_by_enum(4);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CNameForm*>(made), nullptr);
  delete made;
}

TEST_F(NameWindowTest, ANewNameKeepsTwoPersonsInItselfAndTheOthersAndMemosBesideIt) {
  ASSERT_NO_FATAL_FAILURE(MakeNameWithThreePersons("WINTEST"));
  ASSERT_TRUE(Exists(kNameTable, N::Code, "WINTEST"));
  EXPECT_EQ(TextOf(kNameTable, N::Code, "WINTEST", N::Name), "Window Test Limited");
  EXPECT_EQ(TextOf(kNameTable, N::Code, "WINTEST", N::Contact), "Ann First");
  EXPECT_EQ(TextOf(kNameTable, N::Code, "WINTEST", N::Contact2), "Bob Second");
  EXPECT_EQ(StoredCount(kContactsTable, "WINTEST"), 1);
  EXPECT_EQ(StoredCount(kMemoTable, "WINTEST"), 1);

  // Reopened: the three persons in order; the first deleted moves the others up, and the
  // Contacts record goes although no person field was edited.
  CNameForm* window = Open(ByText(kNameTable, N::Code, "WINTEST"));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Persons().size(), 3u);
  EXPECT_EQ(window->Persons()[2].contact, "Cy Third");
  EXPECT_EQ(window->MemoGrid()->lines.size(), 1u);
  EXPECT_EQ(window->MemoGrid()->GetText(0, 1), "Called about the order");
  window->SetControlValue(Item::kTabs, 5);
  Hit(*window, Item::kTabs);
  TheHeadlessUIPort().QueueAnswer(1);  // "Really Delete contact person?" Yes
  Hit(*window, Item::kDeletePerson);
  ASSERT_EQ(window->Persons().size(), 2u);
  Hit(*window, Item::kOK);
  EXPECT_EQ(TextOf(kNameTable, N::Code, "WINTEST", N::Contact), "Bob Second");
  EXPECT_EQ(TextOf(kNameTable, N::Code, "WINTEST", N::Contact2), "Cy Third");
  EXPECT_EQ(StoredCount(kContactsTable, "WINTEST"), 0);
  EXPECT_EQ(StoredCount(kMemoTable, "WINTEST"), 1);
  ExpectHealthy();
}

// A person's role popup names the roles chosen (none: "None Specified") above the roles,
// each ticked while chosen; choosing a role again takes it away.
TEST_F(NameWindowTest, TheRolePopupNamesAndTicksThePersonsRoles) {
  CNameForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  window->SetControlValue(Item::kTabs, 5);
  Hit(*window, Item::kTabs);
  AddPerson(*window, "Ann First");
  auto* roles = dynamic_cast<CPopup*>(window->GetPane(Item::kRole));
  ASSERT_NE(roles, nullptr);
  ASSERT_GE(roles->LineCount(), 4);
  EXPECT_EQ(roles->GetItemText(1), "None Specified");
  const std::string role = roles->GetItemText(4);
  const std::string tick = "\u2714\uFE0E";
  for (int chosen = 0; chosen < 2; ++chosen) {
    window->SetControlValue(Item::kRole, 4);
    Hit(*window, Item::kRole);
    roles = dynamic_cast<CPopup*>(window->GetPane(Item::kRole));
    EXPECT_EQ(roles->GetItemText(1), chosen == 0 ? role : "None Specified");
    EXPECT_EQ(roles->GetItemText(4), (chosen == 0 ? tick : "") + role);
    EXPECT_EQ(roles->GetItemText(3).rfind(tick, 0), std::string::npos) << "only the role chosen";
    ASSERT_EQ(window->Persons().size(), 1u);
    EXPECT_EQ(window->Persons()[0].role, chosen == 0 ? 2 : 0);
  }
  window->modified = false;
  window->CancelAndClose();
}

// The e-mail field completes the word typed from the names' addresses, only under the
// preference; the part not typed stays selected, and the completed address is saved.
TEST_F(NameWindowTest, TheEmailFieldCompletesFromTheNamesAddressesUnderItsPreference) {
  const PrefKeyInfo* completing = FindPrefKey(MakeFourCharCode("auCe"));
  ASSERT_NE(completing, nullptr);
  CNameForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, Item::kCode, "MAILTEST");
  Type(*window, Item::kName, "Mail Test Limited");
  window->SetControlValue(Item::kTabs, 5);
  Hit(*window, Item::kTabs);
  AddPerson(*window, "Ann First");
  auto* field = dynamic_cast<CXEditText*>(window->GetPane(Item::kEmail));
  ASSERT_NE(field, nullptr);
  window->SelectItem(Item::kEmail);
  const auto typed = [&](const std::string& text) {
    field->SetText(text);
    field->SetSelection(std::int32_t(text.size()), std::int32_t(text.size()));
    Hit(*window, Item::kEmail);
    return field->GetText();
  };
  for (const std::uint8_t on : {0, 1}) {
    gGlobal->Preferences()[completing->offset] = on;
    EXPECT_EQ(typed("ME"), on ? "meera@alpinehardware.example" : "ME") << int(on);
  }
  std::int32_t start = 0, end = 0;
  field->GetSelection(start, end);
  EXPECT_EQ(start, 2) << "what was not typed stays selected";
  EXPECT_EQ(end, 28);
  EXPECT_EQ(typed("nobody.here"), "nobody.here");
  EXPECT_EQ(typed("me"), "meera@alpinehardware.example");
  Hit(*window, Item::kOK);
  gGlobal->Preferences()[completing->offset] = 0;
  EXPECT_EQ(TextOf(kNameTable, N::Code, "MAILTEST", N::eMail), "meera@alpinehardware.example");
  ExpectHealthy();
}

TEST_F(NameWindowTest, OnlyASecondPersonShowsFirstAndIsSavedAsTheFirst) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Clear();
  name->SetTextFromString(N::Code, "SECONDONLY", 12);
  name->SetTextFromString(N::Contact2, "Dee Second", 40);
  ASSERT_EQ(name->Write(), noErr);
  CNameForm* window = Open(ByText(kNameTable, N::Code, "SECONDONLY"));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Persons().size(), 1u);
  EXPECT_EQ(window->GetTextString(Item::kContact), "Dee Second");
  Type(*window, Item::kPhone, "555 0100");
  Hit(*window, Item::kOK);
  EXPECT_EQ(TextOf(kNameTable, N::Code, "SECONDONLY", N::Contact), "Dee Second");
  EXPECT_EQ(TextOf(kNameTable, N::Code, "SECONDONLY", N::Contact2), "");
}

TEST_F(NameWindowTest, AChangedCodeIsCarriedToTheTransactions) {
  const std::string code = NameWithTransactions();
  ASSERT_FALSE(code.empty());
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  const std::int32_t count = posting_records::SelectText(*trans, TransactionFields::NameCode, code);
  CNameForm* window = Open(ByText(kNameTable, N::Code, code));
  ASSERT_NE(window, nullptr);
  Type(*window, Item::kCode, "RENAMEDNM");
  Hit(*window, Item::kOK);
  EXPECT_TRUE(Exists(kNameTable, N::Code, "RENAMEDNM"));
  EXPECT_FALSE(Exists(kNameTable, N::Code, code));
  OwnedRecord renamed = NewRecordOnSelection(kTransactionTable);
  EXPECT_EQ(posting_records::SelectText(*renamed, TransactionFields::NameCode, "RENAMEDNM"), count);
  ExpectHealthy();
}

TEST_F(NameWindowTest, ACodeInUseIsRefusedAndNothingIsWritten) {
  const std::string taken = Texts(kNameTable, N::Code).front();
  const std::string before = TextOf(kNameTable, N::Code, taken, N::Name);
  CNameForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Enabled(*window, Item::kOK));  // no code yet
  Type(*window, Item::kCode, taken);
  EXPECT_FALSE(window->ValidateField(Item::kCode));
  EXPECT_TRUE(AlertShown("is already used"));
  EXPECT_FALSE(Enabled(*window, Item::kOK));
  Type(*window, Item::kName, "Doubled");
  Hit(*window, Item::kOK);
  EXPECT_EQ(TextOf(kNameTable, N::Code, taken, N::Name), before);
  // A branch code is accepted with its tip.
  Type(*window, Item::kCode, "NOSUCH.AKL");
  EXPECT_TRUE(window->ValidateField(Item::kCode));
  EXPECT_NE(window->lastTip.find("but NOSUCH. does not exist"), std::string::npos);
  window->CancelAndClose();
}

// Without "Change Bank Account" (privileges in force) the card number shows masked and
// cannot be changed, and saving the name keeps the stored number.
TEST_F(NameWindowTest, ACardNumberIsMaskedAndKeptForAUserWhoMayNotChangeIt) {
  const std::string code = Texts(kNameTable, N::Code).front();
  {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, N::Code, code);
    ASSERT_TRUE(name->LoadWithLock());
    name->SetTextFromString(N::CreditCardNum, "4111111111111111", 20);
    StSessionTransaction transaction(kTransModifyRecord);
    ASSERT_EQ(name->Write(), noErr);
  }
  HoldAllPrivilegesBut(118);
  CNameForm* window = Open(ByText(kNameTable, N::Code, code));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTextString(Item::kCard), "****1111");
  EXPECT_FALSE(Enabled(*window, Item::kCard));
  Type(*window, Item::kPhone, "09 555 0101");
  Hit(*window, Item::kOK);
  DropPrivileges();
  EXPECT_EQ(TextOf(kNameTable, N::Code, code, N::Phone), "09 555 0101");
  EXPECT_EQ(TextOf(kNameTable, N::Code, code, N::CreditCardNum), "4111111111111111");
  ExpectHealthy();
}

// The web button and the person's mail button hand their links to the desktop's opener
// (a stand-in on PATH records what it gets); a link of another scheme is refused.
TEST_F(NameWindowTest, TheWebAndMailButtonsOpenOnlyWebAndMailLinks) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("name_links_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string record = (folder / "opened").string();
  std::ofstream(folder / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << record << ".part\nmv " << record
                                     << ".part " << record << "\n";
  fs::permissions(folder / "xdg-open", fs::perms::owner_all);
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
  const auto opened = [&] {
    for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(record);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(record);
    return text;
  };
  CNameForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, Item::kWebURL, "example.com/shop");
  Hit(*window, Item::kGoWeb);
  EXPECT_EQ(opened(), "http://example.com/shop\n");
  AddPerson(*window, "Ana");
  Type(*window, Item::kEmail, "ana@example.com");
  Hit(*window, Item::kMail);
  EXPECT_EQ(opened(), "mailto:ana@example.com\n");
  Type(*window, Item::kWebURL, "file:///etc/passwd");
  Hit(*window, Item::kGoWeb);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(record)) << "a file link is not opened";
  window->CancelAndClose();
  setenv("PATH", savedPath.c_str(), 1);
  fs::remove_all(folder);
}

TEST_F(NameWindowTest, TypeBoxesKeepTheirRules) {
  CNameForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  ThePendingName().typeChanged = false;
  window->SetChecked(Item::kDebtor, true);
  Hit(*window, Item::kDebtor);
  EXPECT_TRUE(window->IsSet(Item::kCustomer));
  EXPECT_FALSE(window->IsSet(Item::kOther));
  EXPECT_TRUE(ThePendingName().typeChanged);
  window->SetChecked(Item::kCustomer, false);
  Hit(*window, Item::kCustomer);
  EXPECT_FALSE(window->IsSet(Item::kDebtor));
  EXPECT_TRUE(window->IsSet(Item::kOther));
  window->SetChecked(Item::kCreditor, true);
  Hit(*window, Item::kCreditor);
  EXPECT_TRUE(window->IsSet(Item::kSupplier));
  window->SetChecked(Item::kOther, true);
  Hit(*window, Item::kOther);
  for (std::int16_t box : {Item::kDebtor, Item::kCustomer, Item::kSupplier, Item::kCreditor})
    EXPECT_FALSE(window->IsSet(box));
  // A template code loses its digits; all digits turn the box off again.
  Type(*window, Item::kCode, "ABC12");
  window->SetChecked(Item::kTemplate, true);
  Hit(*window, Item::kTemplate);
  EXPECT_EQ(window->GetTextString(Item::kCode), "ABC");
  EXPECT_TRUE(window->IsSet(Item::kTemplate));
  window->SetChecked(Item::kTemplate, false);
  Hit(*window, Item::kTemplate);
  Type(*window, Item::kCode, "123");
  window->SetChecked(Item::kTemplate, true);
  Hit(*window, Item::kTemplate);
  EXPECT_FALSE(window->IsSet(Item::kTemplate));
  EXPECT_TRUE(AlertShown("Bad template code"));
  // Allocation rows follow the percentage.
  Type(*window, Item::kSplitPercent, "100");
  EXPECT_TRUE(Enabled(*window, Item::kSplitAcct1));
  EXPECT_FALSE(Enabled(*window, Item::kSplitAcct2));
  window->CancelAndClose();
}

TEST_F(NameWindowTest, ADebtorWithABalanceCannotStopBeingOneAndADuplicateStartsClean) {
  // A debtor of the sample with a balance.
  std::string debtor;
  for (const std::string& code : Texts(kNameTable, N::Code)) {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, N::Code, code);
    if (name->LoadAt(0) && RawField16(*name, N::CustomerType) == 2 && std::abs(name->GetNumber(N::DCurrent)) >= 0.01) {
      debtor = code;
      break;
    }
  }
  ASSERT_FALSE(debtor.empty());
  CNameForm* window = Open(ByText(kNameTable, N::Code, debtor));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsSet(Item::kDebtor));
  EXPECT_FALSE(Enabled(*window, Item::kDebtor));
  EXPECT_FALSE(Enabled(*window, Item::kOther));
  EXPECT_FALSE(Enabled(*window, Item::kTemplate));
  window->CancelAndClose();

  // Duplicated: no code, no balances.
  CSelection* one = ByText(kNameTable, N::Code, debtor);
  one->PreviousRecord();
  CNameForm* copy = Open(one);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->mode, kDuplicate);
  EXPECT_EQ(copy->GetTextString(Item::kCode), "");
  EXPECT_NEAR(copy->GetFloat(Item::kBalCurrent), 0, 0.001);
  Type(*copy, Item::kCode, "COPYDEBTOR");
  Hit(*copy, Item::kOK);
  Owned<CRecord> saved = posting_books::FindByText(kNameTable, N::Code, "COPYDEBTOR");
  ASSERT_TRUE(saved->LoadAt(0));
  EXPECT_NEAR(saved->GetNumber(N::DBalance), 0, 0.001);
  EXPECT_EQ(RawField16(*saved, N::CustomerType), 2);
  ExpectHealthy();
}

TEST_F(NameWindowTest, ADebtorWhoseInvoicesAreAllPaidStaysADebtor) {
  // A debtor duplicated (no balance) that takes over one paid sales invoice of the sample.
  const std::string debtor = "PAIDUP";
  CSelection* one = ByText(kNameTable, N::Code, "ALPINE");
  one->PreviousRecord();
  CNameForm* made = Open(one);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->mode, kDuplicate);
  Type(*made, Item::kCode, debtor);
  Hit(*made, Item::kOK);
  ASSERT_TRUE(Exists(kNameTable, N::Code, debtor)) << ::testing::PrintToString(AlertTexts());
  {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    const std::int32_t count = posting_records::SelectText(*trans, TransactionFields::Type, "DIC");
    ASSERT_GT(count, 0);
    ASSERT_TRUE(trans->LoadAt(0));
    trans->ReadWithLock();
    SetTextField(*trans, TransactionFields::NameCode, debtor);
    ASSERT_EQ(trans->Write(), noErr);
    trans->Selection()->UnlockCurrentRecord();
  }
  CNameForm* window = Open(ByText(kNameTable, N::Code, debtor));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Enabled(*window, Item::kDebtor));
  EXPECT_FALSE(Enabled(*window, Item::kOther));
  // A script sets the boxes directly: saving is refused and the window keeps the debtor.
  window->SetChecked(Item::kDebtor, false);
  Hit(*window, Item::kDebtor);
  window->SetChecked(Item::kCustomer, false);
  Hit(*window, Item::kCustomer);
  Hit(*window, Item::kOK);
  EXPECT_TRUE(AlertShown("This name must stay a Debtor"));
  EXPECT_TRUE(window->IsSet(Item::kDebtor));
  window->CancelAndClose();
  Owned<CRecord> stored = posting_books::FindByText(kNameTable, N::Code, debtor);
  ASSERT_TRUE(stored->LoadAt(0));
  EXPECT_EQ(RawField16(*stored, N::CustomerType), 2);
  ExpectHealthy();
}

TEST_F(NameWindowTest, ClearingRecallDatesEmptiesOnlyThoseDueAndTabAddsMemoLines) {
  CNameForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, Item::kCode, "RECALLS");
  window->SetControlValue(Item::kTabs, 5);
  Hit(*window, Item::kTabs);
  CContactEditList& grid = *window->MemoGrid();
  const Date1904 today = DateToday();
  const Date1904 recalls[] = {today - 86400, today, today + 86400, 0};
  for (Date1904 recall : recalls) {
    Hit(*window, Item::kAddMemo);
    SetField32(*grid.Memo(std::int32_t(grid.lines.size()) - 1)->record, MemoFields::RecallDate, recall);
  }
  ASSERT_EQ(grid.lines.size(), 4u);
  EXPECT_EQ(grid.GetText(3, 2), "");  // no recall date: an empty cell
  EXPECT_NE(grid.GetText(0, 0), "");  // dated now
  Hit(*window, Item::kClearRecall);
  EXPECT_EQ(grid.Memo(0)->RecallDate(), 0u);
  EXPECT_EQ(grid.Memo(1)->RecallDate(), 0u);
  EXPECT_EQ(grid.Memo(2)->RecallDate(), today + 86400);
  // Tab past the last cell of the last memo adds a line.
  grid.ActivateCell({2, 3});
  EXPECT_TRUE(window->TabPastLast(3));
  EXPECT_EQ(grid.lines.size(), 5u);
  Hit(*window, Item::kOK);
  EXPECT_EQ(StoredCount(kMemoTable, "RECALLS"), 5);
}

// A new name made from a code field (New in the choice list) is of the kind the field asks
// for, whatever kind of names the Names list showed last; one made from the list is of the
// list's kind (the window's type boxes start so).
TEST_F(NameWindowTest, ANewNameIsOfTheKindItIsMadeFor) {
  RememberChoice("newNameTypePreset", 2);  // the Names list's Creditors chosen last
  CNameForm* fromList = Open(nullptr);
  ASSERT_NE(fromList, nullptr);
  EXPECT_EQ(fromList->GetControlValue(Item::kCreditor), 1);
  EXPECT_EQ(fromList->GetControlValue(Item::kDebtor), 0);
  Hit(*fromList, Item::kCancel);

  auto* job = new CJobForm;
  ASSERT_TRUE(recwin_test::OpenOn(*job, kJobForm, NewSelection(kJobTable)));
  ws.RunUntilIdle();
  Type(*job, CJobForm::kClient, "NEWCLIENT");
  WhenFormOpens(kChoicesForm, 5, [](CForm& list) { list.ClickItem(kChoiceNew, false); });
  WhenFormOpens(kNameForm, 6, [](CForm& name) {
    Type(name, Item::kName, "New Client Limited");
    Hit(name, Item::kOK);
  });
  EXPECT_TRUE(job->ValidateField(CJobForm::kClient));
  EXPECT_EQ(TextOf(kNameTable, N::Code, "NEWCLIENT", N::Name), "New Client Limited");
  Owned<CRecord> made = posting_books::FindByText(kNameTable, N::Code, "NEWCLIENT");
  EXPECT_EQ(RawField16(*made, N::CustomerType), 1);
  EXPECT_EQ(RawField16(*made, N::SupplierType), 0);
  made.reset();
  Hit(*job, CJobForm::kCancel);
  ExpectHealthy();
}

// A cash-only supplier made a creditor in a name window the Names list ran modally leaves
// the Cash-only Suppliers node when the window closes.
TEST_F(NameWindowTest, ATypeChangedFromTheNamesListMovesTheNameOutOfItsNode) {
  ASSERT_TRUE(OpenListWindow(12514));
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(12514);
  ASSERT_NE(names, nullptr);
  names->SelectTab(125208);  // Cash-only Suppliers
  CRecordList& list = *names->frameOwner->list;
  ASSERT_EQ(list.Rows(), 1);
  ASSERT_TRUE(list.LoadRow(0));
  const std::string code = posting_records::ShortText(*list.Record(), N::Code);
  list.selection.SelectRow(0, false, true);
  const bool modeless = gModelessRecordWindows;
  gModelessRecordWindows = false;
  WhenFormOpens(kNameForm, 6, [](CForm& name) {
    name.SetChecked(Item::kCreditor, true);
    Hit(name, Item::kCreditor);
    Hit(name, Item::kOK);
  });
  names->DoCommand(3009);
  gModelessRecordWindows = modeless;
  EXPECT_EQ(RawField16(*posting_books::FindByText(kNameTable, N::Code, code), N::SupplierType), 2);
  EXPECT_EQ(list.Rows(), 0) << code << " is a creditor now";
  names->Close(false);
  ExpectHealthy();
}

}  // namespace

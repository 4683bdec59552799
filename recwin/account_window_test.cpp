// The account window on the headless host over the sample: browsing with Previous and
// Next, saving a changed record on Next, a record another window holds shown read-only,
// new accounts made with their ledgers, renames carried to the ledgers, and the refusals
// of the save (a code in use, an empty department group, a bank account linked as an
// item's account). After every change the books stay sound.
#include "recwin/account_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "selection/local_selection.h"
#include "storage/field_codec.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

using Item = CAccountForm::Item;

// A selection of the open document whose records another user holds locked.
class LockHeldElsewhere : public CFilesystemSelection {
 public:
  // Works on a copy, so the test can dispose of the selection it was made from.
  explicit LockHeldElsewhere(const CFilesystemSelection& other) : CFilesystemSelection(other) {}
  // Refusing every lock makes the window meet a record in use without a second user or process.
  bool LoadRecordWithLock(void*) override { return false; }
};

class AccountWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Runs the pending work first, so that the tests see the window in its settled state. A null
  // selection opens a new account.
  CAccountForm* Open(CSelection* selection) {
    CAccountForm* window = OpenAccountWindow(selection);
    ws.RunUntilIdle();
    return window;
  }
  // Reads the pane directly, so the item must exist in the form.
  static bool Enabled(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
  // A two-letter code field (Type, System) of the record whose key field holds key.
  static std::string CodeOf(std::int16_t table, std::int16_t keyField, const std::string& key, std::int16_t field) {
    Owned<CRecord> record = posting_books::FindByText(table, keyField, key);
    if (record->Selection()->Count() < 1) return "<none>";
    // The high byte is the first letter: 0x4558 gives "EX".
    const std::uint16_t value = RawField16(*record, field);
    return {char(value >> 8), char(value & 0xFF)};
  }
  // An account code of the sample with detail lines (the first sales account posted to).
  static std::string PostedAccount() {
    for (const std::string& code : Texts(kAccountTable, AccountFields::Code)) {
      OwnedRecord detail = NewRecordOnSelection(kDetailTable);
      if (posting_records::SelectText(*detail, DetailFields::Account, code + "-") > 0) return code;
    }
    return {};
  }
};

// Checks both directions with the same cases. The bank position matters only at position 17, where
// the CA, CL and TL cases must all lead back to 17 because the BK role alone decides.
TEST(AccountTypePositionTest, PositionsAndTypesRoundTrip) {
  struct Case {
    std::int16_t position, bank;
    const char* type;
    const char* system;
  } cases[] = {{1, 1, "IN", "  "}, {4, 1, "CS", "  "}, {10, 1, "SF", "  "}, {12, 1, "SF", "PL"}, {13, 1, "CL", "GR"},
               {15, 1, "CL", "AP"}, {16, 1, "CA", "AR"}, {17, 1, "CA", "BK"}, {17, 3, "CL", "BK"}, {17, 4, "TL", "BK"}};
  for (const Case& c : cases) {
    std::uint16_t type = 0, system = 0;
    ASSERT_TRUE(AccountTypeOfPosition(c.position, c.bank, type, system)) << c.position;
    EXPECT_EQ(type, TwoCharCode(c.type[0], c.type[1])) << c.position;
    EXPECT_EQ(system, TwoCharCode(c.system[0], c.system[1])) << c.position;
    EXPECT_EQ(PositionOfAccountType(type, system), c.position);
  }
  std::uint16_t type = 0, system = 0;
  EXPECT_FALSE(AccountTypeOfPosition(11, 1, type, system));  // the separator
  // A type without a row and a blank role give 0, the value Before reports as a bad type.
  EXPECT_EQ(PositionOfAccountType(TwoCharCode('X', 'X'), TwoCharCode(' ', ' ')), 0);
  EXPECT_EQ(PositionOfAccountType(TwoCharCode('E', 'X'), 0), 3);  // a zero System is blank
}

// A label holds at most 29 bytes of the name and a colon. A name that already ends in a colon gets
// no second one.
TEST(CustomFieldLabelTest, LongNamesAreCutOnACharacterBoundaryAndEndInAColon) {
  EXPECT_EQ(CustomFieldLabel("Region"), "Region:");
  EXPECT_EQ(CustomFieldLabel("Region:"), "Region:");
  EXPECT_EQ(CustomFieldLabel(std::string(40, 'x')), std::string(29, 'x') + ":");
  // Exactly 29 bytes is the longest name kept whole; the 40 bytes above lose 11.
  EXPECT_EQ(CustomFieldLabel(std::string(29, 'x')), std::string(29, 'x') + ":");
  // "é" is two bytes: at bytes 28-29 the cut would split it, so 28 bytes are kept.
  EXPECT_EQ(CustomFieldLabel(std::string(28, 'x') + "\xC3\xA9" + "yy"), std::string(28, 'x') + ":");
  // A three-byte character at bytes 27-29: 27 kept.
  EXPECT_EQ(CustomFieldLabel(std::string(27, 'x') + "\xE2\x82\xAC" + "yy"), std::string(27, 'x') + ":");
}

// The position within the selection counts, not just its size: an empty selection means a new
// record, one standing on a record means browsing, and one standing before its record means a
// duplicate.
TEST_F(AccountWindowTest, TheModeFollowsTheSelection) {
  CSelection* empty = NewSelection(kAccountTable);
  EXPECT_EQ(CRForm::ModeFor(*empty), kNewRecord);
  CSelection* one = FirstOf(kAccountTable, AccountFields::Code, 1);
  EXPECT_EQ(CRForm::ModeFor(*one), kBrowse);
  one->PreviousRecord();  // before its record: a duplicate of it
  EXPECT_EQ(CRForm::ModeFor(*one), kDuplicate);
  CSelection* three = FirstOf(kAccountTable, AccountFields::Code, 3);
  EXPECT_EQ(CRForm::ModeFor(*three), kBrowse);
  // No window was opened on these selections, so the test has to dispose of them itself.
  for (CSelection* selection : {empty, one, three}) selection->Dispose();
}

// Walks forward and back over three accounts, so that the first, middle and last positions are
// each seen.
TEST_F(AccountWindowTest, BrowsingThreeAccountsMovesAndSavesOnNext) {
  const std::vector<std::string> codes = Texts(kAccountTable, AccountFields::Code);
  ASSERT_GE(codes.size(), 3u);
  CAccountForm* window = Open(FirstOf(kAccountTable, AccountFields::Code, 3));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTextString(Item::kCode), codes[0]);
  // The first account has no previous one. Next is the default button until the last account is
  // reached, where OK takes over.
  EXPECT_FALSE(Enabled(*window, Item::kPrev));
  EXPECT_TRUE(Enabled(*window, Item::kNext));
  EXPECT_EQ(window->defaultItem, Item::kNext);
  EXPECT_EQ(window->GetItemValue(-4), "2");
  EXPECT_NE(window->GetItemValue(window->FindItemIndex("SEQUENCE_NUMBER")), "0");

  // A changed name is saved by Next.
  Type(*window, Item::kDesc, "Renamed by the window");
  // Next saves the current account before it moves on, so the new name must be in the books while
  // the window already shows the second code.
  Hit(*window, Item::kNext);
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, codes[0], AccountFields::Description), "Renamed by the window");
  EXPECT_EQ(window->GetTextString(Item::kCode), codes[1]);
  EXPECT_TRUE(Enabled(*window, Item::kPrev));

  Hit(*window, Item::kNext);
  EXPECT_EQ(window->GetTextString(Item::kCode), codes[2]);
  EXPECT_FALSE(Enabled(*window, Item::kNext));
  EXPECT_EQ(window->defaultItem, Item::kOK);
  Hit(*window, Item::kPrev);
  EXPECT_EQ(window->GetTextString(Item::kCode), codes[1]);

  // An empty code disables OK, Previous and Next.
  Type(*window, Item::kCode, "");
  EXPECT_FALSE(Enabled(*window, Item::kOK));
  EXPECT_FALSE(Enabled(*window, Item::kNext));
  EXPECT_FALSE(Enabled(*window, Item::kPrev));
  // Cancelling drops the emptied code, so the account keeps the one it had.
  window->CancelAndClose();
  ExpectHealthy();
}

// Shows that a failed lock leads to a read-only window and that OK then leaves the stored account
// as it was.
TEST_F(AccountWindowTest, ARecordAnotherUserHoldsOpensReadOnlyAndSavesNothing) {
  CSelection* one = FirstOf(kAccountTable, AccountFields::Code, 1);
  auto* held = new LockHeldElsewhere(static_cast<CFilesystemSelection&>(*one));
  // The copy in held is independent, and the window is opened on that copy alone.
  one->Dispose();
  const std::string code = Texts(kAccountTable, AccountFields::Code).front();
  const std::string name = TextOf(kAccountTable, AccountFields::Code, code, AccountFields::Description);
  CAccountForm* second = Open(held);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTextString(Item::kCode), code);
  EXPECT_TRUE(second->readOnly);
  EXPECT_TRUE(AlertShown("Record is locked"));
  EXPECT_EQ(second->GetItemValue(-3), "1");
  // The text can still be put into the item here, so the unchanged name at the end shows that the
  // save is refused and not merely the typing.
  Type(*second, Item::kDesc, "Not to be kept");
  Hit(*second, Item::kOK);
  EXPECT_TRUE(AlertShown("read-only access"));
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, code, AccountFields::Description), name);
}

// Uses one window for three attempts: a code in use, a missing privilege and finally a good save.
// Each refusal must leave the window open and usable for the next attempt.
TEST_F(AccountWindowTest, ANewAccountIsSavedWithItsLedgerAndCodesInUseAreRefused) {
  CAccountForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->mode, kNewRecord);
  EXPECT_EQ(window->GetItemValue(-2), "0");
  EXPECT_FALSE(Enabled(*window, Item::kOK));  // no code yet

  // A code another account has: alert 6, the window stays open.
  const std::string taken = Texts(kAccountTable, AccountFields::Code).front();
  // Taken from the sample itself, so the test does not depend on a particular code being there.
  Type(*window, Item::kCode, taken);
  Type(*window, Item::kDesc, "Doubled");
  Hit(*window, Item::kOK);
  EXPECT_TRUE(AlertShown("is already used"));
  EXPECT_NE(TextOf(kAccountTable, AccountFields::Code, taken, AccountFields::Description), "Doubled");

  Type(*window, Item::kCode, "6999");
  Type(*window, Item::kDesc, "Window expenses");
  window->SetPopupItem(Item::kType, 3);  // Expense
  // SetPopupItem only selects the entry. The hit runs ItemHit and so ApplyType, which puts the new
  // type into the record.
  Hit(*window, Item::kType);
  // Without "Create Accounts" (privileges in force) OK is refused and the window stays.
  HoldAllPrivilegesBut(75);
  // After checks this privilege before it stores or saves anything, so no account 6999 may exist
  // yet. With the privileges dropped, the same OK goes through.
  Hit(*window, Item::kOK);
  DropPrivileges();
  EXPECT_TRUE(AlertShown("Privileged operation"));
  EXPECT_FALSE(Exists(kAccountTable, AccountFields::Code, "6999"));
  Hit(*window, Item::kOK);
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "6999", AccountFields::Description), "Window expenses");
  // A new account gets its own ledger, keyed by the code and a dash with nothing behind it.
  EXPECT_TRUE(Exists(kLedgerTable, LedgerFields::Concat, "6999-"));
  // The saved type is remembered, and Before presets it in the next new account.
  EXPECT_EQ(LastSavedAccount().type, TwoCharCode('E', 'X'));
  ExpectHealthy();
}

// Starts from an account that has detail lines, since otherwise there would be no line in which to
// see the new code.
TEST_F(AccountWindowTest, ARenameCarriesTheCodeToLedgersAndLines) {
  const std::string code = PostedAccount();
  ASSERT_FALSE(code.empty());
  CAccountForm* window = Open(ByText(kAccountTable, AccountFields::Code, code));
  ASSERT_NE(window, nullptr);
  // Seven characters, the longest code the window accepts.
  Type(*window, Item::kCode, "RENAMED");
  Hit(*window, Item::kOK);
  // The old code must be gone and the new one present in both the account and its ledger; a copy
  // left under the old key would fail here.
  EXPECT_FALSE(Exists(kAccountTable, AccountFields::Code, code));
  EXPECT_TRUE(Exists(kAccountTable, AccountFields::Code, "RENAMED"));
  EXPECT_FALSE(Exists(kLedgerTable, LedgerFields::Concat, code + "-"));
  EXPECT_TRUE(Exists(kLedgerTable, LedgerFields::Concat, "RENAMED-"));
  EXPECT_TRUE(Exists(kDetailTable, DetailFields::Account, "RENAMED-"));
  ExpectHealthy();
}

// Covers the branch of ApplyGroup that refuses a group and sets the popup back.
TEST_F(AccountWindowTest, AnEmptyDepartmentGroupIsRefusedAndTheGroupPopupReturnsToNone) {
  // A group without departments.
  OwnedRecord general = NewRecordOnSelection(kGeneralTable);
  general->Clear();
  // The first letter of the code gives its kind. S is the kind from which the group popup is
  // filled, and the popup shows the rest, "EMPTY".
  general->SetTextFromString(GeneralFields::Code, "SEMPTY", 8);
  ASSERT_EQ(general->Write(), noErr);
  // Opened only after the record is written, because the group list is built from the books while
  // the window opens.
  CAccountForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  // An ordinary type is needed, as a system account has its group popup disabled.
  window->SetPopupItem(Item::kType, 3);
  Hit(*window, Item::kType);
  window->SetPopupText(Item::kGroup, "EMPTY");
  // Makes sure the entry was really in the list; otherwise the final "None" would prove nothing.
  ASSERT_EQ(window->GetPopupText(Item::kGroup), "EMPTY");
  Hit(*window, Item::kGroup);
  EXPECT_TRUE(AlertShown("has no departments in it"));
  EXPECT_EQ(window->GetPopupText(Item::kGroup), "None");
  window->CancelAndClose();
}

// Goes from a payables account to a bank account in the same window, so items hidden for the first
// type must come back for the second.
TEST_F(AccountWindowTest, ASystemAccountHasNoGroupAndTaxCodeStar) {
  CAccountForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  window->SetPopupItem(Item::kType, 15);  // Accounts Payable
  Hit(*window, Item::kType);
  EXPECT_EQ(window->GetPopupText(Item::kTax), "*");
  EXPECT_FALSE(Enabled(*window, Item::kTax));
  EXPECT_FALSE(Enabled(*window, Item::kGroup));
  EXPECT_FALSE(window->GetPane(Item::kSecurity)->shown);
  // A bank account is a system account too, yet it is the one role that keeps its security level
  // visible.
  window->SetPopupItem(Item::kType, 17);  // a bank account shows its bank type and security
  Hit(*window, Item::kType);
  EXPECT_TRUE(window->GetPane(Item::kBankType)->shown);
  EXPECT_TRUE(window->GetPane(Item::kSecurity)->shown);
  window->CancelAndClose();
}

// Follows a type change from the popup into the account, its ledger and the log.
TEST_F(AccountWindowTest, ATypeChangeMovesItsLedgersAndIsLogged) {
  // An expense account becomes a cost of sales account: the same class, so no year-end
  // balance stands in the way.
  std::string code;
  for (const std::string& candidate : Texts(kAccountTable, AccountFields::Code))
    if (CodeOf(kAccountTable, AccountFields::Code, candidate, AccountFields::Type) == "EX") code = candidate;
  // The loop does not stop at a match, so code is the last expense account of the sample. An empty
  // code means there is none.
  ASSERT_FALSE(code.empty());
  CAccountForm* window = Open(ByText(kAccountTable, AccountFields::Code, code));
  ASSERT_NE(window, nullptr);
  // An existing ordinary account may still change to another ordinary type; only the system roles
  // are closed to it.
  window->SetPopupItem(Item::kType, 4);  // Cost of Sales
  Hit(*window, Item::kType);
  Hit(*window, Item::kOK);
  EXPECT_EQ(CodeOf(kAccountTable, AccountFields::Code, code, AccountFields::Type), "CS");
  // The ledger holds its own copy of the type, which must change along with the account's.
  EXPECT_EQ(CodeOf(kLedgerTable, LedgerFields::Concat, code + "-", LedgerFields::Type), "CS");
  // The log entry is found by the account code and holds the new type in Info3 and the old one in
  // Info2.
  EXPECT_EQ(TextOf(kLogTable, LogFields::Info1, code, LogFields::Info3), "CS");
  EXPECT_EQ(TextOf(kLogTable, LogFields::Info1, code, LogFields::Info2), "EX");
  ExpectHealthy();
}

// A leading "~" disables an account. With a single receivables account in the sample, such a
// rename would leave none enabled and has to be refused.
TEST_F(AccountWindowTest, TheOnlyEnabledControlAccountOfATypeCannotBeDisabled) {
  std::vector<std::string> receivables;
  for (const std::string& candidate : Texts(kAccountTable, AccountFields::Code))
    if (CodeOf(kAccountTable, AccountFields::Code, candidate, AccountFields::System) == "AR") receivables.push_back(candidate);
  ASSERT_EQ(receivables.size(), 1u) << "the sample has one receivables account";
  CAccountForm* window = Open(ByText(kAccountTable, AccountFields::Code, receivables.front()));
  ASSERT_NE(window, nullptr);
  // Keeps at most six characters of the old code so that the result fits in seven: "ABCDEFG" would
  // become "~ABCDEF".
  Type(*window, Item::kCode, "~" + receivables.front().substr(0, 6));
  Hit(*window, Item::kOK);
  EXPECT_TRUE(AlertShown("You cannot disable your only system control account of this type"));
  // The account is still stored under its old code, so the refused rename changed nothing.
  EXPECT_TRUE(Exists(kAccountTable, AccountFields::Code, receivables.front()));
  window->CancelAndClose();
  ExpectHealthy();
}

// Saves the fields and opens a second window, so that both the way into the record through
// StoreItems and the way back through Before are checked.
TEST_F(AccountWindowTest, TheFreeFieldsAreSavedAndShownAgain) {
  CAccountForm* window = Open(nullptr);
  ASSERT_NE(window, nullptr);
  Type(*window, Item::kCode, "6998");
  Type(*window, Item::kDesc, "Depreciation");
  window->SetPopupItem(Item::kType, 3);  // Expense
  Hit(*window, Item::kType);
  Type(*window, Item::kCat2, "Region North");
  // The comments item accepts line ends, so the carriage return must survive saving and loading.
  Type(*window, Item::kComments, "First line\rSecond line");
  // Position 4 is stored as colour 2 and must come back as position 4.
  window->SetPopupItem(Item::kColour, 4);  // the second colour
  // Position 3 is stored as the letter D, which is checked in the record below.
  window->SetPopupItem(Item::kEbitda, 3);  // Depreciation
  Type(*window, Item::kCashflow, "OP");
  Hit(*window, Item::kOK);
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "6998", AccountFields::Category2), "Region North");
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "6998", AccountFields::EBITDA), "D");
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "6998", AccountFields::Cashflow), "OP");

  CAccountForm* again = Open(ByText(kAccountTable, AccountFields::Code, "6998"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTextString(Item::kCat2), "Region North");
  // The length is passed as in StoreItems, so the text is read under the same limit it was saved
  // with.
  EXPECT_EQ(again->GetTextString(Item::kComments, 1020), "First line\rSecond line");
  EXPECT_EQ(again->GetPopupItem(Item::kColour), 4);
  EXPECT_EQ(again->GetPopupItem(Item::kEbitda), 3);
  again->CancelAndClose();
  ExpectHealthy();
}

// The classification is chosen in the account window but stored on the account's ledger, so the
// result is looked up there.
TEST_F(AccountWindowTest, AClassificationGoesToTheAccountsOwnLedger) {
  {
    OwnedRecord general = NewRecordOnSelection(kGeneralTable);
    general->Clear();
    // D is the kind of code that fills the classification popup, which shows the rest, "CL1". It
    // has to be written before the window builds its list.
    general->SetTextFromString(GeneralFields::Code, "DCL1", 8);
    ASSERT_EQ(general->Write(), noErr);
  }
  std::string code;
  // The account must have no department group, because a group disables the classification popup.
  for (const std::string& candidate : Texts(kAccountTable, AccountFields::Code))
    if (CodeOf(kAccountTable, AccountFields::Code, candidate, AccountFields::Type) == "EX" &&
        TextOf(kAccountTable, AccountFields::Code, candidate, AccountFields::Group).empty())
      code = candidate;
  ASSERT_FALSE(code.empty());
  CAccountForm* window = Open(ByText(kAccountTable, AccountFields::Code, code));
  ASSERT_NE(window, nullptr);
  window->SetPopupText(Item::kClass, "CL1");
  ASSERT_EQ(window->GetPopupText(Item::kClass), "CL1");
  // No rule of its own runs for this item; the hit just marks the account as modified.
  Hit(*window, Item::kClass);
  Hit(*window, Item::kOK);
  EXPECT_EQ(TextOf(kLedgerTable, LedgerFields::Concat, code + "-", LedgerFields::Classification), "CL1");
  ExpectHealthy();
}

// Makes the window by its kind number, 0, and not through OpenAccountWindow, so the factory's
// entry for this window is checked too.
TEST_F(AccountWindowTest, TheWindowFactoryMakesTheAccountWindow) {
  CBureaucrat* made = new_by_enum(0);
  auto* window = dynamic_cast<CAccountForm*>(made);
  // Fails if the factory makes another class of window for this number.
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(recwin_test::OpenOn(*window, 0, FirstOf(kAccountTable, AccountFields::Code, 2)));
  ws.RunUntilIdle();
  EXPECT_EQ(window->formID, kAccountForm);
  EXPECT_FALSE(window->GetTextString(Item::kCode).empty());
  // Writes a picture of the window as PNG only when this environment variable names a file;
  // otherwise the test leaves nothing behind.
  if (const char* keep = std::getenv("BV_ACCOUNT_SCREENSHOT"))
    std::ofstream(keep, std::ios::binary) << host.Screenshot()->EncodePNG();
  window->CancelAndClose();
}

// Modify Records on the Accounts list opens the account window on the highlighted account,
// handed over by the list; the window leaves the list as it was.
TEST_F(AccountWindowTest, ModifyRecordsOnTheAccountsListOpensTheAccountWindow) {
  gModelessRecordWindows = true;
  ASSERT_TRUE(OpenListWindow(12503));
  ws.RunUntilIdle();
  CTabbedFileList* accounts = OpenedListWindow(12503);
  ASSERT_NE(accounts, nullptr);
  // Kept for comparison at the end, when the window has been opened and cancelled and the list
  // must have as many rows as before.
  const std::int32_t rows = accounts->frameOwner->list->Rows();
  ASSERT_GT(rows, 1);
  accounts->frameOwner->list->selection.SelectRow(1, false, true);
  accounts->UpdateMenus();
  accounts->DoCommand(kModifyRecordsCommand);
  ws.RunUntilIdle();
  CAccountForm* window = nullptr;
  // Searches from the object that currently receives commands up through its supervisors, which
  // finds the account window only if it has become the active one.
  for (CBureaucrat* b = gGopher; b && !window; b = b->supervisor) window = dynamic_cast<CAccountForm*>(b);
  ASSERT_NE(window, nullptr) << "no account window came to the front";
  // Loads the record of the row selected above, so that the window's code is compared with that
  // account.
  ASSERT_TRUE(accounts->Record()->LoadAt(1));
  EXPECT_EQ(window->GetTextString(Item::kCode), accounts->Record()->GetFieldString(AccountFields::Code));
  window->CancelAndClose();
  ws.RunUntilIdle();
  EXPECT_EQ(accounts->frameOwner->list->Rows(), rows);
  accounts->Close(false);
  ExpectHealthy();
}

}  // namespace

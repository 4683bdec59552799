// File > Users and Security over the sample: protection switched on makes the master user;
// a user made in the user window with a password and privileges logs in with them (the
// password in any letter case, stored only as its hash, never logged); names and initials
// must be unique; roles are numbered " 00" on and hand their privileges to their users;
// the master user keeps everything; the Change Password window agrees only on equal
// fields and asks before clearing. The windows' looks are kept as golden pictures.
#include "adminwin/users_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "accounting/ledger_posting_records.h"
#include "admin/document_diagnostics.h"
#include "adminwin/password_window.h"
#include "adminwin/privilege_checklist.h"
#include "adminwin/user_window.h"
#include "app/command_dispatch.h"
#include "app/sample_app_test_fixture.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "scriptwin/signing_window.h"
#include "ui/framework/window_factory.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using posting_records::ShortText;
constexpr std::int32_t kUsersCommand = 1005;

// Each test works on the sample document. Some go through the windows (InUsersWindow, NewUser,
// Type), others put log-in records straight into the table with WriteLogin; Login then reads back
// what the table holds.
class UsersWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    // The Users and Security window opens these two by their registered types, so they must be
    // installed before a test presses New User or Signing.
    InstallUserWindowType();
    InstallSigningWindowType();
  }
  void TearDown() override {
    // The current user and their privileges are not members of the fixture; without these resets
    // the next test would start with the last one's login.
    ResetLoginState();
    ResetPrivilegeState();
    SampleAppTest::TearDown();
  }
  const std::vector<AlertRequest>& Alerts() { return TheHeadlessUIPort().Alerts(); }

  // The log-in record named name (loaded), or null.
  OwnedRecord Login(const std::string& name) {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    // Exactly one match is required, so null means either that nobody has the name or that several
    // records share it.
    if (posting_records::SelectText(*login, LoginFields::Name, name) != 1 || !login->LoadAt(0)) return {};
    return login;
  }
  // A log-in record written as it stands in the table.
  void WriteLogin(const std::string& name, const std::string& initials, std::int16_t flags,
                  const std::string& privileges = kAllPrivilegesText, const std::string& role = {}) {
    // Goes past the user window and its checks: nothing here tests for a clash, no password is
    // set, and the caller picks the flags. A test that needs unique names has to supply them
    // itself.
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    login->Clear();
    login->SetTextFromString(LoginFields::Name, name, 32);
    login->SetTextFromString(LoginFields::Initials, initials, 4);
    login->SetTextFromString(LoginFields::Privileges, privileges, 65);
    login->SetTextFromString(LoginFields::Role, role, 4);
    login->SetField(LoginFields::Flags, &flags);
    StSessionTransaction write(kTransAddRecord);
    // A failed ASSERT leaves this helper but not the test that called it; the test then carries on
    // without the record.
    ASSERT_EQ(login->Write(), noErr);
  }
  std::size_t RowOf(CUserForm& user, std::int16_t number) {
    const auto& rows = user.Checklist().Rows();
    for (std::size_t row = 0; row < rows.size(); ++row)
      if (rows[row].number == number) return row;
    // A number that is not listed gives row 0 too, the same as a match in the first row, so pass
    // numbers the checklist holds.
    return 0;
  }
  void Golden(CForm& form, const char* name) {
    // Pending drawing is finished first, so that the picture taken from the window is complete.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, name, "adminwin");
  }
  // Runs Users and Security with act on its window; Done closes it.
  void InUsersWindow(const std::function<void(CSetUsers&)>& act) {
    // The checks inside act run only if the window opens. Without this flag a window that never
    // opened would let the test pass with nothing checked.
    bool shown = false;
    RunAnswering<CSetUsers>(
        [&](CSetUsers& users) {
          shown = true;
          act(users);
          users.HitDefaultButton();  // Done
        },
        VK_ESCAPE, [] { return DispatchAppCommand(kUsersCommand).ran; });
    EXPECT_TRUE(shown) << "the Users and Security window did not open";
  }
  // New User… in the window with fill acting on the user window, which then saves.
  void NewUser(CSetUsers& users, const std::function<void(CUserForm&)>& fill) {
    // The handler is set up before the button is hit, because the user window opens during that
    // hit and has to find its answer waiting.
    WhenFormOpens(kUserForm, 4, [&](CForm& form) {
      auto& user = dynamic_cast<CUserForm&>(form);
      fill(user);
      user.HitDefaultButton();
    });
    users.ItemHit(CSetUsers::B_NEWUSER);
  }
  // Setting the text is followed by the item's hit, through which the form gets to react, for
  // instance by enabling or disabling OK.
  static void Type(CForm& form, std::int16_t item, const std::string& text) {
    form.SetTextString(item, text);
    form.ItemHit(item);
  }
};

TEST_F(UsersWindowTest, AUserAddedInTheWindowLogsInWithTheirPasswordAndPrivileges) {
  // The document must start unprotected, since ticking the protect box is the step that is to
  // create the master user.
  ASSERT_FALSE(gGlobal->Boolean(kBooleanMultiUserPasswords));
  InUsersWindow([&](CSetUsers& users) {
    EXPECT_FALSE(users.GetPane(CSetUsers::L_USERS)->IsVisible()) << "no users while unprotected";
    users.SetChecked(CSetUsers::C_PROTECT, true);
    users.ItemHit(CSetUsers::C_PROTECT);
    ASSERT_NE(users.List(), nullptr);
    EXPECT_EQ(users.List()->list->Rows(), 1) << "the master user";
    EXPECT_EQ(PStrToString(gUserName), "Admin") << "who is the current user";
    Golden(users, "users_window");
    NewUser(users, [&](CUserForm& user) {
      EXPECT_FALSE(user.GetPane(CUserForm::B_OK)->active) << "no name yet";
      Type(user, CUserForm::E_NAME, "Bea");
      Type(user, CUserForm::E_INITIALS, "bea");
      Type(user, CUserForm::E_PASS, "Quill");
      // "Quil" is the start of "Quill", so a comparison that stopped at the shorter text would
      // wrongly enable OK.
      Type(user, CUserForm::E_PASS2, "Quil");
      EXPECT_FALSE(user.GetPane(CUserForm::B_OK)->active) << "the two passwords differ";
      Type(user, CUserForm::E_PASS2, "Quill");
      EXPECT_TRUE(user.GetPane(CUserForm::B_OK)->active);
      // A new user holds everything: Administration goes, and Purchases but its orders.
      user.Checklist().Toggle(RowOf(user, kAdministrationPrivilege));
      // The heading goes first and takes its items with it; toggling the one item afterwards puts
      // purchase orders back.
      user.Checklist().Toggle(RowOf(user, kPurchasesPrivilege));
      user.Checklist().Toggle(RowOf(user, kEnterPurchaseOrdersPrivilege));
      user.ItemHit(CUserForm::L_PRIVILEGES);
      Golden(user, "user_window");
    });
    EXPECT_EQ(users.List()->list->Rows(), 2);
    // The computed columns: each user's privilege summary, and who is logged in.
    CRecordList& list = *users.List()->list;
    for (std::int32_t row = 0; row < list.Rows(); ++row) {
      // Rows are told apart by the name in column 1 and not by their position, so the check does
      // not depend on the sort order.
      const std::string name = list.GetText(row, 1);
      SCOPED_TRACE(name);
      if (name == "Admin") {
        EXPECT_EQ(list.GetText(row, 4), "Master Administrator 100% (No password set!) ");
        EXPECT_EQ(list.GetText(row, 5), "You are logged in as this user");
      } else {
        EXPECT_NE(list.GetText(row, 4).find('%'), std::string::npos);
        EXPECT_EQ(list.GetText(row, 4).find("Administrator"), std::string::npos);
        EXPECT_EQ(list.GetText(row, 5), "");
      }
    }
  });
  EXPECT_TRUE(gGlobal->Boolean(kBooleanMultiUserPasswords));

  OwnedRecord bea = Login("Bea");
  ASSERT_TRUE(bea);
  const std::string stored = ShortText(*bea, LoginFields::Password);
  EXPECT_EQ(stored, HashPasswordMD5Hex("QUILL")) << "the hash of the upper-cased password, never the password";
  // Write access was never touched in the window, so it must still be there from a new user's
  // defaults; the three checks after it follow the toggles made above.
  EXPECT_TRUE(static_cast<CLogin*>(bea.get())->HoldsPrivilege(kWriteAccessPrivilege));
  EXPECT_TRUE(static_cast<CLogin*>(bea.get())->HoldsPrivilege(kEnterPurchaseOrdersPrivilege));
  EXPECT_FALSE(static_cast<CLogin*>(bea.get())->HoldsPrivilege(kAdministratorPrivilege));
  EXPECT_FALSE(static_cast<CLogin*>(bea.get())->HoldsPrivilege(kAdministrationPrivilege));
  EXPECT_EQ(PStrToString(gUserName), "Admin") << "adding a user leaves the current one";

  // Bea logs in, in any letter case, and holds what was ticked.
  ResetLoginState();
  // "qUILL" upper-cases to "QUILL", the text whose hash was stored, so it must match. The reset
  // before it drops Admin's login, and the credentials are set first because LoginToDocument takes
  // no arguments.
  SetLoginCredentials("Bea", "qUILL");
  EXPECT_NO_THROW(LoginToDocument());
  EXPECT_EQ(PStrToString(gUserName), "Bea");
  // The checks above read Bea's record; these ask for the rights of the user now logged in, which
  // shows that the login took them over.
  EXPECT_TRUE(CheckPrivilege(kEnterPurchaseOrdersPrivilege, true));
  EXPECT_FALSE(CheckPrivilege(kAdministratorPrivilege, true));
  ResetLoginState();
  SetLoginCredentials("Bea", "Quil");
  EXPECT_THROW(LoginToDocument(), Exception) << "a wrong password is refused";

  // The password is in no log line.
  std::ifstream log(LogFilePath());
  // Read after the user was saved and both logins were tried, so that a line written by any of
  // these steps is searched.
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged.find("Quill"), std::string::npos);
  EXPECT_EQ(RunDocumentDiagnostics(true).find("ERROR"), std::string::npos);
}

TEST_F(UsersWindowTest, NamesAndInitialsMustBeUnique) {
  WriteLogin("Admin", "adm", std::int16_t(kLoginMasterFlag));
  WriteLogin("clerk", "clk", 0);
  OwnedRecord admin = Login("Admin");
  ASSERT_TRUE(admin);
  const auto adminSequence = RawValue<std::int32_t>(*admin, LoginFields::SequenceNumber);
  // Sequence 0 matches no stored record, so every record counts as a possible clash. "ADMIN" with
  // "xx" fails on the name alone and "Bo" with "CLK" on the initials alone, both regardless of
  // letter case. A role may leave its initials empty. The last case passes because the clashing
  // record is Admin's own, known by its sequence number. An empty refusal means that the pair is
  // accepted.
  const struct {
    std::int32_t sequence;
    const char* name;
    const char* initials;
    bool role;
    const char* refusal;
  } cases[] = {
      {0, "", "bo", false, "User name and initials must be supplied"},
      {0, "Bo", "", false, "User name and initials must be supplied"},
      {0, "ADMIN", "xx", false, "User Name and initials must be unique"},
      {0, "Bo", "CLK", false, "User Name and initials must be unique"},
      {0, "AdM", "zz", false, "User Name and initials must be unique"},
      {0, "Bo", "bo", false, ""},
      {0, "Managers", "", true, ""},
      {adminSequence, "Admin", "adm", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.initials);
    EXPECT_EQ(LoginClash(c.sequence, c.name, c.initials, c.role), c.refusal);
  }
}

TEST_F(UsersWindowTest, RolesAreNumberedAfterTheHighestAndHandTheirPrivilegesToTheirUsers) {
  EXPECT_EQ(NextRoleInitials(), " 00");
  WriteLogin("Clerks", " 00", kLoginRoleFlag);
  WriteLogin("Buyers", " 05", kLoginRoleFlag);
  // One more than the highest, 05 + 1 = 06: the unused numbers 01 to 04 are not filled in.
  EXPECT_EQ(NextRoleInitials(), " 06");
  WriteLogin("Last", " 99", kLoginRoleFlag);
  EXPECT_EQ(NextRoleInitials(), "") << "no fourth character for a 101st role";

  // A user of the role takes the role's privileges when they change.
  const std::string purchases = [] {
    // The text comes from the checklist so that it has the form a role is saved with. The check on
    // Cy means something only while it differs from kAllPrivilegesText, which both users start
    // with.
    CPrivilegeChecklist list;
    list.Load("", false);
    return list.PrivilegeText(true);
  }();
  WriteLogin("Cy", "cy", 0, kAllPrivilegesText, " 05");
  WriteLogin("Di", "di", 0, kAllPrivilegesText, " 00");
  EXPECT_TRUE(SpreadRolePrivileges(" 05", purchases).empty());
  // Login loads the record afresh, so this sees what was written to the table. Cy belongs to role
  // " 05" and changes; Di belongs to " 00" and must not.
  EXPECT_EQ(ShortText(*Login("Cy"), LoginFields::Privileges), purchases);
  EXPECT_EQ(ShortText(*Login("Di"), LoginFields::Privileges), kAllPrivilegesText) << "another role's user";
}

TEST_F(UsersWindowTest, ARoleSavedInTheWindowHasNoPasswordAndItsUserKeepsTheirWriteAccess) {
  // Builds a protected document without the window: a master user, the protection flag, and full
  // rights for the test itself, so that Users and Security opens with its list and buttons in use.
  WriteLogin("Admin", "adm", std::int16_t(kLoginMasterFlag));
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  GrantAllPrivileges();
  InUsersWindow([&](CSetUsers& users) {
    NewUser(users, [&](CUserForm& user) {
      user.SetPopupItem(CUserForm::M_TYPE, CUserForm::kRole);
      // The hit on the type popup is what switches the form to its role layout, so it comes before
      // the checks on that layout and before the name. No initials are typed: the role is numbered
      // on saving.
      user.ItemHit(CUserForm::M_TYPE);
      EXPECT_TRUE(user.RoleLayout());
      EXPECT_EQ(user.GetTextString(CUserForm::T_NAME), "Role Name:");
      Type(user, CUserForm::E_NAME, "Buyers");
      // The role: purchases only (every heading off but Purchases).
      for (std::size_t row = 0; row < user.Checklist().Rows().size(); ++row)
        if (!user.Checklist().Rows()[row].IsItem() && user.Checklist().Rows()[row].number != kPurchasesPrivilege &&
            user.Checklist().Rows()[row].ticked)
          user.Checklist().Toggle(row);
    });
    NewUser(users, [&](CUserForm& user) {
      Type(user, CUserForm::E_NAME, "Cy");
      Type(user, CUserForm::E_INITIALS, "cy");
      Type(user, CUserForm::E_PASS, "Ink");
      Type(user, CUserForm::E_PASS2, "Ink");
      // Write access has a box of its own outside the checklist. It is switched off here to show
      // that choosing a role, which does replace the checklist, leaves this setting to the user.
      user.SetChecked(CUserForm::C_WRITE, false);
      user.ItemHit(CUserForm::C_WRITE);
      auto* roles = user.GetPane(CUserForm::M_ROLE);
      ASSERT_NE(roles, nullptr);
      user.SetPopupItem(CUserForm::M_ROLE, 3);  // the first role
      user.ItemHit(CUserForm::M_ROLE);
      EXPECT_FALSE(user.GetPane(CUserForm::L_PRIVILEGES)->IsVisible()) << "a role's privileges are not ticked here";
    });
  });
  OwnedRecord role = Login("Buyers");
  ASSERT_TRUE(role);
  EXPECT_EQ(ShortText(*role, LoginFields::Initials), " 00");
  EXPECT_EQ(ShortText(*role, LoginFields::Password), "*") << "no hash equals it: nobody logs in as a role";
  EXPECT_TRUE(static_cast<CLogin*>(role.get())->IsRole());
  OwnedRecord cy = Login("Cy");
  ASSERT_TRUE(cy);
  // A user is tied to a role by the role's initials, held in the user's own Role field.
  EXPECT_EQ(ShortText(*cy, LoginFields::Role), " 00");
  auto* login = static_cast<CLogin*>(cy.get());
  // The first two answers come from the role Buyers, the third from Cy's own box.
  EXPECT_TRUE(login->HoldsPrivilege(kEnterPurchaseOrdersPrivilege));
  EXPECT_FALSE(login->HoldsPrivilege(kAdministratorPrivilege));
  EXPECT_FALSE(login->HoldsPrivilege(kWriteAccessPrivilege)) << "Cy's own write access";
  ResetLoginState();
  // Even the stored text itself, given as the password, must be refused, as a password is compared
  // by its hash.
  SetLoginCredentials("Buyers", "*");
  EXPECT_THROW(LoginToDocument(), Exception);
  EXPECT_EQ(RunDocumentDiagnostics(true).find("ERROR"), std::string::npos);
}

TEST_F(UsersWindowTest, TheMasterUserCannotBeDeletedNorLosePrivileges) {
  WriteLogin("Admin", "adm", std::int16_t(kLoginMasterFlag));
  WriteLogin("clerk", "clk", 0);
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  GrantAllPrivileges();
  InUsersWindow([&](CSetUsers& users) {
    ASSERT_EQ(users.List()->list->Rows(), 2);
    // The master is selected along with the clerk, so the deletion itself has to pass over it; the
    // selection does not protect it.
    users.List()->list->selection.SelectAll();
    // Queued beforehand, because DeleteUsers asks its question before it returns.
    TheHeadlessUIPort().QueueAnswer(1);  // Delete
    users.DeleteUsers();
    EXPECT_EQ(users.List()->list->Rows(), 1) << "the clerk went, the master stayed";
    users.List()->list->selection.SelectAll();
    WhenFormOpens(kUserForm, 4, [&](CForm& form) {
      // For the master a note stands in place of the checklist and the write access box is
      // disabled, so neither can take a right away.
      EXPECT_FALSE(form.GetPane(CUserForm::L_PRIVILEGES)->IsVisible());
      EXPECT_TRUE(form.GetPane(CUserForm::T_MASTER)->IsVisible());
      EXPECT_FALSE(form.GetPane(CUserForm::C_WRITE)->active);
      form.CancelAndClose();
    });
    users.OpenUsers(false);
  });
  // Looks in the table after the window has closed, as the list's row count alone would not prove
  // that the record is gone.
  EXPECT_FALSE(Login("clerk"));
  EXPECT_TRUE(Login("Admin"));
}

// "Signing…" is offered in a protected document to a user who may sign, and opens the
// Signing window over the document's users.
TEST_F(UsersWindowTest, SigningOpensTheSigningWindowForThoseWhoMaySign) {
  WriteLogin("Admin", "adm", std::int16_t(kLoginMasterFlag));
  WriteLogin("clerk", "clk", 0);
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  GrantAllPrivileges();
  // Sets the protect box and returns whether Signing is then visible. The hit makes the window
  // decide again, so a change of privileges or window types made in between shows up at the next
  // call.
  auto protect = [](CSetUsers& users, bool on) {
    users.SetChecked(CSetUsers::C_PROTECT, on);
    users.ItemHit(CSetUsers::C_PROTECT);
    return users.GetPane(CSetUsers::B_SIGNING)->IsVisible();
  };
  InUsersWindow([&](CSetUsers& users) {
    EXPECT_TRUE(users.GetPane(CSetUsers::B_SIGNING)->IsVisible());
    // Stays at -1 if the Signing window never opens, which sets that case apart from a window with
    // an empty list.
    std::int32_t signingUsers = -1;
    WhenFormOpens(kSigningForm, 4, [&](CForm& form) {
      signingUsers = dynamic_cast<CReportSigning&>(form).Users()->list->Rows();
      form.CancelAndClose();
    });
    users.ItemHit(CSetUsers::B_SIGNING);
    EXPECT_EQ(signingUsers, 2) << "the Signing window did not open over the users";
    EXPECT_FALSE(protect(users, false)) << "an unprotected document is signed for no one";
    // Takes away the rights while protection is on, so that the missing privilege alone can hide
    // the button.
    SetCurrentPrivileges(std::string(64, '0'));
    EXPECT_FALSE(protect(users, true)) << "without the signing privilege";
    // The rights come back before the window type is removed, so that each refusal has a single
    // cause. Reinstalling the type must then bring the button back, which shows that no earlier
    // refusal sticks.
    GrantAllPrivileges();
    RegisterWindowType(kSigningWindowType, nullptr);
    EXPECT_FALSE(protect(users, true)) << "no Signing window in this program";
    InstallSigningWindowType();
    EXPECT_TRUE(protect(users, true));
  });
}

TEST_F(UsersWindowTest, ChangeIsOfferedOnlyForEqualFieldsAndClearingAPasswordAsks) {
  // Shared by all three runs below: each later one starts from the password the one before it
  // left, which is how "kept" and "removed" can be told apart.
  SetPasswordRequest request;
  ASSERT_TRUE(RunAnswering<CSetPwd>(
      [&](CSetPwd& form) {
        // With Verify still empty the two fields differ, so Change must stay disabled until both
        // read "Pencil".
        Type(form, CSetPwd::kNew, "Pencil");
        EXPECT_FALSE(form.GetPane(CSetPwd::kChange)->active);
        Type(form, CSetPwd::kVerify, "Pencil");
        EXPECT_TRUE(form.GetPane(CSetPwd::kChange)->active);
        Golden(form, "change_password");
        form.HitDefaultButton();
      },
      VK_ESCAPE, [&] { return RunSetPassword("clerk", request); }));
  EXPECT_EQ(request.password, "Pencil");
  ws.RunUntilIdle();  // the Escape after the window closed

  // Both fields empty over a set password: asked first; Cancel keeps the window open.
  request.hadPassword = true;
  // Answer 2 is Cancel and answer 1 goes ahead. Each is queued before the window runs, as the
  // question comes up inside HitDefaultButton.
  TheHeadlessUIPort().QueueAnswer(2);
  RunAnswering<CSetPwd>(
      [&](CSetPwd& form) {
        Type(form, CSetPwd::kNew, "");
        form.HitDefaultButton();
        // The form's window is checked inside the handler, while the run is still going; once
        // RunAnswering returns it would be closed either way.
        EXPECT_NE(form.window, nullptr) << "still open";
      },
      VK_ESCAPE, [&] { return RunSetPassword("clerk", request); });
  EXPECT_EQ(request.password, "Pencil") << "kept";
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back().message, "This will remove the password. Do you want to do that?");
  TheHeadlessUIPort().QueueAnswer(1);
  ws.RunUntilIdle();
  // The same steps as the run before, but with the question answered by 1: now the call must
  // report success and the empty text must replace "Pencil".
  EXPECT_TRUE(RunAnswering<CSetPwd>(
      [](CSetPwd& form) {
        Type(form, CSetPwd::kNew, "");
        form.HitDefaultButton();
      },
      VK_ESCAPE,
                                    [&] { return RunSetPassword("clerk", request); }));
  EXPECT_EQ(request.password, "");
}

}  // namespace

// The "Log In" window: in document log-in mode only the name and password fields and the
// options show; OK hands the answers to the log-in and remembers the user name; a password
// kept in the credential store fills in when the user name is left; connecting, the
// method popup chooses between the local network's list and an address typed in, and the
// address, port and choices are remembered.
#include "dialogs/connect_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "dialogs/rollback_window.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "platform/credential_store.h"
#include "platform/window/controls.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

const PrefKeyInfo& Key(const char (&key)[5]) { return *FindPrefKey(MakeFourCharCode(key)); }
std::string PrefText(const char (&key)[5]) {
  return PreferencesOf(*gGlobal).Text(std::size_t(Key(key).offset), std::size_t(Key(key).size));
}
void SetPrefText(const char (&key)[5], const std::string& text) {
  PreferencesOf(*gGlobal).SetText(std::size_t(Key(key).offset), std::size_t(Key(key).size), text);
}
std::int16_t PrefShort(const char (&key)[5]) { return PreferencesOf(*gGlobal).Short(std::size_t(Key(key).offset)); }
void SetPrefShort(const char (&key)[5], std::int16_t value) {
  PreferencesOf(*gGlobal).SetShort(std::size_t(Key(key).offset), value);
}
bool PrefBoolean(const char (&key)[5]) { return PreferencesOf(*gGlobal).Boolean(std::size_t(Key(key).offset)); }

enum : std::int16_t { L_LIST = 2, T_LOCAL, B_OK, E_SERVER = 7, E_PORT = 9, E_USERNAME = 11, C_SHOW = 13,
                      E_PASSWORD, C_KEYCHAIN, C_READONLY, B_OPTIONS, M_METHOD = 20 };

}  // namespace

class ConnectWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    SetPrefText("User", "");
    SetPrefText("Serv", "");
    SetPrefShort("Port", 0);
  }
  bool LogIn(LoginWindowResult& result, const std::function<void(CConnectionForm&)>& act, int key) {
    return RunAnswering<CConnectionForm>(act, key, [&] { return RunDocumentLoginWindow("Books.bv", result); });
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(item | kItemHitBit)); }
};

TEST_F(ConnectWindowTest, DocumentLogInAsksForNameAndPasswordAndRemembersTheName) {
  SetPrefText("User", "Jo");
  LoginWindowResult result;
  bool checked = false;
  EXPECT_TRUE(LogIn(
      result,
      [&](CConnectionForm& form) {
        EXPECT_EQ(form.GetTextString(T_LOCAL), "Log in to \xE2\x80\x9C" "Books.bv\xE2\x80\x9D");
        for (std::int16_t hidden : {L_LIST, M_METHOD, E_SERVER, E_PORT, C_SHOW, C_READONLY, C_KEYCHAIN})
          EXPECT_FALSE(form.GetPane(hidden)->shown) << hidden;
        EXPECT_EQ(form.GetTextString(E_USERNAME), "Jo");
        // The fields below the list's area move up by its height and margins.
        EXPECT_EQ(form.GetPane(E_USERNAME)->vEncl, 224 - 140);
        EXPECT_TRUE(form.GetPane(B_OK)->active);
        form.SetTextString(E_PASSWORD, "secret");
        // The password shows as bullets until "Don't Hide Password" is ticked.
        const Hwnd password = form.GetPane(E_PASSWORD)->hwnd;
        EXPECT_EQ(ws.GetStyle(password) & (ES_PASSWORD | ES_MULTILINE), ES_PASSWORD);
        Hit(form, B_OPTIONS);
        form.SetChecked(C_SHOW, true);
        Hit(form, C_SHOW);
        EXPECT_EQ(ws.GetStyle(password) & ES_PASSWORD, 0u);
        EXPECT_TRUE(form.GetPane(C_READONLY)->shown);
        form.SetChecked(C_READONLY, true);
        checked = true;
      },
      VK_RETURN));
  EXPECT_TRUE(checked);
  EXPECT_EQ(result.userName, "Jo");
  EXPECT_EQ(result.password, "secret");
  EXPECT_TRUE(result.readOnly);
  EXPECT_FALSE(result.saveCredential);
  EXPECT_EQ(PrefText("User"), "Jo");
  EXPECT_TRUE(LastConnectionAnswers().password.empty()) << "the password is not kept after the hand-over";

  // A known user is proposed; Cancel hands nothing over.
  LoginWindowResult known;
  known.userName = "Ann";
  known.password = "stale";
  EXPECT_FALSE(LogIn(
      known, [](CConnectionForm& form) { EXPECT_EQ(form.GetTextString(E_USERNAME), "Ann"); }, VK_ESCAPE));
  EXPECT_TRUE(known.password.empty());
  EXPECT_EQ(PrefText("User"), "Jo");
}

TEST_F(ConnectWindowTest, LeavingTheUserNameFillsAKeptPassword) {
  CCredentialStore(CredentialsFilePath()).StoreCredential(CredentialTarget("Ann", "Books.bv"), "kept");
  LoginWindowResult result;
  EXPECT_TRUE(LogIn(
      result,
      [](CConnectionForm& form) {
        form.SetTextString(E_USERNAME, "Ann");
        form.DoCommand(std::int32_t(E_USERNAME | kLeaveFieldBits));
        EXPECT_EQ(form.GetTextString(E_PASSWORD), "kept");
      },
      VK_RETURN));
  EXPECT_EQ(result.userName, "Ann");
  EXPECT_EQ(result.password, "kept");
  CCredentialStore(CredentialsFilePath()).DeleteCredential(CredentialTarget("Ann", "Books.bv"));
}

TEST_F(ConnectWindowTest, ConnectingByAddressRemembersServerPortAndChoices) {
  bool opened = false;
  EXPECT_TRUE(RunAnswering<CConnectionForm>(
      [&](CConnectionForm& form) {
        opened = true;
        // The window takes the size of its hidden options (not the nothing its size limits
        // gave before they were set).
        Rect frame;
        form.window->GetFrame(frame);
        EXPECT_GE(frame.Height(), 300);
        EXPECT_GE(frame.Width(), 400);
        // An unset port shows (and is stored as) the standard one.
        EXPECT_EQ(form.GetLong(E_PORT), 6674);
        EXPECT_EQ(PrefShort("Port"), 6674);
        // The local network's list: nothing chosen, nothing to log in to.
        EXPECT_EQ(form.Method(), ConnectMethod::kLocalNetwork);
        EXPECT_TRUE(form.GetPane(L_LIST)->shown);
        EXPECT_FALSE(form.GetPane(E_SERVER)->shown);
        EXPECT_FALSE(form.GetPane(B_OK)->active);
        form.SetPopupItem(M_METHOD, 2);
        Hit(form, M_METHOD);
        EXPECT_FALSE(form.GetPane(L_LIST)->shown);
        EXPECT_TRUE(form.GetPane(E_SERVER)->shown);
        EXPECT_TRUE(form.GetPane(B_OK)->active);
        form.SetTextString(E_SERVER, "books.example");
        form.SetLong(E_PORT, 7001);
        form.SetTextString(E_USERNAME, "Ann");
        form.SetTextString(E_PASSWORD, "pw");
      },
      VK_RETURN, [] { return RunConnectionWindow(ConnectionMode::kConnect, ""); }));
  EXPECT_TRUE(opened);
  EXPECT_EQ(PrefText("Serv"), "books.example");
  EXPECT_EQ(PrefShort("Port"), 7001);
  EXPECT_TRUE(PrefBoolean("manc"));
  EXPECT_EQ(PrefText("User"), "Ann");
  EXPECT_EQ(LastConnectionAnswers().serverDisplayName, "books.example");
  EXPECT_EQ(LastConnectionAnswers().password, "pw");
}

// The local network's list: a server found (taken from discovery's queue) is listed once by its text, a click fills the
// address, port and log-in fields from its entry's flags, and OK takes the row's TLS and
// keeps a Vaulthaven server's user apart.
TEST_F(ConnectWindowTest, ListedServersFillTheAddressAndFlags) {
  SetPrefText("VHus", "");
  bool opened = false;
  EXPECT_TRUE(RunAnswering<CConnectionForm>(
      [&](CConnectionForm& form) {
        opened = true;
        // A server the browse resolved reaches the list on the window's idle call.
        DiscoveredService found;
        found.instance = "Duvi";
        const std::uint8_t address[4] = {10, 0, 0, 5};
        std::copy(address, address + 4, found.address);
        found.port = 6700;
        found.txt = "<service company_name=\"Duvi\" host=\"srv2\" require_login=\"false\"/>";
        QueueResolvedService(found);
        std::uint32_t wanted = kIdleWantsNothing;
        form.Dawdle(wanted);
        form.AddDiscoveredServer({"Copy\t10.0.0.9:6700\tO0-", "Duvi on srv"}, false);  // its text is listed
        form.AddDiscoveredServer({"Farm\t10.0.0.6:6674\tV1s", "Farm on srv3"}, false);
        EXPECT_EQ(form.List()->rows, (std::vector<std::string>{"Duvi on srv2", "Farm on srv3"}));
        EXPECT_FALSE(form.GetPane(B_OK)->active);
        form.SelectRow(0);
        Hit(form, L_LIST);
        EXPECT_TRUE(form.GetPane(B_OK)->active);
        EXPECT_FALSE(form.GetPane(E_USERNAME)->active) << "no log-in needed";
        EXPECT_EQ(form.GetTextString(E_SERVER), "10.0.0.5");
        EXPECT_EQ(form.GetLong(E_PORT), 6700);
        // The server going away takes its row; the last row moves into its place.
        form.RemoveDiscoveredServer("Duvi");
        EXPECT_EQ(form.List()->rows, (std::vector<std::string>{"Farm on srv3"}));
        form.SelectRow(0);
        Hit(form, L_LIST);
        EXPECT_TRUE(form.GetPane(E_USERNAME)->active);
        EXPECT_EQ(form.GetTextString(E_SERVER), "10.0.0.6");
        form.SetTextString(E_USERNAME, "vic");
        form.SetTextString(E_PASSWORD, "pw");
        // With Ctrl held every server is listed, its address shown after its text.
        form.AddDiscoveredServer({"Farm\t10.0.0.6:6674\tV1s", "Farm on srv3"}, true);
        EXPECT_EQ(form.List()->rows.back(), "Farm on srv3 10.0.0.6:6674");
        form.SelectRow(0);
      },
      VK_RETURN, [] { return RunConnectionWindow(ConnectionMode::kConnect, ""); }));
  EXPECT_TRUE(opened);
  EXPECT_TRUE(LastConnectionAnswers().useTLS);
  EXPECT_EQ(LastConnectionAnswers().serverDisplayName, "Farm on srv3");
  EXPECT_EQ(PrefText("VHus"), "vic");
  EXPECT_EQ(PrefText("User"), "") << "a Vaulthaven server's user is kept apart";
  EXPECT_EQ(PrefText("Serv"), "10.0.0.6");
}

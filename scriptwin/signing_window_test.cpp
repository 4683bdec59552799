// File > Signing... over the sample with users: a report signed in the window for a clerk
// who holds no privileges runs for the clerk where it was refused before, and is refused
// again once the file changes or the document's signatures are revoked; Check Signature
// names the signed users; the buttons follow the selections; the Upload tab needs a server.
#include "scriptwin/signing_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

#include "admin/document_diagnostics.h"
#include "app/command_dispatch.h"
#include "app/sample_app_test_fixture.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reports/run/report_signatures.h"
#include "scriptwin/signing_window_files.h"
#include "storage/plugin_folders.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "storage/x_data_file.h"

namespace {

constexpr std::int32_t kSigningCommand = 111;

// The smallest report that serves here, a single heading part. Its text is what a test changes to
// make the file differ from the one that was signed.
CReportDocument Report(const std::string& heading) {
  CReportDocument report;
  CRGPart part;
  part.partKind = kPartHeading;
  part.SetSpecText(heading);
  report.parts = {part};
  return report;
}

// Keeps one real report file in the custom Reports folder and two logins, a master and a clerk
// without privileges. Tests sign the file through the window or directly and then run it as the
// clerk, switching the current user by setting the login state without a password.
class SigningWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    // The folders have to be set up before the report's path can be asked for and the file saved.
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    report = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString() + "/Sales.crep";
    ASSERT_EQ(SaveReportFile(Report("Sales Report"), report), noErr);
    WriteLogin("Admin", "ADM", kLoginMasterFlag);
    WriteLogin("clerk", "clk", 0);
    // The window opens only while this flag is on; the last test turns it off to see the refusal.
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
    // Tests start as a user who may sign, since both the window and SignFileForUsers ask for the
    // privilege.
    LogIn("Admin", kAllPrivilegesText);
  }
  void TearDown() override {
    std::filesystem::remove(report);
    // Login, privileges, the password flag and the folders outlive a single test, so each is put
    // back before the sample itself is taken down.
    ResetLoginState();
    ResetPrivilegeState();
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
    ResetPlugInFolders();
    SampleAppTest::TearDown();
  }
  static void WriteLogin(const std::string& name, const std::string& initials, std::uint16_t flags) {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    login->Clear();
    login->SetTextFromString(LoginFields::Name, name, 32);
    login->SetTextFromString(LoginFields::Initials, initials, 4);
    // SetField reads the value through a pointer, so the flags are first put into a variable of
    // the field's signed 16-bit type.
    const std::int16_t stored = static_cast<std::int16_t>(flags);
    login->SetField(LoginFields::Flags, &stored);
    // The transaction covers the write and ends with this scope.
    StSessionTransaction write(kTransAddRecord);
    ASSERT_EQ(login->Write(), noErr);
  }
  static void LogIn(const std::string& user, const std::string& privileges) {
    StringToPStr(user, gUserName);
    SetCurrentPrivileges(privileges);
  }
  // Whether the clerk, who holds no privilege, may run the report: the run's answer.
  bool ClerkMayRun() {
    LogIn("clerk", std::string(64, '0'));
    // Asked separately from the run below, so that a check and a run that disagree about the same
    // file are noticed.
    const bool signedForClerk = IsPathSignedForUser(report, nullptr, true);
    ReportRequest request;
    // The report is run into a string, so the test needs neither a printer nor a window for it.
    request.destination = kReportTextInMemory;
    std::string output;
    request.output = &output;
    RunReportDocument(report, &request, nullptr);
    EXPECT_EQ(signedForClerk, request.result != kReportRunRefused) << "the run and the check agree";
    // Back to the administrator, because the tests go on to open the window or sign after this.
    LogIn("Admin", kAllPrivilegesText);
    return request.result != kReportRunRefused;
  }
  const std::vector<AlertRequest>& Alerts() { return TheHeadlessUIPort().Alerts(); }

  // Runs File > Signing... with act on its window, then Close.
  void InSigningWindow(const std::function<void(CReportSigning&)>& act) {
    // The expectations in act run only if the window opens. Without this flag a window that stayed
    // shut would let the test pass unnoticed.
    bool shown = false;
    RunAnswering<CReportSigning>(
        [&](CReportSigning& signing) {
          shown = true;
          act(signing);
        },
        VK_ESCAPE, [] { return DispatchAppCommand(kSigningCommand).ran; });
    EXPECT_TRUE(shown) << "the Signing window did not open";
  }
  // Highlights the tree's row of the named file and the named user (none when empty), each
  // clicked as a user clicks it, so that the lists draw what they hold.
  void Choose(CReportSigning& signing, const std::string& file, const std::string& user) {
    CSigningTreePane& tree = *signing.Tree();
    // Starts from nothing, so that a file highlighted by an earlier call does not stay in the
    // selection.
    tree.selection.SelectNone();
    tree.Refresh();
    for (std::int32_t row = 0; row < tree.Rows(); ++row)
      if (tree.nodes.Node(row + 1).text == file) ClickRow(tree, row);
    CRecordList& users = *signing.Users()->list;
    users.selection.SelectNone();
    users.Refresh();
    // The order of the logins is not assumed: rows are clicked in turn until the highlighted users
    // are exactly the wanted one. An empty name clicks nothing and leaves the list without a
    // highlight.
    for (std::int32_t row = 0; !user.empty() && row < users.Rows(); ++row) {
      ClickRow(users, row);
      if (signing.HighlightedUsers() == std::vector<std::string>{user}) break;
    }
    // Clearing a selection in code is no click, so this brings the buttons up to date even when no
    // user row was clicked.
    signing.ItemHit(CReportSigning::L_USERS);
  }
  void ClickRow(CListPane& list, std::int32_t row) {
    const Rect place = list.RowRect(row);
    // Aims at the middle of the row's height, 20 to the right of its left edge, in the screen
    // coordinates that the host expects.
    const Point at = list.LocalToScreen({place.left + 20, (place.top + place.bottom) / 2});
    host.AdvanceClock(1000);  // apart from the click before, not a double click
    host.Click(at);
    // Lets the window handle the click before the caller looks at the selection.
    ws.RunUntilIdle();
  }
  // The signature entries of the report, in slot order.
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    Owned<CXDataFile> file(new CXDataFile(report.c_str()));
    EXPECT_EQ(file->ReadResourceMap(kCustomReportType), noErr);
    // Reads as the signing code does, from 0 to the first missing number, so a removed entry still
    // shows up in the result.
    for (std::int16_t id = 0; file->GetResource(MakeFourCharCode("Priv"), id); ++id) {
      Str255 entry = {0};
      file->GetPStringResource(MakeFourCharCode("Priv"), id, entry);
      entries.push_back(PStrToString(entry));
    }
    return entries;
  }

  std::string report;
};

// Follows one file through refusal, signing, a successful run and a change to its content. The
// check and the run have to agree at each of these stages.
TEST_F(SigningWindowTest, SignedForTheClerkTheReportRunsUntilItChanges) {
  ASSERT_FALSE(ClerkMayRun()) << "unsigned";
  InSigningWindow([&](CReportSigning& signing) {
    // Nodes count from 1, so this is the first root, named after its folder.
    EXPECT_EQ(signing.Tree()->nodes.Node(1).text, "Reports");
    Choose(signing, "Sales.crep", "clerk");
    ASSERT_EQ(signing.HighlightedPaths(), std::vector<std::string>{"Reports\\Sales.crep"});
    EXPECT_TRUE(signing.GetPane(CReportSigning::B_SIGN)->active);
    signing.ItemHit(CReportSigning::B_SIGN);
    // Drops the alerts so far, so that the one counted below comes from B_CHECK.
    TheHeadlessUIPort().Reset();
    signing.ItemHit(CReportSigning::B_CHECK);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].message, "File is signed for use with this document by the following users:");
    EXPECT_EQ(Alerts()[0].detail, "clerk.\r\rIt can also be used by any user who holds signing privileges.");
  });
  EXPECT_TRUE(ClerkMayRun()) << "signed for the clerk";
  ASSERT_EQ(Entries().size(), 1u);
  // A search from position 0 that answers 0 means the entry starts with this text: the user, the
  // document's identity and the k1: mark, parted by tabs.
  EXPECT_EQ(Entries()[0].rfind("clerk\t" + gGlobal->Text("guid") + "\tk1:", 0), 0u) << "keyed by the document";

  // Another tool changes the heading in place, keeping the signature.
  {
    Owned<CXDataFile> file(new CXDataFile(report.c_str()));
    ASSERT_EQ(file->ReadResourceMap(kCustomReportType), noErr);
    // Only the report's objects in the map are replaced. The entry made for the old heading stays,
    // and its checksum no longer fits.
    WriteReportObjects(*file->resourceMap, Report("Sales Report (edited)"));
    ASSERT_EQ(file->WriteResourceMap(kCustomReportType), noErr);
  }
  EXPECT_FALSE(ClerkMayRun()) << "a changed file voids its signature";
  InSigningWindow([&](CReportSigning& signing) {
    // A file alone is enough, as B_CHECK does not look at the users.
    Choose(signing, "Sales.crep", "");
    TheHeadlessUIPort().Reset();
    signing.ItemHit(CReportSigning::B_CHECK);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].message, "Not signed");
  });
  // Signing and editing must leave nothing that the document's own diagnostics report as an error.
  const std::string diagnosis = RunDocumentDiagnostics(true);
  EXPECT_EQ(diagnosis.find("ERROR"), std::string::npos) << diagnosis;
}

// Watches the entry numbers through signing, signing again, unsigning and signing once more.
TEST_F(SigningWindowTest, SigningAgainRewritesTheEntryAndUnsigningKeepsItsSlot) {
  const std::vector<std::string> clerk = {"clerk"};
  auto sign = [&](bool on) {
    std::int32_t written = 0;
    EXPECT_EQ(SignFileForUsers(report, clerk, on, written), ESigningResult::kDone);
    return written;
  };
  // Takes entry 0 for everyone, so the clerk's first signature becomes entry 1 and a mix-up of the
  // two would show.
  ASSERT_TRUE(AddSignature(report, "@"));
  EXPECT_EQ(sign(true), 1);
  EXPECT_EQ(sign(true), 1);
  const std::string entry = Entries().at(1);
  // Comparing the whole list also proves that the second signing added nothing.
  EXPECT_EQ(Entries(), (std::vector<std::string>{Entries()[0], entry})) << "one entry for the clerk";
  EXPECT_EQ(SignedUsersText(report), "clerk") << "the everyone entry is not listed";
  // Zero, because only signatures made are counted, not entries removed.
  EXPECT_EQ(sign(false), 0);
  EXPECT_EQ(Entries().at(1), "*\t*\t0");
  EXPECT_EQ(sign(true), 1);
  // The removed entry names the user *, so it is not taken for the clerk's and the new one goes to
  // number 2. Its text equals the earlier entry, since file, user and document are the same.
  EXPECT_EQ(Entries(), (std::vector<std::string>{Entries()[0], "*\t*\t0", entry})) << "a removed slot is never reused";

  std::int32_t written = 0;
  EXPECT_EQ(SignFileForUsers(report + ".missing", clerk, true, written), ESigningResult::kUnreadable);
}

TEST_F(SigningWindowTest, RevokeAllVoidsEverySignatureWithoutTouchingTheFiles) {
  std::int32_t written = 0;
  ASSERT_EQ(SignFileForUsers(report, {"clerk"}, true, written), ESigningResult::kDone);
  ASSERT_TRUE(ClerkMayRun());
  // Kept to show that revoking works through the identity alone.
  const std::vector<std::string> before = Entries();
  const std::string identity = gGlobal->Text("guid");
  InSigningWindow([&](CReportSigning& signing) {
    TheHeadlessUIPort().Reset();
    signing.ItemHit(CReportSigning::B_UNSIGNALL);  // answered Cancel
    EXPECT_EQ(gGlobal->Text("guid"), identity);
    // Answer 1 is the first button, Revoke.
    TheHeadlessUIPort().QueueAnswer(1);
    signing.ItemHit(CReportSigning::B_UNSIGNALL);
    ASSERT_FALSE(Alerts().empty());
    // The question comes before this message in the list of alerts, so the last one is looked at.
    EXPECT_EQ(Alerts().back().message, "Signatures revoked");
  });
  EXPECT_NE(gGlobal->Text("guid"), identity);
  EXPECT_EQ(Entries(), before);
  EXPECT_FALSE(ClerkMayRun());
}

TEST_F(SigningWindowTest, ButtonsFollowTheSelectionsAndUploadNeedsAServer) {
  InSigningWindow([&](CReportSigning& signing) {
    auto enabled = [&](std::int16_t item) { return signing.GetPane(item)->active; };
    // One case for each mix of file and user. The folder row Reports can be signed but not
    // checked, which tells the two rules apart.
    struct Case {
      const char* file;
      const char* user;
      bool check, sign;
    } cases[] = {{"", "", false, false}, {"Sales.crep", "", true, false}, {"Reports", "clerk", false, true},
                 {"Sales.crep", "clerk", true, true}};
    for (const Case& c : cases) {
      Choose(signing, c.file, c.user);
      EXPECT_EQ(enabled(CReportSigning::B_CHECK), c.check) << c.file << " / " << c.user;
      EXPECT_EQ(enabled(CReportSigning::B_SIGN), c.sign) << c.file << " / " << c.user;
      EXPECT_EQ(enabled(CReportSigning::B_UNSIGN), c.sign) << c.file << " / " << c.user;
    }
    TheHeadlessUIPort().Reset();
    // Sets the tab and then reports the hit, as setting the value alone does not run the switch.
    signing.SetControlValue(CReportSigning::L_TABS, 2);
    signing.ItemHit(CReportSigning::L_TABS);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].message, "Not connected to a Vaulthaven Server");
    // The refused switch has put the control back to the first tab.
    EXPECT_FALSE(signing.UploadTab());
    EXPECT_TRUE(signing.GetPane(CReportSigning::B_SIGN)->IsVisible());
    EXPECT_FALSE(signing.GetPane(CReportSigning::B_UPLOADALL)->IsVisible());
    // The refused switch filled the tree again, so file and user are highlighted anew for the
    // picture.
    Choose(signing, "Sales.crep", "clerk");
    // Lets pending drawing finish before the window's image is taken.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(signing.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "signing_window", "scriptwin");
  });
}

TEST_F(SigningWindowTest, CopyIntoFolderPlacesAFileByItsTypeAndReplacesOneOfTheSameName) {
  // Lies beside the custom folders and not in one, so the sources do not appear among the roots
  // that the Sign tab lists.
  const std::string source = PlugInFolderSpec(PlugInFolder::CustomRoot).GetPathString() + "/incoming";
  std::filesystem::create_directories(source);
  struct Case {
    const char* name;
    PlugInFolder folder;
  } cases[] = {{"Sales.crep", PlugInFolder::CustomReports},
               {"Invoice.invc", PlugInFolder::CustomForms},
               {"Notes.txt", PlugInFolder::CustomScripts}};
  for (const Case& c : cases) {
    const std::string from = source + "/" + c.name;
    std::ofstream(from, std::ios::binary) << "new bytes of " << c.name;
    // Starts at a value other than 0, so that a success has to set it.
    int error = -1;
    const std::string copied = CopyIntoPluginFolder(from, 0, error);
    EXPECT_EQ(error, 0) << c.name;
    EXPECT_EQ(copied, PlugInFolderSpec(c.folder).GetPathString() + "/" + c.name);
    std::ifstream in(copied, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("new bytes of ") + c.name)
        << "an existing file of that name is replaced";
  }
  // The copied report is revealed and selected when the tree is filled again.
  CHierList tree;
  const std::int32_t node = FillPluginList(tree, false, report);
  // Node 0 would mean that the file was not listed.
  ASSERT_GT(node, 0);
  EXPECT_EQ(tree.GetRowPath(tree.RowOfNode(node)), "Reports\\Sales.crep");
  int error = 0;
  // A source that does not exist gives no path and an error other than 0.
  EXPECT_EQ(CopyIntoPluginFolder(source + "/missing.crep", 0, error), "");
  EXPECT_NE(error, 0);
  std::filesystem::remove_all(source);
  // The report is left to TearDown, which removes it.
  for (const Case& c : cases)
    if (c.folder != PlugInFolder::CustomReports) std::filesystem::remove(PlugInFolderSpec(c.folder).GetPathString() + "/" + c.name);
  // Upload One names a row below the custom plug-ins folder with ':' between names.
  EXPECT_EQ(SigningUploadPath("Brantovale Custom Plug-Ins\\Reports\\Sales.crep"), "Reports:Sales.crep");
  EXPECT_EQ(SigningUploadPath("Brantovale Custom Plug-Ins"), "");
}

// The two refusals differ: without user accounts the command does not run, while a user who lacks
// the privilege is marked as refused. Each raises exactly one alert.
TEST_F(SigningWindowTest, WithoutUsersOrThePrivilegeTheWindowDoesNotOpen) {
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(DispatchAppCommand(kSigningCommand).ran);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message, "User access control required");
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  LogIn("clerk", std::string(64, '0'));
  TheHeadlessUIPort().Reset();
  const AppCommandOutcome refused = DispatchAppCommand(kSigningCommand);
  EXPECT_TRUE(refused.refused);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message, "Privileged operation");
}

}  // namespace

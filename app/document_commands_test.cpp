// The File menu's document commands on real documents in a scratch folder, with the
// dialogs' and alerts' answers scripted: New with the set-up assistant cancelled or
// accepted, Save (the work goes back into the document file, byte for byte), Revert, Open
// of a file that is no document, the failure codes of an open and their alerts, and a
// second process that tries the document while it is open here.
#include "app/document_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "accounting/gst_stamp_repair.h"
#include "accounting/recurring_transactions.h"
#include "admin/utf8_conversion.h"
#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "documents/document_backup.h"
#include "documents/document_hooks.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/old_document_conversion.h"
#include "documents/older_document_maker_test_util.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "documents/upgrade_on_open.h"
#include "export/xml/document_xml_dump.h"
#include "foundation/exceptions.h"
#include "foundation/helper_script.h"
#include "foundation/pstring.h"
#include "dialogs/code_cache.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/selection.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_host_services.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "server/server_document_test_util.h"
#include "storage/deferred_working_copy.h"
#include "storage/session_rollback.h"
#include "storage/x_data_file.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using document_test::DocumentTest;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sNewPath;
bool sAssistantAccepts = false;
int sAssistantRuns = 0;

class DocumentCommandsTest : public DocumentTest {
 protected:
  StTestParser parser;  // the program's parser, made afresh for each test
  void SetUp() override {
    DocumentTest::SetUp();
    sAssistantRuns = 0;
    sNewPath = path;
    static const DocumentCommandPrompts prompts{
        [](const std::string&, const std::string&) { return sNewPath; },
        [](const std::string&) { return sNewPath; },
        [] {
          ++sAssistantRuns;
          return sAssistantAccepts;
        },
    };
    SetDocumentCommandPrompts(&prompts);
  }
  void TearDown() override {
    SetDocumentCommandPrompts(nullptr);
    SetDocumentHooks(nullptr);
    DocumentTest::TearDown();
  }
  const std::vector<AlertRequest>& Alerts() { return TheHeadlessUIPort().Alerts(); }
};

TEST_F(DocumentCommandsTest, NewDocumentKeepsNothingWhenTheSetUpAssistantIsCancelled) {
  sAssistantAccepts = false;
  EXPECT_FALSE(NewDocumentCommand());
  EXPECT_EQ(sAssistantRuns, 1);
  EXPECT_FALSE(DocumentIsOpen());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(MainWindowTitle(), "Brantovale Zint");
}

TEST_F(DocumentCommandsTest, AnAcceptedNewDocumentIsSavedAndReopens) {
  sAssistantAccepts = true;
  ASSERT_TRUE(NewDocumentCommand());
  EXPECT_EQ(MainWindowTitle(), "Books.brantovale - Brantovale Zint");
  EXPECT_TRUE(DocumentCanRevert()) << "the new document has been saved once";
  ASSERT_TRUE(CloseDocumentCommand());
  EXPECT_FALSE(DocumentIsOpen());
  ASSERT_TRUE(OpenDocumentCommand(path));
  EXPECT_EQ(gGlobal->StateCode(), kDocumentStateOpen);
  // The document already open: nothing happens.
  CXDataFile* const working = CurrentDocumentFile;
  EXPECT_TRUE(OpenDocumentCommand());
  EXPECT_EQ(CurrentDocumentFile, working);
}

TEST_F(DocumentCommandsTest, SavePutsTheWorkingCopyBackIntoTheDocumentFile) {
  NewClosed();
  ASSERT_TRUE(OpenDocumentCommand(path));
  gGlobal->SetText("name", "Saved Widgets");
  // A reminder shown today is marked to move on at the next pass once saved.
  PostReminderMessage("Call the bank", false, kReminderOrdinary);
  // The working copy as it is moved back over the document.
  static std::string sMoved;
  gSaveStepHook = [](int step) {
    if (step == 6) sMoved = Bytes(CurrentDocumentFile->GetPath());
  };
  ASSERT_TRUE(SaveDocumentCommand());
  gSaveStepHook = nullptr;
  ASSERT_FALSE(sMoved.empty());
  EXPECT_EQ(Bytes(path), sMoved);
  // Work goes on in a fresh working copy, made at its first write when that waits.
  EXPECT_EQ(std::string(CurrentDocumentFile->GetPath()) == path, gPathSettings.deferredWorkingCopy);
  {
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    message->Selection()->SelectAll();
    int marked = -1;
    for (std::int32_t i = 0; i < message->Selection()->Count(); ++i) {
      ASSERT_TRUE(message->LoadAt(i));
      Str255 text = {0};
      message->GetFieldText(MessageFields::Message, text);
      if (PStrToString(text) != "Call the bank") continue;
      unsigned char kill[256] = {};
      message->GetRawField(MessageFields::kill_next_time, kill);
      marked = kill[0];
    }
    EXPECT_EQ(marked, 1);
  }
  // Revert with the session journal: the Rollback Changes window, answered Cancel, keeps
  // everything; answered Revert Everything, drops what came after the save.
  gGlobal->SetText("name", "Unsaved Widgets");
  GetCodeCache(kAccountTable);  // the account codes as the code fields know them
  ASSERT_TRUE(IsCodeCacheBuilt(kAccountTable));
  TheHeadlessUIPort().QueueAnswer(kRollbackCancel);
  EXPECT_FALSE(RevertDocumentCommand());
  EXPECT_EQ(gGlobal->Text("name"), "Unsaved Widgets");
  TheHeadlessUIPort().QueueAnswer(kRollbackRevertAll);
  ASSERT_TRUE(RevertDocumentCommand());
  EXPECT_EQ(gGlobal->Text("name"), "Saved Widgets");
  EXPECT_FALSE(IsCodeCacheBuilt(kAccountTable)) << "the codes of the dropped changes are still known";
}

TEST_F(DocumentCommandsTest, RevertWithoutAJournalAsksFirst) {
  SetSessionJournal(false);
  NewClosed();
  ASSERT_TRUE(OpenDocumentCommand(path));
  gGlobal->SetText("name", "Unsaved Widgets");
  TheHeadlessUIPort().QueueAnswer(2);  // Cancel
  EXPECT_FALSE(RevertDocumentCommand());
  EXPECT_EQ(gGlobal->Text("name"), "Unsaved Widgets");
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back().message,
            "Are you sure you want to discard all changes made to \"Books\" since the last Save?");
  TheHeadlessUIPort().QueueAnswer(1);  // Revert
  ASSERT_TRUE(RevertDocumentCommand());
  EXPECT_NE(gGlobal->Text("name"), "Unsaved Widgets");
  EXPECT_TRUE(DocumentIsOpen());
}

TEST_F(DocumentCommandsTest, OpenRecentDropsAMissingDocument) {
  InstallRecentDocumentsList();
  NewClosed();
  const std::string gone = folder + "/Gone.brantovale";
  SaveRecentDocument(path);
  SaveRecentDocument(gone);  // the most recent: entry 1
  EXPECT_FALSE(OpenRecentCommand(1));
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back().detail, "Error code = -43");
  EXPECT_EQ(RecentDocumentsList(), std::vector<std::string>{path});
  EXPECT_TRUE(OpenRecentCommand(1));
  EXPECT_EQ(MainWindowTitle(), "Books.brantovale - Brantovale Zint");
}

// A server document's entry (its text, a tab and its link) goes to the server, not to the
// file system: a server that cannot be reached is told as such and the entry stays.
TEST_F(DocumentCommandsTest, OpenRecentTakesAServerDocumentsLinkToTheServer) {
  InstallRecentDocumentsList();
  const std::string entry = "Books @ office\tbrantovale://anna:pw@127.0.0.1:1?doc=Books.brantovale";
  SaveRecentDocument(entry);
  EXPECT_FALSE(OpenRecentCommand(1));
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back().message, "Could not connect to server");
  EXPECT_EQ(RecentDocumentsList(), std::vector<std::string>{entry});
  EXPECT_EQ(MainWindowTitle(), "Brantovale Zint");
}

TEST_F(DocumentCommandsTest, OpeningADocumentPutsItAtTheTopOfOpenRecent) {
  InstallRecentDocumentsList();
  NewClosed();
  const std::string other = folder + "/Other.brantovale";
  SaveRecentDocument(other);
  SaveRecentDocument(folder + "/Third.brantovale");
  ASSERT_TRUE(OpenDocumentCommand(path));
  EXPECT_EQ(RecentDocumentsList(),
            (std::vector<std::string>{path, folder + "/Third.brantovale", other}));
  // Opening it again moves nothing and adds no copy.
  ASSERT_TRUE(CloseDocumentCommand());
  ASSERT_TRUE(OpenRecentCommand(1));
  EXPECT_EQ(RecentDocumentsList().size(), 3u);
  EXPECT_EQ(RecentDocumentPath(1), path);
}

// A windowed open runs the document's scripts: they are loaded, and a log-in handler that
// refuses closes the document again.
TEST_F(DocumentCommandsTest, AWindowedOpenRunsTheDocumentsScriptsAndTheirRefusal) {
  InstallBuiltinFunctions();
  InitScriptNameTables();
  NativeHelperScript head;
  MHelperScript* const oldHead = gHelperScript;
  gHelperScript = &head;
  InstallScriptHosts();
  // Closing unloads a document's scripts in a run without windows only when it ran them.
  SetHeadlessDocumentScripts(HeadlessDocumentScripts::kAll);
  NewClosed();
  ASSERT_TRUE(OpenDocumentCommand(path));
  ASSERT_TRUE(StoreDocumentScript("Guard", "on UserLoggedIn\n  return 1\nend\n", true));
  ASSERT_TRUE(CloseDocumentCommand());
  EXPECT_TRUE(head.mScripts.empty()) << "the scripts stay loaded after the close";
  ASSERT_TRUE(OpenDocumentCommand(path));
  EXPECT_TRUE(head.HasHandler("UserLoggedIn"));
  ASSERT_TRUE(StoreDocumentScript("Guard", "on UserLoggedIn\n  return 0\nend\n", true));
  ASSERT_TRUE(CloseDocumentCommand());
  EXPECT_FALSE(OpenDocumentCommand(path));
  EXPECT_FALSE(LocalDocumentIsOpen());
  EXPECT_TRUE(head.mScripts.empty());
  head.DisposeScripts();
  gHelperScript = oldHead;
  SetHeadlessDocumentScripts(HeadlessDocumentScripts::kNone);
}

TEST(NetworkFileSystemTest, FileServersAreKnownByTheirType) {
  for (long type : {0x6969L, 0xFF534D42L, 0xFE534D42L, 0x65735546L}) EXPECT_TRUE(IsNetworkFileSystem(type)) << type;
  for (long type : {0xEF53L, 0x01021994L, 0x58465342L, 0x9123683EL}) EXPECT_FALSE(IsNetworkFileSystem(type)) << type;
}

TEST_F(DocumentCommandsTest, AFileThatIsNoDocumentIsRefusedWithItsName) {
  const std::string report = folder + "/Sales.txt";
  std::ofstream(report) << "text";
  EXPECT_FALSE(OpenDocumentCommand(report));
  ASSERT_FALSE(Alerts().empty());
  EXPECT_NE(Alerts().back().message.find("Sales.txt"), std::string::npos) << Alerts().back().message;
}

// An older document asks first: "Don't Convert" leaves it alone; "Convert" makes the
// converted document beside it, archives the old file and opens the new document.
TEST_F(DocumentCommandsTest, AnOlderDocumentOpensConvertedWhenTheUserAgrees) {
  SetDocumentDumpRoutine(&DumpOldDocumentForConversion);
  SetFixBrokenTaxStampsRoutine(&FixBrokenVH7GST);
  InstallUTF8Conversion();
  const std::string old = folder + "/Old Books.bvd7";
  older_document::Write(old, older_document::Books(MakeFourCharCode("BVD7"), 4096, 26));
  const std::string converted = folder + "/Old Books.brantovale";

  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_FALSE(OpenDocumentCommand(old));
  ASSERT_FALSE(Alerts().empty());
  EXPECT_EQ(Alerts().back().message, "Convert document to version 9?");
  EXPECT_EQ(Alerts().back().buttons, (std::vector<std::string>{"Convert", "Don't Convert"}));
  EXPECT_TRUE(std::filesystem::exists(old));
  EXPECT_FALSE(std::filesystem::exists(converted));

  // Named for today (the converted document's own today is its fixed date).
  const std::string backup = folder + "/" + MakeBackupName("Old Books.bvd7", false);
  TheHeadlessUIPort().QueueAnswer(1);
  ASSERT_TRUE(OpenDocumentCommand(old));
  EXPECT_TRUE(LocalDocumentIsOpen());
  EXPECT_EQ(DocumentFileSpec.GetPathString(), converted);
  EXPECT_EQ(gGlobal->Text("name"), "Harbourside Traders Ltd");
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(backup));
}

// An open that fails with a code gives that code's alert and leaves nothing open.
class FailingOpen : public MDocumentHooks {
 public:
  explicit FailingOpen(std::int32_t code) : mCode(code) {}
  void UpdateCategoryMenuItems(std::int16_t) override { throw Exception(mCode, "Latin-9 text"); }

 private:
  std::int32_t mCode;
};

TEST_F(DocumentCommandsTest, OpenFailureCodesGiveTheirAlerts) {
  NewClosed();
  const struct {
    std::int32_t code;
    std::string message, detail;
  } cases[] = {
      {-34, "Sorry, there is not enough free disk space to proceed.", ""},
      {-10, "Latin-9 text", "Can't transcode"},
      {-9, "Try interpreting file as a backup file?", "This file looks like a backup file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    FailingOpen hooks(c.code);
    SetDocumentHooks(&hooks);
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(2);  // the backup question: No
    EXPECT_FALSE(OpenDocumentCommand(path));
    SetDocumentHooks(nullptr);
    EXPECT_FALSE(DocumentIsOpen());
    ASSERT_FALSE(Alerts().empty());
    const AlertRequest& alert = Alerts().back();
    EXPECT_EQ(alert.message.rfind(c.message, 0), 0u) << alert.message;
    EXPECT_EQ(alert.detail.rfind(c.detail, 0), 0u) << alert.detail;
  }
  EXPECT_TRUE(OpenDocumentCommand(path)) << "the failed opens left the document as it was";
}

// While the document is open here, another process of the program cannot take it.
TEST_F(DocumentCommandsTest, ASecondProcessTryingTheOpenDocumentGetsBusy) {
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "brantovale").string();
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "the program is not built";
  NewClosed();
  ASSERT_TRUE(OpenDocumentCommand(path));
  const std::optional<std::string> reply =
      RunOracle({program, "-x", "-e", "open file=\"" + path + "\"", "-E"});
  ASSERT_TRUE(reply.has_value());
  EXPECT_NE(reply->find("-49"), std::string::npos) << *reply;
}

// File > Save and File > Rollback Document on a server document ask the server: a commit,
// and a roll back inside single-user mode that privilege 39 (Revert/Rollback) guards.
class ServerDocumentFileCommandsTest : public server_test::ServerDocumentTest {
 protected:
  void TearDown() override {
    TheHeadlessUIPort().Reset();
    ServerDocumentTest::TearDown();
  }
  // The op codes the server heard after the open, less keep-alive and status.
  std::vector<std::string> Ops(wire_test::ServerDocumentPeer& peer, std::size_t from) {
    std::vector<std::string> ops;
    const auto requests = peer.documentPeer->Requests();
    for (std::size_t i = from; i < requests.size(); ++i) {
      const std::string op = requests[i].Get("op_code");
      if (op != "999" && op != "996") ops.push_back(op == "64" ? "64:" + requests[i].Get("what") : op);
    }
    return ops;
  }
};

TEST_F(ServerDocumentFileCommandsTest, SaveCommitsAndRollbackHoldsTheDocumentAlone) {
  auto peer = Peer();
  peer->transList = "01000000" "1900" "00000000" "65000000" "036e6100";
  OpenServerDocument(Link(*peer));
  std::size_t mark = peer->documentPeer->Requests().size();
  TheHeadlessUIPort().QueueAnswer(1);  // Save Now
  EXPECT_TRUE(SaveDocumentCommand());
  EXPECT_EQ(Ops(*peer, mark), std::vector<std::string>{"64:try_save"});

  mark = peer->documentPeer->Requests().size();
  TheHeadlessUIPort().QueueAnswer(2);  // Revert Everything
  EXPECT_TRUE(RevertDocumentCommand());
  const std::vector<std::string> ops = Ops(*peer, mark);
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(ops.front(), "70") << "single-user mode first";
  EXPECT_EQ(ops[1], "64:rollback_trans_list");
  EXPECT_EQ(ops[2], "997");
  EXPECT_EQ(ops.back(), "71") << "and ended last";

  // Without Revert/Rollback nothing is asked of the server.
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);  // named users: privileges count
  SetCurrentPrivileges(std::string(64, '0'));
  TheHeadlessUIPort().Reset();
  mark = peer->documentPeer->Requests().size();
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_FALSE(RevertDocumentCommand());
  EXPECT_TRUE(Ops(*peer, mark).empty());
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Privileged operation");
}

}  // namespace

// A server document's Save finishes the field being typed in first: a value that fails its
// check keeps the user there and asks nothing of the server; a good one goes with the commit.
class FocusedFieldServerSaveTest : public FrameworkTest {
 protected:
  struct Books : server_test::ServerDocumentTest {
    void TestBody() override {}
  };
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterTestForm(kForm, R"({"ID":"F_AMOUNT","title":"Amount","bounds":{ "left": 100, "top": 100, "right": 400, "bottom": 200},"kind":5,"flags":9,"positioning":2,"numitems":1,"items":[
{"kind":"EditText","itemID":"E_AMOUNT","type":"FLOAT","format":8,"text":"","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 20, "top": 20, "right": 220, "bottom": 40}}]})");
    books.SetUp();
    TheHeadlessUIPort().Reset();
  }
  void TearDown() override {
    TheHeadlessUIPort().Reset();
    books.TearDown();
    FrameworkTest::TearDown();
  }
  static constexpr std::int16_t kForm = 30291;
  Books books;
};

TEST_F(FocusedFieldServerSaveTest, TheFieldBeingTypedInFinishesBeforeTheCommit) {
  auto peer = books.Peer();
  OpenServerDocument(Books::Link(*peer));
  auto* form = new CForm;
  ASSERT_TRUE(form->InitForm(kForm, nullptr, nullptr));
  ws.RunUntilIdle();
  auto* amount = dynamic_cast<CXEditText*>(form->GetPane(1));
  ASSERT_NE(amount, nullptr);
  amount->BecomeTarget();
  amount->minimum = 0;
  amount->maximum = 100;
  ws.RunUntilIdle();
  for (const char c : std::string("500")) host.Key(c, static_cast<unsigned char>(c));
  ws.RunUntilIdle();
  ASSERT_EQ(CXEditText::ActiveText(), amount);

  const auto commits = [&] {
    int n = 0;
    for (const auto& r : peer->documentPeer->Requests()) n += r.Get("op_code") == "64" && r.Get("what") == "try_save";
    return n;
  };
  EXPECT_FALSE(SaveDocumentCommand());
  EXPECT_EQ(commits(), 0);
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "The value for this field must lie between 0.000 and 100.000");
  EXPECT_EQ(CXEditText::ActiveText(), amount) << "the user stays in the field";

  amount->SetText("7");
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(1);  // Save Now
  EXPECT_TRUE(SaveDocumentCommand());
  EXPECT_EQ(commits(), 1);
  EXPECT_EQ(amount->GetText(), "7.000") << "the field was finished: its value taken and shown formatted";
}

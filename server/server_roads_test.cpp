// The roads that go to the server, each run as a client of the loopback stand-in (a
// program holding its own copy of the books, over TLS) and compared with the same work on
// a local copy: the books both leave behind must be the same, and the work must have gone
// as the requests the stand-in heard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/gst_cycle.h"
#include "accounting/new_period.h"
#include "accounting/order_processing.h"
#include "accounting/order_settings.h"
#include "accounting/order_test_util.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "accounting/recurrence_rules.h"
#include "accounting/recurring_transactions.h"
#include "accounting/stocktake_journals.h"
#include "accounting/wip_journal.h"
#include "app/stocktake_window.h"
#include "documents/document_services.h"
#include "documents/picture_test_util.h"
#include "documents/record_pictures.h"
#include "documents/server_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/base64.h"
#include "foundation/pstring.h"
#include "foundation/server_op_codes.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/gst_return_report.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "platform/ui_port.h"
#include "script/builtins/builtin_args.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "server/server_road_test_util.h"
#include "server/traffic_stats.h"
#include "shell/shell_test_util.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

using server_test::ServerRoadTest;
using wire_test::PeerRequest;

std::vector<std::string> Names(const PeerRequest& request) {
  std::vector<std::string> names;
  for (const auto& [name, value] : request.pairs) names.push_back(name);
  return names;
}

// Three journals and an invoice to post: one posts, one is on hold, one does not balance,
// and the invoice posts into the receivables.
void AddTransactionsToPost() {
  using namespace posting_books;
  const std::int16_t period = CPeriods::Installed()->Current();
  AddJournal("ZJ1", period, "6000-", "BANK1-", 125.5);
  STransaction held;
  held.ourRef = "ZJ2";
  held.period = period;
  held.hold = true;
  held.lines = {{"6100-", 40, 0}, {"BANK1-", 0, 40}};
  AddTransaction(held);
  STransaction unbalanced;
  unbalanced.ourRef = "ZJ3";
  unbalanced.period = period;
  unbalanced.lines = {{"6200-", 10, 0}, {"BANK1-", 0, 9}};
  AddTransaction(unbalanced);
  STransaction invoice;
  invoice.type = "DI";
  invoice.ourRef = "ZI1";
  invoice.period = period;
  invoice.name = "ALPINE";
  invoice.contra = "ACCREC";
  invoice.gross = 300;
  invoice.lines = {{"ACCREC-", 300, 0}, {"4000-", 0, 300}};
  AddTransaction(invoice);
}

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// The transactions "Z..." added to post.
Owned<CSelection> AddedTransactions() {
  Owned<CSelection> added(NewSelection(kTransactionTable));
  Str255 first, last;
  CToPStr("Z", first);
  CToPStr("Z~", last);
  added->Search(kSearchNew, TransactionFields::OurRef, kRelationAtLeast, std::intptr_t(first));
  added->Search(kSearchNarrow, TransactionFields::OurRef, kRelationLess, std::intptr_t(last));
  return added;
}

// Each added transaction's reference and status, in reference order.
std::string AddedStatuses() {
  Owned<CSelection> added = AddedTransactions();
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->UseSelection(added.get(), false);
  const std::int16_t byReference[] = {TransactionFields::OurRef};
  const std::uint32_t ascending[] = {kDirectionAscending};
  trans->Selection()->VSortByField(1, byReference, ascending);
  std::string text;
  for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i) {
    if (!trans->LoadAt(i)) continue;
    text += FieldText(*trans, TransactionFields::OurRef) + ":" + FieldText(*trans, TransactionFields::Status) + " ";
  }
  return text;
}

// The added transactions, posted silently; whether all were, and their statuses after.
std::string PostAdded() {
  Owned<CSelection> added = AddedTransactions();
  EXPECT_EQ(added->Count(), 4);
  const bool all = PostSelectedTransactions(*added, kPostSilently, -1);
  return std::string(all ? "all " : "not all ") + AddedStatuses();
}

TEST_F(ServerRoadTest, PostingGoesToTheServerSliceBySliceAndLeavesTheSameBooks) {
  MakeBooks(AddTransactionsToPost);
  std::string localPosted, remotePosted;
  const std::string local = RunLocally([&] { localPosted = PostAdded(); });
  const std::string remote = RunOnServer([&] { remotePosted = PostAdded(); });
  EXPECT_EQ(localPosted, "not all ZI1:P ZJ1:P ZJ2: ZJ3: ");
  EXPECT_EQ(remotePosted, localPosted);
  EXPECT_SAME_BOOKS(remote, local);
  const std::vector<PeerRequest> slices = server->RequestsOf(kServerOpPostSlice);
  ASSERT_FALSE(slices.empty());
  EXPECT_EQ(Names(slices[0]), (std::vector<std::string>{"op_code", "post_sel", "index", "held", "inlocked",
                                                        "cancelSeq", "timeout", "#postedby", "#allowLocked", "op_cnt"}));
  EXPECT_EQ(slices[0].Get("index"), "0");
  EXPECT_EQ(slices[0].Get("timeout"), "200");
  EXPECT_EQ(slices[0].Get("cancelSeq"), "-1");
}

// The server names the session's user as the poster of what a slice posts, not the one the
// request claims: on books without users a slice claiming "zz" posts with no poster.
TEST_F(ServerRoadTest, APostingSliceIsPostedByTheSessionsUserNotTheOneItNames) {
  MakeBooks(AddTransactionsToPost);
  std::string poster = "not read";
  RunOnServer([&] {
    Owned<CSelection> added = AddedTransactions();
    const OrderedServerParams params = {
        {"post_sel", std::to_string(added->ServerIdForRequest())}, {"index", "0"}, {"held", "0"}, {"inlocked", "0"},
        {"cancelSeq", "-1"}, {"timeout", "200"}, {"#postedby", HexEncodeBytes("zz", 2)}, {"#allowLocked", "0"}};
    ServerParams reply;
    ASSERT_TRUE(ReferenceServices().ServerRequestInOrder(kServerOpPostSlice, params, &reply));
    EXPECT_NE(reply["numPosted"], "0");
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    Str255 reference;
    CToPStr("ZJ1", reference);
    trans->Selection()->Search(kSearchNew, TransactionFields::OurRef, kRelationEqual, std::intptr_t(reference));
    ASSERT_TRUE(trans->LoadAt(0));
    EXPECT_EQ(FieldText(*trans, TransactionFields::Status), "P");
    poster = FieldText(*trans, TransactionFields::PostedBy);
  });
  EXPECT_EQ(poster, "");
}

// The answers of expressions evaluated with the caller's own variables (Who = "anna"), as
// texts; "<error>" for an error value.
std::vector<std::string> Evaluated(const std::vector<std::string>& expressions) {
  CNameTable caller(gNameTable, "caller");
  caller.Insert(NewVariableWithText("Who", "anna"));
  std::vector<std::string> answers;
  for (const std::string& expression : expressions) {
    CParser parser;
    ScriptValue value;
    parser.ParseExpression(expression.c_str(), value, &caller);
    answers.push_back(value.IsError() || !ArgumentToText(&parser, value) ? "<error>" : std::string(value.Text()));
    value.Clear();
  }
  caller.DisposeItems();  // the table holds the variable but does not own it
  return answers;
}

// Val sends its text to the server when asked to (always, or on a slow link) with the
// caller's variables, polls for the answer and gives it as text; the server's copy of the
// books answers as the local copy does. A text the server cannot evaluate gives the empty
// text there, an error value locally.
TEST_F(ServerRoadTest, ValEvaluatesOnTheServerWhenAskedAndWaitsForTheAnswer) {
  MakeBooks();
  // RunOnServer first: its choice reads the link's last round trips, which the loopback link
  // of a loaded machine may make slow once the other evaluations have gone.
  const std::vector<std::string> expressions = {
      "Val(\"3 + 4\", RunOnServer)",
      "Val(\"Upper(Who)\", RunOnServerAlways)",
      R"x(Val("GetBalance(`AccountCode = \"BANK1\"`, CurrentPer)", 2))x",
      "Val(\"1 +\", RunOnServerAlways)",
  };
  std::vector<std::string> local, remote;
  RunLocally([&] { local = Evaluated(expressions); });
  RunOnServer([&] {
    // The link as loopback measures it on a quiet machine.
    for (int i = 0; i < TrafficStats::kRing; ++i) gTrafficStats.AddSample(0.1);
    remote = Evaluated(expressions);
  });
  ASSERT_EQ(local.size(), 4u);
  EXPECT_EQ(local[0], "7");
  EXPECT_EQ(local[1], "ANNA");
  EXPECT_NE(local[2], "0");
  EXPECT_EQ(local[3], "<error>");
  EXPECT_EQ(remote, (std::vector<std::string>{local[0], local[1], local[2], ""}));
  // The fast link keeps RunOnServer here: three evaluations went, each polled until done.
  const std::vector<PeerRequest> jobs = server->RequestsOf(kServerOpStartJob);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(Names(jobs[0]),
            (std::vector<std::string>{"op_code", "#evaluate", "#dateorder", "#datesep", "expr", "#who", "op_cnt"}));
  EXPECT_EQ(HexToString(jobs[0].Get("expr").c_str()), "Upper(Who)");
  EXPECT_EQ(HexToString(jobs[0].Get("#who").c_str()), "anna");
  const std::vector<PeerRequest> polls = server->RequestsOf(kServerOpWaitForJob);
  EXPECT_EQ(polls.size(), 6u);
  for (const PeerRequest& poll : polls) EXPECT_EQ(poll.Get("wait"), "1");
}

// The headless port with the progress window's Cancel pressed at its first redraw.
class CancellingPort : public HeadlessUIPort {
 public:
  bool ProgressUpdate(int, const std::string&) override { return false; }
};

TEST_F(ServerRoadTest, CancellingValOnTheServerLeavesNoResult) {
  MakeBooks();
  RunOnServer([&] {
    CancellingPort port;
    SetUIPort(&port);
    EXPECT_EQ(Evaluated({"Val(\"Upper(Who)\", RunOnServerAlways)"}), (std::vector<std::string>{"0"}));
    SetUIPort(nullptr);
  });
  const std::vector<PeerRequest> polls = server->RequestsOf(kServerOpWaitForJob);
  ASSERT_FALSE(polls.empty());
  EXPECT_EQ(polls.back().Get("wait"), "0");
}

// Scripts keep shared SQL databases of a server document on the server: every open,
// statement (with its bind values as texts) and close is a request 117, the server keeps
// the separators, and the rows come back as they do from a local shared database.
TEST_F(ServerRoadTest, SharedSqlDatabasesOfAServerDocumentLiveOnTheServer) {
  MakeBooks();
  const std::string script =
      " let db = Sqlite3_Open(\"shared:roads.db\")\n"
      " Sqlite3_Exec(db, \"create table item(code text, qty real)\")\n"
      " Sqlite3_Exec(db, \"insert into item values(?, ?)\", \"W-1\", 12)\n"
      " Sqlite3_Exec(db, \"insert into item values(?, ?)\", \"W-2\", 2.5)\n"
      " Sqlite3_Exec(db, \".separator , ;\")\n"
      " let rows = Sqlite3_Exec(db, \"select code, qty from item order by code\")\n"
      " let bound = Sqlite3_Exec(db, \"select count(*) from item where qty > ?\", 3)\n"
      " Sqlite3_Close(db)\n"
      " let again = Sqlite3_Open(\"shared-public:roads.db\")\n"
      " let kept = Sqlite3_Exec(again, \"select sum(qty) from item\")\n"
      " Sqlite3_Close(again)\n"
      " return Concat(rows, \"|\", bound, \"|\", kept)\n";
  std::string local, remote;
  RunLocally([&] { local = RunScript(script); });
  RunOnServer([&] { remote = RunScript(script); });
  EXPECT_EQ(local, "W-1,12.0;W-2,2.5;|1\n|14.5\n");
  EXPECT_SAME_BOOKS(remote, local);
  std::vector<std::string> steps;
  for (const PeerRequest& request : server->RequestsOf(kServerOpSQL)) steps.push_back(request.Get("sqlop"));
  EXPECT_EQ(steps, (std::vector<std::string>{"open", "exec", "exec", "exec", "exec", "exec", "exec", "close", "open",
                                             "exec", "close"}));
  const PeerRequest insert = server->RequestsOf(kServerOpSQL).at(2);
  EXPECT_EQ(Names(insert), (std::vector<std::string>{"op_code", "sqlop", "hdl", "query", "#bind", "#_0", "#_1", "op_cnt"}));
  EXPECT_EQ(HexToString(insert.Get("#_1").c_str()), "12");
  EXPECT_EQ(HexToString(server->RequestsOf(kServerOpSQL).at(0).Get("filename").c_str()), "shared:roads.db");
}

// A product's picture put from a file, a user picture put from memory and a transaction's
// attachment go to the server and come back whole; a deleted picture is gone; the server
// names where it keeps a picture. The same work on a local copy keeps them in its
// pictures folder; the transaction's scan flag is set alike.
TEST_F(ServerRoadTest, PicturesAndAttachmentsOfAServerDocumentArePutAndGotOnTheServer) {
  MakeBooks();
  const std::string png = picture_test::Fixture("logo.png");
  const std::string jpeg = picture_test::Fixture("receipt.jpg");
  const std::string pdf = picture_test::Fixture("receipt.pdf");
  const CFileSpec logo = picture_test::SourceFile(folder, "logo.png", png);
  const CFileSpec receipt = picture_test::SourceFile(folder, "receipt.pdf", pdf);
  constexpr std::int32_t kSequence = 7;
  const auto road = [&](std::string& paths) {
    EXPECT_TRUE(LoadPictureFile("W/1", logo, kProductPictureKind));
    EXPECT_TRUE(StorePictureData("letterhead", jpeg, kUserPictureKind));
    EXPECT_TRUE(LoadTransactionPictureFile(kSequence, receipt));
    EXPECT_TRUE(SetTransactionHasScan(kSequence, true));
    std::string data;
    EXPECT_TRUE(GetProductImage("W/1", data) && data == png);
    EXPECT_TRUE(GetUserImage("letterhead", data) && data == jpeg);
    EXPECT_TRUE(GetTransactionImage(kSequence, data) && data == pdf);
    DeleteUserPictureFiles("letterhead");
    EXPECT_FALSE(GetUserImage("letterhead", data));
    paths = GetProductImagePath("W/1") + "|" + GetTransactionImagePath(kSequence);
  };
  std::string localPaths, remotePaths;
  const std::string local = RunLocally([&] { road(localPaths); });
  const std::string remote = RunOnServer([&] { road(remotePaths); });
  EXPECT_SAME_BOOKS(remote, local);
  EXPECT_EQ(localPaths, "|") << "a local document's pictures have no server path";
  EXPECT_NE(remotePaths.find("W@2f1.png|"), std::string::npos) << remotePaths;
  EXPECT_NE(remotePaths.find("7.pdf"), std::string::npos) << remotePaths;
  const std::vector<PeerRequest> puts = server->RequestsOf(kServerOpStorePicture);
  ASSERT_EQ(puts.size(), 4u);
  EXPECT_EQ(Names(puts[0]),
            (std::vector<std::string>{"op_code", "type", "prodcode", "have_image", "imagedata", "file_ext", "op_cnt"}));
  EXPECT_EQ(HexToString(puts[0].Get("prodcode").c_str()), "W/1");
  EXPECT_EQ(puts[0].Get("file_ext"), "png");
  EXPECT_EQ(Names(puts[1]), (std::vector<std::string>{"op_code", "type", "key", "have_image", "imagedata", "op_cnt"}));
  EXPECT_EQ(puts[2].Get("type"), "transaction");
  EXPECT_EQ(puts[2].Get("seq"), "7");
  EXPECT_EQ(puts[3].Get("have_image"), "0");
}

// Pictures the wire cannot carry are refused before anything is sent, with the alert; a
// server of version 5 takes no pictures at all.
TEST_F(ServerRoadTest, PicturesThatCannotGoAreRefusedBeforeAnyRequest) {
  MakeBooks();
  RunOnServer([&] {
    EXPECT_FALSE(StorePictureData("huge", std::string(15000000, 'x'), kUserPictureKind));
    EXPECT_FALSE(StoreProductImage("tiny", "012345678"));
    std::vector<std::string> alerts;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) alerts.push_back(alert.message);
    EXPECT_EQ(alerts, (std::vector<std::string>{"Image file too large", "Image file appears to be corrupt"}));
  });
  EXPECT_TRUE(server->RequestsOf(kServerOpStorePicture).empty());
  RunOnServer([&] { EXPECT_FALSE(StoreProductImage("W-1", picture_test::Fixture("logo.png"))); }, "5.2.4");
  EXPECT_TRUE(server->RequestsOf(kServerOpStorePicture).empty());
}

// The shell's putimage and getimage on a server document: the picture goes to the server
// and comes back as a file, and pathonly answers where the server keeps it.
TEST_F(ServerRoadTest, TheShellPutsAndGetsPicturesOfAServerDocument) {
  MakeBooks();
  const std::string png = picture_test::Fixture("logo.png");
  const std::string logo = picture_test::SourceFile(folder, "logo.png", png).GetPathString();
  const std::string receipt = picture_test::FixturePath("receipt.pdf");
  const std::string out = RunProgramOnServer({"-e", "putimage product=\"W-1\" input=\"" + logo + "\"", "-e",
                                              "getimage product=\"W-1\"", "-e",
                                              "getimage product=\"W-1\" pathonly=\"true\"", "-e",
                                              "putimage transaction=\"7\" input=\"" + receipt + "\"", "-e",
                                              "getimage key=\"nobody\" pathonly=\"true\""});
  const std::vector<std::string> answers = shell_test::HeaderReplyAnswers(out);
  // The open's answer, then one for each command.
  ASSERT_EQ(answers.size(), 6u) << out;
  EXPECT_EQ(answers[1], "OK");
  EXPECT_EQ(picture_test::FileBytes(answers[2]), png) << answers[2];
  EXPECT_NE(answers[3].find("W-1.png"), std::string::npos) << answers[3];
  EXPECT_EQ(answers[4], "OK");
  EXPECT_NE(out.find("no image"), std::string::npos) << out;
  EXPECT_EQ(server->RequestsOf(kServerOpStorePicture).size(), 2u);
  EXPECT_EQ(server->RequestsOf(kServerOpFetchPicture).size(), 3u);
}

// The GST return run and finalised with its journal: on a server document under the
// server's mutex "gst_report", the cycle read from the server, the stamps each made by the
// server (op 99) and the journal posted there; the books, the tax codes and the cycle end
// as they do locally.
TEST_F(ServerRoadTest, AGSTReturnIsFinalisedOnTheServerUnderItsMutex) {
  MakeBooks();
  const auto road = [](std::string& outcome) {
    SGSTRunRequest run;
    std::string text;
    run.textResult = &text;
    run.choice = {true, true, false};
    SGSTReturn computed;
    const EGSTOutcome end = RunGSTReport(run, &computed);
    outcome = std::to_string(int(end)) + " " + std::to_string(computed.total) + "\n" + text;
  };
  std::string localOutcome, remoteOutcome;
  const std::string local = RunLocally([&] { road(localOutcome); });
  const std::string remote = RunOnServer([&] { road(remoteOutcome); });
  EXPECT_EQ(localOutcome.substr(0, 2), std::to_string(int(EGSTOutcome::kFinalised)) + " ") << localOutcome;
  EXPECT_EQ(remoteOutcome, localOutcome);
  EXPECT_SAME_BOOKS(remote, local);
  const std::vector<PeerRequest> requests = server->Requests();
  std::vector<std::string> mutexes;
  for (const PeerRequest& r : requests)
    if (r.Get("op_code") == "95" || r.Get("op_code") == "96") mutexes.push_back(r.Get("op_code") + " " + r.Get("name"));
  EXPECT_EQ(mutexes, (std::vector<std::string>{"95 gst_report", "96 gst_report"}));
  const std::vector<PeerRequest> stamps = server->RequestsOf(kServerOpStampTaxCycle);
  ASSERT_GE(stamps.size(), 5u);
  EXPECT_EQ(Names(stamps[0]), (std::vector<std::string>{"op_code", "stamp_sel", "stampPhase", "cycle", "op_cnt"}));
  EXPECT_FALSE(server->RequestsOf(kServerOpPostSlice).empty()) << "the GST journal is posted on the server";
}

// While another user holds the report, a second sees "GST Report in progress" and nothing
// is stamped.
TEST_F(ServerRoadTest, AGSTReportAnotherUserHoldsIsRefused) {
  MakeBooks();
  RunOnServer([&] {
    server->HoldMutex("gst_report");
    SGSTRunRequest run;
    run.choice = {true, false, false};
    EXPECT_EQ(RunGSTReport(run), EGSTOutcome::kInProgress);
    ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
    EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "GST Report in progress");
  });
  EXPECT_TRUE(server->RequestsOf(kServerOpStampTaxCycle).empty());
  EXPECT_TRUE(server->RequestsOf(kServerOpReleaseNamedMutex).empty()) << "a mutex not taken is not given back";
}

// The GST return as the Reports menu runs it: the settings window asks for text in memory,
// the Finalise GST window for a finalisation with its journal.
std::string gPrintout;
bool AskTextOutput(const std::string&, SGSTRunRequest& run, SGSTReprintParams&) {
  run.destination = kReportTextInMemory;
  run.textResult = &gPrintout;
  return true;
}
void AskFinaliseWithJournal(SGSTFinaliseChoice& choice) { choice = {true, true, false}; }

// A standard report file of the GST return.
std::string SaveGSTReturnFile(const std::string& path) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  EXPECT_EQ(file->Create(kCreatorCode, MakeFourCharCode("HREP"), false), noErr);
  file->ResetResourceMap();
  file->PutShortResource(MakeFourCharCode("HREF"), 0, 2);
  WriteReportParams(*file->resourceMap, ReportParams(), 129);
  EXPECT_EQ(file->WriteResourceMap(MakeFourCharCode("HREP")), noErr);
  return path;
}

// On a server document whose server runs reports the GST return's report file goes to the
// server (op 83) naming the source selection, which the client registered under "_" and a
// new GUID (op 49); the server prints the return over it and leaves its figures in the
// GST report records, from which the client finalises. The printout, the books, the tax
// codes and the cycle are those of the same return run and finalised on a local copy, and
// no GST report record is left behind.
TEST_F(ServerRoadTest, AGSTReturnRunsOnTheServerAndIsFinalisedWithTheFiguresItHandsBack) {
  MakeBooks();
  const std::string report = SaveGSTReturnFile(folder + "/GST Return.hrep");
  SetGSTReportSettingsAsker(&AskTextOutput);
  SetGSTFinaliseAsker(&AskFinaliseWithJournal);
  const auto road = [&](std::string& printout) {
    gPrintout.clear();
    RunReportDocument(report, nullptr, nullptr);
    printout = gPrintout;
  };
  std::string localPrintout, remotePrintout;
  const std::string local = RunLocally([&] { road(localPrintout); });
  const std::string remote = RunOnServer([&] { road(remotePrintout); });
  SetGSTReportSettingsAsker(nullptr);
  SetGSTFinaliseAsker(nullptr);
  EXPECT_NE(localPrintout.find("GST"), std::string::npos) << localPrintout;
  EXPECT_EQ(remotePrintout, localPrintout);
  EXPECT_SAME_BOOKS(remote, local);
  std::string named;
  for (const PeerRequest& r : server->RequestsOf(kServerOpSetName)) named = HexToString(r.Get("globalname").c_str());
  EXPECT_EQ(named.size(), 27u) << named;
  EXPECT_EQ(named.substr(0, 1), "_");
  const std::vector<PeerRequest> jobs = server->RequestsOf(kServerOpStartJob);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Get("type"), "HREP");
  EXPECT_EQ(HexToString(jobs[0].Get("#__source_sel").c_str()), named);
  EXPECT_FALSE(server->RequestsOf(kServerOpStampTaxCycle).empty()) << "the return was finalised";
}

// The headless port with Escape held down.
class EscapingPort : public HeadlessUIPort {
 public:
  bool StopRequested() override { return true; }
};

// A GST return stopped with Escape while it reads the transactions is not finalised:
// nothing is stamped, and the server's mutex is given back, so that the next user may run
// the report.
TEST_F(ServerRoadTest, AGSTReturnEscapedGivesTheReportBackUnfinalised) {
  MakeBooks();
  EGSTOutcome outcome = EGSTOutcome::kFinalised;
  RunOnServer([&] {
    EscapingPort port;
    SetUIPort(&port);
    SGSTRunRequest run;
    run.choice = {true, true, false};
    outcome = RunGSTReport(run);
    SetUIPort(nullptr);
  });
  EXPECT_EQ(outcome, EGSTOutcome::kNotCompleted);
  EXPECT_TRUE(server->RequestsOf(kServerOpStampTaxCycle).empty());
  EXPECT_EQ(server->RequestsOf(kServerOpAcquireNamedMutex).size(), 1u);
  EXPECT_EQ(server->RequestsOf(kServerOpReleaseNamedMutex).size(), 1u);
}

// The stand-in on which another user finalises the cycle while this user's return prints;
// none: the other user works on the same local copy.
server_test::StandInServer* sOtherUsersServer = nullptr;

// Asked whether to finalise, this user says yes with a journal, but meanwhile another user
// has finalised the cycle.
void FinaliseAfterAnotherUser(SGSTFinaliseChoice& choice) {
  const std::int16_t next = std::int16_t(ReferenceServices().Globals().gstCycleNum + 1);
  if (sOtherUsersServer) {
    sOtherUsersServer->SetShared("gstCycle", next);
  } else {
    ReferenceServices().Globals().gstCycleNum = next;
    ReferenceServices().WriteGlobalArea(0);
  }
  choice = {true, true, false};
}

// Another user finalises the cycle after this user's return has printed and before it is
// finalised: the finalisation is refused with the alert, nothing is stamped and no journal
// posted, here as on a local copy.
TEST_F(ServerRoadTest, ACycleAnotherUserFinalisedMeanwhileIsNotFinalisedTwice) {
  MakeBooks();
  const auto road = [](std::string& outcome) {
    SetGSTFinaliseAsker(&FinaliseAfterAnotherUser);
    SGSTRunRequest run;
    run.askFinalise = true;
    outcome = std::to_string(int(RunGSTReport(run)));
    SetGSTFinaliseAsker(nullptr);
    if (!TheHeadlessUIPort().Alerts().empty()) outcome += " " + TheHeadlessUIPort().Alerts().back().message;
  };
  std::string localOutcome, remoteOutcome;
  sOtherUsersServer = nullptr;
  const std::string local = RunLocally([&] { road(localOutcome); });
  const std::string remote = RunOnServer([&] {
    sOtherUsersServer = server.get();
    road(remoteOutcome);
    sOtherUsersServer = nullptr;
  });
  EXPECT_EQ(localOutcome, std::to_string(int(EGSTOutcome::kAlreadyFinalised)) +
                              " Somebody else finalised this GST cycle already");
  EXPECT_EQ(remoteOutcome, localOutcome);
  EXPECT_SAME_BOOKS(remote, local);
  EXPECT_TRUE(server->RequestsOf(kServerOpStampTaxCycle).empty());
  EXPECT_TRUE(server->RequestsOf(kServerOpPostSlice).empty()) << "no GST journal is posted";
  EXPECT_EQ(server->RequestsOf(kServerOpReleaseNamedMutex).size(), 1u);
}

// Two sales orders of the sample's widgets: the first ships 10 of 10 and 2 of 5 now, the
// second wants more than the stock holds.
void AddSalesOrders() {
  const std::int16_t period = CPeriods::Installed()->Current();
  for (const std::int32_t order :
       {order_books::AddOrder("SOI", "ZO1", "ALPINE", period, DateToday(), {{"W100", 10, 10, 12.5}, {"W150", 5, 2, 18}}),
        order_books::AddOrder("SOI", "ZO2", "ALPINE", period, DateToday(), {{"W100", 5000, 5000, 12.5}})}) {
    // The sample keeps its stock by location: the orders ship from the warehouse.
    for (std::int32_t i = 0; i < order_books::LineCount(order); ++i) {
      Owned<CRecord> line = order_books::Line(order, i);
      line->ReadWithLock();
      SetTextField(*line, DetailFields::StockLocation, "MAIN");
      line->Write();
      line->Selection()->UnlockCurrentRecord();
    }
  }
}

// The orders "Z...", and the settings of a run on them.
SOrderProcessSettings SalesRun() {
  SOrderProcessSettings settings;
  settings.date = DateToday();
  settings.period = CPeriods::Installed()->Current();
  return settings;
}

// The Process Order window's count of partly shipped orders comes from the server (op
// 118); processing the orders makes the same invoices, posted, on the server's copy.
TEST_F(ServerRoadTest, SalesOrdersAreCountedAndProcessedOnTheServer) {
  MakeBooks(AddSalesOrders);
  const auto road = [](std::string& outcome) {
    Owned<CSelection> orders = AddedTransactions();
    outcome = "partial " + std::to_string(CountPartialOrders(*orders));
    const SOrderRun run = ProcessOrders(*orders, SalesRun());
    outcome += " made " + std::to_string(run.created.size()) + " " + run.issues + " " + AddedStatuses();
  };
  std::string localOutcome, remoteOutcome;
  const std::string local = RunLocally([&] { road(localOutcome); });
  const std::string remote = RunOnServer([&] { road(remoteOutcome); });
  EXPECT_EQ(localOutcome.substr(0, 16), "partial 1 made 2") << localOutcome;
  EXPECT_EQ(remoteOutcome, localOutcome);
  EXPECT_SAME_BOOKS(remote, local);
  const std::vector<PeerRequest> counts = server->RequestsOf(kServerOpCheckOrders);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(Names(counts[0]), (std::vector<std::string>{"op_code", "toProcess", "op_cnt"}));
  EXPECT_FALSE(server->RequestsOf(kServerOpPostSlice).empty()) << "the invoices are posted on the server";
}

// Re-planning (Shift held) makes no invoice: the orders' ship quantities follow the stock
// still free, order by order, here as on the server.
TEST_F(ServerRoadTest, ReplanningSalesOrdersSharesTheStockOutInReferenceOrder) {
  MakeBooks(AddSalesOrders);
  const auto road = [](std::string& outcome) {
    Owned<CSelection> orders = AddedTransactions();
    SOrderProcessSettings settings = SalesRun();
    settings.replan = true;
    const SOrderRun run = ProcessOrders(*orders, settings);
    outcome = std::string(run.ok ? "ok " : "refused ") + std::to_string(run.created.size());
    // Each line's ship and backorder quantities, the orders in reference order.
    OwnedRecord order = NewRecordOnSelection(kTransactionTable);
    order->Selection()->UseSelection(orders.get(), false);
    for (std::int32_t i = 0; i < order->Selection()->Count(); ++i) {
      if (!order->LoadAt(i)) continue;
      const std::int32_t sequence = std::int32_t(order->Selection()->CurrentSequenceNumber());
      for (std::int32_t line = 0; line < order_books::LineCount(sequence); ++line)
        outcome += " " + std::to_string(std::int32_t(order_books::LineNumber(sequence, line, DetailFields::StockQty))) +
                   "/" + std::to_string(std::int32_t(order_books::LineNumber(sequence, line, DetailFields::BackorderQty)));
    }
  };
  std::string localOutcome, remoteOutcome;
  const std::string local = RunLocally([&] { road(localOutcome); });
  const std::string remote = RunOnServer([&] { road(remoteOutcome); });
  // 323 W100 in stock: the first order takes its 10, the second the 313 left.
  EXPECT_EQ(localOutcome, "ok 0 10/0 5/0 313/4687");
  EXPECT_EQ(remoteOutcome, localOutcome);
  EXPECT_SAME_BOOKS(remote, local);
  EXPECT_TRUE(server->RequestsOf(kServerOpPostSlice).empty()) << "nothing is posted";
}

// A stocktake of a server document: the server takes the snapshot (op 107 "start") and,
// from the counts entered here, makes the journals in batches (op 107 "finish"); the books
// then are those of the same stocktake on a local copy.
TEST_F(ServerRoadTest, AStocktakeIsSnappedAndCommittedByTheServer) {
  MakeBooks();
  const auto road = [](std::string& outcome) {
    StartStocktake();
    const unsigned char warehouse[] = {4, 'M', 'A', 'I', 'N'};
    for (const auto& [code, counted] : {std::pair<const char*, double>{"W100", 295}, {"BRK1", 485}}) {
      OwnedRecord item = FindRecordByText(kProductTable, ProductFields::Code, code);
      ASSERT_TRUE(item);
      EXPECT_TRUE(static_cast<CProduct&>(*item).SetStocktakeQuantity(counted, warehouse, nullptr));
    }
    SStocktakeCommit commit;
    commit.date = DateToday();
    commit.period = CPeriods::Installed()->Current();
    commit.adjustmentAccount = "6000";
    outcome = std::to_string(FinishStocktake(commit, nullptr));
  };
  std::string localOutcome, remoteOutcome;
  const std::string local = RunLocally([&] { road(localOutcome); });
  const std::string remote = RunOnServer([&] { road(remoteOutcome); });
  EXPECT_NE(localOutcome, "0") << "journal lines made";
  EXPECT_EQ(remoteOutcome, localOutcome);
  EXPECT_SAME_BOOKS(remote, local);
  std::vector<std::string> steps;
  for (const PeerRequest& r : server->RequestsOf(kServerOpStocktake)) steps.push_back(r.Get("what"));
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), "start");
  EXPECT_EQ(steps.back(), "finish");
  const PeerRequest finish = server->RequestsOf(kServerOpStocktake).back();
  EXPECT_EQ(Names(finish), (std::vector<std::string>{"op_code", "what", "fin_sel", "acct", "date", "period",
                                                     "startindex", "op_cnt"}));
  EXPECT_EQ(HexToString(finish.Get("acct").c_str()), "6000");
}

// An item's effective stock and its order-aware figures come from the server (op 109),
// which leaves the lines that count in the client's selection; the work-in-progress
// journal of a period is made by the server (op 119).
TEST_F(ServerRoadTest, StockFiguresAndTheWorkInProgressJournalComeFromTheServer) {
  MakeBooks(AddSalesOrders);
  const auto road = [](std::string& outcome) {
    OwnedRecord item = FindRecordByText(kProductTable, ProductFields::Code, "W100");
    ASSERT_TRUE(item);
    auto& product = static_cast<CProduct&>(*item);
    double committed = 0, onOrder = 0, transfers = 0;
    Owned<CSelection> lines(NewSelection(kDetailTable));
    const double aware = product.OrderAwareStock(&committed, &onOrder, &transfers, lines.get(), false, true);
    outcome = std::to_string(CProduct::EffectiveStockOnHand(&product)) + " " + std::to_string(aware) + " " +
              std::to_string(committed) + " " + std::to_string(onOrder) + " " + std::to_string(transfers) + " " +
              std::to_string(lines->Count());
    outcome += " wip " + std::to_string(CreateWIPJournal(CPeriods::Installed()->Current()) != 0);
  };
  std::string localOutcome, remoteOutcome;
  const std::string local = RunLocally([&] { road(localOutcome); });
  const std::string remote = RunOnServer([&] { road(remoteOutcome); });
  EXPECT_NE(localOutcome.find(" 2 wip 1"), std::string::npos) << localOutcome;
  EXPECT_EQ(remoteOutcome, localOutcome);
  EXPECT_SAME_BOOKS(remote, local);
  const std::vector<PeerRequest> figures = server->RequestsOf(kServerOpStockFigures);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(Names(figures[0]), (std::vector<std::string>{"op_code", "prod", "id", "historic", "incl_unposted", "op_cnt"}));
  EXPECT_EQ(Names(figures[1]), (std::vector<std::string>{"op_code", "prod", "op_cnt"}));
  ASSERT_EQ(server->RequestsOf(kServerOpJobWorkInProgress).size(), 1u);
}

// A journal that recurs monthly from 20 January 2025, after the end of the current period
// (moved to 15 January): its first copy is due by today (31 January in the sample) but
// waits for the next period to be opened.
void AddRecurringJournal() {
  CPeriods::Installed()->Block().EndDates[kPeriodWindow - 1] = MakeDate(15, 1, 25);
  ReferenceServices().WriteGlobalArea(2);
  const std::int32_t journal = posting_books::AddJournal("ZR1", CPeriods::Installed()->Current(), "6000-", "BANK1-", 80);
  OwnedRecord trans = FindRecordByText(kTransactionTable, TransactionFields::OurRef, "ZR1");
  ASSERT_TRUE(trans);
  SetField16(*trans, TransactionFields::Recurring, 1);
  ASSERT_EQ(trans->Write(), noErr);
  const Date1904 start = MakeDate(20, 1, 25);
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  message->Clear();
  RecurrenceRule rule;
  rule.StartDate = rule.NextDate = start;
  rule.NDaily = rule.NMonthly = rule.Forever = rule.N = 1;
  rule.Day = std::uint8_t(DateDay(start));
  WriteRecurrenceRule(rule, *message);
  SetField16(*message, MessageFields::Type, kReminderOrdinary);
  SetField32(*message, MessageFields::Ref, std::uint32_t(journal));
  SetTextField(*message, MessageFields::Message, "rent");
  ASSERT_EQ(message->Write(), noErr);
}

int gDueRemindersShown = 0;

// Opening the next period of a server document: the server moves the balances on (op 88)
// and creates the recurring transactions that fell due (op 100, waited for under a
// progress window), and the books are those of the same period opened on a local copy.
// Since recurring transactions were made (the server's "num"), the reminders due today
// are shown after each.
TEST_F(ServerRoadTest, TheNextPeriodIsOpenedAndItsRecurringTransactionsMadeOnTheServer) {
  MakeBooks(AddRecurringJournal);
  // The local run leaves its notice of what was created among the reminder messages.
  skippedTables = {kMessageTable};
  SetDueRemindersRoutine([] { ++gDueRemindersShown; });
  const auto road = [](std::string& outcome) {
    CPeriods& periods = *CPeriods::Installed();
    const std::int16_t was = periods.Current();
    Owned<CSelection> all(NewSelection(kTransactionTable));
    all->SelectAll();
    const std::int32_t before = all->Count();
    gDueRemindersShown = 0;
    outcome = OpenNextPeriodOfDocument(periods, kNewPeriodSilent) ? "opened" : "refused";
    all->SelectAll();
    outcome += " " + std::to_string(periods.Current() != was) + " " + std::to_string(all->Count() - before) +
               " reminders " + std::to_string(gDueRemindersShown);
  };
  std::string localOutcome, remoteOutcome;
  const std::string local = RunLocally([&] { road(localOutcome); });
  const std::string remote = RunOnServer([&] { road(remoteOutcome); });
  SetDueRemindersRoutine(nullptr);
  EXPECT_EQ(localOutcome, "opened 1 1 reminders 1");
  EXPECT_EQ(remoteOutcome, localOutcome);
  EXPECT_SAME_BOOKS(remote, local);
  std::vector<std::string> steps;
  for (const PeerRequest& r : server->Requests()) {
    const std::string op = r.Get("op_code");
    if (op == std::to_string(kServerOpOpenNewPeriod) || op == std::to_string(kServerOpPeriodOpeningStep)) steps.push_back(op);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"88", "100"}));
}

// Three more users of the books: BOB, ANN and CAT.
void AddUsers() {
  for (const char* initials : {"BOB", "ANN", "CAT"}) {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    login->Clear();
    SetTextField(*login, LoginFields::Initials, initials);
    ASSERT_EQ(login->Write(), noErr);
  }
}

// CopyUserSettings on a server document: the caller's own settings go to a user (op 82),
// one user's settings are read (op 75) and written to another, and a user's settings
// replace the caller's own; a user who does not exist, or whom the server keeps nothing
// for, copies nothing. On a local document there are no users' settings to copy.
TEST_F(ServerRoadTest, CopyUserSettingsCopiesUsersSettingsOnTheServer) {
  MakeBooks(AddUsers);
  const auto copy = [](const std::string& from, const std::string& to) {
    return RunScript(" return CopyUserSettings(\"" + from + "\", \"" + to + "\")\n");
  };
  const FourCharCode sort = MakeFourCharCode("Sort");
  std::string local, mine, after;
  std::vector<std::string> results;
  RunLocally([&] { local = copy("", "BOB"); });
  RunOnServer([&] {
    ASSERT_TRUE(CurrentDocumentFile);
    CurrentDocumentFile->PutStringResource(sort, 1, "by date");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"", "BOB"}, {"BOB", "ANN"}})
      results.push_back(copy(from, to));
    mine = CurrentDocumentFile->GetStringResource(sort, 1);
    CurrentDocumentFile->PutStringResource(sort, 1, "by name");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"ANN", ""}, {"ZED", "BOB"}, {"BOB", "ZED"}, {"CAT", "BOB"}})
      results.push_back(copy(from, to));
    after = CurrentDocumentFile->GetStringResource(sort, 1);
  });
  EXPECT_EQ(local, "error 20");
  EXPECT_EQ(results, (std::vector<std::string>{"1", "1", "1", "0", "0", "0"}));
  EXPECT_EQ(mine, "by date");
  EXPECT_EQ(after, "by date") << "ANN's settings, copied from the caller's, came back";
  std::vector<std::string> reads, writes;
  for (const PeerRequest& r : server->RequestsOf(kServerOpReadUserSettings)) reads.push_back(HexToString(r.Get("user").c_str()));
  for (const PeerRequest& r : server->RequestsOf(kServerOpWriteUserSettingsBlob))
    writes.push_back(HexToString(r.Get("user").c_str()));
  ASSERT_FALSE(reads.empty());
  // The open reads the caller's own settings and the close writes them (op 76).
  const std::string caller = reads.front();
  reads.erase(reads.begin());
  EXPECT_EQ(reads, (std::vector<std::string>{"BOB", "ANN", "CAT"}));
  EXPECT_EQ(writes, (std::vector<std::string>{"BOB", "ANN"}));
  for (const PeerRequest& r : server->RequestsOf(kServerOpWriteUserSettings))
    EXPECT_EQ(HexToString(r.Get("user").c_str()), caller);
}

}  // namespace

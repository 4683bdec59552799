// The roads that go to the server, each run as a client of the loopback stand-in (a
// program holding its own copy of the books, over TLS) and compared with the same work on
// a local copy: the books both leave behind must be the same, and the work must have gone
// as the requests the stand-in heard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "documents/picture_test_util.h"
#include "documents/record_pictures.h"
#include "documents/server_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/base64.h"
#include "foundation/pstring.h"
#include "foundation/server_op_codes.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "platform/ui_port.h"
#include "script/builtins/builtin_args.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "server/server_road_test_util.h"
#include "shell/shell_test_util.h"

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
  EXPECT_EQ(remote, local);
  const std::vector<PeerRequest> slices = server->RequestsOf(kServerOpPostSlice);
  ASSERT_FALSE(slices.empty());
  EXPECT_EQ(Names(slices[0]), (std::vector<std::string>{"op_code", "post_sel", "index", "held", "inlocked",
                                                        "cancelSeq", "timeout", "#postedby", "#allowLocked", "op_cnt"}));
  EXPECT_EQ(slices[0].Get("index"), "0");
  EXPECT_EQ(slices[0].Get("timeout"), "200");
  EXPECT_EQ(slices[0].Get("cancelSeq"), "-1");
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
  return answers;
}

// Val sends its text to the server when asked to (always, or on a slow link) with the
// caller's variables, polls for the answer and gives it as text; the server's copy of the
// books answers as the local copy does. A text the server cannot evaluate gives the empty
// text there, an error value locally.
TEST_F(ServerRoadTest, ValEvaluatesOnTheServerWhenAskedAndWaitsForTheAnswer) {
  MakeBooks();
  const std::vector<std::string> expressions = {
      "Val(\"Upper(Who)\", RunOnServerAlways)",
      R"x(Val("GetBalance(`AccountCode = \"BANK1\"`, CurrentPer)", 2))x",
      "Val(\"3 + 4\", RunOnServer)",
      "Val(\"1 +\", RunOnServerAlways)",
  };
  std::vector<std::string> local, remote;
  RunLocally([&] { local = Evaluated(expressions); });
  RunOnServer([&] { remote = Evaluated(expressions); });
  ASSERT_EQ(local.size(), 4u);
  EXPECT_EQ(local[0], "ANNA");
  EXPECT_NE(local[1], "0");
  EXPECT_EQ(local[2], "7");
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
  EXPECT_EQ(remote, local);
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
  EXPECT_EQ(remote, local);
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

}  // namespace

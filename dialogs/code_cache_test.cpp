// The code lookup cache on the sample's records: summary lines by table, lookups that
// match whole codes only, the cache kept in step by record writes and emptied by
// deletions, and the special caches of remembered texts; and on a document held by the
// loopback server: caches fetched once, changes told to the server, advice and damaged
// replies.
#include "dialogs/code_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "foundation/base64.h"
#include "foundation/compression.h"
#include "foundation/exceptions.h"
#include "dialogs/list_test_books.h"
#include "server/client_selection_pool.h"
#include "server/loopback_server_document_test_util.h"
#include "server/selection_peer_test_util.h"
#include "server/server_operation.h"
#include "records/record.h"
#include "records/record_services.h"
#include "foundation/pstring.h"
#include "records/table_lookup.h"

namespace {

class CodeCacheTest : public list_test::SampleListTest {
 protected:
  // The sample's first record of a table, written with its field changed to text.
  static void Change(std::int16_t table, std::int16_t field, const char* text) {
    OwnedRecord record = AllOf(table);
    ASSERT_TRUE(record->LoadAt(0));
    record->LoadWithLock();
    Str255 value;
    CToPStr(text, value, 255);
    record->Stash(field, value);
    ASSERT_EQ(record->Write(), noErr);
    record->EndLock();
  }
  // Adds a name of that code; its summary line.
  static std::string AddName(const char* code) {
    OwnedRecord record = AllOf(10);
    record->Clear();
    Str255 text;
    CToPStr(code, text, 255);
    record->Stash(4, text);
    CToPStr((std::string("Name of ") + code).c_str(), text, 255);
    record->Stash(5, text);
    EXPECT_EQ(record->Write(), noErr);
    return MakeCodeSummaryLine(*record);
  }
  // The names whose codes begin with prefix, as a selection.
  static Owned<CSelection> NamesFrom(const char* prefix) {
    Owned<CSelection> names(NewSelection(10));
    Str255 text;
    CToPStr(prefix, text, 255);
    names->SearchField(kSearchNew, 4, kRelationAtLeast, text, nullptr);
    CToPStr((std::string(prefix) + "~").c_str(), text, 255);
    names->SearchField(kSearchNarrow, 4, kRelationLess, text, nullptr);
    return names;
  }
  static std::string Without(std::string text, const std::string& line) {
    const std::size_t at = text.find(line);
    if (at != std::string::npos) text.erase(at, line.size());
    return text;
  }
};

// The sample as a server holds it: the server answers op 85 with the texts of served (by
// "file"), or with the raw value of damaged, and op 86 with nothing. The records stay the
// local document's, read before the server takes over (it answers no selections).
class ServerCodeCacheTest : public CodeCacheTest {
 protected:
  void SetUp() override {
    CodeCacheTest::SetUp();
    Serve();
  }
  // From now on the document counts as the server's (records read before stay usable).
  void Serve() {
    server = std::make_unique<wire_test::LoopbackServerDocument>("9.2.0", [this](const wire_test::PeerRequest& r) {
      const std::string op = r.Get("op_code");
      if (op == "86") return std::string();
      if (op != "85") return AnswerSelection(r);
      if (!damaged.empty()) return "cache\t" + damaged + "\n";
      const auto found = served.find(r.Get("file"));
      if (found == served.end()) return std::string("err\t1\n");
      return "cache\t" + Base64EncodeString(compress_string(found->second)) + "\n";
    });
  }
  void TearDown() override {
    ReleaseAllClientSelections();
    server.reset();
    peer.Reset();
    CodeCacheTest::TearDown();
  }
  // The requests of an op, as "file old new" (old and new decoded).
  std::vector<std::string> Requests(const std::string& op) {
    std::vector<std::string> found;
    for (const wire_test::PeerRequest& r : server->peer.Requests()) {
      if (r.Get("op_code") != op) continue;
      std::string text = r.Get("file");
      if (op == "86") text += "|" + HexToString(r.Get("old").c_str()) + "|" + HexToString(r.Get("new").c_str());
      found.push_back(text);
    }
    return found;
  }

  // With servesSelections the peer serves them from this document's engine, under neutral
  // record services as the server's own (so only the client's calls touch the cache).
  std::string AnswerSelection(const wire_test::PeerRequest& r) {
    std::string reply;
    if (!servesSelections) return "err\t1\n";
    MRecordServices* client = &RecordServices();
    SetRecordServices(nullptr);
    const bool answered = peer.Answer(r, reply);
    SetRecordServices(client);
    return answered ? reply : std::string("err\t1\n");
  }

  std::map<std::string, std::string> served;
  std::string damaged;
  bool servesSelections = false;
  wire_test::SelectionPeer peer;
  std::unique_ptr<wire_test::LoopbackServerDocument> server;
};

}  // namespace

TEST_F(CodeCacheTest, SummaryLinesFollowTheirTable) {
  OwnedRecord account = AllOf(0);
  ASSERT_TRUE(account->LoadAt(0));
  struct Case {
    std::int16_t level;
    const char* extra;
  };
  for (const Case& c : {Case{2, "\vs=***\n"}, Case{5, "\vs=\n"}, Case{-3, "\vs=******\n"}}) {
    Str255 text;
    CToPStr(std::to_string(c.level).c_str(), text, 255);
    account->Stash(20, text);
    const std::string line = MakeCodeSummaryLine(*account);
    EXPECT_EQ(line.substr(line.find('\v')), c.extra) << c.level;
    EXPECT_EQ(line.rfind(" " + account->GetFieldString(4) + "\t ", 0), 0u);
  }
  OwnedRecord name = AllOf(10);
  ASSERT_TRUE(name->LoadAt(0));
  struct Types {
    const char *customer, *supplier, *extra;
  };
  for (const Types& t : {Types{"2", "0", "\vC=YY\vS=NN\n"}, Types{"1", "3", "\vC=YN\vS=NN\n"}}) {
    Str255 text;
    name->Stash(22, (CToPStr(t.customer, text, 255), text));
    name->Stash(41, (CToPStr(t.supplier, text, 255), text));
    const std::string line = MakeCodeSummaryLine(*name);
    EXPECT_EQ(line.substr(line.find('\v')), t.extra);
  }
  OwnedRecord log = AllOf(7);
  EXPECT_EQ(MakeCodeSummaryLine(*log), "");
}

TEST_F(CodeCacheTest, LookupsAnswerFromTheCacheAndMatchWholeCodes) {
  const std::string& names = GetCodeCache(10);
  ASSERT_FALSE(names.empty());
  OwnedRecord name = AllOf(10);
  ASSERT_TRUE(name->LoadAt(0));
  const std::string code = name->GetFieldString(4);
  std::string description;
  ASSERT_TRUE(LookupCodeInCache(10, code, description));
  EXPECT_EQ(description, name->GetFieldString(5));
  EXPECT_FALSE(LookupCodeInCache(10, code.substr(0, code.size() - 1), description));
  EXPECT_TRUE(description.empty());
  // The field codec's lookup reaches the same cache.
  Str255 key, summary;
  CToPStr(code.c_str(), key, 255);
  ASSERT_NE(gLookupCodeInCache, nullptr);
  gLookupCodeInCache(10, key, summary);
  EXPECT_EQ(PStrToString(summary), name->GetFieldString(5));
}

TEST_F(CodeCacheTest, WritesAndDeletionsKeepTheCacheInStep) {
  OwnedRecord name = AllOf(10);
  ASSERT_TRUE(name->LoadAt(0));
  const std::string code = name->GetFieldString(4);
  ASSERT_FALSE(GetCodeCache(10).empty());
  ASSERT_TRUE(RecordServices().IsCodeCacheLoaded(10));
  Change(10, 5, "Renamed Customer Ltd");
  {
    OwnedRecord again = AllOf(10);
    ASSERT_TRUE(again->LoadAt(0));
    ASSERT_EQ(again->GetFieldString(5), "Renamed Customer Ltd");
  }
  std::string description;
  ASSERT_TRUE(LookupCodeInCache(10, code, description));
  EXPECT_EQ(description, "Renamed Customer Ltd");
  // A change outside the summary leaves the built cache as it is.
  const std::string before = GetCodeCache(10);
  Change(10, 16, "555 0100");
  EXPECT_TRUE(IsCodeCacheBuilt(10));
  EXPECT_EQ(GetCodeCache(10), before);
  // One line goes; several records going empty the table's cache.
  const std::string line = MakeCodeSummaryLine(*name);
  RemoveFromCodeCache(" " + code + "\t Renamed Customer Ltd" + line.substr(line.find('\v')), 10);
  EXPECT_FALSE(LookupCodeInCache(10, code, description)) << GetCodeCache(10);
  RecordServices().EmptyCodeCache(10);
  EXPECT_FALSE(IsCodeCacheBuilt(10));
  EXPECT_TRUE(LookupCodeInCache(10, code, description));  // rebuilt on use
}

TEST_F(CodeCacheTest, DeletingOneRecordRemovesItsLineAndDeletingSeveralEmptiesTheCache) {
  GetCodeCache(10);
  const std::string first = AddName("ZDEL1"), second = AddName("ZDEL2");
  AddName("ZDEL3");
  const std::string all = GetCodeCache(10);
  ASSERT_NE(all.find(first), std::string::npos);
  // The current record of a wider selection, then a selection's only record.
  Owned<CSelection> names = NamesFrom("ZDEL");
  ASSERT_EQ(names->Count(), 3);
  names->GoToFirst();
  ASSERT_EQ(names->DeleteRecord(), noErr);
  EXPECT_TRUE(IsCodeCacheBuilt(10));
  EXPECT_EQ(GetCodeCache(10), Without(all, first));
  Owned<CSelection> one = NamesFrom("ZDEL2");
  ASSERT_EQ(one->Count(), 1);
  ASSERT_EQ(one->DeleteSelection(), noErr);
  EXPECT_EQ(GetCodeCache(10), Without(Without(all, first), second));
  std::string description;
  EXPECT_FALSE(LookupCodeInCache(10, "ZDEL2", description));
  EXPECT_TRUE(LookupCodeInCache(10, "ZDEL3", description));
  AddName("ZDEL4");
  Owned<CSelection> two = NamesFrom("ZDEL");
  ASSERT_EQ(two->Count(), 2);
  ASSERT_EQ(two->DeleteSelection(), noErr);
  EXPECT_FALSE(IsCodeCacheBuilt(10));
  // Rebuilt from the records on use: neither is there.
  EXPECT_FALSE(LookupCodeInCache(10, "ZDEL3", description));
  EXPECT_FALSE(LookupCodeInCache(10, "ZDEL4", description));
}

TEST_F(CodeCacheTest, SpecialCachesRememberTextsOnce) {
  EXPECT_STREQ(TransactionKindTag("CP"), "t=ex");
  EXPECT_STREQ(TransactionKindTag("JN"), "t=jn");
  EXPECT_STREQ(TransactionKindTag("SI"), "t=in");
  const std::string& descriptions = GetCodeCache(-1);
  ASSERT_EQ(descriptions[0], '\v');
  const std::size_t size = descriptions.size();
  AddToSpecialCache("Widgets for the show", 0, "t=in");
  AddToSpecialCache("WIDGETS FOR THE SHOW", 0, "t=in");
  AddToSpecialCache("2 widgets", 0, "t=in");
  EXPECT_EQ(GetCodeCache(-1).size(), size + std::string(" Widgets for the show\tt=in\v").size());
  ClearCodeCaches();
  EXPECT_FALSE(IsCodeCacheBuilt(10));
}


TEST_F(ServerCodeCacheTest, TheServersCacheIsFetchedOnceAndAnswersLookups) {
  ClearCodeCaches();
  served["10"] = " SRV1\t Served Name Ltd\vC=YY\vS=NN\n SRV2\t Second Served\vC=NN\vS=YN\n";
  served["13"] = "";  // a table without records: built, and not asked for again
  served["-2"] = "\v Ship to the depot\tt=in\v";
  std::string description;
  EXPECT_TRUE(LookupCodeInCache(10, "SRV2", description));
  EXPECT_EQ(description, "Second Served");
  EXPECT_FALSE(LookupCodeInCache(10, "SRV", description));
  EXPECT_EQ(GetCodeCache(10), served["10"]);
  EXPECT_TRUE(GetCodeCache(13).empty());
  EXPECT_TRUE(IsCodeCacheBuilt(13));
  GetCodeCache(13);
  // The special caches come together, each by its own number; an empty one is still built.
  EXPECT_EQ(GetCodeCache(-2), served["-2"]);
  EXPECT_EQ(GetCodeCache(-1), "\v");
  GetCodeCache(-3);
  EXPECT_EQ(Requests("85"), (std::vector<std::string>{"10", "13", "-1", "-2", "-3"}));
  // The server's advice to clear a table makes the next use fetch it again.
  ServerOperation advised(5);
  advised.ReadPacketText("RESP#sb:cacheadvice\tx10;\n\r");
  advised.ProcessSidebandMessages();
  EXPECT_FALSE(IsCodeCacheBuilt(10));
  served["10"] = " SRV3\t Third\vC=YY\vS=NN\n";
  EXPECT_TRUE(LookupCodeInCache(10, "SRV3", description));
  EXPECT_EQ(Requests("85").size(), 6u);
}

TEST_F(ServerCodeCacheTest, AChangedSummaryIsPatchedHereAndToldToTheServer) {
  server.reset();
  OwnedRecord name = AllOf(10);
  ASSERT_TRUE(name->LoadAt(0));
  ASSERT_TRUE(name->LoadWithLock());
  const std::string code = name->GetFieldString(4);
  const std::string oldLine = MakeCodeSummaryLine(*name);
  const auto write = [&](std::int16_t field, const char* text) {
    Str255 value;
    CToPStr(text, value, 255);
    name->Stash(field, value);
    ASSERT_EQ(name->Write(), noErr);
  };
  Serve();
  served["10"] = oldLine;
  ClearCodeCaches();
  ASSERT_EQ(GetCodeCache(10), oldLine);
  write(5, "Renamed On Server Ltd");
  std::string description;
  ASSERT_TRUE(LookupCodeInCache(10, code, description));
  EXPECT_EQ(description, "Renamed On Server Ltd");
  const std::string newLine = GetCodeCache(10);
  EXPECT_EQ(newLine.find(" " + code + "\t "), 0u);
  EXPECT_EQ(Requests("86"), (std::vector<std::string>{"10|" + oldLine + "|" + newLine}));
  // A change outside the summary tells the server nothing.
  write(16, "555 0100");
  name->EndLock();
  EXPECT_EQ(Requests("86").size(), 1u);
  EXPECT_EQ(Requests("85").size(), 1u);
}

TEST_F(ServerCodeCacheTest, ACacheThatDoesNotDecodeFailsAndStaysUnbuilt) {
  ClearCodeCaches();
  for (const std::string& value : {std::string("bm90IHpsaWI="), std::string("@@@"),
                                   Base64EncodeString(compress_string(std::string(4096, 'a'))).substr(0, 12)}) {
    SCOPED_TRACE(value);
    damaged = value;
    try {
      GetCodeCache(0);
      ADD_FAILURE() << "decoded";
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Message(), "string decompression failed");
    }
    EXPECT_FALSE(IsCodeCacheBuilt(0));
  }
  damaged.clear();
  served["0"] = " 1000\t Served Bank\vs=\n";
  std::string description;
  EXPECT_TRUE(LookupCodeInCache(0, "1000", description));
  EXPECT_EQ(description, "Served Bank");
}

TEST_F(ServerCodeCacheTest, DeletingOneServedRecordRemovesItsLineHere) {
  server.reset();
  const std::string first = AddName("ZDEL1"), second = AddName("ZDEL2");
  servesSelections = true;
  Serve();
  served["10"] = first + second + " SRV1\t Served Name Ltd\vC=YY\vS=NN\n";
  ClearCodeCaches();
  ASSERT_EQ(GetCodeCache(10), served["10"]);
  Owned<CSelection> one = NamesFrom("ZDEL1");
  ASSERT_TRUE(one->IsServerSelection());
  ASSERT_EQ(one->Count(), 1);
  ASSERT_TRUE(one->TryDeleteSelection());
  EXPECT_TRUE(IsCodeCacheBuilt(10));
  EXPECT_EQ(GetCodeCache(10), second + " SRV1\t Served Name Ltd\vC=YY\vS=NN\n");
  // Several going empty it: the next use fetches it again.
  AddName("ZDEL3");
  Owned<CSelection> two = NamesFrom("ZDEL");
  ASSERT_EQ(two->Count(), 2);
  ASSERT_EQ(two->DeleteSelection(), noErr);
  EXPECT_FALSE(IsCodeCacheBuilt(10));
  EXPECT_EQ(Requests("85").size(), 1u);
}

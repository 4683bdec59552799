// The server proxy answers as the local engine does: one scenario of searches, sorts,
// set operations, key lookups, expression searches and sums, reads, locks, writes and
// deletes runs on a fresh copy of the sample locally and then through the loopback server
// serving another fresh copy, and every answer is compared. Then the proxy's own rules:
// the request each operation sends, the search queue, local steps, pooling and release.
#include "server/client_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/composition_root.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/sample_document.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "sample/sample_resource.h"
#include "server/client_selection_pool.h"
#include "server/select_cache.h"
#include "server/tab_fields.h"
#include "server/loopback_server_document_test_util.h"
#include "server/selection_peer_test_util.h"

namespace {

using wire_test::LoopbackServerDocument;
using wire_test::PeerRequest;
using wire_test::SelectionPeer;

std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

class ClientSelectionTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallProgramServices();
    RegisterSampleDocumentResource();
    FreshSample();
  }
  void TearDown() override {
    server.reset();
    peer.Reset();
    DocumentTest::TearDown();
  }
  void FreshSample() {
    CloseDocument(false);
    ASSERT_EQ(MakeSampleDocumentFile(path), noErr);
    ASSERT_TRUE(Open().opened);
  }
  // From now on the main thread's selections are proxies served by the peer.
  void Serve() {
    server = std::make_unique<LoopbackServerDocument>("9.2.0", [this](const PeerRequest& r) {
      std::string reply;
      return peer.Answer(r, reply) ? reply : std::string("err\t1\n");
    });
  }
  std::vector<PeerRequest> Requests() { return server->peer.Requests(); }
  std::vector<std::string> Ops() {
    std::vector<std::string> ops;
    for (const PeerRequest& r : Requests()) ops.push_back(r.Get("op_code"));
    return ops;
  }
  static void SetReadAhead(bool on) { gGlobal->Preferences()[FindPrefKey(MakeFourCharCode("ra  "))->offset] = on ? 1 : 0; }

  SelectionPeer peer;
  std::unique_ptr<LoopbackServerDocument> server;
};

// What a selection of accounts says about itself, record by record in walking order.
std::string Walk(CSelection* s) {
  std::string out = "n=" + std::to_string(s->Count()) + ":";
  std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
  for (s->GoToFirst(); !s->EndSelection(); s->NextRecord()) {
    if (s->LoadRecord(data.data()) != noErr) return out + "<unread>";
    Str255 code;
    s->GetFieldText(data.data(), AccountFields::Code, code);
    out += Text(code) + "#" + std::to_string(s->CurrentSequenceNumber()) + " ";
  }
  return out;
}

// The scenario: its answers in order.
std::vector<std::string> Scenario() {
  std::vector<std::string> answers;
  auto note = [&answers](const std::string& text) { answers.push_back(text); };
  Owned<CSelection> s(NewSelection(kAccountTable));
  s->SelectAll();
  note(Walk(s.get()));
  const std::int16_t codeKey = s->Table()->fields[AccountFields::Code].keyNumber;
  s->SortByKey(codeKey, kDirectionDescending);
  note(Walk(s.get()));
  // Two field searches in a row (a range of codes), then a sort on a plain field.
  Str255 low, high;
  CToPStr("2", low);
  CToPStr("4", high);
  s->SearchField(kSearchNew, AccountFields::Code, kRelationAtLeast, low, nullptr);
  s->SearchField(kSearchNarrow, AccountFields::Code, kRelationLess, high, nullptr);
  note(Walk(s.get()));
  const std::int16_t fields[] = {AccountFields::Description};
  const std::uint32_t directions[] = {kDirectionAscending};
  s->VSortByField(1, fields, directions);
  note(Walk(s.get()));
  // Positions, slots and membership.
  const std::int32_t slot = s->SlotAtIndex(2);
  note("slot " + std::to_string(slot) + " at " + std::to_string(s->IndexOfSlot(slot)) + " selected " +
       std::to_string(s->IsSelected(slot)));
  std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
  note(std::string("at 1: ") + (s->LoadRecordAt(1, data.data()) ? "read " : "none ") +
       std::to_string(s->CurrentSequenceNumber()));
  // Key lookups.
  Str255 bank;
  CToPStr("BANK1", bank);
  Str255 name;
  name[0] = 0;
  const bool fetched = s->FetchFieldByKey(codeKey, bank, AccountFields::Description, name, 256);
  note("matches " + std::to_string(s->CountKeyMatches(codeKey, bank)) + " fetched " + std::to_string(fetched) + " " +
       Text(name));
  // Set operations between two selections.
  Owned<CSelection> other(NewSelection(kAccountTable));
  other->SelectAll();
  other->SearchField(kSearchNew, AccountFields::Code, kRelationLess, high, nullptr);
  other->IntersectWith(s.get());
  note("intersect " + Walk(other.get()));
  other->SelectAll();
  other->Subtract(s.get());
  note("subtract n=" + std::to_string(other->Count()));
  // Expression searches and sums.
  other->SelectAll();
  s->Clear();
  const std::int32_t progress = s->SearchWithExpression(other.get(), "SequenceNumber < 8", 0, 0);
  note("expression " + std::to_string(progress) + " " + Walk(s.get()));
  std::string rows;
  const std::int32_t summed = s->SumExpression("Code", 0, s->Count() - 1, 0, &rows, nullptr);
  note("sum " + std::to_string(summed) + " " + rows);
  // A write through a lock, read back through another selection.
  s->GoToFirst();
  if (!s->LoadRecordWithLock(data.data())) {
    ADD_FAILURE() << "the lock was refused";
    return answers;
  }
  Str255 renamed;
  CToPStr("Renamed bank", renamed);
  s->SetFieldValue(data.data(), AccountFields::Description, renamed, 256);
  s->WriteRecordWithMask(data.data(), 2);
  other->SearchField(kSearchNew, AccountFields::Description, kRelationEqual, renamed, nullptr);
  note("renamed " + Walk(other.get()));
  // A new record, then deletes.
  std::vector<unsigned char> fresh(std::size_t(s->RecordLength()), 0);
  s->ClearRecordBuffer(fresh.data());
  Str255 code;
  CToPStr("ZZNEW", code);
  s->SetFieldValue(fresh.data(), AccountFields::Code, code, 256);
  s->AddNewRecord(fresh.data());
  note("added n=" + std::to_string(s->Count()) + " #" + std::to_string(s->CurrentSequenceNumber()) + " " + Walk(s.get()));
  other->SelectAll();
  const std::int32_t all = other->Count();
  s->GoToFirst();
  s->DeleteRecord();
  other->SelectAll();
  note("deleted " + std::to_string(all - other->Count()) + " n=" + std::to_string(s->Count()));
  return answers;
}

TEST_F(ClientSelectionTest, TheProxyAnswersAsTheLocalEngine) {
  const std::vector<std::string> local = Scenario();
  ASSERT_FALSE(HasFailure());
  FreshSample();
  Serve();
  const std::vector<std::string> remote = Scenario();
  ASSERT_EQ(local.size(), remote.size());
  for (std::size_t i = 0; i < local.size(); ++i) EXPECT_EQ(remote[i], local[i]) << "answer " << i;
  // The answers came from the server: every request names a selection it opened.
  EXPECT_GT(peer.Opened(), 0u);
  EXPECT_GT(Requests().size(), 20u);
  EXPECT_NE(local[0], "n=0:");
}

TEST_F(ClientSelectionTest, SearchesWaitAndTravelTogether) {
  Serve();
  Owned<CSelection> s(NewSelection(kAccountTable));
  ASSERT_TRUE(s->IsServerSelection());
  const std::size_t before = Requests().size();
  Str255 a, b, c;
  CToPStr("1", a);
  CToPStr("9", b);
  CToPStr("BANK1", c);
  s->SearchField(kSearchNew, AccountFields::Code, kRelationAtLeast, a, nullptr);
  s->SearchField(kSearchNarrow, AccountFields::Code, kRelationLess, b, nullptr);
  s->SearchField(kSearchAdd, AccountFields::Code, kRelationEqual, c, b);
  EXPECT_EQ(Requests().size(), before) << "queued searches send nothing";
  s->Count();
  const PeerRequest batch = Requests().back();
  EXPECT_EQ(batch.Get("op_code"), "54");
  EXPECT_EQ(batch.Get("conj_1"), "0");
  EXPECT_EQ(batch.Get("conj_3"), "2");
  EXPECT_EQ(batch.Get("fldVal1_3"), wire_test::Hex("BANK1"));
  EXPECT_NE(batch.Get("fldVal2_3"), "<missing>") << "a second value pointer travels";
  EXPECT_EQ(batch.Get("count"), "3");
  // The numbered searches come first, then "count", "id" and "ra_next".
  std::string order;
  for (const auto& pair : batch.pairs) order += pair.first + " ";
  EXPECT_NE(order.find("fldVal1_1 count id ra_next "), std::string::npos) << order;
  // One search alone goes as op 7 ahead of the request that needs it.
  s->SearchField(kSearchNew, AccountFields::Code, kRelationEqual, c, nullptr);
  s->GoToFirst();
  const std::vector<std::string> ops = Ops();
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[ops.size() - 2], "7");
  EXPECT_EQ(ops.back(), "28");
  EXPECT_EQ(s->Count(), 1);
}

TEST_F(ClientSelectionTest, StepsInsideTheSelectionGoWithTheNextRequest) {
  Serve();
  SetReadAhead(true);
  Owned<CSelection> s(NewSelection(kAccountTable));
  s->SelectAll();
  ASSERT_GT(s->Count(), 5);
  s->GoToFirst();
  s->NextRecord();  // from the first record: asks the server
  EXPECT_EQ(Ops().back(), "26");
  const std::size_t before = Requests().size();
  s->NextRecord();
  s->NextRecord();
  s->NextRecord();
  EXPECT_EQ(Requests().size(), before);
  EXPECT_EQ(s->CursorIndex(), 4);
  std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
  ASSERT_EQ(s->LoadRecord(data.data()), noErr);
  EXPECT_EQ(Requests().back().Get("ra_next"), "3");
  // The server's cursor caught up: it read the record the client stands on.
  CFilesystemSelection* local = CFilesystemSelection::OpenOnTable(kAccountTable);
  local->SelectAll();
  local->SetCursor(4);
  ASSERT_EQ(local->LoadRecord(data.data()), noErr);
  EXPECT_EQ(s->CurrentSequenceNumber(), local->CurrentSequenceNumber());
  local->Dispose();
  SetReadAhead(false);
}

TEST_F(ClientSelectionTest, GivenBackProxiesArePooledAndClosedTogether) {
  Serve();
  std::vector<CSelection*> taken;
  for (int i = 0; i < 6; ++i) taken.push_back(NewSelection(kAccountTable));
  taken[0]->SelectAll();
  const std::size_t before = Requests().size();
  taken[1]->Dispose();  // never used: pooled without a request
  EXPECT_EQ(Requests().size(), before);
  taken[0]->Dispose();  // used: cleared first
  EXPECT_EQ(Ops().back(), "4");
  taken[2]->LockSelection();
  taken[2]->Dispose();  // locked: unlocked, then cleared
  std::vector<std::string> ops = Ops();
  EXPECT_EQ(ops[ops.size() - 2], "45");
  for (int i = 3; i < 6; ++i) taken[i]->Dispose();  // the fifth is closed
  EXPECT_EQ(PooledClientSelections(kAccountTable), kClientSelectionPoolSize);
  EXPECT_EQ(Ops().back(), "2");
  // Taken again from the pool: no request.
  const std::size_t again = Requests().size();
  CSelection* reused = NewSelection(kAccountTable);
  EXPECT_EQ(Requests().size(), again);
  EXPECT_EQ(ClientSelectionsInUse(), 1);
  reused->Dispose();
  // A proxy given back twice stays pooled once.
  auto* twice = static_cast<CClientSelection*>(NewSelection(kAccountTable));
  ReleaseClientSelection(twice);
  ReleaseClientSelection(twice);
  EXPECT_NE(GetLastMessage().find("double release"), std::string::npos) << GetLastMessage();
  EXPECT_EQ(PooledClientSelections(kAccountTable), kClientSelectionPoolSize);
}

TEST_F(ClientSelectionTest, LocksRefusedByAnotherUserNameTheUser) {
  Serve();
  Owned<CSelection> s(NewSelection(kAccountTable));
  s->SelectAll();
  s->GoToFirst();
  peer.lockedBy = "bert";
  std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
  EXPECT_FALSE(s->LoadRecordWithLock(data.data()));
  EXPECT_EQ(Text(LockingUserName), "bert");
  EXPECT_FALSE(s->LockSelection());
  EXPECT_FALSE(s->IsLocked());
  peer.lockedBy.clear();
  EXPECT_TRUE(s->LockSelection());
  EXPECT_TRUE(s->IsLocked());
  s->UnlockSelection();
}

}  // namespace

namespace {

// Key counts and fields fetched by key are asked once; a change to the table, announced
// by the server, makes the next lookup ask again.
TEST_F(ClientSelectionTest, KeyLookupsAreRememberedUntilTheTableChanges) {
  Serve();
  Owned<CSelection> s(NewSelection(kAccountTable));
  const std::int16_t codeKey = s->Table()->fields[AccountFields::Code].keyNumber;
  Str255 bank, missing, name;
  CToPStr("BANK1", bank);
  CToPStr("NOSUCH", missing);
  auto lookups = [&] {
    int n = 0;
    for (const PeerRequest& r : Requests()) n += r.Get("op_code") == "10" || r.Get("op_code") == "12";
    return n;
  };
  EXPECT_EQ(s->CountKeyMatches(codeKey, bank), 1);
  EXPECT_TRUE(s->FetchFieldByKey(codeKey, bank, AccountFields::Description, name, 255));
  EXPECT_FALSE(s->FetchFieldByKey(codeKey, missing, AccountFields::Description, name, 255));
  EXPECT_EQ(lookups(), 3);
  EXPECT_EQ(s->CountKeyMatches(codeKey, bank), 1);
  EXPECT_TRUE(s->FetchFieldByKey(codeKey, bank, AccountFields::Description, name, 255));
  EXPECT_EQ(Text(name), "Main Bank Acct");
  EXPECT_FALSE(s->FetchFieldByKey(codeKey, missing, AccountFields::Description, name, 255));
  EXPECT_EQ(lookups(), 3) << "answered from the caches";
  const unsigned char accountsChanged[] = {1, '1'};
  RefreshChangedTables(accountsChanged);
  EXPECT_EQ(s->CountKeyMatches(codeKey, bank), 1);
  EXPECT_EQ(lookups(), 4);
}

}  // namespace

namespace {

// A list's rows come a page at a time from the server's evaluation of its columns: the
// rows from the one asked for, held afterwards; in mask mode each row named by the server.
TEST_F(ClientSelectionTest, ListRowsComeAPageAtATime) {
  Serve();
  Owned<CSelection> s(NewSelection(kAccountTable));
  s->SelectAll();
  for (const bool mask : {false, true}) {
    SelectCache cache(270);
    cache.maskMode = mask;
    std::string row;
    ASSERT_TRUE(cache.GetRow(s.get(), 3, row, "Code")) << mask;
    EXPECT_EQ(row, "BANK1\n");
    const PeerRequest fetch = Requests().back();
    EXPECT_EQ(fetch.Get("op_code"), "101");
    EXPECT_EQ(fetch.Get("startRec"), "3");
    EXPECT_EQ(fetch.Get("endRec"), "36") << "lowered to the last row";
    EXPECT_EQ(fetch.Get("#mask") != "<missing>", mask);
    const std::size_t before = Requests().size();
    ASSERT_TRUE(cache.GetRow(s.get(), 36, row, "Code"));
    EXPECT_EQ(row, "6700\n");
    EXPECT_EQ(GetTabField(row, 0), "6700");
    EXPECT_EQ(Requests().size(), before) << "held since the first fetch";
  }
}

}  // namespace

// The server proxy answers as the local engine does: one scenario of searches, sorts,
// set operations, key lookups, expression searches and sums, reads, locks, writes and
// deletes runs on a fresh copy of the sample locally and then through the loopback server
// serving another fresh copy, and every answer is compared. Then the proxy's own rules:
// the request each operation sends, the search queue, local steps, pooling and release.
#include "server/client_selection.h"
#include "platform/ui_port.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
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
#include "script/parser.h"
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
    // The program makes its parser at start: without it expressions know no operator
    // words ("and" does not read) and searches by expression answer nothing.
    MakeParser();
    FreshSample();
  }
  void TearDown() override {
    // What closing a server document does: every pooled proxy closed on the server.
    ReleaseAllClientSelections();
    server.reset();
    peer.Reset();
    DisposeParser();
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

// Closing after the connection is gone (here: the test's connection was never marked
// connected) sends nothing, but the pooled proxies go with it: the next one is opened anew.
TEST_F(ClientSelectionTest, ProxiesPooledUnderAGoneConnectionAreNotHandedOutAgain) {
  Serve();
  CSelection* used = NewSelection(kAccountTable);
  used->SelectAll();
  used->Dispose();
  ASSERT_EQ(PooledClientSelections(kAccountTable), 1);
  const std::size_t before = Requests().size();
  ReleaseAllClientSelections();
  EXPECT_EQ(Requests().size(), before);
  EXPECT_EQ(PooledClientSelections(kAccountTable), 0);
  Owned<CSelection> fresh(NewSelection(kAccountTable));
  EXPECT_EQ(Ops().back(), "1");
  fresh->SelectAll();
  EXPECT_GT(fresh->Count(), 0);
}

// A proxy still held when the pools are released is given back later: it is destroyed, not
// pooled with the old session's server id and handed out again.
TEST_F(ClientSelectionTest, AProxyHeldAcrossTheReleaseIsNotHandedOutAgain) {
  Serve();
  CSelection* held = NewSelection(kAccountTable);
  held->SelectAll();
  ASSERT_EQ(ClientSelectionsInUse(), 1);
  ReleaseAllClientSelections();
  const std::size_t before = Requests().size();
  held->Dispose();
  EXPECT_EQ(Requests().size(), before) << "no request under the gone session's id";
  EXPECT_EQ(PooledClientSelections(kAccountTable), 0);
  EXPECT_EQ(ClientSelectionsInUse(), 0);
  Owned<CSelection> fresh(NewSelection(kAccountTable));
  EXPECT_EQ(Ops().back(), "1");
  fresh->SelectAll();
  EXPECT_GT(fresh->Count(), 0);
}

TEST_F(ClientSelectionTest, LocksRefusedByAnotherUserNameTheUser) {
  Serve();
  Owned<CSelection> s(NewSelection(kAccountTable));
  s->SelectAll();
  s->GoToFirst();
  peer.lockedBy = "bert";
  std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
  EXPECT_FALSE(s->LoadRecordWithLock(data.data()));
  EXPECT_EQ(LockHolder(), "bert");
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

namespace {

// ---- The same operations, case by case, locally and through the server ----

// A record's whole content as display texts (the modification time aside: a write stamps
// the clock), the sequence number first.
std::string Digest(CSelection* s, const std::vector<unsigned char>& data) {
  std::string out = "#" + std::to_string(s->CurrentSequenceNumber());
  for (std::int16_t f = 4; f < s->Table()->fieldCount; ++f) {
    Str255 text;
    s->GetFieldText(data.data(), f, text);
    if (text[0]) out += "|" + std::to_string(f) + "=" + Text(text);
  }
  return out;
}

// Every record of a selection in walking order, whole.
std::string Records(CSelection* s) {
  std::string out = "n=" + std::to_string(s->Count()) + ":";
  std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
  for (s->GoToFirst(); !s->EndSelection(); s->NextRecord()) {
    if (s->LoadRecord(data.data()) != noErr) return out + "<unread>";
    out += Digest(s, data) + "\n";
  }
  return out;
}

// The sequence numbers of a selection in walking order.
std::string Sequences(CSelection* s) {
  std::string out = "n=" + std::to_string(s->Count()) + ":";
  for (s->GoToFirst(); !s->EndSelection(); s->NextRecord()) out += " " + std::to_string(s->CurrentSequenceNumber());
  return out;
}

// The same walk backwards from the last record.
std::string SequencesBackwards(CSelection* s) {
  std::string out = "back:";
  std::int32_t guard = s->Count() + 1;
  for (s->GoToLast(); s->CursorIndex() >= 0 && !s->EndSelection() && guard-- > 0; s->PreviousRecord())
    out += " " + std::to_string(s->CurrentSequenceNumber());
  return out;
}

// A text field's stored form for a search value.
struct Value {
  explicit Value(const char* text) { CToPStr(text, bytes); }
  Str255 bytes;
};

std::int32_t DetailField(std::int16_t field) {
  return std::int32_t(kSubTableFieldBit | (std::uint32_t(kDetailTable) << 16) | std::uint32_t(field));
}

// The detail lines of the transactions in a selection: a join of the known pair.
std::string LinesOf(CSelection* transactions) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->Join(transactions, true, -1, -1);
  return "lines " + Sequences(lines.get());
}

using Answers = std::vector<std::string>;
struct ParityCase {
  const char* name;
  void (*run)(Answers& answers);
};

const ParityCase kParityCases[] = {
    {"field searches: ranges, patterns, narrowing, adding, removing, sub-table fields",
     [](Answers& a) {
       Owned<CSelection> s(NewSelection(kAccountTable));
       Value one("1"), five("5"), bank("*bank*"), b("B"), c("C");
       s->SearchField(kSearchNew, AccountFields::Code, kRelationBetween, one.bytes, five.bytes);
       a.push_back(Sequences(s.get()));
       s->SearchField(kSearchNarrow, AccountFields::Code, kRelationNotEqual, one.bytes, nullptr);
       s->SearchField(kSearchAdd | kSearchPatternFlag, AccountFields::Description, kRelationEqual, bank.bytes, nullptr);
       a.push_back(Sequences(s.get()));
       s->SearchField(kSearchRemove, AccountFields::Code, kRelationAtLeast, b.bytes, nullptr);
       a.push_back(Records(s.get()));
       s->SearchField(kSearchNew, AccountFields::Code, kRelationGreater, c.bytes, nullptr);
       a.push_back(Sequences(s.get()));
       // Transactions with a line on an account: the search names the line's field.
       Owned<CSelection> t(NewSelection(kTransactionTable));
       Owned<CSelection> lines(NewSelection(kDetailTable));
       lines->SelectAll();
       std::vector<unsigned char> line(std::size_t(lines->RecordLength()), 0);
       Str255 account;
       account[0] = 0;
       if (lines->LoadRecordAt(0, line.data())) lines->GetFieldValue(line.data(), DetailFields::Account, account, 256);
       a.push_back("account " + Text(account));
       t->SearchField(kSearchNew, DetailField(DetailFields::Account), kRelationEqual, account, nullptr);
       a.push_back(Sequences(t.get()));
     }},
    {"expression searches and sums",
     [](Answers& a) {
       Owned<CSelection> all(NewSelection(kTransactionTable));
       all->SelectAll();
       Owned<CSelection> s(NewSelection(kTransactionTable));
       a.push_back("progress " + std::to_string(s->SearchWithExpression(all.get(), "Gross > 100", 0, 0)) + " " +
                   Sequences(s.get()));
       // Most of the sample's transactions are over 100; fewer are under 5000.
       const std::int32_t over100 = s->Count();
       EXPECT_GT(over100, all->Count() / 2);
       s->SelectAll();
       s->SearchGeneral(nullptr, nullptr, "Gross > 0 and Gross < 5000");
       a.push_back(Sequences(s.get()));
       EXPECT_GT(s->Count(), 0);
       EXPECT_LT(s->Count(), all->Count());
       std::string rows;
       a.push_back("sum " + std::to_string(s->SumExpression("OurRef", 0, s->Count() - 1, 0, &rows, nullptr)) +
                   " " + rows);
       s->SearchGeneral(nullptr, nullptr, "Type = \"NOSUCH\"");
       a.push_back(Sequences(s.get()));
     }},
    {"sorts: keys both ways, levels, walks forwards and backwards",
     [](Answers& a) {
       Owned<CSelection> s(NewSelection(kTransactionTable));
       s->SelectAll();
       const std::int16_t refKey = s->Table()->fields[TransactionFields::OurRef].keyNumber;
       s->SortByKey(refKey, kDirectionDescending);
       a.push_back(Sequences(s.get()));
       a.push_back(SequencesBackwards(s.get()));
       const std::int16_t fields[] = {TransactionFields::Type, TransactionFields::Gross};
       const std::uint32_t directions[] = {kDirectionAscending, kDirectionDescending};
       s->VSortByField(2, fields, directions);
       a.push_back(Records(s.get()));
       a.push_back(SequencesBackwards(s.get()));
       s->SortByField(1, std::int16_t(TransactionFields::Description), kDirectionDescending);
       a.push_back(Sequences(s.get()));
       std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
       a.push_back(std::string("at 3 ") + (s->LoadRecordAt(3, data.data()) ? Digest(s.get(), data) : "none") +
                   " at n " + (s->LoadRecordAt(s->Count(), data.data()) ? "read" : "none"));
     }},
    {"joins between tables",
     [](Answers& a) {
       Owned<CSelection> t(NewSelection(kTransactionTable));
       Value from("INV"), to("INW");
       t->SearchField(kSearchNew, TransactionFields::OurRef, kRelationBetween, from.bytes, to.bytes);
       a.push_back(Sequences(t.get()));
       a.push_back(LinesOf(t.get()));
       // Lines to their accounts by field, added to what is there.
       Owned<CSelection> lines(NewSelection(kDetailTable));
       lines->Join(t.get(), true, -1, -1);
       Owned<CSelection> accounts(NewSelection(kAccountTable));
       Value bank("BANK1");
       accounts->SearchField(kSearchNew, AccountFields::Code, kRelationEqual, bank.bytes, nullptr);
       accounts->Join(lines.get(), false, DetailFields::Account, AccountFields::Code);
       a.push_back(Sequences(accounts.get()));
       // An empty source with clearing empties the destination; without, leaves it.
       Owned<CSelection> none(NewSelection(kDetailTable));
       accounts->Join(none.get(), false, DetailFields::Account, AccountFields::Code);
       a.push_back(Sequences(accounts.get()));
       accounts->Join(none.get(), true, DetailFields::Account, AccountFields::Code);
       a.push_back(Sequences(accounts.get()));
     }},
    {"set operations and membership",
     [](Answers& a) {
       Owned<CSelection> s(NewSelection(kAccountTable));
       Owned<CSelection> o(NewSelection(kAccountTable));
       Value three("3"), six("6");
       s->SearchField(kSearchNew, AccountFields::Code, kRelationLess, six.bytes, nullptr);
       o->SearchField(kSearchNew, AccountFields::Code, kRelationAtLeast, three.bytes, nullptr);
       Owned<CSelection> u(static_cast<CSelection*>(s->Clone()));
       u->UnionWith(o.get());
       a.push_back("union " + Sequences(u.get()));
       u->IntersectWith(s.get());
       a.push_back("intersect " + Sequences(u.get()));
       u->Subtract(o.get());
       a.push_back("subtract " + Sequences(u.get()));
       Owned<CSelection> empty(NewSelection(kAccountTable));
       u->UnionWith(empty.get());
       u->Subtract(empty.get());
       a.push_back("with empty " + Sequences(u.get()));
       const std::int32_t slot = s->SlotAtIndex(2);
       a.push_back("slot " + std::to_string(slot) + " at " + std::to_string(s->IndexOfSlot(slot)) + " in u " +
                   std::to_string(u->IsSelected(slot)) + " in o " + std::to_string(o->IsSelected(slot)));
       o->AddRecordBySlot(slot);
       a.push_back("added at " + std::to_string(o->CursorIndex()) + " " + Sequences(o.get()));
       o->RemoveRecordBySlot(slot);
       o->SetSelected(s->SlotAtIndex(1), true);
       a.push_back(Sequences(o.get()));
       o->GoToFirst();
       o->RemoveCurrentRecordFromSelection();
       a.push_back("removed " + Sequences(o.get()));
       CSet positions(s->Count());
       positions.Select(0);
       positions.Select(2);
       s->KeepPositions(positions);
       a.push_back("kept " + Records(s.get()));
       CSet* slots = o->CopyRecordSet();
       a.push_back("set of " + std::to_string(slots ? slots->Count() : -1));
       if (slots) slots->Dispose();
       // Taking over another selection, which is then gone.
       CSelection* taken = NewSelection(kAccountTable);
       taken->SearchField(kSearchNew, AccountFields::Code, kRelationGreater, six.bytes, nullptr);
       s->UseSelection(taken, true);
       a.push_back("used " + Sequences(s.get()));
     }},
    {"key lookups and table facts",
     [](Answers& a) {
       Owned<CSelection> s(NewSelection(kDetailTable));
       s->SelectAll();
       std::vector<unsigned char> line(std::size_t(s->RecordLength()), 0);
       if (!s->LoadRecordAt(0, line.data())) return a.push_back("no lines");
       std::uint32_t parent = 0;
       s->GetFieldValue(line.data(), DetailFields::ParentSeq, &parent, 4);
       const std::int16_t parentKey = s->Table()->fields[DetailFields::ParentSeq].keyNumber;
       a.push_back("lines of " + std::to_string(parent) + ": " + std::to_string(s->CountKeyMatches(parentKey, &parent)));
       // The last and the first line of that transaction.
       Str255 last, first;
       const bool foundLast = s->FetchFieldByKey(parentKey, &parent, DetailFields::Account, last, 256);
       const bool foundFirst = s->FetchFieldByKeyNext(parentKey, &parent, DetailFields::Account, first, 256);
       a.push_back("accounts " + std::to_string(foundLast) + Text(last) + " " + std::to_string(foundFirst) +
                   Text(first));
       Str255 account;
       const std::uint32_t missing = 999999;
       a.push_back("missing " + std::to_string(s->CountKeyMatches(parentKey, &missing)) + " " +
                   std::to_string(s->FetchFieldByKey(parentKey, &missing, DetailFields::Account, account, 256)));
       a.push_back("table " + std::to_string(s->TableRecordCount()) + " next " +
                   std::to_string(s->NextSequenceNumber()) + " slots>0 " + std::to_string(s->SlotCount() > 0));
       s->SetCursor(1);
       double gross = 0;
       s->GetFieldBytes(DetailFields::Gross, &gross, sizeof gross);
       std::uint32_t seq = 0;
       s->GetFieldBytes(DetailFields::SequenceNumber, &seq, 4);
       a.push_back("bytes " + std::to_string(seq) + " slot " + std::to_string(s->CurrentSlot()) + " " +
                   std::to_string(gross));
     }},
    {"reads and writes under locks, new records and sub-records",
     [](Answers& a) {
       Owned<CSelection> s(NewSelection(kNameTable));
       s->SelectAll();
       s->SortByField(1, std::int16_t(NameFields::Code), kDirectionAscending);
       std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
       s->SetCursor(1);
       if (!s->LoadRecordWithLock(data.data())) return a.push_back("lock refused");
       Value renamed("Renamed Ltd");
       s->SetFieldValue(data.data(), NameFields::Name, renamed.bytes, 256);
       s->WriteRecord(data.data());
       s->UnlockCurrentRecord();
       Owned<CSelection> o(NewSelection(kNameTable));
       o->SearchField(kSearchNew, NameFields::Name, kRelationEqual, renamed.bytes, nullptr);
       a.push_back("renamed " + Records(o.get()));
       // Field text round trip through the engine's own formats.
       Str255 text;
       s->GetFieldText(data.data(), NameFields::Code, text);
       a.push_back("code text " + Text(text) + " well formed " +
                   std::to_string(s->FieldFromText(data.data(), NameFields::Name, Value("Back Again").bytes)));
       s->WriteRecordWithMask(data.data(), 1);
       o->SelectAll();
       a.push_back("after mask " + Records(o.get()));
       // A new transaction and its lines written as one list.
       Owned<CSelection> t(NewSelection(kTransactionTable));
       std::vector<unsigned char> fresh(std::size_t(t->RecordLength()), 0);
       t->ClearRecordBuffer(fresh.data());
       t->SetFieldValue(fresh.data(), TransactionFields::OurRef, Value("ZZ1").bytes, 256);
       t->SetFieldValue(fresh.data(), TransactionFields::Type, Value("JN").bytes, 256);
       t->AddNewRecord(fresh.data());
       const std::uint32_t seq = t->CurrentSequenceNumber();
       a.push_back("added " + Records(t.get()));
       Owned<CSelection> lines(NewSelection(kDetailTable));
       lines->Join(t.get(), true, -1, -1);
       a.push_back("no lines yet " + Sequences(lines.get()));
       // The lines are added one by one, then the parent's lines deleted.
       std::vector<unsigned char> line(std::size_t(lines->RecordLength()), 0);
       for (const char* account : {"BANK1", "6700"}) {
         lines->ClearRecordBuffer(line.data());
         lines->SetFieldValue(line.data(), DetailFields::ParentSeq, &seq, 4);
         lines->SetFieldValue(line.data(), DetailFields::Account, Value(account).bytes, 256);
         lines->AddNewRecord(line.data());
       }
       a.push_back(LinesOf(t.get()));
       t->DeleteSubRecords(seq);
       a.push_back("after sub delete " + LinesOf(t.get()));
     }},
    {"deletes: a record with its lines, a selection, and the refusable forms",
     [](Answers& a) {
       Owned<CSelection> all(NewSelection(kDetailTable));
       all->SelectAll();
       const std::int32_t lines = all->Count();
       Owned<CSelection> t(NewSelection(kTransactionTable));
       t->SelectAll();
       const std::int32_t transactions = t->Count();
       t->SetCursor(0);
       const std::uint32_t first = t->CurrentSequenceNumber();
       // Each answer is taken before the count that follows it is read.
       const OSErr deleted = t->DeleteRecord();
       a.push_back("delete " + std::to_string(deleted) + " n=" + std::to_string(t->Count()));
       EXPECT_EQ(t->Count(), transactions - 1);
       all->SelectAll();
       a.push_back("lines gone " + std::to_string(lines - all->Count()));
       const std::uint32_t key = first;
       const std::int16_t parentKey = all->Table()->fields[DetailFields::ParentSeq].keyNumber;
       a.push_back("left of first " + std::to_string(all->CountKeyMatches(parentKey, &key)));
       t->SetCursor(0);
       const bool tried = t->TryDeleteRecord();
       a.push_back("try " + std::to_string(tried) + " n=" + std::to_string(t->Count()));
       Value jn("JN");
       t->SearchField(kSearchNew, TransactionFields::Type, kRelationEqual, jn.bytes, nullptr);
       const std::int32_t journals = t->Count();
       const OSErr selectionDeleted = t->DeleteSelection();
       a.push_back("selection " + std::to_string(journals) + " " + std::to_string(selectionDeleted) + " n=" +
                   std::to_string(t->Count()));
       t->SelectAll();
       a.push_back("left " + std::to_string(transactions - t->Count()) + " " + Sequences(t.get()));
       Owned<CSelection> none(NewSelection(kTransactionTable));
       a.push_back("empty try " + std::to_string(none->TryDeleteSelection()));
     }},
};

// Each case on a fresh copy of the sample locally, then through the server on another
// fresh copy, with read-ahead off and on.
class ClientSelectionParityTest : public ClientSelectionTest,
                                  public testing::WithParamInterface<std::tuple<std::size_t, bool>> {};

TEST_P(ClientSelectionParityTest, AnswersAlikeLocallyAndThroughTheServer) {
  const ParityCase& parity = kParityCases[std::get<0>(GetParam())];
  const bool readAhead = std::get<1>(GetParam());
  SCOPED_TRACE(parity.name);
  SetReadAhead(readAhead);
  Answers local;
  parity.run(local);
  FreshSample();
  SetReadAhead(readAhead);
  Serve();
  Answers remote;
  parity.run(remote);
  SetReadAhead(false);
  ASSERT_EQ(local.size(), remote.size());
  for (std::size_t i = 0; i < local.size(); ++i) {
    if (remote[i] == local[i]) continue;
    // The first line that differs, not the whole answer.
    std::istringstream l(local[i]), r(remote[i]);
    std::string localLine, remoteLine;
    while (std::getline(l, localLine) && std::getline(r, remoteLine) && localLine == remoteLine) {
    }
    ADD_FAILURE() << "answer " << i << " differs:\n local: " << localLine << "\nremote: " << remoteLine;
  }
  EXPECT_GT(Requests().size(), 3u) << "the answers came from the server";
  EXPECT_FALSE(local.empty() || local[0] == "n=0:") << local[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientSelectionParityTest,
                         testing::Combine(testing::Range(std::size_t(0), std::size(kParityCases)), testing::Bool()));

}  // namespace

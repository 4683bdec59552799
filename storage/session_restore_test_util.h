// Test support for restore and roll back: a document of the test schema opened through its
// working copy with a session, a seeded script of journalled transactions (adds, modifies
// and deletes of Things) and the model the script gives after n transactions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/ui_port.h"
#include "storage/block_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/file_test_util.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/record_file_test_util.h"
#include "storage/session.h"
#include "storage/session_restore.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"

namespace session_test {

using record_test::Thing;
constexpr unsigned kSeed = 4242;
constexpr std::uint32_t kReference = 0x5eed;
constexpr std::int16_t kNumberKey = 1;

struct ThingOp {
  int what = 0;  // 0 add, 1 modify, 2 delete
  Thing thing;
};

// The next transaction of the script: one to three operations, applied to model.
inline std::vector<ThingOp> NextTransaction(std::mt19937& rng, std::map<std::int32_t, Thing>& model,
                                            std::int32_t& next) {
  std::vector<ThingOp> ops;
  const int count = 1 + int(rng() % 3);
  for (int i = 0; i < count; ++i) {
    ThingOp op;
    op.what = model.empty() ? 0 : int(rng() % 3);
    if (op.what != 0) {
      auto it = model.begin();
      std::advance(it, long(rng() % model.size()));
      op.thing = it->second;
    } else {
      op.thing.number = next++;
    }
    if (op.what == 2) {
      model.erase(op.thing.number);
    } else {
      op.thing.name = "T" + std::to_string(rng() % 100000);
      op.thing.when = 100000u + rng() % 1000;
      op.thing.cents = std::int64_t(rng() % 2000000) - 1000000;
      op.thing.colour = std::int16_t(rng() % 8);
      op.thing.notes = std::string(rng() % 700, char('a' + rng() % 26));
      model[op.thing.number] = op.thing;
    }
    ops.push_back(op);
  }
  return ops;
}

// The model after n transactions of the script of seed.
inline std::map<std::int32_t, Thing> ModelAt(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::map<std::int32_t, Thing> model;
  std::int32_t next = 1;
  for (int i = 0; i < n; ++i) NextTransaction(rng, model, next);
  return model;
}

// A scratch document (empty, saved) named by DocumentFileSpec; OpenCopy opens it through
// a working copy, Discard closes it without saving.
class SessionDocumentTest : public testing::Test {
 public:
  void SetUp() override {
    NeedsReindex = false;
    folder = MakeScratchFolder();
    path = folder + "/Books.brantovale";
    DocumentFileSpec.SetPath(path.c_str());
    TheHeadlessUIPort().Reset();
    WriteTextFile(path, "");
    Make();
    ASSERT_EQ(fs->Open(true), noErr);
    ASSERT_EQ(fs->Close(true), noErr);
    fs->Dispose();
    fs = nullptr;
  }
  void TearDown() override {
    Discard();
    ResetWellKnownFolders();
  }

  void Make() {
    fs = new CFileSys(&test_schema::TestSchema(), true, 0);
    ASSERT_EQ(fs->lastError, noErr);
    CFileSpec spec;
    spec.SetPath(path.c_str());
    fs->SetFilePath(spec);
    gFileSys = fs;
  }
  void OpenCopy() {
    CloseDocument();
    Make();
    ASSERT_EQ(fs->OpenWorkingCopy(false, &held), noErr);
  }
  // Closes the document without saving: the working copy is deleted; the session object
  // (if any) is released without ending it, so its journal stays.
  void Discard() {
    if (session) {
      gSession = nullptr;
      gRecordJournal = nullptr;
      session->Dispose();
      session = nullptr;
    }
    CloseDocument();
  }
  // Closes the document without saving and without touching the session.
  void CloseDocument() {
    if (!fs) return;
    fs->DiscardWorkingCopy(held);
    held = nullptr;
    fs->Dispose();
    fs = nullptr;
  }
  // Opens the document and starts a session on it.
  void StartSession() {
    if (!fs) OpenCopy();
    session = new CSession(fs);
    session->sessionReference = kReference;
    gSession = session;
    ASSERT_TRUE(session->StartSession());
  }
  // As a crash leaves things: the journal stays, the working copy is gone.
  void Crash() { Discard(); }
  // Opens the document and runs the headless restore.
  int Restore() {
    Discard();
    OpenCopy();
    session = new CSession(fs);
    session->sessionReference = kReference;
    return RestoreSessionHeadless(*session);
  }
  std::string JournalPath() const { return folder + "/Books 5eed.sess"; }

  CLFile* Things() { return fs->Table(test_schema::kThings); }
  std::uint32_t AddressOf(std::int32_t number) {
    unsigned char value[4];
    WriteLittle32(value, std::uint32_t(number));
    std::uint32_t address = 0;
    Things()->Key(kNumberKey)->Lookup(value, &address);
    return address;
  }
  void AddThing(const Thing& thing) {
    std::vector<unsigned char> data = record_test::ThingData(thing);
    Things()->Write(data.data(), kWriteAllocate, false, 0, 0);
  }
  void Apply(const ThingOp& op) {
    if (op.what == 0) return AddThing(op.thing);
    const std::uint32_t address = AddressOf(op.thing.number);
    ASSERT_NE(address, 0u);
    Things()->SetCurrentSlot(address);
    if (op.what == 2) {
      Things()->Delete();
      return;
    }
    std::vector<unsigned char> data = record_test::ThingData(op.thing);
    Things()->Write(data.data(), kWriteWhole, false, 0, 0);
  }
  // One outermost journalled transaction of the script.
  void RunTransaction(std::mt19937& rng, std::map<std::int32_t, Thing>& model, std::int32_t& next) {
    StSessionTransaction transaction(kTransPostTransactions);
    for (const ThingOp& op : NextTransaction(rng, model, next)) Apply(op);
  }
  void RunScript(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::map<std::int32_t, Thing> model;
    std::int32_t next = 1;
    for (int i = 0; i < n; ++i) RunTransaction(rng, model, next);
  }
  // Every stored Thing by Number, read through the Number key.
  std::map<std::int32_t, Thing> StoredThings() {
    std::map<std::int32_t, Thing> things;
    std::vector<unsigned char> data(std::size_t(Things()->RecordLength() - kRecordHeaderBytes));
    for (std::uint32_t address : record_test::WalkKey(Things()->Key(kNumberKey))) {
      Things()->SetCurrentSlot(address);
      EXPECT_EQ(Things()->ReadRecord(data.data()), noErr);
      const Thing thing = record_test::ThingFromData(data.data());
      things[thing.number] = thing;
    }
    return things;
  }

  std::string folder;
  std::string path;
  CFileSys* fs = nullptr;
  CXDataFile* held = nullptr;
  CSession* session = nullptr;
};

}  // namespace session_test

// A code change is all or nothing: a lock refused or a write failing at any record of a
// rename or a merge leaves every record as it was (the whole document compared before and
// after), and every write of a change lies inside one outermost transaction of kind 46, so
// a crash halfway leaves a journal that does not replay any of it.
#include "accounting/record_rewrite.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "admin/code_change.h"
#include "admin/code_change_test_util.h"
#include "foundation/exceptions.h"
#include "selection/local_selection.h"

namespace {

using namespace code_change_test;

// The faults to plant, counted over every selection: the n-th lock refused, the n-th write
// failed (0: none); and the open transactions' kinds at each write.
struct SFaults {
  int refuseLockAt = 0;
  int failWriteAt = 0;
  int locks = 0;
  int writes = 0;
  std::vector<std::string> openAtWrite;
};
SFaults gFaults;

class FaultySelection : public CFilesystemSelection {
 public:
  using CFilesystemSelection::CFilesystemSelection;
  bool LoadRecordWithLock(void* data) override {
    if (++gFaults.locks == gFaults.refuseLockAt) return false;
    return CFilesystemSelection::LoadRecordWithLock(data);
  }
  OSErr WriteRecord(const void* data) override { return Fails() ? OSErr(-34) : CFilesystemSelection::WriteRecord(data); }
  OSErr WriteRecordWithMask(const void* data, std::int16_t mode) override {
    return Fails() ? OSErr(-34) : CFilesystemSelection::WriteRecordWithMask(data, mode);
  }

 private:
  static bool Fails() {
    std::string kinds;
    for (int i = 0; gSession && i < gSession->depth; ++i) kinds += (i ? "," : "") + std::to_string(gSession->transactionKinds[i]);
    gFaults.openAtWrite.push_back(kinds);
    return ++gFaults.writes == gFaults.failWriteAt;
  }
};

CSelection* NewFaultySelection(std::int16_t table) { return new FaultySelection(LocalRecordFile(table)); }

class AllOrNothingTest : public CodeChangeBooks {
 protected:
  void SetUp() override {
    CodeChangeBooks::SetUp();
    gFaults = SFaults{};
    previous = InstallSelectionFactory(&NewFaultySelection);
  }
  void TearDown() override {
    InstallSelectionFactory(previous);
    CodeChangeBooks::TearDown();
  }

  // Every record of the tables a change touches, as text.
  static std::map<std::int16_t, std::vector<std::string>> Document() {
    std::map<std::int16_t, std::vector<std::string>> out;
    for (std::int16_t table : {kAccountTable, kLedgerTable, kDepartmentTable, kLinkTable, kTransactionTable,
                               kDetailTable, kLogTable, kNameTable, kProductTable, kJobTable, kAutoSplitTable,
                               kTaxRateTable}) {
      OwnedRecord record = NewRecordOnSelection(table);
      record->Selection()->SelectAll();
      for (std::int32_t i = 0; i < record->Selection()->Count(); ++i)
        if (record->LoadAt(i)) out[table].push_back(record->AsText(true));
    }
    return out;
  }

  SelectionFactory previous = nullptr;
};

struct SChange {
  const char* name;
  std::int32_t selector;
  const char* from;
  const char* to;
};
const SChange kChanges[] = {
    {"rename of a departmental account", kChangeAccountCode, "4500", "4600"},
    {"rename of the tax paid account", kChangeAccountCode, "2210", "2215"},
    {"rename of a department", kChangeDepartmentCode, "SALES", "STORE"},
    {"merge", kMergeAccounts, "4100", "4000"},
};

TEST_F(AllOrNothingTest, EveryWriteOfAChangeLiesInOneSpecialOperation) {
  for (const SChange& change : kChanges) {
    SCOPED_TRACE(change.name);
    TearDown();
    SetUp();
    ChangeCode(change.selector, change.from, change.to);
    ASSERT_GE(gFaults.writes, 2);
    for (const std::string& open : gFaults.openAtWrite) EXPECT_EQ(open.substr(0, 2), "46") << open;
  }
}

TEST_F(AllOrNothingTest, ARefusedLockOrAFailedWriteAnywhereLeavesEveryRecordAsItWas) {
  for (const SChange& change : kChanges) {
    TearDown();
    SetUp();
    ChangeCode(change.selector, change.from, change.to);
    const int locks = gFaults.locks;
    const int writes = gFaults.writes;
    // The first, a middle and the last lock or write.
    for (const bool refuseLock : {true, false}) {
      const int count = refuseLock ? locks : writes;
      for (const int at : {1, count / 2, count}) {
        SCOPED_TRACE(std::string(change.name) + (refuseLock ? ": lock " : ": write ") + std::to_string(at));
        TearDown();
        SetUp();
        const auto before = Document();
        (refuseLock ? gFaults.refuseLockAt : gFaults.failWriteAt) = at;
        if (refuseLock) {
          try {
            ChangeCode(change.selector, change.from, change.to);
            ADD_FAILURE() << "no DieException";
          } catch (const DieException& e) {
            EXPECT_STREQ(e.what(), "ReadWithLock failed to get write lock");
          }
        } else {
          EXPECT_THROW(ChangeCode(change.selector, change.from, change.to), Exception);
        }
        EXPECT_EQ(Document(), before);
        EXPECT_EQ(gSession->depth, 0);
      }
    }
  }
}

}  // namespace

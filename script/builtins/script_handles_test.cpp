#include "script/builtins/script_handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/process_state.h"
#include "storage/file_test_util.h"

namespace {

// Counts its own destruction so a test sees what was freed.
class Counted : public MScriptHandleObject {
 public:
  explicit Counted(int* freed, bool busy = false) : mFreed(freed), mBusy(busy) {}
  ~Counted() override { ++*mFreed; }
  bool Busy() const override { return mBusy; }

 private:
  int* mFreed;
  bool mBusy;
};

class ScriptHandlesTest : public testing::Test {
 protected:
  // The objects left registered count into this fixture: free them while it lives.
  void TearDown() override { ResetProcessState(); }
  const std::vector<std::string>& Logged() const { return mLog.lines(); }
  ScriptHandle Add(ScriptHandleFamily family, const void* owner, bool busy = false) {
    return AddScriptHandle(family, owner, std::make_unique<Counted>(&mFreed, busy));
  }
  LogRecorder mLog;
  int mFreed = 0;
  const int mScriptA = 0;
  const int mScriptB = 0;
};

TEST_F(ScriptHandlesTest, AHandleIsHonouredOnlyInItsFamilyAndOnlyWhileRegistered) {
  const ScriptHandle file = Add(ScriptHandleFamily::kFile, &mScriptA);
  EXPECT_NE(file, 0u);
  EXPECT_NE(FindScriptHandle(ScriptHandleFamily::kFile, file), nullptr);
  EXPECT_EQ(FindScriptHandle(ScriptHandleFamily::kCurl, file), nullptr);
  EXPECT_EQ(FindScriptHandle(ScriptHandleFamily::kFile, 12345), nullptr);
  RemoveScriptHandle(ScriptHandleFamily::kFile, file).reset();
  EXPECT_EQ(mFreed, 1);
  EXPECT_EQ(FindScriptHandle(ScriptHandleFamily::kFile, file), nullptr);
  EXPECT_EQ(RemoveScriptHandle(ScriptHandleFamily::kFile, file), nullptr);
  // A new object never takes a freed one's handle, whatever address it gets.
  EXPECT_NE(Add(ScriptHandleFamily::kFile, &mScriptA), file);
}

TEST_F(ScriptHandlesTest, UnloadFreesAndReportsOnlyTheScriptsOwnLeftovers) {
  Add(ScriptHandleFamily::kCurl, &mScriptA);
  Add(ScriptHandleFamily::kCurl, &mScriptB);
  Add(ScriptHandleFamily::kFile, &mScriptA);
  Add(ScriptHandleFamily::kFile, &mScriptA);
  Add(ScriptHandleFamily::kXmlWriter, &mScriptA);
  ReportLeakedHandles(&mScriptA, "Alpha");
  EXPECT_EQ(mFreed, 4);
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kCurl), 1u);
  EXPECT_EQ(Logged(), (std::vector<std::string>{
                          "[ERROR] Script 'Alpha' leaked 1 CURL handles. Use Curl_Close on your CURL handles",
                          "[ERROR] Script 'Alpha' leaked 2 File handles. Use File_Close on your File handles"}));
  const std::size_t before = Logged().size();
  ReportLeakedHandles(&mScriptA, "Alpha");
  EXPECT_EQ(Logged().size(), before);
}

TEST_F(ScriptHandlesTest, ABusyTransferSurvivesItsScriptAndLosesItsOwner) {
  const ScriptHandle busy = Add(ScriptHandleFamily::kCurl, &mScriptA, true);
  ReportLeakedHandles(&mScriptA, "Alpha");
  EXPECT_EQ(mFreed, 0);
  EXPECT_EQ(Logged(), std::vector<std::string>{"[ERROR] Script 'Alpha' unloaded while async curl operation still running"});
  EXPECT_NE(FindScriptHandle(ScriptHandleFamily::kCurl, busy), nullptr);
  EXPECT_EQ(ScriptHandleOwnerOf(ScriptHandleFamily::kCurl, busy), nullptr);
}

}  // namespace

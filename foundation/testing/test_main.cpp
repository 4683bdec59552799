// Shared main of the test programs: every test process gets private data, config and
// temporary folders, fatal failures throw FatalExit instead of ending the process, and
// process-wide state is reset before every test, so tests pass in any order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"

namespace {

std::string MakePrivateRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bv-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

class PrivateFolders : public testing::Environment {
 public:
  void SetUp() override {
    mRoot = MakePrivateRoot();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME", "TMPDIR"}) {
      std::string path = mRoot + "/" + name;
      std::filesystem::create_directories(path);
      setenv(name, path.c_str(), 1);
    }
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }

 private:
  std::string mRoot;
};

// Returns process-wide state to its start-up values before each test.
class ProcessStateResetter : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { ResetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  SetFatalExitHook(ThrowFatalExit);
  InstallUIPortHooks();
  testing::AddGlobalTestEnvironment(new PrivateFolders);
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateResetter);
  return RUN_ALL_TESTS();
}

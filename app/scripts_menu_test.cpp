// Plug-in files run from the Command menu: a script package loads its scripts for the run in
// a host of its own, which goes again afterwards; a package that fails its signature check
// runs nothing.
#include "app/scripts_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/compiler/script_host_test_util.h"
#include "scriptide/packages/package_file.h"
#include "scriptide/packages/signing_test_util.h"
#include "storage/plugin_folders.h"

namespace {

namespace fs = std::filesystem;

// Points the custom Scripts folder at a temporary directory named by process id, writes package
// files there and passes their names to RunPlugInFile. SetUp makes Alice's key pair and registers
// its public half as trusted, while WritePackage signs with the private half. The packaged
// handlers leave traces that show what ran, and host counts before and after show that the run
// left no host linked.
class ScriptsMenuTest : public script_host_test::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    mFolder = fs::temp_directory_path() / ("bv_scripts_menu_" + std::to_string(::getpid()));
    fs::create_directories(mFolder);
    PlugInFolderSpec(PlugInFolder::CustomScripts).SetPath(mFolder.c_str());
    mAlice = mStores.MakeIdentity("Alice");
    mStores.Trust("Alice", mAlice.publicKey);
  }
  void TearDown() override {
    // The folder spec is shared and outlives the fixture; left set, it would still name the
    // directory removed next.
    PlugInFolderSpec(PlugInFolder::CustomScripts) = CFileSpec();
    fs::remove_all(mFolder);
    HostTest::TearDown();
  }
  // Hosts on the global list.
  int Hosts() {
    // The walk starts at head itself, so the count is at least 1.
    int count = 0;
    for (NativeHelperScript* host = &head; host; host = host->mNext) ++count;
    return count;
  }
  void WritePackage(const std::string& name, bool signedByAlice) {
    PackageContents contents;
    contents.scripts.push_back(PackageScript{
        "Tool", 1, script_host_test::Handler("Load", "tool load") + script_host_test::Handler("Unload", "tool unload")});
    const std::string bytes = signedByAlice ? WritePackageFile(contents, kBlobFileType, "Alice",
                                                               PrivateKeyFromBase64(mAlice.privateKey).get(), 1)
                                            : WritePackageFile(contents, kBlobFileType, "", nullptr, 2);
    std::ofstream(mFolder / name, std::ios::binary) << bytes;
  }

  fs::path mFolder;
  signing_test::SigningStores mStores;
  signing_test::KeyPair mAlice;
};

TEST_F(ScriptsMenuTest, APackageRunsOnceInAHostOfItsOwn) {
  WritePackage("Tool.bvblob", true);
  WritePackage("Stray.bvblob", false);
  const int hosts = Hosts();
  EXPECT_TRUE(RunPlugInFile("Tool.bvblob", true));
  // "tool unload" comes from the UnloadScripts call RunPlugInFile makes before it unlinks the
  // host.
  EXPECT_EQ(Traces(), (std::vector<std::string>{"tool load", "tool unload"}));
  EXPECT_EQ(Hosts(), hosts);
  ClearTraces();
  EXPECT_FALSE(RunPlugInFile("Stray.bvblob", true));
  // Needs the ClearTraces above, or the first run's two traces would still be here.
  EXPECT_TRUE(Traces().empty());
  EXPECT_EQ(Hosts(), hosts);
}

}  // namespace

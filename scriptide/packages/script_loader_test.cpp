/*
 * Drives the package loader through real files: each test writes packages into a temporary folder,
 * loads them into a script host and judges the outcome by the traces that Load handlers leave, the
 * items in the host and the lines logged. Two key pairs serve the signature cases, Alice's being
 * trusted in the settings and Mallory's not. Packages come from Contents and Signed, and Items
 * turns a host into plain text, so that two loads can be compared after the first host has been
 * emptied. Several tests load repeatedly into the same host and dispose its scripts and clear the
 * traces in between, so their order of steps matters.
 */
#include "scriptide/packages/script_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/app_flags.h"
#include "script/compiler/script_host_test_util.h"
#include "scriptide/packages/package_conversion.h"
#include "scriptide/packages/package_file.h"
#include "scriptide/packages/package_manifest.h"
#include "scriptide/packages/script_exporter.h"
#include "scriptide/packages/signing_test_util.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "scriptide/windows/window_definition.h"
#include "storage/plugin_folders.h"

namespace {

namespace fs = std::filesystem;
using script_host_test::Handler;
using signing_test::KeyPair;
using signing_test::SigningStores;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The header's item count is set by hand and has to match the number of items pushed below, here
// one button.
std::string Window(const std::string& name) {
  FormDefinition definition;
  definition.hasHeader = true;
  definition.header.name = name;
  definition.header.title = "Ask";
  definition.header.numitems = 1;
  CTemplate button;
  button.kind = 3;
  button.title = "Go";
  definition.items.push_back(button);
  return FormDefinitionBytes(definition);
}

// One window and three scripts, so a full load gives four items with the window at index 0 and
// Alpha at index 1. Idle is switched off: it is loaded like the others, but its handler must leave
// no trace, which is how the tests tell loading from running.
PackageContents Contents() {
  PackageContents contents;
  contents.forms.push_back(PackageForm{"Dialog", Window("Dialog")});
  contents.scripts.push_back(PackageScript{"Alpha", 1, Handler("Load", "alpha load")});
  contents.scripts.push_back(PackageScript{"Tool.Helper", 1, Handler("Load", "helper load")});
  contents.scripts.push_back(PackageScript{"Idle", 0, Handler("Load", "idle load")});
  return contents;
}

// What a host holds, for comparing packages.
std::vector<std::string> Items(NativeHelperScript& host) {
  std::vector<std::string> items;
  for (CNativeScript* item : host.mScripts) {
    // The text takes in the definition, the enabled state and the source, so two hosts compare
    // equal only when contents and order agree, not merely the names.
    const std::string name = PStrToString(item->mName);
    items.push_back(item->mForm ? "form " + name + " " + FormDefinitionToJSON(BytesOfHandle(item->mDefinition))
                                : "script " + name + (item->mEnable ? " on " : " off ") + item->mSource);
  }
  return items;
}

class ScriptLoaderTest : public script_host_test::HostTest {
 protected:
  // The order matters: Alice's public key exists only once her identity is made, and the list of
  // trusted signers is read after Trust has saved her to the settings. Mallory's keys lie in the
  // credential store too, but that alone earns no trust.
  void SetUp() override {
    HostTest::SetUp();
    mAlice = mStores.MakeIdentity("Alice");
    mMallory = mStores.MakeIdentity("Mallory");
    mStores.Trust("Alice", mAlice.publicKey);
    mTrusted = TrustedSignerList();
  }
  // Disposes the hosts that a test chained behind second. The next pointer is read before the
  // delete, and the chain is cut before the base class cleans up, which would otherwise find a
  // pointer to a freed host.
  void TearDown() override {
    for (NativeHelperScript* host = second.mNext; host;) {
      NativeHelperScript* next = host->mNext;
      host->DisposeScripts();
      delete host;
      host = next;
    }
    second.mNext = nullptr;
    HostTest::TearDown();
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = mStores.Folder() / name;
    WriteFile(path, bytes);
    return path;
  }
  // The key and the identity name are separate arguments, so that a test can sign with Mallory's
  // key under Alice's name.
  std::string Signed(const KeyPair& pair, const std::string& identity, FourCharCode type = kBlobFileType) {
    return WritePackageFile(Contents(), type, identity, PrivateKeyFromBase64(pair.privateKey).get(), 1);
  }
  // Loads into second. With the default of null for trusted no signature is checked, so tests of
  // verification have to pass mTrusted.
  bool Load(const fs::path& path, bool intoEditor = false, const TrustedSigners* trusted = nullptr,
            std::string* signer = nullptr) {
    return LoadExternalScriptOrPackage(&second, path.string(), intoEditor, false, trusted, signer);
  }
  // The whole line must match, not just a part of it.
  bool LoggedLine(const std::string& line) {
    const auto& logged = script_host_test::Logged();
    return std::find(logged.begin(), logged.end(), line) != logged.end();
  }

  SigningStores mStores;
  KeyPair mAlice;
  KeyPair mMallory;
  TrustedSigners mTrusted;
};

TEST_F(ScriptLoaderTest, ASignedPackageLoadsAndRunsItsActiveScripts) {
  for (FourCharCode type : {kBlobFileType, kPackageFileType}) {
    // Empties the host of the previous round, so that the count of four below covers one load
    // only.
    second.DisposeScripts();
    ClearTraces();
    const fs::path file = Write(type == kBlobFileType ? "good.bvblob" : "good.bvpkg", Signed(mAlice, "Alice", type));
    std::string signer;
    // Taken before the load because the counter goes up at its end: the items are stamped with the
    // old value, and LoadCounter then gives one more.
    const std::int32_t counter = LoadCounter();
    ASSERT_TRUE(Load(file, false, &mTrusted, &signer));
    EXPECT_EQ(signer, "Alice");
    EXPECT_EQ(LoadCounter(), counter + 1);
    // The idle script is missing here although it counts among the four items.
    EXPECT_EQ(Traces(), (std::vector<std::string>{"alpha load", "helper load"}));
    ASSERT_EQ(second.mScripts.size(), 4u);
    for (CNativeScript* item : second.mScripts) EXPECT_TRUE(item->mExternal);
    EXPECT_TRUE(second.mScripts[0]->mForm);
    // Verified scripts keep their elevation; they carry the load counter of their load.
    EXPECT_TRUE(second.mScripts[1]->mTrustedOrigin);
    EXPECT_EQ(second.mScripts[1]->mStamp, counter);
  }
}

// The same bytes are loaded twice, and only the check against the trusted signers differs. A valid
// signature that nobody checked must not keep the elevated handler.
TEST_F(ScriptLoaderTest, OnlyVerifiedScriptsKeepTheirElevation) {
  PackageContents contents;
  contents.scripts.push_back(PackageScript{"Power", 1, "on Run elevated\n  return 1\nend\n"});
  const std::string bytes =
      WritePackageFile(contents, kBlobFileType, "Alice", PrivateKeyFromBase64(mAlice.privateKey).get(), 1);
  const std::string dropped = "[INFO] handler Run of script Power runs without elevation";
  ASSERT_TRUE(Load(Write("power.bvblob", bytes), false, &mTrusted));
  // Checked before the second load, since that one is expected to log this very line.
  EXPECT_FALSE(LoggedLine(dropped));
  second.DisposeScripts();
  ASSERT_TRUE(Load(Write("power.bvblob", bytes)));  // not checked: of no trusted origin
  EXPECT_TRUE(LoggedLine(dropped));
}

TEST_F(ScriptLoaderTest, ARefusedPackageRunsNoneOfItsCode) {
  std::string changed = Signed(mAlice, "Alice");
  const std::size_t record = changed.find("scpz");
  ASSERT_NE(record, std::string::npos);
  // Flipping one bit with XOR changes the byte whatever its value was and leaves the length of the
  // file alone, so only the content can give the change away.
  changed[record + 8 + 12] ^= 0x01;  // a byte of the first script's compressed text
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The unsigned package has to stay fourth, as the load without trusted signers after the loop
  // takes it as cases[3]. The third entry shows that a trusted name is not enough when the key is
  // another one.
  const Case cases[] = {
      {"a changed byte", changed},
      {"a key the settings do not trust", Signed(mMallory, "Mallory")},
      {"the trusted identity with another key", Signed(mMallory, "Alice")},
      {"no signature", WritePackageFile(Contents(), kBlobFileType, "", nullptr, 2)},
      {"a package file named as a blob file", Signed(mAlice, "Alice", kPackageFileType)},
      {"a truncated file", Signed(mAlice, "Alice").substr(0, 200)},
  };
  for (const Case& c : cases) {
    ClearTraces();
    EXPECT_FALSE(Load(Write("refused.bvblob", c.bytes), false, &mTrusted)) << c.what;
    EXPECT_TRUE(Traces().empty()) << c.what;
    // The host is not emptied between the cases, so a single item let in by one of them would fail
    // this check in the later rounds too.
    EXPECT_TRUE(second.mScripts.empty()) << c.what;
    EXPECT_TRUE(LoggedLine("[ERROR] Script package " + (mStores.Folder() / "refused.bvblob").string() +
                           " not loaded: failed signature verification"))
        << c.what;
  }
  // Without trusted signers nothing is checked.
  EXPECT_TRUE(Load(Write("unsigned.bvblob", cases[3].bytes)));
  EXPECT_EQ(second.mScripts.size(), 4u);
  // Index 1 is Alpha, behind the window. It loads without a check, but gains no trusted origin.
  EXPECT_FALSE(second.mScripts[1]->mTrustedOrigin);
}

// Takes one set of items through a package file, an exported folder and a blob file and expects
// the same text from Items each time. It then damages the folder in two ways, one costing a single
// script and the other the whole package.
TEST_F(ScriptLoaderTest, ExportedPackageFolderLoadsTheSameItems) {
  // Loaded for the editor, so the items are kept for writing out and none of them runs.
  ASSERT_TRUE(Load(Write("source.bvpkg", Signed(mAlice, "Alice", kPackageFileType)), true));
  const std::vector<std::string> exported = Items(second);
  ASSERT_EQ(exported.size(), 4u);
  const fs::path folder = mStores.Folder() / "Tools.bvpkgd";
  ASSERT_EQ(ExportPackageFolder(&second, folder.string(), "Alice", PrivateKeyFromBase64(mAlice.privateKey).get()),
            noErr);
  const std::string manifest = ReadFile(folder / kManifestName);
  EXPECT_TRUE(manifest.starts_with("manifest:sig:Alice:"));
  // Tool.Helper has a dot in its name and stands in the manifest without a further extension,
  // while Idle gets the script extension and the word that records its switched-off state.
  EXPECT_NE(manifest.find("\nTool.Helper sig:Alice:"), std::string::npos);
  EXPECT_NE(manifest.find("\nIdle.rororudu disabled sig:Alice:"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "Dialog.bvform"));

  second.DisposeScripts();
  ASSERT_TRUE(Load(folder, true, &mTrusted));
  EXPECT_EQ(Items(second), exported);

  // The same items through a blob file signed by Alice.
  const fs::path blob = mStores.Folder() / "Tools.bvblob";
  // Exports what the folder load left in second, so the host may be emptied only after this call.
  ASSERT_EQ(ExportPackageFile(&second, blob.string(), kBlobFileType, "Alice",
                              PrivateKeyFromBase64(mAlice.privateKey).get(), 1),
            noErr);
  EXPECT_EQ(ReadFile(blob).substr(0, 8), "MooMZOra");
  second.DisposeScripts();
  ASSERT_TRUE(Load(blob, true, &mTrusted));
  EXPECT_EQ(Items(second), exported);

  // Loading for running: a file changed after signing is left out alone, before any
  // code of the package runs.
  second.DisposeScripts();
  ClearTraces();
  // The manifest still carries the signature of the old text, so just this script fails. The load
  // as a whole returns true and the other active script runs.
  WriteFile(folder / "Alpha.rororudu", Handler("Load", "tampered"));
  ASSERT_TRUE(Load(folder, false, &mTrusted));
  EXPECT_TRUE(LoggedLine("[ERROR] Script Alpha not loaded: failed signature verification"));
  EXPECT_EQ(Traces(), (std::vector<std::string>{"helper load"}));

  // A changed manifest refuses the whole package.
  second.DisposeScripts();
  ClearTraces();
  // Adds a line to the manifest as it was signed. Its own signature no longer fits, and the result
  // is false with nothing loaded, unlike the single changed script above.
  WriteFile(folder / kManifestName, manifest + "Extra.rororudu\n");
  EXPECT_FALSE(Load(folder, false, &mTrusted));
  EXPECT_TRUE(second.mScripts.empty());
  EXPECT_TRUE(Traces().empty());
}

// The file outside really exists, so it is the name check that keeps it from running and not a
// failed read.
TEST_F(ScriptLoaderTest, ManifestNamesStayInsideTheirFolder) {
  const fs::path folder = mStores.Folder() / "Evil.bvpkgd";
  fs::create_directories(folder);
  WriteFile(mStores.Folder() / "outside.rororudu", Handler("Load", "outside"));
  WriteFile(folder / "Inside.rororudu", Handler("Load", "inside"));
  // Last.rororudu has no file, and its line has no line break at the end. Neither keeps the load
  // from returning true or Inside from running.
  WriteFile(folder / kManifestName, "../outside.rororudu\nInside.rororudu\nLast.rororudu");
  // The path given is that of the manifest itself instead of its folder.
  ASSERT_TRUE(Load(folder / kManifestName));
  EXPECT_EQ(Traces(), (std::vector<std::string>{"inside"}));
  EXPECT_TRUE(LoggedLine("[ERROR] Script ../outside.rororudu not loaded: the name leaves the package folder"));
}

TEST_F(ScriptLoaderTest, NamesTakenInTheTargetHostOrAfterItAreRefused) {
  // The lower-case name shows that names are compared without regard to case: alpha in second
  // blocks Alpha of a package loaded into head.
  ASSERT_NE(HostTest::Load(second, "alpha", Handler("Load", "second's alpha")), nullptr);
  ClearTraces();
  ASSERT_TRUE(LoadExternalScriptOrPackage(&head, Write("p.bvblob", Signed(mAlice, "Alice")).string(), false, false,
                                          &mTrusted, nullptr));
  EXPECT_TRUE(LoggedLine("[ERROR] Did not load external script Alpha due to name collision with existing script"));
  // The collision costs one script only, and the rest of the package still loads and runs.
  EXPECT_EQ(Traces(), (std::vector<std::string>{"helper load"}));
  EXPECT_EQ(head.FindScript(PStrConstant("Alpha")), nullptr);
}

TEST_F(ScriptLoaderTest, LoadingAPackageAgainReplacesItsHost) {
  const fs::path file = Write("again.bvblob", Signed(mAlice, "Alice"));
  // Both hosts are made on the heap because the loader deletes the one it replaces. After the
  // second load first is dangling and must not be used, and TearDown frees again.
  auto* first = new NativeHelperScript;
  first->mName = file.string();
  AppendHost(first);
  ASSERT_TRUE(LoadExternalScriptOrPackage(first, file.string(), false, false, &mTrusted, nullptr));
  auto* again = new NativeHelperScript;
  again->mName = file.string();
  AppendHost(again);
  ClearTraces();
  ASSERT_TRUE(LoadExternalScriptOrPackage(again, file.string(), false, false, &mTrusted, nullptr));
  // Since first was appended earlier, it would still be second.mNext had it stayed in the chain.
  EXPECT_EQ(second.mNext, again);  // the first host was unloaded and disposed
  EXPECT_EQ(Traces(), (std::vector<std::string>{"alpha load", "helper load"}));
}

TEST_F(ScriptLoaderTest, ConvertPackageWritesAFolderSignedWithTheSignersKey) {
  const fs::path source = Write("convert.bvblob", Signed(mAlice, "Alice"));
  const fs::path folder = mStores.Folder() / "Converted.bvpkgd";
  // An empty string means success, and the target folder may be given with a slash at its end.
  ASSERT_EQ(ConvertPackageToFolder(source.string(), folder.string() + "/"), "");
  for (const fs::directory_entry& entry : fs::directory_iterator(mStores.Folder()))  // nothing left beside it
    EXPECT_EQ(entry.path().filename().string().find(".writing"), std::string::npos);
  // Loading with the trusted signers proves that the new folder carries a signature made with
  // Alice's key, found in the credential store by her identity.
  ASSERT_TRUE(Load(folder, true, &mTrusted));
  const std::vector<std::string> converted = Items(second);
  second.DisposeScripts();
  ASSERT_TRUE(Load(source, true));
  EXPECT_EQ(converted, Items(second));
}

TEST_F(ScriptLoaderTest, StartUpLoadsSignedPreloadPackagesOfTheAutoloadFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. After that, old
  // serves only to tell whether the variable was set at all.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", (mStores.Folder() / "data").c_str(), 1);
  // The data folder is asked for after the variable is set, so that the walk finds the test's
  // files and not those of the user.
  const fs::path autoload = fs::path(ProgramDataFolder()) / kStandardPlugInsName / "Scripts" / "Autoload";
  fs::create_directories(autoload);
  SetUpPlugInFolders();
  // Just one of the four files may load: the second has an untrusted signer, the third lacks the
  // Preload_ prefix, and the fourth has the prefix but is a plain script and no package.
  WriteFile(autoload / "Preload_Good.bvblob", Signed(mAlice, "Alice"));
  WriteFile(autoload / "Preload_Bad.bvblob", Signed(mMallory, "Mallory"));
  WriteFile(autoload / "Other.bvblob", Signed(mAlice, "Alice"));
  WriteFile(autoload / "Preload_Script.rororudu", Handler("Load", "plain"));
  LoadAutoloadScripts();
  ASSERT_NE(second.mNext, nullptr);
  NativeHelperScript* loaded = second.mNext;
  EXPECT_EQ(loaded->mNext, nullptr);  // the refused package's host is gone
  EXPECT_EQ(loaded->mDomain, kPreloadDomain);
  EXPECT_EQ(loaded->mName, (autoload / "Preload_Good.bvblob").string());
  EXPECT_EQ(Traces(), (std::vector<std::string>{"alpha load", "helper load"}));
  for (CNativeScript* item : loaded->mScripts) EXPECT_TRUE(item->mPreload);
  // Puts the variable back, or removes it if it was not set, so that later tests in the process
  // see their usual data folder.
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace

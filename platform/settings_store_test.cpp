#include "platform/settings_store.h"

#include "platform/platform_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder not yet made, two levels below the test's private configuration folder.
std::string SettingsFolder() { return std::string(getenv("XDG_CONFIG_HOME")) + "/Brantovale/inner/"; }

class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(std::string(getenv("XDG_CONFIG_HOME")) + "/Brantovale");
    mPath = SettingsFolder() + "settings";
  }
  std::string mPath;
};

TEST_F(SettingsStoreTest, EveryKindRoundTripsThroughTheFile) {
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes.push_back(char(i));
  const std::string key = "Software\\Vostrel\\Brantovale Zint\\Preferences";
  const std::vector<std::pair<std::string, SettingValue>> values = {
      {"zero", SettingValue::Number(0)},
      {"max", SettingValue::Number(4294967295u)},
      {"plain", SettingValue::Text("Tahoma")},
      {"empty", SettingValue::Text("")},
      {"awkward", SettingValue::Text("tab\there\nline\r\\back\x01\x7f end ")},
      {"utf8", SettingValue::Text("Zürich – 東京")},
      {"name with\ttab and \\", SettingValue::Number(7)},
      {"Blob", SettingValue::Binary(allBytes)},
      {"no bytes", SettingValue::Binary("")},
  };
  CSettingsStore store(mPath);
  for (const auto& [name, value] : values) store.SetValue(key, name, value);
  store.CreateKey("Empty\\Key");
  store.SetValue("", "", SettingValue::Text("empty names are names too"));
  ASSERT_EQ(store.Save(), 0);

  CSettingsStore again(mPath);
  ASSERT_EQ(again.Load(), 0);
  EXPECT_TRUE(again.KeyExists("empty\\key"));
  ASSERT_NE(again.GetValue("", ""), nullptr);
  std::vector<std::string> names;
  for (const auto& [name, value] : values) {
    names.push_back(name);
    const SettingValue* read = again.GetValue(key, name);
    ASSERT_NE(read, nullptr) << name;
    EXPECT_EQ(*read, value) << name;
  }
  EXPECT_EQ(again.ValueNames(key), names);
  // The file is one line per item, so a line feed inside a text must have been escaped.
  std::string text = ReadFile(mPath);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 4 + std::ptrdiff_t(values.size()));
}

TEST_F(SettingsStoreTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
  CSettingsStore store(mPath);
  store.SetValue("Software\\A", "listFont", SettingValue::Text("Tahoma"));
  store.SetValue("SOFTWARE\\a", "LISTFONT", SettingValue::Text("Verdana"));
  ASSERT_NE(store.GetValue("software\\a", "listfont"), nullptr);
  EXPECT_EQ(store.GetValue("software\\a", "listfont")->bytes, "Verdana");
  EXPECT_EQ(store.ValueNames("Software\\A"), std::vector<std::string>{"listFont"});
  EXPECT_TRUE(store.DeleteValue("software\\A", "ListFont"));
  EXPECT_FALSE(store.DeleteValue("software\\A", "ListFont"));
  EXPECT_TRUE(store.KeyExists("Software\\A"));
  EXPECT_TRUE(store.DeleteKey("software\\a"));
  EXPECT_FALSE(store.KeyExists("Software\\A"));
  EXPECT_EQ(store.GetValue("Software\\A", "listFont"), nullptr);
}

// Many values of one key, found by any spelling in any order after a load, with deletions
// between: what a brute-force search of the value list in stored order answers.
TEST_F(SettingsStoreTest, ValuesAreFoundByNameInAnyOrderAsTheListHoldsThem) {
  CSettingsStore store(mPath);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back((i % 2 ? "pref" : "Pref") + std::to_string((i * 7919) % 1000));
    store.SetValue("K", names.back(), SettingValue::Number(std::uint32_t(i)));
  }
  ASSERT_EQ(store.Save(), 0);
  CSettingsStore loaded(mPath);
  ASSERT_EQ(loaded.Load(), 0);
  EXPECT_EQ(loaded.ValueNames("k"), names);  // the order first stored
  for (std::size_t i = names.size(); i-- > 0;) {
    std::string upper = names[i];
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const SettingValue* value = loaded.GetValue("K", upper);
    ASSERT_NE(value, nullptr) << upper;
    EXPECT_EQ(value->number, i);
  }
  for (const char* missing : {"", "pref", "Pref10000", "pref1 ", "Xpref1"}) EXPECT_EQ(loaded.GetValue("K", missing), nullptr);
  // Deleting every third value keeps the others findable and in their order.
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % 3 == 0) {
      EXPECT_TRUE(loaded.DeleteValue("K", names[i]));
      EXPECT_EQ(loaded.GetValue("K", names[i]), nullptr);
    } else {
      kept.push_back(names[i]);
    }
  }
  EXPECT_EQ(loaded.ValueNames("K"), kept);
  for (std::size_t i = 1; i < names.size(); i += 3) EXPECT_EQ(loaded.GetValue("k", names[i])->number, i);
  loaded.SetValue("K", names[0], SettingValue::Number(7));
  EXPECT_EQ(loaded.ValueNames("K").back(), names[0]);
}

// A name stored twice under one key, whatever its spelling, is damage; under two keys it is not.
TEST_F(SettingsStoreTest, ANameTwiceUnderOneKeyIsDamage) {
  const std::string head = "Brantovale settings 1\nkey\tA\nnumber\tlistFont\t1\n";
  WriteFile(mPath, head + "number\tLISTFONT\t2\nend\t3\n");
  CSettingsStore store(mPath);
  EXPECT_EQ(store.Load(), kSettingsDamaged);
  WriteFile(mPath, head + "key\tB\nnumber\tlistFont\t2\nend\t4\n");
  ASSERT_EQ(store.Load(), 0);
  EXPECT_EQ(store.GetValue("a", "listfont")->number, 1u);
  EXPECT_EQ(store.GetValue("b", "listfont")->number, 2u);
}

// What a load finds stays known while the file holds it: a reader can tell whether a new
// load would give anything else.
TEST_F(SettingsStoreTest, AStoreKnowsWhetherTheFileChangedSinceItsLoadOrSave) {
  CSettingsStore store(mPath);
  EXPECT_FALSE(store.FileUnchanged());  // never loaded
  ASSERT_EQ(store.Load(), 0);
  EXPECT_TRUE(store.FileUnchanged());  // still missing
  store.SetValue("k", "v", SettingValue::Text("one"));
  ASSERT_EQ(store.Save(), 0);
  EXPECT_TRUE(store.FileUnchanged());
  // Rewritten in place with bytes of the same length: changed.
  std::string text = ReadFile(mPath);
  text.replace(text.find("one"), 3, "two");
  WriteFile(mPath, text);
  EXPECT_FALSE(store.FileUnchanged());
  ASSERT_EQ(store.Load(), 0);
  EXPECT_TRUE(store.FileUnchanged());
  ASSERT_EQ(unlink(mPath.c_str()), 0);
  EXPECT_FALSE(store.FileUnchanged());
  WriteFile(mPath, "damaged");
  EXPECT_EQ(store.Load(), kSettingsDamaged);
  EXPECT_FALSE(store.FileUnchanged());
}

// A store that knows the file by its status answers as one that reads the file again,
// whatever happened to it after the load: an old file left alone, rewritten in place with
// bytes of the same length, touched, replaced by the same bytes, removed; and a file
// changed just before its load, whose status cannot tell.
TEST_F(SettingsStoreTest, TheFilesStatusAnswersAsItsBytesDo) {
  const std::string bytes = "Brantovale settings 1\nkey\tk\ntext\tv\tone\nend\t2\n";
  const auto rewrite = [](const std::string& path, const char* text) {
    std::ofstream(path, std::ios::in | std::ios::out) << text;
  };
  const auto replace = [](const std::string& path, const std::string& text) {
    WriteFile(path + ".new", text);
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
  };
  struct Case {
    const char* name;
    bool aged;  // the file's last change lies well before the load
    std::function<void(const std::string&)> after;
    bool unchanged;
  };
  const Case cases[] = {
      {"left alone", true, [](const std::string&) {}, true},
      {"rewritten in place", true, [&](const std::string& path) { rewrite(path, "Brantovale settings 2"); }, false},
      {"touched", true, [](const std::string& path) { ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); }, true},
      {"replaced by the same bytes", true, [&](const std::string& path) { replace(path, bytes); }, true},
      {"replaced by others", true, [&](const std::string& path) { replace(path, bytes + "\n"); }, false},
      {"removed", true, [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, false},
      {"changed just before", false, [](const std::string&) {}, true},
      {"changed just before, then rewritten", false, [&](const std::string& path) { rewrite(path, "X"); }, false},
  };
  // Every file is written first and aged together; a change of status (a rename, a link)
  // would make a file new again, so each case has its own.
  const auto pathOf = [&](std::size_t i, bool byIdentity) { return mPath + std::to_string(i) + (byIdentity ? "s" : "b"); };
  fs::create_directories(fs::path(mPath).parent_path());
  for (std::size_t i = 0; i < std::size(cases); ++i)
    for (bool byIdentity : {true, false})
      if (cases[i].aged) WriteFile(pathOf(i, byIdentity), bytes);
  usleep(150000);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    for (bool byIdentity : {true, false}) {
      const std::string path = pathOf(i, byIdentity);
      if (!c.aged) WriteFile(path, bytes);
      const bool saved = gPlatformPaths.settingsByIdentity;
      gPlatformPaths.settingsByIdentity = byIdentity;
      CSettingsStore store(path);
      ASSERT_EQ(store.Load(), 0) << c.name;
      c.after(path);
      EXPECT_EQ(store.FileUnchanged(), c.unchanged) << c.name << (byIdentity ? ", by status" : ", by bytes");
      gPlatformPaths.settingsByIdentity = saved;
    }
  }
}

// Each load gives what the file holds now, and a store's own change stays its own: a
// rewrite in place of the same length, a damaged file, and the first bytes again.
TEST_F(SettingsStoreTest, EveryLoadGivesWhatTheFileHoldsNow) {
  {
    CSettingsStore writer(mPath);
    writer.SetValue("Services", "CloudGateway", SettingValue::Text("https://one.invalid/"));
    writer.SetValue("Preferences", "shrink", SettingValue::Number(1));
    ASSERT_EQ(writer.Save(), 0);
  }
  const std::string first = ReadFile(mPath);
  const auto gateway = [&](CSettingsStore& store) {
    const SettingValue* value = store.GetValue("services", "cloudgateway");
    return value ? value->bytes : std::string("(none)");
  };
  CSettingsStore a(mPath), b(mPath);
  ASSERT_EQ(a.Load(), 0);
  ASSERT_EQ(b.Load(), 0);
  EXPECT_EQ(gateway(a), "https://one.invalid/");
  EXPECT_EQ(gateway(b), "https://one.invalid/");
  // A store's own change stays its own: the next load of the file does not see it.
  a.SetValue("Services", "CloudGateway", SettingValue::Text("https://mine.invalid/"));
  ASSERT_TRUE(b.DeleteKey("Preferences"));
  CSettingsStore c(mPath);
  ASSERT_EQ(c.Load(), 0);
  EXPECT_EQ(gateway(c), "https://one.invalid/");
  EXPECT_TRUE(c.KeyExists("Preferences"));
  std::string text = first;
  text.replace(text.find("one"), 3, "two");
  WriteFile(mPath, text);
  ASSERT_EQ(c.Load(), 0);
  EXPECT_EQ(gateway(c), "https://two.invalid/");
  WriteFile(mPath, "damaged");
  EXPECT_EQ(c.Load(), kSettingsDamaged);
  EXPECT_FALSE(c.KeyExists("Services"));
  WriteFile(mPath, first);
  ASSERT_EQ(c.Load(), 0);
  EXPECT_EQ(gateway(c), "https://one.invalid/");
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStore) {
  CSettingsStore store(mPath);
  store.SetValue("k", "v", SettingValue::Number(1));
  EXPECT_EQ(store.Load(), 0);
  EXPECT_FALSE(store.KeyExists("k"));
  EXPECT_FALSE(store.WasDamaged());
}

TEST_F(SettingsStoreTest, SavedFileIsPrivateAndReplacedWhole) {
  CSettingsStore store(mPath);
  store.SetValue("k", "secret-ish", SettingValue::Text("x"));
  ASSERT_EQ(store.Save(), 0);
  EXPECT_EQ(ModeOf(mPath), 0600u);
  EXPECT_EQ(ModeOf(SettingsFolder()), 0700u);
  EXPECT_EQ(ModeOf(std::string(getenv("XDG_CONFIG_HOME")) + "/Brantovale"), 0700u);
  // A file made readable by others is private again after the next save.
  chmod(mPath.c_str(), 0644);
  ASSERT_EQ(store.Save(), 0);
  EXPECT_EQ(ModeOf(mPath), 0600u);
  EXPECT_EQ(FilesIn(SettingsFolder()), std::vector<std::string>{"settings"});
}

// A save that would write the bytes the file holds leaves it alone; any change writes it.
TEST_F(SettingsStoreTest, AnUnchangedStoreIsNotWrittenAgain) {
  CSettingsStore store(mPath);
  store.SetValue("k", "v", SettingValue::Text("one"));
  ASSERT_EQ(store.Save(), 0);
  const ino_t first = InodeOf(mPath);
  ASSERT_EQ(store.Save(), 0);
  EXPECT_EQ(InodeOf(mPath), first) << "saved twice";

  CSettingsStore reread(mPath);
  ASSERT_EQ(reread.Load(), 0);
  EXPECT_TRUE(reread.FileRead());
  reread.SetValue("k", "v", SettingValue::Text("one"));  // the same value again
  ASSERT_EQ(reread.Save(), 0);
  EXPECT_EQ(InodeOf(mPath), first) << "the same value";

  reread.SetValue("k", "v", SettingValue::Text("two"));
  ASSERT_EQ(reread.Save(), 0);
  const ino_t second = InodeOf(mPath);
  EXPECT_NE(second, first);
  // A file that went missing or changed under the store is written again.
  ASSERT_EQ(unlink(mPath.c_str()), 0);
  ASSERT_EQ(reread.Save(), 0);
  ASSERT_EQ(reread.Load(), 0);
  EXPECT_EQ(reread.GetValue("k", "v")->bytes, "two");
  CSettingsStore missing(mPath + ".none");
  ASSERT_EQ(missing.Load(), 0);
  EXPECT_FALSE(missing.FileRead());
}

// A write that fails part-way (here: the file-size limit) leaves the old file as it was and
// no temporary file behind. The limit works for every user, root included.
TEST_F(SettingsStoreTest, FailedWriteLeavesTheOldFile) {
  CSettingsStore store(mPath);
  store.SetValue("k", "v", SettingValue::Text("old"));
  ASSERT_EQ(store.Save(), 0);
  const std::string before = ReadFile(mPath);

  store.SetValue("k", "big", SettingValue::Binary(std::string(100000, 'x')));
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = store.Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, EFBIG);
  EXPECT_EQ(ReadFile(mPath), before);
  EXPECT_EQ(FilesIn(SettingsFolder()), std::vector<std::string>{"settings"});
  CSettingsStore reread(mPath);
  ASSERT_EQ(reread.Load(), 0);
  EXPECT_EQ(reread.GetValue("k", "v")->bytes, "old");
  EXPECT_EQ(reread.GetValue("k", "big"), nullptr);
}

TEST_F(SettingsStoreTest, DamagedFilesAreReportedAndNotHalfRead) {
  const std::string good = "Brantovale settings 1\nkey\tK\nnumber\tn\t5\nend\t2\n";
  const std::pair<const char*, std::string> cases[] = {
      {"truncated before the end line", "Brantovale settings 1\nkey\tK\nnumber\tn\t5\n"},
      {"cut inside a line", good.substr(0, good.size() - 3)},
      {"no final line feed", good.substr(0, good.size() - 1)},
      {"wrong header", "Brantovale settings 2\nkey\tK\nend\t1\n"},
      {"empty file", ""},
      {"end count too small", "Brantovale settings 1\nkey\tK\nnumber\tn\t5\nend\t1\n"},
      {"line after the end", good + "key\tL\n"},
      {"value before any key", "Brantovale settings 1\nnumber\tn\t5\nkey\tK\nend\t2\n"},
      {"unknown tag", "Brantovale settings 1\nkey\tK\nfloat\tn\t5\nend\t2\n"},
      {"number too large", "Brantovale settings 1\nkey\tK\nnumber\tn\t4294967296\nend\t2\n"},
      {"number not decimal", "Brantovale settings 1\nkey\tK\nnumber\tn\t-1\nend\t2\n"},
      {"odd hexadecimal", "Brantovale settings 1\nkey\tK\nbinary\tb\tabc\nend\t2\n"},
      {"upper-case hexadecimal", "Brantovale settings 1\nkey\tK\nbinary\tb\tAB\nend\t2\n"},
      {"bad escape", "Brantovale settings 1\nkey\tK\ntext\tt\ta\\qb\nend\t2\n"},
      {"short \\x escape", "Brantovale settings 1\nkey\tK\ntext\tt\ta\\x4\nend\t2\n"},
      {"missing field", "Brantovale settings 1\nkey\tK\ntext\tt\nend\t2\n"},
      {"extra field", "Brantovale settings 1\nkey\tK\nnumber\tn\t5\t6\nend\t2\n"},
      {"same name twice", "Brantovale settings 1\nkey\tK\nnumber\tn\t5\nnumber\tN\t6\nend\t3\n"},
      {"same key twice", "Brantovale settings 1\nkey\tK\nkey\tk\nend\t2\n"},
  };
  for (const auto& [label, bytes] : cases) {
    WriteFile(mPath, bytes);
    CSettingsStore store(mPath);
    store.SetValue("Stale", "x", SettingValue::Number(1));
    EXPECT_EQ(store.Load(), kSettingsDamaged) << label;
    EXPECT_TRUE(store.WasDamaged()) << label;
    EXPECT_FALSE(store.KeyExists("K")) << label;
    EXPECT_FALSE(store.KeyExists("Stale")) << label;
  }
  WriteFile(mPath, good);
  CSettingsStore store(mPath);
  ASSERT_EQ(store.Load(), 0);
  EXPECT_EQ(store.GetValue("K", "n")->number, 5u);
}

TEST_F(SettingsStoreTest, SavingOverADamagedFileKeepsACopyOfIt) {
  const std::string damaged = "Brantovale settings 1\nkey\tK\nnumber\tn\t5\n";
  WriteFile(mPath, damaged);
  CSettingsStore store(mPath);
  ASSERT_EQ(store.Load(), kSettingsDamaged);
  store.SetValue("K", "n", SettingValue::Number(6));
  ASSERT_EQ(store.Save(), 0);
  EXPECT_FALSE(store.WasDamaged());
  EXPECT_EQ(ReadFile(mPath + ".damaged"), damaged);
  CSettingsStore reread(mPath);
  ASSERT_EQ(reread.Load(), 0);
  EXPECT_EQ(reread.GetValue("K", "n")->number, 6u);
}

}  // namespace

/*
 * Saves preference blocks, reads them back with new objects and compares the two, and so fixes how
 * the settings file, the resource blob inside it and the credential store share the work. A test
 * usually fills a block, saves it, edits the stored file directly through a settings store of its
 * own, then loads again and checks which source won. The preferences object keeps working on the
 * block handed to its load, so later queries, changes and saves act on that same block. Headless
 * or windowed mode, the log collector, two of the preferences and the recent-list hooks are
 * process globals, which is why tests set them up and put them back around each step.
 */
#include "documents/global_preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "documents/global.h"
#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/blob_list.h"
#include "foundation/byte_order.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/resource.h"
#include "platform/credential_store.h"
#include "platform/testing/run_tool.h"
#include "storage/settings_key.h"

namespace {

namespace fs = std::filesystem;

// Tests edit and inspect the stored file under this path without going through the preferences
// object, so it has to stay equal to the object's own keyPath; the former-product test compares
// the two.
const std::string kKeyPath = "Software\\Vostrel\\Brantovale Zint\\Preferences";
const std::string kFormerKeyPath = "Software\\Vostrel\\Brantovale Zint 5\\Preferences";

// Filled by CollectLog once SetUp has installed it as the message callback. Lines pile up through
// a test, so a test that waits for a second report of the same text clears the list first.
std::vector<std::string> gLogLines;
void CollectLog(bool isError, const char* text) { gLogLines.push_back(std::string(isError ? "[ERROR] " : "") + text); }
// Matches a whole line, error prefix included: a message logged without the error flag does not
// count as its "[ERROR] " form.
bool Logged(const std::string& line) {
  return std::find(gLogLines.begin(), gLogLines.end(), line) != gLogLines.end();
}

// Takes the bytes as stored, so that a test can search the raw file for a text or compare the file
// before and after a call. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A test value for every preference that is read and written, different from its default
// and from what the loading fix-ups would make of it.
void FillDistinctValues(PreferencesBlock& block) {
  int n = 0;
  for (const PrefKeyInfo& info : PrefKeyTable()) {
    // Counts skipped rows too, so a value depends on the row's place in the table, and
    // neighbouring rows of one type get different values.
    ++n;
    if (info.offset == kPrefNotInBlock) continue;
    if (info.offset == kPrefInProcessFlag) {
      // These two preferences live in process globals and not in the block, so the opposite of the
      // default is put there.
      bool value = info.defaultNumber == 0;
      (info.key == MakeFourCharCode("mlAd") ? gMailFormSeparateAddresses : gWhiteSidebars) = value;
      continue;
    }
    switch (info.type) {
      case PrefType::kBoolean: block.SetBoolean(info.offset, info.defaultNumber == 0); break;
      // The multiplier spreads the values over both signs: row 7 gives -300 + 0 + 7 = -293 and row
      // 10 gives -300 + 3000 + 10 = 2710, so a lost sign or a lost high byte would show.
      case PrefType::kShort: block.SetShort(info.offset, std::int16_t(-300 + 1000 * (n % 7) + n)); break;
      // The result lies between 200 and 249, above 127, so a byte wrongly read as signed would
      // come back different.
      case PrefType::kByteShort: block.SetByte(info.offset, std::uint8_t(200 + n % 50)); break;
      case PrefType::kLong:
      // The day runs from 1 to 28 (row 27 gives 28, row 28 gives 1), so it is a valid day in March
      // for every row.
      case PrefType::kDate: block.SetLong(info.offset, std::int32_t(MakeDate(n % 28 + 1, 3, 2026) + 45296 + n)); break;
      case PrefType::kText:
      case PrefType::kSecret:
        // The 300 trailing letters are more than the largest text slot used in these tests, 256
        // bytes, so the text is cut to its slot; the "ü" puts a character beyond ASCII through the
        // save.
        block.SetText(info.offset, info.size, "Zürich-" + std::string(info.name) + std::string(300, 'x'));
        break;
      // Unlike a text slot, a string is expected back whole, so its 400 extra letters check that
      // no short limit applies to it.
      case PrefType::kString: block.StringAt(info.offset) = std::string(info.name) + std::string(400, 's'); break;
      case PrefType::kNone: break;
    }
  }
  block.SetBoolean(8, true);   // 'stxt' and 'jnSl' always read back as 1
  block.SetBoolean(15, true);
}

// Gives each test an empty settings folder, headless mode and known values for the two process
// flags. Tests that need the blob written switch HeadlessFlag off themselves.
class GlobalPreferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Dates are stored as text, and storing or reading one without the number formatter ends in
    // FatalExit, so it has to run before the first save or load.
    StartNumFormatter();
    fs::remove_all(SettingsFolder());
    HeadlessFlag = true;
    gLogLines.clear();
    MessageCallback = CollectLog;
    // A new block does not reset these two, as they are kept outside it; without this a value left
    // by an earlier test would carry over.
    gMailFormSeparateAddresses = true;
    gWhiteSidebars = false;
  }
  void TearDown() override {
    // The callback is process-wide, so it is taken out again and messages logged between tests do
    // not reach the list.
    MessageCallback = nullptr;
    HeadlessFlag = false;
  }

  // A fresh preferences object, as at the next start of the program.
  static CGlobalPrefs* NewPrefs() { return new CGlobalPrefs(SettingsPath(), CredentialsPath()); }
  static std::string SettingsPath() { return SettingsFilePath(); }
  static std::string CredentialsPath() { return CredentialsFilePath(); }

  // Saves a block that this object never loaded, by handing it over explicitly; the save without
  // an argument works on the block given to Load instead.
  static void SaveBlock(const PreferencesBlock& block) {
    CGlobalPrefs* prefs = NewPrefs();
    EXPECT_TRUE(prefs->Save(block));
    prefs->Dispose();
  }
  // Uses a new object for each load, so what comes back was stored and not remembered by the
  // object that saved it. The block is returned after the object is gone.
  static PreferencesStorage LoadBlock() {
    PreferencesStorage block;
    CGlobalPrefs* prefs = NewPrefs();
    prefs->Load(block);
    prefs->Dispose();
    return block;
  }
  // Loads before changing, so that the save writes the change together with what the file already
  // held. A failed ASSERT here leaves this helper only; the calling test goes on with the failure
  // recorded.
  static void EditStore(const std::function<void(CSettingsStore&)>& change) {
    CSettingsStore store(SettingsPath());
    ASSERT_EQ(store.Load(), 0);
    change(store);
    ASSERT_EQ(store.Save(), 0);
  }
};

// The save at exit writes the file only when the run changed a preference (the block, a
// process flag, or, with the blob, a resource beside them), then whole and through a new
// file renamed over the old; a run that changed nothing leaves the file as it is, its inode
// included, even when another program rewrote it meanwhile.
TEST_F(GlobalPreferencesTest, TheSaveAtExitWritesOnlyARunsChanges) {
  const PrefKeyInfo* zoom = FindPrefKey(MakeFourCharCode("pZoo"));
  ASSERT_NE(zoom, nullptr);
  const std::string opened = "/home/u/Documents/Shop.brantovale";
  // A save renames a new file over the old one, so a changed inode number means that the file was
  // rewritten, even with equal content. Zero stands for no file.
  auto inode = [] {
    struct stat info {};
    return stat(SettingsPath().c_str(), &info) == 0 ? info.st_ino : ino_t(0);
  };
  auto files = [] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SettingsFolder())) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  };
  // Plays another program that rewrites the file during the run: it changes the same zoom value
  // the cases look at and adds a key of its own, which shows whether a later save keeps foreign
  // content.
  auto outside = [&](std::int16_t value) {
    EditStore([&](CSettingsStore& store) {
      store.SetValue(kKeyPath, zoom->name, SettingValue::Number(std::uint16_t(value)));
      store.SetValue("Software\\Other", "kept", SettingValue::Text("yes"));
    });
  };
  // One run of the program: load, what the run does, the save at exit (under a file size
  // limit when fileLimit is set: the write fails midway).
  auto run = [](const std::function<void(CGlobalPrefs&, PreferencesBlock&)>& during, rlim_t fileLimit = 0) {
    PreferencesStorage block;
    CGlobalPrefs* prefs = NewPrefs();
    prefs->Load(block);
    during(*prefs, block);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that Save can report.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    if (fileLimit) {
      struct rlimit small = saved;
      // Lowers the soft limit only, so the old value can be put back afterwards without special
      // rights.
      small.rlim_cur = fileLimit;
      EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const bool ok = prefs->Save();
    // The old limit returns right after the save, before the test writes anything else; a lasting
    // 64-byte limit would break the later cases.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    prefs->Dispose();
    // Hands back the block as the run left it, so the caller can compare the file with it.
    return std::make_pair(ok, block);
  };
  // kWindowed marks changes that live only among the blob's resources. A headless save writes no
  // blob, so the same change then leaves the file alone.
  enum class Written { kNo, kYes, kWindowed };
  // One kind of run and its expected effect. otherKept is also the sign that the outside rewrite
  // took place, and a fileLimit of 0 means no limit, hence a save that must succeed.
  struct Case {
    const char* what;
    std::function<void(CGlobalPrefs&, PreferencesBlock&)> during;
    Written written;
    std::int16_t zoomAfter;  // in the file after the run
    bool otherKept = false;  // the outside program's own key
    rlim_t fileLimit = 0;
  };
  const Case cases[] = {
      {"nothing changed", [](CGlobalPrefs&, PreferencesBlock&) {}, Written::kNo, 13},
      {"one value changed", [&](CGlobalPrefs&, PreferencesBlock& block) { block.SetShort(zoom->offset, 14); },
       Written::kYes, 14},
      {"a process flag changed", [](CGlobalPrefs&, PreferencesBlock&) { gWhiteSidebars = !gWhiteSidebars; },
       Written::kYes, 13},
      {"a window's place changed beside them",
       [](CGlobalPrefs& prefs, PreferencesBlock&) { prefs.PutShortResource(MakeFourCharCode("WPlc"), 3, 77); },
       Written::kWindowed, 13},
      {"a document opened (the recent list)",
       [&](CGlobalPrefs&, PreferencesBlock&) { SaveRecentDocument(opened); }, Written::kWindowed, 13},
      {"the file changed outside, nothing here", [&](CGlobalPrefs&, PreferencesBlock&) { outside(21); }, Written::kNo,
       21, true},
      {"the file changed outside and a value here",
       [&](CGlobalPrefs&, PreferencesBlock& block) {
         // Both sides change the same value: 14 here against 21 outside. The run's own change
         // wins, while the other program's key must survive the save.
         block.SetShort(zoom->offset, 14);
         outside(21);
       },
       Written::kYes, 14, true},
      {"the write fails midway", [&](CGlobalPrefs&, PreferencesBlock& block) { block.SetShort(zoom->offset, 14); },
       Written::kNo, 13, false, 64},
  };
  InstallRecentDocumentsList();  // its entries live in the blob
  for (bool headless : {true, false}) {
    HeadlessFlag = headless;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (headless ? ", headless" : ", windowed"));
      fs::remove_all(SettingsFolder());
      // The recent list outlives a run, so the document is taken off it again; otherwise opening
      // it in a later case might change nothing.
      RemoveRecentDocument(opened);
      // The process flag case flips this global and leaves it flipped.
      gWhiteSidebars = false;
      // A first run writes the defaults (and, windowed, the document it opened).
      ASSERT_TRUE(run([](CGlobalPrefs&, PreferencesBlock&) {
                    SaveRecentDocument("/home/u/Documents/Earlier.brantovale");
                  }).first);
      // A second run sets the zoom to 13, the common starting point: a case that expects 13
      // afterwards shows that the stored value was left alone.
      ASSERT_TRUE(run([&](CGlobalPrefs&, PreferencesBlock& block) { block.SetShort(zoom->offset, 13); }).first);
      const ino_t before = inode();
      const std::vector<std::string> filesBefore = files();
      // Read again after the case's action and just before the save, so a rewrite by the outside
      // program is not mistaken for one by the save.
      ino_t beforeSave = before;  // the outside program's rewrite is a new file too
      const auto [ok, block] = run(
          [&](CGlobalPrefs& prefs, PreferencesBlock& b) {
            c.during(prefs, b);
            beforeSave = inode();
          },
          c.fileLimit);
      // The recent document case, for example, expects a rewrite in the windowed pass and none in
      // the headless one.
      const bool written = c.written == Written::kYes || (c.written == Written::kWindowed && !headless);
      EXPECT_EQ(beforeSave != before, c.otherKept);
      EXPECT_EQ(ok, c.fileLimit == 0);
      EXPECT_EQ(inode() != beforeSave, written);
      EXPECT_EQ(files(), filesBefore) << "no new file is left beside the settings";
      const PreferencesStorage reread = LoadBlock();
      EXPECT_EQ(reread.Short(zoom->offset), c.zoomAfter);
      // Whole-block equality is checked only after a rewrite. In the failed write the block holds
      // 14 while the file still has 13, so the two must differ there.
      if (written) EXPECT_TRUE(reread == block) << "saved whole";
      CSettingsStore after(SettingsPath());
      ASSERT_EQ(after.Load(), 0);
      EXPECT_EQ(after.GetValue("Software\\Other", "kept") != nullptr, c.otherKept);
    }
  }
  ResetProcessState();
  StartNumFormatter();
}

// The acceptance of the settings file: every key the table reads and writes comes back,
// through the per-value values alone (headless) and with the blob beside them.
TEST_F(GlobalPreferencesTest, EveryKeyRoundTripsThroughTheSettingsFile) {
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    // The headless pass leaves a file behind; without removing it the windowed pass could read
    // values that it did not store itself.
    fs::remove_all(SettingsFolder());
    HeadlessFlag = headless;
    PreferencesStorage saved;
    FillDistinctValues(saved);
    const bool mail = gMailFormSeparateAddresses, sidebars = gWhiteSidebars;
    SaveBlock(saved);
    // Flipped between save and load, so the right values can only come from the file and not from
    // globals that nobody touched.
    gMailFormSeparateAddresses = !mail;
    gWhiteSidebars = !sidebars;

    PreferencesStorage loaded = LoadBlock();
    for (const PrefKeyInfo& info : PrefKeyTable()) {
      // Rows with a negative offset have no bytes in the block; the two process flags among them
      // are compared separately below.
      if (info.offset < 0) continue;
      // Comparing byte by byte over the slot names the preference and the position in a failure;
      // the whole-block comparison afterwards covers bytes that no row owns.
      for (std::size_t i = 0; i < PrefSlotWidth(info); ++i)
        EXPECT_EQ(loaded.Bytes()[info.offset + i], saved.Bytes()[info.offset + i]) << info.name << " byte " << i;
      if (info.type == PrefType::kString) {
        EXPECT_EQ(loaded.StringAt(info.offset), saved.StringAt(info.offset)) << info.name;
      }
    }
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(gMailFormSeparateAddresses, mail);
    EXPECT_EQ(gWhiteSidebars, sidebars);

    CSettingsStore store(SettingsPath());
    ASSERT_EQ(store.Load(), 0);
    // The blob is written in windowed mode only, while the marker that declares the single values
    // complete is written in both.
    EXPECT_EQ(store.GetValue(kKeyPath, "Blob") != nullptr, !headless);
    ASSERT_NE(store.GetValue(kKeyPath, "suppressBlobPrefs"), nullptr);
    EXPECT_EQ(store.GetValue(kKeyPath, "suppressBlobPrefs")->number, 1u);
    EXPECT_EQ(store.GetValue(kKeyPath, "navToolBar"), nullptr);
    // Dates are kept as text in the fixed date-and-time form.
    ASSERT_NE(store.GetValue(kKeyPath, "motdDate"), nullptr);
    EXPECT_EQ(store.GetValue(kKeyPath, "motdDate")->kind, SettingKind::kText);
  }
}

// Without the per-value marker the blob is read: the rest of the preferences come back from
// it, and the first group takes its presets.
TEST_F(GlobalPreferencesTest, BlobAloneRestoresTheRestAndPresetsTheFirstGroup) {
  HeadlessFlag = false;
  PreferencesStorage saved;
  FillDistinctValues(saved);
  SaveBlock(saved);
  // Removes the marker along with the other single values, which makes the blob the only remaining
  // source.
  EditStore([](CSettingsStore& store) {
    for (const std::string& name : store.ValueNames(kKeyPath))
      if (name != "Blob") store.DeleteValue(kKeyPath, name);
  });

  PreferencesStorage loaded = LoadBlock();
  for (const PrefKeyInfo& info : PrefKeyTable()) {
    // Passwords never enter the blob, and strings have no plain bytes to compare; one string is
    // checked on its own further down.
    if (info.offset < 0 || info.type == PrefType::kString || info.type == PrefType::kSecret) continue;
    if (info.group == PrefGroup::kRest) {
      // Rows of the rest group must match the saved block byte for byte, since the blob carries
      // them. Rows of the first group fall to the other branch and must show their preset, not
      // what was saved.
      EXPECT_EQ(0, std::memcmp(loaded.Bytes() + info.offset, saved.Bytes() + info.offset, PrefSlotWidth(info)))
          << info.name;
    } else if (info.hasPreset && !info.presetToday && info.type == PrefType::kShort) {
      EXPECT_EQ(loaded.Short(info.offset), info.presetNumber) << info.name;
    }
  }
  EXPECT_EQ(loaded.StringAt(2264), saved.StringAt(2264));
  EXPECT_EQ(loaded.Byte(661), 7);  // 'bkDa' preset
  EXPECT_EQ(loaded.Short(18), 11);  // 'key1' preset
  EXPECT_EQ(loaded.Long(236), std::int32_t(DateToday()));  // 'swNe' preset: today
}

TEST_F(GlobalPreferencesTest, FirstRunGivesTheDefaults) {
  // Loading writes nothing, so the second pass is a first run as well without the folder being
  // cleared.
  for (bool headless : {true, false}) {
    HeadlessFlag = headless;
    gLogLines.clear();
    PreferencesStorage block = LoadBlock();
    EXPECT_FALSE(Logged("[ERROR] prf key not found")) << "a first run has no settings file, which is no error";
    EXPECT_EQ(block.Short(4), 2);           // unit
    EXPECT_TRUE(block.Boolean(6));          // uses
    EXPECT_EQ(block.Short(18), 11);         // key1
    EXPECT_EQ(block.Short(26), 7);          // key4
    EXPECT_EQ(block.Byte(234), 1);          // swDa
    EXPECT_EQ(block.Byte(661), 7);          // bkDa
    EXPECT_TRUE(block.Boolean(662));        // bkAu
    EXPECT_TRUE(block.Boolean(930));        // comp
    EXPECT_EQ(block.Short(978), 0);         // lead: reports print without extra leading until one is chosen
    EXPECT_EQ(block.Short(2120), 10);       // hrt
    EXPECT_EQ(block.Short(2560), 1);        // dPik
    EXPECT_EQ(block.Text(2049, 64), "Tahoma");
    EXPECT_EQ(block.Short(2114), 9);
    EXPECT_EQ(block.Text(1985, 64), "Verdana");
    EXPECT_EQ(block.Short(2116), 8);
    EXPECT_TRUE(gMailFormSeparateAddresses);
  }
  // A settings file without the preferences' key is not a first run: that is reported.
  fs::create_directories(SettingsFolder());
  // This file is complete, with its closing line, but holds a different key only. The defaults
  // apply as on a first run, and the log line is what tells the two situations apart.
  std::ofstream(SettingsPath()) << "Brantovale settings 1\nkey\tOther\nend\t1\n";
  gLogLines.clear();
  EXPECT_EQ(LoadBlock().Short(18), 11);
  EXPECT_TRUE(Logged("[ERROR] prf key not found"));
}

TEST_F(GlobalPreferencesTest, LoadingFixUps) {
  PreferencesStorage saved;
  // A zero here changes two values at load: the number becomes 7 and the switch next to it, saved
  // as on, comes back off.
  saved.SetByte(661, 0);      // bkDa 0: 7 with automatic backups off
  saved.SetBoolean(662, true);
  saved.SetByte(234, 0);      // swDa 0 reads as 1
  saved.SetBoolean(8, false); // stxt always 1
  saved.SetText(2049, 64, "");
  // The empty font name and the size of zero are each replaced by their default, Tahoma and 9.
  saved.SetShort(2114, 0);
  SaveBlock(saved);
  PreferencesStorage loaded = LoadBlock();
  EXPECT_EQ(loaded.Byte(661), 7);
  EXPECT_FALSE(loaded.Boolean(662));
  EXPECT_EQ(loaded.Byte(234), 1);
  EXPECT_TRUE(loaded.Boolean(8));
  EXPECT_EQ(loaded.Text(2049, 64), "Tahoma");
  EXPECT_EQ(loaded.Short(2114), 9);
}

// A complete per-value store wins over an older blob; a per-value store without the marker
// reads the first group from nowhere (presets), and a missing 'OUTd' reads as 1 only from a
// store with the marker.
TEST_F(GlobalPreferencesTest, CompletePerValueStoreWinsOverAnOlderBlob) {
  // Without windowed mode no blob would be written, and there would be no older value for the
  // single values to win over.
  HeadlessFlag = false;
  PreferencesStorage older;
  older.SetShort(2118, 90);      // alfa in the blob
  older.SetShort(18, 99);        // key1 in the blob
  SaveBlock(older);
  EditStore([](CSettingsStore& store) {
    // From here the two sources disagree: the blob holds 90 and 99, the single values 40 and 12.
    // With the marker present the load must give 40 and 12.
    store.SetValue(kKeyPath, "navigatorPhotoAlphaPercent", SettingValue::Number(40));
    store.SetValue(kKeyPath, "nextFieldKey", SettingValue::Number(12));
    store.DeleteValue(kKeyPath, "supportDragFromOutlook");
  });
  PreferencesStorage loaded = LoadBlock();
  EXPECT_EQ(loaded.Short(2118), 40);
  EXPECT_EQ(loaded.Short(18), 12);
  EXPECT_TRUE(loaded.Boolean(232));

  // Dropping only the marker turns the result round although the single values are still stored:
  // 2118 goes back to the blob's 90, and 18 becomes the preset 11, neither 12 nor 99.
  EditStore([](CSettingsStore& store) { store.DeleteValue(kKeyPath, "suppressBlobPrefs"); });
  loaded = LoadBlock();
  EXPECT_EQ(loaded.Short(2118), 90);  // the rest from the blob
  EXPECT_EQ(loaded.Short(18), 11);    // the first group preset
}

// The mail password lives in the credential store only: not in the settings file (neither
// as a value nor inside the blob), and scripts can neither read nor set it.
TEST_F(GlobalPreferencesTest, MailPasswordStaysInTheCredentialStore) {
  HeadlessFlag = false;
  const std::string password = "s3cret-Pässword";
  PreferencesStorage saved;
  saved.SetText(1178, 256, password);
  saved.SetText(1114, 64, "mailer");
  SaveBlock(saved);

  std::string file = ReadFile(SettingsPath());
  EXPECT_EQ(file.find(password), std::string::npos);
  // Binary values could hold the password in encoded form, where the plain search above would not
  // find it, so its hexadecimal form is searched as well.
  EXPECT_EQ(file.find(HexEncodeBytes(password.data(), password.size())), std::string::npos);
  EXPECT_EQ(file.find("smtpPass"), std::string::npos);
  std::string secret;
  // The credential is named after the preference and the product, joined by "@". Renaming either
  // would leave stored passwords unfound.
  EXPECT_EQ(CCredentialStore(CredentialsPath()).ReadCredential("smtpPass@Brantovale Zint", &secret), 0);
  EXPECT_EQ(secret, password);
  struct stat info {};
  ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0);
  // Both files must be readable and writable by their owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(CredentialsPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A new object starts from the two files, so the password now in the block was fetched from the
  // credential store.
  PreferencesStorage block;
  CGlobalPrefs* prefs = NewPrefs();
  prefs->Load(block);
  EXPECT_EQ(block.Text(1178, 256), password);
  ScriptValue result;
  prefs->GetAppPreference("smtpPass", &result);
  EXPECT_TRUE(result.IsError());
  result.Clear();
  gLogLines.clear();
  ScriptValue value;
  value.SetText("changed");
  // Written in capitals, since preference names match in any case; the refusal must hold for that
  // spelling too. The credential is read again afterwards to show that it did not change.
  prefs->SetAppPreference("SMTPPASS", value);
  EXPECT_TRUE(Logged("[ERROR] invalid pref name value"));
  EXPECT_EQ(CCredentialStore(CredentialsPath()).ReadCredential("smtpPass@Brantovale Zint", &secret), 0);
  EXPECT_EQ(secret, password);
  value.Clear();

  // Clearing the password removes it from the credential store.
  block.SetText(1178, 256, "");
  EXPECT_TRUE(prefs->Save(block));
  EXPECT_EQ(CCredentialStore(CredentialsPath()).ReadCredential("smtpPass@Brantovale Zint", &secret),
            kCredentialNotFound);
  prefs->Dispose();
}

// A password that an older version kept among the settings is taken once and moved.
TEST_F(GlobalPreferencesTest, ClearTextPasswordOfAnOlderStoreMovesToTheCredentialStore) {
  // Saving a plain block first creates the key and its marker, so the added password is the only
  // unusual thing in the store.
  SaveBlock(PreferencesStorage());
  EditStore([](CSettingsStore& store) { store.SetValue(kKeyPath, "smtpPass", SettingValue::Text("old-pw")); });
  PreferencesStorage block;
  CGlobalPrefs* prefs = NewPrefs();
  prefs->Load(block);
  EXPECT_EQ(block.Text(1178, 256), "old-pw");
  // The test changes nothing after the load, yet this save has to rewrite the file: taking over
  // the clear text password counts as a change, or the old value would stay in the file.
  EXPECT_TRUE(prefs->Save());
  prefs->Dispose();
  EXPECT_EQ(ReadFile(SettingsPath()).find("old-pw"), std::string::npos);
  std::string secret;
  EXPECT_EQ(CCredentialStore(CredentialsPath()).ReadCredential("smtpPass@Brantovale Zint", &secret), 0);
  EXPECT_EQ(secret, "old-pw");
}

TEST_F(GlobalPreferencesTest, NamesAndKeys) {
  // Names match without regard to case but only in full: "listFon" finds nothing. Zero is the
  // answer for no such preference, and 'qfox' answers zero too, although the blob has a resource
  // of that type.
  EXPECT_EQ(PrefValueNameToKey("listfont"), MakeFourCharCode("fNam"));
  EXPECT_EQ(PrefValueNameToKey("SILENT"), MakeFourCharCode("sile"));
  // Short keys are padded with spaces to four characters, and the spaces belong to the key.
  EXPECT_EQ(PrefValueNameToKey("readAheadEnable"), MakeFourCharCode("ra  "));
  EXPECT_EQ(PrefValueNameToKey("qfox"), 0u);
  EXPECT_EQ(PrefValueNameToKey("noSuchPreference"), 0u);
  EXPECT_EQ(PrefValueNameToKey("listFon"), 0u);
  EXPECT_EQ(PrefKeyToValueName(MakeFourCharCode("spth")), "safeScriptingPaths");
  // An unknown key is turned into its own four characters instead of an empty name.
  EXPECT_EQ(PrefKeyToValueName(MakeFourCharCode("zzzz")), "zzzz");
  // Adding or removing a preference changes this count, so it has to be updated together with the
  // table.
  EXPECT_EQ(PrefKeyTable().size(), 101u);
  // Every fixed member lies inside the block and no two overlap, nor reach into the room of
  // the four strings.
  std::vector<int> owner(kPreferencesBlockSize, -1);
  for (std::size_t offset : kPrefsStringOffsets)
    for (std::size_t b = offset; b < offset + 32; ++b) owner[b] = int(PrefKeyTable().size());
  for (std::size_t i = 0; i < PrefKeyTable().size(); ++i) {
    const PrefKeyInfo& info = PrefKeyTable()[i];
    for (std::size_t b = info.offset; b < info.offset + PrefSlotWidth(info); ++b) {
      ASSERT_LT(b, kPreferencesBlockSize) << info.name;
      // Claiming bytes row by row finds an overlap at the second row that wants the byte, whatever
      // the order of the table.
      EXPECT_EQ(owner[b], -1) << info.name << " overlaps at " << b;
      owner[b] = int(i);
    }
  }
}

TEST_F(GlobalPreferencesTest, GetAppPreferenceAnswersNumbersDatesAndTexts) {
  PreferencesStorage block;
  CGlobalPrefs* prefs = NewPrefs();
  prefs->Load(block);
  // Set after the load and without saving: the queries below must see these values, as the object
  // answers from the block it was given and not from the file.
  block.SetText(2049, 64, "DejaVu Sans");
  block.SetBoolean(663, true);
  block.SetLong(1436, std::int32_t(MakeDate(2, 1, 2026)));
  block.StringAt(2264) = "https://example.invalid/";
  const Date1904 motd = MakeDate(2, 1, 2026);

  // One query and its answer. The number matters only for kValueNumber and the text only for
  // kValueText; error rows are checked against the code 42 directly.
  struct Case {
    const char* name;
    std::int32_t kind;
    double number;
    const char* text;
  } cases[] = {
      {"listfont", kValueText, 0, "DejaVu Sans"},
      {"SILENT", kValueNumber, 1, nullptr},
      {"listFontSize", kValueNumber, 9, nullptr},
      {"motdDate", kValueDate, 0, nullptr},
      {"navToolBar", kValueError, 42, nullptr},
      {"lastURL", kValueError, 42, nullptr},
      {"safeScriptingPaths", kValueError, 42, nullptr},
      {"suppressBlobPrefs", kValueError, 42, nullptr},
      {"qfox", kValueError, 42, nullptr},
      {"noSuchPreference", kValueError, 42, nullptr},
  };
  for (const Case& c : cases) {
    ScriptValue result;
    prefs->GetAppPreference(c.name, &result);
    EXPECT_EQ(result.kind, c.kind) << c.name;
    if (c.kind == kValueText) {
      EXPECT_EQ(result.Text(), c.text) << c.name;
    } else if (c.kind == kValueNumber) {
      EXPECT_EQ(result.payload.number, c.number) << c.name;
    } else if (c.kind == kValueDate) {
      EXPECT_EQ(result.payload.date, motd) << c.name;
    } else {
      // Strings, the script paths and the blob marker are known names but refused with the same
      // code as an unknown name, so a script cannot tell the two apart.
      EXPECT_EQ(result.payload.code, 42) << c.name;
    }
    result.Clear();
  }
  // A query changes neither the block nor the store.
  EXPECT_FALSE(fs::exists(SettingsPath()));
  EXPECT_EQ(block.Text(2049, 64), "DejaVu Sans");
  prefs->Dispose();
}

TEST_F(GlobalPreferencesTest, SetAppPreferenceReloadsTakesTheValueAndSaves) {
  PreferencesStorage saved;
  FillDistinctValues(saved);
  SaveBlock(saved);

  PreferencesStorage block;
  CGlobalPrefs* prefs = NewPrefs();
  prefs->Load(block);
  // Holds prefs by reference, so after the variable is given a new object further down, the same
  // helper works on that one. The value is cleared after the call, once the preference has been
  // taken from it.
  auto set = [&](const char* name, auto fill) {
    ScriptValue value;
    fill(value);
    prefs->SetAppPreference(name, value);
    value.Clear();
  };
  const std::string before = block.Text(2049, 64);
  set("listFont", [](ScriptValue& v) { v.SetNumber(12); });  // a number for a text: no change
  EXPECT_EQ(block.Text(2049, 64), before);
  set("LISTFONTSIZE", [](ScriptValue& v) { v.SetNumber(12.7); });
  // The fraction is dropped, not rounded: 12.7 is stored as 12.
  EXPECT_EQ(block.Short(2114), 12);
  set("preferredServerPort", [](ScriptValue& v) { v.SetNumber(1e12); });  // held to the short's range
  // 1e12 does not fit a short; it must end at the upper limit 32767 instead of wrapping round.
  EXPECT_EQ(block.Short(306), 32767);
  set("silent", [](ScriptValue& v) { v.SetNumber(5); });
  // Every number other than zero is meant to switch a boolean on, here 5.
  EXPECT_TRUE(block.Boolean(663));
  set("motdDate", [](ScriptValue& v) { v.SetDate(MakeDate(24, 12, 2026)); });
  EXPECT_EQ(Date1904(block.Long(1436)), MakeDate(24, 12, 2026));
  // A text is cut to its slot (31 bytes for 'User' of 33) without splitting "é".
  set("preferredUserName", [](ScriptValue& v) { v.SetText(std::string(31, 'a') + "é"); });
  // A slot keeps one byte less than its size, so 32 bytes are free here. The 31 letters and the
  // two-byte "é" need 33; cutting at 32 would leave half a character, so the whole "é" goes and 31
  // bytes remain.
  EXPECT_EQ(block.Text(308, 33), std::string(31, 'a'));
  // The first group is read (a query is active) even from a store without the marker.
  set("nextFieldKey", [](ScriptValue& v) { v.SetNumber(3); });
  EXPECT_EQ(block.Short(18), 3);
  prefs->Dispose();

  // The test never calls Save after its changes, so equality with the reloaded block shows that
  // SetAppPreference stored each of them.
  PreferencesStorage reloaded = LoadBlock();
  EXPECT_EQ(reloaded, block);

  gLogLines.clear();
  // Kept to show that refused names leave the file byte for byte as it was.
  const std::string file = ReadFile(SettingsPath());
  prefs = NewPrefs();
  prefs->Load(block);
  set("safeScriptingPaths", [](ScriptValue& v) { v.SetText("/"); });
  EXPECT_TRUE(Logged("[ERROR] invalid pref name value"));
  gLogLines.clear();
  set("noSuchPreference", [](ScriptValue& v) { v.SetNumber(1); });
  EXPECT_TRUE(Logged("[ERROR] invalid pref name value"));
  EXPECT_EQ(ReadFile(SettingsPath()), file);
  // The request for beta updates takes a text alone, is never read back nor kept.
  const struct {
    bool text;
    const char* value;
    bool on;
  } beta[] = {{true, "yes", true}, {false, "1", true}, {true, "0", false}, {true, "1", true}, {true, "", false}};
  // The order of the rows matters, as the flag keeps its state between them: the second row passes
  // a number, which is ignored, and expects the state that "yes" left behind.
  for (const auto& c : beta) {
    set("USEBETAUPDATES", [&](ScriptValue& v) { c.text ? v.SetText(c.value) : v.SetNumber(1); });
    EXPECT_EQ(gRequestBetaUpdates, c.on) << c.value;
  }
  ScriptValue answer;
  prefs->GetAppPreference("useBetaUpdates", &answer);
  EXPECT_EQ(answer.kind, kValueError);
  answer.Clear();
  EXPECT_EQ(ReadFile(SettingsPath()), file);
  prefs->Dispose();
}

// The "Blob" item is the 'pref' resource list: checked with an independent reader.
TEST_F(GlobalPreferencesTest, BlobLayoutReadByAnIndependentParser) {
  // The layout is checked by a separate Python script, so without the interpreter the test is
  // skipped and does not fail.
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  HeadlessFlag = false;
  PreferencesStorage saved;
  saved.SetShort(2114, 11);
  saved.SetText(2049, 64, "Liberation Sans");
  // Larger than 2147483647, so it is held as a negative 32-bit value. The script reads the four
  // bytes as unsigned and must get 3900000000 back.
  saved.SetLong(1436, 3900000000u);
  SaveBlock(saved);
  CSettingsStore store(SettingsPath());
  ASSERT_EQ(store.Load(), 0);
  std::string path = WriteOracleInput("prefs.blob", store.GetValue(kKeyPath, "Blob")->bytes);
  // The script expects big-endian data: a 16-byte header with magic, type, a zero word and the
  // record count, then for each record 12 bytes of length, type, id and padding followed by its
  // data. The records must end exactly at the end of the blob. It skips the first byte of the font
  // name, as the text starts after it.
  const char* script = R"(import struct, sys
d = open(sys.argv[1], 'rb').read()
magic, kind, zero, n = struct.unpack('>4s4sII', d[:16])
at, res = 16, {}
for _ in range(n):
    length, rtype, rid, pad = struct.unpack('>I4shh', d[at:at + 12])
    res[(rtype.decode('latin-1'), rid)] = d[at + 12:at + 12 + length]
    at += 12 + length
assert at == len(d)
print(magic.decode(), kind.decode(), zero, n == len(res), len(res) > 80)
print(struct.unpack('>h', res[('fSiz', 1)])[0], res[('fNam', 1)][1:].decode(), struct.unpack('>I', res[('motd', 1)])[0])
print(('spas', 1) in res, ('plst', 1) in res, ('navT', 1) in res, ('qfox', 1) in res)
)";
  auto out = RunOracle({"python3", "-c", script, path});
  ASSERT_TRUE(out.has_value());
  // The last line tells which resources may be in the blob: the script paths, 'plst' and 'navT'
  // must be absent, 'qfox' present.
  EXPECT_EQ(*out, "MooM pref 0 True True\n11 Liberation Sans 3900000000\nFalse False False True\n");
}

// The blob reader's limits reach the preferences: a refused blob loads nothing.
TEST_F(GlobalPreferencesTest, BlobLimitsAreRefused) {
  // Builds the 16 header bytes with a free choice of the word at 8 and the count, so a case can
  // announce more records than follow.
  auto header = [](std::uint32_t zero, std::uint32_t count) {
    unsigned char bytes[16];
    std::memcpy(bytes, "MooMpref", 8);
    WriteBig32(bytes + 8, zero);
    WriteBig32(bytes + 12, count);
    return std::string(reinterpret_cast<char*>(bytes), 16);
  };
  // The length is given apart from the data, so a record can claim more bytes than it carries. The
  // id is always 1, and the last two header bytes stay zero.
  auto record = [](std::uint32_t length, const char* type, std::string_view data) {
    unsigned char bytes[12] = {};
    WriteBig32(bytes, length);
    std::memcpy(bytes + 4, type, 4);
    WriteBig16(bytes + 8, 1);
    return std::string(reinterpret_cast<char*>(bytes), 12) + std::string(data);
  };
  // The two bytes 00 0E are 14 in big-endian order. The explicit length is needed because the
  // leading zero byte would otherwise end the literal.
  const std::string fSiz = record(2, "fSiz", std::string("\0\x0e", 2));
  // One blob and the list font size it must lead to. The counts 10,000 and 10,001 lie on both
  // sides of the limit: the first is accepted and fails only when the records run out, with 997,
  // the second is refused for the count itself, with 998. Fewer than 16 bytes is no error but
  // loads nothing, so the size stays at its default 9.
  struct Case {
    const char* label;
    std::string blob;
    OSErr result;
    std::int16_t listFontSize;
  } cases[] = {
      {"a good blob", header(0, 1) + fSiz, 0, 14},
      {"10,000 records", header(0, 10000) + fSiz, 997, 9},  // fewer records than counted
      {"10,001 records", header(0, 10001) + fSiz, 998, 9},
      {"a non-zero word at 8", header(1, 1) + fSiz, 999, 9},
      {"a record of 80,000,001 bytes", header(0, 1) + record(80000001, "fSiz", "\0\x0e"), 997, 9},
      {"15 bytes", header(0, 1).substr(0, 15), 0, 9},
  };
  HeadlessFlag = false;
  for (const Case& c : cases) {
    fs::remove_all(SettingsFolder());
    CSettingsStore store(SettingsPath());
    // Only the blob is stored, without the marker or single values, so a font size of 14 can have
    // come from nowhere else.
    store.SetValue(kKeyPath, "Blob", SettingValue::Binary(c.blob));
    ASSERT_EQ(store.Save(), 0);
    CGlobalPrefs* prefs = NewPrefs();
    // Called directly because its result code shows why a blob was refused; the load that follows
    // shows that the preferences then fall back to defaults.
    EXPECT_EQ(prefs->ReadPrefsBlob(), c.result) << c.label;
    EXPECT_EQ(prefs->loaded, c.result == 0) << c.label;
    PreferencesStorage block;
    prefs->Load(block);
    EXPECT_EQ(block.Short(2114), c.listFontSize) << c.label;
    prefs->Dispose();
  }
}

// The former product's blob is read when the current key has none; saving then writes the
// current key, so the next start finds it.
TEST_F(GlobalPreferencesTest, FormerProductBlobIsReadButSavedUnderTheCurrentKey) {
  HeadlessFlag = false;
  PreferencesStorage old;
  old.SetShort(2118, 61);
  SaveBlock(old);
  EditStore([](CSettingsStore& store) {
    // The value is copied before its key is deleted, since the pointer returned by the store
    // refers to what DeleteKey removes.
    SettingValue blob = *store.GetValue(kKeyPath, "Blob");
    store.DeleteKey(kKeyPath);
    store.SetValue(kFormerKeyPath, "Blob", blob);
  });
  PreferencesStorage block;
  CGlobalPrefs* prefs = NewPrefs();
  prefs->Load(block);
  EXPECT_EQ(block.Short(2118), 61);
  // Reading from the former key must not redirect the object: the path it saves to stays the
  // current one.
  EXPECT_EQ(prefs->keyPath, kKeyPath);
  EXPECT_TRUE(prefs->Save());
  prefs->Dispose();
  CSettingsStore store(SettingsPath());
  ASSERT_EQ(store.Load(), 0);
  EXPECT_NE(store.GetValue(kKeyPath, "Blob"), nullptr);
  HeadlessFlag = true;
  EXPECT_EQ(LoadBlock().Short(2118), 61);
}

// The recent-documents list rides in the blob through the two hooks.
std::vector<std::string> gRecentSeen;
// Adds the path as a 'RecF' resource with id 1 while a save is under way, so it travels in the
// blob. The bytes go in without a terminator, which is why the reader needs the size.
void SaveRecent(CGlobalPrefs* prefs) {
  const std::string path = "/home/u/Documents/Shop.brantovale";
  AddResourceBytes(prefs->resourceMap, path.data(), std::int32_t(path.size()), MakeFourCharCode("RecF"), 1);
}
// Notes an empty text when the resource is absent, so a hook that ran and found nothing differs
// from one that never ran.
void LoadRecent(CGlobalPrefs* prefs) {
  CResource* entry = prefs->resourceMap->FindResource(MakeFourCharCode("RecF"), 1);
  gRecentSeen.push_back(entry ? std::string(*entry->data, GetHandleSize(entry->data)) : "");
}

TEST_F(GlobalPreferencesTest, RecentListHooksKeepTheirResourcesInTheBlob) {
  HeadlessFlag = false;
  gSaveRecentListHook = SaveRecent;
  SaveBlock(PreferencesStorage());
  // The hooks are process globals; each is cleared right after its step, so the load runs without
  // the save hook and later tests without either.
  gSaveRecentListHook = nullptr;
  gLoadRecentListHook = LoadRecent;
  gRecentSeen.clear();
  LoadBlock();
  gLoadRecentListHook = nullptr;
  // Two equal entries are expected: a single load runs the hook twice, and the resource is there
  // both times.
  EXPECT_EQ(gRecentSeen, std::vector<std::string>(2, "/home/u/Documents/Shop.brantovale"));
}

// The start-up loads the settings file once and hands that store to the preferences: they
// take it while the file holds what it read, and read a file changed, removed or damaged
// since afresh.
TEST_F(GlobalPreferencesTest, TheStartupStoreIsTakenOnlyWhileTheFileHoldsWhatItRead) {
  const PrefKeyInfo* zoom = FindPrefKey(MakeFourCharCode("pZoo"));
  ASSERT_NE(zoom, nullptr);
  const std::int16_t unset = LoadBlock().Short(zoom->offset);
  // If the default were 13 as well, the cases could not tell a value taken from the store from a
  // fallback, so the test stops here.
  ASSERT_NE(unset, 13);
  // What happens to the file between reading it and handing the store over. Only damage is
  // reported; a removed file counts as a first run and gives the default without a log line.
  struct Case {
    const char* what;
    std::function<void()> after;
    std::int16_t expected;
    bool damageLogged;
  };
  const Case cases[] = {
      {"unchanged", [] {}, 13, false},
      {"rewritten",
       [&] {
         EditStore([&](CSettingsStore& store) { store.SetValue(kKeyPath, zoom->name, SettingValue::Number(21)); });
       },
       21, false},
      {"removed", [] { fs::remove(SettingsPath()); }, unset, false},
      {"damaged", [] { std::ofstream(SettingsPath()) << "Brantovale settings 1\n"; }, unset, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(SettingsFolder());
    PreferencesStorage saved;
    saved.SetShort(zoom->offset, 13);
    SaveBlock(saved);
    // Reads the file before the case touches it, so in the last three cases this store holds the
    // outdated 13.
    auto loaded = std::make_unique<CSettingsStore>(SettingsPath());
    ASSERT_EQ(loaded->Load(), 0);
    c.after();
    gLogLines.clear();
    PreferencesStorage block;
    CGlobalPrefs* prefs = NewPrefs();
    // The store's ownership passes to the preferences object. This has to come before Load, which
    // decides whether the store still matches the file.
    prefs->StartFrom(std::move(loaded));
    prefs->Load(block);
    EXPECT_EQ(block.Short(zoom->offset), c.expected);
    EXPECT_EQ(Logged("[ERROR] prf key not found"), c.damageLogged);
    prefs->Dispose();
  }
}

TEST_F(GlobalPreferencesTest, DamagedSettingsFileGivesDefaultsAndIsKeptAside) {
  fs::create_directories(SettingsFolder());
  // The file breaks off without its closing line. The value 3 can be read in it, but a damaged
  // file is not used in part, so the default 11 is expected.
  std::ofstream(SettingsPath()) << "Brantovale settings 1\nkey\t" << kKeyPath << "\nnumber\tnextFieldKey\t3\n";
  PreferencesStorage block;
  CGlobalPrefs* prefs = NewPrefs();
  prefs->Load(block);
  EXPECT_EQ(block.Short(18), 11);
  EXPECT_TRUE(Logged("[ERROR] prf key not found"));
  EXPECT_TRUE(prefs->Save());
  prefs->Dispose();
  // After the save the damaged file must still exist under this name, while the new file beside it
  // loads normally and gives the default, not the 3.
  EXPECT_TRUE(fs::exists(SettingsPath() + ".damaged"));
  EXPECT_EQ(LoadBlock().Short(18), 11);
}

TEST_F(GlobalPreferencesTest, LongStoredTextIsIgnored) {
  SaveBlock(PreferencesStorage());
  EditStore([](CSettingsStore& store) {
    // 255 bytes is the longest stored text that is accepted. The one of 256 is ignored and logged,
    // leaving the preference empty; the one of 255 is taken and then cut to the 63 bytes its slot
    // of 64 can keep.
    store.SetValue(kKeyPath, "smtp", SettingValue::Text(std::string(256, 'm')));
    store.SetValue(kKeyPath, "replyTo", SettingValue::Text(std::string(255, 'r')));
  });
  PreferencesStorage block = LoadBlock();
  EXPECT_TRUE(Logged("[ERROR] CGlobalPrefs::GetPStringObject bad length"));
  EXPECT_EQ(block.Text(984, 64), "");
  EXPECT_EQ(block.Text(1048, 64), std::string(63, 'r'));
}

TEST_F(GlobalPreferencesTest, DatesNeedTheNumberFormatter) {
  CGlobalPrefs* prefs = NewPrefs();
  CNumFormatter* formatter = gNumFormatter;
  // The formatter is taken away for two calls only. EXPECT is used and not ASSERT, so a failure
  // still reaches the line that puts it back; the other tests depend on it.
  gNumFormatter = nullptr;
  EXPECT_THROW(prefs->PutDateObject(MakeFourCharCode("motd"), 1, 0), FatalExit);
  EXPECT_THROW(prefs->GetDateObject(MakeFourCharCode("motd"), 1, 0), FatalExit);
  gNumFormatter = formatter;
  prefs->Dispose();
}

// The run's object works on the document globals' block.
TEST_F(GlobalPreferencesTest, ProgramEntriesWorkOnTheDocumentGlobals) {
  ScriptValue result;
  // Before the start there is no object to ask, and the program-wide query must answer with an
  // error instead of failing.
  GetAppPreference("listFont", &result);  // before the start: nothing loaded
  EXPECT_TRUE(result.IsError());
  result.Clear();
  *gGlobal->PreferenceString(kPrefsStringOffsets[2]) = "https://example.invalid/last";
  LoadGlobalPreferences(PreferencesOf(*gGlobal));
  ASSERT_NE(gGlobalPrefs, nullptr);
  GetAppPreference("listFont", &result);
  EXPECT_EQ(result.Text(), "Tahoma");
  result.Clear();
  // Changed directly in the document globals: the save must find the new values there, since the
  // run's object works on that block and keeps no copy.
  PreferencesOf(*gGlobal).SetShort(2116, 10);
  PreferencesOf(*gGlobal).StringAt(2264) = "https://example.invalid/next";
  EXPECT_TRUE(SaveGlobalPreferences());
  PreferencesStorage reloaded = LoadBlock();
  EXPECT_EQ(reloaded.Short(2116), 10);
  EXPECT_EQ(reloaded.StringAt(2264), "https://example.invalid/next");
  ScriptValue value;
  value.SetNumber(14);
  SetAppPreference("reportFontSize", value);
  // The change made through the program-wide call has to show in the document globals at once,
  // without another load.
  EXPECT_EQ(PreferencesOf(*gGlobal).Short(2116), 14);
  value.Clear();
  gGlobalPrefs->Dispose();
  // The pointer is a process global, so it is set back to null; later tests would otherwise reach
  // a disposed object.
  gGlobalPrefs = nullptr;
}

TEST_F(GlobalPreferencesTest, BooleanPreferenceReadsTheDocumentGlobalsByKey) {
  // The offset is looked up in the table, so the test still writes the right byte if the block's
  // layout changes.
  const PrefKeyInfo* readAhead = FindPrefKey(MakeFourCharCode("ra  "));
  ASSERT_NE(readAhead, nullptr);
  for (bool on : {true, false}) {
    PreferencesOf(*gGlobal).SetBoolean(std::size_t(readAhead->offset), on);
    // Both states are tried, so a constant answer or one taken from the default would fail in one
    // of the passes.
    EXPECT_EQ(BooleanPreference("ra  "), on);
  }
  // A key that is not in the table reads as off and is no error.
  EXPECT_FALSE(BooleanPreference("zzzz"));
}

}  // namespace

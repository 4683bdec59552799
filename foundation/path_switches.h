// The program's switches as one table of data (data/path_switches.tsv: each switch's
// environment variable, what it speeds and the general path it falls back to), read once
// into two objects the code consults where it branches: gFastPaths, the fast paths, each a
// branch that may always decline and gives what its general path gives; and gPathSettings,
// choices of behaviour that are not speed-ups. BV_GENERAL_PATHS=1 (the master switch, and
// SFastPaths::generalPaths) turns every fast path off and leaves the settings alone, so the
// whole suite can run the general paths alone and compare.
#pragma once

#include <cstddef>

struct SFastPaths {
  bool storage = true;
  bool textLineRuns = true;
  bool openChecksInPlace = true;
  bool mappedBlocks = true;
  bool checkDuringCopy = true;
  bool prefetchBlocks = true;
  bool readAheadBlocks = true;
  bool editsInMapping = true;
  bool blocksInPlace = true;
  bool kernelCopy = true;
  bool offsetsOnSecondRead = true;
  bool offsetsAcrossFills = true;
  bool readAheadSlots = true;
  bool keyBranchBlocks = true;
  bool keyEndSplits = true;
  bool keyParentSplits = true;
  bool keyLeafCuts = true;
  bool batchedKeys = true;
  bool keyPendingRoom = true;
  bool passingBlocks = true;
  bool import = true;
  bool importCheckedReuse = true;
  bool importLeanKeeping = true;
  bool importPassedReadings = true;
  bool importLineDigests = true;
  bool importMapsAsAsked = true;
  bool posting = true;
  bool script = true;
  bool numberLoops = true;
  bool search = true;
  bool textLayouts = true;
  bool keptSearchNames = true;
  bool journalEdgesUnhinted = true;
  bool journalStartWithChange = true;
  bool oneFolderSyncAtSave = true;
  bool endingReleasesInline = true;
  bool journalSyncsBeside = true;
  bool endingCloseLeavesObjects = true;
  bool pluginFoldersByParent = true;
  bool openBackupsListedOnce = true;
  bool settingsByIdentity = true;
  bool openKeepsCheckedFile = true;
  bool tempsListedFirst = true;
  bool journalMadeAtOnce = true;
  bool linesAtFirstUse = true;
  bool firstReadsInPlace = true;
  bool lockedReadsInPlace = true;
  bool imagesAtFirstUse = true;
  bool blankRecordsAtFirstUse = true;
  bool keysAtFirstUse = true;
  bool keyTablesAsNeeded = true;
  bool programFileAtFirstAsk = true;
  bool logMadeAtFirstUse = true;
  bool backupsProbedByName = true;
  bool journalMadeAtFirstNeed = true;
  bool pluginFoldersAtFirstAsk = true;
  // The master switch: while it is set every field above is off.
  bool generalPaths = false;

  // The table's defaults, then the environment's word for each switch; the master switch
  // (BV_GENERAL_PATHS=1) last, over them all.
  static SFastPaths FromEnvironment();
  // Every fast path off, generalPaths set.
  static SFastPaths General();
};

struct SPathSettings {
  bool earlyWriteback = true;
  bool deferredWorkingCopy = true;
  bool openFillsCache = false;
  bool closeKeepsUnchanged = true;

  static SPathSettings FromEnvironment();
};

// The process's switches: read from the environment when the process starts and when its
// state is reset (foundation/process_state.h); tests set them through the scopes below.
extern SFastPaths gFastPaths;
extern SPathSettings gPathSettings;

// One row of the table, for listings and tests: its variable, the field's name, whether it
// is a fast path, its default, what it speeds and the general path.
struct SPathSwitchRow {
  const char* variable;
  const char* field;
  bool fastPath;
  bool byDefault;
  const char* speeds;
  const char* generalPath;
};
std::size_t PathSwitchCount();
SPathSwitchRow PathSwitchRow(std::size_t row);
// The process's setting of a row's switch.
bool PathSwitchOn(std::size_t row);

// Each scope below tells the hook (none at start) after it turns the switches: the script
// library counts a handler generation there, since its compiled call sites test the
// script's switch once a generation.
void SetPathSwitchesTurnedHook(void (*turned)());
void NotePathSwitchesTurned();

inline bool& PathSwitch(bool SFastPaths::*field) { return gFastPaths.*field; }
inline bool& PathSwitch(bool SPathSettings::*field) { return gPathSettings.*field; }

// Sets one switch for the scope, whatever the environment or the master switch says, and
// puts the earlier setting back on the way out: a test of a fast path pins the way it tests.
template <auto kField>
class StPathSwitch {
 public:
  explicit StPathSwitch(bool on) : mSaved(PathSwitch(kField)) {
    PathSwitch(kField) = on;
    NotePathSwitchesTurned();
  }
  ~StPathSwitch() {
    PathSwitch(kField) = mSaved;
    NotePathSwitchesTurned();
  }
  StPathSwitch(const StPathSwitch&) = delete;
  StPathSwitch& operator=(const StPathSwitch&) = delete;

 private:
  bool mSaved;
};

// Sets every fast path as paths says for the scope (SFastPaths::General() the general
// paths alone, SFastPaths{} every fast path on), and puts the earlier switches back on the
// way out.
class StFastPaths {
 public:
  explicit StFastPaths(const SFastPaths& paths) : mSaved(gFastPaths) {
    gFastPaths = paths;
    NotePathSwitchesTurned();
  }
  ~StFastPaths() {
    gFastPaths = mSaved;
    NotePathSwitchesTurned();
  }
  StFastPaths(const StFastPaths&) = delete;
  StFastPaths& operator=(const StFastPaths&) = delete;

 private:
  SFastPaths mSaved;
};

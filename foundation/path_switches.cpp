/*
 * Fills gFastPaths and gPathSettings from the environment in one pass over kPathSwitchesTable. A
 * row's kind picks the list, kFastFields or kSettingFields, where its field name is looked up, and
 * the pointer to member found there says which bool to write; PathSwitchOn reads a row's live
 * setting through the same lookup. The table and the two lists must agree: an unknown name or a
 * wrong count aborts the process at start. Code that changes gFastPaths must also bring the
 * platform layers' copy up to date, through MirroredToPlatform or NotePathSwitchesTurned.
 */
#include "foundation/path_switches.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "foundation/data/path_switches_table.h"
#include "foundation/process_state.h"
#include "foundation/process_switch.h"
#include "platform/platform_paths.h"
#include "platform/tsv_table.h"

using foundation_data::kPathSwitchesTable;

namespace {

// The fields by the names the table's field column gives them.
template <typename Options>
struct SField {
  std::string_view name;
  // A pointer to member, not to a bool, so that one constant list serves whichever object is
  // passed in: the process's, a fresh one or a throwaway.
  bool Options::*field;
};
using SFastField = SField<SFastPaths>;
using SSettingField = SField<SPathSettings>;
// General() walks this list to turn the fast paths off, so a field missing here would keep its
// default of true there. generalPaths is not listed because no row sets it; General() does.
constexpr SFastField kFastFields[] = {
    {"storage", &SFastPaths::storage},
    {"textLineRuns", &SFastPaths::textLineRuns},
    {"openChecksInPlace", &SFastPaths::openChecksInPlace},
    {"mappedBlocks", &SFastPaths::mappedBlocks},
    {"checkDuringCopy", &SFastPaths::checkDuringCopy},
    {"prefetchBlocks", &SFastPaths::prefetchBlocks},
    {"readAheadBlocks", &SFastPaths::readAheadBlocks},
    {"editsInMapping", &SFastPaths::editsInMapping},
    {"blocksInPlace", &SFastPaths::blocksInPlace},
    {"kernelCopy", &SFastPaths::kernelCopy},
    {"offsetsOnSecondRead", &SFastPaths::offsetsOnSecondRead},
    {"offsetsAcrossFills", &SFastPaths::offsetsAcrossFills},
    {"readAheadSlots", &SFastPaths::readAheadSlots},
    {"keyBranchBlocks", &SFastPaths::keyBranchBlocks},
    {"keyEndSplits", &SFastPaths::keyEndSplits},
    {"keyParentSplits", &SFastPaths::keyParentSplits},
    {"keyLeafCuts", &SFastPaths::keyLeafCuts},
    {"batchedKeys", &SFastPaths::batchedKeys},
    {"keyPendingRoom", &SFastPaths::keyPendingRoom},
    {"passingBlocks", &SFastPaths::passingBlocks},
    {"import", &SFastPaths::import},
    {"importCheckedReuse", &SFastPaths::importCheckedReuse},
    {"importLeanKeeping", &SFastPaths::importLeanKeeping},
    {"importPassedReadings", &SFastPaths::importPassedReadings},
    {"importLineDigests", &SFastPaths::importLineDigests},
    {"importMapsAsAsked", &SFastPaths::importMapsAsAsked},
    {"posting", &SFastPaths::posting},
    {"script", &SFastPaths::script},
    {"numberLoops", &SFastPaths::numberLoops},
    {"search", &SFastPaths::search},
    {"textLayouts", &SFastPaths::textLayouts},
    {"keptSearchNames", &SFastPaths::keptSearchNames},
    {"journalEdgesUnhinted", &SFastPaths::journalEdgesUnhinted},
    {"journalStartWithChange", &SFastPaths::journalStartWithChange},
    {"oneFolderSyncAtSave", &SFastPaths::oneFolderSyncAtSave},
    {"endingReleasesInline", &SFastPaths::endingReleasesInline},
    {"journalSyncsBeside", &SFastPaths::journalSyncsBeside},
    {"endingCloseLeavesObjects", &SFastPaths::endingCloseLeavesObjects},
    {"pluginFoldersByParent", &SFastPaths::pluginFoldersByParent},
    {"openBackupsListedOnce", &SFastPaths::openBackupsListedOnce},
    {"settingsByIdentity", &SFastPaths::settingsByIdentity},
    {"openKeepsCheckedFile", &SFastPaths::openKeepsCheckedFile},
    {"tempsListedFirst", &SFastPaths::tempsListedFirst},
    {"journalMadeAtOnce", &SFastPaths::journalMadeAtOnce},
    {"linesAtFirstUse", &SFastPaths::linesAtFirstUse},
    {"firstReadsInPlace", &SFastPaths::firstReadsInPlace},
    {"lockedReadsInPlace", &SFastPaths::lockedReadsInPlace},
    {"imagesAtFirstUse", &SFastPaths::imagesAtFirstUse},
    {"blankRecordsAtFirstUse", &SFastPaths::blankRecordsAtFirstUse},
    {"keysAtFirstUse", &SFastPaths::keysAtFirstUse},
    {"keyTablesAsNeeded", &SFastPaths::keyTablesAsNeeded},
    {"programFileAtFirstAsk", &SFastPaths::programFileAtFirstAsk},
    {"logMadeAtFirstUse", &SFastPaths::logMadeAtFirstUse},
    {"backupsProbedByName", &SFastPaths::backupsProbedByName},
    {"journalMadeAtFirstNeed", &SFastPaths::journalMadeAtFirstNeed},
    {"pluginFoldersAtFirstAsk", &SFastPaths::pluginFoldersAtFirstAsk},
};

constexpr SSettingField kSettingFields[] = {
    {"earlyWriteback", &SPathSettings::earlyWriteback},
    {"deferredWorkingCopy", &SPathSettings::deferredWorkingCopy},
    {"openFillsCache", &SPathSettings::openFillsCache},
    {"closeKeepsUnchanged", &SPathSettings::closeKeepsUnchanged},
};

// The values are the column indexes given to the table's Cell, so their order has to be the order
// of its columns.
enum EColumn : std::size_t { kVariable, kField, kKind, kDefault, kSpeeds, kGeneralPath };

const char* Cell(std::size_t row, EColumn column) { return kPathSwitchesTable.Cell(row, column); }

template <typename Field, std::size_t kCount>
const Field* Find(const Field (&fields)[kCount], std::string_view name) {
  for (const Field& field : fields)
    if (name == field.name) return &field;
  return nullptr;
}

// Any other kind makes the row a setting, so a misspelt "fast path" sends the field name to the
// wrong list and FieldOf aborts.
bool IsFastPath(std::size_t row) { return std::string_view(Cell(row, kKind)) == "fast path"; }
bool Default(std::size_t row) { return std::string_view(Cell(row, kDefault)) == "1"; }

// A row whose field the objects do not have is a fault of the build, found at start.
[[noreturn]] void UnknownField(std::size_t row) {
  std::fprintf(stderr, "path_switches.tsv: %s names no field %s\n", Cell(row, kVariable), Cell(row, kField));
  std::abort();
}

// The environment's entries of switch variables (all named "BV_..."), found in one pass: a
// read asks for every row's variable, and most environments set none of them (a search of
// the whole environment for each row was some 25,000 instructions of every start).
class SSwitchVariables {
 public:
  SSwitchVariables() {
    for (char** entry = environ; entry && *entry; ++entry)
      if (std::strncmp(*entry, kPrefix, sizeof kPrefix - 1) == 0) mEntries.emplace_back(*entry);
  }
  // As SwitchFromEnvironment(name, byDefault) gives it: the first entry of that name.
  bool Switch(const char* name, bool byDefault) const {
    const std::string_view sought(name);
    // mEntries holds only prefixed names, so any other name needs the full lookup; without it such
    // a name would seem unset.
    if (sought.substr(0, sizeof kPrefix - 1) != kPrefix) return SwitchFromEnvironment(name, byDefault);
    // The '=' must stand right after the name. Sought "BV_A" has size 4, so "BV_A_MORE=1" fails on
    // the '_' at index 4, while "BV_A=0" passes and its setting text starts at index 5. The size
    // is tested first, which keeps that index inside the entry.
    for (std::string_view entry : mEntries)
      if (entry.size() > sought.size() && entry[sought.size()] == '=' && entry.starts_with(sought))
        return SwitchFromSetting(entry.data() + sought.size() + 1, byDefault);
    return byDefault;
  }

 private:
  static constexpr char kPrefix[] = "BV_";
  // Views into the environment's own strings, not copies, so they must not be used after the
  // environment changes; ReadEnvironment keeps them for one pass.
  std::vector<std::string_view> mEntries;
};

// Gives a reference into whichever object the row's kind selects, so that ReadEnvironment can
// assign through it and PathSwitchOn can read.
bool& FieldOf(std::size_t row, SFastPaths& paths, SPathSettings& settings) {
  if (IsFastPath(row)) {
    if (const SFastField* found = Find(kFastFields, Cell(row, kField))) return paths.*found->field;
  } else if (const SSettingField* found = Find(kSettingFields, Cell(row, kField))) {
    return settings.*found->field;
  }
  UnknownField(row);
}

void ReadEnvironment(SFastPaths& paths, SPathSettings& settings) {
  const SSwitchVariables variables;
  std::size_t fastRows = 0;
  for (std::size_t row = 0; row < kPathSwitchesTable.rows; ++row) {
    FieldOf(row, paths, settings) = variables.Switch(Cell(row, kVariable), Default(row));
    fastRows += IsFastPath(row);
  }
  // Each field has its row (the rows' fields are distinct): none keeps its default unread.
  if (fastRows != std::size(kFastFields) || kPathSwitchesTable.rows - fastRows != std::size(kSettingFields)) {
    std::fprintf(stderr, "path_switches.tsv: %zu fast paths and %zu settings for %zu and %zu fields\n", fastRows,
                 kPathSwitchesTable.rows - fastRows, std::size(kFastFields), std::size(kSettingFields));
    std::abort();
  }
}

void (*sTurned)() = nullptr;  // set once, at start

// The platform layers' fast paths follow the table's.
SFastPaths MirroredToPlatform(const SFastPaths& paths) {
  // The platform layers hold their own copy of these two switches. The argument is returned so
  // that the call can stand in the initialiser of gFastPaths.
  gPlatformPaths.textLayouts = paths.textLayouts;
  gPlatformPaths.settingsByIdentity = paths.settingsByIdentity;
  return paths;
}

// Both sets of switches from one read of the environment, as their FromEnvironment give them
// (the start and a reset read both: one pass over the rows, one search of the environment
// for each variable).
struct SSwitches {
  SFastPaths paths;
  SPathSettings settings;
};

SSwitches SwitchesFromEnvironment() {
  SSwitches read;
  ReadEnvironment(read.paths, read.settings);
  // Comes after the read and replaces only the fast paths, so the settings keep what their
  // variables said.
  if (SwitchFromEnvironment("BV_GENERAL_PATHS", false)) read.paths = SFastPaths::General();
  return read;
}

// Must stay above gFastPaths and gPathSettings: these objects are initialised in the order they
// are defined here, and both of those copy from this one.
const SSwitches sStartSwitches = SwitchesFromEnvironment();

// A reset reads the environment afresh instead of going back to sStartSwitches, so variables
// changed since the start take effect.
const ProcessStateReset kResetPathSwitches([] {
  const SSwitches read = SwitchesFromEnvironment();
  gFastPaths = MirroredToPlatform(read.paths);
  gPathSettings = read.settings;
});

}  // namespace

SFastPaths gFastPaths = MirroredToPlatform(sStartSwitches.paths);
SPathSettings gPathSettings = sStartSwitches.settings;

SFastPaths SFastPaths::FromEnvironment() {
  if (SwitchFromEnvironment("BV_GENERAL_PATHS", false)) return General();
  SFastPaths paths;
  // ReadEnvironment fills both objects, so the half not asked for goes into a throwaway.
  SPathSettings ignored;
  ReadEnvironment(paths, ignored);
  return paths;
}

SFastPaths SFastPaths::General() {
  SFastPaths paths;
  for (const SFastField& field : kFastFields) paths.*field.field = false;
  paths.generalPaths = true;
  return paths;
}

SPathSettings SPathSettings::FromEnvironment() {
  SFastPaths ignored;
  SPathSettings settings;
  ReadEnvironment(ignored, settings);
  return settings;
}

void SetPathSwitchesTurnedHook(void (*turned)()) { sTurned = turned; }

// The scopes assign gFastPaths directly, so the platform layers' copy is refreshed here, before
// the hook runs and could meet a stale one.
void NotePathSwitchesTurned() {
  MirroredToPlatform(gFastPaths);
  if (sTurned) sTurned();
}

std::size_t PathSwitchCount() { return kPathSwitchesTable.rows; }

SPathSwitchRow PathSwitchRow(std::size_t row) {
  return {Cell(row, kVariable), Cell(row, kField), IsFastPath(row), Default(row), Cell(row, kSpeeds),
          Cell(row, kGeneralPath)};
}

// Reads the live globals, so a switch pinned by a scope shows as pinned, not as the environment
// has it.
bool PathSwitchOn(std::size_t row) { return FieldOf(row, gFastPaths, gPathSettings); }

/*
 * A compiled expression is evaluated against each record of a cloned selection, and its text is
 * stored into one field. ReplaceFieldInSelection asks for confirmation when not quiet, builds a
 * CReplaceRun and calls Run once. Run checks the field, compiles the expression and loops over the
 * records, with ReplaceInRecord evaluating and Store checking, locking and writing. Each step
 * returns a result code: anything but kReplaceDone ends the loop, so a locked record is counted in
 * mLocked and reported as done to let the run go on.
 */
#include "script/builtins/replace_field.h"

#include <optional>

#include "accounting/shared_locks.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/os_error.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_range.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/record_evaluation.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"
#include "storage/record_file.h"
#include "storage/schema.h"

namespace {

constexpr std::int16_t kChangingFieldMessage = 58;  // "Changing field…"
constexpr int kEvaluationErrorAlert = 206;
constexpr int kValueNotAllowedAlert = 207;
constexpr std::int16_t kHeaderFields = 4;
constexpr std::int32_t kParentLinkField = 4;  // Detail.ParentSeq, Memo.NameSeq, Build.ProductSeq
constexpr std::size_t kValueTextMax = 1020;
constexpr unsigned char kLineSeparator = 0x0B;

// The companion table of Replace, or -1.
std::int16_t CompanionOf(std::int16_t table) {
  switch (table) {
    case kTransactionTable: return kDetailTable;
    case kNameTable: return kMemoTable;
    case kProductTable: return kBuildTable;
    default: return -1;
  }
}

// Does no range check: callers must have tested table and field against the schema first.
const FieldDescriptor& Descriptor(std::int16_t table, std::int16_t field) {
  return CurrentSchema().tables[table].fields[field];
}

// Whether the caller may replace the field at all.
bool MayReplace(const FieldDescriptor& def, std::int16_t field, bool quiet) {
  // The header fields are refused before the debug mode is looked at, so even that mode can't
  // replace them. Below, a field flagged both Mutable and ScriptOnly is open to a quiet run and
  // closed to the window.
  if (field < kHeaderFields) return false;
  if (SupportDebugMode()) return true;
  if (quiet) return (def.flags & (kFieldMutable | kFieldMutableIf | kFieldScriptOnly)) != 0;
  return (def.flags & (kFieldMutable | kFieldMutableIf)) != 0 && (def.flags & kFieldScriptOnly) == 0;
}

// Whether the field takes the value; a multi-line text's line ends become the stored
// separator in place.
bool TakesValue(CRecord& owner, const FieldDescriptor& def, std::int16_t field, bool ownField, Str255 value) {
  // For a MutableIf field the record alone decides, and the control character tests below are not
  // applied.
  if (def.flags & kFieldMutableIf) return owner.AcceptsFieldText(field, value);
  if (!ownField || (def.flags & kFieldMultiLine) == 0) return CRecord::PStrHasNoControls(value);
  if (!CRecord::PStrHasOnlyLineControls(value)) return false;
  // value[0] is the length and the text starts at index 1. Each byte is replaced singly, so the
  // length stays the same: "a", CR, LF, "b" becomes "a", two separators, "b".
  for (int i = 1; i <= value[0]; ++i) {
    if (value[i] == '\n' || value[i] == '\r') value[i] = kLineSeparator;
  }
  return true;
}

// The run's state: the copy, its record and the companion's, the names the expression
// reads and what the run came to.
class CReplaceRun {
 public:
  // The run works on a clone, so tabularising, moving to the first record and changing the
  // read-ahead mode don't touch the caller's selection.
  CReplaceRun(CSelection& selection, bool withSubRecords, bool quiet, CNameTable* outerNames)
      : mCopy(static_cast<CSelection*>(selection.Clone())), mTable(selection.TableNumber()), mQuiet(quiet) {
    mRecord.reset(NewRecordForTable(mTable));
    mRecord->AttachSelection(mCopy.get());
    // The fields go into a table of their own whose parent is the outer one, so a name that is no
    // field can still be found there and the outer table gains no entries.
    mNames.reset(new CNameTable(outerNames ? outerNames : gNameTable, "context"));
    AddRecordFields(mNames.get(), mRecord.get(), false);
    const std::int16_t companion = CompanionOf(mTable);
    if (withSubRecords && companion >= 0) {
      mCompanionSelection.reset(NewSelection(companion));
      mCompanion.reset(NewRecordForTable(companion));
      mCompanion->AttachSelection(mCompanionSelection.get());
      AddRecordFields(mNames.get(), mCompanion.get(), !SupportDebugMode());
    }
  }

  std::int32_t Run(std::int32_t field, const std::string& expression) {
    const bool companionField = (field & kCompanionFieldFlag) != 0;
    // The flag is stripped to leave a plain index: 0x4005 is field 5 of the companion table, 5 is
    // field 5 of the selection's own table.
    mField = std::int16_t(field & ~kCompanionFieldFlag);
    mCompanionField = companionField;
    // mCompanion is null when sub-records were not asked for or the table has no companion; a
    // companion field then has nothing to be stored in.
    if (companionField && !mCompanion) return Refuse("");
    const std::int16_t table = companionField ? CompanionOf(mTable) : mTable;
    if (table < 0 || mField < 0 || mField >= CurrentSchema().tables[table].fieldCount) return Refuse("");
    mDef = &Descriptor(table, mField);

    // Compiled once for the whole run. The names are bound to the two record objects, so loading
    // another record into them changes what the next evaluation reads.
    CompiledExpression compiled(mNames.get());
    if (!compiled.Compile(expression.c_str())) return Failed("");
    StartProgress(kChangingFieldMessage, mCopy->Count(), 0);
    if (gProgress) gProgress->mStoppable = true;
    const std::int32_t readAhead = mCopy->SetReadAheadMode(0);
    mCopy->Tabularise();
    mCopy->GoToFirst();
    std::int32_t result = kReplaceDone;
    // Nothing returns from inside this loop, so the read-ahead mode is restored and the progress
    // display ended however the run stops.
    for (std::int32_t i = 0; i < mCopy->Count() && result == kReplaceDone; ++i) {
      result = ReplaceInRecord(i, compiled);
      StepProgress();
      // A stop by the user leaves result at kReplaceDone: what was written stays written, and
      // locked records are still reported below.
      if (gProgress && gProgress->mStop) break;
    }
    mCopy->SetReadAheadMode(readAhead);
    EndProgress();
    if (result != kReplaceDone) return result;
    if (mLocked == 0) return kReplaceDone;
    if (!mQuiet) {
      DoAlert("Some records locked", "Some records could not be changed because they are locked by other users", 2,
              nullptr, "OK", nullptr, nullptr, 0);
    }
    return kReplaceSomeLocked;
  }

  std::int32_t Changed() const { return mChanged; }

 private:
  std::int32_t ReplaceInRecord(std::int32_t index, CompiledExpression& compiled) {
    // A record that can't be loaded is passed over and counts neither as changed nor as locked.
    if (!mRecord->LoadAt(index)) return kReplaceDone;
    std::int32_t companions = 1;
    if (mCompanion) {
      // The search uses the sequence number of the copy's current record, so it must follow
      // LoadAt. With sub-records the expression runs once per companion found: three detail lines
      // give three evaluations, and a record without any gives none.
      mCompanionSelection->Search(kSearchNew, kParentLinkField, kRelationEqual,
                                  std::intptr_t(mCopy->CurrentSequenceNumber()));
      companions = mCompanionSelection->Count();
    }
    mRecord->ReloadStringSpace();
    for (std::int32_t j = 0; j < companions; ++j) {
      if (mCompanion && !mCompanion->LoadAt(j)) continue;
      ScriptValue& value = compiled.Evaluate();
      if (value.IsError()) {
        // The text is taken before Release because value is a reference to something the compiled
        // expression handed out. The normal path below keeps the same order.
        const std::string error = compiled.Text(value);
        compiled.Release();
        return Failed(error);
      }
      Str255 text;
      StringToPStr(CutUTF8(CutUTF8(compiled.Text(value), kValueTextMax), 255), text);
      compiled.Release();
      const std::int32_t written = Store(text);
      if (written != kReplaceDone) return written;
    }
    return kReplaceDone;
  }

  // Stores the value into the current record (or companion record).
  std::int32_t Store(Str255 text) {
    CRecord& owner = mCompanionField ? *mCompanion : *mRecord;
    // Tested with a value in hand, so the alert can show it. A selection without records never
    // gets here.
    if (!MayReplace(*mDef, mField, mQuiet)) {
      // A script answers the count written; the log says why it is none.
      if (mQuiet) LogMessage("[ERROR] Replace may not change the %s field", PStrToString(mDef->name).c_str());
      return Refuse(PStrToString(text));
    }
    // May rewrite line ends in text, so it has to come before the value is stashed.
    if (!TakesValue(owner, *mDef, mField, !mCompanionField, text)) return Refuse(PStrToString(text));
    if (!FieldRangeHolds(*mDef, text)) return Stop(PStrToString(text), 4, kValueNotAllowedAlert, kReplaceNumberRange);
    // Lives until Store returns, so the lock spans the change, the write and the handling of a
    // failed write.
    StSharedRecordLock lock(owner);
    if (!lock.Held()) return Locked();
    OSErr error = noErr;
    if (mCompanionField) {
      owner.Stash(mField, text);
      owner.AfterFieldChange(mField);
      error = owner.Write();
    } else if (mDef->flags & kFieldMaintained) {
      error = WriteMaintained(owner, text);
    } else {
      owner.ReloadStringSpace();
      owner.BeforeFieldChange(mField);
      owner.Stash(mField, text);
      owner.AfterFieldChange(mField);
      error = owner.Write();
    }
    if (error != noErr) return WriteFailed(owner, error, text);
    ++mChanged;
    return kReplaceDone;
  }

  // A maintained field: the masked write under the lock transaction; the record's editing
  // lock, taken to keep other users off it, is given back after.
  OSErr WriteMaintained(CRecord& owner, Str255 text) {
    OSErr error = noErr;
    {
      StLockedRecord locked(owner);
      owner.Stash(mField, text);
      error = owner.Selection()->WriteRecordWithMask(owner.RecordData(), kWriteMaintained);
    }
    owner.Selection()->UnlockCurrentRecord();
    if (error == noErr) NoteFileChange(owner.TableNumber());
    return error;
  }

  // A record the engine would not write stops the run as a refused value does: the
  // records after it would meet the same refusal. Its editing lock is given back.
  std::int32_t WriteFailed(CRecord& owner, OSErr error, Str255 text) {
    owner.Selection()->UnlockCurrentRecord();
    // Logged in quiet runs too, where no alert is shown and the script gets only a result.
    LogMessage("[ERROR] Replace could not write a record of table %d (error %d)", int(mTable), int(error));
    Str255 parameter;
    StringToPStr(PStrToString(text), parameter);
    ParamText(parameter, nullptr, nullptr, nullptr);
    if (!mQuiet) ReportOSError(error);
    return kReplaceValueRefused;
  }

  // Answers done so that the loop carries on; Run turns a count above zero into kReplaceSomeLocked
  // at the end.
  std::int32_t Locked() {
    ++mLocked;
    return kReplaceDone;
  }

  std::int32_t Refuse(const std::string& value) { return Stop(value, 4, kValueNotAllowedAlert, kReplaceValueRefused); }
  std::int32_t Failed(const std::string& error) { return Stop(error, 2, kEvaluationErrorAlert, kReplaceBadExpression); }
  // Ends the run with result: the text becomes ^0 of the alert, shown unless quiet.
  std::int32_t Stop(const std::string& text, int kind, int alert, std::int32_t result) {
    Str255 parameter;
    StringToPStr(text, parameter);
    ParamText(parameter, nullptr, nullptr, nullptr);
    if (!mQuiet) ErrorAlert(kind, alert);
    return result;
  }

  // Members are destroyed in reverse order, and this order relies on it: the names go before the
  // records they read, and each record before the selection attached to it.
  Owned<CSelection> mCopy;
  std::int16_t mTable;
  bool mQuiet;
  Owned<CRecord> mRecord;
  Owned<CSelection> mCompanionSelection;
  Owned<CRecord> mCompanion;
  OwnedNames mNames;
  std::int16_t mField = 0;
  bool mCompanionField = false;
  // Set by Run once the index has been checked; Store relies on it being non-null.
  const FieldDescriptor* mDef = nullptr;
  std::int32_t mChanged = 0;
  std::int32_t mLocked = 0;
};

}  // namespace

std::int32_t ReplaceFieldInSelection(std::int32_t field, const std::string& expression, CSelection& selection,
                                     bool withSubRecords, bool quiet, std::int32_t* changed, CNameTable* outerNames) {
  // Cleared first, so a declined confirmation also reports 0.
  if (changed) *changed = 0;
  // Stays in scope until the function returns, and so covers every evaluation of the run.
  SavedFlagRestorer noSideEffects;
  if (!quiet) {
    const std::int16_t table = (field & kCompanionFieldFlag) ? CompanionOf(selection.TableNumber())
                                                              : selection.TableNumber();
    const std::int16_t index = std::int16_t(field & ~kCompanionFieldFlag);
    // An index without a field is asked about as "?"; the refusal itself comes from Run.
    std::string name = "?";
    if (table >= 0 && index >= 0 && index < CurrentSchema().tables[table].fieldCount) {
      name = PStrToString(Descriptor(table, index).name);
    }
    const std::string question = "Are you really sure you want to replace the " + name + " field for the " +
                                 std::to_string(selection.Count()) + " selected records?";
    if (DoAlert(question.c_str(), nullptr, 1, nullptr, "Replace", "Don't Replace", nullptr, 0) != 1) {
      return kReplaceDeclined;
    }
  }
  CReplaceRun run(selection, withSubRecords, quiet, outerNames);
  const std::int32_t result = run.Run(field, expression);
  // Sent whatever the result, because a run that stopped early keeps the records it had already
  // written.
  NotifyTablesChanged({kNoticeLightRefresh, selection.TableNumber(), kNoticeEnd});
  if (changed) *changed = run.Changed();
  return result;
}

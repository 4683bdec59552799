#include "admin/utf8_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "admin/diagnostic_feedback.h"
#include "documents/global.h"
#include "documents/key_code_expansion.h"
#include "documents/upgrade_on_open.h"
#include "foundation/app_flags.h"
#include "foundation/encodings.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_system.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/transaction_kinds.h"

namespace {

// Detail lines are converted through their transactions; Payments and AssetLog are left.
bool IsConvertedTable(std::int16_t table) {
  return table != kDetailTable && table != kPaymentsTable && table != kAssetLogTable;
}

constexpr std::size_t kShortTextMax = 255;

std::string PString(ConstStr255Param text, std::size_t limit = kShortTextMax) {
  return std::string(reinterpret_cast<const char*>(text + 1), std::min<std::size_t>(text[0], limit));
}


bool IsUTF8(const std::string& text) { return IsValidUTF8(text.data(), text.size()); }
std::string FromANSI(const std::string& text) { return ANSIToUTF8(text.data(), text.size()); }

void LogOverflow(MDiagnosticFeedback& feedback, const std::string& table, const std::string& field,
                 const std::string& converted) {
  feedback.Log(table + "." + field + " = '" + converted + "' overflows on UTF8 expansion");
}

// ---- The globals ----

// Every text slot of the document globals made UTF-8 within its capacity. The raw-byte
// slots (password hash, guid) are left as they are. True when one changed.
bool ConvertGlobalTexts() {
  bool changed = false;
  for (const GlobalTextSlot& slot : GlobalTextSlots()) {
    if (slot.binary || !gGlobal->IsSlotClean(slot, false)) continue;
    StringPtr stored = gGlobal->Stored() + slot.offset;
    const std::string text = PString(stored);
    if (IsUTF8(text)) continue;
    const std::string converted = CutUTF8(FromANSI(text), slot.capacity - 1);
    StringToPStr(converted, stored);
    changed = true;
  }
  return changed;
}

// ---- Records ----

// What one pass over a record does: find out whether anything needs converting, or
// convert it in the record's buffer (reporting as it goes).
enum class Pass { kDetect, kApply };

// The text fields of one record object: long (chunked) texts converted whole within
// kLongTextMax; other texts cut to 255 bytes and, unless continued in the string space, to
// the field's length - 1. Converted texts are logged as "reencoding ...", cut ones to the
// program log.
class CRecordTexts {
 public:
  CRecordTexts(CRecord& record, MDiagnosticFeedback& feedback) : mRecord(record), mFeedback(feedback) {}

  // Converts (or, detecting, looks for) every text field but the one left alone. True
  // when something needs converting / was converted.
  bool Run(Pass pass) {
    const TableDescriptor* table = mRecord.Table();
    bool any = false;
    for (std::int16_t field = kRecordHeaderFields; field < table->fieldCount; ++field) {
      const FieldDescriptor& def = table->fields[field];
      if (def.type != kTextField) continue;
      // Login.Privileges holds privilege letters, not text.
      if (mRecord.TableNumber() == kLoginTable && field == LoginFields::Privileges) continue;
      const bool changed = def.IsLongText() ? LongText(field, pass) : ShortText(field, def, pass);
      any = any || changed;
      if (changed && pass == Pass::kDetect) return true;
    }
    return any;
  }

 private:
  bool LongText(std::int16_t field, Pass pass) {
    const std::string text = mRecord.GetFieldString(field);
    if (IsUTF8(text)) return false;
    if (pass == Pass::kDetect) return true;
    const std::string converted = FromANSI(text);
    mFeedback.Log("reencoding " + converted);
    mRecord.SetTextFromString(field, converted, std::int16_t(kLongTextMax));
    if (mRecord.GetFieldString(field) != converted) LogMessage("[ERROR] truncated: %s", converted.c_str());
    return true;
  }

  bool ShortText(std::int16_t field, const FieldDescriptor& def, Pass pass) {
    Str255 stored = {0};
    mRecord.GetRawField(field, stored);
    const std::string text = PString(stored, std::size_t(def.length > 0 ? def.length - 1 : 0));
    if (IsUTF8(text)) return false;
    if (pass == Pass::kDetect) return true;
    const std::string converted = FromANSI(text);
    std::size_t limit = kShortTextMax;
    if ((def.flags & kFieldLongText) == 0) limit = std::min<std::size_t>(limit, std::size_t(def.length - 1));
    const std::string cut = CutUTF8(converted, limit);
    if (cut.size() < converted.size()) {
      LogMessage("[ERROR] truncated: %s", converted.c_str());
      if (def.IsIndexed()) LogMessage("[ERROR] indexed value: %s", converted.c_str());
    }
    Str255 value = {0};
    StringToPStr(cut, value);
    mRecord.SetField(field, value);
    mFeedback.Log("reencoding " + cut);
    return true;
  }

  CRecord& mRecord;
  MDiagnosticFeedback& mFeedback;
};

// The detail lines of transactions, each converted as a record of its own.
class CDetailLines {
 public:
  explicit CDetailLines(MDiagnosticFeedback& feedback)
      : mLines(NewRecordOnSelection(kDetailTable)), mFeedback(feedback) {
    FindTransactionsToConvert();
  }

  // Whether a line of the transaction needs converting.
  bool NeedConverting(std::uint32_t transaction) const { return mParents.count(transaction) != 0; }

  // Converts and writes the transaction's lines that need it (the transaction is locked).
  void Convert(std::uint32_t transaction) {
    CSelection* selection = mLines->Selection();
    if (selection->Search(kSearchNew, selection->Table()->linkField, kRelationEqual, std::intptr_t(transaction)) !=
        noErr) {
      return;
    }
    const std::int32_t count = selection->Count();
    for (std::int32_t i = 0; i < count; ++i) {
      if (!mLines->LoadAt(i) || !CRecordTexts(*mLines, mFeedback).Run(Pass::kApply)) continue;
      const OSErr error = mLines->Write();
      if (error != noErr) throw Exception(error, "a detail line could not be written");
    }
  }

 private:
  // One walk of the Detail table: the transactions that own a line to convert.
  void FindTransactionsToConvert() {
    CSelection* selection = mLines->Selection();
    selection->SelectAll();
    const std::int16_t link = selection->Table()->linkField;
    const std::int32_t count = selection->Count();
    for (std::int32_t i = 0; i < count; ++i) {
      if (!mLines->LoadAt(i) || !CRecordTexts(*mLines, mFeedback).Run(Pass::kDetect)) continue;
      mParents.insert(RawValue<std::uint32_t>(*mLines, link));
    }
  }

  OwnedRecord mLines;
  MDiagnosticFeedback& mFeedback;
  std::unordered_set<std::uint32_t> mParents;
};

// The two walks over a table: the first takes and releases the lock of every record that
// needs a change, so that a refused lock stops the conversion before anything is written;
// the second converts.
enum class Walk { kLockCheck, kConvert };

// Walks every record of one table. Each record is read without a lock and locked only
// when it needs a change; the change is then made on the locked copy.
void ConvertTable(std::int16_t table, Walk walk, CDetailLines& lines, MDiagnosticFeedback& feedback) {
  if (walk == Walk::kConvert && !HeadlessFlag) feedback.LogDetail("Transmogrifying: " + SchemaTableName(table));
  OwnedRecord record = NewRecordOnSelection(table);
  CSelection* selection = record->Selection();
  selection->SelectAll();
  const std::int32_t count = selection->Count();
  if (walk == Walk::kConvert) feedback.SetProgressMax(std::uint32_t(count));
  for (std::int32_t i = 0; i < count; ++i) {
    if (walk == Walk::kConvert) feedback.SetProgress(std::uint32_t(i + 1));
    if (!record->LoadAt(i)) continue;
    const std::uint32_t sequence = selection->CurrentSequenceNumber();
    const bool own = CRecordTexts(*record, feedback).Run(Pass::kDetect);
    const bool detail = table == kTransactionTable && lines.NeedConverting(sequence);
    if (!own && !detail) continue;
    selection->SetCursor(i);
    record->ReadWithLock();
    if (walk == Walk::kLockCheck) {
      selection->UnlockCurrentRecord();
      continue;
    }
    if (CRecordTexts(*record, feedback).Run(Pass::kApply)) {
      const OSErr error = record->Write();
      if (error != noErr) throw Exception(error, "a record could not be written");
    } else {
      selection->UnlockCurrentRecord();
    }
    if (detail) lines.Convert(sequence);
  }
}

// The number of tax codes that would be longer than 5 bytes once converted, each logged.
std::int32_t TaxCodeOverflows(MDiagnosticFeedback& feedback) {
  OwnedRecord rates = NewRecordOnSelection(kTaxRateTable);
  rates->Selection()->SelectAll();
  const std::int32_t count = rates->Selection()->Count();
  std::int32_t overflows = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!rates->LoadAt(i)) continue;
    Str255 stored = {0};
    rates->GetRawField(TaxRateFields::TaxCode, stored);
    const std::string code = PString(stored);
    const std::string converted = IsUTF8(code) ? code : FromANSI(code);
    if (converted.size() <= TaxRateTextMax::TaxCode) continue;
    LogOverflow(feedback, SchemaTableName(kTaxRateTable), "TaxCode", converted);
    ++overflows;
  }
  return overflows;
}

}  // namespace

bool CheckKeyUTF8Expansion(std::int16_t table, std::int16_t keyNumber, MDiagnosticFeedback* feedback) {
  const std::int32_t overflows = CountKeyOverflows(
      table, keyNumber, ANSIToUTF8, [feedback](const TableDescriptor& t, const FieldDescriptor& field, const std::string& converted) {
        if (feedback) LogOverflow(*feedback, PStrToString(t.name), PStrToString(field.name), converted);
      });
  return overflows == 0;
}

bool CDiagnostic::ConvertToUTF8(MDiagnosticFeedback& feedback) {
  // The key check reads the document's own file: a server document converts on its server.
  if (!IsLocalDocumentOpen() || !gFileSys || !gFileSys->isOpen) {
    feedback.Log("UTF-8 conversion needs a document open from disk");
    return false;
  }
  feedback.LogDetail("Checking keys...");
  feedback.SetProgressMax(0);
  std::int32_t failures = 0;
  for (const CodeKey& key : kCodeKeys) {
    feedback.SetProgress(0);
    if (!CheckKeyUTF8Expansion(key.table, key.key, &feedback)) ++failures;
  }
  failures += TaxCodeOverflows(feedback);
  if (failures > 0) return false;

  feedback.LogDetail("Converting to UTF-8...");
  // The guard ends the database transaction however the walks end.
  StSessionTransaction transaction(kTransSpecialOperation);
  CDetailLines lines(feedback);
  for (const Walk walk : {Walk::kLockCheck, Walk::kConvert}) {
    for (std::int16_t table = 0; table <= kUser2Table; ++table) {
      if (IsConvertedTable(table)) ConvertTable(table, walk, lines, feedback);
    }
    // The globals change once every record is known to be lockable.
    if (walk == Walk::kLockCheck && ConvertGlobalTexts()) {
      gGlobal->WriteArea(kGeneralBlockArea);
      gGlobal->WriteArea(kCompanyBlockArea);
    }
  }
  return true;
}

bool ConvertOpenDocumentToUTF8() {
  Owned<CProgressLogFeedback> feedback(new CProgressLogFeedback);
  return CDiagnostic::ConvertToUTF8(*feedback);
}

BV_STARTUP_CODE void InstallUTF8Conversion() { SetConvertToUTF8Routine(ConvertOpenDocumentToUTF8); }

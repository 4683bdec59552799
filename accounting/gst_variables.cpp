/*
 * Keeps the figures of a GST tab between uses as user records with DevKey 0 and reserved keys: one
 * record per tab entry, one for the total and one for the anomaly flag. StoreGSTVariables()
 * removes the previous set before writing the new one, and LoadGSTVariables() takes a missing
 * total to mean that nothing is stored. The two must agree on which field holds what and on the
 * order of the six amounts packed into one text.
 */
#include "accounting/gst_variables.h"

#include <cstdio>
#include <string>

#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// All four keys share the prefix that StoreGSTVariables() searches with a wildcard, so records
// renamed to kDeletedKey are found again and deleted by a later store.
constexpr char kTabKey[] = "__internal_GST_Tab";
constexpr char kTotalKey[] = "__internal_GST_Tot";
constexpr char kAnomalyKey[] = "__internal_GST_Anom";
constexpr char kDeletedKey[] = "__internal_GST_Deleted";

// The records of DevKey 0 whose key is key (with '@' a wildcard), on a record of their own.
OwnedRecord RecordsOfKey(const std::string& key, bool pattern) {
  OwnedRecord record = NewRecordOnSelection(kUser2Table);
  CSelection& selection = *record->Selection();
  Str255 text;
  StringToPStr(key, text);
  // If narrowing fails, the selection could still hold every record of DevKey 0. It is cleared
  // because StoreGSTVariables() deletes whatever it gets back.
  if (selection.Search(kSearchNew, User2Fields::DevKey, kRelationEqual, 0) != noErr ||
      selection.Search(std::int16_t(kSearchNarrow | (pattern ? kSearchPatternFlag : 0)), User2Fields::Key,
                       kRelationEqual, std::intptr_t(text)) != noErr)
    selection.Clear();
  return record;
}

void WriteRecord(const char* key, std::int32_t int1, std::int32_t int2, double float1, const std::string& text1,
                 const std::string& text2, const std::string& text3) {
  OwnedRecord record = NewRecordOnSelection(kUser2Table);
  record->Clear();
  SetField32(*record, User2Fields::DevKey, 0);
  SetTextField(*record, User2Fields::Key, key);
  SetField32(*record, User2Fields::Int1, std::uint32_t(int1));
  SetField32(*record, User2Fields::Int2, std::uint32_t(int2));
  SetDoubleField(*record, User2Fields::Float1, float1);
  SetTextField(*record, User2Fields::Text1, text1);
  SetTextField(*record, User2Fields::Text2, text2);
  SetTextField(*record, User2Fields::Text3, text3);
  record->Write();
}

double Float1(CRecord& record) { return record.GetNumber(User2Fields::Float1); }
std::int32_t Int(CRecord& record, std::int16_t field) { return std::int32_t(RawField32(record, field)); }
std::string Text(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  record.GetFieldText(field, text);
  return PStrToString(text);
}

}  // namespace

void StoreGSTVariables(const CGSTTab* tab, double total, bool anomaly) {
  OwnedRecord old = RecordsOfKey("__internal_GST_@", true);
  CSelection& selection = *old->Selection();
  if (selection.Count() > 0 && !selection.TryDeleteSelection()) {
    // Held by another user: emptied and renamed, so that no reader takes it for a figure.
    for (std::int32_t i = 0; i < selection.Count(); ++i) {
      selection.SetCursor(i);
      // A record that cannot be locked is passed over and keeps its old contents.
      if (!old->LoadWithLock()) continue;
      old->Clear();
      // The record already exists, so after Clear() it is marked as not new and Write() replaces
      // it instead of adding another.
      old->isNew = 0;
      SetField32(*old, User2Fields::DevKey, 0);
      SetTextField(*old, User2Fields::Key, kDeletedKey);
      old->Write();
      selection.UnlockCurrentRecord();
    }
  }
  // A null tab only removes the stored figures.
  if (!tab) return;
  char amounts[256];
  for (const CGSTEntry& entry : tab->entries) {
    // Six decimals are kept, so 13.04 is stored as 13.040000. The order must match the sscanf in
    // LoadGSTVariables().
    std::snprintf(amounts, sizeof amounts, "%lf %lf %lf %lf %lf %lf", entry.receivedGST, entry.receivedNet,
                  entry.receivedPST, entry.paidGST, entry.paidNet, entry.paidPST);
    WriteRecord(kTabKey, entry.receivedCount, entry.paidCount, 0, entry.key, entry.anomalous ? "1" : "0", amounts);
  }
  // Written after the entries, so a store that breaks off among them leaves no new total.
  WriteRecord(kTotalKey, 0, 0, total, "", "", "");
  WriteRecord(kAnomalyKey, anomaly ? 1 : 0, 0, 0, "", "", "");
}

bool LoadGSTVariables(CGSTTab& tab, double& total, bool& anomaly) {
  tab.entries.clear();
  total = 0;
  anomaly = false;
  OwnedRecord totals = RecordsOfKey(kTotalKey, false);
  // The outputs are already reset, so a false return leaves an empty tab, a zero total and no
  // anomaly.
  if (totals->Selection()->Count() == 0 || !totals->LoadAt(0)) return false;
  total = Float1(*totals);
  bool anomalousEntry = false;
  OwnedRecord entries = RecordsOfKey(kTabKey, false);
  for (std::int32_t i = 0; i < entries->Selection()->Count(); ++i) {
    if (!entries->LoadAt(i)) continue;
    CGSTEntry entry;
    entry.key = Text(*entries, User2Fields::Text1);
    entry.receivedCount = std::int16_t(Int(*entries, User2Fields::Int1));
    entry.paidCount = std::int16_t(Int(*entries, User2Fields::Int2));
    std::sscanf(Text(*entries, User2Fields::Text3).c_str(), "%lf %lf %lf %lf %lf %lf", &entry.receivedGST,
                &entry.receivedNet, &entry.receivedPST, &entry.paidGST, &entry.paidNet, &entry.paidPST);
    entry.anomalous = Text(*entries, User2Fields::Text2) == "1";
    anomalousEntry |= entry.anomalous;
    tab.entries.push_back(entry);
  }
  OwnedRecord flag = RecordsOfKey(kAnomalyKey, false);
  // One anomalous entry is enough, even if the separate flag record is missing or 0.
  anomaly = anomalousEntry || (flag->Selection()->Count() > 0 && flag->LoadAt(0) && Int(*flag, User2Fields::Int1) == 1);
  return true;
}

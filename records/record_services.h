// The services a record needs of subsystems that sit above the record model: the code
// lookup cache, the document's colour labels, the support debug mode, open record
// windows, the server's transaction nesting. Neutral defaults serve until the list views,
// document and administration subsystems install theirs; plus the per-table change
// counters that CRecord::Write advances.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CRecord;
class CSelection;

// What a record asks of the subsystems above it. Every default is neutral: no code cache
// is loaded, colour labels are the document's names or the default ones, no record window
// is open, no server transaction is open. Main thread.
class MRecordServices {
 public:
  virtual ~MRecordServices() = default;
  // The record's code-list summary line (empty for tables without a code list).
  virtual void MakeCodeSummary(CRecord& record, StringPtr summary);
  // Whether the table's code cache is loaded / holds no line.
  virtual bool IsCodeCacheLoaded(std::int16_t table);
  virtual bool IsCodeCacheEmpty(std::int16_t table);
  virtual void AppendToCodeCache(std::int16_t table, ConstStr255Param summary);
  virtual void RemoveFromCodeCache(ConstStr255Param summary, std::int16_t table);
  virtual void EmptyCodeCache(std::int16_t table);
  // Records of the selection are about to be deleted (only its current record when
  // currentOnly): one record's summary line leaves the table's cache, more empty it. Here
  // EmptyCodeCache of the table.
  virtual void ForgetDeletedInCodeCache(CSelection& selection, bool currentOnly);
  // The cache of the table changed (locally: flagged stale and emptied).
  virtual void NoteCodeCacheChange(std::int16_t table, ConstStr255Param oldSummary, ConstStr255Param newSummary);
  // The label of colour 0-7 of a table / the colour of a label (a single digit is the
  // number; 0 for an unknown label).
  virtual void GetCategoryLabel(std::int16_t colour, StringPtr label, std::int16_t table);
  virtual std::int16_t FindCategoryIndex(ConstStr255Param text, std::int16_t table);
  // Whether a record window other than leaveOut shows the table's record of that code.
  virtual bool AnyRecordWindowOpen(std::int16_t table, ConstStr255Param code, const void* leaveOut);
  // Open server transactions of a server document.
  virtual std::int32_t ServerTransactionDepth();
};

// The installed services (never null; null restores the defaults).
MRecordServices& RecordServices();
void SetRecordServices(MRecordServices* services);

// The services under the names their callers use.
void MakeCodeSummary(CRecord& record, StringPtr summary);
void RemoveFromCodeCache(ConstStr255Param summary, std::int16_t table);
void NoteCodeCacheChange(std::int16_t table, ConstStr255Param oldSummary, ConstStr255Param newSummary);
void GetCategoryLabel(std::int16_t colour, StringPtr label, std::int16_t table);
std::int16_t FindCategoryIndex(ConstStr255Param text, std::int16_t table);
bool AnyRecordWindowOpen(std::int16_t table, ConstStr255Param code, const void* leaveOut);

// The support debug mode: hidden fields listed, every text accepted by AcceptsFieldText.
bool SupportDebugMode();
void SetSupportDebugMode(bool on);

// The per-table change counters (tables 0-30) that CRecord::Write advances and the script
// function GetFileChangeCount reads; 0 for a table outside them.
std::uint32_t GetFileChangeCount(std::int16_t table);
void NoteFileChange(std::int16_t table);
// Start of a document (and tests): every counter back to 0.
void ResetFileChangeCounts();

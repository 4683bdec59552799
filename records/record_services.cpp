/*
 * Routes requests of the record model to one installed services object, through a pointer that
 * falls back to built-in defaults and so is never null. The free functions read the pointer at
 * each call, so a newly installed object serves from the next call on. The support debug mode and
 * the change counters are plain variables here, independent of the installed object.
 */
#include "records/record_services.h"

#include <array>
#include <cctype>
#include <cstring>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/colour_labels.h"
#include "records/selection.h"

namespace {

MRecordServices sDefaultServices;
MRecordServices* sServices = &sDefaultServices;
bool sSupportDebugMode = false;
// The reset restores the defaults and turns the debug mode off but leaves the change counts, which
// ResetFileChangeCounts clears.
const ProcessStateReset kResetRecordServices([] {
  sServices = &sDefaultServices;
  sSupportDebugMode = false;
});
// One slot for each table number from 0 to 30; a count is unsigned and wraps to 0.
std::array<std::uint32_t, 31> sChangeCounts = {};

bool IsCountedTable(std::int16_t table) { return table >= 0 && std::size_t(table) < sChangeCounts.size(); }

}  // namespace

void MRecordServices::MakeCodeSummary(CRecord&, StringPtr summary) { summary[0] = 0; }
bool MRecordServices::IsCodeCacheLoaded(std::int16_t) { return false; }
bool MRecordServices::IsCodeCacheEmpty(std::int16_t) { return true; }
void MRecordServices::AppendToCodeCache(std::int16_t, ConstStr255Param) {}
void MRecordServices::RemoveFromCodeCache(ConstStr255Param, std::int16_t) {}
void MRecordServices::EmptyCodeCache(std::int16_t) {}
// The inner call is virtual, so a service that overrides only EmptyCodeCache has its own version
// run here, for one record as for many.
void MRecordServices::ForgetDeletedInCodeCache(CSelection& selection, bool) { EmptyCodeCache(selection.TableNumber()); }
void MRecordServices::NoteCodeCacheChange(std::int16_t, ConstStr255Param, ConstStr255Param) {}

// Colour 3 asks the document first and is done when DocumentColourLabel returns true; otherwise,
// and for colour 0 without asking, the default label is used.
void MRecordServices::GetCategoryLabel(std::int16_t colour, StringPtr label, std::int16_t table) {
  if (colour >= 1 && colour <= 7 && DocumentColourLabel(table, colour, label)) return;
  CToPStr(DefaultColourLabel(colour), label);
}

std::int16_t MRecordServices::FindCategoryIndex(ConstStr255Param text, std::int16_t table) {
  return FindColourIndex(text, table);
}

bool MRecordServices::AnyRecordWindowOpen(std::int16_t, ConstStr255Param, const void*) { return false; }
std::int32_t MRecordServices::ServerTransactionDepth() { return 0; }

MRecordServices& RecordServices() { return *sServices; }
// The object is not owned and must stay alive while it is installed.
void SetRecordServices(MRecordServices* services) { sServices = services ? services : &sDefaultServices; }

void MakeCodeSummary(CRecord& record, StringPtr summary) { sServices->MakeCodeSummary(record, summary); }
void RemoveFromCodeCache(ConstStr255Param summary, std::int16_t table) { sServices->RemoveFromCodeCache(summary, table); }
void NoteCodeCacheChange(std::int16_t table, ConstStr255Param oldSummary, ConstStr255Param newSummary) {
  sServices->NoteCodeCacheChange(table, oldSummary, newSummary);
}
void GetCategoryLabel(std::int16_t colour, StringPtr label, std::int16_t table) {
  sServices->GetCategoryLabel(colour, label, table);
}
std::int16_t FindCategoryIndex(ConstStr255Param text, std::int16_t table) {
  return sServices->FindCategoryIndex(text, table);
}
bool AnyRecordWindowOpen(std::int16_t table, ConstStr255Param code, const void* leaveOut) {
  return sServices->AnyRecordWindowOpen(table, code, leaveOut);
}

bool SupportDebugMode() { return sSupportDebugMode; }
void SetSupportDebugMode(bool on) { sSupportDebugMode = on; }

std::uint32_t GetFileChangeCount(std::int16_t table) { return IsCountedTable(table) ? sChangeCounts[std::size_t(table)] : 0; }
// A table such as -1 or 31 is ignored, which keeps the write inside the array.
void NoteFileChange(std::int16_t table) {
  if (IsCountedTable(table)) ++sChangeCounts[std::size_t(table)];
}
void ResetFileChangeCounts() { sChangeCounts.fill(0); }

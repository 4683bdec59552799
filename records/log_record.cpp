/*
 * Writes the document's log entries and turns stored entries back into sentences. CLog::AddEntry
 * fills one reused CLogRec and writes it through the selection the two share. CLogRec works out
 * field -1 on demand from the kind, the three Info texts and a row of the texts table; the short
 * text and the full-text line both build on that. Whether entries are written, and whose initials
 * they carry, comes from a process-wide MLogDocument pointer that can be replaced.
 */
#include "records/log_record.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/format.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/tsv_table.h"
#include "records/data/tables/log_entry_texts_table.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_header.h"

using records_data_tables::kLogEntryTextsTable;

namespace {

// Longest Info text that fits its 16-byte field.
constexpr std::size_t kMostInfoBytes = 15;

MLogDocument sDefaultLogDocument;
MLogDocument* sLogDocument = &sDefaultLogDocument;
// The reset action reinstalls the default reader, so the pointer is not left on an object
// installed earlier.
const ProcessStateReset kResetLogDocument([] { sLogDocument = &sDefaultLogDocument; });

// The four characters of a kind.
std::string KindText(FourCharCode kind) {
  // High byte first: 0x61676564 gives "aged". The braces make a string of exactly four characters,
  // zero bytes included.
  return {char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind)};
}

// The row of the kind's description: a row that requires an empty Info1 first when Info1
// is empty. The table's row count when the kind is not listed.
std::size_t DescriptionRow(const std::string& kind, bool info1Empty) {
  const TsvTable& table = kLogEntryTextsTable;
  const std::size_t kindColumn = table.Column("kind"), requiresColumn = table.Column("requires");
  for (std::size_t row = 0; row < table.rows; ++row) {
    if (kind != table.Cell(row, kindColumn)) continue;
    const std::string_view need = table.Cell(row, requiresColumn);
    // The first fitting row wins, so a row that requires an empty Info1 must stand before the
    // plain row of its kind, or the plain row would hide it.
    if (need.empty() || (need == "empty Info1" && info1Empty)) return row;
  }
  return table.rows;
}

}  // namespace

MLogDocument& LogDocument() { return *sLogDocument; }

// The pointer is kept but not owned: the document must outlive its installation, or be replaced
// before it goes.
void SetLogDocument(MLogDocument* document) { sLogDocument = document ? document : &sDefaultLogDocument; }

// ---- CLogRec ----

void CLogRec::GetShortFieldText(std::int16_t field, StringPtr text, std::uint8_t maximum) {
  if (field != -1) {
    CRecord::GetShortFieldText(field, text, maximum);
    return;
  }
  GetFieldText(field, text);
  // With maximum 10, a 12-byte description gets length 9, leaving room for the length byte. A
  // maximum of 0 means no cut here.
  if (maximum > 0 && text[0] >= maximum) text[0] = std::uint8_t(maximum - 1);
}

void CLogRec::GetFieldText(std::int16_t field, StringPtr text) {
  if (field != -1) {
    CRecord::GetFieldText(field, text);
    return;
  }
  Str255 infos[3];
  const std::int16_t infoFields[3] = {LogFields::Info1, LogFields::Info2, LogFields::Info3};
  for (int i = 0; i < 3; ++i) CRecord::GetFieldText(infoFields[i], infos[i]);
  // The kind is stored as a little-endian number, as AddEntry writes it, so it is read as one and
  // not as text.
  const std::string kind = KindText(ReadLittle32(FieldBytes(LogFields::Description)));
  const TsvTable& table = kLogEntryTextsTable;
  const std::size_t row = DescriptionRow(kind, infos[0][0] == 0);
  if (row == table.rows) {
    CToPStr("?", text);
    return;
  }
  // The infos column names the texts that fill the places, in order.
  ConstStr255Param fill[3] = {PStrConstant(""), PStrConstant(""), PStrConstant("")};
  const std::string_view order = table.Cell(row, table.Column("infos"));
  // An order of "31" puts Info3 in the first place and Info1 in the second; places not named stay
  // empty. The digits must be 1 to 3, because they index infos directly.
  for (std::size_t i = 0; i < order.size() && i < 3; ++i) fill[i] = infos[order[i] - '1'];
  psprintf(text, table.Cell(row, table.Column("text")), fill[0], fill[1], fill[2]);
  // Runs on the finished sentence, so the filled-in texts pass through it too.
  if (std::string_view(table.Cell(row, table.Column("localise"))) == "yes") LocaliseSpelling(text);
}

std::string CLogRec::AsText(bool) {
  std::string line = " ";
  Str255 part;
  for (std::int16_t field : {std::int16_t(-1), std::int16_t(LogFields::LastModifiedTime),
                             std::int16_t(LogFields::Description)}) {
    GetFieldText(field, part);
    // An empty part adds neither text nor blank, so blanks are not doubled.
    if (part[0] == 0) continue;
    line.append(reinterpret_cast<const char*>(part + 1), part[0]);
    line += ' ';
  }
  return line;
}

// ---- CLog ----

CLog::CLog() : selection(NewSelection(kLogTable)), record(new CLogRec) { record->AttachSelection(selection); }

// The record goes first because it is attached to the selection.
CLog::~CLog() {
  if (record) record->Dispose();
  if (selection) selection->Dispose();
}

void CLog::Dispose() { CObject::Dispose(); }

CObject* CLog::Clone() { return new CLog(); }

OSErr CLog::AddEntry(FourCharCode kind, ConstStr255Param info1, ConstStr255Param info2, ConstStr255Param info3) {
  MLogDocument& document = LogDocument();
  // A skipped entry also returns noErr, so a caller cannot tell it from a written one.
  if (!document.WritesLogEntries()) return noErr;
  // The same record serves each entry; without this, a null text would leave the previous entry's
  // Info in place.
  record->Clear();
  unsigned char kindBytes[4];
  WriteLittle32(kindBytes, kind);
  record->SetField(LogFields::Description, kindBytes);
  const ConstStr255Param infos[3] = {info1, info2, info3};
  const std::int16_t infoFields[3] = {LogFields::Info1, LogFields::Info2, LogFields::Info3};
  for (int i = 0; i < 3; ++i) {
    if (!infos[i]) continue;
    // A text too long for its field keeps its first whole characters.
    Str255 cut;
    // The limit counts the length byte: 16 leaves 15 bytes of text.
    PStrCopyMax(infos[i], cut, int(kMostInfoBytes) + 1);
    record->Stash(infoFields[i], cut);
  }
  Str255 who = {0};
  if (document.UsesPrivileges()) CToPStr(document.UserInitials().c_str(), who);
  // The limit of 4 again counts the length byte, so "ABCDEF" is stored as "ABC". Without
  // privileges Who is set to an empty text.
  record->SetFieldTextCut(LogFields::Who, who, 4);
  return record->Write();
}

std::uint32_t CLog::LastAgedTime() {
  // The kind is passed by value, not by address as a text key is. A refused search gives 0, the
  // same answer as no aged entry.
  if (selection->Search(kSearchNew, LogFields::Description, kRelationEqual, std::intptr_t(kAged)) != noErr) {
    return 0;
  }
  std::uint32_t newest = 0, time = 0;
  for (selection->GoToFirst(); !selection->EndSelection(); selection->NextRecord()) {
    const std::uint32_t sequence = selection->CurrentSequenceNumber();
    // Newest means the highest sequence number, whatever order the selection has. For sequences 5,
    // 9, 7 the time ends as that of 9, since 7 is passed over.
    if (sequence < newest) continue;
    newest = sequence;
    unsigned char stored[4] = {0};
    selection->GetFieldBytes(LogFields::LastModifiedTime, stored, 4);
    time = ReadLittle32(stored);
  }
  return time;
}

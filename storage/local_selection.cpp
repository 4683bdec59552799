#include "storage/local_selection.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/schema.h"
#include "storage/superblock.h"

namespace {

std::vector<CLFile*>& InstalledFiles() {
  static std::vector<CLFile*> files;
  return files;
}

// A by-value search argument in the field's stored form (its width, machine byte order);
// pointer-passed types give their pointer back.
const unsigned char* SearchValue(const FieldDescriptor& field, std::intptr_t value, unsigned char* box) {
  const auto number = static_cast<std::uint64_t>(value);
  switch (field.type) {
    case kLongField:
    case kDateField:
    case kDateTimeField:
    case kFourCharField:
    case kFloatField:
      WriteLittle32(box, std::uint32_t(number));
      return box;
    case kShortField:
    case kTwoCharField:
    case kBooleanField:
      WriteLittle16(box, std::uint16_t(number));
      return box;
    case kDoubleField:
      std::memcpy(box, &number, 8);
      return box;
    case kCharField:
    case kByteField:
      box[0] = static_cast<unsigned char>(number);
      return box;
    case kMoneyField:
    case kTextField:
    case kBinaryField:
      return reinterpret_cast<const unsigned char*>(value);
    default:
      return nullptr;
  }
}

}  // namespace

CFilesystemSelection::CFilesystemSelection(CLFile* recordFile) : file(recordFile) {
  tableNumber = file->TableNumber();
  recordLength = file->RecordLength();
  table = file->Table();
}

CObject* CFilesystemSelection::Clone() { return new CFilesystemSelection(*this); }

std::vector<CFilesystemSelection::Member> CFilesystemSelection::KeyMatches(std::int16_t field,
                                                                           const unsigned char* value) {
  const FieldDescriptor& def = file->Table()->fields[field];
  CKey* key = file->Key(def.keyNumber);
  std::vector<Member> found;
  std::uint32_t address = 0;
  key->Lookup(value, &address);
  // Lookup lands on the last equal entry; the others lie before it.
  while (address != 0 && schm_cmp(def, key->KeyPtr(), value, def.length, false) == 0) {
    std::uint32_t slot = 0;
    key->Here(&address, &slot);
    found.push_back({slot, address});
    key->Prev(&address);
  }
  std::sort(found.begin(), found.end(), [](const Member& a, const Member& b) { return a.slot < b.slot; });
  return found;
}

OSErr CFilesystemSelection::Search(std::int16_t conjunction, std::int16_t field, std::int16_t relation,
                                   std::intptr_t value) {
  const TableDescriptor* table = file->Table();
  if (relation != kRelationEqual || field < 0 || field >= table->fieldCount || !table->fields[field].IsIndexed() ||
      (conjunction != kSearchNew && conjunction != kSearchNarrow)) {
    Clear();
    return kSearchRefusedErr;
  }
  const FieldDescriptor& def = table->fields[field];
  unsigned char box[8] = {};
  const unsigned char* stored = SearchValue(def, value, box);
  if (!stored) BV_FAIL("CFilesystemSelection::Search: unknown field type");
  std::vector<Member> found = KeyMatches(field, stored);
  if (conjunction == kSearchNarrow) {
    std::erase_if(found, [this](const Member& m) {
      return std::none_of(members.begin(), members.end(),
                          [&m](const Member& kept) { return kept.recordAddress == m.recordAddress; });
    });
  }
  members = std::move(found);
  file->SetCurrentSlot(0);
  GoToFirst();
  return noErr;
}

void CFilesystemSelection::GoToFirst() { cursor = 0; }

void CFilesystemSelection::NextRecord() {
  if (cursor < members.size()) ++cursor;
}

bool CFilesystemSelection::EndSelection() { return cursor >= members.size(); }

bool CFilesystemSelection::PositionFile() {
  if (cursor >= members.size()) return false;
  file->SetCurrentSlot(members[cursor].recordAddress);
  return true;
}

OSErr CFilesystemSelection::LoadRecord(void* recordData) {
  if (!PositionFile()) {
    ClearRecordBuffer(recordData);
    return kNoCurrentRecordErr;
  }
  return file->ReadRecord(recordData);
}

OSErr CFilesystemSelection::WriteRecord(const void* recordData) {
  return CFilesystemSelection::WriteRecordWithMask(recordData, kWriteOrdinary);
}

OSErr CFilesystemSelection::WriteRecordWithMask(const void* recordData, std::int16_t mode) {
  if (mode == kWriteAllocate) return AddNewRecord(recordData);
  if (mode < kWriteMaintained || mode > kWriteWhole) BV_FAIL("CFilesystemSelection: bad write mode");
  if (!PositionFile()) return kNoCurrentRecordErr;
  return file->Write(recordData, mode, false, 0, 0);
}

OSErr CFilesystemSelection::DeleteRecord() {
  if (!PositionFile()) return kNoCurrentRecordErr;
  OSErr error = file->Delete();
  if (error != noErr) return error;
  members.erase(members.begin() + std::ptrdiff_t(cursor));
  return noErr;
}

bool CFilesystemSelection::LoadRecordAt(std::int32_t position, void* recordData) {
  if (position < 0 || std::size_t(position) >= members.size()) return false;
  cursor = std::size_t(position);
  return LoadRecord(recordData) == noErr;
}

std::uint32_t CFilesystemSelection::CurrentSlot() {
  if (!PositionFile()) return 0;
  const std::uint32_t slot = file->CurrentSlot();
  return slot == 0xFFFFFFFF ? 0 : slot;
}

std::string CFilesystemSelection::ReadFullText() {
  if (!PositionFile()) return "";
  return file->ReadFullText();
}

const FieldDescriptor& CFilesystemSelection::FieldDef(std::int16_t field) const {
  if (field < 0 || field >= table->fieldCount) BV_FAIL("CFilesystemSelection: no such field");
  return table->fields[field];
}

std::uint32_t CFilesystemSelection::HeaderValue(std::int16_t field) {
  if (!PositionFile()) return 0;
  switch (field) {
    case 0: return CurrentSlot();
    case 1: return file->CurrentSequenceNumber();
    case 2: {
      std::vector<unsigned char> scratch(std::size_t(recordLength - kRecordHeaderBytes));
      std::uint32_t header[3] = {0, 0, 0};
      return file->UnpackOneField(kRecordHeaderFields, scratch.data(), header) ? header[2] : 0;
    }
    default: return file->ReadRecord(nullptr) == noErr ? kRecordInUse : 0;
  }
}

StringPtr CFilesystemSelection::GetFieldText(const void* recordData, std::int16_t field, StringPtr text) {
  const FieldDescriptor& def = FieldDef(field);
  if (field < kRecordHeaderFields) {
    unsigned char value[4];
    WriteLittle32(value, HeaderValue(field));
    schm_print_wire(def, text, value);
    return text;
  }
  const auto* at = static_cast<const unsigned char*>(recordData) + def.offset - kRecordHeaderBytes;
  if (def.type == kTextField) {
    // The field's own Str255 (the first chunk of a long text), never past the field.
    const std::size_t length = std::min<std::size_t>(at[0], std::size_t(std::min<int>(def.length, 256) - 1));
    text[0] = static_cast<unsigned char>(UTF8CutLength(at + 1, length));
    std::memcpy(text + 1, at + 1, text[0]);
    return text;
  }
  schm_print(def, text, at);
  return text;
}

bool CFilesystemSelection::FieldToText(void* recordData, std::int16_t field, ConstStr255Param text) {
  const FieldDescriptor& def = FieldDef(field);
  if (field < kRecordHeaderFields) return false;
  return schm_scan(def, text, static_cast<unsigned char*>(recordData) + def.offset - kRecordHeaderBytes);
}

void CFilesystemSelection::GetFieldValue(const void* recordData, std::int16_t field, void* bytes,
                                         std::int32_t maximum) {
  const FieldDescriptor& def = FieldDef(field);
  if (field < kRecordHeaderFields) {
    unsigned char value[4];
    WriteLittle32(value, HeaderValue(field));
    std::memcpy(bytes, value, std::size_t(std::clamp<std::int32_t>(maximum, 0, 4)));
    return;
  }
  CopyFieldValue(def, static_cast<const unsigned char*>(recordData) + def.offset - kRecordHeaderBytes, bytes, maximum);
}

void CFilesystemSelection::FieldFromText(void* recordData, std::int16_t field, const void* bytes,
                                         std::int32_t maximum) {
  const FieldDescriptor& def = FieldDef(field);
  if (field < kRecordHeaderFields) return;
  const std::size_t n = std::size_t(std::clamp<std::int32_t>(std::min<std::int32_t>(maximum, def.length), 0, def.length));
  std::memcpy(static_cast<unsigned char*>(recordData) + def.offset - kRecordHeaderBytes, bytes, n);
}

void CFilesystemSelection::GetFieldBytes(std::int16_t field, void* bytes, std::int32_t maximum) {
  const FieldDescriptor& def = FieldDef(field);
  const std::size_t n = std::size_t(std::clamp<std::int32_t>(std::min<std::int32_t>(maximum, def.length), 0, def.length));
  std::vector<unsigned char> stored(std::size_t(recordLength - kRecordHeaderBytes), 0);
  if (field < kRecordHeaderFields) {
    unsigned char value[4];
    WriteLittle32(value, HeaderValue(field));
    std::memcpy(bytes, value, std::min<std::size_t>(n, 4));
    return;
  }
  if (!PositionFile() || file->ReadRecord(stored.data()) != noErr) std::fill(stored.begin(), stored.end(), 0);
  std::memcpy(bytes, stored.data() + def.offset - kRecordHeaderBytes, n);
}

OSErr CFilesystemSelection::AddNewRecord(const void* recordData) {
  file->SetCurrentSlot(0);
  OSErr error = file->Write(recordData, kWriteAllocate, false, 0, 0);
  if (error != noErr) return error;
  // Appended, not placed by Slot: a walk that adds behind its cursor never meets the new
  // record again.
  members.push_back({file->CurrentSlot(), file->CurrentRecordAddress()});
  cursor = members.size() - 1;
  return noErr;
}

OSErr CFilesystemSelection::DeleteSelection() {
  for (const Member& member : members) {
    file->SetCurrentSlot(member.recordAddress);
    OSErr error = file->Delete();
    if (error != noErr) return error;
  }
  Clear();
  return noErr;
}

void CFilesystemSelection::Clear() {
  members.clear();
  cursor = 0;
}

std::uint32_t CFilesystemSelection::CurrentSequenceNumber() {
  if (PositionFile()) return file->CurrentSequenceNumber();
  return file->FileHdr()->lastSequenceNumber + 1;
}

void CFilesystemSelection::ClearRecordBuffer(void* recordData) {
  auto* data = static_cast<unsigned char*>(recordData);
  std::memset(data, 0, std::size_t(recordLength - kRecordHeaderBytes));
  const TableDescriptor* table = file->Table();
  for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
    const FieldDescriptor& def = table->fields[f];
    if (def.type == kFourCharField || def.type == kTwoCharField) {
      std::memset(data + def.offset - kRecordHeaderBytes, ' ', std::size_t(def.length));
    }
  }
}

bool CFilesystemSelection::FetchReadAheadSubRecord(std::int16_t, std::uint32_t, std::int32_t, void*, std::int32_t,
                                                   std::int32_t* count) {
  if (count) *count = -1;
  return false;
}

void InstallLocalRecordFiles(std::vector<CLFile*> files) { InstalledFiles() = std::move(files); }

CLFile* LocalRecordFile(std::int16_t table) {
  const std::vector<CLFile*>& files = InstalledFiles();
  if (table < 0 || std::size_t(table) >= files.size()) return nullptr;
  return files[std::size_t(table)];
}

StLocalRecordFiles::StLocalRecordFiles(std::vector<CLFile*> files) : mSaved(InstalledFiles()) {
  InstallLocalRecordFiles(std::move(files));
}

StLocalRecordFiles::~StLocalRecordFiles() { InstallLocalRecordFiles(std::move(mSaved)); }

CSelection* NewSelection(std::int16_t table) {
  CLFile* file = LocalRecordFile(table);
  if (!file) BV_FAIL(("NewSelection: no table " + std::to_string(table)).c_str());
  return new CFilesystemSelection(file);
}

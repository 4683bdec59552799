#include "foundation/blob_list.h"

#include <cstring>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/checksum.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/signed_content.h"

namespace {

constexpr FourCharCode kPrintRecordType = MakeFourCharCode("PREC");
constexpr FourCharCode kDocumentInfoType = MakeFourCharCode("DOCI");
constexpr FourCharCode kParamsType = MakeFourCharCode("PARM");
constexpr FourCharCode kBlobMagic = MakeFourCharCode("MooM");
constexpr FourCharCode kSettingsVersion = MakeFourCharCode("BVD8");
constexpr std::uint64_t kHeaderBytes = 16;
constexpr std::uint64_t kRecordHeaderBytes = 12;

// Print records are kept under the document-info type.
FourCharCode ServedType(FourCharCode type) { return type == kPrintRecordType ? kDocumentInfoType : type; }

bool TypeListed(const FourCharCode* types, FourCharCode type) {
  for (; types && *types; ++types) {
    if (*types == type) return true;
  }
  return false;
}

// One record of a blob, found inside the blob's bytes.
struct RecordSpan {
  FourCharCode type;
  std::int16_t id;
  std::uint64_t offset;  // of the data
  std::uint32_t length;
};

}  // namespace

void CBlobList::Init() {
  CXList::Init();
  modified = false;
  loaded = false;
}

CObject* CBlobList::Clone() {
  auto* copy = static_cast<CBlobList*>(CXList::Clone());
  for (std::int32_t i = 1; i <= copy->Count(); ++i) {
    if (CResource* resource = copy->ResourceAt(i)) resource->owner = copy;
  }
  return copy;
}

CResource* CBlobList::ResourceAt(std::int32_t position) const { return static_cast<CResource*>(ItemAt(position)); }

std::int32_t CBlobList::PositionOf(FourCharCode type, std::int16_t id) const {
  for (std::int32_t i = Count(); i >= 1; --i) {
    CResource* resource = ResourceAt(i);
    if (resource && resource->type == type && resource->id == id) return i;
  }
  return 0;
}

CResource* CBlobList::FindResource(FourCharCode type, std::int16_t id) {
  CResource* resource = ResourceAt(PositionOf(ServedType(type), id));
  if (!resource) return nullptr;
  resource->cursor = 0;
  resource->owner = this;
  return resource;
}

void CBlobList::DisposeResource(FourCharCode type, std::int16_t id) {
  CResource* resource = ResourceAt(PositionOf(type, id));
  if (!resource) return;
  Remove(resource);
  resource->Dispose();
}

void CBlobList::AppendResource(CResource* resource) {
  resource->owner = this;
  Append(resource);
}

void CBlobList::RemoveAllOfType(FourCharCode type) {
  for (std::int32_t i = Count(); i >= 1; --i) {
    CResource* resource = ResourceAt(i);
    if (!resource || resource->type != type) continue;
    Remove(resource);
    resource->Dispose();
    modified = true;
  }
}

Handle CBlobList::WriteTo(std::uint32_t version) { return WriteFiltered(version, nullptr); }

Handle CBlobList::WriteSettingsTo(const FourCharCode* types) {
  static constexpr FourCharCode kNone[] = {0};
  return WriteFiltered(kSettingsVersion, types ? types : kNone);
}

// Writes the blob of every resource, or of those whose type is in types when types is set.
Handle CBlobList::WriteFiltered(std::uint32_t version, const FourCharCode* types) {
  lastError = noErr;
  Handle blob = NewHandle(kHeaderBytes);
  if (!blob || !*blob) {
    DisposeHandle(blob);
    lastError = memFullErr;
    return nullptr;
  }
  auto* header = reinterpret_cast<unsigned char*>(*blob);
  WriteBig32(header, kBlobMagic);
  WriteBig32(header + 4, version);
  WriteBig32(header + 8, 0);
  std::uint32_t written = 0;
  for (std::int32_t i = 1; i <= Count(); ++i) {
    CResource* resource = ResourceAt(i);
    if (!resource || (types && !TypeListed(types, resource->type))) continue;
    resource->owner = this;
    resource->AppendToBlob(blob);
    if (lastError != noErr) {
      DisposeHandle(blob);
      return nullptr;
    }
    ++written;
  }
  WriteBig32(reinterpret_cast<unsigned char*>(*blob) + 12, written);
  return blob;
}

OSErr CBlobList::ReadFrom(Handle blob) {
  std::uint64_t size = GetHandleSize(blob);
  if (!blob || !*blob || size < kHeaderBytes) return noErr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(*blob);
  magicRead = ReadBig32(bytes);
  std::uint32_t count = ReadBig32(bytes + 12);
  if (count > kBlobMaxRecords) return kBlobTooManyRecords;
  versionRead = std::int32_t(ReadBig32(bytes + 4));
  if (ReadBig32(bytes + 8) != 0) return kBlobBadHeader;

  // Check every record before the list changes, so that a damaged blob changes nothing.
  std::vector<RecordSpan> records;
  records.reserve(count);
  std::uint64_t at = kHeaderBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (size - at < kRecordHeaderBytes) return kBlobBadRecord;
    RecordSpan record;
    record.length = ReadBig32(bytes + at);
    record.type = ReadBig32(bytes + at + 4);
    record.id = std::int16_t(ReadBig16(bytes + at + 8));
    record.offset = at + kRecordHeaderBytes;
    if (record.type == 0 || record.length > kBlobMaxRecordBytes || size - record.offset < record.length)
      return kBlobBadRecord;
    records.push_back(record);
    at = record.offset + record.length;
  }

  for (const RecordSpan& record : records) {
    Handle data = nullptr;
    if (PtrToHand(bytes + record.offset, &data, std::int32_t(record.length)) != noErr) FatalOSError(MemError());
    CResource* resource = record.type == kParamsType ? new CParamsResource(record.type, record.id, data)
                                                     : new CResource(record.type, record.id, data);
    DisposeResource(record.type, record.id);
    AppendResource(resource);
  }
  loaded = true;
  return noErr;
}

std::uint32_t CBlobList::ContentChecksum() {
  std::uint32_t sum = 0;
  for (std::int32_t i = Count(); i >= 1; --i) {
    CResource* resource = ResourceAt(i);
    if (!IsSignedResource(resource)) continue;
    sum = SignedAdler32(sum, *resource->data, std::uint32_t(GetHandleSize(resource->data) & 0xFFFF));
  }
  return sum;
}

CResource* NewResource(CBlobList* list, FourCharCode type, std::int16_t id) {
  type = ServedType(type);
  list->DisposeResource(type, id);
  Handle data = NewHandle(0);
  if (!data || !*data) FatalOSError(MemError());
  auto* resource = new CResource(type, id, data);
  list->AppendResource(resource);
  return resource;
}

CResource* AddResourceHandle(CBlobList* list, Handle handle, FourCharCode type, std::int16_t id) {
  type = ServedType(type);
  list->DisposeResource(type, id);
  if (!handle) return nullptr;
  auto* resource = new CResource(type, id, handle);
  list->AppendResource(resource);
  return resource;
}

void AddResourceObject(CBlobList* list, CResource* resource, FourCharCode type, std::int16_t id) {
  list->DisposeResource(type, id);
  resource->type = type;
  resource->id = id;
  list->AppendResource(resource);
}

CResource* PutResource(CBlobList* list, FourCharCode type, std::int16_t id, Handle handle) {
  list->modified = true;
  CResource* resource = list->FindResource(type, id);
  if (!resource) return AddResourceHandle(list, handle, type, id);
  if (resource->data != handle) DisposeHandle(resource->data);
  resource->data = handle;
  return resource;
}

CResource* AddResourceBytes(CBlobList* list, const void* bytes, std::int32_t n, FourCharCode type,
                            std::int16_t id) {
  Handle copy = nullptr;
  if (PtrToHand(bytes, &copy, n) != noErr) FatalOSError(MemError());
  return PutResource(list, type, id, copy);
}

CResource* SetResourceByte(CBlobList* list, FourCharCode type, std::int16_t id, std::uint8_t value) {
  return AddResourceBytes(list, &value, 1, type, id);
}

std::int16_t GetResourceShort(CBlobList* list, FourCharCode type, std::int16_t id) {
  CResource* resource = list->FindResource(type, id);
  return resource ? resource->GetShort() : 0;
}

bool CopyResourceData(CBlobList* list, void* buffer, std::int32_t* length, FourCharCode type,
                      std::int16_t id) {
  CResource* resource = list->FindResource(type, id);
  if (!resource || !resource->data || !*resource->data) return false;
  std::uint64_t size = GetHandleSize(resource->data);
  if (*length < 0 || size > std::uint64_t(*length)) return false;
  std::memcpy(buffer, *resource->data, size);
  *length = std::int32_t(size);
  return true;
}

// CBlobList: a list of resources and its serialised form, the "MooM" blob (all numbers
// big-endian): magic "MooM", a kind or version word, 0, the record count, then records of
// data length, type, id, 0 and the data. Data files keep their resource maps in it;
// layouts, preferences and clipboard data use it as their container.
#pragma once

#include <cstdint>

#include "foundation/list.h"
#include "foundation/resource.h"
#include "foundation/types.h"

// Results of CBlobList::ReadFrom besides 0.
constexpr OSErr kBlobBadRecord = 997;    // a record is damaged, too long or runs past the end
constexpr OSErr kBlobTooManyRecords = 998;
constexpr OSErr kBlobBadHeader = 999;    // reserved word not 0 (a newer format)

constexpr std::uint32_t kBlobMaxRecords = 10000;
constexpr std::uint32_t kBlobMaxRecordBytes = 80000000;

// Items are CResource objects. Like every CXList, Dispose frees only the list's storage:
// an owner disposes the resources first (DisposeItems). One thread at a time.
class CBlobList : public CXList {
 public:
  CBlobList() = default;

  bool modified = false;       // data stored or resources removed by type since Init
  bool loaded = false;         // ReadFrom has read a blob
  FourCharCode magicRead = 0;  // first four bytes of the last blob read
  OSErr lastError = noErr;     // error met while writing a blob
  std::int32_t versionRead = 0;

  // Empty list (block size 3, capacity 0), modified and loaded clear.
  void Init();
  // Clones every resource; the clones belong to the copy.
  CObject* Clone() override;

  // The resource of that type and id ('PREC' is served by 'DOCI'), searching from the
  // last position; its cursor is reset to 0. Null when none.
  CResource* FindResource(FourCharCode type, std::int16_t id);
  // Removes and disposes every resource of type; sets modified when one was removed.
  void RemoveAllOfType(FourCharCode type);

  // A new handle holding the blob of the whole list, or null after an error (lastError).
  Handle WriteTo(std::uint32_t version);
  // The settings form: "BVD8" as version, only resources whose type is in types (ended
  // by 0). Null after an error.
  Handle WriteSettingsTo(const FourCharCode* types);
  // Adds the records of a blob. 0 when read (or nothing to read); otherwise one of the
  // kBlob* results, and a refused blob leaves the list as it was.
  OSErr ReadFrom(Handle blob);

  // The legacy Adler checksum that signatures of custom reports and forms once covered.
  // Kept only to verify old signatures: it skips many types and covers only the first
  // (size mod 65,536) bytes of each resource. Moves the cursor of 'CCtD' resources.
  std::uint32_t ContentChecksum();

  CResource* ResourceAt(std::int32_t position) const;  // 1-based; null outside the list

  // Removes and disposes the resource of exactly that type and id, if any.
  void DisposeResource(FourCharCode type, std::int16_t id);
  // Appends resource as a member of this list (sets its owner).
  void AppendResource(CResource* resource);

 private:
  // 1-based position of the last resource of exactly that type and id; 0 when none.
  std::int32_t PositionOf(FourCharCode type, std::int16_t id) const;
  Handle WriteFiltered(std::uint32_t version, const FourCharCode* types);
};

// A blob list for one scope: initialised when made, its resources disposed when it ends.
struct StBlobList {
  StBlobList() { list.Init(); }
  ~StBlobList() { list.DisposeItems(); }
  StBlobList(const StBlobList&) = delete;
  StBlobList& operator=(const StBlobList&) = delete;
  CBlobList list;
};

// A new resource with empty data and cursor 0, replacing any of that type and id.
CResource* NewResource(CBlobList* list, FourCharCode type, std::int16_t id);
// A new resource taking over handle as its data, replacing any of that type and id. A
// null handle only removes the old one and returns null.
CResource* AddResourceHandle(CBlobList* list, Handle handle, FourCharCode type, std::int16_t id);
// Gives resource the type (even 'PREC') and id and appends it, replacing any other.
void AddResourceObject(CBlobList* list, CResource* resource, FourCharCode type, std::int16_t id);
// Sets modified; stores handle as the data of that resource, adding it when missing.
CResource* PutResource(CBlobList* list, FourCharCode type, std::int16_t id, Handle handle);
CResource* AddResourceBytes(CBlobList* list, const void* bytes, std::int32_t n, FourCharCode type,
                            std::int16_t id);
CResource* SetResourceByte(CBlobList* list, FourCharCode type, std::int16_t id, std::uint8_t value);
// The first two bytes big-endian; 0 when missing or shorter.
std::int16_t GetResourceShort(CBlobList* list, FourCharCode type, std::int16_t id);
// Copies the whole data into buffer and its size into length. On entry length holds the
// buffer's capacity; false (nothing copied) when there is no such resource, it has no
// data or the data does not fit.
bool CopyResourceData(CBlobList* list, void* buffer, std::int32_t* length, FourCharCode type,
                      std::int16_t id);

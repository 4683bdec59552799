// Resource lists (foundation/blob_list.h) as byte strings: window definitions, blob and
// package files travel as the bytes of one "MooM" list, read and written here.
#pragma once

#include <string>

#include "foundation/blob_list.h"
#include "foundation/types.h"

// Not a resource list (no "MooM" or "InnI", or shorter than its header).
constexpr OSErr kNotAResourceList = -39;

// A resource list that owns and disposes its resources (Dispose deletes the list itself).
struct OwnedBlobList {
  CBlobList& list = *new CBlobList;
  OwnedBlobList() { list.Init(); }
  ~OwnedBlobList() {
    list.DisposeItems();
    list.Dispose();
  }
  OwnedBlobList(const OwnedBlobList&) = delete;
  OwnedBlobList& operator=(const OwnedBlobList&) = delete;
};

// Adds the resources of bytes to list: 0, kNotAResourceList or CBlobList::ReadFrom's
// errors (a refused list is left unchanged). The list's versionRead is the type word.
OSErr ReadResourceListBytes(const std::string& bytes, CBlobList& list);
// The bytes of list with type as its type word; "" when writing fails.
std::string ResourceListBytes(CBlobList& list, FourCharCode type);
// The data of a resource ("" when missing) and a new resource holding bytes.
std::string ResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id);
void PutResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id, const std::string& bytes);
// A new handle holding a copy of bytes, and the bytes of a handle.
Handle HandleFromBytes(const std::string& bytes);
std::string BytesOfHandle(Handle handle);

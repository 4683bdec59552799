// A resource: a block of bytes keyed by a four-character type and a 16-bit id, read and
// written through a cursor that keeps numbers big-endian. Resource lists (blob_list.h)
// own resources and serialise them into the "MooM" blob.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/types.h"
#include "platform/embedded_resources.h"

class CBlobList;
class CStringList;

// Owns its data handle. The cursor is the byte offset of the next read or write; readers
// never fail (past the end they give 0 or the empty string), writers append. A writer
// that would grow the data past 2 GB writes nothing; running out of memory ends the
// process (FatalOSError), as after every allocation the caller cannot do without.
class CResource : public CObject {
 public:
  CResource() = default;
  CResource(FourCharCode type, std::int16_t id, Handle data) : type(type), data(data), id(id) {}

  FourCharCode type = 0;
  Handle data = nullptr;   // the resource's bytes; its size is the resource's length
  std::int16_t id = 0;
  std::int32_t cursor = 0;  // 32 bits, so that data past 32 KB stays readable and writable
  CBlobList* owner = nullptr;  // the list the resource belongs to, or null

  void Dispose() override;    // frees data, deletes the resource
  CObject* Clone() override;  // a copy with its own copy of data, same owner
  ~CResource() override = default;

  // Readers: each reads at the cursor and advances past what it read.
  std::uint8_t GetByte();
  std::int16_t GetShort();
  std::int32_t GetLong();
  void GetPString(Str255 out);  // a string running past the end gives "" and leaves the cursor
  std::uint32_t GetRGB();      // red in the low byte, then green, then blue

  // Writers: each grows data by the value's size, writes at the cursor and advances.
  void PutByte(std::uint8_t value);
  void PutShort(std::int16_t value);
  void PutLong(std::int32_t value);
  std::int16_t PutPString(ConstStr255Param text);  // returns length + 1
  void PutBytes(const void* bytes, std::int32_t n);

  // Appends the resource as one blob record to the end of blob. A resource without data
  // is written as an empty record. On failure the owner's lastError is set and nothing
  // is written.
  void AppendToBlob(Handle blob);

 private:
  // Room for n bytes at the cursor, growing data at its end; null when it cannot grow.
  unsigned char* PrepareWrite(std::int32_t n);
  // The n bytes at the cursor, or null when they lie past the end of data.
  const unsigned char* ReadSpan(std::int32_t n) const;
};

// Made for every 'PARM' resource (report parameter blocks) read from a blob.
class CParamsResource : public CResource {
 public:
  using CResource::CResource;
};

// A new handle holding a copy of a resource compiled into the program; null when resource
// is null or the copy cannot be made.
Handle GetResourceHandle(HRSRC resource);

// The string-list text of a CStringList kept as resource data: the count as decimal
// digits, a zero byte, then each string as a length byte and its bytes.
// A new handle holding the text of list in *out (an item without text is written empty);
// false with *out null when the list has more than 32,767 items or memory runs out.
bool StringListWriteTo(const CStringList* list, Handle* out);
// Appends the strings of a string-list text through list->AppendText, stopping at the
// first empty string; a null handle adds nothing. A text that is malformed or runs past
// its end adds nothing and gives false.
bool StringListReadFrom(Handle text, CStringList* list);

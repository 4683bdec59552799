// Lookups over the document schema: tables by name, and the value of one field of the
// record that a code names (the engine of the script function Lookup). Field lookups by
// name and the Colour field of a table are the schema's own (storage/schema.h). Secret
// fields of the Login table are answered only to callers allowed to read them.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "storage/schema.h"

// The number of the first table of the current schema whose name equals name (ASCII
// letters without case, lengths equal), or -1.
std::int16_t FindTableByName(ConstStr255Param name);

// False on its first two calls in a process; from then on true exactly when the open
// document is a server document (its code lookup cache answers descriptions).
bool UseCodeCacheForLookup();
// Tests: the next two calls answer false again.
void ResetCodeCacheForLookup();

// Joins the four 256-byte chunks of a chunked long text (1024 bytes, in place) into one
// text and returns its length. A text of 256 bytes or more is written back in place as
// zero-terminated text; a shorter one stays in chunk form (a Str255 in the first chunk).
std::int16_t FlattenChunkedText(unsigned char* text);

// Fills buffer (bufferLength bytes, which the caller clears first) with the stored bytes
// of the field of the record of the table that the code names (each table has its own
// key and form: codes, numbers, "kind/name" off-ledger codes, the newest Log entry of a
// kind), and returns the buffer's first byte; the Payments counts return 4, a flattened
// Transaction long text and a non-text JobSheet field their length. Nothing is written
// past bufferLength, and a text cut to fit stays a whole Str255. When no record is found
// the buffer stays as the caller set it (except the Transaction form, which writes "-2"
// for field 0). A secret field that the caller may not read comes back empty (all zero
// bytes).
std::int16_t LookupRecordByCode(std::int16_t table, std::int16_t field, ConstStr255Param code, void* buffer,
                                std::int16_t bufferLength);

// The summary line that the code lookup cache of a server document keeps for a code (the
// list views' cache, installed when they load it); null, or no line, gives the empty text.
using CodeCacheLookupHook = void (*)(std::int16_t table, ConstStr255Param code, StringPtr summary);
extern CodeCacheLookupHook gLookupCodeInCache;
// The list views install their cache's lookup as they are installed; null removes it.
void InstallCodeCacheLookup(CodeCacheLookupHook lookup);

// ---- Secret fields

// True for the fields whose values are answered to expressions only when
// MayReadSecretFields() holds: Login.Password and Login.Privileges. Stored values are
// unchanged; only what a reader is given.
bool IsSecretField(std::int16_t table, std::int16_t field);

// Whether the running code may read secret fields: installed by the subsystems that know
// (an administrator logged in, an elevated script handler running). Null answers false.
using MayReadSecretFieldsHook = bool (*)();
// Installs hook (null: none); answers the one it replaces.
MayReadSecretFieldsHook SetMayReadSecretFieldsHook(MayReadSecretFieldsHook hook);
bool MayReadSecretFields();

// Installs a hook for a scope and puts the previous one back.
class StMayReadSecretFields {
 public:
  explicit StMayReadSecretFields(MayReadSecretFieldsHook hook) : mSaved(SetMayReadSecretFieldsHook(hook)) {}
  ~StMayReadSecretFields() { SetMayReadSecretFieldsHook(mSaved); }
  StMayReadSecretFields(const StMayReadSecretFields&) = delete;
  StMayReadSecretFields& operator=(const StMayReadSecretFields&) = delete;

 private:
  MayReadSecretFieldsHook mSaved;
};

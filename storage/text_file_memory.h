// CMemTextFile: the text-file interface over a handle in memory, so that text can be
// parsed or produced without a file. Lines are read and written under the same rules as
// CTextFile's; nothing touches the disk.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "storage/text_file.h"

// Owns its handle (freed with the object). A handle that is empty when attached puts the
// file in output mode for good: the handle keeps spare room beyond the text, which ends
// at textEnd (the furthest byte written). A handle that held data is read, and writes
// are appended to its end. One thread.
class CMemTextFile : public CTextFile {
 public:
  CMemTextFile() = default;
  ~CMemTextFile() override;

  // Frees the handle, then as the text file.
  void Dispose() override;
  // A copy with its own copy of the handle.
  CObject* Clone() override;
  // The mark goes back to 0; nothing else.
  OSErr Close() override;
  // "<Text>".
  void GetDisplayName(StringPtr name) override;
  // Empty: a memory text has no extension.
  std::string GetExtension() override;
  // A broken invariant: memory text files cannot be cut.
  OSErr SetLength(std::uint32_t length) override;
  // The length of the text (in output mode without the spare room).
  OSErr GetEOF(std::uint32_t* length) override;
  // Mode 0 absolute, 1 relative; another mode is a broken invariant. A position before
  // the start is refused with kPositionErr.
  OSErr SetMark(std::int64_t offset, std::int16_t mode) override;
  OSErr GetMark(std::uint32_t* position) override;
  // The whole text, zero bytes included; in output mode the handle is first cut to the
  // text (dropping its spare room).
  OSErr ReadAllToString(std::string& text) override;
  // The whole text into *data (resized, or a new handle when null); the mark ends at the
  // end of the text. Output mode cuts the handle first as ReadAllToString does.
  OSErr ReadAll(Handle* data) override;
  // Copies from the mark, cut short at the end of the text without an error; -39 when
  // the mark is at or beyond the end. lfToCr applies as for files.
  OSErr ReadSome(void* buffer, std::uint32_t count) override;
  // Output mode: the bytes go to the mark, the handle growing ahead by 200 to 60,000
  // bytes. Otherwise they are appended to the data. The mark ends after them; -108 when
  // memory is short (the handle has then lost its data, as SetHandleSize frees it).
  OSErr WriteSome(const void* bytes, std::uint32_t count) override;
  // No effect: memory needs no buffer.
  void SetBufferSize(std::int32_t size) override;
  std::int32_t ReadLine(char* buffer, std::int32_t maximum, std::uint8_t delimiter) override;
  std::int32_t ReadPreviousLine(char* buffer, std::int32_t maximum, std::uint8_t delimiter,
                                std::uint32_t* start) override;
  // As CTextFile::WriteLine (a CR delimiter always gets its LF); in output mode the handle
  // grows ahead by 400 to 600,000 bytes. -108 when memory is short.
  OSErr WriteLine(const char* text, std::int32_t length, std::uint8_t delimiter) override;
  // A copy of the text; null when there is no data.
  Handle GetContents() override;

  // Init, then takes the handle as the file's data (the object will free it; a previous
  // one is freed). The mark goes to 0; an empty or null handle selects output mode.
  void SetHandle(Handle handle);
  // The data handle (still owned by the object).
  Handle GetHandle() const { return data; }
  bool IsOutputMode() const { return growable; }

 private:
  // The end of the text: textEnd in output mode, else the handle's size.
  std::uint32_t TextLength() const;
  // Places count bytes (head, then tail) at the mark in output mode or at the end of the
  // data otherwise, growing the handle by at least minimumAhead and at most maximumAhead.
  OSErr Put(const char* head, std::uint32_t headCount, const char* tail, std::uint32_t tailCount,
            std::uint64_t minimumAhead, std::uint64_t maximumAhead);
  // Output mode: cuts the handle to the text.
  void DropSpareRoom();

  std::uint32_t mark = 0;
  Handle data = nullptr;   // owned
  bool growable = false;   // output mode
  std::uint32_t textEnd = 0;
};

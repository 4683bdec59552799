// CLineScanner: tab-separated lines of up to 2,000 bytes, their tokens, and tokens parsed
// through the schema into record fields.
#include <cstring>

#include "foundation/encodings.h"
#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/text_scanner.h"

Handle LastBadToken = nullptr;

namespace {

const ProcessStateReset kResetLastBadToken([] {
  DisposeHandle(LastBadToken);
  LastBadToken = nullptr;
});

constexpr std::int32_t kTokenMax = 255;

// Replaces LastBadToken by the bytes (cut to a Str255 on a character boundary).
void SetLastBadToken(const char* bytes, std::int32_t count) {
  Str255 token;
  const std::size_t kept = UTF8CutLength(reinterpret_cast<const unsigned char*>(bytes),
                                         std::size_t(count < kTokenMax ? count : kTokenMax));
  token[0] = static_cast<unsigned char>(kept);
  std::memcpy(token + 1, bytes, kept);
  DisposeHandle(LastBadToken);
  LastBadToken = NewString(token);
}

}  // namespace

CLineScanner::~CLineScanner() { DisposePtr(lineBuffer); }

CObject* CLineScanner::Clone() {
  auto* copy = new CLineScanner(*this);
  if (lineBuffer) {
    copy->lineBuffer = NewPtr(kLineScannerLineMax + 1);
    if (!copy->lineBuffer) FatalOSError(MemError());
    std::memcpy(copy->lineBuffer, lineBuffer, kLineScannerLineMax + 1);
  }
  return copy;
}

void CLineScanner::Open(CTextFile* textFile) {
  file = textFile;
  const bool fresh = !lineBuffer;
  if (fresh) lineBuffer = NewPtrClear(kLineScannerLineMax + 1);
  if (!lineBuffer) FatalOSError(MemError());
  fileLength = 0;
  file->GetEOF(&fileLength);
  position = 0;
  lineCount = 0;
  lineLength = 0;
  tokenPos = 0;
  delimiter = DetectLineDelimiter(file, lineBuffer, kLineScannerLineMax, fresh);
}

std::int32_t CLineScanner::NextLine() {
  std::int32_t n = file->ReadLine(lineBuffer, kLineScannerLineMax, delimiter);
  if (n < 0) {
    ReportOSError(OSErr(n));
    lineLength = 0;
    return kScanReadError;
  }
  if (n == kLineScannerLineMax) {
    lineLength = 0;
    return kScanLineTooLong;
  }
  // Every field, the last included, ends with a tab: the line end becomes one, and a
  // last line without a line end gets one.
  if (n == 0 || std::uint8_t(lineBuffer[n - 1]) != delimiter) ++n;
  lineBuffer[n - 1] = '\t';
  lineLength = n;
  ++lineCount;
  tokenPos = 0;
  return kScanOK;
}

std::int32_t CLineScanner::ReadToken(StringPtr out, std::int32_t maximum, bool upper) {
  out[0] = 0;
  if (tokenPos >= lineLength) return kScanOK;
  const std::int32_t m = maximum < 0 ? 0 : (maximum > kTokenMax ? kTokenMax : maximum);
  const char* token = lineBuffer + tokenPos;
  const std::int32_t left = lineLength - tokenPos;
  std::int32_t k = 0;
  while (k < m && k < left && token[k] != '\t') ++k;
  std::int32_t status = kScanOK;
  if (k < left && token[k] == '\t') {
    tokenPos += k + 1;
  } else {
    // Too long: the rest of the token is skipped whole (a scan stopping inside it would
    // hand its tail out as the next field).
    std::int32_t stop = k;
    while (stop < left && token[stop] != '\t') ++stop;
    SetLastBadToken(token, stop);
    tokenPos += stop + 1;
    status = kScanTokenTooLong;
  }
  std::size_t kept = std::size_t(k);
  if (status == kScanTokenTooLong) kept = UTF8CutLength(reinterpret_cast<const unsigned char*>(token), kept);
  out[0] = static_cast<unsigned char>(kept);
  std::memcpy(out + 1, token, kept);
  if (upper) {
    PStrToUpper(out);
    SpacesToUnderscores(out);
  }
  return status;
}

std::int32_t CLineScanner::ReadField(void* recordData, const FieldDescriptor& field, bool upper) {
  const std::int32_t maximum = field.type == kTextField ? field.length - 1 : kTokenMax;
  Str255 token;
  std::int32_t status = ReadToken(token, maximum, upper);
  const bool acceptsCut = status == kScanTokenTooLong && (field.flags & kFieldTruncatable) != 0;
  if (status != kScanOK && !acceptsCut) return status;
  // The record header (Slot, SequenceNumber, ...) is not part of record data.
  if (field.offset < kRecordHeaderBytes ||
      !schm_scan(field, token, static_cast<char*>(recordData) + (field.offset - kRecordHeaderBytes))) {
    SetLastBadToken(reinterpret_cast<const char*>(token + 1), token[0]);
    return kScanValueRefused;
  }
  return kScanOK;
}

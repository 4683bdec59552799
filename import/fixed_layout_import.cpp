/*
 * Goes over a source of tab-separated lines with one scanner, first with mPass 0, then with mPass
 * 1 when the first pass counted no error and the result asks for the import. OpenFixedLayout must
 * come before Run, which needs the source and scanner it sets. For each line a pass clears the
 * shared record, lets the subclass's ReadColumns fill it, and calls ImportRecord only when no
 * column failed. Both passes take the same steps, so mPass is what tells checking from writing.
 */
#include "import/fixed_layout_import.h"

#include <string_view>

#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/text_file.h"
#include "storage/text_scanner.h"
#include "storage/transaction_kinds.h"

namespace {

// Sets ^0, ^1 and ^3 for the message that the caller reports right after; ^2 is passed as null.
void Param(const std::string& p0, const std::string& p1, const std::string& p3) {
  Str255 a, b, d;
  StringToPStr(p0, a);
  StringToPStr(p1, b);
  StringToPStr(p3, d);
  ParamText(a, b, nullptr, d);
}

// A line of nothing but blanks and line-end bytes (the closing tab aside).
bool IsBlankLine(const CLineScanner& lines) {
  // Tabs between columns count as blank too, so a line of empty columns is passed over; a length
  // of 0 or 1 never enters the loop.
  for (std::int32_t i = 0; i + 1 < lines.lineLength; ++i) {
    const char c = lines.lineBuffer[i];
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') return false;
  }
  return true;
}

// Whether the bytes hold nothing but blanks and the tab that ends a column.
bool IsBlankText(std::string_view bytes) { return bytes.find_first_not_of(" \t\r\n") == bytes.npos; }

}  // namespace

CFixedLayoutImport::CFixedLayoutImport(std::int16_t table) : CImport(table) {}

CFixedLayoutImport::~CFixedLayoutImport() = default;

void CFixedLayoutImport::OpenFixedLayout(CTextFile* source) {
  mSource = source;
  mLines.reset(new CLineScanner);
  SetUpParser();
}

bool CFixedLayoutImport::Run(ImportResult& result) {
  mErrorLog.reset();
  mErrorLogPath.clear();
  mErrorLogFailed = false;
  if (!Admit(result)) return false;
  std::int32_t errors = 0;
  mPass = 0;
  if (!RunFixedPass(errors) || errors > 0) {
    result.reserved = 1;
    mErrorLog.reset();
    return false;
  }
  if (!result.importAfterCheck) return true;
  const std::uint32_t firstNew = mSelection->NextSequenceNumber();
  mPass = 1;
  bool read = false;
  {
    StSessionTransaction transaction(kTransImportInformation);
    read = RunFixedPass(errors);
    if (read && errors == 0) EndImport();
  }
  // The new numbers run from firstNew up to but not including next: 41 before and 44 after mean 41
  // to 43.
  const std::uint32_t next = mSelection->NextSequenceNumber();
  if (next > firstNew) {
    result.firstNewSequence = firstNew;
    result.nextSequence = next;
  }
  if (result.created + result.updated > 0) AnnounceChanges();
  mErrorLog.reset();
  return read && errors == 0;
}

// True only says that the pass reached its end: errors up to the limit still give true, so Run
// tests both.
bool CFixedLayoutImport::RunFixedPass(std::int32_t& errors) {
  errors = 0;
  mLines->Open(mSource);
  mSource->SetMark(0, 0);
  mLine = 0;
  BeginPass();
  bool read = true;
  for (;;) {
    std::uint32_t mark = 0;
    if (mSource->GetMark(&mark) != noErr || mark >= mLines->fileLength) break;
    ++mLine;
    const std::int32_t status = mLines->NextLine();
    if (status != kScanOK) {
      // A line the scanner cannot hold: nothing after it can be trusted to be split right.
      if (status == kScanLineTooLong) ReportError(mLine, kMsgRecordTooLong);
      ++errors;
      read = false;
      break;
    }
    if (IsBlankLine(*mLines)) continue;
    // A short line would otherwise keep values of the line before.
    ClearRecord();
    std::int32_t lineErrors = ReadColumns();
    if (lineErrors == 0) lineErrors = ImportRecord();
    errors += lineErrors;
    // The limit itself is still allowed: with a limit of 20, the 21st error ends the pass.
    if (errors > ErrorLimit()) {
      mResult->tooManyErrors = 1;
      read = false;
      break;
    }
  }
  EndPass();
  return read;
}

std::int32_t CFixedLayoutImport::ReadColumn(std::int16_t field, bool upper) {
  const FieldDescriptor& descriptor = mRecord->Field(field);
  // Kept before the read moves tokenPos, so that the column's own bytes can be looked at again for
  // the date test.
  const std::int32_t start = mLines->tokenPos;
  std::int32_t status = mLines->ReadField(mRecord->RecordData(), descriptor, upper);
  // The date reader takes any text, reading what it cannot as no date or as a date made of
  // the defaults of its parts: a column that holds text but no date is refused.
  if (status == kScanOK && (descriptor.type == kDateField || descriptor.type == kDateTimeField)) {
    const std::string_view token(mLines->lineBuffer + start, std::size_t(mLines->tokenPos - start));
    if (!IsBlankText(token) && (RawField32(*mRecord, field) == 0 || token.find_first_of("0123456789") == token.npos))
      status = kScanValueRefused;
  }
  if (status == kScanOK) {
    NoteAssigned(field);
    return 0;
  }
  Param({}, {}, PStrToString(descriptor.name));
  ReportError(mLine, status == kScanTokenTooLong ? kMsgFieldTooLong : kMsgBadFieldType);
  return 1;
}

std::int32_t CFixedLayoutImport::ReadTextColumn(std::string& text, std::int32_t maximum, bool upper,
                                                const char* what) {
  // The text is handed back even when the column is refused, and a status other than kScanOK is
  // reported as too long.
  Str255 token;
  const std::int32_t status = mLines->ReadToken(token, maximum, upper);
  text = PStrToString(token);
  if (upper)
    for (char& c : text)
      if (c == '@') c = '_';
  if (status == kScanOK) return 0;
  Param({}, {}, what);
  ReportError(mLine, kMsgFieldTooLong);
  return 1;
}

void CFixedLayoutImport::ReportLine(std::int16_t message, const std::string& p0, const std::string& p1) {
  Param(p0, p1, {});
  ReportError(mLine, message);
}

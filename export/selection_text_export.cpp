/*
 * Writes a selection of records as tab-separated text by two routes. ExportSelectionAsText writes
 * each field of a range of records through GenericFieldValue; RunTableExport sorts, writes a
 * header and lets a caller's function build the lines. Both empty the file, may hand the work to
 * the server, and otherwise load record after record, collect cleaned values in CExportLine and
 * close the file. GenericFieldValue masks values itself, while RunTableExport leaves masking to
 * its writer. After an error the generic route deletes the file; the table route keeps what was
 * written.
 */
#include "export/selection_text_export.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "documents/document_hooks.h"
#include "export/export_file.h"
#include "export/export_text.h"
#include "export/spooled_export.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/schema.h"
#include "storage/text_file.h"

namespace {

// Key 0 of every table is its slot; the first key proper (the code) is key 1.
constexpr std::int16_t kFirstKey = 1;
// Characters of a card number left visible.
constexpr std::size_t kCardDigitsShown = 4;

// A short text or code of one control character is written as "0" and its code.
bool IsControlCharacterText(const std::string& text) {
  // Without the cast, a byte above 127 would be negative where char is signed and would pass as a
  // control character.
  return text.size() == 1 && static_cast<unsigned char>(text[0]) < 32;
}

// Opens the file for reading and writing when it is closed, and empties it.
OSErr OpenEmptied(CTextFile& file) {
  if (!file.IsOpen()) {
    const OSErr opened = file.Open(GENERIC_READ | GENERIC_WRITE);
    if (opened != noErr) return opened;
  }
  // Without this, a shorter export over a longer old file would leave the old tail behind.
  return file.SetLength(0);
}

int gInteractiveExports = 0;  // StInteractiveExport levels open

// The progress of one run: shown for large selections, on a server and for interactive
// exports, with Stop.
class StExportProgress {
 public:
  explicit StExportProgress(std::int32_t count)
      : mShown(count > kExportProgressThreshold || gInteractiveExports > 0 || DocumentHooks().IsServerClient()) {
    // Decided once per run: a count of 3000 shows nothing by itself, 3001 does. The destructor
    // relies on the same flag to match EndProgress with StartProgress.
    if (!mShown) return;
    StartProgress(kExportingProgressMessage, count, 0);
    // More than one level after StartProgress means that an outer operation owns the bar.
    // StepAndStopped then leaves the bar alone but still reports Stop.
    mNested = gProgress && gProgress->mNesting > 1;
    if (gProgress) gProgress->mStoppable = true;
  }
  ~StExportProgress() {
    if (mShown) EndProgress();
  }
  // A copy would call EndProgress twice for one StartProgress.
  StExportProgress(const StExportProgress&) = delete;
  StExportProgress& operator=(const StExportProgress&) = delete;
  // Advances the bar; true when the user pressed Stop.
  bool StepAndStopped() {
    if (!mShown || !gProgress) return false;
    if (!mNested) StepProgress();
    return gProgress->mStop;
  }

 private:
  bool mShown;
  bool mNested = false;
};

// Lines end in CR LF, or in LF alone when the file is switched to LF line ends.
OSErr WriteExportLine(CTextFile& file, const std::string& line) {
  return file.WriteLine(line.data(), std::int32_t(line.size()), file.lfLineEnds ? '\r' : kLineEndCRLF);
}

}  // namespace

// A count rather than a flag: when an inner object ends, 2 drops to 1 and the outer one still
// makes exports interactive.
StInteractiveExport::StInteractiveExport() { ++gInteractiveExports; }
StInteractiveExport::~StInteractiveExport() { --gInteractiveExports; }

// The text passes through a Str255, so at most 255 bytes come back. StoredFieldText takes another
// way for long texts for that reason.
std::string FieldDisplayText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  record.GetFieldText(field, text);
  return PStrToString(text);
}

std::string StoredFieldText(CRecord& record, std::int16_t field) {
  return CRecord::IsLongTextField(record.Field(field)) ? record.GetFieldString(field) : FieldDisplayText(record, field);
}

std::string PrintedNumber(const char* format, double value) {
  char text[64];
  // The format must take exactly one double. Output longer than 63 characters is cut to fit the
  // buffer.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// An empty value still adds its TAB, which keeps the later columns in place.
void CExportLine::Add(std::string_view value) {
  mText += CleanTabValue(value);
  mText += '\t';
}

// Removes one TAB only, so an empty last value keeps its column: "a" and "" build "a\t\t", which
// becomes "a\t".
std::string CExportLine::WithoutFinalTab() const {
  return mText.empty() ? mText : mText.substr(0, mText.size() - 1);
}

// Changes the value in place. A secret field becomes empty but keeps its column. For a card number
// the bytes are counted, not the digits: 16 characters become 12 stars and the last four, and a
// value of four or fewer stays as it is.
void MaskSecretValue(std::int16_t table, std::int16_t field, std::string& value) {
  if (IsSecretField(table, field) && !MayReadSecretFields()) {
    value.clear();
    return;
  }
  if (table == kNameTable && field == NameFields::CreditCardNum && value.size() > kCardDigitsShown)
    value = std::string(value.size() - kCardDigitsShown, '*') + value.substr(value.size() - kCardDigitsShown);
}

// The record must be attached to a selection that stands on it, since slot and sequence number are
// read from there. Fields 0 to 3 are handled by number, before their type is looked at.
bool GenericFieldValue(CRecord& record, std::int16_t field, std::string& value) {
  CSelection& selection = *record.Selection();
  const FieldDescriptor& descriptor = record.Field(field);
  switch (field) {
    case 0:
      value = std::to_string(selection.CurrentSlot());
      return true;
    case 1:
      value = std::to_string(selection.CurrentSequenceNumber());
      return true;
    case 2:
      value = FieldDisplayText(record, field);
      return true;
    case 3:
      return false;
    default:
      break;
  }
  switch (descriptor.type) {
    case kLongField:
      // The raw value is unsigned; the cast brings the sign back, so 0xFFFFFF06 is written as
      // -250.
      value = std::to_string(std::int32_t(RawField32(record, field)));
      break;
    case kDateField:
    case kDateTimeField:
    case kFourCharField:
      value = FieldDisplayText(record, field);
      break;
    case kShortField:
    case kBooleanField:
      value = std::to_string(std::int16_t(RawField16(record, field)));
      break;
    case kTwoCharField: {
      const std::uint16_t code = RawField16(record, field);
      // One byte below 32 is enough to write the whole code as a number: 0x4101 gives "016641",
      // while 0x4341 gives "CA".
      if ((code >> 8) < 32 || (code & 0xFF) < 32) {
        value = "0" + std::to_string(code);
      } else {
        value = FieldDisplayText(record, field);
      }
      break;
    }
    case kMoneyField:
      value = PrintedNumber("%1.2f", record.GetNumber(field));
      break;
    case kDoubleField:
    case kFloatField:
      value = PrintedNumber("%f", record.GetNumber(field));
      break;
    case kCharField:
    case kTextField:
      value = StoredFieldText(record, field);
      // Done before the line is cleaned, which would turn a lone TAB into a blank or drop a lone
      // LF. As "09" or "010" it can still be told apart.
      if (IsControlCharacterText(value)) value = "0" + std::to_string(int(static_cast<unsigned char>(value[0])));
      break;
    case kByteField: {
      unsigned char bytes[256] = {0};
      record.GetRawField(field, bytes);
      value = std::to_string(int(bytes[0]));
      break;
    }
    default:
      return false;
  }
  // Masking works on the finished text, so it comes after the switch.
  MaskSecretValue(record.TableNumber(), field, value);
  return true;
}

std::string ColumnHeadingsLine(std::int16_t table) {
  const TableDescriptor& descriptor = CurrentSchema().tables[table];
  std::string line;
  for (std::int16_t field = 0; field < descriptor.fieldCount; ++field) {
    // GenericFieldValue gives field 3 no value either, so a heading here would shift the ones
    // after it.
    if (field == 3) continue;
    line += PStrToString(descriptor.fields[field].name) + "\t";
  }
  return line;
}

OSErr ExportSelectionAsText(CSelection& selection, CTextFile& file, std::int32_t start, std::int32_t limit) {
  OSErr result = OpenEmptied(file);
  // Offered only once the file is open and empty. When the server takes the export, the local loop
  // is skipped.
  if (result == noErr && SpooledTextExport(selection, file, start, limit)) {
    file.Close();
    return noErr;
  }
  Owned<CRecord> record(result == noErr ? NewRecordForTable(selection.TableNumber()) : nullptr);
  if (record) {
    record->AttachSelection(&selection);
    selection.GoToFirst();
    const ExportRange range = ClampExportRange(selection.Count(), start, limit);
    for (std::int32_t position = range.start; position < range.start + range.count && result == noErr; ++position) {
      if (!record->LoadAt(position)) continue;
      CExportLine line;
      const std::int16_t fields = record->Table()->fieldCount;
      for (std::int16_t field = 0; field < fields; ++field) {
        std::string value;
        if (GenericFieldValue(*record, field, value)) line.Add(value);
      }
      result = WriteExportLine(file, line.WithFinalTab());
    }
  }
  // Closed after a failed write too. A failure that shows only on closing becomes the result, but
  // does not replace an earlier error.
  const OSErr closed = file.Close();
  if (result == noErr) result = closed;
  if (result != noErr) {
    LogMessage("[ERROR] error writing to file %d", int(result));
    file.Delete();
  }
  return result;
}

OSErr RunTableExport(CSelection& selection, CTextFile* file, const TableExportLayout& layout,
                     const RecordLinesWriter& writeRecord) {
  if (!file) {
    LogMessage("[ERROR] no file to export to");
    return kExportStopped;
  }
  StExportProgress progress(selection.Count());
  OSErr result = OpenEmptied(*file);
  if (result == noErr && layout.offerToServer && SpooledTableExport(selection, *file, layout.serverFlags)) {
    file->Close();
    return noErr;
  }
  Owned<CRecord> record(result == noErr ? NewRecordForTable(selection.TableNumber()) : nullptr);
  // Open errors are already in result, so this covers only a record that could not be made.
  if (result == noErr && !record) result = memFullErr;
  if (result == noErr) {
    record->AttachSelection(&selection);
    // Must come before GoToFirst, so that the loop walks the sorted order.
    if (layout.sortByFirstKey) selection.SortByKey(kFirstKey, kDirectionAscending);
    if (!layout.header.empty()) {
      CExportLine header;
      for (const std::string& name : layout.header) header.Add(name);
      result = WriteExportLine(*file, header.WithoutFinalTab());
    }
    std::vector<CExportLine> lines;
    for (selection.GoToFirst(); result == noErr && !selection.EndSelection(); selection.NextRecord()) {
      if (record->ReadCurrent() != noErr) continue;
      // The vector is reused; without this the previous record's lines would be written again.
      lines.clear();
      writeRecord(*record, lines);
      for (const CExportLine& line : lines) {
        if (result == noErr) result = WriteExportLine(*file, line.WithoutFinalTab());
      }
      // Asked after the lines of a record are written, so Stop does not cut a record with several
      // lines in half. A write error takes precedence over Stop.
      if (result == noErr && progress.StepAndStopped()) result = kExportStopped;
    }
  }
  const OSErr closed = file->Close();
  if (result == noErr) result = closed;
  return result;
}

#include "documents/document_dump_load.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "accounting/tax_table.h"
#include "documents/data/dump_text_list_table.h"
#include "documents/document_dump_reader.h"
#include "documents/document_signing_key.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/money.h"
#include "foundation/param_text.h"
#include "platform/progress.h"
#include "platform/tsv_table.h"
#include "records/generic_record.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/field_codec.h"
#include "storage/file_system.h"
#include "storage/record_file.h"
#include "storage/superblock.h"

using documents_data::kDumpTextListTable;

namespace {

constexpr std::size_t kDumpPiece = 65536;
// Items of the general-data text list held as bytes, in hexadecimal (0-based).
constexpr std::int32_t kPasswordHashItem = 1;
constexpr std::int32_t kGuidItem = 49;

// The calendar digits "YYYYMMDD[hhmmss]" as a date; missing parts are 0.
std::uint32_t ParseDumpDate(const std::string& text) {
  int parts[6] = {0, 0, 0, 0, 0, 0};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  std::size_t at = 0;
  for (int p = 0; p < 6 && at < text.size(); ++p) {
    for (int d = 0; d < widths[p] && at < text.size(); ++d, ++at) {
      if (!std::isdigit(static_cast<unsigned char>(text[at]))) return 0;
      parts[p] = parts[p] * 10 + (text[at] - '0');
    }
  }
  if (parts[0] == 0 && parts[1] == 0 && parts[2] == 0) return 0;
  DateFields fields;
  fields.year = parts[0];
  fields.month = parts[1];
  fields.day = parts[2];
  fields.hour = parts[3];
  fields.minute = parts[4];
  fields.second = parts[5];
  return FieldsToDate(fields);
}

// "[-]units[.cents]" as whole hundredths, exactly; false for anything else.
bool ParseCents(const std::string& text, std::int64_t* cents) {
  const char* p = text.c_str();
  const bool negative = *p == '-';
  if (negative) ++p;
  std::int64_t units = 0;
  int digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
    if (units > kMoney48Max / 10) return false;
    units = units * 10 + (*p - '0');
  }
  int hundredths = 0;
  if (*p == '.') {
    ++p;
    for (int d = 0; d < 2; ++d) {
      hundredths *= 10;
      if (std::isdigit(static_cast<unsigned char>(*p))) hundredths += *p++ - '0';
    }
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  if (*p != 0 || digits == 0) return false;
  const std::int64_t value = units * 100 + hundredths;
  *cents = negative ? -value : value;
  return true;
}

// An IEEE number's bits, little-endian, as a double or float field holds them.
template <typename Bits, typename Number>
void PutFloatingPoint(unsigned char* bytes, Number value) {
  static_assert(sizeof(Bits) == sizeof(Number));
  Bits bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  if constexpr (sizeof(Bits) == 8) {
    WriteLittle64(bytes, bits);
  } else {
    WriteLittle32(bytes, bits);
  }
}

// The sink that writes what the reader finds into the open document.
class CDocumentDumpLoader : public MDumpSink {
 public:
  ~CDocumentDumpLoader() override { DropTable(); }

  void GeneralItem(DumpGroup group, std::int32_t position, const std::string& text) override {
    CGlobal& globals = *gGlobal;
    const long number = std::strtol(text.c_str(), nullptr, 10);
    // Items past a group's capacity have no place in this document's general data.
    switch (group) {
      case DumpGroup::kLongs:
        if (position < kGlobalLongCount) globals.SetLong(position, std::int32_t(number));
        break;
      case DumpGroup::kShorts:
        if (position < kGlobalShortCount) globals.SetShort(position, std::int16_t(number));
        break;
      case DumpGroup::kBooleans:
        if (position < kGlobalBooleanCount) globals.Area(kBooleansArea)[position] = std::uint8_t(number);
        break;
      case DumpGroup::kChars:
        if (position < kGlobalCharCount) globals.SetChar(position, std::uint8_t(number));
        break;
      case DumpGroup::kDoubles:
        if (position < kGlobalDoubleCount) globals.SetDouble(position, std::strtod(text.c_str(), nullptr));
        break;
      case DumpGroup::kStrings:
        if (position < std::int32_t(kDumpTextListTable.rows)) StoreText(position, text);
        break;
    }
  }

  void CompanyField(const std::string& element, const std::string& text) override {
    const GlobalTextSlot* slot = FindGlobalTextSlot(element);
    if (slot && !slot->variable.empty() && slot->capacity >= 2) gGlobal->SetText(slot->name, text);
  }

  void PeriodValue(const std::string& name, std::int32_t position, const std::string& text) override {
    PeriodBlock& block = gGlobal->Periods();
    const std::uint32_t value = std::uint32_t(std::strtoul(text.c_str(), nullptr, 10));
    if (name == "numPeriods") block.PeriodsPerYear = std::int16_t(value);
    if (name == "currPeriod") block.CurrentPeriod = std::int16_t(value);
    if (name == "numClosed") block.ClosedCount = std::uint8_t(value);
    if (name == "numOpen") block.OpenCount = std::uint8_t(value);
    if (name == "keepSameNumUnlocked") block.KeepUnlockedCount = std::uint8_t(value);
    if (name == "numLocked") block.LockedCount = std::uint8_t(value);
    if (name == "period_names" && position < kMaxPeriodsPerYear) {
      auto& slot = block.PeriodNames[std::size_t(position)];
      slot.fill(0);
      const std::size_t length = std::min<std::size_t>(text.size(), slot.size() - 1);
      slot[0] = std::uint8_t(length);
      std::memcpy(slot.data() + 1, text.data(), length);
    }
    if (position >= kPeriodWindow) return;
    if (name == "period_opened") block.OpenedDates[std::size_t(position)] = value;
    if (name == "period_closed") block.ClosedDates[std::size_t(position)] = value;
    if (name == "period_purged") block.PurgedDates[std::size_t(position)] = value;
    if (name == "period_last_day") block.EndDates[std::size_t(position)] = value;
  }

  bool Blob(std::int32_t type, std::int16_t id, const std::vector<unsigned char>& data) override {
    // A dump never carries the signing key: one that claims to is not taken.
    if (FourCharCode(type) == kSigningKeyType) return true;
    Handle handle = NewHandle(data.size());
    if (!handle) return false;
    if (!data.empty()) std::memcpy(*handle, data.data(), data.size());
    return gFileSys->blockFile->AddResource(FourCharCode(type), id, handle) == noErr;
  }

  bool BeginRecords(std::int16_t table) override {
    DropTable();
    mFile = gFileSys->Table(table);
    // A table this document does not have: its records are read and left out.
    if (!mFile) return true;
    mTable = table;
    mSelection = NewSelection(table);
    // The dump's records replace whatever the new document started with.
    mSelection->SelectAll();
    if (mSelection->Count() > 0 && mSelection->DeleteSelection() != noErr) return false;
    mRecord = new CGenericRecord();
    mRecord->AttachSelection(mSelection);
    mHighest = 0;
    mTime = 0;
    mSequences.clear();
    return true;
  }

  void BeginRecord() override {
    if (!mRecord) return;
    mRecord->Clear();
    mSequence = 0;
  }

  void RecordField(const DumpFieldRef& ref, const std::string& value) override {
    if (!mRecord) return;
    const TableDescriptor& table = *mRecord->Table();
    const std::int16_t field = ref.number >= 0 ? ref.number : FieldNamed(table, ref.name);
    if (field < 0 || field >= table.fieldCount || field == 0 || field == 3) return;
    if (field == 1) {
      mSequence = std::uint32_t(std::strtoul(value.c_str(), nullptr, 10));
      return;
    }
    const FieldDescriptor& descriptor = table.fields[field];
    if (field == 2) {
      mTime = ParseDumpDate(value);
      return;
    }
    SetFieldFromText(field, descriptor, value);
  }

  bool EndRecord() override {
    if (!mRecord) return true;
    // A record without its SequenceNumber takes the next one after the highest so far.
    if (mSequence == 0) mSequence = std::max(mHighest, mFile->FileHdr()->lastSequenceNumber) + 1;
    if (!mSequences.insert(mSequence).second) {
      LogMessage("[ERROR] dump: SequenceNumber %u twice in table %d", mSequence, int(mTable));
      return false;
    }
    if (!PrimaryCodesAreFree()) return false;
    mHighest = std::max(mHighest, mSequence);
    mFile->SetCurrentSlot(0);
    return mFile->Write(mRecord->RecordData(), kWriteAllocate, true, mTime, mSequence) == noErr;
  }

  bool EndRecords() override {
    if (mFile && mHighest != 0) {
      std::uint32_t& last = mFile->FileHdr()->lastSequenceNumber;
      last = std::max(last, mHighest + 1);
    }
    DropTable();
    return true;
  }

 private:
  void StoreText(std::int32_t position, const std::string& text) {
    const std::string name = kDumpTextListTable.Cell(std::size_t(position), 0);
    if (position == kPasswordHashItem || position == kGuidItem) {
      // Hexadecimal of the stored bytes; a text that is not hexadecimal keeps the slot.
      std::string bytes;
      for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const std::string pair = text.substr(i, 2);
        char* end = nullptr;
        const long byte = std::strtol(pair.c_str(), &end, 16);
        if (*end != 0 || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return;
        bytes.push_back(char(byte));
      }
      gGlobal->SetText(name, bytes);
      return;
    }
    gGlobal->SetText(name, text);
  }

  static std::int16_t FieldNamed(const TableDescriptor& table, const std::string& name) {
    if (name.empty() || name.size() > 255) return -1;
    for (std::int16_t f = 0; f < table.fieldCount; ++f) {
      ConstStr255Param stored = table.fields[f].name;
      if (!stored || stored[0] != name.size()) continue;
      if (strncasecmp(reinterpret_cast<const char*>(stored + 1), name.c_str(), name.size()) == 0) return f;
    }
    return -1;
  }

  void SetFieldFromText(std::int16_t field, const FieldDescriptor& descriptor, const std::string& value) {
    unsigned char bytes[256] = {0};
    const char* text = value.c_str();
    switch (descriptor.type) {
      case kDateField:
      case kDateTimeField:
        WriteLittle32(bytes, ParseDumpDate(value));
        break;
      case kLongField:
        WriteLittle32(bytes, std::uint32_t(std::strtoll(text, nullptr, 10)));
        break;
      case kShortField:
      case kBooleanField:
        WriteLittle16(bytes, std::uint16_t(std::strtol(text, nullptr, 10)));
        break;
      case kByteField:
        bytes[0] = std::uint8_t(std::strtol(text, nullptr, 10));
        break;
      case kFourCharField:
      case kTwoCharField:
      case kCharField: {
        // The code's characters, first character in the high byte; short texts padded.
        const int width = descriptor.type == kFourCharField ? 4 : descriptor.type == kTwoCharField ? 2 : 1;
        std::uint32_t code = 0;
        for (int i = 0; i < width; ++i) code = code << 8 | (std::size_t(i) < value.size() ? std::uint8_t(value[i]) : 0);
        if (width == 4) WriteLittle32(bytes, code);
        if (width == 2) WriteLittle16(bytes, std::uint16_t(code));
        if (width == 1) bytes[0] = std::uint8_t(code);
        break;
      }
      case kMoneyField: {
        std::int64_t cents = 0;
        Money48 money{};
        if (!ParseCents(value, &cents) || !CentsToMoney(cents, money)) {
          LogMessage("[ERROR] dump: amount %s does not fit", text);
          return;
        }
        StoreMoneyValue(bytes, money);
        break;
      }
      case kDoubleField:
        PutFloatingPoint<std::uint64_t>(bytes, std::strtod(text, nullptr));
        break;
      case kFloatField:
        PutFloatingPoint<std::uint32_t>(bytes, std::strtof(text, nullptr));
        break;
      case kTextField:
        if (descriptor.length > kLongTextChunk) {
          mRecord->SetTextFromString(field, value, std::int16_t(kLongTextMax));
          return;
        }
        {
          const std::size_t capacity = std::size_t(std::max<std::int16_t>(descriptor.length, 1)) - 1;
          const std::size_t length = std::min(value.size(), capacity);
          bytes[0] = std::uint8_t(length);
          std::memcpy(bytes + 1, value.data(), length);
        }
        break;
      default:
        return;  // binary fields are not carried by the dump
    }
    mRecord->SetField(field, bytes);
  }

  // Every primary key code of the record is new to the table: a duplicate is damage in
  // the dump, refused here before the key index would meet it.
  bool PrimaryCodesAreFree() {
    const TableDescriptor& table = *mRecord->Table();
    for (std::int16_t f = kRecordHeaderFields; f < table.fieldCount; ++f) {
      const FieldDescriptor& descriptor = table.fields[f];
      if (!(descriptor.flags & kFieldPrimary) || !descriptor.IsIndexed()) continue;
      const unsigned char* value = mRecord->RecordData() + descriptor.offset - kRecordHeaderBytes;
      if (mSelection->CountKeyMatches(descriptor.keyNumber, value) > 0) {
        LogMessage("[ERROR] dump: a primary key code of table %d is there twice", int(mTable));
        return false;
      }
    }
    return true;
  }

  void DropTable() {
    if (mRecord) mRecord->Dispose();
    mRecord = nullptr;
    if (mSelection) mSelection->Dispose();
    mSelection = nullptr;
    mFile = nullptr;
    mTable = -1;
  }

  CLFile* mFile = nullptr;
  CSelection* mSelection = nullptr;
  CGenericRecord* mRecord = nullptr;
  std::int16_t mTable = -1;
  std::uint32_t mSequence = 0;
  std::uint32_t mTime = 0;
  std::uint32_t mHighest = 0;
  std::set<std::uint32_t> mSequences;
};

bool Finish(CDocumentDumpReader& reader, bool read) {
  if (!read) {
    LogMessage("[ERROR] xml error %d at %d", int(reader.ErrorCode()), int(reader.ErrorLine()));
    return false;
  }
  if (gTaxTab) gTaxTab->Load();
  return true;
}

}  // namespace

bool LoadXMLDumpBytes(const char* bytes, std::size_t count) {
  CDocumentDumpLoader loader;
  CDocumentDumpReader reader(loader);
  bool read = true;
  for (std::size_t at = 0; read && (at < count || at == 0); at += kDumpPiece) {
    const std::size_t piece = std::min(kDumpPiece, count - at);
    read = reader.Feed(bytes + at, piece, at + piece >= count);
    if (at + piece >= count) break;
  }
  return Finish(reader, read);
}

bool LoadXMLDump(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    LogMessage("[ERROR] could not open the dump %s", path.c_str());
    return false;
  }
  struct stat info {};
  const std::uint64_t length = fstat(fileno(file), &info) == 0 ? std::uint64_t(info.st_size) : 0;
  // The progress of the pieces: "Transmogrifying - Phase 2 of 2…".
  ParamText0("- Phase 2 of 2");
  StartProgress(kTransmogrifyingProgressMessage, std::int32_t(std::min<std::uint64_t>(length / kDumpPiece, INT32_MAX)), 0);
  CDocumentDumpLoader loader;
  CDocumentDumpReader reader(loader);
  std::vector<char> buffer(kDumpPiece);
  bool read = true;
  while (read) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    const bool last = got < buffer.size();
    if (last && std::ferror(file)) {
      LogMessage("[ERROR] could not read the dump %s", path.c_str());
      std::fclose(file);
      EndProgress();
      return false;
    }
    read = reader.Feed(buffer.data(), got, last);
    StepProgress();
    if (last) break;
  }
  std::fclose(file);
  EndProgress();
  return Finish(reader, read);
}

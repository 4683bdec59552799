// The local engine's sorts: by a key (the key is followed, nothing copied), by up to ten
// fields of the record or its parent, or by a computed value; the last two build the
// selection's order table from sort values gathered once per record and level.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <new>
#include <vector>

#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/sort_keys.h"
#include "records/record.h"
#include "selection/local_selection.h"
#include "selection/packed_record_reader.h"
#include "selection/sort_key_bytes.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/schema.h"

namespace {

constexpr std::uint32_t kAscending = kDirectionAscending;
constexpr std::uint32_t kDescending = kDirectionDescending;
constexpr int kMaxSortLevels = 10;
// Sort values are cut to this many bytes (a text to its first 63 characters).
constexpr std::int16_t kSortValueBytes = 64;
constexpr std::int16_t kSequenceKey = 1;
// Calculated sorts stop loading values after this long.
constexpr int kCalculatedSortBudgetMs = 5000;
// A sort reads up to this many fields of a packed record one by one, more by reading it whole.
constexpr std::size_t kFieldsUnpackedOneByOne = 3;

using Image = std::vector<unsigned char>;

// One level's values for every record of the sort, and how to compare them.
struct GatheredLevel {
  const FieldDescriptor* field = nullptr;
  std::int16_t fieldNumber = 0;
  bool parent = false;
  std::uint16_t width = 0;
  std::uint32_t direction = kAscending;
  std::vector<unsigned char> values;
};

// Checks the levels as a script may pass them: at most ten, directions 999 or 1000,
// field numbers within their table (a negative one names a field of the parent table).
// False, with the error logged, for levels that cannot be sorted by; *noParent is set when
// a parent field is asked for on a table without a parent.
bool CheckLevels(const TableDescriptor& own, const SchemaDescriptor* schema, int count, const std::int16_t* fields,
                 const std::uint32_t* directions, bool* noParent) {
  *noParent = false;
  if (count > kMaxSortLevels) {
    LogMessage("[ERROR] bad sort (%d levels)", count);
    return false;
  }
  for (int level = 0; level < count; ++level) {
    if (directions[level] != kAscending && directions[level] != kDescending) {
      LogMessage("[ERROR] bad dirn %u", unsigned(directions[level]));
      return false;
    }
    const TableDescriptor* table = &own;
    std::int32_t number = fields[level];
    if (number < 0) {
      if (own.parentTable < 0 || !schema || own.parentTable >= schema->tableCount) {
        *noParent = true;
        return false;
      }
      table = &schema->tables[own.parentTable];
      number = -number;
    }
    if (number >= table->fieldCount) {
      LogMessage("[ERROR] field out of range %d", int(fields[level]));
      return false;
    }
  }
  return true;
}

// Brings the fields into the image: its header (Slot, SequenceNumber, LastModifiedTime)
// and after it a packed record's fields decoded one by one from its packed copy when they
// are few, else the whole record read through the record file, as is any record the reader
// does not find. False when the record cannot be read.
bool ReadFields(CLFile* file, CPackedRecordReader& reader, std::uint32_t address,
                const std::vector<std::int16_t>& fields, Image& image) {
  unsigned char* data = image.data() + kRecordHeaderBytes;
  const std::size_t dataLength = image.size() - kRecordHeaderBytes;
  RecordHeader header;
  header.FREE = kRecordInUse;
  std::uint32_t words[3] = {0, 0, 0};
  const auto keepHeader = [&] {
    header.Slot = words[0];
    header.SequenceNumber = words[1];
    header.LastModifiedTime = words[2];
    WriteRecordHeader(image.data(), header);
    return true;
  };
  const unsigned char* packed = fields.size() > kFieldsUnpackedOneByOne ? nullptr : reader.Find(address);
  if (packed) {
    for (std::int16_t field : fields) {
      if (!UnpackOneField(*file->Table(), packed, words, data, dataLength, field)) return false;
    }
    return keepHeader();
  }
  reader.Forget();
  file->SetCurrentSlot(address);
  if (file->IsPacked() && fields.size() <= kFieldsUnpackedOneByOne) {
    for (std::int16_t field : fields) {
      if (!file->UnpackOneField(field, data, words)) return false;
    }
    return keepHeader();
  }
  if (file->ReadRecord(data) != noErr) return false;
  words[0] = file->CurrentSlot();
  words[1] = file->CurrentSequenceNumber();
  // A packed record's time comes with its header (read only when sorted on); fixed-slot
  // records keep none.
  constexpr std::int16_t kLastModifiedTimeField = 2;
  if (file->IsPacked() && std::find(fields.begin(), fields.end(), kLastModifiedTimeField) != fields.end()) {
    std::vector<unsigned char> scratch(dataLength, 0);
    std::uint32_t packedWords[3] = {0, 0, 0};
    if (file->UnpackOneField(kRecordHeaderFields, scratch.data(), packedWords)) words[2] = packedWords[2];
  }
  return keepHeader();
}

// Gathers the sort values of the records at the addresses, in that order, into levels.
// False after "[ERROR] not enough memory to sort".
bool GatherSortValues(CLFile* file, CLFile* parentFile, const std::vector<std::uint32_t>& addresses,
                      std::vector<GatheredLevel>& levels) {
  const std::size_t n = addresses.size();
  try {
    for (GatheredLevel& level : levels) level.values.assign(std::size_t(level.width) * n, 0);
  } catch (const std::bad_alloc&) {
    LogMessage("[ERROR] not enough memory to sort");
    return false;
  }
  const TableDescriptor& own = *file->Table();
  CKey* parentKey = parentFile ? parentFile->Key(kSequenceKey) : nullptr;
  // The fields the levels read from the record itself (and the parent link).
  std::vector<std::int16_t> ownFields;
  for (const GatheredLevel& level : levels) {
    const std::int16_t field = level.parent ? own.linkField : level.fieldNumber;
    if (std::find(ownFields.begin(), ownFields.end(), field) == ownFields.end()) ownFields.push_back(field);
  }
  Image image(std::size_t(file->RecordLength()), 0);
  Image parentImage;
  CPackedRecordReader reader(file);
  for (std::size_t i = 0; i < n; ++i) {
    if (!ReadFields(file, reader, addresses[i], ownFields, image)) continue;
    for (GatheredLevel& level : levels) {
      unsigned char* out = level.values.data() + i * level.width;
      if (!level.parent) {
        CopyFieldValue(*level.field, image.data() + level.field->offset, out, level.width);
        continue;
      }
      // The parent is the record whose SequenceNumber the link field holds.
      const unsigned char* link = image.data() + own.fields[own.linkField].offset;
      const FieldDescriptor& keyField = *parentKey->FieldDef();
      std::uint32_t address = 0;
      reader.Forget();  // the parent's key and record go through the block cache
      parentKey->Lookup(link, &address);
      if (address == 0 || schm_cmp(keyField, parentKey->KeyPtr(), link, keyField.length, true) != 0 ||
          !CFilesystemSelection::ReadRecordImage(parentFile, address, level.fieldNumber, false, parentImage)) {
        LogMessage("[ERROR] cross file sort lookup failed");
        continue;
      }
      CopyFieldValue(*level.field, parentImage.data() + level.field->offset, out, level.width);
    }
  }
  file->SetCurrentSlot(0);
  if (parentFile) parentFile->SetCurrentSlot(0);
  return true;
}

// The addresses in the order of the gathered values (an unstable sort: records equal at
// every level end in no defined order).
std::vector<std::uint32_t> SortedAddresses(const std::vector<std::uint32_t>& addresses,
                                          const std::vector<GatheredLevel>& levels) {
  SortKeyContext context;
  context.recordCount = std::uint32_t(addresses.size());
  for (const GatheredLevel& level : levels) {
    SortKeyLevel key;
    key.fieldType = level.field->type;
    key.width = level.width;
    key.flags = level.field->flags;
    key.values = level.values.data();
    key.direction = std::int32_t(level.direction);
    context.levels.push_back(key);
  }
  const std::vector<std::uint32_t> index = SortByKeyBytes(context);
  std::vector<std::uint32_t> order(index.size());
  for (std::size_t i = 0; i < index.size(); ++i) order[i] = addresses[index[i]];
  return order;
}

}  // namespace

std::int32_t CFilesystemSelection::SortByKey(std::int16_t number, std::uint32_t direction) {
  Synchronise();
  DiscardOrderTable();
  sortDirection = firstLevelDirection = direction;
  FollowKey(number);
  resolvedPosition = kNoCursor;
  return GoToFirst();
}

OSErr CFilesystemSelection::SortByField(std::int16_t levelCount, ...) {
  const int count = std::abs(int(levelCount));
  if (count > kMaxSortLevels) {
    LogMessage("[ERROR] bad sort (%d levels)", count);
    return kSearchRefusedErr;
  }
  std::int16_t fields[kMaxSortLevels];
  std::uint32_t directions[kMaxSortLevels];
  va_list arguments;
  va_start(arguments, levelCount);
  for (int level = 0; level < count; ++level) {
    fields[level] = std::int16_t(va_arg(arguments, int));
    directions[level] = va_arg(arguments, std::uint32_t);
  }
  va_end(arguments);
  return VSortByField(levelCount, fields, directions);
}

OSErr CFilesystemSelection::VSortByField(std::int16_t levelCount, const std::int16_t* fields,
                                         const std::uint32_t* directions) {
  const int count = std::abs(int(levelCount));
  const TableDescriptor& own = *table;
  bool noParent = false;
  if (!CheckLevels(own, gCurrentSchema, count, fields, directions, &noParent)) return kSearchRefusedErr;
  // No level leaves ascending slot order; one level on an indexed field of this table
  // follows its key.
  if (count == 0) {
    SortByKey(0, kAscending);
    return noErr;
  }
  if (count == 1 && fields[0] >= 0 && own.fields[fields[0]].IsIndexed()) {
    SortByKey(own.fields[fields[0]].keyNumber, directions[0]);
    return noErr;
  }
  CLFile* parentFile = nullptr;
  std::vector<GatheredLevel> levels(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    GatheredLevel& level = levels[std::size_t(i)];
    level.parent = fields[i] < 0;
    level.fieldNumber = std::int16_t(level.parent ? -fields[i] : fields[i]);
    if (level.parent && !parentFile) parentFile = LocalRecordFile(own.parentTable);
    if (level.parent && !parentFile) return kSearchRefusedErr;
    const TableDescriptor& holder = level.parent ? *parentFile->Table() : own;
    level.field = &holder.fields[level.fieldNumber];
    level.width = std::uint16_t(std::min(level.field->length, kSortValueBytes));
    level.direction = directions[i];
  }
  // The records' addresses in ascending slot order, along key 0.
  Synchronise();
  SortByKey(0, kAscending);
  const std::vector<std::uint32_t> addresses = AddressesAlongKey();
  if (!GatherSortValues(file, parentFile, addresses, levels)) return kSearchRefusedErr;
  orderTable = std::make_unique<std::vector<std::uint32_t>>(SortedAddresses(addresses, levels));
  // A damaged key may hold fewer records than the set: positions follow what was found.
  this->count = std::int32_t(orderTable->size());
  ForgetResolution();
  sortDirection = kAscending;
  firstLevelDirection = directions[0];
  GoToFirst();
  return noErr;
}

OSErr CFilesystemSelection::CalculatedSort(CRecord* record, void (*valueFunction)(CRecord& record, void* value),
                                           const FieldDescriptor* valueDescriptor, std::uint32_t direction,
                                           const char* text) {
  if (direction != kAscending && direction != kDescending) {
    LogMessage("[ERROR] bad dirn %u", unsigned(direction));
    return kSearchRefusedErr;
  }
  if (!record || !valueDescriptor || valueDescriptor->length <= 0) return kSearchRefusedErr;
  std::vector<GatheredLevel> levels(1);
  GatheredLevel& level = levels[0];
  level.field = valueDescriptor;
  level.width = std::uint16_t(valueDescriptor->length);
  level.direction = direction;
  try {
    level.values.assign(std::size_t(level.width) * std::size_t(std::max(count, 0)), 0);
  } catch (const std::bad_alloc&) {
    LogMessage("[ERROR] not enough memory to sort");
    sortDirection = kAscending;
    return kSearchRefusedErr;
  }
  Synchronise();
  DiscardOrderTable();
  SortByKey(0, kAscending);
  if (!valueFunction) {
    // Expressions need the record-field name tables of the expression language, which
    // this engine does not reach yet: the sort aborts as a failed evaluation does.
    LogMessage("[ERROR] error in calculated sort function: %s", text ? text : "");
    return kSearchRefusedErr;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::uint32_t> addresses;
  for (GoToFirst(); !EndSelection(); NextRecord()) {
    record->ReadCurrent();
    addresses.push_back(file->CurrentRecordAddress());
    valueFunction(*record, level.values.data() + (addresses.size() - 1) * level.width);
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kCalculatedSortBudgetMs)) {
      LogMessage("[ERROR] Loading calculated sort data took too long; sort aborted");
      SortByKey(0, kAscending);
      return kSearchRefusedErr;
    }
  }
  orderTable = std::make_unique<std::vector<std::uint32_t>>(SortedAddresses(addresses, levels));
  // A damaged key may hold fewer records than the set: positions follow what was found.
  this->count = std::int32_t(orderTable->size());
  ForgetResolution();
  sortDirection = kAscending;
  GoToFirst();
  return noErr;
}

// The local engine's field searches, general search and key lookups: an indexed field is
// searched along its key, any other field by a scan of key 0, and a sub-table's field
// selects the parents of the matching sub-records.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/failure.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/types.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "script/record_evaluation.h"
#include "selection/field_probe.h"
#include "selection/key_entries.h"
#include "selection/live_records.h"
#include "selection/local_selection.h"
#include "selection/packed_record_reader.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/schema.h"

namespace {

constexpr std::int16_t kLess = kRelationLess;
constexpr std::int16_t kGreater = kRelationGreater;
constexpr std::int16_t kEqual = kRelationEqual;
constexpr std::int16_t kNotEqual = kRelationNotEqual;
constexpr std::int16_t kAtMost = kRelationAtMost;
constexpr std::int16_t kAtLeast = kRelationAtLeast;
constexpr std::int16_t kBetween = kRelationBetween;
constexpr std::int16_t kHasBits = kRelationHasBits;

constexpr std::int16_t kReplace = kSearchNew;
constexpr std::int16_t kKeep = kSearchNarrow;
constexpr std::int16_t kAdd = kSearchAdd;
constexpr std::int16_t kRemove = kSearchRemove;
// 0x400 may accompany a conjunction and changes nothing.
constexpr std::int16_t kConjunctionFlags = kSearchPatternFlag | 0x400;

// The key that indexes a parent table's SequenceNumber.
constexpr std::int16_t kSequenceKey = 1;

// Record images as the searches hold them: the 16-byte header, then the record data.
using Image = std::vector<unsigned char>;

Image NewImage(const CLFile* file) { return Image(std::size_t(file->RecordLength()), 0); }

const unsigned char* FieldIn(const Image& image, const FieldDescriptor& field) { return image.data() + field.offset; }

// Selects in target the slot of every parent (in parentKey's table) whose SequenceNumber
// is the sub-record's parent link value held in data.
void SelectParents(const TableDescriptor& subTable, const Image& image, CKey* parentKey, CSet* target) {
  const unsigned char* value = FieldIn(image, subTable.fields[subTable.linkField]);
  const FieldDescriptor& keyField = *parentKey->FieldDef();
  std::uint32_t address = 0;
  parentKey->Lookup(value, &address);
  // Lookup lands on the last equal entry; any others lie before it.
  while (address != 0 && schm_cmp(keyField, parentKey->KeyPtr(), value, keyField.length, true) == 0) {
    std::uint32_t slot = 0;
    parentKey->Here(&address, &slot);
    target->Select(std::int32_t(slot));
    parentKey->Prev(&address);
  }
}

// Whether a stored field value stands in the relation to the search value(s).
bool Matches(const FieldDescriptor& field, const unsigned char* stored, const void* value, const void* value2,
             std::int16_t relation) {
  if (relation == kHasBits) {
    if (field.type == kLongField) return (ReadLittle32(stored) & ReadLittle32(static_cast<const unsigned char*>(value))) != 0;
    if (field.type == kShortField) return (ReadLittle16(stored) & ReadLittle16(static_cast<const unsigned char*>(value))) != 0;
    return false;
  }
  const std::int16_t d = schm_cmp(field, stored, value, field.length, false);
  if (relation == kBetween) return d >= 0 && schm_cmp(field, stored, value2, field.length, false) <= 0;
  if (relation < kLess || relation > kAtLeast) FailAt("", "CFilesystemSelection::FldSearch", __LINE__);
  return RelationHolds(relation, d);
}

// Puts the smaller of two values first (the field codec's exact order).
void OrderBounds(const FieldDescriptor& field, const void*& low, const void*& high) {
  if (schm_cmp(field, low, high, field.length, true) > 0) std::swap(low, high);
}

}  // namespace

bool CFilesystemSelection::ReadRecordImage(CLFile* file, std::uint32_t recordAddress, std::int16_t field, bool whole,
                                           Image& image) {
  image.resize(std::size_t(file->RecordLength()));
  file->SetCurrentSlot(recordAddress);
  unsigned char* data = image.data() + kRecordHeaderBytes;
  // Unpacking a header field would place it before the data; field 4 brings the header.
  const std::int16_t unpacked = field < kRecordHeaderFields ? std::int16_t(kRecordHeaderFields) : field;
  std::uint32_t header[3] = {0, 0, 0};
  bool read = false;
  if (file->IsPacked()) {
    read = whole ? file->ReadRecord(data) == noErr && file->UnpackOneField(unpacked, data, header)
                 : file->UnpackOneField(unpacked, data, header);
    if (whole && read) file->ReadRecord(data);  // the unpack blanked its field first
  } else {
    read = file->ReadRecord(data) == noErr;
    header[0] = file->CurrentSlot();
    header[1] = file->CurrentSequenceNumber();
  }
  for (int i = 0; i < 3; ++i) WriteLittle32(image.data() + 4 * i, header[i]);
  WriteLittle32(image.data() + kFreeOffset, kRecordInUse);
  return read;
}

bool CFilesystemSelection::DecodeRecordImage(const CLFile* file, const unsigned char* packed, std::int16_t field,
                                             Image& image) {
  image.resize(std::size_t(file->RecordLength()));
  const std::int16_t unpacked = field < kRecordHeaderFields ? std::int16_t(kRecordHeaderFields) : field;
  std::uint32_t header[3] = {0, 0, 0};
  const bool read = ::UnpackOneField(*file->Table(), packed, header, image.data() + kRecordHeaderBytes,
                                     image.size() - kRecordHeaderBytes, unpacked);
  for (int i = 0; i < 3; ++i) WriteLittle32(image.data() + 4 * i, header[i]);
  WriteLittle32(image.data() + kFreeOffset, kRecordInUse);
  return read;
}

// ---- Scanning ----

namespace {

// Decodes a sub-record's link to its parent into the image; false when it does not decode.
bool DecodeLinkField(const TableDescriptor& table, const unsigned char* packed, Image& image) {
  std::uint32_t header[3];
  return ::UnpackOneField(table, packed, header, image.data() + kRecordHeaderBytes, image.size() - kRecordHeaderBytes,
                          table.linkField);
}

// FldSearch over a given table file. The live records are visited block by block (each
// block read once; the result is a set of slots, which has no order), and each record's
// field is compared where it lies in its packed copy, or decoded from it when the probe
// cannot compare it there.
void ScanTable(CLFile* file, std::int16_t field, const void* value, const void* value2, CSet* target,
               std::int16_t relation, bool restrict, CLFile* callerFile, bool pattern) {
  StWildcardMatch wildcards(pattern);
  const TableDescriptor& own = *file->Table();
  const FieldDescriptor& def = own.fields[field];
  const bool subTable = callerFile && callerFile != file && own.parentTable == callerFile->TableNumber();
  CKey* parentKey = subTable ? callerFile->Key(kSequenceKey) : nullptr;
  // A between search finds the same records whichever bound comes first.
  if (relation == kBetween) OrderBounds(def, value, value2);

  Image image = NewImage(file);
  CPackedRecordReader reader(file);
  // A between search reads the whole record (so damage anywhere in it shows).
  const bool whole = relation == kBetween;
  const FieldProbe probe(own, field, relation, value, pattern);
  for (const KeyEntry& entry : LiveRecordsByBlock(file)) {
    const std::uint32_t slot = entry.slot;
    if (!subTable && restrict && !target->Test(std::int32_t(slot))) continue;
    const unsigned char* packed = whole ? nullptr : reader.Find(entry.address);
    bool readable = false;
    bool match = false;
    const FieldProbe::Answer answer = packed ? probe.Test(packed) : FieldProbe::Answer::kUndecided;
    if (answer != FieldProbe::Answer::kUndecided) {
      match = answer == FieldProbe::Answer::kMatch;
      // A sub-record that matches needs its link to the parent.
      if (match && subTable) match = DecodeLinkField(own, packed, image);
    } else if (packed) {
      readable = CFilesystemSelection::DecodeRecordImage(file, packed, field, image);
      if (readable && subTable) readable = DecodeLinkField(own, packed, image);
      match = readable && Matches(def, FieldIn(image, def), value, value2, relation);
    } else {
      reader.Forget();
      readable = CFilesystemSelection::ReadRecordImage(file, entry.address, field, whole, image);
      if (readable && subTable && file->IsPacked()) {
        readable = file->UnpackOneField(own.linkField, image.data() + kRecordHeaderBytes);
      }
      match = readable && Matches(def, FieldIn(image, def), value, value2, relation);
    }
    if (subTable) {
      if (match) {
        SelectParents(own, image, parentKey, target);
        reader.Forget();  // the parent key's pages went through the block cache
      }
    } else if (match) {
      target->Select(std::int32_t(slot));
    } else if (target->Test(std::int32_t(slot))) {
      target->Clear(std::int32_t(slot));
    }
  }
  file->SetCurrentSlot(0);
}

}  // namespace

void CFilesystemSelection::FldSearch(std::int16_t field, const void* value, const void* value2, CSet* target,
                                     std::int16_t relation, bool restrict, CLFile* callerFile, bool pattern) {
  ScanTable(file, field, value, value2, target, relation, restrict, callerFile, pattern);
}

// ---- Key walks ----

namespace {

// Selects in target what a key entry stands for: its slot, or, when the key belongs to a
// sub-table (parentFile given), the slots of its record's parents.
class EntryTaker {
 public:
  // The image holds a sub-record's link field, so only a walk for parents needs one.
  EntryTaker(CLFile* file, CSet* target, CLFile* parentFile)
      : mFile(file), mTarget(target), mParentKey(parentFile ? parentFile->Key(kSequenceKey) : nullptr) {
    if (mParentKey) mImage = NewImage(file);
  }

  void Take(CKey* key) {
    std::uint32_t address = 0;
    std::uint32_t slot = 0;
    key->Here(&address, &slot);
    if (!mParentKey) {
      mTarget->Select(std::int32_t(slot));
      return;
    }
    const TableDescriptor& table = *mFile->Table();
    if (CFilesystemSelection::ReadRecordImage(mFile, address, table.linkField, false, mImage)) {
      SelectParents(table, mImage, mParentKey, mTarget);
    }
  }

 private:
  CLFile* mFile;
  CSet* mTarget;
  CKey* mParentKey;
  Image mImage;
};

// The key's entry at the cursor compared with the value, as a search compares it.
std::int16_t CompareEntry(CKey* key, const void* value) {
  const FieldDescriptor& field = *key->FieldDef();
  return schm_cmp(field, key->KeyPtr(), value, field.length, false);
}

// KeySearch over a given table file.
void WalkKey(CLFile* file, std::int16_t keyNumber, const void* value, CSet* target, std::int16_t relation,
             CLFile* parentFile) {
  CKey* key = file->Key(keyNumber);
  EntryTaker taker(file, target, parentFile);
  std::uint32_t address = 0;
  // Walks from the start forwards (or the end backwards) while the entries stand in the
  // relation; 259 walks the whole key.
  auto forwards = [&](auto holds) {
    for (key->First(&address); address != 0 && holds(CompareEntry(key, value)); key->Next(&address)) taker.Take(key);
  };
  auto backwards = [&](auto holds) {
    for (key->Last(&address); address != 0 && holds(CompareEntry(key, value)); key->Prev(&address)) taker.Take(key);
  };
  switch (relation) {
    case kLess: forwards([](int d) { return d < 0; }); break;
    case kAtMost: forwards([](int d) { return d <= 0; }); break;
    case kGreater: backwards([](int d) { return d > 0; }); break;
    case kAtLeast: backwards([](int d) { return d >= 0; }); break;
    case kEqual:
      // The find lands on the last entry equal to the value.
      for (key->Lookup(static_cast<const unsigned char*>(value), &address);
           address != 0 && CompareEntry(key, value) == 0; key->Prev(&address)) {
        taker.Take(key);
      }
      break;
    case kNotEqual:
      for (key->Last(&address); address != 0; key->Prev(&address)) {
        if (CompareEntry(key, value) != 0) taker.Take(key);
      }
      break;
    default: FailAt("", "CFilesystemSelection::KeySearch", __LINE__);
  }
  file->SetCurrentSlot(0);
}

// KeyRangeSearch over a given table file.
void WalkKeyRange(CLFile* file, std::int16_t keyNumber, const void* value, const void* value2, CSet* target,
                  CLFile* parentFile) {
  target->RemoveAll();
  CKey* key = file->Key(keyNumber);
  const FieldDescriptor& field = *key->FieldDef();
  const void* low = value;
  const void* high = value2;
  OrderBounds(field, low, high);
  EntryTaker taker(file, target, parentFile);
  std::uint32_t address = 0;
  // From the last entry at most the upper bound down to the lower.
  key->LastAtMost(static_cast<const unsigned char*>(high), &address);
  for (; address != 0 && CompareEntry(key, low) >= 0; key->Prev(&address)) taker.Take(key);
  file->SetCurrentSlot(0);
}

}  // namespace

void CFilesystemSelection::KeySearch(std::int16_t keyNumber, const void* value, CSet* target, std::int16_t relation,
                                     CLFile* parentFile) {
  WalkKey(file, keyNumber, value, target, relation, parentFile);
}

void CFilesystemSelection::KeyRangeSearch(std::int16_t keyNumber, const void* value, const void* value2, CSet* target,
                                          CLFile* parentFile) {
  WalkKeyRange(file, keyNumber, value, value2, target, parentFile);
}

// ---- Field search entries ----

namespace {

// A field specifier resolved: the table that holds the field and its descriptor.
struct SearchTarget {
  std::int16_t table = -1;
  std::int16_t field = 0;
  const FieldDescriptor* def = nullptr;
  bool subTable = false;
};

// Resolves and checks a field specifier of a search of `own` (table ownNumber). False,
// with "[ERROR] bad search params" logged, for a field outside its table, a table that is
// not a sub-table of this one, or a float field (whose by-value form no caller can pass).
bool ResolveSearchField(std::int16_t ownNumber, const TableDescriptor& own, std::int32_t specifier,
                        SearchTarget& target) {
  const TableDescriptor* table = &own;
  target.table = ownNumber;
  target.field = std::int16_t(specifier & 0xFFFF);
  if (std::uint32_t(specifier) & kSubTableFieldBit) {
    target.table = std::int16_t((std::uint32_t(specifier) >> 16) & 0x7FFF);
    table = SchemaTable(target.table);
    target.subTable = true;
    if (!table || table->parentTable != ownNumber) {
      LogMessage("[ERROR] bad search params: table %d is not below table %d", int(target.table), int(ownNumber));
      return false;
    }
  }
  if (specifier & 0x8000 || target.field >= table->fieldCount) {
    LogMessage("[ERROR] bad search params: no field %d in table %d", int(specifier & 0xFFFF), int(target.table));
    return false;
  }
  target.def = &table->fields[target.field];
  if (target.def->type == kFloatField || target.def->type < kLongField || target.def->type > kBinaryField) {
    LogMessage("[ERROR] bad search params: field %d of table %d has type %d", int(target.field), int(target.table),
               int(target.def->type));
    return false;
  }
  return true;
}

// The stored form of a by-value search argument, at the field's width; types passed by
// pointer give the pointer back.
const void* BoxValue(const FieldDescriptor& field, std::intptr_t value, unsigned char* box) {
  const auto number = static_cast<std::uint64_t>(value);
  switch (field.type) {
    case kLongField:
    case kDateField:
    case kDateTimeField:
    case kFourCharField:
      WriteLittle32(box, std::uint32_t(number));
      return box;
    case kShortField:
    case kTwoCharField:
    case kBooleanField:
      WriteLittle16(box, std::uint16_t(number));
      return box;
    case kDoubleField:
      std::memcpy(box, &number, 8);
      return box;
    case kCharField:
    case kByteField:
      box[0] = static_cast<unsigned char>(number);
      return box;
    default:  // text, money, binary
      return reinterpret_cast<const void*>(value);
  }
}

// A text value "@...@" of more than two bytes: contains the text between.
bool IsContainsPattern(const FieldDescriptor& field, const void* value) {
  if (field.type != kTextField) return false;
  const auto* text = static_cast<const unsigned char*>(value);
  return text[0] > 2 && text[1] == '@' && text[text[0]] == '@';
}

}  // namespace

OSErr CFilesystemSelection::Search(std::int16_t conjunction, std::int32_t field, std::int16_t relation,
                                   std::intptr_t value, std::intptr_t value2) {
  Synchronise();
  SearchTarget target;
  if (!ResolveSearchField(tableNumber, *table, field, target)) return kSearchRefusedErr;
  unsigned char box[8] = {};
  unsigned char box2[8] = {};
  const void* first = BoxValue(*target.def, value, box);
  const void* second = relation == kBetween ? BoxValue(*target.def, value2, box2) : nullptr;
  return SearchField(conjunction, field, relation, first, second);
}

OSErr CFilesystemSelection::SearchField(std::int16_t conjunction, std::int32_t field, std::int16_t relation,
                                        const void* value, const void* value2) {
  const std::int16_t code = std::int16_t(conjunction & ~kConjunctionFlags);
  if (code < kReplace || code > kRemove || relation < kLess || relation > kHasBits || !value ||
      (relation == kBetween && !value2)) {
    LogMessage("[ERROR] bad search params: conjunction %d, relation %d", int(conjunction), int(relation));
    return kSearchRefusedErr;
  }
  SearchTarget target;
  if (!ResolveSearchField(tableNumber, *table, field, target)) return kSearchRefusedErr;
  // Nothing to keep or remove.
  if (Count() == 0 && (code == kKeep || code == kRemove)) return noErr;
  const bool pattern = (conjunction & kSearchPatternFlag) != 0;
  // A key orders values, it cannot find bits: relation 263 scans an indexed field too.
  if (pattern || IsContainsPattern(*target.def, value) || !target.def->IsIndexed() || relation == kHasBits) {
    return ScanSearchDispatch(conjunction, field, relation, value, value2, pattern);
  }
  return KeySearchDispatch(code, field, relation, value, value2);
}

OSErr CFilesystemSelection::KeySearchDispatch(std::int16_t conjunction, std::int32_t field, std::int16_t relation,
                                              const void* value, const void* value2) {
  SearchTarget target;
  if (!ResolveSearchField(tableNumber, *table, field, target)) return kSearchRefusedErr;
  if (conjunction == kKeep && Count() == 0) return noErr;
  // Keeping those not equal is removing those equal; not for a sub-table's field, where a
  // parent may have lines of both kinds.
  if (conjunction == kKeep && relation == kNotEqual && !target.subTable) {
    conjunction = kRemove;
    relation = kEqual;
  }
  CLFile* searched = target.subTable ? LocalRecordFile(target.table) : file;
  if (!searched) BV_FAIL("no sub-table file");
  CLFile* parentFile = target.subTable ? file : nullptr;
  const std::int16_t keyNumber = target.def->keyNumber;
  auto search = [&](CSet& into) {
    if (relation == kBetween) {
      WalkKeyRange(searched, keyNumber, value, value2, &into, parentFile);
    } else {
      WalkKey(searched, keyNumber, value, &into, relation, parentFile);
    }
    ApplyConstriction(into);
  };
  if (conjunction == kReplace) {
    Clear();
    search(*recordSet);
  } else if (conjunction == kAdd && relation != kBetween) {
    search(*recordSet);  // the key walk only adds (the range search empties its target)
  } else {
    CSet* found = NewSlotSet();
    search(*found);
    if (conjunction == kAdd) recordSet->Union(*found);
    if (conjunction == kKeep) recordSet->Intersect(*found);
    if (conjunction == kRemove) recordSet->Difference(*found);
    found->Dispose();
  }
  CountFromSet();
  ForgetResolution();
  SortByKey(0, kDirectionAscending);
  return noErr;
}

OSErr CFilesystemSelection::ScanSearchDispatch(std::int16_t conjunction, std::int32_t field, std::int16_t relation,
                                               const void* value, const void* value2, bool pattern) {
  SearchTarget target;
  if (!ResolveSearchField(tableNumber, *table, field, target)) return kSearchRefusedErr;
  const std::int16_t code = std::int16_t(conjunction & ~kConjunctionFlags);
  CLFile* searched = target.subTable ? LocalRecordFile(target.table) : file;
  if (!searched) BV_FAIL("no sub-table file");
  CLFile* caller = target.subTable ? file : nullptr;
  if (keyNumber != 0) SortByKey(0, kDirectionAscending);
  DiscardOrderTable();
  auto scan = [&](CSet& into, bool restrict) {
    ScanTable(searched, target.field, value, value2, &into, relation, restrict, caller, pattern);
  };
  if (code == kReplace && !target.subTable) {
    Clear();
    scan(*recordSet, false);
  } else if (code == kKeep && !target.subTable) {
    scan(*recordSet, true);  // only the selected records are examined
  } else {
    CSet* found = NewSlotSet();
    scan(*found, false);
    if (code == kReplace) {
      Clear();
      recordSet->Union(*found);
    }
    if (code == kKeep) recordSet->Intersect(*found);
    if (code == kAdd) recordSet->Union(*found);
    if (code == kRemove) recordSet->Difference(*found);
    found->Dispose();
  }
  ApplyConstriction(*recordSet);
  CountFromSet();
  ForgetResolution();
  GoToFirst();
  return noErr;
}

// ---- General search ----

void CFilesystemSelection::SearchGeneral(CRecord* record, bool (*predicate)(CRecord& record), const char* text) {
  CRecord* own = nullptr;
  if (!predicate && text && std::strcmp(text, "*deletable") == 0) {
    own = NewRecordForTable(tableNumber);
    own->AttachSelection(this);
    record = own;
  } else if (!predicate) {
    if (text) KeepExpressionMatches(text);
    return;
  }
  if (!record) return;
  CSet positions;
  std::int32_t position = 0;
  for (GoToFirst(); !EndSelection(); NextRecord(), ++position) {
    record->ReadCurrent();
    if (predicate ? predicate(*record) : record->CanDelete()) positions.Select(position);
  }
  if (own) own->Dispose();
  KeepPositions(positions);
}

void CFilesystemSelection::KeepExpressionMatches(const char* text) {
  Owned<CFilesystemSelection> matches(new CFilesystemSelection(file));
  matches->Clear();
  SavedFlagRestorer evaluating;
  if (matches->SearchWithExpression(this, text, 0, 0) != -1) {
    LogMessage("[ERROR] SearchGeneral: bad expr %s for file %d", text, int(tableNumber));
    return;
  }
  CSet positions;
  std::int32_t position = 0;
  for (GoToFirst(); !EndSelection(); NextRecord(), ++position)
    if (matches->IsSelected(std::int32_t(CurrentSlot()))) positions.Select(position);
  KeepPositions(positions);
}

// ---- Key lookups ----

namespace {

// Puts the key on the last entry equal to the value; false when there is none.
bool FindKeyValue(CKey* key, const void* value) {
  std::uint32_t address = 0;
  key->Lookup(static_cast<const unsigned char*>(value), &address);
  if (address == 0) return false;
  const FieldDescriptor& field = *key->FieldDef();
  return schm_cmp(field, key->KeyPtr(), value, field.length, true) == 0;
}

// Whether the entry before the key's cursor still holds the value; the cursor moves onto
// it when it does and stays when it does not.
bool StepBackWhileEqual(CKey* key, const void* value) {
  std::uint32_t here = 0;
  std::uint32_t slot = 0;
  key->Here(&here, &slot);
  std::uint32_t address = 0;
  key->Prev(&address);
  const FieldDescriptor& field = *key->FieldDef();
  if (address != 0 && schm_cmp(field, key->KeyPtr(), value, field.length, true) == 0) return true;
  key->Seek(static_cast<const unsigned char*>(value), here);
  return false;
}

}  // namespace

std::int32_t CFilesystemSelection::CountKeyMatches(std::int16_t keyNumber, const void* value) {
  CKey* key = file->Key(keyNumber);
  if (!FindKeyValue(key, value)) return 0;
  std::int32_t count = 1;
  while (StepBackWhileEqual(key, value)) ++count;
  return count;
}

namespace {

bool FetchField(CLFile* file, std::int16_t keyNumber, const void* value, std::int16_t field, void* destination,
                std::int32_t length, bool first) {
  CKey* key = file->Key(keyNumber);
  if (!FindKeyValue(key, value)) return false;
  if (!destination) return true;
  if (first) {
    while (StepBackWhileEqual(key, value)) {
    }
  }
  std::uint32_t address = 0;
  std::uint32_t slot = 0;
  key->Here(&address, &slot);
  Image image;
  if (field < 0 || field >= file->Table()->fieldCount ||
      !CFilesystemSelection::ReadRecordImage(file, address, field, false, image)) {
    return false;
  }
  const FieldDescriptor& def = file->Table()->fields[field];
  CopyFieldValue(def, image.data() + def.offset, destination, std::min<std::int32_t>(length, def.length));
  return true;
}

}  // namespace

bool CFilesystemSelection::FetchFieldByKey(std::int16_t keyNumber, const void* value, std::int16_t field,
                                           void* destination, std::int32_t length) {
  return FetchField(file, keyNumber, value, field, destination, length, false);
}

bool CFilesystemSelection::FetchFieldByKeyNext(std::int16_t keyNumber, const void* value, std::int16_t field,
                                               void* destination, std::int32_t length) {
  return FetchField(file, keyNumber, value, field, destination, length, true);
}

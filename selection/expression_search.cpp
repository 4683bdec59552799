// The local engine's search by expression (CFilesystemSelection::SearchWithExpression): the
// expression is read once into a tree against the fields of a record of the source table
// (and of its parent record, for lines and for sub-records searched for their parents) and
// evaluated for each source record in turn. A text beginning "#fulltext1" searches each
// record's full text with its sticky notes (and a line's transaction); "#fulltext2:"
// searches the texts of each record's sub-records. Every walk stops after the time limit
// and answers where to continue.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/text_search.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "script/name_table.h"
#include "selection/compiled_expression.h"
#include "foundation/int_set.h"
#include "selection/live_records.h"
#include "selection/local_selection.h"
#include "selection/packed_predicate.h"
#include "selection/packed_record_reader.h"
#include "selection/parent_record.h"
#include "selection/record_field_names.h"
#include "selection/search_fast_paths.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/schema.h"

namespace {

constexpr std::size_t kFullTextPrefix = 10;  // "#fulltext1" and "#fulltext2"
constexpr std::size_t kFullTextPatternMax = 31;
constexpr std::int16_t kSequenceNumberField = 1;
constexpr std::int16_t kStickyTableField = 4;
constexpr std::int16_t kStickyOwnerField = 7;
constexpr const char* kStickyMark = " #sticky";

using Clock = std::chrono::steady_clock;

// The field of a line that holds its transaction's SequenceNumber.
std::int16_t DetailLinkField() {
  std::int16_t parent = -1;
  std::int16_t link = -1;
  ParentTableOf(kDetailTable, parent, link);
  return link;
}

// The pattern of a full-text search, matched ignoring the case of ASCII letters. A pattern
// of digits and decimal separators is matched against the records' numeric texts.
class FullTextPattern {
 public:
  explicit FullTextPattern(const char* text) {
    mText.assign(text + std::min(std::strlen(text), kFullTextPrefix + 1));
    mText.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(mText.data()),
                               std::min(mText.size(), kFullTextPatternMax)));
    mNumeric = !mText.empty() && std::all_of(mText.begin(), mText.end(), [](char c) {
      return (c >= '0' && c <= '9') || static_cast<unsigned char>(c) == DecimalSeparator;
    });
    InitTextSearch(&mSearch, mText.data(), std::int32_t(mText.size()), true);
  }
  bool Numeric() const { return mNumeric; }
  bool Matches(const std::string& text) const { return FindText(&mSearch, text.data(), std::int32_t(text.size())) >= 0; }

 private:
  std::string mText;
  bool mNumeric = false;
  TextSearchContext mSearch{};
};

// Walks the source's records by index from `first`, each loaded into record, and asks visit
// about it: 1 append, 0 go on, -1 an error that ends the walk with -2. Records that do not
// load are skipped. Answers -1 at the end, else the index to continue from once more than
// timeLimit ms (0: no limit) have passed since `start`.
template <class Visit>
std::int32_t WalkSource(CSelection* source, CRecord& record, std::int32_t first, std::int32_t timeLimit,
                        Clock::time_point start, Visit visit) {
  // Positions are read from the source's table of addresses, not sought along its key.
  source->Tabularise();
  for (std::int32_t index = std::max(first, 0); index < source->Count(); ++index) {
    if (index > first && timeLimit > 0 && Clock::now() - start > std::chrono::milliseconds(timeLimit)) return index;
    if (!record.LoadAt(index)) continue;
    if (visit() < 0) return -2;
  }
  return -1;
}

// The fields of a walked record decoded from a copy of its packed record when the
// expression first reads them, instead of the whole record loaded for each: a search reads
// a few fields of many. Records without a packed copy at hand are loaded whole.
class LazyFields {
 public:
  explicit LazyFields(CRecord* record)
      : mRecord(record),
        mDataLength(std::size_t(record->Table()->RecordLength() - kRecordHeaderBytes)),
        mDecoded(std::size_t(record->Table()->fieldCount), 0) {}

  // Whether fields can be decoded on demand for the record's table at all (a record with
  // a string space is loaded whole, which binds the space).
  bool Usable() const { return mRecord->stringSelection == nullptr; }
  // A new record: its packed copy (kept, as the block cache may move on), or none.
  void Start(const unsigned char* packed) {
    ++mGeneration;
    mPacked.clear();
    if (!packed) return;
    const auto length = std::size_t(std::max<std::int16_t>(ReadPackedHeader(packed).length, kPackedHeaderSize));
    mPacked.assign(packed, packed + length);
  }
  // Brings the field into the record's buffer when it is not there yet.
  void Need(std::int16_t field) {
    if (mPacked.empty() || field < 0 || std::size_t(field) >= mDecoded.size() || mDecoded[field] == mGeneration) return;
    std::uint32_t header[3];
    UnpackOneField(*mRecord->Table(), mPacked.data(), header, mRecord->RecordData(), mDataLength, field);
    mDecoded[std::size_t(field)] = mGeneration;
  }

 private:
  CRecord* mRecord;
  std::size_t mDataLength;  // of the record's buffer
  std::vector<std::uint32_t> mDecoded;  // the generation each field was decoded in
  std::uint32_t mGeneration = 0;
  std::vector<unsigned char> mPacked;
};

// A record field read through LazyFields.
class CLazyFieldIdent : public CRecordFieldIdent {
 public:
  CLazyFieldIdent(CRecord* record, std::int16_t field, LazyFields* fields)
      : CRecordFieldIdent(record, field), mFields(fields) {}
  void GetValue(ScriptValue& value) override {
    mFields->Need(FieldIndex());
    CRecordFieldIdent::GetValue(value);
  }

 private:
  LazyFields* mFields;
};

// Walks a local source's records by index from `first` as WalkSource does, with each
// record's fields decoded as the expression reads them; visit gets the record's slot and
// address, or slot -1 for a record loaded whole (other sources, records not found packed),
// which is then the source's current record. With a predicate, a packed record it answers
// goes to decided (its slot and address, when true) and the expression is not evaluated;
// a source in key 0's order is then walked along its set of slots, without a table of
// addresses.
template <class Decided, class Visit>
std::int32_t WalkSourceLazily(CSelection* source, CRecord& record, LazyFields& fields, std::int32_t first,
                              std::int32_t timeLimit, Clock::time_point start, const PackedPredicate* predicate,
                              Decided decided, Visit visit) {
  auto* local = dynamic_cast<CFilesystemSelection*>(source);
  if (predicate && local) local->GoToFirst();  // caught up with changes made elsewhere
  const bool bySlot = predicate && local && fields.Usable() && local->KeyNumber() == 0 && !local->OrderTable() &&
                      SlotMapListsLiveRecords(local->File());
  const std::vector<std::uint32_t>* addresses = bySlot ? nullptr : source->Tabularise();
  if (!local || (!bySlot && !addresses) || !fields.Usable()) {
    return WalkSource(source, record, first, timeLimit, start, [&] {
      fields.Start(nullptr);
      return visit(-1, 0);
    });
  }
  CLFile* file = local->File();
  CPackedRecordReader reader(file);
  // A predicate's test uses nothing but the packed record: the reader's block stays good.
  bool blockKept = false;
  auto step = [&](std::int32_t index, std::uint32_t address) {
    // Evaluating may use the block cache (header fields, parents): each record is found anew.
    if (!blockKept) reader.Forget();
    const unsigned char* packed = reader.Find(address);
    if (packed && predicate) {
      const PackedPredicate::Answer answer = predicate->Test(packed);
      if (answer != PackedPredicate::Answer::kUndecided) {
        // The reader finds a packed record by its header's slot, the address's.
        if (answer == PackedPredicate::Answer::kTrue) decided(std::int32_t(PackedSlotOf(address)), address);
        blockKept = true;
        return 0;
      }
    }
    blockKept = false;
    fields.Start(packed);
    std::int32_t slot = -1;
    if (packed) {
      source->SetCursor(index);  // header fields are read through the source's cursor
      record.isNew = 0;
      slot = std::int32_t(ReadPackedHeader(packed).slot);
    } else if (!record.LoadAt(index)) {
      return 0;
    }
    return visit(slot, address) < 0 ? -2 : 0;
  };
  // The clock is read every kClockStride records: a record the predicate answers takes
  // less time than reading it.
  constexpr std::int32_t kClockStride = 64;
  auto late = [&](std::int32_t index) {
    return index > first && timeLimit > 0 && (!predicate || index % kClockStride == 0) &&
           Clock::now() - start > std::chrono::milliseconds(timeLimit);
  };
  const std::int32_t count = source->Count();
  if (bySlot) {
    // Key 0 orders the members by slot, and the slot map lists every live one.
    CSet& members = *local->RecordSet();
    // A later slice starts at its first member's slot, found by the members' counts.
    std::int32_t index = std::max(first, 0);
    const std::int32_t firstSlot = index == 0 ? 0 : members.NthSetBit(index + 1);
    if (firstSlot < 0) return -1;
    // Member by member: a few members of a large table are found without testing each slot
    // (a sparse set's members are tested in turn).
    const auto next = [&members](std::int32_t slot) {
      if (!members.IsSparse()) return members.NextMember(slot);
      while (slot < members.Capacity() && !members.Test(slot)) ++slot;
      return slot < members.Capacity() ? slot : -1;
    };
    for (std::int32_t slot = next(firstSlot); slot >= 0 && index < count; slot = next(slot + 1)) {
      if (late(index)) return index;
      if (step(index, PackedRecordAddress(std::uint32_t(slot))) < 0) return -2;
      ++index;
    }
    return -1;
  }
  for (std::int32_t index = std::max(first, 0); index < count; ++index) {
    if (late(index)) return index;
    const std::uint32_t address = std::size_t(index) < addresses->size() ? (*addresses)[std::size_t(index)] : 0;
    if (step(index, address) < 0) return -2;
  }
  return -1;
}

// Appends the source's current record to the destination.
void AppendCurrent(CFilesystemSelection& destination, CSelection* source) {
  auto* local = dynamic_cast<CFilesystemSelection*>(source);
  const auto slot = std::int32_t(source->CurrentSlot());  // resolves the current record first
  destination.AppendSlot(slot, local ? local->File()->CurrentRecordAddress() : 0);
}

// The full texts of the sticky notes on the records of a table, by the noted record's
// SequenceNumber, each record's notes followed by the sticky mark.
std::map<std::uint32_t, std::string> StickyTexts(std::int16_t table, bool numeric) {
  std::map<std::uint32_t, std::string> texts;
  Owned<CSelection> notes(NewSelection(kStickiesTable));
  if (!notes) return texts;
  notes->Search(kSearchNew, kStickyTableField, kRelationEqual, std::intptr_t(table));
  Owned<CRecord> note(NewRecordForTable(kStickiesTable));
  note->AttachSelection(notes.get());
  for (std::int32_t i = 0; i < notes->Count(); ++i) {
    if (note->LoadAt(i)) texts[RecordLong(*note, kStickyOwnerField)] += note->AsText(numeric);
  }
  for (auto& [owner, text] : texts) text += kStickyMark;
  return texts;
}

std::int32_t FullTextSearch(CFilesystemSelection& destination, CSelection* source, const char* text,
                            std::int32_t first, std::int32_t timeLimit, Clock::time_point start) {
  const FullTextPattern pattern(text);
  const std::int16_t S = source->TableNumber();
  const std::int16_t D = destination.TableNumber();
  Owned<CRecord> record(NewRecordForTable(S));
  record->AttachSelection(source);
  // The notes of the records whose text is built: those of the source table (the same as
  // the destination's when both are on one table).
  const std::map<std::uint32_t, std::string> stickies = StickyTexts(S, pattern.Numeric());
  std::unique_ptr<ParentRecord> transaction;
  if (S == kDetailTable && D == kDetailTable) transaction = std::make_unique<ParentRecord>(kTransactionTable);
  std::int16_t parentTable = -1;
  std::int16_t linkField = -1;
  const bool toParent = S != D && ParentTableOf(S, parentTable, linkField) && parentTable == D;
  const bool parentIndexed = toParent && destination.Table()->fields[kSequenceNumberField].IsIndexed();
  bool logged = false;
  return WalkSource(source, *record, first, timeLimit, start, [&] {
    std::string full = record->AsText(pattern.Numeric());
    const auto notes = stickies.find(RecordLong(*record, kSequenceNumberField));
    if (notes != stickies.end()) full += notes->second;
    if (transaction && transaction->Follow(RecordLong(*record, DetailLinkField()))) {
      full += transaction->Record()->AsText(pattern.Numeric());
    }
    if (!pattern.Matches(full)) return 0;
    if (S == D) {
      AppendCurrent(destination, source);
    } else if (toParent && parentIndexed) {
      unsigned char link[4];
      WriteLittle32(link, RecordLong(*record, linkField));
      destination.SearchField(kSearchAdd, kSequenceNumberField, kRelationEqual, link, nullptr);
    } else if (!logged) {
      logged = true;
      LogMessage("[ERROR] parent file search requires indexed seq");
    }
    return 0;
  });
}

std::int32_t SubRecordTextSearch(CFilesystemSelection& destination, CSelection* source, const char* text,
                                 std::int32_t first, std::int32_t timeLimit, Clock::time_point start) {
  const std::int16_t S = source->TableNumber();
  std::int16_t subTable = -1;
  std::int16_t linkField = -1;
  if (S != destination.TableNumber() || !SubTableOf(S, subTable, linkField)) return -1;
  const FullTextPattern pattern(text);
  Owned<CRecord> record(NewRecordForTable(S));
  record->AttachSelection(source);
  Owned<CSelection> subs(NewSelection(subTable));
  Owned<CRecord> sub(NewRecordForTable(subTable));
  sub->AttachSelection(subs.get());
  return WalkSource(source, *record, first, timeLimit, start, [&] {
    subs->Search(kSearchNew, linkField, kRelationEqual, std::intptr_t(RecordLong(*record, kSequenceNumberField)));
    for (std::int32_t i = 0; i < subs->Count(); ++i) {
      if (sub->LoadAt(i) && pattern.Matches(sub->AsText(pattern.Numeric()))) {
        AppendCurrent(destination, source);
        break;
      }
    }
    return 0;
  });
}

std::int32_t ExpressionSearch(CFilesystemSelection& destination, CSelection* source, const char* text,
                              std::int32_t first, std::int32_t timeLimit, Clock::time_point start) {
  const std::int16_t S = source->TableNumber();
  const std::int16_t D = destination.TableNumber();
  std::int16_t parentTable = -1;
  std::int16_t linkField = -1;
  const bool toParent = S != D && ParentTableOf(S, parentTable, linkField) && parentTable == D;
  if (S != D && !toParent) return -1;
  // The parent's names lie outside the record's, which win a clash. A line searched on its
  // own table sees its transaction too.
  if (S == D && S == kDetailTable) {
    parentTable = kTransactionTable;
    linkField = DetailLinkField();
  } else if (!toParent) {
    parentTable = -1;
  }
  std::unique_ptr<ParentRecord> parent;
  OwnedNames parentNames(new CNameTable(gNameTable, "parent"));
  if (parentTable >= 0) {
    parent = std::make_unique<ParentRecord>(parentTable);
    AddRecordFields(parentNames.get(), parent->Record(), false);
  }
  Owned<CRecord> record(NewRecordForTable(S));
  record->AttachSelection(source);
  LazyFields fields(record.get());
  OwnedNames names(new CNameTable(parentNames.get(), "fields"));
  AddRecordFields(names.get(), record.get(), false, nullptr, [&](CRecord* owner, std::int16_t field) {
    return new CLazyFieldIdent(owner, field, &fields);
  });
  CompiledExpression search(names.get());
  if (!search.Compile(text)) {
    LogMessage("[ERROR] bad search %s", text);
    return -2;
  }
  const bool readParents = toParent || (parent && parentNames->mReferenced);
  // The fast path: the expression answered from each packed record where it lies.
  PackedPredicate predicate;
  const bool decides = gFastPaths.search && !readParents && S == D && predicate.Compile(search.Tree(), record.get());
  // The predicate's matches go in together, before any the general way appends.
  std::vector<std::int32_t> matchedSlots;
  std::vector<std::uint32_t> matchedAddresses;
  const auto decided = [&](std::int32_t slot, std::uint32_t address) {
    matchedSlots.push_back(slot);
    matchedAddresses.push_back(address);
  };
  const auto appendMatched = [&] {
    destination.AppendSlots(matchedSlots, matchedAddresses);
    matchedSlots.clear();
    matchedAddresses.clear();
  };
  const std::int32_t answer = WalkSourceLazily(
      source, *record, fields, first, timeLimit, start, decides ? &predicate : nullptr, decided,
      [&](std::int32_t slot, std::uint32_t address) {
        if (readParents) {
          fields.Need(linkField);
          if (!parent->Follow(RecordLong(*record, linkField))) return 0;
        }
        const int verdict = search.Condition();
        if (verdict <= 0) return verdict;
        appendMatched();
        if (toParent) {
          parent->Selection()->GoToFirst();
          // The slot first: finding it makes the parent the table file's current record.
          const auto parentSlot = std::int32_t(parent->Selection()->CurrentSlot());
          destination.AppendSlot(parentSlot, destination.File()->CurrentRecordAddress());
        } else if (slot >= 0) {
          destination.AppendSlot(slot, address);
        } else {
          AppendCurrent(destination, source);
        }
        return 0;
      });
  appendMatched();
  if (answer == -2) LogMessage("[ERROR] bad search %s", text);
  return answer;
}

}  // namespace

std::int32_t CFilesystemSelection::SearchWithExpression(CSelection* source, const char* text, std::int32_t first,
                                                        std::int32_t timeLimit) {
  if (!source || !text) return -2;
  const auto start = Clock::now();
  if (std::strncmp(text, "#fulltext2:", kFullTextPrefix + 1) == 0) {
    return SubRecordTextSearch(*this, source, text, first, timeLimit, start);
  }
  if (std::strncmp(text, "#fulltext1", kFullTextPrefix) == 0) {
    return FullTextSearch(*this, source, text, first, timeLimit, start);
  }
  return ExpressionSearch(*this, source, text, first, timeLimit, start);
}

#include "import/stashed_bytes.h"

#include <algorithm>
#include <cstring>

#include "foundation/log_lines_held.h"
#include "foundation/short_move.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "storage/schema.h"

bool CStashedBytes::Resolve(std::int16_t table, std::int16_t field, ConstStr255Param text) {
  mResolved = false;
  mBytes.clear();
  OwnedRecord scratch = NewRecordOnSelection(table);
  const TableDescriptor* descriptor = scratch->Table();
  if (!descriptor || field < kRecordHeaderFields || field >= descriptor->fieldCount) return false;
  const FieldDescriptor& def = descriptor->fields[field];
  if (CRecord::IsLongTextField(def) || scratch->stringSpace || scratch->stringSelection || def.length <= 0) return false;
  const std::size_t offset = std::size_t(def.offset - kRecordHeaderBytes);
  const std::size_t length = std::size_t(def.length);
  const std::size_t size = std::size_t(descriptor->RecordLength() - kRecordHeaderBytes);
  if (offset + length > size) return false;
  scratch->Clear();
  const std::vector<unsigned char> cleared(scratch->RecordData(), scratch->RecordData() + size);
  // A text whose stashing says anything (a refused amount, bytes that are no UTF-8) is read
  // as usual every time, so that it is said once for each line, as without the kept bytes.
  StLogLinesHeld trial;
  scratch->Stash(field, text);
  const std::vector<unsigned char> stashed(scratch->RecordData(), scratch->RecordData() + size);
  // Nothing but the field changed.
  const auto outside = [&](const unsigned char* other) {
    return std::equal(cleared.begin(), cleared.begin() + std::ptrdiff_t(offset), other) &&
           std::equal(cleared.begin() + std::ptrdiff_t(offset + length), cleared.end(), other + offset + length);
  };
  if (!outside(stashed.data())) return false;
  // The same value over a field holding another: the same bytes, or for a text the same
  // text (what follows a text's end is never read, packed or compared).
  Str255 clearedText = {0};
  if (def.type == kTextField) scratch->GetShortFieldText(field, clearedText, 255);
  std::memset(scratch->RecordData() + offset, 0xA5, length);
  scratch->Stash(field, text);
  if (!outside(scratch->RecordData()) || trial.Count() != 0) return false;
  if (!std::equal(stashed.begin(), stashed.end(), scratch->RecordData())) {
    if (def.type != kTextField) return false;
    Str255 overText = {0};
    scratch->GetShortFieldText(field, overText, 255);
    if (std::memcmp(clearedText, overText, std::size_t(clearedText[0]) + 1) != 0) return false;
  }
  mKeepsCleared = cleared == stashed;
  mOffset = offset;
  mBytes.assign(stashed.begin() + std::ptrdiff_t(offset), stashed.begin() + std::ptrdiff_t(offset + length));
  mResolved = true;
  return true;
}

void CStashedBytes::Apply(CRecord& record) const {
  std::memcpy(record.RecordData() + mOffset, mBytes.data(), mBytes.size());
}

void CMergedBytes::Add(const CStashedBytes& bytes) {
  // The record's bytes as the copies and the new bytes leave them, laid out again.
  std::size_t end = bytes.Offset() + bytes.Bytes().size();
  for (const SCopy& copy : mCopies) end = std::max(end, copy.offset + copy.size);
  std::vector<unsigned char> image(end);
  std::vector<bool> set(end, false);
  for (const SCopy& copy : mCopies) {
    std::memcpy(image.data() + copy.offset, mBytes.data() + copy.from, copy.size);
    std::fill(set.begin() + std::ptrdiff_t(copy.offset), set.begin() + std::ptrdiff_t(copy.offset + copy.size), true);
  }
  std::copy(bytes.Bytes().begin(), bytes.Bytes().end(), image.begin() + std::ptrdiff_t(bytes.Offset()));
  const std::ptrdiff_t from = std::ptrdiff_t(bytes.Offset());
  std::fill(set.begin() + from, set.begin() + from + std::ptrdiff_t(bytes.Bytes().size()), true);
  mCopies.clear();
  mBytes.clear();
  for (std::size_t at = 0; at < end;) {
    if (!set[at]) {
      ++at;
      continue;
    }
    std::size_t stop = at;
    while (stop < end && set[stop]) ++stop;
    mCopies.push_back({at, stop - at, mBytes.size()});
    mBytes.insert(mBytes.end(), image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(stop));
    at = stop;
  }
}

void CMergedBytes::Apply(CRecord& record) const {
  unsigned char* data = record.RecordData();
  for (const SCopy& copy : mCopies) MoveShortBytes(data + copy.offset, mBytes.data() + copy.from, copy.size);
}

/*
 * Keeps the data bytes of a freshly cleared record and copies them into later ones. A caller tries
 * CopyInto first and, on 0, clears the record itself and passes it to Keep; RestoreSpans is the
 * shorter way back for a record already copied. An empty mBytes means there is no image.
 */
#include "import/cleared_image.h"

#include <algorithm>
#include <cstring>

#include "records/record.h"
#include "records/selection.h"
#include "storage/schema.h"

namespace {

std::size_t ImageLength(CRecord& record) {
  // The header is not part of the image, and a record without a selection has length 0, which
  // matches no image.
  return record.selection ? std::size_t(record.selection->RecordLength() - kRecordHeaderBytes) : 0;
}

}  // namespace

std::uint32_t CClearedImage::CopyInto(CRecord& record, std::span<const std::uint32_t> stamps) {
  if (mBytes.empty() || record.stringSpace || ImageLength(record) != mBytes.size() ||
      !std::ranges::equal(stamps, mStamps))
    return 0;
  std::memcpy(record.RecordData(), mBytes.data(), mBytes.size());
  record.isNew = 1;
  // Keep raises the number whenever it stores bytes, so the first image is already 1 and 0 can
  // mean failure.
  return mMade;
}

bool CClearedImage::SpansOfFields(const CRecord& record, std::span<const std::int16_t> fields,
                                  std::vector<SSpan>& spans) {
  spans.clear();
  const TableDescriptor* table = record.Table();
  if (!table) return false;
  for (const std::int16_t field : fields) {
    if (field < kRecordHeaderFields || field >= table->fieldCount) return false;
    const FieldDescriptor& def = table->fields[field];
    if (def.offset < kRecordHeaderBytes || def.length <= 0) return false;
    const SSpan span{std::uint32_t(def.offset - kRecordHeaderBytes), std::uint32_t(def.length)};
    // Bytes 10 to 13 followed by a field at 14 of length 2 become one span of 6. Only a field
    // directly after the previous one in the given order is joined.
    if (!spans.empty() && spans.back().at + spans.back().length == span.at)
      spans.back().length += span.length;
    else
      spans.push_back(span);
  }
  return true;
}

bool CClearedImage::RestoreSpans(CRecord& record, std::uint32_t copy, std::span<const SSpan> spans,
                                 std::span<const std::uint32_t> stamps) {
  if (copy == 0 || copy != mMade || mBytes.empty() || record.stringSpace || ImageLength(record) != mBytes.size() ||
      !std::ranges::equal(stamps, mStamps))
    return false;
  // All spans are checked before the first is copied, so a refusal leaves the record untouched.
  for (const SSpan& span : spans)
    if (std::size_t(span.at) + span.length > mBytes.size()) return false;
  for (const SSpan& span : spans) std::memcpy(record.RecordData() + span.at, mBytes.data() + span.at, span.length);
  record.isNew = 1;
  return true;
}

void CClearedImage::Keep(CRecord& record, std::span<const std::uint32_t> stamps) {
  const std::size_t length = ImageLength(record);
  if (record.stringSpace || length == 0) {
    // The old image is dropped as well, so the next CopyInto gives 0.
    mBytes.clear();
    return;
  }
  mBytes.assign(record.RecordData(), record.RecordData() + length);
  mStamps.assign(stamps.begin(), stamps.end());
  ++mMade;
}

#include "import/cleared_image.h"

#include <algorithm>
#include <cstring>

#include "records/record.h"
#include "records/selection.h"
#include "storage/schema.h"

namespace {

std::size_t ImageLength(CRecord& record) {
  return record.selection ? std::size_t(record.selection->RecordLength() - kRecordHeaderBytes) : 0;
}

}  // namespace

std::uint32_t CClearedImage::CopyInto(CRecord& record, std::span<const std::uint32_t> stamps) {
  if (mBytes.empty() || record.stringSpace || ImageLength(record) != mBytes.size() ||
      !std::ranges::equal(stamps, mStamps))
    return 0;
  std::memcpy(record.RecordData(), mBytes.data(), mBytes.size());
  record.isNew = 1;
  return mMade;
}

void CClearedImage::Keep(CRecord& record, std::span<const std::uint32_t> stamps) {
  const std::size_t length = ImageLength(record);
  if (record.stringSpace || length == 0) {
    mBytes.clear();
    return;
  }
  mBytes.assign(record.RecordData(), record.RecordData() + length);
  mStamps.assign(stamps.begin(), stamps.end());
  ++mMade;
}

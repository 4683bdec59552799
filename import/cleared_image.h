// CClearedImage: the bytes a record holds just after its clearing, made once and then copied
// into the record for each new one instead of clearing it again. The importers use it where
// what a clearing writes depends only on the table, the document's settings and a few
// stamps the caller gives (today's dates): a change of stamp makes the image again. Each
// making is numbered, the numbers never reused, so that a caller comparing records with a
// kept reference can take a copy of the same making as equal without comparing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CRecord;

class CClearedImage {
 public:
  CClearedImage() = default;
  CClearedImage(const CClearedImage&) = delete;
  CClearedImage& operator=(const CClearedImage&) = delete;

  // Copies the image into record when one was made for the same length and stamps and the
  // record has no string space (whose binding a copy would not reset), and marks the record
  // new: the number of the making copied. Otherwise 0: the caller clears the record as
  // usual and then hands it to Keep.
  std::uint32_t CopyInto(CRecord& record, std::span<const std::uint32_t> stamps = {});
  // A stretch of a record's bytes (from RecordData) that a copy may have changed.
  struct SSpan {
    std::uint32_t at = 0, length = 0;
  };
  // The spans of the record's fields (in field order, neighbours joined) into spans; false
  // for a field that is not the record's or lies in its header.
  static bool SpansOfFields(const CRecord& record, std::span<const std::int16_t> fields, std::vector<SSpan>& spans);
  // CopyInto for a record that is the copy of making `copy` and has changed since only in
  // `spans` (a caller that knows where it wrote): those bytes alone are copied back. False,
  // nothing written, where CopyInto would give 0, for another making or a span past the image.
  bool RestoreSpans(CRecord& record, std::uint32_t copy, std::span<const SSpan> spans,
                    std::span<const std::uint32_t> stamps = {});
  // Makes the image of the record the caller just cleared, for the stamps it was cleared at.
  void Keep(CRecord& record, std::span<const std::uint32_t> stamps = {});
  // Forgets the image (a new pass: the document's settings may have changed).
  void Forget() { mBytes.clear(); }
  // The count of makings so far.
  std::uint32_t Made() const { return mMade; }

 private:
  std::vector<std::uint8_t> mBytes;
  std::vector<std::uint32_t> mStamps;
  std::uint32_t mMade = 0;
};

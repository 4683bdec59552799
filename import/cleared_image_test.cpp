// Cleared images: a copy holds the bytes the clearing left and marks the record new; a
// change of length or stamp, or a forgotten image, gives no copy; each making has its own
// number.
#include "import/cleared_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "import/transaction_import_test_util.h"

namespace {

using namespace trn_import_test;

using ClearedImageTest = TransactionImportTest;

// Copies the data out, with the header's bytes taken off the length to go with RecordData(). Being
// a copy, the result can still be compared after the record changes.
std::vector<std::uint8_t> Bytes(CRecord& record) {
  const std::size_t length = std::size_t(record.selection->RecordLength() - kRecordHeaderBytes);
  return {record.RecordData(), record.RecordData() + length};
}

TEST_F(ClearedImageTest, ACopyHoldsTheClearedBytesOnlyForTheSameStamps) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  CClearedImage image;
  const std::uint32_t stamps[] = {7, 8};
  EXPECT_EQ(image.CopyInto(*trans, stamps), 0u) << "nothing kept yet";
  trans->Clear();
  SetText(*trans, TransactionFields::User1, "kept");
  const std::vector<std::uint8_t> cleared = Bytes(*trans);
  image.Keep(*trans, stamps);
  EXPECT_EQ(image.Made(), 1u);

  // One field now differs from its kept text and another was not set when the image was kept.
  // isNew goes to 0 so that the 1 seen afterwards can only come from the copy.
  SetText(*trans, TransactionFields::User1, "changed");
  SetText(*trans, TransactionFields::OurRef, "R1");
  trans->isNew = 0;
  EXPECT_EQ(image.CopyInto(*trans, stamps), 1u);
  EXPECT_EQ(Bytes(*trans), cleared);
  EXPECT_EQ(trans->isNew, 1);

  // Only the second stamp differs, 9 against 8, so a comparison that stopped at the first would
  // accept it.
  const std::uint32_t later[] = {7, 9};
  SetText(*trans, TransactionFields::OurRef, "R2");
  EXPECT_EQ(image.CopyInto(*trans, later), 0u) << "another day's clearing";
  EXPECT_EQ(image.CopyInto(*trans), 0u) << "no stamps";
  EXPECT_EQ(TextOf(*trans, TransactionFields::OurRef), "R2") << "a refused copy leaves the record";
  EXPECT_EQ(image.CopyInto(*name, stamps), 0u) << "a record of another length";

  // Keep replaces the held image with no Forget between. The number goes from 1 to 2 because only
  // Keep counts up; copies made or refused since do not.
  image.Keep(*trans, later);
  EXPECT_EQ(image.CopyInto(*trans, later), 2u) << "a new making, a new number";
  image.Forget();
  EXPECT_EQ(image.CopyInto(*trans, later), 0u);
  image.Keep(*trans, later);
  EXPECT_EQ(image.CopyInto(*trans, later), 3u) << "numbers are not reused after Forget";
}

TEST_F(ClearedImageTest, RestoredSpansGiveWhatACopyGivesOnlyForTheSameMaking) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  CClearedImage image;
  name->Clear();
  const std::vector<std::uint8_t> cleared = Bytes(*name);
  image.Keep(*name);
  const std::uint32_t copy = image.CopyInto(*name);
  ASSERT_NE(copy, 0u);
  // Neighbouring fields are one span; the last field of the record ends at the image's end.
  const std::int16_t last = std::int16_t(name->Table()->fieldCount - 1);
  // Three fields give two spans: the account fields merge, which leaves the last field as
  // spans[1].
  const std::int16_t fields[] = {NameFields::RecAccount, NameFields::PayAccount, last};
  std::vector<CClearedImage::SSpan> spans;
  ASSERT_TRUE(CClearedImage::SpansOfFields(*name, fields, spans));
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].at + spans[1].length, cleared.size());
  SetText(*name, NameFields::RecAccount, "1100");
  SetText(*name, NameFields::PayAccount, "2000");
  // Nothing here relies on the type of the table's last field, so its bytes are overwritten raw
  // rather than through SetText.
  std::memset(name->RecordData() + spans[1].at, 0xA5, spans[1].length);
  name->isNew = 0;
  // The accepted call below passes the same spans, so only the number can cause this refusal.
  EXPECT_FALSE(image.RestoreSpans(*name, copy + 1, spans)) << "another making";
  EXPECT_EQ(TextOf(*name, NameFields::RecAccount), "1100") << "a refused restore leaves the record";
  EXPECT_TRUE(image.RestoreSpans(*name, copy, spans));
  EXPECT_EQ(Bytes(*name), cleared);
  EXPECT_EQ(name->isNew, 1);
  // Header fields are not the image's; a span past the image is refused.
  const std::int16_t header[] = {NameFields::RecAccount, 1};
  // Field 1 lies in the header, and one such field refuses the whole list.
  EXPECT_FALSE(CClearedImage::SpansOfFields(*name, header, spans));
  // The span starts on the image's last byte and runs for two: with 100 bytes, 99 + 2 = 101, one
  // too many.
  const CClearedImage::SSpan past[] = {{std::uint32_t(cleared.size() - 1), 2}};
  EXPECT_FALSE(image.RestoreSpans(*name, copy, past));
  image.Forget();
  // With no spans and the right number, only the forgotten image is left to refuse.
  EXPECT_FALSE(image.RestoreSpans(*name, copy, {})) << "no image";
}

}  // namespace

// The import's in-place reads give what the record copies out (GetShortFieldText, and
// GetRawField through the storage's general path too), on stored bytes that reach the
// field's edges: full, overrunning by a length byte, a UTF-8 sequence cut at the end.
#include "import/field_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "documents/document_test_util.h"
#include "foundation/pstring.h"
#include "import/import_fast_paths.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "script/parser_test_util.h"
#include "storage/storage_fast_paths.h"

namespace {

class FieldViewsTest : public document_test::DocumentTest {
 protected:
  // The importers make the parser when there is none; it goes with the test.
  StTestParser parser;
  // The views read in place only on the import's fast paths; they are what is tested.
  StImportFastPaths mImportFastPaths{true};
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    record = NewRecordOnSelection(kTransactionTable);
    record->Clear();
  }
  // The field's stored bytes set as they are, a length byte first: damage included.
  void Store(std::int16_t field, std::uint8_t length, const std::string& bytes) {
    unsigned char* at = record->RecordData() + record->Field(field).offset - kRecordHeaderBytes;
    at[0] = length;
    std::memcpy(at + 1, bytes.data(), std::min<std::size_t>(bytes.size(), std::size_t(record->Field(field).length) - 1));
  }
  std::string Copied(std::int16_t field) {
    Str255 text = {0};
    return PStrToString(record->ShortFieldText(field, text));
  }

  OwnedRecord record;
};

TEST_F(FieldViewsTest, ATextViewedInPlaceIsWhatTheRecordCopiesOut) {
  using namespace TransactionFields;
  struct Case {
    const char* what;
    std::int16_t field;
    std::uint8_t length;
    std::string bytes;
  };
  const std::string letters = "ABCDEFGHIJK";  // NameCode holds 11 bytes
  const std::vector<Case> cases = {
      {"empty", NameCode, 0, ""},
      {"short", NameCode, 4, "CUST"},
      {"full", NameCode, 11, letters},
      {"a length past the field", NameCode, 14, letters},
      {"a two-byte sequence cut at the field's end", NameCode, 12, "ABCDEFGHIJ\xC3\xA9"},
      {"a length of 255 in a short field", Status, 255, "Z"},
      {"the 256-byte text", User1, 255, std::string(250, 'x') + "\xE2\x82\xAC\xE2\x82"},
  };
  for (const bool storageFast : {true, false}) {
    StStorageFastPaths storage(storageFast);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (storageFast ? "" : ", storage's general path"));
      Store(c.field, c.length, c.bytes);
      std::string_view viewed;
      ASSERT_TRUE(InPlaceText(*record, c.field, viewed));
      EXPECT_EQ(std::string(viewed), Copied(c.field));
    }
  }
  // Declined: a long text, a header field, a number, and everything with the switch off.
  std::string_view viewed;
  EXPECT_FALSE(InPlaceText(*record, Description, viewed));
  EXPECT_FALSE(InPlaceText(*record, SequenceNumber, viewed));
  EXPECT_FALSE(InPlaceText(*record, TransDate, viewed));
  record->wireText = 1;
  EXPECT_FALSE(InPlaceText(*record, NameCode, viewed));
  record->wireText = 0;
  StImportFastPaths off(false);
  EXPECT_FALSE(InPlaceText(*record, NameCode, viewed));
}

TEST_F(FieldViewsTest, ANumberReadInPlaceIsWhatTheRecordCopiesOut) {
  using namespace TransactionFields;
  SetField32(*record, TransDate, 0x01020304);
  SetField16(*record, Period, 0xFE12);
  for (const bool storageFast : {true, false}) {
    StStorageFastPaths storage(storageFast);
    const unsigned char* date = InPlaceNumber(*record, TransDate, 4);
    const unsigned char* period = InPlaceNumber(*record, Period, 2);
    ASSERT_NE(date, nullptr);
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(ReadLittle32(date), RawField32(*record, TransDate));
    EXPECT_EQ(ReadLittle16(period), RawField16(*record, Period));
  }
  EXPECT_EQ(InPlaceNumber(*record, Period, 4), nullptr) << "a two-byte field read as four";
  EXPECT_EQ(InPlaceNumber(*record, NameCode, 2), nullptr);
  EXPECT_EQ(InPlaceNumber(*record, SequenceNumber, 4), nullptr);
  StImportFastPaths off(false);
  EXPECT_EQ(InPlaceNumber(*record, TransDate, 4), nullptr);
}

}  // namespace

// Tests of the packed record format: value texts, entries, round trips over random records
// of the test schema, records inside a block, and damaged blocks and entries.
#include "storage/packed_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/document_settings.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/file_test_util.h"
#include "storage/schema.h"
#include "storage/storage_fast_paths.h"
#include "storage/test_schema.h"

using namespace test_schema;
using Bytes = std::vector<std::uint8_t>;

namespace {

const TableDescriptor& Table(std::int16_t table) { return TestSchema().tables[table]; }
const FieldDescriptor& FieldOfType(int type) { return Table(kAllTypes).fields[kAllTypesFirst + type - 1]; }

template <class T>
Bytes ValueBytes(T value) {
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

Bytes MoneyBytes(std::int64_t cents) {
  Money48 money;
  EXPECT_TRUE(CentsToMoney(cents, money));
  Bytes bytes(6);
  StoreMoneyValue(bytes.data(), money);
  return bytes;
}

Bytes TextBytes(const std::string& text, std::size_t fieldLength) {
  Bytes bytes(fieldLength, 0);
  bytes[0] = std::uint8_t(text.size());
  std::memcpy(bytes.data() + 1, text.data(), text.size());
  return bytes;
}

// A text field whose length byte says more than the field holds.
Bytes OverlongText(std::size_t fieldLength) {
  Bytes bytes(fieldLength, 'z');
  bytes[0] = std::uint8_t(fieldLength + 6);
  return bytes;
}

// Record data (the image without its header) of a table, zero-filled.
Bytes RecordData(std::int16_t table) { return Bytes(Table(table).RecordLength() - kRecordHeaderBytes, 0); }

std::uint8_t* Place(std::int16_t table, int field, Bytes& data) {
  return data.data() + Table(table).fields[field].offset - kRecordHeaderBytes;
}

// A packed record (header and entries) of the data.
Bytes Pack(std::int16_t table, const Bytes& data, std::uint32_t slot = 7, std::uint32_t sequence = 99) {
  Bytes packed(8192, 0);
  const std::uint16_t length = PackRecord(Table(table), data.data(), packed.data() + kPackedHeaderSize,
                                          packed.size() - kPackedHeaderSize);
  PackedHeader header;
  header.flags = kPackedWriteFlags;
  header.length = std::int16_t(kPackedHeaderSize + length);
  header.slot = slot;
  header.sequenceNumber = sequence;
  header.lastModifiedTime = 0x12345678;
  WritePackedHeader(packed.data(), header);
  packed.resize(kPackedHeaderSize + length);
  return packed;
}

class StDebugMode {
 public:
  StDebugMode() : mSaved(DebugMode) { DebugMode = kDebugModeOn; }
  ~StDebugMode() { DebugMode = mSaved; }

 private:
  FourCharCode mSaved;
};

}  // namespace

// ---- Value texts ----

TEST(PackedValueText, FormsByType) {
  StTestSchema schema;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int type;
    Bytes value;
    std::string text;  // empty: the field is left out
    std::uint16_t extraFlags = 0;
  };
  const Case cases[] = {
      {"long 0 left out", kLongField, ValueBytes<std::int32_t>(0), ""},
      {"negative long", kLongField, ValueBytes<std::int32_t>(-5), "-5"},
      {"smallest long", kLongField, ValueBytes<std::int32_t>(INT32_MIN), "-2147483648"},
      {"unsigned long", kLongField, ValueBytes<std::uint32_t>(0xFFFFFFFF), "4294967295", kFieldUnsigned},
      {"negative short", kShortField, ValueBytes<std::int16_t>(-1), "-1"},
      {"date raw bytes", kDateField, ValueBytes<std::uint32_t>(0x01020304), std::string("\x04\x03\x02\x01", 4)},
      {"date 0 left out", kDateTimeField, ValueBytes<std::uint32_t>(0), ""},
      {"four-char code", kFourCharField, ValueBytes<std::uint32_t>(0x41424344), "ABCD"},
      {"four-char code 0 kept", kFourCharField, ValueBytes<std::uint32_t>(0), std::string(4, '\0')},
      {"two-char code", kTwoCharField, ValueBytes<std::uint16_t>(0x4F4B), "OK"},
      {"money -1 cent", kMoneyField, MoneyBytes(-1), "-0.01"},
      {"money 0 left out", kMoneyField, MoneyBytes(0), ""},
      {"money", kMoneyField, MoneyBytes(123456), "1234.56"},
      {"largest money", kMoneyField, MoneyBytes(kMoney48Max), "1407374883553.27"},
      {"double 2.0 keeps its point", kDoubleField, ValueBytes(2.0), "2."},
      {"double 0.25", kDoubleField, ValueBytes(0.25), "0.25"},
      {"double -0.5", kDoubleField, ValueBytes(-0.5), "-0.5"},
      {"double at or above 1: 8 decimals", kDoubleField, ValueBytes(123.456789012), "123.45678901"},
      {"double 1e13 and above", kDoubleField, ValueBytes(12345678901234.0), "1.2345678901234000e+13"},
      {"tiny double kept non-zero", kDoubleField, ValueBytes(1e-20), "9.9999999999999995e-21"},
      {"double 0 left out", kDoubleField, ValueBytes(0.0), ""},
      {"double +inf", kDoubleField, ValueBytes(inf), "inf"},
      {"double -inf", kDoubleField, ValueBytes(-inf), "-inf"},
      {"boolean", kBooleanField, ValueBytes<std::uint16_t>(1), "1"},
      {"boolean 0 left out", kBooleanField, ValueBytes<std::uint16_t>(0), ""},
      {"float", kFloatField, ValueBytes(2.5f), "2.5"},
      {"tiny float stored", kFloatField, ValueBytes(0.00005f), "4.99999987e-05"},
      {"large float", kFloatField, ValueBytes(1e14f), "1e+14"},
      {"character", kCharField, Bytes{'x'}, "x"},
      {"character 0 left out", kCharField, Bytes{0}, ""},
      {"text", kTextField, TextBytes("abc", 24), "abc"},
      {"text cut to the field", kTextField, OverlongText(24), std::string(23, 'z')},
      {"byte 200 as signed", kByteField, Bytes{200}, "-56"},
      {"byte", kByteField, Bytes{5}, "5"},
  };
  for (const Case& c : cases) {
    FieldDescriptor field = FieldOfType(c.type);
    field.flags |= c.extraFlags;
    EXPECT_EQ(PackedValueText(field, c.value.data()), c.text) << c.what;
  }
}

// Money entries against literals by their digits, as their cents order them: every text
// ComparePackedMoney answers PackedMoneyCents reads, to the same order; the packer's own
// texts are all answered; texts of random bytes near the form are answered or left.
TEST(ComparePackedMoney, OrdersAsTheCentsDo) {
  const std::int64_t literals[] = {0, 1, -1, 99, 100, -100, 10000, 12345, -12345, 99999, 100000, 999999999,
                                   -999999999, 99999999999, -99999999999};
  std::vector<std::string> texts = {"0.00", "0.01", "0.99", "1.00", "100.00", "99.99", "-0.00", "-0.50", "00.00",
                                    "007.00", "-1.00", "-100.00", "123.45", "999999999.99", "-999999999.99",
                                    "1000000000.00", "1.0", "1.000", ".00", "1x.00", "1.0x", "1:.00", "1/.00",
                                    "12345678.90", "1234567.89", "123456.7a", "-", "", "--1.00", "1,00"};
  std::mt19937 random(20261219);
  const std::string alphabet = "0123456789.-/:";
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    const int length = int(random() % 15);
    for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    if (length >= 4 && random() % 2) text[std::size_t(length - 3)] = '.';
    texts.push_back(text);
  }
  for (std::int64_t cents = -120000; cents <= 120000; cents += 997) {
    char formed[32];
    std::snprintf(formed, sizeof formed, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(std::llabs(cents) / 100),
                  static_cast<long long>(std::llabs(cents) % 100));
    texts.push_back(formed);
  }
  int answered = 0;
  for (const std::int64_t literal : literals) {
    PackedMoneyLiteral made;
    ASSERT_TRUE(MakePackedMoneyLiteral(literal, made)) << literal;
    for (const std::string& text : texts) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      std::int16_t order = 7;
      std::int64_t cents = 0;
      const bool read = PackedMoneyCents(bytes, text.size(), cents);
      if (!ComparePackedMoney(bytes, text.size(), made, order)) {
        // Left only where the cents' text is not the packer's.
        if (read) EXPECT_TRUE(text[text[0] == '-'] == '0') << text;
        continue;
      }
      ++answered;
      ASSERT_TRUE(read) << text;
      EXPECT_EQ(order, cents < literal ? -1 : cents > literal ? 1 : 0) << text << " against " << literal;
    }
  }
  EXPECT_GT(answered, 1000);
  PackedMoneyLiteral beyond;
  EXPECT_FALSE(MakePackedMoneyLiteral(100000000000, beyond));
  EXPECT_FALSE(MakePackedMoneyLiteral(-100000000000, beyond));
}

// Money texts at the edges of the form, each from a buffer of its exact size: the lengths
// around the bounds with and without a sign (a short text must not pass them by wrapping),
// the largest amounts, leading zeros, and a damaged byte on either side of the point.
TEST(PackedMoneyCents, ReadsTheFormAndRefusesTheRest) {
  constexpr std::int64_t kRefused = -7;
  const struct {
    const char* text;
    std::int64_t cents;
  } cases[] = {
      {"0.00", 0},
      {"-0.00", 0},
      {"0.07", 7},
      {"-1.50", -150},
      {"12.34", 1234},
      {"007.10", 710},
      {"999999999.99", 99999999999},
      {"-999999999.99", -99999999999},
      {"1000000000.00", kRefused},
      {"-1000000000.00", kRefused},
      {".00", kRefused},
      {"-.00", kRefused},
      {"-", kRefused},
      {"", kRefused},
      {"--1.00", kRefused},
      {"12345", kRefused},
      {"1,00", kRefused},
      {"1.000", kRefused},
      {"1:.00", kRefused},
      {"12.3/", kRefused},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    const std::vector<std::uint8_t> exact(text.begin(), text.end());
    std::int64_t cents = kRefused;
    EXPECT_EQ(PackedMoneyCents(exact.data(), exact.size(), cents), c.cents != kRefused) << text;
    EXPECT_EQ(cents, c.cents) << text;
  }
}

// The short read answers as PackedMoneyCents for every text of 4 to 8 bytes without a sign
// that it reads, and declines every other one (signed, longer, shorter, not of the form).
TEST(PackedMoneyCents, TheShortReadAnswersAsTheReaderOrDeclines) {
  const char* const texts[] = {"0.00", "0.07", "5.00", "12.34", "537.00", "007.10", "99999.99", "0000.01",
                               "-1.50", "-12.34", ".00", "1.0", "12345", "1,00", "1.000", "1:.00", "12.3/",
                               "1a.00", "a1.00", "1.0a", "1/.00", "1.\x80" "00", "123456.00", "1.00\xff", "9.99"};
  for (const char* text : texts) {
    const std::string value = text;
    const std::vector<std::uint8_t> exact(value.begin(), value.end());
    std::int64_t expected = -7, cents = -7;
    const bool readable = PackedMoneyCents(exact.data(), exact.size(), expected);
    const bool read = PackedMoneyCentsShort(exact.data(), exact.size(), cents);
    EXPECT_EQ(read, readable && value.size() <= 8 && value[0] != '-') << value;
    if (read) {
      EXPECT_EQ(cents, expected) << value;
    }
  }
}

TEST(PackRecord, OneTextPacksToTwentyFourBytes) {
  StTestSchema schema;
  Bytes data = RecordData(kParents);
  std::memcpy(Place(kParents, kParentTitle, data), "\x03" "abc", 4);
  const Bytes packed = Pack(kParents, data);
  ASSERT_EQ(packed.size(), 24u);
  EXPECT_EQ(Bytes(packed.begin() + 16, packed.end()), (Bytes{5, 3, 'a', 'b', 'c', 0, 0, 0}));
  EXPECT_EQ(ReadPackedHeader(packed.data()).flags, 0x4440);
}

TEST(PackRecord, SkipsBinaryHashNamedAndEmptyFields) {
  StTestSchema schema;
  Bytes data = RecordData(kAllTypes);
  std::memset(Place(kAllTypes, kAllTypesFirst + kBinaryField - 1, data), 0xAB, 8);
  std::memcpy(Place(kAllTypes, kAllTypesFiller, data), "\x02" "hi", 3);
  // Four-character and two-character codes are always written, even when zero.
  const Bytes packed = Pack(kAllTypes, data);
  const Bytes expected = {kAllTypesFirst + kFourCharField - 1, 4, 0, 0, 0, 0, kAllTypesFirst + kTwoCharField - 1, 2, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(packed.begin() + 16, packed.end()), expected);
}

TEST(PackRecord, LongTextIsOneEntryPerChunkUpToTheFirstEmpty) {
  StTestSchema schema;
  Bytes data = RecordData(kThings);
  std::uint8_t* notes = Place(kThings, kThingNotes, data);
  const int lengths[] = {255, 255, 90, 0};
  for (int i = 0; i < 4; ++i) {
    notes[i * 256] = std::uint8_t(lengths[i]);
    std::memset(notes + i * 256 + 1, 'a' + i, lengths[i]);
  }
  const Bytes packed = Pack(kThings, data);
  std::vector<std::pair<std::uint32_t, std::size_t>> entries;
  WalkPackedEntries(kPackedWriteFlags, packed.data() + 16, packed.size() - 16,
                    [&](std::uint32_t field, const std::uint8_t*, std::size_t length) {
                      entries.emplace_back(field, length);
                      return true;
                    });
  const std::vector<std::pair<std::uint32_t, std::size_t>> expected = {
      {kThingNotes, 255}, {kThingNotes, 255}, {kThingNotes, 90}};
  EXPECT_EQ(entries, expected);

  Bytes back = RecordData(kThings);
  ASSERT_TRUE(UnpackFields(kPackedWriteFlags, Table(kThings), packed.data() + 16, packed.size() - 16, back.data(),
                           back.size()));
  EXPECT_EQ(back, data);
}

TEST(PackRecord, RecordBeyondCapacityIsAFatalFailure) {
  StTestSchema schema;
  Bytes data = RecordData(kParents);
  std::memcpy(Place(kParents, kParentTitle, data), "\x03" "abc", 4);
  std::uint8_t out[8];
  EXPECT_THROW(PackRecord(Table(kParents), data.data(), out, 4), FatalExit);
  EXPECT_EQ(PackRecord(Table(kParents), data.data(), out, 8), 8);
}

// By division and, on the fast path, by reciprocals: each digit count's first and last value
// and their neighbours, values whose rest is a few units (which a reciprocal rounded too
// little writes one less), and random values of every length.
TEST(UIntToDecimal, DigitsWithoutLeadingZeros) {
  std::mt19937 rng(7);
  std::vector<std::uint32_t> values = {0, 1023, 1024, 100000015, 1000000007, 0xFFFFFFFF};
  for (std::uint64_t power = 10; power <= 1000000000; power *= 10)
    for (const std::uint64_t v : {power - 1, power, power + 1, 2 * power - 1, 9 * power + 1})
      if (v <= 0xFFFFFFFF) values.push_back(std::uint32_t(v));
  for (int i = 0; i < 2000; ++i) values.push_back(rng() >> (rng() % 32));
  for (const bool fast : {false, true}) {
    const StStorageFastPaths paths(fast);
    for (std::uint32_t v : values) {
      std::uint8_t out[12] = {};
      const int count = UIntToDecimal(v, out);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), count), std::to_string(v)) << "fast " << fast;
      EXPECT_EQ(out[0], 0) << v;  // the caller's byte
    }
  }
}

// ---- Decoding ----

TEST(UnpackFields, FieldNumberEncodingsAndTextDates) {
  StTestSchema schema;
  const int boolField = kAllTypesFirst + kBooleanField - 1;  // field 12
  const int dateField = kAllTypesFirst + kDateField - 1;
  ASSERT_EQ(boolField, 12);
  struct Case {
    const char* what;
    std::uint16_t flags;
    Bytes entries;
  };
  const Case cases[] = {
      {"decimal field numbers", 0x4140, {'1', '2', ':', 1, '1', 0, 0, 0}},
      {"16-bit field numbers", 0x4240, {12, 0, 1, '1'}},
      {"one-byte field numbers", 0x4040, {12, 1, '1', 0}},
  };
  for (const Case& c : cases) {
    Bytes data = RecordData(kAllTypes);
    EXPECT_TRUE(UnpackFields(c.flags, Table(kAllTypes), c.entries.data(), c.entries.size(), data.data(), data.size()))
        << c.what;
    EXPECT_NE(Place(kAllTypes, boolField, data)[0] | Place(kAllTypes, boolField, data)[1], 0) << c.what;
  }

  // Without the raw-date flag a date is a wire text, read with InvariantDates on.
  const std::string text = "20240131";
  Bytes entries = {std::uint8_t(dateField), std::uint8_t(text.size())};
  entries.insert(entries.end(), text.begin(), text.end());
  Bytes data = RecordData(kAllTypes);
  ASSERT_FALSE(InvariantDates);
  EXPECT_TRUE(UnpackFields(0x4040, Table(kAllTypes), entries.data(), entries.size(), data.data(), data.size()));
  EXPECT_FALSE(InvariantDates);
  Str255 wire;
  wire[0] = std::uint8_t(text.size());
  std::memcpy(wire + 1, text.data(), text.size());
  std::uint32_t stored;
  std::memcpy(&stored, Place(kAllTypes, dateField, data), 4);
  EXPECT_EQ(stored, ParseWireDate(wire));
  EXPECT_NE(stored, 0u);
}

// Decodes one entry of field `number` of AllTypes holding text and expects the field's
// bytes the general parse (schm_scan_safe) makes of the same text.
testing::AssertionResult DecodedAsTheGeneralParse(int number, const std::string& text) {
  const FieldDescriptor& field = Table(kAllTypes).fields[number];
  Bytes entries = {std::uint8_t(number), std::uint8_t(text.size())};
  entries.insert(entries.end(), text.begin(), text.end());
  Bytes data = RecordData(kAllTypes);
  UnpackFields(kPackedWriteFlags, Table(kAllTypes), entries.data(), entries.size(), data.data(), data.size());
  Str255 wire;
  CToPStr(text.c_str(), wire);
  Bytes expected(std::size_t(field.length), 0);
  schm_scan_safe(field, wire, expected.data());
  const std::uint8_t* place = Place(kAllTypes, number, data);
  if (Bytes(place, place + field.length) == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "'" << text << "', type " << field.type;
}

// Money and double entries decode to what the general number parse makes of the same
// text, in both rounding modes: the packer's own texts (read by a direct path) and every
// other form a document may hold.
TEST(UnpackFields, NumberTextsDecodeAsTheGeneralParse) {
  StTestSchema schema;
  const std::vector<std::string> odd = {"0.01", "-0.01", "12.34", "-12.34", "0.29", "1.005", "999999999.99",
                                        "-999999999.99", "1000000000.00", "12.5", "12", "-0.00", ".50", "1.2.34",
                                        "--1.00", "1a.00", "-", "0.", "1e3", "inf", "-inf", "12.345", "00012.30",
                                        " 1.00", "1.00 ", "0.1000000000000000055511151231257827",
                                        "123456789012345678901234.5", "4.9406564584124654e-324"};
  std::mt19937_64 random(7);
  for (const int type : {int(kMoneyField), int(kDoubleField)}) {
    const int number = kAllTypesFirst + type - 1;
    const FieldDescriptor& field = Table(kAllTypes).fields[number];
    std::vector<std::string> texts = odd;
    for (int i = 0; i < 2000; ++i) {
      const std::int64_t cents = std::int64_t(random() % 200000000000ull) - 100000000000ll;
      const double scale = std::pow(10.0, int(random() % 30) - 15);
      texts.push_back(type == kMoneyField ? PackedValueText(field, MoneyBytes(cents).data())
                                          : PackedValueText(field, ValueBytes(double(cents) * scale).data()));
    }
    const std::int16_t savedMode = RoundingMode;
    for (const std::int16_t mode : {std::int16_t(0), std::int16_t(1)}) {
      RoundingMode = mode;
      for (const std::string& text : texts) EXPECT_TRUE(DecodedAsTheGeneralParse(number, text)) << ", mode " << mode;
    }
    RoundingMode = savedMode;
  }
}

// Long, short and byte entries decode to what the general number parse makes of the same
// text: the packer's own texts (read by a direct path, not with BV_STORAGE_FAST_PATHS=0) and
// every other form, with either decimal separator.
TEST(UnpackFields, WholeNumberTextsDecodeAsTheGeneralParse) {
  StTestSchema schema;
  const std::vector<std::string> odd = {"0", "-0", "7", "-7", "123456789", "-123456789", "1234567890", "-2147483648",
                                        "2147483648", "4294967295", "4294967296", "32767", "32768", "-32769", "255",
                                        "256", "-1", "", "-", "--1", "1-", "+1", "1.5", "1,5", " 1", "1 ", "'AB'",
                                        "0012", "99999999999999999999"};
  std::mt19937 random(3);
  const unsigned char savedSeparator = DecimalSeparator;
  for (const bool fast : {true, false}) {
    const StStorageFastPaths paths(fast);
    for (const unsigned char separator : {'.', ','}) {
      DecimalSeparator = separator;
      for (const int type : {int(kLongField), int(kShortField), int(kByteField)}) {
        const int number = kAllTypesFirst + type - 1;
        const FieldDescriptor& field = Table(kAllTypes).fields[number];
        std::vector<std::string> texts = odd;
        for (int i = 0; i < 300; ++i) {
          const auto value = std::int32_t(random());
          texts.push_back(type == kLongField    ? PackedValueText(field, ValueBytes(value).data())
                          : type == kShortField ? PackedValueText(field, ValueBytes(std::int16_t(value)).data())
                                                : PackedValueText(field, ValueBytes(std::uint8_t(value)).data()));
        }
        for (const std::string& text : texts)
          EXPECT_TRUE(DecodedAsTheGeneralParse(number, text)) << ", separator " << separator << ", fast " << fast;
      }
    }
  }
  DecimalSeparator = savedSeparator;
}

// Whole records decoded by the table's decode plan (the storage fast paths on) give the
// record data and the soundness of the general walk, for entries of every field number
// (header fields, fields beyond the table), every type, the packer's texts and odd ones, runs
// of chunks of one field, a shorter data buffer, raw and text dates, and damaged ends.
TEST(UnpackFields, TheDecodePlanDecodesAsTheGeneralWalk) {
  StTestSchema schema;
  const std::vector<std::string> texts = {"", "0", "-7", "123456789", "1234567890", "12.34", "-0.01", "1.5",
                                          "x", "2025-01-31", "31/01/2025", "1e3", "--1", std::string(200, 'n'),
                                          std::string(255, 'a'), "\xC3\xA9t\xC3\xA9", std::string(4, '\0')};
  std::mt19937 random(11);
  for (const std::int16_t table : {kAllTypes, kThings}) {
    const int fields = Table(table).fieldCount;
    for (int round = 0; round < 3000; ++round) {
      Bytes entries;
      for (int e = int(random() % 12); e > 0; --e) {
        const std::uint8_t field = random() % 8 == 0 ? std::uint8_t(random() % 256) : std::uint8_t(1 + random() % fields);
        std::string text = texts[random() % texts.size()];
        if (random() % 3 == 0) text = std::to_string(std::int32_t(random()) / int(1 + random() % 1000));
        for (int chunk = random() % 6 == 0 ? 3 : 1; chunk > 0; --chunk) {
          entries.push_back(field);
          entries.push_back(std::uint8_t(text.size()));
          entries.insert(entries.end(), text.begin(), text.end());
        }
      }
      if (random() % 10 == 0 && !entries.empty()) entries.resize(random() % entries.size());  // damaged end
      if (random() % 4 == 0) entries.push_back(0);
      const std::uint16_t flags = random() % 2 ? kPackedWriteFlags : std::uint16_t(kPackedWriteFlags & ~kPackedRawDates);
      const std::size_t size = RecordData(table).size() - (random() % 5 == 0 ? random() % 300 : 0);
      Bytes ways[2];
      bool sound[2] = {};
      for (const bool fast : {false, true}) {
        const StStorageFastPaths paths(fast);
        ways[fast].assign(size, 0xEE);
        sound[fast] = UnpackFields(flags, Table(table), entries.data(), entries.size(), ways[fast].data(), size);
      }
      ASSERT_EQ(sound[1], sound[0]) << table << " round " << round;
      ASSERT_EQ(ways[1], ways[0]) << table << " round " << round;
    }
  }
}

TEST(UnpackFields, DamagedEntriesStayInsideTheirBuffers) {
  StTestSchema schema;
  struct Case {
    const char* what;
    std::uint16_t flags;
    Bytes entries;
    bool sound;
  };
  const Case cases[] = {
      {"value runs past the entries", 0x4440, {5, 9, 'a', 'b'}, false},
      {"length byte missing", 0x4440, {5}, false},
      {"decimal number without ':'", 0x4140, {'1', '2', '3'}, false},
      {"decimal number too long", 0x4140, {'1', '2', '3', '4', '5', '6', ':', 1, 'x'}, false},
      {"16-bit number cut", 0x4240, {5}, false},
      {"header fields are never written", 0x4440, {0, 0, 0, 0}, true},
      {"header field numbers skipped", 0x4440, {1, 4, 'a', 'b', 'c', 'd', 3, 1, '7', 0}, true},
      {"field beyond the table skipped", 0x4440, {200, 2, '4', '2'}, true},
  };
  for (const Case& c : cases) {
    // Exact-size heap copies so that AddressSanitizer sees any read or write outside.
    std::vector<std::uint8_t> entries(c.entries);
    std::vector<std::uint8_t> data(RecordData(kThings).size(), 0xEE);
    EXPECT_EQ(UnpackFields(c.flags, Table(kThings), entries.data(), entries.size(), data.data(), data.size()), c.sound)
        << c.what;
    if (c.sound) {
      EXPECT_EQ(data, Bytes(data.size(), 0)) << c.what;
    }
  }
}

TEST(UnpackFields, LongTextChunksBeyondTheFieldAreDropped) {
  StTestSchema schema;
  Bytes entries;
  for (int chunk = 0; chunk < 5; ++chunk) {
    entries.push_back(kThingNotes);
    entries.push_back(3);
    entries.insert(entries.end(), 3, std::uint8_t('a' + chunk));
  }
  Bytes data = RecordData(kThings);
  ASSERT_TRUE(UnpackFields(0x4440, Table(kThings), entries.data(), entries.size(), data.data(), data.size()));
  const std::uint8_t* notes = Place(kThings, kThingNotes, data);
  for (int chunk = 0; chunk < 4; ++chunk) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(notes + chunk * 256), 4),
              std::string("\x03") + std::string(3, char('a' + chunk)));
  }
}

TEST(UnpackRecord, HeaderFieldsAndBadMagic) {
  StTestSchema schema;
  Bytes data = RecordData(kParents);
  std::memcpy(Place(kParents, kParentCode, data), "\x02" "P1", 3);
  Bytes packed = Pack(kParents, data, 41, 1234);
  Bytes image(Table(kParents).RecordLength(), 0);
  ASSERT_TRUE(UnpackRecord(Table(kParents), packed.data(), image.data(), image.size()));
  std::uint32_t header[3];
  std::memcpy(header, image.data(), 12);
  EXPECT_EQ(header[0], 41u);
  EXPECT_EQ(header[1], 1234u);
  EXPECT_EQ(header[2], 0x12345678u);
  EXPECT_EQ(Bytes(image.begin() + 16, image.end()), data);

  WriteLittle16(packed.data(), 0x4400);  // magic gone
  EXPECT_THROW(UnpackRecord(Table(kParents), packed.data(), image.data(), image.size()), FatalExit);
  std::uint32_t out[3];
  EXPECT_THROW(UnpackOneField(Table(kParents), packed.data(), out, data.data(), data.size(), kParentCode), FatalExit);
  const std::int16_t code[] = {kParentCode};
  EXPECT_THROW(UnpackChosenFields(Table(kParents), packed.data(), data.data(), data.size(), code), FatalExit);
}

TEST(IsSoundPackedRecord, HeaderChecksForRecordsFromOutsideABlock) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::int16_t length;
    std::size_t available;
    bool sound;
  };
  const Case cases[] = {
      {"sound", 0x4440, 24, 24, true},
      {"other entry encodings", 0x4140, 16, 40, true},
      {"no magic", 0x4400, 24, 24, false},
      {"shorter than its header", 0x4440, 12, 24, false},
      {"not a multiple of 4", 0x4440, 22, 24, false},
      {"longer than the bytes at hand", 0x4440, 28, 24, false},
      {"bytes at hand shorter than a header", 0x4440, 16, 12, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(c.available, 16), 0);
    WritePackedHeader(bytes.data(), PackedHeader{c.flags, c.length, 1, 2, 3});
    EXPECT_EQ(IsSoundPackedRecord(bytes.data(), c.available), c.sound) << c.what;
  }
}

TEST(PackedRecordAsText, ValuesEachFollowedBySemicolon) {
  StTestSchema schema;
  Bytes data = RecordData(kThings);
  std::memcpy(Place(kThings, kThingName, data), "\x03" "abc", 4);
  const std::int32_t number = -12;
  std::memcpy(Place(kThings, kThingNumber, data), &number, 4);
  const Bytes packed = Pack(kThings, data);
  EXPECT_EQ(PackedRecordAsText(Table(kThings), packed.data(), packed.size() - 16), "-12;abc;");
}

// ---- Round trips over random records ----

namespace {

std::string RandomText(std::mt19937& rng, int maxLength) {
  std::string text(rng() % (maxLength + 1), ' ');
  for (char& c : text) c = char(' ' + rng() % 95);
  return text;
}

// A random value of the field in a form the packed format keeps exactly (doubles at or
// above 1 have at most 8 decimals; floats are quarters or tiny), or zero.
void RandomValue(const FieldDescriptor& field, std::uint8_t* place, std::mt19937& rng) {
  if (rng() % 5 == 0) return;
  auto put = [&](auto value) { std::memcpy(place, &value, sizeof value); };
  switch (field.type) {
    case kLongField:
    case kDateField:
    case kDateTimeField:
    case kFourCharField:
      put(std::uint32_t(rng()));
      break;
    case kShortField:
    case kTwoCharField:
      put(std::uint16_t(rng()));
      break;
    case kMoneyField: {
      const std::int64_t cents = std::int64_t((std::uint64_t(rng()) << 32 | rng()) % (std::uint64_t(1) << 48)) + kMoney48Min;
      Money48 money;
      CentsToMoney(cents, money);
      StoreMoneyValue(place, money);
      break;
    }
    case kDoubleField: {
      const std::int64_t n = std::int64_t(rng() % 2000001) - 1000000;
      switch (rng() % 3) {
        case 0:
          put(double(n) / std::pow(10.0, rng() % 9));
          break;
        case 1:
          put(double(std::int64_t((std::uint64_t(rng()) << 32 | rng()) % 9000000000000000ull)) / 1e16);
          break;
        default: {
          double big;
          const std::uint64_t bits = (std::uint64_t(1067 + rng() % 900) << 52) | (std::uint64_t(rng()) << 20) | rng() % (1 << 20);
          std::memcpy(&big, &bits, 8);
          put(rng() % 2 ? big : -big);
        }
      }
      break;
    }
    case kBooleanField:
      put(std::uint16_t(1));
      break;
    case kFloatField:
      if (rng() % 2) {
        put(float(std::int32_t(rng() % 2000001) - 1000000) / 4.0f);
      } else {
        std::uint32_t bits = (rng() % 100) << 23 | (rng() & 0x7FFFFF);  // below 2^-27
        float tiny;
        std::memcpy(&tiny, &bits, 4);
        put(tiny);
      }
      break;
    case kCharField:
    case kByteField:
      place[0] = std::uint8_t(1 + rng() % 255);
      break;
    case kTextField: {
      const int capacity = std::min<int>(field.length, 1024);
      for (int start = 0; start < capacity; start += 256) {
        const std::string text = RandomText(rng, std::min(256, capacity - start) - 1);
        place[start] = std::uint8_t(text.size());
        std::memcpy(place + start + 1, text.data(), text.size());
        if (text.empty()) break;
      }
      break;
    }
    default:
      break;  // binary fields are never written
  }
}

// The field's bytes in a and b agree. Doubles and floats agree within a few units of the
// last place: the codec reads decimal fractions digit by digit, not correctly rounded.
bool SameValue(const FieldDescriptor& field, const std::uint8_t* a, const std::uint8_t* b) {
  if (field.type == kDoubleField || field.type == kFloatField) {
    double x, y;
    if (field.type == kDoubleField) {
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
    } else {
      float fx, fy;
      std::memcpy(&fx, a, 4);
      std::memcpy(&fy, b, 4);
      x = fx;
      y = fy;
    }
    const double tolerance = field.type == kDoubleField ? 1e-14 : 2.5e-7;
    return x == y || std::fabs(x - y) <= tolerance * std::max(std::fabs(x), std::fabs(y));
  }
  return std::memcmp(a, b, field.length) == 0;
}

bool Written(const FieldDescriptor& field) {
  return field.type != kBinaryField && !(field.name && field.name[0] > 0 && field.name[1] == '#');
}

}  // namespace

TEST(PackedRoundTrip, RandomRecordsOfEveryTestTable) {
  StTestSchema schema;
  std::mt19937 rng(2024);
  for (std::int16_t t = 0; t < kTableCount; ++t) {
    const TableDescriptor& table = Table(t);
    for (int i = 0; i < 1500; ++i) {
      Bytes data = RecordData(t);
      for (int f = kRecordHeaderFields; f < table.fieldCount; ++f) {
        if (Written(table.fields[f])) RandomValue(table.fields[f], Place(t, f, data), rng);
      }
      const Bytes packed = Pack(t, data, i, i * 3);
      ASSERT_EQ(packed.size() % 4, 0u);
      std::vector<std::uint8_t> image(table.RecordLength(), 0);
      ASSERT_TRUE(UnpackRecord(table, packed.data(), image.data(), image.size()));
      for (int f = kRecordHeaderFields; f < table.fieldCount; ++f) {
        const FieldDescriptor& field = table.fields[f];
        const std::uint8_t* want = Place(t, f, data);
        ASSERT_TRUE(SameValue(field, image.data() + field.offset, want))
            << "table " << t << " field " << f << " record " << i;
        // One field decoded straight from the packed copy agrees.
        std::vector<std::uint8_t> single(data.size(), 0xEE);
        std::uint32_t header[3];
        ASSERT_TRUE(UnpackOneField(table, packed.data(), header, single.data(), single.size(), f));
        ASSERT_TRUE(SameValue(field, single.data() + field.offset - kRecordHeaderBytes, want))
            << "one field: table " << t << " field " << f << " record " << i;
        ASSERT_EQ(header[0], std::uint32_t(i));
      }
      // A third of the fields decoded alone match the whole decode; the rest stay as they were.
      std::vector<std::int16_t> chosen;
      for (int f = kRecordHeaderFields + i % 3; f < table.fieldCount; f += 3) chosen.push_back(std::int16_t(f));
      Bytes some(data.size(), 0xEE);
      Bytes expected = some;
      for (const std::int16_t f : chosen) {
        const FieldDescriptor& field = table.fields[f];
        std::memcpy(expected.data() + field.offset - kRecordHeaderBytes, image.data() + field.offset,
                    std::size_t(field.length));
      }
      ASSERT_TRUE(UnpackChosenFields(table, packed.data(), some.data(), some.size(), chosen));
      ASSERT_EQ(some, expected) << "chosen fields: table " << t << " record " << i;
    }
  }
}

namespace {

// Packed record p (one-byte field numbers) with its entries' numbers as 16-bit words: the
// same record read by the general entry walk. Where damaged is an entry's index, that
// entry's length byte becomes 255 in both copies (-1: none).
Bytes WithWordNumbers(Bytes& packed, int damaged) {
  const PackedHeader header = ReadPackedHeader(packed.data());
  Bytes entries;
  std::size_t pos = kPackedHeaderSize;
  for (int k = 0; pos < std::size_t(header.length) && packed[pos] != 0; ++k) {
    if (k == damaged && pos + 1 < std::size_t(header.length)) packed[pos + 1] = 255;
    // An entry running past the end (its length byte missing, its value cut): past it both ways.
    if (pos + 1 == std::size_t(header.length) || pos + 2 + packed[pos + 1] > std::size_t(header.length)) {
      entries.insert(entries.end(), {packed[pos], 0, 255});
      break;
    }
    const std::size_t end = pos + 2 + packed[pos + 1];
    entries.insert(entries.end(), {packed[pos], 0});
    entries.insert(entries.end(), packed.begin() + long(pos) + 1, packed.begin() + long(end));
    pos = end;
  }
  while (entries.size() % 4 != 0) entries.push_back(0);
  Bytes words(kPackedHeaderSize, 0);
  words.insert(words.end(), entries.begin(), entries.end());
  PackedHeader wordHeader = header;
  wordHeader.flags = kPackedWriteFlags | kPackedWordFieldNumbers;
  wordHeader.length = std::int16_t(words.size());
  WritePackedHeader(words.data(), wordHeader);
  return words;
}

// Where LocateFieldEntries finds the chosen fields' entries of packed (decoded soundly or
// not as sound says, into decoded), each found entry's value is what the decode put in
// its field: texts that fit their field as their bytes, the other types as the value the
// entry decodes to alone; an absent field decoded to zeros.
// Answers whether it found them.
bool ExpectEntriesAsDecoded(const TableDescriptor& table, const Bytes& packed, const std::vector<std::int16_t>& chosen,
                            bool sound, const Bytes& decoded) {
  std::vector<PackedFieldEntry> entries(chosen.size());
  PackedFieldChoice choice;
  if (!choice.Choose(chosen)) return false;
  if (!LocateFieldEntries(packed.data(), packed.size(), choice, entries)) return false;
  EXPECT_TRUE(sound);
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const FieldDescriptor& field = table.fields[chosen[k]];
    const std::uint8_t* place = decoded.data() + field.offset - kRecordHeaderBytes;
    if (field.offset < kRecordHeaderBytes) continue;
    if (!entries[k].present) {
      EXPECT_TRUE(std::all_of(place, place + field.length, [](std::uint8_t b) { return b == 0; }))
          << "field " << chosen[k] << " absent";
      continue;
    }
    // The entry alone, numbered as the field, decodes to the field's value.
    Bytes one(kPackedHeaderSize, 0);
    one.push_back(std::uint8_t(chosen[k]));
    one.push_back(std::uint8_t(entries[k].length));
    one.insert(one.end(), packed.begin() + entries[k].offset, packed.begin() + entries[k].offset + entries[k].length);
    while (one.size() % 4 != 0) one.push_back(0);
    PackedHeader header = ReadPackedHeader(packed.data());
    header.length = std::int16_t(one.size());
    WritePackedHeader(one.data(), header);
    Bytes alone(decoded.size(), 0);
    EXPECT_TRUE(UnpackChosenFields(table, one.data(), alone.data(), alone.size(), std::span(&chosen[k], 1)));
    EXPECT_TRUE(std::equal(place, place + field.length, alone.data() + field.offset - kRecordHeaderBytes))
        << "field " << chosen[k];
  }
  return true;
}

}  // namespace

// The chosen-field decode of the records this system writes steps over their entries
// itself: it decodes, and finds damage, as the general walk does (over the same bytes with
// the fast paths off, and over the same entries numbered in words). The entries a loop
// reads without decoding are the ones the decode reads.
TEST(UnpackChosenFields, OneByteNumbersDecodeAsTheGeneralWalk) {
  StTestSchema schema;
  std::mt19937 rng(68);
  int located = 0;
  for (std::int16_t t = 0; t < kTableCount; ++t) {
    const TableDescriptor& table = Table(t);
    for (int i = 0; i < 600; ++i) {
      Bytes data = RecordData(t);
      for (int f = kRecordHeaderFields; f < table.fieldCount; ++f)
        if (Written(table.fields[f]) && rng() % 3 != 0) RandomValue(table.fields[f], Place(t, f, data), rng);
      Bytes packed = Pack(t, data, i, i);
      const int damaged = i % 2 == 0 ? int(rng() % 8) : -1;
      const Bytes words = WithWordNumbers(packed, damaged);
      std::vector<std::int16_t> chosen;
      for (int f = kRecordHeaderFields; f < table.fieldCount; ++f)
        if (rng() % 3 == 0) chosen.push_back(std::int16_t(f));
      Bytes fast(data.size(), 0xEE), general(data.size(), 0xEE), walked(data.size(), 0xEE);
      const bool sound = UnpackChosenFields(table, packed.data(), fast.data(), fast.size(), chosen);
      ASSERT_EQ(UnpackChosenFields(table, words.data(), general.data(), general.size(), chosen), sound)
          << "table " << t << " record " << i;
      ASSERT_EQ(fast, general) << "table " << t << " record " << i;
      {
        StStorageFastPaths off(false);
        ASSERT_EQ(UnpackChosenFields(table, packed.data(), walked.data(), walked.size(), chosen), sound);
      }
      ASSERT_EQ(walked, general) << "table " << t << " record " << i;
      located += ExpectEntriesAsDecoded(table, packed, chosen, sound, general) ? 1 : 0;
    }
  }
  EXPECT_GT(located, 300);  // the records whose chosen entries were found, of 600 a table
}

// The entries of the chosen fields found by number byte, with the padding, a chosen field
// 0, entries running past the end and a last byte alone told as the decode tells them.
TEST(LocateFieldEntries, FindsTheChosenAndTellsThePaddingAndDamage) {
  struct Case {
    Bytes entries;
    std::vector<std::int16_t> chosen;
    bool found;
    std::vector<int> offsets;  // of each chosen field's value from the entries (-1: absent)
  };
  const Case cases[] = {
      {{5, 1, 'a', 7, 2, 'b', 'c', 0}, {7}, true, {5}},
      {{5, 1, 'a', 7, 2, 'b', 'c', 0}, {7, 5}, true, {5, 2}},
      {{5, 1, 'a', 0, 0, 0, 0, 0}, {7}, true, {-1}},            // the padding ends the walk
      {{7, 1, 'b', 0}, {0, 7}, true, {-1, 2}},                   // 0 is the padding, never a field
      {{5, 9, 'a', 7, 1, 'b', 0, 0}, {7}, false, {}},            // passed over, past the end
      {{5, 1, 'a', 7, 9, 'b', 0, 0}, {7}, false, {}},            // the chosen one past the end
      {{5, 1, 'a', 9}, {7}, false, {}},                          // a last byte alone, not padding
      {{7, 1, 'b', 7, 1, 'c', 0, 0}, {7}, false, {}},            // a field in chunks: decoded
      {{}, {7}, true, {-1}},                                     // no entries at all
      {{5, 2, 'a', 'b'}, {7}, true, {-1}},                       // passed over to the very end
      {{7, 1, 'b', 0}, {7, 9}, true, {2, -1}},                   // found, then a padding byte
      {{7, 1, 'b', 4}, {7, 9}, false, {}},                       // found, then a last byte alone
  };
  for (const Case& c : cases) {
    Bytes packed(kPackedHeaderSize, 0);
    packed.insert(packed.end(), c.entries.begin(), c.entries.end());
    PackedHeader header;
    header.flags = kPackedMagic;
    header.length = std::int16_t(packed.size());
    WritePackedHeader(packed.data(), header);
    PackedFieldChoice choice;
    ASSERT_TRUE(choice.Choose(c.chosen));
    std::vector<PackedFieldEntry> entries(c.chosen.size());
    ASSERT_EQ(LocateFieldEntries(packed.data(), packed.size(), choice, entries), c.found) << c.entries.size();
    for (std::size_t k = 0; c.found && k < c.chosen.size(); ++k) {
      EXPECT_EQ(entries[k].present, c.offsets[k] >= 0) << k;
      if (entries[k].present) EXPECT_EQ(int(entries[k].offset) - int(kPackedHeaderSize), c.offsets[k]) << k;
    }
  }
}

// ---- Records inside a block ----

namespace {

constexpr std::uint32_t kBlock = 4096;

// A packed record of slot with `length` bytes (entries of Parents' Title padding it out).
Bytes SizedRecord(std::uint32_t slot, std::size_t length) {
  Bytes data = RecordData(kParents);
  const std::size_t text = length - 16 - 2;  // the entry's field number and length byte
  std::uint8_t* title = Place(kParents, kParentTitle, data);
  title[0] = std::uint8_t(text);
  std::memset(title + 1, 't', text);
  Bytes packed = Pack(kParents, data, slot);
  EXPECT_EQ(packed.size(), length);
  return packed;
}

}  // namespace

TEST(PackedBlock, AppendFindAndRemove) {
  StTestSchema schema;
  std::vector<std::uint8_t> block(kBlock, 0);
  std::uint16_t free = kBlock - 14;
  free = AppendPackedRecord(block.data(), kBlock, free, SizedRecord(3, 24).data());
  free = AppendPackedRecord(block.data(), kBlock, free, SizedRecord(9, 40).data());
  EXPECT_EQ(free, kBlock - 78);
  EXPECT_EQ(ReadLittle16(block.data() + 76), 0);
  EXPECT_EQ(FindPackedRecordOffset(block.data(), kBlock, 3), 12);
  EXPECT_EQ(FindPackedRecordOffset(block.data(), kBlock, 9), 36);
  EXPECT_EQ(FindRecordInBlock(block.data(), kBlock, 9, 1), block.data() + 36);

  free = RemovePackedRecord(block.data(), kBlock, free, 3, 1);
  EXPECT_EQ(free, kBlock - 54);
  EXPECT_EQ(FindPackedRecordOffset(block.data(), kBlock, 9), 12);
  EXPECT_EQ(ReadLittle16(block.data() + 52), 0);
  EXPECT_EQ(FindPackedRecordOffset(block.data(), kBlock, 3), -1);

  // A record that does not fit the free space is refused.
  EXPECT_THROW(AppendPackedRecord(block.data(), kBlock, 20, SizedRecord(4, 24).data()), FatalExit);
}

TEST(PackedBlock, MissingRecords) {
  StTestSchema schema;
  std::vector<std::uint8_t> block(kBlock, 0);
  PackedBlockWalk walk(block.data(), kBlock);
  EXPECT_EQ(walk.Next(), PackedWalkStep::kEnd);  // first word 0: no records
  EXPECT_EQ(walk.UsedBytes(), 0u);

  LogRecorder log;
  EXPECT_EQ(FindRecordInBlockQuiet(block.data(), kBlock, 5, 3), nullptr);
  EXPECT_EQ(log.Count("[ERROR] file 3"), 1);
  EXPECT_EQ(log.Count("[ERROR] record 5 not found in block"), 1);
  EXPECT_THROW(FindRecordInBlock(block.data(), kBlock, 5, 3), FatalExit);
  EXPECT_THROW(RemovePackedRecord(block.data(), kBlock, kBlock - 14, 5, 3), FatalExit);
}

TEST(PackedBlock, UnsoundLengthsAreCorruption) {
  StTestSchema schema;
  struct Case {
    const char* what;
    std::uint32_t offset;
    std::int16_t length;
  };
  const Case cases[] = {
      {"length 0", 12, 0},          {"length below the header", 12, 12}, {"length not a multiple of 4", 12, 26},
      {"negative length", 12, -8},  {"past the end word", 12, kBlock - 12}, {"second record past the end", 36, 4060},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> block(kBlock, 0);
    std::uint16_t free = kBlock - 14;
    free = AppendPackedRecord(block.data(), kBlock, free, SizedRecord(3, 24).data());
    free = AppendPackedRecord(block.data(), kBlock, free, SizedRecord(9, 40).data());
    WriteLittle16(block.data() + c.offset + 2, std::uint16_t(c.length));
    PackedBlockWalk walk(block.data(), kBlock);
    PackedWalkStep step;
    while ((step = walk.Next()) == PackedWalkStep::kRecord) {
    }
    EXPECT_EQ(step, PackedWalkStep::kCorrupt) << c.what;
    EXPECT_EQ(walk.Offset(), c.offset) << c.what;
    EXPECT_THROW(FindPackedRecordOffset(block.data(), kBlock, 77), FatalExit) << c.what;
    StDebugMode debug;
    EXPECT_EQ(FindPackedRecordOffset(block.data(), kBlock, 77), -1) << c.what;
  }
}

// Random damage to blocks of random records: every walk, lookup, decode and removal stays
// inside the block (run under AddressSanitizer); fatal reports are the only other outcome.
TEST(PackedBlock, DamagedBlocksNeverReadOutside) {
  StTestSchema schema;
  StDebugMode debug;
  LogRecorder quiet;
  std::mt19937 rng(99);
  const TableDescriptor& table = Table(kThings);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> block(kBlock, 0);
    std::uint16_t free = kBlock - 14;
    std::vector<std::uint32_t> slots;
    for (int r = rng() % 12; r > 0; --r) {
      Bytes data = RecordData(kThings);
      for (int f = kRecordHeaderFields; f < table.fieldCount; ++f) RandomValue(table.fields[f], Place(kThings, f, data), rng);
      const Bytes packed = Pack(kThings, data, rng() % 50);
      if (packed.size() > free) break;
      free = AppendPackedRecord(block.data(), kBlock, free, packed.data());
      slots.push_back(ReadPackedHeader(packed.data()).slot);
    }
    const std::uint32_t used = kBlock - 14 - free;
    for (int hits = 1 + rng() % 6; hits > 0; --hits) {
      const std::uint32_t at = rng() % 3 == 0 ? 12 + rng() % (used + 4) : rng() % kBlock;
      if (at < kBlock) block[at] = std::uint8_t(rng());
    }
    if (used >= 4 && rng() % 4 == 0) WriteLittle16(block.data() + 12 + 4 * (rng() % (used / 4)) + 2, std::uint16_t(rng()));

    try {
      PackedBlockWalk walk(block.data(), kBlock);
      while (walk.Next() == PackedWalkStep::kRecord) {
        const std::uint8_t* record = block.data() + walk.Offset();
        std::vector<std::uint8_t> image(table.RecordLength());
        UnpackRecord(table, record, image.data(), image.size());
        PackedRecordAsText(table, record, walk.Length() - 16);
        std::uint32_t header[3];
        UnpackOneField(table, record, header, image.data() + 16, image.size() - 16, rng() % 12);
      }
      FindPackedRecordOffset(block.data(), kBlock, rng() % 50);
      if (!slots.empty()) {
        RemovePackedRecord(block.data(), kBlock, free, slots[rng() % slots.size()], kThings);
      }
    } catch (const FatalExit&) {
      // A damaged value text the codec refuses, or a record the damage hid.
    }
  }
}

namespace {

// A sparse record of table t: each field set with one chance in oneIn (a double then at
// times a negative zero, a field the packing never writes with any bytes), the codes of the
// others blank or zero as they come; a text's bytes past its length (its first byte, 0 in
// an empty text) at times hold what an earlier value left.
Bytes SparseRecord(std::int16_t t, unsigned oneIn, std::mt19937& rng) {
  const TableDescriptor& table = Table(t);
  Bytes data = RecordData(t);
  for (int f = kRecordHeaderFields; f < table.fieldCount; ++f) {
    const FieldDescriptor& field = table.fields[f];
    if (field.offset < kRecordHeaderBytes) continue;
    std::uint8_t* place = Place(t, f, data);
    const bool code = field.type == kFourCharField || field.type == kTwoCharField;
    if (code && rng() % 2 == 0) std::memset(place, ' ', std::size_t(field.length));  // as a new record holds it
    if (field.type == kTextField && field.length > 1 && rng() % 3 == 0)
      for (int b = 1 + int(rng() % std::uint32_t(field.length - 1)); b < field.length; ++b) place[b] = std::uint8_t(rng());
    if (rng() % oneIn != 0) continue;
    if (!Written(field)) {
      for (int b = 0; b < field.length; ++b) place[b] = std::uint8_t(rng());
    } else if (field.type == kDoubleField && rng() % 4 == 0) {
      const double negativeZero = -0.0;
      std::memcpy(place, &negativeZero, sizeof negativeZero);
    } else {
      RandomValue(field, place, rng);
    }
  }
  return data;
}

// The data packed with the fast paths on and off.
std::pair<Bytes, Bytes> PackBothWays(std::int16_t t, const Bytes& data) {
  std::pair<Bytes, Bytes> packed;
  {
    StStorageFastPaths fastPaths(true);
    packed.first = Pack(t, data, 1, 1);
  }
  StStorageFastPaths fastPaths(false);
  packed.second = Pack(t, data, 1, 1);
  return packed;
}

// Gives check n sparse records of every test table, the i-th set one field in
// 1 + (i % spread) * step.
void ForSparseRecords(unsigned seed, int n, unsigned spread, unsigned step,
                      const std::function<void(std::int16_t t, int i, const Bytes& data)>& check) {
  std::mt19937 rng(seed);
  for (std::int16_t t = 0; t < kTableCount; ++t) {
    for (int i = 0; i < n; ++i) check(t, i, SparseRecord(t, 1 + unsigned(i) % spread * step, rng));
  }
}

}  // namespace

// The packing walks a plan of the table's fields and passes over those whose bytes tell an
// empty value: on sparse records of every test table, from every field set to one in 21, it
// writes what packing every field writes.
TEST(PackRecord, ThePlansWalkPacksWhatPackingEveryFieldPacks) {
  StTestSchema schema;
  ForSparseRecords(77, 600, 6, 4, [](std::int16_t t, int i, const Bytes& data) {
    const auto [fast, general] = PackBothWays(t, data);
    ASSERT_EQ(fast, general) << "table " << t << " record " << i;
  });
}

// Entries are written in place while the longest text fits and through a copy nearer the
// end: a capacity of just the packed length gives the same bytes, and one less fails.
TEST(PackRecord, ACapacityOfJustTheLengthPacksTheSameBytes) {
  StTestSchema schema;
  ForSparseRecords(5, 100, 3, 2, [](std::int16_t t, int i, const Bytes& data) {
    const Bytes roomy = Pack(t, data);
    const std::size_t length = roomy.size() - kPackedHeaderSize;
    Bytes tight(length, 0);
    ASSERT_EQ(PackRecord(Table(t), data.data(), tight.data(), length), length) << "table " << t;
    ASSERT_EQ(tight, Bytes(roomy.begin() + kPackedHeaderSize, roomy.end())) << "table " << t << " record " << i;
    if (length > 0) {
      EXPECT_THROW(PackRecord(Table(t), data.data(), tight.data(), length - 1), FatalExit);
    }
  });
}

// A table of whole numbers and money only, every one written at its longest ("-2147483648",
// "-1407374883553.28"): the plan writes them in place without a test of the room when the
// capacity holds its bound of their length, so the bound must not fall short of them. At
// their length they pack as packing every field packs them; at one byte less (no padding
// to refuse it) the packing is refused.
TEST(PackRecord, TheLongestNumbersFillJustTheirLength) {
  static FieldDescriptor fields[24];
  static TableDescriptor table;
  static SchemaDescriptor schema;
  if (!schema.tables) {
    AddHeaderFields(fields);
    for (int f = 4; f < 24; ++f) fields[f] = MakeField("N", f < 20 ? kLongField : kMoneyField, f < 20 ? 4 : 6);
    LayOutOneTableSchema(schema, table, "Longest", fields, 24);
  }
  const StCurrentSchema current(&schema);
  Bytes data(table.RecordLength() - kRecordHeaderBytes, 0);
  for (int f = 4; f < 24; ++f) {
    std::uint8_t* place = data.data() + fields[f].offset - kRecordHeaderBytes;
    if (f < 20) {
      WriteLittle32(place, 0x80000000u);
    } else {
      std::copy_n(MoneyBytes(kMoney48Min).begin(), 6, place);
    }
  }
  const std::size_t length = 16 * (2 + 11) + 4 * (2 + 17);
  Bytes packed[2];
  for (const bool fast : {false, true}) {
    const StStorageFastPaths paths(fast);
    packed[fast].assign(length + 1, 0);
    ASSERT_EQ(PackRecord(table, data.data(), packed[fast].data(), length), length);
    Bytes tight(length + 1, 0);  // a byte more than it is told, should the bound fall short
    EXPECT_THROW(PackRecord(table, data.data(), tight.data(), length - 1), FatalExit) << "fast " << fast;
  }
  EXPECT_EQ(packed[1], packed[0]);
}

namespace {

// Values at the edges of a field's bytes as the plan tests them: each of its first bytes set
// alone (a number's high byte, a double's sign that makes -0, a text's length byte or a byte
// past an empty text), every byte set, and by type money at its limits and texts at their
// capacity, past it and cut inside a multi-byte character.
std::vector<Bytes> EdgeValues(const FieldDescriptor& field) {
  const std::size_t length = std::size_t(field.length);
  std::vector<Bytes> values;
  for (std::size_t at = 0; at < std::min<std::size_t>(length, 9); ++at)
    for (const std::uint8_t byte : {0x01, 0x80, 0xFF}) {
      Bytes value(length, 0);
      value[at] = byte;
      values.push_back(value);
    }
  values.emplace_back(length, 0xFF);
  // Money also where its units pass 32 bits (42,949,672.96), which the plan writes otherwise.
  constexpr std::int64_t kUnitsPast32Bits = std::int64_t(1) << 32;
  if (field.type == kMoneyField)
    for (const std::int64_t cents : {kMoney48Min, kMoney48Max, std::int64_t(-1), std::int64_t(1), kUnitsPast32Bits * 100 - 1,
                                     kUnitsPast32Bits * 100, -kUnitsPast32Bits * 100})
      values.push_back(MoneyBytes(cents));
  if (field.type == kTextField) {
    const std::size_t chunk = std::min<std::size_t>(length, 256);
    const std::string accented = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC";  // multi-byte characters
    std::string text;
    while (text.size() < chunk) text += accented;
    for (const std::size_t n : {chunk - 1, chunk, std::min<std::size_t>(chunk + 1, 255)}) {
      Bytes value(length, 0);
      value[0] = std::uint8_t(n);
      std::memcpy(value.data() + 1, text.data(), std::min(n, length - 1));
      values.push_back(value);
    }
    if (field.IsLongText()) {
      Bytes laterChunkOnly(length, 0);  // the chunks stop at the first empty one
      laterChunkOnly[256] = 3;
      values.push_back(laterChunkOnly);
    }
  }
  return values;
}

}  // namespace

// Each field of every test table set alone to each of its edge values, the others empty or
// all set: the plan's walk writes what packing every field writes, and the record unpacked
// from it packs to the same bytes again (but for doubles' and floats' bits that are no number).
TEST(PackRecord, EdgeValuesOfEachFieldPackAsPackingEveryField) {
  StTestSchema schema;
  std::mt19937 rng(11);
  for (std::int16_t t = 0; t < kTableCount; ++t) {
    const Bytes backgrounds[] = {RecordData(t), SparseRecord(t, 1, rng)};
    const TableDescriptor& table = Table(t);
    for (int f = kRecordHeaderFields; f < table.fieldCount; ++f) {
      const FieldDescriptor& field = table.fields[f];
      if (field.offset < kRecordHeaderBytes) continue;
      for (const Bytes& background : backgrounds)
        for (const Bytes& value : EdgeValues(field)) {
          Bytes data = background;
          std::copy(value.begin(), value.end(), Place(t, f, data));
          const auto [fast, general] = PackBothWays(t, data);
          ASSERT_EQ(fast, general) << "table " << t << " field " << f;
          if (field.type == kDoubleField || field.type == kFloatField) continue;  // a NaN reads back as none
          Bytes image(table.RecordLength(), 0);
          ASSERT_TRUE(UnpackRecord(table, fast.data(), image.data(), image.size()));
          EXPECT_EQ(Pack(t, Bytes(image.begin() + kRecordHeaderBytes, image.end()), 1, 1), fast)
              << "table " << t << " field " << f;
        }
    }
  }
}

// The probe against the decode it stands in for: every packed record, value, relation and
// wildcard mode is compared both ways, and the forms the packer writes must be answered
// by the probe itself.
#include "selection/field_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/selection.h"
#include "selection/selection_fixture_test_util.h"
#include "storage/field_codec.h"
#include "storage/packed_record.h"

namespace {

using namespace selection_fixture;

// One field entry as it lies in a packed record.
struct Entry {
  std::int16_t field;
  std::string text;
};

// A packed record of entries; overrun: the last entry's length byte says one byte more
// than the record holds.
std::vector<unsigned char> Packed(const std::vector<Entry>& entries, bool overrun = false) {
  std::vector<unsigned char> bytes(kPackedHeaderSize, 0);
  std::size_t lastLength = 0;
  for (const Entry& e : entries) {
    bytes.push_back(static_cast<unsigned char>(e.field));
    lastLength = bytes.size();
    bytes.push_back(static_cast<unsigned char>(e.text.size()));
    bytes.insert(bytes.end(), e.text.begin(), e.text.end());
  }
  while (bytes.size() % 4) bytes.push_back(0);
  if (overrun) bytes[lastLength] = static_cast<unsigned char>(bytes.size() - lastLength);
  PackedHeader header;
  header.flags = kPackedWriteFlags;
  header.length = std::int16_t(bytes.size());
  header.slot = 3;
  WritePackedHeader(bytes.data(), header);
  return bytes;
}

// What the search's decode and comparison find: the field decoded from the packed record
// and compared with schm_cmp, an undecodable record matching nothing.
bool DecodedMatch(std::int16_t field, const std::vector<unsigned char>& packed, std::int16_t relation,
                  const unsigned char* value, bool wildcard) {
  const TableDescriptor& table = CurrentSchema().tables[kTransactionTable];
  std::vector<unsigned char> data(std::size_t(table.RecordLength() - kRecordHeaderBytes), 0);
  std::uint32_t header[3];
  if (!UnpackOneField(table, packed.data(), header, data.data(), data.size(), field)) return false;
  const FieldDescriptor& def = table.fields[field];
  StWildcardMatch wildcards(wildcard);
  const int d = schm_cmp(def, data.data() + def.offset - kRecordHeaderBytes, value, def.length, false);
  switch (relation) {
    case kRelationLess: return d < 0;
    case kRelationGreater: return d > 0;
    case kRelationEqual: return d == 0;
    case kRelationNotEqual: return d != 0;
    case kRelationAtMost: return d <= 0;
    default: return d >= 0;
  }
}

struct Record {
  std::vector<unsigned char> packed;
  bool packerForm;  // the probe must answer it
};

void ExpectAgreement(std::int16_t field, const std::vector<Record>& records,
                     const std::vector<std::vector<unsigned char>>& values) {
  const TableDescriptor& table = CurrentSchema().tables[kTransactionTable];
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (std::size_t v = 0; v < values.size(); ++v) {
      for (std::int16_t relation = kRelationLess; relation <= kRelationAtLeast; ++relation) {
        for (bool wildcard : {false, true}) {
          const FieldProbe probe(table, field, relation, values[v].data(), wildcard);
          const FieldProbe::Answer answer = probe.Test(records[r].packed.data());
          const std::string where = "record " + std::to_string(r) + " value " + std::to_string(v) + " relation " +
                                    std::to_string(relation) + (wildcard ? " wildcard" : "");
          if (answer == FieldProbe::Answer::kUndecided) {
            EXPECT_FALSE(records[r].packerForm) << where << ": left to the decode";
            continue;
          }
          EXPECT_EQ(answer == FieldProbe::Answer::kMatch,
                    DecodedMatch(field, records[r].packed, relation, values[v].data(), wildcard))
              << where;
        }
      }
    }
  }
}

using namespace TransactionFields;

TEST(FieldProbeTest, MoneyComparesAsTheDecodedAmount) {
  const std::vector<Record> records = {
      {Packed({}), true},                                       // no entry: zero
      {Packed({{Gross, "0.00"}}), true},
      {Packed({{Gross, "12.34"}}), true},
      {Packed({{Gross, "-12.34"}}), true},
      {Packed({{Gross, "-0.50"}}), true},
      {Packed({{Gross, "999999999.99"}}), true},
      {Packed({{TheirRef, "x"}, {Gross, "7.00"}, {Gross, "9.00"}, {Hold, "1"}}), true},  // the first entry counts
      {Packed({{Gross, "12.5"}}), false},                        // not the packer's form
      {Packed({{Gross, "1e3"}}), false},
      {Packed({{Gross, "12.34"}, {Hold, "1"}}, true), true},     // damage after the field: no match
      {Packed({{Gross, "12.34"}}, true), true},
  };
  std::vector<std::vector<unsigned char>> values;
  for (std::int64_t cents : {-1234LL, -50LL, 0LL, 700LL, 1234LL, 99999999999LL}) {
    values.emplace_back(8, 0);
    PutMoney(values.back().data(), cents);
  }
  ExpectAgreement(Gross, records, values);
}

TEST(FieldProbeTest, TextFollowsTheCodecsPatternRules) {
  const int room = Field(kTransactionTable, TheirRef).length;
  ASSERT_LE(room, 256);
  // A text longer than the field, cut there inside a two-byte character.
  std::string longText(std::size_t(room - 2), 'a');
  longText += "\xC3\xA9zz";
  const std::vector<Record> records = {
      {Packed({}), true},
      {Packed({{TheirRef, ""}}), true},
      {Packed({{TheirRef, "Abc def"}}), true},
      {Packed({{TheirRef, "xxABxx"}}), true},
      {Packed({{TheirRef, "a?c@d"}}), true},
      {Packed({{TheirRef, longText}}), true},
      {Packed({{OurRef, "ab"}, {TheirRef, "zab"}}), true},
      {Packed({{TheirRef, "zab"}}, true), true},
  };
  std::vector<std::vector<unsigned char>> values;
  for (const char* text : {"@ab@", "@AB@", "@?@", "@@@", "ab@", "abc def", "A?C", "abc", "", "@x", "zz@",
                           "\xC3\xA9"}) {
    values.emplace_back(256, 0);
    PutText(values.back().data(), text);
  }
  // The cut text whole, and its last letter with the first byte of the cut character.
  for (const std::string& text : {longText.substr(0, std::size_t(room - 2)), std::string("@a\xC3@")}) {
    values.emplace_back(256, 0);
    PutText(values.back().data(), text);
  }
  ExpectAgreement(TheirRef, records, values);
}

TEST(FieldProbeTest, OtherFieldsAndRelationsAreLeftToTheDecode) {
  const TableDescriptor& table = CurrentSchema().tables[kTransactionTable];
  const std::vector<unsigned char> record = Packed({{Gross, "1.00"}, {Flags, "3"}});
  unsigned char value[256] = {};
  PutMoney(value, 100);
  EXPECT_EQ(FieldProbe(table, Gross, kRelationBetween, value, false).Test(record.data()),
            FieldProbe::Answer::kUndecided);
  EXPECT_EQ(FieldProbe(table, Flags, kRelationEqual, value, false).Test(record.data()),
            FieldProbe::Answer::kUndecided);
  EXPECT_EQ(FieldProbe(table, 2, kRelationEqual, value, false).Test(record.data()), FieldProbe::Answer::kUndecided);
}

}  // namespace

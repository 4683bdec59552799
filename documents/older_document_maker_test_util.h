// Test support: documents of the older file versions ('BVD6', 'BVD7') written byte by byte
// from the layouts those versions used, without the storage engine: big-endian blocks, a
// superblock with its file and key headers, the older application data area (directory,
// general data with the company block inline or in the auxiliary block, period block),
// fixed record slots over the legacy table definitions, one index leaf page of the older
// layout per key, and the long texts of transactions, their detail lines and names
// continued in the string tables. The conversion is thereby tested against the layouts,
// not against the engine's own output.
//
// Books() is the company these tests convert: a chart of accounts with its ledgers, two
// names, two posted transactions whose texts run on into the string tables, the tax rates
// and the year names, in January 2025 (the document's fixed date), so that its trial
// balance is zero and every ledger agrees with the posted lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "documents/gzip_archive.h"
#include "foundation/checksum.h"
#include "foundation/types.h"
#include "records/schema_tables.h"
#include "storage/data_file.h"
#include "storage/schema.h"
#include "storage/x_data_file.h"

namespace older_document {

// One field as text: numbers in decimal, amounts as "230.00", dates "YYYYMMDD" or
// "YYYYMMDDhhmmss", codes and texts as their bytes.
struct FieldText {
  std::string field;  // the field's name in the legacy table
  std::string text;
};

struct Record {
  std::int16_t table = 0;
  std::vector<FieldText> fields;
  int parent = -1;  // a detail line: the index of its transaction among the records
};

struct Document {
  FourCharCode type = MakeFourCharCode("BVD7");
  std::uint32_t blockSize = 4096;
  std::int16_t version = 26;          // the document version (shorts 0)
  std::uint16_t textsLength = 1470;   // bytes of the texts area the version kept
  bool withIndexes = true;            // else no key headers: the indexes need rebuilding
  std::string company;
  // Texts of the general block at their offsets in the texts area, with their capacity
  // (length byte included).
  struct Text {
    std::uint16_t offset;
    std::uint16_t capacity;
    std::string text;
  };
  std::vector<Text> texts;
  std::vector<Record> records;
};

// ---- Bytes ----

inline void Put16(unsigned char* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 8);
  p[1] = std::uint8_t(v);
}
inline void Put32(unsigned char* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}
inline std::uint32_t Get16(const unsigned char* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
inline std::uint32_t Get32(const unsigned char* p) { return Get16(p) << 16 | Get16(p + 2); }
inline void PutText(unsigned char* p, std::size_t capacity, const std::string& text) {
  const std::size_t n = std::min(text.size(), capacity - 1);
  p[0] = std::uint8_t(n);
  std::memcpy(p + 1, text.data(), n);
}

// Days from 1 March of year 0 to a civil date.
inline long CivilDays(int y, int m, int d) {
  y -= m <= 2;
  const int era = y / 400, yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return long(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

// Seconds since 1 January 1904 of "YYYYMMDD[hhmmss]".
inline std::uint32_t DateValue(const std::string& text) {
  auto part = [&](std::size_t at, std::size_t n) {
    return at + n <= text.size() ? std::atoi(text.substr(at, n).c_str()) : 0;
  };
  const long days = CivilDays(part(0, 4), part(4, 2), part(6, 2)) - CivilDays(1904, 1, 1);
  return std::uint32_t(days * 86400 + part(8, 2) * 3600 + part(10, 2) * 60 + part(12, 2));
}

// The block tags; an older file stores them, as every number, big-endian.
constexpr std::uint16_t kSuperTag = 0xABC0, kDataTag = 0xABC1, kPagesTag = 0xABC2, kApplTag = 0xABC4,
                        kAuxApplTag = 0xABC5;
constexpr std::uint32_t kPageSize = 1020;
constexpr std::uint32_t kHeader = 12;
constexpr std::uint32_t kPeriodBlock = 1556, kCompanyBlock = 766;

// ---- The writer ----

class Maker {
 public:
  explicit Maker(const Document& document) : mDoc(document), mSchema(LegacySchema()), B(document.blockSize) {}

  std::string Bytes() {
    Lay();
    std::string bytes(mBlocks.size() * B, '\0');
    for (std::size_t i = 0; i < mBlocks.size(); ++i) std::memcpy(&bytes[i * B], mBlocks[i].data(), B);
    return bytes;
  }

 private:
  struct Placed {
    std::int16_t table;
    std::vector<unsigned char> image;
    std::uint32_t address = 0;
    std::uint32_t sequence = 0;
  };

  const FieldDescriptor& Field(std::int16_t table, const std::string& name) {
    const TableDescriptor& t = mSchema.tables[table];
    for (std::int16_t f = 0; f < t.fieldCount; ++f) {
      if (t.fields[f].name && std::string(reinterpret_cast<const char*>(t.fields[f].name + 1), t.fields[f].name[0]) == name)
        return t.fields[f];
    }
    ADD_FAILURE() << "table " << table << " has no field " << name;
    return t.fields[0];
  }
  std::int16_t FieldNumber(std::int16_t table, const FieldDescriptor& field) {
    return std::int16_t(&field - mSchema.tables[table].fields);
  }

  std::vector<unsigned char>& NewBlock(std::uint16_t tag, std::uint16_t first, std::uint32_t second) {
    mBlocks.emplace_back(B, 0);
    Put16(mBlocks.back().data(), tag);
    Put16(mBlocks.back().data() + 2, first);
    Put32(mBlocks.back().data() + 4, second);
    return mBlocks.back();
  }

  // A record image: blank values (codes are blanks), then the fields given. A long text
  // keeps its start in the field and the rest goes into the string space of its owner.
  std::vector<unsigned char> Image(const Record& record, std::uint32_t sequence, std::vector<std::string>& overflow) {
    const TableDescriptor& t = mSchema.tables[record.table];
    std::vector<unsigned char> image(std::size_t(t.RecordLength()), 0);
    for (std::int16_t f = 0; f < t.fieldCount; ++f) {
      const FieldDescriptor& d = t.fields[f];
      if (d.type == kTwoCharField) Put16(&image[d.offset], 0x2020);
      if (d.type == kFourCharField) Put32(&image[d.offset], 0x20202020);
    }
    Put32(&image[4], sequence);
    Put32(&image[8], DateValue("20250110093000"));
    Put32(&image[12], 0xFFFFFFFF);
    for (const FieldText& value : record.fields) {
      const FieldDescriptor& d = Field(record.table, value.field);
      unsigned char* at = &image[d.offset];
      const std::string& text = value.text;
      switch (d.type) {
        case kLongField: Put32(at, std::uint32_t(std::strtol(text.c_str(), nullptr, 10))); break;
        case kShortField:
        case kBooleanField: Put16(at, std::uint32_t(std::strtol(text.c_str(), nullptr, 10))); break;
        case kByteField: at[0] = std::uint8_t(std::strtol(text.c_str(), nullptr, 10)); break;
        case kDateField:
        case kDateTimeField: Put32(at, DateValue(text)); break;
        case kTwoCharField: Put16(at, std::uint32_t(std::uint8_t(text[0])) << 8 | std::uint8_t(text.size() > 1 ? text[1] : ' ')); break;
        case kCharField: at[0] = std::uint8_t(text[0]); break;
        case kMoneyField: {
          const long long cents = std::llround(std::strtod(text.c_str(), nullptr) * 100);
          Put16(at, std::uint32_t(cents >> 32));
          Put32(at + 2, std::uint32_t(cents));
          break;
        }
        case kFloatField: {
          const float number = std::strtof(text.c_str(), nullptr);
          std::uint32_t bits = 0;
          std::memcpy(&bits, &number, 4);
          Put32(at, bits);
          break;
        }
        case kDoubleField: {
          const double number = std::strtod(text.c_str(), nullptr);
          std::uint64_t bits = 0;
          std::memcpy(&bits, &number, 8);
          Put32(at, std::uint32_t(bits >> 32));
          Put32(at + 4, std::uint32_t(bits));
          break;
        }
        case kTextField: {
          const std::size_t inline_ = std::size_t(d.length - 1);
          PutText(at, std::size_t(d.length), text.substr(0, inline_));
          if (text.size() > inline_) {
            // A detail line's text runs on in its transaction's space, under its line.
            const bool detail = record.table == kDetailTable;
            if (!detail && !(d.flags & kFieldLongText)) ADD_FAILURE() << value.field << " is too long";
            std::string entry(6, '\0');
            entry[0] = char(record.table);
            entry[1] = char(FieldNumber(record.table, d));
            const std::uint32_t line = detail ? std::uint32_t(std::atoi(Text(record, "Detail.Sort").c_str())) : 0;
            Put16(reinterpret_cast<unsigned char*>(&entry[2]), line);
            Put16(reinterpret_cast<unsigned char*>(&entry[4]), std::uint32_t(text.size() - inline_));
            overflow.push_back(entry + text.substr(inline_));
          }
          break;
        }
        default: ADD_FAILURE() << value.field << ": a field type the maker does not write"; break;
      }
    }
    return image;
  }

  static std::string Text(const Record& record, const std::string& field) {
    for (const FieldText& value : record.fields) {
      if (value.field == field) return value.text;
    }
    return std::string();
  }

  static std::int16_t StringTableOf(std::int16_t table) {
    switch (table) {
      case kTransactionTable:
      case kDetailTable: return kLegacyTransactionStrings;
      case kNameTable: return kLegacyNameStrings;
      case kProductTable: return kLegacyProductStrings;
      case kJobTable: return kLegacyJobStrings;
      case kJobSheetTable: return kLegacyJobSheetStrings;
      default: return -1;
    }
  }

  // The records of every table with their images, the string tables' pieces included.
  void BuildRecords() {
    std::vector<std::uint32_t> sequences(mDoc.records.size());
    std::map<std::int16_t, std::uint32_t> next;
    for (std::size_t i = 0; i < mDoc.records.size(); ++i) {
      std::uint32_t& last = next.try_emplace(mDoc.records[i].table, 1).first->second;
      sequences[i] = ++last;
    }
    // The string space of each owner: (string table, owner) -> entries.
    std::map<std::pair<std::int16_t, std::uint32_t>, std::string> spaces;
    for (std::size_t i = 0; i < mDoc.records.size(); ++i) {
      const Record& record = mDoc.records[i];
      std::vector<std::string> overflow;
      Placed placed{record.table, {}, 0, sequences[i]};
      placed.image = Image(record, sequences[i], overflow);
      if (record.table == kDetailTable) {
        const Record& parent = mDoc.records[std::size_t(record.parent)];
        EXPECT_EQ(parent.table, kTransactionTable);
        Put32(&placed.image[Field(kDetailTable, "Detail.ParentSeq").offset], sequences[std::size_t(record.parent)]);
      }
      if (!overflow.empty()) {
        const std::uint32_t owner =
            record.table == kDetailTable ? sequences[std::size_t(record.parent)] : sequences[i];
        std::string& space = spaces[{StringTableOf(record.table), owner}];
        for (const std::string& entry : overflow) space += entry;
      }
      mRecords.push_back(std::move(placed));
    }
    for (const auto& [key, space] : spaces) {
      const auto [table, owner] = key;
      const std::uint32_t pieces = std::uint32_t((space.size() + 37) / 38);
      for (std::uint32_t piece = 1; piece <= pieces; ++piece) {
        Placed placed{table, std::vector<unsigned char>(std::size_t(mSchema.tables[table].RecordLength()), 0), 0, 0};
        std::uint32_t& last = next.try_emplace(table, 1).first->second;
        placed.sequence = ++last;
        Put32(&placed.image[4], placed.sequence);
        Put32(&placed.image[8], DateValue("20250110093000"));
        Put32(&placed.image[12], 0xFFFFFFFF);
        Put32(&placed.image[16], owner);
        Put16(&placed.image[20], piece);
        std::memset(&placed.image[22], 0xFF, 38);
        const std::size_t from = (piece - 1) * 38;
        std::memcpy(&placed.image[22], space.data() + from, std::min<std::size_t>(38, space.size() - from));
        mRecords.push_back(std::move(placed));
      }
    }
    mLastSequence = next;
  }

  // Fixed slots, a table's records back to back from its first data block; the slots left
  // in its last block are threaded into its free list.
  void PlaceRecords() {
    for (std::int16_t table = 0; table < mSchema.tableCount; ++table) {
      const std::uint32_t length = std::uint32_t(mSchema.tables[table].RecordLength());
      const std::uint32_t perBlock = (B - kHeader) / length;
      std::uint32_t used = 0;
      std::uint32_t blockNumber = 0;
      for (Placed& placed : mRecords) {
        if (placed.table != table) continue;
        if (used % perBlock == 0) {
          NewBlock(kDataTag, std::uint16_t(table), used / perBlock);
          blockNumber = std::uint32_t(mBlocks.size() - 1);
        }
        const std::uint32_t slot = used % perBlock;
        placed.address = blockNumber * B + kHeader + slot * length;
        Put32(&placed.image[0], used);  // Slot: logical block x slots per block + index
        std::memcpy(&mBlocks[blockNumber][kHeader + slot * length], placed.image.data(), length);
        ++used;
      }
      TableHeader& header = mTables[table];
      header.records = used;
      header.dataBlocks = (used + perBlock - 1) / perBlock;
      header.lastSequence = mLastSequence.count(table) ? mLastSequence[table] : 1;
      if (used % perBlock != 0) {
        const std::uint32_t first = used % perBlock;
        header.freeHead = blockNumber * B + kHeader + first * length;
        for (std::uint32_t slot = first; slot < perBlock; ++slot) {
          const std::uint32_t next = slot + 1 < perBlock ? blockNumber * B + kHeader + (slot + 1) * length : 0;
          Put32(&mBlocks[blockNumber][kHeader + slot * length + 12], next);
        }
      }
    }
  }

  // Key order: the value (texts without regard to letter case), then the record address.
  static bool KeyLess(const FieldDescriptor& d, const unsigned char* a, std::uint32_t addressA, const unsigned char* b,
                      std::uint32_t addressB) {
    int order = 0;
    switch (d.type) {
      case kTextField: {
        const std::size_t na = std::min<std::size_t>(a[0], std::size_t(d.length - 1));
        const std::size_t nb = std::min<std::size_t>(b[0], std::size_t(d.length - 1));
        for (std::size_t i = 0; i < std::min(na, nb) && order == 0; ++i) order = std::tolower(a[1 + i]) - std::tolower(b[1 + i]);
        if (order == 0) order = int(na) - int(nb);
        break;
      }
      case kLongField: order = std::int32_t(Get32(a)) < std::int32_t(Get32(b)) ? -1 : Get32(a) != Get32(b); break;
      case kShortField: order = std::int16_t(Get16(a)) - std::int16_t(Get16(b)); break;
      case kDateField:
      case kDateTimeField:
      case kFourCharField: order = Get32(a) < Get32(b) ? -1 : Get32(a) != Get32(b); break;
      case kTwoCharField:
      case kBooleanField: order = int(Get16(a)) - int(Get16(b)); break;
      default: order = std::memcmp(a, b, std::size_t(d.length)); break;
    }
    if (order != 0) return order < 0;
    return std::int32_t(addressA) < std::int32_t(addressB);
  }

  // One leaf page per key of a table that has records; the page slots left in the last
  // index block are threaded into the free list of pages.
  void PlaceIndexes() {
    struct Page {
      std::int16_t table, field;
      std::vector<unsigned char> bytes;
    };
    std::vector<Page> pages;
    for (std::int16_t table = 0; table < mSchema.tableCount; ++table) {
      const TableDescriptor& t = mSchema.tables[table];
      for (std::int16_t f = 0; f < t.fieldCount; ++f) {
        const FieldDescriptor& d = t.fields[f];
        if (!d.IsIndexed()) continue;
        mKeys.push_back({table, f, 0, 0});
        std::vector<const Placed*> records;
        for (const Placed& placed : mRecords) {
          if (placed.table == table) records.push_back(&placed);
        }
        if (records.empty() || !mDoc.withIndexes) continue;
        std::sort(records.begin(), records.end(), [&](const Placed* a, const Placed* b) {
          return KeyLess(d, &a->image[d.offset], a->address, &b->image[d.offset], b->address);
        });
        const std::uint32_t stride = std::uint32_t(d.length) + 8;
        EXPECT_LE(records.size(), (kPageSize - 18) / stride) << "one leaf page per key";
        Page page{table, f, std::vector<unsigned char>(kPageSize, 0)};
        page.bytes[0] = std::uint8_t(d.length * 8 + d.type);  // the older layout: descriptor, then count
        page.bytes[1] = std::uint8_t(records.size());
        for (std::size_t j = 0; j < records.size(); ++j) {
          unsigned char* entry = &page.bytes[14 + j * stride];
          Put32(entry, Get32(&records[j]->image[0]));
          Put32(entry + 4, records[j]->address);
          std::memcpy(entry + 8, &records[j]->image[d.offset], std::size_t(d.length));
        }
        mKeys.back().levels = 1;
        mKeys.back().root = std::uint32_t(pages.size());  // the page's number for now
        pages.push_back(std::move(page));
      }
    }
    if (!mDoc.withIndexes) mKeys.clear();
    const std::uint32_t perBlock = (B - kHeader) / kPageSize;
    std::vector<std::uint32_t> addresses;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (i % perBlock == 0) NewBlock(kPagesTag, 0xFFFF, std::uint32_t(i / perBlock + 1));
      const std::uint32_t block = std::uint32_t(mBlocks.size() - 1);
      addresses.push_back(block * B + kHeader + std::uint32_t(i % perBlock) * kPageSize);
      std::memcpy(&mBlocks[block][kHeader + (i % perBlock) * kPageSize], pages[i].bytes.data(), kPageSize);
    }
    for (Key& key : mKeys) {
      if (key.levels) key.root = addresses[key.root];
    }
    if (pages.size() % perBlock != 0) {
      const std::uint32_t block = std::uint32_t(mBlocks.size() - 1);
      const std::uint32_t first = std::uint32_t(pages.size() % perBlock);
      mFreePages = block * B + kHeader + first * kPageSize;
      for (std::uint32_t slot = first; slot < perBlock; ++slot) {
        unsigned char* at = &mBlocks[block][kHeader + slot * kPageSize];
        Put32(at, slot + 1 < perBlock ? block * B + kHeader + (slot + 1) * kPageSize : 0);
        Put32(at + 6, 0xFFFFFFFF);
      }
    }
  }

  // The application data area: the directory, the general block's areas in the older
  // order (longs, shorts, doubles, booleans, chars, texts), the company block inline (or,
  // where the first block has no room for it, in the auxiliary block at the position equal
  // to the block size) and the period block, numbers big-endian.
  void WriteApplData() {
    unsigned char* area = mBlocks[1].data() + kHeader;
    const std::uint16_t texts = 405;
    const std::uint16_t company = std::uint16_t(texts + mDoc.textsLength);
    const bool inlineCompany = company + kCompanyBlock + kPeriodBlock <= B - kHeader;
    const std::uint16_t period = std::uint16_t(company + (inlineCompany ? kCompanyBlock : 0));
    const std::uint16_t end = std::uint16_t(period + kPeriodBlock);
    ASSERT_LE(end, B - kHeader) << "the period block lies in the first block";
    const std::uint16_t directory[10] = {20, 100, 172, 188, 370, texts, company, period, end, end};
    for (int i = 0; i < 10; ++i) Put16(area + 2 * i, directory[i]);
    unsigned char* companyBlock = area + company;
    if (!inlineCompany) {
      mAuxBlock = std::uint32_t(mBlocks.size()) * B;
      companyBlock = NewBlock(kAuxApplTag, 0, 0).data() + kHeader;
      area = mBlocks[1].data() + kHeader;
    }
    // Longs: settings 0, 1, 3 and 8, the state 'CLSD', the fixed-date marker, the roles.
    const std::pair<int, std::uint32_t> longs[] = {{0, 1}, {1, 1}, {2, MakeFourCharCode("CLSD")}, {3, 5900},
                                                   {8, 1}, {11, 0xFFFFFFFF}, {16, 0x10000}};
    for (const auto& [i, v] : longs) Put32(area + 20 + 4 * i, v);
    const std::pair<int, std::int16_t> shorts[] = {{0, mDoc.version}, {1, 30}, {3, -20}, {5, 1}, {17, 8}, {18, 8}};
    for (const auto& [i, v] : shorts) Put16(area + 100 + 2 * i, std::uint16_t(v));
    for (int i : {2, 4, 6, 12, 13, 18, 20, 21, 22, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 60, 63}) area[188 + i] = 1;
    // Chars: the country letter 'N' (New Zealand), rounding and the other settings.
    const std::pair<int, std::uint8_t> chars[] = {{0, 2}, {2, 4}, {3, 4}, {5, 4}, {14, 2}, {27, 'N'}, {29, 1}, {31, 1}};
    for (const auto& [i, v] : chars) area[370 + i] = v;
    for (const Document::Text& text : mDoc.texts) {
      ASSERT_LE(text.offset + text.capacity, mDoc.textsLength);
      PutText(area + texts + text.offset, text.capacity, text.text);
    }
    PutText(companyBlock, 80, mDoc.company);
    PutText(companyBlock + 80, 40, "1 Wharf Street");
    unsigned char* p = area + period;
    Put16(p, 12);
    Put16(p + 2, 201);  // January of year 2
    p[4] = 0;
    p[5] = 2;  // December 2024 and January 2025 open
    const char* months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) PutText(p + 6 + 5 * i, 5, months[i]);
    Put32(p + 82 + 4 * 90, DateValue("20250131"));  // opened
    Put32(p + 82 + 4 * 91, DateValue("20250131"));
    Put32(p + 1186 + 4 * 90, DateValue("20241231"));  // last days
    Put32(p + 1186 + 4 * 91, DateValue("20250131"));
  }

  void WriteSuperBlock() {
    unsigned char* p = mBlocks[0].data();
    p[12] = 2;
    p[13] = B == 4096 ? 0 : B == 8192 ? 1 : B == 16384 ? 2 : 3;
    Put32(p + 14, mAuxBlock);
    Put32(p + 18, mFreePages);
    Put16(p + 22, std::uint32_t(mSchema.tableCount));
    Put16(p + 24, std::uint32_t(mKeys.size()));
    Put32(p + 26, 0);
    Put32(p + 30, std::uint32_t(mBlocks.size()));
    unsigned char* h = p + 34;
    for (std::int16_t table = 0; table < mSchema.tableCount; ++table, h += 22) {
      const TableHeader& header = mTables[table];
      Put16(h, std::uint32_t(table));
      Put32(h + 2, header.dataBlocks);
      Put32(h + 6, header.freeHead);
      Put32(h + 10, header.lastSequence);
      Put32(h + 14, header.records);
      Put32(h + 18, 0);
    }
    std::uint32_t signature = 0;
    for (const Key& key : mKeys) {
      Put16(h, std::uint32_t(key.table));
      Put16(h + 2, std::uint32_t(key.field));
      Put32(h + 4, key.root);
      Put16(h + 8, key.levels);
      h += 10;
    }
    // The signature ties the file to the table definitions: their indexed fields' lengths
    // and types as 16-bit little-endian values. It is stored in the reading machine's order.
    for (std::int16_t table = 0; table < mSchema.tableCount; ++table) {
      const TableDescriptor& t = mSchema.tables[table];
      for (std::int16_t f = 0; f < t.fieldCount; ++f) {
        if (!t.fields[f].IsIndexed()) continue;
        const unsigned char length[2] = {std::uint8_t(t.fields[f].length), std::uint8_t(t.fields[f].length >> 8)};
        const unsigned char type[2] = {std::uint8_t(t.fields[f].type), std::uint8_t(t.fields[f].type >> 8)};
        signature = SignedAdler32(SignedAdler32(signature, length, 2), type, 2);
      }
    }
    for (int i = 0; i < 4; ++i) h[i] = std::uint8_t(signature >> (8 * i));
  }

  void Lay() {
    NewBlock(kSuperTag, 0, 0);
    NewBlock(kApplTag, 0, 0);
    BuildRecords();
    PlaceRecords();
    PlaceIndexes();
    WriteApplData();
    WriteSuperBlock();
  }

  struct TableHeader {
    std::uint32_t dataBlocks = 0, freeHead = 0, lastSequence = 1, records = 0;
  };
  struct Key {
    std::int16_t table, field;
    std::uint32_t root;
    std::uint16_t levels;
  };

  const Document& mDoc;
  const SchemaDescriptor& mSchema;
  const std::uint32_t B;
  std::vector<std::vector<unsigned char>> mBlocks;
  std::vector<Placed> mRecords;
  std::map<std::int16_t, std::uint32_t> mLastSequence;
  std::map<std::int16_t, TableHeader> mTables;
  std::vector<Key> mKeys;
  std::uint32_t mFreePages = 0;
  std::uint32_t mAuxBlock = 0;
};

inline std::string Bytes(const Document& document) { return Maker(document).Bytes(); }

inline void Write(const std::string& path, const Document& document) {
  const std::string bytes = Bytes(document);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The bytes of the member of that name of a backup archive (as its restore writes it,
// into the folder into), or "(not extracted)".
inline std::string ArchivedMember(const std::string& archivePath, const std::string& into, const std::string& name) {
  std::filesystem::create_directories(into);
  CDataFile archive(archivePath.c_str());
  CXDataFile target(into.c_str());
  if (archive.Open(GENERIC_READ) != noErr || ExtractGzipArchive(&archive, &target, 0, false, false) != noErr)
    return "(not extracted)";
  std::ifstream in(into + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- The company ----

// What the books hold, for the checks after the conversion.
struct Expected {
  std::string company;
  std::vector<std::pair<std::string, std::string>> balances;  // account code, balance as the shell shows it
  std::vector<std::pair<std::string, std::string>> names;     // code, whole name
  std::vector<std::string> detailTexts;                       // the lines' whole descriptions
  std::string transactionText;                                // the first transaction's description
};

constexpr const char* kTransactionText = "Capital introduced by the owners when the company began trading";
constexpr const char* kCapitalLine = "Share capital paid in by the two founding shareholders";
constexpr const char* kSplitName = "Smith & Sons Trading Co. Caf\xC3\xA9 Limited";
constexpr const char* kRentLine = "Rent of the Wharf Street premises for January, as agreed";

// The books in the version's texts: a 'BVD6' document keeps Mac Roman, so its company and
// a name carry an accented letter (0x8E, e acute) as that version wrote it.
inline Document Books(FourCharCode type, std::uint32_t blockSize, std::int16_t version, bool withControlAccounts = true) {
  Document d;
  d.type = type;
  d.blockSize = blockSize;
  d.version = version;
  const bool v6 = type == MakeFourCharCode("BVD6");
  d.textsLength = v6 ? 1000 : 1470;
  d.company = v6 ? "Caf\x8E Harbourside Ltd" : "Harbourside Traders Ltd";
  d.texts.push_back({318, 16, "FREIGHT"});  // the older place of the default freight code
  if (!v6) {
    d.texts.push_back({1080, 16, "DEPSO"});  // the older places of the deposit products
    d.texts.push_back({1096, 16, "DEPPO"});
  }
  auto add = [&](std::int16_t table, std::vector<FieldText> fields, int parent = -1) {
    d.records.push_back({table, std::move(fields), parent});
    return int(d.records.size() - 1);
  };
  struct Account {
    const char *code, *type, *description, *pandl, *tax, *system, *balance;
  };
  std::vector<Account> accounts = {{"PL", "SF", "Profit and Loss", "", "*", "PL", ""},
                                   {"BANK1", "CA", "Main Bank Acct", "", "*", "BK", "770.00"},
                                   {"GSTPAID", "CA", "GST Paid", "", "*", "GP", "30.00"},
                                   {"GSTREC", "CL", "GST Received", "", "*", "GR", ""},
                                   {"3000", "SF", "Share Capital", "", "E", "  ", "-1000.00"},
                                   {"6000", "EX", "Rent", "PL", "G", "  ", "200.00"}};
  if (withControlAccounts) {
    accounts.insert(accounts.begin() + 1, {{"ACCPAY", "CL", "Accounts Payable", "", "*", "AP", ""},
                                           {"ACCREC", "CA", "Accounts Receivable", "", "*", "AR", ""}});
  }
  for (const Account& a : accounts) {
    add(kAccountTable, {{"Code", a.code}, {"Type", a.type}, {"Description", a.description}, {"PandL", a.pandl},
                        {"TaxCode", a.tax}, {"System", a.system}, {"Created", "20250110093000"}});
  }
  for (const Account& a : accounts) {
    add(kLedgerTable, {{"AccountCode", a.code}, {"Type", a.type}, {"Balance", a.balance},
                       {"Concat", std::string(a.code) + "-"}, {"System", a.system}});
  }
  for (const char* year : {"2023", "2024", "2025"}) {
    add(kGeneralTable, {{"Code", "Y"}, {"Description", year}, {"Long", std::to_string(std::atoi(year) - 2023)}});
  }
  struct Rate {
    const char *code, *name, *rate;
  };
  for (const Rate& r : {Rate{"*", "System (GST n/a)", ""}, Rate{"E", "Exempt", ""}, Rate{"G", "Normal GST", "15"}}) {
    std::vector<FieldText> fields = {{"TaxCode", r.code}, {"RateName", r.name}, {"Type", "1"}};
    if (std::string(r.code) != "*") {
      fields.push_back({"PaidAccount", "GSTPAID"});
      fields.push_back({"RecAccount", "GSTREC"});
    }
    if (r.rate[0]) fields.push_back({"Rate1", r.rate});
    add(kTaxRateTable, fields);
  }
  const std::string rec = withControlAccounts ? "ACCREC" : "", pay = withControlAccounts ? "ACCPAY" : "";
  // The field keeps 29 bytes of the name: a version 7 name splits its e acute there.
  add(kNameTable, {{"Code", "SMITH"}, {"Name", v6 ? "Smith & Sons Caf\x8E Suppliers Limited" : kSplitName},
                   {"CustomerType", "2"}, {"DebtorTerms", "20"}, {"RecAccount", rec}, {"PayAccount", pay}, {"Kind", "1"}});
  add(kNameTable, {{"Code", "WHARF"}, {"Name", "Wharf Street Property Management"}, {"SupplierType", "2"},
                   {"CreditorTerms", "20"}, {"RecAccount", rec}, {"PayAccount", pay}, {"Kind", "1"}});
  auto transaction = [&](const char* ref, const char* type, const char* description, const char* gross, const char* tax) {
    return add(kTransactionTable, {{"OurRef", ref}, {"TransDate", "20250115"}, {"EnterDate", "20250115"},
                                   {"Period", "201"}, {"Type", type}, {"Description", description}, {"Gross", gross},
                                   {"Contra", "BANK1"}, {"Status", "P"}, {"DatePaid", "20250115"}, {"TaxAmount", tax},
                                   {"Flags", "268959744"}, {"TimePosted", "20250115100000"}, {"ProdPriceCode", "A"}});
  };
  auto line = [&](int parent, const char* sort, const char* account, const char* type, std::vector<FieldText> more) {
    std::vector<FieldText> fields = {{"Detail.Sort", sort}, {"Detail.Account", account}, {"Detail.Period", "201"},
                                     {"Detail.TransactionType", type}};
    fields.insert(fields.end(), more.begin(), more.end());
    add(kDetailTable, fields, parent);
  };
  const int capital = transaction("CAP001", "CR", kTransactionText, "1000.00", "");
  line(capital, "1", "3000-", "CR",
       {{"Detail.TaxCode", "E"}, {"Detail.Gross", "1000.00"}, {"Detail.Credit", "1000.00"},
        {"Detail.Description", kCapitalLine}, {"Detail.Flags", "2112"}, {"Detail.BaseCurrencyNet", "1000.00"}});
  line(capital, "2", "BANK1-", "CR", {{"Detail.Debit", "1000.00"}, {"Detail.Flags", "-30720"}});
  const int rent = transaction("PAY001", "CP", "Rent paid", "230.00", "30.00");
  line(rent, "1", "6000-", "CP",
       {{"Detail.TaxCode", "G"}, {"Detail.Gross", "230.00"}, {"Detail.Tax", "30.00"}, {"Detail.Debit", "200.00"},
        {"Detail.Description", kRentLine}, {"Detail.Flags", "2112"}, {"Detail.BaseCurrencyNet", "200.00"}});
  line(rent, "2", "BANK1-", "CP", {{"Detail.Credit", "230.00"}, {"Detail.Flags", "-30720"}});
  line(rent, "3", "GSTPAID-", "CP",
       {{"Detail.TaxCode", "G"}, {"Detail.Debit", "30.00"}, {"Detail.Description", "G @ 15.0000%"},
        {"Detail.Discount", "0.15"}, {"Detail.Flags", "-32760"}});
  return d;
}

// What Books(type, ...) holds, as the converted document shows it (UTF-8).
inline Expected BooksHold(FourCharCode type) {
  const bool v6 = type == MakeFourCharCode("BVD6");
  Expected e;
  e.company = v6 ? "Caf\xC3\xA9 Harbourside Ltd" : "Harbourside Traders Ltd";
  e.balances = {{"BANK1", "770"}, {"GSTPAID", "30"}, {"3000", "-1000"}, {"6000", "200"}, {"PL", "0"}};
  e.names = {{"SMITH", v6 ? "Smith & Sons Caf\xC3\xA9 Suppliers Limited" : kSplitName},
             {"WHARF", "Wharf Street Property Management"}};
  e.detailTexts = {kCapitalLine, kRentLine, "G @ 15.0000%"};
  e.transactionText = kTransactionText;
  return e;
}

}  // namespace older_document

// Test and benchmark support for the record files: a document of the test schema with its
// block file, superblock, page cache, page store and one CLFile per table, made, closed and
// reopened the way the file system does. Reopening copies the document into a working
// copy through the block check with the cache taking the blocks in, which is the only way
// the slot maps of packed tables are built.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "storage/block_file.h"
#include "storage/data_file.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/page_cache.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"
#include "storage/superblock.h"
#include "storage/test_schema.h"

class TestDatabase {
 public:
  // A database at documentPath (made empty when missing) over schema, with a block cache of
  // cacheLines lines and a page cache a quarter that size.
  explicit TestDatabase(std::string documentPath, std::uint32_t cacheLines = 256, bool packed = true,
                        const SchemaDescriptor* schema = &test_schema::TestSchema())
      : path(std::move(documentPath)), mLines(cacheLines), mPacked(packed), mSchema(schema) {}
  ~TestDatabase() { Discard(); }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // Makes a new empty document and opens it in place (a new document has nothing to copy).
  OSErr Create() {
    Discard();
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
    workingPath = path;
    OSErr error = OpenBlockFile(GENERIC_READ | GENERIC_WRITE);
    if (error == noErr) error = SetUpTables();
    return error;
  }

  // Opens the document through a working copy: the block file reads the document, the
  // tables are set up, the document is copied (each block verified and given to the
  // cache, which fills the slot maps) and the block file then works on the copy.
  OSErr OpenThroughCopy() {
    Discard();
    workingPath = path + ".work";
    OSErr error = OpenBlockFile(GENERIC_READ);
    if (error == noErr) error = SetUpTables();
    if (error != noErr) return error;
    auto* copy = new CDataFile();
    copy->Init();
    copy->SetPath(workingPath.c_str());
    error = copy->CreateReplacing(0, 0, false);
    if (error == noErr) error = copy->Open(GENERIC_READ | GENERIC_WRITE);
    if (error == noErr) {
      file->newBlockMode = true;
      error = file->CopyTo(copy, 0, true);
      file->newBlockMode = false;
    }
    copy->Dispose();
    if (error != noErr) return error;
    file->Close();
    file->SetPath(workingPath.c_str());
    error = file->Open(GENERIC_READ | GENERIC_WRITE);
    if (error != noErr) return error;
    for (CLFile* table : tables) table->StorageManager()->CountFreeSlots();
    return noErr;
  }

  // Writes everything back as the file system's flush does (superblock, index pages,
  // dirty blocks).
  void Flush() {
    if (superBlock->Write() != noErr || pageCache->Flush() != noErr || file->FlushCache() != noErr) {
      BV_FAIL("test database flush failed");
    }
  }

  // Flushes, releases everything and puts the working copy in the document's place.
  void Close() {
    Flush();
    Discard();
    if (workingPath != path && std::rename(workingPath.c_str(), path.c_str()) != 0) {
      BV_FAIL("test database: the working copy could not replace the document");
    }
    workingPath.clear();
  }

  // Releases everything without writing.
  void Discard() {
    for (CLFile* table : tables) table->Dispose();
    tables.clear();
    if (pageStore) pageStore->Dispose();
    if (pageCache) pageCache->Dispose();
    if (check) check->Dispose();
    if (superBlock) superBlock->Dispose();
    if (file) file->Dispose();
    pageStore = nullptr;
    pageCache = nullptr;
    check = nullptr;
    superBlock = nullptr;
    file = nullptr;
  }

  CLFile* Table(std::int16_t number) { return tables.at(number); }

  // When set, makes the page store the tables share at each set-up (in place of the one
  // the first indexed table makes): a test can so write or read a document with the pages
  // placed another way.
  std::function<CStorMan*(TestDatabase&)> makePageStore;

  std::string path;
  std::string workingPath;
  CBlockFile* file = nullptr;
  CSuperBlock* superBlock = nullptr;
  CCRC* check = nullptr;
  CPageCache* pageCache = nullptr;
  CStorMan* pageStore = nullptr;
  std::vector<CLFile*> tables;

 private:
  OSErr OpenBlockFile(std::uint32_t access) {
    file = new CBlockFile(mPacked ? kPackedBlockSize : kFixedBlockSize, false);
    file->Init();
    file->SetPath(path.c_str());
    file->CacheInit(mLines);
    OSErr error = file->Open(access);
    if (error != noErr) return error;
    check = new CCRC(file);
    file->blockCheck = check;
    superBlock = new CSuperBlock(file, mSchema);
    file->superBlock = superBlock;
    return superBlock->Read();
  }

  OSErr SetUpTables() {
    pageCache = new CPageCache;
    OSErr error = pageCache->IPageCache(std::int32_t(mLines / 4 < 4 ? 4 : mLines / 4), file);
    if (makePageStore) pageStore = makePageStore(*this);
    for (std::int16_t t = 0; error == noErr && t < mSchema->tableCount; ++t) {
      auto* table = new CLFile;
      tables.push_back(table);
      error = table->Init(&mSchema->tables[t], t, file, superBlock, pageCache, mPacked, &pageStore);
    }
    return error;
  }

  std::uint32_t mLines;
  bool mPacked;
  const SchemaDescriptor* mSchema;
};

// Record data of the Things table of the test schema, built from and read into plain values.
namespace record_test {

struct Thing {
  std::int32_t number = 0;
  std::string name;  // at most 31 bytes are stored
  std::uint32_t when = 0;
  std::int64_t cents = 0;
  std::int16_t colour = 0;
  std::string notes;  // chunks of at most 255 bytes, four at most

  bool operator==(const Thing&) const = default;
};

inline const FieldDescriptor& ThingField(std::int16_t field) {
  return test_schema::TestSchema().tables[test_schema::kThings].fields[field];
}
inline unsigned char* ThingValue(std::vector<unsigned char>& data, std::int16_t field) {
  return data.data() + ThingField(field).offset - kRecordHeaderBytes;
}
inline const unsigned char* ThingValue(const unsigned char* data, std::int16_t field) {
  return data + ThingField(field).offset - kRecordHeaderBytes;
}

inline std::vector<unsigned char> ThingData(const Thing& thing) {
  using namespace test_schema;
  std::vector<unsigned char> data(TestSchema().tables[kThings].RecordLength() - kRecordHeaderBytes, 0);
  WriteLittle32(ThingValue(data, kThingNumber), std::uint32_t(thing.number));
  unsigned char* name = ThingValue(data, kThingName);
  name[0] = static_cast<unsigned char>(std::min<std::size_t>(thing.name.size(), 31));
  std::memcpy(name + 1, thing.name.data(), name[0]);
  WriteLittle32(ThingValue(data, kThingWhen), thing.when);
  Money48 money;
  CentsToMoney(thing.cents, money);
  StoreMoneyValue(ThingValue(data, kThingAmount), money);
  WriteLittle16(ThingValue(data, kThingColour), std::uint16_t(thing.colour));
  unsigned char* notes = ThingValue(data, kThingNotes);
  for (std::size_t chunk = 0, at = 0; chunk < 4 && at < thing.notes.size(); ++chunk) {
    const std::size_t n = std::min<std::size_t>(255, thing.notes.size() - at);
    notes[chunk * 256] = static_cast<unsigned char>(n);
    std::memcpy(notes + chunk * 256 + 1, thing.notes.data() + at, n);
    at += n;
  }
  return data;
}

inline Thing ThingFromData(const unsigned char* data) {
  using namespace test_schema;
  Thing thing;
  thing.number = std::int32_t(ReadLittle32(ThingValue(data, kThingNumber)));
  const unsigned char* name = ThingValue(data, kThingName);
  thing.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  thing.when = ReadLittle32(ThingValue(data, kThingWhen));
  thing.cents = MoneyToCents(LoadMoneyValue(ThingValue(data, kThingAmount)));
  thing.colour = std::int16_t(ReadLittle16(ThingValue(data, kThingColour)));
  const unsigned char* notes = ThingValue(data, kThingNotes);
  for (int chunk = 0; chunk < 4 && notes[chunk * 256] != 0; ++chunk) {
    thing.notes.append(reinterpret_cast<const char*>(notes + chunk * 256 + 1), notes[chunk * 256]);
  }
  return thing;
}

// The record addresses of a key in key order, walked forwards (or backwards).
inline std::vector<std::uint32_t> WalkKey(CKey* key, bool forwards = true) {
  std::vector<std::uint32_t> addresses;
  std::uint32_t address = 0;
  forwards ? key->First(&address) : key->Last(&address);
  while (address != 0) {
    addresses.push_back(address);
    forwards ? key->Next(&address) : key->Prev(&address);
  }
  return addresses;
}

}  // namespace record_test

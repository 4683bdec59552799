// A record's field buffer: the record data without the header, owned by one CRecord (or
// CSubRecord). A buffer bound to a table may wait blank: it then holds no bytes of its own
// until they are first asked for, when it takes the table's blank record (TableBlankRecord),
// so that the records a document makes for every table at its open cost no memory for the
// tables the run never reads. Every access that may read or write the bytes fills it first;
// the size is known without filling.
#pragma once

#include <cstddef>
#include <vector>

#include "records/blank_record.h"

struct TableDescriptor;

class CRecordImage {
 public:
  // The bytes, taken from the table's blank first while the buffer waits blank.
  unsigned char* data() {
    if (mBlankOf) Fill();
    return mBytes.data();
  }
  const unsigned char* data() const {
    if (mBlankOf) Fill();
    return mBytes.data();
  }
  std::size_t size() const { return mBlankOf ? mLength : mBytes.size(); }
  bool empty() const { return size() == 0; }

  // The buffer becomes the table's blank record of length bytes, made when first used.
  void BlankOf(const TableDescriptor* table, std::size_t length) {
    mBytes.clear();
    mBlankOf = table;
    mLength = length;
  }
  // Whether the buffer still waits blank (nothing asked of its bytes since BlankOf).
  bool WaitsBlank() const { return mBlankOf != nullptr; }

  // The bytes as a vector, for the callers that fill or exchange it whole.
  std::vector<unsigned char>& Bytes() {
    if (mBlankOf) Fill();
    return mBytes;
  }
  void swap(std::vector<unsigned char>& other) { Bytes().swap(other); }

 private:
  void Fill() const {
    const std::vector<unsigned char>& blank = TableBlankRecord(mBlankOf, mLength);
    mBytes.assign(blank.begin(), blank.end());
    mBlankOf = nullptr;
  }

  mutable std::vector<unsigned char> mBytes;
  mutable const TableDescriptor* mBlankOf = nullptr;
  std::size_t mLength = 0;
};

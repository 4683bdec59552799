// CGenericRecord: the record object of a table without a record class of its own. It is
// CRecord with nothing added but the answer to IsGeneric.
#pragma once

#include "records/record.h"

// Owns its field buffer as every record does; a clone gets a buffer of its own.
class CGenericRecord : public CRecordOf<CGenericRecord> {
 public:
  bool IsGeneric() const override { return true; }
};

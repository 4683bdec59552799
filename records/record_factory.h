// The record factory: the record class of each table. NewRecordForTable makes the record
// object of a table; NewSubRecordForTable the object of a sub-record table's rows (detail
// lines, contact persons, build rows, memos), which sub-record lists hold.
#pragma once

#include <cstdint>

class CRecord;

// A new, unbound record object of the table's class (CGenericRecord for a table without a
// class of its own); the caller calls AttachSelection before anything else and disposes
// it. Null when it cannot be allocated.
CRecord* NewRecordForTable(std::int16_t table);

// The record object of a sub-record table: 6 CDetail, 12 CPerson, 17 CBuildRec,
// 23 CContact; any other table is the fatal failure "sub rec n/k".
CRecord* NewSubRecordForTable(std::int16_t table);

// A table's blank record: the record data after the header of a new record, zeros with
// blanks in the four- and two-character code fields. Made once for each table a thread asks
// for, and made anew once a schema is laid out or set again; records and selections copy it.
#pragma once

#include <cstddef>
#include <vector>

struct TableDescriptor;

// The blank record data of table, length bytes (the table's record length less the header).
// Valid until the thread's next call after a schema is laid out again.
const std::vector<unsigned char>& TableBlankRecord(const TableDescriptor* table, std::size_t length);

// A record as a script array of its field values, and such an array written back into a
// record: what scripts get from and give to the record behind a record window or a row of
// a list of records. Elements are named after the fields (without a table prefix).
//
// Reading puts every field in field order, the header fields included, but the hidden ones
// (flags 0x20 or 0x800) other than doubles: numbers as numbers (read from the
// field's text with the locale's separators), dates as dates, codes and characters as
// texts, the rest as their whole text. Each entry of a tagged-text field (0x2000) becomes a
// further text element named after its tag ("_colour"). Writing sets each writable field
// (0x200 or 0x1000) after the four header fields from the element of its name (ASCII case
// ignored), then the last tagged-text field from the elements whose names begin with "_".
#pragma once

#include <string>

class CAssociativeArray;
class CRecord;
struct FieldDescriptor;

// The name a field goes by here: its name without the table prefix.
std::string FieldElementName(const FieldDescriptor& field);

// Reads the record's fields into the array (elements of the same names replaced).
void ReadRecordIntoArray(CRecord& record, CAssociativeArray& array);
// Writes the array's elements into the record's buffer (the record is not stored).
void WriteArrayIntoRecord(CAssociativeArray& array, CRecord& record);
// Removes every element whose name begins with "_" (the tags of an earlier read).
void RemoveTagElements(CAssociativeArray& array);

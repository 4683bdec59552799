// The names a search reads its text against: the fields of the search table's record, under
// the caller's names, and a subcontext over them with the companion table's fields. Making
// and disposing an identifier for every field was most of a keyed search's cost, so the
// names of each table are made at its first search and kept while the schema's layout
// stays; each search binds them to its own records and its own outer names, so that a name
// resolves as it would in names made for that search alone.
#pragma once

#include <cstdint>

class CNameTable;
class CRecord;

// The kept names of record's table (and of companion's, when given) for one search: their
// identifiers read record and companion, and the fields' table lies under outer until the
// lease ends. A search that begins while an enclosing one holds the same names (a search
// made while a search text is read) gets none and makes names of its own.
class StKeptSearchNames {
 public:
  StKeptSearchNames(CRecord* record, CRecord* companion, CNameTable* outer);
  ~StKeptSearchNames();
  StKeptSearchNames(const StKeptSearchNames&) = delete;
  StKeptSearchNames& operator=(const StKeptSearchNames&) = delete;

  // The subcontext to read the search text against (unreferenced at the lease's start);
  // null when the names are held by an enclosing search.
  CNameTable* Names() const { return mNames; }

  struct Kept;  // one table's names

 private:
  Kept* mKept = nullptr;
  CNameTable* mNames = nullptr;
};

// Name tables: one scope of identifiers kept sorted by caseless name and searched by
// bisection, linked to its enclosing scope. Chains of tables give the language its scopes
// (a handler's locals, a script, properties, built-ins, the global table gNameTable);
// CAssociativeArray, the language's array value, is a counted table of its elements.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/list.h"
#include "foundation/types.h"
#include "script/compact_elements.h"
#include "script/dense_key_index.h"
#include "script/script_value.h"
#include "script/text_key_index.h"

class CIdentifier;
class CNameTable;

// The names a table holds without having made them yet (the built-ins of gNameTable): each
// identifier is made when a search of the table first misses its name, the rest when
// anything reads the table as a whole. A name is given at most once: once given, what the
// table does with it (keeps, replaces or removes it) is the table's.
class CNameSource {
 public:
  virtual ~CNameSource() = default;
  // A new identifier for name (in its stored form) when the source holds the name and has
  // not given it yet; else null.
  virtual CIdentifier* Take(ConstStr255Param name) = 0;
  // Inserts every identifier not given yet into table.
  virtual void GiveRest(CNameTable* table) = 0;
};

// Callers that search a whole chain pass this depth to CNameTable::Lookup.
constexpr std::int32_t kWholeChain = 134217726;

// Counts the changes of every name table other than arrays: a name added, replaced or
// removed, a table emptied, made or destroyed. While it and the parent links of a chain
// stay the same, a search of that chain finds what it found before (trees bind their
// names by it).
extern std::uint64_t gNameTablesGeneration;

// Holds identifiers but does not own them: Dispose frees the storage only (the owner
// disposes the identifiers, for instance with DisposeAll); Insert disposes an identifier
// it replaces or refuses. Names compare with ASCII letters folded to upper case, shorter
// first when one begins the other; names longer than 63 bytes compare by their first 63
// (cut at a character boundary), as identifiers store them. Main thread only.
//
// A table may be filled on first use (the built-in tables, which most runs never search):
// its fill routine runs once, before anything reads or changes its contents (a search,
// Insert, Define, Remove, IdentifierAt, IndexOf, Count, ItemAt, Clone), so that every
// caller sees the table as if it had been filled when it was made. A table may instead take
// its names from a source (TakeNamesFrom) one by one, with the same guarantee.
class CNameTable : public CXList {
 public:
  using Fill = void (*)(CNameTable* table);

  CNameTable() = default;
  CNameTable(CNameTable* parent, const char* name) { Init(parent, name); }
  ~CNameTable() override;

  // Empty (the storage keeps nothing; identifiers held before are forgotten, not
  // disposed), the parent, and the name cut to 31 bytes (null: no name). No fill pending.
  void Init(CNameTable* parent, const char* name);

  // Makes fill the routine that fills this (empty) table on first use.
  void FillOnFirstUse(Fill fill) { mPendingFill = fill; }
  // Makes source (owned from now on) the giver of the names this (empty) table holds
  // without having made them: a search, Insert or Define of a name takes that name alone
  // from it; whatever reads the table as a whole (Count, ItemAt, IdentifierAt, IndexOf's
  // positions, Clone) first takes the rest.
  void TakeNamesFrom(CNameSource* source);
  // True until the fill routine has run, or while a source has names to give.
  bool FillPending() const { return mPendingFill != nullptr || mSource != nullptr; }
  // Runs the pending fill routine now, if any, takes every name a source still has, and
  // puts names appended unordered in their sorted places (every use that reads the table's
  // order comes through here).
  void FillNow() const {
    if (mPendingFill) RunPendingFill();
    if (mSource) TakeRest();
    if (mUnordered) PutInOrder();
  }

  // The count and the item at a 1-based position, once the table is filled.
  std::int32_t Count() const {
    FillNow();
    return mCount;
  }
  CObject* ItemAt(std::int32_t position) const {
    FillNow();
    return CXList::ItemAt(position);
  }

  // A copy whose storage holds a clone of every identifier (of the filled table).
  CObject* Clone() override;
  // Takes the identifier out, keeping the order; nothing when it is not held.
  void Remove(CObject* obj) override;
  // Arrays count their holders; a plain table ignores these.
  virtual void Retain() {}
  virtual void Release() {}

  // Puts the identifier in at its sorted place; true when the name was already held. A
  // fixed holder of the name stays and the newcomer is disposed; any other holder is
  // disposed and the newcomer takes its place.
  bool Insert(CIdentifier* identifier);
  // Gives the identifier's value to the innermost holder of its name along the chain
  // (this table first); without one, inserts the identifier here. A fixed holder (a
  // built-in) keeps its value. The identifier is consumed either way (disposed once its
  // value has moved).
  void Define(CIdentifier* identifier);

  // Searches table, then its parents, at most depth tables in all (1: the table alone).
  // A hit marks the holding table referenced and stores it in *holder when given.
  static CIdentifier* Lookup(CNameTable* table, ConstStr255Param name, std::int32_t depth,
                             CNameTable** holder = nullptr);
  // As Lookup over the whole chain, except that a table in which the search meets self
  // is left for its parent: another identifier of self's name.
  static CIdentifier* FindNamesake(CNameTable* table, ConstStr255Param name, CIdentifier* self);

  // Along the whole chain from this table: the found identifier's CVariable::GetText,
  // GetStringValue or GetLong, else the empty text, the empty string or 0.
  void GetText(const char* name, Str255 out);
  void GetStringValue(const char* name, std::string& out);
  std::int32_t GetLong(const char* name);
  std::int32_t GetLong(ConstStr255Param name);

  // The 0-based place of the holder of name in this table alone; -1 when none holds it.
  std::int32_t IndexOf(ConstStr255Param name) const {
    FillNow();  // a place among every name
    std::int32_t index;
    return Find(name, &index) ? index : -1;
  }
  // The identifier at a 1-based position (sorted order); null outside 1 to Count().
  CIdentifier* IdentifierAt(std::int32_t position) const;

  CNameTable* mParent = nullptr;     // the enclosing scope; not owned
  unsigned char mName[32] = {};      // length-prefixed label ("local" for a call's locals)
  bool mReferenced = false;          // a search found a name here (joined-table detection)
  bool mLocal = false;               // the locals table of a handler call

 protected:
  void ItemsChanged() override;
  // After ItemsChanged, for each change made by name (Insert, Remove): removed left the
  // table, added entered it (either may be null).
  virtual void Placed(CIdentifier* /*added*/, CIdentifier* /*removed*/) {}
  // Bisection: true with *index at the holder of name, else false with *index where the
  // name belongs. Tables of more than kHintedSearchFrom names first try the place of the
  // previous search and the one after it.
  bool Find(ConstStr255Param name, std::int32_t* index) const;
  // Inserts at a 0-based index, growing the storage geometrically; Placed is not called.
  void InsertUnplaced(CIdentifier* identifier, std::int32_t index);
  // Appends an identifier whose name no holder of the table has, its sorted place left to
  // the next FillNow (an array's many new names then cost one sort and merge, not a move of
  // the later names each); Placed is called. The caller knows the name is not held.
  void AppendUnordered(CIdentifier* identifier);
  // The names at the end of the slots not yet in their sorted places (AppendUnordered).
  std::int32_t Unordered() const { return mUnordered; }

 private:
  static constexpr std::int32_t kHintedSearchFrom = 8;
  mutable std::int32_t mHint = 0;  // where the last search ended (0-based)
  // InsertUnplaced, then Placed.
  void InsertSorted(CIdentifier* identifier, std::int32_t index);

  mutable Fill mPendingFill = nullptr;  // cleared before it runs
  void RunPendingFill() const;
  mutable CNameSource* mSource = nullptr;  // owned; names not made yet
  void TakeRest() const;
  void ForgetSource();
  // FillNow but for the source's names, which Find takes one at a time.
  void Settle() const {
    if (mPendingFill) RunPendingFill();
    if (mUnordered) PutInOrder();
  }
  // Find's miss: the source's identifier of sought put in at index; false when it has none.
  bool TakeFromSource(ConstStr255Param sought, std::int32_t index) const;
  // The holder at a 0-based index, without filling.
  CIdentifier* HeldAt(std::int32_t index) const;
  mutable std::int32_t mUnordered = 0;  // the last slots' names, appended unordered
  // Sorts the unordered names and merges them into the sorted ones before them.
  void PutInOrder() const;
};

// The language's array value: a name table of elements with a reference count (1 when
// made). Values of kind 23 share one through Retain and Release; the release that finds
// the count at 1 disposes every element and the array. Elements of small non-negative
// number keys are also found through a dense index by key (CDenseKeyIndex), kept up to date
// by the changes made by name and rebuilt from the table after any other change.
//
// An array that number subscripts alone have filled with plain numbers of consecutive keys
// keeps them compactly (CCompactElements) with its table empty, and makes them its elements
// (the variables, key texts and order that filling it by name makes) as a fill on first use
// of the table: whatever reads or changes the array by name, counts it, copies it or hands
// out an element sees the ordinary table. Only CompactNumber reads and stores the numbers
// in place.
class CAssociativeArray : public CNameTable {
 public:
  CAssociativeArray() { Init(nullptr, nullptr); }

  // The clone holds one reference of its own.
  CObject* Clone() override;
  void Retain() override;
  void Release() override;

  // The element this array itself holds for a key value (named by the key's SortKey),
  // or null. A hit marks the array referenced, as Lookup does. Inline: every subscript
  // asks it.
  CIdentifier* FindKey(const ScriptValue& key) {
    CIdentifier* found = nullptr;
    std::int32_t number;
    if (key.kind == kValueNumber && DenseKeyOf(key.payload.number, &number) && FindNumberKey(number, &found))
      return found;
    return FindKeyText(key);
  }
  // The element this array itself holds under a key text (a key's SortKey), or null; a hit
  // marks the array referenced.
  CIdentifier* FindKeyName(ConstStr255Param name);
  // For a number key's truncated value: true with *found the holder of its key text (null:
  // none) when the dense index answers for it; false when the key is negative or far past
  // the array's count (search by the key text instead).
  bool FindNumberKey(std::int32_t key, CIdentifier** found) {
    if (key < 0) return false;
    if (!(mIndexed && mIndexedAt == mChanges && mIndex.Covers(key)) && !IndexFor(key)) return false;
    *found = mIndex.At(key);
    if (*found) mReferenced = true;
    return true;
  }
  // The element of a number key (a subscript's number) when the dense index answers for
  // it: the holder of the key text, else a new element (number 0) put in its place, as
  // CVariable::Element makes one. Null when the index does not answer, or the array holds
  // none and has a parent chain to search: the caller takes the key text's way.
  CIdentifier* NumberElement(double number) {
    CIdentifier* found = nullptr;
    std::int32_t key;
    if (!DenseKeyOf(number, &key) || !FindNumberKey(key, &found) || found) return found;
    return mParent ? nullptr : MakeNumberElement(key);
  }
  // Where the element of a number key keeps its number while the array is compact: the
  // key's place, made (number 0, as a read or a target makes a missing element) when the
  // key is the next one, or the first of an empty array without a parent. Null for any
  // other key and array (the caller goes through NumberElement, which makes the elements
  // first). The place stays good until the array next changes.
  double* CompactNumber(double number) {
    // A key held is found before KeyOf's other checks: At answers for any integer.
    const std::int32_t key = CCompactElements::Truncated(number);
    if (key != number) return nullptr;
    if (double* held = mCompact.At(key)) {
      mReferenced = true;
      return held;
    }
    if (key < 0 || key == INT32_MAX) return nullptr;
    if (double* made = mParent ? nullptr : mCompact.AppendInPlace(key)) return made;
    return MakeCompactNumber(key);
  }
  // Where the elements of keys number + first and number + second keep their numbers when
  // number is a compact key and both are held, as CompactNumber finds each of them; false
  // (nothing made or marked) otherwise.
  bool CompactPair(double number, std::int32_t first, std::int32_t second, double** a, double** b) {
    std::int32_t key;
    if (!CCompactElements::KeyOf(number, &key) || !mCompact.AtPair(key, first, second, a, b)) return false;
    mReferenced = true;
    return true;
  }
  // Puts in a new element for a key text that neither this array nor its parents' chain
  // holds (FindKey and the chain's search just missed it): while the hashed index finds
  // the array's names, appended unordered (AppendUnordered), else inserted in its place.
  void InsertNew(CIdentifier* element);
  // True while the elements are kept compactly.
  bool Compact() const { return !mCompact.Empty(); }
  // While the elements are kept compactly: true with *key the key of the element at a
  // 1-based position in the elements' order (their keys' order), without making them; false
  // past the last (or while they are not compact).
  bool CompactKeyAt(std::int32_t position, std::int32_t* key) const {
    if (position < 1 || position > mCompact.Count()) return false;
    *key = mCompact.Low() + (position - 1);
    return true;
  }
  // The compact part's storage (CCompactElements::Storage).
  const double* CompactStorage() const { return mCompact.Storage(); }

  std::int32_t mRefCount = 1;

 protected:
  // Elements are found through their array, never through a chain of scopes: filling an
  // array leaves the names trees have bound alone. Changes only date the dense index.
  void ItemsChanged() override { ++mChanges; }
  void Placed(CIdentifier* added, CIdentifier* removed) override;

 private:
  // The key a number names when it may be a dense one (0 to 2147483647): truncated toward
  // zero as SortKey reads it; NaN and the rest take the key text.
  static bool DenseKeyOf(double number, std::int32_t* key) {
    if (!(number > -1 && number < 2147483648.0)) return false;
    *key = std::int32_t(number);
    return true;
  }
  // Makes the dense index current and covering key when the array is dense enough there.
  bool IndexFor(std::int32_t key);
  // FindKey by the key's SortKey text.
  CIdentifier* FindKeyText(const ScriptValue& key);
  // A new element for a key the current dense index covers and the table does not hold:
  // appended without a search when its key text sorts last (an ascending fill).
  CIdentifier* MakeNumberElement(std::int32_t key);
  // CompactNumber of a key not held: the next key or the first.
  double* MakeCompactNumber(std::int32_t key);
  // The fill on first use of a compact array: its numbers become elements.
  static void MakeElements(CNameTable* table);
  // Keys below this are always indexed; beyond it, up to twice the count.
  static constexpr std::int32_t kDenseFloor = 64;
  // Arrays of at least this many elements find key texts through the hashed index.
  static constexpr std::int32_t kHashedFrom = 16;
  CTextKeyIndex mTextIndex;
  std::uint64_t mHashedAt = 0;  // the count of changes mTextIndex reflects
  bool mHashed = false;         // mTextIndex reflects the table as of mHashedAt
  CDenseKeyIndex mIndex;
  std::uint64_t mChanges = 0;    // changes of the table so far
  std::uint64_t mIndexedAt = 0;  // the count of changes mIndex reflects (stale when behind)
  bool mIndexed = false;         // mIndex reflects the table as of mIndexedAt
  CCompactElements mCompact;     // the elements while the table is empty and fills on first use
};

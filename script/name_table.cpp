#include "script/name_table.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/collections.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/element_pool.h"
#include "script/fast_paths.h"
#include "script/identifier.h"

namespace {

constexpr std::int64_t kSlotBytes = sizeof(CObject*);
constexpr int kMaxTableName = 31;

// The sought name as identifiers store it: a name past 63 bytes is cut at a character
// boundary, so that a long name finds the identifier that SetName made from it.
ConstStr255Param StoredForm(ConstStr255Param name, unsigned char (&buffer)[kMaxIdentifierName + 1]) {
  if (name[0] <= kMaxIdentifierName) return name;
  PStrCopyMax(name, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

std::uint64_t gNameTablesGeneration = 1;
const ProcessStateReset kResetNameTablesGeneration([] { ++gNameTablesGeneration; });

// ---- CNameTable

void CNameTable::Init(CNameTable* parent, const char* name) {
  CCluster::Init();
  mParent = parent;
  mName[0] = 0;
  if (name) CToPStr(name, mName, kMaxTableName);
  mReferenced = false;
  mLocal = false;
  mPendingFill = nullptr;
  ForgetSource();
  mUnordered = 0;
  ItemsChanged();
}

void CNameTable::TakeNamesFrom(CNameSource* source) {
  ForgetSource();
  mSource = source;
}

void CNameTable::ForgetSource() {
  delete mSource;
  mSource = nullptr;
}

void CNameTable::TakeRest() const {
  // Detached first: the source inserts through Insert, whose searches must not take from it.
  CNameSource* source = mSource;
  mSource = nullptr;
  auto* self = const_cast<CNameTable*>(this);
  try {
    source->GiveRest(self);
  } catch (...) {
    delete source;
    throw;
  }
  delete source;
}

bool CNameTable::TakeFromSource(ConstStr255Param sought, std::int32_t index) const {
  CIdentifier* made = mSource->Take(sought);
  if (!made) return false;
  const_cast<CNameTable*>(this)->InsertUnplaced(made, index);
  return true;
}

void CNameTable::RunPendingFill() const {
  // Cleared first: the routine fills through Insert, which would run it again.
  const Fill fill = mPendingFill;
  mPendingFill = nullptr;
  fill(const_cast<CNameTable*>(this));
}

CObject* CNameTable::Clone() {
  FillNow();
  return CXList::Clone();
}

// A table made later at this address is not this one.
CNameTable::~CNameTable() {
  ForgetSource();
  ++gNameTablesGeneration;
}

void CNameTable::ItemsChanged() { ++gNameTablesGeneration; }

void CNameTable::AppendUnordered(CIdentifier* identifier) {
  InsertUnplaced(identifier, mCount);
  ++mUnordered;
  Placed(identifier, nullptr);
}

void CNameTable::PutInOrder() const {
  // Cleared first: a table emptied since (its items disposed) has fewer names left.
  const std::int32_t unordered = std::min(mUnordered, mCount);
  mUnordered = 0;
  CObject** slots = Slots();
  const auto before = [](CObject* a, CObject* b) {
    return PStrCompare(static_cast<CIdentifier*>(a)->mName, static_cast<CIdentifier*>(b)->mName) < 0;
  };
  // No two names are the same (AppendUnordered's names are new): the order is the one the
  // inserts one by one would have made. Only places move, so nothing that finds holders
  // by name (the indexes, the bound names) changes.
  std::sort(slots + mCount - unordered, slots + mCount, before);
  std::inplace_merge(slots, slots + mCount - unordered, slots + mCount, before);
}

inline CIdentifier* CNameTable::HeldAt(std::int32_t index) const { return static_cast<CIdentifier*>(Slots()[index]); }

CIdentifier* CNameTable::IdentifierAt(std::int32_t position) const {
  return static_cast<CIdentifier*>(ItemAt(position));
}

bool CNameTable::Find(ConstStr255Param name, std::int32_t* index) const {
  Settle();
  unsigned char buffer[kMaxIdentifierName + 1];
  ConstStr255Param sought = StoredForm(name, buffer);
  CObject** slots = Slots();
  auto compareAt = [&](std::int32_t i) { return PStrCompare(sought, static_cast<CIdentifier*>(slots[i])->mName); };
  std::int32_t low = 0;
  std::int32_t high = mCount;
  // Arrays are mostly filled and read in key order: the place of the last search and the
  // one after it are tried first, and bound the bisection when neither holds the name.
  if (mCount > kHintedSearchFrom) {
    const std::int32_t hint = std::min(mHint, mCount - 1);
    const int order = compareAt(hint);
    if (order == 0) {
      *index = hint;
      return true;
    }
    if (order < 0) {
      high = hint;
    } else {
      low = hint + 1;
      if (low < mCount) {
        const int next = compareAt(low);
        if (next == 0) {
          *index = mHint = low;
          return true;
        }
        if (next < 0) high = low;
        else ++low;
      }
    }
  }
  while (low < high) {
    std::int32_t middle = (low + high - 1) / 2;
    const int order = compareAt(middle);
    if (order == 0) {
      *index = mHint = middle;
      return true;
    }
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  *index = mHint = low;
  return mSource && TakeFromSource(sought, low);
}

void CNameTable::InsertSorted(CIdentifier* identifier, std::int32_t index) {
  InsertUnplaced(identifier, index);
  Placed(identifier, nullptr);
}

void CNameTable::InsertUnplaced(CIdentifier* identifier, std::int32_t index) {
  // Doubling keeps a large array's inserts amortised; the block size is the first step.
  if (mCount >= mCapacity) {
    std::int64_t room = std::max<std::int64_t>(mBlockSize, std::int64_t(mCapacity) * 2);
    room = std::min(room, kMaxCollectionBytes / kSlotBytes);
    if (room <= mCount) BV_FAIL("name table too large");
    ResizeCollectionStorage(mItems, room, kSlotBytes);
    mCapacity = std::int32_t(room);
  }
  if (index < mCount) {
    InsertAtIndex(identifier, index);
    return;
  }
  Slots()[mCount++] = identifier;  // at the end: nothing moves
  ItemsChanged();
}

void CNameTable::Remove(CObject* obj) {
  auto* identifier = dynamic_cast<CIdentifier*>(obj);
  std::int32_t index;
  if (identifier && Find(identifier->mName, &index) && Slots()[index] == obj) {
    RemoveAtIndex(index);
    Placed(nullptr, identifier);
    // A handler taken out (and kept while it runs) is no longer found by its name.
    if (identifier->AsHandler()) ++gHandlerGeneration;
    return;
  }
  CList::Remove(obj);
}

bool CNameTable::Insert(CIdentifier* identifier) {
  if (!identifier) return false;
  Settle();
  // A name past the last one (an array filled in key order) goes at the end unsearched; a
  // source's namesake is searched for.
  if (!mSource && mCount > 0 && PStrCompare(HeldAt(mCount - 1)->mName, identifier->mName) < 0) {
    InsertSorted(identifier, mCount);
    return false;
  }
  std::int32_t index;
  if (!Find(identifier->mName, &index)) {
    InsertSorted(identifier, index);
    return false;
  }
  CIdentifier* held = HeldAt(index);
  if (held == identifier) return true;  // already here: nothing to replace or dispose
  if (held->mFixed) {
    identifier->Dispose();
    return true;
  }
  // The newcomer takes the slot before the old one goes, so no search sees a freed entry.
  Slots()[index] = identifier;
  ItemsChanged();
  Placed(identifier, held);
  held->Dispose();
  return true;
}

void CNameTable::Define(CIdentifier* identifier) {
  if (!identifier) return;
  CIdentifier* target = nullptr;
  std::int32_t index;
  if (Find(identifier->mName, &index)) {
    mReferenced = true;
    target = HeldAt(index);
  } else if (mParent) {
    target = Lookup(mParent, identifier->mName, kWholeChain);
  }
  if (!target) {
    Insert(identifier);
    return;
  }
  if (target == identifier) return;
  // A built-in is shared by every scope: a namesake's value never lands in it.
  if (target->mFixed) {
    identifier->Dispose();
    return;
  }
  identifier->mValue.MoveTo(target->mValue);
  identifier->Dispose();
}

CIdentifier* CNameTable::Lookup(CNameTable* table, ConstStr255Param name, std::int32_t depth,
                                CNameTable** holder) {
  for (; table && depth > 0; table = table->mParent, --depth) {
    std::int32_t index;
    if (!table->Find(name, &index)) continue;
    table->mReferenced = true;
    if (holder) *holder = table;
    return table->HeldAt(index);
  }
  if (holder) *holder = nullptr;
  return nullptr;
}

CIdentifier* CNameTable::FindNamesake(CNameTable* table, ConstStr255Param name, CIdentifier* self) {
  for (std::int32_t depth = kWholeChain; table && depth > 0; table = table->mParent, --depth) {
    std::int32_t index;
    if (!table->Find(name, &index)) continue;
    CIdentifier* found = table->HeldAt(index);
    if (found == self) continue;
    table->mReferenced = true;
    return found;
  }
  return nullptr;
}

namespace {

// The variable that holds a name along the chain from table, or null.
CVariable* FindVariable(CNameTable* table, ConstStr255Param name) {
  if (!name) return nullptr;
  CIdentifier* found = CNameTable::Lookup(table, name, kWholeChain);
  return found ? found->AsVariable() : nullptr;
}

CVariable* FindVariable(CNameTable* table, const char* name) {
  if (!name) return nullptr;
  Str255 pname;
  CToPStr(name, pname, 255);
  return FindVariable(table, pname);
}

}  // namespace

void CNameTable::GetText(const char* name, Str255 out) {
  out[0] = 0;
  if (CVariable* variable = FindVariable(this, name)) variable->GetText(out);
}

void CNameTable::GetStringValue(const char* name, std::string& out) {
  out.clear();
  if (CVariable* variable = FindVariable(this, name)) variable->GetStringValue(out);
}

std::int32_t CNameTable::GetLong(const char* name) {
  CVariable* variable = FindVariable(this, name);
  return variable ? variable->GetLong() : 0;
}

std::int32_t CNameTable::GetLong(ConstStr255Param name) {
  CVariable* variable = FindVariable(this, name);
  return variable ? variable->GetLong() : 0;
}

// ---- CAssociativeArray

CObject* CAssociativeArray::Clone() {
  auto* copy = static_cast<CAssociativeArray*>(CNameTable::Clone());
  copy->mRefCount = 1;
  // The byte copy's index points at this array's storage and elements.
  copy->mIndex.ForgetCopiedStorage();
  copy->mIndexed = false;
  copy->mTextIndex.ForgetCopiedStorage();
  copy->mHashed = false;
  return copy;
}

void CAssociativeArray::Retain() { ++mRefCount; }

void CAssociativeArray::Release() {
  if (mRefCount > 1) {
    --mRefCount;
    return;
  }
  // DisposeAll with the elements' own release.
  DisposeEachItem(DisposeElement);
  Dispose();
}

void CAssociativeArray::Placed(CIdentifier* added, CIdentifier* removed) {
  // The change already counted: an index follows it only when it was current before.
  if (mHashed && mHashedAt + 1 == mChanges) {
    // A name added, or a holder replaced by another of its name; a removal rebuilds.
    bool followed = true;
    if (removed)
      followed = added && mTextIndex.Replace(removed, added);
    else if (added)
      mTextIndex.Add(added);
    if (followed) mHashedAt = mChanges;
  }
  if (!mIndexed || mIndexedAt + 1 != mChanges) return;
  mIndex.Placed(added, removed);
  mIndexedAt = mChanges;
}

namespace {

// The name of a number key's element.
void NumberKeyName(std::int32_t key, Str255 out) {
  ScriptValue value;
  value.SetNumber(key);
  value.SortKey(out);
}

}  // namespace

bool CAssociativeArray::IndexFor(std::int32_t key) {
  FillNow();  // compact numbers become elements first
  const bool current = mIndexed && mIndexedAt == mChanges;
  if (current && mIndex.Covers(key)) return true;
  const std::int32_t oldSize = mIndex.Size();
  std::int32_t size = oldSize;
  if (key >= size) {
    // An array holding few of the keys up to this one is left to its sorted table.
    if (key >= 2 * std::int64_t(mCount) + kDenseFloor) return false;
    const std::int64_t wanted = std::max({std::int64_t(key) + 1, 2 * std::int64_t(size), std::int64_t(kDenseFloor)});
    size = std::int32_t(std::min<std::int64_t>(wanted, INT32_MAX));
  }
  if (current) {
    // Growing a current index: only the names of the new keys are placed, found from
    // the place of the first new key's name in the sorted table.
    mIndex.Resize(size, true);
    Str255 first;
    Str255 end;
    NumberKeyName(oldSize, first);
    NumberKeyName(size, end);
    std::int32_t index;
    Find(first, &index);
    CObject** slots = Slots();
    for (; index < mCount; ++index) {
      auto* identifier = static_cast<CIdentifier*>(slots[index]);
      if (PStrCompare(identifier->mName, end) >= 0) break;
      mIndex.Placed(identifier, nullptr);
    }
  } else {
    mIndex.Rebuild(Slots(), mCount, size);
  }
  mIndexed = true;
  mIndexedAt = mChanges;
  return true;
}

CIdentifier* CAssociativeArray::MakeNumberElement(std::int32_t key) {
  FillNow();  // the last slot's name the greatest
  CVariable* element = NewNumberElement(key);
  if (mCount > 0 &&
      !CDenseKeyIndex::SortsBeforeKeyText(static_cast<CIdentifier*>(Slots()[mCount - 1])->mName, element->mName)) {
    Insert(element);  // a search for its place; the index follows through Placed
    return element;
  }
  // The index covered the key and was current: it stays so with the new entry.
  InsertUnplaced(element, mCount);
  mIndex.Set(key, element);
  mIndexedAt = mChanges;
  return element;
}

double* CAssociativeArray::MakeCompactNumber(std::int32_t key) {
  // A missing key of an array with a parent is looked up along the parent's chain first.
  if (mParent) return nullptr;
  if (mCompact.Empty()) {
    if (mCount != 0 || FillPending() || !gCompactArrayElements) return nullptr;
    // The index of the table as it was (empty) must not answer for the compact keys.
    mIndexed = false;
    FillOnFirstUse(&MakeElements);
  } else if (key != mCompact.Next()) {
    return nullptr;
  }
  return mCompact.Append(key);
}

void CAssociativeArray::MakeElements(CNameTable* table) {
  auto* array = static_cast<CAssociativeArray*>(table);
  CCompactElements& compact = array->mCompact;
  // In key order, which is their key texts' order: each goes at the end.
  const std::int64_t end = compact.Next();
  try {
    for (std::int32_t key = compact.Low(); key < end; ++key) {
      CVariable* element = NewNumberElement(key);
      element->mValue.payload.number = *compact.At(key);
      array->InsertUnplaced(element, array->mCount);
    }
  } catch (...) {
    compact.Clear();  // the table is the one store from now on, even when cut short
    throw;
  }
  compact.Clear();
}

void CAssociativeArray::InsertNew(CIdentifier* element) {
  const bool hashed = mHashed && mHashedAt == mChanges && !FillPending();
  // A name past the last one goes at the end in order, as Insert puts it.
  if (!gFastPaths.script || !hashed || mCount < kHashedFrom ||
      (!Unordered() && PStrCompare(IdentifierAt(mCount)->mName, element->mName) < 0)) {
    Insert(element);
    return;
  }
  AppendUnordered(element);
}

CIdentifier* CAssociativeArray::FindKeyText(const ScriptValue& key) {
  Str255 name;
  key.SortKey(name);  // at most 63 bytes: the stored form of the name
  return FindKeyName(name);
}

CIdentifier* CAssociativeArray::FindKeyName(ConstStr255Param name) {
  // Names appended unordered are found through the index, which they were placed in.
  if (!gFastPaths.script || (!Unordered() && Count() < kHashedFrom)) return Lookup(this, name, 1);
  if (!mHashed || mHashedAt != mChanges) {
    mTextIndex.Rebuild(Slots(), mCount);
    mHashed = true;
    mHashedAt = mChanges;
  }
  CIdentifier* found = mTextIndex.Find(name);
  if (found) mReferenced = true;
  return found;
}

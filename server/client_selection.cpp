// The server selection proxy: its requests, locks, membership, field searches and their queue,
// sorts, key look-ups, deletes, cursor and fields (its records and read-ahead:
// client_selection_records.cpp).
#include "server/client_selection.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/base64.h"
#include "foundation/failure.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/record.h"
#include "records/record_services.h"
#include "records/sub_file.h"
#include "records/sub_record.h"
#include "server/client_selection_pool.h"
#include "server/client_selection_requests.h"
#include "server/server_client_state.h"
#include "server/server_operation.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Searches wait in a queue until something needs their result. The fifty-first makes the waiting
// ones go out as one batch and then travels alone.
constexpr std::size_t kMaxQueuedSearches = 50;
constexpr int kMaxSortLevels = 10;
// Key texts of 23 characters or fewer may be cached by FetchFieldByKey; longer ones go to the
// server each time.
constexpr std::size_t kFetchCacheKeyLimit = 24;
// Only the second byte is used, as a one-character text that stands in the fetch cache for "the
// server had no such value".
constexpr unsigned char kAbsentMarker[] = {1, 0x7F};

// The wire text of a stored value as lower-case hexadecimal.
std::string WireHex(const FieldDescriptor& field, const void* stored) {
  // The first byte holds the length, so the text starts at the second. A wire text of 12 is sent
  // as 3132.
  Str255 wire;
  wire[0] = 0;
  schm_print_wire(field, wire, stored);
  return HexEncodeBytes(wire + 1, wire[0]);
}

// The stored form of a search value handed over by value (numbers) or by pointer.
std::vector<unsigned char> StoredSearchValue(const FieldDescriptor& field, std::intptr_t value) {
  // At least eight zeroed bytes, so that the fixed-size copies below fit whatever length the field
  // declares.
  std::vector<unsigned char> stored(std::max<std::size_t>(std::size_t(field.length), 8), 0);
  switch (field.type) {
    case kLongField:
    case kDateField:
    case kDateTimeField:
    case kFourCharField: {
      const auto v = std::uint32_t(value);
      std::memcpy(stored.data(), &v, 4);
      break;
    }
    case kShortField:
    case kTwoCharField:
    case kBooleanField: {
      const auto v = std::uint16_t(value);
      std::memcpy(stored.data(), &v, 2);
      break;
    }
    case kCharField:
    case kByteField:
      stored[0] = static_cast<unsigned char>(value);
      break;
    case kDoubleField: {
      // The value is taken as the bit pattern of a double, not as a number to convert: an integer
      // 1 would not search for 1.0.
      const auto bits = std::uint64_t(value);
      std::memcpy(stored.data(), &bits, 8);
      break;
    }
    case kTextField: {
      // A length-prefixed text, as long as it says (searches pass short literals): cut to
      // what the field holds, the rest left zero.
      const auto* text = reinterpret_cast<const unsigned char*>(value);
      // One byte of the field holds the length, so a field of 32 bytes keeps at most 31 characters
      // and a text of 40 is cut to 31.
      const std::size_t length = std::min<std::size_t>(text[0], std::max<std::size_t>(std::size_t(field.length), 1) - 1);
      stored[0] = static_cast<unsigned char>(length);
      std::memcpy(stored.data() + 1, text + 1, length);
      break;
    }
    case kMoneyField:
    case kBinaryField:
      // The value is a pointer here, and the caller must have field.length readable bytes behind
      // it.
      std::memcpy(stored.data(), reinterpret_cast<const void*>(value), std::size_t(field.length));
      break;
    default:
      BV_FAIL("bad search params");
  }
  return stored;
}

}  // namespace

CClientSelection::CClientSelection() { mReadAhead.resize(kReadAheadSlots); }

CClientSelection::~CClientSelection() = default;

// ---- Requests ----

void CClientSelection::Send(ServerOperation& op, bool sendQueue) {
  // Waiting searches must reach the server first, because this request acts on the selection they
  // produce. The calls that send the searches themselves pass false.
  if (sendQueue) ClearOpQueue(true);
  // Reports the steps NextRecord took without asking the server; after three of them ra_next is 3.
  // It is read after the flush, whose own request already takes and zeroes the steps; reading it
  // earlier would count them twice.
  op.AddParamInt("ra_next", std::int32_t(mPendingSteps));
  mPendingSteps = 0;
  op.DoRequest();
  ++mRequestCount;
}

void CClientSelection::ResetCursor() {
  // Done first so that count is current. The queue is emptied before its searches are sent, so the
  // call back into this method finds nothing left to send. With five records the cursor then
  // starts at 0, or at 4 when descending.
  ClearOpQueue(true);
  mLoaded = false;
  if (count == 0)
    cursor = kNoCursor;
  else
    cursor = sortDirection == kDirectionDescending ? count - 1 : 0;
}

void CClientSelection::OpenOnTable(std::int16_t tableNumber) {
  SetTable(tableNumber);
  ServerOperation op(1);
  op.AddParamInt("fileNum", tableNumber);
  // Goes out directly rather than through Send, since there is no server selection yet to which
  // queued searches or steps could belong.
  op.DoRequest();
  mServerId = std::uint32_t(op.GetResponseLong("server_id"));
  mRecordText.clear();
  mReadAheadMode = 1;
  mLoaded = false;
}

// Adopts a selection that already exists on the server; no request is made, and count and cursor
// are left as they are.
void CClientSelection::AttachServerSelection(std::int16_t tableNumber, std::uint32_t serverId) {
  SetTable(tableNumber);
  mServerId = serverId;
  mRecordText.clear();
  mReadAheadMode = 1;
  mLoaded = false;
}

// Works in two stages. Normally the proxy is only reset and handed to ReleaseClientSelection, and
// its server selection lives on; with ClientSelectionReallyDestroying set, op 2 releases the
// server's side and the object itself ends. Queued searches are dropped in both, as nobody will
// read their result.
void CClientSelection::Dispose() {
  if (ClientSelectionReallyDestroying()) {
    mQueue.clear();
    DropReadAheadCache();
    DropKeyCaches();
    // No release is sent for a proxy without a server id, such as one whose server side
    // UseSelection already gave away, nor once the document is closed.
    if (mServerId != 0 && IsDocumentOpen()) {
      ProxyOp op(2, mServerId);
      Send(op, false);
    }
    CSelection::Dispose();
    return;
  }
  mQueue.clear();
  // At the close nothing more is asked of the server for this proxy: all go in one release.
  if (!ClientSelectionsClosing()) {
    InvalidateClientSelections(tableNumber);
    // The restriction is lifted before the hand-over, so that it does not stay with the server
    // selection.
    if (mConstricted) Constrict(false);
  }
  ReleaseClientSelection(this);
}

CObject* CClientSelection::Clone() {
  mLoaded = false;
  // The searches must run before the copy is taken, or the copy would start with an outdated count
  // and cursor.
  ClearOpQueue(true);
  auto* copy = new CClientSelection();
  static_cast<CSelection&>(*copy) = static_cast<const CSelection&>(*this);
  copy->mRecordText = mRecordText;
  copy->mHeader = mHeader;
  copy->mReadAheadMode = mReadAheadMode;
  copy->mConstricted = mConstricted;
  // The read-ahead records move to the copy instead of being duplicated; the original goes on with
  // fresh, empty slots and must fetch again.
  copy->mReadAhead.swap(mReadAhead);
  mReadAhead.clear();
  mReadAhead.resize(kReadAheadSlots);
  copy->mMatchBySequence = mMatchBySequence;
  copy->mMatchByField = mMatchByField;
  copy->mMatchField = mMatchField;
  copy->mInsertions = mInsertions;
  ProxyOp op(3, mServerId);
  Send(op);
  copy->mServerId = std::uint32_t(op.GetResponseLong("server_id"));
  copy->mRequestCount = 1;
  // Comes after the new server id is stored, since the unlock request must name the copy and not
  // the original, which keeps its lock.
  if (copy->locked) copy->UnlockSelection();
  NoteClientSelectionInUse(copy);
  return copy;
}

// ---- Locks ----

void CClientSelection::ReadLockingUser(const ServerOperation& op) {
  Str255 user = {0};
  // Without a readable name the lock holder becomes an empty text, so that no earlier holder's
  // name remains.
  if (!op.GetResponseHexPStr("user", user, 255)) user[0] = 0;
  SetLockHolder(PStrText(user));
}

// A refusal is not an error: it returns false, leaves locked unchanged and records who holds the
// lock.
bool CClientSelection::LockSelection() {
  ProxyOp op(44, mServerId);
  Send(op);
  if (op.GetResponseLong("ok") != 0) {
    locked = true;
    return true;
  }
  ReadLockingUser(op);
  return false;
}

void CClientSelection::UnlockSelection() {
  ProxyOp op(45, mServerId);
  Send(op);
  locked = false;
}

// ---- Membership ----

void CClientSelection::Clear() {
  // Clearing makes the waiting searches pointless. Dropping them before Send saves sending them
  // just to discard the result.
  ClearOpQueue(false);
  ProxyOp op(4, mServerId);
  Send(op);
  count = 0;
  cursor = kNoCursor;
  mLoaded = false;
  ClearReadAhead();
}

std::int32_t CClientSelection::SelectAll() {
  // Selecting everything replaces the membership, so the waiting searches are dropped unsent here
  // too.
  ClearOpQueue(false);
  ProxyOp op(5, mServerId);
  Send(op);
  count = op.GetResponseLong("num_selected");
  ResetCursor();
  ClearReadAhead();
  return cursor;
}

// The server does the work and the result is null, not a list; callers must not rely on getting
// slots from it.
const std::vector<std::uint32_t>* CClientSelection::Tabularise() {
  ProxyOp op(6, mServerId);
  Send(op);
  ResetCursor();
  ClearReadAhead();
  return nullptr;
}

// Changes only this proxy and sends nothing; the previous mode comes back so that a caller can
// restore it.
std::int32_t CClientSelection::SetReadAheadMode(std::int32_t mode) { return std::exchange(mReadAheadMode, mode); }

// ---- Field searches and their queue ----

const FieldDescriptor* CClientSelection::SpecifierField(std::int32_t fieldSpec) const {
  // The low 16 bits are the field number. With kSubTableFieldBit set, bits 16 to 30 name another
  // table: a 3 there and a 5 below mean field 5 of table 3. An unknown table or a field past its
  // end gives null.
  const auto spec = std::uint32_t(fieldSpec);
  const TableDescriptor* owner = table;
  if (spec & kSubTableFieldBit) owner = SchemaTable(std::int16_t((spec >> 16) & 0x7FFF));
  const std::int32_t field = std::int32_t(spec & 0xFFFF);
  if (!owner || field >= owner->fieldCount) return nullptr;
  return &owner->fields[field];
}

// Usually only queues the search, so noErr says nothing about matches and count stays outdated
// until the queue is sent. The values are turned into text here, so pointers passed in need not
// outlive the call.
OSErr CClientSelection::Search(std::int16_t conjunction, std::int32_t field, std::int16_t relation,
                               std::intptr_t value, std::intptr_t value2) {
  noReadAheadSubRecords = true;
  const FieldDescriptor* def = SpecifierField(field);
  if (!def || def->type == kFloatField || def->type < kLongField || def->type > kBinaryField)
    BV_FAIL("bad search params");
  QueuedSearch search{conjunction, field, relation, WireHex(*def, StoredSearchValue(*def, value).data()), "",
                      relation == kRelationBetween};
  if (search.hasValue2) search.value2 = WireHex(*def, StoredSearchValue(*def, value2).data());
  if (mQueue.size() < kMaxQueuedSearches) {
    mQueue.push_back(std::move(search));
    return noErr;
  }
  // The older searches must be applied before this one, because the conjunction combines it with
  // their result.
  ClearOpQueue(true);
  SendSearch(search, false, conjunction == kSearchAdd);
  return noErr;
}

OSErr CClientSelection::SearchField(std::int16_t conjunction, std::int32_t field, std::int16_t relation,
                                    const void* value, const void* value2) {
  const FieldDescriptor* def = SpecifierField(field);
  if (!def || def->type == kFloatField) BV_FAIL("bad search params");
  // Takes pointers to values already in stored form, unlike Search, and a second value is sent
  // whenever value2 is not null, whatever the relation.
  QueuedSearch search{conjunction, field, relation, WireHex(*def, value), "", value2 != nullptr};
  if (value2) search.value2 = WireHex(*def, value2);
  if (mQueue.size() < kMaxQueuedSearches) {
    mQueue.push_back(std::move(search));
    return noErr;
  }
  ClearOpQueue(true);
  SendSearch(search, true, false);
  return noErr;
}

void CClientSelection::SendSearch(const QueuedSearch& search, bool fromSearchField, bool anyOr) {
  ProxyOp op(7, mServerId);
  op.AddParamInt("conj", search.conjunction);
  op.AddParamInt("fldSpec", search.fieldSpec);
  op.AddParamInt("relop", search.relation);
  op.AddParamString("fldVal1", search.value1);
  if (search.hasValue2) op.AddParamString("fldVal2", search.value2);
  // Sent without flushing: callers have already emptied the queue or taken this search out of it.
  Send(op, false);
  count = op.GetResponseLong("num_selected");
  if (!fromSearchField) sortDirection = std::uint32_t(op.GetResponseLong("sort_dir"));
  // Any answer other than descending counts as ascending, so that the cursor logic meets just two
  // directions.
  if (sortDirection != kDirectionDescending) sortDirection = kDirectionAscending;
  // Records read ahead survive only a search that adds to the selection, and only if the server
  // sets "#is_tab"; otherwise they are thrown away and fetched again.
  const bool keepReadAhead = !fromSearchField && anyOr && op.GetResponseLong("#is_tab") != 0;
  ResetCursor();
  if (!keepReadAhead) ClearReadAhead();
}

// With false, or with nothing waiting, it just empties the queue. Otherwise one search goes as op
// 7 and several as a single op 54, and count, direction and cursor are brought up to date from the
// reply.
void CClientSelection::ClearOpQueue(bool send) {
  if (!send || mQueue.empty()) {
    mQueue.clear();
    return;
  }
  std::vector<QueuedSearch> queue;
  // The queue is taken out before anything is sent, so that the methods below, which flush it
  // themselves, find it empty and do not send the searches twice.
  queue.swap(mQueue);
  if (queue.size() == 1) {
    SendSearch(queue.front(), false, queue.front().conjunction == kSearchAdd);
    return;
  }
  ProxyOp op(54, mServerId);
  bool allOr = true;
  // The parameters are written from the last search to the first, but their numbers follow the
  // queue from 1: three searches give conj_3, conj_2, conj_1.
  for (std::size_t k = queue.size(); k-- > 0;) {
    const QueuedSearch& search = queue[k];
    const std::string n = std::to_string(k + 1);
    op.AddParamInt(("conj_" + n).c_str(), search.conjunction);
    op.AddParamInt(("fldSpec_" + n).c_str(), search.fieldSpec);
    op.AddParamInt(("relop_" + n).c_str(), search.relation);
    op.AddParamString(("fldVal1_" + n).c_str(), search.value1);
    if (search.hasValue2) op.AddParamString(("fldVal2_" + n).c_str(), search.value2);
    // A single search that does not add is enough to make the records read ahead unusable.
    allOr = allOr && search.conjunction == kSearchAdd;
  }
  op.AddParamInt("count", std::int32_t(queue.size()));
  // "id" follows the numbered searches in a batch.
  op.AddParamInt("id", std::int32_t(mServerId));
  Send(op, false);
  count = op.GetResponseLong("num_selected");
  sortDirection = op.GetResponseLong("sort_dir") == std::int32_t(kDirectionDescending) ? kDirectionDescending
                                                                                      : kDirectionAscending;
  const bool keepReadAhead = allOr && op.GetResponseLong("#is_tab") != 0;
  ResetCursor();
  if (!keepReadAhead) ClearReadAhead();
}

// A predicate runs on the client, which reads each record in turn and keeps the positions that
// pass; text is then ignored. Without a predicate the server evaluates the text, and with neither
// nothing happens.
void CClientSelection::SearchGeneral(CRecord* record, bool (*predicate)(CRecord& record), const char* text) {
  if (predicate) {
    // Count also sends waiting searches, so the walk sees the final selection. The set gets a size
    // of at least 1 even for an empty one.
    CSet* keep = new CSet(std::max(Count(), 1));
    std::int32_t position = 0;
    for (GoToFirst(); !EndSelection(); NextRecord(), ++position) {
      record->ReadCurrent();
      if (predicate(*record)) keep->Select(position);
    }
    KeepPositions(*keep);
    keep->Dispose();
    return;
  }
  if (!text) return;
  ProxyOp op(56, mServerId);
  op.AddParamHexText("search_expr", text);
  Send(op);
  count = op.GetResponseLong("num_selected");
  ResetCursor();
  ClearReadAhead();
  // The reply can already carry the first records. They are stored after the clearing above, which
  // would otherwise discard them.
  if (count != 0 && op.GetResponseLong("#ra_failed") == 0) StoreReadAhead(0, op);
}

// ---- Sorting ----

std::int32_t CClientSelection::SortByKey(std::int16_t keyNumber, std::uint32_t direction) {
  ProxyOp op(8, mServerId);
  op.AddParamInt("keynum", keyNumber);
  op.AddParamInt("direction", std::int32_t(direction));
  Send(op);
  // Set before ResetCursor, which picks the starting end from it: descending over five records
  // starts at 4.
  sortDirection = firstLevelDirection = direction;
  ResetCursor();
  ClearReadAhead();
  return 0;
}

OSErr CClientSelection::SortByField(std::int16_t levelCount, ...) {
  // A negative count still means that many pairs; its sign is kept and passed on to the server.
  const int levels = levelCount < 0 ? -levelCount : levelCount;
  // The arrays below hold ten levels, so more must be stopped before the arguments are read.
  if (levels > kMaxSortLevels) BV_FAIL("bad sort");
  std::int16_t fields[kMaxSortLevels];
  std::uint32_t directions[kMaxSortLevels];
  va_list arguments;
  va_start(arguments, levelCount);
  for (int i = 0; i < levels; ++i) {
    // Small integers arrive promoted to int in a variable argument list, so they must be read as
    // int and narrowed.
    fields[i] = std::int16_t(va_arg(arguments, int));
    directions[i] = va_arg(arguments, std::uint32_t);
  }
  va_end(arguments);
  return VSortByField(levelCount, fields, directions);
}

OSErr CClientSelection::VSortByField(std::int16_t levelCount, const std::int16_t* fields,
                                     const std::uint32_t* directions) {
  // A single level on an indexed field is sorted through its key with op 8. More levels, or a
  // field without an index, need the general op 9.
  if ((levelCount == 1 || levelCount == -1) && fields[0] >= 0 && fields[0] < table->fieldCount &&
      table->fields[fields[0]].IsIndexed()) {
    SortByKey(table->fields[fields[0]].keyNumber, directions[0]);
    return noErr;
  }
  ProxyOp op(9, mServerId);
  op.AddParamInt("num_levels", levelCount);
  const int levels = levelCount < 0 ? -levelCount : levelCount;
  for (int i = 0; i < levels; ++i) {
    // The levels are numbered from 0, unlike the batched searches, which start at 1.
    op.AddParamInt(("fldNum_" + std::to_string(i)).c_str(), fields[i]);
    op.AddParamInt(("direction_" + std::to_string(i)).c_str(), std::int32_t(directions[i]));
  }
  Send(op);
  // After a field sort the cursor starts at 0 and moves upwards even if the first level is
  // descending; that direction is kept in firstLevelDirection. With zero levels it stays
  // unchanged, as directions may hold nothing.
  sortDirection = kDirectionAscending;
  if (levels > 0) firstLevelDirection = directions[0];
  ResetCursor();
  ClearReadAhead();
  return noErr;
}

// The record and the callback are not used: the server works out the order from the text. Without
// a descriptor, type and size go out as 0.
OSErr CClientSelection::CalculatedSort(CRecord*, void (*)(CRecord&, void*), const FieldDescriptor* valueDescriptor,
                                       std::uint32_t direction, const char* text) {
  ProxyOp op(48, mServerId);
  op.AddParamInt("type", valueDescriptor ? valueDescriptor->type : 0);
  op.AddParamInt("size", valueDescriptor ? valueDescriptor->length : 0);
  op.AddParamString("fn", text ? text : "");
  op.AddParamInt("direction", std::int32_t(direction));
  Send(op);
  sortDirection = kDirectionAscending;
  ResetCursor();
  ClearReadAhead();
  return noErr;
}

void CClientSelection::Constrict(bool on) {
  // Remembered so that Dispose knows whether it has to lift the restriction.
  mConstricted = on;
  ProxyOp op(11, mServerId);
  op.AddParamInt("do_constrict", on ? 1 : 0);
  Send(op);
}

// ---- Key lookups ----

const FieldDescriptor* CClientSelection::KeyField(std::int16_t keyNumber) const {
  for (std::int16_t f = 0; f < table->fieldCount; ++f)
    if (table->fields[f].IsIndexed() && table->fields[f].keyNumber == keyNumber) return &table->fields[f];
  return nullptr;
}

std::int32_t CClientSelection::CountKeyMatches(std::int16_t keyNumber, const void* value) {
  const FieldDescriptor* key = KeyField(keyNumber);
  if (!key) BV_FAIL("");
  const std::string hex = WireHex(*key, value);
  // The cache serves one key number at a time. Looking up key 2, then 3, then 2 again asks the
  // server three times, because each change of key starts a new map. Zero matches are cached too.
  if (mKeyCounts && mKeyCountKey == keyNumber) {
    auto found = mKeyCounts->find(hex);
    if (found != mKeyCounts->end()) return found->second;
  }
  ProxyOp op(10, mServerId);
  op.AddParamInt("keynum", keyNumber);
  op.AddParamString("keyval", hex);
  Send(op);
  const std::int32_t matches = op.GetResponseLong("num_matches");
  if (!mKeyCounts || mKeyCountKey != keyNumber) {
    mKeyCounts = std::make_unique<std::map<std::string, std::int32_t>>();
    mKeyCountKey = keyNumber;
  }
  (*mKeyCounts)[hex] = matches;
  return matches;
}

// Returns whether the server has the value, and with a null destination it serves as a plain
// existence test. Short values are answered from the cache where possible; a miss leaves the
// destination untouched.
bool CClientSelection::FetchFieldByKey(std::int16_t keyNumber, const void* value, std::int16_t field,
                                       void* destination, std::int32_t length) {
  const FieldDescriptor* key = KeyField(keyNumber);
  if (!key) BV_FAIL("");
  const FieldDescriptor* wanted = FieldDef(field);
  Str255 wire;
  wire[0] = 0;
  schm_print_wire(*key, wire, value);
  const std::string keyText = PStrText(wire);
  // A key text ending in "@" is kept out of the cache, as is one of 24 characters or more.
  const bool cacheable = keyText.size() < kFetchCacheKeyLimit && (keyText.empty() || keyText.back() != '@');
  char prefix[16];
  // Key 2 and field 10 give the prefix 0002000a. The fixed width keeps it apart from the key text,
  // and the masks hold a negative number to four digits.
  std::snprintf(prefix, sizeof prefix, "%04x%04x", unsigned(keyNumber) & 0xFFFF, unsigned(field) & 0xFFFF);
  const std::string cacheKey = prefix + keyText;
  auto parse = [&](const std::string& text) {
    if (!destination || !wanted) return;
    Str255 p;
    CToPStr(text.c_str(), p);
    // At least eight bytes, so that scanning a short field has room for the widest number.
    std::vector<unsigned char> stored(std::size_t(std::max<std::int32_t>(wanted->length, 8)), 0);
    schm_scan_safe(*wanted, p, stored.data());
    CopyFieldValue(*wanted, stored.data(), destination, length);
  };
  if (mFetched && cacheable && length < 256) {
    auto found = mFetched->find(cacheKey);
    if (found != mFetched->end()) {
      if (found->second == std::string(reinterpret_cast<const char*>(kAbsentMarker + 1), 1)) return false;
      parse(found->second);
      return true;
    }
  }
  ProxyOp op(12, mServerId);
  op.AddParamInt("keynum", keyNumber);
  op.AddParamString("keyval", HexEncodeBytes(keyText.data(), keyText.size()));
  op.AddParamInt("want_field", field);
  Send(op);
  std::string longValue;
  // Large destinations can receive raw bytes instead of a field text. They are zero-filled first,
  // cut to length, and bypass both scanning and cache.
  if (length >= 1024 && op.GetResponseString("#longfieldval", longValue)) {
    const std::string decoded = HexToString(longValue.c_str());
    std::memset(destination, 0, std::size_t(length));
    std::memcpy(destination, decoded.data(), std::min<std::size_t>(decoded.size(), std::size_t(length)));
    return true;
  }
  std::string hex;
  bool present = op.GetResponseString("#fieldval", hex);
  std::string text = present ? HexToString(hex.c_str()) : std::string();
  // A Str255 holds at most 255 characters, so a longer text cannot be converted and is handled
  // like an absent value.
  if (text.size() > 255) {
    LogMessage("[ERROR] overlength response");
    present = false;
  }
  if (cacheable && !mFetched) mFetched = std::make_unique<std::map<std::string, std::string>>();
  if (!present) {
    if (cacheable) (*mFetched)[cacheKey] = std::string(reinterpret_cast<const char*>(kAbsentMarker + 1), 1);
    return false;
  }
  parse(text);
  if (cacheable) (*mFetched)[cacheKey] = text;
  return true;
}

bool CClientSelection::FetchFieldByKeyNext(std::int16_t keyNumber, const void* value, std::int16_t field,
                                           void* destination, std::int32_t length) {
  const FieldDescriptor* key = KeyField(keyNumber);
  if (!key) BV_FAIL("");
  // Does not consult or fill the fetch cache: a repeated call with the same arguments has to reach
  // the server, or it would return the same value again.
  ProxyOp op(13, mServerId);
  op.AddParamInt("keynum", keyNumber);
  op.AddParamInt("want_field", field);
  op.AddParamString("keyval", WireHex(*key, value));
  Send(op);
  std::string hex;
  if (!op.GetResponseString("#fieldval", hex)) return false;
  const std::string text = HexToString(hex.c_str());
  if (text.size() > 255) {
    LogMessage("[ERROR] overlength response");
    return false;
  }
  const FieldDescriptor* wanted = FieldDef(field);
  // True without a destination: the caller only learns that there was a value.
  if (!wanted || !destination) return true;
  Str255 p;
  CToPStr(text.c_str(), p);
  std::vector<unsigned char> stored(std::size_t(std::max<std::int32_t>(wanted->length, 8)), 0);
  schm_scan_safe(*wanted, p, stored.data());
  CopyFieldValue(*wanted, stored.data(), destination, length);
  return true;
}

OSErr CClientSelection::Join(CSelection* source, bool clearFirst, std::int16_t sourceField,
                             std::int16_t destinationField) {
  // Count sends a proxy source's waiting searches, so the server joins from its final membership.
  // An empty source needs no join, only the clearing if asked for.
  if (source->Count() == 0) {
    if (clearFirst) Clear();
    return noErr;
  }
  ProxyOp op(51, mServerId);
  op.AddParamInt("other_id", std::int32_t(source->ServerId()));
  op.AddParamInt("clear", clearFirst ? 1 : 0);
  op.AddParamInt("source", sourceField);
  op.AddParamInt("dest", destinationField);
  Send(op);
  count = op.GetResponseLong("num_selected");
  ResetCursor();
  ClearReadAhead();
  return noErr;
}

// ---- Deletes ----

namespace {
// The delete requests run inside a database transaction of kind 5, ended as soon as the
// reply arrived, whatever it says.
std::int32_t DeleteRequest(CClientSelection& proxy, ServerOperation& op, void (CClientSelection::*send)(ServerOperation&, bool)) {
  // The end of the transaction is reached on the exception path as well; without it a failed
  // request would leave the transaction open.
  const std::int32_t reference = CSession::SessionBeginTransaction(kTransDeleteRecords);
  try {
    (proxy.*send)(op, true);
  } catch (...) {
    CSession::SessionEndTransaction(reference);
    throw;
  }
  CSession::SessionEndTransaction(reference);
  return op.GetResponseLong("ok");
}
}  // namespace

// Other proxies on the same table may still hold the deleted records, so they are invalidated
// along with this one's cursor and read-ahead.
void CClientSelection::AfterDelete(std::int32_t remaining) {
  count = remaining;
  cursor = kNoCursor;
  mLoaded = false;
  ClearReadAhead();
  InvalidateClientSelections(tableNumber);
}

bool CClientSelection::KeptAfterRefusedDelete() {
  // The records stay: the code cache, which forgot them beforehand, is fetched again.
  RecordServices().EmptyCodeCache(tableNumber);
  return false;
}

OSErr CClientSelection::DeleteRecord() {
  // Has to come before the request, while the records to be forgotten still exist.
  RecordServices().ForgetDeletedInCodeCache(*this, true);
  ProxyOp op(14, mServerId);
  op.AddParamInt("can_fail", 0);
  // With can_fail 0 a refusal is not expected, so any answer but 1 is treated as a failure.
  if (DeleteRequest(*this, op, &CClientSelection::Send) != 1) BV_FAIL("deleteselection failed");
  AfterDelete(op.GetResponseLong("num_selected"));
  return noErr;
}

bool CClientSelection::TryDeleteRecord() {
  RecordServices().ForgetDeletedInCodeCache(*this, true);
  ProxyOp op(14, mServerId);
  op.AddParamInt("can_fail", 1);
  // Here only 0 means refused; the caller then gets false and the selection keeps its count and
  // cursor.
  if (DeleteRequest(*this, op, &CClientSelection::Send) == 0) return KeptAfterRefusedDelete();
  AfterDelete(op.GetResponseLong("num_selected"));
  return true;
}

OSErr CClientSelection::DeleteSelection() {
  // Waiting searches decide which records are in the selection. They must run before the test for
  // empty and before the delete, or the wrong set would be deleted.
  ClearOpQueue(true);
  if (count == 0) return noErr;
  RecordServices().ForgetDeletedInCodeCache(*this, false);
  ProxyOp op(15, mServerId);
  op.AddParamInt("can_fail", 0);
  if (DeleteRequest(*this, op, &CClientSelection::Send) != 1) BV_FAIL("deleteselection failed");
  AfterDelete(0);
  return noErr;
}

bool CClientSelection::TryDeleteSelection() {
  ClearOpQueue(true);
  // Nothing to delete counts as success, and no request is made.
  if (count == 0) return true;
  RecordServices().ForgetDeletedInCodeCache(*this, false);
  ProxyOp op(15, mServerId);
  op.AddParamInt("can_fail", 1);
  if (DeleteRequest(*this, op, &CClientSelection::Send) == 0) return KeptAfterRefusedDelete();
  AfterDelete(0);
  return true;
}

void CClientSelection::RemoveRecordBySlot(std::int32_t slot) {
  count = Ask(16, "slotnum", slot, "num_selected");
  mLoaded = false;
}

void CClientSelection::RemoveCurrentRecordFromSelection() {
  ProxyOp op(17, mServerId);
  Send(op);
  count = op.GetResponseLong("num_selected");
  cursor = kNoCursor;
  mLoaded = false;
  ClearReadAhead();
}

void CClientSelection::AddRecordBySlot(std::int32_t slot) {
  ProxyOp op(18, mServerId);
  op.AddParamInt("slotnum", slot);
  Send(op);
  count = op.GetResponseLong("num_selected");
  // The cursor comes from the server, as only it knows where the record landed in the order.
  cursor = op.GetResponseLong("index");
  mLoaded = false;
}

void CClientSelection::UseSelection(CSelection* other, bool disposeOther) {
  if (other == this) return;
  auto* proxy = dynamic_cast<CClientSelection*>(other);
  // The server copies from its own side of the other selection, so searches still waiting there
  // have to be sent first.
  if (proxy) proxy->ClearOpQueue(true);
  ProxyOp op(19, mServerId);
  op.AddParamInt("selection", std::int32_t(other->ServerId()));
  op.AddParamInt("dispose", disposeOther ? 1 : 0);
  Send(op);
  count = op.GetResponseLong("num_selected");
  sortDirection = op.GetResponseLong("sort_dir") == std::int32_t(kDirectionDescending) ? kDirectionDescending
                                                                                      : kDirectionAscending;
  if (disposeOther && proxy) {
    ForgetClientSelection(proxy);
    proxy->mQueue.clear();
    // Op 19 was told to dispose of the other selection, so its id no longer belongs to the proxy.
    // Zeroing it prevents a second release, and the qualified call below ends the object without
    // handing it back for reuse.
    proxy->mServerId = 0;
    InvalidateClientSelections(tableNumber);
    proxy->CSelection::Dispose();
  } else if (disposeOther) {
    other->Dispose();
  }
  ResetCursor();
  ClearReadAhead();
  mLoaded = false;
}

void CClientSelection::IntersectWith(CSelection* other) {
  // Has no shortcut for an empty operand, unlike the union and subtraction below: intersecting
  // with nothing must empty this selection.
  if (auto* proxy = dynamic_cast<CClientSelection*>(other)) proxy->ClearOpQueue(true);
  Recount(20, "selection", std::int32_t(other->ServerId()));
}

void CClientSelection::UnionWith(CSelection* other) {
  // Adding an empty selection changes nothing, so no request is needed. Count has also sent the
  // other proxy's waiting searches by then.
  if (other->Count() == 0) return;
  Recount(21, "selection", std::int32_t(other->ServerId()));
}

void CClientSelection::Subtract(CSelection* other) {
  if (other->Count() == 0) return;
  Recount(22, "selection", std::int32_t(other->ServerId()));
}

// Only the low byte of the answer counts as the truth value.
bool CClientSelection::IsSelected(std::int32_t slot) { return (Ask(23, "slotnum", slot) & 0xFF) != 0; }

void CClientSelection::SetSelected(std::int32_t slot, bool on) {
  ProxyOp op(24, mServerId);
  op.AddParamInt("slotnum", slot);
  op.AddParamInt("insel", on ? 1 : 0);
  Send(op);
  count = op.GetResponseLong("num_selected");
  mLoaded = false;
}

// Positions missing from the set leave the selection. The server does the removal and reports the
// new count.
void CClientSelection::KeepPositions(const CSet& positions) {
  std::string text;
  positions.ToText(text);
  ProxyOp op(25, mServerId);
  op.AddParamString("set", text);
  Send(op);
  count = op.GetResponseLong("num_selected");
  ResetCursor();
  ClearReadAhead();
  noReadAheadSubRecords = true;
}

// ---- Cursor ----

void CClientSelection::NextRecord() {
  ClearOpQueue(true);
  // Strictly inside the selection the step is taken locally and reported later as ra_next. With
  // five records, positions 1, 2 and 3 move without a request, while 0 and 4 ask the server, which
  // handles the ends.
  if (ReadAheadPreference() && count > 1 && cursor > 0 && cursor < count - 1) {
    cursor += sortDirection == kDirectionDescending ? -1 : 1;
    ++mPendingSteps;
    mLoaded = false;
    return;
  }
  MoveCursor(26);
}

void CClientSelection::PreviousRecord() {
  MoveCursor(27);
  if (count == 1) sortDirection = cursor == -1 ? kDirectionAscending : kDirectionDescending;
}

void CClientSelection::MoveCursor(std::int32_t code, const char* parameter, std::int32_t value) {
  // The server's answer replaces the cursor, and the loaded record no longer matches it, so it is
  // marked as not loaded.
  cursor = Ask(code, parameter, value, "index");
  mLoaded = false;
}

std::int32_t CClientSelection::GoToFirst() {
  MoveCursor(28);
  return cursor;
}

std::int32_t CClientSelection::GoToLast() {
  MoveCursor(29);
  // Records read ahead from the old place are of no use at the far end.
  ClearReadAhead();
  return cursor;
}

void CClientSelection::SetCursor(std::int32_t position) { MoveCursor(30, "index", position); }

std::int32_t CClientSelection::SlotAtIndex(std::int32_t k) {
  mLoaded = false;
  return Ask(31, "index", k);
}

std::int32_t CClientSelection::IndexOfSlot(std::int32_t slot) { return Ask(32, "slotnum", slot); }

// ---- Counts and the current record's header ----

std::int32_t CClientSelection::Count() const {
  // Despite being const, this may send the waiting searches and thereby change count, cursor and
  // read-ahead. Code that holds a cursor across a call to Count must allow for that.
  const_cast<CClientSelection*>(this)->ClearOpQueue(true);
  return count;
}

// Shared by the set operations: any of them can change the membership, so the cursor restarts and
// the read-ahead goes.
void CClientSelection::Recount(std::int32_t code, const char* parameter, std::int32_t value) {
  count = Ask(code, parameter, value, "num_selected");
  ResetCursor();
  ClearReadAhead();
}

// Sends one request with at most one number and returns one number. Going through Send, it flushes
// the queue first, so the answer reflects waiting searches.
std::int32_t CClientSelection::Ask(std::int32_t code, const char* parameter, std::int32_t value, const char* answer) {
  ProxyOp op(code, mServerId);
  if (parameter) op.AddParamInt(parameter, value);
  Send(op);
  return op.GetResponseLong(answer);
}

std::uint32_t CClientSelection::CurrentSequenceNumber() {
  // Must precede the test of mLoaded: flushing searches marks the record as not loaded, and the
  // header would otherwise describe a record from before them. A loaded record saves the request.
  ClearOpQueue(true);
  return mLoaded ? mHeader.SequenceNumber : std::uint32_t(Ask(37));
}

std::uint32_t CClientSelection::CurrentModifiedTime() {
  ClearOpQueue(true);
  return mLoaded ? mHeader.LastModifiedTime : std::uint32_t(Ask(40));
}

std::uint32_t CClientSelection::CurrentSlot() {
  ClearOpQueue(true);
  return mLoaded ? mHeader.Slot : std::uint32_t(Ask(39));
}

std::int32_t CClientSelection::TableRecordCount() { return Ask(41); }

std::int32_t CClientSelection::SlotCount() { return Ask(42); }

std::uint32_t CClientSelection::NextSequenceNumber() { return std::uint32_t(Ask(38)); }

// ---- Fields ----

const FieldDescriptor* CClientSelection::FieldDef(std::int16_t field) const {
  // A bad field number is logged and gives null, so each caller has to check before using the
  // result.
  if (!table || field < 0 || field >= table->fieldCount) {
    LogMessage("[ERROR] table %d has no field %d", int(tableNumber), int(field));
    return nullptr;
  }
  return &table->fields[field];
}

std::uint32_t CClientSelection::HeaderValue(std::int16_t field) const {
  switch (field) {
    case 0:
      return mHeader.Slot;
    case 1:
      return mHeader.SequenceNumber;
    case 2:
      return mHeader.LastModifiedTime;
    default:
      return mHeader.FREE;
  }
}

StringPtr CClientSelection::GetFieldText(const void* recordData, std::int16_t field, StringPtr text) {
  text[0] = 0;
  const FieldDescriptor* def = FieldDef(field);
  if (!def) return text;
  // Header fields come from mHeader, not from recordData, which holds only the part after the
  // header. They therefore describe the record loaded last, whatever buffer is passed.
  if (field < kRecordHeaderFields) {
    const std::uint32_t value = HeaderValue(field);
    schm_print_wire(*def, text, &value);
    return text;
  }
  return RecordFieldDisplayText(*def, recordData, text);
}

StringPtr CClientSelection::GetFieldWireText(const void* recordData, std::int16_t field, StringPtr text) {
  text[0] = 0;
  const FieldDescriptor* def = FieldDef(field);
  if (!def) return text;
  if (field < kRecordHeaderFields) {
    const std::uint32_t value = HeaderValue(field);
    schm_print_wire(*def, text, &value);
    return text;
  }
  // Offsets in the schema count from the start of the whole record: a field at offset
  // kRecordHeaderBytes is byte 0 of recordData.
  schm_print_wire(*def, text, static_cast<const unsigned char*>(recordData) + def->offset - kRecordHeaderBytes);
  return text;
}

bool CClientSelection::FieldFromText(void* recordData, std::int16_t field, ConstStr255Param text) {
  const FieldDescriptor* def = FieldDef(field);
  // Header fields cannot be set from text: the buffer has no place for them, and the offset below
  // would point before its start.
  if (!def || field < kRecordHeaderFields) return false;
  return schm_scan(*def, text, static_cast<unsigned char*>(recordData) + def->offset - kRecordHeaderBytes);
}

void CClientSelection::GetFieldValue(const void* recordData, std::int16_t field, void* bytes, std::int32_t length) {
  const FieldDescriptor* def = FieldDef(field);
  if (!def) return;
  if (field < kRecordHeaderFields) {
    const std::uint32_t value = HeaderValue(field);
    // A header value has four bytes, so a longer request gets four and a negative length gets
    // none.
    std::memcpy(bytes, &value, std::size_t(std::clamp<std::int32_t>(length, 0, 4)));
    return;
  }
  CopyFieldValue(*def, static_cast<const unsigned char*>(recordData) + def->offset - kRecordHeaderBytes, bytes,
                 length);
}

void CClientSelection::SetFieldValue(void* recordData, std::int16_t field, const void* bytes, std::int32_t length) {
  const FieldDescriptor* def = FieldDef(field);
  if (!def || field < kRecordHeaderFields) return;
  CopyFieldValue(*def, bytes, static_cast<unsigned char*>(recordData) + def->offset - kRecordHeaderBytes,
                 std::min<std::int32_t>(length, def->length));
}

void CClientSelection::GetFieldBytes(std::int16_t field, void* bytes, std::int32_t length) {
  std::vector<unsigned char> scratch(8192, 0);
  // If the record cannot be loaded the caller gets zeros instead of whatever the buffer held
  // before.
  if (LoadRecord(scratch.data()) != noErr || !mLoaded) {
    std::memset(bytes, 0, std::size_t(std::max<std::int32_t>(length, 0)));
    return;
  }
  const FieldDescriptor* def = FieldDef(field);
  if (!def) return;
  // The field may be shorter than the buffer: with a length of 10 and a field of 4 bytes, the last
  // six stay zero.
  std::memset(bytes, 0, std::size_t(std::max<std::int32_t>(length, 0)));
  GetFieldValue(scratch.data(), field, bytes, std::min<std::int32_t>(length, def->length));
}

void CClientSelection::SetName(ConstStr255Param newName) {
  ProxyOp op(49, mServerId);
  op.AddParamHexText("globalname", PStrText(newName));
  Send(op);
}

void CClientSelection::CopyNamedSelection(ConstStr255Param globalName) {
  ProxyOp op(50, mServerId);
  op.AddParamHexText("globalname", PStrText(globalName));
  Send(op);
  if (op.GetResponseLong("ok") == 0) {
    LogMessage("[ERROR] failed to copy named selection from server");
    // On a refusal this selection keeps its count, direction and cursor.
    return;
  }
  count = op.GetResponseLong("num_selected");
  sortDirection = op.GetResponseLong("sort_dir") == std::int32_t(kDirectionDescending) ? kDirectionDescending
                                                                                      : kDirectionAscending;
  ResetCursor();
  ClearReadAhead();
}

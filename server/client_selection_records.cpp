// The server selection proxy's records: a record's text from and to the server, loads, locks,
// writes and sub-records, and the read-ahead that keeps the records a walk will want next.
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

// ---- Records ----

void CClientSelection::DecodeReplyRecord(const ServerOperation& op, void* recordData) {
  // A reply without a record leaves an empty text, not the one from an earlier load, which would
  // otherwise be decoded again.
  if (!op.FindResponse("record", mRecordText)) mRecordText.clear();
  std::vector<unsigned char> scratch;
  void* into = recordData;
  if (!into) {
    // The caller may want only the header, but the decoder still needs room for the image, sized
    // as the record without its header.
    scratch.resize(std::size_t(recordLength - kRecordHeaderBytes));
    into = scratch.data();
  }
  if (!DecodeRecordText(mRecordText, into, recordLength - kRecordHeaderBytes, mHeader, table))
    LogMessage("[ERROR] damaged record from the server (table %d)", int(tableNumber));
  mLoaded = true;
}

// Encodes with mHeader as it stands, so the right header must be in place before the call. The
// text also stays in mRecordText, where WriteRecord finds it for its log line.
std::string CClientSelection::EncodeCurrent(const void* recordData) {
  mRecordText.clear();
  EncodeRecordText(recordData, recordLength - kRecordHeaderBytes, mHeader, mRecordText, table);
  return mRecordText;
}

// Read-ahead entries are keyed by position, which runs against the cursor when the sort is
// descending. With count 10, cursor 0 is then position 9 and cursor 3 is position 6; otherwise the
// two are equal. CursorOfPosition is the inverse.
std::int32_t CClientSelection::PositionOfCursor() const {
  return sortDirection == kDirectionDescending ? count - 1 - cursor : cursor;
}

std::int32_t CClientSelection::CursorOfPosition(std::int32_t position) const {
  return sortDirection == kDirectionDescending ? count - 1 - position : position;
}

bool CClientSelection::ReadAheadOn() const { return ReadAheadPreference(); }

OSErr CClientSelection::LoadRecord(void* recordData) {
  // The queue is dealt with before count and cursor are read. LoadRecordByField also relies on
  // this to get its queued searches to the server.
  ClearOpQueue(true);
  if (count == 0 || cursor < 0 || cursor >= count) {
    if (recordData) ClearRecordBuffer(recordData);
    mLoaded = false;
    return kNoCurrentRecordErr;
  }
  if (mReadAheadMode == 0) ClearReadAhead();
  const bool readAhead = ReadAheadOn() && mReadAheadMode != 0;
  // LoadRecordByField sets mode 4 while it fetches a batch: a cache hit here would return before
  // the request that brings the batch.
  if (readAhead && mReadAheadMode != 4 && FindReadAhead(PositionOfCursor(), recordData)) return noErr;
  ProxyOp op(33, mServerId);
  if (readAhead && count > 1) {
    op.AddParamInt("#request_readahead", 1);
    if (noReadAheadSubRecords) op.AddParamInt("#no_ra_subrecs", 1);
  }
  Send(op);
  DecodeReplyRecord(op, recordData);
  if (op.GetResponseLong("ok") == 0) BV_FAIL("Client LoadRecord failed - record does not exist");
  if (readAhead && op.GetResponseLong("#ra_failed") == 0) StoreReadAhead(PositionOfCursor(), op);
  return noErr;
}

bool CClientSelection::LoadRecordAt(std::int32_t position, void* recordData) {
  ClearOpQueue(true);
  // No record there: false as the local engine answers (a walk by position ends here).
  if (count == 0 || position < 0 || position >= count) {
    if (recordData) ClearRecordBuffer(recordData);
    mLoaded = false;
    return false;
  }
  const bool readAhead = ReadAheadOn() && mReadAheadMode != 0;
  if (readAhead && FindReadAhead(position, recordData)) return true;
  ProxyOp op(52, mServerId);
  op.AddParamInt("index", position);
  if (ReadAheadOn()) op.AddParamInt("#request_readahead", 1);
  if (noReadAheadSubRecords) op.AddParamInt("#no_ra_subrecs", 1);
  Send(op);
  DecodeReplyRecord(op, recordData);
  // The server says where the cursor ended up. An index outside the selection means no record, so
  // the buffer is cleared and nothing counts as loaded.
  cursor = op.GetResponseLong("index");
  if (count == 0 || cursor < 0 || cursor >= count) {
    if (recordData) ClearRecordBuffer(recordData);
    mLoaded = false;
  }
  if (ReadAheadOn() && op.GetResponseLong("#ra_failed") == 0) StoreReadAhead(position, op);
  return op.GetResponseLong("ok") != 0;
}

bool CClientSelection::LoadBySequenceNumber(std::uint32_t sequence, CSelection* subRecords, CRecord* record) {
  if (sequence == 0) return false;
  auto* detail = dynamic_cast<CClientSelection*>(subRecords);
  if (detail) detail->ClearOpQueue(true);
  for (const auto& entry : mReadAhead) {
    if (entry && entry->table == tableNumber && entry->header.SequenceNumber == sequence) {
      mHeader = entry->header;
      cursor = CursorOfPosition(entry->key);
      mLoaded = true;
      if (record) std::memcpy(record->RecordData(), entry->image.data(), entry->image.size());
      return true;
    }
  }
  mLoaded = false;
  noReadAheadSubRecords = true;
  ProxyOp op(55, mServerId);
  op.AddParamInt("id_detail", detail ? std::int32_t(detail->mServerId) : 0);
  op.AddParamInt("index_detail", subRecords ? subRecords->CursorIndex() : -1);
  // The detail's pending steps are sent and set to zero in one move, so the next request does not
  // repeat them.
  op.AddParamInt("ra_next_detail", detail ? std::int32_t(std::exchange(detail->mPendingSteps, 0u)) : 0);
  op.AddParamInt("#no_ra_subrecs", 1);
  op.AddParamInt("seq", std::int32_t(sequence));
  Send(op);
  DecodeReplyRecord(op, record ? record->RecordData() : nullptr);
  if (op.GetResponseLong("ok") == 0) {
    LogMessage("[ERROR] Client LoadRecord failed - record does not exist");
    return false;
  }
  // Must be set before the store. Each load by sequence number stores from base key 0, so
  // comparing keys would reject the second record as a duplicate of the first; with the flag set,
  // sequence numbers are compared instead.
  mMatchBySequence = true;
  StoreReadAhead(0, op);
  return true;
}

bool CClientSelection::LoadRecordWithLock(void* recordData) {
  ClearOpQueue(true);
  // The locked record has to come from the server, so cached copies are dropped and no lookup is
  // made.
  ClearReadAhead();
  if (count == 0 || cursor < 0 || cursor >= count) {
    if (recordData) ClearRecordBuffer(recordData);
    BV_FAIL("tried to lock non-existent record");
  }
  ProxyOp op(43, mServerId);
  Send(op);
  if (op.GetResponseLong("ok") != 0) {
    DecodeReplyRecord(op, recordData);
    return true;
  }
  // A refusal is an ordinary result here: the reply then tells who holds the lock, and recordData
  // is left untouched.
  ReadLockingUser(op);
  return false;
}

void CClientSelection::UnlockCurrentRecord() {
  if (count == 0 || cursor < 0 || cursor >= count) BV_FAIL("tried to unlock non-existent record");
  ProxyOp op(46, mServerId);
  Send(op);
}

OSErr CClientSelection::WriteRecord(const void* recordData) {
  ProxyOp op(34, mServerId);
  op.AddParamString("record", EncodeCurrent(recordData));
  Send(op);
  if (op.GetResponseLong("ok") == 0) {
    LogMessage("[ERROR] tried to write record without exclusive access file = %d, record = %s", int(tableNumber),
               mRecordText.c_str());
    // A refusal is an error unless it was allowed beforehand. The permission is reset below, so it
    // covers one write.
    if (!mWriteRefusalAllowed) BV_FAIL("tried to write record without exclusive access");
  }
  mLoaded = false;
  mWriteRefusalAllowed = false;
  InvalidateClientSelections(tableNumber);
  return noErr;
}

OSErr CClientSelection::WriteRecordWithMask(const void* recordData, std::int16_t mode) {
  ProxyOp op(47, mServerId);
  op.AddParamInt("#mask", mode);
  op.AddParamString("record", EncodeCurrent(recordData));
  Send(op);
  mLoaded = false;
  ClearReadAhead();
  InvalidateClientSelections(tableNumber);
  return noErr;
}

OSErr CClientSelection::AddNewRecord(const void* recordData) {
  RecordHeader blank;
  // A new record starts from a blank header; otherwise its text would carry the identity of the
  // record loaded before.
  mHeader = blank;
  ProxyOp op(35, mServerId);
  op.AddParamString("record", EncodeCurrent(recordData));
  Send(op);
  count = op.GetResponseLong("num_selected");
  // Slot, sequence number and time come from the server once it has added the record; copying them
  // back makes mHeader describe it without another load.
  mHeader.Slot = std::uint32_t(op.GetResponseLong("slot_num"));
  mHeader.SequenceNumber = std::uint32_t(op.GetResponseLong("seq_num"));
  mHeader.LastModifiedTime = std::uint32_t(op.GetResponseLong("time_stamp"));
  mHeader.FREE = kRecordInUse;
  cursor = op.GetResponseLong("index");
  mLoaded = true;
  InvalidateClientSelections(tableNumber);
  return noErr;
}

void CClientSelection::DeleteSubRecords(std::uint32_t parentSequence) {
  ProxyOp op(36, mServerId);
  op.AddParamInt("seqnum", std::int32_t(parentSequence));
  Send(op);
  InvalidateClientSelections(tableNumber);
}

void CClientSelection::WriteSubRecords(CSubFile* list, std::uint32_t parentSequence) {
  const std::int32_t n = list ? list->Count() : 0;
  ProxyOp op(110, mServerId);
  op.AddParamInt("parentSeq", std::int32_t(parentSequence));
  op.AddParamInt("numRecs", n);
  op.AddParamInt("fileNum", tableNumber);
  // Lines are numbered from 1. Three lines under parent 70 give record_1 to record_3, each with 70
  // in field 4 and with 1, 2 and 3 in field 5. The caller's own list is changed by this.
  for (std::int32_t i = 1; i <= n; ++i) {
    CSubRecord* line = list->SubRecord(i);
    line->SetNumber(4, std::int32_t(parentSequence));
    line->SetNumber(5, i);
    std::string text;
    EncodeRecordText(line->Data().data(), recordLength - kRecordHeaderBytes, RecordHeader{}, text, table);
    op.AddParamString(("record_" + std::to_string(i)).c_str(), text);
  }
  Send(op);
  locked = false;
  // The selection is left empty and without a cursor, so it has to be searched again before
  // anything can be loaded from it.
  mQueue.clear();
  cursor = kNoCursor;
  count = 0;
  mLoaded = false;
  ClearReadAhead();
  InvalidateClientSelections(tableNumber);
}

// Loads the record whose field equals the value and also fetches those for the other values in the
// list, so that later calls for them can be answered from the read-ahead. True needs a cached
// match or exactly one record found. With a null record the batch is still fetched.
bool CClientSelection::LoadRecordByField(const void* value, CSubFile* list, std::int16_t listField,
                                         std::int16_t field, CRecord* record) {
  const auto* text = static_cast<const unsigned char*>(value);
  if (!text || text[0] == 0) {
    if (record) ClearRecordBuffer(record->RecordData());
    return false;
  }
  if (record && FindReadAheadByField(value, field, record->RecordData())) return true;
  // While frozen, ClearReadAhead does nothing, so the searches and loads of the batch keep the
  // entries already held.
  mFrozen = true;
  mMatchByField = true;
  mMatchField = field;
  std::vector<std::string> texts{PStrText(text)};
  Search(kSearchNew, field, kRelationEqual, std::intptr_t(value));
  if (list) {
    std::vector<unsigned char> work(std::size_t(recordLength), 0);
    for (std::int32_t i = 1; i <= list->Count(); ++i) {
      Str255 other;
      list->SubRecord(i)->GetFieldText(listField, other);
      if (other[0] == 0) continue;
      const std::string t = PStrText(other);
      if (std::find(texts.begin(), texts.end(), t) != texts.end()) continue;
      if (FindReadAheadByField(other, field, work.data())) continue;
      texts.push_back(t);
    }
  }
  mReadAheadMode = 4;
  // Starts at 1 because the wanted value was searched above, and stops at kReadAheadSlots values,
  // since more would push out entries of this same batch.
  for (std::size_t i = 1; i < texts.size() && i < std::size_t(kReadAheadSlots); ++i) {
    Str255 p;
    CToPStr(texts[i].c_str(), p);
    Search(kSearchAdd, field, kRelationEqual, std::intptr_t(p));
    // Called to send the queued searches and store what comes back, not for the record itself.
    // Whatever is queued after the last full group goes out below the loop.
    if (mQueue.size() == 29) LoadRecord(nullptr);
  }
  if (!mQueue.empty()) LoadRecord(nullptr);
  mReadAheadMode = 1;
  mFrozen = false;
  if (record && FindReadAheadByField(value, field, record->RecordData())) return true;
  // The batch did not bring the value, so it is looked up alone; no match and several matches both
  // answer false.
  Search(kSearchNew, field, kRelationEqual, std::intptr_t(value));
  if (Count() != 1) return false;
  if (record) record->ReadCurrent();
  return true;
}

// ---- Read-ahead ----

void CClientSelection::StoreReadAhead(std::int32_t baseKey, const ServerOperation& op) {
  const std::int32_t n = op.GetResponseLong("#read_ahead");
  if (n < 0) return;
  const std::int32_t step = op.GetResponseLong("#spec_backwards") != 0 ? -1 : 1;
  // Entry 0 is the loaded record itself, so a count of 0 still stores one. The others are named by
  // absolute key: from base 20 with a count of 2 going backwards, they are record+19 and
  // record+18.
  for (std::int32_t i = 0; i <= n; ++i) {
    const std::int32_t key = baseKey + step * i;
    const std::string name = i == 0 ? "record" : "record+" + std::to_string(key);
    std::string packed;
    if (!op.FindResponse(name, packed)) continue;
    auto entry = std::make_unique<ReadAheadEntry>();
    entry->key = key;
    entry->table = tableNumber;
    entry->image.assign(std::size_t(recordLength - kRecordHeaderBytes), 0);
    if (!DecodeRecordText(packed, entry->image.data(), recordLength - kRecordHeaderBytes, entry->header, table))
      continue;
    bool duplicate = false;
    for (const auto& held : mReadAhead) {
      if (!held || held->table != tableNumber) continue;
      // What makes two entries the same depends on how they were fetched: by sequence number, by
      // the text of the matched field, or by position. The entry already held is kept.
      if (mMatchBySequence) {
        duplicate = held->header.SequenceNumber == entry->header.SequenceNumber;
      } else if (mMatchByField) {
        Str255 a, b;
        GetFieldText(held->image.data(), mMatchField, a);
        GetFieldText(entry->image.data(), mMatchField, b);
        duplicate = PStrText(a) == PStrText(b);
      } else {
        duplicate = held->key == key;
      }
      if (duplicate) break;
    }
    if (duplicate) continue;
    auto slot = std::find(mReadAhead.begin(), mReadAhead.end(), nullptr);
    if (slot == mReadAhead.end()) {
      // Reached only with every slot filled, so the comparison never meets a null. Stamps are set
      // on insertion and not renewed by a hit, so the entry stored longest ago is replaced.
      slot = std::min_element(mReadAhead.begin(), mReadAhead.end(),
                              [](const auto& a, const auto& b) { return a->stamp < b->stamp; });
    }
    entry->stamp = std::uint32_t(++mInsertions);
    *slot = std::move(entry);
  }
}

bool CClientSelection::FindReadAhead(std::int32_t key, void* recordData) {
  for (const auto& entry : mReadAhead) {
    if (!entry || entry->table != tableNumber || entry->key != key) continue;
    // Header and cursor are restored along with the image, so a hit leaves the proxy on that
    // record as a load would.
    mHeader = entry->header;
    if (recordData) std::memcpy(recordData, entry->image.data(), entry->image.size());
    cursor = CursorOfPosition(key);
    mLoaded = true;
    return true;
  }
  return false;
}

bool CClientSelection::FindReadAheadByField(const void* value, std::int16_t field, void* recordData) {
  mMatchField = field;
  const std::string wanted = PStrText(static_cast<const unsigned char*>(value));
  for (const auto& entry : mReadAhead) {
    if (!entry || entry->table != tableNumber) continue;
    // Each candidate is copied before it is compared, so after a miss recordData holds the last
    // one tried. It must not be null. The cursor does not move on a hit.
    std::memcpy(recordData, entry->image.data(), entry->image.size());
    Str255 text;
    GetFieldText(recordData, field, text);
    if (PStrText(text) == wanted) {
      mHeader = entry->header;
      mLoaded = true;
      return true;
    }
  }
  mLoaded = false;
  return false;
}

// In mode 0 the match flags are reset but the entries stay. DropReadAheadCache heeds neither the
// freeze nor the mode.
void CClientSelection::ClearReadAhead() {
  if (mFrozen) return;
  mMatchBySequence = mMatchByField = false;
  if (mReadAheadMode == 0) return;
  DropReadAheadCache();
}

void CClientSelection::DropReadAheadCache() {
  for (auto& entry : mReadAhead) entry.reset();
}

void CClientSelection::AdoptServerCount(std::int32_t serverCount) {
  count = serverCount;
  // The old cursor and cached records belong to the previous set of rows, so they go together with
  // the count.
  ResetCursor();
  ClearReadAhead();
  mLoaded = false;
}

void CClientSelection::DropKeyCaches() {
  mKeyCounts.reset();
  mKeyCountKey = -1;
  mFetched.reset();
}

// ---- Expressions ----

std::int32_t CClientSelection::SearchWithExpression(CSelection* source, const char* text, std::int32_t first,
                                                    std::int32_t timeLimit) {
  // The server reads the source by its id, so what the source still has queued must be settled
  // first.
  if (auto* proxy = dynamic_cast<CClientSelection*>(source)) proxy->ClearOpQueue(true);
  ProxyOp op(53, mServerId);
  op.AddParamInt("start_sel", std::int32_t(source ? source->ServerId() : 0));
  op.AddParamInt("timeout", timeLimit);
  op.AddParamInt("startRec", first);
  op.AddParamHexText("search_expr", text ? text : "");
  Send(op);
  count = op.GetResponseLong("num_selected");
  ResetCursor();
  return op.GetResponseLong("progress");
}

std::int32_t CClientSelection::SumExpression(const char* text, std::int32_t first, std::int32_t last,
                                             std::int32_t timeLimit, std::string* output, CSet* mask) {
  // Answers -1 without a request while another one is running, so the caller has to tell that from
  // a count.
  if (gServerRequestInProgress.load()) return -1;
  ProxyOp op(101, mServerId);
  op.AddParamInt("timeout", timeLimit);
  op.AddParamInt("endRec", last);
  op.AddParamInt("startRec", first);
  op.AddParamHexText("expr", text ? text : "");
  if (mask) {
    // One character per row from the first: "1" to evaluate, "0" for a row the caller holds.
    const std::int32_t rows = std::min<std::int32_t>(std::uint8_t(last - first + 1), 255);
    std::string maskText;
    for (std::int32_t i = 0; i < rows; ++i) maskText += mask->Test(i) ? '1' : '0';
    op.AddParamHexText("#mask", maskText);
  }
  Send(op);
  if (output) *output = op.GetResponseHexString("text");
  return op.GetResponseLong("actCount");
}

// The caller owns the returned set.
CSet* CClientSelection::CopyRecordSet() {
  const std::int32_t capacity = SlotCount();
  ProxyOp op(104, mServerId);
  Send(op);
  std::string text;
  op.GetResponseString("set", text);
  CSet* set = new CSet(capacity);
  set->FromText(text, std::max(capacity, 1));
  return set;
}

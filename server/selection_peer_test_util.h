// The selection half of the tests' loopback server: it answers the requests of server
// selections (open, search, sort, walk, read, lock, write, delete, sums, named and bulk
// selections) by running them on the local engine over a document that the test process
// holds open, as a server runs them on its own copy. Every selection it opens has a server
// id; "ra_next" steps are taken before the request is carried out. It answers only from the
// wire texts it is sent, so it checks the client's encoding as a server would.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base64.h"
#include "foundation/int_set.h"
#include "foundation/pstring.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/sub_record.h"
#include "selection/local_selection.h"
#include "server/loopback_peer_test_util.h"
#include "server/server_document_peer_test_util.h"
#include "storage/block_file.h"
#include "storage/field_codec.h"
#include "storage/file_system.h"
#include "storage/record_file.h"
#include "storage/schema.h"

namespace wire_test {

// Answer takes the mutex, lends the document's cache to the calling thread and passes the request
// to AnswerOwned, which handles the requests that need no open selection and sends the others on
// to Carry. The peer owns the selections in mHeld and disposes them in Close or Reset.
class SelectionPeer {
 public:
  ~SelectionPeer() { Reset(); }

  // Closes every selection the peer holds.
  void Reset() {
    // mNextId is not set back, so an id from before a Reset is never given out again and Opened
    // keeps counting.
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& [id, held] : mHeld) held.selection->Dispose();
    mHeld.clear();
    mNames.clear();
  }
  // Selections open on the peer.
  int Open() {
    std::lock_guard<std::mutex> lock(mMutex);
    return int(mHeld.size());
  }
  // Selections the peer ever opened (ids hand out from 1).
  std::uint32_t Opened() const { return mNextId - 1; }
  // The user whose locks hold every record lock and selection lock request refused.
  std::string lockedBy;
  // The selection held under a server id; null when there is none. The caller holds the
  // document as the peer does (its own thread, or the cache handed to it).
  CSelection* HeldSelection(std::uint32_t id) {
    // The pointer stays the peer's: it must not be disposed by the caller and is dead once the
    // selection is closed.
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mHeld.find(id);
    return found == mHeld.end() ? nullptr : found->second.selection;
  }

  // The selection a client registered under name (op 49); null when there is none.
  CSelection* NamedSelection(const std::string& name) {
    // The lock covers only the name lookup, because HeldSelection takes the same mutex, which a
    // thread may not lock twice. A name whose selection has since been closed gives null there.
    std::uint32_t id = 0;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      const auto found = mNames.find(name);
      if (found == mNames.end()) return nullptr;
      id = found->second;
    }
    return HeldSelection(id);
  }

  // The reply to a selection request; false when the request is not one.
  bool Answer(const PeerRequest& r, std::string& reply) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The document's owner waits for this reply: the peer works its cache meanwhile.
    CBlockFile* blocks = gFileSys ? gFileSys->blockFile : nullptr;
    // HandCacheTo returns the thread that had the cache, and the cache goes back to that thread
    // once the answer is made. Without the second call the document's own thread would find its
    // cache still handed to the peer.
    const std::thread::id owner = blocks ? blocks->HandCacheTo(std::this_thread::get_id()) : std::thread::id();
    const bool answered = AnswerOwned(r, reply);
    if (blocks) blocks->HandCacheTo(owner);
    return answered;
  }

 private:
  // False means the op code belongs to no selection request and reply is untouched, so the caller
  // can try another answerer. Requests that open, close or look up by name come first, as they
  // carry no "id" of a held selection.
  bool AnswerOwned(const PeerRequest& r, std::string& reply) {
    const int op = std::atoi(r.Get("op_code").c_str());
    switch (op) {
      case 1:
        // A table that cannot be opened is answered with server_id 0, which no selection ever has.
        reply = Line("server_id", std::to_string(OpenOn(Int(r, "fileNum"))));
        return true;
      // Opens several tables in one request. On a fresh peer, count 2 with fileNum_0 = 3 and
      // fileNum_1 = 5 is answered with both table numbers repeated and server_id_0 = 1,
      // server_id_1 = 2.
      case 91: {
        const int n = Int(r, "count");
        for (int k = 0; k < n; ++k) {
          const std::string tableName = "fileNum_" + std::to_string(k);
          reply += Line(tableName, r.Get(tableName)) +
                   Line("server_id_" + std::to_string(k), std::to_string(OpenOn(Int(r, tableName))));
        }
        return true;
      }
      case 92: {
        const int n = Int(r, "count");
        // Ids that are not held are passed over, so closing twice does no harm.
        for (int k = 0; k < n; ++k) Close(std::uint32_t(Int(r, "id_" + std::to_string(k))));
        return true;
      }
      case 58: {
        auto found = mNames.find(HexToString(r.Get("globalname").c_str()));
        // Close leaves names in mNames, so the id behind a name has to be checked as well before
        // its selection is used.
        if (found == mNames.end() || !mHeld.count(found->second)) {
          reply = Line("ok", "0");
        } else {
          reply = Line("ok", "1") + Line("filenum", std::to_string(mHeld[found->second].selection->TableNumber()));
        }
        return true;
      }
      default:
        break;
    }
    if (!IsSelectionOp(op)) return false;
    // A request without an id reads as 0 and ends here too, since ids start at 1.
    auto found = mHeld.find(std::uint32_t(Int(r, "id")));
    if (found == mHeld.end()) {
      reply = Line("err", "no such selection");
      return true;
    }
    Held& held = found->second;
    CSelection* s = held.selection;
    // The client may walk ahead without asking and send the steps later: ra_next 3 with op 33
    // loads the record three further on. The steps have to come before Carry, which works on the
    // current record.
    for (int step = Int(r, "ra_next"); step > 0; --step) s->NextRecord();
    // Op 2 erases the entry that held refers to. The id is therefore passed by value, and nothing
    // reads held after the call.
    reply = Carry(op, r, found->first, held);
    return true;
  }

  // The client's walking order is kept apart from the selection's own, because the two can differ;
  // Index and the position requests convert between them.
  struct Held {
    CSelection* selection = nullptr;
    std::uint32_t direction = kDirectionAscending;  // the order the client walks in
  };

  // A code let through here without a case in Carry, such as 48, is answered with err 1.
  static bool IsSelectionOp(int op) { return (op >= 2 && op <= 56) || op == 101 || op == 104 || op == 110; }
  // Text that does not start with a number reads as 0, and so does a parameter the request lacks.
  static int Int(const PeerRequest& r, const std::string& name) { return std::atoi(r.Get(name).c_str()); }

  // An id is used up only when the table opens, so failed opens leave no gaps and do not count in
  // Opened.
  std::uint32_t OpenOn(int table) {
    CFilesystemSelection* selection = CFilesystemSelection::OpenOnTable(std::int16_t(table));
    if (!selection) return 0;
    mHeld[mNextId].selection = selection;
    return mNextId++;
  }
  void Close(std::uint32_t id) {
    auto found = mHeld.find(id);
    if (found == mHeld.end()) return;
    found->second.selection->Dispose();
    mHeld.erase(found);
  }

  // The client's cursor: the position counted in the order it walks.
  static std::string Index(const Held& held) {
    CSelection* s = held.selection;
    const std::int32_t position = s->CursorIndex();
    const std::int32_t count = s->Count();
    return std::to_string(held.direction == kDirectionDescending ? count - 1 - position : position);
  }
  static std::string Count(const Held& held) { return Line("num_selected", std::to_string(held.selection->Count())); }
  // For requests after which the selection's order may have changed: the client's order is set to
  // the selection's and sent along, so both sides count positions the same way from here on.
  std::string Listing(Held& held) {
    held.direction = held.selection->SortDirection();
    return Count(held) + Line("sort_dir", std::to_string(held.direction));
  }

  // A field's stored form from its hexadecimal wire text.
  static std::vector<unsigned char> Stored(const FieldDescriptor& field, const std::string& hex) {
    std::vector<unsigned char> stored(std::size_t(std::max<int>(field.length, 1024)), 0);
    Str255 wire;
    CToPStr(HexToString(hex.c_str()).c_str(), wire);
    schm_scan_safe(field, wire, stored.data());
    return stored;
  }
  // The low 16 bits of a spec are the field number. With kSubTableFieldBit set, bits 16 to 30 name
  // the table: 7 there and 4 below mean field 4 of table 7, otherwise field 4 of the selection's
  // own table. Null when the table or field does not exist.
  static const FieldDescriptor* SpecField(const CSelection* s, std::int32_t spec) {
    const TableDescriptor* owner = s->Table();
    if (std::uint32_t(spec) & kSubTableFieldBit) owner = SchemaTable(std::int16_t((std::uint32_t(spec) >> 16) & 0x7FFF));
    const int field = int(std::uint32_t(spec) & 0xFFFF);
    return owner && field < owner->fieldCount ? &owner->fields[field] : nullptr;
  }
  // Key requests name a key and not a field, but the key value can only be scanned once the
  // field's type is known.
  static const FieldDescriptor* KeyField(const CSelection* s, int keyNumber) {
    for (int f = 0; f < s->Table()->fieldCount; ++f)
      if (s->Table()->fields[f].IsIndexed() && s->Table()->fields[f].keyNumber == keyNumber) return &s->Table()->fields[f];
    return nullptr;
  }
  // The suffix picks one condition out of a request that carries several: "" for op 7, "_1", "_2"
  // and so on for op 54. A condition on an unknown field is left out and the selection stays as it
  // was.
  static void FieldSearch(CSelection* s, const PeerRequest& r, const std::string& suffix) {
    const std::int32_t spec = Int(r, "fldSpec" + suffix);
    const FieldDescriptor* field = SpecField(s, spec);
    if (!field) return;
    const std::vector<unsigned char> first = Stored(*field, r.Get("fldVal1" + suffix));
    // An absent second value differs from an empty one: absent passes null to SearchField, empty
    // passes a scanned empty value.
    const bool hasSecond = r.Get("fldVal2" + suffix) != "<missing>";
    const std::vector<unsigned char> second = hasSecond ? Stored(*field, r.Get("fldVal2" + suffix)) : first;
    s->SearchField(std::int16_t(Int(r, "conj" + suffix)), spec, std::int16_t(Int(r, "relop" + suffix)), first.data(),
                   hasSecond ? second.data() : nullptr);
  }
  // The header is filled from the selection's current record, so data must be the record the
  // cursor stands on. data holds the fields alone, which is why the length leaves out the header
  // bytes.
  static std::string RecordText(CSelection* s, const void* data) {
    RecordHeader header;
    header.Slot = s->CurrentSlot();
    header.SequenceNumber = s->CurrentSequenceNumber();
    header.LastModifiedTime = s->CurrentModifiedTime();
    header.FREE = kRecordInUse;
    std::string text;
    EncodeRecordText(data, s->RecordLength() - kRecordHeaderBytes, header, text, s->Table());
    return text;
  }
  // The buffer has the full record length although only the fields are decoded into it; the header
  // that came with the text is dropped.
  static std::vector<unsigned char> Decoded(CSelection* s, const std::string& text) {
    std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
    RecordHeader header;
    DecodeRecordText(text, data.data(), s->RecordLength() - kRecordHeaderBytes, header, s->Table());
    return data;
  }
  // Finds a second selection named by a request. Null when its id is not held, and the set
  // operations then leave the selection as it is.
  CSelection* Other(const PeerRequest& r, const std::string& name) {
    auto found = mHeld.find(std::uint32_t(Int(r, name)));
    return found == mHeld.end() ? nullptr : found->second.selection;
  }
  std::string Locked() {
    // The name is sent in hex, so no character in it can break the pair format.
    return Line("ok", "0") + Line("user", HexEncodeBytes(lockedBy.data(), lockedBy.size()));
  }

  // Carries out one request on a held selection and returns the reply's pairs; an empty string
  // means there is nothing to report. The mutex is already held, so only the private helpers may
  // be called from here.
  std::string Carry(int op, const PeerRequest& r, std::uint32_t id, Held& held) {
    CSelection* s = held.selection;
    std::vector<unsigned char> data(std::size_t(s->RecordLength()), 0);
    switch (op) {
      case 2:
        Close(id);
        return "";
      case 3: {
        // The copy starts with the walking order of its source. Adding to a std::map leaves
        // references to other entries valid, so held can still be used.
        const std::uint32_t copy = mNextId++;
        mHeld[copy] = {static_cast<CSelection*>(s->Clone()), held.direction};
        return Line("server_id", std::to_string(copy));
      }
      case 4:
        s->Clear();
        return "";
      case 5:
        s->SelectAll();
        held.direction = s->SortDirection();
        return Count(held);
      case 6:
        s->Tabularise();
        return "";
      case 7:
        FieldSearch(s, r, "");
        return Listing(held);
      case 54:
        // Conditions count from 1 and run in turn on the same selection, each with its own conj.
        // The listing is made once, after the last.
        for (int k = 1; k <= Int(r, "count"); ++k) FieldSearch(s, r, "_" + std::to_string(k));
        return Listing(held);
      case 8:
        s->SortByKey(std::int16_t(Int(r, "keynum")), std::uint32_t(Int(r, "direction")));
        held.direction = std::uint32_t(Int(r, "direction"));
        return "";
      case 9: {
        // The number of levels may be negative. Its size sets how many fields are read, while the
        // signed value goes on to VSortByField: -2 reads fldNum_0 and fldNum_1.
        const int levels = std::abs(Int(r, "num_levels"));
        std::vector<std::int16_t> fields;
        std::vector<std::uint32_t> directions;
        for (int i = 0; i < levels; ++i) {
          fields.push_back(std::int16_t(Int(r, "fldNum_" + std::to_string(i))));
          directions.push_back(std::uint32_t(Int(r, "direction_" + std::to_string(i))));
        }
        s->VSortByField(std::int16_t(Int(r, "num_levels")), fields.data(), directions.data());
        held.direction = kDirectionAscending;
        // The client walks in the order it asked for: ascending positions.
        if (s->SortDirection() == kDirectionDescending) held.direction = kDirectionAscending;
        return "";
      }
      case 10: {
        const FieldDescriptor* key = KeyField(s, Int(r, "keynum"));
        if (!key) return Line("num_matches", "0");
        return Line("num_matches",
                    std::to_string(s->CountKeyMatches(std::int16_t(Int(r, "keynum")), Stored(*key, r.Get("keyval")).data())));
      }
      case 11:
        s->Constrict(Int(r, "do_constrict") != 0);
        return "";
      // The two differ only in the engine call, FetchFieldByKey for 12 and FetchFieldByKeyNext for
      // 13.
      case 12:
      case 13: {
        const FieldDescriptor* key = KeyField(s, Int(r, "keynum"));
        const int want = Int(r, "want_field");
        if (!key || want < 0 || want >= s->Table()->fieldCount) return "";
        const FieldDescriptor& wanted = s->Table()->fields[want];
        std::vector<unsigned char> value(std::size_t(std::max<int>(wanted.length, 8)), 0);
        const std::vector<unsigned char> keyValue = Stored(*key, r.Get("keyval"));
        const bool found = op == 12 ? s->FetchFieldByKey(std::int16_t(Int(r, "keynum")), keyValue.data(), std::int16_t(want),
                                                         value.data(), wanted.length)
                                    : s->FetchFieldByKeyNext(std::int16_t(Int(r, "keynum")), keyValue.data(),
                                                             std::int16_t(want), value.data(), wanted.length);
        // No match sends no pair at all. The name "#fieldval" is optional by its "#", so
        // GetResponse gives false for it instead of failing the operation.
        if (!found) return "";
        Str255 wire;
        wire[0] = 0;
        schm_print_wire(wanted, wire, value.data());
        return Line("#fieldval", HexEncodeBytes(wire + 1, wire[0]));
      }
      case 14: {
        // The two calls report success differently: TryDeleteRecord returns true, DeleteRecord
        // returns 0. Both become "1" in the reply.
        const bool ok = Int(r, "can_fail") ? s->TryDeleteRecord() : s->DeleteRecord() == 0;
        return Line("ok", ok ? "1" : "0") + Count(held);
      }
      case 15: {
        const bool ok = Int(r, "can_fail") ? s->TryDeleteSelection() : s->DeleteSelection() == 0;
        return Line("ok", ok ? "1" : "0");
      }
      case 16:
        s->RemoveRecordBySlot(Int(r, "slotnum"));
        return Count(held);
      case 17:
        s->RemoveCurrentRecordFromSelection();
        return Count(held);
      case 18:
        s->AddRecordBySlot(Int(r, "slotnum"));
        return Count(held) + Line("index", Index(held));
      case 19: {
        CSelection* other = Other(r, "selection");
        if (other) {
          // The other selection stays in mHeld and remains the peer's, so it is closed separately,
          // and only after its records have been taken over.
          s->UseSelection(other, false);
          if (Int(r, "dispose")) Close(std::uint32_t(Int(r, "selection")));
        }
        return Listing(held);
      }
      case 20:
      case 21:
      case 22: {
        if (CSelection* other = Other(r, "selection")) {
          if (op == 20) s->IntersectWith(other);
          if (op == 21) s->UnionWith(other);
          if (op == 22) s->Subtract(other);
        }
        return Count(held);
      }
      case 23:
        return Line("result", s->IsSelected(Int(r, "slotnum")) ? "1" : "0");
      case 24:
        s->SetSelected(Int(r, "slotnum"), Int(r, "insel") != 0);
        return Count(held);
      case 25: {
        // The set is made as large as the selection before the text is read into it, one member
        // per position.
        CSet positions(s->Count());
        positions.FromText(r.Get("set"));
        s->KeepPositions(positions);
        return Count(held);
      }
      case 26:
        s->NextRecord();
        return Line("index", Index(held));
      case 27:
        s->PreviousRecord();
        return Line("index", Index(held));
      case 28:
        s->GoToFirst();
        return Line("index", Index(held));
      case 29:
        s->GoToLast();
        return Line("index", Index(held));
      // When the client walks against the selection's order, its position is mirrored: 2 of 10
      // records becomes 7. The reply gives the cursor back in the client's counting.
      case 30: {
        const std::int32_t position = Int(r, "index");
        // The client counts positions in its own walking order.
        s->SetCursor(held.direction == s->SortDirection() ? position : s->Count() - 1 - position);
        return Line("index", Index(held));
      }
      case 31:
        return Line("result", std::to_string(s->SlotAtIndex(Int(r, "index"))));
      case 32:
        return Line("result", std::to_string(s->IndexOfSlot(Int(r, "slotnum"))));
      case 33: {
        // The record is sent only when the load worked, so a failed load has "ok" 0 and no record
        // pair.
        const bool ok = s->LoadRecord(data.data()) == 0;
        return Line("ok", ok ? "1" : "0") + (ok ? Line("record", RecordText(s, data.data())) : "");
      }
      case 52: {
        const std::int32_t position = Int(r, "index");
        const bool ok = s->LoadRecordAt(held.direction == s->SortDirection() ? position : s->Count() - 1 - position,
                                        data.data());
        return Line("ok", ok ? "1" : "0") + Line("index", Index(held)) + Line("record", RecordText(s, data.data()));
      }
      case 34: {
        const std::vector<unsigned char> record = Decoded(s, r.Get("record"));
        return Line("ok", s->WriteRecord(record.data()) == 0 ? "1" : "0");
      }
      case 47: {
        const std::vector<unsigned char> record = Decoded(s, r.Get("record"));
        s->WriteRecordWithMask(record.data(), std::int16_t(Int(r, "#mask")));
        return "";
      }
      case 35: {
        const std::vector<unsigned char> record = Decoded(s, r.Get("record"));
        // The slot, sequence number, time and index in the reply are read from the cursor after
        // the add; the client cannot know them before the record is stored.
        s->AddNewRecord(record.data());
        return Count(held) + Line("slot_num", std::to_string(s->CurrentSlot())) +
               Line("seq_num", std::to_string(s->CurrentSequenceNumber())) +
               Line("time_stamp", std::to_string(s->CurrentModifiedTime())) + Line("index", Index(held));
      }
      case 36:
        s->DeleteSubRecords(std::uint32_t(Int(r, "seqnum")));
        return "";
      case 37:
        return Line("result", std::to_string(s->CurrentSequenceNumber()));
      case 38:
        return Line("result", std::to_string(s->NextSequenceNumber()));
      case 39:
        return Line("result", std::to_string(s->CurrentSlot()));
      case 40:
        return Line("result", std::to_string(s->CurrentModifiedTime()));
      case 41:
        return Line("result", std::to_string(s->TableRecordCount()));
      case 42:
        return Line("result", std::to_string(s->SlotCount()));
      case 43: {
        // The refusal comes before the engine is asked, so no real lock is taken and the reply
        // names lockedBy as the holder.
        if (!lockedBy.empty()) return Locked();
        const bool ok = s->LoadRecordWithLock(data.data());
        return Line("ok", ok ? "1" : "0") + (ok ? Line("record", RecordText(s, data.data())) : "");
      }
      case 44:
        if (!lockedBy.empty()) return Locked();
        return Line("ok", s->LockSelection() ? "1" : "0");
      case 45:
        s->UnlockSelection();
        return "";
      case 46:
        s->UnlockCurrentRecord();
        return "";
      case 49:
        // The name stands for the id and not for a copy, so later changes to this selection show
        // under the name. Using a name again replaces its earlier id.
        mNames[HexToString(r.Get("globalname").c_str())] = id;
        return "";
      case 50: {
        auto found = mNames.find(HexToString(r.Get("globalname").c_str()));
        CSelection* named = found == mNames.end() ? nullptr : Other(r, "id") == s ? mHeld[found->second].selection : nullptr;
        if (!named) return Line("ok", "0");
        // The client's selection takes over a copy, so the named one keeps its records and can be
        // used again. The copy is not entered in mHeld, hence the true passed here where op 19
        // passes false.
        CSelection* copy = static_cast<CSelection*>(named->Clone());
        s->UseSelection(copy, true);
        return Line("ok", "1") + Listing(held);
      }
      case 51: {
        CSelection* other = Other(r, "other_id");
        if (other) s->Join(other, Int(r, "clear") != 0, std::int16_t(Int(r, "source")), std::int16_t(Int(r, "dest")));
        return Count(held);
      }
      case 53: {
        CSelection* source = Other(r, "start_sel");
        // Searches within start_sel when the request names a held one, otherwise within the
        // selection itself. What the search returns goes back as progress.
        const std::int32_t progress =
            s->SearchWithExpression(source ? source : s, HexToString(r.Get("search_expr").c_str()).c_str(),
                                    Int(r, "startRec"), 0);
        return Count(held) + Line("progress", std::to_string(progress));
      }
      case 55: {
        // The order matters: the record is looked up first, and row 0 is loaded only once the
        // selection is known to have a row.
        const bool ok = s->LoadBySequenceNumber(std::uint32_t(Int(r, "seq")), nullptr, nullptr) && s->Count() > 0 &&
                        s->LoadRecordAt(0, data.data());
        return Line("ok", ok ? "1" : "0") + (ok ? Line("record", RecordText(s, data.data())) : "");
      }
      case 56:
        s->SearchGeneral(nullptr, nullptr, HexToString(r.Get("search_expr").c_str()).c_str());
        held.direction = s->SortDirection();
        return Count(held);
      case 101: {
        const std::string expression = HexToString(r.Get("expr").c_str());
        std::string text;
        std::int32_t n = 0;
        // Without a mask one call evaluates the whole range from startRec to endRec, and the lines
        // carry no row numbers.
        if (r.Get("#mask") == "<missing>") {
          n = s->SumExpression(expression.c_str(), Int(r, "startRec"), Int(r, "endRec"), 0, &text, nullptr);
        } else {
          // Each row asked for, named by its number.
          const std::string mask = HexToString(r.Get("#mask").c_str());
          // The mask has one character per row from startRec: with startRec 10, "101" asks for
          // rows 10 and 12 and gives lines starting "10\t" and "12\t", the form SelectCache reads
          // in mask mode. A row that yields no line is left out and not counted.
          for (std::size_t i = 0; i < mask.size(); ++i) {
            const std::int32_t row = Int(r, "startRec") + std::int32_t(i);
            std::string one;
            if (mask[i] != '1' || s->SumExpression(expression.c_str(), row, row, 0, &one, nullptr) != 1) continue;
            text += std::to_string(row) + "\t" + one;
            ++n;
          }
        }
        return Line("actCount", std::to_string(n)) + Line("text", HexEncodeBytes(text.data(), text.size()));
      }
      case 104: {
        // The set is a copy that belongs to the peer, so it is disposed once written out. No set
        // gives an empty text.
        CSet* set = s->CopyRecordSet();
        std::string text;
        if (set) {
          set->ToText(text);
          set->Dispose();
        }
        return Line("set", text);
      }
      case 110: {
        // The parent's lines become the ones sent, written as a local document writes a
        // list of sub-records (its stored records reused in order).
        const std::int16_t table = std::int16_t(Int(r, "fileNum"));
        // A selection for this request alone: it gets no server id, does not count in Opened and
        // has to be disposed here.
        CFilesystemSelection* lines = CFilesystemSelection::OpenOnTable(table);
        CSubFile list;
        list.Init(lines, table);
        // Records are numbered from 1 in the request, and their order is the order of the lines.
        for (int i = 1; i <= Int(r, "numRecs"); ++i) {
          const std::vector<unsigned char> record = Decoded(lines, r.Get("record_" + std::to_string(i)));
          list.Append(list.MakeSubRecordHolding(record.data(), std::size_t(lines->RecordLength() - kRecordHeaderBytes)));
        }
        list.WriteSubRecords(Int(r, "parentSeq"));
        // The items go before the selection they were made with, and both only after the lines are
        // written.
        list.DisposeItems();
        lines->Dispose();
        return "";
      }
      default:
        return Line("err", "1");
    }
  }

  // Held for the whole of Answer, so requests from several connections run one after another. It
  // also guards the maps against a test that asks for Open or HeldSelection meanwhile.
  std::mutex mMutex;
  std::map<std::uint32_t, Held> mHeld;
  // Global names to server ids. An entry can outlive its selection, so the id has to be looked up
  // in mHeld again before use.
  std::map<std::string, std::uint32_t> mNames;
  std::uint32_t mNextId = 1;
};

}  // namespace wire_test

// CLogRec and CLog: the record object of table 7 Log, the document's audit log of
// structural changes (added and deleted accounts, changed codes, finalised tax, aging...),
// and the writer that adds its entries. An entry is a four-character kind and up to
// three short texts; its description text is the kind's sentence with the texts filled in.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "foundation/types.h"
#include "records/record.h"

class CSelection;

// A record of Log; owns what CRecord owns.
class CLogRec : public CRecordOf<CLogRec> {
 public:
  // Field -1: the entry's description text ("?" for an unknown kind); others as CRecord.
  void GetFieldText(std::int16_t field, StringPtr text) override;
  // Field -1 as GetFieldText gives it (lists read it as a short field), cut to maximum - 1.
  void GetShortFieldText(std::int16_t field, StringPtr text, std::uint8_t maximum) override;
  std::string ShortFieldString(std::int16_t field) override { return ShortFieldTextString(field); }
  // One blank, then the description, the time and the kind, each followed by a blank.
  std::string AsText(bool all) override;
};

// What the log writer reads of the document globals; the document subsystem installs its
// own. The default writes entries (the byte under which log entries are written is 1) and
// has no user log-ins. Main thread.
class MLogDocument {
 public:
  virtual ~MLogDocument() = default;
  // The document's log byte is 1.
  virtual bool WritesLogEntries() { return true; }
  // The document enables user privileges and log-ins.
  virtual bool UsesPrivileges() { return false; }
  // The logged-in user's initials.
  virtual std::string UserInitials() { return {}; }
};
// The installed globals reader (never null; null restores the default).
MLogDocument& LogDocument();
void SetLogDocument(MLogDocument* document);

// The document's log writer: a selection of Log and one CLogRec bound to it, both owned.
// The document keeps one; main thread.
class CLog : public CObject {
 public:
  // Kinds read by other code.
  static constexpr FourCharCode kAged = MakeFourCharCode("aged");

  CLog();
  ~CLog() override;
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;
  // Disposes the record and the selection, then the object.
  void Dispose() override;
  // A new writer of its own (a byte copy would share the selection and the record).
  CObject* Clone() override;

  // Writes one entry of the kind when the document writes log entries. Each text may be
  // null; a text of 16 bytes or more is cut to 15 on a UTF-8 boundary. Who is the user's
  // initials when the document uses privileges. 0, or the write's error.
  OSErr AddEntry(FourCharCode kind, ConstStr255Param info1 = nullptr, ConstStr255Param info2 = nullptr,
                 ConstStr255Param info3 = nullptr);
  // The LastModifiedTime of the newest "aged" entry; 0 when there is none.
  std::uint32_t LastAgedTime();

  CLogRec* Record() const { return record; }

 private:
  CSelection* selection = nullptr;  // owned
  CLogRec* record = nullptr;        // owned
};

// The journal dump as text and XML.
#include "storage/session_dump.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "storage/destination_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/packed_record.h"
#include "storage/record_xml.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/session_records.h"
#include "storage/special_folders.h"
#include "storage/text_file.h"
#include "storage/xml_writer.h"

namespace {

// The attribute makes the compiler check each call's arguments against its format string. A call
// formats into one 600-byte buffer, so it is meant for short lines.
void AppendF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char line[600];
  my_vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// Table names are Pascal strings: the first byte is the length and the text follows without a
// terminator, so the bytes 6, T, h, i, n, g, s give "Things". A null table gives "?", which lets
// callers pass the result of DumpTable unchecked.
std::string TableName(const TableDescriptor* table) {
  if (!table || !table->name) return "?";
  return std::string(reinterpret_cast<const char*>(table->name + 1), table->name[0]);
}

// The table of the open document's schema, else of the current schema; null outside it.
const TableDescriptor* DumpTable(std::int16_t table) {
  const SchemaDescriptor* schema = gFileSys ? gFileSys->schema : gCurrentSchema;
  // The number comes from the journal, so it is checked before it indexes the array: with a
  // tableCount of 3, 0 to 2 pass and -1 or 3 give null.
  if (!schema || table < 0 || table >= schema->tableCount) return nullptr;
  return &schema->tables[table];
}

// Returns the folder without its slash, as callers append "/" and a name: "/a/b.xml" gives "/a",
// "b.xml" gives ".", and "/b.xml" gives an empty string, which still joins to a path in the root.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The dump's state: the text, the XML writer and what is open in it.
class CDumper {
 public:
  // Session and writer are held by reference and must outlive the dumper.
  CDumper(CSession& session, XMLWriter& xml) : mSession(session), mXml(xml) {}

  // The complete outermost transactions (and lone operations) dumped so far.
  std::int32_t Transactions() const { return mTransactions; }

  // Dumps the records; the text of the dump.
  std::string Run() {
    CJournalScanner scanner(&mSession);
    JournalRecord record;
    while (true) {
      // The end of the journal, a cut, a damaged record and a read error all finish the text with
      // this same block. A dump that Dump itself ends, as at an end-session record, leaves the
      // loop below without it.
      if (scanner.Next(&record) != JournalScan::kRecord) {
        mText += "Op Number:\t0\nTime:\t\nInvalid Operation\nEND OF RECOVERABLE SESSION\n";
        break;
      }
      AppendF(mText, "Op Number:\t%d\n", int(record.opNumber));
      Str255 time;
      time[0] = 0;
      StartNumFormatter().FormatDate(-2, record.time, time);
      AppendF(mText, "Time:\t%s\n", PStrToString(time).c_str());
      const bool goOn = Dump(record);
      // A constant is enough here: the scanner hands out a record only after its check word and
      // closing word have matched.
      AppendF(mText, "\t%s\n", "Trailer OK");
      mText += "---------------------\n";
      if (!goOn) break;
    }
    // Well-formed whatever the journal held: the end marker inside the root, then every
    // open element closed.
    OpenSession();
    mXml.WriteEmptyElement("End_Of_Session_Data");
    // Transactions still open here are closed in the XML but not added to mTransactions, so a
    // transaction cut short is not counted.
    for (; mOpenTransactions > 0; --mOpenTransactions) mXml.EndElement("dbt");
    mXml.EndElement("session");
    return mText;
  }

 private:
  // Called before each element is written, so the root exists even if the journal lacks a
  // start-session record, and a second such record doesn't open another root.
  void OpenSession() {
    if (mSessionOpen) return;
    mXml.StartElement("session");
    mSessionOpen = true;
  }

  // One record; false when the dump ends with it.
  bool Dump(const JournalRecord& record) {
    switch (record.opcode) {
      case dbop_startSession:
        AppendF(mText, "Start Session\n\tSession Ref Num:\t%d\n", int(record.sessionReference));
        // The reference is already in the text at this point, so a dump refused here still shows
        // which session the journal belongs to.
        if (record.sessionReference != mSession.sessionReference && !mSession.tolerant) return false;
        OpenSession();
        return true;
      case dbop_endSession:
        AppendF(mText, "End Session\n\tSession Ref Num:\t%d\n", int(record.sessionReference));
        return false;
      case dbop_startTransaction: {
        const char* name = TransactionKindName(record.kind);
        // Depth is printed before the increment here and after the decrement at the end record, so
        // a matching pair shows the same number, 0 for the outermost.
        AppendF(mText, "Start Transaction %s, id = %d, depth = %d\n", name ? name : "?", int(record.reference),
                mOpenTransactions);
        OpenSession();
        Str255 kind;
        CToPStr(name ? name : "", kind);
        // The writer takes attributes ahead of the element they belong to, so they must be added
        // before StartElement or WriteEmptyElement, and after OpenSession, or they would land on
        // the root.
        mXml.AddPStrAttribute("type", kind);
        mXml.AddIntAttribute("id", record.reference);
        mXml.StartElement("dbt");
        mOpenTransactions += 1;
        return true;
      }
      case dbop_endTransaction:
        // An end record with no open start closes nothing, as EndElement would otherwise have no
        // dbt to match.
        if (mOpenTransactions > 0) {
          mOpenTransactions -= 1;
          mXml.EndElement("dbt");
          // Nested transactions count once: depth going 1, 2, 1, 0 adds one, at the 0.
          if (mOpenTransactions == 0) mTransactions += 1;
        }
        AppendF(mText, "End Transaction, id = %d, depth = %d\n", int(record.reference), mOpenTransactions);
        return true;
      case dbop_addRecord:
      case dbop_modifyRecord:
        DumpImage(record);
        // The operation counts even when DumpImage could write no XML for it.
        CountLoneOperation();
        return true;
      case dbop_deleteRecord: {
        const std::string table = TableName(DumpTable(record.table));
        AppendF(mText, "Delete %s\n\tSlot:\t%d\n\tSeq:\t%d\n", table.c_str(), int(record.slot),
                int(record.sequenceNumber));
        OpenSession();
        Str255 text;
        CToPStr(table.c_str(), text);
        mXml.AddPStrAttribute("table", text);
        AddUnsignedAttribute("seq", std::uint32_t(record.sequenceNumber));
        AddUnsignedAttribute("slot", std::uint32_t(record.slot));
        mXml.WriteEmptyElement("Delete_Record");
        CountLoneOperation();
        return true;
      }
      case dbop_modifyGlobals:
        AppendF(mText, "Modify Globals\n\tOffset:\t%d\n\tSize:\t%d\n", 0, int(record.data.size()));
        OpenSession();
        mXml.WriteEmptyElement("Modify_Globals");
        CountLoneOperation();
        return true;
      default:
        return false;
    }
  }

  // An operation written outside any transaction is a database transaction of its own.
  void CountLoneOperation() {
    if (mOpenTransactions == 0) mTransactions += 1;
  }

  // The value goes through decimal text to stay unsigned: a sequence number of -1 appears as
  // 4294967295.
  void AddUnsignedAttribute(const char* name, std::uint32_t value) {
    Str255 text;
    CToPStr(std::to_string(value).c_str(), text);
    mXml.AddPStrAttribute(name, text);
  }

  // Writes the text lines first, then the XML element only if a full image can be built. Each
  // early return comes before any attribute or element is written, so the XML is never left half
  // done.
  void DumpImage(const JournalRecord& record) {
    const TableDescriptor* table = DumpTable(record.table);
    const bool added = record.opcode == dbop_addRecord;
    AppendF(mText, "%s %s\n\tSlot:\t%d\n\tSeq:\t%d\n", added ? "Add" : "Modify", TableName(table).c_str(),
            int(record.slot), int(record.sequenceNumber));
    if (!added) mText += "\tOffset:\t0\n";
    AppendF(mText, "\tSize:\t%d\n", int(record.data.size()));
    if (!table) return;
    // A packed image is unpacked; a fixed-slot image is the record data.
    std::vector<unsigned char> image(std::size_t(table->RecordLength()), 0);
    if (IsSoundPackedRecord(record.data.data(), record.data.size())) {
      if (!UnpackRecord(*table, record.data.data(), image.data(), image.size())) return;
    } else if (record.data.size() + kRecordHeaderBytes >= image.size()) {
      // Fixed-slot data lacks the record header, so it is copied in behind kRecordHeaderBytes zero
      // bytes. Journal data is counted in 16-bit words, so it may run past an odd record length;
      // the surplus is dropped, and data too short for the table is skipped.
      std::copy(record.data.begin(), record.data.begin() + std::ptrdiff_t(image.size() - kRecordHeaderBytes),
                image.begin() + kRecordHeaderBytes);
    } else {
      return;
    }
    OpenSession();
    AddUnsignedAttribute("seq", std::uint32_t(record.sequenceNumber));
    AddUnsignedAttribute("slot", std::uint32_t(record.slot));
    const std::string name = XMLElementName(table->name);
    mXml.StartElement(name.c_str());
    WriteRecordXML(mXml, *table, image.data(), nullptr, 0, 0);
    mXml.EndElement(name.c_str());
  }

  CSession& mSession;
  XMLWriter& mXml;
  std::string mText;
  std::int32_t mTransactions = 0;
  bool mSessionOpen = false;
  // Current nesting depth, equal to the number of dbt elements open in the XML.
  int mOpenTransactions = 0;
};

}  // namespace

bool DumpSession(CSession& session, std::int32_t* transactions) {
  std::string xmlPath = session.dumpOutputPath;
  if (xmlPath.empty()) xmlPath = FolderOf(DocumentFileSpec.path) + "/session_dump.xml";
  const std::string textPath = FolderOf(xmlPath) + "/session.text";

  // Both files are written beside their paths and put in place whole
  // (destination_file.h): a link or device at either is refused and left as it is.
  CDestinationFile xmlDestination(xmlPath);
  CTextFile* xmlFile = new CTextFile();
  // The order matters: Begin must succeed before NewPath is used, and the first failure skips the
  // remaining steps. *transactions is then left untouched.
  if (xmlDestination.Begin() != noErr || xmlFile->SetPath(xmlDestination.NewPath().c_str()) != noErr ||
      xmlFile->Open(GENERIC_READ | GENERIC_WRITE) != noErr) {
    LogMessage("[ERROR] print session failed ro create file");
    xmlFile->Dispose();
    return false;
  }
  std::string text;
  {
    // The inner scope destroys the writer before the file it writes to is closed.
    XMLWriter xml(xmlFile, true);
    CDumper dumper(session, xml);
    text = dumper.Run();
    if (transactions) *transactions = dumper.Transactions();
  }
  // Commit runs only after a successful Close, so a file that failed to close is not put in place.
  const bool written = xmlFile->Close() == noErr && xmlDestination.Commit() == noErr;
  xmlFile->Dispose();

  // The text is attempted even if the XML failed; the result is true only when both succeeded.
  const bool made = WriteWholeDestination(textPath, text) == noErr;
  if (!made) LogMessage("[ERROR] print session failed ro create file");
  return written && made;
}

std::int32_t DumpSessionFile(const char* sessionPath, const char* outputPath) {
  CSession* session = new CSession();
  session->SetPath(sessionPath);
  const OSErr error = session->Open(GENERIC_READ);
  if (error != noErr) {
    session->Dispose();
    return error;
  }
  session->dumpOutputPath = outputPath;
  // No session reference is known for a journal opened by path, so a start-session record with any
  // reference is accepted.
  session->tolerant = 1;
  std::int32_t transactions = 0;
  // A dump that could not be written whole is an error, not a count.
  const bool written = DumpSession(*session, &transactions);
  session->Dispose();
  // Zero is a valid count, as for an empty journal, so failure needs a negative code.
  return written ? transactions : OSErr(ioErr);
}

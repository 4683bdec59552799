/*
 * Imports an XML file in two passes over the same bytes. The first pass parses to the end and
 * notes the root element, so a malformed file is turned away before a record is touched. A root of
 * document goes to the whole-document loader; another root goes to a reader that tracks the open
 * elements on a stack and gathers one table element's records in memory. When that element closes,
 * its records become tab text and run through the table's own importer, whose counts are added to
 * the shared result. A structural error stops the reader, but tables closed before it have already
 * been run.
 */
#include "import/xml_import.h"

#include <expat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documents/document_dump_load.h"
#include "documents/document_hooks.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "import/fixed_layout_import.h"
#include "import/import_map.h"
#include "import/table_importers.h"
#include "import/transaction_importer.h"
#include "import/xml_install.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/field_codec.h"
#include "storage/file_system.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/text_file_memory.h"

namespace {

constexpr std::size_t kChunk = 2048;
// Table and field names are cut to this many bytes before lookup, which also keeps them within a
// Str255.
constexpr std::size_t kNameMax = 32;
// A field's text beyond this is dropped (the longest field holds 1,024 bytes).
constexpr std::size_t kFieldTextMax = 4096;
constexpr std::int16_t kDetailNetField = 12;  // Detail.Debit, "Detail.Net" in imports
// Stands for a line break inside a cell, where a real one would end the row.
constexpr unsigned char kVerticalTabByte = 0x0B;
// Separates the values of successive detail lines within one cell.
constexpr unsigned char kGroupSeparator = 0x1D;

// ---- Reading the file ----

// Feeds the file to the parser from its start in pieces of 2048 bytes; false when the
// parser refused a piece (the error is the parser's).
bool FeedFile(CTextFile& file, XML_Parser parser) {
  std::uint32_t length = 0;
  file.GetEOF(&length);
  file.SetMark(0, 0);
  char buffer[kChunk];
  std::uint32_t at = 0;
  // The body runs at least once, so an empty file still reaches the parser as a final piece of no
  // bytes and is refused as having no root element. A file of 5000 bytes goes in as 2048, 2048 and
  // 904, the last one marked final.
  do {
    const std::uint32_t piece = std::min<std::uint32_t>(kChunk, length - at);
    if (piece > 0 && file.ReadSome(buffer, piece) != noErr) return false;
    at += piece;
    if (XML_Parse(parser, buffer, int(piece), at >= length) != XML_STATUS_OK) return false;
  } while (at < length);
  return true;
}

void XMLCALL RefuseEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
  // XML_FALSE makes the stop final: the running XML_Parse call fails with XML_ERROR_ABORTED, which
  // FeedFile passes on as false.
  XML_StopParser(static_cast<XML_Parser>(data), XML_FALSE);
}

// A parser that reads no external entities and refuses entity declarations; its handlers
// get the parser (the user data through XML_GetUserData).
XML_Parser NewSafeParser(void* userData) {
  // Naming the encoding here overrides the one in the file's own XML declaration.
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, userData);
  // RefuseEntity needs the parser itself in order to stop it, so handlers are given the parser
  // rather than userData. A handler that casts its argument straight to the user data would read
  // the wrong object.
  XML_UseParserAsHandlerArg(parser);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetEntityDeclHandler(parser, &RefuseEntity);
  return parser;
}

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using OwnedParser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree>;

void XMLCALL NoteRoot(void* data, const XML_Char* name, const XML_Char**) {
  auto* root = static_cast<std::string*>(XML_GetUserData(static_cast<XML_Parser>(data)));
  // Called for each start tag, but the name is empty only at the first, so the root element's name
  // is the one kept.
  if (root->empty()) *root = name;
}

// The first pass: whether the file is well-formed XML, and its root element's name.
bool CheckWellFormed(CTextFile& file, std::string& root) {
  OwnedParser parser(NewSafeParser(&root));
  XML_SetStartElementHandler(parser.get(), &NoteRoot);
  if (FeedFile(file, parser.get())) return true;
  const XML_Error code = XML_GetErrorCode(parser.get());
  // In this pass only RefuseEntity stops the parser, so an aborted parse can be reported as an
  // entity declaration.
  LogMessage("[ERROR] xml error %s at line %d",
             code == XML_ERROR_ABORTED ? "entity declarations are not read" : XML_ErrorString(code),
             int(XML_GetCurrentLineNumber(parser.get())));
  return false;
}

// ---- The records of one table element ----

struct XMLField {
  // The index within the record's table, or within the sub-table when the field belongs to a
  // sub-record.
  std::int16_t field = 0;
  std::string text;
  bool workItOut = false;
};

struct XMLRecord {
  // The file line of the record's start tag, handed to the importer as the source line of the row
  // made from it.
  std::uint32_t line = 0;
  std::vector<XMLField> fields;
  std::vector<XMLRecord> subRecords;
};

bool FlagAttribute(const XML_Char** attributes, const char* name) {
  // Expat gives attributes as alternating names and values ended by a null, hence the step of two.
  // The value must be exactly "true"; "TRUE" or "1" counts as false.
  for (const XML_Char** a = attributes; a && *a; a += 2)
    if (std::string(a[0]) == name) return std::string(a[1]) == "true";
  return false;
}

std::int16_t TableNamed(const std::string& name) {
  Str255 p;
  StringToPStr(name.substr(0, kNameMax), p);
  return FindTableByName(p);
}

std::int16_t FieldNamed(std::int16_t table, const std::string& name) {
  Str255 p;
  StringToPStr(name.substr(0, kNameMax), p);
  const std::int16_t field = FindFieldIndex(table, p);
  // Tried only after the schema lookup has failed, so a field the schema itself finds under this
  // name would win.
  if (field < 0 && table == kDetailTable && StrCaseEqual(name, "Detail.Net")) return kDetailNetField;
  return field;
}

// Fields whose carriage returns are line breaks.
bool KeepsLineBreaks(std::int16_t table, std::int16_t field) {
  if (table == kTransactionTable && (field == 13 || field == 43 || field == 44)) return true;
  if (table == kDetailTable && field == 14) return true;
  const TableDescriptor* descriptor = SchemaTable(table);
  // Beyond the fixed cases above, the schema decides: a text field flagged as multi-line. The
  // count is tested before the descriptor's array is indexed.
  return descriptor && field < descriptor->fieldCount && descriptor->fields[field].type == kTextField &&
         (descriptor->fields[field].flags & kFieldMultiLine) != 0;
}

// A field's text as one cell of tab text: line breaks as VT where they are kept, tabs,
// sub-field separators and other control bytes as blanks.
std::string CellText(const std::string& text) {
  std::string cell;
  cell.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // EndField has already blanked the carriage returns of fields that do not keep line breaks, so
    // one found here is a real break. A tab or line feed left in would shift the columns or split
    // the row: "a", tab, "b", CR, "c" becomes "a b", VT, "c".
    if (byte == '\r') {
      cell += char(kVerticalTabByte);
    } else {
      cell += byte < 32 ? ' ' : c;
    }
  }
  return cell;
}

// Tries the same two factories as TableElement::Import, so a table accepted when its element opens
// has an importer when it closes. Both objects are made just for the test.
bool HasXMLImporter(std::int16_t table) {
  Owned<CImport> mapped(NewMappedImporter(table));
  Owned<CFixedLayoutImport> fixed(NewFixedLayoutImporter(table));
  return mapped || fixed;
}

// The code of the record of table whose SequenceNumber the text holds ("" when none).
std::string CodeOfSequence(std::int16_t table, std::int16_t codeField, const std::string& sequence) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(sequence.c_str(), &end, 10);
  // The whole text must be a number other than zero: "42" is searched for, while "42x", "0" and an
  // empty text give "".
  if (sequence.empty() || *end != 0 || number == 0) return {};
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->Search(kSearchNew, 1, kRelationEqual, std::intptr_t(number));
  if (record->Selection()->Count() != 1 || !record->LoadAt(0)) return {};
  Str255 code;
  record->GetFieldText(codeField, code);
  return PStrToString(code);
}

// Holds one table element's options and records until its end tag, when Import turns them into a
// source text and runs the importer. Nothing reaches the importer while records are still being
// read.
class TableElement {
 public:
  TableElement(std::int16_t table, std::map<std::string, std::string> options)
      : mTable(table), mOptions(std::move(options)) {}

  std::int16_t Table() const { return mTable; }
  // The table the record elements name (transactions for Payments).
  std::int16_t RecordTable() const { return mTable == kPaymentsTable ? std::int16_t(kTransactionTable) : mTable; }
  // The table of the records inside a subfile element, or -1 when the table has none; the reader
  // then ignores the subfile and all it holds. For payments the record elements are transactions
  // and the sub-records are payments.
  std::int16_t SubTable() const {
    if (mTable == kTransactionTable) return kDetailTable;
    return mTable == kPaymentsTable ? std::int16_t(kPaymentsTable) : std::int16_t(-1);
  }
  std::vector<XMLRecord>& Records() { return mRecords; }
  void Refuse() { ++mRefused; }

  // Hands the records to the table's importer; adds its counts to result.
  void Import(ImportResult& result) {
    // One refusal keeps the whole table out, including its good records, because they are run as a
    // single source.
    if (mRefused > 0) {
      LogMessage("[ERROR] %d record(s) of %s were refused; the table is not imported", int(mRefused),
                 PStrToString(SchemaTable(mTable)->name).c_str());
      result.errors += mRefused;
      return;
    }
    if (mRecords.empty()) return;
    ImportResult run;
    // The option can narrow a run to a check but cannot turn a check into an import: both sides
    // must allow it. Without the option the text is empty, which is not "false", so the import
    // goes ahead.
    run.importAfterCheck = result.importAfterCheck && Option("do_import") != "false";
    // These two objects last until the function returns and so cover the whole importer run below.
    StInvariantDates dates;
    StInvariantNumbers numbers;
    // The fixed layout is preferred; the mapped importer is made only when the table has no fixed
    // one.
    if (Owned<CFixedLayoutImport> fixed{NewFixedLayoutImporter(mTable)}) {
      RunFixed(*fixed, run);
    } else if (Owned<CImport> mapped{NewMappedImporter(mTable)}) {
      RunMapped(*mapped, run);
    }
    result.errors += run.errors;
    result.created += run.created;
    result.updated += run.updated;
    // A run that set no number leaves the one from an earlier table in place.
    if (run.nextSequence != 0) result.nextSequence = run.nextSequence;
  }

 private:
  // Attribute names match whatever their case. If two differ only in case, the first in the map's
  // order is taken, and an absent option gives "".
  std::string Option(const std::string& name) const {
    for (const auto& [key, value] : mOptions)
      if (StrCaseEqual(key, name)) return value;
    return {};
  }
  bool Flag(const std::string& name) const { return Option(name) == "true"; }

  static void Run(CImport& importer, std::vector<std::uint32_t> lines, ImportResult& run) {
    importer.SetSourceLines(std::move(lines));
    importer.Run(run);
  }

  // Writes one row per record with a cell for each of the importer's columns, in its order and
  // without a heading row. A column the record lacks becomes an empty cell, so later ones keep
  // their place: with three columns and only the second given as B, the row is tab, B, tab.
  void RunFixed(CFixedLayoutImport& importer, ImportResult& run) {
    const FixedColumns columns = importer.Columns();
    std::string text;
    std::vector<std::uint32_t> lines;
    for (const XMLRecord& record : mRecords) {
      for (std::size_t c = 0; c < columns.fields.size(); ++c) {
        std::string value;
        // The loop does not stop at a match, so the last value wins when a field is given twice.
        for (const XMLField& field : record.fields)
          if (field.field == columns.fields[c]) value = field.text;
        // The XML names the parent by its sequence number, while the importer's first column takes
        // the parent's code. A number that finds no single record leaves the cell empty.
        if (c == 0 && columns.parentTable >= 0)
          value = CodeOfSequence(columns.parentTable, columns.parentCodeField, value);
        if (c > 0) text += '\t';
        for (const char ch : value) text += static_cast<unsigned char>(ch) < 32 ? ' ' : ch;
      }
      text += '\n';
      lines.push_back(record.line);
    }
    Owned<CMemTextFile> source(NewSource(text));
    importer.OpenFixedLayout(source.get());
    Run(importer, std::move(lines), run);
  }

  // Builds an import map and a matching text from the fields the records actually use. The map's
  // column entries, the heading row and the cells of each row all follow the order of columns;
  // changing one alone would put values into the wrong fields.
  void RunMapped(CImport& importer, ImportResult& run) {
    // Columns in the order the records first give them; detail fields as detail line 1,
    // the values of a transaction's detail lines joined by GS.
    struct Column {
      std::int16_t table;
      std::int16_t field;
    };
    std::vector<Column> columns;
    std::vector<Column> workedOut;
    // Adds a table and field pair once, however many records give it. The lists are short, so a
    // plain search does.
    auto note = [](std::vector<Column>& list, std::int16_t table, std::int16_t field) {
      for (const Column& c : list)
        if (c.table == table && c.field == field) return;
      list.push_back({table, field});
    };
    for (const XMLRecord& record : mRecords) {
      for (const XMLField& field : record.fields)
        note(field.workItOut ? workedOut : columns, RecordTable(), field.field);
      for (const XMLRecord& sub : record.subRecords)
        for (const XMLField& field : sub.fields) note(field.workItOut ? workedOut : columns, SubTable(), field.field);
    }
    CMapList map;
    map.table = mTable;
    map.format = kFormatTabsWithNames;
    std::string text;
    for (const Column& c : columns) {
      map.entries.push_back(
          {c.table, c.field, std::int16_t(c.table == RecordTable() ? 0 : 1), kMapFromColumn, 0, std::nullopt});
      text += PStrToString(SchemaTable(c.table)->fields[c.field].name) + '\t';
    }
    // Worked-out fields get a map entry but no column, so they are added after the column entries
    // and their text is left out of the rows.
    for (const Column& c : workedOut)
      map.entries.push_back(
          {c.table, c.field, std::int16_t(c.table == RecordTable() ? 0 : 1), kMapWorkItOut, 0, std::nullopt});
    text += '\n';
    SetMapOptions(map);
    std::vector<std::uint32_t> lines;
    for (const XMLRecord& record : mRecords) {
      for (const Column& c : columns) {
        if (c.table == RecordTable()) {
          for (const XMLField& field : record.fields)
            if (field.field == c.field && !field.workItOut) text += CellText(field.text);
        } else {
          // A separator is written even when a sub-record lacks the field, so the nth value
          // belongs to the nth line in each detail column. Three lines of which the second has no
          // value give "4000", GS, GS, "4200".
          for (std::size_t s = 0; s < record.subRecords.size(); ++s) {
            if (s > 0) text += char(kGroupSeparator);
            for (const XMLField& field : record.subRecords[s].fields)
              if (field.field == c.field && !field.workItOut) text += CellText(field.text);
          }
        }
        // The tab follows the last cell too, just as in the heading row, so both have the same
        // number of cells.
        text += '\t';
      }
      text += '\n';
      // One number per data row; the heading row has none.
      lines.push_back(record.line);
    }
    // The cast relies on NewMappedImporter answering a CImportTrn for the transaction table.
    auto* transactions = mTable == kTransactionTable ? static_cast<CImportTrn*>(&importer) : nullptr;
    if (transactions) {
      // update replaces the transaction seqnum; with discard only an unposted one; discard
      // alone imports and deletes again.
      const bool update = Flag("update"), discard = Flag("discard");
      transactions->SetPostAfterImport(Flag("post"));
      // Zero means no replacement. With update set, StartTable has already made sure that seqnum
      // is a number other than zero. When update and discard are both given, discard goes with the
      // replacement and the plain discard below stays off.
      transactions->SetReplacement(update ? std::uint32_t(std::strtoul(Option("seqnum").c_str(), nullptr, 10)) : 0,
                                   discard);
      transactions->SetDiscardAfterImport(discard && !update);
    }
    HandOverImportMap(map);
    Owned<CMemTextFile> source(NewSource(text));
    importer.OpenSource(source.get());
    Run(importer, std::move(lines), run);
    // The refusal is known only after the run and is not in its counts, so it is logged and added
    // as one error.
    if (transactions && !transactions->ReplacementRefusal().empty()) {
      LogMessage("[ERROR] %s", transactions->ReplacementRefusal().c_str());
      ++run.errors;
    }
  }

  void SetMapOptions(CMapList& map) const {
    struct Named {
      const char* option;
      std::uint16_t bit;
    };
    static constexpr Named kFlags[] = {{"update", kMapUpdateIfExists},
                                       {"create_names", kMapCreateNames},
                                       {"create_jobs", kMapCreateJobs},
                                       {"negate_in", kMapReceiptsNegative},
                                       {"negate_out", kMapPaymentsNegative},
                                       {"sell_prices_tax_inclusive", kMapPricesInclusive}};
    for (const Named& named : kFlags)
      if (Flag(named.option)) map.options |= named.bit;
    const std::string tolerance = Option("rounding_tolerance");
    // The value is held to the range of a byte before the cast drops its fraction: "2.7" gives 2
    // and "300" gives 255. Without the option the map keeps its default.
    if (!tolerance.empty()) map.roundingTolerance = std::uint8_t(std::clamp(std::atof(tolerance.c_str()), 0.0, 255.0));
  }

  static CMemTextFile* NewSource(const std::string& text) {
    auto* file = new CMemTextFile;
    Handle copy = nullptr;
    // PtrToHand copies the bytes into a new handle, so the source does not depend on the caller's
    // string.
    PtrToHand(text.data(), &copy, std::int32_t(text.size()));
    file->SetHandle(copy);
    return file;
  }

  std::int16_t mTable;
  std::map<std::string, std::string> mOptions;
  std::vector<XMLRecord> mRecords;
  std::int32_t mRefused = 0;
};

// ---- The second pass: the elements of an import file ----

class XMLImportReader {
 public:
  // Follows the file with one frame per open element: Start picks the new frame's kind from its
  // parent's kind, and End pops it and finishes what it stood for. Until the reader is stopped
  // each start pushes exactly one frame, which keeps the two in step.
  XMLImportReader(ImportResult& result, bool bareTable) : mResult(result), mBareTable(bareTable) {}

  bool Read(CTextFile& file) {
    OwnedParser parser(NewSafeParser(this));
    mParser = parser.get();
    XML_SetElementHandler(mParser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(mParser, &OnText);
    const bool read = FeedFile(file, mParser);
    // Line needs the parser, so it may be called only from within a handler.
    mParser = nullptr;
    return read;
  }

 private:
  enum class Kind {
    kOuter, kImport, kTable, kRecord, kField, kSubfile, kSubRecord, kSubField, kInstall, kInstallItem, kIgnore
  };
  struct Frame {
    Kind kind;
    // Set for elements marked system and handed down to what lies inside them; such records and
    // fields are not imported.
    bool system = false;
  };

  static XMLImportReader* Of(void* parser) {
    return static_cast<XMLImportReader*>(XML_GetUserData(static_cast<XML_Parser>(parser)));
  }
  static void XMLCALL OnStart(void* parser, const XML_Char* name, const XML_Char** attributes) {
    Of(parser)->Start(name, attributes);
  }
  static void XMLCALL OnEnd(void* parser, const XML_Char*) { Of(parser)->End(); }
  static void XMLCALL OnText(void* parser, const XML_Char* bytes, int count) {
    XMLImportReader* reader = Of(parser);
    if (reader->mStopped || reader->mFrames.empty()) return;
    const Kind kind = reader->mFrames.back().kind;
    if (kind == Kind::kInstallItem && reader->mInstaller) reader->mInstaller->Text(bytes, std::size_t(count));
    // Expat may deliver one text in several calls, so the pieces are appended. At 4090 bytes held,
    // a piece of 10 adds its first 6 and later pieces add nothing.
    if ((kind == Kind::kField || kind == Kind::kSubField) && reader->mText.size() < kFieldTextMax)
      reader->mText.append(bytes, std::min<std::size_t>(std::size_t(count), kFieldTextMax - reader->mText.size()));
  }

  std::uint32_t Line() const { return std::uint32_t(XML_GetCurrentLineNumber(mParser)); }

  // A structural error: logged and counted; no further element is looked at.
  void Stop(const char* what) {
    LogMessage("[ERROR] Line %d: %s", int(Line()), what);
    ++mResult.errors;
    // Parsing still runs to the end, with Start, End and OnText returning at once. Read therefore
    // answers true after such an error, and the error count is what tells of it. The records of
    // the open table are dropped unimported.
    mStopped = true;
    mTableElement.reset();
  }

  void Start(const std::string& name, const XML_Char** attributes) {
    if (mStopped) return;
    const Kind parent = mFrames.empty() ? Kind::kOuter : mFrames.back().kind;
    switch (parent) {
      case Kind::kOuter:
        // A table without an import element around it is taken only as the root.
        if (mFrames.empty() && mBareTable && name == "table") return StartTable(attributes);
        if (name == "import") return Push(Kind::kImport);
        if (name == "install") return StartInstall();
        // An unknown element keeps the outer kind, so an import or install element is found at any
        // depth inside it.
        return Push(Kind::kOuter);
      case Kind::kInstall: {
        XMLAttributes list;
        for (const XML_Char** a = attributes; a && *a; a += 2) list.emplace_back(a[0], a[1]);
        mInstaller->Start(name, list, Line());
        // Only direct children of install reach the installer; elements inside those fall to the
        // default case and are ignored.
        return Push(Kind::kInstallItem);
      }
      case Kind::kImport:
        if (name == "table") return StartTable(attributes);
        return Push(Kind::kImport);
      case Kind::kTable:
      case Kind::kSubfile: {
        const bool sub = parent == Kind::kSubfile;
        const std::int16_t expected = sub ? mTableElement->SubTable() : mTableElement->RecordTable();
        // The tables are compared rather than the names, so the element must name the table
        // expected at this level. Anything else ends the import.
        if (TableNamed(name) != expected) {
          LogMessage("[ERROR] expected recordname element %s", name.substr(0, kNameMax).c_str());
          return Stop("expected recordname element");
        }
        const bool system = FlagAttribute(attributes, "system") || (sub && mFrames.back().system);
        // A system record gets no XMLRecord. That is sound because its fields inherit the mark,
        // and EndField returns on it before touching mRecord or its last sub-record.
        if (!system) {
          XMLRecord record;
          record.line = Line();
          if (sub) {
            mRecord.subRecords.push_back(std::move(record));
          } else {
            mRecord = std::move(record);
          }
        }
        return Push(sub ? Kind::kSubRecord : Kind::kRecord, system);
      }
      case Kind::kRecord:
      case Kind::kSubRecord: {
        const bool sub = parent == Kind::kSubRecord;
        const std::int16_t table = sub ? mTableElement->SubTable() : mTableElement->RecordTable();
        if (!sub && name == "subfile") {
          if (mTableElement->SubTable() < 0) return Push(Kind::kIgnore);
          return Push(Kind::kSubfile, mFrames.back().system);
        }
        // One set of field members is enough, since an element inside a field is ignored and
        // cannot start another field.
        mField = FieldNamed(table, name);
        if (mField < 0) return Stop("expected fieldname element or <subfile>");
        mText.clear();
        mCalculated = FlagAttribute(attributes, "calculated");
        mWorkItOut = FlagAttribute(attributes, "work-it-out");
        return Push(sub ? Kind::kSubField : Kind::kField, mFrames.back().system || FlagAttribute(attributes, "system"));
      }
      default:
        return Push(Kind::kIgnore);
    }
  }

  void End() {
    if (mStopped || mFrames.empty()) return;
    const Frame frame = mFrames.back();
    mFrames.pop_back();
    switch (frame.kind) {
      case Kind::kTable:
        if (mTableElement) mTableElement->Import(mResult);
        mTableElement.reset();
        break;
      case Kind::kRecord:
        // The record joins the table only at its end tag, when its fields and sub-records are
        // complete. The member is then reset, as a moved-from record has no dependable content.
        if (!frame.system) mTableElement->Records().push_back(std::move(mRecord));
        mRecord = XMLRecord();
        break;
      case Kind::kField:
      case Kind::kSubField:
        EndField(frame.kind == Kind::kSubField, frame.system);
        break;
      case Kind::kInstallItem:
        mInstaller->End();
        break;
      case Kind::kInstall:
        mInstaller.reset();
        break;
      default:
        break;
    }
  }

  void Push(Kind kind, bool system = false) { mFrames.push_back({kind, system}); }

  void StartTable(const XML_Char** attributes) {
    // A client of a server has no local document but may still import tables.
    if (!LocalDocumentIsOpen() && !DocumentHooks().IsServerClient()) return Stop("cannot import data with no document open");
    std::string name;
    std::map<std::string, std::string> options;
    for (const XML_Char** a = attributes; a && *a; a += 2) {
      if (std::string(a[0]) == "name") {
        name = a[1];
      } else {
        options[a[0]] = a[1];
      }
    }
    const std::int16_t table = TableNamed(name);
    // Refused at the start tag, before any of the table's records is gathered.
    if (table < 0 || !HasXMLImporter(table)) return Stop("cannot import unknown table");
    if (table == kTransactionTable)
      for (const auto& [key, value] : options)
        if (StrCaseEqual(key, "update") && value == "true") {
          const auto seqnum = std::find_if(options.begin(), options.end(),
                                           [](const auto& option) { return StrCaseEqual(option.first, "seqnum"); });
          // The first matching attribute is used, as in Option, so the number tested here is the
          // one RunMapped later reads.
          if (seqnum == options.end() || std::strtoul(seqnum->second.c_str(), nullptr, 10) == 0)
            return Stop("update needs the seqnum of the transaction to replace");
        }
    mTableElement = std::make_unique<TableElement>(table, std::move(options));
    Push(Kind::kTable);
  }

  void StartInstall() {
    mInstaller = std::make_unique<CXMLInstaller>(mResult);
    Push(Kind::kInstall);
  }

  void EndField(bool sub, bool system) {
    const std::int16_t table = sub ? mTableElement->SubTable() : mTableElement->RecordTable();
    // Header fields are skipped without a message, and the record keeps its other fields.
    if (mField < kRecordHeaderFields) return;
    if (system) {
      LogMessage("[ERROR] Line %d: field not importable", int(Line()));
      return;
    }
    if (!IsFieldImportable(table, mField)) {
      LogMessage("[ERROR] Line %d: Invalid field name or field cannot be imported", int(Line()));
      // The field alone is left out: the record is still imported, and the error count does not
      // change.
      return;
    }
    if (mCalculated) {
      // Expressions of a file's author are not run by an import of records.
      LogMessage("[ERROR] Line %d: error in expression: %s", int(Line()), mText.c_str());
      // Unlike the cases above, a calculated field keeps the whole table from being imported.
      mTableElement->Refuse();
      return;
    }
    const bool lineBreaks = KeepsLineBreaks(table, mField);
    std::string text;
    for (std::size_t i = 0; i < mText.size(); ++i) {
      const auto byte = static_cast<unsigned char>(mText[i]);
      // Control bytes become blanks, except a carriage return in a field that keeps line breaks.
      // Expat turns the file's own line ends into line feeds, so a carriage return comes from a
      // character reference and a wrapped line joins up with a blank.
      text += byte < 32 && !(byte == '\r' && lineBreaks) ? ' ' : mText[i];
    }
    // The last sub-record is the open one: Start added it, and system fields, which may have none,
    // have returned above.
    XMLRecord& record = sub ? mRecord.subRecords.back() : mRecord;
    record.fields.push_back({mField, std::move(text), mWorkItOut});
  }

  ImportResult& mResult;
  bool mBareTable;
  XML_Parser mParser = nullptr;
  std::vector<Frame> mFrames;
  std::unique_ptr<TableElement> mTableElement;
  std::unique_ptr<CXMLInstaller> mInstaller;
  XMLRecord mRecord;
  std::int16_t mField = -1;
  std::string mText;
  bool mCalculated = false;
  bool mWorkItOut = false;
  bool mStopped = false;
};

// ---- Whole-document dumps ----

std::int32_t CountOf(std::int16_t table) {
  Owned<CSelection> all(NewSelection(table));
  all->SelectAll();
  return all->Count();
}

// Makes its checks first, then reads the whole file into memory and hands it to the dump loader in
// one piece. Each failure adds one error and returns false.
bool LoadDocumentDump(CTextFile& file, ImportResult& result) {
  if (!gFileSys) {
    LogMessage("[ERROR] a whole-document dump is read only into a local document");
    ++result.errors;
    return false;
  }
  if (!RecordPrivilegeCheck(kImportingPrivilege, true) || DocumentHooks().IsReadOnly()) {
    LogMessage("[ERROR] this user may not import into the document");
    ++result.errors;
    return false;
  }
  // A dump replaces whole tables: it is read only into a document made to take it.
  for (const std::int16_t table : {kTransactionTable, kNameTable, kProductTable})
    if (CountOf(table) > 0) {
      LogMessage("[ERROR] a whole-document dump is read only into a new document without transactions, names or items");
      ++result.errors;
      return false;
    }
  std::uint32_t length = 0;
  file.GetEOF(&length);
  std::string bytes(length, '\0');
  file.SetMark(0, 0);
  if (length > 0 && file.ReadSome(bytes.data(), length) != noErr) {
    ++result.errors;
    return false;
  }
  if (!LoadXMLDumpBytes(bytes.data(), bytes.size())) {
    ++result.errors;
    return false;
  }
  // Done after the load, so that the periods and year names are worked out with the dump in place.
  gGlobal->EncodePeriods();
  if (gPeriods) gPeriods->LoadYearNames();
  // Counts what the tables hold after the load, including records that were there before it.
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) result.created += CountOf(table);
  NameServices().NotifyTablesChanged(1001, -1, -1);
  return true;
}

}  // namespace

bool ImportXMLFile(CTextFile& file, ImportResult& result) {
  std::string root;
  // This pass has to come first: the second imports each table as its element closes, so a syntax
  // error found then would come after earlier tables had been written.
  if (!CheckWellFormed(file, root)) {
    ++result.errors;
    return false;
  }
  if (root == "document") {
    // A check reads nothing into the document.
    if (!result.importAfterCheck) return true;
    return LoadDocumentDump(file, result);
  }
  XMLImportReader reader(result, root == "table");
  const bool read = reader.Read(file);
  file.SetMark(0, 0);
  // A false answer means the parse itself failed. Structural errors and importers' errors are
  // already counted in result, so a caller must look at the count as well as the answer.
  if (!read) ++result.errors;
  return read;
}

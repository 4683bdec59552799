// The reader of the whole-document XML dump: takes the dump's bytes in pieces and hands
// what it recognises to a sink as typed events, one per value. The document loader
// (document_dump_load.h) is the sink that fills a new document; tests and the fuzz target
// use their own. The element layout it reads:
//
// | element (parent)                          | event                                        |
// |-------------------------------------------|----------------------------------------------|
// | "xml_version" (meta)                      | Version(text)                                |
// | any item of a group (gen_data/<group>)    | GeneralItem(group, position, text)           |
// | field element (company_data)              | CompanyField(element name, text)             |
// | counts and arrays (period_data)           | PeriodValue(name, position, text)            |
// | "blob" (blob_data)                        | Blob(type, id, bytes of its "data" hex)      |
// | "records" (table), after "file_num"       | BeginRecords(table) ... EndRecords()         |
// | "record" (records)                        | BeginRecord() ... EndRecord()                |
// | field element (record)                    | RecordField(reference, text)                 |
//
// A record's field element is "_N" (field N), "f" or "field" with an attribute "n" or
// "name" (a field name or "_N"), or any other element, which names the field by its name
// without regard to case. A field element with the attribute hex="1" carries its bytes as
// hexadecimal (texts that XML cannot hold: control characters, trailing blanks). Every
// other element and attribute is ignored. Nesting, text lengths and blob sizes are
// bounded; malformed XML, bad hexadecimal and broken bounds end the read with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The groups of the general data, in dump order.
enum class DumpGroup : std::uint8_t { kLongs, kShorts, kBooleans, kChars, kDoubles, kStrings };

// A record field as the dump names it: by number (number >= 0) or by name.
struct DumpFieldRef {
  std::int16_t number = -1;
  std::string name;
};

// What the reader found. Every operation has a neutral default; a sink that cannot take a
// value returns false from the bool operations to stop the read with an error.
class MDumpSink {
 public:
  virtual ~MDumpSink() = default;
  virtual void Version(const std::string& text) { (void)text; }
  virtual void GeneralItem(DumpGroup group, std::int32_t position, const std::string& text) {
    (void)group, (void)position, (void)text;
  }
  virtual void CompanyField(const std::string& element, const std::string& text) { (void)element, (void)text; }
  // Counts ("numPeriods" ...) at position 0; array items ("period_names" ...) by position.
  virtual void PeriodValue(const std::string& name, std::int32_t position, const std::string& text) {
    (void)name, (void)position, (void)text;
  }
  virtual bool Blob(std::int32_t type, std::int16_t id, const std::vector<unsigned char>& data) {
    (void)type, (void)id, (void)data;
    return true;
  }
  virtual bool BeginRecords(std::int16_t table) {
    (void)table;
    return true;
  }
  virtual void BeginRecord() {}
  virtual void RecordField(const DumpFieldRef& field, const std::string& value) { (void)field, (void)value; }
  virtual bool EndRecord() { return true; }
  virtual bool EndRecords() { return true; }
};

// Bounds of what one dump may hold.
constexpr int kDumpMaxDepth = 16;
constexpr std::size_t kDumpMaxText = 64u << 20;  // one element's text (a blob's hex)

// One read of one dump. Feed the pieces in order, the last with last set. Main thread.
class CDocumentDumpReader {
 public:
  explicit CDocumentDumpReader(MDumpSink& sink);
  ~CDocumentDumpReader();
  CDocumentDumpReader(const CDocumentDumpReader&) = delete;
  CDocumentDumpReader& operator=(const CDocumentDumpReader&) = delete;

  // False once the XML is malformed, a bound is broken or the sink refused a value; the
  // error and the line are then set and later pieces are refused.
  bool Feed(const char* bytes, std::size_t count, bool last);
  // The XML reader's error code (or kDumpContentError for the dump's own checks) and the
  // line it was met on.
  std::int32_t ErrorCode() const;
  std::int32_t ErrorLine() const;

  struct State;

 private:
  std::unique_ptr<State> mState;
};

// The error code of a dump whose XML is well-formed but whose content breaks the layout.
constexpr std::int32_t kDumpContentError = 1000;

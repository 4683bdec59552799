// The schema: the compiled table definitions a database is made with (tables of typed
// fields, their offsets, keys and links) and the lookups by table and field that the
// storage engine needs. The record model supplies the document schema behind this
// interface; storage code reaches it through gCurrentSchema or the one it was made with.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

// The type of a field's stored value (widths in parentheses are the usual lengths).
enum FieldType : std::int16_t {
  kLongField = 1,       // 32-bit integer (4)
  kDateField = 2,       // unsigned 32-bit seconds since 1904, midnight; 0 none (4)
  kDateTimeField = 3,   // unsigned 32-bit seconds since 1904; 0 none (4)
  kFourCharField = 4,   // 32-bit code, first character in the high byte (4)
  kShortField = 5,      // 16-bit integer (2)
  kTwoCharField = 6,    // 16-bit code, first character in the high byte (2)
  kMoneyField = 7,      // Money48: signed 16-bit high part, unsigned 32-bit low part (6)
  kDoubleField = 8,     // IEEE double (8)
  kBooleanField = 9,    // 16-bit, 0 false (2)
  kFloatField = 10,     // IEEE single (4)
  kCharField = 11,      // one byte (1)
  kTextField = 12,      // Str255 in the field; longer than 256: four 256-byte chunks
  kByteField = 13,      // 8-bit integer (1)
  kBinaryField = 14,    // raw bytes of the field's length
};

// FieldFlags bits.
constexpr std::uint16_t kFieldIndexed = 0x1;      // the field has a key index
constexpr std::uint16_t kFieldPrimary = 0x2;      // the key refuses a duplicate value
constexpr std::uint16_t kFieldUnsigned = 0x4;     // long, short and byte values unsigned
constexpr std::uint16_t kFieldParentLink = 0x8;   // holds the parent record's SequenceNumber
constexpr std::uint16_t kFieldTruncatable = 0x10; // imports may cut a value to fit
constexpr std::uint16_t kFieldHidden = 0x20;      // hidden unless in debug mode
constexpr std::uint16_t kFieldGroupable = 0x40;
constexpr std::uint16_t kFieldLongText = 0x80;    // text continues in the string space
constexpr std::uint16_t kFieldMultiLine = 0x100;
constexpr std::uint16_t kFieldMutable = 0x200;
constexpr std::uint16_t kFieldMutableIf = 0x400;
constexpr std::uint16_t kFieldScriptOnly = 0x1000;
constexpr std::uint16_t kFieldTaggedText = 0x2000;
constexpr std::uint16_t kFieldMaintained = 0x4000; // written only by the maintained-fields mode

constexpr std::uint8_t kNoKeyNumber = 255;       // keyNumber of a field without a key
constexpr std::int32_t kDefaultFieldFormat = -2; // format: the type's default number format
constexpr int kRecordHeaderFields = 4;           // Slot, SequenceNumber, LastModifiedTime, FREE
constexpr int kRecordHeaderBytes = 16;
constexpr int kLongTextChunk = 256;              // a long text field holds chunks of this size

// One field of a table. offset and keyNumber are computed by InitSchema. The members are
// ordered to pack into 24 bytes: the schemas hold over a thousand fields.
struct FieldDescriptor {
  std::int32_t format = kDefaultFieldFormat;  // number format of money, double and float
  std::int16_t offset = 0;                    // from the start of the record header
  std::int16_t type = 0;                      // FieldType
  std::int16_t length = 0;                    // bytes in the record image
  std::uint16_t flags = 0;                    // FieldFlags
  std::uint8_t group = 0;
  std::uint8_t keyNumber = kNoKeyNumber;      // 0-based among the table's indexed fields
  ConstStr255Param name = nullptr;            // interned length-prefixed name

  bool IsIndexed() const { return (flags & kFieldIndexed) != 0; }
  bool IsUnsigned() const { return (flags & kFieldUnsigned) != 0; }
  // A text field that holds a chunked long text (longer than one Str255).
  bool IsLongText() const { return type == kTextField && length > kLongTextChunk; }
};

// One table: its fields in field order. keyCount, linkField and the fields' offsets and
// key numbers are completed by InitSchema.
struct TableDescriptor {
  std::int16_t fieldCount = 0;
  std::int16_t keyCount = 0;       // fields flagged indexed
  FieldDescriptor* fields = nullptr;
  std::int16_t parentTable = -1;   // owning table of a sub-record table, -1 none
  std::int16_t linkField = 0;      // the ParentLink field, else 1 (SequenceNumber)
  ConstStr255Param name = nullptr; // interned length-prefixed name
  std::int16_t colourField = 0;    // the short field holding a colour 0..7, 0 none

  // Bytes of a record image, header included.
  std::int32_t RecordLength() const;
};

// A schema version: tableCount tables indexed by table number. keyCount is the sum of
// the tables' key counts (completed by InitSchema). Read-only once laid out.
struct SchemaDescriptor {
  std::int16_t tableCount = 0;
  std::int16_t keyCount = 0;
  TableDescriptor* tables = nullptr;
};

// Lays a schema out in place: offsets back to back from 0, key numbers of indexed fields
// in field order (255 for the others), each table's keyCount and linkField, the schema's
// keyCount. Running it twice gives the same result.
void InitSchema(SchemaDescriptor& schema);

// The schema of documents of this version, which the file system is made with; set at
// start-up by the record model (tests set it to their own). Null until then.
extern SchemaDescriptor* gCurrentSchema;
// Installs the schema of the program's documents (the record layer, at start-up).
void SetCurrentSchema(SchemaDescriptor* schema);

// A number that changes whenever a schema is laid out or the current schema is set: what
// is derived from a table's layout (a blank record) and kept holds while it stays.
std::uint64_t SchemaLayoutGeneration();

// Sets gCurrentSchema for a scope and puts the previous one back.
class StCurrentSchema {
 public:
  explicit StCurrentSchema(SchemaDescriptor* schema);
  ~StCurrentSchema();
  StCurrentSchema(const StCurrentSchema&) = delete;
  StCurrentSchema& operator=(const StCurrentSchema&) = delete;

 private:
  SchemaDescriptor* mSaved;
};

// The table's descriptor in gCurrentSchema; null for a table number outside it (or no
// schema). In line: the record accessors ask it at every field.
inline const TableDescriptor* SchemaTable(std::int16_t table) {
  if (!gCurrentSchema || table < 0 || table >= gCurrentSchema->tableCount) return nullptr;
  return &gCurrentSchema->tables[table];
}
// Its name; empty when the table or its name is missing.
std::string SchemaTableName(std::int16_t table);

// The field number of the table's colour field (a short holding 0 to 7) in
// gCurrentSchema, 0 when the table has none or is unknown.
std::int16_t TableColourField(std::int16_t table);

// The field number of the named field of a table of gCurrentSchema (ASCII letter case
// ignored), -1 when the table has no such field, the name is empty or the table is
// unknown. The name is cut to 62 bytes; in the Transaction table a name beginning with
// "Transaction." is looked up without that prefix.
std::int16_t FindFieldIndex(std::int16_t table, ConstStr255Param name);
// As FindFieldIndex, for a table of a given schema.
std::int16_t FindFieldIndexIn(const SchemaDescriptor& schema, std::int16_t table, ConstStr255Param name);

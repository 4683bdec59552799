#include "export/xml/document_xml_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "documents/data/dump_text_list_table.h"
#include "documents/document_dump_load.h"
#include "documents/document_signing_key.h"
#include "documents/global.h"
#include "export/selection_xml_export.h"
#include "export/xml/dump_record_fields.h"
#include "export/xml/general_data_xml.h"
#include "foundation/base64.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "foundation/param_text.h"
#include "platform/progress.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/generic_record.h"
#include "records/raw_fields.h"
#include "records/string_space.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/block_file.h"
#include "storage/destination_file.h"
#include "storage/file_system.h"
#include "storage/record_file.h"
#include "storage/schema.h"
#include "storage/superblock.h"
#include "storage/text_file.h"
#include "storage/xml_writer.h"

using documents_data::kDumpTextListTable;

namespace {

// Output waiting in the writer's capture is handed on in pieces of about this size.
constexpr std::size_t kOutputPiece = 1 << 20;
// The old form writes the first 108 texts of the general-data text list.
constexpr std::size_t kOldFormTextCount = 108;
// Texts of the list held as bytes and written in hexadecimal.
constexpr std::size_t kPasswordHashItem = 1;
constexpr std::size_t kGuidItem = 49;

// The older general-data layout kept three texts in narrower slots of the texts area, which
// the current layout leaves unwritten; the old form's items take them from there.
struct FormerTextSlot {
  std::size_t item;
  std::size_t offset;  // in the texts area
  std::size_t capacity;
};
constexpr FormerTextSlot kFormerTextSlots[] = {{25, 318, 16}, {82, 1080, 16}, {83, 1096, 16}};

// The message of the export's progress ("Exporting data…").
constexpr std::int16_t kExportingMessage = 10;
// At most this much of a detail line's description continues in its transaction's space.
constexpr std::int32_t kDetailContinuationMax = 999;

// Where the dump's bytes go: 0, or the first write error (after which nothing is written).
using DumpOutput = std::function<OSErr(const std::string& bytes)>;

// The old form's string tables, which their owners' long texts take in.
bool IsOldStringTable(std::int16_t table) {
  return table == kLegacyTransactionStrings || table == kLegacyProductStrings || table == kLegacyNameStrings ||
         table == kLegacyJobSheetStrings || table == kLegacyJobStrings;
}

// The string table of an owner table of the legacy schema; -1 for other tables.
std::int16_t OldStringTableOf(std::int16_t table) {
  switch (table) {
    case kTransactionTable: return kLegacyTransactionStrings;
    case kNameTable: return kLegacyNameStrings;
    case kProductTable: return kLegacyProductStrings;
    case kJobTable: return kLegacyJobStrings;
    case kJobSheetTable: return kLegacyJobSheetStrings;
    default: return -1;
  }
}

// One dump: the writer captures its output, which goes on to the output in pieces.
class CDocumentDump {
 public:
  CDocumentDump(const DocumentDumpOptions& options, DumpOutput output)
      : mOptions(options), mOutput(std::move(output)), mWriter(nullptr, true, true, true) {
    mWriter.capture = &mPending;
  }

  OSErr Run() {
    mWriter.StartElement("document");
    mWriter.StartElement("meta");
    mWriter.WriteString("xml_version", mOptions.oldFormat ? "7" : "8");
    mWriter.EndElement("meta");
    WriteGeneralData();
    WriteCompanyData();
    WritePeriodData();
    WriteBlobs();
    Pass();
    WriteTables();
    mWriter.EndElement("document");
    Pass(true);
    return mError;
  }

 private:
  // Hands the waiting output on (all of it when finishing, else once a piece is full).
  void Pass(bool finish = false) {
    if (mPending.empty() || (!finish && mPending.size() < kOutputPiece)) return;
    if (mError == noErr) mError = mOutput(mPending);
    mPending.clear();
  }

  void WriteGeneralData() {
    const CGlobal& globals = *gGlobal;
    mWriter.StartElement("gen_data");
    WriteGeneralDataNumbers(mWriter);
    mWriter.StartElement("strings");
    const std::size_t count = mOptions.oldFormat ? kOldFormTextCount : kDumpTextListTable.rows;
    const bool legacy = mOptions.oldFormat && gFileSys && gFileSys->schema == &LegacySchema();
    for (std::size_t i = 0; i < count; ++i) {
      const std::string slot = kDumpTextListTable.Cell(i, 0);
      StringPtr text = legacy ? FormerTextSlot(i) : nullptr;
      if (!text) text = const_cast<CGlobal&>(globals).TextSlot(slot);
      if (i == kPasswordHashItem || i == kGuidItem) {
        const bool hidden = i == kPasswordHashItem && !mOptions.withSecrets;
        mWriter.WriteString("string", hidden ? "" : HexEncodeBytes(text + 1, text[0]).c_str());
      } else {
        WriteText("string", text);
      }
    }
    mWriter.EndElement("strings");
    mWriter.EndElement("gen_data");
  }

  // A text of the document globals; in the old form as the old document's texts become
  // UTF-8 (Mac Roman in a 'BVD6' document).
  void WriteText(const char* name, ConstStr255Param text) {
    if (!mOptions.oldFormat) return mWriter.WritePString(name, text);
    const std::string converted = DumpTextAsUTF8(PStrToString(text), mOptions.fromVersion6);
    mWriter.WriteText(name, converted.data(), std::int32_t(converted.size()));
  }

  // The old form's text of item i where the older layout kept it, or null. A slot whose
  // length does not fit it holds nothing.
  static StringPtr FormerTextSlot(std::size_t i) {
    for (const auto& former : kFormerTextSlots) {
      if (former.item != i) continue;
      StringPtr text = gGlobal->Area(kTextsArea) + former.offset;
      if (text[0] >= former.capacity) text[0] = 0;
      return text;
    }
    return nullptr;
  }

  void WriteCompanyData() {
    mWriter.StartElement("company_data");
    for (const GlobalTextSlot& slot : GlobalTextSlots()) {
      // A company field has a script variable; the table's ruler row has no capacity.
      if (slot.variable.empty() || slot.capacity < 2) continue;
      WriteText(std::string(slot.name).c_str(), gGlobal->TextSlot(slot.name));
    }
    mWriter.EndElement("company_data");
  }

  void WriteDates(const char* group, const char* item, const std::array<std::uint32_t, kPeriodWindow>& dates) {
    mWriter.StartElement(group);
    for (std::uint32_t date : dates) mWriter.WriteInt(item, std::int32_t(date));
    mWriter.EndElement(group);
  }

  void WritePeriodData() {
    const PeriodBlock& block = gGlobal->Periods();
    mWriter.StartElement("period_data");
    mWriter.WriteInt("numPeriods", block.PeriodsPerYear);
    mWriter.WriteInt("currPeriod", block.CurrentPeriod);
    mWriter.WriteUnsigned("numClosed", block.ClosedCount);
    mWriter.WriteUnsigned("numOpen", block.OpenCount);
    mWriter.StartElement("period_names");
    const int names = std::max(0, std::min<int>(block.PeriodsPerYear, kMaxPeriodsPerYear));
    for (int i = 0; i < names; ++i) WriteText("names_i", block.PeriodNames[std::size_t(i)].data());
    mWriter.EndElement("period_names");
    WriteDates("period_opened", "opened_i", block.OpenedDates);
    WriteDates("period_closed", "closed_i", block.ClosedDates);
    WriteDates("period_purged", "purged_i", block.PurgedDates);
    WriteDates("period_last_day", "last_day_i", block.EndDates);
    mWriter.WriteUnsigned("keepSameNumUnlocked", block.KeepUnlockedCount);
    mWriter.WriteUnsigned("numLocked", block.LockedCount);
    mWriter.EndElement("period_data");
  }

  void WriteBlobs() {
    CBlobList* map = gFileSys && gFileSys->blockFile ? gFileSys->blockFile->resourceMap : nullptr;
    if (!map) return;
    mWriter.StartElement("blob_data");
    // The signing key stays in the document: a dump is no place for a secret.
    const bool keyed = map->FindResource(kSigningKeyType, 0) != nullptr;
    mWriter.WriteInt("numObjects", map->Count() - (keyed ? 1 : 0));
    mWriter.StartElement("blobs");
    for (std::int32_t i = 1; i <= map->Count(); ++i) {
      CResource* resource = map->ResourceAt(i);
      if (!resource || resource->type == kSigningKeyType) continue;
      const std::uint64_t size = resource->data ? GetHandleSize(resource->data) : 0;
      mWriter.StartElement("blob");
      mWriter.WriteInt("type", std::int32_t(resource->type));
      mWriter.WriteUnsigned("size", std::uint32_t(size));
      mWriter.WriteInt("id", resource->id);
      mWriter.WriteString("data", size ? HexEncodeBytes(*resource->data, std::size_t(size)).c_str() : "");
      mWriter.EndElement("blob");
      Pass();
    }
    mWriter.EndElement("blobs");
    mWriter.EndElement("blob_data");
  }

  void WriteTables() {
    mWriter.StartElement("file_data");
    const std::int16_t tables = gFileSys ? gFileSys->tableCount : 0;
    const bool legacy = gFileSys && gFileSys->schema == &LegacySchema();
    StartTablesProgress(tables, legacy);
    for (std::int16_t t = 0; t < tables && mError == noErr; ++t) {
      if (legacy && IsOldStringTable(t)) continue;
      WriteTable(t, legacy);
    }
    if (mOwnProgress) EndProgress();
    mOwnProgress = false;
    mWriter.EndElement("file_data");
  }

  // The progress of the records, over the dumped tables' record counts, with ^0 naming the
  // conversion's phase. Inside an enclosing operation's progress the dump shows none.
  void StartTablesProgress(std::int16_t tables, bool legacy) {
    if (gProgress) return;
    std::int32_t total = 0;
    for (std::int16_t t = 0; t < tables; ++t) {
      CLFile* file = gFileSys->Table(t);
      if (file && !(legacy && IsOldStringTable(t))) total += std::int32_t(file->FileHdr()->recordCount);
    }
    ParamText0("- Phase 1 of 2");
    StartProgress(mOptions.oldFormat ? kTransmogrifyingProgressMessage : kExportingMessage, total, 0);
    mOwnProgress = true;
  }

  void WriteTable(std::int16_t table, bool legacy) {
    mWriter.StartElement("table");
    mWriter.WriteInt("file_num", table);
    mWriter.WritePString("name", gFileSys->schema->tables[table].name);
    // Owned, so that a damaged record that ends the dump leaves nothing behind.
    Owned<CSelection> selection(NewSelection(table));
    Owned<CGenericRecord> record(new CGenericRecord());
    record->AttachSelection(selection.get());
    const std::int16_t strings = legacy ? OldStringTableOf(table) : -1;
    if (strings >= 0) record->stringSelection = NewSelection(strings);
    selection->SelectAll();
    Owned<CSelection> parentSelection;
    Owned<CTransaction> parent;
    if (!legacy && table != kDetailTable) {
      // In SequenceNumber order, so that a document read back from its dump dumps the same.
      const std::int16_t sequence = 1;
      const std::uint32_t ascending = kDirectionAscending;
      selection->VSortByField(1, &sequence, &ascending);
    }
    Owned<CGenericRecord> oldParent;
    if (table == kDetailTable) {
      selection->SortByKey(1, kDirectionAscending);
      if (!mOptions.oldFormat) {
        parentSelection.reset(NewSelection(kTransactionTable));
        parent.reset(new CTransaction());
        parent->AttachSelection(parentSelection.get());
      } else if (legacy) {
        // An old line's description runs on in its transaction's string space.
        oldParent.reset(new CGenericRecord());
        oldParent->AttachSelection(NewSelection(kTransactionTable));
        oldParent->ownsSelection = 1;
        oldParent->stringSelection = NewSelection(kLegacyTransactionStrings);
      }
    }
    mWriter.WriteInt("num_records", selection->Count());
    mWriter.StartElement("records");
    for (selection->GoToFirst(); !selection->EndSelection() && mError == noErr; selection->NextRecord()) {
      if (record->ReadCurrent() != noErr) continue;
      if (table == kUserTable && IsHiddenUserSetting(*record)) continue;
      mWriter.StartElement("record");
      WriteFields(*record, parent.get(), oldParent.get());
      mWriter.EndElement("record");
      if (mOwnProgress) StepProgress();
      Pass();
    }
    mWriter.EndElement("records");
    mWriter.EndElement("table");
  }

  // A User record whose Key begins with "#" is a setting no dump carries.
  static bool IsHiddenUserSetting(CRecord& record) {
    Str255 key = {0};
    record.GetRawField(UserFields::Key, key);
    return key[0] > 0 && key[1] == '#';
  }

  void WriteFields(CGenericRecord& record, CTransaction* parent, CGenericRecord* oldParent) {
    if (mOptions.oldFormat) {
      DumpFieldOptions options;
      options.fromVersion6 = mOptions.fromVersion6;
      options.withSecrets = mOptions.withSecrets;
      if (oldParent) {
        options.continuedField = DetailFields::Description;
        options.continuation = DetailContinuation(record, *oldParent);
      }
      WriteDumpRecordFields(mWriter, record, options);
      return;
    }
    if (!mOptions.withSecrets) BlankSecrets(record);
    if (parent) {
      unsigned char link[256] = {0};
      record.GetRawField(DetailFields::ParentSeq, link);
      const std::uint32_t parentSequence = std::uint32_t(link[0] | link[1] << 8 | link[2] << 16 | std::uint32_t(link[3]) << 24);
      if (!parent->Selection()->LoadBySequenceNumber(parentSequence, nullptr, parent)) parent = nullptr;
    }
    WriteRecordXMLFields(mWriter, record, parent, false, false, true);
  }

  // The rest of an old detail line's description: the entry of its line (its Sort) in the
  // string space of its transaction.
  static std::string DetailContinuation(CRecord& detail, CGenericRecord& transaction) {
    const std::uint32_t parentSequence = RawField32(detail, DetailFields::ParentSeq);
    if (!transaction.Selection()->LoadBySequenceNumber(parentSequence, nullptr, &transaction)) return std::string();
    transaction.EnsureStringSpace();
    if (!transaction.stringSpace) return std::string();
    char text[kDetailContinuationMax + 1] = {0};
    std::int32_t length = 0;
    transaction.stringSpace->GetString(kDetailTable, DetailFields::Description, std::int16_t(RawField16(detail, DetailFields::Sort)),
                                       text, &length, kDetailContinuationMax + 1);
    return std::string(text, std::size_t(std::max<std::int32_t>(length, 0)));
  }

  // The loaded copy only: the record in the document keeps its values.
  static void BlankSecrets(CRecord& record) {
    const unsigned char empty[256] = {0};
    if (record.TableNumber() == kLoginTable) record.SetField(LoginFields::Password, empty);
    if (record.TableNumber() == kNameTable) record.SetField(NameFields::CreditCardNum, empty);
  }

  DocumentDumpOptions mOptions;
  DumpOutput mOutput;
  std::string mPending;
  XMLWriter mWriter;
  OSErr mError = noErr;
  bool mOwnProgress = false;
};

OSErr WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 && errno == ENOSPC ? OSErr(-34) : OSErr(-36);
    done += std::size_t(wrote);
  }
  return noErr;
}

}  // namespace

bool DumpDocumentXML(CTextFile& file, const DocumentDumpOptions& options) {
  CDocumentDump dump(options, [&file](const std::string& bytes) {
    return file.WriteSome(bytes.data(), std::uint32_t(bytes.size()));
  });
  OSErr error = dump.Run();
  if (error == noErr) error = file.Flush();
  if (error != noErr) LogMessage("[ERROR] the document dump could not be written (%d)", int(error));
  return error == noErr;
}

bool DumpDocumentXML(CTextFile& file, bool oldFormat, bool fromVersion6) {
  DocumentDumpOptions options;
  options.oldFormat = oldFormat;
  options.fromVersion6 = fromVersion6;
  return DumpDocumentXML(file, options);
}

bool DumpDocumentXMLToPath(const std::string& path, const DocumentDumpOptions& options) {
  // A new file beside the target, renamed over it in one step once whole.
  CDestinationFile destination(path, 0600, true);
  OSErr error = destination.Begin();
  if (error != noErr) {
    LogMessage("[ERROR] could not make the dump file for %s (%d)", path.c_str(), int(error));
    return false;
  }
  const int fd = destination.Descriptor();
  CDocumentDump dump(options, [fd](const std::string& bytes) { return WriteAll(fd, bytes); });
  error = dump.Run();
  if (error == noErr) error = destination.Commit();
  if (error != noErr) {
    LogMessage("[ERROR] the document dump could not be written to %s (%d)", path.c_str(), int(error));
    return false;
  }
  return true;
}

bool DumpOldDocumentForConversion(const std::string& path, bool fromVersion6) {
  DocumentDumpOptions options;
  options.oldFormat = true;
  options.fromVersion6 = fromVersion6;
  options.withSecrets = true;
  return DumpDocumentXMLToPath(path, options);
}

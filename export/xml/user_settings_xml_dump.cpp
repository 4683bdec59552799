#include "export/xml/user_settings_xml_dump.h"

#include <string>

#include "documents/data/dump_text_list_table.h"
#include "documents/global.h"
#include "export/xml/general_data_xml.h"
#include "foundation/base64.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/blob_list_xml.h"
#include "storage/text_file.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "storage/xml_writer.h"

using documents_data::kDumpTextListTable;

namespace {

// Items of the general-data text list held as bytes and written in hexadecimal.
constexpr std::size_t kPasswordHashItem = 1;
constexpr std::size_t kGuidItem = 49;
constexpr FourCharCode kUserBlobsType = MakeFourCharCode("UBLO");

// Whether the document holds all six per-user settings resources of the user.
bool HasStoredSettings(std::int16_t key) {
  if (!CurrentDocumentFile || !CurrentDocumentFile->IsOpenWithResources()) return false;
  static constexpr FourCharCode kSettingsTypes[] = {MakeFourCharCode("UGL0"), MakeFourCharCode("UGL1"),
                                                    MakeFourCharCode("UGL2"), MakeFourCharCode("UGL3"),
                                                    MakeFourCharCode("UGL4"), MakeFourCharCode("UGL5")};
  for (const FourCharCode type : kSettingsTypes)
    if (!CurrentDocumentFile->GetResourceData(type, key)) return false;
  return true;
}

void WriteNamedTexts(XMLWriter& writer) {
  writer.StartElement("strings");
  for (std::size_t i = 0; i < kDumpTextListTable.rows; ++i) {
    const std::string slot = kDumpTextListTable.Cell(i, 0);
    StringPtr text = gGlobal->TextSlot(slot);
    if (i == kPasswordHashItem || i == kGuidItem) {
      const bool hidden = i == kPasswordHashItem && !MayReadSecretFields();
      writer.WriteString(slot.c_str(), hidden ? "" : HexEncodeBytes(text + 1, text[0]).c_str());
    } else {
      writer.WritePString(slot.c_str(), text);
    }
  }
  writer.EndElement("strings");
}

void WriteUserBlobs(XMLWriter& writer, std::int16_t key) {
  StBlobList blobs;
  CBlobList& list = blobs.list;
  if (CurrentDocumentFile && CurrentDocumentFile->IsOpenWithResources())
    if (Handle blob = CurrentDocumentFile->GetResourceData(kUserBlobsType, key)) list.ReadFrom(blob);
  writer.StartElement("blobs");
  WriteXML(list, writer);
  writer.EndElement("blobs");
}

}  // namespace

bool DumpUserSettingsXML(CTextFile& file) {
  XMLWriter writer(&file, true, true, true);
  writer.StartElement("document");
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  CSelection& users = *login->Selection();
  users.SelectAll();
  for (std::int32_t i = 0; i < users.Count(); ++i) {
    if (!login->LoadAt(i)) continue;
    const std::int16_t key = std::int16_t(users.CurrentSlot());
    if (!HasStoredSettings(key)) continue;
    writer.StartElement("login");
    writer.WriteString("username", login->GetFieldString(LoginFields::Name).c_str());
    writer.StartElement("gen_data");
    WriteGeneralDataNumbers(writer);
    WriteNamedTexts(writer);
    writer.EndElement("gen_data");
    WriteUserBlobs(writer, key);
    writer.EndElement("login");
  }
  writer.EndElement("document");
  return file.Flush() == noErr;
}

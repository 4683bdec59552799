// Test support: a document of the older version ('BVD7'), written the way that version
// wrote one: fixed slots over the legacy schema, long texts continued in the string
// tables, general data with a company name, and a few records of its own shapes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "documents/document_session.h"
#include "documents/general_data.h"
#include "foundation/byte_order.h"
#include "documents/global.h"
#include "records/generic_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/file_test_util.h"
#include "storage/schema.h"
#include "storage/superblock.h"
#include "storage/working_copy.h"

namespace legacy_document {

// What the old document holds, for the checks after its conversion.
constexpr const char* kCompany = "Old Books Ltd";
constexpr const char* kAccountCode = "1000";
constexpr const char* kOurRef = "INV1";
constexpr const char* kNameText = "Smith\tand Sons";
constexpr const char* kLoginEmail = "alice.longname.for.tests@example.org";  // 31 bytes in field 9, the rest in 12
inline std::string MailingAddress() {
  std::string text = "1 Long Street\r";
  while (text.size() < 200) text += "more of the address " + std::to_string(text.size()) + "\r";
  return text;
}

// One record: (field, text) pairs, set as texts (long texts into the string table).
using Fields = std::vector<std::pair<std::int16_t, std::string>>;

inline void AddRecord(std::int16_t table, const Fields& fields, std::int16_t stringTable = -1) {
  CGenericRecord record;
  record.AttachSelection(NewSelection(table));
  record.ownsSelection = 1;
  if (stringTable >= 0) record.stringSelection = NewSelection(stringTable);
  record.Clear();
  for (const auto& [field, text] : fields) {
    record.SetTextFromString(field, text, std::int16_t(kLongTextMax));
  }
  ASSERT_EQ(record.Write(), noErr) << table;
}

// The general data as the older version kept them in its smaller blocks: a shorter texts
// area (its texts end before offset 1595 of the area) and the period block after it; the
// company block at the block size.
inline void WriteOldGeneralData(CFileSys& fileSystem) {
  const std::uint16_t offsets[kGeneralDataHeaderCount] = {20, 100, 172, 188, 370, 405, 2000, 2000, 3556, 3556};
  const int areas[6] = {kLongsArea, kShortsArea, kDoublesArea, kBooleansArea, kCharsArea, kTextsArea};
  CSuperBlock& super = *fileSystem.superBlock;
  unsigned char header[kGeneralDataHeaderSize];
  for (int i = 0; i < kGeneralDataHeaderCount; ++i) WriteLittle16(header + 2 * i, offsets[i]);
  ASSERT_EQ(super.WriteApplData(header, 0, kGeneralDataHeaderSize), noErr);
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(super.WriteApplData(gGlobal->Area(areas[i]), offsets[i], std::uint32_t(offsets[i + 1] - offsets[i])), noErr);
  }
  gGlobal->EncodePeriods();
  ASSERT_EQ(super.WriteApplData(gGlobal->Area(kPeriodBlockArea), offsets[7], std::uint32_t(offsets[8] - offsets[7])),
            noErr);
  ASSERT_EQ(super.WriteApplData(gGlobal->Area(kCompanyBlockArea), fileSystem.blockFile->BlockSize(), kCompanyBlockSize),
            noErr);
}

// Writes the document at path (replacing what is there); nothing stays open.
inline void MakeLegacyDocument(const std::string& path) {
  WriteTextFile(path, "");
  StCurrentSchema legacy(&LegacySchema());
  CFileSys* fileSystem = new CFileSys(&LegacySchema(), false, 0);
  ASSERT_EQ(fileSystem->lastError, noErr);
  CFileSpec spec;
  spec.SetPath(path.c_str());
  fileSystem->SetFilePath(spec);
  gFileSys = fileSystem;
  CurrentDocumentFile = fileSystem->blockFile;
  ASSERT_EQ(fileSystem->Open(true), noErr);
  InstallDocumentRecordFiles();
  gGlobal->SetDefaults();
  gGlobal->SetText("name", kCompany);
  ASSERT_NO_FATAL_FAILURE(WriteOldGeneralData(*fileSystem));
  AddRecord(kAccountTable, {{4, kAccountCode}, {6, "ASSET"}});
  AddRecord(kTransactionTable, {{4, kOurRef}, {43, MailingAddress()}}, kLegacyTransactionStrings);
  AddRecord(kNameTable, {{4, "SMITH"}, {5, kNameText}}, kLegacyNameStrings);
  const std::string email = kLoginEmail;
  AddRecord(kLoginTable, {{4, "AB"}, {5, "Alice"}, {6, "0123456789abcdef"}, {9, email.substr(0, 31)},
                          {12, email.substr(31)}});
  EXPECT_EQ(fileSystem->Close(true), noErr);
  fileSystem->Dispose();
  gFileSys = nullptr;
  CurrentDocumentFile = nullptr;
  InstallDocumentRecordFiles();
  gGlobal->SetDefaults();
}

}  // namespace legacy_document

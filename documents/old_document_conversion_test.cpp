// Conversion of an older document written with the legacy schema: its general data and
// records (long texts from the string tables, the old log-in's split e-mail) reach the new
// document, the old file stays as it was, nothing is left in the temporary folder; the
// refusals and failures alert and leave no destination.
#include "documents/old_document_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "documents/document_test_util.h"
#include "documents/legacy_document_test_util.h"
#include "export/xml/document_xml_dump.h"
#include "records/field_numbers.h"
#include "storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole text of a field of the first record of a table.
std::string FieldOf(std::int16_t table, std::int16_t field) {
  CGenericRecord record;
  record.AttachSelection(NewSelection(table));
  record.ownsSelection = 1;
  record.Selection()->SelectAll();
  if (record.Selection()->Count() <= 0) return "(no record)";
  if (record.ReadCurrent() != noErr) return "(unreadable)";
  return record.GetFieldString(field);
}

class OldDocumentConversionTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    SetDocumentDumpRoutine(&DumpOldDocumentForConversion);
    old = folder + "/Old Books.bvd7";
    path = ConvertedDocumentPath(old);
  }
  bool Alerted(const std::string& message, const std::string& detail) {
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) {
      if (alert.message == message && alert.detail == detail) return true;
    }
    return false;
  }
  static int TemporaryFilesLeft() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(PrivateTempFolder())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("conversion", 0) == 0 || name.rfind("v6conversion", 0) == 0) ++count;
    }
    return count;
  }
  std::string old;
};

TEST_F(OldDocumentConversionTest, AVersion7DocumentBecomesACurrentOneWithItsRecords) {
  ASSERT_NO_FATAL_FAILURE(legacy_document::MakeLegacyDocument(old));
  const std::string before = ReadFile(old);
  EXPECT_EQ(path, folder + "/Old Books.brantovale");
  ASSERT_TRUE(ConvertOldDocument(old, MakeFourCharCode("BVD7"), path));
  EXPECT_EQ(ReadFile(old), before);
  EXPECT_EQ(TemporaryFilesLeft(), 0);

  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(gGlobal->Text("name"), legacy_document::kCompany);
  EXPECT_EQ(FieldOf(kAccountTable, AccountFields::Code), legacy_document::kAccountCode);
  EXPECT_EQ(FieldOf(kTransactionTable, TransactionFields::OurRef), legacy_document::kOurRef);
  EXPECT_EQ(FieldOf(kTransactionTable, TransactionFields::MailingAddress), legacy_document::MailingAddress());
  EXPECT_EQ(FieldOf(kNameTable, NameFields::Name), legacy_document::kNameText);
  EXPECT_EQ(FieldOf(kLoginTable, LoginFields::Email), legacy_document::kLoginEmail);
  EXPECT_EQ(FieldOf(kLoginTable, LoginFields::Password), "0123456789abcdef");
}

TEST_F(OldDocumentConversionTest, RefusalsAndFailuresAlertAndLeaveNoDocument) {
  struct Case {
    const char* name;
    FourCharCode type;
    std::string content;  // of the old file
    const char* message;
    const char* detail;
  };
  const Case cases[] = {
      {"version 4", MakeFourCharCode("BVS4"), "x", "File is too old for conversion", "Please open in Brantovale 4 first"},
      {"cash book", MakeFourCharCode("TQD+"), "x", "File is too old for conversion", "Please open in Brantovale 4 first"},
      {"version 5", MakeFourCharCode("BVA5"), "x", "File is too old for conversion", "Please open in Brantovale 7 first"},
      {"unreadable dump", MakeFourCharCode("XMLX"),
       "<?xml version=\"1.0\"?><document><file_data><table><file_num>0</file_num><records><record><_4>A",
       "An error occurred while transmogrifying the document", "Please contact technical support"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheHeadlessUIPort().Reset();
    std::ofstream(old, std::ios::trunc) << c.content;
    EXPECT_FALSE(ConvertOldDocument(old, c.type, path));
    EXPECT_TRUE(Alerted(c.message, c.detail));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(LocalDocumentIsOpen());
  }
}

TEST_F(OldDocumentConversionTest, AnOldFileThatIsNoDocumentFailsWithoutADestination) {
  std::ofstream(old) << "not a document at all";
  EXPECT_FALSE(ConvertOldDocument(old, MakeFourCharCode("BVD7"), path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(LocalDocumentIsOpen());
  EXPECT_EQ(TemporaryFilesLeft(), 0);
}

TEST_F(OldDocumentConversionTest, WithoutADumpWriterOrWithTheDestinationTakenNothingIsConverted) {
  ASSERT_NO_FATAL_FAILURE(legacy_document::MakeLegacyDocument(old));
  SetDocumentDumpRoutine(nullptr);
  EXPECT_FALSE(ConvertOldDocument(old, MakeFourCharCode("BVD7"), path));
  EXPECT_TRUE(Alerted("Can't proceed with conversion",
                      "Temp file creation failed. Try moving the file to a different disk volume"));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(TemporaryFilesLeft(), 0);

  SetDocumentDumpRoutine(&DumpOldDocumentForConversion);
  std::ofstream(path) << "someone else's file";
  EXPECT_FALSE(ConvertOldDocument(old, MakeFourCharCode("BVD7"), path));
  EXPECT_EQ(ReadFile(path), "someone else's file");
  EXPECT_EQ(TemporaryFilesLeft(), 0);
}

}  // namespace

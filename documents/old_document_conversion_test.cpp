// Conversion of documents of the older versions, made byte by byte from those versions'
// layouts (older_document_maker_test_util.h): each converts with the progress of its two
// phases into a document that holds the books the old file held (long texts from the
// string tables, detail lines' texts from their transaction's, the company block kept
// inline, indexes rebuilt where the file had none), the old file untouched and nothing
// left in the temporary folder; the upgrade of a version-2 document adds its control
// accounts; refusals, failures and damaged files alert and leave no destination; the old
// file is archived into a backup beside it.
#include "documents/old_document_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "accounting/gst_stamp_repair.h"
#include "accounting/posting_test_util.h"
#include "admin/code_change.h"
#include "admin/utf8_conversion.h"
#include "documents/document_backup.h"
#include "documents/document_test_util.h"
#include "documents/older_document_maker_test_util.h"
#include "documents/upgrade_on_open.h"
#include "export/xml/document_xml_dump.h"
#include "foundation/dialog_utils.h"
#include "records/field_numbers.h"
#include "records/generic_record.h"
#include "records/selection.h"
#include "storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using older_document::Books;
using older_document::BooksHold;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The whole text of a field of the record whose code field holds code.
std::string FieldWhere(std::int16_t table, std::int16_t codeField, const std::string& code, std::int16_t field) {
  CGenericRecord record;
  record.AttachSelection(NewSelection(table));
  record.ownsSelection = 1;
  CSelection* all = record.Selection();
  all->SelectAll();
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
    if (record.ReadCurrent() == noErr && record.GetFieldString(codeField) == code) return record.GetFieldString(field);
  }
  return "(no record " + code + ")";
}

// Every detail line's whole description, in line order of their transactions.
std::vector<std::string> DetailTexts() {
  CGenericRecord record;
  record.AttachSelection(NewSelection(kDetailTable));
  record.ownsSelection = 1;
  std::vector<std::string> texts;
  CSelection* all = record.Selection();
  all->SelectAll();
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
    if (record.ReadCurrent() != noErr) continue;
    const std::string text = record.GetFieldString(DetailFields::Description);
    if (!text.empty()) texts.push_back(text);
  }
  return texts;
}

class OldDocumentConversionTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // What the program installs at start-up and the conversion uses.
    SetDocumentDumpRoutine(&DumpOldDocumentForConversion);
    InstallUTF8Conversion();
    InstallCodeChange();
    SetFixBrokenTaxStampsRoutine(&FixBrokenVH7GST);
    InstallProgressMessages();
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
      if (name.find("conversion") != std::string::npos) ++count;
    }
    return count;
  }
  // A failed conversion: no destination, no document open, nothing left behind, the old
  // file as it was.
  void ExpectNothingConverted(FourCharCode type, const std::string& before) {
    EXPECT_FALSE(ConvertOldDocument(old, type, path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(LocalDocumentIsOpen());
    EXPECT_EQ(TemporaryFilesLeft(), 0);
    EXPECT_EQ(ReadFile(old), before);
  }
  std::string old;
};

TEST_F(OldDocumentConversionTest, EachOlderVersionConvertsWithProgressIntoItsBooks) {
  struct Case {
    const char* name;
    FourCharCode type;
    std::uint32_t blockSize;
    std::int16_t version;
    bool withIndexes;
  };
  const Case cases[] = {
      {"version 7, 8 KB blocks", MakeFourCharCode("BVD7"), 8192, 26, true},
      {"version 7, 4 KB blocks, no indexes", MakeFourCharCode("BVD7"), 4096, 26, false},
      {"version 6, 4 KB blocks, Mac Roman texts", MakeFourCharCode("BVD6"), 4096, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheHeadlessUIPort().Reset();
    fs::remove(path);
    older_document::Document document = Books(c.type, c.blockSize, c.version);
    document.withIndexes = c.withIndexes;
    older_document::Write(old, document);
    const std::string before = ReadFile(old);
    ASSERT_TRUE(ConvertOldDocument(old, c.type, path));
    EXPECT_EQ(ReadFile(old), before);
    EXPECT_EQ(TemporaryFilesLeft(), 0);
    // The copy, the index rebuild of a file without indexes, the two phases.
    std::vector<std::string> expected = {"Opening \xE2\x80\x9COld Books.bvd7\xE2\x80\x9D\xE2\x80\xA6",
                                         "Transmogrifying - Phase 1 of 2\xE2\x80\xA6",
                                         "Transmogrifying - Phase 2 of 2\xE2\x80\xA6"};
    if (!c.withIndexes) expected.insert(expected.begin() + 1, "Freeing Index Pages\xE2\x80\xA6");
    std::vector<std::string> shown;
    for (const std::string& title : TheHeadlessUIPort().Progresses()) {
      if (title.rfind("Opening \xE2\x80\x9COld Books.bvd7", 0) == 0 || title.rfind("Transmogrifying", 0) == 0 ||
          title.rfind("Freeing", 0) == 0)
        shown.push_back(title);
    }
    EXPECT_EQ(shown, expected);

    ASSERT_TRUE(Open().opened);
    const older_document::Expected books = BooksHold(c.type);
    EXPECT_EQ(gGlobal->Text("name"), books.company);
    EXPECT_EQ(gGlobal->Text("defaultFreightCode"), "FREIGHT");
    for (const auto& [code, name] : books.names) {
      EXPECT_EQ(FieldWhere(kNameTable, NameFields::Code, code, NameFields::Name), name);
      EXPECT_EQ(FieldWhere(kNameTable, NameFields::Code, code, NameFields::RecAccount), "ACCREC");
    }
    EXPECT_EQ(FieldWhere(kTransactionTable, TransactionFields::OurRef, "CAP001", TransactionFields::Description),
              books.transactionText);
    std::vector<std::string> texts = DetailTexts();
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> lines = books.detailTexts;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(texts, lines);
    EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
    ASSERT_TRUE(CloseDocument(false));
  }
}

TEST_F(OldDocumentConversionTest, AVersion2DocumentGetsItsControlAccounts) {
  older_document::Write(old, Books(MakeFourCharCode("BVD7"), 4096, 2, false));
  ASSERT_TRUE(ConvertOldDocument(old, MakeFourCharCode("BVD7"), path));
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(FieldWhere(kAccountTable, AccountFields::Code, "ACCREC", AccountFields::Description), "Accounts Receivable");
  EXPECT_EQ(FieldWhere(kAccountTable, AccountFields::Code, "ACCPAY", AccountFields::Description), "Accounts Payable");
  EXPECT_EQ(FieldWhere(kLedgerTable, LedgerFields::Concat, "ACCREC-", LedgerFields::AccountCode), "ACCREC");
  for (const char* name : {"SMITH", "WHARF"}) {
    EXPECT_EQ(FieldWhere(kNameTable, NameFields::Code, name, NameFields::RecAccount), "ACCREC");
    EXPECT_EQ(FieldWhere(kNameTable, NameFields::Code, name, NameFields::PayAccount), "ACCPAY");
  }
  EXPECT_EQ(gGlobal->DocumentVersion(), kCurrentDocumentVersion);
}

TEST_F(OldDocumentConversionTest, RefusalsAndFailuresAlertAndLeaveNoDocument) {
  struct Case {
    const char* name;
    FourCharCode type;
    std::string content;  // of the old file
    const char* message;
    const char* detail;
  };
  older_document::Document tooLong = Books(MakeFourCharCode("BVD6"), 4096, 20);
  // Seven Mac Roman letters become fourteen bytes of UTF-8, too many for an account code.
  tooLong.records[0].fields[0].text = "\x83\x83\x83\x83\x83\x83\x83";
  const Case cases[] = {
      {"version 4", MakeFourCharCode("BVS4"), "x", "File is too old for conversion", "Please open in Brantovale 4 first"},
      {"cash book", MakeFourCharCode("TQD+"), "x", "File is too old for conversion", "Please open in Brantovale 4 first"},
      {"version 5", MakeFourCharCode("BVA5"), "x", "File is too old for conversion", "Please open in Brantovale 7 first"},
      {"codes too long for UTF-8", MakeFourCharCode("BVD6"), older_document::Bytes(tooLong),
       "Can't proceed with conversion", "Some primary key codes are too long for unicode expansion"},
      {"unreadable dump", MakeFourCharCode("XMLX"),
       "<?xml version=\"1.0\"?><document><file_data><table><file_num>0</file_num><records><record><_4>A",
       "An error occurred while transmogrifying the document", "Please contact technical support"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheHeadlessUIPort().Reset();
    WriteBytes(old, c.content);
    ExpectNothingConverted(c.type, c.content);
    EXPECT_TRUE(Alerted(c.message, c.detail));
  }
}

// Damage in an old file's bytes fails its conversion with an error; the program goes on.
TEST_F(OldDocumentConversionTest, ADamagedOldFileFailsWithoutADestination) {
  const std::string whole = older_document::Bytes(Books(MakeFourCharCode("BVD7"), 4096, 26));
  // The first block of a kind (its tag, big-endian) and the file with bytes replaced.
  auto firstBlock = [&](unsigned char tag) {
    std::size_t at = 0;
    while (at < whole.size() && (std::uint8_t(whole[at]) != 0xAB || std::uint8_t(whole[at + 1]) != tag)) at += 4096;
    return at;
  };
  auto damaged = [&](std::size_t at, std::string bytes) {
    std::string copy = whole;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"not a document", "not a document at all"},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"too many file headers", damaged(22, std::string("\x01\x00", 2))},
      {"an index page counting past its end", damaged(firstBlock(0xC2) + 12 + 1, "\xFF")},
      {"a data block of no table", damaged(firstBlock(0xC1) + 2, std::string("\x00\x63", 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(old, c.content);
    ExpectNothingConverted(MakeFourCharCode("BVD7"), c.content);
    fs::remove(path);
  }
}

TEST_F(OldDocumentConversionTest, WithoutADumpWriterOrWithTheDestinationTakenNothingIsConverted) {
  older_document::Write(old, Books(MakeFourCharCode("BVD7"), 4096, 26));
  const std::string before = ReadFile(old);
  SetDocumentDumpRoutine(nullptr);
  ExpectNothingConverted(MakeFourCharCode("BVD7"), before);
  EXPECT_TRUE(Alerted("Can't proceed with conversion",
                      "Temp file creation failed. Try moving the file to a different disk volume"));

  SetDocumentDumpRoutine(&DumpOldDocumentForConversion);
  std::ofstream(path) << "someone else's file";
  EXPECT_FALSE(ConvertOldDocument(old, MakeFourCharCode("BVD7"), path));
  EXPECT_EQ(ReadFile(path), "someone else's file");
  EXPECT_EQ(TemporaryFilesLeft(), 0);
}

// The old file goes into a backup archive beside it and is deleted; one whose name says it
// is archived stays.
TEST_F(OldDocumentConversionTest, TheOldFileIsBackedUpBesideItAndDeleted) {
  older_document::Write(old, Books(MakeFourCharCode("BVD7"), 4096, 26));
  const std::string before = ReadFile(old);
  // A backup of that name from earlier is kept: the archive takes a free name.
  const std::string earlier = folder + "/" + MakeBackupName("Old Books.bvd7", false);
  std::ofstream(earlier) << "an earlier backup";
  const std::string converted = TransmogrifyDocument(old, MakeFourCharCode("BVD7"));
  EXPECT_EQ(converted, path);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(ReadFile(earlier), "an earlier backup");
  const std::string archive = earlier.substr(0, earlier.size() - 5) + " 2.bvgz";
  EXPECT_EQ(older_document::ArchivedMember(archive, folder + "/extracted", "Old Books.bvd7"), before);

  const std::string kept = folder + "/Old Books (Archived).bvd7";
  std::ofstream(kept) << "kept";
  ArchiveOldDocument(kept);
  EXPECT_EQ(ReadFile(kept), "kept");
}

}  // namespace

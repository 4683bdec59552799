// The whole-document dump on a document the program made, with records in every table
// whose values reach each field type's corners (long texts, tabs, control characters,
// trailing blanks, odd doubles): the old form reads back through the dump reader into a
// new document with equal records, xmllint accepts both forms, the current form carries no
// secrets, and a write that fails (a file-size limit, as a full disk) leaves the file that
// was there untouched.
#include "export/xml/document_xml_dump.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documents/document_dump_load.h"
#include "documents/document_signing_key.h"
#include "import/xml_import.h"
#include "storage/text_file.h"
#include "documents/document_test_util.h"
#include "foundation/base64.h"
#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/generic_record.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/file_system.h"
#include "storage/session.h"

namespace {

namespace fs = std::filesystem;

// Every field of a table from 4 on, named and not binary: what the dump carries.
bool Carried(const FieldDescriptor& field) {
  return field.name[0] != 0 && field.name[1] != '#' && field.type != kBinaryField;
}

// A value for each field type that a careless writer or reader would change.
void FillField(CRecord& record, std::int16_t table, std::int16_t f, const FieldDescriptor& field, int serial) {
  unsigned char bytes[256] = {0};
  const std::int32_t seed = table * 1000 + f * 10 + serial;
  switch (field.type) {
    case kLongField: WriteLittle32(bytes, std::uint32_t(-seed)); break;
    case kShortField: WriteLittle16(bytes, std::uint16_t(-seed)); break;
    case kBooleanField: WriteLittle16(bytes, 1); break;
    case kByteField: bytes[0] = std::uint8_t(200 + serial); break;
    case kDateField: WriteLittle32(bytes, MakeDate(29, 2, 2024)); break;
    case kDateTimeField: WriteLittle32(bytes, MakeDate(31, 12, 1999) + 23 * 3600 + 59 * 60 + 58); break;
    case kFourCharField: WriteLittle32(bytes, MakeFourCharCode(serial ? "AB\x01 " : "Wxyz")); break;
    case kTwoCharField: WriteLittle16(bytes, serial ? 0x4120 : 0x4A4E); break;
    case kCharField: bytes[0] = serial ? 0x05 : 'q'; break;
    case kMoneyField: {
      Money48 money{};
      CentsToMoney(serial ? -12345678901LL : 7, money);
      StoreMoneyValue(bytes, money);
      break;
    }
    case kDoubleField: {
      const double value = serial ? 1.0 / 3.0 : 12345.678901234567;
      std::uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      WriteLittle64(bytes, bits);
      break;
    }
    case kFloatField: {
      const float value = serial ? 2.5f : 1e-20f;
      std::uint32_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      WriteLittle32(bytes, bits);
      break;
    }
    case kTextField: {
      // Unique per record (codes are keys), with a tab, CR, LF, a control character and a
      // trailing blank; long texts fill their 1020 bytes.
      std::string text = std::to_string(serial) + std::to_string(seed) + (serial ? "\tT\r\n\x01 " : "K\xC3\xA9");
      if (field.length > kLongTextChunk) {
        while (text.size() < std::size_t(kLongTextMax)) text += "long\ttext " + std::to_string(text.size());
        record.SetTextFromString(f, text.substr(0, kLongTextMax), std::int16_t(kLongTextMax));
        return;
      }
      text.resize(std::min<std::size_t>(text.size(), std::size_t(field.length - 1)));
      if (!text.empty() && static_cast<unsigned char>(text.back()) == 0xC3) text.pop_back();  // whole characters
      bytes[0] = std::uint8_t(text.size());
      std::memcpy(bytes + 1, text.data(), text.size());
      break;
    }
    default: return;
  }
  record.SetField(f, bytes);
}

// The record bound to a new selection of the table, which it owns.
CSelection* Bind(CGenericRecord& record, std::int16_t table) {
  record.AttachSelection(NewSelection(table));
  record.ownsSelection = 1;
  return record.Selection();
}

// Two records in every table, written through the document's selections.
void FillEveryTable() {
  StSessionTransaction transaction(kTransAddRecord);
  for (std::int16_t t = 0; t < gFileSys->tableCount; ++t) {
    CGenericRecord record;
    CSelection* selection = Bind(record, t);
    const TableDescriptor& table = *record.Table();
    for (int serial = 0; serial < 2; ++serial) {
      record.Clear();
      for (std::int16_t f = kRecordHeaderFields; f < table.fieldCount; ++f) {
        if (Carried(table.fields[f])) FillField(record, t, f, table.fields[f], serial);
      }
      ASSERT_EQ(selection->AddNewRecord(record.RecordData()), noErr) << t;
    }
  }
}

// Every table's records by SequenceNumber, each as the text of its carried fields.
using Snapshot = std::map<std::int16_t, std::map<std::uint32_t, std::string>>;
Snapshot TakeSnapshot() {
  Snapshot snapshot;
  for (std::int16_t t = 0; t < gFileSys->tableCount; ++t) {
    CGenericRecord record;
    CSelection* selection = Bind(record, t);
    const TableDescriptor& table = *record.Table();
    selection->SelectAll();
    for (selection->GoToFirst(); !selection->EndSelection(); selection->NextRecord()) {
      if (record.ReadCurrent() != noErr) continue;
      std::ostringstream text;
      for (std::int16_t f = 1; f < table.fieldCount; ++f) {
        const FieldDescriptor& field = table.fields[f];
        if (f == 3 || !Carried(field)) continue;
        text << f << '=';
        if (field.type == kTextField) {
          text << record.GetFieldString(f);
        } else {
          unsigned char bytes[256] = {0};
          record.GetRawField(f, bytes);
          text << HexEncodeBytes(bytes, std::size_t(field.length));
        }
        text << '|';
      }
      snapshot[t][selection->CurrentSequenceNumber()] = text.str();
    }
  }
  return snapshot;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string XPath(const std::string& path, const std::string& expression) {
  std::string answer = RunOracle({"xmllint", "--xpath", expression, path}).value_or("(xmllint failed)");
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

// The lines where two dumps differ, as "line n: a | b", apart from the times of writing
// (LastModifiedTime, which every write sets).
std::string DifferingLines(const std::string& a, const std::string& b) {
  std::istringstream left(a), right(b);
  std::string one, two, differing;
  for (int n = 1;; ++n) {
    const bool moreLeft = bool(std::getline(left, one));
    const bool moreRight = bool(std::getline(right, two));
    if (!moreLeft && !moreRight) break;
    if (one == two || (one.find("<lastmodifiedtime>") != std::string::npos &&
                       two.find("<lastmodifiedtime>") != std::string::npos))
      continue;
    differing += "line " + std::to_string(n) + ": " + one + " | " + two + "\n";
    one.clear();
    two.clear();
  }
  return differing;
}

class DocumentXMLDumpTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(New());
    ASSERT_NO_FATAL_FAILURE(FillEveryTable());
  }
  DocumentDumpOptions OldForm() {
    DocumentDumpOptions options;
    options.oldFormat = true;
    options.withSecrets = true;
    return options;
  }
};

TEST_F(DocumentXMLDumpTest, TheOldFormReadsBackIntoANewDocumentWithEqualRecords) {
  gGlobal->SetText("name", "Tab\tand & Co");
  gGlobal->SetText("prodCat1Name", "Grade\tA");
  gGlobal->SetDouble(0, 0.1);
  const Snapshot before = TakeSnapshot();
  const PeriodBlock periods = gGlobal->Periods();
  const std::string dump = folder + "/books.xmlix";
  ASSERT_TRUE(DumpDocumentXMLToPath(dump, OldForm()));
  EXPECT_EQ(RunOracle({"xmllint", "--noout", dump}).has_value(), true) << "xmllint refused the dump";
  EXPECT_EQ(XPath(dump, "count(//gen_data/strings/string)"), "108");
  EXPECT_EQ(XPath(dump, "count(//file_data/table)"), std::to_string(gFileSys->tableCount));
  ASSERT_TRUE(CloseDocument(false));

  path = folder + "/Converted.brantovale";
  ASSERT_NO_FATAL_FAILURE(New());
  if (gSession) gSession->EndSession();
  ASSERT_TRUE(LoadXMLDump(dump));
  const Snapshot after = TakeSnapshot();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [table, records] : before) {
    SCOPED_TRACE(table);
    EXPECT_EQ(after.at(table), records);
  }
  EXPECT_EQ(gGlobal->Text("name"), "Tab\tand & Co");
  EXPECT_EQ(gGlobal->Text("prodCat1Name"), "Grade\tA");
  EXPECT_EQ(gGlobal->Double(0), 0.1);
  EXPECT_EQ(gGlobal->Periods().EndDates, periods.EndDates);
  EXPECT_EQ(gGlobal->Periods().CurrentPeriod, periods.CurrentPeriod);

  // New records continue after the highest SequenceNumber read.
  const std::uint32_t highest = before.at(kAccountTable).rbegin()->first;
  CSelection* selection = NewSelection(kAccountTable);
  EXPECT_GT(selection->NextSequenceNumber(), highest);
  selection->Dispose();
  // The document keeps what was read once it is saved and opened again.
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(TakeSnapshot().at(kNameTable), before.at(kNameTable));
}

TEST_F(DocumentXMLDumpTest, TheCurrentFormIsWellFormedAndCarriesNoSecrets) {
  const unsigned char hash[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
  gGlobal->SetText("password_hash", std::string(reinterpret_cast<const char*>(hash), sizeof hash));
  const std::string raw = DocumentSigningKey(true);
  ASSERT_EQ(raw.size(), kSigningKeySize);
  const std::string key = HexEncodeBytes(raw.data(), raw.size());
  const std::string dump = folder + "/current.xml";
  ASSERT_TRUE(DumpDocumentXMLToPath(dump, DocumentDumpOptions()));
  EXPECT_EQ(ReadFile(dump).find(key), std::string::npos) << "the signing key";
  EXPECT_EQ(XPath(dump, "string(//blob_data/numObjects)"), XPath(dump, "count(//blob_data/blobs/blob)"));
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", dump}).has_value());
  EXPECT_EQ(XPath(dump, "string(//meta/xml_version)"), "8");
  EXPECT_EQ(XPath(dump, "count(//gen_data/strings/string)"), "180");
  EXPECT_EQ(XPath(dump, "string(//gen_data/strings/string[2])"), "");
  EXPECT_EQ(XPath(dump, "count(//file_data/table)"), std::to_string(gFileSys->tableCount));
  EXPECT_EQ(XPath(dump, "string(//file_data/table[file_num=12]/num_records)"), "2");
  EXPECT_EQ(ReadFile(dump).find("deadbeef"), std::string::npos);
  // The old form, for the conversion alone, keeps the hash.
  ASSERT_TRUE(DumpDocumentXMLToPath(dump, OldForm()));
  EXPECT_EQ(XPath(dump, "string(//gen_data/strings/string[2])"), "deadbeef01");
  EXPECT_EQ(ReadFile(dump).find(key), std::string::npos) << "not even for the conversion";
}

TEST_F(DocumentXMLDumpTest, AFailedWriteLeavesTheOldFileAsItWas) {
  const std::string dump = folder + "/books.xmlix";
  const std::string old = "the dump written yesterday\n";
  std::ofstream(dump) << old;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a full disk: every write past 4 KB fails (EFBIG) instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(DumpDocumentXMLToPath(dump, OldForm()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the dump reported success";
  EXPECT_EQ(ReadFile(dump), old);
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".dump-", 0), std::string::npos) << entry.path();
  }
}

TEST_F(DocumentXMLDumpTest, ADumpWithAPrimaryKeyCodeTwiceIsRefused) {
  const std::string dump = folder + "/twice.xmlix";
  std::ofstream(dump) << "<?xml version=\"1.0\"?><document><file_data><table><file_num>0</file_num><records>"
                         "<record><_1>1</_1><_4>1000</_4></record><record><_1>2</_1><_4>1000</_4></record>"
                         "</records></table></file_data></document>";
  EXPECT_FALSE(LoadXMLDump(dump));
  std::ofstream(dump) << "<?xml version=\"1.0\"?><document><file_data><table><file_num>0</file_num><records>"
                         "<record><_1>1</_1><_4>1000</_4></record><record><_1>1</_1><_4>1001</_4></record>"
                         "</records></table></file_data></document>";
  EXPECT_FALSE(LoadXMLDump(dump));
}

// The XML import of a dump into a new document: dumped again, it is the same dump.
// A document of ordinary records (the corner values above aside).
class DumpImportTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(New());
    StSessionTransaction transaction(kTransAddRecord);
    for (const std::int16_t table : {kNameTable, kProductTable, kJobTable, kUserTable}) {
      CGenericRecord record;
      CSelection* selection = Bind(record, table);
      for (int serial = 0; serial < 3; ++serial) {
        record.Clear();
        Str255 code;
        CToPStr(("CODE" + std::to_string(serial)).c_str(), code);
        record.SetField(kRecordHeaderFields, code);
        ASSERT_EQ(selection->AddNewRecord(record.RecordData()), noErr) << table;
      }
    }
  }
};

TEST_F(DumpImportTest, TheXMLImportReadsTheDumpBackIntoANewDocument) {
  const std::string first = folder + "/first.xml";
  ASSERT_TRUE(DumpDocumentXMLToPath(first, DocumentDumpOptions()));
  ASSERT_TRUE(CloseDocument(false));
  path = folder + "/Imported.brantovale";
  ASSERT_NO_FATAL_FAILURE(New());
  auto importFile = [](const std::string& from, ImportResult& result) {
    CTextFile file;
    file.Init();
    EXPECT_EQ(file.SetPath(from.c_str()), noErr);
    EXPECT_EQ(file.Open(GENERIC_READ), noErr);
    const bool read = ImportXMLFile(file, result);
    file.Close();
    return read;
  };
  ImportResult result;
  ASSERT_TRUE(importFile(first, result));
  EXPECT_EQ(result.errors, 0);
  const std::string second = folder + "/second.xml";
  ASSERT_TRUE(DumpDocumentXMLToPath(second, DocumentDumpOptions()));
  EXPECT_EQ(DifferingLines(ReadFile(first), ReadFile(second)), "");
  // A document that holds records already is not overwritten by a dump.
  ImportResult again;
  EXPECT_FALSE(importFile(first, again));
  EXPECT_EQ(again.errors, 1);
}

}  // namespace

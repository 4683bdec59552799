// The UTF-8 conversion on real documents: texts of an older version's ANSI code page come
// back as UTF-8 (globals, records, long texts, detail lines), a document already in UTF-8
// is left unwritten, key and tax-code overflows stop it before anything changes, cut
// indexed values are logged, and an older document opens converted.
#include "admin/utf8_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/diagnostic_feedback.h"
#include "admin/diagnostic_test_util.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "documents/upgrade_on_open.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_test_util.h"

namespace {

using diagnostic_test::AddRecord;
using diagnostic_test::Load;
using document_test::DocumentTest;

// Collects what a check reports.
class RecordingFeedback : public MDiagnosticFeedback {
 public:
  void Log(std::string_view line) override { lines.emplace_back(line); }
  void LogDetail(std::string_view line) override { details.emplace_back(line); }
  void SetProgressMax(std::uint32_t) override {}
  void SetProgress(std::uint32_t) override {}
  bool IsCancelled() override { return false; }
  // With a start position of 0, rfind can match only at the beginning of the line; each true
  // comparison adds 1.
  int CountStartingWith(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> lines;
  std::vector<std::string> details;
};

// Reads the stored bytes behind the length byte with no conversion, so tests can tell ANSI from
// UTF-8 exactly.
std::string Raw(CRecord& record, std::int16_t field) {
  Str255 stored = {0};
  record.GetRawField(field, stored);
  return std::string(reinterpret_cast<const char*>(stored + 1), stored[0]);
}

// Takes at most 255 bytes: the length has to fit in one byte and the text in the rest of the
// Str255.
void SetRaw(CRecord& record, std::int16_t field, const std::string& bytes) {
  Str255 stored = {0};
  stored[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(stored + 1, bytes.data(), bytes.size());
  record.SetField(field, stored);
}

// Covers table numbers 0 to kUser2Table, the same range the conversion walks. An equal sum before
// and after is how the tests show that nothing was written.
std::uint32_t ChangeCountOfAllTables() {
  std::uint32_t total = 0;
  for (std::int16_t table = 0; table <= kUser2Table; ++table) total += GetFileChangeCount(table);
  return total;
}

// Byte strings of the ANSI code page and their UTF-8 forms.
const std::string kCafeANSI = "Caf\xE9 cr\xE8me";
// Each accented letter grows from one byte to two (E9 becomes C3 A9, E8 becomes C3 A8), so 10
// bytes become 12.
const std::string kCafeUTF8 = "Caf\xC3\xA9 cr\xC3\xA8me";

class UTF8ConversionTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
  }
  // A product with code and an ANSI name.
  std::uint32_t AddName(const std::string& code, const std::string& name) {
    // Both values go into the Name table as raw bytes, so a caller may pass ANSI or UTF-8 for
    // either.
    return AddRecord(kNameTable, [&](CRecord& r) {
      SetRaw(r, NameFields::Code, code);
      SetRaw(r, NameFields::Name, name);
    });
  }
  RecordingFeedback feedback;
};

TEST_F(UTF8ConversionTest, DocumentAlreadyInUTF8IsReadThroughWithoutWriting) {
  const std::uint32_t name = AddName("CAF\xC3\x89", kCafeUTF8);
  const std::uint32_t transaction = AddRecord(kTransactionTable, [](CRecord& r) {
    // At 412 bytes this exceeds a Str255, and its only accents stand at the end, so the whole long
    // text must be looked at to judge it.
    r.SetTextFromString(TransactionFields::Description, std::string(400, 'x') + kCafeUTF8, kLongTextMax);
  });
  AddRecord(kDetailTable, [&](CRecord& r) {
    // SetField takes the address of the value. This link makes the line one of the transaction's
    // details, which are converted through their parent.
    r.SetField(DetailFields::ParentSeq, &transaction);
    r.SetTextFromString(DetailFields::Description, kCafeUTF8, kLongTextMax);
  });
  // Taken after the records are added, so that only writes by the conversion could change it.
  const std::uint32_t before = ChangeCountOfAllTables();

  EXPECT_TRUE(CDiagnostic::ConvertToUTF8(feedback));
  EXPECT_EQ(ChangeCountOfAllTables(), before);
  // The message is built only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(feedback.lines.empty()) << feedback.lines.front();
  EXPECT_EQ(Raw(*Load(kNameTable, name), NameFields::Name), kCafeUTF8);
}

TEST_F(UTF8ConversionTest, ANSITextsOfGlobalsRecordsLongTextsAndDetailLinesBecomeUTF8) {
  // The slot is emptied, then overwritten with 11 bytes: a length byte of 10 and ten ANSI
  // characters, the no-break space among them.
  gGlobal->SetText("Company_Name", "");
  // 0xA0 is a no-break space in the ANSI code page (an encoding guess would take it for
  // another code page).
  std::memcpy(gGlobal->TextSlot("Company_Name"), "\x0ASoci\xE9t\xE9\xA0SA", 11);
  // Copied as raw bytes, without regard to a length byte, because this slot is binary and must
  // come through unchanged.
  const std::string hash = std::string(reinterpret_cast<const char*>(gGlobal->TextSlot("password_hash")), 30);
  const std::uint32_t name = AddName("CAF\xC9", kCafeANSI);
  // 505 bytes with the first accent at offset 300, beyond the reach of a short text. Its three
  // accented letters make it 508 bytes in UTF-8.
  const std::string longANSI = std::string(300, 'a') + "\xE9t\xE9 " + std::string(200, 'b') + "\xFC";
  const std::uint32_t account = AddRecord(kAccountTable, [&](CRecord& r) {
    SetRaw(r, AccountFields::Code, "1000");
    SetRaw(r, AccountFields::Description, "R\xE9serve");
    r.SetTextFromString(AccountFields::Comments, longANSI, kLongTextMax);
  });
  // Privileges are letters and stay as stored; the user's name is text.
  const std::uint32_t login = AddRecord(kLoginTable, [](CRecord& r) {
    SetRaw(r, LoginFields::Initials, "JM");
    SetRaw(r, LoginFields::Name, "Jos\xE9");
    // The last byte is not valid UTF-8, so this field would be rewritten if the conversion did not
    // skip it.
    SetRaw(r, LoginFields::Privileges, "AB\xE9");
  });
  const std::uint32_t product = AddRecord(kProductTable, [&](CRecord& r) {
    SetRaw(r, ProductFields::Code, "WIDGET");
    r.SetTextFromString(ProductFields::Comment, longANSI, kLongTextMax);
  });
  const std::uint32_t transaction = AddRecord(kTransactionTable, [&](CRecord& r) {
    SetRaw(r, TransactionFields::NameCode, "CAF\xC9");
    // The literal is split because d is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    r.SetTextFromString(TransactionFields::Description, "Vente \xE0 cr\xE9" "dit", kLongTextMax);
  });
  const std::uint32_t line = AddRecord(kDetailTable, [&](CRecord& r) {
    r.SetField(DetailFields::ParentSeq, &transaction);
    r.SetTextFromString(DetailFields::Description, kCafeANSI, kLongTextMax);
    SetRaw(r, DetailFields::JobCode, "J\xC9");
  });

  ASSERT_TRUE(CDiagnostic::ConvertToUTF8(feedback));

  // The no-break space A0 becomes C2 A0, like any other character above 127.
  EXPECT_EQ(gGlobal->Text("Company_Name"), "Soci\xC3\xA9t\xC3\xA9\xC2\xA0SA");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(gGlobal->TextSlot("password_hash")), 30), hash);
  OwnedRecord names = Load(kNameTable, name);
  EXPECT_EQ(Raw(*names, NameFields::Code), "CAF\xC3\x89");
  EXPECT_EQ(Raw(*names, NameFields::Name), kCafeUTF8);
  OwnedRecord accounts = Load(kAccountTable, account);
  EXPECT_EQ(Raw(*accounts, AccountFields::Description), "R\xC3\xA9serve");
  EXPECT_EQ(accounts->GetFieldString(AccountFields::Comments), ANSIToUTF8(longANSI.data(), longANSI.size()));
  OwnedRecord logins = Load(kLoginTable, login);
  EXPECT_EQ(Raw(*logins, LoginFields::Name), "Jos\xC3\xA9");
  EXPECT_EQ(Raw(*logins, LoginFields::Privileges), "AB\xE9");
  EXPECT_EQ(Load(kProductTable, product)->GetFieldString(ProductFields::Comment),
            ANSIToUTF8(longANSI.data(), longANSI.size()));
  OwnedRecord transactions = Load(kTransactionTable, transaction);
  EXPECT_EQ(Raw(*transactions, TransactionFields::NameCode), "CAF\xC3\x89");
  EXPECT_EQ(transactions->GetFieldString(TransactionFields::Description), "Vente \xC3\xA0 cr\xC3\xA9" "dit");
  OwnedRecord lines = Load(kDetailTable, line);
  EXPECT_EQ(lines->GetFieldString(DetailFields::Description), kCafeUTF8);
  EXPECT_EQ(Raw(*lines, DetailFields::JobCode), "J\xC3\x89");
  // Two fields of the name, two of the account, one of the login, one of the product, two of the
  // transaction and two of the detail line. The converted global is not logged.
  EXPECT_EQ(feedback.CountStartingWith("reencoding "), 10);

  // The keys were rewritten with the records: the converted code is found by its key.
  Str255 code = {0};
  CToPStr("CAF\xC3\x89", code, 255);
  // For a text field the search value is the address of a Pascal string, passed as an integer.
  EXPECT_EQ(names->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(code)), noErr);
  EXPECT_EQ(names->Selection()->Count(), 1);
}

// Values that would outgrow their field once converted stop the conversion before
// anything changes; values that just fit do not.
TEST_F(UTF8ConversionTest, KeyAndTaxCodeOverflowsBlockTheWholeConversion) {
  struct Case {
    std::int16_t table;
    std::int16_t field;
    std::string value;
    const char* overflow;  // null: converts
  };
  // The P's stay one byte each and the accent takes two: 29 + 2 = 31 bytes fit the product code,
  // 30 + 2 = 32 do not.
  const std::string accents30 = std::string(29, 'P') + "\xC9";  // 31 bytes in UTF-8: fits
  const std::string accents31 = std::string(30, 'P') + "\xC9";  // 32 bytes: overflows
  // Tax codes have their own limit of 5 bytes: GS with two accents grows from 4 to 6 and is
  // refused, GST with one grows from 4 to 5 and converts.
  const Case cases[] = {
      {kProductTable, ProductFields::Code, accents31, "Product.Code = '"},
      {kProductTable, ProductFields::Code, accents30, nullptr},
      {kTaxRateTable, TaxRateFields::TaxCode, "GS\xC9\xC9", "TaxRate.TaxCode = 'GS\xC3\x89\xC3\x89'"},
      {kTaxRateTable, TaxRateFields::TaxCode, "GST\xC9", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    RecordingFeedback checks;
    // An unrelated ANSI name in each round shows whether the conversion ran at all; the counter
    // keeps the codes distinct.
    const std::uint32_t name = AddName("N" + std::to_string(++n), kCafeANSI);
    const std::uint32_t record = AddRecord(c.table, [&](CRecord& r) { SetRaw(r, c.field, c.value); });
    const std::uint32_t before = ChangeCountOfAllTables();

    EXPECT_EQ(CDiagnostic::ConvertToUTF8(checks), c.overflow == nullptr);
    if (c.overflow) {
      // The one line must be the overflow: a "reencoding" line would mean that records had already
      // been converted.
      ASSERT_EQ(checks.lines.size(), 1u);
      EXPECT_EQ(checks.lines[0].rfind(c.overflow, 0), 0u) << checks.lines[0];
      EXPECT_NE(checks.lines[0].find("' overflows on UTF8 expansion"), std::string::npos);
      EXPECT_EQ(ChangeCountOfAllTables(), before);
      EXPECT_EQ(Raw(*Load(kNameTable, name), NameFields::Name), kCafeANSI);
      // The record must go, or its overflow would block the following cases as well.
      EXPECT_EQ(Load(c.table, record)->Selection()->DeleteRecord(), noErr);
    } else {
      EXPECT_EQ(Raw(*Load(kNameTable, name), NameFields::Name), kCafeUTF8);
      const std::string converted = Raw(*Load(c.table, record), c.field);
      EXPECT_EQ(converted, ANSIToUTF8(c.value.data(), c.value.size()));
    }
  }
}

TEST_F(UTF8ConversionTest, CheckKeyUTF8ExpansionCountsWithoutAFeedback) {
  AddRecord(kProductTable, [](CRecord& r) { SetRaw(r, ProductFields::Code, std::string(30, 'P') + "\xC9"); });
  // Without a feedback the overflow is still counted, and only the logging is left out.
  EXPECT_FALSE(CheckKeyUTF8Expansion(kProductTable, 1, nullptr));
  // No name was added in this test, so there is no value to outgrow the key.
  EXPECT_TRUE(CheckKeyUTF8Expansion(kNameTable, 1, nullptr));
}

TEST_F(UTF8ConversionTest, IndexedFieldCutToItsLengthIsLogged) {
  // Split before each F, which is a hexadecimal digit and would be taken into the escape.
  const std::string reference = "R\xC9" "F\xC9RENCE-1";  // 11 bytes; 13 in UTF-8
  const std::uint32_t transaction =
      AddRecord(kTransactionTable, [&](CRecord& r) { SetRaw(r, TransactionFields::OurRef, reference); });
  // Created before the conversion, since the truncation messages go to the program log and not to
  // the feedback.
  LogRecorder log;
  // Succeeds although a value is cut: this field is not among the keys checked beforehand, so its
  // overflow is logged during the conversion instead of stopping it.
  ASSERT_TRUE(CDiagnostic::ConvertToUTF8(feedback));

  const std::string converted = "R\xC3\x89" "F\xC3\x89RENCE-1";
  EXPECT_EQ(log.Count("[ERROR] truncated: " + converted), 1);
  EXPECT_EQ(log.Count("[ERROR] indexed value: " + converted), 1);
  const std::string stored = Raw(*Load(kTransactionTable, transaction), TransactionFields::OurRef);
  // Cut to 11 bytes: R, a two-byte accent, F, a two-byte accent and RENCE make 1 + 2 + 1 + 2 + 5,
  // so "-1" is lost.
  EXPECT_EQ(stored, converted.substr(0, 11));
  // The cut must not leave half a character behind.
  EXPECT_TRUE(IsValidUTF8(stored.data(), stored.size()));
}

// An older document, saved and closed with the given version and an ANSI name.
class UpgradeToUTF8Test : public UTF8ConversionTest {
 protected:
  // The program's start-up installs the conversion as the upgrade's routine.
  void SetUp() override {
    UTF8ConversionTest::SetUp();
    InstallUTF8Conversion();
  }
  void TearDown() override {
    // The routine is set for the whole program, so it is removed again to keep other tests from
    // converting on open.
    SetConvertToUTF8Routine(nullptr);
    UTF8ConversionTest::TearDown();
  }
  std::uint32_t SaveOlderDocument(const std::function<void()>& add) {
    const std::uint32_t name = AddName("CAF\xC9", kCafeANSI);
    // Runs while the document is still open and before its version is lowered, so the caller's
    // records are saved with it.
    add();
    // Marks the document as older, so that the next Open goes through the upgrade; afterwards the
    // version reads 29.
    gGlobal->SetDocumentVersion(25);
    SaveAndReopenWorkingCopy();
    // An EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(CloseDocument(false));
    return name;
  }
};

TEST_F(UpgradeToUTF8Test, OlderDocumentOpensConverted) {
  const std::uint32_t name = SaveOlderDocument([] {});
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(gGlobal->DocumentVersion(), 29);
  EXPECT_EQ(Raw(*Load(kNameTable, name), NameFields::Name), kCafeUTF8);

  // A second opening shows that the converted text reached the file and is not encoded twice.
  Reopen();
  EXPECT_EQ(Raw(*Load(kNameTable, name), NameFields::Name), kCafeUTF8);
}

TEST_F(UpgradeToUTF8Test, OlderDocumentWithAnOverflowingCodeIsRefusedUnchanged) {
  SaveOlderDocument([] {
    AddRecord(kProductTable, [](CRecord& r) { SetRaw(r, ProductFields::Code, std::string(30, 'P') + "\xC9"); });
  });
  // Read once the document is closed, so it holds the file exactly as Open will find it.
  const std::string before = ReadTextFile(path);
  LogRecorder log;
  EXPECT_FALSE(Open().opened);
  EXPECT_EQ(ReadTextFile(path), before);
  // No feedback is passed in on this path; the upgrade's own feedback sends the overflow line to
  // the program log with an error prefix.
  EXPECT_EQ(log.Count("[ERROR] Product.Code = '" + std::string(30, 'P') + "\xC3\x89' overflows on UTF8 expansion"), 1);
  EXPECT_EQ(log.Count("The document cannot be converted to v7 until the problematic codes indicated above are "
                      "corrected."),
            1);
}

}  // namespace

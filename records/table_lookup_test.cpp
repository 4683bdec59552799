/*
 * Checks table and field names, chunk flattening, the code cache switch and lookups by code, the
 * last against documents the tests fill themselves. The fixture stores display texts as records
 * through a selection, then looks them up into a buffer of 0xEE bytes, so that an untouched buffer
 * and a write past its end both show. The cache's call count, the server client mode and the hooks
 * are process-wide. Tests therefore reset the count before relying on it, and scope objects or
 * TearDown undo the mode and the hooks.
 */
#include "records/table_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "records/record_services.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_header.h"

namespace {

// One buffer serves every call of P, so a result holds only until the next call. An expression may
// use P once; a text that must live longer needs its own Str255, as the key in Lookup has.
Str255 gName;
ConstStr255Param P(const std::string& text) {
  CToPStr(text.c_str(), gName);
  return gName;
}

TEST(TableLookups, FindTablesAndFieldsByNameInAnyCase) {
  StCurrentSchema schema(&CurrentSchema());
  struct Case {
    const char* name;
    std::int16_t table;
  };
  // Names match whole: "Tax" and "TaxRates" both miss TaxRate, one too short and one too long, and
  // "User" (24) is not confused with "user2" (30). The empty name finds nothing.
  for (const Case& c : {Case{"TAXRATE", 8}, Case{"account", 0}, Case{"User", 24}, Case{"user2", 30},
                        Case{"Login", 29}, Case{"Tax", -1}, Case{"TaxRates", -1}, Case{"", -1}}) {
    EXPECT_EQ(FindTableByName(P(c.name)), c.table) << c.name;
  }
  // A field of the Transaction table may carry the table's name as a prefix, here in lower case.
  EXPECT_EQ(FindFieldIndex(kTransactionTable, P("transaction.ourref")), 4);
  EXPECT_EQ(FindFieldIndex(kLoginTable, P("PASSWORD")), 6);
  EXPECT_EQ(FindFieldIndex(kAccountTable, P("Transaction.Code")), -1);  // the prefix is the Transaction table's only
  EXPECT_EQ(FindFieldIndex(31, P("Code")), -1);

  // With no current schema even a name that was found above gives -1. This stays in force to the
  // end of the scope, so it comes last.
  StCurrentSchema none(nullptr);
  EXPECT_EQ(FindTableByName(P("Account")), -1);
}

// A long text in its four 256-byte chunks.
std::vector<unsigned char> Chunked(const std::vector<std::string>& pieces) {
  // All 1024 bytes start as zero, so a chunk without a piece reads as an empty Str255. The caller
  // passes at most four pieces of at most 255 bytes; more would run past the text or into the next
  // chunk's length byte.
  std::vector<unsigned char> text(1024, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Chunk i has its length byte at i * 256 and its characters after it: {"ab", "cd"} puts 2 at
    // offset 0 and another 2 at offset 256.
    text[i * 256] = static_cast<unsigned char>(pieces[i].size());
    std::memcpy(&text[i * 256 + 1], pieces[i].data(), pieces[i].size());
  }
  return text;
}

TEST(TableLookups, FlattenChunkedTextJoinsTheChunks) {
  const std::string a(255, 'a'), b(45, 'b'), full(255, 'z');
  std::vector<unsigned char> text = Chunked({a, b});
  // 255 + 45 = 300 is past the limit of a Str255, so the result loses its length bytes and can be
  // read as a C string.
  ASSERT_EQ(FlattenChunkedText(text.data()), 300);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data())), a + b);  // zero-terminated

  // The longest possible text: 4 * 255 = 1020 characters, and the terminator at offset 1020 still
  // lies within the 1024 bytes.
  text = Chunked({full, full, full, full});
  ASSERT_EQ(FlattenChunkedText(text.data()), 1020);
  EXPECT_EQ(text[1020], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text.data())), full + full + full + full);

  // Shorter texts stay a Str255 in the first chunk, even when written across chunks.
  text = Chunked({"short"});
  ASSERT_EQ(FlattenChunkedText(text.data()), 5);
  EXPECT_EQ(PStrToString(text.data()), "short");
  // The join has to move "cd" up behind "ab" and rewrite the first length byte from 2 to 4.
  text = Chunked({"ab", "cd"});
  ASSERT_EQ(FlattenChunkedText(text.data()), 4);
  EXPECT_EQ(PStrToString(text.data()), "abcd");
  text = Chunked({});
  EXPECT_EQ(FlattenChunkedText(text.data()), 0);
  EXPECT_EQ(text[0], 0);
}

TEST(TableLookups, CodeCacheServesOnlyFromTheThirdCallOnAServerDocument) {
  // Leaves the mode on any way out of the test, so that later tests do not run as if on a server
  // document.
  struct Restore {
    ~Restore() { LeaveServerClientMode(); }
  } restore;
  EnterServerClientMode(nullptr);
  // The count belongs to the process, so an earlier test may already have used up the two false
  // answers.
  ResetCodeCacheForLookup();
  EXPECT_FALSE(UseCodeCacheForLookup());
  EXPECT_FALSE(UseCodeCacheForLookup());
  EXPECT_TRUE(UseCodeCacheForLookup());
  EXPECT_TRUE(UseCodeCacheForLookup());
  // The count is now well past two, so the false that follows can only come from the document no
  // longer being a server document.
  LeaveServerClientMode();
  EXPECT_FALSE(UseCodeCacheForLookup());
}

// Colour labels that name their colour and table, so a lookup shows which it asked for.
class NamedColourServices : public MRecordServices {
 public:
  // Colour 3 asked for table 10 gives "colour 3 of 10", so a lookup that passes the wrong table or
  // number fails on the text.
  void GetCategoryLabel(std::int16_t colour, StringPtr label, std::int16_t table) override {
    CToPStr(("colour " + std::to_string(colour) + " of " + std::to_string(table)).c_str(), label);
  }
};

// A document of the current schema whose record files the local selections use; records
// are added through a selection from display texts.
class LookupRecordTest : public record_test::RecordDatabaseTest {
 protected:
  // A derived fixture may pass its own schema, as LookupByScanTest does to get more keys.
  explicit LookupRecordTest(SchemaDescriptor* documentSchema = &CurrentSchema())
      : RecordDatabaseTest(documentSchema) {}

  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetRecordServices(&colours);
    // Restarts the count for each test, so its first two description lookups read the record even
    // in server client mode, whatever ran before.
    ResetCodeCacheForLookup();
  }
  void TearDown() override {
    RecordDatabaseTest::TearDown();
    // Runs after every test, including those that never entered the mode.
    LeaveServerClientMode();
  }

  using Field = std::pair<std::int16_t, std::string>;

  // Adds a record with the fields given as display text (long texts as their chunks) and
  // returns its SequenceNumber.
  std::uint32_t Add(std::int16_t table, const std::vector<Field>& fields) {
    record_test::Owned<CSelection> selection(NewSelection(table));
    // The buffer holds the fields alone; RecordLength() counts the record header as well, so that
    // part is taken off.
    std::vector<unsigned char> data(std::size_t(selection->RecordLength() - kRecordHeaderBytes));
    // Gives the fields that the caller does not list a cleared value before the listed ones are
    // written.
    selection->ClearRecordBuffer(data.data());
    for (const auto& [field, text] : fields) {
      const FieldDescriptor& def = gCurrentSchema->tables[table].fields[field];
      if (def.IsLongText()) {
        std::vector<std::string> pieces;
        // Cuts the text into pieces that each fit a chunk: 600 characters become 255, 255 and 90.
        // Chunked has room for four, so a long text may have at most 1020 characters.
        for (std::size_t at = 0; at < text.size(); at += 255) pieces.push_back(text.substr(at, 255));
        selection->FieldFromText(data.data(), field, Chunked(pieces).data(), def.length);
      } else {
        // The result is checked so that a display text the field does not take fails here, and not
        // later as a puzzling lookup answer.
        EXPECT_TRUE(selection->FieldToText(data.data(), field, P(text))) << text;
      }
    }
    EXPECT_EQ(selection->AddNewRecord(data.data()), noErr);
    // Asked after the record is added; tests pass this number, written in decimal, as the code for
    // tables that are looked up by number.
    return selection->CurrentSequenceNumber();
  }

  // The lookup into a buffer of 0xEE bytes; the buffer afterwards and the result.
  struct Answer {
    std::vector<unsigned char> buffer;
    std::int16_t result;
    // A first byte of 0xEE means that nothing was written. A real text of 238 characters would
    // look the same, so tests must not use that length.
    std::string Text() const { return buffer[0] == 0xEE ? "<untouched>" : PStrToString(buffer.data()); }
  };
  Answer Lookup(std::int16_t table, std::int16_t field, const std::string& code, std::int16_t length = 1024) {
    // The 8 extra bytes lie past the length given to the lookup and must still be 0xEE afterwards,
    // which the loop below checks on every call.
    Answer answer{std::vector<unsigned char>(std::size_t(length) + 8, 0xEE), 0};
    Str255 key;
    CToPStr(code.c_str(), key);
    answer.result = LookupRecordByCode(table, field, key, answer.buffer.data(), length);
    for (std::size_t i = std::size_t(length); i < answer.buffer.size(); ++i) {
      EXPECT_EQ(answer.buffer[i], 0xEE) << "written past the buffer at " << i;
    }
    return answer;
  }

  NamedColourServices colours;
};

TEST_F(LookupRecordTest, FindsCodedRecordsByTheirKey) {
  Add(kAccountTable, {{4, "1000"}, {8, "Bank account"}});
  // Ledger records are found by field 197, which joins the account code and the department, so two
  // records with the same account code stay apart.
  Add(kLedgerTable, {{4, "1000"}, {197, "1000-"}, {5, ""}});
  Add(kLedgerTable, {{4, "1000"}, {197, "1000-SAL"}, {5, "SAL"}});
  Add(kDepartmentTable, {{4, "SAL"}, {5, "Sales"}});
  Add(kNameTable, {{4, "ACME"}, {5, "Acme Limited"}, {42, "3"}, {40, std::string(300, 'c')}});
  Add(kProductTable, {{4, "WIDGET"}, {7, "Blue widget"}});
  Add(kJobTable, {{4, "J1"}, {5, "First job"}});
  Add(kAssetTable, {{4, "VAN"}, {5, "Delivery van"}});
  // Both records have the name "Plan A" and differ in kind, so the plain name and the "kind/name"
  // form can be seen to reach different records.
  Add(kOffLedgerTable, {{4, "BUD"}, {5, "Plan A"}, {6, "Budget plan"}});
  Add(kOffLedgerTable, {{4, "FC"}, {5, "Plan A"}, {6, "Forecast plan"}, {14, "12.5"}});
  const std::uint32_t bankRec = Add(kBankRecsTable, {{4, "1000"}, {7, "12"}});

  struct Case {
    std::int16_t table, field;
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {kAccountTable, 8, "1000", "Bank account"},
      {kAccountTable, 8, "1000 ", "<untouched>"},  // codes match whole
      {kAccountTable, 8, "2000", "<untouched>"},   // not found: the buffer as the caller left it
      {kLedgerTable, 197, "1000", "1000-"},         // no department: the code and '-'
      {kLedgerTable, 5, "1000-SAL", "SAL"},
      {kDepartmentTable, 5, "sal", "Sales"},        // keys ignore letter case
      {kNameTable, 5, "ACME", "Acme Limited"},
      {kNameTable, 42, "ACME", "colour 3 of 10"},  // the Colour field as its label
      {kProductTable, 7, "Widget", "Blue widget"},
      {kJobTable, 5, "J1", "First job"},
      {kAssetTable, 5, "VAN", "Delivery van"},
      {kOffLedgerTable, 6, "Plan A", "Budget plan"},  // by name: the first
      {kOffLedgerTable, 6, "FC/Plan A", "Forecast plan"},
      {kOffLedgerTable, 6, "XX/Plan A", "<untouched>"},
      {kOffLedgerTable, 6, "/Plan A", "<untouched>"},  // an empty kind: the whole code is the name
      {kLinkTable, 4, "1000", "<untouched>"},         // tables without a lookup
      {kAccountTable, 99, "1000", "<untouched>"},     // no such field
      {31, 4, "1000", "<untouched>"},
  };
  for (const Case& c : cases) {
    const Answer answer = Lookup(c.table, c.field, c.code);
    EXPECT_EQ(answer.Text(), c.text) << c.table << "." << c.field << " " << c.code;
    // Holds for codes that are not found too: the first byte is then still 0xEE, and the result is
    // 238.
    EXPECT_EQ(answer.result, answer.buffer[0]) << c.table << "." << c.field << " " << c.code;
  }

  // A long text comes whole into a buffer of 1024 bytes, else its first chunk.
  Answer comment = Lookup(kNameTable, 40, "ACME");
  // A Name long text keeps its chunks, unlike a Transaction one: 255 is the first chunk's length
  // byte and the 45 at offset 256 the second's, together the 300 characters stored.
  EXPECT_EQ(comment.buffer[0], 255);
  EXPECT_EQ(comment.buffer[256], 45);
  comment = Lookup(kNameTable, 40, "ACME", 300);
  EXPECT_EQ(comment.Text(), std::string(255, 'c'));

  // Non-text off-ledger fields come back as stored, whichever form found them.
  const Answer balance = Lookup(kOffLedgerTable, 14, "FC/Plan A");
  double stored = 0;
  // Copied out byte by byte, since the buffer holds the raw stored number and not a display text.
  std::memcpy(&stored, balance.buffer.data(), 8);
  EXPECT_EQ(stored, 12.5);

  // A bank reconciliation is found by its sequence number, not by the account code "1000" in its
  // field 4. Field 7 comes back as a stored 16-bit number.
  const Answer statement = Lookup(kBankRecsTable, 7, std::to_string(bankRec));
  EXPECT_EQ(ReadLittle16(statement.buffer.data()), 12);
}

TEST_F(LookupRecordTest, TransactionsAndPaymentsByNumber) {
  const std::string description(600, 'd');
  // 600 characters fill two chunks and 90 bytes of a third, so the flattened answer has to cross
  // two chunk borders.
  const std::uint32_t sale = Add(kTransactionTable, {{4, "INV-7"}, {32, "5"}, {13, description}});
  // Two payments have the sale in field 4, and the third has it in field 5, so the two counts for
  // the same number differ.
  Add(kPaymentsTable, {{4, std::to_string(sale)}, {5, "900"}});
  Add(kPaymentsTable, {{4, std::to_string(sale)}, {5, "901"}});
  Add(kPaymentsTable, {{4, "77"}, {5, std::to_string(sale)}});

  EXPECT_EQ(Lookup(kTransactionTable, 4, std::to_string(sale)).Text(), "INV-7");
  EXPECT_EQ(Lookup(kTransactionTable, 32, std::to_string(sale)).Text(), "colour 5 of 5");
  const Answer whole = Lookup(kTransactionTable, 13, std::to_string(sale));
  EXPECT_EQ(whole.result, 600);  // flattened: the text's length
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.buffer.data())), description);
  // A buffer of 256 bytes cannot take the whole text, so the answer is the first chunk as a Str255
  // and is not flattened.
  EXPECT_EQ(Lookup(kTransactionTable, 13, std::to_string(sale), 256).Text(), std::string(255, 'd'));

  // An unknown number: "-2" for field 0, the buffer untouched for the others.
  EXPECT_EQ(Lookup(kTransactionTable, 0, "12345").Text(), "-2");
  EXPECT_EQ(Lookup(kTransactionTable, 4, "12345").Text(), "<untouched>");

  // Payments: how many pay an invoice (CashTrans asked) or come from a cash transaction.
  struct Case {
    std::int16_t field;
    std::string code;
    std::uint32_t count;
  };
  // The field asked for is not the one matched. Field 5 with the sale's number counts the records
  // that have it in field 4, which is 2; field 4 counts those that have it in field 5, which is 1.
  for (const Case& c : {Case{5, std::to_string(sale), 2}, Case{4, std::to_string(sale), 1}, Case{5, "4242", 0},
                        Case{4, "900", 1}}) {
    const Answer answer = Lookup(kPaymentsTable, c.field, c.code);
    // The result is the size in bytes of the 32-bit count, so it is 4 even when the count is 0.
    EXPECT_EQ(answer.result, 4);
    EXPECT_EQ(ReadLittle32(answer.buffer.data()), c.count) << c.field << " " << c.code;
  }
  // Field 8 has no count, and the result is 0.
  EXPECT_EQ(Lookup(kPaymentsTable, 8, std::to_string(sale)).result, 0);
}

TEST_F(LookupRecordTest, WritesNoMoreThanTheBufferHolds) {
  Add(kAccountTable, {{4, "1000"}, {8, "Bank account"}});
  Add(kTransactionTable, {{4, "INV-7"}, {32, "1"}});
  for (std::int16_t length : {1, 3, 8}) {
    const Answer answer = Lookup(kAccountTable, 8, "1000", length);  // checks the bytes past it
    // The length byte takes one byte of the buffer: lengths 1, 3 and 8 leave room for 0, 2 and 7
    // of the 12 characters of "Bank account".
    EXPECT_EQ(answer.buffer[0], std::min(length - 1, 12)) << length;
    // The answers of these three are ignored; the check is the one inside Lookup on the bytes past
    // the end. Each has its own way of writing: a colour label, the "-2" that needs 3 bytes, and a
    // count that needs 4.
    Lookup(kTransactionTable, 32, "1", length);
    Lookup(kTransactionTable, 0, "999", length);
    Lookup(kPaymentsTable, 5, "1", length);
  }
  // With no room at all the result is 0 and not the first byte of the buffer, which is 0xEE.
  EXPECT_EQ(Lookup(kAccountTable, 8, "1000", 0).result, 0);
}

TEST_F(LookupRecordTest, CodeCacheAnswersDescriptionsOnServerDocuments) {
  Add(kAccountTable, {{4, "1000"}, {8, "Bank account"}});
  // Captures nothing, which lets it convert to the plain function pointer of the hook. The text
  // repeats the table and the code, so the answer shows what the cache was asked.
  gLookupCodeInCache = [](std::int16_t table, ConstStr255Param code, StringPtr summary) {
    CToPStr(("cached " + std::to_string(table) + " " + PStrToString(code)).c_str(), summary);
  };
  struct Restore {
    ~Restore() { gLookupCodeInCache = nullptr; }
  } restore;
  EnterServerClientMode(nullptr);
  EXPECT_EQ(Lookup(kAccountTable, 8, "1000").Text(), "Bank account");  // first two calls
  EXPECT_EQ(Lookup(kAccountTable, 8, "1000").Text(), "Bank account");
  // The third lookup since SetUp is the first that the cache may answer.
  EXPECT_EQ(Lookup(kAccountTable, 8, "1000").Text(), "cached 0 1000");
  EXPECT_EQ(Lookup(kAccountTable, 8, "10@").Text(), "Bank account");  // patterns go to the key
  EXPECT_EQ(Lookup(kAccountTable, 4, "1000").Text(), "1000");       // other fields too
  // No Product, Job or Name record was added, so these texts can only have come from the cache.
  EXPECT_EQ(Lookup(kProductTable, 7, "W").Text(), "cached 13 W");
  EXPECT_EQ(Lookup(kJobTable, 5, "J").Text(), "cached 15 J");
  EXPECT_EQ(Lookup(kNameTable, 5, "N").Text(), "cached 10 N");
}

TEST_F(LookupRecordTest, LoginSecretsOnlyForThoseAllowed) {
  Add(kLoginTable, {{4, "AB"}, {5, "Alice Brown"}, {6, "5f4dcc3b5aa765d61d8327deb882cf99"}, {8, "GHs"}});
  const auto allowed = [] { return true; };
  const auto refused = [] { return false; };
  struct Case {
    MayReadSecretFieldsHook hook;
    std::int16_t field;
    const char* text;
  };
  // No hook counts as a refusal. Field 5 is not secret, so it is answered even to a refused
  // reader.
  for (const Case& c : {Case{nullptr, 6, ""}, Case{refused, 6, ""}, Case{refused, 8, ""},
                        Case{refused, 5, "Alice Brown"},
                        Case{allowed, 6, "5f4dcc3b5aa765d61d8327deb882cf99"}, Case{allowed, 8, "GHs"}}) {
    // Made anew in each round, so every case starts from the hook that was there before the loop.
    StMayReadSecretFields scope(c.hook);
    const Answer answer = Lookup(kLoginTable, c.field, "ab", 64);
    EXPECT_EQ(answer.Text(), c.text) << c.field;
    // An empty text only proves that the length byte is zero. All 64 bytes are checked, so that no
    // part of the value can remain behind it.
    if (!*c.text) {
      EXPECT_TRUE(std::all_of(answer.buffer.begin(), answer.buffer.begin() + 64,
                              [](unsigned char b) { return b == 0; }));
    }
  }
  EXPECT_TRUE(IsSecretField(kLoginTable, 6));
  EXPECT_TRUE(IsSecretField(kLoginTable, 8));
  EXPECT_FALSE(IsSecretField(kLoginTable, 5));
  // The number 6 is secret in the Login table only; the table counts as well as the field.
  EXPECT_FALSE(IsSecretField(kNameTable, 6));
  // Storage keeps the hash: an allowed reader still sees it afterwards.
  StMayReadSecretFields scope(allowed);
  EXPECT_EQ(Lookup(kLoginTable, 6, "AB").Text(), "5f4dcc3b5aa765d61d8327deb882cf99");
}

// The current schema with keys on the fields that the Log, TaxRate and JobSheet lookups
// select by (Log.Description, TaxRate.TaxCode, JobSheet.SequenceNumber), so that those
// lookups can be shown on an engine that selects only through keys.
SchemaDescriptor& SchemaWithLookupKeys() {
  // Built once and kept for the whole run: the schema points into the tables, and the tables into
  // the field lists, so all three are static.
  static SchemaDescriptor* made = [] {
    // A copy, so the flags added below do not reach CurrentSchema() and the other tests.
    static std::vector<TableDescriptor> tables(CurrentSchema().tables, CurrentSchema().tables + kCurrentTableCount);
    static std::vector<std::vector<FieldDescriptor>> fields;
    for (const auto& [table, field] : {std::pair<int, int>{kLogTable, 4}, {kTaxRateTable, 4}, {kJobSheetTable, 1}}) {
      fields.emplace_back(tables[table].fields, tables[table].fields + tables[table].fieldCount);
      fields.back()[field].flags |= kFieldIndexed;
      // The pointer stays good when a later round makes the outer vector grow, because moving an
      // inner vector keeps its storage.
      tables[table].fields = fields.back().data();
    }
    static SchemaDescriptor schema{kCurrentTableCount, 0, tables.data()};
    InitSchema(schema);
    return &schema;
  }();
  return *made;
}

class LookupByScanTest : public LookupRecordTest {
 protected:
  LookupByScanTest() : LookupRecordTest(&SchemaWithLookupKeys()) {}
};

TEST_F(LookupByScanTest, LogTaxRateAndJobSheetSelectByOtherFields) {
  // Both records have the key "SIGN"; the one added later must win, for field 6 and field 7 alike.
  Add(kLogTable, {{4, "SIGN"}, {6, "old"}});
  Add(kLogTable, {{4, "SIGN"}, {6, "new"}, {7, "second"}});
  Add(kLogTable, {{4, "POST"}, {6, "other"}});
  EXPECT_EQ(Lookup(kLogTable, 6, "SIGN").Text(), "new");  // newest first
  EXPECT_EQ(Lookup(kLogTable, 7, "SIGN").Text(), "second");
  // Unlike the other tables here, a Log lookup that finds no record writes an empty text over the
  // 0xEE bytes.
  EXPECT_EQ(Lookup(kLogTable, 6, "NONE").Text(), "");      // none: the empty text
  EXPECT_EQ(Lookup(kLogTable, 5, "SIGN").Text(), "<untouched>");

  Add(kTaxRateTable, {{4, "G"}, {7, "0.15"}});
  const Answer rate = Lookup(kTaxRateTable, 7, "G");
  double stored = 0;
  std::memcpy(&stored, rate.buffer.data(), 8);
  EXPECT_EQ(stored, 0.15);
  EXPECT_EQ(Lookup(kTaxRateTable, 7, "Z").Text(), "<untouched>");

  const std::uint32_t sheet = Add(kJobSheetTable, {{4, "J1"}, {5, "2.5"}, {6, "Labour"}});
  const Answer resource = Lookup(kJobSheetTable, 6, std::to_string(sheet));
  EXPECT_EQ(resource.Text(), "Labour");
  // For a JobSheet text the result is the length of "Labour", and for the number below it is the 8
  // bytes of a double.
  EXPECT_EQ(resource.result, 6);
  const Answer quantity = Lookup(kJobSheetTable, 5, std::to_string(sheet));
  EXPECT_EQ(quantity.result, 8);  // a number: the field's length
  std::memcpy(&stored, quantity.buffer.data(), 8);
  EXPECT_EQ(stored, 2.5);
  // The sheet was the last record added, so the next number belongs to no record.
  EXPECT_EQ(Lookup(kJobSheetTable, 6, std::to_string(sheet + 1)).Text(), "<untouched>");
}

}  // namespace

// Transaction records over a real document of the current schema: type codes and hold,
// the full-text line, the name-and-description text at its 255-byte edge, deletion rules
// and deletion, search-and-replace checks (period lock through a services double), new
// and duplicated transactions stored and read back, addresses and detail descriptions.
#include "records/transaction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/default_date.h"
#include "foundation/failure.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/string_space.h"
#include "records/transaction_services.h"
#include "storage/field_codec.h"
#include "storage/test_schema.h"

namespace {

using namespace record_test;
namespace F = TransactionFields;

// The accounting engine, document globals and transaction list as a test sets them.
class FakeServices : public MTransactionServices {
 public:
  std::int16_t CurrentPeriod() override { return current; }
  // The three ranges overlap on purpose of the period cases: with the starting values below, 1501
  // is valid but not open, 1502 is valid and open but locked, 1503 to 1505 pass all three, and
  // 1506 is valid but after the current period. Each refusal can therefore be traced to one rule.
  bool IsValidPeriod(std::int32_t period) override { return period >= 1501 && period <= 1512; }
  bool IsOpenPeriod(std::int32_t period) override { return period >= 1502 && period <= current; }
  bool IsLockedPeriod(std::int32_t period) override { return period <= locked; }
  std::int16_t AgingCycle() override { return 17; }
  // The payments code has ten characters, while the test of new transactions expects "PAYBANK" in
  // Contra. It thus shows the cut to the field's size; "RECBANK" has seven and fits whole.
  void DefaultBankAccount(bool payments, StringPtr code) override {
    CToPStr(payments ? "PAYBANK-01" : "RECBANK", code);
  }
  bool HasUserLogIns() override { return logIns; }
  // Four letters, one more than EnteredBy keeps: the stored field reads "ABC", while an approval
  // is compared with all four.
  void CurrentUserInitials(StringPtr initials) override { CToPStr("ABCD", initials); }
  void CompanyText(const char* name, StringPtr text) override {
    // As a std::string the name is compared by its characters; comparing the char pointers would
    // compare addresses. The empty second delivery line checks that blank lines are left out, and
    // "?" would show up in the address if an unlisted name were asked for.
    const std::string key = name;
    const char* value = key == "Company_Name"               ? "Duvi Trading"
                        : key == "Company_Delivery1"        ? "Unit 4"
                        : key == "Company_Delivery2"        ? ""
                        : key == "Company_Delivery3"        ? "12 Quay St"
                        : key == "Company_DeliveryState"    ? "Otago"
                        : key == "Company_DeliveryPostcode" ? "9016"
                        : key == "Company_Delivery4"        ? "New Zealand"
                                                            : "?";
    CToPStr(value, text);
  }
  std::uint16_t TransactionListType() override { return listType; }
  bool KeepsStringSpaces() override { return strings; }

  std::int16_t current = 1505;
  std::int32_t locked = 1502;
  bool logIns = false;
  std::uint16_t listType = 0;
  bool strings = false;
};

// Puts the first letter in the high byte: "DI" is 0x44 and 0x49, so 0x4449. The casts to unsigned
// char keep a letter above 0x7F from being sign-extended into the other byte.
std::uint16_t Code(const char* two) { return std::uint16_t((unsigned char)two[0] << 8 | (unsigned char)two[1]); }

// The tables of the current schema up to Payments and, as table 12, a string table of
// transactions as older documents have it.
SchemaDescriptor& StringSpaceSchema() {
  // The lambda runs once, on the first call. Its arrays are static because the returned schema
  // holds pointers into them and is used by every later test of the legacy fixture.
  static SchemaDescriptor* schema = [] {
    static std::vector<FieldDescriptor> fields[kLegacyTransactionStringsTable];
    static FieldDescriptor strings[6 + 19];
    static TableDescriptor tables[kLegacyTransactionStringsTable + 1];
    static SchemaDescriptor made;
    for (std::int16_t t = 0; t < kLegacyTransactionStringsTable; ++t) {
      const TableDescriptor& from = CurrentSchema().tables[t];
      // Copies the field descriptors, so that tables 0 to 11 of this schema point at arrays of
      // their own instead of sharing those of the current schema.
      fields[t].assign(from.fields, from.fields + from.fieldCount);
      tables[t] = from;
      tables[t].fields = fields[t].data();
    }
    test_schema::AddHeaderFields(strings);
    // Index 4 follows the header fields. Owner is the link to the parent transaction and Piece
    // comes after it; the loop then fills indexes 6 to 24 with 19 two-byte fields, 38 bytes in
    // all.
    strings[4] = test_schema::MakeField("Owner", kLongField, 4, kFieldIndexed | kFieldParentLink);
    strings[5] = test_schema::MakeField("Piece", kShortField, 2);
    for (std::int16_t f = 6; f < 6 + 19; ++f) {
      strings[f] = test_schema::MakeField(("Bytes" + std::to_string(f)).c_str(), kShortField, 2, kFieldUnsigned);
    }
    tables[kLegacyTransactionStringsTable] = {6 + 19, 0, strings, kTransactionTable, 0, test_schema::InternName("sstrans"), 0};
    // Tables are numbered from 0, so a last table numbered 12 makes a count of 13.
    made.tableCount = kLegacyTransactionStringsTable + 1;
    made.tables = tables;
    InitSchema(made);
    return &made;
  }();
  return *schema;
}

class TransactionFixture : public RecordDatabaseTest {
 protected:
  explicit TransactionFixture(SchemaDescriptor* schema) : RecordDatabaseTest(schema) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // Installed before a test body creates a record, since attaching a record already asks the
    // services whether string spaces are kept.
    SetTransactionServices(&services);
  }
  void TearDown() override {
    // The fake is a member of the fixture and dies with it. The defaults must be back before that,
    // or the global pointer would refer to a destroyed object.
    SetTransactionServices(nullptr);
    // The test of the setters leaves a callback that appends to one of its local strings; it must
    // not be called once that test is over.
    MessageCallback = nullptr;
    RecordDatabaseTest::TearDown();
  }

  // Makes a transaction with its own selection, which the record owns through ownsSelection. Clear
  // is not called: apart from Type, the fields are as attaching leaves them, and a test that needs
  // the defaults of a new transaction calls Clear itself.
  static Owned<CTransaction> New(const char* type = "DI") {
    Owned<CTransaction> t(new CTransaction);
    t->AttachSelection(NewSelection(kTransactionTable));
    t->ownsSelection = 1;
    Put(*t, F::Type, type);
    return t;
  }
  // Goes through the virtual Stash, so the transaction's own rules apply, such as "A" for an empty
  // ProdPriceCode. The value passes through a Str255, which holds at most 255 bytes; longer texts
  // are set with SetTextFromString instead.
  static void Put(CRecord& r, std::int16_t field, const std::string& text) {
    Str255 value;
    CToPStr(text.c_str(), value);
    r.Stash(field, value);
  }
  static std::string Text(CRecord& r, std::int16_t field) {
    Str255 value;
    r.GetFieldText(field, value);
    return PStrToString(value);
  }
  // Writes the six stored bytes directly, without parsing a text, so that a case can give an exact
  // number of cents such as -1.
  static void PutMoney(CRecord& r, std::int16_t field, std::int64_t cents) {
    unsigned char bytes[6];
    Money48 money;
    CentsToMoney(cents, money);
    StoreMoneyValue(bytes, money);
    r.SetField(field, bytes);
  }
  static std::int64_t Cents(CRecord& r, std::int16_t field) {
    unsigned char bytes[6];
    r.GetRawField(field, bytes);
    return MoneyToCents(LoadMoneyValue(bytes));
  }
  // T must have the width of the stored field, because SetField receives only a pointer and cannot
  // notice a shorter value. Hence the explicit types in the calls: 16 bits for Hold and Colour, 32
  // for Flags and dates.
  template <class T>
  static void PutNumber(CRecord& r, std::int16_t field, T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof value);
    r.SetField(field, bytes);
  }
  template <class T>
  static T Number(CRecord& r, std::int16_t field) {
    // GetRawField is given no size, so the buffer is larger than any number read here; only the
    // first sizeof(T) bytes are then used.
    unsigned char bytes[256];
    r.GetRawField(field, bytes);
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  // Reads the stored Pascal string, past the special handling in GetFieldText. Text gives what is
  // shown, Raw what is kept.
  static std::string Raw(CRecord& r, std::int16_t field) {
    Str255 value;
    r.GetRawField(field, value);
    return PStrToString(value);
  }
  static std::string P(ConstStr255Param text) { return PStrToString(text); }
  // A fresh object loaded with the stored record of a slot.
  Owned<CRecord> Reload(std::uint32_t slot) {
    Owned<CRecord> r = Attached(NewRecordForTable, kTransactionTable);
    // EXPECT is used since the ASSERT macros return without a value and so cannot stand in a
    // function that returns one. A failed lookup is reported, and the test goes on with the record
    // as it is.
    EXPECT_TRUE(SelectSlot(*r, slot));
    EXPECT_TRUE(r->LoadAt(0));
    return r;
  }
  // The slot is read after the write, when the selection stands on the record just stored. Tests
  // use it to find the record again from another object.
  static std::uint32_t Store(CRecord& r) {
    EXPECT_EQ(r.Write(), noErr);
    return r.Selection()->CurrentSlot();
  }

  // Made anew for each test, so settings such as logIns or listType do not carry over from one
  // test to the next.
  FakeServices services;
};

class TransactionTest : public TransactionFixture {
 protected:
  TransactionTest() : TransactionFixture(&CurrentSchema()) {}
};

// Transactions of an older document being converted: long texts overflow into the string
// space of the transaction.
class LegacyTransactionTest : public TransactionFixture {
 protected:
  // Set in the constructor, before New attaches the first record, as the legacy string table is
  // bound while attaching.
  LegacyTransactionTest() : TransactionFixture(&StringSpaceSchema()) { services.strings = true; }
};

TEST_F(TransactionTest, TypeCodesAndHoldFollowTheLettersOfType) {
  struct Case {
    const char* type;
    std::uint16_t code;
    bool heldWhenHoldSet;
  };
  // The code uses two letters at most: "DII" gives the code of "DI", and "D" is filled with a
  // blank to 0x4420. A third letter matters for hold, but only on receipts and payments: "CR" can
  // be held, "CRD" and "CPC" cannot, and "DII" still can.
  const Case cases[] = {
      {"", 0, true},           {"D", Code("D "), true},    {"DI", Code("DI"), true}, {"DII", Code("DI"), true},
      {"CR", Code("CR"), true}, {"CRD", Code("CR"), false}, {"CPC", Code("CP"), false}, {"JN", Code("JN"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Owned<CTransaction> t = New(c.type);
    EXPECT_EQ(t->TypeCode(), c.code);
    EXPECT_FALSE(t->IsOnHold());
    PutNumber<std::int16_t>(*t, F::Hold, 1);
    EXPECT_EQ(t->IsOnHold(), c.heldWhenHoldSet);
  }
}

// Where a transaction answers a field's stored text, it is what GetFieldText shows, for
// every field of the table, fresh and read back; the fields made from others and any
// wire text answer none.
TEST_F(TransactionTest, AStoredTextAnsweredIsTheTextGetFieldTextShows) {
  Owned<CTransaction> t = New("DI");
  const TableDescriptor& table = *t->Table();
  // Every text field filled, each with a two-byte character at its last byte's edge.
  for (std::int16_t field = kRecordHeaderFields; field < table.fieldCount; ++field) {
    if (table.fields[field].type != kTextField || field == F::ToFrom) continue;
    // One byte of the field is the length byte, so a field of length 8 has room for 7 bytes of
    // text. Six x and a two-byte character make 8, which puts the cut inside the character. The
    // limit of 256 keeps longer fields within a Str255.
    const int room = std::min<int>(table.fields[field].length, 256) - 1;
    Put(*t, field, std::string(std::size_t(std::max(room - 1, 0)), 'x') + "\xC3\xA9");
  }
  Put(*t, F::ToFrom, "Ajax Ltd\rUnit 4");
  const std::uint32_t slot = Store(*t);
  Owned<CRecord> stored = Reload(slot);
  // The same checks run on the object that was filled and on one loaded from storage, as the two
  // may hold their texts differently.
  for (CRecord* r : {static_cast<CRecord*>(t.get()), stored.get()}) {
    int answered = 0;
    // Starts at -1 so that a number before the first field is asked as well; if it were answered,
    // its text would have to agree too.
    for (std::int16_t field = -1; field < table.fieldCount; ++field) {
      std::string_view text;
      if (!r->StoredFieldText(field, text)) continue;
      ++answered;
      EXPECT_EQ(std::string(text), Text(*r, field)) << field;
    }
    // Unanswered fields are skipped in the loop, so without this count the test would also pass if
    // no field were answered.
    EXPECT_GT(answered, 5);
    std::string_view text;
    for (std::int16_t made : {F::ToFrom, F::MailingAddress, F::DeliveryAddress, F::Slot})
      EXPECT_FALSE(r->StoredFieldText(made, text)) << made;
    EXPECT_TRUE(r->StoredFieldText(F::OurRef, text));
    // The same field was answered just before, so the refusal can come only from wireText.
    r->wireText = 1;
    EXPECT_FALSE(r->StoredFieldText(F::OurRef, text));
    r->wireText = 0;
  }
}

TEST_F(TransactionTest, AsTextListsTheSearchableFieldsAndMarksHeldTransactions) {
  Owned<CTransaction> t = New("DI");
  Put(*t, F::TheirRef, "PO 77");
  Put(*t, F::Analysis, "SALES");
  PutMoney(*t, F::Gross, -1234);
  const std::string longDescription = "Line one\n" + std::string(300, 'd');
  // The text has 309 bytes and would not fit the Str255 that Put uses.
  t->SetTextFromString(F::Description, longDescription, kLongTextMax);
  Put(*t, F::User1, "tab\there");
  // Period is still 0, which the inherited GetPeriodName shows as "-". The newline in the
  // description and the tab in User1 each become a blank, so that the result stays one line, and
  // -1234 cents read "-12.34".
  EXPECT_EQ(t->AsText(false), " PO 77 - SALES Line one " + std::string(300, 'd') + " tab here -12.34 0 ");  // UserNum 0 reads "0"

  PutNumber<std::int16_t>(*t, F::Period, 1503);
  PutNumber<std::int16_t>(*t, F::Colour, 1);
  PutNumber<std::int16_t>(*t, F::Hold, 1);
  const std::string held = t->AsText(false);
  // The period now reads "P3" for 1503, where "-" stood before.
  EXPECT_NE(held.find(" P3 SALES "), std::string::npos) << held;
  EXPECT_NE(held.find(" Orange "), std::string::npos) << held;
  // Two blanks come before the mark: one ends the last field and one belongs to " #hold". With the
  // five characters of "#hold" that makes the seven compared.
  EXPECT_EQ(held.substr(held.size() - 7), "  #hold");
  Put(*t, F::Type, "CRD");  // a receipt with a third letter is never held
  EXPECT_EQ(t->AsText(false).find("#hold"), std::string::npos);
}

TEST_F(TransactionTest, NameAndDescriptionTakesTheFirstLineOfToFromAndTheDescription) {
  struct Case {
    const char* type;
    const char* toFrom;
    const char* description;
    const char* expected;
  };
  // The three bytes E2 80 A6 are an ellipsis, added when ToFrom has more lines than the first; a
  // single line gets none. An empty description brings no parentheses, and a journal never shows
  // ToFrom, even when its description is empty.
  const Case cases[] = {
      {"CR", "Duvi Ltd\r14 Quay St", "March rent", "Duvi Ltd\xE2\x80\xA6 (March rent)"},
      {"CR", "Duvi Ltd\r14 Quay St", "", "Duvi Ltd\xE2\x80\xA6"},
      {"DI", "Duvi Ltd", "Stock", "Duvi Ltd (Stock)"},
      {"JN", "Duvi Ltd", "Year-end accrual", "Year-end accrual"},
      {"JN", "Duvi Ltd", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Owned<CTransaction> t = New(c.type);
    Put(*t, F::ToFrom, c.toFrom);
    Put(*t, F::Description, c.description);
    Str255 text;
    EXPECT_EQ(P(t->GetNameAndDescription(text)), c.expected);
  }
}

TEST_F(TransactionTest, NameAndDescriptionKeepsRoomForTheClosingParenthesis) {
  const std::string name(100, 'n');
  // Name, " (" and the description: 102 + d bytes before the parenthesis.
  struct Case {
    std::string description;
    std::string expectedInside;
  };
  // The euro sign takes three bytes. After 151 letters the cut at 152 keeps one of them, after 150
  // letters it keeps two; in both cases the incomplete character has to go, and the parenthesis
  // follows the last letter.
  const std::string euro = "\xE2\x82\xAC";
  const Case cases[] = {
      {std::string(152, 'd'), std::string(152, 'd')},           // 254 + ")" = 255
      {std::string(153, 'd'), std::string(152, 'd')},           // would be exactly 255: cut by one
      {std::string(250, 'd'), std::string(152, 'd')},           // longer: the same cut
      {std::string(151, 'd') + euro, std::string(151, 'd')},    // a split euro sign is dropped
      {std::string(150, 'd') + euro, std::string(150, 'd')},    // exactly 255 with the euro: cut to 252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description.size());
    Owned<CTransaction> t = New("DI");
    Put(*t, F::ToFrom, name);
    t->SetTextFromString(F::Description, c.description, kLongTextMax);
    Str255 text;
    t->GetNameAndDescription(text);
    EXPECT_EQ(P(text), name + " (" + c.expectedInside + ")");
    EXPECT_LE(text[0], 255);
  }
}

TEST_F(TransactionTest, CanDeleteRefusesPostedTransactionsAndOrdersWithADeposit) {
  struct Case {
    const char* type;
    const char* status;
    std::int64_t deposit;
    std::uint32_t flags;
    bool debug;
    bool expected;
  };
  // A deposit of either sign blocks an order, down to a single cent, and flag 0x200000 blocks it
  // even when the amount is zero. Neither matters for the "DI" case, which may go with both set. A
  // posted status refuses any type listed, and support debug mode lifts all of these refusals.
  const Case cases[] = {
      {"SO", "U", 0, 0, false, true},         {"SO", "U", 1, 0, false, false},
      {"PO", "U", -1, 0, false, false},        {"SOI", "U", 0, 0x200000, false, false},
      {"DI", "U", 500, 0x200000, false, true}, {"DI", "P", 0, 0, false, false},
      {"SO", "P", 0, 0, false, false},         {"DI", "P", 0, 0, true, true},
      {"SO", "U", 1, 0x200000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.status + " " + std::to_string(c.deposit));
    Owned<CTransaction> t = New(c.type);
    Put(*t, F::Status, c.status);
    PutMoney(*t, F::OrderDeposit, c.deposit);
    PutNumber<std::uint32_t>(*t, F::Flags, c.flags);
    SetSupportDebugMode(c.debug);
    EXPECT_EQ(t->CanDelete(), c.expected);
    // The mode belongs to the process and not to the transaction, so it is switched off again
    // before the next case or test. EXPECT_EQ does not leave the loop on failure, so this line is
    // still reached.
    SetSupportDebugMode(false);
  }
}

TEST_F(TransactionTest, DeletingThroughTheRecordBaseRemovesOnlyWhatMayGo) {
  Owned<CTransaction> t = New("DI");
  t->Clear();
  const std::uint32_t open = Store(*t);
  // Clear marks the object as new again, so the next write adds a second record instead of
  // changing the first. The status is set afterwards because Clear puts "U" there.
  t->Clear();
  Put(*t, F::Status, "P");
  const std::uint32_t posted = Store(*t);

  for (std::uint32_t slot : {open, posted}) {
    Owned<CRecord> record = Reload(slot);  // made by the factory, asked as a CRecord
    // The question is put to the record and the deletion to its selection, so it is the caller who
    // must ask first.
    if (record->CanDelete()) {
      ASSERT_EQ(record->Selection()->DeleteRecord(), noErr);
    }
  }
  Owned<CRecord> probe = Attached(NewRecordForTable, kTransactionTable);
  // A new record with its own selection looks up both slots: the unposted one is gone and the
  // posted one is still found.
  EXPECT_FALSE(SelectSlot(*probe, open));
  EXPECT_TRUE(SelectSlot(*probe, posted));
}

TEST_F(TransactionTest, SearchAndReplaceAcceptsOnlyWhatTheTransactionAllows) {
  struct Case {
    std::int16_t field;
    const char* text;
    const char* type;
    bool posted;
    bool logIns;
    bool expected;
  };
  // Posting does not close every field: Period, OurRef, TransDate and Salesperson are refused
  // then, but DueDate, Hold, Description and an emptied approval are accepted. Line breaks pass in
  // Description and not in OurRef. A colour may be given by name or number, where 7 is accepted
  // and 8 is not. An approval needs log-ins and the user's full initials: "abcd" matches "ABCD" in
  // spite of its case, "ABC" does not.
  const Case cases[] = {
      {F::Period, "1503", "DI", false, false, true},   // valid, open, not locked
      {F::Period, "1502", "DI", false, false, false},  // locked
      {F::Period, "1501", "DI", false, false, false},  // not open
      {F::Period, "1506", "DI", false, false, false},  // after the current period
      {F::Period, "1503", "DI", true, false, false},
      {F::Period, "15x", "DI", false, false, false},
      {F::Type, "DI", "DI", false, false, false},
      {F::OurRef, "INV-9", "DI", false, false, true},
      {F::OurRef, "INV-9", "JNL", false, false, false},
      {F::OurRef, "INV\r9", "DI", false, false, false},
      {F::OurRef, "INV-9", "DI", true, false, false},
      {F::TransDate, "2025-03-04", "DI", false, false, true},
      {F::TransDate, "someday", "DI", false, false, false},
      {F::TransDate, "2025-03-04", "DI", true, false, false},
      {F::DueDate, "2025-03-04", "DI", true, false, true},
      {F::Hold, "1", "DI", true, false, true},
      {F::Flag, "a\tb", "DI", false, false, false},
      {F::Description, "one\rtwo\nthree\vfour", "DI", true, false, true},
      {F::ToFrom, "one\ttwo", "DI", false, false, false},
      {F::Salesperson, "JB", "DI", true, false, false},
      {F::Colour, "Orange", "DI", false, false, true},
      {F::Colour, "7", "DI", false, false, true},
      {F::Colour, "8", "DI", false, false, false},
      {F::Colour, "Mauve", "DI", false, false, false},
      {F::ApprovedBy1, "", "DI", true, false, true},
      {F::ApprovedBy1, "abcd", "DI", false, false, false},
      {F::ApprovedBy2, "abcd", "DI", false, true, true},
      {F::ApprovedBy2, "ABC", "DI", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
    Owned<CTransaction> t = New(c.type);
    if (c.posted) Put(*t, F::Status, "P");
    // Set on each pass, since the fake lives through the whole loop and would keep the value of
    // the case before.
    services.logIns = c.logIns;
    Str255 text;
    CToPStr(c.text, text);
    EXPECT_EQ(t->AcceptsFieldText(c.field, text), c.expected);
    // Each case is asked twice. In support debug mode even the texts refused above are accepted,
    // among them "15x" as a period and a change of Type.
    SetSupportDebugMode(true);
    EXPECT_TRUE(t->AcceptsFieldText(c.field, text));
    SetSupportDebugMode(false);
  }
}

TEST_F(TransactionTest, ChangesToAPostedTransactionsTextsAreMarked) {
  for (bool posted : {false, true}) {
    for (std::int16_t field : {F::DueDate, F::Description, F::ToFrom, F::MailingAddress, F::DeliveryAddress,
                               F::OurRef, F::Gross}) {
      SCOPED_TRACE(std::to_string(field) + (posted ? " posted" : ""));
      Owned<CTransaction> t = New("DI");
      // One bit is set beforehand to show that the mark is added to the existing flags: 0x1
      // becomes 0x4001, not 0x4000.
      PutNumber<std::uint32_t>(*t, F::Flags, 0x1);
      if (posted) Put(*t, F::Status, "P");
      // Called directly, without changing the field. The outcome depends on the field number and
      // the status, not on a comparison of old and new values.
      t->AfterFieldChange(field);
      const bool marked = posted && field != F::OurRef && field != F::Gross;
      EXPECT_EQ(Number<std::uint32_t>(*t, F::Flags), marked ? 0x4001u : 0x1u);
    }
  }
}

TEST_F(TransactionTest, ANewTransactionTakesItsDefaults) {
  struct Case {
    std::uint16_t listType;
    const char* type;
    const char* contra;
  };
  const Case cases[] = {{Code("CP"), "CP", "PAYBANK"}, {Code("CR"), "CR", "RECBANK"}, {Code("??"), "CR", ""},
                        {0, "CR", ""},                  {Code("SO"), "SO", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    services.listType = c.listType;
    // Log-ins are on for one case only, so the loop covers both a filled and an empty EnteredBy.
    services.logIns = c.listType == Code("SO");
    // Starts from a used object, with another type, a description and isNew at 0, so that a value
    // Clear failed to reset would be noticed.
    Owned<CTransaction> t = New("JN");
    Put(*t, F::Description, "left over");
    t->isNew = 0;
    t->Clear();
    EXPECT_EQ(t->isNew, 1);
    EXPECT_EQ(Raw(*t, F::Type), c.type);
    EXPECT_EQ(Raw(*t, F::Contra), c.contra);
    EXPECT_EQ(Raw(*t, F::Status), "U");
    EXPECT_EQ(Raw(*t, F::ProdPriceCode), "A");
    EXPECT_EQ(Raw(*t, F::EnteredBy), services.logIns ? "ABC" : "");
    EXPECT_EQ(Number<std::int16_t>(*t, F::Period), 1505);
    EXPECT_EQ(Number<std::uint32_t>(*t, F::TransDate), DefaultDate());
    EXPECT_EQ(Number<std::uint32_t>(*t, F::DueDate), DateToday(false));
    EXPECT_EQ(Number<std::uint32_t>(*t, F::EnterDate), DateToday(true));
    EXPECT_EQ(t->GetFieldString(F::Description), "");
  }
}

TEST_F(TransactionTest, WritingAReceiptOrPaymentStampsDatePaid) {
  for (const char* type : {"CP", "CR", "CRD", "DI"}) {
    SCOPED_TRACE(type);
    Owned<CTransaction> t = New(type);
    // The date is above 2147483647, the largest signed 32-bit number, so it must be kept and read
    // back as unsigned.
    PutNumber<std::uint32_t>(*t, F::TransDate, 3800000000u);
    Owned<CRecord> stored = Reload(Store(*t));
    // The first letter is enough to tell the cases apart because the types in this list that start
    // with C are receipts and payments.
    const bool paid = type[0] == 'C';
    EXPECT_EQ(Number<std::uint32_t>(*stored, F::DatePaid), paid ? 3800000000u : 0u);
  }
  // A DatePaid already present wins: the two dates differ, so the stored one shows that TransDate
  // did not replace it.
  Owned<CTransaction> kept = New("CP");
  PutNumber<std::uint32_t>(*kept, F::TransDate, 3800000000u);
  PutNumber<std::uint32_t>(*kept, F::DatePaid, 3700000000u);
  // The reloaded record is a temporary that lives to the end of the whole expression, long enough
  // for its field to be read.
  EXPECT_EQ(Number<std::uint32_t>(*Reload(Store(*kept)), F::DatePaid), 3700000000u);
}

TEST_F(TransactionTest, ADuplicateKeepsItsTextsAndLosesWhatACopyMustNotInherit) {
  services.logIns = true;
  Owned<CTransaction> original = New("DIC");
  Put(*original, F::Status, "P");
  Put(*original, F::OurRef, "INV-1");
  // At 600 bytes the text is longer than a Str255 can hold, so the copy is checked for the
  // complete long text and not just its beginning.
  original->SetTextFromString(F::Description, std::string(600, 'x'), kLongTextMax);
  // With all bits set, what is left in the copy shows exactly which flags are inherited. The
  // result 0xE0CE0700 means that 0x1F31F8FF was cleared, including kTransNotOnStatement (0x800),
  // the mark 0x4000 for changes after posting and the 0x200000 that blocks deleting an order.
  PutNumber<std::uint32_t>(*original, F::Flags, 0xFFFFFFFFu);
  PutMoney(*original, F::Gross, 11500);
  for (std::int16_t money : {F::PayAmount, F::AmtPaid, F::TaxProcessed, F::OrderDeposit, F::OrderShipped}) {
    PutMoney(*original, money, 700);
  }
  PutNumber<std::uint32_t>(*original, F::DatePaid, 3800000000u);
  PutNumber<std::int32_t>(*original, F::BankJNSeq, 99);
  PutNumber<double>(*original, F::ExchangeRate, 1.25);
  Put(*original, F::PostedBy, "ZZ");
  Put(*original, F::ApprovedBy1, "QQ");
  PutNumber<std::int16_t>(*original, F::Aging, 3);
  const std::uint32_t slot = Store(*original);

  Owned<CTransaction> copy = New("DI");
  ASSERT_TRUE(SelectSlot(*copy, slot));
  ASSERT_TRUE(copy->LoadAt(0));
  // Must follow the load, because it resets fields of the record held in memory. It also sets
  // isNew, and so the write below adds a record rather than replacing the original.
  copy->PrepareDuplicate();
  EXPECT_EQ(copy->isNew, 1);
  const std::uint32_t copySlot = Store(*copy);
  // Stops the test here if both slots are the same, as the checks below would then look at the
  // original instead of a copy.
  ASSERT_NE(copySlot, slot);

  Owned<CRecord> stored = Reload(copySlot);
  // The paid invoice "DIC" becomes "DII" again, in line with the cleared payment amounts and
  // DatePaid.
  EXPECT_EQ(Raw(*stored, F::Type), "DII");
  EXPECT_EQ(Raw(*stored, F::Status), "U");
  EXPECT_EQ(Raw(*stored, F::OurRef), "INV-1");
  EXPECT_EQ(stored->GetFieldString(F::Description), std::string(600, 'x'));
  EXPECT_EQ(Number<std::uint32_t>(*stored, F::Flags), 0xE0CE0700u);
  EXPECT_EQ(Cents(*stored, F::Gross), 11500);
  for (std::int16_t money : {F::PayAmount, F::AmtPaid, F::TaxProcessed, F::OrderDeposit, F::OrderShipped}) {
    EXPECT_EQ(Cents(*stored, money), 0) << money;
  }
  EXPECT_EQ(Number<std::uint32_t>(*stored, F::DatePaid), 0u);
  EXPECT_EQ(Number<std::int32_t>(*stored, F::BankJNSeq), 0);
  EXPECT_EQ(Number<double>(*stored, F::ExchangeRate), 0.0);
  EXPECT_EQ(Raw(*stored, F::PostedBy), "");
  EXPECT_EQ(Raw(*stored, F::ApprovedBy1), "");
  EXPECT_EQ(Raw(*stored, F::EnteredBy), "ABC");
  // The original had 3, so 17 shows that the aging cycle is asked from the services, neither
  // copied nor set to zero.
  EXPECT_EQ(Number<std::int16_t>(*stored, F::Aging), 17);
  EXPECT_EQ(Number<std::uint32_t>(*stored, F::EnterDate), DateToday(true));
  EXPECT_EQ(Raw(*Reload(slot), F::Status), "P");  // the original is untouched
}

TEST_F(TransactionTest, StashAndFieldTextsTreatTheSpecialFields) {
  Owned<CTransaction> t = New("DI");
  Put(*t, F::ProdPriceCode, "");
  EXPECT_EQ(Raw(*t, F::ProdPriceCode), "A");
  Put(*t, F::ProdPriceCode, "C");
  EXPECT_EQ(Raw(*t, F::ProdPriceCode), "C");
  Put(*t, F::ToFrom, std::string(300, 't'));
  // Of the 300 bytes given, the 255 that a Str255 can hold come back.
  EXPECT_EQ(Text(*t, F::ToFrom), std::string(255, 't'));

  // Nothing has been stored yet, and a zero date or amount shows as an empty text. After the
  // values are set, the test asks only that some text appears, not how it is formatted.
  EXPECT_EQ(Text(*t, F::PromptPaymentDate), "");
  EXPECT_EQ(Text(*t, F::PromptPaymentAmt), "");
  PutMoney(*t, F::PromptPaymentAmt, 250);
  PutNumber<std::uint32_t>(*t, F::PromptPaymentDate, 3800000000u);
  EXPECT_NE(Text(*t, F::PromptPaymentAmt), "");
  EXPECT_NE(Text(*t, F::PromptPaymentDate), "");
}

TEST_F(TransactionTest, SettersOfTypeAmountsAndPayment) {
  Owned<CTransaction> t = New("CP");
  t->WGross(100.5);
  // The amount 100.5 is stored as 10050 cents, for a payment in all three fields; the invoice
  // below gets it in Gross alone.
  for (std::int16_t field : {F::Gross, F::AmtPaid, F::PayAmount}) EXPECT_EQ(Cents(*t, field), 10050) << field;
  Owned<CTransaction> invoice = New("DII");
  invoice->WGross(100.5);
  EXPECT_EQ(Cents(*invoice, F::Gross), 10050);
  EXPECT_EQ(Cents(*invoice, F::AmtPaid), 0);

  invoice->SetPaid();
  EXPECT_EQ(Raw(*invoice, F::Type), "DIC");
  EXPECT_EQ(Number<std::uint32_t>(*invoice, F::DatePaid), DateToday(false));
  // On a payment SetPaid changes neither the type nor DatePaid, which is still 0 because this
  // record has not been written.
  t->SetPaid();
  EXPECT_EQ(Raw(*t, F::Type), "CP");
  EXPECT_EQ(Number<std::uint32_t>(*t, F::DatePaid), 0u);

  std::string log;
  // The callback is a lambda without captures and cannot refer to the local string itself. It
  // reaches it through this static pointer, which needs no capture.
  static std::string* sLog;
  sLog = &log;
  MessageCallback = [](bool, const char* text) { sLog->append(text).append("\n"); };
  Str255 type;
  // Four letters are one too many. The call reports the failure, throws, and must leave the old
  // type in place, as the reading of "CP" below confirms.
  EXPECT_THROW(t->WType(PStrConstant("CPCX")), FatalExit);
  EXPECT_NE(log.find("[FAIL]"), std::string::npos) << log;
  EXPECT_NE(log.find("CTransaction::WType"), std::string::npos) << log;
  EXPECT_EQ(P(t->GetTypeText(type)), "CP");
  t->WType(PStrConstant("CRD"));
  EXPECT_EQ(P(t->GetTypeText(type)), "CRD");
}

TEST_F(TransactionTest, AddressesComeFromTheTransactionTheNameOrTheCompany) {
  Owned<CRecord> name = Attached(NewRecordForTable, kNameTable);
  Put(*name, NameFields::Code, "DUVI");
  Put(*name, NameFields::Name, "Duvi Ltd");
  Put(*name, NameFields::Address1, "PO Box 5");
  Put(*name, NameFields::Delivery1, "7 Wharf Rd");
  // The name has to be stored before the cases run, since the transactions find it by its code.
  ASSERT_EQ(name->Write(), noErr);
  Str255 nameMailing, nameDelivery;
  // The expected blocks come from the name record itself, so the test does not depend on how a
  // name lays out its address. The cast relies on the factory making a CName for the name table.
  static_cast<CName&>(*name).GetMailingAddress(nameMailing);
  static_cast<CName&>(*name).GetDeliveryAddress(nameDelivery);
  ASSERT_NE(P(nameMailing).find("PO Box 5"), std::string::npos);
  // The empty second line is left out, and state and postcode join the line before them, so the
  // seven company texts give four lines.
  const std::string company = "Duvi Trading\rUnit 4\r12 Quay St Otago 9016\rNew Zealand";

  struct Case {
    const char* type;
    const char* nameCode;
    const char* stored;
    std::string mailing;
    std::string delivery;
  };
  // A text stored in the transaction goes before everything else, also on "PO". Without one, "PO"
  // and "CI" deliver to the company, and other addresses come from the name. With no name code
  // ToFrom is used, but a code that is not found gives an empty address and does not fall back to
  // ToFrom.
  const Case cases[] = {
      {"DI", "DUVI", "", P(nameMailing), P(nameDelivery)},
      {"PO", "DUVI", "", P(nameMailing), company},
      {"CI", "", "", "Someone\rElse", company},
      {"DI", "", "", "Someone\rElse", "Someone\rElse"},
      {"DI", "NOBODY", "", "", ""},
      {"PO", "DUVI", "Dock 9", "Dock 9", "Dock 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.nameCode);
    Owned<CTransaction> t = New(c.type);
    Put(*t, F::NameCode, c.nameCode);
    Put(*t, F::ToFrom, "Someone\rElse");
    Put(*t, F::MailingAddress, c.stored);
    Put(*t, F::DeliveryAddress, c.stored);
    EXPECT_EQ(Text(*t, F::MailingAddress), c.mailing);
    EXPECT_EQ(Text(*t, F::DeliveryAddress), c.delivery);
  }
}

TEST_F(TransactionTest, DetailDescriptionsGoToAndComeFromTheLines) {
  Owned<CTransaction> t = New("DI");
  CList lines;
  for (int i = 0; i < 2; ++i) {
    auto* line = new CDetail;
    line->AttachSelection(NewSelection(kDetailTable));
    line->ownsSelection = 1;
    // The list receives plain pointers, so the lines are released by DisposeItems at the end of
    // the test; each line in turn owns its selection.
    lines.Append(line);
  }
  const std::string text = std::string(400, 'a') + "\xE2\x82\xAC" + "z";
  t->SetDetailFullDescription(lines, 2, text.data(), std::uint16_t(text.size()));
  // Lines are counted from 1. Number 0 is outside the list, and the call must leave both lines as
  // they were, which the empty first line below confirms.
  t->SetDetailFullDescription(lines, 0, "ignored", 7);
  char buffer[1024];
  EXPECT_EQ(t->GetDetailFullDescription(lines, 2, buffer, sizeof buffer), text.size());
  // Building the string without a count depends on the zero that follows the text in the buffer.
  EXPECT_EQ(std::string(buffer), text);
  EXPECT_EQ(t->GetDetailFullDescription(lines, 1, buffer, sizeof buffer), 0);
  for (std::int16_t outside : {0, 3, -1}) EXPECT_EQ(t->GetDetailFullDescription(lines, outside, buffer, 10), 0);
  // A short buffer holds the text cut before the zero and never through the euro sign.
  std::memset(buffer, '#', sizeof buffer);
  // The text has 404 bytes, with the euro sign in bytes 400 to 402. A size of 403 leaves 402 bytes
  // beside the zero, which would split the sign, so the text ends at 400. The zero follows there,
  // and byte 401 keeps its filler.
  EXPECT_EQ(t->GetDetailFullDescription(lines, 2, buffer, 403), 400);
  EXPECT_EQ(buffer[400], 0);
  EXPECT_EQ(buffer[401], '#');
  lines.DisposeItems();
}

TEST_F(LegacyTransactionTest, LongTextsOverflowIntoTheStringSpaceAndAStoredToFromDropsIt) {
  Owned<CTransaction> t = New("JN");
  ASSERT_NE(t->stringSelection, nullptr);
  // The last argument limits what stays in the field: the 100 a are kept inline and the 200 b go
  // to the string space. Reading joins both parts up to 255 bytes, that is 100 and 155; for the
  // description below it is 150 and 105.
  t->SetTextFromString(F::ToFrom, std::string(100, 'a') + std::string(200, 'b'), 100);
  t->SetTextFromString(F::Description, std::string(150, 'c') + std::string(150, 'd'), 150);
  Str255 text;
  const std::string toFrom = std::string(100, 'a') + std::string(155, 'b');
  const std::string description = std::string(150, 'c') + std::string(105, 'd');
  EXPECT_EQ(P(t->GetToFrom(text)), toFrom);
  EXPECT_EQ(P(t->GetNameAndDescription(text)), description);
  const std::uint32_t slot = Store(*t);

  Owned<CTransaction> stored = New("JN");
  ASSERT_TRUE(SelectSlot(*stored, slot));
  ASSERT_TRUE(stored->LoadAt(0));
  EXPECT_EQ(P(stored->GetToFrom(text)), toFrom);
  EXPECT_NE(stored->AsText(false).find(" " + toFrom + " "), std::string::npos);
  // The new text is short and needs no overflow. If the old one stayed in the string space, ToFrom
  // would read "Duvi Ltd" followed by the b of the earlier text.
  Put(*stored, F::ToFrom, "Duvi Ltd");
  EXPECT_EQ(P(stored->GetToFrom(text)), "Duvi Ltd");
  Store(*stored);

  // A third object reads from storage, showing that the overflow was dropped there as well and not
  // just in memory. The description keeps its own overflow, so only that of ToFrom was removed.
  Owned<CTransaction> again = New("JN");
  ASSERT_TRUE(SelectSlot(*again, slot));
  ASSERT_TRUE(again->LoadAt(0));
  EXPECT_EQ(P(again->GetToFrom(text)), "Duvi Ltd");
  EXPECT_EQ(P(again->GetNameAndDescription(text)), description);
}

TEST_F(LegacyTransactionTest, DetailDescriptionsKeep33BytesInlineAndReadTheOverflowWithinTheBuffer) {
  Owned<CTransaction> t = New("DI");
  CList lines;
  auto* line = new CDetail;
  line->AttachSelection(NewSelection(kDetailTable));
  line->ownsSelection = 1;
  lines.Append(line);
  const std::string text(50, 'q');
  t->SetDetailFullDescription(lines, 1, text.data(), std::uint16_t(text.size()));
  // The string space is made on demand and has to exist before the test can put an overflow into
  // it directly.
  t->EnsureStringSpace();
  ASSERT_NE(t->stringSpace, nullptr);
  // The overflow is filed under the detail table, the field and the line number 1. "XYZ" differs
  // from the inline letters, so the result shows where one part ends and the other begins.
  t->stringSpace->PutString(kDetailTable, DetailFields::Description, 1, "XYZ", 3);
  struct Case {
    std::uint16_t size;
    std::string expected;
  };
  // Of the 50 letters 33 stay inline. Size 100 returns these and the overflow, 36 bytes. Size 35
  // has room for one overflow byte beside the zero, and size 34 for none. At size 20 the inline
  // text alone fills the buffer.
  const Case cases[] = {{100, std::string(33, 'q') + "XYZ"}, {35, std::string(33, 'q') + "X"},
                        {34, std::string(33, 'q')}, {20, std::string(20, 'q')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    const std::uint16_t count = t->GetDetailFullDescription(lines, 1, buffer, c.size);
    // Built with the returned count, because at size 20 the text takes up all the bytes and no
    // zero follows it.
    EXPECT_EQ(std::string(buffer, count), c.expected);
    // The first byte after the given size must still hold the filler. The buffer has 128 bytes, so
    // this position exists even for the size of 100.
    EXPECT_EQ(buffer[c.size], '#');
  }
  lines.DisposeItems();
}

}  // namespace

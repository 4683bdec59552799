/*
 * Checks the naming and reading of record fields, the in-place reads of loops, the hiding of
 * secret fields and the record methods, all on records written to a test database. A typical test
 * stores records with Add, puts a loop variable into a scope with Loop, binds the loop's record to
 * a name table under that scope, and compares what Evaluate returns. Values are read only after
 * Next has put the loop on a record. The name table of the fields is disposed of before the scope,
 * which is its parent.
 */
#include "script/builtins/record_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/foreach_iterator.h"
#include "script/loop_field_reading.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

using namespace record_test;

// Shared ground for the tests: a database with the current schema, the installed hooks, and
// helpers to store records, loop over them and evaluate expressions.
class RecordFieldsTest : public RecordDatabaseTest {
 protected:
  RecordFieldsTest() : RecordDatabaseTest(&CurrentSchema()) {}
  StTestParser parser;  // the program's parser, made afresh for each test
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // The hooks are set after the base set-up and before a test builds its first name table or
    // loop.
    InstallRecordFields();
  }

  static bool Has(CNameTable* names, const char* name) {
    Str255 text = {0};
    CToPStr(name, text);
    return CNameTable::Lookup(names, text, 1) != nullptr;
  }
  // The expression's value as text against the names.
  static std::string Evaluate(const std::string& expression, CNameTable* names) {
    CParser parser;
    ScriptValue value;
    // A failed parse or evaluation comes back as the text "error", so a test can expect a failure
    // like any other value.
    if (!parser.ParseExpression(expression.c_str(), value, names)) return "error";
    // Converts the value in place, so numbers can be compared as texts, 4 as "4". A value that
    // still is no text afterwards shows as "?".
    ValueToText(parser.Modes(), value, kFormatDefault, 0);
    // The text is copied into a string of its own before the value is cleared.
    std::string text = value.IsText() ? std::string(value.Text()) : "?";
    value.Clear();
    parser.ReleaseOperands();
    return text;
  }
  // Writes one record with the given texts. The default moneyField of -1 means no amount is set. A
  // failed assertion here ends only this helper, and the calling test goes on.
  void Add(std::int16_t table, const std::vector<std::pair<std::int16_t, std::string>>& texts,
           std::int16_t moneyField = -1, double money = 0) {
    Owned<CRecord> record = Attached(NewRecordForTable, table);
    for (const auto& [field, text] : texts) SetText(*record, field, text);
    if (moneyField >= 0) SetMoney(*record, moneyField, money);
    ASSERT_EQ(record->Write(), noErr);
  }
  // A loop over every record of the table, named name and inserted into names.
  CForLoopSelectionIdent* Loop(std::int16_t table, CNameTable* names, const char* name) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    CRecord* record = NewRecordForTable(table);
    // The record gets a clone of the selection, because all is released when this function
    // returns.
    record->AttachSelection(static_cast<CSelection*>(all->Clone()));
    auto* loop = new CForLoopSelectionIdent(record, 0, names);
    Str255 text = {0};
    CToPStr(name, text);
    loop->SetName(text);
    // From here on the loop goes with names: tests use the returned pointer but dispose of the
    // table, not of the loop.
    names->Insert(loop);
    return loop;
  }
};

TEST_F(RecordFieldsTest, FieldsAreNamedByStyleTableAndPrefix) {
  Owned<CRecord> account = Attached(NewRecordForTable, kAccountTable);
  // What a style should yield for an account's Code: "Account.Code" when qualified is set, "Code"
  // when plain is.
  struct Case {
    std::int16_t style;
    bool qualified, plain;
  };
  for (const Case& c : std::vector<Case>{{kQualifiedFieldNames, true, false},
                                         {kPlainFieldNames, false, true},
                                         {kBothFieldNames, true, true}}) {
    auto* names = new CNameTable(nullptr, "t");
    AddRecordFields(names, account.get(), c.style, false, nullptr);
    EXPECT_EQ(Has(names, "Account.Code"), c.qualified) << c.style;
    EXPECT_EQ(Has(names, "Code"), c.plain) << c.style;
    // The call above passes false for includeHidden, so the limit must be missing in all three
    // styles.
    EXPECT_FALSE(Has(names, "Account.BalanceLimit"));  // hidden
    names->DisposeAll();
  }
  Owned<CRecord> name = Attached(NewRecordForTable, kNameTable);
  auto* names = new CNameTable(nullptr, "n");
  AddRecordFields(names, name.get(), kQualifiedFieldNames, false, nullptr);
  // The name table takes two passes in the qualified style: the first gives "DrCr.Code", the
  // second "Name.Code". Neither gives a plain "Code".
  EXPECT_TRUE(Has(names, "DrCr.Code"));
  EXPECT_TRUE(Has(names, "Name.Code"));
  EXPECT_TRUE(Has(names, "GetContactForRole"));
  EXPECT_FALSE(Has(names, "Code"));
  names->DisposeAll();

  Owned<CRecord> detail = Attached(NewRecordForTable, kDetailTable);
  // Length byte 3, then "Inv". The prefix takes the place of the table's name, so "Detail.Account"
  // must not turn up beside "Inv.Account".
  Str255 prefix = {3, 'I', 'n', 'v'};
  auto* lines = new CNameTable(nullptr, "d");
  AddRecordFields(lines, detail.get(), kQualifiedFieldNames, true, prefix);
  EXPECT_TRUE(Has(lines, "Inv.Account"));
  EXPECT_FALSE(Has(lines, "Detail.Account"));
  lines->DisposeAll();
}

TEST_F(RecordFieldsTest, ExpressionsReadTheFieldsOfEachRecordOfALoop) {
  // Only this first account gets a limit, so the second one shows how an unset amount reads: as 0.
  Add(kAccountTable, {{AccountFields::Code, "1000"}, {AccountFields::Description, "Bank"}}, AccountFields::BalanceLimit,
      -12.34);
  Add(kAccountTable, {{AccountFields::Code, "2000"}, {AccountFields::Description, "Loan"}});
  CNameTable* scope = new CNameTable(gNameTable, "scope");
  CForLoopSelectionIdent* loop = Loop(kAccountTable, scope, "a");
  // The fields are bound once, before the loop starts. Each Next moves the record under them, and
  // the same identifiers then give the next account's values. Hidden fields are included here,
  // which is why BalanceLimit can be read.
  CNameTable* fields = NewNameTableForRecord(loop->GetRecord(), scope);
  std::vector<std::string> seen;
  while (loop->Next())
    seen.push_back(Evaluate("Account.Code", fields) + ":" + Evaluate("Account.Description", fields) + ":" +
                   Evaluate("Account.BalanceLimit", fields));
  EXPECT_EQ(seen, (std::vector<std::string>{"1000:Bank:-12.34", "2000:Loan:0"}));
  fields->DisposeAll();
  scope->DisposeAll();
}

// A loop reads in place (as chosen at its first read) what the field reader reads, and
// leaves the rest to it: texts it makes or reads whole, header fields, dates, a text not
// in UTF-8, a record in its wire form.
TEST_F(RecordFieldsTest, ALoopReadsInPlaceWhatTheFieldReaderReads) {
  namespace F = TransactionFields;
  {
    Owned<CRecord> t = Attached(NewRecordForTable, kTransactionTable);
    SetTextField(*t, F::OurRef, "R1");
    // 0xE9 and 0xE0 are single ANSI bytes and no valid UTF-8 here, which makes this the stored
    // text that cannot be taken as it is.
    SetTextField(*t, F::TheirRef, "d\xE9j\xE0 vu");
    SetTextField(*t, F::Description, "a description");
    SetMoneyField(*t, F::Gross, -12.34);
    // The top bit is set on purpose: both ways of reading must treat the four bytes as signed and
    // give -2147483647.
    SetField32(*t, F::Flags, 0x80000001u);
    SetDoubleField(*t, F::ExchangeRate, 1.5);
    ASSERT_EQ(t->Write(), noErr);
  }
  using K = LoopFieldKind;
  // The kind is what the chooser picks for a field, and inPlace whether the read then succeeds.
  // They part only for TheirRef: its field is suited to stored text, but its bytes are not UTF-8,
  // so the read has to be left to the general reader.
  const struct {
    std::int16_t field;
    K kind;
    bool inPlace;
  } cases[] = {
      {F::OurRef, K::kStoredText, true}, {F::TheirRef, K::kStoredText, false}, {F::Gross, K::kMoney, true},
      {F::Flags, K::kLong, true},        {F::ExchangeRate, K::kDouble, true},  {F::Description, K::kGeneral, false},
      {F::ToFrom, K::kGeneral, false},   {F::TransDate, K::kGeneral, false},   {1, K::kGeneral, false},
  };
  CNameTable* scope = new CNameTable(gNameTable, "scope");
  CForLoopSelectionIdent* loop = Loop(kTransactionTable, scope, "t");
  ASSERT_TRUE(loop->Next());
  CRecord* record = loop->GetRecord();
  for (const auto& c : cases) {
    const LoopFieldReading reading = ChooseLoopFieldReading(record, c.field);
    EXPECT_EQ(reading.kind, c.kind) << c.field;
    ScriptValue general, chosen;
    ReadRecordField(record, c.field, general);
    // When the in-place read declines there is nothing to compare; when it succeeds, kind and
    // content must both equal those from ReadRecordField.
    ASSERT_EQ(ReadAsChosen(reading, *record, chosen), c.inPlace) << c.field;
    if (c.inPlace) {
      ASSERT_EQ(chosen.kind, general.kind) << c.field;
      if (general.IsText())
        EXPECT_EQ(chosen.Text(), general.Text()) << c.field;
      else
        EXPECT_EQ(chosen.payload.number, general.payload.number) << c.field;
    }
    // With the record marked as being in wire form the same reading must decline for every field,
    // whatever its kind. The mark is taken off again so that the next case starts from the plain
    // form.
    record->wireText = 1;
    EXPECT_FALSE(ReadAsChosen(reading, *record, chosen)) << c.field;
    record->wireText = 0;
    general.Clear();
    chosen.Clear();
  }
  scope->DisposeAll();
}

// A loop keeps one reading for each field, found again at every read: fields inside the
// loop's index and beyond it, in any order.
TEST_F(RecordFieldsTest, ALoopKeepsOneReadingForEachField) {
  Add(kAccountTable, {{AccountFields::Code, "1000"}});
  CNameTable* scope = new CNameTable(gNameTable, "scope");
  CForLoopSelectionIdent* loop = Loop(kAccountTable, scope, "a");
  ASSERT_TRUE(loop->Next());
  // 4, 5 and 300 come twice, so the first loop already returns to readings made earlier, with
  // other fields asked for in between.
  const std::int16_t fields[] = {4, 5, 4, 300, -1, 255, 300, 5, 0, 256};
  for (const std::int16_t field : fields) {
    LoopFieldReading* reading = loop->ChosenReading(field);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->field, field);
    reading->offset = field;  // marks it as this field's own
  }
  // If two fields shared a reading, the later mark would have overwritten the earlier one: with 4
  // and 5 on one reading, both would give offset 5.
  for (const std::int16_t field : fields) {
    EXPECT_EQ(loop->ChosenReading(field)->offset, field) << field;
    EXPECT_EQ(loop->RecordForField(field), loop->GetRecord()) << field;
  }
  scope->DisposeAll();
}

TEST_F(RecordFieldsTest, PasswordHashesAreReadOnlyByThoseAllowed) {
  Add(kLoginTable, {{LoginFields::Initials, "AR"}, {LoginFields::Password, "5f933566e6a228758725650790720349"}});
  CNameTable* scope = new CNameTable(gNameTable, "scope");
  CForLoopSelectionIdent* loop = Loop(kLoginTable, scope, "u");
  // The table may be made before the loop reaches its first record, since a field fetches its
  // value only when evaluated.
  CNameTable* fields = NewNameTableForRecord(loop->GetRecord(), scope);
  ASSERT_TRUE(loop->Next());
  EXPECT_EQ(Evaluate("Login.Initials", fields), "AR");
  // Without permission the hash reads as an empty text, not as an error, while the initials beside
  // it stay readable.
  EXPECT_EQ(Evaluate("Login.Password", fields), "");
  {
    // The permission lasts as long as this object, to the end of the block. The same name table
    // now gives the hash, which shows that the right is checked at each read and not when the
    // fields are bound.
    StMayReadSecretFields administrator([] { return true; });
    EXPECT_EQ(Evaluate("Login.Password", fields), "5f933566e6a228758725650790720349");
  }
  fields->DisposeAll();
  scope->DisposeAll();
}

TEST_F(RecordFieldsTest, ANamesContactsAreReachedThroughItsRecordMethod) {
  Add(kNameTable, {{NameFields::Code, "ACME"}, {NameFields::Contact2, "Ana Ruiz"}, {NameFields::eMail2, "ana@example.com"}});
  CNameTable* scope = new CNameTable(gNameTable, "scope");
  CForLoopSelectionIdent* loop = Loop(kNameTable, scope, "n");
  CNameTable* fields = NewNameTableForRecord(loop->GetRecord(), scope);
  ASSERT_TRUE(loop->Next());
  EXPECT_EQ(Evaluate("DrCr.Code", fields), "ACME");
  // The role's name is turned into a mask, and without a second argument the result is the
  // contact's name with the address in angle brackets.
  EXPECT_EQ(Evaluate("GetContactForRole(\"Contact2\")", fields), "Ana Ruiz <ana@example.com>");
  // Reached through the loop variable: the method finds the loop's record by its name.
  EXPECT_EQ(Evaluate("n.GetContactForRole(\"Contact2\", \"Contact\")", scope), "Ana Ruiz");
  fields->DisposeAll();
  scope->DisposeAll();
}

// An item "W" of 9 in stock, 2 of batches B1 and B2 each at the location North (3 of each
// counted there), in books whose items keep their stock by location.
class ItemStockTest : public RecordFieldsTest {
 protected:
  void SetUp() override {
    RecordFieldsTest::SetUp();
    SetProductServices(&locations);
    Owned<CRecord> item = Attached(NewRecordForTable, kProductTable);
    SetText(*item, ProductFields::Code, "W");
    SetDoubleField(*item, ProductFields::StockOnHand, 9);
    ASSERT_EQ(item->Write(), noErr);
    for (const char* batch : {"B1", "B2"}) {
      Owned<CRecord> row = Attached(NewRecordForTable, kInventoryTable);
      // The rows point to the item by the sequence number taken from its selection after the write
      // above.
      SetField32(*row, InventoryFields::ProductSeq, item->Selection()->CurrentSequenceNumber());
      SetText(*row, InventoryFields::Location, "North");
      SetText(*row, InventoryFields::Identifier, batch);
      SetDoubleField(*row, InventoryFields::Qty, 2);
      SetDoubleField(*row, InventoryFields::StockTakeNewQty, 3);
      ASSERT_EQ(row->Write(), noErr);
    }
  }
  void TearDown() override {
    // The services object is a member of this fixture, so the pointer to it must be withdrawn
    // before the fixture goes.
    SetProductServices(nullptr);
    RecordFieldsTest::TearDown();
  }
  struct : MProductServices {
    bool StockLocationsInUse() override { return true; }
  } locations;
};

TEST_F(ItemStockTest, AnItemsStockIsReachedThroughItsRecordMethods) {
  CNameTable* scope = new CNameTable(gNameTable, "scope");
  CForLoopSelectionIdent* loop = Loop(kProductTable, scope, "p");
  CNameTable* fields = NewNameTableForRecord(loop->GetRecord(), scope);
  ASSERT_TRUE(loop->Next());
  struct Case {
    const char* expression;
    const char* value;
  };
  // The first four results follow from the fixture: 2 + 2 at North, 9 - 4 without a location, 3 +
  // 3 counted, and 0 for the starting counts, which were never set. Batch B1 alone has 2, and one
  // argument instead of three is refused. Names with "p." find the record through the loop; the
  // others carry it themselves.
  for (const Case& c : std::vector<Case>{{"p.SOHForLocation(\"North\")", "4"},
                                         {"SOHForLocation(\"\")", "5"},
                                         {"p.StocktakeNewQtyForLocation(\"North\")", "6"},
                                         {"StocktakeStartQtyForLocation(\"North\")", "0"},
                                         {"p.AvailableStockForBatch(\"B1\", \"North\", 0)", "2"},
                                         {"p.AvailableStockForBatch(\"B1\")", "error"}}) {
    EXPECT_EQ(Evaluate(c.expression, fields), c.value) << c.expression;
  }
  fields->DisposeAll();
  scope->DisposeAll();
}

// The values a list's columns take from a selection in one call (a server's row cache asks
// for them so) know the record methods too.
TEST_F(ItemStockTest, ASelectionsSumsReadTheRecordMethods) {
  Owned<CSelection> items(NewSelection(kProductTable));
  items->SelectAll();
  std::string listed;
  // Tabs separate the columns both in the expression and in the listed row, which ends with a
  // newline. No loop variable is involved, so the methods are known by their plain names; 4 and 6
  // are North's stock and new count for the only item.
  ASSERT_EQ(items->SumExpression("#Code\tSOHForLocation(\"North\")\tStocktakeNewQtyForLocation(\"North\")", 0, 0, 0,
                                 &listed, nullptr),
            1);
  EXPECT_EQ(listed, "W\t4\t6\n");
}

TEST_F(RecordFieldsTest, AMethodWhoseLoopIsGoneFailsWithError65) {
  CNameTable* scope = new CNameTable(gNameTable, "scope");
  Loop(kNameTable, scope, "n");
  CParser parser;
  ScriptValue value;
  parser.ParseExpression("n.GetContactForRole(\"Contact2\")", value, scope);  // makes the method
  value.Clear();
  parser.ReleaseOperands();
  Str255 name = {1, 'n'};
  // The new n is a plain number, so the lookup by name still finds something, but the cast to a
  // loop fails. GetLoopControlRecord then gives null and MethodRecord reports the error.
  scope->Insert(NewIdentifier(name, kValueNumber, 1.0));  // the loop variable is replaced
  EXPECT_EQ(Evaluate("n.GetContactForRole(\"Contact2\")", scope), "error");
  scope->DisposeAll();
}

}  // namespace

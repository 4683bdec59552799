/*
 * Checks the arithmetic, account coding, tax reporting, description texts and copying of detail
 * lines against a test database built on the current schema. A shared fixture installs a document
 * tax table before a test and removes it afterwards, and makes lines that already carry tax code
 * G. Many tests walk a table of cases: each case gets a fresh line, raw fields are set, one or two
 * methods run, and the stored fields are read back. Because the tax table is reached through a
 * document-wide pointer, a test that needs other rates swaps its own table in and must put the
 * fixture's back before that table goes out of scope.
 */
#include "records/detail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/byte_order.h"
#include "foundation/exceptions.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

namespace {

using namespace record_test;

// Transaction types are two characters packed into 16 bits, the form in which the line methods
// take their type argument.
constexpr std::uint16_t kDI = TwoCharCode('D', 'I'), kCI = TwoCharCode('C', 'I'), kJN = TwoCharCode('J', 'N');
constexpr std::uint16_t kSO = TwoCharCode('S', 'O'), kPO = TwoCharCode('P', 'O');

// Minimal tax table: G is 15% on whatever date is asked, and another code is known but has rate 0.
// The rate is a fraction, so a net of 100 gives a tax of 15.
class RatesTable : public MTaxTable {
 public:
  bool HasCode(ConstStr255Param) override { return true; }
  double RateForCode(ConstStr255Param code, Date1904) override { return PStrToString(code) == "G" ? 0.15 : 0; }
  // No rate record stands behind a code here, so tests that need the parts of a combined code use
  // RecordsTaxTable instead.
  CTaxRate* FindRate(ConstStr255Param) override { return nullptr; }
};


// Fixture that ties the document's tax table and the headless flag to the life of one test. Both
// are global state, so TearDown undoes what SetUp did and the next test starts without them.
class DetailTest : public RecordDatabaseTest {
 protected:
  DetailTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetDocumentTaxTable(&taxes);
    HeadlessFlag = true;
  }
  void TearDown() override {
    // The pointer is cleared while the taxes member still exists; the fixture's members are
    // destroyed only after TearDown, so the document is not left with a dangling table.
    SetDocumentTaxTable(nullptr);
    HeadlessFlag = false;
    RecordDatabaseTest::TearDown();
  }
  // Returns a detail line with its own new selection. Setting ownsSelection ties that selection to
  // the line, so the caller holds a single object. Tax code G makes the 15% rate apply unless a
  // test overwrites the code.
  Owned<CDetail> NewLine() {
    Owned<CDetail> line(static_cast<CDetail*>(NewRecordForTable(kDetailTable)));
    line->AttachSelection(NewSelection(kDetailTable));
    line->ownsSelection = 1;
    SetText(*line, DetailFields::TaxCode, "G");
    return line;
  }
  // Reads a field in its short text form, which a Str255 limits to 255 bytes; longer descriptions
  // need LoadFullDescription.
  static std::string Text(CRecord& record, std::int16_t field) {
    Str255 text = {0};
    record.ShortFieldText(field, text);
    return PStrToString(text);
  }

  RatesTable taxes;
};

// The Account field holds code and department in one text joined by a hyphen, and the Dept field
// repeats the department. A code without a hyphen gets one at the end: 1100 is stored as 1100-.
TEST_F(DetailTest, AccountCodesCarryTheirDepartmentAfterTheHyphen) {
  struct Case {
    const char* code;
    const char* account;  // Detail.Account stored
    const char* dept;
    const char* accountCode;
    const char* department;
  };
  // Dept keeps five characters, so SALESX becomes SALES there, while GetDepartment reads Account
  // and still gives SALESX. Without a hyphen, a long code is cut to 12 characters plus a hyphen,
  // and Dept takes what follows the eighth: 12345678NORTH gives 12345678NORT- and NORT. That
  // hyphen stands in position 13, too far along for the getters, which both return empty text.
  for (const Case& c : std::vector<Case>{{"1100", "1100-", "", "1100", ""},
                                         {"1100-SALES", "1100-SALES", "SALES", "1100", "SALES"},
                                         {"1100-SALESX", "1100-SALESX", "SALES", "1100", "SALESX"},
                                         {"12345678NORTH", "12345678NORT-", "NORT", "", ""},
                                         {"123456789ABCD", "123456789ABC-", "9ABC", "", ""},
                                         {"-X", "-X", "X", "", "X"}}) {
    Owned<CDetail> line = NewLine();
    Str255 code = {0}, out = {0};
    CToPStr(c.code, code);
    line->SetAccountCode(code);
    EXPECT_EQ(Text(*line, DetailFields::Account), c.account) << c.code;
    EXPECT_EQ(Text(*line, DetailFields::Dept), c.dept) << c.code;
    EXPECT_EQ(PStrToString(line->GetAccountCode(out)), c.accountCode) << c.code;
    EXPECT_EQ(PStrToString(line->GetDepartment(out)), c.department) << c.code;
  }
  // An untouched line already reads as a lone hyphen: empty code, empty department.
  Owned<CDetail> fresh = NewLine();
  EXPECT_EQ(Text(*fresh, DetailFields::Account), "-");
  Str255 out = {0};
  // Writing the field directly bypasses SetAccountCode, so no hyphen is added and neither getter
  // finds a part to return.
  SetText(*fresh, DetailFields::Account, "123456789");  // a hyphen in position 9 or none
  EXPECT_EQ(PStrToString(fresh->GetAccountCode(out)), "");
  EXPECT_EQ(PStrToString(fresh->GetDepartment(out)), "");
  Str255 north = {5, 'N', 'O', 'R', 'T', 'H'};
  SetText(*fresh, DetailFields::Account, "1100-SALES");
  // SetDepartment replaces the text after the hyphen, leaves the code before it alone, and brings
  // Dept into step.
  fresh->SetDepartment(north);
  EXPECT_EQ(Text(*fresh, DetailFields::Account), "1100-NORTH");
  EXPECT_EQ(Text(*fresh, DetailFields::Dept), "NORTH");
}

// The type decides which amount is the net: credit less debit for JN (7.50 - 5.00 = 2.50), the
// debit for CI and the credit for DI.
TEST_F(DetailTest, TheNetFollowsTheTransactionType) {
  Owned<CDetail> line = NewLine();
  SetMoney(*line, DetailFields::Debit, 5.00);
  SetMoney(*line, DetailFields::Credit, 7.50);
  EXPECT_DOUBLE_EQ(line->RNet(kJN), 2.50);
  EXPECT_DOUBLE_EQ(line->RNet(kCI), 5.00);
  EXPECT_DOUBLE_EQ(line->RNet(kDI), 7.50);
  SetMoney(*line, DetailFields::Tax, 1.00);
  // Negating a JN line swaps its debit and credit, which turns the net from 2.50 to -2.50 without
  // storing a negative amount. The tax stays as it was.
  line->NegateAmounts(kJN);
  EXPECT_DOUBLE_EQ(line->GetNumber(DetailFields::Debit), 7.50);
  EXPECT_DOUBLE_EQ(line->GetNumber(DetailFields::Credit), 5.00);
  EXPECT_DOUBLE_EQ(line->GetNumber(DetailFields::Tax), 1.00);
  // An unknown type has no net to read, and a JN net comes from two fields, so there is no single
  // one to write; both calls end in FatalExit.
  EXPECT_THROW(line->RNet(TwoCharCode('X', 'X')), FatalExit);
  EXPECT_THROW(line->WNet(1, kJN), FatalExit);

  Owned<CDetail> sale = NewLine();
  SetMoney(*sale, DetailFields::Credit, 10.00);
  SetMoney(*sale, DetailFields::Tax, 1.50);
  SetMoney(*sale, DetailFields::Gross, 11.50);
  SetDoubleField(*sale, DetailFields::StockQty, 2);
  // On a DI line the signs change instead of the sides, and tax, gross and stock quantity follow
  // the credit so that the line stays consistent.
  sale->NegateAmounts(kDI);
  EXPECT_DOUBLE_EQ(sale->GetNumber(DetailFields::Credit), -10.00);
  EXPECT_DOUBLE_EQ(sale->GetNumber(DetailFields::Tax), -1.50);
  EXPECT_DOUBLE_EQ(sale->GetNumber(DetailFields::Gross), -11.50);
  EXPECT_DOUBLE_EQ(sale->GetNumber(DetailFields::StockQty), -2);
}

// The line arithmetic: each case sets quantity, price, discount and flags, runs one step
// and reads the amounts.
TEST_F(DetailTest, NetTaxAndGrossFollowTheRoundingOfTheDocument) {
  struct Case {
    const char* what;
    std::uint16_t type;
    double quantity, unitPrice, costPrice, discount;
    std::uint16_t flags;
    double gross;  // preset gross
    int step;      // 0 ComputeNet, 1 ComputeNetFromGross, 2 ComputeNet then ComputeTax
    double net, tax, grossAfter;
  };
  // The first case traced: 3 x 19.99 = 59.97, less 10% is 53.973, stored as 53.97. With the
  // tax-inclusive flag the same amount goes to the gross and the net stays 0. The purchase takes
  // the cost price, 4 x 2.50, and ignores the unit price of 99. From a gross of 115.00 at 15% the
  // net is 115 / 1.15 = 100.00 and the tax the remaining 15.00.
  const std::vector<Case> cases = {
      {"sale less 10%", kDI, 3, 19.99, 0, 10, 0, 0, 0, 53.97, 0, 0},
      {"tax-inclusive sale sets the gross", kDI, 3, 19.99, 0, 10, kDetailTaxInclusive, 0, 0, 0, 0, 53.97},
      {"purchase at cost", kCI, 4, 99, 2.5, 0, 0, 0, 0, 10.00, 0, 0},
      {"net from gross", kDI, 0, 0, 0, 0, 0, 115.00, 1, 100.00, 15.00, 115.00},
      {"tax from net", kDI, 1, 100, 0, 0, 0, 0, 2, 100.00, 15.00, 115.00},
      {"largest net kept", kDI, 1, 999999999.99, 0, 0, 0, 0, 0, 999999999.99, 0, 0},
  };
  for (const Case& c : cases) {
    Owned<CDetail> line = NewLine();
    SetDoubleField(*line, DetailFields::StockQty, c.quantity);
    SetDoubleField(*line, DetailFields::UnitPrice, c.unitPrice);
    SetDoubleField(*line, DetailFields::CostPrice, c.costPrice);
    SetDoubleField(*line, DetailFields::Discount, c.discount);
    SetField16(*line, DetailFields::Flags, c.flags);
    SetMoney(*line, DetailFields::Gross, c.gross);
    if (c.step == 1) {
      line->ComputeNetFromGross(c.type, 0);
    } else {
      // ComputeNet has to come before ComputeTax, which works from the stored net: 100.00 x 0.15
      // gives the tax, and their sum the gross. ComputeNet alone leaves the tax at 0.
      EXPECT_TRUE(line->ComputeNet(c.type)) << c.what;
      if (c.step == 2) line->ComputeTax(c.type, 0, nullptr, 0);
    }
    EXPECT_DOUBLE_EQ(line->RNet(c.type), c.net) << c.what;
    EXPECT_DOUBLE_EQ(line->GetNumber(DetailFields::Tax), c.tax) << c.what;
    EXPECT_DOUBLE_EQ(line->GetNumber(DetailFields::Gross), c.grossAfter) << c.what;
  }
}

// One cent above the largest net kept in the test before, ComputeNet returns false. The old net of
// 12 and gross of 13.80 are set to 0 rather than left in place, so a refused line does not show
// amounts that no longer match its quantity and price.
TEST_F(DetailTest, ANetPastTheMoneyRangeIsRefusedAndReported) {
  Owned<CDetail> line = NewLine();
  SetMoney(*line, DetailFields::Credit, 12);
  SetMoney(*line, DetailFields::Gross, 13.80);
  SetDoubleField(*line, DetailFields::StockQty, 1);
  SetDoubleField(*line, DetailFields::UnitPrice, 1000000000.00);
  EXPECT_FALSE(line->ComputeNet(kDI));
  EXPECT_DOUBLE_EQ(line->RNet(kDI), 0);
  EXPECT_DOUBLE_EQ(line->GetNumber(DetailFields::Gross), 0);
}

TEST_F(DetailTest, OrderedQuantitiesGrossAndTaxRoundToCents) {
  struct Case {
    std::uint16_t type;
    double quantity, price, discount;
    std::uint16_t flags;
    double gross, tax;
  };
  // Tax is rounded to cents: 3 x 3.33 = 9.99, its tax 1.4985 becomes 1.50, and the gross is 11.49.
  // A tax-inclusive 11.50 is already the gross and contains 1.50 of tax. In the last case half of
  // 20.02 is 10.01, plus 1.50 makes 11.51.
  for (const Case& c : std::vector<Case>{{kSO, 3, 3.33, 0, 0, 11.49, 1.50},
                                         {kSO, 1, 11.50, 0, kDetailTaxInclusive, 11.50, 1.50},
                                         {kPO, 3, 3.33, 0, 0, 11.49, 1.50},
                                         {kSO, 2, 10.01, 50, 0, 11.51, 1.50}}) {
    Owned<CDetail> line = NewLine();
    SetDoubleField(*line, DetailFields::OrderQty, c.quantity);
    // PO lines are priced from the cost price, SO lines from the unit price; setting the wrong
    // field would leave the order gross without a price.
    SetDoubleField(*line, c.type == kPO ? DetailFields::CostPrice : DetailFields::UnitPrice, c.price);
    SetDoubleField(*line, DetailFields::Discount, c.discount);
    SetField16(*line, DetailFields::Flags, c.flags);
    line->ComputeOrderGross(c.type, 0);
    EXPECT_DOUBLE_EQ(MoneyToDouble(line->orderGross), c.gross) << c.price;
    EXPECT_DOUBLE_EQ(line->OrderTax(c.type, 0), c.tax) << c.price;
  }
}

TEST_F(DetailTest, DiscountsComeFromTheCustomerTheItemOrThePriceCode) {
  Owned<CRecord> product = Attached(NewRecordForTable, kProductTable);
  SetField16(*product, ProductFields::SellDiscountMode, 4);
  SetDoubleField(*product, ProductFields::SellDiscount, 2.5);
  SetDoubleField(*product, ProductFields::SellPriceE, 12);
  // A CI line gets no sale discount. On the DI line the customer's 5 and the item's 2.5 add up to
  // 7.5.
  EXPECT_DOUBLE_EQ(ComputeSaleDiscount(kCI, *product, 5, 'A', false), 0);
  EXPECT_DOUBLE_EQ(ComputeSaleDiscount(kDI, *product, 5, 'A', false), 7.5);
  unsigned char flags[4];
  // SetField takes the stored bytes, so the flag word is laid out in little-endian order first.
  // With this flag set, price code E yields the 12 held in SellPriceE in place of the sum, and
  // passing true as the last argument brings the discount to 0.
  WriteLittle32(flags, 0x100000);
  product->SetField(ProductFields::Flags, flags);
  EXPECT_DOUBLE_EQ(ComputeSaleDiscount(kDI, *product, 5, 'E', false), 12);
  EXPECT_DOUBLE_EQ(ComputeSaleDiscount(kDI, *product, 5, 'E', true), 0);
  SetText(*product, ProductFields::Type, "T");
  Owned<CDetail> line = NewLine();
  // SetDiscount stores the same 12 on the line and also writes its flags; the comparison is exact,
  // so another flag set along the way would fail the test.
  line->SetDiscount(kDI, *product, 5, 'E');
  EXPECT_DOUBLE_EQ(line->GetNumber(DetailFields::Discount), 12);
  unsigned char bytes[256] = {0};
  line->GetRawField(DetailFields::Flags, bytes);
  EXPECT_EQ(ReadLittle16(bytes), kDetailFreshLine | kDetailTimeItem);
}


// A tax table of real TaxRate records, rates from their fields, with the document's
// legacy combined-tax flag and country letter.
class RecordsTaxTable : public MTaxTable {
 public:
  bool HasCode(ConstStr255Param) override { return true; }
  double RateForCode(ConstStr255Param code, Date1904 date) override {
    // The table passes itself to CombinedRate so that a combined code such as P+G can look up its
    // parts here. A code that was not added has rate 0.
    CTaxRate* rate = FindRate(code);
    return rate ? rate->CombinedRate(date, *this) : 0;
  }
  CTaxRate* FindRate(ConstStr255Param code) override {
    auto found = rates.find(PStrToString(code));
    // The map keeps ownership; the returned pointer is good until the entry is replaced or the map
    // cleared.
    return found == rates.end() ? nullptr : found->second.get();
  }
  bool IsSecondPartOfCombined(ConstStr255Param code) override { return PStrToString(code) == "G"; }
  bool LegacyCombinedTax() override { return legacy; }
  char CountryLetter() override { return country; }

  // Stores the same percentage in both rate fields, so the date asked for does not decide between
  // them. Adding a code again replaces, and so frees, its earlier record.
  void Add(const std::string& code, std::int16_t type, double percent, const std::string& combination = "") {
    Owned<CTaxRate> rate(static_cast<CTaxRate*>(NewRecordForTable(kTaxRateTable)));
    rate->AttachSelection(NewSelection(kTaxRateTable));
    rate->ownsSelection = 1;
    SetText(*rate, TaxRateFields::TaxCode, code);
    SetField16(*rate, TaxRateFields::Type, std::uint16_t(type));
    SetDoubleField(*rate, TaxRateFields::Rate1, percent);
    SetDoubleField(*rate, TaxRateFields::Rate2, percent);
    SetText(*rate, TaxRateFields::Combination, combination);
    rates[code] = std::move(rate);
  }

  std::map<std::string, Owned<CTaxRate>> rates;
  bool legacy = true;
  char country = 'N';
};

TEST_F(DetailTest, TaxReturnsCountTheFirstPartOfCombinedCodesUnderTheLegacyFlag) {
  RecordsTaxTable table;
  // Replaces the fixture's table, which SetUp installed, for the length of this test.
  SetDocumentTaxTable(&table);
  table.Add("G", 1, 10);
  table.Add("P", 2, 5);
  table.Add("WET", 1, 29);
  table.Add("PG", 3, 0, "P+G");   // second part simple
  table.Add("GP", 3, 0, "G+P");   // second part secondary
  table.Add("WG", 3, 0, "WET*G");
  struct Case {
    bool legacy;
    char country;
    const char* code;
    std::uint16_t type;
    bool wholeTax;
    double reportable;
  };
  // Net 100 (debit and credit), tax 15, expensed tax 2: (net - expensed) = 98.
  for (const Case& c : std::vector<Case>{{false, 'N', "PG", kDI, false, 15},
                                         {true, 'N', "PG", kDI, false, 98 * 0.05},
                                         {true, 'N', "WG", kDI, false, 98 * 0.29},
                                         {true, 'A', "WG", kDI, false, 15 - 98 * 0.29},
                                         {true, 'C', "G", kDI, false, 0},
                                         {true, 'N', "G", kDI, false, 15},
                                         {true, 'N', "GP", kCI, false, 15},
                                         {true, 'N', "GP", kCI, true, 98 * 0.10},
                                         {true, 'N', "P", kDI, false, 0},
                                         {true, 'N', "GP", kDI, false, 98 * 0.10}}) {
    table.legacy = c.legacy;
    table.country = c.country;
    Owned<CDetail> line = NewLine();
    SetText(*line, DetailFields::TaxCode, c.code);
    SetMoney(*line, DetailFields::Debit, 100);
    SetMoney(*line, DetailFields::Credit, 100);
    SetMoney(*line, DetailFields::Tax, 15);
    SetMoney(*line, DetailFields::ExpensedTax, 2);
    // Without the legacy flag the whole tax of 15 counts. With it, PG counts its first part on the
    // net less expensed tax: 98 x 0.05 = 4.90. Country A takes the remainder instead: 15 - 28.42 =
    // -13.42 for WG. On a CI line GP counts 15, or 9.80 when wholeTax is set. Such products are
    // not exact in binary, hence the small tolerance.
    EXPECT_NEAR(line->ReportableTax(c.type, 0, c.wholeTax), c.reportable, 1e-9) << c.country << " " << c.code;
  }
  table.rates.clear();
  // The local table is about to be destroyed, so the document must point at the fixture's table
  // again.
  SetDocumentTaxTable(&taxes);
}

TEST_F(DetailTest, ALineShowsItsFirstDescriptionLineOrEveryLineInReports) {
  Owned<CTransaction> transaction(static_cast<CTransaction*>(NewRecordForTable(kTransactionTable)));
  transaction->AttachSelection(NewSelection(kTransactionTable));
  transaction->ownsSelection = 1;
  transaction->SetTextFromString(TransactionFields::ToFrom, "Duvi Ltd\rPO Box 1", 255);
  transaction->SetTextFromString(TransactionFields::Description, "March sales", 1023);
  const std::string ellipsis = "\xE2\x80\xA6", dash = " \xE2\x80\x94 ";
  struct Case {
    std::string description;
    bool withName, allLines;
    std::string shown;
  };
  // An empty line description falls back to the name, here with its second line intact, or to the
  // transaction's description. The carriage return and line feed each become a blank, hence two.
  // The ellipsis takes 3 bytes, so a first line of 253 is cut to 252 to fit 255. In the last case
  // the name, ellipsis and dash take 16 bytes, leaving room for 239 of the 250 letters.
  for (const Case& c : std::vector<Case>{{"Widgets\rblue", false, false, "Widgets" + ellipsis},
                                         {"Widgets\r\nblue", false, true, "Widgets  blue"},
                                         {"Widgets", true, false, "Duvi Ltd" + ellipsis + dash + "Widgets"},
                                         {"", true, false, "Duvi Ltd\rPO Box 1"},
                                         {"", false, false, "March sales"},
                                         {std::string(253, 'w') + "\r2", false, false,
                                          std::string(252, 'w') + ellipsis},
                                         {std::string(250, 'w'), true, false,
                                          ("Duvi Ltd" + ellipsis + dash + std::string(250, 'w')).substr(0, 255)}}) {
    Owned<CDetail> line = NewLine();
    line->SetTextFromString(DetailFields::Description, c.description, 1023);
    Str255 out = {0};
    EXPECT_EQ(PStrToString(GetDetailDescription(*transaction, *line, out, c.withName, c.allLines)), c.shown)
        << c.description.substr(0, 20);
  }
}

TEST_F(DetailTest, CopiesOfALineKeepTheirRowButNotTheFullDescription) {
  Owned<CTransaction> transaction(static_cast<CTransaction*>(NewRecordForTable(kTransactionTable)));
  transaction->AttachSelection(NewSelection(kTransactionTable));
  transaction->ownsSelection = 1;
  // Declared before the line that uses it, so it is destroyed after that line; ownsSelection is
  // not set here.
  Owned<CSelection> lineSelection(NewSelection(kDetailTable));
  Owned<CReconciledDetail> line(new CReconciledDetail);
  line->AttachSelection(lineSelection.get());
  CList lines;
  lines.Append(line.get());
  // 603 bytes, more than a Str255 can hold, and ending in a three-byte character that must come
  // back unsplit.
  const std::string text = std::string(600, 'd') + "\xE2\x82\xAC";
  line->SetTextFromString(DetailFields::Description, text, 1023);
  line->reconRow = 7;
  // Positions in the list count from 1.
  line->LoadFullDescription(*transaction, lines, 1);
  ASSERT_NE(line->fullDescription, nullptr);
  EXPECT_EQ(*line->fullDescription, text);
  Owned<CObject> copy(line->Clone());
  auto* reconciled = dynamic_cast<CReconciledDetail*>(copy.get());
  ASSERT_NE(reconciled, nullptr);
  EXPECT_EQ(reconciled->reconRow, 7);
  // The full description is a loaded extra, not part of the record, so a clone starts without it
  // and has to load its own.
  EXPECT_EQ(reconciled->fullDescription, nullptr);
}

// A line with no state beyond its fields can be reused by copying another's fields over it, with
// the same result as a clone. HoldsOnlyItsFields is the precondition for that shortcut, and the
// spare still meets it afterwards, so it can be reused again.
TEST_F(DetailTest, ALineHoldingOnlyItsFieldsTakesAnothersFieldsAsItsCopy) {
  Owned<CSelection> lineSelection(NewSelection(kDetailTable));
  Owned<CSelection> otherSelection(NewSelection(kDetailTable));
  auto line = [&](const std::string& account, double debit) {
    Owned<CDetail> made(static_cast<CDetail*>(NewSubRecordForTable(kDetailTable)));
    made->AttachSelection(lineSelection.get());
    SetText(*made, DetailFields::Account, account);
    SetMoney(*made, DetailFields::Debit, debit);
    return made;
  };
  Owned<CDetail> source = line("4000-", 12.5), spare = line("1100-", 3);
  ASSERT_TRUE(source->HoldsOnlyItsFields(lineSelection.get()));
  ASSERT_TRUE(spare->HoldsOnlyItsFields(lineSelection.get()));
  spare->TakeFieldsOf(*source);
  Owned<CDetail> copy(static_cast<CDetail*>(source->Clone()));
  const std::size_t length = std::size_t(lineSelection->RecordLength() - 16);
  EXPECT_EQ(std::memcmp(spare->RecordData(), copy->RecordData(), length), 0);
  EXPECT_TRUE(spare->HoldsOnlyItsFields(lineSelection.get()));
  // Each state beyond the fields that a copy over the line would lose or carry.
  const std::vector<std::pair<const char*, std::function<void(CDetail&)>>> states = {
      {"another selection", [&](CDetail& l) { l.AttachSelection(otherSelection.get()); }},
      {"stored", [](CDetail& l) { l.isNew = 0; }},
      {"locked", [](CDetail& l) { l.lockToken = 3; }},
      {"code summary", [](CDetail& l) { l.codeSummary[0] = 1; }},
      {"wire text", [](CDetail& l) { l.wireText = 1; }},
      {"string record", [](CDetail& l) { l.stringRecordNumber = 9; }},
      {"description", [](CDetail& l) { l.fullDescription = std::make_unique<std::string>("whole"); }},
      {"adjustment", [](CDetail& l) { l.receivedQtyAdjust = 1; }},
      {"order gross", [](CDetail& l) { l.orderGross.low = 1; }},
  };
  // Each state is applied to a fresh line, so a refusal can come from that state alone. State
  // added to a line later needs an entry here if a field copy would miss it.
  for (const auto& [name, apply] : states) {
    SCOPED_TRACE(name);
    Owned<CDetail> changed = line("5000-", 1);
    apply(*changed);
    EXPECT_FALSE(changed->HoldsOnlyItsFields(lineSelection.get()));
  }
}

}  // namespace

// Completing transactions with their system lines on a real document: the lines each type
// gets, the Part's edge cases, the data that is refused, and a seeded property run of random
// transactions (every type, taxed and untaxed, foreign currency, stock lines) that must
// balance to the cent and come back as entered when the system lines are removed.
// BV_COMPLETION_CASES sets the number of random transactions (the long run sets thousands).
#include "accounting/system_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "accounting/posting_fast_paths.h"
#include "accounting/system_lines_test_util.h"
#include "accounting/tax_table.h"
#include "foundation/exceptions.h"
#include "records/detail.h"
#include "storage/schema.h"

namespace {

using namespace completion_test;
using Lines = std::vector<std::string>;

// Every byte of the transaction and of each line, in list order.
std::vector<std::vector<unsigned char>> Images(CRecord& trans, CSubFile& details) {
  const auto image = [](CRecord& record) {
    const unsigned char* data = record.RecordData();
    return std::vector<unsigned char>(data, data + record.Selection()->RecordLength() - kRecordHeaderBytes);
  };
  std::vector<std::vector<unsigned char>> images{image(trans)};
  for (std::int32_t i = 1; i <= details.Count(); ++i) images.push_back(image(DetailAt(details, i)));
  return images;
}

class SystemLinesTest : public CompletionTest {
 protected:
  // Completes the entered transaction; every line as "account Ddebit Ccredit" in cents.
  Lines Complete(std::int32_t statement = 0) {
    TransAddSystemLines(Transaction(), details, nullptr, statement);
    Lines out;
    for (const std::string& line : Listing()) out.push_back(line.substr(0, line.rfind(' ')));
    return out;
  }
  // The message of the Exception that completing throws; empty when none.
  std::string Refusal() {
    try {
      TransAddSystemLines(Transaction(), details, nullptr, 0);
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }
  // The transaction enter makes, completed by the passes and then with the facts read once
  // (from the lines kept, when given): the same refusal, and every byte of the transaction
  // and its lines the same.
  void ExpectCompletedAlike(const std::function<void()>& enter, std::int32_t statement,
                            const AccountCurrencyLookup& lookup, CKeptDetailLines* kept) {
    std::vector<std::vector<unsigned char>> completed[2];
    std::string refusal[2];
    for (const bool fast : {false, true}) {
      enter();
      try {
        TransAddSystemLines(Transaction(), details, nullptr, statement, lookup, fast, fast ? kept : nullptr);
      } catch (const Exception& e) {
        refusal[fast] = e.Message();
      }
      completed[fast] = Images(Transaction(), details);
    }
    EXPECT_EQ(refusal[true], refusal[false]);
    EXPECT_EQ(completed[true], completed[false]) << testing::PrintToString(Listing());
  }
};

TEST_F(SystemLinesTest, EachTypeGetsItsContraAndTaxControlLines) {
  struct Case {
    const char* name;
    const char* type;
    std::string contra;
    double gross;
    std::vector<SLine> lines;
    Lines completed;
  };
  const Case cases[] = {
      {"sale", "DI", "1100", 115, {{"4000", 0, 100, 115, 15, "G"}}, {"4000- D0 C10000", "1100- D11500 C0", "2210- D0 C1500"}},
      {"sale with a combined code: both parts received",
       "DI", "1100", 122, {{"4000", 0, 100, 122, 22, "C"}},
       {"4000- D0 C10000", "1100- D12200 C0", "2310- D0 C700", "2210- D0 C1500"}},
      {"combined code charged 0.50 short: the second part is cut back",
       "DI", "1100", 121.5, {{"4000", 0, 100, 121.5, 21.5, "C"}},
       {"4000- D0 C10000", "1100- D12150 C0", "2310- D0 C650", "2210- D0 C1500"}},
      {"purchase", "CI", "2100", 115, {{"5000", 100, 0, 115, 15, "G"}}, {"5000- D10000 C0", "2100- D0 C11500", "2200- D1500 C0"}},
      {"purchase with a secondary tax: expensed into the line",
       "CI", "2100", 107, {{"5000", 100, 0, 107, 7, "P"}}, {"5000- D10700 C0", "2100- D0 C10700"}},
      {"purchase with a combined code: its GST part claimed",
       "CI", "2100", 122, {{"5000", 100, 0, 122, 22, "C"}}, {"5000- D10700 C0", "2100- D0 C12200", "2200- D1500 C0"}},
      {"credit note", "DI", "1100", -23, {{"4000", 0, -20, -23, -3, "G"}}, {"4000- D0 C-2000", "1100- D-2300 C0", "2210- D0 C-300"}},
      {"payment", "CP", "1000", 57.5, {{"5000", 50, 0, 57.5, 7.5, "G"}}, {"5000- D5000 C0", "1000- D0 C5750", "2200- D750 C0"}},
      {"receipt, untaxed", "CR", "1000", 40, {{"4000", 0, 40, 40, 0, "*"}}, {"4000- D0 C4000", "1000- D4000 C0"}},
      {"journal", "JN", "", 0, {{"5000", 10, 0}, {"1000", 0, 10}}, {"5000- D1000 C0", "1000- D0 C1000"}},
      {"blank lines dropped", "DI", "1100", 10,
       {{"-", 0, 5, 5}, {"4000", 0, 10, 10}, {"ABCDEFGHIJ-1", 0, 5, 5}},
       {"4000- D0 C1000", "1100- D1000 C0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.type, c.contra, c.gross, c.lines);
    EXPECT_EQ(Complete(), c.completed);
    EXPECT_EQ(Imbalance(), 0);
  }
}

TEST_F(SystemLinesTest, ATableOfManyRatesGivesEachUsedRateItsControlLine) {
  // More rates than a transaction's totals hold without an allocation, used at both ends.
  for (int i = 1; i <= 20; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "T%02d", i);
    StoreRate(code, 10, 1, "", "2300", "2310");
  }
  auto many = std::make_unique<CTaxTab>();
  ASSERT_TRUE(many->Load());
  ASSERT_EQ(many->EntryCount(), 24);
  SetDocumentTaxTable(many.get());
  taxTable = std::move(many);
  Enter("DI", "1100", 236, {{"4000", 0, 100, 110, 10, "T20"}, {"4000", 0, 10, 11, 1, "T01"}, {"4000", 0, 100, 115, 15, "G"}});
  EXPECT_EQ(Complete(), (Lines{"4000- D0 C10000", "4000- D0 C1000", "4000- D0 C10000", "1100- D23600 C0", "2310- D0 C1000",
                               "2310- D0 C100", "2210- D0 C1500"}));
  EXPECT_EQ(Imbalance(), 0);
}

TEST_F(SystemLinesTest, MagicReceiptsAndPaymentsTakeTheirBankLineFromTheLines) {
  Enter("CR", "1000", 999, {{"4000", 0, 30, 30}, {"4000", 0, 10, 10}});
  SetText(Transaction(), TransactionFields::Flag, "MAGIC");
  EXPECT_EQ(Complete(), (Lines{"4000- D0 C3000", "4000- D0 C1000", "1000- D4000 C0"}));
  Enter("CP", "1000", 999, {{"5000", 25, 0, 25}});
  SetText(Transaction(), TransactionFields::Flag, "magic");
  EXPECT_EQ(Complete(), (Lines{"5000- D2500 C0", "1000- D0 C2500"}));
  Enter("CP", "1000", 30, {{"5000", 25, 0, 25}});  // not magic: the transaction's Gross
  EXPECT_EQ(Complete(), (Lines{"5000- D2500 C0", "1000- D0 C3000"}));
}

TEST_F(SystemLinesTest, OrdersGetTaxLinesWithoutAccountOrAmountAndLoseTheirContra) {
  Enter("PO", "2100", 115, {{"5000", 100, 0, 115, 15, "G"}});
  EXPECT_EQ(Complete(), (Lines{"5000- D10000 C0", "- D0 C0"}));
  CDetail& tax = Line(2);
  EXPECT_EQ(Text(tax, DetailFields::Description), "G @ 15.0000%");
  EXPECT_EQ(Text(tax, DetailFields::TaxCode), "G");
  EXPECT_DOUBLE_EQ(Money(tax, DetailFields::Discount), 0.15);
  EXPECT_EQ(Flags16(tax, DetailFields::Flags), kLineSystem | kLineTaxControl);
  EXPECT_EQ(Text(Transaction(), TransactionFields::Contra), "");
}

TEST_F(SystemLinesTest, StockJournals) {
  // Revaluation: the stock line balances the journal and the gross is its size.
  struct Case {
    double debit, credit;
    Lines completed;
    double gross;
  };
  for (const Case& c : {Case{12.34, 0, {"5000- D1234 C0", "1300- D0 C1234"}, 12.34},
                        Case{0, 5, {"5000- D0 C500", "1300- D500 C0"}, 5}}) {
    Enter("JN", "", 0, {{"5000", c.debit, c.credit}, {"1300", 0, 0, 0, 0, "", "WIDGET", 0, kLineStockJournal}});
    SetField32(Transaction(), TransactionFields::Flags, kJournalRevalue);
    EXPECT_EQ(Complete(), c.completed);
    EXPECT_EQ(Money(Transaction(), TransactionFields::Gross), c.gross);
  }
  // Make: the item made is debited what its parts credit, at that cost per unit.
  Enter("JN", "", 0, {{"1300", 0, 30, 0, 0, "", "SERVICE", -2}, {"1300", 0, 0, 0, 0, "", "SERVICE", 3, kLineStockJournal}});
  SetField32(Transaction(), TransactionFields::Flags, kJournalMake);
  EXPECT_EQ(Complete(), (Lines{"1300- D0 C3000", "1300- D3000 C0"}));
  EXPECT_EQ(Money(Line(2), DetailFields::CostPrice), 10);
}

TEST_F(SystemLinesTest, CostOfSalesLinesGoToTheItemsAccounts) {
  Enter("DI", "1100", 30, {{"4000", 0, 30, 30, 0, "", "WIDGET", 3}});
  EXPECT_EQ(Complete(), (Lines{"4000- D0 C3000", "1100- D3000 C0", "1300- D0 C1500", "5100- D1500 C0"}));
  // A sales order moves no amounts.
  Enter("SO", "", 30, {{"4000", 0, 30, 30, 0, "", "WIDGET", 3}});
  EXPECT_EQ(Complete(), (Lines{"4000- D0 C3000"}));
}

TEST_F(SystemLinesTest, CostOfSalesByDepartmentFindsALinkedLedger) {
  // Item cost of sales by salesperson: 5100-JO has no ledger, so the account's group links
  // decide: the salesperson's own department first, else any usable one.
  StoreItem("DEPT", kProductStocked | 0x20, 10, 50, 5);
  StoreAccount("5200", "", "", "COSTS", true);
  for (const char* department : {"JO", "NW"}) {
    Owned<CRecord> link = Attached(NewRecordForTable, kLinkTable);
    SetText(*link, LinkFields::Group, "COSTS");
    SetText(*link, LinkFields::Dept, department);
    ASSERT_EQ(link->Write(), noErr);
  }
  StoreLedger("5200", "NW");
  Transaction().Clear();
  SetText(Transaction(), TransactionFields::Salesperson, "jo");
  EXPECT_EQ(ValidateSalespersonIfRequired("5200", Transaction()), "5200-NW");
  StoreLedger("5200", "JO");
  EXPECT_EQ(ValidateSalespersonIfRequired("5200-XX", Transaction()), "5200-JO");
  EXPECT_EQ(ValidateSalespersonIfRequired("5100", Transaction()), "5100-");  // its ledger exists
  EXPECT_EQ(ValidateSalespersonIfRequired("9999", Transaction()), "9999-");  // logged, kept
}

TEST_F(SystemLinesTest, RemovingGivesBackTheStatementAndTheExpensedTax) {
  Enter("CR", "1000", 40, {{"4000", 0, 40, 40}});
  Complete(42);
  EXPECT_EQ(std::int32_t(RawField32(Line(2), DetailFields::Statement)), 42);
  const std::int32_t statement = RemoveSystemLines(Transaction(), details);
  EXPECT_EQ(statement, 42);
  EXPECT_EQ(details.Count(), 1);
  Complete(statement);
  EXPECT_EQ(std::int32_t(RawField32(Line(2), DetailFields::Statement)), 42);

  Enter("CI", "2100", 107, {{"5000", 100, 0, 107, 7, "P"}});
  Complete();
  EXPECT_EQ(Money(Line(1), DetailFields::ExpensedTax), 7);
  EXPECT_EQ(Money(Transaction(), TransactionFields::TaxAmount), 0);
  EXPECT_EQ(RemoveSystemLines(Transaction(), details), 0);
  EXPECT_EQ(Money(Line(1), DetailFields::Debit), 100);
  EXPECT_EQ(Money(Line(1), DetailFields::Tax), 7);
  EXPECT_EQ(Money(Line(1), DetailFields::ExpensedTax), 0);
  EXPECT_EQ(Money(Transaction(), TransactionFields::TaxAmount), 7);
}

TEST_F(SystemLinesTest, TheContraCurrencyIsAskedOfTheCallersLookupWhenOneIsGiven) {
  std::vector<std::string> asked;
  std::string answer = "USD";
  const AccountCurrencyLookup lookup = [&](const std::string& account) {
    asked.push_back(account);
    return answer;
  };
  Enter("CI", "2110", 100, {{"5000", 100, 0, 100, 0, "*"}}, "USD");
  TransAddSystemLines(Transaction(), details, nullptr, 0, lookup);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].substr(0, 4), "2110");
  EXPECT_EQ(Imbalance(), 0);
  EXPECT_EQ(Money(Line(1), DetailFields::BaseCurrencyNet), 160);

  // The lookup's answer, not the chart's, is what the transaction's currency must match.
  answer = "";
  Enter("CI", "2110", 100, {{"5000", 100, 0, 100, 0, "*"}}, "USD");
  std::string refusal;
  try {
    TransAddSystemLines(Transaction(), details, nullptr, 0, lookup);
  } catch (const Exception& e) {
    refusal = e.Message();
  }
  EXPECT_EQ(refusal, "currency mismatch");
}

TEST_F(SystemLinesTest, ForeignCurrencyLines) {
  // At the system rate with an empty creditors ledger: converted, no exchange difference.
  Enter("CI", "2110", 100, {{"5000", 100, 0, 100, 0, "*"}}, "USD");
  EXPECT_EQ(Complete(), (Lines{"5000- D10000 C0", "2110- D0 C10000", "5000- D6000 C0", "2110-~~DEL D0 C6000"}));
  EXPECT_EQ(Imbalance(), 0);
  EXPECT_EQ(Money(Line(1), DetailFields::BaseCurrencyNet), 160);

  // Three lines of 33.33 convert to 20.00 each, the whole 99.99 to 159.98: one cent of
  // rounding correction.
  Enter("CI", "2110", 99.99, {{"5000", 33.33, 0, 33.33}, {"5000", 33.33, 0, 33.33}, {"5000", 33.33, 0, 33.33}}, "USD");
  EXPECT_EQ(Complete(), (Lines{"5000- D3333 C0", "5000- D3333 C0", "5000- D3333 C0", "2110- D0 C9999", "5000- D6000 C0",
                               "2110-~~DEL D0 C5999", "4910- D-1 C0"}));
  EXPECT_EQ(Text(Line(7), DetailFields::Description), "rounding correction");
  EXPECT_EQ(Imbalance(), 0);

  // A payment of a foreign creditor at another rate: the realised difference against the
  // unrealised account.
  Enter("CP", "1010", 100, {{"2110", 100, 0, 100}}, "USD", 0.5);
  Complete();
  EXPECT_EQ(Imbalance(), 0);
  bool rateDifference = false;
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    rateDifference |= Text(Line(i), DetailFields::Description) == "rate difference";
  }
  EXPECT_TRUE(rateDifference);
}

TEST_F(SystemLinesTest, DataThatCannotBeCompletedIsRefused) {
  struct Case {
    const char* type;
    std::string contra;
    std::vector<SLine> lines;
    std::string currency;
    double rate;
    std::uint32_t flags;
    std::string message;
  };
  const Case cases[] = {
      {"CI", "2110", {{"5000", 10, 0, 10}}, "", 0, 0, "currency mismatch"},
      {"CI", "2100", {{"5000", 10, 0, 10}}, "USD", 0, 0, "currency mismatch"},
      {"CP", "1010", {{"1020", 10, 0, 10}}, "USD", 0.6, 0, "bug: imported bank transfer must be at sysrate"},
      {"JN", "", {{"5000", 10, 0}}, "", 0, kJournalMake, "missing stock jn line"},
      {"JN", "", {{"5000", 10, 0}}, "", 0, kJournalRevalue, "No journal line"},
      {"JN", "", {{"5000", 10, 0}}, "", 0, kJournalBreak, "No journal line"},
      {"CI", "2100", {{"5000", 10, 0, 11, 1, "Q"}}, "", 0, 0, "The tax rate Q does not exist."},
      {"ZZ", "2100", {{"5000", 10, 0, 10}}, "", 0, 0, "bad transaction type ZZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Enter(c.type, c.contra, 10, c.lines, c.currency, c.rate);
    SetField32(Transaction(), TransactionFields::Flags, c.flags);
    EXPECT_EQ(Refusal(), c.message);
  }
}

TEST_F(SystemLinesTest, CopiesAndFlaggedLines) {
  Enter("SO", "", 0, {{"4000", 0, 10, 10, 0, "", "", 0, kLineToDrop}, {"4000", 0, 20, 20}});
  for (std::int32_t i : {1, 2}) {
    SetField32(Line(i), DetailFields::Statement, 7);
    SetDoubleField(Line(i), DetailFields::OrderQty, 5);
    SetDoubleField(Line(i), DetailFields::StockQty, 3);
  }
  SetField16(Line(2), DetailFields::TransactionType, TwoCharCode('D', 'I'));
  ResetDetailsForCopy(details);
  EXPECT_EQ(Money(Line(1), DetailFields::StockQty), 0);
  EXPECT_EQ(Money(Line(1), DetailFields::BackorderQty), 5);
  EXPECT_EQ(Money(Line(2), DetailFields::StockQty), 3);
  EXPECT_EQ(Money(Line(2), DetailFields::BackorderQty), 0);
  EXPECT_EQ(RawField32(Line(2), DetailFields::Statement), 0u);
  EXPECT_EQ(FindConversionLine(details, 0, "4000-", ""), &Line(1));
  EXPECT_EQ(FindConversionLine(details, 1, "4000-", ""), &Line(2));
  EXPECT_EQ(FindConversionLine(details, 2, "4000-", ""), nullptr);
  RemoveFlaggedLines(details);
  EXPECT_EQ(Listing(), (Lines{"4000- D0 C2000 0000"}));
}

// ---- Random transactions ----

// What a user line and its transaction were entered with.
struct SSnapshot {
  std::vector<std::string> lines;
  long gross = 0, tax = 0;
  bool operator==(const SSnapshot&) const = default;
};

class RandomTransactions {
 public:
  explicit RandomTransactions(unsigned seed) : mRandom(seed) {}

  struct STransaction {
    const char* type;
    std::string contra, currency, flag;
    double rate = 0;
    std::uint32_t flags = 0;
    std::vector<SLine> lines;
    double gross = 0;
  };

  STransaction Next() {
    static const char* kTypes[] = {"CI", "CP", "CR", "DI", "JN", "PO", "QU", "SO"};
    STransaction t;
    t.type = kTypes[Pick(8)];
    const std::string type = t.type;
    if (type == "JN") return Journal(t);
    const bool purchase = type == "CI" || type == "CP" || type == "PO";
    const bool foreign = (type == "CI" || type == "CP" || type == "CR" || type == "DI") && Pick(3) == 0;
    if (type == "CI") t.contra = foreign ? "2110" : "2100";
    if (type == "DI") t.contra = foreign ? "1110" : "1100";
    if (type == "CP" || type == "CR") t.contra = foreign ? "1010" : "1000";
    if (foreign) {
      t.currency = "USD";
      t.rate = Pick(2) ? 0 : 0.55 + Pick(20) / 100.0;
    }
    const bool control = foreign && (type == "CP" || type == "CR") && Pick(3) == 0;
    const bool transfer = foreign && (type == "CP" || type == "CR") && !control && Pick(4) == 0;
    const int count = transfer ? 1 : 1 + Pick(4);
    for (int i = 0; i < count; ++i) {
      SLine line;
      double net = Amount();
      if (transfer) {
        line.account = "1020";
        t.rate = 0;
      } else if (control) {
        line.account = type == "CP" ? "2110" : "1110";
      } else {
        static const char* kCodes[] = {"", "G", "P", "C", "*"};
        line.taxCode = kCodes[Pick(5)];
        const double rate = line.taxCode == "G" ? 0.15 : line.taxCode == "P" ? 0.07 : line.taxCode == "C" ? 0.22 : 0;
        line.tax = RoundMoney(net * rate) + (line.taxCode == "C" ? (Pick(3) - 1) * 0.01 : 0);
        line.account = purchase ? "5000" : "4000";
        if (Pick(3) == 0) {
          static const char* kItems[] = {"WIDGET", "SHORT", "NONE", "SERVICE"};
          line.stockCode = kItems[Pick(4)];
          line.quantity = (net < 0 ? -1 : 1) * (1 + Pick(6));
          if (purchase) line.account = "1300";
        }
      }
      line.gross = net + line.tax;
      (purchase ? line.debit : line.credit) = net;
      t.gross += line.gross;
      t.lines.push_back(line);
    }
    // A magic receipt or payment is untaxed: its bank line is the lines' net.
    bool untaxed = true;
    for (const SLine& line : t.lines) untaxed &= line.tax == 0;
    if ((type == "CP" || type == "CR") && untaxed && Pick(2) == 0) t.flag = "magic";
    return t;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRandom); }
  // An amount in cents, a fifth of them negative.
  double Amount() { return (Pick(5) == 0 ? -1 : 1) * (1 + Pick(200000)) / 100.0; }

  STransaction Journal(STransaction& t) {
    static const std::uint32_t kKinds[] = {0, kJournalWriteOff, kJournalCreate, kJournalTransfer};
    t.flags = kKinds[Pick(4)];
    const int count = 1 + Pick(4);
    double total = 0;
    for (int i = 0; i < count; ++i) {
      SLine line;
      const double amount = Amount();
      line.account = Pick(2) ? "5000" : "1300";
      (amount > 0 ? line.debit : line.credit) = std::fabs(amount);
      if (line.account == "1300" && Pick(2)) {
        line.stockCode = Pick(2) ? "WIDGET" : "SHORT";
        line.quantity = (amount > 0 ? 1 : -1) * (1 + Pick(5));
      }
      total += amount;
      t.lines.push_back(line);
    }
    SLine balance;
    balance.account = "1000";
    (total > 0 ? balance.credit : balance.debit) = std::fabs(RoundMoney(total));
    t.lines.push_back(balance);
    return t;
  }

  std::mt19937 mRandom;
};

class RandomCompletionTest : public SystemLinesTest {
 protected:
  // The random transaction entered, with its Flag and Flags.
  void EnterRandom(const RandomTransactions::STransaction& t) {
    Enter(t.type, t.contra, t.gross, t.lines, t.currency, t.rate);
    SetText(Transaction(), TransactionFields::Flag, t.flag);
    SetField32(Transaction(), TransactionFields::Flags, t.flags);
  }
  SSnapshot Snapshot() {
    SSnapshot s;
    for (std::int32_t i = 1; i <= details.Count(); ++i) {
      CDetail& line = Line(i);
      std::string text = Text(line, DetailFields::Account) + " " + Text(line, DetailFields::TaxCode) + " " +
                         Text(line, DetailFields::StockCode);
      for (std::int16_t field : {DetailFields::Debit, DetailFields::Credit, DetailFields::Gross, DetailFields::Tax,
                                 DetailFields::ExpensedTax}) {
        text += " " + std::to_string(Cents(Money(line, field)));
      }
      s.lines.push_back(text + " " + std::to_string(Money(line, DetailFields::StockQty)));
    }
    s.gross = Cents(Money(Transaction(), TransactionFields::Gross));
    s.tax = Cents(Money(Transaction(), TransactionFields::TaxAmount));
    return s;
  }
};

TEST_F(RandomCompletionTest, BalanceToTheCentAndComeBackAsEntered) {
  // A creditors ledger with a balance, so that foreign invoices and payments revalue it.
  StoreLedger("2110", "~~DEL", -12.34);
  const char* cases = std::getenv("BV_COMPLETION_CASES");
  const int count = cases ? std::atoi(cases) : 300;
  RecordProperty("cases", count);
  const unsigned seed = 25201;
  RandomTransactions random(seed);
  for (int n = 0; n < count; ++n) {
    const RandomTransactions::STransaction t = random.Next();
    SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(n) + " " + t.type + " " + t.currency);
    EnterRandom(t);
    const SSnapshot entered = Snapshot();
    ASSERT_NO_THROW(TransAddSystemLines(Transaction(), details, nullptr, 0));
    const std::string type = t.type;
    if (type != "PO" && type != "QU" && type != "SO") {
      ASSERT_EQ(Imbalance(), 0) << testing::PrintToString(Listing());
    }
    const Lines completed = Listing();
    RemoveSystemLines(Transaction(), details);
    ASSERT_EQ(Snapshot(), entered);
    TransAddSystemLines(Transaction(), details, nullptr, 0);
    ASSERT_EQ(Listing(), completed);
  }
}

TEST_F(RandomCompletionTest, TheLinesFactsReadOnceCompleteWhatEveryPassWalkingTheLinesCompletes) {
  // The random transactions (items on some lines only, foreign currencies, every type) with
  // security levels on their lines, the highest now on a line entered as a system line
  // (which does not count), and journals of items: the same bytes both ways, or the same
  // refusal.
  StoreLedger("2110", "~~DEL", -12.34);
  RandomTransactions random(7411);
  int withoutItems = 0;
  for (int n = 0; n < 200; ++n) {
    RandomTransactions::STransaction t = random.Next();
    if (n % 7 == 3) t.lines.push_back({"5000", 0, 0, 0, 0, "", "", 0, kLineSystem});
    SCOPED_TRACE("case " + std::to_string(n) + " " + t.type + " " + t.currency);
    std::vector<std::vector<unsigned char>> completed[2];
    std::string refusal[2];
    for (const bool factsOnce : {false, true}) {
      EnterRandom(t);
      for (std::int32_t i = 1; i <= details.Count(); ++i) {
        const bool system = (Flags16(Line(i), DetailFields::Flags) & kLineSystem) != 0;
        SetField16(Line(i), DetailFields::SecurityLevel, std::uint16_t(system ? 9 : (n + i) % 4));
      }
      try {
        TransAddSystemLines(Transaction(), details, nullptr, 0, {}, factsOnce);
      } catch (const Exception& e) {
        refusal[factsOnce] = e.Message();
      }
      completed[factsOnce] = Images(Transaction(), details);
    }
    EXPECT_EQ(refusal[true], refusal[false]);
    ASSERT_EQ(completed[true], completed[false]) << testing::PrintToString(Listing());
    bool items = false;
    for (const SLine& line : t.lines) items |= !line.stockCode.empty();
    withoutItems += !items;
  }
  EXPECT_GT(withoutItems, 50) << "the stock pass decided without walking the lines";
}

TEST_F(RandomCompletionTest, AContraLineMadeFromAKeptLineIsTheLineMadeAfresh) {
  // The random transactions (contras of every kind, home and foreign, the period moved now
  // and then) with the contra line made from kept lines, spares given as the import gives
  // them (the lines of the transaction before that hold only their fields) and at times
  // none, a line of another class or one bound to another selection: the same bytes as the
  // contra line made afresh, or the same refusal.
  StoreLedger("2110", "~~DEL", -12.34);
  SDetailList other;
  std::vector<CDetail*> spares;
  CKeptDetailLines kept([&]() -> CDetail* {
    if (spares.empty()) return nullptr;
    CDetail* line = spares.back();
    spares.pop_back();
    return line;
  });
  RandomTransactions random(3301);
  int fromSpares = 0;
  for (int n = 0; n < 200; ++n) {
    const RandomTransactions::STransaction t = random.Next();
    SCOPED_TRACE("case " + std::to_string(n) + " " + t.type + " " + t.contra + " " + t.currency);
    if (n % 9 == 4) spares.push_back(new CReconciledDetail);
    if (n % 9 == 7) spares.push_back(&AppendDetailLine(other.list, Transaction(), "1000", 0));
    if (n % 9 == 7) other.list.Remove(spares.back());
    if (n % 11 == 5) {
      for (CDetail* spare : spares) spare->Dispose();
      spares.clear();
    }
    std::vector<std::vector<unsigned char>> completed[2];
    std::string refusal[2];
    for (const bool fast : {false, true}) {
      EnterRandom(t);
      SetField16(Transaction(), TransactionFields::Period, std::uint16_t(kPeriod - (n / 5) % 2));
      const std::size_t given = spares.size();
      try {
        TransAddSystemLines(Transaction(), details, nullptr, 0, {}, false, fast ? &kept : nullptr);
      } catch (const Exception& e) {
        refusal[fast] = e.Message();
      }
      completed[fast] = Images(Transaction(), details);
      if (!fast) continue;
      fromSpares += spares.size() < given;
      while (details.Count() > 0 && spares.size() < 8 && Line(details.Count()).HoldsOnlyItsFields(details.selection)) {
        spares.push_back(&Line(details.Count()));
        details.Remove(spares.back());
      }
    }
    EXPECT_EQ(refusal[true], refusal[false]);
    ASSERT_EQ(completed[true], completed[false]) << testing::PrintToString(Listing());
  }
  for (CDetail* spare : spares) spare->Dispose();
  EXPECT_GT(fromSpares, 50) << "the contra lines were made from the spares";
}

// Receipts and payments of one plain line are completed straight by a caller that keeps its
// lines and reads the facts once; every shape, the plain ones and those beside them, gives
// the bytes (or the refusal) of the passes, with the posting fast paths off and on. The
// shapes run twice in a row each way, so the second takes what the first found.
TEST_F(SystemLinesTest, APlainReceiptOrPaymentIsCompletedAsThePassesCompleteIt) {
  struct Case {
    const char *name, *type;
    std::string contra, currency;
    double gross;
    std::vector<SLine> lines;
    std::string flag = "";
    std::int16_t security = 0;
  };
  const Case cases[] = {
      {"receipt", "CR", "1000", "", 10, {{"4000", 0, 10, 10}}},
      {"payment with a GST code", "CP", "1000", "", 10.37, {{"5000", 10.37, 0, 10.37, 0, "G"}}},
      {"payment with a zero-rated code", "CP", "1000", "", 8, {{"5000", 8, 0, 8, 0, "*"}}},
      {"payment with a combined code", "CP", "1000", "", 8, {{"5000", 8, 0, 8, 0, "C"}}},
      {"payment with an unknown code", "CP", "1000", "", 8, {{"5000", 8, 0, 8, 0, "Q"}}},
      {"receipt with an unknown code", "CR", "1000", "", 8, {{"4000", 0, 8, 8, 0, "Q"}}},
      {"taxed payment", "CP", "1000", "", 11.5, {{"5000", 10, 0, 11.5, 1.5, "G"}}},
      {"payment with tax expensed", "CP", "1000", "", 10.7, {{"5000", 10, 0, 10.7, 0.7, "P"}}},
      {"receipt of two lines", "CR", "1000", "", 12, {{"4000", 0, 5, 5}, {"4000", 0, 7, 7}}},
      {"foreign receipt", "CR", "1010", "USD", 10, {{"4000", 0, 10, 10}}},
      {"receipt into a foreign bank", "CR", "1010", "", 10, {{"4000", 0, 10, 10}}},
      {"receipt in the home currency named", "CR", "1000", "nzd", 10, {{"4000", 0, 10, 10}}},
      {"magic payment", "CP", "1000", "", 99, {{"5000", 6, 0, 6}}, "MAGIC"},
      {"receipt of an item", "CR", "1000", "", 5, {{"4000", 0, 5, 5, 0, "", "SERVICE", 2}}},
      {"receipt of a blank line", "CR", "1000", "", 5, {{"", 0, 5, 5}}},
      {"receipt of a line entered as a system line", "CR", "1000", "", 5,
       {{"4000", 0, 5, 5, 0, "", "", 0, kLineSystem}}},
      {"receipt without contra", "CR", "", "", 5, {{"4000", 0, 5, 5}}},
      {"payment of a higher security level", "CP", "1000", "", 4, {{"5000", 4, 0, 4}}, "", 3},
      {"payment of a negative security level", "CP", "1000", "", 4, {{"5000", 4, 0, 4}}, "", -2},
      {"refund paid", "CP", "1000", "", -4, {{"5000", -4, 0, -4}}},
  };
  CKeptDetailLines kept([] { return nullptr; });
  int asked = 0;
  const AccountCurrencyLookup lookup = [&](const std::string& account) {
    ++asked;
    Str255 code = {0}, currency = {0};
    CToPStr(account.c_str(), code);
    AccountCurrency(code, currency);
    return PStrToString(currency);
  };
  for (const bool multiCurrency : {true, false}) {
    Currencies().multiCurrency = multiCurrency;
    for (int round = 0; round < 4; ++round) {
      // The plain lines with the posting fast paths off, then on.
      StPostingFastPaths paths(round >= 2);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (multiCurrency ? "" : ", one currency") + " round " + std::to_string(round));
        ExpectCompletedAlike(
            [&] {
              Enter(c.type, c.contra, c.gross, c.lines, c.currency);
              SetText(Transaction(), TransactionFields::Flag, c.flag);
              SetField16(Line(1), DetailFields::SecurityLevel, std::uint16_t(c.security));
            },
            7, lookup, &kept);
      }
    }
  }
  // The passes ask for the bank's currency each time; the plain lines once for the lines kept.
  Currencies().multiCurrency = true;
  for (const bool fast : {false, true}) {
    CKeptDetailLines fresh([] { return nullptr; });
    asked = 0;
    for (int n = 0; n < 3; ++n) {
      Enter("CR", "1000", 10, {{"4000", 0, 10, 10}});
      TransAddSystemLines(Transaction(), details, nullptr, 0, lookup, fast, fast ? &fresh : nullptr);
    }
    EXPECT_EQ(asked, fast ? 1 : 3) << (fast ? "plain" : "passes");
  }
}


// Journals whose lines all take the one walk (no stock journal, no item, no blank or system
// line, no contra account for the currency pass) and those beside them: with the facts read once, the bytes (or the
// refusal) of the passes, in single- and multi-currency documents.
TEST_F(SystemLinesTest, APlainJournalIsCompletedAsThePassesCompleteIt) {
  struct Case {
    const char* name;
    std::vector<SLine> lines;
    std::uint32_t kind = 0;
    std::string serial = "";
    std::int16_t security = 0;
    std::string contra = "";
  };
  const std::vector<SLine> plain = {{"1000", 15, 0}, {"4000", 0, 10}, {"5000", 0, 5}};
  const Case cases[] = {
      {"three plain lines", plain},
      {"a serial number and a location on a line", plain, 0, "SN-7"},
      {"a line of a higher security level", plain, 0, "", 3},
      {"a line of a negative security level", plain, 0, "", -2},
      {"a blank line", {{"1000", 15, 0}, {"", 0, 0}, {"4000", 0, 15}}},
      {"a line entered as a system line", {{"1000", 15, 0}, {"4000", 0, 15, 0, 0, "", "", 0, kLineSystem}}},
      {"a line of an item", {{"1300", 15, 0, 0, 0, "", "SERVICE", 1}, {"4000", 0, 15}}},
      {"a write-off", plain, kJournalWriteOff},
      {"an unbalanced journal", {{"1000", 15, 0}, {"4000", 0, 10}}},
      {"a contra account", plain, 0, "", 0, "1000"},
  };
  const bool documentsSetting = Currencies().multiCurrency;
  for (const bool multiCurrency : {false, true}) {
    Currencies().multiCurrency = multiCurrency;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (multiCurrency ? ", many currencies" : ""));
      ExpectCompletedAlike(
          [&] {
            Enter("JN", c.contra, 15, c.lines);
            SetField32(Transaction(), TransactionFields::Flags, c.kind);
            SetText(Line(2), DetailFields::SerialNumber, c.serial);
            SetText(Line(2), DetailFields::StockLocation, c.serial);
            SetField16(Line(1), DetailFields::SecurityLevel, std::uint16_t(c.security));
          },
          0, {}, nullptr);
    }
  }
  Currencies().multiCurrency = documentsSetting;
}

}  // namespace

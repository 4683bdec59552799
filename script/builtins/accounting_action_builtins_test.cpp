// The accounting actions of scripts on a real document (current period 202, February 2024):
// exchange rates, stocktake counts, funds transfers between bank accounts, statement lines
// and the order-line actions of transaction windows, with the errors of each in the order
// the checks run.
#include "script/builtins/accounting_action_builtins.h"

#include <gtest/gtest.h>

#include "accounting/currency.h"
#include "accounting/funds_transfer.h"
#include "documents/document_localisation.h"
#include "documents/global.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/privileges.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "script/builtins/book_document_test_util.h"
#include "script/record_evaluation.h"

namespace {

using builtin_test::ErrorCase;

void AddAccount(const char* code, const char type[3], const char system[3], const char* currency = "") {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  book_test::SetText(*account, AccountFields::Code, code);
  book_test::SetCode(*account, AccountFields::Type, type);
  if (system[0]) book_test::SetCode(*account, AccountFields::System, system);
  book_test::SetText(*account, AccountFields::Currency, currency);
  book_test::SetText(*account, AccountFields::Description, std::string("Account ") + code);
  ASSERT_EQ(account->Write(), noErr);
  book_test::AddLedger(code, "", type, {});
}

void AddProduct(const char* code, std::uint32_t flags) {
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  product->Clear();
  book_test::SetText(*product, ProductFields::Code, code);
  SetField32(*product, ProductFields::Flags, flags);
  ASSERT_EQ(product->Write(), noErr);
}

// Home currency NZD; bank accounts 1000 and 1010 in it, 1020 in EUR (rate 2 in 201 and
// 202) with its delta ledger; 4000 an income account; an inventoried product and a service.
class AccountingActionTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    gGlobal->SetText("baseCurrency", "NZD");
    ApplyDocumentLocalisation();
    AddAccount("1000", "BK", "BK");
    AddAccount("1010", "BK", "BK");
    AddAccount("1020", "BK", "BK", "EUR");
    book_test::AddLedger("1020", "~~DEL", "BK", {});  // the EUR account's currency delta ledger
    AddAccount("4000", "IN", "");
    AddAccount("8000", "EX", "");
    book_test::AddOffLedger("CUR", "EUR", {{201, 2}, {202, 2}}, {});
    AddProduct("WIDGET", kProductStocked);
    AddProduct("SERVICE", 0);
  }

  std::string Balance(const char* account) {
    return Shown(std::string("GetBalance(\"AccountCode = \\\"") + account + "\\\"\", 202)");
  }
};

TEST_F(AccountingActionTest, SetExchangeRateChecksInOrderAndStoresTheRate) {
  ExpectErrors({
      {"SetExchangeRate(\"EUR\", Date(10, 2, 2024), 202)", 6},
      {"SetExchangeRate(\"EUR\", \"10/2/2024\", 202, 3)", 14},
      {"SetExchangeRate(\"EUR\", Date(10, 2, 2024), 230, 3)", 28},  // not a period
      {"SetExchangeRate(\"EUR\", Date(10, 2, 2024), 203, 3)", 28},  // not yet in use
      {"SetExchangeRate(\"EUR\", Date(10, 3, 2024), 202, 3)", 22},  // after the current period
      {"SetExchangeRate(\"XYZ\", Date(10, 2, 2024), 202, 3)", 27},
      {"SetExchangeRate(\"EUR\", Date(10, 2, 2024), 202, 0.00009)", 23},
      {"SetExchangeRate(\"EUR\", Date(10, 2, 2024), 202, 10000.5)", 23},
  });
  const Str255 eur = {3, 'E', 'U', 'R'};
  EXPECT_DOUBLE_EQ(GetCurrencyRateForPeriod(eur, 202), 2);
  for (const char* rate : {"0.0001", "10000", "2.5"}) {
    // The period is truncated: 202.9 is 202, not 203.
    EXPECT_EQ(Error(std::string("SetExchangeRate(\"EUR\", Date(10, 2, 2024), 202.9, ") + rate + ")"), 0) << rate;
  }
  EXPECT_DOUBLE_EQ(GetCurrencyRateForPeriod(eur, 202), 2.5);
  EXPECT_DOUBLE_EQ(GetCurrencyRateForPeriod(eur, 201), 2);
}

TEST_F(AccountingActionTest, PeriodsMustBeOpenAndUnlockedAndDatesAfterTheLastClosedPeriod) {
  periods->Block().ClosedCount = 1;  // 112 closed, 201 and 202 open
  periods->Block().OpenCount = 2;
  const std::string transfer = "TransferFunds(\"1000\", \"1010\", ";
  ExpectErrors({
      {"SetExchangeRate(\"EUR\", Date(10, 12, 2023), 112, 3)", 28},
      {"SetExchangeRate(\"EUR\", Date(10, 12, 2023), 201, 3)", 22},
      {"SetExchangeRate(\"EUR\", Date(1, 1, 2024), 201, 3)", 0},
  });
  periods->Block().LockedCount = 1;  // 201 locked
  ExpectErrors({
      {"SetExchangeRate(\"EUR\", Date(10, 1, 2024), 201, 3)", 28},
      {(transfer + "Date(10, 1, 2024), 201, \"T\", \"\", \"x\", 5)").c_str(), 28},
      {(transfer + "Date(10, 1, 2024), 202, \"T\", \"\", \"x\", 5)").c_str(), 0},
  });
}

TEST_F(AccountingActionTest, PrivilegesAreTestedFirst) {
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != 115 && privilege != 67; });
  ExpectErrors({
      {"SetExchangeRate()", 24},  // even with the wrong count
      {"SetExchangeRate(\"EUR\", Date(10, 2, 2024), 202, 3)", 24},
      {"TransferFunds()", 24},
      {"TransferFunds(\"1000\", \"1010\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\", 5)", 24},
  });
}

TEST_F(AccountingActionTest, TransferFundsPostsBetweenBankAccounts) {
  ExpectErrors({
      {"TransferFunds(\"1000\", \"1010\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\")", 6},
      {"TransferFunds(\"1000\", \"1010\", 5, 202, \"T\", \"\", \"x\", 5)", 14},
      {"TransferFunds(\"1000\", \"1010\", Date(10, 2, 2024), 203, \"T\", \"\", \"x\", 5)", 28},
      {"TransferFunds(\"1000\", \"1010\", Date(1, 3, 2024), 202, \"T\", \"\", \"x\", 5)", 22},
      {"TransferFunds(\"1000\", \"9999\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\", 5)", 21},
      {"TransferFunds(\"4000\", \"1010\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\", 5)", 21},
      {"TransferFunds(\"1000\", \"1010\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\", 0.005)", 23},
      {"TransferFunds(\"1000\", \"1020\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\", 5)", 6},  // needs recAmount
      {"TransferFunds(\"1000\", \"1020\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\", 5, 0.001)", 23},
  });
  EXPECT_EQ(Balance("1010"), "0");
  // The same currency: amount on both sides, a ninth argument ignored.
  EXPECT_GT(Number("TransferFunds(\"1000\", \"1010\", Date(10, 2, 2024), 202, \"T1\", \"AN\", \"Move\", 125, 1)"), 0);
  EXPECT_EQ(Balance("1010"), "125");
  EXPECT_EQ(Balance("1000"), "-125");
  // Into the EUR account at the period's rate.
  EXPECT_GT(Number("TransferFunds(\"1000\", \"1020\", Date(10, 2, 2024), 202, \"T2\", \"\", \"To EUR\", 100, 200)"), 0);
  EXPECT_EQ(Balance("1000"), "-225");
  // 200 EUR in the account's own ledger, its home value 100 with the delta ledger's -100.
  EXPECT_EQ(Shown("GetBalance(\"Concat = \\\"1020-\\\"\", 202)"), "200");
  EXPECT_EQ(Balance("1020"), "100");
}

// A transfer that posting refuses (here: its period is locked) leaves nothing: neither the
// transaction nor a line of it, and no balance moved.
TEST_F(AccountingActionTest, ARefusedTransferLeavesNothing) {
  const auto count = [](std::int16_t table) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    return all->Count();
  };
  const std::int32_t transactions = count(kTransactionTable), lines = count(kDetailTable);
  periods->Block().ClosedCount = 1;  // 112 closed, 201 locked, 202 open
  periods->Block().OpenCount = 2;
  periods->Block().LockedCount = 1;
  FundsTransfer transfer;
  transfer.from = "1000";
  transfer.to = "1010";
  transfer.date = MakeDate(10, 1, 2024);
  transfer.period = 201;
  transfer.reference = "T";
  transfer.amount = transfer.received = 5;
  EXPECT_EQ(FundsTransferPayment(transfer), 0u);
  EXPECT_EQ(count(kTransactionTable), transactions);
  EXPECT_EQ(count(kDetailTable), lines);
  EXPECT_EQ(Balance("1010"), "0");
}

TEST_F(AccountingActionTest, StocktakeCountsOnlyWhileStocktakeIsActive) {
  EXPECT_EQ(Shown("SetStocktakeForLocation(\"WIDGET\", 7)"), "0");
  EXPECT_EQ(GetLastMessage(), "SetStocktakeForLocation: stocktake not active");
  gGlobal->SetBoolean(kBooleanStocktakeModeActive, true);
  struct Count {
    const char* expression;
    const char* shown;
    const char* logged;  // the text of the last error line afterwards, or null
  };
  const Count counts[] = {
      {"SetStocktakeForLocation(\"NOPE\", 7)", "0", "SetStocktakeForLocation: product NOPE not found"},
      {"SetStocktakeForLocation(\"SERVICE\", 7)", "0", "SetStocktakeForLocation: product SERVICE not inventoried"},
      {"SetStocktakeForLocation(\"WIDGET\", 7)", "1", nullptr},
      {"SetStocktakeForLocation(\"WIDGET\")", "error 6", nullptr},
  };
  for (const Count& c : counts) {
    EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
    if (c.logged) {
      EXPECT_EQ(GetLastMessage(), c.logged) << c.expression;
    }
  }
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  product->Selection()->SelectAll();
  ASSERT_TRUE(product->LoadAt(0));
  EXPECT_EQ(product->GetNumber(ProductFields::StockTakeNewQty), 7);
}

// What a statement receiver was handed last.
struct SReceivedLine {
  std::string reference, toFrom, description;
  Date1904 date = 0;
  double amount = 0;
  bool atTop = false;
};
SReceivedLine gReceived;
bool ReceiveLine(const std::string& reference, Date1904 date, const std::string& toFrom, const std::string& description,
                 double amount, bool atTop) {
  gReceived = {reference, toFrom, description, date, amount, atTop};
  return true;
}

TEST_F(AccountingActionTest, StatementLinesAndOrderLineActions) {
  // No statement is being imported: nothing takes the line.
  EXPECT_EQ(Number("AddStatementTransaction(\"R\", Date(10, 2, 2024), \"Bank\", \"Fee\", -12.5, 1)"), 0);
  SetStatementLineReceiver(&ReceiveLine);
  EXPECT_EQ(Number("AddStatementTransaction(\"REFERENCE-0123456789-0123456789-0123\", Date(10, 2, 2024), \"Bank\", "
                   "\"Fee\", -12.5, 1)"),
            1);
  EXPECT_EQ(gReceived.reference, "REFERENCE-0123456789-0123456789-");  // 32 bytes
  EXPECT_EQ(gReceived.date, MakeDate(10, 2, 2024));
  EXPECT_EQ(gReceived.toFrom, "Bank");
  EXPECT_EQ(gReceived.description, "Fee");
  EXPECT_EQ(gReceived.amount, -12.5);
  EXPECT_TRUE(gReceived.atTop);
  EXPECT_EQ(Number("AddStatementTransaction(\"R\", \"soon\", \"Bank\", \"Fee\", \"lots\")"), 1);
  EXPECT_EQ(gReceived.date, DateToday());  // not a date: today
  EXPECT_EQ(gReceived.amount, 0);          // not a number: 0
  EXPECT_FALSE(gReceived.atTop);
  SetStatementLineReceiver(nullptr);
  ExpectErrors({
      {"AddStatementTransaction(\"R\", Date(10, 2, 2024), \"Bank\", \"Fee\")", 6},
      // A run without windows has no window functions.
      {"SplitOrderLine(0, 0, 1)", 56},
      {"MergeOrderLines(0, 0)", 56},
  });
  gNoSideEffects = 1;
  EXPECT_EQ(Error("AddStatementTransaction(\"R\", Date(10, 2, 2024), \"Bank\", \"Fee\", 1)"), 48);
  gNoSideEffects = 0;
  // With windows, only an open transaction window would do.
  CNameTable* windowed = new CNameTable(gNameTable, "windowed");
  RegisterIntrinsics(windowed, false);
  const ErrorCase cases[] = {
      {"SplitOrderLine(0, 0)", 6}, {"SplitOrderLine(0, 0, 1)", 42}, {"MergeOrderLines(0)", 6}, {"MergeOrderLines(0, 0)", 42}};
  for (const ErrorCase& c : cases) {
    ScriptValue value;
    mParser.ParseExpression(c.expression, value, windowed);
    EXPECT_EQ(value.IsError() ? value.payload.code : 0, c.error) << c.expression;
    value.Clear();
  }
  windowed->DisposeAll();
}

class AccountingActionWithoutDocumentTest : public builtin_test::BuiltinTest {};

TEST_F(AccountingActionWithoutDocumentTest, NeedsADocument) {
  ExpectErrors({
      {"TransferFunds(\"1000\", \"1010\", Date(10, 2, 2024), 202, \"T\", \"\", \"x\", 5)", 20},
      {"SetStocktakeForLocation(\"WIDGET\", 7)", 20},
      {"SetExchangeRate(\"EUR\", Date(10, 2, 2024), 202, 3)", 28},
  });
}

}  // namespace

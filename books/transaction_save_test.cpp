// The one save of a transaction over fresh copies of the sample: the same transaction of
// each type entered in the transaction window, imported, and (a receipt or payment) accepted
// from a bank statement is stored with the same bytes; a new transaction's number by its
// type's policy; the duplicate check's lookup; a failed save's answer.
#include "books/transaction_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "dialogs/entry_pane.h"
#include "books/allocated_cash.h"
#include "books/payment_under_construction.h"
#include "dialogs/invoice_allocation.h"
#include "documents/global.h"
#include "foundation/exceptions.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "import/import_payments.h"
#include "import/statement_accept.h"
#include "import/transaction_import_test_util.h"
#include "dialogs/header_edit_list.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/schema.h"
#include "storage/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "trnentry/transaction_window_types.h"

namespace {

using Item = CTrnForm::Item;
using trn_import_test::Cells;

// A transaction as the user enters it: the name, the typed reference, the lines (account,
// the amount in the window's net column, or a journal's debit or credit).
struct EnteredLine {
  const char* account;
  double amount;
  bool credit = false;
};
struct Entered {
  const char* what;
  std::uint16_t type;
  const char* name;
  const char* reference;
  std::vector<EnteredLine> lines;
  std::vector<std::pair<const char*, const char*>> items = {};  // an order's: item and quantity
};

// Columns of the window's account lines.
constexpr std::int32_t kAccountColumn = 0, kNetColumn = 3, kCreditColumn = 4;

class OneSaveTest : public TransactionWindowTest {
 protected:
  // The books again as the sample makes them.
  void FreshBooks() {
    books.TearDown();
    books.SetUp();
    TheHeadlessUIPort().Reset();
  }

  // Enters and saves the transaction in the window; its sequence number, 0 when not saved.
  std::uint32_t ThroughTheWindow(const Entered& e) {
    CTrnForm* w = OpenNewTransactionWindow(e.type);
    if (!w) return 0;
    ws.RunUntilIdle();
    if (*e.name) Type(*w, Item::kName, e.name);
    if (*e.reference) Type(*w, Item::kUserRef, e.reference);
    Type(*w, Item::kDesc, e.what);
    if (!e.items.empty()) w->SetTextString(Item::kDept, "RETL");  // the items' department
    for (const auto& [code, quantity] : e.items) EnterItems(*w, {{code, quantity}});
    for (std::size_t i = 0; i < e.lines.size(); ++i) {
      const std::int32_t row = std::int32_t(i);
      Hit(*w, Item::kAdd);
      EXPECT_TRUE(Enter(*w, row, kAccountColumn, e.lines[i].account));
      EXPECT_TRUE(Enter(*w, row, e.lines[i].credit ? kCreditColumn : kNetColumn, std::to_string(e.lines[i].amount)));
    }
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    return StoredSequence(e.what);
  }

  // Imports the transaction as the window stored it (its fields as a row of the default map).
  std::uint32_t ThroughTheImport(const Cells& row, const std::string& what) {
    CMapList map = BuildDefaultImportMap(kTransactionTable);
    std::string text;
    for (std::size_t i = 0; i < map.entries.size(); ++i) text += (i ? "\t" : "") + trn_import_test::ColumnName(map.entries[i]);
    text += "\n";
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      if (i) text += "\t";
      const auto cell = row.find(trn_import_test::ColumnName(map.entries[i]));
      if (cell != row.end() && map.entries[i].kind == kMapFromColumn) text += cell->second;
    }
    text += "\n";
    HandOverImportMap(map);
    ImportResult result;
    CMemTextFile* source = MemTextFileWith(text);
    {
      Owned<CImportTrn> importer(new CImportTrn);
      importer->OpenSource(source);
      EXPECT_TRUE(importer->Run(result)) << text;
    }
    source->Dispose();
    return StoredSequence(what);
  }

  // The bank statement of the transaction as the window stored it (a receipt or payment of
  // one line): a line coded to its account, and the statement's bank.
  struct Statement {
    StatementLines lines;
    StatementAcceptOptions options;
  };
  static Statement StatementOf(std::uint32_t entered, const std::string& what) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(entered));
    EXPECT_TRUE(trans->LoadAt(0));
    const std::string type = Text(*trans, TransactionFields::Type);
    const double gross = trans->GetNumber(TransactionFields::Gross);
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(entered));
    line->Selection()->SortByField(1, DetailFields::Sort, kDirectionAscending);
    EXPECT_TRUE(line->LoadAt(0));
    Statement statement;
    statement.options.bankAccount = Text(*trans, TransactionFields::Contra);
    statement.options.defaults.incomeAccount = statement.options.defaults.expenseAccount =
        Text(*line, DetailFields::Account);
    CQIFLine first = MakeStatementLine(Text(*trans, TransactionFields::OurRef),
                                       RawField32(*trans, TransactionFields::TransDate),
                                       trans->GetFieldString(TransactionFields::ToFrom), what,
                                       type == "CP" ? -gross : gross, statement.options.defaults);
    first.coded = true;
    statement.lines.push_back(first);
    return statement;
  }
  static std::uint32_t ThroughTheStatement(Statement statement, const std::string& what) {
    const StatementAcceptResult result = CreateTransactions(statement.lines, statement.options);
    EXPECT_EQ(result.failedLine, 0) << result.message;
    return StoredSequence(what);
  }

  static std::uint32_t StoredSequence(const std::string& description) {
    Owned<CRecord> stored = posting_books::FindByText(kTransactionTable, TransactionFields::Description, description);
    if (stored->Selection()->Count() != 1) return 0;
    return stored->Selection()->CurrentSequenceNumber();
  }

  // The transaction written last.
  static std::uint32_t LastTransaction() {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    CSelection& all = *trans->Selection();
    all.SelectAll();
    all.SortByField(1, TransactionFields::SequenceNumber, kDirectionAscending);
    return all.Count() > 0 && trans->LoadAt(all.Count() - 1) ? all.CurrentSequenceNumber() : 0;
  }

  static std::string Text(CRecord& record, std::int16_t field) {
    Str255 text = {0};
    record.ShortFieldText(field, text);
    return PStrToString(text);
  }

  // The stored transaction and its lines as one text per field: its name and its bytes (a
  // long text's words), but the fields a road stamps as its own.
  static std::vector<std::string> StoredImage(std::uint32_t sequence, const std::vector<std::string>& own) {
    std::vector<std::string> image;
    const auto add = [&](CRecord& record, const std::string& prefix) {
      const TableDescriptor& table = *record.Table();
      for (std::int16_t f = kRecordHeaderFields; f < table.fieldCount; ++f) {
        const std::string name = PStrToString(table.fields[f].name);
        if (std::find(own.begin(), own.end(), name) != own.end()) continue;
        const FieldDescriptor& field = record.Field(f);
        std::string text = prefix + name + "=";
        if (field.type == kTextField) {
          text += record.GetFieldString(f);
        } else {
          std::vector<unsigned char> bytes(std::size_t(field.length));
          record.GetRawField(f, bytes.data());
          for (std::int16_t i = 0; i < field.length; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
            text += hex;
          }
        }
        image.push_back(text);
      }
    };
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    if (trans->Selection()->Count() != 1 || !trans->LoadAt(0)) return image;
    add(*trans, "");
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    line->Selection()->SortByField(1, DetailFields::Sort, kDirectionAscending);
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      EXPECT_TRUE(line->LoadAt(i));
      add(*line, "line " + std::to_string(i + 1) + " ");
    }
    return image;
  }

  // The fields of one image that the other holds otherwise, as "field: this / that".
  static std::string Differences(const std::vector<std::string>& one, const std::vector<std::string>& other) {
    std::string differences;
    if (one.size() != other.size())
      differences = std::to_string(one.size()) + " fields / " + std::to_string(other.size()) + " fields\n";
    for (std::size_t i = 0; i < std::min(one.size(), other.size()); ++i)
      if (one[i] != other[i]) differences += one[i] + " / " + other[i] + "\n";
    return differences;
  }

  static std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }

  // The import row of the stored transaction: its header fields and its user lines.
  static Cells RowOf(std::uint32_t sequence) {
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    EXPECT_TRUE(trans->LoadAt(0));
    Cells row;
    for (const std::int16_t f : {TransactionFields::Type, TransactionFields::OurRef, TransactionFields::NameCode,
                                 TransactionFields::Contra, TransactionFields::Description, TransactionFields::ToFrom,
                                 TransactionFields::TheirRef, TransactionFields::Analysis, TransactionFields::Flag,
                                 TransactionFields::Salesperson, TransactionFields::MailingAddress,
                                 TransactionFields::DeliveryAddress}) {
      const std::string name = PStrToString(trans->Table()->fields[f].name);
      row[name] = trans->GetFieldString(f);
      // A text of several lines travels with vertical tabs between them, as exports write it.
      std::replace(row[name].begin(), row[name].end(), '\r', '\x0B');
    }
    row["Type"] = row["Type"].substr(0, 2);
    row["Gross"] = Number(trans->GetNumber(TransactionFields::Gross));
    for (const std::int16_t f : {TransactionFields::TransDate, TransactionFields::DueDate}) {
      const Date1904 date = RawField32(*trans, f);
      Str255 text = {0};
      if (date != 0) StartNumFormatter().FormatDate(0, date, text);
      row[PStrToString(trans->Table()->fields[f].name)] = PStrToString(text);
    }
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    line->Selection()->SortByField(1, DetailFields::Sort, kDirectionAscending);
    const bool journal = row["Type"] == "JN";
    std::map<std::string, std::vector<std::string>> columns;
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      EXPECT_TRUE(line->LoadAt(i));
      if (RawField16(*line, DetailFields::Flags) & 0x8000) continue;  // a system line
      const double debit = line->GetNumber(DetailFields::Debit), credit = line->GetNumber(DetailFields::Credit);
      columns["Account"].push_back(Text(*line, DetailFields::Account));
      columns["Debit"].push_back(Number(journal ? debit - credit : debit + credit));
      columns["Tax"].push_back(Number(line->GetNumber(DetailFields::Tax)));
      columns["Gross"].push_back(Number(line->GetNumber(DetailFields::Gross)));
      columns["TaxCode"].push_back(Text(*line, DetailFields::TaxCode));
      columns["Description"].push_back(Text(*line, DetailFields::Description));
      columns["StockQty"].push_back(Number(line->GetNumber(DetailFields::StockQty)));
      columns["OrderQty"].push_back(Number(line->GetNumber(DetailFields::OrderQty)));
      columns["StockCode"].push_back(Text(*line, DetailFields::StockCode));
      columns["UnitPrice"].push_back(Number(line->GetNumber(DetailFields::UnitPrice)));
      columns["CostPrice"].push_back(Number(line->GetNumber(DetailFields::CostPrice)));
      columns["Discount"].push_back(Number(line->GetNumber(DetailFields::Discount)));
      columns["SaleUnit"].push_back(Text(*line, DetailFields::SaleUnit));
    }
    for (const auto& [column, values] : columns) {
      std::string& text = row["Detail." + column];
      for (std::size_t i = 0; i < values.size(); ++i) text += (i ? trn_import_test::kGS : "") + values[i];
    }
    return row;
  }
};

// Every type the window saves on account lines, with a typed reference and with none, is
// stored as the window stores it by the import and, a receipt or payment of one line
// without a name, by a statement's accept. The imported transaction and the accepted one say
// in their Flags what made them; entries are stamped as they are made; a statement line
// gives no quantity (the window's lines are of one) and a payment no delivery address (the
// window's: the business's own).
TEST_F(OneSaveTest, EachTypeIsStoredTheSameByEveryRoad) {
  const struct {
    Entered entered;
    bool fromStatement;
  } cases[] = {
      {{"Sale on account", kTransDI, "ALPINE", "", {{"4000", 100}, {"4100", 40}}}, false},
      {{"Sale numbered", kTransDI, "ALPINE", "S-77", {{"4000", 100}}}, false},
      {{"Bill on account", kTransCI, "KIWIMET", "KM900", {{"5000", 80}}}, false},
      {{"Money received", kTransCR, "", "", {{"4000", 55}}}, true},
      {{"Rent paid", kTransCP, "LANDLORD", "", {{"6000", 1200}}}, false},
      {{"Rent paid by transfer", kTransCP, "LANDLORD", "DD-3", {{"6000", 300}, {"6100", 25}}}, false},
      {{"Bank fee", kTransCP, "", "BF-1", {{"6100", 15}}}, true},
      {{"Costs moved", kTransJN, "", "", {{"6000", 70}, {"6100", 70, true}}}, false},
      {{"Widgets ordered", kTransSO, "ALPINE", "", {}, {{"W100", "2"}, {"W150", "1"}}}, false},
      {{"Widgets bought", kTransPO, "KIWIMET", "", {}, {{"W100", "5"}}}, false},
      {{"Widgets quoted", kTransQU, "ALPINE", "Q-9", {}, {{"W150", "3"}}}, false},
  };
  const std::vector<std::string> importOwn = {"Flags", "EnterDate"};
  const std::vector<std::string> statementOwn = {"Flags", "EnterDate", "DeliveryAddress", "Detail.StockQty",
                                                 "Detail.OrderQty"};
  for (const auto& [e, fromStatement] : cases) {
    SCOPED_TRACE(e.what);
    FreshBooks();
    const std::uint32_t entered = ThroughTheWindow(e);
    ASSERT_NE(entered, 0u) << testing::PrintToString(AlertTexts());
    const std::vector<std::string> forImport = StoredImage(entered, importOwn);
    const std::vector<std::string> forStatement = StoredImage(entered, statementOwn);
    const Cells row = RowOf(entered);
    const Statement statement = StatementOf(entered, e.what);
    FreshBooks();
    const std::uint32_t imported = ThroughTheImport(row, e.what);
    ASSERT_NE(imported, 0u) << testing::PrintToString(trn_import_test::gMessages);
    EXPECT_EQ(Differences(StoredImage(imported, importOwn), forImport), "");
    ExpectHealthy();
    if (!fromStatement) continue;
    FreshBooks();
    const std::uint32_t accepted = ThroughTheStatement(statement, e.what);
    ASSERT_NE(accepted, 0u);
    EXPECT_EQ(Differences(StoredImage(accepted, statementOwn), forStatement), "");
    ExpectHealthy();
  }
}

// A receipt or payment that pays an invoice in full, made in the transaction window, as a
// deposit of the banking windows (and the payment run, whose cash is written the same way),
// from a bank statement's line paying the invoice and by the payments import, is stored with
// the same bytes and the same allocation lines. Each says in its Flags what made it; entries are stamped as
// they are made and posted; the window gives a payment the business's own delivery address.
TEST_F(OneSaveTest, AReceiptOrPaymentOfAnInvoiceIsStoredTheSameByEveryRoad) {
  const struct {
    std::uint16_t type;
    const char* name;
  } cases[] = {{kTransCR, "ALPINE"}, {kTransCP, "KIWIMET"}};
  for (const auto& c : cases) {
    const bool receipt = c.type == kTransCR;
    std::vector<std::string> own = {"Flags", "EnterDate", "TimePosted"};
    if (!receipt) own.push_back("DeliveryAddress");
    SCOPED_TRACE(c.name);
    FreshBooks();
    const std::vector<AllocationRow> open = OutstandingInvoiceRows(c.name, receipt ? "CR" : "CP");
    ASSERT_FALSE(open.empty());
    const std::uint32_t invoice = open[0].invoiceSeq;
    const double owed = open[0].money.gross - open[0].money.amtPaid;
    CTrnForm* w = OpenNewTransactionWindow(c.type);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    Leave(*w, Item::kName, c.name);
    ws.RunUntilIdle();
    ASSERT_TRUE(w->payingInvoices);
    auto& grid = dynamic_cast<CEntryPane&>(*dynamic_cast<CEdList&>(*w->GetPane(Item::kEntry)).list);
    ASSERT_GT(grid.rowCount, 0);
    grid.ClickCell({CEntryPane::kOutstanding, 0});  // in full
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", owed);
    Type(*w, Item::kGross, amount);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    ASSERT_TRUE(AlertTexts().empty()) << testing::PrintToString(AlertTexts());
    const std::uint32_t entered = LastTransaction();
    const std::vector<std::string> image = StoredImage(entered, own);
    OwnedRecord made = NewRecordOnSelection(kTransactionTable);
    made->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(entered));
    ASSERT_TRUE(made->LoadAt(0));
    ASSERT_EQ(Text(*made, TransactionFields::Type), receipt ? "CRD" : "CPC");
    CTempChqInfo payment;
    payment.Init();
    payment.reference = Text(*made, TransactionFields::OurRef);
    payment.nameCode = c.name;
    payment.date = RawField32(*made, TransactionFields::TransDate);
    payment.AddInvoice(invoice, owed);
    payment.SetAmount(owed);
    AllocatedCashOptions options;
    options.debtor = receipt;
    options.bank = Text(*made, TransactionFields::Contra);
    options.period = std::int16_t(RawField16(*made, TransactionFields::Period));
    options.date = payment.date;
    options.toFrom = made->GetFieldString(TransactionFields::ToFrom);
    options.description = made->GetFieldString(TransactionFields::Description);

    FreshBooks();
    std::string refusal;
    const std::int32_t deposited = WriteAllocatedCash(
        payment, options, receipt ? kTransProcessDebtorReceipts : kTransProcessCreditorPayments, refusal);
    ASSERT_NE(deposited, 0) << refusal;
    EXPECT_EQ(Differences(StoredImage(std::uint32_t(deposited), own), image), "");
    ExpectHealthy();

    FreshBooks();
    StatementAcceptOptions statement;
    statement.bankAccount = options.bank;
    CQIFLine line = MakeStatementLine(payment.reference, payment.date, options.toFrom, options.description,
                                      receipt ? owed : -owed, statement.defaults);
    line.coded = true;
    line.nameCode = c.name;
    line.payment = payment.ToAllocationRequest();
    StatementLines lines = {line};
    const StatementAcceptResult accepted = CreateTransactions(lines, statement);
    ASSERT_EQ(accepted.failedLine, 0) << accepted.message;
    ASSERT_EQ(accepted.held, 0);
    EXPECT_EQ(Differences(StoredImage(accepted.lastSequence, own), image), "");
    ExpectHealthy();

    FreshBooks();
    Str255 date = {0};
    StartNumFormatter().FormatDate(0, payment.date, date);
    const std::string row = std::string(c.name) + "\t" + open[0].ourRef + "\t" + Number(owed) + "\t" +
                             PStrToString(date) + "\t\t" + options.description + "\t" + Number(owed) + "\t" +
                             (receipt ? "CR" : "CP") + "\t" + options.bank + "\t" + options.toFrom + "\t\t" +
                             payment.reference + "\t\t\n";
    HandOverImportMap(BuildDefaultImportMap(kPaymentsTable));
    ImportResult ran;
    CMemTextFile* source = MemTextFileWith("Header\n" + row);
    {
      Owned<CImportPayment> importer(new CImportPayment);
      importer->OpenSource(source);
      EXPECT_TRUE(importer->Run(ran)) << row << testing::PrintToString(trn_import_test::gMessages);
    }
    source->Dispose();
    ASSERT_EQ(ran.created, 1);
    EXPECT_EQ(Differences(StoredImage(LastTransaction(), own), image), "");
    ExpectHealthy();
  }
}

// A new transaction's number: the sequence's next when none is typed; a typed one kept, the
// sequence following it only where the document says so and not for a duplicate keeping
// its original's number; a final backslash dropped, the sequence left alone; a journal's
// typed number never followed (and, imported, replaced by the next).
struct ReferenceCase {
  const char* what;
  std::uint16_t type;
  const char* typed;
  bool follow, keepsOriginal;
  const char* saved;
  const char* next;  // the sequence's next number after the save
  // What the import stores and the sequence's next after it, where they differ.
  const char* imported = nullptr;
  const char* importedNext = nullptr;
};
constexpr ReferenceCase kReferenceCases[] = {
    {"none typed", kTransDI, "", false, false, "INV1037", "INV1038"},
    {"typed, not followed", kTransDI, "INV2000", false, false, "INV2000", "INV1037"},
    {"typed and followed", kTransDI, "INV2000", true, false, "INV2000", "INV2001"},
    {"a duplicate's original number", kTransDI, "INV2000", true, true, "INV2000", "INV1037"},
    {"typed as it is", kTransDI, "INV2000\\", true, false, "INV2000", "INV1037"},
    {"a journal's", kTransJN, "JN000009", true, false, "JN000009", "JN000001", "JN000001", "JN000002"},
};

class SaveReferencePolicyTest : public OneSaveTest {
 protected:
  static std::string Next(std::uint16_t type) {
    std::string next;
    AllocateReferenceNumber(type, next);
    return next;
  }
  static constexpr int kFollowInvoices = 55;  // the document boolean of the invoices' setting
};

TEST_F(SaveReferencePolicyTest, ANewTransactionsNumberFollowsItsTypesSequence) {
  for (const ReferenceCase& c : kReferenceCases) {
    SCOPED_TRACE(c.what);
    FreshBooks();
    gGlobal->SetBoolean(kFollowInvoices, c.follow);
    EXPECT_EQ(SequenceReference(c.type, c.typed, "", c.keepsOriginal), c.saved);
    EXPECT_EQ(Next(c.type), c.next);
  }
}

// The import numbers what it writes by the same policy: a stored transaction of the type
// imported again with the case's reference (an import keeps no original's number).
TEST_F(SaveReferencePolicyTest, TheImportNumbersItsTransactionsByTheSamePolicy) {
  for (const ReferenceCase& c : kReferenceCases) {
    if (c.keepsOriginal) continue;
    SCOPED_TRACE(c.what);
    FreshBooks();
    // The sample holds no journal: one entered in the window is the model.
    std::uint32_t model = 0;
    if (c.type == kTransJN) {
      model = ThroughTheWindow({"Costs moved", kTransJN, "", "", {{"6000", 70}, {"6100", 70, true}}});
    } else {
      Owned<CRecord> invoices = posting_books::FindByText(kTransactionTable, TransactionFields::Type, "DII");
      if (invoices->Selection()->Count() > 0) model = invoices->Selection()->CurrentSequenceNumber();
    }
    ASSERT_NE(model, 0u);
    Cells row = RowOf(model);
    FreshBooks();
    gGlobal->SetBoolean(kFollowInvoices, c.follow);
    row["OurRef"] = c.typed;
    row["Description"] = c.what;
    const std::uint32_t imported = ThroughTheImport(row, c.what);
    ASSERT_NE(imported, 0u) << testing::PrintToString(trn_import_test::gMessages);
    OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
    trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(imported));
    ASSERT_TRUE(trans->LoadAt(0));
    EXPECT_EQ(Text(*trans, TransactionFields::OurRef), c.imported ? c.imported : c.saved);
    EXPECT_EQ(Next(c.type), c.imported ? c.importedNext : c.next);
    ExpectHealthy();
  }
}

TEST_F(SaveReferencePolicyTest, AReferenceIsInUseByTransactionsOfItsTypeAndAPurchaseInvoicesSupplier) {
  Owned<CRecord> bill = posting_books::FindByText(kTransactionTable, TransactionFields::Type, "CII");
  ASSERT_GT(bill->Selection()->Count(), 0);
  ASSERT_TRUE(bill->LoadAt(0));
  const std::string reference = Text(*bill, TransactionFields::OurRef);
  const std::string supplier = Text(*bill, TransactionFields::NameCode);
  const std::uint32_t sequence = bill->Selection()->CurrentSequenceNumber();
  EXPECT_EQ(TransactionsWithReference(kTransCI, reference, supplier), std::vector<std::uint32_t>{sequence});
  EXPECT_TRUE(TransactionsWithReference(kTransCI, reference, supplier + "X").empty());
  EXPECT_TRUE(TransactionsWithReference(kTransDI, reference, supplier).empty());
  EXPECT_EQ(TransactionsWithReference(kTransDI, "INV1002", "").size(), 1u);
}

// A save that cannot be made answers where it stopped and why, for the road to show.
TEST_F(OneSaveTest, ASaveThatFailsSaysWhereAndWhy) {
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  auto& trans = static_cast<CTransaction&>(*record);
  trans.Clear();
  SetTextField(trans, TransactionFields::Type, "CP");
  SetTextField(trans, TransactionFields::Contra, "BANK1");
  SetTextField(trans, TransactionFields::Description, "Refused by what follows");
  trans.WGross(10);
  SDetailList details;
  CDetail& line = AppendDetailLine(details.list, trans, "6100", 0);
  SetMoneyField(line, DetailFields::Debit, 10);
  SetMoneyField(line, DetailFields::Gross, 10);
  SetTextField(line, DetailFields::TaxCode, "*");
  TransactionSave save;
  save.header = &trans;
  save.lines = &details.list;
  save.type = kTransCP;
  save.afterWrite = [](std::uint32_t, CSubFile&) { throw Exception(0, "the allocation refused"); };
  const TransactionSaveAnswer refused = SaveTransactionRecord(save);
  EXPECT_EQ(refused.stage, SaveStage::kAfterWrite);
  EXPECT_EQ(refused.detail, "the allocation refused");

  SetTextField(trans, TransactionFields::Type, "XX");
  save.type = TwoCharCode('X', 'X');
  save.afterWrite = nullptr;
  const TransactionSaveAnswer unknown = SaveTransactionRecord(save);
  EXPECT_EQ(unknown.stage, SaveStage::kSystemLines);
  EXPECT_NE(unknown.detail.find("bad transaction type"), std::string::npos) << unknown.detail;
  EXPECT_EQ(unknown.sequence, 0u);
}

}  // namespace

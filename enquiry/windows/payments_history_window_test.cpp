// The Payments History window on the headless host over the sample: Enquiries > Payments
// History opens it (once); a debtor's code looked up shows the debtor's name and aging and
// lists, tab by tab, the rows the headless pairing makes from the same transactions, and
// prints; names show as their kind, Incomplete Only keeping the unpaid invoices; an invoice
// number and a cheque number are recognised as references and list what they paid or what
// paid them; an overpayment shows under its receipt; codes typed complete among the names
// of the kind chosen; the Names list and a report link hand it a name; a code that names
// nothing lists nothing; without privilege 62 a customer is refused with the privilege
// alert. Its look is kept as a golden picture.
#include "enquiry/windows/payments_history_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/command_dispatch.h"
#include "dialogs/sample_books_test_util.h"
#include "controls/edit_text.h"
#include "controls/tab_pane.h"
#include "dialogs/preview_links.h"
#include "documents/global_preferences.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "enquiry/windows/payments_history_list.h"
#include "foundation/int_set.h"
#include "dialogs/list_print.h"
#include "dialogs/tabbed_file_list.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/auto_complete.h"

namespace {

enum : std::int16_t { E_CODE = 1, T_NAME = 2, M_KIND = 3, C_INCOMPLETE = 5, B_OK = 7, E_DTOTAL = 23,
                      E_CCURRENT = 25 };

class PaymentsHistoryWindowTest : public recwin_test::RecordWindowTest {
 protected:
  CHistory& Open() {
    EXPECT_TRUE(DispatchAppCommand(kPaymentsHistoryCommand).ran);
    ws.RunUntilIdle();
    CHistory* form = OpenedPaymentsHistory();
    EXPECT_NE(form, nullptr);
    return *form;
  }
  static void LookUp(CHistory& form, const std::string& code, HistoryKind kind = HistoryKind::kAnyReference) {
    form.SetKind(kind);
    form.SetTextString(E_CODE, code);
    Hit(form, B_OK);
  }
  // The number an item shows, its thousands separators passed over.
  static double Shown(CHistory& form, std::int16_t item) {
    std::string text = form.GetTextString(item);
    std::erase(text, ',');
    return std::atof(text.c_str());
  }
  static std::vector<HistoryRow> Shown(CHistory& form) { return form.rows.Rows(); }
  static void ExpectSameRows(const std::vector<HistoryRow>& shown, const HistoryRows& expected) {
    ASSERT_EQ(shown.size(), expected.Rows().size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].transactionSlot, expected.Rows()[i].transactionSlot) << "row " << i;
      EXPECT_EQ(shown[i].allocationSlot, expected.Rows()[i].allocationSlot) << "row " << i;
    }
  }
  static std::string Field(CSelection& transactions, std::int32_t index, std::int16_t field) {
    OwnedRecord record(NewRecordForTable(kTransactionTable));
    record->AttachSelection(&transactions);
    return record->LoadAt(index) ? record->GetFieldString(field) : std::string();
  }
  // A debtor with posted receipts that paid its invoices, and one such receipt.
  static CSelection* ReceiptsWithAllocations() {
    Owned<CSelection> payments = PostedHistoryPayments(HistoryAccess{});
    Owned<CSelection> receipts(static_cast<CSelection*>(payments->Clone()));
    receipts->Clear();
    OwnedRecord receipt(NewRecordForTable(kTransactionTable));
    receipt->AttachSelection(payments.get());
    for (std::int32_t i = 0; i < payments->Count(); ++i) {
      if (!receipt->LoadAt(i) || receipt->GetFieldString(TransactionFields::Type) != "CRD") continue;
      const std::int32_t slot = std::int32_t(payments->CurrentSlot());
      Owned<CSelection> one(NewSelection(kTransactionTable));
      one->AddRecordBySlot(slot);
      if (InvoicesOfPayments(*one)->Count() > 0) receipts->AddRecordBySlot(slot);
    }
    return receipts.release();
  }
};

TEST_F(PaymentsHistoryWindowTest, ADebtorsHistoryIsTheHeadlessPairing) {
  Owned<CSelection> receipts(ReceiptsWithAllocations());
  ASSERT_GT(receipts->Count(), 0) << "the sample has receipts paying invoices";
  const std::string code = Field(*receipts, 0, TransactionFields::NameCode);
  CHistory& form = Open();
  EXPECT_TRUE(form.InvoiceMajor()) << "Invoices is in front at first";

  LookUp(form, code);
  EXPECT_EQ(form.Kind(), HistoryKind::kDebtor);
  EXPECT_EQ(form.GetTextString(T_NAME), NameOfCode(code));
  EXPECT_NEAR(Shown(form, E_DTOTAL), AgingOfNames(code).TheyOwe(), 0.005);
  EXPECT_FALSE(form.GetPane(E_CCURRENT)->shown) << "a debtor shows the debtor panel";

  HistoryRows byInvoice;
  InvoiceMajorRows(*InvoicesOfName(code, "DI", false), byInvoice);
  ASSERT_FALSE(byInvoice.Rows().empty());
  ExpectSameRows(Shown(form), byInvoice);
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "payments_history", "enquiry/windows");

  // A minor row shows its allocation's amount, not the receipt's whole Gross; the Type is
  // two letters.
  CHistoryList& list = *form.HistoryList();
  std::int16_t grossColumn = -1, typeColumn = -1;
  for (std::size_t c = 0; c < list.columns.columns.size(); ++c) {
    if (list.columns.columns[c].field == TransactionFields::Gross) grossColumn = std::int16_t(c);
    if (list.columns.columns[c].field == TransactionFields::Type) typeColumn = std::int16_t(c);
  }
  ASSERT_GE(grossColumn, 0);
  for (std::int32_t row = 0; row < list.Rows(); ++row) {
    const HistoryRow& line = form.rows.Rows()[std::size_t(row)];
    if (line.transactionSlot < 0) continue;
    EXPECT_EQ(list.GetText(row, typeColumn).size(), 2u) << "row " << row;
    if (line.Major()) continue;
    Owned<CSelection> allocation(NewSelection(kPaymentsTable));
    allocation->AddRecordBySlot(line.allocationSlot);
    OwnedRecord record(NewRecordForTable(kPaymentsTable));
    record->AttachSelection(allocation.get());
    ASSERT_TRUE(record->LoadAt(0));
    EXPECT_NE(list.GetText(row, grossColumn).find(record->GetFieldString(PaymentsFields::Amount)), std::string::npos)
        << "row " << row << ": " << list.GetText(row, grossColumn);
  }

  // Print: the list shown, under the name looked up.
  const std::string printed = DefaultListPrintPath("Payments History for " + NameOfCode(code));
  std::filesystem::remove(printed);
  form.DoCommand(kPrintCommand);
  EXPECT_TRUE(std::filesystem::exists(printed)) << printed;
  std::filesystem::remove(printed);

  // Payments: the name's posted payments, each with the invoices it paid; Incomplete Only
  // leaves out the invoices paid in full.
  form.tabs->SelectTab(kHistoryPaymentsTab);
  for (bool incomplete : {false, true}) {
    form.SetChecked(C_INCOMPLETE, incomplete);
    Hit(form, C_INCOMPLETE);
    Owned<CSelection> payments = PostedHistoryPayments(HistoryAccess{});
    NarrowToName(*payments, code);
    HistoryRows byPayment;
    PaymentMajorRows(*payments, incomplete, byPayment);
    ExpectSameRows(Shown(form), byPayment);
  }
  form.SetChecked(C_INCOMPLETE, false);

  // All: every transaction of the name; Sum Selection splits invoices from payments.
  form.tabs->SelectTab(kHistoryAllTab);
  Owned<CSelection> everything = AllOfName(code, HistoryAccess{});
  ASSERT_EQ(form.all.frame->list->Rows(), everything->Count());
  form.all.frame->list->selection.SelectAll();
  const HistorySum sum = form.SumHighlighted();
  EXPECT_EQ(sum.lines, everything->Count());
  double invoices = 0;
  OwnedRecord transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(everything.get());
  for (std::int32_t i = 0; i < everything->Count(); ++i)
    if (transaction->LoadAt(i) && transaction->GetFieldString(TransactionFields::Type).rfind("DI", 0) == 0)
      invoices += transaction->GetNumber(TransactionFields::Gross);
  EXPECT_NEAR(sum.invoices, invoices, 0.005);

  EXPECT_TRUE(DispatchAppCommand(kPaymentsHistoryCommand).ran);
  EXPECT_EQ(OpenedPaymentsHistory(), &form) << "brought forward, not another";
}

// A customer shows as a debtor and a supplier as a creditor, each with its own invoices; a
// name that is neither (and has no posted sales invoice) shows as a creditor. Incomplete
// Only leaves the unpaid invoices alone.
TEST_F(PaymentsHistoryWindowTest, EachNameShowsAsItsKind) {
  CHistory& form = Open();
  const struct {
    const char* code;
    HistoryKind kind;
    const char* types;
    bool invoiced;
  } cases[] = {{"ALPINE", HistoryKind::kDebtor, "DI", true},
               {"KIWIMET", HistoryKind::kCreditor, "CI", true},
               {"LANDLORD", HistoryKind::kCreditor, "CI", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    for (bool incomplete : {false, true}) {
      form.SetChecked(C_INCOMPLETE, incomplete);
      LookUp(form, c.code);
      EXPECT_EQ(form.Kind(), c.kind);
      EXPECT_EQ(form.GetPane(E_CCURRENT)->shown, c.kind == HistoryKind::kCreditor);
      HistoryRows expected;
      InvoiceMajorRows(*InvoicesOfName(c.code, c.types, incomplete), expected);
      if (!incomplete) EXPECT_EQ(!expected.Rows().empty(), c.invoiced);
      ExpectSameRows(Shown(form), expected);
      for (const HistoryRow& row : Shown(form)) {
        if (!row.Major()) continue;
        Owned<CSelection> one(NewSelection(kTransactionTable));
        one->AddRecordBySlot(row.transactionSlot);
        const std::string type = Field(*one, 0, TransactionFields::Type);
        EXPECT_EQ(type.substr(0, 2), c.types);
        if (incomplete) EXPECT_EQ(type, std::string(c.types) + "I");
      }
    }
  }
  form.SetChecked(C_INCOMPLETE, false);
}

// What a receipt held over as an overpayment shows under it as "++" "Overpayment" with the
// amount held, beside the invoice it paid.
TEST_F(PaymentsHistoryWindowTest, AnOverpaymentShowsUnderItsReceipt) {
  banking_test::SampleBooksTest::EdgeOverpays();  // R9200: 5,000.00 for INV1035, 819.75 held
  CHistory& form = Open();
  LookUp(form, "R9200");
  EXPECT_EQ(form.Kind(), HistoryKind::kCheque);
  ASSERT_EQ(Shown(form).size(), 3u);
  CHistoryList& list = *form.HistoryList();
  const auto cells = [&](std::int32_t row) {
    std::string text;
    for (std::size_t c = 0; c < list.columns.columns.size(); ++c) text += list.GetText(row, std::int16_t(c)) + "|";
    return text;
  };
  EXPECT_NE(cells(0).find("R9200"), std::string::npos) << cells(0);
  EXPECT_NE(cells(1).find("INV1035"), std::string::npos) << cells(1);
  EXPECT_NE(cells(1).find("4,180.25"), std::string::npos) << cells(1);
  EXPECT_NE(cells(2).find("++|"), std::string::npos) << cells(2);
  EXPECT_NE(cells(2).find("Overpayment"), std::string::npos) << cells(2);
  EXPECT_NE(cells(2).find("819.75"), std::string::npos) << cells(2);
  EXPECT_NE(cells(2).find("01/29/25"), std::string::npos) << cells(2);
  ExpectHealthy();
}

// A receipt's number lists, on Invoices, the invoices it paid, each with all its payments;
// an invoice's number lists, on Payments, what paid it. Both show the reference before the name.
TEST_F(PaymentsHistoryWindowTest, ReferencesListWhatTheyPaidAndWhatPaidThem) {
  Owned<CSelection> receipts(ReceiptsWithAllocations());
  ASSERT_GT(receipts->Count(), 0);
  const std::string cheque = Field(*receipts, 0, TransactionFields::OurRef);
  const std::string code = Field(*receipts, 0, TransactionFields::NameCode);
  ASSERT_FALSE(cheque.empty());
  CHistory& form = Open();

  LookUp(form, cheque, HistoryKind::kCheque);
  EXPECT_EQ(form.Kind(), HistoryKind::kCheque);
  EXPECT_EQ(form.frontTab, kHistoryPaymentsTab);
  EXPECT_EQ(form.GetTextString(T_NAME), cheque + ": " + NameOfCode(code));
  EXPECT_FALSE(form.GetPane(C_INCOMPLETE)->active) << "no Incomplete Only for a reference";
  HistoryRows byPayment;
  PaymentMajorRows(*CashByReference(cheque), false, byPayment);
  ExpectSameRows(Shown(form), byPayment);

  form.tabs->SelectTab(kHistoryInvoicesTab);
  Owned<CSelection> paid = InvoicesOfPayments(*CashByReference(cheque));
  ASSERT_GT(paid->Count(), 0);
  HistoryRows byInvoice;
  InvoiceMajorRows(*paid, byInvoice);
  ExpectSameRows(Shown(form), byInvoice);

  // The first invoice it paid, by its number under "Any reference value".
  const std::string invoice = Field(*paid, 0, TransactionFields::OurRef);
  LookUp(form, invoice);
  EXPECT_EQ(form.Kind(), HistoryKind::kInvoice);
  EXPECT_EQ(form.frontTab, kHistoryInvoicesTab);
  ASSERT_FALSE(Shown(form).empty());
  EXPECT_TRUE(Shown(form).front().Major());
  form.tabs->SelectTab(kHistoryPaymentsTab);
  Owned<CSelection> invoices = InvoicesByReference(*PostedHistoryInvoices(HistoryAccess{}), invoice);
  HistoryRows payers;
  PaymentMajorRows(*PaymentsOfInvoices(*invoices), false, payers);
  ExpectSameRows(Shown(form), payers);
}

// A code typed with "Creditor Code" chosen completes among suppliers only, with "Debtor
// Code" among customers only.
TEST_F(PaymentsHistoryWindowTest, TypedCodesCompleteAmongTheNamesOfTheKind) {
  auto& autoComplete = gGlobal->Preferences()[FindPrefKey(MakeFourCharCode("auCo"))->offset];
  const auto before = autoComplete;
  autoComplete = 1;
  CHistory& form = Open();
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(E_CODE));
  ASSERT_NE(field, nullptr);
  const auto offered = [&](HistoryKind kind, const std::string& typed) {
    form.SetKind(kind);
    form.SelectItem(E_CODE);
    form.SetTextString(E_CODE, typed);
    field->changedSinceEntry = true;  // as typing leaves it
    Hit(form, E_CODE);
    return gAutoComplete ? MatchCompletions(gAutoComplete->source, typed, gAutoComplete->filterWords, false).entries
                         : std::string();
  };
  // Every line offered carries the kind's mark, and there is one at least.
  const auto expectOnly = [](const std::string& entries, const std::string& mark) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < entries.size(); ++lines) {
      const std::size_t end = std::min(entries.find('\n', at), entries.size());
      EXPECT_NE(entries.substr(at, end - at).find(mark), std::string::npos) << entries.substr(at, end - at);
      at = end + 1;
    }
    EXPECT_GT(lines, 0u) << mark;
  };
  // For each kind a letter for which names of the kind and others are offered without a kind.
  for (const auto& [kind, mark] : {std::pair{HistoryKind::kDebtor, "C=YY"}, std::pair{HistoryKind::kCreditor, "S=YY"}}) {
    const std::string other = std::string(mark).substr(0, 2) + "N";
    bool tried = false;
    for (char letter = 'A'; letter <= 'Z' && !tried; ++letter) {
      const std::string typed(1, letter);
      const std::string anyone = offered(HistoryKind::kAnyReference, typed);
      if (anyone.find(mark) == std::string::npos || anyone.find(other) == std::string::npos) continue;
      SCOPED_TRACE(typed);
      expectOnly(offered(kind, typed), mark);
      tried = true;
    }
    EXPECT_TRUE(tried) << mark;
  }
  DisposeAutoComplete();
  autoComplete = before;
}

// Payments History from the Names list with one name highlighted shows that name, in the
// window already open too.
TEST_F(PaymentsHistoryWindowTest, TheNamesListHandsItsHighlightedName) {
  Owned<CSelection> receipts(ReceiptsWithAllocations());
  ASSERT_GT(receipts->Count(), 0);
  const std::string code = Field(*receipts, 0, TransactionFields::NameCode);
  CHistory& form = Open();
  LookUp(form, "NO SUCH 99");
  ASSERT_TRUE(OpenListWindow(12514));
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(12514);
  ASSERT_NE(names, nullptr);
  Owned<CSelection> name(ByText(kNameTable, NameFields::Code, code));
  ASSERT_EQ(name->Count(), 1);
  names->RevealRecord(std::int32_t(name->CurrentSlot()));
  ASSERT_EQ(names->frameOwner->list->selection.Count(), 1);
  names->DoCommand(kPaymentsHistoryCommand);
  ws.RunUntilIdle();
  EXPECT_EQ(OpenedPaymentsHistory(), &form);
  EXPECT_EQ(form.GetTextString(E_CODE), code);
  EXPECT_EQ(form.GetTextString(T_NAME), NameOfCode(code));
  EXPECT_FALSE(Shown(form).empty());

  // A report's "hist" link on a name does the same.
  LookUp(form, "NO SUCH 99");
  FollowReportLink("[Name:Code = \"" + code + "\"]hist", nullptr);
  ws.RunUntilIdle();
  EXPECT_EQ(form.GetTextString(E_CODE), code);
  EXPECT_EQ(form.GetTextString(T_NAME), NameOfCode(code));
}

TEST_F(PaymentsHistoryWindowTest, UnknownCodesAndHiddenNamesListNothing) {
  Owned<CSelection> receipts(ReceiptsWithAllocations());
  ASSERT_GT(receipts->Count(), 0);
  const std::string code = Field(*receipts, 0, TransactionFields::NameCode);
  CHistory& form = Open();

  LookUp(form, "NO SUCH 99");
  EXPECT_EQ(form.GetTextString(T_NAME), "");
  EXPECT_TRUE(Shown(form).empty());

  // Privileges in force without 62: the customer is refused with the alert and its code goes.
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  GrantAllPrivileges();
  CurrentPrivileges->Clear(kDebtorHistoryPrivilege - 32);
  TheHeadlessUIPort().Reset();
  form.DoCommand(90100);  // the tables changed: the selections follow the privileges
  LookUp(form, code, HistoryKind::kDebtor);
  EXPECT_FALSE(TheHeadlessUIPort().Alerts().empty()) << "the privilege alert";
  EXPECT_EQ(form.GetTextString(E_CODE), "");
  EXPECT_EQ(form.GetTextString(T_NAME), "");
  EXPECT_TRUE(Shown(form).empty());
  // Nor do its receipts or invoices show in any list of a creditor.
  Owned<CSelection> payments = PostedHistoryPayments(CurrentHistoryAccess());
  for (std::int32_t i = 0; i < payments->Count(); ++i) {
    const std::string type = Field(*payments, i, TransactionFields::Type);
    EXPECT_TRUE(type != "CRD" && type != "CPD") << type;
  }
  EXPECT_EQ(PostedHistoryInvoices(CurrentHistoryAccess())->Count(),
            PostedHistoryInvoices(HistoryAccess{true, false})->Count());
  ResetPrivilegeState();
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  TheHeadlessUIPort().Reset();
}

}  // namespace

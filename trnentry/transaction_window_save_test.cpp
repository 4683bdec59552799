// Checking, saving and posting in the transaction window on the headless host over the
// sample: a sales invoice of two items saved with Post on is posted through the engine and
// moves the ledgers and stock; the checks before a save refuse in order with their messages
// and write nothing, the first fault alone heard and no reference number taken; with Auto
// Credit Hold the hold question counts the debtor's overdue invoices; the Post and Print
// commands flip their toggles; a new transaction with
// much typed into it asks before it is discarded; leaving the date field offers to open
// the periods up to it, and the recurring transactions they bring due are made. A document script's AllowPostTransactions handler can keep a saved
// transaction from being posted, and says why. A save killed at any of its journalled writes reopens with the
// whole transaction or none of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "accounting/reference_numbers.h"
#include "dialogs/sample_books_test_util.h"
#include "books/save_checks.h"
#include "controls/edit_text.h"
#include "controls/tab_control.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "forms/form_print_test_util.h"
#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/helper_script.h"
#include "foundation/pstring.h"
#include "dialogs/list_print.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "storage/plugin_folders.h"
#include "storage/release_thread.h"
#include "storage/testing/save_prompt_answer.h"
#include "trnentry/deposit_window.h"
#include "trnentry/order_process_window.h"
#include "dialogs/recurring_test_util.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_test_fixture.h"

namespace {

using Item = CTrnForm::Item;

class TransactionSaveTest : public TransactionWindowTest {
 protected:
  // A print to PDF asks where: the save prompt answers the file the test names.
  void AnswerPdfPrompt(const std::string& path) {
    save_prompt_test::Answer() = path;
    save_prompt_test::AnswerSavePrompts();
  }
  // A new stock journal of the kind with an item line per (code, quantity).
  CTrnForm* StockJournal(std::int16_t kind, const std::vector<ItemLine>& items) {
    CTrnForm* w = OpenNewTransactionWindow(kTransJN);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    ChooseTab(*w, TabOfJournalKind(kind));
    EnterItems(*w, items);
    return w;
  }
  // A new general journal of two lines, 6000 debited and 6100 credited.
  CTrnForm* GeneralJournal(double debit, double credit) {
    CTrnForm* w = OpenNewTransactionWindow(kTransJN);
    if (!w) return nullptr;
    ws.RunUntilIdle();
    Hit(*w, Item::kAdd);
    Enter(*w, 0, 0, "6000");
    Enter(*w, 0, 3, std::to_string(debit));
    Hit(*w, Item::kAdd);
    Enter(*w, 1, 0, "6100");
    Enter(*w, 1, 4, std::to_string(credit));
    return w;
  }
  static bool OkActive(CTrnForm& w) { return w.GetPane(Item::kOK)->active; }
  // What a stored line holds of the transaction whose description is given.
  struct StoredLine {
    std::string item;
    double debit, credit, quantity, cost;
    std::uint16_t flags;
  };
  static std::vector<StoredLine> StoredLines(const std::string& description) {
    Owned<CRecord> stored = posting_books::FindByText(kTransactionTable, TransactionFields::Description, description);
    std::vector<StoredLine> lines;
    if (stored->Selection()->Count() != 1) return lines;
    const std::uint32_t sequence = stored->Selection()->CurrentSequenceNumber();
    OwnedRecord details = NewRecordOnSelection(kDetailTable);
    details->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    for (std::int32_t i = 0; i < details->Selection()->Count(); ++i)
      if (details->LoadAt(i))
        lines.push_back({posting_records::ShortText(*details, DetailFields::StockCode),
                         details->GetNumber(DetailFields::Debit), details->GetNumber(DetailFields::Credit),
                         details->GetNumber(DetailFields::StockQty), details->GetNumber(DetailFields::CostPrice),
                         RawField16(*details, DetailFields::Flags)});
    return lines;
  }
  static double StockOf(const char* code) {
    Owned<CRecord> product = posting_books::FindByText(kProductTable, ProductFields::Code, code);
    Str255 everywhere = {0};
    StringToPStr("@", everywhere);
    return static_cast<CProduct&>(*product).StockForLocation(everywhere);
  }
  static std::size_t TransactionCount() { return Texts(kTransactionTable, TransactionFields::OurRef).size(); }
  static std::int16_t Period() { return CPeriods::Installed()->Current(); }
  // Every round starts from the pristine document alone: the journals the rounds before left
  // belong to documents that are gone, though each copy of the pristine one carries the same
  // session reference (a journal of it would replay their work into this round's copy).
  void RemoveJournalsOfEarlierRounds() {
    for (const auto& entry : std::filesystem::directory_iterator(books.folder))
      if (entry.path().extension() == ".sess" && entry.path().filename().string().rfind("Books ", 0) == 0)
        std::filesystem::remove(entry.path());
  }
  // Before a fork: the output written and the release thread idle. The child has no such
  // thread, and one forked while the thread freed what a close handed it found the
  // sanitized allocator's lock taken for ever (that allocator does not hold it across a fork).
  static void ForkReady() {
    WaitForReleases();
    std::fflush(nullptr);
  }
  // The invoice of two items saved (and posted) by OK in a child process that is killed at
  // its n-th journalled write; false when the save ran to its end without reaching it.
  // enter fills the window to be saved (null: the invoice of two items, posted).
  bool SaveKilledAtWrite(long n, const std::function<CTrnForm*()>& enter = nullptr) {
    ForkReady();
    const pid_t child = fork();
    if (child == 0) {
      if (!books.Open().opened) _exit(3);
      CTrnForm* w = enter ? enter() : NewItemInvoice({{"W100", "2"}, {"W150", "1"}});
      if (!w) _exit(4);
      if (!enter) {
        Type(*w, CTrnForm::kDesc, "Killed while saving");
        w->SetChecked(CTrnForm::kPost, true);
      }
      MRecordJournal* session = gRecordJournal;
      posting_books::CJournalTap killer(session, [&n] {
        if (--n == 0) kill(getpid(), SIGKILL);
      });
      gRecordJournal = &killer;
      Hit(*w, CTrnForm::kOK);
      gRecordJournal = session;
      _exit(CloseDocument(true) ? 0 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    return WIFSIGNALED(status);
  }
};

TEST_F(TransactionSaveTest, AnItemInvoiceSavedWithPostOnIsPostedAndMovesLedgersAndStock) {
  const double w100 = StockOf("W100"), w150 = StockOf("W150");
  const double debtors = posting_books::LedgerBalance("ACCREC-", Period());
  const double sales = posting_books::LedgerBalance("4200-RETL", Period());
  CTrnForm* w = NewItemInvoice({{"W100", "2"}, {"W150", "1"}});
  ASSERT_NE(w, nullptr);
  Type(*w, Item::kDesc, "Two items posted from the window");
  // Ctrl+K and Ctrl+[ flip the Post and Print toggles.
  w->DoCommand(2009);
  w->DoCommand(2016);
  EXPECT_TRUE(w->IsSet(Item::kPost));
  EXPECT_TRUE(w->IsSet(Item::kPrint));
  AnswerPdfPrompt(DefaultListPrintPath("Invoice printed from the window"));
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored = posting_books::FindByText(kTransactionTable, TransactionFields::Description,
                                                    "Two items posted from the window");
  ASSERT_EQ(stored->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
  EXPECT_TRUE(static_cast<CTransaction&>(*stored).IsPosted());
  // 2 × 12.50 + 18.00 = 43.00 net, 6.45 tax.
  EXPECT_NEAR(stored->GetNumber(TransactionFields::Gross), 49.45, 0.001);
  EXPECT_NEAR(posting_books::LedgerBalance("ACCREC-", Period()) - debtors, 49.45, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("4200-RETL", Period()) - sales, -43.00, 0.005);
  EXPECT_NEAR(StockOf("W100"), w100 - 2, 0.0001);
  EXPECT_NEAR(StockOf("W150"), w150 - 1, 0.0001);
  ExpectHealthy();
  // The invoice form is a plug-in the program carries: here the user is told it could not print.
  EXPECT_TRUE(AlertShown("The transaction could not be printed"));
}

// A payment saved with Print ticked prints its cheque on the "Cheque" form: payee, amount
// and number; with Print off nothing is printed. The payment's books stay as they were.
TEST_F(TransactionSaveTest, APaymentSavedWithPrintOnPrintsItsCheque) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  SetUpPlugInFolders();
  const std::string forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
  ASSERT_FALSE(forms.empty());
  std::filesystem::create_directories(forms);
  FormLayout cheque = form_test::Layout("REMT");
  cheque.chequeStationery = 1;
  cheque.sections[0].push_back(form_test::Text("Cheque <<Cheque.OurRef>> pay <<Cheque.NameCode>> <<Cheque.Gross>>", 10));
  form_test::WriteLayoutFile(forms + "/Cheque.remt", cheque);
  const std::string file = DefaultListPrintPath("Cheque RENT01");
  AnswerPdfPrompt(file);
  for (const bool print : {false, true}) {
    SCOPED_TRACE(print ? "Print on" : "Print off");
    std::filesystem::remove(file);
    CTrnForm* w = OpenRef("RENT01");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->typeCode, kTransCP);
    const std::string payee = ::TextOf(w->Transaction(), TransactionFields::NameCode);
    const double amount = w->Transaction().GetNumber(TransactionFields::Gross);
    ASSERT_FALSE(w->IsSet(Item::kPrint));
    Type(*w, Item::kDesc, print ? "Rent, cheque printed" : "Rent, nothing printed");
    if (print) {
      w->DoCommand(2016);  // Ctrl+[ ticks Print
      TheHeadlessUIPort().QueueAnswer(0);  // save the posted payment's edit
      TheHeadlessUIPort().QueueAnswer(1);  // the cheque stationery is loaded
    }
    Hit(*w, Item::kOK);  // saves and closes
    ws.RunUntilIdle();
    if (!print) {
      EXPECT_FALSE(std::filesystem::exists(file));
      EXPECT_FALSE(AlertShown("cheque stationery"));
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(file)) << testing::PrintToString(AlertTexts());
    const std::string text = RunOracle({"pdftotext", file, "-"}).value_or("");
    // The payee by name and the amount, as the layout's fields print them.
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, payee);
    ASSERT_EQ(name->Selection()->Count(), 1);
    char gross[32];
    std::snprintf(gross, sizeof gross, "%g", amount);
    EXPECT_NE(text.find("Cheque RENT01 pay"), std::string::npos) << text;
    EXPECT_NE(text.find(::TextOf(*name, NameFields::Name) + " " + gross), std::string::npos) << text;
    EXPECT_TRUE(AlertShown("Please ensure that cheque stationery is loaded")) << testing::PrintToString(AlertTexts());
    // The user is told where the PDF went.
    bool told = false;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      told = told || (alert.message == "The PDF has been saved." && alert.detail.find(file) != std::string::npos);
    EXPECT_TRUE(told) << testing::PrintToString(AlertTexts());
    std::filesystem::remove(file);
  }
  // The save dialog cancelled: nothing is printed and nothing is said to have failed.
  save_prompt_test::Answer().clear();
  CTrnForm* w = OpenRef("RENT01");
  ASSERT_NE(w, nullptr);
  Type(*w, Item::kDesc, "Rent, cheque not printed");
  w->DoCommand(2016);
  TheHeadlessUIPort().QueueAnswer(0);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(AlertShown("The transaction could not be printed")) << testing::PrintToString(AlertTexts());
  ExpectHealthy();
}

// A purchase invoice keeps each typed number in the field its label names, as every type
// does: the "Invoice #" in OurRef (the list's invoice number), the order number in
// TheirRef. Left empty, the invoice number continues the sample's purchase invoices.
TEST_F(TransactionSaveTest, APurchaseInvoiceKeepsItsNumbersInTheFieldsTheirLabelsName) {
  struct Case {
    const char* description;
    const char* typed;  // into "Invoice #:"
    const char* order;  // into "Order #:"
    const char* ourRef;
    const char* theirRef;
  } cases[] = {{"Bill typed", "KM777", "PO-55", "KM777", "PO-55"}, {"Bill numbered", "", "", "KM013", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    CTrnForm* w = OpenNewTransactionWindow(kTransCI);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    EXPECT_EQ(w->GetTextString(Item::kRefLabel), "Invoice #:");
    Type(*w, Item::kName, "KIWIMET");
    if (*c.typed) Type(*w, Item::kUserRef, c.typed);
    if (*c.order) Type(*w, Item::kOrderNum, c.order);
    Type(*w, Item::kDesc, c.description);
    Hit(*w, Item::kAdd);
    ASSERT_TRUE(Enter(*w, 0, 0, "5000"));
    ASSERT_TRUE(Enter(*w, 0, 3, "100"));
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    EXPECT_EQ(TextOf(kTransactionTable, TransactionFields::Description, c.description, TransactionFields::OurRef),
              c.ourRef)
        << testing::PrintToString(AlertTexts());
    EXPECT_EQ(TextOf(kTransactionTable, TransactionFields::Description, c.description, TransactionFields::TheirRef),
              c.theirRef);
  }
  ExpectHealthy();
}

// A new payment saved with Print on: the stationery question names the cheque number the
// payment took from its bank's cheque sequence, which the cheque prints.
TEST_F(TransactionSaveTest, ANewPaymentsChequeQuestionNamesItsChequeNumber) {
  SetUpPlugInFolders();
  const std::string forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
  ASSERT_FALSE(forms.empty());
  std::filesystem::create_directories(forms);
  FormLayout cheque = form_test::Layout("REMT");
  cheque.chequeStationery = 1;
  cheque.sections[0].push_back(form_test::Text("Cheque <<Cheque.OurRef>>", 10));
  form_test::WriteLayoutFile(forms + "/Cheque.remt", cheque);
  CTrnForm* w = OpenNewTransactionWindow(kTransCP);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "LANDLORD");
  Type(*w, Item::kDesc, "Cheque numbered");
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "6000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  w->DoCommand(2016);  // Print
  TheHeadlessUIPort().QueueAnswer(1);  // the cheque stationery is loaded
  AnswerPdfPrompt(DefaultListPrintPath("Cheque numbered"));
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const std::string reference = TextOf(kTransactionTable, TransactionFields::Description, "Cheque numbered",
                                       TransactionFields::OurRef);
  std::filesystem::remove(DefaultListPrintPath("Cheque numbered"));
  ASSERT_NE(reference, "<none>") << testing::PrintToString(AlertTexts());
  EXPECT_FALSE(reference.empty());
  std::string detail;
  for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
    if (alert.message.find("cheque stationery") != std::string::npos) detail = alert.detail;
  EXPECT_EQ(detail, "Cheque numbers " + reference + " through to " + reference + ".");
  // The bank's cheque sequence has moved past it.
  std::string next;
  ReadReferenceSequence(RefCode("CP"), next,
                        TextOf(kTransactionTable, TransactionFields::Description, "Cheque numbered", TransactionFields::Contra));
  EXPECT_FALSE(next.empty());
  EXPECT_NE(next, reference);
  std::filesystem::remove(DefaultListPrintPath("Cheque " + reference));
  ExpectHealthy();
}

// Stands in for a document script with an AllowPostTransactions handler: it tells the user
// why it refuses, as such a handler does with Message.
class PostingGuard : public MHelperScript {
 public:
  bool HasHandler(const char* key) override { return std::string(key) == "AllowPostTransactions"; }
  bool AllowPostTransactions(CSelection& selection) override {
    asked.push_back(selection.Count());
    if (!allow) DoAlert("Posting is closed for the audit", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return allow;
  }
  bool allow = false;
  std::vector<std::int32_t> asked;
};

TEST_F(TransactionSaveTest, PostingFromTheWindowAsksTheDocumentScriptFirst) {
  PostingGuard guard;
  const struct Restore {
    MHelperScript* was;
    ~Restore() { gHelperScript = was; }
  } restore{gHelperScript};
  gHelperScript = &guard;
  for (const bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    TheHeadlessUIPort().Reset();
    guard.allow = allow;
    guard.asked.clear();
    CTrnForm* w = NewItemInvoice({{"W100", "1"}});
    ASSERT_NE(w, nullptr);
    const std::string description = allow ? "Posted with the script's leave" : "Saved, the script refusing its posting";
    Type(*w, Item::kDesc, description);
    w->SetChecked(Item::kPost, true);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    Owned<CRecord> stored = posting_books::FindByText(kTransactionTable, TransactionFields::Description, description);
    ASSERT_EQ(stored->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
    // The script saw the one transaction; the refusal keeps it saved but unposted, with no
    // question asked before.
    EXPECT_EQ(guard.asked, std::vector<std::int32_t>{1});
    EXPECT_EQ(static_cast<CTransaction&>(*stored).IsPosted(), allow);
    EXPECT_EQ(AlertShown("Posting is closed for the audit"), !allow);
    EXPECT_FALSE(AlertShown("Are you sure you want to post the highlighted transactions?"));
  }
  ExpectHealthy();
}

TEST_F(TransactionSaveTest, TheChecksRefuseWithTheirMessagesAndWriteNothing) {
  struct Case {
    const char* what;
    std::function<CTrnForm*()> make;
    const char* alert;  // "" a refusal without an alert
  };
  const auto journal = [this](double debit, double credit) { return GeneralJournal(debit, credit); };
  const auto invoice = [this](const char* name) {
    CTrnForm* w = OpenNewTransactionWindow(kTransDI);
    ws.RunUntilIdle();
    Type(*w, Item::kName, name);
    Hit(*w, Item::kAdd);
    Enter(*w, 0, 0, "4000");
    Enter(*w, 0, 3, "100");
    return w;
  };
  const Case cases[] = {
      {"a single empty line", [&] {
         CTrnForm* w = invoice("ALPINE");
         Enter(*w, 0, 3, "0");
         return w;
       },
       "This transaction has very little information. Are you sure you want to record it as is?"},
      {"a reference already used", [&] {
         gGlobal->SetBoolean(56, true);
         CTrnForm* w = invoice("ALPINE");
         w->SetTextString(Item::kUserRef, "INV1002");
         return w;
       },
       "There is already a transaction of this type with the same reference number. What do you want to do?"},
      {"a date before the open periods", [&] {
         CTrnForm* w = invoice("ALPINE");
         w->SetTextString(Item::kDate, "1/1/1990");
         return w;
       },
       "Date is out of range"},
      {"a name that does not exist", [&] { return invoice("NOSUCH"); }, ""},
      {"a journal that does not balance", [&] { return journal(50, 40); }, "The transaction does not balance."},
      {"an amount the lines do not make", [&] {
         CTrnForm* w = invoice("ALPINE");
         Type(*w, Item::kGross, "200.00");
         return w;
       },
       "The transaction does not balance."},
      {"a serial-tracked item without its number", [&] {
         gGlobal->SetBoolean(163, true);
         CTrnForm* w = NewItemInvoice({{"W100", "1"}});
         SetField16(*w->grid->Line(0), DetailFields::MoreFlags, kSerialLine);
         w->SetChecked(Item::kPost, true);
         return w;
       },
       "Item requires a serial/batch number"},
      {"a write-off journal without its contra account", [&] { return StockJournal(4, {{"W100", "1"}}); }, ""},
      {"a make journal without the item made", [&] { return StockJournal(1, {{"W100", "2"}}); }, ""},
  };
  // The invoice and journal counters: a refused save takes no number.
  const auto counters = [] {
    std::string invoice, journal;
    ReadReferenceSequence(RefCode("DI"), invoice);
    ReadReferenceSequence(RefCode("JN"), journal);
    return invoice + "/" + journal;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheHeadlessUIPort().Reset();
    const std::size_t before = TransactionCount();
    const std::string numbers = counters();
    CTrnForm* w = c.make();
    ASSERT_NE(w, nullptr);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    EXPECT_EQ(TransactionCount(), before);
    EXPECT_EQ(counters(), numbers);
    if (*c.alert) {
      EXPECT_TRUE(AlertShown(c.alert)) << testing::PrintToString(AlertTexts());
    }
    EXPECT_FALSE(w->valid);
    w->modified = false;
    w->CancelAndClose();
    ws.RunUntilIdle();
    gGlobal->SetBoolean(56, false);
    gGlobal->SetBoolean(163, false);
  }
  ExpectHealthy();
}

// OK greys while the window holds what may not be saved, and lights again once mended; a
// save reached all the same (here the OK item's hit a script could send) still refuses with
// the check's message and writes nothing. An amount worked out from the lines follows them.
TEST_F(TransactionSaveTest, OkGreysWhileTheTransactionMayNotBeSavedAndASaveStillSaysWhy) {
  const std::size_t before = TransactionCount();
  CTrnForm* journal = GeneralJournal(50, 40);
  ASSERT_NE(journal, nullptr);
  EXPECT_FALSE(OkActive(*journal));
  TheHeadlessUIPort().Reset();
  Hit(*journal, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertShown("The transaction does not balance.")) << testing::PrintToString(AlertTexts());
  EXPECT_EQ(TransactionCount(), before);
  ASSERT_TRUE(Enter(*journal, 1, 4, "50"));
  EXPECT_TRUE(OkActive(*journal));
  // Balanced, it is saved: it amounts to what it moves.
  Type(*journal, Item::kDesc, "Balanced at last");
  Hit(*journal, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> balanced = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Balanced at last");
  ASSERT_EQ(balanced->Selection()->Count(), 1);
  EXPECT_NEAR(balanced->GetNumber(TransactionFields::Gross), 50, 0.005);
  balanced.reset();
  ExpectHealthy();

  // A name typed that no record has; then one that is there.
  CTrnForm* invoice = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(invoice, nullptr);
  ws.RunUntilIdle();
  EXPECT_FALSE(OkActive(*invoice)) << "an invoice to nobody";
  Type(*invoice, Item::kName, "NOSUCH");
  EXPECT_FALSE(OkActive(*invoice));
  Type(*invoice, Item::kName, "ALPINE");
  EXPECT_TRUE(OkActive(*invoice));
  // The sample works a sales invoice's total out from its lines: the amount follows them,
  // over one typed before.
  Type(*invoice, Item::kGross, "200.00");
  Hit(*invoice, Item::kAdd);
  ASSERT_TRUE(Enter(*invoice, 0, 0, "4000"));
  ASSERT_TRUE(Enter(*invoice, 0, 3, "100"));
  EXPECT_EQ(invoice->GetTextString(Item::kGross), "115.00");
  EXPECT_TRUE(OkActive(*invoice));
  // Where the total is typed, the lines must make it.
  gGlobal->SetBoolean(20, false);
  Type(*invoice, Item::kGross, "200.00");
  EXPECT_FALSE(OkActive(*invoice)) << "an amount the lines do not make";
  ASSERT_TRUE(Enter(*invoice, 0, 3, "170"));
  EXPECT_EQ(invoice->GetTextString(Item::kGross), "200.00");
  EXPECT_FALSE(OkActive(*invoice)) << "195.50 is not 200.00";
  ASSERT_TRUE(Enter(*invoice, 0, 6, "200.00"));
  EXPECT_TRUE(OkActive(*invoice));
  Discard(*invoice);

  // A make journal needs the item it makes and a quantity.
  CTrnForm* make = StockJournal(1, {{"W100", "1"}});
  ASSERT_NE(make, nullptr);
  EXPECT_FALSE(OkActive(*make));
  Type(*make, Item::kProdCode, "W150");
  EXPECT_TRUE(OkActive(*make));
  Type(*make, Item::kQty, "0");
  EXPECT_FALSE(OkActive(*make));
  Type(*make, Item::kQty, "1");
  EXPECT_TRUE(OkActive(*make));
  Discard(*make);
  EXPECT_EQ(TransactionCount(), before + 1) << "the balanced journal alone";
}

// One invoice with three faults: a date before the open periods, a serial-tracked item
// without its number and a name that does not exist. Each OK is refused by the first fault
// in the checks' order alone (date, then serial numbers, then the name); mended one by one,
// the invoice is saved and posted at last; before, nothing is written and no reference
// number is taken.
TEST_F(TransactionSaveTest, TheFirstFaultInTheChecksOrderRefusesAlone) {
  gGlobal->SetBoolean(163, true);
  CTrnForm* w = NewItemInvoice({{"W100", "1"}});
  ASSERT_NE(w, nullptr);
  SetField16(*w->grid->Line(0), DetailFields::MoreFlags, kSerialLine);
  w->SetChecked(Item::kPost, true);
  Type(*w, Item::kDesc, "Three faults");
  Type(*w, Item::kName, "NOSUCH");
  const std::string date = w->GetTextString(Item::kDate);
  w->SetTextString(Item::kDate, "1/1/1990");
  const std::size_t before = TransactionCount();
  const auto sequence = [] {
    std::string counter;
    ReadReferenceSequence(RefCode("DI"), counter);
    return counter;
  };
  const std::string counter = sequence();
  const char* const kDateFault = "Date is out of range";
  const char* const kSerialFault = "Item requires a serial/batch number";
  const struct {
    const char* heard;                // "" a refusal without an alert
    std::function<void()> mend;       // the fault mended after this OK
  } steps[] = {
      {kDateFault, [&] { w->SetTextString(Item::kDate, date); }},
      {kSerialFault, [&] { SetField16(*w->grid->Line(0), DetailFields::MoreFlags, 0); }},  // no longer tracked
      {"", [&] { Type(*w, Item::kName, "ALPINE"); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(*step.heard ? step.heard : "the name");
    TheHeadlessUIPort().Reset();
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    EXPECT_FALSE(w->valid);
    EXPECT_EQ(TransactionCount(), before);
    EXPECT_EQ(sequence(), counter) << "a refused save took a number";
    for (const char* fault : {kDateFault, kSerialFault})
      EXPECT_EQ(AlertShown(fault), fault == step.heard) << fault << " " << testing::PrintToString(AlertTexts());
    step.mend();
  }
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_EQ(TransactionCount(), before + 1) << testing::PrintToString(AlertTexts());
  EXPECT_NE(sequence(), counter);
  EXPECT_EQ(TextOf(kTransactionTable, TransactionFields::Description, "Three faults", TransactionFields::NameCode),
            "ALPINE");
  gGlobal->SetBoolean(163, false);
  ExpectHealthy();
}

// With Auto Credit Hold, a debtor's posted invoices overdue by more than the preference's days
// are counted in the hold question: an invoice due exactly that many days ago is not. ALPINE
// is over its credit limit and owes INV1031 and INV1036, which have no due date of their own
// and are due from their dates, 57 and 10 days before the sample's today (31 January 2025).
TEST_F(TransactionSaveTest, TheHoldQuestionCountsTheInvoicesOverdueByMoreThanTheDays) {
  const std::int16_t older = 57, newer = 10;
  gGlobal->SetBoolean(kBooleanAutoCreditHold, true);
  const struct {
    std::int16_t days;
    const char* detail;
  } cases[] = {{std::int16_t(newer - 1), "This debtor has 2 overdue invoice(s) and will exceed its credit limit."},
               {newer, "This debtor has 1 overdue invoice(s) and will exceed its credit limit."},
               {older, "This invoice will put the debtor over its credit limit."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    gGlobal->SetShort(kShortCreditHoldGraceDays, c.days);
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(3);  // Cancel
    CTrnForm* w = NewItemInvoice({{"W100", "1"}});
    ASSERT_NE(w, nullptr);
    const std::size_t before = TransactionCount();
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    EXPECT_EQ(TransactionCount(), before);
    const std::vector<AlertRequest>& alerts = TheHeadlessUIPort().Alerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().message, "Put invoice on hold?");
    EXPECT_EQ(alerts.back().detail.rfind(c.detail, 0), 0u) << alerts.back().detail;
    Discard(*w);
  }
  gGlobal->SetBoolean(kBooleanAutoCreditHold, false);
}

TEST_F(TransactionSaveTest, AMakeJournalIsBalancedByTheItemMadeAtWhatItsPartsCost) {
  const double parts = StockOf("W100"), made = StockOf("W250");
  CTrnForm* w = StockJournal(1, {{"W100", "2"}, {"W150", "1"}});
  ASSERT_NE(w, nullptr);
  Type(*w, Item::kDesc, "Two W100 and a W150 made into a W250");
  w->SetTextString(Item::kProdCode, "W250");
  w->SetTextString(Item::kQty, "1");
  w->SetChecked(Item::kPost, true);
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const std::vector<StoredLine> lines = StoredLines("Two W100 and a W150 made into a W250");
  ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(AlertTexts());
  double partsCredit = 0, debits = 0, credits = 0;
  const StoredLine* made250 = nullptr;
  for (const StoredLine& line : lines) {
    debits += line.debit;
    credits += line.credit;
    if (line.item == "W250") made250 = &line;
    else partsCredit += line.credit;
  }
  ASSERT_NE(made250, nullptr);
  EXPECT_GT(partsCredit, 0);
  EXPECT_NEAR(made250->debit, partsCredit, 0.005);
  EXPECT_EQ(made250->quantity, 1);
  EXPECT_NEAR(made250->cost, partsCredit, 0.005) << "the cost of one made";
  EXPECT_EQ(made250->flags & kLineStockJournal, kLineStockJournal);
  EXPECT_NEAR(debits, credits, 0.005);
  EXPECT_NEAR(StockOf("W100"), parts - 2, 0.0001);
  EXPECT_NEAR(StockOf("W250"), made + 1, 0.0001);
  // The next new journal starts as a Make journal too.
  EXPECT_EQ(LastJournalKind(), 1);
  CTrnForm* next = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(next, nullptr);
  ws.RunUntilIdle();
  EXPECT_EQ(next->journalKind, 1);
  EXPECT_EQ(next->grid->columnSet, 196);
  Discard(*next);
  ExpectHealthy();
}

TEST_F(TransactionSaveTest, ATypedReferenceIsKeptAndTheSequenceFollowsItWhenTheDocumentSaysSo) {
  const auto save = [this](const char* reference, const char* description) {
    CTrnForm* w = NewItemInvoice({{"W100", "1"}});
    ASSERT_NE(w, nullptr);
    Type(*w, Item::kDesc, description);
    Type(*w, Item::kUserRef, reference);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
  };
  const auto referenceOf = [](const char* description) {
    return posting_records::ShortText(
        *posting_books::FindByText(kTransactionTable, TransactionFields::Description, description),
        TransactionFields::OurRef);
  };
  gGlobal->SetBoolean(55, true);  // the invoice numbers follow a typed one
  save("INV7000", "typed");
  EXPECT_EQ(referenceOf("typed"), "INV7000");
  save("", "next");
  EXPECT_EQ(referenceOf("next"), "INV7001");
  save("SPECIAL\\", "as typed");
  EXPECT_EQ(referenceOf("as typed"), "SPECIAL");
  gGlobal->SetBoolean(55, false);
  save("INV9000", "not followed");
  save("", "after");
  EXPECT_EQ(referenceOf("after"), "INV7002");
  ExpectHealthy();
}

TEST_F(TransactionSaveTest, APromptPaymentInvoiceStoresTheAmountThatPaysItEarly) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "DELTA");
  Type(*w, Item::kDesc, "Early payment terms");
  // Terms of the invoice's own (as the discount terms window sets them): 5% within 10 days.
  SetField32(w->Transaction(), TransactionFields::Flags,
             RawField32(w->Transaction(), TransactionFields::Flags) | 0x400000);
  SetField16(w->Transaction(), TransactionFields::PromptPaymentTerms, 10);
  float percent = 5;
  w->Transaction().SetField(TransactionFields::PromptPaymentDisc, &percent);
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "4000"));
  ASSERT_TRUE(Enter(*w, 0, 3, "100"));
  ASSERT_NE(RawField16(*w->grid->Line(0), DetailFields::Flags) & 0x40, 0) << "a sales line takes the discount";
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Early payment terms");
  ASSERT_EQ(stored->Selection()->Count(), 1);
  EXPECT_NEAR(stored->GetNumber(TransactionFields::PromptPaymentAmt), 115 - 115 * 0.05, 0.005);
  EXPECT_EQ(RawField32(*stored, TransactionFields::PromptPaymentDate),
            RawField32(*stored, TransactionFields::TransDate) + 10 * 86400)
      << "the terms run from the invoice's date once it came to an amount";
}

TEST_F(TransactionSaveTest, ALongNewTransactionAsksBeforeItIsDiscarded) {
  CTrnForm* w = OpenNewTransactionWindow(kTransJN);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  for (int row = 0; row < 5; ++row) Hit(*w, Item::kAdd);
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Discard
  w->CancelAndClose();
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertShown("Are you sure you want to discard this transaction?"));
  EXPECT_EQ(w->grid->rowCount, 5) << "the window stays open";
  TheHeadlessUIPort().QueueAnswer(1);  // Discard
  w->CancelAndClose();
  ws.RunUntilIdle();
}

TEST_F(TransactionSaveTest, ADateMonthsAheadOffersToOpenThePeriodsUpToIt) {
  CPeriods& periods = *CPeriods::Installed();
  const std::int16_t current = periods.Current();
  const Date1904 end = periods.EndDate(current);
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  auto* date = dynamic_cast<CXEditText*>(w->GetPane(Item::kDate));
  ASSERT_NE(date, nullptr);
  // Four months past the current period's end: "Open Periods" opens four.
  date->SetDate(end + 100 * 86400);
  date->changedSinceEntry = true;
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_TRUE(w->ValidateField(Item::kDate)) << testing::PrintToString(AlertTexts());
  EXPECT_TRUE(AlertShown("Open period(s) now?"));
  EXPECT_EQ(periods.Current(), periods.AddPeriods(current, 4));
  EXPECT_EQ(RawField16(w->Transaction(), TransactionFields::Period), std::uint16_t(periods.Current()));
  // Seven months past the new current period's end: nothing is offered and the date is refused.
  TheHeadlessUIPort().Reset();
  date->SetDate(periods.EndDate(periods.Current()) + 200 * 86400);
  date->changedSinceEntry = true;
  EXPECT_FALSE(w->ValidateField(Item::kDate));
  EXPECT_FALSE(AlertShown("Open period(s) now?"));
  EXPECT_TRUE(AlertShown("Date is out of range"));
  w->modified = false;
  w->CancelAndClose();
}

// A document whose current period ended before today (the sample with its fixed date
// cleared) and a one-off recurring copy of a sales invoice due in the next period, waiting for
// it: opening the period from the date makes the copy and says so among the reminders.
TEST_F(TransactionSaveTest, PeriodsOpenedFromTheDateMakeTheRecurringTransactionsTheyBringDue) {
  const recurring_test::StRealToday realToday;
  CPeriods& periods = *CPeriods::Installed();
  const std::int16_t current = periods.Current();
  const Date1904 due = periods.EndDate(current) + 14 * 86400;
  ASSERT_LT(due, DateToday());
  Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::Type, "DII");
  ASSERT_GT(invoice->Selection()->Count(), 0);
  ASSERT_TRUE(recurring_test::AddOneOffCopy(invoice->Selection()->CurrentSequenceNumber(), due));
  const std::int32_t before = recurring_test::TransactionsDated(due);

  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  auto* date = dynamic_cast<CXEditText*>(w->GetPane(Item::kDate));
  ASSERT_NE(date, nullptr);
  date->SetDate(due + 86400);
  date->changedSinceEntry = true;
  TheHeadlessUIPort().QueueAnswer(1);  // Open Periods
  EXPECT_TRUE(w->ValidateField(Item::kDate)) << testing::PrintToString(AlertTexts());
  EXPECT_EQ(periods.Current(), periods.AddPeriods(current, 1));
  EXPECT_EQ(recurring_test::TransactionsDated(due), before + 1) << "the recurring copy waiting for the period was not made";
  EXPECT_EQ(posting_books::FindByText(kMessageTable, MessageFields::Message, "1 recurring transaction created.")
                ->Selection()
                ->Count(),
            1);
  w->modified = false;
  w->CancelAndClose();
  ExpectHealthy();
}

TEST_F(TransactionSaveTest, ASaveKilledAtAnyWriteLeavesTheWholeTransactionOrNone) {
  const double w100 = StockOf("W100");
  ASSERT_TRUE(CloseDocument(true));
  const std::string pristine = books.folder + "/Pristine.brantovale";
  std::filesystem::copy_file(books.path, pristine);
  bool sawNone = false, sawWhole = false;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    std::filesystem::copy_file(pristine, books.path, std::filesystem::copy_options::overwrite_existing);
    RemoveJournalsOfEarlierRounds();
    const bool killed = SaveKilledAtWrite(n);
    ASSERT_TRUE(books.Open().opened);
    Owned<CRecord> saved =
        posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Killed while saving");
    const std::int32_t count = saved->Selection()->Count();
    ASSERT_LE(count, 1);
    if (count == 0) {
      sawNone = true;
      EXPECT_NEAR(StockOf("W100"), w100, 0.0001);
    } else {
      sawWhole = true;
      Owned<CSelection> lines(NewSelection(kDetailTable));
      lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                    std::intptr_t(saved->Selection()->CurrentSequenceNumber()));
      EXPECT_GE(lines->Count(), 4) << "two item lines and the lines that complete them";
      const bool posted = static_cast<CTransaction&>(*saved).IsPosted();
      EXPECT_NEAR(StockOf("W100"), posted ? w100 - 2 : w100, 0.0001);
    }
    ExpectHealthy();
    ASSERT_TRUE(CloseDocument(false));
    if (!killed || n > 400) break;
  }
  EXPECT_TRUE(sawNone);
  EXPECT_TRUE(sawWhole);
  ASSERT_TRUE(books.Open().opened);
}

// The order is saved in one database transaction and its deposit, the order's deposit
// amount and the link between them in another: a kill leaves no order, the order without a
// deposit, or both whole.
TEST_F(TransactionSaveTest, AnOrderDepositKilledAtAnyWriteLeavesTheDepositWholeOrNone) {
  ASSERT_NO_FATAL_FAILURE(banking_test::AddDepositsProduct(0x4));
  ASSERT_TRUE(CloseDocument(true));
  const std::string pristine = books.folder + "/Pristine.brantovale";
  std::filesystem::copy_file(books.path, pristine);
  const auto enter = [this]() -> CTrnForm* {
    CTrnForm* w = NewOrder(kTransSO, "DELTA", "Deposit killed", {{"W100", "2"}});
    if (!w) return nullptr;
    w->SetPopupItem(Item::kProcessSO, 3);
    Hit(*w, Item::kProcessSO);
    WhenFormOpens(kDepositForm, 9, [](CForm& form) {
      form.SetTextString(18, "DEPOSIT");
      form.SetFloat(4, 115);
      form.AdjustControls();
      Hit(form, 1);
    });
    return w;
  };
  bool sawNone = false, sawOrderAlone = false, sawWhole = false;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    std::filesystem::copy_file(pristine, books.path, std::filesystem::copy_options::overwrite_existing);
    RemoveJournalsOfEarlierRounds();
    const bool killed = SaveKilledAtWrite(n, enter);
    ASSERT_TRUE(books.Open().opened);
    Owned<CRecord> order = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Deposit killed");
    ASSERT_LE(order->Selection()->Count(), 1);
    if (order->Selection()->Count() == 0) {
      sawNone = true;
    } else {
      OwnedRecord deposit = NewRecordOnSelection(kTransactionTable);
      deposit->Selection()->Search(kSearchNew, TransactionFields::OriginatingOrderSeq, kRelationEqual,
                                   std::intptr_t(order->Selection()->CurrentSequenceNumber()));
      const double deposited = order->GetNumber(TransactionFields::OrderDeposit);
      if (deposit->Selection()->Count() == 0) {
        sawOrderAlone = true;
        EXPECT_NEAR(deposited, 0, 0.005);
      } else {
        sawWhole = true;
        ASSERT_EQ(deposit->Selection()->Count(), 1);
        ASSERT_TRUE(deposit->LoadAt(0));
        EXPECT_TRUE(static_cast<CTransaction&>(*deposit).IsPosted());
        EXPECT_NEAR(deposited, 115, 0.005);
      }
    }
    ExpectHealthy();
    ASSERT_TRUE(CloseDocument(false));
    if (!killed || n > 600) break;
  }
  EXPECT_TRUE(sawNone);
  EXPECT_TRUE(sawOrderAlone);
  EXPECT_TRUE(sawWhole);
  ASSERT_TRUE(books.Open().opened);
}

TEST_F(TransactionSaveTest, AnOrderSavedToShipWithAnInvoiceIsProcessedIntoAPostedInvoice) {
  CTrnForm* w = NewOrder(kTransSO, "DELTA", "Order shipped from its window", {{"FITTING", "2"}});
  ASSERT_NE(w, nullptr);
  constexpr std::int32_t kShipColumn = 3;
  ASSERT_TRUE(Enter(*w, 0, kShipColumn, "2"));
  constexpr std::int16_t kShipWithInvoice = 5;
  w->SetPopupItem(Item::kProcessSO, kShipWithInvoice);
  Hit(*w, Item::kProcessSO);
  // The Process Order window opens on the saved order and is accepted as it stands.
  WhenFormOpens(kSalesOrderProcessForm, 9, [](CForm& form) {
    form.AdjustControls();
    Hit(form, std::int16_t(form.defaultItem));
  });
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  // The order, complete, and the invoice made from it (which takes its description), posted.
  Owned<CRecord> both = posting_books::FindByText(kTransactionTable, TransactionFields::Description,
                                                  "Order shipped from its window");
  std::map<std::string, std::uint32_t> sequences;
  for (std::int32_t i = 0; i < both->Selection()->Count(); ++i) {
    ASSERT_TRUE(both->LoadAt(i));
    const std::string type = posting_records::ShortText(*both, TransactionFields::Type);
    sequences[type] = both->Selection()->CurrentSequenceNumber();
    if (type != "SOC") {
      EXPECT_TRUE(static_cast<CTransaction&>(*both).IsPosted()) << type;
      sequences["origin"] = RawField32(*both, TransactionFields::OriginatingOrderSeq);
    }
  }
  ASSERT_EQ(sequences.count("SOC"), 1u) << "shipped in full; " << testing::PrintToString(AlertTexts());
  EXPECT_EQ(sequences.count("DII") + sequences.count("DIC"), 1u);
  EXPECT_EQ(sequences["origin"], sequences["SOC"]) << "the invoice names its order";
  ExpectHealthy();
}

// Post turned on over a stored, unposted transaction is a reason to save: OK posts it.
TEST_F(TransactionSaveTest, PostTurnedOnOverAStoredTransactionPostsItOnOK) {
  CTrnForm* w = NewItemInvoice({{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  Type(*w, Item::kDesc, "Posted later");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Posted later");
  ASSERT_EQ(saved->Selection()->Count(), 1);
  ASSERT_FALSE(static_cast<CTransaction&>(*saved).IsPosted());
  CTrnForm* again = OpenRef(posting_records::ShortText(*saved, TransactionFields::OurRef));
  ASSERT_NE(again, nullptr);
  again->SetChecked(Item::kPost, true);
  Hit(*again, Item::kPost);
  Hit(*again, Item::kOK);
  ws.RunUntilIdle();
  saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Posted later");
  EXPECT_TRUE(static_cast<CTransaction&>(*saved).IsPosted());
  ExpectHealthy();
}

// A stored transaction whose record would be written under another number than the one it
// was read with ends the program before its lines are written: reopened, the document has
// it as it was.
TEST_F(TransactionSaveTest, AStoredTransactionWrittenUnderAnotherNumberEndsTheProgramAndKeepsWhatWasStored) {
  CTrnForm* w = NewItemInvoice({{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  Type(*w, Item::kDesc, "Stored once");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const std::vector<StoredLine> stored = StoredLines("Stored once");
  ASSERT_FALSE(stored.empty());
  Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Stored once");
  const std::string reference = posting_records::ShortText(*saved, TransactionFields::OurRef);
  saved.reset();
  ASSERT_TRUE(CloseDocument(true));
  ForkReady();
  const pid_t child = fork();
  if (child == 0) {
    SetFatalExitHook(nullptr);  // the program's end, not the tests' exception
    if (!books.Open().opened) _exit(0);
    CTrnForm* again = OpenRef(reference);
    if (!again) _exit(0);
    Type(*again, Item::kDesc, "Written elsewhere");
    again->loadedSequence += 1000;
    Hit(*again, Item::kOK);
    _exit(0);  // the save went on
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  ASSERT_TRUE(books.Open().opened);
  EXPECT_EQ(StoredLines("Stored once").size(), stored.size());
  EXPECT_TRUE(StoredLines("Written elsewhere").empty());
  ExpectHealthy();
}

// A stock transfer saved with Post on is posted only for a user with "Stock Transfer
// Posting": without it the user is told, and the journal is saved unposted.
TEST_F(TransactionSaveTest, AStockTransferIsPostedOnlyWithItsPrivilege) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "missing");
    const std::string description = held ? "Transferred and posted" : "Transferred, not posted";
    CTrnForm* w = StockJournal(6, {{"W100", "1"}});
    ASSERT_NE(w, nullptr);
    Type(*w, Item::kDesc, description);
    Type(*w, Item::kWriteOffAccount, "6000");
    w->SetChecked(Item::kPost, true);
    Hit(*w, Item::kPost);
    TheHeadlessUIPort().Reset();
    held ? HoldAllPrivilegesBut(0) : HoldAllPrivilegesBut(136);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    DropPrivileges();
    bool told = false;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      told = told || alert.detail == "You do not have privileges for \"Stock Transfer Posting\"";
    EXPECT_EQ(told, !held);
    Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, description);
    ASSERT_EQ(saved->Selection()->Count(), 1) << testing::PrintToString(AlertTexts());
    EXPECT_EQ(static_cast<CTransaction&>(*saved).IsPosted(), held);
  }
  ExpectHealthy();
}

}  // namespace

// The Statement Coding window on the headless host over the sample (statement bank BANK1,
// default income 4400 and expense 6400; today 31 January 2025): Command > Load Bank
// Statement... opens it, Load Statement... asks for the file and reads a QIF or an OFX
// statement into its lines, which are coded in the list (an account typed, a line split,
// a line skipped) and accepted: the receipts and payments are written and the bank's
// balance as GetBalance shows it moves by the statement's net (golden picture of the coded
// statement). Refused: a malformed file (nothing loaded), a line left without an account
// (nothing created, the window stays), and lines the books already hold (skipped the next
// time). The books balance and diagnose clean afterwards.
#include "banking/statement_coding_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/record_rewrite.h"
#include "app/command_dispatch.h"
#include "app/document_commands.h"
#include "dialogs/apply_overpayment_window.h"
#include "dialogs/entry_pane.h"
#include "dialogs/sample_books_test_util.h"
#include "banking/statement_window_test_fixture.h"
#include "controls/popup.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "import/statement_accept.h"
#include "import/statement_import.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "server/distributed_lock.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "shell/evaluate_command.h"
#include "storage/plugin_folders.h"
#include "dialogs/recurring_test_util.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/drop_target.h"

namespace {

// Item numbers of the form the window is built from, as GetPane, GetTextString, SetDate and Hit
// take them. Nothing ties these values to the form at compile time, so a renumbered form item
// needs the same change here.
enum : std::int16_t {
  M_FORMAT = 22, E_FROM = 3, B_LOAD = 5, E_TO = 10, T_INDESC = 12, E_EXACCT = 14, T_EXDESC = 15, B_ACCEPT = 16, T_IGNORE = 19
};

using Books = banking_test::SampleBooksTest;

// Three January lines: a receipt, a power bill and a supplies bill.
constexpr const char* kQIF = banking_test::kJanuaryStatement;

// Three bank lines in the SGML form of OFX, where the leaf elements have no closing tags. The sign
// of TRNAMT tells money in from money out, and CHECKNUM comes back as the list's reference and
// NAME as its to/from text. All three lines net to 500.00 - 75.50 - 40.00 = 384.50.
constexpr char kOFX[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\r\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20250121<TRNAMT>500.00<FITID>1<CHECKNUM>SO-201<NAME>Bayside Cafe<MEMO>Cash sale</STMTTRN>\r\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250123<TRNAMT>-75.50<FITID>2<CHECKNUM>SO-202<NAME>Bank<MEMO>Fees</STMTTRN>\r\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250125<TRNAMT>-40.00<FITID>3<CHECKNUM>SO-203<NAME>Courier<MEMO>Freight</STMTTRN>\r\n"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

// Adds to the shared statement fixture what these tests ask of the books: list editing that obeys
// the list's own checks, posting by reference, the bank balance, alert lookup and the closing
// balance check. The helpers that need a period read the period member, so a test that opens
// periods must refresh it before it uses them.
class StatementCodingWindowTest : public banking_test::StatementWindowTest {
 protected:
  // A failed ASSERT in the base SetUp returns from that function only, so the fatal state is
  // tested here before the installed periods are used.
  void SetUp() override {
    StatementWindowTest::SetUp();
    if (HasFatalFailure()) return;
    period = CPeriods::Installed()->Current();
  }
  // The window goes first, while the base fixture's books are still there. The plug-in folders and
  // their environment variable are process-wide, so they are put back after every test, or the
  // importer test's folder would show up in later ones.
  void TearDown() override {
    CloseWindow();
    ResetPlugInFolders();
    unsetenv(kStandardPlugInsLocationVariable);
    StatementWindowTest::TearDown();
  }

  // Typing into a cell of the list and leaving it.
  static bool Enter(CQIFList& list, std::int32_t row, std::int32_t column, const std::string& text) {
    // Cells are addressed as {column, row}, while SetText and GetText take the row first. When the
    // cell is locked or the text is refused, SetText is not reached, so a false result means that
    // nothing was entered.
    if (!list.IsCellEditable({column, row}) || !list.ValidateCell({column, row}, text)) return false;
    list.SetText(row, column, text);
    return true;
  }
  static std::vector<std::string> Modes(CQIFList& list) {
    std::vector<std::string> modes;
    for (std::int32_t row = 0; row < std::int32_t(list.Rows().size()); ++row) modes.push_back(list.ModeText(row));
    return modes;
  }
  // Posts the transactions of the references, as Command > Post Transactions... does.
  static void Post(const std::vector<std::string>& references) {
    // The first reference starts a new selection and each later one is added to it, so a single
    // posting run covers them all.
    Owned<CSelection> made(NewSelection(kTransactionTable));
    for (std::size_t i = 0; i < references.size(); ++i)
      SearchText(*made, i == 0 ? kSearchNew : kSearchAdd, TransactionFields::OurRef, references[i]);
    // A reference that finds no transaction leaves the count short and stops here, before anything
    // is posted. The failure ends only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(made->Count(), std::int32_t(references.size()));
    ASSERT_TRUE(PostSelectedTransactions(*made, kPostSilently, -1));
  }
  // The script's GetBalance of the bank's ledger in the current period.
  double BankBalance() const {
    // The balance is read through the script function rather than from the account record, so the
    // tests compare the figure a script would see. The search text sits in backquotes inside the
    // double-quoted argument.
    const EvaluationReply reply = EvaluateForReply("GetBalance(\"Concat = `BANK1-`\", " + std::to_string(period) + ")");
    EXPECT_TRUE(reply.success) << reply.text;
    // atof stops at the first character that cannot belong to a number, so this relies on the
    // reply being a plain figure without thousands separators.
    return std::atof(reply.text.c_str());
  }
  static std::int32_t Transactions() { return banking_test::CountAll(kTransactionTable); }
  // Looks for a part of the text in every alert the headless port holds, not just the latest.
  // Where an earlier alert could match as well, the test calls Reset on the port first.
  bool AlertShown(const std::string& message) const {
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      if (alert.message.find(message) != std::string::npos) return true;
    return false;
  }
  void ExpectBooksBalance() const {
    // The trial balance must come to zero within half a cent. It is taken for the period member,
    // which has to be the period the test's transactions ended up in.
    EXPECT_NEAR(posting_books::TrialBalance(period), 0, 0.005);
    Books::ExpectDiagnosticsClean();
  }
  // The frame's picture, in which the window lies.
  void ExpectPicture(const std::string& name) {
    // Pending work is run first, so that the picture is taken of a window that has settled.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(frame);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, name, "banking");
  }

  // The current period as SetUp found it. Opening periods moves the current period on, and tests
  // that do so assign this again before checking the books.
  std::int16_t period = 0;
};

TEST_F(StatementCodingWindowTest, TheMenuOpensTheWindowReadyToLoad) {
  ASSERT_TRUE(DispatchAppCommand(kLoadBankStatementCommand).ran);
  ws.RunUntilIdle();
  CQIFForm* form = LastStatementCodingWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Lines()->Rows().empty());
  EXPECT_FALSE(form->GetPane(B_ACCEPT)->active) << "nothing to accept yet";
  EXPECT_TRUE(form->GetPane(B_LOAD)->active) << "both default accounts are set";
  EXPECT_EQ(form->GetTextString(T_INDESC), "Interest Received");
  EXPECT_EQ(form->GetTextString(T_EXDESC), "Bank Fees");
  EXPECT_EQ(form->GetDate(E_TO), DateToday());
  ExpectPicture("statement_coding_empty");  // the display test lines its window up with it
  // Without both default accounts nothing can be loaded.
  form->SetTextString(E_EXACCT, "");
  // Setting the text from code is followed by no event loop pass here, so the controls are brought
  // up to date by hand before Load is checked.
  form->AdjustControls();
  EXPECT_FALSE(form->GetPane(B_LOAD)->active);
}

// Follows a statement from file to ledger: load, code, split, accept, post. Four rows of coding
// become three transactions, because the two parts of the supplies bill belong to one payment.
TEST_F(StatementCodingWindowTest, AQIFStatementCodedInTheListIsAcceptedAndMovesTheBank) {
  const double before = BankBalance();
  const std::int32_t count = Transactions();
  CQIFForm& form = OpenAndLoad(Write("january.qif", kQIF));
  CQIFList& list = *form.Lines();
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(Modes(list), (std::vector<std::string>{"Default", "Default", "Default"}));
  EXPECT_EQ(list.GetText(0, kColReceived), "1,150.00");
  EXPECT_EQ(list.GetText(1, kColPaid), "230.00");
  EXPECT_EQ(list.GetText(1, kColAccount), "6400");
  EXPECT_TRUE(form.GetPane(B_ACCEPT)->active);

  // The power bill to Power; the supplies bill split 60 / 40 with the rent.
  ASSERT_TRUE(Enter(list, 1, kColAccount, "6200"));
  EXPECT_EQ(list.ModeText(1), "Manual");
  EXPECT_FALSE(list.GetText(1, kColAccountName).empty());
  // Typing less than the line's amount splits it: 100.00 becomes 60.00 here, and a new row below
  // takes the other 40.00 with no account, which must be given before Accept.
  ASSERT_TRUE(Enter(list, 2, kColLineAmount, "60.00"));
  ASSERT_EQ(list.Rows().size(), 4u) << "a line for the rest";
  EXPECT_EQ(list.GetText(3, kColLineAmount), "40.00");
  EXPECT_EQ(list.GetText(3, kColAccount), "");
  EXPECT_EQ(list.GetText(3, kColToFrom), "") << "a split line shows only its coding";
  ASSERT_TRUE(Enter(list, 3, kColAccount, "6000"));
  EXPECT_FALSE(Enter(list, 0, kColAccount, "NOSUCH")) << "an account the books lack";
  ExpectPicture("statement_coding");

  Hit(form, B_ACCEPT);
  ws.RunUntilIdle();
  EXPECT_EQ(LastStatementCodingWindow(), nullptr) << "the window closes after Accept";
  // Three and not four: the split rows 2 and 3 are written as the single transaction ST-103.
  EXPECT_EQ(Transactions(), count + 3);
  EXPECT_NEAR(BankBalance(), before, 0.005) << "written, not posted";
  ASSERT_NO_FATAL_FAILURE(Post({"ST-101", "ST-102", "ST-103"}));
  // Only posting moves the ledger balance, here by 1,150.00 - 230.00 - 100.00 = 820.00. The split
  // bill counts with its full 100.00, whatever accounts it was divided between.
  EXPECT_NEAR(BankBalance() - before, 1150.00 - 230.00 - 100.00, 0.005);
  const std::int32_t power = Books::TransactionByRef("ST-102");
  EXPECT_EQ(Books::Text(kTransactionTable, power, TransactionFields::Type), "CP");
  EXPECT_EQ(Books::Text(kTransactionTable, power, TransactionFields::ToFrom), "Powerco");
  EXPECT_EQ(Books::Text(kTransactionTable, Books::TransactionByRef("ST-101"), TransactionFields::Flag), "?")
      << "still on the default account";
  OwnedRecord bank = FindRecordByText(kAccountTable, AccountFields::Code, "BANK1");
  ASSERT_TRUE(bank);
  // The field holds the date from which the next statement is to start, not the date of the last
  // line: the last line here is of 24 January, so 25 January is stored.
  EXPECT_EQ(RawField32(*bank, AccountFields::LastStatementImport), MakeDate(25, 1, 2025))
      << "the next statement starts the day after the last line";
  EXPECT_EQ(bank->GetFieldString(AccountFields::ImportFormat), "QIF/QBO/O") << "the source, in 9 bytes";
  ExpectBooksBalance();
}

TEST_F(StatementCodingWindowTest, AnOFXStatementWithASkippedLineCreatesTheOthers) {
  const double before = BankBalance();
  const std::int32_t count = Transactions();
  CQIFForm& form = OpenAndLoad(Write("january.ofx", kOFX));
  CQIFList& list = *form.Lines();
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.GetText(1, kColToFrom), "Bank");
  EXPECT_EQ(list.GetText(1, kColReference), "SO-202");
  // Skipping keeps the row in the list but blanks its amount and locks its account cell, so the
  // row stays visible while no transaction comes from it.
  list.ToggleSkip(2);
  EXPECT_EQ(list.ModeText(2), "Skip");
  EXPECT_EQ(list.GetText(2, kColLineAmount), "");
  EXPECT_FALSE(list.IsCellEditable({kColAccount, 2}));
  ASSERT_TRUE(Enter(list, 1, kColAccount, "6600"));

  ASSERT_TRUE(form.AcceptStatement());
  EXPECT_EQ(Transactions(), count + 2);
  EXPECT_EQ(Books::TransactionByRef("SO-203"), 0) << "skipped";
  ASSERT_NO_FATAL_FAILURE(Post({"SO-201", "SO-202"}));
  // The skipped 40.00 is missing from the movement: 500.00 - 75.50 = 424.50.
  EXPECT_NEAR(BankBalance() - before, 500.00 - 75.50, 0.005);
  ExpectBooksBalance();
}

// Another window or import of this program allocating to the same invoices.
struct OtherHolder : MDistributedLock {};

// Covers a line coded to a name instead of an account. The list then fills in invoices to pay, and
// Accept has to hold the locks on those invoices before it creates anything, so an invoice held
// elsewhere stops the whole statement.
TEST_F(StatementCodingWindowTest, AReceiptCodedToACustomerPaysTheInvoicesChosenOnceTheyAreFree) {
  const std::int32_t invoice = Books::TransactionByRef("INV1015");
  ASSERT_NE(invoice, 0);
  const double paid = Books::Number(kTransactionTable, invoice, TransactionFields::AmtPaid);
  const std::string qif = "!Type:Bank\nD2025-01-27\nT1,000.00\nNDD-77\nPEdgewater Marine\nMPart payment\n^\n";
  CQIFForm& form = OpenAndLoad(Write("edge.qif", qif));
  CQIFList& list = *form.Lines();
  ASSERT_EQ(list.Rows().size(), 1u);
  // The sign of the amount decides which names fit. This line is money in, so a supplier's code is
  // refused and a customer's is taken.
  EXPECT_FALSE(Enter(list, 0, kColName, "KIWIMET")) << "a supplier does not pay money in";
  ASSERT_TRUE(Enter(list, 0, kColName, "EDGE"));
  // With the customer's name entered the row counts as a payment: its account cell lists invoice
  // references, the account name stays empty and the amount can no longer be split by typing.
  ASSERT_TRUE(list.Rows()[0].payment);
  EXPECT_EQ(list.GetText(0, kColAccount), "INV1015") << "the oldest invoice still owing";
  EXPECT_EQ(list.GetText(0, kColAccountName), "");
  EXPECT_FALSE(list.IsCellEditable({kColLineAmount, 0})) << "the whole amount pays the invoice";

  OtherHolder other;
  // Takes the lock on the invoice under a second holder, so that the Accept below meets an invoice
  // that is in use.
  ASSERT_TRUE(other.LockTransaction(std::uint32_t(invoice)));
  const std::int32_t count = Transactions();
  EXPECT_FALSE(form.AcceptStatement());
  EXPECT_TRUE(AlertShown("An invoice you are attempting to pay is already locked/in-use"));
  EXPECT_EQ(Transactions(), count);
  // Without this release the second Accept further down would be refused like the first.
  other.ReleaseAll();

  // A click on the invoices chooses others: 400.00 on INV1015 and 600.00 on the next one.
  std::string next;
  // The handler is set up before ChooseInvoices is called, because the chooser opens and is
  // answered inside that call. It stores the second invoice's reference in next, which the checks
  // after the call need.
  WhenFormOpens(kApplyOverpaymentForm, 8, [&next](CForm& chooser) {
    auto& grid = dynamic_cast<CEntryPane&>(*dynamic_cast<CEdList&>(*chooser.GetPane(8)).list);
    ASSERT_GE(grid.rowCount, 2);
    EXPECT_EQ(grid.GetText(0, CEntryPane::kInvoice), "INV1015");
    EXPECT_EQ(grid.GetText(0, CEntryPane::kPay), "1,000.00") << "what the line pays now";
    // The two payments must make up the whole line: 400.00 here and 600.00 on the next row give
    // the 1,000.00 received.
    grid.SetText(0, CEntryPane::kPay, "400.00");
    next = grid.GetText(1, CEntryPane::kInvoice);
    grid.SetText(1, CEntryPane::kPay, "600.00");
    Hit(chooser, 9);  // OK
  });
  ASSERT_TRUE(list.ChooseInvoices(0));
  EXPECT_EQ(list.GetText(0, kColAccount), "INV1015, " + next);
  const std::int32_t later = Books::TransactionByRef(next);
  // Read before Accept, so that the 600.00 can be checked as an increase over whatever had been
  // paid on this invoice already.
  const double laterPaid = Books::Number(kTransactionTable, later, TransactionFields::AmtPaid);

  ASSERT_TRUE(form.AcceptStatement());
  const std::int32_t receipt = Books::TransactionByRef("DD-77");
  EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::Type), "CRD");
  EXPECT_EQ(Books::Text(kTransactionTable, receipt, TransactionFields::NameCode), "EDGE");
  EXPECT_NEAR(Books::Number(kTransactionTable, invoice, TransactionFields::AmtPaid), paid + 400.00, 0.005);
  EXPECT_NEAR(Books::Number(kTransactionTable, later, TransactionFields::AmtPaid), laterPaid + 600.00, 0.005);
  ExpectBooksBalance();
}

// The first entry of the bad file is well formed and only the second has an impossible date and
// amount. The list must still stay empty, because a file is taken whole or not at all.
TEST_F(StatementCodingWindowTest, AMalformedFileSaysSoAndLoadsNothing) {
  const std::string bad = "!Type:Bank\r\nD2025-01-20\r\nT1,150.00\r\n^\r\nD99/99/2025\r\nTlots\r\n^\r\n";
  CQIFForm& form = OpenAndLoad(Write("bad.qif", bad));
  EXPECT_TRUE(form.Lines()->Rows().empty());
  EXPECT_TRUE(AlertShown("nothing was loaded"));
  EXPECT_FALSE(form.GetPane(B_ACCEPT)->active);
  // Clears the alerts of the first file. Otherwise the last check would be met by the earlier
  // message even if the second file raised none.
  TheHeadlessUIPort().Reset();
  // Answer() supplies the path the Open dialog returns, so it must be set before Load is hit. The
  // file has the right extension but holds no statement, which shows that the content is judged
  // too.
  Answer() = Write("notes.qif", "just some notes\n");
  Hit(form, B_LOAD);
  EXPECT_TRUE(form.Lines()->Rows().empty());
  EXPECT_TRUE(AlertShown("nothing was loaded"));
}

TEST_F(StatementCodingWindowTest, ALineWithoutAnAccountStopsAcceptAndCreatesNothing) {
  const std::int32_t count = Transactions();
  CQIFForm& form = OpenAndLoad(Write("january.qif", kQIF));
  CQIFList& list = *form.Lines();
  // Lowers the 230.00 bill to 200.00. The remaining 30.00 becomes row 2, and the supplies bill
  // moves down from row 2 to row 3.
  ASSERT_TRUE(Enter(list, 1, kColLineAmount, "200.00"));
  ASSERT_EQ(list.Rows().size(), 4u);
  EXPECT_FALSE(form.AcceptStatement()) << "the split line of 30.00 has no account";
  EXPECT_TRUE(AlertShown("Bad account."));
  // The error mark lands on the split row that lacks the account, not on the first row of its
  // statement line.
  EXPECT_TRUE(list.Rows()[2].error);
  EXPECT_EQ(Transactions(), count);
  EXPECT_EQ(LastStatementCodingWindow(), &form) << "the window stays for the line to be coded";
  // The delete-line command gives the amount back to the line above, which then balances.
  list.currentCell = {kColLineAmount, 2};
  // Acts on the row of currentCell, so that has to be set first. Deleting the split row returns
  // its 30.00 to the row above, 200.00 + 30.00 = 230.00, and no uncoded row is left to stop
  // Accept.
  list.DoCommand(kDeleteLineCommand);
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.GetText(1, kColLineAmount), "230.00");
  ASSERT_TRUE(form.AcceptStatement());
  EXPECT_EQ(Transactions(), count + 3);
  ExpectBooksBalance();
}

// Two separate guards keep a statement from being entered twice: the remembered start date leaves
// its lines out, and when the user widens the range the lines arrive marked Skip.
TEST_F(StatementCodingWindowTest, LinesTheBooksAlreadyHoldAreSkippedTheSecondTime) {
  ASSERT_TRUE(OpenAndLoad(Write("january.qif", kQIF)).AcceptStatement());
  const std::int32_t count = Transactions();
  // Taken after the first Accept, so any difference found at the end could come only from the
  // second one.
  const double before = BankBalance();
  CQIFForm& again = OpenAndLoad(Write("again.qif", kQIF));
  // The date range now starts the day after the statement accepted.
  EXPECT_EQ(again.GetDate(E_FROM), MakeDate(25, 1, 2025));
  EXPECT_TRUE(again.Lines()->Rows().empty());
  EXPECT_EQ(again.GetTextString(T_IGNORE), "Ignored 3 transactions outside of requested date range");
  // Moves the start back before the first line, which defeats the date guard on purpose and leaves
  // only the recognition of lines the books already hold.
  again.SetDate(E_FROM, MakeDate(1, 1, 2025));
  Hit(again, B_LOAD);
  CQIFList& list = *again.Lines();
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(Modes(list), (std::vector<std::string>{"Skip", "Skip", "Skip"}));
  // Accept succeeds although every row is skipped; it just has nothing to create.
  ASSERT_TRUE(again.AcceptStatement());
  EXPECT_EQ(Transactions(), count) << "nothing created twice";
  EXPECT_NEAR(BankBalance(), before, 0.005);
  ExpectBooksBalance();
}

TEST_F(StatementCodingWindowTest, TheDateRangeLeavesOutLinesAndCountsThem) {
  CQIFForm& form = OpenAndLoad(Write("january.qif", kQIF));
  form.SetDate(E_FROM, MakeDate(21, 1, 2025));
  form.SetDate(E_TO, MakeDate(23, 1, 2025));
  // Queued before the load for the question about replacing the three lines already in the list.
  TheHeadlessUIPort().QueueAnswer(1);
  Hit(form, B_LOAD);
  // Only the power bill lies between 21 and 23 January. The other two lines are counted in the
  // message rather than listed as skipped rows.
  ASSERT_EQ(form.Lines()->Rows().size(), 1u);
  EXPECT_EQ(form.Lines()->Rows()[0].reference, "ST-102");
  EXPECT_EQ(form.GetTextString(T_IGNORE), "Ignored 2 transactions outside of requested date range");
}

TEST_F(StatementCodingWindowTest, AStatementFileDroppedOnTheWindowIsLoaded) {
  ASSERT_TRUE(DispatchAppCommand(kLoadBankStatementCommand).ran);
  CQIFForm& form = *LastStatementCodingWindow();
  CDropTarget target(&form, form.window->hwnd);
  DropData two;
  two.files = {Write("a.qif", kQIF), Write("b.qif", kQIF)};
  // DROPEFFECT_NONE tells the drag source that a drop here would do nothing. Both files would be
  // acceptable singly, so it is their number that is refused.
  EXPECT_EQ(target.DragEnter(two, {20, 20}, 0), DROPEFFECT_NONE) << "one file at a time";
  target.DragLeave();
  DropData picture;
  picture.files = {Write("logo.png", "not a statement")};
  EXPECT_EQ(target.DragEnter(picture, {20, 20}, 0), DROPEFFECT_NONE);
  // Each refused drag is ended before the next begins, so every DragEnter starts from a fresh
  // state.
  target.DragLeave();
  DropData statement;
  statement.files = {Write("dropped.ofx", kOFX)};
  // An accepted drag must come before Drop, just as the system delivers them. The assertion stops
  // the test here if the file is not taken.
  ASSERT_NE(target.DragEnter(statement, {20, 20}, 0), DROPEFFECT_NONE);
  target.Drop(statement, {20, 20}, 0);
  EXPECT_EQ(form.Lines()->Rows().size(), 3u);
}

TEST_F(StatementCodingWindowTest, FileOpenOfAStatementOpensTheWindowLoaded) {
  // No Load button is involved: the general open command recognizes the statement by its extension
  // and hands it to a new window. The qfx file holds the same text as the ofx one, and the same
  // reader takes it.
  ASSERT_TRUE(OpenDocumentCommand(Write("opened.qfx", kOFX)));
  CQIFForm* form = LastStatementCodingWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Lines()->Rows().size(), 3u);
  EXPECT_TRUE(form->GetPane(B_ACCEPT)->active);
}

TEST_F(StatementCodingWindowTest, DiscardAsksOnlyAboutCodingTheUserDid) {
  CQIFForm& form = OpenAndLoad(Write("january.qif", kQIF));
  // Drops any alerts raised while loading, so that the question found below comes from the cancel.
  TheHeadlessUIPort().Reset();
  ASSERT_TRUE(Enter(*form.Lines(), 1, kColAccount, "6200"));
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Discard
  form.CancelAndClose();
  EXPECT_TRUE(AlertShown("Are you sure you want to discard this statement?"));
  ASSERT_EQ(LastStatementCodingWindow(), &form) << "kept open";
  // Putting the default account back leaves no coding that could be lost, so the second cancel
  // closes at once. Having typed something earlier is not enough to bring up the question.
  ASSERT_TRUE(Enter(*form.Lines(), 1, kColAccount, "6400"));  // back to the default
  TheHeadlessUIPort().Reset();
  form.CancelAndClose();
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "nothing of the user's is lost";
  EXPECT_EQ(LastStatementCodingWindow(), nullptr);
}

// The same file is loaded twice. With the periods refused its line is still listed but Accept
// stays off; with the periods opened Accept comes on and the line can be written.
TEST_F(StatementCodingWindowTest, LinesAfterTheCurrentPeriodWaitForItsPeriodsToOpen) {
  const CPeriods& periods = *CPeriods::Installed();
  const Date1904 end = periods.EndDate(periods.Current());
  const std::string qif = "!Type:Bank\nD2025-02-10\nT-45.00\nNFEB-1\nPBank\nMFees\n^\n";
  EXPECT_TRUE(DispatchAppCommand(kLoadBankStatementCommand).ran);
  CQIFForm& form = *LastStatementCodingWindow();
  // The end of the range starts out as today, 31 January, so a line of 10 February would be left
  // out and the question about periods would never come up.
  form.SetDate(E_TO, MakeDate(28, 2, 2025));
  Answer() = Write("february.qif", qif);
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Open
  Hit(form, B_LOAD);
  EXPECT_TRUE(AlertShown("Open new periods to allow these transactions to be imported?"));
  ASSERT_EQ(form.Lines()->Rows().size(), 1u);
  EXPECT_FALSE(form.GetPane(B_ACCEPT)->active) << "the line lies after the current period";
  EXPECT_EQ(periods.EndDate(periods.Current()), end);
  // Answers are used in the order in which the questions come: first the one about the line still
  // in the list, then the one about the periods.
  TheHeadlessUIPort().QueueAnswer(1);  // Discard the lines loaded
  TheHeadlessUIPort().QueueAnswer(1);  // Open Periods
  Hit(form, B_LOAD);
  EXPECT_GE(periods.EndDate(periods.Current()), MakeDate(10, 2, 2025)) << "February is open";
  EXPECT_TRUE(form.GetPane(B_ACCEPT)->active);
  ASSERT_TRUE(form.AcceptStatement());
  EXPECT_NE(Books::TransactionByRef("FEB-1"), 0);
  // February is now the current period, and the trial balance has to cover the transaction just
  // accepted there.
  period = periods.Current();
  ExpectBooksBalance();
}

// With today long after the current period, a copy of an invoice waits for February: the
// periods the statement's lines open make it.
TEST_F(StatementCodingWindowTest, PeriodsOpenedForTheLinesMakeTheRecurringTransactionsTheyBringDue) {
  const recurring_test::StRealToday realToday;
  const CPeriods& periods = *CPeriods::Installed();
  const Date1904 due = MakeDate(5, 2, 2025);
  // The due date must still lie beyond the open periods, otherwise the copy could be made before
  // the statement is loaded and the count below would prove nothing.
  ASSERT_GT(due, periods.EndDate(periods.Current()));
  Owned<CRecord> invoice = posting_books::FindByText(kTransactionTable, TransactionFields::Type, "DII");
  ASSERT_TRUE(recurring_test::AddOneOffCopy(invoice->Selection()->CurrentSequenceNumber(), due));
  const std::int32_t before = recurring_test::TransactionsDated(due);
  EXPECT_TRUE(DispatchAppCommand(kLoadBankStatementCommand).ran);
  CQIFForm& form = *LastStatementCodingWindow();
  form.SetDate(E_TO, MakeDate(28, 2, 2025));
  Answer() = Write("february.qif", "!Type:Bank\nD2025-02-10\nT-45.00\nNFEB-1\nPBank\nMFees\n^\n");
  TheHeadlessUIPort().QueueAnswer(1);  // Open Periods
  Hit(form, B_LOAD);
  EXPECT_TRUE(form.GetPane(B_ACCEPT)->active);
  // Exactly one more transaction carries the due date. The statement's own line cannot account for
  // it, being dated 10 February and not yet accepted.
  EXPECT_EQ(recurring_test::TransactionsDated(due), before + 1) << "the recurring copy waiting for February";
  period = periods.Current();
  ExpectBooksBalance();
  form.CancelAndClose();
}

TEST_F(StatementCodingWindowTest, ApplyNamedAllocationCodesTheLineByTheMatchingRule) {
  // The sample's rule "Telecom": 80% telephone, the rest office supplies.
  const std::string qif = "!Type:Bank\nD2025-01-26\nT-100.00\nNTC-1\nPTelecom NZ\nMPhone\n^\n"
                          "D2025-01-27\nT-10.00\nNTC-2\nPCorner Dairy\nMMilk\n^\n";
  CQIFForm& form = OpenAndLoad(Write("telecom.qif", qif));
  CQIFList& list = *form.Lines();
  // Two statement lines give three rows, since the rule splits the telephone bill while it is
  // being read. The dairy line matches no rule and ends up as row 2.
  ASSERT_EQ(list.Rows().size(), 3u) << "read coded by the rule";
  EXPECT_EQ(list.ModeText(0), "Auto");
  list.currentCell = {kColLineAmount, 1};
  list.DoCommand(kDeleteLineCommand);  // the user folds the split back
  ASSERT_TRUE(Enter(list, 0, kColAccount, "6000"));
  EXPECT_EQ(list.ModeText(0), "Manual");
  // The command works on the current row, which must be the telephone bill again after the edits
  // above.
  list.currentCell = {kColAccount, 0};
  form.DoCommand(kApplyNamedAllocationCommand);
  // Applying the rule replaces the manual coding and rebuilds the split: 80% of 100.00 is 80.00 on
  // 6300, and what is left, 20.00, goes to 6600.
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.ModeText(0), "Auto");
  EXPECT_EQ(list.GetText(0, kColAccount) + " " + list.GetText(0, kColLineAmount) + ", " + list.GetText(1, kColAccount) +
                " " + list.GetText(1, kColLineAmount),
            "6300 80.00, 6600 20.00");
  list.currentCell = {kColAccount, 2};
  form.DoCommand(kApplyNamedAllocationCommand);
  // Item 24 shows the window's message. When no rule matches, the line keeps the coding it had.
  EXPECT_EQ(form.GetTextString(24), "No matching auto-allocation rule was found.");
  EXPECT_EQ(list.ModeText(2), "Default");
}

TEST_F(StatementCodingWindowTest, AStatementOverTenThousandLinesKeepsTheFirstAndSaysSo) {
  std::string qif = "!Type:Bank\n";
  // Three entries more than the limit, each with its own reference, so that the last row tells
  // which ones were kept.
  for (int i = 0; i < 10003; ++i) qif += "D2025-01-15\nT-1.00\nNBIG-" + std::to_string(i) + "\nPShop\nMItem\n^\n";
  CQIFForm& form = OpenAndLoad(Write("big.qif", qif));
  ASSERT_EQ(form.Lines()->Rows().size(), kStatementLineLimit);
  // The references count from 0, so the ten-thousandth entry is BIG-9999. Finding it last shows
  // that the surplus was cut from the end of the file.
  EXPECT_EQ(form.Lines()->Rows().back().reference, "BIG-9999");
  EXPECT_TRUE(AlertShown("Statement is too large"));
}

TEST_F(StatementCodingWindowTest, AnImporterScriptChosenAsTheSourceReadsTheStatement) {
  const std::string root = folder + "/plugins";
  const std::filesystem::path importers = std::filesystem::path(root) / kStandardPlugInsName / kStatementImportersFolder;
  std::filesystem::create_directories(importers);
  // The importer of fixed-width bank feeds that the statement import's tests use.
  std::filesystem::copy_file(std::string(BV_SOURCE_DIR) + "/import/testdata/statements/fixed_bank.rororudu",
                             importers / "Fixed Bank.rororudu");
  // The script is already in place and the variable must be set before the folders are set up, and
  // both must be done before the window opens, so that its source popup can offer the importer.
  setenv(kStandardPlugInsLocationVariable, root.c_str(), 1);
  SetUpPlugInFolders();
  InstallStatementLineReceiver();
  ASSERT_TRUE(DispatchAppCommand(kLoadBankStatementCommand).ran);
  CQIFForm& form = *LastStatementCodingWindow();
  auto* sources = dynamic_cast<CPopup*>(form.GetPane(M_FORMAT));
  ASSERT_NE(sources, nullptr);
  EXPECT_TRUE(sources->IsVisible());
  // Popup items count from 1, so the importer is the third and last entry, named after its file
  // without the extension.
  ASSERT_EQ(sources->LineCount(), 3);
  EXPECT_EQ(sources->GetItemText(3), "Fixed Bank");
  form.SetPopupItem(M_FORMAT, 3);
  // A feed of the bank's own layout, which only the chosen script can make sense of. The fields
  // are padded with blanks, and the name is expected back as "Client" without them.
  Answer() = Write("feed.txt", "R001|20250110|Stationery|  -46.00\nR002|20250111|Client    |  230.00\n");
  Hit(form, B_LOAD);
  ASSERT_EQ(form.Lines()->Rows().size(), 2u);
  EXPECT_EQ(form.Lines()->GetText(1, kColToFrom), "Client");
  ASSERT_TRUE(form.AcceptStatement());
  OwnedRecord bank = FindRecordByText(kAccountTable, AccountFields::Code, "BANK1");
  ASSERT_TRUE(bank);
  // The source is kept in 9 bytes, so the 10 characters of "Fixed Bank" lose their last one.
  EXPECT_EQ(bank->GetFieldString(AccountFields::ImportFormat), "Fixed Ban");
  ExpectBooksBalance();
}

}  // namespace

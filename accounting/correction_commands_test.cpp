// The correction commands over a real record book: the command table as data, the
// candidates each entry operation offers, and the road a command takes from the highlighted
// records (straight to the operation, through the Select step, or nowhere).
#include "accounting/correction_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accounting/cancel_transaction.h"
#include "accounting/settlement_test_util.h"
#include "records/privileges.h"
#include "records/transaction_services.h"

namespace {

using namespace settlement_test;

// The document's default bank for payments and receipts.
class CBankServices : public MTransactionServices {
 public:
  void DefaultBankAccount(bool, StringPtr code) override { CToPStr("1000", code, 255); }
};

class CorrectionCommandTest : public SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    SetTransactionServices(&bank);
  }
  void TearDown() override {
    SetTransactionServices(nullptr);
    SetCheckPrivilegeHook(nullptr);
    SetTransactionAccessFilter(nullptr);
    SettlementTest::TearDown();
  }
  static std::vector<std::int32_t> Sequences(CSelection& selection) {
    std::vector<std::int32_t> sequences;
    for (std::int32_t i = 0; i < selection.Count(); ++i) {
      selection.SetCursor(i);
      sequences.push_back(std::int32_t(selection.CurrentSequenceNumber()));
    }
    std::sort(sequences.begin(), sequences.end());
    return sequences;
  }
  static std::vector<std::string> NameCodes(CSelection& names) {
    std::vector<std::string> codes;
    OwnedRecord name(NewRecordForTable(kNameTable));
    name->AttachSelection(&names);
    for (std::int32_t i = 0; i < names.Count(); ++i) {
      EXPECT_TRUE(name->LoadAt(i));
      codes.push_back(TextOf(*name, NameFields::Code));
    }
    return codes;
  }
  static std::int32_t TransactionCount() { return posting_books::AllTransactions()->Count(); }

  CBankServices bank;
};

TEST_F(CorrectionCommandTest, TheCommandTableIsData) {
  const SCorrectionCommand* cancel = FindCorrectionCommand(2015);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->menu, "&Cancel Transaction...");
  EXPECT_EQ(cancel->direct, "CancelPostedTransaction");
  EXPECT_EQ(cancel->layout, 1011);
  EXPECT_TRUE(cancel->listOption);
  const SCorrectionCommand* creditor = FindCorrectionCommand(13302);
  ASSERT_NE(creditor, nullptr);
  EXPECT_EQ(creditor->entry, "ReceiveRefundFromCreditor");
  EXPECT_FALSE(creditor->listOption);
  for (std::int16_t command : {13301, 13303, 13304}) EXPECT_NE(FindCorrectionCommand(command), nullptr) << command;
  EXPECT_EQ(FindCorrectionCommand(2016), nullptr);
}

// C1 has a credit note and an overpayment and is offered once for a refund.
TEST_F(CorrectionCommandTest, EachEntryOffersTheRecordsItsOperationMakesSenseFor) {
  const std::int32_t outstanding = Invoice("DI", "INV1", 100);
  const std::int32_t completed = Invoice("DI", "INV2", 100);
  const std::int32_t unposted = Invoice("DI", "INV3", 100, true, 2503, false);
  const std::int32_t debtorNote = Invoice("DI", "CN1", -20, false);
  const std::int32_t creditorNote = Invoice("CI", "CN2", -40, false);
  const std::int32_t receipt = Receipt(165);
  Pending(receipt, completed, 115);
  Pending(receipt, outstanding, 10);  // 40 is held as an overpayment
  ASSERT_TRUE(Post(receipt));
  (void)unposted;

  EXPECT_EQ(Sequences(*CorrectionCandidates(2015)),
            (std::vector<std::int32_t>{outstanding, debtorNote, creditorNote, receipt}));
  EXPECT_EQ(Sequences(*CorrectionCandidates(13304)),
            (std::vector<std::int32_t>{outstanding, debtorNote, creditorNote}));
  EXPECT_EQ(Sequences(*CorrectionCandidates(13303)), (std::vector<std::int32_t>{debtorNote, creditorNote}));
  EXPECT_EQ(NameCodes(*CorrectionCandidates(13301)), (std::vector<std::string>{"C1"}));
  EXPECT_EQ(NameCodes(*CorrectionCandidates(13302)), (std::vector<std::string>{"S1"}));
  // Transactions the user may not see are never offered.
  SetTransactionAccessFilter([](CSelection& transactions) {
    const std::int32_t count = transactions.Count();
    transactions.Clear();
    return count;
  });
  EXPECT_EQ(CorrectionCandidates(2015)->Count(), 0);
}

// Cancel goes straight to the cancellation with one highlighted transaction; with two, the
// Select step continues with the first when it is a candidate; from the main menu, or with
// a first record that is no candidate, nothing happens.
TEST_F(CorrectionCommandTest, CancelTakesTheHighlightedTransactionOrTheOneTheSelectStepKeeps) {
  const std::int32_t first = Invoice("DI", "INV1", 100);
  const std::int32_t second = Invoice("DI", "INV2", 50);
  const std::int32_t completed = Invoice("DI", "INV3", 10);
  const std::int32_t receipt = Receipt(11.5);
  Pending(receipt, completed, 11.5);
  ASSERT_TRUE(Post(receipt));
  const std::int32_t count = TransactionCount();

  SCorrectionOutcome outcome = DoCorrectionCommand(2015, posting_books::TransactionsOf({first}).get());
  ASSERT_TRUE(outcome.ran);
  EXPECT_TRUE(outcome.refusal.empty()) << outcome.refusal;
  EXPECT_EQ(FlagsOf(first) & 0x1, 0x1u);
  EXPECT_EQ(FlagsOf(outcome.made) & 0x2, 0x2u);

  outcome = DoCorrectionCommand(2015, posting_books::TransactionsOf({second, receipt}).get());
  ASSERT_TRUE(outcome.ran);
  EXPECT_EQ(FlagsOf(second) & 0x1, 0x1u);
  EXPECT_EQ(FlagsOf(receipt) & 0x1, 0u);
  EXPECT_EQ(TransactionCount(), count + 2);

  for (SCorrectionOutcome nothing :
       {DoCorrectionCommand(2015, nullptr),
        DoCorrectionCommand(2015, posting_books::TransactionsOf({completed, receipt}).get())}) {
    EXPECT_FALSE(nothing.ran);
    EXPECT_TRUE(nothing.refusal.empty());
  }
  EXPECT_EQ(TransactionCount(), count + 2);
  ExpectInvariants("after the cancellations");

  // The entry needs the Adjustments privilege.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kAdjustmentsPrivilege; });
  EXPECT_EQ(DoCorrectionCommand(2015, nullptr).refusal, "privilege violation");
}

TEST_F(CorrectionCommandTest, RefundsContraAndWriteOffGoStraightToTheHighlightedRecords) {
  const std::int32_t note = Invoice("DI", "CN1", -25, false);
  Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, "C1");
  const SCorrectionOutcome refund = DoCorrectionCommand(13301, name->Selection());
  ASSERT_TRUE(refund.ran);
  EXPECT_TRUE(refund.refusal.empty()) << refund.refusal;
  EXPECT_EQ(TypeOf(refund.made), "CPD");
  EXPECT_EQ(TypeOf(note), "DIC");
  ExpectInvariants("after the refund");

  const std::int32_t credit = Invoice("DI", "CN2", -15, false);
  const std::int32_t invoice = Invoice("DI", "INV9", 40, false);
  const SCorrectionOutcome contra = DoCorrectionCommand(13303, posting_books::TransactionsOf({credit, invoice}).get());
  ASSERT_TRUE(contra.ran);
  EXPECT_TRUE(contra.refusal.empty()) << contra.refusal;
  EXPECT_EQ(TypeOf(credit), "DIC");
  ExpectInvariants("after the contra");

  // Without the Write Off window nothing names the write-off account: refused, nothing written.
  const std::int32_t count = TransactionCount();
  const SCorrectionOutcome writeOff = DoCorrectionCommand(13304, posting_books::TransactionsOf({invoice}).get());
  EXPECT_FALSE(writeOff.refusal.empty());
  EXPECT_EQ(TransactionCount(), count);
}

// What the Select window was asked, and the sequence numbers it showed, in turn.
struct SShownSelect {
  std::string prompt;
  std::vector<std::int32_t> candidates;
  bool initialIsCandidate = false;
};
std::vector<SShownSelect> gShownSelects;

// A Select window whose user continues with the record highlighted first, else the first.
bool ContinueWithHighlighted(SelectRequest& request) {
  CSelection& candidates = *request.selection;
  const bool initial = request.initialSlot >= 0 && candidates.IsSelected(request.initialSlot);
  SShownSelect shown{request.prompt, {}, initial};
  for (std::int32_t i = 0; i < candidates.Count(); ++i) {
    candidates.SetCursor(i);
    shown.candidates.push_back(std::int32_t(candidates.CurrentSequenceNumber()));
  }
  gShownSelects.push_back(shown);
  if (candidates.Count() == 0) return false;
  candidates.SetCursor(0);
  const std::int32_t chosen = initial ? request.initialSlot : std::int32_t(candidates.CurrentSlot());
  candidates.Clear();
  candidates.AddRecordBySlot(chosen);
  return true;
}

// Contra with one highlighted credit note asks for the invoice of its kind and name (the
// only one highlighted first) and contras the two; a credit note with nothing to contra it
// against ends with message 154 and nothing written.
TEST_F(CorrectionCommandTest, ContraOfOneCreditNoteAsksForTheInvoiceOfItsName) {
  const std::int32_t lonely = Invoice("CI", "CN2", -5, false);
  std::int32_t count = TransactionCount();
  gShownSelects.clear();
  const SCorrectionOutcome none = DoCorrectionCommand(13303, posting_books::TransactionsOf({lonely}).get(), &ContinueWithHighlighted);
  EXPECT_FALSE(none.ran);
  EXPECT_NE(none.refusal.find("There are no invoices/debit notes"), std::string::npos) << none.refusal;
  EXPECT_EQ(gShownSelects.size(), 1u);
  EXPECT_EQ(TransactionCount(), count);

  const std::int32_t note = Invoice("DI", "CN1", -15, false);
  const std::int32_t invoice = Invoice("DI", "INV1", 40, false);
  Invoice("CI", "BILL1", 30, false);  // another kind: never offered against a DI note
  gShownSelects.clear();
  const SCorrectionOutcome contra = DoCorrectionCommand(13303, posting_books::TransactionsOf({note}).get(), &ContinueWithHighlighted);
  ASSERT_TRUE(contra.ran);
  EXPECT_TRUE(contra.refusal.empty()) << contra.refusal;
  ASSERT_EQ(gShownSelects.size(), 2u);
  EXPECT_EQ(gShownSelects[0].candidates, (std::vector<std::int32_t>{lonely, note}));
  EXPECT_TRUE(gShownSelects[0].initialIsCandidate) << "the highlighted credit note first";
  EXPECT_EQ(gShownSelects[1].candidates, std::vector<std::int32_t>{invoice});
  EXPECT_TRUE(gShownSelects[1].initialIsCandidate) << "the single invoice is highlighted first";
  EXPECT_NE(gShownSelects[1].prompt.find("invoice or debit note"), std::string::npos);
  EXPECT_EQ(TypeOf(note), "DIC");
  ExpectInvariants("after the contra");
}

}  // namespace

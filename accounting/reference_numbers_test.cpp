// Reference-number sequences: the code-suffix increment, handing out and giving back
// numbers, joined sequences, the server requests and shared variables (through a recording
// services double), and the parts kept in records (jobs, cheque numbers, resynchronising)
// over the real storage engine.
#include "accounting/reference_numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/pstring_test_util.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// RefCode puts the first letter in the high byte, so CP is 0x4350, or 17232. The server test
// expects that value as decimal text in a request's "which".
const std::uint16_t AP = RefCode("AP"), BK = RefCode("BK"), CP = RefCode("CP"), CQ = RefCode("CQ"),
                    CR = RefCode("CR"), DI = RefCode("DI"), JB = RefCode("JB"), JN = RefCode("JN"),
                    PO = RefCode("PO"), CI = RefCode("CI"), SO = RefCode("SO"), RT = RefCode("RT");

// ---- Code texts ----

struct IncrementCase {
  const char* text;
  std::int32_t pad;
  bool forced;
  const char* expected;
  std::int64_t found;
};

TEST(IncrementCodeSuffixTest, KeepsTheTextAroundTheNumberAndItsWidth) {
  // Pad 0 keeps the width found, so 099 becomes 100; any other pad is two less than the digits
  // wanted, so 124 with pad 2 becomes 0125. A number from 1 to 31 with text on both sides is
  // reported but left unchanged, while 40 in INV40-A is past that range and moves on. The 11-byte
  // limit applies to the input first: ABCDEFGHIJ12345 is read as ABCDEFGHIJ1, which is why the
  // number found is 1.
  const IncrementCase cases[] = {
      {"000001", 0, false, "000002", 1},
      {"000009", 0, false, "000010", 9},
      {"099", 0, false, "100", 99},
      {"INV-0099", 0, false, "INV-0100", 99},
      {"124", 2, false, "0125", 124},
      {"A0", 0, true, "A1", 0},
      {"A0", 0, false, "A0", 0},           // a zero run moves only when forced
      {"12/05-A", 0, false, "12/05-A", 5},  // 1..31 between a prefix and a trailer: a date
      {"Q1", 0, false, "Q2", 1},
      {"INV40-A", 0, false, "INV41-A", 40},
      {"INV0099", 4, false, "INV000100", 99},  // pad drops the prefix's zeros
      {"", 0, false, "1", 0},
      {"IN\x01V5", 0, false, "INV6", 5},                // control characters dropped
      {"ABCDEFGHIJ12345", 0, false, "ABCDEFGHIJ2", 1},  // only the first 11 bytes count
      {"ABCDEFGHI99", 0, false, "ABCDEFGHI10", 99},     // the new number is cut to fit 11 bytes
      {"ABCDEFGH99A", 0, false, "ABCDEFGH100", 99},     // and the result stays within 11 bytes
      {"ABC5", -5, false, "ABC6", 5},                   // a negative width writes no spaces
  };
  for (const IncrementCase& c : cases) {
    // The increment works in place, so each case gets its own copy and c.text can still label a
    // failure with the input.
    std::string text = c.text;
    EXPECT_EQ(IncrementCodeSuffix(text, c.pad, c.forced, 1), c.found) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(IncrementCodeSuffixTest, NeverCutsInsideAUtf8Sequence) {
  // Keeping 11 bytes would leave the first half of the fifth É, so the text is cut to 10. It holds
  // no digits, so the number goes in front, and 1 + 2 + 8 bytes fill the limit exactly.
  std::string text = "AB\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89";  // 12 bytes, the 11th starts an É
  IncrementCodeSuffix(text, 0, false, 1);
  EXPECT_EQ(text, "1AB\xC3\x89\xC3\x89\xC3\x89\xC3\x89");
}

TEST(SetReferenceNumberDigitsTest, RewritesOnlyTheWidth) {
  const struct {
    const char* text;
    std::int32_t digits;
    const char* expected;
  } cases[] = {
      {"CHQ00123", 6, "CHQ000123"}, {"CHQ000123", 4, "CHQ0123"}, {"CHQ00123", 0, "CHQ00123"},
      {"ABCDEFGHIJ5", 3, "ABCDEFGH005"},  // the prefix gives way to the number
      {"12345", 2, "12345"},              // never shortens the number
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    SetReferenceNumberDigits(text, c.digits);
    EXPECT_EQ(text, c.expected) << c.text;
  }
  EXPECT_EQ(TrailingDigitCount("INV-0099"), 4);
  // Only digits at the very end count, so a trailer such as -A gives 0 even with a number before
  // it.
  EXPECT_EQ(TrailingDigitCount("99-A"), 0);
}

// ---- Sequences kept in the globals ----

// Records the server requests and answers them from a script.
class ServicesDouble : public MReferenceServices {
 public:
  bool IsServerClient() override { return server; }
  bool ServerRequest(std::int32_t op, const ServerParams& params, ServerParams* reply) override {
    // Requests are recorded before they are answered, so tests can check the operation, its
    // parameters and the order of calls.
    requests.push_back({op, params});
    if (op == 67) {
      // A name missing from the script leaves the reply without a "value" although the request
      // succeeds; GetSharedVariable then gives 0.
      const auto found = variables.find(params.at("name"));
      if (found != variables.end()) (*reply)["value"] = std::to_string(found->second);
    } else {
      *reply = answer;
    }
    return true;
  }
  void WriteGlobalArea(std::int16_t area) override { writtenAreas.push_back(area); }

  bool server = false;
  ServerParams answer;
  std::map<std::string, std::int32_t> variables;
  std::vector<std::pair<std::int32_t, ServerParams>> requests;
  std::vector<std::int16_t> writtenAreas;
};

class ReferenceSequenceTest : public testing::Test {
 protected:
  void SetUp() override {
    SetReferenceServices(&services);
    // The pool lives outside the fixture, so it is emptied before and after each test; otherwise a
    // number released in one test could be handed out in another.
    ClearReleasedReferencePool();
  }
  void TearDown() override {
    // The installed services must outlive their use, so the default goes back before the member
    // services is destroyed.
    SetReferenceServices(nullptr);
    ClearReleasedReferencePool();
  }
  std::string Next(std::uint16_t which, const std::string& bank = "") {
    std::string out;
    // AllocateReferenceNumber returns a reference to out, and returning by value copies the text
    // before that local goes away.
    return AllocateReferenceNumber(which, out, bank);
  }
  ReferenceGlobals& g() { return services.Globals(); }

  ServicesDouble services;
};

TEST_F(ReferenceSequenceTest, CountersReadAsTextAndOnlyBkAndJnHaveOne) {
  // A counter holds the number to be issued next: 41 is handed out as BK000041 and the counter is
  // left at 42.
  g().bkCounter = 41;
  EXPECT_EQ(Next(BK), "BK000041");
  EXPECT_EQ(NextReferenceNumber(BK), 42);
  // Storing a journal reference keeps only its number: JN000500 sets the counter to 500, and the
  // prefix is added again on reading.
  StoreReferenceSequence(JN, "JN000500");
  EXPECT_EQ(Next(JN), "JN000500");
  EXPECT_EQ(NextReferenceNumber(JN), 501);
  EXPECT_THROW(NextReferenceNumber(DI), FatalExit);
  // Written as printf's "%06ld" writes them, cut to a reference's 11 bytes.
  for (const std::int32_t counter : {0, 7, 999999, 1000000, 123456789, INT32_MAX, -1, -12345, -123456, INT32_MIN}) {
    // Each Next moves the counter, so it is set afresh for every value. 123456789 just fits as 11
    // bytes, INT32_MAX loses its last digit (JN214748364), and -1 gives JN-00001 because the sign
    // counts towards the six places.
    g().jnCounter = counter;
    char expected[32];
    std::snprintf(expected, sizeof expected, "JN%06ld", long(counter));
    EXPECT_EQ(Next(JN), std::string(expected).substr(0, kReferenceMax)) << counter;
  }
  // A stored number past the counter's 32 bits reads as its largest; the step after goes round.
  StoreReferenceSequence(JN, "JN99999999999");
  EXPECT_EQ(NextReferenceNumber(JN), INT32_MAX);
  Next(JN);
  EXPECT_EQ(NextReferenceNumber(JN), INT32_MIN);
}

TEST_F(ReferenceSequenceTest, TheLastNumberReleasedStepsBackAnOlderOneIsPooledNewestFirst) {
  g().di = "INV0100";
  EXPECT_EQ(Next(DI), "INV0100");
  ReleaseReferenceNumber(DI, "INV0100");
  EXPECT_EQ(g().di, "INV0100") << "the sequence stepped back";
  EXPECT_EQ(Next(DI), "INV0100");
  EXPECT_EQ(Next(DI), "INV0101");
  EXPECT_EQ(Next(DI), "INV0102");
  // The sequence now stands at INV0103, so only INV0102 could step it back; INV0100 and INV0101 go
  // to the pool instead.
  ReleaseReferenceNumber(DI, "INV0100");
  ReleaseReferenceNumber(DI, "INV0101");
  ReleaseReferenceNumber(CR, "R7");
  EXPECT_EQ(g().di, "INV0103") << "older numbers leave the sequence alone";
  // INV0101 was pooled last of the DI numbers and comes out first. R7 is newer still but belongs
  // to CR, so DI passes over it. Once its pool is empty, DI goes on from INV0103.
  EXPECT_EQ(Next(DI), "INV0101");
  EXPECT_EQ(Next(DI), "INV0100");
  EXPECT_EQ(Next(DI), "INV0103");
  EXPECT_EQ(Next(CR), "R7");
}

TEST_F(ReferenceSequenceTest, SettingASequenceNeedsANumberAndEmptiesItsPool) {
  g().ci = "P10";
  // P5 is not the number before P10, so it is pooled, and under CI. Setting PO later therefore
  // discards it, and the next CI number is INV100 rather than P5.
  ReleaseReferenceNumber(PO, "P5");  // PO is filed as CI
  ReleaseReferenceNumber(DI, "D5");
  EXPECT_FALSE(SetReferenceSequence(CI, "ABC"));
  EXPECT_FALSE(SetReferenceSequence(CI, ""));
  EXPECT_EQ(g().ci, "P10");
  EXPECT_TRUE(SetReferenceSequence(PO, "INV100"));
  EXPECT_EQ(Next(CI), "INV100");
  EXPECT_EQ(Next(CI), "INV101");
  std::string out;
  // Setting one sequence empties that sequence's pool only, so the DI number is still there.
  EXPECT_TRUE(TakeReleasedReferenceNumber(DI, out));
  EXPECT_EQ(out, "D5");
}

TEST_F(ReferenceSequenceTest, SynchronisedOrdersShareOneSequence) {
  g().ordersSynchronised = true;
  g().so = g().di = "000120";
  // Issuing 000120 from SO moves SO, DI and JB to 000121 together; JB was empty before and takes
  // the shared value.
  EXPECT_EQ(Next(SO), "000120");
  EXPECT_EQ(g().di, "000121");
  EXPECT_EQ(g().so, "000121");
  EXPECT_EQ(g().jb, "000121");
  // This issues 000121, so 000120 is no longer the last number and its release goes to the pool
  // instead of stepping the sequence back.
  Next(DI);
  ReleaseReferenceNumber(SO, "000120");
  std::string out;
  EXPECT_TRUE(TakeReleasedReferenceNumber(DI, out)) << "a released SO number is filed as DI";
  EXPECT_EQ(out, "000120");
  g().ordersSynchronised = false;
  StoreReferenceSequence(SO, "S1");
  // With the switch off, storing S1 in SO leaves DI at 000122, where the last shared step put it.
  EXPECT_EQ(g().di, "000122");
}

TEST_F(ReferenceSequenceTest, SynchronisedReceiptsFollowEachOtherInTheirOwnWidth) {
  g().receiptsSynchronised = true;
  g().receiptDigits = 2;        // 4 digits
  g().debtorReceiptDigits = 4;  // 6 digits
  g().cr = "R0099";
  // CR steps from R0099 to R0100 in 4 digits, and RT receives the same number rewritten to 6
  // digits. The number is shared, the width is not.
  EXPECT_EQ(Next(CR), "R0099");
  EXPECT_EQ(g().cr, "R0100");
  EXPECT_EQ(g().rt, "R000100");
  EXPECT_EQ(Next(RT), "R000100");
  EXPECT_EQ(g().cr, "R0101");
  // With noSync set, CR moves to R0102 alone while RT stays at R000101.
  StepReferenceSequence(CR, "", true);
  EXPECT_EQ(g().rt, "R000101") << "no-sync steps one sequence only";
}

TEST_F(ReferenceSequenceTest, CreditorChequesKeepTheirOwnWidth) {
  g().ap = "CHQ0999";
  EXPECT_EQ(Next(AP), "CHQ0999");
  EXPECT_EQ(g().ap, "CHQ1000");
}

TEST_F(ReferenceSequenceTest, AReferenceFitsASequenceOfTheSameForm) {
  g().di = "INV0100";
  g().jnCounter = 5;
  // Only the text before the first digits is compared, so INV0042 fits INV0100 although its number
  // is lower.
  EXPECT_TRUE(ReferenceFitsSequence(DI, "INV0042"));
  EXPECT_FALSE(ReferenceFitsSequence(DI, "ORD0042"));
  EXPECT_TRUE(ReferenceFitsSequence(JN, "XX000001")) << "journal references always fit";
  EXPECT_TRUE(ReferenceFitsSequence(BK, "anything"));
}

// ---- Server documents ----

TEST_F(ReferenceSequenceTest, OnAServerTheServerOwnsTheSequences) {
  services.server = true;
  // Reference and bank texts travel as hexadecimal bytes: 49 4e 56 37 is INV7. The "which" code
  // and the values of shared variables travel as plain decimal.
  services.answer = {{"number", "494e5637"}};  // "INV7"
  EXPECT_EQ(Next(CP, "BANK"), "INV7");
  ASSERT_EQ(services.requests.size(), 1u);
  EXPECT_EQ(services.requests[0].first, 63);
  EXPECT_EQ(services.requests[0].second.at("which"), std::to_string(CP));
  EXPECT_EQ(services.requests[0].second.at("bank"), "42414e4b");

  // An "ok" of 0 means the server did not take the number back, so the release falls through to
  // the local pool.
  services.answer = {{"ok", "0"}};
  ReleaseReferenceNumber(CP, "INV3", "bank");
  EXPECT_EQ(services.requests.back().first, 66);
  EXPECT_EQ(services.requests.back().second.at("number"), "494e5633");
  ReleaseReferenceNumber(CP, "INV4", "OTHER");
  ReleaseReferenceNumber(CQ, "INV5", "OTHER");
  // The scripted answer holds no number here, so INV3 can only come from the pool. INV4 is newer
  // but was released for another bank.
  EXPECT_EQ(Next(CP, "BANK"), "INV3") << "the pool keeps cheques per bank, case ignored";
  services.answer = {{"number", "3130"}};
  EXPECT_EQ(Next(CQ, "BANK"), "10") << "printed cheques of another bank stay pooled";

  EXPECT_TRUE(SetReferenceSequence(DI, "A1"));
  EXPECT_EQ(services.requests.back().first, 79);
  services.answer = {};
  EXPECT_EQ(Next(DI), "") << "a missing number leaves the output empty";
}

TEST_F(ReferenceSequenceTest, SharedVariablesLiveOnTheServerOfAServerDocument) {
  services.server = true;
  services.variables = {{"gstCycle", 7}, {"gstCycleEndDate", -30}, {"aging", 3}};
  EXPECT_EQ(RefreshSharedVariables("gst,aging"), "gst,aging");
  EXPECT_EQ(g().gstCycleNum, 7);
  EXPECT_EQ(g().gstCycleEndDate, -30);
  // The script does hold an aging value of 3; it is not read until a list names aging alone.
  EXPECT_EQ(g().agingCycle, 0) << "a list naming both means the GST pair only";
  RefreshSharedVariables("aging");
  EXPECT_EQ(g().agingCycle, 3);
  EXPECT_EQ(GetSharedVariable("unknown"), 0);

  // The refreshes above were recorded too, so they are cleared to count only what publishing
  // sends.
  services.requests.clear();
  g().agingCycle = 4;
  PublishSharedVariables("aging");
  ASSERT_EQ(services.requests.size(), 1u);
  EXPECT_EQ(services.requests[0].first, 68);
  EXPECT_EQ(services.requests[0].second, (ServerParams{{"name", "aging"}, {"value", "4"}, {"broadcast", "0"}}));
}

TEST_F(ReferenceSequenceTest, SharedVariablesOfALocalDocumentAreItsGlobals) {
  g().gstCycleNum = 2;
  EXPECT_EQ(RefreshSharedVariables("gst"), "");
  SetSharedVariable("gstCycle", 9);
  // On a local document SetSharedVariable changes nothing and sends nothing; the value lives in
  // the globals, and publishing writes them all as area 0.
  EXPECT_EQ(g().gstCycleNum, 2);
  EXPECT_TRUE(services.requests.empty());
  PublishSharedVariables("gst");
  EXPECT_EQ(services.writtenAreas, std::vector<std::int16_t>{0});
}

// ---- Sequences kept in records ----

class ReferenceRecordsTest : public RecordDatabaseTest {
 protected:
  ReferenceRecordsTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    // The record database is set up before the services and torn down after them, so storage is
    // there for as long as the sequences may use it.
    RecordDatabaseTest::SetUp();
    SetReferenceServices(&services);
    ClearReleasedReferencePool();
  }
  void TearDown() override {
    SetReferenceServices(nullptr);
    ClearReleasedReferencePool();
    RecordDatabaseTest::TearDown();
  }
  void Job(const std::string& code) {
    Owned<CRecord> job = Attached(NewRecordForTable, kJobTable);
    job->Stash(JobFields::Code, P(code));
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(job->Write(), noErr);
  }
  // Resynchronising depends on type, reference and, for CPC, the payment method; of the methods
  // used here only 3 counts as a creditor cheque.
  void Transaction(const std::string& type, const std::string& ref, int method = 0) {
    Owned<CRecord> t = Attached(NewRecordForTable, kTransactionTable);
    t->Stash(TransactionFields::Type, P(type));
    t->Stash(TransactionFields::OurRef, P(ref));
    t->Stash(TransactionFields::PaymentMethod, P(std::to_string(method)));
    ASSERT_EQ(t->Write(), noErr);
  }
  void BankAccount(const std::string& code, const std::string& manual, const std::string& printed, int flags) {
    Owned<CRecord> account = Attached(NewRecordForTable, kAccountTable);
    account->Stash(AccountFields::Code, P(code));
    account->Stash(AccountFields::ManualChequeNumber, P(manual));
    account->Stash(AccountFields::PrintedChequeNumber, P(printed));
    // A digit setting is two less than the width, so 4 makes generated cheque numbers six digits
    // long.
    account->Stash(AccountFields::ManualChequeNumDigits, P("4"));
    account->Stash(AccountFields::PrintedChequeNumDigits, P("4"));
    account->Stash(AccountFields::Flags, P(std::to_string(flags)));
    ASSERT_EQ(account->Write(), noErr);
  }
  void Name(const std::string& code) {
    Owned<CRecord> name = Attached(NewRecordForTable, kNameTable);
    name->Stash(NameFields::Code, P(code));
    ASSERT_EQ(name->Write(), noErr);
  }
  std::string Cheque(std::uint16_t which, const std::string& bank) {
    std::string out;
    // Reading does not move the sequence, so checks can look at a cheque number repeatedly.
    ReadReferenceSequence(which, out, bank);
    return out;
  }

  ServicesDouble services;
  ReferenceGlobals& g() { return services.Globals(); }
};

TEST_F(ReferenceRecordsTest, JobCodesSkipCodesInUseAndResetWhenFull) {
  g().ordersSynchronised = true;
  g().di = g().so = "D1";
  g().jb = "J0100";
  Job("J0101");
  // J0101 is already a job, so the step goes on to J0102, and the joined DI sequence takes the
  // code finally chosen.
  StepReferenceSequence(JB, "", false);
  EXPECT_EQ(g().jb, "J0102");
  EXPECT_EQ(g().di, "J0102");

  g().di = "D1";
  // One more would need ten digits and a job code holds nine, so the sequence restarts at 0000001;
  // that code is in use, which gives 0000002.
  g().jb = "999999999";
  Job("0000001");
  StepReferenceSequence(JB, "", false);
  EXPECT_EQ(g().jb, "0000002");
  EXPECT_EQ(g().di, "D1") << "a reset leaves the other sequences alone";
  g().jb = "";
  std::string out;
  EXPECT_EQ(AllocateReferenceNumber(JB, out), "000001");
}

TEST_F(ReferenceRecordsTest, SynchronisedChequeNumbersFollowEachOther) {
  // Flag 0x10 joins the account's manual and printed cheque numbers; the second account has no
  // flag, so its two sequences move apart.
  BankAccount("1-1110", "000123", "000123", 0x10);
  BankAccount("1-1120", "77", "88", 0);
  std::string out;
  EXPECT_EQ(AllocateReferenceNumber(CQ, out, "1-1110"), "000123");
  EXPECT_EQ(Cheque(CQ, "1-1110"), "000124");
  EXPECT_EQ(Cheque(CP, "1-1110"), "000124");

  // A manual number is kept as typed, while the printed sequence gets the same number in its own
  // six digits: CH00500 becomes CH000500.
  StoreChequeNumber(CP, "1-1110", "CH00500");
  EXPECT_EQ(Cheque(CP, "1-1110"), "CH00500") << "the manual number keeps its own form";
  EXPECT_EQ(Cheque(CQ, "1-1110"), "CH000500");

  AdvanceChequeNumber(CQ, "1-1120");
  EXPECT_EQ(Cheque(CQ, "1-1120"), "000089");
  EXPECT_EQ(Cheque(CP, "1-1120"), "77") << "an account without the switch keeps two sequences";
  // Advancing a bank code that has no account has no effect, and reading it gives an empty text.
  AdvanceChequeNumber(CQ, "NONE");
  EXPECT_EQ(Cheque(CQ, "NONE"), "");
}

TEST_F(ReferenceRecordsTest, ResyncFollowsTheReferencesStored) {
  Job("J0007");
  // The job sequence follows the job written last, not the highest code, so J0003 leads to J0004
  // although J0007 exists.
  Job("J0003");  // newest
  Transaction("DI", "INV0050");
  Transaction("DI", "ORD9999");  // another form: ignored
  // INV0040 is written after INV0050 but does not pull the sequence down, which ends at INV0051.
  Transaction("DI", "INV0040");
  // JN transactions feed both counters by prefix: BK000200 takes the BK counter to 201, while
  // JS000060 counts for the journal counter and takes it from 50 to 61.
  Transaction("JN", "BK000200");
  Transaction("JN", "JN000010");
  Transaction("JN", "JS000060");
  Transaction("CRD", "R0100");
  Transaction("CPC", "CHQ0300", 3);
  Transaction("CPC", "CHQ0400", 1);  // not a creditor cheque
  g().di = "INV0045";
  g().rt = "R0001";
  g().ap = "CHQ0001";
  g().bkCounter = 5;
  g().jnCounter = 50;
  ResyncReferenceSequences(0);
  EXPECT_EQ(g().jb, "J0004");
  EXPECT_EQ(g().di, "INV0051");
  EXPECT_EQ(g().rt, "R0101");
  EXPECT_EQ(g().ap, "CHQ0301");
  EXPECT_EQ(g().bkCounter, 201);
  EXPECT_EQ(g().jnCounter, 61) << "a lower journal number never lowers the counter";
  EXPECT_EQ(g().jnCounterCopy, 61);

  g().di = "INV0001";
  ResyncReferenceSequences(1000);
  EXPECT_EQ(g().di, "INV0001") << "only transactions from the first sequence number count";
}

TEST_F(ReferenceRecordsTest, SuggestedNameCodesContinueTheStemsNumbers) {
  g().nameCodeWidth = 3;  // raised to 5
  std::string out;
  // The digits fill the code up to the width of 5: SMI leaves room for two (SMI00) and JO for
  // three (JO002).
  EXPECT_EQ(SuggestCodeForName("SMI", out), "SMI00");
  EXPECT_EQ(g().nameCodeWidth, 5);
  Name("SMI00");
  Name("SMI01");
  // SMIZZ has the stem but no number after it, so it does not affect the next suggestion.
  Name("SMIZZ");
  EXPECT_EQ(SuggestCodeForName("SMI", out), "SMI02");
  Name("JO000");
  Name("JO001");
  EXPECT_EQ(SuggestCodeForName("JO", out), "JO002");
}

}  // namespace

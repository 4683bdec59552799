// Progressive posting and the posting command over a real record database: journals post
// in slices that are one database transaction each and leave every period's trial balance
// at zero; each refusal leaves its transaction untouched with its own message; the
// command's screening, confirmation, hold and lock reports and the scripts' report.
#include "accounting/posting_as_written.h"
#include "accounting/progressive_posting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/job_effects.h"
#include "accounting/last_posting_time.h"
#include "accounting/ledger_posting.h"
#include "accounting/periods.h"
#include "accounting/posted_transactions_chore.h"
#include "accounting/posting_command.h"
#include "accounting/posting_fast_paths.h"
#include "accounting/posting_services.h"
#include "accounting/posting_test_util.h"
#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/helper_script.h"
#include "platform/ui_port.h"
#include "records/product.h"
#include "records/record_test_util.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "storage/record_file_journal.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using namespace posting_books;

// Collects what the command hands to the layers above.
class RecordingServices : public MPostingServices {
 public:
  void PostAlertChore(const std::string& message, const std::string& detail) override {
    alerts.push_back(detail.empty() ? message : message + "\n" + detail);
  }
  std::vector<std::string> alerts;
};

class ReportingScript : public MHelperScript {
 public:
  bool HasHandler(const char* key) override { return std::string(key) == "PostedTransactions" || allowHandler; }
  bool AllowPostTransactions(CSelection&) override { return allow; }
  void PostedTransactions(CSelection& selection) override { reported.push_back(selection.Count()); }
  bool allow = true;
  bool allowHandler = false;
  std::vector<std::int32_t> reported;
};

class PostingTest : public record_test::RecordDatabaseTest {
 protected:
  PostingTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // Current period 2503; 2412 to 2503 open, 2412 locked.
    block.PeriodsPerYear = 12;
    block.CurrentPeriod = 2503;
    block.OpenCount = 4;
    block.LockedCount = 1;
    InstallPeriods(&periods);
    SetPostingServices(&services);
    HeadlessFlag = true;
    TheHeadlessUIPort().Reset();
    AddSmallChart();
  }
  void TearDown() override {
    EXPECT_EQ(gSession->depth, 0) << "a database transaction was left open";
    SetPostingServices(nullptr);
    InstallPeriods(nullptr);
    gHelperScript = nullptr;
    RecordDatabaseTest::TearDown();
  }

  // Posts one slice of the selection from 0; the messages of the slice.
  PostingMessages Slice(CSelection& selection, std::int32_t& posted) {
    std::int32_t position = 0;
    PostingMessages messages;
    posted = PostTransactions_Progressive(selection, position, held, locked, -1, kPostingSliceMilliseconds, messages);
    return messages;
  }

  static int PostedCount() {
    Owned<CSelection> all = AllTransactions();
    int count = 0;
    for (std::int32_t i = 0; i < all->Count(); ++i) {
      all->SetCursor(i);
      Str255 status = {0};
      all->GetFieldBytes(TransactionFields::Status, status, 2);
      if (status[0] && status[1] == 'P') ++count;
    }
    return count;
  }

  void ExpectBalancedBooks() {
    for (std::int16_t p : {2412, 2501, 2502, 2503}) EXPECT_NEAR(TrialBalance(p), 0, 0.005) << p;
  }

  PeriodBlock block;
  CPeriods periods{block};
  RecordingServices services;
  std::uint32_t held = 0;
  std::uint32_t locked = 0;
};

TEST_F(PostingTest, JournalsPostInSlicesOfOneDatabaseTransactionEach) {
  constexpr int kCount = 60;
  std::int32_t first = 0;
  for (int i = 0; i < kCount; ++i) {
    const std::int16_t period = std::int16_t(i % 3 == 0 ? 2501 : i % 3 == 1 ? 2502 : 2503);
    STransaction spec;
    spec.ourRef = "JN" + std::to_string(i);
    spec.period = period;
    // Three lines: bank against income and expense, across the year end for the P&L carry.
    spec.lines = {{"1000", 30.0 + i, 0}, {"4000", 0, 20.0 + i}, {"5000", 0, 10}};
    const std::int32_t sequence = AddTransaction(spec);
    if (i == 0) first = sequence;
  }
  Owned<CSelection> all = AllTransactions();
  ASSERT_EQ(all->Count(), kCount);
  // The outermost database transaction (id and kind) of every journalled write.
  std::set<std::int32_t> outermost;
  std::set<std::int32_t> kinds;
  MRecordJournal* saved = gRecordJournal;
  CJournalTap watch(saved, [&] {
    kinds.insert(gSession->depth == 0 ? -1 : gSession->transactionKinds[0]);
    if (gSession->depth > 0) outermost.insert(gSession->transactionIds[0]);
  });
  gRecordJournal = &watch;
  std::int32_t position = 0;
  std::int32_t posted = 0;
  int slices = 0;
  while (position < all->Count()) {
    outermost.clear();
    PostingMessages messages;
    // A zero slice length ends each slice after one transaction.
    posted += PostTransactions_Progressive(*all, position, held, locked, -1, 0, messages);
    ++slices;
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_EQ(outermost.size(), 1u) << "slice " << slices;
    EXPECT_EQ(gSession->depth, 0);
    ExpectBalancedBooks();
  }
  gRecordJournal = saved;
  EXPECT_EQ(posted, kCount);
  EXPECT_EQ(slices, kCount);
  EXPECT_EQ(kinds, (std::set<std::int32_t>{kTransPostTransactions}));
  double bank = 0;
  for (int i = 0; i < kCount; ++i) bank += 30.0 + i;
  EXPECT_NEAR(LedgerBalance("1000-", 2503), bank, 0.005);
  // Income and expense of this year's periods stay in this year: no carry into 3900.
  EXPECT_NEAR(LedgerBalance("3900-", 2503), 0, 0.005);
  EXPECT_TRUE(IsPosted(first));
  EXPECT_EQ(TransactionText(first, TransactionFields::Type), "JN");
}

TEST_F(PostingTest, ALineOfAnEarlierYearCarriesIntoTheProfitAndLossAccount) {
  block.LockedCount = 0;
  AddJournal("OLD", 2412, "5000", "1000", 10);
  std::int32_t posted = 0;
  Owned<CSelection> all = AllTransactions();
  EXPECT_TRUE(Slice(*all, posted).empty());
  EXPECT_EQ(posted, 1);
  EXPECT_NEAR(LedgerBalance("5000-", 2412), 10, 0.005);
  EXPECT_NEAR(LedgerBalance("5000-", 2501), 0, 0.005);
  EXPECT_NEAR(LedgerBalance("3900-", 2501), 10, 0.005);
  EXPECT_NEAR(LedgerBalance("1000-", 2503), -10, 0.005);
  ExpectBalancedBooks();
}

// Each case writes one transaction that posting must refuse with its message, changing
// nothing.
struct SRefusalCase {
  const char* title;
  void (*make)();
  const char* message;
};

const SRefusalCase kRefusals[] = {
    {"line period differs",
     [] {
       STransaction spec;
       spec.ourRef = "J1";
       spec.period = 2503;
       spec.lines = {{"1000", 5, 0}, {"5000", 0, 5}};
       AddTransaction(spec);
       // The second line is moved to another period.
       Owned<CRecord> line = Find(kDetailTable, DetailFields::Sort, 2);
       SetField16(*line, DetailFields::Period, 2502);
       line->Write();
     },
     "The transaction \"J1\" has a faulty detail line. Please correct the transaction and try posting it again."},
    {"unbalanced",
     [] {
       STransaction spec;
       spec.ourRef = "J2";
       spec.period = 2503;
       spec.lines = {{"1000", 5, 0}, {"5000", 0, 4}};
       AddTransaction(spec);
     },
     "The transaction \"J2\" does not balance. It has not been posted."},
    {"missing account",
     [] { AddJournal("J3", 2503, "1000", "7777", 5); },
     "The transaction \"J3\" has an invalid account (7777-). It was not posted."},
    {"unknown name",
     [] {
       STransaction spec;
       spec.type = "DI";
       spec.ourRef = "INV1";
       spec.period = 2503;
       spec.name = "NOBODY";
       spec.lines = {{"1100", 5, 0}, {"4000", 0, 5}};
       AddTransaction(spec);
     },
     "Transaction \"INV1\" has an invalid customer or supplier code (NOBODY). It can not been posted."},
    {"name of the wrong kind",
     [] {
       Owned<CRecord> name = NewRecord(kNameTable);
       SetTextField(*name, NameFields::Code, "SUP");
       SetField16(*name, NameFields::CustomerType, 0);
       name->Write();
       STransaction spec;
       spec.type = "DI";
       spec.ourRef = "INV2";
       spec.period = 2503;
       spec.name = "SUP";
       spec.contra = "1100";
       spec.gross = 5;
       spec.lines = {{"1100", 5, 0}, {"4000", 0, 5}};
       AddTransaction(spec);
     },
     "\"SUP\" is not a debtor. The invoice \"INV2\" can not be posted until you make SUP a debtor."},
    {"contra differs from the total",
     [] {
       STransaction spec;
       spec.type = "CI";
       spec.ourRef = "BILL";
       spec.period = 2503;
       spec.contra = "2000";
       spec.gross = 5.01;
       spec.lines = {{"5000", 5, 0}, {"2000", 0, 5}};
       AddTransaction(spec);
     },
     "The transaction \"BILL\" has a faulty detail line. Please correct the transaction and try posting it again."},
    {"missing item",
     [] {
       STransaction spec;
       spec.ourRef = "J5";
       spec.period = 2503;
       spec.lines = {{"1000", 5, 0, "GONE", 1}, {"5000", 0, 5}};
       AddTransaction(spec);
     },
     "The product code \"GONE\" no longer exists. The transaction cannot be posted."},
    {"stock journal of kind 3",
     [] {
       Owned<CRecord> item = NewRecord(kProductTable);
       SetTextField(*item, ProductFields::Code, "WIDGET");
       item->Write();
       STransaction spec;
       spec.ourRef = "JS1";
       spec.period = 2503;
       spec.flags = 3 << 8;
       spec.lines = {{"1000", 5, 0, "WIDGET", 1}, {"5000", 0, 5}};
       AddTransaction(spec);
     },
     "Bad journal type[Posting]"},
};

TEST_F(PostingTest, RefusalsLeaveTheTransactionUntouchedWithTheirMessage) {
  for (const SRefusalCase& refusal : kRefusals) {
    SCOPED_TRACE(refusal.title);
    Owned<CSelection> before = AllTransactions();
    const std::int32_t existing = before->Count();
    refusal.make();
    Owned<CSelection> all = AllTransactions();
    ASSERT_EQ(all->Count(), existing + 1);
    std::int32_t position = existing;
    PostingMessages messages;
    EXPECT_EQ(PostTransactions_Progressive(*all, position, held, locked, -1, 200, messages), 0);
    EXPECT_EQ(position, existing + 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, refusal.message);
    EXPECT_EQ(messages[0].kind, kPostingAlertError);
    EXPECT_EQ(PostedCount(), 0);
    for (const char* ledger : {"1000-", "1100-", "4000-", "5000-"}) EXPECT_EQ(LedgerBalance(ledger, 2503), 0) << ledger;
  }
}

// The contra line is the one whose account part (the text before the first "-", when that
// lies in positions 2 to 8) is the Contra code: only that line's amount must equal the total.
TEST_F(PostingTest, OnlyTheLineOfTheContraAccountMustCarryTheTotal) {
  AddLedger("1000", "BK", "D1");
  AddAccount("1234567", "BK");
  // Contra, the first line's account, whether that line is the contra line.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"1000", "1000", true},   {"1000", "1000-D1", true}, {"4000", "1000", true},   {"100", "1000", false},
      {"10000", "1000", false}, {"1000-", "1000", false},  {"D1", "1000-D1", false}, {"1234567", "1234567", true},
  };
  int n = 0;
  for (const auto& [contra, account, faulty] : cases) {
    SCOPED_TRACE(std::string(contra) + " / " + account);
    STransaction spec;
    spec.type = "CR";
    spec.ourRef = "R" + std::to_string(++n);
    spec.period = 2503;
    spec.contra = contra;
    spec.gross = 7;  // neither line's amount
    spec.lines = {{account, 5, 0}, {"4000", 0, 5}};
    AddTransaction(spec);
    Owned<CSelection> all = AllTransactions();
    std::int32_t position = all->Count() - 1;
    PostingMessages messages;
    const std::int32_t posted = PostTransactions_Progressive(*all, position, held, locked, -1, 200, messages);
    EXPECT_EQ(posted, faulty ? 0 : 1);
    ASSERT_EQ(messages.size(), faulty ? 1u : 0u) << (messages.empty() ? "" : messages[0].text);
    if (faulty) {
      EXPECT_EQ(messages[0].text, "The transaction \"" + spec.ourRef +
                                      "\" has a faulty detail line. Please correct the transaction and try posting "
                                      "it again.");
    }
  }
}

// A customer (CustomerType 2) of that code.
void AddCustomer(const std::string& code) {
  Owned<CRecord> name = NewRecord(kNameTable);
  SetTextField(*name, NameFields::Code, code);
  SetField16(*name, NameFields::CustomerType, 2);
  ASSERT_EQ(name->Write(), noErr);
}

// A transaction and its rows as an import hands them to the posting as written: the
// transaction on the table's selection, its rows on a detail selection of their own, made
// from its lines (detail records, which the import may hand over too).
struct SWritten {
  SWritten() {
    rows.Init(details.get(), kDetailTable);
    lines.Init(details.get(), kDetailTable);
  }
  ~SWritten() {
    rows.DisposeItems();
    lines.DisposeItems();
  }
  SWritten(const SWritten&) = delete;
  SWritten& operator=(const SWritten&) = delete;

  CTransaction& Trans() { return static_cast<CTransaction&>(*trans); }
  // The transaction as given, unposted, and its rows the given lines (each of the job,
  // when one is named).
  void Fill(const STransaction& given, const std::string& job = "") {
    trans->Clear();
    FillTransaction(*trans, given);
    rows.DisposeItems();
    lines.DisposeItems();
    const std::size_t length = std::size_t(details->RecordLength() - kRecordHeaderBytes);
    std::int16_t order = 0;
    for (const SLine& entered : given.lines) {
      line->Clear();
      FillLine(static_cast<CDetail&>(*line), given, entered, 0, ++order);
      if (!job.empty()) SetTextField(*line, DetailFields::JobCode, job);
      rows.Append(rows.MakeSubRecordHolding(line->RecordData(), length));
      lines.Append(line->Clone());
    }
  }
  // The bytes of every line handed over.
  std::vector<std::vector<unsigned char>> LineImages() {
    const std::size_t length = std::size_t(details->RecordLength() - kRecordHeaderBytes);
    std::vector<std::vector<unsigned char>> images;
    for (std::int32_t i = 1; i <= lines.Count(); ++i) {
      const unsigned char* bytes = DetailAt(lines, i).RecordData();
      images.emplace_back(bytes, bytes + length);
    }
    return images;
  }
  // The transaction's bytes.
  std::vector<unsigned char> Image() {
    return {trans->RecordData(), trans->RecordData() + (trans->Selection()->RecordLength() - kRecordHeaderBytes)};
  }

  Owned<CRecord> trans = NewRecord(kTransactionTable);
  Owned<CSelection> details{NewSelection(kDetailTable)};
  Owned<CRecord> line = NewRecord(kDetailTable);
  CSubFile rows;
  CSubFile lines;
};

// Posted as written (each transaction before its first write, its ledgers gathered), the
// transactions move every ledger of every period as one slice of them stored does: lines of
// the year before the current one stop at the year end and carry into the P&L account.
TEST_F(PostingTest, PostingAsWrittenMovesWhatASliceOfTheStoredTransactionsMoves) {
  block.LockedCount = 0;  // 2412 open too: two years open
  AddCustomer("C1");
  const std::vector<STransaction> specs = {
      {.type = "JN", .ourRef = "J1", .period = 2412, .lines = {{"5000", 30, 0}, {"1000", 0, 30}}},
      {.type = "CR", .ourRef = "R1", .period = 2501, .contra = "1000", .gross = 20,
       .lines = {{"1000", 20, 0}, {"4000", 0, 20}}},
      {.type = "DI", .ourRef = "I1", .period = 2503, .name = "C1", .contra = "1100", .gross = 12,
       .lines = {{"1100", 12, 0}, {"4000", 0, 12}}},
      {.type = "JN", .ourRef = "J2", .period = 2412, .lines = {{"1000", 7.5, 0}, {"4000", 0, 7.5}}},
  };
  const auto figures = [] {
    std::vector<double> all;
    for (const char* ledger : {"1000-", "1100-", "3900-", "4000-", "5000-"})
      for (std::int16_t p : {2412, 2501, 2502, 2503}) all.push_back(LedgerBalance(ledger, p));
    all.push_back(FindByText(kNameTable, NameFields::Code, "C1")->GetNumber(NameFields::DBalance));
    return all;
  };
  for (const STransaction& spec : specs) AddTransaction(spec);
  std::int32_t posted = 0;
  EXPECT_TRUE(Slice(*AllTransactions(), posted).empty());
  EXPECT_EQ(posted, 4);
  const std::vector<double> once = figures();
  EXPECT_NE(once[8], once[9]) << "the expense of 2412 carried into 3900 from 2501";

  SWritten written;
  SPostingCounts counts;
  {
    CPostingAsWritten posting(*written.trans->Selection());
    for (const STransaction& spec : specs) {
      SCOPED_TRACE(spec.ourRef);
      written.Fill(spec);
      std::uint32_t sequence = 0;
      ASSERT_EQ(posting.PostBeforeWrite(written.Trans(), written.rows, sequence),
                CPostingAsWritten::EBeforeWrite::kPosted);
      ASSERT_EQ(written.trans->Write(), noErr);
      ASSERT_EQ(written.trans->Selection()->CurrentSequenceNumber(), sequence);
      ASSERT_EQ(written.rows.WriteSubRecords(std::int32_t(sequence)), noErr);
    }
    counts = posting.Finish();
  }
  EXPECT_EQ(counts.count, 4);
  EXPECT_EQ(counts.posted, 4);
  EXPECT_TRUE(counts.messages.empty());
  EXPECT_EQ(PostedCount(), 8);
  const std::vector<double> twice = figures();
  ASSERT_EQ(twice.size(), once.size());
  for (std::size_t i = 0; i < once.size(); ++i) EXPECT_NEAR(twice[i], 2 * once[i], 0.005) << i;
  ExpectBalancedBooks();
}

// Every record of the table in stored order, its bytes with the fields masked (time stamps)
// cleared.
std::vector<std::vector<unsigned char>> TableImages(std::int16_t table,
                                                   std::initializer_list<std::int16_t> masked = {}) {
  Owned<CRecord> record = NewRecord(table);
  CSelection* all = record->Selection();
  all->SelectAll();
  const std::size_t length = std::size_t(all->RecordLength() - kRecordHeaderBytes);
  std::vector<std::vector<unsigned char>> images;
  for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
    if (record->ReadCurrent() != noErr) continue;
    images.emplace_back(record->RecordData(), record->RecordData() + length);
    for (std::int16_t each : masked) {
      const FieldDescriptor& field = record->Field(each);
      std::fill_n(images.back().begin() + (field.offset - kRecordHeaderBytes), field.length, 0);
    }
  }
  return images;
}

// Transactions of the current year and of the two before it, among them lines whose P&L
// account is missing, post to the same balance of every ledger in every open period (the
// later years' opening balances too) with each earlier year's carry summed and carried once
// a slice as with it carried at each transaction; by a slice of the stored transactions and
// as written alike. Amounts are whole binary fractions: the sums come out exact either way.
TEST_F(PostingTest, EarlierYearsCarryOnceASliceToWhatACarryAtEachTransactionBooks) {
  const std::vector<STransaction> specs = {
      {.type = "JN", .ourRef = "J1", .period = 2312, .lines = {{"5000", 10.5, 0}, {"1000", 0, 10.5}}},
      {.type = "JN", .ourRef = "J2", .period = 2406, .lines = {{"1000", 20.25, 0}, {"4000", 0, 12.25}, {"5000", 0, 8}}},
      {.type = "CR", .ourRef = "R1", .period = 2502, .contra = "1000", .gross = 6,
       .lines = {{"1000", 6, 0}, {"4000", 0, 6}}},
      {.type = "JN", .ourRef = "J3", .period = 2412, .lines = {{"4100", 0, 3.75}, {"1000", 3.75, 0}}},
      {.type = "JN", .ourRef = "J4", .period = 2312, .lines = {{"4000", 0, 1.5}, {"4100", 0, 2}, {"1000", 3.5, 0}}},
      {.type = "JN", .ourRef = "J5", .period = 2503, .lines = {{"5000", 4, 0}, {"1000", 0, 4}}},
  };
  struct SBooks {
    std::vector<double> balances;
    std::vector<std::vector<unsigned char>> ledgers;
    std::set<std::string> messages;
    std::int32_t posted = 0;
  };
  const auto post = [&](bool asWritten, bool fast) {
    TearDown();
    SetUp();
    block.OpenCount = 16;  // 2312 to 2503: the current year and the two before it
    block.LockedCount = 0;
    AddAccount("3800", "PL");
    AddAccount("4100", "IN", "3950");  // its P&L account is missing: 3800, the first of Type PL, takes its carry
    StPostingFastPaths paths(fast);
    SBooks books;
    PostingMessages messages;
    if (asWritten) {
      SWritten written;
      CPostingAsWritten posting(*written.trans->Selection());
      for (const STransaction& spec : specs) {
        written.Fill(spec);
        std::uint32_t sequence = 0;
        EXPECT_EQ(posting.PostBeforeWrite(written.Trans(), written.rows, sequence),
                  CPostingAsWritten::EBeforeWrite::kPosted);
        EXPECT_EQ(written.trans->Write(), noErr);
        EXPECT_EQ(written.rows.WriteSubRecords(std::int32_t(sequence)), noErr);
      }
      SPostingCounts counts = posting.Finish();
      books.posted = counts.posted;
      messages = std::move(counts.messages);
    } else {
      for (const STransaction& spec : specs) AddTransaction(spec);
      messages = Slice(*AllTransactions(), books.posted);
    }
    for (const SPostingMessage& message : messages) books.messages.insert(message.text);
    for (const char* ledger : {"1000-", "3800-", "3900-", "4000-", "4100-", "5000-"})
      for (std::int16_t p = 2312; p <= 2503; p = NextPeriod(p, 12)) books.balances.push_back(LedgerBalance(ledger, p));
    books.ledgers = TableImages(kLedgerTable);
    ExpectBalancedBooks();
    return books;
  };
  for (const bool asWritten : {false, true}) {
    SCOPED_TRACE(asWritten ? "as written" : "a slice of the stored");
    const SBooks each = post(asWritten, false);
    const SBooks once = post(asWritten, true);
    EXPECT_EQ(once.posted, std::int32_t(specs.size()));
    EXPECT_EQ(once.posted, each.posted);
    EXPECT_EQ(once.messages, each.messages);
    ASSERT_EQ(once.messages.size(), 1u) << "the missing P&L account's warning";
    EXPECT_NE(once.messages.begin()->find("3950"), std::string::npos);
    EXPECT_EQ(once.balances, each.balances);
    EXPECT_TRUE(once.ledgers == each.ledgers) << "the ledgers' stored bytes differ";
    // 3900 opens 2401 with 2312's profit and 2501 with that and 2412's.
    EXPECT_NEAR(LedgerBalance("3900-", 2401), 10.5 - 1.5, 0.005);
    EXPECT_NEAR(LedgerBalance("3900-", 2501), 10.5 - 1.5 - 12.25 - 8, 0.005);
    EXPECT_NEAR(LedgerBalance("3800-", 2401), -2, 0.005);
    EXPECT_NEAR(LedgerBalance("3800-", 2503), -2 - 3.75, 0.005);
  }
}

class JobCostingOn : public MJobPostingServices {
 public:
  bool JobCosting() override { return true; }
};

// Posted as written with the posting fast paths on and off, a run of receipts, payments, a
// name's sales and invoice, two-line and foreign transactions, and those held, locked,
// refused or unbalanced, writes the same transactions, lines, ledgers and names with the
// same messages; a transaction posted before its write differs from how it was given only
// in the fields the posting sets, which are all a stopped one is given back. The lines the
// import hands over with the rows are read, never changed; under job costing the receipts
// and payments of a job move it alike.
TEST_F(PostingTest, PostingAsWrittenBooksTheSameWithTheFastPathsOnAndOff) {
  const std::vector<STransaction> specs = {
      {.type = "CR", .ourRef = "R1", .period = 2503, .contra = "1000", .gross = 20,
       .lines = {{"4000", 0, 20}, {"1000", 20, 0}}},
      {.type = "CP", .ourRef = "P1", .period = 2502, .contra = "1000", .gross = 7.5,
       .lines = {{"5000", 7.5, 0}, {"1000", 0, 7.5}}},
      {.type = "CR", .ourRef = "R2", .period = 2503, .name = "C1", .contra = "1000", .gross = 12,
       .lines = {{"4000", 0, 12}, {"1000", 12, 0}}},
      {.type = "DI", .ourRef = "I1", .period = 2503, .name = "C1", .contra = "1100", .gross = 15,
       .lines = {{"1100", 15, 0}, {"4000", 0, 15}}},
      {.type = "CR", .ourRef = "R3", .period = 2501, .contra = "1000", .gross = 9,
       .lines = {{"4000", 0, 4}, {"4000", 0, 5}, {"1000", 9, 0}}},
      {.type = "CR", .ourRef = "LOCKED", .period = 2412, .contra = "1000", .gross = 3,
       .lines = {{"4000", 0, 3}, {"1000", 3, 0}}},
      {.type = "CP", .ourRef = "HELD", .period = 2503, .contra = "1000", .gross = 3, .hold = true,
       .lines = {{"5000", 3, 0}, {"1000", 0, 3}}},
      {.type = "CR", .ourRef = "BADACCOUNT", .period = 2503, .contra = "1000", .gross = 3,
       .lines = {{"9999", 0, 3}, {"1000", 3, 0}}},
      {.type = "JN", .ourRef = "UNBALANCED", .period = 2503, .lines = {{"5000", 4, 0}, {"1000", 0, 3}}},
      {.type = "CR", .ourRef = "STRANGER", .period = 2503, .name = "NOBODY", .contra = "1000", .gross = 2,
       .lines = {{"4000", 0, 2}, {"1000", 2, 0}}},
  };
  struct SBooks {
    std::vector<std::vector<unsigned char>> transactions, details, ledgers, names, jobs, jobSheets;
    std::vector<CPostingAsWritten::EBeforeWrite> before;
    std::vector<std::string> messages;
    std::int32_t count = 0, posted = 0;
    std::uint32_t held = 0, locked = 0;
  };
  JobCostingOn jobCosting;
  for (const bool jobs : {false, true}) {
    SCOPED_TRACE(jobs ? "job costing" : "no job costing");
    SBooks books[2];
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(fast ? "fast" : "general");
      if (fast || jobs) {
        TearDown();
        SetUp();
      }
      StPostingFastPaths paths(fast);
      AddCustomer("C1");
      if (jobs) {
        SetJobPostingServices(&jobCosting);
        Owned<CRecord> job = NewRecord(kJobTable);
        SetTextField(*job, JobFields::Code, "J1");
        ASSERT_EQ(job->Write(), noErr);
      }
      SWritten written;
      SBooks& made = books[fast];
      SPostingCounts counts;
      {
        CPostingAsWritten posting(*written.trans->Selection());
        for (const STransaction& spec : specs) {
          SCOPED_TRACE(spec.ourRef);
          written.Fill(spec, jobs && spec.type[1] != 'N' ? "J1" : "");
          const std::vector<unsigned char> given = written.Image();
          const auto lines = written.LineImages();
          std::uint32_t sequence = 0;
          const auto before = posting.PostBeforeWrite(written.Trans(), written.rows, sequence, &written.lines);
          made.before.push_back(before);
          EXPECT_TRUE(written.LineImages() == lines) << "the lines handed over changed";
          // Only the fields the posting sets differ from the transaction as given.
          std::vector<unsigned char> unset = written.Image();
          for (std::int16_t field : {TransactionFields::Aging, TransactionFields::Gross, TransactionFields::ExchangeRate,
                                     TransactionFields::Type, TransactionFields::Status, TransactionFields::TimePosted,
                                     TransactionFields::PostedBy}) {
            const FieldDescriptor& descriptor = written.trans->Field(field);
            const std::size_t at = std::size_t(descriptor.offset - kRecordHeaderBytes);
            std::memcpy(unset.data() + at, given.data() + at, std::size_t(descriptor.length));
          }
          EXPECT_TRUE(unset == given);
          ASSERT_EQ(written.trans->Write(), noErr);
          ASSERT_EQ(written.rows.WriteSubRecords(std::int32_t(written.trans->Selection()->CurrentSequenceNumber())),
                    noErr);
          if (before == CPostingAsWritten::EBeforeWrite::kAfterWrite) posting.PostCurrent(written.rows);
        }
        counts = posting.Finish();
      }
      made.transactions = TableImages(kTransactionTable, {TransactionFields::TimePosted});
      made.details = TableImages(kDetailTable);
      made.ledgers = TableImages(kLedgerTable);
      made.names = TableImages(kNameTable);
      made.jobs = TableImages(kJobTable);
      made.jobSheets = TableImages(kJobSheetTable, {JobSheetFields::DateEntered, JobSheetFields::TimeProcessed});
      SetJobPostingServices(nullptr);
      for (const SPostingMessage& message : counts.messages) made.messages.push_back(message.text);
      made.count = counts.count;
      made.posted = counts.posted;
      made.held = counts.held;
      made.locked = counts.locked;
    }
    EXPECT_EQ(books[1].before, books[0].before);
    EXPECT_EQ(books[1].messages, books[0].messages);
    EXPECT_EQ(books[1].count, books[0].count);
    EXPECT_EQ(books[1].posted, books[0].posted);
    EXPECT_EQ(books[1].held, books[0].held);
    EXPECT_EQ(books[1].locked, books[0].locked);
    EXPECT_TRUE(books[1].transactions == books[0].transactions);
    EXPECT_TRUE(books[1].details == books[0].details);
    EXPECT_TRUE(books[1].ledgers == books[0].ledgers);
    EXPECT_TRUE(books[1].names == books[0].names);
    EXPECT_TRUE(books[1].jobs == books[0].jobs);
    EXPECT_TRUE(books[1].jobSheets == books[0].jobSheets);
    EXPECT_EQ(books[1].jobSheets.empty(), !jobs) << "the job's lines moved it";
    EXPECT_EQ(books[1].posted, 5);
    EXPECT_EQ(books[1].messages.size(), 3u) << testing::PrintToString(books[1].messages);
    ExpectBalancedBooks();
  }
}

// Posted as written inside a caller's unit of work (a transaction nested in its outermost
// one, as an import holds one for each transaction it writes), the posting's changes go into
// that unit with the posting fast paths on, and into a transaction of the posting's own with
// them off or when the caller holds only an outermost one; the books come out the same.
TEST_F(PostingTest, PostingAsWrittenInsideTheCallersUnitOpensNoTransactionOfItsOwn) {
  const std::vector<STransaction> specs = {
      {.type = "CR", .ourRef = "R1", .period = 2503, .name = "C1", .contra = "1000", .gross = 12,
       .lines = {{"4000", 0, 12}, {"1000", 12, 0}}},
      {.type = "DI", .ourRef = "I1", .period = 2503, .name = "C1", .contra = "1100", .gross = 15,
       .lines = {{"1100", 15, 0}, {"4000", 0, 15}}},
      {.type = "CR", .ourRef = "BADACCOUNT", .period = 2503, .contra = "1000", .gross = 3,
       .lines = {{"9999", 0, 3}, {"1000", 3, 0}}},
  };
  struct SCase {
    bool fast;
    int callerDepth;  // the caller's open transactions
    bool own;  // the posting's writes are journalled inside a transaction of its own
  };
  const SCase cases[] = {{false, 2, true}, {true, 2, false}, {true, 1, true}, {false, 1, true}};
  std::vector<std::vector<unsigned char>> first[3];
  for (const SCase& each : cases) {
    SCOPED_TRACE(testing::Message() << (each.fast ? "fast" : "general") << ", caller depth " << each.callerDepth);
    TearDown();
    SetUp();
    StPostingFastPaths paths(each.fast);
    AddCustomer("C1");
    SWritten written;
    std::set<bool> own;
    bool posting = false;
    MRecordJournal* saved = gRecordJournal;
    CJournalTap watch(saved, [&] {
      if (!posting) return;
      const auto* kinds = gSession->transactionKinds;
      own.insert(std::find(kinds, kinds + gSession->depth, kTransPostTransactions) != kinds + gSession->depth);
    });
    gRecordJournal = &watch;
    SPostingCounts counts;
    {
      StSessionTransaction outermost(kTransAddRecord);
      std::optional<StSessionTransaction> unit;
      if (each.callerDepth == 2) unit.emplace(kTransAddRecord);
      CPostingAsWritten posted(*written.trans->Selection());
      for (const STransaction& spec : specs) {
        written.Fill(spec);
        std::uint32_t sequence = 0;
        posting = true;
        const auto before = posted.PostBeforeWrite(written.Trans(), written.rows, sequence, &written.lines);
        posting = false;
        EXPECT_EQ(gSession->depth, each.callerDepth);
        ASSERT_NE(before, CPostingAsWritten::EBeforeWrite::kAfterWrite);
        ASSERT_EQ(written.trans->Write(), noErr);
        ASSERT_EQ(written.rows.WriteSubRecords(std::int32_t(sequence)), noErr);
      }
      counts = posted.Finish();
    }
    gRecordJournal = saved;
    EXPECT_EQ(own, (std::set<bool>{each.own})) << "the name effects' writes";
    EXPECT_EQ(counts.posted, 2);
    ASSERT_EQ(counts.messages.size(), 1u);
    const std::vector<std::vector<unsigned char>> books[3] = {
        TableImages(kTransactionTable, {TransactionFields::TimePosted}), TableImages(kLedgerTable),
        TableImages(kNameTable)};
    for (int table = 0; table < 3; ++table) {
      if (first[table].empty()) first[table] = books[table];
      EXPECT_TRUE(books[table] == first[table]) << "table " << table;
    }
    ExpectBalancedBooks();
  }
}

TEST_F(PostingTest, SkipRulesCountHeldAndLockedAndPassOrdersOver) {
  STransaction spec;
  spec.period = 2503;
  spec.lines = {{"1000", 5, 0}, {"5000", 0, 5}};
  spec.ourRef = "POSTED";
  const std::int32_t done = AddTransaction(spec);
  Owned<CSelection> first = TransactionsOf({done});
  std::int32_t posted = 0;
  Slice(*first, posted);
  ASSERT_EQ(posted, 1);
  spec.ourRef = "HELD";
  spec.hold = true;
  AddTransaction(spec);
  spec.ourRef = "HELDLOCKED";
  spec.period = 2412;
  spec.lines = {{"1000", 5, 0}, {"5000", 0, 5}};
  AddTransaction(spec);
  spec.hold = false;
  spec.ourRef = "LOCKED";
  AddTransaction(spec);
  spec.ourRef = "ORDER";
  spec.type = "SO";
  spec.period = 2503;
  AddTransaction(spec);
  // A receipt from a debtor is never held.
  spec.type = "CRD";
  spec.ourRef = "RECEIPT";
  spec.hold = true;
  spec.lines = {{"1000", 5, 0}, {"1100", 0, 5}};
  AddTransaction(spec);
  held = locked = 0;
  Owned<CSelection> all = AllTransactions();
  PostingMessages messages = Slice(*all, posted);
  EXPECT_EQ(posted, 1);  // the receipt
  EXPECT_EQ(held, 2u);
  EXPECT_EQ(locked, 2u);
  EXPECT_TRUE(messages.empty());
  EXPECT_NEAR(LedgerBalance("1000-", 2503), 10, 0.005);
  EXPECT_NEAR(LedgerBalance("1100-", 2503), -5, 0.005);
}

TEST_F(PostingTest, InvoicesCompleteTheirTypeByTheirTotal) {
  Owned<CRecord> name = NewRecord(kNameTable);
  SetTextField(*name, NameFields::Code, "ACME");
  SetField16(*name, NameFields::CustomerType, 2);
  name->Write();
  STransaction spec;
  spec.type = "DI";
  spec.period = 2503;
  spec.name = "ACME";
  spec.contra = "1100";
  spec.ourRef = "INV1";
  spec.gross = 25;
  spec.lines = {{"1100", 25, 0}, {"4000", 0, 25}};
  const std::int32_t invoice = AddTransaction(spec);
  spec.ourRef = "INV0";
  spec.gross = 0;
  spec.lines = {{"1100", 0, 0}, {"4000", 0, 0}};
  const std::int32_t empty = AddTransaction(spec);
  std::int32_t posted = 0;
  Owned<CSelection> all = AllTransactions();
  EXPECT_TRUE(Slice(*all, posted).empty());
  EXPECT_EQ(posted, 2);
  EXPECT_EQ(TransactionText(invoice, TransactionFields::Type), "DII");
  EXPECT_EQ(TransactionText(empty, TransactionFields::Type), "DIC");
  Owned<CRecord> debtor = FindByText(kNameTable, NameFields::Code, "ACME");
  EXPECT_NEAR(debtor->GetNumber(NameFields::DCurrent), 25, 0.005);
  ExpectBalancedBooks();
}

// A sale of a stocked item is completed by the system lines inside the slice: cost of sales
// at the average cost of what is on hand, the stock account credited, the item's count and
// value moved, the lines written back with the transaction, and the books balanced.
TEST_F(PostingTest, AStockedSaleIsCompletedWithItsCostOfSalesLines) {
  AddAccount("1300", "CA");
  AddAccount("5100", "CS", "3900");
  Owned<CRecord> name = NewRecord(kNameTable);
  SetTextField(*name, NameFields::Code, "ACME");
  SetField16(*name, NameFields::CustomerType, 2);
  name->Write();
  Owned<CRecord> item = NewRecord(kProductTable);
  SetTextField(*item, ProductFields::Code, "WIDGET");
  SetField32(*item, ProductFields::Flags, 0x8);  // stocked
  SetDoubleField(*item, ProductFields::StockOnHand, 10);
  SetDoubleField(*item, ProductFields::StockValue, 50);
  SetTextField(*item, ProductFields::StockAcct, "1300");
  SetTextField(*item, ProductFields::COGAcct, "5100");
  item->Write();
  STransaction spec;
  spec.type = "DI";
  spec.period = 2503;
  spec.name = "ACME";
  spec.contra = "1100";
  spec.ourRef = "INV7";
  spec.gross = 30;
  spec.lines = {{"4000", 0, 30, "WIDGET", 3}};  // the contra line is the system lines' to add
  const std::int32_t invoice = AddTransaction(spec);
  std::int32_t posted = 0;
  Owned<CSelection> all = AllTransactions();
  const PostingMessages messages = Slice(*all, posted);
  for (const auto& message : messages) ADD_FAILURE() << message.text;
  ASSERT_EQ(posted, 1);
  EXPECT_NEAR(LedgerBalance("1100-", 2503), 30, 0.005);
  EXPECT_NEAR(LedgerBalance("5100-", 2503), 15, 0.005);
  EXPECT_NEAR(LedgerBalance("1300-", 2503), -15, 0.005);
  Owned<CRecord> after = FindByText(kProductTable, ProductFields::Code, "WIDGET");
  EXPECT_DOUBLE_EQ(after->GetNumber(ProductFields::StockOnHand), 7);
  EXPECT_NEAR(after->GetNumber(ProductFields::StockValue), 35, 0.005);
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, invoice);
  EXPECT_EQ(lines->Count(), 4);  // the sale, its contra and the two cost-of-sales lines
  ExpectBalancedBooks();
}


// Under job costing whose job sheet entry fails, a receipt of a customer stops after its
// name effects have set its Aging: posted before its write, it is given back as it was
// given, with the posting fast paths on and off.
TEST_F(PostingTest, ATransactionStoppedOnTheWayIsGivenBackAsItWasGiven) {
  class FailingJobSheet : public JobCostingOn {
   public:
    std::string DetailDescription(CRecord&, CRecord&) override { throw Exception("no job sheet"); }
  };
  AddCustomer("C1");
  Owned<CRecord> job = NewRecord(kJobTable);
  SetTextField(*job, JobFields::Code, "J1");
  ASSERT_EQ(job->Write(), noErr);
  FailingJobSheet jobs;
  SetJobPostingServices(&jobs);
  const STransaction spec{.type = "CR", .ourRef = "R1", .period = 2503, .name = "C1", .contra = "1000",
                          .gross = 5, .lines = {{"4000", 0, 5}, {"1000", 5, 0}}};
  SWritten written;
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StPostingFastPaths paths(fast);
    written.Fill(spec, "J1");
    SetField16(*written.trans, TransactionFields::Aging, 7);
    const std::vector<unsigned char> given = written.Image();
    SPostingCounts counts;
    {
      CPostingAsWritten posting(*written.trans->Selection());
      std::uint32_t sequence = 0;
      EXPECT_EQ(posting.PostBeforeWrite(written.Trans(), written.rows, sequence, &written.lines),
                CPostingAsWritten::EBeforeWrite::kNotPosted);
      counts = posting.Finish();
    }
    ASSERT_EQ(counts.messages.size(), 1u);
    EXPECT_EQ(counts.messages[0].kind, kPostingAlertLockConflict);
    EXPECT_TRUE(written.Image() == given);
  }
  SetJobPostingServices(nullptr);
}

TEST_F(PostingTest, LinesOfACountedItemAndOfAJobTakeTheirEffects) {
  // A sale of a counted item moves its Count; under job costing a line of a job the books
  // lack is posted with a note; the line of neither beside them moves nothing of either.
  AddCustomer("ACME");
  Owned<CRecord> item = NewRecord(kProductTable);
  SetTextField(*item, ProductFields::Code, "COUNTED");
  SetField32(*item, ProductFields::Flags, kProductCountedStock);
  ASSERT_EQ(item->Write(), noErr);
  STransaction spec;
  spec.type = "DI";
  spec.period = 2503;
  spec.name = "ACME";
  spec.contra = "1100";
  spec.gross = 50;
  spec.lines = {{"4000", 0, 30, "COUNTED", 3}, {"4000", 0, 20}};
  spec.ourRef = "INV8";
  const std::int32_t invoice = AddTransaction(spec);
  Owned<CRecord> line = NewRecord(kDetailTable);
  CSelection* lines = line->Selection();
  ASSERT_EQ(lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, invoice), noErr);
  ASSERT_EQ(lines->Count(), 2);
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    ASSERT_TRUE(line->LoadAt(i));
    if (!TextOf(*line, DetailFields::StockCode).empty()) continue;
    StLockedRecord guard(*line);
    SetTextField(*line, DetailFields::JobCode, "NOJOB");
    ASSERT_EQ(line->Write(), noErr);
    line->Unlock();
  }
  JobCostingOn jobs;
  SetJobPostingServices(&jobs);
  std::int32_t posted = 0;
  Owned<CSelection> all = AllTransactions();
  const PostingMessages messages = Slice(*all, posted);
  SetJobPostingServices(nullptr);
  ASSERT_EQ(posted, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "The job \"NOJOB\" could not be found. No Billed-To-Date updating was performed.");
  Owned<CRecord> after = FindByText(kProductTable, ProductFields::Code, "COUNTED");
  EXPECT_DOUBLE_EQ(after->GetNumber(ProductFields::Count), -3);
  ExpectBalancedBooks();
}

class CommandTest : public PostingTest {};

TEST_F(CommandTest, OneHeldTransactionInSilentModeReportsTheHold) {
  STransaction spec;
  spec.ourRef = "H";
  spec.period = 2503;
  spec.hold = true;
  spec.lines = {{"1000", 5, 0}, {"5000", 0, 5}};
  AddTransaction(spec);
  Owned<CSelection> all = AllTransactions();
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostSilently, -1));
  EXPECT_EQ(services.alerts, (std::vector<std::string>{"The transaction was on hold so it was not posted."}));
  EXPECT_FALSE(all->IsLocked());
}

TEST_F(CommandTest, ThreeAlreadyPostedAreRefusedWithTheirText) {
  for (const char* ref : {"A", "B", "C"}) AddJournal(ref, 2503, "1000", "5000", 1);
  Owned<CSelection> all = AllTransactions();
  ASSERT_TRUE(PostSelectedTransactions(*all, kPostSilently, -1));
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostInteractively, -1));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "The highlighted transactions are already posted");
  EXPECT_NEAR(LedgerBalance("1000-", 2503), 3, 0.005);
}

// Report runs compare the posting counter before and after: every posting that posted
// something moves it, a refused one does not.
TEST_F(CommandTest, APostingMovesThePostingCounterAndARefusalDoesNot) {
  AddJournal("A", 2503, "1000", "5000", 1);
  Owned<CSelection> all = AllTransactions();
  const std::int64_t before = GetLastPostingTime();
  ASSERT_TRUE(PostSelectedTransactions(*all, kPostSilently, -1));
  const std::int64_t after = GetLastPostingTime();
  EXPECT_NE(after, before);
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostSilently, -1));  // already posted
  EXPECT_EQ(GetLastPostingTime(), after);
}

TEST_F(CommandTest, TwoOfFivePostedAskFirst) {
  std::vector<std::int32_t> sequences;
  for (int i = 0; i < 5; ++i) sequences.push_back(AddJournal("T" + std::to_string(i), 2503, "1000", "5000", 1));
  Owned<CSelection> two = TransactionsOf({sequences[0], sequences[1]});
  ASSERT_TRUE(PostSelectedTransactions(*two, kPostSilently, -1));
  Owned<CSelection> all = AllTransactions();
  // The headless answer is no while some are posted: nothing happens, nothing is shown.
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostInteractively, -1));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_NEAR(LedgerBalance("1000-", 2503), 2, 0.005);
  // A user who is asked and accepts posts the other three; the result is still false.
  HeadlessFlag = false;
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostInteractively, -1));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message,
            "2 of the transactions are already posted. Do you want to go ahead and post the unposted transactions?");
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, "5 transaction(s) selected for posting.");
  EXPECT_NEAR(LedgerBalance("1000-", 2503), 5, 0.005);
}

TEST_F(CommandTest, ARefusedFirstSliceDoesNotDropTheRest) {
  AddJournal("BAD", 2503, "1000", "7777", 1);
  AddJournal("GOOD", 2503, "1000", "5000", 1);
  Owned<CSelection> all = AllTransactions();
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostScreened, -1));
  EXPECT_NEAR(LedgerBalance("1000-", 2503), 1, 0.005);
  EXPECT_EQ(services.alerts,
            (std::vector<std::string>{"The transaction \"BAD\" has an invalid account (7777-). It was not posted."}));
}

TEST_F(CommandTest, ScriptsMayRefuseAndHearOfWhatWasPosted) {
  AddJournal("S1", 2503, "1000", "5000", 1);
  AddJournal("S2", 2503, "1000", "7777", 1);
  ReportingScript script;
  gHelperScript = &script;
  script.allowHandler = true;
  script.allow = false;
  Owned<CSelection> all = AllTransactions();
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostScreened, -1));
  EXPECT_TRUE(script.reported.empty());
  EXPECT_NEAR(LedgerBalance("1000-", 2503), 0, 0.005);
  script.allow = true;
  EXPECT_FALSE(PostSelectedTransactions(*all, kPostScreened, -1));
  // The report holds the posted transaction only.
  EXPECT_EQ(script.reported, (std::vector<std::int32_t>{1}));
}

}  // namespace

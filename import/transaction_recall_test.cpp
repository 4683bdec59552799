// The shared import's update and discard of transactions: a second file with update
// replaces an earlier import (an unposted invoice deleted, a posted one cancelled by its
// reversal), answering the replacement's number; what cannot be recalled, or may not
// replace, is refused with nothing written; discard alone imports and takes it away again.
#include "import/transaction_recall.h"

#include <gtest/gtest.h>

#include "import/transaction_import_test_util.h"

namespace {

using namespace trn_import_test;

class TransactionRecallTest : public TransactionImportTest {
 protected:
  // APIImport of the rows through the map with the parameters ("name=value" each); the error.
  std::string ImportRows(const std::vector<Cells>& rows, std::initializer_list<const char*> pairs) {
    const std::string mapPath = folder + "/transactions.impo";
    EXPECT_EQ(WriteImportMap(map, mapPath), noErr);
    AssociativeList parameters;
    parameters.Add("return_seq", "true");
    for (const std::string pair : pairs) parameters.Add(pair.substr(0, pair.find('=')), pair.substr(pair.find('=') + 1));
    output.clear();
    return APIImport(Source(rows), "", mapPath, output, parameters);
  }
  std::uint32_t Imported(const std::vector<Cells>& rows, std::initializer_list<const char*> pairs = {}) {
    EXPECT_EQ(ImportRows(rows, pairs), "") << AllMessages();
    return std::uint32_t(std::stoul(output.empty() ? "0" : output));
  }
  static bool Exists(std::uint32_t sequence) {
    Owned<CSelection> one(NewSelection(kTransactionTable));
    one->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
    return one->Count() == 1;
  }
  static std::uint32_t FlagsOf(std::uint32_t sequence) { return RawField32(*Stored(sequence), TransactionFields::Flags); }

  std::string output;
};

TEST_F(TransactionRecallTest, UpdateReplacesAnEarlierImport) {
  // Unposted: the earlier invoice goes, the replacement stays with its amounts.
  const std::uint32_t first = Imported({Invoice("INV1")});
  Cells corrected = Transaction("DI", "INV1", "CUST", "1100", {"4000"}, {80});
  const std::string seqnum = "seqnum=" + std::to_string(first);
  const std::uint32_t second = Imported({corrected}, {"update=true", seqnum.c_str()});
  EXPECT_NE(second, first);
  EXPECT_FALSE(Exists(first));
  EXPECT_EQ(Lines(second), (std::vector<std::string>{"4000- D0.00 C80.00 T12.00 G92.00"}));

  // Posted: the earlier invoice is cancelled by a reversal; the replacement, posted too.
  const std::uint32_t posted = Imported({Invoice("INV2")}, {"post=true"});
  const std::map<std::string, double> before = Balances();
  const std::string postedSeq = "seqnum=" + std::to_string(posted);
  const std::int32_t count = Count(kTransactionTable);
  const std::uint32_t replacement = Imported({corrected}, {"update=true", postedSeq.c_str(), "post=true"});
  EXPECT_TRUE(Exists(posted));
  EXPECT_EQ(FlagsOf(posted) & 0x1, 1u) << "the earlier invoice is not cancelled";
  EXPECT_EQ(Count(kTransactionTable), count + 2) << "the replacement and the reversal";
  EXPECT_TRUE(static_cast<CTransaction&>(*Stored(replacement)).IsPosted());
  // The ledgers lose the earlier invoice's 172.50 and gain the replacement's 92.00.
  EXPECT_NEAR(Balances().at("1100-") - before.at("1100-"), 92.00 - 172.50, 0.005);
}

TEST_F(TransactionRecallTest, WhatCannotBeReplacedIsRefusedWithNothingWritten) {
  const std::uint32_t invoice = Imported({Invoice("INV1")}, {"post=true"});
  const std::uint32_t receipt = Imported({Transaction("CR", "R1", "", "1000", {"4000"}, {20})}, {"post=true"});
  const std::string ofInvoice = "seqnum=" + std::to_string(invoice), ofReceipt = "seqnum=" + std::to_string(receipt);
  const struct {
    const char* what;
    std::vector<Cells> rows;
    std::vector<const char*> pairs;
    const char* said;
  } cases[] = {
      {"a receipt replacing", {Transaction("CR", "R2", "", "1000", {"4000"}, {5})}, {"update=true", ofInvoice.c_str()},
       "Recall not supported for transaction type"},
      {"a posted receipt replaced", {Invoice("INV3")}, {"update=true", ofReceipt.c_str()}, "(Not an invoice)"},
      {"a posted invoice discarded", {Invoice("INV3")}, {"update=true", "discard=true", ofInvoice.c_str()},
       "(Transaction is posted)"},
      {"a transaction that is not there", {Invoice("INV3")}, {"update=true", "seqnum=99999"}, "(Transaction not found)"},
      {"no transaction named", {Invoice("INV3")}, {"update=true"}, "update needs the seqnum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t count = Count(kTransactionTable);
    const std::map<std::string, double> balances = Balances();
    const std::string refusal = c.pairs.size() == 1 ? ImportRows(c.rows, {c.pairs[0]})
                                : c.pairs.size() == 2 ? ImportRows(c.rows, {c.pairs[0], c.pairs[1]})
                                                      : ImportRows(c.rows, {c.pairs[0], c.pairs[1], c.pairs[2]});
    EXPECT_NE(refusal.find(c.said), std::string::npos) << refusal;
    EXPECT_EQ(Count(kTransactionTable), count);
    EXPECT_EQ(Balances(), balances);
  }
  EXPECT_EQ(FlagsOf(invoice) & 0x1, 0u);
  EXPECT_EQ(RecallRefusal(receipt, false), "Not an invoice");
}

TEST_F(TransactionRecallTest, DiscardImportsAndTakesAwayWhatItWrote) {
  const std::int32_t count = Count(kTransactionTable);
  const std::uint32_t trial = Imported({Invoice("T1"), Invoice("T2")}, {"discard=true", "post=true"});
  EXPECT_NE(trial, 0u) << "the trial answers the number the last one had";
  EXPECT_FALSE(Exists(trial));
  EXPECT_EQ(Count(kTransactionTable), count);
  // With update, discard replaces an unposted invoice only, deleting it.
  const std::uint32_t unposted = Imported({Invoice("U1")});
  const std::string seqnum = "seqnum=" + std::to_string(unposted);
  const std::uint32_t replacement = Imported({Invoice("U1")}, {"update=true", "discard=true", seqnum.c_str()});
  EXPECT_FALSE(Exists(unposted));
  EXPECT_TRUE(Exists(replacement));
}

}  // namespace

// Auto-allocation rules on a real document: the kinds of test and their precedence, the
// priority and type filters of the search, auto-matching of one posted invoice with and
// without the fuzzy flag, the split of an amount, the rule text searches see, and the
// server's rule search on a server document.
#include "import/auto_allocation_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/statement_test_util.h"
#include "server/loopback_server_document_test_util.h"

namespace {

using statement_test::StatementTest;

SRuleQuery Query(const std::string& type, const std::string& description, const std::string& toFrom = "",
                 const std::string& reference = "", double amount = 100) {
  SRuleQuery query;
  query.type = type;
  query.description = description;
  query.toFrom = toFrom;
  query.reference = reference;
  query.contra = "1000";
  query.amount = amount;
  return query;
}

SAutoAllocationRule Rule(const std::string& match, std::uint32_t mode) {
  SAutoAllocationRule rule;
  rule.matchFunction = match;
  rule.mode = mode;
  return rule;
}

TEST_F(StatementTest, EachKindOfRuleMatchesAsItSays) {
  const struct {
    const char* match;
    std::uint32_t mode;
    SRuleQuery query;
    bool matches;
  } cases[] = {
      {"", 0, Query("CP", "anything"), true},  // an empty begins-with pattern matches all
      {"AIR", 0, Query("CP", "Air New Zealand fares"), true},
      {"AIR", 0, Query("CP", "Paid Air New Zealand"), false},
      {"AIR", 0, Query("CP", "", "", "air123"), true},  // the reference counts too
      {"@zealand@", 0, Query("CP", "Paid Air New Zealand"), true},
      {"fuel", kSplitContains, Query("CP", "", "", "Z44FUEL9"), true},
      {"fuel", kSplitContains, Query("CP", "petrol"), false},
      {"fuel", kSplitContains | kSplitDisabled, Query("CP", "fuel"), false},
      {"Amount > 100 and Memo = \"Rent@\"", kSplitExpression, Query("CP", "Rent March", "", "", 150), true},
      {"Amount > 100 and Memo = \"Rent@\"", kSplitExpression, Query("CP", "Rent March", "", "", 100), false},
      {"Name = \"Power Co\" and Ref = \"104\" and Contra = \"1000\"", kSplitExpression,
       Query("CP", "", "Power Co", "104"), true},
      {"NameOrMemo = \"A B C\"", kSplitExpression, Query("CP", "B", "A", "C"), true},
      {"Amount > (", kSplitExpression, Query("CP", "x"), false},  // does not parse
      {"\"text\"", kSplitExpression, Query("CP", "x"), false},    // not a number
      // A text the rule repeats is fine up to the rule's limit; past it the rule is error 23.
      {"Memo * 3 = \"xxx\"", kSplitExpression, Query("CP", "x"), true},
      {"Memo * 70000 = \"xx@\"", kSplitExpression, Query("CP", "x"), false},
      // Expressions the document stores may not write: the attempt is no match.
      {"SetDocumentGlobal(\"qifBank\", \"9999\") = 0", kSplitExpression, Query("CP", "x"), false},
  };
  for (const auto& c : cases) {
    SAutoAllocationRule rule = Rule(c.match, c.mode);
    EXPECT_EQ(MatchSplitRule(rule, c.query), c.matches) << c.match << " / " << c.query.description;
  }
  EXPECT_EQ(gGlobal->Text(kStatementBankSetting), "1000");
}

TEST_F(StatementTest, TheFirstMatchingRuleInDescendingPriorityPassingItsTypeFilter) {
  AddRule("Rent", 0, {"5000"}, {100}, 3);
  AddRule("Rent", 0, {"5100"}, {100}, 7);
  AddRule("Rent", kSplitReceiptsOnly, {"4100"}, {100}, 9);
  AddRule("Refund", kSplitPaymentsOnly, {"5100"}, {100}, 9);
  std::optional<SAutoAllocationRule> rule = FindMatchingRule(Query("CP", "Rent"));
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->accounts[0], "5100");  // priority 7; the 9 is for receipts only
  rule = FindMatchingRule(Query("CR", "Rent"));
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->accounts[0], "4100");
  EXPECT_FALSE(FindMatchingRule(Query("CR", "Refund")));
  EXPECT_TRUE(FindMatchingRule(Query("JN", "Refund")));  // neither filter applies
  EXPECT_FALSE(FindMatchingRule(Query("CP", "Wages")));
}

TEST_F(StatementTest, SplitLinesOfAnAmount) {
  const struct {
    std::uint32_t mode;
    std::vector<double> amounts;
    double amount;
    std::vector<double> lines;
  } cases[] = {
      {0, {100}, 1000, {1000}},
      {0, {30}, 1000, {300, 700}},
      {kSplitFixedAmount1 | kSplitUsesLine3, {25, 50, 99}, 100, {25, 50, 25}},
      {kSplitUsesLine2, {33.333}, 10, {3.33, 6.67}},
      {kSplitFixedAmount1, {150}, 100, {100, 0}},
      {kSplitUsesLine2 | kSplitUsesLine3 | kSplitUsesLine4 | kSplitFixedAmount2, {10, 500, 20}, 1000,
       {100, 500, 200, 200}},
      {kSplitDiscard, {100}, 80, {80}},
  };
  for (const auto& c : cases) {
    SAutoAllocationRule rule = Rule("", c.mode);
    for (std::size_t i = 0; i < c.amounts.size(); ++i) rule.amounts[i] = c.amounts[i];
    rule.accounts[0] = "A1";
    rule.accounts[1] = "A2";
    rule.accounts[2] = "A3";
    rule.accounts[3] = "A4";
    const std::vector<CSplitLine> lines = BuildSplitLines(rule, c.amount);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.mode;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].amount, c.lines[i], 1e-9) << c.mode << " line " << i;
      EXPECT_EQ(lines[i].account, "A" + std::to_string(i + 1));
      EXPECT_EQ(lines[i].discard, (c.mode & kSplitDiscard) != 0);
    }
  }
}

TEST_F(StatementTest, AutoMatchFindsTheOneInvoiceTheAmountAndTextsPointTo) {
  const std::uint32_t named = PostedInvoice("CI", "B115", 100);  // 115.00 gross
  PostedInvoice("CI", "B116", 100);                              // 115.00 too
  const std::uint32_t alone = PostedInvoice("CI", "B200", 200);  // 230.00
  SAutoAllocationRule rule = Rule(kAutoMatchText, kSplitAutoMatch);
  EXPECT_TRUE(MatchSplitRule(rule, Query("CP", "Payment of B115 thanks", "", "", 115)));
  EXPECT_EQ(rule.matchedInvoice, named);
  EXPECT_FALSE(MatchSplitRule(rule, Query("CP", "Payment", "", "", 115)));  // two of 115, none named
  EXPECT_TRUE(MatchSplitRule(rule, Query("CP", "Payment", "", "", 230)));   // the only one of 230
  EXPECT_EQ(rule.matchedInvoice, alone);
  EXPECT_FALSE(MatchSplitRule(rule, Query("CR", "B115", "", "", 115)));     // receipts pay customers

  // Fuzzy: the name code in the texts chooses among invoices of the amount; an invoice
  // alone of its amount needs no text.
  SetFuzzyInvoiceMatching(true);
  EXPECT_FALSE(MatchSplitRule(rule, Query("CP", "Payment", "", "", 115)));
  EXPECT_TRUE(MatchSplitRule(rule, Query("CP", "Payment", "", "B116", 115)));
  EXPECT_NE(rule.matchedInvoice, named);
  EXPECT_TRUE(MatchSplitRule(rule, Query("CP", "Payment", "", "", 230)));
  EXPECT_EQ(rule.matchedInvoice, alone);
  EXPECT_FALSE(MatchSplitRule(rule, Query("CP", "", "", "", 230)));  // no text at all
}

TEST_F(StatementTest, NextWordAndTheRuleTextOfSearches) {
  std::string text = "  one two   three ";
  std::string word;
  std::vector<std::string> words;
  while (NextWord(text, word)) words.push_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(text.empty());

  OwnedRecord record = NewRecordOnSelection(kAutoSplitTable);
  record->Clear();
  EXPECT_DOUBLE_EQ(record->GetNumber(AutoSplitFields::SplitAmount1), 100);  // a new rule's whole amount
  SetTextField(*record, AutoSplitFields::MatchFunction, "Memo = \"Rent@\"");
  EXPECT_EQ(record->AsText(true).find_first_of("@\""), std::string::npos) << record->AsText(true);
}

TEST_F(StatementTest, AServerDocumentAsksTheServerForTheRule) {
  AddRule("Unused", kSplitDisabled, {"5000"});  // slot 0: the server names slots from 1
  AddRule("Rent", 0, {"5100"});
  const std::uint32_t slot = [] {
    OwnedRecord rule = FindRecordByText(kAutoSplitTable, AutoSplitFields::MatchFunction, "Rent");
    return rule ? ReadAutoAllocationRule(*rule).slot : 0;
  }();
  ASSERT_NE(slot, 0u);
  std::vector<wire_test::PeerRequest> requests;
  const auto answer = [&](const wire_test::PeerRequest& request) {
    requests.push_back(request);
    return "slot\t" + std::to_string(slot) + "\ninvseq\t77\n";
  };
  {
    // An older server: the local rules.
    wire_test::LoopbackServerDocument server("8.0d38", answer);
    EXPECT_FALSE(FindMatchingRule(Query("CP", "Wages")));
  }
  EXPECT_TRUE(requests.empty());
  wire_test::LoopbackServerDocument server("8.0d39", answer);
  const std::optional<SAutoAllocationRule> rule = FindMatchingRule(Query("CP", "Wages", "", "R1", 12.5));
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_TRUE(rule) << requests[0].text;
  EXPECT_EQ(rule->accounts[0], "5100");
  EXPECT_EQ(rule->matchedInvoice, 77u);
  EXPECT_EQ(requests[0].Get("type"), "17232");  // "CP"
  EXPECT_EQ(requests[0].Get("desc"), "5761676573");
  EXPECT_EQ(requests[0].Get("ref"), "5231");
  EXPECT_EQ(requests[0].Get("contra"), "31303030");
  EXPECT_EQ(requests[0].Get("amt"), "12.500000");
  EXPECT_EQ(requests[0].Get("#fuzzy"), "0");
}

}  // namespace

// Auto-allocation rules: the records of table AutoSplit (22) that say how a bank transaction
// not yet coded is coded - split over up to four accounts, skipped, paid to the outstanding
// invoices of a customer or supplier, or paid to the one invoice its amount and texts
// point to. This unit finds the rule for a transaction (the first rule that matches, in
// descending Priority; on a server document of version 8.0d39 or later the server's answer
// to request 108), tests one rule, and cuts an amount into a rule's split lines.
//
// Kinds of test, in precedence: disabled (never matches), auto-match (one posted invoice of
// the amount that the texts name, or the only one of that amount in fuzzy mode),
// expression (MatchFunction evaluated with Name, Memo, Ref, Contra, NameOrMemo and Amount,
// without built-ins that write records or reach files, the network or other processes),
// contains text, begins-with text (ASCII letters without case, "@" as the wildcard).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRecord;

// SplitMode bits.
constexpr std::uint32_t kSplitFixedAmount1 = 0x1;
constexpr std::uint32_t kSplitContains = 0x2;
constexpr std::uint32_t kSplitDiscard = 0x4;
constexpr std::uint32_t kSplitFixedAmount2 = 0x8;
constexpr std::uint32_t kSplitFixedAmount3 = 0x10;
constexpr std::uint32_t kSplitExpression = 0x100;
constexpr std::uint32_t kSplitUsesLine2 = 0x1000;
constexpr std::uint32_t kSplitUsesLine3 = 0x2000;
constexpr std::uint32_t kSplitUsesLine4 = 0x4000;
constexpr std::uint32_t kSplitPaymentsOnly = 0x10000;
constexpr std::uint32_t kSplitReceiptsOnly = 0x20000;
constexpr std::uint32_t kSplitPayName = 0x40000;
constexpr std::uint32_t kSplitAutoMatch = 0x80000;
constexpr std::uint32_t kSplitDisabled = 0x100000;

// The longest text a rule's expression may make with + and * (CTextResultLimit): it compares
// fields of at most 255 bytes, and a longer text would only cost time and memory on every
// bank line; past it the expression is error 23.
constexpr std::uint64_t kRuleTextResultBytes = 64 * 1024;

// The marker text of an auto-match rule's MatchFunction.
constexpr char kAutoMatchText[] = "Auto-match with outstanding invoice";
// The first server version that matches rules itself (request 108).
constexpr char kServerRuleMatchVersion[] = "8.0d39";

// A transaction as the matching sees it.
struct SRuleQuery {
  std::string type;  // "CR" receipt, "CP" payment; any other type passes both type filters
  std::string description;
  std::string toFrom;
  std::string reference;
  std::string contra;  // the bank account code
  double amount = 0;   // without sign
  std::string currency;  // empty for the base currency
};

// One rule as its record holds it, and the invoice a successful auto-match found.
struct SAutoAllocationRule {
  std::uint32_t slot = 0;
  std::string matchFunction;
  std::uint32_t mode = 0;
  std::string accounts[4];      // SplitAcct1 .. SplitAcct4
  double amounts[3] = {100, 0, 0};  // SplitAmount1 .. SplitAmount3
  std::string matchName;
  std::int16_t priority = 0;
  std::uint32_t matchedInvoice = 0;
};
// The rule held by a loaded AutoSplit record.
SAutoAllocationRule ReadAutoAllocationRule(CRecord& rule);

// One line of a split.
struct CSplitLine {
  std::string account;  // at most 13 bytes
  double amount = 0;
  bool discard = false;  // the single line of a discard rule
};

// The first matching rule, or none: on a server document of a version from 8.0d39 the
// server's (request 108; the local rules are not tried), otherwise the highest-priority
// local rule that passes its type filter and MatchSplitRule. "[ERROR] no splits
// selection" is logged, and none found, when the rules cannot be selected.
std::optional<SAutoAllocationRule> FindMatchingRule(const SRuleQuery& query);
// Whether the rule matches; a matching auto-match rule gets matchedInvoice.
bool MatchSplitRule(SAutoAllocationRule& rule, const SRuleQuery& query);
// The rule's split lines for amount: one to four; with more than one, their amounts add up
// to amount. A discard rule gives its first line alone, flagged.
std::vector<CSplitLine> BuildSplitLines(const SAutoAllocationRule& rule, double amount);

// Fuzzy matching of auto-match rules (bank feeds): one posted invoice of the amount that the
// texts name, or the only one of that amount. Process-wide; the statement import sets it.
void SetFuzzyInvoiceMatching(bool on);
bool FuzzyInvoiceMatching();
// The SequenceNumber of the one invoice of the outstanding-invoice cache that fits (type
// "DI" or "CI"), or 0. The cache is rebuilt for the open document and the currency when it
// was built for another, or last used more than 10 seconds ago.
std::uint32_t FindOutstandingInvoice(const std::string& invoiceType, const std::string& text,
                                     const std::string& reference, double amount, const std::string& currency);
// Forgets the cache (tests, and a document that closes).
void ClearOutstandingInvoiceCache();

// Cuts the first blank-separated word (at most 255 bytes) off the front of text, with the
// blanks after it; false when no word is left.
bool NextWord(std::string& text, std::string& word);

/*
 * Finds the allocation rule for a bank transaction and turns an amount into that rule's split
 * lines. FindMatchingRule either hands the whole question to the server or walks the local rules,
 * passing each one that clears its type filter to MatchSplitRule, which runs one kind of test.
 * Auto-match rules go on to search posted invoices, directly or, with the fuzzy flag set, through
 * a cache of outstanding amounts, and leave the invoice they found in the rule. BuildSplitLines is
 * separate from the matching and works from the rule and an amount alone. The fuzzy flag and the
 * cache are process-wide state, so one query can be answered differently as they change.
 */
#include "import/auto_allocation_rules.h"

#include <cmath>
#include <cstdio>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/record_rewrite.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/text_result_limit.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"

namespace {

namespace R = AutoSplitFields;

constexpr std::size_t kSplitAccountBytes = 13;
constexpr std::size_t kWordBytes = 255;
// The cache is rebuilt when its last use is further back than this.
constexpr Date1904 kCacheLifetimeSeconds = 10;

// Chooses the path in AutoMatch, and is sent along with the server request so that the server
// knows the setting too.
bool gFuzzy = false;

// Rounds each share by itself: 33.333 percent of 10 gives 3.33. Shares may therefore not add up to
// the amount, which is why BuildSplitLines gives its last line the remainder.
double Percent(double percent, double amount) { return RoundMoneySigned(percent / 100 * amount); }

// ASCII letters without case: the pattern (cut to leave room for the "@") followed by "@"
// matches the start of the text, or the inner text anywhere when it begins with "@".
bool BeginsWith(const std::string& text, const std::string& pattern) {
  Str255 subject, wanted;
  StringToPStr(text, subject);
  const bool open = !pattern.empty() && pattern.back() == '@';
  // "AIR" becomes "AIR@", while a pattern already ending in "@" is used as it stands. An empty
  // pattern becomes "@" alone and so matches every text.
  StringToPStr(open ? pattern : CutUTF8(pattern, 254) + "@", wanted);
  return PStrMatch(subject, wanted) == 0;
}

bool Contains(const std::string& text, const std::string& pattern) {
  // An empty pattern counts as contained. Callers for which an empty value must not match go
  // through TextHolds instead.
  if (pattern.empty()) return true;
  Str255 subject, word;
  StringToPStr(text, subject);
  StringToPStr(pattern, word);
  return PStrPos(subject, word) != 0;
}

// A non-null text makes a text constant and number is ignored; with null the number is used. The
// constant is handed to names and is not deleted here.
void AddConstant(CNameTable& names, const char* name, const std::string* text, double number) {
  auto* constant = new CConstant;
  Str255 pascal;
  StringToPStr(name, pascal);
  constant->SetName(pascal);
  constant->mFixed = true;
  if (text) {
    constant->SetText(*text);
  } else {
    constant->SetNumber(number);
  }
  names.Insert(constant);
}

// The expression over the six identifiers of the transaction; any error is no match. It
// is text the document stores, so it runs without the built-ins that have side effects.
bool ExpressionMatches(const std::string& expression, const SRuleQuery& query) {
  if (!gNameTable) MakeParser();
  auto* names = new CNameTable(gNameTable, "autosplit");
  const std::string nameOrMemo = query.toFrom + " " + query.description + " " + query.reference;
  AddConstant(*names, "Name", &query.toFrom, 0);
  AddConstant(*names, "Memo", &query.description, 0);
  AddConstant(*names, "Ref", &query.reference, 0);
  AddConstant(*names, "Contra", &query.contra, 0);
  AddConstant(*names, "NameOrMemo", &nameOrMemo, 0);
  AddConstant(*names, "Amount", nullptr, query.amount);
  bool match = false;
  {
    // The parser is given names, so this block ends the parser and the value before DisposeAll
    // gives up the table and its constants.
    SavedFlagRestorer noSideEffects;
    const CTextResultLimit shortTexts(kRuleTextResultBytes);
    CParser parser;
    ScriptValue value;
    // Only a number other than zero is a match. A failed parse leaves match false, and so does a
    // text result such as "text" in quotes.
    if (parser.ParseExpression(expression.c_str(), value, names))
      match = value.kind == kValueNumber && value.payload.number != 0;
    value.Clear();
    parser.ReleaseOperands();
  }
  names->DisposeAll();
  return match;
}

// The amount in cents as the matching compares it.
std::int64_t Cents(double amount) { return RoundToInt64(RoundMoney(std::fabs(amount)) * 100); }

// ---- The outstanding-invoice cache ----

struct SCachedInvoice {
  std::string type;  // the first two letters of Type
  std::uint32_t sequence = 0;
  std::string nameCode;
  std::string ourRef;
  // Gross less what is already paid: an invoice of 115.00 with 15.00 paid is held as 100.00.
  double outstanding = 0;
};

struct SInvoiceCache {
  // Tells a cache built with no invoices in it from one never built; without it an empty result
  // would be searched for again on each call.
  bool built = false;
  std::string document;
  std::string currency;
  Date1904 lastUse = 0;
  std::vector<SCachedInvoice> entries;
};
SInvoiceCache gCache;
// Puts the flag and the cache back to their starting values together when the process state is
// reset.
const ProcessStateReset kResetRuleMatching([] {
  gFuzzy = false;
  gCache = SInvoiceCache();
});

std::string DocumentIdentity() { return gGlobal->Text("documentUUID"); }

// Starts from a blank cache, so nothing of the former document or currency survives. lastUse is
// left at 0 here; FindOutstandingInvoice sets it after the build.
void BuildOutstandingInvoiceCache(const std::string& currency) {
  gCache = SInvoiceCache();
  gCache.built = true;
  gCache.document = DocumentIdentity();
  gCache.currency = currency;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& invoices = *trans->Selection();
  SearchText(invoices, kSearchNew, TransactionFields::Type, "CII");
  SearchText(invoices, kSearchAdd, TransactionFields::Type, "DII");
  // Has to come after both type searches: it narrows their union, whereas narrowing before the add
  // would let in "DII" records of any status.
  SearchText(invoices, kSearchNarrow, TransactionFields::Status, "P");
  for (std::int32_t i = 0; i < invoices.Count(); ++i) {
    if (!trans->LoadAt(i) || !SameCaseless(TextOf(*trans, TransactionFields::Currency), currency)) continue;
    SCachedInvoice entry;
    const std::string type = TextOf(*trans, TransactionFields::Type);
    // Lookups compare with a two-letter type, so "CII" is kept as "CI". A shorter type gets a
    // blank instead of being cut.
    entry.type = type.size() >= 2 ? type.substr(0, 2) : type + " ";
    entry.sequence = invoices.CurrentSequenceNumber();
    entry.nameCode = TextOf(*trans, TransactionFields::NameCode);
    entry.ourRef = TextOf(*trans, TransactionFields::OurRef);
    entry.outstanding = trans->GetNumber(TransactionFields::Gross) - trans->GetNumber(TransactionFields::AmtPaid);
    gCache.entries.push_back(entry);
  }
}

// Guards against Contains accepting an empty pattern: otherwise an invoice with an empty OurRef
// would count as named by every text.
bool TextHolds(const std::string& text, const std::string& part) {
  return !part.empty() && Contains(text, part);
}

// ---- Auto-match without the fuzzy flag ----

// Adds to the selection the transactions whose field equals a word of text.
void AddWordMatches(CSelection& selection, std::int16_t field, const std::string& text) {
  // Works on a copy because NextWord eats the text it reads. Each word adds to what is already
  // selected, so the caller decides when the selection starts out empty.
  std::string rest = text, word;
  while (NextWord(rest, word)) {
    if (IsExactCode(word)) SearchText(selection, kSearchAdd, field, word);
  }
}

bool AutoMatch(SAutoAllocationRule& rule, const SRuleQuery& query) {
  // Cleared first, so a rule object tested twice doesn't keep the invoice of an earlier match when
  // this one fails.
  rule.matchedInvoice = 0;
  const std::string text = CutUTF8(query.description + " " + query.toFrom, 255);
  const bool hasText = text.find_first_not_of(' ') != std::string::npos;
  if (gFuzzy) {
    if (!hasText) return false;
    rule.matchedInvoice =
        FindOutstandingInvoice(query.type == "CR" ? "DI" : "CI", text, query.reference, query.amount, query.currency);
    return rule.matchedInvoice != 0;
  }
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& found = *trans->Selection();
  found.Clear();
  if (hasText) {
    AddWordMatches(found, TransactionFields::OurRef, text);
    // Name codes are tried only if the words did not settle on exactly one transaction by OurRef.
    // Their hits join those already found.
    if (found.Count() != 1) AddWordMatches(found, TransactionFields::NameCode, text);
  }
  // When no word names a transaction, all of them are candidates and the amount has to single one
  // out: a lone invoice of 230.00 matches "Payment", but two of 115.00 do not.
  if (found.Count() == 0) found.SelectAll();
  SearchText(found, kSearchNarrow, TransactionFields::Type, query.type == "CP" ? "CII" : "DII");
  SearchText(found, kSearchNarrow, TransactionFields::Status, "P");
  const std::int64_t cents = Cents(query.amount);
  std::uint32_t match = 0;
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < found.Count(); ++i) {
    if (!trans->LoadAt(i)) continue;
    // Compares whole cents, 115.00 being 11500, so floating-point noise can't separate equal
    // amounts. This path looks at the full Gross; the cache used by the fuzzy path holds what is
    // still unpaid.
    if (Cents(trans->GetNumber(TransactionFields::Gross)) != cents) continue;
    if (!SameCaseless(TextOf(*trans, TransactionFields::Currency), query.currency)) continue;
    match = found.CurrentSequenceNumber();
    ++count;
  }
  // Two invoices that fit equally well are no match, as there is nothing left to choose between
  // them.
  if (count != 1) return false;
  rule.matchedInvoice = match;
  return true;
}

// ---- The server's rule search ----

std::optional<SAutoAllocationRule> ServerMatchingRule(const SRuleQuery& query) {
  ServerOperation request(kServerOpFindAllocationInvoice);
  // Packs the two letters into one number, "CP" being 17232; a type shorter than two letters is
  // sent as 0.
  const std::uint16_t type = query.type.size() >= 2 ? TwoCharCode(query.type[0], query.type[1]) : 0;
  request.AddParamInt("type", type);
  request.AddParamHexText("desc", query.description);
  request.AddParamHexText("tofrom", query.toFrom);
  request.AddParamHexText("ref", query.reference);
  request.AddParamHexText("contra", query.contra);
  char amount[64];
  std::snprintf(amount, sizeof amount, "%f", query.amount);
  request.AddParamString("amt", amount);
  request.AddParamHexText("currency", query.currency);
  request.AddParamInt("#fuzzy", gFuzzy ? 1 : 0);
  request.DoRequest();
  const std::int32_t slot = request.GetResponseLong("slot");
  // Zero or less means that no rule was found, so a rule in slot 0 can't be named by an answer.
  if (slot <= 0) return std::nullopt;
  OwnedRecord record = NewRecordOnSelection(kAutoSplitTable);
  CSelection& rules = *record->Selection();
  // The answer carries only the slot, and the rule itself is read from the table here. Anything
  // but exactly one loadable record for that slot counts as no rule.
  if (rules.Search(kSearchNew, R::Slot, kRelationEqual, std::intptr_t(slot)) != noErr || rules.Count() != 1 ||
      !record->LoadAt(0)) {
    return std::nullopt;
  }
  SAutoAllocationRule rule = ReadAutoAllocationRule(*record);
  // Set after the read, because ReadAutoAllocationRule fills only what the record holds and leaves
  // matchedInvoice at 0.
  rule.matchedInvoice = std::uint32_t(request.GetResponseLong("invseq"));
  return rule;
}

}  // namespace

// There are four accounts but three amounts: a fourth line can only be the last one, and the last
// of several lines takes the remainder.
SAutoAllocationRule ReadAutoAllocationRule(CRecord& record) {
  SAutoAllocationRule rule;
  rule.slot = RawField32(record, R::Slot);
  rule.matchFunction = TextOf(record, R::MatchFunction);
  rule.mode = RawField32(record, R::SplitMode);
  rule.accounts[0] = TextOf(record, R::SplitAcct1);
  rule.accounts[1] = TextOf(record, R::SplitAcct2);
  rule.accounts[2] = TextOf(record, R::SplitAcct3);
  rule.accounts[3] = TextOf(record, R::SplitAcct4);
  rule.amounts[0] = record.GetNumber(R::SplitAmount1);
  rule.amounts[1] = record.GetNumber(R::SplitAmount2);
  rule.amounts[2] = record.GetNumber(R::SplitAmount3);
  rule.matchName = TextOf(record, R::MatchName);
  rule.priority = std::int16_t(RawField16(record, R::Priority));
  return rule;
}

std::optional<SAutoAllocationRule> FindMatchingRule(const SRuleQuery& query) {
  // gServerVersionAtLeast can be unset, so it is tested before it is called; while it is unset the
  // local rules are used.
  if (DocumentHooks().IsServerClient() && gServerVersionAtLeast && gServerVersionAtLeast(kServerRuleMatchVersion))
    return ServerMatchingRule(query);
  OwnedRecord record = NewRecordOnSelection(kAutoSplitTable);
  CSelection* rules = record->Selection();
  if (!rules) {
    LogMessage("[ERROR] no splits selection");
    return std::nullopt;
  }
  rules->SelectAll();
  const std::int16_t fields[] = {R::Priority};
  const std::uint32_t directions[] = {kDirectionDescending};
  rules->VSortByField(1, fields, directions);
  for (std::int32_t i = 0; i < rules->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    SAutoAllocationRule rule = ReadAutoAllocationRule(*record);
    if (query.type == "CR" && (rule.mode & kSplitPaymentsOnly)) continue;
    if (query.type == "CP" && (rule.mode & kSplitReceiptsOnly)) continue;
    // The rule is a copy that MatchSplitRule may have changed, so an invoice found by auto-match
    // travels back to the caller with it.
    if (MatchSplitRule(rule, query)) return rule;
  }
  return std::nullopt;
}

bool MatchSplitRule(SAutoAllocationRule& rule, const SRuleQuery& query) {
  if (rule.mode & kSplitDisabled) return false;
  // Auto-match and expression rules return their own result. A failed one does not fall through to
  // the text tests below.
  if (rule.mode & kSplitAutoMatch) return AutoMatch(rule, query);
  if (rule.mode & kSplitExpression) return ExpressionMatches(rule.matchFunction, query);
  const auto test = (rule.mode & kSplitContains) ? Contains : BeginsWith;
  // Each text is tested by itself, so a pattern can't match across the end of one and the start of
  // the next. The contra account is not looked at.
  return test(query.description, rule.matchFunction) || test(query.toFrom, rule.matchFunction) ||
         test(query.reference, rule.matchFunction);
}

std::vector<CSplitLine> BuildSplitLines(const SAutoAllocationRule& rule, double amount) {
  const std::uint32_t mode = rule.mode;
  // True when the first line takes 100 percent and no second line is asked for. Any other first
  // line brings a second with it even without kSplitUsesLine2: 30 percent of 1000 gives 300 and
  // 700.
  const bool whole = !(mode & kSplitFixedAmount1) && std::fabs(rule.amounts[0] - 100) < kMoneyTolerance &&
                     !(mode & kSplitUsesLine2);
  std::vector<CSplitLine> lines(1);
  lines[0].account = CutUTF8(rule.accounts[0], kSplitAccountBytes);
  // A fixed amount is capped at what there is: 150 fixed out of 100 gives 100 and leaves 0 for the
  // second line.
  lines[0].amount =
      (mode & kSplitFixedAmount1) ? std::min(amount, rule.amounts[0]) : Percent(rule.amounts[0], amount);
  if (mode & kSplitDiscard) {
    lines[0].discard = true;
    return lines;
  }
  // Comes to between 1 and 4, which keeps accounts[i - 1] in range. amounts[i - 1] is read only
  // for lines before the last, so its index stays at 2 or below.
  const int count = (whole ? 1 : 2) + ((mode & kSplitUsesLine3) ? 1 : 0) + ((mode & kSplitUsesLine4) ? 1 : 0);
  for (int i = 2; i <= count; ++i) {
    double remainder = amount;
    for (const CSplitLine& before : lines) remainder -= before.amount;
    CSplitLine line;
    line.account = CutUTF8(rule.accounts[i - 1], kSplitAccountBytes);
    // The rule's own figure for the last line is ignored. With 25 fixed, then 50 and 99 percent of
    // 100, the third line gets the 25 that is left.
    if (i == count) {
      line.amount = remainder;
    } else {
      const bool fixed = i == 2 ? (mode & kSplitFixedAmount2) : (mode & kSplitFixedAmount3);
      const double part = rule.amounts[i - 1];
      if (fixed) {
        line.amount = std::min(remainder, part);
      } else {
        // The percentage is of the full amount, not of the remainder, and is then capped by the
        // remainder. For 1000 with 10 percent, 500 fixed and 20 percent, the lines are 100, 500
        // and 200, and a fourth takes the last 200.
        const double share = Percent(part, amount);
        line.amount = share > remainder ? remainder : share;
      }
    }
    lines.push_back(line);
  }
  // A single line keeps what the first rule line says; the last of several takes the
  // remainder, so the amounts add up to the amount to the cent.
  if (lines.size() > 1) lines.back().amount = RoundMoneySigned(lines.back().amount);
  return lines;
}

void SetFuzzyInvoiceMatching(bool on) { gFuzzy = on; }
bool FuzzyInvoiceMatching() { return gFuzzy; }

std::uint32_t FindOutstandingInvoice(const std::string& invoiceType, const std::string& text,
                                     const std::string& reference, double amount, const std::string& currency) {
  const Date1904 now = DateTimeNow();
  // The lifetime runs from the last use, not from the build, so a steady run of lookups shares one
  // build. A clock set back also forces a rebuild, since the age could not be told.
  if (!gCache.built || gCache.document != DocumentIdentity() || !SameCaseless(gCache.currency, currency) ||
      now > gCache.lastUse + kCacheLifetimeSeconds || now < gCache.lastUse) {
    BuildOutstandingInvoiceCache(currency);
  }
  // Must follow the build, which resets lastUse to 0.
  gCache.lastUse = now;
  std::uint32_t candidate = 0, sameAmount = 0;
  std::int32_t candidates = 0, sameAmounts = 0;
  for (const SCachedInvoice& entry : gCache.entries) {
    if (entry.type != invoiceType || std::fabs(entry.outstanding - amount) >= kMoneyTolerance) continue;
    ++sameAmounts;
    sameAmount = entry.sequence;
    std::string undotted = entry.nameCode;
    std::erase(undotted, '.');
    // The reference has to equal OurRef in full, apart from case, while the texts need only
    // contain OurRef or the name code. A code with dots is also tried without them, so "A.B" is
    // found in "AB".
    const bool named = (!entry.ourRef.empty() && SameCaseless(reference, entry.ourRef)) ||
                       TextHolds(text, entry.nameCode) || TextHolds(text, entry.ourRef) ||
                       (entry.nameCode.find('.') != std::string::npos && TextHolds(text, undotted));
    if (!named) continue;
    ++candidates;
    candidate = entry.sequence;
  }
  // Named invoices settle the matter: two of them give 0, without falling back on the amount. Only
  // when none is named does an invoice alone of its amount win.
  if (candidates > 0) return candidates == 1 ? candidate : 0;
  return sameAmounts == 1 ? sameAmount : 0;
}

void ClearOutstandingInvoiceCache() { gCache = SInvoiceCache(); }

// Only the space character separates words. From "  one two " it gives "one" and leaves "two ";
// when only blanks are left it empties text and does not touch word.
bool NextWord(std::string& text, std::string& word) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) {
    text.clear();
    return false;
  }
  std::size_t end = text.find(' ', start);
  if (end == std::string::npos) end = text.size();
  word = CutUTF8(text.substr(start, end - start), kWordBytes);
  const std::size_t next = text.find_first_not_of(' ', end);
  // Erases the word at its full length even if word was cut to 255 bytes, so the tail of an
  // overlong word is dropped and not returned as the next one.
  text.erase(0, next == std::string::npos ? text.size() : next);
  return true;
}

// Fuzz-target support of the statement readers: a new document with a bank account, the
// default accounts and two rules (one splits, one skips), the read options a target's
// first byte chooses, and the shape every list of statement lines keeps.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "import/fuzz_document_util.h"
#include "import/qif_statement.h"
#include "import/auto_allocation_rules.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"

namespace statement_fuzz {

// Holds the records that reading depends on. The account codes here and those in Options must
// agree, or the bank account is not found.
class CStatementFuzzDocument : public import_fuzz::CFuzzDocument {
 public:
  CStatementFuzzDocument() : CFuzzDocument("stmtfuzz") {
    OwnedRecord bank = NewRecordOnSelection(kAccountTable);
    bank->Clear();
    SetTextField(*bank, AccountFields::Code, "1000");
    // The system code is what makes this a bank account; the code "1000" alone would not pass as
    // one.
    SetField16(*bank, AccountFields::System, TwoCharCode('B', 'K'));
    if (bank->Write() != noErr) std::abort();
    Rule("a", kSplitContains | kSplitUsesLine2 | kSplitUsesLine3, 30);
    Rule("skip", kSplitContains | kSplitDiscard, 100);
  }

 private:
  // The one percentage goes to the first two shares; no amount is set for the third account. A
  // failed write aborts, so that a target never runs on a half-built document.
  static void Rule(const char* match, std::uint32_t mode, double percent) {
    OwnedRecord rule = NewRecordOnSelection(kAutoSplitTable);
    rule->Clear();
    SetTextField(*rule, AutoSplitFields::MatchFunction, match);
    SetField32(*rule, AutoSplitFields::SplitMode, mode);
    SetTextField(*rule, AutoSplitFields::SplitAcct1, "4000");
    SetTextField(*rule, AutoSplitFields::SplitAcct2, "5000");
    SetTextField(*rule, AutoSplitFields::SplitAcct3, "5100");
    SetDoubleField(*rule, AutoSplitFields::SplitAmount1, percent);
    SetDoubleField(*rule, AutoSplitFields::SplitAmount2, percent);
    if (rule->Write() != noErr) std::abort();
  }
};

// One flag for each of the four low bits; the higher bits change nothing. For example 9 (binary
// 1001) reads dates day first and looks for repeats.
inline StatementReadOptions Options(std::uint8_t bits) {
  StatementReadOptions options;
  options.bankAccount = "1000";
  options.defaults.incomeAccount = "4000";
  options.defaults.expenseAccount = "5000";
  options.dayFirst = (bits & 1) != 0;
  options.swapPayeeAndMemo = (bits & 2) != 0;
  options.autoReconcile = (bits & 4) != 0;
  options.findRepeats = (bits & 8) != 0;
  return options;
}

// Aborting is how a broken rule reaches the fuzzer as a crash. A list may be empty, but it must
// not begin with a continuation, which would belong to no transaction.
inline void CheckLines(const StatementLines& lines) {
  if (!lines.empty() && !lines[0].IsFirst()) std::abort();
  for (const CQIFLine& line : lines) {
    if (line.type != "CR" && line.type != "CP") std::abort();
    // Tested before the sign below, since a NaN would compare as not positive and pass for a
    // payment. The small margin allows for rounding in a share that should be zero.
    if (!std::isfinite(line.amount) || !std::isfinite(line.lineAmount) || line.lineAmount < -1e-9) std::abort();
    // The type follows the sign, and an amount of zero has to be a payment.
    if ((line.type == "CR") != (line.amount > 0)) std::abort();
    if (line.reference.size() > kStatementReferenceBytes || line.description.size() > kStatementTextBytes ||
        line.toFrom.size() > kStatementTextBytes || line.account.size() > kStatementAccountBytes)
      std::abort();
  }
}

}  // namespace statement_fuzz

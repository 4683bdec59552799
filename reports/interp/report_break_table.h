// Break tables of sub-summaries: an account part whose ledgers are grouped by the leading
// characters of up to five account or ledger fields (a SubSummarySpec). CRGTerp's
// RunSubSummary collects one CBreakInfo per ledger with its break key, sorts them, and
// walks them printing a heading where a group starts, a line per group of the deepest
// level and a subtotal where a group ends, rolling deeper totals into shallower ones.
// While a heading or subtotal prints, the report variables SubSummaryScopeCode,
// SubSummaryScopeDesc, SubSummaryHeadingLevel and SubSummaryTotalLevel read the table.
// Main thread only; a table lives only while its part runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "reports/interp/report_accumulator.h"
#include "reports/report_document.h"

class CRecord;
class CRepRuler;
class CRGTerp;

// Sub-summary levels read from the Account table (0) or the Ledger table (1).
constexpr std::int16_t kBreakAccountTable = 0;
constexpr std::int16_t kBreakLedgerTable = 1;

// The level text of a level for the ledger in ledger: its account's field (source 0; the
// account is looked up through account, a record over a selection of its own) or the
// ledger's own field, cut to the level's length (never inside a UTF-8 character) and
// padded with blanks to exactly that length.
std::string BreakKeyFieldText(const SubSummarySpec& spec, int level, CRecord& ledger, CRecord& account);
// The description of a level text: the account's, category's, group's, department's or
// classification's name that it begins, else the text itself; empty for an empty text.
std::string BreakKeyDescription(const std::string& text, const SubSummaryLevel& level);
// Styles a full-width ruler for the heading of the level at depth d above the deepest
// (1: bold; 2: underscored; 3: shaded grey; 4: boxed and shaded); other depths: unchanged.
void SetBreakHeadingStyle(CRepRuler& ruler, int depth);
// A one-click choice of the Sort popup (7-19 condense to one level, 22-34 subtotal by a
// field over accounts) into spec; false, spec unchanged, for any other item.
bool BuildSubSummaryFromChoice(std::int32_t item, SubSummarySpec& spec);

// One ledger that passed the first pass: its full code and its break key.
struct CBreakInfo {
  std::int32_t position = 0;  // in the part's ledger selection
  std::string ledgerCode;
  std::string key;  // the level texts back to back, at most 255 bytes

  // The level's part of the key (from 0) without its trailing blanks.
  std::string LevelText(const SubSummarySpec& spec, int level) const;
  // Both keys cut to the lengths of levels 0..level and compared with ASCII letters folded:
  // 0 equal, 0xFF01 when this key is a proper prefix of the other, else 1.
  std::int32_t CompareUpTo(const SubSummarySpec& spec, int level, const CBreakInfo& other) const;
};

class CBreakTable {
 public:
  CBreakTable(const SubSummarySpec& spec, CRGTerp& terp);

  int LevelCount() const { return mSpec.levelCount; }
  const SubSummarySpec& Spec() const { return mSpec; }

  // What the report variables read: the text and description of the group being printed
  // (empty while the grand total prints), and the heading and total levels (−1 without a
  // table; levels − level − 1 while that kind of line prints; else 0).
  std::string ScopeCode() const;
  std::string ScopeDescription() const;
  std::int32_t HeadingLevel() const;
  std::int32_t TotalLevel() const;

 private:
  friend class CRGTerp;

  void PrintHeading(int level);                             // level counted from 1
  void PrintSubtotal(int level, const CBreakInfo& last);    // level counted from 1
  bool AddDetail(const CBreakInfo& entry);

  SubSummarySpec mSpec;
  CRGTerp& mTerp;
  std::vector<CBreakInfo> mEntries;
  std::array<const CBreakInfo*, kMaxSubSummaryLevels> mGroupStart{};
  std::array<Owned<CAccumulator>, kMaxSubSummaryLevels> mSub, mAdjSub;
  int mLevel = -1;  // index of the level printing, −1 for the grand totals
  const CBreakInfo* mBreakLevel = nullptr;
  bool mPrintingHeading = false, mPrintingTotal = false;
};

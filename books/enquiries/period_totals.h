// The per-period figures of the name and item enquiries: 92 buckets (the current period and
// the 91 before it, as the ledger balances), each a count or quantity, a value and a cost,
// and the breakdown series that split them by a field of the name or item. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/ledger_periods.h"

struct PeriodTotals {
  double first = 0;  // transactions counted (names), quantity (items)
  double value = 0;  // net in the base currency
  double cost = 0;   // cost (items only)
};

using PeriodTotalsArray = std::array<PeriodTotals, kBalanceSlots>;

// A breakdown series longer keys are cut to (bytes, not splitting a character).
constexpr std::size_t kSeriesKeyMax = 39;
// More series than this drop the breakdown.
constexpr std::size_t kSeriesMax = 40;

// The bucket of a period: 91 the current period, 0 the oldest; -1 for a period outside the
// window (older, or after the current period: such a period has no bucket).
int PeriodBucket(std::int16_t period);

// The figures of one calculation: the totals, the series in the order their keys were first
// met, and whether the breakdown was dropped for having too many series.
class EnquiryFigures {
 public:
  struct Series {
    std::string key;
    PeriodTotalsArray totals{};
  };

  explicit EnquiryFigures(bool breakdown = false) : mBreakdown(breakdown) {}

  // Adds to the period's bucket (nothing outside the window) and, with a breakdown, to the
  // series of key; a 41st series drops every series and the breakdown.
  void Add(std::int16_t period, double first, double value, double cost, const std::string& key = {});
  // The first series whose key matches (letter case ignored, '@' in key matching the rest),
  // else a new one appended.
  Series& FindSeries(const std::string& key);

  const PeriodTotalsArray& Totals() const { return mTotals; }
  const std::vector<Series>& AllSeries() const { return mSeries; }
  bool Breakdown() const { return mBreakdown; }
  bool TooManySeries() const { return mTooMany; }

 private:
  PeriodTotalsArray mTotals{};
  std::vector<Series> mSeries;
  bool mBreakdown;
  bool mTooMany = false;
};

// Text cut to at most limit bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t limit);

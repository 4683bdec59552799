/*
 * Turns a period into one of 92 buckets and adds figures there, to the totals and, while a
 * breakdown is on, to the series that the key finds or creates.
 */
#include "books/enquiries/period_totals.h"

#include "foundation/pstring.h"

int PeriodBucket(std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  return slot >= 0 && slot < kBalanceSlots ? slot : -1;
}

std::string CutUtf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // A byte of the form 10xxxxxx continues a character, so the cut moves back to the lead byte: 38
  // ASCII bytes and a two-byte character, cut at 39, give 38.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

EnquiryFigures::Series& EnquiryFigures::FindSeries(const std::string& key) {
  const std::string cut = CutUtf8(key, kSeriesKeyMax);
  Str255 pattern, name;
  StringToPStr(cut, pattern);
  for (Series& series : mSeries) {
    StringToPStr(series.key, name);
    if (PStrMatch(name, pattern) == 0) return series;
  }
  mSeries.push_back(Series{cut, {}});
  return mSeries.back();
}

void EnquiryFigures::Add(std::int16_t period, double first, double value, double cost, const std::string& key) {
  const int bucket = PeriodBucket(period);
  if (bucket < 0) return;
  PeriodTotals& total = mTotals[std::size_t(bucket)];
  total.first += first;
  total.value += value;
  total.cost += cost;
  if (!mBreakdown) return;
  PeriodTotals& part = FindSeries(key).totals[std::size_t(bucket)];
  part.first += first;
  part.value += value;
  part.cost += cost;
  // Tested after the append; clearing invalidates part, but the totals already hold the figures.
  if (mSeries.size() > kSeriesMax) {
    mSeries.clear();
    mBreakdown = false;
    mTooMany = true;
  }
}

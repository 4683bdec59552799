// The "from: " and "to: " period popups of the enquiry windows: the periods held (from the
// first with data to the current one, at most the 92 of the ledger window), oldest first,
// each by its period-and-year name; and the chart's period labels. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CForm;

// A period's name; with the year ("Jan 2026") or without ("Feb").
std::string PeriodLabel(std::int16_t period, bool withYear);

class PeriodPopups {
 public:
  PeriodPopups(std::int16_t from, std::int16_t to) : mFrom(from), mTo(to) {}

  // Fills both popups with the periods held.
  void Fill(CForm& form);
  std::int16_t From(CForm& form) const { return PeriodOf(form, mFrom); }
  std::int16_t To(CForm& form) const { return PeriodOf(form, mTo); }
  // Puts the popups on the periods (a period older than those held: the oldest).
  void SetRange(CForm& form, std::int16_t from, std::int16_t to) const;
  // After a popup changed: when "to" is now before "from", the other takes its item.
  void KeepOrder(CForm& form, std::int16_t changed) const;
  // Whether the range covers fewer than four periods (either way round).
  bool Short(CForm& form) const;

 private:
  std::int16_t PeriodOf(CForm& form, std::int16_t item) const;
  std::int16_t mFrom, mTo;
  int mCount = 0;
};

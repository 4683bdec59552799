// The period block of the document globals and the accounting engine's side of CPeriods
// (declared in foundation/periods_service.h): the block's stored form, and installing a
// periods object as the document's, for ledgers (records/ledger_periods.h) and dates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/periods_service.h"

constexpr int kPeriodWindow = 92;        // window indexes 0..91, 91 = the current period
constexpr int kMaxPeriodsPerYear = 15;
constexpr int kMaxOpenPeriods = 91;
constexpr std::size_t kPeriodBlockSize = 1556;

// Global area 2 of the document: the period table. Dates are seconds since 1904; entry i
// of each array belongs to the period at window index i.
struct PeriodBlock {
  std::int16_t PeriodsPerYear = 12;
  std::int16_t CurrentPeriod = 0;
  std::uint8_t ClosedCount = 0;
  std::uint8_t OpenCount = 1;
  std::array<std::array<unsigned char, 5>, kMaxPeriodsPerYear> PeriodNames{};  // length-prefixed
  std::array<std::uint32_t, kPeriodWindow> OpenedDates{};
  std::array<std::uint32_t, kPeriodWindow> ClosedDates{};
  std::array<std::uint32_t, kPeriodWindow> PurgedDates{};
  std::array<std::uint32_t, kPeriodWindow> EndDates{};
  std::uint8_t KeepUnlockedCount = 0;
  std::uint8_t LockedCount = 0;
};

// The stored 1556 bytes (little-endian integers, like the document's blocks and records)
// and back; decoding refuses a short buffer (false, block unchanged).
void EncodePeriodBlock(const PeriodBlock& block, unsigned char* out);
bool DecodePeriodBlock(const unsigned char* bytes, std::size_t length, PeriodBlock& block);

// Makes periods the document's periods object: CPeriods::Installed, the default date and
// the ledgers' period table. Null removes it (ledgers go back to the neutral table).
void InstallPeriods(CPeriods* periods);

// True when the document may be changed and fewer than 91 periods are open. The read-only
// test is the server's; until it is installed documents count as writable.
bool CanOpenAnotherPeriod();
void SetDocumentReadOnlyQuery(bool (*isReadOnly)());

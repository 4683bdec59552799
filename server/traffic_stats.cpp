/*
 * Keeps recent round trips in a ring and derives the slow-link flag from their mean.
 */
#include "server/traffic_stats.h"

#include <algorithm>

#include "foundation/process_state.h"

TrafficStats gTrafficStats;
bool gSlowLink = false;

namespace {
constexpr double kSlowLinkMilliseconds = 1.8;
// The flag as last decided, kept between the decisions.
bool sSlowLinkRemembered = false;
const ProcessStateReset kResetTrafficStats([] {
  gTrafficStats = TrafficStats();
  gSlowLink = false;
  sSlowLinkRemembered = false;
});
}  // namespace

double TrafficStats::AverageRoundTrip() const {
  // Until the ring is full, just the slots already written count.
  const int n = std::min(samples, kRing);
  if (n == 0) return 0;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += roundTrips[i];
  return sum / n;
}

void TrafficStats::Reset() {
  *this = TrafficStats();
  gSlowLink = false;
  sSlowLinkRemembered = false;
}

void TrafficStats::AddSample(double milliseconds) {
  roundTrips[samples % kRing] = milliseconds;
  ++samples;
  // The count includes this sample: the flag is decided at samples 1 to 9, then at 53, 103 and so
  // on.
  if (samples < kRing || samples % 50 == 3) sSlowLinkRemembered = AverageRoundTrip() >= kSlowLinkMilliseconds;
  gSlowLink = sSlowLinkRemembered;
}

// TrafficStats: the process's measure of the server link (requests, bytes, the last 10
// round trips) and the slow-link flag that the selection and list code read to decide on
// read-ahead and caching.
#pragma once

#include <cstdint>

// One record for the process; the exchange writes it on the thread that makes the request.
struct TrafficStats {
  static constexpr int kRing = 10;
  bool active = false;
  std::int32_t requests = 0;
  std::int64_t bytesSent = 0;
  std::int64_t bytesReceived = 0;
  std::int32_t samples = 0;
  double roundTrips[kRing] = {};

  // Mean of the samples in the ring (at most 10); 0 before the first.
  double AverageRoundTrip() const;
  // Counts, samples and the active flag cleared; the slow-link flag cleared.
  void Reset();
  // Stores one round trip in milliseconds (server time taken off) and, for the first 10
  // samples and then every 50th, decides the slow-link flag anew.
  void AddSample(double milliseconds);
};

extern TrafficStats gTrafficStats;
// The link is slow: average round trip of at least 1.8 ms.
extern bool gSlowLink;

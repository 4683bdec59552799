// Server discovery: the servers that advertise themselves on the local network with DNS-SD
// (service type "_brantovale._tcp" in the domain "local"), browsed and resolved through the
// system's Avahi daemon, feed the connect window's list. The library's thread only queues
// what it finds (at most 20 records a queue, under one lock); the window drains the queues
// on its idle calls and turns each resolved server into a list row from the XML of its TXT
// record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A resolved server: its instance name (the first label of its DNS name), IPv4 address,
// port, and the TXT record's text (an XML document).
struct DiscoveredService {
  std::string instance;
  std::uint8_t address[4] = {0, 0, 0, 0};
  std::uint16_t port = 0;
  std::string txt;
};

// A server's row of the connect window: the entry "instance<TAB>a.b.c.d:port<TAB>" and three
// flags ("V"/"O" Vaulthaven server or other, "1"/"0" log-in required, "s"/"-" TLS), and the
// text shown ("company on host", or the instance name when the TXT record is not XML).
struct DiscoveredServerRow {
  std::string entry;
  std::string text;
};
// The row of a resolved server: the last element of its TXT XML, when it is `service`,
// gives company_name, host, require_login, ssl and vaulthaven (a missing one: empty text);
// otherwise log-in required, not a Vaulthaven server, no TLS, the instance and address.
DiscoveredServerRow ServerRowOf(const DiscoveredService& service);

constexpr std::size_t kDiscoveryQueueMost = 20;
// Queues a record (any thread); dropped when the queue already holds kDiscoveryQueueMost.
void QueueResolvedService(const DiscoveredService& service);
void QueueRemovedService(const std::string& instance);
// Hands every queued record over, newest first: the resolved ones, then the removed ones.
void DrainDiscoveryQueues(const std::function<void(const DiscoveredService&)>& resolved,
                          const std::function<void(const std::string& instance)>& removed);
void ClearDiscoveryQueues();

// Browses for the servers while it lives (or until Stop). Main thread.
class CServerBrowser {
 public:
  CServerBrowser();
  ~CServerBrowser();
  // Empties the queues and starts browsing; false when the DNS-SD daemon cannot be reached
  // (nothing is found then).
  bool Start();
  void Stop();
  bool Browsing() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

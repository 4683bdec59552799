/*
 * Finds servers on the local network through Avahi and turns each one into a row for display.
 * Avahi's callbacks run on their own thread and only fill two locked queues; another thread
 * empties them by draining, which hands the entries to its callbacks. Starting a browse stops the
 * former one and clears the queues, so old results don't mix with new ones.
 */
#include "server/server_discovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/log.h"
#include "platform/thread_annotations.h"
#include "server/command_xml.h"

namespace {

constexpr char kServiceType[] = "_brantovale._tcp";
constexpr char kDomain[] = "local";

CMutex sDiscoveryQueueLock;
std::vector<DiscoveredService> sResolved GUARDED_BY(sDiscoveryQueueLock);
std::vector<std::string> sRemoved GUARDED_BY(sDiscoveryQueueLock);

}  // namespace

// Builds the row from the service's XML text, falling back on the instance name and address. When
// parsing fails the text is the instance name alone; when it succeeds but the last element is not
// "service", the defaults give "instance on address".
DiscoveredServerRow ServerRowOf(const DiscoveredService& service) {
  const std::string instance = service.instance.substr(0, 63);
  // Four numbers of up to three digits and three dots make 15 characters; the terminator fills the
  // sixteenth.
  char address[16];
  std::snprintf(address, sizeof address, "%d.%d.%d.%d", service.address[0], service.address[1], service.address[2],
                service.address[3]);
  std::string requireLogin = "true", vaulthaven = "false", ssl = "false", company = instance, host = address;
  std::string text = instance;
  CommandXML reader;
  int error = 0, line = 0;
  if (!reader.Parse(service.txt, &error, &line)) {
    LogMessage("[ERROR] xml parse failed with %d at line %d", error, line);
  } else {
    if (const CommandElem* last = reader.Last(); last && last->tag == "service") {
      requireLogin = last->attributes.Lookup("require_login");
      company = last->attributes.Lookup("company_name");
      host = last->attributes.Lookup("host");
      vaulthaven = last->attributes.Lookup("vaulthaven");
      ssl = last->attributes.Lookup("ssl");
    }
    text = company + " on " + host;
  }
  DiscoveredServerRow row;
  // Three tab-separated fields: instance, address with port, and three flag characters. For
  // example, vaulthaven false, require_login true and ssl true give "O1s". Only the exact text
  // "true" counts as set.
  row.entry = instance + "\t" + address + ":" + std::to_string(service.port) + "\t" + (vaulthaven == "true" ? "V" : "O") +
              (requireLogin == "true" ? "1" : "0") + (ssl == "true" ? "s" : "-");
  row.text = text;
  return row;
}

void QueueResolvedService(const DiscoveredService& service) {
  const CMutexLock lock(sDiscoveryQueueLock);
  // A full queue drops the newcomer and keeps the older entries, which bounds memory if nobody
  // drains.
  if (sResolved.size() < kDiscoveryQueueMost) sResolved.push_back(service);
}

void QueueRemovedService(const std::string& instance) {
  const CMutexLock lock(sDiscoveryQueueLock);
  if (sRemoved.size() < kDiscoveryQueueMost) sRemoved.push_back(instance);
}

// The queues are swapped out under the lock and the callbacks run after its release, so a callback
// may queue or drain without deadlock and Avahi's thread is not held up by slow work.
void DrainDiscoveryQueues(const std::function<void(const DiscoveredService&)>& resolved,
                          const std::function<void(const std::string&)>& removed) {
  std::vector<DiscoveredService> found;
  std::vector<std::string> gone;
  {
    const CMutexLock lock(sDiscoveryQueueLock);
    found.swap(sResolved);
    gone.swap(sRemoved);
  }
  // Newest first: services queued as A, B are delivered as B, A. All resolved entries go before
  // all removed ones, whatever order they arrived in across the two queues.
  for (auto it = found.rbegin(); it != found.rend(); ++it) resolved(*it);
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) removed(*it);
}

void ClearDiscoveryQueues() {
  const CMutexLock lock(sDiscoveryQueueLock);
  sResolved.clear();
  sRemoved.clear();
}

// The Avahi client on its own threaded poll: a browse for the service type, and a resolve of
// each instance that appears. Its callbacks run on the poll's thread and touch only the
// queues and Avahi's own objects.
struct CServerBrowser::Impl {
  AvahiThreadedPoll* poll = nullptr;
  AvahiClient* client = nullptr;
  AvahiServiceBrowser* browser = nullptr;

  static void OnResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char* name, const char*, const char*, const char*, const AvahiAddress* address,
                         std::uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void*) {
    // Only IPv4 results are queued, because the service record holds four address bytes.
    if (event == AVAHI_RESOLVER_FOUND && address && address->proto == AVAHI_PROTO_INET) {
      DiscoveredService service;
      service.instance = name ? name : "";
      const std::uint32_t ipv4 = address->data.ipv4.address;  // network order
      // Network order already puts the first octet first in memory, so a plain copy gives the
      // right order on any processor.
      std::memcpy(service.address, &ipv4, 4);
      service.port = port;
      // Assigned by length, so the text may contain zero bytes. Only the first string of the TXT
      // list is read.
      if (txt) service.txt.assign(reinterpret_cast<const char*>(txt->text), txt->size);
      QueueResolvedService(service);
    }
    // Freed on success and failure alike: each resolver serves for one answer, and nothing else
    // keeps a pointer to it.
    avahi_service_resolver_free(resolver);
  }

  static void OnBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                       AvahiLookupResultFlags, void*) {
    if (event == AVAHI_BROWSER_NEW) {
      // The returned resolver is not stored, since its callback receives it and frees it. Any
      // still waiting when the browse closes are freed along with the client.
      avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface, protocol, name, type, domain,
                                 AVAHI_PROTO_INET, AvahiLookupFlags(0), &OnResolved, nullptr);
    } else if (event == AVAHI_BROWSER_REMOVE && name) {
      QueueRemovedService(name);
    }
  }

  // The order matters. Stopping the poll first ends its thread, so no callback runs while objects
  // are freed; the browser goes before the client it belongs to, and the poll last because the
  // client uses it. Null checks and the resets below allow a partly built or already closed state.
  void Close() {
    if (poll) avahi_threaded_poll_stop(poll);
    if (browser) avahi_service_browser_free(browser);
    if (client) avahi_client_free(client);
    if (poll) avahi_threaded_poll_free(poll);
    browser = nullptr;
    client = nullptr;
    poll = nullptr;
  }
};

CServerBrowser::CServerBrowser() : mImpl(std::make_unique<Impl>()) {}

CServerBrowser::~CServerBrowser() { Stop(); }

bool CServerBrowser::Start() {
  Stop();
  // Cleared only after the stop, when the old thread can no longer add entries.
  ClearDiscoveryQueues();
  mImpl->poll = avahi_threaded_poll_new();
  if (!mImpl->poll) return false;
  int error = 0;
  mImpl->client = avahi_client_new(avahi_threaded_poll_get(mImpl->poll), AvahiClientFlags(0), nullptr, nullptr, &error);
  if (mImpl->client) {
    mImpl->browser = avahi_service_browser_new(mImpl->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, kServiceType, kDomain,
                                               AvahiLookupFlags(0), &Impl::OnBrowse, nullptr);
  }
  // The thread starts last, once the client and browser exist, so nothing is dispatched during
  // setup. A failure at any of these steps leads to the same cleanup.
  if (!mImpl->browser || avahi_threaded_poll_start(mImpl->poll) < 0) {
    // Without a client the reason is in error; otherwise the client holds it, so it has to be read
    // before Close frees the client.
    LogMessage("[INFO] local network browsing is not available: %s",
               mImpl->client ? avahi_strerror(avahi_client_errno(mImpl->client)) : avahi_strerror(error));
    mImpl->Close();
    return false;
  }
  return true;
}

void CServerBrowser::Stop() { mImpl->Close(); }

// True from a successful start until the stop, since a failed start also clears the browser.
bool CServerBrowser::Browsing() const { return mImpl->browser != nullptr; }

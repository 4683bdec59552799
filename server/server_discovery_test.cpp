// Discovery's handling of what the browse finds: the list row a resolved server's TXT XML
// gives, and the two queues between the library's thread and the window. (The browse
// itself needs the system's Avahi daemon, which a test run cannot count on: Start only has
// to fail cleanly without one.)
#include "server/server_discovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DiscoveredService Service(const std::string& instance, const std::string& txt) {
  DiscoveredService service;
  service.instance = instance;
  const std::uint8_t address[4] = {192, 168, 1, 20};
  std::copy(address, address + 4, service.address);
  service.port = 6700;
  service.txt = txt;
  return service;
}

TEST(ServerDiscoveryTest, TheTXTRecordsLastElementGivesTheRow) {
  struct Case {
    const char* txt;
    const char* text;
    const char* flags;
  } cases[] = {
      {"<service company_name=\"Duvi\" host=\"srv\" require_login=\"false\" ssl=\"true\" vaulthaven=\"true\"/>",
       "Duvi on srv", "V0s"},
      // Attribute names in any case; a missing company name leaves it empty.
      {"<a><service HOST=\"srv\" Require_Login=\"true\"/></a>", " on srv", "O1-"},
      // The last element is not `service`: the defaults, the instance and the address.
      {"<service company_name=\"Duvi\"><other/></service>", "Farm on 192.168.1.20", "O1-"},
      // Not XML: the instance name alone, with the defaults.
      {"<service company_name=", "Farm", "O1-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.txt);
    const DiscoveredServerRow row = ServerRowOf(Service("Farm", c.txt));
    EXPECT_EQ(row.text, c.text);
    EXPECT_EQ(row.entry, std::string("Farm\t192.168.1.20:6700\t") + c.flags);
  }
}

TEST(ServerDiscoveryTest, QueuesHoldTwentyAndHandThemOverNewestFirst) {
  ClearDiscoveryQueues();
  for (int i = 0; i < 25; ++i) {
    QueueResolvedService(Service("s" + std::to_string(i), ""));
    QueueRemovedService("r" + std::to_string(i));
  }
  std::vector<std::string> order;
  DrainDiscoveryQueues([&](const DiscoveredService& s) { order.push_back(s.instance); },
                       [&](const std::string& instance) { order.push_back(instance); });
  ASSERT_EQ(order.size(), 2 * kDiscoveryQueueMost);
  EXPECT_EQ(order.front(), "s19");
  EXPECT_EQ(order[kDiscoveryQueueMost - 1], "s0");
  EXPECT_EQ(order[kDiscoveryQueueMost], "r19");
  EXPECT_EQ(order.back(), "r0");
  // Drained: nothing is handed over twice.
  int more = 0;
  DrainDiscoveryQueues([&](const DiscoveredService&) { ++more; }, [&](const std::string&) { ++more; });
  EXPECT_EQ(more, 0);
}

TEST(ServerDiscoveryTest, BrowsingStartsAndStopsOrFailsCleanly) {
  CServerBrowser browser;
  const bool started = browser.Start();
  EXPECT_EQ(browser.Browsing(), started);
  browser.Stop();
  EXPECT_FALSE(browser.Browsing());
}

}  // namespace

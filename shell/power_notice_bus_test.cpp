// The power notices come from a private bus standing in for the system bus: the test owns
// the names of logind and UPower as the real services do and sends their signals; a signal
// of the same shape from a program that owns neither name changes nothing.
#include "shell/power_notice_bus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/private_bus.h"
#include "platform/testing/run_tool.h"

namespace {

using Kind = PowerNotice::Kind;

// What logind and UPower send.
void Sleep(CBusService& from, bool starting) {
  EXPECT_TRUE(from.Emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                        int(starting)));
}
void Power(CBusService& from, int onBattery, int lidClosed) {
  EXPECT_TRUE(from.Emit("/org/freedesktop/UPower", "org.freedesktop.DBus.Properties", "PropertiesChanged",
                        "sa{sv}as", "org.freedesktop.UPower", 3, "Percentage", "d", 50.0, "OnBattery", "b", onBattery,
                        "LidIsClosed", "b", lidClosed, 0));
}

TEST(PowerNoticeBusTest, OnlyTheServicesSignalsBecomeNotices) {
  if (!HaveTool("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
  CPrivateBus system("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(system.Start());
  std::vector<PowerNotice> seen;
  auto listener = CPowerNoticeBus::Connect([&](const PowerNotice& n) { seen.push_back(n); });
  ASSERT_NE(listener, nullptr);
  // The services stay on the bus while the listener reads: their names are checked then.
  CBusService stranger, logind("org.freedesktop.login1"), upower("org.freedesktop.UPower");
  ASSERT_TRUE(stranger.ok && logind.ok && upower.ok);
  Sleep(stranger, true);
  Power(stranger, 1, 1);
  Sleep(logind, false);  // waking: nothing to do
  Sleep(logind, true);
  Power(upower, 1, 1);
  Power(upower, 0, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.size() < 5 && std::chrono::steady_clock::now() < until) {
    listener->Process();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  listener->Process();
  const std::vector<std::pair<Kind, int>> expected{
      {Kind::kSuspend, 0}, {Kind::kPowerSource, 1}, {Kind::kLid, 0}, {Kind::kPowerSource, 0}, {Kind::kLid, 1}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].kind, expected[i].first) << i;
    EXPECT_EQ(seen[i].value, expected[i].second) << i;
  }
}

TEST(PowerNoticeBusTest, WithoutASystemBusThereIsNoListener) {
  const char* before = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::string saved = before ? before : "";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  EXPECT_EQ(CPowerNoticeBus::Connect([](const PowerNotice&) {}), nullptr);
  if (before) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
}

}  // namespace

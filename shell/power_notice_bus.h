// The machine's power and lid notices as the system's power services announce them on the
// system bus (DBUS_SYSTEM_BUS_ADDRESS, else the standard system bus): logind's
// PrepareForSleep(true) is a suspend; UPower's OnBattery and LidIsClosed properties, as they
// change, are the power source and the lid. Only signals sent by the owners of the names
// "org.freedesktop.login1" and "org.freedesktop.UPower" count: another program on the bus
// cannot make the program believe the machine sleeps.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct PowerNotice {
  enum class Kind { kSuspend, kPowerSource, kUserPresence, kLid, kOther };
  Kind kind = Kind::kOther;
  // kPowerSource: 0 mains, 1 battery, 2 UPS; kUserPresence: 0 present, 2 inactive;
  // kLid: 0 closed, 1 open; kOther: the setting's value.
  int value = 0;
  std::string setting;  // kOther: the setting's name
};

class CPowerNoticeBus {
 public:
  using Delivery = std::function<void(const PowerNotice&)>;

  ~CPowerNoticeBus();
  CPowerNoticeBus(const CPowerNoticeBus&) = delete;
  CPowerNoticeBus& operator=(const CPowerNoticeBus&) = delete;

  // Connects to the system bus and listens; null when there is no bus (logged).
  static std::unique_ptr<CPowerNoticeBus> Connect(Delivery deliver);
  // Delivers the notices that have arrived, in order; never waits.
  void Process();

 private:
  CPowerNoticeBus();
  struct Parts;
  std::unique_ptr<Parts> mParts;
};

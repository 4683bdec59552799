#include "shell/power_notice_bus.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "foundation/log.h"

namespace {

constexpr const char kLogindName[] = "org.freedesktop.login1";
constexpr const char kUPowerName[] = "org.freedesktop.UPower";

// The bus's rules: the daemon delivers a signal only when its sender owns the name.
constexpr const char kSleepMatch[] =
    "type='signal',path='/org/freedesktop/login1',"
    "interface='org.freedesktop.login1.Manager',member='PrepareForSleep'";
constexpr const char kUPowerMatch[] =
    "type='signal',path='/org/freedesktop/UPower',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'";

}  // namespace

struct CPowerNoticeBus::Parts {
  sd_bus* bus = nullptr;
  sd_bus_slot* sleepSlot = nullptr;
  sd_bus_slot* upowerSlot = nullptr;
  Delivery deliver;
  bool broken = false;

  ~Parts() {
    sd_bus_slot_unref(upowerSlot);
    sd_bus_slot_unref(sleepSlot);
    sd_bus_flush_close_unref(bus);
  }

  // The daemon filters by sender; a peer-to-peer bus or a daemon that does not is checked
  // here too, by the name's current owner.
  bool SentBy(sd_bus_message* m, const char* name) {
    const char* sender = sd_bus_message_get_sender(m);
    if (!sender) return false;
    if (std::strcmp(sender, name) == 0) return true;
    sd_bus_creds* creds = nullptr;
    const char* owner = nullptr;
    bool same = false;
    if (sd_bus_get_name_creds(bus, name, SD_BUS_CREDS_UNIQUE_NAME, &creds) >= 0 &&
        sd_bus_creds_get_unique_name(creds, &owner) >= 0 && owner)
      same = std::strcmp(owner, sender) == 0;
    sd_bus_creds_unref(creds);
    return same;
  }

  static int OnSleep(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<Parts*>(userdata);
    int starting = 0;
    if (!self->SentBy(m, kLogindName) || sd_bus_message_read(m, "b", &starting) < 0) return 0;
    if (starting) self->deliver({PowerNotice::Kind::kSuspend, 0, {}});
    return 0;
  }

  // PropertiesChanged(s interface, a{sv} changed, as invalidated): the two flags it may carry.
  static int OnUPower(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<Parts*>(userdata);
    const char* interface = nullptr;
    if (!self->SentBy(m, kUPowerName) || sd_bus_message_read(m, "s", &interface) < 0 ||
        std::strcmp(interface, kUPowerName) != 0)
      return 0;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* name = nullptr;
      int flag = 0;
      if (sd_bus_message_read(m, "s", &name) < 0) return 0;
      const bool battery = std::strcmp(name, "OnBattery") == 0, lid = std::strcmp(name, "LidIsClosed") == 0;
      if ((battery || lid) && sd_bus_message_read(m, "v", "b", &flag) >= 0) {
        if (battery) self->deliver({PowerNotice::Kind::kPowerSource, flag ? 1 : 0, {}});
        if (lid) self->deliver({PowerNotice::Kind::kLid, flag ? 0 : 1, {}});
      } else if (sd_bus_message_skip(m, "v") < 0) {
        return 0;
      }
      if (sd_bus_message_exit_container(m) < 0) return 0;
    }
    return 0;
  }
};

CPowerNoticeBus::CPowerNoticeBus() : mParts(std::make_unique<Parts>()) {}
CPowerNoticeBus::~CPowerNoticeBus() = default;

std::unique_ptr<CPowerNoticeBus> CPowerNoticeBus::Connect(Delivery deliver) {
  std::unique_ptr<CPowerNoticeBus> listener(new CPowerNoticeBus);
  Parts& parts = *listener->mParts;
  parts.deliver = std::move(deliver);
  int r = sd_bus_open_system(&parts.bus);
  if (r >= 0) r = sd_bus_add_match(parts.bus, &parts.sleepSlot, kSleepMatch, &Parts::OnSleep, &parts);
  if (r >= 0) r = sd_bus_add_match(parts.bus, &parts.upowerSlot, kUPowerMatch, &Parts::OnUPower, &parts);
  if (r < 0) {
    LogMessage("power notices: no system bus (%s); sleep and lid are not watched", std::strerror(-r));
    return nullptr;
  }
  return listener;
}

void CPowerNoticeBus::Process() {
  Parts& parts = *mParts;
  if (parts.broken) return;
  int r = 0;
  while ((r = sd_bus_process(parts.bus, nullptr)) > 0) {
  }
  if (r < 0) {
    parts.broken = true;
    LogMessage("[ERROR] power notices: the system bus failed (%s); sleep and lid are no longer watched",
               std::strerror(-r));
  }
}

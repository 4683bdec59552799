// Test support: a D-Bus daemon of the test's own (Debian's dbus-daemon with its session
// configuration, which lets any client own any name), standing in for the session or the
// system bus while the object lives: the chosen environment variable names its address,
// and its former value comes back at the end. Start answers false where dbus-daemon is
// missing. And a client of that bus that owns a service's name and sends its signals.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class CPrivateBus {
 public:
  // variable: "DBUS_SESSION_BUS_ADDRESS" or "DBUS_SYSTEM_BUS_ADDRESS".
  explicit CPrivateBus(std::string variable) : mVariable(std::move(variable)) {}
  CPrivateBus(const CPrivateBus&) = delete;
  CPrivateBus& operator=(const CPrivateBus&) = delete;
  ~CPrivateBus() { Stop(); }

  bool Start() {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> argv{"dbus-daemon", "--session", "--nofork", "--print-address=1"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int spawned = posix_spawnp(&mPid, "dbus-daemon", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The daemon's first line is its address.
    char c = 0;
    while (spawned == 0 && read(out[0], &c, 1) == 1 && c != '\n') mAddress += c;
    close(out[0]);
    if (spawned != 0) mPid = 0;
    if (mAddress.empty()) return false;
    const char* before = std::getenv(mVariable.c_str());
    mHadValue = before != nullptr;
    if (before) mSaved = before;
    setenv(mVariable.c_str(), mAddress.c_str(), 1);
    mSet = true;
    return true;
  }
  void Stop() {
    if (mSet) {
      if (mHadValue) {
        setenv(mVariable.c_str(), mSaved.c_str(), 1);
      } else {
        unsetenv(mVariable.c_str());
      }
      mSet = false;
    }
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      waitpid(mPid, nullptr, 0);
      mPid = 0;
    }
  }
  const std::string& Address() const { return mAddress; }

 private:
  std::string mVariable, mAddress, mSaved;
  bool mHadValue = false, mSet = false;
  pid_t mPid = 0;
};

// A client of the system bus (DBUS_SYSTEM_BUS_ADDRESS) owning the name when given one.
class CBusService {
 public:
  explicit CBusService(const char* name = nullptr) {
    ok = sd_bus_open_system(&mBus) >= 0 && (!name || sd_bus_request_name(mBus, name, 0) >= 0);
  }
  CBusService(const CBusService&) = delete;
  CBusService& operator=(const CBusService&) = delete;
  ~CBusService() { sd_bus_flush_close_unref(mBus); }
  // Sends a signal (arguments as sd_bus_message_append takes them) and waits until it left.
  bool Emit(const char* path, const char* interface, const char* member, const char* types, ...) {
    va_list arguments;
    va_start(arguments, types);
    const int r = sd_bus_emit_signalv(mBus, path, interface, member, types, arguments);
    va_end(arguments);
    return r >= 0 && sd_bus_flush(mBus) >= 0;
  }
  bool ok = false;

 private:
  sd_bus* mBus = nullptr;
};

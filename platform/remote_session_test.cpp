/*
 * Runs IsRemoteSession over a table of made-up environments, so the result does not depend on the
 * machine the test runs on. EnvironmentLookup is a plain function pointer and can carry no data,
 * so each case reaches Lookup through the file-level pointer sEnvironment, which must be set
 * before the call.
 */
#include "platform/remote_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const std::map<std::string, std::string>* sEnvironment = nullptr;

const char* Lookup(const char* name) {
  const auto found = sEnvironment->find(name);
  return found == sEnvironment->end() ? nullptr : found->second.c_str();
}

TEST(RemoteSessionTest, ASecureShellARemoteDesktopOrAnotherHostsDisplayIsRemote) {
  const struct {
    std::map<std::string, std::string> environment;
    bool remote;
  } cases[] = {
      {{}, false},
      {{{"DISPLAY", ":0"}}, false},
      {{{"DISPLAY", ":1.0"}}, false},
      {{{"DISPLAY", "unix:0"}}, false},
      {{{"DISPLAY", "localhost:10.0"}}, false},
      {{{"DISPLAY", "/tmp/.X11-unix/X0"}}, false},
      {{{"DISPLAY", "office-pc:0"}}, true},
      {{{"DISPLAY", "192.168.1.20:0.0"}}, true},
      {{{"SSH_CONNECTION", "10.0.0.5 52144 10.0.0.9 22"}, {"DISPLAY", ":0"}}, true},
      {{{"SSH_CLIENT", "10.0.0.5 52144 22"}}, true},
      {{{"XRDP_SESSION", "1"}, {"DISPLAY", ":10"}}, true},
      {{{"SSH_CONNECTION", ""}, {"XRDP_SESSION", ""}}, false},
  };
  for (const auto& c : cases) {
    sEnvironment = &c.environment;
    std::string what;
    for (const auto& [name, value] : c.environment) what += name + "=" + value + " ";
    EXPECT_EQ(IsRemoteSession(&Lookup), c.remote) << what;
  }
  // The maps belong to cases and end with this test, so the pointer must not outlive them.
  sEnvironment = nullptr;
}

}  // namespace

// Test support for script hosts: the script fixture (real built-ins, the global script
// tables of a run without windows), two hosts in the global list (the head gHelperScript
// and one after it), and the lines that scripts write with SysLog, so that a test reads
// which handlers ran in which order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/helper_script.h"
#include "foundation/pstring.h"
#include "script/compiler/compiler_test_util.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"

namespace script_host_test {

inline std::vector<std::string>& Logged() { return script_test::LoggedErrors(); }

// The logged lines that begin with prefix, in order, without it.
inline std::vector<std::string> Traces(const std::string& prefix = "ran ") {
  std::vector<std::string> out;
  for (const std::string& line : Logged())
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

class HostTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gHelperScript = &head;
    head.mNext = &second;
  }
  void TearDown() override {
    second.DisposeScripts();
    head.DisposeScripts();
    ScriptTest::TearDown();
  }

  // Loads an enabled script into host; null when it does not compile.
  static CNativeScript* Load(NativeHelperScript& host, const char* name, const std::string& source,
                             bool keepExisting = false) {
    Str255 pname;
    CToPStr(name, pname);
    return host.LoadScript(pname, source, true, false, 0, false, keepExisting);
  }
  static std::vector<std::string> Traces(const std::string& prefix = "ran ") {
    return script_host_test::Traces(prefix);
  }
  static void ClearTraces() { Logged().clear(); }

  NativeHelperScript head;
  NativeHelperScript second;
};

// A handler named name that logs "ran <trace>" and returns result (nothing when empty).
inline std::string Handler(const std::string& name, const std::string& trace, const std::string& result = "") {
  std::string text = "on " + name + "\n  SysLog(\"ran " + trace + "\")\n";
  if (!result.empty()) text += "  return " + result + "\n";
  return text + "end\n";
}

}  // namespace script_host_test

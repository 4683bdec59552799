// Test support for script hosts: the real built-ins and global script tables of a run
// without windows, two hosts in the global list (the head gHelperScript and one after
// it), and the lines that scripts write with SysLog, so that a test reads which handlers
// ran in which order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/helper_script.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"

namespace script_host_test {

inline std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

// The logged lines that begin with prefix, in order, without it.
inline std::vector<std::string> Traces(const std::string& prefix = "ran ") {
  std::vector<std::string> out;
  for (const std::string& line : Logged())
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallBuiltinFunctions();
    HeadlessFlag = true;
    MakeParser();
    InitScriptNameTables();
    Logged().clear();
    MessageCallback = [](bool isError, const char* text) {
      Logged().emplace_back(std::string(isError ? "[ERROR] " : "") + text);
    };
    gHelperScript = &head;
    head.mNext = &second;
  }
  void TearDown() override {
    second.DisposeScripts();
    head.DisposeScripts();
    MessageCallback = nullptr;
    DisposeScriptNameTables();
    DisposeParser();
    SetAddBuiltinsHook(nullptr);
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

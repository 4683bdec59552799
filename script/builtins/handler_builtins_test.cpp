// The handler built-ins with scripts loaded into real script hosts: calls by computed name
// in the caller's or another script's scope, renaming, duplicating and deleting handlers,
// and the name of the calling script.
#include "script/builtins/handler_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/process_state.h"
#include "script/compiler/script_handler_services.h"
#include "script/compiler/script_host_test_util.h"
#include "script/compiler/script_runtime.h"

namespace {

using script_host_test::HostTest;

const char kCaller[] =
    "on add(a, b)\n return a + b\nend\n"
    "on sub(a, b)\n return a - b\nend\n"
    "on zed\n return \"zed\"\nend\n"
    "on whoCalled\n return GetCallingModuleName()\nend\n"
    "on relay\n let n = GetCallingModuleName()\n let w = whoCalled()\n return n + \"/\" + w + \"/\" + GetCallingModuleName()\nend\n";

const char kOther[] =
    "on greet(name)\n return \"hello \" + name + \" from \" + GetCallingModuleName()\nend\n"
    "on add(a, b)\n return \"other\"\nend\n";

class HandlerBuiltinsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    InstallRunTimeHandlerServices();
    ASSERT_NE(Load(second, "Other", kOther), nullptr);
  }
  // Handlers deleted while they ran wait for the next call or reset to be freed: free
  // them while the scripts that made them still exist.
  void TearDown() override {
    ResetProcessState();
    HostTest::TearDown();
  }
  // Loads the caller script afresh with a main handler of body; its result shown.
  std::string Run(const std::string& body) {
    head.DisposeScripts();
    CNativeScript* script = Load(head, "Caller", kCaller + std::string("on main\n") + body + "end\n");
    if (!script) return "no script";
    ScriptValue result;
    if (!CallNamedHandler(script->mTable, "main", &result)) return "no main";
    return Shown(result);
  }
  bool Logged(const std::string& line) const {
    const auto& lines = script_test::LoggedErrors();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(HandlerBuiltinsTest, CallHandlerFindsHandlersAndBuiltInsByName) {
  struct Call {
    const char* body;
    const char* shown;
  } calls[] = {
      {" return CallHandler(\"add\", 2, 3)\n", "5"},
      {" return CallHandler(\"ADD\", 2, 3)\n", "5"},
      {" return CallHandler(\"Other:greet\", \"Ann\")\n", "hello Ann from Caller"},
      {" return CallHandler(\"Other:add\", 1, 1)\n", "other"},
      {" return CallHandler(\"NotLoaded:add\", 1, 1)\n", "2"},
      {" return CallHandler(\"Abs\", -4)\n", "4"},
      {" return CallHandler(\"whoCalled\")\n", "Caller"},
      {" return CallHandler(\"nope\", 1)\n", "1"},
      {" return CallHandler()\n", "error 6"},
  };
  for (const Call& call : calls) EXPECT_EQ(Run(call.body), call.shown) << call.body;
  EXPECT_TRUE(Logged("[ERROR] Handler nope not found"));
}

TEST_F(HandlerBuiltinsTest, GetCallingModuleNameIsThePresetOnceTheHandlerHasCalledAnother) {
  EXPECT_EQ(Run(" return GetCallingModuleName()\n"), "1");
  EXPECT_EQ(Run(" let a = CallHandler(\"zed\")\n return CallHandler(\"whoCalled\") + \"/\" + GetCallingModuleName()\n"),
            "Caller/1");
  // Handlers of the script calling each other directly: the caller is named until a call
  // the handler made has ended.
  EXPECT_EQ(Run(" return relay()\n"), "Caller/Caller/1");
}

TEST_F(HandlerBuiltinsTest, SwizzleRenamesDuplicatesAndDeletes) {
  struct Swizzle {
    const char* body;
    const char* shown;
  } cases[] = {
      {" SwizzleHandler(\"add\", \"plus\")\n"
       " return CallHandler(\"plus\", 2, 3) + \"/\" + CallHandler(\"add\", 2, 3) + \"/\" + CallHandler(\"zed\")"
       " + \"/\" + CallHandler(\"sub\", 5, 1)\n",
       "5/1/zed/4"},
      {" SwizzleHandler(\"add\", \"plus\", 1)\n return CallHandler(\"plus\", 2, 3) + \"/\" + CallHandler(\"add\", 1, 1)\n",
       "5/2"},
      {" SwizzleHandler(\"add\", \"plus\", \"1\")\n return CallHandler(\"add\", 1, 1) + \"/\" + CallHandler(\"plus\", 1, 1)\n",
       "1/2"},
      {" SwizzleHandler(\"add\", \"\")\n return CallHandler(\"add\", 1, 1)\n", "1"},
      {" SwizzleHandler(\"add\", \"sub\")\n return CallHandler(\"add\", 1, 1) + \"/\" + CallHandler(\"sub\", 1, 1)\n",
       "2/0"},
      {" SwizzleHandler(\"Abs\", \"absolute\")\n return CallHandler(\"Abs\", -1)\n", "1"},
      {" return SwizzleHandler(\"add\")\n", "error 6"},
  };
  for (const Swizzle& c : cases) EXPECT_EQ(Run(c.body), c.shown) << c.body;
  EXPECT_TRUE(Logged("[ERROR] Destination name sub exists"));
  EXPECT_TRUE(Logged("[ERROR] Handler Abs not found"));
  EXPECT_TRUE(Logged("[ERROR] Handler add not found"));
}

// The run reads a handler to its last instruction: one deleted while it or a handler it
// called runs is taken out of its table at once but freed only once it has returned.
TEST_F(HandlerBuiltinsTest, AHandlerDeletedWhileOnTheCallStackRunsToItsEnd) {
  EXPECT_EQ(Run(" SwizzleHandler(\"main\", \"\")\n let after = \"ran on\"\n"
                " return after + \"/\" + CallHandler(\"main\")\n"),
            "ran on/1");
  // Called by name, and called straight from the caller's code.
  for (const char* call : {"CallHandler(\"killer\")", "killer()"}) {
    SCOPED_TRACE(call);
    const std::string deletesItsCaller = "on killer\n SwizzleHandler(\"outer\", \"\")\n return \"k\"\nend\n"
                                         "on outer\n let k = " + std::string(call) +
                                         "\n return k + \"/outer ran on\"\nend\n";
    head.DisposeScripts();
    CNativeScript* script = Load(head, "Caller", deletesItsCaller);
    ASSERT_NE(script, nullptr);
    ScriptValue result;
    ASSERT_TRUE(CallNamedHandler(script->mTable, "outer", &result));
    EXPECT_EQ(Shown(result), "k/outer ran on");
    EXPECT_FALSE(CallNamedHandler(script->mTable, "outer", &result));
    result.Clear();
  }
}

// A call by name made again from the same place no longer reaches a handler deleted while
// it ran.
TEST_F(HandlerBuiltinsTest, ACallAgainMissesAHandlerDeletedWhileItRan) {
  const std::string deletesItself =
      "on g\n SwizzleHandler(\"g\", \"\")\n return \"g\"\nend\n"
      "on twice\n let r = \"\"\n foreach i in (1, 2)\n  let r += g()\n endfor\n return r\nend\n";
  head.DisposeScripts();
  CNativeScript* script = Load(head, "Caller", deletesItself);
  ASSERT_NE(script, nullptr);
  ScriptValue result;
  ASSERT_TRUE(CallNamedHandler(script->mTable, "twice", &result));
  EXPECT_EQ(Shown(result), "error 54");
  EXPECT_TRUE(Logged("[ERROR] handler g not defined or not loaded"));
  result.Clear();
}

}  // namespace

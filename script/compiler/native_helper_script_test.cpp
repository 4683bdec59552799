#include "script/compiler/native_helper_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "script/compiler/event_names.h"
#include "script/compiler/loaded_scripts_auto_unloader.h"
#include "script/compiler/script_events.h"
#include "script/compiler/script_host_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

using script_host_test::Handler;
using script_host_test::HostTest;
using Lines = std::vector<std::string>;

// Two hosts, three scripts: the head holds A; the host after it holds B, then C. An event
// raised on the head visits B, C, then A.
class DispatchTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_NE(Load(head, "A",
                   Handler("Before:F_TRANS:IN", "A whole") + Handler("Before:F_TRANS", "A window") +
                       Handler("before", "A bare") + Handler("Validate", "A validate") +
                       Handler("Validate:F_TRANS:IN", "A text zero", "\"0\"") + "property Close = 5\n" +
                       Handler(kLongKey, "A long")),
              nullptr);
    ASSERT_NE(Load(second, "B", Handler("Before:F_TRANS", "B window") + Handler("Validate:F_TRANS", "B veto", "0")),
              nullptr);
    ASSERT_NE(Load(second, "C", Handler("Before", "C bare") + Handler("Validate", "C validate") +
                                    Handler("Close", "C close")),
              nullptr);
    ClearTraces();
  }
  // The first 63 bytes of a longer key.
  static constexpr const char* kLongKey = "ValidateField:F_CUSTOM_WINDOW_WITH_A_VERY_LONG_NAME:AmountField";
};

struct DispatchCase {
  std::int16_t event;
  const char* key;
  bool onHead;  // raised on the head host, else on the host after it
  Lines ran;
  bool verdict;
};

void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.event << " " << c.key; }

class DispatchCases : public DispatchTest, public testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchCases, RunMatchingHandlersMostSpecificFirstHostsInListOrderHeadLast) {
  const DispatchCase& c = GetParam();
  Str255 key;
  CToPStr(c.key, key);
  NativeHelperScript& host = c.onHead ? head : second;
  EXPECT_EQ(host.NativeInvokeForCollection(c.event, key, {}), c.verdict);
  EXPECT_EQ(Traces(), c.ran);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DispatchCases,
    testing::Values(
        DispatchCase{kEventBefore, "Before:F_TRANS:IN", true,
                     {"B window", "C bare", "A whole", "A window", "A bare"}, true},
        // Raised on the later host: the head's scripts are not visited.
        DispatchCase{kEventBefore, "Before:F_TRANS:IN", false, {"B window", "C bare"}, true},
        // A 0 of a veto event stops every later handler, the head's included.
        DispatchCase{kEventValidate, "Validate:F_TRANS:IN", true, {"B veto"}, false},
        // The same handlers under a number that never vetoes (Dawdle, and 20 and up).
        DispatchCase{kEventDawdle, "Validate:F_TRANS:IN", true,
                     {"B veto", "C validate", "A text zero", "A validate"}, true},
        DispatchCase{kEventTweakColumnList, "Validate:F_TRANS:IN", true,
                     {"B veto", "C validate", "A text zero", "A validate"}, true},
        // Without B's veto, a text "0" does not veto either.
        DispatchCase{kEventValidate, "Validate:F_OTHER:IN", true, {"C validate", "A validate"}, true},
        // A property named by a prefix is not run: the search goes on.
        DispatchCase{kEventClose, "Close:F_TRANS", true, {"C close"}, true},
        // An empty last part counts: "Before:F_TRANS:" is tried, then "Before:F_TRANS".
        DispatchCase{kEventBefore, "Before:F_TRANS:", true, {"B window", "C bare", "A window", "A bare"}, true},
        DispatchCase{kEventAfter, "Nothing:At:All", true, {}, true}));

TEST_F(DispatchTest, EventKeysAreCutAt63BytesAndTheCutKeyFindsItsHandler) {
  Str255 key;
  MakeHandlerKey({"ValidateField", "F_CUSTOM_WINDOW_WITH_A_VERY_LONG_NAME", "AmountField", "IN"}, key);
  EXPECT_EQ(PStrToString(key), kLongKey);
  EXPECT_TRUE(head.NativeInvokeForCollection(kEventValidateField, key, {}));
  EXPECT_EQ(Traces(), (Lines{"A long"}));
  // Never inside a UTF-8 sequence.
  MakeHandlerKey({std::string(61, 'x'), "\xC3\xA9"}, key);
  EXPECT_EQ(key[0], 62);
  EXPECT_EQ(MakeHandlerNamePart("Net Amount.1%/x"), "Net_Amount_1__x");
}

TEST_F(DispatchTest, HasHandlerFindsAnyIdentifierOfAKeyPrefixInLoadedScripts) {
  EXPECT_TRUE(head.HasHandler("Before:F_NAMES"));
  EXPECT_TRUE(head.HasHandler("Close"));  // A's property counts
  EXPECT_FALSE(head.HasHandler("AllowPostTransactions"));
  // From the later host only its own scripts and those after it count.
  EXPECT_TRUE(second.HasHandler("Before:F_TRANS:IN"));
  EXPECT_FALSE(second.HasHandler(kLongKey));
}

TEST_F(DispatchTest, TenArgumentsAreABrokenInvariantNineAreAccepted) {
  Str255 key;
  CToPStr("Nothing", key);
  EXPECT_TRUE(head.NativeInvokeForCollection(kEventBefore, key, std::vector<ScriptValue>(9)));
  EXPECT_THROW(head.NativeInvokeForCollection(kEventBefore, key, std::vector<ScriptValue>(10)), FatalExit);
}

TEST(EventNames, VetoEventsAndCaselessLookup) {
  std::uint32_t mask = 0;
  for (std::int16_t event = 0; event < kEventCount; ++event)
    if (IsVetoEvent(event)) mask |= 1u << event;
  EXPECT_EQ(mask, 0xC3124u);
  EXPECT_STREQ(EventHandlerName(kEventLoadFromScriptEditor), "LoadFromScriptEditor");
  EXPECT_EQ(EventHandlerName(kEventCount), nullptr);
  EXPECT_EQ(FindEventName(PStrConstant("before")), kEventBefore);
  EXPECT_EQ(FindEventName(PStrConstant("Before:F_TRANS")), -1);
}

// ---- Loading and unloading ----

TEST_F(HostTest, PublicHandlersAreExportedAndRemovedWithTheirScript) {
  ASSERT_NE(Load(head, "Ledger",
                 "on Total public\n  return 7\nend\non LedgerSum public library_function\n  return 8\nend\n"
                 "on Unload\n  SysLog(\"ran unload Ledger\")\nend\n"),
            nullptr);
  ASSERT_NE(Load(head, "User",
                 "on Load\n  SysLog(\"ran \" + Ledger:Total() + \" \" + LedgerSum())\nend\n"
                 "on Unload\n  SysLog(\"ran unload User\")\nend\n"),
            nullptr);
  EXPECT_NE(CNameTable::Lookup(gNameTable, PStrConstant("Ledger:Total"), 1), nullptr);
  // Unloading Ledger unloads its caller first, then takes both exports away.
  EXPECT_TRUE(head.UnloadScriptByName(PStrConstant("ledger")));
  EXPECT_EQ(Traces(), (Lines{"7 8", "unload User", "unload Ledger"}));
  EXPECT_EQ(CNameTable::Lookup(gNameTable, PStrConstant("Ledger:Total"), 1), nullptr);
  EXPECT_EQ(CNameTable::Lookup(gNameTable, PStrConstant("LedgerSum"), 1), nullptr);
  EXPECT_FALSE(head.FindScript(PStrConstant("User"))->mLoaded);
}

TEST_F(HostTest, ACompiledCallRunsTheHandlerThatHasItsNameWhenTheCallRuns) {
  // Exporting a library function of a name already exported disposes the earlier export,
  // which User's call was compiled against; unloading the second exporter removes the name.
  ASSERT_NE(Load(head, "Lib", "on Twice(n) public library_function\n  return n * 2\nend\n"), nullptr);
  CNativeScript* user = Load(head, "User", "on Use\n  return Twice(4)\nend\n");
  ASSERT_NE(user, nullptr);
  auto use = [&] {
    ScriptValue result;
    user->CallHandlerForResult(result, PStrConstant("Use"), {});
    return Shown(result);
  };
  EXPECT_EQ(use(), "8");
  ASSERT_NE(Load(head, "Lib2", "on Twice(n) public library_function\n  return n * 3\nend\n"), nullptr);
  EXPECT_EQ(use(), "12");
  ClearTraces();
  EXPECT_TRUE(head.UnloadScriptByName(PStrConstant("Lib2")));
  EXPECT_EQ(use(), "error 54");
  EXPECT_EQ(Traces("[ERROR] "), (Lines{"handler Twice not defined or not loaded"}));
}

TEST_F(HostTest, TwoScriptsCallingEachOtherUnloadWithoutRecursing) {
  CNativeScript* a = Load(head, "A", "on g public\n  return 1\nend\n" + Handler("Unload", "unload A"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(Load(head, "B", "on h public\n  return A:g()\nend\n" + Handler("Unload", "unload B")), nullptr);
  // A is edited to call B back and compiled again while both are loaded.
  a->mSource += "on f\n  return B:h()\nend\n";
  ASSERT_TRUE(a->Compile());
  a->Unload();
  EXPECT_EQ(Traces(), (Lines{"unload B", "unload A"}));
  EXPECT_FALSE(head.FindScript(PStrConstant("B"))->mLoaded);
}

TEST_F(HostTest, ReplacingAScriptUnloadsTheOldOneUnlessKeepExisting) {
  ASSERT_NE(Load(head, "A", Handler("Unload", "unload first")), nullptr);
  ASSERT_NE(Load(head, "a", Handler("Unload", "unload second")), nullptr);
  EXPECT_EQ(Traces(), (Lines{"unload first"}));
  ASSERT_NE(Load(head, "A", Handler("Load", "third"), true), nullptr);
  EXPECT_EQ(head.mScripts.size(), 2u);
}

TEST_F(HostTest, AScriptThatDoesNotCompileStaysUnloadedWithItsError) {
  EXPECT_EQ(Load(head, "Bad", "on f\n  let = \nend\n"), nullptr);
  ASSERT_EQ(head.mScripts.size(), 1u);
  EXPECT_FALSE(head.mScripts[0]->mCompiled);
  EXPECT_FALSE(head.mScripts[0]->mEnable);
  EXPECT_FALSE(head.mScripts[0]->mError.empty());
  // A host that does not compile keeps its scripts as they are, enabled as asked.
  head.mNoCompile = true;
  EXPECT_EQ(Load(head, "Kept", Handler("Load", "never")), nullptr);
  EXPECT_TRUE(head.FindScript(PStrConstant("Kept"))->mEnable);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(HostTest, ArgumentsReachTheScriptAsArgs) {
  std::vector<std::string> arguments{"one", "two"};
  Str255 name;
  CToPStr("Args", name);
  ASSERT_NE(head.LoadScript(name, "on Load\n  SysLog(\"ran \" + __args[0] + __args[1])\nend\n", true, false, 0, false,
                            false, &arguments),
            nullptr);
  EXPECT_TRUE(arguments.empty());
  EXPECT_EQ(Traces(), (Lines{"onetwo"}));
}

TEST_F(HostTest, TheFirstHandlerWinsForMailTheLatestScriptFirst) {
  ASSERT_NE(Load(head, "Older", "on SendSMTPMail(to, path, subject, message, name)\n  SysLog(\"ran older\")\nend\n"),
            nullptr);
  ASSERT_NE(Load(head, "Newer",
                 "on SendSMTPMail(to, path, subject, message, name)\n"
                 "  SysLog(\"ran \" + subject + \" \" + TypeOf(message))\nend\n"),
            nullptr);
  SendSMTPMailHandler(false, "a@b", "", "Hello", "plain", "", "");
  SendSMTPMailHandler(false, "a@b", "", "Rich", "plain", "<p>rich</p>", "");
  EXPECT_EQ(Traces(), (Lines{"Hello 1", "Rich 23"}));
}

TEST_F(HostTest, InvokeHandlerRunsTheNamedHandlerOfTheFirstLoadedScriptOfThatName) {
  Str255 name;
  CToPStr("Tools", name);
  head.LoadScript(name, Handler("Go", "disabled copy"), false, false, 0, false, false);
  ASSERT_NE(Load(second, "Tools", Handler("Go", "loaded copy"), true), nullptr);
  head.InvokeHandler(PStrConstant("tools:Go"), {});
  head.InvokeHandler(PStrConstant("Missing:Go"), {});
  EXPECT_EQ(Traces(), (Lines{"loaded copy"}));
}

TEST_F(HostTest, AnExternalScriptIsLoadedWithItsStampNotDebuggableAndReplacesItsNamesake) {
  ASSERT_NE(Load(second, "Tools", Handler("Unload", "old unload")), nullptr);
  CNativeScript* script =
      second.LoadExternalScript(PStrConstant("tools"), Handler("Load", "external load"), 42, true, 1);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(Traces(), (Lines{"old unload", "external load"}));
  EXPECT_EQ(second.mScripts, (std::vector<CNativeScript*>{script}));
  EXPECT_TRUE(script->mLoaded && script->mExternal);
  EXPECT_FALSE(script->mModified);
  EXPECT_EQ(script->mStamp, 42);
  EXPECT_FALSE(script->mCompiler->mDebuggable);
  EXPECT_TRUE(script->mCompiler->mNoFileAccess);
  EXPECT_FALSE(script->mCompiler->mNoDocumentAccess);

  // A script that does not compile, or is not enabled, is still handed back, unloaded.
  CNativeScript* broken = second.LoadExternalScript(PStrConstant("Broken"), "on Load(\n", 0, true, 2);
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->mLoaded || broken->mCompiled || broken->mEnable);
  EXPECT_TRUE(broken->mExternal && broken->mCompiler->mNoDocumentAccess);
  ClearTraces();
  CNativeScript* idle = second.LoadExternalScript(PStrConstant("Idle"), Handler("Load", "idle load"), 0, false, 0);
  EXPECT_FALSE(idle->mLoaded || idle->mCompiled);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(HostTest, AReplacedDefinitionIsAnExternalFormEntry) {
  head.AddScript(PStrConstant("Layout"), NewHandle(4), true);
  CNativeScript* form = head.ReplaceScript(PStrConstant("layout"), NewHandle(8));
  EXPECT_EQ(head.mScripts, (std::vector<CNativeScript*>{form}));
  EXPECT_TRUE(form->mForm && form->mExternal);
  EXPECT_FALSE(form->mModified);
}

struct HostPathCase {
  const char* path;
  bool exceptFirst;  // the host named the path exactly is excepted
  int expected;      // index of the host found (0: exact, 1: other folder), -1: none
};

class HostPathCases : public HostTest, public testing::WithParamInterface<HostPathCase> {};

TEST_P(HostPathCases, ExactNameFirstThenTheLastThreeComponents) {
  const HostPathCase& c = GetParam();
  head.mName = ":Document_Scripts";
  second.mName = "/home/a/Packages/Tools/main.bvs";
  NativeHelperScript third;
  third.mName = "C:\\Users\\b\\Packages\\Tools\\main.bvs";
  second.mNext = &third;
  NativeHelperScript* hosts[] = {&second, &third};
  NativeHelperScript* found = FindHostByPath(c.path, c.exceptFirst ? &second : nullptr);
  EXPECT_EQ(found, c.expected < 0 ? nullptr : hosts[c.expected]);
  second.mNext = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HostPathCases,
    testing::Values(HostPathCase{"/home/a/Packages/Tools/main.bvs", false, 0},
                    // The same package in another folder, the other separator.
                    HostPathCase{"/home/a/Packages/Tools/main.bvs", true, 1},
                    HostPathCase{"D:\\Packages\\Tools\\main.bvs", false, 0},
                    HostPathCase{"/srv//Packages/Tools/main.bvs/", true, 1},
                    // Two components, or a different package folder, find nothing.
                    HostPathCase{"Tools/main.bvs", false, -1},
                    HostPathCase{"/home/a/Packages/Other/main.bvs", false, -1}));

TEST(SplitPathComponents, NonEmptyPiecesBetweenEitherSeparator) {
  EXPECT_EQ(SplitPathComponents("\\a//b\\c/"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(SplitPathComponents("plain"), (Lines{"plain"}));
  EXPECT_TRUE(SplitPathComponents("//").empty());
}

TEST_F(HostTest, CollectedIdentifiersComeFromTheOwnTablesOfLoadedScriptsInHostOrder) {
  ASSERT_NE(Load(head, "A", "property F_overlay = 1\n"), nullptr);
  ASSERT_NE(Load(second, "B", "on F_overlay public\n  return 2\nend\n"), nullptr);
  ASSERT_NE(Load(second, "C", "property F_overlay = 3\n"), nullptr);
  Str255 name;
  CToPStr("Idle", name);
  head.LoadScript(name, "property F_overlay = 4\n", false, false, 0, false, false);
  const std::vector<CIdentifier*> found = CollectScriptIdentifiers(&head, PStrConstant("f_overlay"));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], CNameTable::Lookup(head.mScripts[0]->mTable, PStrConstant("F_overlay"), 1));
  EXPECT_EQ(found[1], CNameTable::Lookup(second.mScripts[0]->mTable, PStrConstant("F_overlay"), 1));
  EXPECT_EQ(found[2], CNameTable::Lookup(second.mScripts[1]->mTable, PStrConstant("F_overlay"), 1));
  // B's export "B:F_overlay" sits in the global table, a parent: not collected.
  EXPECT_TRUE(CollectScriptIdentifiers(&head, PStrConstant("B:F_overlay")).empty());
  EXPECT_TRUE(CollectScriptIdentifiers(&second, PStrConstant("Missing")).empty());
}

TEST_F(HostTest, CallHandlerForResultHandsBackTheHandlersValue) {
  CNativeScript* script = Load(head, "Web", "on Received(a, b)\n  return a + b\nend\n" + Handler("Nothing", "nothing"));
  ASSERT_NE(script, nullptr);
  std::vector<ScriptValue> arguments(2);
  arguments[0].SetText("body ");
  arguments[1].SetText("text");
  ScriptValue result;
  result.SetText("stale");
  script->CallHandlerForResult(result, PStrConstant("received"), arguments);
  EXPECT_EQ(result.Text(), "body text");
  result.Clear();
  // No such handler, a handler returning nothing, a form entry: the number 1.
  CNativeScript* form = head.AddScript(PStrConstant("Form"), NewHandle(1), false);
  for (auto [target, name] : {std::pair{script, "Missing"}, {script, "Nothing"}, {form, "Received"}}) {
    Str255 pname;
    CToPStr(name, pname);
    target->CallHandlerForResult(result, pname, arguments);
    EXPECT_EQ(result.kind, kValueNumber) << name;
    EXPECT_EQ(result.payload.number, 1) << name;
    result.Clear();
  }
  for (ScriptValue& value : arguments) value.Clear();
}

// An event host of another kind chained to the head: it hears the document's events first.
class ChainedHost : public MHelperScript {
 public:
  bool UserLoggedIn() override {
    calls.push_back("UserLoggedIn");
    return answer;
  }
  void UserLoggingOut() override { calls.push_back(std::string("UserLoggingOut in ") + gEventInProgress); }
  void UnloadScripts() override { calls.push_back("UnloadScripts"); }
  std::vector<std::string> calls;
  bool answer = true;
};

TEST_F(HostTest, UserEventsRunScriptsThenTheChainedHost) {
  ChainedHost chained;
  head.mChained = &chained;
  ASSERT_NE(Load(second, "S", Handler("UserLoggedIn", "logged in") + Handler("UserLoggingOut", "logging out")),
            nullptr);
  EXPECT_TRUE(head.UserLoggedIn());
  chained.answer = false;
  EXPECT_FALSE(head.UserLoggedIn());
  head.UserLoggingOut();
  head.UnloadScripts();
  EXPECT_EQ(Traces(), (Lines{"logged in", "logged in", "logging out"}));
  EXPECT_EQ(chained.calls,
            (Lines{"UserLoggedIn", "UserLoggedIn", "UserLoggingOut in UserLoggingOut", "UnloadScripts"}));
  EXPECT_EQ(gEventInProgress, nullptr);
  // A script's veto ends the event before the chained host hears of it.
  ASSERT_NE(Load(head, "Refuse", Handler("UserLoggedIn", "refused", "0")), nullptr);
  chained.calls.clear();
  EXPECT_FALSE(head.UserLoggedIn());
  EXPECT_TRUE(chained.calls.empty());
}

// ---- Scoped unloading ----

TEST_F(HostTest, AGuardUnloadsTheScriptsLoadedDuringItsLifeLastFirstAndTheirExports) {
  ASSERT_NE(Load(head, "Before", Handler("Unload", "unload Before")), nullptr);
  CNameTable* outer = gNameTable;
  {
    const LoadedScriptsAutoUnloader guard;
    ASSERT_NE(Load(head, "R1", Handler("Unload", "unload R1") + "on Helper public library_function\nend\n"), nullptr);
    ASSERT_NE(Load(head, "R2", Handler("Unload", "unload R2")), nullptr);
    EXPECT_NE(CNameTable::Lookup(gNameTable, PStrConstant("Helper"), 1), nullptr);
  }
  EXPECT_EQ(gNameTable, outer);
  EXPECT_EQ(gScriptIntrinsics->mParent, outer);
  EXPECT_EQ(Traces(), (Lines{"unload R2", "unload R1"}));
  ASSERT_EQ(head.mScripts.size(), 1u);
  EXPECT_TRUE(head.mScripts[0]->mLoaded);
  EXPECT_EQ(CNameTable::Lookup(gNameTable, PStrConstant("Helper"), kWholeChain), nullptr);
  // Without a native head host nothing is unloaded, and gNameTable still comes back.
  gHelperScript = nullptr;
  { const LoadedScriptsAutoUnloader guard; }
  EXPECT_EQ(gNameTable, outer);
}

}  // namespace

/*
 * Runs the JSON built-ins through evaluated script expressions and checks what comes back: a
 * value, a handle, an array, an error number or a log line. Each test starts with the text src and
 * the handle j parsed from it, so one JSON handle is live before the test body runs. Expressions
 * run in order and share that state, so a handle kept under a name serves later expressions until
 * JSON_Free removes it.
 */
#include "script/builtins/json_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_handles.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "storage/file_test_util.h"

namespace {

class JsonBuiltinsTest : public builtin_test::BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    SetText("src", R"({"a": [10, 20, 30], "t": true, "f": false, "n": null, "d": 1, "d": 2, "1": "one",
                       "o": {"x": [1, {"y": "deep"}]}})");
    Keep("j", "JSON_Parse(src)");
  }
  const std::vector<std::string>& Logged() const { return mLog.lines(); }
  LogRecorder mLog;

  // The elements of the array an expression gives, as "key=value" texts in the array's
  // order (nested arrays as "[...]").
  std::string Elements(const std::string& text) {
    ScriptValue value = Evaluate(text);
    if (value.kind != kValueArray) return "#kind " + std::to_string(value.kind);
    // Show reads the array that value holds, so the text has to be built before Clear.
    std::string out = Show(value.payload.array);
    value.Clear();
    return out;
  }
  std::string Show(CAssociativeArray* array) {
    std::string out;
    for (std::int32_t i = 1; i <= array->Count(); ++i) {
      CVariable* element = array->IdentifierAt(i)->AsVariable();
      if (!out.empty()) out += " ";
      Str255 key;
      // Text keys come out in quotes and number keys bare, which keeps the member "1" apart from
      // position 1.
      element->KeyText(key);
      out += PStrToString(key) + "=";
      if (element->mValue.kind == kValueArray) {
        out += "[" + Show(element->mValue.payload.array) + "]";
      } else if (element->mValue.kind == kValueHandle) {
        // A JSON null is the one value stored as a handle (0); nested objects and arrays are
        // stored as arrays.
        out += "NULL";
      } else {
        Str255 shown;
        element->GetText(shown);
        out += PStrToString(shown);
      }
    }
    return out;
  }
};

TEST_F(JsonBuiltinsTest, GetWalksKeysAndPositionsToValuesOrSubHandles) {
  ExpectCases({
      {"JSON_Get(j, \"a\", 1)", "20"},
      {"JSON_Get(j, \"a\", 1.9)", "20"},
      {"JSON_Get(j, \"a\", 0, \"x\")", "10"},  // ids after a value are ignored
      {"JSON_Get(j, \"t\")", "1"},
      {"JSON_Get(j, \"f\")", "0"},
      {"JSON_Get(j, 1)", "one"},  // a number id on an object is a key
      {"JSON_Get(j, \"d\")", "1"},  // the first of two members of a key
      {"JSON_Get(j, \"o\", \"x\", 1, \"y\")", "deep"},
  });
  // Each gives handle 0 and no error: position 3 is past the three elements, -1 is negative, "1"
  // is text and not a number, n is null and missing has no member.
  for (const char* nothing : {"JSON_Get(j, \"a\", 3)", "JSON_Get(j, \"a\", -1)", "JSON_Get(j, \"a\", \"1\")",
                              "JSON_Get(j, \"n\")", "JSON_Get(j, \"missing\")"})
    EXPECT_EQ(HandleValue(nothing), 0) << nothing;
  const std::size_t before = ScriptHandleCount(ScriptHandleFamily::kJson);
  // With no ids the walk ends where it starts, yet the document gets a second handle of its own,
  // so the two calls add two.
  const std::int64_t whole = HandleValue("JSON_Get(j)");
  const std::int64_t sub = HandleValue("JSON_Get(j, \"a\")");
  EXPECT_GT(whole, 0);
  EXPECT_GT(sub, 0);
  EXPECT_NE(whole, sub);
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kJson), before + 2);
}

TEST_F(JsonBuiltinsTest, ASubHandleOutlivesItsDocument) {
  Keep("sub", "JSON_Get(j, \"o\", \"x\")");
  EXPECT_EQ(Error("JSON_Free(j)"), 0);
  EXPECT_EQ(Shown("JSON_Get(sub, 1, \"y\")"), "deep");
  EXPECT_EQ(Error("JSON_Get(j, \"a\")"), 42);
  EXPECT_EQ(Error("JSON_Free(j)"), 42);
  // A null handle and a text are ignored. The extra argument is refused before anything is
  // removed, so sub is still there for the last case.
  ExpectErrors({{"JSON_Free(0)", 0}, {"JSON_Free(\"text\")", 0}, {"JSON_Free(sub, 1)", 6}, {"JSON_Free(sub)", 0}});
}

TEST_F(JsonBuiltinsTest, ArraysKeyMembersByNameAndElementsByPosition) {
  EXPECT_EQ(Elements("JSON_AsArray(\"[\\\"a\\\", \\\"b\\\", [true, null]]\")"), "0=a 1=b 2=[0=1 1=NULL]");
  // Of two members of a key, the array keeps the last.
  EXPECT_EQ(Elements("JSON_AsArray(src)"),
            "\"1\"=one \"a\"=[0=10 1=20 2=30] \"d\"=2 \"f\"=0 \"n\"=NULL \"o\"=[\"x\"=[0=1 1=[\"y\"=deep]]] \"t\"=1");
  EXPECT_EQ(Elements("JSON_GetArray(j, \"o\", \"x\")"), "0=1 1=[\"y\"=deep]");
  EXPECT_EQ(Elements("JSON_AsArray(JSON_Get(j, \"a\"))"), "0=10 1=20 2=30");
  EXPECT_EQ(Shown("JSON_GetArray(j, \"a\", 2)"), "30");  // a value stays a value
  // JSON_GetArray frees the sub-handle it made; the caller's handle stays.
  const std::size_t before = ScriptHandleCount(ScriptHandleFamily::kJson);
  EXPECT_EQ(Elements("JSON_GetArray(j)").substr(0, 7), "\"1\"=one");
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kJson), before);
  // 42 is a handle with no object behind it, 57 unreadable text, 6 a wrong argument count.
  // JSON_GetArray fails on a null where JSON_Get gives handle 0, because it has to take an object
  // back out of the registry.
  ExpectErrors({
      {"JSON_GetArray(j, \"n\")", 42},
      {"JSON_GetArray(j, \"missing\")", 42},
      {"JSON_AsArray(\"not json\")", 57},
      {"JSON_AsArray(\"[1,\")", 57},
      {"JSON_AsArray(src, 1)", 6},
      {"JSON_Get()", 6},
      {"JSON_Get(7, \"a\")", 42},
      {"JSON_Parse()", 6},
      {"JSON_AsXML()", 6},
      {"XML_AsJSON(1, 2)", 6},
  });
}

TEST_F(JsonBuiltinsTest, UnreadableTextLogsItsErrorAndGivesNull) {
  // In the second text the word tru is ended by the ] at offset 10; in the third the 1 stands at
  // offset 5, where a colon was due.
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"", "[ERROR] JSONParse: error breaking bad at position: 0"},
      {"[1, 2, tru]", "[ERROR] JSONParse: error bad identifier at position: 10"},
      {"{\"a\" 1}", "[ERROR] JSONParse: error unexpected character at position: 5"},
  };
  for (const auto& c : cases) {
    mLog.Clear();
    SetText("bad", c.text);
    EXPECT_EQ(HandleValue("JSON_Parse(bad)"), 0) << c.text;
    EXPECT_EQ(Logged(), std::vector<std::string>{c.logged});
  }
  // A value followed by other text is read up to the value's end.
  mLog.Clear();
  EXPECT_GT(HandleValue("JSON_Parse(\"[1] word\")"), 0);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(JsonBuiltinsTest, TheTenthLiveObjectLogsOnce) {
  // With j these make nine live handles, one short of kJsonHandleWarning.
  for (int i = 0; i < 8; ++i) Keep(("h" + std::to_string(i)).c_str(), "JSON_Get(j, \"o\")");
  EXPECT_TRUE(Logged().empty());
  EXPECT_GT(HandleValue("JSON_Get(j, \"a\")"), 0);  // the tenth
  // The eleventh adds no line, since the count is compared for equality with ten.
  EXPECT_GT(HandleValue("JSON_Get(j, \"a\")"), 0);
  EXPECT_EQ(Logged(), std::vector<std::string>{"[ERROR] Excessive unfreed JSON handles in script ''"});
}

TEST_F(JsonBuiltinsTest, ConversionsRunOnTheirArgumentText) {
  // The element text 1 becomes a JSON number, without quotes.
  EXPECT_EQ(Text("XML_AsJSON(\"<r><a>1</a></r>\")"), "{ \"r\": {\n  \"a\": 1\n} }");
  EXPECT_EQ(Text("JSON_AsXML(\"{}\")"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JsonItem type=\"json:object\">\n</JsonItem>\n");
}

}  // namespace

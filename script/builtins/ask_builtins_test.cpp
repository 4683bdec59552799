// Ask and ChooseFromList before and after their dialogs: the arguments read (type words,
// options, the argument-count errors), error 56 where no dialog can show, error 48 while a
// property's first value is computed, element names, the answers turned into the result
// array by kind, and the rows, cells, list modes and widths of a choose-from-list text.
#include "script/builtins/ask_builtins.h"

#include <gtest/gtest.h>

#include "script/builtins/builtin_test_util.h"
#include "script/name_table.h"
#include "script/record_evaluation.h"

namespace {

using builtin_test::BuiltinTest;
using builtin_test::ErrorCase;

// The built-ins as the windowed program registers them (no dialog installed).
class AskBuiltinsTest : public BuiltinTest {
 protected:
  // Puts a second table over the global one and registers the built-ins there, so that one
  // expression can be run against this binding or against the fixture's own mLocals.
  void SetUp() override {
    BuiltinTest::SetUp();
    mWindowed = new CNameTable(gNameTable, "windowed");
    RegisterIntrinsics(mWindowed, false);
    mWindowedLocals = new CNameTable(mWindowed, "test");
  }
  // The parser's operands are released before the tables go, then the child table before its
  // parent, and the base fixture comes last.
  void TearDown() override {
    mParser.ReleaseOperands();
    mWindowedLocals->DisposeAll();
    mWindowed->DisposeAll();
    BuiltinTest::TearDown();
  }
  // Returns 0 when the value isn't an error. The code is copied out before Clear, which ends the
  // use of the payload.
  int ErrorOf(const std::string& text, CNameTable* names) {
    ScriptValue value;
    mParser.ParseExpression(text.c_str(), value, names);
    const int code = value.IsError() ? value.payload.code : 0;
    value.Clear();
    return code;
  }
  CNameTable* mWindowed = nullptr;
  CNameTable* mWindowedLocals = nullptr;
};

TEST_F(AskBuiltinsTest, ArgumentsAreReadBeforeAnyDialogAndHeadlessRunsRaise56) {
  // In the windowed table, errors 6 and 56 show how far the reading got: 56 means the arguments
  // were accepted and only the runner is missing. The "width" without a value is accepted, and
  // "static" after a line of text takes just one argument. The empty list text returns before the
  // runner is looked at, hence 0.
  const ErrorCase cases[] = {
      {"Ask(\"checkbox\")", 6},
      {"Ask(\"text\", \"Name\")", 6},
      {"Ask(\"popup\", \"Colour\", \"Red\")", 6},
      {"Ask(\"title\", \"T\", \"text\", \"Name\", \"x\")", 56},
      {"Ask(\"Please check\", \"static\", \"Line\")", 56},
      {"Ask(\"text\", \"Name\", \"x\", \"width\")", 56},
      {"ChooseFromList(\"Pick\")", 6},
      {"ChooseFromList(\"Pick\", \"a\tb\")", 56},
      {"ChooseFromList(\"Pick\", \"\")", 0},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(ErrorOf(c.expression, mWindowedLocals), c.error) << c.expression;
    // A run without windows answers 56 whatever the arguments.
    EXPECT_EQ(ErrorOf(c.expression, mLocals), 56) << c.expression;
  }
  // While a property's first value is computed no dialog may show.
  SavedFlagRestorer noSideEffects;
  // Both calls would give 56 without the flag, so 48 shows that it's tested before the runner.
  EXPECT_EQ(ErrorOf("Ask(\"text\", \"Name\", \"x\")", mWindowedLocals), 48);
  EXPECT_EQ(ErrorOf("ChooseFromList(\"Pick\", \"a\")", mWindowedLocals), 48);
}

TEST(AskControlsTest, TypeWordsAndElementNames) {
  struct Word {
    const char* word;
    std::int16_t kind;
    const char* prompt;
    const char* definition;
  };
  // The "static" row and the two plain texts share a kind and differ in the prompt, which is the
  // difference ReadAskArguments goes by.
  const Word words[] = {
      {"checkbox", kAskCheckBox, "", ""}, {"radio", kAskRadio, "", ""},       {"popup", kAskPopup, "", ""},
      {"password", kAskText, "", "password"}, {"invis", kAskInvisible, "", ""}, {"static", kAskStatic, "", ""},
      {"Checkbox", kAskStatic, "Checkbox", ""},  // letter case counts: a line of text
      {"Please check these values", kAskStatic, "Please check these values", ""},
  };
  for (const Word& w : words) {
    const AskControl control = ParseAskControlType(w.word);
    EXPECT_EQ(control.kind, w.kind) << w.word;
    EXPECT_EQ(control.prompt, w.prompt) << w.word;
    EXPECT_EQ(control.definition, w.definition) << w.word;
  }
  EXPECT_EQ(ParseAskControlType(std::string(80, 'x')).prompt.size(), 63u);

  // "Prix é" ends in three underscores: one for the space and one for each of the two UTF-8 bytes
  // of the accented letter.
  const std::pair<const char*, const char*> names[] = {
      {"Due date", "Due_date"}, {"Customer:name", "Customer"}, {"Total:", "Total_"},
      {"2nd try", "_nd_try"},   {"a1_b", "a1_b"},               {"Prix é", "Prix___"},
  };
  for (const auto& [prompt, name] : names) EXPECT_EQ(AskElementName(prompt), name) << prompt;

  AskControl code = ParseAskControlType("text");
  code.prompt = "Customer:name";
  std::string label;
  EXPECT_EQ(AskCodeFieldKind(code, &label), "name");
  EXPECT_EQ(label, "Customer");
  // The text after the colon must be one of the four known kinds; "other" isn't, so this is an
  // ordinary text field.
  code.prompt = "Note:other";
  EXPECT_EQ(AskCodeFieldKind(code), "");
}

TEST(AskControlsTest, AnswersBecomeElementsByKind) {
  auto make = [](std::int16_t kind, const char* prompt, const char* value, const char* definition = "") {
    AskControl control;
    control.kind = kind;
    control.prompt = prompt;
    control.value = value;
    control.definition = definition;
    return control;
  };
  // The definition decides how a popup answers: "#PER" turns the value into a number, while the
  // item list leaves it as text.
  const std::vector<AskControl> controls = {
      make(kAskCheckBox, "Open afterwards", "1"), make(kAskPopup, "Period", "202501", "#PER"),
      make(kAskPopup, "Colour", "Blue", "Red;Blue"), make(kAskNumber, "Copies", "3"),
      make(kAskText, "File name", "out.txt"),      make(kAskStatic, "Just a line", ""),
      make(kAskInvisible, "ident", "MyAsk"),
  };
  // Passing false must still give all the answers; it only sets "OK" to 0.
  CAssociativeArray* array = AskControlsToTable(controls, false);
  // The pointer leads into the array's own variable, so it's valid only while the array is. Null
  // stands for no such element.
  auto element = [&](const char* name) -> const ScriptValue* {
    ScriptValue key;
    key.SetText(name);
    CIdentifier* found = array->FindKey(key);
    key.Clear();
    return found && found->AsVariable() ? &found->AsVariable()->mValue : nullptr;
  };
  struct Expected {
    const char* name;
    std::int32_t kind;
    double number;
    const char* text;
  };
  const Expected expected[] = {
      {"Open_afterwards", kValueNumber, 1, ""}, {"Period", kValueNumber, 202501, ""},
      {"Colour", kValueText, 0, "Blue"},        {"Copies", kValueNumber, 3, ""},
      {"File_name", kValueText, 0, "out.txt"},  {"ident", kValueText, 0, "MyAsk"},
      {"OK", kValueNumber, 0, ""},
  };
  for (const Expected& e : expected) {
    const ScriptValue* value = element(e.name);
    // Stops the test here on null, since the lines below dereference value.
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_EQ(value->kind, e.kind) << e.name;
    if (e.kind == kValueNumber) EXPECT_EQ(value->payload.number, e.number) << e.name;
    else EXPECT_EQ(value->Text(), e.text) << e.name;
  }
  EXPECT_EQ(element("Just_a_line"), nullptr) << "a static line answers nothing";
  // The array belongs to the test once it is returned; a ScriptValue takes it over and Clear
  // releases it.
  ScriptValue owner;
  owner.SetArray(array);
  owner.Clear();
}

TEST(ChooseListTest, RowsCellsModesAndWidths) {
  // The last line has no newline and gets one, so all rows end alike.
  EXPECT_EQ(ChooseListRows("a\tb\nc\td"), (std::vector<std::string>{"a\tb\n", "c\td\n"}));
  EXPECT_EQ(ChooseListRows("a\n"), (std::vector<std::string>{"a\n"}));
  EXPECT_TRUE(ChooseListRows("").empty());
  EXPECT_EQ(ChooseListCell("a\tb\n", 1), "b");
  EXPECT_EQ(ChooseListCell("a\tb\n", 2), "");
  // The cut to 255 has already removed the newline, so the last x must stay.
  EXPECT_EQ(ChooseListCell(std::string(300, 'x') + "\n", 0).size(), 255u);

  struct Mode {
    const char* text;
    std::int32_t number;
    std::int32_t flags;
    bool drag, all;
  };
  // -1 stands for no number. 49152 is 32768 + 16384, one selectable row; "multiple" drops the
  // 16384. The last row passes its number through as the flags, and its 512 makes the rows
  // draggable.
  const Mode modes[] = {
      {"", -1, 49152, false, false},          {"Multiple", -1, 32768, false, false},
      {"drag multiple all", -1, 32768, true, true}, {"", 32768 | 512, 32768 | 512, true, false},
  };
  for (const Mode& m : modes) {
    ChooseListRequest request;
    request.modeText = m.text;
    request.numericMode = m.number;
    EXPECT_EQ(ChooseListFlags(request), m.flags) << m.text << m.number;
    EXPECT_EQ(ChooseListDraggable(request), m.drag) << m.text << m.number;
    EXPECT_EQ(ChooseListAnswersAll(request), m.all) << m.text << m.number;
  }
  ChooseListRequest five;
  five.rows = ChooseListRows("1\t2\t3\t4\t5\n");
  EXPECT_EQ(ChooseListColumns(five), 5);
  EXPECT_EQ(ChooseListColumnWidth(5), 80);
  EXPECT_EQ(ChooseListDialogWidth(5), 480);
  // One to four columns reach 400 in two ways: 320 + 80 for one, two and four, and the fixed 400
  // for three, whose widths add up to 318.
  for (std::int32_t columns : {1, 2, 3, 4}) EXPECT_EQ(ChooseListDialogWidth(columns), 400) << columns;
  EXPECT_EQ(ChooseListColumnWidth(3), 106);
}

}  // namespace

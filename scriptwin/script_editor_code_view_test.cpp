// The Scripts window's code view and layout pane over the sample on the headless host:
// breakpoints in the margin follow the compiled script, each script keeps its caret and
// first line, the row shown clicked again reloads nothing, the strip's grip moves the list
// column's edge, Find marks and Find Selected steps through the matches, Replace is one
// undoable change, a typed word offers its completions and a template its parameters,
// Escape goes to a handler and back, the styled copies reach the clipboard, markup texts
// take their lexers' colours, Help on this names the manual's page, and a window
// definition is laid out in the designer and written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/code_gutter.h"
#include "controls/completion_popup.h"
#include "controls/toolbar.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/sidebar_status.h"
#include "foundation/memory.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/window_system.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_debugging.h"
#include "scriptide/windows/window_definition.h"
#include "scriptwin/script_editor_test_fixture.h"
#include "ui/designer/forms_pane.h"
#include "ui/framework/framework_layer.h"

namespace {

class CodeViewTest : public ScriptEditorTest {
 protected:
  CScriptEditor& Showing(const std::string& name, const std::string& text) {
    CScriptEditor& editor = OpenEditor();
    AddNamed(editor, name);
    editor.SetEditorText(text);
    return editor;
  }
  static std::string Selected(CScriptEditor& editor) {
    std::int32_t start = 0, end = 0;
    editor.Editor()->GetSelection(start, end);
    return editor.EditorText().substr(std::size_t(start), std::size_t(end - start));
  }
  static void Type(CScriptEditor& editor, const std::string& keys) {
    for (char c : keys) editor.Editor()->KeyDown(static_cast<unsigned char>(c), 0);
  }
};

constexpr char kTwoHandlers[] =
    "// counts\n"              // 1
    "on Twice(x)\n"            // 2
    "  return x * 2\n"         // 3
    "end\n"                    // 4
    "on Load\n"                // 5
    "  let n = Twice(2)\n"     // 6
    "end\n";

TEST_F(CodeViewTest, MarginBreakpointsFollowTheCompiledScript) {
  CScriptEditor& editor = Showing("Counts", kTwoHandlers);
  editor.DoCommand(kMarginClickCommand, 0);  // the comment line
  editor.DoCommand(kMarginClickCommand, 5);  // "let n = Twice(2)"
  EXPECT_EQ(editor.Gutter()->MarkerLines(kBreakpointMarker), (std::vector<std::int32_t>{0, 5}));
  EXPECT_EQ(editor.BreakpointCompiler(), nullptr) << "not compiled yet";
  editor.DoCommand(kActivateScriptCommand);
  CCompiler* compiler = editor.BreakpointCompiler();
  ASSERT_NE(compiler, nullptr);
  EXPECT_EQ(BreakpointLines(*compiler), (std::vector<std::int32_t>{3, 6})) << "a comment's breakpoint goes to the next statement";
  EXPECT_EQ(compiler->mBreakpointEditor, editor.BreakpointLink());
  editor.DoCommand(kMarginClickCommand, 5);
  EXPECT_EQ(BreakpointLines(*compiler), std::vector<std::int32_t>{3});
  // Shown again, the margin shows the flags.
  AddNamed(editor, "Other");
  EXPECT_TRUE(editor.Gutter()->MarkerLines(kBreakpointMarker).empty());
  ASSERT_TRUE(editor.ShowScript("Counts"));
  EXPECT_EQ(editor.Gutter()->MarkerLines(kBreakpointMarker), std::vector<std::int32_t>{2});
  editor.Close(false);
  EXPECT_EQ(compiler->mBreakpointEditor, nullptr) << "the window gone, no breakpoint counts";
  EXPECT_FALSE(compiler->mDebugHooks);
}

TEST_F(CodeViewTest, EachScriptKeepsItsSelectionAndFirstLine) {
  std::string longText;
  for (int i = 1; i <= 80; ++i) longText += "// line " + std::to_string(i) + "\n";
  CScriptEditor& editor = Showing("Long", longText);
  const std::int32_t at = std::int32_t(longText.find("line 70"));
  editor.Editor()->SetSelection(at, at + 7);
  ws.RunUntilIdle();
  const auto first = gWindowSystem->SendMessage(editor.Editor()->NativeWindow(), EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(first, 0) << "the view scrolled to the selection";
  AddNamed(editor, "Short");
  EXPECT_EQ(Selected(editor), "");
  ASSERT_TRUE(editor.ShowScript("Long"));
  EXPECT_EQ(Selected(editor), "line 70");
  EXPECT_EQ(gWindowSystem->SendMessage(editor.Editor()->NativeWindow(), EM_GETFIRSTVISIBLELINE, 0, 0), first);
}

// A click on the row of the script shown reloads nothing: the typing stays undoable and the
// caret where it was.
TEST_F(CodeViewTest, TheRowShownClickedAgainKeepsTheEditsUndoHistory) {
  CScriptEditor& editor = Showing("Counts", kTwoHandlers);
  const std::int32_t end = std::int32_t(std::strlen(kTwoHandlers));
  editor.Editor()->SetSelection(end, end);
  Type(editor, "x");
  const std::string typed = editor.EditorText();
  ASSERT_NE(typed, kTwoHandlers);
  auto* nav = static_cast<CHierNavListPane*>(editor.GetPane(CScriptEditor::L_NAVBAR));
  ASSERT_NE(nav->SelectedNode(), nullptr);
  ASSERT_EQ(nav->SelectedNode()->text, "Counts");
  editor.DoCommand(nav->SelectedNode()->command);
  EXPECT_EQ(editor.EditorText(), typed);
  std::int32_t start = 0, stop = 0;
  editor.Editor()->GetSelection(start, stop);
  EXPECT_EQ(start, end + 1);
  editor.Editor()->DoCommand(16);  // Undo
  EXPECT_EQ(editor.EditorText(), kTwoHandlers) << "the typing undoes";
}

// The grip of the strip under the list, pressed and released further right, moves the
// boundary between the list and the editing area; a move that would leave the code view
// 100 pixels wide or narrower is refused.
TEST_F(CodeViewTest, TheStripsGripMovesTheBoundaryOfTheListColumn) {
  CScriptEditor& editor = Showing("Counts", kTwoHandlers);
  auto* strip = static_cast<CSidebarStatus*>(editor.GetPane(CScriptEditor::L_NAVBARSTAT));
  CXEditText* view = editor.Editor();
  CPane* message = editor.GetPane(CScriptEditor::T_MESSAGE);
  const std::int32_t viewLeft = view->hEncl, viewWidth = view->width, listWidth = strip->width;
  const std::int32_t messageLeft = message->hEncl, toolbarLeft = editor.Toolbar()->hEncl;
  auto drag = [&](std::int32_t dx) {
    CMachineEvent press, release;
    press.where = {strip->frame.right - 3, (strip->frame.top + strip->frame.bottom) / 2};
    release.where = {press.where.x + dx, press.where.y};
    ASSERT_EQ(strip->PartAt(press.where), CSidebarStatus::Part::kGrip);
    strip->DoClick(press.where, press);
    strip->DoMouseUp(release);
  };
  drag(60);
  EXPECT_EQ(view->hEncl, viewLeft + 60);
  EXPECT_EQ(view->width, viewWidth - 60);
  EXPECT_EQ(strip->width, listWidth + 60);
  EXPECT_EQ(message->hEncl, messageLeft + 60) << "the message line under the view goes with it";
  EXPECT_EQ(editor.Toolbar()->hEncl, toolbarLeft + 60);
  drag(viewWidth);
  EXPECT_EQ(view->width, viewWidth - 60) << "the code view keeps more than 100 pixels";
  drag(-60);
  EXPECT_EQ(view->hEncl, viewLeft);
  EXPECT_EQ(strip->width, listWidth);
}

TEST_F(CodeViewTest, FindMarksEveryMatchAndReplaceIsOneChange) {
  CScriptEditor& editor = Showing("Finder", kTwoHandlers);
  CXEditText* field = editor.Toolbar()->searchField;
  ASSERT_NE(field, nullptr);
  field->SetText("TWICE");
  editor.ItemHit(4000);
  EXPECT_EQ(editor.Matches().size(), 2u) << "letter case ignored";
  EXPECT_EQ(Selected(editor), "Twice");
  editor.DoCommand(3028);  // Find Selected: the next
  std::int32_t start = 0, end = 0;
  editor.Editor()->GetSelection(start, end);
  EXPECT_EQ(start, std::int32_t(std::string(kTwoHandlers).find("Twice(2)")));
  editor.ItemHit(4001);
  EXPECT_TRUE(editor.Matches().empty());
  EXPECT_EQ(field->GetText(), "");

  EXPECT_EQ(editor.ReplaceAll("twice", "Double"), 2u);
  EXPECT_EQ(editor.EditorText().find("Twice"), std::string::npos);
  EXPECT_NE(editor.EditorText().find("let n = Double(2)"), std::string::npos);
  editor.Editor()->DoCommand(16);  // Undo
  EXPECT_EQ(editor.EditorText(), kTwoHandlers) << "the replacement undoes whole";
}

TEST_F(CodeViewTest, ATypedWordOffersCompletionsAndATemplateItsParameters) {
  CScriptEditor& editor = Showing("Typed", "on Load\n  \nend\n");
  editor.Editor()->SetSelection(10, 10);
  Type(editor, "Gotof");
  CCompletionPopup* list = CCompletionPopup::Current();
  ASSERT_NE(list, nullptr);
  const auto item = std::find_if(list->items.begin(), list->items.end(),
                                 [](const std::string& i) { return i.rfind("GotoField(", 0) == 0; });
  ASSERT_NE(item, list->items.end());
  list->highlighted = std::int32_t(item - list->items.begin());
  Type(editor, "\r");  // Return takes it
  EXPECT_EQ(CCompletionPopup::Current(), nullptr);
  EXPECT_NE(editor.EditorText().find("  GotoField(winRef, fieldNameOrNum"), std::string::npos) << editor.EditorText();
  EXPECT_EQ(Selected(editor), "winRef");
  editor.DoCommand(111999);
  EXPECT_EQ(Selected(editor), "fieldNameOrNum");

  // Three letters, a comment or a text offer nothing.
  editor.SetEditorText("on Load\n  // Gotof\nend\n");
  editor.Editor()->SetSelection(17, 17);
  Type(editor, "x");
  EXPECT_EQ(CCompletionPopup::Current(), nullptr);
}

TEST_F(CodeViewTest, ANewLineKeepsTheIndentationAbove) {
  CScriptEditor& editor = Showing("Indent", "on Load\n    let a = 1\nend\n");
  const std::int32_t end = std::int32_t(std::string("on Load\n    let a = 1").size());
  editor.Editor()->SetSelection(end, end);
  Type(editor, "\r");
  EXPECT_EQ(editor.EditorText(), "on Load\n    let a = 1\n    \nend\n");
}

TEST_F(CodeViewTest, EscapeGoesToTheSelectedHandlerAndBackAgain) {
  CScriptEditor& editor = Showing("Jumps", kTwoHandlers);
  const std::int32_t at = std::int32_t(std::string(kTwoHandlers).find("Twice(2)"));
  editor.Editor()->SetSelection(at, at + 5);
  editor.DoKeyDown(27, CMachineEvent());
  std::int32_t start = 0, end = 0;
  editor.Editor()->GetSelection(start, end);
  EXPECT_EQ(start, std::int32_t(std::string(kTwoHandlers).find("on Twice")));
  editor.DoKeyDown(27, CMachineEvent());
  EXPECT_EQ(Selected(editor), "Twice") << "back where it was";
}

TEST_F(CodeViewTest, StyledCopiesReachTheClipboard) {
  CScriptEditor& editor = Showing("Copied", "on Load\n  let a = \"<b>\"\nend\n");
  editor.Editor()->SetSelection(0, 7);
  editor.DoCommand(81044);
  MClipboard& clipboard = gControls->Clipboard();
  const auto html = clipboard.GetData(kHTMLClipFormat);
  ASSERT_TRUE(html);
  EXPECT_EQ(*html, "<pre spellcheck=\"false\" style=\"white-space: pre-wrap;\"><span style=\"color: #0900a3;\">on</span> "
                   "<span style=\"color: #0000ff;\">Load</span></pre>");
  editor.DoCommand(81047);
  const auto rtf = clipboard.GetData(kRTFClipFormat);
  ASSERT_TRUE(rtf);
  EXPECT_EQ(rtf->rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(clipboard.GetText(), *rtf);
  editor.DoScriptMenuCommand(4);  // Copy Script as Styled HTML
  EXPECT_NE(clipboard.GetData(kHTMLClipFormat)->find("&lt;b&gt;"), std::string::npos);
}

TEST_F(CodeViewTest, MarkupTakesItsLexersColoursAndHelpNamesTheManualsPage) {
  CScriptEditor& editor = Showing("Page", "<html>\n<body class=\"x\">&amp;</body>\n</html>\n");
  EXPECT_EQ(editor.Colouring().lexer, "hypertext");
  EXPECT_FALSE(editor.Colouring().ranges.empty());
  EXPECT_TRUE(editor.Colouring().handlers.empty());
  struct Case {
    const char* word;
    const char* page;
  } cases[] = {{"ItemHit", "brantovale_scripts_itemhit.html"},
               {"upper", "brantovale_calculations_upper.html"},
               {"NoSuchName", ""},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(ScriptHelpPage(c.word), c.page) << c.word;
  EXPECT_EQ(editor.GetHelpTopic(), "RORorudu Script Editor");
}

TEST_F(CodeViewTest, AWindowDefinitionIsLaidOutInTheDesignerAndWrittenBack) {
  CScriptEditor& editor = OpenEditor();
  const std::string json =
      R"({"ID":"F_PICK","title":"Pick","bounds":{ "left": 0, "top": 0, "right": 300, "bottom": 200},"kind":5,"flags":9,)"
      R"("positioning":1,"numitems":1,"items":[)"
      "\n"
      R"({"kind":"Button","itemID":"B_GO","title":"Go","flags":"ENABLED|VISIBLE","bounds":{ "left": 10, "top": 10, "right": 90, "bottom": 32}})"
      "\n]}";
  const std::string bytes = WindowDefinitionFromText(json);
  Handle definition = NewHandle(bytes.size());
  std::memcpy(*definition, bytes.data(), bytes.size());
  Str255 name;
  StringToPStr("Picker", name);
  ASSERT_NE(editor.host->AddScript(name, definition, false), nullptr);
  ASSERT_TRUE(editor.ShowScript("Picker"));
  EXPECT_TRUE(editor.LayoutShown());
  ASSERT_NE(editor.FormsPane(), nullptr);
  EXPECT_EQ(editor.FormsPane()->layout.items.size(), 1u);
  EXPECT_EQ(editor.GetTextString(CScriptEditor::E_TITLE), "Pick");
  EXPECT_FALSE(editor.IsSet(CScriptEditor::C_GROW));
  EXPECT_EQ(editor.GetHelpTopic(), "custom user interface");

  editor.SetTextString(CScriptEditor::E_TITLE, "Pick one");
  editor.ItemHit(CScriptEditor::E_TITLE);
  editor.SetChecked(CScriptEditor::C_GROW, true);
  editor.ItemHit(CScriptEditor::C_GROW);
  editor.ItemHit(CScriptEditor::B_ADD);
  EXPECT_EQ(editor.FormsPane()->layout.items.size(), 2u);
  EXPECT_TRUE(editor.modified);
  editor.DoCommand(16);  // Undo: the added item goes
  EXPECT_EQ(editor.FormsPane()->layout.items.size(), 1u);
  editor.ItemHit(CScriptEditor::B_ADD);

  AddNamed(editor, "Code");  // leaving the layout writes it back
  EXPECT_FALSE(editor.LayoutShown());
  CNativeScript* picker = editor.host->FindScript(name);
  const FormDefinition stored =
      ReadFormDefinition(std::string(*picker->mDefinition, std::size_t(GetHandleSize(picker->mDefinition))));
  EXPECT_EQ(stored.header.title, "Pick one");
  EXPECT_EQ(stored.header.flags, 13) << "growable";
  ASSERT_EQ(stored.items.size(), 2u);
  EXPECT_EQ(stored.items[0].itemID, "B_GO");
  EXPECT_TRUE(picker->mModified);
}

}  // namespace

namespace {

TEST_F(CodeViewTest, ReferencesAndFindAllCallTheSearchPlugInsWhenTheyAreLoaded) {
  CScriptEditor& editor = OpenEditor();
  EXPECT_EQ(editor.Toolbar()->FindToolByCommand(3030), nullptr) << "no plug-in, no tool";
  editor.Close(false);
  // The plug-ins: scripts whose public handlers the tools call.
  NativeHelperScript* head = HeadHost();
  ASSERT_NE(head, nullptr);
  Str255 xref, find;
  StringToPStr("__xref", xref);
  StringToPStr("__Script_Adv_Find", find);
  head->LoadScript(xref, "on FindRefs(text) public\n  Alert(\"refs of \" + text)\nend\n", true, true, 0, true, false);
  head->LoadScript(find, "on FindAll(text, window) public\n  Alert(\"all of \" + text)\nend\n", true, true, 0, true, false);
  CScriptEditor& again = OpenEditor();
  ASSERT_NE(again.Toolbar()->FindToolByCommand(3030), nullptr);
  ASSERT_NE(again.Toolbar()->FindToolByCommand(3099), nullptr);
  AddNamed(again, "Searched");
  again.SetEditorText("on Load\n  let total = 1\nend\n");
  const std::int32_t at = std::int32_t(std::string("on Load\n  let ").size());
  again.Editor()->SetSelection(at, at + 5);
  TheHeadlessUIPort().Reset();
  again.DoCommand(3030);
  EXPECT_TRUE(Alerted("refs of total"));
  again.DoCommand(3099);
  EXPECT_TRUE(Alerted("all of total"));
  // Their handlers leave the global table with them.
  again.Close(false);
  head->UnloadScriptByName(xref);
  head->UnloadScriptByName(find);
}

}  // namespace

// Show > Scripts and New Script over a fresh copy of the sample, on the headless host: a
// script named through "+" and typed into the window runs when activated, is stored into
// the document by Save Document and comes back with the document; a script that does not
// compile shows the compiler's message and selects its line; Run Once leaves a script as
// it was; a new script document is titled, saved to its file and asks before closing with
// changes. The window's look is kept as a golden picture.
#include "scriptwin/script_editor.h"

#include "scriptwin/script_editor_test_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "admin/document_diagnostics.h"
#include "app/command_dispatch.h"
#include "app/document_commands.h"
#include "app/sample_app_test_fixture.h"
#include "controls/edit_text.h"
#include "controls/toolbar.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "dialogs/sidebar_status.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "scriptwin/script_editor_doc.h"
#include "scriptwin/script_name_dialog.h"
#include "storage/text_file_prompts.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "ui/framework/window.h"

namespace {

// The alert is how the tests see that the Load handler ran. The text is also compared whole with
// what documents and files give back, so its spaces and last line end count.
const char kGreeter[] = "on Load\n  Alert(\"Hello from the editor\")\nend\n";

// Follows one script the whole way: named, typed, activated, stored, then read from the reopened
// document. The steps build on each other, and the window's title tells at each stage whether
// changes are waiting.
TEST_F(ScriptEditorTest, ATypedScriptRunsIsStoredByTheDocumentAndComesBackWithIt) {
  CScriptEditor& editor = OpenEditor();
  EXPECT_EQ(CWindow::GetTitle(editor.window), "Scripts");
  EXPECT_TRUE(editor.RowNames().empty()) << "the sample keeps no scripts";
  // The second command must find the open window and bring it forward instead of making another.
  EXPECT_TRUE(DispatchAppCommand(kScriptsCommand).broughtToFront) << "one editor at a time";

  AddNamed(editor, "Greeter");
  ASSERT_EQ(editor.RowNames(), std::vector<std::string>{"Greeter"});
  // rfind with position 0 asks whether the text starts this way. The author's name after it
  // depends on the machine, so only the fixed beginning is compared.
  EXPECT_EQ(editor.EditorText().rfind("constant meta = \"Script by ", 0), 0u) << editor.EditorText();
  editor.SetEditorText(kGreeter);
  // Forgets earlier alerts, so that the one expected next can only come from the activation.
  TheHeadlessUIPort().Reset();
  editor.DoCommand(kActivateScriptCommand);
  EXPECT_TRUE(Alerted("Hello from the editor")) << "its Load handler ran";
  ASSERT_NE(editor.CurrentScript(), nullptr);
  EXPECT_TRUE(editor.CurrentScript()->mLoaded);
  // The three bytes are the UTF-8 form of the bullet, U+2022, that the title carries while changes
  // are not stored.
  EXPECT_EQ(CWindow::GetTitle(editor.window), "Scripts \xE2\x80\xA2") << "marked modified";
  // Pending drawing has to finish before the picture is taken, or it would show a window half
  // updated.
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "script_editor", "scriptwin");

  // A second script with the first's name (in any case) is refused and asked again.
  TheHeadlessUIPort().Reset();
  // Two names are used up: "GREETER" matches the first script in spite of its capitals and is
  // refused, then "Other" is accepted.
  EXPECT_EQ(AnswerNames({"GREETER", "Other"}, [&] { editor.DoCommand(kSidebarPlusCommand); }), 2u);
  EXPECT_TRUE(Alerted("Name must be unique"));
  EXPECT_EQ(editor.RowNames(), (std::vector<std::string>{"Greeter", "Other"}));

  // Save Document stores both, the active one flagged, and saves the document.
  editor.DoCommand(kSaveCommand);
  // Each stored name is followed by a semicolon, the last one too.
  EXPECT_EQ(StoredScriptNames(), "Greeter;Other;");
  EXPECT_EQ(CWindow::GetTitle(editor.window), "Scripts");
  // The window is gone after this, so the reference must not be used again; the reopened one gets
  // a name of its own.
  editor.Close(false);
  EXPECT_EQ(DocumentScriptEditor(), nullptr);

  books.Reopen();
  // Reset after the reopening and before the window opens, so the alert seen below belongs to the
  // loading and not to the activation above.
  TheHeadlessUIPort().Reset();
  CScriptEditor& again = OpenEditor();
  EXPECT_TRUE(Alerted("Hello from the editor")) << "the active script loads with the document's scripts";
  EXPECT_EQ(again.RowNames(), (std::vector<std::string>{"Greeter", "Other"}));
  // Only "Greeter" was activated, "Other" never was, so it is the one chosen.
  EXPECT_EQ(again.CurrentScriptName(), "Greeter") << "the last active script is shown";
  EXPECT_EQ(again.EditorText(), kGreeter);
  // The stored scripts must also leave a document in which the diagnostics find no error.
  EXPECT_EQ(RunDocumentDiagnostics(true).find("ERROR"), std::string::npos);
}

TEST_F(ScriptEditorTest, ACompileErrorShowsTheCompilersMessageAndSelectsItsLine) {
  CScriptEditor& editor = OpenEditor();
  AddNamed(editor, "Broken");
  const std::string text = "on Load\n  let x = (1 +\nend\n";
  editor.SetEditorText(text);
  editor.DoCommand(kActivateScriptCommand);
  const std::string message = editor.Message();
  EXPECT_NE(message.find("at line 2"), std::string::npos) << message;
  // The pane shows the compiler's text unchanged; CompileAndActivate reads the line number from
  // that same text.
  EXPECT_EQ(message, editor.CurrentScript()->mError);
  EXPECT_FALSE(editor.CurrentScript()->mLoaded);
  std::int32_t start = 0, end = 0;
  editor.Editor()->GetSelection(start, end);
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, std::int32_t(text.find("\nend")));
  bool marked = false;
  // One range of style 7 anywhere is enough; where it lies is not checked.
  for (const StyleRange& range : editor.Colouring().ranges) marked |= range.style == 7;
  EXPECT_TRUE(marked) << "the token in error is coloured";
}

TEST_F(ScriptEditorTest, RunOnceLeavesTheScriptAsItWasAndDeactivateUnloadsIt) {
  CScriptEditor& editor = OpenEditor();
  AddNamed(editor, "Once");
  editor.SetEditorText(kGreeter);
  // Adding and typing marked the window, so it is stored first; otherwise the check that running
  // once leaves it unmarked would prove nothing.
  editor.StoreScripts();  // unmodified from here
  TheHeadlessUIPort().Reset();
  editor.DoCommand(kRunScriptOnceCommand);
  EXPECT_TRUE(Alerted("Hello from the editor"));
  // The alert shows that the script did run, this line that it was unloaded again afterwards.
  EXPECT_FALSE(editor.CurrentScript()->mLoaded);
  EXPECT_FALSE(editor.modified) << "running an inactive script once changes nothing to store";

  editor.DoCommand(kActivateScriptCommand);
  EXPECT_TRUE(editor.CurrentScript()->mLoaded);
  // Stored again, so that the mark checked below can only come from running an active script once.
  editor.StoreScripts();
  editor.DoCommand(kRunScriptOnceCommand);
  EXPECT_FALSE(editor.CurrentScript()->mLoaded);
  EXPECT_TRUE(editor.modified) << "an active script left inactive is a change";

  // Running once left the script inactive, so it is activated again to give the deactivation
  // something to unload.
  editor.DoCommand(kActivateScriptCommand);
  editor.DoCommand(kDeactivateScriptCommand);
  EXPECT_FALSE(editor.CurrentScript()->mLoaded);
}

TEST_F(ScriptEditorTest, ClosingWithChangesStoresThemUnlessShiftSaysNot) {
  CScriptEditor& editor = OpenEditor();
  AddNamed(editor, "Kept");
  // No answer is queued here: the changes are stored by the close itself.
  editor.Close(false);
  EXPECT_EQ(StoredScriptNames(), "Kept;") << "a plain close stores the changes";

  CScriptEditor& again = OpenEditor();
  AddNamed(again, "Dropped");
  // Shift has to be down while the window closes, for that is what brings up the question. It is
  // released straight afterwards so that nothing later sees it held.
  TheHeadlessUIPort().SetKeyDown(kKeyShift, true);
  TheHeadlessUIPort().QueueAnswer(1);  // "Don't Save to Document"
  again.Close(false);
  TheHeadlessUIPort().SetKeyDown(kKeyShift, false);
  EXPECT_TRUE(Alerted("Do you want to close the scripts without saving changes to the document?"));
  // "Kept" was stored by the first close and stays; "Dropped" was only in the window and is gone.
  EXPECT_EQ(StoredScriptNames(), "Kept;");
}

TEST_F(ScriptEditorTest, TheListMenuRenamesAndDeletesTheSelectedScript) {
  CScriptEditor& editor = OpenEditor();
  // With no script and no row, the menu falls back to its one entry that needs neither.
  ASSERT_EQ(editor.ScriptMenuItems().size(), 1u) << "no row selected";
  EXPECT_EQ(editor.ScriptMenuItems()[0].title, "Save All Scripts as XML...");
  // Adding a script also selects it, so the menu below is the one for "Second".
  AddNamed(editor, "First");
  AddNamed(editor, "Second");
  std::vector<std::string> titles;
  for (const CScriptEditor::ScriptMenuItem& item : editor.ScriptMenuItems()) titles.push_back(item.title);
  // A new script is code, so the two entries that a window definition lacks are here as well.
  EXPECT_EQ(titles, (std::vector<std::string>{"Rename Script...", "Delete Script...",
                                              "Save Selected Script as .rororudu...", "Copy Script as Styled HTML...",
                                              "Save Selected Scripts as XML...", "Save All Scripts as XML..."}));

  // A taken name is refused and asked again; its own name in other letters is accepted.
  TheHeadlessUIPort().Reset();
  // "first" belongs to another script and is refused. "SECOND" finds the script being renamed,
  // which is no clash, so it goes through.
  EXPECT_EQ(AnswerNames({"first", "SECOND"}, [&] { editor.DoScriptMenuCommand(0); }), 2u);
  EXPECT_TRUE(Alerted("Script name must be unique"));
  EXPECT_EQ(editor.RowNames(), (std::vector<std::string>{"First", "SECOND"}));
  // Renaming has no kind to choose: the dialog closes up over the kind buttons' row (18
  // high, 4 above and below), which a new script's dialog keeps.
  EXPECT_EQ(AnswerNames({"Third"}, [&] { editor.DoCommand(kSidebarPlusCommand); }), 1u);
  // Three dialogs were opened: two by the rename with its refused name, one by the plus button.
  ASSERT_EQ(dialogHeights.size(), 3u);
  EXPECT_EQ(dialogHeights[0], dialogHeights[1]);
  // 18 for the row and 4 on each side make 26.
  EXPECT_EQ(dialogHeights[2] - dialogHeights[0], 26);
  TheHeadlessUIPort().QueueAnswer(1);  // "Delete"
  // Deletes "Third", which is the script on show since it was added last.
  editor.DoScriptMenuCommand(1);

  // Typed into, then deleted: the typing goes nowhere, and First is shown unchanged.
  const std::string first = (editor.ShowScript("First"), editor.EditorText());
  ASSERT_TRUE(editor.ShowScript("SECOND"));
  editor.SetEditorText("on Load\nend\n");
  TheHeadlessUIPort().QueueAnswer(1);  // "Delete"
  editor.DoScriptMenuCommand(1);
  EXPECT_EQ(editor.RowNames(), std::vector<std::string>{"First"});
  EXPECT_EQ(editor.CurrentScriptName(), "First");
  // Had the typed text been committed to whatever script came next, it would turn up here.
  EXPECT_EQ(editor.EditorText(), first);
  editor.DoCommand(kSaveCommand);
  EXPECT_EQ(StoredScriptNames(), "First;") << "the deleted script's resource goes";
}

// A read-only document still lets its scripts be edited and run for the session; storing fails,
// and closing asks about discarding instead of saving.
TEST_F(ScriptEditorTest, AReadOnlyDocumentsScriptsCanBeEditedButNotStored) {
  CScriptEditor& first = OpenEditor();
  AddNamed(first, "Kept");
  first.Close(false);
  // The script has to be stored beforehand, while the document can still be written. The option
  // takes effect with the reopening.
  books.options.readOnly = true;
  books.Reopen();
  TheHeadlessUIPort().Reset();
  CScriptEditor& editor = OpenEditor();
  // The notice is put off to a chore, so it is not there yet when the window has just opened;
  // RunChores brings it.
  EXPECT_FALSE(Alerted("Read Only"));
  app.RunChores();
  EXPECT_TRUE(editor.scriptsReadOnly);
  EXPECT_TRUE(Alerted("Read Only")) << "told once the window is open";
  EXPECT_FALSE(editor.StoreScripts());
  ASSERT_TRUE(editor.ShowScript("Kept"));
  // The key goes to the active field, so the editor is made active before it is pressed.
  editor.Editor()->ActivateField();
  host.Key('X', 'X');
  ws.RunUntilIdle();
  EXPECT_EQ(editor.EditorText().rfind("X", 0), 0u) << "changes may be made for the session";
  EXPECT_TRUE(editor.modified);
  TheHeadlessUIPort().QueueAnswer(2);  // "Don't Close"
  // A refused close leaves the window standing, so the same reference serves for the second try.
  EXPECT_FALSE(editor.Close(false));
  EXPECT_TRUE(Alerted("Do you want to discard your changes?"));
  TheHeadlessUIPort().QueueAnswer(1);  // "Discard Changes"
  EXPECT_TRUE(editor.Close(false));
}

TEST_F(ScriptEditorTest, ChangedScriptsAreBackedUpAsXMLNamedAfterTheDocument) {
  CScriptEditor& editor = OpenEditor();
  AddNamed(editor, "Saved");
  std::uint32_t wanted = kIdleWantsNothing;
  // Less than the interval has gone by, so the idle call leaves the backup pending. The direct
  // call to BackUpScripts below does not wait for it.
  editor.Dawdle(wanted);
  EXPECT_TRUE(editor.backupPending) << "a minute has not passed since the change";
  const std::string path = editor.BackUpScripts();
  EXPECT_EQ(std::filesystem::path(path).filename(), "Scripts Backup for Books.brantovale.bvxml");
  EXPECT_NE(path.find("/Autosave/"), std::string::npos) << path;
  std::ifstream in(path);
  // The extra brackets round the first argument keep the line from being read as the declaration
  // of a function.
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The script was never activated, and the export records that as enable="false".
  EXPECT_NE(xml.find("<script name=\"Saved\" enable=\"false\">"), std::string::npos) << xml;
  EXPECT_TRUE(editor.modified) << "a backup stores nothing in the document";
}

TEST_F(ScriptEditorTest, ClosingTheDocumentClosesTheWindowAndKeepsItsChanges) {
  CScriptEditor& editor = OpenEditor();
  AddNamed(editor, "Unsaved");
  // The text is only in the view at this point; closing the document has to fetch it from there
  // before the window goes.
  editor.SetEditorText(kGreeter);
  ASSERT_TRUE(CloseDocumentCommand());
  EXPECT_EQ(DocumentScriptEditor(), nullptr);
  // Opened by its path like any document, so what comes back was really written to the file.
  ASSERT_TRUE(OpenDocumentCommand(books.path));
  CScriptEditor& again = OpenEditor();
  EXPECT_EQ(again.RowNames(), std::vector<std::string>{"Unsaved"});
  EXPECT_EQ(again.EditorText(), kGreeter);
}

TEST_F(ScriptEditorTest, TheHandlersMenuListsTheHandlersAndGoesToThem) {
  CScriptEditor& editor = OpenEditor();
  AddNamed(editor, "Two");
  const std::string text = "on Load\nend\n\non Later(x)\n  return x\nend\n";
  editor.SetEditorText(text);
  auto* handlers = dynamic_cast<CMenuToolIcon*>(editor.Toolbar()->FindToolByCommand(kHandlersToolCommand));
  ASSERT_NE(handlers, nullptr);
  // The names stand without "on" and without parameters: "on Later(x)" is listed as "Later".
  EXPECT_EQ(handlers->items, "Load;Later");
  ASSERT_EQ(handlers->commands.size(), 2u);
  // Entries and commands run side by side, so index 1 belongs to "Later".
  editor.DoCommand(handlers->commands[1]);
  std::int32_t start = 0, end = 0;
  editor.Editor()->GetSelection(start, end);
  // The first handler and the empty line take 8 + 4 + 1 characters, so the caret lands at 13.
  // Start and end are equal: nothing is selected.
  EXPECT_EQ(start, std::int32_t(text.find("on Later")));
  EXPECT_EQ(end, start);
}

// The save dialog of the tests: the path given, or cancelled when it is empty.
std::string sSavePath;
// The parameters are fixed by the dialog hook, so the path comes in through sSavePath. Answering
// false counts as cancelled.
bool AnswerSave(CFileSpec& spec, ConstStr255Param, ConstStr255Param, const FourCharCode*, int) {
  return !sSavePath.empty() && spec.SetPath(sSavePath.c_str());
}

TEST_F(ScriptEditorTest, NewScriptOpensNumberedUntitledDocumentsThatSaveToTheirFiles) {
  ASSERT_TRUE(DispatchAppCommand(kNewScriptCommand).ran);
  CScriptEditorDoc* document = FrontScriptDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(CWindow::GetTitle(document->window), "Untitled Script document");
  EXPECT_EQ(document->RowNames(), std::vector<std::string>{"New_Script"});
  EXPECT_FALSE(document->modified);
  // The argument counts from 0 and the first title bears no number, so 1 gives "2".
  EXPECT_EQ(UntitledScriptTitle(1), "Untitled Script document 2");

  // Changed, then closed: Cancel keeps it open; Save asks for the file and writes it.
  document->SetEditorText(kGreeter);
  // Answer 2 is Cancel: the close reports false and the document can go on being used.
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_FALSE(document->Close(false));
  const std::string path = books.folder + "/Greeter.rororudu";
  sSavePath = path;
  TextFileDialogs dialogs;
  dialogs.askSave = AnswerSave;
  // The hook is kept as a pointer to a local object, so it must be taken out again before the test
  // ends.
  SetTextFileDialogs(&dialogs);
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_TRUE(document->Close(false));
  SetTextFileDialogs(nullptr);
  std::ifstream in(path);
  // The file holds the bare text of the script, with nothing added around it.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kGreeter);

  // The count goes on while the program runs.
  ASSERT_TRUE(DispatchAppCommand(kNewScriptCommand).ran);
  document = FrontScriptDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(CWindow::GetTitle(document->window), "Untitled Script document 2");
}

TEST_F(ScriptEditorTest, AScriptFileOpensInAWindowOfItsOwnOnce) {
  const std::string path = books.folder + "/Tools.rororudu";
  // The stream is a temporary: it is closed at the end of this line, so the file is complete
  // before it is opened.
  std::ofstream(path) << kGreeter;
  ASSERT_TRUE(OpenDocumentCommand(path));
  CScriptEditorDoc* document = FrontScriptDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(CWindow::GetTitle(document->window), "Tools.rororudu");
  // The script is named after its file, without the ending.
  EXPECT_EQ(document->RowNames(), std::vector<std::string>{"Tools"});
  EXPECT_EQ(document->EditorText(), kGreeter);
  EXPECT_FALSE(document->CurrentScript()->mLoaded) << "a file's script waits to be activated";
  ASSERT_TRUE(OpenDocumentCommand(path));
  EXPECT_EQ(FrontScriptDocument(), document) << "the window showing it comes forward";

  // Changed and saved: the file takes the text, the window its title without the mark.
  document->SetEditorText("on Load\nend\n");
  EXPECT_EQ(CWindow::GetTitle(document->window), "Tools.rororudu \xE2\x80\xA2");
  document->DoCommand(kSaveCommand);
  EXPECT_EQ(CWindow::GetTitle(document->window), "Tools.rororudu");
  std::ifstream in(path);
  // The new text is shorter than the old, so this also shows that nothing of the old file is left
  // behind it.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "on Load\nend\n");
}

TEST_F(ScriptEditorTest, AUserWithoutScriptingIsRefusedBothWindows) {
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  GrantAllPrivileges();
  // All privileges are granted first and this one taken away, so no other missing right can cause
  // the refusal. Privilege numbers lie 32 above their place in this set.
  CurrentPrivileges->Clear(kScriptingPrivilege - 32);
  for (std::int32_t command : {kScriptsCommand, kNewScriptCommand}) {
    // Reset on each turn, or the alert of the first command would also satisfy the check for the
    // second.
    TheHeadlessUIPort().Reset();
    const AppCommandOutcome outcome = DispatchAppCommand(command);
    EXPECT_TRUE(outcome.refused) << command;
    EXPECT_TRUE(Alerted("Privileged operation")) << command;
  }
  EXPECT_EQ(DocumentScriptEditor(), nullptr);
}

}  // namespace

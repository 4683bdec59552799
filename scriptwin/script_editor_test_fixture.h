// Test fixture of the Scripts window and the debugger: a fresh copy of the sample open in
// the program's framework on the headless host, the script tables as the program starts
// them, and helpers that open the document's Scripts window, add a named script through
// its "+" and read what was alerted and stored.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/sample_app_test_fixture.h"
#include "controls/edit_text.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "dialogs/sidebar_status.h"
#include "platform/ui_port.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "scriptwin/script_editor.h"
#include "scriptwin/script_editor_doc.h"
#include "scriptwin/script_name_dialog.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "ui/framework/window.h"

constexpr std::int32_t kScriptsCommand = 1021, kNewScriptCommand = 1046, kSaveCommand = 5;

class ScriptEditorTest : public SampleAppTest {
 protected:
  StTestParser parser;  // the program's parser, made afresh for each test
  void SetUp() override {
    SampleAppTest::SetUp();
    // The script tables over the parser's global table, as the program starts them.
    DisposeScriptNameTables();
    InitScriptNameTables();
  }
  void TearDown() override {
    ResetPrivilegeState();
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
    SampleAppTest::TearDown();
  }
  CScriptEditor& OpenEditor() {
    EXPECT_TRUE(DispatchAppCommand(kScriptsCommand).ran);
    CScriptEditor* editor = DocumentScriptEditor();
    EXPECT_NE(editor, nullptr);
    return *editor;
  }
  // "+" with the naming dialog answered with name.
  void AddNamed(CScriptEditor& editor, const std::string& name) {
    RunAnswering<CScriptName>([&](CScriptName& dialog) { dialog.SetTextString(CScriptName::E_FOLDERNAME, name); },
                              VK_RETURN, [&] {
                                editor.DoCommand(kSidebarPlusCommand);
                                return true;
                              });
  }
  // Runs act, answering each naming dialog it shows with the next of names (Return); the
  // number of dialogs answered.
  std::size_t AnswerNames(const std::vector<std::string>& names, const std::function<void()>& act) {
    std::size_t asked = 0;
    ws.SetTimer(frame, 7, 20, [&](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) {
      CScriptName* dialog = nullptr;
      for (CBureaucrat* b = gGopher; b && !dialog; b = b->supervisor) dialog = dynamic_cast<CScriptName*>(b);
      if (!dialog || asked >= names.size()) return;
      Rect client;
      dialog->window->GetFrame(client);
      dialogHeights.push_back(client.Height());
      dialog->SetTextString(CScriptName::E_FOLDERNAME, names[asked++]);
      host.Key(VK_RETURN, VK_RETURN, 0);
    });
    act();
    ws.KillTimer(frame, 7);
    return asked;
  }
  std::vector<std::int32_t> dialogHeights;  // of the dialogs AnswerNames answered
  static CScriptEditorDoc* FrontScriptDocument() {
    CScriptEditorDoc* document = nullptr;
    for (CBureaucrat* b = gGopher; b && !document; b = b->supervisor) document = dynamic_cast<CScriptEditorDoc*>(b);
    return document;
  }
  bool Alerted(const std::string& message) {
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      if (alert.message == message) return true;
    return false;
  }
  static std::string StoredScriptNames() {
    std::string names;
    for (std::int16_t id = 0; Handle data = CurrentDocumentFile->GetResourceData(MakeFourCharCode("scpt"), id); ++id)
      names += std::string(*data + 1, std::size_t(static_cast<unsigned char>(**data))) + ";";
    return names;
  }
};

// A script of the document, run by the program's script host in the Names list window on
// the headless host, holds the window as a reference: it reads the window's title and adds
// a toolbar button whose click runs its handler; the reference names no window once the
// window has closed.
#include "dialogs/form_script_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/toolbar.h"
#include "foundation/helper_script.h"
#include "dialogs/list_script_windows.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/tabbed_file_list.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_host_services.h"
#include "ui/framework/form.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kShowNamesCommand = 12514;

using FormScriptWindowsTest = list_test::SampleWindowTest;

std::size_t ScriptToolCount(CToolbar& toolbar) {
  std::size_t count = 0;
  for (std::int32_t command = kFirstScriptButtonCommand; command < kFirstScriptButtonCommand + 8; ++command)
    if (toolbar.FindToolByCommand(command)) ++count;
  return count;
}

TEST_F(FormScriptWindowsTest, AScriptReadsItsWindowAndItsToolbarButtonRunsTheHandler) {
  InstallScriptHosts();
  InstallListEventQueries();
  InstallListScriptWindows();
  InstallToolkitBooks(nullptr);  // as in a process without the program's port
  ASSERT_NE(gHelperScript, nullptr);
  ASSERT_TRUE(OpenListWindow(kShowNamesCommand));
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kShowNamesCommand);
  ASSERT_NE(names, nullptr);
  const std::string title = CWindow::GetTitle(names->window);
  // Mark adds the button only when the reference reads the window's title; the button's
  // handler adds a second one, so each click shows as a new tool.
  ASSERT_TRUE(StoreDocumentScript("Tools",
                                  "on Mark(w)\n"
                                  "  if GetWindowName(w) = \"" + title + "\"\n"
                                  "    InstallToolbarIcon(w, \"Tidy\")\n"
                                  "  endif\n"
                                  "end\n"
                                  "on Tidy(w)\n"
                                  "  InstallToolbarIcon(w, \"Again\")\n"
                                  "end\n",
                                  true));
  LoadDocumentScripts(nullptr);

  auto* toolbar = dynamic_cast<CToolbar*>(names->formToolbar);
  ASSERT_NE(toolbar, nullptr);
  gHelperScript->RunWindowHandler(*names, "Tools:Mark");
  ASSERT_EQ(ScriptToolCount(*toolbar), 1u);
  CToolIcon* tool = toolbar->FindToolByCommand(kFirstScriptButtonCommand);
  toolbar->DoCommand(static_cast<std::int32_t>(tool->command));
  EXPECT_EQ(ScriptToolCount(*toolbar), 2u) << "the click ran Tidy with the window";

  const ScriptHandle reference = ScriptWindows().HandleForWindow(*names);
  EXPECT_EQ(ScriptWindows().FindWindowForHandle(reference), names);
  EXPECT_EQ(ScriptWindows().FindWindowForHandle(ScriptHandle(reinterpret_cast<std::uintptr_t>(names))), nullptr)
      << "an address is no reference";
  names->Close(false);
  ws.RunUntilIdle();
  EXPECT_EQ(ScriptWindows().FindWindowForHandle(reference), nullptr) << "a closed window's reference is stale";
}

}  // namespace

// The storage layer's prompts, with the dialogs installed as the program installs them, ask
// through the framework's file dialogs on the headless host: a save in the folder it is
// given with the default name's type, an open, a folder, and a cancel that leaves the
// path given marked not valid.
#include "dialogs/file_prompt_dialogs.h"

#include <gtest/gtest.h>

#include "storage/file_spec.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/file_dialogs_test_fixture.h"

namespace {

class FilePromptDialogsTest : public FileDialogsFolderTest {
 protected:
  void SetUp() override {
    FileDialogsFolderTest::SetUp();
    InstallFileDialogs();
  }
  void TearDown() override {
    SetTextFileDialogs(nullptr);
    FileDialogsFolderTest::TearDown();
  }
};

TEST_F(FilePromptDialogsTest, ThePromptsAskThroughTheFrameworksDialogs) {
  // In the folder given, the default name with its type's extension.
  host.Key(VK_RETURN);
  EXPECT_EQ(AskSaveFilePath("Save", "report.csv", (folder / "Reports").string()),
            (folder / "Reports" / "report.csv").string());

  Type((folder / "Reports" / "notes.txt").string());
  host.Key(VK_RETURN);
  EXPECT_EQ(AskOpenFilePath("Open", MakeFourCharCode("TEXT")), (folder / "Reports" / "notes.txt").string());

  CFileSpec chosen;
  Type((folder / "Reports").string());
  host.Key(VK_RETURN);
  ASSERT_TRUE(AskForFolder("Where", chosen));
  EXPECT_EQ(chosen.GetPathString(), (folder / "Reports").string());

  // Cancelled: nothing chosen, and the path given is marked not valid after.
  CFileSpec spec;
  spec.SetPath((folder / "Reports" / "notes.txt").c_str());
  const FourCharCode text[] = {MakeFourCharCode("TEXT")};
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskOpenFile(spec, nullptr, text, 1));
  EXPECT_FALSE(spec.valid);
  spec.SetPath((folder / "Reports").c_str());
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskFolderDialog(spec, nullptr));
  EXPECT_FALSE(spec.valid);
}

}  // namespace

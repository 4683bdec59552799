// Test fixture of the file dialogs on the headless host: the framework's fixture with the
// program's port (it knows the file types), a folder of a few files made for each test and
// removed after, the process's current folder (a dialog moves it) put back, and typing
// into the dialog.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "app/toolkit_books_port.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_test_fixture.h"

class FileDialogsFolderTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallProgramToolkitBooks();
    NextDialogFolder.clear();
    folder = std::filesystem::path(testing::TempDir()) / "file_dialogs_folder";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Reports");
    for (const char* name : {"a.brantovale", "b.brantovale", "Reports/r.rept", "Reports/notes.txt"})
      std::ofstream(folder / name) << "x";
  }
  void TearDown() override {
    NextDialogFolder.clear();
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(folder);
    FrameworkTest::TearDown();
  }
  void Type(std::string_view text) {
    for (char c : text) host.Key(std::toupper(static_cast<unsigned char>(c)), static_cast<unsigned char>(c));
  }
  std::filesystem::path folder;
  std::filesystem::path saved = std::filesystem::current_path();
};

// Test support: a document in a scratch folder with its custom plug-ins beside it, and the
// standard plug-ins in the program's data folder, both empty at the start.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

class PlugInFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetWellKnownFolders();
    TheHeadlessUIPort().Reset();
    folder = MakeScratchFolder();
    std::ofstream(folder + "/Books.brantovale") << "doc";
    DocumentFileSpec.SetPath((folder + "/Books.brantovale").c_str());
    std::filesystem::remove_all(Standard());
    SetUpPlugInFolders();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(Standard());
    ResetPlugInFolders();
    ResetWellKnownFolders();
    TheHeadlessUIPort().Reset();
  }

  std::string Custom() const { return folder + "/" + kCustomPlugInsName; }
  static std::string Standard() { return ProgramDataFolder() + kStandardPlugInsName; }
  // Writes a file (with its folders).
  static void Touch(const std::string& path, const std::string& text = "x") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }

  std::string folder;
};

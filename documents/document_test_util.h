// Test support for the document lifecycle: a fixture that makes a new document in the
// test's temporary folder, closes it and opens it again the way the command-line
// application does, with every process-wide document state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "selection/selection_engine.h"
#include "storage/file_test_util.h"
#include "storage/special_folders.h"
#include "storage/temp_folder.h"
#include "storage/testing/earlier_run_leftovers.h"
#include "storage/working_copy.h"

namespace document_test {

// Each test gets a fresh folder and document path; New, Close and Open drive the
// command-line sequences. TearDown closes without saving whatever is still open.
class DocumentTest : public testing::Test {
 public:
  void SetUp() override {
    InstallSelectionEngine();
    HeadlessFlag = true;
    // The program installs the current schema at start-up.
    InstallCurrentSchema();
    TheHeadlessUIPort().Reset();
    gGlobal->SetDefaults();
    SetSessionJournal(true);
    folder = MakeScratchFolder();
    path = folder + "/Books.brantovale";
    // A child killed by an earlier test leaves its working copy in the process's private
    // temporary folder, which an open removes once it is old enough (KillTemps): gone first,
    // so that no count of copies a test takes changes while it runs.
    fault_sweep_test::RemoveEarlierRunLeftovers(folder);
  }
  void TearDown() override {
    CloseDocument(false);
    ResetWellKnownFolders();
  }

  // The preference useSessionFile (on in a program with its preset preferences).
  static void SetSessionJournal(bool on) {
    const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("uses"));
    ASSERT_NE(key, nullptr);
    gGlobal->Preferences()[key->offset] = on ? 1 : 0;
  }

  // A new document at path, left open.
  void New() {
    DocumentOpenOutcome outcome = NewDocument(path.c_str(), options);
    ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
  }
  // Opens path with options (the command-line answers).
  DocumentOpenOutcome Open() { return OpenDocument(path.c_str(), options); }
  void Reopen() {
    ASSERT_TRUE(CloseDocument(true));
    DocumentOpenOutcome outcome = Open();
    ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
  }
  // A new document, saved and closed.
  void NewClosed() {
    New();
    ASSERT_TRUE(CloseDocument(true));
  }

  // The names in the private temporary folder that are working copies.
  static int WorkingCopiesLeft(const std::string& where) {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(where, ignored)) {
      if (entry.path().filename().string().rfind(kWorkingCopyPrefix, 0) == 0) ++count;
    }
    return count;
  }

  std::string folder;
  std::string path;
  OpenDocumentOptions options;
};

// Runs work in a child process that is then killed; false when the child failed or lived.
template <class Work>
bool KilledAfter(Work work) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(ready[0]);
    const char answer = work() ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 0;
  const bool answered = read(ready[0], &answer, 1) == 1;
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && answered && answer == 'y';
}

}  // namespace document_test

// The two-step import of the import progress window: the source is first checked whole with
// nothing written (the importer's check pass), the user sees the messages, and only then
// chooses Import, which writes it, or Go Back. A source whose reader cannot check alone (a
// bank statement, asset categories), and a table whose map says "Skip Bad
// Records" (one pass: the good records written, the bad ones kept in the rejects file), is
// imported at the first step. Imports go
// through the shared import operation (import_chore.h). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/import_chore.h"

// The states of the progress window.
enum class ImportProgressState : std::int8_t {
  kWorking = 0,
  kChecked = 1,     // checked without errors: Import may follow
  kImporting = 2,
  kErrors = 3,      // the check or the import refused the source
  kDone = 4,
  kDoneWithRejects = 5,
  kDoneWithoutGoBack = 6,
};

enum class ImportProgressButton : std::int8_t { kNone, kImport, kClose, kGoBack };

// What the window shows in a state: the buttons enabled, the default button, the prompt.
struct ImportProgressLook {
  bool stop = false, close = false, print = false, goBack = false, import = false, rejects = false;
  ImportProgressButton defaultButton = ImportProgressButton::kNone;
  std::string prompt;
};

// readOnly: the document may not be changed; stopped: the user pressed Stop; hideGoBack: the
// caller never offers Go Back.
ImportProgressLook ImportProgressLookOf(ImportProgressState state, bool readOnly, bool stopped, bool hideGoBack);

class ImportTwoStep {
 public:
  ImportTwoStep(std::int16_t table, ImportChoreSource source, ImportParameters parameters = {});

  // Whether the source is checked before the user chooses Import.
  bool ChecksFirst() const { return mChecksFirst; }
  // Whether bad records are skipped in one pass.
  bool SkipsBadRecords() const { return mOnePass; }
  // The first step: the check (kChecked or kErrors), or for a source without a check its
  // import (kDone or kErrors). The status message (list 136) it runs under: 8 checking,
  // 9 importing.
  ImportProgressState Check();
  std::int16_t CheckStatusMessage() const { return mChecksFirst ? 8 : 9; }
  // The import of the whole source by the server of a server document, with the map at
  // mapPath (sent as its bytes): the first step is then the import itself, kDone,
  // kDoneWithRejects (the server's rejected lines kept in the rejects file) or kErrors.
  void ImportOnServer(const std::string& mapPath);
  // Import after a clean check: kDone or kErrors. Refused (kErrors) before a clean check.
  ImportProgressState Import();

  ImportProgressState State() const { return mState; }
  // The running list of messages: each step's refusal (the lines it names) or its counts.
  const std::string& Messages() const { return mMessages; }
  // The outcome of the last step.
  const ImportChoreOutcome& Outcome() const { return mOutcome; }
  // True once the source was written without errors.
  bool Imported() const { return mImported; }
  std::int16_t Table() const { return mTable; }
  const ImportChoreSource& Source() const { return mSource; }

 private:
  ImportProgressState Finish(bool checking);
  ImportChoreOutcome ServerImport();

  std::int16_t mTable;
  ImportChoreSource mSource;
  ImportParameters mParameters;
  bool mChecksFirst = false;
  bool mOnePass = false;
  bool mImported = false;
  std::string mServerMap;    // the map of an import on the server, "" for a local one
  bool mServerRejects = false;
  ImportProgressState mState = ImportProgressState::kWorking;
  std::string mMessages;
  ImportChoreOutcome mOutcome;
};

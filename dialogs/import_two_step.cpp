/*
 * Runs an import as a check followed by a write, and decides what the progress window offers in
 * each state. The constructor settles from the source's route whether a separate check is
 * possible; ImportOnServer switches to the server instead. Check then either tests the source
 * without writing or, for server and one-pass imports, does the whole job, while Import is
 * accepted only after a clean check. Each path leaves its result in mOutcome, and Finish turns
 * that into the messages and the state.
 */
#include "dialogs/import_two_step.h"

#include <utility>

#include "foundation/object.h"
#include "storage/file_spec.h"
#include "storage/text_file_temp.h"
#include "import/import_source.h"
#include "import/importer.h"
#include "import/server_import.h"

// Depends on its arguments alone, so the same state gives the same look wherever it is shown. The
// cases switch buttons on and rely on a new ImportProgressLook having them off.
ImportProgressLook ImportProgressLookOf(ImportProgressState state, bool readOnly, bool stopped, bool hideGoBack) {
  ImportProgressLook look;
  using S = ImportProgressState;
  using B = ImportProgressButton;
  switch (state) {
    case S::kWorking:
    case S::kImporting:
      look.stop = true;
      look.prompt = "Please wait...";
      break;
    case S::kChecked:
      look.close = look.print = look.goBack = true;
      // A read-only document can still be checked; only the write is withheld, and Return then
      // means Close.
      look.import = !readOnly;
      look.defaultButton = readOnly ? B::kClose : B::kImport;
      look.prompt = readOnly ? "Can't import into a file that has been opened as Read-Only."
                             : "There are no errors in the data. You may click Import to begin the import.";
      break;
    case S::kErrors:
      look.close = look.print = look.goBack = true;
      look.defaultButton = B::kGoBack;
      look.prompt = stopped ? "The process was stopped." : "There were errors in the data. It cannot be imported.";
      break;
    case S::kDone:
    case S::kDoneWithRejects:
    case S::kDoneWithoutGoBack:
      look.close = look.print = true;
      look.goBack = state != S::kDoneWithoutGoBack;
      look.rejects = state == S::kDoneWithRejects;
      look.defaultButton = B::kClose;
      look.prompt = look.rejects ? std::string("Some records were rejected and written to file '") +
                                       kRejectedRecordsFileName + "'. Click 'Rejects' to show the rejects file."
                                 : "Done. Click Close to finish.";
      break;
  }
  // Applied after the switch so that it covers every state. With errors the default was Go Back;
  // once that is withdrawn, Return must press Close instead of a hidden button.
  if (hideGoBack) {
    look.goBack = false;
    if (look.defaultButton == B::kGoBack) look.defaultButton = B::kClose;
  }
  return look;
}

ImportTwoStep::ImportTwoStep(std::int16_t table, ImportChoreSource source, ImportParameters parameters)
    : mTable(table), mSource(std::move(source)), mParameters(std::move(parameters)) {
  // Reads mSource, not source, which has been moved from by now.
  const ImportSourceDecision decision = DecideImportSource(table, mSource.path, ImportSourceHead(mSource), false, false);
  mChecksFirst = ImportRouteChecksFirst(decision.route);
  // Some tables import in one pass, where good records are written and bad ones left out. For
  // these the separate check is dropped, and mOnePass remembers why, so that Finish can recognise
  // partial success.
  mOnePass = mChecksFirst &&
             (decision.route == ImportRoute::kImporter || decision.route == ImportRoute::kConfigure) &&
             TableImportsInOnePass(decision.table);
  if (mOnePass) mChecksFirst = false;
}

// Call before Check, which takes the server route when the map path is not empty. That route has
// no separate check.
void ImportTwoStep::ImportOnServer(const std::string& mapPath) {
  mServerMap = mapPath;
  mChecksFirst = false;
}

ImportChoreOutcome ImportTwoStep::ServerImport() {
  // Text brought to the list goes up from a temporary file.
  std::string path = mSource.path;
  Owned<CFileSpec> temporary;
  // An empty path means the source was given as text. The server import takes a file, so the text
  // is written to a temporary one, which is deleted after the import whether or not it succeeded.
  if (path.empty()) {
    temporary.reset(WriteStringToTempFile(mSource.text));
    if (!temporary) return {"the text could not be kept for the server", {}};
    path = temporary->GetPathString();
  }
  std::string text;
  const bool ok = ImportTextWithMap(path, mServerMap, text, ServerImportOptions{});
  if (temporary) temporary->Delete();
  mServerRejects = !LastRejectedRecordsPath().empty();
  // Finish reads an empty error as success, so a failure without any text must be given one.
  if (!ok && text.empty()) text = "import failed on the server";
  return ok ? ImportChoreOutcome{{}, text} : ImportChoreOutcome{text, {}};
}

ImportProgressState ImportTwoStep::Check() {
  mImported = false;
  if (!mServerMap.empty()) {
    // The lines below depend on their order: a partial success has its error moved to the output,
    // so Finish counts it as done, and after that the state is raised to done with rejects.
    // Without the move it would end in kErrors.
    mOutcome = ServerImport();
    // Rejected lines kept in the rejects file: the others were imported.
    if (mServerRejects && !mOutcome.error.empty()) mOutcome = {{}, mOutcome.error};
    Finish(false);
    if (mState == ImportProgressState::kDone && mServerRejects) mState = ImportProgressState::kDoneWithRejects;
    return mState;
  }
  if (!mChecksFirst) {
    mOutcome = ImportIntoTable(mTable, mSource, mParameters);
    return Finish(false);
  }
  // The check flag goes into a copy; left in mParameters, it would turn the later Import into
  // another check.
  ImportParameters checking = mParameters;
  checking.emplace_back("check", "true");
  mOutcome = ImportIntoTable(mTable, mSource, checking);
  return Finish(true);
}

ImportProgressState ImportTwoStep::Import() {
  // A successful import moves the state on to kDone, so a second call without a new Check ends
  // here and writes nothing.
  if (mState != ImportProgressState::kChecked) {
    mOutcome = {"the source has not been checked", {}};
    return Finish(false);
  }
  mOutcome = ImportIntoTable(mTable, mSource, mParameters);
  return Finish(false);
}

// Reads mOutcome, adds its text to the messages and sets the state. An error text decides first;
// checking matters only when there is none, separating a clean check from a finished import.
ImportProgressState ImportTwoStep::Finish(bool checking) {
  // A clean check says so in the prompt; its counts are those of no writing.
  std::string text = !mOutcome.error.empty() ? mOutcome.error : checking ? std::string() : mOutcome.output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Each line of the message list ends in a carriage return and line feed.
  std::string lines;
  // Existing carriage returns are dropped and one is put before each line feed, so mixed line ends
  // come out alike: "one\r\ntwo\n" is trimmed, then stored as "one\r\ntwo\r\n".
  for (char c : text) {
    if (c == '\r') continue;
    lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  // Messages are appended, so those of the check remain above those of the import.
  if (!lines.empty()) mMessages += lines + "\r\n";
  // This test must come before the plain error test, because a one-pass import with rejects also
  // carries an error. The counts in the output are then added below the error text, and the import
  // counts as done.
  if (!mOutcome.error.empty() && mOnePass && mOutcome.output.find("rejected: ") != std::string::npos) {
    // The bad records were left out; the good ones are written.
    mMessages += mOutcome.output + "\r\n";
    mImported = true;
    mState = ImportProgressState::kDoneWithRejects;
  } else if (!mOutcome.error.empty()) {
    mState = ImportProgressState::kErrors;
  } else if (checking) {
    mState = ImportProgressState::kChecked;
  } else {
    mImported = true;
    mState = ImportProgressState::kDone;
  }
  return mState;
}

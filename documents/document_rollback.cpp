#include "documents/document_rollback.h"

#include <string>

#include "documents/document_open.h"
#include "documents/local_startup.h"
#include "storage/file_system.h"
#include "storage/session.h"
#include "storage/special_folders.h"

CFileSys* CDocumentRollback::CloseAndReopen() {
  const std::string path = DocumentFileSpec.GetPathString();
  CloseDocument(false);
  OpenDocumentOptions options;
  // The user of the session goes on; the reopen is no new log-in.
  options.skipLogin = true;
  if (!OpenDocument(path.c_str(), options).opened) return nullptr;
  return gFileSys;
}

void CDocumentRollback::SaveAndRestart() { SaveAndReopenWorkingCopy(); }

int RollBackDocumentSession() {
  CSession* session = gSession;
  if (!gFileSys || !session) return kRollbackNothing;
  CDocumentRollback document;
  const int result = RollBack(*session, document);
  // A session that the roll back detached is the caller's to dispose.
  if (session != gSession) session->Dispose();
  if (result == kRollbackRevertSession) document.CloseAndReopen();
  return result;
}
